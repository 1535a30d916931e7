/*
 * Saves, loads and checks daily reports. SaveDailyReport checks the header and hands the work to
 * RunPass, which repeats RunPassOnce until the server stops picking its transaction as a victim.
 * RunPassOnce opens a transaction around Run. Run locks and verifies the stored report, writes or
 * deletes the header, saves each page through the sheet stores, recomputes checksums and counts
 * the reports that share the saved one's checksum. With a duplicate question, the first pass is
 * rolled back when it finds such reports; the question is then asked outside any transaction, and
 * a second pass runs with the agreed count. The check functions name a refused cell's place
 * through Placed and DailyReportCellPlace.
 */
#include "daily_report_store.h"

#include "daily_report_crc.h"
#include "diary_sql.h"
#include "framework/core/record/column_limits.h"
#include "framework/core/sql_writes.h"
#include "redirections_sheet.h"
#include "visits_sheet_store.h"

#include "framework/core/table/safe_sql.h"

namespace {
// Any id of 0 or below is written as kNoDirRow, so an unset reference is stored as -1 either way:
// 0 gives "-1", 7 gives "7".
QString DirRowSQL(qint64 id) {
    return QString::number(id > 0 ? id : kNoDirRow);
}

// Shared by the load and the save's gone-report refusal, so both show the same text.
QString NotFound() {
    return DiaryText("Ежедневный отчет не найден.", "CDDiary::Apply");
}

// Appends the report's distinct sheet numbers in ascending order without clearing *numbers, so the
// caller resets the list first. The table name goes into the statement as given, so only literal
// names are passed.
bool SheetNumbers(CxSQL* sql, const QString& table, qint64 reportId, QList<int>* numbers,
                  QString* error) {
    CxResult r;
    if (!RunSQL(sql,
                QStringLiteral("SELECT DISTINCT nVedID FROM %1 WHERE nReportID=%2 ORDER BY "
                               "nVedID")
                    .arg(table)
                    .arg(reportId),
                &r, error))
        return false;
    while (r.FetchRow())
        numbers->append(int(r.LFieldValue(0)));
    return true;
}

// The header row: a new row, or the stored report's values (its checksum
// cleared, to be computed anew).
bool WriteHeader(CxSQL* sql, const CDailyReportSave& save, qint64* reportId, QString* error) {
    const CDailyReportHeader& h = save.header;
    // Whatever brought the comment (the form, a loaded sheet), it is not cut.
    QString refusal;
    // Checked against the column's limit here, so an overlong comment is refused through *error
    // instead of being cut by the server.
    if (!CxColumnLimits::Of(sql, QStringLiteral("dailyreport"))
             .Fits(QStringLiteral("cComment"), h.comment, &refusal))
        return FailWith(error, refusal);
    // An empty comment is stored as NULL; any other comment goes in as a SafeSQL literal.
    const QString comment = h.comment.isEmpty() ? QStringLiteral("NULL") : SafeSQL(h.comment);
    // An insert writes bIsFolder 0 and region 0, and turns a negative groupId into 0 (the root).
    // RunSQL's last argument receives the new row's id.
    if (save.action == EDailyReportAction::Insert)
        return RunSQL(
            sql,
            QStringLiteral("INSERT INTO dailyreport (dDate,nWorkPlace,nWorker1,nWorker2,nWorker3,"
                           "nProject,cComment,nGroupID,bIsFolder,nRegionDataID,nCrc) VALUES "
                           "(%1,%2,%3,%4,%5,%6,%7,%8,0,0,NULL)")
                .arg(DateSQL(h.date), DirRowSQL(h.workPlace), DirRowSQL(h.worker1),
                     DirRowSQL(h.worker2), DirRowSQL(h.worker3), QString::number(h.project),
                     comment, QString::number(qMax<qint64>(0, h.groupId))),
            nullptr, error, reportId);
    *reportId = h.rowId;
    // The update leaves nGroupID, bIsFolder and nRegionDataID as they are. Clearing nCrc makes
    // BuildCRC in Run compute this report's checksum again.
    return RunSQL(
        sql,
        QStringLiteral("UPDATE dailyreport SET dDate=%1,nWorkPlace=%2,nWorker1=%3,nWorker2=%4,"
                       "nWorker3=%5,nProject=%6,cComment=%7,nCrc=NULL WHERE ROWID=%8")
            .arg(DateSQL(h.date), DirRowSQL(h.workPlace), DirRowSQL(h.worker1),
                 DirRowSQL(h.worker2), DirRowSQL(h.worker3), QString::number(h.project), comment,
                 QString::number(h.rowId)),
        nullptr, error);
}

// Deletes the report with its sheets' rows. Rows that name it as their
// folder keep it.
bool DeleteReport(CxSQL* sql, qint64 reportId, CDiaryVerdict* refusal, QString* error) {
    qint64 value = 0;
    bool found = false;
    // Only whether a row comes back matters: any report naming this id as its nGroupID makes it a
    // non-empty folder, which is refused with no *error text.
    if (!DiaryScalar(
            sql,
            QStringLiteral("SELECT 1 FROM dailyreport WHERE nGroupID=%1 LIMIT 1").arg(reportId),
            &value, &found, error))
        return false;
    if (found) {
        if (refusal)
            *refusal = CDiaryVerdict::Refuse(EDiaryField::Report,
                                             DiaryText("Папка не пуста.", "msgFolderNotEmpty"),
                                             QStringLiteral("msgFolderNotEmpty"));
        return false;
    }
    // The sheet rows go before the header, all inside the caller's transaction, so a failure at
    // any table is undone with the rest.
    for (const char* table : {"dailyvisits", "dailyvisitssubhdr", "dailyredirects"})
        if (!RunSQL(sql,
                    QStringLiteral("DELETE FROM %1 WHERE nReportID=%2")
                        .arg(QLatin1String(table))
                        .arg(reportId),
                    nullptr, error))
            return false;
    return RunSQL(sql, QStringLiteral("DELETE FROM dailyreport WHERE ROWID=%1").arg(reportId),
                  nullptr, error);
}

// A refusal of a sheet's cell or service, told where it stands.
CDiaryVerdict Placed(const CDailyReportPage& page, CDiaryVerdict verdict) {
    verdict.sheet = page.number;
    // A title the sheet store already gave is kept; only cell refusals without one get their
    // place.
    if (verdict.field == EDiaryField::SheetCell && verdict.title.isEmpty())
        verdict.title = DailyReportCellPlace(page, verdict.row, verdict.column);
    return verdict;
}

QString OneLine(QString caption) {
    // Turns a multi-line caption into one line: "A\nB" becomes "A, B", and simplified also
    // collapses runs of spaces.
    return caption.replace(u'\n', QStringLiteral(", ")).simplified();
}

bool SavePages(CxSQL* sql, const QList<CDailyReportPage>& pages, qint64 reportId,
               CDiaryVerdict* refusal, QString* error) {
    // Pages are saved in list order, and a page with neither sheet set is skipped. The first
    // failure stops the loop; *refusal is set only when the store gave a verdict, otherwise only
    // *error tells why.
    for (const CDailyReportPage& page : pages) {
        CDiaryVerdict verdict;
        bool ok = true;
        if (page.visits)
            ok = CVisitsSheetStore::Save(sql, reportId, page.number, *page.visits, &verdict, error);
        else if (page.redirections)
            ok = CRedirectionsSheetStore::Save(sql, reportId, page.number, *page.redirections,
                                               &verdict, error);
        if (!ok) {
            if (!verdict.ok && refusal)
                *refusal = Placed(page, verdict);
            return false;
        }
    }
    return true;
}

// How a pass of the save ends: kept, or undone when it finds more reports
// with the saved report's checksum than the user agreed to save beside.
struct CSavePass {
    qint64 agreed = 0;         // the duplicates the user agreed to save beside
    qint64* unasked = nullptr; // set: a pass finding more is undone, their count here
};

bool Run(CxSQL* sql, const CDailyReportSave& save, const CSavePass& pass, qint64* reportId,
         CDiaryVerdict* refusal, QString* error) {
    // An update or a delete must find its report first.
    if (save.action != EDailyReportAction::Insert) {
        // The report must still be there (someone may have deleted it), and is
        // held until the save ends.
        qint64 value = 0;
        bool found = false;
        // FOR UPDATE holds the row until the transaction ends. bIsFolder=0 makes a folder row
        // count as not found.
        if (!DiaryScalar(sql,
                         QStringLiteral("SELECT ROWID FROM dailyreport WHERE ROWID=%1 AND "
                                        "bIsFolder=0 FOR UPDATE")
                             .arg(save.header.rowId),
                         &value, &found, error))
            return false;
        if (!found) {
            if (refusal)
                *refusal = CDiaryVerdict::Refuse(EDiaryField::Report, NotFound(),
                                                 QString::fromLatin1(kReportGoneKey));
            // A gone report sets both *refusal and *error.
            return FailWith(error, NotFound());
        }
        bool unchanged = true;
        // With no loaded fingerprint, unchanged stays true and nothing is compared.
        if (save.loaded && !save.loaded->CheckUnchanged(sql, &unchanged, error))
            return false;
        if (!unchanged) {
            if (refusal)
                *refusal = CDiaryVerdict::Refuse(
                    EDiaryField::Report,
                    DiaryText("Этот ежедневный отчет изменили или удалили в другом окне или на "
                              "другом компьютере после того, как вы его открыли. Ваши изменения "
                              "не сохранены, чтобы не затереть чужие.",
                              kReportChangedMeanwhileKey),
                    QString::fromLatin1(kReportChangedMeanwhileKey));
            return false;
        }
    }
    // A replaced report is deleted only when its id is positive and differs from the report just
    // written, so a save that replaces itself never deletes its own new row. That delete can still
    // be refused when the replaced report is a folder.
    if (save.action == EDailyReportAction::Delete) {
        *reportId = save.header.rowId;
        if (!DeleteReport(sql, *reportId, refusal, error))
            return false;
    } else if (!WriteHeader(sql, save, reportId, error) ||
               !SavePages(sql, save.pages, *reportId, refusal, error) ||
               (save.replaces > 0 && save.replaces != *reportId &&
                !DeleteReport(sql, save.replaces, refusal, error))) {
        return false;
    }

    CxSQLError crcError;
    // Computes the checksum of every report that lacks one, this report's included since
    // WriteHeader cleared it. It runs after a delete too.
    if (!BuildCRC(nullptr, false, sql, &crcError))
        return FailWith(error, DiaryText("Ошибка расчета CRC", "msgCalcCrcError") +
                                   QStringLiteral(": ") + crcError.text);
    if (save.action == EDailyReportAction::Delete)
        return true;
    qint64 others = 0;
    if (!CountReportsWithSameCrc(*reportId, &others, sql, &crcError))
        return FailWith(error, DiaryText("Ошибка при работе с базой данных", "msgDBError") +
                                   QStringLiteral(": ") + crcError.text);
    // Only a first pass (unasked set) stops here. Returning true with *pass.unasked > 0 makes
    // RunPassOnce roll back. Example: the first pass finds 2 reports and records 2; the user
    // agrees, so the second pass runs with agreed 2. Finding 2 then saves, and finding 3 is
    // refused below.
    if (save.confirmDuplicate && others > pass.agreed && pass.unasked) {
        *pass.unasked = others;
        return true;
    }
    // Another copy stored a report like this one after the user was asked.
    if (save.confirmDuplicate && others > pass.agreed) {
        if (refusal)
            *refusal = CDiaryVerdict::Refuse(
                EDiaryField::Report,
                DiaryText("Пока вы отвечали на вопрос, в базе данных появилась еще одна похожая "
                          "ведомость. Отчет не сохранен: нажмите OK еще раз, чтобы проверить и "
                          "сохранить его.",
                          kSimilarReportMeanwhileKey),
                QString::fromLatin1(kSimilarReportMeanwhileKey));
        return false;
    }
    // The fingerprint is taken inside the transaction, before RunPassOnce commits. Without a
    // stored target the pass simply succeeds.
    return !save.stored || save.stored->Take(sql, DailyReportGuardedRows(*reportId), error);
}

// One pass of the save in a transaction of its own: kept (COMMIT), or undone
// when it found reports like this one that the user is still to be asked
// about.
bool RunPassOnce(CxSQL* sql, const CDailyReportSave& save, const CSavePass& pass, qint64* reportId,
                 CDiaryVerdict* refusal, QString* error) {
    // Reset so that a count left by an earlier attempt of a retried pass cannot roll this one
    // back.
    if (pass.unasked)
        *pass.unasked = 0;
    // A null or disconnected connection is not handed to the transaction, and its failure to open
    // is reported through *error.
    CxSQLTransaction transaction(sql && sql->IsConnected() ? sql : nullptr);
    if (!transaction.IsOpen())
        return FailWith(error, SQLFailureText(sql, transaction.Error()));
    // *reportId is written only after the COMMIT, so a failed or undone pass leaves the caller's
    // value unchanged.
    qint64 id = save.header.rowId;
    if (!Run(sql, save, pass, &id, refusal, error)) {
        transaction.Rollback(error);
        return false;
    }
    if (pass.unasked && *pass.unasked > 0)
        return transaction.Rollback(error);
    if (!transaction.Commit()) {
        // *error gets the commit failure first; the rollback then runs with the same error
        // pointer.
        FailWith(error, SQLFailureText(sql, transaction.Error()));
        transaction.Rollback(error);
        return false;
    }
    *reportId = id;
    return true;
}

// The pass, begun again from its start while the server gives its
// transaction up for another's (other copies save and build reports on the
// same rows).
bool RunPass(CxSQL* sql, const CDailyReportSave& save, const CSavePass& pass, qint64* reportId,
             CDiaryVerdict* refusal, QString* error) {
    // The second lambda clears the refusal and error between attempts, so a rerun pass does not
    // report what an abandoned attempt left behind.
    return RetryTransactionVictims(
        sql, [&] { return RunPassOnce(sql, save, pass, reportId, refusal, error); },
        [&] {
            if (refusal)
                *refusal = CDiaryVerdict();
            if (error)
                error->clear();
        });
}
} // namespace

