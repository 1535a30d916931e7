// The report window driven as a user drives it, over a small report of this
// test: the service points and the choices go to the document, the build
// runs behind the progress dialog (which can stop it), the page shows with
// its links working, a failed build shows the error page, the page is saved
// as HTML (read back by a real browser where one is installed) and as PDF,
// a second build reuses the work tables, a second window clones the report,
// the choices outlive the window, and the preset commands go through the
// real editor.
#include "db/schema/cache_tables.h"
#include "framework/core/app/record_commands.h"
#include "framework/core/documents/doc_template.h"
#include "framework/core/job_run.h"
#include "framework/core/report/rep_run.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/self_register.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/lists/list_sel_order.h"
#include "framework/widgets/mdi_frame_wnd.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report/rep_progress_dlg.h"
#include "model/options/kelda_options.h"
#include "model/tables/table_set.h"
#include "reports/base/core/rep_base.h"
#include "reports/base/core/rep_base_data.h"
#include "reports/base/core/tests/rep_test_support.h"
#include "reports/base/core/tests/work_table_fixture.h"
#include "reports/base/views/posh_list.h"
#include "reports/base/views/preset_edit.h"
#include "reports/base/views/preset_sel_list.h"
#include "reports/base/views/rep_base_view.h"
#include "tests/support/pane_text.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/user_text.h"
#include "tests/support/wait.h"

#include "framework/widgets/forms/date_edit.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

namespace {
const QString kPresets =
    QStringLiteral("<KDREPORTPRESETS2><KDREPPRESET2 Title='Все визиты' Comment='по пунктам'/>"
                   "<KDREPPRESET2 Title='Годовой'/></KDREPORTPRESETS2>");

// The report of the test: visits per service point from the period summary
// table, with links of every kind.
class ViewTestReport : public CRepBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit ViewTestReport(QObject* parent = nullptr) : CRepBase(parent) {}
    QString GetReportTitle() override { return QStringLiteral("Визиты по пунктам"); }
    void OnSetupView() override {
        if (disableEnd)
            GetView()->EnableControl(kRepCtlTo, false);
    }
    QList<CRepPresetChoice> GetPresetChoices() override {
        if (withoutPresets)
            return {};
        return {{20581, QStringLiteral("Пункт"), 0x7}, {20568, QStringLiteral("Визитов"), 0xC}};
    }
    int CheckSelection() override {
        if (atStart)
            atStart(this);
        return CRepBase::CheckSelection();
    }
    int OnProcessURL(const QString& url) override {
        if (url == QLatin1String("rewrite:")) {
            SetHTML(QStringLiteral("<p>Страница после ссылки</p>"));
            return 1;
        }
        return CRepBase::OnProcessURL(url);
    }
    void OnGenerateReport(CAccStringT<wchar_t>& html) override {
        ++builds;
        CRepBaseData* run = GetRunData();
        if (hook)
            hook(this, run);
        summary = run->PrepareSummaryTable();
        CxResult res = run->GetSQL()->Execute(
            QStringLiteral("SELECT s.nWorkPlace,p.cString,SUM(s.nVisits) FROM ") + summary +
            QStringLiteral(" AS s JOIN dir AS p ON p.ROWID=s.nWorkPlace GROUP BY s.nWorkPlace "
                           "ORDER BY s.nWorkPlace"));
        QString rows;
        while (res.FetchRow())
            rows += QStringLiteral("<tr><td class=\"Dd\"><a href=\"opendoc:CDDirWorkPlace:%1\">%2"
                                   "</a></td><td class=\"Dnum\">%3</td></tr>")
                        .arg(res.LFieldValue(0))
                        .arg(SafeHTML(res.SFieldValue(1)))
                        .arg(res.LFieldValue(2));
        const QString links = QStringLiteral(
            "<p><a href=\"#bottom\">вниз</a> <a href=\"https://example.org/\">сайт</a> "
            "<a href=\"rewrite:\">заменить</a> <a href=\"messagebox:64:Привет мир\">сообщение</a>"
            "</p>");
        const CHTMLTemplate& t = run->GetReportTemplate();
        html.Add(CxString::StrTr(
            t.GetSection(QStringLiteral("REPORT")),
            {{QStringLiteral("%TITLE%"), GetReportTitle()},
             {QStringLiteral("%FROM%"), run->From().toString(QStringLiteral("dd.MM.yyyy"))},
             {QStringLiteral("%TO%"), run->To().toString(QStringLiteral("dd.MM.yyyy"))},
             {QStringLiteral("%HEADING%"), QString()},
             {QStringLiteral("%DETAIL%"), links},
             {QStringLiteral("%SUMMARY%"),
              QStringLiteral("<table class=\"rep\"><tr><td class=\"Hd\">Пункт</td><td "
                             "class=\"Hnum\">Визитов</td></tr>") +
                  rows + QStringLiteral("</table>")},
             {QStringLiteral("%COMMENT%"), QStringLiteral("<a name=\"bottom\">конец</a>")}}));
    }

    QString summary;
    static inline int builds = 0;
    static inline bool disableEnd = false;
    static inline bool withoutPresets = false;
    static inline std::function<void(ViewTestReport*, CRepBaseData*)> hook;
    // Called on the build's thread before its first check.
    static inline std::function<void(ViewTestReport*)> atStart;
};

// Runs `body` inside the next modal dialog's event loop (the dialog is
// open when the loop starts, so this is not a race).
void InModal(std::function<void(QWidget*)> body) {
    QTimer::singleShot(0, [body] { body(QApplication::activeModalWidget()); });
}

// Holds a build at its start, on the build's thread, until the test lets it
// go (or the user stops it): what the window does meanwhile is then certain.
// No wait here is bounded by time: a sanitizer's build on a busy machine
// could outlast any bound (tests/support/wait.h).
struct BuildGate {
    QSemaphore reached;
    QSemaphore go;
    std::atomic<int> holding = 0;
    // A test that fails while a build waits here lets it go before the
    // gate is gone.
    ~BuildGate() {
        go.release(kAnyCount);
        while (holding != 0)
            QThread::yieldCurrentThread();
    }
    // The report's hook: says it is there and waits.
    void Hold(ViewTestReport* doc) {
        ++holding;
        const auto left = qScopeGuard([this] { --holding; });
        reached.release();
        while (!go.tryAcquire(1, kPollMs))
            if (doc->GetProgress() && doc->GetProgress()->IsCancelled())
                return;
    }
    // On the window's thread: true once `count` builds wait at the gate.
    bool WaitReached(int count = 1) {
        return WaitUntil([&] { return reached.tryAcquire(count); });
    }

private:
    static constexpr int kAnyCount = 1000;
    static constexpr int kPollMs = 5;
};

