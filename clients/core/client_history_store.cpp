/*
 * Saves the dated history pages of a client card into one of four tables, with one row per client
 * and date. LoadStored reads the client's rows and TakeLoaded fingerprints each of them when the
 * tab loads. PlanHistorySave sorts pages into deletes, updates and inserts and checks their dates.
 * Save then works from a locked read and checks fingerprints, column names and text lengths before
 * its first statement. Every save ends with UpdateLastLinkID, which moves the nLastLinkID mark
 * onto the client's newest row.
 */
#include "client_history_store.h"

#include "framework/core/sql_writes.h"
#include "sql_run.h"

#include "framework/core/record/column_limits.h"
#include "framework/core/table/safe_sql.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
// The server code that the write step inside Save reads as a clash on the client-and-date key.
constexpr unsigned kDuplicateKeyError = 1062;

bool HasUpdateDate(EClientHistory history) {
    // Every table except clientdatachanges gets dUpdateDate written on save.
    return history != EClientHistory::ClientDataChanges;
}

QString ValueSQL(const QVariant& value) {
    // Invalid and null variants both become NULL.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // All integer types go through toLongLong and are printed in decimal.
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits let a double come back from the text unchanged.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        // An invalid date is written as NULL rather than passed to DateSQL.
        return value.toDate().isValid() ? DateSQL(value.toDate()) : QStringLiteral("NULL");
    default:
        // Any other type is written in its string form, quoted by SafeSQL.
        return SafeSQL(value.toString());
    }
}

CRuleVerdict DateTaken(const QDate& date, int page) {
    QString text = ClientRuleText("На дату {date} у клиента уже есть запись. На одну дату "
                                  "допускается одна запись: выберите другую дату.",
                                  "msgHistoryDateTaken");
    text.replace(QLatin1String("{date}"), date.toString(QStringLiteral("dd.MM.yyyy")));
    // page lets the caller show the refusal on that page's date field.
    return CRuleVerdict::Refuse(EClientField::PageDate, text, QStringLiteral("msgHistoryDateTaken"),
                                page);
}

// The refusal of a save that would overwrite a dated row another copy
// changed or deleted after the tab read it; `page` is the page's index (-1
// when the page is gone from the tab).
CRuleVerdict ChangedMeanwhile(const QDate& date, int page) {
    QString text = ClientRuleText("Запись на дату {date}: ", "msgHistoryRowOfDate");
    text.replace(QLatin1String("{date}"), date.toString(QStringLiteral("dd.MM.yyyy")));
    return CRuleVerdict::Refuse(EClientField::PageDate,
                                text + CxRowsFingerprint::ChangedMeanwhileText(),
                                QString::fromLatin1(kHistoryChangedMeanwhileKey), page);
}

CRuleVerdict DateMissing(int page) {
    return CRuleVerdict::Refuse(EClientField::PageDate,
                                ClientRuleText("Не указана дата записи.", "msgHistoryDateMissing"),
                                QStringLiteral("msgHistoryDateMissing"), page);
}
} // namespace

QString ClientHistoryTable(EClientHistory history) {
    switch (history) {
    case EClientHistory::ClientDataChanges:
        return QStringLiteral("clientdatachanges");
    case EClientHistory::DrugUseData:
        return QStringLiteral("drugusedata");
    case EClientHistory::RiskBehavior:
        return QStringLiteral("riskbehavior");
    case EClientHistory::SocialStatus:
        return QStringLiteral("socialstatus");
    }
    // An enum value outside the four cases yields empty text.
    return QString();
}

