/*
 * A one-pass XML reader over an in-memory text. Element and attribute names are upper-cased, and
 * each element's start (with its attributes), text content and end go to the handlers OnOpenTag,
 * OnData and OnCloseTag. A stack of open elements matches each end tag to its start, and
 * processing instructions and a leading byte order mark are skipped. Failures pile up as
 * code-and-detail pairs that GetErrorText turns into a message, and an optional watch is given the
 * read position and can ask the parse to stop. Attribute values and text pass through
 * UnsafeXMLData, which resolves references and normalises line ends.
 */
#include "xml_tag_root.h"

#include "framework/core/translation.h"

namespace {
// An error detail that quotes the file is cut, so that one bad character
// does not put the rest of a large file into the user's message.
constexpr qsizetype kDetailLength = 60;

// Only the four XML blanks count; a no-break space or other Unicode blank is taken as content.
bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Letters and digits of any script qualify, and the colon keeps a prefix such as "ss:" as part of
// the name.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u':';
}

// ASCII only: a reference's name is scanned with this, so "&" followed by Cyrillic text ends the
// scan at once.
bool IsAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

struct NamedEntity {
    QLatin1StringView name;
    char16_t ch;
};

// The five of XML, then the HTML names that turn up in texts pasted into
// spreadsheets.
constexpr NamedEntity kEntities[] = {
    {QLatin1StringView("amp"), u'&'},      {QLatin1StringView("lt"), u'<'},
    {QLatin1StringView("gt"), u'>'},       {QLatin1StringView("quot"), u'"'},
    {QLatin1StringView("apos"), u'\''},    {QLatin1StringView("nbsp"), 0x00A0},
    {QLatin1StringView("laquo"), 0x00AB},  {QLatin1StringView("raquo"), 0x00BB},
    {QLatin1StringView("ndash"), 0x2013},  {QLatin1StringView("mdash"), 0x2014},
    {QLatin1StringView("hellip"), 0x2026}, {QLatin1StringView("bull"), 0x2022},
    {QLatin1StringView("middot"), 0x00B7}, {QLatin1StringView("lsquo"), 0x2018},
    {QLatin1StringView("rsquo"), 0x2019},  {QLatin1StringView("ldquo"), 0x201C},
    {QLatin1StringView("rdquo"), 0x201D},  {QLatin1StringView("bdquo"), 0x201E},
    {QLatin1StringView("copy"), 0x00A9},   {QLatin1StringView("reg"), 0x00AE},
    {QLatin1StringView("trade"), 0x2122},  {QLatin1StringView("deg"), 0x00B0},
    {QLatin1StringView("plusmn"), 0x00B1}, {QLatin1StringView("times"), 0x00D7},
    {QLatin1StringView("divide"), 0x00F7}, {QLatin1StringView("sect"), 0x00A7},
    {QLatin1StringView("para"), 0x00B6},   {QLatin1StringView("euro"), 0x20AC},
    {QLatin1StringView("shy"), 0x00AD},
};

// The character a reference's name ("amp", "#38", "#x26") stands for; 0 when
// it names none.
char32_t ResolveReference(QStringView name) {
    // A numeric reference is decimal ("#38") or, after "x" or "X", hexadecimal. For example,
    // "#x26" gives 2, then 2*16+6 = 38, which is '&'.
    if (name.startsWith(u'#')) {
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const QStringView digits = name.mid(hex ? 2 : 1);
        // A bare "#" or "#x" names nothing.
        if (digits.isEmpty())
            return 0;
        char32_t code = 0;
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            int d = -1;
            if (u >= u'0' && u <= u'9')
                d = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                d = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                d = u - u'A' + 10;
            // Any character that is not a digit of the base, such as "#12a" in decimal, spoils the
            // whole reference.
            if (d < 0)
                return 0;
            code = code * (hex ? 16 : 10) + char32_t(d);
            // Checked after each digit, so the value stays well inside char32_t however many
            // digits follow.
            if (code > 0x10FFFF)
                return 0;
        }
        // A surrogate half is no character on its own. "#0" also yields 0, which callers read as
        // no reference.
        if (code >= 0xD800 && code <= 0xDFFF)
            return 0;
        return code;
    }
    // Names are compared case-sensitively: "AMP" is not found.
    for (const NamedEntity& e : kEntities)
        if (name == e.name)
            return e.ch;
    return 0;
}
} // namespace

