#pragma once
// A report page too long for the screen is never held whole in memory: a
// client list of three years is hundreds of megabytes of HTML, and held as
// text (with the copies made of it as it is put together) it took the
// program gigabytes. The part of the page that grows with the data (a
// client list's rows) is written as it is built into a CRepLongText, which
// keeps it in memory while it is short and, once it passes the screen's
// limit, goes on in a temporary file of the owner's alone. The page made of
// it (CRepPageFile) is then a file, which the saved page and the workbook
// are written from a piece at a time, and the screen shows its beginning.
#include <QString>
#include <QTemporaryFile>
#include <memory>

class QIODevice;

// A part of a page as it is written.
class CRepLongText {
public:
    // Text past `memoryChars` goes to the file.
    explicit CRepLongText(qsizetype memoryChars);
    ~CRepLongText();
    CRepLongText(const CRepLongText&) = delete;
    CRepLongText& operator=(const CRepLongText&) = delete;

    // Adds the text; false, with the system's reason, when the file could
    // not be written.
    [[nodiscard]] bool Add(QStringView text, QString* error);
    // Whether the text went to the file.
    bool InFile() const { return m_file != nullptr; }
    // The whole text while it is in memory; its first `memoryChars`
    // characters once it went to the file.
    const QString& Beginning() const { return m_text; }
    // The table rows of the whole text.
    qint64 Rows() const { return m_rows; }
    // Writes the whole text, in UTF-8, to the device; false on a failure of
    // either.
    [[nodiscard]] bool CopyTo(QIODevice* to, QString* error);

private:
    [[nodiscard]] bool Spill(QStringView text, QString* error);

    qsizetype m_memoryChars;
    QString m_text;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_rows = 0;
    QString m_last; // the last characters added, for a row's end split between two
};

// A whole page in a temporary file of the owner's alone (UTF-8), removed
// with the last holder; the report document, a window cloned from it and a
// workbook being written share it.
class CRepPageFile {
public:
    // The page `head`, then the long part, then `tail`; null with the
    // system's reason when the file could not be written.
    static std::shared_ptr<const CRepPageFile> Make(const QString& head, CRepLongText& body,
                                                    const QString& tail, QString* error);
    QString Path() const { return m_file.fileName(); }
    // The page's table rows.
    qint64 Rows() const { return m_rows; }
    // The name template of such files in the temporary folder; the same
    // name's files of a program that ended without removing them are
    // cleared at the next start.
    static QString NameTemplate();
    static constexpr const char* kKind = "page";

private:
    CRepPageFile() = default;
    QTemporaryFile m_file;
    qint64 m_rows = 0;
};

// The table rows (closed ones, "</tr>") of a text.
qint64 CountClosedRows(QStringView text);
