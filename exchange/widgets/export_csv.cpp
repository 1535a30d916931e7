#include "export_csv.h"

#include "exchange/core/analytics_export.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/wizard/wizard_file_pane.h"

#include <QDir>

namespace {
constexpr CxTr Tr;

// What the wizard does, as plain text.
QString WizardInfo() {
    return Tr(QStringLiteral("Данный помощник формирует набор таблиц для загрузки в программы "
                             "аналитики. Данные проходят предварительную обработку.\nФормат "
                             "полученных таблиц: csv с разделителем ';'"),
              QStringLiteral("msgExportWizardInfo"));
}
} // namespace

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

bool CExportCSV::Process() {
    const QString folder = GetFolder();
    AddInfoMessage(Tr(QStringLiteral("Папка экспорта: "), QStringLiteral("CExportCSV::Process")) +
                   QDir::toNativeSeparators(folder));
    CAnalyticsExport exporter(m_sql);
    QString error;
    if (!exporter.Run(folder, this, Log(), &error))
        return false;
    AddInfoMessage(
        Tr(QStringLiteral("Все файлы записаны."), QStringLiteral("CExportCSV::Process")));
    m_folder->Remember();
    m_folder->OpenFolder(Log());
    return true;
}