// upperName must already be upper-cased. The pointer aims into m_items, so it is to be used before
// a later Set appends and may move the items.
const QString* xmlAttributes::Find(QLatin1StringView upperName) const {
    if (!m_index.isEmpty()) {
        const auto it = m_index.constFind(QString(upperName));
        return it == m_index.constEnd() ? nullptr : &m_items.at(*it).second;
    }
    for (const auto& item : m_items)
        if (item.first == upperName)
            return &item.second;
    return nullptr;
}

// Setting a name twice keeps one entry, at its first place, with the last value. An empty m_index
// means linear mode. Once the items pass kLinearLimit, all of them are indexed by position, and
// later names go through the index.
void xmlAttributes::Set(const QString& upperName, const QString& value) {
    if (m_index.isEmpty()) {
        for (auto& item : m_items) {
            if (item.first == upperName) {
                item.second = value;
                return;
            }
        }
        m_items.append({upperName, value});
        if (m_items.size() > kLinearLimit)
            for (qsizetype i = 0; i < m_items.size(); ++i)
                m_index.insert(m_items.at(i).first, i);
        return;
    }
    const auto it = m_index.constFind(upperName);
    if (it != m_index.constEnd()) {
        m_items[*it].second = value;
        return;
    }
    m_index.insert(upperName, m_items.size());
    m_items.append({upperName, value});
}

// Text with neither '&' nor '\r' is returned unchanged without a rebuild. A reference that is
// unknown or malformed stays as typed, so "Tom & Jerry" keeps its '&'.
QString UnsafeXMLData(QStringView text) {
    bool plain = true;
    for (QChar c : text) {
        if (c == u'&' || c == u'\r') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toString();

    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r') { // a line end is "\n", however the file was saved
            out += u'\n';
            if (++i < n && text[i] == u'\n')
                ++i;
            continue;
        }
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        qsizetype semi = -1;
        // The search for ';' looks at most 12 characters past '&' and gives up at the first
        // character that is neither an ASCII letter, a digit nor '#'.
        for (qsizetype j = i + 1; j < n && j <= i + 12; ++j) {
            if (text[j] == u';') {
                semi = j;
                break;
            }
            if (!IsAsciiAlnum(text[j]) && text[j] != u'#')
                break;
        }
        // semi > i + 1 rules out "&;". For "a&amp;b", semi is 5, the name is "amp", the output
        // gets '&' and i moves to 6, giving "a&b".
        const char32_t code = semi > i + 1 ? ResolveReference(text.mid(i + 1, semi - i - 1)) : 0;
        if (code == 0) {
            out += c;
            ++i;
            continue;
        }
        const char32_t ucs4[1] = {code};
        // fromUcs4 writes a character above 0xFFFF as a surrogate pair.
        out += QString::fromUcs4(ucs4, 1);
        i = semi + 1;
    }
    return out;
}

// Errors accumulate across calls until GetErrorText is asked to clear them.
void xmlTagRoot::AddError(quint32 code, const QString& detail) {
    m_errors.append({detail, code});
}

