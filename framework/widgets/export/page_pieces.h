#pragma once
// A report page read as a row of small pages, in page order, so that a
// workbook of a page of any length is written in memory that does not grow
// with it: the page's head (its style) stands before each piece, and a long
// table is cut between its rows into tables of a few hundred rows, each with
// the table's own start tag. No cut falls inside a cell that spans rows.
// The text between tables is a piece of its own. A piece that goes on with
// the table the piece before began says so (`continues`): its rows are the
// table's next rows, not a table of their own.
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

class QIODevice;

class CxPagePieces {
public:
    // Rows of a table in one piece: a few pieces are read at once, and a
    // piece of a wide client list takes some 20 MB as a document.
    static constexpr int kPieceRows = 200;

    explicit CxPagePieces(const QString& html, int pieceRows = kPieceRows);
    // The page read from a device (UTF-8, open for reading) as the pieces
    // need it: only the piece being made and the page's head are in memory.
    // A device that fails to read ends the page there (Failed()).
    explicit CxPagePieces(QIODevice* page, int pieceRows = kPieceRows,
                          qint64 readBytes = kReadBytes);

    struct Piece {
        QString html;
        bool continues = false;
    };
    // The next piece; false after the last.
    bool Next(Piece* piece);
    // How far into the page the pieces given so far reach (characters).
    qsizetype Position() const { return m_position; }
    // The characters of the page held now: of a device, the part not yet
    // given and what was read ahead of it, whatever the page's length.
    qsizetype Held() const { return m_html.size() + m_pending.size(); }
    // Whether the device failed to read (its reason in Error()).
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // How much of a device is read at once.
    static constexpr qint64 kReadBytes = 1 << 20;

    // The rows of the page's tables (every <tr>), read fast: a page with
    // more rows than a sheet holds is refused before anything is written.
    static qsizetype CountRows(const QString& html);

private:
    // A piece of the page's text from `from` to `to`, with the head before it
    // and, for a table's part, the table's start and end around its rows.
    void Make(Piece* piece, qsizetype from, qsizetype to, bool tablePart, bool continues);

    QRegularExpressionMatch BodyStart() const;
    void FindHead();
    // Reads the device's next part after the text (of the last part read)
    // that the pieces need no more; false at the device's end.
    bool Refill();

    // The page's text from the first the pieces still need (m_dropped
    // characters into the page) up to a tag's end; the rest read in
    // m_pending.
    QString m_html;
    QIODevice* m_device = nullptr;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_pending;
    QString m_error;
    qint64 m_readBytes = kReadBytes;
    qsizetype m_dropped = 0;
    qsizetype m_scan = 0; // where the tags are read on from
    const int m_pieceRows;
    QString m_head;
    QRegularExpressionMatchIterator m_tags;
    qsizetype m_position = 0;
    qsizetype m_textFrom = 0; // where the text after the last table begins
    // The top table being read.
    int m_depth = 0;
    QString m_startTag;
    qsizetype m_partFrom = 0; // where the piece not yet given begins
    bool m_firstPart = true;
    int m_rows = 0;         // rows of the table so far
    int m_partRows = 0;     // rows of the piece not yet given
    int m_spannedUntil = 0; // the first row no cell above reaches into
    bool m_ended = false;
};
