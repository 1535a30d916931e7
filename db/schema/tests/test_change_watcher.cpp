// The change watcher: local changes counted and announced once per burst,
// rolled-back work not at all, other copies' changes announced after a poll,
// and the work tables dropped on a notice (once the lock is free, when
// another copy holds it, without the window waiting); a report build's
// changes handed over while a tick waits for the server, and from several
// threads at once; with its clock running, its statements on a thread and a
// session of its own while the window's thread goes on.
#include "db/change_watcher.h"
#include "db/schema/cache_clear.h"
#include "db/schema/cache_tables.h"
#include "framework/core/notify_processor.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/wait.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
class Recorder : public CxNotifyProcessor {
public:
    Recorder() { RequestForNotify(QStringLiteral("sql"), QString()); }
    void OnNotify(const QString&, const QString& message) override { notices << message; }
    QStringList notices;
};

QString Counter(const SchemaTestDatabase& db, const QString& table) {
    return db.Scalar(QStringLiteral("SELECT nChangeID FROM watchdog WHERE cTable='%1'").arg(table));
}

bool HasTable(const SchemaTestDatabase& db, const QString& name) {
    return !db.Scalar(QStringLiteral("SHOW TABLES LIKE '%1'").arg(name)).isEmpty();
}

// Another copy's build holding the change counters (LOCK TABLES watchdog
// WRITE) on a thread of its own, until it is let go or kHoldMs have passed:
// a wait for it on this thread would end only then, which Release tells.
class CounterHolder {
public:
    explicit CounterHolder(SQLConnectXML info) {
        m_thread = std::thread([this, info]() mutable {
            CxMySQL holder;
            if (!holder.Connect(&info) ||
                !holder.Execute(QStringLiteral("LOCK TABLES watchdog WRITE")).isValid()) {
                m_state = -1;
                return;
            }
            m_state = 1;
            const QDeadlineTimer limit(kHoldMs);
            while (!m_release && !limit.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_outlasted = !m_release;
            static_cast<void>(holder.Execute(QStringLiteral("UNLOCK TABLES")));
            m_state = 0;
        });
    }
    ~CounterHolder() { Release(); }
    CounterHolder(const CounterHolder&) = delete;
    CounterHolder& operator=(const CounterHolder&) = delete;

    int State() const { return m_state; } // 1 holding, -1 could not, 0 let go
    // Lets the counters go; false when nobody had let them go before kHoldMs.
    bool Release() {
        m_release = true;
        if (m_thread.joinable())
            m_thread.join();
        return !m_outlasted;
    }

private:
    static constexpr int kHoldMs = 30000;
    std::thread m_thread;
    std::atomic<int> m_state = 2;
    std::atomic<bool> m_release = false;
    std::atomic<bool> m_outlasted = false;
};
} // namespace

// The watcher's clock is stepped by hand (no timer): a burst, a flush and a
// poll happen at exact ticks, whatever the machine's speed.
constexpr CxWatchdogTiming kManual{0, 5, 20};

void Tick(int ticks) {
    for (int i = 0; i < ticks; ++i)
        MySQLWatchdog().OnTimer();
}

