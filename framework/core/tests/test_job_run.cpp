// A long job as the window sees it, on a real server: a step's text that
// came right after another (and so was held back, the window needing no more
// than the eye follows) reaches the window while the work waits in a long
// statement, not with the work's next step minutes later; the user's stop
// ends the work's statement, or its session where the work asked, on a
// session of its own (the window's connection may be busy), and is sent again
// when it did not go out; a stop of a session already gone says nothing; a test run stops at a job
// that reaches for the window's objects; work that needs no database runs without a connection.
#include "db/mysql_connection.h"
#include "framework/core/job_run.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/test_child.h"
#include "tests/support/wait.h"

#include <QPointer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

class TestJobRun : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;

    // Holds the one row of table held on the test's connection until its
    // ROLLBACK: a job's «SELECT * FROM held FOR UPDATE» waits until stopped.
    void HoldTheRow() {
        m_db->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS held (n INT) ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("INSERT INTO held SELECT 1 FROM DUAL WHERE NOT EXISTS "
                                  "(SELECT * FROM held)"));
        m_db->Exec(QStringLiteral("START TRANSACTION"));
        m_db->Exec(QStringLiteral("SELECT * FROM held FOR UPDATE"));
    }
    // The server session's statement is the one waiting for the held row.
    bool WaitsOnTheRow(qint64 session) {
        return m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                           "WHERE ID=%1 AND INFO LIKE 'SELECT * FROM held%'")
                                .arg(session)) == QStringLiteral("1");
    }
    // The user's stop pressed once the job's statement waits for the held
    // row (the row let go after), and what came of it: whether the
    // statement began waiting, and whether the job ended.
    struct Stop {
        bool began = false;
        bool ended = false;
    };
    Stop StopOnceWaiting(CxJobRun& run, const std::atomic<bool>& waiting,
                         const std::atomic<qint64>& session, const std::atomic<bool>& ended) {
        Stop stop;
        stop.began = WaitUntil([&] { return waiting.load() && WaitsOnTheRow(session.load()); });
        run.Cancel();
        stop.ended = WaitUntil([&] { return ended.load(); });
        m_db->Exec(QStringLiteral("ROLLBACK"));
        return stop;
    }
    static qint64 SessionOf(CxSQL* sql) {
        CxResult id = sql->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
        return id.FetchRow() ? id.SFieldValue(0).toLongLong() : 0;
    }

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
            WaitUntil([&] { return shown == QStringLiteral("Визиты. Материалы"); });
        run.Cancel();
        QVERIFY(WaitUntil([&] { return ended; }));
        QVERIFY2(reached, qPrintable(shown));
    }

    // Work that reads nothing of the database (a page's workbook) runs
    // without a connection, so a lost server does not stop it; its stop is
    // the flag alone.
    void workWithoutAConnection() {
        CxJobRun run(nullptr);
        run.SetNoConnection();
        std::atomic<bool> handedNone{false};
        bool ended = false;
        bool answer = false;
        connect(&run, &CxJobRun::finished, this, [&](bool ok) {
            ended = true;
            answer = ok;
        });
        run.Start(
            [&handedNone](CxSQL* sql, CvProgress* progress, CxJobLog*, QString*) {
                handedNone = sql == nullptr;
                while (!progress->IsCancelled())
                    QThread::msleep(5);
                return true;
            },
            QStringLiteral("нет соединения"));
        run.Cancel();
        QVERIFY(WaitUntil([&] { return ended; }));
        QVERIFY(handedNone);
        QVERIFY(answer);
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
        // The work's statement waits for a row this connection holds, until
        // the stop.
        HoldTheRow();
        static_cast<void>(CTarvikApp::TakeErrorMessages());
        CxJobRun run(m_db->Connection());
        // Written by the work's thread, read by the window's.
        std::atomic<bool> ended{false}, waiting{false}, failed{false}, connected{false};
        std::atomic<qint64> session{0};
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [&](CxSQL* sql, CvProgress* progress, CxJobLog*, QString*) {
                session = SessionOf(sql);
                const CxSQLWrites writes(sql, {QStringLiteral("stopped")});
                CxSQLTransaction transaction(sql);
                static_cast<void>(sql->Execute(QStringLiteral("INSERT INTO stopped VALUES (1)")));
                if (whole)
                    CxJobRun::EndSessionOnStop(progress, sql);
                waiting = true;
                failed = !sql->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")).isValid();
                connected = sql->IsConnected();
                transaction.Rollback(nullptr);
                return false;
            },
            QStringLiteral("нет соединения"));
        const Stop stop = StopOnceWaiting(run, waiting, session, ended);
        QVERIFY(stop.began);
        QVERIFY(stop.ended);
        QVERIFY(failed);
        QCOMPARE(connected.load(), !whole);
        QVERIFY(WaitUntil([&] {
            return m_db->Scalar(
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE ID=%1")
                           .arg(session.load())) == QStringLiteral("0");
        }));
        QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM stopped")), QStringLiteral("0"));
        QCOMPARE(CTarvikApp::TakeErrorMessages(), QString());
    }

    // A connection the work opens besides the run's own, told to the run
    // through the progress the work was handed, has its statement stopped
    // by the user's stop as the run's own has; once it is told gone, the
    // stops that follow put nothing on the user's list.
    void attachedConnectionIsStoppedToo() {
        HoldTheRow();
        static_cast<void>(CTarvikApp::TakeErrorMessages());
        CxJobRun run(m_db->Connection());
        std::atomic<bool> waiting{false}, failed{false}, ended{false};
        std::atomic<qint64> session{0};
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [&](CxSQL* sql, CvProgress* progress, CxJobLog*, QString*) {
                std::unique_ptr<CxSQL> other(sql->Clone(nullptr));
                if (!other)
                    return false;
                session = SessionOf(other.get());
                CxJobRun::Attach(progress, other.get());
                waiting = true;
                failed = !other->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")).isValid();
                CxJobRun::Detach(progress, other.get());
                other->Close();
                // Stops sent now find nothing of the closed connection.
                while (!progress->IsCancelled())
                    QThread::msleep(5);
                QThread::msleep(3 * CxJobRun::kInterruptAgainMs);
                return false;
            },
            QStringLiteral("нет соединения"));
        const Stop stop = StopOnceWaiting(run, waiting, session, ended);
        QVERIFY(stop.began);
        QVERIFY(stop.ended);
        QVERIFY(failed);
        QCOMPARE(CTarvikApp::TakeErrorMessages(), QString());
    }

    // The job's connection was lost before the user's stop (its server
    // session ended): the stop finds nothing to stop, and the user's list
    // gets no «Unknown thread id» for it, at the first stop or the next.
    void stopAfterTheJobsConnectionWasLostSaysNothing() {
        CxJobRun run(m_db->Connection());
        std::atomic<qint64> session{0};
        std::atomic<bool> lost{false}, ended{false};
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [&](CxSQL* sql, CvProgress* progress, CxJobLog*, QString*) {
                session = SessionOf(sql);
                while (!lost && !progress->IsCancelled()) {
                    if (!sql->Execute(QStringLiteral("SELECT 1")).isValid())
                        lost = true;
                    QThread::msleep(20);
                }
                while (!progress->IsCancelled())
                    QThread::msleep(5);
                return false;
            },
            QStringLiteral("нет соединения"));
        QVERIFY(WaitUntil([&] { return session != 0; }));
        m_db->Exec(QStringLiteral("KILL CONNECTION %1").arg(session.load()));
        QVERIFY(WaitUntil([&] { return lost.load(); }));
        // The loss itself is the job's news, told by its connection.
        static_cast<void>(CTarvikApp::TakeErrorMessages());
        run.Cancel();
        QVERIFY(WaitUntil([&] { return ended.load(); }));
        QCOMPARE(CTarvikApp::TakeErrorMessages(), QString());
    }

    // The stop goes out on a session of its own: the user's stop ends the
    // job while the window's connection is busy with a statement of its own
    // (a busy server), which it would otherwise wait for.
    void stopNeedsNothingOfTheWindowsConnection() {
        HoldTheRow();
        CxMySQL window;
        const SQLConnectXML info = m_db->Info();
        QVERIFY(window.Connect(&info));
        // The window's connection waits for a named lock the test holds.
        CxMySQL holder;
        QVERIFY(holder.Connect(&info));
        QVERIFY(holder.Execute(QStringLiteral("SELECT GET_LOCK('busy window', 0)")).isValid());
        std::atomic<bool> windowBusy{false}, windowFree{false};
        std::thread busy([&] {
            windowBusy = true;
            static_cast<void>(window.Execute(QStringLiteral("SELECT GET_LOCK('busy window', 60)")));
            windowFree = true;
        });
        CxJobRun run(&window);
        std::atomic<bool> waiting{false}, ended{false};
        std::atomic<qint64> session{0};
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [&](CxSQL* sql, CvProgress*, CxJobLog*, QString*) {
                session = SessionOf(sql);
                waiting = true;
                static_cast<void>(sql->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")));
                return false;
            },
            QStringLiteral("нет соединения"));
        QVERIFY(WaitUntil([&] {
            return windowBusy.load() &&
                   m_db->Scalar(
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT GET_LOCK(''busy window''%'")) ==
                       QStringLiteral("1");
        }));
        const Stop stop = StopOnceWaiting(run, waiting, session, ended);
        const bool endedWhileBusy = !windowFree.load();
        static_cast<void>(holder.Execute(QStringLiteral("SELECT RELEASE_LOCK('busy window')")));
        busy.join();
        QVERIFY(stop.began);
        QVERIFY(stop.ended);
        QVERIFY(endedWhileBusy);
    }

    // The session the stops go out on was lost before the user's stop of a
    // job whose stop ends its session: that stop did not go out, and it goes
    // out again on a session opened anew, so the job ends; the lost session
    // puts nothing on the user's list.
    void stopWhoseSessionWasLostGoesOutAgain() {
        CxMySQL window;
        const SQLConnectXML info = m_db->Info();
        QVERIFY(window.Connect(&info));
        const auto stopped = [&](bool loseTheStopsSession) {
            HoldTheRow();
            CxJobRun run(&window);
            std::atomic<bool> waiting{false}, ended{false};
            std::atomic<qint64> session{0};
            connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
            run.Start(
                [&](CxSQL* sql, CvProgress* progress, CxJobLog*, QString*) {
                    session = SessionOf(sql);
                    CxJobRun::EndSessionOnStop(progress, sql);
                    waiting = true;
                    static_cast<void>(
                        sql->Execute(QStringLiteral("SELECT * FROM held FOR UPDATE")));
                    return false;
                },
                QStringLiteral("нет соединения"));
            if (loseTheStopsSession) {
                // Every other session of the database: the stops' one.
                QVERIFY(WaitUntil([&] { return session.load() != 0; }));
                const QString others = m_db->Scalar(
                    QStringLiteral("SELECT GROUP_CONCAT(ID) FROM information_schema.PROCESSLIST "
                                   "WHERE DB=DATABASE() AND ID NOT IN (CONNECTION_ID(),%1,%2)")
                        .arg(SessionOf(&window))
                        .arg(session.load()));
                QVERIFY(!others.isEmpty());
                // One may have gone meanwhile: its stop finds nothing.
                for (const QString& other : others.split(u','))
                    static_cast<void>(m_db->Connection()->Execute(
                        QStringLiteral("KILL CONNECTION %1").arg(other)));
            }
            static_cast<void>(CTarvikApp::TakeErrorMessages());
            const Stop stop = StopOnceWaiting(run, waiting, session, ended);
            QVERIFY(stop.began);
            QVERIFY(stop.ended);
            QCOMPARE(CTarvikApp::TakeErrorMessages(), QString());
        };
        // The first stop opens the stops' session, the second finds it lost.
        stopped(false);
        stopped(true);
    }

    // A window that goes gives its run up, or lets go of a run whose work
    // has ended: the call never waits for the run's thread, which may still
    // be running (a statement the server has not ended yet), and the run
    // goes on its own once its thread has ended.
    void runGivenUpGoesOnceItsThreadHasEnded_data() {
        QTest::addColumn<bool>("workEnded");
        QTest::newRow("its work running") << false;
        QTest::newRow("its work ended") << true;
    }
    void runGivenUpGoesOnceItsThreadHasEnded() {
        QFETCH(bool, workEnded);
        auto* run = new CxJobRun(m_db->Connection());
        const QPointer<CxJobRun> watched(run);
        std::atomic<bool> release{false}, ended{false};
        connect(run, &CxJobRun::finished, this, [&] { ended = true; });
        run->Start(
            [&](CxSQL*, CvProgress*, CxJobLog*, QString*) {
                while (!release)
                    QThread::msleep(5);
                return true;
            },
            QStringLiteral("нет соединения"));
        if (workEnded) {
            release = true;
            QVERIFY(WaitUntil([&] { return ended.load(); }));
        }
        run->Abandon();
        if (!workEnded) {
            // Returned with the work still running.
            QVERIFY(watched);
            release = true;
        }
        QVERIFY(WaitUntil([&] { return watched.isNull(); }));
    }

    // A job's work that reaches for the window's objects, or a change of the
    // configuration every thread reads while a job runs, stops a test run
    // (KELDA_CHECK_JOBS) there, saying what was reached for.
    void reachForTheWindowsObjectsStops_data() {
        QTest::addColumn<QString>("reach");
        QTest::addColumn<QString>("said");
        QTest::newRow("the window's connection") << "connection"
                                                 << "reached for the window's connection";
        QTest::newRow("the settings") << "settings"
                                      << "reached for the window's settings";
        QTest::newRow("the configuration changed") << "configuration"
                                                   << "configuration changed while a job ran";
    }
    void reachForTheWindowsObjectsStops() {
        QFETCH(QString, reach);
        QFETCH(QString, said);
        if (const QString reaching = qEnvironmentVariable("KELDA_JOB_REACHES");
            !reaching.isEmpty()) {
            if (reaching != reach)
                QSKIP("another reach");
            const SQLConnectXML info = m_db->Info();
            auto* window = new CxMySQL;
            QVERIFY(window->Connect(&info));
            g_pBaseSQLConnection.reset(window);
            CxJobRun run(window);
            run.Start(
                [&](CxSQL*, CvProgress* progress, CxJobLog*, QString*) {
                    if (reach == QLatin1String("connection"))
                        static_cast<void>(
                            g_pBaseSQLConnection->Execute(QStringLiteral("SELECT 1")));
                    else if (reach == QLatin1String("settings"))
                        static_cast<void>(CTarvikApp::GetProfileInt(QStringLiteral("Options"),
                                                                    QStringLiteral("x"), 0));
                    else
                        while (!progress->IsCancelled())
                            QThread::msleep(5);
                    return false;
                },
                QStringLiteral("нет соединения"));
            // The run counts from its start, before its thread runs; a reach
            // of the work stops the program before the work ends.
            if (reach == QLatin1String("configuration"))
                CTarvikApp::SetConfig(nullptr);
            else
                run.Wait();
            QFAIL("the reach went through");
        }
        const TestChildEnd child = RunTestFunctionInChild(
            QStringLiteral("reachForTheWindowsObjectsStops"),
            {QStringLiteral("KELDA_CHECK_JOBS=1"), QStringLiteral("KELDA_JOB_REACHES=") + reach});
        QVERIFY2(child.crashed, qPrintable(child.output));
        QVERIFY2(child.output.contains(said), qPrintable(child.output));
    }
};

QTEST_GUILESS_MAIN(TestJobRun)
#include "test_job_run.moc"
