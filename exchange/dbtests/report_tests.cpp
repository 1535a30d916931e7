// Tests of the daily reports: references to workers and service points that
// no longer exist, reports in deleted folders, duplicate sort numbers and
// visit rows without their report, client or material.
#include "db/schema/cache_tables.h"
#include "framework/core/dbtest/change_journal.h"
#include "framework/core/tarvik_app.h"
#include "kelda_db_tests.h"

// Registers this file's five tests with the runner, which picks their run order from GetOrder.
IMPLEMENT_DBTEST(CKDDBTest_Worker);
IMPLEMENT_DBTEST(CKDDBTest_WorkPlace);
IMPLEMENT_DBTEST(CKDDBTest_Folders);
IMPLEMENT_DBTEST(CKDDBTest_VisitsNPP);
IMPLEMENT_DBTEST(CKDDBTest_ReportCliTest);

namespace {
// "Ведомость {nomer}/{date}" of the report in the row.
QString ReportLine(const QString& format, const CxResult& row) {
    // Fills {nomer} with the row's ROWID and {date} with its dDate. In the selects below these
    // come from dr.*, so they are the report's own. Example: report 3 of 2021-03-06 gives
    // "Ведомость 3/2021-03-06".
    return QString(format)
        .replace(QLatin1String("{nomer}"), row.SFieldValue(QStringLiteral("ROWID")))
        .replace(QLatin1String("{date}"), row.SFieldValue(QStringLiteral("dDate")));
}

// Yields the distinct ids in worker slot n of non-folder reports that match no non-folder
// directory entry of type 2; -1, meaning no worker, is left out. Every surviving row has a NULL
// d1.ROWID, so the IF always gives the slot's value. Example: slots holding 2, 0 and 3, where 3 is
// a folder of workers, give r1 = 0 and 3.
QString WorkerSelect(int n) {
    return QStringLiteral(
               "SELECT IF(ISNULL(d1.ROWID),dailyreport.nWorker%1,-1) AS r1 FROM dailyreport LEFT "
               "JOIN dir AS d1 ON d1.ROWID=dailyreport.nWorker%1 AND d1.nDirType=2 AND NOT "
               "d1.bIsFolder WHERE (ISNULL(d1.ROWID) AND dailyreport.nWorker%1<>-1) AND NOT "
               "dailyreport.bIsFolder GROUP BY r1")
        .arg(n);
}
} // namespace

QString CKDDBTest_Worker::GetTestName() const {
    return Tr(QStringLiteral("Ведомости: Проверка кодов социальных работников"),
              QStringLiteral("CKDDBTest_Worker::GetTestName"));
}

bool CKDDBTest_Worker::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_Worker::FullTest");
    Repair repair;
    repair.context = context;
    // A worker 0 names no worker entry, so it counts as a bad reference.
    repair.tempTable = QStringLiteral("CREATE TEMPORARY TABLE $$$ ") + WorkerSelect(1) +
                       QStringLiteral(" UNION DISTINCT ") + WorkerSelect(2) +
                       QStringLiteral(" UNION DISTINCT ") + WorkerSelect(3);
    // UNION DISTINCT puts each bad id in the temporary table once, whatever slots hold it. The
    // select pairs each non-folder report with every bad id any of its slots holds, one row per
    // pair, ordered by report and id. A report with 55 in all three slots therefore yields a
    // single row.
    repair.select = QStringLiteral("SELECT dr.*,r1 FROM %TMP% JOIN dailyreport AS dr ON "
                                   "(dr.nWorker1=r1 OR dr.nWorker2=r1 OR dr.nWorker3=r1) AND NOT "
                                   "dr.bIsFolder ORDER BY dr.ROWID,r1");
    repair.summaryCaption = Tr(QStringLiteral("Удаление неверных ссылок в ведомостях"), context);
    repair.summaryText = Tr(QStringLiteral("Всего будет затронуто {num} ведомостей "), context);
    const QString caption = Tr(QStringLiteral("Ведомости: соцработники"), context);
    const QString report = Tr(QStringLiteral("Ведомость {nomer}/{date}"), context);
    const QString worker =
        Tr(QStringLiteral("Социальный рабоник номер: {nomer}, код: {code}"), context);
    // Journals the report line, then one line per slot whose value equals this row's bad id,
    // joined with CRLF. Example: report 2 with 55 in all three slots gets three lines, numbered 1,
    // 2 and 3, each with code 55.
    repair.row = [=](const CxResult& row) {
        QStringList lines{ReportLine(report, row)};
        const QString bad = row.SFieldValue(QStringLiteral("r1"));
        for (int n = 1; n <= 3; ++n)
            if (row.SFieldValue(QStringLiteral("nWorker%1").arg(n)) == bad)
                lines << QString(worker)
                             .replace(QLatin1String("{nomer}"), QString::number(n))
                             .replace(QLatin1String("{code}"), bad);
        return qMakePair(caption, lines.join(QStringLiteral("\r\n")));
    };
    // The statements below are one UPDATE per slot. Each joins dailyreport to the temporary table
    // and sets to -1 (no worker) any slot equal to a bad id.
    repair.repairCaption = Tr(QStringLiteral("удаление несуществующих ссылок"), context);
    // Only the reports found and journaled change; folder rows are no reports.
    for (int n = 1; n <= 3; ++n)
        repair.statements << QStringLiteral("UPDATE dailyreport,%TMP% SET nWorker%1=-1 WHERE "
                                            "nWorker%1=r1 AND NOT dailyreport.bIsFolder")
                                 .arg(n);
    repair.done = Tr(QStringLiteral("Ведомости со ссылкой на несуществующего социального "
                                    "работника: {num}; ссылка снята"),
                     context);
    return RunShared(repair);
}

