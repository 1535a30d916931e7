// The report pane on the browser engine: a page of any size shows whole (the
// engine would refuse more than 2 MB handed over in memory), its file goes
// with the next page and with the pane, links go to the program instead of
// navigating while the page's own anchors stay, the width a page needs
// decides the sheet, and the PDF of a page reaches the preview and a printer.
#include "framework/core/report/rep_screen_page.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "framework/widgets/report_view/rep_print.h"
#include "tests/support/file_modes.h"
#include "tests/support/pane_text.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

namespace {
QString Page(const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") +
           body + QStringLiteral("</body></html>");
}

} // namespace

class TestRepPane : public QObject {
    Q_OBJECT
public:
    static void initMain() { CRepPane::PrepareApplication(); }

private slots:
    void bigPageShowsWhole();
    void pageFileGoesWithPage();
    void newerPageWins();
    void pageGivenAsOneLoads();
    void failedWriteReported();
    void longTableLooksTheSame();
    void narrowedPaneLeavesNoStrip();
    void links_data();
    void links();
    void neededWidth();
    void chartsOffScreen();
    void pdfToPreviewAndPrinter();
    void pdfStoppedLeavesTheFile();
    void wideTableOnSheets_data();
    void wideTableOnSheets();
};

void TestRepPane::bigPageShowsWhole() {
    CRepPane pane;
    pane.resize(800, 600);
    pane.show();
    QString rows;
    for (int i = 0; i < 60000; ++i)
        rows += QStringLiteral("<tr><td>Клиент %1</td><td>%2</td></tr>").arg(i).arg(i * 7);
    const QString page = Page(QStringLiteral("<table>") + rows + QStringLiteral("</table>"));
    QVERIFY(page.toUtf8().size() > 2 * 1024 * 1024);
    pane.ShowPage(page);
    QVERIFY(pane.IsLoading());
    const QString text = PaneText(&pane);
    QVERIFY(!pane.IsLoading());
    QVERIFY2(text.startsWith(QStringLiteral("Клиент 0\t0\n")), qPrintable(text.left(100)));
    QVERIFY(text.contains(QStringLiteral("Клиент 59999\t419993")));
}

void TestRepPane::pageFileGoesWithPage() {
    QString first;
    {
        CRepPane pane;
        QSignalSpy loaded(&pane, &CRepPane::pageLoaded);
        pane.ShowPage(Page(QStringLiteral("<p>первая</p>")));
        QVERIFY(WaitLoaded(&pane));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().first().toBool(), true);
        first = pane.url().toLocalFile();
        QVERIFY(QFileInfo::exists(first));
        // A page given while the one before still loads: the later shows.
        pane.ShowPage(Page(QStringLiteral("<p>вторая</p>")));
        pane.ShowPage(Page(QStringLiteral("<p>третья</p>")));
        QCOMPARE(PaneText(&pane), QStringLiteral("третья"));
        QVERIFY(!QFileInfo::exists(first));
        first = pane.url().toLocalFile();
        QVERIFY(QFileInfo::exists(first));
    }
    QVERIFY(!QFileInfo::exists(first));
}

// The pane's files go to a folder of the test's own while it lives.
class PageFolder {
public:
    explicit PageFolder(const QString& path) : m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~PageFolder() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

void TestRepPane::newerPageWins() {
    QTemporaryDir dir;
    PageFolder folder(dir.path());
    CRepPane pane;
    QSignalSpy loaded(&pane, &CRepPane::pageLoaded);
    // The long page takes longer to write than the short one given after it.
    QString rows;
    for (int i = 0; i < 60000; ++i)
        rows += QStringLiteral("<tr><td>Клиент %1</td></tr>").arg(i);
    pane.ShowPage(Page(QStringLiteral("<table>") + rows + QStringLiteral("</table>")));
    pane.ShowPage(Page(QStringLiteral("<p>короткая</p>")));
    QCOMPARE(PaneText(&pane), QStringLiteral("короткая"));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().first().toBool(), true);
    // The older page's file, written after all, is gone; the newer's stays.
    const QStringList files = {QStringLiteral("kelda-report-*")};
    QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList(files, QDir::Files).size(), 1, 60000);
    QCOMPARE(QDir(dir.path()).filePath(QDir(dir.path()).entryList(files, QDir::Files).first()),
             pane.url().toLocalFile());
    QCOMPARE(PaneText(&pane), QStringLiteral("короткая"));
    QCOMPARE(loaded.size(), 1);
}

