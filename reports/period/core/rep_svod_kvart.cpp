/*
 * Builds a quarterly summary page made of fixed indicators, each a small summary table, plus
 * percentage rows of regular clients. Gather changes the run's window in place: first to the
 * quarter ending with the end date's month, then to the twelve months ending there. Between those
 * changes it fills tables block by block, either from the per-client query in Builder::Standard or
 * from hand-written SQL whose lines are added directly. Builder keeps every field and indicator
 * inside the CSvodKvartFigures under construction. SetPeriod must follow each window change so
 * later titles show that window. Page then turns the finished figures into HTML.
 */
#include "rep_svod_kvart.h"

#include "count_fields.h"
#include "field_ids.h"
#include "field_support.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "model/enums/enums.h"
#include "report_sql.h"
#include "reports/base/core/posh_selection.h"
#include "reports/base/core/rep_base_data.h"
#include "reports/base/core/rep_base_summary.h"
#include "reports/base/core/rep_config.h"
#include "reports/base/core/rep_footnotes.h"

#include <QSet>
#include <cmath>
#include <memory>
#include <vector>

using RepFieldSupport::Tr;
using ReportSQL::ShownDate;

namespace {
// Vulnerable groups and sexes the shares are made of.
// The report's period: the end date's month and the two before it.
constexpr int kQuarterMonths = 3;
// These are the group values that Cell looks up in the row fields of the client tables, given in
// the rows' order (group first, then sex). Block C also compares kStreetChildren against the
// snapshot's nClientType.
constexpr long kDrugUsers = 1;
constexpr long kSexWorkers = 2;
constexpr long kMSM = 4;
constexpr long kStreetChildren = 4096;
constexpr long kMale = 1, kFemale = 2, kTrans = 3;
// Material groups the plain indicators read (the default configuration's
// codes and titles).
struct MaterialColumn {
    // code is matched against the configuration's material groups and appended to "sum" to name
    // the summary column; for example, 510 gives `sum510`. alias is the result column read back,
    // and name is only shown in the missing-group footnote.
    long code;
    const char* alias;
    const char* name;
};
constexpr MaterialColumn kCollectedSyringes{400, "syr_sobrano", "Собрано шприцев"};
constexpr MaterialColumn kSyringes{510, "syr_rozd", "Шприцы"};
constexpr MaterialColumn kNeedles{560, "igl_rozd", "Иглы"};
constexpr MaterialColumn kBooklets{520, "book_rozd", "Информационные материалы"};
constexpr MaterialColumn kFemaleCondoms{535, "wprez_rozd", "Женские презервативы"};
constexpr MaterialColumn kMaleCondoms{530, "prez", "Мужские презервативы"};

// Collects fields and indicators into one run's figures, holding the current period text and the
// configuration's material codes read on first use.
class Builder {
public:
    Builder(CRepBaseData* run, CSvodKvartFigures& figures) : m_run(run), m_figures(figures) {}

    // The figures own each field, so the field lives until the page is written; tables and queries
    // get only the raw pointer returned here.
    template <class F, class... A> F* Field(A&&... args) {
        auto field = std::make_unique<F>(std::forward<A>(args)...);
        F* kept = field.get();
        m_figures.fields.push_back(std::move(field));
        return kept;
    }

    // {period} is replaced with the text from the last SetPeriod call. The order of rows fixes the
    // order of group values for later Cell lookups: {risk, sex} is looked up as {group, sex}.
    CRepBaseSummary* Add(const char* key, const char* text, CRepField* column,
                         std::initializer_list<CRepField*> rows) {
        CSvodKvartFigures::Indicator indicator;
        indicator.key = QString::fromLatin1(key);
        indicator.title = CxString::StrTr(Tr(text, key), {{QStringLiteral("{period}"), m_period}});
        indicator.table = std::make_unique<CRepBaseSummary>(indicator.title);
        indicator.table->AddColumnField(column);
        for (CRepField* row : rows)
            indicator.table->AddRowField(row);
        indicator.table->LoadTemplates(m_run);
        m_figures.indicators.push_back(std::move(indicator));
        // The pointer stays valid after later push_backs, since moving an Indicator moves only its
        // unique_ptr and not the table.
        return m_figures.indicators.back().table.get();
    }

