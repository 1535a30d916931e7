#include "sql_list_ctrl.h"

#include "folder_chooser.h"
#include "framework/core/app/runtime_class.h"
#include "framework/core/lists/folder_moves.h"
#include "framework/core/record/column_limits.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/record/rows_fingerprint.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/field_flags.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/form_view.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/export/excel_export.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/forms/dx_form.h"
#include "framework/widgets/forms/dxx.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "framework/widgets/icons.h"
#include "framework/widgets/message_box.h"
#include "sql_search_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
// The rows a column's width is fitted to.
constexpr int kFitRows = 100;

constexpr CxTr Tr;

// What a drag of a list's rows carries: the list it comes from and the
// rows' keys, "<list>:1,5,7".
constexpr char kRowsMime[] = "application/x-kelda-list-rows";

QByteArray ListMark(const void* list) {
    return QByteArray::number(quintptr(list), 16);
}

// The keys of the rows a drag carries from that list; empty for other
// drags.
QList<qint64> DraggedKeys(const QMimeData* mime, const void* list) {
    QList<qint64> keys;
    if (!mime || !mime->hasFormat(QLatin1String(kRowsMime)))
        return keys;
    const QByteArray data = mime->data(QLatin1String(kRowsMime));
    const qsizetype colon = data.indexOf(':');
    if (colon < 0 || data.left(colon) != ListMark(list))
        return keys;
    for (const QByteArray& part : data.mid(colon + 1).split(',')) {
        bool ok = false;
        const qint64 key = part.toLongLong(&ok);
        if (ok && key > 0)
            keys << key;
    }
    return keys;
}

// The list's model with the looks of the widget side: folders with their
// icon and name, column colours; its rows are dragged by their keys where
// the list lets them move.
class ListViewModel : public CxSQLListModel {
public:
    using CxSQLListModel::CxSQLListModel;
    void SetDragRows(bool drag) { m_dragRows = drag; }
    bool DragsRows() const { return m_dragRows && HasFolders() && !ShowsSubFolders(); }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = CxSQLListModel::flags(index);
        if (index.isValid() && DragsRows())
            flags |= Qt::ItemIsDragEnabled;
        return flags;
    }
    QStringList mimeTypes() const override { return {QLatin1String(kRowsMime)}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        QList<qint64> keys;
        for (const QModelIndex& index : indexes)
            if (const qint64 key = RowKey(index.row()); key > 0 && !keys.contains(key))
                keys << key;
        if (keys.isEmpty())
            return nullptr;
        QByteArrayList texts;
        for (qint64 key : keys)
            texts << QByteArray::number(key);
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(kRowsMime), ListMark(this) + ':' + texts.join(','));
        return mime;
    }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() &&
            (role == Qt::DecorationRole || role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
            const int shown = FolderColumn();
            const bool folder = CxSQLListModel::data(index, IsFolderRole).toBool();
            if (index.column() == shown && folder) {
                if (role == Qt::DecorationRole)
                    return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
                const int name = NameColumn();
                if (name >= 0 && name != shown)
                    return CxSQLListModel::data(this->index(index.row(), name), role);
            }
            // A folder has its key and its name, nothing else: the other
            // columns would show the defaults of its unused fields ("Нет",
            // the own organisation).
            const CxField* field = ColumnField(index.column());
            if (folder && index.column() != shown && role != Qt::DecorationRole && field &&
                !field->Is(FF_KEY))
                return QVariant();
        }
        if (role == Qt::ForegroundRole) {
            const QVariant rgb = CxSQLListModel::data(index, TextColorRole);
            if (rgb.isValid())
                return QColor::fromRgba(rgb.toUInt());
        }
        return CxSQLListModel::data(index, role);
    }

private:
    bool m_dragRows = false;
    int NameColumn() const {
        for (int c = 0; c < columnCount(); ++c)
            if (ColumnField(c) == FolderNameField())
                return c;
        return -1;
    }
    // Where a folder row shows its icon and name: the first column that is
    // not the key, so that a list whose name column stands far to the right
    // (the daily reports' comment) still shows its folders at once.
    int FolderColumn() const {
        for (int c = 0; c < columnCount(); ++c) {
            const CxField* field = ColumnField(c);
            if (field == FolderNameField() || (field && !field->Is(FF_KEY)))
                return c;
        }
        return 0;
    }
};

// A form without controls around one record, for records the list makes
// itself (folders).
class RecordOnlyForm : public CDXForm {
public:
    explicit RecordOnlyForm(QWidget* widget) : m_widget(widget) {}
    void DoDataExchange(CDXX&) override {}
    QWidget* DXWidget() override { return m_widget; }

private:
    QWidget* m_widget;
};
} // namespace

