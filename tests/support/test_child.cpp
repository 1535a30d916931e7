#include "test_child.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

TestChildEnd RunTestFunctionInChild(const QString& function, const QStringList& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(u'=');
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    // Qt Test attaches a debugger to a crashing test program to print its
    // threads. What is read here is the program's own message; the attach
    // adds nothing to it and its time grows with the machine's load and the
    // size of the program (a sanitizer's most), up to outlasting the test.
    env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {function});
    TestChildEnd end;
    // Until it ends, however slowly: the test's own time limit is the guard
    // against a child that never does.
    if (!child.waitForFinished(-1)) {
        end.output = child.errorString();
        return end;
    }
    end.crashed = child.exitStatus() == QProcess::CrashExit;
    end.output = QString::fromUtf8(child.readAllStandardError() + child.readAllStandardOutput());
    return end;
}
