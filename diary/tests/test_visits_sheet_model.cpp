// The visits sheet as an item model, without the database: every change runs
// under QAbstractItemModelTester; the row offered for typing a new client is
// never a row of the sheet until something is typed into it; cells keep the
// sheet's rules (a number as typed in counts, "1" for any number in a 0/1
// column).
#include "diary/core/sheet_columns.h"
#include "diary/sheet_view.h"
#include "diary/visits_sheet_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
enum : qint32 { kSyringe = 101, kMeal = 103, kHivConsult = 104 };

CSheetMaterials Materials() {
    CSheetMaterials m;
    m.insert(kSyringe, {kSyringe, QStringLiteral("Шприц"), 65538, 0, false});
    m.insert(kMeal, {kMeal, QStringLiteral("Питание"), 266239, 0, false});
    m.insert(kHivConsult, {kHivConsult, QStringLiteral("ВИЧ"), 462847, 1 | 2 | 16, false});
    return m;
}

QStringList Row(const CVisitsSheet& sheet, int row) {
    QStringList texts;
    for (int c = 0; c < sheet.ColumnCount(); ++c)
        texts << sheet.Text(row, c);
    return texts;
}
} // namespace

class TestVisitsSheetModel : public QObject {
    Q_OBJECT

private slots:
    // Typing a sheet from nothing, rebuilding its columns, moving one and
    // emptying cells: the model stays consistent with its views throughout.
    void editsUnderTheModelTester() {
        CVisitsSheet sheet;
        CVisitsSheetModel model(&sheet);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1); // the row to type into
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));

        model.BeginSheetChange();
        UpdateSheetColumns(&sheet, {kSyringe, kMeal, kHivConsult}, Materials(), nullptr);
        model.EndSheetChange();
        QCOMPARE(model.columnCount(), 5); // client, syringe, meal, two kinds

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("3")));
        QCOMPARE(sheet.RowCount(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QVERIFY(model.SetClient(1, 201, QStringLiteral("АБВ0190Ч")));
        QCOMPARE(sheet.ClientId(1), 201);
        QCOMPARE(model.index(1, 0).data(CVisitsSheetModel::ClientIdRole).toLongLong(), 201);
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("7")));
        QCOMPARE(sheet.Text(1, 2), QStringLiteral("1"));
        QCOMPARE(model.rowCount(), 3);

        // The user drags the meal column to the front and back.
        model.MoveColumn(2, 0);
        QCOMPARE(sheet.Column(0).key, (CSheetColumnKey{kMeal, -1}));
        QCOMPARE(Row(sheet, 1), (QStringList{"1", "АБВ0190Ч", "", "", ""}));
        model.MoveColumn(0, 4);
        QCOMPARE(sheet.Column(4).key, (CSheetColumnKey{kMeal, -1}));
        QCOMPARE(Row(sheet, 0), (QStringList{"", "3", "", "", ""}));

        // Delete over a block empties it; the rows stay (empty rows are no
        // rows to the save).
        model.ClearCells({model.index(0, 1), model.index(1, 4), model.index(2, 1)});
        QCOMPARE(Row(sheet, 0), (QStringList{"", "", "", "", ""}));
        QCOMPARE(sheet.Text(1, 4), QString());
        QCOMPARE(sheet.RowCount(), 2);

        // A smaller choice of items keeps what holds counts.
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("2")));
        model.BeginSheetChange();
        UpdateSheetColumns(&sheet, {kMeal}, Materials(), nullptr);
        model.EndSheetChange();
        QCOMPARE(model.columnCount(), 3);
    }

    // What a cell takes, by column kind: whatever is typed, as typed (the
    // sheet refuses at the cell what it cannot store), never cut to digits.
    void cellsKeepTheSheetRules_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused"); // drawn red, with the reason
        QTest::newRow("count") << 1 << "12"
                               << "12" << false;
        QTest::newRow("count, a word after it") << 1 << "12 шт."
                                                << "12 шт." << true;
        QTest::newRow("count, a client code") << 1 << "АЦА2469ж"
                                              << "АЦА2469ж" << true;
        QTest::newRow("count, negative") << 1 << "-3"
                                         << "-3" << true;
        QTest::newRow("count, ten digits") << 1 << "1234567890"
                                           << "1234567890" << true;
        QTest::newRow("count, a fraction") << 1 << "2,5"
                                           << "2,5" << true;
        QTest::newRow("0/1, any number is 1") << 2 << "5"
                                              << "1" << false;
        QTest::newRow("0/1, zero") << 2 << "0"
                                   << "0" << false;
        QTest::newRow("0/1, a truth word") << 2 << "да"
                                           << "1" << false;
        QTest::newRow("0/1, other letters") << 2 << "абв"
                                            << "абв" << true;
        QTest::newRow("kind column") << 3 << "2"
                                     << "1" << false;
        QTest::newRow("client code") << 0 << "O'Brien"
                                     << "O'Brien" << false;
    }
    void cellsKeepTheSheetRules() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        CVisitsSheet sheet;
        UpdateSheetColumns(&sheet, {kSyringe, kMeal, kHivConsult}, Materials(), nullptr);
        sheet.AppendRow();
        CVisitsSheetModel model(&sheet);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex cell = model.index(0, column);
        QVERIFY(model.setData(cell, typed));
        QCOMPARE(sheet.Text(0, column), stored);
        QCOMPARE(cell.data(CDiarySheetView::RefusalRole).toString().isEmpty(), !refused);
        QCOMPARE(cell.data(Qt::ForegroundRole).isValid(), refused);
        // Nothing refused counts in the totals row.
        if (refused)
            QCOMPARE(sheet.Total(column), 0);
    }

    // The sheet the save reads holds the typed rows only: the row offered
    // for a new client, and an empty text put into it, make no row. In
    // service mode (clients only) every row counts 1, so a trailing empty row
    // would fail every save.
    void theNewRowIsNoRowOfTheSheet() {
        CVisitsSheet sheet;
        CVisitsSheetModel model(&sheet);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("   ")));
        QVERIFY(model.SetClient(0, 0, QString()));
        QCOMPARE(sheet.RowCount(), 0);
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("АБВ0190Ч")));
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("ГДЕ1585Ж")));
        QCOMPARE(sheet.RowCount(), 2);
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(model.IsNewRow(2));
        QCOMPARE(model.index(2, 0).data().toString(), QString());
        QVERIFY(sheet.ServiceAllowed());
    }

    // «Удалить строку»: the chosen rows go (the row for a new client is none
    // of them), the rows below move up and the marks of a client written on
    // two rows follow; a value the sheet refuses is drawn red with its reason.
    void rowsRemovedAndCellsMarked() {
        CVisitsSheet sheet;
        UpdateSheetColumns(&sheet, {kSyringe}, Materials(), nullptr);
        CVisitsSheetModel model(&sheet);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList rows{"АБВ0190Ч|1", "ГДЕ1585Ж|2", "абв0190ч|-3"};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 2; ++c)
                QVERIFY(model.setData(model.index(r, c), rows[r].split(u'|')[c]));
        const auto tinted = [&model](int row) {
            return model.index(row, 0).data(Qt::BackgroundRole).value<QColor>() ==
                   CVisitsSheetModel::SameClientTint();
        };
        QVERIFY(tinted(0) && !tinted(1) && tinted(2));
        QCOMPARE(model.index(2, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Этот клиент уже записан в строке 1"));
        const QString refusal = QStringLiteral("Количество не может быть отрицательным: «-3».");
        QCOMPARE(model.index(2, 1).data(CDiarySheetView::RefusalRole).toString(), refusal);
        QCOMPARE(model.index(2, 1).data(Qt::ToolTipRole).toString(), refusal);
        QCOMPARE(model.index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!model.index(1, 1).data(Qt::ForegroundRole).isValid());

        const QList<int> chosen = model.SheetRows(
            {model.index(2, 1), model.index(0, 1), model.index(0, 0), model.index(3, 0)});
        QCOMPARE(chosen, (QList<int>{0, 2}));
        QSignalSpy edited(&model, &CVisitsSheetModel::sheetEdited);
        model.RemoveSheetRows(chosen);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(sheet.RowCount(), 1);
        QCOMPARE(Row(sheet, 0), (QStringList{"ГДЕ1585Ж", "2"}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QVERIFY(!tinted(0));
        QCOMPARE(sheet.Total(1), 2);
    }

    // Totals follow the edits; a changed cell tells its column.
    void totalsFollowTheEdits() {
        CVisitsSheet sheet;
        UpdateSheetColumns(&sheet, {kSyringe, kMeal}, Materials(), nullptr);
        CVisitsSheetModel model(&sheet);
        QSignalSpy totals(&model, &CVisitsSheetModel::totalsChanged);
        model.setData(model.index(0, 1), QStringLiteral("4"));
        model.setData(model.index(1, 1), QStringLiteral("6"));
        model.setData(model.index(1, 2), QStringLiteral("9"));
        QCOMPARE(sheet.Total(1), 10);
        QCOMPARE(sheet.Total(2), 1);
        QCOMPARE(totals.last().first().toInt(), 2);
        model.setData(model.index(0, 1), QString());
        QCOMPARE(sheet.Total(1), 6);
    }
};

QTEST_GUILESS_MAIN(TestVisitsSheetModel)
#include "test_visits_sheet_model.moc"
