#include "list_query.h"

#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"

#include <QDate>
#include <QSet>

namespace {
// The hidden items in front of the columns: the tie-break key, the row key,
// the folder mark and the folder that holds the row.
constexpr int kTieBreak = 0;
constexpr int kRowKey = 1;
constexpr int kMark = 2;
constexpr int kParent = 3;
constexpr int kFirstColumn = 4;
// A damaged tree may loop; no real tree is this deep.
constexpr int kMaxFolderDepth = 64;

constexpr CxTr Tr;

// SQL NULL stays a null QString; an empty text is an empty, non-null one.
QString CellText(const CxResult& res, int index) {
    if (res.IsNull(index))
        return QString();
    QString text = res.SFieldValue(index);
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}
} // namespace

void CxColumnData::SetColor(quint32 value) {
    hasColor = true;
    colorRef = value & 0xFFFFFF;
}

const CxField* CxListQuery::SortField() const {
    return sortColumn >= 0 && sortColumn < columns.size() ? columns[sortColumn].field : nullptr;
}

QString CxListQuery::TieBreakSQL() const {
    if (!groupBy.isEmpty())
        return table->ExpandSQL(groupBy.first());
    if (const CxField* key = table->GetKeyField())
        return table->GetFieldSQL(key);
    return QString();
}

QString CxListQuery::ValueLiteral(const CxField* field, const QString& value) const {
    if (field && (field->GetFlags() & (FF_INT | FF_REAL)) && !(field->GetFlags() & FF_TEXT)) {
        bool ok = false;
        value.toDouble(&ok);
        if (ok)
            return value;
    }
    return SafeSQL(value);
}

QList<CxListQuery::Part> CxListQuery::Parts() const {
    // Folders first, then the other rows. Where the sort column's values are
    // unique (NULLs aside), the rows of each are read without the tie-break
    // key, so that an index on the sort column gives their order: the rows
    // without a value in one part (ordered by the key), those with one in
    // another; NULLs come first when ascending, last when descending, as the
    // server orders them.
    QList<Part> parts;
    if (!table)
        return parts;
    const QString mark = folderMark ? table->GetFieldSQL(folderMark) : QString();
    QList<QPair<QString, bool>> folderParts;
    // The flat view lists records only.
    if (folderMark && !flat)
        folderParts << qMakePair(mark + QStringLiteral("=1"), true);
    if (folderMark)
        folderParts << qMakePair(
            u'(' + mark + QStringLiteral("=0 OR ") + mark + QStringLiteral(" IS NULL)"), false);
    else
        folderParts << qMakePair(QString(), false);
    const CxField* sortField = SortField();
    const QString sortSQL = sortField ? table->GetFieldSQL(sortField) : QString();
    for (const auto& [condition, isFolder] : folderParts) {
        if (!uniqueSort) {
            parts.append({condition, isFolder, Part::Kind::Mixed});
            continue;
        }
        const QString nulls = sortSQL + QStringLiteral(" IS NULL");
        const QString values = sortSQL + QStringLiteral(" IS NOT NULL");
        const auto join = [&where = condition](const QString& extra) {
            return where.isEmpty() ? extra : where + QStringLiteral(" AND ") + extra;
        };
        const Part nullPart{join(nulls), isFolder, Part::Kind::NullOnly};
        const Part valuePart{join(values), isFolder, Part::Kind::ValueOnly};
        if (ascending)
            parts << nullPart << valuePart;
        else
            parts << valuePart << nullPart;
    }
    return parts;
}

QString CxListQuery::SortSQL(const Part& part) const {
    const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList terms;
    const CxField* sortField = SortField();
    if (sortField && part.kind != Part::Kind::NullOnly)
        terms << table->GetFieldSQL(sortField) + dir;
    const QString tie = TieBreakSQL();
    if (!tie.isEmpty() && part.kind != Part::Kind::ValueOnly)
        terms << tie + dir;
    return terms.join(u',');
}

