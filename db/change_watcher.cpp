#include "change_watcher.h"
#include "framework/core/table/safe_sql.h"

#include "framework/core/sql/session_thread.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"

#include <QTimer>
#include <utility>

namespace {
// Set on the thread of a tick while it runs its statements: their changes
// (to the watch table) come back through AddChanges and are not counted.
thread_local bool t_ticking = false;
} // namespace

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
    m_worker = std::make_unique<CxSessionThread>(QStringLiteral("change watcher"));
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
    std::unique_ptr<CxSessionThread> worker = std::move(m_worker);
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
        m_worker->Post(m_connection, facts, [work = std::move(work)](CxSQL* session) {
            MySQLWatchdog().RunTick(session, work);
        });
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
