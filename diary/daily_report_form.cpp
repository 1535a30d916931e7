#include "daily_report_form.h"

#include "diary/core/daily_report_doubts.h"
#include "diary/core/daily_report_store.h"
#include "diary/core/diary_verdict.h"
#include "diary/core/same_day_reports.h"
#include "framework/core/documents/document.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/errors/error_tip.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/dxx.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/menu_resource.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/pages/tab.h"
#include "model/config/configuration.h"
#include "model/options/kelda_options.h"
#include "model/tables/table_set.h"
#include "redirections_page.h"
#include "visits_page.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The icon of daily reports and their sheets.
constexpr int kDiaryIcon = 1293;

constexpr CxTr Tr("CDDiary::DoDataExchange");

// Set while OpenDraft makes its form: the form then makes no sheet and
// applies no defaults of its own.
bool s_openingDraft = false;

// The key of a chosen directory row, or none.
qint64 ChosenRow(const CxSqlComboList* combo) {
    const qint64 key = combo->GetSelectedID();
    return key > 0 ? key : kNoDirRow;
}

void RegisterAddSheetMenu() {
    if (CxMenuResources::Has(CDDiary::IDR_ADD_SHEET_MENU))
        return;
    CxMenuResources::Register(
        CDDiary::IDR_ADD_SHEET_MENU,
        {CxMenuItem::Popup(
            QString(),
            {CxMenuItem::Command(CDDiary::ID_ADD_VISITS_SHEET,
                                 DiaryText("Отчет о визитах клиентов", "CDDiary")),
             CxMenuItem::Command(CDDiary::ID_ADD_REDIRECTIONS_SHEET,
                                 DiaryText("Переадресация и перенаправления", "CDDiary"))})});
}
} // namespace

