#pragma once
// The export for the accounting program: the user chooses the folder (the
// one chosen last time, at first "1cOut" in the documents folder), then one
// button writes the 17 files there (after building the report work tables
// the client file reads), with progress and a stop button, and opens the
// folder once every file was written (without a file manager the log says
// where they are); a file that could not be written is named in the log and
// the folder is not opened.
#include "framework/widgets/wizard/simple_wizard.h"

class CWizardFolderPane;
class CxSQL;

class CDBFOut : public CSimpleWizardDialog {
    Q_OBJECT
public:
    // sql null: the application's base connection.
    explicit CDBFOut(QWidget* parent = nullptr, CxSQL* sql = nullptr);

    // The files are written on a thread and a connection of their own.
    CxJobRun::Work MakeJob() override;
    void OnJobEnded(bool ok) override;
    CxSQL* JobConnection() const override { return m_sql; }
    QString GetSummary() const override;
    // The folder chosen on the first page.
    QString GetFolder() const;

    // The settings entry of the folder chosen last.
    static constexpr char kFolderSection[] = "Export";
    static constexpr char kFolderEntry[] = "AccountingFolder";

protected:
    void OnInitPages() override;

private:
    CxSQL* m_sql;
    CWizardFolderPane* m_folder = nullptr;
};
