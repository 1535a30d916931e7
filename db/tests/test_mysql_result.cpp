/*
 * Tests CxResult against a test database: whole results walked by row index and field name, NULL
 * fields, raw UTF-8 bytes, and streamed results that run on a connection of their own.
 * initTestCase creates one table t with three rows, where row 2 is NULL apart from its id, and
 * every test reads it in turn. Failure tests clear the user's error list first, and some capture
 * the Qt message log through a file-scope handler. Tests that kill a running statement find it in
 * the server's process list by a marker comment in its text.
 */
#include "db/mysql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/test_database.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {
// Every message the handler receives is appended here, one per line, so a test can search the
// whole log once the statement has run.
QString s_log;
void Log(QtMsgType, const QMessageLogContext&, const QString& message) {
    s_log += message + u'\n';
}

// Filled by Record, which initTestCase installs as the field-not-found handler for the whole run;
// fieldLookup clears it before each check.
QStringList g_missing;
void Record(const QString& name) {
    g_missing << name;
}
} // namespace

class TestMySQLResult : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        // The one database shared by every test; cleanupTestCase frees it when the run ends.
        db = std::make_unique<TestDatabase>(QStringLiteral("res"));
        db->Exec(QStringLiteral("CREATE TABLE t (ROWID int, cName varchar(20), nNum int)"));
        db->Exec(QStringLiteral("INSERT INTO t VALUES (1,'один',10),(2,NULL,NULL),(3,'три',30)"));
        SetFieldNotFoundHandler(&Record);
    }
    void cleanupTestCase() { db.reset(); }

    void statementWithoutRows() {
        // The WHERE matches all three rows, but setting nNum to itself changes none of them, so
        // the count stays 0; a statement without a result set also has no rows or fields to fetch.
        CxResult res = db->Exec(QStringLiteral("UPDATE t SET nNum=nNum WHERE ROWID>0"));
        QCOMPARE(res.RowsCount(), 0);
        QCOMPARE(res.FieldsCount(), 0);
        QVERIFY(!res.FetchRow());
        QCOMPARE(res.AffectedRows(), 0); // values unchanged
        // Raises row 1's nNum from 10 to 11, so exactly one row counts as affected.
        CxResult upd = db->Exec(QStringLiteral("UPDATE t SET nNum=nNum+1 WHERE ROWID=1"));
        QCOMPARE(upd.AffectedRows(), 1);
    }

    void walkingRows() {
        CxResult res = db->Exec(QStringLiteral("SELECT ROWID, cName, nNum FROM t ORDER BY ROWID"));
        QCOMPARE(res.RowsCount(), 3);
        QVERIFY(res.FetchRow());
        // Only compared for inequality with a later row's id.
        const qint64 firstId = res.GetFetchID();
        QCOMPARE(res.LFieldValue(0), 1);
        // The index is zero-based: 2 is the third row, ROWID 3.
        QVERIFY(res.FetchRow(2));
        QVERIFY(res.GetFetchID() != firstId);
        QCOMPARE(res.SFieldValue(QStringLiteral("cName")), QStringLiteral("три"));
        // Past the end: refused, the current row stays.
        QVERIFY(!res.FetchRow(3));
        QCOMPARE(res.LFieldValue(0), 3);
        // A plain FetchRow past the last row fails and leaves no row current.
        QVERIFY(!res.FetchRow());
        QVERIFY(!res.isFetched());
        // After the last row, row 0 starts again.
        QVERIFY(res.FetchRow(0));
        QCOMPARE(res.LFieldValue(0), 1);
        QVERIFY(res.FetchRow());
        QCOMPARE(res.LFieldValue(0), 2);
    }

    void nullValues() {
        CxResult res = db->Exec(QStringLiteral("SELECT cName, nNum FROM t WHERE ROWID=2"));
        QVERIFY(res.FetchRow());
        // Row 2 is NULL in both columns. TextValue gives nullptr, SFieldValue gives a null
        // QString, LFieldValue gives 0, and the raw text is empty with length 0.
        QVERIFY(res.IsNull(0));
        QVERIFY(res.Base()->TextValue(0) == nullptr);
        QCOMPARE(res.SFieldValue(0), QString());
        QCOMPARE(res.LFieldValue(1), 0);
        QCOMPARE(res.Base()->RawTextOrEmpty(1), QByteArray());
        QCOMPARE(res.Base()->FieldLength(1), 0ul);
    }

    void fieldLookup() {
        CxResult res = db->Exec(QStringLiteral("SELECT ROWID, cName FROM t"));
        QCOMPARE(res.FieldName(1), QStringLiteral("cName"));
        g_missing.clear();
        // With a second argument of 1, a miss returns -1 without calling the handler; with 0 the
        // name reaches it.
        QCOMPARE(res.FieldPos(QStringLiteral("cname"), 1), -1); // exact case
        QVERIFY(g_missing.isEmpty());
        QCOMPARE(res.FieldPos(QStringLiteral("nosuch"), 0), -1);
        QCOMPARE(g_missing, QStringList{QStringLiteral("nosuch")});
        QCOMPARE(res.FieldPos(QStringLiteral("cName")), 1);
    }

    void rawBytesAreUtf8() {
        CxResult res = db->Exec(QStringLiteral("SELECT cName FROM t WHERE ROWID=1"));
        QVERIFY(res.FetchRow());
        QCOMPARE(res.Base()->RawTextOrEmpty(0), QStringLiteral("один").toUtf8());
        // Each of the four Cyrillic letters takes two bytes in UTF-8, so the length is 8.
        QCOMPARE(res.Base()->FieldLength(0), static_cast<unsigned long>(8));
    }

    // A streamed result holds a connection of its own: the caller's stays
    // free for statements between the rows, and the rows come forward only.
    void streamedRowsLeaveTheConnectionFree() {
        CxResult res = db->Connection()->ExecuteStreamed(
            QStringLiteral("SELECT ROWID, cName, nNum FROM t ORDER BY ROWID"));
        QVERIFY(res.isValid());
        QStringList names;
        while (res.FetchRow()) {
            names << (res.IsNull(1) ? QStringLiteral("NULL") : res.SFieldValue(1));
            const CxSQLWrites writes(db->Connection(), {QStringLiteral("t")});
            QVERIFY(db->Connection()
                        ->Execute(QStringLiteral("UPDATE t SET nNum=nNum WHERE ROWID=%1")
                                      .arg(res.LFieldValue(0)))
                        .isValid());
            // A streamed result only moves forward, so jumping back to row 0 is refused while rows
            // still come.
            QVERIFY(!res.FetchRow(0));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("один"), QStringLiteral("NULL"),
                                     QStringLiteral("три")}));
        // Once every row has arrived, FetchError stays unset, which tells a complete stream from a
        // cut one.
        QVERIFY(!res.FetchError().isSet());
        QVERIFY(!res.FetchRow());
    }

    void streamedFailures() {
        CxResult bad =
            db->Connection()->ExecuteStreamed(QStringLiteral("SELECT ROWID FROM no_such_table"));
        QVERIFY(!bad.isValid());
        // 1146 is the server's error number for a table that does not exist.
        QCOMPARE(bad.Error().serverCode, 1146u);
        QVERIFY(!bad.Error().text.isEmpty());
        CTarvikApp::ClearErrorMessages();

        // A stream cut by the server ends its rows with the reason, not as
        // if the rows had all come.
        const QString statement =
            QStringLiteral("SELECT seq, REPEAT('x',1000) FROM seq_1_to_1000000 /*cut*/");
        // A million rows of 1000 characters each keep the stream running long enough for the KILL
        // below to land partway through.
        CxResult cut = db->Connection()->ExecuteStreamed(statement);
        QVERIFY(cut.isValid());
        // The marker comment finds the streamed statement; the NOT LIKE clause drops this lookup,
        // whose own text also holds the marker.
        CxResult id = db->Exec(QStringLiteral(
            "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%/*cut*/%' AND "
            "INFO NOT LIKE '%PROCESSLIST%'"));
        QVERIFY(id.FetchRow());
        db->Exec(QStringLiteral("KILL %1").arg(id.SFieldValue(0)));
        qint64 rows = 0;
        while (cut.FetchRow())
            ++rows;
        QVERIFY(rows < 1000000);
        QVERIFY(cut.FetchError().isSet());
        // The error carries the statement text as it was sent.
        QCOMPARE(cut.FetchError().statement, statement);
    }

    // A failed statement, run whole or streamed: its reason goes to the
    // user's list once, and the program's log names the statement's shape
    // and the server's number without a value of its rows.
    void failureLoggedWithoutValues_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole") << false;
        QTest::newRow("streamed") << true;
    }
    void failureLoggedWithoutValues() {
        QFETCH(bool, streamed);
        const QString statement = QStringLiteral(
            "SELECT cName FROM no_such_clients WHERE cCode='АБВ0101м' AND nYear=1987");
        CTarvikApp::ClearErrorMessages();
        s_log.clear();
        // The capture lasts only for the one call and is restored right after, so the test
        // framework's own output stays out of s_log.
        const QtMessageHandler previous = qInstallMessageHandler(&Log);
        CxResult res = streamed ? db->Connection()->ExecuteStreamed(statement)
                                : db->Connection()->Execute(statement);
        qInstallMessageHandler(previous);
        QVERIFY(!res.isValid());
        QCOMPARE(CTarvikApp::GetErrorMessages().size(), 1);
        // The logged shape replaces each literal with ?, and it is spaced as the normalizer writes
        // it rather than as the statement was typed.
        QVERIFY2(s_log.contains(QStringLiteral("SQL 1146: SELECT cName FROM no_such_clients WHERE "
                                               "cCode = ? AND nYear = ?")),
                 qPrintable(s_log));
        QVERIFY2(!s_log.contains(QStringLiteral("АБВ")) && !s_log.contains(QStringLiteral("1987")),
                 qPrintable(s_log));
    }

    // A statement stopped on purpose (KILL QUERY of a stopped build) fails
    // with its reason and puts nothing on the user's list, run whole or
    // streamed alike.
    void stoppedStatementNotListed_data() { failureLoggedWithoutValues_data(); }
    void stoppedStatementNotListed() {
        QFETCH(bool, streamed);
        CTarvikApp::ClearErrorMessages();
        SQLConnectXML info = db->Info();
        // A connection separate from db's, so the statement can run on it while db's connection
        // sends KILL QUERY.
        CxMySQL runner;
        QVERIFY(runner.Connect(&info));
        const QString statement =
            QStringLiteral("SELECT COUNT(*) FROM seq_1_to_100000 a, seq_1_to_100000 b /*stopme*/");
        std::atomic<bool> done = false;
        CxSQLError error;
        // Runs the statement and drains its rows, then takes FetchError if it started or Error if
        // it failed at once. error is written before done is set, so the main thread reads it only
        // after the loop ends.
        std::thread run([&] {
            CxResult res = streamed ? runner.ExecuteStreamed(statement) : runner.Execute(statement);
            while (res.isValid() && res.FetchRow()) {
            }
            error = res.isValid() ? res.FetchError() : res.Error();
            done = true;
        });
        // Joins the thread whenever the function is left, including an early return from a failed
        // check.
        const auto join = qScopeGuard([&run] { run.join(); });
        // Stopped again until it ends: a stop that came before the statement
        // began stopped nothing.
        while (!done) {
            CxResult id = db->Exec(QStringLiteral(
                "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%/*stopme*/%' AND "
                "INFO NOT LIKE '%PROCESSLIST%'"));
            if (id.FetchRow())
                db->Connection()->ExecuteCleanup(
                    QStringLiteral("KILL QUERY %1").arg(id.SFieldValue(0)));
            // Polls every 20 ms until the thread reports the statement has ended.
            QThread::msleep(20);
        }
        // 1317 is the server's number for an interrupted query.
        QCOMPARE(error.serverCode, 1317u);
        QVERIFY(!error.text.isEmpty());
        QVERIFY2(!CTarvikApp::GetErrorMessages().contains(error.text),
                 qPrintable(CTarvikApp::GetErrorMessages().join(u'\n')));
    }
};

// Runs the tests without a GUI; the included moc file is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestMySQLResult)
#include "test_mysql_result.moc"
