/*
 * Implements the report columns: a base that reads fields from a bound result, a table of
 * descriptors interpreted by CxrpDescribed, and hand-written columns for ages, service points,
 * towns, regions, materials and months. A build calls AddToSelect on each column to add items,
 * joins and groupings to the select over _cache_fast and _cache_clients. PreQuery may add items to
 * the second select over the result table. After Bind hands the column a result, the getters read
 * the current row through two per-column caches; before Bind they read empty or -1. The town and
 * region columns run their own query inside AddToSelect and throw CRepError when it fails.
 */
#include "visits_columns.h"

#include "framework/core/report/rep_doc.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/enums/behaviour_enums.h"
#include "model/enums/client_enums.h"
#include "model/enums/directory_enums.h"
#include "visits_age_groups.h"
#include "visits_run_data.h"

namespace {
constexpr CxTr Tr;

// Names of the visit and client work tables, used to build the SQL texts of the hand-written
// columns.
const QString kFast = QStringLiteral("_cache_fast");
const QString kClients = QStringLiteral("_cache_clients");

// Ends the build on the error page: a list the column needs could not be read.
[[noreturn]] void ThrowFailed(const CxResult& result) {
    throw CRepError{ReportStatementFailureHTML(nullptr, result.Error())};
}

// An empty join kind makes this a plain join, so visit rows without a client row drop out of the
// select; false passes on the select's refusal.
bool JoinClients(CSimpleSelect& select) {
    return select.Join(QString(), kClients,
                       kClients + QStringLiteral(".nClientID=") + kFast +
                           QStringLiteral(".nClientID"));
}
} // namespace

// The header documents "&nbsp;" as the text shown for 0; the flags ask DoubleToString to trim
// trailing zeros and the point.
QString VisitsNumberCell(double value) {
    return DoubleToString(value, kDoubleDefaultDecimals, kDoubleTrimZeros | kDoubleTrimPoint,
                          QStringLiteral("&nbsp;"));
}

// ---- the base ----

QString Cxrp::GetUniqueTerm() {
    // IFNULL turns a NULL into 0, matching the 0 GetGroupID reads for it; field nSex gives
    // IFNULL(nSex,0).
    const QString field = GetResultField();
    return field.isEmpty() ? QString() : QStringLiteral("IFNULL(") + field + QStringLiteral(",0)");
}

// By default a column adds nothing to the second select and never fails.
bool Cxrp::PreQuery(int, CSimpleSelect&, CRepVisitsRunData*) {
    return true;
}

// Both caches are reset so no position or value from an earlier result survives; with a null
// result every later read returns empty text or -1.
void Cxrp::Bind(CxResult* result) {
    m_result = result;
    const qint64 fetch = result ? result->GetFetchID() : -1;
    for (Cache* cache : {&m_valueCache, &m_groupCache}) {
        cache->pos = -1;
        cache->name.clear();
        cache->value = -1;
        cache->fetch = fetch;
    }
}

// "A12`x`y" gives "A12`x"; a text with no back-quote comes back whole.
QString Cxrp::ClipAtBackQuote(const QString& text) {
    const qsizetype at = text.lastIndexOf(u'`');
    return at < 0 ? text : text.left(at);
}

// The lookup runs again only when the name changes or the last lookup failed, so a missing field
// is searched for on every call.
int Cxrp::Position(Cache& cache, const QString& name) {
    if (!m_result)
        return -1;
    if (cache.name != name || cache.pos < 0) {
        cache.name = name;
        cache.pos = m_result->FieldPos(name, 1);
    }
    return cache.pos;
}

// Only the position is cached; the text is read fresh on each call, and it is empty for a missing
// field or when no row is fetched.
QString Cxrp::GetFieldText(const QString& name) {
    const int pos = Position(m_valueCache, name);
    if (pos < 0 || !m_result->isFetched())
        return QString();
    return m_result->SFieldValue(pos);
}

// The value is read once per fetched row: while the result's fetch id equals the stored one, the
// cached value comes back. A missing field or an unfetched row stores 0, which lands in the same
// line as a NULL.
long Cxrp::ReadLong(Cache& cache, const QString& name) {
    if (!m_result)
        return -1;
    const int pos = Position(cache, name);
    if (m_result->GetFetchID() != cache.fetch || cache.name != name) {
        cache.value = pos < 0 || !m_result->isFetched() ? 0 : m_result->LFieldValue(pos);
        cache.fetch = m_result->GetFetchID();
    }
    return cache.value;
}

long Cxrp::GetFieldLong(const QString& name) {
    return ReadLong(m_valueCache, name);
}

// Has a cache of its own, so a column that reads both a value field and a group field on one row
// keeps both positions.
long Cxrp::GetGroupFieldLong(const QString& name) {
    return ReadLong(m_groupCache, name);
}

// ---- the descriptors ----

