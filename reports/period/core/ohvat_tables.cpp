/*
 * Builds the coverage report's HTML tables from fetched records. The constructor makes one table
 * of summary lines per list of row-grouping fields. BeginPeriod sets which block of columns the
 * next records fill, AddRecord files each record under one line per grouping level, and GetHTML
 * writes every table with the pivot columns and the value columns repeated per sub-period. Plain
 * values are summed as line totals by CSummaryLines, while person-key values are counted in
 * m_unique, once per person, line and column.
 */
#include "ohvat_tables.h"

#include "framework/core/app/html_template.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/strings/cx_string.h"
#include "reports/base/core/rep_base_summary.h"
#include "reports/base/core/rep_field.h"

#include <cmath>

COhvatTables::COhvatTables(const QList<QList<CRepField*>>& rowGroups,
                           const QList<CRepField*>& pivots, const QList<CRepField*>& values,
                           const QString& rootTitle)
    : m_pivots(pivots), m_values(values) {
    for (const QList<CRepField*>& rows : rowGroups) {
        auto table = std::make_unique<Table>();
        table->rows = rows;
        table->lines.SetRootTitle(rootTitle);
        m_tables.push_back(std::move(table));
    }
    // The value kinds are fixed here, so each record and cell tests its column's flags without
    // asking the field again.
    for (CRepField* field : values)
        m_kinds << field->GetValueKind();
}

void COhvatTables::BeginPeriod(int index) {
    // Columns come in blocks of one per value field: with 3 values, sub-period 2 fills columns 6
    // to 8.
    m_block = index * int(m_values.size());
}

// A person adds 1 to a line's column only the first time its person key, line and column slot are
// seen together. So a person in several records of a line and sub-period counts once. The line's
// count row is grown to cover the current block.
void COhvatTables::CountPersons(long line, const QList<qint32>& persons) {
    const int n = int(m_values.size());
    for (int j = 0; j < n; ++j) {
        if (!(m_kinds.at(j) & CRepField::kValuePersonKey))
            continue;
        const PersonSlot slot{persons.at(j), line, m_block + j};
        if (m_persons.contains(slot))
            continue;
        m_persons.insert(slot);
        CDoubleArr& counts = m_unique[line];
        if (counts.GetSize() < m_block + n)
            counts.SetSize(m_block + n);
        counts[m_block + j] += 1.0;
    }
}

void COhvatTables::AddRecord() {
    const int n = int(m_values.size());
    QList<qint32> persons(n, 0);
    CDoubleArr values;
    // Plain values fill only the current block, and earlier slots stay zero, so the totals of
    // different sub-periods stay apart.
    values.SetSize(m_block + n);
    for (int j = 0; j < n; ++j) {
        if (m_kinds.at(j) & CRepField::kValuePersonKey)
            persons[j] = qint32(qint64(m_values.at(j)->GetValue()));
        else
            values[m_block + j] = m_values.at(j)->GetValue();
    }
    // The root of every table is the same line: all records.
    CountPersons(CSummaryLines<CDoubleArr>::kRootID, persons);
    QList<long> pivotIds;
    for (CRepField* pivot : std::as_const(m_pivots))
        pivotIds << pivot->GetGroupID();
    for (int g = 0; g < int(m_tables.size()); ++g) {
        Table& table = *m_tables[g];
        // A line's key is the table index, the pivot group ids and the group ids down to its
        // level, so lines of different tables or pivot values never merge. For example, table 0,
        // pivot 1 and group 3 give the key {0,1,3}.
        QList<long> key{g};
        key += pivotIds;
        long parent = CSummaryLines<CDoubleArr>::kRootID;
        for (CRepField* field : std::as_const(table.rows)) {
            key << field->GetGroupID();
            long id;
            auto known = m_lineKeys.constFind(key);
            if (known != m_lineKeys.constEnd()) {
                id = known.value();
            } else {
                // Line ids come from one counter over all tables; each new line stores its pivot
                // texts for WriteLines.
                id = m_nextLine++;
                m_lineKeys.insert(key, id);
                table.lines.AddLine(id, parent, field->GetGroupText(), 0, key.last());
                for (int p = 0; p < m_pivots.size(); ++p)
                    m_pivotText.insert({p, id}, m_pivots.at(p)->GetGroupText());
            }
            // Persons are counted at every level, not only the deepest, so a person under two
            // child lines still counts once in their parent.
            CountPersons(id, persons);
            parent = id;
        }
        // Plain values go to the deepest line; the lines above get them as
        // totals.
        table.lines.AddValues(parent, values);
    }
}

long COhvatTables::FindLine(int group, const QList<long>& groupValues) const {
    QList<long> key{group};
    key += groupValues;
    return m_lineKeys.value(key, -1);
}

