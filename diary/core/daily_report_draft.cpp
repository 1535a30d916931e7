/*
 * Builds the single visits sheet of a draft. CVisitsSheetStore::Build first lays out the stored
 * cells. Kept rows are then inserted at their NPP positions, columns are added for refused items
 * that are missing, and refused texts are placed in their cells. The local rows list mirrors the
 * sheet's row order by NPP, and every later step looks positions up in it. A failing directory
 * read stops the build before draft->sheets is replaced.
 */
#include "daily_report_draft.h"

#include <algorithm>

bool MakeDraftSheets(CxSQL* sql, CDailyReportDraft* draft, QStringList* notes, QString* error) {
    CVisitsSheet sheet;
    if (!CVisitsSheetStore::Build(sql, draft->visits, {}, &sheet, notes, error))
        return false;
    // The sheet's rows stand in NPP order, one per NPP of the cells.
    QList<qint64> rows;
    for (const CVisitsSheetCell& cell : draft->visits)
        rows << cell.npp;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<CVisitsSheetCell> kept = draft->keptRows;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.npp < b.npp; });
    for (const CVisitsSheetCell& row : kept) {
        // With rows at NPP {2,5}, a kept row with NPP 3 gets position 1 and lands between them. An
        // NPP equal to an existing one is inserted before it.
        const auto at = std::lower_bound(rows.begin(), rows.end(), row.npp);
        const int position = int(at - rows.begin());
        rows.insert(at, row.npp);
        sheet.InsertRows(position, 1);
        // A client id of -1, meaning not found, is stored as 0 and keeps its code.
        sheet.SetClient(position, qMax<qint64>(0, row.clientId), row.clientCode);
    }
    QList<qint32> items = sheet.Items();
    bool more = false;
    for (const qint32 item : draft->refusedItems) {
        if (!items.contains(item)) {
            items << item;
            more = true;
        }
    }
    if (more && !UpdateSheetColumns(sql, &sheet, items, notes, error))
        return false;
    for (const CDraftRefusedCell& cell : draft->refusedCells) {
        const auto at = std::lower_bound(rows.cbegin(), rows.cend(), cell.npp);
        const int column = sheet.FindColumn(cell.column);
        // A refused cell whose NPP has no row, or whose column is absent, is dropped without a
        // note.
        if (at != rows.cend() && *at == cell.npp && column >= 0)
            sheet.SetRefusedText(int(at - rows.cbegin()), column, cell.text, cell.why);
    }
    draft->sheets = {sheet};
    return true;
}
