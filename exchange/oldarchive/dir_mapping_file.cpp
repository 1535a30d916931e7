/*
 * Keeps a table from text keys to integers, read from a tab-separated text file and written back
 * as UTF-8 with CRLF line ends. Load remembers the path, decodes whatever encoding the file was
 * saved in, and fills the entries. Lookup answers only for filled values. AddMissing adds keys as
 * kUnfilled, so that Save writes them out for the user to fill in. Save writes to the path the
 * last Load stored, so it must follow a Load.
 */
#include "dir_mapping_file.h"

#include "framework/core/text/cp1251.h"
#include "framework/core/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// Text that does not parse, including empty text, counts as 0, so "abc" and "" both give 0.
int Number(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The file is the user's as much as the program's: it comes back edited in
// whatever editor was at hand and saved in its encoding. UTF-16 carries its
// byte order mark; text that is not valid UTF-8 is the Windows code page.
QString DecodeText(const QByteArray& bytes) {
    // Data with a recognized encoding marker is decoded in that encoding, before any UTF-8
    // attempt.
    if (const std::optional<QStringConverter::Encoding> marked =
            QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Each byte maps to one UTF-16 unit, so the result has exactly as many characters as there are
    // bytes.
    QString cp1251;
    cp1251.reserve(bytes.size());
    for (const char c : bytes)
        cp1251 += QChar(Cp1251ToUtf16Unit(static_cast<unsigned char>(c)));
    return cp1251;
}

QString FileError(const QString& path, const QString& reason) {
    return CxTr()("Ошибка работы с файлом {file}", "msgDirMappingFileError")
               .replace(QStringLiteral("{file}"), QDir::toNativeSeparators(path)) +
           u'\n' + reason;
}

} // namespace

QString CDirMappingFile::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kelda2/dir3converter.txt");
}

QString CDirMappingFile::DirectoryKey(int oldKind, const QString& name) {
    QString key = QStringLiteral("%1:%2").arg(oldKind).arg(name);
    // A tab or line break would split the key across fields or lines in the file, so each becomes
    // a space: kind 3 with name "a\tb" gives "3:a b".
    for (QChar& c : key)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return key;
}

QString CDirMappingFile::DailyGeneralKey(qint64 rowId) {
    return QStringLiteral("DG.%1").arg(rowId);
}

bool CDirMappingFile::Load(const QString& path, QString* error) {
    m_path = path;
    m_entries.clear();
    // Opening ReadWrite creates a missing file once its folder exists, so a first run loads an
    // empty table and Save later has a place to write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = FileError(path, file.errorString());
        return false;
    }
    const QString text = DecodeText(file.readAll());
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf(u'\t');
        const QString key = (tab < 0 ? line : line.left(tab)).toString();
        if (key.isEmpty())
            continue;
        // Only the second field counts; any further tab-separated fields are dropped.
        QString value = tab < 0 ? QString() : line.mid(tab + 1).toString();
        const qsizetype second = value.indexOf(u'\t');
        if (second >= 0)
            value.truncate(second);
        // A value "12+3" sums to 15, and "+5" gives 0 + 5 = 5.
        const qsizetype plus = value.indexOf(u'+');
        m_entries.insert(key, plus < 0 ? Number(value)
                                       : Number(value.left(plus)) + Number(value.mid(plus + 1)));
    }
    return true;
}

bool CDirMappingFile::Lookup(const QString& key, int* value) const {
    const auto it = m_entries.constFind(key);
    // An entry still marked kUnfilled answers like an absent key.
    if (it == m_entries.constEnd() || *it == kUnfilled)
        return false;
    *value = *it;
    return true;
}

void CDirMappingFile::AddMissing(const QString& key) {
    // An existing value, filled or not, is never overwritten.
    if (!m_entries.contains(key))
        m_entries.insert(key, kUnfilled);
}

bool CDirMappingFile::Save(QString* error) const {
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
    // intact.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = FileError(m_path, file.errorString());
        return false;
    }
    QByteArray text;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        text += (it.key() + u'\t' + QString::number(it.value()) + QStringLiteral("\r\n")).toUtf8();
    file.write(text);
    if (!file.commit()) {
        if (error)
            *error = FileError(m_path, file.errorString());
        return false;
    }
    return true;
}
