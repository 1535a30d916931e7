#include "session_thread.h"

#include "framework/core/sql_result.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <utility>

namespace {
// The object whose thread this is, set as the thread starts: the calls posted
// to it carry nothing, since what a posted call carries reaches the thread
// through Qt's own locks, which the thread sanitizer cannot see, and read as
// a race. The work travels in a list under a lock of ours instead.
thread_local CxSessionThread* t_owner = nullptr;

bool SameFacts(const SQLConnectXML& a, const SQLConnectXML& b) {
    return a.get_Server() == b.get_Server() && a.get_User() == b.get_User() &&
           a.get_Pass() == b.get_Pass() && a.get_Database() == b.get_Database() &&
           a.get_Port() == b.get_Port() && a.get_Socket() == b.get_Socket() &&
           a.get_Ssl() == b.get_Ssl() && a.get_SslCa() == b.get_SslCa();
}

// The threads of each connection (Of), by their names.
struct Registry {
    QMutex lock;
    QHash<CxSQL*, QHash<QString, CxSessionThread*>> threads;
};

// The window's thread's object the answers are handed over through: a
// receiver is looked at only on its own thread, where it is deleted.
QObject* Home() {
    static auto* home = new QObject;
    return home;
}

Registry& Threads() {
    // Never destroyed: connections that go during the program's exit still
    // reach it.
    static auto* registry = new Registry;
    return *registry;
}
} // namespace

CxSessionThread::CxSessionThread(const QString& name) : m_context(new QObject) {
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::started, m_context, [this] { t_owner = this; });
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

CxSessionThread::~CxSessionThread() {
    m_thread.wait();
}

void CxSessionThread::Post(CxSQL* base, const SQLConnectXML& facts, Work work) {
    {
        QMutexLocker lock(&m_postedMutex);
        m_posted.push_back({base, facts, std::move(work)});
    }
    QMetaObject::invokeMethod(
        m_context, [] { t_owner->RunPosted(); }, Qt::QueuedConnection);
}

void CxSessionThread::RunPosted() {
    Posted next;
    {
        QMutexLocker lock(&m_postedMutex);
        if (m_posted.empty())
            return;
        next = std::move(m_posted.front());
        m_posted.pop_front();
    }
    next.work(Own(next.base, next.facts));
}

bool CxSessionThread::End(CxSQL* base) {
    QMetaObject::invokeMethod(
        m_context,
        [] {
            t_owner->m_own.reset();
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

CxSQL* CxSessionThread::Own(CxSQL* base, const SQLConnectXML& facts) {
    if (m_own && m_own->IsConnected() && SameFacts(m_facts, facts))
        return m_own.get();
    m_session = 0;
    m_own.reset(base ? base->Clone(&facts) : nullptr);
    if (!m_own)
        return nullptr;
    m_own->ExpectEnd();
    m_facts.Copy(facts);
    CxResult session = m_own->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
    if (session.FetchRow())
        m_session = session.SFieldValue(0).toLongLong();
    return m_own.get();
}

CxSessionThread* CxSessionThread::Of(CxSQL* base, const QString& name) {
    Registry& registry = Threads();
    QMutexLocker lock(&registry.lock);
    CxSessionThread*& thread = registry.threads[base][name];
    if (!thread)
        thread = new CxSessionThread(name);
    return thread;
}

void CxSessionThread::Forget(CxSQL* base) {
    Registry& registry = Threads();
    QMutexLocker lock(&registry.lock);
    const QHash<QString, CxSessionThread*> threads = registry.threads.take(base);
    lock.unlock();
    for (CxSessionThread* thread : threads)
        // A statement the server would not end even so keeps its thread
        // until it does; the program's end does not wait for it.
        if (thread->End(base))
            delete thread;
}

void CxSessionThread::Ask(CxSQL* base, const QString& name, QObject* receiver,
                          std::function<Answer(CxSQL* session)> work) {
    if (!base)
        return;
    QObject* home = Home();
    SQLConnectXML facts;
    if (const SQLConnectXML* info = base->GetConnectInfo())
        facts.Copy(*info);
    Of(base, name)
        ->Post(base, facts,
               [home, guard = QPointer<QObject>(receiver), work = std::move(work)](CxSQL* session) {
                   QMetaObject::invokeMethod(
                       home,
                       [guard = std::move(guard), answer = work(session)] {
                           if (guard && answer)
                               answer();
                       },
                       Qt::QueuedConnection);
               });
}
