#pragma once
// One test function of the running test program run again in a child
// process, for the checks that stop a program with a fatal message: the
// child's test function sees the environment given and does what must stop
// it; the parent reads how it ended and what it said.
#include <QString>
#include <QStringList>

struct TestChildEnd {
    // Ended by a signal (the abort of a fatal message), not by its own exit.
    bool crashed = false;
    // Its standard error, then its standard output.
    QString output;
};

// `environment` holds "NAME=value" entries added to this program's own.
TestChildEnd RunTestFunctionInChild(const QString& function, const QStringList& environment);
