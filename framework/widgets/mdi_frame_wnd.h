#pragma once
// The main window of an MDI program: menu bar built from a menu resource,
// tool bars, status bar and the MDI area holding document windows, by
// default as tabs. It routes every command of its menus and tool bars (see
// cmd_target.h) and keeps their enabled and checked states current.
#include "cmd_target.h"
#include "framework/core/app/base_class.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class CxCloseRequestFilter;
class CxMDIChildWnd;
class QMdiArea;
class QMenu;
class QMdiSubWindow;

class CxMDIFrameWnd : public QMainWindow, public CBaseClass, public CxCmdTarget {
    Q_OBJECT
public:
    explicit CxMDIFrameWnd(QWidget* parent = nullptr);
    ~CxMDIFrameWnd() override;

    // Builds the main menu from the menu resource (letting the menu
    // extensions adjust it), takes the icon of the same number and runs
    // OnCreate; false when the menu is unknown or OnCreate fails.
    bool LoadFrame(int resourceId);
    // False when the frame could not be set up; the base sets up the MDI area.
    virtual bool OnCreate();

    // The frame's own title; the active document's title follows it.
    void SetFrameTitle(const QString& title);
    QString FrameTitle() const { return m_frameTitle; }

    QMdiArea* MDIArea() const { return m_mdiArea; }
    QMenu* MainMenu() const { return m_mainMenu; }
    CxMDIChildWnd* ActiveChild() const;
    // Puts the window up; as an overlapping window it opens at its form's
    // size (as much of it as the area shows).
    void AddChild(CxMDIChildWnd* child);
    // Gives a window its form's size again once the view has built its
    // fields.
    void FitChildToView(CxMDIChildWnd* child);
    // Documents as tabs (true) or as overlapping windows, unless the user
    // chose the other in «Окно»: the user's choice is kept between runs.
    void EnableMDITabs(bool enable);
    // Switches between tabs and windows as the user's choice and keeps it.
    void SetMDITabs(bool tabs);
    bool MDITabs() const;
    // Closes every document window, once every window with unsaved work
    // agreed (each asked first, as for the program's end when
    // `programEnds`); false when one stayed open, and then all stayed open as
    // they were.
    bool CloseAllWindows(bool programEnds = false);
    // Asks every window with unsaved work, as CloseAllWindows does, and
    // leaves them all open: an agreed window closes later without asking
    // again. False when one refused, every answer then withdrawn.
    bool AgreeToCloseAll(bool programEnds = false);
    // The answers AgreeToCloseAll took no longer hold: each window asks
    // again as it closes, the changes it let go back in place.
    void WithdrawCloseAgreements();
    // The desktop asked the window to close (CxCloseRequestFilter): it closes
    // as «Выход» closes it, also while a wizard's job runs (asking first
    // whether to stop the job) and after a wizard with nothing running,
    // which closes first; any other dialog stays, brought forward, and so
    // does the window.
    void OnCloseRequested();

    // The frame's own command handlers.
    void AddCommand(unsigned id, CxAppCommands::Run run, CxAppCommands::Update update = {});
    bool OnCmdMsg(unsigned id, CxCmdUI* ui) override;
    // Routes a command the way menus and buttons do; false when nobody
    // handles it. With ui set only asks for its state.
    bool RouteCommand(unsigned id, CxCmdUI* ui = nullptr);
    // Connects every command action of the menu bar and the tool bars.
    void BindActions();
    void UpdateCommandUI();
    // Every menu item and button that carries the command id.
    QList<QAction*> CommandActions(unsigned id) const;

    // The saved window and bar layout.
    bool RestoreSizingBars();
    void SaveSizingBars();

    // Standard command ids of the frame.
    enum : unsigned {
        ID_FILE_CLOSE = 57602,
        ID_FILE_PRINT_SETUP = 57606, // the sheets reports print on (CxPageSetup)
        ID_APP_EXIT = 57665,
        ID_APP_OPTIONS = 1881, // the settings dialog with every options page
        ID_WINDOW_ARRANGE = 57649,
        ID_WINDOW_CASCADE = 57650,
        ID_WINDOW_TILE_HORZ = 57651,
        ID_WINDOW_TILE_VERT = 57652,
        ID_WINDOW_TABS = 57654,    // documents as tabs
        ID_WINDOW_WINDOWS = 57655, // documents as overlapping windows
        ID_VIEW_TOOLBAR = 59392,
        ID_VIEW_STATUS_BAR = 59393,
        ID_VIEW_ERROR_LIST = 59394, // «Сообщения», the error list's bar
    };

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Tile(Qt::Orientation orientation);
    void Cascade();
    // The size a window opens at: its form's, within the area.
    QSize PreferredSize(QMdiSubWindow* child) const;
    void UpdateFrameTitle();
    void ActionTriggered();
    // Fills «Окно»'s list of the open windows, the active one checked.
    void ListWindows(QMenu* menu);
    // The document window a widget stands in; null outside the area.
    CxMDIChildWnd* ChildOf(QWidget* widget) const;
    // The window came forward: the keys go back to where they were in it
    // (left where a click put them); a form whose fields are still to show
    // is tried again that many times.
    void GiveKeysBack(CxMDIChildWnd* child, bool clicked, int tries);

    QMdiArea* m_mdiArea = nullptr;
    QMenu* m_mainMenu = nullptr;
    QString m_frameTitle;
    QList<QAction*> m_actions;
    CxCommandMap m_handlers;
    std::unique_ptr<CxCloseRequestFilter> m_closeRequests;
};
