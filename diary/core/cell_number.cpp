#include "cell_number.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <limits>

namespace {
// A word as compared: in small letters, "ё" as "е", without its full stop.
QString WordKey(QStringView word) {
    QString key = word.toString().toCaseFolded();
    key.replace(u'ё', u'е');
    if (key.endsWith(u'.'))
        key.chop(1);
    return key;
}

// Words after a count that change the number it stands for, each with
// what it makes of the count; anything else written after it names what was
// given or its pieces ("5 шприцев", "12 шт.").
const QHash<QString, ECellCount>& RefusedWords() {
    static const QHash<QString, ECellCount> words = [] {
        QHash<QString, ECellCount> all;
        const auto add = [&all](ECellCount refusal, std::initializer_list<QStringView> list) {
            for (const QStringView word : list)
                all.insert(word.toString(), refusal);
        };
        // Words that multiply the number.
        add(ECellCount::Multiplied,
            {u"тыс",      u"тысяча",    u"тысячи",  u"тысяч",    u"т",      u"млн",    u"миллион",
             u"миллиона", u"миллионов", u"млрд",    u"к",        u"k",      u"сотня",  u"сотни",
             u"сотен",    u"десяток",   u"десятка", u"десятков", u"дюжина", u"дюжины", u"дюжин"});
        // A package holds several pieces: "3 уп." may be thirty syringes.
        add(ECellCount::Packed,
            {u"уп",      u"упак",    u"упаковка", u"упаковки",  u"упаковок",   u"пач",
             u"пачка",   u"пачки",   u"пачек",    u"кор",       u"короб",      u"коробка",
             u"коробки", u"коробок", u"блок",     u"блока",     u"блоков",     u"набор",
             u"набора",  u"наборов", u"комплект", u"комплекта", u"комплектов", u"компл",
             u"ящик",    u"ящика",   u"ящиков",   u"пара",      u"пары",       u"пар"});
        // Units of another measure than pieces.
        add(ECellCount::OtherMeasure,
            {u"мл",      u"л",      u"литр", u"литра", u"литров", u"г",  u"гр", u"грамм", u"грамма",
             u"граммов", u"кг",     u"мг",   u"мкг",   u"м",      u"см", u"мм", u"км",    u"метр",
             u"метра",   u"метров", u"ml",   u"l",     u"g",      u"kg", u"mg"});
        return all;
    }();
    return words;
}

// What follows a count's digits: nothing, a full stop, or words. A word
// made of other than letters holds a sign that may change the number.
ECellCount ReadTail(QStringView tail) {
    for (const QStringView word : tail.tokenize(u' ', Qt::SkipEmptyParts)) {
        QStringView letters = word;
        if (letters.endsWith(u'.'))
            letters.chop(1);
        for (const QChar ch : letters)
            if (!ch.isLetter())
                return ECellCount::SignAfter;
        if (const auto refused = RefusedWords().constFind(WordKey(word));
            refused != RefusedWords().constEnd())
            return *refused;
    }
    return ECellCount::Count;
}

// How the number typed reads without its sign: a fraction or a thousand is
// one whatever the sign.
ECellCount ReadUnsigned(QStringView text) {
    QStringView t = text.trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+'))
        t = t.mid(1);
    qint32 value = 0;
    return ReadCellCount(t, &value);
}
} // namespace

bool ReadCellNumber(QStringView text, qint32* value) {
    *value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 v = 0;
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > kLimit)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return false;
    *value = qint32(v);
    return true;
}

qint32 CellNumber(QStringView text) {
    qint32 v = 0;
    ReadCellNumber(text, &v);
    return v;
}

