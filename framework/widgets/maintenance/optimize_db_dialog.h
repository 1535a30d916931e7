#pragma once
// The optimisation window: says what optimisation does, runs it table by
// table with progress and a stop button, and lists the tables the server
// could not optimise. It runs off the window's thread on a connection of its
// own; «Отмена» stops the table being rebuilt (which stays as it was).
#include "framework/widgets/wizard/simple_wizard.h"

class CxSQL;

class COptimizeDBDlg : public CSimpleWizardDialog {
    Q_OBJECT
public:
    // sql null: the application's base connection.
    explicit COptimizeDBDlg(CxSQL* sql = nullptr, QWidget* parent = nullptr);

    CxJobRun::Work MakeJob() override;
    CxSQL* JobConnection() const override { return m_sql; }

private:
    CxSQL* m_sql;
};
