/*
 * Builds the client card's visits tab: a list of the client's visits from the daily visits table,
 * either one line per report or one line per item, plus closable pages on which new visits are
 * typed. Buttons, the list's keys and context menu, and the main window's commands all go through
 * CanProcessCommand and ProcessCommand, so enabling is decided in one place. Opening a line looks
 * up its report id in dailyvisits and opens the report form on it. On the card's apply, each
 * page's Write builds a CClientVisit from its date, point, worker and grid rows and passes it to
 * WriteClientVisit. After commit the pages are dropped and the list is rebuilt.
 */
#include "visits_tab.h"

#include "diary/core/client_visit_writer.h"
#include "framework/core/enums/enum2.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/form_view.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/dxx.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "framework/widgets/message_box.h"
#include "model/enums/directory_enums.h"
#include "model/tables/table_set.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The report of the client's visits (its document template's name).
const QString kClientInfoAddress = QStringLiteral("opendoc:CRepClientInfoDoc");
// ItemKind masks dir.nType with this value, and the result is compared with kKindService and
// kKindConsultation to pick the value editor.
constexpr int kKindMask = 0x0fff0000;
constexpr int kKindService = 0x40000;
constexpr int kKindConsultation = 0x70000;
// Code of the consultation kind that ValueChoices leaves out, even when the item's specFlags carry
// its bit.
constexpr int kConsultationByCode = 1;
constexpr int kColumnMaterial = 0;
constexpr int kColumnValue = 1;

// Translation context shared by the add page's captions and messages.
constexpr CxTr TrAdd("CDClientsVisitsAdd");
} // namespace

// --- CDClientsVisitsAdd -----------------------------------------------------

CDClientsVisitsAdd::CGridCtrlThis::CGridCtrlThis(QWidget* parent) : CGridCtrl(parent) {}

// The material cell holds the dir ROWID of the chosen item. Only a cell in the CELL_VALUE state,
// with a connection and a matching dir row, gives a kind; the outputs are written only when the
// result is true.
bool CDClientsVisitsAdd::CGridCtrlThis::ItemKind(int row, int* kind, int* specFlags) const {
    QString key;
    if (SaveCell(row, kColumnMaterial, &key) != CELL_VALUE)
        return false;
    CxSQL* sql = g_pBaseSQLConnection.get();
    if (!sql)
        return false;
    // The key is put into the query through toLongLong, so a key that is not a number becomes 0
    // rather than text in the SQL.
    CxResult r =
        sql->Execute(QStringLiteral("SELECT dir.nType,dir.nSpecFlags FROM dir WHERE ROWID=") +
                     QString::number(key.toLongLong()));
    if (!r.FetchRow())
        return false;
    *kind = int(r.LFieldValue(0)) & kKindMask;
    *specFlags = int(r.LFieldValue(1));
    return true;
}

// A service gives the single choice 1. A consultation gives each enum item whose code shares a bit
// with specFlags, except kConsultationByCode. For example, specFlags 7 and codes 1, 2, 4 and 8
// give 2 and 4. Any other kind gives an empty list.
QList<QPair<int, QString>> CDClientsVisitsAdd::CGridCtrlThis::ValueChoices(int kind,
                                                                           int specFlags) const {
    QList<QPair<int, QString>> choices;
    if (kind == kKindService) {
        choices.append(
            {1, TrAdd("Предоставлена",
                      "CDClientsVisitsAdd::CGridCtrlThis::OnPreCreateInplaceObjectWindow")});
    } else if (kind == kKindConsultation) {
        const CEnum2* kinds = g_pConsAndDir.Get();
        POSITION pos = kinds->InitScan_sEnum2();
        while (kinds->ScanNext_sEnum2(pos)) {
            const sEnum2* item = kinds->Current_sEnum2(pos);
            if (item->GetCode() != kConsultationByCode && (item->GetCode() & specFlags))
                choices.append({int(item->GetCode()), item->GetText()});
        }
    }
    return choices;
}

