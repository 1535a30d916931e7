/*
 * Builds one HTML table of per-year rows for two reports that share a single query skeleton.
 * OnGenerateReport loads the town and region maps, takes the subclass's source table, and builds a
 * grouped select. The select covers year, service-point town, group at stateDate and sex, and the
 * subclass adds its own items through AddOwnParts. Each fetched row gets its names resolved, and
 * RowCells appends the subclass's columns. The table then fills the SUMMARY slot of the REPORT
 * template section.
 */
#include "year_summaries.h"

#include "field_support.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"
#include "model/enums/enums.h"
#include "place_fields.h"
#include "report_sql.h"
#include "reports/base/core/rep_base_data.h"

namespace {
// The kind bits of a consultation that the extended report totals.
constexpr int kConsultBits[] = {1, 2, 4, 8, 16, 32};
} // namespace

// Does no escaping, so it is only given text that is already safe, such as the year number.
QString CRepYearTableBase::Cell(const QString& text) const {
    return QStringLiteral("<td>") + text + QStringLiteral("</td>");
}

void CRepYearTableBase::OnGenerateReport(CAccStringT<wchar_t>& html) {
    CRepBaseData* run = GetRunData();
    const QString t = SourceTable(run);
    const QString points = run->PrepareSelectedPOU();
    const QString periods = run->PrepareRiskGroupTable();
    CxSQLError failed;
    // Because of the short-circuit, a failed first load skips the second one; either failure
    // throws before any query runs. A town's ancestor id from m_ancestors is the key into
    // m_regionNames.
    if (!TownTree::LoadLeafTowns(run->GetSQL(), m_leafTowns, &failed) ||
        !TownTree::LoadTownList(run->GetSQL(), m_ancestors, m_regionNames, &failed))
        throw CRepError{ReportStatementFailureHTML(run->GetSQL(), failed)};
    // The state at the year's end, or at the period's end within its last year.
    const QString stateDate = QStringLiteral("LEAST(STR_TO_DATE(CONCAT(YEAR(") + t +
                              QStringLiteral(".dDate),'1231'),'%Y%m%d'),") + DateSQL(run->To()) +
                              u')';

    CSimpleSelect select;
    // Each key is both selected and grouped, so each result row is one combination of year, town,
    // the subclass's groups, client group and sex.
    select.Select(QStringLiteral("YEAR(") + t + QStringLiteral(".dDate) AS nYear"));
    select.Group(QStringLiteral("YEAR(") + t + QStringLiteral(".dDate)"));
    select.Select(QStringLiteral("WorkPlace.nTown AS nTownID"));
    // An inner join, so a visit whose work place has no dir row drops out.
    select.Join(QString(), QStringLiteral("dir AS WorkPlace"),
                QStringLiteral("WorkPlace.ROWID=") + t + QStringLiteral(".nWorkPlace"));
    select.Group(QStringLiteral("WorkPlace.nTown"));
    // Called between the town and client-group parts, so the subclass's group terms sort after
    // year and town and before group and sex.
    AddOwnParts(select, t);
    // A client with no group recorded at all still came: he counts under
    // "Не заполнена" rather than dropping out of the year.
    select.Join(QStringLiteral("LEFT"), periods,
                periods + QStringLiteral(".nClientID=") + t + QStringLiteral(".nClientID AND ") +
                    stateDate + QStringLiteral(" BETWEEN ") + periods +
                    QStringLiteral(".dStartDate AND ") + periods + QStringLiteral(".dEndDate"));
    // The group is matched at stateDate. If the period ends 2021-06-30, a visit in 2020 matches
    // the group held on 2020-12-31, and a visit in 2021 matches the one held on 2021-06-30.
    select.Select(periods + QStringLiteral(".nClientType"));
    select.Group(periods + QStringLiteral(".nClientType"));
    select.Join(QString(), QStringLiteral("clientdata"),
                QStringLiteral("clientdata.ROWID=") + t + QStringLiteral(".nClientID"));
    select.Select(QStringLiteral("clientdata.nSex"));
    select.Group(QStringLiteral("clientdata.nSex"));
    // Only the chosen service points.
    select.Join(QString(), points,
                points + QStringLiteral(".ROWID=") + t + QStringLiteral(".nWorkPlace"));
    select.Where(RepFieldSupport::InPeriod(t + QStringLiteral(".dDate"), run));
    // Together with the inner clientdata join, this keeps only real client cards that exist.
    select.Where(QStringLiteral("NOT clientdata.bIsFolder"));
    // The rows in the order of their groups, the same on every build.
    for (const QString& term : select.GetGroup())
        select.Order(term);

    CxResult rows = ReportSQL::Query(run, select.Build(t));
    // Shown in any cell whose name lookup misses.
    const QString error = CxTr()("Ошибка", ErrorContext());
    QString table = QStringLiteral("<table border=1>");
    while (rows.FetchRow()) {
        const long town = rows.LFieldValue(QStringLiteral("nTownID"));
        auto ancestor = m_ancestors.constFind(town);
        // A town with no ancestor, or an ancestor with no region name, shows the error text.
        const auto regionName = ancestor != m_ancestors.constEnd()
                                    ? m_regionNames.constFind(ancestor.value())
                                    : m_regionNames.constEnd();
        const QString region = regionName != m_regionNames.constEnd() ? regionName.value() : error;
        const QString townName = m_leafTowns.value(town, error);
        // A client of several groups shows all of them; of none, "Не заполнена".
        QString group;
        const long code = rows.LFieldValue(QStringLiteral("nClientType"));
        // Zero is the code this loop treats as no group.
        if (code == 0)
            group = RepFieldSupport::Tr("Не заполнена", "msgNotFilled");
        else if (!g_pClientGroup->GetValueText(quint32(code), group))
            group = error;
        const QString sex = g_pSex->IDToString(rows.LFieldValue(QStringLiteral("nSex")), error);
        // The names are escaped here before RowCells sees them; the year cell always comes first.
        table +=
            QStringLiteral("<tr>") +
            Cell(QString::number(rows.LFieldValue(QStringLiteral("nYear")))) +
            RowCells(rows, SafeHTML(region), SafeHTML(townName), SafeHTML(group), SafeHTML(sex)) +
            QStringLiteral("</tr>");
    }
    table += QStringLiteral("</table>");

    // Title and dates are escaped. The table goes in as it is, because its parts were escaped when
    // built. Heading, detail and comment are cleared.
    html.Add(
        CxString::StrTr(run->GetReportTemplate().GetSection(QStringLiteral("REPORT")),
                        {{QStringLiteral("%TITLE%"), SafeHTML(GetReportTitle())},
                         {QStringLiteral("%FROM%"), SafeHTML(ReportSQL::ShownDate(run->From()))},
                         {QStringLiteral("%TO%"), SafeHTML(ReportSQL::ShownDate(run->To()))},
                         {QStringLiteral("%HEADING%"), QString()},
                         {QStringLiteral("%DETAIL%"), QString()},
                         {QStringLiteral("%SUMMARY%"), table},
                         {QStringLiteral("%COMMENT%"), QString()}}));
}

