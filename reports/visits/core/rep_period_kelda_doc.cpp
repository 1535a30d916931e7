/*
 * Builds the period report as a pivot table, with a materials variant and a consultations variant
 * chosen by IsConsultReport. Rows are directory items: materials grouped by group and type, or
 * consultation items under each consultation kind. Columns count the same visits three ways: by
 * sex, by age group and by vulnerable group. OnGenerateReport makes the columns, then the rows,
 * runs the value queries and hands every result to AddValues. It then stores the points list,
 * worker and dates on the document, so OnBuildHTML can render the page again from the pivot when
 * OnProcessURL handles a pivot link. CxTabCalcEx shades the rows in alternating bands.
 */
#include "rep_period_kelda_doc.h"

#include "framework/core/report/rep_doc.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/config/configuration.h"
#include "model/enums/client_enums.h"
#include "model/enums/directory_enums.h"
#include "model/enums/material_type.h"
#include "visits_age_groups.h"
#include "visits_columns.h"
#include "visits_templates.h"

namespace {
constexpr CxTr Tr;
constexpr CxTr TrDoc("CRepPeriodKeldaDoc::OnInitHTML");

// kGroupMask keeps the high part of an item's nType, which is then compared with kServices,
// kBooklets and kConsultations to tell what kind of item a row is; for example, any nType from
// 0x70000 to 0x7FFFF is a consultation.
constexpr long kGroupMask = 0xFFF0000;
constexpr long kServices = 0x40000;
constexpr long kBooklets = 0x50000;
constexpr long kConsultations = 0x70000;
// Groupings of the columns; the values no line of them holds.
constexpr long kBySex = 0;
constexpr long kByAge = 1;
constexpr long kByGroup = 2;
// kNoCode is the birth year and client type that the redirect query gives every row, and the key
// of the 'Без кода' columns; kOther keys the 'Другое' column that ColumnOf makes for unmatched
// values.
constexpr long kNoCode = -1000;
constexpr long kOther = -2;
// The total row's second part, 2, keeps it apart from the group and type rows (second part 0) and
// the material item rows (second part 1).
const CPivotKey kTotalRow(0, 2);
} // namespace

// Shades rows in two alternating colours, white and 0xD3D3D3. The colour changes only at column 0
// of a row whose data is nonzero and differs from the last one seen, so rows with data 0 keep the
// colour of the row above. For example, rows with data 5, 0, 0, 7 give bands A, A, A, B. The bands
// reset at the first cell, so every build starts alike.
QString CRepPeriodKeldaDoc::CxTabCalcEx::GetStyle(CLine* row, CLine* col, int rowPos, int colPos) {
    if (rowPos == 0 && colPos == 0)
        ResetBands();
    const quint32 data = row->GetData();
    if (colPos == 0 && data != 0 && data != m_lastData) {
        m_lastData = data;
        m_color = m_color == 0xFFFFFF ? 0xD3D3D3 : 0xFFFFFF;
    }
    // The colour is written as six hex digits with leading zeros, so 0xD3D3D3 becomes #d3d3d3.
    return CxTabCalc::GetStyle(row, col, rowPos, colPos) + QStringLiteral(";background-color:#") +
           QStringLiteral("%1").arg(m_color, 6, 16, QLatin1Char('0'));
}

CRepPeriodKeldaDoc::CRepPeriodKeldaDoc(QObject* parent) : CRepVisitsDoc(parent) {
    InitVisitsTemplates();
    m_template.Load(kPeriodTemplateID);
}

QString CRepPeriodKeldaDoc::GetReportTitle() {
    return Tr("Отчет за период по материалам", "CRepPeriodKeldaDoc::GetReportTitle");
}

QString CRepPeriodKeldaConsDoc::GetReportTitle() {
    return Tr("Отчет за период по консультациям и перенаправлениям",
              "CRepPeriodKeldaConsDoc::GetReportTitle");
}

// The window for this report gets no preset list; every other setup field keeps its default.
CVisitsViewSetup CRepPeriodKeldaDoc::GetViewSetup() const {
    CVisitsViewSetup setup;
    setup.presets = false;
    return setup;
}

