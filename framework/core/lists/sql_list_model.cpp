/*
 * Implements the paged list model. Set-up calls (Begin, RegisterField, EnableFolders, AddFilter,
 * AddGroupBy) only collect state; End picks the opening sort column, checks whether it is unique,
 * marks the model ready and loads the first page. Every read builds a fresh CxListQuery from the
 * current state through Query, whose parts Fetch walks in order, continuing after the last loaded
 * row, while RunPage records failures and emits loadFailed. LoadFromStart replaces all rows inside
 * a model reset and fetchMore appends rows; both raise m_changing so canFetchMore refuses
 * meanwhile. Table-change notices restart a zero-interval single-shot timer, so one burst of
 * notices yields one Reload.
 */
#include "sql_list_model.h"

#include "framework/core/notify/table_change_notifier.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"
#include "sql_filter.h"

#include <QMap>
#include <QTimer>

namespace {
constexpr CxTr Tr;
} // namespace

CxSQLListModel::CxSQLListModel(QObject* parent)
    : QAbstractTableModel(parent), m_reloadTimer(new QTimer(this)) {
    m_reloadTimer->setObjectName(QStringLiteral("reloadTimer"));
    // Single-shot with zero interval: the timeout fires once control returns to the event loop,
    // and each start while it is pending restarts it, so several notices collapse into one reload.
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(0);
    connect(m_reloadTimer, &QTimer::timeout, this, &CxSQLListModel::Reload);
    // Every model hears every table change; OnTableChanged drops the ones for tables the list does
    // not read.
    connect(CxTableChangeNotifier::Instance(), &CxTableChangeNotifier::tableChanged, this,
            &CxSQLListModel::OnTableChanged);
}

CxSQLListModel::~CxSQLListModel() = default;

void CxSQLListModel::Begin(CxTable* table, const QString& name) {
    // The reset makes views drop rows and columns; m_ready turns false, so SetFolder, sort and
    // Reload do nothing until End. The connection, the page sizes and the index-order threshold
    // are kept across set-ups.
    beginResetModel();
    m_table = table;
    m_name = name;
    m_columns.clear();
    m_folderName = m_folderMark = m_folderParent = nullptr;
    m_filters.clear();
    m_groupBy.clear();
    m_rows.clear();
    m_folder = 0;
    m_subFolders = m_deep = m_shownDeep = false;
    m_tree.clear();
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_atEnd = true;
    m_ready = false;
    m_error = CxSQLError();
    endResetModel();
}

int CxSQLListModel::RegisterField(const CxField* field, const QString& caption, qint64 flags) {
    // A null field adds no column and answers -1.
    if (!field)
        return -1;
    CxColumnData column;
    column.field = field;
    column.caption = caption.isEmpty() ? field->GetCaption() : caption;
    // -1 takes the field's flags; any other value is cut to 32 bits.
    column.flags = flags == -1 ? field->GetFlags() : quint32(flags);
    m_columns.append(column);
    // The index is the column's position in m_columns, which sort, data and headerData use.
    return int(m_columns.size()) - 1;
}

void CxSQLListModel::EnableFolders(const CxField* name, const CxField* mark,
                                   const CxField* parent) {
    // HasFolders looks only at the mark; deep reads need the parent and the mark, FolderPath the
    // parent and the name.
    m_folderName = name;
    m_folderMark = mark;
    m_folderParent = parent;
}

void CxSQLListModel::AddFilter(const CxSQLFilter* filter) {
    // The same filter added twice contributes its condition once.
    if (filter && !m_filters.contains(filter))
        m_filters << filter;
}

void CxSQLListModel::AddGroupBy(const CxField* field) {
    // A field is only taken once Begin has set a table; it is stored as the table's SQL for it.
    if (field && m_table)
        m_groupBy << m_table->GetFieldSQL(field);
}

void CxSQLListModel::AddGroupBy(const QString& expression) {
    if (!expression.trimmed().isEmpty())
        m_groupBy << expression;
}

