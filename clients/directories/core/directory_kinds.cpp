/*
 * Describes the directories journal's tabs and the name rules of directory rows. DirectoryTabs
 * builds the tab list anew from the table set on each call. DirectoryTab and DirectoryTabTitle
 * work from that list. The name helpers give the item forms a length check, a database query for a
 * name another row of the same type already uses, and the messages for both refusals.
 */
#include "directory_kinds.h"

#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"
#include "model/tables/table_set.h"

// A tab is appended only when its table exists in the table set. If a table is not built, its tab
// is left out and the list is shorter. The fields follow CxDirectoryTab's order: page class, title
// key, default title, icon, type, table, columns, folders, form class, shown.
QList<CxDirectoryTab> DirectoryTabs() {
    QList<CxDirectoryTab> tabs;
    if (CxTable_Materials* t = g_pMaterialsTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_Mat"),
                     QStringLiteral("msgRazdMaterial"),
                     QStringLiteral("Раздаточные материалы и услуги"),
                     1266,
                     DIR_MATERIALS,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_cDescription, t->m_nTypeText,
                      t->m_MaterialGroupText, t->m_DONOR_cString, t->m_nPubTypeText,
                      t->m_nAuditoryText, t->m_RGCODE_cOrgName, t->m_RGCODE_cOrgID},
                     true,
                     QStringLiteral("CDDirMat"),
                     true});
    if (CxTable_WorkPlace* t = g_pWorkPlaceTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_Posh"),
                     QStringLiteral("msgPunkPred"),
                     QStringLiteral("Пункты предоставления услуг"),
                     1297,
                     DIR_WORKPLACE,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_cDescription, t->m_nTypeText,
                      t->m_RGCODE_cOrgName, t->m_TOWN_cFullName, t->m_RGCODE_cOrgID},
                     true,
                     QStringLiteral("CDDirWorkPlace"),
                     true});
    if (CxTable_DrugList* t = g_pDrugListTable.GetPtr())
        tabs.append(
            {QStringLiteral("CJDirectoriesTab_Drug"),
             QStringLiteral("msgDurgsVeshestva"),
             QStringLiteral("Наркотические вещества"),
             1301,
             DIR_DRUGS,
             t,
             {t->m_ROWID, t->m_cString, t->m_cDescription, t->m_nTypeText, t->m_nUseTypeText,
              t->m_nProdTypeText, t->m_RGCODE_cOrgName, t->m_RGCODE_cOrgID},
             true,
             QStringLiteral("CDDirDrugs"),
             true});
    if (CxTable_Trainings* t = g_pTrainingsTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_Training"),
                     QStringLiteral("msgTrainingType"),
                     QStringLiteral("Типы мероприятий (тренинги, занятия)"),
                     1303,
                     DIR_TRAININGS,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_cDescription, t->m_RGCODE_cOrgName,
                      t->m_RGCODE_cOrgID},
                     true,
                     QStringLiteral("CDDirTrainig"),
                     true});
    if (CxTable_MatPack* t = g_pMatPackTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_MatPack"),
                     QStringLiteral("msgBatchUslug"),
                     QStringLiteral("Пакет услуг"),
                     1266,
                     DIR_MATPACK,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_cDescription, t->m_RGCODE_cOrgName,
                      t->m_RGCODE_cOrgID},
                     true,
                     QStringLiteral("CDDirMatPack"),
                     true});
    if (CxTable_Workers* t = g_pWorkersTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_Soc"),
                     QStringLiteral("msgProjectPersonal"),
                     QStringLiteral("Персонал проекта"),
                     1305,
                     DIR_WORKERS,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_cDescription, t->m_nConfigGroupText,
                      t->m_RGCODE_cOrgName, t->m_RGCODE_cOrgID},
                     true,
                     QStringLiteral("CDDirWorkers"),
                     true});
    if (CxTable_Donors* t = g_pDonorsTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_Donors"),
                     QStringLiteral("msgDonorsFin"),
                     QStringLiteral("Источники финансирования"),
                     1322,
                     DIR_DONORS,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_nConfigGroupText, t->m_RGCODE_cOrgName,
                      t->m_RGCODE_cOrgID},
                     true,
                     QStringLiteral("CDDirDonors"),
                     true});
    // The material groups have a tab class of their own, without folders,
    // that the journal does not show.
    if (CxTable_MatGroups* t = g_pMatGroupsTable.GetPtr())
        tabs.append({QStringLiteral("CJDirectoriesTab_MatGroup"),
                     QString(),
                     QString(),
                     1296,
                     DIR_MATGROUPS,
                     t,
                     {t->m_ROWID, t->m_cString, t->m_RGCODE_cOrgName, t->m_RGCODE_cOrgID},
                     false,
                     QStringLiteral("CDDirMatGroup"),
                     false});
    return tabs;
}

// Rebuilds the whole list on each lookup and returns the first tab whose page class matches. An
// unknown class, or one whose table is missing, yields a default tab with a null table and dirType
// 0.
CxDirectoryTab DirectoryTab(const QString& pageClass) {
    for (const CxDirectoryTab& tab : DirectoryTabs())
        if (tab.pageClass == pageClass)
            return tab;
    return CxDirectoryTab();
}

QString DirectoryTabTitle(const CxDirectoryTab& tab) {
    return CxTr()(tab.title, tab.titleKey);
}

QString DirNameTooLongText(const QString& name) {
    // Only the trimmed length counts, so 255 characters plus trailing blanks pass, while 256 give
    // "256 ... 255". QString::size counts UTF-16 units, so a character outside the BMP counts
    // twice.
    if (name.trimmed().size() <= kDirNameLength)
        return QString();
    return CxTr()("Название слишком длинное: %1 символов, а можно не больше %2. "
                  "Сократите его.",
                  "msgDirNameTooLong")
        .arg(name.trimmed().size())
        .arg(kDirNameLength);
}

// inUse is written before anything else, so it reads false whenever the function returns false.
// inUse must not be null; error may be.
bool FindDirNameInUse(CxSQL* sql, int dirType, const QString& name, qint64 ownRow, bool* inUse,
                      QString* error) {
    *inUse = false;
    if (!sql) {
        if (error)
            *error = SQLErrorText(SQLERR_CANT_CONNECT);
        return false;
    }
    // LIMIT 1 is used because only existence matters. An ownRow of -1 matches no ROWID, so a new
    // row is compared against every row of its type. The name goes in untrimmed, through SafeSQL.
    CxResult r = sql->Execute(QStringLiteral("SELECT ROWID FROM dir WHERE nDirType=%1 AND "
                                             "cString=%2 AND ROWID<>%3 LIMIT 1")
                                  .arg(dirType)
                                  .arg(SafeSQL(name))
                                  .arg(ownRow));
    if (!r.isValid()) {
        if (error)
            *error = DescribeSQLError(r.Error());
        return false;
    }
    *inUse = r.FetchRow();
    return true;
}

// The message shows the trimmed name, matching the length check.
QString DirNameInUseText(const QString& name) {
    return CxTr()("В этом справочнике уже есть запись «%1». Введите другое название.",
                  "msgDirNameInUse")
        .arg(name.trimmed());
}
