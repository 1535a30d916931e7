#pragma once
// A report's sheets for print, preview and PDF, as one command of the window
// prepares them: the page laid out by the engine to choose the sheets'
// orientation, then its PDF. The engine works in its own process and answers
// by the window's own loop (CRepPane's callbacks), so the command that starts
// the sheets returns at once and hears of their end by `done`; meanwhile a
// progress window (not modal: the window answers) offers «Прервать», which
// drops them. One preparation of a window's sheets at a time.
#include "framework/widgets/report/rep_progress_dlg.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <functional>

class CRepPane;
class QWidget;

class CRepSheets : public QObject {
    Q_OBJECT
public:
    // What is asked of the sheets.
    struct Ask {
        QPageLayout sheets; // as set up
        // A portrait sheet turns landscape when the page is wider than it.
        bool chooseOrientation = true;
        // The sheets a printer takes for those chosen; none: as chosen.
        std::function<QPageLayout(const QPageLayout&)> forPaper;
        // Where the page's PDF on those sheets goes; empty: none is made.
        QString pdf;
    };
    // ok; the sheets as laid out; why not (empty when the user stopped them).
    using Done = std::function<void(bool ok, const QPageLayout& sheets, const QString& error)>;

    // Starts preparing `pane`'s sheets over `window` and returns; `done` is
    // called by the event loop at their end, not when `window` goes first.
    // False when the window prepares sheets already.
    static bool Start(QWidget* window, CRepPane* pane, Ask ask, Done done);
    // The sheets `window` prepares now; null when none.
    static CRepSheets* Running(const QWidget* window);

    CRepProgressDlg* Progress() const { return m_progress; }
    // «Прервать»: the engine's work is dropped, `done` hears of a stop.
    void Cancel();

private:
    CRepSheets(QWidget* window, CRepPane* pane, Ask ask, Done done);
    ~CRepSheets() override;
    void LayOut();
    void Print();
    void Finish(bool ok, const QString& error);

    QPointer<CRepPane> m_pane;
    Ask m_ask;
    Done m_done;
    QPointer<CRepProgressDlg> m_progress;
};
