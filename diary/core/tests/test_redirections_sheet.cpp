// The redirections sheet on the database: the lines a new sheet offers, what a
// save stores, and what a stored sheet shows again.
#include "diary/core/redirections_sheet.h"
#include "diary_test_data.h"

#include <QTest>

using namespace diarytest;

namespace {
// Renders each row as item/flag:count joined by ';', so a whole sheet compares as one string; an
// empty count leaves nothing after the colon, as in "107/2:".
QString Lines(const CRedirectionsSheet& sheet) {
    QStringList lines;
    for (const CRedirectionRow& row : sheet.rows)
        lines << QStringLiteral("%1/%2:%3").arg(row.item).arg(row.flag).arg(row.count);
    return lines.join(u';');
}

// Gives the stored rows of one report and sheet in the same item/kind:count form, plus the
// organisation after '@', ordered by item and kind so the result does not depend on the order rows
// were written.
QString Stored(const TestDatabase& db, int report, int sheet) {
    return db.Rows(QStringLiteral("SELECT CONCAT(nItem,'/',nConsultKey,':',nCount,'@',"
                                  "nRegionDataID) FROM dailyredirects WHERE nReportID=%1 AND "
                                  "nVedID=%2 ORDER BY nItem,nConsultKey")
                       .arg(report)
                       .arg(sheet));
}
} // namespace

// QTest runs these slots in declaration order, and all of them share the one database built in
// initTestCase.
class TestRedirectionsSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void newSheetOffersTheDirectory();
    void saveStoresNonZeroCounts();
    void storedSheetShowsItsOwnLines();

private:
    std::unique_ptr<SchemaTestDatabase> m_db;
    CxSQL* m_sql = nullptr;
};

void TestRedirectionsSheet::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("redir"));
    m_sql = m_db->Connection();
    FillDirectory(*m_db);
    // Report 1 keeps the helper's defaults; report 2's organisation is 4, which is why its stored
    // rows end in "@4".
    AddReport(*m_db, 1);
    AddReport(*m_db, 2, "2024-03-16", kPlace, kWorker, 4);
}

void TestRedirectionsSheet::cleanupTestCase() {
    m_db.reset();
}

// Sheet 1 of report 1 has nothing stored, so Load builds it from the directory: five lines, all
// with empty counts.
void TestRedirectionsSheet::newSheetOffersTheDirectory() {
    CRedirectionsSheet sheet;
    QString error;
    QVERIFY(CRedirectionsSheetStore::Load(m_sql, 1, 1, &sheet, &error));
    // Items by sort code; kinds in the order 2, 8, 16, 4, 32, 64; neither the
    // hidden item nor those counted per client.
    QCOMPARE(Lines(sheet), QStringLiteral("107/2:;107/32:;107/64:;106/8:;106/4:"));
    // The caption is the item name, a newline, then the kind's text.
    QCOMPARE(sheet.rows[0].Caption(),
             QStringLiteral("Консультация по ИППП\n") + sheet.rows[0].flagText);
    QVERIFY(!sheet.rows[0].flagText.isEmpty());
}

