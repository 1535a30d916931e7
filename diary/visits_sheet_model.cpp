/*
 * Exposes a CVisitsSheet it does not own as a table model with one extra row under the sheet's
 * rows, the new row, which stays empty until something is typed into it and then becomes a real
 * sheet row. Cell edits, client choices, clears, row removals and column moves change the sheet
 * first and then emit the matching Qt signals. They follow with totalsChanged for the columns
 * whose totals may move and sheetEdited for the page. The whole client column is re-sent whenever
 * clients change, so the tint that marks a repeated client stays correct. BeginSheetChange and
 * EndSheetChange must bracket any replacement of the sheet made outside the model.
 */
#include "visits_sheet_model.h"

#include "diary/core/diary_verdict.h"
#include "sheet_view.h"

#include <algorithm>
#include <functional>

CVisitsSheetModel::CVisitsSheetModel(CVisitsSheet* sheet, QObject* parent)
    : QAbstractTableModel(parent), m_sheet(sheet) {}

QColor CVisitsSheetModel::SameClientTint() {
    // data gives this background to a client cell whose client is also on another row.
    return QColor(0xff, 0xd8, 0x9b);
}

QString CVisitsSheetModel::CellTip(int row, int column) const {
    // Other columns tip their refusal text. A client cell tips only a repeat, naming the other row
    // counted from 1.
    if (m_sheet->Column(column).kind != ESheetColumnKind::Client)
        return m_sheet->Refusal(row, column);
    const int same = m_sheet->SameClientRow(row);
    if (same < 0)
        return QString();
    return DiaryText("Этот клиент уже записан в строке %1", "CDDiaryVisits").arg(same + 1);
}

void CVisitsSheetModel::ClientsChanged() {
    // A code typed or changed marks, or no longer marks, the other rows of
    // the same client.
    const int column = m_sheet->ClientColumn();
    // The whole column is re-sent because one code change can mark or unmark any other row. An
    // empty sheet, or one with no client column, sends nothing.
    if (column >= 0 && m_sheet->RowCount() > 0)
        emit dataChanged(index(0, column), index(m_sheet->RowCount() - 1, column));
}

int CVisitsSheetModel::rowCount(const QModelIndex& parent) const {
    // One row more than the sheet has. For example, with 3 sheet rows the model has 4, and row 3
    // is the new row.
    return parent.isValid() ? 0 : m_sheet->RowCount() + 1;
}

int CVisitsSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_sheet->ColumnCount();
}

QVariant CVisitsSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CSheetColumn& column = m_sheet->Column(index.column());
    const bool newRow = IsNewRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The new row shows empty text until something is typed into it.
        return newRow ? QString() : m_sheet->Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.kind == ESheetColumnKind::Count ||
                                           column.kind == ESheetColumnKind::YesNo
                                       ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (column.kind != ESheetColumnKind::Client)
            return QVariant();
        // A repeated client's tint takes precedence over m_clientTint, and the new row is never
        // marked as a repeat. m_clientTint applies only when it has been set.
        if (!newRow && m_sheet->SameClientRow(index.row()) >= 0)
            return SameClientTint();
        return m_clientTint.isValid() ? QVariant(m_clientTint) : QVariant();
    case Qt::ForegroundRole:
        // Only a cell with a refusal turns red. The new row never does.
        if (newRow || m_sheet->Refusal(index.row(), index.column()).isEmpty())
            return QVariant();
        return QColor(Qt::red);
    case Qt::ToolTipRole:
        return newRow ? QVariant() : QVariant(CellTip(index.row(), index.column()));
    case CDiarySheetView::RefusalRole:
        return newRow ? QString() : m_sheet->Refusal(index.row(), index.column());
    case ClientIdRole:
        if (column.kind != ESheetColumnKind::Client || newRow)
            return QVariant();
        return m_sheet->ClientId(index.row());
    case KindRole:
        return int(column.kind);
    default:
        return QVariant();
    }
}

QVariant CVisitsSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_sheet->ColumnCount())
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_sheet->Column(section).Caption();
        return QVariant();
    }
    // Vertical sections run from 0 to RowCount. The last one is the new row, shown as an asterisk,
    // and the others are numbered from 1.
    if (role != Qt::DisplayRole || section < 0 || section > m_sheet->RowCount())
        return QVariant();
    return IsNewRow(section) ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags CVisitsSheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell, the new row's included, can be edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// For example, with 3 sheet rows the new row is 3: model row 4 is inserted and the sheet appends a
// row, so row 3 becomes real and row 4 is the new row. Row 3's header then changes from the
// asterisk to its number.
void CVisitsSheetModel::TakeNewRow() {
    const int row = NewRow();
    beginInsertRows(QModelIndex(), row + 1, row + 1);
    m_sheet->AppendRow();
    endInsertRows();
    emit headerDataChanged(Qt::Vertical, row, row);
}