// Only the value column of a service or consultation row gets a combo list of codes; every other
// cell, including the count of a material, keeps the grid's default editor.
QWidget* CDClientsVisitsAdd::CGridCtrlThis::CreateInplaceObject(int row, int column,
                                                                QWidget* parent) {
    int kind = 0, flags = 0;
    if (column == kColumnValue && ItemKind(row, &kind, &flags) &&
        (kind == kKindService || kind == kKindConsultation)) {
        auto* combo = new CxComboList(parent);
        // Sorting is switched off so the combo shows the choices in ValueChoices' order, which is
        // the enum's scan order.
        combo->DisableSort();
        for (const auto& [code, text] : ValueChoices(kind, flags))
            combo->AddItem(code, text);
        return combo;
    }
    return CGridCtrl::CreateInplaceObject(row, column, parent);
}

// Reacts only to edits of the material column, after the base handling. An emptied cell leaves the
// value column as it is. An item that cannot be resolved gets an error tip, and its value cell is
// locked.
void CDClientsVisitsAdd::CGridCtrlThis::OnItemChanged(int row, int column) {
    CGridCtrl::OnItemChanged(row, column);
    if (column != kColumnMaterial)
        return;
    QString key;
    const int status = SaveCell(row, kColumnMaterial, &key);
    int kind = 0, flags = 0;
    if (status == CELL_EMPTY)
        return;
    if (!ItemKind(row, &kind, &flags)) {
        ShowErrorTip(row, kColumnMaterial,
                     TrAdd("Ошибка", "CDClientsVisitsAdd::CGridCtrlThis::OnAfterEditFormat"));
        SetCellReadOnly(row, kColumnValue, true);
        return;
    }
    SetCellReadOnly(row, kColumnValue, false);
    // A value list of one entry is chosen at once.
    const QList<QPair<int, QString>> choices = ValueChoices(kind, flags);
    // A service always has exactly one choice, so picking a service fills the value with "1" at
    // once. A consultation whose specFlags allow a single kind is filled the same way.
    if ((kind == kKindService || kind == kKindConsultation) && choices.size() == 1)
        SetItemText(row, kColumnValue, QString::number(choices.first().first));
}

CDClientsVisitsAdd::CDClientsVisitsAdd(QWidget* parent)
    : QWidget(parent), m_date(new CDateTimeEditCtrl(this)), m_workPlace(new CxSqlComboList(this)),
      m_worker(new CxSqlComboList(this)), m_grid(new CGridCtrlThis(this)) {
    m_date->setObjectName(QStringLiteral("visitDate"));
    m_workPlace->setObjectName(QStringLiteral("visitWorkPlace"));
    m_worker->setObjectName(QStringLiteral("visitWorker"));
    m_grid->setObjectName(QStringLiteral("visitGrid"));
    m_workPlace->SetControlInfo(g_pWorkPlaceTable.GetPtr());
    m_worker->SetControlInfo(g_pWorkersTable.GetPtr());
    m_date->SetDate(QDate::currentDate());

    // Columns are registered between Begin and End. The material column edits through a SQL combo
    // list over the materials table, and its cells hold the chosen row's key.
    m_grid->Begin();
    const char* ctx = "CDClientsVisitsAdd::CGridCtrlThis::Init";
    m_grid->RegisterColumn(TrAdd("Услуга или материал", ctx), 320);
    m_grid->RegisterColumn(TrAdd("Выполнение или количество", ctx), 220);
    m_grid->GetColumnDef(kColumnMaterial)
        ->SetRuntimeClass(&CxSqlComboList::staticMetaObject)
        .SetTable(g_pMaterialsTable.GetPtr());
    m_grid->End();
    m_grid->SetAutoGrow(true);

    auto* form = new QFormLayout;
    form->addRow(TrAdd("Дата предоставления услуг:"), m_date);
    form->addRow(TrAdd("Пункт предоставления услуг:"), m_workPlace);
    form->addRow(TrAdd("Основной социальный работник:"), m_worker);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    // The page passes on its date changes, so the tab can retitle the page's tab.
    connect(m_date, &CDateTimeEditCtrl::dateChanged, this, &CDClientsVisitsAdd::dateChanged);
}

