/*
 * Holds the parts that the client card's tabs share. The tab base finds the tab's card, its
 * connection and its edit form, and turns a history save's refusal into a failed save. A dated
 * page keeps the row it was loaded from and compares its collected values against that row. The
 * host lists the pages of one history by date: Load takes the rows' fingerprints, then reads the
 * rows oldest first, one page per row; Collect reads every page; Save adds the region to new rows
 * and hands the pages, the removed ROWIDs and the fingerprints to CClientHistoryStore.
 * CDClientTabDyn loads the host once, collects on each save exchange to check the input, writes in
 * OnApply and reloads after the commit.
 */
#include "client_tabs.h"

#include "client_card.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/errors/error_tip.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/dxx.h"
#include "framework/widgets/forms/sql_edit_form.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// A checked button wins. With none checked, a stored page keeps its stored column: a null text
// gives a null QVariant, and any other text is read as a number. That way an unanswered group on
// an old row does not write the fallback over it. Example: buttons {(a,1),(b,2)}, none checked,
// stored "2" gives 2; a new page gives the fallback.
QVariant RadioValue(const QList<QPair<QAbstractButton*, int>>& buttons,
                    const CDClientTabDynDyn* page, const QString& column,
                    const QVariant& fallback) {
    for (const auto& [button, value] : buttons)
        if (button->isChecked())
            return value;
    if (page->IsStored() && page->HasStored(column)) {
        const QString stored = page->Stored(column);
        return stored.isNull() ? QVariant() : QVariant(stored.toLongLong());
    }
    return fallback;
}

// Checks the button whose value equals the stored number and unchecks the rest; a null stored text
// unchecks them all. Example: stored "3" with buttons valued 1, 2 and 3 checks only the third.
void ShowRadioValue(const QList<QPair<QAbstractButton*, int>>& buttons, const QString& stored) {
    for (const auto& [button, value] : buttons) {
        // Buttons of a group are exclusive only while one is checked.
        button->setAutoExclusive(false);
        // QString::toInt gives 0 for text that is not a number, so such text checks a button whose
        // value is 0.
        button->setChecked(!stored.isNull() && stored.toInt() == value);
        button->setAutoExclusive(true);
    }
}

// --- CDClientsTabBase -------------------------------------------------------

CDClientsTabBase::CDClientsTabBase(QWidget* parent) : QWidget(parent) {}

// The parent walk runs until a CDClients is found and is cached from then on; while none is found,
// every call walks again.
CDClients* CDClientsTabBase::GetClientCard() {
    if (!m_card)
        for (QWidget* w = parentWidget(); w && !m_card; w = w->parentWidget())
            m_card = qobject_cast<CDClients*>(w);
    return m_card;
}

qint64 CDClientsTabBase::GetClientID() const {
    const CDXRecordSQL* record = GetDXRecord();
    return record ? record->GetKey() : -1;
}

// Without a record the tab uses the global base connection.
CxSQL* CDClientsTabBase::Connection() const {
    const CDXRecordSQL* record = GetDXRecord();
    return record ? record->GetSQL() : g_pBaseSQLConnection.get();
}

// Not cached, unlike GetClientCard: the nearest CxSQLEditForm among the ancestors at the time of
// the call.
CxSQLEditForm* CDClientsTabBase::EditForm() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<CxSQLEditForm*>(w))
            return form;
    return nullptr;
}

// A null control puts the failure on the tab itself.
bool CDClientsTabBase::FailAt(QWidget* control, const QString& text) {
    return Fail(control ? control : this, text);
}

// The form is marked before the failure is raised, so the card knows this refusal is one it can
// answer by offering to reopen the client.
bool CDClientsTabBase::FailChangedMeanwhile(QWidget* control, const QString& text) {
    if (CxSQLEditForm* form = EditForm())
        form->NoteChangedMeanwhile();
    return FailAt(control, text);
}

bool CDClientsTabBase::SaveHistories(CClientHistoryHost* host) {
    QWidget* control = nullptr;
    QString text;
    const CDXRecordSQL* record = GetDXRecord();
    // New rows take the record's nRegionDataID; without a record the region is 0.
    const qint64 region = record ? record->LFieldValue(QStringLiteral("nRegionDataID")) : 0;
    bool changedMeanwhile = false;
    // The host reports whether its refusal came from another copy's change, and that picks the
    // failure path.
    if (!host->Save(Connection(), GetClientID(), region, &control, &text, &changedMeanwhile))
        return changedMeanwhile ? FailChangedMeanwhile(control, text) : FailAt(control, text);
    return true;
}

