/*
 * Runs the export for the accounting program as a wizard: one folder page, an HTML summary, then a
 * job in which CAccountingExport writes the files into the chosen folder on the connection
 * JobConnection returns. The exporter gets a callback that builds the work tables with
 * CFastTables; BuilderProgress forwards that builder's texts onto the export's progress and takes
 * its stop from it. The pane's NoteMissingLevels runs before the job. Afterwards a success
 * remembers and opens the folder, and a failure calls RemoveEmptyLevels.
 */
#include "dbf_out.h"

#include "exchange/core/accounting_export.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/wizard/wizard_file_pane.h"
#include "reports/base/core/fast_tables.h"

#include <QDir>

namespace {
constexpr CxTr Tr("CDBFOut");

// The work tables are one step of the export: their builder's phases show
// as the line under the bar, and the export's stop stops them too.
class BuilderProgress : public CvProgress {
public:
    // Borrows the export's progress without owning it; the adapter is made on the stack inside the
    // builder callback and ends with it.
    explicit BuilderProgress(CvProgress* progress) : m_progress(progress) {}
    void BeginProgress(const QString& title, int) override { Show(title); }
    void SetRange(int, const QString& caption) override { Show(caption); }
    void Step(const QString& text, int) override { Show(text); }
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return m_progress->IsCancelled(); }

private:
    // Ranges and counts from the builder are dropped. Each non-empty text becomes one Step with 0,
    // and an empty one leaves the current line as it was.
    void Show(const QString& text) {
        if (!text.isEmpty())
            m_progress->Step(text, 0);
    }
    CvProgress* m_progress;
};
} // namespace

CDBFOut::CDBFOut(QWidget* parent, CxSQL* sql)
    : CSimpleWizardDialog(Tr("Выгрузка в DBF"), Tr("Выгрузка в DBF"), QString(), parent),
      m_sql(sql ? sql : g_pBaseSQLConnection.get()) {
    SetRunText(Tr("Выгрузить"));
}

void CDBFOut::OnInitPages() {
    m_folder = new CWizardFolderPane(
        Tr("Папка выгрузки"),
        Tr("Справочники, клиенты и визиты выгружаются для бухгалтерской программы в 17 "
           "текстовых файлов CSV, не в файлы DBF: значения через запятую, текст в кодировке "
           "Windows-1251.\n\nВыберите папку для файлов:"),
        QLatin1String(kFolderSection), QLatin1String(kFolderEntry),
        CAccountingExport::DefaultFolder());
    RegisterPage(m_folder);
    CSimpleWizardDialog::OnInitPages();
}

QString CDBFOut::GetFolder() const {
    // Null until OnInitPages has made the pane, so an earlier call gives an empty folder.
    return m_folder ? m_folder->Folder() : QString();
}

QString CDBFOut::GetSummary() const {
    return Tr("Справочники, клиенты и визиты будут выгружены для бухгалтерской программы в "
              "17 файлов CSV в папку:") +
           QStringLiteral("\n<b>") + QDir::toNativeSeparators(GetFolder()).toHtmlEscaped() +
           QStringLiteral("</b>\n\n") +
           Tr("Файлы прежней выгрузки будут заменены. Папка откроется, когда будут записаны все "
              "файлы.");
}

CxJobRun::Work CDBFOut::MakeJob() {
    // The folder is read once on the dialog and captured by value, so the job holds no pointer to
    // the dialog or its pane.
    const QString folder = GetFolder();
    m_folder->NoteMissingLevels();
    AddInfoMessage(Tr("Папка выгрузки: ") + QDir::toNativeSeparators(folder));
    return [folder](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
        CAccountingExport exporter(sql);
        exporter.SetWorkTablesBuilder([sql, progress](QString* error) {
            BuilderProgress phases(progress);
            return CFastTables(sql).Process(&phases, error);
        });
        QStringList failures;
        if (!exporter.Run(folder, progress, log, &failures)) {
            // A stop has said that the folder stayed as it was.
            if (!progress->IsCancelled())
                log->AddWarning(Tr("Выгрузка не завершена: папка не открывается, пока не "
                                   "записаны все файлы."),
                                0);
            return false;
        }
        log->AddInfoMessage(Tr("Все файлы записаны."), 1);
        return true;
    };
}

void CDBFOut::OnJobEnded(bool ok) {
    if (!ok) {
        // A failed or stopped run returns early, so the folder is neither remembered nor opened.
        m_folder->RemoveEmptyLevels();
        return;
    }
    m_folder->Remember();
    // Only a complete set goes to the accounting program.
    m_folder->OpenFolder(Log());
}
