// How a report window answers while it builds, as the user meets it: the
// «Формировать» button is clicked in real report windows on a generated
// database (build/bin/kelda_datagen) and the program measures the longest
// time the window's event loop could not run during the build (a timer
// ticking every 10 ms; its longest gap) and a typical block (BlockWatch: the
// median and 95th percentile of the gaps a user notices), the time from the
// click to the first sign of progress (a progress bar shown) and the time until the build has
// ended. «Итоги по визитам за период» over the last year of data is built
// with its work tables dropped and again with them found; «Охват за период»
// and «Отчет за период по материалам» over the last three years; and a cold
// «Охват за период» stopped by «Прервать», timed from that click to its end. The window
// runs as the program does: its change watcher on over the watched tables,
// and a setting read from the database every quarter of a second while it
// builds (both on the window's thread, so a wait of either shows in the
// longest block).
//
// Usage: bench_report_window [--socket PATH] [--database NAME] [--only WHAT,...]
//   --only  summary, coverage, materials, stop, list (the client list and its
//           workbook): only these
// KELDA_BENCH_PROBE_MS=N prints the window's stack at every block over N ms.
// Run it with QT_QPA_PLATFORM=offscreen (scripts/bench.sh --only window).
#include "bench/common/bench_support.h"
#include "bench/common/block_probe.h"
#include "bench/common/block_watch.h"
#include "db/mysql_connection.h"
#include "db/schema/cache_tables.h"
#include "db/schema/watched_tables.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/mdi_frame_wnd.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "reports/base/views/posh_list.h"
#include "reports/base/views/preset_sel_list.h"
#include "reports/base/views/rep_base_view.h"
#include "reports/period/core/rep_ohvat.h"
#include "reports/visits/core/rep_period_kelda_doc.h"
#include "reports/visits/core/rep_visits_variants.h"
#include "reports/visits/views/period_poshlist_view.h"
#include "reports/visits/views/visits_view.h"
#include "tests/support/pane_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {
// The event loop's heartbeat: a user's click waits at most this long when
// the window is free.
constexpr int kTickMs = 10;
// The longest a build may take before the bench gives up on it.
constexpr int kBuildLimitMs = 30 * 60 * 1000;
// How often the window reads a setting while it builds.
constexpr int kSettingReadMs = 250;

// The first progress bar shown after the click: the first sign of work the
// user sees, whichever widget shows it.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(const QElapsedTimer& clock) : m_clock(clock) {}
    double shownAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (shownAt < 0 && event->type() == QEvent::Show && qobject_cast<QProgressBar*>(watched))
            shownAt = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

struct WindowFigures {
    BlockFigures blocks;  // the window's blocks, ms
    double progress = -1; // ms from the click to the first progress bar shown
    double total = 0;     // ms from the click to the end of the build
    bool built = false;
};

// Whether the window's build has ended.
bool BuildOver(CRepView* view) {
    return view->BuildButton()->isEnabled();
}

WindowFigures TimeBuild(CRepView* view) {
    WindowFigures f;
    QElapsedTimer clock;
    BlockWatch blocks(kTickMs);
    ProgressWatch watch(clock);
    qApp->installEventFilter(&watch);
    int pages = 0;
    QObject::connect(view->HTMLCtrl(), &CRepPane::loadFinished, view->HTMLCtrl(),
                     [&pages] { ++pages; });
    QTimer settings;
    settings.setInterval(kSettingReadMs);
    QObject::connect(&settings, &QTimer::timeout, [] {
        static_cast<void>(
            CTarvikApp::GetProfileString(QStringLiteral("Settings"), QStringLiteral("Bench")));
    });
    blocks.Start();
    settings.start();
    clock.start();
    QTest::mouseClick(view->BuildButton(), Qt::LeftButton);
    while (!BuildOver(view) && clock.elapsed() < kBuildLimitMs)
        QTest::qWait(1);
    f.total = clock.nsecsElapsed() / 1e6;
    // The last gap, up to the end of the build, counts too.
    f.blocks = blocks.Stop();
    settings.stop();
    qApp->removeEventFilter(&watch);
    f.progress = watch.shownAt;
    f.built = BuildOver(view) && !view->GetRepDoc()->GetHTML().isEmpty();
    WaitLoaded(view->HTMLCtrl());
    return f;
}

