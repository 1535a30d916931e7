/*
 * Reads what the exchange needs to know about a table from the server: its columns, each flagged
 * numeric from its declared type; the highest value of a key column; and whether an empty table
 * may be filled in bulk. CBulkInsertScope saves the session's unique and foreign key check
 * settings in session variables before turning both off, and its destructor restores them from
 * those variables, so both must run on the same connection. DataStep fills a message's "{data}"
 * with the table's caption.
 */
#include "exchange_sql.h"

#include "exchange_package.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/translation.h"

namespace ExchangeSQL {

bool TableColumns(CxSQL* sql, const QString& table, QList<CSQLExchangeColumn>* columns,
                  QString* error) {
    columns->clear();
    const QString statement = QStringLiteral("SHOW COLUMNS FROM ") + SafeSQLName(table);
    CxResult res = sql->Execute(statement);
    if (!res.isValid()) {
        if (error)
            *error =
                SQLStepFailureText(DataStep(CxTr()("Не удалось прочитать состав данных «{data}».",
                                                   "msgExchangeColumnsUnread"),
                                            table),
                                   sql, res.Error());
        return false;
    }
    static const char* const numericTypes[] = {"int",    "tinyint", "smallint", "mediumint",
                                               "bigint", "decimal", "float",    "double"};
    while (res.FetchRow()) {
        CSQLExchangeColumn column;
        column.name = res.SFieldValue(0);
        const QString type = res.SFieldValue(1).toLower();
        // A type is numeric when it equals a listed name or continues it with '(' or a space:
        // "decimal(10,2)" and "float unsigned" match, while "bigint(20)" matches only through
        // "bigint", never through "int".
        for (const char* numeric : numericTypes) {
            const QString prefix = QString::fromLatin1(numeric);
            if (type == prefix || type.startsWith(prefix + u'(') || type.startsWith(prefix + u' '))
                column.numeric = true;
        }
        columns->append(column);
    }
    return true;
}

// Accepts an optional sign, then digits with an optional fraction that together hold at least one
// digit, then an optional exponent with at least one digit, and nothing after. "-12.5e3", ".5" and
// "5." pass; "+", "1e" and "12 " fail.
bool IsNumericLiteral(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '-' || text[i] == '+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == n;
}

bool HighestKey(CxSQL* sql, const QString& from, const QString& column, qint64* highest,
                QString* error) {
    *highest = 0;
    // `from` goes in as given, so the caller supplies it already quoted, while the column is
    // quoted here. IFNULL turns the NULL that MAX gives for an empty table into 0.
    const QString statement =
        QStringLiteral("SELECT IFNULL(MAX(%1),0) FROM %2").arg(SafeSQLName(column), from);
    CxResult res = sql->Execute(statement);
    // ok carries through each step: a failed statement, a missing row or a value toLongLong cannot
    // read all answer false. *highest is then 0, since toLongLong gives 0 when it fails.
    bool ok = res.isValid() && res.FetchRow();
    if (ok)
        *highest = res.SFieldValue(0).toLongLong(&ok);
    if (!ok && error)
        *error = SQLStepFailureText(
            CxTr()("Не удалось прочитать номера записей базы данных.", "msgExchangeKeysUnread"),
            sql, res.Error());
    return ok;
}

bool BulkInsertAllowed(CxSQL* sql, const QString& table, const QString& key) {
    CxResult any = sql->Execute(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(SafeSQLName(table)));
    // Any existing row, or a failed read, refuses the bulk fill.
    if (!any.isValid() || any.FetchRow())
        return false;
    CxResult keys = sql->Execute(QStringLiteral("SHOW INDEX FROM %1").arg(SafeSQLName(table)));
    if (!keys.isValid())
        return false;
    // Only unique indexes are checked. Each of their rows must be the first column of PRIMARY on
    // `key`. A composite primary key (Seq_in_index 2), any other unique index, or an empty `key`
    // while a unique index exists all refuse. A table with no unique index passes.
    while (keys.FetchRow()) {
        if (keys.SFieldValue(QStringLiteral("Non_unique")) != QLatin1String("0"))
            continue;
        if (key.isEmpty() ||
            keys.SFieldValue(QStringLiteral("Key_name")) != QLatin1String("PRIMARY") ||
            keys.LFieldValue(QStringLiteral("Seq_in_index")) != 1 ||
            keys.SFieldValue(QStringLiteral("Column_name")).compare(key, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

CBulkInsertScope::CBulkInsertScope(CxSQL* sql, bool on) : m_sql(sql), m_on(on) {
    // m_on stays true only if the SET ran, so the destructor never restores settings that were not
    // saved.
    if (m_on)
        m_on = m_sql
                   ->Execute(QStringLiteral("SET @kelda_unique_checks=@@unique_checks,"
                                            "@kelda_foreign_key_checks=@@foreign_key_checks,"
                                            "unique_checks=0,foreign_key_checks=0"))
                   .isValid();
}

CBulkInsertScope::~CBulkInsertScope() {
    if (m_on)
        m_sql->ExecuteCleanup(QStringLiteral("SET unique_checks=@kelda_unique_checks,"
                                             "foreign_key_checks=@kelda_foreign_key_checks"));
}

QString DataStep(const QString& text, const QString& table) {
    // The caption is looked up from the table name, and every "{data}" in the copied text is
    // replaced.
    return QString(text).replace(QStringLiteral("{data}"), TableCaption(table));
}

} // namespace ExchangeSQL
