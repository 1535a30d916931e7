#pragma once
// A wizard: pages one after the other ("< Назад", "Далее >"), ending on the
// processor page, whose job the user starts ("Выполнить") and whose log and
// progress show while it runs ("Отмена" then asks the job to stop); at the
// end "Готово" closes the wizard.
//
// How to make one:
//   class CMyWizard : public CWizardDlg {
//       QString GetWizardTitle() const override { return "Загрузка"; }
//       void OnInitPages() override {
//           RegisterPage(new CMyStartPage);       // pages in order
//           SetProcessorPage(new CMyProcessor);   // the last page, runs the job
//       }
//   };
//   CMyWizard wizard(parent);
//   wizard.DoModal();
// For a job without pages of its own, CSimpleWizardDialog (simple_wizard.h)
// is shorter.
//
// A processor page's job runs off the window's thread (MakeJob): each of its
// steps is a CxJobRun, on a thread and a connection of its own, its progress
// and log lines coming to the page as queued notices, "Отмена" stopping its
// statement on the server. Run only starts it: the window's own loop goes on
// answering the user, and the wizard learns of the step's end by its
// finished() notice; no loop of the wizard's waits for it. A job that asks
// the user between its steps has the page answer the next step once the last
// has ended (NextJob), asking in between. Closing the wizard (or Escape)
// then asks whether to stop the job, and the wizard closes once the job has
// ended (or stays on how it ended: CWizardPaneProcessor::StaysOnStop). Closing the main window
// meanwhile asks the same (CloseWhenJobsEnded): every running job is stopped, its wizard closes
// once it has ended, and the main window after them, so nothing a job reads goes while it runs.
//
// The wizard is the CvProgress the job's notices reach: BeginProgress /
// SetRange / Step / EndProgress move the bar on the processor page,
// SetCountText writes the line under it, IsCancelled answers the user's
// "Отмена". A page with no job to run (MakeJob answers none: nothing to
// read) answers Process on the window's thread at once; nothing long runs
// there, and no loop of the wizard's lets the window's messages through.
// While any job runs the change watcher of the base connection waits, so
// nothing else runs statements on the connection between the job's own and
// no list reloads half way.
#include "framework/core/job_run.h"
#include "framework/core/progress.h"
#include "framework/widgets/dialog.h"

#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CWizardPane;
class CWizardPaneProcessor;
class QLabel;
class QPushButton;
class QStackedWidget;

class CWizardDlg : public CxDialog, public CvProgress {
    Q_OBJECT
public:
    explicit CWizardDlg(QWidget* parent = nullptr);
    ~CWizardDlg() override;

    // The wizard's title (the window's caption and the heading above the
    // pages).
    virtual QString GetWizardTitle() const;

    // Pages, registered in OnInitPages (which runs once, before the wizard
    // first shows). The wizard owns them.
    void RegisterPage(CWizardPane* page);
    // The page that runs the job; may change until the run starts (a page
    // that chooses the kind of job sets the processor that does it). A page
    // given here that was not registered is kept too.
    void SetProcessorPage(CWizardPaneProcessor* page);
    CWizardPaneProcessor* GetProcessorPage() const { return m_processor; }
    const QList<CWizardPane*>& Pages() const { return m_pages; }
    CWizardPane* CurrentPage() const { return m_current; }

    // An extra button at the left of the wizard's buttons.
    QPushButton* AddButton(const QString& text);

    // The variables that pages share.
    QVariant GetVar(const QString& name, const QVariant& defaultValue = QVariant()) const;
    void SetVar(const QString& name, const QVariant& value);

    // What the buttons do (callable by programs and tests alike).
    // "Далее >": the next page, or the processor page after the last one;
    // false when the current page is not valid or refuses to be left.
    bool Next();
    // "< Назад"; false on the first page and once the job has started.
    bool Back();
    // "Выполнить": starts the processor page's job once (not while the page
    // answers IsValid false); answers whether it started. A job of its own
    // thread runs on while the window answers: jobEnded() says when it has
    // ended, and then GetState() is Done and Succeeded() its answer.
    bool Run();
    // Asked when the user starts the job, before anything of it runs (work
    // that needs the program's other windows closed closes them here, once
    // the user has confirmed, not when the wizard opens): false leaves the
    // wizard on its page, as if the button had not been pressed.
    void SetBeforeRun(std::function<bool()> mayRun) { m_beforeRun = std::move(mayRun); }
    // "Отмена": stops the job while it runs, else closes the wizard.
    void Cancel();

