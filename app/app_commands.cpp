// The application's commands: the table of commands that open a document by
// its command address, and the application's own command handlers.
#include "command_ids.h"
#include "exchange/transfer/exchange_helper.h"
#include "export_check.h"
#include "framework/core/app/cmd_handler_info.h"
#include "framework/widgets/cmd_target.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/tr_form.h"
#include "framework/widgets/exchange/exchange_wizards.h"
#include "framework/widgets/message_box.h"
#include "kelda2_app.h"

namespace {
// One row of the command table: a menu or tool bar command id and the address used to open its
// document.
struct CommandAddress {
    unsigned id;
    const char* address;
};

// Addresses take the form opendoc:Class, or opendoc:Class:Tab to open a journal on one tab. Every
// id appears once, so the first match found in CommandAddress is the only match.
const CommandAddress kCommandAddresses[] = {
    {ID_CLIENTS, "opendoc:CJClients"},
    {ID_DIARY, "opendoc:CJDiaryMain"},
    {ID_TRAININGS, "opendoc:CJTrainings"},
    {ID_DIRECTORIES, "opendoc:CJDirectories"},
    {ID_DIR_MATERIALS, "opendoc:CJDirectories:CJDirectoriesTab_Mat"},
    {ID_DIR_POINTS, "opendoc:CJDirectories:CJDirectoriesTab_Posh"},
    {ID_DIR_DRUGS, "opendoc:CJDirectories:CJDirectoriesTab_Drug"},
    {ID_DIR_TRAININGS, "opendoc:CJDirectories:CJDirectoriesTab_Training"},
    {ID_DIR_MATPACK, "opendoc:CJDirectories:CJDirectoriesTab_MatPack"},
    {ID_DIR_STAFF, "opendoc:CJDirectories:CJDirectoriesTab_Soc"},
    {ID_DIR_DONORS, "opendoc:CJDirectories:CJDirectoriesTab_Donors"},
    {ID_REP_PERIOD_MAT, "opendoc:CRepPeriodKeldaDoc"},
    {ID_REP_PERIOD_CONS, "opendoc:CRepPeriodKeldaConsDoc"},
    {ID_REP_COVERAGE, "opendoc:CRep_OhvatZaPeriod"},
    {ID_REP_DISTRIBUTION, "opendoc:CRepRaspredDoc"},
    {ID_REP_VISITS_SUMMARY, "opendoc:CRep_Kelda_VisSummary"},
    {ID_REP_QUARTER, "opendoc:CRep_SvodnyeDannyDlyaKvart"},
    {ID_REP_COMPARE, "opendoc:CRepCompareChanges"},
    {ID_REP_VISITS, "opendoc:CRepVisitsDoc"},
    {ID_REP_VISITS_NEW, "opendoc:CRepVisitsNewDoc"},
    {ID_REP_VISITS_REGULAR, "opendoc:CRepVisitsRegDoc"},
    {ID_REP_YEARS, "opendoc:CRep_SvodnyiPoGodam"},
    {ID_REP_NEW_CONSULT, "opendoc:CRepNewConsult"},
    {ID_REP_CLIENT_INFO, "opendoc:CRepClientInfoDoc"},
};
} // namespace

// Scans the table in order. ID_CLIENTS gives opendoc:CJClients, and an id with no row gives an
// empty QString, which OnMapCmdToURL treats as not mapped.
QString CKelda2App::CommandAddress(unsigned id) {
    for (const ::CommandAddress& c : kCommandAddresses)
        if (c.id == id)
            return QString::fromLatin1(c.address);
    return QString();
}

// Lists the ids in table order from the same table, so this list and CommandAddress always agree.
QList<unsigned> CKelda2App::MappedCommands() {
    QList<unsigned> ids;
    for (const ::CommandAddress& c : kCommandAddresses)
        ids << c.id;
    return ids;
}

// Ends in one of three ways: the base class's answer, a report that the command is handled, or its
// document queued to open.
bool CKelda2App::OnMapCmdToURL(unsigned id, int code, CxCmdHandlerInfo* info) {
    const QString address = CommandAddress(id);
    // A command whose window is not part of the program yet stays disabled.
    if (code != 0 || address.isEmpty() || !CxDocManager::Instance()->CanOpen(address))
        return CPavoApp::OnMapCmdToURL(id, code, info);
    // Asked only whether the command is handled: say so without running it.
    if (info)
        return true;
    // Opening goes through the application's query queue, using the address string exactly as the
    // table holds it.
    AddAppQuery(address, 0);
    return true;
}

// The check runs before the wizard opens. A work place without a town stops the export with a
// plain notice. Otherwise a non-empty error from the check stops it with that text as an error
// message.
void CKelda2App::OnExportData() {
    QString error;
    if (HasWorkPlaceWithoutTown(nullptr, &error)) {
        CxMessage(GetMainWnd(), CxMessageIcon::None, WorkPlaceTownNotFilledText());
        return;
    }
    if (!error.isEmpty()) {
        CxMessage(GetMainWnd(), CxMessageIcon::Error, error);
        return;
    }
    // helper is declared before wizard, so it is destroyed after it; the wizard is given helper's
    // address, and this order keeps helper alive for as long as the wizard exists.
    CKeldaSQLImportWizard_Helper helper;
    CSQLExportWizardDlg wizard(&helper, nullptr, GetMainWnd());
    wizard.DoModal();
}

void CKelda2App::OnImportData() {
    // Import uses the same helper class with the import wizard, and checks nothing first.
    CKeldaSQLImportWizard_Helper helper;
    CSQLImportWizardDlg wizard(&helper, nullptr, GetMainWnd());
    wizard.DoModal();
}

void CKelda2App::RegisterAppCommands() {
    CxAppCommands::Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    CxAppCommands::Add(ID_START_PAGE, [] { OpenDocument(QStringLiteral("CKelda2View")); });
    CxAppCommands::Add(
        ID_LOCALIZATION,
        [] { OpenDocument(QString::fromLatin1(CTrForm::GetThisClass()->className())); },
        [](CxCmdUI& ui) {
            // The localisation command is enabled only while the localisation bit is set in the
            // application flags.
            ui.enabled = (CTarvikApp::GetAppFlags() & CTarvikApp::APPFLAG_LOCALIZATION) != 0;
        });
    CxAppCommands::Add(ID_EXPORT_DATA, [this] { OnExportData(); });
    CxAppCommands::Add(ID_IMPORT_DATA, [this] { OnImportData(); });
    // The care and sheet commands are registered by their own methods, after the application's own
    // commands.
    RegisterCareCommands();
    RegisterSheetCommands();
}
