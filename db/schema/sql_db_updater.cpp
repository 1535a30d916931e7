/*
 * Brings the database's schema up to the current version and then checks and repairs its data.
 * OnUpdate runs the numbered steps of kSchemaSteps in ranges through Steps, and stops at the first
 * failure. Between the ranges it runs one-off repairs, some on every update and some only when the
 * database stands at one exact version. Once the schema is current it ensures the data-change
 * table, converts tables to InnoDB, drops restore staging tables and bad link rows, and registers
 * the watched tables. Only then does it make the CCacheClear, which drops the report work tables
 * on change notices; m_warnings gathers the run's warnings.
 */
#include "sql_db_updater.h"

#include "cache_tables.h"
#include "framework/core/backup/sql_restore.h"
#include "framework/core/sql/data_changes.h"
#include "framework/core/sql/sql_init.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "schema_steps.h"
#include "watched_tables.h"

namespace {
constexpr CxTr Tr("CSQLDBUpdater::OnUpdate");

// Builds one ALTER TABLE that makes each comma-separated column INT NOT NULL DEFAULT 0; e.g. table
// "t" with columns "a,b" gives "ALTER TABLE <t> CHANGE a a INT NOT NULL DEFAULT 0,CHANGE b b INT
// NOT NULL DEFAULT 0". Only the table name goes through SafeSQLName.
QString ColumnsToNotNull(const QString& table, const QString& columns) {
    QStringList clauses;
    for (const QString& c : columns.split(u','))
        clauses << QStringLiteral("CHANGE %1 %1 INT NOT NULL DEFAULT 0").arg(c);
    return QStringLiteral("ALTER TABLE ") + SafeSQLName(table) + u' ' + clauses.join(u',');
}

// A table as the start-up window names it: by what it holds.
QString Shown(const QString& table) {
    return QStringLiteral("«%1»").arg(TableCaption(table));
}

// Its one instance, s_registrar, registers the shared updater with RegisterDBUpdater while the
// program's statics are initialised.
struct Registrar {
    Registrar() { RegisterDBUpdater(&SchemaUpdater()); }
} s_registrar;
} // namespace

// The single updater, made on the first call; a function-local static is initialised once, even
// with concurrent first calls.
CSQLDBUpdater& SchemaUpdater() {
    static CSQLDBUpdater updater;
    return updater;
}

QString CSQLDBUpdater::GetAppKey() const {
    return QStringLiteral("kelda2");
}

// Drops the report work tables before the base handling, so no later report reads tables derived
// from the data as it was before the update. DropCacheTables waits for "dblock" and adds an error
// message when it can't get it.
void CSQLDBUpdater::OnDataUpdated(int flags) {
    DropCacheTables(GetSQL());
    CxSQLDBUpdater::OnDataUpdated(flags);
}

// A step with stored SQL uses it as written. Steps 476 and 477 have none, so their ALTER TABLE is
// built here. Any other step without SQL gets an empty text, which is passed on unchanged.
QString SchemaStepText(const SchemaStep& step) {
    if (step.sql)
        return QString::fromUtf8(step.sql);
    if (step.number == 476)
        return ColumnsToNotNull(QStringLiteral("dailyvisits"),
                                QStringLiteral("nReportID,nClientID,nItem,nCount,NPP,nVedID,"
                                               "nRegionDataID"));
    if (step.number == 477)
        return ColumnsToNotNull(QStringLiteral("dailyreport"),
                                QStringLiteral("nRegionDataID,nProject"));
    return QString();
}

// Both bounds are inclusive, so Steps(394,394) runs only step 394. Steps run in table order and
// stop once IsFailed is set; the step's kind picks which base method applies it.
void CSQLDBUpdater::Steps(int from, int to) {
    for (int i = 0; i < kSchemaStepCount && !IsFailed(); ++i) {
        const SchemaStep& step = kSchemaSteps[i];
        if (step.number < from || step.number > to)
            continue;
        const QString text = SchemaStepText(step);
        switch (step.kind) {
        case SchemaStepKind::Old:
            UpdateOld(step.number, text);
            break;
        case SchemaStepKind::Single:
            Update(step.number, text);
            break;
        case SchemaStepKind::Multi:
            MultiUpdate(step.number, text);
            break;
        }
    }
}