namespace {
// The client table is joined plainly; "{T}" in the joins below is replaced by the run's state
// table in AddToSelect.
constexpr CxrpJoin kJoinClients{"", "_cache_clients",
                                "_cache_clients.nClientID=_cache_fast.nClientID"};
// The state tables of the client, by the client's row.
constexpr CxrpJoin kJoinStateByClient{"LEFT", "{T}", "{T}.nClientID=_cache_clients.nClientID"};
// The same state tables, keyed by the visit's client id, for columns that do not join the client
// table.
constexpr CxrpJoin kJoinStateByVisit{"LEFT", "{T}", "{T}.nClientID=_cache_fast.nClientID"};
// The point of the first visit is joined under an alias of its own: the
// visit's point (town and region columns) is another row of the same table.
constexpr CxrpJoin kJoinFirstPlace{"LEFT", "dir AS FirstPlace",
                                   "FirstPlace.ROWID=_cache_clients.nWorkPlace"};
// Offered both as a detail column and as a summary grouping.
constexpr long kDetailGroup = kKindDetail | kKindGroup;

// The texts of codes and answers.
QString SexText(long code, bool summary) {
    // The summary flag only picks the translation key of the text passed to IDToString along with
    // the code.
    return g_pSex->IDToString(code, summary ? Tr("Ошибка", "CxrpSex::GetSumTitle")
                                            : Tr("Ошибка", "CxrpSex::GetDetValue"));
}

// The code is passed as an unsigned 32-bit value; the summary flag is not used.
QString ClientGroupText(long code, bool) {
    QString text;
    g_pClientGroup->GetValueText(quint32(code), text);
    return text;
}

QString EducationText(long code, bool) {
    return g_pEducationLevelEnum->IDToString(code, Tr("Нет данных", "msgNoData"));
}

QString EmploymentText(long code, bool) {
    return g_pEployment->IDToString(code, Tr("Нет данных", "msgNoData"));
}

QString LivingPlaceText(long code, bool) {
    return g_pLivingPlaceEnum->IDToString(code, Tr("Нет данных", "msgNoData"));
}

// Detail cells pass an empty second text, line titles a translated one.
QString DrugText(long code, bool summary) {
    return g_pDrugsEnum->IDToString(code, summary ? Tr("Не заполнено", "CxrpDrugType::GetSumTitle")
                                                  : QString());
}

QString DrugFrequencyText(long code, bool summary) {
    return g_pUseFreqEnum->IDToString(
        code, summary ? Tr("Не употребляют/нет данных", "CxrpDrugFreq::GetSumTitle") : QString());
}

QString PointTypeText(long code, bool summary) {
    return g_pNodeType->IDToString(code, summary ? Tr("Ошибка", "CxrpFirstPOUType::GetSumTitle")
                                                 : Tr("Ошибка", "CxrpFirstPOUType::GetDetValue"));
}

// The titles of the yes and no lines of a flag column.
QString PdiAnswer(bool yes) {
    return yes ? Tr("Клиент PDI", "CxrpPDI::GetSumTitle") : Tr("Не PDI", "CxrpPDI::GetSumTitle");
}

QString SecondaryAnswer(bool yes) {
    return yes ? Tr("Вторичного обмена", "CxrpSecondary::GetSumTitle")
               : Tr("Первичного обмена", "CxrpSecondary::GetSumTitle");
}

QString VolunteerAnswer(bool yes) {
    return yes ? Tr("Волонтер", "msgRasporstranitel") : Tr("Не волонтер", "msgNeRasprostr");
}

// A year's line is titled by the number itself.
QString YearText(long year, bool) {
    return QString::number(year);
}

// No preset stores this column; its item is detail-only, so a summary select gets just the client
// join.
const CxrpDescriptor kClientIDColumn{
    .id = kColNone,
    .kind = kKindDetail,
    .cellClass = "cl",
    .title = "Код клиента",
    .titleKey = "CxrpClientID::GetTitle",
    .detailItems = {"_cache_clients.cGClientCode"},
    .joins = {kJoinClients},
    .read = CxrpRead::kText,
    .field = "cGClientCode",
};
// Read as text and cut at the back-quote when the run asks for it (CxrpFormat::kClipped).
const CxrpDescriptor kClientOLDIDColumn{
    .id = kColOldClientID,
    .kind = kKindDetail,
    .cellClass = "cl",
    .title = "Старый код клиента",
    .titleKey = "msgOldClientCode",
    .detailItems = {"_cache_clients.cOClientCode"},
    .joins = {kJoinClients},
    .read = CxrpRead::kText,
    .field = "cOClientCode",
    .format = CxrpFormat::kClipped,
};
// Detail-only, so a summary select gets neither its item nor its join; kLines keeps the comment's
// line breaks in the cell.
const CxrpDescriptor kCommentColumn{
    .id = kColComment,
    .kind = kKindDetail,
    .title = "Комментарии из карточки клиента",
    .titleKey = "msgCommentFromClientCard",
    .items = {"clientdata.cComment"},
    .joins = {CxrpJoin{"", "clientdata", "clientdata.ROWID=_cache_fast.nClientID"}},
    .detailOnly = true,
    .read = CxrpRead::kText,
    .field = "cComment",
    .format = CxrpFormat::kLines,
};
// Read as plain text; CxrpFirstVisitDate parses it as yyyy-MM-dd.
const CxrpDescriptor kFirstVisitDateColumn{
    .id = kColFirstVisitDate,
    .kind = kKindDetail,
    .title = "Дата первого визита (за период)",
    .titleKey = "CxrpFirstVisitDate::GetTitle",
    .items = {"dFirstDate"},
    // The daily report of that visit, for the cell's link: the lowest report
    // of the client on that date, as the client table chose it.
    .detailItems = {"(SELECT MIN(ff.nReportID) FROM _cache_fast AS ff WHERE "
                    "ff.nClientID=_cache_clients.nClientID AND "
                    "ff.dDate=_cache_clients.dFirstDate) AS nFirstReportID"},
    .joins = {kJoinClients},
    .read = CxrpRead::kText,
    .field = "dFirstDate",
};
// A code column without groupField: the cell and the line title are SexText of nSex, and the line
// id is nSex itself.
const CxrpDescriptor kSexColumn{
    .id = kColSex,
    .kind = kDetailGroup,
    .title = "Пол клиента",
    .titleKey = "CxrpSex::GetTitle",
    .items = {"_cache_clients.nSex"},
    .joins = {kJoinClients},
    .resultField = "nSex",
    .read = CxrpRead::kCode,
    .field = "nSex",
    .codeText = SexText,
};
// The state join is LEFT, so a client without a state row stays in the select with a NULL type.
const CxrpDescriptor kRiscGroupColumn{
    .id = kColRiskGroup,
    .kind = kDetailGroup,
    .title = "Уязвимая группа",
    .titleKey = "msgRiskGroup",
    .state = CxrpState::kClientType,
    .items = {"{T}.nClientType"},
    .joins = {kJoinStateByClient, kJoinClients},
    .resultField = "nClientType",
    .read = CxrpRead::kCode,
    .field = "nClientType",
    .codeText = ClientGroupText,
};
// The three social columns share the social state table and differ only in the field and the text
// function.
const CxrpDescriptor kEducationLevelColumn{
    .id = kColEducation,
    .kind = kDetailGroup,
    .title = "Образование",
    .titleKey = "msgnEducationLevel",
    .state = CxrpState::kSocial,
    .items = {"{T}.nEducationLevel"},
    .joins = {kJoinStateByClient, kJoinClients},
    .resultField = "nEducationLevel",
    .read = CxrpRead::kCode,
    .field = "nEducationLevel",
    .codeText = EducationText,
};
const CxrpDescriptor kEploymentStatusColumn{
    .id = kColEmployment,
    .kind = kDetailGroup,
    .title = "Трудоустройство",
    .titleKey = "msgEploymentStatus",
    .state = CxrpState::kSocial,
    .items = {"{T}.nEploymentStatus"},
    .joins = {kJoinStateByClient, kJoinClients},
    .resultField = "nEploymentStatus",
    .read = CxrpRead::kCode,
    .field = "nEploymentStatus",
    .codeText = EmploymentText,
};
const CxrpDescriptor kPlaceOfLivingColumn{
    .id = kColPlaceOfLiving,
    .kind = kDetailGroup,
    .title = "Место жительства",
    .titleKey = "msgnLivingPlace",
    .state = CxrpState::kSocial,
    .items = {"{T}.nPlaceOfLiving"},
    .joins = {kJoinStateByClient, kJoinClients},
    .resultField = "nPlaceOfLiving",
    .read = CxrpRead::kCode,
    .field = "nPlaceOfLiving",
    .codeText = LivingPlaceText,
};
// The code is the type from the directory row of the basic drug, not the drug's own row id; the
// directory row is found through the visit-keyed state join.
const CxrpDescriptor kDrugTypeColumn{
    .id = kColDrugType,
    .kind = kDetailGroup,
    .title = "Наркотик. Основной (тип на конец периода)",
    .titleKey = "CxrpDrugType::GetTitle",
    .state = CxrpState::kDrugUse,
    .items = {"DrugDir.nType AS nDrugType"},
    .joins = {kJoinStateByVisit, CxrpJoin{"LEFT", "dir AS DrugDir",
                                          "DrugDir.ROWID={T}.nBasicDrug AND DrugDir.nDirType=4"}},
    .resultField = "nDrugType",
    .read = CxrpRead::kCode,
    .field = "nDrugType",
    .codeText = DrugText,
};
// Needs only the visit-keyed state join; the frequency code comes straight from the state table.
const CxrpDescriptor kDrugFreqColumn{
    .id = kColDrugFreq,
    .kind = kDetailGroup,
    .title = "Наркотик. Частота употребления (тип на конец периода)",
    .titleKey = "CxrpDrugFreq::GetTitle",
    .state = CxrpState::kDrugUse,
    .items = {"{T}.nUseFrequency AS nDrugUseFreq"},
    .joins = {kJoinStateByVisit},
    .resultField = "nDrugUseFreq",
    .read = CxrpRead::kCode,
    .field = "nDrugUseFreq",
    .codeText = DrugFrequencyText,
};
// The cell shows the point's name, but lines are keyed by the point's row id through groupField,
// so two points with the same name stay apart.
const CxrpDescriptor kFirstPOUColumn{
    .id = kColFirstPOU,
    .kind = kDetailGroup,
    .title = "Первый ПОУ (за период): название маршрута",
    .titleKey = "CxrpFirstPOU::GetTitle",
    .items = {"_cache_clients.nWorkPlace AS nFirstWorkPlace", "FirstPlace.cString AS cWorkPlace"},
    .joins = {kJoinClients, kJoinFirstPlace},
    .resultField = "nFirstWorkPlace",
    .read = CxrpRead::kText,
    .field = "cWorkPlace",
    .groupField = "nFirstWorkPlace",
    .format = CxrpFormat::kClipped,
};
// groupField equals field, so the line id goes through the group cache while the cell and title
// read the value cache.
const CxrpDescriptor kFirstPOUTypeColumn{
    .id = kColFirstPOUType,
    .kind = kDetailGroup,
    .title = "Первый ПОУ (за период): тип маршрута",
    .titleKey = "CxrpFirstPOUType::GetTitle",
    .items = {"FirstPlace.nType AS nWorkPlaceType"},
    .joins = {kJoinClients, kJoinFirstPlace},
    .resultField = "nWorkPlaceType",
    .read = CxrpRead::kCode,
    .field = "nWorkPlaceType",
    .groupField = "nWorkPlaceType",
    .codeText = PointTypeText,
};
// A flag with no mask: any value above 0 reads as yes.
const CxrpDescriptor kPDIColumn{
    .id = kColPDI,
    .kind = kDetailGroup,
    .title = "Клиент PDI",
    .titleKey = "CxrpPDI::GetTitle",
    .items = {"_cache_clients.bPDI"},
    .joins = {kJoinClients},
    .resultField = "bPDI",
    .read = CxrpRead::kFlag,
    .field = "bPDI",
    .yesKey = "CxrpPDI::GetDetValue",
    .answerText = PdiAnswer,
};
// In a summary the flag item becomes a distinct-client count when the flag is set, else 0.
// GetValue returns the raw field for an unmasked flag, so a yes line with 12 clients reads 12.
const CxrpDescriptor kSecondaryColumn{
    .id = kColSecondary,
    .kind = kDetailGroup,
    .title = "Клиент: Вторичного обмена",
    .titleKey = "CxrpSecondary::GetTitle",
    .detailItems = {"_cache_clients.bSecondary"},
    .summaryItems = {"IF(_cache_clients.bSecondary, COUNT(DISTINCT _cache_fast.nClientID),0) AS "
                     "bSecondary"},
    .joins = {kJoinClients},
    .resultField = "bSecondary",
    .read = CxrpRead::kFlag,
    .field = "bSecondary",
    .yesKey = "CxrpSecondary::GetDetValue",
    .answerText = SecondaryAnswer,
};
// The field holds the bit as selected (0 or 8192); the line is 0 or 1.
const CxrpDescriptor kReselerColumn{
    .id = kColVolunteer,
    .kind = kDetailGroup,
    .title = "Клиент: Волонтер",
    .titleKey = "CxrpReseler::GetTitle",
    .state = CxrpState::kClientType,
    .items = {"{T}.nClientType2&8192 AS bRasp"},
    .joins = {kJoinStateByClient, kJoinClients},
    .resultField = "bRasp",
    .read = CxrpRead::kFlag,
    .field = "bRasp",
    .mask = 8192,
    .yesKey = "CxrpReseler::GetDetValue",
    .answerText = VolunteerAnswer,
};
// The cell shows the organization text, while lines are keyed by nRegionDataID.
const CxrpDescriptor kRegionColumn{
    .id = kColRegion,
    .kind = kDetailGroup,
    .title = "Организация, к которой привязан клиент",
    .titleKey = "CxrpRegion::GetTitle",
    .items = {"orginf.cOrgID AS cOrganization", "_cache_clients.nRegionDataID"},
    .joins = {kJoinClients,
              CxrpJoin{"LEFT", "orginf", "orginf.ROWID=_cache_clients.nRegionDataID"}},
    .resultField = "nRegionDataID",
    .read = CxrpRead::kText,
    .field = "cOrganization",
    .groupField = "nRegionDataID",
};
// Grouping only; the year comes from the visit table, so no join is needed.
const CxrpDescriptor kVisitYearColumn{
    .id = kColVisitYear,
    .kind = kKindGroup,
    .title = "Год",
    .titleKey = "msgYear",
    .items = {"YEAR(_cache_fast.dDate) AS nYear"},
    .read = CxrpRead::kCode,
    .field = "nYear",
    .codeText = YearText,
};
// The read mode defaults to kCount, so GetValue is nClients: distinct clients of the line.
const CxrpDescriptor kClientsColumn{
    .id = kColClients,
    .kind = kKindValue,
    .cellClass = "num",
    .title = "Клиентов",
    .titleKey = "msgClientsR",
    .items = {"COUNT(DISTINCT _cache_fast.nClientID ) AS nClients"},
    .field = "nClients",
};
// With no items and no field, GetValue is 0 here.
const CxrpDescriptor kClientsUniqColumn{
    .id = kColClientsUniq,
    .kind = kKindValue,
    .cellClass = "num",
    .title = "Уникальных клиентов",
    .titleKey = "msgClientsUniqR",
};
// Counts distinct client and report pairs, so a client on one daily report is one visit; the
// detail bit gives it a cell through kCount.
const CxrpDescriptor kVisitsColumn{
    .id = kColVisits,
    .kind = kKindDetail | kKindValue,
    .cellClass = "num",
    .title = "Визитов",
    .titleKey = "msgVisitsR",
    .items = {"COUNT(DISTINCT _cache_fast.nClientID,_cache_fast.nReportID) AS nVisits"},
    .field = "nVisits",
};
} // namespace

