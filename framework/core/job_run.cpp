#include "job_run.h"

#include "framework/core/sql/session_thread.h"
#include "framework/core/sql_connection.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <utility>

namespace {
// A step's text reaches the window at most this often: a job makes
// thousands of steps, and the window needs only what the eye can follow.
constexpr qint64 kStepSignalMs = 40;

// The run whose work this thread runs, for the test run's check alone
// (CheckWindowObject): code far from any job (a settings read, a statement
// on the window's connection) must learn whether a job's thread calls it.
// Nothing registers through it: a connection reaches its run through the
// progress the work was handed (Attach).
thread_local CxJobRun* t_run = nullptr;

// How many runs' threads run now.
std::atomic<int> g_running{0};

bool CheckingJobs() {
    static const bool checking = qEnvironmentVariableIsSet("KELDA_CHECK_JOBS");
    return checking;
}

// The runs given up whose thread still runs; the window's thread only.
QSet<CxJobRun*>& Abandoned() {
    static QSet<CxJobRun*> runs;
    return runs;
}
} // namespace

// The progress as the work's thread sees it: every call becomes a queued
// signal of the run; the user's stop is a flag the work reads.
class CxJobRun::Progress : public CvProgress {
public:
    explicit Progress(CxJobRun* run) : m_run(run) {}

    void BeginProgress(const QString& title, int count) override {
        emit m_run->progressBegun(title, count);
    }
    void SetRange(int count, const QString& caption) override {
        Flush();
        emit m_run->progressRange(count, caption);
    }
    void Step(const QString& text, int steps) override {
        QMutexLocker lock(&m_lock);
        m_steps += steps;
        if (!text.isEmpty())
            m_text = text;
        if (m_sinceSignal.isValid() && m_sinceSignal.elapsed() < kStepSignalMs)
            return;
        m_sinceSignal.start();
        const QString shown = std::exchange(m_text, QString());
        const int done = std::exchange(m_steps, 0);
        lock.unlock();
        emit m_run->progressStep(shown, done);
    }
    void EndProgress(const QString& text) override {
        Flush();
        emit m_run->progressEnded(text);
    }
    bool IsCancelled() const override { return m_cancelled.load(); }
    void Cancel() { m_cancelled.store(true); }
    CxJobRun* Run() const { return m_run; }
    // On the window's thread: what a step held back goes out behind the
    // notices already on their way, so a step's text does not wait for the
    // next step, which a long statement may hold for minutes.
    void FlushQueued() {
        QMutexLocker lock(&m_lock);
        if (m_steps == 0 && m_text.isEmpty())
            return;
        const QString shown = std::exchange(m_text, QString());
        const int done = std::exchange(m_steps, 0);
        lock.unlock();
        CxJobRun* run = m_run;
        QMetaObject::invokeMethod(
            run, [run, shown, done] { emit run->progressStep(shown, done); }, Qt::QueuedConnection);
    }
    void Flush() {
        QMutexLocker lock(&m_lock);
        const QString shown = std::exchange(m_text, QString());
        const int done = std::exchange(m_steps, 0);
        lock.unlock();
        if (done != 0 || !shown.isEmpty())
            emit m_run->progressStep(shown, done);
    }

private:
    CxJobRun* m_run;
    std::atomic<bool> m_cancelled{false};
    QMutex m_lock;
    QElapsedTimer m_sinceSignal;
    QString m_text;
    int m_steps = 0;
};

// The sessions of the run's connections while they are open (their server
// ids), as the stops see them: the stops thread sends a stop after the run
// may have gone.
struct CxJobRun::Sessions {
    QMutex lock;
    QHash<CxSQL*, qint64> open;
    // Those of them a stop ends whole (EndSessionOnStop), and the sessions
    // it has ended.
    QSet<CxSQL*> endOnStop;
    QSet<qint64> ended;
    // A stop waits on the stops thread: one asked meanwhile would send the
    // same.
    std::atomic<bool> stopPosted{false};