bool CxSQLListModel::End() {
    // Without a table End fails and the model stays not ready.
    if (!m_table)
        return false;
    // The list opens sorted by its name column, else by the first column.
    if (m_sortColumn < 0) {
        // Example: columns (code, name) where the second is the table's name field make column 1
        // the sort; with no name column, column 0; with no columns, it stays -1.
        const CxField* name = m_table->GetNameField();
        for (int i = 0; i < m_columns.size() && m_sortColumn < 0; ++i)
            if (m_columns[i].field == name)
                m_sortColumn = i;
        if (m_sortColumn < 0 && !m_columns.isEmpty())
            m_sortColumn = 0;
    }
    // Set before loading, so a failed first page still lets later Reload, SetFolder and sort run.
    m_ready = true;
    // Must run before LoadFromStart, which reads m_sortColumnUnique.
    FindUniqueSort();
    return LoadFromStart(m_pageSize);
}

CxColumnData* CxSQLListModel::FindSColumnData(const CxField* field) {
    // Answers the first column of that field; the pointer may be invalidated when later
    // RegisterField calls grow m_columns.
    for (CxColumnData& c : m_columns)
        if (c.field == field)
            return &c;
    return nullptr;
}

const CxField* CxSQLListModel::ColumnField(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : nullptr;
}

CxSQL* CxSQLListModel::Connection() const {
    return m_sql ? m_sql : g_pBaseSQLConnection.get();
}

CxListQuery CxSQLListModel::Query(bool deep) const {
    CxListQuery query;
    query.table = m_table;
    query.columns = m_columns;
    query.folderName = m_folderName;
    query.folderMark = m_folderMark;
    query.folderParent = m_folderParent;
    if (m_table)
        for (const CxSQLFilter* f : m_filters)
            query.conditions << f->BuildCondition(m_table);
    query.groupBy = m_groupBy;
    query.folder = m_folder;
    query.sortColumn = m_sortColumn;
    query.ascending = m_sortOrder == Qt::AscendingOrder;
    query.flat = m_subFolders;
    query.uniqueSort = m_uniqueSort;
    query.deep = deep;
    query.tree = m_tree;
    return query;
}

CxListQuery CxSQLListModel::ReadAllQuery(bool subFolders) const {
    // The tree of folders is the read's own, read on its connection.
    CxListQuery query = Query(IsDeep(subFolders || m_subFolders));
    query.tree.clear();
    return query;
}

QString CxSQLListModel::BuildPageQuery(int afterRow, int limit) const {
    // The page continues the part of the anchor row; -1 or an unloaded row starts at part 0.
    const int part = afterRow >= 0 && afterRow < m_rows.size() ? m_rows[afterRow].part : 0;
    return BuildPartQuery(part, afterRow, limit);
}

QString CxSQLListModel::BuildPartQuery(int partIndex, int afterRow, int limit) const {
    // Only an anchor in the same part continues it; offset counts that part's loaded rows up to
    // and including the anchor. Example: parts (0,0,1,1,1), afterRow 4, part 1 give offset 3.
    const bool continues =
        afterRow >= 0 && afterRow < m_rows.size() && m_rows[afterRow].part == partIndex;
    int offset = 0;
    if (continues)
        for (int i = 0; i <= afterRow; ++i)
            offset += m_rows[i].part == partIndex ? 1 : 0;
    return Query(m_deep).PartStatement(partIndex, continues ? &m_rows[afterRow] : nullptr, offset,
                                       limit);
}

bool CxSQLListModel::IsDeep(bool subFolders) const {
    // Without a table, a parent link and a mark, neither the flat view nor a search reads
    // sub-folders.
    if (!m_table || !m_folderParent || !m_folderMark)
        return false;
    if (subFolders)
        return true;
    // A search filter whose condition is empty (nothing typed) keeps the folder's own rows.
    for (const CxSQLFilter* f : m_filters)
        if (f->IsSearch() && !f->BuildCondition(m_table).isEmpty())
            return true;
    return false;
}

