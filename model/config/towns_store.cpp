/*
 * Copies the current language's towns into the towns table, then empties the lists in memory.
 * StoreTowns takes a database lock and opens a transaction, deletes every row and inserts the list
 * in batches, committing only if all succeed. Any failure rolls back and keeps the lists, so a
 * later call retries the whole copy.
 */
#include "configuration.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

// Rows go to the server in batches of this many.
static constexpr int kTownsBatch = 10000;

// Q_INIT_RESOURCE must run at global namespace scope, hence this free function for the constructor
// to call.
static void InitDefaultConfigResource() {
    Q_INIT_RESOURCE(default_config);
}

namespace {
constexpr CxTr Tr;

} // namespace

xKDConfiguration::xKDConfiguration() {
    InitDefaultConfigResource();
}

QString xKDConfiguration::GetDefaultConfigResource() const {
    return QStringLiteral(":/config/default_config.xml");
}

bool xKDConfiguration::OnStoreConfig() {
    return StoreTowns(g_pBaseSQLConnection.get());
}

bool xKDConfiguration::StoreTowns(CxSQL* sql) {
    xTowns& towns = GetCurrentLanguage()->Towns;
    // Once copied, the towns live in the table; a document without towns
    // must not wipe them.
    if (!towns.GetCount_sEnum2())
        return true;
    // Every failure returns through here with the lists untouched. It sets m_lastError and adds an
    // application message, and an empty detail adds nothing.
    auto fail = [&](const QString& detail) {
        QString text = Tr("Не удалось скопировать список населенных пунктов в базу данных; "
                          "прежний список сохранен.",
                          "msgTownsNotStored");
        if (!detail.isEmpty())
            text += u' ' + detail;
        m_lastError = text;
        CTarvikApp::AddErrorMessage(text);
        return false;
    };
    if (!sql)
        return fail(QString());

    // The list is replaced alone: a copy that builds from it or replaces it
    // too waits. Without the lock (the wait stopped, the connection lost)
    // nothing is touched.
    CxSQLLockGuard lock(sql, 999999);
    if (!lock.Locked())
        return fail(Tr("Не удалось получить блокировку базы данных.", "msgNoDbLock"));
    const CxSQLWrites writes(sql, {QStringLiteral("towns")});
    CxSQLTransaction transaction(sql);
    if (!transaction.IsOpen())
        return fail(sql->GetSqlErrorString());
    bool ok = sql->Execute(QStringLiteral("DELETE FROM towns")).isValid();
    QStringList rows;
    // Once a statement has failed, flush only clears the buffer, so no later batch runs in the
    // failed transaction.
    auto flush = [&] {
        if (ok && !rows.isEmpty())
            ok = sql->Execute(QStringLiteral("INSERT INTO towns (ROWID,cShortName,nGroupID,"
                                             "cFullName) VALUES ") +
                              rows.join(u','))
                     .isValid();
        rows.clear();
    };
    POSITION pos = towns.InitScan_sEnum2();
    while (ok && towns.ScanNext_sEnum2(pos)) {
        // Flushing before appending keeps batches at exactly kTownsBatch rows: 10005 towns go as
        // 10000 at the 10001st item, then 5 in the final flush.
        if (rows.size() == kTownsBatch)
            flush();
        const sTowns* town = towns.Current(pos);
        rows << QStringLiteral("(%1,%2,%3,%4)")
                    .arg(town->nCode)
                    .arg(SafeSQL(town->cText))
                    .arg(town->nGroup)
                    .arg(SafeSQL(towns.GetFullName(town->nCode)));
    }
    flush();
    if (!ok || !transaction.Commit()) {
        QString error = sql->GetSqlErrorString();
        transaction.Rollback(&error);
        return fail(error);
    }
    // The lists are emptied only after the commit, so the empty check at the top turns a repeat
    // call into a no-op.
    for (auto& language : Languages)
        language->Towns.RemoveAll();
    GetCurrentLanguage()->Towns.RemoveAll();
    return true;
}