CDDiary::CDDiary(QWidget* parent)
    : CxSQLEditForm(parent), m_date(new CDateTimeEditCtrl(this)), m_place(new CxSqlComboList(this)),
      m_worker1(new CxSqlComboList(this)), m_worker2(new CxSqlComboList(this)),
      m_worker3(new CxSqlComboList(this)), m_project(new CxComboList(this)),
      m_comment(new QLineEdit(this)), m_commentRoom(new QLabel(this)), m_tabs(new CxTab(this)),
      m_addSheet(new QPushButton(this)), m_loadingDraft(s_openingDraft) {
    SetStateVariableName(QStringLiteral("Diary"));
    m_date->setObjectName(QStringLiteral("dDate"));
    m_place->setObjectName(QStringLiteral("nWorkPlace"));
    m_worker1->setObjectName(QStringLiteral("nWorker1"));
    m_worker2->setObjectName(QStringLiteral("nWorker2"));
    m_worker3->setObjectName(QStringLiteral("nWorker3"));
    m_project->setObjectName(QStringLiteral("nProject"));
    m_project->DisableSort();
    m_comment->setObjectName(QStringLiteral("cComment"));
    m_comment->setMaxLength(kDailyReportCommentLength);
    m_tabs->setObjectName(QStringLiteral("sheets"));

    // The header in three columns, each caption in one line above its field:
    // the day, place and project, then the three workers, then the comment
    // across; the sheets get the rest.
    auto* header = new QGridLayout;
    header->setVerticalSpacing(2);
    const auto field = [&](int row, int column, const char* caption, QWidget* control) {
        auto* label = new QLabel(Tr(caption), this);
        label->setBuddy(control);
        header->addWidget(label, row * 2, column, Qt::AlignLeft | Qt::AlignBottom);
        header->addWidget(control, row * 2 + 1, column);
    };
    field(0, 0, "Дата предоставления услуг:", m_date);
    field(0, 1, "Пункт предоставления услуг:", m_place);
    field(0, 2, "Проект:", m_project);
    field(1, 0, "Основной предоставитель услуг:", m_worker1);
    field(1, 1, "Второй предоставитель услуг:", m_worker2);
    field(1, 2, "Третий предоставитель услуг:", m_worker3);
    auto* comment = new QLabel(Tr("Комментарий:"), this);
    comment->setBuddy(m_comment);
    header->addWidget(comment, 4, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    // The comment holds 50 characters: the field is as wide as that, and the
    // count of what is typed stands beside it, so that the end of the room
    // is seen before a key goes unheard.
    auto* commentRow = new QHBoxLayout;
    commentRow->addWidget(m_comment);
    commentRow->addWidget(m_commentRoom);
    commentRow->addStretch(1);
    m_comment->setMinimumWidth(
        m_comment->fontMetrics().horizontalAdvance(QString(kDailyReportCommentLength, u'ж')) / 2);
    m_comment->setMaximumWidth(
        m_comment->fontMetrics().horizontalAdvance(QString(kDailyReportCommentLength, u'о')) + 16);
    m_commentRoom->setObjectName(QStringLiteral("cCommentRoom"));
    m_commentRoom->setToolTip(
        DiaryText("Комментарий вмещает не больше %1 знаков", "CDDiary::DoDataExchange")
            .arg(kDailyReportCommentLength));
    const auto showRoom = [this] {
        const int used = int(m_comment->text().size());
        m_commentRoom->setText(DiaryText("%1 из %2", "CDDiary::DoDataExchange")
                                   .arg(used)
                                   .arg(kDailyReportCommentLength));
        // Full: the count says so in the colour of a warning.
        m_commentRoom->setStyleSheet(used >= kDailyReportCommentLength
                                         ? QStringLiteral("color: #b00000; font-weight: bold;")
                                         : QString());
    };
    connect(m_comment, &QLineEdit::textChanged, this, showRoom);
    showRoom();
    header->addLayout(commentRow, 5, 0, 1, 3);
    for (int c = 0; c < 3; ++c)
        header->setColumnStretch(c, 1);
    Body()->insertLayout(0, header);
    // Tab goes through the header as it reads, row by row, then to the sheets.
    const QList<QWidget*> order = {m_date,    m_place,   m_project, m_worker1,
                                   m_worker2, m_worker3, m_comment, m_tabs};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_addSheet->setObjectName(QStringLiteral("addSheet"));
    m_addSheet->setText(DiaryText("Добавить ведомость", "CDDiary"));
    m_addSheet->setToolTip(DiaryText("Добавить ведомость", "msgAddVedomost"));
    m_tabs->setCornerWidget(m_addSheet, Qt::TopRightCorner);
    // Where the button stands while the report has no sheet (PlaceAddSheet).
    m_addSheetRow = new QHBoxLayout;
    m_addSheetRow->addStretch(1);
    Body()->insertLayout(1, m_addSheetRow);
    Body()->insertWidget(2, m_tabs, 1);

    RegisterAddSheetMenu();
    connect(m_addSheet, &QPushButton::clicked, this, &CDDiary::OnAddSheet);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CDDiary::PageShown);
    // The last choices are remembered as the user makes them.
    for (CxSqlComboList* combo : {m_place, m_worker1}) {
        connect(combo, &QComboBox::activated, this, &CDDiary::SaveLastState);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &CDDiary::SaveLastState);
    }
    connect(m_project, &QComboBox::activated, this, &CDDiary::SaveLastState);
    // The report opened again after a refused save carries what that refusal
    // told: its own successful save takes it off the list.
    connect(this, &CxSQLEditForm::reopened, this, [this](CxSQLEditForm* again) {
        if (auto* report = qobject_cast<CDDiary*>(again))
            report->m_news += std::exchange(m_news, {});
    });
}

CDDiary::~CDDiary() {
    // Closed, by ОК or unsaved: what its checks refused no longer stands to
    // be mended, and the list keeps only what is still wrong. That another
    // copy saved the report meanwhile stays said, after the form opened
    // again in its place too.
    CxErrorListWnd::Withdraw(m_listed);
}

CxTable* CDDiary::GetDXTable() const {
    return g_pDailyReportTable.GetPtr();
}

QString CDDiary::GetTitleField() const {
    return QStringLiteral("dailyreport.dDate");
}

QList<CxGuardedRows> CDDiary::GuardedRows(qint64 key) const {
    return DailyReportGuardedRows(key);
}

qint64 CDDiary::ReportKey() const {
    const CDXRecordSQL* record = GetDXRecord();
    return record && GetDXEditMode() != EA_NEW ? record->GetKey() : -1;
}

int CDDiary::SheetsOfKind(bool visits) const {
    int count = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (visits ? qobject_cast<CDDiaryVisits*>(Page(i)) != nullptr
                   : qobject_cast<CDDiaryRedir*>(Page(i)) != nullptr)
            ++count;
    return count;
}

