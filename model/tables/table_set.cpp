/*
 * Holds the global holders of every table descriptor and builds the whole set in
 * CSelfTablesKelda::Init. Building runs in four passes that must keep their order. First each
 * descriptor is created into its holder and its sub-tables are registered; then every Init runs so
 * the fields exist; then key fields are linked to detail columns in the database; last, the
 * caption lookups used by backup, restore and exchange are installed. A nonzero registerOnly only
 * registers the set object and creates nothing. KeldaTables hands out the 24 descriptors in a
 * fixed order, and that order decides which descriptor answers for a shared SQL table.
 */
#include "table_set.h"

#include "framework/core/table/cx_database.h"
#include "framework/core/table/table_captions.h"

CxObj<CxTable_ClientData*> g_pClientDataTable;
CxObj<CxTable_ClientDataChanges*> g_pClientDataChangesTable;
CxObj<CxTable_RiskBehavior*> g_pRiskBehaviorTable;
CxObj<CxTable_DrugUseData*> g_pDrugUseDataTable;
CxObj<CxTable_SocialStatus*> g_pSocialStatusTable;
CxObj<CxTable_HealthStatus*> g_pHealthStatusTable;
CxObj<CxTable_TrainingList*> g_pTrainingListTable;
CxObj<CxTable_TrainingsSubData*> g_pTrainingsSubDataTable;
CxObj<CxTable_DailyReport*> g_pDailyReportTable;
CxObj<CxTable_DailyVisitsSubHDR*> g_pDailyVisitsSubHDRTable;
CxObj<CxTable_DailyRedirects*> g_pDailyRedirectsTable;
CxObj<CxTable_DailyVisits*> g_pDailyVisitsTable;
CxObj<CxTable_Dir*> g_pDirTable;
CxObj<CxTable_WorkPlace*> g_pWorkPlaceTable;
CxObj<CxTable_Materials*> g_pMaterialsTable;
CxObj<CxTable_Workers*> g_pWorkersTable;
CxObj<CxTable_DrugList*> g_pDrugListTable;
CxObj<CxTable_Trainings*> g_pTrainingsTable;
CxObj<CxTable_MatGroups*> g_pMatGroupsTable;
CxObj<CxTable_MatPack*> g_pMatPackTable;
CxObj<CxTable_Donors*> g_pDonorsTable;
CxObj<CxTable_StrToID*> g_pStrToIDTable;
CxObj<CxTable_Towns*> g_pTownsTable;
CxObj<CxTable_OrgInf*> g_pOrgInfTable;

CSelfTablesKelda g_SelfTablesKelda;

namespace {
// Attaches a fresh descriptor to its holder, marks it base and shared, and returns it so the call
// can be chained; the towns descriptor is the one created without this helper, so it lacks
// ATTR_SHARED.
template <class T> T* Create(CxObj<T*>& holder) {
    T* table = holder.Attach(new T);
    table->SetFlags(ATTR_BASE, ATTR_SHARED, -1);
    return table;
}

// The client table lists each dated history table twice (the newest row, then
// every row of the client).
void AddHistory(CxTable* history) {
    // Registration order fixes the client table's sub-table indexes: for the first history table,
    // the nLastLinkID entry is index 0 and the nClientID entry index 1. Four AddHistory calls plus
    // health status give nine entries.
    g_pClientDataTable->RegisterSubTable(history,
                                         QStringLiteral("{MAINTABLE}.ROWID={TABLE}.nLastLinkID"));
    g_pClientDataTable->RegisterSubTable(history,
                                         QStringLiteral("{MAINTABLE}.ROWID={TABLE}.nClientID"));
}

// Finds the detail column by name, so it can only run after the detail's Init has registered that
// column.
void Link(CxTable* master, CxTable* detail, const char* column) {
    g_pDatabase->LinkData(master->GetKeyField(), detail->FindField(QString::fromLatin1(column)),
                          FKMODE_DEFAULT);
}
} // namespace