const QStringList& ClientHistoryColumns(EClientHistory history) {
    // The lists are static, so the returned references stay valid. Save refuses any page column
    // that is not in its table's list.
    static const QStringList changes{QStringLiteral("cComment"), QStringLiteral("nClientType"),
                                     QStringLiteral("nClientType2"), QStringLiteral("cAddress"),
                                     QStringLiteral("nRegionDataID")};
    static const QStringList drugs{
        QStringLiteral("nBasicDrug"),      QStringLiteral("nMainRoute"),
        QStringLiteral("nSecondaryDrug"),  QStringLiteral("nUseFrequency"),
        QStringLiteral("nParticipation"),  QStringLiteral("nDrugStartDate"),
        QStringLiteral("nRecordType"),     QStringLiteral("nDonorID"),
        QStringLiteral("nZTCancelReason"), QStringLiteral("nRegionDataID")};
    static const QStringList risk{
        QStringLiteral("nUseDirtySyr"), QStringLiteral("nDesinfectionWay"),
        QStringLiteral("nGivingUsed"),  QStringLiteral("nLastInjectWith"),
        QStringLiteral("nUsingCondom"), QStringLiteral("nLastSexualPart"),
        QStringLiteral("nRegionDataID")};
    static const QStringList social{
        QStringLiteral("nEploymentStatus"), QStringLiteral("cOtherEployment"),
        QStringLiteral("nPlaceOfLiving"),   QStringLiteral("nEducationLevel"),
        QStringLiteral("nLegalProblem"),    QStringLiteral("nChildCount"),
        QStringLiteral("bRegPolice"),       QStringLiteral("bNarcoDisp"),
        QStringLiteral("bVolonter"),        QStringLiteral("nOtherReg"),
        QStringLiteral("nRegionDataID")};
    switch (history) {
    case EClientHistory::ClientDataChanges:
        return changes;
    case EClientHistory::DrugUseData:
        return drugs;
    case EClientHistory::RiskBehavior:
        return risk;
    case EClientHistory::SocialStatus:
        return social;
    }
    // Falls back to the clientdatachanges list for a value outside the four cases.
    return changes;
}

CHistorySavePlan PlanHistorySave(const QList<CHistoryPage>& pages,
                                 const QList<qint64>& removedRowIds,
                                 const QList<CHistoryStoredRow>& stored) {
    CHistorySavePlan plan;
    QHash<qint64, QDate> storedDate;
    for (const CHistoryStoredRow& row : stored)
        storedDate.insert(row.rowId, row.date);

    QSet<qint64> removed;
    // Only ids present in stored may be deleted. Unknown ids and repeated ids are dropped.
    for (const qint64 id : removedRowIds) {
        if (storedDate.contains(id) && !removed.contains(id)) {
            removed.insert(id);
            plan.deletes << id;
        }
    }

    // Rows whose date the save writes (updated in place); every other stored
    // row that is not removed keeps its stored date.
    QSet<qint64> rewritten;
    for (int i = 0; i < pages.size(); ++i) {
        const CHistoryPage& page = pages[i];
        // A page naming a stored row is written only when modified, and a new page (rowId -1) is
        // always inserted. A modified page whose row has gone is inserted as a new row.
        if (page.rowId != -1 && removed.contains(page.rowId))
            continue; // a removal wins over a page still naming the row
        const bool isStored = page.rowId != -1 && storedDate.contains(page.rowId);
        if (isStored && !page.modified)
            continue;
        if (!isStored && page.rowId != -1 && !page.modified)
            continue; // its row has gone and nothing of it was changed
        // The first written page without a date stops planning. The lists built so far stay in the
        // plan, and verdict tells the caller to stop.
        if (!page.date.isValid()) {
            plan.verdict = DateMissing(i);
            return plan;
        }
        if (isStored) {
            plan.updates << i;
            rewritten.insert(page.rowId);
        } else {
            plan.inserts << i;
        }
    }

    // One row per client and date: the rows that stay as stored first, then
    // the written pages in page order, so a refusal names a page being saved.
    QSet<QDate> taken;
    // Stored rows with an invalid date do not reserve a date.
    for (const CHistoryStoredRow& row : stored)
        if (!removed.contains(row.rowId) && !rewritten.contains(row.rowId) && row.date.isValid())
            taken.insert(row.date);
    QList<int> written = plan.updates + plan.inserts;
    // Sorted by page index, so a clash is reported on the lowest page that holds the date.
    std::sort(written.begin(), written.end());
    for (const int i : written) {
        if (taken.contains(pages[i].date)) {
            // The refused plan is built fresh with empty lists, so nothing from it can be written.
            CHistorySavePlan refused;
            refused.verdict = DateTaken(pages[i].date, i);
            return refused;
        }
        taken.insert(pages[i].date);
    }

    // Example: rows 1 on 01.01 and 2 on 02.01, with their pages swapping dates, give two moving
    // updates, so parkDates is set. A single moving update cannot run into a date still held,
    // because deletes run first and the final dates were checked above.
    int moving = 0;
    for (const int i : plan.updates)
        if (pages[i].date != storedDate.value(pages[i].rowId))
            ++moving;
    plan.parkDates = moving > 1;
    return plan;
}