bool CDClientsVisitsAdd::Write(CxSQL* sql, qint64 clientId, QWidget** control, QString* text) {
    // The count still being typed (Ctrl+Enter saves from the cell) counts.
    m_grid->CommitOpenEditor();
    // A date that was typed but cannot be parsed stops the write before anything is read from the
    // grid; the date control and its message are handed back.
    if (m_date->HasBadText()) {
        *control = m_date;
        *text = TypedDateError();
        return false;
    }
    CClientVisit visit;
    visit.clientId = clientId;
    visit.date = m_date->GetDate();
    visit.workPlace = m_workPlace->GetSelectedID();
    visit.worker = m_worker->GetSelectedID();
    // Every grid row becomes a visit line. A row with an empty material keeps the line's default
    // material, while a material the directory does not know stops the whole write at that row.
    for (int r = 0; r < m_grid->GetItemCount(); ++r) {
        QString key, value;
        const int status = m_grid->SaveCell(r, kColumnMaterial, &key);
        CClientVisitLine line;
        if (status == CGridCtrl::CELL_NOT_FOUND) {
            m_grid->ShowErrorTip(r, kColumnMaterial,
                                 TrAdd("Ошибка", "CDClientsVisitsAdd::OnApply"));
            *control = m_grid;
            *text = TrAdd("Услуга или материал не найдены в справочнике.",
                          "CDClientsVisitsAdd::OnApply");
            return false;
        }
        if (status == CGridCtrl::CELL_VALUE)
            line.material = key.toLongLong();
        // The value cell's text is copied only when the cell holds a value; otherwise the line
        // keeps its default value.
        if (m_grid->SaveCell(r, kColumnValue, &value) == CGridCtrl::CELL_VALUE)
            line.value = value;
        visit.lines << line;
    }
    qint64 reportId = -1;
    CDiaryVerdict refusal;
    QString error;
    // When WriteClientVisit fails with refusal.ok set, the failure is not tied to a field and its
    // error text is reported against the whole page. Otherwise the refusal names the field, and
    // the switch below maps it to the control that gets the focus.
    if (WriteClientVisit(sql, visit, &reportId, &refusal, &error))
        return true;
    if (refusal.ok) {
        *control = this;
        *text = error;
        return false;
    }
    *text = refusal.text;
    switch (refusal.field) {
    case EDiaryField::Date:
        *control = m_date;
        break;
    case EDiaryField::WorkPlace:
        *control = m_workPlace;
        break;
    case EDiaryField::Worker1:
        *control = m_worker;
        break;
    case EDiaryField::VisitMaterial:
    case EDiaryField::VisitValue:
        // A refused grid field puts the refusal's text and title as a tip on the refused row, in
        // the material or value column.
        m_grid->ShowErrorTip(refusal.row,
                             refusal.field == EDiaryField::VisitMaterial ? kColumnMaterial
                                                                         : kColumnValue,
                             refusal.text, refusal.title);
        *control = m_grid;
        break;
    default:
        *control = this;
    }
    return false;
}

// --- CDClientsVisits --------------------------------------------------------

CDClientsVisits::CxSQLListCtrlThis::CxSQLListCtrlThis(CDClientsVisits* tab)
    : CxSQLListCtrl(tab), m_tab(tab) {}

// Edit and New are enabled by the tab's own rules. Every other id, Delete among them, is left to
// the base list.
bool CDClientsVisits::CxSQLListCtrlThis::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    switch (id) {
    case ID_RECORD_EDIT:
    case ID_RECORD_NEW:
        ui.enabled = m_tab->CanProcessCommand(id);
        return true;
    default:
        // Delete stays unanswered: a visit goes only through its report.
        return CxSQLListCtrl::CanProcessCommand(id, ui);
    }
}

// Enabling is checked again before the command runs, so a key press cannot open a report when no
// line is current.
bool CDClientsVisits::CxSQLListCtrlThis::ProcessCommand(unsigned id) {
    if (id == ID_RECORD_EDIT || id == ID_RECORD_NEW)
        return m_tab->CanProcessCommand(id) && m_tab->ProcessCommand(id);
    return CxSQLListCtrl::ProcessCommand(id);
}

void CDClientsVisits::CxSQLListCtrlThis::OnOpenRow(int row) {
    m_tab->OpenReportOfLine(Model()->RowKey(row));
}

