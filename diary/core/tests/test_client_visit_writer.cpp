// A client's visit written from the client card into the day's daily report:
// which report, which sheet and rows, the columns, the redirections, the
// checksum, and what is refused before anything is written.
#include "diary/core/client_visit_writer.h"
#include "diary/core/daily_report_crc.h"
#include "diary_test_data.h"

#include "framework/core/tarvik_app.h"

#include <QTest>

using namespace diarytest;

// Registering these types lets QTest::addColumn and QFETCH carry them through the data-driven rows
// below.
Q_DECLARE_METATYPE(EDiaryField)
Q_DECLARE_METATYPE(CClientVisitLine)
Q_DECLARE_METATYPE(CClientVisit)

namespace {
// Every visit built here is client kClientA's on 2024-03-15 at kPlace, so a test that wants a
// refusal changes one field after the call. The worker is a parameter because a different main
// worker is what makes the writer open a separate report.
CClientVisit Visit(const QList<CClientVisitLine>& lines, int worker = kWorker) {
    CClientVisit v;
    v.clientId = kClientA;
    v.date = QDate(2024, 3, 15);
    v.workPlace = kPlace;
    v.worker = worker;
    v.lines = lines;
    return v;
}

// Each redirection row of the report becomes "nVedID:nItem/nConsultKey:nCount", sorted by sheet
// and item so the string compares exactly. For example, "1:106/4:1" is sheet 1, item 106, key 4,
// one person.
QString Redirects(const TestDatabase& db, qint64 report) {
    return db.Rows(QStringLiteral("SELECT CONCAT(nVedID,':',nItem,'/',nConsultKey,':',nCount) "
                                  "FROM dailyredirects WHERE nReportID=%1 ORDER BY nVedID,nItem")
                       .arg(report));
}
} // namespace

class TestClientVisitWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void linesWithNothingWriteNothing();
    void refusals_data();
    void refusals();
    void newReportForTheDay();
    void repeatedMaterialsOpenRows_data();
    void repeatedMaterialsOpenRows();
    void addedAfterTheRowsOfTheOwnReport();

private:
    // The header count, report 1's sheet 0 cells and the redirection count are joined, so "00"
    // means no header, no cell and no redirection was written.
    QString Everything() const {
        return m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM dailyreport")) + Cells(*m_db, 1, 0) +
               m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM dailyredirects"));
    }

    // Created once in initTestCase and reset in cleanupTestCase; m_sql is m_db's connection and is
    // only usable while m_db lives.
    std::unique_ptr<SchemaTestDatabase> m_db;
    CxSQL* m_sql = nullptr;
};

void TestClientVisitWriter::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("visit"));
    m_sql = m_db->Connection();
    // The directory is filled only here and init never clears it, so every test sees the same
    // known items; the refusal for item 555 depends on that item being absent from it.
    FillDirectory(*m_db);
}

void TestClientVisitWriter::init() {
    // Only the tables the writer fills are emptied before each test, so every test starts from a
    // blank day while the directory stays.
    for (const char* table : {"dailyreport", "dailyvisits", "dailyvisitssubhdr", "dailyredirects"})
        m_db->Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Error messages left by an earlier test are cleared so they cannot show up in this one.
    CTarvikApp::ClearErrorMessages();
}

void TestClientVisitWriter::cleanupTestCase() {
    m_db.reset();
}

void TestClientVisitWriter::linesWithNothingWriteNothing() {
    // Each line carries nothing to store: no item (-1), a zero count or an empty value.
    CClientVisit visit = Visit({{-1, QString()},
                                {kSyringe, QStringLiteral("0")},
                                {kMeal, QStringLiteral("0")},
                                {kCondom, QString()}});
    // Removing the point and the date shows that a visit with nothing to store succeeds before any
    // header field is checked, rather than being refused.
    visit.workPlace = -1;
    visit.date = QDate();
    qint64 report = 0;
    CDiaryVerdict refusal;
    QString error;
    QVERIFY(WriteClientVisit(m_sql, visit, &report, &refusal, &error));
    // -1 means no report was chosen or created; for a visit with content the same pointer receives
    // the report's ROWID.
    QCOMPARE(report, -1);
    QCOMPARE(Everything(), QStringLiteral("00"));
}

