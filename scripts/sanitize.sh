#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs the window tests under them: every test registered
# with WIDGETS (label "widgets": the window and widget tests, the user paths,
# the command sweep, the data paths, the report guard). A ctest -R pattern
# given as $1 runs those tests instead. KELDA_SANITIZE_KIND=thread builds with
# ThreadSanitizer in build-tsan/ instead (scripts/sanitize-threads.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
kind=${KELDA_SANITIZE_KIND:-address}
if [ "$kind" = thread ]; then
    build=${KELDA_SANITIZE_DIR:-build-tsan}
    option=-DKELDA_SANITIZE_THREADS=ON
else
    build=${KELDA_SANITIZE_DIR:-build-sanitize}
    option=-DKELDA_SANITIZE=ON
fi
jobs=${KELDA_JOBS:-$(nproc)}
if [ ! -f "$build/build.ninja" ]; then
    # The instrumented compile is where the time goes, and clang with the
    # shared precompiled headers (on by default with clang) does it in about
    # half the processor time of g++: one report window's file under
    # ThreadSanitizer took 11.0 s with g++ 12, 8.9 s with clang 14 and 5.7 s
    # with its precompiled header. A tree made before keeps its compiler
    # until removed; CC and CXX choose otherwise.
    if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null && command -v clang >/dev/null; then
        export CC=clang CXX=clang++
    fi
    # Unoptimised with line tables only: the instrumented compile is the slow
    # part (about half the time of -O2 -g), the run is spent in Qt and the
    # server, and a report still names file and line.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG" \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG"
else
    # Picks up tests added since the tree was configured.
    cmake "$build" >/dev/null
fi
if [ $# -gt 0 ]; then
    select=(-R "$1")
elif [ -n "${KELDA_SANITIZE_TESTS:-}" ]; then
    select=(-R "$KELDA_SANITIZE_TESTS")
else
    select=(-L widgets)
fi
# Only the selected test programs and the fixtures they need are built (each
# test is named after its program; the server fixture is a script): an
# instrumented build of the whole tree, benchmarks included, takes far longer
# than the run.
mapfile -t targets < <(ctest --test-dir "$build" -N "${select[@]}" 2>/dev/null |
    sed -n 's/^ *Test *#[0-9]*: //p' | grep -v '^mariadb_')
if [ ${#targets[@]} -eq 0 ]; then
    echo "No test matches ${select[*]}" >&2
    exit 1
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
# Qt and the system libraries keep objects alive until exit by design; leaks
# are not what this build looks for.
# Debian's Qt WebEngine (its Chromium) frees its own objects by a smaller
# type in teardown; that mismatch is theirs and would stop every report
# window's test before it reaches our code.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Qt and the system libraries are not instrumented: their own calls into the
# C library are not checked, since the locks around them cannot be seen; what
# the suppressions name, and why, is in the file.
# The tests start programs (openssl, the server's scripts) from threaded
# processes; the child only runs exec.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=$PWD/scripts/tsan.supp}
# An instrumented program runs several times slower than the plain one, and
# more on a busy machine: the instrumented tree gives each test program a
# longer limit, and Qt Test's watchdog with it (cmake/KeldaTesting.cmake).
ctest --test-dir "$build" "${select[@]}" -j "$jobs" --output-on-failure