// --- CDClientTabDynDyn ------------------------------------------------------

CDClientTabDynDyn::CDClientTabDynDyn(QWidget* parent) : QWidget(parent) {}

// The page is enabled only while editable, so a stored page not yet opened shows disabled; a new
// page stays enabled whatever is passed.
void CDClientTabDynDyn::SetEditing(bool editing) {
    m_editing = editing;
    setEnabled(IsEditable());
}

void CDClientTabDynDyn::SetDate(const QDate& date) {
    m_date = date;
    // The page's window title carries its date text; the owner, when set, then updates the page's
    // entry in its list.
    setWindowTitle(DateToText(date));
    if (m_owner)
        m_owner->UpdatePageTitle(this);
}

// m_stored keeps the whole row for Stored, HasStored and DiffersFromStored. A rowid that does not
// parse leaves the page unstored (-1). Only the first ten characters of ddate are read, so a
// date-time text gives its date part.
void CDClientTabDynDyn::LoadFromRow(const QHash<QString, QString>& row) {
    m_stored = row;
    bool ok = false;
    m_rowId = row.value(QStringLiteral("rowid")).toLongLong(&ok);
    if (!ok)
        m_rowId = -1;
    SetDate(QDate::fromString(row.value(QStringLiteral("ddate")).left(10), Qt::ISODate));
    LoadValues(row);
    // Stored rows show read-only until the user opens them for editing.
    SetEditing(false);
}

// A page that is not stored always counts as changed. After the date, each value is compared: null
// or invalid equals a stored NULL; a non-text value against numeric stored text compares as
// numbers, anything else as text. Example: int 5 against "05" is equal; QString "5" against "05"
// differs.
bool CDClientTabDynDyn::DiffersFromStored(const QList<QPair<QString, QVariant>>& values) const {
    if (!IsStored())
        return true;
    if (m_date != QDate::fromString(Stored(QStringLiteral("dDate")).left(10), Qt::ISODate))
        return true;
    for (const auto& [column, value] : values) {
        const QString stored = Stored(column);
        if (value.isNull() || !value.isValid()) {
            if (!stored.isNull())
                return true;
            continue;
        }
        if (stored.isNull()) {
            // An empty text where the row holds NULL is no change.
            if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
                continue;
            return true;
        }
        bool isNumber = false;
        const qlonglong storedNumber = stored.toLongLong(&isNumber);
        if (value.typeId() != QMetaType::QString && isNumber) {
            if (storedNumber != value.toLongLong())
                return true;
        } else if (stored != value.toString()) {
            return true;
        }
    }
    return false;
}

// --- CClientHistoryHost -----------------------------------------------------

