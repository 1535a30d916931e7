// How the window answers while a long job runs, as the user meets it: the
// «Экспорт данных в формате CSV», «Передача данных», «Тестирование базы
// данных», backup, restore, «Прием данных», «Оптимизация базы данных»,
// «Выгрузка в dbf формате», old-archive restore, organisation removal and
// «Объединение организаций» wizards run their jobs on a generated database
// (build/bin/kelda_datagen), and the program measures the longest time the
// window's event loop could not run during the job (a timer ticking every
// 10 ms; its longest gap), a typical block (the median and 95th percentile of
// the gaps a user notices, BlockWatch) and the job's length; then each job runs again and
// is stopped («Отмена») at a quarter, half and three quarters of that
// length, and the program gives the latest end after a stop (the removal and
// the merge, which change the data for good, are stopped after 1, 3, 9...
// seconds until a run ends first). The restore goes into a database of its
// own, made from the backup the bench has just written; the package the bench
// exported is received by a fresh database of another organisation for each
// run, and for the removal and the merge; the old archive (of
// --archive-visits visit cells, written by bench_exchange) is restored into
// the restore's database. The folder an export opens at its end is not
// opened (the desktop's file manager is no part of the job). The merge's
// page before its run, which reads what the merge would do, is timed too:
// the window's longest block until its plan shows, and so is the restore's
// file page, which reads the whole backup to tell what it holds.
//
// Usage: bench_job_window [--socket PATH] [--database NAME] [--archive-visits N]
//                         [--only JOB[,JOB...]] [--stops PART[,PART...]]
//   --only  csv, export, tests, backup, restore, import, optimisation, dbf,
//           archive, removal, merge: only these jobs (a restore still writes
//           its backup, an import, removal or merge its package, untimed)
//   --stops where the stopped runs stop, as parts of the whole job
//           (0.25,0.5,0.75)
// KELDA_BENCH_PROBE_MS=N prints the window's stack at every block over N ms.
// Run it with QT_QPA_PLATFORM=offscreen (scripts/bench.sh --only window).
#include "bench/common/bench_support.h"
#include "bench/common/block_probe.h"
#include "bench/common/block_watch.h"
#include "db/mysql_connection.h"
#include "db/schema/schema_steps.h"
#include "exchange/transfer/exchange_helper.h"
#include "exchange/widgets/dbf_out.h"
#include "exchange/widgets/export_csv.h"
#include "exchange/widgets/org_wizards.h"
#include "exchange/widgets/restore_converter_kelda1.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/exchange/exchange_wizards.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/maintenance/optimize_db_dialog.h"
#include "framework/widgets/maintenance/test_db_dialog.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/wizard/backup_wizard.h"
#include "framework/widgets/wizard/restore_wizard.h"
#include "tests/support/wizard_run.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
// The event loop's heartbeat: a user's click waits at most this long when
// the window is free.
constexpr int kTickMs = 10;
// The longest the bench waits for a job's page to offer its run.
constexpr int kPageLimitMs = 5 * 60 * 1000;
// The longest the bench waits for a job: the CSV export of 4,000,000 visits
// on a busy machine runs past the tests' five minutes.
constexpr int kJobLimitMs = 60 * 60 * 1000;

struct JobFigures {
    double blocked = 0;    // ms, the longest gap between two ticks
    double blockedAt = 0;  // ms from the job's start to the end of that gap
    double typical = 0;    // ms, the median of the blocks a user notices
    double typical95 = 0;  // ms, their 95th percentile
    double own = 0;        // ms, the longest block less its waits for a processor
    double ran = 0;        // ms the window's thread ran in the longest block
    double mostRan = 0;    // ms, the most it ran in any one block
    double total = 0;      // ms, the job
    double afterStop = -1; // ms from the stop to the job's end
    bool ok = false;
};

// The base connection, through which a run waits for the server to finish
// the undo a stopped job left to it, so each run starts on a quiet server.
CxSQL* g_server = nullptr;

void WaitForQuietServer() {
    if (!g_server)
        return;
    for (;;) {
        const QList<qint64> busy = ColumnOfNumbers(
            *g_server, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                      "ID<>CONNECTION_ID() AND COMMAND<>'Sleep' AND "
                                      "COMMAND<>'Daemon'"));
        if (busy.value(0) == 0)
            return;
        QThread::msleep(50);
    }
}