// A code with no text of its own gets the general parse-error message.
QString xmlTagRoot::ErrorCodeText(quint32 code) {
    const QString context = QStringLiteral("xmlTagRoot::ErrorCodeText");
    switch (code) {
    case XMLERR_TAG_EXPECTED:
        return CxTr()("Ожидается начало элемента «<»", context);
    case XMLERR_UNEXPECTED_END:
        return CxTr()("Файл обрывается внутри элемента", context);
    case XMLERR_MISMATCHED_END:
        return CxTr()("Закрывающий тег не соответствует открытому элементу", context);
    case XMLERR_SYNTAX:
        return CxTr()("Ошибка в записи тега", context);
    case XMLERR_BAD_ATTRIBUTE:
        return CxTr()("Недопустимый символ в начале имени атрибута", context);
    case XMLERR_REFUSED:
        return CxTr()("Элемент не может быть прочитан (ошибочные данные или слишком "
                      "глубокая вложенность)",
                      context);
    case XMLERR_STOPPED:
        return CxTr()("Чтение файла остановлено", context);
    default:
        return CxTr()("Ошибка разбора XML", context);
    }
}

// Each error becomes "(code) text", with its detail, when there is one, on the next line.
QString xmlTagRoot::GetErrorText(bool clear) {
    QStringList lines;
    for (const ERRDATA& e : m_errors) {
        lines << QStringLiteral("(%1) %2").arg(e.code).arg(ErrorCodeText(e.code));
        if (!e.detail.isEmpty())
            lines << e.detail;
    }
    if (clear)
        m_errors.clear();
    return lines.join(u'\n');
}