void CDClientsVisits::CxSQLListCtrlThis::OnCreateContextMenuBefore(QMenu* menu) {
    const auto add = [&](unsigned id, const QString& text) {
        // Run once the menu has gone: the report window the command opens
        // gets the focus, which the closing menu would give back to the list.
        QAction* action = menu->addAction(text, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { m_tab->ProcessCommand(id); }, Qt::QueuedConnection);
        });
        // Each action's enabled state is taken once, when the menu is built.
        action->setEnabled(m_tab->CanProcessCommand(id));
    };
    add(ID_RECORD_EDIT, ClientTabText("Открыть отчёт", "CDClientsVisits"));
    add(ID_RECORD_NEW, ClientTabText("Добавить визит", "CDClientsVisits"));
    add(ID_VISITS_SWITCH_MODE, m_tab->SwitchModeText());
    add(ID_VISITS_CLIENT_INFO, ClientTabText("Информация о визитах клиента", "CDClientsVisits"));
}

CDClientsVisits::CDClientsVisits(QWidget* parent)
    : CDClientsTabBase(parent),
      m_open(new QPushButton(ClientTabText("Открыть отчёт", "CDClientsVisits"), this)),
      m_mode(new QPushButton(this)),
      m_add(new QPushButton(ClientTabText("Добавить визит", "CDClientsVisits"), this)),
      m_info(new QPushButton(ClientTabText("Информация о визитах", "CDClientsVisits"), this)),
      m_list(new CxSQLListCtrlThis(this)), m_pages(new QTabWidget(this)) {
    m_list->setObjectName(QStringLiteral("visitsList"));
    m_pages->setObjectName(QStringLiteral("addVisitPages"));
    m_pages->setTabsClosable(true);
    m_pages->hide();
    m_open->setObjectName(QStringLiteral("openReport"));
    m_mode->setObjectName(QStringLiteral("switchMode"));
    m_add->setObjectName(QStringLiteral("addVisit"));
    m_info->setObjectName(QStringLiteral("clientInfoReport"));
    // No button may become the default button, which Enter would otherwise press while the user
    // types elsewhere in the card.
    for (QPushButton* b : {m_open, m_mode, m_add, m_info})
        b->setAutoDefault(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(ClientTabText("Список визитов:", "CDClientsVisits"), this));
    bar->addStretch(1);
    bar->addWidget(m_open);
    bar->addWidget(m_mode);
    bar->addWidget(m_add);
    bar->addWidget(m_info);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_list, 2);
    layout->addWidget(m_pages, 3);
    connect(m_open, &QPushButton::clicked, this, [this] { ProcessCommand(ID_RECORD_EDIT); });
    connect(m_mode, &QPushButton::clicked, this, [this] { ProcessCommand(ID_VISITS_SWITCH_MODE); });
    connect(m_add, &QPushButton::clicked, this, [this] { ProcessCommand(ID_RECORD_NEW); });
    connect(m_info, &QPushButton::clicked, this, [this] { ProcessCommand(ID_VISITS_CLIENT_INFO); });
    // removeTab does not delete the page, so it is deleted here. The pages area is hidden again
    // once the last page is closed.
    connect(m_pages, &QTabWidget::tabCloseRequested, this, [this](int index) {
        QWidget* page = m_pages->widget(index);
        m_pages->removeTab(index);
        delete page;
        m_pages->setVisible(m_pages->count() > 0);
    });
    // The open button follows the current line: it is enabled only while a line is current.
    connect(m_list, &CxSQLListCtrl::currentKeyChanged, this,
            [this] { m_open->setEnabled(CanProcessCommand(ID_RECORD_EDIT)); });
}

// Rebuilds the list for the card's current client in the current mode, then refreshes the buttons.
// m_listedClient records the client listed, which DoDataExchange compares against.
void CDClientsVisits::SetUpList() {
    CxTable_DailyVisits* t = g_pDailyVisitsTable;
    ClearFilter();
    // The client filter goes into the tab's own filter, which AddFilter(this) below attaches to
    // the list.
    AddSQLFilter(QStringLiteral("{TABLE}.nClientID=%1").arg(GetClientID()));
    m_list->Begin(t, QStringLiteral("CDClientsVisits"));
    int date = -1;
    if (m_grouped) {
        m_list->RegisterField(t->m_ROWID);
        m_list->RegisterField(t->m_WORKPLACE_cString);
        m_list->RegisterField(t->m_WORKER1_cString);
        m_list->RegisterField(t->m_WORKER2_cString);
        m_list->RegisterField(t->m_WORKER3_cString);
        date = m_list->RegisterField(t->m_REPORT_dDate);
        // Grouping by report id collapses a report's items into one line, whose key is the ROWID
        // registered first.
        m_list->AddGroupBy(t->m_nReportID);
    } else {
        date = m_list->RegisterField(t->m_REPORT_dDate);
        m_list->RegisterField(t->m_MATERIAL_cString);
        m_list->RegisterField(t->m_CountOrService);
    }
    m_list->AddFilter(this);
    // The newest visits first.
    m_list->Model()->sort(date, Qt::DescendingOrder);
    m_list->End();
    m_mode->setText(SwitchModeText());
    m_open->setEnabled(CanProcessCommand(ID_RECORD_EDIT));
    m_info->setEnabled(CanProcessCommand(ID_VISITS_CLIENT_INFO));
    m_listedClient = GetClientID();
}