// ---- summary by years ----

QString CRep_SvodnyiPoGodam::GetReportTitle() {
    return CxTr()("Сводный отчет по годам", "msgSvodnyiPoGodam");
}

QString CRep_SvodnyiPoGodam::SourceTable(CRepBaseData* run) {
    return run->PrepareCompactTable();
}

// Distinct clients per row: a client with several visits in one year, town, group and sex counts
// once.
void CRep_SvodnyiPoGodam::AddOwnParts(CSimpleSelect& select, const QString& source) {
    select.Select(QStringLiteral("COUNT(DISTINCT ") + source +
                  QStringLiteral(".nClientID) AS nClients"));
}

QString CRep_SvodnyiPoGodam::RowCells(CxResult& row, const QString& region, const QString& town,
                                      const QString& group, const QString& sex) {
    // Five cells, in the order region, town, group, sex, client count.
    return QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>")
        .arg(region, town, group, sex,
             QString::number(row.LFieldValue(QStringLiteral("nClients"))));
}

// ---- extended consultations ----

QString CRepNewConsult::GetReportTitle() {
    return CxTr()("Расширенный отчет по консультациям", "msgExtConsultReport");
}

QString CRepNewConsult::SourceTable(CRepBaseData* run) {
    return run->PrepareConsCompactTable();
}

void CRepNewConsult::AddOwnParts(CSimpleSelect& select, const QString& source) {
    // For bit 4 this gives SUM(source.val4) AS sum4. The totals are grouped per item, and the
    // item's dir row supplies its name; items with no dir row drop out.
    for (int bit : kConsultBits)
        select.Select(QStringLiteral("SUM(%1.val%2) AS sum%2").arg(source).arg(bit));
    select.Group(source + QStringLiteral(".nItem"));
    select.Select(QStringLiteral("dir.cString"));
    select.Join(QString(), QStringLiteral("dir"),
                QStringLiteral("dir.ROWID=") + source + QStringLiteral(".nItem"));
}

QString CRepNewConsult::RowCells(CxResult& row, const QString& region, const QString& town,
                                 const QString& group, const QString& sex) {
    // The item name is escaped here, since it comes straight from the row. The shared four cells
    // follow it.
    QString cells =
        QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>")
            .arg(SafeHTML(row.SFieldValue(QStringLiteral("cString"))), region, town, group, sex);
    // The six totals follow in bit order, read back by the sum aliases made in AddOwnParts.
    for (int bit : kConsultBits)
        cells +=
            QStringLiteral("<td>%1</td>").arg(row.LFieldValue(QStringLiteral("sum%1").arg(bit)));
    return cells;
}
