#include "notify_processor.h"
#include "tarvik_app.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThread>
#include <utility>

namespace {
struct Request {
    CxNotifyProcessor* processor;
    QString channel;
    QString message;
};

// Never destroyed: processors that are themselves static objects unregister
// during program exit. Never taken twice on one thread (no processor is
// called under it), so a plain mutex, whose locking the thread sanitizer sees.
QMutex& RegistryMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}

QList<Request>& Registry() {
    static auto* requests = new QList<Request>;
    return *requests;
}

bool IsRegistered(CxNotifyProcessor* processor) {
    for (const Request& r : Registry())
        if (r.processor == processor)
            return true;
    return false;
}

// Notices sent on other threads, waiting for the application's thread. They
// travel in this list, not in the posted call: the call is posted under the
// list's lock and takes them under it, a hand-over the thread sanitizer sees
// (a posted event goes through Qt's own locks, which it cannot see, so the
// notice's text copied into the call read as a race).
struct Pending {
    QMutex mutex;
    QList<std::pair<QString, QString>> notices;
    QCoreApplication* postedTo = nullptr; // whose thread a call is posted to
};
Pending& PendingNotices() {
    static auto* pending = new Pending;
    return *pending;
}

void DeliverPending() {
    QList<std::pair<QString, QString>> notices;
    {
        Pending& pending = PendingNotices();
        QMutexLocker lock(&pending.mutex);
        notices.swap(pending.notices);
        pending.postedTo = nullptr;
    }
    for (const auto& [channel, message] : std::as_const(notices))
        CTarvikApp::SendForNotify(channel, message);
}
} // namespace

CxNotifyProcessor::CxNotifyProcessor() = default;

CxNotifyProcessor::~CxNotifyProcessor() {
    RemoveAllNotify();
}

void CxNotifyProcessor::RequestForNotify(const QString& channel, const QString& message) {
    QMutexLocker lock(&RegistryMutex());
    for (const Request& r : Registry())
        if (r.processor == this && r.channel.compare(channel, Qt::CaseInsensitive) == 0 &&
            r.message.compare(message, Qt::CaseInsensitive) == 0)
            return;
    Registry().append({this, channel, message});
}

void CxNotifyProcessor::RemoveAllNotify() {
    QMutexLocker lock(&RegistryMutex());
    Registry().removeIf([this](const Request& r) { return r.processor == this; });
}

void CTarvikApp::SendForNotify(const QString& channel, const QString& message) {
    // The processors are windows, lists and their models: a notice sent on
    // another thread (a report build's) reaches them queued, on the
    // application's thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        Pending& pending = PendingNotices();
        QMutexLocker lock(&pending.mutex);
        pending.notices.append({channel, message});
        if (pending.postedTo != app) {
            QMetaObject::invokeMethod(
                app, [] { DeliverPending(); }, Qt::QueuedConnection);
            pending.postedTo = app;
        }
        return;
    }
    QList<CxNotifyProcessor*> targets;
    {
        QMutexLocker lock(&RegistryMutex());
        for (const Request& r : Registry()) {
            if (r.channel.compare(channel, Qt::CaseInsensitive) != 0)
                continue;
            if (!r.message.isEmpty() && r.message.compare(message, Qt::CaseInsensitive) != 0)
                continue;
            if (!targets.contains(r.processor))
                targets.append(r.processor);
        }
    }
    // A processor may remove itself or others while it handles the notice.
    for (CxNotifyProcessor* p : targets) {
        {
            QMutexLocker lock(&RegistryMutex());
            if (!IsRegistered(p))
                continue;
        }
        p->OnNotify(channel, message);
    }
}
