/*
 * Builds SQL text from outside values: string literals, quoted names, identifier checks, date
 * expressions and formatted numbers. String escaping goes through an installable escaper guarded
 * by a read-write lock, falling back to EscapeByHand when none is set; AppendSQLLiteral escapes
 * raw UTF-8 bytes itself and never calls the escaper.
 */
#include "safe_sql.h"

#include <QReadWriteLock>
#include <QRegularExpression>

namespace {
QReadWriteLock g_escaperLock;
std::function<QString(const QString&)>& Escaper() {
    // Allocated and never deleted, so it stays usable during static destruction.
    static auto* escaper = new std::function<QString(const QString&)>;
    return *escaper;
}

QString EscapeByHand(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        // The connection runs with backslash escapes on, so a backslash must be
        // doubled as well as a quote.
        case u'\'':
            // A quote is doubled, not put behind a backslash: O'Brien becomes O''Brien.
            out += QStringLiteral("''");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        case 0x1a:
            out += QStringLiteral("\\Z");
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

void SetSQLEscaper(std::function<QString(const QString&)> escaper) {
    QWriteLocker lock(&g_escaperLock);
    Escaper() = std::move(escaper);
}

// Readers share the lock, so many threads can escape at once, while SetSQLEscaper waits for all of
// them.
QString SafeSQLString(const QString& text) {
    {
        QReadLocker lock(&g_escaperLock);
        if (Escaper())
            return Escaper()(text);
    }
    // Reached only with no escaper installed, after the lock has been released.
    return EscapeByHand(text);
}

QString SafeSQL(const QString& text) {
    return u'\'' + SafeSQLString(text) + u'\'';
}

void AppendSQLLiteral(QByteArray& statement, QByteArrayView utf8) {
    statement += '\'';
    const char* run = utf8.data();
    const char* const end = run + utf8.size();
    // Plain bytes are not copied one by one: each run between escaped bytes goes in with a single
    // append.
    for (const char* p = run; p != end; ++p) {
        char escaped;
        switch (*p) {
        case '\'':
        case '"':
        case '\\':
            escaped = *p;
            break;
        case '\0':
            escaped = '0';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        case '\x1a':
            escaped = 'Z';
            break;
        default:
            continue;
        }
        // For a'b the run "a" goes in, then the escaped quote, and the tail "b" is appended after
        // the loop, giving 'a\'b'.
        statement.append(run, p - run);
        statement += '\\';
        statement += escaped;
        run = p + 1;
    }
    statement.append(run, end - run);
    statement += '\'';
}

QString LongToString(long value, const QString& format) {
    QString out = format;
    const QString number = QString::number(value);
    // Every "%ld" is replaced when any is present, otherwise every "%d": format "No. %d" with 7
    // gives "No. 7".
    if (out.contains(QStringLiteral("%ld")))
        return out.replace(QStringLiteral("%ld"), number);
    return out.replace(QStringLiteral("%d"), number);
}

QString SafeSQLName(const QString& name) {
    QString quoted = name;
    // The name a`b becomes `a``b`.
    quoted.replace(u'`', QStringLiteral("``"));
    return u'`' + quoted + u'`';
}

bool IsSQLIdentifier(const QString& name) {
    // One leading character plus at most 63 more gives the 64-character limit.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return identifier.match(name).hasMatch();
}

QString DateSQL(const QDate& date) {
    // The date goes as fixed yyyyMMdd digits read back by the matching '%Y%m%d' format, so the
    // session's date format plays no part.
    return QStringLiteral("STR_TO_DATE('%1','%Y%m%d')")
        .arg(date.toString(QStringLiteral("yyyyMMdd")));
}