int NewestHistoryPage(const QList<QDate>& dates) {
    int newest = -1;
    // The strict > keeps the first page among equal newest dates; the result is -1 when no date is
    // valid.
    for (int i = 0; i < dates.size(); ++i)
        if (dates[i].isValid() && (newest < 0 || dates[i] > dates[newest]))
            newest = i;
    return newest;
}

bool CClientHistoryStore::LoadStored(CxSQL* sql, EClientHistory history, qint64 clientId,
                                     QList<CHistoryStoredRow>* rows, QString* error, bool lock) {
    rows->clear();
    CxResult r;
    // Dates come back as yyyyMMdd text, ordered by date and then ROWID. With lock set, FOR UPDATE
    // holds the rows until the transaction ends.
    if (!RunSQL(sql,
                QStringLiteral("SELECT ROWID,DATE_FORMAT(dDate,'%Y%m%d') FROM ") +
                    ClientHistoryTable(history) + QStringLiteral(" WHERE nClientID=") +
                    QString::number(clientId) + QStringLiteral(" ORDER BY dDate,ROWID") +
                    (lock ? QStringLiteral(" FOR UPDATE") : QString()),
                &r, error))
        return false;
    while (r.FetchRow()) {
        CHistoryStoredRow row;
        row.rowId = r.LFieldValue(0);
        // A date that does not parse gives an invalid QDate, which the plan treats as no date.
        row.date = QDate::fromString(r.SFieldValue(1), QStringLiteral("yyyyMMdd"));
        rows->append(row);
    }
    return true;
}

bool CClientHistoryStore::TakeLoaded(CxSQL* sql, EClientHistory history, qint64 clientId,
                                     CHistoryLoadedRows* rows, QString* error) {
    rows->clear();
    QList<CHistoryStoredRow> stored;
    if (!LoadStored(sql, history, clientId, &stored, error))
        return false;
    // The newest-row mark moves whenever another page of the client is saved;
    // it is no change of the row.
    const QStringList ignored{QStringLiteral("nLastLinkID")};
    // Takes one fingerprint per stored row, restricted to that ROWID and client, and keyed by
    // ROWID so Save can look each one up.
    for (const CHistoryStoredRow& row : stored) {
        CHistoryLoadedRow loaded;
        loaded.date = row.date;
        const CxGuardedRows part{ClientHistoryTable(history),
                                 QStringLiteral("ROWID=%1 AND nClientID=%2")
                                     .arg(QString::number(row.rowId), QString::number(clientId)),
                                 ignored};
        if (!loaded.guard.Take(sql, {part}, error))
            return false;
        rows->insert(row.rowId, loaded);
    }
    return true;
}

