/*
 * Holds a visits sheet as a grid whose first column is the client code and whose other columns are
 * keyed by item and flag. Each row keeps its typed texts, a refusal text per cell and a resolved
 * client id. Edits go through SetText, SetRefusedText and SetClient, and row or column changes go
 * through InsertRows, RemoveRows, MoveColumn and ReplaceColumns. Each of these keeps the per-row
 * lists and the column totals the same length as the column list, and marks the cached totals and
 * the code-to-rows index as stale. Number, Total and SameClientRow read cells through Refusal, so
 * a refused cell counts as zero, and TypedCountRefusal and TypedMarkRefusal decide what typed text
 * is refused.
 */
#include "visits_sheet.h"

#include "cell_number.h"
#include "diary_verdict.h"

#include <QRegularExpression>

QString ClientColumnCaption() {
    return DiaryText("Код клиента", "CDDiaryVisits::DoDataExchange");
}

// A column with no item name shows "№" and its item number, for example "№555"; a kind column adds
// its flag text on a second line.
QString CSheetColumn::Caption() const {
    if (key.IsClient())
        return ClientColumnCaption();
    const QString name = itemName.isEmpty() ? QStringLiteral("№%1").arg(key.item) : itemName;
    return flagText.isEmpty() ? name : name + QLatin1Char('\n') + flagText;
}

// A new sheet has just the client column and no rows, so the client column exists before any item
// column is added.
CVisitsSheet::CVisitsSheet() {
    CSheetColumn client;
    client.key = kClientColumnKey;
    client.kind = ESheetColumnKind::Client;
    m_columns.append(client);
    m_totals.resize(1);
    m_totalKnown.resize(1);
}

// Linear search by key; -1 when no column has it.
int CVisitsSheet::FindColumn(const CSheetColumnKey& key) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].key == key)
            return c;
    return -1;
}

// Out-of-range or equal positions are ignored. The totals, their known flags and every row's texts
// and refusals move with the column, so the cached totals stay valid.
void CVisitsSheet::MoveColumn(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= m_columns.size() || to >= m_columns.size())
        return;
    m_columns.move(from, to);
    m_totals.move(from, to);
    m_totalKnown.move(from, to);
    for (Row& row : m_rows) {
        row.texts.move(from, to);
        row.refused.move(from, to);
    }
}

// Negative widths are stored as 0; the column index is not checked.
void CVisitsSheet::SetColumnWidth(int column, int width) {
    m_columns[column].width = qMax(0, width);
}

// Distinct items in column order: a consultation shown as kind columns 104/2 and 104/16 appears
// once, as 104.
QList<qint32> CVisitsSheet::Items() const {
    QList<qint32> items;
    for (const CSheetColumn& column : m_columns)
        if (!column.key.IsClient() && !items.contains(column.key.item))
            items.append(column.key.item);
    return items;
}

CVisitsSheet::Row CVisitsSheet::EmptyRow() const {
    Row row;
    row.texts.resize(m_columns.size());
    row.refused.resize(m_columns.size());
    return row;
}

// The position is clamped to 0..RowCount(). Row indices shift, so every total and the code-to-rows
// index are marked stale.
void CVisitsSheet::InsertRows(int row, int count) {
    row = qBound(0, row, RowCount());
    for (int i = 0; i < count; ++i)
        m_rows.insert(row, EmptyRow());
    m_totalKnown.fill(false);
    m_rowsOfCodeKnown = false;
}

// The count is cut to the rows left: with 5 rows, RemoveRows(3, 10) removes rows 3 and 4.
void CVisitsSheet::RemoveRows(int row, int count) {
    if (row < 0 || count <= 0 || row >= RowCount())
        return;
    m_rows.remove(row, qMin(count, RowCount() - row));
    m_totalKnown.fill(false);
    m_rowsOfCodeKnown = false;
}

int CVisitsSheet::AppendRow() {
    m_rows.append(EmptyRow());
    return RowCount() - 1;
}

