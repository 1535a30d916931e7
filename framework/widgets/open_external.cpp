#include "open_external.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// How long the desktop's table of programs may take to answer (ms).
constexpr int kQueryMs = 5000;
} // namespace

// The desktop's opener (xdg-open) answers success as soon as it starts, even
// when it then finds no program, and the user would never learn where the
// file went; so the desktop's own table is asked first.
bool CxDesktopHasProgramFor(const QString& path) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                          QMimeDatabase().mimeTypeForFile(path).name()});
    if (!process.waitForFinished(kQueryMs)) {
        process.kill();
        process.waitForFinished();
        return true;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           !process.readAllStandardOutput().trimmed().isEmpty();
}

bool CxOpenExternal(const QUrl& url) {
    if (Opener())
        return Opener()(url);
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()) &&
        !CxDesktopHasProgramFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void SetExternalOpener(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}

QString CxLinkAddress(const QUrl& url) {
    // The whole address, query and fragment included ("#" and "?" may stand
    // in a message's text); each escape decoded once.
    return QUrl::fromPercentEncoding(url.toEncoded());
}
