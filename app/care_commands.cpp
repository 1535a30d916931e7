// The application's commands of organisations, exports and database care:
// the organisation card, the configurator and the organisation list, the
// merge of organisations, backup and restore, optimisation, the database
// tests, and the exports for the accounting and analytics programs.
#include "command_ids.h"
#include "db/schema/schema_steps.h"
#include "exchange/widgets/dbf_out.h"
#include "exchange/widgets/export_csv.h"
#include "exchange/widgets/org_info_view.h"
#include "exchange/widgets/org_wizards.h"
#include "exchange/widgets/restore_converter_kelda1.h"
#include "framework/core/translation.h"
#include "framework/widgets/cmd_target.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/maintenance/optimize_db_dialog.h"
#include "framework/widgets/maintenance/test_db_dialog.h"
#include "framework/widgets/mdi_frame_wnd.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/wizard/backup_wizard.h"
#include "framework/widgets/wizard/restore_wizard.h"
#include "kelda2_app.h"
#include "start_page.h"

#include <QCoreApplication>
#include <QProcess>
#include <utility>

namespace {
// The merge starts only when every window is closed; a window that keeps
// unsaved changes stops it. They are closed when the user starts the merge
// in its wizard, not when the wizard opens: a wizard left with «Отмена»
// leaves every window as it was, built reports included.
std::function<void()>& Restarter() {
    static auto* restarter = new std::function<void()>;
    return *restarter;
}

// The start page was open when the work closed every window: it comes back
// once the work has ended with the program going on, so the main window is
// not left empty.
bool& StartPageClosed() {
    static bool closed = false;
    return closed;
}

bool CloseAllWindows() {
    CxMDIFrameWnd* frame = CxDocManager::Instance()->Frame();
    if (!frame)
        return true;
    const bool startPage = frame->findChild<CKelda2View*>() != nullptr;
    if (!frame->CloseAllWindows())
        return false;
    StartPageClosed() = startPage;
    return true;
}

// A restore replaces the data under every window, and the program starts
// again on what it restored. Its windows close with that restart, not at the
// restore's start: there each window with unsaved work asks, and a restore
// stopped or failed, which changed nothing, leaves every window as it was,
// its unsaved changes in place.
bool AgreeToCloseAllWindows() {
    CxMDIFrameWnd* frame = CxDocManager::Instance()->Frame();
    return !frame || frame->AgreeToCloseAll();
}
} // namespace

void CKelda2App::ReopenStartPage(const CWizardDlg& wizard) {
    // The program's end closed the wizard: nothing comes back.
    if (std::exchange(StartPageClosed(), false) && !wizard.ClosedForProgramEnd())
        OpenStartPage();
}

void CKelda2App::OnRestore() {
    CSQLRestoreWizard wizard(nullptr, GetMainWnd());
    wizard.SetBeforeRun(AgreeToCloseAllWindows);
    wizard.SetSchemaVersion(kCurrentSchemaVersion);
    wizard.AddConverter(new CSQLRestoreWizard_Converter_Kelda1);
    wizard.DoModal();
    if (!wizard.NeedRestart()) {
        // The program's end keeps the answers its windows gave.
        if (CxMDIFrameWnd* frame = CxDocManager::Instance()->Frame();
            frame && !wizard.ClosedForProgramEnd())
            frame->WithdrawCloseAgreements();
        // Closed while the restore ran, the wizard did not show how it ended.
        if (wizard.ClosedDuringJob())
            CxMessage(GetMainWnd(), CxMessageIcon::Information,
                      CxTr()("Восстановление остановлено. База данных осталась такой, какой была "
                             "до восстановления.",
                             "msgRestoreStoppedKept"));
        return;
    }
    // The user closed the program while the restore ended: it ends as asked,
    // and its next start brings the restored database to the current schema
    // as the restart would.
    if (wizard.ClosedForProgramEnd())
        return;
    CxMessage(GetMainWnd(), CxMessageIcon::Information,
              CxTr()("База данных восстановлена. Программа будет "
                     "перезапущена.",
                     "msgRestartAfterRestore"));
    RestartProgram();
}

void CKelda2App::SetRestarter(std::function<void()> restarter) {
    Restarter() = std::move(restarter);
}

void CKelda2App::RestartProgram() {
    if (Restarter()) {
        Restarter()();
        return;
    }
    // This copy ends (its windows are closed already); a new one starts on
    // the restored database and brings it to the current schema.
    QWidget* main = GetMainWnd();
    if (main && !main->close())
        return;
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            QCoreApplication::arguments().mid(1));
    QCoreApplication::quit();
}

void CKelda2App::RegisterCareCommands() {
    CxAppCommands::Add(ID_ORG_SETTINGS, [] { ShowOrgInfoSettings(); });
    CxAppCommands::Add(ID_CONFIGURATOR,
                       [] { OpenDocument(QStringLiteral("CConfiguratorFormAPP")); });
    CxAppCommands::Add(ID_ORGANISATIONS, [] { OpenDocument(QStringLiteral("CJOrgListView")); });
    CxAppCommands::Add(ID_MERGE_ORGS, [this] {
        CMergeOrgsWizard wizard(GetMainWnd());
        wizard.SetBeforeRun(CloseAllWindows);
        wizard.DoModal();
        ReopenStartPage(wizard);
    });
    CxAppCommands::Add(ID_BACKUP, [this] {
        CSQLBackupWizard wizard(nullptr, GetMainWnd());
        wizard.DoModal();
    });
    CxAppCommands::Add(ID_RESTORE, [this] { OnRestore(); });
    CxAppCommands::Add(ID_OPTIMIZE, [this] {
        COptimizeDBDlg dialog(nullptr, GetMainWnd());
        dialog.DoModal();
    });
    CxAppCommands::Add(ID_TEST_DB, [this] {
        CTestDBDlg dialog(nullptr, GetMainWnd());
        dialog.DoModal();
    });
    CxAppCommands::Add(ID_EXPORT_DBF, [this] {
        CDBFOut dialog(GetMainWnd());
        dialog.DoModal();
    });
    CxAppCommands::Add(ID_EXPORT_CSV, [this] {
        CExportCSV wizard(GetMainWnd());
        wizard.DoModal();
    });
}
