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
    const QString code =
        clientColumn >= 0 ? sheet.Text(row, clientColumn).trimmed().toLower() : QString();
    if (code.isEmpty() && values.isEmpty())
        return QString();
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

// How many of a's rows b lacks.
int Missing(const QHash<QString, int>& a, const QHash<QString, int>& b) {
    int missing = 0;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        missing += qMax(0, it.value() - b.value(it.key()));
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

int ChangedSheetRows(const CVisitsSheet& before, const CVisitsSheet& now) {
    const QHash<QString, int> was = Contents(before);
    const QHash<QString, int> is = Contents(now);
    // A row changed is one row gone and one come: counted once.
    return qMax(Missing(was, is), Missing(is, was));
}

int ChangedSheetRows(const CRedirectionsSheet& before, const CRedirectionsSheet& now) {
    const QHash<QString, QString> was = Counts(before);
    const QHash<QString, QString> is = Counts(now);
    int changed = 0;
    for (auto it = is.cbegin(); it != is.cend(); ++it)
        if (was.value(it.key()) != it.value())
            ++changed;
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (!is.contains(it.key()))
            ++changed;
    return changed;
}
