// Each database test on a broken fixture: what it repairs, what it journals,
// what it answers; a repair the server refuses; the runner.
#include "exchange/dbtests/kelda_db_tests.h"
#include "framework/core/dbtest/change_journal.h"
#include "framework/core/progress.h"
#include "framework/core/table/table_captions.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<CvDBTest*()>;

// Maps each fixture's test name to a constructor of that test class. An unknown name returns an
// empty std::function, and calling it throws std::bad_function_call. The caller owns the object it
// returns.
Factory FactoryOf(const QString& name) {
    static const QMap<QString, Factory> factories = {
        {"ClientsFolders", [] { return new CKDDBTest_ClientsFolders; }},
        {"ClientDataChanges", [] { return new CKDDBTest_ClientDataChanges; }},
        {"DrugUseData", [] { return new CKDDBTest_DrugUseData; }},
        {"SocialStatus", [] { return new CKDDBTest_SocialStatus; }},
        {"RiskBehavior", [] { return new CKDDBTest_RiskBehavior; }},
        {"VisitsNPP", [] { return new CKDDBTest_VisitsNPP; }},
        {"ReportCliTest", [] { return new CKDDBTest_ReportCliTest; }},
        {"Worker", [] { return new CKDDBTest_Worker; }},
        {"WorkPlace", [] { return new CKDDBTest_WorkPlace; }},
        {"Folders", [] { return new CKDDBTest_Folders; }},
        {"CalcCRC", [] { return new CKDDBTest_CalcCRC; }},
    };
    return factories.value(name);
}

// Records the progress calls instead of showing them: each SetRange as "count caption", the number
// of steps and the final text. Setting cancelled makes IsCancelled report a stop to the runner.
class Progress : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int count, const QString& caption) override {
        ranges << QStringLiteral("%1 %2").arg(count).arg(caption);
    }
    void Step(const QString& = QString(), int = 1) override { ++steps; }
    void EndProgress(const QString& text) override { end = text; }
    bool IsCancelled() const override { return cancelled; }
    QStringList ranges;
    int steps = 0;
    // Starts as "not ended", so a test that never calls EndProgress is told apart from one that
    // ends with an empty text.
    QString end = QStringLiteral("not ended");
    bool cancelled = false;
};

// Journal entries, oldest first, as "caption|text" (line breaks as "/").
QStringList Journal(TestDatabase& db) {
    QList<CvLogEntry> entries;
    QString error;
    // Reads up to 1000 entries from the start. A failed read becomes a one-item list holding the
    // error, so the comparison shows why it failed.
    if (!CvLogRef::Read(db.Connection(), 0, 1000, &entries, &error))
        return {error};
    QStringList out;
    // Prepending reverses Read's order, and each CRLF becomes "/". The report line followed by
    // CRLF therefore reads "Ведомость 3/2021-03-05/".
    for (const CvLogEntry& e : entries)
        out.prepend(e.caption + u'|' +
                    QString(e.text).replace(QStringLiteral("\r\n"), QStringLiteral("/")));
    return out;
}

// Directory: service point 1, workers 2 (and folder 3 of workers), material 4,
// a service (type 4) 5 that is a material too, a drug 6. Organisation 7.
void BaseRows(TestDatabase& db) {
    // The ids the fixtures refer to: 1 as a service point, 2 as a worker, 3 as a folder of workers
    // that no report may name, 4 as a material, and 6 as an item of type 4, which the visit-row
    // test rejects.
    db.Exec(QStringLiteral(
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown) VALUES "
        "(1,0,0,'Пункт',1,1,0,0),(2,0,0,'Работник',2,0,0,0),(3,0,1,'Папка',2,0,0,0),"
        "(4,0,0,'Шприц',3,65537,0,0),(6,0,0,'Героин',4,1,0,0)"));
    // The fixtures' nRegionDataID 0 names organisation row 0; rows with 7 belong to the other
    // organisation.
    db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'OWN'),(7,'ORG7')"));
}

} // namespace

class TestKeldaDBTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SchemaTestDatabase db; // the journal's table comes with the first run
        QVERIFY(CvLogRef::EnsureTable(db.Connection(), nullptr));
    }

    // Each row gives the test to build and the statements that break a fresh database. It also
    // gives a query whose rows are compared after the run, those rows expected as "|"-joined
    // fields in ";"-joined rows, and the journal entries expected, oldest first.
    void brokenFixtureIsRepaired_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("repaired");
        QTest::addColumn<QStringList>("journal");

        // Folder 1 lies in missing folder 99 and client 3 in missing folder 77, so two rows are
        // journaled. Client 2's folder 1 still exists, so that client stays put.
        QTest::newRow("clients in deleted folders")
            << "ClientsFolders"
            << QStringList{"INSERT INTO clientdata "
                           "(ROWID,cClientCode,nBirthYear,nSex,bIsFolder,nGroupID,"
                           "nEthnicity,nRelCount) VALUES (1,'Папка',NULL,NULL,1,99,0,0),"
                           "(2,'АБВ0190Ч`72',1990,1,0,1,0,0),(3,'где1590ж',1990,2,0,77,0,0),"
                           "(4,'ГДЕ1591Ж',1990,2,0,0,0,0)"}
            << "SELECT ROWID,nGroupID,bNewCode FROM clientdata ORDER BY ROWID"
            // The folder moves to the root, its client stays in it; the
            // codes that follow the rules are marked (the suffix and the
            // letter case aside), the one of the wrong year is not.
            << "1|0|0;2|1|1;3|0|1;4|0|0"
            << QStringList{
                   "Восстановление клиентов из удаленных папок|Всего будет затронуто 2 клиентов ",
                   "Клиент: папка|Клиент 1/Папка", "Клиент: папка|Клиент 3/где1590ж"};

        // The same fixture runs once per client sub-table, each with its own test.
        for (const char* table :
             {"clientdatachanges", "drugusedata", "socialstatus", "riskbehavior"}) {
            const QString t = QString::fromLatin1(table);
            const QString test = t == "clientdatachanges" ? "ClientDataChanges"
                                 : t == "drugusedata"     ? "DrugUseData"
                                 : t == "socialstatus"    ? "SocialStatus"
                                                          : "RiskBehavior";
            // Row 1 belongs to client 2 and stays. Row 2 names missing client 99 and row 3 has no
            // client, so both go, and the journal shows 99 and an empty id.
            QTest::newRow(qPrintable(t + " rows without a client"))
                << test
                << QStringList{"INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,"
                               "nEthnicity,nRelCount) VALUES (2,'К',0,0,0,0)",
                               QStringLiteral("INSERT INTO %1 (ROWID,nClientID,dDate) VALUES "
                                              "(1,2,'2021-01-01'),(2,99,'2021-01-01'),"
                                              "(3,NULL,'2021-01-02')")
                                   .arg(t)}
                << QStringLiteral("SELECT ROWID FROM %1 ORDER BY ROWID").arg(t)
                << "1"
                // The journal names the data by what they hold, never the table.
                << QStringList{QStringLiteral("удаление данных непривязанных к клиенту, таблица "
                                              "«%1»|Всего будет затронуто 2 записей ")
                                   .arg(TableCaption(t)),
                               TableCaption(t) + "|99", TableCaption(t) + "|"};
        }

        // The bad ids are 0, 55 and 3, and each affected report holds just one of them, so three
        // rows are journaled. Report 2 gets one line for each of its three slots holding 55.
        // Report 4 also holds 55 but is a folder row.
        QTest::newRow("references to missing workers")
            << "Worker"
            << QStringList{"INSERT INTO dailyreport "
                           "(ROWID,dDate,nWorker1,nWorker2,nWorker3,nWorkPlace,"
                           "nGroupID,bIsFolder) VALUES (1,'2021-03-04',2,0,-1,1,0,0),"
                           "(2,'2021-03-05',55,55,55,1,0,0),(3,'2021-03-06',3,2,-1,1,0,0),"
                           "(4,'1900-01-01',55,-1,-1,-1,0,1)"}
            << "SELECT ROWID,nWorker1,nWorker2,nWorker3 FROM dailyreport ORDER BY ROWID"
            // 0 and a folder of workers are no workers; folder rows of reports
            // are left alone.
            << "1|2|-1|-1;2|-1|-1|-1;3|-1|2|-1;4|55|-1|-1"
            << QStringList{
                   "Удаление неверных ссылок в ведомостях|Всего будет затронуто 3 ведомостей ",
                   "Ведомости: соцработники|Ведомость 1/2021-03-04/Социальный рабоник номер: 2, "
                   "код: 0",
                   "Ведомости: соцработники|Ведомость 2/2021-03-05/Социальный рабоник номер: 1, "
                   "код: 55/Социальный рабоник номер: 2, код: 55/Социальный рабоник номер: 3, код: "
                   "55",
                   "Ведомости: соцработники|Ведомость 3/2021-03-06/Социальный рабоник номер: 1, "
                   "код: 3"};

        // Report 2 names entry 2, which is a worker and not a point, so its place becomes -1.
        // Report 3's -1 already means none and is not counted.
        QTest::newRow("references to missing service points")
            << "WorkPlace"
            << QStringList{"INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
                           "nWorkPlace,nGroupID,bIsFolder) VALUES (1,'2021-03-04',2,-1,-1,1,0,0),"
                           "(2,'2021-03-05',2,-1,-1,2,0,0),(3,'2021-03-06',2,-1,-1,-1,0,0)"}
            << "SELECT ROWID,nWorkPlace FROM dailyreport ORDER BY ROWID"
            << "1|1;2|-1;3|-1"
            << QStringList{
                   "Удаление неверных ссылок в ведомостях|Всего будет затронуто 1 ведомостей ",
                   "Ведомости: место предоставления услуги|Ведомость 2/2021-03-05/Код: 2"};

        // Report 3's folder 9 does not exist, so it moves to 0. Report 2's folder 1 does exist,
        // and folder row 1 already sits at the root.
        QTest::newRow("reports in deleted folders")
            << "Folders"
            << QStringList{"INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorkPlace,nGroupID,"
                           "bIsFolder) VALUES (1,'1900-01-01',-1,-1,0,1),(2,'2021-03-04',2,1,1,0),"
                           "(3,'2021-03-05',2,1,9,0)"}
            << "SELECT ROWID,nGroupID FROM dailyreport ORDER BY ROWID"
            << "1|0;2|1;3|0"
            << QStringList{"Восстановление ведомостей из удаленных папок|Всего будет затронуто 1 "
                           "ведомостей ",
                           "Ведомости: папка|Ведомость 3/2021-03-05/"};

        // In report 1, sheet 1 holds clients 10 and 11, both at NPP 1. Sorted by NPP and client
        // over both sheets, the rows get 1, 2, 3, 3, with the two rows of client 12 sharing a
        // number. Report 2's clients have different NPP, so row 6 keeps 5.
        QTest::newRow("duplicate sort numbers across sheets")
            << "VisitsNPP"
            << QStringList{"INSERT INTO dailyvisits (ROWID,nReportID,nVedID,NPP,nClientID,nItem,"
                           "nCount) VALUES (1,1,1,1,10,4,1),(2,1,1,1,11,4,1),(3,1,2,2,12,4,1),"
                           "(4,1,2,2,12,5,1),(5,2,1,1,10,4,1),(6,2,1,5,11,4,1)"}
            << "SELECT ROWID,NPP,nClientID FROM dailyvisits ORDER BY ROWID"
            // Report 1 is renumbered over both sheets; report 2 is in order.
            << "1|1|10;2|2|11;3|3|12;4|3|12;5|1|10;6|5|11"
            << QStringList{"исправление кодов сортировки|Всего будет затронуто 1 ведомостей ",
                           "исправление кодов сортировки|Ведомость 1"};

        // The fixture adds _cache_fast. The check's second column counts tables whose names start
        // with _cache_ (underscores escaped for LIKE), so 0 shows the drop; the first column lists
        // the surviving visit rows.
        QTest::newRow("visit rows without report, client or material")
            << "ReportCliTest"
            << QStringList{"INSERT INTO clientdata "
                           "(ROWID,cClientCode,bIsFolder,nGroupID,nEthnicity,"
                           "nRelCount,nRegionDataID) VALUES "
                           "(10,'Свой',0,0,0,0,0),(11,'Чужой',0,0,0,0,7)",
                           "INSERT INTO dailyreport "
                           "(ROWID,dDate,nWorker1,nWorkPlace,nGroupID,bIsFolder,"
                           "nRegionDataID) VALUES (1,'2021-03-04',2,1,0,0,0)",
                           "INSERT INTO dailyvisits "
                           "(ROWID,nReportID,nClientID,nItem,nCount,nRegionDataID) "
                           "VALUES (1,1,10,4,3,0),(2,9,10,4,3,0),(3,1,11,4,3,0),(4,1,10,6,3,0),"
                           "(5,1,99,4,3,0)",
                           "CREATE TABLE _cache_fast (n INT)"}
            << "SELECT GROUP_CONCAT(ROWID ORDER BY ROWID),(SELECT COUNT(*) FROM "
               "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME LIKE "
               "'\\_cache\\_%') FROM dailyvisits"
            // The report row 2 names no report, 3's client belongs to another
            // organisation, 4's item is a drug, 5's client is gone; the work
            // table is dropped.
            << "1|0"
            << QStringList{"удаление несвязанных записей детальных строк ведомостей|Всего будет "
                           "затронуто 4 записей ",
                           "Ведомости: строки без связей|Строка 2: ведомость 9, клиент 10, "
                           "материал 4, количество 3",
                           "Ведомости: строки без связей|Строка 3: ведомость 1, клиент 11, "
                           "материал 4, количество 3",
                           "Ведомости: строки без связей|Строка 4: ведомость 1, клиент 10, "
                           "материал 6, количество 3",
                           "Ведомости: строки без связей|Строка 5: ведомость 1, клиент 99, "
                           "материал 4, количество 3"};

        // Reports 1 (NULL) and 4 (0) of organisation 0 get a checksum. The check shows them as
        // nCrc<>0, since only a non-zero value is expected. The journal list is empty because this
        // test journals nothing.
        QTest::newRow("own reports without a checksum")
            << "CalcCRC"
            << QStringList{"INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorkPlace,nGroupID,"
                           "bIsFolder,nRegionDataID,nCrc) VALUES (1,'2021-03-04',2,1,0,0,0,NULL),"
                           "(2,'2021-03-05',2,1,0,0,0,12345),(3,'2021-03-06',2,1,0,0,7,0),"
                           "(4,'2021-03-07',2,1,0,0,0,0)",
                           "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount,"
                           "nRegionDataID) VALUES (1,1,10,4,3,0)"}
            << "SELECT ROWID,IF(ROWID IN (1,4),nCrc<>0,nCrc) FROM dailyreport ORDER BY ROWID"
            // Another organisation's report and a report with a checksum are
            // left alone.
            << "1|1;2|12345;3|0;4|1" << QStringList{};
    }

    // Builds a fresh database, breaks it with the fixture, runs FullTest and compares the data and
    // the journal. A second run must change neither.
    void brokenFixtureIsRepaired() {
        QFETCH(QString, test);
        QFETCH(QStringList, fixture);
        QFETCH(QString, check);
        QFETCH(QString, repaired);
        QFETCH(QStringList, journal);
        SchemaTestDatabase db;
        QVERIFY(CvLogRef::EnsureTable(db.Connection(), nullptr));
        BaseRows(db);
        for (const QString& s : fixture)
            db.Exec(s);
        // Held by unique_ptr, so the test object is deleted however the slot returns.
        std::unique_ptr<CvDBTest> dbTest(FactoryOf(test)());
        Progress progress;
        // The test works on this connection and reports its progress to the recorder.
        dbTest->SetOwner(db.Connection(), &progress);
        QVERIFY2(dbTest->FullTest(), qPrintable(dbTest->GetFailure()));
        // The wizard's status line says the outcome in Russian itself.
        QCOMPARE(progress.end, QString());
        QCOMPARE(db.Rows(check), repaired);
        QCOMPARE(Journal(db), journal);
        // Run again: nothing left to repair, nothing more journaled.
        QVERIFY(dbTest->FullTest());
        // The second find is empty, so the test answers through the nothing-found path without
        // journaling.
        QCOMPARE(db.Rows(check), repaired);
        QCOMPARE(Journal(db), journal);
    }

    // The server refuses the repair: the test fails with the server's
    // reason, and neither the repair nor its journal lines stay.
    void failedRepairIsAFailure() {
        SchemaTestDatabase db;
        QVERIFY(CvLogRef::EnsureTable(db.Connection(), nullptr));
        BaseRows(db);
        db.Exec(QStringLiteral(
            "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
            "nWorkPlace,nGroupID,bIsFolder) VALUES (1,'2021-03-04',55,55,-1,1,0,0)"));
        // The first of the three updates goes through, the second is refused.
        db.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON dailyreport FOR EACH ROW "
                               "IF NEW.nWorker2<>OLD.nWorker2 THEN SIGNAL SQLSTATE '45000' SET "
                               "MESSAGE_TEXT='refused by the fixture'; END IF"));
        CKDDBTest_Worker test;
        Progress progress;
        test.SetOwner(db.Connection(), &progress);
        QVERIFY(!test.FullTest());
        QVERIFY2(test.GetFailure().contains(QLatin1String("refused by the fixture")),
                 qPrintable(test.GetFailure()));
        // On failure the progress ends with that same failure text.
        QCOMPARE(progress.end, test.GetFailure());
        // nWorker1 stays 55 even though its update ran before the refused one: the check expects
        // the whole repair to be undone.
        QCOMPARE(db.Rows(QStringLiteral("SELECT nWorker1,nWorker2 FROM dailyreport")),
                 QStringLiteral("55|55"));
        // The journal lines written before the repair are undone along with it.
        QVERIFY(Journal(db).isEmpty());
    }

    // A statement that follows the repair fails (the marking of new client
    // codes, the drop of the work tables, the storing of checksums): the test
    // fails with the reason and its progress does not end in "Ok".
    void failureAfterTheRepairIsAFailure_data() {
        // Each row names a test, a fixture whose trigger or foreign key makes the step after the
        // repair fail, and a text the failure must contain.
        QTest::addColumn<QString>("test");
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("failure");
        // Client 1 sits at the root, so no folder repair runs. The trigger, which refuses any
        // update of clientdata, therefore hits the marking of new codes.
        QTest::newRow("new client codes not marked")
            << "ClientsFolders"
            << QStringList{"INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,nSex,bIsFolder,"
                           "nGroupID,nEthnicity,nRelCount) VALUES (1,'АБВ0190Ч',1990,1,0,0,0,0)",
                           "CREATE TRIGGER refuse BEFORE UPDATE ON clientdata FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused by the fixture'"}
            << "refused by the fixture";
        // holder's foreign key on _cache_parent makes dropping that work table fail. The expected
        // text is the one the after step sets through Fail.
        QTest::newRow("work tables not dropped")
            << "ReportCliTest"
            << QStringList{"CREATE TABLE _cache_parent (n INT PRIMARY KEY) ENGINE=InnoDB",
                           "CREATE TABLE holder (n INT, FOREIGN KEY (n) REFERENCES "
                           "_cache_parent (n)) ENGINE=InnoDB"}
            << "Не удалось удалить рабочие таблицы отчетов";
        // The trigger refuses any update of dailyreport, so storing report 1's checksum fails.
        QTest::newRow("checksums not stored")
            << "CalcCRC"
            << QStringList{"INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorkPlace,nGroupID,"
                           "bIsFolder,nRegionDataID) VALUES (1,'2021-03-04',2,1,0,0,0)",
                           "CREATE TRIGGER refuse BEFORE UPDATE ON dailyreport FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused by the fixture'"}
            << "refused by the fixture";
    }

    void failureAfterTheRepairIsAFailure() {
        QFETCH(QString, test);
        QFETCH(QStringList, fixture);
        QFETCH(QString, failure);
        SchemaTestDatabase db;
        QVERIFY(CvLogRef::EnsureTable(db.Connection(), nullptr));
        BaseRows(db);
        for (const QString& s : fixture)
            db.Exec(s);
        std::unique_ptr<CvDBTest> dbTest(FactoryOf(test)());
        Progress progress;
        dbTest->SetOwner(db.Connection(), &progress);
        QVERIFY(!dbTest->FullTest());
        QVERIFY2(dbTest->GetFailure().contains(failure), qPrintable(dbTest->GetFailure()));
        // Finish ends the progress with the failure text here, so it must not read "Ok".
        QVERIFY(progress.end != QLatin1String("Ok"));
        // Only the work-tables row creates holder; IF EXISTS makes the drop a no-op for the other
        // rows.
        db.Exec(QStringLiteral("DROP TABLE IF EXISTS holder"));
    }

    // A test that changed data says what and how many rows, and whether the
    // change journal lists them; the others, and every test of a sound
    // database, say nothing changed.
    void repairsAreTold_data() {
        // Each row gives a fixture, the test expected to report a repair, its text, and whether
        // that repair is in the change journal. An empty test and text mean no test reports any
        // repair.
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("inJournal");
        // A report of point 1 with its checksum.
        const QString report = "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
                               "nWorkPlace,nGroupID,bIsFolder,nCrc) VALUES "
                               "(1,'2021-03-04',-1,-1,-1,%1,0,0,%2)";
        // A report of point 1 with checksum 7 and no workers (-1) leaves every test with nothing
        // to do.
        QTest::newRow("sound database") << QStringList{report.arg(1).arg(7)} << ""
                                        << "" << false;
        // Two visit rows of missing client 99 are removed, so the count told is 2 and the repair
        // is journaled.
        QTest::newRow("visit row without its client")
            << QStringList{report.arg(1).arg(7),
                           "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount) "
                           "VALUES (1,1,99,4,2),(2,1,99,4,1)"}
            << "Проверка связей визитов с отчетами, клиентами и материалами"
            << "Удалены строки визитов без ведомости, клиента или материала: 2" << true;
        // Point 55 does not exist, so the report's place is reset and the repair is journaled.
        QTest::newRow("report of a point that does not exist")
            << QStringList{report.arg(55).arg(7)} << "Ведомости: Проверка кодов мест работы"
            << "Ведомости со ссылкой на несуществующий пункт предоставления услуг: 1; ссылка "
               "снята, и визиты этих ведомостей не войдут в отчеты по пунктам, пока пункт не "
               "будет указан заново"
            << true;
        // A NULL checksum is computed. The checksum test journals nothing, so inJournal is false.
        QTest::newRow("report without its checksum")
            << QStringList{report.arg(1).arg("NULL")} << "Проверка контрольных сумм"
            << "Рассчитаны недостающие контрольные суммы ведомостей: 1" << false;
    }

    // Runs every registered test through TestDB with no progress object. Each repair is collected
    // as "name: text", and its journal flag is checked.
    void repairsAreTold() {
        QFETCH(QStringList, fixture);
        QFETCH(QString, test);
        QFETCH(QString, told);
        QFETCH(bool, inJournal);
        SchemaTestDatabase db;
        BaseRows(db);
        for (const QString& s : fixture)
            db.Exec(s);
        QList<CvDBTestResult> results;
        QString error;
        QVERIFY2(TestDB(db.Connection(), nullptr, &results, &error), qPrintable(error));
        QStringList repaired;
        for (const CvDBTestResult& r : results)
            for (const CvDBRepair& repair : r.repairs) {
                repaired << r.name + QStringLiteral(": ") + repair.text;
                QCOMPARE(repair.inJournal, inJournal);
            }
        QCOMPARE(repaired, told.isEmpty() ? QStringList() : QStringList{test + ": " + told});
    }

    // One broken worker reference and one orphan clientdatachanges row make two repairs. Each
    // journals a summary and one row, hence four entries.
    void runnerRunsEveryTestInOrder() {
        SchemaTestDatabase db;
        BaseRows(db);
        db.Exec(QStringLiteral(
            "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
            "nWorkPlace,nGroupID,bIsFolder) VALUES (1,'2021-03-04',55,-1,-1,1,0,0)"));
        db.Exec(QStringLiteral("INSERT INTO clientdatachanges (ROWID,nClientID,dDate) VALUES "
                               "(1,99,'2021-01-01')"));
        QList<CvDBTestResult> results;
        QString error;
        Progress progress;
        QVERIFY2(TestDB(db.Connection(), &progress, &results, &error), qPrintable(error));
        QStringList names;
        int last = 0;
        for (const CvDBTestResult& r : results) {
            QVERIFY(r.ok);
            // The runner hands back its results in ascending order number.
            QVERIFY(r.order >= last);
            last = r.order;
            names << r.name;
        }
        // Eleven tests, as many as the factory map lists.
        QCOMPARE(names.size(), 11);
        QCOMPARE(names.first(), QStringLiteral("Ведомости: Проверка кодов социальных работников"));
        // The checksum test has the highest order, 10000, so it runs last.
        QCOMPARE(names.last(), QStringLiteral("Проверка контрольных сумм"));
        QVERIFY(names.contains(
            QStringLiteral("Проверка связей визитов с отчетами, клиентами и материалами")));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT nWorker1 FROM dailyreport")),
                 QStringLiteral("-1"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdatachanges")),
                 QStringLiteral("0"));
        QCOMPARE(Journal(db).size(), 4);
        // A second run finds nothing.
        QVERIFY(TestDB(db.Connection(), &progress, &results, &error));
        // Still four entries, since no test journaled anything on the second run.
        QCOMPARE(Journal(db).size(), 4);

        // A failing test is reported and the others still run; a stop ends
        // the run before the next test.
        db.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON clientdatachanges FOR EACH "
                               "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='no'"));
        // The trigger refuses deletes, and this new orphan row gives the clientdatachanges test
        // something to delete, so that test alone fails.
        db.Exec(QStringLiteral("INSERT INTO clientdatachanges (ROWID,nClientID,dDate) VALUES "
                               "(2,99,'2021-01-01')"));
        // TestDB answers false when any test fails, yet still returns all eleven results.
        QVERIFY(!TestDB(db.Connection(), &progress, &results, &error));
        QCOMPARE(results.size(), 11);
        int failed = 0;
        for (const CvDBTestResult& r : results)
            if (!r.ok) {
                ++failed;
                // The failing test is the clientdatachanges one, and the trigger's message reaches
                // its failure text.
                QCOMPARE(r.name, QStringLiteral("Клиенты: изменение уязвимой группы"));
                QVERIFY(r.failure.contains(QLatin1String("no")));
            }
        QCOMPARE(failed, 1);
        // With cancel set, TestDB stops before the first test: it returns no results and sets an
        // error text.
        progress.cancelled = true;
        QVERIFY(!TestDB(db.Connection(), &progress, &results, &error));
        QVERIFY(results.isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

// Builds main with a non-GUI application. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestKeldaDBTests)
#include "test_kelda_db_tests.moc"
