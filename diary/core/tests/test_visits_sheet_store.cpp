// A visits sheet on the database: what a save stores as dailyvisits cells and
// dailyvisitssubhdr columns, what a load gives back, and what the save refuses
// without touching the stored sheet.
#include "diary/core/material_pack.h"
#include "diary/core/sheet_columns.h"
#include "diary/core/visits_sheet_store.h"
#include "diary_test_data.h"

#include "framework/core/tarvik_app.h"

#include <QTest>

using namespace diarytest;

Q_DECLARE_METATYPE(EDiaryField)

namespace {
// Wraps diarytest::SheetOf: builds a sheet with one column per listed item and fills its rows from
// '|'-separated typed texts.
CVisitsSheet Sheet(CxSQL* sql, const QList<qint32>& items, const QStringList& rows) {
    return diarytest::SheetOf(sql, items, rows);
}

// Flattens a sheet for comparison: each row becomes its cell texts joined by '|', in column order,
// so "АБВ0190Ч||12" means an empty middle cell.
QStringList Rows(const CVisitsSheet& sheet) {
    QStringList rows;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.ColumnCount(); ++c)
            cells << sheet.Text(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// Lists every column's key as "item/flag" separated by spaces; the client column appears as
// "-1/-1", as the loaded layouts below show.
QString Keys(const CVisitsSheet& sheet) {
    QStringList keys;
    for (int c = 0; c < sheet.ColumnCount(); ++c)
        keys << QStringLiteral("%1/%2").arg(sheet.Column(c).key.item).arg(sheet.Column(c).key.flag);
    return keys.join(u' ');
}
} // namespace

// Saves sheets through CVisitsSheetStore and reads back the stored dailyvisits cells and
// dailyvisitssubhdr layout with the Cells and Layout helpers; Cells gives "row:client:item:count"
// entries joined by ';'.
class TestVisitsSheetStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void refusalsLeaveTheStoredSheet_data();
    void refusalsLeaveTheStoredSheet();
    void secondCountForARowAndItemRefused();
    void serviceForEveryClient();
    void layoutAndOrganisation();
    void loadNotesWhatItCannotShow();
    void packageRead_data();
    void packageRead();

private:
    // Owns the test database for the whole run; m_sql is borrowed from it and is only valid until
    // cleanupTestCase resets it.
    std::unique_ptr<SchemaTestDatabase> m_db;
    CxSQL* m_sql = nullptr;
};

// One database per run: the directory and report 1 are created once, and every test saves into
// report 1 unless it adds its own report.
void TestVisitsSheetStore::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("sheet"));
    m_sql = m_db->Connection();
    FillDirectory(*m_db);
    AddReport(*m_db, 1);
}

// Empties both sheet tables and the collected error messages before each test, so each test starts
// with no stored sheet for any report.
void TestVisitsSheetStore::init() {
    m_db->Exec(QStringLiteral("DELETE FROM dailyvisits"));
    m_db->Exec(QStringLiteral("DELETE FROM dailyvisitssubhdr"));
    CTarvikApp::ClearErrorMessages();
}

void TestVisitsSheetStore::cleanupTestCase() {
    m_db.reset();
}