// A cold build stopped by «Прервать» once its progress shows: the time from
// the click on it to the build's end (the tests assert only that it ends).
double TimeStop(CRepView* view) {
    QTest::mouseClick(view->BuildButton(), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    auto* stop = view->findChild<QPushButton*>(QStringLiteral("cancelBuild"));
    while (stop && !stop->isVisible() && clock.elapsed() < kBuildLimitMs)
        QTest::qWait(1);
    // Well inside the build, whose work tables take seconds to make.
    QTest::qWait(500);
    if (!stop || BuildOver(view))
        return -1;
    clock.restart();
    QTest::mouseClick(stop, Qt::LeftButton);
    while (!BuildOver(view) && clock.elapsed() < kBuildLimitMs)
        QTest::qWait(1);
    const double took = clock.nsecsElapsed() / 1e6;
    WaitLoaded(view->HTMLCtrl());
    return took;
}

// The program's peak memory so far, MB.
double PeakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Ticks the variant of that title in the window's list, as a click does.
bool TickVariant(CRepParamsView* view, const QString& title) {
    auto* list = view->findChild<CRepPresetSelListBase*>();
    for (int row = 0; list && row < list->Model()->rowCount(); ++row) {
        if (list->Model()->List()->Title(row) != title)
            continue;
        const QModelIndex index = list->Model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        if (list->GetChecked() != row)
            QTest::keyClick(list, Qt::Key_Space);
        return list->GetChecked() == row;
    }
    return false;
}

// «Передать в MS Excel» of the page the window shows: the window's longest
// block while the workbook is written, and the write's length.
void TimeWorkbook(CRepView* view, const char* what) {
    QElapsedTimer clock;
    BlockWatch blocks(kTickMs);
    // The workbook is not opened: the desktop's spreadsheet is no part of it.
    QString path;
    SetExternalOpener([&path](const QUrl& url) {
        path = url.toLocalFile();
        return true;
    });
    const double before = PeakMemoryMb();
    blocks.Start();
    clock.start();
    // The command returns at once; the write has ended once its end was told.
    view->ExportToExcel();
    while (view->findChild<QObject*>(QStringLiteral("xlsxWrite"), Qt::FindDirectChildrenOnly))
        QTest::qWait(1);
    const double total = clock.nsecsElapsed() / 1e6;
    const BlockFigures b = blocks.Stop();
    SetExternalOpener({});
    const qint64 size = QFileInfo(path).size();
    const double peak = PeakMemoryMb();
    std::printf(
        "workbook\t%s\t%.0f\t%.0f\t%.0f\t%.0f\t%s\t%.0f\t%.0f\t%d\t%.0f\t%.0f\t%.0f\t%.0f\n", what,
        b.longest, total, peak - before, size / 1e6, path.isEmpty() ? "not written" : "written",
        b.median, b.p95, b.noticed, peak, b.longestOwn, b.longestRan, b.mostRan);
    std::fflush(stdout);
    if (!path.isEmpty())
        QFile::remove(path);
}

void Print(const char* what, const WindowFigures& f) {
    std::printf("window\t%s\t%.0f\t%.0f\t%.0f\t%s\t%.0f\t%.0f\t%d\t%.0f\t%.0f\t%.0f\n", what,
                f.blocks.longest, f.progress, f.total, f.built ? "built" : "not built",
                f.blocks.median, f.blocks.p95, f.blocks.noticed, f.blocks.longestOwn,
                f.blocks.longestRan, f.blocks.mostRan);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    CRepPane::PrepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelda2"));
    Q_INIT_RESOURCE(default_config);
    const QStringList args = app.arguments();
    BenchTarget bench;
    QString onlyText = QStringLiteral("summary,coverage,materials,stop,list");
    if (!ReadBenchOptions(args, 1, &bench, {{"--only", BenchText(&onlyText)}}))
        return BenchFail(QStringLiteral("usage: bench_report_window [--socket PATH] "
                                        "[--database NAME] [--only WHAT,...]"));
    const QStringList only = onlyText.split(u',');
    const auto wanted = [&only](const char* what) { return only.contains(QLatin1String(what)); };
    if (!UseDefaultConfiguration())
        return BenchFail(QStringLiteral("the configuration does not read"));
    QDate last;
    QString failed;
    CxMySQL* sql = OpenGeneratedBase(bench.socket, bench.database, &last, &failed);
    if (!sql)
        return BenchFail(failed);
    CTarvikApp::SetProfileManager(
        new CxSQLProfileManager(sql, QStringLiteral("profiles"), QStringLiteral("root")));
    RegisterWatchedTables(sql);
    sql->StartWatchdog();
    SetMessageAnswerer([](CxAskKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    });

    CxMDIFrameWnd frame;
    frame.OnCreate();
    frame.resize(1280, 800);
    frame.show();
    CxDocManager::Instance()->SetFrame(&frame);
    CTarvikApp::RegisterDocTemplate(0, &CRepVisitsView::staticMetaObject,
                                    &CRep_Kelda_VisSummary::staticMetaObject, nullptr);
    CTarvikApp::RegisterDocTemplate(0, &CRepBaseView::staticMetaObject,
                                    &CRep_OhvatZaPeriod::staticMetaObject, nullptr);
    CTarvikApp::RegisterDocTemplate(0, &CRepPeriodPoshlistView::staticMetaObject,
                                    &CRepPeriodKeldaDoc::staticMetaObject, nullptr);
    const auto open = [&](const char* doc, QDate from) {
        auto* view = qobject_cast<CRepParamsView*>(
            CxDocManager::Instance()->OpenNewDocument(QString::fromLatin1(doc)));
        if (view) {
            view->GetPoshList()->CheckByType(true, -1);
            view->SetPeriod(from, last);
        }
        return view;
    };
    // With KELDA_BENCH_PROBE_MS set, a block longer than that prints the
    // window's stack.
    CBlockProbe probe;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&probe] { probe.Beat(); });
    if (probe.IsOn())
        beat.start(kTickMs);
    std::printf("what\tlongest block ms\tprogress after ms\ttotal ms\toutcome\ttypical block: "
                "median ms\t95th percentile ms\tblocks over %.0f ms\tlongest block less its "
                "waits for a processor ms\tthe window's thread ran in it ms\tthe most it ran in "
                "one block ms\n",
                kNoticedBlockMs);
    std::printf("workbook lines: what\tlongest block ms\twrite ms\tmemory taken MB\tfile MB\t"
                "outcome\ttypical block: median ms\t95th percentile ms\tblocks over %.0f ms\t"
                "program's peak memory MB\tlongest block less its waits for a processor ms\t"
                "the window's thread ran in it ms\tthe most it ran in one block ms\n",
                kNoticedBlockMs);

    CRepParamsView* summary = open("CRep_Kelda_VisSummary", last.addYears(-1).addDays(1));
    if (!summary)
        return BenchFail(QStringLiteral("the visits summary window did not open"));
    if (wanted("summary")) {
        DropCacheTables(sql);
        Print("visits summary, 1 year, cold", TimeBuild(summary));
        Print("visits summary, 1 year, warm", TimeBuild(summary));
    }

    const QDate threeYears = last.addYears(-3).addDays(1);
    CRepParamsView* coverage = open("CRep_OhvatZaPeriod", threeYears);
    if (!coverage)
        return BenchFail(QStringLiteral("the coverage window did not open"));
    if (wanted("coverage"))
        Print("coverage, 3 years", TimeBuild(coverage));

    if (wanted("materials")) {
        CRepParamsView* materials = open("CRepPeriodKeldaDoc", threeYears);
        if (!materials)
            return BenchFail(QStringLiteral("the materials window did not open"));
        Print("materials, 3 years", TimeBuild(materials));
    }
    if (wanted("stop")) {
        DropCacheTables(sql);
        std::printf("stop\tcoverage, 3 years, cold\t%.0f\n", TimeStop(coverage));
        std::fflush(stdout);
    }

    // A client list of three years: more rows than a page shows.
    if (wanted("list")) {
        summary->SetPeriod(threeYears, last);
        if (!TickVariant(summary, QStringLiteral("Список клиентов")))
            return BenchFail(QStringLiteral("the variant «Список клиентов» is not in the list"));
        Print("visits summary, client list, 3 years", TimeBuild(summary));
        TimeWorkbook(summary, "visits summary, client list, 3 years");
    }
    frame.MDIArea()->closeAllSubWindows();
    return 0;
}