    // On the stops thread, over its session (null when none could be
    // opened: nothing goes out, and the next stop tries again).
    void Stop(CxSQL* stopper) {
        // Held while the stop is sent: the run closes a session only after it.
        QMutexLocker hold(&lock);
        if (!stopper)
            return;
        for (auto it = open.begin(); it != open.end();) {
            const bool whole = endOnStop.contains(it.key());
            // A session is ended once: asked again, the server would answer
            // that it knows no such session.
            if (whole && ended.contains(it.value())) {
                ++it;
                continue;
            }
            // Before the stop can land: the job's connection then takes its
            // end, or its statement's, for no news.
            if (whole)
                it.key()->ExpectEnd();
            else
                it.key()->ExpectStop();
            const CxResult sent = stopper->Execute(
                (whole ? QStringLiteral("KILL CONNECTION %1") : QStringLiteral("KILL QUERY %1"))
                    .arg(it.value()));
            if (sent.isValid()) {
                if (whole)
                    ended.insert(it.value());
            } else if (sent.Error().IsSessionGone()) {
                // Its connection was lost (or an earlier stop ended it):
                // there is nothing of it left to stop, now or later.
                endOnStop.remove(it.key());
                it = open.erase(it);
                continue;
            }
            // Otherwise the stop did not go out (the stops session lost
            // meanwhile): the next one sends it again.
            ++it;
        }
    }
};

// The log as the work's thread sees it: each line a queued signal, after the
// steps that came before it.
class CxJobRun::Log : public CxJobLog {
public:
    Log(CxJobRun* run, Progress* progress) : m_run(run), m_progress(progress) {}
    void AddInfoMessage(const QString& text, int flag) override {
        m_progress->Flush();
        emit m_run->logLine(text, false, flag);
    }
    void AddWarning(const QString& text, int flag) override {
        m_progress->Flush();
        emit m_run->logLine(text, true, flag);
    }

private:
    CxJobRun* m_run;
    Progress* m_progress;
};

CxJobRun::CxJobRun(CxSQL* base, QObject* parent)
    : QObject(parent), m_progress(std::make_unique<Progress>(this)),
      m_log(std::make_unique<Log>(this, m_progress.get())), m_base(base),
      m_sessions(std::make_shared<Sessions>()) {}

CxJobRun::~CxJobRun() {
    m_progress->Cancel();
    WaitStopped();
    delete m_thread;
    Abandoned().remove(this);
}

void CxJobRun::Start(Work work, const QString& noConnection) {
    if (m_thread)
        return;
    // The clone is made from a copy of the connection's facts taken here, on
    // the window's thread, which alone uses that connection.
    CxSQL* base = m_base;
    auto facts = std::make_shared<SQLConnectXML>();
    if (base && base->GetConnectInfo())
        facts->Copy(*base->GetConnectInfo());
    ++g_running;
    const bool withConnection = !m_noConnection;
    m_thread =
        QThread::create([this, base, facts, work = std::move(work), noConnection, withConnection] {
            bool ok = false;
            QString error;
            std::unique_ptr<CxSQL> own(base && withConnection ? base->Clone(facts.get()) : nullptr);
            if (withConnection && (!own || !own->IsConnected())) {
                error = noConnection;
            } else {
                t_run = this;
                if (own)
                    AddSession(own.get());
                try {
                    ok = work(own.get(), m_progress.get(), m_log.get(), &error);
                } catch (...) {
                    // A job must turn its failures into its answer; one that did
                    // not has failed.
                    ok = false;
                }
                m_progress->Flush();
                {
                    // No stop is sent once the sessions close.
                    QMutexLocker lock(&m_sessions->lock);
                    m_sessions->open.clear();
                    m_sessions->endOnStop.clear();
                }
                t_run = nullptr;
                if (own)
                    own->Close();
            }
            m_ended.store(true);
            --g_running;
            emit finished(ok, error);
        });
    m_thread->setObjectName(QStringLiteral("long job"));
    auto* flushing = new QTimer(this);
    flushing->setInterval(int(kStepSignalMs));
    connect(flushing, &QTimer::timeout, this, [this] { m_progress->FlushQueued(); });
    connect(this, &CxJobRun::finished, flushing, &QTimer::stop);
    flushing->start();
    m_thread->start();
}