    // Reads From and To as they are now; each window change in Gather is followed by this call.
    void SetPeriod() { m_period = ShownDate(m_run->From()) + u'-' + ShownDate(m_run->To()); }

    // The query of the fields over the window's summary, one record per
    // client; every record goes to the tables.
    void Standard(const std::vector<CRepField*>& fields,
                  const std::vector<CRepBaseSummary*>& tables) {
        CSimpleSelect select;
        for (CRepField* field : fields)
            field->AddSelect(select, m_run);
        // The summary table is prepared for the run's current window, so a call after the window
        // changes covers the new window.
        const QString summary = m_run->PrepareSummaryTable();
        const QString points = m_run->PrepareSelectedPOU();
        // The join on the selected points keeps only records of the chosen service points.
        select.Join(QString(), points,
                    points + QStringLiteral(".ROWID=") + summary + QStringLiteral(".nWorkplace"));
        // Grouping by client makes each fetched record one person, so the tables count people
        // rather than visits.
        select.Group(summary + QStringLiteral(".nClientID"));
        CxResult result = ReportSQL::Query(m_run, select.Build(summary));
        // Every field reads the current record through this binding while each table takes its
        // row.
        for (CRepField* field : fields)
            field->Bind(&result);
        while (result.FetchRow())
            for (CRepBaseSummary* table : tables)
                table->GetRowForCurrentRecord();
        // Unbinding keeps the fields from pointing at the result once it goes out of scope.
        for (CRepField* field : fields)
            field->Bind(nullptr);
    }

    // Whether the configuration's material groups give the summary a column
    // of the code; when not, the reader is told which indicator lacks what.
    bool HasColumn(const MaterialColumn& column, const QString& indicator) {
        // The codes are read once, from the groups whose group is 0; if none exist the set stays
        // empty and is read again on the next call.
        if (m_codes.isEmpty()) {
            for (const RepMatGroup& group : RepConfig::MaterialGroups())
                if (group.group == 0)
                    m_codes.insert(group.id);
        }
        if (m_codes.contains(column.code))
            return true;
        // The material name and the indicator title are escaped because the footnote goes into the
        // page as HTML.
        m_run->AddFootnote(CxString::StrTr(
            Tr("В конфигурации нет группы материалов {code} «{name}»: в показателе «{indicator}» "
               "она не учтена",
               "msgNoMatGroupForIndicator"),
            {{QStringLiteral("{code}"), QString::number(column.code)},
             {QStringLiteral("{name}"), SafeHTML(QString::fromUtf8(column.name))},
             {QStringLiteral("{indicator}"), SafeHTML(indicator)}}));
        return false;
    }

    // Gives the same title Add would make, without making a table; the footnotes need it before it
    // is known whether the table exists.
    QString Title(const char* key, const char* text) const {
        return CxString::StrTr(Tr(text, key), {{QStringLiteral("{period}"), m_period}});
    }

private:
    CRepBaseData* m_run;
    CSvodKvartFigures& m_figures;
    QString m_period;
    QSet<long> m_codes;
};

// Returns a percentage rounded to two decimals, and 0 when the base is 0. For example, 7 of 30
// gives 23.333…, times 100 rounds to 2333, so the result is 23.33.
double Share(long count, long base) {
    if (base == 0)
        return 0.0;
    return std::round(double(count) * 100.0 / double(base) * 100.0) / 100.0;
}

} // namespace

// ---- the figures ----

CSvodKvartFigures::CSvodKvartFigures() = default;
CSvodKvartFigures::~CSvodKvartFigures() = default;

// A linear search returns the first indicator with the key.
const CSvodKvartFigures::Indicator* CSvodKvartFigures::Find(const QString& key) const {
    for (const Indicator& indicator : indicators)
        if (indicator.key == key)
            return &indicator;
    return nullptr;
}

// Returns 0 both for a key the run never made and for a line no record reached, so callers cannot
// tell these apart.
long CSvodKvartFigures::Cell(const QString& key, const QList<long>& groupValues) const {
    const Indicator* indicator = Find(key);
    if (!indicator)
        return 0;
    // The key is built from the values in the table's row-field order; an empty list gives the key
    // Cell uses for the table total.
    CMemNDX<long> row;
    for (long value : groupValues)
        row.Add(value);
    const long line = indicator->table->FindRow(row);
    if (line < 0)
        return 0;
    const CDoubleArr* totals = indicator->table->GetLineTotals(line);
    // A double total is truncated to long; a line with no figures gives 0.
    return totals && totals->GetSize() > 0 ? long(totals->GetAt(0)) : 0;
}