// Each column keeps a reference to a descriptor at namespace scope, which lives for the whole
// program.
CxrpClientID::CxrpClientID() : CxrpDescribed(kClientIDColumn) {}
CxrpClientOLDID::CxrpClientOLDID() : CxrpDescribed(kClientOLDIDColumn) {}
CxrpComment::CxrpComment() : CxrpDescribed(kCommentColumn) {}
CxrpFirstVisitDate::CxrpFirstVisitDate() : CxrpDescribed(kFirstVisitDateColumn) {}
CxrpSex::CxrpSex() : CxrpDescribed(kSexColumn) {}
CxrpRiscGroup::CxrpRiscGroup() : CxrpDescribed(kRiscGroupColumn) {}
CxrpEducationLevel::CxrpEducationLevel() : CxrpDescribed(kEducationLevelColumn) {}
CxrpEploymentStatus::CxrpEploymentStatus() : CxrpDescribed(kEploymentStatusColumn) {}
CxrpPlaceOfLiving::CxrpPlaceOfLiving() : CxrpDescribed(kPlaceOfLivingColumn) {}
CxrpDrugType::CxrpDrugType() : CxrpDescribed(kDrugTypeColumn) {}
CxrpDrugFreq::CxrpDrugFreq() : CxrpDescribed(kDrugFreqColumn) {}
CxrpFirstPOU::CxrpFirstPOU() : CxrpDescribed(kFirstPOUColumn) {}
CxrpFirstPOUType::CxrpFirstPOUType() : CxrpDescribed(kFirstPOUTypeColumn) {}
CxrpPDI::CxrpPDI() : CxrpDescribed(kPDIColumn) {}
CxrpSecondary::CxrpSecondary() : CxrpDescribed(kSecondaryColumn) {}
CxrpReseler::CxrpReseler() : CxrpDescribed(kReselerColumn) {}
CxrpRegion::CxrpRegion() : CxrpDescribed(kRegionColumn) {}
CxrpVisitYear::CxrpVisitYear() : CxrpDescribed(kVisitYearColumn) {}
CxrpClients::CxrpClients() : CxrpDescribed(kClientsColumn) {}
CxrpClientsUniq::CxrpClientsUniq() : CxrpDescribed(kClientsUniqColumn) {}
CxrpVisits::CxrpVisits() : CxrpDescribed(kVisitsColumn) {}

