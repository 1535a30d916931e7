/*
 * Declares the fields of three table descriptors: strings tied to an organisation, the town tree,
 * and the organisation details. Each constructor gives the base class its SQL table, a translated
 * caption and a name. Each Init registers fields through a CxFieldRegistrar, and the order of
 * registration is the column order of the descriptor's list queries. CxTable_StrToID::Init looks
 * the organisation descriptor up through its holder, so that descriptor must already exist when it
 * runs, though it need not be initialised yet.
 */
#include "org_tables.h"

#include "framework/core/translation.h"
#include "table_registrar.h"
#include "table_set.h"

#include "framework/core/table/safe_sql.h"

CxTable_StrToID::CxTable_StrToID()
    : CxTable("strtoid", CxTr()("Преобразование строк в число", "CxTable_StrToID::CxTable_StrToID"),
              "StrToID") {}
void CxTable_StrToID::Init() {
    CxFieldRegistrar r(this, "CxTable_StrToID::Init");
    m_ROWID = r.Add(20163, "ROWID", "Внутренний код", FF_INT | FF_KEY);
    // Adds two fields under one id: the nRegionDataID code, looked up in the organisation table,
    // and that organisation's cOrgID, joined under the alias {RGCODE}. For the fixture row
    // (1,3,'Строка',7) the text reads ORG7.
    r.AddLookup(m_nRegionDataID, m_RGCODE_cOrgID, 20166, "nRegionDataID", "Код организации",
                g_pOrgInfTable.GetPtr(), "RGCODE", "cOrgID");
    m_nGroupID = r.Add(20164, "nGroupID", "Код группы", FF_INT);
    m_cStr = r.Add(20165, "cStr", "Строка", FF_TEXT | FF_NAME);
}

CxTable_Towns::CxTable_Towns()
    : CxTable("towns", CxTr()("Города", "CxTable_Towns::CxTable_Towns"), "Towns") {}
void CxTable_Towns::Init() {
    CxFieldRegistrar r(this, "CxTable_Towns::Init");
    m_ROWID = r.Add(20430, "ROWID", "Внутренний код", FF_INT | FF_KEY);
    // nGroupID holds the ROWID of the enclosing town; in the fixture, town 2 sits under town 1,
    // and town 1 has 0.
    m_nGroupID = r.Add(20431, "nGroupID", "Код владельца", FF_INT | FF_PARENT);
    m_cShortName = r.Add(20432, "cShortName", "Город", FF_TEXT);
    // The name field is the full name, not the short one; work place 1 of the fixture shows it as
    // 'Город, Область'.
    m_cFullName = r.Add(20433, "cFullName", "Город, регион", FF_TEXT | FF_NAME);
}

CxTable_OrgInf::CxTable_OrgInf()
    : CxTable("orginf", CxTr()("Ифн. об организации", "CxTable_OrgInf::CxTable_OrgInf"), "OrgInf") {
}
void CxTable_OrgInf::Init() {
    CxFieldRegistrar r(this, "CxTable_OrgInf::Init");
    m_ROWID = r.Add(20758, "ROWID", "Внутренний код", FF_INT | FF_KEY | FF_OWNKEY);
    m_cOrgID = r.Add(20759, "cOrgID", "Код организации", FF_TEXT | FF_NAME);
    m_cOrgName = r.Add(20760, "cOrgName", "Полное название организации", FF_TEXT);
    m_cPrjName = r.Add(20761, "cPrjName", "Название проекта", FF_TEXT);
    m_cSogName = r.Add(20762, "cSogName", "Номер соглашения", FF_TEXT);
    m_cCity = r.Add(20764, "cCity", "Город", FF_TEXT);
    m_cRegion = r.Add(20765, "cRegion", "Область", FF_TEXT);
    m_cAddress = r.Add(20766, "cAddress", "Адрес организации", FF_TEXT);
    m_cPhone = r.Add(20767, "cPhone", "Телефон", FF_TEXT);
    m_cEMail = r.Add(20768, "cEMail", "Электронная почта", FF_TEXT);
    m_cWWW = r.Add(20769, "cWWW", "Веб сайт", FF_TEXT);
    m_cBoss = r.Add(20770, "cBoss", "Руководитель организации", FF_TEXT);
    m_cBossPhone =
        r.Add(20771, "cBossPhone", "Мобильный телефон руководителя организации", FF_TEXT);
    m_cProjRuk = r.Add(20772, "cProjRuk", "Руководитель проекта", FF_TEXT);
    m_cProjRukPhone =
        r.Add(20773, "cProjRukPhone", "Мобильный телефон руководителя проекта", FF_TEXT);
    m_cDonors = r.Add(20774, "cDonors", "Донор(ы)", FF_TEXT);
    m_cProjectDate = r.Add(20775, "cProjectDate", "Дата начала и окончания проекта", FF_TEXT);
}