QString CDDiary::GetVisitsName(int ordinal) const {
    return DailyReportSheetTitle(EDiarySheetKind::Visits,
                                 ordinal == -1 ? SheetsOfKind(true) : ordinal);
}

QString CDDiary::GetRedirName(int ordinal) const {
    return DailyReportSheetTitle(EDiarySheetKind::Redirections,
                                 ordinal == -1 ? SheetsOfKind(false) : ordinal);
}

void CDDiary::DoDataExchange(CDXX& dx) {
    CxTable_DailyReport* t = g_pDailyReportTable.GetPtr();
    if (dx.IsLoad() && !m_place->GetTable()) {
        m_place->SetControlInfo(g_pWorkPlaceTable.GetPtr());
        for (CxSqlComboList* worker : {m_worker1, m_worker2, m_worker3})
            worker->SetControlInfo(g_pWorkersTable.GetPtr());
        if (auto* config = CurrentConfiguration())
            m_project->SetEnum(&config->GetCurrentLanguage()->PrjList);
    }
    // The header rules of the save say what is missing; the bindings refuse
    // only a name that no row of the directory has.
    // A copy of a stored report carries that report's values instead.
    const bool fresh = dx.IsLoad() && GetDXEditMode() == EA_NEW && !m_loadingDraft && !IsCopy();
    dx.DX(m_date, t->m_dDate);
    m_place->DX(dx, t->m_nWorkPlace);
    if (fresh && g_pOption_Diary->m_LoadLastPlace.Get() && COption_Diary::GetLastPlace() != -1)
        m_place->SetSelectedID(COption_Diary::GetLastPlace());
    m_worker1->DX(dx, t->m_nWorker1);
    if (fresh && g_pOption_Diary->m_LoadLastWorker.Get() && COption_Diary::GetLastWorker() != -1)
        m_worker1->SetSelectedID(COption_Diary::GetLastWorker());
    m_worker2->DX(dx, t->m_nWorker2);
    m_worker3->DX(dx, t->m_nWorker3);
    m_project->DX(dx, t->m_nProject);
    if (fresh && g_pOption_Diary->m_LoadLastProject.Get() && COption_Diary::GetLastProject() != -1)
        m_project->SetCurSelCode(COption_Diary::GetLastProject());
    dx.DX(m_comment, t->m_cComment);
    if (dx.IsLoad()) {
        // Long names show from their beginning.
        for (CxSqlComboList* combo : {m_place, m_worker1, m_worker2, m_worker3})
            combo->lineEdit()->setCursorPosition(0);
        if (!m_tabsBuilt)
            BuildTabs();
        m_savedHeader = Header();
        m_choices = {m_place->GetSelectedID(), m_worker1->GetSelectedID(),
                     m_project->GetCurSelCode()};
        SetInfobarStringIcon(DiaryText("Дневник\nЕжедневный отчет по выдаче материалов и "
                                       "оказанию услуг",
                                       "msgDiaryInfo"),
                             kDiaryIcon);
    }
}

void CDDiary::BuildTabs() {
    m_tabsBuilt = true;
    m_highest = -1;
    if (GetDXEditMode() == EA_NEW) {
        // A draft brings its own sheets; a copy starts with none.
        if (m_loadingDraft || IsCopy()) {
            PlaceAddSheet();
            return;
        }
        if (auto* page = qobject_cast<CDDiaryVisits*>(AddSheet(true)))
            page->LoadLastPackage();
        return;
    }
    CDailyReportSheets sheets;
    QString error;
    if (!LoadDailyReportSheets(g_pBaseSQLConnection.get(), ReportKey(), &sheets, &error)) {
        CxErrorListWnd::ShowLine(error);
        return;
    }
    m_highest = qMax(m_highest, sheets.highest);
    // A stored report may have no sheet left.
    PlaceAddSheet();
    for (const int number : sheets.visits) {
        auto* page = new CDDiaryVisits;
        page->SetVedID(number);
        AddPage(page, GetVisitsName(-1));
    }
    for (const int number : sheets.redirections) {
        auto* page = new CDDiaryRedir;
        page->SetVedID(number);
        AddPage(page, GetRedirName(-1));
    }
}

