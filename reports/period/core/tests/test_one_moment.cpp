// Builds while another copy of the program saves: every page a build shows is
// the page of one moment of the data, as a manager's office works (one copy
// builds the quarter while another saves the day). The builds run as in the
// report window, on a connection of their own at read committed; the writer
// saves through the daily report's own save, each save in its transaction.
// The changes: a copy of a whole daily report, dated before its clients'
// first visits, added and removed again (it moves clients' first visits,
// which the clients' work table joins); and a day's sheet saved again with
// another count. The reports: those that join more than one work table.
#include "db/schema/cache_tables.h"
#include "diary/core/daily_report_store.h"
#include "diary/core/visits_sheet.h"
#include "diary/core/visits_sheet_store.h"
#include "framework/core/progress.h"
#include "framework/core/report/rep_run.h"
#include "framework/core/sql/data_changes.h"
#include "framework/core/tarvik_app.h"
#include "period_fixture.h"
#include "reports/base/core/tests/rep_test_support.h"
#include "reports/period/core/rep_ohvat.h"
#include "reports/period/core/rep_svod_kvart.h"
#include "reports/period/core/rep_trainings.h"
#include "reports/visits/core/rep_visits_variants.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {
// A coverage preset (sexes and groups by clients, unique clients, visits,
// syringes) and a visits preset (sexes, then groups).
QString Presets() {
    return QStringLiteral(
        "<KDREPORTPRESETS2><KDREPPRESET2 Title='Тест' PivotMode='0' PeriodMode='0'>"
        "<SUMROWS><Item ID='20438'/><Item ID='20439'/></SUMROWS>"
        "<SUMCOLS2><Item ID='20441'/><Item ID='20589'/><Item ID='20568'/><Item ID='510'/>"
        "</SUMCOLS2><DETAILED/><SUMGROUP/></KDREPPRESET2></KDREPORTPRESETS2>"
        "<KDREPORTPRESETS><KDREPPRESET Title='P1'><SUMMARY><Item ID='1797'/><Item ID='-1'/>"
        "<Item ID='1796'/></SUMMARY>"
        "</KDREPPRESET></KDREPORTPRESETS>");
}

enum class Kind { Coverage, NewClients, Quarterly, Visits, NewVisits, Trainings };
enum class Change { WholeReport, DaySheet };

// The build's connection and progress: runs `action` before its statement
// number `at` (from 1) of every attempt while armed, and counts the
// statements and the attempts (the progress says when the build runs again).
class ChangeAt : public CxMySQL, public CvProgress {
public:
    CxResult Execute(const QString& statement, qint64* insertId = nullptr) override {
        ++executed;
        if (statement.startsWith(QLatin1String("INSERT INTO _kf_copy")))
            ++copies;
        const bool here = when ? !firedInAttempt && when(executed - attemptStart, statement)
                          : before.isEmpty() ? executed - attemptStart == at
                                             : statement.startsWith(before) && !firedInAttempt;
        if (action && here) {
            firedInAttempt = true;
            ++fired;
            action();
            if (!everyAttempt)
                action = nullptr;
        }
        return CxMySQL::Execute(statement, insertId);
    }
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString& text, int) override {
        if (text.startsWith(QStringLiteral("Данные изменились во время формирования отчета"))) {
            ++attempts;
            attemptStart = executed;
            firedInAttempt = false;
        }
    }
    void EndProgress(const QString&) override {}
    void Arm(int statement, std::function<void()> run, bool every = false) {
        executed = attemptStart = fired = copies = 0;
        attempts = 1;
        at = statement;
        before.clear();
        when = nullptr;
        firedInAttempt = false;
        action = std::move(run);
        everyAttempt = every;
    }
    // Runs `run` once in every attempt, before the first statement that
    // `where` (its number in the attempt, from 1, and its text) picks.
    void ArmWhen(std::function<bool(int, const QString&)> where, std::function<void()> run) {
        Arm(0, std::move(run), true);
        when = std::move(where);
    }
    // Runs `run` before the first statement of every attempt that begins
    // with `text`.
    void ArmBefore(const QString& text, std::function<void()> run) {
        Arm(0, std::move(run), true);
        before = text;
    }

    int executed = 0;
    int attempts = 1;
    int fired = 0;  // the times the action ran
    int copies = 0; // the statements that copied a table for a build