bool CxSQLListModel::LoadFolderTree() const {
    // Const but writes the mutable m_tree, and every call reads the folders from the server again.
    return Query(false).ReadFolderTree(Connection(), &m_tree);
}

bool CxSQLListModel::ReadFolders(QHash<qint64, Folder>* folders) const {
    if (!HasFolders() || !LoadFolderTree())
        return false;
    *folders = m_tree;
    return true;
}

bool CxSQLListModel::HasSubFolders() const {
    if (!HasFolders() || !LoadFolderTree())
        return false;
    for (const Folder& folder : std::as_const(m_tree))
        if (folder.parent == m_folder)
            return true;
    return false;
}

QString CxSQLListModel::FolderColumnCaption() {
    return Tr(QStringLiteral("Папка"), "CxSQLListModel::FolderColumn");
}

bool CxSQLListModel::RunPage(const QString& statement, int part, QList<Row>& rows) {
    CxSQLError error;
    // A failure keeps the error so canFetchMore stops paging; a success clears it, which lets
    // paging resume.
    if (!Query(m_deep).ReadRows(Connection(), statement, part, rows, &error)) {
        m_error = error;
        emit loadFailed(m_error);
        return false;
    }
    m_error = CxSQLError();
    return true;
}

QString CxSQLListModel::DisplayText(int column, const QString& text) const {
    // The folder column and other indexes outside the registered columns keep their text.
    if (column < 0 || column >= m_columns.size())
        return text;
    return CxListQuery::DisplayText(m_columns[column], text);
}

bool CxSQLListModel::Fetch(int afterRow, int limit, QList<Row>& rows, bool* atEnd) {
    // The page continues the part of the last row, then takes the parts
    // after it until it is full.
    const int partCount = int(Query(m_deep).Parts().size());
    // Example: limit 200 with 50 rows left in part 0 reads those 50, then part 1 from its start
    // with 150 wanted; if part 1 gives exactly 150, atEnd stays false and the next fetch finds out
    // whether more remain.
    int part = afterRow >= 0 && afterRow < m_rows.size() ? m_rows[afterRow].part : 0;
    int after = afterRow;
    *atEnd = false;
    for (; part < partCount && rows.size() < limit; ++part) {
        const int wanted = limit - int(rows.size());
        const int before = int(rows.size());
        // On failure rows may already hold part of the page; the callers then leave m_rows
        // untouched.
        if (!RunPage(BuildPartQuery(part, after, wanted), part, rows))
            return false;
        // A part that filled the request may hold more, so the page stops there without claiming
        // the end.
        if (rows.size() - before == wanted)
            return true;
        // Later parts are read from their beginning.
        after = -1;
    }
    *atEnd = true;
    return true;
}

int CxSQLListModel::FolderRowsUpTo(int cap, bool deep) const {
    // The folder's rows by its own index, without the filters' conditions
    // (which may need the joined tables): the answer bounds what a page of
    // the folder can read.
    CxSQL* sql = Connection();
    // -1 means not counted, which callers treat as unknown.
    if (!sql || !m_table)
        return -1;
    CxSelectOptions options;
    // The inner select stops at cap rows and the outer one counts them, so the answer never
    // exceeds cap: with cap 10001 a 50000-row folder answers 10001, which reads as more than
    // 10000.
    options.expressions << QStringLiteral("1");
    options.where = Query(deep).FolderCondition();
    options.defaultOrder = false;
    options.limit = QString::number(cap);
    CxResult res = sql->Execute(QStringLiteral("SELECT COUNT(*) FROM (") +
                                m_table->BuildSelect(options) + QStringLiteral(") AS `_rows`"));
    return res.isValid() && res.FetchRow() ? int(res.LFieldValue(0)) : -1;
}