// A page given while the engine still loads the one before (a new window's
// first page and another at once, on a busy machine): the engine may tell
// the end of the later load under the earlier page's address, or not at
// all; the pane shows the later page and says so all the same.
void TestRepPane::pageGivenAsOneLoads() {
    // The later page comes a little later each round (its file takes longer
    // to write), so the engine is at another point of the first load.
    QString rows;
    for (int round = 0; round < 20; ++round) {
        CRepPane pane;
        QSignalSpy blank(pane.page(), &QWebEnginePage::loadFinished);
        QVERIFY(blank.wait(30000));
        pane.ShowPage(Page(QStringLiteral("<p>первая</p>")));
        const QString later = QStringLiteral("вторая %1").arg(round);
        pane.ShowPage(Page(QStringLiteral("<p>") + later + QStringLiteral("</p>") + rows));
        for (int i = 0; i < 100; ++i)
            rows += QStringLiteral("<div>строка</div>");
        QTRY_VERIFY_WITH_TIMEOUT(!pane.IsLoading(), 30000);
        QVERIFY(PaneText(&pane).startsWith(later));
    }
}

void TestRepPane::failedWriteReported() {
    QTemporaryDir dir;
    // A file where the folder should be: nothing can be written in it.
    QFile notFolder(dir.filePath(QStringLiteral("файл")));
    QVERIFY(notFolder.open(QIODevice::WriteOnly));
    notFolder.close();
    CRepPane pane;
    pane.ShowPage(Page(QStringLiteral("<p>первая</p>")));
    QVERIFY(WaitLoaded(&pane));
    QSignalSpy failed(&pane, &CRepPane::pageFailed);
    QSignalSpy loaded(&pane, &CRepPane::pageLoaded);
    {
        PageFolder folder(notFolder.fileName());
        pane.ShowPage(Page(QStringLiteral("<p>вторая</p>")));
        QString error;
        QVERIFY(!WaitLoaded(&pane, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать временный файл страницы "
                                                 "отчета")),
                 qPrintable(error));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), error);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().first().toBool(), false);
    }
    // The page shown before stays, and the next page shows again.
    QVERIFY(QFileInfo::exists(pane.url().toLocalFile()));
    pane.ShowPage(Page(QStringLiteral("<p>третья</p>")));
    QVERIFY(WaitLoaded(&pane));
    QCOMPARE(PaneText(&pane), QStringLiteral("третья"));
}

