#pragma once
// The pages of a wizard (CWizardDlg, wizard_dlg.h).
//
// CWizardPane is the base of every page: its title, whether the user may go
// on from it (IsValid), what it does when it comes into view and when the
// user leaves it forward, and the wizard's variables that pages share
// ("filename", ...).
//
// CWizardPanePreStart shows a text in the wizard's markup (below).
//
// CWizardPaneProcessor is the page that runs the wizard's job: before the
// run it shows a summary (what is about to happen); the run (MakeJob) writes
// its lines to the page's message log and its progress to the wizard (a
// CvProgress). The page is at once a CvRunLog and a CSQLWizardLog, so every
// engine of the framework and of the program takes it as its log as it is.
//
// The wizard's markup is HTML with three additions: a line break in the
// text is a line break on the page, <warning>...</warning> is a warning in
// red, and <h1> is the page's heading. It is the caller's: data that came
// from users or from other installations must be escaped (toHtmlEscaped)
// before they go into it. Log lines are plain text, shown as they
// are; "[bold]...[/bold]" marks bold words.
#include "framework/core/exchange/wizard_log.h"
#include "framework/core/job_run.h"
#include "framework/core/run_log.h"

#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

class CWizardDlg;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTextBrowser;
class QTimer;

// The HTML of a text in the wizard's markup.
QString CxWizardMarkupToHtml(const QString& markup);
// The HTML of one log line: the text escaped, "[bold]" marks kept as bold.
QString CxWizardLogLineToHtml(const QString& text);

class CWizardPane : public QWidget {
    Q_OBJECT
public:
    explicit CWizardPane(QWidget* parent = nullptr);

    // The title the wizard shows above the page.
    virtual QString GetPaneTitle() const;
    // Whether the user may go on from this page (the "Далее" button; on the
    // processor page "Выполнить"); a page whose answer changes calls
    // UpdateButtons.
    virtual bool IsValid() const { return true; }
    // The page came into view.
    virtual void OnSetActive() {}
    // The user goes on from the page; false keeps the page (it has told the
    // user why).
    virtual bool OnKillActive() { return true; }

    // The wizard that holds the page; null before it was registered.
    CWizardDlg* GetParent() const { return m_wizard; }
    // The wizard's variables (empty default when the page has no wizard).
    QVariant GetVar(const QString& name, const QVariant& defaultValue = QVariant()) const;
    void SetVar(const QString& name, const QVariant& value);
    // Asks the wizard to look at IsValid again.
    void UpdateButtons();

private:
    friend class CWizardDlg;
    CWizardDlg* m_wizard = nullptr;
};

class CWizardPanePreStart : public CWizardPane {
    Q_OBJECT
public:
    // markup: the page's text in the wizard's markup.
    explicit CWizardPanePreStart(const QString& markup = QString(), QWidget* parent = nullptr);

    QString GetPaneTitle() const override;
    void SetText(const QString& markup);

private:
    QTextBrowser* m_text;
};

class CWizardPaneProcessor : public CWizardPane, public CvRunLog, public CSQLWizardLog {
    Q_OBJECT
public:
    explicit CWizardPaneProcessor(QWidget* parent = nullptr);

    QString GetPaneTitle() const override;
    // The answer of a run with no job to start (MakeJob answers none: the
    // sheet loading with no file left to read), on the window's thread at
    // once: true when that is success. It may write to the log; it runs
    // nothing long, since nothing lets the window answer meanwhile. Pages
    // whose run is always a job leave it: such a run never comes here.
    virtual bool Process() { return false; }
    // A job that runs off the window's thread instead of Process: asked on
    // the window's thread when the user starts it, it takes from the pages
    // and the program what it needs and answers the work, which then runs on
    // a thread of its own over a connection of its own (CxJobRun) while the
    // window shows its progress and log; the user's stop ends its statement
    // on the server. Empty (the default): Process answers at once.
    virtual CxJobRun::Work MakeJob() { return {}; }
    // A job of more than one step: asked on the window's thread once a step
    // has ended, with its answer in ok and error (no step runs then, so none
    // holds a transaction or a lock, and the page may ask the user), it
    // answers the next step's work, made as MakeJob makes the first, or
    // nothing when the job is done, its answer then left in ok and error.
    virtual CxJobRun::Work NextJob(bool* ok, QString* error) {
        static_cast<void>(ok);
        static_cast<void>(error);
        return {};
    }
    // The connection the job's own is cloned from: the base connection
    // unless the page says otherwise.
    virtual CxSQL* JobConnection() const;
    // On the window's thread once the job has ended (ok: it succeeded), before
    // the wizard shows the outcome: what the job leaves to the window (opening
    // a folder, remembering a choice).
    virtual void OnJobEnded(bool ok) { static_cast<void>(ok); }
    // What the page says before the run, in the wizard's markup.
    virtual QString GetSummary() const { return m_summary; }
    void SetSummary(const QString& markup);
    // The text of the button that starts the run ("Выполнить").
    virtual QString GetRunText() const;
    // A run that replaces what the user cannot get back (the whole database):
    // its button is never the default one and the page opens with the focus
    // on "Отмена", so Enter pressed once too often does not start it.
    virtual bool IsDestructive() const { return false; }
    // The page says what a stop left (a database unchanged): closing the
    // wizard (or Escape) while the job runs stops it and keeps the wizard
    // open on that until the user closes it, never closing it unseen.
    virtual bool StaysOnStop() const { return false; }

    // The log. Information: flag 1 starts a line of its own, 0 continues the
    // last line. Warnings: flag 1 a warning, 0 an error; each on its line.
    // It keeps every line: the first lines of a long job (what a merge did
    // first) are as much its story as the last.
    void AddInfoMessage(const QString& text, int flag = 1) override;
    void AddWarning(const QString& text, int flag = 1) override;
    // The log as plain text, one line per line.
    QString GetLogText() const;
    int WarningCount() const { return m_warnings; }
    int ErrorCount() const { return m_errors; }
    QPlainTextEdit* LogView() const { return m_log; }
    // The most lines the log puts into its view at a time: a burst of them
    // goes in shares, the window answering between two.
    static constexpr qsizetype kLogLinesPerShare = 250;

    void OnSetActive() override;

private:
    friend class CWizardDlg;
    enum class LineKind { Info, Warning, Error };
    void Append(const QString& text, LineKind kind, bool newLine);
    // Puts up to that many waiting lines into the view (-1: all of them).
    void Flush(qsizetype lines) const;
    // Before the run: the summary; from the run on: progress and log.
    void ShowRun(bool running);
    // The bar at value of maximum (0: a phase of unknown length, busy).
    void SetBar(int maximum, int value);
    // While the job runs, a step that has not moved for a while shows a busy
    // bar and how long it has taken; the next move brings the bar back.
    void ShowQuiet();

    QString m_summary;
    QTextBrowser* m_summaryView;
    QWidget* m_runArea;
    QLabel* m_caption;
    QProgressBar* m_bar;
    QLabel* m_status;
    QPlainTextEdit* m_log;
    // Lines not yet in the view, and the look that puts them there.
    struct PendingLine {
        QString text;
        LineKind kind;
        bool newLine;
    };
    mutable QList<PendingLine> m_pending;
    QTimer* m_flush;
    QTimer* m_quiet;
    QElapsedTimer m_sinceMove;
    int m_barMax = 0;
    int m_barValue = 0;
    bool m_busy = false;
    // The line before the step went quiet, and what the quiet step shows.
    QString m_quietBase;
    QString m_quietText;
    int m_warnings = 0;
    int m_errors = 0;
};
