#include "page_pieces.h"

#include <QIODevice>
#include <QStringView>

namespace {
constexpr QRegularExpression::PatternOptions kNoCase = QRegularExpression::CaseInsensitiveOption;

// The tags the pieces are cut by; a comment is passed over whole.
const QRegularExpression& Tags() {
    static const QRegularExpression tags(
        QStringLiteral("<!--.*?-->|<(/?)(table|tr|td|th|body)\\b[^>]*>"),
        kNoCase | QRegularExpression::DotMatchesEverythingOption);
    return tags;
}

// How many rows a cell's start tag spans.
int RowSpan(QStringView tag) {
    // Most cells span no rows: the search for the word is many times faster
    // than the pattern's match.
    if (!tag.contains(u"rowspan", Qt::CaseInsensitive))
        return 1;
    static const QRegularExpression rowspan(QStringLiteral("\\browspan\\s*=\\s*[\"']?(\\d+)"),
                                            kNoCase);
    const QRegularExpressionMatch m = rowspan.match(tag);
    return m.hasMatch() ? qMax(1, m.capturedView(1).toInt()) : 1;
}

bool OnlySpace(QStringView text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}
} // namespace

CxPagePieces::CxPagePieces(const QString& html, int pieceRows)
    : m_html(html), m_pieceRows(qMax(1, pieceRows)) {
    FindHead();
}

CxPagePieces::CxPagePieces(QIODevice* page, int pieceRows, qint64 readBytes)
    : m_device(page), m_readBytes(qMax<qint64>(1, readBytes)), m_pieceRows(qMax(1, pieceRows)) {
    // The head, with the page's style, is near the start.
    while (!BodyStart().hasMatch() && Refill()) {
    }
    FindHead();
}

QRegularExpressionMatch CxPagePieces::BodyStart() const {
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>"), kNoCase);
    return body.match(m_html);
}

void CxPagePieces::FindHead() {
    // The head, with the page's style, up to the body's start tag.
    const QRegularExpressionMatch start = BodyStart();
    const qsizetype from = start.hasMatch() ? start.capturedEnd() : 0;
    m_head = m_html.left(from);
    m_textFrom = from;
    m_position = from;
    m_scan = from;
    m_tags = Tags().globalMatch(m_html, from);
}

bool CxPagePieces::Refill() {
    if (!m_device || (m_device->atEnd() && m_pending.isEmpty()))
        return false;
    // What the pieces still need: the table's part not yet given, or the
    // text after the last table (inside a table, the text before it has
    // been given).
    const qsizetype keep = qMin(m_scan, m_depth > 0 ? m_partFrom : m_textFrom);
    m_html.remove(0, keep);
    m_dropped += keep;
    m_scan -= keep;
    m_textFrom -= keep;
    m_partFrom -= keep;
    m_html += m_pending;
    m_pending.clear();
    if (!m_device->atEnd()) {
        const QByteArray bytes = m_device->read(m_readBytes);
        if (bytes.isEmpty()) {
            m_error = m_device->errorString();
            m_device = nullptr;
        } else {
            m_html += m_decoder.decode(bytes);
        }
    }
    // The tags are read up to the last whole one, and not into a comment
    // whose end has not come; the rest waits for the next part.
    if (m_device && !m_device->atEnd()) {
        qsizetype whole = m_html.lastIndexOf(u'>') + 1;
        const qsizetype comment = m_html.lastIndexOf(QLatin1String("<!--"));
        if (comment >= 0 && m_html.indexOf(QLatin1String("-->"), comment + 4) < 0)
            whole = qMin(whole, comment);
        m_pending = m_html.mid(whole);
        m_html.truncate(whole);
    }
    m_tags = Tags().globalMatch(m_html, m_scan);
    return true;
}

qsizetype CxPagePieces::CountRows(const QString& html) {
    qsizetype rows = 0;
    const QStringView page(html);
    for (qsizetype at = page.indexOf(u"<tr", 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(u"<tr", at + 3, Qt::CaseInsensitive)) {
        const qsizetype next = at + 3;
        if (next < page.size() && (page[next].isSpace() || page[next] == u'>'))
            ++rows;
    }
    return rows;
}

void CxPagePieces::Make(Piece* piece, qsizetype from, qsizetype to, bool tablePart,
                        bool continues) {
    piece->continues = continues;
    piece->html = m_head;
    if (tablePart && continues)
        piece->html += m_startTag;
    piece->html += QStringView(m_html).mid(from, to - from);
    if (tablePart)
        piece->html += QStringLiteral("</table>");
    m_position = m_dropped + to;
}

bool CxPagePieces::Next(Piece* piece) {
    if (m_ended)
        return false;
    qsizetype end = -1;
    while (m_tags.hasNext() || Refill()) {
        if (!m_tags.hasNext())
            continue;
        const QRegularExpressionMatch tag = m_tags.next();
        m_scan = tag.capturedEnd();
        if (tag.capturedLength(2) == 0)
            continue; // a comment
        const bool closing = tag.capturedLength(1) > 0;
        const QStringView name = tag.capturedView(2);
        const auto is = [&name](const char* what) {
            return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
        };
        if (m_depth == 0) {
            if (is("body") && closing) {
                end = tag.capturedStart();
                break;
            }
            if (!is("table") || closing)
                continue;
            // A table begins: the text before it goes first.
            const qsizetype text = m_textFrom;
            m_depth = 1;
            m_startTag = tag.captured(0);
            m_partFrom = tag.capturedStart();
            m_firstPart = true;
            m_rows = m_partRows = m_spannedUntil = 0;
            if (!OnlySpace(QStringView(m_html).mid(text, tag.capturedStart() - text))) {
                Make(piece, text, tag.capturedStart(), false, false);
                return true;
            }
            continue;
        }
        if (is("table")) {
            m_depth += closing ? -1 : 1;
            if (m_depth > 0)
                continue;
            // The table's last part, with its end tag.
            Make(piece, m_partFrom, tag.capturedStart(), true, !m_firstPart);
            m_textFrom = tag.capturedEnd();
            return true;
        }
        if (m_depth != 1 || closing)
            continue;
        if (is("tr")) {
            // A row after a part full of rows begins the next part, unless a
            // cell above spans into it.
            if (m_partRows >= m_pieceRows && m_spannedUntil <= m_rows) {
                const bool continues = !m_firstPart;
                const qsizetype to = tag.capturedStart();
                m_firstPart = false;
                m_partRows = 0;
                Make(piece, m_partFrom, to, true, continues);
                m_partFrom = to;
                ++m_rows;
                ++m_partRows;
                return true;
            }
            ++m_rows;
            ++m_partRows;
        } else if (m_rows > 0) { // a cell of the table's own row
            m_spannedUntil = qMax(m_spannedUntil, m_rows - 1 + RowSpan(tag.capturedView(0)));
        }
    }
    m_ended = true;
    if (end < 0)
        end = m_html.size();
    if (m_depth > 0) { // a table the page never ended
        m_depth = 0;
        Make(piece, m_partFrom, m_html.size(), true, !m_firstPart);
        return true;
    }
    const qsizetype text = m_textFrom;
    m_position = m_dropped + m_html.size();
    if (OnlySpace(QStringView(m_html).mid(text, end - text)))
        return false;
    Make(piece, text, end, false, false);
    m_position = m_dropped + m_html.size();
    return true;
}