// The caption names the mode the switch leads to: "Подробно" while grouped, "По отчётам" while
// detailed.
QString CDClientsVisits::SwitchModeText() const {
    return m_grouped ? ClientTabText("Подробно", "CDClientsVisits")
                     : ClientTabText("По отчётам", "CDClientsVisits");
}

// Switching the mode and adding a visit are always possible. Opening a report needs a current line
// (key >= 0). The client info report depends on whether the document manager can open its address.
bool CDClientsVisits::CanProcessCommand(unsigned id) const {
    switch (id) {
    case ID_VISITS_SWITCH_MODE:
    case ID_RECORD_NEW:
        return true;
    case ID_RECORD_EDIT:
    case ID_VISITS_OPEN_REPORT:
        return m_list->CurrentKey() >= 0;
    case ID_VISITS_CLIENT_INFO:
        return CxDocManager::Instance()->CanOpen(kClientInfoAddress);
    default:
        return false;
    }
}

bool CDClientsVisits::ProcessCommand(unsigned id) {
    switch (id) {
    case ID_VISITS_SWITCH_MODE:
        // Toggling the mode rebuilds the whole list with the other set of fields.
        m_grouped = !m_grouped;
        SetUpList();
        return true;
    case ID_RECORD_EDIT:
    case ID_VISITS_OPEN_REPORT:
        return m_list->CurrentKey() >= 0 && OpenReportOfLine(m_list->CurrentKey());
    case ID_RECORD_NEW:
        // The user goes on with the visit's date.
        if (CDClientsVisitsAdd* page = AddVisitPage()) {
            page->DateEdit()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    case ID_VISITS_CLIENT_INFO:
        return OpenClientInfoReport();
    default:
        return false;
    }
}

bool CDClientsVisits::OnCmdMsg(unsigned id, CxCmdUI* ui) {
    // The Excel commands go to the list, so the export writes this tab's visits. Any id outside
    // the four handled below returns false.
    if (id == kIdToExcel || id == kIdFileToExcel)
        return m_list->OnCmdMsg(id, ui);
    // The tool bar's «Изменить» and «Группировка» (and the tab's own open
    // command); «Новая запись» and «Удалить» are not the tab's: a visit is
    // added with «Добавить визит» and changed in its report. The report of
    // the client's visits opens for this client.
    if (id != ID_RECORD_EDIT && id != ID_VISITS_OPEN_REPORT && id != ID_VISITS_SWITCH_MODE &&
        id != ID_VISITS_CLIENT_INFO)
        return false;
    // Both the enabling query and the run go through CanProcessCommand and ProcessCommand, so the
    // tool bar agrees with the buttons.
    return CxAnswerCommand(
        id, ui,
        [this](unsigned c, CxCmdUI& state) {
            state.enabled = CanProcessCommand(c);
            return true;
        },
        [this](unsigned c) { return ProcessCommand(c); });
}

CDClientsVisitsAdd* CDClientsVisits::AddVisitPage() {
    auto* page = new CDClientsVisitsAdd(m_pages);
    // A page's tab shows its date, or the generic caption "Визит" while the date is not valid.
    const auto title = [](const QDate& date) {
        return date.isValid() ? DateToText(date) : ClientTabText("Визит", "CDClientsVisits");
    };
    const int index = m_pages->addTab(page, title(page->DateEdit()->GetDate()));
    // The tab's index is looked up at each change, because closing other pages moves it.
    connect(page, &CDClientsVisitsAdd::dateChanged, this, [this, page, title](const QDate& d) {
        m_pages->setTabText(m_pages->indexOf(page), title(d));
    });
    m_pages->setCurrentIndex(index);
    m_pages->show();
    // The page joined the form's focus chain at its end, after ОК: Tab goes
    // from the list to the pages' tabs and through each page.
    QList<QWidget*> order = TabStops(m_list);
    // Only the list's last tab stop is kept. The chain then runs from the list to the pages' tab
    // bar and through each page's stops in page order.
    order = order.mid(order.size() - 1);
    order << m_pages->tabBar();
    for (int i = 0; i < m_pages->count(); ++i)
        order << TabStops(m_pages->widget(i));
    ChainTabOrder(order);
    // The card's edit form, when there is one, is told to watch the new page.
    if (CxSQLEditForm* form = EditForm())
        form->WatchChanges(page);
    return page;
}

bool CDClientsVisits::OpenReportOfLine(qint64 visitRowId) {
    CxSQL* sql = Connection();
    CxResult r =
        sql ? sql->Execute(QStringLiteral("SELECT nReportID FROM dailyvisits WHERE ROWID=") +
                           QString::number(visitRowId))
            : CxResult();
    if (!r.isValid() || !r.FetchRow())
        return false;
    const qint64 report = r.LFieldValue(0);
    // The address is checked first, so that a program without the daily report form shows a
    // message instead of failing silently.
    const QString address = QStringLiteral("sqledit:CDDiary:%1:%2").arg(report).arg(int(EA_EDIT));
    if (!CxDocManager::Instance()->CanOpen(address)) {
        CxMessage(this, CxMessageIcon::Information,
                  ClientTabText("Форма дневного отчёта недоступна в этой версии программы.",
                                "msgDiaryFormNotAvailable"));
        return false;
    }
    CxFormView* view =
        CxDocManager::Instance()->OpenSQLEditForm(QStringLiteral("CDDiary"), report, EA_EDIT);
    if (!view)
        return false;
    // The report form selects this client's row of its sheet.
    QMetaObject::invokeMethod(view, "SelectClient", Qt::DirectConnection,
                              Q_ARG(int, int(GetClientID())));
    return true;
}

bool CDClientsVisits::OpenClientInfoReport() {
    if (!CxDocManager::Instance()->CanOpen(kClientInfoAddress))
        return false;
    // Drops the scheme up to the first colon: "opendoc:CRepClientInfoDoc" becomes
    // "CRepClientInfoDoc".
    CxFormView* view = OpenDocument(kClientInfoAddress.mid(kClientInfoAddress.indexOf(u':') + 1));
    if (!view)
        return false;
    // A client not stored yet has no visits to show: the window opens with
    // no client chosen.
    if (GetClientID() > 0)
        QMetaObject::invokeMethod(view, "SelectClient", Qt::DirectConnection,
                                  Q_ARG(qint64, GetClientID()));
    return true;
}

// The list is rebuilt only on load, and only when the card's client differs from the one listed.
// Because m_listedClient starts at -2, the first load always builds the list unless the client id
// is -2.
void CDClientsVisits::DoDataExchange(CDXX& dx) {
    if (dx.IsLoad() && m_listedClient != GetClientID())
        SetUpList();
}

bool CDClientsVisits::OnApply() {
    // A card opened for deletion adds no visits for the client that goes.
    if (GetDXEditMode() == EA_DELETE)
        return true;
    // Pages are written in tab order. The first refusal makes its page current and stops the apply
    // through FailAt, so no later page is written.
    for (int i = 0; i < m_pages->count(); ++i) {
        auto* page = qobject_cast<CDClientsVisitsAdd*>(m_pages->widget(i));
        if (!page)
            continue;
        QWidget* control = nullptr;
        QString text;
        if (!page->Write(Connection(), GetClientID(), &control, &text)) {
            m_pages->setCurrentIndex(i);
            return FailAt(control, text);
        }
    }
    return true;
}

void CDClientsVisits::OnAfterCommit() {
    // The visits are in their reports now: the pages go, the list shows them.
    while (m_pages->count() > 0) {
        QWidget* page = m_pages->widget(0);
        m_pages->removeTab(0);
        delete page;
    }
    m_pages->hide();
    SetUpList();
}
