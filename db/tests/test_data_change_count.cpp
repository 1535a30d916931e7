// The data-change counts move with the changes of the data, in their own
// transaction: once for each committed transaction (or write outside one)
// that changed rows of a table, "*" for any table and each table's own, never
// for one rolled back or refused, nor for the program's bookkeeping. A build
// that reads the counts sees a change and its count together or neither, and
// a count's row is held only from the moment before a COMMIT, so a long save
// never makes another copy's save wait.
#include "db/mysql_connection.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/sql/data_changes.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <memory>

class TestDataChangeCount : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;

    // The count of a table ("*": of any change).
    qint64 Count(CxSQL* sql, const QString& table = QString::fromLatin1(kAnyDataChange)) {
        DataChangeCounts counts;
        QString error;
        if (!ReadDataChangeCounts(sql, &counts, &error))
            qWarning("%s", qPrintable(error));
        return counts.value(table, -1);
    }

private slots:
    void initTestCase() { m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("count")); }
    void cleanupTestCase() { m_db.reset(); }
    void init() {
        for (const char* table : {"dailyreport", "dailyvisits", "towns"})
            m_db->Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        m_db->Exec(QStringLiteral("DROP TABLE IF EXISTS implicit_commit"));
        CTarvikApp::ClearErrorMessages();
    }

    void countsCommittedChanges_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("moves");
        const QString report = QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorkPlace) "
                                              "VALUES (%1,'2012-01-15',1)");
        const QString visit = QStringLiteral(
            "INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) VALUES (1,1,100,5)");
        QTest::newRow("a write outside a transaction") << QStringList{report.arg(1)} << 1;
        QTest::newRow("a delete outside a transaction")
            << QStringList{report.arg(1), "DELETE FROM dailyreport WHERE ROWID=1"} << 2;
        QTest::newRow("a write the server refuses")
            << QStringList{report.arg(1), report.arg(1)} << 1;
        QTest::newRow("the change watcher's counters")
            << QStringList{"INSERT INTO watchdog (cTable,nChangeID) VALUES ('X',1)",
                           "DELETE FROM watchdog WHERE cTable='X'"}
            << 0;
        QTest::newRow("a session's temporary table of the same name")
            << QStringList{"CREATE TEMPORARY TABLE dailyvisits (n INT)",
                           "INSERT INTO dailyvisits VALUES (1)", "DROP TEMPORARY TABLE dailyvisits"}
            << 0;
        QTest::newRow("a transaction of several writes, committed")
            << QStringList{"START TRANSACTION", report.arg(1),
                           "INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) VALUES "
                           "(1,1,100,5)",
                           "UPDATE dailyreport SET nWorkPlace=2 WHERE ROWID=1", "COMMIT"}
            << 1;
        QTest::newRow("a transaction rolled back")
            << QStringList{"START TRANSACTION", report.arg(1), "ROLLBACK"} << 0;
        // Text too long for the client code: the connection undoes the whole
        // transaction.
        QTest::newRow("a transaction undone by a refused write")
            << QStringList{"START TRANSACTION", report.arg(1),
                           "INSERT INTO clientdata (ROWID,cClientCode) VALUES (1,REPEAT('x',300))",
                           "ROLLBACK"}
            << 0;
        QTest::newRow("a transaction committed by a statement that commits by itself")
            << QStringList{"START TRANSACTION", report.arg(1),
                           "CREATE TABLE implicit_commit (n INT)"}
            << 1;
        // A statement that commits by itself has no transaction to share:
        // counted before and after it.
        QTest::newRow("TRUNCATE") << QStringList{visit, "TRUNCATE TABLE dailyvisits"} << 3;
        // What changes no row changes no report.
        QTest::newRow("TRUNCATE of an empty table")
            << QStringList{"TRUNCATE TABLE dailyvisits"} << 0;
        QTest::newRow("a delete that removes nothing")
            << QStringList{"DELETE FROM dailyvisits WHERE nReportID=-1"} << 0;
        QTest::newRow("an update to the values that stand")
            << QStringList{report.arg(1), "UPDATE dailyreport SET nWorkPlace=1 WHERE ROWID=1"} << 1;
        // Every table a statement writes counts, not only the first it names.
        QTest::newRow("a delete over a join")
            << QStringList{report.arg(1), visit,
                           "DELETE v FROM towns t RIGHT JOIN dailyvisits v ON v.nClientID=t.ROWID"}
            << 3;
        QTest::newRow("an update over a join")
            << QStringList{visit, "UPDATE towns t RIGHT JOIN dailyvisits v ON v.nClientID=t.ROWID "
                                  "SET v.nCount=7"}
            << 2;
        QTest::newRow("a transaction whose writes change nothing")
            << QStringList{"START TRANSACTION", "DELETE FROM dailyreport WHERE ROWID=5",
                           "UPDATE dailyvisits SET nCount=1 WHERE nReportID=5", "COMMIT"}
            << 0;
    }
    void countsCommittedChanges() {
        QFETCH(QStringList, statements);
        QFETCH(int, moves);
        std::unique_ptr<CxMySQL> sql = m_db->OpenConnection();
        QVERIFY(sql);
        const CxSQLWrites writes(sql.get(), {QStringLiteral("*")});
        const qint64 before = Count(sql.get());
        QVERIFY(before >= 0);
        for (const QString& statement : statements)
            static_cast<void>(sql->Execute(statement));
        QCOMPARE(Count(sql.get()) - before, qint64(moves));
    }

    // Each table read by a build has a count of its own, which moves only
    // with that table: a save of another leaves a build that did not read it
    // alone. A table no build has read has none; "*" moves for it.
    void countsOfEachTable() {
        std::unique_ptr<CxMySQL> sql = m_db->OpenConnection();
        QVERIFY(sql);
        const CxSQLWrites writes(sql.get(), {QStringLiteral("*")});
        QVERIFY(RegisterDataChangeTables(sql.get(),
                                         {QStringLiteral("dailyreport"), QStringLiteral("towns")}));
        const qint64 report = Count(sql.get(), QStringLiteral("dailyreport"));
        const qint64 towns = Count(sql.get(), QStringLiteral("towns"));
        const qint64 any = Count(sql.get());
        QVERIFY(report > 0 && towns > 0);
        QVERIFY(sql->Execute(QStringLiteral("INSERT INTO towns (ROWID,nGroupID,cShortName,"
                                            "cFullName) VALUES (1,0,'А','А')"))
                    .isValid());
        QVERIFY(sql->Execute(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,"
                                            "nCount) VALUES (1,1,100,5)"))
                    .isValid());
        QCOMPARE(Count(sql.get(), QStringLiteral("towns")), towns + 1);
        QCOMPARE(Count(sql.get(), QStringLiteral("dailyreport")), report);
        QCOMPARE(Count(sql.get(), QStringLiteral("dailyvisits")), qint64(-1));
        QCOMPARE(Count(sql.get()), any + 2);
        // Registering again keeps the count.
        QVERIFY(RegisterDataChangeTables(sql.get(), {QStringLiteral("towns")}));
        QCOMPARE(Count(sql.get(), QStringLiteral("towns")), towns + 1);
    }

    // A start of the program on data that need no repair moves no count: the
    // report work tables made before it serve after it.
    void startMovesNoCount() {
        m_db->Exec(QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorkPlace) VALUES "
                                  "(1,'2012-01-15',1)"));
        m_db->Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) "
                                  "VALUES (1,1,100,5)"));
        std::unique_ptr<CxMySQL> sql = m_db->OpenConnection();
        QVERIFY(sql);
        const qint64 before = Count(sql.get());
        for (int start = 0; start < 2; ++start) {
            CSQLDBUpdater updater;
            QVERIFY2(updater.Run(sql.get()), qPrintable(CTarvikApp::TakeErrorMessages()));
        }
        QCOMPARE(Count(sql.get()), before);
    }

    // The counts' table dropped under a running program (an earlier
    // version's restore drops it): a save meanwhile goes through, and the
    // next read makes the table again, without a word on the user's list,
    // counting from a number no earlier count reached, so nothing made at an
    // earlier count passes for current.
    void tableMadeAgain_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("a read") << QStringList();
        QTest::newRow("a save outside a transaction")
            << QStringList{"INSERT INTO dailyreport (ROWID,dDate,nWorkPlace) VALUES "
                           "(1,'2012-01-15',1)"};
        QTest::newRow("a save in a transaction")
            << QStringList{"START TRANSACTION",
                           "INSERT INTO dailyreport (ROWID,dDate,nWorkPlace) VALUES "
                           "(1,'2012-01-15',1)",
                           "COMMIT"};
    }
    void tableMadeAgain() {
        QFETCH(QStringList, statements);
        std::unique_ptr<CxMySQL> sql = m_db->OpenConnection();
        QVERIFY(sql);
        const CxSQLWrites writes(sql.get(), {QStringLiteral("*")});
        const qint64 before = Count(sql.get());
        m_db->Exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(kDataChangesTable)));
        for (const QString& statement : statements)
            QVERIFY(sql->Execute(statement).isValid());
        QVERIFY(Count(sql.get()) > before);
        QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
    }

    // A reader at read committed (as a build reads) sees the change and its
    // count together; the count's row is not held while the change is open,
    // so another copy's save goes through meanwhile.
    void countIsAtomicWithItsChange() {
        std::unique_ptr<CxMySQL> writer = m_db->OpenConnection();
        std::unique_ptr<CxMySQL> other = m_db->OpenConnection();
        std::unique_ptr<CxMySQL> reader = m_db->OpenConnection(true);
        QVERIFY(writer && other && reader);
        const CxSQLWrites writes(writer.get(), {QStringLiteral("dailyreport")});
        const CxSQLWrites otherWrites(other.get(), {QStringLiteral("dailyvisits")});
        // A wait for a row the writer holds ends in a failure, not in a hang.
        QVERIFY(other->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")).isValid());
        const qint64 before = Count(reader.get());
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM dailyreport WHERE ROWID=7");

        QVERIFY(writer->Execute(QStringLiteral("START TRANSACTION")).isValid());
        QVERIFY(writer
                    ->Execute(QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorkPlace) "
                                             "VALUES (7,'2012-01-15',1)"))
                    .isValid());
        QCOMPARE(Count(reader.get()), before);
        CxResult row = reader->Execute(stored);
        QVERIFY(row.FetchRow());
        QCOMPARE(row.SFieldValue(0), QStringLiteral("0"));

        QVERIFY(other
                    ->Execute(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,"
                                             "nCount) VALUES (8,1,100,5)"))
                    .isValid());
        QCOMPARE(Count(reader.get()), before + 1);

        QVERIFY(writer->Execute(QStringLiteral("COMMIT")).isValid());
        QCOMPARE(Count(reader.get()), before + 2);
        row = reader->Execute(stored);
        QVERIFY(row.FetchRow());
        QCOMPARE(row.SFieldValue(0), QStringLiteral("1"));
        QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDataChangeCount)
#include "test_data_change_count.moc"