void TestRedirectionsSheet::saveStoresNonZeroCounts() {
    CRedirectionsSheet sheet;
    QString error;
    CDiaryVerdict refusal;
    QVERIFY(CRedirectionsSheetStore::Load(m_sql, 2, 1, &sheet, &error));
    // Rows 0 to 3 are 107/2, 107/32, 107/64 and 106/8: a count of 3, a blank, a zero, and -3 with
    // a leading blank.
    sheet.rows[0].count = QStringLiteral("3");
    sheet.rows[1].count = QStringLiteral(" ");
    sheet.rows[2].count = QStringLiteral("0");
    sheet.rows[3].count = QStringLiteral(" -3");
    QVERIFY(CRedirectionsSheetStore::Save(m_sql, 2, 1, sheet, &refusal, &error));
    // Rows carry the report's organisation.
    QCOMPARE(Stored(*m_db, 2, 1), QStringLiteral("106/8:-3@4;107/2:3@4"));
    // A second save of the same sheet leaves the same two rows, not four.
    QVERIFY(CRedirectionsSheetStore::Save(m_sql, 2, 1, sheet, &refusal, &error));
    QCOMPARE(Stored(*m_db, 2, 1), QStringLiteral("106/8:-3@4;107/2:3@4"));

    CRedirectionsSheet back;
    QVERIFY(CRedirectionsSheetStore::Load(m_sql, 2, 1, &back, &error));
    // A stored sheet shows only its stored lines.
    QCOMPARE(Lines(back), QStringLiteral("107/2:3;106/8:-3"));

    // 5000000000 is beyond the 32-bit range, so the save is refused at row 0, column 1, and the
    // stored rows stay as they were.
    back.rows[0].count = QStringLiteral("5000000000");
    QVERIFY(!CRedirectionsSheetStore::Save(m_sql, 2, 1, back, &refusal, &error));
    QCOMPARE(refusal.row, 0);
    QCOMPARE(refusal.column, 1);
    QCOMPARE(Stored(*m_db, 2, 1), QStringLiteral("106/8:-3@4;107/2:3@4"));
    // "2,5" people is neither 2 nor 25, "abc" no number at all: refused at
    // its line, whatever sign.
    const QString fraction("Количество должно быть целым числом, а введено «%1».");
    for (const QString& typed :
         {QStringLiteral("2,5"), QStringLiteral("-0.5"), QStringLiteral("abc")}) {
        // Row 0 gets back a valid 3 so that the refusal can only come from row 1.
        back.rows[0].count = QStringLiteral("3");
        back.rows[1].count = typed;
        QVERIFY(!CRedirectionsSheetStore::Save(m_sql, 2, 1, back, &refusal, &error));
        QCOMPARE(refusal.row, 1);
        QCOMPARE(refusal.column, 1);
        QCOMPARE(refusal.text,
                 (typed == QLatin1String("abc")
                      ? QStringLiteral("Количество должно быть числом, а введено «%1».")
                      : fraction)
                     .arg(typed));
        QCOMPARE(Stored(*m_db, 2, 1), QStringLiteral("106/8:-3@4;107/2:3@4"));
    }
    back.rows[1].count = QStringLiteral("-3");

    // Emptied, the sheet offers the whole directory list again.
    back.rows[0].count.clear();
    back.rows[1].count = QStringLiteral("0");
    QVERIFY(CRedirectionsSheetStore::Save(m_sql, 2, 1, back, &refusal, &error));
    QCOMPARE(Stored(*m_db, 2, 1), QString());
    QVERIFY(CRedirectionsSheetStore::Load(m_sql, 2, 1, &back, &error));
    QCOMPARE(back.rows.size(), 5);
}

void TestRedirectionsSheet::storedSheetShowsItsOwnLines() {
    // A kind the item no longer carries, and an item gone from the directory.
    m_db->Exec(QStringLiteral("INSERT INTO dailyredirects (nReportID,nVedID,nItem,nConsultKey,"
                              "nCount) VALUES (1,3,106,16,2),(1,3,555,4,1)"));
    CRedirectionsSheet sheet;
    QString error;
    QVERIFY(CRedirectionsSheetStore::Load(m_sql, 1, 3, &sheet, &error));
    QCOMPARE(Lines(sheet), QStringLiteral("555/4:1;106/16:2"));
    // Item 555 has no directory entry, so it has no name.
    QCOMPARE(sheet.rows[0].itemName, QString());
    CDiaryVerdict refusal;
    QVERIFY(CRedirectionsSheetStore::Save(m_sql, 1, 3, sheet, &refusal, &error));
    // After the save, both lines carry report 1's organisation, 0.
    QCOMPARE(Stored(*m_db, 1, 3), QStringLiteral("106/16:2@0;555/4:1@0"));
}

QTEST_GUILESS_MAIN(TestRedirectionsSheet)
#include "test_redirections_sheet.moc"
