/*
 * Unit tests for the helpers under the expression functions, each called directly. They cover
 * copying values and their text buffers, currency conversion, calendar day numbers, date literal
 * parsing, number formatting and rounding, the wildcard matcher and code page conversion. They
 * also cover the parser exception and error reporting. Failures arrive as thrown
 * CALXParserException pointers, which each handler deletes after reading the code.
 */
#include "expr_test_support.h"

#include "expr/conversions.h"
#include "expr/wildcard.h"

#include <cmath>
#include <limits>

class TestValues : public QObject {
    Q_OBJECT
private slots:
    void copies();
    void setTextFromOwnBuffer();
    void currency_data();
    void currency();
    void calendar_data();
    void calendar();
    void emptyDate();
    void dateLiteral_data();
    void dateLiteral();
    void generalNumber_data();
    void generalNumber();
    void roundDecimal_data();
    void roundDecimal();
    void powerOf();
    void wildcard_data();
    void wildcard();
    void codePages();
    void parserErrors();
    void reportError();
};

// ValueCopy normalises as it copies: float becomes N, memo becomes C with its own buffer, the mark
// bit is dropped and a typed null becomes a plain null.
void TestValues::copies() {
    using exprtest::OwnedValue;
    OwnedValue f, n, m, c, empty, g, marked, target;
    exprtest::makeValue("F:1.25", &f.v);
    ValueCopy(&f.v, &n.v);
    QCOMPARE(n.v.nType, std::uint32_t(ALX_N));
    QCOMPARE(n.v.dbl, 1.25);

    exprtest::makeValue("M:текст", &m.v);
    ValueCopy(&m.v, &c.v);
    QCOMPARE(c.v.nType, std::uint32_t(ALX_C));
    QCOMPARE(exprtest::render(c.v), QString("C:текст"));
    // The copy has its own buffer, not one shared with the source.
    QVERIFY(c.v.text.pData != m.v.text.pData);
    // The copied text ends in a NUL just past its length.
    QCOMPARE(c.v.text.pData[c.v.text.nLength], '\0');

    exprtest::makeValue("C:", &empty.v);
    ValueCopy(&empty.v, &target.v);
    QCOMPARE(target.v.nType, std::uint32_t(ALX_C));
    QCOMPARE(target.v.text.nLength, 0);
    // Empty text has length 0 and a null pointer rather than an allocated empty buffer.
    QVERIFY(target.v.text.pData == nullptr);

    exprtest::makeValue("G:00ff10", &g.v);
    ValueCopy(&g.v, &target.v); // replaces a text value
    QCOMPARE(exprtest::render(target.v), QString("G:00ff10"));
    // A shorter binary reuses the buffer.
    char* buffer = target.v.text.pData;
    ValueSetBinary("\x01", 1, &target.v);
    // The pointer is unchanged, so shrinking binary data does not reallocate.
    QCOMPARE(static_cast<void*>(target.v.text.pData), static_cast<void*>(buffer));
    QCOMPARE(exprtest::render(target.v), QString("G:01"));

    exprtest::makeValue("D:2019-01-05", &marked.v);
    // ALX_MARK is a flag bit ORed into nType; the copy clears it, so the type equals plain ALX_D.
    marked.v.nType |= ALX_MARK;
    ValueCopy(&marked.v, &target.v);
    QCOMPARE(target.v.nType, std::uint32_t(ALX_D));
    QCOMPARE(exprtest::render(target.v), QString("D:2019-01-05"));

    // A null source pointer yields a plain null.
    ValueCopy(nullptr, &target.v);
    QCOMPARE(target.v.nType, std::uint32_t(ALX_NULL));
    OwnedValue typedNull;
    exprtest::makeValue("null:N", &typedNull.v);
    // A null that carries a type loses that type when copied.
    ValueCopy(&typedNull.v, &target.v);
    QCOMPARE(target.v.nType, std::uint32_t(ALX_NULL));

    ValueClear(&target.v);
    // ValueClear zeroes the type and the currency field.
    QCOMPARE(target.v.nType, 0u);
    QCOMPARE(target.v.currency, std::int64_t(0));
}