// The ranges are split so that each repair runs between two exact steps. For example,
// drugusedata's records are checked after step 176 and before step 177 on every update. Checks of
// the form GetDBVersion()==N run only for a database standing exactly at N, so one already past it
// skips them. m_cacheClear is reset first and remade only at the very end, so an update that
// returns early leaves none.
void CSQLDBUpdater::OnUpdate() {
    m_warnings.clear();
    m_cacheClear.reset();
    if (!CheckProfileTable()) {
        Fail(SQLStepFailureText(Tr(QStringLiteral("Не удалось подготовить хранилище настроек "
                                                  "пользователей в базе данных.")),
                                GetSQL()));
        return;
    }
    Steps(0, 23);
    if (IsFailed())
        return;
    // Runs between steps 23 and 24 on every update; it changes nothing unless some directory
    // entries share an order number.
    RepairDirectoryOrder();
    Steps(24, 176);
    if (IsFailed())
        return;
    CheckMultiRecord(QStringLiteral("drugusedata"), QStringLiteral("nClientID"),
                     QStringLiteral("nLastLinkID"), QStringLiteral("dDate"));
    Steps(177, 178);
    if (IsFailed())
        return;
    CheckMultiRecord(QStringLiteral("riskbehavior"), QStringLiteral("nClientID"),
                     QStringLiteral("nLastLinkID"), QStringLiteral("dDate"));
    Steps(179, 180);
    if (IsFailed())
        return;
    CheckMultiRecord(QStringLiteral("socialstatus"), QStringLiteral("nClientID"),
                     QStringLiteral("nLastLinkID"), QStringLiteral("dDate"));
    Steps(181, 184);
    if (IsFailed())
        return;
    CheckMultiRecord(QStringLiteral("clientdatachanges"), QStringLiteral("nClientID"),
                     QStringLiteral("nLastLinkID"), QStringLiteral("dDate"));
    Steps(185, 198);
    if (IsFailed())
        return;
    CheckMultiRecord(QStringLiteral("jreabil"), QStringLiteral("nClientID"),
                     QStringLiteral("nLastLinkID"), QStringLiteral("dDate"));
    Steps(199, 393);
    if (IsFailed())
        return;

    // AppName is written only for a database standing at 394, just before step 394 runs. A false
    // answer from OnCheckAppName ends the update here.
    if (GetDBVersion() == 394)
        SetVariable(QStringLiteral("AppName"), GetAppKey());
    Steps(394, 394);
    if (IsFailed() || !OnCheckAppName())
        return;

    Steps(395, 441);
    if (IsFailed())
        return;
    // The work tables are dropped just before step 442, and only when the database stands at that
    // version.
    if (GetDBVersion() == 442)
        DropCacheTables(GetSQL());
    Steps(442, 478);
    if (IsFailed())
        return;
    AddTableName(QStringLiteral("orginf"));
    Steps(479, 479);
    if (IsFailed())
        return;
    // A database at 480 is migrated here. If the steps below bring it to 485 it is migrated again;
    // INSERT IGNORE then leaves the cards that are already there.
    if (GetDBVersion() == 480)
        MigrateOrganisationCard();
    Steps(480, 484);
    if (IsFailed())
        return;
    if (GetDBVersion() == 485)
        MigrateOrganisationCard();
    Steps(485, 485);
    if (IsFailed())
        return;
    // The version that kept the data-change count in a step of the schema
    // left its databases one version on; the count is bookkeeping now, made
    // below, and nothing else of the schema differs.
    // A schema step of its own at that number would need this undone (and
    // the restore's reading of backups recorded at it).
    static_assert(kDataChangesStepVersion == kCurrentSchemaVersion + 1);
    if (GetDBVersion() == kDataChangesStepVersion &&
        !SetVariable(QStringLiteral("DatabaseVersion"), QString::number(kCurrentSchemaVersion))) {
        FailQuery();
        return;
    }
    // This runs on every update, after the version has been settled above.
    if (!EnsureDataChangeTable(GetSQL())) {
        Fail(SQLStepFailureText(Tr(QStringLiteral("Не удалось создать таблицу учета изменений "
                                                  "данных для отчетов.")),
                                GetSQL()));
        return;
    }

    CheckStorageEngines();
    if (IsFailed())
        return;
    DropStagingTables();
    SetInfoMessage(Tr(QStringLiteral("Проверка таблицы беременных")));
    Query(QStringLiteral("update clientpregdata set nChildID=NULL WHERE nChildID=0"));
    // Each pair names a table and its link column. RemoveIncorrect deletes the rows of that table
    // whose link is -1.
    const char* const links[][2] = {
        {"drugusedata", "nClientID"},          {"dailyvisitssubhdr", "nReportID"},
        {"dailyvisits", "nReportID"},          {"clientdatachanges", "nClientID"},
        {"healthstatus", "nClientID"},         {"clientprojectdata", "nClientID"},
        {"clientprojectsummary", "nClientID"}, {"riskbehavior", "nClientID"},
        {"socialstatus", "nClientID"},
    };
    for (const auto& link : links)
        RemoveIncorrect(QString::fromLatin1(link[0]), QString::fromLatin1(link[1]));

    // Reached only when nothing above returned early. The CCacheClear made here drops work tables
    // whenever its source tables change.
    RegisterWatchedTables(GetSQL());
    m_cacheClear = std::make_unique<CCacheClear>(GetSQL());
}

