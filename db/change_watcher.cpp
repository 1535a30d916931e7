#include "change_watcher.h"
#include "framework/core/table/safe_sql.h"

#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"

#include <QTimer>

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
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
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

void CxMySQLWatchdog::Restart() {
    if (m_timer)
        m_timer->start(m_timing.tickMs);
}

void CxMySQLWatchdog::OnTimer() {
    QMutexLocker lock(&m_lock);
    // A tick of this thread under way (a test ticks by hand) goes on alone.
    if (m_inTick || m_suspend > 0 || !m_connection || !m_connection->IsConnected()) {
        Restart();
        return;
    }
    const bool poll = m_pollCountdown > 0 && --m_pollCountdown == 0;
    if (poll)
        m_pollCountdown = m_timing.pollTicks;
    const bool flush = m_flushCountdown > 0 && --m_flushCountdown == 0;
    if (!poll && !flush) {
        Restart();
        return;
    }
    // The statements run on copies, without the lock.
    CxSQL* connection = m_connection;
    const quint64 generation = m_generation;
    const QSet<QString> pending = flush ? std::exchange(m_pending, {}) : QSet<QString>();
    const QSet<QString> watched = m_watched;
    TickState state{m_known, {}};
    m_inTick = true;
    lock.unlock();

    t_ticking = true;
    if (poll)
        Poll(connection, state);
    if (flush)
        Flush(connection, pending, watched, state);
    t_ticking = false;

    lock.relock();
    m_inTick = false;
    if (generation == m_generation)
        for (auto it = state.known.cbegin(); it != state.known.cend(); ++it)
            m_known.insert(it.key(), it.value());
    else
        state.announce.clear();
    Restart();
    lock.unlock();
    for (const QString& table : std::as_const(state.announce))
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
