#pragma once
// A daily report as the form opens and saves it: the header (dailyreport) and
// its numbered sheets, visits sheets (dailyvisits, dailyvisitssubhdr) and
// redirections sheets (dailyredirects). Sheet numbers are counted across both
// kinds: a new sheet of either kind takes the highest number plus one.
//
// The form saves through SaveDailyReport, which runs one transaction:
// 1. the header is checked (nothing is written when it is refused); the
//    report's rows, locked, must still be as the form loaded them (another
//    copy of the program may have saved the report meanwhile);
// 2. the header row is inserted or updated, its checksum cleared; a delete
//    removes the report's sheet rows and the header instead, and refuses a
//    row that other rows name as their folder;
// 3. each opened sheet is saved in tab order (a sheet the user never opened
//    keeps its rows as stored); the first refusal stops the save;
//    a report the save replaces is removed;
// 4. the checksums of the reports without one are computed (the saved one
//    among them);
// 5. COMMIT; any failure or refusal rolls everything back.
// When other reports carry the checksum the report gets, the form's question
// decides (never for a delete). The steps run once, in one transaction; only
// when they find such reports is it rolled back, the question asked, and on
// "yes" the steps run again, refused when more such reports have come
// meanwhile (key kSimilarReportMeanwhileKey). No question is ever asked
// while a transaction is open or a row is held. A report another copy
// deleted is refused with the key kReportGoneKey (the form offers to save it
// as a new report).
#include "daily_report_header.h"
#include "diary_verdict.h"
#include "framework/core/record/rows_fingerprint.h"

#include <QList>
#include <functional>

class CxSQL;
class CVisitsSheet;
struct CRedirectionsSheet;

enum class EDiarySheetKind { Visits, Redirections };

// The sheets a stored report has, as the form's tabs show them: all visits
// sheets, then all redirections sheets, each in number order.
struct CDailyReportSheets {
    QList<int> visits;
    QList<int> redirections;
    int highest = -1; // the highest sheet number of either kind; -1 when none
};

// The tab title of a sheet by its place among the report's sheets of its kind
// (from 0): "Визиты" for the first, "Визиты 2" for the second;
// "Переадресация" the same way. Sheet numbers are shared by both kinds, so a
// report's first redirections sheet is sheet 1 and still "Переадресация".
QString DailyReportSheetTitle(EDiarySheetKind kind, int ordinal);

// Reads a report's header and the numbers of its sheets.
bool LoadDailyReport(CxSQL* sql, qint64 reportId, CDailyReportHeader* header,
                     CDailyReportSheets* sheets, QString* error);
// Reads the numbers of a report's sheets.
bool LoadDailyReportSheets(CxSQL* sql, qint64 reportId, CDailyReportSheets* sheets, QString* error);

// The rows a stored report consists of, as a form guards them: the header
// (its checksum aside: every copy's save computes missing ones), the visits
// cells, the sheets' column layouts and the redirections.
QList<CxGuardedRows> DailyReportGuardedRows(qint64 reportId);

// The key of the refusal of a save after whose duplicate question another
// report like it was stored.
inline constexpr char kSimilarReportMeanwhileKey[] = "msgSimilarReportMeanwhile";

// The key of the refusal of a save over a report another copy changed.
inline constexpr char kReportChangedMeanwhileKey[] = "msgReportChangedMeanwhile";

// The key of the refusal of a save of a report that is no longer stored.
inline constexpr char kReportGoneKey[] = "msgReportGone";

// An opened sheet of the form.
struct CDailyReportPage {
    int number = 0;
    const CVisitsSheet* visits = nullptr;             // a visits sheet, or
    const CRedirectionsSheet* redirections = nullptr; // a redirections sheet
    int ordinal = 0; // its place among the report's sheets of its kind: its title
};

// Where a cell of a sheet stands, as messages name it: "«Визиты», строка 3
// (АБВ0190Ч), «Шприц 2мл»" (the row's client code as typed, the column when
// it is not the client column; -1 leaves either out), "«Переадресация»,
// «Консультация, юрист»".
QString DailyReportCellPlace(const CDailyReportPage& page, int row, int column);

// The first cell of the sheets whose value no sheet can store as it stands
// (a count with a fraction, too large, or negative where counts take no
// sign), with its sheet, row and column, its place as title: the form shows
// it before it asks anything about the report. ok when there is none.
CDiaryVerdict CheckDailyReportCells(const QList<CDailyReportPage>& pages);

// The first thing the save would refuse in the opened visits sheets once it
// reads the register (a client code that names no client, a count in a row
// without a client, the sheet's service), found by reading alone: no
// transaction opens and nothing is held, so the form shows it, at its cell
// and with its place as title, before it asks anything. False when refused
// (*refusal) or when a statement fails (*error).
[[nodiscard]] bool CheckDailyReportSheets(CxSQL* sql, const QList<CDailyReportPage>& pages,
                                          CDiaryVerdict* refusal, QString* error);

enum class EDailyReportAction { Insert, Update, Delete };

struct CDailyReportSave {
    EDailyReportAction action = EDailyReportAction::Update;
    CDailyReportHeader header; // header.rowId names the report to update or delete
    QList<CDailyReportPage> pages;
    // Asked, with no transaction open, when `others` other reports carry
    // the checksum the report gets ("Похожая ведомость уже имеется в базе
    // данных, вы уверены, что хотите сохранить эту ведомость?"): true saves
    // all the same. Without it the save goes on (and no trial runs).
    std::function<bool(qint64 others)> confirmDuplicate;
    // A report this one replaces (a day loaded again from its corrected
    // sheet), removed in the same transaction once this one is written; 0:
    // none.
    qint64 replaces = 0;
    // The report's rows as the form loaded them (DailyReportGuardedRows):
    // when they changed since, the save is refused (key
    // kReportChangedMeanwhileKey). Null or not taken: not checked.
    const CxRowsFingerprint* loaded = nullptr;
    // Receives, after a save that is not a delete, the fingerprint of the
    // rows as saved, taken before the COMMIT.
    CxRowsFingerprint* stored = nullptr;
};

// The question the form asks through confirmDuplicate.
QString DuplicateReportQuestion();

// Saves as described above; *reportId gets the report's ROWID. Answers false
// when refused (*refusal: the field, or the sheet with its row and column),
// when a statement fails (*error), or when the user declined the duplicate
// question (neither set). Nothing of the save remains after false.
[[nodiscard]] bool SaveDailyReport(CxSQL* sql, const CDailyReportSave& save, qint64* reportId,
                                   CDiaryVerdict* refusal, QString* error);
