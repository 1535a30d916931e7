#pragma once
// The number a sheet cell holds, read the way users type and the sheets store
// them: leading blanks, an optional sign and the digits that follow. "12 шт."
// reads 12; a cell without a number ("", "abc") reads 0.
#include <QStringList>
#include <QStringView>

// Answers false when the digits do not fit in a 32-bit integer (*value is
// then 0): such a number cannot be stored, and must not be cut silently.
bool ReadCellNumber(QStringView text, qint32* value);
// The number, 0 where ReadCellNumber refuses.
qint32 CellNumber(QStringView text);

// What a count cell filled outside the program holds, read strictly: only a
// whole, non-negative number that fits the stored column is a count. Words
// after the number that name what was given or its pieces ("12 шт.",
// "5 шприцев") leave it the number, and a spreadsheet's own forms of a whole
// number ("3.0", "1.2E+3") are that number; anything that may change the
// number says why, so that it is never turned into another value: a word that
// multiplies it, a package of several pieces, a unit of another measure, a
// sign after it, a point or comma before three digits in a text (a thousand
// or a fraction?).
enum class ECellCount {
    Empty,     // nothing but blanks
    Count,     // *value holds it
    NotNumber, // letters, or digits mixed into the text ("1 000", "5-6")
    Negative,
    Fraction,
    TooLarge,
    Thousands,    // "1.000", "1,500" typed as text
    Multiplied,   // "2 тыс.", "3 к"
    Packed,       // "3 уп.", "2 пачки"
    OtherMeasure, // "5 мл", "2 кг"
    SignAfter,    // "3½", "2²", "10%"
};
// Where the text comes from: typed (a point or a comma may part thousands),
// or a number cell's stored value (a point is always the decimal point).
enum class ECellText { Typed, StoredNumber };
ECellCount ReadCellCount(QStringView text, qint32* value, ECellText source = ECellText::Typed);
// Whether a cell typed in the program holds a number with a fraction ("2,5",
// "-0.5"): no count, whatever its sign.
bool CellHoldsFraction(QStringView text);
// Whether a number typed as text has a point or comma before exactly three
// digits ("1.000", "-2,500"): a separator of thousands or a fraction, which
// nothing tells apart.
bool CellMayHoldThousands(QStringView text);

// A consultation's kind ticked in a sheet filled outside the program: a
// whole number above 0 or a word or sign of assent ("да", "+", "x", "✓")
// marks it; nothing, 0 or "нет" leaves it unmarked; anything else cannot be
// read as either.
enum class ECellMark { Unmarked, Marked, Unreadable };
ECellMark ReadCellMark(QStringView text);