// Each row gives the visit, the field the refusal names, the index of the offending line in
// visit.lines (-1 for header fields), and words expected as either the verdict's text or its
// title.
void TestClientVisitWriter::refusals_data() {
    QTest::addColumn<CClientVisit>("visit");
    QTest::addColumn<EDiaryField>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const CClientVisitLine syringe{kSyringe, QStringLiteral("2")};
    QTest::newRow("material not in the directory")
        << Visit({syringe, {555, QStringLiteral("1")}}) << EDiaryField::VisitMaterial << 1
        << "Ошибка запроса из базы";
    // A service with an empty value is refused, while the same item with "0" counts as nothing in
    // linesWithNothingWriteNothing.
    QTest::newRow("service without a value")
        << Visit({{kMeal, QString()}}) << EDiaryField::VisitValue << 0 << "Ошибка";
    QTest::newRow("consultation without a kind")
        << Visit({syringe, {kHivConsult, QString()}}) << EDiaryField::VisitValue << 1 << "Ошибка";
    // The value "16" for this consultation is accepted in newReportForTheDay; "8" and "18" are
    // refused here.
    QTest::newRow("consultation kind it does not carry")
        << Visit({{kHivConsult, QStringLiteral("8")}}) << EDiaryField::VisitValue << 0 << "Ошибка";
    QTest::newRow("consultation two kinds at once")
        << Visit({{kHivConsult, QStringLiteral("18")}}) << EDiaryField::VisitValue << 0 << "Ошибка";
    QTest::newRow("count not a number")
        << Visit({{kSyringe, QStringLiteral("много")}}) << EDiaryField::VisitValue << 0 << "Ошибка";
    // With both the point and the worker missing, the refusal names the point, so the point is
    // checked before the worker.
    CClientVisit v = Visit({syringe});
    v.workPlace = -1;
    v.worker = -1;
    QTest::newRow("no service point") << v << EDiaryField::WorkPlace << -1 << "Пункт";
    // Visit() with worker -1 keeps the point, so only the worker is missing.
    v = Visit({syringe}, -1);
    QTest::newRow("no worker") << v << EDiaryField::Worker1 << -1 << "Работник";
    v = Visit({syringe});
    v.date = QDate();
    QTest::newRow("no date") << v << EDiaryField::Date << -1 << "Дата";
}