private:
    int attemptStart = 0;
    int at = 0;
    QString before;
    std::function<bool(int, const QString&)> when;
    bool firedInAttempt = false;
    std::function<void()> action;
    bool everyAttempt = false;
};

// Another copy of the program that saves daily reports.
class Writer {
public:
    explicit Writer(const SQLConnectXML& info) {
        SQLConnectXML copy = info;
        m_ok = m_sql.Connect(&copy);
    }
    bool Ok() const { return m_ok; }

    // Takes the report to copy and the day whose sheet is saved again.
    bool Load(qint64 copied, qint64 day, QString* error) {
        CDailyReportSheets sheets;
        if (!LoadDailyReport(&m_sql, copied, &m_copyHeader, &sheets, error) ||
            !CVisitsSheetStore::Load(&m_sql, copied, 0, &m_copySheet, nullptr, error) ||
            !LoadDailyReport(&m_sql, day, &m_dayHeader, &sheets, error) ||
            !CVisitsSheetStore::Load(&m_sql, day, 0, &m_daySheet, nullptr, error))
            return false;
        // Before every first visit of the copied report's clients.
        m_copyHeader.rowId = -1;
        m_copyHeader.date = QDate(2011, 6, 1);
        for (int column = 1; column < m_daySheet.ColumnCount() && m_dayColumn < 0; ++column)
            if (!m_daySheet.Text(0, column).isEmpty())
                m_dayColumn = column;
        m_dayCount = m_daySheet.Text(0, m_dayColumn).toInt();
        return m_dayColumn > 0;
    }

    // Moves the data to its other state of the change; false with the reason.
    bool Toggle(Change change, QString* why) {
        CDailyReportSave save;
        CDiaryVerdict refusal;
        QString error;
        qint64 id = -1;
        if (change == Change::WholeReport) {
            save.action = m_copy > 0 ? EDailyReportAction::Delete : EDailyReportAction::Insert;
            save.header = m_copyHeader;
            save.header.rowId = m_copy;
            save.pages = {{0, &m_copySheet, nullptr}};
        } else {
            m_dayChanged = !m_dayChanged;
            m_daySheet.SetText(0, m_dayColumn,
                               QString::number(m_dayCount + (m_dayChanged ? 10 : 0)));
            save.header = m_dayHeader;
            save.pages = {{0, &m_daySheet, nullptr}};
        }
        if (!SaveDailyReport(&m_sql, save, &id, &refusal, &error)) {
            *why = refusal.text + error;
            return false;
        }
        if (change == Change::WholeReport)
            m_copy = m_copy > 0 ? -1 : id;
        return true;
    }
    // Whether the data is in the changed state.
    bool Changed(Change change) const {
        return change == Change::WholeReport ? m_copy > 0 : m_dayChanged;
    }

private:
    CxMySQL m_sql;
    bool m_ok = false;
    CDailyReportHeader m_copyHeader, m_dayHeader;
    CVisitsSheet m_copySheet, m_daySheet;
    qint64 m_copy = -1; // the copy's ROWID while stored
    int m_dayColumn = -1;
    int m_dayCount = 0;
    bool m_dayChanged = false;
};
} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Change)

class TestOneMoment : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void changeBetweenStatements_data();
    void changeBetweenStatements();
    void changeInEveryAttempt();
    void countTableDropped();
    void savesLateInEveryAttempt();
    void busyWindowStartsFromCopies();
    void everyTableRead_data();
    void everyTableRead();
    void newlyCountedTablesKeepWorkTables_data();
    void newlyCountedTablesKeepWorkTables();
    void writerInALoop_data();
    void writerInALoop();

private:
    QString Build(Kind kind);
    // A report of the kind, ready to build on the build's connection.
    std::unique_ptr<CRepBase> Doc(Kind kind);
    // The pages of the data without and with the change.
    void States(Kind kind, Change change, QString* without, QString* with);

    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<ChangeAt> m_build;
    std::unique_ptr<Writer> m_writer;
};

void TestOneMoment::initTestCase() {
    InstallConfig(PeriodTestLists() + Presets());
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("moment"));
    LoadPeriodFixture(*m_db);
    m_build = std::make_unique<ChangeAt>();
    SQLConnectXML info = m_db->Info();
    QVERIFY(m_build->Connect(&info));
    QVERIFY(CRepRun::PrepareBuildSession(m_build.get(), nullptr));
    m_writer = std::make_unique<Writer>(info);
    QVERIFY(m_writer->Ok());
    QString error;
    // Report 2 (2012-01-15: clients 1, 2, 3) copied; report 7's sheet saved
    // again.
    QVERIFY2(m_writer->Load(2, 7, &error), qPrintable(error));
}

