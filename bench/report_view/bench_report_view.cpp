// The report window on a realistic database, for a look by eye and for its
// timings: a report of visits and clients per service point and month is
// built through the window over a year of a generated database, first with
// every work table to make, then again over unchanged data; pictures of the
// window, the grouped tree, the build's progress, the preset editor and the
// chooser are saved with the page as HTML and PDF.
//
// Usage: bench_report_view OUTDIR [--socket PATH] [--database NAME]
//                          [--generate VISITS]
//   --generate makes the database anew (VISITS visit lines over 2013-2015);
//   without it the database must hold such data (bench_worktables makes the
//   same). Run it under a display (xvfb-run) for pictures of real windows.
#include "bench/common/bench_support.h"
#include "bench/common/window_grab.h"
#include "bench/worktables/data_generator.h"
#include "db/mysql_connection.h"
#include "db/schema/cache_tables.h"
#include "db/schema/creation_script.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/self_register.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/mdi_frame_wnd.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "reports/base/core/rep_base.h"
#include "reports/base/core/rep_base_data.h"
#include "reports/base/views/posh_list.h"
#include "reports/base/views/preset_edit.h"
#include "reports/base/views/preset_sel.h"
#include "reports/base/views/preset_sel_list.h"
#include "reports/base/views/rep_base_view.h"

#include "framework/widgets/forms/date_edit.h"
#include "tests/support/pane_wait.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {
// Output directory for every picture, the HTML page and the PDF; main sets it from the first
// argument and creates it before anything is saved.
QDir g_out;

// Writes a picture of the window to g_out under the given file name, so g_out must already be set.
void Save(QWidget* window, const char* name) {
    SaveWindowPicture(window, g_out.filePath(QString::fromLatin1(name)));
}

// Visits and clients per service point and month of the period.
class DemoReport : public CRepBase {
    Q_OBJECT
public:
    // The constructor is Q_INVOKABLE so the report can be built from its staticMetaObject, which
    // is what the template registered in main holds.
    Q_INVOKABLE explicit DemoReport(QObject* parent = nullptr) : CRepBase(parent) {}
    QString GetReportTitle() override {
        return QStringLiteral("Визиты и клиенты по пунктам и месяцам");
    }
    // The user preset made in main puts 20581 and 20439 in its rows and 20441 and 20568 in its
    // columns, and the preset editor is shown this same list.
    QList<CRepPresetChoice> GetPresetChoices() override {
        return {{20581, QStringLiteral("*Пункт предоставления услуг"), 0x7},
                {20439, QStringLiteral("Пол"), 0x7},
                {20573, QStringLiteral("Возрастная группа"), 0x7},
                {20441, QStringLiteral("Клиентов"), 0x8},
                {20568, QStringLiteral("Визитов"), 0xC},
                {20437, QStringLiteral("Код клиента"), 0x14},
                {20578, QStringLiteral("**Количетсво пунктов"), 0x8}};
    }
    // Makes the work tables through the run data, then counts visits and clients per service point
    // name and month over the period. It builds a twelve-month table from those counts and fills
    // the REPORT section of the report template with it.
    void OnGenerateReport(CAccStringT<wchar_t>& html) override {
        CRepBaseData* run = GetRunData();
        const QString summary = run->PrepareSummaryTable();
        const QString points = run->PrepareSelectedPOU();
        const QString compact = run->PrepareCompactTable();
        // COUNT(DISTINCT nReportID, nClientID) counts a client once per report, so it gives
        // visits; COUNT(DISTINCT nClientID) gives clients. Both dates are quoted in ISO form, and
        // BETWEEN includes both ends.
        CxResult res = run->GetSQL()->Execute(
            QStringLiteral("SELECT p.cString,MONTH(c.dDate) AS m,COUNT(DISTINCT c.nReportID,"
                           "c.nClientID) AS v,COUNT(DISTINCT c.nClientID) AS k FROM ") +
            compact + QStringLiteral(" AS c JOIN ") + points +
            QStringLiteral(" AS s ON s.ROWID=c.nWorkPlace JOIN dir AS p ON p.ROWID=c.nWorkPlace "
                           "WHERE c.dDate BETWEEN '") +
            run->From().toString(Qt::ISODate) + QStringLiteral("' AND '") +
            run->To().toString(Qt::ISODate) +
            QStringLiteral("' GROUP BY p.cString,m ORDER BY p.cString,m"));
        // Maps point name to month to (visits, clients). QMap keeps the names sorted, so rows come
        // out in name order. For example, a result row ("X", 3, 10, 4) lands at cells["X"][3] =
        // {10, 4}.
        QMap<QString, QMap<int, QPair<long, long>>> cells;
        while (res.FetchRow())
            cells[res.SFieldValue(0)][int(res.LFieldValue(1))] = {res.LFieldValue(2),
                                                                  res.LFieldValue(3)};
        (void)summary;
        // A header row with the twelve month numbers always comes first, even when the query
        // returns no rows.
        QString table = QStringLiteral("<table class=\"rep\"><tr><td class=\"Hd\">Пункт</td>");
        for (int m = 1; m <= 12; ++m)
            table += QStringLiteral("<td class=\"Hnum\">%1</td>").arg(m);
        table += QStringLiteral("</tr>");
        int row = 0;
        // row counts the table's body rows from 0, only to alternate the cell class.
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it, ++row) {
            // section() keeps the part of the name before the first backtick, or the whole name if
            // it has none; SafeHTML escapes it before it goes into the link text.
            table += QStringLiteral("<tr><td class=\"b7\"><a href=\"opendoc:CDDirWorkPlace\">") +
                     SafeHTML(it.key().section(u'`', 0, 0)) + QStringLiteral("</a></td>");
            for (int m = 1; m <= 12; ++m) {
                // A month with no result row reads as a default pair {0, 0}, so its cell shows "0
                // / 0".
                const auto v = it.value().value(m);
                // Even rows get class a7 and odd rows a6: the first row is a7, the second a6.
                table += QStringLiteral("<td class=\"%1\">%2 / %3</td>")
                             .arg(row % 2 ? QStringLiteral("a6") : QStringLiteral("a7"))
                             .arg(v.first)
                             .arg(v.second);
            }
            table += QStringLiteral("</tr>");
        }
        table += QStringLiteral("</table>");
        const CHTMLTemplate& t = run->GetReportTemplate();
        // StrTr swaps each placeholder in the template's REPORT section for its text. The heading
        // is left empty, and the detail line names the chosen preset.
        html.Add(CxString::StrTr(
            t.GetSection(QStringLiteral("REPORT")),
            {{QStringLiteral("%TITLE%"), GetReportTitle()},
             {QStringLiteral("%FROM%"), run->From().toString(QStringLiteral("dd.MM.yyyy"))},
             {QStringLiteral("%TO%"), run->To().toString(QStringLiteral("dd.MM.yyyy"))},
             {QStringLiteral("%HEADING%"), QString()},
             {QStringLiteral("%DETAIL%"),
              QStringLiteral("<p>Визитов / клиентов в месяц. Вариант: <b>") +
                  SafeHTML(run->GetPreset().Title) + QStringLiteral("</b></p>")},
             {QStringLiteral("%SUMMARY%"), table},
             {QStringLiteral("%COMMENT%"), QStringLiteral("<sup>1</sup> Клиент считается в "
                                                          "каждом пункте, где он был.")}}));
    }
};
} // namespace

