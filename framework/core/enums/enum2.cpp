/*
 * Implements the CEnum2 operations that need only the scanning interface: a case-insensitive text
 * search, turning a stored value into display text, and building an SQL expression that does the
 * same conversion in the database. GetSQL caches what it builds under a mutex, keyed by column and
 * default.
 */
#include "enum2.h"
#include "framework/core/table/safe_sql.h"

#include "framework/core/containers/acc_string.h"

// Walks the items in scan order and returns the first whose text matches regardless of case; the
// mode argument is not used here. Without a match it answers -1, so only found tells that apart
// from a real code of -1.
long CEnum2::FindString(const QString& text, int, int* found) const {
    POSITION pos = InitScan_sEnum2();
    while (ScanNext_sEnum2(pos)) {
        const sEnum2* item = Current_sEnum2(pos);
        if (item->cText.compare(text, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = 1;
            return item->nCode;
        }
    }
    if (found)
        *found = 0;
    return -1;
}

int CEnum2::GetValueText(quint32 value, QString& out, const QString& def) const {
    if (m_nMode == 1) {
        // The value is reinterpreted as signed, so 0xFFFFFFFF looks up code -1.
        const sEnum2* item = Lookup_sEnum2(long(qint32(value)));
        if (!item)
            return 0;
        out = item->cText;
        return 1;
    }
    CAccStringT<wchar_t> acc;
    int hit = 0;
    quint32 bit = 1;
    // Each pass clears the bit just tested and shifts it left, and the loop ends once no set bit
    // is left. For value 5 it tests bit 1 (set), bit 2 (clear), bit 4 (set), and then rest is 0.
    for (quint32 rest = value; rest; rest &= ~bit, bit <<= 1) {
        if (!(rest & bit))
            continue;
        int found = 0;
        // Set bits without an item are skipped; an item with blank text still counts as a hit but
        // adds no text.
        QString text = IDToString(long(qint32(bit)), def, &found, -1);
        if (!found)
            continue;
        hit = 1;
        text = text.trimmed();
        if (!text.isEmpty())
            acc.Add(text, QStringLiteral(", "));
    }
    // In bit-set mode out is overwritten even when no bit matched.
    out = acc.ToString();
    return hit;
}

QString CEnum2::GetSQL(const QString& column, const QString& def) const {
    // The NUL separator keeps pairs such as ("ab","c") and ("a","bc") from sharing a key.
    const QString cacheKey = column + QChar(0) + def;
    {
        // The lock is released while the text is built, so two threads may build the same key and
        // the later insert replaces the earlier one.
        QMutexLocker lock(&m_cacheLock);
        const auto it = m_sqlCache.constFind(cacheKey);
        if (it != m_sqlCache.constEnd())
            return *it;
    }
    QString sql;
    POSITION pos = InitScan_sEnum2();
    if (m_nMode == 1) {
        // For column c with items 0 and 1 this gives CASE c WHEN 0 THEN <text0> WHEN 1 THEN
        // <text1> ELSE <default> END, each text as SafeSQL renders it.
        sql = QStringLiteral("CASE ") + column;
        while (ScanNext_sEnum2(pos)) {
            const sEnum2* item = Current_sEnum2(pos);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(item->nCode).arg(SafeSQL(item->cText));
        }
        sql += QStringLiteral(" ELSE ") + SafeSQL(def) + QStringLiteral(" END");
    } else {
        QStringList parts;
        while (ScanNext_sEnum2(pos)) {
            const sEnum2* item = Current_sEnum2(pos);
            if (item->cText.trimmed().isEmpty())
                continue;
            // Each item yields its text when its bit is set in the column. CONCAT_WS skips the
            // NULLs, so a value with bits 1 and 4 yields those two texts joined by ", ". The
            // default is not used in this mode.
            parts << QStringLiteral("IF((%1)&%2,%3,NULL)")
                         .arg(column)
                         .arg(quint32(item->nCode))
                         .arg(SafeSQL(item->cText.trimmed()));
        }
        // With no item text at all, the expression is SafeSQL of an empty text.
        sql = parts.isEmpty() ? SafeSQL(QString())
                              : QStringLiteral("CONCAT_WS(', ',") + parts.join(u',') + u')';
    }
    QMutexLocker lock(&m_cacheLock);
    m_sqlCache.insert(cacheKey, sql);
    return sql;
}