bool CVisitsSheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const QString text = value.toString();
    // Taken as typed, whatever the column: "2,5", "-3", "1234567890" or
    // letters stay what they are, and the sheet refuses them at their cell
    // instead of their turning into 25, 3, 123456789 or nothing.
    const CSheetColumn& column = m_sheet->Column(index.column());
    if (IsNewRow(index.row())) {
        // Nothing typed into the new row leaves it what it is.
        if (text.trimmed().isEmpty())
            return true;
        // The new row becomes a sheet row first, so that SetText below writes to a row that
        // exists.
        TakeNewRow();
    } else if (m_sheet->Text(index.row(), index.column()) == text) {
        return true;
    }
    m_sheet->SetText(index.row(), index.column(), text);
    emit dataChanged(index, index);
    // A count cell moves only its own column's total. A client cell instead re-sends the client
    // column for the repeat marks.
    if (column.kind != ESheetColumnKind::Client)
        emit totalsChanged(index.column());
    else
        ClientsChanged();
    emit sheetEdited();
    return true;
}

bool CVisitsSheetModel::SetClient(int row, qint64 clientId, const QString& code) {
    const int column = m_sheet->ClientColumn();
    // The new row is accepted. A row past it, or a sheet without a client column, sets nothing.
    if (row < 0 || row > NewRow() || column < 0)
        return false;
    if (IsNewRow(row)) {
        if (code.trimmed().isEmpty())
            return true;
        TakeNewRow();
    } else if (m_sheet->ClientId(row) == qMax<qint64>(0, clientId) &&
               m_sheet->Text(row, column) == code) {
        return true;
    }
    // No totals signal is sent, since only the client column changes.
    m_sheet->SetClient(row, clientId, code);
    ClientsChanged();
    emit sheetEdited();
    return true;
}

void CVisitsSheetModel::ClearCells(const QModelIndexList& cells) {
    // Keeps the bounding rectangle of the cells actually cleared, so that one dataChanged covers
    // them all. For example, clearing (2,1) and (4,3) sends (2,1)-(4,3). Invalid cells, cells in
    // the new row and cells that are already empty are skipped.
    int top = -1, bottom = -1, left = -1, right = -1;
    for (const QModelIndex& cell : cells) {
        if (!cell.isValid() ||
            !checkIndex(cell, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
            IsNewRow(cell.row()) || m_sheet->Text(cell.row(), cell.column()).isEmpty())
            continue;
        m_sheet->SetText(cell.row(), cell.column(), QString());
        top = top < 0 ? cell.row() : qMin(top, cell.row());
        bottom = qMax(bottom, cell.row());
        left = left < 0 ? cell.column() : qMin(left, cell.column());
        right = qMax(right, cell.column());
    }
    // When nothing was cleared, no signal is sent and the page is not marked edited.
    if (top < 0)
        return;
    emit dataChanged(index(top, left), index(bottom, right));
    ClientsChanged();
    // -1 asks for every total, as the cleared cells may span several columns.
    emit totalsChanged(-1);
    emit sheetEdited();
}

QList<int> CVisitsSheetModel::SheetRows(const QModelIndexList& cells) const {
    QList<int> rows;
    // Only this model's cells on sheet rows count. Several cells on one row give that row once,
    // and the result is ascending.
    for (const QModelIndex& cell : cells)
        if (cell.isValid() && cell.model() == this && !IsNewRow(cell.row()) &&
            !rows.contains(cell.row()))
            rows.append(cell.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CVisitsSheetModel::RemoveSheetRows(const QList<int>& rows) {
    QList<int> down = rows;
    // Removal runs from the bottom up, so taking out one row never shifts the index of a row still
    // to go. Repeats and out-of-range rows are skipped; for example, {1,3,1} removes row 3, then
    // row 1, and skips the second 1.
    std::sort(down.begin(), down.end(), std::greater<int>());
    bool removed = false;
    for (int i = 0; i < down.size(); ++i) {
        const int row = down[i];
        if (row < 0 || row >= m_sheet->RowCount() || (i > 0 && down[i - 1] == row))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_sheet->RemoveRows(row, 1);
        endRemoveRows();
        removed = true;
    }
    if (!removed)
        return;
    // The rows below moved up: their numbers, and the marks of clients on
    // two rows, follow.
    emit headerDataChanged(Qt::Vertical, 0, m_sheet->RowCount());
    ClientsChanged();
    emit totalsChanged(-1);
    emit sheetEdited();
}

void CVisitsSheetModel::MoveColumn(int from, int to) {
    const int count = m_sheet->ColumnCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    // Qt takes the destination as the column before which the moved one lands, so a move to the
    // right passes to+1. For example, moving column 1 to 3 passes 4. If Qt refuses the move, the
    // sheet stays as it was.
    if (!beginMoveColumns(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        return;
    m_sheet->MoveColumn(from, to);
    endMoveColumns();
    emit totalsChanged(-1);
    emit sheetEdited();
}

void CVisitsSheetModel::BeginSheetChange() {
    beginResetModel();
}

void CVisitsSheetModel::EndSheetChange() {
    // After the reset, every column's total is asked to refresh.
    endResetModel();
    emit totalsChanged(-1);
}
