/*
 * Counts a sheet's added, changed and deleted rows by what they hold. Each visits row becomes one
 * text: its lower-cased client code, then its sorted "item/flag=value" cells. These texts are
 * counted as a multiset, and the surplus on each side is grouped by client code, so that deletions
 * can be paired with additions. Redirections sheets compare their non-empty counts by item and
 * kind.
 */
#include "sheet_changes.h"

#include "redirections_sheet.h"
#include "visits_sheet.h"

#include <QHash>
#include <QStringList>

namespace {
// What a row holds, in one text: its code as the register compares codes,
// then its values by column key in a fixed order.
QString RowContent(const CVisitsSheet& sheet, int row) {
    const int clientColumn = sheet.ClientColumn();
    QStringList values;
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        if (c == clientColumn)
            continue;
        const QString text = sheet.Text(row, c).trimmed();
        if (!text.isEmpty())
            values << QStringLiteral("%1/%2=%3")
                          .arg(sheet.Column(c).key.item)
                          .arg(sheet.Column(c).key.flag)
                          .arg(text);
    }
    // Neither case nor surrounding spaces of the code count, so " абв" and "АБВ" are the same
    // client.
    const QString code =
        clientColumn >= 0 ? sheet.Text(row, clientColumn).trimmed().toLower() : QString();
    if (code.isEmpty() && values.isEmpty())
        return QString();
    // Sorting makes the text independent of column order, so moving a column changes no row.
    values.sort();
    return code + u'\n' + values.join(u'\n');
}

QHash<QString, int> Contents(const CVisitsSheet& sheet) {
    QHash<QString, int> contents;
    for (int r = 0; r < sheet.RowCount(); ++r)
        if (const QString content = RowContent(sheet, r); !content.isEmpty())
            ++contents[content];
    return contents;
}

// How many of a's rows b lacks, by client code (a row's content starts with
// its code and a line break).
QHash<QString, int> Missing(const QHash<QString, int>& a, const QHash<QString, int>& b) {
    QHash<QString, int> missing;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (const int lacked = it.value() - b.value(it.key()); lacked > 0)
            missing[it.key().section(u'\n', 0, 0)] += lacked;
    return missing;
}

QHash<QString, QString> Counts(const CRedirectionsSheet& sheet) {
    QHash<QString, QString> counts;
    for (const CRedirectionRow& row : sheet.rows)
        if (const QString count = row.count.trimmed(); !count.isEmpty())
            counts.insert(QStringLiteral("%1/%2").arg(row.item).arg(row.flag), count);
    return counts;
}
} // namespace

CSheetChanges& CSheetChanges::operator+=(const CSheetChanges& other) {
    added += other.added;
    changed += other.changed;
    deleted += other.deleted;
    return *this;
}

CSheetChanges SheetChanges(const CVisitsSheet& before, const CVisitsSheet& now) {
    const QHash<QString, int> was = Contents(before);
    const QHash<QString, int> is = Contents(now);
    const QHash<QString, int> gone = Missing(was, is);
    const QHash<QString, int> come = Missing(is, was);
    CSheetChanges changes;
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        // Example: before, client A's row holds 5 syringes; now it holds 6, and a new row for B is
        // there. Then gone is {A:1} and come is {A:1, B:1}, which gives changed 1, deleted 0 and
        // added 1.
        const int same = qMin(it.value(), come.value(it.key()));
        changes.changed += same;
        changes.deleted += it.value() - same;
    }
    for (auto it = come.cbegin(); it != come.cend(); ++it)
        changes.added += it.value() - qMin(it.value(), gone.value(it.key()));
    return changes;
}

CSheetChanges SheetChanges(const CRedirectionsSheet& before, const CRedirectionsSheet& now) {
    const QHash<QString, QString> was = Counts(before);
    const QHash<QString, QString> is = Counts(now);
    CSheetChanges changes;
    for (auto it = is.cbegin(); it != is.cend(); ++it)
        if (was.value(it.key()) != it.value())
            ++changes.changed;
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (!is.contains(it.key()))
            ++changes.changed;
    return changes;
}