QList<CxGuardedRows> DailyReportGuardedRows(qint64 reportId) {
    const QString ofReport = QStringLiteral("nReportID=") + QString::number(reportId);
    // The header row is guarded except nCrc and nGroupID; every row of the three sheet tables with
    // this report id is guarded whole.
    return {CxGuardedRows{QStringLiteral("dailyreport"),
                          QStringLiteral("ROWID=") + QString::number(reportId),
                          // The folder is the journal's to change (a move);
                          // the report's save never writes it.
                          {QStringLiteral("nCrc"), QStringLiteral("nGroupID")}},
            CxGuardedRows{QStringLiteral("dailyvisits"), ofReport, {}},
            CxGuardedRows{QStringLiteral("dailyvisitssubhdr"), ofReport, {}},
            CxGuardedRows{QStringLiteral("dailyredirects"), ofReport, {}}};
}

QString DailyReportSheetTitle(EDiarySheetKind kind, int ordinal) {
    const QString word = kind == EDiarySheetKind::Visits
                             ? DiaryText("Визиты", "CDDiary::GetVisitsName")
                             : DiaryText("Переадресация", "CDDiary::GetRedirName");
    // Ordinal 0 or below gives the bare word, and ordinal 1 gives the word followed by " 2".
    return ordinal <= 0 ? word : word + QLatin1Char(' ') + QString::number(ordinal + 1);
}

