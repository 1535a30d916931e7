#include "column_limits.h"

#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"

#include <QHash>
#include <QMutex>
#include <algorithm>

namespace {
struct Limits {
    QHash<QString, int> columns; // lower-case column name -> characters
};

QMutex g_mutex;
// Keyed by the database and the table (lower case: names are compared
// without case).
QHash<QString, Limits> g_tables;

qint64 StatementRoom(CxSQL* sql) {
    CxResult r = sql->Execute(QStringLiteral("SELECT @@max_allowed_packet"));
    if (!r.isValid() || !r.FetchRow())
        return -1;
    // The rest of the statement needs room too.
    return r.SFieldValue(0).toLongLong() - 64 * 1024;
}
} // namespace

int CxColumnTextLimit(CxSQL* sql, const QString& table, const QString& column) {
    if (!sql || table.isEmpty() || column.isEmpty())
        return -1;
    CxResult database = sql->Execute(QStringLiteral("SELECT DATABASE()"));
    if (!database.isValid() || !database.FetchRow())
        return -1;
    const QString key = database.SFieldValue(0).toLower() + u'.' + table.toLower();
    {
        QMutexLocker lock(&g_mutex);
        const auto found = g_tables.constFind(key);
        if (found != g_tables.constEnd())
            return found->columns.value(column.toLower(), -1);
    }
    CxResult r = sql->Execute(
        QStringLiteral("SELECT c.COLUMN_NAME, c.CHARACTER_MAXIMUM_LENGTH, "
                       "c.CHARACTER_OCTET_LENGTH, s.MAXLEN FROM information_schema.COLUMNS c "
                       "LEFT JOIN information_schema.CHARACTER_SETS s ON "
                       "s.CHARACTER_SET_NAME=c.CHARACTER_SET_NAME WHERE "
                       "c.TABLE_SCHEMA=DATABASE() AND c.TABLE_NAME=%1 AND "
                       "c.CHARACTER_MAXIMUM_LENGTH IS NOT NULL")
            .arg(SafeSQL(table)));
    if (!r.isValid())
        return -1;
    // An escaped character takes at most twice its longest form.
    const qint64 room = StatementRoom(sql);
    const qint64 byStatement = room > 0 ? room / 8 : kCxLongTextLimit;
    Limits limits;
    while (r.FetchRow()) {
        const qint64 chars = r.SFieldValue(1).toLongLong();
        const qint64 octets = r.SFieldValue(2).toLongLong();
        const qint64 perChar = qMax<qint64>(1, r.SFieldValue(3).toLongLong());
        // A TEXT column counts bytes: its characters are as many as its
        // bytes hold at their longest.
        const qint64 limit =
            std::min({chars, octets / perChar, byStatement, qint64(kCxLongTextLimit)});
        limits.columns.insert(r.SFieldValue(0).toLower(), int(qMax<qint64>(0, limit)));
    }
    QMutexLocker lock(&g_mutex);
    g_tables.insert(key, limits);
    return limits.columns.value(column.toLower(), -1);
}

QString CxTextTooLongText(qsizetype length, int limit) {
    return CxTr()("Текст слишком длинный: {length} знаков, а "
                  "поле вмещает не больше {limit}. Ничего не "
                  "записано; сократите текст.",
                  "msgTextTooLong")
        .replace(QLatin1String("{length}"), QString::number(length))
        .replace(QLatin1String("{limit}"), QString::number(limit));
}