bool CClientHistoryStore::Save(CxSQL* sql, EClientHistory history, qint64 clientId,
                               const QList<CHistoryPage>& pages, const QList<qint64>& removedRowIds,
                               const QDate& today, CRuleVerdict* refusal, QString* error,
                               const CHistoryLoadedRows* loaded) {
    *refusal = CRuleVerdict();
    const QString table = ClientHistoryTable(history);
    const CxSQLWrites writes(sql, {table});
    const QString client = QString::number(clientId);
    // A failed client check stops the save before any history row is read.
    if (!CheckStoredClient(sql, clientId, error))
        return false;
    // The client's rows as stored now, locked until the save ends, so no
    // other copy changes them between the check below and the writing.
    QList<CHistoryStoredRow> stored;
    if (!LoadStored(sql, history, clientId, &stored, error, true))
        return false;
    // The plan is built from the locked rows, so its date checks still hold when the writes run.
    const CHistorySavePlan plan = PlanHistorySave(pages, removedRowIds, stored);
    if (!plan.verdict.ok) {
        *refusal = plan.verdict;
        return false;
    }
    // Rows this save overwrites or deletes must be as the tab read them. A
    // row the tab holds no fingerprint of (it came between the fingerprints
    // and the reading) cannot be vouched for and counts as changed.
    if (loaded) {
        QHash<qint64, QDate> storedDate;
        for (const CHistoryStoredRow& row : stored)
            storedDate.insert(row.rowId, row.date);
        // Returns false only on a failed query. Otherwise it sets *refused, which is true when the
        // row has no fingerprint or its fingerprint no longer matches. The message then names the
        // date the tab knew, or the stored date when the tab had no fingerprint.
        auto refuseIfChanged = [&](qint64 rowId, int page, bool* refused) {
            const auto row = loaded->constFind(rowId);
            bool unchanged = false;
            if (row != loaded->cend() && !row->guard.CheckUnchanged(sql, &unchanged, error))
                return false;
            *refused = !unchanged;
            if (*refused)
                *refusal = ChangedMeanwhile(
                    row != loaded->cend() ? row->date : storedDate.value(rowId), page);
            return true;
        };
        bool refused = false;
        for (const int i : plan.updates)
            if (!refuseIfChanged(pages[i].rowId, i, &refused) || refused)
                return false;
        // Deletes are checked with page -1, because no page holds a removed row.
        for (const qint64 id : plan.deletes)
            if (!refuseIfChanged(id, -1, &refused) || refused)
                return false;
    }
    // A text longer than its column is refused before any statement: the
    // server would cut it.
    const CxColumnLimits limits = CxColumnLimits::Of(sql, table);
    // Only updates and inserts are checked. Every value column must be in the table's list, and
    // only string values are measured against the column limits.
    for (const int i : plan.updates + plan.inserts)
        for (const auto& [column, value] : pages[i].values) {
            if (!ClientHistoryColumns(history).contains(column))
                return FailWith(error,
                                QStringLiteral("%1: %2.%3")
                                    .arg(ClientRuleText("Неизвестная колонка", "msgUnknownColumn"),
                                         table, column));
            QString tooLong;
            if (value.typeId() == QMetaType::QString &&
                !limits.Fits(column, value.toString(), &tooLong))
                return FailWith(error, tooLong);
        }

    if (!plan.deletes.isEmpty()) {
        QStringList ids;
        for (const qint64 id : plan.deletes)
            ids << QString::number(id);
        // Deletes run first, so the dates they free are available to the updates and inserts.
        if (!RunSQL(sql,
                    QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE nClientID=") +
                        client + QStringLiteral(" AND ROWID IN (") + ids.join(u',') + u')',
                    nullptr, error))
            return false;
    }

    // Rows that swap dates first move to dates of their own that no row of
    // the client has, so no step meets the unique key halfway.
    if (plan.parkDates) {
        QSet<QDate> used;
        for (const CHistoryStoredRow& row : stored)
            used.insert(row.date);
        // Each updated row gets its own date from 1000-01-01 upward, skipping every date the
        // client's stored rows held. All updates are parked, not only the moving ones, and each
        // gets its real date back below.
        QDate aside(1000, 1, 1);
        for (const int i : plan.updates) {
            while (used.contains(aside))
                aside = aside.addDays(1);
            used.insert(aside);
            if (!RunSQL(sql,
                        QStringLiteral("UPDATE ") + table + QStringLiteral(" SET dDate=") +
                            DateSQL(aside) + QStringLiteral(" WHERE ROWID=") +
                            QString::number(pages[i].rowId) + QStringLiteral(" AND nClientID=") +
                            client,
                        nullptr, error))
                return false;
        }
    }

    // Empty for clientdatachanges or when today is invalid; the column is then left out of both
    // statements.
    const QString updateDate =
        HasUpdateDate(history) && today.isValid() ? DateSQL(today) : QString();
    // A duplicate key sets a DateTaken refusal on page i and leaves error alone; any other failure
    // puts the server's text into error.
    auto write = [&](int i, const QString& statement) {
        CxResult r = sql->Execute(statement);
        if (r.isValid())
            return true;
        // Another user stored a row on that date after this save looked.
        if (r.Error().serverCode == kDuplicateKeyError)
            *refusal = DateTaken(pages[i].date, i);
        else if (error)
            *error = r.Error().text;
        return false;
    };
    for (const int i : plan.updates) {
        // dDate is always written, which also moves a parked row back to its page's date.
        QStringList sets{QStringLiteral("dDate=") + DateSQL(pages[i].date)};
        for (const auto& [column, value] : pages[i].values)
            sets << column + u'=' + ValueSQL(value);
        if (!updateDate.isEmpty())
            sets << QStringLiteral("dUpdateDate=") + updateDate;
        if (!write(i, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                          sets.join(u',') + QStringLiteral(" WHERE ROWID=") +
                          QString::number(pages[i].rowId) + QStringLiteral(" AND nClientID=") +
                          client))
            return false;
    }
    for (const int i : plan.inserts) {
        QStringList columns{QStringLiteral("nClientID"), QStringLiteral("dDate")};
        QStringList values{client, DateSQL(pages[i].date)};
        for (const auto& [column, value] : pages[i].values) {
            columns << column;
            values << ValueSQL(value);
        }
        if (!updateDate.isEmpty()) {
            columns << QStringLiteral("dUpdateDate");
            values << updateDate;
        }
        if (!write(i, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                          columns.join(u',') + QStringLiteral(") VALUES (") + values.join(u',') +
                          u')'))
            return false;
    }
    // The newest-row mark is recomputed only after every write has succeeded.
    return UpdateLastLinkID(sql, history, clientId, error);
}

