/*
 * Runs the export for analytics programs with the same wizard pattern. There is a folder page
 * whose text is WizardInfo plus a prompt, an HTML summary, and a job in which CAnalyticsExport
 * writes the tables into the chosen folder. The exporter is made on the dialog with m_sql and
 * shared into the job. There its connection is switched to the job's, after the session is set to
 * read committed. After the job, a success remembers and opens the folder. A failure calls
 * RemoveEmptyLevels on the pane, whose NoteMissingLevels ran before the job started.
 */
#include "export_csv.h"

#include "exchange/core/analytics_export.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/wizard/wizard_file_pane.h"

#include <QDir>
#include <memory>

namespace {
// Tr has no default context here, so every call names its own key as the second argument.
constexpr CxTr Tr;

// What the wizard does, as plain text.
QString WizardInfo() {
    return Tr(QStringLiteral("Данный помощник формирует набор таблиц для загрузки в программы "
                             "аналитики. Данные проходят предварительную обработку.\nФормат "
                             "полученных таблиц: csv с разделителем ';'"),
              QStringLiteral("msgExportWizardInfo"));
}
} // namespace

// The intro gets WizardInfo escaped for HTML; the folder page in OnInitPages gets the same text
// unescaped, followed by the prompt.
CExportCSV::CExportCSV(QWidget* parent, CxSQL* sql)
    : CSimpleWizardDialog(
          Tr(QStringLiteral("Экспорт данных в CSV"), QStringLiteral("msgExportCSV")),
          Tr(QStringLiteral("Экспорт данных в CSV"), QStringLiteral("msgExportCSV")),
          WizardInfo().toHtmlEscaped(), parent),
      m_sql(sql ? sql : g_pBaseSQLConnection.get()) {
    SetRunText(Tr(QStringLiteral("Экспортировать"), QStringLiteral("msgExportiovat")));
}

void CExportCSV::OnInitPages() {
    m_folder = new CWizardFolderPane(
        Tr(QStringLiteral("Папка экспорта"), QStringLiteral("CExportCSV::OnInitPages")),
        WizardInfo() + QStringLiteral("\n\n") +
            Tr(QStringLiteral("Выберите папку для файлов:"),
               QStringLiteral("CExportCSV::OnInitPages")),
        QLatin1String(kFolderSection), QLatin1String(kFolderEntry),
        CAnalyticsExport::DefaultFolder());
    RegisterPage(m_folder);
    CSimpleWizardDialog::OnInitPages();
}

QString CExportCSV::GetFolder() const {
    return m_folder ? m_folder->Folder() : QString();
}

QString CExportCSV::GetSummary() const {
    return Tr(QStringLiteral("Таблицы будут записаны в папку:"),
              QStringLiteral("CExportCSV::GetSummary")) +
           QStringLiteral("\n<b>") + QDir::toNativeSeparators(GetFolder()).toHtmlEscaped() +
           QStringLiteral("</b>\n\n") +
           Tr(QStringLiteral("Файлы прежнего экспорта с теми же именами будут заменены. Папка "
                             "откроется, когда будут записаны все файлы."),
              QStringLiteral("CExportCSV::GetSummary"));
}

CxJobRun::Work CExportCSV::MakeJob() {
    const QString folder = GetFolder();
    m_folder->NoteMissingLevels();
    AddInfoMessage(Tr(QStringLiteral("Папка экспорта: "), QStringLiteral("CExportCSV::Process")) +
                   QDir::toNativeSeparators(folder));
    // Made here: it reads the configuration, which is the window's.
    auto exporter = std::make_shared<CAnalyticsExport>(m_sql);
    return [exporter, folder](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
        // Read committed, the export's statements lock no row that a daily
        // report saved meanwhile would wait for.
        static_cast<void>(
            sql->Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")));
        // The SET's result is discarded above, so a failed SET does not stop the export. SetSQL
        // then moves the exporter off the dialog's connection onto the job's sql for the run.
        exporter->SetSQL(sql);
        // The exporter has told its failure in the log.
        if (!exporter->Run(folder, progress, log, nullptr)) {
            // The files are put in place together at the end: none was.
            if (progress->IsCancelled())
                log->AddInfoMessage(Tr(QStringLiteral("Файлы экспорта не записаны."),
                                       QStringLiteral("CExportCSV::Process")),
                                    1);
            return false;
        }
        log->AddInfoMessage(
            Tr(QStringLiteral("Все файлы записаны."), QStringLiteral("CExportCSV::Process")), 1);
        return true;
    };
}

void CExportCSV::OnJobEnded(bool ok) {
    // A failed or stopped run returns early, so the folder is neither remembered nor opened.
    if (!ok) {
        m_folder->RemoveEmptyLevels();
        return;
    }
    m_folder->Remember();
    m_folder->OpenFolder(Log());
}
