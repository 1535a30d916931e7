#pragma once
// Counts this copy's table changes in `watchdog` and announces changed tables,
// its own and other copies', on the notice channel "SQL".
//
// The connection hands over the tables that statements changed (outside a
// transaction at once, inside one at COMMIT). About 50 ms after the last
// change of a burst the watcher adds one to each watched table's counter and
// announces the table; every 2 s it reads all counters and announces the
// tables whose counters another copy moved. It ticks every 10 ms on a timer of
// the thread that started it; a tick that finds the watcher busy is skipped,
// and so is one while the connection is away (it goes on where it was once
// the connection is back, so other copies' changes made meanwhile are
// announced at the next poll).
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
class QTimer;

// The watcher's clock, in ticks of tickMs: a change is counted flushTicks
// after the last one of a burst, and the counters are read every pollTicks.
// A tickMs of 0 starts no timer: the caller ticks (OnTimer), as tests do to
// step through time without waiting on it.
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
    // stops whatever connection it runs on.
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
    static void Poll(CxSQL* connection, TickState& state);
    static void Flush(CxSQL* connection, const QSet<QString>& pending, const QSet<QString>& watched,
                      TickState& state);
    void Restart();

    // Never taken twice on one thread. A plain mutex locks in inline code,
    // which the thread sanitizer sees; a recursive one locks inside Qt, where
    // it cannot, and every queue it guards would read as a race.
    QMutex m_lock;
    CxWatchdogTiming m_timing;
    CxSQL* m_connection = nullptr;
    std::unique_ptr<QTimer> m_timer;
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
