/*
 * Gives the dialog one processor page whose overrides hand the job, its connection, title, summary
 * and run text back to the dialog, using the processor's defaults where the dialog's text is
 * empty; log calls reach that page once it is set.
 */
#include "simple_wizard.h"

#include "framework/core/sql_connection.h"

CSimpleWizardDialog::CSimpleWizardDialog(const QString& caption, const QString& title,
                                         const QString& description, QWidget* parent)
    : CWizardDlg(parent), m_caption(caption), m_title(title), m_description(description) {}

void CSimpleWizardDialog::OnInitPages() {
    SetProcessorPage(new CProcessor(this));
}

CxSQL* CSimpleWizardDialog::JobConnection() const {
    return g_pBaseSQLConnection.get();
}

void CSimpleWizardDialog::AddInfoMessage(const QString& text, int flag) {
    // Messages are dropped while no processor page is set.
    if (CWizardPaneProcessor* log = GetProcessorPage())
        log->AddInfoMessage(text, flag);
}

void CSimpleWizardDialog::AddWarning(const QString& text, int flag) {
    if (CWizardPaneProcessor* log = GetProcessorPage())
        log->AddWarning(text, flag);
}

CSimpleWizardDialog::CProcessor::CProcessor(CSimpleWizardDialog* wizard) : m_wizard(wizard) {}

QString CSimpleWizardDialog::CProcessor::GetPaneTitle() const {
    return m_wizard->GetTitle().isEmpty() ? CWizardPaneProcessor::GetPaneTitle()
                                          : m_wizard->GetTitle();
}

QString CSimpleWizardDialog::CProcessor::GetSummary() const {
    const QString summary = m_wizard->GetSummary();
    // The description leads only when no pages are registered and it is non-empty: description "A"
    // with summary "B" gives "A\n\nB", and with an empty summary just "A".
    if (!m_wizard->Pages().isEmpty() || m_wizard->GetDescription().isEmpty())
        return summary;
    return m_wizard->GetDescription() +
           (summary.isEmpty() ? QString() : QStringLiteral("\n\n") + summary);
}

QString CSimpleWizardDialog::CProcessor::GetRunText() const {
    return m_wizard->m_runText.isEmpty() ? CWizardPaneProcessor::GetRunText() : m_wizard->m_runText;
}
