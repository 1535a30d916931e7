/*
 * Tests the MySQL connection class and the helpers around it: which tables a statement writes,
 * announcing writes, handing changed tables to the change watcher at once or when a transaction
 * ends, the transaction and named-lock guards, quoting of values, names and dates, the error texts
 * the user reads, and how a connection behaves when killed, met by a silent server or offered
 * encryption. initTestCase opens one RecordingMySQL connection that most test functions share, and
 * a CxSQLWrites announcing "*" on it lets that connection write any table. init clears the
 * connection's recorded lists and the program's error list before each test function. Tests that
 * need a second session open another CxMySQL or a Clone of the shared one. QtTest runs the slots
 * in their declared order, and several leave tables or rows behind in the shared database (ai,
 * lax, row 9 in dir, clientdata renamed to clientdata2).
 */
#include "db/mysql_connection.h"
#include "db/server_error_text.h"
#include "framework/core/notify_processor.h"
#include "framework/core/run_log.h"
#include "framework/core/sql/sql_lexer.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "tests/support/test_child.h"
#include "tests/support/test_database.h"
#include "tests/support/wait.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Records what the connection hands over to the change watcher.
class RecordingMySQL : public CxMySQL {
public:
    // Each non-empty list of tables the connection reported, in call order; the tests expect
    // upper-case names here, as ChangedTable gives them.
    QList<QStringList> handed;

protected:
    // An empty list is not recorded, so handed stays empty unless some table was actually
    // reported.
    void OnTablesChanged(const QStringList& tables) override {
        if (!tables.isEmpty())
            handed << tables;
    }
};
} // namespace

// The shared fields live for the whole test case: db owns the test database "conn", sql is the
// connection under test, and writes keeps every write of sql announced.
class TestMySQLConnection : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    // The connection most test functions use; init clears its handed list before each one.
    std::unique_ptr<RecordingMySQL> sql;
    // Announces the pattern "*" on sql for the whole run, so sql's own writes never count as
    // unannounced.
    std::unique_ptr<CxSQLWrites> writes;