QString CKDDBTest_WorkPlace::GetTestName() const {
    return Tr(QStringLiteral("Ведомости: Проверка кодов мест работы"),
              QStringLiteral("CKDDBTest_WorkPlace::GetTestName"));
}

bool CKDDBTest_WorkPlace::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_WorkPlace::FullTest");
    Repair repair;
    repair.context = context;
    // The worker pattern with a single slot: distinct nWorkPlace values of non-folder reports that
    // match no non-folder directory entry of type 1 and are not -1. Example: a report naming entry
    // 2, which is a worker, gives r1 = 2.
    repair.tempTable = QStringLiteral(
        "CREATE TEMPORARY TABLE $$$ SELECT IF(ISNULL(d1.ROWID),dailyreport.nWorkPlace,-1) AS r1 "
        "FROM dailyreport LEFT JOIN dir AS d1 ON d1.ROWID=dailyreport.nWorkPlace AND "
        "d1.nDirType=1 AND NOT d1.bIsFolder WHERE (ISNULL(d1.ROWID) AND "
        "dailyreport.nWorkPlace<>-1) AND NOT dailyreport.bIsFolder GROUP BY r1");
    // A report has one place and the ids are distinct, so each report appears at most once here.
    repair.select = QStringLiteral(
        "SELECT dr.*,r1 FROM %TMP% JOIN dailyreport AS dr ON dr.nWorkPlace=r1 AND NOT "
        "dr.bIsFolder ORDER BY dr.ROWID");
    repair.summaryCaption = Tr(QStringLiteral("Удаление неверных ссылок в ведомостях"), context);
    repair.summaryText = Tr(QStringLiteral("Всего будет затронуто {num} ведомостей "), context);
    const QString caption = Tr(QStringLiteral("Ведомости: место предоставления услуги"), context);
    const QString report = Tr(QStringLiteral("Ведомость {nomer}/{date}"), context);
    const QString code = Tr(QStringLiteral("Код: {code}"), context);
    // The journal text is the report line, then the bad place id after "Код: " on a second line.
    repair.row = [=](const CxResult& row) {
        return qMakePair(caption, ReportLine(report, row) + QStringLiteral("\r\n") +
                                      QString(code).replace(QLatin1String("{code}"),
                                                            row.SFieldValue(QStringLiteral("r1"))));
    };
    repair.repairCaption = Tr(QStringLiteral("удаление несуществующих ссылок"), context);
    // Setting -1 detaches the report from any service point. The same id is then no longer found,
    // so a second run changes nothing.
    repair.statements << QStringLiteral(
        "UPDATE dailyreport,%TMP% SET nWorkPlace=-1 WHERE nWorkPlace=r1 AND NOT "
        "dailyreport.bIsFolder");
    repair.done = Tr(QStringLiteral("Ведомости со ссылкой на несуществующий пункт предоставления "
                                    "услуг: {num}; ссылка снята, и визиты этих ведомостей не "
                                    "войдут в отчеты по пунктам, пока пункт не будет указан "
                                    "заново"),
                     context);
    return RunShared(repair);
}

QString CKDDBTest_Folders::GetTestName() const {
    return Tr(QStringLiteral("Ведомости: Проверка папок"),
              QStringLiteral("CKDDBTest_Folders::GetTestName"));
}