// Waits for the window's build to end; answers what it said.
bool WaitBuildEnded(QSignalSpy& ended) {
    if (!WaitUntil([&] { return !ended.isEmpty(); }))
        return false;
    return ended.first().first().toBool();
}
} // namespace

class TestRepView : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<CxMDIFrameWnd> m_frame;
    QStringList m_messages;
    QList<QUrl> m_opened;

public:
    static void initMain() { CRepPane::PrepareApplication(); }

private:
    // The window, once its tree of points has come (it is read off the
    // window's thread).
    CRepBaseView* Open() {
        auto* view = qobject_cast<CRepBaseView*>(
            CxDocManager::Instance()->OpenNewDocument(QStringLiteral("ViewTestReport")));
        return view && WaitUntil([view] { return !view->GetPoshList()->IsReading(); }) ? view
                                                                                       : nullptr;
    }
    static ViewTestReport* Doc(CRepBaseView* view) {
        return qobject_cast<ViewTestReport*>(view->GetRepDoc());
    }
    // Ticks the points, the year 2012 and the first preset.
    static void Choose(CRepBaseView* view, const QSet<long>& points) {
        view->GetPoshList()->SetTickedPoints(points);
        view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"))->setDate(QDate(2012, 1, 1));
        view->findChild<CTypedDateEdit*>(QStringLiteral("toDate"))->setDate(QDate(2012, 12, 31));
        CRepPresetSelList2* presets = view->GetPresetList();
        emit presets->clicked(presets->model()->index(1, 0)); // "Годовой"
    }
    void CloseAll() { m_frame->MDIArea()->closeAllSubWindows(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup() { CloseAll(); }
    void buildShowsPage();
    void secondBuildReusesWorkTables();
    void cancelAndErrorPages();
    void checksStopTheBuild();
    void sessionSetUpRefused_data();
    void sessionSetUpRefused();
    void periodTakesDatesAsTyped_data();
    void periodTakesDatesAsTyped();
    void presetListOffWithoutPresetsAndWhileBuilding();
    void links();
    void savedPageOpensInBrowser();
    void pdf();
    void cloneWindow();
    void choicesOutliveTheWindow();
    void documentDisablesControls();
    void treeGroupingsAndMarks();
    void buildWaitsForTheTree();
    void presetCommands();
    void twoWindowsBuildAtOnce();
    void closedWhileBuilding();
    void fieldMissOnTheBuildThread();
    void quitWaitsForAClosedWindowsBuild();
    void settingsTakenAtTheClick();
    void presetSavedBesideABuild();
    void buildBesideADailySave();
};

void TestRepView::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("repview"));
    LoadWorkTableFixture(*m_db);
    auto* sql = new CxMySQL;
    SQLConnectXML info = m_db->Info();
    QVERIFY(sql->Connect(&info));
    g_pBaseSQLConnection.reset(sql);
    InstallConfig(TestMatGroups() + kPresets);
    QVERIFY(InitTables());
    m_frame = std::make_unique<CxMDIFrameWnd>();
    m_frame->OnCreate();
    m_frame->resize(1200, 800);
    m_frame->show();
    CxDocManager::Instance()->SetFrame(m_frame.get());
    CTarvikApp::RegisterDocTemplate(0, &CRepBaseView::staticMetaObject,
                                    &ViewTestReport::staticMetaObject, nullptr);
    CRepProgressDlg::SetDefaultShowDelay(0);
    SetMessageAnswerer([this](CxAskKind, const QString& text) {
        m_messages << text;
        return IDYES;
    });
    SetExternalOpener([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
}

void TestRepView::cleanupTestCase() {
    CloseAll();
    m_frame.reset();
    SetMessageAnswerer({});
    SetExternalOpener({});
    g_SelfTablesKelda.Init(0);
    g_pBaseSQLConnection.reset();
    m_db.reset();
}

void TestRepView::init() {
    DropCacheTables(g_pBaseSQLConnection.get());
    CTarvikApp::SetProfileManager(new CxProfileManager);
    CPoshSelection::Store({});
    ViewTestReport::hook = nullptr;
    ViewTestReport::atStart = nullptr;
    ViewTestReport::disableEnd = false;
    ViewTestReport::withoutPresets = false;
    StorePoshGrouping(kPoshByOrg);
    m_messages.clear();
    m_opened.clear();
    CTarvikApp::TakeAppQueries();
}

void TestRepView::buildShowsPage() {
    CRepBaseView* view = Open();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("Визиты по пунктам"));
    Choose(view, {1, 2});
    view->findChild<CxComboList*>(QStringLiteral("clientKind"))->SetCurSelCode(3);
    view->findChild<CxComboList*>(QStringLiteral("project"))->SetCurSelCode(2);
    view->findChild<QCheckBox*>(QStringLiteral("projectExact"))->setChecked(true);

    // What the build sees, read on its own thread.
    BuildGate gate;
    std::atomic<bool> offTheWindowsThread = false;
    std::atomic<bool> ownConnection = false;
    QDate from;
    QString preset;
    QList<long> points;
    ViewTestReport::hook = [&](ViewTestReport* doc, CRepBaseData* run) {
        offTheWindowsThread = QThread::currentThread() != qApp->thread();
        ownConnection = run->GetSQL() != g_pBaseSQLConnection.get();
        from = run->From();
        preset = run->GetPreset().Title;
        points = run->Points().keys();
        gate.Hold(doc);
    };
    QSignalSpy ended(view, &CRepView::buildEnded);
    QTest::mouseClick(view->BuildButton(), Qt::LeftButton);
    // The progress shows at once, in the window, with «Прервать».
    QVERIFY(view->BuildProgress()->isVisible());
    QCOMPARE(view->BuildProgress()->findChild<QLabel*>(QStringLiteral("caption"))->text(),
             QStringLiteral("Визиты по пунктам"));
    QCOMPARE(view->CancelBuildButton()->text(), QStringLiteral("Прервать"));
    QVERIFY(gate.WaitReached());
    // While the build runs, the window's event loop goes on: its timers
    // fire, nothing modal stands in the way; the parameters it handed over
    // stay as they were.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    QVERIFY(WaitUntil([&] { return ticks >= 3; }));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(view->IsBuilding());
    QVERIFY(!view->BuildButton()->isEnabled());
    QVERIFY(!view->NewWindowButton()->isEnabled());
    QVERIFY(!view->GetPresetList()->isEnabled());
    gate.go.release();
    QVERIFY(WaitBuildEnded(ended));
    QVERIFY(offTheWindowsThread);
    QVERIFY(ownConnection);
    QCOMPARE(from, QDate(2012, 1, 1));
    QCOMPARE(preset, QStringLiteral("Годовой"));
    QCOMPARE(points, QList<long>({1, 2}));
    QVERIFY(!view->IsBuilding());
    QVERIFY(view->BuildProgress()->isHidden());
    QVERIFY(view->BuildButton()->isEnabled());
    QVERIFY(view->GetPresetList()->isEnabled());
    // A new window starts from the points of the last build.
    QCOMPARE(CPoshSelection::SelectedIDs(), QList<long>({1, 2}));
    const CRepBaseParams& params = Doc(view)->Params();
    QCOMPARE(params.to, QDate(2012, 12, 31));
    QCOMPARE(params.clientKind, 3);
    QCOMPARE(params.newClientMode, 0);
    QCOMPARE(params.project, 2L);
    QVERIFY(params.projectExact);
    const QString shown = PaneText(view->HTMLCtrl());
    QVERIFY2(shown.contains(QStringLiteral("Визиты по пунктам")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("За период с 01.01.2012 по 31.12.2012")));
    // 5 visits of 2012 at point 1, 2 at point 2.
    QVERIFY2(shown.contains(QStringLiteral("Центр\t5")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Аптека`5\t2")));
    QVERIFY(m_messages.isEmpty());
}

void TestRepView::secondBuildReusesWorkTables() {
    CRepBaseView* view = Open();
    Choose(view, {1});
    QVERIFY(BuildNow(view));
    QVERIFY2(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Центр\t5")),
             qPrintable(PaneText(view->HTMLCtrl())));
    const QString table = Doc(view)->summary;
    QVERIFY(table.startsWith(QStringLiteral("_cache_summary")));
    // A mark in the work table: a rebuilt table would not have it.
    m_db->Exec(QStringLiteral("UPDATE ") + table +
               QStringLiteral(" SET nVisits=nVisits+100 WHERE nWorkPlace=1 LIMIT 1"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(BuildNow(view));
    qInfo("second build: %lld ms", clock.elapsed());
    QVERIFY2(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Центр\t105")),
             qPrintable(PaneText(view->HTMLCtrl())));
}

void TestRepView::cancelAndErrorPages() {
    CRepBaseView* view = Open();
    Choose(view, {1});
    QVERIFY(BuildNow(view));
    const QString built = view->GetRepDoc()->GetHTML();
    QVERIFY(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Центр\t5")));
    // The stopped build finds no work table of the one before.
    QVERIFY(DropCacheTables(g_pBaseSQLConnection.get()));
    // The user stops the build with «Прервать»: it ends at its next step,
    // and the page of the build before stays.
    BuildGate gate;
    ViewTestReport::hook = [&gate](ViewTestReport* doc, CRepBaseData* run) {
        gate.Hold(doc);
        run->PrepareCompactTable();
    };
    QSignalSpy ended(view, &CRepView::buildEnded);
    QTest::mouseClick(view->BuildButton(), Qt::LeftButton);
    QVERIFY(gate.WaitReached());
    QTest::mouseClick(view->CancelBuildButton(), Qt::LeftButton);
    QVERIFY(!view->CancelBuildButton()->isEnabled());
    QVERIFY(!WaitBuildEnded(ended));
    QCOMPARE(view->GetRepDoc()->GetHTML(), built);
    QVERIFY2(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Центр\t5")),
             qPrintable(PaneText(view->HTMLCtrl())));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!m_db->HoldsDbLock());
    QVERIFY(m_db->Rows(QStringLiteral("SHOW TABLES LIKE '\\_cache\\_compact%'")).isEmpty());

    // A failed statement: the error page says why, in Russian first, and
    // never shows the statement.
    ViewTestReport::hook = [](ViewTestReport*, CRepBaseData* run) {
        run->ExecuteStep(QStringLiteral("SELECT nNoSuchColumn FROM dir"));
    };
    QVERIFY(BuildNow(view));
    const QString shown = PaneText(view->HTMLCtrl());
    QVERIFY2(shown.contains(QStringLiteral("Возникла ошибка при формировании отчета")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("nNoSuchColumn")), qPrintable(shown));
    const QString fault = UserTextFault(shown.mid(shown.indexOf(QStringLiteral("Возникла"))),
                                        {QStringLiteral("FROM dir")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!view->IsBuilding());
    // A report that throws something else leaves no build running.
    ViewTestReport::hook = [](ViewTestReport*, CRepBaseData*) { throw 42; };
    QVERIFY(!BuildNow(view));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(!view->IsBuilding());
    QVERIFY(view->BuildButton()->isEnabled());
}

void TestRepView::checksStopTheBuild() {
    CRepBaseView* view = Open();
    Choose(view, {});
    const int before = ViewTestReport::builds;
    QVERIFY(BuildNow(view));
    QVERIFY(
        PaneText(view->HTMLCtrl()).contains(QStringLiteral("Вы должны отметить хотя бы один ПОУ")));
    QCOMPARE(ViewTestReport::builds, before); // the report's body did not run
    view->GetPoshList()->SetTickedPoints({1});
    view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"))->setDate(QDate(2013, 1, 1));
    QVERIFY(!BuildNow(view));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("Начало периода позже")));
    QCOMPARE(ViewTestReport::builds, before);
}

// The build's own session cannot be set up: here a server account whose
// statements run out at the chosen set-up statement, once the window's
// connection and the build's have opened (the count is the account's, so no
// other test may start it again). No build runs at another isolation: the report's
// error page says why without the statement, the user's list says so, and
// no box waits.
void TestRepView::sessionSetUpRefused_data() {
    QTest::addColumn<int>("afterOpening");
    QTest::addColumn<QString>("refused");
    QTest::newRow("read committed") << 0 << QStringLiteral("ISOLATION LEVEL READ COMMITTED");
    QTest::newRow("temporary tables' engine")
        << 1 << QStringLiteral("default_tmp_storage_engine = Aria");
}

namespace {
// The program's log of failed statements (their shapes), from any thread.
QMutex g_logLock;
QStringList g_failedShapes;
void CollectFailedShapes(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.startsWith(QLatin1String("SQL "))) {
        QMutexLocker lock(&g_logLock);
        g_failedShapes << text;
    }
}
} // namespace

void TestRepView::sessionSetUpRefused() {
    QFETCH(int, afterOpening);
    QFETCH(QString, refused);
    SQLConnectXML info = m_db->Info();
    // How many statements a connection of the program sends as it opens (the
    // count holds the statement that asks). The account's count runs over
    // the window's connection opening, the build's connection opening, the
    // run asking for its session (to stop it), then the set-up statements.
    constexpr int kSessionQuery = 1;
    int opening = 0;
    {
        CxMySQL probe;
        QVERIFY(probe.Connect(&info));
        CxResult questions = probe.Execute(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
        QVERIFY(questions.FetchRow());
        opening = questions.SFieldValue(1).toInt() - 1;
        QVERIFY(opening > 0);
    }
    // An account of its own for each case: the server keeps an account's
    // count while the program runs, even past a DROP USER.
    const QString user =
        QStringLiteral("krep_%1_%2").arg(QCoreApplication::applicationPid()).arg(afterOpening);
    m_db->Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
    m_db->Exec(QStringLiteral(
                   "CREATE USER '%1'@'localhost' IDENTIFIED BY 'pw' WITH MAX_QUERIES_PER_HOUR %2")
                   .arg(user)
                   .arg(2 * opening + kSessionQuery + afterOpening));
    auto dropUser = qScopeGuard(
        [&] { m_db->Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user)); });
    m_db->Exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'localhost'").arg(m_db->Name(), user));
    info.put_User(user);
    info.put_Pass(QStringLiteral("pw"));
    CxMySQL limited;
    QVERIFY(limited.Connect(&info));

    CRepBaseView* view = Open();
    Choose(view, {1});
    QVERIFY(BuildNow(view));
    QVERIFY(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Центр\t5")));
    const int before = ViewTestReport::builds;
    Doc(view)->SetSQL(&limited);
    auto windowsConnection = qScopeGuard([&] { Doc(view)->SetSQL(nullptr); });
    const quint64 mark = CTarvikApp::ErrorMessageMark();
    g_failedShapes.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&CollectFailedShapes);
    const bool shownBuilt = BuildNow(view);
    qInstallMessageHandler(previous);
    QVERIFY(shownBuilt);
    // The first statement refused is the set-up statement of the case.
    QVERIFY2(!g_failedShapes.isEmpty() && g_failedShapes.first().contains(refused),
             qPrintable(g_failedShapes.join(u'\n')));
    QCOMPARE(ViewTestReport::builds, before);
    QVERIFY(view->GetRepDoc()->IsErrorPage());
    const QString shown = PaneText(view->HTMLCtrl());
    const QString refusal = QStringLiteral("Отчет «Визиты по пунктам» не сформирован: соединение с "
                                           "базой данных для его формирования не удалось "
                                           "подготовить.");
    QVERIFY2(shown.contains(refusal), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("max_queries_per_hour")), qPrintable(shown));
    const QStringList hidden{QStringLiteral("SET SESSION"), QStringLiteral("ISOLATION"),
                             QStringLiteral("default_tmp_storage_engine")};
    const QString fault = UserTextFault(shown.mid(shown.indexOf(QStringLiteral("Отчет"))), hidden);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QStringList listed = CTarvikApp::ErrorMessagesSince(mark);
    QVERIFY2(listed.contains(refusal), qPrintable(listed.join(u'\n')));
    for (const QString& line : listed)
        for (const QString& word : hidden)
            QVERIFY2(!line.contains(word), qPrintable(line));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!view->IsBuilding());

    // Over the window's own connection the next build runs again.
    Doc(view)->SetSQL(nullptr);
    QVERIFY(BuildNow(view));
    QCOMPARE(ViewTestReport::builds, before + 1);
    QVERIFY(PaneText(view->HTMLCtrl()).contains(QStringLiteral("Центр\t5")));
}

void TestRepView::periodTakesDatesAsTyped_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("refusal");
    const QDate none;
    QTest::newRow("full dates") << "05.03.2012"
                                << "31.12.2012" << QDate(2012, 3, 5) << QDate(2012, 12, 31) << "";
    QTest::newRow("short day and month")
        << "5.3.2012"
        << "1.4.2012" << QDate(2012, 3, 5) << QDate(2012, 4, 1) << "";
    QTest::newRow("two-digit years")
        << "05/03/12"
        << "31-12-12" << QDate(2012, 3, 5) << QDate(2012, 12, 31) << "";
    QTest::newRow("digits only") << "05032012"
                                 << "311212" << QDate(2012, 3, 5) << QDate(2012, 12, 31) << "";
    QTest::newRow("no such day") << "31.02.2012"
                                 << "31.12.2012" << none << none
                                 << "«31.02.2012» не является датой";
    QTest::newRow("half typed") << "05.03.2012"
                                << "31.12.20" << QDate(2012, 3, 5) << QDate(2020, 12, 31) << "";
    QTest::newRow("not a date") << "05.03.2012"
                                << "вчера" << none << none << "«вчера» не является датой";
}

void TestRepView::periodTakesDatesAsTyped() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, refusal);
    CRepBaseView* view = Open();
    Choose(view, {1});
    // Typed over the whole field, as a user does, and read without leaving it.
    for (const auto& [name, text] : {std::pair{"fromDate", from}, std::pair{"toDate", to}}) {
        QLineEdit* edit = view->findChild<CTypedDateEdit*>(QLatin1String(name))->Editor();
        edit->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text(), text);
    }
    Doc(view)->Params() = CRepBaseParams();
    QCOMPARE(view->OnPreBuild(), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(refusal), qPrintable(m_messages.first()));
        QVERIFY(!Doc(view)->Params().from.isValid());
        return;
    }
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(Doc(view)->Params().from, start);
    QCOMPARE(Doc(view)->Params().to, end);
    QCOMPARE(view->GetFrom(), start);
}

void TestRepView::presetListOffWithoutPresetsAndWhileBuilding() {
    CRepBaseView* view = Open();
    CRepPresetSelList2* presets = view->GetPresetList();
    QVERIFY(presets->isEnabled());
    Choose(view, {1});
    QSignalSpy ended(view, &CRepView::buildEnded);
    QVERIFY(view->StartBuild());
    QVERIFY(!presets->isEnabled());
    QVERIFY(WaitBuildEnded(ended));
    QVERIFY(presets->isEnabled());
    CloseAll();

    // A report that takes no preset: the list and its caption are off, its
    // commands do nothing, and a build leaves them off.
    ViewTestReport::withoutPresets = true;
    view = Open();
    presets = view->GetPresetList();
    QVERIFY(!presets->isEnabled());
    auto* caption = view->findChild<QLabel*>(QStringLiteral("presetCaption"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Варианты отчета:"));
    QVERIFY(!caption->isEnabled());
    ViewTestReport::hook = nullptr;
    bool edited = false;
    Doc(view)->SetPresetEditor([&](KDRepPresetEx2&, bool) { return edited = true; });
    QVERIFY(view->ProcessCommand(ID_RECORD_NEW));
    QVERIFY(!edited);
    Choose(view, {1});
    QVERIFY(BuildNow(view));
    QVERIFY(!presets->isEnabled());
}

void TestRepView::links() {
    CRepBaseView* view = Open();
    Choose(view, {1, 2});
    QVERIFY(BuildNow(view));
    CRepPane* html = view->HTMLCtrl();
    // Command addresses go to the program, as written in the page.
    emit html->linkClicked(QUrl(QStringLiteral("opendoc:CDDirWorkPlace:1")));
    emit html->linkClicked(QUrl(QStringLiteral("messagebox:64:Привет мир")));
    emit html->linkClicked(QUrl(QStringLiteral("messagebox:64:Скидка 50% на №1, #2?")));
    QCOMPARE(CTarvikApp::TakeAppQueries(),
             QStringList({QStringLiteral("opendoc:CDDirWorkPlace:1"),
                          QStringLiteral("messagebox:64:Привет мир"),
                          QStringLiteral("messagebox:64:Скидка 50% на №1, #2?")}));
    // Other addresses open in the system's browser.
    emit html->linkClicked(QUrl(QStringLiteral("https://example.org/")));
    QCOMPARE(m_opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/"))}));
    // Anchors of the page scroll it; they reach neither.
    emit html->linkClicked(QUrl(QStringLiteral("#bottom")));
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(CTarvikApp::TakeAppQueries().isEmpty());
    // A link that rewrites the page shows the new page.
    emit html->linkClicked(QUrl(QStringLiteral("rewrite:")));
    QCOMPARE(PaneText(html), QStringLiteral("Страница после ссылки"));
}

void TestRepView::savedPageOpensInBrowser() {
    CRepBaseView* view = Open();
    Choose(view, {1, 2});
    QVERIFY(BuildNow(view));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.html"));
    QString error;
    QVERIFY2(view->SaveReport(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
    QVERIFY(bytes.contains("<style type=\"text/css\">"));
    QVERIFY(bytes.contains(QStringLiteral("Визиты по пунктам").toUtf8()));
    QVERIFY(!view->SaveReport(dir.filePath(QStringLiteral("нет/отчет.html")), &error));
    QVERIFY(error.contains(QStringLiteral("Не удалось записать файл")));

    // A real browser reads the file as the program wrote it.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QSKIP("no chromium on this machine");
    QProcess browser;
    browser.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--dump-dom"),
                             QUrl::fromLocalFile(path).toString()});
    QVERIFY(browser.waitForFinished(120000));
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    QVERIFY2(dom.contains(QStringLiteral("<h2 align=\"center\">Визиты по пунктам</h2>")),
             qPrintable(dom.left(2000)));
    QVERIFY(dom.contains(QStringLiteral("Центр")));
}

void TestRepView::pdf() {
    CRepBaseView* view = Open();
    Choose(view, {1, 2});
    QVERIFY(BuildNow(view));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rep.pdf"));
    QString error;
    QVERIFY2(ExportPdfNow(view, path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(!ExportPdfNow(view, dir.filePath(QStringLiteral("нет/rep.pdf")), &error));
    QVERIFY2(error.contains(QStringLiteral("Не удалось записать файл")), qPrintable(error));
}

void TestRepView::cloneWindow() {
    CRepBaseView* view = Open();
    Choose(view, {2, 3});
    view->findChild<CxComboList*>(QStringLiteral("newClientMode"))->SetCurSelCode(2);
    QVERIFY(BuildNow(view));
    auto* clone = qobject_cast<CRepBaseView*>(view->OnCloneReport());
    QVERIFY(clone);
    QVERIFY(clone != view);
    QVERIFY(Doc(clone) != Doc(view));
    QCOMPARE(CxDocManager::Instance()->Views().size(), 2);
    QCOMPARE(PaneText(clone->HTMLCtrl()), PaneText(view->HTMLCtrl()));
    QCOMPARE(clone->GetPoshList()->TickedPoints(), QSet<long>({2, 3}));
    QCOMPARE(clone->GetFrom(), QDate(2012, 1, 1));
    QCOMPARE(clone->GetPresetList()->GetChecked(), view->GetPresetList()->GetChecked());
    QCOMPARE(clone->findChild<CxComboList*>(QStringLiteral("newClientMode"))->GetCurSelCode(), 2L);
    // The clone builds on its own.
    QVERIFY(BuildNow(clone));
    QCOMPARE(Doc(clone)->Params().newClientMode, 2);
}

void TestRepView::choicesOutliveTheWindow() {
    CRepBaseView* view = Open();
    Choose(view, {3});
    view->findChild<CxComboList*>(QStringLiteral("clientKind"))->SetCurSelCode(2);
    CloseAll();
    QVERIFY(CxDocManager::Instance()->Views().isEmpty());
    view = Open();
    QCOMPARE(view->GetPoshList()->TickedPoints(), QSet<long>({3}));
    QCOMPARE(view->GetFrom(), QDate(2012, 1, 1));
    QCOMPARE(view->GetTo(), QDate(2012, 12, 31));
    QCOMPARE(view->findChild<CxComboList*>(QStringLiteral("clientKind"))->GetCurSelCode(), 2L);
    CRepPresetSelList2* presets = view->GetPresetList();
    QCOMPARE(presets->model()->index(presets->GetChecked(), 0).data().toString(),
             QStringLiteral("Годовой"));
}

void TestRepView::documentDisablesControls() {
    ViewTestReport::disableEnd = true;
    CRepBaseView* view = Open();
    QVERIFY(!view->GetDlgItem(kRepCtlTo)->isEnabled());
    QVERIFY(!view->EnableControl(4242, false));
    Choose(view, {1});
    Doc(view)->Params().to = QDate(2030, 1, 1);
    QVERIFY(BuildNow(view));
    // The period end the view does not show is not taken.
    QCOMPARE(Doc(view)->Params().to, QDate(2030, 1, 1));
    // A derived view hides what it does not use, labels included.
    QVERIFY(view->ShowControl(kRepCtlNewClientMode, false));
    QVERIFY(view->GetDlgItem(kRepCtlNewClientMode)->isHidden());
}

void TestRepView::treeGroupingsAndMarks() {
    m_db->Exec(QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,bHidden,nTown,cString,"
                              "nDirType,nType,nConfigGroup,nRegionDataID) VALUES "
                              "(7,0,0,0,10,'Новый',1,77,0,1)"));
    CRepBaseView* view = Open();
    CPoshList* tree = view->GetPoshList();
    QAbstractItemModelTester tester(tree->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fresh window ticks every point; the marks below start from none.
    QVERIFY(!tree->TickedPoints().isEmpty());
    view->OnUnmarkAll();
    // ORG1 (Аптека, Новый, Центр), ORG5 (Выезд).
    QCOMPARE(tree->Model()->rowCount(), 2);
    const QModelIndex org1 = tree->Model()->index(0, 0);
    QCOMPARE(tree->Model()->rowCount(org1), 3);
    tree->Model()->setData(tree->Model()->index(2, 0, org1), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(org1.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    tree->Model()->setData(org1, Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(org1.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(tree->TickedPoints(), QSet<long>({1, 2, 7}));
    // Every grouping keeps exactly the ticked points.
    for (const CPoshGrouping& grouping : PoshGroupings()) {
        view->SetGrouping(grouping.id);
        QVERIFY(WaitUntil([tree] { return !tree->IsReading(); }));
        QCOMPARE(CurrentPoshGrouping(), grouping.id);
        QCOMPARE(tree->TickedPoints(), QSet<long>({1, 2, 7}));
    }
    view->OnUnmarkAll();
    QVERIFY(tree->TickedPoints().isEmpty());
    tree->CheckByType(true, 3);
    QCOMPARE(tree->TickedPoints(), QSet<long>({2}));
    tree->CheckByType(true, 1);
    QCOMPARE(tree->TickedPoints(), QSet<long>({1, 2, 3}));
    const QList<QPair<QString, long>> items = view->MarkMenuItems();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], qMakePair(QStringLiteral("Все"), -1L));
    QCOMPARE(items[3], qMakePair(QStringLiteral("Ошибка. Код типа 77"), 77L));
    tree->CheckByType(true, -1);
    QCOMPARE(tree->TickedPoints(), QSet<long>({1, 2, 3, 7}));
    // A tree that cannot be read again is said so; the tree shown and its
    // marks stay.
    view->OnUnmarkAll();
    tree->CheckByType(true, 3);
    const int shown = tree->Model()->rowCount();
    m_db->Exec(QStringLiteral("RENAME TABLE dir TO dir_away"));
    QSignalSpy read(tree, &CPoshList::read);
    view->SetGrouping(kPoshByTownOrg);
    const bool ended = WaitUntil([&] { return !read.isEmpty(); });
    m_db->Exec(QStringLiteral("RENAME TABLE dir_away TO dir"));
    QVERIFY(ended);
    QVERIFY(!read.first().first().toBool());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("Не удалось прочитать пункты")),
             qPrintable(m_messages.first()));
    QCOMPARE(tree->TickedPoints(), QSet<long>({2}));
    QCOMPARE(tree->Model()->rowCount(), shown);
    m_db->Exec(QStringLiteral("DELETE FROM dir WHERE ROWID=7"));
}

// A window whose tree could not be read when it opened: the choice kept
// waits for the tree, «Формировать» reads it again and builds from it.
void TestRepView::buildWaitsForTheTree() {
    {
        CRepBaseView* view = Open();
        QVERIFY(view);
        Choose(view, {2, 3});
        CloseAll();
    }
    m_db->Exec(QStringLiteral("RENAME TABLE dir TO dir_away"));
    auto* view = qobject_cast<CRepBaseView*>(
        CxDocManager::Instance()->OpenNewDocument(QStringLiteral("ViewTestReport")));
    const bool failed = view && WaitUntil([view] { return !view->GetPoshList()->IsReading(); });
    m_db->Exec(QStringLiteral("RENAME TABLE dir_away TO dir"));
    QVERIFY(failed);
    QVERIFY(!view->GetPoshList()->HasTree());
    QVERIFY(CTarvikApp::TakeErrorMessages().contains(QStringLiteral("Не удалось прочитать")));
    QCOMPARE(view->GetPoshList()->TickedPoints(), QSet<long>({2, 3}));
    QSignalSpy ended(view, &CRepView::buildEnded);
    QTest::mouseClick(view->BuildButton(), Qt::LeftButton);
    QVERIFY(view->IsBuilding());
    QVERIFY(WaitBuildEnded(ended));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(view->GetPoshList()->Model()->TickedPoints(), QSet<long>({2, 3}));
    QCOMPARE(Doc(view)->Params().points.keys(), QList<long>({2, 3}));
}

void TestRepView::presetCommands() {
    CRepBaseView* view = Open();
    CRepPresetSelList2* presets = view->GetPresetList();
    QAbstractItemModelTester tester(presets->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    presets->setCurrentIndex(presets->model()->index(0, 0));
    CxCmdUI ui;
    // Presets of the configuration run, but are not changed.
    QVERIFY(!view->CanProcessCommand(ID_RECORD_EDIT, ui));
    QVERIFY(!view->CanProcessCommand(ID_RECORD_DELETE, ui));
    QVERIFY(view->CanProcessCommand(ID_RECORD_NEW, ui));

    // A new preset named like one of the configuration's is refused and the
    // editor stays open; under a name of its own it is saved.
    bool refusedAndOpen = false;
    InModal([&](QWidget* modal) {
        auto* editor = qobject_cast<CRepPresetEdit2*>(modal);
        QVERIFY(editor);
        editor->NameEdit()->setText(QStringLiteral("Годовой"));
        editor->ListPage(1)->PickList()->Model()->setData(
            editor->ListPage(1)->PickList()->Model()->index(0), Qt::Checked, Qt::CheckStateRole);
        editor->OkButton()->click();
        refusedAndOpen = editor->isVisible() &&
                         editor->LastMessage().contains(QStringLiteral("есть среди заготовок"));
        editor->NameEdit()->setText(QStringLiteral("Мой вариант"));
        editor->CommentEdit()->setText(QStringLiteral("только визиты"));
        editor->OkButton()->click();
    });
    QVERIFY(view->ProcessCommand(ID_RECORD_NEW));
    QVERIFY(refusedAndOpen);
    QCOMPARE(presets->model()->rowCount(), 3);
    const QModelIndex mine = presets->model()->index(2, 0);
    QCOMPARE(mine.data().toString(), QStringLiteral("Мой вариант"));
    QCOMPARE(mine.data(Qt::UserRole).toLongLong(), 2LL);
    QVERIFY(mine.data(CHTMLListCtrl::HtmlRole).toString().contains(QStringLiteral("black")));
    xKDReportPresets2 stored;
    QVERIFY(stored.LoadFromProfile());
    QCOMPARE(stored.GetCount(), 1);
    QCOMPARE(stored.GetAt(0)->SumCols2.GetIDs(), QList<long>({20568}));

    // Deleting asks «Удалить вариант «…»?»: «Нет» keeps the preset, «Да»
    // deletes it.
    presets->setCurrentIndex(mine);
    QVERIFY(view->CanProcessCommand(ID_RECORD_DELETE, ui));
    int answer = IDNO;
    QStringList asked;
    SetMessageAnswerer([&](CxAskKind, const QString& text) {
        asked << text;
        return answer;
    });
    const auto answerer = qScopeGuard([this] {
        SetMessageAnswerer([this](CxAskKind, const QString& text) {
            m_messages << text;
            return IDYES;
        });
    });
    view->ProcessCommand(ID_RECORD_DELETE);
    QCOMPARE(asked, QStringList{QStringLiteral("Удалить вариант «Мой вариант»?")});
    QCOMPARE(presets->model()->rowCount(), 3);
    answer = IDYES;
    view->ProcessCommand(ID_RECORD_DELETE);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(presets->model()->rowCount(), 2);
    QVERIFY(stored.GetCount() == 1);
    xKDReportPresets2 after;
    QVERIFY(after.LoadFromProfile());
    QCOMPARE(after.GetCount(), 0);
}

// Two windows build at once, each with the points it handed over, each
// with the whole of its figures.
void TestRepView::twoWindowsBuildAtOnce() {
    CRepBaseView* first = Open();
    Choose(first, {1});
    CRepBaseView* second = Open();
    Choose(second, {2});
    BuildGate gate;
    QMutex seenLock;
    QHash<ViewTestReport*, QList<long>> seen;
    ViewTestReport::hook = [&](ViewTestReport* doc, CRepBaseData* run) {
        {
            QMutexLocker lock(&seenLock);
            seen.insert(doc, run->Points().keys());
        }
        gate.Hold(doc);
    };
    QSignalSpy firstEnded(first, &CRepView::buildEnded);
    QSignalSpy secondEnded(second, &CRepView::buildEnded);
    QVERIFY(first->StartBuild());
    QVERIFY(second->StartBuild());
    // Both are under way together: each waits at the gate.
    QVERIFY(gate.WaitReached(2));
    gate.go.release(2);
    QVERIFY(WaitBuildEnded(firstEnded));
    QVERIFY(WaitBuildEnded(secondEnded));
    QCOMPARE(seen.value(Doc(first)), QList<long>({1}));
    QCOMPARE(seen.value(Doc(second)), QList<long>({2}));
    for (CRepBaseView* view : {first, second}) {
        const QString shown = PaneText(view->HTMLCtrl());
        QVERIFY2(shown.contains(QStringLiteral("Центр\t5")) &&
                     shown.contains(QStringLiteral("Аптека`5\t2")),
                 qPrintable(shown));
    }
    QVERIFY(m_messages.isEmpty());
}

