/*
 * Reads the sizes of a table's text columns from information_schema and checks texts against them
 * the way the server counts. Of first looks in a process-wide cache keyed by database and table.
 * On a miss it queries the columns, derives each column's field limit from its character size, its
 * byte size, the room in one statement and kCxLongTextLimit, and stores the immutable map so that
 * every CxColumnLimits of that table shares it. Fits counts characters for CHAR and VARCHAR
 * columns and encoded bytes for TEXT and BLOB columns, and builds the refusal with the column's
 * caption.
 */
#include "column_limits.h"

#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/translation.h"

#include <QMutex>
#include <algorithm>

namespace {
using Columns = QHash<QString, CxColumnLimits::Column>;

// Guards g_tables only: a cached map is never changed after it is inserted, so a CxColumnLimits
// reads its own share without the lock.
QMutex g_mutex;
// Keyed by the database and the table (lower case: names are compared
// without case).
QHash<QString, std::shared_ptr<const Columns>> g_tables;

// With a 4 MiB packet limit the room is 4194304 - 65536 = 4128768 bytes; the result is -1 when the
// variable cannot be read.
qint64 StatementRoom(CxSQL* sql) {
    CxResult r = sql->Execute(QStringLiteral("SELECT @@max_allowed_packet"));
    if (!r.isValid() || !r.FetchRow())
        return -1;
    // The rest of the statement needs room too.
    return r.SFieldValue(0).toLongLong() - 64 * 1024;
}

// The bytes of a text in a column's character set.
qint64 EncodedBytes(const QString& text, const CxColumnLimits::Column& c) {
    // UTF-8 sets are measured exactly, UCS-2 and UTF-16 take two bytes per UTF-16 unit (four for a
    // surrogate pair), UTF-32 takes four per character, single-byte sets one, and any other set
    // its longest form per character, which is an upper bound.
    const QString& cs = c.charset;
    if (cs.startsWith(QLatin1String("utf8")))
        return text.toUtf8().size();
    if (cs == QLatin1String("ucs2") || cs.startsWith(QLatin1String("utf16")))
        return 2 * text.size();
    if (cs == QLatin1String("utf32"))
        return 4 * CxTextCharacters(text);
    if (c.bytesPerChar == 1)
        return CxTextCharacters(text);
    // Another multi-byte set: each character at its longest.
    return qint64(c.bytesPerChar) * CxTextCharacters(text);
}
} // namespace

qsizetype CxTextCharacters(QStringView text) {
    // A lone surrogate counts as one character; "a" followed by one character beyond the 16-bit
    // range is three UTF-16 units and one pair, so two characters.
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            ++pairs;
            ++i;
        }
    return text.size() - pairs;
}

CxColumnLimits CxColumnLimits::Of(CxSQL* sql, const QString& table) {
    CxColumnLimits limits;
    limits.m_table = table;
    if (!sql || table.isEmpty())
        return limits;
    CxResult database = sql->Execute(QStringLiteral("SELECT DATABASE()"));
    if (!database.isValid() || !database.FetchRow())
        return limits;
    const QString key = database.SFieldValue(0).toLower() + u'.' + table.toLower();
    {
        QMutexLocker lock(&g_mutex);
        const auto found = g_tables.constFind(key);
        if (found != g_tables.constEnd()) {
            limits.m_columns = *found;
            return limits;
        }
    }
    // Only columns with a character maximum length are read, so numeric and date columns are
    // absent and Find returns null for them.
    CxResult r = sql->Execute(
        QStringLiteral("SELECT c.COLUMN_NAME, c.CHARACTER_MAXIMUM_LENGTH, "
                       "c.CHARACTER_OCTET_LENGTH, s.MAXLEN, c.DATA_TYPE, c.CHARACTER_SET_NAME "
                       "FROM information_schema.COLUMNS c "
                       "LEFT JOIN information_schema.CHARACTER_SETS s ON "
                       "s.CHARACTER_SET_NAME=c.CHARACTER_SET_NAME WHERE "
                       "c.TABLE_SCHEMA=DATABASE() AND c.TABLE_NAME=%1 AND "
                       "c.CHARACTER_MAXIMUM_LENGTH IS NOT NULL")
            .arg(SafeSQL(table)));
    // A failed read is not cached, so the next call asks the server again.
    if (!r.isValid())
        return limits;
    // An escaped character takes at most twice its longest form.
    const qint64 room = StatementRoom(sql);
    // With the 4128768-byte room above, a field takes at most 516096 characters; without a room,
    // kCxLongTextLimit bounds it alone.
    const qint64 byStatement = room > 0 ? room / 8 : kCxLongTextLimit;
    auto columns = std::make_shared<Columns>();
    while (r.FetchRow()) {
        Column c;
        const qint64 chars = r.SFieldValue(1).toLongLong();
        const qint64 octets = r.SFieldValue(2).toLongLong();
        c.bytesPerChar = int(qMax<qint64>(1, r.SFieldValue(3).toLongLong()));
        c.charset = r.SFieldValue(5).toLower();
        // TEXT and BLOB columns get their byte size and others their character size; the other
        // member stays -1, which Fits uses to tell the two kinds apart.
        const QString type = r.SFieldValue(4).toLower();
        if (type.endsWith(QLatin1String("text")) || type.endsWith(QLatin1String("blob")))
            c.bytes = octets;
        else
            c.characters = chars;
        // A TEXT column's characters are as many as its bytes hold at their
        // longest.
        const qint64 limit =
            std::min({chars, octets / c.bytesPerChar, byStatement, qint64(kCxLongTextLimit)});
        // A VARCHAR(255) in utf8mb4 gives min(255, 1020/4) = 255; a TEXT column in utf8mb4 reports
        // 65535 characters and 65535 bytes and gives 65535/4 = 16383.
        c.fieldLimit = int(qMax<qint64>(0, limit));
        columns->insert(r.SFieldValue(0).toLower(), c);
    }
    limits.m_columns = columns;
    QMutexLocker lock(&g_mutex);
    g_tables.insert(key, columns);
    return limits;
}

