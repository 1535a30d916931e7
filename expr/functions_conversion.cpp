// Conversions between types: numbers and text, dates and text, number and currency.
#include "function_handlers.h"

#include "calendar.h"
#include "conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

using namespace alx;

namespace alx {

// Text and memo values are copied byte for byte, and a zero or negative length gives empty text.
// Numbers and floats go through the general number format, while dates and date-times go through
// LocalDateText, so a T value loses its time of day. Any other type fails with ALXERR_WRONGTYPE.
std::string ValueToText(const ALXValue* value, ALXHandler handler) {
    switch (ValueTypeOf(value)) {
    case ALX_C:
    case ALX_M:
        return value->text.nLength > 0
                   ? std::string(value->text.pData, std::size_t(value->text.nLength))
                   : std::string();
    case ALX_N:
    case ALX_F:
        return FormatNumberGeneral(value->dbl).toStdString();
    case ALX_D:
    case ALX_T:
        return LocalDateText(value->date.nDay);
    default:
        Fail(ALXERR_WRONGTYPE, handler);
    }
}

} // namespace alx

namespace {

// The leading decimal number of a text, as the C library's atof reads it
// with "." as the decimal point; 0 when there is none.
double leadingNumber(std::string_view s) {
    // These are the six blanks that isspace accepts in the C locale.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                            s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    // The sign is taken here and applied at the end because from_chars rejects a leading "+". A
    // sign followed by "-" is refused, so "--5" and "+-5" both give 0 instead of letting
    // from_chars read the second sign.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i++] == '-';
        if (i < s.size() && s[i] == '-') // a second sign is no number
            return 0;
    }
    double x = 0;
    // The general format reads both fixed and exponent forms, always with "." whatever the process
    // locale. It stops at the first character that cannot continue the number, so "3e2xyz" gives
    // 300 and "1,5" gives 1.
    const auto r =
        std::from_chars(s.data() + i, s.data() + s.size(), x, std::chars_format::general);
    // On out_of_range, from_chars leaves x unchanged but sets r.ptr past the matched characters.
    // Only those characters are reread by strtod_l in the C locale, so "1e400" becomes infinity
    // and "1e-400" becomes 0 or a tiny value; the saved sign then turns "-1e400" into -inf.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small: the C reading gives infinity or (almost) zero.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string digits(s.data() + i, r.ptr);
        x = strtod_l(digits.c_str(), nullptr, cLocale);
    } else if (r.ec != std::errc()) {
        x = 0;
    }
    return negative ? -x : x;
}

// CTOD and CTOT share this path. A null argument gives null, and anything but text or memo fails
// with ALXERR_ARGTYPE. Unparsable text raises ALXERR_BADDATE carrying the text. keepTime decides
// whether the parsed milliseconds survive or the value becomes a plain date.
void textToDate(ALXValue** arguments, ALXValue* result, ALXHandler self, bool keepTime) {
    const ALXValue* v = Arg(arguments, 0);
    if (ValueIsNull(v)) {
        // The text is copied into a std::string so that ParseDateLiteral gets exactly nLength
        // bytes with a terminator; a zero or negative length gives the empty string, and the empty
        // text parses to the empty date.
        ValueSetNull(result);
        return;
    }
    const std::uint32_t t = ValueTypeOf(v);
    if (t != ALX_C && t != ALX_M)
        Fail(ALXERR_ARGTYPE, self);
    const std::string text = v->text.nLength > 0
                                 ? std::string(v->text.pData, std::size_t(v->text.nLength))
                                 : std::string();
    ALXValue parsed;
    if (!ParseDateLiteral(text.c_str(), &parsed))
        ThrowParserError(ALXERR_BADDATE, text.c_str());
    if (keepTime)
        ValueSetDateTime(parsed.date.nDay, parsed.date.nMs, result);
    else
        ValueSetDate(parsed.date.nDay, result);
}

// The date part of a D or T value as "yyyymmdd" (blanks for the empty date).
std::string SortableDateText(std::int32_t dayNumber) {
    // CivilFromDay gives month 0 for the empty date, which is the case tested here; for example,
    // day 2019-01-05 prints as "20190105".
    const ALXCivilDate c = CivilFromDay(dayNumber);
    char buf[32];
    if (c.month == 0)
        std::snprintf(buf, sizeof buf, "        "); // the empty date
    else
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day);
    return buf;
}

} // namespace

// A null argument gives null and the empty text gives 0. Otherwise only the first byte counts,
// read as unsigned, so byte 0xFF gives 255 rather than -1.
void ALXFn_ASC(ALXValue** arguments, ALXValue* result) {
    const auto s = TextOf(arguments, 0, ALXFn_ASC);
    if (!s)
        ValueSetNull(result);
    else
        // Unsigned, so that CHR(ASC(c)) gives c back for letters above 127.
        ValueSetNumber(s->empty() ? 0 : static_cast<unsigned char>(s->front()), result);
}

void ALXFn_CHR(ALXValue** arguments, ALXValue* result) {
    const auto n = NumberOf(arguments, 0, ALXFn_CHR);
    if (!n) {
        ValueSetNull(result);
        return;
    }
    // The fraction is cut off, so 65.9 gives "A". The negated test also rejects NaN, which fails
    // every comparison, while -0.5 truncates to -0, passes, and gives byte 0.
    const double code = std::trunc(*n);
    if (!(code >= 0 && code <= 255))
        Fail(ALXERR_RANGE, ALXFn_CHR);
    const char c = char(static_cast<unsigned char>(code));
    ValueSetText(&c, 1, result);
}