void CDDiary::PlaceAddSheet() {
    // The tabs' corner is as high as the tabs: with no sheet it has no
    // height at all, and the button could be reached only by its Alt letter.
    // Without sheets it stands in a row of its own above the sheets' room.
    const bool inCorner = m_tabs->cornerWidget(Qt::TopRightCorner) == m_addSheet;
    if (m_tabs->count() > 0 && !inCorner) {
        m_addSheetRow->removeWidget(m_addSheet);
        m_tabs->setCornerWidget(m_addSheet, Qt::TopRightCorner);
        m_addSheet->show();
    } else if (m_tabs->count() == 0 && inCorner) {
        m_tabs->setCornerWidget(nullptr, Qt::TopRightCorner);
        m_addSheetRow->addWidget(m_addSheet);
        m_addSheet->show();
    }
}

CDDiaryPage* CDDiary::AddPage(CDDiaryPage* page, const QString& title) {
    connect(page, &CDDiaryPage::edited, this, [this] { SetModified(true); });
    const int index = m_tabs->AddTab(title, page, kDiaryIcon);
    PlaceAddSheet();
    // The first tab shows at once.
    if (index == m_tabs->currentIndex())
        PageShown(index);
    return page;
}

CDDiaryPage* CDDiary::AddSheet(bool visits) {
    ++m_highest;
    const QString title = visits ? GetVisitsName(-1) : GetRedirName(-1);
    CDDiaryPage* page = visits ? static_cast<CDDiaryPage*>(new CDDiaryVisits)
                               : static_cast<CDDiaryPage*>(new CDDiaryRedir);
    page->SetVedID(m_highest);
    AddPage(page, title);
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    PageShown(m_tabs->count() - 1);
    return page;
}

void CDDiary::PageShown(int index) {
    CDDiaryPage* page = Page(index);
    if (!page || page->IsCreated())
        return;
    if (page->CreatePage())
        WatchChanges(page);
}

int CDDiary::PageCount() const {
    return m_tabs->count();
}

CDDiaryPage* CDDiary::Page(int index) const {
    return qobject_cast<CDDiaryPage*>(m_tabs->GetTabWindow(index, false));
}

bool CDDiary::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    if (id == ID_ADD_VISITS_SHEET || id == ID_ADD_REDIRECTIONS_SHEET) {
        ui.enabled = GetDXEditMode() != EA_DELETE;
        return true;
    }
    return CxSQLEditForm::CanProcessCommand(id, ui);
}

bool CDDiary::ProcessCommand(unsigned id) {
    if (id == ID_ADD_VISITS_SHEET || id == ID_ADD_REDIRECTIONS_SHEET) {
        // The button that opened the menu moves to the tabs' corner and its
        // keys fall to the form's first field: the typing goes on in the new
        // sheet instead.
        CDDiaryPage* page = AddSheet(id == ID_ADD_VISITS_SHEET);
        if (page->IsCreated())
            page->TakeKeys();
        SetModified(true);
        return true;
    }
    return CxSQLEditForm::ProcessCommand(id);
}

void CDDiary::OnAddSheet() {
    std::unique_ptr<QMenu> menu(CxMenuResources::Load(IDR_ADD_SHEET_MENU, this));
    QMenu* popup = menu && !menu->actions().isEmpty() ? menu->actions().first()->menu() : nullptr;
    if (!popup)
        return;
    // Opened by its Alt letter as often as by the mouse: Enter takes the
    // first item at once, as in any menu a key opened.
    for (QAction* action : popup->actions())
        if (!action->isSeparator() && action->isEnabled()) {
            popup->setActiveAction(action);
            break;
        }
    QAction* chosen = popup->exec(m_addSheet->mapToGlobal(QPoint(0, m_addSheet->height())));
    if (const unsigned id = chosen ? CxMenuResources::ItemID(chosen) : 0)
        OnCmdMsg(id, nullptr);
}

void CDDiary::SaveLastState() {
    const qint64 place = m_place->GetSelectedID();
    const qint64 worker = m_worker1->GetSelectedID();
    const qint64 project = m_project->GetCurSelCode();
    if (place != -2 && place != std::exchange(m_choices.place, place))
        COption_Diary::SetLastPlace(int(place));
    if (worker != -2 && worker != std::exchange(m_choices.worker, worker))
        COption_Diary::SetLastWorker(int(worker));
    if (project != std::exchange(m_choices.project, project))
        COption_Diary::SetLastProject(int(project));
}

