/*
 * Keeps a free-text list of names that links one owner row to rows of a lookup table, through a
 * link table of owner and member columns. Init and SetLookup set the tables and columns. Load
 * fills the text from the owner's links, and CheckList splits that text and resolves it into
 * entries and row ids. GetError reports what CheckList could not place, and Save runs CheckList,
 * adds new names where allowed and rewrites the owner's links. The entry, id, not-found, to-add
 * and duplicate lists are shared state that CheckList rebuilds and Save updates.
 */
#include "sql_edit_list.h"

#include "framework/core/sql_writes.h"
#include "sql_run.h"

#include "framework/core/record/column_limits.h"
#include "framework/core/table/safe_sql.h"

#include <QSet>

namespace {
// Entries resolved per statement.
constexpr int kResolveBatch = 100;
} // namespace

void CSQLEditListCore::Init(const QString& linkTable, const QString& ownerColumn,
                            const QString& memberColumn) {
    m_linkTable = linkTable;
    m_ownerColumn = ownerColumn;
    m_memberColumn = memberColumn;
}

void CSQLEditListCore::SetLookup(const CEditListLookup& lookup) {
    m_lookup = lookup;
}

bool CSQLEditListCore::IsSeparator(QChar c, bool blanksSeparate) {
    return c == u';' || c == u',' || c == u'\t' || c == u'\n' || c == u'\r' ||
           c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
           (blanksSeparate && c.isSpace());
}

QStringList CSQLEditListCore::SplitEntries(const QString& text, bool blanksSeparate) {
    QStringList entries;
    qsizetype start = 0;
    // Running i up to size() treats the end of the text as one more separator, so the last entry
    // is kept. Empty pieces are dropped: "a;; b," gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSeparator(text[i], blanksSeparate))
            continue;
        const QString entry = text.mid(start, i - start).trimmed();
        if (!entry.isEmpty())
            entries << entry;
        start = i + 1;
    }
    return entries;
}

QString CSQLEditListCore::LookupCondition() const {
    // "1" keeps "WHERE … AND …" valid when there is no filter, and the parentheses keep an OR
    // inside the filter from binding with the AND that follows.
    return m_lookup.filter.isEmpty() ? QStringLiteral("1") : u'(' + m_lookup.filter + u')';
}

bool CSQLEditListCore::Resolve(CxSQL* sql, const QStringList& entries, QList<qint64>* ids,
                               QString* error) const {
    // Entries with no matching row keep id 0.
    ids->fill(0, entries.size());
    const QString order = m_lookup.preference.isEmpty()
                              ? QStringLiteral("ROWID")
                              : m_lookup.preference + QStringLiteral(",ROWID");
    // Each statement holds up to 100 one-row subqueries, each tagged with its entry's absolute
    // index n. So 250 entries take statements of 100, 100 and 50, and each fetched row lands at
    // its own index. When several rows match, the preference order and then ROWID pick one.
    for (int start = 0; start < entries.size(); start += kResolveBatch) {
        QStringList parts;
        for (int i = start; i < qMin<int>(entries.size(), start + kResolveBatch); ++i)
            parts << QStringLiteral("(SELECT ") + QString::number(i) +
                         QStringLiteral(" AS n,ROWID FROM ") + m_lookup.table +
                         QStringLiteral(" WHERE ") + LookupCondition() + QStringLiteral(" AND ") +
                         m_lookup.textColumn + u'=' + SafeSQL(entries[i]) +
                         QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT 1)");
        CxResult r;
        if (!RunSQL(sql, parts.join(QStringLiteral(" UNION ALL ")), &r, error))
            return false;
        while (r.FetchRow())
            (*ids)[r.LFieldValue(0)] = r.LFieldValue(1);
    }
    return true;
}

