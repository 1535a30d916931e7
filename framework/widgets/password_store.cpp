#include "password_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace {
CxPasswordStore::Keyring g_keyring;
int g_timeoutMs = 3000;

// No session bus, no keyring: without one the D-Bus library would try to
// start a bus of its own, which is nothing to wait for.
bool SessionBusThere() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

struct Answer {
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Runs one job of the keyring on a thread of its own, so that a keyring (or
// a bus) that never answers leaves the window's thread free once the time
// is up; such a thread ends whenever its job does.
Answer RunJob(const std::function<QKeychain::Job*()>& make) {
    if (!SessionBusThere())
        return {};
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Answer answer;
    };
    auto shared = std::make_shared<Shared>();
    QThread* thread = QThread::create([shared, make] {
        QEventLoop loop;
        std::unique_ptr<QKeychain::Job> job(make());
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        QObject::connect(job.get(), &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
        Answer answer{true, job->error(), QString()};
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job.get()))
            answer.text = read->textData();
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->answer = answer;
        shared->finished = true;
        shared->done.notify_all();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->done.wait_for(lock, std::chrono::milliseconds(g_timeoutMs),
                          [&] { return shared->finished; });
    return shared->finished ? shared->answer : Answer{};
}

QString Service() {
    return QCoreApplication::applicationName();
}

std::optional<QString> DesktopRead(const QString& key) {
    const Answer answer = RunJob([key] {
        auto* job = new QKeychain::ReadPasswordJob(Service());
        job->setKey(key);
        return job;
    });
    if (!answer.answered)
        return std::nullopt;
    if (answer.error == QKeychain::NoError)
        return answer.text;
    if (answer.error == QKeychain::EntryNotFound)
        return QString();
    return std::nullopt;
}

bool DesktopWrite(const QString& key, const QString& password) {
    const Answer answer = RunJob([key, password] {
        auto* job = new QKeychain::WritePasswordJob(Service());
        job->setKey(key);
        job->setTextData(password);
        return job;
    });
    return answer.answered && answer.error == QKeychain::NoError;
}

void DesktopRemove(const QString& key) {
    RunJob([key] {
        auto* job = new QKeychain::DeletePasswordJob(Service());
        job->setKey(key);
        return job;
    });
}
} // namespace

void CxPasswordStore::SetKeyring(Keyring keyring) {
    g_keyring = std::move(keyring);
}

void CxPasswordStore::SetTimeout(int milliseconds) {
    g_timeoutMs = milliseconds;
}

std::optional<QString> CxPasswordStore::Read(const QString& key) {
    return g_keyring.read ? g_keyring.read(key) : DesktopRead(key);
}

bool CxPasswordStore::Write(const QString& key, const QString& password) {
    return g_keyring.write ? g_keyring.write(key, password) : DesktopWrite(key, password);
}

void CxPasswordStore::Remove(const QString& key) {
    if (g_keyring.remove)
        g_keyring.remove(key);
    else
        DesktopRemove(key);
}
