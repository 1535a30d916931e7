/*
 * Builds temporary tables from scripts and records each one with its connection, so they can be
 * dropped together later. RegisterTemporaryTable names the table from a hash of its script, splits
 * the script into statements with ParseTemporaryScript, drops any earlier table of that name, runs
 * the statements, and then records the name and connection in m_tables. RemoveTemporaryTables
 * drops recorded tables and forgets them. GetSQLAppExt answers the live constructed instance, or a
 * process-wide fallback when there is none.
 */
#include "sql_win_app_ext.h"

#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {
CSQLWinAppExt* s_appExt = nullptr;

CSQLWinAppExt& ProcessExt() {
    // The constructor claims s_appExt, so the fallback saves it and puts it back; GetSQLAppExt
    // keeps preferring a constructed instance and uses this one only when none is registered.
    static CSQLWinAppExt* ext = [] {
        // Constructed without claiming the application's place.
        CSQLWinAppExt* saved = s_appExt;
        auto* e = new CSQLWinAppExt;
        s_appExt = saved;
        return e;
    }();
    return *ext;
}
} // namespace

CSQLWinAppExt::CSQLWinAppExt() {
    s_appExt = this;
}

CSQLWinAppExt::~CSQLWinAppExt() {
    if (s_appExt == this)
        s_appExt = nullptr;
}

CSQLWinAppExt* CSQLWinAppExt::GetSQLAppExt() {
    return s_appExt ? s_appExt : &ProcessExt();
}

// Equal scripts give equal names: "tmp_" followed by the first 16 hex digits of the MD5 of the
// script's UTF-8, 20 characters in all.
QString CSQLWinAppExt::TemporaryTableName(const QString& script) {
    const QByteArray digest =
        QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("tmp_") + QString::fromLatin1(digest.left(16));
}

QStringList CSQLWinAppExt::ParseTemporaryScript(const QString& script, const QString& name,
                                                QString* error) {
    const qsizetype first = script.indexOf(u'!');
    if (first < 0) {
        if (error)
            *error = CxTr()("в сценарии временной таблицы нет ни одной команды",
                            "CSQLWinAppExt::ParseTemporaryScript");
        return {};
    }
    // The text before the first '!' is the placeholder, and every occurrence of it in a statement
    // becomes the table's name; blank text gives "$$$". For example, "T !CREATE TEMPORARY TABLE T
    // (a int) @\n!INSERT INTO T VALUES (1)" yields two statements with T replaced.
    QString placeholder = script.left(first).trimmed();
    if (placeholder.isEmpty())
        placeholder = QStringLiteral("$$$");
    // A statement ends with '@' at the end of a line (spaces before it allowed, LF or CRLF). Blank
    // parts are skipped, and any other part not starting with '!' fails the whole script with an
    // empty list.
    static const QRegularExpression separator(QStringLiteral("\\s*@\\r?\\n"));
    QStringList statements;
    for (QString part : script.mid(first).split(separator)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        if (!part.startsWith(u'!')) {
            if (error)
                *error = CxTr()("команда сценария временной таблицы не начинается с \"!\"",
                                "CSQLWinAppExt::ParseTemporaryScript");
            return {};
        }
        statements << part.mid(1).replace(placeholder, name);
    }
    return statements;
}

void CSQLWinAppExt::DropTable(CxSQL* connection, const QString& name) {
    // Nothing is sent unless the connection is live; the name goes through SafeSQLName before it
    // is put into the statement.
    if (connection && connection->IsConnected())
        connection->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") +
                                   SafeSQLName(name));
}

QString CSQLWinAppExt::RegisterTemporaryTable(const QString& script, CxSQL* connection) {
    if (!connection)
        connection = g_pBaseSQLConnection.get();
    if (!connection || !connection->IsConnected()) {
        CTarvikApp::AddErrorMessage(
            CxTr()("Нет соединения с базой данных для создания временной таблицы",
                   "CSQLWinAppExt::CreateTemporaryTable"));
        return QString();
    }
    const QString name = TemporaryTableName(script);
    QString error;
    const QStringList statements = ParseTemporaryScript(script, name, &error);
    if (statements.isEmpty()) {
        CTarvikApp::AddErrorMessage(
            CxTr()("Ошибка создания временной таблицы: ", "CSQLWinAppExt::CreateTemporaryTable") +
            error);
        return QString();
    }
    // A script registered again is built afresh, so its rows are current.
    DropTable(connection, name);
    for (const QString& statement : statements) {
        if (!connection->Execute(statement).isValid()) {
            CTarvikApp::AddErrorMessage(CxTr()("Ошибка создания временной таблицы: ",
                                               "CSQLWinAppExt::CreateTemporaryTable") +
                                        connection->GetSqlErrorString());
            // The DropTable above already removed any earlier table, so a failed statement leaves
            // no table, and the registry entry goes as well.
            DropTable(connection, name);
            m_tables.removeIf(
                [&](const Entry& e) { return e.name == name && e.connection == connection; });
            return QString();
        }
    }
    // A name is recorded only once per connection, however often its script is registered again.
    for (const Entry& e : m_tables)
        if (e.name == name && e.connection == connection)
            return name;
    m_tables.append(Entry{name, connection});
    return name;
}

void CSQLWinAppExt::RemoveTemporaryTables(CxSQL* connection) {
    // Given a connection, only its tables are dropped and forgotten. Otherwise only the base
    // connection's tables are dropped, yet the whole registry is emptied, so tables recorded for
    // other connections are forgotten without a DROP.
    if (connection) {
        for (const Entry& e : m_tables)
            if (e.connection == connection)
                DropTable(connection, e.name);
        m_tables.removeIf([connection](const Entry& e) { return e.connection == connection; });
        return;
    }
    CxSQL* base = g_pBaseSQLConnection.get();
    for (const Entry& e : m_tables)
        if (base && e.connection == base)
            DropTable(base, e.name);
    m_tables.clear();
}

QStringList CSQLWinAppExt::GetTemporaryTables() const {
    QStringList names;
    // The names come in registration order; a name appears twice when it is registered on two
    // connections.
    for (const Entry& e : m_tables)
        names << e.name;
    return names;
}
