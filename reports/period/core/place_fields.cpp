/*
 * Defines report fields that label each result row by where the service was given, plus the
 * town-tree loaders two of them need. Each field adds its columns, joins and grouping terms to the
 * shared select in AddSelect, and Bind finds any extra column positions in a result. The getters
 * call Refresh (or, for towns, Compute, which acts only on a new row) before returning the values
 * stored for the row. The town and region fields read the towns table into per-field hashes the
 * first time they join a select. They then map each row's town id through those hashes, falling
 * back to an error text and group -1.
 */
#include "place_fields.h"

#include "client_fields.h"
#include "field_ids.h"
#include "field_support.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"
#include "model/enums/enums.h"
#include "reports/base/core/rep_base_data.h"

using RepFieldSupport::JoinFirstPoint;
using RepFieldSupport::StateTable;
using RepFieldSupport::SummaryTable;
using RepFieldSupport::Tr;

namespace {
// LoadTownList allows up to this many parent hops from a town. A chain that still has a parent
// after ten hops, such as a cycle, maps to 0.
constexpr int kMaxTownSteps = 10;
constexpr unsigned kPlaceFlags = 0x7;
constexpr unsigned kTownFlags = 0x17; // also offered as a grouping of the records

// The second argument is the context: the class prefix plus the getter that hit the error, e.g.
// "CRF_Town::" and "GetDetValue".
QString ErrorText(const char* prefix, const char* getter) {
    return CxTr()("Ошибка", QString::fromLatin1(prefix) + QString::fromLatin1(getter));
}

// A LEFT join keeps rows whose point has no dir row; their Posh columns come back NULL.
void JoinPosh(CSimpleSelect& select, CRepBaseData* run) {
    select.Join(QStringLiteral("LEFT"), QStringLiteral("dir AS Posh"),
                QStringLiteral("Posh.ROWID=") + SummaryTable(run) + QStringLiteral(".nWorkplace"));
}
} // namespace

// ---- towns ----

namespace TownTree {
// The self-join finds a child for each town; ISNULL(t2.ROWID) keeps only towns that no row names
// as its nGroupID. A non-empty map returns at once, so the query runs once per map. A failed query
// leaves the map empty, so the next call tries again.
bool LoadLeafTowns(CxSQL* sql, QHash<long, QString>& names, CxSQLError* error) {
    if (!names.isEmpty())
        return true;
    if (!sql)
        sql = g_pBaseSQLConnection.get();
    CxResult res = sql->Execute(
        QStringLiteral("SELECT t1.ROWID,t1.cShortName FROM towns AS t1 LEFT JOIN towns AS t2 ON "
                       "t1.ROWID=t2.nGroupID WHERE ISNULL(t2.ROWID)"));
    if (!res.isValid()) {
        if (error)
            *error = res.Error();
        return false;
    }
    names.reserve(int(res.RowsCount()));
    while (res.FetchRow())
        names.insert(res.LFieldValue(0), res.SFieldValue(1));
    return true;
}

bool LoadTownList(CxSQL* sql, QHash<long, long>& ancestors, QHash<long, QString>& regionNames,
                  CxSQLError* error) {
    // Only ancestors is checked, because regionNames is filled in the same pass.
    if (!ancestors.isEmpty())
        return true;
    if (!sql)
        sql = g_pBaseSQLConnection.get();
    CxResult res = sql->Execute(
        QStringLiteral("SELECT ROWID,nGroupID,cShortName FROM towns ORDER BY cShortName"));
    if (!res.isValid()) {
        if (error)
            *error = res.Error();
        return false;
    }
    QHash<long, long> parents;
    parents.reserve(int(res.RowsCount()));
    while (res.FetchRow()) {
        const long id = res.LFieldValue(0);
        const long parent = res.LFieldValue(1);
        parents.insert(id, parent);
        if (parent == 0)
            regionNames.insert(id, res.SFieldValue(2));
    }
    ancestors.reserve(parents.size());
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
        long at = it.key();
        long parent = it.value();
        int steps = 0;
        bool found = true;
        // Example: town 7 has parent 3 and town 3 has parent 0. The walk hops once to 3, finds
        // parent 0 and stores ancestors[7]=3. Town 3 skips the loop and keeps itself.
        while (parent != 0) {
            auto up = parents.constFind(parent);
            if (up == parents.constEnd() || steps == kMaxTownSteps) {
                found = false;
                break;
            }
            at = up.key();
            parent = up.value();
            ++steps;
        }
        // A parent id missing from the table, or the hop cap, stores 0 instead of an ancestor.
        ancestors.insert(it.key(), found ? at : 0);
    }
    return true;
}
} // namespace TownTree

// ---- service point ----

CRF_POU::CRF_POU()
    : CRepFieldBase(kRFPOU, "nWorkplace", "Пункт предоставления услуг", "msgPOU", kPlaceFlags,
                    "cent", "*") {}

