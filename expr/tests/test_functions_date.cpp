/*
 * Tests the date and time functions three ways. calls_data is a call table run by
 * EXPR_FUNCTION_TABLE_TEST. clockFunctions checks DATE, TIME, DATETIME and SECONDS, which read the
 * clock, only by shape and range. malformedMillisecondsStayInTheDay builds date-time values with
 * extreme millisecond words and calls the HOUR, MINUTE and SEC handlers directly to show their
 * results stay within one day.
 */
#include "expr_test_support.h"

#include <QDate>
#include <QRegularExpression>
#include <climits>

using exprtest::row;

class TestFunctionsDate : public QObject {
    Q_OBJECT
private slots:
    void calls_data();
    void calls() { EXPR_FUNCTION_TABLE_TEST }
    void clockFunctions();
    void malformedMillisecondsStayInTheDay_data();
    void malformedMillisecondsStayInTheDay();
};

void TestFunctionsDate::calls_data() {
    exprtest::functionColumns();
    row("date", "DATE", {"N:2019", "N:1", "N:5"}, "D:2019-01-05");
    // A currency value is accepted as a date part, just like a number.
    row("date currency parts", "DATE", {"Y:2019", "N:1", "N:5"}, "D:2019-01-05");
    row("date leap day", "DATE", {"N:2020", "N:2", "N:29"}, "D:2020-02-29");
    // A day past the end of its month fails with 3224 instead of rolling over, and so do year 0
    // and month 13.
    row("date past month end", "DATE", {"N:2019", "N:2", "N:29"}, "E:3224");
    row("date april 31", "DATE", {"N:2019", "N:4", "N:31"}, "E:3224");
    row("date year 0", "DATE", {"N:0", "N:1", "N:1"}, "E:3224");
    row("date month 13", "DATE", {"N:2019", "N:13", "N:1"}, "E:3224");
    row("date null part", "DATE", {"N:2019", "null", "N:1"}, "null");
    row("date text part", "DATE", {"C:2019", "N:1", "N:1"}, "E:3223");
    row("datetime", "DATETIME", {"N:2019", "N:1", "N:5", "N:13", "N:5", "N:7"},
        "T:2019-01-05 13:05:07");
    // When any part is given, the omitted time parts are 0, so the time is midnight, not the
    // current time.
    row("datetime date only", "DATETIME", {"N:2019", "N:1", "N:5"}, "T:2019-01-05 00:00:00");
    // Hour 24 and minute 60 are refused, so no time reaches the end of the day.
    row("datetime hour 24", "DATETIME", {"N:2019", "N:1", "N:5", "N:24"}, "E:3224");
    row("datetime minute 60", "DATETIME", {"N:2019", "N:1", "N:5", "N:1", "N:60"}, "E:3224");
    row("datetime past month end", "DATETIME", {"N:2019", "N:4", "N:31"}, "E:3224");
    row("datetime null", "DATETIME", {"N:2019", "N:1", "N:5", "null"}, "null");
    // A part that is not a number is out of range, never hour 0.
    row("datetime hour nan", "DATETIME", {"N:2019", "N:1", "N:5", "N:nan"}, "E:3224");
    row("datetime minute nan", "DATETIME", {"N:2019", "N:1", "N:5", "N:1", "N:nan"}, "E:3224");
    row("datetime second nan", "DATETIME", {"N:2019", "N:1", "N:5", "N:1", "N:1", "N:nan"},
        "E:3224");
    row("date day nan", "DATE", {"N:2019", "N:1", "N:nan"}, "E:3224");
    // Parts.
    row("day", "DAY", {"D:2019-01-05"}, "N:5");
    row("month", "MONTH", {"T:2019-03-05 10:00:00"}, "N:3");
    row("year", "YEAR", {"D:2019-01-05"}, "N:2019");
    row("day of empty date", "DAY", {"D:empty"}, "N:0");
    row("day number", "DAY", {"N:1"}, "E:3205");
    row("day null", "DAY", {"null"}, "null");
    row("hour", "HOUR", {"T:2019-01-05 13:05:07"}, "N:13");
    row("minute", "MINUTE", {"T:2019-01-05 13:05:07"}, "N:5");
    row("sec", "SEC", {"T:2019-01-05 13:05:07"}, "N:7");
    // 13:05:59.600 rounds to 13:06:00, so the minute is 6.
    row("minute rounds seconds", "MINUTE", {"T:2019-01-05 13:05:59.600"}, "N:6");
    // 23:59:59.700 would round to 86400 seconds, but it is held at 86399, so the second stays at
    // 59.
    row("sec at day end", "SEC", {"T:2019-01-05 23:59:59.700"}, "N:59");
    // The time parts need a date-time, so a plain date fails with 3205.
    row("hour of date", "HOUR", {"D:2019-01-05"}, "E:3205");
    // Names, in Russian.
    row("cdow saturday", "CDOW", {"D:2019-01-05"}, "C:суббота");
    row("cdow sunday", "CDOW", {"T:2019-01-06 08:00:00"}, "C:воскресенье");
    // The empty date has no weekday, so its name is empty text.
    row("cdow empty", "CDOW", {"D:empty"}, "C:");
    row("cmonth", "CMONTH", {"D:2019-03-01"}, "C:Март");
    // DMY and MDY print only the last two digits of the year.
    row("dmy", "DMY", {"D:2019-01-05"}, "C:05 января 19");
    row("mdy", "MDY", {"D:2019-12-25"}, "C:Декабрь 25, 19");
    row("cmonth null", "CMONTH", {"null"}, "null");
    row("cmonth text", "CMONTH", {"C:x"}, "E:3205");
    // Month arithmetic.
    row("gomonth cuts to february", "GOMONTH", {"D:2019-01-31", "N:1"}, "D:2019-02-28");
    row("gomonth leap february", "GOMONTH", {"D:2020-01-31", "N:1"}, "D:2020-02-29");
    row("gomonth 2000 is leap", "GOMONTH", {"D:2000-01-31", "N:1"}, "D:2000-02-29");
    row("gomonth 1900 is not", "GOMONTH", {"D:1900-01-31", "N:1"}, "D:1900-02-28");
    row("gomonth back over year", "GOMONTH", {"D:2019-01-15", "N:-1"}, "D:2018-12-15");
    row("gomonth into january", "GOMONTH", {"D:2019-12-15", "N:1"}, "D:2020-01-15");
    // Going 13 months back from March 2019 lands on February 2018, where the 31st is cut to the
    // 28th.
    row("gomonth thirteen back", "GOMONTH", {"D:2019-03-31", "N:-13"}, "D:2018-02-28");
    row("gomonth date-time", "GOMONTH", {"T:2019-05-31 10:00:00", "N:1"}, "D:2019-06-30");
    row("gomonth empty", "GOMONTH", {"D:empty", "N:1"}, "D:empty");
    // A result past year 9999, or a NaN month count, fails with 3224.
    row("gomonth past 9999", "GOMONTH", {"D:9999-12-01", "N:1"}, "E:3224");
    row("gomonth null", "GOMONTH", {"D:2019-01-01", "null"}, "null");
    row("gomonth not a number", "GOMONTH", {"D:2019-01-01", "N:nan"}, "E:3224");
}

