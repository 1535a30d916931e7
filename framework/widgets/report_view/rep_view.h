#pragma once
// The view of a report window: the report's parameters on the left (the
// derived view puts its controls there), the buttons "Формировать" and
// "Новое окно" below them, and the result on the right, an HTML pane with
// the commands to save the page as a file that any browser opens, to print
// it and to write it to PDF. The pane is a browser engine (CRepPane).
//
// A build runs off the window's thread on a connection of its own (CRepRun):
// the window answers meanwhile and shows the build's progress above the page
// with «Прервать»; the page then shows in the pane. While it runs, the
// parameters stay as they were handed over: the parameters, «Формировать»,
// «Новое окно», the page's links and the page's commands are off.
// Links of the page go to the document's OnProcessURL (command addresses open
// records and other reports); links it does not take open in the system's
// browser, "#name" links scroll the page.
//
// Controls are known by number (RegisterControl), so a document may enable
// or disable them through CRepViewLink without knowing the widgets.
#include "framework/core/report/rep_doc.h"
#include "framework/widgets/documents/form_view.h"
#include "rep_pane.h"

#include <QHash>
#include <QPointer>
#include <memory>

class CRepRun;
class QCloseEvent;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class QUrl;
class QVBoxLayout;

class CRepView : public CxFormView, public CRepViewLink {
    Q_OBJECT
public:
    // Standard commands the view answers (the main menu and tool bar).
    enum : unsigned {
        ID_FILE_SAVE_AS = 57604,
        ID_FILE_PRINT = 57607,
        ID_FILE_PRINT_PREVIEW = 57609,
    };
    // The numbers of the view's own controls.
    enum : int { IDC_BUILD = 1552, IDC_NEW_WINDOW = 1587 };

    Q_INVOKABLE explicit CRepView(QWidget* parent = nullptr);
    ~CRepView() override;

    CRepDoc* GetRepDoc() const;

    // Links the document to the view, sets the window's title from the
    // report's and restores the view's state; shows a page the document
    // already has (a cloned window).
    bool OnInitialUpdate() override;

    // The build, as «Формировать» starts it: OnPreBuild hands the parameters
    // to the document, then the document builds off the window's thread
    // with the window's parameters off; at its end the page is shown, OnBuildEnded and
    // buildEnded follow. False when no build started (one runs already, the
    // parameters were refused). Parameters the window still reads off its
    // thread (OnParamsReady) are waited for, the progress saying so, and
    // the build starts when they come (ParamsRead).
    bool StartBuild();
    bool IsBuilding() const { return m_run != nullptr || m_buildWaits; }
    // «Прервать»: the build stops at its next step.
    void CancelBuild();
    QWidget* BuildProgress() const { return m_progressPanel; }
    QPushButton* CancelBuildButton() const { return m_cancelBuild; }
    // Opens another window of the same report with the same parameters and
    // a copy of the page; answers the new view.
    CRepView* OnCloneReport();
    // Before a build: the view gives the document what the user chose;
    // false stops the build.
    virtual bool OnPreBuild() { return true; }
    // Before a build: false while parameters the window reads off its
    // thread have not come; the window asks for them if no read is under
    // way, and calls ParamsRead when they come.
    virtual bool OnParamsReady() { return true; }
    // The build has ended: `built` is false when nothing was built (the build
    // failed before making a page, or the user stopped it: the page before
    // it stays, and the status line says so).
    virtual void OnBuildEnded(bool built) { (void)built; }
    // A new window made by OnCloneReport from the source's window.
    virtual void OnCloned(CRepView* source) { (void)source; }
    // The name a saved page is offered under (without extension): the
    // report's title; a window with a period adds it.
    virtual QString OnGetExportFileName();
    // That name as it stood when the page shown was built (a file name's
    // characters only).
    QString ExportFileName();

    // Shows the document's page; the pane loads it in the background, so the
    // window answers meanwhile however long the page.
    void ShowReport();
    // A link of the page, as a click on it.
    void OnLinkClicked(const QUrl& url);
    // "command:<number>" addresses meant for this window run the document's
    // command of that number.
    int OnProcessURL(const QString& address) override;