void CVisitsSheet::SetText(int row, int column, const QString& text) {
    Row& r = m_rows[row];
    const CSheetColumn& c = m_columns[column];
    // What the user types is the user's: a file's refusal goes with it.
    r.refused[column].clear();
    if (c.kind == ESheetColumnKind::Client) {
        // Only a changed code drops the resolved client id, so the row is looked up again on save;
        // retyping the same code keeps it.
        if (r.texts[column] != text)
            r.clientId = 0;
        r.texts[column] = text;
        m_rowsOfCodeKnown = false;
        return;
    }
    // A mark cell holds "1" or "0": a count or a word of assent typed into
    // it ticks it ("5" is one consultation given, not five), "нет" clears
    // it; what reads as neither stays as typed, to be refused at its cell.
    r.texts[column] = text;
    // Example: "5" becomes "1", "нет" becomes "0", a blank stays blank, and unreadable text stays
    // as typed for Refusal to report.
    if (c.kind == ESheetColumnKind::YesNo) {
        switch (ReadCellMark(text)) {
        case ECellMark::Marked:
            r.texts[column] = QStringLiteral("1");
            break;
        case ECellMark::Unmarked:
            if (!text.trimmed().isEmpty())
                r.texts[column] = QStringLiteral("0");
            break;
        case ECellMark::Unreadable:
            break;
        }
    }
    m_totalKnown[column] = false;
}

// Keeps text that was refused while loading together with the reason, so Number counts it as 0 and
// Refusal reports the reason.
void CVisitsSheet::SetRefusedText(int row, int column, const QString& text, const QString& why) {
    Row& r = m_rows[row];
    r.texts[column] = text;
    r.refused[column] = why;
    m_totalKnown[column] = false;
}

// Non-positive ids are kept as 0, meaning no resolved client.
void CVisitsSheet::SetClient(int row, qint64 clientId, const QString& code) {
    Row& r = m_rows[row];
    r.clientId = clientId > 0 ? clientId : 0;
    r.texts[ClientColumn()] = code;
    m_rowsOfCodeKnown = false;
}

// Returns another row with the same trimmed, case-folded code, so " абв0190ч " matches "АБВ0190Ч";
// -1 if there is none or the code is empty.
int CVisitsSheet::SameClientRow(int row) const {
    const int column = ClientColumn();
    if (column < 0 || row < 0 || row >= RowCount())
        return -1;
    // The code-to-rows index is rebuilt only after an edit has marked it stale; blank codes are
    // not indexed.
    if (!m_rowsOfCodeKnown) {
        m_rowsOfCode.clear();
        for (int r = 0; r < RowCount(); ++r) {
            const QString code = m_rows[r].texts[column].trimmed().toCaseFolded();
            if (!code.isEmpty())
                m_rowsOfCode[code].append(r);
        }
        m_rowsOfCodeKnown = true;
    }
    const QList<int> rows = m_rowsOfCode.value(m_rows[row].texts[column].trimmed().toCaseFolded());
    for (const int r : rows)
        if (r != row)
            return r;
    return -1;
}

// Returns the first row holding that resolved id; ids of 0 or below never match.
int CVisitsSheet::FindClientRow(qint64 clientId) const {
    if (clientId <= 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].clientId == clientId)
            return r;
    return -1;
}

// Client cells and refused cells count as 0; a 0/1 column turns any non-zero value into 1.
qint32 CVisitsSheet::Number(int row, int column) const {
    const CSheetColumn& c = m_columns[column];
    if (c.kind == ESheetColumnKind::Client)
        return 0;
    if (!Refusal(row, column).isEmpty())
        return 0;
    const qint32 value = CellNumber(m_rows[row].texts[column]);
    return c.kind == ESheetColumnKind::YesNo ? (value != 0 ? 1 : 0) : value;
}

// A refusal kept from loading comes first; otherwise the typed text is checked as a mark or as a
// count with no sign allowed.
QString CVisitsSheet::Refusal(int row, int column) const {
    if (m_columns[column].kind == ESheetColumnKind::Client)
        return QString();
    if (const QString& why = m_rows[row].refused[column]; !why.isEmpty())
        return why;
    if (m_columns[column].kind == ESheetColumnKind::YesNo)
        return TypedMarkRefusal(m_rows[row].texts[column]);
    return TypedCountRefusal(m_rows[row].texts[column], false);
}