CClientHistoryHost::CClientHistoryHost(EClientHistory history, const QMetaObject* pageClass,
                                       QWidget* parent)
    : QWidget(parent), m_history(history), m_selector(new CxComboMultiPageCoClassSelector(this)),
      m_date(new CDateTimeEditCtrl(this)),
      m_add(new QPushButton(ClientTabText("Добавить", "CDClientTabDyn"), this)),
      m_remove(new QPushButton(ClientTabText("Удалить", "CDClientTabDyn"), this)),
      m_edit(new QPushButton(ClientTabText("Редактировать", "CDClientTabDyn"), this)),
      m_fill(new QPushButton(ClientTabText("Заполнить", "CDClientTabDyn::OnFillButton"), this)),
      m_place(new QWidget(this)) {
    m_selector->setObjectName(QStringLiteral("dateList"));
    m_selector->setMinimumContentsLength(12);
    m_date->setObjectName(QStringLiteral("pageDate"));
    m_add->setObjectName(QStringLiteral("addPage"));
    m_remove->setObjectName(QStringLiteral("removePage"));
    m_edit->setObjectName(QStringLiteral("editPage"));
    m_fill->setObjectName(QStringLiteral("fillPage"));
    m_add->setToolTip(ClientTabText("Новая запись на сегодняшнюю дату", "CDClientTabDyn"));
    m_remove->setToolTip(
        ClientTabText("Удалить показанную запись при сохранении карточки", "CDClientTabDyn"));
    m_edit->setToolTip(ClientTabText("Изменить показанную сохранённую запись", "CDClientTabDyn"));
    // With autoDefault off, none of these buttons becomes the default button that Enter presses in
    // a dialog.
    for (QPushButton* b : {m_add, m_remove, m_edit, m_fill})
        b->setAutoDefault(false);

    // The bar holds the date list, the date and the add, edit and remove buttons. A sunken line
    // follows, then the fill button's row, and then the place where the pages show, which takes
    // the remaining height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(ClientTabText("Записи на даты:", "CDClientTabDyn"), this));
    bar->addWidget(m_selector);
    bar->addWidget(new QLabel(ClientTabText("Дата:", "CDClientTabDyn"), this));
    bar->addWidget(m_date);
    bar->addStretch(1);
    bar->addWidget(m_add);
    bar->addWidget(m_edit);
    bar->addWidget(m_remove);
    layout->addLayout(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(m_fill);
    fillRow->addStretch(1);
    layout->addLayout(fillRow);
    layout->addWidget(m_place, 1);
    // Ties the selector and the page place to the page class, so that the base AddPage makes pages
    // of that class.
    InitMultiPageCoClass(m_selector, m_place, pageClass);

    connect(m_add, &QPushButton::clicked, this, [this] { AddPage(); });
    // Fill adds a page just as Add does; it is the button shown while there are no pages.
    connect(m_fill, &QPushButton::clicked, this, [this] { AddPage(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemovePage(); });
    connect(m_edit, &QPushButton::clicked, this, &CClientHistoryHost::OnEdit);
    connect(m_date, &CDateTimeEditCtrl::dateChanged, this, &CClientHistoryHost::OnDateChanged);
    // Run once here so the empty host shows the fill button and disables what needs a page.
    MultiPageCoClass_OnShow();
    MultiPageCoClass_OnUpdate();
}

CDClientTabDynDyn* CClientHistoryHost::Page(int index) const {
    return qobject_cast<CDClientTabDynDyn*>(GetPage(index));
}

CDClientTabDynDyn* CClientHistoryHost::CurrentPage() const {
    return Page(GetCurPage());
}

void CClientHistoryHost::Adopt(CDClientTabDynDyn* page) {
    page->SetOwner(this);
    BoundFieldsByColumnNames(page, m_sql, ClientHistoryTable(m_history));
}

// m_updating stays set while the old pages go, so the callbacks fired by SelectPage and RemovePage
// do nothing. Both the removed list and the fingerprints are cleared. A client id of 0 or less
// leaves the host empty.
bool CClientHistoryHost::Load(CxSQL* sql, qint64 clientId, QString* error) {
    m_sql = sql;
    m_updating = true;
    while (GetPageCount() > 0) {
        SelectPage(0);
        CxMultiPageCoClass::RemovePage();
    }
    m_removed.clear();
    m_loadedRows.clear();
    m_updating = false;
    if (clientId > 0) {
        if (!sql) {
            if (error)
                *error = ClientTabText("Нет соединения с базой данных.", "msgNoDatabaseConnection");
            return false;
        }
        // The fingerprints come first: a change between them and the reading
        // makes the save refuse, never lets it write over an unseen row.
        if (!CClientHistoryStore::TakeLoaded(sql, m_history, clientId, &m_loadedRows, error))
            return false;
        // Ordering by dDate and then ROWID gives the pages in date order, with rows of one date in
        // ROWID order.
        CxResult r = sql->Execute(QStringLiteral("SELECT * FROM ") + ClientHistoryTable(m_history) +
                                  QStringLiteral(" WHERE nClientID=") + QString::number(clientId) +
                                  QStringLiteral(" ORDER BY dDate,ROWID"));
        if (!r.isValid()) {
            if (error)
                *error = r.Error().text;
            return false;
        }
        while (r.FetchRow()) {
            QHash<QString, QString> row;
            for (int i = 0; i < r.FieldsCount(); ++i) {
                QString value;
                // NULL stays a null string. A non-null value that reads back null is made an
                // empty, non-null string, so Stored can still tell NULL from empty.
                if (!r.IsNull(i)) {
                    value = r.SFieldValue(i);
                    if (value.isNull())
                        value = QStringLiteral("");
                }
                row.insert(r.FieldName(i).toLower(), value);
            }
            // Keeps the base AddPage's update callback quiet until the page is adopted and filled.
            m_updating = true;
            const int index = CxMultiPageCoClass::AddPage();
            m_updating = false;
            if (CDClientTabDynDyn* page = Page(index)) {
                Adopt(page);
                page->LoadFromRow(row);
            }
        }
    }
    QList<QDate> dates;
    for (int i = 0; i < GetPageCount(); ++i)
        dates << (Page(i) ? Page(i)->Date() : QDate());
    // NewestHistoryPage chooses among the pages' dates, with an invalid date for a slot that holds
    // no page. When it chooses none, the last page is shown.
    const int newest = NewestHistoryPage(dates);
    if (newest >= 0)
        SelectPage(newest);
    else if (GetPageCount() > 0)
        SelectPage(GetPageCount() - 1);
    MultiPageCoClass_OnShow();
    MultiPageCoClass_OnUpdate();
    return true;
}

// The new page is adopted, dated today and made editable. Its controls are handed to the nearest
// edit form to watch, and the form is marked modified so that the card saves. The page is selected
// only after m_updating is cleared, so the update shows its date and sets its buttons.
int CClientHistoryHost::AddPage() {
    m_updating = true;
    const int index = CxMultiPageCoClass::AddPage();
    if (CDClientTabDynDyn* page = Page(index)) {
        Adopt(page);
        page->SetDate(QDate::currentDate());
        page->SetEditing(true);
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* form = qobject_cast<CxSQLEditForm*>(w)) {
                form->WatchChanges(page);
                form->SetModified();
                break;
            }
    }
    m_updating = false;
    if (index >= 0) {
        SelectPage(index);
        m_date->setFocus(Qt::OtherFocusReason);
    }
    return index;
}

bool CClientHistoryHost::RemovePage() {
    CDClientTabDynDyn* page = CurrentPage();
    if (!page)
        return false;
    // The ROWID is read before the removal, while the page still exists. Only stored pages join
    // m_removed, which Load clears and Save passes to the store.
    const qint64 rowId = page->RowId();
    if (!CxMultiPageCoClass::RemovePage())
        return false;
    if (rowId != -1)
        m_removed << rowId;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<CxSQLEditForm*>(w)) {
            form->SetModified();
            break;
        }
    return true;
}