void TestOneMoment::init() {
    CTarvikApp::ClearErrorMessages();
}

// A case that failed half way leaves the data as it found them.
void TestOneMoment::cleanup() {
    m_build->Arm(0, nullptr);
    QString why;
    for (const Change change : {Change::WholeReport, Change::DaySheet})
        if (m_writer->Changed(change))
            QVERIFY2(m_writer->Toggle(change, &why), qPrintable(why));
}

QString TestOneMoment::Build(Kind kind) {
    const std::unique_ptr<CRepBase> doc = Doc(kind);
    doc->Build(m_build.get());
    return doc->GetHTML();
}

std::unique_ptr<CRepBase> TestOneMoment::Doc(Kind kind) {
    std::unique_ptr<CRepBase> doc;
    const QMap<long, QString> points = {
        {1, QStringLiteral("Центр")}, {2, QStringLiteral("Аптека")}, {3, QStringLiteral("Офис")}};
    switch (kind) {
    case Kind::Coverage:
    case Kind::NewClients: {
        auto coverage = std::make_unique<CRep_OhvatZaPeriod>();
        coverage->GetPresetList().Fill(-1);
        if (!coverage->GetPresetList().SelectByName(QStringLiteral("Тест")))
            qFatal("the preset is not listed");
        coverage->Params().clientKind = kind == Kind::NewClients ? 2 : 1;
        doc = std::move(coverage);
        break;
    }
    case Kind::Quarterly:
        doc = std::make_unique<CRep_SvodnyeDannyDlyaKvart>();
        break;
    case Kind::Trainings:
        doc = std::make_unique<CRep_Trainings>();
        break;
    case Kind::Visits:
    case Kind::NewVisits: {
        std::unique_ptr<CRepVisitsBaseDoc> visits;
        if (kind == Kind::Visits)
            visits = std::make_unique<CRepVisitsDoc>();
        else
            visits = std::make_unique<CRepVisitsNewDoc>();
        visits->SetSQL(m_build.get());
        visits->Params().points = points;
        visits->CreateColumns();
        visits->GetVisitsPresetList().Fill(-1);
        if (!visits->GetVisitsPresetList().SelectByName(QStringLiteral("P1")))
            qFatal("the visits preset is not listed");
        doc = std::move(visits);
        break;
    }
    }
    doc->SetSQL(m_build.get());
    doc->Params().from = QDate(2011, 1, 1);
    doc->Params().to = QDate(2012, 12, 31);
    doc->Params().points = points;
    return doc;
}

void TestOneMoment::States(Kind kind, Change change, QString* without, QString* with) {
    QString why;
    QVERIFY(!m_writer->Changed(change));
    *without = Build(kind);
    QVERIFY2(m_writer->Toggle(change, &why), qPrintable(why));
    *with = Build(kind);
    QVERIFY2(m_writer->Toggle(change, &why), qPrintable(why));
    // The change shows on the page, and the page of each state is the same
    // page every time.
    QVERIFY(*with != *without);
    QCOMPARE(Build(kind), *without);
}

void TestOneMoment::changeBetweenStatements_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Change>("change");
    const std::pair<const char*, Kind> kinds[] = {
        {"coverage", Kind::Coverage},
        {"coverage, new clients", Kind::NewClients},
        {"quarterly summary", Kind::Quarterly},
        {"visits", Kind::Visits},
        {"new clients' visits", Kind::NewVisits},
    };
    for (const auto& [name, kind] : kinds) {
        // The quarter's figures do not show first visits before it.
        if (kind != Kind::Quarterly)
            QTest::addRow("%s, whole report", name) << kind << Change::WholeReport;
        QTest::addRow("%s, day's sheet", name) << kind << Change::DaySheet;
    }
}

