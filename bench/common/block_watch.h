#pragma once
// How long the window's thread is kept from its event loop while it is
// watched: a timer on that thread ticks every few ms, and a gap between two
// ticks is the time a user's click waited (a block). Gives the longest gap and
// a typical block: the median and the 95th percentile of the gaps over
// kNoticedBlockMs, a frame missed at 60 frames a second, so that the many
// gaps of a free window (one tick each) do not hide the blocks a user sees;
// the longest gap less the time the thread waited for a processor in it; and
// the time the thread ran on a processor in the longest gap and in the gap it
// ran most, the program's own work: a gap the thread neither ran nor waited
// for a processor in is a wake-up the machine gave late.
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

// A thread's time on a processor and its time runnable but waiting for one,
// ms, as the kernel counts them (a wait is counted once it has ended). A block
// mostly waiting for a processor is the machine's load, not the program's.
struct ThreadRunTimes {
    double onCpu = 0;
    double waiting = 0;
};
// Of the calling thread.
ThreadRunTimes ReadThreadRunTimes();

// A gap longer than this is a block a user can notice (ms).
constexpr double kNoticedBlockMs = 16;

struct BlockFigures {
    double longest = 0;    // ms, the longest gap
    double longestAt = 0;  // ms from the watch's start to the end of that gap
    double median = 0;     // ms, the median of the gaps over kNoticedBlockMs (0: none)
    double p95 = 0;        // ms, their 95th percentile (0: none)
    int noticed = 0;       // how many gaps were over kNoticedBlockMs
    double longestOwn = 0; // ms, the longest gap less its waits for a processor
    double longestRan = 0; // ms the thread ran on a processor in the longest gap
    double mostRan = 0;    // ms, the most it ran in any one gap
};

class BlockWatch {
public:
    explicit BlockWatch(int tickMs = 10);
    // Watches anew from now.
    void Start();
    // The figures since the start or the last take, the gap up to now
    // included; the watch goes on.
    BlockFigures Take();
    // Stops the ticks; answers the figures as Take does.
    BlockFigures Stop();
    // ms since the start.
    double Elapsed() const { return m_clock.nsecsElapsed() / 1e6; }

private:
    void Tick();

    QTimer m_ticker;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceTick;
    QList<double> m_noticed;
    double m_longest = 0;
    double m_longestAt = 0;
    double m_longestOwn = 0;
    double m_longestRan = 0;
    double m_mostRan = 0;
    ThreadRunTimes m_atTick;
};
