/*
 * Compares the report about to be saved with the other reports of its service point and date by
 * their visit cells. The (item, client, count) triples of every visits page are gathered and
 * sorted. Each other report's dailyvisits rows are sorted the same way and compared, so row order
 * and the split into sheets do not matter.
 */
#include "same_day_reports.h"

#include "diary_sql.h"
#include "visits_sheet_store.h"

#include "framework/core/sql_connection.h"

#include <algorithm>
#include <tuple>

namespace {
using CellKey = std::tuple<qint64, qint64, qint64>; // item, client, count

void SortCells(QList<CellKey>* cells) {
    std::sort(cells->begin(), cells->end());
}
} // namespace

bool FindSameDayReports(CxSQL* sql, const CDailyReportHeader& header,
                        const QList<CDailyReportPage>& pages, QList<CSameDayReport>* found,
                        CDiaryVerdict* refusal, QString* error) {
    found->clear();
    // With no valid date or no service point there is nothing to match: found stays empty, and
    // that is a success.
    if (!header.date.isValid() || header.workPlace <= 0)
        return true;
    QList<CellKey> cells;
    for (const CDailyReportPage& page : pages) {
        if (!page.visits)
            continue;
        QList<CVisitsSheetCell> sheetCells;
        if (!CVisitsSheetStore::Cells(sql, *page.visits, &sheetCells, refusal, error))
            return false;
        for (const CVisitsSheetCell& c : sheetCells)
            cells.append({c.item, c.clientId, c.count});
    }
    SortCells(&cells);

    CxResult r;
    if (!RunSQL(sql,
                QStringLiteral("SELECT ROWID,cComment FROM dailyreport WHERE bIsFolder=0 AND "
                               "nWorkPlace=%1 AND dDate='%2' AND ROWID<>%3 ORDER BY ROWID")
                    .arg(header.workPlace)
                    .arg(header.date.toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(header.rowId),
                &r, error))
        return false;
    while (r.FetchRow())
        found->append({r.LFieldValue(0), false, r.SFieldValue(1)});
    for (CSameDayReport& report : *found) {
        CxResult v;
        if (!RunSQL(sql,
                    QStringLiteral("SELECT nItem,nClientID,nCount FROM dailyvisits WHERE "
                                   "nReportID=%1")
                        .arg(report.id),
                    &v, error))
            return false;
        QList<CellKey> stored;
        while (v.FetchRow())
            stored.append({v.LFieldValue(0), v.LFieldValue(1), v.LFieldValue(2)});
        SortCells(&stored);
        // The whole sorted lists are compared, duplicates included: a triple that appears twice on
        // one side and once on the other makes the reports differ.
        report.sameCells = stored == cells;
    }
    return true;
}
