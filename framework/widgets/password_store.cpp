#include "password_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>
#include <qt6keychain/keychain.h>
#include <utility>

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
    bool ok = false;
    QString text;
};

// Runs one question on a thread of its own and hands its answer to `told` on
// the receiver's thread once the question has ended; a keyring (or a bus)
// that never answers keeps only that thread, which ends whenever its
// question does. A receiver gone by then is told nothing.
void Ask(std::function<Answer()> question, QObject* receiver, std::function<void(Answer)> told) {
    struct Shared {
        std::mutex mutex;
        Answer answer;
    };
    auto shared = std::make_shared<Shared>();
    QThread* thread = QThread::create([shared, question = std::move(question)] {
        const Answer answer = question();
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->answer = answer;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (receiver && told)
        QObject::connect(thread, &QThread::finished, receiver, [shared, told = std::move(told)] {
            Answer answer;
            {
                const std::lock_guard<std::mutex> lock(shared->mutex);
                answer = shared->answer;
            }
            told(answer);
        });
    thread->start();
}

QString Service() {
    return QCoreApplication::applicationName();
}

// One job of the desktop's keyring, run to its end on the calling thread.
Answer RunJob(QKeychain::Job* made) {
    if (!SessionBusThere()) {
        delete made;
        return {};
    }
    QEventLoop loop;
    std::unique_ptr<QKeychain::Job> job(made);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    Answer answer{true, job->error() == QKeychain::NoError, QString()};
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job.get())) {
        answer.text = read->textData();
        // Nothing kept under the key is an answer: an empty password.
        if (job->error() == QKeychain::EntryNotFound)
            answer.ok = true;
    }
    return answer;
}

std::function<Answer()> ReadQuestion(const QString& key) {
    if (const auto read = g_keyring.read)
        return [read, key] {
            const std::optional<QString> kept = read(key);
            return Answer{kept.has_value(), kept.has_value(), kept.value_or(QString())};
        };
    const QString service = Service();
    return [service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return RunJob(job);
    };
}

std::function<Answer()> WriteQuestion(const QString& key, const QString& password) {
    if (const auto write = g_keyring.write)
        return [write, key, password] {
            const bool kept = write(key, password);
            return Answer{true, kept, QString()};
        };
    const QString service = Service();
    return [service, key, password] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(password);
        return RunJob(job);
    };
}

std::function<Answer()> RemoveQuestion(const QString& key) {
    if (const auto remove = g_keyring.remove)
        return [remove, key] {
            remove(key);
            return Answer{true, true, QString()};
        };
    const QString service = Service();
    return [service, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return RunJob(job);
    };
}
} // namespace

void CxPasswordStore::SetKeyring(Keyring keyring) {
    g_keyring = std::move(keyring);
}

void CxPasswordStore::SetTimeout(int milliseconds) {
    g_timeoutMs = milliseconds;
}

int CxPasswordStore::Timeout() {
    return g_timeoutMs;
}

void CxPasswordStore::Read(const QString& key, QObject* receiver,
                           std::function<void(const std::optional<QString>&)> answer) {
    Ask(ReadQuestion(key), receiver, [answer = std::move(answer)](const Answer& got) {
        answer(got.answered && got.ok ? std::optional<QString>(got.text) : std::nullopt);
    });
}

void CxPasswordStore::Write(const QString& key, const QString& password, QObject* receiver,
                            std::function<void(bool kept)> done) {
    // Told once: by the keyring's answer, or by the end of its time.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto tell = [once](bool kept) {
        if (*once)
            std::exchange(*once, {})(kept);
    };
    Ask(WriteQuestion(key, password), receiver,
        [tell](const Answer& got) { tell(got.answered && got.ok); });
    QTimer::singleShot(g_timeoutMs, receiver, [tell] { tell(false); });
}

void CxPasswordStore::Remove(const QString& key) {
    Ask(RemoveQuestion(key), nullptr, {});
}
