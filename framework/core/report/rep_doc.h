#pragma once
// The document side of a report window, without widgets: it builds its page
// as HTML (OnInitHTML) when the view asks (Build), answers the page's links
// (OnProcessURL) and the view's report commands, and saves the page as a file
// any browser opens. The view shows GetHTML() and has Build run off its
// thread, on a connection of the build's own (CRepRun, rep_run.h).
//
// A report is opened in a window by its document class: a class that a
// document template names has Q_OBJECT and a Q_INVOKABLE constructor taking
// the parent object.
#include "framework/core/containers/acc_string.h"
#include "framework/core/documents/document.h"
#include "framework/core/sql/data_changes.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <memory>

class CRepLongText;
class CRepPageFile;
class CvProgress;
class CxSQL;
class QThread;

// What a report document may ask of the view that shows it: controls are
// named by their numbers (the period end, the worker filter, ...).
class CRepViewLink {
public:
    virtual ~CRepViewLink() = default;
    // Enables or disables the control; false when the view has no such
    // control.
    virtual bool EnableControl(int id, bool enable) = 0;
};

class CRepDoc : public CxFormDocument {
    Q_OBJECT
public:
    explicit CRepDoc(QObject* parent = nullptr);
    ~CRepDoc() override;
    CRepDoc(const CRepDoc&) = delete;
    CRepDoc& operator=(const CRepDoc&) = delete;

    // The view that shows the document; null for a document without one
    // (tests, headless runs).
    CRepViewLink* GetView() const { return m_view; }
    void SetView(CRepViewLink* view) { m_view = view; }

    virtual QString GetReportTitle() = 0;
    // Writes the whole page into the buffer (which Build has emptied).
    virtual void OnInitHTML(CAccStringT<wchar_t>& html) = 0;
    // A link of the page. The default hands command addresses ("opendoc:",
    // "sqledit:", "command:", "messagebox:") to the application and answers 1;
    // 0 for any other link (the view then opens it itself).
    virtual int OnProcessURL(const QString& url);
    // A command of the view (query only: whether it may run now); 1 when
    // handled. The default handles none.
    virtual int ProcessRepViewCommand(unsigned id, int queryOnly);

    // Builds the page on the calling thread over GetSQL(): TakeRunValues,
    // then RunBuild.
    void Build(CvProgress* progress);
    // Reads, on the calling thread, everything besides the database that the
    // next build reads: the user's options and the chosen preset, kept as the
    // build's own values like its period and points. Options and presets are
    // read through the window's connection, which a build running on a
    // thread of its own must never use; and a change made while it runs
    // (another window saving a preset, the options dialog) shows from the
    // next build on. CRepRun calls it on the window's thread before the
    // build's thread starts.
    virtual void TakeRunValues() {}
    // The build with the values taken: a report turns its failures into its
    // page. A build the user stopped (its progress cancelled) or one a check
    // refused without a page of its own (RepCheckTrue) keeps the page the
    // document had before it. The page is of one moment of the data: a build
    // that a change of what it read reached (the change counts of those
    // tables moved between its start and its end) builds again from copies
    // of them taken at one moment (CxDataMoment), copying again what a
    // change reached during the copying, up to kMomentAttempts tries in all;
    // then its page and the error list say that the data kept changing.
    void RunBuild(CvProgress* progress);
    static constexpr int kMomentAttempts = 4;
    // Whether the last build was stopped by the user (the page is the one
    // before it).
    bool BuildStopped() const { return m_stopped; }
    // A build that could not begin (its connection could not be set up): the
    // page becomes the error page that says so (`message`, then the server's
    // `reason`, plain text), as a failed build's would.
    void RefuseBuild(const QString& message, const QString& reason);

