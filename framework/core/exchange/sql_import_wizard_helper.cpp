/*
 * Default bodies for the helper's non-pure operations: most pass the wizard's proposal through or
 * report nothing, QueryInsert runs the insert and counts rows taken in, and LoadTable names a
 * load's temporary table.
 */
#include "sql_import_wizard_helper.h"

#include "exchange_sql.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"

#include <algorithm>

// Returns the proposed expression unchanged, so a derived helper only needs to handle the columns
// it rewrites.
QString CSQLImportWizard_Helper::GetFieldExpression(const QString&, const QString&,
                                                    const QString& proposed) {
    return proposed;
}

bool CSQLImportWizard_Helper::QueryInsert(const QString& table, QString& select,
                                          const QString& insertHead, QString* error) {
    CxResult res = m_pSQL->Execute(insertHead + select);
    if (res.isValid()) {
        // A negative affected-row count is added as 0, so InsertedRows never decreases.
        m_inserted += std::max<qint64>(0, res.AffectedRows());
        return true;
    }
    if (error)
        *error = SQLStepFailureText(
            ExchangeSQL::DataStep(CxTr()("Не удалось записать в базу данные «{data}» из пакета.",
                                         "msgExchangeInsertFailed"),
                                  table),
            m_pSQL, res.Error());
    return false;
}

bool CSQLImportWizard_Helper::GetOrigins(QMap<int, QString>* origins, QString*) {
    // No origins means every row of the load counts as the sender's own.
    origins->clear();
    return true;
}

QString CSQLImportWizard_Helper::GetOriginRowExpression(const QString&, bool) const {
    return QString();
}

void CSQLImportWizard_Helper::FillTableMap(QHash<QString, int>&) {}

bool CSQLImportWizard_Helper::SaveLoadSnapshot(int, const CSQLExchangeAttributes&, int* loadId,
                                               QString*) {
    // loadId may be null; when it is given, it gets 0 because nothing is recorded.
    if (loadId)
        *loadId = 0;
    return true;
}

QString CSQLImportWizard_Helper::LoadTable(const QString& table) const {
    // The prefix is joined before quoting, so prefix "__load__" and table "dir" give the quoted
    // "__load__dir".
    return SafeSQLName(m_loadPrefix + table);
}
