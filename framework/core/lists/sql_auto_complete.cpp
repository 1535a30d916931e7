/*
 * Builds and runs look-ups on a table's key and name columns through the table descriptor's select
 * builder. BaseCondition supplies the shared filter: folder-mark and hidden-flag columns must be
 * zero or NULL when pickable, plus the caller's own condition. MatchSQL adds a LIKE prefix and a
 * continuation after a (key, name) pair, ordering by name then key so a page can resume after its
 * last pair. Match, KeyOfText and TextOfKey run their statements on the given connection, or on
 * the base connection when none was given.
 */
#include "sql_auto_complete.h"

#include "framework/core/sql_connection.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/safe_sql.h"

CSQLAutoComplete::CSQLAutoComplete(CxTable* table, CxSQL* sql) : m_table(table), m_sql(sql) {}

CxSQL* CSQLAutoComplete::Connection() const {
    // A null m_sql falls back to the base connection, which is read anew at each call.
    return m_sql ? m_sql : g_pBaseSQLConnection.get();
}

// Each %, _ and backslash gets a backslash in front before the closing % is added and the whole is
// quoted, so a typed "5%_" becomes the pattern 5\%\_% and its wildcards match only themselves.
QString CSQLAutoComplete::LikePrefix(const QString& text) {
    QString escaped;
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return SafeSQL(escaped + u'%');
}

// IFNULL(...,0)=0 treats a NULL mark or hidden flag as unset. The result is empty when nothing
// applies, and callers remove that empty string before joining so no bare AND is left.
QString CSQLAutoComplete::BaseCondition(bool pickable) const {
    QStringList parts;
    if (pickable) {
        if (const CxField* mark = m_table->GetFolderMarkField())
            parts << QStringLiteral("IFNULL(") + m_table->GetFieldSQL(mark) +
                         QStringLiteral(",0)=0");
        if (const CxField* hidden = m_table->FindFieldByFlags(FF_HIDDEN))
            parts << QStringLiteral("IFNULL(") + m_table->GetFieldSQL(hidden) +
                         QStringLiteral(",0)=0");
    }
    if (!m_filter.isEmpty())
        parts << u'(' + m_filter + u')';
    return parts.join(QStringLiteral(" AND "));
}

QList<QPair<qint64, QString>> CSQLAutoComplete::Match(const QString& prefix, int limit,
                                                      const QPair<qint64, QString>* after) const {
    QList<QPair<qint64, QString>> rows;
    CxSQL* sql = Connection();
    const QString statement = MatchSQL(prefix, limit, after);
    // No key or name column, or no connection, gives an empty list; no error is reported.
    if (!sql || statement.isEmpty())
        return rows;
    CxResult res = sql->Execute(statement);
    while (res.FetchRow())
        rows.append({res.SFieldValue(0).toLongLong(), res.SFieldValue(1)});
    return rows;
}

QString CSQLAutoComplete::MatchSQL(const QString& prefix, int limit,
                                   const QPair<qint64, QString>* after) const {
    const CxField* key = m_table ? m_table->GetKeyField() : nullptr;
    const CxField* name = m_table ? m_table->GetNameField() : nullptr;
    if (!key || !name)
        return QString();
    const QString keySQL = m_table->GetFieldSQL(key);
    const QString nameSQL = m_table->GetFieldSQL(name);
    QStringList where{BaseCondition(true)};
    if (!prefix.isEmpty())
        where << nameSQL + QStringLiteral(" LIKE ") + LikePrefix(prefix);
    // Keeps only rows strictly after the pair in the same name-then-key order used in the ORDER
    // BY. For example, after ("Smith", 7) come the other "Smith" rows with keys above 7, then
    // later names. The condition and the ordering must stay in step, or rows are skipped or
    // repeated.
    if (after)
        where << QStringLiteral("(%1>%2 OR (%1=%2 AND %3>%4))")
                     .arg(nameSQL, SafeSQL(after->second), keySQL, QString::number(after->first));
    where.removeAll(QString());
    CxSelectOptions options;
    options.expressions << keySQL << nameSQL;
    options.where = where.join(QStringLiteral(" AND "));
    options.orderBy = nameSQL + u',' + keySQL;
    options.limit = QString::number(limit);
    return m_table->BuildSelect(options);
}

bool CSQLAutoComplete::KeyOfText(const QString& text, qint64* key, QString* error) const {
    *key = -1;
    const CxField* keyField = m_table ? m_table->GetKeyField() : nullptr;
    const CxField* name = m_table ? m_table->GetNameField() : nullptr;
    // Blank text is not a failure: it answers true with *key left at -1.
    if (!keyField || !name || text.trimmed().isEmpty())
        return true;
    CxSelectOptions options;
    options.expressions << m_table->GetFieldSQL(keyField);
    // pickable is false so that hidden rows are found; only the folder mark is added back below.
    QStringList where{BaseCondition(false),
                      m_table->GetFieldSQL(name) + u'=' + SafeSQL(text.trimmed())};
    // A folder is never a value, even when its name is typed in full.
    if (const CxField* mark = m_table->GetFolderMarkField())
        where << QStringLiteral("IFNULL(") + m_table->GetFieldSQL(mark) + QStringLiteral(",0)=0");
    where.removeAll(QString());
    options.where = where.join(QStringLiteral(" AND "));
    // With duplicate names, ordering by key with a limit of 1 gives the lowest key.
    options.orderBy = m_table->GetFieldSQL(keyField);
    options.limit = QStringLiteral("1");
    CxResult res;
    if (!RunSQL(Connection(), m_table->BuildSelect(options), &res, error))
        return false;
    if (res.FetchRow())
        *key = res.SFieldValue(0).toLongLong();
    return true;
}

QString CSQLAutoComplete::TextOfKey(qint64 key) const {
    CxSQL* sql = Connection();
    const CxField* keyField = m_table ? m_table->GetKeyField() : nullptr;
    const CxField* name = m_table ? m_table->GetNameField() : nullptr;
    if (!sql || !keyField || !name)
        return QString();
    CxSelectOptions options;
    options.expressions << m_table->GetFieldSQL(name);
    options.where = m_table->GetFieldSQL(keyField) + u'=' + QString::number(key);
    options.defaultOrder = false;
    CxResult res = sql->Execute(m_table->BuildSelect(options));
    if (!res.FetchRow())
        return QString();
    QString text = res.SFieldValue(0);
    // A NULL name becomes an empty text, so a null return means only that no row has the key.
    return text.isNull() ? QStringLiteral("") : text;
}
