/*
 * Builds the trainings report for the period from..to. One statement counts the distinct (target
 * group, client) pairs of the whole period. After that come two blocks of rows, one per training
 * topic and one per target group, each headed by a totals row. OnInitHTML writes per-group unique
 * counts into temporary tables that the block queries join, and Block turns a query's rows into
 * template rows while summing them. Any failed statement throws Failed, which OnInitHTML catches
 * to write the template's ERROR section instead of the body.
 */
#include "rep_trainings_doc.h"

#include "framework/core/report/rep_doc.h"
#include "framework/core/select/temp_table.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/enums/directory_enums.h"
#include "reports/base/core/rep_base_data.h"
#include "visits_templates.h"

#include <memory>
#include <vector>

namespace {
// Translator with no fixed context; each call passes its own.
constexpr CxTr Tr;
// Translator whose context is fixed to the HTML build, used for the block captions, the period
// phrase and the column labels.
constexpr CxTr TrInit("CRepTrainingsDoc::OnInitHTML");

// A statement that failed.
struct Failed {
    // The connection's error, carried to OnInitHTML's catch, which turns it into the error page.
    CxSQLError error;
};
} // namespace

// Every section this document renders is read from the template loaded here, after the visits
// templates have been set up.
CRepTrainingsDoc::CRepTrainingsDoc(QObject* parent) : CRepDoc(parent) {
    InitVisitsTemplates();
    m_template.Load(kTrainingsTemplateID);
}

QString CRepTrainingsDoc::GetReportTitle() {
    return Tr("Отчет по проведенным тренингам", "CRepTrainingsDoc::GetReportTitle");
}

QString CRepClientInfoDoc::GetReportTitle() {
    return Tr("Информация о визите клиента", "CRepClientInfoDoc::GetReportTitle");
}

// Runs sql, which must give cString, nCount, nNumberOfClients, nTimeInHours and nUNumber per row,
// and renders each row with the TR section. The section named by section becomes a heading placed
// before the detail rows, carrying the sums of trainings, clients and hours. Its unique cell shows
// m_unique, the period-wide count, because per-row unique counts cannot be added up. Example: rows
// (2 trainings, 5 clients, 3 h) and (1, 4, 2) give a heading of 3, 9 and 5.
QString CRepTrainingsDoc::Block(const QString& sql, const QString& section,
                                const QString& caption) {
    CxResult rows = GetSQL()->Execute(sql);
    // A failed query ends the whole build through OnInitHTML's catch.
    if (!rows.isValid())
        throw Failed{rows.Error()};
    const QString tr = m_template.GetSection(QStringLiteral("TR"));
    QString details;
    long clients = 0;
    long hours = 0;
    long count = 0;
    while (rows.FetchRow()) {
        const long rowCount = rows.LFieldValue(QStringLiteral("nCount"));
        const long rowClients = rows.LFieldValue(QStringLiteral("nNumberOfClients"));
        const long rowHours = rows.LFieldValue(QStringLiteral("nTimeInHours"));
        count += rowCount;
        clients += rowClients;
        hours += rowHours;
        details += CxString::StrTr(
            tr, {{QStringLiteral("%TEXT%"), SafeHTML(rows.SFieldValue(QStringLiteral("cString")))},
                 {QStringLiteral("%COUNT%"), QString::number(rowCount)},
                 {QStringLiteral("%CLIENTS%"), QString::number(rowClients)},
                 {QStringLiteral("%CLIENTS_REAL%"),
                  QString::number(rows.LFieldValue(QStringLiteral("nUNumber")))},
                 {QStringLiteral("%TIME%"), QString::number(rowHours)}});
    }
    return CxString::StrTr(m_template.GetSection(section),
                           {{QStringLiteral("%TEXT%"), SafeHTML(caption)},
                            {QStringLiteral("%COUNT%"), QString::number(count)},
                            {QStringLiteral("%CLIENTS%"), QString::number(clients)},
                            {QStringLiteral("%CLIENTS_REAL%"), QString::number(m_unique)},
                            {QStringLiteral("%TIME%"), QString::number(hours)}}) +
           details;
}