void CClientHistoryHost::OnEdit() {
    if (CDClientTabDynDyn* page = CurrentPage()) {
        page->SetEditing(true);
        MultiPageCoClass_OnUpdate();
    }
}

void CClientHistoryHost::OnDateChanged(const QDate& date) {
    // Ignored while the host sets the date itself. A read-only page does not take a typed date,
    // and the list is refreshed so the page's entry shows its new title.
    if (m_updating)
        return;
    if (CDClientTabDynDyn* page = CurrentPage(); page && page->IsEditable()) {
        page->SetDate(date);
        DateList()->Refresh();
    }
}

void CClientHistoryHost::MultiPageCoClass_OnUpdate() {
    if (m_updating)
        return;
    // Held for the whole body, so that m_date->SetDate does not loop back through OnDateChanged
    // into the page.
    m_updating = true;
    // A page made since the last time joined the focus chain at its end.
    ChainTabOrder(TabOrder());
    CDClientTabDynDyn* page = CurrentPage();
    m_date->SetDate(page ? page->Date() : QDate());
    // The date of a stored row is changed only on a page opened for editing.
    m_date->setEnabled(page && page->IsEditable());
    // Edit is offered only for a stored page that is not yet open for editing.
    m_edit->setEnabled(page && !page->IsEditable());
    m_remove->setEnabled(page != nullptr);
    m_updating = false;
    emit pageShown();
}

QList<QWidget*> CClientHistoryHost::TabOrder() const {
    QList<QWidget*> order{m_selector, m_date, m_add, m_edit, m_remove, m_fill};
    for (int i = 0; i < GetPageCount(); ++i)
        if (QWidget* page = GetPage(i))
            order << TabStops(page);
    return order;
}

void CClientHistoryHost::MultiPageCoClass_OnShow() {
    // "Заполнить" shows only while the client has no dated row.
    const bool none = GetPageCount() == 0;
    m_fill->setVisible(none);
    m_place->setVisible(!none);
    m_selector->setEnabled(!none);
}

