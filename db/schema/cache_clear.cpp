#include "cache_clear.h"

#include "cache_tables.h"

CCacheClear::CCacheClear(CxSQL* sql) : m_sql(sql) {
    // Every table a work table is made from: the reports' data and the
    // clients' dated histories. The towns and organisations the reports
    // group by are read by each report as it runs, never kept in a work
    // table, so a change of them (the own organisation's card saved in the
    // settings) leaves the work tables and the next build stays warm.
    for (const char* table :
         {"dir", "dailyreport", "dailyvisits", "clientdata", "traininglist", "clientdatachanges",
          "drugusedata", "riskbehavior", "socialstatus", "healthstatus"})
        RequestForNotify(QStringLiteral("SQL"), QString::fromLatin1(table));
}

void CCacheClear::OnNotify(const QString&, const QString&) {
    DropCacheTables(m_sql);
}
