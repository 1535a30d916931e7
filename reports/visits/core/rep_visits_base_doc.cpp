/*
 * Builds the visits report: a list with one row per client, and summary tables grouped by the
 * columns of the chosen preset. Gather rebuilds the cache tables and the service points' table,
 * picks the columns and runs one query grouped by client into a temporary table. It numbers that
 * table's rows in page order and walks them in parts, feeding the list text and each summary
 * table's lines. One more statement then gives the unique client count of every line. Page fills
 * the REPORT section, and a list kept as long text is put where kDetailPlace stands. A Gathering
 * carries one build's state between these steps.
 */
#include "rep_visits_base_doc.h"

#include "framework/core/progress.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/report/rep_long_page.h"
#include "framework/core/report/rep_screen_page.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"
#include "model/config/configuration.h"
#include "reports/base/core/fast_tables.h"
#include "reports/base/core/rep_base_summary.h"
#include "reports/base/core/rep_footnotes.h"
#include "visits_columns.h"
#include "visits_templates.h"

#include <QDebug>
#include <QScopeGuard>
#include <QSet>

namespace {
// Translator without a fixed context; each call names its own.
constexpr CxTr Tr;

// The cache table whose visit rows are selected, filtered by dDate, service point and worker, and
// grouped by client.
const QString kFast = QStringLiteral("_cache_fast");
// The clients' cache table that gives the person, sex and birth-year fields kUniqueTriple counts.
const QString kClients = QStringLiteral("_cache_clients");
// The unique count of a group of result rows: one per person, sex and year
// of birth; an unknown sex or year is a value of its own, not a reason to
// leave the client out.
const QString kUniqueTriple =
    QStringLiteral("COUNT(DISTINCT gROWID,IFNULL(nSex,-1),IFNULL(nBirthYear,-1)");
// A list of unique counts past this size is more than one statement should
// carry: the counts are then left out.
constexpr int kUniqueListLimit = 0x80000;
// Where the detail list's rows stand in the page as it is put together: no
// text of a report's data can hold it, its own "<" being "&lt;".
const QString kDetailPlace = QStringLiteral("<kelda-detail-rows>");
// The rows' numbers in page order, and how many rows are read at once.
const QString kRowNumber = QStringLiteral("kelda_row");
// A part that comes back shorter than this is the last one.
constexpr int kWalkRows = 5000;
} // namespace

// m_listMemoryChars is the size handed to each CRepLongText the detail list is written into.
CRepVisitsBaseDoc::CRepVisitsBaseDoc(QObject* parent)
    : CRepBase(parent), m_listMemoryChars(CRepScreenPage::kMaxChars) {
    InitVisitsTemplates();
}
CRepVisitsBaseDoc::~CRepVisitsBaseDoc() = default;

// Rebuilds the catalogue of selectable columns. FindColumn looks ids up here, and ChooseColumns
// takes the value columns in this order, so the order sets the summaries' value columns after the
// unique count.
void CRepVisitsBaseDoc::CreateColumns() {
    m_columns.clear();
    auto add = [this](Cxrp* column) { m_columns.emplace_back(column); };
    add(new CxrpRiscGroup);
    add(new CxrpSex);
    add(new CxrpAge2);
    add(new CxrpAgeGroup);
    add(new CxrpAgeGroup2);
    add(new CxrpClientOLDID);
    add(new CxrpClients);
    add(new CxrpRegion);
    add(new CxrpVisits);
    add(new CxrpSecondary);
    add(new CxrpReseler);
    add(new CxrpPDI);
    add(new CxrpFirstPOU);
    add(new CxrpFirstPOUType);
    add(new CxrpFirstVisitDate);
    add(new CxrpComment);
    add(new CxrpDrugType);
    add(new CxrpDrugFreq);
    add(new CxrpEploymentStatus);
    add(new CxrpEducationLevel);
    add(new CxrpPlaceOfLiving);
    add(new CxrpPOSH);
    add(new CxrpTOWN);
    add(new CxrpOBL);
}

// Linear search: the first column with the id is returned, and an unknown id gives nullptr, which
// ChooseColumns reports as a corrupted report.
Cxrp* CRepVisitsBaseDoc::FindColumn(long id) const {
    for (const auto& column : m_columns)
        if (column->GetID() == id)
            return column.get();
    return nullptr;
}

// Only the preset-choose command is handled here; any other goes to CRepDoc. A query answers
// whether a chooser is set. Running the command builds the catalogue first, because the chooser is
// given this document, and then stores the chooser's result as the presets to pick from.
int CRepVisitsBaseDoc::ProcessRepViewCommand(unsigned id, int queryOnly) {
    if (id != kCmdVisitsPresetChoose)
        return CRepDoc::ProcessRepViewCommand(id, queryOnly);
    if (queryOnly)
        return m_presetChooser ? 1 : 0;
    if (!m_presetChooser)
        return 0;
    if (m_columns.empty())
        CreateColumns();
    m_visitsPresets.Fill(m_presetChooser(*this));
    return 1;
}

