#include "choice_reader.h"

#include "framework/core/sql/session_thread.h"
#include "framework/core/sql_result.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>

namespace {
struct ReaderState {
    QMutex lock;
    CxSQL* base = nullptr;
    std::unique_ptr<CxSessionThread> thread;
};

ReaderState& State() {
    // Never destroyed: connections that go during the program's exit still
    // reach it.
    static auto* state = new ReaderState;
    return *state;
}

// The window's thread's object the rows are handed over through: a receiver
// is looked at only on its own thread, where it is deleted.
QObject* Home() {
    static auto* home = new QObject;
    return home;
}
} // namespace

void CxChoiceReader::Read(CxSQL* base, const QString& statement, QObject* receiver, Done done) {
    if (!base)
        return;
    QObject* home = Home();
    ReaderState& state = State();
    QMutexLocker lock(&state.lock);
    if (state.base != base) {
        std::unique_ptr<CxSessionThread> old = std::move(state.thread);
        CxSQL* oldBase = std::exchange(state.base, nullptr);
        lock.unlock();
        if (old && !old->End(oldBase))
            static_cast<void>(old.release());
        lock.relock();
        state.base = base;
        state.thread = std::make_unique<CxSessionThread>(QStringLiteral("list fields"));
    }
    // The connection's facts are read here, on the thread that uses it.
    SQLConnectXML facts;
    if (const SQLConnectXML* info = base->GetConnectInfo())
        facts.Copy(*info);
    state.thread->Post(
        base, facts,
        [home, statement, guard = QPointer<QObject>(receiver),
         done = std::move(done)](CxSQL* session) mutable {
            Rows rows;
            bool ok = false;
            if (session) {
                CxResult res = session->Execute(statement);
                ok = res.isValid();
                while (ok && res.FetchRow())
                    rows.append({res.SFieldValue(0).toLongLong(), res.SFieldValue(1)});
            }
            QMetaObject::invokeMethod(
                home,
                [guard = std::move(guard), done = std::move(done), rows = std::move(rows), ok] {
                    if (guard)
                        done(rows, ok);
                },
                Qt::QueuedConnection);
        });
}

void CxChoiceReader::Forget(CxSQL* base) {
    ReaderState& state = State();
    QMutexLocker lock(&state.lock);
    if (!base || state.base != base)
        return;
    std::unique_ptr<CxSessionThread> thread = std::move(state.thread);
    state.base = nullptr;
    lock.unlock();
    if (thread && !thread->End(base))
        static_cast<void>(thread.release());
}
