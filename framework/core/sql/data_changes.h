#pragma once
// The count of the changes of the data the reports are made from: a one-row
// table whose counter the connection moves, in the same transaction and just
// before its COMMIT, whenever a statement changed one of those tables. A
// report build reads it before its first statement and after its last: an
// unchanged count means that every statement between read the data of one
// moment. Local to its database: no backup, restore or exchange package
// carries it.
#include <QString>

class CxSQL;

inline constexpr char kDataChangesTable[] = "datachanges";

// Reads the count (a plain read: a save under way waits for nothing, and
// its change is not counted until it is committed); false, with the reason
// in *error, when it cannot be read.
[[nodiscard]] bool ReadDataChangeCount(CxSQL* sql, qint64* count, QString* error = nullptr);
