/*
 * Implements the change counts' reads, comparisons and registration, and a process-wide registry
 * of the CxDataReads noters. The registry is a mutex-guarded multi-hash from connection to living
 * noters. An atomic count of noters lets Note return without locking while none lives. Note
 * tokenizes each statement once and adds its lower-cased names to every noter of that connection.
 */
#include "data_changes.h"

#include "framework/core/sql/sql_lexer.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"

#include <QCryptographicHash>
#include <QMutex>
#include <algorithm>
#include <atomic>

namespace {
// Guards g_reads and also every noter's m_names, which Names reads under it.
QMutex g_readsMutex;
QMultiHash<const CxSQL*, CxDataReads*> g_reads;
// Whether any connection is noted: most statements need no lock to know.
std::atomic<int> g_readers{0};
} // namespace

// Case-insensitive. An empty name, "_cache_" tables, the counts' own table and "watchdog" are not
// counted.
bool IsCountedTable(const QString& table) {
    const QString lower = table.toLower();
    return !lower.isEmpty() && !lower.startsWith(QLatin1String("_cache_")) &&
           lower != QLatin1String(kDataChangesTable) && lower != QLatin1String("watchdog");
}

bool ReadDataChangeCounts(CxSQL* sql, DataChangeCounts* counts, QString* error) {
    CxResult res;
    if (!RunSQL(
            sql,
            QStringLiteral("SELECT cTable,nCount FROM %1").arg(QLatin1String(kDataChangesTable)),
            &res, error))
        return false;
    // Cleared only after the read succeeded, so a failure leaves *counts as it was.
    counts->clear();
    while (res.FetchRow())
        counts->insert(res.SFieldValue(0).toLower(), res.SFieldValue(1).toLongLong());
    return true;
}

QStringList ChangedTables(const DataChangeCounts& before, const DataChangeCounts& after,
                          const QSet<QString>& tables) {
    const QString any = QString::fromLatin1(kAnyDataChange);
    QStringList changed;
    for (const QString& table : tables) {
        // Example: before holds no "orders" and "*"=100, and after has "*"=101, so "orders" is
        // compared by "*" and listed. A key missing from after also lists the table. When "*" is
        // absent from before as well, -1 is compared.
        const QString key = before.contains(table) ? table : any;
        if (!after.contains(key) || after.value(key) != before.value(key, -1))
            changed << table;
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

// Names are lower-cased and rows sorted before one INSERT IGNORE, so a table that already has a
// count keeps it.
bool RegisterDataChangeTables(CxSQL* sql, const QSet<QString>& tables, QString* error) {
    QStringList rows;
    for (const QString& table : tables)
        if (IsCountedTable(table))
            rows << QStringLiteral("(%1,%2)").arg(SafeSQL(table.toLower()),
                                                  QLatin1String(kDataChangeFirstValue));
    if (rows.isEmpty())
        return true;
    rows.sort();
    const CxSQLWrites writes(sql, {QString::fromLatin1(kDataChangesTable)});
    // A build's session reads committed data, at which a server that logs
    // statements refuses a write to an InnoDB table (error 1665): the rows
    // go in at the server's usual isolation, and the session's comes back.
    CxResult isolation;
    if (!RunSQL(sql, QStringLiteral("SELECT @@SESSION.tx_isolation"), &isolation, error) ||
        !isolation.FetchRow())
        return false;
    const QString was = isolation.SFieldValue(0);
    // Matches both READ-COMMITTED and READ-UNCOMMITTED.
    const bool committedReads = was.startsWith(QLatin1String("READ-"));
    if (committedReads &&
        !RunSQL(sql, QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"),
                nullptr, error))
        return false;
    const bool done = RunSQL(sql,
                             QStringLiteral("INSERT IGNORE INTO %1 (cTable,nCount) VALUES ")
                                     .arg(QLatin1String(kDataChangesTable)) +
                                 rows.join(u','),
                             nullptr, error);
    // Restored whether the insert succeeded or not; the insert's outcome is what returns.
    if (committedReads)
        sql->ExecuteCleanup(QStringLiteral("SET SESSION tx_isolation=") + SafeSQL(was));
    return done;
}

// Hashes the sorted "table=count" pairs joined by ';' with MD5. Example: {"a":5,"*":9} hashes
// "a=5" and leaves "*" out, while {"*":9} alone hashes "*=9".
QString DataMoment(const DataChangeCounts& counts) {
    QStringList parts;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.key() != QLatin1String(kAnyDataChange))
            parts << it.key() + u'=' + QString::number(it.value());
    // Before any build read a table: the counts' table itself, by the count
    // of every change (a table made anew starts from another number).
    if (parts.isEmpty())
        parts << QString::fromLatin1(kAnyDataChange) + u'=' +
                     QString::number(counts.value(QString::fromLatin1(kAnyDataChange)));
    parts.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(u';').toUtf8(), QCryptographicHash::Md5).toHex());
}

// A ROWID column marks the earlier layout, and that table is dropped. Creation and the start row
// then both tolerate what already exists.
bool EnsureDataChangeTable(CxSQL* sql, QString* error) {
    const CxSQLWrites writes(sql, {QString::fromLatin1(kDataChangesTable)});
    // A table of an earlier layout (one count for all tables) gives way.
    CxResult layout;
    if (!RunSQL(
            sql,
            QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                           "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='%1' AND COLUMN_NAME='ROWID'")
                .arg(QLatin1String(kDataChangesTable)),
            &layout, error))
        return false;
    if (layout.FetchRow() && layout.SFieldValue(0).toInt() > 0 &&
        !RunSQL(sql, QStringLiteral("DROP TABLE %1").arg(QLatin1String(kDataChangesTable)), nullptr,
                error))
        return false;
    return RunSQL(sql, QString::fromLatin1(kDataChangesCreate), nullptr, error) &&
           RunSQL(sql, QString::fromLatin1(kDataChangesStart), nullptr, error);
}

// Registers itself by address, which is why copying is deleted; the destructor removes that same
// entry.
CxDataReads::CxDataReads(CxSQL* sql) : m_sql(sql) {
    QMutexLocker lock(&g_readsMutex);
    g_reads.insert(m_sql, this);
    ++g_readers;
}

CxDataReads::~CxDataReads() {
    QMutexLocker lock(&g_readsMutex);
    g_reads.remove(m_sql, this);
    --g_readers;
}

QSet<QString> CxDataReads::Names() const {
    QMutexLocker lock(&g_readsMutex);
    return m_names;
}

void CxDataReads::Note(const CxSQL* sql, const QString& statement) {
    // Lets statements skip the lock entirely while no noter lives anywhere.
    if (g_readers.load() == 0)
        return;
    {
        QMutexLocker lock(&g_readsMutex);
        if (!g_reads.contains(sql))
            return;
    }
    // Tokenizing runs outside the lock; only the merge below holds it.
    QSet<QString> names;
    for (const CxSQLToken& token : SQLTokens(statement))
        if (token.IsName())
            names.insert(token.text.toLower());
    QMutexLocker lock(&g_readsMutex);
    // Equal keys sit together in the multi-hash, so walking from find while the key matches
    // reaches every noter of this connection.
    for (auto it = g_reads.find(sql); it != g_reads.end() && it.key() == sql; ++it)
        (*it)->m_names.unite(names);
}
