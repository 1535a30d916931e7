// One build of a report: the checks and their pages, the error page of a
// failed work table, a cancelled build, the report's own page, the run's
// fields and footnotes, links and the saved file.
#include "db/schema/cache_tables.h"
#include "framework/core/progress.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "rep_test_support.h"
#include "reports/base/core/rep_base.h"
#include "reports/base/core/rep_base_data.h"
#include "reports/base/core/rep_base_summary.h"
#include "tests/support/file_modes.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/user_text.h"
#include "work_table_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
// A report whose page body each test supplies through the body field. `generated` records whether
// OnGenerateReport was reached. With usePreset false, CheckPreset returns 1 without looking at the
// preset list.
class TestReport : public CRepBase {
public:
    QString GetReportTitle() override { return QStringLiteral("Тестовый отчет"); }
    void OnGenerateReport(CAccStringT<wchar_t>& html) override {
        generated = true;
        if (body)
            body(html);
    }
    int CheckPreset() override { return usePreset ? CRepBase::CheckPreset() : 1; }
    CRepBaseData* CreateReportData() override;

    std::function<void(CAccStringT<wchar_t>&)> body;
    bool generated = false;
    bool usePreset = true;
};

// A run of a report's own kind, which counts its instances: the report
// deletes it through the base class, and its own destructor must run.
class CountedRun : public CRepBaseData {
public:
    // The constructor counts up and the destructor counts down, so alive is 0 again once the
    // report has deleted its run through the base pointer.
    CountedRun(CxSQL* sql, const QDate& from, const QDate& to, CvProgress* progress)
        : CRepBaseData(sql, from, to, progress) {
        ++alive;
    }
    ~CountedRun() override { --alive; }
    static int alive;
};
int CountedRun::alive = 0;

// Every build's run is a CountedRun made from the current Params dates and the build's progress
// object.
CRepBaseData* TestReport::CreateReportData() {
    return new CountedRun(GetSQL(), Params().from, Params().to, GetProgress());
}

// A progress object that reports a cancel from the first query; every other call does nothing.
class StopNow : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString&, int) override {}
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return true; }
};

// A field that counts its instances, to see the run delete them.
class CountedField : public CTestField {
public:
    // Counts live instances so the tests can see duplicate and finished fields deleted.
    explicit CountedField(long id) : CTestField(id, QStringLiteral("f")) { ++alive; }
    ~CountedField() override { --alive; }
    static int alive;
};
int CountedField::alive = 0;

// One version-2 preset "Все" with its own project start, 01.03.2011, appended to the configuration
// by init.
const QString kPreset =
    QStringLiteral("<KDREPORTPRESETS2><KDREPPRESET2 Title='Все' ProjectStartDate='01.03.2011'/>"
                   "</KDREPORTPRESETS2>");
} // namespace

class TestRepRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noServicePoint();
    void noPreset();
    void reportPage();
    void failedWorkTable();
    void cancelledBuild();
    void fieldsOncePerId();
    void runEndsWithItsBuild_data();
    void runEndsWithItsBuild();
    void footnotes();
    void linksAndSavedPage();

private:
    // Created once in initTestCase and shared by all tests, so any test that alters its tables
    // must restore them.
    std::unique_ptr<SchemaTestDatabase> m_db;
    // Replaced in each init, so `generated`, body and Params start afresh in every test.
    std::unique_ptr<TestReport> m_doc;
};

void TestRepRun::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("run"));
    LoadWorkTableFixture(*m_db);
}

void TestRepRun::init() {
    // The second argument is the configuration's own project start. reportPage shows the preset's
    // date overriding it.
    InstallConfig(TestMatGroups() + kPreset, QStringLiteral("15.01.2010"));
    m_doc = std::make_unique<TestReport>();
    m_doc->SetSQL(m_db->Connection());
    // One service point, id 1, and the whole of 2012 as the period.
    m_doc->Params().points = {{1, QStringLiteral("Центр")}};
    m_doc->Params().from = QDate(2012, 1, 1);
    m_doc->Params().to = QDate(2012, 12, 31);
    // Fill(0) checks the single preset "Все", so builds pass the preset check unless a test
    // unchecks it.
    m_doc->GetPresetList().Fill(0);
    DropCacheTables(m_db->Connection()); // every test builds from the data
    // Clears earlier messages so each test sees only its own.
    CTarvikApp::ClearErrorMessages();
}

