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

qint64 CxDataMoment::CountOf(const DataChangeCounts& counts, const QString& table) {
    // A table without a count of its own moves with any change.
    const auto own = counts.constFind(table);
    return own != counts.constEnd() ? *own : counts.value(QString::fromLatin1(kAnyDataChange), -1);
}

QString CxDataMoment::MomentGuard(const QString& table, qint64 count) const {
    // The table at the count read just before, and every copy made before
    // at the count it was made at: read by the copy's own statement, so at
    // the moment that statement reads its rows.
    QHash<QString, qint64> held;
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it)
        held.insert(m_begun.contains(it.key()) ? it.key() : QString::fromLatin1(kAnyDataChange),
                    it.value());
    held.insert(m_begun.contains(table) ? table : QString::fromLatin1(kAnyDataChange), count);
    QStringList pairs;
    for (auto it = held.begin(); it != held.end(); ++it)
        pairs << QStringLiteral("(%1,%2)").arg(SafeSQL(it.key())).arg(it.value());
    pairs.sort();
    return QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE (cTable,nCount) IN (%2))=%3")
        .arg(QLatin1String(kDataChangesTable), pairs.join(u','))
        .arg(pairs.size());
}

bool CxDataMoment::SmallestFirst(QStringList* tables, QStringList* changing, QString* error) {
    // The server's own figures, close enough to order by.
    CxResult res;
    if (!RunSQL(m_sql,
                QStringLiteral("SELECT LOWER(TABLE_NAME),DATA_LENGTH+INDEX_LENGTH FROM "
                               "information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                               "TABLE_TYPE='BASE TABLE'"),
                &res, error))
        return false;
    QHash<QString, qint64> sizes;
    while (res.FetchRow())
        sizes.insert(res.SFieldValue(0), res.SFieldValue(1).toLongLong());
    const auto smaller = [&sizes](const QString& a, const QString& b) {
        const qint64 sa = sizes.value(a), sb = sizes.value(b);
        return sa != sb ? sa < sb : a < b;
    };
    std::sort(tables->begin(), tables->end(), smaller);
    std::sort(changing->begin(), changing->end(), smaller);
    return true;
}

bool CxDataMoment::DropChangedCopies(bool* dropped, QString* error) {
    *dropped = false;
    if (!ReadDataChangeCounts(m_sql, &m_begun, error))
        return false;
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        if (CountOf(m_begun, it.key()) == it.value()) {
            ++it;
            continue;
        }
        m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") +
                              SafeSQLName(it.key()));
        m_changing.insert(it.key());
        it = m_copies.erase(it);
        *dropped = true;
    }
    return true;
}

bool CxDataMoment::Freeze(bool* still, QString* error) {
    *still = true;
    // The live counts again: the copies' shadow goes first.
    if (m_frozen) {
        m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") +
                              QString::fromLatin1(kDataChangesTable));
        m_frozen = false;
    }
    // A copy made before whose table has not changed since is of the data
    // as they stand; the others go.
    bool dropped = false;
    if (!DropChangedCopies(&dropped, error))
        return false;
    QStringList tables, changing;
    for (const QString& table : std::as_const(m_read))
        if (!m_copies.contains(table))
            (m_changing.contains(table) ? changing : tables) << table;
    // The copies are of the moment the last one begins at. Each copy's
    // statement reads its rows at its start, without a lock, and checks in
    // the same statement that its table still stands at the count read just
    // before and that no table copied before has changed since its copy.
    // So a save during the last copy spoils nothing, and a save during an
    // earlier one only when it changes a table copied already. The tables
    // that change while the office works go last, the largest of them last
    // of all: only a save during the short copies between them makes the
    // build try again.
    if ((!tables.isEmpty() || !changing.isEmpty()) && !SmallestFirst(&tables, &changing, error))
        return false;
    tables << changing;
    dropped = false;
    for (const QString& table : std::as_const(tables)) {
        if (table != tables.first() && !DropChangedCopies(&dropped, error))
            return false;
        if (dropped) {
            *still = false;
            return true;
        }
        const qint64 count = CountOf(m_begun, table);
        const QString name = SafeSQLName(table);
        const QString copy = CopyName(++m_copyNames);
        // With the table's keys, so the build's joins run as on the table;
        // Aria's, as the build's other temporary tables.
        CxResult copied;
        if (!RunSQL(m_sql, QStringLiteral("CREATE TEMPORARY TABLE %1 LIKE %2").arg(copy, name),
                    nullptr, error) ||
            !RunSQL(m_sql, QStringLiteral("ALTER TABLE %1 ENGINE=Aria").arg(copy), nullptr,
                    error) ||
            !RunSQL(m_sql,
                    QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE %3")
                        .arg(copy, name, MomentGuard(table, count)),
                    &copied, error)) {
            m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copy);
            return false;
        }
        if (copied.AffectedRows() <= 0) {
            // No row: the table is empty, or a change came before the copy
            // and the check held its rows back. The counts only grow, so
            // counts still those checked mean there was none.
            if (!DropChangedCopies(&dropped, error)) {
                m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copy);
                return false;
            }
            if (dropped || CountOf(m_begun, table) != count) {
                m_changing.insert(table);
                // The copies that stood stay, for the next try.
                m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copy);
                *still = false;
                return true;
            }
        }
        if (!RunSQL(m_sql, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copy, name), nullptr,
                    error)) {
            m_sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copy);
            return false;
        }
        m_copies.insert(table, count);
    }
    // The moment: the counts read before the last copy, at which every
    // copied table stood when that copy began.
    return MakeShadowCounts(error);
}

bool CxDataMoment::Seed(const Office& office, QString* error) {
    QSet<QString> base;
    if (!CountedBaseTables(&base, error))
        return false;
    m_read = office.read;
    m_read.intersect(base);
    m_changing = office.changing;
    m_changing.intersect(m_read);
    return true;
}

bool CxDataMoment::End(const QSet<QString>& names, QStringList* changed, QString* error) {
    changed->clear();
    m_newlyCountedAt.clear();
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
    m_reached = !changed->isEmpty();
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it)
        if (CountOf(now, it.key()) != it.value())
            m_reached = true;
    for (const QString& table : std::as_const(*changed))
        m_changing.insert(table);
    QSet<QString> uncounted;
    for (const QString& table : std::as_const(read))
        if (!now.contains(table))
            uncounted.insert(table);
    if (!RegisterDataChangeTables(m_sql, uncounted, error))
        return false;
    // Every counted change moves "*": none came during the try.
    const QString any = QString::fromLatin1(kAnyDataChange);
    if (!uncounted.isEmpty() && !m_reached && begun.contains(any) &&
        now.value(any) == begun.value(any))
        m_newlyCountedAt = now;
    return true;
}
