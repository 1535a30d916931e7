#pragma once
// The reports stored for the same service point and date as a report about
// to be saved, and whether each holds the same cells. The checksum of a
// report (daily_report_crc.h) folds its cells in their row order, so a day
// loaded again with its rows sorted, or corrected, has another checksum; a
// sheet loaded from a file is therefore also compared by its content before
// it is saved: the same (item, client, count) cells, whatever their rows and
// sheets. Only reads; the caller asks the user before its save begins.
#include "daily_report_store.h"

#include <QList>

class CxSQL;

struct CSameDayReport {
    qint64 id = 0;
    bool sameCells = false; // the same cells as the report to be saved
    QString comment;
};

// The other reports (not folders) of header's service point and date,
// oldest first, each compared with the visits sheets of pages. False when a
// statement fails, or when a sheet is refused as the save would refuse it
// (*refusal; the save then says so itself).
bool FindSameDayReports(CxSQL* sql, const CDailyReportHeader& header,
                        const QList<CDailyReportPage>& pages, QList<CSameDayReport>* found,
                        CDiaryVerdict* refusal, QString* error);