bool CClientHistoryStore::UpdateLastLinkID(CxSQL* sql, EClientHistory history, qint64 clientId,
                                           QString* error) {
    const QString table = ClientHistoryTable(history);
    const CxSQLWrites writes(sql, {table});
    const QString client = QString::number(clientId);
    // The mark is unique: every mark of the client goes before the new one is
    // set. The newest row is ranked by the server, newest date first, the
    // higher ROWID deciding between equal dates, so the result never depends
    // on the order rows are read in.
    const QString clear = QStringLiteral("UPDATE %1 SET nLastLinkID=NULL WHERE (nClientID=%2 OR "
                                         "nLastLinkID=%2) AND nLastLinkID IS NOT NULL")
                              .arg(table, client);
    // Example: rows 5 and 9 dated 01.03 and row 7 dated 01.02 mark row 9. Rows without a date are
    // never marked, so a client with no dated row ends up with no mark.
    const QString mark =
        QStringLiteral("UPDATE %1 AS h JOIN (SELECT ranked.ROWID FROM (SELECT ROWID,ROW_NUMBER() "
                       "OVER (PARTITION BY nClientID ORDER BY dDate DESC,ROWID DESC) AS n FROM %1 "
                       "WHERE nClientID=%2 AND dDate IS NOT NULL) AS ranked WHERE ranked.n=1) AS "
                       "newest ON h.ROWID=newest.ROWID SET h.nLastLinkID=h.nClientID")
            .arg(table, client);
    // The mark runs only when the clear succeeds. The clear also reaches rows of other clients
    // whose mark equals this client's id.
    return RunSQL(sql, clear, nullptr, error) && RunSQL(sql, mark, nullptr, error);
}