bool CDDiary::SelectClient(int clientId) {
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* page = qobject_cast<CDDiaryVisits*>(Page(i));
        if (!page || !page->CreatePage())
            continue;
        if (page->SelectClientRow(clientId)) {
            m_tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool CDDiary::IsCopy() const {
    const CDXRecordSQL* record = GetDXRecord();
    return GetDXEditMode() == EA_NEW && record && record->CopiedFrom() >= 0;
}

CDailyReportHeader CDDiary::Header() const {
    CDailyReportHeader h;
    h.rowId = ReportKey();
    h.date = m_date->GetDate();
    h.workPlace = ChosenRow(m_place);
    h.worker1 = ChosenRow(m_worker1);
    h.worker2 = ChosenRow(m_worker2);
    h.worker3 = ChosenRow(m_worker3);
    h.project = qMax(0L, m_project->GetCurSelCode());
    h.comment = m_comment->text();
    if (const CDXRecordSQL* record = GetDXRecord())
        h.groupId = record->LFieldValue(QStringLiteral("nGroupID"));
    return h;
}

bool CDDiary::Apply() {
    CDXRecordSQL* record = GetDXRecord();
    if (!record)
        return false;
    // What the last check said goes from the list; what is still wrong is
    // said again below.
    CxErrorListWnd::Withdraw(std::exchange(m_listed, {}) + std::exchange(m_news, {}));
    // A cell still being typed belongs to what is saved.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (CDDiaryPage* page = Page(i); page && page->IsCreated())
            page->CommitEdits();
    const int mode = GetDXEditMode();
    CDailyReportSave save;
    save.action = mode == EA_NEW      ? EDailyReportAction::Insert
                  : mode == EA_DELETE ? EDailyReportAction::Delete
                                      : EDailyReportAction::Update;
    if (save.action != EDailyReportAction::Delete) {
        // The controls' own refusals (a name no directory row has); the
        // record only lends its fields to the check.
        const CDXRecordSQL::State state = record->SaveState();
        const bool checked = UpdateData(true);
        record->RestoreState(state);
        if (!checked) {
            ShowFailure(LastFailure().control, LastFailure().text);
            return false;
        }
    }
    save.header = Header();
    if (save.action != EDailyReportAction::Delete) {
        // Each sheet is named in messages as its tab is.
        int visitsSheets = 0, redirectionsSheets = 0;
        for (int i = 0; i < m_tabs->count(); ++i) {
            CDDiaryPage* page = Page(i);
            if (!page)
                continue;
            const bool visits = qobject_cast<CDDiaryVisits*>(page) != nullptr;
            const int ordinal = visits ? visitsSheets++ : redirectionsSheets++;
            if (page->IsCreated()) {
                save.pages << page->SavePage();
                save.pages.last().ordinal = ordinal;
            }
        }
    }
    if (save.action != EDailyReportAction::Delete) {
        // The header's refusals come before the doubts: nobody is asked about
        // a date of a report that cannot be saved anyway.
        // A list whose rows are still on their way may well offer some.
        const CDailyReportChoices offered{m_place->count() > 0 || m_place->IsReadingRows(),
                                          m_worker1->count() > 0 || m_worker1->IsReadingRows()};
        if (const CDiaryVerdict verdict = CheckDailyReportHeader(save.header, offered);
            !verdict.ok) {
            ShowRefusal(verdict);
            return false;
        }
        // Nor about counts beside a cell the save refuses anyway, or a
        // client code the register does not know (read with no transaction
        // open: the question below still comes before the save's).
        if (const CDiaryVerdict verdict = CheckDailyReportCells(save.pages); !verdict.ok) {
            ShowRefusal(verdict);
            return false;
        }
        CDiaryVerdict refused;
        QString failure;
        if (!CheckDailyReportSheets(record->GetSQL(), save.pages, &refused, &failure)) {
            if (!refused.ok)
                ShowRefusal(refused);
            else
                ShowFailure(
                    OKButton(),
                    DiaryText("Ежедневный отчет не сохранен: %1", "CDDiary::Apply").arg(failure));
            return false;
        }
        // Asked before the save's transaction opens: nothing is held while
        // the user thinks.
        const QList<CDiaryVerdict> doubts = DailyReportDoubts(
            save.header, save.pages, QDate::currentDate(), g_pOption_DiaryEdit->m_MaxCount.Get());
        if (!doubts.isEmpty() &&
            CxAsk(this, CxAskKind::YesNo, DailyReportDoubtsQuestion(doubts)) != IDYES) {
            ShowDoubt(doubts.first());
            return false;
        }
    }
    save.confirmDuplicate = [](qint64) { return Yes_NO_(DuplicateReportQuestion()) == IDYES; };
    if (save.action == EDailyReportAction::Insert && !m_importedFrom.isEmpty() &&
        !AskAboutSameDay(&save))
        return false;
    save.loaded = &Guard();
    CxRowsFingerprint stored;
    save.stored = &stored;

    qint64 id = -1;
    CDiaryVerdict refusal;
    QString error;
    bool saved = SaveDailyReport(record->GetSQL(), save, &id, &refusal, &error);
    // Another copy deleted the report: what the user typed is saved as a new
    // report, header and sheets, when the user agrees.
    if (!saved && refusal.key == QLatin1String(kReportGoneKey) &&
        save.action == EDailyReportAction::Update && OfferSaveAsNew()) {
        save.action = EDailyReportAction::Insert;
        save.header.rowId = -1;
        saved = SaveDailyReport(record->GetSQL(), save, &id, &refusal, &error);
    }
    if (!saved) {
        if (refusal.key == QLatin1String(kReportGoneKey)) {
            ShowFailure(
                OKButton(),
                DiaryText("Ежедневный отчет не сохранен: %1", "CDDiary::Apply").arg(refusal.text));
        } else if (!refusal.ok) {
            const qsizetype listed = m_listed.size();
            ShowRefusal(refusal);
            if (refusal.key == QLatin1String(kReportChangedMeanwhileKey)) {
                m_news << m_listed.mid(listed);
                m_listed.resize(listed);
                OfferReopen();
            }
        } else if (!error.isEmpty())
            ShowFailure(OKButton(),
                        DiaryText("Ежедневный отчет не сохранен: %1", "CDDiary::Apply").arg(error));
        // A "no" to the duplicate question leaves the form as it is.
        return false;
    }

    if (save.action != EDailyReportAction::Delete) {
        // The stored row from now on (a new report has its ROWID).
        if (std::unique_ptr<CDXRecordSQL> row =
                AllocateSQLDXRecord(record->GetTableName(), id, 1, record->GetSQL()))
            SetDXRecord(std::move(row), EA_EDIT);
        else
            SetDXEditMode(EA_EDIT);
    }
    m_importedFrom.clear();
    m_savedHeader = Header();
    for (int i = 0; i < m_tabs->count(); ++i)
        if (CDDiaryPage* page = Page(i); page && page->IsCreated())
            page->MarkSaved();
    OnAfterCommit();
    // The next save starts from what this one stored.
    SetGuard(stored);
    SetModified(false);
    UpdateTitle();
    // The journal that opened the form shows the stored report as its row.
    if (save.action != EDailyReportAction::Delete)
        emit recordSaved(id);
    return true;
}

bool CDDiary::OfferSaveAsNew() {
    QString text =
        DiaryText("Этот ежедневный отчет удалили в другом окне или на другом компьютере после "
                  "того, как вы его открыли.\n\nСохранить его как новый отчет с той же датой, "
                  "пунктом, работниками и ведомостями?",
                  "CDDiary::OfferSaveAsNew");
    // A sheet never opened here was not read: it went with the report.
    QStringList unread;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (const CDDiaryPage* page = Page(i); page && !page->IsCreated())
            unread << QStringLiteral("«%1»").arg(m_tabs->tabText(i));
    if (!unread.isEmpty())
        text += u'\n' + DiaryText("Ведомости, которые вы не открывали (%1), удалены вместе с "
                                  "отчетом и не сохранятся.",
                                  "CDDiary::OfferSaveAsNew")
                            .arg(unread.join(QStringLiteral(", ")));
    return CxAsk(this, CxAskKind::YesNo, text) == IDYES;
}

QString CDDiary::UnsavedChangesQuestion() const {
    CSheetChanges rows;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (const CDDiaryPage* page = Page(i); page && page->IsCreated())
            rows += page->UnsavedChanges();
    const CDailyReportHeader now = Header();
    const CDailyReportHeader& was = m_savedHeader;
    const bool header = now.date != was.date || now.workPlace != was.workPlace ||
                        now.worker1 != was.worker1 || now.worker2 != was.worker2 ||
                        now.worker3 != was.worker3 || now.project != was.project ||
                        now.comment != was.comment;
    const CxTr text("CDDiary::UnsavedChangesQuestion");
    QStringList sheets;
    if (rows.added > 0)
        sheets << text.Plural(rows.added, "добавлена %1 строка", "добавлены %1 строки",
                              "добавлено %1 строк");
    if (rows.changed > 0)
        sheets << text.Plural(rows.changed, "изменена %1 строка", "изменены %1 строки",
                              "изменено %1 строк");
    if (rows.deleted > 0)
        sheets << text.Plural(rows.deleted, "удалена %1 строка", "удалены %1 строки",
                              "удалено %1 строк");
    QStringList lost;
    if (!sheets.isEmpty())
        lost << text("в ведомостях: %1").arg(sheets.join(QStringLiteral(", ")));
    if (header)
        lost << text("в дате, пункте, предоставителях услуг, проекте или комментарии");
    // A sheet added and left empty, a column moved: nothing to count.
    if (lost.isEmpty())
        return CxSQLEditForm::UnsavedChangesQuestion();
    return text("Ежедневный отчет не сохранен. Если закрыть его без сохранения, будут потеряны "
                "изменения:") +
           QStringLiteral("\n— ") + lost.join(QStringLiteral(";\n— ")) + QStringLiteral(".\n\n") +
           text("Сохранить изменения?");
}

bool CDDiary::AskAboutSameDay(CDailyReportSave* save) {
    QList<CSameDayReport> same;
    CDiaryVerdict refusal;
    QString error;
    if (!FindSameDayReports(GetDXRecord()->GetSQL(), save->header, save->pages, &same, &refusal,
                            &error)) {
        // A sheet the save refuses is shown by the save itself.
        if (!refusal.ok)
            return true;
        ShowFailure(OKButton(),
                    DiaryText("Ежедневный отчет не сохранен: %1", "CDDiary::Apply").arg(error));
        return false;
    }
    if (same.isEmpty())
        return true;
    // Asked here, before the save's transaction begins; the save then asks
    // nothing more about this day.
    save->confirmDuplicate = [](qint64) { return true; };
    if (std::any_of(same.cbegin(), same.cend(), [](const auto& r) { return r.sameCells; }))
        return Yes_NO_(DuplicateReportQuestion()) == IDYES;
    const CSameDayReport& earlier = same.last();
    const QString text =
        DiaryText("За {date} по этому пункту уже сохранен отчет «{comment}» с другими визитами. "
                  "Если эта ведомость — его исправление, замените им прежний отчет.\n\n"
                  "Да — заменить прежний отчет этой ведомостью (прежний будет удален);\n"
                  "Нет — сохранить эту ведомость рядом с прежним отчетом;\n"
                  "Отмена — не сохранять.",
                  "CDDiary::AskAboutSameDay")
            .replace(QStringLiteral("{date}"), DateToText(save->header.date))
            .replace(QStringLiteral("{comment}"), earlier.comment);
    switch (CxAsk(this, CxAskKind::YesNoCancel, text)) {
    case IDYES:
        save->replaces = earlier.id;
        return true;
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CDDiary::UpdateTitle() {
    setWindowTitle(RecordTitle());
    if (GetDocument())
        GetDocument()->SetTitle(windowTitle());
}

QWidget* CDDiary::FieldControl(const CDiaryVerdict& verdict) const {
    switch (verdict.field) {
    case EDiaryField::Date:
        return m_date;
    case EDiaryField::WorkPlace:
        return m_place;
    case EDiaryField::Worker1:
        return m_worker1;
    case EDiaryField::Project:
        return m_project;
    case EDiaryField::Comment:
        return m_comment;
    default:
        return OKButton();
    }
}

void CDDiary::ShowFailure(QWidget* control, const QString& text, const QString& title) {
    const QString message =
        text.isEmpty() ? DiaryText("Не удалось сохранить данные.", "msgSaveFailed") : text;
    ShowErrorList(title.isEmpty() ? message : title + QStringLiteral(": ") + message);
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        ShowErrorTip(control, message, title);
    }
}

void CDDiary::ShowErrorList(const QString& line) {
    m_listed << CxErrorListWnd::ShowLine(line);
    // The list takes room from the form: the tip goes where the control
    // stands once the windows are laid out again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void CDDiary::ShowRefusal(const CDiaryVerdict& verdict) {
    if (verdict.sheet < 0) {
        ShowFailure(FieldControl(verdict), verdict.text, verdict.title);
        return;
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        CDDiaryPage* page = Page(i);
        if (!page || !page->IsCreated() || page->GetVedID() != verdict.sheet)
            continue;
        m_tabs->setCurrentIndex(i);
        // The line names the sheet, row and client code, as the cell's tip
        // does; the cell is made current.
        ShowErrorList((verdict.title.isEmpty() ? m_tabs->tabText(i) : verdict.title) +
                      QStringLiteral(": ") + verdict.text);
        page->ShowRefusal(verdict);
        return;
    }
    ShowFailure(OKButton(), verdict.text, verdict.title);
}

void CDDiary::ShowDoubt(const CDiaryVerdict& doubt) {
    if (doubt.sheet < 0) {
        QWidget* control = FieldControl(doubt);
        control->setFocus(Qt::OtherFocusReason);
        ShowErrorTip(control, doubt.text);
        return;
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        CDDiaryPage* page = Page(i);
        if (!page || !page->IsCreated() || page->GetVedID() != doubt.sheet)
            continue;
        m_tabs->setCurrentIndex(i);
        page->ShowRefusal(doubt);
        return;
    }
}

void CDDiary::LoadDraft(const CDailyReportDraft& draft) {
    m_loadingDraft = true;
    const CDailyReportHeader& h = draft.header;
    m_date->SetDate(h.date);
    m_place->SetSelectedID(h.workPlace > 0 ? h.workPlace : -1);
    m_worker1->SetSelectedID(h.worker1 > 0 ? h.worker1 : -1);
    m_worker2->SetSelectedID(h.worker2 > 0 ? h.worker2 : -1);
    m_worker3->SetSelectedID(h.worker3 > 0 ? h.worker3 : -1);
    m_project->SetCurSelCode(h.project > 0 ? long(h.project) : -1);
    m_comment->setText(h.comment);
    // What the import refused in this report's sheet, each naming its cell,
    // stays in the message list beside the form, so the worker finds each
    // cell in the file and types its value before saving.
    for (const QString& warning : draft.warnings)
        CTarvikApp::AddErrorMessage(warning);
    if (!draft.warnings.isEmpty()) {
        CxErrorListWnd::ShowList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (CDXRecordSQL* record = GetDXRecord())
        record->SetFieldValue(QStringLiteral("nGroupID"), long(qMax<qint64>(0, h.groupId)));
    while (m_tabs->count() != 0)
        m_tabs->RemoveTab(0);
    m_highest = -1;
    for (const CVisitsSheet& sheet : draft.sheets) {
        auto* page = new CDDiaryVisits;
        const QString title = GetVisitsName(-1);
        page->SetVedID(++m_highest);
        page->SetSheet(sheet);
        AddPage(page, title);
        WatchChanges(page);
    }
    m_tabs->setCurrentIndex(0);
    PlaceAddSheet();
    m_loadingDraft = false;
    m_importedFrom = draft.source;
    SetModified(true);
}

CDDiary* CDDiary::OpenDraft(const CDailyReportDraft& draft) {
    auto record = std::make_unique<CDXRecordSQL>(nullptr, g_pDailyReportTable->GetSQLTable());
    record->SetFieldValue(QStringLiteral("nGroupID"), long(qMax<qint64>(0, draft.header.groupId)));
    record->SetFieldValue(QStringLiteral("bIsFolder"), 0L);
    s_openingDraft = true;
    auto* form = qobject_cast<CDDiary*>(CxDocManager::Instance()->OpenSQLEditForm(
        QString::fromLatin1(staticMetaObject.className()), -1, EA_NEW, std::move(record)));
    s_openingDraft = false;
    if (form)
        form->LoadDraft(draft);
    return form;
}