void TestRepPane::longTableLooksTheSame() {
    // A detail list cut into groups of rows on the screen: its columns and
    // rows stand where they stand in the page as saved, the wide cells far
    // down included; the text is the same.
    QString rows;
    for (int i = 1; i <= 5 * CRepScreenPage::kGroupRows; ++i)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td></tr>")
                    .arg(i == 777 ? QStringLiteral("ЖЖЖЖЖЖЖЖ`ШШШ") : QString::number(i))
                    .arg(i == 333 ? QStringLiteral("Клиентова Мария Ивановна")
                                  : QStringLiteral("Клиент"))
                    .arg(i % 97);
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                       "table.rep { border-collapse: collapse; } table.rep td "
                       "{ border: 1px solid #808080; padding: 2px 4px; }</style></head><body>"
                       "<h2 align=\"center\">Клиенты</h2><table class=\"rep\" align=\"center\" "
                       "border=\"1\" cellspacing=\"0\"><tr><td>Код</td><td>Клиент</td>"
                       "<td>Визиты</td></tr>") +
        rows + QStringLiteral("</table><p>Итого</p></body></html>");
    // Where cells of some rows stand, the whole page laid out: left, width,
    // bottom, top.
    const QString where =
        QStringLiteral(
            "(function(){var e=document.documentElement;e.setAttribute('%1','');"
            "var rows=Array.from(document.querySelectorAll('tr')).filter(function(r){"
            "return !r.closest('tbody.%2')});var o=[rows.length];"
            "[0,1,199,200,201,332,333,600,776,777,999,1000].forEach(function(i){"
            "Array.from(rows[i].cells).forEach(function(c){var r=c.getBoundingClientRect();"
            "o.push([i,r.left,r.width,r.bottom+window.scrollY,r.top+window.scrollY].join(' '))"
            "})});"
            "e.removeAttribute('%1');return o.join('\\n')})()")
            .arg(QLatin1String(CRepPane::kWholeLayout), QLatin1String(CRepScreenPage::kSizerClass));
    CRepPane pane;
    pane.resize(500, 400);
    pane.show();
    pane.ShowPage(html);
    QVERIFY(WaitLoaded(&pane));
    const QString screen = AskPane(&pane, where).toString();
    // The page as saved, in an engine's view of its own.
    QWebEngineView saved;
    saved.resize(500, 400);
    saved.show();
    QSignalSpy savedLoaded(&saved, &QWebEngineView::loadFinished);
    saved.setHtml(html);
    QVERIFY(savedLoaded.wait(60000));
    auto answer = std::make_shared<std::optional<QVariant>>();
    saved.page()->runJavaScript(where, QWebEngineScript::ApplicationWorld,
                                [answer](const QVariant& v) { *answer = v; });
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 60000);
    const QStringList screenCells = screen.split(u'\n');
    const QStringList savedCells = (*answer)->toString().split(u'\n');
    QCOMPARE(screenCells.size(), savedCells.size());
    QCOMPARE(screenCells.first(), QStringLiteral("1001"));
    // The first row of a group draws no line above it (the row before
    // draws it): its box begins half the line lower, its text where it was.
    for (qsizetype i = 1; i < screenCells.size(); ++i) {
        QCOMPARE(screenCells[i].section(u' ', 0, 3), savedCells[i].section(u' ', 0, 3));
        QVERIFY2(qAbs(screenCells[i].section(u' ', 4).toDouble() -
                      savedCells[i].section(u' ', 4).toDouble()) <= 0.5,
                 qPrintable(screenCells[i] + QStringLiteral(" / ") + savedCells[i]));
    }
    const QString text = PaneText(&pane);
    QVERIFY(text.contains(QStringLiteral("ЖЖЖЖЖЖЖЖ`ШШШ\tКлиент\t1")));
    QCOMPARE(text.count(QStringLiteral("Клиентова Мария Ивановна")), 1);
}

void TestRepPane::narrowedPaneLeavesNoStrip() {
    // A long list whose text wraps to the pane's width, seen to its end in a
    // wide pane: narrowed, the page is no wider than the pane, though most of
    // its groups of rows were laid out at the old width and are off screen.
    QString rows;
    for (int i = 1; i <= 5 * CRepScreenPage::kGroupRows; ++i)
        rows += QStringLiteral("<tr><td>%1</td><td>Клиент получил шприцы, салфетки, "
                               "презервативы и консультацию социального работника</td></tr>")
                    .arg(i);
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                       "table.rep { border-collapse: collapse; }</style></head><body>"
                       "<table class=\"rep\" border=\"1\">") +
        rows + QStringLiteral("</table></body></html>");
    CRepPane pane;
    pane.resize(1200, 400);
    pane.show();
    pane.ShowPage(html);
    QVERIFY(WaitLoaded(&pane));
    for (int y = 0; y < 20; ++y) {
        AskPane(&pane,
                QStringLiteral("window.scrollTo(0,%1*document.documentElement.scrollHeight/20)")
                    .arg(y));
        QTest::qWait(50);
    }
    AskPane(&pane, QStringLiteral("window.scrollTo(0,0)"));
    pane.resize(500, 400);
    QTRY_VERIFY_WITH_TIMEOUT(AskPane(&pane, QStringLiteral("window.innerWidth")).toInt() <= 500,
                             60000);
    QTest::qWait(200);
    const QString widths = AskPane(&pane, QStringLiteral("document.documentElement.scrollWidth+' '+"
                                                         "window.innerWidth"))
                               .toString();
    QVERIFY2(widths.section(u' ', 0, 0).toInt() <= widths.section(u' ', 1, 1).toInt(),
             qPrintable(widths));
}