    // Writes the page to a file as HTML (UTF-8, declared) or as PDF (as the
    // engine prints it, on the sheets set up in «Настройки печати», see
    // CxPageSetup: landscape when the page is wider than a portrait sheet,
    // scaled or continued on further sheets when wider than that,
    // CRepPane::WritePdf); false with the reason when the file could not be
    // written. The PDF's sheets are prepared while the window answers
    // (CRepSheets): ExportPDF returns at once (false when sheets are being
    // prepared already) and `done` hears how it went, with an empty reason
    // when the user stopped them in their progress window (the file is then
    // as it was).
    bool SaveReport(const QString& path, QString* error = nullptr);
    bool ExportPDF(const QString& path, CRepPane::Done done);
    // The same, asking the user where (and telling what went wrong): the
    // dialog offers ExportFileName() in the folder where a file of that kind
    // went last, at first the user's documents folder.
    void OnSaveAs();
    void OnExportPDF();
    // Print and preview go through the page's PDF, made for the printer's
    // paper, prepared as ExportPDF's.
    void OnPrint();
    void OnPrintPreview();
    // «Передать в MS Excel»: the page's tables as a workbook, written off the
    // window's thread and opened when written.
    void ExportToExcel();

    bool CanProcessCommand(unsigned id, CxCmdUI& ui) override;
    bool ProcessCommand(unsigned id) override;

    // Controls by number.
    void RegisterControl(int id, QWidget* control);
    QWidget* GetDlgItem(int id) const;
    bool EnableControl(int id, bool enable) override;

    CRepPane* HTMLCtrl() const { return m_html; }
    QPushButton* BuildButton() const { return m_build; }
    QPushButton* NewWindowButton() const { return m_newWindow; }

signals:
    void buildEnded(bool built);

protected:
    // A window closed while it builds stops the build; it does not wait for
    // the build's end. One closed while it writes a workbook asks first
    // whether to stop the write (CxFormView::CanCloseFrame).
    void closeEvent(QCloseEvent* event) override;
    // Where a derived view puts its parameter controls, top to bottom.
    QVBoxLayout* ParamsLayout() const { return m_params; }
    QSplitter* Splitter() const { return m_splitter; }
    // The parameters OnParamsReady waited for have come (ok) or could not
    // be read (`error` says why): a build waiting for them starts, or is
    // given up with the reason shown. False when no build waited.
    bool ParamsRead(bool ok, const QString& error);

private:
    QSplitter* m_splitter;
    QWidget* m_paramsPanel;
    QVBoxLayout* m_params;
    QPushButton* m_build;
    QPushButton* m_newWindow;
    CRepPane* m_html;
    QWidget* m_tools;
    QWidget* m_progressPanel;
    QLabel* m_progressCaption;
    QLabel* m_progressDetail;
    QProgressBar* m_progressBar;
    QPushButton* m_cancelBuild;
    std::unique_ptr<CRepRun> m_run;
    // «Формировать» waits for parameters still being read.
    bool m_buildWaits = false;
    void MakeProgressPanel(QWidget* parent);
    // The build's end, as the run tells it.
    void OnBuildFinished(bool built, const QString& error);
    // The built page shown (or why not); false when the user stopped it.
    bool ShowBuilt(CRepDoc* doc);
    // Save, print and the workbook: off while a build runs.
    static bool IsOwnCommand(unsigned id);
    // Stops a running build (its statement on the server at once) and gives
    // it up: what it made is dropped, and the window does not wait for it.
    void AbandonBuild();
    // Shows or hides the build's progress; the window's commands are off
    // while it builds.
    void ShowBuilding(bool building);
    // The printer's dialog for the sheets chosen, then the page's PDF for
    // the paper chosen there, put on the printer.
    void PrintOn(const QPageLayout& sheets);
    // Whether a page is shown; tells the user when not.
    bool HasPage();
    // Whether the page is too long to print or to make a PDF of (tells the
    // user why, before any dialog or work), or its sheets are being
    // prepared already (their progress comes forward).
    bool RefusedForSheets();
    // Whether the page shown holds a report (not an error page).
    bool HasTables() const;
    // A line in the main window's status bar, for a while.
    void SayInStatusLine(const QString& text);
    static constexpr int kStatusLineShown = 30000; // ms

    QHash<int, QPointer<QWidget>> m_controls;
    QString m_shown;      // the page the pane shows
    QString m_exportName; // the name the page shown was built under
};