void TestClientVisitWriter::refusals() {
    QFETCH(CClientVisit, visit);
    QFETCH(EDiaryField, field);
    QFETCH(int, row);
    QFETCH(QString, text);
    qint64 report = 0;
    CDiaryVerdict refusal;
    QString error;
    // A false result with an empty error marks a refusal, as opposed to a database failure, whose
    // text QVERIFY2 would print.
    QVERIFY(!WriteClientVisit(m_sql, visit, &report, &refusal, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(refusal.field, field);
    QCOMPARE(refusal.row, row);
    QVERIFY(refusal.text == text || refusal.title == text);
    // A refusal comes before anything is written, so no header, cell or redirection remains.
    QCOMPARE(Everything(), QStringLiteral("00"));
}

void TestClientVisitWriter::newReportForTheDay() {
    qint64 report = 0;
    CDiaryVerdict refusal;
    QString error;
    // The failure message joins the refusal text and the error, so either reason shows.
    QVERIFY2(WriteClientVisit(m_sql,
                              Visit({{kSyringe, QStringLiteral("3")},
                                     {kMeal, QStringLiteral("1")},
                                     {kHivConsult, QStringLiteral("16")},
                                     {kTbReferral, QStringLiteral("4")}}),
                              &report, &refusal, &error),
             qPrintable(refusal.text + error));
    QVERIFY(report > 0);
    // The new header holds the visit's date, point 11 and worker 21, with no second worker, group
    // 0, not a folder, region 0 and a checksum filled in.
    QCOMPARE(m_db->Rows(QStringLiteral("SELECT dDate,nWorkPlace,nWorker1,nWorker2,nGroupID,"
                                       "bIsFolder,nRegionDataID,nCrc IS NOT NULL FROM dailyreport "
                                       "WHERE ROWID=%1")
                            .arg(report)),
             QStringLiteral("2024-03-15|11|21|-1|0|0|0|1"));
    // Sheet 0 for the visit; the consultation counted in people goes to a
    // redirections sheet of its own number.
    QCOMPARE(Cells(*m_db, int(report), 0), QStringLiteral("0:201:101:3;0:201:103:1;0:201:104:16"));
    // A newly created report stores no column layout rows for its sheet.
    QCOMPARE(Layout(*m_db, int(report), 0), QString());
    // The referral's value "4" becomes nConsultKey and nCount is 1, one person, rather than the
    // typed value.
    QCOMPARE(Redirects(*m_db, report), QStringLiteral("1:106/4:1"));

    // The stored checksum is the one a fresh computation gives.
    const QString crc =
        m_db->Scalar(QStringLiteral("SELECT nCrc FROM dailyreport WHERE ROWID=%1").arg(report));
    // Every checksum is cleared and rebuilt from scratch; the comparison shows the writer stored
    // the same value the rebuild computes.
    m_db->Exec(QStringLiteral("UPDATE dailyreport SET nCrc=NULL"));
    QVERIFY(BuildCRC(nullptr, false, m_sql));
    QCOMPARE(
        m_db->Scalar(QStringLiteral("SELECT nCrc FROM dailyreport WHERE ROWID=%1").arg(report)),
        crc);
}

// A line naming an item that an earlier line of the visit already wrote goes
// one row further, and the lines after it stay on that row or further still.
void TestClientVisitWriter::repeatedMaterialsOpenRows_data() {
    QTest::addColumn<QList<CClientVisitLine>>("lines");
    QTest::addColumn<QString>("cells");
    // Each line's value is its count as text.
    const auto line = [](int item, int value) {
        return CClientVisitLine{item, QString::number(value)};
    };
    QTest::newRow("each once") << QList<CClientVisitLine>{line(kSyringe, 2), line(kCondom, 1)}
                               << "0:201:101:2;0:201:102:1";
    // The second syringe opens row 1, and the lawyer line after it, though new, stays on row 1
    // rather than going back to row 0.
    QTest::newRow("one repeated, a new one after it")
        << QList<CClientVisitLine>{line(kSyringe, 2), line(kCondom, 1), line(kSyringe, 4),
                                   line(kLawyer, 4)}
        << "0:201:101:2;0:201:102:1;1:201:101:4;1:201:105:4";
    // The second condom goes to row 2, not row 1: a repeated item opens the row after the current
    // one even though row 1 holds no condom yet.
    QTest::newRow("two repeated in turn")
        << QList<CClientVisitLine>{line(kSyringe, 2), line(kCondom, 1), line(kSyringe, 4),
                                   line(kCondom, 3)}
        << "0:201:101:2;0:201:102:1;1:201:101:4;2:201:102:3";
    // Syringe and condom go on row 0, the repeated condom opens row 1, then the repeated syringe
    // opens row 2.
    QTest::newRow("repeated in reverse")
        << QList<CClientVisitLine>{line(kSyringe, 1), line(kCondom, 1), line(kCondom, 2),
                                   line(kSyringe, 2)}
        << "0:201:101:1;0:201:102:1;1:201:102:2;2:201:101:2";
}

void TestClientVisitWriter::repeatedMaterialsOpenRows() {
    QFETCH(QList<CClientVisitLine>, lines);
    QFETCH(QString, cells);
    qint64 report = 0;
    CDiaryVerdict refusal;
    QString error;
    QVERIFY2(WriteClientVisit(m_sql, Visit(lines), &report, &refusal, &error),
             qPrintable(refusal.text + error));
    // Cells lists each cell as row:client:item:count, here on sheet 0 of the report the writer
    // creates, since init left no report for the day.
    QCOMPARE(Cells(*m_db, int(report), 0), cells);
}

void TestClientVisitWriter::addedAfterTheRowsOfTheOwnReport() {
    // Another organisation's report of the same day, point and worker comes
    // first; it is not ours to add to.
    AddReport(*m_db, 1, "2024-03-15", kPlace, kWorker, 5);
    // Report 2 is ours, with the same day, point and worker, and it is the one the visit must
    // join.
    AddReport(*m_db, 2, "2024-03-15", kPlace, kWorker);
    // A checksum of 77 is set so the test can see the writer recompute it after adding cells.
    m_db->Exec(QStringLiteral("UPDATE dailyreport SET nCrc=77 WHERE ROWID=2"));
    // Sheet 1 already holds rows 0 and 2; the gap at row 1 is not filled, and the visit's rows
    // start after row 2.
    m_db->Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nVedID,NPP,nClientID,nItem,"
                              "nCount) VALUES (2,1,0,202,101,1),(2,1,2,203,101,5)"));
    // Sheet 1 already has two columns, of widths 120 and 60, which the writer keeps while
    // appending new ones.
    m_db->Exec(QStringLiteral(
        "INSERT INTO dailyvisitssubhdr (nReportID,nVedID,nKeyFirst,nKeySecond,nWidth,nPos) VALUES "
        "(2,1,-1,-1,120,0),(2,1,101,-1,60,1)"));
    // The report's redirections sit on sheet 0, so the referral adds to that row instead of a new
    // sheet.
    m_db->Exec(QStringLiteral("INSERT INTO dailyredirects (nReportID,nVedID,nItem,nConsultKey,"
                              "nCount) VALUES (2,0,106,4,1)"));

    qint64 report = 0;
    CDiaryVerdict refusal;
    QString error;
    // The referral line appears twice with key 4, yet the redirection count below rises by one,
    // from 1 to 2.
    QVERIFY2(WriteClientVisit(m_sql,
                              Visit({{kSyringe, QStringLiteral("2")},
                                     {kCondom, QStringLiteral("1")},
                                     {kTbReferral, QStringLiteral("4")},
                                     {kSyringe, QStringLiteral("4")},
                                     {kTbReferral, QStringLiteral("4")},
                                     {kLawyer, QStringLiteral("4")}}),
                              &report, &refusal, &error),
             qPrintable(refusal.text + error));
    // Report 2 is picked although report 1 matches the day, point and worker and comes first.
    QCOMPARE(report, 2);
    // After the sheet's last row; the second syringe line opens the next row.
    QCOMPARE(Cells(*m_db, 2, 1), QStringLiteral("0:202:101:1;2:203:101:5;3:201:101:2;3:201:102:1;"
                                                "4:201:101:4;4:201:105:4"));
    // The syringe column keeps its width; the condom and lawyer columns are appended with width 0
    // after the existing ones.
    QCOMPARE(Layout(*m_db, 2, 1), QStringLiteral("-1/-1@120;101/-1@60;102/-1@0;105/4@0"));
    // One more person on the report's redirections sheet.
    QCOMPARE(Redirects(*m_db, 2), QStringLiteral("0:106/4:2"));
    // The checksum was recomputed after the change instead of staying at 77.
    QVERIFY(m_db->Scalar(QStringLiteral("SELECT nCrc FROM dailyreport WHERE ROWID=2")) !=
            QStringLiteral("77"));
    // Report 1, another organisation's, got no cells on either sheet.
    QCOMPARE(Cells(*m_db, 1, 0) + Cells(*m_db, 1, 1), QString());

    // Another main worker: another report.
    QVERIFY(WriteClientVisit(m_sql, Visit({{kSyringe, QStringLiteral("1")}}, kOtherWorker), &report,
                             &refusal, &error));
    QVERIFY(report > 2);
}

QTEST_GUILESS_MAIN(TestClientVisitWriter)
#include "test_client_visit_writer.moc"