void CxJobRun::Cancel() {
    m_progress->Cancel();
    Interrupt();
    if (m_interrupting || !m_thread || m_ended.load())
        return;
    m_interrupting = new QTimer(this);
    m_interrupting->setInterval(kInterruptAgainMs);
    connect(m_interrupting, &QTimer::timeout, this, [this] {
        if (m_ended.load())
            m_interrupting->stop();
        else
            Interrupt();
    });
    m_interrupting->start();
}

void CxJobRun::Interrupt() {
    // Nothing to stop before the work begins or once it has ended.
    if (!m_base || !m_thread || m_ended.load() || m_sessions->stopPosted.exchange(true))
        return;
    // The base connection's facts are read here, on the thread that uses it.
    SQLConnectXML facts;
    if (const SQLConnectXML* info = m_base->GetConnectInfo())
        facts.Copy(*info);
    CxSessionThread::Of(m_base, QStringLiteral("job stops"))
        ->Post(m_base, facts, [sessions = m_sessions](CxSQL* stopper) {
            sessions->stopPosted = false;
            sessions->Stop(stopper);
        });
}

void CxJobRun::AddSession(CxSQL* sql) {
    CxResult session = sql->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
    if (!session.FetchRow())
        return;
    const qint64 id = session.SFieldValue(0).toLongLong();
    QMutexLocker lock(&m_sessions->lock);
    m_sessions->open.insert(sql, id);
}

void CxJobRun::RemoveSession(CxSQL* sql) {
    QMutexLocker lock(&m_sessions->lock);
    m_sessions->open.remove(sql);
    m_sessions->endOnStop.remove(sql);
}

CxJobRun* CxJobRun::RunOf(CvProgress* progress) {
    auto* own = dynamic_cast<Progress*>(progress);
    return own ? own->Run() : nullptr;
}

void CxJobRun::Attach(CvProgress* progress, CxSQL* sql) {
    if (CxJobRun* run = RunOf(progress); run && sql && sql->IsConnected())
        run->AddSession(sql);
}

void CxJobRun::Detach(CvProgress* progress, CxSQL* sql) {
    if (CxJobRun* run = RunOf(progress); run && sql)
        run->RemoveSession(sql);
}

void CxJobRun::EndSessionOnStop(CvProgress* progress, CxSQL* sql) {
    CxJobRun* run = RunOf(progress);
    if (!run || !sql)
        return;
    Sessions& sessions = *run->m_sessions;
    QMutexLocker lock(&sessions.lock);
    if (sessions.open.contains(sql))
        sessions.endOnStop.insert(sql);
}

bool CxJobRun::OnJobThread() {
    return t_run != nullptr;
}

void CxJobRun::CheckWindowObject(const char* what) {
    if (t_run && CheckingJobs())
        qFatal("A job's work reached for the window's %s", what);
}

void CxJobRun::CheckSharedChange(const char* what) {
    if (g_running.load() > 0 && CheckingJobs())
        qFatal("The %s changed while a job ran", what);
}

bool CxJobRun::IsCancelled() const {
    return m_progress->IsCancelled();
}

bool CxJobRun::IsRunning() const {
    return m_thread && m_thread->isRunning();
}

void CxJobRun::Wait() {
    if (m_thread)
        m_thread->wait();
}

void CxJobRun::Abandon(QObject* keep) {
    disconnect();
    Cancel();
    if (!m_thread || m_thread->isFinished()) {
        delete this;
        return;
    }
    // The run no longer goes with its window (it may be the window's
    // child), and the thread may still read `keep`: it stays with the run.
    setParent(nullptr);
    if (keep)
        keep->setParent(this);
    Abandoned().insert(this);
    // Asked before the look below, so an end between the two is not missed
    // (a second deleteLater changes nothing).
    connect(m_thread, &QThread::finished, this, &QObject::deleteLater);
    if (m_thread->isFinished())
        deleteLater();
}

void CxJobRun::WaitStopped() {
    if (!m_thread)
        return;
    // No event loop turns the stop's timer while this waits: the stop is
    // sent again here, so a statement begun after the last stop ends too.
    Interrupt();
    while (!m_thread->wait(QDeadlineTimer(m_ended.load() ? -1 : kInterruptAgainMs)))
        Interrupt();
}

void CxJobRun::WaitAbandoned() {
    for (CxJobRun* run : QSet<CxJobRun*>(Abandoned())) {
        run->WaitStopped();
        delete run;
    }
}