// Returns the column that counts a value within one grouping. A value gets its own column only
// when MakeColumns made one and that column is not the grouping's parent. For example, sex 0 finds
// (kBySex, 0), which is the 'По полу' parent itself, so the count goes to 'Другое' instead of into
// the parent alone.
long CRepPeriodKeldaDoc::ColumnOf(CNdxToIDMap<CPivotKey>& cols, long grouping, long value) {
    const long index = cols.FindNdx(CPivotKey(grouping, value));
    if (index > 0 && !m_parentColumns.contains(index))
        return index;
    // A value without a column of its own (a sex code other than those
    // listed, an age outside every group) is counted apart, never in the
    // grouping's total alone.
    int made = 0;
    // The 'Другое' column is made on first need, so it appears only in groupings that meet an
    // unmatched value. Its parent is found by the same keys MakeColumns gave the parents: (kBySex,
    // 0), and -1 for the other two groupings.
    const long other = cols.GetNdx(CPivotKey(grouping, kOther), &made);
    if (made) {
        const long parent = cols.FindNdx(CPivotKey(grouping, grouping == kBySex ? 0 : -1));
        m_pivot.GetCols()
            ->Map(other, parent)
            ->SetTitle(Tr("Другое", "CRepPeriodKeldaDoc::OtherColumn"))
            ->Expand(true);
    }
    return other;
}

// Builds the three column groups, each a parent with its children, and records the parents in
// m_parentColumns for ColumnOf. It needs m_ageGroups filled first. The vulnerable-group children
// come from the client types found under the same points, dates and worker filter as the visits
// value query. In the consultations variant, each grouping also gets a 'Без кода' column keyed by
// what the redirect query supplies: sex 9, and kNoCode for age and client type.
void CRepPeriodKeldaDoc::MakeColumns(CNdxToIDMap<CPivotKey>& cols, const QString& points) {
    CRepVisitsRunData* run = Run();
    const bool consult = IsConsultReport();
    CxTabCalc::CRoot* root = m_pivot.GetCols();
    // This is cleared because the column indexes belong to this build's map and must not carry
    // over from an earlier build.
    m_parentColumns.clear();

    const long bySex = cols.GetNdx(CPivotKey(kBySex, 0));
    m_parentColumns.insert(bySex);
    root->Map(bySex, 0)->SetTitle(TrDoc("По полу"));
    const struct {
        long code;
        const char* key;
        const char* text;
    } sexes[] = {{1, "msgGen_mujskoyi_566743875", "Мужской"},
                 {2, "msgGen_jenskiyi_1907555100", "Женский"},
                 {3, "msgGen_transgende_1464018538", "Трансгендер"}};
    for (const auto& sex : sexes)
        root->Map(cols.GetNdx(CPivotKey(kBySex, sex.code)), bySex)
            ->SetTitle(Tr(sex.text, sex.key))
            ->Expand(true);
    if (consult)
        root->Map(cols.GetNdx(CPivotKey(kBySex, 9)), bySex)
            ->SetTitle(TrDoc("Без кода"))
            ->Expand(true);

    const long byAge = cols.GetNdx(CPivotKey(kByAge, -1));
    m_parentColumns.insert(byAge);
    root->Map(byAge, 0)->SetTitle(TrDoc("По возрастной группе"));
    // AddValues looks up age columns by what GetAgeGroup returns. A count lands in a group's
    // column only when that return equals the group's lower bound; any other value goes to
    // 'Другое'.
    for (const CAgeGroups::Group& group : m_ageGroups.Groups())
        root->Map(cols.GetNdx(CPivotKey(kByAge, group.lower)), byAge)->SetTitle(group.title);
    if (consult)
        root->Map(cols.GetNdx(CPivotKey(kByAge, kNoCode)), byAge)
            ->SetTitle(TrDoc("Без кода"))
            ->Expand(true);

    // The worker filter applies only when a worker with a positive id is chosen; otherwise visits
    // of all workers count.
    const QString worker = run->workerId > 0 ? QStringLiteral(" AND dailyreport.nWorker1=") +
                                                   QString::number(run->workerId)
                                             : QString();
    const QString sql =
        QStringLiteral("SELECT clientdatachanges.nClientType FROM dailyreport JOIN dailyvisits ON "
                       "dailyvisits.nReportID=dailyreport.ROWID LEFT JOIN clientdatachanges ON "
                       "clientdatachanges.nLastLinkID=dailyvisits.nClientID JOIN clientdata ON  "
                       "clientdata.ROWID=dailyvisits.nClientID JOIN ") +
        points +
        QStringLiteral(" AS Filter ON Filter.ROWID=dailyreport.nWorkPlace WHERE "
                       "dailyreport.dDate>=") +
        SafeSQL(run->From().toString(QStringLiteral("yyyy-MM-dd"))) + worker +
        QStringLiteral(" AND dailyreport.dDate<=") +
        SafeSQL(run->To().toString(QStringLiteral("yyyy-MM-dd"))) +
        QStringLiteral(" GROUP BY clientdatachanges.nClientType");
    CxResult types = run->GetSQL()->Execute(sql);
    if (!types.isValid())
        ThrowSQL(types.Error());
    const long byGroup = cols.GetNdx(CPivotKey(kByGroup, -1));
    m_parentColumns.insert(byGroup);
    root->Map(byGroup, 0)->SetTitle(TrDoc("По уязвимой группе"));
    // The query groups by client type, so each type found gets exactly one column.
    while (types.FetchRow()) {
        const long value = types.SFieldValue(0).toLong();
        QString title;
        g_pClientGroup->GetValueText(quint32(value), title);
        root->Map(cols.GetNdx(CPivotKey(kByGroup, value)), byGroup)->SetTitle(title);
    }
    if (consult)
        root->Map(cols.GetNdx(CPivotKey(kByGroup, kNoCode)), byGroup)
            ->SetTitle(TrDoc("Без кода"))
            ->Expand(true);
}

