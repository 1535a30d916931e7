/*
 * Sets up the optimisation wizard. The constructor gives CSimpleWizardDialog the window's title,
 * heading and explanation, and picks the connection the job runs on. MakeJob returns the work the
 * wizard runs with that connection.
 */
#include "optimize_db_dialog.h"

#include "framework/core/maintenance/optimize_db.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

namespace {
constexpr CxTr Tr("COptimizeDBDlg");
} // namespace

COptimizeDBDlg::COptimizeDBDlg(CxSQL* sql, QWidget* parent)
    : CSimpleWizardDialog(
          Tr("Оптимизация базы данных"), Tr("Оптимизация базы данных"),
          Tr("Оптимизация перестраивает каждую таблицу базы данных: место, освободившееся после "
             "удалений, возвращается, а сервер получает свежие сведения о данных для быстрого "
             "выполнения запросов.\n\nНа большой базе данных оптимизация может занять несколько "
             "минут; другие пользователи в это время могут работать медленнее."),
          parent),
      m_sql(sql ? sql : g_pBaseSQLConnection.get()) {}

CxJobRun::Work COptimizeDBDlg::MakeJob() {
    return [](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
        // The engine writes what failed into the log itself.
        QString error;
        // The engine's error text stays in this local string, so a failure returns false without
        // passing a message on.
        if (!OptimizeDB(sql, progress, log, &error))
            return false;
        log->AddInfoMessage(Tr("Оптимизация завершена"), 1);
        return true;
    };
}
