/*
 * Wraps the run's period and work tables for the report fields; each helper answers an SQL name or
 * clause, or adds a join.
 */
#include "field_support.h"

#include "framework/core/select/simple_select.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "reports/base/core/rep_base_data.h"

namespace RepFieldSupport {

// SQL BETWEEN includes both ends, so dates equal to From or To count as within the period.
QString InPeriod(const QString& column, CRepBaseData* run) {
    return column + QStringLiteral(" BETWEEN ") + DateSQL(run->From()) + QStringLiteral(" AND ") +
           DateSQL(run->To());
}

QString SummaryTable(CRepBaseData* run) {
    return run->PrepareSummaryTable();
}

// The snapshot is taken at the run's To date, which makes D the clients' state at the period's
// end.
QString StateTable(CSimpleSelect& select, CRepBaseData* run) {
    return run->PrepareSnapshotTables(&select, run->To());
}

void JoinFirstPoint(CSimpleSelect& select, CRepBaseData* run) {
    select.Join(QStringLiteral("LEFT"), QStringLiteral("dir AS FirstWorkplace"),
                QStringLiteral("FirstWorkplace.ROWID=") + StateTable(select, run) +
                    QStringLiteral(".nFirstWorkplace AND NOT FirstWorkplace.bIsFolder AND "
                                   "FirstWorkplace.nDirType=1"));
}

QString ClientTable(CSimpleSelect& select, CRepBaseData* run) {
    return run->JoinClientTable(&select);
}
} // namespace RepFieldSupport
