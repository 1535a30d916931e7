// Merging and removal of organisations on three organisations' data: exactly
// what changes and what does not; a failure half way or a table that cannot
// be read leaves everything as it was.
#include "exchange/core/org_merge.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/core/job_run.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/sql/session_thread.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "tests/support/schema_test_database.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace {

// The own organisation 0 and the received 5 and 6, with their loads 1 and 2.
void Fill(TestDatabase& db) {
    // Rows with nRegionDataID 0 are the own data; rows with 5 and 6 came from those organisations
    // and carry back-quote suffixes on their names and codes. clientdata row 4 has only a suffix
    // and a NULL region. The cmp_ tables hold load 1 from organisation 5 and load 2 from
    // organisation 6.
    const char* statements[] = {
        "INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OWN'),(5,'ORG5'),(6,'ORG6')",
        "INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,cGlobalCode,bIsFolder,nGroupID,"
        "nEthnicity,nRelCount,nRegionDataID) VALUES (1,'АБВ0190Ч',NULL,'АБВ0190Ч',0,0,0,0,0),"
        "(2,'ГДЕ0285Ж`52','ГДЕ0285Ж`52','ГДЕ0285Ж`52',0,0,0,0,5),"
        "(3,'ЖЗИ0380Ч`63','`63','ЖЗИ0380Ч`63',0,0,0,0,6),(4,'`7',NULL,NULL,0,0,0,0,NULL)",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) VALUES (1,0,0,'Пункт',1,1,0,0,0),(2,0,0,'Пункт 2`51',1,1,0,0,5),"
        "(3,0,0,'Шприц`61',3,65537,0,0,6)",
        "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorkPlace,nGroupID,bIsFolder,"
        "nRegionDataID) VALUES (1,'2021-01-01',-1,1,0,0,0),(2,'2021-01-02',-1,2,0,0,5),"
        "(3,'2021-01-03',-1,3,0,0,6)",
        "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,nRegionDataID) VALUES "
        "(1,1,1,3,1,0),(2,2,2,3,2,5),(3,3,3,3,3,6)",
        "INSERT INTO orginfo (ROWID,nRecordID,cParameter,cValue,nRegionDataID) VALUES "
        "(1,1,'p','v',0),(2,1,'p','v5',5),(3,1,'p','v6',6)",
        "INSERT INTO strtoid VALUES (1,1,'s',0),(2,1,'s5',5),(3,1,'s6',6)",
        "INSERT INTO cmp_loadids VALUES (1,5,'2021-01-10'),(2,6,'2021-02-10')",
        "INSERT INTO cmp_dailyreport VALUES (2,1,'2021-01-02',-1,-1,-1,2,11),"
        "(3,2,'2021-01-03',-1,-1,-1,3,12)",
        "INSERT INTO cmp_visits VALUES (2,1,2,2,3,2),(3,2,3,3,3,3)",
        "INSERT INTO cmp_dir VALUES (2,1,'Пункт`51'),(3,2,'Шприц`61')",
        "INSERT INTO cmp_clients VALUES (2,1,'ГДЕ0285Ж`52'),(3,2,'ЖЗИ0380Ч`63')",
        // A name that only works quoted.
        "CREATE TABLE `extra-data` (n INT, nRegionDataID INT) ENGINE=InnoDB",
        "INSERT INTO `extra-data` VALUES (1,0),(2,5),(3,6)",
        "CREATE TABLE _cache_fast (nRegionDataID INT) ENGINE=MyISAM",
        "INSERT INTO _cache_fast VALUES (5)",
    };
    db.ExecAll(statements);
}