void TestValues::setTextFromOwnBuffer() {
    exprtest::OwnedValue v;
    exprtest::makeValue("C:abcdef", &v.v);
    // The source lies inside the destination's own buffer: three characters from offset 2 of
    // "abcdef" must become "cde" without being overwritten while copying.
    ValueSetText(v.v.text.pData + 2, 3, &v.v);
    QCOMPARE(exprtest::render(v.v), QString("C:cde"));
}

// Units are ten-thousandths, so 1.5 becomes 15000.
void TestValues::currency_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<qlonglong>("units"); // -1 marks error 3221
    QTest::newRow("whole") << 1.5 << 15000LL;
    QTest::newRow("decimal") << 0.1 << 1000LL;
    QTest::newRow("rounded") << 1.23456789 << 12346LL;
    // Exact ties go to the even unit: 312.5 units gives 312 and 937.5 gives 938.
    QTest::newRow("half to even down") << 0.03125 << 312LL;
    QTest::newRow("half to even up") << 0.09375 << 938LL;
    QTest::newRow("negative half mirrors") << -0.09375 << -938LL;
    // These doubles lie a hair above a half unit: not a tie.
    QTest::newRow("tiny just above half") << 0.00005 << 1LL;
    QTest::newRow("tiny just above half, even below") << 0.00025 << 3LL;
    QTest::newRow("large") << 123456789012.3456 << 1234567890123456LL;
    // This is the largest value that still fits the 64-bit range; .6 overflows and throws, as do
    // NaN and infinity.
    QTest::newRow("largest") << 922337203685477.5 << 9223372036854775000LL;
    QTest::newRow("upper bound") << 922337203685477.6 << -1LL;
    QTest::newRow("lower bound") << -922337203685477.6 << -1LL;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << -1LL;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << -1LL;
}

void TestValues::currency() {
    QFETCH(double, x);
    QFETCH(qlonglong, units);
    try {
        // The conversion throws a heap-allocated exception, which the catch below must delete.
        const std::int64_t y = DoubleToCurrency(x);
        QCOMPARE(qlonglong(y), units);
        // CurrencyAsDouble divides the unit count by 10000.
        QCOMPARE(CurrencyAsDouble(y), double(y) / 10000.0);
    } catch (CALXParserException* e) {
        const int code = e->GetErrorCode();
        delete e;
        QCOMPARE(units, -1LL);
        QCOMPARE(code, 3221);
    }
}

// Day numbers count consecutive days: 2019-01-05 is 2458489, and 2019-12-31 is 360 days later at
// 2458849. From 1899-12-30 to 1900-03-01 is 61 days (2 + 31 + 28), which shows February 1900 has
// 28 days.
void TestValues::calendar_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("dayNumber");
    QTest::newRow("first day") << 1 << 1 << 1 << 1721426;
    QTest::newRow("gregorian start") << 1582 << 10 << 15 << 2299161;
    QTest::newRow("automation epoch") << 1899 << 12 << 30 << 2415019;
    QTest::newRow("1900 not leap") << 1900 << 3 << 1 << 2415080;
    QTest::newRow("2000 leap") << 2000 << 2 << 29 << 2451604;
    QTest::newRow("ordinary") << 2019 << 1 << 5 << 2458489;
    QTest::newRow("year end") << 2019 << 12 << 31 << 2458849;
    QTest::newRow("last day") << 9999 << 12 << 31 << 5373484;
}