// A refused cell counts as holding a value, so it is reported rather than skipped like a zero.
bool CVisitsSheet::HoldsValue(int row, int column) const {
    return Number(row, column) != 0 || !Refusal(row, column).isEmpty();
}

QString TypedMarkRefusal(const QString& typed) {
    if (ReadCellMark(typed) != ECellMark::Unreadable)
        return QString();
    constexpr CxTr Text("CDDiaryVisits::Apply");
    return Text("Отметка не распознана: введено «%1». Ставьте 1 или «да»; 0, «нет» или пустая "
                "ячейка — без отметки.")
        .arg(typed.trimmed());
}

// The checks run in order: shape, a possible thousands separator, a fraction, range, then sign.
// Example: "-3" passes the range check and is refused only by the sign check when signAllowed is
// false.
QString TypedCountRefusal(const QString& typed, bool signAllowed) {
    constexpr CxTr Text("CDDiaryVisits::Apply");
    const QString shown = typed.trimmed();
    // An optional sign, digits, maybe a decimal comma or point and more
    // digits: read as anything else, "АЦА2469ж" would be 2469.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[-+]?[0-9]+([.,][0-9]*)?")));
    if (!shown.isEmpty() && !number.match(shown).hasMatch())
        return Text("Количество должно быть числом, а введено «%1».").arg(shown);
    // "1.000" is a thousand to one worker and one to another.
    if (CellMayHoldThousands(typed))
        return Text("В числе «%1» точка или запятая перед тремя цифрами: это может быть и дробь, "
                    "и разряд тысяч. Впишите количество без точки и запятой.")
            .arg(shown);
    // "2,5" is neither 2 nor 25 of anything.
    if (CellHoldsFraction(typed))
        return DiaryText("Количество должно быть целым числом, а введено «%1».", "msgCountNotWhole")
            .arg(shown);
    // Text that cannot be read, or lies beyond ±kMaxSheetCount, such as "99999999999", is reported
    // as too large.
    qint32 value = 0;
    if (!ReadCellNumber(typed, &value) || value > kMaxSheetCount || value < -kMaxSheetCount)
        return Text("Число «%1» слишком велико: в ячейке помещается не больше %2.")
            .arg(shown)
            .arg(kMaxSheetCount);
    if (value < 0 && !signAllowed)
        return Text("Количество не может быть отрицательным: «%1».").arg(shown);
    return QString();
}

// The sum over all rows is cached per column until an edit marks that column's total stale; client
// columns total 0.
qint64 CVisitsSheet::Total(int column) const {
    if (m_columns[column].kind == ESheetColumnKind::Client)
        return 0;
    if (!m_totalKnown[column]) {
        qint64 total = 0;
        for (int r = 0; r < m_rows.size(); ++r)
            total += Number(r, column);
        m_totals[column] = total;
        m_totalKnown[column] = true;
    }
    return m_totals[column];
}

// sources[c] is the old position of new column c; a negative or out-of-range source gives an empty
// cell with no refusal. Every total and the code-to-rows index start out stale.
void CVisitsSheet::ReplaceColumns(const QList<CSheetColumn>& columns, const QList<int>& sources) {
    Q_ASSERT(columns.size() == sources.size());
    for (Row& row : m_rows) {
        QList<QString> texts(columns.size()), refused(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            if (sources[c] >= 0 && sources[c] < row.texts.size()) {
                texts[c] = row.texts[sources[c]];
                refused[c] = row.refused[sources[c]];
            }
        row.texts = std::move(texts);
        row.refused = std::move(refused);
    }
    m_columns = columns;
    m_totals = QList<qint64>(columns.size());
    m_totalKnown = QList<bool>(columns.size(), false);
    m_rowsOfCodeKnown = false;
}