// The run's preset is cleared first, so a failed pick leaves no earlier preset behind. It counts
// as chosen only when the report uses presets and one is selected.
void CRepVisitsBaseDoc::TakeRunValues() {
    CRepBase::TakeRunValues();
    m_runVisitsPreset.Clear();
    m_runVisitsPresetChosen = UsesPreset() && m_visitsPresets.GetSelectedPreset(m_runVisitsPreset);
}

CRepBaseData* CRepVisitsBaseDoc::CreateReportData() {
    auto* run = new CRepVisitsRunData(GetSQL(), Params().from, Params().to, GetProgress());
    run->workerId = Params().workerId;
    run->workerText = Params().workerText;
    return run;
}

// Order of checks: no points with DieWhenNoPoints gives 0 without a message. Otherwise the chosen
// preset is copied into the run before any message. A report using presets must have one chosen,
// and an empty point list gets a message.
int CRepVisitsBaseDoc::CheckSelection() {
    // No point at all: the page every report shows then, not a message.
    if (Params().points.isEmpty() && DieWhenNoPoints())
        return 0;
    if (m_runVisitsPresetChosen)
        Run()->Preset().Copy(m_runVisitsPreset);
    if (UsesPreset() && !RepCheckTrue(m_runVisitsPresetChosen,
                                      Tr("Необходимо выбрать один из вариантов формирования отчета",
                                         "CRepVisitsBaseDoc::OnInitHTML"),
                                      Tr("Не заданы настройки", "CRepVisitsBaseDoc::OnInitHTML")))
        return 0;
    return RepCheckTrue(!Params().points.isEmpty(),
                        Tr("Необходимо выбрать ПОУ", "CRepVisitsBaseDoc::OnInitHTML"),
                        Tr("Нечего обрабатывать", "CRepVisitsBaseDoc::OnInitHTML"));
}

// Called between the build's steps. A cancelled progress throws a CRepError with no text and its
// flag set, which ends the build.
void CRepVisitsBaseDoc::Progress(const QString& text) {
    SetProgessMessage(text, 1);
    if (GetProgress() && GetProgress()->IsCancelled())
        throw CRepError{QString(), true};
}

void CRepVisitsBaseDoc::ThrowSQL(const CxSQLError& error) {
    throw CRepError{ReportStatementFailureHTML(nullptr, error)};
}

// The reason goes only to the log; the page shows a fixed message.
void CRepVisitsBaseDoc::ThrowJoinConflict(const QString& reason) {
    qInfo().noquote() << QStringLiteral("Report columns need conflicting joins: ") + reason;
    throw CRepError{SafeHTML(Tr("Колонки отчета требуют несовместимых объединений таблиц",
                                "CRepVisitsBaseDoc::OnInitHTML"))};
}

QString CRepVisitsBaseDoc::Section(const QString& name) const {
    return Run()->GetReportTemplate().GetSection(name);
}

// Adds one material column per distinct nType in the cache, in that query's order, to the select,
// detail and value lists alike. Without a configuration the title is empty. Gather calls this
// after ChooseColumns, so these columns follow the unique-count and catalogue value columns.
void CRepVisitsBaseDoc::OnLoadMat() {
    Progress(Tr("Загрузка материалов", "CRepVisitsBaseDoc::OnLoadMat"));
    CRepVisitsRunData* run = Run();
    const QString sql =
        QStringLiteral("SELECT nType FROM ") + kFast + QStringLiteral(" GROUP BY nType");
    CxResult rows = run->GetSQL()->Execute(sql);
    if (!rows.isValid())
        ThrowSQL(rows.Error());
    xConfiguration* config = CurrentConfiguration();
    while (rows.FetchRow()) {
        const long type = rows.LFieldValue(0);
        const QString title =
            config ? config->GetCurrentLanguage()->MatGroups.IDToString(type, QString())
                   : QString();
        Cxrp* column = run->AddOwnedColumn(new CxrpMat(title, type));
        run->selectColumns << column;
        run->detailColumns << column;
        run->valueColumns << column;
    }
}

// The worker note is added only for a worker id above zero, with the name escaped; the service
// points' list is added in every case.
void CRepVisitsBaseDoc::OnBuildCommentList() {
    CRepVisitsRunData* run = Run();
    if (run->workerId > 0)
        run->AddComment(Tr("Отображаются только клиенты, которым предоставил услуги "
                           "социальный работник: <b>{name}</b>",
                           "CRepVisitsBaseDoc::OnBuildCommentList")
                            .replace(QLatin1String("{name}"), SafeHTML(run->workerText)));
    run->AddComment(run->Posh().GetPoshList());
}

