#pragma once
// The data tables whose changes are counted in `watchdog` and announced to
// every running copy.
#include <QStringList>

class CxSQL;

QStringList WatchedDataTables();
// The data tables the report work tables are made from. A change of one of
// them drops the work tables and moves the data-change counter (the table
// kDataChangesTable). The towns and organisations the reports group by are
// read by each report as it runs, never kept in a work table.
QStringList WorkTableSourceTables();
// Registers every data table with the connection's change watcher.
void RegisterWatchedTables(CxSQL* sql);