// ---- the fields of this report ----

CRF_RiskDlyaRegKvart::CRF_RiskDlyaRegKvart(const QDate& yearStart, const QDate& quarterStart,
                                           const QDate& end)
    : CRF_RiskGroup(kRFRiskDlyaRegKvart, "nClientType", "Основная уязвимая группа на конец периода",
                    "msgMainRiskGroup", 0x10017),
      m_yearStart(yearStart), m_quarterStart(quarterStart), m_end(end) {}

// Sex workers and MSM are labelled with the quarter, every other group with the twelve months,
// matching the bases their shares use in Gather.
void CRF_RiskDlyaRegKvart::OnNewRow() {
    m_code = ColumnLong();
    m_text = GroupsText(m_code, "CRF_RiskDlyaRegKvart::GetDetValue");
    const QDate start = (m_code == kSexWorkers || m_code == kMSM) ? m_quarterStart : m_yearStart;
    m_groupText = QStringLiteral("%1 (%2-%3)").arg(m_text, ShownDate(start), ShownDate(m_end));
}

QString CRF_RiskDlyaRegKvart::GetGroupText() {
    Refresh();
    return m_groupText;
}

CRF_VirtualColumn::CRF_VirtualColumn()
    : CRepFieldBase(kRFVirtualColumn, "", "Количество", "CRF_VirtualColumn::GetTitle", 0x8, "num") {
}

// ---- the report ----

QString CRep_SvodnyeDannyDlyaKvart::GetReportTitle() {
    return Tr("Сводные данные для квартального отчета в Велмар", "msgRepSvodVelmar");
}

// The start follows from the end date and the report has no worker filter, so both controls are
// disabled.
void CRep_SvodnyeDannyDlyaKvart::OnSetupView() {
    if (CRepViewLink* view = GetView()) {
        view->EnableControl(kRepCtlWorker, false);
        view->EnableControl(kRepCtlFrom, false);
    }
}

// An invalid end gives an invalid date rather than a computed start.
QDate CRep_SvodnyeDannyDlyaKvart::StartForEnd(const QDate& end) const {
    if (!end.isValid())
        return {};
    return CRepBaseData::StartMonthsBack(end, kQuarterMonths);
}

// The old figures are dropped first, so Figures() never returns an earlier run's data while this
// run gathers.
void CRep_SvodnyeDannyDlyaKvart::OnGenerateReport(CAccStringT<wchar_t>& html) {
    m_figures.reset();
    std::unique_ptr<CSvodKvartFigures> figures = Gather();
    m_figures = std::move(figures);
    html.Add(Page(*m_figures));
}