// Maps every base table to its CHECKSUM TABLE value, the second column of that statement's result.
// Two maps taken before and after a run show which tables changed. Names are back-quoted, so
// extra-data works. m_unreadable is skipped because it is built so that it cannot be read.
QMap<QString, QString> Checksums(TestDatabase& db) {
    QMap<QString, QString> out;
    CxResult tables = db.Exec(QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"));
    QStringList names;
    while (tables.FetchRow())
        names << tables.SFieldValue(0);
    for (const QString& t : names) {
        if (t == QLatin1String("m_unreadable"))
            continue;
        CxResult sum = db.Exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(t));
        sum.FetchRow();
        out.insert(t, sum.SFieldValue(1));
    }
    return out;
}

// The tables whose checksum differs between two states.
QStringList Changed(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), QStringLiteral("(gone)")) != it.value())
            changed << it.key();
    return changed;
}

// Counts Step calls and reports cancelled once the count reaches at. With the default of 0 it
// reports cancelled from the start, so users set at first.
class Cancel : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString& = QString(), int = 1) override { ++steps; }
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return steps >= at; }
    int steps = 0;
    int at = 0;
};

} // namespace

class TestOrgMerge : public QObject {
    Q_OBJECT

private slots:
    // The tables' captions come from the program's table set.
    void initTestCase() {
        auto* config = new xKDConfiguration;
        QVERIFY(config->ParseConfig(QStringLiteral("<CONFIGURATION><LANGUAGE/></CONFIGURATION>"),
                                    QStringLiteral("test")));
        CTarvikApp::SetConfig(config);
        g_SelfTablesKelda.Init(0);
    }
    // Runs after each test function, so error messages from one failure do not carry into the
    // next.
    void cleanup() { CTarvikApp::ClearErrorMessages(); }

