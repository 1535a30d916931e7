#pragma once
// Every table's checksum in one text, for tests that must show a failed or
// stopped run left a database exactly as it was: equal before and after
// means nothing stored changed. The data-change count is left out: it is
// bookkeeping that a change undone or a write of the same values may move,
// and a move only makes a report build again.
#include "framework/core/sql/data_changes.h"
#include "framework/core/table/safe_sql.h"
#include "test_database.h"

#include <QStringList>

inline QString TableFingerprint(const TestDatabase& db) {
    CxResult tables = db.Exec(QStringLiteral("SHOW TABLES"));
    QStringList names;
    while (tables.FetchRow())
        if (tables.SFieldValue(0).compare(QLatin1String(kDataChangesTable), Qt::CaseInsensitive))
            names << QStringLiteral("%1").arg(SafeSQLName(tables.SFieldValue(0)));
    return db.Rows(QStringLiteral("CHECKSUM TABLE ") + names.join(u','));
}
