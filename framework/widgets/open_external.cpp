#include "open_external.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// How long the desktop's table of programs may take to answer (ms).
constexpr int kQueryMs = 5000;

// Calls `done` once, while `context` (when one was given) still stands.
class Answer {
public:
    Answer(QObject* context, CxOpened done)
        : m_context(context), m_hadContext(context != nullptr), m_done(std::move(done)) {}
    void operator()(bool value) {
        if (m_done && (!m_hadContext || m_context))
            std::exchange(m_done, CxOpened())(value);
    }

private:
    QPointer<QObject> m_context;
    bool m_hadContext;
    CxOpened m_done;
};
} // namespace

// The desktop's opener (xdg-open) answers success as soon as it starts, even
// when it then finds no program, and the user would never learn where the
// file went; so the desktop's own table is asked first, on a process whose
// end the window does not wait for.
void CxDesktopHasProgramFor(const QString& path, QObject* context, CxOpened answer) {
    auto tell = std::make_shared<Answer>(context, std::move(answer));
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        (*tell)(true);
        return;
    }
    // The process belongs to the application, so that it outlives a window
    // closed meanwhile; it goes once it has answered.
    auto* process = new QProcess(QCoreApplication::instance());
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, process, [process, tell] {
        (*tell)(true);
        process->kill();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int code, QProcess::ExitStatus status) {
                         (*tell)(status == QProcess::NormalExit && code == 0 &&
                                 !process->readAllStandardOutput().trimmed().isEmpty());
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         (*tell)(true);
                         process->deleteLater();
                     });
    process->start(query, {QStringLiteral("query"), QStringLiteral("default"),
                           QMimeDatabase().mimeTypeForFile(path).name()});
    limit->start(kQueryMs);
}

void CxOpenExternal(const QUrl& url, QObject* context, CxOpened done) {
    Answer tell(context, std::move(done));
    if (Opener()) {
        tell(Opener()(url));
        return;
    }
    if (!url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) {
        tell(QDesktopServices::openUrl(url));
        return;
    }
    // The file opens even when the window that asked has gone meanwhile.
    CxDesktopHasProgramFor(url.toLocalFile(), nullptr,
                           [url, tell = std::move(tell)](bool program) mutable {
                               tell(program && QDesktopServices::openUrl(url));
                           });
}

void SetExternalOpener(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}

QString CxLinkAddress(const QUrl& url) {
    // The whole address, query and fragment included ("#" and "?" may stand
    // in a message's text); each escape decoded once.
    return QUrl::fromPercentEncoding(url.toEncoded());
}
