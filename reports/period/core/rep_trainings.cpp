/*
 * Builds the trainings report page: trainings held in the run's period, in the regions of the
 * chosen service points, counted by topic and by target group. OnGenerateReport first sets
 * m_unique to the distinct people over all those trainings. For each breakdown it makes a
 * temporary table of distinct people per key, then runs a query of trainings per key joined to
 * that table. AddSection turns each query into a heading row and detail rows of the loaded
 * template.
 */
#include "rep_trainings.h"

#include "framework/core/select/temp_table.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/enums/enums.h"
#include "period_templates.h"
#include "report_sql.h"
#include "reports/base/core/rep_base_data.h"

#include <memory>

namespace {
constexpr CxTr Tr;
constexpr const char* kContext = "CRep_Trainings::OnGenerateReport";
} // namespace

// m_template is read by every section and by the page body, so it is loaded once here.
CRep_Trainings::CRep_Trainings(QObject* parent) : CRepBase(parent) {
    InitPeriodTemplates();
    m_template.Load(kTrainingsTemplateID);
}

QString CRep_Trainings::GetReportTitle() {
    return Tr("Отчет по тренингам", "msgRepTrainigs");
}

// The build reads no worker, so the worker control is switched off.
void CRep_Trainings::OnSetupView() {
    if (CRepViewLink* view = GetView())
        view->EnableControl(kRepCtlWorker, false);
}

// Sums count, people and hours of all rows into the heading, but the heading's unique figure is
// m_unique: unique people of several rows overlap and do not add up (a person in two topics counts
// in each row, once in the heading). The heading goes before the rows though built after them; an
// empty result gives a heading of zeros.
void CRep_Trainings::AddSection(QString& rows, const QString& section, const QString& head,
                                CxResult& result) {
    long count = 0, clients = 0, hours = 0;
    QString lines;
    const int text = result.FieldPos(QStringLiteral("cString"), 1);
    while (result.FetchRow()) {
        const long rowCount = result.LFieldValue(QStringLiteral("nCount"));
        const long rowClients = result.LFieldValue(QStringLiteral("nNumberOfClients"));
        const long rowHours = result.LFieldValue(QStringLiteral("nTimeInHours"));
        count += rowCount;
        clients += rowClients;
        hours += rowHours;
        lines += CxString::StrTr(m_template.GetSection(QStringLiteral("TR")),
                                 {{QStringLiteral("%TEXT%"), SafeHTML(result.SFieldValue(text))},
                                  {QStringLiteral("%COUNT%"), QString::number(rowCount)},
                                  {QStringLiteral("%TIME%"), QString::number(rowHours)},
                                  {QStringLiteral("%CLIENTS_REAL%"),
                                   QString::number(result.LFieldValue(QStringLiteral("nUNumber")))},
                                  {QStringLiteral("%CLIENTS%"), QString::number(rowClients)}});
    }
    rows += CxString::StrTr(m_template.GetSection(section),
                            {{QStringLiteral("%TEXT%"), SafeHTML(head)},
                             {QStringLiteral("%COUNT%"), QString::number(count)},
                             {QStringLiteral("%TIME%"), QString::number(hours)},
                             {QStringLiteral("%CLIENTS%"), QString::number(clients)},
                             {QStringLiteral("%CLIENTS_REAL%"), QString::number(m_unique)}});
    rows += lines;
}