bool LoadDailyReport(CxSQL* sql, qint64 reportId, CDailyReportHeader* header,
                     CDailyReportSheets* sheets, QString* error) {
    CxResult r;
    // Folder rows are not loaded, and the date comes back as yyyyMMdd text; a NULL date yields an
    // invalid QDate.
    if (!RunSQL(sql,
                QStringLiteral("SELECT DATE_FORMAT(dDate,'%Y%m%d'),nWorkPlace,nWorker1,"
                               "nWorker2,nWorker3,nProject,cComment,nGroupID,nRegionDataID "
                               "FROM dailyreport WHERE ROWID=%1 AND bIsFolder=0")
                    .arg(reportId),
                &r, error))
        return false;
    if (!r.FetchRow())
        return FailWith(error, NotFound());
    *header = CDailyReportHeader();
    header->rowId = reportId;
    header->date = QDate::fromString(r.SFieldValue(0), QStringLiteral("yyyyMMdd"));
    header->workPlace = r.LFieldValue(1);
    header->worker1 = r.LFieldValue(2);
    header->worker2 = r.LFieldValue(3);
    header->worker3 = r.LFieldValue(4);
    header->project = r.LFieldValue(5);
    header->comment = r.SFieldValue(6);
    header->groupId = r.LFieldValue(7);
    header->regionId = r.LFieldValue(8);

    return LoadDailyReportSheets(sql, reportId, sheets, error);
}

