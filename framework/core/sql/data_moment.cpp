#include "data_moment.h"

#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"

#include <algorithm>

namespace {
// The name a table is copied under before it takes the table's own.
QString CopyName(int index) {
    return QStringLiteral("_kf_copy_%1").arg(index);
}
} // namespace

CxDataMoment::CxDataMoment(CxSQL* sql) : m_sql(sql) {}

CxDataMoment::~CxDataMoment() {
    DropCopies();
}

bool CxDataMoment::BeginLive(QString* error) {
    return ReadDataChangeCounts(m_sql, &m_begun, error);
}

bool CxDataMoment::CountedBaseTables(QSet<QString>* tables, QString* error) {
    CxResult res;
    if (!RunSQL(m_sql, QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"), &res,
                error))
        return false;
    tables->clear();
    while (res.FetchRow()) {
        const QString name = res.SFieldValue(0).toLower();
        if (IsCountedTable(name) && !name.startsWith(QLatin1String("_kf_copy_")))
            tables->insert(name);
    }
    return true;
}

bool CxDataMoment::DropCopies() {
    if (m_copies.isEmpty() && !m_frozen)
        return true;
    if (!m_sql->IsConnected()) {
        // The session went with its temporary tables.
        m_copies.clear();
        m_frozen = false;
        return false;
    }
    QStringList names;
    for (auto it = m_copies.keyBegin(); it != m_copies.keyEnd(); ++it)
        names << SafeSQLName(*it);
    if (m_frozen)
        names << QString::fromLatin1(kDataChangesTable);
    m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + names.join(u','));
    m_copies.clear();
    m_frozen = false;
    return true;
}

bool CxDataMoment::MakeShadowCounts(QString* error) {
    // The counts as they stood when the copies were checked, in place of
    // the live ones: the work tables' marker and hold read them.
    QStringList rows;
    for (auto it = m_begun.begin(); it != m_begun.end(); ++it)
        rows << QStringLiteral("(%1,%2)").arg(SafeSQL(it.key())).arg(it.value());
    const QString table = QString::fromLatin1(kDataChangesTable);
    if (!RunSQL(m_sql,
                QStringLiteral("CREATE TEMPORARY TABLE %1 (cTable VARCHAR(64) NOT NULL PRIMARY "
                               "KEY,nCount BIGINT NOT NULL) ENGINE=Aria")
                    .arg(table),
                nullptr, error))
        return false;
    m_frozen = true;
    return rows.isEmpty() ||
           RunSQL(m_sql, QStringLiteral("INSERT INTO %1 VALUES ").arg(table) + rows.join(u','),
                  nullptr, error);
}

bool CxDataMoment::Freeze(bool* still, QString* error) {
    *still = true;
    // The live counts again: the copies' shadow goes first.
    if (m_frozen) {
        m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") +
                              QString::fromLatin1(kDataChangesTable));
        m_frozen = false;
    }
    // The tables read are counted and known to be tables (End).
    if (!ReadDataChangeCounts(m_sql, &m_begun, error))
        return false;
    QStringList tables(m_read.begin(), m_read.end());
    tables.sort();
    int index = 0;
    for (const QString& table : std::as_const(tables)) {
        ++index;
        const qint64 now = m_begun.value(table, -1);
        auto copied = m_copies.constFind(table);
        if (copied != m_copies.constEnd() && *copied == now)
            continue; // the copy is of the data as they stand
        const QString name = SafeSQLName(table);
        const QString copy = CopyName(index);
        if (copied != m_copies.constEnd()) {
            m_copies.remove(table);
            m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + name);
        }
        // With the table's keys, so the build's joins run as on the table;
        // Aria's, as the build's other temporary tables.
        if (!RunSQL(m_sql, QStringLiteral("CREATE TEMPORARY TABLE %1 LIKE %2").arg(copy, name),
                    nullptr, error) ||
            !RunSQL(m_sql, QStringLiteral("ALTER TABLE %1 ENGINE=Aria").arg(copy), nullptr,
                    error) ||
            !RunSQL(m_sql, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(copy, name),
                    nullptr, error) ||
            !RunSQL(m_sql, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copy, name), nullptr,
                    error)) {
            m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copy);
            return false;
        }
        m_copies.insert(table, now);
    }
    // One moment: no copied table changed while the copies were made.
    DataChangeCounts after;
    if (!ReadDataChangeCounts(m_sql, &after, error))
        return false;
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it)
        if (after.value(it.key(), -1) != it.value())
            *still = false;
    m_begun = after;
    return !*still || MakeShadowCounts(error);
}

bool CxDataMoment::End(const QSet<QString>& names, QStringList* changed, QString* error) {
    changed->clear();
    const DataChangeCounts begun = m_begun;
    if (m_frozen) {
        m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") +
                              QString::fromLatin1(kDataChangesTable));
        m_frozen = false;
    }
    QSet<QString> base;
    if (!CountedBaseTables(&base, error))
        return false;
    QSet<QString> read = base;
    read.intersect(names);
    m_read.unite(read);
    // What the copies hold stood still by their making.
    for (auto it = m_copies.keyBegin(); it != m_copies.keyEnd(); ++it)
        read.remove(*it);
    DataChangeCounts now;
    if (!ReadDataChangeCounts(m_sql, &now, error))
        return false;
    *changed = ChangedTables(begun, now, read);
    QSet<QString> uncounted;
    for (const QString& table : std::as_const(read))
        if (!now.contains(table))
            uncounted.insert(table);
    return RegisterDataChangeTables(m_sql, uncounted, error);
}
