// What the daily report form asks about before it saves: a date yet to come
// or more than a year back, a count above the limit in a visits or a
// redirections sheet, a client on two rows, a client's row with nothing
// received; the place of each doubt, and the one question for all; and the
// cells refused before anything is asked.
#include "diary/core/daily_report_doubts.h"
#include "diary/core/redirections_sheet.h"
#include "diary/core/sheet_columns.h"
#include "diary/core/visits_sheet.h"

#include <QTest>

namespace {
// Ids of the two directory items that get columns in Sheet.
enum : int { kSyringe = 101, kMeal = 103 };
// A fixed today keeps the date doubts independent of the clock.
const QDate kToday(2026, 12, 12);

// Columns are the client code, then syringe, then meal, so each row text "code|syringe|meal" is
// split on | into columns 0, 1 and 2; fewer parts leave the later cells untouched.
CVisitsSheet Sheet(const QStringList& rows) {
    CSheetMaterials m;
    m.insert(kSyringe, {kSyringe, QStringLiteral("Шприц 2мл"), 0x10002, 0, false});
    m.insert(kMeal, {kMeal, QStringLiteral("Горячее питание"), 0x40fff, 0, false});
    CVisitsSheet sheet;
    UpdateSheetColumns(&sheet, {kSyringe, kMeal}, m, nullptr);
    for (const QString& text : rows) {
        const int r = sheet.AppendRow();
        const QStringList cells = text.split(u'|');
        for (int c = 0; c < cells.size(); ++c)
            sheet.SetText(r, c, cells[c]);
    }
    return sheet;
}

// Each doubt as "field sheet/row/column: text".
QStringList Described(const QList<CDiaryVerdict>& doubts) {
    // Sheet, row and column print as -1 for a doubt about the header, as the date rows show.
    QStringList out;
    for (const CDiaryVerdict& d : doubts) {
        // A doubt refuses nothing.
        out << QStringLiteral("%1%2 %3/%4/%5: %6")
                   .arg(d.ok ? QString() : QStringLiteral("refused "))
                   .arg(int(d.field))
                   .arg(d.sheet)
                   .arg(d.row)
                   .arg(d.column)
                   .arg(d.text);
    }
    return out;
}
} // namespace

