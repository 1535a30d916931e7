/*
 * Keeps, per connection, a count of the live CxSQLWrites scopes that announce each upper-cased
 * table name, so nested or overlapping scopes on one connection add up and a table stays announced
 * until the last of them ends. The constructor raises the counts, the destructor lowers them and
 * drops empty entries, and IsAnnounced reads them under the same mutex.
 */
#include "sql_writes.h"

#include <QHash>
#include <QMutex>

namespace {
// Announcements by connection: a connection is used by one thread at a time,
// but each thread may have its own.
QMutex g_lock;
QHash<const CxSQL*, QHash<QString, int>>& Announced() {
    // Allocated and never deleted, so the map stays usable by scopes that end during static
    // destruction.
    static auto* announced = new QHash<const CxSQL*, QHash<QString, int>>;
    return *announced;
}
} // namespace

CxSQLWrites::CxSQLWrites(CxSQL* sql, const QStringList& tables) : m_sql(sql) {
    for (const QString& table : tables)
        m_tables << table.toUpper();
    // A null connection still keeps its names but registers nothing, and its destructor does
    // nothing either.
    if (!m_sql)
        return;
    QMutexLocker lock(&g_lock);
    QHash<QString, int>& announced = Announced()[m_sql];
    for (const QString& table : std::as_const(m_tables))
        ++announced[table];
}

CxSQLWrites::~CxSQLWrites() {
    if (!m_sql)
        return;
    QMutexLocker lock(&g_lock);
    auto connection = Announced().find(m_sql);
    if (connection == Announced().end())
        return;
    for (const QString& table : std::as_const(m_tables)) {
        auto it = connection->find(table);
        // Two scopes announcing "ORDERS" leave a count of 2; the first to end lowers it to 1, and
        // the second erases the entry.
        if (it != connection->end() && --*it <= 0)
            connection->erase(it);
    }
    if (connection->isEmpty())
        Announced().erase(connection);
}

bool CxSQLWrites::IsAnnounced(const CxSQL* sql, const QString& table) {
    const QString name = table.toUpper();
    QMutexLocker lock(&g_lock);
    const auto connection = Announced().constFind(sql);
    if (connection == Announced().constEnd())
        return false;
    for (auto it = connection->cbegin(); it != connection->cend(); ++it) {
        const QString& announced = it.key();
        // The wildcard drops only its trailing '*': "_CACHE_*" matches "_CACHE_SALES", and "*"
        // alone leaves an empty prefix, which every name starts with.
        if (announced == name ||
            (announced.endsWith(u'*') && name.startsWith(QStringView(announced).chopped(1))))
            return true;
    }
    return false;
}

bool CxSQLWrites::Checking() {
    // Read once, at the first call; a later change of the environment is not seen.
    static const bool checking = qEnvironmentVariableIsSet("KELDA_CHECK_WRITES");
    return checking;
}

void CxSQLWrites::Unannounced(const QString& table, const QString& statement) {
    qFatal("A write to the table %s that nobody announced (CxSQLWrites): %s", qPrintable(table),
           qPrintable(statement.left(300)));
}