// ---- a column over its descriptor ----

QString CxrpDescribed::GetTitle() {
    // The descriptor's title is the source text and titleKey its translation key.
    return Tr(m_d.title, m_d.titleKey);
}

bool CxrpDescribed::AddToSelect(int detail, CSimpleSelect& select, CRepVisitsRunData* run) {
    // The run is recorded before the detail-only exit, so Run() also holds the run of a summary
    // build.
    m_run = run;
    if (m_d.detailOnly && !detail)
        return true;
    // The state table replaces "{T}" in every item and join text; with kNone it stays empty.
    QString state;
    switch (m_d.state) {
    case CxrpState::kNone:
        break;
    case CxrpState::kClientType:
        state = run->GetClientTypeStateTable();
        break;
    case CxrpState::kSocial:
        state = run->GetSocialStateTable();
        break;
    case CxrpState::kDrugUse:
        state = run->GetDrugUseStateTable();
        break;
    }
    const auto text = [&state](const char* sql) {
        return QString::fromLatin1(sql).replace(QLatin1String("{T}"), state);
    };
    // The arrays have fixed sizes, so unused entries are null and are skipped.
    const auto add = [&](const auto& items) {
        for (const char* item : items)
            if (item)
                select.Select(text(item));
    };
    add(m_d.items);
    // Detail and summary items come after the common ones, and only one of the two is added.
    add(detail ? m_d.detailItems : m_d.summaryItems);
    // The first join the select refuses ends the call with false; items already added stay in the
    // select.
    for (const CxrpJoin& join : m_d.joins)
        if (join.table &&
            !select.Join(QString::fromLatin1(join.kind), text(join.table), text(join.condition)))
            return false;
    return true;
}

