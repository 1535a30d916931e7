/*
 * Builds the daily report journal. CJDiaryMain holds one tab whose list, CJDiary, shows the
 * dailyreport rows in folders, newest day first, and opens a row in CDDiary. A report is deleted
 * through SaveDailyReport, guarded by a fingerprint of its rows taken before the user is asked.
 * Loading sheets into a folder is done by a function set from outside through SetSheetLoader and
 * kept in one static. Until that function is set, the menu command stays disabled and does
 * nothing.
 */
#include "diary_journal.h"

#include "daily_report_form.h"
#include "diary/core/daily_report_store.h"
#include "diary/core/diary_verdict.h"
#include "diary/core/journal_folder.h"
#include "framework/core/app/runtime_class.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/pages/tab.h"
#include "model/tables/table_set.h"

#include <QDate>
#include <QMenu>
#include <QTableView>

namespace {
constexpr int kDiaryIcon = 1293;

// One loader for the whole program, empty until SetSheetLoader is called; both the command's
// enabling and LoadSheetsHere test it.
CJDiary::SheetLoader& Loader() {
    static CJDiary::SheetLoader loader;
    return loader;
}
} // namespace

CJDiaryMain::CJDiaryMain(QWidget* parent) : CxTabFormView(parent) {
    SetStateVariableName(QStringLiteral("DiaryMain"));
    // The tab is given CJDiary and the list is given CDDiary by meta-object, so both are
    // registered here, before OnInitialUpdate adds the tab.
    CxClassRegistry::Register(CJDiary::GetThisClass());
    CxClassRegistry::Register(CDDiary::GetThisClass());
}

QString CJDiaryMain::GetTitleFormatString() const {
    return DiaryText("Отчетные журналы: %s", "CJDiaryMain::GetTitleFormatString");
}

void CJDiaryMain::OnLoadTab() {
    const int index = Tab()->AddTab(DiaryText("Визиты клиентов", "CJDiaryMain::OnLoadTab"),
                                    CJDiary::GetThisClass(), kDiaryIcon);
    Tab()->SetCurSel(index);
    Tab()->GetTabWindow(index, true);
}

bool CJDiaryMain::OnInitialUpdate() {
    // The tab is added first, so it is already there when the base's initial update runs.
    OnLoadTab();
    return CxTabFormView::OnInitialUpdate();
}

void CJDiaryMain::OnSettingsChanged() {
    // The tabs are made again through OnLoadTab, which gives them the current titles; the window
    // title is then set again.
    RebuildTabs([this] { OnLoadTab(); });
    OnInitialSetTitle(GetDocument());
}

void CJDiary::SetSheetLoader(SheetLoader loader) {
    Loader() = std::move(loader);
}

CJDiary::CJDiary(QWidget* parent) : CxSQLListCtrlEdit(parent) {
    SetStateVariableName(QStringLiteral("JDiary"));
}

bool CJDiary::CreateInplaceWindow(QWidget* host) {
    if (!CxSQLListCtrlEdit::CreateInplaceWindow(host))
        return false;
    CxTable_DailyReport* t = g_pDailyReportTable.GetPtr();
    Begin(t, QStringLiteral("CJDiary"));
    int dateColumn = -1;
    for (const CxField* field :
         {t->m_ROWID, t->m_WORKPLACE_cString, t->m_WORKER1_cString, t->m_WORKER2_cString,
          t->m_WORKER3_cString, t->m_nProjectText, t->m_dDate, t->m_cComment, t->m_RGCODE_cOrgID,
          t->m_RGCODE_cOrgName}) {
        const int column = RegisterField(field, QString(), -1);
        if (field == t->m_dDate)
            dateColumn = column;
    }
    // Folders are rows with m_bIsFolder set, grouped by m_nGroupID and named by their comment.
    EnableFolders(t->m_cComment, t->m_bIsFolder, t->m_nGroupID);
    // Reports are looked for by their day, the latest first (the comment,
    // which names the table's rows, is mostly empty).
    Model()->sort(dateColumn, Qt::DescendingOrder);
    End();
    SetDXEditorClass(CDDiary::GetThisClass());
    SetDXCopyMode(true);
    return true;
}

void CJDiary::OnCreateContextMenuAfter(QMenu* menu) {
    CxSQLListCtrlEdit::OnCreateContextMenuAfter(menu);
    // A separator goes in only when the base has already put items in the menu.
    if (!menu->isEmpty())
        menu->addSeparator();
    CxCmdUI ui;
    // The item is enabled by the same test as the command itself, so it stays greyed while no
    // loader is set.
    CanProcessCommand(ID_LOAD_SHEETS_HERE, ui);
    QAction* load = menu->addAction(
        DiaryText("Загрузить ведомость в эту папку", "CJDiary::OnCreateContextMenuAfter"), this,
        [this] { ProcessCommand(ID_LOAD_SHEETS_HERE); });
    load->setEnabled(ui.enabled);
}