    void mergeMakesEverythingOwnData() {
        SchemaTestDatabase db;
        Fill(db);
        const auto before = Checksums(db);
        CvRunLogLines log;
        QString error;
        QVERIFY2(MergeOrganisations(db.Connection(), nullptr, &log, &error), qPrintable(error));
        const auto after = Checksums(db);
        // orginf, orginfo and the cmp_ tables do not change. datachanges and dbsettings do, and
        // _cache_fast is listed because the merge drops it.
        QCOMPARE(Changed(before, after),
                 (QStringList{"_cache_fast", "clientdata", "dailyreport", "dailyvisits",
                              "datachanges", "dbsettings", "dir", "extra-data", "strtoid"}));
        // The organisations merged are marked: their later packages are
        // refused by the exchange.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM dbsettings WHERE cVariable IN "
                                          "('%1','%2')")
                               .arg(CSQLImportWizard::MergedVariable(QStringLiteral("ORG5")),
                                    CSQLImportWizard::MergedVariable(QStringLiteral("ORG6")))),
                 QStringLiteral("2"));
        // Suffixes are cut from the codes and every row goes to region 0. Row 3's cOClientCode
        // "`63" becomes empty, and row 4's bare "`7" becomes an empty code with its NULL region
        // set to 0.
        QCOMPARE(db.Rows(QStringLiteral(
                     "SELECT ROWID,cClientCode,IFNULL(cOClientCode,'-'),"
                     "IFNULL(cGlobalCode,'-'),nRegionDataID FROM clientdata ORDER BY ROWID")),
                 QStringLiteral("1|АБВ0190Ч|-|АБВ0190Ч|0;2|ГДЕ0285Ж|ГДЕ0285Ж|ГДЕ0285Ж|0;"
                                "3|ЖЗИ0380Ч||ЖЗИ0380Ч|0;4||-|-|0"));
        QCOMPARE(db.Rows(QStringLiteral("SELECT cString,nRegionDataID FROM dir ORDER BY ROWID")),
                 QStringLiteral("Пункт|0;Пункт 2|0;Шприц|0"));
        for (const char* t : {"dailyreport", "dailyvisits", "strtoid", "extra-data"})
            QCOMPARE(db.Scalar(
                         QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE nRegionDataID<>0").arg(t)),
                     QStringLiteral("0"));
        // The load register still names who sent each load; the old
        // organisation table is left alone; the work table is gone.
        QCOMPARE(db.Rows(QStringLiteral("SELECT nLoadID,nRegionDataID FROM cmp_loadids")),
                 QStringLiteral("1|5;2|6"));
        QVERIFY(!after.contains(QStringLiteral("_cache_fast")));
        QCOMPARE(log.lines.last(), QStringLiteral("Успешно объединено"));
        // The log holds one "." line for each table present before the merge, minus three.
        QCOMPARE(log.lines.count(QStringLiteral(".")), before.size() - 3);

        // Merged once more: nothing left to change.
        const auto merged = Checksums(db);
        // The log may be null. A second merge finds no suffix or foreign region left, so no
        // checksum moves.
        QVERIFY(MergeOrganisations(db.Connection(), nullptr, nullptr, &error));
        QCOMPARE(Changed(merged, Checksums(db)), QStringList());
    }

    // Two organisations with a client folder of one name, a client of one
    // code, a directory row and a directory folder of one name: the folders
    // become one, the clients and rows stay apart with all they hold (a
    // received row named with its organisation in brackets), and the plan
    // read before says so.
    void mergeDealsWithClashes() {
        SchemaTestDatabase db;
        Fill(db);
        const char* statements[] = {
            "INSERT INTO clientdata (ROWID,cClientCode,cGlobalCode,bIsFolder,nGroupID,nEthnicity,"
            "nRelCount,nRegionDataID) VALUES "
            "(20,'Клиенты: Центральная область',NULL,1,0,0,0,0),"
            "(21,'Клиенты: Центральная область`5.21',NULL,1,0,0,0,5),"
            "(22,'Район`5.22',NULL,1,21,0,0,5),"
            "(30,'КЛМ0101Ч','КЛМ0101Ч',0,20,0,0,0),"
            "(31,'КЛМ0101Ч`5.31','КЛМ0101Ч`5.31',0,21,0,0,5),"
            "(32,'КЛМ0101Ч`6.32','КЛМ0101Ч`6.32',0,0,0,0,6)",
            "INSERT INTO clientdatachanges (ROWID,nClientID,dDate,nLastLinkID,nRegionDataID) "
            "VALUES "
            "(1,30,'2021-01-01',30,0),(2,31,'2021-01-01',31,5),(3,31,'2021-02-01',NULL,5)",
            "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,nRegionDataID) VALUES "
            "(10,1,30,3,1,0),(11,2,31,3,4,5),(12,3,32,3,5,6)",
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nRegionDataID) VALUES (4,0,0,'Пункт 2',1,1,0,0,0),(5,0,1,'Шприцы',3,0,0,0,0),"
            "(6,0,1,'Шприцы`6.6',3,0,0,0,6)",
            "UPDATE dir SET nGroupID=6 WHERE ROWID=3",
            // The organisations are named by their identifiers where their
            // names are taken in the directory already or do not fit.
            "UPDATE orginf SET cOrgName='Фонд' WHERE ROWID=5",
            "UPDATE orginf SET cOrgName='Городской центр профилактики' WHERE ROWID=6",
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nRegionDataID) VALUES (7,0,0,'Пункт 2 (Фонд)',1,1,0,0,0),"
            "(8,0,0,REPEAT('ы',230),1,1,0,0,0),(9,0,0,CONCAT(REPEAT('ы',230),'`6.9'),1,1,0,0,6),"
            "(10,0,0,'Игла',3,65537,0,0,0),(11,0,0,'Игла`6.11',3,65537,0,0,6)",
        };
        db.ExecAll(statements);

        CMergePlan plan;
        QString error;
        QVERIFY2(PlanMerge(db.Connection(), &plan, &error), qPrintable(error));
        QVERIFY(!plan.NothingToMerge());
        QStringList clashes;
        // Each clash is written as "kind dirType name ids". In the expected list, the own row's id
        // comes first ("4,2"). Kind 0 is the client folder, 1 the client code, 2 the directory
        // folder and 3 the directory rows, which are grouped by dirType.
        for (const CMergeClash& clash : plan.clashes) {
            QStringList rows;
            for (const CMergeClash::Row& row : clash.rows)
                rows << QString::number(row.id);
            clashes << QStringLiteral("%1 %2 %3 %4")
                           .arg(int(clash.kind))
                           .arg(clash.dirType)
                           .arg(clash.name, rows.join(u','));
        }
        QCOMPARE(clashes,
                 (QStringList{"0 0 Клиенты: Центральная область 20,21", "1 0 КЛМ0101Ч 30,31,32",
                              "3 1 Пункт 2 4,2", "3 1 " + QString(230, u'ы') + " 8,9",
                              "3 3 Игла 10,11", "2 3 Шприцы 5,6"}));
        // The page names an organisation by name and identifier, «Фонд (ORG5)», and gives each
        // directory row's new name before anything runs.
        const QString page = MergePlanMarkup(plan);
        for (const char* said :
             {"«Фонд (ORG5)»", "«Клиенты: Центральная область»", "станут одной папкой",
              "«КЛМ0101Ч`5.31»", "не объединяются", "«Пункт 2» станет «Пункт 2 (ORG5)»",
              "«Игла» станет «Игла (Городской центр профилактики)»"})
            QVERIFY2(page.contains(QString::fromUtf8(said)), said);

        // Visit counts per client are taken before the merge and must match afterwards, whatever
        // rows were moved.
        const auto rowsBefore = db.Rows(QStringLiteral(
            "SELECT nClientID,COUNT(*) FROM dailyvisits GROUP BY nClientID ORDER BY 1"));
        CvRunLogLines log;
        QVERIFY2(MergeOrganisations(db.Connection(), nullptr, &log, &error), qPrintable(error));
        // Folder 21 is merged into 20 and disappears. Its subfolder 22 moves to 20 with its suffix
        // cut. Client 31 follows its folder to 20 but keeps its suffixed code, because 30 already
        // has that code.
        QCOMPARE(db.Rows(QStringLiteral("SELECT ROWID,cClientCode,IFNULL(cGlobalCode,'-'),"
                                        "nGroupID FROM clientdata WHERE ROWID>=20 ORDER BY ROWID")),
                 QStringLiteral("20|Клиенты: Центральная область|-|0;22|Район|-|20;"
                                "30|КЛМ0101Ч|КЛМ0101Ч|20;31|КЛМ0101Ч`5.31|КЛМ0101Ч`5.31|20;"
                                "32|КЛМ0101Ч`6.32|КЛМ0101Ч`6.32|0"));
        // Row 2 is named with ORG5 because "Пункт 2 (Фонд)" is taken by row 7. Row 3 follows its
        // merged folder 6 into 5. Row 11 takes the full organisation name, which fits.
        QCOMPARE(db.Rows(QStringLiteral(
                     "SELECT ROWID,cString,nGroupID FROM dir WHERE ROWID>1 AND ROWID NOT IN (8,9) "
                     "ORDER BY ROWID")),
                 QStringLiteral("2|Пункт 2 (ORG5)|0;3|Шприц|5;4|Пункт 2|0;5|Шприцы|0;"
                                "7|Пункт 2 (Фонд)|0;10|Игла|0;11|Игла (Городской центр "
                                "профилактики)|0"));
        // Row 9's name of 230 letters does not leave room for the organisation's name, so its
        // identifier is used instead.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cString FROM dir WHERE ROWID=9")),
                 QString(230, u'ы') + QStringLiteral(" (ORG6)"));
        // Every visit and every dated record stays with its client.
        QCOMPARE(db.Rows(QStringLiteral(
                     "SELECT nClientID,COUNT(*) FROM dailyvisits GROUP BY nClientID ORDER BY 1")),
                 rowsBefore);
        QCOMPARE(db.Rows(QStringLiteral("SELECT nClientID,COUNT(*) FROM clientdatachanges "
                                        "GROUP BY nClientID ORDER BY 1")),
                 QStringLiteral("30|1;31|2"));
        QVERIFY(log.lines.contains(QStringLiteral(
            "Клиент с кодом «КЛМ0101Ч» из организации «Фонд (ORG5)» остался отдельным клиентом с "
            "кодом «КЛМ0101Ч`5.31»")));
        QVERIFY(log.lines.contains(QStringLiteral(
            "Запись справочника «Пункт 2» из организации «Фонд (ORG5)» осталась отдельной записью "
            "«Пункт 2 (ORG5)»")));
        QCOMPARE(log.lines.last(), QStringLiteral("Успешно объединено"));
    }

    // A database merged before received directory rows took their
    // organisation's name: a row kept apart under its suffix takes it now,
    // one of the old suffix form (which names no organisation for sure)
    // stays, and nothing else changes.
    void earlierMergeLeftSuffixes() {
        SchemaTestDatabase db;
        // All rows already have region 0. "`5.1" names organisation 5, so that row is renamed with
        // Фонд. "`57" has the older form and stays. The suffixed client code is not touched.
        const char* statements[] = {
            "INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES (0,'OWN',''),(5,'ORG5','Фонд')",
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nRegionDataID) VALUES (1,0,0,'Пункт',1,1,0,0,0),(2,0,0,'Пункт`5.1',1,1,0,0,0),"
            "(3,0,0,'Игла',3,65537,0,0,0),(4,0,0,'Игла`57',3,65537,0,0,0)",
            "INSERT INTO clientdata (ROWID,cClientCode,cGlobalCode,bIsFolder,nGroupID,nEthnicity,"
            "nRelCount,nRegionDataID) VALUES (1,'АБВ0190Ч','АБВ0190Ч',0,0,0,0,0),"
            "(2,'АБВ0190Ч`5.2','АБВ0190Ч`5.2',0,0,0,0,0)",
        };
        db.ExecAll(statements);
        CMergePlan plan;
        QString error;
        QVERIFY2(PlanMerge(db.Connection(), &plan, &error), qPrintable(error));
        QVERIFY(!plan.NothingToMerge());
        const QString page = MergePlanMarkup(plan);
        QVERIFY2(page.contains(QStringLiteral("Фонд (ORG5) — «Пункт» станет «Пункт (Фонд)»")),
                 qPrintable(page));
        // No row has a received region, so the page does not announce data becoming the own
        // organisation's.
        QVERIFY(!page.contains(QStringLiteral("станут данными собственной организации")));
        QVERIFY2(MergeOrganisations(db.Connection(), nullptr, nullptr, &error), qPrintable(error));
        QCOMPARE(db.Rows(QStringLiteral("SELECT ROWID,cString FROM dir ORDER BY ROWID")),
                 QStringLiteral("1|Пункт;2|Пункт (Фонд);3|Игла;4|Игла`57"));
        QCOMPARE(db.Rows(QStringLiteral("SELECT cClientCode FROM clientdata ORDER BY ROWID")),
                 QStringLiteral("АБВ0190Ч;АБВ0190Ч`5.2"));
        // After the rename nothing is left to do: the kept "`57" row and the suffixed client do
        // not count.
        QVERIFY(PlanMerge(db.Connection(), &plan, &error));
        QVERIFY(plan.NothingToMerge());
    }

    // A database of the own organisation only: the plan says there is
    // nothing to merge and the merge changes nothing and says so.
    void mergeOnOneOrganisation() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OWN')"));
        db.Exec(QStringLiteral(
            "INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,nEthnicity,nRelCount,"
            "nRegionDataID) VALUES (1,'АБВ0190Ч',0,0,0,0,0),(2,'Папка',1,0,0,0,0)"));
        CMergePlan plan;
        QString error;
        QVERIFY2(PlanMerge(db.Connection(), &plan, &error), qPrintable(error));
        QVERIFY(plan.NothingToMerge());
        QVERIFY(MergePlanMarkup(plan).contains(QStringLiteral("Объединять нечего")));
        const auto before = Checksums(db);
        CvRunLogLines log;
        QVERIFY2(MergeOrganisations(db.Connection(), nullptr, &log, &error), qPrintable(error));
        QCOMPARE(Changed(before, Checksums(db)), QStringList());
        // When there is nothing to merge, the success line is not written, and the last line says
        // so instead.
        QVERIFY(!log.lines.contains(QStringLiteral("Успешно объединено")));
        QVERIFY(log.lines.last().contains(QStringLiteral("объединять нечего")));
    }

    // Removing 5 also removes its orginf row, its orginfo rows and its load 1 from every cmp_
    // table. dbsettings is untouched, unlike in a merge.
    void removalDeletesOneOrganisation() {
        SchemaTestDatabase db;
        Fill(db);
        const auto before = Checksums(db);
        CvRunLogLines log;
        QString error;
        QVERIFY2(RemoveOrganisation(db.Connection(), 5, nullptr, &log, &error), qPrintable(error));
        QCOMPARE(Changed(before, Checksums(db)),
                 (QStringList{"_cache_fast", "clientdata", "cmp_clients", "cmp_dailyreport",
                              "cmp_dir", "cmp_loadids", "cmp_visits", "dailyreport", "dailyvisits",
                              "datachanges", "dir", "extra-data", "orginf", "orginfo", "strtoid"}));
        // The clientdata row with a NULL region belongs to no organisation and stays, hence the
        // extra "null".
        for (const char* t : {"clientdata", "dailyreport", "dailyvisits", "dir", "orginfo",
                              "strtoid", "extra-data"})
            QCOMPARE(
                db.Rows(QStringLiteral("SELECT DISTINCT IFNULL(nRegionDataID,'null') FROM `%1` "
                                       "ORDER BY 1")
                            .arg(t)),
                QString::fromLatin1(t) == QLatin1String("clientdata") ? QStringLiteral("0;6;null")
                                                                      : QStringLiteral("0;6"));
        QCOMPARE(db.Rows(QStringLiteral("SELECT ROWID FROM orginf ORDER BY ROWID")),
                 QStringLiteral("0;6"));
        QCOMPARE(db.Rows(QStringLiteral("SELECT nLoadID FROM cmp_loadids")), QStringLiteral("2"));
        for (const char* t : {"cmp_dailyreport", "cmp_visits", "cmp_dir", "cmp_clients"})
            QCOMPARE(db.Rows(QStringLiteral("SELECT DISTINCT nLoadID FROM %1").arg(t)),
                     QStringLiteral("2"));
        // The log tells what went as the user knows it, never by a table's
        // name: the received organisation's client, visit and card among it.
        const QString text = log.lines.join(u'\n');
        for (const char* t : {"clientdata", "dailyvisits", "orginf"})
            QVERIFY2(text.contains(TableCaption(QString::fromLatin1(t)) + QStringLiteral(": 1")),
                     qPrintable(text));
        // No Latin letter appears anywhere in the log: no table name and no organisation
        // identifier such as ORG5.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
    }

    void ownOrganisationIsNotRemoved() {
        SchemaTestDatabase db;
        Fill(db);
        const auto before = Checksums(db);
        QString error;
        // ROWID 0 is the own organisation. The removal refuses with an error and changes no table.
        QVERIFY(!RemoveOrganisation(db.Connection(), 0, nullptr, nullptr, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(Changed(before, Checksums(db)), QStringList());
    }

    // The server refuses a statement half way, a table cannot be read, or
    // the user stops: everything stays as it was.
    void failureHalfWayChangesNothing_data() {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("expected");
        // SQLSTATE 45000 raises a user error with the given text. UPDATE stops a merge and DELETE
        // stops a removal when they reach dailyvisits.
        const QString trigger = "CREATE TRIGGER refuse BEFORE %1 ON dailyvisits FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused half way'";
        // The MRG_MyISAM table keeps pointing at m_part after m_part is dropped, so any read of
        // m_unreadable fails. The three statements are split on ';' below.
        const QString unreadable =
            "CREATE TABLE m_part (n INT) ENGINE=MyISAM;"
            "CREATE TABLE m_unreadable (n INT) ENGINE=MRG_MyISAM UNION=(m_part);"
            "DROP TABLE m_part";
        QTest::newRow("merge: statement refused")
            << true << trigger.arg("UPDATE") << "refused half way";
        // A table is named by what it holds; one without a caption as such.
        QTest::newRow("merge: table unreadable") << true << unreadable << "Служебные данные";
        // An empty expected text matches any error; what the stop must say is checked by the
        // asserts common to all rows.
        QTest::newRow("merge: stopped") << true << "stop"
                                        << "";
        QTest::newRow("removal: statement refused")
            << false << trigger.arg("DELETE") << "refused half way";
        QTest::newRow("removal: table unreadable") << false << unreadable << "Служебные данные";
        QTest::newRow("removal: stopped") << false << "stop"
                                          << "";
    }

    void failureHalfWayChangesNothing() {
        QFETCH(bool, merge);
        QFETCH(QString, trouble);
        QFETCH(QString, expected);
        SchemaTestDatabase db;
        Fill(db);
        Cancel progress;
        // 1 << 30 steps are never reached, so only the "stop" row cancels, at step 12.
        progress.at = 1 << 30;
        if (trouble == QLatin1String("stop"))
            progress.at = 12; // after some tables are done
        else
            for (const QString& s : trouble.split(u';'))
                db.Exec(s);
        const auto before = Checksums(db);
        CvRunLogLines log;
        QString error;
        // Both calls take the same Cancel object, whose step count also shows how far the run got.
        const bool ok = merge ? MergeOrganisations(db.Connection(), &progress, &log, &error)
                              : RemoveOrganisation(db.Connection(), 5, &progress, &log, &error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(expected), qPrintable(error));
        // The server's words and what became of the data; not the statement.
        QVERIFY2(!error.contains(QLatin1String("nRegionDataID")) &&
                     !error.contains(QLatin1String("m_unreadable")),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("база данных не изменена")) ||
                     error.contains(QStringLiteral("база данных осталась такой, какой была")),
                 qPrintable(error));
        QVERIFY(log.lines.last().startsWith(QLatin1String("error: ")));
        // More than three steps means the run failed partway through, not before it started.
        QVERIFY(progress.steps > 3); // it was half way
        QCOMPARE(Changed(before, Checksums(db)), QStringList());
    }

    // The user's stop reaches the server at the COMMIT: before it is carried
    // out, or after, its answer lost on the way or not. The run reads what
    // the database holds on another connection and says that: stopped with
    // the data as they were, or done.
    void stopAtTheCommit_data() {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("when"); // 0 before the COMMIT, 1 after it, 2 after, answer lost
        // Three cases each for removal and merge; "when" follows the encoding given on its column.
        for (const bool merge : {false, true}) {
            const char* what = merge ? "merge" : "removal";
            QTest::addRow("%s, stopped before the COMMIT", what) << merge << 0;
            QTest::addRow("%s, stopped once it is committed", what) << merge << 1;
            QTest::addRow("%s, stopped once it is committed, its answer lost", what) << merge << 2;
        }
    }

    void stopAtTheCommit() {
        QFETCH(bool, merge);
        QFETCH(int, when);
        SchemaTestDatabase db;
        Fill(db);
        const auto before = Checksums(db);
        CxJobRun run(db.Connection());
        // The stop goes out from the connection's own stopping thread; the
        // work goes on to its COMMIT only once that thread has sent it, so
        // "before" is before for the server too.
        const auto stop = [&run, &db] {
            QSemaphore sent;
            QMetaObject::invokeMethod(
                &run,
                [&run, &db, &sent] {
                    run.Cancel();
                    SQLConnectXML facts;
                    facts.Copy(*db.Connection()->GetConnectInfo());
                    CxSessionThread::Of(db.Connection(), QStringLiteral("job stops"))
                        ->Post(db.Connection(), facts, [&sent](CxSQL*) { sent.release(); });
                },
                Qt::BlockingQueuedConnection);
            // Waits until the session thread has run the posted job, so the stop has been sent
            // before the run's work goes on.
            sent.acquire();
        };
        // The watch is called once with no answer before the COMMIT and once with the server's
        // answer after it. Its return becomes the answer the run sees: only case 1 passes a true
        // answer on, and case 2 returns false although the commit went through.
        SetOrgCommitWatch([&](std::optional<bool> answer) {
            if (!answer) {
                if (when == 0)
                    stop();
                return false;
            }
            if (when > 0)
                stop();
            return when == 1 && *answer;
        });
        // Clears the watch even when an assertion leaves the function early, so later tests run
        // without it.
        const auto unwatch = qScopeGuard([] { SetOrgCommitWatch({}); });
        QSignalSpy finished(&run, &CxJobRun::finished);
        QStringList lines;
        connect(&run, &CxJobRun::logLine, this,
                [&lines](const QString& text, bool, int) { lines << text; });
        run.Start(
            [merge](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString* error) {
                return merge ? MergeOrganisations(sql, progress, log, error)
                             : RemoveOrganisation(sql, 5, progress, log, error);
            },
            QStringLiteral("no connection"));
        // Waits up to 30 seconds. The finished signal carries the result first and the error text
        // second.
        QVERIFY(finished.wait(30000));
        const bool ok = finished.at(0).at(0).toBool();
        const QString error = finished.at(0).at(1).toString();
        const QString story = error + u'\n' + lines.join(u'\n');
        QVERIFY(run.IsCancelled());
        // What was carried out is told as done, the rest as the stop.
        QCOMPARE(ok, when > 0);
        if (when == 0) {
            QVERIFY2(error.contains(QStringLiteral("Прервано пользователем; база данных не "
                                                   "изменена")),
                     qPrintable(story));
            // QTRY_COMPARE retries until the checksums match, so a rollback that completes after
            // finished still passes.
            QTRY_COMPARE(Changed(before, Checksums(db)), QStringList());
        } else {
            QVERIFY2(lines.join(u'\n').contains(merge ? QStringLiteral("Успешно объединено")
                                                      : QStringLiteral("Удалено записей:")),
                     qPrintable(story));
            QVERIFY(Changed(before, Checksums(db)).contains(QStringLiteral("clientdata")));
            QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE "
                                              "nRegionDataID=5")),
                     QStringLiteral("0"));
            // The work tables of the changed data are gone.
            QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                              "WHERE TABLE_SCHEMA=DATABASE() AND "
                                              "TABLE_NAME='_cache_fast'")),
                     QStringLiteral("0"));
        }
        // The run's own row, by which another session learns the outcome,
        // is gone whatever it was.
        QTRY_COMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM dbsettings WHERE cVariable "
                                              "LIKE 'CommitMark.%'")),
                     QStringLiteral("0"));
    }

    // RemoveOrgDescription HTML-escapes the identifier and puts it in guillemets under the
    // heading. The {orgid} placeholder must not remain in the text.
    void removalDescriptionEscapesTheIdentifier() {
        const QString text = RemoveOrgDescription(QStringLiteral("<b>A&B</b>"));
        QVERIFY(text.contains(QStringLiteral("«&lt;b&gt;A&amp;B&lt;/b&gt;»")));
        QVERIFY(text.startsWith(QStringLiteral("<h1>Удаление организации <u>")));
        QVERIFY(!text.contains(QLatin1String("{orgid}")));
    }
};

// The test runs without a GUI. The .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestOrgMerge)
#include "test_org_merge.moc"
