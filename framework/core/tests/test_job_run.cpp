// A long job as the window sees it, on a real server: a step's text that
// came right after another (and so was held back, the window needing no more
// than the eye follows) reaches the window while the work waits in a long
// statement, not with the work's next step minutes later; the user's stop
// ends the work's statement, or its session where the work asked.
#include "framework/core/job_run.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <QThread>
#include <memory>

class TestJobRun : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;

private slots:
    void initTestCase() { m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("jobrun")); }
    void cleanupTestCase() { m_db.reset(); }

    void heldStepTextReachesTheWindowWhileTheWorkWaits() {
        CxJobRun run(m_db->Connection());
        QString shown;
        bool ended = false;
        connect(&run, &CxJobRun::progressStep, this, [&](const QString& text, int) {
            if (!text.isEmpty())
                shown = text;
        });
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [](CxSQL*, CvProgress* progress, CxJobLog*, QString*) {
                progress->Step(QStringLiteral("Клиенты"), 1);
                progress->Step(QStringLiteral("Визиты. Материалы"), 0);
                // A statement that waits until the user stops it.
                while (!progress->IsCancelled())
                    QThread::msleep(5);
                return false;
            },
            QStringLiteral("нет соединения"));
        const bool reached =
            QTest::qWaitFor([&] { return shown == QStringLiteral("Визиты. Материалы"); });
        run.Cancel();
        QVERIFY(QTest::qWaitFor([&] { return ended; }));
        QVERIFY2(reached, qPrintable(shown));
    }

    // The user's stop during a statement: the statement alone, or, for work
    // that asked (its statement would take long to undo), the whole session,
    // whose transaction the server undoes as it goes. Either way the error
    // list tells nothing of a lost connection: the stop was the user's.
    void stopEndsTheStatementOrTheSession_data() {
        QTest::addColumn<bool>("whole");
        QTest::newRow("the statement") << false;
        QTest::newRow("the session, as the work asked") << true;
    }
    void stopEndsTheStatementOrTheSession() {
        QFETCH(bool, whole);
        m_db->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS stopped (n INT) ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("DELETE FROM stopped"));
        m_db->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS held (n INT) ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("INSERT INTO held SELECT 1 FROM DUAL WHERE NOT EXISTS "
                                  "(SELECT * FROM held)"));
        // The work's statement waits for a row this connection holds, until
        // the stop.
        m_db->Exec(QStringLiteral("START TRANSACTION"));
        m_db->Exec(QStringLiteral("SELECT * FROM held FOR UPDATE"));
        static_cast<void>(CTarvikApp::TakeErrorMessages());
        CxJobRun run(m_db->Connection());
        bool ended = false, waiting = false, failed = false, connected = false;
        qint64 session = 0;
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [&](CxSQL* sql, CvProgress*, CxJobLog*, QString*) {
                CxResult id = sql->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
                if (id.FetchRow())
                    session = id.SFieldValue(0).toLongLong();
                const CxSQLWrites writes(sql, {QStringLiteral("stopped")});
                CxSQLTransaction transaction(sql);
                static_cast<void>(sql->Execute(QStringLiteral("INSERT INTO stopped VALUES (1)")));
                if (whole)
                    CxJobRun::EndSessionOnStop(sql);
                waiting = true;
                failed = !sql->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")).isValid();
                connected = sql->IsConnected();
                transaction.Rollback(nullptr);
                return false;
            },
            QStringLiteral("нет соединения"));
        const QString waits = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                             "WHERE ID=%1 AND INFO LIKE 'SELECT * FROM held%'");
        const bool began = QTest::qWaitFor(
            [&] { return waiting && m_db->Scalar(waits.arg(session)) == QStringLiteral("1"); });
        run.Cancel();
        const bool stopped = QTest::qWaitFor([&] { return ended; });
        m_db->Exec(QStringLiteral("ROLLBACK"));
        QVERIFY(began);
        QVERIFY(stopped);
        QVERIFY(failed);
        QCOMPARE(connected, !whole);
        QVERIFY(QTest::qWaitFor([&] {
            return m_db->Scalar(
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE ID=%1")
                           .arg(session)) == QStringLiteral("0");
        }));
        QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM stopped")), QStringLiteral("0"));
        QCOMPARE(CTarvikApp::TakeErrorMessages(), QString());
    }
};

QTEST_GUILESS_MAIN(TestJobRun)
#include "test_job_run.moc"
