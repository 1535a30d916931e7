#pragma once
// The pane that shows a report page: a browser engine (Qt WebEngine), since a
// report page is an HTML document (templates, saved pages, print) of any size,
// up to tens of thousands of rows, and the engine lays it out in a process of
// its own while the window goes on answering.
//
// The page goes to the engine through a file of the pane's own (the engine
// takes no more than 2 MB of HTML handed over in memory), written on a worker
// thread so that the window goes on answering however long the page; the
// file lives while the page is shown and goes with the next page or the
// pane. It holds the page as the screen shows it (CRepScreenPage): what is
// off the screen is not laid out until it comes near it. The engine is
// started with an empty page as soon as the pane is made, so the first page
// does not wait for it.
//
// Clicked links do not navigate: the pane hands them on (linkClicked), except
// "#name" links of the page itself, which scroll it. Print and PDF go through
// the engine's own PDF of the page as saved.
#include "framework/core/report/rep_screen_page.h"

#include <QPageLayout>
#include <QPointF>
#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <vector>

class CRepPane : public QWebEngineView {
    Q_OBJECT
public:
    explicit CRepPane(QWidget* parent = nullptr);
    ~CRepPane() override;

    // The attribute of the page's root that lays every part of the page out
    // as printed, even what the pane leaves aside until it comes near the
    // screen: for a question about the whole page (its width, its text).
    static constexpr const char* kWholeLayout = CRepScreenPage::kWholeLayout;

    // What the engine needs before the application object is made: a
    // program that shows report panes calls it first thing in main().
    static void PrepareApplication();
    // A template for QTemporaryFile in the temporary folder, for a page or
    // its sheets: "kelda-<kind>-<process id>-XXXXXX.<suffix>". The id tells
    // a later start which of them a killed copy left.
    static QString TemporaryFileTemplate(const QString& kind, const QString& suffix);
    // Removes the files of that pattern that killed copies of the current
    // user left (their process is gone); the names removed.
    static QStringList RemoveLeftovers();

    // Shows a report's page (CRepDoc's HTML); its file is written and the
    // engine loads it in the background, and it shows scrolled to `scroll`.
    // A page given later wins over one still being written or loaded. When
    // the page cannot be shown (its file not written, the engine failed),
    // pageFailed says why.
    void ShowPage(const QString& html, QPointF scroll = QPointF());
    // Whether the page last given is still being written or loaded.
    bool IsLoading() const { return m_loading; }

    // What the engine answers comes by the window's own loop: nothing here
    // waits for it. Each answer goes to `done` (called from the event loop,
    // never from inside the call that asks), and to nothing once `context`
    // has gone; a question dropped that way stops the engine's work on it.
    using Done = std::function<void(bool ok, const QString& error)>;
    // Once the page given last is loaded (at once when it is): ok, or why
    // it could not be shown.
    void WhenLoaded(QObject* context, Done done);
    // The width (CSS pixels) the page needs when laid out on a sheet whose
    // printable width is `width`: more than `width` when something does not
    // fit; 0 when it could not tell (a whole long page takes the engine some
    // seconds to lay out).
    void NeededWidth(double width, QObject* context, std::function<void(double)> done);
    // Whether the page is too long for the engine to print (the screen
    // shows it cut): true with the reason for the user. Asked before a
    // print or a PDF begins, so the user learns it before any dialog and
    // before the sheets are prepared.
    bool TooLongForSheets(QString* error = nullptr) const;
    // The page as the engine prints it, from the page as saved (the
    // screen's cuts its long tables), into the file at `path`, which is
    // replaced only by a whole PDF: a print dropped with its context leaves
    // the file as it was.
    //
    // Nothing of a page wider than the sheet is cut off: it is scaled down
    // to the sheet's width, no smaller than kMinPrintScale; a table still too
    // wide then goes on in parts, each on sheets of its own, with its row
    // labels (its leading columns of text) repeated in every part.
    void WritePdf(const QString& path, const QPageLayout& layout, QObject* context, Done done);
    // The smallest scale a page is printed at: its 10-point figures stay
    // readable (7 points).
    static constexpr double kMinPrintScale = 0.7;
    // How the last PDF's page was fitted to its sheets.
    struct SheetsFit {
        double scale = 1;  // 1: as the screen lays it out
        int continued = 0; // parts of wide tables put on further sheets
    };
    SheetsFit LastSheetsFit() const { return m_fit; }

    QPointF ScrollPosition() const;

signals:
    // A link of the page was clicked (not a "#name" link of the page itself).
    void linkClicked(const QUrl& url);
    // The page given last has been loaded (ok) or could not be.
    void pageLoaded(bool ok);
    // The page given last could not be shown, for the reason given (a text
    // for the user); pageLoaded(false) follows.
    void pageFailed(const QString& error);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CRepPanePage;
    // The page's file written on a worker: its path, or why it is not (the
    // system's reason).
    struct Written {
        QString path;
        QString error;
    };
    static Written WritePage(const QString& html);
    struct Writing;
    class Printing;

    // Whether a navigation to `url` stays on the page shown (a "#name") or
    // is the pane's start with an empty page.
    bool IsOwnPage(const QUrl& url) const;
    // On the window's thread, told by a page's thread that it has written:
    // each thread that has ended hands its file over.
    Q_INVOKABLE void OnPagesWritten();
    void OnWritten(const Written& written, quint64 serial);
    // Hands the page given last to the engine unless a load is under way.
    void LoadGiven();
    void OnLoaded(bool ok, const QString& error = QString());
    // The page given last as loaded now: ok, or why not.
    bool Loaded(QString* error) const;

    std::vector<std::unique_ptr<Writing>> m_writing; // files still being written
    quint64 m_serial = 0;                            // the number of the page given last
    QString m_path;                                  // the file of the page shown or loading
    QString m_html;                                  // the report's HTML given last
    QUrl m_url;              // the file of the page given last, once written
    quint64 m_urlSerial = 0; // the number of the page m_url holds
    QPointF m_scroll;
    bool m_loading = false;
    QUrl m_requested; // the load under way in the engine; empty when none
    QString m_error;  // why the page given last could not be shown
    SheetsFit m_fit;
};