// The writer saves right before each statement of a build in turn: every page
// is the page of the state after the save (a build that overlapped it builds
// again), never one of two.
void TestOneMoment::changeBetweenStatements() {
    QFETCH(Kind, kind);
    QFETCH(Change, change);
    QString pages[2];
    States(kind, change, &pages[0], &pages[1]);
    if (QTest::currentTestFailed())
        return;
    // The statements of a build that starts with no work table.
    DropCacheTables(m_db->Connection());
    m_build->Arm(0, nullptr);
    QCOMPARE(Build(kind), pages[0]);
    const int statements = m_build->executed;
    QVERIFY(statements > 2);
    QString why;
    bool failed = false;
    // Every statement of the first ones (the count, the hold, the chosen
    // points), then every few up to the last (the count read after it).
    QList<int> positions{1, 2, 3};
    for (int at = 4; at < statements; at += std::max(1, statements / 12))
        positions << at;
    positions << statements;
    for (const int at : std::as_const(positions)) {
        if (failed)
            break;
        DropCacheTables(m_db->Connection());
        m_build->Arm(at, [&] { failed = !m_writer->Toggle(change, &why); });
        const QString page = Build(kind);
        QVERIFY2(!failed, qPrintable(why));
        const bool changed = m_writer->Changed(change);
        if (page != pages[changed])
            QFAIL(qPrintable(QStringLiteral("the save before statement %1 of %2 gave a page of "
                                            "neither state")
                                 .arg(at)
                                 .arg(statements)));
        // Saved after the first count was read: built again. (A build of
        // the other state may run fewer statements than `at`.)
        if (m_build->fired)
            QCOMPARE(m_build->attempts, at > 1 ? 2 : 1);
    }
    QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
}

// A build that overlaps a save in every attempt says so on its page and in the
// error list, and shows no figures. The save comes while the build reads:
// early in a live attempt; in an attempt from copies, right before the copy
// of a table it changes (copies taken after it would be of one moment).
void TestOneMoment::changeInEveryAttempt() {
    QString why;
    m_build->ArmWhen(
        [this](int statement, const QString& text) {
            return m_build->attempts == 1
                       ? statement == 3
                       : text.startsWith(QLatin1String("INSERT INTO _kf_copy")) &&
                             text.contains(QLatin1String("`dailyvisits`"));
        },
        [&] { QVERIFY2(m_writer->Toggle(Change::DaySheet, &why), qPrintable(why)); });
    const QString page = Build(Kind::Coverage);
    QCOMPARE(m_build->attempts, CRepDoc::kMomentAttempts);
    QCOMPARE(m_build->fired, CRepDoc::kMomentAttempts);
    const QString said = QStringLiteral("менялись (их сохраняли или удаляли в этой или другой "
                                        "копии программы) во время каждой попытки");
    QVERIFY2(page.contains(said), qPrintable(page));
    QVERIFY(!page.contains(QLatin1String("class=\"rep\"")));
    const QStringList errors = CTarvikApp::GetErrorMessages();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(said));
}

// The count's table dropped under the program (an earlier version's restore
// drops it): the next build makes it again and gives its page, and the work
// tables made before are not taken for current.
void TestOneMoment::countTableDropped() {
    const QString page = Build(Kind::Coverage);
    m_db->Exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(kDataChangesTable)));
    m_build->Arm(0, nullptr);
    QCOMPARE(Build(Kind::Coverage), page);
    QCOMPARE(m_build->attempts, 1);
    // The tables read got their counts again: the next build's work tables
    // are of those.
    QCOMPARE(Build(Kind::Coverage), page);
    QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
    DataChangeCounts counts;
    QVERIFY(ReadDataChangeCounts(m_db->Connection(), &counts));
    QVERIFY(counts.value(QString::fromLatin1(kAnyDataChange)) > 0);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT cValue FROM %1 WHERE cKey='%2'")
                              .arg(kWorkTablesMarker, QLatin1String(kWorkTablesMomentKey))),
             DataMoment(counts));
}

// A busy office: a save comes late in every attempt of a build. The build
// that a save reached builds again from copies of what it reads, taken at one
// moment, and gives the page of that moment however the data go on changing.
void TestOneMoment::savesLateInEveryAttempt() {
    QString pages[2];
    States(Kind::Coverage, Change::DaySheet, &pages[0], &pages[1]);
    if (QTest::currentTestFailed())
        return;
    DropCacheTables(m_db->Connection());
    QString why;
    // The statement that looks at the tables read, at the end of a try.
    m_build->ArmBefore(QStringLiteral("SHOW FULL TABLES"), [&] {
        QVERIFY2(m_writer->Toggle(Change::DaySheet, &why), qPrintable(why));
    });
    const QString page = Build(Kind::Coverage);
    QCOMPARE(m_build->attempts, 2);
    QCOMPARE(m_build->fired, 2);
    // The copies were taken after the first save.
    QCOMPARE(page, pages[1]);
    QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
}