// m_error and m_unique are reset so a rebuild never shows an earlier run's values. Both dates go
// in as yyyy-MM-dd literals of a BETWEEN on dDate, so both ends are included.
void CRepTrainingsDoc::OnInitHTML(CAccStringT<wchar_t>& html) {
    m_error.clear();
    m_unique = 0;
    const QString s = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString e = to.toString(QStringLiteral("yyyy-MM-dd"));
    const QString period = QStringLiteral(" WHERE dDate BETWEEN '%1' AND '%2'").arg(s, e);
    // Shared tail of three queries: the distinct (target group, client) pairs among the period's
    // trainings, with their sessions' clients joined in. Prefixed with SELECT it gives the
    // period's unique count; with a GROUP BY it gives one count per topic or per target group.
    const QString pairs =
        QStringLiteral("COUNT(DISTINCT traininglist.nForType,trainingssubdata.nClientID) AS "
                       "nUNumber FROM traininglist LEFT JOIN trainingssubdata ON "
                       "trainingssubdata.nTrainingID=traininglist.ROWID") +
        period;
    // Both tables are the build's own: dropped when it ends, whatever happens.
    std::vector<std::unique_ptr<CxSQLTempTable>> tables;
    // The table is owned by the vector before Create runs, so one whose creation fails is still
    // released. The lambda returns the created table's name for the block query to join.
    const auto temp = [&](const QString& select) {
        tables.push_back(std::make_unique<CxSQLTempTable>(
            GetSQL(), QString(), QStringLiteral("CREATE TEMPORARY TABLE $$$ AS ") + select));
        CxSQLError error;
        if (!tables.back()->Create(&error))
            throw Failed{error};
        return tables.back()->GetName();
    };
    QString rowsHtml;
    try {
        const QString uniqueSql = QStringLiteral("SELECT ") + pairs;
        CxResult unique = GetSQL()->Execute(uniqueSql);
        if (!unique.isValid())
            throw Failed{unique.Error()};
        // With no row m_unique stays 0; the value is read as text and converted to a number.
        if (unique.FetchRow())
            m_unique = unique.SFieldValue(0).toLong();

        // Per-topic unique counts, keyed as ROWID so the block query can join them on nTopicID;
        // MAX takes the single value each topic group has.
        const QString t1 = temp(QStringLiteral("SELECT traininglist.nTopicID AS ROWID,") + pairs +
                                QStringLiteral(" GROUP BY traininglist.nTopicID"));
        rowsHtml +=
            Block(QStringLiteral("SELECT MAX(dir.cString) AS cString,COUNT(*) AS nCount, "
                                 "SUM(nNumberOfClients) AS nNumberOfClients,SUM(nTimeInHours) "
                                 "AS nTimeInHours,MAX(") +
                      t1 + QStringLiteral(".nUNumber) AS nUNumber FROM traininglist LEFT JOIN ") +
                      t1 + QStringLiteral(" ON ") + t1 +
                      QStringLiteral(".ROWID=traininglist.nTopicID LEFT JOIN dir ON "
                                     "dir.ROWID=traininglist.nTopicID") +
                      period + QStringLiteral(" GROUP BY nTopicID ORDER BY cString,nTopicID"),
                  QStringLiteral("TR.TOTAL"), TrInit("По теме, Всего"));

        // The same by target group, with the group's text made by g_pTrainingFor from nForType.
        const QString t2 = temp(QStringLiteral("SELECT traininglist.nForType AS ROWID,") + pairs +
                                QStringLiteral(" GROUP BY traininglist.nForType"));
        rowsHtml +=
            Block(QStringLiteral("SELECT ") +
                      g_pTrainingFor->GetSQL(QStringLiteral("traininglist.nForType")) +
                      QStringLiteral(" AS cString,COUNT(*) AS nCount, SUM(nNumberOfClients) AS "
                                     "nNumberOfClients,SUM(nTimeInHours) AS nTimeInHours,MAX(") +
                      t2 + QStringLiteral(".nUNumber) AS nUNumber FROM traininglist LEFT JOIN ") +
                      t2 + QStringLiteral(" ON ") + t2 +
                      QStringLiteral(".ROWID=traininglist.nForType") + period +
                      QStringLiteral(" GROUP BY traininglist.nForType ORDER BY "
                                     "traininglist.nForType"),
                  QStringLiteral("TR.SUMMARY"), TrInit("Целевая группа"));
    } catch (const Failed& failed) {
        // On failure only the ERROR section is written and the rows built so far are dropped.
        // m_error and the application message get the statement's failure text, and the page gets
        // SQLFailureText.
        m_error = ReportStatementFailureText(GetSQL(), failed.error);
        CTarvikApp::AddErrorMessage(m_error);
        html.Add(CxString::StrTr(
            m_template.GetSection(QStringLiteral("ERROR")),
            {{QStringLiteral("%TITLE%"), SafeHTML(GetReportTitle())},
             {QStringLiteral("%MESSAGE%"), SafeHTML(SQLFailureText(GetSQL(), failed.error))}}));
        return;
    }

    // The translated phrase holds two %s slots, filled by hand. The second search starts after the
    // inserted start date, so a %s inside that text is never taken for the second slot. With one
    // slot the end date is left out; with none the phrase stays as it is.
    QString period2 = TrInit("в период с %s по %s");
    const QString fromText = DateToText(from);
    const QString toText = DateToText(to);
    qsizetype at = period2.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        period2.replace(at, 2, fromText);
        at = period2.indexOf(QLatin1String("%s"), at + fromText.size());
        if (at >= 0)
            period2.replace(at, 2, toText);
    }
    const QString title = GetReportTitle() + u' ' + period2;
    html.Add(CxString::StrTr(
        m_template.GetSection(QStringLiteral("BODY")),
        {{QStringLiteral("%TITLE%"), SafeHTML(title)},
         {QStringLiteral("%TIME%"), SafeHTML(TrInit("Время в часах"))},
         {QStringLiteral("%CLIENTS_REAL%"),
          SafeHTML(TrInit("Уникальное количество протренированных людей"))},
         {QStringLiteral("%CLIENTS%"), SafeHTML(TrInit("Количество протренированных людей"))},
         {QStringLiteral("%COUNT%"), SafeHTML(TrInit("Количество тренингов"))},
         {QStringLiteral("%ROWS%"), rowsHtml}}));
}
