#pragma once
// A thread with a database session of its own, for the short statements the
// window must never wait for (the change watcher's ticks, the list fields'
// rows, a job's stop): a busy server, or another copy's lock, holds up this
// thread and never the window. The window posts work with the facts of its connection;
// the work runs on the thread over a session opened there from those facts (a
// clone of the connection), opened again after it was lost or when the facts
// changed. The session's loss is no news to the user: the window's
// connection tells of the server's, and the next work opens it again.
#include "framework/core/sql_connection.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QObject;

class CxSessionThread {
public:
    // The work, on the thread: the session, null when none could be opened.
    using Work = std::function<void(CxSQL* session)>;
    // What a question's work hands back, to run on the window's thread.
    using Answer = std::function<void()>;

    explicit CxSessionThread(const QString& name);
    // Only an ended thread's object is destroyed (see End): waits for it.
    ~CxSessionThread();
    CxSessionThread(const CxSessionThread&) = delete;
    CxSessionThread& operator=(const CxSessionThread&) = delete;

    // On the window's thread: the work runs on the thread, after the work
    // posted before it. `base` is read there only to open the session, before
    // End returns.
    void Post(CxSQL* base, const SQLConnectXML& facts, Work work);
    // Closes the session and ends the thread after the work under way; a
    // statement that still waits after kEndWaitMs is ended through `base`
    // (which must still be open). False when the thread did not end even
    // then: the caller then lets the object go (it keeps its thread until the
    // statement ends; the program's end does not wait for it).
    bool End(CxSQL* base);

    // The thread named `name` of the connection `base`, made at the first
    // call: work of one kind for one connection, one after the other. It
    // lives as long as the connection (Forget).
    static CxSessionThread* Of(CxSQL* base, const QString& name);
    // The connection goes (called as it is destroyed, from any thread): its
    // threads end, as End says.
    static void Forget(CxSQL* base);
    // On the window's thread: `work` runs on the thread `name` of `base`
    // (Of) over its session, and the answer it makes runs on the window's
    // thread afterwards, unless `receiver` is gone by then. The facts of
    // `base` are read here, on the thread that uses it.
    static void Ask(CxSQL* base, const QString& name, QObject* receiver,
                    std::function<Answer(CxSQL* session)> work);

    static constexpr int kEndWaitMs = 300;

private:
    // The session, opened when there is none that answers for these facts.
    CxSQL* Own(CxSQL* base, const SQLConnectXML& facts);
    // On the thread: runs the work posted first.
    void RunPosted();

    struct Posted {
        CxSQL* base = nullptr;
        SQLConnectXML facts;
        Work work;
    };

    QThread m_thread;
    QObject* m_context;
    // The work posted and not yet run, in order.
    QMutex m_postedMutex;
    std::deque<Posted> m_posted;
    // The thread's alone.
    std::unique_ptr<CxSQL> m_own;
    SQLConnectXML m_facts;
    // Read by End on the window's thread.
    std::atomic<qint64> m_session{0};
};