// A report window whose build saves kept reaching builds the next time from
// copies at once, without a try spent on the data as they change, and shows
// the page of the data as they stand; once a build from copies saw no save,
// the next reads the data as they stand again.
void TestOneMoment::busyWindowStartsFromCopies() {
    QString pages[2];
    States(Kind::Coverage, Change::DaySheet, &pages[0], &pages[1]);
    if (QTest::currentTestFailed())
        return;
    DropCacheTables(m_db->Connection());
    const std::unique_ptr<CRepBase> window = Doc(Kind::Coverage);
    QString why;
    // Saves at the end of both tries: the first gives the page.
    m_build->ArmBefore(QStringLiteral("SHOW FULL TABLES"), [&] {
        QVERIFY2(m_writer->Toggle(Change::DaySheet, &why), qPrintable(why));
    });
    window->Build(m_build.get());
    QCOMPARE(m_build->attempts, 2);
    QCOMPARE(window->GetHTML(), pages[1]);
    QVERIFY(!m_writer->Changed(Change::DaySheet));
    const struct {
        const char* what;
        bool fromCopies;
    } builds[] = {{"the office was busy", true}, {"the office was quiet", false}};
    for (const auto& build : builds) {
        m_build->Arm(0, nullptr);
        window->Build(m_build.get());
        QVERIFY2(window->GetHTML() == pages[0], build.what);
        QVERIFY2(m_build->attempts == 1, build.what);
        QVERIFY2((m_build->copies > 0) == build.fromCopies, build.what);
    }
    QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
}

void TestOneMoment::everyTableRead_data() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("coverage") << Kind::Coverage;
    QTest::newRow("quarterly summary") << Kind::Quarterly;
    QTest::newRow("visits") << Kind::Visits;
    QTest::newRow("trainings") << Kind::Trainings;
}

// Every table a report reads (the builders' sources among them), changed
// alone during a build of it, makes the build build again; a change of a
// table it does not read leaves it alone. The tables are what the build's
// statements name, so no list kept by hand can miss one.
void TestOneMoment::everyTableRead() {
    QFETCH(Kind, kind);
    CxSQL* db = m_db->Connection();
    DropCacheTables(db);
    QSet<QString> names;
    QString page;
    {
        const CxDataReads reads(m_build.get());
        m_build->Arm(0, nullptr);
        page = Build(kind);
        names = reads.Names();
    }
    QStringList read, unread;
    CxResult tables = db->Execute(QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"));
    while (tables.FetchRow()) {
        const QString table = tables.SFieldValue(0).toLower();
        if (IsCountedTable(table))
            (names.contains(table) ? read : unread) << table;
    }
    read.sort();
    unread.sort();
    QVERIFY(read.size() > 2);
    QVERIFY(!unread.isEmpty());
    // Changes a table and gives back a way to put its rows back.
    auto change = [&](const QString& table) {
        try {
            m_db->Exec(QStringLiteral("DROP TABLE IF EXISTS keep_rows"));
            m_db->Exec(QStringLiteral("CREATE TABLE keep_rows LIKE %1").arg(table));
            m_db->Exec(QStringLiteral("INSERT INTO keep_rows SELECT * FROM %1").arg(table));
            CxResult gone = m_db->Exec(QStringLiteral("DELETE FROM %1 LIMIT 1").arg(table));
            if (gone.AffectedRows() == 0)
                m_db->Exec(QStringLiteral("INSERT INTO %1 () VALUES ()").arg(table));
        } catch (const std::exception& e) {
            qWarning("%s", e.what()); // the case fails: no build again
        }
    };
    auto putBack = [&](const QString& table) {
        m_db->Exec(QStringLiteral("DELETE FROM %1").arg(table));
        m_db->Exec(QStringLiteral("INSERT INTO %1 SELECT * FROM keep_rows").arg(table));
        m_db->Exec(QStringLiteral("DROP TABLE keep_rows"));
    };
    QStringList missed;
    for (const QString& table : std::as_const(read)) {
        DropCacheTables(db);
        // After the counts were read at the build's start.
        m_build->Arm(2, [&] { change(table); });
        Build(kind);
        putBack(table);
        if (m_build->fired != 1 || m_build->attempts != 2)
            missed << table;
    }
    QCOMPARE(missed, QStringList());
    const QString other = unread.first();
    DropCacheTables(db);
    m_build->Arm(2, [&] { change(other); });
    QCOMPARE(Build(kind), page);
    putBack(other);
    QCOMPARE(m_build->fired, 1);
    QCOMPARE(m_build->attempts, 1);
    QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
}

void TestOneMoment::newlyCountedTablesKeepWorkTables_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("saveAsCounted");
    QTest::newRow("coverage") << Kind::Coverage << false;
    QTest::newRow("quarterly summary") << Kind::Quarterly << false;
    QTest::newRow("visits") << Kind::Visits << false;
    QTest::newRow("trainings") << Kind::Trainings << false;
    QTest::newRow("coverage, a save as the counts are given") << Kind::Coverage << true;
}

