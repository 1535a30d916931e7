#pragma once
// The wizards over the organisations whose data the database holds: the
// merge of all of them into the own organisation, and the removal of one
// received organisation with all its data. Each runs in one transaction
// (exchange/core/org_merge.h) and cannot be undone once done, which their
// texts say before the user starts them.
#include "exchange/core/org_merge.h"
#include "framework/widgets/wizard/simple_wizard.h"

#include <memory>

class CxSQL;

class CMergeOrgsWizard : public CSimpleWizardDialog {
    Q_OBJECT
public:
    // sql null: the application's base connection.
    explicit CMergeOrgsWizard(QWidget* parent = nullptr, CxSQL* sql = nullptr);

    // The merge runs on a thread and a connection of its own.
    CxJobRun::Work MakeJob() override;
    CxSQL* JobConnection() const override { return m_sql; }
    ~CMergeOrgsWizard() override;
    // The warning, then what the merge will do with the database as it is:
    // the organisations and every clash of codes and names (read as the
    // page comes into view). On one organisation: that there is nothing to
    // merge, and the run is not offered.
    QString GetSummary() const override;
    // Reads the plan again, on a thread and a connection of its own (a
    // large database takes a second): meanwhile the page says it is reading
    // below its warning, and the run is offered all the same (the merge
    // reads the plan again in its transaction); planRead() follows.
    void ReadPlan();
    bool IsReadingPlan() const { return m_planRun != nullptr; }
    // Whether the run is offered: the plan is read and there is something
    // to merge (more than one organisation).
    bool CanRun() const { return m_planRead && !m_plan.NothingToMerge(); }
    const CMergePlan& Plan() const { return m_plan; }

signals:
    void planRead();

protected:
    void OnInitPages() override;

private:
    CxSQL* m_sql;
    CMergePlan m_plan;
    bool m_planRead = false;
    QString m_planError;
    std::unique_ptr<CxJobRun> m_planRun;
};

class CRemoveOrgWizard : public CSimpleWizardDialog {
    Q_OBJECT
public:
    // orgId: the organisation's orginf.ROWID; orgCode: its identifier
    // (cOrgID) as received, shown escaped.
    CRemoveOrgWizard(int orgId, const QString& orgCode, QWidget* parent = nullptr,
                     CxSQL* sql = nullptr);

    // The removal runs on a thread and a connection of its own.
    CxJobRun::Work MakeJob() override;
    CxSQL* JobConnection() const override { return m_sql; }

private:
    int m_orgId;
    CxSQL* m_sql;
};