bool CJDiary::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    if (id == ID_LOAD_SHEETS_HERE) {
        ui.enabled = bool(Loader());
        return true;
    }
    return CxSQLListCtrlEdit::CanProcessCommand(id, ui);
}

bool CJDiary::ProcessCommand(unsigned id) {
    if (id == ID_LOAD_SHEETS_HERE)
        return LoadSheetsHere();
    // A report goes with its sheets; folders are the list's own.
    if (id == EA_DELETE && CurrentKey() >= 0 && !IsCurrentFolder())
        return DeleteReport();
    return CxSQLListCtrlEdit::ProcessCommand(id);
}

bool CJDiary::LoadSheetsHere() {
    if (!Loader())
        return false;
    CDiaryLoadFolder folder;
    QString error;
    // The folder shown is checked against the database first; when it cannot be used, the reason
    // is shown and nothing is asked.
    if (!ResolveDiaryLoadFolder(g_pBaseSQLConnection.get(), Model()->CurrentFolder(), &folder,
                                &error)) {
        CxMessage(this, CxMessageIcon::Error, error);
        return false;
    }
    if (Yes_NO_(DiaryLoadFolderQuestion(folder.name)) != IDYES)
        return false;
    // The loader gets the list as its parent and the resolved folder's id.
    Loader()(this, folder.id);
    return true;
}

QString CJDiary::RowName(qint64 key) const {
    // A key not found in the model, or a folder row, is named by the base list.
    const int row = Model()->FindRow(key, Model()->rowCount());
    if (row < 0 || Model()->IsFolderRow(row))
        return CxSQLListCtrlEdit::RowName(key);
    const CxTable_DailyReport* t = g_pDailyReportTable.GetPtr();
    QString date, place;
    for (int c = 0; c < Model()->columnCount(); ++c) {
        if (Model()->ColumnField(c) == t->m_dDate) {
            date = Model()->RowText(row, c);
            // The first ten characters are read as an ISO day and shown as dd.MM.yyyy; text that
            // is not such a day stays as the model gives it.
            const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
            if (day.isValid())
                date = day.toString(QStringLiteral("dd.MM.yyyy"));
        } else if (Model()->ColumnField(c) == t->m_WORKPLACE_cString)
            place = Model()->RowText(row, c);
    }
    // The date alone when the row has no service point, otherwise the date, a comma and the point.
    return place.isEmpty() ? date : date + QStringLiteral(", ") + place;
}

bool CJDiary::DeleteReport() {
    const qint64 key = CurrentKey();
    const int row = View()->currentIndex().row();
    if (key < 0 || row < 0)
        return false;
    // Another copy of the program may save the report while the question is
    // up: what goes is the report as it was when the user was asked.
    CxRowsFingerprint asked;
    // The fingerprint of the header and of every sheet's rows; the delete below is refused if they
    // differ from it when it runs.
    QString error;
    if (!asked.Take(g_pBaseSQLConnection.get(), DailyReportGuardedRows(key), &error)) {
        CxErrorListWnd::ShowLine(error);
        return false;
    }
    if (CxAsk(this, CxAskKind::YesNo,
              DiaryText("Удалить запись «%1»?", "msgDeleteRecordAsk").arg(RowName(key))) != IDYES)
        return false;
    CDailyReportSave save;
    save.action = EDailyReportAction::Delete;
    save.header.rowId = key;
    save.loaded = &asked;
    qint64 id = -1;
    CDiaryVerdict refusal;
    if (!SaveDailyReport(g_pBaseSQLConnection.get(), save, &id, &refusal, &error)) {
        // The store's key for a report changed by another copy tells this case apart from any
        // other refusal or error.
        const bool changed = refusal.key == QLatin1String(kReportChangedMeanwhileKey);
        // Other failures show the refusal's text, or the store's error when no refusal was given.
        const QString text =
            changed ? DiaryText("Этот ежедневный отчет изменили или удалили в другом окне или на "
                                "другом компьютере, пока вы отвечали на вопрос. Он не удален: "
                                "посмотрите, что в нем теперь, и удалите его снова, если он не "
                                "нужен.",
                                "msgReportChangedBeforeDelete")
                    : DiaryText("Запись нельзя удалить: %1", "msgCantDelete")
                          .arg(!refusal.ok ? refusal.text : error);
        // The text is kept among the application's error messages and is also shown in a box.
        CTarvikApp::AddErrorMessage(text);
        CxMessage(this, CxMessageIcon::Warning, text);
        // The list shows the report as the other copy left it.
        if (changed)
            Model()->Reload();
        return false;
    }
    Model()->Reload();
    return true;
}
