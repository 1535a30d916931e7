#pragma once
// One long job off the window's thread: a report build, an export, a restore,
// a database care task. Start takes the job's work, made on the window's
// thread with everything it needs from the window; the work runs on a thread
// of its own over a connection of its own, a clone of the base connection
// given at construction (same server, socket, TLS, database, and the session
// settings every connection of the program opens with), so the window
// answers all the while. Temporary tables and locks belong to a session: each
// run takes its own.
//
// The run hands its progress and its log lines out as queued signals and takes
// the user's stop (Cancel): the statement the work runs is stopped on the
// server at once and again every kInterruptAgainMs until the work ends at its
// next look at IsCancelled; finished() says how it ended. The stop is sent by
// the base connection's stops thread over a session of its own
// (CxSessionThread::Of), so the window never waits for a busy server to take
// it, and a stop that did not go out (that session lost) goes out the next
// time. Two kinds of stop:
// KILL QUERY for a job whose session tidies up after it (drops what it half-built);
// KILL CONNECTION (EndSessionOnStop) for a COMMIT a stop may meet: the server undoes it whole.
//
// The work must touch nothing of the window's; what it hands back goes
// through finished() or through objects the window reads only after it.
// The window's objects are its connection (g_pBaseSQLConnection) and the
// settings store (the options, the user presets, the choice of points): a job
// is handed what it needs of them when it starts. What every thread shares
// (the enumerations, the table descriptors, the configuration) is made at
// start and changes no more once a job can run, so a job reads it as it is.
// A test run (KELDA_CHECK_JOBS set) stops at a job's reach for the window's
// objects and at a change of the shared ones while a job runs.
//
// A window that goes while its job runs gives the run up (Abandon): the run is
// stopped, keeps what its work reads and deletes itself with it once its
// thread has ended, so a closed window never waits for a statement nor for a
// thread; the program's end waits for such runs (WaitAbandoned), stopping
// their statements again and again, before its connection closes. A run
// whose work has ended is let go the same way.
#include "framework/core/exchange/wizard_log.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class CxSQL;
class QThread;
class QTimer;

// The log of a job as its work sees it: both the framework's run log and the
// exchange engines' wizard log.
class CxJobLog : public CvRunLog, public CSQLWizardLog {
public:
    void AddInfoMessage(const QString& text, int flag = 1) override = 0;
    void AddWarning(const QString& text, int flag = 1) override = 0;
};

class CxJobRun : public QObject {
    Q_OBJECT
public:
    // The work, on the run's thread: its own connection, the progress (whose
    // IsCancelled is the user's stop) and the log; true when it succeeded,
    // else false with the reason in error (empty: the log has said it).
    using Work =
        std::function<bool(CxSQL* sql, CvProgress* progress, CxJobLog* log, QString* error)>;

    // base: the connection the run's own is cloned from and the stop is sent
    // through; it stays the window's thread's.
    explicit CxJobRun(CxSQL* base, QObject* parent = nullptr);
    // Cancels a run still going and waits for its end.
    ~CxJobRun() override;
    CxJobRun(const CxJobRun&) = delete;
    CxJobRun& operator=(const CxJobRun&) = delete;

    // Starts the work on its own thread; finished() follows in any case (with
    // noConnection when the run's connection could not be opened).
    void Start(Work work, const QString& noConnection);
    // Before Start: the work reads nothing of the database (a report page
    // written to a file) and runs without a connection (sql null).
    void SetNoConnection() { m_noConnection = true; }
    // The work's statement stops now, the work at its next step.
    void Cancel();
    bool IsCancelled() const;
    bool IsRunning() const;
    // Whether the work has ended (finished() may still be on its way).
    bool HasEnded() const { return m_ended.load(); }
    // Waits for the run's thread to end.
    void Wait();
    // Gives the run up without waiting: cancels it, takes `keep` (what the
    // work still reads; may be null) over and deletes both once the thread
    // has ended (now, if it has). No signal of the run comes after this
    // call; the run may be gone when it returns.
    void Abandon(QObject* keep = nullptr);
    // At the program's end, before its connection closes and what the runs
    // read is destroyed: stops the runs given up and waits until each has
    // ended (each step of a job reads the stop, so the wait is one step).
    static void WaitAbandoned();
    // A connection the work opened besides the run's own (an engine that
    // reads or writes on a session of its own), told through the progress
    // the work was handed: the user's stop ends its statement too. A
    // progress that is no run's (a test's, a caller's without a job) has no
    // stop to send, and nothing happens. Detach before the connection closes.
    static void Attach(CvProgress* progress, CxSQL* sql);
    static void Detach(CvProgress* progress, CxSQL* sql);
    // The user's stop ends the session of `sql` (the run's own or one
    // attached) rather than its statement: for work whose statement would
    // take seconds to undo what it had done and whose transaction the server
    // may undo as the session goes (a removal, a merge). The work then sees
    // its connection closed. Told as Attach is.
    static void EndSessionOnStop(CvProgress* progress, CxSQL* sql);

    // Whether the calling thread runs a job's work.
    static bool OnJobThread();
    // Called by the window's objects (`what`: which) when they are used: on
    // a job's thread a fault of the program, at which a test run stops.
    static void CheckWindowObject(const char* what);
    // Called before a change of what every thread shares: while a job runs
    // a fault of the program, at which a test run stops.
    static void CheckSharedChange(const char* what);

    // How often a stopped run's statement is stopped again until the run ends.
    static constexpr int kInterruptAgainMs = 200;

signals:
    void progressBegun(const QString& title, int count);
    void progressRange(int count, const QString& caption);
    // `text` empty: the steps only.
    void progressStep(const QString& text, int steps);
    void progressEnded(const QString& text);
    // A line of the work's log: warning false an information line (flag as
    // CvRunLog::AddInfoMessage), true a warning (flag 1) or an error (0).
    void logLine(const QString& text, bool warning, int flag);
    void finished(bool ok, const QString& error);

private:
    class Progress;
    class Log;
    struct Sessions;
    // Has the statements the run's sessions run stopped, if they have one
    // open: the stop goes out on the stops thread.
    void Interrupt();
    // Waits for the thread to end, stopping its statements meanwhile.
    void WaitStopped();
    void AddSession(CxSQL* sql);
    void RemoveSession(CxSQL* sql);
    // The run whose work was handed `progress`; null for any other.
    static CxJobRun* RunOf(CvProgress* progress);

    std::unique_ptr<Progress> m_progress;
    std::unique_ptr<Log> m_log;
    QThread* m_thread = nullptr;
    CxSQL* m_base = nullptr;
    // Shared with the stops on their way, which may outlive the run.
    std::shared_ptr<Sessions> m_sessions;
    // Stops again while the run goes on: a stop that came between two
    // statements stopped nothing.
    QTimer* m_interrupting = nullptr;
    std::atomic<bool> m_ended{false};
    bool m_noConnection = false;
};