class TestDailyReportDoubts : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the report date, the visit rows, the people count typed in the single
    // redirection row, the limit, and the expected doubts in order.
    void doubts_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("visits");
        QTest::addColumn<QString>("redirected");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        const QStringList plain{"АБВ0190Ч|12|1"};
        const QString date = QString::number(int(EDiaryField::Date));
        const QString cell = QString::number(int(EDiaryField::SheetCell));
        QTest::newRow("an ordinary day")
            << kToday.addDays(-3) << plain << "40" << 1000 << QStringList();
        QTest::newRow("today") << kToday << plain << "" << 1000 << QStringList();
        // Exactly a year back is accepted; one day further back is doubted.
        QTest::newRow("a year back to the day")
            << kToday.addYears(-1) << plain << "" << 1000 << QStringList();
        QTest::newRow("tomorrow") << kToday.addDays(1) << plain << "" << 1000
                                  << QStringList{date + " -1/-1/-1: дата отчета 13.12.2026 еще не "
                                                        "наступила"};
        QTest::newRow("a year and a day back")
            << kToday.addYears(-1).addDays(-1) << plain << "" << 1000
            << QStringList{date + " -1/-1/-1: дата отчета 11.12.2025 больше года назад"};
        // A count equal to the limit passes; only counts above it are doubted.
        QTest::newRow("the limit itself")
            << kToday << QStringList{"АБВ0190Ч|1000|1"} << "1000" << 1000 << QStringList();
        // The message numbers rows from 1 while the verdict's row counts from 0. The second row
        // has no code, so its message names none and it draws no empty-row doubt.
        QTest::newRow("above the limit, in both sheets")
            << kToday << QStringList{"АБВ0190Ч|12|1", "|1001|"} << "1500" << 1000
            << QStringList{cell + " 0/1/1: «Визиты», строка 2, «Шприц 2мл»: количество 1001 "
                                  "больше 1000",
                           cell + " 1/0/1: «Переадресация», «Направление к фтизиатру, "
                                  "Переадресация»: количество 1500 больше 1000"};
        // The limit comes from the caller, so 2000 lets 1001 and 1500 pass.
        QTest::newRow("a higher limit kept in the options")
            << kToday << QStringList{"АБВ0190Ч|1001|1"} << "1500" << 2000 << QStringList();
        // Codes are compared ignoring case and a leading space; the doubt falls on the later row
        // and names the first row's number.
        QTest::newRow("one client on two rows, any case")
            << kToday << QStringList{"АБВ0190Ч|1|", "ГДЕ1585Ж|2|", " абв0190ч|3|"} << "" << 1000
            << QStringList{cell + " 0/2/0: «Визиты», строка 3: клиент абв0190ч уже записан в "
                                  "строке 1"};
        // A code with nothing received (nothing typed, or only noughts) keeps
        // no row; a row without a code is no client's.
        QTest::newRow("clients with nothing received")
            << kToday << QStringList{"АБВ0190Ч|3|", "ГДЕ1585Ж||", "ЖЗИ0101М|0|0", "||"} << ""
            << 1000
            << QStringList{cell + " 0/1/0: «Визиты», строка 2 (ГДЕ1585Ж): ни материалов, ни "
                                  "услуг — строка не будет сохранена",
                           cell + " 0/2/0: «Визиты», строка 3 (ЖЗИ0101М): ни материалов, ни "
                                  "услуг — строка не будет сохранена"};
        // The date doubt comes before the cell doubts, and a named client's code appears in the
        // cell's message.
        QTest::newRow("a client named, the date too")
            << kToday.addDays(1) << QStringList{"АБВ0190Ч|5000|1"} << "" << 1000
            << QStringList{date + " -1/-1/-1: дата отчета 13.12.2026 еще не наступила",
                           cell + " 0/0/1: «Визиты», строка 1 (АБВ0190Ч), «Шприц 2мл»: "
                                  "количество 5000 больше 1000"};
    }
    void doubts() {
        QFETCH(QDate, date);
        QFETCH(QStringList, visits);
        QFETCH(QString, redirected);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        CDailyReportHeader header;
        header.date = date;
        const CVisitsSheet sheet = Sheet(visits);
        CRedirectionsSheet redirections;
        // The redirection row is item 106; its last field is the typed count under test.
        redirections.rows << CRedirectionRow{106, 8, QStringLiteral("Направление к фтизиатру"),
                                             QStringLiteral("Переадресация"), redirected};
        // The sheet numbers in the doubts come from these pages' first members, 0 and 1.
        const QList<CDailyReportPage> pages{{0, &sheet, nullptr}, {1, nullptr, &redirections}};
        const QList<CDiaryVerdict> doubts = DailyReportDoubts(header, pages, kToday, limit);
        QCOMPARE(Described(doubts), expected);
        // The question is built only when there are doubts: it opens with one prompt, carries each
        // doubt's text, and ends by asking whether to save the report as it is.
        if (!doubts.isEmpty()) {
            const QString question = DailyReportDoubtsQuestion(doubts);
            QVERIFY(question.startsWith(QStringLiteral("Проверьте, нет ли ошибки:\n— ")));
            QVERIFY(question.endsWith(QStringLiteral("\nСохранить отчет как есть?")));
            for (const CDiaryVerdict& d : doubts)
                QVERIFY(question.contains(d.text));
        }
    }

    // Before anything is asked, the form shows the first cell no sheet can
    // store as typed: a count with a fraction, of ten digits, negative in a
    // visits sheet (a redirections sheet keeps a sign), in the save's order.
    void cellsRefusedBeforeDoubts_data() {
        QTest::addColumn<QStringList>("visits");
        QTest::addColumn<QString>("redirected");
        QTest::addColumn<QString>("expected");
        const QString ok;
        // 5000 is above a limit, but that is only a doubt, not a refusal; -3 passes because a
        // redirections sheet keeps a sign.
        QTest::newRow("nothing refused") << QStringList{"АБВ0190Ч|5000|1"} << "-3" << ok;
        // The first row's 5000 is fine; the ten-digit count on row 1, column 1 is the first
        // refusal.
        QTest::newRow("ten digits")
            << QStringList{"АБВ0190Ч|5000|1", "ГДЕ1585Ж|1234567890|"} << ""
            << "0/1/1: Число «1234567890» слишком велико: в ячейке помещается не больше "
               "999999999.";
        // Row 0's -1 in column 2 is also negative, yet row 1's -3 in column 1 is reported, so
        // cells are checked column by column.
        QTest::newRow("negative, before a later column")
            << QStringList{"АБВ0190Ч|12|-1", "ГДЕ1585Ж|-3|"} << ""
            << "0/1/1: Количество не может быть отрицательным: «-3».";
        // A fraction is refused in the redirections sheet, page 1, row 0, column 1.
        QTest::newRow("people with a fraction")
            << QStringList{"АБВ0190Ч|12|1"} << "1,5"
            << "1/0/1: Количество должно быть целым числом, а введено «1,5».";
    }
    void cellsRefusedBeforeDoubts() {
        QFETCH(QStringList, visits);
        QFETCH(QString, redirected);
        QFETCH(QString, expected);
        const CVisitsSheet sheet = Sheet(visits);
        CRedirectionsSheet redirections;
        redirections.rows << CRedirectionRow{106, 8, QStringLiteral("Направление к фтизиатру"),
                                             QStringLiteral("Переадресация"), redirected};
        const CDiaryVerdict verdict =
            CheckDailyReportCells({{0, &sheet, nullptr}, {1, nullptr, &redirections}});
        // ok holds exactly when no refusal is expected; only a refusal has its place and text
        // compared.
        QCOMPARE(verdict.ok, expected.isEmpty());
        if (!verdict.ok)
            QCOMPARE(QStringLiteral("%1/%2/%3: %4")
                         .arg(verdict.sheet)
                         .arg(verdict.row)
                         .arg(verdict.column)
                         .arg(verdict.text),
                     expected);
    }
};

QTEST_APPLESS_MAIN(TestDailyReportDoubts)
#include "test_daily_report_doubts.moc"
