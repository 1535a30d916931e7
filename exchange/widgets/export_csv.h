#pragma once
// The export for analytics programs: the user chooses the folder (the one
// chosen last time, at first "Kelda2-CSV" in the documents folder), then the
// client register, its histories, three directories and the visits by
// material group are written there as ";"-separated files with caption
// files; the folder opens once every file was written (without a file
// manager the log says where they are). The export runs off the window's
// thread on a connection of its own; stopped or failed, it leaves the files
// of the export before it.
#include "framework/widgets/wizard/simple_wizard.h"

class CWizardFolderPane;
class CxSQL;

class CExportCSV : public CSimpleWizardDialog {
    Q_OBJECT
public:
    // sql null: the application's base connection.
    explicit CExportCSV(QWidget* parent = nullptr, CxSQL* sql = nullptr);

    CxJobRun::Work MakeJob() override;
    void OnJobEnded(bool ok) override;
    CxSQL* JobConnection() const override { return m_sql; }
    QString GetSummary() const override;
    // The folder chosen on the first page.
    QString GetFolder() const;

    // The settings entry of the folder chosen last.
    static constexpr char kFolderSection[] = "Export";
    static constexpr char kFolderEntry[] = "AnalyticsFolder";

protected:
    void OnInitPages() override;

private:
    CxSQL* m_sql;
    CWizardFolderPane* m_folder = nullptr;
};