// Each row types a sheet, gives the cells a save must store (row index:client id:item:count) and
// the rows a load shows afterwards.
void TestVisitsSheetStore::roundTrip_data() {
    QTest::addColumn<QList<qint32>>("items");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("reloaded");
    // A count of 0 is not stored, and on reload the zero cell comes back empty rather than "0".
    QTest::newRow("materials") << QList<qint32>{kSyringe, kCondom}
                               << QStringList{"АБВ0190Ч|3|", "ГДЕ1585Ж|0|12"}
                               << "0:201:101:3;1:202:102:12"
                               << QStringList{"АБВ0190Ч|3|", "ГДЕ1585Ж||12"};
    // kMeal is a 0/1 column: a typed 5 ticks it and is stored as 1; the syringe 0 on the second
    // row is not stored.
    QTest::newRow("service 0/1") << QList<qint32>{kMeal, kSyringe}
                                 << QStringList{"АБВ0190Ч|5|", "ГДЕ1585Ж|0|1"}
                                 << "0:201:103:1;1:202:101:1"
                                 << QStringList{"АБВ0190Ч|1|", "ГДЕ1585Ж||1"};
    // A consultation's kind columns are OR-ed into one count: ticks in kinds 2 and 16 give 18,
    // only 16 gives 16, only 2 gives 2; on reload an unticked kind in a row that has ticks shows
    // 0.
    QTest::newRow("consultation kinds OR-ed")
        << QList<qint32>{kHivConsult} << QStringList{"АБВ0190Ч|1|1", "ГДЕ1585Ж|0|1", "O'Brien|1|"}
        << "0:201:104:18;1:202:104:16;2:203:104:2"
        << QStringList{"АБВ0190Ч|1|1", "ГДЕ1585Ж|0|1", "O'Brien|1|0"};
    // Rows without any non-zero value are skipped but keep their position, so O'Brien is stored as
    // row 2; the row with no client and only a 0 is not refused, and columns left with no value
    // are gone on reload.
    QTest::newRow("empty and zero cells")
        << QList<qint32>{kSyringe, kMeal, kHivConsult}
        << QStringList{"АБВ0190Ч|||0|0", "ГДЕ1585Ж|0|0||", "O'Brien|2|||", "|||0|"} << "2:203:101:2"
        << QStringList{"O'Brien|2"};
    // Two rows for one client are both kept, each under its own row index.
    QTest::newRow("one client on two rows")
        << QList<qint32>{kSyringe, kCondom} << QStringList{"АБВ0190Ч|1|", "АБВ0190Ч||2"}
        << "0:201:101:1;1:201:102:2" << QStringList{"АБВ0190Ч|1|", "АБВ0190Ч||2"};
    // The code is matched after trimming and regardless of case, and the load shows the code as it
    // is stored.
    QTest::newRow("code typed in other case, with blanks")
        << QList<qint32>{kSyringe} << QStringList{" абв0190ч |5"} << "0:201:101:5"
        << QStringList{"АБВ0190Ч|5"};
    // Blank rows are skipped; the stored row index is still the sheet position, 1 here.
    QTest::newRow("empty rows between")
        << QList<qint32>{kSyringe} << QStringList{"|", "ГДЕ1585Ж|4", "", "|"} << "1:202:101:4"
        << QStringList{"ГДЕ1585Ж|4"};
    // A sheet with nothing counted stores no cells, and its load has no rows.
    QTest::newRow("nothing counted")
        << QList<qint32>{kSyringe} << QStringList{"АБВ0190Ч|0"} << "" << QStringList{};
}

// Saves the typed sheet, compares the stored cells, loads it back with no notes, then saves and
// loads the loaded sheet again to check a second pass changes nothing.
void TestVisitsSheetStore::roundTrip() {
    QFETCH(QList<qint32>, items);
    QFETCH(QStringList, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, reloaded);
    const CVisitsSheet sheet = Sheet(m_sql, items, typed);
    CDiaryVerdict refusal;
    QString error;
    // The refusal text and the database error are printed together, since a failed save may fill
    // either.
    QVERIFY2(CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error),
             qPrintable(refusal.text + error));
    QCOMPARE(Cells(*m_db, 1, 0), stored);

    CVisitsSheet back;
    QStringList notes;
    QVERIFY(CVisitsSheetStore::Load(m_sql, 1, 0, &back, &notes, &error));
    QVERIFY2(notes.isEmpty(), qPrintable(notes.join(u'\n')));
    QCOMPARE(Rows(back), reloaded);
    // Loaded rows know their clients; saved unchanged, the sheet loads the same.
    QVERIFY(CVisitsSheetStore::Save(m_sql, 1, 0, back, &refusal, &error));
    QVERIFY(CVisitsSheetStore::Load(m_sql, 1, 0, &back, &notes, &error));
    QCOMPARE(Rows(back), reloaded);
}

