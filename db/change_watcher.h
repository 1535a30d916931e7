#pragma once
// Counts this copy's table changes in `watchdog` and announces changed tables,
// its own and other copies', on the notice channel "SQL".
//
// The connection hands over the tables that statements changed (outside a
// transaction at once, inside one at COMMIT). About 50 ms after the last
// change of a burst the watcher adds one to each watched table's counter and
// announces the table; every 2 s it reads all counters and announces the
// tables whose counters another copy moved. It ticks every 10 ms on a timer of
// the thread that started it (the window's); a tick that finds the watcher
// busy is skipped, and so is one while the connection is away (it goes on
// where it was once the connection is back, so other copies' changes made
// meanwhile are announced at the next poll).
//
// The statements of a timed tick run on a thread of the watcher's own, over
// its own session (a clone of the connection it was started on): a build's
// LOCK TABLES on the counters, or any busy server, holds up that thread and
// never the window. The window hands it the tick's copies and hears the
// announcements queued. The watcher's session is quiet about its own loss and
// is opened again at the next tick.
//
// Report builds hand their changes over from threads of their own while a
// tick's statement may wait for the server: the watcher's lock guards its
// queues only and is never held across a statement, so neither side waits
// for the other.
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class CxSQL;
class CxSessionThread;
class QTimer;

// The watcher's clock, in ticks of tickMs: a change is counted flushTicks
// after the last one of a burst, and the counters are read every pollTicks.
// A tickMs of 0 starts no timer nor thread: the caller ticks (OnTimer) and
// the statements run on the caller's thread over the connection given to
// Start, as tests do to step through time without waiting on it.
struct CxWatchdogTiming {
    int tickMs = 10;
    int flushTicks = 5;
    int pollTicks = 200;
};

class CxMySQLWatchdog {
public:
    CxMySQLWatchdog();
    ~CxMySQLWatchdog();

    // Starts on the connection; a second call changes nothing.
    void Start(CxSQL* connection);
    // Used from the next Start on; Stop goes back to the default timing.
    void SetTiming(const CxWatchdogTiming& timing);
    // Forgets the connection (it is closing) and everything queued; nullptr
    // stops whatever connection it runs on. The watcher's thread ends: a
    // statement of it still waiting is ended through the connection (KILL,
    // see CxSessionThread::End), which must still be open.
    void Stop(CxSQL* connection = nullptr);
    bool IsStarted() const { return m_connection != nullptr; }

    // Only watched tables are counted and announced.
    void WatchTable(const QString& table);
    // 0 suspends (counted), another value resumes; answers the flag.
    int Suspend(int flag);
    void AddChanges(const QStringList& tables);

    // One tick of the timer.
    void OnTimer();

private:
    // The counters as the tick read them (upper-case name -> counter), and
    // the tables to announce.
    struct TickState {
        QHash<QString, long> known;
        QStringList announce;
    };
    // What one tick does, copied out of the watcher under its lock.
    struct TickWork {
        bool poll = false;
        bool flush = false;
        QSet<QString> pending;
        QSet<QString> watched;
        TickState state;
        quint64 generation = 0;
    };
    // Runs the tick's statements on `connection` (null: none could be
    // opened) and keeps what they read, on the thread that runs the tick.
    void RunTick(CxSQL* connection, TickWork work);
    static void Poll(CxSQL* connection, TickState& state);
    // A null connection counts nothing; the tables are announced all the same.
    static void Flush(CxSQL* connection, const QSet<QString>& pending, const QSet<QString>& watched,
                      TickState& state);

    // Never taken twice on one thread. A plain mutex locks in inline code,
    // which the thread sanitizer sees; a recursive one locks inside Qt, where
    // it cannot, and every queue it guards would read as a race.
    QMutex m_lock;
    CxWatchdogTiming m_timing;
    CxSQL* m_connection = nullptr;
    std::unique_ptr<QTimer> m_timer;
    // The thread and the session of the timed ticks' statements.
    std::unique_ptr<CxSessionThread> m_worker;
    int m_flushCountdown = 0;
    int m_pollCountdown = 0;
    QHash<QString, long> m_known; // upper-case name -> last known counter, -1 unread
    bool m_inTick = false;
    // Counts Start and Stop: a tick whose connection was stopped meanwhile
    // keeps nothing of what it read.
    quint64 m_generation = 0;
    int m_suspend = 0;
    QSet<QString> m_pending;
    QSet<QString> m_watched;
};

CxMySQLWatchdog& MySQLWatchdog();
