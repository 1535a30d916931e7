/*
 * Defines report fields that describe a client: code, sex, project and volunteer flags, vulnerable
 * groups, age group, enumerated attributes and drugs. Each field adds its column, and sometimes a
 * join or grouping, to a CSimpleSelect for one report run. For each result row, OnNewRow decodes
 * that column into m_code and a translated m_text. Settings the decoding needs, such as code
 * clipping or the period's end year, are captured during AddSelect, so AddSelect must run before
 * rows are read.
 */
#include "client_fields.h"

#include "field_ids.h"
#include "field_support.h"
#include "framework/core/enums/yes_no.h"
#include "framework/core/select/simple_select.h"
#include "framework/core/translation.h"
#include "model/enums/enums.h"
#include "reports/base/core/rep_base_data.h"

#include <algorithm>

using RepFieldSupport::ClientTable;
using RepFieldSupport::StateTable;
using RepFieldSupport::Tr;

namespace {
constexpr long kVolunteerBit = 8192;
constexpr unsigned kAttributeFlags = 0x7; // a row grouping, a detail column

// Builds the translated error label under the given context; callers append the offending code.
QString ErrorText(const char* context) {
    return CxTr()("Ошибка", context);
}

// Getters let enum fields hold a function and read the global enumeration only when a row is
// decoded.
CEnum2* EducationEnum() {
    return g_pEducationLevelEnum.Get();
}
CEnum2* EmploymentEnum() {
    return g_pEployment.Get();
}
CEnum2* FrequencyEnum() {
    return g_pUseFreqEnum.Get();
}
} // namespace

// Cuts the code in place at its last backtick and returns the result; "AB`12" becomes "AB". A code
// without a backtick is left whole, and one starting with a backtick becomes empty.
QString ClipClientCode(QString& code, bool clip) {
    if (clip) {
        const qsizetype quote = code.lastIndexOf(u'`');
        if (quote >= 0)
            code.truncate(quote);
    }
    return code;
}

// ---- client code ----

CRF_ClientCode::CRF_ClientCode()
    : CRepFieldBase(kRFClientCode, "cGClientCode", "Код клиента", "msgClientCode", 0x14, "cl") {}

// Remembers the run's clipping setting here, because OnNewRow has no access to the run.
void CRF_ClientCode::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    m_clip = run->ClipClientCodes();
    select.Select(ClientTable(select, run) + QStringLiteral(".cGClientCode"));
}

void CRF_ClientCode::AddGroup(CSimpleSelect& select, CRepBaseData* run) {
    select.Group(ClientTable(select, run) + QStringLiteral(".cGClientCode"));
}

// Clips the row's own copy of the column text, leaving the source column untouched.
void CRF_ClientCode::OnNewRow() {
    m_text = ColumnText();
    ClipClientCode(m_text, m_clip);
}

QString CRF_ClientCode::GetDetValue() {
    Refresh();
    return m_text;
}

// ---- coded attributes ----

QString CRF_CodedField::SelectItem(const QString& state) {
    return state + u'.' + m_fieldName;
}

QString CRF_CodedField::SourceTable(CSimpleSelect& select, CRepBaseData* run) {
    return StateTable(select, run);
}

// Subclasses change the query by overriding SelectItem and SourceTable; by default it reads
// m_fieldName from the state table.
void CRF_CodedField::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    select.Select(SelectItem(SourceTable(select, run)));
}

// Client attributes read the same column from the client table instead of the state table.
QString CRF_ClientAttribute::SourceTable(CSimpleSelect& select, CRepBaseData* run) {
    return ClientTable(select, run);
}

CRF_Sex::CRF_Sex()
    : CRF_ClientAttribute(kRFSex, "nSex", "Пол", "msgSex", kAttributeFlags, "cent") {}

void CRF_Sex::OnNewRow() {
    m_code = ColumnLong();
    m_text = g_pSex->IDToString(m_code, Tr("Ошибка", "msgError"));
}

CRF_PDI::CRF_PDI()
    : CRF_ClientAttribute(kRFPDI, "bPDI", "Клиент проекта PDI", "msgPDI", kAttributeFlags, "cent") {
}

