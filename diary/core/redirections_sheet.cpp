/*
 * Loads and saves the redirections sheet. Load reads the stored dailyredirects rows with their
 * item names; when there are none, it builds one row for each item and kind from the directory.
 * Save checks every count first, then deletes the sheet's rows and inserts the lines whose count
 * is not 0, each with the report's region. Any refusal returns before the DELETE, so a refused
 * save leaves the stored rows as they were.
 */
#include "redirections_sheet.h"

#include "cell_number.h"
#include "diary_sql.h"
#include "framework/core/sql_writes.h"
#include "sheet_materials.h"
#include "visits_sheet.h"

namespace {
// The order in which a new sheet lists the kinds of an item.
constexpr qint32 kNewSheetFlags[] = {2, 8, 16, 4, 32, 64};
// The count column of the sheet's grid (column 0 is the line's text).
constexpr int kCountColumn = 1;
} // namespace

QString CRedirectionRow::Caption() const {
    return itemName + QLatin1Char('\n') + flagText;
}

QString CRedirectionRow::Refusal() const {
    return TypedCountRefusal(count, true);
}

bool CRedirectionsSheetStore::Load(CxSQL* sql, qint64 reportId, int sheetNo,
                                   CRedirectionsSheet* sheet, QString* error) {
    // Rows are cleared first, so a failed statement leaves the sheet with no rows: the second
    // query runs only when the first found none.
    sheet->rows.clear();
    CxResult r;
    if (!RunSQL(sql,
                QStringLiteral(
                    "SELECT dailyredirects.nCount,dailyredirects.nItem,"
                    "dailyredirects.nConsultKey,dir.cString FROM dailyredirects LEFT JOIN "
                    "dir ON dir.ROWID=dailyredirects.nItem WHERE dailyredirects.nReportID=%1 "
                    "AND dailyredirects.nVedID=%2 ORDER BY dir.nSortCode,dir.cString,"
                    "dailyredirects.nItem,dailyredirects.nConsultKey")
                    .arg(reportId)
                    .arg(sheetNo),
                &r, error))
        return false;
    while (r.FetchRow()) {
        CRedirectionRow row;
        row.count = r.SFieldValue(0);
        row.item = qint32(r.LFieldValue(1));
        row.flag = qint32(r.LFieldValue(2));
        row.itemName = r.SFieldValue(3);
        row.flagText = ConsultationFlagText(row.flag);
        sheet->rows.append(row);
    }
    if (!sheet->rows.isEmpty())
        return true;

    // Only items of the materials directory: rows of the other directories
    // share the table, and a folder is no item, whatever their type codes say.
    if (!RunSQL(sql,
                QStringLiteral("SELECT dir.ROWID,IFNULL(dir.nSpecFlags,0),dir.cString FROM dir "
                               "WHERE dir.nDirType=3 AND dir.bIsFolder=0 AND "
                               "IFNULL(dir.bHidden,0)=0 AND dir.nType&458752=458752 AND "
                               "NOT(IFNULL(dir.nSpecFlags,0)&1) ORDER BY dir.nSortCode,"
                               "dir.cString,dir.ROWID"),
                &r, error))
        return false;
    // An item gives one row for each kind in kNewSheetFlags that its nSpecFlags carries, in that
    // array's order. For example, flags 12 (4|8) give a row for 8 and then one for 4. Items with
    // bit 1 set were already left out by the query.
    while (r.FetchRow()) {
        const qint32 flags = qint32(r.LFieldValue(1));
        for (const qint32 flag : kNewSheetFlags) {
            if (!(flags & flag))
                continue;
            CRedirectionRow row;
            row.item = qint32(r.LFieldValue(0));
            row.flag = flag;
            row.itemName = r.SFieldValue(2);
            row.flagText = ConsultationFlagText(flag);
            sheet->rows.append(row);
        }
    }
    return true;
}

bool CRedirectionsSheetStore::Save(CxSQL* sql, qint64 reportId, int sheetNo,
                                   const CRedirectionsSheet& sheet, CDiaryVerdict* refusal,
                                   QString* error) {
    const CxSQLWrites writes(sql, DailyReportTables());
    // The region is read before any row is checked, and a failure there ends the save with nothing
    // deleted.
    qint64 region = 0;
    if (!DiaryReportRegion(sql, reportId, "CDDiaryRedir::Apply", &region, error))
        return false;

    QList<QPair<int, qint32>> counted;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        // "1,5" people is a slip, neither 1 nor 15; a negative count is kept
        // as typed.
        const QString refused = sheet.rows[i].Refusal();
        // The refusal names the row's index and the count column. With a null refusal pointer the
        // save still fails, only without the record.
        if (!refused.isEmpty()) {
            if (refusal)
                *refusal = CDiaryVerdict::Refuse(EDiaryField::SheetCell, refused, QString(), i,
                                                 kCountColumn);
            return false;
        }
        // Counts that read as 0 are left out, so clearing a cell removes its stored row instead of
        // storing a zero.
        const qint32 value = CellNumber(sheet.rows[i].count);
        if (value != 0)
            counted.append({i, value});
    }

    // All of the sheet's stored rows are removed, not only the changed ones. The counted lines are
    // then inserted again in sheet order.
    if (!RunSQL(sql,
                QStringLiteral("DELETE FROM dailyredirects WHERE nReportID=%1 AND nVedID=%2")
                    .arg(reportId)
                    .arg(sheetNo),
                nullptr, error))
        return false;
    CDiaryInsert insert(sql, QStringLiteral("dailyredirects"),
                        {QStringLiteral("nReportID"), QStringLiteral("nVedID"),
                         QStringLiteral("nItem"), QStringLiteral("nConsultKey"),
                         QStringLiteral("nCount"), QStringLiteral("nRegionDataID")});
    for (const auto& [i, value] : counted) {
        const CRedirectionRow& row = sheet.rows[i];
        if (!insert.Add({QString::number(reportId), QString::number(sheetNo),
                         QString::number(row.item), QString::number(row.flag),
                         QString::number(value), QString::number(region)},
                        error))
            return false;
    }
    return insert.Finish(error);
}
