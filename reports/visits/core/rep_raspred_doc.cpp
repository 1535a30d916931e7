/*
 * Builds the visit distribution report for one calendar month. For each point with visits, and
 * then for all points together, it draws one bar chart per vulnerable group, showing how many
 * clients appear in how many daily reports. OnGenerateReport fixes the month, fills a temporary
 * table with one row per daily report and client, lists its points and calls ProcessPosh for each.
 * ProcessPosh sums the rows per client, places each client in a bucket with Bucket and in the
 * chart of each client-type bit. ChartHTML then draws each chart from the template's TR and TD
 * sections.
 */
#include "rep_raspred_doc.h"

#include "framework/core/report/rep_doc.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/enums/client_enums.h"
#include "visits_templates.h"

#include <map>

namespace {
constexpr CxTr Tr;
// Every vulnerable-group bit (the union of the group codes).
constexpr quint32 kAllGroups = 0x3BF7FF;
// The height of each chart in table rows; a bar fills a share of them in proportion to its count
// against the largest count.
constexpr int kBarRows = 25;
} // namespace

CRepRaspredDoc::CRepRaspredDoc(QObject* parent) : CRepVisitsDoc(parent) {
    InitVisitsTemplates();
    m_template.Load(kRaspredTemplateID);
}

QString CRepRaspredDoc::GetReportTitle() {
    return Tr("Распределение визитов", "CRepRaspredDoc::GetReportTitle");
}

// Only the start date is asked for, because OnGenerateReport widens it to the whole month itself.
CVisitsViewSetup CRepRaspredDoc::GetViewSetup() const {
    CVisitsViewSetup setup;
    setup.periodEnd = false;
    setup.worker = false;
    setup.presets = false;
    setup.periodStartTip = Tr("Информация", "msgInfoStartOfPeriodMonth") + u'\n' +
                           Tr("Это поле задает начало периода, конец периода - следующий месяц",
                              "msgInfoStartOfPeriodMonth");
    return setup;
}

// Clamps visits / divisor into 0..7, so the last bucket gathers everything from 7 up. With divisor
// 1, 3 visits go to bucket 3 and 12 go to bucket 7. A divisor of 0 or below counts as 1.
int CRepRaspredDoc::Bucket(long visits, int divisor) {
    const long bucket = visits / (divisor > 0 ? divisor : 1);
    return int(qBound(0L, bucket, 7L));
}

QString CRepRaspredDoc::ChartHTML(const CHTMLTemplate& tpl, const QString& title,
                                  const Counts& counts) {
    unsigned max = 0;
    unsigned total = 0;
    for (unsigned c : counts) {
        max = std::max(max, c);
        total += c;
    }
    const QString tr = tpl.GetSection(QStringLiteral("TR"));
    const QString checked = tpl.GetSection(QStringLiteral("TD.CHECKED"));
    const QString unchecked = tpl.GetSection(QStringLiteral("TD.UNCHECKED"));
    const QString bottom = tpl.GetSection(QStringLiteral("TD.BOTTOM"));
    QString rows;
    for (int r = 0; r < kBarRows; ++r) {
        QString cells;
        for (unsigned c : counts) {
            // q is how many of the bar's top rows stay empty. With max 10 and a count of 4, q = 6
            // * 25 / 10 = 15, so rows 0 to 14 are empty and rows 15 to 24 are filled. When every
            // count is 0, all cells stay empty.
            const unsigned q = max ? (max - c) * kBarRows / max : kBarRows;
            cells += q > unsigned(r) ? unchecked : checked;
        }
        rows += CxString::StrTr(tr, {{QStringLiteral("%BODY%"), cells}});
    }
    QString numbers;
    QString shares;
    QString labels;
    for (int i = 0; i < kBuckets; ++i) {
        numbers +=
            CxString::StrTr(bottom, {{QStringLiteral("%BODY%"), QString::number(counts[i])}});
        // Shares are of the chart's total, so they add up to 100% apart from rounding; an empty
        // chart shows 0% everywhere.
        const double share = total ? counts[i] * 100.0 / total : 0.0;
        shares += CxString::StrTr(
            bottom, {{QStringLiteral("%BODY%"), DoubleToString(share, 2, 0, QString()) + u'%'}});
        const QString label = i == 0              ? QStringLiteral("&lt;1")
                              : i == kBuckets - 1 ? QStringLiteral("&gt;=7")
                                                  : QString::number(i);
        labels += CxString::StrTr(bottom, {{QStringLiteral("%BODY%"), label}});
    }
    for (const QString& line : {numbers, shares, labels})
        rows += CxString::StrTr(tr, {{QStringLiteral("%BODY%"), line}});
    return CxString::StrTr(
        tpl.GetSection(QStringLiteral("TABLE")),
        {{QStringLiteral("%TABLENAME%"), SafeHTML(title)},
         {QStringLiteral("%CLIENTS%"),
          SafeHTML(Tr("Итого:", "CRepRaspredDoc::OnGroupTable")) + QString::number(total)},
         {QStringLiteral("%BODY%"), rows}});
}