// The clip option is copied here so OnNewRow can apply it without the run. The grouping term makes
// each point its own record, and the name arrives through the Posh join as cPoshName.
void CRF_POU::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    m_clip = run->ClipClientCodes();
    const QString column = SummaryTable(run) + QStringLiteral(".nWorkplace");
    select.Group(column);
    select.Select(QStringLiteral("Posh.cString AS cPoshName"));
    select.Select(column);
    JoinPosh(select, run);
}

// Looks up the name column that AddSelect aliased; the point id is read through the base class's
// own column.
void CRF_POU::Bind(CxResult* result) {
    CRepFieldBase::Bind(result);
    m_namePos = ColumnPos(QStringLiteral("cPoshName"));
}

// The name is clipped with the option stored in AddSelect, before either getter returns it.
void CRF_POU::OnNewRow() {
    m_point = ColumnLong();
    m_text = ColumnText(m_namePos);
    ClipClientCode(m_text, m_clip);
}

QString CRF_POU::GetDetValue() {
    Refresh();
    return m_text;
}

// The point's ROWID is the group id, so rows of one point share a group, and GetGroupText shows
// its name.
long CRF_POU::GetGroupID() {
    Refresh();
    return m_point;
}

// ---- service-point types ----

void CRF_PointTypeField::OnNewRow() {
    // IDToString turns the type id into its name. Its second argument is the translated error
    // text, under the subclass's ErrorContext.
    m_type = ColumnLong();
    m_text = g_pNodeType->IDToString(m_type, CxTr()("Ошибка", ErrorContext()));
}

QString CRF_PointTypeField::GetDetValue() {
    Refresh();
    return m_text;
}

long CRF_PointTypeField::GetGroupID() {
    Refresh();
    return m_type;
}

CRF_POUTYPE::CRF_POUTYPE()
    : CRF_PointTypeField(kRFPOUType, "nWorkplaceType", "Тип пункта предоставления услуг",
                         "msgPOUType", kPlaceFlags, "cent", "*") {}

// Grouping on Posh.nType merges points of one type into one record. The alias matches the column
// name the constructor gave the field.
void CRF_POUTYPE::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    select.Group(QStringLiteral("Posh.nType"));
    select.Select(QStringLiteral("Posh.nType AS nWorkplaceType"));
    JoinPosh(select, run);
}

CRF_FirstPOUType::CRF_FirstPOUType()
    : CRF_PointTypeField(kRFFirstPOUType, "nFirstWorkplaceType",
                         "Тип первого ПОУ, на который пришел клиент", "msgFirstPOUType",
                         kPlaceFlags, "cent") {}

// Adds no grouping term. The column reads the FirstWorkplace alias, which JoinFirstPoint supplies.
void CRF_FirstPOUType::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    select.Select(QStringLiteral("FirstWorkplace.nType AS nFirstWorkplaceType"));
    JoinFirstPoint(select, run);
}

// ---- named rows of the client ----

CRF_NamedField::CRF_NamedField(long id, const char* fieldName, const char* title, const char* key,
                               const char* nameColumn)
    : CRepFieldBase(id, fieldName, title, key, kPlaceFlags, "cent"),
      m_nameColumn(QString::fromLatin1(nameColumn)) {}

// Resolves the name column passed to the constructor; the id comes through the base class's
// column.
void CRF_NamedField::Bind(CxResult* result) {
    CRepFieldBase::Bind(result);
    m_namePos = ColumnPos(m_nameColumn);
}

void CRF_NamedField::OnNewRow() {
    m_id = ColumnLong();
    m_text = ColumnText(m_namePos);
}

QString CRF_NamedField::GetDetValue() {
    Refresh();
    return m_text;
}

long CRF_NamedField::GetGroupID() {
    Refresh();
    return m_id;
}

CRF_FirstPOU::CRF_FirstPOU()
    : CRF_NamedField(kRFFirstPOU, "nFirstWorkplace", "Первый ПОУ, на который пришел клиент",
                     "msgFirstPOU", "cFirstPOU") {}

// The id is selected under the field's own column name, nFirstWorkplace. The name is selected as
// cFirstPOU, the name column the constructor passed.
void CRF_FirstPOU::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    select.Select(QStringLiteral("FirstWorkplace.cString AS cFirstPOU"));
    select.Select(StateTable(select, run) + QStringLiteral(".nFirstWorkplace"));
    JoinFirstPoint(select, run);
}

CRF_Org::CRF_Org()
    : CRF_NamedField(kRFOrg, "nRegionDataID", "Организация к которой привязан клиент",
                     "msgOrgLinkName", "cOrganization") {}