private slots:
    // Creates the database and the two tables dir and clientdata that the later test functions
    // write, read and rename.
    void initTestCase() {
        db = std::make_unique<TestDatabase>(QStringLiteral("conn"));
        sql = std::make_unique<RecordingMySQL>();
        SQLConnectXML info = db->Info();
        // Connect takes a pointer to the connection info, so a local copy of db->Info() is passed.
        QVERIFY(sql->Connect(&info));
        QVERIFY(sql->Execute(QStringLiteral("CREATE TABLE dir (ROWID int, cString varchar(50))"))
                    .isValid());
        QVERIFY(sql->Execute(QStringLiteral("CREATE TABLE clientdata (ROWID int)")).isValid());
        // The connection's own test writes whatever it tries.
        writes = std::make_unique<CxSQLWrites>(sql.get(), QStringList{QStringLiteral("*")});
    }
    // Resets in reverse order of creation: writes refers to sql, and sql to the database db owns.
    void cleanupTestCase() {
        writes.reset();
        sql.reset();
        db.reset();
    }
    // Each test function starts with no recorded hand-over and an empty error list, so its checks
    // see only its own effects.
    void init() {
        sql->handed.clear();
        CTarvikApp::ClearErrorMessages();
    }

    // Each row pairs a statement with the one table ChangedTable must report for it, upper-cased,
    // or an empty string for a statement that writes no table.
    void changedTable_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::newRow("back-quoted lower case") << "insert into `dir` (ROWID) values (1)"
                                                << "DIR";
        QTest::newRow("quick from") << "DELETE QUICK FROM clientdata WHERE ROWID=1"
                                    << "CLIENTDATA";
        QTest::newRow("ignore into") << "INSERT IGNORE INTO towns VALUES (1)"
                                     << "TOWNS";
        QTest::newRow("low priority") << "UPDATE LOW_PRIORITY dailyreport SET nCrc=0"
                                      << "DAILYREPORT";
        QTest::newRow("replace") << "REPLACE INTO watchdog set nChangeID=0"
                                 << "WATCHDOG";
        QTest::newRow("name stops at parenthesis") << "INSERT INTO dir(ROWID) VALUES(1)"
                                                   << "DIR";
        // A database-qualified name yields only the table part: `kx`.`dir` gives DIR.
        QTest::newRow("database and table") << "UPDATE `kx`.`dir` SET ROWID=1"
                                            << "DIR";
        QTest::newRow("truncate") << "TRUNCATE TABLE dir"
                                  << "DIR";
        // ChangedTable gives a single name; for this rename it is DIR, the first pair's new name,
        // while SQLWrittenTables lists every new name.
        QTest::newRow("rename") << "RENAME TABLE _new_dir TO dir, dir TO _old_dir"
                                << "DIR";
        // Any run of blanks, tabs and line breaks counts as one blank.
        QTest::newRow("double blank") << "UPDATE  dir SET ROWID=1"
                                      << "DIR";
        QTest::newRow("line break and tab") << "UPDATE\n\tdir SET ROWID=1"
                                            << "DIR";
        QTest::newRow("leading blanks and comment") << "  /* who */ DELETE\r\nFROM  dir"
                                                    << "DIR";
        // The SET STATEMENT ... FOR prefix is skipped and the statement after FOR decides the
        // table.
        QTest::newRow("per-statement setting") << "SET STATEMENT max_statement_time=5 FOR "
                                                  "UPDATE dir SET ROWID=1"
                                               << "DIR";
        QTest::newRow("select") << "SELECT * FROM dir"
                                << "";
        // UPDATE_TIME is a column name: the verb only counts when a blank follows it.
        QTest::newRow("verb without blank") << "SELECT UPDATE_TIME FROM t"
                                            << "";
        // A verb inside a literal, a comment or a function call is not the
        // statement's.
        QTest::newRow("verb in a literal") << "SELECT 'UPDATE dir SET x=1' FROM clientdata"
                                           << "";
        QTest::newRow("verb in a comment") << "SELECT 1 -- DELETE FROM dir\n"
                                           << "";
        // REPLACE followed by a parenthesis inside a SELECT is the string function, not the
        // REPLACE statement.
        QTest::newRow("replace function") << "SELECT REPLACE (cString,'a','b') FROM dir"
                                          << "";
        // Both a doubled quote and a backslash-escaped quote stay inside the literal, so the
        // UPDATE after them is still text and nothing is written.
        QTest::newRow("quote inside a literal") << "SELECT 'it''s \\' UPDATE', 1 FROM dir"
                                                << "";
    }
    // Calls the static ChangedTable with no connection needed, only the statement text.
    void changedTable() {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        QCOMPARE(CxMySQL::ChangedTable(statement), table);
    }

    // Every table a statement writes rows of: a rename names all its new
    // names, however long the list.
    void writtenTables() {
        // Builds 40 pairs `_s0` TO `t0` ... `_s39` TO `t39`; the expected result is t0 to t39 in
        // order, back-quotes stripped and case kept as written.
        QStringList pairs, targets;
        for (int i = 0; i < 40; ++i) {
            pairs << QStringLiteral("`_s%1` TO `t%1`").arg(i);
            targets << QStringLiteral("t%1").arg(i);
        }
        QCOMPARE(SQLWrittenTables(QStringLiteral("RENAME TABLE ") + pairs.join(u',')), targets);
        // The plural RENAME TABLES form gives no names, and DROP TABLE writes no rows, so neither
        // yields a written table.
        QCOMPARE(SQLWrittenTables(QStringLiteral("RENAME TABLES a TO b")), QStringList());
        QCOMPARE(SQLWrittenTables(QStringLiteral("DROP TABLE dir")), QStringList());
        // SQLTemporaryTables reports the temporary tables a statement names and sets created: true
        // for CREATE TEMPORARY, false for DROP TEMPORARY.
        bool created = false;
        QCOMPARE(
            SQLTemporaryTables(
                QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS `tmp_a` (x int)"), &created),
            QStringList{QStringLiteral("tmp_a")});
        QVERIFY(created);
        QCOMPARE(
            SQLTemporaryTables(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS a, `b`"), &created),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!created);
        // A plain CREATE TABLE names no temporary table, so the list is empty.
        QCOMPARE(SQLTemporaryTables(QStringLiteral("CREATE TABLE t (x int)"), &created),
                 QStringList());
    }

    // A DELETE or UPDATE over several tables writes the tables it names
    // for deletion or assigns columns of, by their aliases too, and no table
    // it only reads.
    void multiTableWrites_data() {
        // Each row lists the tables SQLWrittenTables must return, by their real names and in the
        // order given.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("tables");
        // The alias d maps back to dailyvisits; dailyreport is only joined for the condition, so
        // it is not listed.
        QTest::newRow("delete by alias") << "DELETE d FROM dailyvisits d JOIN dailyreport r ON "
                                            "r.ROWID=d.nReportID WHERE r.dDate<'2000-01-01'"
                                         << QStringList{"dailyvisits"};
        QTest::newRow("delete from two") << "DELETE d, r FROM dailyvisits AS d JOIN dailyreport "
                                            "AS r ON r.ROWID=d.nReportID"
                                         << QStringList{"dailyvisits", "dailyreport"};
        // In the USING form the names before USING are the targets: d.* names alias d, and the
        // `kx` database prefix is dropped.
        QTest::newRow("delete using") << "DELETE FROM d.*, r USING `kx`.dailyvisits AS d INNER "
                                         "JOIN dailyreport r ON r.ROWID=d.nReportID"
                                      << QStringList{"dailyvisits", "dailyreport"};
        // The table inside the subquery is only read.
        QTest::newRow("delete with a subquery")
            << "DELETE FROM dailyvisits WHERE nReportID IN (SELECT ROWID FROM dailyreport)"
            << QStringList{"dailyvisits"};
        QTest::newRow("update of the second table")
            << "UPDATE towns t JOIN dailyvisits v ON v.nClientID=t.ROWID SET v.nCount=0"
            << QStringList{"dailyvisits"};
        // The comma inside the literal 'a, b' and the table x read in the subquery do not add
        // targets; both assigned tables are listed.
        QTest::newRow("update of both, comma join")
            << "UPDATE clientdata c, dailyvisits v SET c.cComment='a, b', v.nCount=(SELECT "
               "MAX(n) FROM x) WHERE v.nClientID=c.ROWID"
            << QStringList{"clientdata", "dailyvisits"};
        // An unqualified column could belong to either joined table, so both count as written.
        QTest::newRow("a bare column may be either table's")
            << "UPDATE clientdata c LEFT OUTER JOIN dailyvisits v ON v.nClientID=c.ROWID SET "
               "nCount=0"
            << QStringList{"clientdata", "dailyvisits"};
        // The derived table's alias t is not a table; only dir is assigned to.
        QTest::newRow("update over a derived table")
            << "UPDATE dir JOIN (SELECT ROWID AS nID FROM dir) AS t ON t.nID=dir.ROWID SET "
               "dir.nOrder=t.nID"
            << QStringList{"dir"};
    }
    // Compares the whole list, so order and duplicates matter.
    void multiTableWrites() {
        QFETCH(QString, statement);
        QFETCH(QStringList, tables);
        QCOMPARE(SQLWrittenTables(statement), tables);
    }

    // Announcements nest, count, match without case and by a trailing '*'.
    void announcements() {
        // A connection object that is never connected: announcing and checking work on the object
        // alone, with no server involved.
        RecordingMySQL other;
        QVERIFY(!CxSQLWrites::IsAnnounced(&other, QStringLiteral("dir")));
        {
            // Announces one name in a different case and a prefix pattern; the trailing '*'
            // matches any table starting with _cache_, in any case.
            const CxSQLWrites outer(&other, {QStringLiteral("Dir"), QStringLiteral("_cache_*")});
            {
                // A nested announcement of a table already announced; once it ends, the outer one
                // still covers dir.
                const CxSQLWrites inner(&other, {QStringLiteral("dir")});
                QVERIFY(CxSQLWrites::IsAnnounced(&other, QStringLiteral("DIR")));
            }
            QVERIFY(CxSQLWrites::IsAnnounced(&other, QStringLiteral("dir")));
            QVERIFY(CxSQLWrites::IsAnnounced(&other, QStringLiteral("_CACHE_fast")));
            QVERIFY(!CxSQLWrites::IsAnnounced(&other, QStringLiteral("clientdata")));
        }
        // With both scopes ended nothing is announced any more.
        QVERIFY(!CxSQLWrites::IsAnnounced(&other, QStringLiteral("dir")));
    }

    // Rows sent as UTF-8 bytes (an import's, a restore's) and a restore's
    // renamed tables reach the change watcher like any other write.
    void rawWritesAndRenamesAreHeard() {
        // ExecuteRaw sends the statement as bytes, and the written table is still handed over at
        // once.
        QVERIFY(sql->ExecuteRaw("INSERT INTO dir (ROWID) VALUES (21)").isValid());
        QCOMPARE(sql->handed, QList<QStringList>{{QStringLiteral("DIR")}});
        sql->handed.clear();
        QVERIFY(sql->Execute(QStringLiteral("CREATE TABLE _staged_dir LIKE dir")).isValid());
        QVERIFY(sql->Execute(QStringLiteral("RENAME TABLE dir TO _aside_dir, _staged_dir TO dir"))
                    .isValid());
        // A rename hands over one list with both new names, DIR and _ASIDE_DIR; it is sorted so
        // the check does not depend on their order.
        QStringList renamed = sql->handed.value(0);
        renamed.sort();
        QCOMPARE(renamed, (QStringList{QStringLiteral("DIR"), QStringLiteral("_ASIDE_DIR")}));
        // Drops the staged copy now named dir and renames the aside table back, so the later tests
        // see the original dir and its rows.
        QVERIFY(sql->Execute(QStringLiteral("DROP TABLE dir")).isValid());
        QVERIFY(sql->Execute(QStringLiteral("RENAME TABLE _aside_dir TO dir")).isValid());
    }

    // Under the tests a write that nobody announced stops the program with
    // the statement; a write to the session's own temporary table does not.
    void unannouncedWriteStops() {
        // The function runs twice: in the child process, where this variable is set, it does the
        // unannounced write; in the test process it starts that child and checks how it ended.
        if (qEnvironmentVariableIsSet("KELDA_UNANNOUNCED_WRITE")) {
            // A fresh connection with no CxSQLWrites of its own, so its write to dir is
            // unannounced.
            RecordingMySQL other;
            SQLConnectXML info = db->Info();
            QVERIFY(other.Connect(&info));
            QVERIFY(
                other.Execute(QStringLiteral("CREATE TEMPORARY TABLE tmp_w (x int)")).isValid());
            QVERIFY(other.Execute(QStringLiteral("INSERT INTO tmp_w VALUES (1)")).isValid());
            // This write must stop the child; if Execute returns at all the child fails.
            static_cast<void>(other.Execute(QStringLiteral("INSERT INTO dir (ROWID) VALUES (99)")));
            QFAIL("the unannounced write went through");
        }
        // Reruns only this test function in a child process with KELDA_CHECK_WRITES=1 and the
        // variable that selects the branch above.
        const TestChildEnd child = RunTestFunctionInChild(
            QStringLiteral("unannouncedWriteStops"),
            {QStringLiteral("KELDA_CHECK_WRITES=1"), QStringLiteral("KELDA_UNANNOUNCED_WRITE=1")});
        // The child must have crashed with the stopping statement in its output and without the
        // earlier insert into its own temporary table.
        QVERIFY2(child.crashed, qPrintable(child.output));
        QVERIFY2(child.output.contains(QStringLiteral("INSERT INTO dir (ROWID) VALUES (99)")),
                 qPrintable(child.output));
        QVERIFY2(!child.output.contains(QStringLiteral("tmp_w VALUES")), qPrintable(child.output));
    }

    // Outside a transaction each write is handed over as soon as Execute returns.
    void changesOutsideTransactionGoAtOnce() {
        QVERIFY(sql->Execute(QStringLiteral("INSERT INTO `dir` (ROWID) VALUES (1)")).isValid());
        QCOMPARE(sql->handed, QList<QStringList>{{QStringLiteral("DIR")}});
    }

    // Only what the server carried out is announced.
    void failedStatementNotesNothing() {
        // The update fails because the column does not exist, so no table is handed over.
        QVERIFY(!sql->Execute(QStringLiteral("UPDATE dir SET nosuchcolumn=1")).isValid());
        QVERIFY(sql->handed.isEmpty());
        // The user's list says why, never the statement.
        const QString listed = CTarvikApp::GetErrorMessages().join(u'\n');
        QVERIFY2(listed.contains(QStringLiteral("nosuchcolumn")) &&
                     !listed.contains(QStringLiteral("UPDATE dir")),
                 qPrintable(listed));
        // Inside a transaction a failed insert records nothing, and the commit that follows has
        // nothing to hand over.
        QVERIFY(sql->BeginTransaction());
        QVERIFY(
            !sql->Execute(QStringLiteral("INSERT INTO clientdata (nosuch) VALUES (1)")).isValid());
        QVERIFY(sql->CommitTransaction());
        QVERIFY(sql->handed.isEmpty());
    }

    // However the statement that ends a transaction is written, the changes
    // wait for it; a statement that merely starts with blanks is not one.
    void changesWaitForTheTransactionsEnd_data() {
        // Each row names a statement that ends the open transaction and whether the changes made
        // before it are handed over.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("handed");
        QTest::newRow("COMMIT") << "COMMIT" << true;
        QTest::newRow("blanks and lower case") << "  \n commit work" << true;
        QTest::newRow("comment first") << "/* done */ COMMIT" << true;
        // CREATE TABLE commits the open transaction by itself, so the earlier changes are handed
        // over.
        QTest::newRow("statement that commits by itself")
            << "CREATE TABLE t_commits (x int)" << true;
        // ROLLBACK after leading blanks still ends the transaction, and its changes are dropped.
        QTest::newRow("ROLLBACK") << "  ROLLBACK" << false;
    }
    // Two writes, then statements that do not end the transaction, then the ending statement; the
    // hand-over must wait for the last one.
    void changesWaitForTheTransactionsEnd() {
        QFETCH(QString, ending);
        QFETCH(bool, handed);
        // A previous row of this test may have created t_commits; dropping it first lets the
        // CREATE row succeed every time.
        sql->ExecuteCleanup(QStringLiteral("DROP TABLE IF EXISTS t_commits"));
        sql->handed.clear();
        QVERIFY(sql->BeginTransaction());
        QVERIFY(sql->Execute(QStringLiteral("UPDATE dir SET ROWID=2")).isValid());
        QVERIFY(sql->Execute(QStringLiteral("UPDATE clientdata SET ROWID=2")).isValid());
        // A SELECT that starts with blanks is not an ending statement, so nothing may be handed
        // over yet.
        QVERIFY(sql->Execute(QStringLiteral("  SELECT 1")).isValid());
        QVERIFY(sql->Execute(QStringLiteral("SAVEPOINT s1")).isValid());
        // ROLLBACK TO SAVEPOINT begins with ROLLBACK but leaves the transaction open, so handed
        // must stay empty.
        QVERIFY(sql->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT s1")).isValid());
        QVERIFY(sql->handed.isEmpty());
        QVERIFY(sql->Execute(ending).isValid());
        if (!handed) {
            QVERIFY(sql->handed.isEmpty());
        } else {
            // Both tables arrive together in a single list when the transaction commits.
            QCOMPARE(sql->handed.size(), 1);
            QStringList tables = sql->handed.first();
            tables.sort();
            QCOMPARE(tables, (QStringList{QStringLiteral("CLIENTDATA"), QStringLiteral("DIR")}));
        }
        // The transaction is over either way: the next change goes at once.
        sql->handed.clear();
        // This DELETE matches no row, yet CLIENTDATA is handed over at once, which shows the
        // transaction is closed.
        QVERIFY(sql->Execute(QStringLiteral("DELETE FROM clientdata WHERE ROWID=-5")).isValid());
        QCOMPARE(sql->handed, QList<QStringList>{{QStringLiteral("CLIENTDATA")}});
    }

    // A rolled-back insert is neither handed over nor stored, and the next write outside the
    // transaction goes at once.
    void rollbackDropsChanges() {
        QVERIFY(sql->BeginTransaction());
        QVERIFY(sql->Execute(QStringLiteral("INSERT INTO dir (ROWID) VALUES (7)")).isValid());
        QVERIFY(sql->RollbackTransaction());
        QVERIFY(sql->handed.isEmpty());
        // db->Scalar reads through the test database's own connection, so it sees only committed
        // rows.
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM dir WHERE ROWID=7")),
                 QStringLiteral("0"));
        QVERIFY(sql->Execute(QStringLiteral("DELETE FROM clientdata")).isValid());
        QCOMPARE(sql->handed, QList<QStringList>{{QStringLiteral("CLIENTDATA")}});
    }

    // The transaction guard keeps a change only when committed: a scope left
    // early undoes it, and the change watcher hears only of the kept one.
    void transactionGuardUndoesUnlessCommitted_data() {
        // One row commits inside the guard's scope; the other leaves the scope without committing.
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("left without a commit") << false;
    }
    void transactionGuardUndoesUnlessCommitted() {
        QFETCH(bool, commit);
        sql->ExecuteCleanup(QStringLiteral("DELETE FROM dir WHERE ROWID=8"));
        sql->handed.clear();
        {
            // The guard opens a transaction when constructed, and while it is open the connection
            // reports that it holds a transaction or lock.
            CxSQLTransaction transaction(sql.get());
            QVERIFY(transaction.IsOpen());
            QVERIFY(sql->HoldsTransactionOrLock());
            QVERIFY(sql->Execute(QStringLiteral("INSERT INTO dir (ROWID) VALUES (8)")).isValid());
            if (commit)
                QVERIFY(transaction.Commit());
            // After Commit the guard is closed; without it the guard stays open until its
            // destructor undoes the insert.
            QCOMPARE(transaction.IsOpen(), !commit);
        }
        // Either way nothing is held once the guard's scope has ended.
        QVERIFY(!sql->HoldsTransactionOrLock());
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM dir WHERE ROWID=8")),
                 commit ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(sql->handed.isEmpty(), !commit);
    }

    // A read snapshot sees the database as it was when it began.
    void readSnapshotSeesOneState() {
        // Row 9 is removed first, so the snapshot starts by seeing none.
        sql->ExecuteCleanup(QStringLiteral("DELETE FROM dir WHERE ROWID=9"));
        // The ReadSnapshot mode opens a read transaction that sees one state of the data
        // throughout.
        CxSQLTransaction snapshot(sql.get(), CxSQLTransaction::ReadSnapshot);
        QVERIFY(snapshot.IsOpen());
        QCOMPARE(TestDatabase::ResultRows(
                     sql->Execute(QStringLiteral("SELECT COUNT(*) FROM dir WHERE ROWID=9"))),
                 QStringLiteral("0"));
        // Another connection inserts row 9 and commits, but the snapshot still counts 0; the row
        // stays in dir afterwards.
        db->Exec(QStringLiteral("INSERT INTO dir (ROWID) VALUES (9)"));
        QCOMPARE(TestDatabase::ResultRows(
                     sql->Execute(QStringLiteral("SELECT COUNT(*) FROM dir WHERE ROWID=9"))),
                 QStringLiteral("0"));
    }

    // With no connection the guard is never open, Commit fails, and Rollback reports success even
    // with no error pointer.
    void transactionGuardWithoutConnection() {
        CxSQLTransaction transaction(nullptr);
        QVERIFY(!transaction.IsOpen());
        QVERIFY(!transaction.Commit());
        QVERIFY(transaction.Rollback(nullptr));
    }

    // Cyrillic text with guillemets and an en dash must read back unchanged; the id pointer
    // receives the insert id.
    void cyrillicRoundTrip() {
        const QString text = QStringLiteral("Пункт «Север» – ёж");
        qint64 id = 0;
        QVERIFY(
            sql->Execute(
                   QStringLiteral("INSERT INTO dir (ROWID, cString) VALUES (42, '%1')").arg(text),
                   &id)
                .isValid());
        CxResult res = sql->Execute(QStringLiteral("SELECT cString FROM dir WHERE ROWID=42"));
        QVERIFY(res.FetchRow());
        QCOMPARE(res.SFieldValue(QStringLiteral("cString")), text);
    }

    // The session keeps its non-strict rules for dates and numbers, as the
    // stored data expects.
    void sessionIsNotStrict() {
        // Reads sql_mode through db's connection: only NO_ENGINE_SUBSTITUTION, with no strict
        // mode.
        QCOMPARE(db->Scalar(QStringLiteral("SELECT @@SESSION.sql_mode")),
                 QStringLiteral("NO_ENGINE_SUBSTITUTION"));
        QVERIFY(sql->Execute(QStringLiteral("CREATE TABLE lax (n int, d date, c varchar(5))"))
                    .isValid());
        // Without strict mode bad values are stored, not refused: '' and '12x' become 0 and 12,
        // and '' and '2020-13-45' become the zero date.
        QVERIFY(sql->Execute(
                       QStringLiteral("INSERT INTO lax (n,d) VALUES ('',''),('12x','2020-13-45')"))
                    .isValid());
        // Rows joins columns with '|' and rows with ';', ordered by n.
        QCOMPARE(db->Rows(QStringLiteral("SELECT n,d FROM lax ORDER BY n")),
                 QStringLiteral("0|0000-00-00;12|0000-00-00"));
    }

    // Every value either arrives as it was written or is refused with the
    // column named, and then nothing of the statement is written; the same
    // inside a transaction and under LOCK TABLES.
    void writesAreKeptOrRefused_data() {
        // Each row is a column, a value and whether that value must be stored exactly or refused
        // as a whole.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("kept");
        const QString emoji = QString::fromUtf8("Привет 😀");
        // Each value goes into every one of the three columns, so each column gets seven rows.
        const struct {
            const char* name;
            QString value;
        } values[] = {
            {"quotes", QStringLiteral("O'Hara \"x\"")},
            {"backslash", QStringLiteral("a\\b\\")},
            {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
            {"Cyrillic", QStringLiteral("Пункт «Север» – ёж")},
            {"emoji", emoji},
            {"300 characters", QString(300, u'ж')},
            {"70000 characters", QString(70000, u'x')},
        };
        // utf8 varchar(255), ucs2 varchar(255), utf8 text (65535 bytes)
        for (const char* column : {"cUtf8", "cUcs2", "cText"}) {
            // Row names come out as the column then the value's name, for example "cUcs2 emoji".
            for (const auto& v : values) {
                const QString c = QString::fromLatin1(column);
                // For example, 300 letters ж exceed 255 characters, so they are refused by the two
                // varchar columns but kept in cText (600 bytes); 70000 x exceed 65535 bytes, so
                // every column refuses them.
                const bool tooLong = (v.value.size() > 255 && c != QLatin1String("cText")) ||
                                     v.value.toUtf8().size() > 65535;
                // The emoji is refused in every column, since utf8 and ucs2 as used here cannot
                // hold a four-byte character.
                const bool kept = !tooLong && v.value != emoji;
                QTest::addRow("%s %s", column, v.name) << c << v.value << kept;
            }
        }
    }
    // Values appended to a statement as bytes come back from the server byte
    // for byte, whatever quotes, escapes or multi-byte letters they hold.
    void byteLiteralsReadBack_data() {
        // Each row is a byte string that goes through AppendSQLLiteral and must come back
        // unchanged.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("plain") << QByteArray("abc 123");
        QTest::newRow("quotes") << QByteArray("O'Brien \"x\" ''");
        QTest::newRow("backslashes") << QByteArray("a\\b\\\\ \\'");
        QTest::newRow("line ends") << QByteArray("one\r\ntwo\nthree\r");
        // The explicit length 4 keeps the NUL byte, which a plain C string would cut off.
        QTest::newRow("NUL and Ctrl-Z") << QByteArray("a\0b\x1a", 4);
        QTest::newRow("cyrillic") << QStringLiteral("Клиент «ёлка»'\\").toUtf8();
        // A quote first and a backslash last, so escaping must work at both ends of the literal.
        QTest::newRow("escape at both ends") << QByteArray("'middle\\");
    }
    void byteLiteralsReadBack() {
        QFETCH(QByteArray, text);
        // The table is dropped and recreated for each row, so the SELECT below returns that row's
        // value alone.
        sql->ExecuteCleanup(QStringLiteral("DROP TABLE IF EXISTS literal"));
        QVERIFY(
            sql->Execute(QStringLiteral("CREATE TABLE literal (c text CHARSET utf8)")).isValid());
        QByteArray statement("INSERT INTO literal VALUES (");
        // AppendSQLLiteral appends the bytes as a quoted SQL literal; the statement is then sent
        // as raw bytes.
        AppendSQLLiteral(statement, text);
        statement += ')';
        QVERIFY(sql->ExecuteRaw(statement).isValid());
        CxResult res = sql->Execute(QStringLiteral("SELECT c FROM literal"));
        QVERIFY(res.FetchRow());
        // Compares the server's raw bytes with the input, so any change to encoding or escaping
        // shows up.
        QCOMPARE(res.Base()->RawTextOrEmpty(0), text);
    }
    // A name quoted for SQL names exactly that table and column, whatever
    // back-quotes, blanks or letters it holds; only plain names pass as
    // identifiers from outside.
    void namesQuotedReadBack_data() {
        // Each name is quoted by SafeSQLName and must come back exact; identifier says whether
        // IsSQLIdentifier accepts it as a plain name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("identifier");
        QTest::newRow("plain") << QStringLiteral("cName_2") << true;
        QTest::newRow("back-quote") << QStringLiteral("a`b") << false;
        QTest::newRow("back-quotes at the ends") << QStringLiteral("`x``") << false;
        // A name that would end the quoting and add statements if it were not quoted correctly.
        QTest::newRow("a statement inside") << QStringLiteral("x` INT); DROP TABLE t; --") << false;
        QTest::newRow("blank and cyrillic") << QStringLiteral("Имя клиента") << false;
        QTest::newRow("leading digit") << QStringLiteral("1st") << false;
        // 64 letters pass as a plain identifier and 65 do not, so IsSQLIdentifier limits the
        // length to 64.
        QTest::newRow("64 letters") << QString(64, u'n') << true;
        QTest::newRow("65 letters") << QString(65, u'n') << false;
    }
    // Checks IsSQLIdentifier for every row, then creates a table whose single column has this
    // name.
    void namesQuotedReadBack() {
        QFETCH(QString, name);
        QFETCH(bool, identifier);
        QCOMPARE(IsSQLIdentifier(name), identifier);
        // The 65-letter row stops after the identifier check.
        if (name.size() > 64)
            return; // the server's limit for a name
        // The table name is "q " plus at most 60 characters of the name, so it is quoted too and
        // stays within 62 characters.
        const QString table = SafeSQLName(QStringLiteral("q ") + name.left(60));
        sql->ExecuteCleanup(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        QVERIFY(
            sql->Execute(QStringLiteral("CREATE TABLE %1 (%2 INT)").arg(table, SafeSQLName(name)))
                .isValid());
        // The table is dropped when the function returns, including when a QVERIFY below returns
        // early.
        const auto drop = qScopeGuard(
            [&] { sql->ExecuteCleanup(QStringLiteral("DROP TABLE IF EXISTS ") + table); });
        CxResult columns = sql->Execute(QStringLiteral("SHOW COLUMNS FROM ") + table);
        QVERIFY(columns.FetchRow());
        // SHOW COLUMNS returns exactly one column, spelled exactly as the name.
        QCOMPARE(columns.SFieldValue(0), name);
        QVERIFY(!columns.FetchRow());
    }
    // A date written for SQL is that date whatever the session's formats.
    void datesReadBack() {
        // Includes a leap day, so the date literal must be correct for 29 February.
        for (const QDate& date : {QDate(2012, 1, 1), QDate(1999, 12, 31), QDate(2024, 2, 29)}) {
            // DATE_FORMAT fixes the output form, so only the literal from DateSQL is under test,
            // not the session's date format.
            CxResult res = sql->Execute(
                QStringLiteral("SELECT DATE_FORMAT(%1,'%Y-%m-%d')").arg(DateSQL(date)));
            QVERIFY(res.FetchRow());
            QCOMPARE(res.SFieldValue(0), date.toString(Qt::ISODate));
        }
    }
    // Runs the row's value through an INSERT and an UPDATE, each alone, inside a transaction and
    // under LOCK TABLES.
    void writesAreKeptOrRefused() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, kept);
        // Gives hostile's columns the caption "Поле " plus the name without its first letter:
        // cUtf8 becomes "Поле Utf8".
        SetColumnCaptionLookup([](const QString& table, const QString& name) {
            return table == QLatin1String("hostile") ? QStringLiteral("Поле ") + name.mid(1)
                                                     : QString();
        });
        // The caption lookup is removed again even if a check returns early.
        const auto forget = qScopeGuard([] { SetColumnCaptionLookup({}); });
        sql->ExecuteCleanup(QStringLiteral("DROP TABLE IF EXISTS hostile"));
        QVERIFY(sql->Execute(QStringLiteral("CREATE TABLE hostile (ROWID int PRIMARY KEY, cUtf8 "
                                            "varchar(255) CHARSET utf8, cUcs2 varchar(255) "
                                            "CHARSET ucs2, cText text CHARSET utf8)"))
                    .isValid());
        // Row 1 starts with 'before' in the tested column, so a refused UPDATE can be told apart
        // from a stored one.
        QVERIFY(
            sql->Execute(
                   QStringLiteral("INSERT INTO hostile (ROWID,%1) VALUES (1,'before')").arg(column))
                .isValid());
        // SafeSQL quotes the value as a literal, which both statements then use.
        const QString literal = SafeSQL(value);
        const QStringList statements{
            QStringLiteral("INSERT INTO hostile (ROWID,%1) VALUES (2,%2)").arg(column, literal),
            QStringLiteral("UPDATE hostile SET %1=%2 WHERE ROWID=1").arg(column, literal)};
        for (const QString& write : statements) {
            for (const char* mode : {"alone", "transaction", "locked"}) {
                const QString how = QString::fromLatin1(mode);
                // Each pass starts the same way: no row 2, and 'before' in the column of every
                // row.
                QVERIFY(
                    sql->Execute(QStringLiteral("DELETE FROM hostile WHERE ROWID=2")).isValid());
                QVERIFY(sql->Execute(QStringLiteral("UPDATE hostile SET %1='before'").arg(column))
                            .isValid());
                if (how == QLatin1String("transaction"))
                    QVERIFY(sql->BeginTransaction());
                if (how == QLatin1String("locked"))
                    QVERIFY(sql->Execute(QStringLiteral("LOCK TABLES hostile WRITE")).isValid());
                // Clears the error list so the check below sees only this write's message.
                CTarvikApp::ClearErrorMessages();
                const CxResult res = sql->Execute(write);
                QCOMPARE(res.isValid(), kept);
                if (!kept) {
                    // The caller learns the column; the user reads its
                    // caption, never the column's name.
                    QCOMPARE(res.Error().column, column);
                    // For cUcs2 this is "Поле «Поле Ucs2»": the caption inside guillemets, never
                    // the column's own name.
                    const QString said = QStringLiteral("Поле «Поле %1»").arg(column.mid(1));
                    QVERIFY2(res.Error().text.startsWith(said), qPrintable(res.Error().text));
                    QVERIFY2(!res.Error().text.contains(QStringLiteral("«") + column),
                             qPrintable(res.Error().text));
                    QVERIFY(CTarvikApp::GetErrorMessages().join(u'\n').contains(said));
                    QVERIFY(sql->GetSqlErrorString().contains(said));
                }
                if (how == QLatin1String("transaction")) {
                    // A refusal undoes the whole transaction, whose later
                    // statements fail to its end: no half of it is committed.
                    QCOMPARE(sql->Execute(QStringLiteral("INSERT INTO hostile (ROWID) VALUES (3)"))
                                 .isValid(),
                             kept);
                    QCOMPARE(sql->CommitTransaction(), kept);
                    QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM hostile WHERE "
                                                       "ROWID=3")),
                             kept ? QStringLiteral("1") : QStringLiteral("0"));
                    // Removes row 3 so the next mode starts without it.
                    QVERIFY(sql->Execute(QStringLiteral("DELETE FROM hostile WHERE ROWID=3"))
                                .isValid());
                }
                if (how == QLatin1String("locked")) {
                    // The table lock holds after the write: another table is still out of reach.
                    QVERIFY(!sql->Execute(QStringLiteral("SELECT * FROM dir")).isValid());
                    QVERIFY(sql->Execute(QStringLiteral("UNLOCK TABLES")).isValid());
                }
                const QString expected = kept ? value : QStringLiteral("before");
                // The INSERT writes row 2 and the UPDATE row 1.
                const int row = write.startsWith(QLatin1String("INSERT")) ? 2 : 1;
                CxResult back = sql->Execute(
                    QStringLiteral("SELECT %1 FROM hostile WHERE ROWID=%2").arg(column).arg(row));
                // A refused INSERT leaves no row 2 to read.
                if (!kept && row == 2) {
                    QVERIFY2(!back.FetchRow(), qPrintable(how + u' ' + write.left(40)));
                    continue;
                }
                QVERIFY(back.FetchRow());
                QVERIFY2(back.SFieldValue(0) == expected, qPrintable(how + u' ' + write.left(40)));
            }
        }
        QCOMPARE(db->Scalar(QStringLiteral("SELECT @@SESSION.autocommit")), QStringLiteral("1"));
    }

    // The first auto-increment id is 1; a failed insert sets the id to -1.
    void insertId() {
        QVERIFY(sql->Execute(QStringLiteral("CREATE TABLE ai (ROWID int AUTO_INCREMENT PRIMARY "
                                            "KEY, v int)"))
                    .isValid());
        qint64 id = 0;
        QVERIFY(sql->Execute(QStringLiteral("INSERT INTO ai (v) VALUES (1)"), &id).isValid());
        QCOMPARE(id, 1);
        QVERIFY(!sql->Execute(QStringLiteral("INSERT INTO nosuch (v) VALUES (1)"), &id).isValid());
        QCOMPARE(id, -1);
    }

    // Each row is a connection that must fail, the error code it must give, and text the message
    // must contain.
    void errorCodes_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("socket");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("mustContain");
        // An unknown database gives code 3 and names the database; an unreachable socket gives
        // code 5 and shows its path in guillemets.
        QTest::newRow("unknown database") << "kt_no_such_db"
                                          << "" << 3 << "kt_no_such_db";
        QTest::newRow("no server")
            << ""
            << "/nonexistent/mysqld.sock" << 5 << "(«/nonexistent/mysqld.sock»)";
    }
    void errorCodes() {
        QFETCH(QString, database);
        QFETCH(QString, socket);
        QFETCH(int, code);
        QFETCH(QString, mustContain);
        // ServerInfo points at the test server; the row sets the database name, and the socket
        // only when the row gives one.
        SQLConnectXML info = TestDatabase::ServerInfo();
        info.put_Database(database);
        if (!socket.isEmpty())
            info.put_Socket(socket);
        CxMySQL other;
        QVERIFY(!other.Connect(&info));
        QCOMPARE(other.GetErrorCode(), code);
        // The message starts with SQLErrorText for the code, and the details follow on the next
        // line.
        QVERIFY(other.GetSqlErrorString().startsWith(SQLErrorText(code) + u'\n'));
        QVERIFY(other.GetSqlErrorString().contains(mustContain));
        // Not the client library's English.
        QVERIFY2(!other.GetSqlErrorString().contains(QStringLiteral("connect")),
                 qPrintable(other.GetSqlErrorString()));
        QVERIFY(!CTarvikApp::GetErrorMessages().isEmpty());
    }

    // A syntax error has no code of its own, so the code is -1 and the message ends with the
    // server's number 1064.
    void unknownCodeNamesMySQLNumber() {
        QVERIFY(!sql->Execute(QStringLiteral("SELEKT 1")).isValid());
        QCOMPARE(sql->GetErrorCode(), -1);
        QVERIFY(sql->GetSqlErrorString().endsWith(QStringLiteral("Код ошибки MySQL: 1064")));
    }

    // What the user reads of a server's refusal: Russian first, the
    // server's words after it (their control and direction characters
    // shown, not obeyed), never the statement.
    void serverErrorsReadInRussian_data() {
        // Each row is a server error number and words, the Russian text must start with lead, and
        // it must contain shownWords; an empty shownWords means no server words at all.
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("shownWords");
        const QString deadlock =
            QStringLiteral("Deadlock found when trying to get lock; try restarting transaction");
        QTest::newRow("deadlock victim")
            << 1213u << deadlock << QStringLiteral("Сервер базы данных отменил транзакцию")
            << deadlock;
        const QString wait =
            QStringLiteral("Lock wait timeout exceeded; try restarting transaction");
        QTest::newRow("lock wait victim")
            << 1205u << wait << QStringLiteral("Сервер базы данных не дождался данных") << wait;
        const QString interrupted = QStringLiteral("Query execution was interrupted");
        QTest::newRow("interrupted")
            << 1317u << interrupted << QStringLiteral("Запрос к базе данных прерван.")
            << interrupted;
        // For a lost connection only the Russian text appears, without the client library's words.
        const QString lost = QStringLiteral("Lost connection to server during query");
        // The client library's words stay out of what the user reads.
        QTest::newRow("lost") << 2013u << lost << SQLErrorText(SQLERR_CONNECTION_LOST) << QString();
        // Only the socket path is kept from the client's words, on its own line and in guillemets.
        QTest::newRow("no server at the socket")
            << 2002u
            << QStringLiteral("Can't connect to local server through socket '/run/x.sock' (2)")
            << SQLErrorText(SQLERR_CANT_CONNECT) << QStringLiteral("\n(«/run/x.sock»)");
        const QString killed = QStringLiteral("Connection was killed");
        QTest::newRow("killed") << 1927u << killed << SQLErrorText(SQLERR_CONNECTION_LOST)
                                << killed;
        const QString untrusted =
            QStringLiteral("SSL connection error: self-signed certificate in certificate chain");
        // A certificate problem shows its Russian sentence alone.
        QTest::newRow("certificate not trusted")
            << 2026u << untrusted
            << QStringLiteral("Сертификат сервера базы данных не признан доверенным") << QString();
        const QString unsupported =
            QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it");
        QTest::newRow("no encryption offered")
            << 2026u << unsupported << QStringLiteral("Сервер базы данных не предлагает шифрования")
            << QString();
        QTest::newRow("unknown kind")
            << 1064u << QStringLiteral("You have an error in your SQL syntax")
            << QStringLiteral("Сервер базы данных не выполнил запрос.")
            << QStringLiteral("You have an error in your SQL syntax");
        const QString missing = QStringLiteral("Table 'k.clientdata' doesn't exist");
        QTest::newRow("missing table")
            << 1146u << missing << QStringLiteral("Сервер базы данных не нашел данных") << missing;
        const QString denied =
            QStringLiteral("Access denied for user 'u'@'localhost' to database 'kelda_new'");
        // A refusal's sentence says it whole: the server's English goes to the
        // program's log.
        QTest::newRow("no right to make the database")
            << 1044u << denied << QStringLiteral("Пользователю, под которым программа")
            << QString();
        QTest::newRow("login refused")
            << 1045u
            << QStringLiteral("Access denied for user 'nobody'@'localhost' (using "
                              "password: YES)")
            << QStringLiteral("Сервер базы данных не принял имя пользователя или пароль.")
            << QString();
        const QString badName = QStringLiteral("Incorrect database name 'k_very_long'");
        QTest::newRow("database name the server refuses")
            << 1102u << badName
            << QStringLiteral("Сервер базы данных не принимает такое имя базы данных") << badName;
        // The direction mark and the carriage return inside a typed value are shown as [U+202E]
        // and [U+000D] rather than acted on.
        QTest::newRow("direction mark in a typed value")
            << 1062u << QStringLiteral("Duplicate entry 'ab\u202Ecd\r' for key 'cCode'")
            << QStringLiteral("Такая запись уже есть")
            << QStringLiteral("Duplicate entry 'ab[U+202E]cd[U+000D]' for key 'cCode'");
        // The server ended under the TLS layer: a lost connection, not a
        // failed encryption; a missing authority's file is named.
        QTest::newRow("server ended under TLS")
            << 2026u << QStringLiteral("TLS/SSL error: unexpected eof while reading")
            << SQLErrorText(SQLERR_CONNECTION_LOST) << QString();
        // A missing authority's file is named by its path.
        QTest::newRow("certificate authority's file missing")
            << 2026u << QStringLiteral("TLS/SSL error: No such file or directory (2) '/нет/центр'")
            << QStringLiteral("Не найден файл центра сертификации") << QStringLiteral("/нет/центр");
    }
    // Calls ServerErrorText directly with the row's code and words, with no server involved.
    void serverErrorsReadInRussian() {
        QFETCH(uint, code);
        QFETCH(QString, words);
        QFETCH(QString, lead);
        QFETCH(QString, shownWords);
        const QString text = ServerErrorText(code, words);
        QVERIFY2(text.startsWith(lead), qPrintable(text));
        QVERIFY2(text.contains(shownWords), qPrintable(text));
        // Without the server's words the text is Russian alone.
        if (shownWords.isEmpty())
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(text));
        // The raw direction mark and carriage return never appear in the text.
        QVERIFY(!text.contains(QChar(0x202E)) && !text.contains(u'\r'));
    }
    // The refused statement's text, with its table name, must not appear in the description; it
    // starts with the Russian lead.
    void refusalOmitsTheStatement() {
        CxResult r = sql->Execute(QStringLiteral("SELECT * FROM kt_no_such_table_secret"));
        QVERIFY(!r.isValid());
        QVERIFY(!DescribeSQLError(r.Error()).contains(QStringLiteral("SELECT")));
        QVERIFY(DescribeSQLError(r.Error()).startsWith(QStringLiteral("Сервер базы данных")));
    }

    // GET_LOCK nests on MariaDB: the connection's own count must free the lock
    // after the outermost Unlock, and another connection must wait meanwhile.
    void namedLockNests() {
        // A second session of the same database competes for the same named lock.
        CxMySQL other;
        SQLConnectXML info = db->Info();
        QVERIFY(other.Connect(&info));
        // sql takes the lock twice with a 10-second wait, and other fails to get it without
        // waiting.
        QVERIFY(sql->Lock(10));
        QVERIFY(sql->Lock(10));
        QVERIFY(!other.Lock(0));
        // After the first Unlock the count is 1 and the lock is still sql's.
        sql->Unlock();
        QVERIFY(!other.Lock(0));
        sql->Unlock();
        // The second Unlock frees it, and other gets it at once.
        QVERIFY(other.Lock(0));
        other.Unlock();
        // HoldsDbLock checks from db's side whether anyone holds the database's lock.
        QVERIFY(!db->HoldsDbLock());
        {
            // The guard takes the lock with a 5-second wait and frees it when its scope ends.
            CxSQLLockGuard guard(sql.get(), 5);
            QVERIFY(guard.Locked());
            QVERIFY(db->HoldsDbLock());
        }
        QVERIFY(!db->HoldsDbLock());

        // A connection that closes gives the lock back before Close returns,
        // not when the server gets round to the ended session.
        QVERIFY(other.Lock(5));
        other.Close();
        QVERIFY(!db->HoldsDbLock());
        // Unlock without the lock (gone with a closed or lost session) does nothing.
        other.Unlock();
    }

    // "dblock" is the database's: work in another database of the server
    // does not wait for it.
    void namedLockIsTheDatabases() {
        // A second test database "conn2": its lock is taken while sql holds the first one's.
        TestDatabase second(QStringLiteral("conn2"));
        CxMySQL elsewhere;
        SQLConnectXML info = second.Info();
        QVERIFY(elsewhere.Connect(&info));
        QVERIFY(sql->Lock(10));
        QVERIFY(elsewhere.Lock(0));
        QVERIFY(db->HoldsDbLock());
        QVERIFY(second.HoldsDbLock());
        elsewhere.Unlock();
        sql->Unlock();
        QVERIFY(!db->HoldsDbLock());
    }

    // A clone given up inside its transaction (a long job the user stopped)
    // ends at once, its ROLLBACK answering done with nothing on the error
    // list; the server undoes the transaction before it lets the clone's
    // named lock go, and nobody sees its writes. The program's own
    // connection is never given up.
    void abandonedCloneLeavesTheUndoingToTheServer() {
        // Abandon refuses the program's own connection and leaves it connected.
        QVERIFY(!sql->Abandon());
        QVERIFY(sql->IsConnected());
        // Clone(nullptr) opens another session to the database of sql.
        std::unique_ptr<CxSQL> clone(sql->Clone(nullptr));
        QVERIFY(clone);
        // The clone needs its own announcement; the "*" one covers sql only.
        const CxSQLWrites cloneWrites(clone.get(), {QStringLiteral("clientdata")});
        // The clone holds the named lock while its transaction is open.
        QVERIFY(clone->Lock(5));
        CxSQLTransaction transaction(clone.get());
        QVERIFY(transaction.IsOpen());
        QVERIFY(clone->Execute(QStringLiteral("INSERT INTO clientdata VALUES (77)")).isValid());
        // Abandon ends the clone's session with the transaction still open.
        QVERIFY(clone->Abandon());
        QVERIFY(!clone->IsConnected());
        QString error;
        // Rolling back after Abandon succeeds with no error text and nothing on the error list.
        QVERIFY(transaction.Rollback(&error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(CTarvikApp::GetErrorMessages().isEmpty(),
                 qPrintable(CTarvikApp::GetErrorMessages().join(u'\n')));
        // Waits for the server to have undone the transaction.
        CxMySQL other;
        SQLConnectXML info = db->Info();
        QVERIFY(other.Connect(&info));
        // Waits up to 60 seconds for the lock; the server frees it only after undoing the clone's
        // transaction, so the count read next is 0.
        QVERIFY(other.Lock(60));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdata WHERE ROWID=77")),
                 QStringLiteral("0"));
        other.Unlock();
    }

    // KILL QUERY stops only the running statement; KILL ends the whole session.
    void cloneStoppedOrLost_data() {
        QTest::addColumn<QString>("kill");
        QTest::addColumn<bool>("lost");
        QTest::newRow("statement stopped") << QStringLiteral("KILL QUERY ") << false;
        QTest::newRow("session ended") << QStringLiteral("KILL ") << true;
    }

    // A clone's statement stopped on purpose (a stopped report build) fails
    // with a Russian reason and nothing on the error list. A clone whose
    // session the server ended says nothing on the channel of the program's
    // connection and does not connect again: its work ends there, and its
    // later statements fail at once; its text is listed for translation
    // once shown, and translated.
    void cloneStoppedOrLost() {
        QFETCH(QString, kill);
        QFETCH(bool, lost);
        // Translations go to a file in a temporary folder; the guard puts back the default store
        // and reloads it.
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("translations.tsv")));
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        // Listens on the connection channel; a notice there from the clone fails the test at the
        // end.
        class Recorder : public CxNotifyProcessor {
        public:
            Recorder() { RequestForNotify(QLatin1String(kSQLConnectionChannel), QString()); }
            void OnNotify(const QString&, const QString& message) override { notices << message; }
            QStringList notices;
        } recorder;
        std::unique_ptr<CxSQL> clone(sql->Clone(nullptr));
        QVERIFY(clone);
        CxResult id = clone->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(id.FetchRow());
        const QString session = id.SFieldValue(0);
        // sql locks dir for writing, so the clone's SELECT on dir blocks until the kill.
        QVERIFY(sql->Execute(QStringLiteral("LOCK TABLES dir WRITE")).isValid());
        CxResult waited;
        // The clone's blocked statement runs on its own thread while the main thread kills it.
        std::thread waiting(
            [&] { waited = clone->Execute(QStringLiteral("SELECT COUNT(*) FROM dir")); });
        // Waits until the clone's session is shown running a statement, so the kill lands on the
        // blocked SELECT.
        QVERIFY(WaitUntil([&] {
            return db->Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                             "WHERE ID=%1 AND INFO IS NOT NULL")
                                  .arg(session)) == QLatin1String("1");
        }));
        // Returns the dictionary entries that contain the lost-work phrase; there must be none
        // before the kill.
        const auto listed = [] {
            QStringList texts;
            for (const CxTrEntry& entry : CxTrDictionary::Entries())
                if (entry.text.contains(QStringLiteral("эта работа прервана")))
                    texts << entry.text;
            return texts;
        };
        QCOMPARE(listed(), QStringList());
        // The kill is sent through db's connection, adding the clone's session id to "KILL " or
        // "KILL QUERY ".
        db->Exec(kill + session);
        waiting.join();
        // Frees dir again for the later test functions.
        QVERIFY(sql->Execute(QStringLiteral("UNLOCK TABLES")).isValid());
        QVERIFY(!waited.isValid());
        // KILL QUERY leaves the clone connected; KILL leaves it disconnected.
        QCOMPARE(clone->IsConnected(), !lost);
        // After a lost session the next statement fails at once and the clone stays disconnected.
        CxResult after = clone->Execute(QStringLiteral("SELECT 1"));
        if (lost) {
            QVERIFY(!after.isValid());
            QVERIFY(!clone->IsConnected());
            const QString text = after.Error().text;
            QVERIFY2(text.contains(QStringLiteral("эта работа прервана")), qPrintable(text));
            // The text passed through the translation: «Перевод текстов»
            // lists it once shown, and a translation kept for it shows in
            // its place, made on a work's thread as a build makes it.
            QCOMPARE(listed(), QStringList{text});
            // Collects every context the text was stored under, so the translation set below
            // covers them all.
            QStringList contexts;
            for (const CxTrEntry& entry : CxTrDictionary::Entries())
                if (entry.text == text)
                    contexts << entry.context;
            QString error;
            const QString translated = QStringLiteral("Перевод: ") + text;
            QVERIFY2(CxTrDictionary::SetTranslation(contexts, text, translated, &error),
                     qPrintable(error));
            // After reloading, the clone's failure text on a new thread comes back in the
            // translated form.
            QVERIFY2(CxTrDictionary::Load(&error), qPrintable(error));
            CxResult again;
            std::thread work([&] { again = clone->Execute(QStringLiteral("SELECT 1")); });
            work.join();
            QCOMPARE(again.Error().text, translated);
        } else {
            // A statement stopped by KILL QUERY fails with the Russian "interrupted" lead and
            // nothing on the error list, and the clone's next statement works.
            QVERIFY2(waited.Error().text.startsWith(QStringLiteral("Запрос к базе данных прерван")),
                     qPrintable(waited.Error().text));
            QVERIFY2(CTarvikApp::GetErrorMessages().isEmpty(),
                     qPrintable(CTarvikApp::GetErrorMessages().join(u'\n')));
            QVERIFY(after.isValid());
        }
        // Delivers queued notifications before checking that the recorder received none.
        QCoreApplication::processEvents();
        QVERIFY2(recorder.notices.isEmpty(), qPrintable(recorder.notices.join(u' ')));
    }

    // A server that takes the connection and never answers: the connection
    // gives up after its time limit instead of waiting without end (without
    // one, Connect would not come back, and the test's own time limit fails
    // it).
    void silentServerTimesOut() {
        // A loopback listener on a port the system picks, which never accepts or answers.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The system completes the handshake without accept, so the client connects and then waits
        // for a greeting that never comes.
        QCOMPARE(listen(listener, 4), 0);
        socklen_t length = sizeof address;
        // Reads back the port the system chose for the listener.
        QCOMPARE(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

        SQLConnectXML info;
        info.put_Server(QStringLiteral("127.0.0.1"));
        info.put_Port(QString::number(ntohs(address.sin_port)));
        info.put_User(QStringLiteral("root"));
        CxMySQL silent;
        CxMySQL::Timeouts timeouts;
        // A one-second connect limit bounds that wait.
        timeouts.connect = 1;
        silent.SetTimeouts(timeouts);
        QVERIFY(!silent.Connect(&info));
        // The listener is closed only after Connect has given up.
        close(listener);
        QVERIFY(!silent.IsConnected());
        QVERIFY(!silent.GetSqlErrorString().isEmpty());
        // The failed connection refuses statements.
        QVERIFY(!silent.Execute(QStringLiteral("SELECT 1")).isValid());
    }

    // The login and every row travel encrypted whenever the server offers
    // it (the test server has a certificate of its own). With the file of
    // the authority that signed the server's certificate the connection is
    // verified; with another authority it is refused, never made in clear.
    void encryptedWheneverOffered() {
        // Without an authority's file, the connection uses encryption because the test server
        // offers it.
        SQLConnectXML info = TestDatabase::ServerInfo();
        CxMySQL offered;
        QVERIFY(offered.Connect(&info));
        QVERIFY(!offered.Cipher().isEmpty());
        // The cipher reported by the connection matches what the server reports for the session.
        CxResult status = offered.Execute(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        QVERIFY(status.FetchRow());
        QCOMPARE(status.SFieldValue(1), offered.Cipher());

        // With the authority that signed the server's certificate the connection is verified and
        // still encrypted.
        info.put_SslCa(TestDatabase::ServerAuthority());
        CxMySQL verified;
        QVERIFY2(verified.Connect(&info), qPrintable(verified.GetSqlErrorString()));
        QVERIFY(!verified.Cipher().isEmpty());

        QTemporaryDir dir;
        // An authority that did not sign the server's certificate makes Connect fail without
        // falling back to plain text.
        const QString other = TestDatabase::MakeOtherAuthority(dir.path());
        QVERIFY(!other.isEmpty());
        info.put_SslCa(other);
        CxMySQL refused;
        QVERIFY(!refused.Connect(&info));
        QVERIFY(refused.Cipher().isEmpty());

        // An authority's file that is not there is named.
        const QString missing = dir.filePath(QStringLiteral("нет.pem"));
        // A path that does not exist must be named in the message that starts with the Russian
        // sentence.
        info.put_SslCa(missing);
        CxMySQL noAuthority;
        QVERIFY(!noAuthority.Connect(&info));
        const QString said = noAuthority.GetSqlErrorString();
        QVERIFY2(said.startsWith(QStringLiteral("Не найден файл центра сертификации")) &&
                     said.contains(missing),
                 qPrintable(said));
        // Clears the messages the refused connections added.
        CTarvikApp::ClearErrorMessages();
    }

    // A clone lists at least dir and clientdata, then renames clientdata to clientdata2, which the
    // shared database keeps afterwards.
    void cloneAndListTables() {
        std::unique_ptr<CxSQL> clone(sql->Clone(nullptr));
        QVERIFY(clone);
        QStringList tables;
        QVERIFY(clone->ListTables(tables));
        QVERIFY(tables.size() >= 2);
        QVERIFY(tables.contains(QStringLiteral("dir")));
        // The rename's written table is the new name, so that is the one announced.
        const CxSQLWrites cloneWrites(clone.get(), {QStringLiteral("clientdata2")});
        QVERIFY(clone->RenameTable(QStringLiteral("clientdata"), QStringLiteral("clientdata2")));
        clone->ListTables(tables);
        QVERIFY(tables.contains(QStringLiteral("clientdata2")));
        // A socket path that does not exist makes Clone return no connection.
        SQLConnectXML bad = TestDatabase::ServerInfo();
        bad.put_Socket(QStringLiteral("/nonexistent/s"));
        QVERIFY(!sql->Clone(&bad));
    }

    // SplitScript splits on semicolons outside literals and comments, drops the comments and the
    // empty statement between ";;", and trims what is left.
    void multiQuerySplitsOutsideQuotes() {
        const QStringList parts =
            CxSQL::SplitScript(QStringLiteral("INSERT INTO dir VALUES (1,'a;b'); -- note; here\n"
                                              "/* c; */ INSERT INTO dir VALUES (2,'it''s;');;"));
        QCOMPARE(parts, (QStringList{QStringLiteral("INSERT INTO dir VALUES (1,'a;b')"),
                                     QStringLiteral("INSERT INTO dir VALUES (2,'it''s;')")}));
        // MultiQuery runs the parts in order, leaving dir with only row 3.
        QVERIFY(
            sql->MultiQuery(QStringLiteral("DELETE FROM dir; INSERT INTO dir VALUES (3,'x');")));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM dir")), QStringLiteral("1"));
        // With BAD in the middle MultiQuery returns false, and the insert after it never reaches
        // the table.
        QVERIFY(!sql->MultiQuery(QStringLiteral("INSERT INTO dir VALUES (4,'y'); BAD; "
                                                "INSERT INTO dir VALUES (5,'z')")));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM dir WHERE ROWID=5")),
                 QStringLiteral("0"));
    }
};

// Creates a QCoreApplication with no GUI and runs the test slots in declared order.
QTEST_GUILESS_MAIN(TestMySQLConnection)
#include "test_mysql_connection.moc"