// Builds the row tree from the directory items of nDirType 3, leaving folders out, ordered by type
// and then name. It fills skip with the ids of items this variant does not show, and AddValues
// drops their counts. For materials, the path is total → material group → type → configured
// service group (services only) → item keyed (id, 1); services and booklets hang straight under
// the total. For consultations, the path is total → one row per configured group and kind other
// than 1 → item keyed (id, kind).
void CRepPeriodKeldaDoc::MakeRows(CNdxToIDMap<CPivotKey>& rows, QSet<long>& skip) {
    CRepVisitsRunData* run = Run();
    const bool consult = IsConsultReport();
    CxTabCalc::CRoot* root = m_pivot.GetRows();
    const long total = rows.GetNdx(kTotalRow);
    root->Map(total, 0)->SetTitle(TrDoc("Всего"))->Expand(true);
    const QString sql =
        QStringLiteral("SELECT cString,nType,ROWID,nSpecFlags,nConfigGroup FROM dir "
                       "WHERE nDirType=3 AND NOT(dir.bIsFolder) ORDER BY nType,cString");
    CxResult items = run->GetSQL()->Execute(sql);
    if (!items.isValid())
        ThrowSQL(items.Error());
    // With no current configuration, the service and consultation group titles fall back to
    // 'Ошибка'.
    xLanguage* language =
        CurrentConfiguration() ? CurrentConfiguration()->GetCurrentLanguage() : nullptr;
    while (items.FetchRow()) {
        const QString name = items.SFieldValue(0);
        const long type = items.LFieldValue(1);
        const long id = items.LFieldValue(2);
        const long configGroup = items.LFieldValue(4);
        const long masked = type & kGroupMask;
        if (!consult) {
            if (masked == kConsultations) {
                skip.insert(id);
                continue;
            }
            const sMaterialType* typeItem = g_pMaterialType->Lookup(type);
            const long group = typeItem ? typeItem->nGroup : -1;
            long parent = total;
            if (masked != kServices && masked != kBooklets) {
                int made = 0;
                // The made flag is set only when GetNdx creates the row, so each group, type or
                // service-group row is mapped and titled once, however many items share it.
                parent = rows.GetNdx(CPivotKey(group, 0), &made);
                if (made)
                    root->Map(parent, total)
                        ->SetTitle(g_pMaterialType->IDToString(group, QString()))
                        ->Expand(true);
            }
            int made = 0;
            long typeRow = rows.GetNdx(CPivotKey(type, 0), &made);
            if (made)
                root->Map(typeRow, parent)->SetTitle(g_pMaterialType->IDToString(type, QString()));
            long itemParent = typeRow;
            if (masked == kServices) {
                itemParent = rows.GetNdx(CPivotKey(configGroup, -1), &made);
                if (made)
                    root->Map(itemParent, typeRow)
                        ->SetTitle(language
                                       ? language->Services.IDToString(configGroup, TrDoc("Ошибка"))
                                       : TrDoc("Ошибка"));
            }
            root->Map(rows.GetNdx(CPivotKey(id, 1)), itemParent)->SetTitle(name);
            continue;
        }
        if (masked != kConsultations) {
            skip.insert(id);
            continue;
        }
        POSITION pos = g_pConsAndDir->InitScan_sEnum2();
        while (g_pConsAndDir->ScanNext_sEnum2(pos)) {
            const long kind = g_pConsAndDir->Index_sEnum2(pos);
            if (kind == 1)
                continue;
            const QString kindText = g_pConsAndDir->Current(pos)->cText;
            int made = 0;
            const long kindRow = rows.GetNdx(CPivotKey(configGroup, -kind), &made);
            // SetData puts the configured group on the kind row, and GetStyle uses it to switch
            // bands whenever the group changes.
            if (made)
                root->Map(kindRow, total)
                    ->SetTitle((language ? language->DirectionAndConsulting.IDToString(
                                               configGroup, TrDoc("Ошибка"))
                                         : TrDoc("Ошибка")) +
                               QStringLiteral(", ") + kindText)
                    ->SetData(quint32(configGroup));
            QString itemName = name;
            // When the run asks for clipped client codes, the item name is cut by ClipAtBackQuote
            // before the kind text is added.
            if (run->ClipClientCodes())
                itemName = Cxrp::ClipAtBackQuote(itemName);
            root->Map(rows.GetNdx(CPivotKey(id, kind)), kindRow)
                ->SetTitle(itemName + QStringLiteral(", ") + kindText);
        }
    }
}