// One header cell per detail column. When AddComment gives a footnote number it becomes a
// superscript, and -1 gives no mark.
void CRepVisitsBaseDoc::OnDetailHeaderHTML(QString& detail) {
    CRepVisitsRunData* run = Run();
    const QString cell = Section(QStringLiteral("DT.HCELL"));
    QString cells;
    for (Cxrp* column : std::as_const(run->detailColumns)) {
        const int n = run->AddComment(column->GetComment());
        const QString mark = n != -1 ? QStringLiteral("<sup>%1</sup>").arg(n) : QString();
        cells += CxString::StrTr(cell, {{QStringLiteral("%CLASS%"), column->GetCellClass()},
                                        {QStringLiteral("%BODY%"),
                                         SafeHTML(column->GetTitle(), kSafeHTMLBreaks) + mark}});
    }
    detail +=
        CxString::StrTr(Section(QStringLiteral("DT.HROW")), {{QStringLiteral("%BODY%"), cells}});
}

// Cells are paired with detail columns by position; extra cells or extra columns are dropped.
void CRepVisitsBaseDoc::OnDetailRowHTML(QString& detail, const QStringList& cells) {
    CRepVisitsRunData* run = Run();
    const QString cellTemplate = Section(QStringLiteral("DT.CELL"));
    QString body;
    for (qsizetype i = 0; i < cells.size() && i < run->detailColumns.size(); ++i)
        body += CxString::StrTr(
            cellTemplate, {{QStringLiteral("%CLASS%"), run->detailColumns.at(i)->GetCellClass()},
                           {QStringLiteral("%BODY%"), cells.at(i)}});
    detail +=
        CxString::StrTr(Section(QStringLiteral("DT.ROW")), {{QStringLiteral("%BODY%"), body}});
}

// ---- the figures ----

CVisitsFigures::CVisitsFigures() = default;
CVisitsFigures::~CVisitsFigures() = default;

// Looks a line up by the same key LineOf stores: the table index followed by the group ids. LineOf
// stores every prefix, so a shorter id list finds an upper level. An empty list gives the table's
// root; a bad table index or an unknown key gives nullptr.
CSummaryLine<CDoubleArr>* CVisitsFigures::FindLine(int table, const QList<long>& groupIds) const {
    if (table < 0 || size_t(table) >= tables.size())
        return nullptr;
    Lines* lines = tables[size_t(table)].get();
    if (groupIds.isEmpty())
        return lines;
    CMemNDX<long> key;
    key.Add(table);
    for (long id : groupIds)
        key.Add(id);
    const long id = lineIds.value(key, -1);
    return id < 0 ? nullptr : lines->FindLine(id);
}

// The unique column is read from the line's own values and every other column from its totals,
// since unique counts do not add up. A missing line or a column out of range gives 0.
double CVisitsFigures::Cell(int table, const QList<long>& groupIds, int column) const {
    CSummaryLine<CDoubleArr>* line = FindLine(table, groupIds);
    if (!line)
        return 0;
    const CDoubleArr& values = column == uniqueIndex ? line->GetValues() : line->GetTotals();
    return column >= 0 && column < values.GetSize() ? values[column] : 0;
}

// ---- gathering ----

struct CRepVisitsBaseDoc::Gathering {
    // The figures being filled; Gather hands them out at the end.
    std::unique_ptr<CVisitsFigures> figures;
    // The grouping columns of each summary table.
    std::vector<QList<Cxrp*>> groups;
    QStringList blocking; // the titles of grouping columns without a plain field
    int detail = 0;       // the number of detail ids: non-zero lists clients
    QString points;       // the chosen service points' table
    // Temporary table with one row per client, from which the unique counts are taken.
    QString resultTable;
    QString orderedTable; // the result's rows numbered in page order
    QString uniqueList;   // the items of the unique-count query
    // (table, line id) -> the line's alias in the unique-count query.
    QHash<QPair<int, long>, QString> uniqueAliases;
    // Line ids start at 1 because 0 is each table's root, which carries the totals.
    long nextLine = 1;
};

