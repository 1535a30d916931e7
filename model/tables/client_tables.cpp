/*
 * Registers the columns of the client card and its dated history tables. Each Init builds a
 * CxFieldRegistrar and adds fields with a numeric id, a column name or SQL expression, a caption
 * and flags, storing the returned field in a member. Expressions use {TABLE} for the table itself
 * and braced aliases such as {CLIEXT} for joined tables. ClientData reaches ClientDataChanges
 * through that table's nLastLinkID column. The other history tables carry the same nClientID and
 * nLastLinkID pair, except HealthStatus, which has only nClientID.
 */
#include "client_tables.h"

#include "framework/core/translation.h"
#include "table_registrar.h"
#include "table_set.h"

#include "framework/core/table/safe_sql.h"

CxTable_ClientData::CxTable_ClientData()
    : CxTable("clientdata", CxTr()("Клиенты", "CxTable_ClientData::CxTable_ClientData"),
              "ClientData") {}
// AddEnum fills a code field and its text field in one call, and AddLookup fills the id field plus
// the joined name. For the social worker it also fills the joined cFlatCode.
void CxTable_ClientData::Init() {
    CxFieldRegistrar r(this, "CxTable_ClientData::Init");
    m_ROWID = r.Add(17074, "ROWID", "Внутренний код", FF_KEY | FF_INT);
    m_cClientCode = r.Add(17075, "cClientCode", "Код клиента", FF_NAME | FF_TEXT);
    m_cOClientCode = r.Add(20277, "cOClientCode", "Старый код клиента", FF_TEXT);
    m_cGlobalCode = r.Add(20084, "cGlobalCode", "Глобальный код клиента", FF_TEXT);
    m_dEnterDate = r.Add(17076, "dEnterDate", "Дата ввода данных", FF_DATE);
    m_dUpdateDate = r.Add(17077, "dUpdateDate", "Дата последнего обновления данных", FF_DATE);
    m_dStartInPrjDate = r.Add(17078, "dStartInPrjDate", "Дата начала участия в проекте", FF_DATE);
    m_nBirthYear = r.Add(17079, "nBirthYear", "Год рождения", FF_INT);
    // The result is the year difference minus one when today's MM-DD is still before the
    // birthday's. For example, with dBirthDate 1990-12-31 on 2024-06-01, it gives 34 -
    // ("06-01"<"12-31" = 1) = 33.
    m_AgeByBirthDate = r.Add(18774,
                             "(YEAR(CURDATE())-YEAR({TABLE}.dBirthDate))- "
                             "(RIGHT(CURDATE(),5)<RIGHT({TABLE}.dBirthDate,5))",
                             "Возраст по дате рождения", FF_INT);
    // Uses nBirthYear alone and ignores month and day, so nBirthYear 1990 gives 34 in any part of
    // 2024.
    m_AgeByBirthYear =
        r.Add(18775, "(YEAR(CURDATE())-{TABLE}.nBirthYear)", "Возраст по году", FF_INT);
    r.AddEnum(m_nSex, m_nSexText, 17080, "nSex", "Пол", TableEnum("xSex"));
    m_cComment = r.Add(17081, "cComment", "Комментарий", FF_TEXT);
    m_bNewCode = r.Add(20735, "bNewCode", "Признак новой кодировки", FF_INT);
    // The vulnerable group of the client's newest history row.
    r.AddEnum(m_CLIEXT_nClientType, m_CLIEXT_nClientTypeText, 17082, "{CLIEXT}.nClientType",
              "Последняя уязвимая группа", TableEnum("xClientGroup"));
    // The join is attached to both the code field and its text field. It matches on the history
    // table's nLastLinkID, not nClientID, so only the row whose nLastLinkID holds this client's
    // ROWID is joined.
    for (CxField* field : {m_CLIEXT_nClientType, m_CLIEXT_nClientTypeText})
        r.Join(field, g_pClientDataChangesTable.GetPtr(), "{CLIEXT}",
               "{TABLE}.ROWID={CLIEXT}.nLastLinkID");
    r.AddEnum(m_bSecondary, m_bSecondaryText, 17084, "bSecondary", "Клиент вторичного обмена",
              TableEnum("xYesNo"));
    r.AddEnum(m_bPDI, m_bPDIText, 20168, "bPDI", "Клиент ПДИ", TableEnum("xYesNo"));
    // Surname, name and patronymic go through AddPersonal instead of Add, as do the comment and
    // address of ClientDataChanges.
    m_cSurname = r.AddPersonal(17789, "cSurname", "Фамилия", FF_TEXT);
    m_cName = r.AddPersonal(17791, "cName", "Имя", FF_TEXT);
    m_cPatname = r.AddPersonal(17792, "cPatname", "Отчество", FF_TEXT);
    r.AddLookup(m_nSocRab, m_SOCRAB_cString, 18308, "nSocRab", "Социальный работник",
                g_pWorkersTable.GetPtr(), "SOCRAB", "cString", &m_SOCRAB_cFlatCode);
    m_dBirthDate = r.Add(17788, "dBirthDate", "Дата рождения", FF_DATE);
    m_bIsFolder = r.Add(17281, "bIsFolder", "Признак папки", FF_FOLDERMARK | FF_INT);
    // Here the organisation code comes from a lookup through nRegionDataID, and only the name is
    // added with AddOrgText. DailyReport and the directory views add both through AddOrgText.
    r.AddLookup(m_nRegionDataID, m_RGCODE_cOrgID, 18723, "nRegionDataID", "Код организации",
                g_pOrgInfTable.GetPtr(), "RGCODE", "cOrgID");
    m_RGCODE_cOrgName = r.AddOrgText(18724, "cOrgName", "Название организации");
    m_cAIDSCode = r.Add(20003, "cAIDSCode", "Код клиента в СПИД-центре", FF_TEXT);
    // The folder pair is keyed on cClientCode and is handed m_cClientCode and m_ROWID, so it comes
    // after both are set.
    r.AddFolders(m_FOLDER_cClientCode, m_nGroupID, 17282, "cClientCode", m_cClientCode, m_ROWID);
    // The record address keeps two %d placeholders and opens the row in CJClients; the directory
    // views use the same opendoc:…:%d:%d shape.
    SetRecordAddress(QStringLiteral("opendoc:CJClients:%d:%d"));
}