void TestFunctionsDate::clockFunctions() {
    const QDate today = QDate::currentDate();
    const QString date = exprtest::call("DATE", {});
    // Midnight may pass between the two readings.
    QVERIFY2(date == "D:" + today.toString("yyyy-MM-dd") ||
                 date == "D:" + QDate::currentDate().toString("yyyy-MM-dd"),
             qPrintable(date));
    // With only the year given, month and day come from today, so only the year prefix is checked.
    QCOMPARE(exprtest::call("DATE", {"N:2001"}).left(6), QString("D:2001"));
    QVERIFY(QRegularExpression("^C:\\d\\d:\\d\\d:\\d\\d$")
                .match(exprtest::call("TIME", {}))
                .hasMatch());
    QVERIFY(QRegularExpression("^T:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(exprtest::call("DATETIME", {}))
                .hasMatch());
    const QString seconds = exprtest::call("SECONDS", {});
    QVERIFY(seconds.startsWith("N:"));
    const double s = seconds.mid(2).toDouble();
    // SECONDS counts from midnight and adds milliseconds as a fraction, so it must lie in [0,
    // 86400).
    QVERIFY(s >= 0 && s < 86400);
}

void TestFunctionsDate::malformedMillisecondsStayInTheDay_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("ms");
    QTest::addColumn<double>("expected");
    // INT_MAX milliseconds plus 500 is summed in 64 bits and gives far more than a day, so it is
    // held at 86399 seconds, which is hour 23 and minute 59.
    QTest::newRow("hour of the largest word") << "HOUR" << INT_MAX << 23.0;
    QTest::newRow("minute of the largest word") << "MINUTE" << INT_MAX << 59.0;
    // INT_MAX - 499 plus 500 is exactly one past INT_MAX, which would overflow in 32 bits but not
    // in 64.
    QTest::newRow("sec of the largest word") << "SEC" << INT_MAX - 499 << 59.0;
    // Negative words are held at 0 seconds; -1 rounds to 0 anyway, since (-1 + 500) / 1000 is 0.
    QTest::newRow("hour of a negative word") << "HOUR" << INT_MIN << 0.0;
    QTest::newRow("sec of a negative word") << "SEC" << -1 << 0.0;
}

void TestFunctionsDate::malformedMillisecondsStayInTheDay() {
    // A date-time read from a damaged row can carry any millisecond word.
    QFETCH(QString, function);
    QFETCH(int, ms);
    QFETCH(double, expected);
    exprtest::OwnedValue value, result;
    // The day number is fixed, so only the millisecond word varies between rows.
    ValueSetDateTime(2458489, ms, &value.v);
    // The null entry ends the argument list, so the handler sees only one argument.
    ALXValue* arguments[] = {&value.v, nullptr};
    exprtest::findFunction(function)->pfnHandler(arguments, &result.v);
    // The handler's number is read straight from the result's dbl field.
    QCOMPARE(result.v.dbl, expected);
}

QTEST_APPLESS_MAIN(TestFunctionsDate)
#include "test_functions_date.moc"