void CSelfTablesKelda::Init(int registerOnly) {
    // This branch returns before any holder is filled, so KeldaTables stays empty.
    if (registerOnly) {
        CGlobalRegisterObject::RegisterObject(this, SELFREG_TABLES, 0);
        return;
    }

    // Besides base and shared, only the client descriptor gets ATTR_CLIENTS.
    Create(g_pClientDataTable)->SetFlags(ATTR_CLIENTS, -1);
    AddHistory(Create(g_pClientDataChangesTable));
    AddHistory(Create(g_pRiskBehaviorTable));
    AddHistory(Create(g_pDrugUseDataTable));
    AddHistory(Create(g_pSocialStatusTable));
    g_pClientDataTable->RegisterSubTable(Create(g_pHealthStatusTable),
                                         QStringLiteral("{MAINTABLE}.ROWID={TABLE}.nClientID"));
    // A training's participants are part of it: they go when it is deleted,
    // where a client in the training still keeps the client from going.
    Create(g_pTrainingListTable)
        ->RegisterSubTable(Create(g_pTrainingsSubDataTable),
                           QStringLiteral("{MAINTABLE}.ROWID={TABLE}.nTrainingID"));
    Create(g_pDailyReportTable);
    Create(g_pDailyVisitsSubHDRTable);
    Create(g_pDailyRedirectsTable);
    Create(g_pDailyVisitsTable);
    Create(g_pDirTable);
    Create(g_pWorkPlaceTable);
    Create(g_pMaterialsTable);
    Create(g_pWorkersTable);
    Create(g_pDrugListTable);
    Create(g_pTrainingsTable);
    Create(g_pMatGroupsTable);
    Create(g_pMatPackTable);
    Create(g_pDonorsTable);
    Create(g_pStrToIDTable);
    // The towns are not exchanged with other organisations.
    g_pTownsTable.Attach(new CxTable_Towns)->SetFlags(ATTR_BASE, -1);
    Create(g_pOrgInfTable);

    // Every descriptor exists before the first Init: lookups and joins take
    // the referenced descriptor from its holder.
    g_pClientDataTable->Init();
    g_pClientDataChangesTable->Init();
    g_pRiskBehaviorTable->Init();
    g_pDrugUseDataTable->Init();
    g_pSocialStatusTable->Init();
    g_pHealthStatusTable->Init();
    g_pTrainingListTable->Init();
    g_pTrainingsSubDataTable->Init();
    g_pDailyReportTable->Init();
    g_pDailyVisitsSubHDRTable->Init();
    g_pDailyRedirectsTable->Init();
    g_pDailyVisitsTable->Init();
    g_pDirTable->Init();
    g_pWorkPlaceTable->Init();
    g_pMaterialsTable->Init();
    g_pWorkersTable->Init();
    g_pDrugListTable->Init();
    g_pTrainingsTable->Init();
    g_pMatGroupsTable->Init();
    g_pMatPackTable->Init();
    g_pDonorsTable->Init();
    g_pStrToIDTable->Init();
    g_pTownsTable->Init();
    g_pOrgInfTable->Init();

    // The 31 calls below append after the folder links that AddFolders made during Init. Each call
    // links a master's key field to a named column of the detail. A detail may be linked from
    // several masters, or several times from one master, as daily reports are from the workers
    // through three columns.
    Link(g_pClientDataTable, g_pClientDataChangesTable, "nLastLinkID");
    Link(g_pWorkersTable, g_pClientDataTable, "nSocRab");
    Link(g_pOrgInfTable, g_pClientDataTable, "nRegionDataID");
    Link(g_pClientDataTable, g_pClientDataChangesTable, "nClientID");
    Link(g_pClientDataTable, g_pRiskBehaviorTable, "nLastLinkID");
    Link(g_pClientDataTable, g_pRiskBehaviorTable, "nClientID");
    Link(g_pDrugListTable, g_pDrugUseDataTable, "nBasicDrug");
    Link(g_pDrugListTable, g_pDrugUseDataTable, "nSecondaryDrug");
    Link(g_pDonorsTable, g_pDrugUseDataTable, "nDonorID");
    Link(g_pClientDataTable, g_pDrugUseDataTable, "nLastLinkID");
    Link(g_pClientDataTable, g_pDrugUseDataTable, "nClientID");
    Link(g_pClientDataTable, g_pSocialStatusTable, "nLastLinkID");
    Link(g_pClientDataTable, g_pSocialStatusTable, "nClientID");
    Link(g_pClientDataTable, g_pHealthStatusTable, "nClientID");
    Link(g_pTrainingsTable, g_pTrainingListTable, "nTopicID");
    Link(g_pDonorsTable, g_pTrainingListTable, "nDonorID");
    Link(g_pOrgInfTable, g_pTrainingListTable, "nRegionDataID");
    Link(g_pTrainingListTable, g_pTrainingsSubDataTable, "nTrainingID");
    Link(g_pClientDataTable, g_pTrainingsSubDataTable, "nClientID");
    Link(g_pWorkersTable, g_pDailyReportTable, "nWorker1");
    Link(g_pWorkersTable, g_pDailyReportTable, "nWorker2");
    Link(g_pWorkersTable, g_pDailyReportTable, "nWorker3");
    Link(g_pWorkPlaceTable, g_pDailyReportTable, "nWorkPlace");
    Link(g_pOrgInfTable, g_pDailyReportTable, "nRegionDataID");
    Link(g_pMaterialsTable, g_pDailyVisitsSubHDRTable, "nKeyFirst");
    Link(g_pMaterialsTable, g_pDailyRedirectsTable, "nItem");
    Link(g_pDailyReportTable, g_pDailyRedirectsTable, "nReportID");
    Link(g_pClientDataTable, g_pDailyVisitsTable, "nClientID");
    Link(g_pMaterialsTable, g_pDailyVisitsTable, "nItem");
    Link(g_pDailyReportTable, g_pDailyVisitsTable, "nReportID");
    Link(g_pOrgInfTable, g_pStrToIDTable, "nRegionDataID");

    // Backup, restore and exchange name a table by its caption; the shared
    // "dir" table reads as its first descriptor, the directories as a whole.
    SetTableCaptionLookup([](const QString& sqlTable) {
        for (const CxTable* table : KeldaTables())
            if (table->GetSQLTable().compare(sqlTable, Qt::CaseInsensitive) == 0)
                return table->GetCaption();
        // With no match, or before the set is built (KeldaTables then being empty), the caption is
        // empty.
        return QString();
    });
    // A refusal of a value names its column as the forms caption it: the
    // first descriptor of the table that shows the column itself (not a
    // column of a joined table) names it.
    SetColumnCaptionLookup([](const QString& sqlTable, const QString& column) {
        // A field matches when its column is the bare name or the name behind '{TABLE}.', ignoring
        // case; for column nTown both 'nTown' and '{TABLE}.nTown' count.
        const QString own = QStringLiteral("{TABLE}.") + column;
        // A descriptor of the right table that lacks such a field does not end the search: the
        // next descriptor on the same SQL table is tried, so a column that only a filtered view
        // declares still gets a caption.
        for (const CxTable* table : KeldaTables()) {
            if (table->GetSQLTable().compare(sqlTable, Qt::CaseInsensitive) != 0)
                continue;
            for (const CxField* field : table->GetFields())
                if (field->GetColumn().compare(column, Qt::CaseInsensitive) == 0 ||
                    field->GetColumn().compare(own, Qt::CaseInsensitive) == 0)
                    return field->GetCaption();
        }
        return QString();
    });
}

// The order here is the search order of the caption lookups: CxTable_Dir stands before the seven
// filtered views on the same dir table.
QList<CxTable*> KeldaTables() {
    const QList<CxTable*> all{g_pClientDataTable,
                              g_pClientDataChangesTable,
                              g_pRiskBehaviorTable,
                              g_pDrugUseDataTable,
                              g_pSocialStatusTable,
                              g_pHealthStatusTable,
                              g_pTrainingListTable,
                              g_pTrainingsSubDataTable,
                              g_pDailyReportTable,
                              g_pDailyVisitsSubHDRTable,
                              g_pDailyRedirectsTable,
                              g_pDailyVisitsTable,
                              g_pDirTable,
                              g_pWorkPlaceTable,
                              g_pMaterialsTable,
                              g_pWorkersTable,
                              g_pDrugListTable,
                              g_pTrainingsTable,
                              g_pMatGroupsTable,
                              g_pMatPackTable,
                              g_pDonorsTable,
                              g_pStrToIDTable,
                              g_pTownsTable,
                              g_pOrgInfTable};
    // A single missing holder makes the whole list empty, which the tests and UseConfiguration
    // read as the set not being built.
    return all.contains(nullptr) ? QList<CxTable*>() : all;
}