// Adds each result row's count once to each of its three columns, so each grouping on its own sums
// to the row's total. Counts of skipped items are dropped. A count whose item has no row adds an
// error message and is left out, and the build goes on.
void CRepPeriodKeldaDoc::AddValues(CNdxToIDMap<CPivotKey>& rows, CNdxToIDMap<CPivotKey>& cols,
                                   const QSet<long>& skip, CxResult& result) {
    const bool consult = IsConsultReport();
    const int endYear = Run()->To().year();
    while (result.FetchRow()) {
        const long item = result.LFieldValue(QStringLiteral("nItem"));
        if (skip.contains(item))
            continue;
        const double value = result.DFieldValue(QStringLiteral("nCount"));
        const long sex = result.LFieldValue(QStringLiteral("nSex"));
        const long birthYear = result.LFieldValue(QStringLiteral("nBirthYear"));
        const long clientType = result.LFieldValue(QStringLiteral("nClientType"));
        // Age is counted from the year the period ends: a client born in 1980, with a period
        // ending in 2012, is 32. Redirect rows carry kNoCode and keep it, so they land in 'Без
        // кода'. An age below every group becomes kOther, which is the key of the 'Другое' column.
        long ageGroup = kNoCode;
        if (birthYear != kNoCode) {
            ageGroup = m_ageGroups.GetAgeGroup(endYear - birthYear);
            if (ageGroup < 0)
                ageGroup = kOther; // below every group
        }
        const long sexCol = ColumnOf(cols, kBySex, sex);
        const long ageCol = ColumnOf(cols, kByAge, ageGroup);
        const long groupCol = ColumnOf(cols, kByGroup, clientType);
        if (!consult) {
            const long row = rows.FindNdx(CPivotKey(item, 1));
            if (row < 0) {
                CTarvikApp::AddErrorMessage(
                    Tr("Нет данных о материале с кодом {id}", "msgMatWithCodeID")
                        .replace(QLatin1String("{id}"), QString::number(item)));
                continue;
            }
            m_pivot.Add(row, sexCol, value);
            m_pivot.Add(row, ageCol, value);
            m_pivot.Add(row, groupCol, value);
            continue;
        }
        // nSubID holds kind bits. A kind other than 1 counts when it shares any bit with nSubID,
        // so one result row can feed several kind rows of the same item.
        const quint32 kinds = quint32(result.LFieldValue(QStringLiteral("nSubID")));
        POSITION pos = g_pConsAndDir->InitScan_sEnum2();
        while (g_pConsAndDir->ScanNext_sEnum2(pos)) {
            const long kind = g_pConsAndDir->Index_sEnum2(pos);
            if (kind == 1 || !(kinds & quint32(kind)))
                continue;
            const long row = rows.FindNdx(CPivotKey(item, kind));
            if (row < 0) {
                CTarvikApp::AddErrorMessage(
                    Tr("Нет данных о консультации с кодом {id}", "msgConsWithCodeID")
                        .replace(QLatin1String("{id}"), QString::number(item)));
                continue;
            }
            m_pivot.Add(row, sexCol, value);
            m_pivot.Add(row, ageCol, value);
            m_pivot.Add(row, groupCol, value);
        }
    }
}