bool CClientHistoryHost::Collect(QList<CHistoryPage>* pages, QWidget** control, QString* text) {
    pages->clear();
    // The date as typed belongs to the page shown, whether the field was
    // left or not.
    if (CDClientTabDynDyn* page = CurrentPage(); page && page->IsEditable()) {
        // Text in the date field that does not parse refuses before any page is read.
        if (m_date->HasBadText()) {
            *control = m_date;
            *text = TypedDateError();
            return false;
        }
        if (m_date->GetDate() != page->Date())
            OnDateChanged(m_date->GetDate());
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        CDClientTabDynDyn* page = Page(i);
        if (!page)
            continue;
        // A read-only page is passed with its ROWID and date only: no values are collected and
        // DiffersFromStored is not asked.
        CHistoryPage p;
        p.rowId = page->RowId();
        p.date = page->Date();
        if (page->IsEditable()) {
            QWidget* failed = nullptr;
            const CRuleVerdict verdict = page->CollectValues(&p.values, &failed);
            if (!verdict.ok) {
                // The first refusing page is selected, so the control named in the refusal is on
                // screen.
                SelectPage(i);
                *control = failed ? failed : page;
                *text = verdict.text;
                return false;
            }
            p.modified = page->DiffersFromStored(p.values);
        }
        pages->append(p);
    }
    return true;
}

bool CClientHistoryHost::Save(CxSQL* sql, qint64 clientId, qint64 regionId, QWidget** control,
                              QString* text, bool* changedMeanwhile) {
    *changedMeanwhile = false;
    QList<CHistoryPage> pages;
    if (!Collect(&pages, control, text))
        return false;
    // New rows are the client's organisation's; stored rows keep theirs.
    for (CHistoryPage& p : pages)
        if (p.rowId == -1)
            p.values.append({QStringLiteral("nRegionDataID"), regionId});
    CRuleVerdict refusal;
    QString error;
    // m_removed carries the ROWIDs to delete. Today's date is passed as well, and m_loadedRows
    // holds the fingerprints the store checks the stored rows against.
    if (CClientHistoryStore::Save(sql, m_history, clientId, pages, m_removed, QDate::currentDate(),
                                  &refusal, &error, &m_loadedRows))
        return true;
    if (!refusal.ok) {
        *changedMeanwhile = refusal.key == QLatin1String(kHistoryChangedMeanwhileKey);
        if (refusal.row >= 0 && refusal.row < GetPageCount())
            SelectPage(refusal.row);
        *control = m_date;
        *text = refusal.text;
    } else {
        *control = this;
        *text = error;
    }
    return false;
}

// --- CDClientTabDyn ---------------------------------------------------------

CDClientTabDyn::CDClientTabDyn(QWidget* parent) : CDClientsTabBase(parent) {}

void CDClientTabDyn::InitHost() {
    auto* layout = new QVBoxLayout(this);
    m_host = new CClientHistoryHost(History(), GetSubPageClass(), this);
    layout->addWidget(m_host);
}

// Only the first load exchange reads the pages; a failed read leaves m_loaded false, so the next
// load exchange tries again. A save exchange only collects, to check the input before anything is
// written.
void CDClientTabDyn::DoDataExchange(CDXX& dx) {
    if (dx.IsLoad()) {
        // The pages are read once; a save later only reads them back.
        if (!m_loaded) {
            QString error;
            if (!m_host->Load(Connection(), GetClientID(), &error)) {
                FailAt(this, error);
                return;
            }
            m_loaded = true;
        }
        return;
    }
    QList<CHistoryPage> pages;
    QWidget* control = nullptr;
    QString text;
    if (!m_host->Collect(&pages, &control, &text))
        FailAt(control, text);
}

bool CDClientTabDyn::OnApply() {
    // A card opened for deletion writes no history for the row that goes.
    if (GetDXEditMode() == EA_DELETE)
        return true;
    return SaveHistories(m_host);
}

// Reloading gives the new pages their ROWIDs and renews the fingerprints for the next save; an
// error here is not reported.
void CDClientTabDyn::OnAfterCommit() {
    // The stored rows are what the pages show from now on.
    QString error;
    m_host->Load(Connection(), GetClientID(), &error);
}
