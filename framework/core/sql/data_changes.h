#pragma once
// The count of the changes of the data the reports are made from: a one-row
// table whose counter the connection moves, in the same transaction and just
// before its COMMIT, whenever a statement changed rows of one of those
// tables. A report build reads it before its first statement and after its
// last: an unchanged count means that every statement between read the data
// of one moment.
//
// The count is the program's own bookkeeping, as the report work tables
// are, not part of the schema: the program makes its table at start, and
// the connection makes it again when a read or a save finds it gone (an
// earlier version's restore drops it). A table made anew starts from the
// time of its making in microseconds, a number no earlier count of the
// database reached, so a build or a work table of the count before never
// takes the new one for its own. Local to its database: no backup, restore
// or exchange package carries it.
#include <QString>

class CxSQL;

inline constexpr char kDataChangesTable[] = "datachanges";
// Makes the table and its row when missing.
inline constexpr char kDataChangesCreate[] =
    "CREATE TABLE IF NOT EXISTS datachanges (ROWID INT NOT NULL,nCount BIGINT NOT NULL DEFAULT "
    "0,PRIMARY KEY (ROWID)) ENGINE=InnoDB DEFAULT CHARSET=utf8";
inline constexpr char kDataChangesStart[] = "INSERT IGNORE INTO datachanges (ROWID,nCount) VALUES "
                                            "(1,CAST(UNIX_TIMESTAMP(NOW(6))*1000000 AS SIGNED))";

// Reads the count (a plain read: a save under way waits for nothing, and
// its change is not counted until it is committed); false, with the reason
// in *error, when it cannot be read.
[[nodiscard]] bool ReadDataChangeCount(CxSQL* sql, qint64* count, QString* error = nullptr);
// Makes the count's table when the database lacks it (the program's start);
// false, with the reason in *error, when the server refused.
[[nodiscard]] bool EnsureDataChangeTable(CxSQL* sql, QString* error = nullptr);