void TestRepPane::links_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("handed"); // empty: the pane keeps it
    QTest::newRow("command address") << "opendoc:CDDirWorkPlace:1"
                                     << "opendoc:CDDirWorkPlace:1";
    QTest::newRow("message with escapes") << "messagebox:64:Скидка 50% на №1, #2?"
                                          << "messagebox:64:Скидка 50% на №1, #2?";
    QTest::newRow("web address") << "https://example.org/a?b=1"
                                 << "https://example.org/a?b=1";
    QTest::newRow("anchor of the page") << "#bottom"
                                        << "";
}

void TestRepPane::links() {
    QFETCH(QString, href);
    QFETCH(QString, handed);
    CRepPane pane;
    pane.resize(400, 200);
    pane.show();
    pane.ShowPage(Page(QStringLiteral("<a id=\"link\" href=\"%1\">ссылка</a>"
                                      "<div style=\"height:5000px\"></div>"
                                      "<a name=\"bottom\">конец</a>")
                           .arg(href.toHtmlEscaped())));
    QVERIFY(WaitLoaded(&pane));
    const QUrl page = pane.url();
    QSignalSpy clicked(&pane, &CRepPane::linkClicked);
    QVERIFY(ClickInPane(&pane, QStringLiteral("#link")));
    if (handed.isEmpty()) {
        // The engine scrolls to the anchor itself and stays on the page.
        QTRY_VERIFY_WITH_TIMEOUT(pane.ScrollPosition().y() > 1000, 60000);
        QVERIFY(clicked.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 1, 60000);
        QCOMPARE(CxLinkAddress(clicked.first().first().toUrl()), handed);
    }
    QCOMPARE(pane.url().adjusted(QUrl::RemoveFragment), page);
    QVERIFY(PaneText(&pane).startsWith(QStringLiteral("ссылка")));
}

void TestRepPane::neededWidth() {
    CRepPane pane;
    pane.resize(400, 300);
    pane.ShowPage(Page(QStringLiteral("<p>Текст, который переносится по словам в любую "
                                      "ширину листа.</p>")));
    const double narrow = NeededWidthNow(&pane, 700);
    QVERIFY2(narrow > 0 && narrow <= 700, qPrintable(QString::number(narrow)));
    // Figures do not break: a row of many is as wide as they are.
    QString cells;
    for (int i = 0; i < 40; ++i)
        cells += QStringLiteral("<td>1234567890</td>");
    pane.ShowPage(Page(QStringLiteral("<table><tr>") + cells +
                       QStringLiteral("</tr></table><p>широкая</p>")));
    const double wide = NeededWidthNow(&pane, 700);
    QVERIFY2(wide > 1400, qPrintable(QString::number(wide)));
    // The page keeps the pane's width afterwards.
    QVERIFY(PaneText(&pane).endsWith(QStringLiteral("широкая")));
}

void TestRepPane::chartsOffScreen() {
    // Charts as the reports draw them, floated side by side; the last, far
    // below the screen, is a row of figures much wider than a sheet.
    const auto chart = [](int n, int columns) {
        QString cells;
        for (int i = 0; i < columns; ++i)
            cells += QStringLiteral("<td width=\"40\">1234567890</td>");
        return QStringLiteral("<table class=\"chart\" align=\"left\" style=\"float: left;\">"
                              "<tr><td colspan=\"%1\">График %2</td></tr><tr>%3</tr></table>")
            .arg(columns)
            .arg(n)
            .arg(cells);
    };
    QString charts;
    for (int n = 0; n < 300; ++n)
        charts += chart(n, n == 299 ? 40 : 8);
    CRepPane pane;
    pane.resize(800, 600);
    pane.show();
    pane.ShowPage(Page(charts));
    // The sheet is chosen for the charts not seen too.
    const double needed = NeededWidthNow(&pane, 700);
    QVERIFY2(needed > 1400, qPrintable(QString::number(needed)));
    // Every chart is in the page's text, and all of them in what a user copies.
    const QString text = PaneText(&pane);
    QVERIFY2(text.startsWith(QStringLiteral("График 0")), qPrintable(text.left(100)));
    QVERIFY(text.contains(QStringLiteral("График 299")));
    pane.page()->triggerAction(QWebEnginePage::SelectAll);
    QTRY_VERIFY_WITH_TIMEOUT(pane.page()->selectedText().contains(QStringLiteral("График 299")),
                             60000);
}

