#include "rep_run.h"

#include "framework/core/progress.h"
#include "framework/core/sql_connection.h"
#include "framework/core/translation.h"
#include "rep_doc.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <utility>

namespace {
constexpr CxTr Tr;
// A step's text reaches the window at most this often: a build makes
// thousands of steps, and the window needs only what the eye can follow.
constexpr qint64 kStepSignalMs = 40;
// How often a stopped run's statement is stopped again until the run ends.
constexpr int kInterruptAgainMs = 200;

// The runs given up whose thread still runs; the window's thread only.
QSet<CRepRun*>& Abandoned() {
    static QSet<CRepRun*> runs;
    return runs;
}
} // namespace

// The progress as the build's thread sees it: every call becomes a queued
// signal of the run; the user's «Прервать» is a flag the build reads.
class CRepRun::Progress : public CvProgress {
public:
    explicit Progress(CRepRun* run) : m_run(run) {}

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
    void EndProgress(const QString&) override { Flush(); }
    bool IsCancelled() const override { return m_cancelled.load(); }
    void Cancel() { m_cancelled.store(true); }

private:
    void Flush() {
        QMutexLocker lock(&m_lock);
        const QString shown = std::exchange(m_text, QString());
        const int done = std::exchange(m_steps, 0);
        lock.unlock();
        if (done != 0 || !shown.isEmpty())
            emit m_run->progressStep(shown, done);
    }

    CRepRun* m_run;
    std::atomic<bool> m_cancelled{false};
    QMutex m_lock;
    QElapsedTimer m_sinceSignal;
    QString m_text;
    int m_steps = 0;
};

CRepRun::CRepRun(CRepDoc* doc, QObject* parent)
    : QObject(parent), m_doc(doc), m_progress(std::make_unique<Progress>(this)) {}

CRepRun::~CRepRun() {
    m_progress->Cancel();
    WaitStopped();
    delete m_thread;
    Abandoned().remove(this);
}

void CRepRun::Start() {
    if (m_thread)
        return;
    // The options and the preset are read here, on the window's thread: the
    // build reads only its own connection.
    m_doc->TakeRunValues();
    // The clone is made from a copy of the connection's facts taken here, on
    // the window's thread, which alone uses that connection.
    CxSQL* base = m_doc->GetSQL();
    m_base = base;
    auto facts = std::make_shared<SQLConnectXML>();
    if (base && base->GetConnectInfo())
        facts->Copy(*base->GetConnectInfo());
    m_thread = QThread::create([this, base, facts] {
        bool built = false;
        QString error;
        std::unique_ptr<CxSQL> own(base ? base->Clone(facts.get()) : nullptr);
        if (!own) {
            error = Tr("Не удалось открыть соединение с базой данных для формирования отчета",
                       "CRepRun::Start");
        } else {
            PrepareBuildSession(own.get());
            CxResult session = own->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
            if (session.FetchRow()) {
                QMutexLocker lock(&m_sessionLock);
                m_session = session.SFieldValue(0).toLongLong();
            }
            // The page before the build, for a build whose connection is lost.
            const QString before = m_doc->GetHTML();
            const bool beforeError = m_doc->IsErrorPage();
            m_doc->AttachRunConnection(own.get());
            try {
                m_doc->RunBuild(m_progress.get());
                built = true;
            } catch (...) {
                // A report must turn its failures into its page; one that did
                // not leaves the page it had begun.
                error = Tr("Внутренняя ошибка при формировании отчета", "CRepView::OnBuild");
                built = false;
            }
            m_doc->AttachRunConnection(nullptr);
            const bool lost = !own->IsConnected() && !m_progress->IsCancelled();
            {
                // No stop is sent once the session closes.
                QMutexLocker lock(&m_sessionLock);
                m_session = 0;
            }
            own->Close();
            if (lost) {
                // What the build wrote on its way out (the statement that
                // failed) is no report.
                m_doc->SetHTML(before);
                if (beforeError)
                    m_doc->MarkErrorPage();
                built = false;
                error = Tr("Соединение с сервером базы данных прервалось во время формирования "
                           "отчета, и отчет не сформирован. Сформируйте его снова, когда "
                           "соединение восстановится.",
                           "CRepRun::Lost");
            }
        }
        m_ended.store(true);
        emit finished(built, error);
    });
    m_thread->setObjectName(QStringLiteral("report build"));
    m_thread->start();
}

void CRepRun::PrepareBuildSession(CxSQL* sql) {
    // The build copies the saved data into work tables with INSERT … SELECT
    // and CREATE … SELECT. At the server's usual isolation those lock every
    // row they read until the statement ends, so a daily report saved
    // meanwhile, in this window or in another copy, would wait for the build
    // (tens of seconds on a large database), and the build for an unfinished
    // save. Read committed, each statement reads the data as it stood at its
    // start, without a lock; the report takes care that its page is of one
    // moment all the same.
    static_cast<void>(
        sql->Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")));
    // A server that writes its binary log as statements (a replica's source)
    // refuses a write to an InnoDB table at that isolation: the temporary
    // tables a build fills (the chosen points, the visits of a report) are
    // Aria's, whose writes it logs as they are. The work tables name their
    // engines themselves (MyISAM, Aria).
    static_cast<void>(sql->Execute(QStringLiteral("SET SESSION default_tmp_storage_engine=Aria")));
}

void CRepRun::Cancel() {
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

void CRepRun::Interrupt() {
    // Held while the stop is sent: the run closes its session only after it.
    QMutexLocker lock(&m_sessionLock);
    if (m_session == 0 || !m_base)
        return;
    static_cast<void>(m_base->Execute(QStringLiteral("KILL QUERY %1").arg(m_session)));
}

bool CRepRun::IsCancelled() const {
    return m_progress->IsCancelled();
}

bool CRepRun::IsRunning() const {
    return m_thread && m_thread->isRunning();
}

void CRepRun::Wait() {
    if (m_thread)
        m_thread->wait();
}

void CRepRun::Abandon() {
    disconnect();
    Cancel();
    if (!m_thread || m_thread->wait(QDeadlineTimer(kAbandonWaitMs))) {
        delete this;
        return;
    }
    // The thread still reads the document: it stays with the run.
    m_doc->setParent(this);
    Abandoned().insert(this);
    connect(this, &CRepRun::finished, this, &QObject::deleteLater);
    if (m_ended.load())
        deleteLater();
}

void CRepRun::WaitStopped() {
    if (!m_thread)
        return;
    // No event loop turns the stop's timer while this waits: the stop is
    // sent again here, so a statement begun after the last stop ends too.
    Interrupt();
    while (!m_thread->wait(QDeadlineTimer(kInterruptAgainMs)))
        Interrupt();
}

void CRepRun::WaitAbandoned() {
    for (CRepRun* run : QSet<CRepRun*>(Abandoned())) {
        run->WaitStopped();
        delete run;
    }
}
