// Measures the build of every report work table on a generated database,
// each beside one hand-written aggregate query that gives the same headline
// figure straight from the data tables (the figures are compared too), for
// a period of one year and of three years; then the run that finds every
// table built (the second build of a report over unchanged data).
//
// Usage: bench_worktables --socket PATH [--database NAME] [--generate VISITS]
//                         [--runs N] [--prepare]
//   --generate makes the database anew (current schema, VISITS visit lines
//   over 2013-2015); without it the database must hold such data already
//   (for example one the project's data generator made). The periods are
//   the last year the daily reports reach and the three years up to it. Each table is
//   made N times (3 by default) from nothing; the medians are shown. --prepare only
//   makes the tables of one year and leaves them, to study their queries.
#include "bench/common/bench_support.h"
#include "data_generator.h"
#include "db/mysql_connection.h"
#include "db/schema/cache_tables.h"
#include "db/schema/creation_script.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "reports/base/core/fast_tables.h"
#include "reports/base/core/posh_selection.h"
#include "reports/base/core/rep_base_data.h"
#include "reports/base/core/rep_config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Flattens a result into one string so two queries can be compared as text: cells are joined by
// '|', rows by ';', and a NULL cell becomes the word NULL. For example, rows (3,5) and (4,NULL)
// give "3|5;4|NULL". An empty result gives an empty string. The loop fetches every row, so the
// result is used up.
QString Rows(CxResult res) {
    QStringList rows;
    while (res.FetchRow()) {
        QStringList cells;
        for (int i = 0; i < res.FieldsCount(); ++i)
            cells << (res.IsNull(i) ? QStringLiteral("NULL") : res.SFieldValue(i));
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

// Converts the timer's nanoseconds to milliseconds without stopping it, so it can be read more
// than once. For example, 2,500,000 ns gives 2.5.
double Ms(QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// One work table under test. build runs the report code. figure is then run against the built
// table and reference against the data tables. When the two Rows strings are equal, the build
// agrees with the data.
struct Measure {
    // The label printed in the table column. For the summary and regular-client tables it is a
    // pattern with <from>/<to>/<y> and not the real name, which is why build returns the name.
    QString table;
    std::function<QString()> build; // builds the table, answers its name
    QString figure;                 // the headline from the table ({T} its name)
    QString reference;              // the same figure from the data tables
};

// Collects configured material group ids as a comma list for SQL IN. Entries with group 0 are
// skipped. The flag chooses between ids that have every bit of the mask 458752 set (consultations)
// and ids that do not. A nonzero onlyGroup keeps only that group, for example 510. When nothing
// matches, the list is "-1", so "IN (-1)" is still valid SQL and not an empty "IN ()".
QString CodesOfGroups(bool consultations, long onlyGroup = 0) {
    QStringList codes;
    for (const RepMatGroup& g : RepConfig::MaterialGroups()) {
        if (g.group == 0 || ((g.id & 458752) == 458752) != consultations)
            continue;
        if (onlyGroup && g.group != onlyGroup)
            continue;
        codes << QString::number(g.id);
    }
    return codes.isEmpty() ? QStringLiteral("-1") : codes.join(u',');
}

// The SQL identity of a person. It takes the upper-cased client code up to its first backtick, or
// the whole code when there is none. When bNewCode is false it appends a backtick and the row id.
// For example, code "ab`x" with bNewCode 1 gives "AB", and with bNewCode 0 and ROWID 7 gives
// "AB`7". The reference queries pair it with birth year and sex to count distinct persons.
const char* kKey = "CONCAT(UPPER(LEFT(cd.cClientCode,IF(LOCATE('`',cd.cClientCode),LOCATE('`',"
                   "cd.cClientCode)-1,255))),IF(cd.bNewCode,'',CONCAT('`',cd.ROWID)))";

// The risk group of each client with visits on {TO}: its latest record up to
// that day, else its earliest record, else 0.
const char* kTypeOnDate =
    "SELECT c.nClientID,IFNULL(t.nClientType,0) AS g FROM (SELECT DISTINCT dv.nClientID FROM "
    "dailyvisits dv JOIN dailyreport dr ON dr.ROWID=dv.nReportID WHERE dr.dDate IS NOT NULL) c "
    "LEFT JOIN (SELECT nClientID,nClientType FROM (SELECT nClientID,nClientType,ROW_NUMBER() "
    "OVER (PARTITION BY nClientID ORDER BY dDate<={TO} DESC,IF(dDate<={TO},dDate,NULL) DESC,"
    "dDate,ROWID DESC) AS rn FROM clientdatachanges WHERE dDate IS NOT NULL) x WHERE rn=1) t ON "
    "t.nClientID=c.nClientID";
} // namespace

// The run goes in this order: options, then the database (generated or opened), then the points
// and the last year. For each period, every measure is built runs times and the medians are
// printed, followed by one build over the tables left in place. The fast tables are handled the
// same way after that. The exit code is 1 for bad options, 2 when any figure differs, and 0 when
// all agree. Other failures go through BenchFail.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Q_INIT_RESOURCE(default_config);
    BenchTarget bench;
    bench.database = QStringLiteral("kelda_bench_reports");
    long generate = 0;
    int runs = 3;
    bool prepareOnly = false;
    QStringList args = app.arguments();
    // removeAll answers how many copies it took out, so any occurrence sets the flag, and
    // ReadBenchOptions never sees it.
    if (args.removeAll(QStringLiteral("--prepare")))
        prepareOnly = true; // makes the tables of one year and stops, to study them
    if (!ReadBenchOptions(
            args, 1, &bench,
            {{"--generate", BenchNumber(&generate)}, {"--runs", BenchNumber(&runs, 1)}}))
        return 1;
    // Loaded before RepConfig is read by CodesOfGroups or the report objects.
    if (!UseDefaultConfiguration())
        return BenchFail(QStringLiteral("the default configuration does not read"));

    // The server info comes from the socket alone. Only the branch that opens an existing database
    // adds the database name to it. Generation hands the socket to CreateBenchDatabase directly.
    SQLConnectXML info = BenchServerInfo(bench.socket);
    CxMySQL sql;
    // Any positive --generate recreates the database before filling it. Ms is divided by 1000 so
    // the time prints in seconds.
    if (generate > 0) {
        QString error;
        if (!CreateBenchDatabase(&sql, bench.socket, bench.database, &error))
            return BenchFail(error);
        QElapsedTimer t;
        t.start();
        if (!GenerateReportData(&sql, generate, &error))
            return BenchFail(error);
        std::printf("generated in %.1f s\n", Ms(t) / 1000);
    } else {
        info.put_Database(bench.database);
        if (!sql.Connect(&info))
            return BenchFail(QStringLiteral("cannot open ") + bench.database);
    }
    // Each COUNT(*) comes back as one row with one cell, so Rows yields just the number.
    std::printf("data: %s visit lines, %s daily reports, %s clients\n",
                qPrintable(Rows(sql.Execute(QStringLiteral("SELECT COUNT(*) FROM dailyvisits")))),
                qPrintable(Rows(sql.Execute(QStringLiteral("SELECT COUNT(*) FROM dailyreport")))),
                qPrintable(Rows(sql.Execute(QStringLiteral("SELECT COUNT(*) FROM clientdata")))));
    // Every point chosen.
    QMap<long, QString> points;
    {
        // Each point id becomes a key whose text is its own number. The map goes to SetPoints, so
        // the report runs cover all these points.
        QList<long> ids;
        QString error;
        if (!PoshPointsOfType(&sql, -1, ids, &error))
            return BenchFail(QStringLiteral("service points: ") + error);
        // std::as_const keeps the range-for from detaching the Qt list.
        for (long id : std::as_const(ids))
            points.insert(id, QString::number(id));
    }

    // The periods end with the last year the daily reports reach: 2015 for
    // the data made by --generate, the latest years for the project's data
    // generator.
    CxResult span = sql.Execute(QStringLiteral("SELECT YEAR(MAX(dDate)) FROM dailyreport"));
    // No row or a NULL maximum means there is no dated daily report, so no period can be formed.
    if (!span.FetchRow() || span.IsNull(0))
        return BenchFail(QStringLiteral("the database holds no daily reports"));
    // For example, MAX(dDate) 2015-11-30 gives lastYear 2015. The one-year period is then
    // 2015-01-01..2015-12-31 and the three-year period starts 2013-01-01.
    const int lastYear = int(span.LFieldValue(0));
    const QDate yearStart(lastYear, 1, 1);
    const QDate yearEnd(lastYear, 12, 31);

    // Builds three tables for one year in this order and leaves them in place. SetPoints is not
    // called here, unlike the measured runs.
    if (prepareOnly) {
        DropCacheTables(&sql);
        CRepBaseData run(&sql, yearStart, yearEnd);
        try {
            run.PrepareSummaryTable();
            run.PrepareRegularClients();
            run.PrepareConsCompactTable();
        } catch (const CRepError& e) {
            return BenchFail(e.html);
        }
        return 0;
    }

    // Both periods end on the same day; only the start moves back two years.
    const struct Period {
        const char* name;
        QDate from, to;
    } periods[] = {{"one year", yearStart, yearEnd},
                   {"three years", QDate(lastYear - 2, 1, 1), yearEnd}};
    // allMatch and worstRatio gather over both periods and the fast tables. They set the exit code
    // and the last printed line.
    bool allMatch = true;
    double worstRatio = 0;
    for (const Period& period : periods) {
        // builds[m] and queries[m] hold one timing per run for measure m. The names, figures and
        // references lists get one entry per measure, from the first run only.
        QList<QList<double>> builds, queries;
        QStringList names, figures, references;
        for (int r = 0; r < runs; ++r) {
            // Dropping the tables before every run makes each build start from nothing, so its
            // time covers a full build and not a table found in place.
            DropCacheTables(&sql);
            // run covers the chosen points. country has no points and new-client mode 2, and
            // serves only _cache_clidataua.
            CRepBaseData run(&sql, period.from, period.to);
            run.SetPoints(points);
            CRepBaseData country(&sql, period.from, period.to);
            country.SetNewClientMode(2);
            // Dates become quoted ISO literals, for example period.to 2015-12-31 gives
            // '2015-12-31' for {TO}. {Y} and {Q} come from run's regular-client year and quarter
            // starts. The code lists are taken once per run from the configuration.
            const QList<CxString::Pair> dates = {
                {QStringLiteral("{FROM}"),
                 QStringLiteral("'") + period.from.toString(Qt::ISODate) + u'\''},
                {QStringLiteral("{TO}"),
                 QStringLiteral("'") + period.to.toString(Qt::ISODate) + u'\''},
                {QStringLiteral("{Y}"),
                 QStringLiteral("'") + run.RegularYearStart().toString(Qt::ISODate) + u'\''},
                {QStringLiteral("{Q}"),
                 QStringLiteral("'") + run.RegularQuarterStart().toString(Qt::ISODate) + u'\''},
                {QStringLiteral("{KEY}"), QString::fromLatin1(kKey)},
                {QStringLiteral("{MATCODES}"), CodesOfGroups(false)},
                {QStringLiteral("{CONSCODES}"), CodesOfGroups(true)},
                {QStringLiteral("{SYRINGES}"), CodesOfGroups(false, 510)},
            };
            // A history's headline: the clients with a state on {TO} and the sum
            // of its first column, from the period table and from the history.
            const auto history = [&](const char* table, const char* columns) {
                // The first column is the text before the first comma; "nClientType,nClientType2"
                // gives "nClientType".
                const QString first = QString::fromLatin1(columns).section(u',', 0, 0);
                // The build lambda captures run by reference and the two string literal pointers
                // by value, both of which outlive the measures of this run. The figure counts the
                // intervals containing {TO} and sums the first column. The reference ranks each
                // client's records: those on or before {TO} first, the latest of them, otherwise
                // the earliest one. It then counts the clients and sums the first column with NULL
                // as 0.
                return Measure{
                    QStringLiteral("_cache_dp") + QString::fromLatin1(table),
                    [&run, table, columns] {
                        return run.PrepareHistoryPeriods(QString::fromLatin1(table),
                                                         QString::fromLatin1(columns),
                                                         QString::fromLatin1(table));
                    },
                    QStringLiteral("SELECT COUNT(*),SUM(") + first +
                        QStringLiteral(") FROM {T} WHERE {TO} BETWEEN dStartDate AND dEndDate"),
                    QStringLiteral("SELECT COUNT(*),SUM(IFNULL(") + first +
                        QStringLiteral(",0)) FROM (SELECT ") + first +
                        QStringLiteral(
                            ",ROW_NUMBER() OVER (PARTITION BY nClientID ORDER BY "
                            "dDate<={TO} DESC,IF(dDate<={TO},dDate,NULL) DESC,dDate) AS rn "
                            "FROM ") +
                        QString::fromLatin1(table) +
                        QStringLiteral(
                            " WHERE nClientID IS NOT NULL AND dDate IS NOT NULL) x WHERE "
                            "rn=1")};
            };
            // The measures are built and printed in the order of this list.
            const QList<Measure> measures = {
                {QStringLiteral("_cache_pou_N"), [&] { return run.PrepareSelectedPOU(); },
                 QStringLiteral("SELECT COUNT(*) FROM {T}"),
                 QStringLiteral("SELECT COUNT(*) FROM dir WHERE nDirType=1 AND NOT bIsFolder")},
                {QStringLiteral("_cache_matlist"), [&] { return run.PrepareMatList(); },
                 QStringLiteral("SELECT COUNT(DISTINCT ROWID),COUNT(*) FROM {T}"),
                 QStringLiteral(
                     "SELECT COUNT(*),COUNT(*)+SUM(nType IN ({MATCODES})) FROM dir WHERE "
                     "nDirType=3 AND NOT bIsFolder AND (458752&nType)<>458752 AND nType")},
                {QStringLiteral("_cache_conslist"), [&] { return run.PrepareConsList(); },
                 QStringLiteral("SELECT COUNT(DISTINCT ROWID),COUNT(*) FROM {T}"),
                 QStringLiteral(
                     "SELECT COUNT(*),SUM(nType IN ({CONSCODES}))+SUM(nConfigGroup>0) FROM "
                     "dir WHERE nDirType=3 AND NOT bIsFolder AND (268369920&nType)=458752 "
                     "AND (nType IN ({CONSCODES}) OR nConfigGroup>0)")},
                {QStringLiteral("_cache_compacttable"), [&] { return run.PrepareCompactTable(); },
                 QStringLiteral(
                     "SELECT COUNT(DISTINCT nClientID),SUM(IF(nType=510,nCount,0)) FROM {T}"),
                 QStringLiteral(
                     "SELECT COUNT(DISTINCT dv.nClientID),SUM(IF(d.nType IN ({SYRINGES}),"
                     "dv.nCount,0)) FROM dailyvisits dv JOIN dailyreport dr ON "
                     "dr.ROWID=dv.nReportID JOIN dir d ON d.ROWID=dv.nItem WHERE dr.dDate "
                     "IS NOT NULL AND d.nDirType=3")},
                {QStringLiteral("_cache_summary<from><to>"),
                 [&] { return run.PrepareSummaryTable(); },
                 QStringLiteral("SELECT nWorkPlace,COUNT(DISTINCT nClientID),SUM(nVisits) FROM {T} "
                                "GROUP BY nWorkPlace ORDER BY nWorkPlace"),
                 QStringLiteral(
                     "SELECT dr.nWorkPlace,COUNT(DISTINCT dv.nClientID),COUNT(DISTINCT "
                     "dv.nClientID,dr.ROWID) FROM dailyvisits dv JOIN dailyreport dr ON "
                     "dr.ROWID=dv.nReportID WHERE dr.dDate BETWEEN {FROM} AND {TO} GROUP BY "
                     "dr.nWorkPlace ORDER BY dr.nWorkPlace")},
                {QStringLiteral("_cache_clidata"), [&] { return run.PrepareClientTable(); },
                 QStringLiteral("SELECT COUNT(*),COUNT(DISTINCT gROWID) FROM {T}"),
                 QStringLiteral(
                     "SELECT COUNT(*),COUNT(DISTINCT {KEY},cd.nBirthYear,cd.nSex) FROM "
                     "clientdata cd JOIN (SELECT DISTINCT dv.nClientID FROM dailyvisits dv "
                     "JOIN dailyreport dr ON dr.ROWID=dv.nReportID WHERE dr.dDate IS NOT "
                     "NULL) v ON v.nClientID=cd.ROWID WHERE NOT cd.bIsFolder")},
                {QStringLiteral("_cache_clidataua"), [&] { return country.PrepareClientTable(); },
                 QStringLiteral("SELECT COUNT(DISTINCT gROWID) FROM {T} WHERE dFirstDate BETWEEN "
                                "{FROM} AND {TO}"),
                 QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT MIN(dr.dDate) AS f FROM dailyvisits dv "
                     "JOIN dailyreport dr ON dr.ROWID=dv.nReportID JOIN clientdata cd ON "
                     "cd.ROWID=dv.nClientID WHERE dr.dDate IS NOT NULL AND NOT cd.bIsFolder "
                     "GROUP BY {KEY},cd.nBirthYear,cd.nSex) p WHERE f BETWEEN {FROM} AND "
                     "{TO}")},
                history("clientdatachanges", "nClientType,nClientType2"),
                history("riskbehavior", "nUseDirtySyr,nDesinfectionWay,nGivingUsed,nLastInjectWith,"
                                        "nUsingCondom,nLastSexualPart"),
                history("drugusedata", "nBasicDrug,nMainRoute,nSecondaryDrug,nUseFrequency,"
                                       "nParticipation,nDrugStartDate"),
                history("socialstatus", "nEploymentStatus,nPlaceOfLiving,nEducationLevel,"
                                        "nLegalProblem,bRegPolice,bNarcoDisp"),
                {QStringLiteral("_cache_dpclients0"), [&] { return run.PrepareStateClients(); },
                 QStringLiteral("SELECT nClientType,COUNT(*) FROM {T} WHERE {TO} BETWEEN "
                                "dStartDate AND dEndDate GROUP BY nClientType ORDER BY 1"),
                 QStringLiteral("SELECT g,COUNT(*) FROM (") + QString::fromLatin1(kTypeOnDate) +
                     QStringLiteral(") s GROUP BY g ORDER BY 1")},
                {QStringLiteral("_cache_conscompact"),
                 [&] { return run.PrepareConsCompactTable(); },
                 QStringLiteral("SELECT COUNT(*),SUM(val2),SUM(val32) FROM {T}"),
                 QStringLiteral(
                     "SELECT COUNT(DISTINCT dv.nClientID,dv.nItem,dr.dDate,dr.nWorkPlace,"
                     "dr.nProject),SUM(dv.nCount&2>0),SUM(dv.nCount&32>0) FROM dailyvisits "
                     "dv JOIN dailyreport dr ON dr.ROWID=dv.nReportID JOIN dir d ON "
                     "d.ROWID=dv.nItem WHERE (d.nType&458752)=458752 AND d.nDirType=3 AND "
                     "dr.dDate IS NOT NULL")},
                {QStringLiteral("_cache_regc<y><to>"), [&] { return run.PrepareRegularClients(); },
                 QStringLiteral("SELECT COUNT(*) FROM {T}"),
                 QStringLiteral("SELECT COUNT(*) FROM (SELECT v.nClientID FROM dailyvisits v JOIN "
                                "dailyreport r ON r.ROWID=v.nReportID JOIN (") +
                     QString::fromLatin1(kTypeOnDate) +
                     QStringLiteral(") g ON g.nClientID=v.nClientID WHERE r.dDate BETWEEN {Y} AND "
                                    "{TO} AND g.g NOT IN (2,4) GROUP BY v.nClientID HAVING "
                                    "COUNT(DISTINCT DATE_FORMAT(r.dDate,'%Y-%m'))>11 UNION SELECT "
                                    "v.nClientID FROM dailyvisits v JOIN dailyreport r ON "
                                    "r.ROWID=v.nReportID JOIN (") +
                     QString::fromLatin1(kTypeOnDate) +
                     QStringLiteral(
                         ") g ON g.nClientID=v.nClientID WHERE r.dDate BETWEEN {Q} AND "
                         "{TO} AND g.g IN (2,4) GROUP BY v.nClientID HAVING COUNT(DISTINCT "
                         "r.ROWID)>3 AND COUNT(DISTINCT DATE_FORMAT(r.dDate,'%Y-%m'))>1) u")},
            };
            // Only the build and the reference query are timed. The figure query runs between the
            // two timings.
            for (int m = 0; m < measures.size(); ++m) {
                const Measure& measure = measures.at(m);
                QElapsedTimer t;
                t.start();
                QString name;
                try {
                    // A CRepError from any build ends the whole benchmark, naming the table label
                    // and the error's html.
                    name = measure.build();
                } catch (const CRepError& e) {
                    return BenchFail(measure.table + QStringLiteral(": ") + e.html);
                }
                const double build = Ms(t);
                // {T} is appended after the date pairs, so the figure can use both the table name
                // returned by the build and the period dates.
                const QString figure = Rows(sql.Execute(CxString::StrTr(
                    measure.figure, dates + QList<CxString::Pair>{{QStringLiteral("{T}"), name}})));
                // Restarted so the query time holds only the reference query, not the build or the
                // figure.
                t.restart();
                const QString reference =
                    Rows(sql.Execute(CxString::StrTr(measure.reference, dates)));
                const double query = Ms(t);
                // The slots are created on the first run in measure order, so index m lines up
                // with measures in later runs. Figures and references are kept from that run only,
                // and later runs add timings alone.
                if (r == 0) {
                    builds.append(QList<double>());
                    queries.append(QList<double>());
                    names << measure.table;
                    figures << figure;
                    references << reference;
                }
                builds[m] << build;
                queries[m] << query;
            }
        }
        std::printf("\n%s (%s .. %s), median of %d builds\n", period.name,
                    qPrintable(period.from.toString(Qt::ISODate)),
                    qPrintable(period.to.toString(Qt::ISODate)), runs);
        std::printf("%-28s %10s %10s %7s  %s\n", "table", "build ms", "query ms", "ratio",
                    "headline figure");
        for (int m = 0; m < names.size(); ++m) {
            // The medians are taken over the runs timings each measure gathered.
            const double build = Median(builds[m]);
            const double query = Median(queries[m]);
            // Plain string equality of the Rows output, so the cell text of both queries has to
            // agree exactly, not just the value.
            const bool same = figures[m] == references[m];
            allMatch = allMatch && same;
            // The ratio is how many reference queries one build costs; a 120 ms build against a 40
            // ms query gives 3.00. A zero query time gives 0 instead of dividing by zero.
            const double ratio = query > 0 ? build / query : 0;
            // worstRatio starts at 0, so ratios of 0 never raise it.
            worstRatio = std::max(worstRatio, ratio);
            // Figures are cut to 60 characters; on a mismatch the reference is shown after them,
            // cut the same way.
            std::printf("%-28s %10.1f %10.1f %7.2f  %s%s\n", qPrintable(names[m]), build, query,
                        ratio, qPrintable(figures[m].left(60)),
                        same ? ""
                             : qPrintable(QStringLiteral("  MISMATCH, query gives ") +
                                          references[m].left(60)));
        }
        // A second build over unchanged data: every table is found.
        QElapsedTimer t;
        // Timed once, not as a median. The tables from the last measured run are still there.
        // again and againCountry are set up like run and country, so each Prepare call meets the
        // same tables. The braces put the destructors inside the timed span. Only seven of the
        // tables are asked for here.
        t.start();
        {
            CRepBaseData again(&sql, period.from, period.to);
            again.SetPoints(points);
            CRepBaseData againCountry(&sql, period.from, period.to);
            againCountry.SetNewClientMode(2);
            again.PrepareSelectedPOU();
            again.PrepareSummaryTable();
            again.PrepareClientTable();
            againCountry.PrepareClientTable();
            again.PrepareStateClients();
            again.PrepareConsCompactTable();
            again.PrepareRegularClients();
        }
        std::printf("cached rebuild (every table found): %.1f ms\n", Ms(t));
    }

    // The fast tables of the visits reports, step by step.
    std::printf("\nfast tables, median of %d builds\n", runs);
    // One CFastTables object serves every run and the final rebuild. The observer reports each
    // step's number and state, and step times are read from it rather than around Process.
    CFastTables fast(&sql);
    QElapsedTimer t;
    QList<double> stepTimes[CFastTables::kSteps];
    int step = 0;
    // A kStepRunning report restarts the shared timer. Any other state adds the elapsed time to
    // that step's list, so stepTimes[s] gathers one value per report.
    fast.SetStepObserver([&](int s, int state) {
        step = s;
        if (state == CFastTables::kStepRunning)
            t.restart();
        else
            stepTimes[step] << Ms(t);
    });
    // The tables are dropped before each Process, so every run builds them all. A false answer
    // ends the benchmark with its error.
    for (int r = 0; r < runs; ++r) {
        DropCacheTables(&sql);
        QString error;
        if (!fast.Process(nullptr, &error))
            return BenchFail(error);
    }
    // Material codes followed by consultation codes. An empty side contributes -1.
    const QString listed = CodesOfGroups(false) + u',' + CodesOfGroups(true);
    // Unlike Measure, the table names here are fixed, so each figure query names its table
    // directly.
    const struct {
        const char* table;
        QString figure;
        QString reference;
    } fastMeasures[CFastTables::kSteps] = {
        {"_cache_mat", QStringLiteral("SELECT COUNT(*) FROM _cache_mat"),
         QStringLiteral("SELECT COUNT(*) FROM dir WHERE nDirType=3 AND NOT bIsFolder AND nType "
                        "IN (") +
             CodesOfGroups(false) + u')'},
        {"_cache_cons", QStringLiteral("SELECT COUNT(*) FROM _cache_cons"),
         QStringLiteral("SELECT COUNT(*) FROM dir WHERE nDirType=3 AND NOT bIsFolder AND nType "
                        "IN (") +
             CodesOfGroups(true) + u')'},
        {"_cache_fast",
         QStringLiteral("SELECT COUNT(DISTINCT nClientID),SUM(IF(nType=510,nCount,0)) FROM "
                        "_cache_fast"),
         QStringLiteral("SELECT COUNT(DISTINCT dv.nClientID),SUM(IF(d.nType IN (") +
             CodesOfGroups(false, 510) +
             QStringLiteral("),dv.nCount,0)) FROM dailyvisits dv JOIN dailyreport dr ON "
                            "dr.ROWID=dv.nReportID JOIN dir d ON d.ROWID=dv.nItem WHERE dr.dDate "
                            "IS NOT NULL AND d.nType IN (") +
             listed + u')'},
        {"_cache_clients", QStringLiteral("SELECT COUNT(*) FROM _cache_clients"),
         QStringLiteral("SELECT COUNT(DISTINCT dv.nClientID) FROM dailyvisits dv JOIN dailyreport "
                        "dr ON dr.ROWID=dv.nReportID JOIN dir d ON d.ROWID=dv.nItem JOIN "
                        "clientdata cd ON cd.ROWID=dv.nClientID WHERE dr.dDate IS NOT NULL AND "
                        "NOT cd.bIsFolder AND d.nType IN (") +
             listed + u')'},
    };
    std::printf("%-28s %10s %10s %7s  %s\n", "table", "build ms", "query ms", "ratio",
                "headline figure");
    // The figure is read once, from the last build. The reference is timed runs times, and the
    // text kept is from the last of those. The build time is the median of the step times the
    // observer gathered.
    for (int i = 0; i < CFastTables::kSteps; ++i) {
        const QString figure = Rows(sql.Execute(fastMeasures[i].figure));
        QList<double> queryTimes;
        QString reference;
        for (int r = 0; r < runs; ++r) {
            t.restart();
            reference = Rows(sql.Execute(fastMeasures[i].reference));
            queryTimes << Ms(t);
        }
        const double build = Median(stepTimes[i]);
        const double query = Median(queryTimes);
        const bool same = figure == reference;
        allMatch = allMatch && same;
        const double ratio = query > 0 ? build / query : 0;
        worstRatio = std::max(worstRatio, ratio);
        std::printf(
            "%-28s %10.1f %10.1f %7.2f  %s%s\n", fastMeasures[i].table, build, query, ratio,
            qPrintable(figure.left(60)),
            same ? ""
                 : qPrintable(QStringLiteral("  MISMATCH, query gives ") + reference.left(60)));
    }
    // Process with its defaults after the loop finds the tables the last run left. The timer t is
    // restarted and reused here.
    t.restart();
    fast.Process();
    std::printf("cached rebuild (every table found): %.1f ms\n", Ms(t));
    std::printf("\nworst ratio %.2f; figures %s\n", worstRatio,
                allMatch ? "all equal" : "DIFFER (see MISMATCH)");
    // Exit 2 marks differing figures, apart from failures, which go through BenchFail.
    return allMatch ? 0 : 2;
}