// The last build's figures, row binding and list are cleared first. A null Gather result means a
// message was already shown, and nothing is added. Without a list the page goes into html. With
// one, the text around kDetailPlace and the list go to SetLongPage, and a failed write becomes an
// error page.
void CRepVisitsBaseDoc::OnGenerateReport(CAccStringT<wchar_t>& html) {
    m_figures.reset();
    m_rows = nullptr;
    m_list.reset();
    // The list's text goes with the build, however it ends.
    struct ListEnd {
        std::unique_ptr<CRepLongText>& list;
        ~ListEnd() { list.reset(); }
    } listEnd{m_list};
    std::unique_ptr<CVisitsFigures> figures = Gather();
    if (!figures)
        return;
    m_figures = std::move(figures);
    const QString page = Page(*m_figures);
    if (!m_list) {
        html.Add(page);
    } else {
        // A list too long to hold makes a page kept in a file.
        const qsizetype at = page.indexOf(kDetailPlace);
        QString error;
        if (!SetLongPage(page.left(at), *m_list, page.mid(at + kDetailPlace.size()), &error))
            throw CRepError{QStringLiteral("<p>") +
                            SafeHTML(Tr("Не удалось записать временный файл отчета: %1",
                                        "CRepVisitsBaseDoc::OnInitHTML")
                                         .arg(error)) +
                            QStringLiteral("</p>")};
    }
    Progress(Tr("Загрузка отчета", "CRepVisitsBaseDoc::OnInitHTML"));
}

// The steps run in a fixed order: the period is settled and the cache tables rebuilt, the points'
// table made, columns chosen, materials added and tables made. Then the rows are queried and
// walked, and after them come the unique counts and the totals. Returns null only when
// ChooseColumns fails; other failures throw CRepError.
std::unique_ptr<CVisitsFigures> CRepVisitsBaseDoc::Gather() {
    CRepVisitsRunData* run = Run();
    if (m_columns.empty())
        CreateColumns();
    Gathering g;
    g.figures = std::make_unique<CVisitsFigures>();
    g.uniqueAliases.reserve(100);

    // The period the report covers may differ from the one chosen; the view
    // shows it back.
    run->RebuildIdSets();
    AdjustPeriod();
    Params().from = run->From();
    Params().to = run->To();

    {
        // The cache tables are rebuilt before any query reads them. A failure caused by cancelling
        // throws the silent cancel error rather than the message.
        CFastTables fast(run->GetSQL());
        QString error;
        if (!fast.Process(GetProgress(), &error)) {
            if (GetProgress() && GetProgress()->IsCancelled())
                throw CRepError{QString(), true};
            throw CRepError{QStringLiteral("<p>") + SafeHTML(error) + QStringLiteral("</p>")};
        }
    }
    Progress(Tr("Формирование отчета", "CRepVisitsBaseDoc::OnInitHTML"));
    QString poshError;
    g.points = run->Posh().Create(run->Points(), &poshError);
    // An empty table name means the points' table could not be made.
    if (g.points.isEmpty())
        throw CRepError{QStringLiteral("<p>") + SafeHTML(poshError) + QStringLiteral("</p>")};
    Progress(Tr("Финальный запрос", "CRepVisitsBaseDoc::OnInitHTML"));

    if (!ChooseColumns(g))
        return nullptr;
    CVisitsFigures& f = *g.figures;
    // The blocking columns are named in a footnote, whose number SummaryHTML puts on the unique
    // column's header.
    if (!f.unique)
        f.uniqueNote =
            run->AddComment(Tr("Расчет уникального количества клиентов невозможен из-за следующих "
                               "полей:",
                               "CRepVisitsBaseDoc::OnInitHTML") +
                            u' ' + SafeHTML(g.blocking.join(QStringLiteral(", "))));
    OnLoadMat();
    Progress(Tr("Подготовка запроса", "CRepVisitsBaseDoc::OnInitHTML"));
    g.detail = int(run->DetailIDs().size());
    f.detailList = g.detail != 0;
    MakeTables(g);
    for (Cxrp* column : std::as_const(run->valueColumns))
        f.valueTitles << column->GetTitle();

    QueryRows(g);
    WalkRows(g);
    // The unique-count statement grows by one item per summary line. Past the limit it is not run,
    // and the unique cells stay empty.
    if (g.uniqueList.size() > kUniqueListLimit)
        f.unique = false;
    if (f.unique)
        CountUnique(g);
    // Totals are computed only after every row and unique count has been added.
    for (const auto& table : f.tables) {
        table->CalcTotals();
        table->SetTotalsValid();
    }
    return std::move(g.figures);
}