void TestValues::calendar() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, dayNumber);
    std::int32_t n = 0, ms = 0;
    // The time goes in as milliseconds since midnight: 13:05:07 is 47107 seconds, so 47107000.
    DateTimeFromParts(year, month, day, 13, 5, 7, &n, &ms);
    QCOMPARE(n, dayNumber);
    QCOMPARE(ms, (13 * 3600 + 5 * 60 + 7) * 1000);
    int dayOfYear = 0, leap = 0, d = 0;
    // YearFromDay has to run first: it gives the day of year and leap flag that
    // MonthDayFromDayOfYear needs to find the month and day.
    QCOMPARE(YearFromDay(n, ms, &dayOfYear, &leap), year);
    QCOMPARE(leap, IsLeapYear(year) ? 1 : 0);
    QCOMPARE(MonthDayFromDayOfYear(dayOfYear, leap, &d), month);
    QCOMPARE(d, day);
}

void TestValues::emptyDate() {
    int dayOfYear = -1, leap = -1, day = -1;
    // The empty day maps to year 0, day of year 0 and leap 1, and day of year 0 gives month 1, day
    // 0.
    QCOMPARE(YearFromDay(kALXEmptyDay, 0, &dayOfYear, &leap), 0);
    QCOMPARE(dayOfYear, 0);
    QCOMPARE(leap, 1);
    QCOMPARE(MonthDayFromDayOfYear(0, 1, &day), 1);
    QCOMPARE(day, 0);
    // Every day of a 400-year cycle survives the round trip.
    for (std::int32_t n = 2451545; n < 2451545 + 146097; ++n) {
        int doy = 0, lp = 0, dd = 0;
        const int y = YearFromDay(n, 0, &doy, &lp);
        const int m = MonthDayFromDayOfYear(doy, lp, &dd);
        std::int32_t back = 0;
        // A null milliseconds pointer is accepted when only the day is wanted.
        DateTimeFromParts(y, m, dd, 0, 0, 0, &back, nullptr);
        if (back != n)
            QFAIL(qPrintable(QString("day %1 came back as %2").arg(n).arg(back)));
    }
}

// Text starting with ^ is read as year, month, day, with spaces allowed around separators. Other
// text is read as day, month, year: a two-digit year 19 means 2019 and 50 means 1950. Blank text
// gives the empty date, a time alone falls on 1899-12-30, and impossible dates or times, a bare
// year, or trailing text fail.
void TestValues::dateLiteral_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "fail" when the parse fails
    const auto row = [](const char* text, const char* expected) {
        QTest::newRow(text) << QString(text) << QString(expected);
    };
    row("^2019.1.5", "T:2019-01-05 00:00:00");
    row("^ 2019 - 01 - 05 ,13:05:00", "T:2019-01-05 13:05:00");
    // 01 pm becomes 13, 12 PM stays 12, and 12 am (529) becomes 00.
    row("^2019-01-05 01:00 pm", "T:2019-01-05 13:00:00");
    row("^2019-01-05 12:30 PM", "T:2019-01-05 12:30:00");
    row("^2020-02-29", "T:2020-02-29 00:00:00");
    row("^2019-13-01", "fail");
    row("^2019-02-29", "fail");
    row("^2019-01-32", "fail");
    row("^2019-01-05 24:00", "fail");
    row("^2019-01-05 10:60", "fail");
    row("^2019", "fail");
    row("", "T:empty 00:00:00");
    row("   ", "T:empty 00:00:00");
    row("05.01.2019", "T:2019-01-05 00:00:00");
    row(" 5/1/19 ", "T:2019-01-05 00:00:00");
    row("01.01.50", "T:1950-01-01 00:00:00");
    row("2019-01-05 13:05:07", "T:2019-01-05 13:05:07");
    row("05.01.2019 1:05 pm", "T:2019-01-05 13:05:00");
    row("05.01.2019 12:05 am", "T:2019-01-05 00:05:00");
    row("13:05:07", "T:1899-12-30 13:05:07");
    row("31.04.2019", "fail");
    row("05.01.2019 x", "fail");
    row("25:00", "fail");
    row("abc", "fail");
}

void TestValues::dateLiteral() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    exprtest::OwnedValue v;
    const QByteArray bytes = text.toLatin1();
    // A nonzero return means success, and the value renders as a datetime even when no time was
    // given.
    const int ok = ParseDateLiteral(bytes.constData(), &v.v);
    QCOMPARE(ok ? exprtest::render(v.v) : QString("fail"), expected);
}