// With a mask this is a bit test: mask 8192 and value 8200 give yes. Without a mask any non-zero
// value, a negative one included, is yes.
bool CxrpDescribed::IsSet() {
    const long value = FieldLong();
    return m_d.mask ? (value & m_d.mask) != 0 : value != 0;
}

// Flags map to 0 or 1 in SQL, as GetGroupID does on the row. With a mask the term is
// IF(IFNULL(f,0)&mask,1,0); without one, a bSecondary of 5 gives 1.
QString CxrpDescribed::GetUniqueTerm() {
    if (m_d.read != CxrpRead::kFlag)
        return Cxrp::GetUniqueTerm();
    const QString field = QString::fromLatin1(m_d.field);
    return m_d.mask ? QStringLiteral("IF(IFNULL(%1,0)&%2,1,0)").arg(field).arg(m_d.mask)
                    : QStringLiteral("IF(IFNULL(%1,0)>0,1,0)").arg(field);
}

// Columns without the detail bit have no cell.
QString CxrpDescribed::GetDetValue() {
    if (!(m_d.kind & kKindDetail))
        return QString();
    switch (m_d.read) {
    case CxrpRead::kCode:
        return SafeHTML(m_d.codeText(FieldLong(), false));
    case CxrpRead::kFlag:
        // A set flag shows the translated yes; an unset one leaves the cell empty.
        return IsSet() ? SafeHTML(Tr("Да", m_d.yesKey)) : QString();
    case CxrpRead::kCount:
        return VisitsNumberCell(GetValue());
    case CxrpRead::kText:
        break;
    }
    QString text = FieldText();
    // Texts are cut only for kClipped columns, and only when the run asks through ClipCodes.
    if (m_d.format == CxrpFormat::kClipped && m_run && m_run->ClipCodes())
        text = ClipAtBackQuote(text);
    return SafeHTML(text, m_d.format == CxrpFormat::kLines ? kSafeHTMLBreaks : 0);
}