class TestChangeWatcher : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MySQLWatchdog().Stop();
        MySQLWatchdog().SetTiming(kManual);
    }
    void cleanup() { MySQLWatchdog().Stop(); }

    // Before the start nothing is queued or written.
    void idleBeforeStart() {
        SchemaTestDatabase db;
        Recorder recorder;
        db.Connection()->WatchTable(QStringLiteral("dir"));
        db.Exec(QStringLiteral("INSERT INTO dir (cString) VALUES ('x')"));
        Tick(50);
        QVERIFY(recorder.notices.isEmpty());
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QString());
    }

    // Three changes a few ticks apart add one to the counter and are
    // announced once, five ticks after the last; an unwatched table is
    // neither counted nor announced.
    void burstCountsOnce() {
        SchemaTestDatabase db;
        Recorder recorder;
        CxMySQL* sql = db.Connection();
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        for (int i = 0; i < 3; ++i) {
            db.Exec(QStringLiteral("UPDATE dir SET nOrder=%1").arg(i));
            db.Exec(QStringLiteral("INSERT INTO profiles (cUser,cPath) VALUES ('u','%1')").arg(i));
            Tick(kManual.flushTicks - 1);
            QVERIFY(recorder.notices.isEmpty());
        }
        Tick(1);
        QCOMPARE(recorder.notices, QStringList{QStringLiteral("DIR")});
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QStringLiteral("1"));
        QCOMPARE(Counter(db, QStringLiteral("PROFILES")), QString());
        // Its own counter move is not announced again at the next polls.
        Tick(3 * kManual.pollTicks);
        QCOMPARE(recorder.notices.size(), 1);
    }

    void rollbackCountsNothing() {
        SchemaTestDatabase db;
        Recorder recorder;
        CxMySQL* sql = db.Connection();
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        QVERIFY(sql->BeginTransaction());
        db.Exec(QStringLiteral("INSERT INTO dir (cString) VALUES ('x')"));
        QVERIFY(sql->RollbackTransaction());
        Tick(2 * kManual.pollTicks);
        QVERIFY(recorder.notices.isEmpty());
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QString());

        QVERIFY(sql->BeginTransaction());
        db.Exec(QStringLiteral("INSERT INTO dir (cString) VALUES ('y')"));
        Tick(2 * kManual.flushTicks);
        QVERIFY(recorder.notices.isEmpty());
        QVERIFY(sql->CommitTransaction());
        Tick(kManual.flushTicks);
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QStringLiteral("1"));
        QCOMPARE(recorder.notices, QStringList{QStringLiteral("DIR")});
    }

    // While suspended nothing is polled, written or announced; the changes
    // wait and go once it resumes.
    void suspendedWaits() {
        SchemaTestDatabase db;
        Recorder recorder;
        CxMySQL* sql = db.Connection();
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        sql->SuspendWatchdog(0);
        db.Exec(QStringLiteral("UPDATE dir SET nOrder=1"));
        Tick(2 * kManual.pollTicks);
        QVERIFY(recorder.notices.isEmpty());
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QString());
        sql->SuspendWatchdog(1);
        Tick(kManual.flushTicks);
        QCOMPARE(recorder.notices, QStringList{QStringLiteral("DIR")});
    }

    // Another copy moves the counter: this copy announces the table at its next
    // poll, and the cache-clear listener drops the work tables.
    void otherCopyDropsWorkTables() {
        SchemaTestDatabase db;
        CxMySQL* sql = db.Connection();
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        CCacheClear cacheClear(sql);
        db.Exec(QStringLiteral("UPDATE dir SET nOrder=1"));
        Tick(kManual.flushTicks);
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QStringLiteral("1"));
        db.Exec(QStringLiteral("CREATE TABLE _cache_mat (x int) ENGINE=MyISAM"));
        db.Exec(QStringLiteral("CREATE TABLE _CACHE_Fast (x int)"));

        CxMySQL other;
        SQLConnectXML info = db.Info();
        QVERIFY(other.Connect(&info));
        const CxSQLWrites writes(&other, {QStringLiteral("watchdog")});
        QVERIFY(other
                    .Execute(QStringLiteral("UPDATE watchdog SET nChangeID=nChangeID+1 WHERE "
                                            "cTable='DIR'"))
                    .isValid());
        Tick(kManual.pollTicks);
        QVERIFY(!HasTable(db, QStringLiteral("_cache_mat")));
        QVERIFY(!HasTable(db, QStringLiteral("_cache_fast")));
    }

    // A work table that another copy builds under the lock is not dropped from
    // under it: the drop waits for the lock and then takes that table too.
    void dropWaitsForTheLock() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("CREATE TABLE _cache_old (x int)"));
        CxMySQL other;
        SQLConnectXML info = db.Info();
        QVERIFY(other.Connect(&info));
        QCOMPARE(other.Lock(10), 1);
        bool built = false;
        std::thread builder([&other, &built] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            built = other.Execute(QStringLiteral("CREATE TABLE _cache_new (x int)")).isValid();
            other.Unlock();
        });
        const bool dropped = DropCacheTables(db.Connection());
        builder.join();
        QVERIFY(built);
        QVERIFY(dropped);
        QVERIFY(!HasTable(db, QStringLiteral("_cache_old")));
        QVERIFY(!HasTable(db, QStringLiteral("_cache_new")));
    }

    // Another copy works alone under "dblock" (an import, a restore) when a
    // change notice comes: the window's thread does not wait for the lock.
    // The tables are marked stale at once, so no build reads them, and go
    // once the lock is free, while the window's events run meanwhile.
    void noticeWhileAnotherCopyHoldsTheLock() {
        SchemaTestDatabase db;
        CxMySQL* sql = db.Connection();
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        CCacheClear cacheClear(sql);
        // A change of this copy first: the counter's row, which the watcher
        // then knows, so the other copy's move of it is a change.
        db.Exec(QStringLiteral("UPDATE dir SET nOrder=1"));
        Tick(kManual.flushTicks);
        db.Exec(QStringLiteral("CREATE TABLE _cache_old (x int)"));
        CxMySQL other;
        SQLConnectXML info = db.Info();
        QVERIFY(other.Connect(&info));
        QVERIFY(other.Lock(10));
        // The holder lets the lock go when the test says so, or on its own
        // long after: a notice that waited for the lock returns only then.
        QSemaphore letGo;
        std::atomic<bool> released = false;
        std::thread holder([&] {
            letGo.tryAcquire(1, 15000);
            released = true;
            other.Unlock();
        });
        const auto join = qScopeGuard([&] {
            letGo.release();
            holder.join();
        });
        {
            const CxSQLWrites writes(&other, {QStringLiteral("watchdog")});
            QVERIFY(other
                        .Execute(QStringLiteral("UPDATE watchdog SET nChangeID=nChangeID+1 "
                                                "WHERE cTable='DIR'"))
                        .isValid());
        }
        Tick(kManual.pollTicks);
        QVERIFY2(!released, "the notice waited for the other copy's lock");
        QVERIFY(cacheClear.DropPending());
        QVERIFY(CacheTablesStale(sql));
        // Its retries do not wait either: the window's timers go on.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        QTest::qWait(3 * CCacheClear::kRetryMs);
        QVERIFY(!released);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(HasTable(db, QStringLiteral("_cache_old")));
        QVERIFY(cacheClear.DropPending());
        letGo.release();
        QVERIFY(WaitUntil([&] { return !HasTable(db, QStringLiteral("_cache_old")); }));
        QVERIFY(released);
        QVERIFY(!CacheTablesStale(sql));
        QVERIFY(!cacheClear.DropPending());
        QVERIFY(!db.HoldsDbLock());
    }

    // A report build hands its changes over from its own thread while a
    // poll of the window's thread waits for the server (another session
    // holds the counters): the hand-over does not wait for the poll, and the
    // changes are counted once the counters are free.
    void changesHandedOverWhileATickWaits() {
        SchemaTestDatabase db;
        Recorder recorder;
        CxMySQL* sql = db.Connection();
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        SQLConnectXML info = db.Info();
        CxMySQL holder;
        CxMySQL look;
        QVERIFY(holder.Connect(&info) && look.Connect(&info));
        QVERIFY(holder.Execute(QStringLiteral("LOCK TABLES watchdog WRITE")).isValid());
        Tick(kManual.pollTicks - 1);
        std::thread poll([] { MySQLWatchdog().OnTimer(); });
        std::atomic<bool> handed = false;
        std::thread build;
        auto joined = qScopeGuard([&] {
            static_cast<void>(holder.Execute(QStringLiteral("UNLOCK TABLES")));
            poll.join();
            if (build.joinable())
                build.join();
        });
        const QString waiting = QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO='SELECT * FROM "
            "watchdog'");
        const auto pollWaits = [&] {
            CxResult res = look.Execute(waiting);
            return res.FetchRow() && res.SFieldValue(0) == QLatin1String("1");
        };
        QVERIFY(WaitUntil(pollWaits));
        build = std::thread([&handed] {
            MySQLWatchdog().AddChanges({QStringLiteral("DIR")});
            handed = true;
        });
        // The counters stay locked until the hand-over is done: one that
        // waited for the poll would never end here.
        QVERIFY(WaitUntil([&] { return handed.load(); }));
        QVERIFY(pollWaits());
        joined.dismiss();
        QVERIFY(holder.Execute(QStringLiteral("UNLOCK TABLES")).isValid());
        poll.join();
        build.join();
        Tick(kManual.flushTicks);
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QStringLiteral("1"));
        QCOMPARE(recorder.notices, QStringList{QStringLiteral("DIR")});
    }

    // With its clock running, the watcher's statements run on a session and
    // a thread of their own: while another copy's build holds the counters,
    // the statement that waits for them is not the window's, the window's
    // thread goes on and its connection answers; the change is counted and
    // announced once the counters are free, another copy's change after a
    // poll; and a stop ends a statement that still waits.
    void timedTicksLeaveTheWindowFree() {
        SchemaTestDatabase db;
        Recorder recorder;
        CxMySQL* sql = db.Connection();
        MySQLWatchdog().SetTiming(CxWatchdogTiming{10, 5, 20});
        sql->WatchTable(QStringLiteral("dir"));
        sql->StartWatchdog();
        const QString window = db.Scalar(QStringLiteral("SELECT CONNECTION_ID()"));
        SQLConnectXML info = db.Info();
        CxMySQL look;
        QVERIFY(look.Connect(&info));
        // The sessions whose statement waits on the counters.
        const auto waiting = [&look] {
            QStringList sessions;
            CxResult res = look.Execute(QStringLiteral(
                "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%watchdog%' AND "
                "ID<>CONNECTION_ID() AND COMMAND='Query'"));
            while (res.FetchRow())
                sessions << res.SFieldValue(0);
            return sessions;
        };
        db.Exec(QStringLiteral("INSERT INTO dir (cString) VALUES ('a')"));
        QVERIFY(WaitUntil([&] { return !recorder.notices.isEmpty(); }));
        QCOMPARE(recorder.notices, QStringList{QStringLiteral("DIR")});

        {
            CounterHolder holder(info);
            QVERIFY(WaitUntil([&] { return holder.State() != 2; }));
            QCOMPARE(holder.State(), 1);
            db.Exec(QStringLiteral("UPDATE dir SET nOrder=1"));
            QVERIFY(WaitUntil([&] { return !waiting().isEmpty(); }));
            QVERIFY(!waiting().contains(window));
            QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM dir")), QStringLiteral("1"));
            QCOMPARE(recorder.notices.size(), 1);
            QVERIFY(holder.Release());
        }
        QVERIFY(WaitUntil([&] { return recorder.notices.size() >= 2; }));
        QCOMPARE(recorder.notices.size(), 2);
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QStringLiteral("2"));

        {
            const CxSQLWrites writes(&look, {QStringLiteral("watchdog")});
            QVERIFY(look.Execute(QStringLiteral("UPDATE watchdog SET nChangeID=nChangeID+10 "
                                                "WHERE cTable='DIR'"))
                        .isValid());
        }
        QVERIFY(WaitUntil([&] { return recorder.notices.size() >= 3; }));
        QCOMPARE(recorder.notices, QStringList(3, QStringLiteral("DIR")));

        CounterHolder holder(info);
        QVERIFY(WaitUntil([&] { return holder.State() != 2; }));
        QCOMPARE(holder.State(), 1);
        db.Exec(QStringLiteral("UPDATE dir SET nOrder=2"));
        QVERIFY(WaitUntil([&] { return !waiting().isEmpty(); }));
        MySQLWatchdog().Stop();
        QCOMPARE(waiting(), QStringList());
        QVERIFY(holder.Release());
        QCOMPARE(Counter(db, QStringLiteral("DIR")), QStringLiteral("12"));
        QCOMPARE(recorder.notices.size(), 3);
    }

    // Builds on threads of their own hand changes over while the window's
    // thread ticks: however they interleave, each table handed over is
    // counted and announced once, nothing handed over during a tick (while
    // its statements run) is lost, and each count written is announced once.
    // Every hand-over names a table of its own, so a lost one shows.
    void changesHandedOverFromThreadsWhileTicking() {
        SchemaTestDatabase db;
        Recorder recorder;
        CxMySQL* sql = db.Connection();
        constexpr int kBuilds = 3;
        constexpr int kEach = 150;
        const auto name = [](int build, int n) {
            return QStringLiteral("W%1_%2").arg(build).arg(n, 3, 10, QLatin1Char('0'));
        };
        QSet<QString> names;
        for (int build = 0; build < kBuilds; ++build)
            for (int n = 0; n < kEach; ++n) {
                sql->WatchTable(name(build, n));
                names.insert(name(build, n));
            }
        sql->StartWatchdog();
        std::atomic<int> done = 0;
        std::vector<std::thread> builds;
        auto joined = qScopeGuard([&] {
            for (std::thread& build : builds)
                build.join();
        });
        for (int build = 0; build < kBuilds; ++build)
            builds.emplace_back([&done, &name, build] {
                // Paced, so the hand-overs spread over many ticks; most of
                // the ticking thread's time goes to the ticks' statements.
                for (int n = 0; n < kEach; ++n) {
                    MySQLWatchdog().AddChanges({name(build, n)});
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                ++done;
            });
        while (done < kBuilds)
            Tick(1);
        joined.dismiss();
        for (std::thread& build : builds)
            build.join();
        Tick(kManual.flushTicks);
        const QSet<QString> announced(recorder.notices.cbegin(), recorder.notices.cend());
        QCOMPARE(recorder.notices.size(), announced.size());
        QStringList lost = QStringList(names.cbegin(), names.cend());
        lost.removeIf([&announced](const QString& table) { return announced.contains(table); });
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 lost: ").arg(lost.size()) +
                                            lost.mid(0, 10).join(u' ')));
        QCOMPARE(announced, names);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM watchdog WHERE cTable LIKE 'W%' "
                                          "AND nChangeID=1")),
                 QString::number(kBuilds * kEach));
    }

    void cacheTableNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cache");
        QTest::newRow("lower") << "_cache_fast" << true;
        QTest::newRow("upper") << "_CACHE_X" << true;
        QTest::newRow("prefix only") << "_cache_" << true;
        QTest::newRow("short") << "_cache" << false;
        QTest::newRow("other") << "cache_x" << false;
    }
    void cacheTableNames() {
        QFETCH(QString, name);
        QFETCH(bool, cache);
        QCOMPARE(IsCacheTableName(name), cache);
    }
};

QTEST_GUILESS_MAIN(TestChangeWatcher)
#include "test_change_watcher.moc"