// Up to 15 significant digits are kept, so 0.1+0.2 prints as 0.3 and 1/3 as fifteen threes. 1e19
// still prints in fixed form, but 1.5e25 switches to an exponent. 1e-14 is fixed and 1e-15 is
// scientific, with the exponent signed and at least two digits.
void TestValues::generalNumber_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("ten") << 10.0 << "10";
    QTest::newRow("negative") << -1.5 << "-1.5";
    QTest::newRow("fraction") << 123.456 << "123.456";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("big whole") << 123456789.125 << "123456789.125";
    QTest::newRow("twenty digits") << 1e19 << "10000000000000000000";
    QTest::newRow("scientific") << 1.5e25 << "1.5E+25";
    QTest::newRow("three exponent digits") << 1e100 << "1E+100";
    QTest::newRow("small fixed") << 1e-14 << "0.00000000000001";
    QTest::newRow("small scientific") << 1e-15 << "1E-15";
    QTest::newRow("tiny negative") << -2.5e-120 << "-2.5E-120";
}

void TestValues::generalNumber() {
    QFETCH(double, x);
    QFETCH(QString, text);
    const QByteArray g = FormatNumberGeneral(x);
    QCOMPARE(QString::fromLatin1(g), text);
    // No result may exceed 20 characters.
    QVERIFY(g.size() <= 20);
}

// Ties round away from zero at any place count: 1.25 at one place gives 1.3 and -1250 at -2 gives
// -1300. A value with no digits at that place (1e300) is returned unchanged.
void TestValues::roundDecimal_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 2.5 << 0 << 3.0;
    QTest::newRow("half away from zero") << -2.5 << 0 << -3.0;
    QTest::newRow("one place") << 1.25 << 1 << 1.3;
    QTest::newRow("one place negative") << -1.25 << 1 << -1.3;
    QTest::newRow("hundreds") << 1234.5678 << -2 << 1200.0;
    QTest::newRow("hundreds half") << -1250.0 << -2 << -1300.0;
    QTest::newRow("past precision") << 1e300 << 5 << 1e300;
}

void TestValues::roundDecimal() {
    QFETCH(double, x);
    QFETCH(int, places);
    QFETCH(double, expected);
    QCOMPARE(RoundDecimal(x, places), expected);
}

void TestValues::powerOf() {
    QCOMPARE(PowerOf(2, 10), 1024.0);
    // A negative exponent gives the reciprocal, and an odd power keeps a negative base's sign.
    QCOMPARE(PowerOf(2, -2), 0.25);
    QCOMPARE(PowerOf(10, 0), 1.0);
    QCOMPARE(PowerOf(-3, 3), -27.0);
}

// The whole text must match: "*" matches any run including an empty one, "?" matches exactly one
// character, case matters, and an empty pattern matches only empty text.
void TestValues::wildcard_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("exact") << "abc"
                           << "abc" << true;
    QTest::newRow("shorter") << "ab"
                             << "abc" << false;
    QTest::newRow("longer") << "abcd"
                            << "abc" << false;
    QTest::newRow("star middle") << "a*c"
                                 << "abbc" << true;
    QTest::newRow("star empty run") << "a*c"
                                    << "ac" << true;
    QTest::newRow("star end") << "ab**"
                              << "abxyz" << true;
    QTest::newRow("star start") << "*bc"
                                << "abc" << true;
    // The first "*ab" match at "xab" must be given up so the pattern's last "ab" lines up with the
    // end of the text.
    QTest::newRow("backtrack") << "*ab*ab"
                               << "xabyabab" << true;
    QTest::newRow("question") << "a??d"
                              << "abcd" << true;
    QTest::newRow("question at end") << "abc?"
                                     << "abc" << false;
    QTest::newRow("case") << "ABC"
                          << "abc" << false;
    QTest::newRow("empty both") << ""
                                << "" << true;
    QTest::newRow("empty pattern") << ""
                                   << "a" << false;
}

