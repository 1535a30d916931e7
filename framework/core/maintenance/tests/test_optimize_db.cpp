// Optimisation keeps every row, goes on past a table the server cannot
// optimise and names it by what it holds, never by its SQL name.
#include "framework/core/maintenance/optimize_db.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"

#include <QTest>

// Runs OptimizeDB on a SchemaTestDatabase and checks what it logs and reports, its progress
// counts, and that the rows it optimises keep their contents.
class TestOptimizeDB : public QObject {
    Q_OBJECT

    class Stop : public CvProgress {
    public:
        void BeginProgress(const QString&, int) override {}
        void SetRange(int count, const QString&) override { range = count; }
        void Step(const QString& = QString(), int = 1) override { ++steps; }
        void EndProgress(const QString&) override {}
        // Cancels once Step has been called stopAt times; the default is never reached, so a run
        // ends normally.
        bool IsCancelled() const override { return steps >= stopAt; }
        int range = 0, steps = 0, stopAt = 1 << 30;
    };

private slots:
    void init() {
        SetTableCaptionLookup([](const QString& table) {
            // Only two tables have a caption here; every other table gets an empty one.
            return table == QLatin1String("towns") ? QStringLiteral("Города")
                   : table == QLatin1String("m_broken") ? QStringLiteral("Сломанные данные")
                                                        : QString();
        });
    }
    void cleanup() {
        // An empty lookup undoes what init installed, so a later test sees no captions from this
        // one.
        SetTableCaptionLookup({});
        CTarvikApp::ClearErrorMessages();
    }

    void optimisesEveryTable() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("INSERT INTO towns VALUES (1,0,'Город','Город')"));
        // A table whose name starts with _cache_ must be skipped, which is why the range below is
        // one less than the schema's table count.
        db.Exec(QStringLiteral("CREATE TABLE _cache_fast (n INT) ENGINE=MyISAM"));
        const int tables =
            db.Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                     "WHERE TABLE_SCHEMA=DATABASE()"))
                .toInt();
        Stop progress;
        CvRunLogLines log;
        QString error;
        QVERIFY2(OptimizeDB(db.Connection(), &progress, &log, &error), qPrintable(error));
        QCOMPARE(progress.range, tables - 1); // not the work table
        // The tables without a caption read as one.
        QCOMPARE(log.lines, (QStringList{"Служебные данные: готово", "Города: готово"}));
        QCOMPARE(db.Rows(QStringLiteral("SELECT * FROM towns")), QStringLiteral("1|0|Город|Город"));
    }

    void failuresAreNamed() {
        SchemaTestDatabase db;
        db.Exec(QStringLiteral("CREATE TABLE m_part (n INT) ENGINE=MyISAM"));
        // This makes a merge table whose one underlying table is then dropped. The server cannot
        // optimise it, while every other table still can be optimised.
        db.Exec(QStringLiteral("CREATE TABLE m_broken (n INT) ENGINE=MRG_MyISAM UNION=(m_part)"));
        db.Exec(QStringLiteral("DROP TABLE m_part"));
        Stop progress;
        CvRunLogLines log;
        QString error;
        QVERIFY(!OptimizeDB(db.Connection(), &progress, &log, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Сломанные данные: ")), qPrintable(error));
        QCOMPARE(progress.steps, progress.range); // the others were done
        QVERIFY(log.lines.contains(QStringLiteral("Города: готово")));
        QVERIFY(log.lines.last().startsWith(QStringLiteral("error: Сломанные данные")));

        progress = Stop();
        // With stopAt 3, the third Step makes IsCancelled true, and OptimizeDB stops at its check
        // before the fourth table, so exactly three steps are counted. The null log checks that a
        // run without a log works.
        progress.stopAt = 3;
        QVERIFY(!OptimizeDB(db.Connection(), &progress, nullptr, &error));
        QCOMPARE(progress.steps, 3);
    }
};

QTEST_GUILESS_MAIN(TestOptimizeDB)
#include "test_optimize_db.moc"