// Any group of one nDirType sharing an nOrder triggers a renumbering of the whole table, across
// all types, from 1. E.g. rows (nOrder 1,"b"), (1,"a"), (2,"c") become 1 for "a", 2 for "b" and 3
// for "c".
void CSQLDBUpdater::RepairDirectoryOrder() {
    CxResult dup = Query(
        QStringLiteral("SELECT COUNT(*) AS nCnt FROM dir GROUP BY nDirType,nOrder HAVING nCnt>1"));
    if (!dup.isValid() || !dup.FetchRow())
        return;
    SetInfoMessage(Tr(QStringLiteral("Обновляется индекс сортировки")));
    // Numbers every entry from 1 in the order of its old number and text; the
    // row id keeps the order of equal entries stable.
    Query(QStringLiteral("UPDATE dir JOIN (SELECT ROWID AS nID,ROW_NUMBER() OVER (ORDER BY "
                         "nOrder,cString,ROWID) AS nPos FROM dir) AS t ON t.nID=dir.ROWID SET "
                         "dir.nOrder=t.nPos"));
}

// Columns map by position. Record 1 fills cOrgID, cut to 64 characters. ids[k] fills the k-th
// column after cOrgID, cut to 254: 200 fills cOrgName and 1500 fills cProjectDate. cardIds.mid(1)
// leaves out "1", so the IN list holds just the 15 ids, while record 1 is checked against its own
// limit. Each cut fact is listed as region/record, e.g. "7/300".
void CSQLDBUpdater::MigrateOrganisationCard() {
    static const int ids[15] = {200, 300,  400,  500,  550,  600,  700, 800,
                                900, 1000, 1100, 1200, 1300, 1400, 1500};
    // The card's fields are narrower than the facts they come from: a longer
    // fact goes in cut to the field (the connection would refuse it whole),
    // the user is told which, and the full text stays in orginfo.
    QStringList cardIds{QStringLiteral("1")};
    for (int id : ids)
        cardIds << QString::number(id);
    CxResult longer = Query(
        QStringLiteral("SELECT nRegionDataID,nRecordID FROM orginfo WHERE (nRecordID=1 AND "
                       "CHAR_LENGTH(cValue)>64) OR (nRecordID IN (%1) AND CHAR_LENGTH(cValue)>254) "
                       "ORDER BY nRegionDataID,nRecordID")
            .arg(cardIds.mid(1).join(u',')));
    QStringList cut;
    while (longer.FetchRow())
        cut << QStringLiteral("%1/%2").arg(longer.SFieldValue(0), longer.SFieldValue(1));
    if (!cut.isEmpty()) {
        QString text =
            Tr(QStringLiteral("В карточку организации вошли не полностью сведения, длиннее поля "
                              "карточки (организация/параметр: {list}); полный текст сохранён в "
                              "таблице orginfo."))
                .replace(QStringLiteral("{list}"), cut.join(QStringLiteral(", ")));
        if (!m_warnings.contains(text)) // the migration runs twice on the way
            m_warnings << text;
        SetWarning();
        SetInfoMessage(text);
    }

    QString sql = QStringLiteral(
        "INSERT IGNORE INTO orginf (ROWID,cOrgID,cOrgName,cPrjName,cSogName,cCity,cRegion,"
        "cAddress,cPhone,cEMail,cWWW,cBoss,cBossPhone,cProjRuk,cProjRukPhone,cDonors,"
        "cProjectDate) SELECT orginfo.nRegionDataID,LEFT(orginfo.cValue,64)");
    // Each fact joins under its own alias x0…x14 on its record id and the same region; a fact that
    // is missing leaves its column NULL.
    for (int k = 0; k < 15; ++k)
        sql += QStringLiteral(",LEFT(x%1.cValue,254)").arg(k);
    sql += QStringLiteral("  FROM orginfo ");
    for (int k = 0; k < 15; ++k)
        sql += QStringLiteral(" LEFT JOIN orginfo AS x%1 ON x%1.nRecordID=%2 AND "
                              "x%1.nRegionDataID=orginfo.nRegionDataID")
                   .arg(k)
                   .arg(ids[k]);
    // Only regions that have record 1 get a card. INSERT IGNORE skips rows whose key orginf
    // already holds.
    sql += QStringLiteral(" WHERE orginfo.nRecordID=1");
    if (!Query(sql).isValid())
        FailQuery();
}

