#pragma once
// A document window inside the main frame's MDI area. Its view (the widget)
// may be a command target; a child that enables docking holds an inner main
// window, so that its view can carry docking bars.
#include "cmd_target.h"
#include "framework/core/app/base_class.h"

#include <QMdiSubWindow>
#include <QPointer>

class QMainWindow;

class CxMDIChildWnd : public QMdiSubWindow, public CBaseClass, public CxCmdTarget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CxMDIChildWnd(QWidget* parent = nullptr);

    // Runs once the window is put up; false when it could not be set up.
    virtual bool OnCreate() { return true; }
    // The view of the document.
    void SetView(QWidget* view);
    QWidget* View() const { return m_view; }
    // The size the view asks for: the size its form gave itself before it
    // was put in, or what its layout needs.
    QSize FormSize() const;

    // Gives the window an inner main window for docking bars (on all sides).
    bool FrameEnableDocking();
    QMainWindow* DockSite() const { return m_dockSite; }
    // Restores the saved layout of the docking bars; false when none is saved.
    bool RestoreSizingBars();
    void SaveSizingBars();

    bool OnCmdMsg(unsigned id, CxCmdUI* ui) override;

    // The widget that had the keys as they left the window (for another
    // window, a menu, a dialog); with the list it stood in, for a cell's
    // editor that closes as the keys leave.
    void NoteKeysLeft(QWidget* widget);
    // The keys came into the window from elsewhere: the next time they
    // leave is noted anew.
    void NoteKeysCameBack() { m_keysNoted = false; }
    // Where the keys go back to as the window comes forward again: the
    // widget noted, else its list; null when neither can take them now.
    QWidget* KeysToGiveBack() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Guarded: while the window goes, its view goes first, and the frame may
    // still route a command to the window in between.
    QPointer<QWidget> m_view;
    QMainWindow* m_dockSite = nullptr;
    QSize m_formSize;
    QPointer<QWidget> m_keys;
    QPointer<QWidget> m_keysList;
    bool m_keysNoted = false; // since the keys last came into the window
};