    // The page as text, made from the page's buffer once after it changed:
    // a page is megabytes, and the window asks for it as it shows the page
    // (made at the end of a build, behind its progress, not then).
    QString GetHTML() const;
    CAccStringT<wchar_t>& HTMLBuffer() {
        m_textMade = false;
        return m_html;
    }
    // Writes the error page of a refused build (RefuseBuild, which has
    // emptied the page); the default is a plain page of the two texts.
    virtual void OnBuildRefused(const QString& message, const QString& reason);
    // The build was the first to read some tables and gave them counts of
    // their own (CxDataMoment::NewlyCountedAt: `before`, the counts just
    // before), with no change during it. A report whose work tables keep the
    // moment of the counts they were made at keeps them current; the default
    // keeps none. On the build's thread, over its connection.
    virtual void OnTablesCounted(const DataChangeCounts& before);

    // Replaces the page (a link that only rewrites it, such as a pivot's).
    void SetHTML(const QString& html);
    // Makes the build's page of the parts of a page that may be too long to
    // hold: `head`, the long part, `tail`. A long part still in memory gives
    // the page as text; one that went to its file gives a page kept in a
    // file (PageFile), and the text is its beginning (CRepScreenPage::
    // BeginningOf). False, with the system's reason, when the file could not
    // be written.
    [[nodiscard]] bool SetLongPage(const QString& head, CRepLongText& body, const QString& tail,
                                   QString* error);
    // The whole page when it is kept in a file; null when GetHTML() is the
    // whole page.
    std::shared_ptr<const CRepPageFile> PageFile() const { return m_pageFile; }
    // The page as it stands, to be put back (a build stopped or lost, a
    // window cloned).
    struct PageCopy {
        QString text;
        std::shared_ptr<const CRepPageFile> file;
        bool error = false;
    };
    PageCopy CopyPage() const { return {GetHTML(), m_pageFile, m_errorPage}; }
    void RestorePage(const PageCopy& page);
    // The page says why there is no report (an error page): it holds none
    // of the report's tables. A new page or a build clears the mark.
    bool IsErrorPage() const { return m_errorPage; }
    void MarkErrorPage() { m_errorPage = true; }

    // A check of the inputs: when the condition is false, the title and text
    // are kept for the view to show as a message and the page stays empty.
    // Answers the condition.
    int RepCheckTrue(bool condition, const QString& text, const QString& title);
    QString GetCheckTitle() const { return m_checkTitle; }
    QString GetCheckText() const { return m_checkText; }

    // The progress of the running build (null outside a build or when the
    // caller gave none).
    CvProgress* GetProgress() const { return m_progress; }
    // Shows a line of progress.
    void SetProgessMessage(const QString& text, int flag = 1);

    // The connection reports run on: on the thread of a running build its
    // own connection (AttachRunConnection); elsewhere the one set, else the
    // base connection.
    CxSQL* GetSQL() const;
    void SetSQL(CxSQL* sql) { m_sql = sql; }
    // The connection of a build running on the calling thread; null ends it.
    void AttachRunConnection(CxSQL* sql);

    // Writes the page to a file in UTF-8 that declares its encoding, so a
    // browser shows it as it is shown here; a page kept in a file is copied
    // whole.
    [[nodiscard]] bool SaveHTML(const QString& path, QString* error = nullptr) const;
    // The page as a complete document: a charset declaration is added when
    // the page has none.
    static QString StandalonePage(const QString& html);

private:
    CAccStringT<wchar_t> m_html;
    std::shared_ptr<const CRepPageFile> m_pageFile; // the whole page, when too long to hold
    mutable QString m_text;                         // the page as text, when made
    mutable bool m_textMade = false;
    CRepViewLink* m_view = nullptr;
    CvProgress* m_progress = nullptr;
    CxSQL* m_sql = nullptr;
    // A build's own connection, for the build's thread only.
    std::atomic<CxSQL*> m_runSql{nullptr};
    std::atomic<QThread*> m_runThread{nullptr};
    QString m_checkTitle;
    QString m_checkText;
    bool m_stopped = false;
    bool m_errorPage = false;
};