// m_code keeps the raw value, but any nonzero value is shown as a PDI client.
void CRF_PDI::OnNewRow() {
    m_code = ColumnLong();
    m_text = m_code == 0 ? Tr("Не клиент PDI", "msgNotPDI") : Tr("Клиент проекта PDI", "msgPDI");
}

CRF_Volonter::CRF_Volonter()
    : CRF_CodedField(kRFVolonter, "bVolonter", "Волонтер", "msgVolonter", kAttributeFlags, "cent") {
}

// Selects only the volunteer bit of nClientType2, under the field's own column name.
QString CRF_Volonter::SelectItem(const QString& state) {
    return QStringLiteral("(%1.nClientType2&%2) AS bVolonter").arg(state).arg(kVolunteerBit);
}

// The masked value is either 0 or kVolunteerBit, so it is reduced to 0 or 1.
void CRF_Volonter::OnNewRow() {
    m_code = ColumnLong() != 0 ? 1 : 0;
    m_text = m_code ? Tr("Волонтер", "msgVolonter") : Tr("Не волонтер", "msgNotVolonter");
}

CRF_Second::CRF_Second()
    : CRF_ClientAttribute(kRFSecond, "bSecondary", "Вторичного обмена", "msgSecondary",
                          kAttributeFlags, "cent") {}

void CRF_Second::OnNewRow() {
    m_code = ColumnLong() != 0 ? 1 : 0;
    m_text = m_code ? Tr("Вторичного обмена", "msgSecondaryType")
                    : Tr("Не вторичного обмена", "msgNotSecondaryType");
}

// ---- vulnerable groups ----

CRF_RiskGroup::CRF_RiskGroup()
    : CRF_RiskGroup(kRFRiskGroup, "nClientType", "Основная уязвимая группа на конец периода",
                    "msgMainRiskGroup", 0x10017) {}

CRF_RiskGroup::CRF_RiskGroup(long id, const char* fieldName, const char* title, const char* key,
                             unsigned flags)
    : CRF_CodedField(id, fieldName, title, key, flags, "cent") {}

void CRF_RiskGroup::AddGroup(CSimpleSelect& select, CRepBaseData* run) {
    select.Group(StateTable(select, run) + QStringLiteral(".nClientType"));
}

// A zero code skips the lookup and gets the msgNotFilled text. An unknown code gets the error
// label with the number, for example "…: 37". A known code whose text is empty also falls back to
// msgNotFilled.
QString CRF_RiskGroup::GroupsText(long code, const char* errorContext) const {
    QString text;
    if (code != 0 && !g_pClientGroup->GetValueText(quint32(code), text))
        text = ErrorText(errorContext) + QStringLiteral(": ") + QString::number(code);
    if (text.isEmpty())
        text = Tr("Не заполнена", "msgNotFilled");
    return text;
}

void CRF_RiskGroup::OnNewRow() {
    m_code = ColumnLong();
    m_text = GroupsText(m_code, "CRF_RiskGroup::GetDetValue");
}

CRF_RiskGroup2::CRF_RiskGroup2()
    : CRF_RiskGroup(kRFRiskGroup2, "nClientType2",
                    "Дополнительная уязвимая группа на конец периода", "msgSecRiskGroup", 0x10007) {
}

// Clears the volunteer bit, so a volunteer and a non-volunteer in the same additional groups get
// the same code.
QString CRF_RiskGroup2::SelectItem(const QString& state) {
    return QStringLiteral("(%1.nClientType2&%2) AS nClientType2").arg(state).arg(~kVolunteerBit);
}

// Groups by the same masked expression it selects; the base AddGroup would group by the main
// nClientType column.
void CRF_RiskGroup2::AddGroup(CSimpleSelect& select, CRepBaseData* run) {
    // Its own groups, not the main group's column.
    select.Group(
        QStringLiteral("(%1.nClientType2&%2)").arg(StateTable(select, run)).arg(~kVolunteerBit));
}

void CRF_RiskGroup2::OnNewRow() {
    m_code = ColumnLong();
    m_text = GroupsText(m_code, "CRF_RiskGroup::GetDetValue");
}

// ---- age group ----