CxTable_ClientDataChanges::CxTable_ClientDataChanges()
    : CxTable("clientdatachanges",
              CxTr()("Клиенты. Последние данные",
                     "CxTable_ClientDataChanges::CxTable_ClientDataChanges"),
              "ClientDataChanges") {}
// Holds dated rows per client. nClientID ties a row to its client, while nLastLinkID, flagged
// FF_LASTLINK, is the column ClientData joins on to pick the row to show.
void CxTable_ClientDataChanges::Init() {
    CxFieldRegistrar r(this, "CxTable_ClientDataChanges::Init");
    m_ROWID = r.Add(18016, "ROWID", "Внутренний код", FF_KEY | FF_INT);
    m_nClientID = r.Add(18004, "nClientID", "Код клиента", FF_INT);
    m_dDate = r.Add(18005, "dDate", "Дата", FF_DATE);
    m_cComment = r.AddPersonal(18006, "cComment", "Комментарий", FF_TEXT);
    r.AddEnum(m_nClientType, m_nClientTypeText, 18007, "nClientType", "Основная уязвимая группа",
              TableEnum("xClientGroup"));
    // The additional groups use the same xClientGroup enum as the main group column.
    r.AddEnum(m_nClientType2, m_nClientType2Text, 20161, "nClientType2",
              "Дополнительные уязвимые группы", TableEnum("xClientGroup"));
    m_cAddress = r.AddPersonal(18008, "cAddress", "Адрес", FF_TEXT);
    m_nLastLinkID = r.Add(18342, "nLastLinkID", "Запись для показа", FF_LASTLINK | FF_INT);
}

CxTable_RiskBehavior::CxTable_RiskBehavior()
    : CxTable("riskbehavior",
              CxTr()("Рискованное поведение", "CxTable_RiskBehavior::CxTable_RiskBehavior"),
              "RiskBehavior") {}