// With no service point checked, the build shows an error page and never calls OnGenerateReport.
void TestRepRun::noServicePoint() {
    m_doc->Params().points.clear();
    m_doc->Build(nullptr);
    const QString page = m_doc->GetHTML();
    QVERIFY(page.contains(QStringLiteral("Вы должны отметить хотя бы один ПОУ")));
    // The way out names the list and the button the window has.
    QVERIFY(page.contains(QStringLiteral("«Пункты предоставления услуг»")));
    QVERIFY(page.contains(QStringLiteral("«Формировать»")));
    QVERIFY(!page.contains(QStringLiteral("«Изменить»")));
    QVERIFY(page.contains(QStringLiteral(">Ошибка<")));
    QVERIFY(!m_doc->generated);
}

void TestRepRun::noPreset() {
    // Unchecking the only preset makes the build stop at the preset check with the "choose a
    // variant" page.
    m_doc->GetPresetList().SetItemCheck(0, false);
    m_doc->Build(nullptr);
    QVERIFY(m_doc->GetHTML().contains(
        QStringLiteral("Необходимо выбрать один из вариантов формирования отчета")));
    QVERIFY(!m_doc->generated);
    // A report without presets builds with nothing chosen.
    m_doc->usePreset = false;
    m_doc->Build(nullptr);
    QVERIFY(m_doc->generated);
}

void TestRepRun::reportPage() {
    // The body runs during the build, while GetRunData holds the current run, and draws a
    // one-table page from the run's summary work table.
    m_doc->body = [this](CAccStringT<wchar_t>& html) {
        CRepBaseData* run = m_doc->GetRunData();
        QVERIFY(run);
        // The preset's project start wins over the configuration's.
        QCOMPARE(run->GetPreset().Title, QStringLiteral("Все"));
        QCOMPARE(run->GetProjectStart(), QDate(2011, 3, 1));
        // PrepareSummaryTable returns the name of a work table that is pasted into the SQL below.
        const QString summary = run->PrepareSummaryTable();
        CxResult res = run->GetSQL()->Execute(QStringLiteral("SELECT nWorkPlace,SUM(nVisits) AS "
                                                             "n FROM ") +
                                              summary + QStringLiteral(" GROUP BY nWorkPlace"));
        CTestField point(1, QStringLiteral("ПОУ"));
        CTestField visits(2, QStringLiteral("Визитов"));
        auto* table = new CRepBaseSummary;
        m_doc->GetSummaries().Add(table);
        table->AddRowField(&point);
        table->AddColumnField(&visits);
        table->LoadTemplates(run);
        // Each fetched row sets the row and column fields, and GetRowForCurrentRecord then adds
        // that row to the table.
        while (res.FetchRow()) {
            point.group = res.LFieldValue(0);
            point.text = QStringLiteral("Пункт %1").arg(point.group);
            visits.value = res.DFieldValue(1);
            table->GetRowForCurrentRecord();
        }
        CAccStringT<wchar_t> rows;
        table->GetHTML(rows, run, false);
        const CHTMLTemplate& t = run->GetReportTemplate();
        // Fills the REPORT section's placeholders. %SUMMARY% is the SM.REPORT section with the
        // table rows as %BODY%, and %COMMENT% takes the run's footnotes.
        html.Add(CxString::StrTr(t.GetSection(QStringLiteral("REPORT")),
                                 {{QStringLiteral("%TITLE%"), SafeHTML(m_doc->GetReportTitle())},
                                  {QStringLiteral("%FROM%"), QStringLiteral("01.01.2012")},
                                  {QStringLiteral("%TO%"), QStringLiteral("31.12.2012")},
                                  {QStringLiteral("%HEADING%"), QString()},
                                  {QStringLiteral("%DETAIL%"), QString()},
                                  {QStringLiteral("%SUMMARY%"),
                                   CxString::StrTr(t.GetSection(QStringLiteral("SM.REPORT")),
                                                   {{QStringLiteral("%BODY%"), rows.ToString()}})},
                                  {QStringLiteral("%COMMENT%"), run->GetFootnotesHTML()}}));
    };
    m_doc->Build(nullptr);
    const QString page = m_doc->GetHTML();
    QVERIFY(page.contains(QStringLiteral("<h2 align=\"center\">Тестовый отчет</h2>")));
    // 9 visits of 2012 (a client's distinct reports per point, worker and
    // project): 5 at point 1, 2 at point 2, 2 at point 3.
    QVERIFY(page.contains(QStringLiteral("Всего</td><td class=\"a6\">9</td>")));
    QVERIFY(page.contains(QStringLiteral("Пункт 1</td><td class=\"a7\">5</td>")));
    QCOMPARE(m_doc->GetSummaries().GetSize(), 0); // emptied at the end of the build
    QVERIFY(!m_doc->GetRunData());
}

