/*
 * Shows a table of text cells edited in place. CGridCtrl keeps each cell as a string in m_cells,
 * with the column definitions in m_columns. CGridModel shows them to the view, and CGridDelegate
 * makes editors through CreateInplaceObject and moves values between an editor and its cell.
 * Columns are built between Begin and End, which is one model reset. Key columns store a row key
 * and show its name, which is cached. A typed name that matches no row is stored behind
 * kUnresolved. setData checks each value with CheckValue before storing it, then notifies
 * OnItemChanged and itemChanged.
 */
#include "grid_ctrl.h"

#include "framework/core/enums/enum2.h"
#include "framework/core/lists/sql_auto_complete.h"
#include "framework/core/record/column_limits.h"
#include "framework/core/translation.h"
#include "framework/widgets/errors/error_tip.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/forms/sql_acc_edit.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/grid/table_cell.h"

#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
// A typed name that names no row is kept with this mark in front, so the
// cell shows what was typed and SaveCell can tell.
const QChar kUnresolved(0x1);

// The row goes in the high 32 bits and the column in the low ones. Example: row 2, column 5 gives
// 0x0000000200000005. Casting through quint32 keeps a negative number from spreading into the
// other half.
quint64 CellKey(int row, int column) {
    return (quint64(quint32(row)) << 32) | quint32(column);
}

bool IsInteger(const QString& text) {
    // Compiled once. The text is trimmed first, so " 12 " matches while "1.5" and a blank text do
    // not.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
    return number.match(text.trimmed()).hasMatch();
}
} // namespace

CGridColumnDef& CGridColumnDef::SetAlign(int value) {
    // 2 is right and 1 is centre; any other value is left. Every alignment is also centred
    // vertically.
    align = (value == 2   ? Qt::AlignRight
             : value == 1 ? Qt::AlignHCenter
                          : Qt::AlignLeft) |
            Qt::AlignVCenter;
    return *this;
}

CGridColumnDef& CGridColumnDef::SetColor(quint32 value) {
    hasColor = true;
    // Only the low 24 bits are kept. data() reads red from the lowest byte, then green, then blue.
    colorRef = value & 0xFFFFFF;
    return *this;
}

// The editor class chooses the kind. For key columns, plainEditForKeys picks the line editor over
// the combo list. Any other class, including null, makes a text column.
CGridColumnDef& CGridColumnDef::SetRuntimeClass(const QMetaObject* editor) {
    if (editor == &CxInplacedCheck::staticMetaObject)
        kind = Kind::Check;
    else if (editor == &CxComboList::staticMetaObject)
        kind = Kind::Enum;
    else if (editor == &CxSqlComboList::staticMetaObject) {
        kind = Kind::TableKey;
        plainEditForKeys = false;
    } else if (editor == &CxOldEditSQLAcc::staticMetaObject) {
        kind = Kind::TableKey;
        plainEditForKeys = true;
    } else {
        kind = Kind::Text;
    }
    return *this;
}

CGridColumnDef& CGridColumnDef::SetEnum(const CEnum2* value) {
    enumeration = value;
    return *this;
}

CGridColumnDef& CGridColumnDef::SetTable(CxTable* value) {
    // A null table removes the column's name lookup.
    table = value ? std::make_shared<CSQLAutoComplete>(value) : nullptr;
    return *this;
}

// --- model ---

CGridModel::CGridModel(CGridCtrl* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int CGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_grid->m_cells.size());
}

int CGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_grid->m_columns.size());
}

QVariant CGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CGridColumnDef& column = m_grid->m_columns[index.column()];
    const QString& text = m_grid->m_cells[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // Check columns show no text, only the box from CheckStateRole.
        return column.kind == CGridColumnDef::Kind::Check
                   ? QVariant()
                   : QVariant(m_grid->DisplayText(index.row(), index.column()));
    case Qt::EditRole:
        // A key column's editor starts from the name, not the stored key.
        return column.kind == CGridColumnDef::Kind::TableKey
                   ? m_grid->DisplayText(index.row(), index.column())
                   : text;
    case Qt::CheckStateRole:
        if (column.kind != CGridColumnDef::Kind::Check)
            return QVariant();
        // Any nonzero integer is checked; a blank or non-numeric text converts to 0, so it is
        // unchecked.
        return text.trimmed().toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant(column.align);
    case Qt::BackgroundRole:
        if (column.hasColor)
            return QColor(int(column.colorRef & 0xFF), int((column.colorRef >> 8) & 0xFF),
                          int((column.colorRef >> 16) & 0xFF));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_grid->m_columns.size())
        return m_grid->m_columns[section].caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

