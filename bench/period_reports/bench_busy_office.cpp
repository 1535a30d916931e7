// A busy office: another copy saves a daily report every few seconds while
// the manager builds «Охват за период» (one year, groups and sexes) in turn
// in one window, each build from no work table (a save since the last build
// has left them stale). For each pause between saves it counts the builds
// that said the data kept changing instead of giving a page, and the wait for
// a page (or that refusal), every try included. Then the start of the program
// between two builds: the second finds its work tables.
//
// The lines, for scripts/bench.sh:
//   office<TAB>save every N s<TAB>builds<TAB>refused<TAB>median wait ms<TAB>longest ms<TAB>tries
//   restart<TAB>first build ms<TAB>build after a start ms
//
// Usage: bench_busy_office --socket PATH --database NAME [--builds N]
//                          [--pauses 2,10,30]
#include "bench/common/bench_support.h"
#include "db/mysql_connection.h"
#include "db/schema/cache_tables.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/progress.h"
#include "framework/core/report/rep_run.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "reports/base/core/posh_selection.h"
#include "reports/period/core/field_ids.h"
#include "reports/period/core/rep_ohvat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Counts the tries of a build: a build that runs again says so.
class Tries : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString& text, int) override {
        if (text.startsWith(QStringLiteral("Данные изменились во время формирования отчета")))
            ++tries;
    }
    void EndProgress(const QString&) override {}
    int tries = 1;
};

// Another copy of the program that saves the last day's sheet again and
// again, each save in a transaction of its own: the counts of its visits and
// its check sum.
class Writer {
public:
    Writer(const SQLConnectXML& info, qint64 report) : m_report(report) {
        SQLConnectXML copy = info;
        m_ok = m_sql.Connect(&copy);
    }
    bool Ok() const { return m_ok; }
    bool Save() {
        m_step = -m_step;
        const QString n = QString::number(m_step);
        const QString id = QString::number(m_report);
        return BenchExec(m_sql, QStringLiteral("START TRANSACTION")) &&
               BenchExec(m_sql, QStringLiteral("UPDATE dailyvisits SET nCount=nCount+%1 WHERE "
                                               "nReportID=%2")
                                    .arg(n, id)) &&
               BenchExec(m_sql, QStringLiteral("UPDATE dailyreport SET nCrc=IFNULL(nCrc,0)+%1 "
                                               "WHERE ROWID=%2")
                                    .arg(n, id)) &&
               BenchExec(m_sql, QStringLiteral("COMMIT"));
    }
    // Leaves the sheet as it was found.
    void Restore() {
        if (m_step > 0)
            Save();
    }

private:
    CxMySQL m_sql;
    qint64 m_report;
    int m_step = -1;
    bool m_ok = false;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Q_INIT_RESOURCE(default_config);
    BenchTarget bench;
    int builds = 6;
    QList<int> pauses{2, 10, 30};
    const QStringList args = app.arguments();
    if (!ReadBenchOptions(
            args, 1, &bench,
            {{"--builds", BenchNumber(&builds, 1)}, {"--pauses", [&](const QString& value) {
                                                         pauses.clear();
                                                         for (const QString& p : value.split(u','))
                                                             pauses << std::max(1, p.toInt());
                                                     }}}))
        return 1;
    if (!UseDefaultConfiguration())
        return BenchFail(QStringLiteral("the default configuration does not read"));
    KDRepPresetEx2 preset;
    preset.Title = QStringLiteral("Группы и пол");
    preset.SumRows.SetIDs({kRFRiskGroup, kRFSex});
    preset.SumCols2.SetIDs({kRFClients, kRFUniqClients, kRFVisits});
    CurrentConfiguration()->GetCurrentLanguage()->KDReportPresets2.AddCopy(preset);