// The watch's figures into the job's; its length is the watch's.
void TakeBlocks(BlockWatch& watch, JobFigures* f) {
    f->total = watch.Elapsed();
    const BlockFigures b = watch.Stop();
    f->blocked = b.longest;
    f->blockedAt = b.longestAt;
    f->typical = b.median;
    f->typical95 = b.p95;
    f->own = b.longestOwn;
    f->ran = b.longestRan;
    f->mostRan = b.mostRan;
}

// Runs the wizard's job (its path chooser set to `path` first), stopping it
// after `stopAfterMs` when that is not negative.
JobFigures TimeJob(CWizardDlg& wizard, const QString& path, double stopAfterMs) {
    WaitForQuietServer();
    JobFigures f;
    wizard.show();
    if (auto* chooser = wizard.findChild<CxFileEdit*>())
        chooser->SetPath(path);
    // A page that reads the file chosen (a backup's whole checksum) tells
    // what it holds before it lets the user on.
    if (!WaitFileChecked(wizard, kPageLimitMs))
        return f;
    while (wizard.CurrentPage() != wizard.GetProcessorPage())
        if (!wizard.Next())
            return f;
    // A page that reads what the run will do first (a package's contents)
    // offers the run once it has.
    if (!QTest::qWaitFor([&wizard] { return wizard.GetProcessorPage()->IsValid(); }, kPageLimitMs))
        return f;
    BlockWatch watch(kTickMs);
    QElapsedTimer sinceStop;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        sinceStop.start();
        wizard.Cancel();
    });
    if (stopAfterMs >= 0)
        stop.start(int(stopAfterMs));
    watch.Start();
    f.ok = wizard.Run() && WaitWizardJob(&wizard, kJobLimitMs) && wizard.Succeeded();
    TakeBlocks(watch, &f);
    if (sinceStop.isValid())
        f.afterStop = sinceStop.nsecsElapsed() / 1e6;
    stop.stop();
    wizard.hide();
    return f;
}

// Where in a job the stopped runs stop, as parts of the whole job's length.
QList<double> g_stops = {0.25, 0.5, 0.75};

// The worst of the stopped runs: the longest block, the latest end after its
// stop (and where that stop came), and whether every one of them stopped.
struct StoppedFigures {
    double blocked = 0;
    double blockedAt = 0;
    double ran = 0;     // ms the window's thread ran in that block
    double mostRan = 0; // ms, the most it ran in any one block
    double afterStop = -1;
    double worstStop = 0;
    bool allStopped = true;

    // Takes in a run stopped at `stop` (where it stopped, in the caller's
    // measure).
    void Add(const JobFigures& run, double stop) {
        if (run.blocked > blocked) {
            blocked = run.blocked;
            blockedAt = run.blockedAt;
            ran = run.ran;
        }
        mostRan = std::max(mostRan, run.mostRan);
        if (run.afterStop > afterStop) {
            afterStop = run.afterStop;
            worstStop = stop;
        }
        allStopped = allStopped && !run.ok;
    }
};

void Print(const char* what, const JobFigures& whole, const StoppedFigures& stopped) {
    std::printf("job\t%s\t%.0f\t%.0f\t%.0f\t%.0f\t%s\t%.0f\t%.0f\t%.2f\t%.0f\t%.0f\t%.0f\t%.0f\t%."
                "0f\t%.0f\t%.0f\n",
                what, whole.blocked, whole.total, stopped.blocked, stopped.afterStop,
                whole.ok && stopped.allStopped ? "ok" : "not as expected", whole.blockedAt,
                stopped.blockedAt, stopped.worstStop, whole.typical, whole.typical95, whole.own,
                whole.ran, stopped.ran, whole.mostRan, stopped.mostRan);
    std::fflush(stdout);
}