void TestValues::wildcard() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    // The matcher returns 1 for a match and 0 otherwise.
    QCOMPARE(WildcardMatch(pattern.toLatin1().constData(), text.toLatin1().constData()),
             match ? 1 : 0);
}

void TestValues::codePages() {
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    // Every byte comes back, 0x98 (which the code page leaves without a
    // character) included.
    QCOMPARE(alx::UnicodeToCp1251(alx::Cp1251ToUnicode(all)), all);
    // 0x98 maps to the same code point, U+0098, which is what lets it round-trip.
    QCOMPARE(alx::Cp1251ToUnicode("\x98", 1), QString(QChar(0x98)));
    QCOMPARE(alx::UnicodeToCp1251(QString::fromUtf8("Ёё€№")), QByteArray("\xA8\xB8\x88\xB9"));
    // A character outside the code page becomes '?'.
    QCOMPARE(alx::UnicodeToCp1251(QString::fromUtf8("日")), QByteArray("?"));
    QCOMPARE(alx::Cp866ToUnicode("\x80\xF0", 2), QString::fromUtf8("АЁ"));
    QCOMPARE(alx::UnicodeToCp866(QString::fromUtf8("яё")), QByteArray("\xEF\xF1"));
}

void TestValues::parserErrors() {
    try {
        // ALXERR_RANGE carries code 3224.
        ThrowParserError(ALXERR_RANGE, "DATE");
        QFAIL("no exception");
    } catch (CALXParserException* e) {
        QCOMPARE(e->GetErrorCode(), 3224);
        QCOMPARE(e->GetErrorCount(), 1);
        // The fallback text gives the code in eight hex digits: 3224 is 0x00000C98.
        QCOMPARE(QString(e->GetErrorText()), QString("Error number 0x00000C98."));
        char small[8];
        unsigned help = 99;
        // An 8-byte buffer receives the first seven characters and a NUL, the call returns 1, and
        // the help id is set to 0.
        QCOMPARE(e->GetErrorMessage(small, sizeof small, &help), 1);
        QCOMPARE(QString(small), QString("Error n"));
        QCOMPARE(help, 0u);
        delete e;
    }
    char text[64];
    FormatErrorFallback(3205, text, sizeof text);
    QCOMPARE(QString(text), QString("Error number 0x00000C85."));

    ALXErrorRecord records[2];
    records[0].nCode = 3204;
    records[1].nCode = 3215;
    qstrcpy(records[1].szText, "second");
    CALXParserException e(records, 2);
    // Records are indexed from 0, so 1 selects the second one.
    e.SelectError(1);
    QCOMPARE(e.GetErrorCode(), 3215);
    e.SelectError(2); // out of range keeps the current record
    QCOMPARE(QString(e.GetErrorText()), QString("second"));
}

namespace {
// These record the last presenter call as caption|text|style, and the return of 7 shows that
// ReportError passes on the presenter's result.
QString g_shown;
int capture(const char* text, const char* caption, unsigned style) {
    g_shown = QString("%1|%2|%3").arg(caption, text).arg(style);
    return 7;
}
} // namespace

void TestValues::reportError() {
    // The presenter is replaced for this test and reset to null at the end, so later code does not
    // reach capture.
    CALXException::SetPresenter(capture);
    ALXErrorRecord record;
    record.nCode = 3222;
    FormatErrorFallback(3222, record.szText, sizeof record.szText);
    CALXParserException parser(&record, 1);
    QCOMPARE(parser.ReportError(16), 7);
    QCOMPARE(g_shown, QString("Error|Error number 0x00000C96.|16"));

    CALXException plain; // has no text: the message id names the error
    // The message id 3221 gives the fallback text 0x00000C95.
    QCOMPARE(plain.ReportError(0, 3221), 7);
    QCOMPARE(g_shown, QString("Error|Error number 0x00000C95.|0"));
    CALXException::SetPresenter(nullptr);
}

QTEST_APPLESS_MAIN(TestValues)
#include "test_values.moc"