QString CxListQuery::KeysetCondition(const Row& last, const Part& part) const {
    // The rows after the last one within its part, in the list's order: by
    // the sort value s (NULLs first when ascending, last when descending),
    // then by the tie-break key t. Written so that a range on s can use an
    // index.
    const QString t = TieBreakSQL();
    const QString k = groupBy.isEmpty() ? last.tieBreak : SafeSQL(last.tieBreak);
    const QString tAfter = t + (ascending ? u'>' : u'<') + k;
    const CxField* sortField = SortField();
    if (!sortField || part.kind == Part::Kind::NullOnly)
        return tAfter;
    const QString s = table->GetFieldSQL(sortField);
    const QString value = last.texts.value(sortColumn);
    const QString v = value.isNull() ? QString() : ValueLiteral(sortField, value);
    if (part.kind == Part::Kind::ValueOnly)
        return s + (ascending ? u'>' : u'<') + v;
    if (value.isNull())
        return ascending ? QStringLiteral("((%1 IS NULL AND %2) OR %1 IS NOT NULL)").arg(s, tAfter)
                         : QStringLiteral("(%1 IS NULL AND %2)").arg(s, tAfter);
    return ascending
               ? QStringLiteral("(%1>=%2 AND (%1>%2 OR %3))").arg(s, v, tAfter)
               : QStringLiteral("((%1<=%2 AND (%1<%2 OR %3)) OR %1 IS NULL)").arg(s, v, tAfter);
}

QString CxListQuery::FolderCondition() const {
    if (!table || !folderParent)
        return QString();
    const QString parent = table->GetFieldSQL(folderParent);
    if (deep && folder == 0)
        return QString(); // every row is below the root
    if (folder == 0)
        return u'(' + parent + QStringLiteral("=0 OR ") + parent + QStringLiteral(" IS NULL)");
    if (!deep)
        return parent + u'=' + QString::number(folder);
    // The folder and the folders below it; a damaged tree that loops ends
    // where it meets a folder already taken.
    QStringList keys{QString::number(folder)};
    QList<qint64> todo{folder};
    QSet<qint64> seen{folder};
    QHash<qint64, QList<qint64>> children;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        children[it->parent] << it.key();
    while (!todo.isEmpty())
        for (qint64 child : children.value(todo.takeFirst()))
            if (!seen.contains(child)) {
                seen.insert(child);
                todo << child;
                keys << QString::number(child);
            }
    return parent + QStringLiteral(" IN (") + keys.join(u',') + u')';
}

bool CxListQuery::ReadFolderTree(CxSQL* sql, FolderTree* folders) const {
    folders->clear();
    const CxField* key = table ? table->GetKeyField() : nullptr;
    if (!sql || !key || !folderParent || !folderMark || !folderName)
        return false;
    CxSelectOptions options;
    options.expressions << table->GetFieldSQL(key)
                        << QStringLiteral("IFNULL(") + table->GetFieldSQL(folderParent) +
                               QStringLiteral(",0)")
                        << table->GetFieldSQL(folderName);
    options.where = table->GetFieldSQL(folderMark) + QStringLiteral("=1");
    options.defaultOrder = false;
    CxResult res = sql->Execute(table->BuildSelect(options));
    if (!res.isValid())
        return false;
    while (res.FetchRow())
        folders->insert(res.LFieldValue(0), Folder{res.LFieldValue(1), res.SFieldValue(2)});
    return true;
}

QString CxListQuery::FolderText(const FolderTree& tree, qint64 parent) {
    QStringList names;
    for (int depth = 0; parent > 0 && depth < kMaxFolderDepth; ++depth) {
        const auto it = tree.constFind(parent);
        if (it == tree.cend())
            break;
        names.prepend(it->name);
        parent = it->parent;
    }
    return names.join(QStringLiteral(" / "));
}