void CRep_Trainings::OnGenerateReport(CAccStringT<wchar_t>& html) {
    CRepBaseData* run = GetRunData();
    CxSQL* sql = run->GetSQL();
    // BETWEEN keeps both ends, so trainings on the first and the last day of the period count.
    const QString start = SafeSQL(run->From().toString(QStringLiteral("yyyy-MM-dd")));
    const QString end = SafeSQL(run->To().toString(QStringLiteral("yyyy-MM-dd")));
    // Folders of the trainings journal are no trainings.
    const QString held = QStringLiteral(" WHERE traininglist.dDate BETWEEN ") + start +
                         QStringLiteral(" AND ") + end +
                         QStringLiteral(" AND IFNULL(traininglist.bIsFolder,0)=0");
    // A failed create throws the statement's error page; each table is held to the end of the
    // build, as later statements join it by GetName.
    const auto temporary = [&](const QString& select) {
        auto table = std::make_unique<CxSQLTempTable>(
            sql, QString(), QStringLiteral("CREATE TEMPORARY TABLE $$$ ") + select);
        CxSQLError error;
        if (!table->Create(&error))
            throw CRepError{ReportStatementFailureHTML(sql, error)};
        return table;
    };

    // The regions: the organisations of the chosen points.
    const QString points = run->PrepareSelectedPOU();
    // GROUP BY gives each region one row, so the join does not repeat a training when two chosen
    // points share a region.
    const auto regions = temporary(QStringLiteral("SELECT dir.nRegionDataID AS nRegID FROM ") +
                                   points + QStringLiteral(" JOIN dir ON dir.ROWID=") + points +
                                   QStringLiteral(".ROWID GROUP BY dir.nRegionDataID"));
    const QString r = regions->GetName();
    const QString inRegions = QStringLiteral(" JOIN ") + r +
                              QStringLiteral(" AS tx1 ON tx1.nRegID=traininglist.nRegionDataID");
    const QString participants = QStringLiteral(
        " LEFT JOIN trainingssubdata ON trainingssubdata.nTrainingID=traininglist.ROWID");
    // Distinct pairs of target group and participant, so one ID under two groups counts twice; a
    // training without participants gets NULL from the left join, which COUNT(DISTINCT) skips.
    const QString persons =
        QStringLiteral("COUNT(DISTINCT traininglist.nForType,trainingssubdata.nClientID)");

    CxResult total = ReportSQL::Query(run, QStringLiteral("SELECT ") + persons +
                                               QStringLiteral(" AS nUNumber FROM traininglist") +
                                               participants + inRegions + held);
    // Set before either AddSection reads it; 0 when no row is fetched.
    m_unique = total.FetchRow() ? total.LFieldValue(0) : 0;

    QString rows;
    // By topic.
    const auto byTopic =
        temporary(QStringLiteral("SELECT traininglist.nTopicID AS ROWID,") + persons +
                  QStringLiteral(" AS nUNumber FROM traininglist") + inRegions + participants +
                  held + QStringLiteral(" GROUP BY traininglist.nTopicID"));
    const QString t1 = byTopic->GetName();
    // One row per topic in ID order; the left join to dir keeps a topic missing from dir, with a
    // NULL name.
    CxResult topics = ReportSQL::Query(
        run, QStringLiteral("SELECT dir.cString,COUNT(*) AS nCount, SUM(nNumberOfClients) AS "
                            "nNumberOfClients,SUM(nTimeInHours) AS nTimeInHours,") +
                 t1 + QStringLiteral(".nUNumber FROM traininglist") + inRegions +
                 QStringLiteral(" LEFT JOIN ") + t1 + QStringLiteral(" ON ") + t1 +
                 QStringLiteral(".ROWID=traininglist.nTopicID LEFT JOIN dir ON "
                                "dir.ROWID=traininglist.nTopicID") +
                 held +
                 QStringLiteral(" GROUP BY traininglist.nTopicID ORDER BY traininglist.nTopicID"));
    AddSection(rows, QStringLiteral("TR.TOTAL"), Tr("По теме, Всего", kContext), topics);

    // By target group.
    const auto byGroup =
        temporary(QStringLiteral("SELECT traininglist.nForType AS ROWID,") + persons +
                  QStringLiteral(" AS nUNumber FROM traininglist") + inRegions + participants +
                  held + QStringLiteral(" GROUP BY traininglist.nForType"));
    const QString t2 = byGroup->GetName();
    CxResult groups = ReportSQL::Query(
        run, QStringLiteral("SELECT ") +
                 g_pTrainingFor->GetSQL(QStringLiteral("traininglist.nForType"), QString()) +
                 QStringLiteral(" AS cString,COUNT(*) AS nCount, SUM(nNumberOfClients) AS "
                                "nNumberOfClients,SUM(nTimeInHours) AS nTimeInHours,") +
                 t2 + QStringLiteral(".nUNumber FROM traininglist") + inRegions +
                 QStringLiteral(" LEFT JOIN ") + t2 + QStringLiteral(" ON ") + t2 +
                 QStringLiteral(".ROWID=traininglist.nForType") + held +
                 QStringLiteral(" GROUP BY traininglist.nForType ORDER BY traininglist.nForType"));
    AddSection(rows, QStringLiteral("TR.SUMMARY"), Tr("Целевая группа", kContext), groups);

    QString period = Tr("в период с %s по %s", kContext);
    // Each pass fills the first %s left, From then To; a translation without %s keeps its text
    // unchanged.
    for (const QDate& date : {run->From(), run->To()}) {
        const qsizetype at = period.indexOf(QLatin1String("%s"));
        if (at >= 0)
            period.replace(at, 2, ReportSQL::ShownDate(date));
    }
    const QString title = GetReportTitle() + u' ' + period;
    // Headings are escaped here; rows were escaped cell by cell in AddSection and go in as they
    // are.
    html.Add(CxString::StrTr(
        m_template.GetSection(QStringLiteral("BODY")),
        {{QStringLiteral("%TITLE%"), SafeHTML(title)},
         {QStringLiteral("%COUNT%"), SafeHTML(Tr("Количество тренингов", kContext))},
         {QStringLiteral("%CLIENTS%"), SafeHTML(Tr("Количество протренированных людей", kContext))},
         {QStringLiteral("%CLIENTS_REAL%"),
          SafeHTML(Tr("Уникальное количество протренированных людей", kContext))},
         {QStringLiteral("%TIME%"), SafeHTML(Tr("Время в часах", "msgInHoursTimeTraining"))},
         {QStringLiteral("%ROWS%"), rows}}));
}
