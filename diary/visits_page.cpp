/*
 * Builds the visits sheet page: a bar holding the materials button, the package menu button and
 * the service combo, above the grid, which is handed the page's own m_sheet. The sheet is replaced
 * only between the grid's BeginSheetChange and EndSheetChange, whether it is read from the store,
 * handed over by SetSheet or rebuilt for chosen items, so the model resets around each
 * replacement. m_saved holds the baseline, and UnsavedChanges compares m_sheet against it. Notes
 * from loading or rebuilding go to the error list, and the outcome of a package load goes to the
 * package button's tip.
 */
#include "visits_page.h"

#include "diary/core/material_pack.h"
#include "diary/core/sheet_changes.h"
#include "diary/core/sheet_columns.h"
#include "diary/core/visits_sheet_store.h"
#include "framework/core/lists/sql_auto_complete.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/errors/error_tip.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/icons.h"
#include "framework/widgets/message_box.h"
#include "material_chooser.h"
#include "model/options/kelda_options.h"
#include "model/tables/table_set.h"
#include "visits_grid.h"
#include "visits_sheet_model.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr;
// Packages the button's menu lists at most.
constexpr int kPackagesListed = 500;

// Each note becomes an error message. The list window opens only when there was at least one note,
// so a load with no notes shows nothing.
void ReportNotes(const QStringList& notes) {
    for (const QString& note : notes)
        CTarvikApp::AddErrorMessage(note);
    if (!notes.isEmpty())
        CxErrorListWnd::ShowList();
}
} // namespace