CxSQLListCtrl::CxSQLListCtrl(QWidget* parent)
    : QWidget(parent), m_model(new ListViewModel(this)), m_view(new QTableView(this)),
      m_search(new CxSQLSearchPanel(this)), m_folderBar(new QWidget(this)),
      m_up(new QToolButton(m_folderBar)), m_path(new QLabel(m_folderBar)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout(m_folderBar);
    bar->setContentsMargins(2, 0, 2, 0);
    m_up->setObjectName(QStringLiteral("folderUp"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_up->setToolTip(Tr(QStringLiteral("В папку выше"), "CxSQLListCtrl"));
    m_up->setAutoRaise(true);
    m_path->setObjectName(QStringLiteral("folderPath"));
    bar->addWidget(m_up);
    bar->addWidget(m_path, 1);
    m_folderBar->hide();
    layout->addWidget(m_folderBar);
    m_view->setObjectName(QStringLiteral("list"));
    // The keys given to the list go to its rows (Insert, Enter, Delete).
    setFocusProxy(m_view);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows are selected to move them together.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the window's next control; the arrows go
    // through the rows and columns.
    m_view->setTabKeyNavigation(false);
    m_view->setSortingEnabled(true);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // A column is fitted to the rows on the screen and a few around them, not
    // to a thousand rows at each page read: a user scrolling through a long
    // list reads pages where the rows are.
    m_view->horizontalHeader()->setResizeContentsPrecision(kFitRows);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->installEventFilter(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_view);
    split->addWidget(m_search);
    split->setStretchFactor(0, 1);
    m_search->hide();
    m_search->Filter()->SetActive(false);
    layout->addWidget(split, 1);
    connect(m_search, &CxSQLSearchPanel::changed, this, &CxSQLListCtrl::OnSearchChanged);
    connect(m_up, &QToolButton::clicked, this, &CxSQLListCtrl::FolderUp);
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { OnOpenRow(index.row()); });
    connect(m_view, &QWidget::customContextMenuRequested, this, &CxSQLListCtrl::ShowContextMenu);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &CxSQLListCtrl::RememberCurrent);
    connect(m_model, &CxSQLListModel::reloaded, this, &CxSQLListCtrl::RestoreCurrent);
    // Rows read later (a new item, the next page) may be wider than the
    // first ones: the columns follow, but a width the user chose stays.
    connect(m_model, &CxSQLListModel::reloaded, this, [this] { FitColumns(false); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { FitColumns(false); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting)
            m_userSized.insert(column);
    });
    connect(m_model, &CxSQLListModel::loadFailed, this, [](const CxSQLError&) {
        CxErrorListWnd::ShowLine(
            Tr(QStringLiteral("Не удалось прочитать строки списка."), "msgListLoadFailed"));
    });
}

CxSQLListCtrl::~CxSQLListCtrl() = default;

void CxSQLListCtrl::FitColumns(bool first) {
    // Wide enough for the caption and the rows read so far, up to a width
    // that still leaves room for the other columns; after the first fit
    // never narrower than before, so a column does not jump while the user
    // reads it.
    constexpr int kMinWidth = 60;
    constexpr int kMaxWidth = 420;
    QHeaderView* header = m_view->horizontalHeader();
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_userSized.contains(c))
            continue;
        const int before = header->sectionSize(c);
        m_view->resizeColumnToContents(c);
        int width = qBound(kMinWidth, header->sectionSize(c), kMaxWidth);
        if (!first)
            width = qMax(width, before);
        header->resizeSection(c, width);
    }
    m_fitting = false;
}

void CxSQLListCtrl::Begin(CxTable* table, const QString& name) {
    m_model->Begin(table, name);
    if (m_stateName.isEmpty())
        m_stateName = name;
    m_view->setObjectName(name.isEmpty() ? QStringLiteral("list") : name);
}

int CxSQLListCtrl::RegisterField(const CxField* field, const QString& caption, qint64 flags) {
    return m_model->RegisterField(field, caption, flags);
}

void CxSQLListCtrl::EnableFolders(const CxField* name, const CxField* mark, const CxField* parent) {
    m_model->EnableFolders(name, mark, parent);
}

void CxSQLListCtrl::AddFilter(const CxSQLFilter* filter) {
    m_model->AddFilter(filter);
}

void CxSQLListCtrl::AddGroupBy(const CxField* field) {
    m_model->AddGroupBy(field);
}

CxColumnData* CxSQLListCtrl::FindSColumnData(const CxField* field) {
    return m_model->FindSColumnData(field);
}

bool CxSQLListCtrl::End() {
    // The search of the last session narrows the first rows already.
    m_search->SetColumns(m_model->Columns());
    if (!m_stateName.isEmpty()) {
        m_search->RestoreState(
            CTarvikApp::GetProfileString(SearchStateKey(), QStringLiteral("Search")));
        const bool shown =
            CTarvikApp::GetProfileInt(SearchStateKey(), QStringLiteral("SearchPanel"), 0) != 0;
        m_search->setVisible(shown);
        m_search->Filter()->SetActive(shown);
    }
    m_model->AddFilter(m_search->Filter());
    const bool loaded = m_model->End();
    m_view->horizontalHeader()->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
    m_userSized.clear();
    FitColumns(true);
    RestoreState();
    m_folderBar->setVisible(m_model->HasFolders());
    UpdateFolderBar();
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
    return loaded;
}

bool CxSQLListCtrl::CreateInplaceWindow(QWidget*) {
    return true;
}

qint64 CxSQLListCtrl::CurrentKey() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_model->RowKey(current.row()) : -1;
}

bool CxSQLListCtrl::IsCurrentFolder() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() && m_model->IsFolderRow(current.row());
}

QList<qint64> CxSQLListCtrl::SelectedKeys() const {
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<qint64> keys;
    for (int row : rows)
        if (const qint64 key = m_model->RowKey(row); key >= 0)
            keys << key;
    if (keys.isEmpty() && CurrentKey() >= 0)
        keys << CurrentKey();
    return keys;
}

QString CxSQLListCtrl::RowName(qint64 key) const {
    int row = -1;
    for (int i = 0; i < m_model->rowCount() && row < 0; ++i)
        if (m_model->RowKey(i) == key)
            row = i;
    if (row < 0 || !GetTable())
        return QString();
    QString name;
    for (int c = 0; c < m_model->columnCount() && name.isEmpty(); ++c)
        if (m_model->ColumnField(c) == GetTable()->GetNameField() ||
            m_model->ColumnField(c) == m_model->FolderNameField())
            name = m_model->RowText(row, c);
    return name;
}

