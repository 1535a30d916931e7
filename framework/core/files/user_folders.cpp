/*
 * Picks folders for the files the user saves, falling back from the remembered settings to
 * documents and then to home, and turns free text into a part of a file name.
 */
#include "user_folders.h"

#include "framework/core/tarvik_app.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString CxUserFolders::Documents() {
    // The desktop names a documents folder even when it was never made; a
    // file dialog given a missing folder opens in the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString CxUserFolders::Last(const QString& section, const QString& entry,
                            const QString& nearEntry) {
    // The entry is tried before nearEntry. An empty one is skipped, and a remembered folder
    // deleted since then falls through.
    for (const QString& e : {entry, nearEntry}) {
        const QString folder =
            e.isEmpty() ? QString() : CTarvikApp::GetProfileString(section, e, QString());
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return Documents();
}

void CxUserFolders::Remember(const QString& section, const QString& entry, const QString& folder) {
    CTarvikApp::WriteProfileString(section, entry, QDir(folder).absolutePath());
}

QString CxUserFolders::FileNamePart(const QString& text) {
    QString part;
    part.reserve(text.size());
    for (QChar c : text)
        part += (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) ? QChar(u' ') : c;
    return part.simplified();
}