// Width defaults to 10 and decimals to 0. A second or third argument that is given but null makes
// the result null, as a null number does.
void ALXFn_STR(ALXValue** arguments, ALXValue* result) {
    const ALXHandler self = ALXFn_STR;
    const auto x = NumberOf(arguments, 0, self);
    std::optional<double> length = 10.0, decimals = 0.0;
    if (Arg(arguments, 1))
        length = NumberOf(arguments, 1, self);
    if (Arg(arguments, 2))
        decimals = NumberOf(arguments, 2, self);
    if (!x || !length || !decimals) {
        ValueSetNull(result);
        return;
    }
    // Both values are truncated before the range test, so a width of 10.9 means 10, and a NaN
    // width or decimal count fails with ALXERR_RANGE.
    const double width = std::trunc(*length), places = std::trunc(*decimals);
    if (!(width >= 0 && width <= 512 && places >= 0 && places <= 18))
        Fail(ALXERR_RANGE, self);
    // Width 0 returns empty text at once, without calling the formatter.
    if (width == 0) {
        SetText({}, result);
        return;
    }
    // The largest allowed width, 512, fits in this buffer with room left for a terminator.
    char buffer[520];
    FormatNumberFixed(*x, buffer, int(width), int(places));
    SetText(buffer, result);
}

void ALXFn_VAL(ALXValue** arguments, ALXValue* result) {
    const auto s = TextOf(arguments, 0, ALXFn_VAL);
    if (!s) {
        ValueSetNull(result);
        return;
    }
    std::size_t i = 0;
    // Only spaces are skipped before the "$" test. leadingNumber then skips any further blanks,
    // tabs included.
    while (i < s->size() && (*s)[i] == ' ')
        ++i;
    // After "$", TextToCurrency reads the rest and sets the result itself. For example, " $1,5"
    // hands "1,5" to it, and the tests expect 1.5 there, while the number path reads "1,5" as 1.
    if (i < s->size() && (*s)[i] == '$') {
        const std::string rest(s->substr(i + 1));
        TextToCurrency(rest.c_str(), result);
        return;
    }
    ValueSetNumber(leadingNumber(s->substr(i)), result);
}

void ALXFn_CTOD(ALXValue** arguments, ALXValue* result) {
    textToDate(arguments, result, ALXFn_CTOD, false);
}

void ALXFn_CTOT(ALXValue** arguments, ALXValue* result) {
    textToDate(arguments, result, ALXFn_CTOT, true);
}

void ALXFn_DTOC(ALXValue** arguments, ALXValue* result) {
    // Mode defaults to 0. A given but null mode returns null before the date is read, so a wrong
    // first argument goes unreported in that case. Mode 0 gives the local "dd.mm.yyyy" form; every
    // other value, NaN included, gives the sortable form.
    std::optional<double> mode = 0.0;
    if (Arg(arguments, 1))
        mode = NumberOf(arguments, 1, ALXFn_DTOC);
    if (!mode) {
        ValueSetNull(result);
        return;
    }
    const auto d = CalendarOf(arguments, ALXFn_DTOC);
    if (!d)
        ValueSetNull(result);
    else
        SetText(*mode == 0 ? LocalDateText(d->nDay) : SortableDateText(d->nDay), result);
}

void ALXFn_DTOS(ALXValue** arguments, ALXValue* result) {
    const auto d = CalendarOf(arguments, ALXFn_DTOS);
    if (!d)
        ValueSetNull(result);
    else
        SetText(SortableDateText(d->nDay), result);
}

// Only the day number is kept, so the time of a date-time is dropped.
void ALXFn_TTOD(ALXValue** arguments, ALXValue* result) {
    const auto d = CalendarOf(arguments, ALXFn_TTOD);
    if (!d)
        ValueSetNull(result);
    else
        ValueSetDate(d->nDay, result);
}

// A currency passes through unchanged, while numbers and floats go through DoubleToCurrency; the
// tests expect half-to-even rounding to four places and an error on overflow. Any other type fails
// with ALXERR_ARGTYPE.
void ALXFn_NTOM(ALXValue** arguments, ALXValue* result) {
    const ALXValue* v = Arg(arguments, 0);
    if (ValueIsNull(v)) {
        ValueSetNull(result);
        return;
    }
    const std::uint32_t t = ValueTypeOf(v);
    if (t == ALX_Y)
        ValueSetCurrency(v->currency, result);
    else if (t == ALX_N || t == ALX_F)
        ValueSetCurrency(DoubleToCurrency(v->dbl), result);
    else
        Fail(ALXERR_ARGTYPE, ALXFn_NTOM);
}

// The reverse of NTOM: currency becomes a double and a number or float passes through; other types
// fail.
void ALXFn_MTON(ALXValue** arguments, ALXValue* result) {
    const ALXValue* v = Arg(arguments, 0);
    if (ValueIsNull(v)) {
        ValueSetNull(result);
        return;
    }
    const std::uint32_t t = ValueTypeOf(v);
    if (t == ALX_Y)
        ValueSetNumber(CurrencyAsDouble(v->currency), result);
    else if (t == ALX_N || t == ALX_F)
        ValueSetNumber(v->dbl, result);
    else
        Fail(ALXERR_ARGTYPE, ALXFn_MTON);
}