void TestRepRun::failedWorkTable() {
    // The untouched table is copied aside before nCount is dropped, so the work table fails. It is
    // put back right after Build because the database is shared by later tests.
    m_db->Exec(QStringLiteral("CREATE TABLE dailyvisits_saved LIKE dailyvisits"));
    m_db->Exec(QStringLiteral("INSERT INTO dailyvisits_saved SELECT * FROM dailyvisits"));
    m_db->Exec(QStringLiteral("ALTER TABLE dailyvisits DROP COLUMN nCount"));
    m_doc->body = [this](CAccStringT<wchar_t>&) {
        m_doc->GetSummaries().Add(new CRepBaseSummary);
        m_doc->GetRunData()->PrepareSummaryTable();
    };
    m_doc->Build(nullptr);
    m_db->Exec(QStringLiteral("DROP TABLE dailyvisits"));
    m_db->Exec(QStringLiteral("RENAME TABLE dailyvisits_saved TO dailyvisits"));
    const QString page = m_doc->GetHTML();
    QVERIFY(page.contains(QStringLiteral("Возникла ошибка при формировании отчета")));
    // What was under way, in the user's words, then why: the Russian reason
    // and the server's own words. Neither the statement nor a work table.
    QVERIFY2(page.contains(QStringLiteral("Подготовка итоговой таблицы за период с 01.01.2012 по "
                                          "31.12.2012: Подготовка компактной таблицы отчетов: Не "
                                          "удалось прочитать или подготовить данные "
                                          "отчета.<br/><b>Сервер базы данных не нашел данных")),
             qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Unknown column")));
    // An empty result means the page's user text shows no fault; "_cache" is passed along with
    // that text.
    const QString fault = UserTextFault(UserTextOfHtml(page), {QStringLiteral("_cache")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(m_doc->GetSummaries().GetSize(), 0);
    // The failed build leaves no compact work table behind and holds no database lock.
    QVERIFY(!m_db->Rows(QStringLiteral("SHOW TABLES LIKE '\\_cache\\_%compact%'")).size());
    QVERIFY(!m_db->HoldsDbLock());
}

void TestRepRun::cancelledBuild() {
    // The figures of a build before: a build the user stops keeps them.
    m_doc->body = [](CAccStringT<wchar_t>& html) { html.Add(QStringLiteral("<p>Итого 5</p>")); };
    m_doc->Build(nullptr);
    const QString built = m_doc->GetHTML();
    QVERIFY(built.contains(QStringLiteral("Итого 5")));
    QVERIFY(!m_doc->BuildStopped());
    StopNow stop;
    m_doc->body = [this](CAccStringT<wchar_t>&) { m_doc->GetRunData()->PrepareCompactTable(); };
    // StopNow reports the cancel at once. The build is marked stopped, the earlier page stays
    // exactly as it was, no error page is shown and no compact work table is left.
    m_doc->Build(&stop);
    QVERIFY(m_doc->BuildStopped());
    QCOMPARE(m_doc->GetHTML(), built);
    QVERIFY(!m_doc->IsErrorPage());
    QVERIFY(m_db->Rows(QStringLiteral("SHOW TABLES LIKE '\\_cache\\_compact%'")).isEmpty());
}

void TestRepRun::runEndsWithItsBuild_data() {
    QTest::addColumn<QString>("outcome");
    QTest::newRow("built") << QStringLiteral("built");
    QTest::newRow("refused") << QStringLiteral("refused");
    QTest::newRow("cancelled") << QStringLiteral("cancelled");
}

// Covers the three ways a build ends. "refused" clears the points, "cancelled" passes StopNow and
// "built" runs to the end.
void TestRepRun::runEndsWithItsBuild() {
    QFETCH(QString, outcome);
    StopNow stop;
    if (outcome == QStringLiteral("refused"))
        m_doc->Params().points.clear();
    // While the body runs, exactly one run exists.
    m_doc->body = [](CAccStringT<wchar_t>&) { QCOMPARE(CountedRun::alive, 1); };
    m_doc->Build(outcome == QStringLiteral("cancelled") ? &stop : nullptr);
    QCOMPARE(m_doc->generated, outcome == QStringLiteral("built"));
    // Whatever the outcome, the run is deleted by the end of Build, and only "built" reaches
    // OnGenerateReport.
    QCOMPARE(CountedRun::alive, 0);
}

void TestRepRun::fieldsOncePerId() {
    m_doc->body = [this](CAccStringT<wchar_t>&) {
        // AddField keeps one field per ID. A second field with ID 7 returns the first and is
        // deleted (alive stays 1), and ID 8 makes the run's list 2 long.
        CRepField* first = m_doc->AddField(new CountedField(7));
        QCOMPARE(CountedField::alive, 1);
        QCOMPARE(m_doc->AddField(new CountedField(7)), first);
        QCOMPARE(CountedField::alive, 1);
        m_doc->AddField(new CountedField(8));
        QCOMPARE(m_doc->GetRunData()->GetFields().GetSize(), 2);
    };
    m_doc->Build(nullptr);
    QVERIFY(m_doc->generated);
    // The run deleted both fields it kept when the build ended.
    QCOMPARE(CountedField::alive, 0); // the run deleted its fields
}

void TestRepRun::footnotes() {
    // A run built with no SQL connection serves for footnotes alone.
    CRepBaseData run(nullptr, QDate(2012, 1, 1), QDate(2012, 12, 31));
    QCOMPARE(run.GetFootnotesHTML(), QString());
    QCOMPARE(run.AddFootnote(QStringLiteral("первая")), QStringLiteral("1"));
    QCOMPARE(run.AddFootnote(QStringLiteral("вторая")), QStringLiteral("2"));
    // Footnotes are numbered by first appearance, and repeating a text returns its earlier number.
    // The HTML joins them as "<br><sup>n</sup>text" in number order.
    QCOMPARE(run.AddFootnote(QStringLiteral("первая")), QStringLiteral("1"));
    QCOMPARE(run.GetFootnotesHTML(),
             QStringLiteral("<br><sup>1</sup>первая<br><sup>2</sup>вторая"));
}

void TestRepRun::linksAndSavedPage() {
    // The first call empties any queued app queries, so the comparison below sees only this
    // test's.
    CTarvikApp::TakeAppQueries();
    QCOMPARE(m_doc->OnProcessURL(QStringLiteral("sqledit:CDDiary:5:0:wait")), 1);
    // A sqledit link is handled (1) and queued; a web link is not handled (0) and not queued.
    QCOMPARE(m_doc->OnProcessURL(QStringLiteral("https://example.org/")), 0);
    QCOMPARE(CTarvikApp::TakeAppQueries(), QStringList(QStringLiteral("sqledit:CDDiary:5:0:wait")));

    QTemporaryDir dir;
    m_doc->SetHTML(QStringLiteral("<html><head><title>x</title></head><body>Привет</body></html>"));
    const QString path = dir.filePath(QStringLiteral("rep.html"));
    QString error;
    {
        // The saved page, with clients' data, is the owner's alone.
        const ScopedUmask umask(022);
        // Under a umask of 022 a new file would normally be 0644; the saved page is still written
        // 0600.
        QVERIFY2(m_doc->SaveHTML(path, &error), qPrintable(error));
        QCOMPARE(FileMode(path), 0600);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file gets a utf-8 meta tag inserted right after <head>.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("<html><head><meta charset=\"utf-8\"><title>x</title></head>"
                            "<body>Привет</body></html>"));
    // A page with a declaration is written as it is; a bare fragment becomes a page.
    QCOMPARE(
        CRepDoc::StandalonePage(QStringLiteral("<html><head><meta charset='utf-8'></head></html>")),
        QStringLiteral("<html><head><meta charset='utf-8'></head></html>"));
    // A bare fragment is wrapped into a full page, starting with a doctype and the utf-8 meta tag.
    QVERIFY(
        CRepDoc::StandalonePage(QStringLiteral("<p>x</p>"))
            .startsWith(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">")));
    // A path in a missing directory makes SaveHTML return false and fill the error text.
    QVERIFY(!m_doc->SaveHTML(dir.filePath(QStringLiteral("missing/rep.html")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestRepRun)
#include "test_rep_run.moc"