QString CRepRaspredDoc::ProcessPosh(long id, const QString& name, const QString& table,
                                    int divisor) {
    CRepVisitsRunData* run = Run();
    Progress(Tr("Обрабатывается пункт предоставления услуг %s", "CRepRaspredDoc::ProcessPosh")
                 .replace(QLatin1String("%s"), name));
    // Each temporary-table row counts 1, so nCount sums to the number of daily reports that list
    // the client. An id of -1 leaves out the point filter and takes every point.
    const QString sql = QStringLiteral("SELECT SUM(nCount) AS nCount,MAX(nClientType) AS "
                                       "nClientType,nClientID FROM ") +
                        table +
                        (id != -1 ? QStringLiteral(" WHERE nWorkPlace=%1").arg(id) : QString()) +
                        QStringLiteral(" GROUP BY nClientID");
    CxResult rows = run->GetSQL()->Execute(sql);
    if (!rows.isValid())
        ThrowSQL(rows.Error());
    std::map<quint32, Counts> charts; // group bit -> histogram, in ascending order
    while (rows.FetchRow()) {
        if (rows.IsNull(1))
            continue; // no client type: in no chart
        const quint32 type = quint32(rows.LFieldValue(1));
        const int bucket = Bucket(rows.LFieldValue(0), divisor);
        // The loop tests each single bit up to the highest one in kAllGroups. A client is counted
        // in the chart of every bit set in its type, which is why the page warns that the table
        // totals must not be added together.
        for (quint32 b = 1; b <= kAllGroups; b <<= 1) {
            if (type & b) {
                auto [it, made] = charts.try_emplace(b);
                if (made)
                    it->second.fill(0);
                ++it->second[size_t(bucket)];
            }
        }
    }
    QString body;
    for (const auto& [bit, counts] : charts) {
        int found = 0;
        QString title = g_pClientGroup->IDToString(long(bit), QString(), &found);
        if (!found)
            title = Tr("Ошибка", "CRepRaspredDoc::ProcessPosh");
        body += ChartHTML(m_template, title, counts);
    }
    return CxString::StrTr(
        m_template.GetSection(QStringLiteral("POSH")),
        {{QStringLiteral("%POSH%"), SafeHTML(name)}, {QStringLiteral("%BODY%"), body}});
}

