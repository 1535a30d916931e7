#pragma once
// A daily report made outside the form (read from a filled spreadsheet
// sheet) and not stored yet: the form opens it as a new, unsaved report and
// writes it only when the user saves, in the form's own transaction; closing
// the form leaves the database as it was.
#include "daily_report_header.h"
#include "sheet_columns.h"
#include "visits_sheet.h"
#include "visits_sheet_store.h"

#include <QList>
#include <QString>
#include <QStringList>

class CxSQL;

// A value of the file that could not be taken as it stands: it stands in its
// cell as the file held it, refused for its reason, so that the report is not
// saved without it until the user mends or clears the cell.
struct CDraftRefusedCell {
    qint64 npp = 0;         // the row, as the cells number theirs
    CSheetColumnKey column; // the item, and the consultation's kind (-1: a count)
    QString text;           // what the cell showed
    QString why;            // the refusal, as the cell's tip and the save say it
};

struct CDailyReportDraft {
    // The header; header.groupId is the journal folder the report goes into.
    CDailyReportHeader header;
    // The cells of the report's first visits sheet as they would be stored
    // (a client not found in the register has client -1 and keeps its code).
    QList<CVisitsSheetCell> visits;
    // Rows of the file none of whose values could be taken as typed (each
    // refused with its message): they stay in the sheet, empty, so that the
    // user sees them (item and count 0).
    QList<CVisitsSheetCell> keptRows;
    // Items a refused value stood under: their columns stay in the sheet even
    // when no other value fills them.
    QList<qint32> refusedItems;
    // The refused values, each in its row (a row of visits or a kept row).
    QList<CDraftRefusedCell> refusedCells;
    // The visits sheets the form shows, numbered from 0 (MakeDraftSheets
    // lays out the first from visits).
    QList<CVisitsSheet> sheets;
    // What the import refused or doubted while reading the report, each
    // naming its file, sheet, row and column: the form lists them.
    QStringList warnings;
    // Where the report came from (the file's full path and the worksheet's
    // name); empty when typed.
    QString source;
    QString sheet;
};

// Lays out draft->sheets as one visits sheet of draft->visits, columns in
// the order the items are met, the kept rows in their places (by NPP), the
// columns of the refused items after the others and the refused values in
// their cells. Fails only when the directory cannot be read.
bool MakeDraftSheets(CxSQL* sql, CDailyReportDraft* draft, QStringList* notes, QString* error);