std::unique_ptr<CSvodKvartFigures> CRep_SvodnyeDannyDlyaKvart::Gather() {
    CRepBaseData* run = GetRunData();
    CxSQL* sql = run->GetSQL();
    auto figures = std::make_unique<CSvodKvartFigures>();
    Builder b(run, *figures);
    const QString chosen = CPoshFilter::GetPoshList(sql, run->Points());
    // The footnote number marks the heading only when a points list was chosen.
    figures->selectionMark = chosen.isEmpty() ? QString() : run->AddFootnote(chosen);

    // The quarter: the end date's month and the two before it.
    run->SetEndToMonthEnd();
    // The run's window changes in place: the end moves to its month's end, and From becomes the
    // first day of the quarter.
    run->SetStartMonthsBack(kQuarterMonths);
    const QDate end = run->To();
    figures->end = end;
    const QDate quarterStart = run->From();
    b.SetPeriod();

    // Block A: people served in the quarter, one record per client.
    auto* risk = b.Field<CRF_RiskGroup>();
    auto* sex = b.Field<CRF_Sex>();
    auto* clients = b.Field<CRF_Clients>();
    auto* fresh = b.Field<CRF_NewClient>();
    auto* pharmacy = b.Field<CRF_Apteka>();
    auto* pharmacyNew = b.Field<CRF_AptekaNew>();
    // People who used the community centre's services (not the services).
    auto* centre = b.Field<CRF_Config>(CRF_VirtKC::kCommunityCode + kRFConfigClients,
                                       Tr("Клиентов", "msgClientOne"));
    auto* pdiIdu = b.Field<CRF_PDIIDU_New>();
    auto* pdiWcs = b.Field<CRF_PDIWCS_New>();
    // tot3 is kept by name because the quarter bases of the sex-worker and MSM shares are read
    // from it.
    CRepBaseSummary* tot3 =
        b.Add("msgSumTot3",
              "Общее количество людей, получивших услуги по профилактике ВИЧ за отчётный период "
              "({period})",
              clients, {risk, sex});
    const std::vector<CRepBaseSummary*> blockA{
        tot3,
        b.Add("msgSumNew3",
              "Из них - количество  новых людей, получивших услуги по профилактике ВИЧ за "
              "отчетный квартал ({period})",
              fresh, {risk, sex}),
        b.Add("msgSumApt3",
              "Количество людей, получивших услуги по профилактике ВИЧ в АПТЕКАХ за отчётный "
              "период ({period})",
              pharmacy, {risk, sex}),
        b.Add("msgSumNewApt3",
              "Из них - количество  новых людей, получивших услуги по профилактике ВИЧ в "
              "АПТЕКАХ за отчетный квартал ({period})",
              pharmacyNew, {risk, sex}),
        b.Add("msgSumKC3",
              "Количество людей, воспользовавшихся услугами комьюнити центра в течение "
              "отчётного квартала ({period})",
              centre, {sex}),
        b.Add("msgPDIIDU12",
              "Количество ПИН, привлеченных в рамках модели \"Внедрение силами равных\", за "
              "квартал ({period})",
              pdiIdu, {sex}),
        b.Add("msgPDIWCS12",
              "Количество РКС, привлеченных в рамках модели \"Внедрение силами равных\", за "
              "квартал ({period})",
              pdiWcs, {sex}),
    };
    // One per-client query feeds every Block A table; each table takes its row from its own
    // fields.
    b.Standard({risk, sex, clients, fresh, pharmacy, pharmacyNew, centre, pdiIdu, pdiWcs}, blockA);
    // The bases of the quarter's shares.
    const auto cell = [&](const char* key, const QList<long>& groupValues) {
        return figures->Cell(QString::fromLatin1(key), groupValues);
    };
    // The bases are read now, while the quarter's tables exist; Block E's tables cover twelve
    // months and cannot give them.
    const long wcs = cell("msgSumTot3", {kSexWorkers});
    const long wcsMale = cell("msgSumTot3", {kSexWorkers, kMale});
    const long wcsFemale = cell("msgSumTot3", {kSexWorkers, kFemale});
    const long msm = cell("msgSumTot3", {kMSM});
    const long msmMale = cell("msgSumTot3", {kMSM, kMale});
    const long msmFemale = cell("msgSumTot3", {kMSM, kFemale});
    const long msmTrans = cell("msgSumTot3", {kMSM, kTrans});

    // The summary and points are prepared again for the quarter window, for the hand-written SQL
    // of Blocks B and D.
    const QString summary = run->PrepareSummaryTable();
    const QString points = run->PrepareSelectedPOU();
    // inPoints is appended to plain SQL to restrict it to the selected points, like Standard's
    // join.
    const QString inPoints = QStringLiteral(" JOIN ") + points + QStringLiteral(" ON ") + points +
                             QStringLiteral(".ROWID=") + summary + QStringLiteral(".nWorkplace");
    // The column used by Blocks B–D; their tables have no row fields, and their lines are added
    // directly.
    auto* column = b.Field<CRF_VirtualColumn>();
    // For example, kSyringes gives "SUM(<summary>.`sum510`) AS syr_rozd".
    const auto sumOf = [&](const MaterialColumn& m) {
        return QStringLiteral("SUM(%1.`sum%2`) AS %3")
            .arg(summary)
            .arg(m.code)
            .arg(QString::fromLatin1(m.alias));
    };

    // Block B: materials handed out and collected in the quarter.
    const QString syrOutTitle =
        b.Title("msgSyrOut", "Количество распространённых шприцев за период ({period})");
    const QString syrBackTitle =
        b.Title("msgSyrBack2", "Количество собранных шприцев за период ({period})");
    const QString bookTitle = b.Title("msgBuk", "Общее количество распространенных ИОМ ({period})");
    const QString condWTitle = b.Title(
        "msgCondW", "Количество распространенных женских презервативов за период ({period})");
    // Each absent material group adds a footnote. Syringes and needles share one title, so both
    // can be footnoted under it.
    const bool syringes = b.HasColumn(kSyringes, syrOutTitle);
    const bool needles = b.HasColumn(kNeedles, syrOutTitle);
    const bool collected = b.HasColumn(kCollectedSyringes, syrBackTitle);
    const bool booklets = b.HasColumn(kBooklets, bookTitle);
    const bool femaleCondoms = b.HasColumn(kFemaleCondoms, condWTitle);
    QStringList items;
    // One query sums only the present columns, so no missing `sum` column is named.
    for (const auto& [present, m] :
         {std::pair{collected, kCollectedSyringes}, std::pair{syringes, kSyringes},
          std::pair{needles, kNeedles}, std::pair{booklets, kBooklets},
          std::pair{femaleCondoms, kFemaleCondoms}})
        if (present)
            items << sumOf(m);
    CxResult materials;
    // With no present column no query runs; material() is only called for present columns.
    if (!items.isEmpty()) {
        materials = ReportSQL::Query(run, QStringLiteral("SELECT ") + items.join(u',') +
                                              QStringLiteral(" FROM ") + summary + inPoints);
        // The query has no GROUP BY, so it returns a single row of totals.
        materials.FetchRow();
    }
    const auto material = [&](const MaterialColumn& m) {
        return double(materials.LFieldValue(QString::fromLatin1(m.alias)));
    };
    // Line ids keep increasing across all the tables of Blocks B–D.
    long nextLine = 1;
    const auto valueLine = [&](CRepBaseSummary* table, const QString& title, double value) {
        const long id = nextLine++;
        // The id is also passed as the line's last argument.
        table->GetLines().AddLine(id, 0, title, 0, id);
        CDoubleArr values;
        values.Append(value);
        table->GetLines().AddValues(id, values);
    };
    // Values under id 0 are the table's total, with no separate line.
    const auto total = [](CRepBaseSummary* table, double value) {
        CDoubleArr values;
        values.Append(value);
        table->GetLines().AddValues(0, values);
    };
    // The table is made only when at least one of syringes or needles has a column.
    if (syringes || needles) {
        CRepBaseSummary* t = b.Add(
            "msgSyrOut", "Количество распространённых шприцев за период ({period})", column, {});
        if (syringes)
            valueLine(t, Tr("Шприцы", "msgSyrs"), material(kSyringes));
        if (needles)
            valueLine(t, Tr("Иглы", "msgNeedles"), material(kNeedles));
    }
    if (collected)
        total(b.Add("msgSyrBack2", "Количество собранных шприцев за период ({period})", column, {}),
              material(kCollectedSyringes));
    if (booklets)
        total(b.Add("msgBuk", "Общее количество распространенных ИОМ ({period})", column, {}),
              material(kBooklets));

    // Block C: male condoms by the client's group at the end date.
    const QString condMTitle = b.Title(
        "msgCondMan", "Количество распространенных мужских презервативов за период ({period})");
    // Male condoms are split by each client's group as of the end date, taken from the snapshot
    // tables rather than the summary.
    if (b.HasColumn(kMaleCondoms, condMTitle)) {
        CSimpleSelect select;
        const QString state = run->PrepareSnapshotTables(&select, end);
        select.Select(sumOf(kMaleCondoms));
        select.Select(state + QStringLiteral(".nClientType"));
        select.Join(QString(), points,
                    points + QStringLiteral(".ROWID=") + summary + QStringLiteral(".nWorkplace"));
        select.Group(state + QStringLiteral(".nClientType"));
        select.Order(state + QStringLiteral(".nClientType"));
        CxResult rows = ReportSQL::Query(run, select.Build(summary));
        double others = 0, children = 0;
        bool any = false;
        while (rows.FetchRow()) {
            any = true;
            // "prez" is kMaleCondoms' alias, the name sumOf gave the sum.
            const double prez = rows.DFieldValue(QStringLiteral("prez"));
            // Street children get their own line; every other group, including clients with no
            // group code, goes into the other line.
            if (rows.LFieldValue(QStringLiteral("nClientType")) == kStreetChildren)
                children += prez;
            else
                others += prez;
        }
        // When the query returns no row, no table is made, rather than one with two zero lines.
        if (any) {
            CRepBaseSummary* t = b.Add("msgCondMan",
                                       "Количество распространенных мужских презервативов за "
                                       "период ({period})",
                                       column, {});
            valueLine(t, Tr("Основные группы риска", "msgOther"), others);
            valueLine(t, Tr("Дети улиц", "msgChildUliz"), children);
        }
    }
    if (femaleCondoms)
        total(b.Add("msgCondW",
                    "Количество распространенных женских презервативов за период ({period})",
                    column, {}),
              material(kFemaleCondoms));

    // Block D: service points that served anyone in the quarter, by type.
    {
        // Counts distinct workplaces per service point type, taking only dir entries with nDirType
        // 1 that appear in the quarter's summary.
        CRepBaseSummary* t =
            b.Add("msgDeistvPunkt",
                  "Количество действующих пунктов предоставления услуг ({period})", column, {});
        CxResult rows =
            ReportSQL::Query(run, QStringLiteral("SELECT dir.nType,COUNT(DISTINCT ") + summary +
                                      QStringLiteral(".nWorkplace) AS nCount FROM ") + summary +
                                      QStringLiteral(" JOIN dir ON dir.ROWID=") + summary +
                                      QStringLiteral(".nWorkplace AND dir.nDirType=1") + inPoints +
                                      QStringLiteral(" GROUP BY dir.nType ORDER BY dir.nType"));
        const QString error = Tr("Ошибка", "msgError");
        while (rows.FetchRow()) {
            const long type = rows.LFieldValue(0);
            const long id = nextLine++;
            // The type is passed as the line's last argument; an unknown type is shown with the
            // error text.
            t->GetLines().AddLine(id, 0, g_pNodeType->IDToString(type, error), 0, type);
            CDoubleArr values;
            values.Append(rows.DFieldValue(1));
            t->GetLines().AddValues(id, values);
        }
    }

    // Block E: the twelve months that end with the quarter.
    run->SetStartMonthsBack(12);
    const QDate yearStart = run->From();
    b.SetPeriod();
    // New fields are made for the twelve-month tables; Block A's fields stay with Block A's
    // tables.
    auto* riskE = b.Field<CRF_RiskGroup>();
    auto* sexE = b.Field<CRF_Sex>();
    auto* clientsE = b.Field<CRF_Clients>();
    auto* pharmacyE = b.Field<CRF_Apteka>();
    auto* regular = b.Field<CRF_RegClients>();
    // This field gets the three dates so each group's row label shows the window its share is
    // counted over.
    auto* riskReg = b.Field<CRF_RiskDlyaRegKvart>(yearStart, quarterStart, end);
    CRepBaseSummary* tot12 =
        b.Add("msgSumTot12",
              "Общее количество людей, охваченных профилактическими услугами за последние 12 "
              "месяцев ({period})",
              clientsE, {riskE, sexE});
    CRepBaseSummary* apt12 =
        b.Add("msgSumApt12",
              "Общее количество людей, охваченных профилактическими услугами в Аптеках за "
              "последние 12 месяцев ({period})",
              pharmacyE, {riskE, sexE});
    // reg12's title has no {period}, and its rows use the date-labelled group field.
    CRepBaseSummary* reg12 =
        b.Add("msgSumReg12", "Количество регулярных клиентов проекта", regular, {riskReg, sexE});
    b.Standard({riskE, sexE, clientsE, pharmacyE, regular, riskReg}, {tot12, apt12, reg12});

    // Shares of regular clients: drug users over the twelve months, sex
    // workers and MSM over the quarter. The MSM rows of one sex show when
    // that sex has regular clients.
    struct ShareRow {
        const char* key;
        const char* text;
        long regular;
        long base;
        bool shown;
    };
    // These are both the numerators and the show flags of the MSM per-sex rows.
    const long regMsmMale = cell("msgSumReg12", {kMSM, kMale});
    const long regMsmFemale = cell("msgSumReg12", {kMSM, kFemale});
    const long regMsmTrans = cell("msgSumReg12", {kMSM, kTrans});
    // Each numerator comes from the regular-client table. Drug users are measured against the
    // twelve-month total, while sex workers and MSM are measured against the quarter bases read
    // from tot3.
    const ShareRow shares[] = {
        {"msgRegIDU", "Регулярных клиентов ПИН (12 мес), %", cell("msgSumReg12", {kDrugUsers}),
         cell("msgSumTot12", {kDrugUsers}), true},
        {"msgRegIDU_Male", "мужчин (12 мес), %", cell("msgSumReg12", {kDrugUsers, kMale}),
         cell("msgSumTot12", {kDrugUsers, kMale}), true},
        {"msgRegIDU_Female", "женщин (12 мес), %", cell("msgSumReg12", {kDrugUsers, kFemale}),
         cell("msgSumTot12", {kDrugUsers, kFemale}), true},
        {"msgRegWCS", "Регулярных клиентов РКС (3 мес), %", cell("msgSumReg12", {kSexWorkers}), wcs,
         true},
        {"msgRegWCS_Male", "мужчин (3 мес), %", cell("msgSumReg12", {kSexWorkers, kMale}), wcsMale,
         true},
        {"msgRegWCS_Female", "женщин (3 мес), %", cell("msgSumReg12", {kSexWorkers, kFemale}),
         wcsFemale, true},
        {"msgRegMS", "Регулярных клиентов МСМ (3 мес), %", cell("msgSumReg12", {kMSM}), msm, true},
        {"msgRegMS_Male", "мужчин (3 мес), %", regMsmMale, msmMale, regMsmMale != 0},
        {"msgRegMS_Trans", "трансгендеров (3 мес), %", regMsmTrans, msmTrans, regMsmTrans != 0},
        {"msgRegMS_Female", "женщин (3 мес), %", regMsmFemale, msmFemale, regMsmFemale != 0},
    };
    // Add always puts reg12 into indicators, so the search finds it; the shares are attached there
    // so they print right after that table.
    CSvodKvartFigures::Indicator* regular12 = nullptr;
    for (CSvodKvartFigures::Indicator& indicator : figures->indicators)
        if (indicator.table.get() == reg12)
            regular12 = &indicator;
    for (const ShareRow& row : shares)
        if (row.shown)
            regular12->shares.append({Tr(row.text, row.key), Share(row.regular, row.base)});
    return figures;
}