// Each row gives a sheet the save must refuse, and where the refusal points: field, row and
// column, -1 meaning no cell, plus part of the message.
void TestVisitsSheetStore::refusalsLeaveTheStoredSheet_data() {
    QTest::addColumn<QList<qint32>>("items");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("service");
    QTest::addColumn<EDiaryField>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");
    const auto cell = EDiaryField::SheetCell;
    const auto service = EDiaryField::SheetService;
    // The second row's code exists nowhere, so the refusal points at row 1, column 0, the client
    // column.
    QTest::newRow("unknown code") << QList<qint32>{kSyringe}
                                  << QStringList{"АБВ0190Ч|1", "ЖЖЖ0000Ч|"} << -1 << cell << 1 << 0
                                  << "Код клиента не найден в базе";
    QTest::newRow("a folder's name") << QList<qint32>{kSyringe} << QStringList{"ПАПКА|1"} << -1
                                     << cell << 0 << 0 << "Код клиента не найден в базе";
    // A code holding a quote and SQL text is refused as an unknown code like any other, and the
    // dailyvisits rows stored before stay unchanged.
    QTest::newRow("code that would end the literal")
        << QList<qint32>{kSyringe} << QStringList{"x'); DELETE FROM dailyvisits; --|1"} << -1
        << cell << 0 << 0 << "Код клиента не найден в базе";
    // The second row has a count but no code, which is refused at its client cell, unlike a row
    // holding only zeros.
    QTest::newRow("counts without a client")
        << QList<qint32>{kSyringe, kMeal} << QStringList{"АБВ0190Ч|1|", "||1"} << -1 << cell << 1
        << 0 << "Пропущен код клиента";
    QTest::newRow("number too large")
        << QList<qint32>{kSyringe} << QStringList{"АБВ0190Ч|99999999999"} << -1 << cell << 0 << 1
        << "«99999999999» слишком велико";
    // A count that came in with a sign (a sheet filled outside the program,
    // an old row) is refused as the form refuses it, not stored.
    QTest::newRow("negative count")
        << QList<qint32>{kSyringe, kMeal} << QStringList{"АБВ0190Ч|2|", "ГДЕ1585Ж|-3|"} << -1
        << cell << 1 << 1 << "Количество не может быть отрицательным: «-3»";
    // "2,5" is neither 2 nor 25: refused at its cell, in a count column and
    // in a 0/1 column alike.
    QTest::newRow("count with a fraction")
        << QList<qint32>{kSyringe, kMeal} << QStringList{"АБВ0190Ч|3|", "ГДЕ1585Ж|2,5|"} << -1
        << cell << 1 << 1 << "Количество должно быть целым числом, а введено «2,5»";
    QTest::newRow("tick with a fraction")
        << QList<qint32>{kSyringe, kMeal} << QStringList{"АБВ0190Ч|3|0.5"} << -1 << cell << 0 << 2
        << "Отметка не распознана: введено «0.5»";
    // These rows have only a client column, so the sheet reads the service item: -1 gives none,
    // 555 is not in the directory, and the last two are items the service column does not accept.
    QTest::newRow("clients but no service") << QList<qint32>{} << QStringList{"АБВ0190Ч"} << -1
                                            << service << -1 << -1 << "Не найдена услуга";
    QTest::newRow("service not in the directory")
        << QList<qint32>{} << QStringList{"АБВ0190Ч"} << 555 << service << -1 << -1
        << "Не найдена услуга";
    QTest::newRow("service counted in people")
        << QList<qint32>{} << QStringList{"АБВ0190Ч"} << int(kTbReferral) << service << -1 << -1
        << "не отмечен учет по коду";
    QTest::newRow("service with several kinds")
        << QList<qint32>{} << QStringList{"АБВ0190Ч"} << int(kHivConsult) << service << -1 << -1
        << "отмечено несколько полей";
}

// Stores a known sheet first, then checks that a refused save reports through the verdict, not the
// error string, and leaves both the cells and the layout exactly as before.
void TestVisitsSheetStore::refusalsLeaveTheStoredSheet() {
    QFETCH(QList<qint32>, items);
    QFETCH(QStringList, typed);
    QFETCH(int, service);
    QFETCH(EDiaryField, field);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, message);
    CDiaryVerdict refusal;
    QString error;
    // The earlier stored sheet that the refused save must not touch.
    QVERIFY(CVisitsSheetStore::Save(m_sql, 1, 0, Sheet(m_sql, {kCondom}, {"ГДЕ1585Ж|7"}), &refusal,
                                    &error));
    const QString before = Cells(*m_db, 1, 0) + Layout(*m_db, 1, 0);

    CVisitsSheet sheet = Sheet(m_sql, items, typed);
    sheet.SetServiceItem(service);
    // A refusal is a false return with an empty error: the save ran and chose not to write.
    QVERIFY(!CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!refusal.ok);
    QVERIFY2(refusal.text.contains(message), qPrintable(refusal.text));
    QCOMPARE(refusal.field, field);
    QCOMPARE(refusal.row, row);
    QCOMPARE(refusal.column, column);
    // Cells plus layout compared as one string, so a partial write to either table fails the test.
    QCOMPARE(Cells(*m_db, 1, 0) + Layout(*m_db, 1, 0), before);
}

