/*
 * Collects the long part of a page as it is written and counts its closed table rows across the
 * pieces. It keeps the text in memory up to a limit; past that, it writes the whole text as UTF-8
 * to a temporary file and keeps only the beginning in memory. CRepPageFile::Make then writes head,
 * the long part (through CopyTo) and tail into a temporary file of its own, and adds up their
 * rows.
 */
#include "rep_long_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
const QLatin1String kRowEnd("</tr>");
// How much of the file is read at once when it is copied.
constexpr qint64 kCopyBytes = 1 << 20;

// A short write or -1 counts as a failure, with the device's reason in *error; callers always pass
// a non-null error.
bool Write(QIODevice* to, const QByteArray& bytes, QString* error) {
    if (to->write(bytes) == bytes.size())
        return true;
    *error = to->errorString();
    return false;
}
} // namespace

// Each search resumes after the previous match and ignores case, so "</tr></TR>" counts 2.
qint64 CountClosedRows(QStringView text) {
    qint64 rows = 0;
    for (qsizetype at = text.indexOf(kRowEnd, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(kRowEnd, at + kRowEnd.size(), Qt::CaseInsensitive))
        ++rows;
    return rows;
}

CRepLongText::CRepLongText(qsizetype memoryChars) : m_memoryChars(memoryChars) {}
CRepLongText::~CRepLongText() = default;

bool CRepLongText::Add(QStringView text, QString* error) {
    // A row's end split between two texts: the window of their last and
    // first characters is too short to hold one of either alone.
    const qsizetype edge = kRowEnd.size() - 1;
    // With edge 4, m_last "</t" and text "r>x" join as "</tr>", counted once; a whole "</tr>"
    // needs 5 characters, so it cannot lie in either side alone.
    m_rows += CountClosedRows(text) +
              CountClosedRows(m_last + text.first(qMin(edge, text.size())).toString());
    // Keeps the last four characters of everything added, even when the text is shorter than four.
    m_last = (m_last + text.last(qMin(edge, text.size())).toString()).right(edge);
    if (m_file)
        return Spill(text, error);
    if (m_text.size() + text.size() <= m_memoryChars) {
        m_text += text;
        return true;
    }
    // The beginning stays in memory for the screen; the whole goes to the file.
    m_file = std::make_unique<QTemporaryFile>(CRepPageFile::NameTemplate());
    if (!m_file->open()) {
        *error = m_file->errorString();
        return false;
    }
    // The memory text goes first so the file holds the whole. Example: limit 10, 8 kept, 5 added:
    // the file gets 8 then 5, and memory takes 2 more, reaching 10.
    if (!Write(m_file.get(), m_text.toUtf8(), error))
        return false;
    const QStringView kept = text.first(qMax<qsizetype>(0, m_memoryChars - m_text.size()));
    m_text += kept;
    return Spill(text, error);
}

bool CRepLongText::Spill(QStringView text, QString* error) {
    return Write(m_file.get(), text.toUtf8(), error);
}

bool CRepLongText::CopyTo(QIODevice* to, QString* error) {
    if (!m_file)
        return Write(to, m_text.toUtf8(), error);
    // Flushing makes buffered writes readable before rereading from the start.
    if (!m_file->flush() || !m_file->seek(0)) {
        *error = m_file->errorString();
        return false;
    }
    QByteArray bytes;
    while (!m_file->atEnd()) {
        bytes = m_file->read(kCopyBytes);
        // An empty read before the end is a failure.
        if (bytes.isEmpty()) {
            *error = m_file->errorString();
            return false;
        }
        if (!Write(to, bytes, error))
            return false;
    }
    return true;
}

QString CRepPageFile::NameTemplate() {
    return QDir::temp().filePath(QStringLiteral("kelda-%1-%2-XXXXXX.html")
                                     .arg(QLatin1String(kKind))
                                     .arg(QCoreApplication::applicationPid()));
}

std::shared_ptr<const CRepPageFile> CRepPageFile::Make(const QString& head, CRepLongText& body,
                                                       const QString& tail, QString* error) {
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<CRepPageFile> page(new CRepPageFile);
    page->m_file.setFileTemplate(NameTemplate());
    if (!page->m_file.open()) {
        *error = page->m_file.errorString();
        return nullptr;
    }
    if (!Write(&page->m_file, head.toUtf8(), error) || !body.CopyTo(&page->m_file, error) ||
        !Write(&page->m_file, tail.toUtf8(), error))
        return nullptr;
    if (!page->m_file.flush()) {
        *error = page->m_file.errorString();
        return nullptr;
    }
    page->m_file.close();
    page->m_rows = CountClosedRows(head) + body.Rows() + CountClosedRows(tail);
    return page;
}
