/*
 * Writes this installation's exchange package. It first gathers the attributes: what
 * m_helper->SetAppID adds, the own organisation, a new package identity, a UTC creation stamp and,
 * for each origin number, the organisation together with the stamp of the last package received
 * from it. Then, inside one snapshot transaction, it counts every exchanged table to size the
 * progress, and reads each one page by page into a CSQLExchangePackageWriter. Keyed tables fetch
 * their next page on another thread while the current page is written. The helper is pointed at
 * `sql` for the call and restored by a scope guard on every return. m_rows ends up holding the
 * rows written per table.
 */
#include "sql_export_wizard.h"

#include "exchange_sql.h"
#include "framework/core/progress.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "sql_import_wizard.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QUuid>

#include <future>
#include <vector>

namespace {

constexpr CxTr Tr;

// A read of a table's rows for the package failed.
QString Unread(CxSQL* sql, const QString& table, const CxResult& res) {
    return SQLStepFailureText(
        ExchangeSQL::DataStep(Tr(QStringLiteral("Не удалось прочитать данные «{data}» для пакета "
                                                "обмена."),
                                 QStringLiteral("msgExchangeDataUnread")),
                              table),
        sql, res.Error());
}

QString Cancelled() {
    return Tr(QStringLiteral("Операция прервана пользователем"),
              QStringLiteral("msgExchangeCancelled"));
}

} // namespace