// Fills the run's column lists from the preset. The client id column comes first in both the
// select and the list, and the detailed ids follow in preset order. An unknown detailed id ends
// the build with a message and false. Summary ids only add select columns, and an unknown one is
// skipped without a message. With any summary id, every catalogue column of kind kKindValue
// becomes a value column.
bool CRepVisitsBaseDoc::ChooseColumns(Gathering& g) {
    CRepVisitsRunData* run = Run();
    CVisitsFigures& f = *g.figures;
    // An id listed twice, or in both lists, gives one column of the select.
    QSet<long> seen;
    Cxrp* clientColumn = run->AddOwnedColumn(new CxrpClientID);
    run->selectColumns << clientColumn;
    run->detailColumns << clientColumn;
    const KDRepPresetEx& preset = run->Preset();
    for (long id : preset.Detailed.GetIDs()) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        Cxrp* column = FindColumn(id);
        if (!column) {
            RepCheckTrue(false,
                         Tr("Отчет испорчен или некоторые поля были удалены из программы",
                            "msgReportCorrupted"),
                         Tr("Ошибка", "msgError"));
            return false;
        }
        run->selectColumns << column;
        run->detailColumns << column;
    }

    Cxrp* uniqueColumn = run->AddOwnedColumn(new CxrpClientsUniq);
    // The index is taken before the column is added, so it is the slot where every line keeps its
    // unique count.
    f.uniqueIndex = int(run->valueColumns.size());
    run->valueColumns << uniqueColumn;
    f.unique = true;
    const QList<long> summaryIds = preset.Summary.GetIDs();
    for (long id : summaryIds) {
        // -1 separates groups and names no column.
        if (id == -1)
            continue;
        Cxrp* column = FindColumn(id);
        if (!seen.contains(id)) {
            seen.insert(id);
            if (column)
                run->selectColumns << column;
        }
        // A grouping column also listed among the details is selected once,
        // but it groups all the same: without a result field its lines would
        // get the unique count of the line above them, so it blocks the
        // count like any other.
        if (column && column->GetResultField().isEmpty() &&
            !g.blocking.contains(column->GetTitle())) {
            g.blocking << column->GetTitle();
            f.unique = false;
        }
    }

    // Every summary table shows the catalogue's value columns.
    if (!summaryIds.isEmpty()) {
        for (const auto& owned : m_columns) {
            Cxrp* column = owned.get();
            if (!(column->GetKind() & kKindValue))
                continue;
            run->valueColumns << column;
            if (!seen.contains(column->GetID())) {
                seen.insert(column->GetID());
                run->selectColumns << column;
            }
        }
    }
    return true;
}

// Splits the summary ids into groups at -1 and makes one summary table per group; unknown ids join
// no group. Example: 3, -1, 5, 7 give groups [3] and [5, 7]. A trailing -1, or one right after
// another, opens no group, so 3, -1, -1, 5 gives [3] and [5]. With no ids there are no tables.
void CRepVisitsBaseDoc::MakeTables(Gathering& g) {
    const QList<long> summaryIds = Run()->Preset().Summary.GetIDs();
    for (int i = 0; i < summaryIds.size(); ++i) {
        const long id = summaryIds.at(i);
        // The first group opens at the first item, a separator too: a list
        // of only a separator still gives the table of the totals.
        if (g.groups.empty())
            g.groups.emplace_back();
        if (id == -1) {
            if (i + 1 < summaryIds.size() && !g.groups.back().isEmpty())
                g.groups.emplace_back();
            continue;
        }
        if (Cxrp* column = FindColumn(id))
            g.groups.back() << column;
    }
    for (size_t i = 0; i < g.groups.size(); ++i) {
        auto lines = std::make_unique<CVisitsFigures::Lines>();
        lines->SetRootTitle(Tr("Всего", "msgTotal"));
        g.figures->tables.push_back(std::move(lines));
    }
}

// Builds one select grouped by client over the fast cache, limited to the run's period, the chosen
// points and, for a worker id above zero, that worker's visits. Each select column adds its own
// fields and joins, and a join conflict ends the build. The result goes into a temporary table,
// and a second select copies it in list order into a table numbered by kRowNumber.
void CRepVisitsBaseDoc::QueryRows(Gathering& g) {
    CRepVisitsRunData* run = Run();
    CxSQL* sql = run->GetSQL();
    CSimpleSelect select;
    select.Group(kFast + QStringLiteral(".nClientID"));
    for (Cxrp* column : std::as_const(run->selectColumns))
        if (!column->AddToSelect(g.detail, select, run))
            ThrowJoinConflict(select.GetError());
    select.Where(run->GetPeriodCondition(kFast + QStringLiteral(".dDate")));
    select.Join(QString(), g.points,
                g.points + QStringLiteral(".ROWID=") + kFast + QStringLiteral(".nWorkPlace"));
    select.Select(kFast + QStringLiteral(".nClientID"));
    if (run->workerId > 0)
        select.Where(kFast + QStringLiteral(".nWorker1=") + QString::number(run->workerId));
    // Person, sex and birth year feed kUniqueTriple, and are selected only while the unique count
    // can still be made.
    if (g.figures->unique) {
        select.Select(kClients + QStringLiteral(".gROWID"));
        select.Select(kClients + QStringLiteral(".nBirthYear"));
        select.Select(kClients + QStringLiteral(".nSex"));
    }
    AddReportQuery(select);
    if (!select.GetError().isEmpty())
        ThrowJoinConflict(select.GetError());

    // One row per client into a table of the run, then its rows in page order.
    Progress(Tr("Выполнение запроса", "CRepVisitsBaseDoc::OnInitHTML"));
    CxSQLError error;
    if (!select.ExecPreQuery(sql, &error))
        ThrowSQL(error);
    g.resultTable = run->CreateTempTable(QStringLiteral("CREATE TEMPORARY TABLE $$$ AS ") +
                                         select.Build(kFast));
    CSimpleSelect second;
    second.Select(QStringLiteral("*"));
    // With a list the rows follow the client code and then the client id; without one only the
    // client id orders them.
    if (g.detail)
        second.Order(QStringLiteral("cGClientCode"));
    second.Order(QStringLiteral("nClientID"));
    for (Cxrp* column : std::as_const(run->selectColumns))
        column->PreQuery(g.detail, second, run);
    if (!second.ExecPreQuery(sql, &error))
        ThrowSQL(error);
    // Numbered in page order, the rows are read a part at a time by their
    // numbers, each part as cheap as the first.
    g.orderedTable =
        run->CreateTempTable(QStringLiteral("CREATE TEMPORARY TABLE $$$ (") + kRowNumber +
                             QStringLiteral(" INT UNSIGNED AUTO_INCREMENT PRIMARY "
                                            "KEY) AS ") +
                             second.Build(g.resultTable));
}

