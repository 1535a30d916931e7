/*
 * Confirms, before a store writes, that a client id names a stored non-folder client in
 * clientdata.
 */
#include "sql_run.h"

#include "rule_verdict.h"

bool CheckStoredClient(CxSQL* sql, qint64 clientId, QString* error) {
    CxResult r;
    if (!RunSQL(sql,
                QStringLiteral("SELECT 1 FROM clientdata WHERE ROWID=") +
                    QString::number(clientId) + QStringLiteral(" AND bIsFolder=0"),
                &r, error))
        return false;
    // A non-positive id is refused even when a row came back; a failed query has already returned
    // false.
    if (clientId <= 0 || !r.FetchRow())
        return FailWith(error,
                        ClientRuleText("Клиент не найден в базе данных.", "msgClientNotFound"));
    return true;
}
