#pragma once
// Finds what holds a window: while the probe runs, a thread of its own
// watches a heartbeat that the window's thread beats from its event loop, and
// when the window has not beaten for longer than the limit, it has the
// window's thread print its own stack to stderr (again at every further
// limit while the block lasts), with how much of the block the window's
// thread ran: little of it means the thread was not scheduled (a loaded
// machine), not that the window worked. Started only
// when KELDA_BENCH_PROBE_MS names the limit in ms, so the figures of an
// ordinary run are the window's alone.
class CBlockProbe {
public:
    // On the window's thread.
    CBlockProbe();
    ~CBlockProbe();
    CBlockProbe(const CBlockProbe&) = delete;
    CBlockProbe& operator=(const CBlockProbe&) = delete;
    // The window's thread is free: called from its event loop (a timer).
    void Beat();
    bool IsOn() const { return m_limitMs > 0; }

private:
    int m_limitMs = 0;
    struct State;
    State* m_state = nullptr;
};