bool CSQLEditListCore::Load(CxSQL* sql, qint64 ownerKey, QString* error) {
    if (!HasKeyColumn())
        return FailWith(error, QStringLiteral("CSQLEditListCore::Load: no key column"));
    CxResult r;
    // Only links to rows that pass the lookup's filter are shown. They are sorted by text, then
    // ROWID, and joined with "; ", which SplitEntries splits again.
    if (!RunSQL(
            sql,
            QStringLiteral("SELECT l.") + m_lookup.textColumn + QStringLiteral(" FROM ") +
                m_linkTable + QStringLiteral(" AS m JOIN (SELECT ROWID,") + m_lookup.textColumn +
                QStringLiteral(" FROM ") + m_lookup.table + QStringLiteral(" WHERE ") +
                LookupCondition() + QStringLiteral(") AS l ON l.ROWID=m.") + m_memberColumn +
                QStringLiteral(" WHERE m.") + m_ownerColumn + u'=' + QString::number(ownerKey) +
                QStringLiteral(" ORDER BY l.") + m_lookup.textColumn + QStringLiteral(",l.ROWID"),
            &r, error))
        return false;
    QStringList texts;
    while (r.FetchRow())
        texts << r.SFieldValue(0);
    m_text = texts.join(QStringLiteral("; "));
    return true;
}

bool CSQLEditListCore::CheckList(CxSQL* sql, QString* error) {
    // Every list is rebuilt from scratch, so a failed check leaves them empty rather than stale.
    m_entries.clear();
    m_ids.clear();
    m_notFound.clear();
    m_toAdd.clear();
    m_duplicated.clear();
    m_count = 0;
    if (!HasKeyColumn())
        return FailWith(error, QStringLiteral("CSQLEditListCore::CheckList: no key column"));
    const QStringList all = SplitEntries(m_text, m_lookup.blanksSeparate);
    QList<qint64> ids;
    if (!all.isEmpty() && !Resolve(sql, all, &ids, error))
        return false;

    // New names are queued for adding only when auto-add is on and the lookup has a group column
    // to fill.
    const bool canAdd = m_autoAdd && !m_lookup.groupColumn.isEmpty();
    QSet<qint64> seenRows;
    QSet<QString> seenTexts;
    for (int i = 0; i < all.size(); ++i) {
        const QString& entry = all[i];
        // A resolved entry repeats when its row was already seen, so two spellings of one stored
        // name count as one. An unresolved entry repeats when its case-folded text was already
        // seen. Each repeated text is reported once and left out of the entries.
        const bool repeated =
            ids[i] ? seenRows.contains(ids[i]) : seenTexts.contains(entry.toCaseFolded());
        if (repeated) {
            if (!m_duplicated.contains(entry))
                m_duplicated << entry;
            continue;
        }
        if (ids[i]) {
            seenRows.insert(ids[i]);
        } else {
            seenTexts.insert(entry.toCaseFolded());
            // A maximum of 0 or less sets no length limit. An unresolved name that is too long, or
            // that cannot be added, goes to the not-found list.
            const bool fits = m_lookup.maxTextLength <= 0 || entry.size() <= m_lookup.maxTextLength;
            (canAdd && fits ? m_toAdd : m_notFound) << entry;
        }
        // Unresolved entries are kept too, with id 0, so positions in m_entries and m_ids stay
        // aligned.
        m_entries << entry;
        m_ids << ids[i];
    }
    m_count = m_entries.size();
    return true;
}

QString CSQLEditListCore::GetError() const {
    if (m_notFound.isEmpty() && m_duplicated.isEmpty())
        return QString();
    // The not-found names and the duplicates go on two lines, either of which may be empty.
    return m_notFound.join(QStringLiteral("; ")) + u'\n' + m_duplicated.join(QStringLiteral("; "));
}

