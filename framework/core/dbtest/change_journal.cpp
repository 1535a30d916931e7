/*
 * Keeps change-log entries (a caption and a text each) in memory and writes them to the
 * `changelog` table as multi-row INSERT statements, each row stamped with the server's time, the
 * connecting user's name and the source given at construction. EnsureTable creates the table when
 * it is missing, and Read pages back through it newest first. Every statement goes through Run,
 * which turns a failed result into an error text. Entries stay buffered until a whole Write
 * succeeds.
 */
#include "change_journal.h"

#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"

namespace {
// Entries per INSERT: texts are short, so a statement stays far below the
// server's packet limit.
constexpr int kEntriesPerStatement = 200;

// On an invalid result, answers false and sets error (when given) to the server's description. out
// is set only on success.
bool Run(CxSQL* sql, const QString& statement, QString* error, CxResult* out = nullptr) {
    CxResult res = sql->Execute(statement);
    if (!res.isValid()) {
        if (error)
            *error = DescribeSQLError(res.Error());
        return false;
    }
    if (out)
        *out = res;
    return true;
}
} // namespace

CvLogRef::CvLogRef(CxSQL* sql, const QString& source) : m_sql(sql), m_source(source) {}

bool CvLogRef::EnsureTable(CxSQL* sql, QString* error) {
    return Run(sql,
               QStringLiteral("CREATE TABLE IF NOT EXISTS `changelog` ("
                              "`ROWID` bigint NOT NULL AUTO_INCREMENT PRIMARY KEY,"
                              "`dDate` datetime NOT NULL,"
                              "`cUser` varchar(80) NOT NULL DEFAULT '',"
                              "`cSource` varchar(254) NOT NULL DEFAULT '',"
                              "`cCaption` varchar(254) NOT NULL DEFAULT '',"
                              "`cText` mediumtext,"
                              "KEY `dDate` (`dDate`)"
                              ") ENGINE=InnoDB DEFAULT CHARSET=utf8"),
               error);
}

void CvLogRef::Log(const QString& caption, const QString& text) {
    m_captions << caption;
    m_texts << text;
}

bool CvLogRef::Write(QString* error) {
    const CxSQLWrites writes(m_sql, {QStringLiteral("changelog")});
    // Splits the entries into batches: 450 entries give statements of 200, 200 and 50 rows.
    for (qsizetype first = 0; first < m_captions.size(); first += kEntriesPerStatement) {
        QString statement =
            QStringLiteral("INSERT INTO `changelog` (dDate,cUser,cSource,cCaption,cText) VALUES ");
        const qsizetype end = std::min(m_captions.size(), first + kEntriesPerStatement);
        for (qsizetype i = first; i < end; ++i) {
            if (i > first)
                statement += u',';
            // The server supplies NOW() and the part of USER() before '@'. Source, caption and
            // text go through SafeSQL.
            statement += QStringLiteral("(NOW(),SUBSTRING_INDEX(USER(),'@',1),") +
                         SafeSQL(m_source) + u',' + SafeSQL(m_captions[i]) + u',' +
                         SafeSQL(m_texts[i]) + u')';
        }
        // When a batch fails, the buffers are kept whole, including entries of batches already
        // sent.
        if (!Run(m_sql, statement, error))
            return false;
    }
    // The buffers are cleared only after every batch has succeeded.
    m_captions.clear();
    m_texts.clear();
    return true;
}

bool CvLogRef::Read(CxSQL* sql, qint64 beforeId, int limit, QList<CvLogEntry>* entries,
                    QString* error) {
    entries->clear();
    QString statement =
        QStringLiteral("SELECT ROWID,DATE_FORMAT(dDate,'%Y-%m-%dT%H:%i:%s'),cUser,cSource,"
                       "cCaption,cText FROM `changelog`");
    // A beforeId of zero or less starts at the newest row. Passing the smallest ROWID of the
    // previous page reads the next, older page.
    if (beforeId > 0)
        statement += QStringLiteral(" WHERE ROWID<") + QString::number(beforeId);
    statement += QStringLiteral(" ORDER BY ROWID DESC LIMIT ") + QString::number(limit);
    CxResult res;
    if (!Run(sql, statement, error, &res))
        return false;
    while (res.FetchRow()) {
        CvLogEntry entry;
        entry.id = res.SFieldValue(0).toLongLong();
        // DATE_FORMAT makes the server send ISO text, which Qt::ISODate parses.
        entry.date = QDateTime::fromString(res.SFieldValue(1), Qt::ISODate);
        entry.user = res.SFieldValue(2);
        entry.source = res.SFieldValue(3);
        entry.caption = res.SFieldValue(4);
        entry.text = res.SFieldValue(5);
        entries->append(entry);
    }
    return true;
}
