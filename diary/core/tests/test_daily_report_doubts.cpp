// What the daily report form asks about before it saves: a date yet to come
// or more than a year back, a count above the limit in a visits or a
// redirections sheet; the place of each doubt, and the one question for all.
#include "diary/core/daily_report_doubts.h"
#include "diary/core/redirections_sheet.h"
#include "diary/core/sheet_columns.h"
#include "diary/core/visits_sheet.h"

#include <QTest>

namespace {
enum : int { kSyringe = 101, kMeal = 103 };
const QDate kToday(2026, 12, 12);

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
        QTest::newRow("a year back to the day")
            << kToday.addYears(-1) << plain << "" << 1000 << QStringList();
        QTest::newRow("tomorrow") << kToday.addDays(1) << plain << "" << 1000
                                  << QStringList{date + " -1/-1/-1: дата отчета 13.12.2026 еще не "
                                                        "наступила"};
        QTest::newRow("a year and a day back")
            << kToday.addYears(-1).addDays(-1) << plain << "" << 1000
            << QStringList{date + " -1/-1/-1: дата отчета 11.12.2025 больше года назад"};
        QTest::newRow("the limit itself")
            << kToday << QStringList{"АБВ0190Ч|1000|1"} << "1000" << 1000 << QStringList();
        QTest::newRow("above the limit, in both sheets")
            << kToday << QStringList{"АБВ0190Ч|12|1", "|1001|"} << "1500" << 1000
            << QStringList{cell + " 0/1/1: «Визиты», строка 2, «Шприц 2мл»: количество 1001 "
                                  "больше 1000",
                           cell + " 1/0/1: «Переадресация», «Направление к фтизиатру, "
                                  "Переадресация»: количество 1500 больше 1000"};
        QTest::newRow("a higher limit kept in the options")
            << kToday << QStringList{"АБВ0190Ч|1001|1"} << "1500" << 2000 << QStringList();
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
        redirections.rows << CRedirectionRow{106, 8, QStringLiteral("Направление к фтизиатру"),
                                             QStringLiteral("Переадресация"), redirected};
        const QList<CDailyReportPage> pages{{0, &sheet, nullptr}, {1, nullptr, &redirections}};
        const QList<CDiaryVerdict> doubts = DailyReportDoubts(header, pages, kToday, limit);
        QCOMPARE(Described(doubts), expected);
        if (!doubts.isEmpty()) {
            const QString question = DailyReportDoubtsQuestion(doubts);
            QVERIFY(question.startsWith(QStringLiteral("Проверьте, нет ли ошибки:\n— ")));
            QVERIFY(question.endsWith(QStringLiteral("\nСохранить отчет как есть?")));
            for (const CDiaryVerdict& d : doubts)
                QVERIFY(question.contains(d.text));
        }
    }
};

QTEST_APPLESS_MAIN(TestDailyReportDoubts)
#include "test_daily_report_doubts.moc"