// A layout that holds a count column beside kind columns of one consultation
// (the item became a consultation after the sheet was made): a count and a
// tick of one row used to leave one of them out while the save went on.
void TestVisitsSheetStore::secondCountForARowAndItemRefused() {
    // Column order: client, a count column for item 104, then kind columns 2 and 16 of the same
    // item.
    m_db->Exec(QStringLiteral(
        "INSERT INTO dailyvisitssubhdr (nReportID,nVedID,nKeyFirst,nKeySecond,nWidth,nPos) "
        "VALUES (1,0,-1,-1,120,0),(1,0,104,-1,60,1),(1,0,104,2,60,2),(1,0,104,16,60,3)"));
    m_db->Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nVedID,NPP,nClientID,nItem,"
                              "nCount) VALUES (1,0,0,201,104,2),(1,0,1,202,104,16)"));
    CVisitsSheet sheet;
    QStringList notes;
    QString error;
    QVERIFY(CVisitsSheetStore::Load(m_sql, 1, 0, &sheet, &notes, &error));
    QCOMPARE(Keys(sheet), QStringLiteral("-1/-1 104/-1 104/2 104/16"));
    // Stored counts 2 and 16 land in the matching kind columns, and the unticked kind shows 0.
    QCOMPARE(Rows(sheet), (QStringList{"АБВ0190Ч||1|0", "ГДЕ1585Ж||0|1"}));

    sheet.SetText(0, 1, QStringLiteral("5"));
    CDiaryVerdict refusal;
    // A count of 5 beside the tick in row 0 would give the row two values for item 104; the save
    // refuses and points at the tick's column, 2, leaving the stored cells.
    QVERIFY(!CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error));
    QCOMPARE(refusal.key, QStringLiteral("msgCorruptedVedomost"));
    QCOMPARE(refusal.text, QStringLiteral("Ведомость испорчена"));
    QCOMPARE(refusal.row, 0);
    QCOMPARE(refusal.column, 2);
    QCOMPARE(Cells(*m_db, 1, 0), QStringLiteral("0:201:104:2;1:202:104:16"));

    // A count in a row without ticks is one value: it is stored.
    sheet.SetText(0, 1, QString());
    // With no count left beside the ticks, a new row with only a count of 3 stores 104:3 under row
    // 2.
    sheet.SetText(1, 1, QString());
    const int r = sheet.AppendRow();
    sheet.SetText(r, 0, QStringLiteral("O'Brien"));
    sheet.SetText(r, 1, QStringLiteral("3"));
    QVERIFY2(CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error),
             qPrintable(refusal.text + error));
    QCOMPARE(Cells(*m_db, 1, 0), QStringLiteral("0:201:104:2;1:202:104:16;2:203:104:3"));
}

// With only the client column the sheet records one service for every client
// listed. Every row receives it, so a row without a client (the grid's row for
// typing a new client is no row of the sheet) is refused, never left out.
void TestVisitsSheetStore::serviceForEveryClient() {
    // Row 1 has no code, but with only the client column every row takes the service, so it must
    // be refused.
    CVisitsSheet sheet = Sheet(m_sql, {}, {"АБВ0190Ч", "", "ГДЕ1585Ж"});
    QVERIFY(sheet.ServiceAllowed());
    sheet.SetServiceItem(kMeal);
    CDiaryVerdict refusal;
    QString error;
    // The refusal points at row 1 in the client column, and nothing has been stored.
    QVERIFY(!CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(refusal.text, QStringLiteral("Пропущен код клиента"));
    QCOMPARE(refusal.row, 1);
    QCOMPARE(refusal.column, sheet.ClientColumn());
    QCOMPARE(Cells(*m_db, 1, 0), QString());

    // Once the empty row is removed, each client gets kMeal as count 1.
    sheet.RemoveRows(1, 1);
    QVERIFY2(CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error),
             qPrintable(refusal.text + error));
    QCOMPARE(Cells(*m_db, 1, 0), QStringLiteral("0:201:103:1;1:202:103:1"));

    // A consultation with one kind stores the kind.
    sheet.SetServiceItem(kLawyer);
    // kLawyer has a single kind, 4, which is stored as the count, and the load shows it as a 105/4
    // column ticked for each client.
    QVERIFY(CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error));
    QCOMPARE(Cells(*m_db, 1, 0), QStringLiteral("0:201:105:4;1:202:105:4"));
    CVisitsSheet back;
    QVERIFY(CVisitsSheetStore::Load(m_sql, 1, 0, &back, nullptr, &error));
    QCOMPARE(Keys(back), QStringLiteral("-1/-1 105/4"));
    QCOMPARE(Rows(back), (QStringList{"АБВ0190Ч|1", "ГДЕ1585Ж|1"}));

    // Once the sheet shows an item's column the service is not read.
    CVisitsSheet counted = Sheet(m_sql, {kSyringe}, {"АБВ0190Ч|2"});
    // The sheet has a kSyringe column, so the kMeal service set here is not stored.
    counted.SetServiceItem(kMeal);
    QVERIFY(CVisitsSheetStore::Save(m_sql, 1, 0, counted, &refusal, &error));
    QCOMPARE(Cells(*m_db, 1, 0), QStringLiteral("0:201:101:2"));
}