// Every child is parented to the page, so Qt deletes them with it. The package menu is not filled
// here; it is cleared and refilled on each aboutToShow.
CDDiaryVisits::CDDiaryVisits(QWidget* parent)
    : CDDiaryPage(parent), m_grid(new CDDiaryVisitsGrid(this)), m_materials(new QPushButton(this)),
      m_package(new QToolButton(this)), m_packageMenu(new QMenu(this)),
      m_service(new CxSqlComboList(this)), m_deleteRows(new QAction(this)) {
    setObjectName(QStringLiteral("CDDiaryVisits"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_materials->setObjectName(QStringLiteral("materials"));
    m_materials->setText(Tr("Материалы и услуги", "CDDiaryVisits"));
    m_materials->setIcon(CxIcons::Get(1266));
    bar->addWidget(m_materials);
    m_package->setObjectName(QStringLiteral("package"));
    m_package->setText(Tr("Загрузить готовый пакет", "CDDiaryVisits"));
    m_package->setIcon(CxIcons::Get(1266));
    m_package->setIconSize(QSize(16, 16));
    m_package->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_package->setPopupMode(QToolButton::InstantPopup);
    m_package->setMenu(m_packageMenu);
    bar->addWidget(m_package);
    bar->addSpacing(12);
    m_service->setObjectName(QStringLiteral("service"));
    const QString serviceTip = Tr("Услуга, которую получил каждый клиент "
                                  "ведомости (пока в ведомости нет колонок "
                                  "материалов и услуг)",
                                  "DiaryVisitsUsluga");
    m_service->setToolTip(serviceTip);
    m_service->lineEdit()->setPlaceholderText(Tr("Услуга для всех клиентов", "CDDiaryVisits"));
    bar->addWidget(m_service, 2);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    // Tab goes as the page reads: the buttons and the service above, then
    // the grid (made first, as the others stand on it).
    setTabOrder(m_materials, m_package);
    setTabOrder(m_package, m_service);
    setTabOrder(m_service, m_grid);

    // The grid gets a pointer to the m_sheet member, so every later assignment to m_sheet is what
    // the grid shows.
    m_grid->SetSheet(&m_sheet);
    m_deleteRows->setText(Tr("Удалить строку", "CDDiaryVisits::OnCreateContextMenuBefore"));
    // With the action added to the grid and WidgetWithChildrenShortcut, Ctrl+Delete fires only
    // while focus is in the grid or in one of its editors.
    m_deleteRows->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_deleteRows->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(m_deleteRows);
    connect(m_deleteRows, &QAction::triggered, this, &CDDiaryVisits::OnDeleteRows);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &CDDiaryVisits::ShowContextMenu);
    // Model edits reach the page's edited signal. The service is caught both when picked from the
    // list (activated) and when typed into its line edit (textEdited).
    connect(m_grid->SheetModel(), &CVisitsSheetModel::sheetEdited, this, &CDDiaryPage::edited);
    connect(m_materials, &QPushButton::clicked, this, &CDDiaryVisits::OnChooseMaterials);
    connect(m_packageMenu, &QMenu::aboutToShow, this, &CDDiaryVisits::FillPackageMenu);
    connect(m_service, &QComboBox::activated, this, &CDDiaryPage::edited);
    connect(m_service->lineEdit(), &QLineEdit::textEdited, this, &CDDiaryPage::edited);
    // Sets the combo's state for the empty sheet at once, before any load.
    UpdateServiceState();
}

bool CDDiaryVisits::OnCreatePage(QString* error) {
    // The combo is bound to the materials table only once, by whichever of OnCreatePage and
    // SetSheet runs first.
    if (m_service->GetTable() == nullptr)
        m_service->SetControlInfo(g_pMaterialsTable.GetPtr());
    const qint64 report = ReportKey();
    CVisitsSheet sheet;
    QStringList notes;
    // A report key of zero or less means a new report, so nothing is read and the empty sheet is
    // shown. A load goes into a local sheet first, so a failure returns false and leaves m_sheet
    // untouched.
    if (report > 0 && !CVisitsSheetStore::Load(g_pBaseSQLConnection.get(), report, GetVedID(),
                                               &sheet, &notes, error))
        return false;
    m_grid->BeginSheetChange();
    m_sheet = std::move(sheet);
    m_grid->EndSheetChange();
    // The sheet just loaded becomes the baseline, so UnsavedChanges reports nothing until the user
    // edits.
    m_saved = m_sheet;
    UpdateServiceState();
    ReportNotes(notes);
    return true;
}

void CDDiaryVisits::SetSheet(const CVisitsSheet& sheet) {
    if (m_service->GetTable() == nullptr)
        m_service->SetControlInfo(g_pMaterialsTable.GetPtr());
    m_grid->BeginSheetChange();
    m_sheet = sheet;
    m_grid->EndSheetChange();
    // The combo is set only when the sheet allows the service and names a positive item. Otherwise
    // it keeps whatever selection it had.
    if (m_sheet.ServiceAllowed() && m_sheet.ServiceItem() > 0)
        m_service->SetSelectedID(m_sheet.ServiceItem());
    UpdateServiceState();
    SetCreated();
}

void CDDiaryVisits::UpdateServiceState() {
    // The service counts only while the sheet shows the clients alone.
    m_service->setEnabled(m_sheet.ServiceAllowed());
}

bool CDDiaryVisits::SelectClientRow(qint64 clientId) {
    const int row = m_sheet.FindClientRow(clientId);
    const int column = m_sheet.ClientColumn();
    // A client that is not in the sheet, or a sheet without a client column, gives false and
    // leaves the selection where it was.
    if (row < 0 || column < 0)
        return false;
    m_grid->SelectItem(row, column);
    return true;
}

void CDDiaryVisits::TakeKeysOnCode(int row) {
    // The row is clamped to 0..RowCount, and RowCount is the model's extra new row. For example,
    // row 7 in a sheet of 5 rows selects row 5, the new row. Without a client column the keys go
    // to column 0.
    m_grid->SelectItem(qBound(0, row, m_sheet.RowCount()), qMax(0, m_sheet.ClientColumn()));
    m_grid->setFocus(Qt::OtherFocusReason);
}

void CDDiaryVisits::UpdateColumns(const QList<qint32>& items) {
    QStringList notes;
    QString error;
    m_grid->BeginSheetChange();
    // The reset brackets the rebuild whether it succeeds or fails, so the grid never shows a
    // half-built set of columns.
    const bool ok = UpdateSheetColumns(g_pBaseSQLConnection.get(), &m_sheet, items, &notes, &error);
    m_grid->EndSheetChange();
    // A failure's error is shown together with the notes. edited is emitted whether or not the
    // rebuild succeeded.
    if (!ok)
        notes << error;
    ReportNotes(notes);
    UpdateServiceState();
    emit edited();
}

void CDDiaryVisits::OnChooseMaterials() {
    // The chooser edits a copy of the current items. A cancel leaves the columns as they are and
    // only returns focus to the grid.
    QList<qint32> items = m_sheet.Items();
    CASelMat chooser(this, &items);
    if (chooser.DoModal() != IDOK) {
        m_grid->setFocus();
        return;
    }
    // The columns made anew leave no cell current: a Tab or a key would
    // start wherever the grid guessed, and a code typed into a count cell.
    // The keys go to the code of the row they were in, the first in a new
    // sheet.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    UpdateColumns(items);
    TakeKeysOnCode(row);
}

void CDDiaryVisits::FillPackageMenu() {
    m_packageMenu->clear();
    // Packages come from the package table's auto-complete, at most kPackagesListed of them. When
    // there are none, the menu gets a single disabled entry.
    CSQLAutoComplete packages(g_pMatPackTable.GetPtr());
    const auto rows = packages.Match(QString(), kPackagesListed);
    if (rows.isEmpty()) {
        m_packageMenu->addAction(Tr("Пакетов нет", "CDDiaryVisits"))->setEnabled(false);
        return;
    }
    for (const auto& [id, name] : rows)
        m_packageMenu->addAction(name, this, [this, id = id] { OnSelectID(id, kPackageButton); });
}

void CDDiaryVisits::OnSelectID(qint64 packageId, int source) {
    // Any other source returns at once, so only the button and the automatic load can load a
    // package.
    if (source != kPackageButton && source != kAutoLoad)
        return;
    const char* context = "CDDiaryVisits::OnSelectID";
    CMaterialPackage package;
    QString message, error;
    const EPackageRead read =
        ReadMaterialPackage(g_pBaseSQLConnection.get(), packageId, &package, &message, &error);
    // A missing or unreadable package sends the message, with the error appended when there is
    // one, to the error list. The red copy of the message is kept only for the button's tip. No
    // popup is shown and the last used package stays as it was.
    if (read == EPackageRead::Missing || read == EPackageRead::Failed) {
        CxErrorListWnd::ShowLine(error.isEmpty() ? message
                                                 : message + QStringLiteral(": ") + error);
        message = QStringLiteral("<br><font color=red>") + message.toHtmlEscaped() +
                  QStringLiteral("</font>");
    } else {
        // Every read other than Missing or Failed records the package as last used, even when the
        // chooser is then cancelled. Only a Loaded read can change the columns.
        COption_Diary::SetLastUsedSet(int(packageId));
        if (read == EPackageRead::Loaded) {
            // The automatic load takes the package's items as they stand. The button opens the
            // chooser preset with them, and a cancel replaces the message with the cancellation
            // note.
            if (source == kAutoLoad) {
                UpdateColumns(package.items);
            } else {
                QList<qint32> items = package.items;
                CASelMat chooser(this, &items);
                if (chooser.DoModal() == IDOK)
                    UpdateColumns(items);
                else
                    message = Tr("Загрузка отменена", context);
            }
        }
        // The break is a tag too: a tip whose first line holds no tag would
        // be shown as plain text, tags and all.
        message = QStringLiteral("<br><b>") + message.toHtmlEscaped() + QStringLiteral("</b>");
        // A hidden page gets no popup; the result is still kept in the button's tooltip below.
        if (isVisible())
            QToolTip::showText(m_package->mapToGlobal(QPoint(0, m_package->height())),
                               Tr("Результат выполнения:", context).toHtmlEscaped() + message,
                               m_package);
    }
    // Both branches leave the outcome in the button's tooltip, so hovering over the button later
    // shows the last result.
    m_package->setToolTip(Tr("Последняя операция:", context).toHtmlEscaped() + message);
    // When no cell is current, as after a model reset, the keys go to the first row's client code.
    if (m_grid->currentIndex().isValid())
        m_grid->setFocus();
    else
        TakeKeysOnCode(0);
}

void CDDiaryVisits::LoadLastPackage() {
    const int last = COption_Diary::GetLastUsedSet();
    // A stored value of -1 means no package has been recorded, so nothing loads even when the
    // option is on.
    if (g_pOption_Diary->m_LoadLastSet.Get() && last != -1)
        OnSelectID(last, kAutoLoad);
}

void CDDiaryVisits::ShowContextMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(Tr("Выбрать материалы", "CDDiaryVisits::OnCreateContextMenuBefore"), this,
                   &CDDiaryVisits::OnChooseMaterials);
    menu.addSeparator();
    // While the menu is open, the delete action is disabled if no chosen cell lies on a sheet row
    // (only the new row is chosen, or nothing is). It is enabled again afterwards so that
    // Ctrl+Delete keeps working outside the menu.
    m_deleteRows->setEnabled(!m_grid->SheetModel()->SheetRows(ChosenCells()).isEmpty());
    menu.addAction(m_deleteRows);
    menu.exec(m_grid->viewport()->mapToGlobal(pos));
    m_deleteRows->setEnabled(true);
}