void CxSQLListModel::FindUniqueSort() {
    // The sort column's values are unique (NULLs aside) when a unique index
    // of the table ends with it and its other columns are fixed by the
    // table's row filter ("{TABLE}.nDirType=3" with the index (nDirType,
    // cString)), or when it is the key itself.
    m_sortColumnUnique = false;
    const CxField* sortField = ColumnField(m_sortColumn);
    CxSQL* sql = Connection();
    // Grouped lines and computed columns are never treated as unique.
    if (!sortField || !sortField->IsPlainColumn() || !m_groupBy.isEmpty() || !sql)
        return;
    // Callers reach this only with a table set (End checks it, sort needs m_ready).
    if (sortField == m_table->GetKeyField()) {
        m_sortColumnUnique = true;
        return;
    }
    CxResult res =
        sql->Execute(QStringLiteral("SHOW INDEX FROM ") + SafeSQLName(m_table->GetSQLTable()));
    QMap<QString, QStringList> unique;
    while (res.isValid() && res.FetchRow())
        if (res.LFieldValue(QStringLiteral("Non_unique")) == 0)
            unique[res.SFieldValue(QStringLiteral("Key_name"))]
                << res.SFieldValue(QStringLiteral("Column_name"));
    // Lower-cased and without spaces, so "{TABLE}.nDirType = 3" matches the pattern
    // "{table}.ndirtype=".
    const QString filter = m_table->GetFilter().toLower().remove(u' ');
    for (const QStringList& columns : std::as_const(unique)) {
        // The index must end with the sort column; a single-column unique index on it has no
        // leading columns and counts as unique at once.
        if (columns.last().compare(sortField->GetColumn(), Qt::CaseInsensitive) != 0)
            continue;
        bool fixed = true;
        for (int i = 0; i + 1 < columns.size() && fixed; ++i)
            fixed = filter.contains(QStringLiteral("{table}.") + columns[i].toLower() + u'=');
        if (fixed) {
            m_sortColumnUnique = true;
            return;
        }
    }
}

bool CxSQLListModel::LoadFromStart(int minRows) {
    QList<Row> rows;
    // At least one page; Reload passes the loaded row count to keep that many rows.
    const int limit = qMax(minRows, m_pageSize);
    bool atEnd = false;
    const bool wasDeep = m_deep;
    m_deep = IsDeep(m_subFolders);
    // On failure the previous mode is restored, so the shown rows and later fetchMore stay
    // consistent with each other.
    if (m_deep && !LoadFolderTree()) {
        m_deep = wasDeep;
        m_error.text = Tr("Не удалось прочитать папки списка", "CxSQLListModel");
        emit loadFailed(m_error);
        return false;
    }
    // Reading in the order of the sort column's index pays where the folder
    // holds many rows; a few thousand rows the server sorts faster than it
    // walks an index that mostly holds other folders' rows. The count serves
    // the later pages too (see fetchMore).
    m_folderRows = -1;
    // Example: threshold 20000 and MaxPageSize 10000 give cap 20001; 25000 rows count 20001 and
    // read in index order; 5000 rows do not, but that count also tells fetchMore to read the rest
    // at once. Without a unique sort the count waits for fetchMore.
    if (m_sortColumnUnique)
        m_folderRows = FolderRowsUpTo(qMax(m_indexOrderRows, MaxPageSize()) + 1, m_deep);
    m_uniqueSort = m_sortColumnUnique && m_folderRows > m_indexOrderRows;
    if (!Fetch(-1, limit, rows, &atEnd)) {
        m_deep = wasDeep;
        return false;
    }
    // Views (and testers) ask for more rows while the reset is announced;
    // the model answers after it.
    m_changing = true;
    beginResetModel();
    m_rows = rows;
    m_atEnd = atEnd;
    // Changes only together with the rows, inside the reset, so columnCount and the folder column
    // change with them.
    m_shownDeep = m_deep;
    endResetModel();
    m_changing = false;
    emit reloaded();
    return true;
}