// A window closed while it builds stops the build and waits for it: nothing
// of the build outlives the window, and the locks are free.
void TestRepView::closedWhileBuilding() {
    CRepBaseView* view = Open();
    Choose(view, {1});
    BuildGate gate;
    std::atomic<bool> stopped = false;
    ViewTestReport::hook = [&](ViewTestReport* doc, CRepBaseData*) {
        gate.Hold(doc);
        stopped = doc->GetProgress()->IsCancelled();
    };
    QVERIFY(view->StartBuild());
    QVERIFY(gate.WaitReached());
    CloseAll();
    QVERIFY(CxDocManager::Instance()->Views().isEmpty());
    // The window does not wait for the build it gave up; the build ends on
    // its own, stopped.
    CxJobRun::WaitAbandoned();
    QVERIFY(stopped);
    QVERIFY(!m_db->HoldsDbLock());
    QVERIFY(m_messages.isEmpty());
}

// A column the build looks up by a name its result lacks is named on the
// error list, in Russian, from the build's own thread: no box is made off the
// window's thread, nothing modal stands in the way, and the build ends.
void TestRepView::fieldMissOnTheBuildThread() {
    CRepBaseView* view = Open();
    Choose(view, {1});
    std::atomic<bool> onBuildThread = false;
    std::atomic<bool> missed = false;
    ViewTestReport::hook = [&](ViewTestReport*, CRepBaseData* run) {
        onBuildThread = QThread::currentThread() != qApp->thread();
        CxResult res = run->GetSQL()->Execute(QStringLiteral("SELECT 1 AS nOne"));
        missed = res.FetchRow() && res.SFieldValue(QStringLiteral("nMissing")).isEmpty();
    };
    const quint64 mark = CTarvikApp::ErrorMessageMark();
    QSignalSpy ended(view, &CRepView::buildEnded);
    QVERIFY(view->StartBuild());
    QVERIFY(WaitBuildEnded(ended));
    QVERIFY(onBuildThread);
    QVERIFY(missed);
    QCOMPARE(CTarvikApp::ErrorMessagesSince(mark),
             QStringList{QStringLiteral("В ответе сервера нет поля «nMissing»")});
    for (QWidget* widget : QApplication::allWidgets())
        QVERIFY2(widget->thread() == qApp->thread(), widget->metaObject()->className());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_messages.isEmpty());
}

