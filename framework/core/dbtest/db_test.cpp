/*
 * Keeps the register of test factories and runs the database tests. Each CvDBTest_Container adds
 * itself to a function-local list when it is constructed and removes itself when destroyed. TestDB
 * asks each factory for a new test, sorts the tests stably by order number, gives each one the
 * connection and progress through SetOwner, and collects one CvDBTestResult per test. Inside a
 * test, Query and Fail set the failure text that the runner later reads, and NoteRepair gathers
 * repair entries. RunRepair wraps a list of statements and the journal write in one transaction.
 * The progress helpers forward to the runner's progress only when one is set.
 */
#include "db_test.h"

#include "change_journal.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/sql/sql_lexer.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/translation.h"

#include <algorithm>
#include <memory>

namespace {
constexpr CxTr Tr("TestDB");
QList<CvDBTest_Container*>& Register() {
    // A function's own object, so that factories of any library may register
    // during static initialisation whatever the order.
    static QList<CvDBTest_Container*> containers;
    return containers;
}

QString Cancelled() {
    return Tr("Тестирование прервано пользователем");
}
} // namespace

CvDBTest_Container::CvDBTest_Container() {
    // Registration order follows the order in which the global factory objects are constructed,
    // and TestDB uses that order to break ties between equal order numbers.
    Register().append(this);
}

CvDBTest_Container::~CvDBTest_Container() {
    // removeAll drops every occurrence of this factory, so a factory destroyed before a run is not
    // asked for a test.
    Register().removeAll(this);
}

// Returns the list by value, so the loop in TestDB iterates its own list even if a factory
// registers or leaves meanwhile.
QList<CvDBTest_Container*> CvDBTest_Container::Registered() {
    return Register();
}

CxResult CvDBTest::Query(const QString& statement) {
    CxResult res = m_sql->Execute(statement);
    // Only an invalid result touches m_failure: a valid one leaves any earlier failure text as it
    // was.
    if (!res.isValid())
        m_failure = DescribeSQLError(res.Error());
    return res;
}

// Answering false lets a bool path end with return Fail(...).
bool CvDBTest::Fail(const QString& text) {
    m_failure = text;
    return false;
}

void CvDBTest::NoteRepair(const QString& text, qint64 rows, bool inJournal) {
    // The replacement works on a copy, and every "{num}" is replaced: "Fixed {num} rows" with rows
    // 3 becomes "Fixed 3 rows". A rows value of 0 or below adds no entry.
    if (rows > 0)
        m_repairs << CvDBRepair{
            QString(text).replace(QLatin1String("{num}"), QString::number(rows)), inJournal};
}

bool CvDBTest::RunRepair(const QString& caption, const QStringList& statements, CvLogRef* journal) {
    // A stop requested earlier is answered before any transaction is opened.
    if (IsCancelled())
        return Fail(Cancelled());
    CxSQLTransaction transaction(m_sql);
    if (!transaction.IsOpen())
        return Fail(DescribeSQLError(transaction.Error()));
    // The range equals the statement count, so for three statements the progress advances one step
    // after each statement that succeeds.
    SetRange(int(statements.size()), caption);
    bool ok = true;
    for (const QString& statement : statements) {
        // A repair's statements are the test's own text: each names its table.
        const CxSQLWrites writes(m_sql, SQLWrittenTables(statement));
        // The first failing statement ends the loop; Query has already stored its error, and the
        // statements after it are not run.
        if (!Query(statement).isValid()) {
            ok = false;
            break;
        }
        Step();
    }
    QString error;
    // The journal is written inside the same transaction, after all statements, so its entries
    // commit or roll back with the repair; a null journal skips this step.
    if (ok && journal && !journal->Write(&error))
        ok = Fail(error);
    // A stop asked while the statements ran still discards everything, since nothing has been
    // committed yet.
    if (ok && IsCancelled())
        ok = Fail(Cancelled());
    if (ok && transaction.Commit())
        return true;
    // Reached with ok still true only when Commit failed, so the commit error becomes the failure;
    // with ok false, m_failure already holds the cause.
    if (ok)
        m_failure = DescribeSQLError(transaction.Error());
    // Every failed path ends here and undoes the statements already run.
    transaction.Rollback(&m_failure);
    return false;
}

void CvDBTest::BeginProgress(const QString& title) {
    if (m_progress)
        m_progress->BeginProgress(title, -1);
}

void CvDBTest::SetRange(int count, const QString& caption) {
    if (m_progress)
        m_progress->SetRange(count, caption);
}

void CvDBTest::Step() {
    if (m_progress)
        m_progress->Step();
}

void CvDBTest::EndProgress(const QString& text) {
    if (m_progress)
        m_progress->EndProgress(text);
}

bool CvDBTest::IsCancelled() const {
    return m_progress && m_progress->IsCancelled();
}

bool TestDB(CxSQL* sql, CvProgress* progress, QList<CvDBTestResult>* results, QString* error) {
    // Emptied first, so after an early return results holds only the tests that finished before
    // it.
    results->clear();
    // Without the journal table no test runs and results stays empty.
    if (!CvLogRef::EnsureTable(sql, error))
        return false;
    std::vector<std::unique_ptr<CvDBTest>> tests;
    for (const CvDBTest_Container* container : CvDBTest_Container::Registered()) {
        // A factory that answers null is skipped and gets no result entry; unique_ptr owns each
        // test until TestDB returns.
        if (CvDBTest* test = container->CreateTest())
            tests.emplace_back(test);
    }
    // stable_sort keeps registration order among equal numbers: orders 2 (A), 1 (B), 2 (C) run as
    // B, A, C.
    std::stable_sort(tests.begin(), tests.end(),
                     [](const auto& a, const auto& b) { return a->GetOrder() < b->GetOrder(); });
    bool all = true;
    for (const auto& test : tests) {
        // Checked before each test, so a stop lets the test under way finish; the results gathered
        // so far stay in place.
        if (progress && progress->IsCancelled()) {
            if (error)
                *error = Cancelled();
            return false;
        }
        test->SetOwner(sql, progress);
        CvDBTestResult result;
        result.name = test->GetTestName();
        result.order = test->GetOrder();
        result.ok = test->FullTest();
        // A test the user stopped has undone its repair under way; its
        // failure is the stopped statement's, which the stop says instead.
        if (!result.ok && progress && progress->IsCancelled()) {
            if (error)
                *error = Cancelled();
            return false;
        }
        // Repairs are copied for failed tests as well as successful ones.
        result.repairs = test->GetRepairs();
        if (!result.ok) {
            result.failure = test->GetFailure();
            all = false;
        }
        results->append(result);
    }
    // error is written only when some test failed; a fully successful run leaves it untouched.
    if (!all && error)
        *error = Tr("Не все тесты базы данных завершились успешно");
    return all;
}