// The first build to read tables (on a new or restored database) gives them
// counts of their own at its end, after its work tables were made: the next
// build takes those tables, not making them again; a save that comes as the
// counts are given leaves them stale, and the next build shows the save.
void TestOneMoment::newlyCountedTablesKeepWorkTables() {
    QFETCH(Kind, kind);
    QFETCH(bool, saveAsCounted);
    QString pages[2];
    if (saveAsCounted)
        States(kind, Change::DaySheet, &pages[0], &pages[1]);
    else
        pages[0] = Build(kind);
    if (QTest::currentTestFailed())
        return;
    CxSQL* db = m_db->Connection();
    DropCacheTables(db);
    m_db->Exec(QStringLiteral("DELETE FROM %1 WHERE cTable<>'%2'")
                   .arg(QLatin1String(kDataChangesTable), QLatin1String(kAnyDataChange)));
    QString why;
    m_build->ArmBefore(QStringLiteral("INSERT IGNORE INTO ") + QLatin1String(kDataChangesTable),
                       [&] {
                           if (saveAsCounted)
                               QVERIFY2(m_writer->Toggle(Change::DaySheet, &why), qPrintable(why));
                       });
    QCOMPARE(Build(kind), pages[0]);
    QCOMPARE(m_build->fired, 1);
    QCOMPARE(m_build->attempts, 1);
    DataChangeCounts counts;
    QVERIFY(ReadDataChangeCounts(db, &counts));
    QVERIFY(counts.size() > 2);
    int made = 0;
    m_build->ArmWhen(
        [&made](int, const QString& statement) {
            made += statement.contains(QLatin1String("_cache_part_")) ? 1 : 0;
            return false;
        },
        nullptr);
    QCOMPARE(Build(kind), pages[saveAsCounted ? 1 : 0]);
    QCOMPARE(m_build->attempts, 1);
    QCOMPARE(made > 0, saveAsCounted);
    QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
}

void TestOneMoment::writerInALoop_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Change>("change");
    QTest::newRow("coverage, whole report") << Kind::Coverage << Change::WholeReport;
    QTest::newRow("new clients' visits, day's sheet") << Kind::NewVisits << Change::DaySheet;
}

// A writer on a connection and thread of its own saves in a loop while the
// builds run: every page is the page of one of the two states, or says that
// the data kept changing.
void TestOneMoment::writerInALoop() {
    QFETCH(Kind, kind);
    QFETCH(Change, change);
    QString pages[2];
    States(kind, change, &pages[0], &pages[1]);
    if (QTest::currentTestFailed())
        return;
    Writer writer(m_db->Info());
    QString error;
    QVERIFY(writer.Ok() && writer.Load(2, 7, &error));
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    QString why;
    std::thread loop([&] {
        while (!stop) {
            if (!writer.Toggle(change, &why))
                return;
            ++saves;
            // Saves as a busy office makes them, with quiet moments between
            // (a loop without a pause leaves a build none).
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    });
    int mixed = 0, refused = 0;
    for (int build = 0; build < 20; ++build) {
        const QString page = Build(kind);
        if (page.contains(QStringLiteral("во время каждой попытки")))
            ++refused;
        else if (page != pages[0] && page != pages[1] && ++mixed == 1)
            qWarning("a page of neither state:\n%s", qPrintable(page));
    }
    stop = true;
    loop.join();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    if (writer.Changed(change))
        QVERIFY2(writer.Toggle(change, &why), qPrintable(why));
    qInfo("%d saves meanwhile; %d of 20 builds said the data kept changing", saves.load(), refused);
    QCOMPARE(mixed, 0);
    QCOMPARE(Build(kind), pages[0]);
}

QTEST_GUILESS_MAIN(TestOneMoment)
#include "test_one_moment.moc"