// The program quits while the build of a window just closed is deaf to its
// stop for a long step (one that ends only when the test lets it): the end
// waits for the build before the connection, the dictionary and the
// settings it reads go, however long the step; the statements it runs
// meanwhile are stopped.
void TestRepView::quitWaitsForAClosedWindowsBuild() {
    CRepBaseView* view = Open();
    Choose(view, {1});
    BuildGate gate;
    std::atomic<bool> ended = false;
    ViewTestReport::hook = [&](ViewTestReport*, CRepBaseData* run) {
        gate.reached.release();
        gate.go.acquire();
        // What a build reads after its step.
        static_cast<void>(run->GetSQL()->Execute(QStringLiteral("SELECT 1")));
        static_cast<void>(CxTr()("Проверка", "quitWaitsForAClosedWindowsBuild"));
        static_cast<void>(CTarvikApp::GetConfig());
        ended = true;
    };
    // A test that fails on the way still lets the step end, and waits
    // for the build before what it reads goes.
    auto unblock = qScopeGuard([&gate] {
        gate.go.release();
        CRepRun::WaitAbandoned();
    });
    QVERIFY(view->StartBuild());
    QVERIFY(gate.WaitReached());
    CloseAll();
    QVERIFY(CxDocManager::Instance()->Views().isEmpty());
    QVERIFY(!ended);
    // The step ends a moment into the wait for it; how long the moment is
    // only makes the wait longer.
    std::thread step([&gate] {
        QThread::msleep(200);
        gate.go.release();
    });
    CRepRun::WaitAbandoned();
    step.join();
    unblock.dismiss();
    QVERIFY(ended);
    QVERIFY(!m_db->HoldsDbLock());
}