// A masked flag gives 0 or 1, and an unmasked flag gives the raw field (the client count of
// kSecondaryColumn's summary). A count gives its field; codes, texts and a count without a field
// give 0.
double CxrpDescribed::GetValue() {
    if (m_d.read == CxrpRead::kFlag)
        return m_d.mask ? (IsSet() ? 1.0 : 0.0) : double(FieldLong());
    if (m_d.read == CxrpRead::kCount && m_d.field)
        return double(FieldLong());
    return 0.0;
}

// Line titles are plain text, unlike the escaped cells.
QString CxrpDescribed::GetSumTitle() {
    if (!(m_d.kind & kKindGroup))
        return QString();
    switch (m_d.read) {
    case CxrpRead::kCode:
        return m_d.codeText(FieldLong(), true);
    case CxrpRead::kFlag:
        return m_d.answerText(IsSet());
    case CxrpRead::kText:
        return FieldText();
    case CxrpRead::kCount:
        break;
    }
    return QString();
}

// A groupField takes precedence over the read mode and is read through the group cache.
long CxrpDescribed::GetGroupID() {
    if (!(m_d.kind & kKindGroup))
        return -1;
    if (m_d.groupField)
        return GetGroupFieldLong(QString::fromLatin1(m_d.groupField));
    switch (m_d.read) {
    case CxrpRead::kCode:
        return FieldLong();
    case CxrpRead::kFlag:
        // Flags fold to the line ids 0 and 1: without a mask, a value of 3 gives 1.
        return m_d.mask ? (IsSet() ? 1 : 0) : (FieldLong() > 0 ? 1 : 0);
    case CxrpRead::kText:
    case CxrpRead::kCount:
        break;
    }
    // Text columns without a groupField have no line.
    return -1;
}

// ---- the client's code and the first visit: cells with links ----

QString CxrpClientID::GetDetValue() {
    QString code = FieldText();
    // Clipping here follows ClipClientCodes, not the ClipCodes that the descriptor columns use.
    if (Run() && Run()->ClipClientCodes())
        code = ClipAtBackQuote(code);
    const long id = GetGroupFieldLong(QStringLiteral("nClientID"));
    // Without a positive nClientID the code is shown unlinked.
    if (id <= 0)
        return SafeHTML(code);
    // Id 42 links to sqledit:CDClients:42:2055; the code inside the link is escaped.
    return QStringLiteral("<a href=\"sqledit:CDClients:%1:2055\">").arg(id) + SafeHTML(code) +
           QStringLiteral("</a>");
}

QString CxrpFirstVisitDate::GetDetValue() {
    const QDate date = QDate::fromString(FieldText(), QStringLiteral("yyyy-MM-dd"));
    // An empty or malformed date shows the translated error text.
    if (!date.isValid())
        return SafeHTML(Tr("Ошибка", "CxrpFirstVisitDate::GetDetValue"));
    const QString text = SafeHTML(DateToText(date));
    // nFirstReportID comes from the detail item; when it is absent it reads 0, so the date is
    // shown without a link.
    const long report = GetGroupFieldLong(QStringLiteral("nFirstReportID"));
    if (report <= 0)
        return text;
    return QStringLiteral("<a href=\"sqledit:CDDiary:%1:2055\">").arg(report) + text +
           QStringLiteral("</a>");
}

// ---- ages ----

bool _CxrpAgeBase::AddToSelect(int, CSimpleSelect& select, CRepVisitsRunData* run) {
    // The birth year and the client join are added for detail and summary alike; the run is kept
    // for the period's end year.
    m_run = run;
    select.Select(kClients + QStringLiteral(".nBirthYear"));
    return JoinClients(select);
}

QString _CxrpAgeBase::GetComment() {
    return Tr("Возраст на конец периода", "_CxrpAgeBase::GetComment");
}

// Without a run the current year is used. A missing birth year reads 0, so the age becomes the
// whole end year and CxrpAge2 shows "-".
long _CxrpAgeBase::Age() {
    const int endYear = m_run ? m_run->To().year() : QDate::currentDate().year();
    const long age = endYear - GetFieldLong(QStringLiteral("nBirthYear"));
    // A birth year after the end year gives 0, not a negative age.
    return age < 0 ? 0 : age;
}

QString CxrpAge2::GetTitle() {
    return Tr("Возраст клиента (лет)", "CxrpAge2::GetTitle");
}

QString CxrpAge2::GetDetValue() {
    const long age = Age();
    // Ages of 100 and above show "-".
    return age < 100 ? QString::number(age) : QStringLiteral("-");
}

