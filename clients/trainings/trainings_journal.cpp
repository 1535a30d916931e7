/*
 * Shows the training list table as a journal. OnInitialUpdate sets up its columns and folders and
 * names CDTraining as the editor for its rows. Commands go to the list first and then to the view.
 * The list's column state is stored and restored under the journal's own state name, after the
 * view's state.
 */
#include "trainings_journal.h"

#include "framework/core/translation.h"
#include "training_form.h"

#include "framework/core/app/runtime_class.h"
#include "framework/core/documents/document.h"
#include "model/tables/table_set.h"

#include <QVBoxLayout>

CJTrainings::CJTrainings(QWidget* parent)
    : CxFormView(parent), m_list(new CxSQLListCtrlEditThis(this)) {
    setFocusProxy(m_list);
    // CDTraining is registered by its meta-object, so the list can create it from the class set in
    // OnInitialUpdate.
    CxClassRegistry::Register(CDTraining::GetThisClass());
    SetStateVariableName(QStringLiteral("Trainings"));
    m_list->setObjectName(QStringLiteral("trainingsList"));
    // The list has no state name of its own: its columns are kept with the
    // journal's state, under "Trainings".
    m_list->SetStateVariableName(GetStateVariableName());
    Body()->addWidget(m_list, 1);
}

bool CJTrainings::OnInitialUpdate() {
    CxTable_TrainingList* t = g_pTrainingListTable;
    // Without the table, setup fails before the list is begun.
    if (!t)
        return false;
    m_list->Begin(t, QStringLiteral("CJTrainings"));
    for (const CxField* f :
         {t->m_ROWID, t->m_TRAININGS_cString, t->m_cName, t->m_nNumberOfClients, t->m_nTimeInHours,
          t->m_dDate, t->m_cTrainers, t->m_cComment, t->m_nForTypeText, t->m_DONORS_cString,
          t->m_cFCompanyName, t->m_RGCODE_cOrgName, t->m_RGCODE_cOrgID, t->m_nTrainingTypeText})
        m_list->RegisterField(f);
    // Folders are named by cName, marked by bIsFolder and nested through nGroupID.
    m_list->EnableFolders(t->m_cName, t->m_bIsFolder, t->m_nGroupID);
    m_list->SetDXEditorClass(CDTraining::GetThisClass());
    // If the list fails to finish, the view's own initial update is not run.
    if (!m_list->End())
        return false;
    return CxFormView::OnInitialUpdate();
}

void CJTrainings::OnInitialSetTitle(CxDocument* document) {
    if (document)
        document->SetTitle(CxTr()("Проведенные тренинги", "msgTraningsProv"));
}

// A positive numeric first argument selects that row. A missing, non-numeric or non-positive one
// is ignored.
void CJTrainings::OnOpenArguments(const QStringList& arguments) {
    bool ok = false;
    const qint64 key = arguments.value(0).toLongLong(&ok);
    if (ok && key > 0)
        m_list->SelectKey(key);
}

bool CJTrainings::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    // A command the list can handle is never offered to the view.
    return m_list->CanProcessCommand(id, ui) || CxFormView::CanProcessCommand(id, ui);
}

bool CJTrainings::ProcessCommand(unsigned id) {
    // The list runs its own commands, and only while they are enabled.
    return m_list->OnCmdMsg(id, nullptr) || CxFormView::ProcessCommand(id);
}

// The view's state goes first, then the list's columns under the shared name.
void CJTrainings::StoreState() {
    CxFormView::StoreState();
    m_list->StoreState();
}

void CJTrainings::RestoreState() {
    CxFormView::RestoreState();
    m_list->RestoreState();
}
