#include "bench/common/block_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The value below which `part` of the sorted values lie (nearest rank).
double Percentile(const QList<double>& sorted, double part) {
    if (sorted.isEmpty())
        return 0;
    const auto rank = qsizetype(std::ceil(part * double(sorted.size())));
    return sorted[std::clamp<qsizetype>(rank - 1, 0, sorted.size() - 1)];
}
} // namespace

ThreadRunTimes ReadThreadRunTimes() {
    ThreadRunTimes t;
    if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long onCpu = 0;
        unsigned long long waiting = 0;
        if (std::fscanf(file, "%llu %llu", &onCpu, &waiting) == 2) {
            t.onCpu = double(onCpu) / 1e6;
            t.waiting = double(waiting) / 1e6;
        }
        std::fclose(file);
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
    m_waitedAtTick = ReadThreadRunTimes().waiting;
    m_clock.start();
    m_sinceTick.start();
    m_ticker.start();
}

void BlockWatch::Tick() {
    const double gap = m_sinceTick.nsecsElapsed() / 1e6;
    m_sinceTick.restart();
    const double waited = ReadThreadRunTimes().waiting;
    m_longestOwn = std::max(m_longestOwn, gap - (waited - m_waitedAtTick));
    m_waitedAtTick = waited;
    if (gap > m_longest) {
        m_longest = gap;
        m_longestAt = Elapsed();
    }
    if (gap > kNoticedBlockMs)
        m_noticed << gap;
}

BlockFigures BlockWatch::Take() {
    Tick();
    std::sort(m_noticed.begin(), m_noticed.end());
    BlockFigures f;
    f.longest = m_longest;
    f.longestAt = m_longestAt;
    f.median = Percentile(m_noticed, 0.5);
    f.p95 = Percentile(m_noticed, 0.95);
    f.noticed = int(m_noticed.size());
    f.longestOwn = m_longestOwn;
    m_noticed.clear();
    m_longest = 0;
    m_longestAt = 0;
    m_longestOwn = 0;
    return f;
}

BlockFigures BlockWatch::Stop() {
    const BlockFigures f = Take();
    m_ticker.stop();
    return f;
}