// Follows the ClientDataChanges layout: nClientID links the client and nLastLinkID carries
// FF_LASTLINK. dUpdateDate and dDate are separate date columns.
void CxTable_RiskBehavior::Init() {
    CxFieldRegistrar r(this, "CxTable_RiskBehavior::Init");
    m_ROWID = r.Add(17059, "ROWID", "Внутренний код", FF_KEY | FF_INT);
    r.AddEnum(m_nUseDirtySyr, m_nUseDirtySyrText, 17060, "nUseDirtySyr",
              "Использовал нестерильный чужой шприц или иглу?", TableEnum("xYesNo"));
    r.AddEnum(m_nDesinfectionWay, m_nDesinfectionWayText, 17061, "nDesinfectionWay",
              "Метод дезинфекции", TableEnum("xDesinfectionWay"));
    r.AddEnum(m_nGivingUsed, m_nGivingUsedText, 17062, "nGivingUsed",
              "Давал использованные шприцы кому-либо?", TableEnum("xYesNo"));
    r.AddEnum(m_nLastInjectWith, m_nLastInjectWithText, 17063, "nLastInjectWith",
              "Последняя инъекция", TableEnum("xLastInjectionWith"));
    r.AddEnum(m_nUsingCondom, m_nUsingCondomText, 17064, "nUsingCondom",
              "Использовал(а) презерватив во время последнего полового акта?",
              TableEnum("xCondYesNoNosex"));
    r.AddEnum(m_nLastSexualPart, m_nLastSexualPartText, 17065, "nLastSexualPart",
              "Последний сексуальный партнер", TableEnum("xLastSexual"));
    m_dUpdateDate = r.Add(17066, "dUpdateDate", "Дата заполнения рискованного поведения", FF_DATE);
    m_dDate = r.Add(18391, "dDate", "Дата", FF_DATE);
    m_nLastLinkID = r.Add(18339, "nLastLinkID", "Запись для показа", FF_LASTLINK | FF_INT);
    m_nClientID = r.Add(18392, "nClientID", "Код клиента", FF_INT);
}

CxTable_DrugUseData::CxTable_DrugUseData()
    : CxTable("drugusedata",
              CxTr()("Информация о употреблении наркотиков",
                     "CxTable_DrugUseData::CxTable_DrugUseData"),
              "DrugUseData") {}
// Same history layout, with nClientID and an FF_LASTLINK nLastLinkID.
void CxTable_DrugUseData::Init() {
    CxFieldRegistrar r(this, "CxTable_DrugUseData::Init");
    m_ROWID = r.Add(17067, "ROWID", "Внутренний код", FF_KEY | FF_INT);
    m_dDate = r.Add(18336, "dDate", "Дата", FF_DATE);
    // Both drug columns look up the DrugList view under different aliases, BASICDRUG and
    // SECONDARYDRUG, so the two joins do not collide.
    r.AddLookup(m_nBasicDrug, m_BASICDRUG_cString, 17068, "nBasicDrug", "Основной наркотик",
                g_pDrugListTable.GetPtr(), "BASICDRUG", "cString", &m_BASICDRUG_cFlatCode);
    r.AddEnum(m_nMainRoute, m_nMainRouteText, 17069, "nMainRoute",
              "Способ употребления основного наркотика", TableEnum("xMainRouteEnum"));
    r.AddEnum(m_nUseFrequency, m_nUseFrequencyText, 17070, "nUseFrequency", "Частота употребления",
              TableEnum("xUseFreqEnum"));
    r.AddLookup(m_nSecondaryDrug, m_SECONDARYDRUG_cString, 17130, "nSecondaryDrug",
                "Вторичный наркотик", g_pDrugListTable.GetPtr(), "SECONDARYDRUG", "cString",
                &m_SECONDARYDRUG_cFlatCode);
    // The options come from the PARTICIPANTPROGRAM configuration list rather than from a fixed
    // TableEnum.
    r.AddEnum(m_nParticipation, m_nParticipationText, 17071, "nParticipation",
              "Участие в заместительной терапии", TableConfigList("PARTICIPANTPROGRAM"));
    // Stored as an integer year, as its caption says, not as FF_DATE.
    m_nDrugStartDate = r.Add(17072, "nDrugStartDate", "Год начала употребления наркотика", FF_INT);
    m_dUpdateDate = r.Add(17073, "dUpdateDate",
                          "Дата заполнения информация о употреблении наркотиков", FF_DATE);
    // The funding source is looked up in the Donors view under the DONORS alias, with its
    // cFlatCode too.
    r.AddLookup(m_nDonorID, m_DONORS_cString, 18333, "nDonorID", "Источник финансирования ЗТ",
                g_pDonorsTable.GetPtr(), "DONORS", "cString", &m_DONORS_cFlatCode);
    m_nLastLinkID = r.Add(18338, "nLastLinkID", "Запись для показа", FF_LASTLINK | FF_INT);
    m_nClientID = r.Add(18337, "nClientID", "Код клиента", FF_INT);
}