// Reads the numbered table in parts of kWalkRows. Each part holds the row numbers above the last
// one read. With detail ids, each row adds a list row. Unless OnResultRow takes the row, it also
// adds its values to the line LineOf finds in each summary table.
void CRepVisitsBaseDoc::WalkRows(Gathering& g) {
    CRepVisitsRunData* run = Run();
    CVisitsFigures& f = *g.figures;
    CxResult rows;
    // The columns read the part being walked, and nothing once it is gone.
    const auto bind = [this, run](CxResult* to) {
        m_rows = to;
        for (const auto& column : m_columns)
            column->Bind(to);
        for (const QList<Cxrp*>* list :
             {&run->selectColumns, &run->valueColumns, &run->detailColumns})
            for (Cxrp* column : *list)
                column->Bind(to);
    };
    const auto unbind = qScopeGuard([&bind] { bind(nullptr); });

    // The first item is the period-wide count, read back as un_total for each table's root; LineOf
    // appends one item per new line.
    g.uniqueList = QStringLiteral("COUNT(DISTINCT gROWID,IFNULL(nSex,-1),IFNULL(nBirthYear,"
                                  "-1)) AS un_total");
    // The list's rows go into its text as they are read: its footnotes
    // (numbered after the unique count's, before the summaries') with the
    // header first.
    QString error;
    const auto addToList = [this, &error](const QString& text) {
        if (!m_list->Add(text, &error))
            throw CRepError{QStringLiteral("<p>") +
                            SafeHTML(Tr("Не удалось записать временный файл отчета: %1",
                                        "CRepVisitsBaseDoc::OnInitHTML")
                                         .arg(error)) +
                            QStringLiteral("</p>")};
    };
    if (f.detailList) {
        m_list = std::make_unique<CRepLongText>(m_listMemoryChars);
        QString header;
        OnDetailHeaderHTML(header);
        addToList(header);
    }
    bool lastConsumed = false;
    CDoubleArr values;
    qint64 counter = 0;
    QStringList cells;
    QString rowText;
    qint64 after = 0; // the number of the last row walked
    for (bool more = true; more;) {
        rows = run->GetSQL()->Execute(
            QStringLiteral("SELECT * FROM ") + g.orderedTable + QStringLiteral(" WHERE ") +
            kRowNumber + u'>' + QString::number(after) + QStringLiteral(" ORDER BY ") + kRowNumber +
            QStringLiteral(" LIMIT ") + QString::number(kWalkRows));
        if (!rows.isValid())
            ThrowSQL(rows.Error());
        bind(&rows);
        // Example: 12,000 rows give parts of 5000, 5000 and 2000, and the short one ends the walk.
        // With exactly 10,000 rows a third query returns nothing and the loop ends.
        more = rows.RowsCount() == kWalkRows;
        while (rows.FetchRow()) {
            after = rows.LFieldValue(kRowNumber);
            // Progress, and so cancelling, is checked at the first row and at every hundredth
            // after it.
            if (counter++ % 100 == 0)
                Progress(Tr("Формирование отчета", "CRepVisitsBaseDoc::OnInitHTML"));
            if (g.detail) {
                cells.clear();
                for (Cxrp* column : std::as_const(run->detailColumns))
                    cells << column->GetDetValue();
                rowText.clear();
                OnDetailRowHTML(rowText, cells);
                addToList(rowText);
                ++f.detailRows;
            }
            // A row OnResultRow takes stays out of the summaries. Whether the last row was taken
            // decides below whether summaries are shown.
            lastConsumed = OnResultRow();
            if (lastConsumed)
                continue;
            values.RemoveAll();
            values.SetSize(int(run->valueColumns.size()));
            for (int j = 0; j < run->valueColumns.size(); ++j)
                values[j] = run->valueColumns.at(j)->GetValue();
            for (int t = 0; t < int(f.tables.size()); ++t)
                f.tables[size_t(t)]->AddValues(LineOf(g, t), values);
        }
    }
    // With no rows at all lastConsumed stays false, so summaries are shown.
    f.summaries = !lastConsumed;
}

