// The report pane alone with a made-up page of many rows (no database) or a
// saved page: the time to the first screenful, until the page is laid out
// whole, the longest the window is blocked while it loads, scrolls to its end
// and is resized, and the memory of the engine; beside it, headless Chromium
// on the same file (when the machine has it), from its start until the page
// is laid out and painted.
//
// Usage: bench_report_page [ROWS | PAGE.html] [PICTURE.png]
//   a made-up page of ROWS rows (10000 when not given), or a saved page
//   (bench_visits_views leaves some in its OUTDIR); the picture shows the
//   window with the page.
// Usage: bench_report_page --limit [FIRST_MB [LAST_MB [SECONDS]]]
//   where the engine gives up: made-up pages of FIRST_MB (10), doubled up to
//   LAST_MB (320), as the screen would show them were they not cut
//   (CRepScreenPage::kMaxChars), each in a bare engine view until it is
//   shown, the renderer ends or SECONDS (600) pass; the time and the
//   renderer's peak memory of each.
// Run it under a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include "bench/common/pane_timing.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/report/rep_screen_page.h"
#include "framework/widgets/report_view/rep_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
class PageDoc : public CRepDoc {
public:
    QString GetReportTitle() override { return QStringLiteral("Страница"); }
    void OnInitHTML(CAccStringT<wchar_t>&) override {}
};

// A detail list as the reports write it: a heading, a table of linked codes,
// names and figures, then the totals.
QString Page(int rows) {
    QString page = QStringLiteral("<h2>Клиенты</h2><p>Период: 01.01.2015 - 31.12.2015</p>"
                                  "<table class=\"rep\" border=\"1\" cellspacing=\"0\">"
                                  "<tr><th>Код</th><th>Клиент</th><th>Пол</th><th>Визиты</th>"
                                  "<th>Сумма</th></tr>");
    for (int i = 1; i <= rows; ++i)
        page += QStringLiteral("<tr><td><a href=\"sqledit:CDClients:%1:2055\">%1</a></td>"
                               "<td>Клиентова Мария Ивановна %1</td><td>ж</td>"
                               "<td align=\"right\">%2</td><td align=\"right\">%3,00</td></tr>")
                    .arg(i)
                    .arg(i % 17)
                    .arg(i * 13 % 9000);
    page += QStringLiteral("</table><p><b>Итого:</b> %1 клиентов</p>").arg(rows);
    return page;
}

// Headless Chromium on the saved page: the median of three runs, from the
// start of the browser until it has laid the page out and painted its
// first screen (a screenshot), and until it has the document (the DOM).
void Chromium(const QString& page) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        std::printf("chromium: not on this machine\n");
        return;
    }
    QTemporaryDir dir;
    const auto run = [&](const QStringList& what) {
        QList<double> times;
        for (int i = 0; i < 3; ++i) {
            QProcess browser;
            QElapsedTimer clock;
            clock.start();
            browser.start(chromium,
                          QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                      QStringLiteral("--disable-gpu"),
                                      QStringLiteral("--window-size=1280,800")} +
                              what + QStringList{page});
            browser.waitForFinished(-1);
            browser.readAllStandardOutput();
            times << clock.nsecsElapsed() / 1e6;
        }
        std::sort(times.begin(), times.end());
        return times[1];
    };
    const double shot = run({QStringLiteral("--screenshot=") + dir.filePath("shot.png")});
    const double dom = run({QStringLiteral("--dump-dom")});
    std::printf("chromium: page laid out and painted %.0f ms, document read %.0f ms\n", shot, dom);
}
} // namespace

// The renderer's peak resident memory (MB).
double PeakMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

int Limit(int firstMb, int lastMb, int seconds) {
    constexpr qsizetype kBytesPerRow = 183; // a row of Page() as UTF-8
    for (int mb = firstMb; mb <= lastMb; mb *= 2) {
        const QString html = Page(int(qint64(mb) * 1024 * 1024 / kBytesPerRow));
        QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kelda-limit-XXXXXX.html")));
        if (!file.open() ||
            file.write(CRepScreenPage::Make(html, std::numeric_limits<qsizetype>::max())) < 0) {
            std::fprintf(stderr, "could not write the page\n");
            return 1;
        }
        file.close();
        QWebEngineView view;
        view.resize(1280, 800);
        view.show();
        QEventLoop loop;
        enum { kWaiting, kShown, kFailed, kRendererEnded } outcome = kWaiting;
        double peak = 0;
        QObject::connect(view.page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
            outcome = ok ? kShown : kFailed;
            peak = PeakMb(view.page()->renderProcessPid());
            loop.quit();
        });
        QObject::connect(view.page(), &QWebEnginePage::renderProcessTerminated, &loop, [&] {
            outcome = kRendererEnded;
            loop.quit();
        });
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        view.load(QUrl::fromLocalFile(file.fileName()));
        loop.exec();
        const char* said[] = {"not shown in time", "shown", "not shown", "RENDERER ENDED"};
        std::printf("%d MB page (%lld characters): %s after %.0f s, renderer peak %.0f MB\n", mb,
                    qlonglong(html.size()), said[outcome], clock.elapsed() / 1000.0, peak);
        std::fflush(stdout);
        if (outcome != kShown)
            return 0;
    }
    return 0;
}

int main(int argc, char** argv) {
    CRepPane::PrepareApplication();
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--limit") == 0)
        return Limit(argc > 2 ? atoi(argv[2]) : 10, argc > 3 ? atoi(argv[3]) : 320,
                     argc > 4 ? atoi(argv[4]) : 600);
    const QString arg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("10000");
    bool isNumber = false;
    int rows = arg.toInt(&isNumber);
    PageDoc doc;
    if (isNumber) {
        doc.SetHTML(Page(rows));
    } else {
        QFile file(arg);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "could not read %s\n", qPrintable(arg));
            return 1;
        }
        doc.SetHTML(QString::fromUtf8(file.readAll()));
        rows = int(doc.GetHTML().count(QStringLiteral("<tr")));
    }
    CRepView view;
    view.SetDocument(&doc);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();

    const PaneTiming t = TimePane(&view);
    const bool complete =
        !isNumber || (t.text.contains(QStringLiteral("Клиентова Мария Ивановна %1\t").arg(rows)) &&
                      t.text.count(QStringLiteral("Ивановна 77\t")) == 1);
    std::printf("%d rows, %lld KB: %s%s\n", rows, qlonglong(doc.GetHTML().toUtf8().size() / 1024),
                qPrintable(PaneTimingLine(t)), complete ? "" : ", PAGE NOT COMPLETE");
    // The same page again in the same pane (the engine running already).
    const PaneTiming again = TimePane(&view);
    std::printf("again: %s\n", qPrintable(PaneTimingLine(again)));
    if (argc > 2 && !view.grab().save(QString::fromLocal8Bit(argv[2])))
        std::fprintf(stderr, "could not write %s\n", argv[2]);

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("page.html"));
    QString error;
    if (!doc.SaveHTML(saved, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    else
        Chromium(saved);
    return complete ? 0 : 1;
}