bool CxSQLListModel::SetFolder(qint64 folder) {
    if (!m_ready)
        return false;
    const qint64 previous = m_folder;
    // A negative folder means the root.
    m_folder = folder < 0 ? 0 : folder;
    if (!LoadFromStart(m_pageSize)) {
        // The rows of the previous folder are still shown, so its key is restored to match them.
        m_folder = previous;
        return false;
    }
    return true;
}

QList<QPair<qint64, QString>> CxSQLListModel::FolderPath() const {
    QList<QPair<qint64, QString>> path;
    CxSQL* sql = Connection();
    const CxField* key = m_table ? m_table->GetKeyField() : nullptr;
    if (!sql || !key || !m_folderParent || !m_folderName)
        return path;
    qint64 folder = m_folder;
    // A damaged tree may loop; no real tree is this deep.
    for (int depth = 0; folder > 0 && depth < 64; ++depth) {
        CxSelectOptions options;
        options.expressions << m_table->GetFieldSQL(m_folderParent)
                            << m_table->GetFieldSQL(m_folderName);
        options.where = m_table->GetFieldSQL(key) + u'=' + QString::number(folder);
        options.defaultOrder = false;
        CxResult res = sql->Execute(m_table->BuildSelect(options));
        if (!res.FetchRow())
            break;
        path.prepend({folder, res.SFieldValue(1)});
        folder = res.LFieldValue(0);
    }
    return path;
}

qint64 CxSQLListModel::ParentOf(qint64 key) const {
    CxSQL* sql = Connection();
    const CxField* keyField = m_table ? m_table->GetKeyField() : nullptr;
    if (!sql || !keyField || !m_folderParent)
        return -1;
    CxSelectOptions options;
    // IFNULL makes a row without a parent answer 0, the root; -1 only when the key has no row.
    options.expressions << QStringLiteral("IFNULL(") + m_table->GetFieldSQL(m_folderParent) +
                               QStringLiteral(",0)");
    options.where = m_table->GetFieldSQL(keyField) + u'=' + QString::number(key);
    options.defaultOrder = false;
    CxResult res = sql->Execute(m_table->BuildSelect(options));
    return res.FetchRow() ? res.LFieldValue(0) : -1;
}

qint64 CxSQLListModel::RowKey(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].key : -1;
}

bool CxSQLListModel::IsFolderRow(int row) const {
    return row >= 0 && row < m_rows.size() && m_rows[row].folder;
}

QString CxSQLListModel::RowText(int row, int column) const {
    if (row < 0 || row >= m_rows.size())
        return QString();
    // The extra column exists only while the shown rows came from a deep read.
    if (m_shownDeep && column == m_columns.size())
        return CxListQuery::FolderText(m_tree, m_rows[row].parent);
    return m_rows[row].texts.value(column);
}

int CxSQLListModel::FindRow(qint64 key, int maxRows) {
    for (;;) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].key == key)
                return i;
        // The size check comes before a fetch, and one fetch may load more than a page, so the
        // total loaded can exceed maxRows.
        if (m_atEnd || m_rows.size() >= maxRows)
            return -1;
        const int before = int(m_rows.size());
        fetchMore();
        // A fetch that added nothing (failed, blocked or at the end) ends the search instead of
        // looping.
        if (m_rows.size() == before)
            return -1;
    }
}

bool CxSQLListModel::Reload() {
    if (!m_ready)
        return false;
    // A notice still pending would otherwise reload a second time right after this load.
    m_reloadTimer->stop();
    return LoadFromStart(int(m_rows.size()));
}

void CxSQLListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size())
        return;
    // Asking for the current sort loads nothing.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    const int previousColumn = m_sortColumn;
    const Qt::SortOrder previousOrder = m_sortOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    // Before End the choice is only recorded; End keeps it, since the sort column is then already
    // set.
    if (!m_ready)
        return;
    FindUniqueSort();
    // On failure the previous sort and its uniqueness come back, matching the rows still shown.
    if (!LoadFromStart(m_pageSize)) {
        m_sortColumn = previousColumn;
        m_sortOrder = previousOrder;
        FindUniqueSort();
    }
}

int CxSQLListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CxSQLListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size()) + (m_shownDeep ? 1 : 0);
}

QVariant CxSQLListModel::data(const QModelIndex& index, int role) const {
    // Only valid indexes of this model without a parent reach m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& row = m_rows[index.row()];
    if (index.column() >= m_columns.size()) { // the folder column
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return CxListQuery::FolderText(m_tree, row.parent);
        if (role == KeyRole)
            return row.key;
        if (role == IsFolderRole)
            return row.folder;
        return QVariant();
    }
    const CxColumnData& column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return DisplayText(index.column(), row.texts.value(index.column()));
    case Qt::TextAlignmentRole:
        // Numeric columns align right unless they are also marked as text.
        if ((column.flags & (FF_INT | FF_REAL)) && !(column.flags & FF_TEXT))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case KeyRole:
        return row.key;
    case IsFolderRole:
        return row.folder;
    case TextColorRole:
        if (!column.hasColor)
            return QVariant();
        // Swaps the low and high bytes and adds full alpha: colorRef 0x00332211 gives 0xFF112233.
        return 0xFF000000u | ((column.colorRef & 0xFF) << 16) | (column.colorRef & 0xFF00) |
               ((column.colorRef >> 16) & 0xFF);
    default:
        return QVariant();
    }
}

QVariant CxSQLListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The folder caption appears only while the folder column is shown.
    if (orientation == Qt::Horizontal && m_shownDeep && section == m_columns.size() &&
        (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return FolderColumnCaption();
    // Vertical headers and sections outside the registered columns fall to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_columns[section].caption;
    return QVariant();
}

bool CxSQLListModel::canFetchMore(const QModelIndex& parent) const {
    // A recorded error stops paging until a load succeeds and clears it.
    return !parent.isValid() && m_ready && !m_atEnd && !m_changing && m_error.serverCode == 0 &&
           m_error.text.isEmpty();
}

void CxSQLListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    QList<Row> rows;
    bool atEnd = false;
    // Each later page reads as many rows as are loaded, bounded by the page size and MaxPageSize:
    // loaded 800 reads 800, loaded 15000 reads 10000.
    int limit = qBound(m_pageSize, int(m_rows.size()), MaxPageSize());
    // A page of a folder read without an index's order costs the server a
    // scan and sort of the whole folder wherever it starts: a folder that one
    // page of the most rows holds is read to its end with the first page
    // after the first, in one such sort instead of one per growing page.
    if (m_folderRows < 0)
        m_folderRows = FolderRowsUpTo(MaxPageSize() + 1, m_deep);
    // Example: a 3000-row folder counts 3000, which one page can hold, so the rest is read in this
    // page.
    if (m_folderRows >= 0 && m_folderRows <= MaxPageSize())
        limit = MaxPageSize();
    // Continues after the last loaded row, or from the start when none is loaded.
    if (!Fetch(int(m_rows.size()) - 1, limit, rows, &atEnd))
        return;
    // The end flag is taken even when no row came; a failed fetch leaves it as it was.
    m_atEnd = atEnd;
    if (rows.isEmpty())
        return;
    m_changing = true;
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
    m_changing = false;
}

QStringList CxSQLListModel::WatchedTables() const {
    QStringList tables;
    if (!m_table)
        return tables;
    // Upper-cased so the check in OnTableChanged ignores case; a table joined more than once is
    // listed once.
    tables << m_table->GetSQLTable().toUpper();
    for (const CxJoin& join : m_table->GetJoins())
        if (join.table && !tables.contains(join.table->GetSQLTable().toUpper()))
            tables << join.table->GetSQLTable().toUpper();
    return tables;
}

void CxSQLListModel::OnTableChanged(const QString& table) {
    // Before End, or for a table the list does not read, a notice is ignored.
    if (!m_ready || !WatchedTables().contains(table.toUpper()))
        return;
    // Several tables of one burst make one reload.
    m_reloadTimer->start();
}