// The order of steps matters. The columns need the points filter. The rows fill skip, which
// AddValues reads. Every query runs before any count is added, so a failing query throws before
// the pivot holds partial values.
void CRepPeriodKeldaDoc::OnGenerateReport(CAccStringT<wchar_t>& html) {
    CRepVisitsRunData* run = Run();
    // KeepExpanded is called before Reset empties the pivot, and pairs with RestoreExpanded in
    // OnBuildHTML.
    m_pivot.KeepExpanded();
    m_pivot.Reset();
    // The age groups are rebuilt from the configuration on every build, so the age columns follow
    // it.
    m_ageGroups = CAgeGroups();
    FillConfiguredAgeGroups(m_ageGroups);
    CNdxToIDMap<CPivotKey> cols;
    CNdxToIDMap<CPivotKey> rows;
    cols.InitHashTable(10001);
    rows.InitHashTable(10001);
    QString poshError;
    const QString points = run->Posh().Create(run->Points(), &poshError);
    // An empty filter means the points could not be used. The error text is escaped and wrapped in
    // a paragraph.
    if (points.isEmpty())
        throw CRepError{QStringLiteral("<p>") + SafeHTML(poshError) + QStringLiteral("</p>")};

    Progress(GetReportTitle());
    MakeColumns(cols, points);
    QSet<long> skip;
    MakeRows(rows, skip);

    const QString s = SafeSQL(run->From().toString(QStringLiteral("yyyy-MM-dd")));
    const QString e = SafeSQL(run->To().toString(QStringLiteral("yyyy-MM-dd")));
    const QString w = run->workerId > 0 ? QStringLiteral(" AND dailyreport.nWorker1=") +
                                              QString::number(run->workerId)
                                        : QString();
    const bool consult = IsConsultReport();
    // Ages count from the period's end, so the rows need no date of their own.
    QStringList queries;
    // The materials variant sums the visit counts. In the consultations variant,
    // dailyvisits.nCount holds the kind bits, so it is grouped on and passed as nSubID, while
    // nCount becomes the number of grouped visit rows.
    queries << QStringLiteral("SELECT ") +
                   (consult ? QStringLiteral("COUNT(*) AS nCount,dailyvisits.nCount AS nSubID")
                            : QStringLiteral("SUM(dailyvisits.nCount) AS nCount")) +
                   QStringLiteral(
                       ",clientdata.nSex,clientdata.nBirthYear,clientdatachanges."
                       "nClientType,dailyvisits.nItem FROM dailyreport JOIN dailyvisits ON "
                       "dailyvisits.nReportID=dailyreport.ROWID JOIN clientdata ON  "
                       "clientdata.ROWID=dailyvisits.nClientID LEFT JOIN clientdatachanges "
                       "ON clientdatachanges.nLastLinkID=dailyvisits.nClientID JOIN ") +
                   points +
                   QStringLiteral(" AS Filter ON Filter.ROWID=dailyreport.nWorkPlace WHERE "
                                  "dailyreport.dDate>=") +
                   s + w + QStringLiteral(" AND dailyreport.dDate<=") + e +
                   QStringLiteral(" GROUP BY clientdata.nSex,clientdata.nBirthYear,"
                                  "clientdatachanges.nClientType,dailyvisits.nItem") +
                   (consult ? QStringLiteral(",dailyvisits.nCount") : QString());
    // Redirects have no client data, so the second query supplies sex 9, and kNoCode for birth
    // year and client type; these are exactly the keys of the 'Без кода' columns.
    if (consult)
        queries << QStringLiteral(
                       "SELECT SUM(nCount) AS nCount,nConsultKey AS nSubID,9 AS nSex,-1000 "
                       "AS nBirthYear,-1000 AS nClientType,dailyredirects.nItem FROM "
                       "dailyreport JOIN dailyredirects ON "
                       "dailyredirects.nReportID=dailyreport.ROWID JOIN ") +
                       points +
                       QStringLiteral(" AS Filter ON Filter.ROWID=dailyreport.nWorkPlace WHERE "
                                      "dailyreport.dDate>=") +
                       s + w + QStringLiteral(" AND dailyreport.dDate<=") + e +
                       QStringLiteral(" GROUP BY  dailyredirects.nItem,dailyredirects.nConsultKey");
    std::vector<CxResult> results;
    for (const QString& query : std::as_const(queries)) {
        results.push_back(run->GetSQL()->Execute(query));
        if (!results.back().isValid())
            ThrowSQL(results.back().Error());
    }
    for (CxResult& result : results)
        AddValues(rows, cols, skip, result);

    // Counts are whole numbers, so no decimals are shown.
    m_pivot.GetReformater()->SetFloatDigitCount(0);
    // These values are stored on the document so that OnBuildHTML reads only document fields and
    // can run again after the build.
    m_poshList = run->Posh().GetPoshList();
    m_workerText = run->workerText;
    m_from = run->From();
    m_to = run->To();
    // With no worker chosen, the text is emptied, and OnBuildHTML then shows 'Все социальные
    // работники'.
    if (run->workerId <= 0)
        m_workerText.clear();
    OnBuildHTML(html);
}