QString CxListQuery::PartStatement(int partIndex, const Row* last, int offset, int limit) const {
    const QList<Part> parts = Parts();
    if (!table || partIndex < 0 || partIndex >= parts.size())
        return QString();
    const Part& part = parts[partIndex];
    CxSelectOptions options;
    const QString tie = TieBreakSQL();
    const CxField* key = table->GetKeyField();
    options.expressions << (tie.isEmpty() ? QStringLiteral("NULL") : tie) +
                               QStringLiteral(" AS `_k`");
    options.expressions << (key ? table->GetFieldSQL(key) : QStringLiteral("NULL")) +
                               QStringLiteral(" AS `_id`");
    options.expressions << (part.folder ? QStringLiteral("1") : QStringLiteral("0")) +
                               QStringLiteral(" AS `_f`");
    options.expressions << (folderParent
                                ? QStringLiteral("IFNULL(") + table->GetFieldSQL(folderParent) +
                                      QStringLiteral(",0)")
                                : QStringLiteral("0")) +
                               QStringLiteral(" AS `_p`");
    for (const CxColumnData& c : columns)
        options.fields << c.field;

    QStringList where;
    for (const QString& condition : conditions)
        if (!condition.isEmpty())
            where << u'(' + condition + u')';
    if (const QString inFolder = FolderCondition(); !inFolder.isEmpty())
        where << inFolder;
    if (!part.condition.isEmpty())
        where << part.condition;
    // A page continues after the last row of its own part; a part after it
    // starts at its beginning.
    const bool keyset = !tie.isEmpty();
    if (last && keyset)
        where << u'(' + KeysetCondition(*last, part) + u')';
    options.where = where.join(QStringLiteral(" AND "));
    options.groupBy = groupBy;
    options.orderBy = SortSQL(part);
    options.defaultOrder = false;
    // Without a key to continue from, a page starts at its offset within
    // its part.
    if (!last || keyset)
        offset = 0;
    options.limit =
        offset ? QStringLiteral("%1,%2").arg(offset).arg(limit) : QString::number(limit);
    return table->BuildSelect(options);
}

bool CxListQuery::ReadRows(CxSQL* sql, const QString& statement, int part, QList<Row>& rows,
                           CxSQLError* error) const {
    if (!sql || !table || statement.isEmpty())
        return false;
    CxResult res = sql->Execute(statement);
    if (!res.isValid()) {
        *error = res.Error();
        return false;
    }
    rows.reserve(rows.size() + int(res.RowsCount()));
    while (res.FetchRow()) {
        Row row;
        row.tieBreak = res.SFieldValue(kTieBreak);
        bool ok = false;
        row.key = res.SFieldValue(kRowKey).toLongLong(&ok);
        if (!ok)
            row.key = -1;
        row.folder = res.LFieldValue(kMark) != 0;
        row.parent = res.LFieldValue(kParent);
        row.part = part;
        row.texts.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            row.texts << CellText(res, kFirstColumn + c);
        rows << row;
    }
    return true;
}

QString CxListQuery::DisplayText(const CxColumnData& column, const QString& text) {
    if ((column.flags & FF_DATE) && !text.isEmpty()) {
        // Folders and old rows hold the column's default for no date.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        return IsNoneDate(date) ? QString() : DateToText(date);
    }
    return text;
}

bool CxListQuery::ReadAll(CxSQL* sql, const std::function<bool(const QStringList& texts)>& row,
                          int pageSize, CxSQLError* error) const {
    // Pages of its own, each continuing after the last row read, so memory
    // holds one page.
    *error = CxSQLError();
    CxListQuery read = *this;
    if (deep && !ReadFolderTree(sql, &read.tree)) {
        error->text = Tr("Не удалось прочитать папки списка", "CxSQLListModel");
        return false;
    }
    const int partCount = int(read.Parts().size());
    pageSize = qMax(1, pageSize);
    for (int part = 0; part < partCount; ++part) {
        Row last;
        bool hasLast = false;
        int offset = 0;
        for (;;) {
            QList<Row> rows;
            if (!read.ReadRows(
                    sql, read.PartStatement(part, hasLast ? &last : nullptr, offset, pageSize),
                    part, rows, error)) {
                if (error->text.isEmpty() && error->serverCode == 0)
                    error->text = Tr("Нет соединения с базой данных", "CxSQLListModel");
                return false;
            }
            for (const Row& r : rows) {
                QStringList texts;
                texts.reserve(r.texts.size() + 1);
                for (int c = 0; c < r.texts.size(); ++c)
                    texts << (c < columns.size() ? DisplayText(columns[c], r.texts[c])
                                                 : r.texts[c]);
                if (deep)
                    texts << FolderText(read.tree, r.parent);
                if (!row(texts))
                    return false;
            }
            if (rows.size() < pageSize)
                break;
            last = rows.last();
            hasLast = true;
            offset += int(rows.size());
        }
    }
    return true;
}
