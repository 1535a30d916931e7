// The every-start checks of the schema update on a current database.
#include "db/schema/sql_db_updater.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"

#include <QTest>

// Each test builds its own SchemaTestDatabase, plants the damage or data that one start-up check
// must handle, runs the updater once through Start, and compares the result as text. Rows are
// joined with ';', fields with '|', and NULL is written as "NULL".
class TestSchemaRepairs : public QObject {
    Q_OBJECT

    static QString Rows(const SchemaTestDatabase& db, const QString& statement) {
        return db.Rows(statement);
    }
    static void Start(const SchemaTestDatabase& db) {
        CSQLDBUpdater updater;
        // Run gets the connection of the test database. When it answers false, the messages
        // collected by CTarvikApp become the failure text, so the reason the updater gave shows in
        // the test log.
        QVERIFY2(updater.Run(db.Connection()), qPrintable(CTarvikApp::TakeErrorMessages()));
    }

private slots:
    // Tables are put back to InnoDB, work tables keep their engine, staging
    // tables of an interrupted restore go.
    void enginesAndStagingTables() {
        SchemaTestDatabase db;
        // dir is a regular table, so it must come back as InnoDB after the start.
        db.Exec(QStringLiteral("ALTER TABLE dir ENGINE=MyISAM"));
        // Tables whose names begin with _cache are work tables and keep MyISAM, whatever the case
        // of the name. The query lowers the names, so _CACHE_Up is expected as _cache_up.
        db.Exec(QStringLiteral("CREATE TABLE _cache_fast (x int) ENGINE=MyISAM"));
        db.Exec(QStringLiteral("CREATE TABLE _CACHE_Up (x int) ENGINE=MyISAM"));
        // orvel_clients and orvel_dir are the staging tables and must be gone after the start.
        // orvelkeep has no underscore after the prefix and must stay. The LIKE 'orvel%' in the
        // query matches all three, so their absence is checked too.
        db.Exec(QStringLiteral("CREATE TABLE orvel_clients (x int)"));
        db.Exec(QStringLiteral("CREATE TABLE orvel_dir (x int)"));
        db.Exec(QStringLiteral("CREATE TABLE orvelkeep (x int)"));
        Start(db);
        QCOMPARE(Rows(db, QStringLiteral("SELECT LOWER(TABLE_NAME),ENGINE FROM "
                                         "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                                         "AND (ENGINE<>'InnoDB' OR TABLE_NAME='dir' OR TABLE_NAME "
                                         "LIKE 'orvel%') ORDER BY 1")),
                 QStringLiteral("dir|InnoDB;orvelkeep|InnoDB;_cache_fast|MyISAM;_cache_up|MyISAM"));
    }

    // Undated history rows get the first free of three early dates, and the
    // newest row of each client gets the link.
    void datedHistory_data() {
        QTest::addColumn<QString>("table");
        // The four history tables that carry the nClientID, dDate and nLastLinkID columns used
        // below.
        for (const char* t : {"drugusedata", "riskbehavior", "socialstatus", "jreabil"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void datedHistory() {
        QFETCH(QString, table);
        SchemaTestDatabase db;
        // Client 7 already holds 1900-01-01, so undated rows 2 and 3 take 1900-01-02 and
        // 1900-01-03. Row 3, the newest, gets link 7. For client 8 both rows are dated, and only
        // row 5 gets 8. Client 9 already has its link on row 7 and is left as it was.
        db.Exec(QStringLiteral("INSERT INTO %1 (ROWID,nClientID,dDate,nLastLinkID) VALUES "
                               "(1,7,'1900-01-01',NULL),(2,7,NULL,NULL),(3,7,NULL,NULL),"
                               "(4,8,'2010-05-01',NULL),(5,8,'2011-05-01',NULL),"
                               "(6,9,'2012-01-01',NULL),(7,9,'2013-01-01',9)")
                    .arg(table));
        Start(db);
        QCOMPARE(Rows(db, QStringLiteral("SELECT ROWID,nClientID,dDate,nLastLinkID FROM %1 ORDER "
                                         "BY ROWID")
                              .arg(table)),
                 QStringLiteral("1|7|1900-01-01|NULL;2|7|1900-01-02|NULL;3|7|1900-01-03|7;"
                                "4|8|2010-05-01|NULL;5|8|2011-05-01|8;"
                                "6|9|2012-01-01|NULL;7|9|2013-01-01|9"));
    }

    // Each row names a table, the key column whose -1 value marks a placeholder, and an extra
    // column that must also be filled on insert.
    void linkPlaceholderRowsRemoved_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::newRow("drugusedata") << "drugusedata"
                                     << "nClientID"
                                     << "";
        QTest::newRow("dailyvisitssubhdr") << "dailyvisitssubhdr"
                                           << "nReportID"
                                           << "";
        QTest::newRow("dailyvisits") << "dailyvisits"
                                     << "nReportID"
                                     << "";
        QTest::newRow("clientdatachanges") << "clientdatachanges"
                                           << "nClientID"
                                           << "dDate";
        QTest::newRow("healthstatus") << "healthstatus"
                                      << "nClientID"
                                      << "";
        QTest::newRow("clientprojectdata") << "clientprojectdata"
                                           << "nClientID"
                                           << "";
        QTest::newRow("clientprojectsummary") << "clientprojectsummary"
                                              << "nClientID"
                                              << "";
        QTest::newRow("riskbehavior") << "riskbehavior"
                                      << "nClientID"
                                      << "";
        QTest::newRow("socialstatus") << "socialstatus"
                                      << "nClientID"
                                      << "";
    }
    void linkPlaceholderRowsRemoved() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, extra);
        SchemaTestDatabase db;
        // For clientdatachanges this gives "(nClientID,dDate) VALUES
        // (-1,'2001-01-01'),(5,'2001-01-01')". For the other tables it gives "(nReportID) VALUES
        // (-1),(5)" or the same with nClientID. Only the row keyed 5 may survive.
        const QString cols = extra.isEmpty() ? column : column + u',' + extra;
        const QString more = extra.isEmpty() ? QString() : QStringLiteral(",'2001-01-01'");
        db.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (-1%3),(5%3)").arg(table, cols, more));
        Start(db);
        QCOMPARE(Rows(db, QStringLiteral("SELECT %1 FROM %2").arg(column, table)),
                 QStringLiteral("5"));
    }

    // The directory's sort order is renumbered only when two entries of one
    // type share a number.
    void directoryOrder_data() {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("expected");
        // Type 1 holds 10 and 5 with no repeat. C shares 5 with A but has another type, so nothing
        // is renumbered.
        QTest::newRow("gaps kept") << "(1,'B',10),(1,'A',5),(3,'C',5)"
                                   << "A|5;B|10;C|5";
        // A and B of type 1 both hold 10, so the numbers change. C, the lowest old number, gets 1,
        // then A and B, the tied pair, get 2 and 3 in name order.
        QTest::newRow("duplicates renumbered") << "(1,'B',10),(1,'A',10),(3,'C',5)"
                                               << "A|2;B|3;C|1";
    }
    void directoryOrder() {
        QFETCH(QString, orders);
        QFETCH(QString, expected);
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("INSERT INTO dir (nDirType,cString,nOrder) VALUES ") + orders);
        Start(db);
        QCOMPARE(Rows(db, QStringLiteral("SELECT cString,nOrder FROM dir ORDER BY cString")),
                 expected);
    }