// Runs a job whole, then again stopped at each of g_stops.
void Bench(const char* what, const std::function<std::unique_ptr<CWizardDlg>()>& make,
           const QString& path) {
    const JobFigures whole = TimeJob(*make(), path, -1);
    StoppedFigures worst;
    for (const double part : std::as_const(g_stops)) {
        const JobFigures run = TimeJob(*make(), path, whole.total * part);
        std::fprintf(stderr,
                     "%s stopped at %.2f: ended %.0f ms after the stop, longest block %.0f ms\n",
                     what, part, run.afterStop, run.blocked);
        worst.Add(run, part);
    }
    Print(what, whole, worst);
}

// The merge's page before the run: the longest block of the window from the
// page's coming into view until the plan it shows has been read, and how long
// that took.
void BenchMergeSummary(const std::function<std::unique_ptr<CMergeOrgsWizard>()>& make) {
    WaitForQuietServer();
    std::unique_ptr<CMergeOrgsWizard> wizard = make();
    wizard->show();
    JobFigures f;
    BlockWatch watch(kTickMs);
    QEventLoop loop;
    QObject::connect(wizard.get(), &CMergeOrgsWizard::planRead, &loop, &QEventLoop::quit);
    watch.Start();
    while (wizard->CurrentPage() != wizard->GetProcessorPage())
        if (!wizard->Next())
            return;
    if (wizard->IsReadingPlan())
        loop.exec();
    TakeBlocks(watch, &f);
    f.ok = wizard->CanRun();
    wizard->hide();
    // Nothing to stop: the stopped columns stay empty.
    Print("organisations merge: the page's plan", f, StoppedFigures());
}

// The restore's file page: the window's longest block from the choice of the
// file until the page has told what it holds (it reads the whole backup to
// say so) and the user has gone on.
void BenchFilePage(const char* what, const std::function<std::unique_ptr<CWizardDlg>()>& make,
                   const QString& path) {
    WaitForQuietServer();
    std::unique_ptr<CWizardDlg> wizard = make();
    wizard->show();
    JobFigures f;
    BlockWatch watch(kTickMs);
    watch.Start();
    if (auto* chooser = wizard->findChild<CxFileEdit*>())
        chooser->SetPath(path);
    f.ok = WaitFileChecked(*wizard, kPageLimitMs) && wizard->Next();
    TakeBlocks(watch, &f);
    wizard->hide();
    // Nothing to stop: the stopped columns stay empty.
    Print(what, f, StoppedFigures());
}