void TestRepPane::pdfToPreviewAndPrinter() {
    CRepPane pane;
    QString rows;
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("<tr><td>строка %1</td></tr>").arg(i);
    pane.ShowPage(Page(QStringLiteral("<table>") + rows + QStringLiteral("</table>")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("страница.pdf"));
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
    QString error;
    {
        // The sheets, with clients' data, are the owner's alone.
        const ScopedUmask umask(022);
        QVERIFY2(WritePdfNow(&pane, pdf, a4, &error), qPrintable(error));
        QCOMPARE(FileMode(pdf), 0600);
    }
    QPdfDocument written;
    QCOMPARE(written.load(pdf), QPdfDocument::Error::None);
    const int sheets = written.pageCount();
    QVERIFY(sheets > 1);
    QCOMPARE(written.pagePointSize(0).toSize(), QPageSize(QPageSize::A4).sizePoints());

    CRepPreviewDlg preview;
    QVERIFY2(preview.Load(pdf, &error), qPrintable(error));
    QCOMPARE(preview.PageCount(), sheets);
    // Its buttons are on the screen, however small the screen is.
    QVERIFY(preview.height() <= QGuiApplication::primaryScreen()->availableGeometry().height());
    QVERIFY(!preview.Load(dir.filePath(QStringLiteral("нет.pdf")), &error));
    QVERIFY(!error.isEmpty());

    // A printer that writes a file: a sheet for every page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QVERIFY2(PrintPdfPages(pdf, &printer, &error), qPrintable(error));
    QPdfDocument paper;
    QCOMPARE(paper.load(printed), QPdfDocument::Error::None);
    QCOMPARE(paper.pageCount(), sheets);
    QVERIFY(!PrintPdfPages(dir.filePath(QStringLiteral("нет.pdf")), &printer, &error));
}

// A print dropped with its asker (the sheets' «Прервать») answers nothing,
// and the file the user chose keeps what it held; one let run replaces it
// whole, and only the chosen file is left in its folder.
void TestRepPane::pdfStoppedLeavesTheFile() {
    CRepPane pane;
    QString rows;
    for (int i = 0; i < 5000; ++i)
        rows += QStringLiteral("<tr><td>строка %1</td><td>%2</td></tr>").arg(i).arg(i * 7);
    pane.ShowPage(Page(QStringLiteral("<table>") + rows + QStringLiteral("</table>")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("отчет.pdf"));
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("прежний");
    }
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
    auto asker = std::make_unique<QObject>();
    bool answered = false;
    pane.WritePdf(pdf, a4, asker.get(), [&](bool, const QString&) { answered = true; });
    // Dropped once the engine prints.
    QVERIFY(WaitUntil([&] { return !asker->children().isEmpty(); }));
    asker.reset();
    // What the engine had begun ends meanwhile, told to no one.
    QVERIFY(WritePdfNow(&pane, dir.filePath(QStringLiteral("после.pdf")), a4));
    QVERIFY(!answered);
    QFile kept(pdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(kept.readAll()), QStringLiteral("прежний"));
    kept.close();
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("после.pdf"))));

    QString error;
    QVERIFY2(WritePdfNow(&pane, pdf, a4, &error), qPrintable(error));
    QPdfDocument written;
    QCOMPARE(written.load(pdf), QPdfDocument::Error::None);
    QVERIFY(written.pageCount() > 10);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("отчет.pdf")}));
}