CRF_AgeGroup::CRF_AgeGroup()
    : CRF_ClientAttribute(kRFAgeGroup, "nBirthYear", "Возрастная группа", "msgAgeGroup",
                          kAttributeFlags, "cent") {}

// Stores the year of the run's end date, or -1 if the end date is invalid, before the column is
// added.
void CRF_AgeGroup::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    // Ages are those at the end of the period the query covers.
    m_year = run->To().isValid() ? run->To().year() : -1;
    CRF_CodedField::AddSelect(select, run);
}

// The column holds a birth year, so a period ending 40 years after it gives age 40, which m_groups
// maps to a group code and a name.
void CRF_AgeGroup::OnNewRow() {
    const long age = m_year - ColumnLong();
    m_code = m_groups.GetAgeGroup(age);
    m_text = m_groups.GetGroupNameFromAge(age);
}

// ---- enumerated attributes ----

CRF_EnumField::CRF_EnumField(long id, const char* fieldName, const char* title, const char* key,
                             CEnum2* (*enumeration)())
    : CRF_CodedField(id, fieldName, title, key, kAttributeFlags, "cent"), m_enum(enumeration) {}

// IDToString reports through found whether the id exists. Unknown ids become code -1 with the
// msgNotData text, so they stay apart from any real enum id.
void CRF_EnumField::OnNewRow() {
    m_code = ColumnLong();
    int found = 0;
    m_text = m_enum()->IDToString(m_code, QString(), &found);
    if (!found) {
        m_code = -1;
        m_text = Tr("Нет данных", "msgNotData");
    }
}

CRF_EduLevel::CRF_EduLevel()
    : CRF_EnumField(kRFEduLevel, "nEducationLevel", "Образование", "msgEduLevel", &EducationEnum) {}

CRF_Employment::CRF_Employment()
    : CRF_EnumField(kRFEmployment, "nEploymentStatus", "Трудоустройство", "msgEployment",
                    &EmploymentEnum) {}

CRF_DrugFreq::CRF_DrugFreq()
    : CRF_EnumField(kRFDrugFreq, "nUseFrequency", "Частота употребления", "msgDrugFreq",
                    &FrequencyEnum) {}

// ---- drugs ----

CRF_DrugMain::CRF_DrugMain()
    : CRF_DrugMain(kRFDrugMain, "nMainDrug", "Основной наркотик", "msgMainDrug", "drmain",
                   "nBasicDrug") {}

CRF_DrugMain::CRF_DrugMain(long id, const char* fieldName, const char* title, const char* key,
                           const char* alias, const char* stateColumn)
    : CRF_CodedField(id, fieldName, title, key, kAttributeFlags, "cent"), m_alias(alias),
      m_stateColumn(stateColumn) {}

// Each drug field joins dir under its own alias, so the main and secondary drug fields can share
// one query. The LEFT join keeps rows that have no matching directory entry.
void CRF_DrugMain::AddSelect(CSimpleSelect& select, CRepBaseData* run) {
    const QString alias = QString::fromLatin1(m_alias);
    select.Join(QStringLiteral("LEFT"), QStringLiteral("dir AS ") + alias,
                QStringLiteral("%1.ROWID=%2.%3 AND %1.nDirType=4")
                    .arg(alias, StateTable(select, run), QString::fromLatin1(m_stateColumn)));
    select.Select(alias + QStringLiteral(".nType AS ") + m_fieldName);
}

// Negative values are clamped to 0 and shown as no data. Positive codes are looked up in the drug
// enumeration, and failures show the error label with the code.
void CRF_DrugMain::OnNewRow() {
    m_code = std::max(0L, ColumnLong());
    if (m_code == 0) {
        m_text = Tr("Нет данных", "msgNoData");
        return;
    }
    m_text.clear();
    if (!g_pDrugsEnum->GetValueText(quint32(m_code), m_text))
        m_text =
            ErrorText("CRF_DrugMain::GetDetValue") + QStringLiteral(": ") + QString::number(m_code);
}

// Same decoding as the main drug, joined through nSecondaryDrug under the dl2 alias.
CRF_DrugSec::CRF_DrugSec()
    : CRF_DrugMain(kRFDrugSec, "nSecDrug", "Вторичный наркотик", "msgSecDrug", "dl2",
                   "nSecondaryDrug") {}
