#pragma once
// One build of a report document off the window's thread: Start takes the
// document's options and preset on the window's thread (TakeRunValues), then
// its RunBuild runs on a thread of its own over a connection of its own, a
// clone of the document's connection (same server, socket, TLS, database, and the
// session settings every connection of the program opens with), so the
// window answers all the while and two windows build at once. Temporary
// tables belong to a session: each run makes its own.
//
// The run hands its progress out as queued signals and takes «Прервать»
// (Cancel): the statement the build runs is stopped on the server at once
// (KILL QUERY of the run's session, sent over the document's connection from
// the window's thread), and the build ends at its next step; finished() says
// how it ended. The document must not be touched by the window meanwhile
// (the window keeps its parameters, its build button and its page's commands
// off); its page, check texts and figures are the window's again once
// finished() has come.
// A build whose connection is lost ends with the page before it and a reason
// for the user.
//
// A window that goes while it builds gives its run up (Abandon): the run is
// stopped, and one that has not ended within a moment keeps the document and
// deletes itself with it once it has, so a closed window never waits for a
// statement. The program's end waits for those runs (WaitAbandoned), stopping
// their statements again and again, before it closes the connection and
// destroys what a run reads (the dictionary, the settings): each step of a
// build reads the stop, so the wait is as long as one step.
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class CRepDoc;
class CxSQL;
class QThread;
class QTimer;

class CRepRun : public QObject {
    Q_OBJECT
public:
    explicit CRepRun(CRepDoc* doc, QObject* parent = nullptr);
    // Cancels a run still going and waits for its end.
    ~CRepRun() override;
    CRepRun(const CRepRun&) = delete;
    CRepRun& operator=(const CRepRun&) = delete;

    // Starts the build on its own thread; finished() follows in any case.
    void Start();
    // The build's statement stops now, the build at its next step, and the
    // page before it stays.
    void Cancel();
    bool IsCancelled() const;
    bool IsRunning() const;
    // Waits for the build's thread to end (it has been cancelled, or the
    // caller must not go on before it ends).
    void Wait();
    // Gives the run up (its window goes): cancels it, and either deletes it
    // now or, when its thread has not ended within kAbandonWaitMs, takes the
    // document over and deletes both once the thread has ended. No signal of
    // the run comes after this call; the run may be gone when it returns.
    void Abandon();
    // At the program's end, before its connection closes: stops the runs
    // given up and waits until each has ended.
    static void WaitAbandoned();

    static constexpr int kAbandonWaitMs = 300;

    // Gives a connection the session a build runs in (the run's own does so
    // before the build): it reads committed data without locks, and its
    // temporary tables are Aria's, which any binary log takes as statements,
    // where an InnoDB table written at that isolation is refused (error 1665)
    // on a server that logs statements.
    static void PrepareBuildSession(CxSQL* sql);

signals:
    void progressBegun(const QString& title, int count);
    void progressRange(int count, const QString& caption);
    // `text` empty: the steps only.
    void progressStep(const QString& text, int steps);
    // `built`: the document has its new page (or, stopped or refused, the one
    // before); false with the reason in `error` when the build failed.
    void finished(bool built, const QString& error);

private:
    class Progress;
    // Stops the statement the run's session runs, if it has one open.
    void Interrupt();
    // Waits for the thread to end, stopping its statements meanwhile.
    void WaitStopped();

    CRepDoc* m_doc;
    std::unique_ptr<Progress> m_progress;
    QThread* m_thread = nullptr;
    // The document's connection, on the window's thread: the stop goes
    // through it.
    CxSQL* m_base = nullptr;
    // The run's session while it is open (its server id, 0 before and after).
    QMutex m_sessionLock;
    qint64 m_session = 0;
    // Stops again while the run goes on: a stop that came between two
    // statements stopped nothing.
    QTimer* m_interrupting = nullptr;
    std::atomic<bool> m_ended{false};
};