// What a build reads besides the database is read at the click: a preset
// saved in another window and the option of client codes changed while the
// build runs show from the next build on. Meanwhile every parameter is off,
// and afterwards a control the report keeps off stays off.
void TestRepView::settingsTakenAtTheClick() {
    KDRepPresetEx2 mine;
    mine.Title = QStringLiteral("Мой");
    mine.Comment = QStringLiteral("до");
    QString error;
    QVERIFY2(CRepPresetList2::SaveUserPreset(mine, QString(), QString(), &error),
             qPrintable(error));
    g_pOption_RepParam->m_ClipClientCode.Set(1);
    const auto restore = qScopeGuard([] { g_pOption_RepParam->m_ClipClientCode.Set(0); });
    ViewTestReport::disableEnd = true;
    CRepBaseView* view = Open();
    Choose(view, {1, 2});
    QVERIFY(view->GetPresetList()->SelectByName(mine.Title));
    BuildGate gate;
    ViewTestReport::atStart = [&](ViewTestReport* doc) { gate.Hold(doc); };
    QString comment;
    bool clip = false;
    ViewTestReport::hook = [&](ViewTestReport*, CRepBaseData* run) {
        comment = run->GetPreset().Comment;
        clip = run->ClipClientCodes();
    };
    QSignalSpy ended(view, &CRepView::buildEnded);
    QTest::mouseClick(view->BuildButton(), Qt::LeftButton);
    QVERIFY(gate.WaitReached());
    for (const char* name : {"fromDate", "clientKind", "project", "projectExact"})
        QVERIFY2(!view->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!view->GetPoshList()->isEnabled());
    QVERIFY(!view->GetPresetList()->isEnabled());
    KDRepPresetEx2 edited;
    edited.Copy(mine);
    edited.Comment = QStringLiteral("после");
    QVERIFY2(CRepPresetList2::SaveUserPreset(edited, mine.Title, CRepPresetList2::PresetText(mine),
                                             &error),
             qPrintable(error));
    g_pOption_RepParam->m_ClipClientCode.Set(0);
    gate.go.release();
    QVERIFY(WaitBuildEnded(ended));
    QCOMPARE(comment, QStringLiteral("до"));
    QVERIFY(clip);
    QVERIFY(view->findChild<QWidget*>(QStringLiteral("fromDate"))->isEnabled());
    QVERIFY(view->GetPresetList()->isEnabled());
    QVERIFY(!view->findChild<QWidget*>(QStringLiteral("toDate"))->isEnabled());

    ViewTestReport::atStart = nullptr;
    QVERIFY(BuildNow(view));
    QCOMPARE(comment, QStringLiteral("после"));
    QVERIFY(!clip);
    QVERIFY(m_messages.isEmpty());
}