bool CSQLExportWizard::Export(CxSQL* sql, const QString& path, CvProgress* progress,
                              QString* error) {
    using namespace ExchangeSQL;
    // Both outputs are cleared first, so a failed export leaves no figures from an earlier one.
    m_rows.clear();
    m_attributes.clear();
    // The helper reads on this connection for the export only: a job's
    // closes at its end, and the helper is the caller's again after it.
    const auto pointBack =
        qScopeGuard([this, before = m_helper->m_pSQL] { m_helper->m_pSQL = before; });
    m_helper->m_pSQL = sql;

    const QString own = m_helper->GetOwnOrgID().trimmed();
    // Refused before any file is opened or anything is read.
    if (own.isEmpty())
        return FailWith(error, Tr(QStringLiteral("Не задан код своей организации. Заполните "
                                                 "сведения об организации перед отправкой данных."),
                                  QStringLiteral("msgExchangeNoOwnOrg")));
    m_helper->SetAppID(m_attributes);
    m_attributes.insert(QStringLiteral("cOrgID"), own);
    m_attributes.insert(QStringLiteral("PackageID"),
                        QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Milliseconds, so that two packages of one sender always tell which is
    // the later.
    m_attributes.insert(QStringLiteral("Created"),
                        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));

    // One reading of the database for every page of every table, so the
    // package never mixes states before and after another user's change.
    CxSQLTransaction snapshot(sql, CxSQLTransaction::ReadSnapshot);
    if (!snapshot.IsOpen())
        return FailWith(error, SQLStepFailureText(Tr(QStringLiteral("Не удалось начать чтение базы "
                                                                    "данных для пакета обмена."),
                                                     QStringLiteral("msgExchangeSnapshotUnread")),
                                                  sql, snapshot.Error()));

    // Whose each row is: the organisations behind the numbers of the rows,
    // read in the same snapshot as the rows.
    QMap<int, QString> origins;
    if (!m_helper->GetOrigins(&origins, error))
        return false;
    for (auto it = origins.cbegin(); it != origins.cend(); ++it) {
        m_attributes.insert(OriginAttribute(it.key()), it.value());
        // Origin 0 gets no stamp lookup. For the others an empty stamp adds no attribute, and a
        // failed lookup ends the export.
        QString stamp;
        if (it.key() != 0 && !CSQLImportWizard::LastPackageStamp(sql, it.value(), &stamp, error))
            return false;
        if (!stamp.isEmpty())
            m_attributes.insert(OriginCreatedAttribute(it.key()), stamp);
    }

    struct Planned {
        CSQLExchangeTable table;
        QList<CSQLExchangeColumn> columns;
        qint64 rows = 0;
    };
    QList<Planned> plan;
    qint64 total = 0;
    for (const CSQLExchangeTable& table : m_helper->GetExchangeTables()) {
        Planned p{table, {}, 0};
        if (!TableColumns(sql, table.name, &p.columns, error))
            return false;
        // Counts come from the same snapshot as the rows, so they match what is read later. A
        // value toLongLong cannot read counts as 0.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + SafeSQLName(table.name);
        CxResult res = sql->Execute(count);
        if (!res.isValid() || !res.FetchRow())
            return FailWith(error, Unread(sql, table.name, res));
        p.rows = res.SFieldValue(0).toLongLong();
        total += p.rows;
        plan.append(p);
    }

    CSQLExchangePackageWriter writer;
    if (!writer.Open(path, error))
        return false;
    if (progress)
        progress->BeginProgress(
            Tr(QStringLiteral("Выгрузка данных"), QStringLiteral("msgExchangeExporting")),
            int(std::min<qint64>(total, INT_MAX)));

    std::vector<const char*> values;
    std::vector<unsigned long> lengths;
    for (const Planned& p : std::as_const(plan)) {
        if (progress)
            progress->SetRange(int(std::min<qint64>(p.rows, INT_MAX)), TableCaption(p.table.name));
        if (!writer.BeginTable(p.table.name, p.columns, error))
            return false;
        QStringList names;
        for (const CSQLExchangeColumn& c : p.columns)
            names << SafeSQLName(c.name);
        const QString head = QStringLiteral("SELECT ") + names.join(u',') +
                             QStringLiteral(" FROM ") + SafeSQLName(p.table.name);
        values.resize(size_t(p.columns.size()));
        lengths.resize(size_t(p.columns.size()));
        // The key pages only when it is listed as numeric, because its last raw value goes
        // unquoted into the next page's WHERE.
        int keyIndex = -1;
        for (qsizetype i = 0; i < p.columns.size(); ++i)
            if (p.columns[i].name.compare(p.table.key, Qt::CaseInsensitive) == 0 &&
                p.columns[i].numeric)
                keyIndex = int(i);
        const QString pageColumn =
            p.table.pageColumn.isEmpty() ? QString() : SafeSQLName(p.table.pageColumn);

        // Pages in key order, each after the last key of the one before. A
        // table without a key is read by ranges of its page column (first
        // the rows where it is NULL), each range ending where the page's
        // rows do; without one, in the order of all its columns.
        auto keyPage = [&](const QByteArray& after) {
            // An empty `after` gives the first page. After a page ending at key 4711, the next
            // statement ends " WHERE <key>>4711 ORDER BY <key> LIMIT kPageRows".
            QString page = head;
            if (!after.isEmpty())
                page +=
                    QStringLiteral(" WHERE ") + names[keyIndex] + u'>' + QString::fromLatin1(after);
            return page + QStringLiteral(" ORDER BY ") + names[keyIndex] +
                   QStringLiteral(" LIMIT %1").arg(kPageRows);
        };
        // The server reads the next page of a keyed table while this thread
        // writes the last one; the connection serves one statement at a time.
        auto read = [sql](const QString& statement) {
            return std::async(std::launch::async,
                              [sql, statement] { return sql->Execute(statement); });
        };
        // For a keyed table the first page is requested before the loop, and each later one as
        // soon as the current page proves full.
        std::future<CxResult> next;
        QString nextPage;
        if (keyIndex >= 0) {
            nextPage = keyPage(QByteArray());
            next = read(nextPage);
        }
        QString lastBound;
        bool nullsDone = false, lastPage = false;
        qint64 written = 0;
        while (!lastPage) {
            // Cancelling is checked once per page and abandons the unfinished package before
            // failing.
            if (progress && progress->IsCancelled()) {
                writer.Abandon();
                return FailWith(error, Cancelled());
            }
            QString page = head;
            CxResult res;
            if (keyIndex >= 0) {
                page = nextPage;
                res = next.get();
            } else if (!pageColumn.isEmpty() && !nullsDone) {
                // All NULL rows of the page column come in one statement, whatever their number.
                // lastPage stays false, so the ranges follow.
                page += QStringLiteral(" WHERE ") + pageColumn + QStringLiteral(" IS NULL");
                nullsDone = true;
            } else if (!pageColumn.isEmpty()) {
                // Each range starts after the previous bound and ends at the value found
                // kPageRows-1 rows further on in page-column order. A page therefore holds at
                // least kPageRows rows, and more when that value repeats, since all rows sharing
                // the bound fall in the same page. When no row lies that far, the range stays open
                // and is the last.
                const QString after = lastBound.isEmpty()
                                          ? pageColumn + QStringLiteral(" IS NOT NULL")
                                          : pageColumn + u'>' + lastBound;
                const QString bound = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 "
                                                     "LIMIT 1 OFFSET %4")
                                          .arg(pageColumn, SafeSQLName(p.table.name), after)
                                          .arg(kPageRows - 1);
                CxResult boundRes = sql->Execute(bound);
                if (!boundRes.isValid()) {
                    writer.Abandon();
                    return FailWith(error, Unread(sql, p.table.name, boundRes));
                }
                page += QStringLiteral(" WHERE ") + after;
                if (boundRes.FetchRow()) {
                    // The bound is rewritten as a decimal integer before it goes into the SQL
                    // text.
                    lastBound = QString::number(boundRes.SFieldValue(0).toLongLong());
                    page += QStringLiteral(" AND ") + pageColumn + QStringLiteral("<=") + lastBound;
                } else {
                    lastPage = true;
                }
            } else {
                // Without a key or a page column, pages come by OFFSET over an order of all
                // columns. `written` counts the rows so far, so the third page starts at OFFSET
                // 2·kPageRows.
                page += QStringLiteral(" ORDER BY ") + names.join(u',') +
                        QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPageRows).arg(written);
            }
            if (keyIndex < 0)
                res = sql->Execute(page);
            if (!res.isValid()) {
                writer.Abandon();
                return FailWith(error, Unread(sql, p.table.name, res));
            }
            CxResultBase* rows = res.Base();
            const qint64 inPage = rows->RowsCount();
            // Only a full page requests a successor. Its last row's key is taken raw, and the
            // server starts on the next page before this page's rows are written. The row loop
            // below positions on row 0 again first.
            if (keyIndex >= 0 && inPage == kPageRows && rows->FetchRow(inPage - 1)) {
                nextPage = keyPage(
                    QByteArray(rows->RawField(keyIndex), qsizetype(rows->FieldLength(keyIndex))));
                next = read(nextPage);
            }
            for (qint64 r = 0; r < inPage && rows->FetchRow(r == 0 ? 0 : -1); ++r) {
                for (qsizetype i = 0; i < p.columns.size(); ++i) {
                    values[size_t(i)] = rows->RawField(int(i));
                    lengths[size_t(i)] = rows->FieldLength(int(i));
                }
                writer.WriteRow(values.data(), lengths.data());
            }
            written += inPage;
            if (progress && inPage > 0)
                progress->Step(QString(), int(inPage));
            // Key and full-order reading end at the first page shorter than kPageRows, so a table
            // whose rows fill exact pages takes one more, empty page. Page-column reading ends
            // only after the open range has run.
            if (pageColumn.isEmpty() || keyIndex >= 0)
                lastPage = inPage < kPageRows;
        }
        if (!writer.EndTable(error))
            return false;
        // Only tables whose part was closed are recorded, with the rows actually written.
        m_rows.insert(p.table.name, written);
    }
    // Finish stores the attributes gathered above. The progress ends only once the package is
    // whole.
    if (!writer.Finish(m_attributes, error))
        return false;
    if (progress)
        progress->EndProgress();
    return true;
}