bool LoadDailyReportSheets(CxSQL* sql, qint64 reportId, CDailyReportSheets* sheets,
                           QString* error) {
    *sheets = CDailyReportSheets();
    if (!SheetNumbers(sql, QStringLiteral("dailyvisits"), reportId, &sheets->visits, error) ||
        !SheetNumbers(sql, QStringLiteral("dailyredirects"), reportId, &sheets->redirections,
                      error))
        return false;
    // The highest number is taken across both kinds: visits [0, 2] and redirections [1] give 2.
    // With no sheet rows it stays -1.
    for (const int n : sheets->visits + sheets->redirections)
        sheets->highest = qMax(sheets->highest, n);
    return true;
}

QString DailyReportCellPlace(const CDailyReportPage& page, int row, int column) {
    const QString title = DailyReportSheetTitle(
        page.visits ? EDiarySheetKind::Visits : EDiarySheetKind::Redirections, page.ordinal);
    const CxTr text("CDDiary::CheckDoubts");
    if (page.visits) {
        const CVisitsSheet& sheet = *page.visits;
        // A row outside the sheet gives only the title.
        if (row < 0 || row >= sheet.RowCount())
            return QStringLiteral("«%1»").arg(title);
        QString place = text("«%1», строка %2").arg(title, QString::number(row + 1));
        const int clientColumn = sheet.ClientColumn();
        if (const QString client =
                clientColumn >= 0 ? sheet.Text(row, clientColumn).trimmed() : QString();
            !client.isEmpty())
            place += QStringLiteral(" (%1)").arg(client);
        // The client column is left out because the client already stands in the parentheses.
        if (column >= 0 && column < sheet.ColumnCount() && column != clientColumn)
            place += QStringLiteral(", «%1»").arg(OneLine(sheet.Column(column).Caption()));
        return place;
    }
    // A redirections place names the row's caption; any column is ignored.
    if (page.redirections && row >= 0 && row < page.redirections->rows.size())
        return QStringLiteral("«%1», «%2»")
            .arg(title, OneLine(page.redirections->rows[row].Caption()));
    return QStringLiteral("«%1»").arg(title);
}

