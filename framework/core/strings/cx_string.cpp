/*
 * Implements the text helpers declared in cx_string.h: a single-pass placeholder replacer, a
 * filter that spells control and direction characters as code points, an HTML/XML escaper, number
 * formatting that trims zeros, and small date helpers. Each function walks its input once and
 * builds a fresh string, returning the input itself only where nothing needs changing.
 */
#include "cx_string.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace CxString {
QString StrTr(const QString& text, const QList<Pair>& pairs) {
    // The first characters of the placeholders, to skip quickly over the rest.
    QString starts;
    // Empty placeholders are skipped here and below, so they never match and never stall the scan.
    for (const Pair& pair : pairs)
        if (!pair.first.isEmpty() && !starts.contains(pair.first.at(0)))
            starts += pair.first.at(0);
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        // A character that starts no placeholder is copied at once, without trying every pair.
        if (!starts.contains(c)) {
            out += c;
            ++i;
            continue;
        }
        bool replaced = false;
        for (const Pair& pair : pairs) {
            if (pair.first.isEmpty())
                continue;
            // With "%A" listed before "%AB", the text "%AB" becomes the first value followed by
            // "B": the first listed match wins, not the longest.
            if (QStringView(text).mid(i).startsWith(pair.first)) {
                out += pair.second;
                // Jumping past the matched placeholder means the inserted value is never scanned
                // again.
                i += pair.first.size();
                replaced = true;
                break;
            }
        }
        // A character that begins some placeholder but matches none here is copied as it is.
        if (!replaced) {
            out += c;
            ++i;
        }
    }
    return out;
}

QString StrTr(const QString& text, std::initializer_list<Pair> pairs) {
    return StrTr(text, QList<Pair>(pairs));
}
} // namespace CxString

bool IsControlOrDirection(QChar c) {
    const char16_t u = c.unicode();
    // Line feed and tab are not counted here; VisibleControls shows them as numbers only when line
    // breaks are not kept.
    if (u == u'\n' || u == u'\t')
        return false;
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f ||
           (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 ||
           u == 0x2029;
}

QString VisibleControls(const QString& text, bool keepLineBreaks) {
    const auto shownAsNumber = [keepLineBreaks](QChar c) {
        return IsControlOrDirection(c) || (!keepLineBreaks && (c == u'\n' || c == u'\t'));
    };
    // Returns the same string when nothing needs showing, the common case.
    if (std::none_of(text.begin(), text.end(), shownAsNumber))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A line break written the Windows way is a line break.
        const bool lineEnd =
            keepLineBreaks && c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
        if (shownAsNumber(c) && !lineEnd)
            out += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString SafeHTML(const QString& text, int option) {
    const bool xml = option & kSafeHTMLXmlAttribute;
    // The XML attribute option overrides kSafeHTMLBreaks, since its line breaks become character
    // references instead.
    const bool breaks = !xml && (option & kSafeHTMLBreaks);
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += xml ? QLatin1String("&apos;") : QLatin1String("&#39;");
            break;
        case '\r':
            if (xml) {
                out += QLatin1String("&#13;");
            } else if (breaks) {
                // CR LF makes one "<br/>", not two, by consuming the LF here.
                if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                    ++i;
                out += QLatin1String("<br/>");
            } else {
                out += c;
            }
            break;
        case '\n':
            if (xml)
                out += QLatin1String("&#10;");
            else if (breaks)
                out += QLatin1String("<br/>");
            else
                out += c;
            break;
        case '\t':
            if (xml)
                out += QLatin1String("&#9;");
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DoubleToString(double value, int decimals, int options, const QString& zeroText) {
    // Also catches -0.0, which compares equal to zero, and NaN, which would otherwise print as
    // "nan".
    if (value == 0.0 || std::isnan(value))
        return zeroText.isNull() ? QStringLiteral("0") : zeroText;
    QString text = QString::number(value, 'f', decimals);
    // Zeros are trimmed only when there is a point, so "100" keeps its zeros.
    if ((options & kDoubleTrimZeros) && text.contains(u'.') && !text.contains(u'e')) {
        while (text.endsWith(u'0'))
            text.chop(1);
    }
    if ((options & kDoubleTrimPoint) && text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.001 with two decimals prints "-0.00", which trims to "-0" and so
    // reads as zero.
    if (text == QLatin1String("-0"))
        return zeroText.isNull() ? QStringLiteral("0") : zeroText;
    return text;
}

QString DateToText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool IsNoneDate(const QDate& date) {
    // Valid dates up to and including 01.01.1900 count as no date.
    return !date.isValid() || date <= QDate(1900, 1, 1);
}

int GetLastMonthDay(int year, int month) {
    const QDate first(year, month, 1);
    // QDate rejects month 0 or 13, so those give 0 instead of a day count.
    return first.isValid() ? first.daysInMonth() : 0;
}