const CxColumnLimits::Column* CxColumnLimits::Find(const QString& column) const {
    if (!m_columns)
        return nullptr;
    const auto found = m_columns->constFind(column.toLower());
    return found == m_columns->constEnd() ? nullptr : &*found;
}

int CxColumnLimits::FieldLimit(const QString& column) const {
    const Column* c = Find(column);
    return c ? c->fieldLimit : -1;
}

bool CxColumnLimits::Fits(const QString& column, const QString& text, QString* refusal,
                          const QString& caption) const {
    const Column* c = Find(column);
    if (!c)
        return true;
    qint64 length = 0, limit = 0;
    if (c->characters >= 0) {
        length = CxTextCharacters(text);
        limit = c->characters;
    } else {
        // Told in characters, as people count: the most that fit when each
        // takes as many bytes as this text's do on average.
        const qint64 bytes = EncodedBytes(text, *c);
        if (bytes <= c->bytes)
            return true;
        length = CxTextCharacters(text);
        // A 30000-character text that takes 70000 bytes, in a 65535-byte TEXT column, gets the
        // limit 65535*30000/70000 = 28086 and is refused as 30000 against 28086.
        limit = length > 0 ? c->bytes * length / bytes : c->bytes;
    }
    if (length <= limit)
        return true;
    if (refusal)
        *refusal = CxTextTooLongText(caption.isEmpty() ? ColumnCaption(m_table, column) : caption,
                                     length, limit);
    return false;
}

bool CxColumnLimits::FitsUtf8(const QString& column, const QByteArray& text, QString* refusal,
                              const QString& caption) const {
    const Column* c = Find(column);
    // A text has no more characters than bytes in UTF-8.
    if (!c || (c->characters >= 0 && text.size() <= c->characters))
        return true;
    // Otherwise the bytes are decoded and measured as Fits measures any text.
    return Fits(column, QString::fromUtf8(text), refusal, caption);
}

int CxColumnTextLimit(CxSQL* sql, const QString& table, const QString& column) {
    if (column.isEmpty())
        return -1;
    return CxColumnLimits::Of(sql, table).FieldLimit(column);
}

QString CxCharacterCount(qint64 count) {
    return CxTr("CxCharacterCount").Plural(count, "%1 знак", "%1 знака", "%1 знаков");
}

QString CxTextTooLongText(qsizetype length, int limit) {
    // The placeholders are replaced after translation, so a translated text may place them
    // anywhere.
    return CxTr()("Текст слишком длинный: {length}, а поле вмещает не больше {limit}. Ничего не "
                  "записано; сократите текст.",
                  "msgTextTooLong")
        .replace(QLatin1String("{length}"), CxCharacterCount(length))
        .replace(QLatin1String("{limit}"), QString::number(limit));
}

QString CxTextTooLongText(const QString& caption, qsizetype length, qint64 limit) {
    if (caption.isEmpty())
        return CxTextTooLongText(length, int(limit));
    return CxTr()("Поле «{caption}»: текст слишком длинный: {length}, а поле вмещает не больше "
                  "{limit}. Ничего не записано; сократите текст.",
                  "msgFieldTextTooLong")
        .replace(QLatin1String("{length}"), CxCharacterCount(length))
        .replace(QLatin1String("{limit}"), QString::number(limit))
        .replace(QLatin1String("{caption}"), caption);
}