// A preset saved or deleted while a build makes a work table (under
// "dblock", here another copy's) is neither delayed nor refused: the presets
// have a lock of their own.
void TestRepView::presetSavedBesideABuild() {
    CxMySQL other;
    SQLConnectXML info = m_db->Info();
    QVERIFY(other.Connect(&info));
    QVERIFY(other.Lock(0));
    const auto unlock = qScopeGuard([&] { other.Unlock(); });
    KDRepPresetEx2 preset;
    preset.Title = QStringLiteral("Рядом со сборкой");
    // The other copy keeps "dblock" to the test's end: a save or a delete
    // that took it would be refused or would wait past the test.
    QString error;
    QVERIFY2(CRepPresetList2::SaveUserPreset(preset, QString(), QString(), &error),
             qPrintable(error));
    CRepPresetList2 list;
    list.Fill(-1);
    QVERIFY(list.SelectByName(preset.Title));
    QVERIFY2(list.DeleteUserPreset(list.GetSelected(), &error), qPrintable(error));
    QVERIFY(m_db->HoldsDbLock());
    list.Fill(-1);
    QVERIFY(!list.SelectByName(preset.Title));
}

// A daily report saved while a build copies the visits into its work tables
// (here the save is under way: its rows changed, not yet committed) neither
// waits for the build nor holds it; the build reads the saved data as it
// stood, without the unfinished save.
void TestRepView::buildBesideADailySave() {
    CxMySQL saving;
    SQLConnectXML info = m_db->Info();
    QVERIFY(saving.Connect(&info));
    QVERIFY(saving.Execute(QStringLiteral("START TRANSACTION")).isValid());
    {
        const CxSQLWrites writes(&saving,
                                 {QStringLiteral("dailyreport"), QStringLiteral("dailyvisits")});
        QVERIFY(saving.Execute(QStringLiteral("UPDATE dailyreport SET nWorkPlace=2")).isValid());
        QVERIFY(saving.Execute(QStringLiteral("UPDATE dailyvisits SET nCount=nCount+1")).isValid());
    }
    const auto undo = qScopeGuard([&] { saving.ExecuteCleanup(QStringLiteral("ROLLBACK")); });
    CRepBaseView* view = Open();
    Choose(view, {1, 2});
    QSignalSpy ended(view, &CRepView::buildEnded);
    // The save holds its rows to the test's end, and a build that waited for
    // them would wait the server's lock wait (50 s), far past the test's
    // wait for the build, and then fail.
    QVERIFY(view->StartBuild());
    QVERIFY(WaitBuildEnded(ended));
    const QString shown = PaneText(view->HTMLCtrl());
    QVERIFY2(shown.contains(QStringLiteral("Центр\t5")) &&
                 shown.contains(QStringLiteral("Аптека`5\t2")),
             qPrintable(shown));
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(TestRepView)
#include "test_rep_view.moc"