// Fills the template's REPORT2 section; the period shows only the end date.
QString CRep_SvodnyeDannyDlyaKvart::Page(const CSvodKvartFigures& figures) {
    CRepBaseData* run = GetRunData();
    // Every indicator's table in the order made, its share rows after it. A
    // table writes no line whose figures are all zero, its title line
    // included, like every other summary table.
    CAccStringT<wchar_t> tables;
    for (const CSvodKvartFigures::Indicator& indicator : figures.indicators) {
        // Each table's HTML comes first, then its share rows.
        indicator.table->GetHTML(tables, run, false);
        for (const auto& [title, value] : indicator.shares)
            indicator.table->AddValueRow(tables, title, value);
    }
    const CHTMLTemplate& tpl = run->GetReportTemplate();
    const QString body = tables.ToString();
    // %SUMMARY% is empty when no table wrote anything, so the SM.REPORT wrapper is left out.
    return CxString::StrTr(
        tpl.GetSection(QStringLiteral("REPORT2")),
        {{QStringLiteral("%TITLE%"), SafeHTML(GetReportTitle())},
         // The mark goes beside the heading only: the browser's title shows no markup.
         {QStringLiteral("%MARK%"),
          figures.selectionMark.isEmpty()
              ? QString()
              : QStringLiteral("<sup>") + figures.selectionMark + QStringLiteral("</sup>")},
         {QStringLiteral("%PERIOD%"),
          SafeHTML(Tr("На дату {enddate}", "msgNaDatu")
                       .replace(QLatin1String("{enddate}"), ShownDate(figures.end)))},
         {QStringLiteral("%DETAIL%"), QString()},
         {QStringLiteral("%SUMMARY%"),
          body.isEmpty() ? QString()
                         : CxString::StrTr(tpl.GetSection(QStringLiteral("SM.REPORT")),
                                           {{QStringLiteral("%BODY%"), body}})},
         {QStringLiteral("%COMMENT%"), FootnotesHTML(tpl, run->GetFootnotes())}});
}
