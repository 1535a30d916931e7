#include "org_merge.h"

#include "clients/directories/core/directory_kinds.h"
#include "db/schema/cache_tables.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/core/job_run.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/run_steps.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/translation.h"
#include "model/orgs/org_keys.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <memory>
#include <optional>

namespace {

// How long a run whose COMMIT went unanswered waits for the server to end
// its session's transaction one way or the other, and how often it asks.
constexpr int kCommitOutcomeWaitMs = 10000;
constexpr int kCommitOutcomePollMs = 20;

CxCommitWatch& CommitWatch() {
    static CxCommitWatch watch;
    return watch;
}

// One run's transaction and its reporting: a failure rolls back and keeps the
// first reason.
class OrgRun : public CvRunSteps {
public:
    OrgRun(CxSQL* sql, CvProgress* progress, CvRunLog* log, const char* context)
        : CvRunSteps(progress, log), Tr(context), m_sql(sql) {
        // A statement the user's stop ended fails with the server's words:
        // the stop is said in the user's.
        m_stopped = StoppedText();
    }

    const CxTr Tr;

    bool Tables(QStringList* tables) {
        CxResult res;
        if (!Query(QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"), &res))
            return false;
        while (res.FetchRow())
            *tables << res.SFieldValue(0);
        return true;
    }
    // A failure keeps the server's words alone: the statement is the
    // program's own and tells the user nothing.
    bool Query(const QString& statement, CxResult* out = nullptr) {
        QString error;
        return RunSQL(m_sql, statement, out, &error) || Fail(error);
    }
    // The column names of a table, read through a row of it, so a table the
    // server cannot read stops the run here.
    bool Columns(const QString& table, QStringList* columns) {
        CxResult res;
        QString error;
        if (!RunSQL(m_sql,
                    QStringLiteral("SELECT * FROM ") + SafeSQLName(table) +
                        QStringLiteral(" LIMIT 1"),
                    &res, &error))
            return Fail(Tr(QStringLiteral("Ошибка чтения таблицы {table}"))
                            .replace(QLatin1String("{table}"), TableCaption(table)) +
                        u'\n' + error);
        for (int i = 0; i < res.FieldsCount(); ++i)
            *columns << res.FieldName(i);
        return true;
    }
    bool Begin() {
        m_transaction.emplace(m_sql);
        if (!m_transaction->IsOpen())
            return Fail(DescribeSQLError(m_transaction->Error()));
        // A row of the transaction's own, which another session finds only
        // once the transaction is committed: a COMMIT whose answer the stop
        // or a lost connection cut off is told by it (CommitOutcome).
        CxResult session;
        if (!Query(QStringLiteral("SELECT CONNECTION_ID()"), &session) || !session.FetchRow())
            return false;
        m_session = session.SFieldValue(0).toLongLong();
        m_mark = QStringLiteral("CommitMark.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!Query(QStringLiteral("INSERT INTO dbsettings (cVariable,cValue) VALUES (%1,'')")
                       .arg(SafeSQL(m_mark))))
            return false;
        // A stop during a statement over years of rows ends the session:
        // stopping the statement alone would wait for the server to undo
        // what it had done so far.
        CxJobRun::EndSessionOnStop(m_progress, m_sql);
        return true;
    }
    // Commits; false after a failure or a stop that left the database as it
    // was. A stop or a lost connection at the COMMIT leaves its outcome
    // unknown to this session: another one reads it from the data.
    bool Commit() {
        if (Cancelled())
            return Rollback();
        if (CommitWatch())
            CommitWatch()(std::nullopt);
        bool answered = m_transaction->Commit();
        if (CommitWatch())
            answered = CommitWatch()(answered);
        if (answered && !CvRunSteps::Cancelled()) {
            m_transaction.reset();
            static_cast<void>(m_sql->Execute(MarkDeletion()));
            return true;
        }
        const CxSQLError refused = m_transaction->Error();
        switch (CommitOutcome()) {
        case Landed::Committed:
            // Done: the rollback of the scope's end must not try the session.
            m_transaction.reset();
            m_committedElsewhere = true;
            return true;
        case Landed::Unchanged:
            if (!answered)
                Fail(DescribeSQLError(refused));
            return Rollback();
        case Landed::Unknown:
            break;
        }
        // Neither a stop nor a failure that left the data as they were.
        m_error = Tr(QStringLiteral("Не удалось узнать, сохранены ли изменения: соединение с "
                                    "сервером базы данных прервано во время их сохранения. "
                                    "Проверьте данные."));
        m_unknown = true;
        return Rollback();
    }
    // Where a transaction whose COMMIT went unanswered landed, read on a new
    // connection once the server has ended the transaction or is undoing it.
    enum class Landed { Committed, Unchanged, Unknown };
    Landed CommitOutcome() {
        std::unique_ptr<CxSQL> fresh(m_sql->Clone(nullptr));
        if (!fresh || !fresh->IsConnected())
            return Landed::Unknown;
        const CxSQLWrites writes(fresh.get(), {QStringLiteral("dbsettings")});
        const QString id = QString::number(m_session);
        for (QDeadlineTimer deadline(kCommitOutcomeWaitMs);;
             QThread::msleep(kCommitOutcomePollMs)) {
            CxResult trx =
                fresh->Execute(QStringLiteral("SELECT trx_state FROM information_schema.INNODB_TRX "
                                              "WHERE trx_mysql_thread_id=") +
                               id);
            if (trx.isValid()) {
                if (!trx.FetchRow())
                    break;
                // Being undone: it was never committed.
                if (trx.SFieldValue(0) == QLatin1String("ROLLING BACK"))
                    return Landed::Unchanged;
            } else {
                // Without the right to see the server's transactions: the
                // session's end tells that its transaction has ended.
                CxResult alive = fresh->Execute(
                    QStringLiteral(
                        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=") +
                    id);
                if (!alive.FetchRow())
                    return Landed::Unknown;
                if (alive.SFieldValue(0) == QLatin1String("0"))
                    break;
            }
            if (deadline.hasExpired())
                return Landed::Unknown;
        }
        CxResult mark = fresh->Execute(QStringLiteral("SELECT 1 FROM dbsettings WHERE cVariable=") +
                                       SafeSQL(m_mark));
        if (!mark.isValid())
            return Landed::Unknown;
        if (!mark.FetchRow())
            return Landed::Unchanged;
        static_cast<void>(fresh->Execute(MarkDeletion()));
        // The work tables are derived from the rows just changed.
        if (!DropCacheTables(fresh.get()) && m_log)
            m_log->AddWarning(WorkTablesLeft(), 1);
        return Landed::Committed;
    }
    QString MarkDeletion() const {
        return QStringLiteral("DELETE FROM dbsettings WHERE cVariable=") + SafeSQL(m_mark);
    }
    QString WorkTablesLeft() const {
        return Tr(QStringLiteral("Не удалось удалить рабочие таблицы отчетов; они будут "
                                 "построены заново при следующем изменении данных"));
    }
    bool Rollback() {
        // A stopped run leaves the undo to the server as its session ends
        // (the stop may have ended it already): undoing the rows of years
        // of data takes seconds, the stop must not. Readers see the rows as
        // they were all the while, and no other write reaches them before
        // the server has undone them.
        if (m_transaction && m_transaction->IsOpen() && CvRunSteps::Cancelled()) {
            CxJobRun::Detach(m_progress, m_sql);
            if (m_sql->Abandon()) {
                m_transaction.reset();
                return false;
            }
        }
        if (m_transaction)
            m_transaction->Rollback(&m_error);
        m_transaction.reset();
        return false;
    }
    QString StoppedText() const {
        return Tr(QStringLiteral("Прервано пользователем; база данных не изменена"));
    }
    bool Cancelled() {
        if (m_progress && m_progress->IsCancelled()) {
            m_userStopped = true;
            return !Fail(StoppedText());
        }
        return false;
    }
    using CvRunSteps::Fail;
    // The failure happened on this table: what it holds goes before the
    // reason.
    void NameTable(const QString& table) {
        // A statement the user's stop ended failed at no table.
        if (CvRunSteps::Cancelled())
            return;
        m_error = Tr(QStringLiteral("Ошибка обработки таблицы")) + QStringLiteral(" «") +
                  TableCaption(table) + QStringLiteral("»\n") + m_error;
    }
    // Rolls back, tells the log and the caller; answers false.
    bool Finish(bool ok, QString* error) {
        if (!ok) {
            Rollback();
            if (!m_userStopped && !CvRunSteps::Cancelled() && !m_unknown)
                m_error += u'\n' + Tr(QStringLiteral("Все изменения отменены: база данных "
                                                     "осталась такой, какой была."));
            if (m_log)
                m_log->AddWarning(m_error, 0);
            if (error)
                *error = m_error;
        }
        if (m_progress)
            m_progress->EndProgress(ok ? QString() : m_error);
        return ok;
    }
    void DropWorkTables() {
        // The work tables are derived from the rows just changed (a COMMIT
        // told by another session: that one has dropped them).
        if (!m_committedElsewhere && !DropCacheTables(m_sql) && m_log)
            m_log->AddWarning(WorkTablesLeft(), 1);
    }

    CxSQL* m_sql;
    std::optional<CxSQLTransaction> m_transaction;
    bool m_userStopped = false;
    // The session of the transaction and its row in dbsettings (Begin).
    qint64 m_session = 0;
    QString m_mark;
    bool m_committedElsewhere = false;
    // The outcome of the COMMIT could not be learned.
    bool m_unknown = false;
};

bool HasColumn(const QStringList& columns, const QString& name) {
    return columns.contains(name, Qt::CaseInsensitive);
}

QString CutSuffix(const QString& table, const QString& column) {
    const QString c = table + u'.' + column;
    return QStringLiteral("update %1 set %2=substr(%2,1,locate('`',%2)-1) where locate('`', %2)")
        .arg(table, c);
}

QString CutSuffix(const QString& table, const QString& column, const QList<qint64>& keep) {
    QString statement = CutSuffix(table, column);
    // The rows that keep their suffix to stay apart from a row of their key.
    if (!keep.isEmpty()) {
        QStringList ids;
        for (qint64 id : keep)
            ids << QString::number(id);
        statement += QStringLiteral(" AND ROWID NOT IN (") + ids.join(u',') + u')';
    }
    return statement;
}

// The key as it reads once the suffix is cut (as CutSuffix cuts it).
QString CutExpression(const QString& column) {
    return QStringLiteral("IF(LOCATE('`',%1)>0,SUBSTR(%1,1,LOCATE('`',%1)-1),%1)").arg(column);
}

constexpr CxTr TrPlan("CMergeOrgsWizard::Plan");

// The organisation number of a key's suffix ("name`5.31": 5); 0 when the key
// has no suffix of that form.
int SuffixOrg(const QString& key) {
    static const QRegularExpression suffix(QStringLiteral("`(\\d+)\\.\\d+$"));
    const QRegularExpressionMatch match = suffix.match(key);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The rows of one table whose keys meet once cut, grouped by the key they
// would share; the server groups them, so they meet exactly as its unique
// key would see them (without regard to case or trailing blanks). `byType`:
// the key is unique per directory (nDirType).
bool ReadClashes(CxSQL* sql, const QString& table, const QString& column, bool byType,
                 QList<CMergeClash>* out, QString* error) {
    const QString cut = CutExpression(QStringLiteral("c.") + column);
    const QString type = byType ? QStringLiteral("c.nDirType") : QStringLiteral("0");
    const QString statement =
        QStringLiteral(
            "SELECT c.ROWID,c.%2,IFNULL(c.bIsFolder,0),IFNULL(c.nRegionDataID,0),k.cut,%3 "
            "FROM %1 AS c JOIN (SELECT %3 AS t,%4 AS cut FROM %1 AS c WHERE c.%2 IS NOT NULL "
            "GROUP BY t,cut HAVING COUNT(*)>1) AS k ON k.t<=>%3 AND k.cut=%4 "
            "ORDER BY k.t,k.cut,IFNULL(c.nRegionDataID,0)<>0,IFNULL(c.nRegionDataID,0),c.ROWID")
            .arg(table, column, type, cut);
    CxResult res;
    if (!RunSQL(sql, statement, &res, error))
        return false;
    QList<bool> folders;
    const auto close = [&] {
        if (out->isEmpty() || folders.isEmpty())
            return;
        const bool allFolders = !folders.contains(false);
        CMergeClash& last = out->last();
        if (byType)
            last.kind = allFolders ? CMergeClash::kDirFolders : CMergeClash::kDirItems;
        else
            last.kind = allFolders ? CMergeClash::kClientFolders : CMergeClash::kClients;
        folders.clear();
    };
    while (res.FetchRow()) {
        const QString name = res.SFieldValue(4);
        const int dirType = int(res.LFieldValue(5));
        if (folders.isEmpty() || out->last().name != name || out->last().dirType != dirType) {
            close();
            CMergeClash clash;
            clash.name = name;
            clash.dirType = dirType;
            out->append(clash);
        }
        CMergeClash::Row row;
        row.id = res.LFieldValue(0);
        row.key = res.SFieldValue(1);
        row.suffix = row.key.contains(u'`');
        row.org = int(res.LFieldValue(3));
        // A row an earlier merge made own data still names its organisation
        // in its suffix.
        if (row.org == 0 && row.suffix)
            row.org = SuffixOrg(row.key);
        out->last().rows.append(row);
        folders.append(res.LFieldValue(2) != 0);
    }
    close();
    return true;
}

// The journals whose folders have no unique names: a folder kind, its table
// and the column that names a folder.
struct JournalFolders {
    CMergeClash::Kind kind;
    const char* table;
    const char* name;
};
constexpr JournalFolders kJournalFolders[] = {
    {CMergeClash::kReportFolders, "dailyreport", "cComment"},
    {CMergeClash::kTrainingFolders, "traininglist", "cName"},
};

// The folders of one journal that stand side by side under one name (as the
// server compares names), a received one among them; own first, then by
// organisation and ROWID.
bool ReadJournalFolderClashes(CxSQL* sql, const JournalFolders& journal, QList<CMergeClash>* out,
                              QString* error) {
    const QString statement =
        QStringLiteral(
            "SELECT c.ROWID,c.%2,IFNULL(c.nRegionDataID,0),k.g,k.n FROM %1 AS c JOIN "
            "(SELECT nGroupID AS g,%2 AS n FROM %1 WHERE bIsFolder<>0 AND %2 IS NOT NULL "
            "GROUP BY g,n HAVING COUNT(*)>1 AND MAX(IFNULL(nRegionDataID,0)<>0)=1) AS k ON "
            "k.g=c.nGroupID AND k.n=c.%2 WHERE c.bIsFolder<>0 ORDER BY "
            "k.g,k.n,IFNULL(c.nRegionDataID,0)<>0,IFNULL(c.nRegionDataID,0),c.ROWID")
            .arg(QString::fromLatin1(journal.table), QString::fromLatin1(journal.name));
    CxResult res;
    if (!RunSQL(sql, statement, &res, error))
        return false;
    // A group is told by the server's own row of it (k), so names the
    // server holds equal (case, "е" and "ё", trailing blanks) stay together.
    QString group;
    bool first = true;
    while (res.FetchRow()) {
        const QString key = res.SFieldValue(3) + u'|' + res.SFieldValue(4);
        if (first || group != key) {
            CMergeClash clash;
            clash.kind = journal.kind;
            clash.name = res.SFieldValue(1);
            out->append(clash);
            group = key;
            first = false;
        }
        CMergeClash::Row row;
        row.id = res.LFieldValue(0);
        row.key = res.SFieldValue(1);
        row.org = int(res.LFieldValue(2));
        out->last().rows.append(row);
    }
    return true;
}

// The folders that go into another folder of their name.
QSet<qint64> MergedFolders(const QList<CMergeClash>& clashes, CMergeClash::Kind kind) {
    QSet<qint64> gone;
    for (const CMergeClash& clash : clashes)
        if (clash.kind == kind)
            for (qsizetype i = 1; i < clash.rows.size(); ++i)
                gone.insert(clash.rows[i].id);
    return gone;
}

// The rows that keep their suffix: the received rows of every clash that is
// not folders.
QList<qint64> KeptApart(const QList<CMergeClash>& clashes, bool dir) {
    QList<qint64> keep;
    for (const CMergeClash& clash : clashes) {
        if (clash.kind != (dir ? CMergeClash::kDirItems : CMergeClash::kClients))
            continue;
        for (const CMergeClash::Row& row : clash.rows)
            if (row.suffix && !keep.contains(row.id))
                keep.append(row.id);
    }
    return keep;
}

QString DirTypeName(int dirType) {
    for (const CxDirectoryTab& tab : DirectoryTabs())
        if (tab.dirType == dirType)
            return CxTr()(tab.title, tab.titleKey);
    return TrPlan("справочник {type}").replace(QLatin1String("{type}"), QString::number(dirType));
}

QString Quoted(const QString& text) {
    return u'«' + text.toHtmlEscaped() + u'»';
}

// The names the received directory rows kept apart take: their own name,
// then their organisation's name (else its identifier) in brackets, the
// first that fits the column and that no other row of the directory has or
// takes. A row without such a name keeps its suffix.
bool NameKeptApart(CxSQL* sql, const QMap<int, QStringList>& labels, CMergePlan* plan,
                   QString* error) {
    CxResult width;
    if (!RunSQL(sql,
                QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='dir' AND "
                               "COLUMN_NAME='cString'"),
                &width, error))
        return false;
    const qsizetype room = width.FetchRow() ? width.LFieldValue(0) : 0;
    QSet<QString> taken; // by directory and name, as the plan gives them
    for (CMergeClash& clash : plan->clashes) {
        if (clash.kind != CMergeClash::kDirItems)
            continue;
        for (CMergeClash::Row& row : clash.rows) {
            if (!row.suffix)
                continue;
            const QString name = StripOrgSuffix(row.key).trimmed();
            for (QString label : labels.value(row.org)) {
                label.remove(u'`');
                const QString candidate = name + QStringLiteral(" (") + label + u')';
                const QString mark =
                    QString::number(clash.dirType) + u'|' + candidate.toCaseFolded();
                if (candidate.size() > room || taken.contains(mark))
                    continue;
                CxResult used;
                if (!RunSQL(
                        sql,
                        QStringLiteral("SELECT 1 FROM dir WHERE nDirType<=>%1 AND %2=%3 LIMIT 1")
                            .arg(QString::number(clash.dirType),
                                 CutExpression(QStringLiteral("cString")), SafeSQL(candidate)),
                        &used, error))
                    return false;
                if (used.FetchRow())
                    continue;
                taken.insert(mark);
                row.renamed = candidate;
                break;
            }
        }
    }
    return true;
}

} // namespace

QString CMergePlan::OrgName(int org) const {
    if (org == 0)
        return TrPlan("собственная организация");
    const QString name = organisations.value(org);
    return name.isEmpty()
               ? TrPlan("организация {id}").replace(QLatin1String("{id}"), QString::number(org))
               : name;
}

bool PlanMerge(CxSQL* sql, CMergePlan* plan, QString* error) {
    *plan = CMergePlan();
    CxResult orgs;
    if (!RunSQL(sql,
                QStringLiteral("SELECT ROWID,IFNULL(cOrgID,''),IFNULL(cOrgName,'') FROM orginf "
                               "WHERE ROWID<>0 ORDER BY ROWID"),
                &orgs, error))
        return false;
    // How a directory row kept apart can name its organisation: by its
    // name, else by its identifier.
    QMap<int, QStringList> labels;
    while (orgs.FetchRow()) {
        const QString id = orgs.SFieldValue(1).trimmed();
        const QString name = orgs.SFieldValue(2).trimmed();
        const int org = int(orgs.LFieldValue(0));
        plan->organisations.insert(org, name.isEmpty() || name == id ? id
                                        : id.isEmpty()               ? name
                                                       : name + QStringLiteral(" (") + id + u')');
        for (const QString& label : {name, id})
            if (!label.isEmpty() && !labels[org].contains(label))
                labels[org] << label;
    }
    // Rows of received organisations, in every table the merge changes.
    CxResult tables;
    if (!RunSQL(
            sql,
            QStringLiteral("SELECT c.TABLE_NAME FROM information_schema.COLUMNS AS c JOIN "
                           "information_schema.TABLES AS t ON t.TABLE_SCHEMA=c.TABLE_SCHEMA AND "
                           "t.TABLE_NAME=c.TABLE_NAME WHERE c.TABLE_SCHEMA=DATABASE() AND "
                           "c.COLUMN_NAME='nRegionDataID' AND t.TABLE_TYPE='BASE TABLE' ORDER BY "
                           "c.TABLE_NAME"),
            &tables, error))
        return false;
    QStringList names;
    while (tables.FetchRow())
        names << tables.SFieldValue(0);
    for (const QString& table : names) {
        if (plan->receivedRows)
            break;
        if (IsCacheTableName(table) ||
            table.compare(QLatin1String("orginfo"), Qt::CaseInsensitive) == 0 ||
            table.compare(QLatin1String("cmp_loadids"), Qt::CaseInsensitive) == 0)
            continue;
        const QString statement = QStringLiteral("SELECT 1 FROM ") + SafeSQLName(table) +
                                  QStringLiteral(" WHERE nRegionDataID<>0 LIMIT 1");
        CxResult any;
        if (!RunSQL(sql, statement, &any, error))
            return false;
        plan->receivedRows = any.FetchRow();
    }
    CxResult left;
    if (!RunSQL(sql,
                QStringLiteral("SELECT 1 FROM dir WHERE IFNULL(nRegionDataID,0)=0 AND cString "
                               "REGEXP '`[0-9]+[.][0-9]+$' LIMIT 1"),
                &left, error))
        return false;
    plan->namesLeft = left.FetchRow();
    if (plan->NothingToMerge())
        return true;

    QList<CMergeClash> codes;
    QList<CMergeClash> globals;
    if (!ReadClashes(sql, QStringLiteral("clientdata"), QStringLiteral("cClientCode"), false,
                     &codes, error) ||
        !ReadClashes(sql, QStringLiteral("clientdata"), QStringLiteral("cGlobalCode"), false,
                     &globals, error) ||
        !ReadClashes(sql, QStringLiteral("dir"), QStringLiteral("cString"), true, &plan->clashes,
                     error))
        return false;
    // A global code shared by clients whose codes clash already is the same
    // clash; folders that become one no longer clash.
    const QSet<qint64> gone = MergedFolders(codes, CMergeClash::kClientFolders);
    QList<QSet<qint64>> known;
    for (const CMergeClash& clash : codes) {
        QSet<qint64> ids;
        for (const CMergeClash::Row& row : clash.rows)
            ids.insert(row.id);
        known.append(ids);
    }
    for (CMergeClash clash : globals) {
        clash.kind = CMergeClash::kClients;
        QSet<qint64> ids;
        for (qsizetype i = clash.rows.size() - 1; i >= 0; --i)
            if (gone.contains(clash.rows[i].id))
                clash.rows.removeAt(i);
            else
                ids.insert(clash.rows[i].id);
        bool same = clash.rows.size() < 2;
        for (const QSet<qint64>& k : known)
            same = same || k.contains(ids);
        if (!same)
            codes.append(clash);
    }
    plan->clashes = codes + plan->clashes;
    for (const JournalFolders& journal : kJournalFolders)
        if (!ReadJournalFolderClashes(sql, journal, &plan->clashes, error))
            return false;
    return NameKeptApart(sql, labels, plan, error);
}

QString MergePlanMarkup(const CMergePlan& plan) {
    if (plan.NothingToMerge())
        return QStringLiteral("<h1>") + TrPlan("Объединять нечего") + QStringLiteral("</h1>\n") +
               TrPlan("В базе данных только данные собственной организации: данных, "
                      "загруженных из других организаций, нет. Объединение ничего не изменит, "
                      "поэтому оно не запускается.");
    QString text;
    QStringList names;
    for (auto it = plan.organisations.cbegin(); it != plan.organisations.cend(); ++it)
        names << Quoted(it.value().isEmpty() ? plan.OrgName(it.key()) : it.value());
    if (plan.receivedRows && !names.isEmpty())
        text += TrPlan("Данные этих организаций станут данными собственной организации: ") +
                names.join(QStringLiteral(", ")) + QStringLiteral(".\n\n");
    if (plan.clashes.isEmpty())
        return text + TrPlan("Совпадающих кодов клиентов, названий папок и записей справочников "
                             "нет: после объединения каждая запись сохранит свой код или "
                             "название без суффикса организации.");
    text += QStringLiteral("<b>") +
            TrPlan("Совпадения, найденные в базе данных, и что с ними будет:") +
            QStringLiteral("</b>");
    const struct {
        CMergeClash::Kind kind;
        const char* head;
    } kinds[] = {
        {CMergeClash::kClientFolders,
         "Папки клиентов с одинаковым названием станут одной папкой; в неё перейдут все "
         "клиенты и папки из остальных:"},
        {CMergeClash::kClients,
         "Клиенты с одинаковым кодом не объединяются: каждый останется отдельным клиентом со "
         "всей своей историей и визитами, а клиент загруженной организации сохранит код с "
         "суффиксом организации (его можно исправить в карточке клиента):"},
        {CMergeClash::kDirFolders,
         "Папки справочников с одинаковым названием станут одной папкой; в неё перейдут все "
         "записи из остальных:"},
        {CMergeClash::kDirItems,
         "Записи справочников с одинаковым названием не объединяются: к названию записи "
         "загруженной организации добавится в скобках название этой организации (или ее "
         "идентификатор, если название не помещается или такая запись уже есть), и все данные, "
         "что на неё ссылаются, останутся с ней:"},
        {CMergeClash::kReportFolders,
         "Папки ежедневных форм с одинаковым названием станут одной папкой; в неё перейдут все "
         "ежедневные формы и папки из остальных (вложенные папки с одинаковым названием тоже "
         "станут одной):"},
        {CMergeClash::kTrainingFolders,
         "Папки тренингов с одинаковым названием станут одной папкой; в неё перейдут все "
         "тренинги и папки из остальных (вложенные папки с одинаковым названием тоже станут "
         "одной):"},
    };
    constexpr int kShown = 100;
    for (const auto& kind : kinds) {
        QStringList items;
        int count = 0;
        for (const CMergeClash& clash : plan.clashes) {
            if (clash.kind != kind.kind)
                continue;
            if (++count > kShown)
                continue;
            QString item = Quoted(clash.name);
            if (clash.kind == CMergeClash::kDirFolders || clash.kind == CMergeClash::kDirItems)
                item += QStringLiteral(" (") + DirTypeName(clash.dirType).toHtmlEscaped() + u')';
            // A row shows the suffix only where it keeps it (a client kept
            // apart, a directory row that no name with its organisation
            // fits); else it reads by its name, its organisation named
            // before it. A journal's folder names carry no suffix.
            QStringList rows;
            for (const CMergeClash::Row& row : clash.rows) {
                const bool keepsSuffix =
                    clash.kind == CMergeClash::kClients ||
                    (clash.kind == CMergeClash::kDirItems && row.renamed.isEmpty()) ||
                    clash.kind == CMergeClash::kReportFolders ||
                    clash.kind == CMergeClash::kTrainingFolders;
                rows << plan.OrgName(row.org).toHtmlEscaped() + QStringLiteral(" — ") +
                            (keepsSuffix ? Quoted(row.key) : Quoted(StripOrgSuffix(row.key))) +
                            (row.renamed.isEmpty() ? QString()
                                                   : TrPlan(" станет ") + Quoted(row.renamed));
            }
            items << QStringLiteral("<li>") + item + QStringLiteral(": ") +
                         rows.join(QStringLiteral("; ")) + QStringLiteral("</li>");
        }
        if (count == 0)
            continue;
        if (count > kShown)
            items << QStringLiteral("<li>") +
                         TrPlan("… и ещё {count}")
                             .replace(QLatin1String("{count}"), QString::number(count - kShown)) +
                         QStringLiteral("</li>");
        text += QStringLiteral("\n") + TrPlan(kind.head) + QStringLiteral("<ul>") +
                items.join(QString()) + QStringLiteral("</ul>");
    }
    return text;
}

bool MergeOrganisations(CxSQL* sql, CvProgress* progress, CvRunLog* log, QString* error) {
    OrgRun run(sql, progress, log, "CMergeOrgsWizard::Process");
    if (progress)
        progress->BeginProgress(CxTr()("Объединение организаций", "msgMergeOrgWiz"), -1);
    QStringList tables;
    bool ok = run.Tables(&tables);
    // Every table of the database may hold the organisations' rows.
    const CxSQLWrites writes(sql, tables);
    ok = ok && run.Begin();
    // The plan is read again inside the transaction: what the merge does
    // follows the rows as they are now, by the rules the page showed.
    CMergePlan plan;
    QString planError;
    if (ok && !PlanMerge(sql, &plan, &planError))
        ok = run.Fail(planError);
    if (ok && plan.NothingToMerge()) {
        run.Rollback();
        if (log)
            log->AddInfoMessage(TrPlan("В базе данных только данные собственной организации: "
                                       "объединять нечего, ничего не изменено"),
                                1);
        return run.Finish(true, error);
    }
    if (ok && progress)
        progress->SetRange(int(tables.size()) + 5, run.Tr(QStringLiteral("Обработка таблиц")));
    // Folders of one name become the first of them: what the others held
    // moves into it, then the emptied folders go.
    const auto fold = [&](const QString& table, const CMergeClash& clash) {
        const QString into = QString::number(clash.rows.first().id);
        for (qsizetype i = 1; ok && i < clash.rows.size(); ++i) {
            const QString from = QString::number(clash.rows[i].id);
            ok = !run.Cancelled() &&
                 run.Query(QStringLiteral("UPDATE %1 SET nGroupID=%2 WHERE nGroupID=%3")
                               .arg(table, into, from)) &&
                 run.Query(QStringLiteral("DELETE FROM %1 WHERE ROWID=%2 AND bIsFolder<>0")
                               .arg(table, from));
        }
        if (ok && log)
            log->AddInfoMessage(TrPlan("Папки «{name}» объединены в одну")
                                    .replace(QLatin1String("{name}"), clash.name),
                                1);
    };
    for (const CMergeClash& clash : plan.clashes) {
        if (!ok)
            break;
        if (clash.kind == CMergeClash::kClientFolders)
            fold(QStringLiteral("clientdata"), clash);
        else if (clash.kind == CMergeClash::kDirFolders)
            fold(QStringLiteral("dir"), clash);
    }
    // A journal's folders joined bring the folders they held side by side:
    // those of one name are joined in turn, a level at a time.
    for (const JournalFolders& journal : kJournalFolders) {
        for (bool again = true; ok && again;) {
            QList<CMergeClash> folders;
            QString readError;
            if (!ReadJournalFolderClashes(sql, journal, &folders, &readError)) {
                ok = run.Fail(readError);
                break;
            }
            // Each round takes folders away, so the rounds end; one that
            // would take none ends them too.
            again = false;
            for (const CMergeClash& clash : folders) {
                again = again || clash.rows.size() > 1;
                if (ok)
                    fold(QString::fromLatin1(journal.table), clash);
            }
        }
    }
    if (ok && progress)
        progress->Step();
    const QList<qint64> keepClients = KeptApart(plan.clashes, false);
    const QList<qint64> keepDir = KeptApart(plan.clashes, true);
    const QString keys[][2] = {{QStringLiteral("clientdata"), QStringLiteral("cClientCode")},
                               {QStringLiteral("clientdata"), QStringLiteral("cOClientCode")},
                               {QStringLiteral("clientdata"), QStringLiteral("cGlobalCode")},
                               {QStringLiteral("dir"), QStringLiteral("cString")}};
    for (const auto& key : keys) {
        ok = ok && !run.Cancelled() &&
             run.Query(
                 CutSuffix(key[0], key[1], key[0] == QLatin1String("dir") ? keepDir : keepClients));
        if (ok && progress)
            progress->Step();
    }
    // The directory rows kept apart take the names the page showed, each
    // when it is still free once the suffixes are cut; else the row keeps its
    // suffix, as the log then says.
    for (CMergeClash& clash : plan.clashes) {
        if (!ok || clash.kind != CMergeClash::kDirItems)
            continue;
        for (CMergeClash::Row& row : clash.rows) {
            if (!ok || row.renamed.isEmpty())
                continue;
            CxResult used;
            ok = run.Query(QStringLiteral("SELECT 1 FROM dir WHERE nDirType<=>%1 AND cString=%2 "
                                          "AND ROWID<>%3 LIMIT 1")
                               .arg(QString::number(clash.dirType), SafeSQL(row.renamed),
                                    QString::number(row.id)),
                           &used);
            if (ok && used.FetchRow())
                row.renamed.clear();
            else if (ok)
                ok = run.Query(QStringLiteral("UPDATE dir SET cString=%1 WHERE ROWID=%2")
                                   .arg(SafeSQL(row.renamed), QString::number(row.id)));
        }
    }
    for (const QString& table : tables) {
        if (!ok || run.Cancelled()) {
            ok = false;
            break;
        }
        if (progress)
            progress->Step();
        if (IsCacheTableName(table))
            continue;
        QStringList columns;
        if (!(ok = run.Columns(table, &columns)))
            break;
        // The old organisation table keeps its own numbering; the load
        // register must go on naming the organisation of each load.
        if (table.compare(QLatin1String("orginfo"), Qt::CaseInsensitive) == 0 ||
            table.compare(QLatin1String("cmp_loadids"), Qt::CaseInsensitive) == 0)
            continue;
        if (log)
            log->AddInfoMessage(QStringLiteral("."), 0);
        if (HasColumn(columns, QStringLiteral("nRegionDataID")))
            ok = run.Query(QStringLiteral("update ") + SafeSQLName(table) +
                           QStringLiteral(" set nRegionDataID=0 WHERE NOT (nRegionDataID<=>0)"));
    }
    // The organisations' rows are own data now: a later package of theirs
    // would bring them in a second time, so the exchange refuses it.
    if (ok) {
        CxResult cards;
        ok = run.Query(QStringLiteral("SELECT cOrgID FROM orginf WHERE ROWID<>0"), &cards);
        while (ok && cards.FetchRow()) {
            const QString org = cards.SFieldValue(0).trimmed();
            QString markError;
            if (!org.isEmpty() && !CSQLImportWizard::MarkMerged(sql, org, &markError))
                ok = run.Fail(markError);
        }
    }
    ok = ok && run.Commit();
    if (ok) {
        run.DropWorkTables();
        if (log) {
            for (const CMergeClash& clash : plan.clashes) {
                if (clash.kind != CMergeClash::kClients && clash.kind != CMergeClash::kDirItems)
                    continue;
                for (const CMergeClash::Row& row : clash.rows)
                    if (row.suffix)
                        log->AddInfoMessage(
                            (clash.kind == CMergeClash::kClients
                                 ? TrPlan("Клиент с кодом «{name}» из организации «{org}» "
                                          "остался отдельным клиентом с кодом «{key}»")
                                 : TrPlan("Запись справочника «{name}» из организации «{org}» "
                                          "осталась отдельной записью «{key}»"))
                                .replace(QLatin1String("{name}"), clash.name)
                                .replace(QLatin1String("{org}"), plan.OrgName(row.org))
                                .replace(QLatin1String("{key}"),
                                         row.renamed.isEmpty() ? row.key : row.renamed),
                            1);
            }
            log->AddInfoMessage(CxTr()("Успешно объединено", "msgMergeSuccess"), 1);
        }
    }
    return run.Finish(ok, error);
}

bool RemoveOrganisation(CxSQL* sql, int orgId, CvProgress* progress, CvRunLog* log,
                        QString* error) {
    OrgRun run(sql, progress, log, "CRemoveOrgWizard::Process");
    if (progress)
        progress->BeginProgress(CxTr()("Удаление организации", "msgOrgDelete"), -1);
    if (log)
        log->AddInfoMessage(CxTr()("Анализ базы данных", "msgDBAnalize"), 1);
    if (orgId <= 0) {
        run.Fail(run.Tr(QStringLiteral("Собственную организацию удалить нельзя")));
        return run.Finish(false, error);
    }
    const QString id = QString::number(orgId);
    QStringList tables;
    bool ok = run.Tables(&tables);
    // Every table of the database may hold the organisation's rows.
    const CxSQLWrites writes(sql, tables);
    if (ok && progress)
        progress->SetRange(int(tables.size()), CxTr()("Обработка таблиц", "msgProcessingTables"));
    ok = ok && run.Begin();
    // The loads this organisation sent, whose snapshots go with it.
    QStringList loads;
    if (ok && tables.contains(QStringLiteral("cmp_loadids"), Qt::CaseInsensitive)) {
        CxResult res;
        ok = run.Query(QStringLiteral("SELECT nLoadID FROM cmp_loadids WHERE nRegionDataID=") + id,
                       &res);
        while (ok && res.FetchRow())
            loads << QString::number(res.LFieldValue(0));
    }
    // What went, told as the user knows the data (clients, daily reports,
    // directories), never by the tables' names.
    CxTableRowTally removed;
    for (const QString& table : tables) {
        if (!ok || run.Cancelled()) {
            ok = false;
            break;
        }
        if (IsCacheTableName(table)) {
            if (progress)
                progress->Step();
            continue;
        }
        if (progress)
            progress->Step(CxTr()("Обработка: {table}", "msgProcessingTable")
                               .replace(QLatin1String("{table}"), TableCaption(table)),
                           1);
        QStringList columns;
        if (!(ok = run.Columns(table, &columns)))
            break;
        const QString key = table.compare(QLatin1String("orginf"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("ROWID")
                                : QStringLiteral("nRegionDataID");
        QString condition;
        if (HasColumn(columns, key))
            condition = key + u'=' + id;
        else if (table.startsWith(QLatin1String("cmp_"), Qt::CaseInsensitive) &&
                 HasColumn(columns, QStringLiteral("nLoadID")) && !loads.isEmpty())
            condition = QStringLiteral("nLoadID IN (") + loads.join(u',') + u')';
        if (condition.isEmpty())
            continue;
        CxResult deleted;
        if (!(ok = run.Query(QStringLiteral("DELETE FROM ") + SafeSQLName(table) +
                                 QStringLiteral(" WHERE ") + condition,
                             &deleted))) {
            run.NameTable(table);
            break;
        }
        if (deleted.AffectedRows() > 0)
            removed.Add(table, deleted.AffectedRows());
    }
    ok = ok && run.Commit();
    if (ok) {
        run.DropWorkTables();
        if (log)
            log->AddInfoMessage(
                removed.Total() == 0
                    ? run.Tr(QStringLiteral("Данных этой организации в базе не было"))
                    : run.Tr(QStringLiteral("Удалено записей:")) + u'\n' +
                          removed.Lines().join(u'\n'),
                1);
    }
    return run.Finish(ok, error);
}

void SetOrgCommitWatch(CxCommitWatch watch) {
    CommitWatch() = std::move(watch);
}

QString RemoveOrgDescription(const QString& orgId, bool merged, const QDate& mergedOn) {
    QString text = CxTr()("<h1>Удаление организации <u>«{orgid}»</u></h1>\n\n<warning>Внимание! "
                          "Будут удалены все данные присланные из организации</warning>\n\n"
                          "Что бы приступить к удалению организации <u>«{orgid}»</u> нажмите "
                          "«Выполнить»",
                          "msgDeleteOrganizationDesc");
    // Merged data are the own organisation's: the removal leaves them, and
    // the user, warned of losing them, learns that it does not.
    if (merged)
        text +=
            QStringLiteral("\n\n") +
            CxTr()("Данные этой организации уже объединены с данными собственной "
                   "организации («Объединение организаций» {date}) и останутся в базе: "
                   "будут удалены только карточка организации и сведения о ее загрузках.",
                   "CRemoveOrgWizard::Description")
                .replace(QLatin1String("{date}"), mergedOn.toString(QStringLiteral("dd.MM.yyyy")))
                .replace(QLatin1String(" )"), QStringLiteral(")"));
    return text.replace(QLatin1String("{orgid}"), orgId.toHtmlEscaped());
}
