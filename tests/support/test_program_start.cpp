// Programs started (QProcess) while another thread takes work handed over
// under a QMutex: each program runs and ends with its own exit code, and the
// work made before a start reaches the other thread whole. Under the thread
// sanitizer (scripts/sanitize-threads.sh) a start whose child shared this
// process's memory made the next hand-over read as a race every time
// (tests/support/sanitizer_spawn.cpp).
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <deque>
#include <memory>
#include <thread>

class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void handOverAfterAStart() {
        constexpr int kStarts = 5;
        QMutex lock;
        std::deque<std::unique_ptr<int>> work;
        QSemaphore handed;
        int sum = 0;
        std::thread taker([&] {
            for (int taken = 0; taken < kStarts; ++taken) {
                handed.acquire();
                std::unique_ptr<int> next;
                {
                    QMutexLocker locked(&lock);
                    next = std::move(work.front());
                    work.pop_front();
                }
                sum += next ? *next : -1000;
            }
        });
        int handedOver = 0;
        // A failed check still lets the taker end.
        auto joined = qScopeGuard([&] {
            for (; handedOver < kStarts; ++handedOver) {
                QMutexLocker locked(&lock);
                work.push_back(nullptr);
                handed.release();
            }
            taker.join();
        });
        for (int i = 1; i <= kStarts; ++i) {
            auto value = std::make_unique<int>(i);
            QProcess program;
            program.start(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("exit %1").arg(i)});
            QVERIFY(program.waitForFinished(-1));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), i);
            QMutexLocker locked(&lock);
            work.push_back(std::move(value));
            handed.release();
            ++handedOver;
        }
        joined.dismiss();
        taker.join();
        QCOMPARE(sum, kStarts * (kStarts + 1) / 2);
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "test_program_start.moc"