// Lists base tables only, so views are left out; work tables are skipped too. A table counts as
// not InnoDB when its CREATE statement lacks "InnoDB". The first failed ALTER fails the update.
// Tables still not InnoDB on the second listing give only a warning.
void CSQLDBUpdater::CheckStorageEngines() {
    auto notInnoDB = [this](QStringList* tables) -> bool {
        CxResult list = Query(QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"));
        if (!list.isValid())
            return false;
        QStringList names;
        while (list.FetchRow())
            names << list.SFieldValue(0);
        for (const QString& name : names) {
            if (IsCacheTableName(name))
                continue;
            CxResult create = Query(QStringLiteral("SHOW CREATE TABLE ") + SafeSQLName(name));
            if (!create.isValid() || !create.FetchRow()) {
                Fail(Tr(QStringLiteral("Ошибка получения информации о создании базы данных"),
                        QStringLiteral("msgTableCreateInfoReadError")));
                return false;
            }
            // Column 1 of SHOW CREATE TABLE is the CREATE statement.
            if (!create.SFieldValue(1).contains(QStringLiteral("InnoDB")))
                *tables << name;
        }
        return true;
    };
    QStringList tables;
    if (!notInnoDB(&tables))
        return;
    for (const QString& name : tables) {
        if (!Query(QStringLiteral("ALTER TABLE %1 ENGINE=InnoDB").arg(SafeSQLName(name)))
                 .isValid()) {
            Fail(Tr(QStringLiteral("Ошибка обновления 2")));
            return;
        }
    }
    tables.clear();
    if (!notInnoDB(&tables))
        return;
    if (!tables.isEmpty()) {
        const QString text =
            Tr(QStringLiteral("Ваша база все еще содержит ошибки! \nРекомендуется сделать "
                              "резервную копию и связаться с разработчиком!"));
        m_warnings << text;
        SetWarning();
        SetInfoMessage(text);
    }
}

// The message from CleanInterrupted is shown and also added to the error list. The names are
// collected before any drop runs, so the listing is read to its end first.
void CSQLDBUpdater::DropStagingTables() {
    SetInfoMessage(Tr(QStringLiteral("Проверка базы данных")));
    QString restore;
    if (CSQLRestore::CleanInterrupted(GetSQL(), &restore) && !restore.isEmpty()) {
        SetInfoMessage(restore);
        CTarvikApp::AddErrorMessage(restore);
    }
    // The escaped underscore makes LIKE match "orvel_" literally; mid(6) strips that prefix to
    // name the restored table.
    CxResult list = Query(QStringLiteral("show tables like 'orvel\\_%'"));
    QStringList names;
    while (list.isValid() && list.FetchRow())
        names << list.SFieldValue(0);
    for (const QString& name : names) {
        // "orvel_<table>" stages a restored table's rows.
        SetInfoMessage(Tr(QStringLiteral("Удаление временной таблицы {table}"))
                           .replace(QStringLiteral("{table}"), Shown(name.mid(6))));
        Query(QStringLiteral("DROP TABLE ") + SafeSQLName(name));
    }
}

// Makes three passes. Rows with a NULL date get the first of three early dates that the unique
// rule allows. Each owner whose rows all lack the key gets it set on one row. Directory entries
// with a NULL group get group 0; this last pass is independent of `table` and runs on every call.
void CSQLDBUpdater::CheckMultiRecord(const QString& table, const QString& ownerField,
                                     const QString& keyField, const QString& dateField) {
    const QString context = QStringLiteral("CSQLDBUpdater::CheckMultiRecord");
    auto tr = [&](const QString& text) {
        return Tr(text, context).replace(QStringLiteral("{table}"), Shown(table));
    };
    SetInfoMessage(tr(QStringLiteral("Проверка индекса \"Дата\" в таблице {table}")));
    CxResult undated = Query(QStringLiteral("SELECT %1,ROWID FROM %2 WHERE ISNULL(%3) ORDER BY %1")
                                 .arg(ownerField, table, dateField));
    if (undated.isValid() && undated.RowsCount() > 0) {
        SetInfoMessage(
            tr(QStringLiteral(
                   "Обнаружено {records} запись(и,ей) с неправильным значение поля дата"))
                .replace(QStringLiteral("{records}"), QString::number(undated.RowsCount())));
        SetWarning();
        while (undated.FetchRow()) {
            const QString rowId = undated.SFieldValue(1);
            SetInfoMessage(
                tr(QStringLiteral("Исправление в таблице {table}. Код записи {recordid}"))
                    .replace(QStringLiteral("{recordid}"), rowId));
            // Each later date gets past a client that already has a record on
            // the earlier one (one record per client and date).
            bool fixed = false;
            for (const char* date : {"1900-01-01", "1900-01-02", "1900-01-03"}) {
                // UPDATE IGNORE changes nothing when the date clashes with another record, giving
                // 0 affected rows, so the next date is tried.
                CxResult upd = Query(QStringLiteral("UPDATE IGNORE %1 SET %2='%3' WHERE ROWID=%4")
                                         .arg(table, dateField, QString::fromLatin1(date), rowId));
                if (upd.isValid() && upd.AffectedRows() == 1) {
                    fixed = true;
                    break;
                }
            }
            if (!fixed)
                SetInfoMessage(tr(QStringLiteral("Неудалось обновить")));
        }
    }

    SetInfoMessage(tr(QStringLiteral("Анализ признака последней записи в таблице {table}")));
    // Groups whose MAX(keyField) is NULL are owners with the key set on none of their rows. ROWID
    // is any row of the group and is used only in the message.
    CxResult unlinked = Query(
        QStringLiteral("SELECT ROWID,{cOriginField},COUNT(*) AS nCnt,MAX({cKeyField}) AS Max, "
                       "MAX({cOrderField}) AS Last  FROM {cTable} GROUP BY {cOriginField} HAVING "
                       "ISNULL(Max)")
            .replace(QStringLiteral("{cOriginField}"), ownerField)
            .replace(QStringLiteral("{cKeyField}"), keyField)
            .replace(QStringLiteral("{cOrderField}"), dateField)
            .replace(QStringLiteral("{cTable}"), table));
    if (unlinked.isValid() && unlinked.RowsCount() > 0) {
        SetInfoMessage(
            tr(QStringLiteral("Обнаружено {records} запись(и,ей) с неправильным признаком "
                              "последней записи"))
                .replace(QStringLiteral("{records}"), QString::number(unlinked.RowsCount())));
        while (unlinked.FetchRow()) {
            if (unlinked.IsNull(1))
                continue;
            const QString owner = unlinked.SFieldValue(1);
            SetInfoMessage(
                tr(QStringLiteral("Исправление в таблице {table}. Код записи {recordid}"))
                    .replace(QStringLiteral("{recordid}"), unlinked.SFieldValue(0)));
            // The key goes onto one row of the owner's latest date. E.g. client 5 with rows dated
            // 2020-01-01 and 2021-03-04 and nLastLinkID NULL on both: the 2021-03-04 row gets
            // nLastLinkID=5. When every date is NULL, a NULL-dated row is chosen.
            const QString last =
                unlinked.IsNull(4)
                    ? QStringLiteral("ISNULL(%1)").arg(dateField)
                    : QStringLiteral("%1='%2'").arg(dateField, unlinked.SFieldValue(4));
            CxResult upd = Query(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%3 AND %5 LIMIT 1")
                                     .arg(table, keyField, owner, ownerField, last));
            if (!upd.isValid())
                SetInfoMessage(tr(QStringLiteral("Неудалось обновить")));
        }
    }

    SetInfoMessage(
        Tr(QStringLiteral("Анализ структуры справочника"), QStringLiteral("msgAnalizeDirStruct")));
    CxResult orphan = Query(QStringLiteral("SELECT * FROM dir WHERE ISNULL(nGroupID) LIMIT 1"));
    if (orphan.isValid() && orphan.FetchRow())
        Query(QStringLiteral("UPDATE dir SET nGroupID=0 where isnull(nGroupID)"));
}

// Only link columns from the fixed list in OnUpdate come here; table and column go into the query
// as given.
void CSQLDBUpdater::RemoveIncorrect(const QString& table, const QString& column) {
    SetInfoMessage(Tr(QStringLiteral("Проверка поля-связки для таблицы {table}"),
                      QStringLiteral("CSQLDBUpdater::RemoveIncorrect"))
                       .replace(QStringLiteral("{table}"), Shown(table)));
    Query(QStringLiteral("DELETE FROM %1 WHERE %2=-1").arg(table, column));
}