QModelIndexList CDDiaryVisits::ChosenCells() const {
    // selectionModel can be null when no model is set, hence the check.
    QModelIndexList cells =
        m_grid->selectionModel() ? m_grid->selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && m_grid->currentIndex().isValid())
        cells << m_grid->currentIndex();
    return cells;
}

void CDDiaryVisits::OnDeleteRows() {
    const char* context = "CDDiaryVisits::OnDeleteRows";
    // The open editor is committed first, so a code still being typed is in the sheet before the
    // rows are collected and the question names them.
    m_grid->CommitOpenEditor();
    CVisitsSheetModel* model = m_grid->SheetModel();
    const QList<int> rows = model->SheetRows(ChosenCells());
    if (rows.isEmpty())
        return;
    QString question;
    if (rows.size() == 1) {
        const int column = m_sheet.ClientColumn();
        // A single row is named by its number counted from 1 and, when it has one, by its trimmed
        // client code.
        const QString code = column >= 0 ? m_sheet.Text(rows.first(), column).trimmed() : QString();
        question = code.isEmpty()
                       ? Tr("Удалить строку %1?", context).arg(rows.first() + 1)
                       : Tr("Удалить строку %1 («%2»)?", context).arg(rows.first() + 1).arg(code);
    } else {
        question = Tr("Удалить выбранные строки (%1)?", context).arg(rows.size());
    }
    if (CxAsk(this, CxAskKind::YesNo, question) != IDYES) {
        m_grid->setFocus();
        return;
    }
    model->RemoveSheetRows(rows);
    // The selection goes to where the first removed row was, clamped to the last model row. For
    // example, removing rows 3 and 4 of 5 leaves rowCount 4, so row 3, the new row, is selected.
    m_grid->SelectItem(qMin(rows.first(), model->rowCount() - 1), m_grid->currentIndex().column());
    m_grid->setFocus();
}

