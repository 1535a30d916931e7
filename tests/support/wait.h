#pragma once
// Waiting in a test for what another thread, another process or the server
// does.
#include <QTest>
#include <limits>

// Turns the event loop until `done` answers true, however long that takes:
// a sanitizer's build on a busy machine runs many times slower than the
// plain one, so no bound here could tell slow from never. A wait for what
// never comes is ended by the test function's own time limit, whose report
// shows this wait on the stack.
template <class Done> bool WaitUntil(Done done) {
    return QTest::qWaitFor(done, std::numeric_limits<int>::max());
}
