/*
 * Reads XML text into a tree of tag objects. A quick scan first refuses any element with more
 * attributes than the limit. A QXmlStreamReader walk then asks the object on top of a stack (or
 * the root, for the outermost element) to create an object for each start element, and passes it
 * the attributes, the text and the close. An element for which no object is created is skipped
 * with all its content. The first failure stops the walk and leaves a translated message in
 * m_error.
 */
#include "xml_parser.h"

#include "framework/core/translation.h"
#include "xml_tag.h"

#include <QXmlStreamReader>

namespace {
constexpr CxTr Tr("XML2Parser::Parse");
// The name of the first element with more than `limit` attributes, in one
// pass over the text (comments, CDATA, processing instructions and
// declarations skipped, quoted values too); empty when there is none.
QString ElementWithTooManyAttributes(const QString& text, int limit) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Moves i just past the next `end` at or after i; when `end` never occurs, i goes to the end
    // of the text, so an unclosed comment or CDATA ends the scan.
    const auto skipPast = [&](QLatin1String end) {
        const qsizetype at = text.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    while (i < n) {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0)
            break;
        i = open + 1;
        if (QStringView(text).mid(i).startsWith(QLatin1String("!--"))) {
            skipPast(QLatin1String("-->"));
        } else if (QStringView(text).mid(i).startsWith(QLatin1String("![CDATA["))) {
            skipPast(QLatin1String("]]>"));
        } else if (i < n && text.at(i) == u'?') {
            skipPast(QLatin1String("?>"));
        } else if (i < n && (text.at(i) == u'!' || text.at(i) == u'/')) {
            // A closing tag, or a "<!" that is neither a comment nor CDATA (a declaration), holds
            // no attributes, so scanning resumes after the next '>'.
            skipPast(QLatin1String(">"));
        } else {
            const qsizetype nameStart = i;
            while (i < n && !text.at(i).isSpace() && text.at(i) != u'>' && text.at(i) != u'/')
                ++i;
            const QString name = text.mid(nameStart, i - nameStart);
            int count = 0;
            QChar quote;
            // Each '=' outside quotes counts as one attribute, and a '>' inside quotes does not
            // end the tag. For example, <a x='1' y="b=c"> counts 2.
            for (; i < n; ++i) {
                const QChar c = text.at(i);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++count > limit)
                        return name;
                } else if (c == u'>') {
                    ++i;
                    break;
                }
            }
        }
    }
    return QString();
}
} // namespace

int XML2Parser::Parse(const QString& text, _XML2Processor* root) {
    // Cleared so that a successful parse leaves GetError empty.
    m_error.clear();
    if (const QString crowded = ElementWithTooManyAttributes(text, kMaxAttributes);
        !crowded.isEmpty()) {
        m_error = Tr("Ошибка в XML: у элемента {name} больше {limit} атрибутов.")
                      .replace(QLatin1String("{name}"), crowded)
                      .replace(QLatin1String("{limit}"), QString::number(kMaxAttributes));
        return 0;
    }
    struct Frame {
        _XML2Processor* object;
    };
    QList<Frame> stack;
    QXmlStreamReader reader(text);
    auto fail = [&](const QString& why) {
        m_error = Tr("Ошибка в XML (строка {line}, позиция {column}): {error}")
                      .replace(QLatin1String("{line}"), QString::number(reader.lineNumber()))
                      .replace(QLatin1String("{column}"), QString::number(reader.columnNumber()))
                      .replace(QLatin1String("{error}"), why);
        return 0;
    };
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            xml2Attr attrs(name);
            for (const QXmlStreamAttribute& a : reader.attributes())
                attrs.Append(a.qualifiedName().toString(), a.value().toString());
            _XML2Processor* parent = stack.isEmpty() ? nullptr : stack.last().object;
            _XML2Processor* asked = parent ? parent : root;
            // The outermost element is asked of root with a null parent, and every nested one is
            // asked of the object on top of the stack. The name is upper-cased.
            _XML2Processor* object = asked->CreateTagObject(name.toUpper(), attrs, parent);
            if (!object) {
                // Consumes the element through its own end, so no EndElement for it reaches the
                // stack and its children and text are dropped.
                reader.skipCurrentElement();
                break;
            }
            if (!object->OnOpenTag(attrs))
                return fail(Tr(QStringLiteral("элемент %1 не принят").arg(name)));
            // When the parent answers with itself, the leftover attributes are not kept on it.
            if (object != parent)
                object->KeepAttributes(attrs.GetUnused());
            // Pushed even when it equals the parent, so the matching EndElement pops this entry.
            stack.append({object});
            sawRoot = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.last().object->OnCloseTag(reader.name().toString().toUpper());
            stack.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Text outside any open element is ignored.
            if (!stack.isEmpty())
                stack.last().object->OnData(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    // Also the case when root created no object for the outermost element, so it was skipped.
    if (!sawRoot)
        return fail(Tr("документ пуст"));
    return 1;
}