bool CKDDBTest_Folders::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_Folders::FullTest");
    Repair repair;
    repair.context = context;
    // Finds rows of any kind, folder rows included, whose nGroupID names no dailyreport row; 0 is
    // the root and is skipped. Example: a report in folder 9 with no row 9 is listed, while one in
    // existing folder 1 is not.
    repair.tempTable = QStringLiteral(
        "CREATE TEMPORARY TABLE $$$ SELECT d1.ROWID AS r1 FROM dailyreport AS d1 LEFT JOIN "
        "dailyreport AS d2 ON d2.ROWID=d1.nGroupID WHERE ISNULL(d2.ROWID) AND d1.nGroupID<>0");
    repair.select =
        QStringLiteral("SELECT dr.*,r1 FROM %TMP% JOIN dailyreport AS dr ON dr.ROWID=r1 "
                       "ORDER BY dr.ROWID");
    repair.summaryCaption =
        Tr(QStringLiteral("Восстановление ведомостей из удаленных папок"), context);
    repair.summaryText = Tr(QStringLiteral("Всего будет затронуто {num} ведомостей "), context);
    const QString caption = Tr(QStringLiteral("Ведомости: папка"), context);
    const QString report = Tr(QStringLiteral("Ведомость {nomer}/{date}"), context);
    repair.row = [=](const CxResult& row) {
        // The text ends with a CRLF after the report line, so the journal shows a trailing
        // separator.
        return qMakePair(caption, ReportLine(report, row) + QStringLiteral("\r\n"));
    };
    repair.repairCaption = Tr(QStringLiteral("перенос ведомостей"), context);
    // Moving a row to 0 takes it out of the find, since 0 is excluded above.
    repair.statements << QStringLiteral(
        "UPDATE dailyreport,%TMP% SET nGroupID=0 WHERE dailyreport.ROWID=r1");
    repair.done = Tr(QStringLiteral("Ведомости из удаленных папок перенесены в корневую папку: "
                                    "{num}"),
                     context);
    return RunShared(repair);
}

QString CKDDBTest_VisitsNPP::GetTestName() const {
    return Tr(QStringLiteral("Проверка поля сортировки ведомостей"),
              QStringLiteral("msgRepSortTest"));
}

bool CKDDBTest_VisitsNPP::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_VisitsNPP::FullTest");
    // This test runs its own flow instead of RunShared: no temporary table, no progress range or
    // steps, and one UPDATE per report.
    BeginProgress(GetTestName());
    // Groups visits by report, sheet (nVedID) and NPP, and keeps the reports where some group
    // holds more than one distinct client. Example: report 1 with clients 10 and 11 both at sheet
    // 1, NPP 1 is listed. Two rows of client 12 at one NPP are not a duplicate.
    CxResult groups = Query(QStringLiteral(
        "SELECT DISTINCT nReportID FROM (SELECT count(distinct nClientID) AS "
        "nCnt,dailyvisits.nReportID,dailyvisits.nVedID FROM dailyvisits GROUP BY "
        "dailyvisits.nReportID,dailyvisits.nVedID,dailyvisits.NPP HAVING nCnt>1) AS d "
        "ORDER BY nReportID"));
    if (!groups.isValid())
        return Finish(false);
    // When nothing is duplicated, there are no journal entries and no repair note.
    if (groups.RowsCount() == 0)
        return Finish(true);
    // The summary and per-report lines are written before the repair runs, and RunRepair receives
    // this journal together with the statements.
    CvLogRef journal(GetSQL(), GetTestName());
    const QString caption = Tr(QStringLiteral("исправление кодов сортировки"), context);
    journal.Log(caption, Tr(QStringLiteral("Всего будет затронуто {num} ведомостей "), context)
                             .replace(QLatin1String("{num}"), QString::number(groups.RowsCount())));
    QStringList statements;
    // Example of the renumbering below. Report 1's rows, ordered by NPP, client and ROWID, are
    // (1,10), (1,11), (2,12), (2,12). The new-client marks are 1, 1, 1, 0, and the running SUM
    // gives NPP 1, 2, 3, 3. The <=> comparison treats the first row's NULL LAG as a change unless
    // its client is NULL too.
    while (groups.FetchRow()) {
        // QString::number turns the id pasted into the SQL below into a plain number.
        const QString report = QString::number(groups.LFieldValue(0));
        journal.Log(caption, Tr(QStringLiteral("Ведомость {nomer}"), context)
                                 .replace(QLatin1String("{nomer}"), report));
        // The rows of the whole report (every sheet) in the order (NPP,
        // client) get numbers from 1 up, a new one where the client changes.
        statements << QStringLiteral(
                          "UPDATE dailyvisits JOIN (SELECT ROWID,SUM(bNew) OVER (ORDER BY "
                          "NPP,nClientID,ROWID) AS nNew FROM (SELECT ROWID,NPP,nClientID,"
                          "IF(LAG(nClientID) OVER (ORDER BY NPP,nClientID,ROWID)<=>nClientID,0,1) "
                          "AS bNew FROM dailyvisits WHERE nReportID=%1) AS c) AS n ON "
                          "n.ROWID=dailyvisits.ROWID SET dailyvisits.NPP=n.nNew")
                          .arg(report);
    }
    if (!RunRepair(caption, statements, &journal))
        return Finish(false);
    // The count told is the number of reports renumbered, not of visit rows.
    NoteRepair(Tr(QStringLiteral("Ведомости с повторяющимися номерами строк: {num}; строки "
                                 "перенумерованы"),
                  context),
               groups.RowsCount(), true);
    return Finish(true);
}

