/*
 * Loads and writes a client's healthstatus rows, one row per disease. Load reads the stored rows,
 * GridRows spreads them over the fixed disease list for the grid, and Save validates the wanted
 * set and writes only the differences. TakeGuard fingerprints the client's rows when the card
 * loads, and SaveOverLoaded checks that fingerprint at save time. If the rows are untouched it
 * saves; if the user changed nothing it leaves another copy's rows alone; otherwise it refuses.
 */
#include "client_health_store.h"

#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "sql_run.h"

#include <QSet>
#include <QStringList>

namespace {
CxGuardedRows HealthRows(qint64 clientId) {
    // Covers every healthstatus row of the client, with no column excluded from the fingerprint.
    return {QStringLiteral("healthstatus"),
            QStringLiteral("nClientID=") + QString::number(clientId),
            {}};
}
} // namespace

bool CClientHealthStore::Load(CxSQL* sql, qint64 clientId, CClientHealth* health, QString* error) {
    *health = CClientHealth();
    CxResult r;
    if (!RunSQL(sql,
                QStringLiteral("SELECT nDisease,nStatus,nTreatmentStartDate FROM "
                               "healthstatus WHERE nClientID=") +
                    QString::number(clientId) + QStringLiteral(" ORDER BY nDisease"),
                &r, error))
        return false;
    while (r.FetchRow()) {
        CHealthRow row;
        row.disease = r.LFieldValue(0);
        row.status = r.LFieldValue(1);
        row.treatmentYear = r.LFieldValue(2);
        health->rows.append(row);
    }
    // filled is false when the client has no rows. Save reads an unfilled set as "remove every
    // row".
    health->filled = !health->rows.isEmpty();
    return true;
}

QList<CHealthGridRow> CClientHealthStore::GridRows(const CClientHealth& health) {
    QList<CHealthGridRow> grid;
    for (const int disease : HealthDiseases()) {
        CHealthRow stored;
        // A disease stored twice takes its last row. A disease with no row gets the status and
        // year of a default-built CHealthRow.
        for (const CHealthRow& row : health.rows)
            if (row.disease == disease)
                stored = row;
        grid.append(HealthGridRow(disease, stored.status, stored.treatmentYear));
    }
    return grid;
}

