/*
 * Runs a database upgrade step by step: Run resets its state, takes the schema lock for the whole
 * update, makes the framework's own tables, reads the stored version and hands control to
 * OnUpdate. Each step OnUpdate issues reaches RunStep, which skips it unless its number equals
 * m_version. A single data statement commits in one transaction with its version write. Any other
 * step is modelled by CxSchemaExpectation, which can skip a step the server already finished and
 * must confirm the result before the version moves. Failures only set m_failed and add an error
 * message, so every later step returns at once and Run reads the outcome afterwards.
 */
#include "db_updater.h"

#include "framework/core/sql/sql_lexer.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "schema_expectation.h"
#include "schema_lock.h"

#include <QDebug>
#include <QRegularExpression>

namespace {
// A function-local static, so one handler is shared by every updater object; SetProgressHandler
// replaces it, and SetInfoMessage calls it only when it holds a target.
std::function<void(const QString&)>& ProgressHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

// Tables of the framework itself, made before any step that alters them.
const char* const kFrameworkTables[] = {
    "CREATE TABLE IF NOT EXISTS `dbsettings` (`cVariable` varchar(64) collate ucs2_unicode_ci "
    "default NULL,`cValue` mediumtext collate ucs2_unicode_ci,UNIQUE KEY `cVariable` "
    "(`cVariable`)) ENGINE=InnoDB DEFAULT CHARSET=ucs2 COLLATE=ucs2_unicode_ci",
    // One change counter per watched table, shared by every running copy.
    "CREATE TABLE IF NOT EXISTS `watchdog` (`cTable` varchar(64) NOT NULL,`nChangeID` int(11) "
    "NOT NULL default 0,UNIQUE KEY `cTable` (`cTable`)) ENGINE=InnoDB DEFAULT CHARSET=ucs2 "
    "COLLATE=ucs2_unicode_ci",
    // Temporary tables registered by the SQL layer: generated name, the script
    // that made it and when.
    "CREATE TABLE IF NOT EXISTS `temptablesdata` (`cTableName` varchar(64) NOT NULL,`cScript` "
    "mediumtext,`dCreated` datetime default NULL,PRIMARY KEY (`cTableName`)) ENGINE=InnoDB "
    "DEFAULT CHARSET=ucs2 COLLATE=ucs2_unicode_ci",
    // Templates of directory entries.
    "CREATE TABLE IF NOT EXISTS `dirtemplates` (`ROWID` int(11) NOT NULL auto_increment,"
    "`nDirType` int(11) default NULL,`cName` varchar(255) default NULL,`cTemplate` mediumtext,"
    "PRIMARY KEY (`ROWID`)) ENGINE=InnoDB DEFAULT CHARSET=ucs2 COLLATE=ucs2_unicode_ci",
};

// Only the leading verb decides: "  replace into x ..." matches, while SELECT, CREATE or a comment
// before the verb do not, and such statements take the schema path in RunStep.
bool ChangesData(const QString& statement) {
    static const QRegularExpression dml(QStringLiteral("^\\s*(UPDATE|INSERT|DELETE|REPLACE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return dml.match(statement).hasMatch();
}
// The updater's statements are its own scripts: each says what it writes.
CxResult RunOwn(CxSQL* sql, const QString& statement) {
    // The writes object is built from the tables SQLWrittenTables finds in the statement and stays
    // alive until the function returns, so it spans the whole Execute.
    const CxSQLWrites writes(sql, SQLWrittenTables(statement));
    return sql->Execute(statement);
}
} // namespace

void CxSQLDBUpdater::SetProgressHandler(std::function<void(const QString&)> handler) {
    ProgressHandler() = std::move(handler);
}

// Each Run starts from a clean state, so a second Run on the same object inherits no failure,
// warning or messages.
bool CxSQLDBUpdater::Run(CxSQL* sql) {
    m_sql = sql;
    m_failed = false;
    m_warning = false;
    m_stepRun = false;
    m_info.clear();
    if (!m_sql || !m_sql->IsConnected()) {
        Fail(CxTr()("Нет соединения с базой данных", "CxSQLDBUpdater::Run"));
        return false;
    }
    // The lock lives until Run returns, so OnUpdate and all its steps run under it; its waiting
    // messages reach the progress handler through SetInfoMessage.
    const CxSchemaWorkLock lock(m_sql, m_sql->GetConnectInfo()->get_Database(),
                                [this](const QString& text) { SetInfoMessage(text); });
    if (!lock.Locked()) {
        Fail(CxTr()("Не удалось дождаться, пока другая копия программы закончит "
                    "обновление базы данных",
                    "CxSQLDBUpdater::Run") +
             u'\n' + m_sql->GetSqlErrorString());
        return false;
    }
    if (!EnsureFrameworkTables())
        return false;
    bool found = false;
    const QString version = GetVariable(QStringLiteral("DatabaseVersion"), &found);
    // A database without the variable starts at 0, so its first step must be numbered 0; a stored
    // " 12 " gives 12, and a non-numeric value gives 0 through toInt.
    m_version = found ? version.trimmed().toInt() : 0;
    // Steps report failure through m_failed rather than return values, so the result is read only
    // after OnUpdate.
    OnUpdate();
    return !m_failed;
}

bool CxSQLDBUpdater::EnsureFrameworkTables() {
    // Every statement uses IF NOT EXISTS, so running them at each start leaves existing tables
    // alone; the first failure stops the run before OnUpdate.
    for (const char* statement : kFrameworkTables) {
        const QString text = QString::fromUtf8(statement);
        if (!RunOwn(m_sql, text).isValid()) {
            FailQuery();
            return false;
        }
    }
    return true;
}

void CxSQLDBUpdater::OnDataUpdated(int) {}

void CxSQLDBUpdater::UpdateOld(int step, const QString& statement) {
    RunStep(step, statement, Kind::Single);
}

void CxSQLDBUpdater::Update(int step, const QString& statement) {
    RunStep(step, statement, Kind::Single);
}

void CxSQLDBUpdater::MultiUpdate(int step, const QString& script) {
    RunStep(step, script, Kind::Multi);
}

// The stored version is written first and m_version follows only on success, so the number in
// memory never runs ahead of the database.
bool CxSQLDBUpdater::MoveVersion(int step) {
    if (!SetVariable(QStringLiteral("DatabaseVersion"), QString::number(step + 1)))
        return false;
    m_version = step + 1;
    return true;
}

// With the version at 5, Update(3, …) and Update(7, …) do nothing, Update(5, …) runs and leaves 6,
// and then Update(6, …) runs; after a failure every call returns here.
void CxSQLDBUpdater::RunStep(int step, const QString& text, Kind kind) {
    if (m_failed || step != m_version)
        return;
    // std::exchange sets the flag and returns its old value, so resumed is true only for the first
    // step of this run that passed the version check.
    const bool resumed = !std::exchange(m_stepRun, true);
    QStringList statements =
        kind == Kind::Multi ? CxSQL::SplitScript(text) : QStringList{text.trimmed()};
    // Splitting can yield empty pieces, for example after a trailing ';', and these are not sent.
    statements.removeAll(QString());
    // A MultiUpdate holding one data statement still takes the schema path, since only
    // Kind::Single qualifies here.
    if (kind == Kind::Single && statements.size() == 1 && ChangesData(statements.first())) {
        // A data step and its version move together, so an interruption never
        // applies the step twice.
        CxSQLTransaction transaction(m_sql);
        if (!transaction.IsOpen()) {
            StepFailed(step);
            return;
        }
        if (!RunOwn(m_sql, statements.first()).isValid() ||
            !SetVariable(QStringLiteral("DatabaseVersion"), QString::number(step + 1)) ||
            !transaction.Commit()) {
            StepFailed(step);
            // StepFailed runs before Rollback, so the error text it reads from the connection is
            // still that of the failed statement.
            transaction.Rollback(nullptr);
            return;
        }
        m_version = step + 1;
        return;
    }

    const CxSchemaExpectation expected = CxSchemaExpectation::FromStatements(statements);
    // A statement of this step that the server carried out after the program
    // that sent it died: the step is done, only the version is missing. Only
    // the first step of a run can be in that state; the later ones follow
    // steps this run made itself.
    if (resumed && expected.CanTellDone() && expected.Holds(m_sql)) {
        if (!MoveVersion(step))
            StepFailed(step);
        return;
    }
    for (const QString& statement : std::as_const(statements)) {
        if (!RunOwn(m_sql, statement).isValid()) {
            StepFailed(step);
            // A script stopped partway may have left tables locked by an earlier statement of its
            // own, so they are released before returning.
            if (kind == Kind::Multi)
                m_sql->ExecuteCleanup(QStringLiteral("UNLOCK TABLES"));
            return;
        }
    }
    QString difference;
    // A step with any statement the model did not understand is not checked, and its version moves
    // once its statements succeed.
    if (expected.IsUnderstood() && !expected.Holds(m_sql, &difference)) {
        // What differs names tables and columns: for whoever looks into it.
        qInfo().noquote() << QStringLiteral("Schema step %1 left: %2").arg(step).arg(difference);
        // The version stays at this step, so the next start reaches it again through the resumed
        // check.
        StepFailed(step, CxTr()("Схема базы данных после шага не такая, какой её оставляет шаг.",
                                "CxSQLDBUpdater::Update"));
        return;
    }
    if (!MoveVersion(step))
        StepFailed(step);
}

void CxSQLDBUpdater::StepFailed(int step, const QString& why) {
    m_failed = true;
    CTarvikApp::AddErrorMessage(
        CxTr()("Ошибка обновления базы данных, шаг {num}", "CxSQLDBUpdater::Update")
            .replace(QStringLiteral("{num}"), QString::number(step)) +
        u'\n' + (why.isEmpty() ? m_sql->GetSqlErrorString() : why));
}

bool CxSQLDBUpdater::SetVariable(const QString& name, const QString& value) {
    // REPLACE on the unique cVariable key overwrites an existing row or inserts a new one, and
    // both values are quoted by SafeSQL.
    return RunOwn(m_sql, QStringLiteral("REPLACE INTO dbsettings (cVariable,cValue) VALUES (%1,%2)")
                             .arg(SafeSQL(name), SafeSQL(value)))
        .isValid();
}

QString CxSQLDBUpdater::GetVariable(const QString& name, bool* found) {
    CxResult res = m_sql->Execute(
        QStringLiteral("SELECT cValue FROM dbsettings WHERE cVariable=%1").arg(SafeSQL(name)));
    // found is false both when the query fails and when no row exists; callers cannot tell the two
    // apart.
    const bool has = res.isValid() && res.FetchRow();
    if (found)
        *found = has;
    return has ? res.SFieldValue(0) : QString();
}

bool CxSQLDBUpdater::CheckProfileTable() {
    const QString create = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `profiles` (`cUser` char(32) collate ucs2_unicode_ci default "
        "NULL,`cPath` varchar(255) collate ucs2_unicode_ci default NULL,`cValue` mediumtext "
        "collate ucs2_unicode_ci,UNIQUE KEY `cUser` (`cUser`,`cPath`)) ENGINE=InnoDB DEFAULT "
        "CHARSET=ucs2 COLLATE=ucs2_unicode_ci");
    // IF NOT EXISTS leaves an older table with other columns untouched, which is why its columns
    // are checked below.
    if (!m_sql->Execute(create).isValid())
        return false;
    CxResult res = m_sql->Execute(QStringLiteral("SHOW COLUMNS FROM `profiles`"));
    if (!res.isValid())
        return false;
    QSet<QString> columns;
    // Names are compared in lower case, so the spelling used by the table definition does not
    // matter.
    while (res.FetchRow())
        columns.insert(res.SFieldValue(0).toLower());
    return columns.contains(QStringLiteral("cuser")) && columns.contains(QStringLiteral("cpath")) &&
           columns.contains(QStringLiteral("cvalue"));
}

bool CxSQLDBUpdater::OnCheckAppName() {
    const QString key = GetAppKey();
    if (key.isEmpty())
        return true;
    bool found = false;
    const QString stored = GetVariable(QStringLiteral("AppName"), &found);
    // A stored empty value counts as missing and is overwritten with this program's key.
    if (!found || stored.isEmpty())
        return SetVariable(QStringLiteral("AppName"), key);
    if (stored.compare(key, Qt::CaseInsensitive) == 0)
        return true;
    Fail(CxTr()("База данных принадлежит другой программе ({name})",
                "CxSQLDBUpdater::OnCheckAppName")
             .replace(QStringLiteral("{name}"), stored));
    return false;
}

CxResult CxSQLDBUpdater::Query(const QString& statement) {
    return RunOwn(m_sql, statement);
}

// Setting m_failed makes every later RunStep return at once.
void CxSQLDBUpdater::Fail(const QString& text) {
    m_failed = true;
    CTarvikApp::AddErrorMessage(text);
}

void CxSQLDBUpdater::FailQuery() {
    m_failed = true;
    CTarvikApp::AddErrorMessage(SQLStepFailureText(
        CxTr()("Не удалось обновить базу данных программы.", "CxSQLDBUpdater::FailQuery"), m_sql));
}

// Messages are also kept in m_info, so InfoMessages can return them even when no handler is set.
void CxSQLDBUpdater::SetInfoMessage(const QString& text) {
    m_info << text;
    if (ProgressHandler())
        ProgressHandler()(text);
}
