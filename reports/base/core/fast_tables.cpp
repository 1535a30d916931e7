/*
 * Builds four report work tables in a fixed order: materials, consultations, per-visit totals, and
 * clients with their first visit. Each step writes into a part table, which CRepBaseData::PartName
 * names, and renames it to the final name only at the end. A table under its final name is
 * therefore complete and is skipped on later runs. Process suspends the connection's watcher,
 * sizes the progress bar with CountStatements and takes a CCacheHold. It then runs RunStep for
 * each step, under a database lock, until one fails.
 */
#include "fast_tables.h"

#include "cache_config.h"
#include "db/schema/cache_tables.h"
#include "framework/core/progress.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/translation.h"
#include "rep_base_data.h"
#include "rep_config.h"

#include <QStringList>

namespace {
// The wait is very long, so a build waits for another copy's build to finish rather than failing.
constexpr int kLockWaitSeconds = 999999;
// An item code with all three bits 0x70000 set is a consultation. For example, 458757 & 458752 =
// 458752 makes it a consultation, while 5 & 458752 = 0 makes it a material.
constexpr long kConsultMask = 458752; // 0x70000

// The table order matters: step 2 reads tables 0 and 1, and step 3 reads table 2.
const char* const kTables[CFastTables::kSteps] = {"_cache_mat", "_cache_cons", "_cache_fast",
                                                  "_cache_clients"};

QString Table(int step) {
    return QString::fromLatin1(kTables[step]);
}

// "WHEN code THEN group " for the items of the groups of one kind.
QString GroupCases(bool consultations) {
    QString cases;
    for (const RepMatGroup& item : RepConfig::MaterialGroups()) {
        // Items with group 0 are skipped, as are items of the other kind. For example, an item
        // with id 7 and group 3 yields "WHEN 7 THEN 3 " only when consultations is false.
        if (item.group == 0 || ((item.id & kConsultMask) == kConsultMask) != consultations)
            continue;
        cases += QStringLiteral("WHEN %1 THEN %2 ").arg(item.id).arg(item.group);
    }
    return cases;
}
} // namespace

// A null connection falls back to the base connection.
CFastTables::CFastTables(CxSQL* sql) : m_sql(sql ? sql : g_pBaseSQLConnection.get()) {}

QString CFastTables::StepTitle(int step) {
    static const char* const titles[kSteps] = {
        "Создание таблицы материлов", "Создание таблицы консультаций", "Создание таблицы итогов.",
        "Расчет даты и пункта первого визита и таблицы клиентов"};
    // All four titles share the translation context "CFastTables::Exec".
    return CxTr()(titles[step], "CFastTables::Exec");
}

bool CFastTables::TableExists(const QString& name) {
    // The underscore is a LIKE wildcard, so it is escaped. Otherwise "_cache_mat" would also match
    // names such as "xcachexmat".
    CxResult res = m_sql->Execute(QStringLiteral("SHOW TABLES LIKE '") +
                                  QString(name).replace(u'_', QStringLiteral("\\\\_")) + u'\'');
    // A failed query also counts as missing, which sends the step on to build the table.
    return res.isValid() && res.FetchRow();
}