QString CxrpAge2::GetSumTitle() {
    // A detail-only column, so this title is not offered as a line.
    return Tr("Ошибка", "CxrpAge2::GetSumTitle");
}

CxrpAgeGroup::CxrpAgeGroup() {
    // Without a configuration the groups stay empty.
    FillConfiguredAgeGroups(m_groups);
}

QString CxrpAgeGroup::GetTitle() {
    return Tr("Возрастная группа", "CxrpAgeGroup::GetTitle");
}

QString CxrpAgeGroup::GetDetValue() {
    // The cell is escaped; GetSumTitle returns the same name as plain text.
    return SafeHTML(m_groups.GetGroupNameFromAge(Age()));
}

QString CxrpAgeGroup::GetSumTitle() {
    return m_groups.GetGroupNameFromAge(Age());
}

long CxrpAgeGroup::GetGroupID() {
    // The line id is the group CAgeGroups assigns to the age.
    return m_groups.GetAgeGroup(Age());
}

CxrpAgeGroup2::CxrpAgeGroup2() {
    // The base constructor has already filled the groups from the configuration, so they are
    // cleared before the fixed ones are added.
    m_groups = CAgeGroups();
    FillFixedAgeGroups(m_groups);
}

QString CxrpAgeGroup2::GetTitle() {
    return Tr("Возрастная группа 2", "CxrpAgeGroup2::GetTitle");
}

// ---- the visit's service point, town and region ----

QString CxrpPOSH::GetTitle() {
    return Tr("Пункт оказания услуг*", "msgPosh");
}

// Grouping by the visit's work place gives a line per point. The directory join is LEFT, so a
// visit with an unknown point keeps a NULL name.
bool CxrpPOSH::AddToSelect(int, CSimpleSelect& select, CRepVisitsRunData*) {
    select.Select(kClients + QStringLiteral(".cGClientCode"));
    select.Select(QStringLiteral("Posh.cString AS cPoshName"));
    select.Select(QStringLiteral("Posh.ROWID AS nPoshID"));
    select.Group(kFast + QStringLiteral(".nWorkPlace"));
    return JoinClients(select) &&
           select.Join(QStringLiteral("LEFT"), QStringLiteral("dir AS Posh"),
                       QStringLiteral("Posh.ROWID=") + kFast + QStringLiteral(".nWorkPlace"));
}

// The repeat mark compares each row with the one before it in the order the
// rows are read, computed by a window over that same order (user variables
// have no guaranteed order of evaluation within a statement).
bool CxrpPOSH::PreQuery(int, CSimpleSelect& select, CRepVisitsRunData*) {
    // nPoshID is added to the order before the order is read back, so the window's LAG sees the
    // rows in the order they are read. The <=> comparison is null-safe, so the first row, which
    // has no predecessor, gets 0 unless its client id is NULL.
    select.Order(QStringLiteral("nPoshID"));
    select.Select(QStringLiteral("IF(LAG(nClientID) OVER (ORDER BY ") +
                  select.GetOrder().join(u',') + QStringLiteral(")<=>nClientID,1,0) AS nAgrFix"));
    return true;
}

bool CxrpPOSH::IsRepeatRow() {
    CxResult* result = GetResult();
    // nAgrFix is read by name on each call and does not use the caches.
    return result && result->LFieldValue(QStringLiteral("nAgrFix")) != 0;
}

QString CxrpPOSH::GetDetValue() {
    // The cell is escaped; GetSumTitle returns the same name unescaped.
    return SafeHTML(GetFieldText(QStringLiteral("cPoshName")));
}

QString CxrpPOSH::GetSumTitle() {
    return GetFieldText(QStringLiteral("cPoshName"));
}

QString CxrpTOWN::GetTitle() {
    return Tr("Город оказания услуг", "msgPOUTown");
}

bool CxrpTOWN::AddPlaceJoin(CSimpleSelect& select) {
    // Adds the town of the visit's point and groups by that point; the LEFT join keeps visits
    // whose point row is missing.
    select.Select(QStringLiteral("WorkPlace.nTown AS nTownID"));
    select.Group(kFast + QStringLiteral(".nWorkPlace"));
    return select.Join(QStringLiteral("LEFT"), QStringLiteral("dir AS WorkPlace"),
                       QStringLiteral("WorkPlace.ROWID=") + kFast + QStringLiteral(".nWorkPlace"));
}

// The towns are read at every build: the column lives as long as the report
// window, and a town added or renamed meanwhile must not show as "Ошибка" or
// under its old name.
bool CxrpTOWN::AddToSelect(int, CSimpleSelect& select, CRepVisitsRunData* run) {
    // The self-join keeps only towns that no row names as its group; a visit whose town is a group
    // town finds no title and gets the error text.
    const QString sql = QStringLiteral("SELECT t1.* FROM towns as t1 LEFT JOIN towns as t2 on "
                                       "t1.rowid=t2.ngroupid where isnull(t2.rowid)");
    CxResult rows = run->GetSQL()->Execute(sql);
    // A failed query ends the whole build on the error page.
    if (!rows.isValid())
        ThrowFailed(rows);
    // Cleared before refilling, so towns removed since the last build drop out.
    m_towns.clear();
    m_towns.reserve(int(rows.RowsCount()));
    while (rows.FetchRow())
        m_towns.insert(rows.LFieldValue(QStringLiteral("ROWID")),
                       rows.SFieldValue(QStringLiteral("cShortName")));
    return AddPlaceJoin(select);
}