long CRepVisitsBaseDoc::LineOf(Gathering& g, int t) {
    CVisitsFigures& f = *g.figures;
    const QList<Cxrp*>& columns = g.groups[size_t(t)];
    CMemNDX<long> key;
    key.Add(t);
    for (Cxrp* column : columns)
        key.Add(column->GetGroupID());
    const long known = f.lineIds.value(key, -1);
    if (known >= 0)
        return known;
    // The levels that are new get their lines, each under the one above.
    long parent = 0;
    CMemNDX<long> prefix;
    prefix.Add(t);
    QString terms;
    for (int k = 0; k < columns.size(); ++k) {
        Cxrp* column = columns.at(k);
        const long gid = key.GetAt(k + 1);
        prefix.Add(gid);
        // Each level's unique term joins the conditions of every level below it, so a line counts
        // only rows matching all levels down to it. The IF gives NULL on a mismatch, and
        // COUNT(DISTINCT ...) skips a row with any NULL among its expressions.
        const QString term = column->GetUniqueTerm();
        if (!term.isEmpty())
            terms += QStringLiteral(",IF(") + term + u'=' + QString::number(gid) + u',' +
                     QString::number(gid) + QStringLiteral(",NULL)");
        const long above = f.lineIds.value(prefix, -1);
        if (above >= 0) {
            parent = above;
            continue;
        }
        const long id = g.nextLine++;
        f.lineIds.insert(prefix, id);
        f.tables[size_t(t)]->AddLine(id, parent, column->GetSumTitle(), 0, gid);
        // The alias u<id> is how CountUnique reads this line's count back.
        if (f.unique) {
            const QString alias = QStringLiteral("u%1").arg(id);
            g.uniqueList += u',' + kUniqueTriple + terms + QStringLiteral(") AS ") + alias;
            g.uniqueAliases.insert(qMakePair(t, id), alias);
        }
        parent = id;
    }
    return columns.isEmpty() ? 0 : parent;
}

// Runs the whole unique-count list as one statement over the result table and puts each alias's
// count into its line. The vector is zero everywhere but the unique slot, so no other value
// changes. un_total goes to every table's root. A result without a row is treated as a failure.
void CRepVisitsBaseDoc::CountUnique(Gathering& g) {
    CVisitsFigures& f = *g.figures;
    Progress(Tr("Расчет уникального количества клиентов", "CRepVisitsBaseDoc::OnInitHTML"));
    const QString uniqueSql =
        QStringLiteral("SELECT ") + g.uniqueList + QStringLiteral(" FROM ") + g.resultTable;
    CxResult counts = Run()->GetSQL()->Execute(uniqueSql);
    if (!counts.isValid() || !counts.FetchRow())
        ThrowSQL(counts.Error());
    CDoubleArr vector;
    vector.SetSize(int(f.valueTitles.size()));
    for (auto it = g.uniqueAliases.cbegin(); it != g.uniqueAliases.cend(); ++it) {
        vector[f.uniqueIndex] = double(counts.LFieldValue(it.value()));
        f.tables[size_t(it.key().first)]->AddValues(it.key().second, vector);
    }
    vector[f.uniqueIndex] = double(counts.LFieldValue(QStringLiteral("un_total")));
    for (const auto& table : f.tables)
        table->AddValues(0, vector);
}

// ---- the page ----