QStringList CFastTables::Statements(int step, bool* exists) {
    const QString name = Table(step);
    *exists = TableExists(name);
    // An existing final table yields no statements, so RunStep only advances the progress bar
    // once.
    if (*exists)
        return {};
    const QString part = CRepBaseData::PartName(name);
    const QString options = CRepBaseData::WorkTableOptions();
    QStringList s;
    // A part table left behind would make the CREATE below fail, so it is dropped first.
    if (TableExists(part)) // left by a build that never ended
        s << QStringLiteral("DROP TABLE IF EXISTS ") + part;
    switch (step) {
    case 0:
    case 1: {
        const bool consultations = step == 1;
        s << QStringLiteral("CREATE TABLE ") + part +
                 QStringLiteral(" (`ROWID` int(11) NOT NULL DEFAULT '0',  `nType` int(11) not "
                                "null,UNIQUE INDEX i3 (ROWID,nType)) ") +
                 options;
        // The same mask test as kConsultMask goes into the WHERE clause, with "=" for
        // consultations and "<>" for materials. HAVING nType then drops the rows whose CASE fell
        // through to ELSE 0.
        const QString cases = GroupCases(consultations);
        // Items whose code has no group are left out; without any group the
        // table stays empty.
        if (!cases.isEmpty())
            s << QStringLiteral("INSERT INTO ") + part +
                     QStringLiteral(" SELECT ROWID,CASE nType ") + cases +
                     QStringLiteral(" ELSE 0 END AS nType FROM dir WHERE dir.nDirType=3 AND NOT "
                                    "dir.bIsFolder AND (458752&dir.nType)") +
                     (consultations ? QStringLiteral("=") : QStringLiteral("<>")) +
                     QStringLiteral("458752 HAVING nType");
        break;
    }
    case 2: {
        // This step needs steps 0 and 1 to have finished, because the union reads both of their
        // tables.
        const QString m = Table(0);
        const QString k = Table(1);
        s << QStringLiteral("CREATE TABLE ") + part +
                 QStringLiteral(" (nReportID INT NOT NULL, `nType` int(11) NOT NULL,nRegionDataID "
                                "INT NOT NULL, `nClientID` int(11) NOT NULL, `dDate` DATE NOT "
                                "NULL, `nWorkplace` int(11) NOT NULL DEFAULT '-1', `nWorker1` "
                                "int(11) NOT NULL DEFAULT '-1', `nCount` int(11) NOT NULL, INDEX "
                                "i1 (nType),INDEX i2 (nClientID,nWorkplace),INDEX i3 "
                                "(`dDate`,`nClientID`,`nReportID`),INDEX i4 (nWorkplace)) ") +
                 options;
        // One pass over the visit lines: materials with their count, a
        // consultation 1 for each of the bits 32 (project treatment) and 2
        // (project consultation) of its count.
        s << QStringLiteral("INSERT INTO ") + part +
                 QStringLiteral(
                     " SELECT STRAIGHT_JOIN SQL_NO_CACHE dr.ROWID AS nReportID,l.nType,"
                     "dr.nRegionDataID,dv.nClientID,dr.dDate,dr.nWorkplace,dr.nWorker1,"
                     "IF(l.bConsult,IF(dv.nCount&32,1,0)+IF(dv.nCount&2,1,0),dv.nCount) "
                     "AS nCount FROM dailyvisits AS dv JOIN dailyreport AS dr ON "
                     "dr.ROWID=dv.nReportID JOIN (SELECT ROWID,nType,0 AS bConsult FROM ") +
                 m + QStringLiteral(" UNION ALL SELECT ROWID,nType,1 FROM ") + k +
                 QStringLiteral(") AS l ON l.ROWID=dv.nItem WHERE dr.dDate IS NOT NULL");
        break;
    }
    case 3: {
        // This step reads the totals table that step 2 built.
        const QString f = Table(2);
        // The person key: the code up to its first back-quote, upper-cased;
        // a record whose cut code equals its cOClientCode keeps a key of its
        // own. A record without a code is a person of its own. The first
        // visit: the earliest date and, on it, the lowest report, as the
        // least of date * 2^32 + report.
        const QString cut = QStringLiteral(
            "LEFT(cd.cClientCode,if(locate('`',cd.cClientCode),locate('`',cd.cClientCode)-1,255))");
        // For a day number of 738000 and report 15, the value is 738000*4294967296+15, and taking
        // it modulo 4294967296 gives report 15 back. For a code "ab`12", the cut gives "ab", which
        // becomes "AB", or "AB`57" when "ab" equals cOClientCode and ROWID is 57. A null key is
        // ranked together with nClientID, so each such record gets its own gROWID.
        s << QStringLiteral("CREATE TABLE ") + part +
                 QStringLiteral(" (INDEX i1 (gROWID),UNIQUE INDEX i2 (nClientID),INDEX i3 "
                                "(cGClientCode)) ") +
                 options +
                 QStringLiteral(" SELECT DENSE_RANK() OVER (ORDER BY cGClientCode,IF(cGClientCode "
                                "IS NULL,nClientID,0)) AS gROWID,cGClientCode,cOClientCode,"
                                "nClientID,nWorkPlace,nWorker1,dFirstDate,nRegionDataID,"
                                "nBirthYear,nSex,bSecondary,bPDI FROM (SELECT CONCAT(UPPER(") +
                 cut + QStringLiteral("),IF(") + cut +
                 QStringLiteral("=cd.cOClientCode,CONCAT('`',convert( cast(cd.ROWID AS char ) "
                                "using utf8 )),'')) AS cGClientCode,cd.cOClientCode,f.nClientID,"
                                "dr.nWorkPlace,dr.nWorker1,dr.dDate AS dFirstDate,"
                                "cd.nRegionDataID,cd.nBirthYear,cd.nSex,cd.bSecondary,cd.bPDI "
                                "FROM (SELECT nClientID,MIN(TO_DAYS(dDate)*4294967296+nReportID) "
                                "AS nFirst FROM ") +
                 f +
                 QStringLiteral(" GROUP BY nClientID) AS f JOIN dailyreport AS dr ON "
                                "dr.ROWID=f.nFirst%4294967296 JOIN clientdata AS cd ON "
                                "cd.ROWID=f.nClientID WHERE NOT cd.bIsFolder) AS b1");
        break;
    }
    }
    // The rename comes last, so the final name appears only after every earlier statement has
    // succeeded.
    s << QStringLiteral("RENAME TABLE ") + part + QStringLiteral(" TO ") + name;
    return s;
}