double COhvatTables::CellValue(int group, long line, int position) {
    const int n = int(m_values.size());
    if (n == 0 || group < 0 || group >= int(m_tables.size()))
        return 0.0;
    // position % n finds the value field of a column in any sub-period block.
    const long kind = m_kinds.at(position % n);
    CSummaryLines<CDoubleArr>& lines = m_tables[group]->lines;
    // Totals are computed once, on the first read of a table's cell.
    if (!lines.TotalsValid()) {
        lines.CalcTotals();
        lines.SetTotalsValid();
    }
    const auto figure = [&](long id) {
        // Person counts come straight from m_unique for this line, because adding the child lines'
        // counts would count a person twice.
        if (kind & CRepField::kValuePersonKey) {
            const CDoubleArr counts = m_unique.value(id);
            return position < counts.GetSize() ? counts.GetAt(position) : 0.0;
        }
        CSummaryLine<CDoubleArr>* at = lines.FindLine(id);
        if (!at)
            return 0.0;
        const CDoubleArr& totals = at->GetTotals();
        return position < totals.GetSize() ? totals.GetAt(position) : 0.0;
    };
    const double value = figure(line);
    if (!(kind & CRepField::kValuePercent))
        return value;
    // A share of the sub-period's total of the column.
    const double base = std::trunc(figure(CSummaryLines<CDoubleArr>::kRootID));
    // Worked example: 1 of 3 gives 1*100/3*100 = 3333.33, rounded to 3333, so the cell shows
    // 33.33. A zero root total gives 0 instead of a division.
    if (base == 0.0)
        return 0.0;
    return std::round(value * 100.0 / base * 100.0) / 100.0;
}

QString COhvatTables::ShadeClass(int level) const {
    return level == 0   ? QStringLiteral("5")
           : level == 1 ? QStringLiteral("6")
                        : QStringLiteral("7");
}

// Writes a line and then, recursively, its children, indented 20 per level and shaded by level.
QString COhvatTables::WriteLines(const CHTMLTemplate& tpl, int group,
                                 CSummaryLine<CDoubleArr>* line, int level, int periodCount) {
    const QString cls = ShadeClass(level);
    const QString cellTemplate = tpl.GetSection(QStringLiteral("SM.CELL"));
    const QString pivotTemplate = tpl.GetSection(QStringLiteral("SM.CCELL"));
    QString cells;
    for (int p = 0; p < m_pivots.size(); ++p)
        cells += CxString::StrTr(
            pivotTemplate,
            {{QStringLiteral("%CLASS%"), cls},
             {QStringLiteral("%BODY%"), SafeHTML(m_pivotText.value({p, line->GetID()}))}});
    const int n = int(m_values.size());
    // Cell positions k*n+j follow the column blocks that BeginPeriod set.
    for (int k = 0; k < periodCount; ++k)
        for (int j = 0; j < n; ++j)
            cells += CxString::StrTr(
                cellTemplate,
                {{QStringLiteral("%CLASS%"), cls},
                 {QStringLiteral("%BODY%"),
                  DoubleToString(CellValue(group, line->GetID(), k * n + j), 2,
                                 kDoubleTrimZeros | kDoubleTrimPoint, QStringLiteral("&nbsp;"))}});
    QString html = CxString::StrTr(tpl.GetSection(QStringLiteral("SM.ROW")),
                                   {{QStringLiteral("%CLASS%"), cls},
                                    {QStringLiteral("%PADDING%"), QString::number(level * 20)},
                                    {QStringLiteral("%TITLE%"), SafeHTML(line->GetTitle())},
                                    {QStringLiteral("%BODY%"), cells}});
    // The lines below in the order of their group values, whatever order the
    // records came in.
    line->Sort();
    for (CSummaryLine<CDoubleArr>* child : line->GetChildren())
        html += WriteLines(tpl, group, child, level + 1, periodCount);
    return html;
}

QString COhvatTables::GetHTML(const CHTMLTemplate& tpl, CRepBaseData* run,
                              const QList<QPair<QDate, QDate>>& periods) {
    // At least one block of value columns is written even when no sub-periods are listed.
    const int periodCount = std::max(1, int(periods.size()));
    const int n = int(m_values.size());
    QString html;
    for (int g = 0; g < int(m_tables.size()); ++g) {
        QString sub;
        // The row of period headers appears only for several sub-periods. Each header spans its n
        // value columns, after one blank span over the pivots.
        if (periods.size() > 1) {
            const QString span = tpl.GetSection(QStringLiteral("SM.HCELLSPAN"));
            QString cells;
            if (!m_pivots.isEmpty())
                cells += CxString::StrTr(
                    span, {{QStringLiteral("%COLSPAN%"), QString::number(m_pivots.size())},
                           {QStringLiteral("%BODY%"), QStringLiteral("&nbsp;")}});
            for (const auto& period : periods)
                cells += CxString::StrTr(
                    span, {{QStringLiteral("%COLSPAN%"), QString::number(n)},
                           {QStringLiteral("%BODY%"), SafeHTML(DateToText(period.first) + u'-' +
                                                               DateToText(period.second))}});
            sub = CxString::StrTr(tpl.GetSection(QStringLiteral("SM.HDRSUB")),
                                  {{QStringLiteral("%BODY%"), cells}});
        }
        // Worked widths: 2 pivots and 3 values over 2 periods make 8 columns, each 100/(8+2) = 10.
        QList<CRepField*> columns = m_pivots;
        for (int k = 0; k < periodCount; ++k)
            columns += m_values;
        QString cells;
        for (CRepField* field : std::as_const(columns))
            cells += CxString::StrTr(
                tpl.GetSection(QStringLiteral("SM.HCELL")),
                {{QStringLiteral("%CLASS%"), field->GetCSSClass()},
                 {QStringLiteral("%WIDTH%"), QString::number(100 / (columns.size() + 2))},
                 {QStringLiteral("%BODY%"),
                  SafeHTML(field->GetTitle(), kSafeHTMLBreaks) + field->GetWarning(run)}});
        html += CRepBaseSummary::TableHead(tpl, g == 0, columns.size(), sub, cells);
        html += WriteLines(tpl, g, &m_tables[g]->lines, 0, periodCount);
    }
    return html;
}