    enum class State { Pages, Running, Done };
    State GetState() const { return m_state; }
    // After the run: whether the job succeeded (its own answer, even when the
    // user's stop came after the job's last look at it), and whether the
    // user asked it to stop.
    bool Succeeded() const { return m_succeeded; }
    bool WasCancelled() const { return m_cancelled; }
    // The user closed the wizard (by its title bar or Escape) while its job
    // ran, and it closed once the job had ended: the page that said how the
    // job ended was not seen. False when the program's end closed it.
    bool ClosedDuringJob() const { return m_closedDuringJob && !m_forProgramEnd; }
    // The program's end closed the wizard (its job stopped, if one ran).
    bool ClosedForProgramEnd() const { return m_forProgramEnd; }

    // The line under the progress bar.
    void SetCountText(const QString& text);

    // Looks at the current page's IsValid again.
    void UpdateButtons();

    // CvProgress
    void BeginProgress(const QString& title, int count) override;
    void SetRange(int count, const QString& caption) override;
    void Step(const QString& text = QString(), int steps = 1) override;
    void EndProgress(const QString& text = QString()) override;
    bool IsCancelled() const override { return m_cancelled; }

    // The buttons, for looking at their state.
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* FinishButton() const { return m_finish; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Escape: closes the wizard, while a job runs as closing it does.
    void reject() override;
    // Whether a job runs off the window's thread now.
    bool IsJobRunning() const { return m_job != nullptr; }
    // The program is to end (its main window closes): when no wizard runs a
    // job, true. Else false, after asking the user (over `parent`, once)
    // whether to stop the jobs: on «Да» each is stopped, its wizard closes
    // once it has ended, and `then` is called (queued) when the last has
    // closed. Once every job asked about has ended behind the question, it
    // goes, and the user is asked only whether to quit. A job of the window's
    // thread cannot wait for a question (it may be inside its transaction):
    // it is stopped without one. A workbook being written for `parent`
    // meanwhile is named in the same question and stopped on «Да» at once.
    static bool CloseWhenJobsEnded(QWidget* parent, std::function<void()> then);
    // The program is to end while `modal` stands over its main window: a
    // wizard whose job does not run (it ended, or never began) is closed
    // for the program's end (true); any other dialog stays (false).
    static bool CloseForProgramEnd(QWidget* modal);
    // Whether any wizard runs its job now.
    static bool AnyJobRunning();

signals:
    // The job has ended (ok: it succeeded); the page says how.
    void jobEnded(bool ok);

protected:
    virtual void OnInitPages() {}
    bool OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Show(CWizardPane* page);
    void AddToStack(CWizardPane* page);
    int Index(CWizardPane* page) const;
    void SetBar(int maximum, int value);
    // Puts the focus where the user goes on from the page.
    void FocusPage(CWizardPane* page);
    // Closing the wizard (its title bar, Escape) while the job runs: asks
    // whether to stop the job (a job of its own thread), stops it and closes
    // the wizard once it has ended.
    void StopOnClose();
    // Starts one step of the job off the window's thread, on a connection of
    // its own cloned from the page's JobConnection: its progress and log
    // lines come to the page, and "Отмена" stops its statement on the
    // server.
    void StartStep(CxJobRun::Work work);
    // A step has ended (its answer, with the reason in error when it gave
    // one): the next step starts (CWizardPaneProcessor::NextJob), or the job
    // has ended.
    void OnStepEnded(bool ok, const QString& error);
    // The job has ended with the answer ok: the page says how.
    void Finish(bool ok);
    // Takes a step's end that came while the user was asked.
    void TakeEndedMeanwhile();
    class WatcherHold;

    QList<CWizardPane*> m_pages;
    CWizardPaneProcessor* m_processor = nullptr;
    CWizardPane* m_current = nullptr;
    QVariantMap m_vars;
    std::function<bool()> m_beforeRun;
    State m_state = State::Pages;
    bool m_succeeded = false;
    bool m_cancelled = false;
    int m_barMax = 0;
    int m_barValue = 0;
    // The step of the job running now; the window's child.
    CxJobRun* m_job = nullptr;
    // The next step is answered and starts once the window's loop turns.
    bool m_stepPending = false;
    // Held from the start of the job to its end.
    std::unique_ptr<WatcherHold> m_watcher;
    // The user closed the wizard (or the program) during the job and chose
    // to stop it.
    bool m_closeAfterJob = false;
    bool m_closedDuringJob = false;
    // The program's end closes the wizard (CloseWhenJobsEnded), and what
    // follows once the last wizard it closes has closed; shared by them.
    bool m_forProgramEnd = false;
    std::shared_ptr<std::function<void()>> m_afterJobs;
    // The user is being asked whether to stop the job (closing the wizard
    // or the program), and how its step ended meanwhile.
    bool m_asking = false;
    std::optional<std::pair<bool, QString>> m_endedMeanwhile;

    QLabel* m_title;
    QLabel* m_paneTitle;
    QStackedWidget* m_stack;
    QWidget* m_extraButtons;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_run;
    QPushButton* m_finish;
    QPushButton* m_cancel;
};