ECellCount ReadCellCount(QStringView text, qint32* value, ECellText source) {
    *value = 0;
    // Blanks of any kind (a non-breaking one too) part the words.
    const QString blanks = text.toString().simplified();
    const QStringView t(blanks);
    if (t.isEmpty())
        return ECellCount::Empty;
    qsizetype i = 0;
    const auto isDigit = [&](qsizetype at) {
        return at < t.size() && t[at] >= u'0' && t[at] <= u'9';
    };
    bool negative = false;
    if (t[i] == u'-' || t[i] == u'+' || t[i] == QChar(0x2212)) {
        negative = t[i] != u'+';
        ++i;
    }
    // The digits of the number, the place of its decimal point among them.
    QString digits;
    while (isDigit(i))
        digits += t[i++];
    if (digits.isEmpty())
        return ECellCount::NotNumber;
    qsizetype point = digits.size();
    qsizetype decimals = -1;
    if (i + 1 < t.size() && (t[i] == u'.' || t[i] == u',') && isDigit(i + 1)) {
        ++i;
        while (isDigit(i))
            digits += t[i++];
        decimals = digits.size() - point;
    }
    bool exponentGiven = false;
    if (i + 1 < t.size() && (t[i] == u'e' || t[i] == u'E') &&
        (isDigit(i + 1) || ((t[i + 1] == u'+' || t[i + 1] == u'-') && isDigit(i + 2)))) {
        ++i;
        exponentGiven = true;
        const bool down = t[i] == u'-';
        if (t[i] == u'+' || t[i] == u'-')
            ++i;
        qint64 exponent = 0;
        while (isDigit(i))
            exponent = qMin<qint64>(exponent * 10 + (t[i++].unicode() - u'0'), 1000);
        point += down ? -exponent : exponent;
    }
    // What follows may be words that name what was given ("шт.",
    // "шприцев"), never more digits; a sign or a word that may change the
    // number ("3½", "2²", "2 тыс.", "3 уп.", "10%") keeps it from being read.
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k].isDigit())
            return ECellCount::NotNumber;
    if (i < t.size() && (t[i] == u'.' || t[i] == u',' || t[i] == u'/'))
        if (i + 1 < t.size() && !t[i + 1].isSpace())
            return ECellCount::NotNumber;
    // An exponent cut short ("1e") is no word.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E') &&
        (i + 1 == t.size() || !t[i + 1].isLetter()))
        return ECellCount::SignAfter;
    if (const ECellCount tail = ReadTail(t.mid(i)); tail != ECellCount::Count)
        return tail;
    // "1.000" typed as text is a thousand to one worker and one to another.
    if (source == ECellText::Typed && decimals == 3 && !exponentGiven)
        return ECellCount::Thousands;

    QString whole, fraction;
    if (point <= 0) {
        fraction = QString(-point, u'0') + digits;
    } else if (point >= digits.size()) {
        whole = digits + QString(point - digits.size(), u'0');
    } else {
        whole = digits.left(point);
        fraction = digits.mid(point);
    }
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    const bool fractional = fraction.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (whole.isEmpty() && !fractional)
        return ECellCount::Count; // zero, whatever its sign
    if (negative)
        return ECellCount::Negative;
    if (fractional)
        return ECellCount::Fraction;
    bool fits = false;
    const qint64 number = whole.size() <= 10 ? whole.toLongLong(&fits) : 0;
    if (!fits || number > std::numeric_limits<qint32>::max())
        return ECellCount::TooLarge;
    *value = qint32(number);
    return ECellCount::Count;
}

bool CellMayHoldThousands(QStringView text) {
    return ReadUnsigned(text) == ECellCount::Thousands;
}

bool CellHoldsFraction(QStringView text) {
    return ReadUnsigned(text) == ECellCount::Fraction;
}

ECellMark ReadCellMark(QStringView text) {
    qint32 value = 0;
    switch (ReadCellCount(text, &value)) {
    case ECellCount::Empty:
        return ECellMark::Unmarked;
    case ECellCount::Count:
        return value > 0 ? ECellMark::Marked : ECellMark::Unmarked;
    case ECellCount::NotNumber:
        break;
    default:
        return ECellMark::Unreadable;
    }
    // Words compare without case; "ё" and "е" are one letter to the user.
    QString word = text.trimmed().toString().toCaseFolded();
    word.replace(u'ё', u'е');
    while (word.endsWith(u'.') || word.endsWith(u'!'))
        word.chop(1);
    static const QStringList yes = {
        QStringLiteral("да"),   QStringLiteral("д"),     QStringLiteral("+"), QStringLiteral("x"),
        QStringLiteral("х"),    QStringLiteral("v"),     QStringLiteral("✓"), QStringLiteral("✔"),
        QStringLiteral("есть"), QStringLiteral("истина")};
    static const QStringList no = {QStringLiteral("нет"), QStringLiteral("н"),
                                   QStringLiteral("ложь")};
    if (yes.contains(word))
        return ECellMark::Marked;
    if (no.contains(word))
        return ECellMark::Unmarked;
    return ECellMark::Unreadable;
}