CxTable_SocialStatus::CxTable_SocialStatus()
    : CxTable("socialstatus",
              CxTr()("Социальный статус", "CxTable_SocialStatus::CxTable_SocialStatus"),
              "SocialStatus") {}
// Same history layout, with nClientID and an FF_LASTLINK nLastLinkID, plus several yes/no enums on
// xYesNo.
void CxTable_SocialStatus::Init() {
    CxFieldRegistrar r(this, "CxTable_SocialStatus::Init");
    m_ROWID = r.Add(17086, "ROWID", "Внутренний код", FF_KEY | FF_INT);
    m_dDate = r.Add(18081, "dDate", "Дата", FF_DATE);
    r.AddEnum(m_nEploymentStatus, m_nEploymentStatusText, 17087, "nEploymentStatus",
              "Трудоустройство", TableEnum("xEployment"));
    m_cOtherEployment = r.Add(17088, "cOtherEployment", "Название работы", FF_TEXT);
    r.AddEnum(m_nPlaceOfLiving, m_nPlaceOfLivingText, 17089, "nPlaceOfLiving", "Место жительства",
              TableEnum("xLivingPlaceEnum"));
    r.AddEnum(m_nEducationLevel, m_nEducationLevelText, 17090, "nEducationLevel", "Образование",
              TableEnum("xEducationLevelEnum"));
    r.AddEnum(m_nLegalProblem, m_nLegalProblemText, 17091, "nLegalProblem", "Проблемы с законом",
              TableEnum("xLegalProblemsEnum"));
    m_nChildCount = r.Add(17092, "nChildCount", "Количество детей", FF_INT);
    m_dUpdateDate = r.Add(17093, "dUpdateDate", "Дата заполнения социального статуса", FF_DATE);
    r.AddEnum(m_bRegPolice, m_bRegPoliceText, 17094, "bRegPolice", "На учете в милиции",
              TableEnum("xYesNo"));
    r.AddEnum(m_bNarcoDisp, m_bNarcoDispText, 17095, "bNarcoDisp", "На учете в наркодиспансере",
              TableEnum("xYesNo"));
    // Other registration uses its own xSocOtherReg enum rather than xYesNo.
    r.AddEnum(m_nOtherReg, m_nOtherRegText, 18974, "nOtherReg", "Прочая регистрация",
              TableEnum("xSocOtherReg"));
    m_nClientID = r.Add(18017, "nClientID", "Код клиента", FF_INT);
    r.AddEnum(m_bVolonter, m_bVolonterText, 18087, "bVolonter", "Стал волонтером",
              TableEnum("xYesNo"));
    m_nLastLinkID = r.Add(18340, "nLastLinkID", "Запись для показа", FF_LASTLINK | FF_INT);
}

CxTable_HealthStatus::CxTable_HealthStatus()
    : CxTable("healthstatus",
              CxTr()("Состояние здоровья", "CxTable_HealthStatus::CxTable_HealthStatus"),
              "HealthStatus") {}
// Registers no nLastLinkID, so unlike the other history tables it has no FF_LASTLINK column.
// nTreatmentStartDate is an integer, not FF_DATE.
void CxTable_HealthStatus::Init() {
    CxFieldRegistrar r(this, "CxTable_HealthStatus::Init");
    m_ROWID = r.Add(17096, "ROWID", "Внутренний код", FF_KEY | FF_INT);
    m_nClientID = r.Add(17097, "nClientID", "Код клиента", FF_INT);
    r.AddEnum(m_nDisease, m_nDiseaseText, 17098, "nDisease", "Код заболевания",
              TableEnum("xDiseases"));
    r.AddEnum(m_nStatus, m_nStatusText, 17099, "nStatus", "Статус болезни",
              TableEnum("xDiseaseStates"));
    m_nTreatmentStartDate = r.Add(17131, "nTreatmentStartDate", "Дата начала лечения", FF_INT);
}