    const SQLConnectXML info = BenchServerInfo(bench.socket, bench.database);
    CxMySQL sql;
    SQLConnectXML copy = info;
    if (!sql.Connect(&copy))
        return BenchFail(QStringLiteral("cannot open ") + bench.database);
    CTarvikApp::SetProfileManager(
        new CxSQLProfileManager(&sql, QStringLiteral("profiles"), QStringLiteral("root")));
    // The build's own connection, as a report window's run has.
    CxMySQL own;
    copy = info;
    QString error;
    if (!own.Connect(&copy) || !CRepRun::PrepareBuildSession(&own, &error))
        return BenchFail(QStringLiteral("the build's connection: ") + error);
    const QList<qint64> last = ColumnOfNumbers(
        sql, QStringLiteral("SELECT ROWID FROM dailyreport WHERE ROWID IN (SELECT nReportID FROM "
                            "dailyvisits) ORDER BY dDate DESC,ROWID DESC LIMIT 1"));
    const QList<qint64> year =
        ColumnOfNumbers(sql, QStringLiteral("SELECT YEAR(MAX(dDate)) FROM dailyreport"));
    if (last.isEmpty() || year.isEmpty())
        return BenchFail(QStringLiteral("the database has no daily reports"));
    QList<long> ids;
    if (!PoshPointsOfType(&sql, -1, ids, &error))
        return BenchFail(QStringLiteral("service points: ") + error);
    QMap<long, QString> points;
    for (long id : std::as_const(ids))
        points.insert(id, QString::number(id));

    // One build in turn: its wait in ms, its tries, and whether it gave a
    // page.
    // The report's window, built again and again as a manager does.
    auto window = std::make_unique<CRep_OhvatZaPeriod>();
    const auto build = [&](int* tries, bool* refused) {
        CRep_OhvatZaPeriod& doc = *window;
        doc.GetPresetList().Fill(-1);
        doc.GetPresetList().SelectByName(QStringLiteral("Группы и пол"));
        doc.SetSQL(&own);
        doc.Params().from = QDate(year.first(), 1, 1);
        doc.Params().to = QDate(year.first(), 12, 31);
        doc.Params().points = points;
        Tries progress;
        QElapsedTimer t;
        t.start();
        doc.Build(&progress);
        const double ms = t.nsecsElapsed() / 1e6;
        *tries = progress.tries;
        *refused = doc.GetHTML().contains(QStringLiteral("во время каждой попытки"));
        if (!*refused && !doc.GetHTML().contains(QStringLiteral("class=\"rep\"")))
            std::fprintf(stderr, "no page:\n%s\n", qPrintable(doc.GetHTML().left(2000)));
        return ms;
    };

    // A start of the program between two builds.
    {
        DropCacheTables(&sql);
        int tries = 0;
        bool refused = false;
        const double first = build(&tries, &refused);
        CxMySQL start;
        copy = info;
        if (!start.Connect(&copy))
            return BenchFail(QStringLiteral("the start's connection"));
        CSQLDBUpdater updater;
        if (!updater.Run(&start))
            return BenchFail(QStringLiteral("the start's schema check"));
        const double second = build(&tries, &refused);
        std::printf("restart\t%.0f\t%.0f\n", first, second);
        std::fflush(stdout);
    }

    for (const int pause : std::as_const(pauses)) {
        window = std::make_unique<CRep_OhvatZaPeriod>();
        Writer writer(info, last.first());
        if (!writer.Ok())
            return BenchFail(QStringLiteral("the writer's connection"));
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        std::atomic<int> saves{0};
        std::thread saving([&] {
            std::unique_lock lock(mutex);
            while (!wake.wait_for(lock, std::chrono::seconds(pause), [&] { return stop; }))
                if (writer.Save())
                    ++saves;
        });
        QList<double> waits;
        int refusedBuilds = 0, allTries = 0;
        // At least three saves meanwhile, however long the pause.
        int built = 0;
        for (; built < builds || (saves.load() < 3 && built < 10 * builds); ++built) {
            int tries = 0;
            bool refused = false;
            DropCacheTables(&sql);
            waits << build(&tries, &refused);
            allTries += tries;
            refusedBuilds += refused ? 1 : 0;
        }
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        saving.join();
        writer.Restore();
        std::printf("office\t%d\t%d\t%d\t%.0f\t%.0f\t%.2f\t%d saves\n", pause, built, refusedBuilds,
                    Median(waits), *std::max_element(waits.begin(), waits.end()),
                    double(allTries) / built, saves.load());
        std::fflush(stdout);
    }
    return 0;
}
