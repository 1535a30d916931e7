/*
 * Measures how long the calling thread's event loop is kept from running, with a precise QTimer.
 * Each Tick takes the time since the previous tick as a gap, then reads the thread's scheduler
 * counters to split that gap into time run on a processor and time waiting for one. Start clears
 * the figures and the counters, and Take adds the gap up to now, sums up and clears the figures.
 * Stop does the same and then halts the timer. Everything must run on the timer's thread, since
 * the counters read are the calling thread's.
 */
#include "bench/common/block_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The value below which `part` of the sorted values lie (nearest rank).
double Percentile(const QList<double>& sorted, double part) {
    if (sorted.isEmpty())
        return 0;
    // Nearest rank: with 10 values, 0.95 gives rank ceil(9.5)=10, index 9, the largest; 0.5 gives
    // rank 5, index 4. The clamp keeps a part of 0 at index 0.
    const auto rank = qsizetype(std::ceil(part * double(sorted.size())));
    return sorted[std::clamp<qsizetype>(rank - 1, 0, sorted.size() - 1)];
}
} // namespace

ThreadRunTimes ReadThreadRunTimes() {
    // Opened once for each thread and read again from its start: opening it
    // at every tick took about a quarter of the window thread's time.
    static thread_local const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ThreadRunTimes t;
    char text[128];
    const ssize_t got = file < 0 ? -1 : pread(file, text, sizeof text - 1, 0);
    // A file that did not open or read leaves both times at zero.
    if (got <= 0)
        return t;
    text[got] = 0;
    unsigned long long onCpu = 0;
    unsigned long long waiting = 0;
    // The first two fields are nanoseconds on a processor and nanoseconds waiting for one, so
    // dividing by 1e6 gives ms.
    if (std::sscanf(text, "%llu %llu", &onCpu, &waiting) == 2) {
        t.onCpu = double(onCpu) / 1e6;
        t.waiting = double(waiting) / 1e6;
    }
    return t;
}

BlockWatch::BlockWatch(int tickMs) {
    m_ticker.setInterval(tickMs);
    m_ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { Tick(); });
}

void BlockWatch::Start() {
    m_noticed.clear();
    m_longest = 0;
    m_longestAt = 0;
    m_longestOwn = 0;
    m_longestRan = 0;
    m_mostRan = 0;
    m_atTick = ReadThreadRunTimes();
    m_clock.start();
    m_sinceTick.start();
    m_ticker.start();
}

void BlockWatch::Tick() {
    const double gap = m_sinceTick.nsecsElapsed() / 1e6;
    m_sinceTick.restart();
    const ThreadRunTimes now = ReadThreadRunTimes();
    const double ran = now.onCpu - m_atTick.onCpu;
    // The gap less the waiting that grew across it: a 40 ms gap with 25 ms more waiting counts as
    // 15 ms of own time.
    m_longestOwn = std::max(m_longestOwn, gap - (now.waiting - m_atTick.waiting));
    m_mostRan = std::max(m_mostRan, ran);
    m_atTick = now;
    if (gap > m_longest) {
        m_longest = gap;
        // Elapsed is read after the gap has ended, so it marks the gap's end.
        m_longestAt = Elapsed();
        m_longestRan = ran;
    }
    // Only gaps over kNoticedBlockMs are kept, so the median and p95 describe noticeable blocks
    // alone.
    if (gap > kNoticedBlockMs)
        m_noticed << gap;
}

BlockFigures BlockWatch::Take() {
    // Ticking first counts a block that is still running up to now.
    Tick();
    std::sort(m_noticed.begin(), m_noticed.end());
    BlockFigures f;
    f.longest = m_longest;
    f.longestAt = m_longestAt;
    f.median = Percentile(m_noticed, 0.5);
    f.p95 = Percentile(m_noticed, 0.95);
    f.noticed = int(m_noticed.size());
    f.longestOwn = m_longestOwn;
    f.longestRan = m_longestRan;
    f.mostRan = m_mostRan;
    // The figures restart, while m_atTick and m_sinceTick run on, so the next take goes on from
    // this tick.
    m_noticed.clear();
    m_longest = 0;
    m_longestAt = 0;
    m_longestOwn = 0;
    m_longestRan = 0;
    m_mostRan = 0;
    return f;
}

BlockFigures BlockWatch::Stop() {
    const BlockFigures f = Take();
    m_ticker.stop();
    return f;
}