// Report 5 is created with organisation 7; the sheet is saved under sheet number 2 to check
// widths, column order and the organisation on stored rows.
void TestVisitsSheetStore::layoutAndOrganisation() {
    AddReport(*m_db, 5, "2024-03-16", kPlace, kWorker, 7);
    CVisitsSheet sheet =
        Sheet(m_sql, {kSyringe, kCondom, kHivConsult}, {"АБВ0190Ч|1|2|1|", "ГДЕ1585Ж|0|0||"});
    sheet.SetColumnWidth(0, 150);
    sheet.SetColumnWidth(2, 45);
    // Moves the condom column, width 45, from position 2 to 1, so the stored layout reads
    // client@150, 102@45, 101@0 and the kind columns; unset widths are 0.
    sheet.MoveColumn(2, 1);
    CDiaryVerdict refusal;
    QString error;
    QVERIFY(CVisitsSheetStore::Save(m_sql, 5, 2, sheet, &refusal, &error));
    // The layout keeps the moved order; each entry is item/flag@width.
    QCOMPARE(Layout(*m_db, 5, 2), QStringLiteral("-1/-1@150;102/-1@45;101/-1@0;104/2@0;104/16@0"));
    // The rows belong to the report's organisation.
    QCOMPARE(m_db->Scalar(QStringLiteral(
                 "SELECT GROUP_CONCAT(DISTINCT nRegionDataID) FROM dailyvisits WHERE nReportID=5")),
             QStringLiteral("7"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT nRegionDataID) FROM "
                                         "dailyvisitssubhdr WHERE nReportID=5")),
             QStringLiteral("7"));

    CVisitsSheet back;
    QVERIFY(CVisitsSheetStore::Load(m_sql, 5, 2, &back, nullptr, &error));
    QCOMPARE(Keys(back), QStringLiteral("-1/-1 102/-1 101/-1 104/2 104/16"));
    QCOMPARE(back.Column(0).width, 150);
    QCOMPARE(back.Column(1).width, 45);
    QCOMPARE(back.Column(1).Caption(), QStringLiteral("Презервативы"));
    // Only the first row returns, its values in the moved order; the second row held only zeros
    // and was not stored.
    QCOMPARE(Rows(back), (QStringList{"АБВ0190Ч|2|1|1|0"}));

    // Emptied, the sheet stores neither cells nor columns.
    back.SetText(0, 1, QStringLiteral("0"));
    // Condom and the kind are set to 0 and syringe cleared, so no cell holds a value and no layout
    // rows are kept either.
    back.SetText(0, 2, QString());
    back.SetText(0, 3, QStringLiteral("0"));
    QVERIFY(CVisitsSheetStore::Save(m_sql, 5, 2, back, &refusal, &error));
    QCOMPARE(Cells(*m_db, 5, 2), QString());
    QCOMPARE(Layout(*m_db, 5, 2), QString());

    // A report that is gone takes no rows.
    QVERIFY(!CVisitsSheetStore::Save(m_sql, 77, 0, sheet, &refusal, &error));
    // Report 77 does not exist: the save fails through the error string, not a refusal, and writes
    // no rows.
    QVERIFY(error.contains(QStringLiteral("не найден")));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyvisits WHERE nReportID=77")),
             QStringLiteral("0"));
}