int main(int argc, char** argv) {
    // Called before QApplication is constructed, in the same order as the other benches.
    CRepPane::PrepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelda2"));
    Q_INIT_RESOURCE(default_config);
    QStringList args = app.arguments();
    if (args.size() < 2)
        return BenchFail(QStringLiteral("usage: bench_report_view OUTDIR [--socket PATH] "
                                        "[--database NAME] [--generate VISITS]"));
    g_out = QDir(args[1]);
    QDir().mkpath(g_out.path());
    BenchTarget bench;
    bench.database = QStringLiteral("kelda_bench_reports");
    long generate = 0;
    // Options are read from index 2 on, because index 1 is OUTDIR; --generate fills generate.
    if (!ReadBenchOptions(args, 2, &bench, {{"--generate", BenchNumber(&generate)}}))
        return 1;
    if (!UseDefaultConfiguration())
        return BenchFail(QStringLiteral("the default configuration does not read"));

    SQLConnectXML info = BenchServerInfo(bench.socket);
    auto* sql = new CxMySQL;
    // A positive --generate creates the database and fills it; otherwise the named database must
    // already exist and is only opened.
    if (generate > 0) {
        QString error;
        if (!CreateBenchDatabase(sql, bench.socket, bench.database, &error))
            return BenchFail(error);
        if (!GenerateReportData(sql, generate, &error))
            return BenchFail(error);
    } else {
        info.put_Database(bench.database);
        if (!sql->Connect(&info))
            return BenchFail(QStringLiteral("cannot open ") + bench.database);
    }
    // From here the global connection holds the connection object.
    g_pBaseSQLConnection.reset(sql);
    if (!InitTables())
        return BenchFail(QStringLiteral("the table set did not start"));
    // Dropping the cache tables makes the first build create every work table, which is what the
    // "first build" figure reports.
    DropCacheTables(sql);
    // Every message box text goes to stderr and is answered IDOK, so no dialog waits for a user.
    SetMessageAnswerer([](CxAskKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    });

    CxMDIFrameWnd frame;
    frame.OnCreate();
    frame.EnableMDITabs(true);
    frame.resize(1280, 760);
    frame.show();
    CxDocManager::Instance()->SetFrame(&frame);
    // Registering DemoReport with the report view lets OpenDocument("DemoReport") below open this
    // window.
    CTarvikApp::RegisterDocTemplate(0, &CRepBaseView::staticMetaObject,
                                    &DemoReport::staticMetaObject, nullptr);
    // A user preset beside the configuration's.
    {
        // A fresh preset list with one preset added is saved to the profile; the preset editor
        // below reloads it and takes item 0.
        xKDReportPresets2 user;
        KDRepPresetEx2 mine;
        mine.Title = QStringLiteral("Мой отчет по пунктам");
        mine.Comment = QStringLiteral("визиты и клиенты, без деления на периоды");
        mine.SumRows.SetIDs({20581, -1, 20439});
        mine.SumCols2.SetIDs({20441, 20568});
        user.AddCopy(mine);
        user.SaveToProfile();
    }

    auto* view = qobject_cast<CRepBaseView*>(OpenDocument(QStringLiteral("DemoReport")));
    if (!view)
        return BenchFail(QStringLiteral("the report window did not open"));
    view->GetPoshList()->CheckByType(true, -1);
    view->findChild<CTypedDateEdit*>(QStringLiteral("fromDate"))->setDate(QDate(2015, 1, 1));
    view->findChild<CTypedDateEdit*>(QStringLiteral("toDate"))->setDate(QDate(2015, 12, 31));
    CRepPresetSelList2* presets = view->GetPresetList();
    // Emitting clicked on row 0 picks the first preset the way a mouse click would.
    emit presets->clicked(presets->model()->index(0, 0));

    QElapsedTimer clock;
    clock.start();
    bool built = false;
    QEventLoop waitBuilt;
    // Connected before StartBuild so the end of the build cannot be missed; ok reports whether it
    // succeeded.
    QObject::connect(view, &CRepView::buildEnded, &waitBuilt, [&](bool ok) {
        built = ok;
        waitBuilt.quit();
    });
    if (!view->StartBuild())
        return BenchFail(QStringLiteral("the build did not start"));
    // The window while it builds: the progress above the page.
    Save(&frame, "progress.png");
    waitBuilt.exec();
    if (!built)
        return BenchFail(QStringLiteral("the build failed"));
    // This time runs from the clock start through StartBuild, the progress picture and the wait,
    // so it includes the time taken to save that picture.
    const double first = clock.nsecsElapsed() / 1e6;
    clock.restart();
    // A second build on unchanged data, with the work tables from the first build still in place.
    BuildNow(view);
    const double second = clock.nsecsElapsed() / 1e6;
    clock.restart();
    // Shows the finished page again without building, timed on its own.
    view->ShowReport();
    const double show = clock.nsecsElapsed() / 1e6;
    std::printf("first build %.0f ms (work tables made), second build %.0f ms (tables reused), "
                "page shown again in %.0f ms, page %lld characters\n",
                first, second, show, qlonglong(view->GetRepDoc()->GetHTML().size()));
    Save(&frame, "report_view.png");
    view->SaveReport(g_out.filePath(QStringLiteral("report.html")));
    ExportPdfNow(view, g_out.filePath(QStringLiteral("report.pdf")));

    // Changing the grouping makes the point list read its tree again; the loop below waits until
    // that reading ends.
    view->SetGrouping(kPoshByTypeTownOrg);
    // The tree is read again off the window's thread.
    while (view->GetPoshList()->IsReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Save(&frame, "report_view_grouped.png");
    // Sets the grouping back to kPoshByOrg.
    view->SetGrouping(kPoshByOrg);

    {
        KDRepPresetEx2 preset;
        xKDReportPresets2 user;
        user.LoadFromProfile();
        preset.Copy(*user.GetAt(0));
        // A temporary DemoReport only supplies the preset choices, so the editor offers the same
        // fields the report does.
        CRepPresetEdit2 editor(preset, DemoReport().GetPresetChoices(), &frame);
        editor.show();
        Save(&editor, "preset_editor.png");
        // Switches the editor to its fourth tab for the second picture.
        editor.Tabs()->setCurrentIndex(3);
        Save(&editor, "preset_editor_more.png");
    }
    {
        // Two made-up columns, just enough to fill the chooser's list for its picture.
        QList<CRepPresetChoice> columns = {{3001, QStringLiteral("Код клиента"), 1},
                                           {3002, QStringLiteral("Пункт"), 3}};
        CRepPresetSel chooser(columns, &frame);
        chooser.show();
        chooser.List()->setCurrentIndex(chooser.List()->model()->index(0, 0));
        Save(&chooser, "preset_chooser.png");
    }
    // Closes the report windows before the table set is reset and the program exits.
    frame.MDIArea()->closeAllSubWindows();
    g_SelfTablesKelda.Init(0);
    std::printf("pictures in %s\n", qPrintable(g_out.absolutePath()));
    return 0;
}

#include "bench_report_view.moc"
