#pragma once
// The database test window: says which tests will run, runs them all (TestDB)
// with progress and a stop button, and lists each test's outcome in its log:
// a test that failed (a repair the server refused, a stop) shows as an error
// with its reason, a test that repaired something as a warning saying what
// and how many rows, and the summary names every repair, pointing to
// "Журнал изменений" only beside the repairs whose rows the journal lists.
#include "framework/core/dbtest/db_test.h"
#include "framework/widgets/wizard/simple_wizard.h"

class CxSQL;

class CTestDBDlg : public CSimpleWizardDialog {
    Q_OBJECT
public:
    // sql null: the application's base connection.
    explicit CTestDBDlg(CxSQL* sql = nullptr, QWidget* parent = nullptr);

    // The tests run on a thread and a connection of their own; each test's
    // outcome goes to the log as it is known.
    CxJobRun::Work MakeJob() override;
    CxSQL* JobConnection() const override { return m_sql; }
    // The outcome of each test of the last run.
    const QList<CvDBTestResult>& Results() const { return m_results; }
    // Opens the change journal.
    void ShowJournal();

private:
    CxSQL* m_sql;
    QList<CvDBTestResult> m_results;
};
