// Linked into every test program of a sanitizer's build (cmake/KeldaTesting.cmake) only.
//
// Debian's Qt (6.4) starts a program (QProcess: pdftotext, openssl, a
// browser, the server's scripts) by clone(CLONE_VM | CLONE_VFORK |
// CLONE_PIDFD): the child runs in this process's memory until it execs. The
// sanitizers' runtime takes what the child does there for the thread that
// started it, and the thread sanitizer's clone handling does not know that
// set of flags: after one such start, a hand-over from the window's thread
// under a QMutex that it had seen before read as a race (the change
// watcher's work, posted right after a test had read a PDF file back with
// pdftotext), every time on a small program that does the same. Later Qt
// forks instead of that whenever a sanitizer is loaded; this does the same
// for Debian's: the child gets a copy of the memory, as after fork(), and
// the start is otherwise the same (the pidfd Qt waits on included).
#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    // What follows `arg` is passed on as it came: clone reads each only
    // under the flag that names it.
    va_list rest;
    va_start(rest, arg);
    void* parentTid = va_arg(rest, void*);
    void* tls = va_arg(rest, void*);
    void* childTid = va_arg(rest, void*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    // The sanitizer's own clone, which calls the C library's.
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kShared = CLONE_VM | CLONE_VFORK;
    if ((flags & kShared) == kShared)
        flags &= ~kShared;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
