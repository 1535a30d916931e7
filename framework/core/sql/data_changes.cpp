#include "data_changes.h"

#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"

bool ReadDataChangeCount(CxSQL* sql, qint64* count, QString* error) {
    CxResult res;
    if (!RunSQL(sql,
                QStringLiteral("SELECT nCount FROM %1 WHERE ROWID=1")
                    .arg(QLatin1String(kDataChangesTable)),
                &res, error))
        return false;
    // A counter never moved may have no row yet.
    *count = res.FetchRow() ? res.SFieldValue(0).toLongLong() : 0;
    return true;
}

bool EnsureDataChangeTable(CxSQL* sql, QString* error) {
    const CxSQLWrites writes(sql, {QString::fromLatin1(kDataChangesTable)});
    return RunSQL(sql, QString::fromLatin1(kDataChangesCreate), nullptr, error) &&
           RunSQL(sql, QString::fromLatin1(kDataChangesStart), nullptr, error);
}
