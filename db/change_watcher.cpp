#include "change_watcher.h"
#include "framework/core/table/safe_sql.h"

#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <utility>

namespace {
// Set on the thread of a tick while it runs its statements: their changes
// (to the watch table) come back through AddChanges and are not counted.
thread_local bool t_ticking = false;
} // namespace

// The timed ticks' thread and its session. The session is opened on that
// thread at the first tick, from the facts of the watcher's connection the
// window copied, and again after it was lost or those facts changed.
class CxMySQLWatchdog::Worker {
public:
    Worker() : m_context(new QObject) {
        m_thread.setObjectName(QStringLiteral("change watcher"));
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~Worker() {
        // Only an ended thread's worker is destroyed (see Stop).
        m_thread.wait();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // On the window's thread: the tick runs on the worker's thread. `base`
    // is read there only to open the session, before Stop can return.
    void Post(CxSQL* base, const SQLConnectXML& facts, TickWork work) {
        QMetaObject::invokeMethod(
            m_context,
            [this, base, facts, work = std::move(work)]() mutable {
                MySQLWatchdog().RunTick(Own(base, facts), std::move(work));
            },
            Qt::QueuedConnection);
    }

    // Closes the session and ends the thread after the tick under way; a
    // statement that still waits is ended through `base`. False when the
    // thread did not end even then.
    bool End(CxSQL* base) {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_own.reset();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        if (m_thread.wait(QDeadlineTimer(kEndWaitMs)))
            return true;
        const qint64 session = m_session.load();
        if (base && session > 0 && base->IsConnected())
            static_cast<void>(base->Execute(QStringLiteral("KILL CONNECTION %1").arg(session)));
        return m_thread.wait(QDeadlineTimer(kEndWaitMs));
    }

private:
    static bool Same(const SQLConnectXML& a, const SQLConnectXML& b) {
        return a.get_Server() == b.get_Server() && a.get_User() == b.get_User() &&
               a.get_Pass() == b.get_Pass() && a.get_Database() == b.get_Database() &&
               a.get_Port() == b.get_Port() && a.get_Socket() == b.get_Socket() &&
               a.get_Ssl() == b.get_Ssl() && a.get_SslCa() == b.get_SslCa();
    }

    // The session, opened when there is none that answers for these facts;
    // null when none opens (the tick then counts nothing).
    CxSQL* Own(CxSQL* base, const SQLConnectXML& facts) {
        if (m_own && m_own->IsConnected() && Same(m_facts, facts))
            return m_own.get();
        m_session = 0;
        m_own.reset(base ? base->Clone(&facts) : nullptr);
        if (!m_own)
            return nullptr;
        // Its loss is no news to the user: the window's connection tells
        // of the server's, and the next tick opens the session again.
        m_own->ExpectEnd();
        m_facts.Copy(facts);
        CxResult session = m_own->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
        if (session.FetchRow())
            m_session = session.SFieldValue(0).toLongLong();
        return m_own.get();
    }

    QThread m_thread;
    QObject* m_context;
    // The worker's thread's alone.
    std::unique_ptr<CxSQL> m_own;
    SQLConnectXML m_facts;
    // Read by End on the window's thread.
    std::atomic<qint64> m_session{0};
};

CxMySQLWatchdog& MySQLWatchdog() {
    // Never destroyed: connections that close during program exit still reach it.
    static auto* watchdog = new CxMySQLWatchdog;
    return *watchdog;
}

CxMySQLWatchdog::CxMySQLWatchdog() = default;
CxMySQLWatchdog::~CxMySQLWatchdog() = default;

void CxMySQLWatchdog::Start(CxSQL* connection) {
    QMutexLocker lock(&m_lock);
    if (m_connection || !connection)
        return;
    m_connection = connection;
    ++m_generation;
    m_flushCountdown = m_timing.flushTicks;
    m_pollCountdown = m_timing.pollTicks;
    if (m_timing.tickMs <= 0)
        return;
    m_worker = std::make_unique<Worker>();
    m_timer = std::make_unique<QTimer>();
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { OnTimer(); });
    m_timer->start(m_timing.tickMs);
}

void CxMySQLWatchdog::SetTiming(const CxWatchdogTiming& timing) {
    QMutexLocker lock(&m_lock);
    m_timing = timing;
}

void CxMySQLWatchdog::Stop(CxSQL* connection) {
    QMutexLocker lock(&m_lock);
    if (connection && connection != m_connection)
        return;
    CxSQL* stopped = m_connection;
    std::unique_ptr<Worker> worker = std::move(m_worker);
    m_timer.reset();
    m_connection = nullptr;
    ++m_generation;
    m_flushCountdown = 0;
    m_pollCountdown = 0;
    m_known.clear();
    m_pending.clear();
    m_watched.clear();
    m_suspend = 0;
    m_timing = CxWatchdogTiming();
    // A tick still under way keeps nothing of what it reads.
    m_inTick = false;
    lock.unlock();
    // A statement the server would not end even so (the connection lost)
    // keeps its thread until it does; the program's end does not wait.
    if (worker && !worker->End(stopped))
        static_cast<void>(worker.release());
}

void CxMySQLWatchdog::WatchTable(const QString& table) {
    QMutexLocker lock(&m_lock);
    const QString name = table.toUpper();
    m_watched.insert(name);
    if (!m_known.contains(name))
        m_known.insert(name, -1);
}

int CxMySQLWatchdog::Suspend(int flag) {
    QMutexLocker lock(&m_lock);
    if (flag == 0)
        ++m_suspend;
    else if (m_suspend > 0)
        --m_suspend;
    return flag;
}

void CxMySQLWatchdog::AddChanges(const QStringList& tables) {
    if (t_ticking || tables.isEmpty())
        return;
    QMutexLocker lock(&m_lock);
    if (!m_connection)
        return;
    for (const QString& t : tables)
        m_pending.insert(t);
    m_flushCountdown = m_timing.flushTicks;
}

void CxMySQLWatchdog::OnTimer() {
    QMutexLocker lock(&m_lock);
    // A tick under way (on the watcher's thread, or a test's by hand) goes
    // on alone.
    if (m_inTick || m_suspend > 0 || !m_connection || !m_connection->IsConnected())
        return;
    const bool poll = m_pollCountdown > 0 && --m_pollCountdown == 0;
    if (poll)
        m_pollCountdown = m_timing.pollTicks;
    const bool flush = m_flushCountdown > 0 && --m_flushCountdown == 0;
    if (!poll && !flush)
        return;
    // The statements run on copies, without the lock.
    TickWork work;
    work.poll = poll;
    work.flush = flush;
    if (flush)
        work.pending = std::exchange(m_pending, {});
    work.watched = m_watched;
    work.state = TickState{m_known, {}};
    work.generation = m_generation;
    m_inTick = true;
    if (m_worker) {
        // The connection's facts are read here, on the thread that uses it.
        SQLConnectXML facts;
        if (const SQLConnectXML* info = m_connection->GetConnectInfo())
            facts.Copy(*info);
        m_worker->Post(m_connection, facts, std::move(work));
        return;
    }
    CxSQL* connection = m_connection;
    lock.unlock();
    RunTick(connection, std::move(work));
}

void CxMySQLWatchdog::RunTick(CxSQL* connection, TickWork work) {
    t_ticking = true;
    if (work.poll && connection)
        Poll(connection, work.state);
    if (work.flush)
        Flush(connection, work.pending, work.watched, work.state);
    t_ticking = false;

    QMutexLocker lock(&m_lock);
    if (work.generation == m_generation) {
        m_inTick = false;
        for (auto it = work.state.known.cbegin(); it != work.state.known.cend(); ++it)
            m_known.insert(it.key(), it.value());
    } else {
        work.state.announce.clear();
    }
    lock.unlock();
    // From the watcher's thread the notices go queued to the window's.
    for (const QString& table : std::as_const(work.state.announce))
        CTarvikApp::SendForNotify(QStringLiteral("SQL"), table);
}

void CxMySQLWatchdog::Poll(CxSQL* connection, TickState& state) {
    CxResult res = connection->Execute(QStringLiteral("SELECT * FROM watchdog"));
    if (!res.isValid())
        return;
    const int tableCol = res.FieldPos(QStringLiteral("cTable"), 1);
    const int changeCol = res.FieldPos(QStringLiteral("nChangeID"), 1);
    if (tableCol < 0 || changeCol < 0)
        return;
    QSet<QString> seen;
    QStringList changed;
    while (res.FetchRow()) {
        const QString table = res.SFieldValue(tableCol);
        const QString key = table.toUpper();
        seen.insert(key);
        auto it = state.known.find(key);
        if (it == state.known.end())
            continue;
        const long value = res.LFieldValue(changeCol);
        if (it.value() == value)
            continue;
        const bool firstRead = it.value() == -1;
        it.value() = value;
        if (!firstRead)
            changed << table;
    }
    // A watched table without a counter row counts as 0, so the first change
    // another copy makes to it is announced too.
    for (auto it = state.known.begin(); it != state.known.end(); ++it)
        if (it.value() == -1 && !seen.contains(it.key()))
            it.value() = 0;
    state.announce << changed;
}

void CxMySQLWatchdog::Flush(CxSQL* connection, const QSet<QString>& pending,
                            const QSet<QString>& watched, TickState& state) {
    const CxSQLWrites writes(connection, {QStringLiteral("watchdog")});
    for (const QString& raw : pending) {
        const QString name = raw.toUpper();
        if (!watched.contains(name))
            continue;
        if (!connection) {
            // No session: other copies do not hear of it; this one does.
            state.announce << name;
            continue;
        }
        const QString literal = SafeSQL(name);
        CxResult res = connection->Execute(
            QStringLiteral("SELECT nChangeID FROM watchdog WHERE cTable=") + literal);
        // A count that fails (the failure is in the error list) only keeps
        // other copies from hearing of this change; this copy announces it.
        if (res.isValid() && res.FetchRow()) {
            state.known[name] = res.LFieldValue(0) + 1;
        } else {
            static_cast<void>(connection->Execute(
                QStringLiteral("REPLACE INTO watchdog set nChangeID=0,cTable=") + literal));
            state.known[name] = 1;
        }
        static_cast<void>(connection->Execute(
            QStringLiteral("UPDATE watchdog set nChangeID=nChangeID+1 WHERE cTable=") + literal));
        state.announce << name;
    }
}