// Renders the stored pivot into the BODY section of the period template. Title, dates and worker
// are escaped; the points list and the table go in as HTML, and the comment is left empty.
void CRepPeriodKeldaDoc::OnBuildHTML(CAccStringT<wchar_t>& html) {
    m_pivot.SetDefaultHDRTDStyle(QStringLiteral("background:#cccccc;width:60px;text-align:center"));
    m_pivot.RestoreExpanded();
    m_pivot.ClearExpanded();
    CAccStringT<wchar_t> table;
    m_pivot.ResetBands();
    m_pivot.BuildHTML(table);
    const QString worker = !m_workerText.isEmpty()
                               ? m_workerText
                               : Tr("Все социальные работники", "CRepPeriodKeldaDoc::OnBuildHTML");
    html.Add(CxString::StrTr(m_template.GetSection(QStringLiteral("BODY")),
                             {{QStringLiteral("%TITLE%"), SafeHTML(GetReportTitle())},
                              {QStringLiteral("%POSH_LIST%"), m_poshList},
                              {QStringLiteral("%DATE_FROM%"), SafeHTML(DateToText(m_from))},
                              {QStringLiteral("%DATE_TO%"), SafeHTML(DateToText(m_to))},
                              {QStringLiteral("%WORKER%"), SafeHTML(worker)},
                              {QStringLiteral("%COMMENT%"), QString()},
                              {QStringLiteral("%BODY%"), table.ToString()}}));
}

// A URL the pivot handles only renders the page again from the stored pivot and document fields,
// with no query run; any other URL goes to the base document.
int CRepPeriodKeldaDoc::OnProcessURL(const QString& url) {
    if (m_pivot.OnProcessURL(url)) {
        CAccStringT<wchar_t> page;
        OnBuildHTML(page);
        SetHTML(page.ToString());
        return 1;
    }
    return CRepVisitsDoc::OnProcessURL(url);
}