void CRepRaspredDoc::OnGenerateReport(CAccStringT<wchar_t>& html) {
    CRepVisitsRunData* run = Run();
    // One calendar month: the month of the start date.
    QDate start = Params().from.isValid() ? Params().from : QDate::currentDate();
    // The start moves to the first day and the end to the last day of the month. Both are written
    // back to the parameters and the run, so later reads see the month actually used.
    start = QDate(start.year(), start.month(), 1);
    const QDate end(start.year(), start.month(), GetLastMonthDay(start.year(), start.month()));
    Params().from = run->From() = start;
    Params().to = run->To() = end;

    QString poshError;
    const QString posh = run->Posh().Create(run->Points(), &poshError);
    if (posh.isEmpty())
        throw CRepError{QStringLiteral("<p>") + SafeHTML(poshError) + QStringLiteral("</p>")};
    // One row per daily report and client; the client type is the client's
    // current record. Named uniquely and dropped with the run.
    const QString table = run->CreateTempTable(
        QStringLiteral("CREATE TEMPORARY TABLE $$$ AS SELECT MAX(dailyreport.nWorkPlace) AS "
                       "nWorkPlace,dailyvisits.nClientID,1 AS nCount,MAX(clientdatachanges."
                       "nClientType) AS nClientType FROM dailyvisits JOIN clientdata ON "
                       "clientdata.ROWID=dailyvisits.nClientID JOIN dailyreport ON "
                       "dailyreport.ROWID=dailyvisits.nReportID LEFT JOIN clientdatachanges ON "
                       "clientdatachanges.nLastLinkID=dailyvisits.nClientID JOIN ") +
        posh +
        QStringLiteral(" AS Filter ON Filter.ROWID=dailyreport.nWorkPlace WHERE dailyreport.dDate "
                       "BETWEEN '%1' AND '%2' GROUP BY dailyreport.ROWID,dailyvisits.nClientID")
            .arg(start.toString(QStringLiteral("yyyy-MM-dd")),
                 end.toString(QStringLiteral("yyyy-MM-dd"))));

    const QString worker = run->workerId > 0
                               ? run->workerText
                               : Tr("Все социальные работники", "CRepRaspredDoc::OnInitHTML");
    // start.daysTo(end) is 27 to 30 for any single month, so the divisor always comes out as 1
    // here.
    const int divisor = std::max(1, int(start.daysTo(end)) / 30);

    // Lists only the points that have rows in the temporary table, ordered by name, and gives each
    // one its own set of charts.
    const QString pointsSql =
        QStringLiteral("SELECT dir.cString,dir.nType,dir.ROWID  FROM ") + table +
        QStringLiteral(" AS t1 LEFT JOIN dir ON dir.ROWID=t1.nWorkPlace GROUP "
                       "BY dir.ROWID ORDER BY dir.cString");
    CxResult points = run->GetSQL()->Execute(pointsSql);
    if (!points.isValid())
        ThrowSQL(points.Error());
    QString body;
    while (points.FetchRow())
        body += ProcessPosh(points.LFieldValue(2), points.SFieldValue(0), table, divisor);
    // The charts for all points together come last and are drawn from the same table without a
    // point filter.
    body += ProcessPosh(-1, Tr("Все пункты предоставления услуг", "CRepRaspredDoc::OnInitHTML"),
                        table, divisor);

    html.Add(CxString::StrTr(
        m_template.GetSection(QStringLiteral("BODY")),
        {{QStringLiteral("%TITLE%"), SafeHTML(GetReportTitle())},
         {QStringLiteral("%POSH_LIST%"), run->Posh().GetPoshList()},
         {QStringLiteral("%WORKER%"), SafeHTML(worker)},
         {QStringLiteral("%DATE_FROM%"), SafeHTML(DateToText(start))},
         {QStringLiteral("%DATE_TO%"), SafeHTML(DateToText(end))},
         {QStringLiteral("%BODY%"), body},
         {QStringLiteral("%NOTICE%"),
          SafeHTML(Tr("Внимание! Клиент, в данных которого отмечено несколько уязвимых групп "
                      "будет учтен в нескольких таблицах. Итоги таблиц складывать НЕЛЬЗЯ!",
                      "CRepRaspredDoc::OnInitHTML"))}}));
}