bool CxSQLListCtrl::SelectKey(qint64 key) {
    int row = m_model->FindRow(key);
    if (row < 0 && m_model->HasFolders()) {
        const qint64 folder = m_model->ParentOf(key);
        if (folder >= 0 && folder != m_model->CurrentFolder() && OpenFolder(folder))
            row = m_model->FindRow(key);
    }
    if (row < 0)
        return false;
    // The row alone is chosen: neither the rows chosen before (the folder
    // the list stood on, the report a copy was made from, kept through the
    // reload after a save) nor the Ctrl still held from the Ctrl+Enter that
    // saved add it to them, so that «Удалить» or «Переместить» take this
    // row only.
    m_view->selectionModel()->setCurrentIndex(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(m_model->index(row, 0));
    return true;
}

bool CxSQLListCtrl::OpenFolder(qint64 folder) {
    if (!m_model->SetFolder(folder))
        return false;
    UpdateFolderBar();
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
    return true;
}

bool CxSQLListCtrl::FolderUp() {
    if (!m_model->HasFolders() || m_model->CurrentFolder() == 0)
        return false;
    const qint64 from = m_model->CurrentFolder();
    const auto path = m_model->FolderPath();
    const qint64 up = path.size() >= 2 ? path[path.size() - 2].first : 0;
    if (!OpenFolder(up))
        return false;
    // The folder left behind is the current row.
    SelectKey(from);
    return true;
}

bool CxSQLListCtrl::SetGrouped(bool grouped) {
    if (!m_model->HasFolders())
        return false;
    if (grouped == IsGrouped())
        return true;
    // The first rows of the other view, the current row kept where it is
    // among them.
    m_model->SetSubFolders(!grouped);
    if (!m_model->SetFolder(m_model->CurrentFolder())) {
        m_model->SetSubFolders(grouped);
        return false;
    }
    UpdateFolderBar();
    if (!m_view->currentIndex().isValid() && m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
    return true;
}

CxSQLListCtrl::Place CxSQLListCtrl::CurrentPlace() const {
    return Place{m_model->CurrentFolder(), IsGrouped(), CurrentKey()};
}

void CxSQLListCtrl::GoTo(const Place& place) {
    if (m_model->HasFolders()) {
        SetGrouped(place.grouped);
        if (place.folder != m_model->CurrentFolder())
            OpenFolder(place.folder);
    }
    // Looked for in the folder alone: a row moved elsewhere since does not
    // take the list to another folder.
    if (const int row = place.key < 0 ? -1 : m_model->FindRow(place.key); row >= 0) {
        m_view->setCurrentIndex(m_model->index(row, 0));
        m_view->scrollTo(m_model->index(row, 0));
    }
}

void CxSQLListCtrl::UpdateFolderBar() {
    if (!m_model->HasFolders())
        return;
    QStringList names{Tr(QStringLiteral("Корень"), "CxSQLListCtrl")};
    for (const auto& folder : m_model->FolderPath())
        names << folder.second;
    QString text = names.join(QStringLiteral(" / "));
    if (!IsGrouped())
        text += Tr(QStringLiteral(" (все записи одним списком, без папок)"), "CxSQLListCtrl");
    else if (m_model->ShowsSubFolders())
        text += Tr(QStringLiteral(" (и все вложенные папки)"), "CxSQLListCtrl");
    m_path->setText(text);
    m_up->setEnabled(m_model->CurrentFolder() != 0);
}

void CxSQLListCtrl::RememberCurrent() {
    const QModelIndex current = m_view->currentIndex();
    m_rememberedRow = current.isValid() ? current.row() : -1;
    m_rememberedKey = current.isValid() ? m_model->RowKey(current.row()) : -1;
    // A reload comes when the table changes, whoever changed it, maybe while
    // the user picks rows for «Переместить» or «Удалить»: the rows picked
    // stay picked.
    m_rememberedSelection.clear();
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        if (const qint64 key = m_model->RowKey(index.row()); key >= 0)
            m_rememberedSelection.insert(key);
}

void CxSQLListCtrl::RestoreCurrent() {
    int row = -1;
    if (m_rememberedKey >= 0)
        for (int i = 0; i < m_model->rowCount() && row < 0; ++i)
            if (m_model->RowKey(i) == m_rememberedKey)
                row = i;
    // A row that went keeps the place: the row after it becomes current.
    if (row < 0 && m_rememberedRow >= 0 && m_model->rowCount() > 0)
        row = qMin(m_rememberedRow, m_model->rowCount() - 1);
    QItemSelection selection;
    if (!m_rememberedSelection.isEmpty())
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (m_rememberedSelection.contains(m_model->RowKey(i)))
                selection.select(m_model->index(i, 0), m_model->index(i, 0));
    if (row >= 0) {
        const QModelIndex current = m_model->index(row, qMax(0, m_view->currentIndex().column()));
        // A row taking the place of one that went is current, not picked.
        if (selection.isEmpty())
            m_view->setCurrentIndex(current);
        else
            m_view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    if (!selection.isEmpty())
        m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    m_rememberedKey = -1;
    m_rememberedRow = -1;
    m_rememberedSelection.clear();
    UpdateFolderBar();
}

void CxSQLListCtrl::StoreState() {
    if (!m_stateName.isEmpty())
        CTarvikApp::WriteProfileString(
            QStringLiteral("State\\") + m_stateName, QStringLiteral("Columns"),
            QString::fromLatin1(m_view->horizontalHeader()->saveState().toBase64()));
}

void CxSQLListCtrl::RestoreState() {
    if (m_stateName.isEmpty())
        return;
    const QByteArray state =
        QByteArray::fromBase64(CTarvikApp::GetProfileString(QStringLiteral("State\\") + m_stateName,
                                                            QStringLiteral("Columns"))
                                   .toLatin1());
    // Only a layout of as many columns as the list has now.
    if (!state.isEmpty()) {
        auto* header = m_view->horizontalHeader();
        const int sortColumn = header->sortIndicatorSection();
        const Qt::SortOrder order = header->sortIndicatorOrder();
        if (header->restoreState(state) && header->count() == m_model->columnCount())
            header->setSortIndicator(sortColumn, order);
    }
}

bool CxSQLListCtrl::OnCmdMsg(unsigned id, CxCmdUI* ui) {
    return CxAnswerCommand(
        id, ui, [this](unsigned c, CxCmdUI& state) { return CanProcessCommand(c, state); },
        [this](unsigned c) { return ProcessCommand(c); });
}

void CxSQLListCtrl::ExportToExcel() {
    // The sheet is named as the window that shows the list.
    QString name;
    for (const QWidget* w = this; w && name.isEmpty(); w = w->parentWidget())
        name = w->windowTitle();
    // A search writes all its hits, as the list shows them; a folder that
    // holds folders writes theirs too when the user asks for it.
    bool subFolders = false;
    if (!m_model->ShowsSubFolders() && m_model->HasSubFolders()) {
        const int answer = CxAsk(this, CxAskKind::YesNoCancel,
                                 Tr(QStringLiteral("Передать в MS Excel и записи вложенных папок?"),
                                    "msgExportSubFolders"));
        if (answer == IDCANCEL)
            return;
        subFolders = answer == IDYES;
    }
    // The rows are read by the job on a connection of its own, through the
    // list's statements as they stand now.
    CxExportToExcel(this, name, m_model->Connection(),
                    [query = m_model->ReadAllQuery(subFolders),
                     name](CxSQL* sql, const QString& path, CvProgress* progress, QString* error) {
                        return WriteListXlsx(sql, query, name, path, progress, error);
                    });
}

bool CxSQLListCtrl::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    // Every list exports itself, whatever else it answers.
    if (id == kIdToExcel || id == kIdFileToExcel) {
        ui.enabled = GetTable() != nullptr;
        return true;
    }
    if (id == ID_LIST_GROUPING) {
        ui.enabled = m_model->HasFolders();
        ui.checkable = true;
        ui.checked = m_model->HasFolders() && IsGrouped();
        return true;
    }
    if (id != ID_LIST_SEARCH_PANEL)
        return false;
    ui.enabled = m_search->HasFields();
    ui.checkable = true;
    ui.checked = !m_search->isHidden();
    return true;
}

bool CxSQLListCtrl::ProcessCommand(unsigned id) {
    if ((id == kIdToExcel || id == kIdFileToExcel) && GetTable()) {
        ExportToExcel();
        return true;
    }
    if (id == ID_LIST_GROUPING)
        return SetGrouped(!IsGrouped());
    if (id != ID_LIST_SEARCH_PANEL || !m_search->HasFields())
        return false;
    ShowSearchPanel(m_search->isHidden());
    return true;
}

void CxSQLListCtrl::ShowSearchPanel(bool show) {
    m_search->setVisible(show);
    if (!m_stateName.isEmpty())
        CTarvikApp::WriteProfileInt(SearchStateKey(), QStringLiteral("SearchPanel"), show ? 1 : 0);
    const bool narrows = m_search->Filter()->HasCriteria();
    m_search->Filter()->SetActive(show);
    if (narrows)
        ReadSearchResult();
}

void CxSQLListCtrl::OnSearchChanged() {
    if (!m_stateName.isEmpty())
        CTarvikApp::WriteProfileString(SearchStateKey(), QStringLiteral("Search"),
                                       m_search->SaveState());
    ReadSearchResult();
}

void CxSQLListCtrl::ReadSearchResult() {
    // Other rows, not more of the same: the first page of the current
    // folder, however far the user had scrolled before.
    m_model->SetFolder(m_model->CurrentFolder());
}

void CxSQLListCtrl::OnOpenRow(int row) {
    if (!m_model->IsFolderRow(row))
        return;
    // The rows of the folder keep the keys the user opened it with.
    const bool hadFocus = m_view->hasFocus();
    OpenFolder(m_model->RowKey(row));
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
}

void CxSQLListCtrl::OnCreateContextMenuBefore(QMenu*) {}

void CxSQLListCtrl::OnCreateContextMenuAfter(QMenu*) {}

void CxSQLListCtrl::ShowContextMenu(const QPoint& pos) {
    QMenu menu(this);
    OnCreateContextMenuBefore(&menu);
    AddSortItems(&menu, pos);
    OnCreateContextMenuAfter(&menu);
    if (!menu.isEmpty())
        menu.exec(m_view->viewport()->mapToGlobal(pos));
}

void CxSQLListCtrl::AddSortItems(QMenu* menu, const QPoint& pos) {
    // The column clicked, or the current one when the menu came by its key
    // (it opens at the current cell): the keyboard's way to sort.
    const QModelIndex at = m_view->indexAt(pos);
    const int column = at.isValid() ? at.column() : m_view->currentIndex().column();
    if (column < 0 || m_view->isColumnHidden(column))
        return;
    const QString caption =
        m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
    if (caption.isEmpty())
        return;
    if (!menu->isEmpty())
        menu->addSeparator();
    const auto add = [&](const QString& text, Qt::SortOrder order) {
        QAction* action = menu->addAction(text.arg(caption), this, [this, column, order] {
            m_view->sortByColumn(column, order);
        });
        action->setCheckable(true);
        action->setChecked(m_model->SortColumn() == column && m_model->SortOrder() == order);
    };
    add(Tr(QStringLiteral("Сортировать по «%1»"), "CxSQLListCtrl"), Qt::AscendingOrder);
    add(Tr(QStringLiteral("Сортировать по «%1» в обратном порядке"), "CxSQLListCtrl"),
        Qt::DescendingOrder);
}

bool CxSQLListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_view->currentIndex().isValid()) {
            OnOpenRow(m_view->currentIndex().row());
            return true;
        }
        if (key->key() == Qt::Key_Backspace && FolderUp())
            return true;
        // Insert, F2 and Delete: a new row, the current row opened for a
        // change, the current row deleted.
        // Ctrl+Insert: a new row carrying the current row's values.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ControlModifier) {
            CxCmdUI ui;
            if (CanProcessCommand(ID_RECORD_COPY, ui) && ui.enabled) {
                ProcessCommand(ID_RECORD_COPY);
                return true;
            }
        }
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_F2 ||
            key->key() == Qt::Key_Delete) {
            const unsigned id = key->key() == Qt::Key_Insert ? EA_NEW
                                : key->key() == Qt::Key_F2   ? EA_EDIT
                                                             : EA_DELETE;
            CxCmdUI ui;
            if (CanProcessCommand(id, ui) && ui.enabled) {
                ProcessCommand(id);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- editing ---

void CDXList::SetDXEditorClass(const QMetaObject* formClass) {
    CxClassRegistry::Register(formClass);
    m_editorName = formClass ? QString::fromLatin1(formClass->className()) : QString();
}

void CDXList::SetDXEditorClass(const QString& formClassName) {
    m_editorName = formClassName;
}

const QMetaObject* CDXList::GetDXEditorClass() const {
    return m_editorName.isEmpty() ? nullptr : CxClassRegistry::Find(m_editorName);
}

std::unique_ptr<CDXRecordSQL> CDXList::AllocateDXRecord(qint64) {
    return nullptr;
}

CxSQLListCtrlEdit::CxSQLListCtrlEdit(QWidget* parent) : CxSQLListCtrl(parent) {
    // Rows are dragged onto a folder row, or onto the button that leads up;
    // the list takes the drop itself (see eventFilter), the view only starts
    // the drag.
    static_cast<ListViewModel*>(Model())->SetDragRows(true);
    View()->setDragEnabled(true);
    View()->setDragDropMode(QAbstractItemView::DragDrop);
    View()->setDefaultDropAction(Qt::MoveAction);
    View()->viewport()->installEventFilter(this);
    FolderUpButton()->setAcceptDrops(true);
    FolderUpButton()->installEventFilter(this);
}

bool CxSQLListCtrlEdit::OpenRecord(qint64 key, int mode) {
    const QMetaObject* formClass = GetDXEditorClass();
    if (!formClass || !GetTable())
        return false;
    std::unique_ptr<CDXRecordSQL> record;
    if (mode == ID_RECORD_COPY) {
        record =
            std::make_unique<CDXRecordSQL>(Model()->GetConnection(), GetTable()->GetSQLTable());
        CxDXError error;
        if (!record->LoadCopy(key, &error)) {
            // Gone meanwhile (another copy of the program deleted it), or
            // unreadable: the user learns which.
            CxErrorListWnd::ShowLine(
                error.isSet()
                    ? error.message
                    : Tr(QStringLiteral("Запись «%1» не найдена: ее удалили."), "CxSQLListCtrlEdit")
                          .arg(RowName(key)));
            Model()->Reload();
            return false;
        }
        key = -1;
        mode = EA_NEW;
    } else if (mode == EA_NEW) {
        // A new row belongs to the folder the list shows.
        record =
            std::make_unique<CDXRecordSQL>(Model()->GetConnection(), GetTable()->GetSQLTable());
        if (const CxField* parent = Model()->FolderParentField())
            record->SetFieldValue(parent->GetColumn(), long(Model()->CurrentFolder()));
        if (const CxField* mark = Model()->FolderMarkField())
            record->SetFieldValue(mark->GetColumn(), 0L);
    } else {
        record = AllocateDXRecord(key);
    }
    CxFormView* view = CxDocManager::Instance()->OpenSQLEditForm(
        QString::fromLatin1(formClass->className()), key, mode, std::move(record));
    if (!view)
        return false;
    // A record once saved is the list's current row: the user sees what was
    // added. When its form closes, by ОК or unsaved, the keys come back to
    // the list, on the saved row, so that Enter, the arrows and Ctrl+Insert
    // go on from there without a click.
    if (auto* form = qobject_cast<CxSQLEditForm*>(view))
        WatchForm(form, mode);
    OnBeforeReleaseDXForm(view);
    return true;
}

void CxSQLListCtrlEdit::WatchForm(CxSQLEditForm* form, int mode) {
    const auto saved = std::make_shared<qint64>(-1);
    const auto replaced = std::make_shared<bool>(false);
    connect(form, &CxSQLEditForm::recordSaved, this, [this, mode, saved](qint64 key) {
        *saved = key;
        if (mode == EA_NEW) {
            Model()->Reload();
            SelectKey(key);
        }
    });
    connect(form, &QObject::destroyed, this, [this, saved, replaced] {
        QTimer::singleShot(0, this, [this, saved, replaced] {
            // A window opened again in this one's place (told of maybe only
            // after this one went) has the keys now, and gives them back
            // itself when it closes.
            if (!*replaced)
                TakeKeysOnRow(*saved);
        });
    });
    // Opened again after another copy saved the record first: the window in
    // its place is this list's form as much as the stale one was.
    connect(form, &CxSQLEditForm::reopened, this, [this, replaced](CxSQLEditForm* again) {
        *replaced = true;
        WatchForm(again, EA_EDIT);
    });
}

void CxSQLListCtrlEdit::TakeKeysOnRow(qint64 key) {
    // Only where the window that comes forward is the list's: another
    // window the user went to meanwhile keeps its keys.
    const QMdiSubWindow* window = nullptr;
    for (QWidget* w = parentWidget(); w && !window; w = w->parentWidget())
        window = qobject_cast<QMdiSubWindow*>(w);
    if (!isVisible() || !window || !window->mdiArea() ||
        window->mdiArea()->activeSubWindow() != window)
        return;
    if (key > 0 && CurrentKey() != key)
        SelectKey(key);
    View()->setFocus(Qt::OtherFocusReason);
}

void CxSQLListCtrlEdit::OnPreCreateFolder(CDXX&) {}

bool CxSQLListCtrlEdit::NewFolder(const QString& name) {
    CxSQLListModel* model = Model();
    if (!model->HasFolders() || !GetTable() || name.trimmed().isEmpty())
        return false;
    RecordOnlyForm form(this);
    form.SetDXRecord(
        std::make_unique<CDXRecordSQL>(model->GetConnection(), GetTable()->GetSQLTable()), EA_NEW);
    CDXRecordSQL* record = form.GetDXRecord();
    record->SetFieldValue(model->FolderNameField()->GetColumn(), name.trimmed());
    record->SetFieldValue(model->FolderMarkField()->GetColumn(), 1L);
    record->SetFieldValue(model->FolderParentField()->GetColumn(), long(model->CurrentFolder()));
    CDXX dx(&form, true);
    OnPreCreateFolder(dx);
    CxDXError error;
    if (!record->ApplyDXRecordAction(EA_NEW, &error)) {
        CxErrorListWnd::ShowLine(error.message);
        return false;
    }
    model->Reload();
    SelectKey(record->GetKey());
    return true;
}

bool CxSQLListCtrlEdit::DeleteCurrent() {
    const qint64 key = CurrentKey();
    if (key < 0 || !GetTable())
        return false;
    if (IsCurrentFolder())
        return DeleteFolder(key);
    const QString question =
        Tr(QStringLiteral("Удалить запись «%1»?"), "msgDeleteRecordAsk").arg(RowName(key));
    CxSQL* sql = Model()->GetConnection() ? Model()->GetConnection() : g_pBaseSQLConnection.get();
    // Another copy of the program may change or delete the row while the
    // question is up: what goes is the row as it was when the user was asked.
    CxRowsFingerprint guard;
    CxDXError error;
    if (!guard.Take(sql,
                    {CxGuardedRows{GetTable()->GetSQLTable(),
                                   QStringLiteral("ROWID=") + QString::number(key),
                                   {}}},
                    &error.message)) {
        CxErrorListWnd::ShowLine(error.message);
        return false;
    }
    if (CxAsk(this, CxAskKind::YesNo, question) != IDYES)
        return false;
    QString reason;
    if (!IsSafeToDelete(GetTable(), key, 0, &reason, Model()->GetConnection())) {
        CxMessage(this, CxMessageIcon::Warning,
                  Tr(QStringLiteral("Запись нельзя удалить: %1"), "msgCantDelete").arg(reason));
        return false;
    }
    // The row and the rows of its sub-tables go together or not at all.
    CDXRecordSQL record(sql, GetTable()->GetSQLTable());
    record.SetDXIndex(QString::number(key));
    bool unchanged = true;
    CxSQLTransaction transaction(sql);
    bool deleted = transaction.IsOpen() && guard.CheckUnchanged(sql, &unchanged, &error.message);
    if (deleted && !unchanged) {
        error.message = CxRowsFingerprint::ChangedMeanwhileText();
        deleted = false;
    }
    deleted = deleted && DeleteOwnedRows(GetTable(), key, sql, &error.message) &&
              record.ApplyDXRecordAction(EA_DELETE, &error) && transaction.Commit();
    if (!deleted) {
        if (error.message.isEmpty())
            error.message = Tr(QStringLiteral("Не удалось удалить запись."), "msgDeleteFailed");
        transaction.Rollback(&error.message);
        CxErrorListWnd::ShowLine(error.message);
        if (!unchanged)
            Model()->Reload(); // the list shows the row as it is now
        return false;
    }
    Model()->Reload();
    return true;
}

bool CxSQLListCtrlEdit::TakeGuard(CxRowsFingerprint* guard, const QList<CxGuardedRows>& parts) {
    QString error;
    CxSQL* sql = Model()->GetConnection() ? Model()->GetConnection() : g_pBaseSQLConnection.get();
    if (sql && guard->Take(sql, parts, &error))
        return true;
    CxErrorListWnd::ShowLine(error.isEmpty() ? SQLFailureText(sql, {}) : error);
    return false;
}

QString CxSQLListCtrlEdit::FolderName(qint64 folder) const {
    if (folder <= 0)
        return Tr(QStringLiteral("Корень"), "CxSQLListCtrl");
    QHash<qint64, CxSQLListModel::Folder> folders;
    Model()->ReadFolders(&folders);
    return folders.value(folder).name;
}

bool CxSQLListCtrlEdit::DeleteFolder(qint64 key) {
    CxSQLListModel* model = Model();
    if (!model->HasFolders())
        return false;
    CxFolderMoves moves = FolderMoves();
    // The folder and what it holds as they are when the user is asked: a row
    // that another copy adds, changes or takes out meanwhile keeps the folder.
    CxRowsFingerprint guard;
    if (!TakeGuard(&guard, moves.FolderGuard(key)))
        return false;
    bool holds = false;
    QString error;
    if (!moves.HoldsRows(key, &holds, &error)) {
        CxErrorListWnd::ShowLine(error);
        return false;
    }
    const QString name = RowName(key);
    const QString question =
        holds ? Tr(QStringLiteral("Папка «%1» не пуста. Удалить её, а записи и папки из неё "
                                  "переместить в папку «%2»?"),
                   "msgDeleteFolderMoveUpAsk")
                    .arg(name, FolderName(model->ParentOf(key)))
              : Tr(QStringLiteral("Удалить папку «%1»?"), "msgDeleteFolderAsk").arg(name);
    if (CxAsk(this, CxAskKind::YesNo, question) != IDYES)
        return false;
    CxFolderRefusal refusal = CxFolderRefusal::None;
    if (!moves.DeleteFolder(key, guard, &refusal, &error)) {
        CTarvikApp::AddErrorMessage(error);
        if (refusal != CxFolderRefusal::None)
            CxMessage(this, CxMessageIcon::Warning, error);
        else
            CxErrorListWnd::ShowList();
        model->Reload(); // the list shows the folder as it is now
        return false;
    }
    model->Reload();
    return true;
}

bool CxSQLListCtrlEdit::CanDragRows() const {
    return static_cast<const ListViewModel*>(Model())->DragsRows();
}

bool CxSQLListCtrlEdit::MoveSelected() {
    CxSQLListModel* model = Model();
    const QList<qint64> keys = SelectedKeys();
    if (!model->HasFolders() || keys.isEmpty())
        return false;
    QHash<qint64, CxSQLListModel::Folder> folders;
    if (!model->ReadFolders(&folders)) {
        CxErrorListWnd::ShowLine(
            Tr(QStringLiteral("Не удалось прочитать папки списка."), "msgListFoldersFailed"));
        return false;
    }
    // The rows as they are while the user picks the folder.
    CxFolderMoves moves = FolderMoves();
    CxRowsFingerprint guard;
    if (!TakeGuard(&guard, moves.RowsGuard(keys)))
        return false;
    const QString what =
        keys.size() == 1
            ? Tr(QStringLiteral("Переместить «%1» в папку:"), "msgMoveOneTo").arg(RowName(keys[0]))
            : Tr(QStringLiteral("Переместить записи (%1) в папку:"), "msgMoveSomeTo")
                  .arg(keys.size());
    CxFolderChooser chooser(this, what, folders, QSet<qint64>(keys.cbegin(), keys.cend()),
                            model->CurrentFolder());
    if (chooser.DoModal() != IDOK || chooser.Chosen() < 0)
        return false;
    return MoveKeys(keys, chooser.Chosen(), guard);
}

bool CxSQLListCtrlEdit::MoveAfterQuestion(const QList<qint64>& keys, qint64 folder) {
    CxSQLListModel* model = Model();
    if (!model->HasFolders() || keys.isEmpty() || folder < 0)
        return false;
    CxFolderMoves moves = FolderMoves();
    CxRowsFingerprint guard;
    if (!TakeGuard(&guard, moves.RowsGuard(keys)))
        return false;
    const QString target = FolderName(folder);
    const QString question =
        keys.size() == 1
            ? Tr(QStringLiteral("Переместить «%1» в папку «%2»?"), "msgMoveOneAsk")
                  .arg(RowName(keys[0]), target)
            : Tr(QStringLiteral("Переместить записи (%1) в папку «%2»?"), "msgMoveSomeAsk")
                  .arg(keys.size())
                  .arg(target);
    if (CxAsk(this, CxAskKind::YesNo, question) != IDYES)
        return false;
    return MoveKeys(keys, folder, guard);
}

CxFolderMoves CxSQLListCtrlEdit::FolderMoves() {
    CxSQLListModel* model = Model();
    return CxFolderMoves(model->GetConnection(), GetTable(), model->FolderMarkField(),
                         model->FolderParentField());
}

bool CxSQLListCtrlEdit::MoveKeys(const QList<qint64>& keys, qint64 folder,
                                 const CxRowsFingerprint& asked) {
    CxSQLListModel* model = Model();
    CxFolderMoves moves = FolderMoves();
    CxFolderRefusal refusal = CxFolderRefusal::None;
    QString error;
    const bool moved = moves.Move(keys, folder, asked, &refusal, &error);
    if (!moved) {
        CTarvikApp::AddErrorMessage(error);
        if (refusal != CxFolderRefusal::None)
            CxMessage(this, CxMessageIcon::Warning, error);
        else
            CxErrorListWnd::ShowList();
    }
    // The rows as they are now: gone from this folder, or as the other copy
    // left them.
    model->Reload();
    return moved;
}

qint64 CxSQLListCtrlEdit::DropFolder(QObject* watched, const QPoint& pos,
                                     const QList<qint64>& keys) const {
    if (keys.isEmpty() || !CanDragRows())
        return -1;
    if (watched == FolderUpButton()) {
        const qint64 current = Model()->CurrentFolder();
        if (current == 0)
            return -1;
        const auto path = Model()->FolderPath();
        return path.size() >= 2 ? path[path.size() - 2].first : 0;
    }
    const QModelIndex index = View()->indexAt(pos);
    if (!index.isValid() || !Model()->IsFolderRow(index.row()))
        return -1;
    const qint64 folder = Model()->RowKey(index.row());
    return keys.contains(folder) ? -1 : folder;
}

bool CxSQLListCtrlEdit::eventFilter(QObject* watched, QEvent* event) {
    const bool target = watched == View()->viewport() || watched == FolderUpButton();
    const QEvent::Type type = event->type();
    if (target && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        // Only this list's own rows.
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<qint64> keys = DraggedKeys(drop->mimeData(), Model());
        const qint64 folder = DropFolder(watched, drop->position().toPoint(), keys);
        if (type == QEvent::DragEnter && !keys.isEmpty()) {
            // Entered: the drag may go on over the rows to a folder.
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            return true;
        }
        if (folder < 0) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (type == QEvent::Drop)
            // The question waits until the drag has ended.
            QMetaObject::invokeMethod(
                this, [this, keys, folder] { MoveAfterQuestion(keys, folder); },
                Qt::QueuedConnection);
        return true;
    }
    return CxSQLListCtrl::eventFilter(watched, event);
}

bool CxSQLListCtrlEdit::AskFolderName(QString* name) {
    QInputDialog dialog(this);
    dialog.setWindowTitle(Tr(QStringLiteral("Новая папка"), "CxSQLListCtrlEdit"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(Tr(QStringLiteral("Название папки:"), "CxSQLListCtrlEdit"));
    dialog.setOkButtonText(Tr(QStringLiteral("ОК"), "CxSQLListCtrlEdit"));
    dialog.setCancelButtonText(Tr(QStringLiteral("Отмена"), "CxSQLListCtrlEdit"));
    // The name stops at what its column holds, as a form's field does.
    const CxField* field = Model()->FolderNameField();
    if (auto* edit = dialog.findChild<QLineEdit*>(); edit && field && GetTable())
        BoundFieldByLimit(edit,
                          CxColumnTextLimit(Model()->GetConnection() ? Model()->GetConnection()
                                                                     : g_pBaseSQLConnection.get(),
                                            GetTable()->GetSQLTable(),
                                            SqlFieldFromFullName(field->GetColumn())));
    if (CxDoModal(&dialog) != IDOK)
        return false;
    *name = dialog.textValue();
    return !name->trimmed().isEmpty();
}

bool CxSQLListCtrlEdit::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    switch (id) {
    case EA_EDIT:
        ui.enabled = CurrentKey() >= 0 && (IsCurrentFolder() || HasDXEditor());
        return true;
    case EA_NEW:
        ui.enabled = HasDXEditor();
        return true;
    case ID_RECORD_COPY:
        if (!HasDXCopyMode())
            return CxSQLListCtrl::CanProcessCommand(id, ui);
        ui.enabled = CurrentKey() >= 0 && !IsCurrentFolder();
        return true;
    case EA_DELETE:
        ui.enabled = CurrentKey() >= 0;
        return true;
    case ID_LIST_NEW_FOLDER:
        // The flat list shows no folders: a new one would not be seen.
        ui.enabled = Model()->HasFolders() && IsGrouped();
        return true;
    case ID_LIST_MOVE:
        ui.enabled = Model()->HasFolders() && !SelectedKeys().isEmpty();
        return true;
    default:
        return CxSQLListCtrl::CanProcessCommand(id, ui);
    }
}

bool CxSQLListCtrlEdit::ProcessCommand(unsigned id) {
    // Run directly (a key, a menu of the list), a command still runs only
    // while it is enabled: no edit without a current row.
    CxCmdUI ui;
    if (CanProcessCommand(id, ui) && !ui.enabled)
        return false;
    switch (id) {
    case EA_EDIT:
        if (IsCurrentFolder())
            return OpenFolder(CurrentKey());
        return OpenRecord(CurrentKey(), EA_EDIT);
    case EA_NEW:
        return OpenRecord(-1, EA_NEW);
    case ID_RECORD_COPY:
        if (!HasDXCopyMode())
            return CxSQLListCtrl::ProcessCommand(id);
        return OpenRecord(CurrentKey(), ID_RECORD_COPY);
    case EA_DELETE:
        return DeleteCurrent();
    case ID_LIST_NEW_FOLDER: {
        QString name;
        return AskFolderName(&name) && NewFolder(name);
    }
    case ID_LIST_MOVE:
        return MoveSelected();
    default:
        return CxSQLListCtrl::ProcessCommand(id);
    }
}

void CxSQLListCtrlEdit::OnOpenRow(int row) {
    if (Model()->IsFolderRow(row)) {
        CxSQLListCtrl::OnOpenRow(row);
        return;
    }
    OpenRecord(Model()->RowKey(row), EA_EDIT);
}

void CxSQLListCtrlEdit::OnCreateContextMenuBefore(QMenu* menu) {
    const auto add = [&](unsigned id, const QString& text) {
        CxCmdUI ui;
        CanProcessCommand(id, ui);
        // Run once the menu has gone: a window the command opens gets the
        // focus, which the closing menu would otherwise give back to the list.
        QAction* action = menu->addAction(text, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { ProcessCommand(id); }, Qt::QueuedConnection);
        });
        action->setEnabled(ui.enabled);
    };
    add(EA_EDIT, Tr(QStringLiteral("Открыть"), "CxSQLListCtrlEdit"));
    add(EA_NEW, Tr(QStringLiteral("Добавить"), "CxSQLListCtrlEdit"));
    if (HasDXCopyMode())
        add(ID_RECORD_COPY, Tr(QStringLiteral("Копировать"), "CxSQLListCtrlEdit"));
    add(EA_DELETE, Tr(QStringLiteral("Удалить"), "CxSQLListCtrlEdit"));
    if (Model()->HasFolders()) {
        menu->addSeparator();
        add(ID_LIST_NEW_FOLDER, Tr(QStringLiteral("Создать папку"), "CxSQLListCtrlEdit"));
        add(ID_LIST_MOVE, Tr(QStringLiteral("Переместить в папку…"), "CxSQLListCtrlEdit"));
    }
}
