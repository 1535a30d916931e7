/*
 * Times one report in a CRepView's pane in three stages that share one BlockWatch: loading until
 * the page gives its height, scrolling to the bottom, and narrowing the window by 200 px until the
 * page answers again. After each stage TakeLongest reads and clears the watch, so each block
 * figure covers its own stage. Page figures come through Ask, which waits in a nested event loop
 * for the runJavaScript callback, so the window's thread keeps serving events meanwhile. The run
 * ends with the resident memory of the renderer and the program, read from /proc, and the page's
 * plain text.
 */
#include "pane_timing.h"

#include "bench/common/block_watch.h"
#include "framework/widgets/report_view/rep_view.h"
#include "tests/support/pane_wait.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>
#include <optional>

namespace {
double ResidentMb(qint64 pid) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid)
                         : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The wall clock, which the engine's own records count from.
double NowMs() {
    // performance.timeOrigin counts ms from the epoch, so `start` is taken on the same wall clock
    // and the two can be subtracted.
    return double(QDateTime::currentMSecsSinceEpoch());
}

// Runs a script in the page and waits for its answer.
QVariant Ask(CRepPane* pane, const QString& script) {
    // The callback writes into shared storage, so an answer that arrives after the wait has given
    // up still finds live memory.
    auto answer = std::make_shared<std::optional<QVariant>>();
    pane->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                [answer](const QVariant& v) { *answer = v; });
    // The wait gives up after 600000 ms, ten minutes, and answers an empty QVariant.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 600000))
        return QVariant();
    return answer->value_or(QVariant());
}

// The watch's tick (ms): a gap is counted beyond one tick.
constexpr int kWatchTickMs = 5;

// The longest block since the watch began or was last asked.
double TakeLongest(BlockWatch& watch) {
    // A free loop shows a gap of about one tick, so one tick is taken off: a 5 ms gap gives 0 and
    // a 37 ms gap gives 32.
    return std::max(0.0, watch.Take().longest - kWatchTickMs);
}
} // namespace

PaneTiming TimePane(CRepView* view) {
    PaneTiming t;
    CRepPane* pane = view->HTMLCtrl();
    BlockWatch watch(kWatchTickMs);
    watch.Start();
    QElapsedTimer clock;
    const double start = NowMs();
    clock.start();
    view->ShowReport();
    // A page that does not load returns t as it was constructed.
    if (!WaitLoaded(pane))
        return t;
    // The whole page laid out: its height needs every row placed.
    const QVariantList figures =
        Ask(pane, QStringLiteral("(function(){var h=document.documentElement.scrollHeight;"
                                 "var p=performance.getEntriesByName('first-contentful-paint');"
                                 "return [performance.timeOrigin, p.length?p[0].startTime:-1, h];"
                                 "})()"))
            .toList();
    t.whole = clock.nsecsElapsed() / 1e6;
    t.loadBlock = TakeLongest(watch);
    if (figures.size() == 3 && figures[1].toDouble() >= 0)
        t.firstScreenful = figures[0].toDouble() + figures[1].toDouble() - start;

    clock.restart();
    const double bottom = figures.value(2).toDouble();
    pane->page()->runJavaScript(QStringLiteral("window.scrollTo(0, %1)").arg(bottom),
                                QWebEngineScript::ApplicationWorld);
    const bool scrolled = QTest::qWaitFor(
        [&] { return pane->ScrollPosition().y() > bottom / 2 || bottom < 2000; }, 600000);
    t.scroll = scrolled ? clock.nsecsElapsed() / 1e6 : -1;
    t.scrollBlock = TakeLongest(watch);

    clock.restart();
    QWidget* window = view->window();
    window->resize(window->width() - 200, window->height());
    // The zero wait delivers the resize, and the round trip to the page returns only after it has
    // laid out again.
    QTest::qWait(0);
    Ask(pane, QStringLiteral("document.documentElement.scrollHeight"));
    t.resize = clock.nsecsElapsed() / 1e6;
    // The width is restored after the clock is read; the blocks of this second resize still land
    // in resizeBlock.
    window->resize(window->width() + 200, window->height());

    t.resizeBlock = TakeLongest(watch);
    t.longestBlock = std::max({t.loadBlock, t.scrollBlock, t.resizeBlock});
    t.rendererMb = ResidentMb(pane->page()->renderProcessPid());
    t.programMb = ResidentMb(0);
    auto text = std::make_shared<std::optional<QString>>();
    // The plain text also arrives through a callback, so it uses the same shared storage as Ask.
    pane->page()->toPlainText([text](const QString& plain) { *text = plain; });
    if (QTest::qWaitFor([&] { return text->has_value(); }, 600000))
        t.text = text->value_or(QString());
    return t;
}

QString PaneTimingLine(const PaneTiming& t) {
    // arg fills the lowest-numbered placeholder first, so the calls follow %1 to %10, not the
    // order in the text; every figure is printed without decimals.
    return QStringLiteral("first screenful %1 ms   whole page %2 ms   longest block %3 ms "
                          "(load %8, scroll %9, resize %10)   scroll to end %4 ms   resize %5 ms   "
                          "renderer %6 MB, program %7 MB")
        .arg(t.firstScreenful, 0, 'f', 0)
        .arg(t.whole, 0, 'f', 0)
        .arg(t.longestBlock, 0, 'f', 0)
        .arg(t.scroll, 0, 'f', 0)
        .arg(t.resize, 0, 'f', 0)
        .arg(t.rendererMb, 0, 'f', 0)
        .arg(t.programMb, 0, 'f', 0)
        .arg(t.loadBlock, 0, 'f', 0)
        .arg(t.scrollBlock, 0, 'f', 0)
        .arg(t.resizeBlock, 0, 'f', 0);
}