CDiaryVerdict CheckDailyReportCells(const QList<CDailyReportPage>& pages) {
    const auto refuse = [](const CDailyReportPage& page, const QString& text, int row, int column) {
        return Placed(page,
                      CDiaryVerdict::Refuse(EDiaryField::SheetCell, text, QString(), row, column));
    };
    for (const CDailyReportPage& page : pages) {
        if (page.visits) {
            // In the order the save reads the cells: column by column.
            const CVisitsSheet& sheet = *page.visits;
            // Column by column, so the first refusal found is the one the save would meet first.
            for (int c = 0; c < sheet.ColumnCount(); ++c)
                for (int r = 0; r < sheet.RowCount(); ++r)
                    if (const QString refused = sheet.Refusal(r, c); !refused.isEmpty())
                        return refuse(page, refused, r, c);
        } else if (page.redirections) {
            const QList<CRedirectionRow>& rows = page.redirections->rows;
            for (int r = 0; r < rows.size(); ++r)
                if (const QString refused = rows[r].Refusal(); !refused.isEmpty())
                    return refuse(page, refused, r, 1);
        }
    }
    return CDiaryVerdict();
}

bool CheckDailyReportSheets(CxSQL* sql, const QList<CDailyReportPage>& pages,
                            CDiaryVerdict* refusal, QString* error) {
    if (refusal)
        *refusal = CDiaryVerdict();
    for (const CDailyReportPage& page : pages) {
        // Only visits sheets are read here; the cells are worked out only for their refusals and
        // then dropped.
        if (!page.visits)
            continue;
        // The cells the save would store, worked out as the save works them
        // out: the same reading, the same refusals.
        QList<CVisitsSheetCell> cells;
        CDiaryVerdict verdict;
        if (!CVisitsSheetStore::Cells(sql, *page.visits, &cells, &verdict, error)) {
            if (!verdict.ok && refusal)
                *refusal = Placed(page, verdict);
            return false;
        }
    }
    return true;
}

QString DuplicateReportQuestion() {
    return DiaryText("Похожая ведомость уже имеется в базе данных, вы уверены, что хотите "
                     "сохранить эту ведомость?",
                     "msgVedomoctEst");
}

bool SaveDailyReport(CxSQL* sql, const CDailyReportSave& save, qint64* reportId,
                     CDiaryVerdict* refusal, QString* error) {
    // Announces the report tables as written for the whole save, across both passes.
    const CxSQLWrites writes(sql, DailyReportTables());
    if (refusal)
        *refusal = CDiaryVerdict();
    *reportId = save.header.rowId;
    if (save.action != EDailyReportAction::Delete) {
        // No choices are passed, so the directory-emptiness refusals cannot arise here.
        const CDiaryVerdict verdict = CheckDailyReportHeader(save.header);
        if (!verdict.ok) {
            if (refusal)
                *refusal = verdict;
            return false;
        }
    }
    CSavePass pass;
    // A delete never asks, and without a callback a single pass runs with nothing agreed and no
    // count to report.
    if (save.action != EDailyReportAction::Delete && save.confirmDuplicate) {
        // One transaction stores the report, unless the save finds reports
        // like it (by their checksums): then it is undone, the question is
        // asked with no transaction open and no row held, and a «Да» saves
        // it again.
        qint64 others = 0;
        if (!RunPass(sql, save, CSavePass{0, &others}, reportId, refusal, error))
            return false;
        // No other reports share the checksum, so the first pass already committed.
        if (others == 0)
            return true;
        // Declining returns false with neither *refusal nor *error set.
        if (!save.confirmDuplicate(others))
            return false;
        // The second pass has no unasked pointer, so more duplicates than agreed are refused
        // inside Run.
        pass.agreed = others;
    }
    return RunPass(sql, save, pass, reportId, refusal, error);
}
