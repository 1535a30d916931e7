/*
 * Provides the daily reports' SQL helpers. DiaryScalar reads one number, and DiaryReportRegion
 * uses it to read a report's organisation. CDiaryInsert gathers value tuples behind one INSERT
 * head and sends them once 1000 rows or 256 KiB of value text build up. Callers must call Finish
 * after the last Add; otherwise the pending rows are never sent.
 */
#include "diary_sql.h"

#include "diary_verdict.h"
#include "framework/core/sql_writes.h"

namespace {
// Bounds of one INSERT: well below the server's packet limit, large enough
// that a sheet of a few thousand cells goes in a handful of statements.
constexpr int kRowsPerInsert = 1000;
// Counts the characters of the values part only and is checked after a row is appended, so a
// statement may pass it by one row.
constexpr int kCharsPerInsert = 256 * 1024;
} // namespace

bool DiaryScalar(CxSQL* sql, const QString& statement, qint64* value, bool* found, QString* error) {
    CxResult r;
    if (!RunSQL(sql, statement, &r, error))
        return false;
    *found = r.FetchRow();
    *value = *found ? r.LFieldValue(0) : 0;
    return true;
}

bool DiaryReportRegion(CxSQL* sql, qint64 reportId, const char* context, qint64* region,
                       QString* error) {
    bool found = false;
    if (!DiaryScalar(
            sql,
            QStringLiteral("SELECT nRegionDataID FROM dailyreport WHERE ROWID=%1").arg(reportId),
            region, &found, error))
        return false;
    // A found row answers true; otherwise the not-found text, translated in the caller's context,
    // goes to *error.
    return found || FailWith(error, DiaryText("Ежедневный отчет не найден.", context));
}

QStringList DailyReportTables() {
    return {QStringLiteral("dailyreport"), QStringLiteral("dailyvisits"),
            QStringLiteral("dailyvisitssubhdr"), QStringLiteral("dailyredirects")};
}

CDiaryInsert::CDiaryInsert(CxSQL* sql, const QString& table, const QStringList& columns)
    : m_sql(sql), m_table(table), m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                             .arg(table, columns.join(QLatin1Char(',')))) {}

bool CDiaryInsert::Add(const QStringList& values, QString* error) {
    // Tuples are separated by commas: two rows give "(1,'x'),(2,'y')". m_rows counts every added
    // row, whether sent yet or not.
    if (m_pending)
        m_values += QLatin1Char(',');
    m_values += QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    ++m_pending;
    ++m_rows;
    if (m_pending >= kRowsPerInsert || m_values.size() >= kCharsPerInsert)
        return Send(error);
    return true;
}

bool CDiaryInsert::Finish(QString* error) {
    return m_pending ? Send(error) : true;
}

bool CDiaryInsert::Send(QString* error) {
    const QString statement = m_head + m_values;
    // The buffer is cleared before the statement runs, so the rows of a failed statement are
    // dropped rather than sent again.
    m_values.clear();
    m_pending = 0;
    const CxSQLWrites writes(m_sql, {m_table});
    return RunSQL(m_sql, statement, nullptr, error);
}