bool CGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QString text;
    // A check box stores "1" or "0".
    if (role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // CheckValue may show a tip and refuse; the cell then keeps its old text.
    if (!m_grid->CheckValue(index.row(), index.column(), text))
        return false;
    // The text is stored before the notices, so OnItemChanged and itemChanged see the new value.
    // KeepEmptyLastRow comes last, so filling the last row adds a fresh empty one.
    m_grid->m_cells[index.row()][index.column()] = text;
    emit dataChanged(index, index);
    m_grid->OnItemChanged(index.row(), index.column());
    emit m_grid->itemChanged(index.row(), index.column());
    m_grid->KeepEmptyLastRow();
    return true;
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Read-only cells can still be selected.
    if (m_grid->IsCellReadOnly(index.row(), index.column()))
        return f;
    if (m_grid->m_columns[index.column()].kind == CGridColumnDef::Kind::Check)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// --- grid ---

CGridCtrl::CGridCtrl(QWidget* parent) : QTableView(parent), m_model(new CGridModel(this)) {
    setModel(m_model);
    setItemDelegate(new CGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing begins on a double click, the edit key, any typed key, or a click on the selected
    // cell.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

CGridCtrl::~CGridCtrl() = default;

void CGridCtrl::CommitOpenEditor() {
    // Does nothing unless an editor is open. commitData runs setModelData, and so CheckValue,
    // before the editor closes; call it before reading cells while the user may be typing.
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QModelIndex CGridCtrl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    // Tab at the last cell and Shift+Tab at the first keep the current cell instead of moving on.
    if (current.isValid() && (action == MoveNext || action == MovePrevious)) {
        const bool last = current.row() == m_model->rowCount() - 1 &&
                          current.column() == m_model->columnCount() - 1;
        const bool first = current.row() == 0 && current.column() == 0;
        if ((action == MoveNext && last) || (action == MovePrevious && first))
            return current;
    }
    return QTableView::moveCursor(action, modifiers);
}

void CGridCtrl::Begin() {
    // Opens a model reset that End must close. Per-cell read-only marks, limits and cached names
    // are dropped with the cells.
    m_model->beginResetModel();
    m_columns.clear();
    m_cells.clear();
    m_readOnlyCells.clear();
    m_cellLimits.clear();
    m_keyNames.clear();
}

int CGridCtrl::RegisterColumn(const QString& caption, int width) {
    CGridColumnDef def;
    def.caption = caption;
    def.width = width;
    m_columns << def;
    // Existing rows gain an empty cell, so each row keeps one string per column.
    for (QStringList& row : m_cells)
        row << QString();
    return int(m_columns.size()) - 1;
}

void CGridCtrl::End() {
    m_model->endResetModel();
    // Widths are set after the reset, once the view has its sections.
    for (int c = 0; c < m_columns.size(); ++c)
        setColumnWidth(c, m_columns[c].width);
    KeepEmptyLastRow();
}

CGridColumnDef* CGridCtrl::GetColumnDef(int column) {
    return column >= 0 && column < m_columns.size() ? &m_columns[column] : nullptr;
}

void CGridCtrl::Reset() {
    Begin();
    End();
}

void CGridCtrl::EnsureRows(int rows) {
    // EnsureRows only grows the table, announcing rows from the old size to rows - 1.
    if (rows <= m_cells.size())
        return;
    m_model->beginInsertRows(QModelIndex(), int(m_cells.size()), rows - 1);
    while (m_cells.size() < rows) {
        QStringList row;
        for (int c = 0; c < m_columns.size(); ++c)
            row << QString();
        m_cells << row;
    }
    m_model->endInsertRows();
}

void CGridCtrl::SetItemCount(int rows) {
    // A negative count means 0. Shrinking removes rows from the end.
    rows = qMax(0, rows);
    if (rows > m_cells.size()) {
        EnsureRows(rows);
    } else if (rows < m_cells.size()) {
        m_model->beginRemoveRows(QModelIndex(), rows, int(m_cells.size()) - 1);
        m_cells.resize(rows);
        m_model->endRemoveRows();
    }
}

void CGridCtrl::SetItemText(int row, int column, const QString& text) {
    // A negative row or an unknown column is ignored, and a row past the end grows the table. No
    // check and no itemChanged here: this is a set from code, not from the user.
    if (row < 0 || column < 0 || column >= m_columns.size())
        return;
    EnsureRows(row + 1);
    m_cells[row][column] = text;
    const QModelIndex index = m_model->index(row, column);
    emit m_model->dataChanged(index, index);
}

QString CGridCtrl::GetItemText(int row, int column) const {
    if (row < 0 || row >= m_cells.size() || column < 0 || column >= m_columns.size())
        return QString();
    const QString& text = m_cells[row][column];
    // The mark is stripped, so callers get the typed text.
    return text.startsWith(kUnresolved) ? text.mid(1) : text;
}

void CGridCtrl::LoadCell(int row, int column, const QString& text) {
    SetItemText(row, column, text);
    KeepEmptyLastRow();
}

int CGridCtrl::SaveCell(int row, int column, QString* text) const {
    // Out of range and blank cells both give CELL_EMPTY. A marked name gives CELL_NOT_FOUND and
    // leaves *text untouched.
    if (row < 0 || row >= m_cells.size() || column < 0 || column >= m_columns.size())
        return CELL_EMPTY;
    const QString& raw = m_cells[row][column];
    if (raw.trimmed().isEmpty())
        return CELL_EMPTY;
    if (raw.startsWith(kUnresolved))
        return CELL_NOT_FOUND;
    if (text)
        *text = raw;
    return CELL_VALUE;
}

void CGridCtrl::SetCellReadOnly(int row, int column, bool readOnly) {
    // A column's readOnly flag applies whatever the per-cell marks say.
    if (readOnly)
        m_readOnlyCells.insert(CellKey(row, column), true);
    else
        m_readOnlyCells.remove(CellKey(row, column));
}

void CGridCtrl::SetCellTextLimit(int row, int column, int limit) {
    // A limit of 0 or less removes it; CellTextLimit gives 0 for none.
    if (limit > 0)
        m_cellLimits.insert(CellKey(row, column), limit);
    else
        m_cellLimits.remove(CellKey(row, column));
}

int CGridCtrl::CellTextLimit(int row, int column) const {
    return m_cellLimits.value(CellKey(row, column), 0);
}

bool CGridCtrl::IsCellReadOnly(int row, int column) const {
    if (column >= 0 && column < m_columns.size() && m_columns[column].readOnly)
        return true;
    return m_readOnlyCells.contains(CellKey(row, column));
}

void CGridCtrl::SetAutoGrow(bool on) {
    m_autoGrow = on;
    KeepEmptyLastRow();
}

void CGridCtrl::KeepEmptyLastRow() {
    // With auto-grow and at least one column, a row is added unless the last row is all blank; an
    // empty table gets its first row.
    if (!m_autoGrow || m_columns.isEmpty())
        return;
    const bool lastEmpty =
        !m_cells.isEmpty() &&
        std::all_of(m_cells.last().begin(), m_cells.last().end(),
                    [](const QString& cell) { return cell.trimmed().isEmpty(); });
    if (!lastEmpty)
        EnsureRows(int(m_cells.size()) + 1);
}

QString CGridCtrl::DisplayText(int row, int column) const {
    const CGridColumnDef& def = m_columns[column];
    const QString& text = m_cells[row][column];
    // The mark comes first, then the enumeration name, then the key name.
    if (text.startsWith(kUnresolved))
        return text.mid(1);
    if (def.kind == CGridColumnDef::Kind::Enum && def.enumeration && !text.isEmpty())
        return def.enumeration->IDToString(long(text.toLongLong()), text);
    if (def.kind == CGridColumnDef::Kind::TableKey && def.table && !text.isEmpty()) {
        // Cached by column and key, e.g. "3:42"; only Begin clears the cache.
        const QString cacheKey = QString::number(column) + u':' + text;
        auto found = m_keyNames.constFind(cacheKey);
        if (found != m_keyNames.constEnd())
            return *found;
        QString name = def.table->TextOfKey(text.toLongLong());
        // No name found: the key itself is shown, and cached as well.
        if (name.isNull())
            name = text;
        m_keyNames.insert(cacheKey, name);
        return name;
    }
    return text;
}

void CGridCtrl::SelectItem(int row, int column) {
    SelectTableCell(this, row, column);
}

void CGridCtrl::ShowErrorTip(int row, int column, const QString& text, const QString& title) {
    // The tip is recorded so LastErrorTip can give the text and the cell afterwards.
    SelectItem(row, column);
    m_lastTip = text;
    m_lastTipRow = row;
    m_lastTipColumn = column;
    ::ShowErrorTip(viewport(), visualRect(m_model->index(row, column)), text, title);
}

QString CGridCtrl::LastErrorTip(int* row, int* column) const {
    if (row)
        *row = m_lastTipRow;
    if (column)
        *column = m_lastTipColumn;
    return m_lastTip;
}

bool CGridCtrl::CheckValue(int row, int column, QString& text) {
    const CGridColumnDef& def = m_columns[column];
    // Integer columns accept a blank cell.
    if (def.integer && !text.trimmed().isEmpty() && !IsInteger(text)) {
        ShowErrorTip(row, column, CxTr()("Введите целое число.", "msgNeedNumber"));
        return false;
    }
    // A text pasted into the cell, which no editor stopped.
    const int limit = CellTextLimit(row, column);
    // Checked here as well because a paste reaches setData without passing the editor's
    // setMaxLength.
    if (limit > 0 && text.size() > limit) {
        ShowErrorTip(row, column, CxTextTooLongText(text.size(), limit));
        return false;
    }
    return true;
}

QWidget* CGridCtrl::CreateInplaceObject(int row, int column, QWidget* parent) {
    const CGridColumnDef& def = m_columns[column];
    // Check cells get only ItemIsUserCheckable from flags, so the view asks no editor for them.
    switch (def.kind) {
    case CGridColumnDef::Kind::Enum: {
        auto* combo = new CxComboList(parent);
        combo->SetEnum(def.enumeration);
        return combo;
    }
    case CGridColumnDef::Kind::TableKey:
        if (def.plainEditForKeys) {
            auto* edit = new CxOldEditSQLAcc(parent);
            edit->SetInCell(true);
            if (def.table)
                edit->SetAutoCompleteTable(def.table->GetTable());
            return edit;
        } else {
            auto* combo = new CxSqlComboList(parent);
            if (def.table)
                combo->SetControlInfo(def.table->GetTable());
            return combo;
        }
    default: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(def.align);
        if (const int limit = CellTextLimit(row, column); limit > 0)
            edit->setMaxLength(limit);
        return edit;
    }
    }
}

void CGridCtrl::OnItemChanged(int, int) {}

// --- delegate ---

CGridDelegate::CGridDelegate(CGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* CGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    return m_grid->CreateInplaceObject(index.row(), index.column(), parent);
}

void CGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString raw = m_grid->m_cells[index.row()][index.column()];
    if (auto* combo = qobject_cast<CxComboList*>(editor)) {
        // A blank enum cell selects the first entry.
        if (raw.isEmpty())
            combo->setCurrentIndex(0);
        else
            combo->SetCurSelCode(long(raw.toLongLong()));
    } else if (auto* sql = qobject_cast<CxSqlComboList*>(editor)) {
        // For an unresolved name no key is selected (-1), and the typed text is put back to edit.
        sql->SetSelectedID(raw.isEmpty() || raw.startsWith(kUnresolved) ? -1 : raw.toLongLong());
        if (raw.startsWith(kUnresolved))
            sql->setEditText(raw.mid(1));
    } else if (auto* acc = qobject_cast<CxOldEditSQLAcc*>(editor)) {
        // The line editor starts from the name shown, not the key.
        acc->setText(m_grid->DisplayText(index.row(), index.column()));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(raw);
    }
}

void CGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    QString value;
    if (auto* combo = qobject_cast<CxComboList*>(editor)) {
        const long code = combo->GetCurSelCode();
        // A negative code leaves the cell empty.
        value = code < 0 ? QString() : QString::number(code);
    } else if (auto* sql = qobject_cast<CxSqlComboList*>(editor)) {
        const qint64 key = sql->GetSelectedID();
        // A key of 0 or more is stored as a number. -2 stores the typed text behind the mark. Any
        // other value empties the cell.
        value = key >= 0    ? QString::number(key)
                : key == -2 ? kUnresolved + sql->currentText().trimmed()
                            : QString();
    } else if (auto* acc = qobject_cast<CxOldEditSQLAcc*>(editor)) {
        QString key;
        // A found key is stored, and a name that matched nothing is stored marked; any other
        // result empties the cell.
        switch (acc->GetValueAsROWID(&key)) {
        case CxOldEditSQLAcc::VALUE_FOUND:
            value = key;
            break;
        case CxOldEditSQLAcc::VALUE_NOT_FOUND:
            value = kUnresolved + acc->text().trimmed();
            break;
        default:
            break;
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        value = line->text();
    }
    // Goes through setData, so CheckValue and the change notices apply to every editor.
    model->setData(index, value, Qt::EditRole);
}
