#pragma once
// A wizard for one job: by default a single page that says what the job
// does (title, description and GetSummary) with the button that starts it,
// then its progress and log. A wizard that wants a start page first
// registers its own pages in OnInitPages (CPreStart, then CProcessor).
//
//   class CMyJob : public CSimpleWizardDialog {
//   public:
//       CMyJob() : CSimpleWizardDialog("Оптимизация", "Оптимизация базы данных",
//                                      "Таблицы будут перестроены.") {}
//       CxJobRun::Work MakeJob() override {   // runs on a thread of its own
//           return [](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString* error) {
//               return OptimizeDB(sql, progress, log, error);
//           };
//       }
//   };
#include "wizard_dlg.h"
#include "wizard_pane.h"

class CSimpleWizardDialog : public CWizardDlg {
    Q_OBJECT
public:
    // caption: the window's title; title and description: what the first
    // page says, the description in the wizard's markup (wizard_pane.h).
    CSimpleWizardDialog(const QString& caption, const QString& title, const QString& description,
                        QWidget* parent = nullptr);

    QString GetWizardTitle() const override { return m_caption; }
    // The job, answered in MakeJob (CWizardPaneProcessor::MakeJob,
    // OnJobEnded); Process answers a run with no job at once
    // (CWizardPaneProcessor::Process).
    virtual bool Process() { return false; }
    virtual CxJobRun::Work MakeJob() { return {}; }
    virtual void OnJobEnded(bool ok) { static_cast<void>(ok); }
    // The connection the job's own is cloned from (the base connection).
    virtual CxSQL* JobConnection() const;
    // Said on the processor page before the run (wizard markup); by default
    // nothing beyond the title and description.
    virtual QString GetSummary() const { return QString(); }
    // The text of the button that starts the job ("Выполнить").
    void SetRunText(const QString& text) { m_runText = text; }

    // The processor page's log.
    void AddInfoMessage(const QString& text, int flag = 1);
    void AddWarning(const QString& text, int flag = 1);
    CWizardPaneProcessor* Log() const { return GetProcessorPage(); }

    const QString& GetTitle() const { return m_title; }
    const QString& GetDescription() const { return m_description; }

    // A start page with a text in the wizard's markup.
    class CPreStart : public CWizardPanePreStart {
    public:
        using CWizardPanePreStart::CWizardPanePreStart;
    };
    // The page that runs the wizard's job, titled with the wizard's
    // title. On its own (no page before it) it shows the description above
    // the summary.
    class CProcessor : public CWizardPaneProcessor {
    public:
        explicit CProcessor(CSimpleWizardDialog* wizard);
        bool Process() override { return m_wizard->Process(); }
        CxJobRun::Work MakeJob() override { return m_wizard->MakeJob(); }
        void OnJobEnded(bool ok) override { m_wizard->OnJobEnded(ok); }
        CxSQL* JobConnection() const override { return m_wizard->JobConnection(); }
        QString GetPaneTitle() const override;
        QString GetSummary() const override;
        QString GetRunText() const override;

    private:
        CSimpleWizardDialog* m_wizard;
    };

protected:
    void OnInitPages() override;

private:
    QString m_caption;
    QString m_title;
    QString m_description;
    QString m_runText;
};