// A job that changes the data for good once it ends (the removal and the
// merge of organisations) cannot run whole first: it is stopped after 1, 3,
// 9... seconds until a run ends before its stop, which is the whole job.
void BenchUntilDone(const char* what, const std::function<std::unique_ptr<CWizardDlg>()>& make) {
    StoppedFigures worst;
    bool stopped = false;
    for (double stopAt = 1000;; stopAt *= 3) {
        const JobFigures run = TimeJob(*make(), QString(), stopAt);
        if (run.afterStop < 0) {
            // A job shorter than the first stop was never stopped.
            if (!stopped)
                worst.allStopped = false;
            worst.worstStop /= run.total;
            Print(what, run, worst);
            return;
        }
        std::fprintf(stderr,
                     "%s stopped after %.0f ms: ended %.0f ms after the stop, longest "
                     "block %.0f ms\n",
                     what, stopAt, run.afterStop, run.blocked);
        stopped = true;
        worst.Add(run, stopAt);
    }
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelda2"));
    Q_INIT_RESOURCE(default_config);
    const QStringList args = app.arguments();
    BenchTarget bench;
    qint64 archiveVisits = 1000000;
    QStringList only;
    const bool read =
        ReadBenchOptions(args, 1, &bench,
                         {{"--archive-visits", BenchNumber(&archiveVisits)},
                          {"--only", [&](const QString& value) { only = value.split(u','); }},
                          {"--stops", [](const QString& value) {
                               g_stops.clear();
                               for (const QString& part : value.split(u','))
                                   g_stops << part.toDouble();
                           }}});
    if (!read)
        return BenchFail(QStringLiteral("usage: bench_job_window [--socket PATH] "
                                        "[--database NAME] [--archive-visits N] [--only JOB,...] "
                                        "[--stops PART,...]"));
    if (!UseDefaultConfiguration())
        return BenchFail(QStringLiteral("the configuration does not read"));
    QDate last;
    QString failed;
    CxMySQL* sql = OpenGeneratedBase(bench.socket, bench.database, &last, &failed);
    if (!sql)
        return BenchFail(failed);
    g_server = sql;
    SetMessageAnswerer([](CxAskKind, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    });
    SetExternalOpener([](const QUrl&) { return true; });
    QTemporaryDir dir;
    if (!dir.isValid())
        return BenchFail(QStringLiteral("no temporary folder"));
    // With KELDA_BENCH_PROBE_MS set, a block longer than that prints the
    // window's stack.
    CBlockProbe probe;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&probe] { probe.Beat(); });
    if (probe.IsOn())
        beat.start(kTickMs);
    std::printf("what\tlongest block ms\tjob ms\tlongest block stopped ms\tlatest end after a "
                "stop ms\toutcome\tlongest block at ms\tlongest block stopped at ms\tthat "
                "latest stop at part\ttypical block: median ms\t95th percentile ms (of the "
                "blocks over %.0f ms)\tlongest block less its waits for a processor ms\tthe "
                "window's thread ran in it ms\tran in the longest block stopped ms\tthe most it "
                "ran in one block ms\tthe most in one block stopped ms\n",
                kNoticedBlockMs);

    const auto wanted = [&only](const char* job) {
        return only.isEmpty() || only.contains(QLatin1String(job));
    };
    // A job another one needs the file of runs once untimed when it is not
    // wanted itself.
    const auto runOrMake = [](bool timed, const char* what,
                              const std::function<std::unique_ptr<CWizardDlg>()>& make,
                              const QString& path) {
        if (timed)
            Bench(what, make, path);
        else
            TimeJob(*make(), path, -1);
    };

    if (wanted("csv"))
        Bench(
            "CSV export", [sql] { return std::make_unique<CExportCSV>(nullptr, sql); },
            dir.filePath(QStringLiteral("csv")));
    CKeldaSQLImportWizard_Helper helper;
    if (wanted("export") || wanted("import") || wanted("removal") || wanted("merge"))
        runOrMake(
            wanted("export"), "package export",
            [sql, &helper] { return std::make_unique<CSQLExportWizardDlg>(&helper, sql); },
            dir.filePath(QStringLiteral("bench.k2x")));
    if (wanted("tests"))
        Bench(
            "database tests", [sql] { return std::make_unique<CTestDBDlg>(sql); }, QString());
    const QString backup = dir.filePath(QStringLiteral("bench.k2backup"));
    if (wanted("backup") || wanted("restore"))
        runOrMake(
            wanted("backup"), "backup", [sql] { return std::make_unique<CSQLBackupWizard>(sql); },
            backup);

    // The restores replace a database of their own.
    const QString target = bench.database + QStringLiteral("_restored");
    if (!BenchExec(*sql, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(target)) ||
        !BenchExec(*sql, QStringLiteral("CREATE DATABASE `%1`").arg(target)))
        return BenchFail(QStringLiteral("the restore's database was not made"));
    CxMySQL restored;
    SQLConnectXML info = BenchServerInfo(bench.socket, target);
    if (!restored.Connect(&info))
        return BenchFail(QStringLiteral("the restore's database does not open"));
    const auto makeRestore = [&restored] {
        auto wizard = std::make_unique<CSQLRestoreWizard>(&restored);
        wizard->SetSchemaVersion(kCurrentSchemaVersion);
        return wizard;
    };
    if (wanted("restore")) {
        BenchFilePage("restore: the file page's check", makeRestore, backup);
        Bench("restore", makeRestore, backup);
    }

    // The package exported above, received by another organisation: a
    // database of its own, made anew for each run.
    if (wanted("import")) {
        const QString receiver = bench.database + QStringLiteral("_received");
        std::unique_ptr<CxMySQL> received;
        QString made;
        Bench(
            "package import",
            [&]() -> std::unique_ptr<CWizardDlg> {
                received.reset();
                received = std::make_unique<CxMySQL>();
                // The drop waits for the undo of the run stopped before.
                WaitForQuietServer();
                if (!DropBenchDatabase(bench.socket, receiver) ||
                    !CreateBenchDatabase(received.get(), bench.socket, receiver, &made) ||
                    !BenchExec(*received,
                               QStringLiteral("INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES "
                                              "(0,'BENCH-HQ','Bench HQ')")))
                    std::fprintf(stderr, "the receiving database: %s\n", qPrintable(made));
                return std::make_unique<CSQLImportWizardDlg>(&helper, received.get());
            },
            dir.filePath(QStringLiteral("bench.k2x")));
        received.reset();
        DropBenchDatabase(bench.socket, receiver);
    }

    // The removal and the merge of the organisation whose package another
    // one received: its data (as much as the database's) received whole
    // again for each, untimed.
    if (wanted("removal") || wanted("merge")) {
        const QString receiver = bench.database + QStringLiteral("_orgs");
        auto received = std::make_unique<CxMySQL>();
        const auto receive = [&]() -> int {
            QString made;
            if (!DropBenchDatabase(bench.socket, receiver) ||
                !CreateBenchDatabase(received.get(), bench.socket, receiver, &made) ||
                !BenchExec(*received,
                           QStringLiteral("INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES "
                                          "(0,'BENCH-HQ','Bench HQ')"))) {
                std::fprintf(stderr, "the receiving database: %s\n", qPrintable(made));
                return -1;
            }
            CSQLImportWizardDlg import(&helper, received.get());
            if (!TimeJob(import, dir.filePath(QStringLiteral("bench.k2x")), -1).ok)
                return -1;
            return int(ColumnOfNumbers(*received, QStringLiteral("SELECT MAX(ROWID) FROM orginf"))
                           .value(0, -1));
        };
        if (wanted("removal")) {
            const int org = receive();
            if (org <= 0)
                return BenchFail(QStringLiteral("the package was not received"));
            BenchUntilDone("organisation removal", [&received, org] {
                return std::make_unique<CRemoveOrgWizard>(org, QStringLiteral("BENCH"), nullptr,
                                                          received.get());
            });
        }
        if (wanted("merge")) {
            if (receive() <= 0)
                return BenchFail(QStringLiteral("the package was not received"));
            BenchMergeSummary([&received] {
                return std::make_unique<CMergeOrgsWizard>(nullptr, received.get());
            });
            BenchUntilDone("organisations merge", [&received] {
                return std::make_unique<CMergeOrgsWizard>(nullptr, received.get());
            });
        }
        received.reset();
        DropBenchDatabase(bench.socket, receiver);
    }

    if (wanted("optimisation"))
        Bench(
            "optimisation", [sql] { return std::make_unique<COptimizeDBDlg>(sql); }, QString());

    if (wanted("dbf")) {
        // The first export builds the report work tables that the later ones
        // find: timed on its own, then the export as it mostly runs.
        const auto make = [sql] { return std::make_unique<CDBFOut>(nullptr, sql); };
        const QString path = dir.filePath(QStringLiteral("dbf"));
        Print("dbf export, work tables built", TimeJob(*make(), path, -1), StoppedFigures{});
        Bench("dbf export", make, path);
    }

    // An archive of the previous program, written by bench_exchange, restored
    // into the restore's database.
    if (wanted("archive")) {
        const QString archive = dir.filePath(QStringLiteral("kldbkp.1.bkz"));
        const QString mapping = dir.filePath(QStringLiteral("dir3converter.txt"));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_exchange"),
                     {QStringLiteral("archive"), QStringLiteral("--visits"),
                      QString::number(archiveVisits), QStringLiteral("--out"), archive,
                      QStringLiteral("--mapping"), mapping});
        if (!writer.waitForFinished(-1) || writer.exitCode() != 0)
            return BenchFail(QStringLiteral("the old archive was not written"));
        Bench(
            "old archive restore",
            [&restored, &mapping] {
                auto wizard = std::make_unique<CSQLRestoreWizard>(&restored);
                wizard->SetSchemaVersion(kCurrentSchemaVersion);
                auto* page = new CSQLRestoreWizard_Converter_Kelda1;
                page->Converter().SetMappingFilePath(mapping);
                wizard->AddConverter(page);
                return wizard;
            },
            archive);
    }
    restored.Close();
    DropBenchDatabase(bench.socket, target);
    return 0;
}
