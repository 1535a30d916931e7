/*
 * Adapts a generic SQL import wizard to one application's data exchange. It lists the tables that
 * travel and which columns point at which tables. It gives each sender organisation a local number
 * in orginf and rewrites identity columns so rows from different organisations keep apart. While a
 * load is copied, GetFieldExpression supplies column expressions and QueryInsert repairs orphaned
 * client history before calling the base class. SaveLoadSnapshot then files the sender's own
 * reports, visits, directory entries and clients under a load number in the cmp_ tables, and
 * remembers the package so reading it again reuses that number.
 */
#include "exchange_helper.h"

#include "clients/core/training_rules.h"
#include "framework/core/exchange/exchange_sql.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"
#include "model/orgs/org_keys.h"

namespace {

// Compares a QString with a Latin-1 literal ignoring case, so "DIR", "Dir" and "dir" all match the
// table dir.
bool Is(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

constexpr CxTr Tr;

// Shared by FindOrgNumber and GetOrgNumber, so every failed read of orginf reports the same text
// with the database's detail appended.
QString OrganisationsUnread() {
    return Tr("Не удалось прочитать сведения об организациях.", "msgExchangeOrgsUnread");
}

// Used by each failing step of SaveLoadSnapshot, so any of its SQL failures shows this one message
// plus the database's own error.
QString SnapshotUnwritten() {
    return Tr("Не удалось записать сведения о загрузке для сравнения загрузок.",
              "msgExchangeSnapshotFailed");
}

// The organisation card columns that have no default: a new number is
// recorded with the identifier and empty texts until the sender's card comes.
const char kOrgCardColumns[] = "cOrgName,cPrjName,cSogName,cCity,cRegion,cAddress,cPhone,"
                               "cEMail,cWWW,cBoss,cBossPhone,cProjRuk,cProjRukPhone,cDonors,"
                               "cProjectDate";

} // namespace

// Each entry gives a table, its key column and its references, each a column paired with the table
// whose rows it names. Sub-tables with an empty key also name the column that ties them to their
// parent. Every referenced table other than the table itself appears earlier in the list. Self
// references such as dir.nGroupID point within the same table.
QList<CSQLExchangeTable> CKeldaSQLImportWizard_Helper::GetExchangeTables() const {
    const QString dir = QStringLiteral("dir");
    const QString client = QStringLiteral("clientdata");
    const QString report = QStringLiteral("dailyreport");
    const QString key = QStringLiteral("ROWID");
    auto ref = [](const char* column, const QString& table) {
        return CSQLExchangeReference{QString::fromLatin1(column), table};
    };
    // The three history tables share one shape: ROWID as key and two links into clientdata,
    // nClientID and nLastLinkID.
    auto history = [&](const char* name) {
        return CSQLExchangeTable{
            QString::fromLatin1(name), key, {ref("nClientID", client), ref("nLastLinkID", client)}};
    };
    // Participants of a training point at a client, a worker or a free name by
    // the training's audience: GetFieldExpression moves them.
    return {
        {QStringLiteral("orginf"), key, {}},
        {dir, key, {ref("nGroupID", dir), ref("nDonorID", dir)}},
        {client, key, {ref("nGroupID", client), ref("nSocRab", dir)}},
        history("clientdatachanges"),
        history("riskbehavior"),
        history("socialstatus"),
        {QStringLiteral("drugusedata"),
         key,
         {ref("nClientID", client), ref("nLastLinkID", client), ref("nBasicDrug", dir),
          ref("nSecondaryDrug", dir), ref("nDonorID", dir)}},
        {QStringLiteral("healthstatus"), key, {ref("nClientID", client)}},
        {QStringLiteral("strtoid"), key, {}},
        {QStringLiteral("traininglist"),
         key,
         {ref("nGroupID", QStringLiteral("traininglist")), ref("nTopicID", dir),
          ref("nDonorID", dir)}},
        {QStringLiteral("trainingssubdata"),
         QString(),
         {ref("nTrainingID", QStringLiteral("traininglist"))},
         QStringLiteral("nTrainingID")},
        {report,
         key,
         {ref("nGroupID", report), ref("nWorker1", dir), ref("nWorker2", dir), ref("nWorker3", dir),
          ref("nWorkPlace", dir)}},
        {QStringLiteral("dailyvisitssubhdr"),
         QString(),
         {ref("nReportID", report), ref("nKeyFirst", dir)},
         QStringLiteral("nReportID")},
        {QStringLiteral("dailyredirects"),
         QString(),
         {ref("nReportID", report), ref("nItem", dir)},
         QStringLiteral("nReportID")},
        {QStringLiteral("dailyvisits"),
         key,
         {ref("nReportID", report), ref("nClientID", client), ref("nItem", dir)},
         QString(),
         true},
    };
}

// The :: prefix calls the free function of that name with this helper's connection, not this
// member again.
QString CKeldaSQLImportWizard_Helper::GetOwnOrgID() {
    return ::GetOwnOrgID(m_pSQL);
}

// Reads the orginf of the table set named by prefix, so prefix "x_" reads x_orginf. A failed query
// fills error and returns -1. A missing row or a NULL number also returns -1 but leaves error
// untouched, so callers tell "unknown" from "failed" by whether error was filled. A result of 0
// means the own organisation.
int CKeldaSQLImportWizard_Helper::FindOrgNumber(const QString& orgID, const QString& prefix,
                                                QString* error) {
    CxResult res = m_pSQL->Execute(
        QStringLiteral("SELECT ROWID FROM %1orginf WHERE cOrgID=%2").arg(prefix, SafeSQL(orgID)));
    if (!res.isValid()) {
        FailWith(error, SQLStepFailureText(OrganisationsUnread(), m_pSQL, res.Error()));
        return -1;
    }
    // A row without a number is no organisation: only a real number, never
    // the own organisation's 0 by default, names where the data go.
    if (!res.FetchRow() || res.FieldsCount() < 1 || res.IsNull(0))
        return -1;
    return int(res.LFieldValue(0));
}

int CKeldaSQLImportWizard_Helper::GetOrgNumber(const QString& orgID, const QString& prefix,
                                               QString* error) {
    const CxSQLWrites writes(m_pSQL, {prefix + QStringLiteral("orginf")});
    // The look-up, the new number and its row all happen under one hold of
    // the lock, so two copies never hand out the same number.
    CxSQLLockGuard lock(m_pSQL, kLockSeconds);
    if (!lock.Locked()) {
        FailWith(error, CxTr()("Не удалось заблокировать базу данных", "msgExchangeLockFailed"));
        return -1;
    }
    // A separate buffer makes the failure test independent of what the caller's error already
    // holds, and works when the caller passed no error at all.
    QString lookupError;
    int n = FindOrgNumber(orgID, prefix, &lookupError);
    if (!lookupError.isEmpty()) {
        FailWith(error, lookupError);
        return -1;
    }
    // A positive number means the sender is already known, so its number is reused and nothing is
    // written.
    if (n > 0)
        return n;
    // Number 0 is the own organisation, so the package came from this database itself and is
    // refused.
    if (n == 0) {
        FailWith(error, CxTr()("Пакет отправлен этой же организацией ({org}): свои данные "
                               "повторно не загружаются",
                               "msgExchangeOwnPackage")
                            .replace(QStringLiteral("{org}"), orgID));
        return -1;
    }
    CxResult res = m_pSQL->Execute(QStringLiteral("SELECT MAX(ROWID) FROM %1orginf").arg(prefix));
    if (!res.isValid() || !res.FetchRow()) {
        FailWith(error, SQLStepFailureText(OrganisationsUnread(), m_pSQL, res.Error()));
        return -1;
    }
    // Example: a highest ROWID of 7 gives 8. A negative maximum is clamped to 0, so the lowest
    // number handed out this way is 1.
    n = int(std::max<long>(res.LFieldValue(0), 0)) + 1;
    QString values;
    // Adds one ",''" per card column: the list has 14 commas, hence 15 empty texts. The leading
    // comma of each value separates it from the quoted identifier in %4%5.
    for (int i = QString::fromLatin1(kOrgCardColumns).count(u',') + 1; i > 0; --i)
        values += QStringLiteral(",''");
    CxResult insert = m_pSQL->Execute(QStringLiteral("INSERT INTO %1orginf (ROWID,cOrgID,%2) "
                                                     "VALUES (%3,%4%5)")
                                          .arg(prefix, QString::fromLatin1(kOrgCardColumns))
                                          .arg(n)
                                          .arg(SafeSQL(orgID), values));
    if (!insert.isValid()) {
        FailWith(error, SQLStepFailureText(Tr("Не удалось записать сведения о новой организации.",
                                              "msgExchangeOrgUnwritten"),
                                           m_pSQL, insert.Error()));
        return -1;
    }
    return n;
}

// Builds an SQL expression that keeps NULL as NULL. Otherwise it takes the text before the first
// backtick, cuts it to 230 characters and right-trims it. It then appends a backtick, this
// database's region number, the separator and the row's own ROWID. Example: region 5, value
// "Ivanov`3<sep>12", ROWID 40 gives "Ivanov`5<sep>40"; concat_ws puts its first argument between
// the trimmed text and the ROWID.
QString CKeldaSQLImportWizard_Helper::MakeOrgUniqueKey(const QString& column) const {
    const QString region = QString::number(m_nRegionID);
    return QStringLiteral("IF(ISNULL(") + column + QStringLiteral("),NULL,concat_ws('`") + region +
           kOrgSuffixSeparator + QStringLiteral("',rtrim( substr( substring_index(") + column +
           QStringLiteral(",'`',1),1,230)),convert( cast( ") + QStringLiteral("ROWID") +
           QStringLiteral(" AS char ) using utf8 )))");
}

// Only dir (cString) and clientdata (cClientCode) carry an origin. Other tables get an empty
// string. If the part after the last backtick is digits, a full stop and digits, the number after
// the last full stop is the origin row: "Ivanov`3.12" gives 12. Otherwise, when load is set, a row
// of this database's own region yields its ROWID, and any other row yields NULL.
QString CKeldaSQLImportWizard_Helper::GetOriginRowExpression(const QString& table,
                                                             bool load) const {
    const char* identity = Is(table, "dir")          ? "cString"
                           : Is(table, "clientdata") ? "cClientCode"
                                                     : nullptr;
    if (!identity)
        return QString();
    // "<text>`<number>.<ROWID>": the part after the last full stop of a
    // well-formed suffix; a row of the sender without one was made there.
    const QString key = QString::fromLatin1(identity);
    return QStringLiteral("IF(LOCATE('`',%2)>0 AND SUBSTRING_INDEX(%2,'`',-1) REGEXP "
                          "'^[0-9]+[.][0-9]+$',CAST(SUBSTRING_INDEX(%2,'.',-1) AS SIGNED),"
                          "%1)")
        .arg(load ? QStringLiteral("IF(nRegionDataID=%1,ROWID,NULL)").arg(m_nRegionID)
                  : QStringLiteral("NULL"),
             key);
}

// Rows of this database's own region get a fresh suffix from MakeOrgUniqueKey. Other rows keep
// their text and get "`<their nRegionDataID><sep><origin row>". The origin row falls back to the
// current ROWID when GetOriginRowExpression yields NULL. Only GetFieldExpression calls this, and
// only for dir and clientdata, whose origin expression is never empty.
QString CKeldaSQLImportWizard_Helper::MakeOriginUniqueKey(const QString& table,
                                                          const QString& column) const {
    return QStringLiteral("IF(nRegionDataID=%1,%2,IF(ISNULL(%3),NULL,CONCAT(rtrim(substr("
                          "substring_index(%3,'`',1),1,230)),'`',nRegionDataID,'%4',IFNULL(%5,"
                          "ROWID))))")
        .arg(m_nRegionID)
        .arg(MakeOrgUniqueKey(column), column)
        .arg(QString(QChar(kOrgSuffixSeparator)), GetOriginRowExpression(table, true));
}

// The map is cleared first, so after a failure it is empty. Afterwards it maps each local orginf
// number to its trimmed identifier, skipping rows whose identifier is blank.
bool CKeldaSQLImportWizard_Helper::GetOrigins(QMap<int, QString>* origins, QString* error) {
    origins->clear();
    CxResult res = m_pSQL->Execute(
        QStringLiteral("SELECT ROWID,cOrgID FROM orginf WHERE TRIM(IFNULL(cOrgID,''))<>''"));
    if (!res.isValid())
        return FailWith(error, SQLStepFailureText(Tr("Не удалось прочитать, каким организациям "
                                                     "принадлежат данные.",
                                                     "msgExchangeOriginsUnread"),
                                                  m_pSQL, res.Error()));
    while (res.FetchRow())
        origins->insert(int(res.LFieldValue(0)), res.SFieldValue(1).trimmed());
    return true;
}

// A NULL or zero nGroupID stays 0, top level, and any other value gets the proposed mapping. dir
// and clientdata identity columns get origin-unique keys. Columns not handled here keep the
// proposed expression.
QString CKeldaSQLImportWizard_Helper::GetFieldExpression(const QString& table,
                                                         const QString& column,
                                                         const QString& proposed) {
    if (Is(column, "nGroupID"))
        return QStringLiteral("IF(IFNULL(nGroupID,0)=0,0,") + proposed + u')';
    if ((Is(table, "dir") && (Is(column, "cString") || Is(column, "cFlatCode"))) ||
        (Is(table, "clientdata") && (Is(column, "cGlobalCode") || Is(column, "cClientCode"))))
        return MakeOriginUniqueKey(table, column);
    // NULL, zero and negative participants pass unchanged. Otherwise the offset of the table
    // chosen by the training's nForType is added: clients, workers, or strtoid for any other
    // audience. If the clientdata offset were 1000, client 7 would become 1007.
    if (Is(table, "trainingssubdata") && Is(column, "nClientID")) {
        // The participant is a client, a worker or a free name by the
        // training's audience, read from the load's training.
        return QStringLiteral("IF(IFNULL(nClientID,0)<=0,nClientID,nClientID+CASE (SELECT "
                              "t.nForType FROM %1 AS t WHERE t.ROWID=trainingssubdata.nTrainingID) "
                              "WHEN %2 THEN %3 WHEN %4 THEN %5 ELSE %6 END)")
            .arg(LoadTable(QStringLiteral("traininglist")))
            .arg(kAudienceClients)
            .arg(RowIdOffset(QStringLiteral("clientdata")))
            .arg(kAudienceWorkers)
            .arg(RowIdOffset(QStringLiteral("dir")))
            .arg(RowIdOffset(QStringLiteral("strtoid")));
    }
    return proposed;
}

// The clientdatachanges repair runs against the load's copies before the base class inserts that
// table. For orginf only the sender's own card, ROWID 0, is selected. This assumes select has no
// WHERE clause yet.
bool CKeldaSQLImportWizard_Helper::QueryInsert(const QString& table, QString& select,
                                               const QString& insertHead, QString* error) {
    if (Is(table, "clientdatachanges")) {
        const QString changes = LoadTable(QStringLiteral("clientdatachanges"));
        const QString clients = LoadTable(QStringLiteral("clientdata"));
        QString warning = CxTr()("Исправление ошибок в таблице {table}", "msgTableChanged")
                              .replace(QStringLiteral("{table}"),
                                       CxTr()("Клиенты. Последние данные",
                                              "CKeldaSQLImportWizard_Helper::QueryInsert"));
        const auto failed = [&](const CxResult& res) {
            return FailWith(error,
                            SQLStepFailureText(Tr("Не удалось исправить загружаемые сведения "
                                                  "о клиентах.",
                                                  "msgExchangeHistoryFixFailed"),
                                               m_pSQL, res.Error()));
        };
        // Logs the repair warning on the first repair only. Clearing the text makes every later
        // call do nothing, and the text is cleared even when there is no log.
        auto warnOnce = [&]() {
            if (!warning.isEmpty() && m_pLog)
                m_pLog->AddWarning(warning, 1);
            warning.clear();
        };
        // The LEFT JOIN with ISNULL(clientdata.ROWID) finds links to clients absent from the load,
        // and also NULL links. The extra condition keeps NULL marks out of the second pass, since
        // they need no clearing.
        auto orphans = [&](const char* link, const char* more) {
            return m_pSQL->Execute(
                QStringLiteral("SELECT clientdatachanges.ROWID FROM %1 AS clientdatachanges LEFT "
                               "JOIN %2 AS clientdata ON clientdatachanges.%3=clientdata.ROWID "
                               "WHERE ISNULL(clientdata.ROWID)%4")
                    .arg(changes, clients, QString::fromLatin1(link), QString::fromLatin1(more)));
        };
        // History rows of a client the load lacks (or of none) go; a
        // newest-row mark that names a missing client is cleared. Rows that
        // are not the newest carry no mark and need nothing.
        CxResult lost = orphans("nClientID", "");
        if (!lost.isValid())
            return failed(lost);
        // Deleting orphans first means the mark-clearing pass below only sees rows that stay.
        while (lost.FetchRow()) {
            warnOnce();
            CxResult res = m_pSQL->Execute(QStringLiteral("DELETE FROM %1 WHERE ROWID=%2")
                                               .arg(changes)
                                               .arg(lost.LFieldValue(0)));
            if (!res.isValid())
                return failed(res);
        }
        CxResult unlinked =
            orphans("nLastLinkID", " AND NOT ISNULL(clientdatachanges.nLastLinkID)");
        if (!unlinked.isValid())
            return failed(unlinked);
        while (unlinked.FetchRow()) {
            warnOnce();
            CxResult res =
                m_pSQL->Execute(QStringLiteral("UPDATE %1 SET nLastLinkID=NULL WHERE ROWID=%2")
                                    .arg(changes)
                                    .arg(unlinked.LFieldValue(0)));
            if (!res.isValid())
                return failed(res);
            // One dot per cleared mark serves as progress in the log.
            if (m_pLog)
                m_pLog->AddInfoMessage(QStringLiteral("."), 0);
        }
    }
    if (Is(table, "orginf"))
        select += QStringLiteral(" WHERE orginf.ROWID=0");
    return CSQLImportWizard_Helper::QueryInsert(table, select, insertHead, error);
}

// Only the orginf entry is set. Other keys in map are left as they are.
void CKeldaSQLImportWizard_Helper::FillTableMap(QHash<QString, int>& map) {
    map[QStringLiteral("orginf")] = kExchangeOrganisationTable;
}

// Stores the application key under SCAppID in the given attributes.
void CKeldaSQLImportWizard_Helper::SetAppID(CSQLExchangeAttributes& attributes) {
    attributes.insert(QStringLiteral("SCAppID"), AppKey());
}

// On success loadId, if given, receives the load number, either the remembered one or a new one. A
// new load writes one row to cmp_loadids, copies four tables and then records the package in
// dbsettings.
bool CKeldaSQLImportWizard_Helper::SaveLoadSnapshot(int regionNumber,
                                                    const CSQLExchangeAttributes& package,
                                                    int* loadId, QString* error) {
    const CxSQLWrites writes(m_pSQL,
                             {QStringLiteral("cmp_loadids"), QStringLiteral("cmp_dailyreport"),
                              QStringLiteral("cmp_visits"), QStringLiteral("cmp_dir"),
                              QStringLiteral("cmp_clients"), QStringLiteral("dbsettings")});
    // Runs inside the import's transaction: the load and its snapshot are
    // kept or dropped together. A load without daily reports is dated by the
    // day it came.
    // A package read again keeps the load it became the first time (the
    // framework's settings table remembers it), so reading it twice leaves
    // what reading it once left.
    const QString variable =
        QStringLiteral("ExchangePackage.") + package.value(QStringLiteral("PackageID"));
    // The join also requires that the remembered load still exists and belongs to this sender. A
    // stale or foreign entry is ignored, and a new load is made.
    CxResult known = m_pSQL->Execute(
        QStringLiteral("SELECT l.nLoadID FROM dbsettings AS s JOIN cmp_loadids AS l ON "
                       "l.nLoadID=s.cValue WHERE s.cVariable=%1 AND l.nRegionDataID=%2")
            .arg(SafeSQL(variable))
            .arg(regionNumber));
    if (!known.isValid())
        return FailWith(error, SQLStepFailureText(SnapshotUnwritten(), m_pSQL, known.Error()));
    if (known.FetchRow()) {
        if (loadId)
            *loadId = int(known.LFieldValue(0));
        return true;
    }
    const QString reports = LoadTable(QStringLiteral("dailyreport"));
    // The load takes the number after the highest, never the table's
    // AUTO_INCREMENT counter: an import killed before its COMMIT moves that
    // counter, and the next import must number its load as if it had not run.
    // The wizard holds "dblock", so no other load takes the number meanwhile.
    CxResult last = m_pSQL->Execute(QStringLiteral("SELECT IFNULL(MAX(nLoadID),0)+1 FROM "
                                                   "cmp_loadids"));
    if (!last.isValid() || !last.FetchRow())
        return FailWith(error, SQLStepFailureText(SnapshotUnwritten(), m_pSQL, last.Error()));
    // Example: a highest load of 41 gives 42, and an empty cmp_loadids gives 1.
    const qint64 id = last.SFieldValue(0).toLongLong();
    // Only the sender's own rows make its load: rows it passes on from other
    // organisations are theirs.
    const QString own = QStringLiteral("nRegionDataID=%1").arg(regionNumber);
    // The load is dated by the latest dDate among the sender's own daily reports.
    CxResult head = m_pSQL->Execute(
        QStringLiteral("INSERT INTO cmp_loadids (nLoadID,nRegionDataID,dDate) SELECT %1,%2,"
                       "IFNULL(MAX(dDate),CURDATE()) FROM %3 WHERE %4")
            .arg(id)
            .arg(regionNumber)
            .arg(reports, own));
    if (!head.isValid() || id <= 0)
        return FailWith(error, SQLStepFailureText(SnapshotUnwritten(), m_pSQL, head.Error()));
    const QString L = QString::number(id);
    // Each copy takes only non-folder rows of the sender. Visits are chosen by their report's
    // region and folder flag, not their own. NULL dates become '1900-01-01', a NULL nCrc becomes 0
    // and NULL texts become empty.
    const std::pair<QString, QString> copies[] = {
        {QStringLiteral("cmp_dailyreport"),
         QStringLiteral("INSERT INTO cmp_dailyreport (`ROWID`,nLoadID,dDate,nWorker1,nWorker2,"
                        "nWorker3,nWorkPlace,nCrc) SELECT `ROWID`,%1,IFNULL(dDate,'1900-01-01'),"
                        "nWorker1,nWorker2,nWorker3,nWorkPlace,IFNULL(nCrc,0) FROM %2 WHERE "
                        "IFNULL(bIsFolder,0)=0 AND %3")
             .arg(L, reports, own)},
        {QStringLiteral("cmp_visits"),
         QStringLiteral("INSERT INTO `cmp_visits`(ROWID,nLoadID,nReportID,nClientID,nItem,nCount) "
                        "SELECT DV.ROWID,%1,DV.nReportID,DV.nClientID,DV.nItem,DV.nCount FROM %2 "
                        "AS DV  JOIN %3 AS DR ON DR.ROWID=DV.nReportID WHERE "
                        "IFNULL(DR.bIsFolder,0)=0 AND DR.%4")
             .arg(L, LoadTable(QStringLiteral("dailyvisits")), reports, own)},
        {QStringLiteral("cmp_dir"),
         QStringLiteral("INSERT INTO `cmp_dir`(ROWID,nLoadID,cString) SELECT ROWID,%1,"
                        "IFNULL(cString,'') FROM %2 WHERE IFNULL(bIsFolder,0)=0 AND %3")
             .arg(L, LoadTable(QStringLiteral("dir")), own)},
        {QStringLiteral("cmp_clients"),
         QStringLiteral("INSERT INTO `cmp_clients`(ROWID,nLoadID,cClientID) SELECT ROWID,%1,"
                        "IFNULL(cClientCode,'') FROM %2 WHERE IFNULL(bIsFolder,0)=0 AND %3")
             .arg(L, LoadTable(QStringLiteral("clientdata")), own)},
    };
    for (const auto& [table, copy] : copies) {
        // The first load fills the snapshot tables in bulk.
        const ExchangeSQL::CBulkInsertScope bulk(
            m_pSQL, ExchangeSQL::BulkInsertAllowed(m_pSQL, table, QString()));
        CxResult res = m_pSQL->Execute(copy);
        if (!res.isValid())
            return FailWith(error, SQLStepFailureText(SnapshotUnwritten(), m_pSQL, res.Error()));
    }
    // The package is recorded only after all four copies succeeded. A failure earlier leaves no
    // entry pointing at a partial load.
    const QString remember =
        QStringLiteral("REPLACE INTO dbsettings (cVariable,cValue) VALUES (%1,%2)")
            .arg(SafeSQL(variable), SafeSQL(L));
    CxResult res = m_pSQL->Execute(remember);
    if (!res.isValid())
        return FailWith(error, SQLStepFailureText(SnapshotUnwritten(), m_pSQL, res.Error()));
    if (loadId)
        *loadId = int(id);
    return true;
}