QString CxrpTOWN::GetSumTitle() {
    const auto it = m_towns.constFind(GetFieldLong(QStringLiteral("nTownID")));
    return it != m_towns.cend() ? it.value() : Tr("Ошибка", "CxrpTOWN::GetSumTitle");
}

long CxrpTOWN::GetGroupID() {
    const long town = GetFieldLong(QStringLiteral("nTownID"));
    // A town missing from the list has no line (-1).
    return m_towns.contains(town) ? town : -1;
}

QString CxrpOBL::GetTitle() {
    return Tr("Область оказания услуг", "msgPOUObl");
}

QHash<long, long> CxrpOBL::RegionsOf(const QHash<long, long>& parents) {
    QHash<long, long> regions;
    regions.reserve(parents.size());
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        long current = it.key();
        long group = it.value();
        // The step cap stops a cycle: parents 2→4 and 4→2 never reach 0, so both end as failed
        // with region 0.
        int steps = 0;
        bool failed = false;
        while (group != 0) {
            // With parents {5→3, 3→1, 1→0}, town 5 walks to 3 and then 1, whose group is 0, so its
            // region is 1. A town whose group is 0 is its own region, and 7→9 with 9 absent gives
            // 0.
            if (!parents.contains(group) || steps >= 10) {
                failed = true;
                break;
            }
            current = group;
            group = parents.value(group);
            ++steps;
        }
        regions.insert(it.key(), failed ? 0 : current);
    }
    return regions;
}

// Read at every build, as the towns.
bool CxrpOBL::AddToSelect(int, CSimpleSelect& select, CRepVisitsRunData* run) {
    const QString sql = QStringLiteral("SELECT * FROM towns ORDER BY towns.cShortName");
    CxResult rows = run->GetSQL()->Execute(sql);
    if (!rows.isValid())
        ThrowFailed(rows);
    QHash<long, long> parents;
    parents.reserve(int(rows.RowsCount()));
    m_regionNames.clear();
    while (rows.FetchRow()) {
        const long id = rows.LFieldValue(QStringLiteral("ROWID"));
        const long group = rows.LFieldValue(QStringLiteral("nGroupID"));
        parents.insert(id, group);
        // Towns with group 0 are the tops of the chains and are the only ones that get a region
        // name.
        if (group == 0)
            m_regionNames.insert(id, rows.SFieldValue(QStringLiteral("cShortName")));
    }
    // Rebuilt at every build from the rows just read.
    m_townRegion = RegionsOf(parents);
    return AddPlaceJoin(select);
}

long CxrpOBL::GetGroupID() {
    const auto it = m_townRegion.constFind(GetFieldLong(QStringLiteral("nTownID")));
    // A town not read at this build has no line (-1).
    return it != m_townRegion.cend() ? it.value() : -1;
}

QString CxrpOBL::GetSumTitle() {
    // Ids that are no top town, including a failed chain's 0, get the error title.
    const auto it = m_regionNames.constFind(GetGroupID());
    return it != m_regionNames.cend() ? it.value() : Tr("Ошибка", "CxrpOBL::GetSumTitle");
}

// ---- materials, months ----

bool CxrpMat::AddToSelect(int, CSimpleSelect& select, CRepVisitsRunData*) {
    // The alias depends on the type, so type 7 gives SUM_m7x; GetValue and GetAlias reuse it.
    m_alias = QStringLiteral("SUM_m%1x").arg(quint32(m_type));
    // Rows of other types add 0, so the sum covers this type's counts only.
    select.Select(QStringLiteral("SUM(IF(") + kFast + QStringLiteral(".nType=") +
                  QString::number(m_type) + u',' + kFast + QStringLiteral(".nCount,0)) AS ") +
                  m_alias);
    return true;
}

QString CxrpMat::GetDetValue() {
    return VisitsNumberCell(GetValue());
}

bool CxrpMonth::AddToSelect(int, CSimpleSelect& select, CRepVisitsRunData*) {
    const int y = m_month.year();
    const int m = m_month.month();
    // Month 3 of year Y gives SUM_d3x_Yx; GetValue and GetAlias read the field by this alias.
    m_alias = QStringLiteral("SUM_d%1x_%2x").arg(m).arg(y);
    // Distinct client and report pairs of the month; the space in CONCAT keeps client 1 with
    // report 23 ("1 23") apart from client 12 with report 3 ("12 3"). Visits outside the month
    // give NULL, which COUNT does not count.
    select.Select(QStringLiteral("COUNT( DISTINCT IF(YEAR(") + kFast +
                  QStringLiteral(".dDate)=%1 AND MONTH(").arg(y) + kFast +
                  QStringLiteral(".dDate)=%1,CONCAT(").arg(m) + kFast +
                  QStringLiteral(".nClientID,' ',") + kFast +
                  QStringLiteral(".nReportID),NULL)) AS ") + m_alias);
    return true;
}

QString CxrpMonth::GetDetValue() {
    return VisitsNumberCell(GetValue());
}

QString CxrpMonth::GetComment() {
    return Tr("Количество визитов за месяц", "msgVisitsCountPerMonth");
}