bool CSQLEditListCore::Save(CxSQL* sql, qint64 ownerKey, QString* error) {
    if (m_linkTable.isEmpty() || ownerKey <= 0)
        return FailWith(error, QStringLiteral("CSQLEditListCore::Save: no owner"));
    if (!CheckList(sql, error))
        return false;
    // Free names new to the lookup's table, and the owner's links.
    const CxSQLWrites writes(sql, {m_lookup.table, m_linkTable});

    if (!m_toAdd.isEmpty()) {
        // The extra columns of addValues are appended after the group and the text, with their
        // values as given.
        QString columns = m_lookup.groupColumn + u',' + m_lookup.textColumn;
        QString fixed;
        for (const auto& [column, value] : m_lookup.addValues) {
            columns += u',' + column;
            fixed += u',' + value;
        }
        // A name longer than its column is refused before any statement (the
        // server would cut it, and the cut name could resolve to another).
        const CxColumnLimits limits = CxColumnLimits::Of(sql, m_lookup.table);
        for (const QString& entry : std::as_const(m_toAdd)) {
            QString tooLong;
            if (!limits.Fits(m_lookup.textColumn, entry, &tooLong))
                return FailWith(error, tooLong);
        }
        // An entry the table already holds under its own comparison (another
        // spelling of the same name) is not added twice: the insert is
        // ignored and the entry resolves to the stored row below.
        for (const QString& entry : std::as_const(m_toAdd))
            if (!RunSQL(sql,
                        QStringLiteral("INSERT IGNORE INTO ") + m_lookup.table +
                            QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") +
                            QString::number(m_group) + u',' + SafeSQL(entry) + fixed + u')',
                        nullptr, error))
                return false;
        QList<qint64> added;
        if (!Resolve(sql, m_toAdd, &added, error))
            return false;
        // These are the rows the checked entries already hold, so an added name that lands on one
        // of them is a duplicate.
        QSet<qint64> seenRows;
        for (const qint64 id : std::as_const(m_ids))
            if (id)
                seenRows.insert(id);
        for (int i = 0; i < m_toAdd.size(); ++i) {
            // m_toAdd holds no two case-folded texts alike, so the first match in m_entries is the
            // entry itself.
            const qsizetype at = m_entries.indexOf(m_toAdd[i]);
            // A name that is still not found keeps id 0 through the assignment below and is
            // reported.
            if (!added[i]) {
                m_notFound << m_toAdd[i];
            } else if (seenRows.contains(added[i])) {
                m_duplicated << m_toAdd[i];
                m_entries.removeAt(at);
                m_ids.removeAt(at);
                continue;
            } else {
                seenRows.insert(added[i]);
            }
            m_ids[at] = added[i];
        }
        m_toAdd.clear();
        m_count = m_entries.size();
    }

    // The owner's links are replaced as a whole: all are deleted, then one insert writes a row for
    // each non-zero id. With no ids, the owner ends with no links.
    if (!RunSQL(sql,
                QStringLiteral("DELETE FROM ") + m_linkTable + QStringLiteral(" WHERE ") +
                    m_ownerColumn + u'=' + QString::number(ownerKey),
                nullptr, error))
        return false;
    QStringList rows;
    for (const qint64 id : std::as_const(m_ids))
        if (id)
            rows << u'(' + QString::number(ownerKey) + u',' + QString::number(id) + u')';
    if (rows.isEmpty())
        return true;
    return RunSQL(sql,
                  QStringLiteral("INSERT INTO ") + m_linkTable + QStringLiteral(" (") +
                      m_ownerColumn + u',' + m_memberColumn + QStringLiteral(") VALUES ") +
                      rows.join(u','),
                  nullptr, error);
}

bool CSQLEditListCore::Complete(CxSQL* sql, const QString& prefix, int limit, QStringList* texts,
                                QString* error) const {
    texts->clear();
    if (!HasKeyColumn())
        return FailWith(error, QStringLiteral("CSQLEditListCore::Complete: no key column"));
    // The typed beginning is matched literally: LIKE's own wildcards and its
    // escape character lose their meaning.
    QString pattern = prefix;
    // The backslash is doubled first, so the escapes added for % and _ are not doubled in turn.
    // For example, "a_b" becomes the pattern "a\_b%".
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    CxResult r;
    // A negative limit becomes 0, which returns no names.
    if (!RunSQL(sql,
                QStringLiteral("SELECT DISTINCT ") + m_lookup.textColumn +
                    QStringLiteral(" FROM ") + m_lookup.table + QStringLiteral(" WHERE ") +
                    LookupCondition() + QStringLiteral(" AND ") + m_lookup.textColumn +
                    QStringLiteral(" LIKE ") + SafeSQL(pattern + u'%') +
                    QStringLiteral(" ORDER BY ") + m_lookup.textColumn + QStringLiteral(" LIMIT ") +
                    QString::number(qMax(0, limit)),
                &r, error))
        return false;
    while (r.FetchRow())
        *texts << r.SFieldValue(0);
    return true;
}