int CFastTables::CountStatements() {
    int count = 0;
    for (int step = 0; step < kSteps; ++step) {
        bool exists = false;
        // The extra 1 per step matches RunStep's progress step after Statements. Each statement
        // adds one more step. Each call also runs the existence queries.
        count += 1 + int(Statements(step, &exists).size()); // each step first looks
    }
    return count;
}

bool CFastTables::RunStep(int step, CvProgress* progress, QString* error) {
    // The lock covers the whole step, including the config check and every statement.
    CxSQLLockGuard lock(m_sql, kLockWaitSeconds);
    if (!lock.Locked()) {
        if (error)
            *error = CxTr()("Не удалось получить блокировку базы данных для построения таблицы",
                            "msgCantLockForTable");
        return false;
    }
    // The config check runs only before step 0. It may drop the cache tables, and in that case
    // every step rebuilds.
    if (step == 0 && !EnsureWorkTablesMatchConfig(m_sql, error))
        return false;
    bool exists = false;
    const QStringList statements = Statements(step, &exists);
    if (progress)
        progress->Step();
    // The kCacheTablesWritten mark is held while the statements run.
    const CxSQLWrites writes(m_sql, {kCacheTablesWritten});
    for (const QString& statement : std::as_const(statements)) {
        QString failure;
        // A cancellation is checked before each statement and takes the same path as an SQL
        // failure, so the part table is dropped.
        if (progress && progress->IsCancelled()) {
            failure = CxTr()("Формирование отчета прервано пользователем", "msgReportCancelled");
        } else {
            CxResult res = m_sql->Execute(statement);
            if (progress)
                progress->Step();
            if (res.isValid())
                continue;
            failure = ReportStatementFailureText(m_sql, res.Error());
        }
        if (error)
            *error = failure;
        // Nothing half-built stays.
        m_sql->ExecuteCleanup(QStringLiteral("DROP TABLE IF EXISTS ") +
                              CRepBaseData::PartName(Table(step)));
        return false;
    }
    return true;
}

bool CFastTables::Process(CvProgress* progress, QString* error) {
    // The change watcher of the connection would run its statements between
    // the steps', and a change it announced could drop the tables half made:
    // it waits until the steps are done.
    struct WatcherWait {
        CxSQL* sql;
        // The destructor calls SuspendWatchdog(1) on every return path, including after a failed
        // step.
        explicit WatcherWait(CxSQL* s) : sql(s) { sql->SuspendWatchdog(0); }
        ~WatcherWait() { sql->SuspendWatchdog(1); }
        WatcherWait(const WatcherWait&) = delete;
        WatcherWait& operator=(const WatcherWait&) = delete;
    } watcherWait(m_sql);
    if (progress) {
        progress->BeginProgress(CxTr()("Подготовка таблиц ускорения", "CFastTables::Process"), -1);
        progress->SetRange(CountStatements(), QString());
    }
    // The steps read the tables of the steps before them.
    CCacheHold hold(m_sql);
    // If the hold cannot be taken, the loop never runs and false is returned, with error set by
    // Acquire.
    bool ok = hold.Acquire(progress, error);
    // The loop stops at the first failed step. That step's observer gets kStepRunning but never
    // kStepDone.
    for (int step = 0; step < kSteps && ok; ++step) {
        if (m_observer)
            m_observer(step, kStepRunning);
        ok = RunStep(step, progress, error);
        if (ok && m_observer)
            m_observer(step, kStepDone);
    }
    if (progress)
        progress->EndProgress();
    return ok;
}
