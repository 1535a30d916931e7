/*
 * Runs a report's statements on the run's connection, turning a cancel or a failed statement into
 * CRepError.
 */
#include "report_sql.h"

#include "framework/core/progress.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"
#include "reports/base/core/rep_base_data.h"

namespace ReportSQL {
CxResult Query(CRepBaseData* run, const QString& sql) {
    // Checked before each statement, so a cancel ends the build at the next one; a run without
    // progress never stops here.
    if (run->GetProgress() && run->GetProgress()->IsCancelled())
        throw CRepError{CxTr()("Формирование отчета прервано пользователем", "msgReportCancelled"),
                        true};
    CxResult result = run->GetSQL()->Execute(sql);
    if (!result.isValid())
        throw CRepError{ReportStatementFailureHTML(run->GetSQL(), result.Error())};
    // One dot per statement that succeeded.
    run->AddProgressDot();
    return result;
}

QString ShownDate(const QDate& date) {
    return DateToText(date);
}
} // namespace ReportSQL
