#include "bench/common/block_probe.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {
constexpr int kFrames = 64;
constexpr int kLookMs = 5;

void PrintStack(int) {
    void* frames[kFrames];
    const int count = backtrace(frames, kFrames);
    static const char header[] = "--- the window's thread, held:\n";
    static_cast<void>(write(STDERR_FILENO, header, sizeof header - 1));
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The processor time a thread has run, in ms; -1 when it cannot be read.
qint64 RanMs(clockid_t clock) {
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return -1;
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

struct CBlockProbe::State {
    std::atomic<qint64> lastBeat{0};
    // The window's thread's processor time at the last beat: a block in
    // which it ran little is the machine's (the thread not scheduled), not
    // the window's work.
    std::atomic<qint64> ranAtBeat{0};
    clockid_t windowClock{};
    std::atomic<bool> stop{false};
    pthread_t window{};
    std::thread watcher;
};

CBlockProbe::CBlockProbe() {
    m_limitMs = qEnvironmentVariableIntValue("KELDA_BENCH_PROBE_MS");
    if (m_limitMs <= 0)
        return;
    m_state = new State;
    m_state->window = pthread_self();
    if (pthread_getcpuclockid(m_state->window, &m_state->windowClock) != 0)
        m_state->windowClock = CLOCK_THREAD_CPUTIME_ID;
    m_state->lastBeat = NowMs();
    m_state->ranAtBeat = RanMs(CLOCK_THREAD_CPUTIME_ID);
    std::signal(SIGUSR2, PrintStack);
    m_state->watcher = std::thread([state = m_state, limit = m_limitMs] {
        qint64 held = -1; // the beat the window is held after
        int told = 0;     // stacks printed since that beat
        while (!state->stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
            const qint64 beat = state->lastBeat;
            if (beat != held) {
                held = beat;
                told = 0;
            }
            // Again every limit while the block lasts: its longest part shows
            // in most of them.
            const qint64 since = NowMs() - beat;
            if (since > limit * (told + 1)) {
                ++told;
                const qint64 ran = RanMs(state->windowClock) - state->ranAtBeat;
                std::fprintf(stderr, "--- held %lld ms, the window's thread ran %lld ms of it\n",
                             static_cast<long long>(since), static_cast<long long>(ran));
                pthread_kill(state->window, SIGUSR2);
            }
        }
    });
}

CBlockProbe::~CBlockProbe() {
    if (!m_state)
        return;
    m_state->stop = true;
    m_state->watcher.join();
    delete m_state;
}

void CBlockProbe::Beat() {
    if (!m_state)
        return;
    m_state->ranAtBeat = RanMs(CLOCK_THREAD_CPUTIME_ID);
    m_state->lastBeat = NowMs();
}
