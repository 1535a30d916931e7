// A long job's progress as the window sees it, on a real server: a step's
// text that came right after another (and so was held back, the window
// needing no more than the eye follows) reaches the window while the work
// waits in a long statement, not with the work's next step minutes later.
#include "framework/core/job_run.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <QThread>
#include <memory>

class TestJobRun : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;

private slots:
    void initTestCase() { m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("jobrun")); }
    void cleanupTestCase() { m_db.reset(); }

    void heldStepTextReachesTheWindowWhileTheWorkWaits() {
        CxJobRun run(m_db->Connection());
        QString shown;
        bool ended = false;
        connect(&run, &CxJobRun::progressStep, this, [&](const QString& text, int) {
            if (!text.isEmpty())
                shown = text;
        });
        connect(&run, &CxJobRun::finished, this, [&] { ended = true; });
        run.Start(
            [](CxSQL*, CvProgress* progress, CxJobLog*, QString*) {
                progress->Step(QStringLiteral("Клиенты"), 1);
                progress->Step(QStringLiteral("Визиты. Материалы"), 0);
                // A statement that waits until the user stops it.
                while (!progress->IsCancelled())
                    QThread::msleep(5);
                return false;
            },
            QStringLiteral("нет соединения"));
        const bool reached =
            QTest::qWaitFor([&] { return shown == QStringLiteral("Визиты. Материалы"); });
        run.Cancel();
        QVERIFY(QTest::qWaitFor([&] { return ended; }));
        QVERIFY2(reached, qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(TestJobRun)
#include "test_job_run.moc"