    void pregnancyChildLink() {
        SchemaTestDatabase db;
        // A child id of 0 must come out as NULL.
        db.Exec(QStringLiteral("INSERT INTO clientpregdata (nClientID,nChildID) VALUES (1,0)"));
        Start(db);
        QCOMPARE(Rows(db, QStringLiteral("SELECT nChildID FROM clientpregdata")),
                 QStringLiteral("NULL"));
    }

    // A database that the version keeping the data-change count in a schema
    // step left at 487, with its one count for all tables, starts (its
    // writes on the way are not refused for the count's old layout) and
    // stands at 486 again with the counts of this version.
    void versionOfTheCountStepSetBack() {
        SchemaTestDatabase db;
        // Setting the version to 487 and rebuilding datachanges with only ROWID and nCount
        // imitates the old layout: one count for all tables.
        db.Exec(QStringLiteral("UPDATE dbsettings SET cValue='487' WHERE "
                               "cVariable='DatabaseVersion'"));
        db.Exec(QStringLiteral("DROP TABLE datachanges"));
        db.Exec(QStringLiteral("CREATE TABLE datachanges (ROWID INT NOT NULL,nCount BIGINT NOT "
                               "NULL DEFAULT 0,PRIMARY KEY (ROWID)) ENGINE=InnoDB"));
        db.Exec(QStringLiteral("INSERT INTO datachanges VALUES (1,47)"));
        Start(db);
        QCOMPARE(Rows(db, QStringLiteral("SELECT cValue FROM dbsettings WHERE "
                                         "cVariable='DatabaseVersion'")),
                 QStringLiteral("486"));
        // The single old count survives as one row, whose table name is '*'.
        QCOMPARE(Rows(db, QStringLiteral("SELECT cTable FROM datachanges")), QStringLiteral("*"));
    }
};

// QTEST_GUILESS_MAIN supplies main and runs the slots with a core application, so no display is
// needed.
QTEST_GUILESS_MAIN(TestSchemaRepairs)
#include "test_schema_repairs.moc"