void CRF_Org::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    // StateTable is taken once and reused, so the selected column and the join condition refer to
    // the same alias.
    const QString d = StateTable(select, run);
    select.Select(QStringLiteral("orginf.cOrgID AS cOrganization"));
    select.Select(d + QStringLiteral(".nRegionDataID"));
    // A LEFT join keeps clients without an orginf row; their cOrganization is NULL.
    select.Join(QStringLiteral("LEFT"), QStringLiteral("orginf"),
                QStringLiteral("orginf.ROWID=") + d + QStringLiteral(".nRegionDataID"));
}

// ---- town and region ----

CRF_Town::CRF_Town() : CRF_Town(kRFTown, "Город оказания услуг", "msgPOUTown", "cent") {}

// Shared with CRF_Obl. Both read the same nTownID column and flags, while CRF_Obl passes its own
// id, title, key and css.
CRF_Town::CRF_Town(long id, const char* title, const char* key, const char* css)
    : CRepFieldBase(id, "nTownID", title, key, kTownFlags, css, "*") {}

bool CRF_Town::LoadTowns(CxSQL* sql, CxSQLError* error) {
    return TownTree::LoadLeafTowns(sql, m_names, error);
}

// Towns load before any term is added. A failure throws CRepError with the statement failure HTML,
// so the report stops instead of showing every town as an error. AddGroup also calls this, and
// then LoadTowns returns at once because the map is filled.
void CRF_Town::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    CxSQLError failed;
    if (!LoadTowns(run->GetSQL(), &failed))
        throw CRepError{ReportStatementFailureHTML(run->GetSQL(), failed)};
    select.Group(QStringLiteral("WorkPlace.nTown"));
    select.Select(QStringLiteral("WorkPlace.nTown AS nTownID"));
    // dir is joined again under the alias WorkPlace, separate from Posh, to reach the point's
    // town.
    select.Join(QStringLiteral("LEFT"), QStringLiteral("dir AS WorkPlace"),
                QStringLiteral("WorkPlace.ROWID=") + SummaryTable(run) +
                    QStringLiteral(".nWorkplace"));
}

// Here the returned id equals the town id. CRF_Obl reuses this with an ancestor id.
bool CRF_Town::Lookup(long town, long& id, QString& name) const {
    auto found = m_names.constFind(town);
    if (found == m_names.constEnd())
        return false;
    id = found.key();
    name = found.value();
    return true;
}

// Acts only on a newly fetched row, so both getters on one row share a single lookup. The error
// context names whichever getter ran first on that row.
void CRF_Town::Compute(const char* getter) {
    if (!IsNewRow())
        return;
    m_group = -1;
    // A town with sub-towns, or an id not in the table, is absent from m_names and takes the error
    // branch.
    if (!Lookup(ColumnLong(), m_group, m_text)) {
        m_group = -1;
        m_text = ErrorText(ContextPrefix(), getter);
    }
}

QString CRF_Town::GetDetValue() {
    Compute("GetDetValue");
    return m_text;
}

long CRF_Town::GetGroupID() {
    Compute("GetGroupID");
    return m_group;
}

CRF_Obl::CRF_Obl() : CRF_Town(kRFObl, "Область оказания услуг", "msgPOUReg", "d") {}

// The top-level towns' names go into the inherited m_names, so CRF_Town::Lookup returns region
// names.
bool CRF_Obl::LoadTowns(CxSQL* sql, CxSQLError* error) {
    return TownTree::LoadTownList(sql, m_ancestors, m_names, error);
}

// Maps the row's town to its top ancestor, then looks up that ancestor's name. Example: town 7 has
// ancestor 3, and m_names[3] yields id 3 with the region's name. An ancestor of 0 from a broken
// chain takes the error text unless some town has id 0.
bool CRF_Obl::Lookup(long town, long& id, QString& name) const {
    auto ancestor = m_ancestors.constFind(town);
    if (ancestor == m_ancestors.constEnd())
        return false;
    return CRF_Town::Lookup(ancestor.value(), id, name);
}

// ---- number of points ----

CRF_WokrPlaceCount::CRF_WokrPlaceCount()
    : CRepFieldBase(kRFWorkPlaceCount, "nWorkplaceCount", "Количетсво пунктов", "msgWorkplaceCount",
                    0x8, "cent", "**") {}

// Adds no grouping term. The count covers the distinct points inside whatever group each record
// forms.
void CRF_WokrPlaceCount::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    select.Select(QStringLiteral("COUNT(DISTINCT ") + SummaryTable(run) +
                  QStringLiteral(".nWorkplace ) AS nWorkplaceCount"));
}

void CRF_WokrPlaceCount::OnNewRow() {
    m_count = ColumnLong();
}

// GetGroupID is -1 and the texts are empty, so this field contributes only a number.
double CRF_WokrPlaceCount::GetValue() {
    Refresh();
    return double(m_count);
}