CDailyReportPage CDDiaryVisits::SavePage() {
    // The service is read only while the sheet shows the clients alone.
    m_sheet.SetServiceItem(m_sheet.ServiceAllowed() ? m_service->GetSelectedID() : -1);
    CDailyReportPage page;
    page.number = GetVedID();
    // The page carries a pointer to m_sheet, not a copy, so it is valid only while this page
    // lives.
    page.visits = &m_sheet;
    return page;
}

CSheetChanges CDDiaryVisits::UnsavedChanges() const {
    // The comparison is against the baseline that OnCreatePage and MarkSaved set.
    return SheetChanges(m_saved, m_sheet);
}

void CDDiaryVisits::ShowRefusal(const CDiaryVerdict& verdict) {
    // A refusal of the service focuses the combo and shows the tip there. A refusal tied to a cell
    // shows the tip at that cell, and any other refusal shows it over the grid as a whole.
    if (verdict.field == EDiaryField::SheetService) {
        m_service->setFocus(Qt::OtherFocusReason);
        ShowErrorTip(m_service, verdict.text, verdict.title);
        return;
    }
    if (verdict.row >= 0 && verdict.column >= 0)
        m_grid->ShowErrorTip(verdict.row, verdict.column, verdict.text, verdict.title);
    else
        ShowErrorTip(m_grid, verdict.text, verdict.title);
}