// Returns true once the root element closes; whatever follows it is never read. Text that is
// empty, or holds only blanks and processing instructions, also returns true.
bool xmlTagRoot::Parse(QStringView text) {
    const qsizetype n = text.size();
    qsizetype p = 0;
    if (n > 0 && text[0] == QChar(0xFEFF))
        ++p;

    auto fail = [this](quint32 code, const QString& detail = QString()) {
        AddError(code, detail);
        return false;
    };
    // Quotes up to kDetailLength characters from a position and adds "…" when the text goes on;
    // 200 characters left give 60 plus the ellipsis.
    auto rest = [&](qsizetype from) {
        QString s = text.mid(from, kDetailLength).toString();
        if (from + kDetailLength < n)
            s += u'…';
        return s;
    };
    auto skipSpace = [&] {
        while (p < n && IsSpace(text[p]))
            ++p;
    };

    struct Open {
        QString name;
        bool transparent;
    };
    // Names are stored upper-cased, so "</row>" closes "<Row>".
    QList<Open> open; // the elements entered and not yet ended
    xmlAttributes attrs;

    skipSpace();
    for (;;) {
        // An element starts here, possibly after processing instructions.
        for (;;) {
            skipSpace();
            if (p >= n) {
                if (open.isEmpty())
                    return true;
                return fail(XMLERR_UNEXPECTED_END);
            }
            // Text outside any element is refused here.
            if (text[p] != u'<')
                return fail(XMLERR_TAG_EXPECTED);
            if (p + 1 >= n)
                return fail(XMLERR_UNEXPECTED_END);
            // An end tag can reach this point only when no element is open for it.
            if (text[p + 1] == u'/')
                return fail(XMLERR_MISMATCHED_END, rest(p));
            if (text[p + 1] != u'?')
                break;
            // A processing instruction is skipped up to its first '>'. One without '>' takes the
            // rest of the text, which then ends the parse.
            const qsizetype close = text.indexOf(u'>', p + 2);
            p = close < 0 ? n : close + 1;
        }
        // Both the position and the stop request are seen only at element starts, so a stop takes
        // effect at the next element.
        if (m_watch) {
            m_watch->position.store(p, std::memory_order_relaxed);
            if (m_watch->stop.load(std::memory_order_relaxed))
                return fail(XMLERR_STOPPED);
        }
        ++p; // past "<"

        const qsizetype nameStart = p;
        while (p < n && IsNameChar(text[p]))
            ++p;
        const QString name = text.mid(nameStart, p - nameStart).toString().toUpper();

        attrs.Clear();
        bool empty = false;
        for (;;) {
            skipSpace();
            if (p >= n)
                return fail(XMLERR_UNEXPECTED_END);
            const QChar c = text[p];
            // A '/' anywhere before '>' marks the element as empty.
            if (c == u'/') {
                empty = true;
                ++p;
                continue;
            }
            if (c == u'>') {
                ++p;
                break;
            }
            if (!c.isLetterOrNumber() && c != u'_')
                return fail(XMLERR_BAD_ATTRIBUTE, rest(p));
            const qsizetype attrStart = p;
            while (p < n && IsNameChar(text[p]))
                ++p;
            const QString attrName = text.mid(attrStart, p - attrStart).toString().toUpper();
            skipSpace();
            if (p >= n)
                return fail(XMLERR_UNEXPECTED_END);
            QString value;
            // An attribute with no '=' ("<a checked>") gets an empty value.
            if (text[p] == u'=') {
                ++p;
                skipSpace();
                if (p >= n)
                    return fail(XMLERR_UNEXPECTED_END);
                const QChar quote = text[p];
                if (quote != u'\'' && quote != u'"')
                    return fail(XMLERR_SYNTAX, CxTr()("Ожидается символ ' или \"",
                                                      "xmlTagRoot<class CBaseClass>::_ParseXML"));
                // The value runs to the next quote of the same kind, so the other quote, '<' and
                // '>' are kept inside it.
                const qsizetype close = text.indexOf(quote, p + 1);
                if (close < 0)
                    return fail(XMLERR_UNEXPECTED_END);
                value = UnsafeXMLData(text.mid(p + 1, close - p - 1));
                p = close + 1;
            }
            attrs.Set(attrName, value);
        }

        // An element named "xml" only wraps its content: its handlers are
        // not told of it.
        const bool transparent = name == QLatin1String("XML");
        // The depth counts open elements, transparent ones included. With kMaxDepth already open,
        // the next element is refused.
        if (open.size() >= kMaxDepth)
            return fail(XMLERR_REFUSED, name);
        // A handler returning false stops the parse with REFUSED and the element's name as the
        // detail.
        if (!transparent && !OnOpenTag(name, attrs))
            return fail(XMLERR_REFUSED, name);
        // An empty element's handlers get its start and end with no data. If it is the root, the
        // parse ends here.
        if (empty) {
            if (!transparent && !OnCloseTag(name))
                return fail(XMLERR_REFUSED, name);
            if (open.isEmpty())
                return true;
        } else {
            open.append({name, transparent});
        }

        // The content of the innermost open element, up to a child element
        // (back to the top of the loop) or the end of the root element.
        for (;;) {
            if (p >= n)
                return fail(XMLERR_UNEXPECTED_END);
            // Everything up to the next '<' is content, so blank runs between tags reach OnData
            // too.
            qsizetype lt = text.indexOf(u'<', p);
            if (lt < 0)
                lt = n;
            if (lt > p) {
                if (!OnData(UnsafeXMLData(text.mid(p, lt - p))))
                    return fail(XMLERR_REFUSED, open.last().name);
                p = lt;
            }
            if (p >= n)
                return fail(XMLERR_UNEXPECTED_END);
            // Anything after '<' other than "/" starts a child, and the outer loop reads it,
            // skipping processing instructions there as well. A '<' as the last character leads to
            // UNEXPECTED_END there.
            if (p + 1 >= n || text[p + 1] != u'/')
                break; // a child element starts

            p += 2;
            const qsizetype endStart = p;
            while (p < n && IsNameChar(text[p]))
                ++p;
            const QString endName = text.mid(endStart, p - endStart).toString().toUpper();
            skipSpace();
            if (p >= n)
                return fail(XMLERR_UNEXPECTED_END);
            if (text[p] != u'>')
                return fail(XMLERR_SYNTAX);
            ++p;
            // The element is popped before the comparison, so a mismatch reports the end tag's
            // name.
            const Open element = open.takeLast();
            if (endName != element.name)
                return fail(XMLERR_MISMATCHED_END, endName);
            if (!element.transparent && !OnCloseTag(element.name))
                return fail(XMLERR_REFUSED, element.name);
            // Closing the root ends the parse.
            if (open.isEmpty())
                return true;
        }
    }
}