QString CKDDBTest_ReportCliTest::GetTestName() const {
    return Tr(QStringLiteral("Проверка связей визитов с отчетами, клиентами и материалами"),
              QStringLiteral("msgDailyVisitsLinkTest"));
}

bool CKDDBTest_ReportCliTest::FullTest() {
    const QString context = QStringLiteral("CKDDBTest_ReportCliTest::FullTest");
    Repair repair;
    repair.context = context;
    // A report and a client count only when they belong to the row's own
    // organisation; the item must be a material.
    repair.tempTable = QStringLiteral(
        "CREATE TEMPORARY TABLE $$$ select dailyvisits.ROWID AS r1,dailyvisits.nReportID,"
        "dailyvisits.nClientID,dailyvisits.nItem,dailyvisits.nCount FROM dailyvisits left join "
        "dailyreport on dailyreport.ROWID=dailyvisits.nReportID and "
        "dailyreport.nRegionDataID=dailyvisits.nRegionDataID left join clientdata on "
        "clientdata.ROWID=dailyvisits.nClientID and "
        "clientdata.nRegionDataID=dailyvisits.nRegionDataID left join dir on "
        "dir.ROWID=dailyvisits.nItem and dir.nDirType= 3 where isnull(clientdata.ROWID) or "
        "isnull(dailyreport.ROWID) or isnull(dir.ROWID)");
    // The temporary table already carries every field the journal needs, so the select reads it
    // alone, in visit-row order.
    repair.select = QStringLiteral("SELECT * FROM %TMP% ORDER BY r1");
    repair.summaryCaption =
        Tr(QStringLiteral("удаление несвязанных записей детальных строк ведомостей"),
           QStringLiteral("msgRemovingIncorrectRecord"));
    repair.summaryText = Tr(QStringLiteral("Всего будет затронуто {num} записей "), context);
    const QString caption = Tr(QStringLiteral("Ведомости: строки без связей"), context);
    const QString text =
        Tr(QStringLiteral("Строка {row}: ведомость {report}, клиент {client}, материал {item}, "
                          "количество {count}"),
           context);
    // One line per removed visit row, with its id, report, client, item and count taken from the
    // temporary table's copy.
    repair.row = [=](const CxResult& row) {
        return qMakePair(
            caption,
            QString(text)
                .replace(QLatin1String("{row}"), row.SFieldValue(QStringLiteral("r1")))
                .replace(QLatin1String("{report}"), row.SFieldValue(QStringLiteral("nReportID")))
                .replace(QLatin1String("{client}"), row.SFieldValue(QStringLiteral("nClientID")))
                .replace(QLatin1String("{item}"), row.SFieldValue(QStringLiteral("nItem")))
                .replace(QLatin1String("{count}"), row.SFieldValue(QStringLiteral("nCount"))));
    };
    // The repair is journaled under the same caption as the summary.
    repair.repairCaption = repair.summaryCaption;
    repair.statements << QStringLiteral(
        "DELETE dailyvisits FROM dailyvisits JOIN %TMP% ON dailyvisits.ROWID=r1");
    // A visit row is removed when any one of its report, client or item checks fails; the other
    // two may be sound.
    repair.done = Tr(QStringLiteral("Удалены строки визитов без ведомости, клиента или "
                                    "материала: {num}"),
                     context);
    // The work tables are built from these rows; stale ones would give wrong
    // reports. Dropped whether or not a row was found.
    repair.after = [this, context] {
        // The server's words are in the application's error list.
        return DropCacheTables(GetSQL()) ||
               Fail(Tr(QStringLiteral("Не удалось удалить рабочие таблицы отчетов"), context));
    };
    // When DropCacheTables answers false, Fail records the message, and its result becomes the
    // test's answer through Finish.
    return RunShared(repair);
}