// The text of a PDF file as poppler reads it (pdftotext, of poppler-utils).
QString PdfText(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return QStringLiteral("pdftotext failed (poppler-utils, which scripts/install-deps.sh "
                              "installs): ") +
               reader.errorString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

void TestRepPane::wideTableOnSheets_data() {
    QTest::addColumn<int>("years");
    QTest::addColumn<bool>("continued");
    // A little wider than a landscape sheet: scaled to it, on one sheet.
    QTest::newRow("a year and a half") << 2 << false;
    // Far wider: scaled as far as it stays readable, then continued.
    QTest::newRow("five years") << 5 << true;
}

// A summary by months as the reports make it, wider than the sheet: every
// month's heading and every figure reach the paper (none is cut off at the
// sheet's edge), and where the table goes on over further sheets each part
// repeats the row labels.
void TestRepPane::wideTableOnSheets() {
    QFETCH(int, years);
    QFETCH(bool, continued);
    const int months = years == 2 ? 18 : years * 12;
    const QStringList labels = {QStringLiteral("ПИН"), QStringLiteral("Мужской"),
                                QStringLiteral("Женский"), QStringLiteral("Всего")};
    QStringList headings;
    QString top = QStringLiteral("<tr><td rowspan=\"2\" class=\"c1\">Группа</td>");
    QString second = QStringLiteral("<tr>");
    for (int m = 0; m < months; ++m) {
        const QDate month(2025 + m / 12, m % 12 + 1, 1);
        if (m % 12 == 0)
            top += QStringLiteral("<td colspan=\"%1\">Год %2</td>")
                       .arg(qMin(12, months - m))
                       .arg(month.year());
        headings << QStringLiteral("%1.%2").arg(month.month()).arg(month.year());
        second += QStringLiteral("<td><b>%1</b></td>").arg(headings.last());
    }
    QString body;
    for (qsizetype r = 0; r < labels.size(); ++r) {
        body += QStringLiteral("<tr><td class=\"b1\" style=\"padding-left:%1px\">%2</td>")
                    .arg(r == 1 || r == 2 ? 20 : 0)
                    .arg(labels[r]);
        for (int m = 0; m < months; ++m)
            body += QStringLiteral("<td align=\"right\">%1</td>").arg(10000 + r * 1000 + m);
        body += QStringLiteral("</tr>");
    }
    const QString page =
        Page(QStringLiteral("<h2 align=\"center\">Итоги по визитам за период</h2>"
                            "<table border=\"1\" cellspacing=\"0\" align=\"center\" "
                            "style=\"font: 10pt Arial; border-collapse: collapse\">") +
             top + QStringLiteral("</tr>") + second + QStringLiteral("</tr>") + body +
             QStringLiteral("</table><p>Конец отчета</p>"));
    CRepPane pane;
    pane.ShowPage(page);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("итоги.pdf"));
    const QPageLayout sheet(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                            QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const double sheetWidth = sheet.paintRect(QPageLayout::Inch).width() * 96;
    QVERIFY2(NeededWidthNow(&pane, sheetWidth) > sheetWidth, "the page is no wider than the sheet");
    QString error;
    QVERIFY2(WritePdfNow(&pane, pdf, sheet, &error), qPrintable(error));
    const CRepPane::SheetsFit fit = pane.LastSheetsFit();
    QVERIFY2(fit.scale < 1 && fit.scale >= CRepPane::kMinPrintScale,
             qPrintable(QString::number(fit.scale)));
    QCOMPARE(fit.continued > 0, continued);

    const QString text = PdfText(pdf);
    QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The months' headings on paper are the page's, each once.
    static const QRegularExpression monthHeading(QStringLiteral("^\\d{1,2}\\.20\\d\\d$"));
    QStringList printed = words.filter(monthHeading);
    QCOMPARE(printed, headings);
    // So is every figure, the last column's included.
    for (qsizetype r = 0; r < labels.size(); ++r)
        for (int m : {0, months / 2, months - 1})
            QVERIFY2(words.contains(QString::number(10000 + r * 1000 + m)),
                     qPrintable(QStringLiteral("%1 %2\n").arg(r).arg(m) + text));
    // Each part carries the row labels.
    for (const QString& label : labels)
        QCOMPARE(words.count(label), qsizetype(fit.continued + 1));
    QVERIFY(words.contains(QStringLiteral("Конец")));
    QPdfDocument written;
    QCOMPARE(written.load(pdf), QPdfDocument::Error::None);
    if (!continued)
        QCOMPARE(written.pageCount(), 1);
    else
        QVERIFY(written.pageCount() > fit.continued);
    // The preview tells the sheets and how they were fitted.
    CRepPreviewDlg preview;
    QVERIFY2(preview.Load(pdf, &error), qPrintable(error));
    preview.SetFit(fit.scale, fit.continued);
    QVERIFY2(preview.SheetsText().startsWith(
                 QStringLiteral("Листов: %1; масштаб ").arg(written.pageCount())),
             qPrintable(preview.SheetsText()));
    QCOMPARE(preview.SheetsText().contains(QStringLiteral("продолжены")), continued);
}

QTEST_MAIN(TestRepPane)
#include "test_rep_pane.moc"