bool CClientHealthStore::Save(CxSQL* sql, qint64 clientId, const CClientHealth& health,
                              QString* error, const QDate& today) {
    const CxSQLWrites writes(sql, {QStringLiteral("healthstatus")});
    // The client's organisation: rows of a client received from another
    // organisation stay that organisation's.
    CxResult client;
    if (!RunSQL(sql,
                QStringLiteral("SELECT IFNULL(nRegionDataID,0) FROM clientdata WHERE ROWID=") +
                    QString::number(clientId) + QStringLiteral(" AND bIsFolder=0"),
                &client, error))
        return false;
    // Fails with the not-found message, before anything is written, when the id is not positive or
    // no non-folder client row has it.
    if (clientId <= 0 || !client.FetchRow())
        return FailWith(error,
                        ClientRuleText("Клиент не найден в базе данных.", "msgClientNotFound"));
    const QString region = QString::number(client.LFieldValue(0));

    QList<CHealthRow> wanted;
    QSet<int> seen;
    // Every row is validated before any statement runs, so an unknown or repeated disease leaves
    // the table untouched. An unfilled set leaves wanted empty, and the delete below then removes
    // all stored rows.
    if (health.filled) {
        for (const CHealthRow& row : health.rows) {
            if (!HealthDiseases().contains(row.disease) || seen.contains(row.disease))
                return FailWith(error, ClientRuleText("Неизвестное или повторное "
                                                      "заболевание в состоянии здоровья.",
                                                      "msgHealthDiseaseInvalid"));
            seen.insert(row.disease);
            wanted << row;
        }
    }
    CClientHealth stored;
    if (!Load(sql, clientId, &stored, error))
        return false;

    // Only what differs is written: a row whose status and year stay keeps
    // its ROWID, its organisation and its date of update; a changed row is
    // updated in place with today's date; the rest goes or comes.
    const QString client_ = QString::number(clientId);
    // An invalid today writes NULL into dUpdateDate for both updates and inserts.
    const QString date = today.isValid() ? DateSQL(today) : QStringLiteral("NULL");
    QStringList gone, inserts;
    for (const CHealthRow& old : stored.rows) {
        bool kept = false;
        for (const CHealthRow& row : wanted)
            kept = kept || row.disease == old.disease;
        if (!kept)
            gone << QString::number(old.disease);
    }
    if (!gone.isEmpty() &&
        !RunSQL(sql,
                QStringLiteral("DELETE FROM healthstatus WHERE nClientID=") + client_ +
                    QStringLiteral(" AND nDisease IN (") + gone.join(u',') + u')',
                nullptr, error))
        return false;
    for (const CHealthRow& row : wanted) {
        const CHealthRow* old = nullptr;
        for (const CHealthRow& s : stored.rows)
            if (s.disease == row.disease)
                old = &s;
        // A row equal to its stored row is skipped, so it keeps its ROWID, region and update date.
        if (old && *old == row)
            continue;
        if (old) {
            // .arg(date, client_) fills %3 and %4 in one call; the other placeholders take numbers
            // one by one.
            if (!RunSQL(sql,
                        QStringLiteral("UPDATE healthstatus SET nStatus=%1,"
                                       "nTreatmentStartDate=%2,dUpdateDate=%3 WHERE "
                                       "nClientID=%4 AND nDisease=%5")
                            .arg(row.status)
                            .arg(row.treatmentYear)
                            .arg(date, client_)
                            .arg(row.disease),
                        nullptr, error))
                return false;
            continue;
        }
        // New rows take the client's region from clientdata and are sent together in a single
        // multi-row INSERT.
        inserts << QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                       .arg(client_)
                       .arg(row.disease)
                       .arg(row.status)
                       .arg(row.treatmentYear)
                       .arg(region, date);
    }
    if (inserts.isEmpty())
        return true;
    return RunSQL(sql,
                  QStringLiteral("INSERT INTO healthstatus (nClientID,nDisease,nStatus,"
                                 "nTreatmentStartDate,nRegionDataID,dUpdateDate) VALUES ") +
                      inserts.join(u','),
                  nullptr, error);
}

bool CClientHealthStore::TakeGuard(CxSQL* sql, qint64 clientId, CxRowsFingerprint* guard,
                                   QString* error) {
    // A client that is not stored yet has no rows to guard, so the guard is cleared and the call
    // succeeds.
    if (clientId <= 0) {
        guard->Clear();
        return true;
    }
    return guard->Take(sql, {HealthRows(clientId)}, error);
}

bool CClientHealthStore::SaveOverLoaded(CxSQL* sql, qint64 clientId, const CxRowsFingerprint& guard,
                                        const CClientHealth& loaded, const CClientHealth& health,
                                        CRuleVerdict* refusal, QString* error, const QDate& today) {
    *refusal = CRuleVerdict();
    // Locks the client's rows to the end of the save's transaction.
    bool unchanged = true;
    if (!guard.CheckUnchanged(sql, &unchanged, error))
        return false;
    if (unchanged)
        return Save(sql, clientId, health, error, today);
    // What the grid showed as loaded, in the form the user's set has.
    CClientHealth shown;
    shown.filled = loaded.filled;
    // The loaded rows are passed through the grid and back, so diseases without a stored row
    // compare in the same form as in the user's set.
    if (shown.filled)
        BuildHealthRows(GridRows(loaded), &shown.rows);
    // Returns true without writing anything, and the caller's save goes on.
    if (shown == health)
        return true; // nothing changed here: the other copy's rows stay
    *refusal = CRuleVerdict::Refuse(EClientField::HealthStatus,
                                    ClientRuleText("Состояние здоровья: ", "msgHealthOfClient") +
                                        CxRowsFingerprint::ChangedMeanwhileText(),
                                    QString::fromLatin1(kHealthChangedMeanwhileKey));
    // Returns false with *refusal set and error untouched. A failed query instead returns false
    // with *refusal passing and error set.
    return false;
}