QString CRepVisitsBaseDoc::Page(const CVisitsFigures& f) {
    // Summaries are rendered first, so their headers' footnotes are numbered before the report's
    // own. The report's own notes become marks on the title. Example: with 3 notes before, and 2
    // added by OnBuildCommentList and OnPreFinalHTML, the title gets 4 and 5.
    CRepVisitsRunData* run = Run();
    // Footnotes are numbered in the order the page meets them: the detail
    // header's, the summary header's, then the report's own, to which the
    // title points.
    QString summaryText;
    if (f.summaries)
        summaryText = SummaryHTML(f);
    const int before = int(run->Comments().size());
    OnBuildCommentList();
    OnPreFinalHTML(summaryText);
    QString marks;
    for (int i = before + 1; i <= run->Comments().size(); ++i)
        marks += QString::number(i) + u' ';

    // An empty body gives no section at all rather than an empty frame.
    const auto part = [this](const char* name, const QString& body) {
        return body.isEmpty() ? QString()
                              : CxString::StrTr(Section(QString::fromLatin1(name)),
                                                {{QStringLiteral("%BODY%"), body}});
    };
    QString title = SafeHTML(GetReportTitle());
    if (!marks.isEmpty())
        title += QStringLiteral("<sup>") + marks + QStringLiteral("</sup>");
    // The title carries its own heading: the coverage report's place for
    // one stays empty here.
    return CxString::StrTr(
        Section(QStringLiteral("REPORT")),
        {{QStringLiteral("%TITLE%"), title},
         {QStringLiteral("%HEADING%"), QString()},
         {QStringLiteral("%FROM%"), SafeHTML(DateToText(run->From()))},
         {QStringLiteral("%TO%"), SafeHTML(DateToText(run->To()))},
         {QStringLiteral("%COMMENT%"), FootnotesHTML(run->GetReportTemplate(), run->Comments())},
         {QStringLiteral("%SUMMARY%"), part("SM.REPORT", summaryText)},
         {QStringLiteral("%DETAIL%"), f.detailList ? part("DT.REPORT", kDetailPlace) : QString()}});
}

// One header and one line tree per summary table, all using the run's value columns. Each column
// is 100/(columns+2) percent wide, so 3 value columns give 20. Only the first table's head gets
// TableHead's first flag.
QString CRepVisitsBaseDoc::SummaryHTML(const CVisitsFigures& f) {
    CRepVisitsRunData* run = Run();
    Progress(Tr("Формирование итогов", "CRepVisitsBaseDoc::OnInitHTML"));
    QString text;
    for (const auto& table : f.tables) {
        QString headerCells;
        const int width = 100 / (int(run->valueColumns.size()) + 2);
        for (qsizetype i = 0; i < run->valueColumns.size(); ++i) {
            Cxrp* column = run->valueColumns.at(i);
            const int n = run->AddComment(column->GetComment());
            QString mark = n != -1 ? QStringLiteral("<sup>%1</sup>").arg(n) : QString();
            // The column left blank carries the mark of the note that says why.
            if (i == f.uniqueIndex && f.uniqueNote != -1)
                mark += QStringLiteral("<sup>%1</sup>").arg(f.uniqueNote);
            headerCells += CxString::StrTr(
                Section(QStringLiteral("SM.HCELL")),
                {{QStringLiteral("%WIDTH%"), QString::number(width)},
                 {QStringLiteral("%CLASS%"), column->GetCellClass()},
                 {QStringLiteral("%BODY%"), SafeHTML(column->GetTitle(), kSafeHTMLBreaks) + mark}});
        }
        text += CRepBaseSummary::TableHead(run->GetReportTemplate(), text.isEmpty(),
                                           run->valueColumns.size(), QString(), headerCells);
        RenderLine(f, table.get(), text, 0, table->GetDepth());
    }
    return text;
}

void CRepVisitsBaseDoc::RenderLine(const CVisitsFigures& f, CSummaryLine<CDoubleArr>* line,
                                   QString& out, int level, int depth) {
    int p = level;
    if (depth < 6)
        p += 7 - depth;
    const QString cls = p >= 0 && p <= 5 ? QString::number(p + 1) : QStringLiteral("7");
    line->Sort();
    const QString cellTemplate = Section(QStringLiteral("SM.CELL"));
    QString cells;
    const CDoubleArr& totals = line->GetTotals();
    const CDoubleArr& own = line->GetValues();
    // The unique slot shows the line's own count, as CVisitsFigures::Cell does; every other slot
    // shows the line's total.
    for (int i = 0; i < totals.GetSize(); ++i) {
        double value = 0;
        if (i == f.uniqueIndex)
            value = i < own.GetSize() ? own[i] : 0;
        else
            value = totals[i];
        cells +=
            CxString::StrTr(cellTemplate, {{QStringLiteral("%CLASS%"), cls},
                                           {QStringLiteral("%BODY%"), VisitsNumberCell(value)}});
    }
    out += CxString::StrTr(Section(QStringLiteral("SM.ROW")),
                           {{QStringLiteral("%PADDING%"), QString::number(level * 20)},
                            {QStringLiteral("%CLASS%"), cls},
                            {QStringLiteral("%TITLE%"), SafeHTML(line->GetTitle())},
                            {QStringLiteral("%BODY%"), cells}});
    for (CSummaryLine<CDoubleArr>* child : line->GetChildren())
        RenderLine(f, child, out, level + 1, depth);
}