// Rows that name item 555, absent from the directory, and client 299, absent from the register:
// the load still shows both, with notes.
void TestVisitsSheetStore::loadNotesWhatItCannotShow() {
    // A material that left the directory, and a client that left the register.
    m_db->Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nVedID,NPP,nClientID,nItem,"
                              "nCount) VALUES (1,0,0,201,555,4),(1,0,0,201,101,2),"
                              "(1,0,1,299,101,1)"));
    CVisitsSheet sheet;
    QStringList notes;
    QString error;
    QVERIFY(CVisitsSheetStore::Load(m_sql, 1, 0, &sheet, &notes, &error));
    // Item 555 gets its own column, loaded as a text column since its type is unknown.
    QCOMPARE(Keys(sheet), QStringLiteral("-1/-1 555/-1 101/-1"));
    QCOMPARE(sheet.Column(1).kind, ESheetColumnKind::Text);
    // The client that cannot be found shows its id, 299, in place of a code.
    QCOMPARE(Rows(sheet), (QStringList{"АБВ0190Ч|4|2", "299||1"}));
    QVERIFY(notes.contains(QStringLiteral("Ошибка определения типа материала")));
    QVERIFY(notes.join(u'\n').contains(QStringLiteral("кодом 555\n(позиция ошибки 18151)")));

    CDiaryVerdict refusal;
    // The shown 299 is not a known code, so saving the loaded sheet is refused at row 1.
    QVERIFY(!CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error));
    QCOMPARE(refusal.text, QStringLiteral("Код клиента не найден в базе"));
    QCOMPARE(refusal.row, 1);

    // Once the row names a client again, the sheet saves what it showed.
    sheet.SetText(1, 0, QStringLiteral("ГДЕ1585Ж"));
    // With a known code on row 1, the save keeps the 555 cell it loaded, so nothing shown is lost.
    QVERIFY(CVisitsSheetStore::Save(m_sql, 1, 0, sheet, &refusal, &error));
    QCOMPARE(Cells(*m_db, 1, 0), QStringLiteral("0:201:101:2;0:201:555:4;1:202:101:1"));
}

Q_DECLARE_METATYPE(EPackageRead)

void TestVisitsSheetStore::packageRead_data() {
    QTest::addColumn<int>("package");
    QTest::addColumn<QString>("stored"); // "NULL" for NULL
    QTest::addColumn<EPackageRead>("outcome");
    QTest::addColumn<QList<qint32>>("items");
    QTest::addColumn<QString>("message");
    // The encoded form of a three-item package, stored in the directory below; cutting it to six
    // characters makes it unreadable.
    const QString three =
        CDDirMatPackArray(QList<qint32>{kHivConsult, kSyringe, kCondom}).SaveToString();
    QTest::newRow("three materials")
        << int(kPackage) << three << EPackageRead::Loaded
        << QList<qint32>{kHivConsult, kSyringe, kCondom} << "Загружен пакет 'Базовый набор'";
    // A package whose data is NULL loads as an empty package, not as an error.
    QTest::newRow("never filled") << int(kPackage) << "NULL" << EPackageRead::Loaded
                                  << QList<qint32>{} << "Загружен пакет 'Базовый набор'";
    QTest::newRow("cut short") << int(kPackage) << three.left(6) << EPackageRead::Unreadable
                               << QList<qint32>{} << "Ошибка распаковки пакета 'Базовый набор'";
    // kSyringe's entry holds the same three-item data, yet reading it gives Missing: the outcome
    // depends on the entry being a package, not on its data.
    QTest::newRow("not a package") << int(kSyringe) << three << EPackageRead::Missing
                                   << QList<qint32>{} << "Ошибка загрузки пакета материлов";
}

void TestVisitsSheetStore::packageRead() {
    QFETCH(int, package);
    QFETCH(QString, stored);
    QFETCH(EPackageRead, outcome);
    QFETCH(QList<qint32>, items);
    QFETCH(QString, message);
    // Writes the same data into both kPackage's and kSyringe's entries; "NULL" goes in unquoted so
    // the column is really NULL, any other value as a quoted literal.
    m_db->Exec(QStringLiteral("UPDATE dir SET cOtherInfo=%1 WHERE ROWID IN (%2,%3)")
                   .arg(stored == QStringLiteral("NULL")
                            ? stored
                            : QLatin1Char('\'') + stored + QLatin1Char('\''))
                   .arg(int(kPackage))
                   .arg(int(kSyringe)));
    CMaterialPackage read;
    QString text, error;
    // The outcome, the items read and the message text are all checked, including that failed
    // reads leave the item list empty.
    QCOMPARE(ReadMaterialPackage(m_sql, package, &read, &text, &error), outcome);
    QCOMPARE(QList<qint32>(read.items), items);
    QCOMPARE(text, message);
}

QTEST_GUILESS_MAIN(TestVisitsSheetStore)
#include "test_visits_sheet_store.moc"
