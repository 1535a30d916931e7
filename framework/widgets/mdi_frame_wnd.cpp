#include "mdi_frame_wnd.h"

#include "close_request_filter.h"
#include "dialog.h"

#include "documents/doc_manager.h"
#include "documents/form_view.h"
#include "errors/error_list.h"
#include "framework/core/app/cmd_handler_info.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/forms/text_edit.h"
#include "icons.h"
#include "main_menu_ext.h"
#include "mdi_child_wnd.h"
#include "menu_resource.h"
#include "message_box.h"
#include "page_setup.h"
#include "settings_dialog.h"
#include "wizard/wizard_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace {
const QString kLayoutSection = QStringLiteral("Settings\\MainFrame");
const QString kViewModeEntry = QStringLiteral("ViewMode");
const QString kViewTabs = QStringLiteral("tabs");
const QString kViewWindows = QStringLiteral("windows");
// «Окно»'s list of the open windows, rebuilt as the menu opens.
constexpr char kWindowItem[] = "cxWindowItem";
constexpr int kNumberedWindows = 9;
// How many passes of the event loop a form's first field may take to show.
constexpr int kKeysTries = 3;

// The document windows' area. Ctrl+Tab goes to the next window, except in
// a multi-line field that one may type in: there Tab leaves the field and
// Ctrl+Tab is the tab character (see CxTextEdit).
class CxMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto* field = qobject_cast<CxTextEdit*>(watched);
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier && field &&
                !field->isReadOnly())
                return QAbstractScrollArea::eventFilter(watched, event);
        }
        return QMdiArea::eventFilter(watched, event);
    }
};

void CollectActions(const QList<QAction*>& actions, QList<QAction*>& out) {
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu())
            CollectActions(menu->actions(), out);
        else if (!action->isSeparator() && action->data().toUInt() != 0)
            out << action;
    }
}
} // namespace

CxMDIFrameWnd::CxMDIFrameWnd(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Command states follow the idle moments of the event loop, as often as
    // the user can notice.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CxMDIFrameWnd::UpdateCommandUI);
    timer->start(250);
}

CxMDIFrameWnd::~CxMDIFrameWnd() {
    // The menus and their actions go after this class's members: they must
    // not reach the action list any more.
    for (QAction* action : std::as_const(m_actions))
        disconnect(action, nullptr, this, nullptr);
    m_actions.clear();
    // Closing the windows in the base's destructor still activates the next
    // one: the MDI area must not call into the part of the frame already gone.
    if (m_mdiArea)
        disconnect(m_mdiArea, nullptr, this, nullptr);
}

bool CxMDIFrameWnd::LoadFrame(int resourceId) {
    m_mainMenu = CxMenuResources::Load(resourceId, this);
    if (!m_mainMenu)
        return false;
    CMainMenuExt::BuildMenu(m_mainMenu);
    for (QAction* action : m_mainMenu->actions())
        menuBar()->addAction(action);
    // F10 opens the first menu, as on other desktops; Alt alone puts the
    // keys in the menu bar (the style's part), Alt and a letter opens that
    // menu.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        for (QAction* top : menuBar()->actions())
            if (top->isVisible() && top->isEnabled() && top->menu()) {
                menuBar()->setActiveAction(top);
                return;
            }
    });
    if (CxIcons::Has(resourceId))
        setWindowIcon(CxIcons::Get(resourceId));
    if (!OnCreate())
        return false;
    m_closeRequests = CxCloseRequestFilter::ForX11(this, [this] { OnCloseRequested(); });
    // Ctrl+F6 and Ctrl+Shift+F6 go through the document windows as Ctrl+Tab
    // does; «Окно» lists them.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), this);
    connect(next, &QShortcut::activated, m_mdiArea, &QMdiArea::activateNextSubWindow);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), this);
    connect(previous, &QShortcut::activated, m_mdiArea, &QMdiArea::activatePreviousSubWindow);
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* action : menu->actions())
                if (action->data().toUInt() == ID_WINDOW_CASCADE) {
                    connect(menu, &QMenu::aboutToShow, this, [this, menu] { ListWindows(menu); });
                    break;
                }
    BindActions();
    UpdateCommandUI();
    return true;
}

bool CxMDIFrameWnd::OnCreate() {
    m_mdiArea = new CxMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CxMDIFrameWnd::UpdateCommandUI);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CxMDIFrameWnd::UpdateFrameTitle);
    // The keys a window had as they left it come back with it (Ctrl+Tab,
    // Ctrl+F6, «Окно», a form closed over it), not where the area's own
    // choice would put them (a form's ОК, a journal's search field). A
    // window the tabs hide hands its keys on inside itself first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        CxMDIChildWnd* left = ChildOf(old);
        CxMDIChildWnd* entered = ChildOf(now);
        if (left && (entered != left || !left->isVisible()))
            left->NoteKeysLeft(old);
        else if (entered && entered != left)
            entered->NoteKeysCameBack();
    });
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        auto* child = qobject_cast<CxMDIChildWnd*>(sub);
        if (!child)
            return;
        // A click into the window puts the keys where it lands; one on the
        // area's tabs is a switch like Ctrl+Tab.
        const QTabBar* tabs = m_mdiArea->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        const bool clicked = QApplication::mouseButtons() != Qt::NoButton &&
                             !(tabs && tabs->isVisible() && tabs->underMouse());
        QPointer<CxMDIChildWnd> window(child);
        QTimer::singleShot(0, this, [this, window, clicked] {
            // Never from a dialog in front of the main window, nor once
            // another window came forward meanwhile (a form opened again in
            // place of one that closed over the journal has the keys).
            if (!window || !window->isActiveWindow() || m_mdiArea->activeSubWindow() != window)
                return;
            GiveKeysBack(window, clicked, kKeysTries);
        });
    });
    AddCommand(ID_APP_EXIT, [this] { close(); });
    AddCommand(ID_APP_OPTIONS, [this] {
        CSettingsDialog dialog(this);
        dialog.Build();
        // Open windows follow a change of language or translations.
        if (CxDoModal(&dialog) == IDOK)
            CxDocManager::Instance()->NotifySettingsChanged();
    });
    AddCommand(ID_FILE_PRINT_SETUP, [this] {
        QString error;
        if (!CxPageSetup::RunDialog(this, &error) && !error.isEmpty())
            CxMessage(this, CxMessageIcon::Error, error);
    });
    CxErrorListWnd::Install(this);
    AddCommand(
        ID_FILE_CLOSE,
        [this] {
            if (QMdiSubWindow* child = m_mdiArea->activeSubWindow())
                child->close();
        },
        [this](CxCmdUI& ui) { ui.enabled = m_mdiArea->activeSubWindow() != nullptr; });
    const auto hasChildren = [this](CxCmdUI& ui) {
        ui.enabled = !m_mdiArea->subWindowList().isEmpty();
    };
    AddCommand(
        ID_WINDOW_CASCADE, [this] { Cascade(); }, hasChildren);
    AddCommand(
        ID_WINDOW_TILE_VERT, [this] { Tile(Qt::Horizontal); }, hasChildren);
    AddCommand(
        ID_WINDOW_TILE_HORZ, [this] { Tile(Qt::Vertical); }, hasChildren);
    AddCommand(
        ID_WINDOW_ARRANGE,
        [this] {
            // Lines up the minimised windows along the bottom edge.
            int x = 0;
            for (QMdiSubWindow* child : m_mdiArea->subWindowList())
                if (child->isMinimized()) {
                    child->move(x, m_mdiArea->viewport()->height() - child->height());
                    x += child->width();
                }
        },
        [this](CxCmdUI& ui) {
            // Only windows have icons to arrange.
            ui.enabled = false;
            if (m_mdiArea->viewMode() == QMdiArea::SubWindowView)
                for (QMdiSubWindow* child : m_mdiArea->subWindowList())
                    ui.enabled = ui.enabled || child->isMinimized();
        });
    const auto viewMode = [this](bool tabs) {
        return [this, tabs](CxCmdUI& ui) {
            ui.checkable = true;
            ui.checked = MDITabs() == tabs;
        };
    };
    AddCommand(
        ID_WINDOW_TABS, [this] { SetMDITabs(true); }, viewMode(true));
    AddCommand(
        ID_WINDOW_WINDOWS,
        [this] {
            if (!MDITabs())
                return;
            SetMDITabs(false);
            Cascade();
        },
        viewMode(false));
    const auto barToggle = [](auto findBar) {
        return std::make_pair(
            [findBar] {
                if (QWidget* bar = findBar())
                    bar->setVisible(!bar->isVisible());
            },
            [findBar](CxCmdUI& ui) {
                QWidget* bar = findBar();
                ui.enabled = bar != nullptr;
                ui.checkable = true;
                ui.checked = bar && bar->isVisible();
            });
    };
    auto toolbar = barToggle([this]() -> QWidget* {
        return findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    });
    AddCommand(ID_VIEW_TOOLBAR, toolbar.first, toolbar.second);
    auto status = barToggle([this]() -> QWidget* {
        return findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    });
    AddCommand(ID_VIEW_STATUS_BAR, status.first, status.second);
    // The list closed by its own button comes back here, with its lines.
    AddCommand(
        ID_VIEW_ERROR_LIST,
        [] {
            CxErrorListWnd* list = CxErrorListWnd::Get();
            if (list && list->isVisible())
                list->hide();
            else
                CxErrorListWnd::ShowList();
        },
        [this](CxCmdUI& ui) {
            const auto* list = findChild<CxErrorListWnd*>(QString(), Qt::FindDirectChildrenOnly);
            ui.checkable = true;
            ui.checked = list && list->isVisible();
        });
    return true;
}

void CxMDIFrameWnd::ListWindows(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->property(kWindowItem).toBool())
            delete action;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    menu->addSeparator()->setProperty(kWindowItem, true);
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        // The first nine by their digit, as the keys reach them.
        QString text = window->windowTitle();
        text.replace(u'&', QStringLiteral("&&"));
        QAction* item = menu->addAction(
            number <= kNumberedWindows ? QStringLiteral("&%1 %2").arg(number).arg(text) : text);
        item->setProperty(kWindowItem, true);
        item->setCheckable(true);
        item->setChecked(window == m_mdiArea->activeSubWindow());
        connect(item, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(window)] {
            if (sub)
                m_mdiArea->setActiveSubWindow(sub);
        });
    }
}

CxMDIChildWnd* CxMDIFrameWnd::ChildOf(QWidget* widget) const {
    for (QWidget* w = widget; w && w != m_mdiArea; w = w->parentWidget())
        if (auto* child = qobject_cast<CxMDIChildWnd*>(w))
            return child->mdiArea() == m_mdiArea ? child : nullptr;
    return nullptr;
}

void CxMDIFrameWnd::GiveKeysBack(CxMDIChildWnd* child, bool clicked, int tries) {
    QWidget* focus = QApplication::focusWidget();
    const bool inside = focus && focus != child && child->isAncestorOf(focus);
    if (clicked && inside)
        return;
    QWidget* target = child->KeysToGiveBack();
    if (!target) {
        // First shown: a window that names where its keys go (a journal: its
        // list) has them; a form has put them in its first field as it
        // loaded, which the area may have moved to one of its buttons.
        QWidget* view = child->View();
        auto* form = qobject_cast<CxFormView*>(view);
        if (view && view->focusProxy()) {
            target = inside && !qobject_cast<QTabBar*>(focus) ? nullptr : view;
        } else if (form) {
            target = form->KeysHome();
            // Its pages show a moment after it loads (their show is queued).
            if (!target && tries > 0) {
                QPointer<CxMDIChildWnd> window(child);
                QMetaObject::invokeMethod(
                    this,
                    [this, window, clicked, tries] {
                        if (window && window->isActiveWindow() &&
                            m_mdiArea->activeSubWindow() == window)
                            GiveKeysBack(window, clicked, tries - 1);
                    },
                    Qt::QueuedConnection);
                return;
            }
        }
    }
    if (target && focus != target && !(target->focusProxy() && target->focusProxy() == focus))
        target->setFocus(Qt::OtherFocusReason);
}

void CxMDIFrameWnd::SetFrameTitle(const QString& title) {
    m_frameTitle = title;
    UpdateFrameTitle();
}

void CxMDIFrameWnd::UpdateFrameTitle() {
    QMdiSubWindow* child = m_mdiArea ? m_mdiArea->activeSubWindow() : nullptr;
    setWindowTitle(child && !child->windowTitle().isEmpty()
                       ? m_frameTitle + QStringLiteral(" - ") + child->windowTitle()
                       : m_frameTitle);
}

CxMDIChildWnd* CxMDIFrameWnd::ActiveChild() const {
    return m_mdiArea ? qobject_cast<CxMDIChildWnd*>(m_mdiArea->activeSubWindow()) : nullptr;
}

void CxMDIFrameWnd::AddChild(CxMDIChildWnd* child) {
    m_mdiArea->addSubWindow(child);
    if (!child->OnCreate()) {
        child->deleteLater();
        return;
    }
    FitChildToView(child);
    child->show();
}

void CxMDIFrameWnd::FitChildToView(CxMDIChildWnd* child) {
    // Tabs keep every window maximised; leaving them cascades at this size.
    if (MDITabs())
        return;
    const auto fit = [this, child] {
        // The area places a new window where there is room for the small one
        // it was: at its form's size it is moved back inside the area.
        const QRect area(QPoint(0, 0), m_mdiArea->viewport()->size());
        QRect placed(child->pos(), PreferredSize(child));
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        child->setGeometry(placed);
    };
    fit();
    // A form lays out the fields it builds once its window is up: its size
    // counts from the next pass of the event loop.
    QTimer::singleShot(0, child, [this, child, fit] {
        if (!MDITabs() && !child->isMinimized() && !child->isMaximized())
            fit();
    });
}

QSize CxMDIFrameWnd::PreferredSize(QMdiSubWindow* child) const {
    const QSize area = m_mdiArea->viewport()->size();
    // The sub-window's own hint leaves out what the form asks for: its size
    // with the window's frame around it.
    QSize size = child->sizeHint().expandedTo(child->minimumSizeHint());
    auto* frame = qobject_cast<CxMDIChildWnd*>(child);
    if (frame && frame->View()) {
        QStyle* style = child->style();
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
        const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
        size = size.expandedTo(frame->FormSize() + QSize(2 * border, title + 2 * border));
    }
    // A list with its bars has no size of its own: it gets most of the area.
    if (frame && frame->DockSite())
        size = size.expandedTo(area * 3 / 4);
    return size.boundedTo(area);
}

void CxMDIFrameWnd::EnableMDITabs(bool enable) {
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    const QString chosen = CTarvikApp::GetProfileString(kLayoutSection, kViewModeEntry);
    if (chosen == kViewTabs || chosen == kViewWindows)
        enable = chosen == kViewTabs;
    m_mdiArea->setViewMode(enable ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
}

void CxMDIFrameWnd::SetMDITabs(bool tabs) {
    CTarvikApp::WriteProfileString(kLayoutSection, kViewModeEntry, tabs ? kViewTabs : kViewWindows);
    if (tabs == MDITabs())
        return;
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    if (!tabs)
        // The tabs kept every window maximised: as windows they show normal.
        for (QMdiSubWindow* child : m_mdiArea->subWindowList())
            child->showNormal();
    m_mdiArea->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    if (active)
        m_mdiArea->setActiveSubWindow(active);
}

bool CxMDIFrameWnd::MDITabs() const {
    return m_mdiArea && m_mdiArea->viewMode() == QMdiArea::TabbedView;
}

void CxMDIFrameWnd::Cascade() {
    SetMDITabs(false);
    // Each window at its form's size, one title bar below the one before,
    // the active one on top.
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    const QSize area = m_mdiArea->viewport()->size();
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    int offset = 0;
    for (QMdiSubWindow* child : windows) {
        if (child->isMinimized() || !child->isVisible())
            continue;
        child->showNormal();
        QSize size = PreferredSize(child);
        if (offset + size.width() > area.width() || offset + size.height() > area.height())
            offset = 0;
        child->setGeometry(QRect(QPoint(offset, offset), size));
        child->raise();
        offset += step;
    }
    if (active)
        m_mdiArea->setActiveSubWindow(active);
}

bool CxMDIFrameWnd::CloseAllWindows(bool programEnds) {
    if (!AgreeToCloseAll(programEnds))
        return false;
    m_mdiArea->closeAllSubWindows();
    return m_mdiArea->subWindowList().isEmpty();
}

bool CxMDIFrameWnd::AgreeToCloseAll(bool programEnds) {
    // Every window with unsaved work asks first, brought forward, the active
    // one first; «Отмена» in any leaves every window as it was.
    QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(windows.begin(), windows.end());
    for (QMdiSubWindow* window : windows) {
        auto* child = qobject_cast<CxMDIChildWnd*>(window);
        auto* view = child ? qobject_cast<CxFormView*>(child->View()) : nullptr;
        if (!view || !view->AsksBeforeClose())
            continue;
        m_mdiArea->setActiveSubWindow(window);
        if (!view->AgreeToClose(programEnds)) {
            WithdrawCloseAgreements();
            return false;
        }
    }
    return true;
}

void CxMDIFrameWnd::WithdrawCloseAgreements() {
    for (QMdiSubWindow* window : m_mdiArea->subWindowList())
        if (auto* child = qobject_cast<CxMDIChildWnd*>(window))
            if (auto* view = qobject_cast<CxFormView*>(child->View()))
                view->WithdrawCloseAgreement();
}

void CxMDIFrameWnd::Tile(Qt::Orientation orientation) {
    SetMDITabs(false);
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* child : m_mdiArea->subWindowList())
        if (!child->isMinimized() && child->isVisible())
            windows << child;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = windows[i];
        child->showNormal();
        if (orientation == Qt::Horizontal) {
            const int w = area.width() / n;
            child->setGeometry(i * w, 0, w, area.height());
        } else {
            const int h = area.height() / n;
            child->setGeometry(0, i * h, area.width(), h);
        }
    }
}

void CxMDIFrameWnd::AddCommand(unsigned id, CxAppCommands::Run run, CxAppCommands::Update update) {
    m_handlers.Add(id, std::move(run), std::move(update));
}

bool CxMDIFrameWnd::OnCmdMsg(unsigned id, CxCmdUI* ui) {
    return m_handlers.OnCmdMsg(id, ui);
}

bool CxMDIFrameWnd::RouteCommand(unsigned id, CxCmdUI* ui) {
    if (CxMDIChildWnd* child = ActiveChild())
        if (child->OnCmdMsg(id, ui))
            return true;
    if (OnCmdMsg(id, ui))
        return true;
    if (CxAppCommands::OnCmdMsg(id, ui))
        return true;
    if (CTarvikApp* app = CTarvikApp::Instance()) {
        CxCmdHandlerInfo info;
        if (app->OnMapCmdToURL(id, 0, ui ? &info : nullptr))
            return true;
    }
    return false;
}

void CxMDIFrameWnd::BindActions() {
    QList<QAction*> actions;
    CollectActions(menuBar()->actions(), actions);
    for (QToolBar* bar : findChildren<QToolBar*>())
        CollectActions(bar->actions(), actions);
    for (QAction* action : actions) {
        if (m_actions.contains(action))
            continue;
        m_actions << action;
        connect(action, &QAction::triggered, this, &CxMDIFrameWnd::ActionTriggered);
        connect(action, &QObject::destroyed, this, [this, action] { m_actions.removeAll(action); });
    }
}

void CxMDIFrameWnd::ActionTriggered() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The check mark follows the handler's state in UpdateCommandUI.
    RouteCommand(action->data().toUInt());
    UpdateCommandUI();
}

void CxMDIFrameWnd::UpdateCommandUI() {
    for (QAction* action : std::as_const(m_actions)) {
        CxCmdUI ui;
        const bool handled = RouteCommand(action->data().toUInt(), &ui);
        action->setEnabled(handled && ui.enabled);
        if (ui.checkable != action->isCheckable())
            action->setCheckable(ui.checkable);
        if (ui.checkable && action->isChecked() != ui.checked)
            action->setChecked(ui.checked);
    }
}

QList<QAction*> CxMDIFrameWnd::CommandActions(unsigned id) const {
    QList<QAction*> list;
    for (QAction* action : m_actions)
        if (action->data().toUInt() == id)
            list << action;
    return list;
}

bool CxMDIFrameWnd::RestoreSizingBars() {
    const QByteArray geometry = QByteArray::fromBase64(
        CTarvikApp::GetProfileString(kLayoutSection, QStringLiteral("Geometry")).toLatin1());
    const QByteArray state = QByteArray::fromBase64(
        CTarvikApp::GetProfileString(kLayoutSection, QStringLiteral("State")).toLatin1());
    bool restored = false;
    if (!geometry.isEmpty())
        restored = restoreGeometry(geometry);
    if (!state.isEmpty())
        restored = restoreState(state) && restored;
    // «Сообщения» kept open at the last exit holds nothing now: it keeps to
    // its smallest height, the room is the windows'.
    QTimer::singleShot(0, this, [this] {
        auto* list = findChild<CxErrorListWnd*>(QString(), Qt::FindDirectChildrenOnly);
        if (list && list->isVisible() && list->Lines().isEmpty())
            resizeDocks({list}, {list->minimumSizeHint().height()}, Qt::Vertical);
    });
    return restored;
}

void CxMDIFrameWnd::SaveSizingBars() {
    CTarvikApp::WriteProfileString(kLayoutSection, QStringLiteral("Geometry"),
                                   QString::fromLatin1(saveGeometry().toBase64()));
    CTarvikApp::WriteProfileString(kLayoutSection, QStringLiteral("State"),
                                   QString::fromLatin1(saveState().toBase64()));
}

void CxMDIFrameWnd::OnCloseRequested() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || CWizardDlg::AnyJobRunning()) {
        close();
        return;
    }
    // A wizard whose work has ended (or not begun) holds nothing the end
    // loses: it goes, and the program's close follows with its questions.
    if (CWizardDlg::CloseForProgramEnd(modal)) {
        if (CxModalOver(this))
            CxCloseAfterModal(this);
        else
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // Another dialog waits for an answer: the user is shown where.
    modal->raise();
    modal->activateWindow();
}

void CxMDIFrameWnd::closeEvent(QCloseEvent* event) {
    // A wizard's job still runs: once the user agrees it is stopped, and
    // this window closes after its wizard, so nothing the job reads goes
    // while it runs.
    const QPointer<CxMDIFrameWnd> self(this);
    if (!CWizardDlg::CloseWhenJobsEnded(this, [self] {
            if (self && CxModalOver(self))
                CxCloseAfterModal(self);
            else if (self)
                self->close();
        })) {
        event->ignore();
        return;
    }
    if (m_mdiArea && !CloseAllWindows(true)) {
        event->ignore();
        return;
    }
    SaveSizingBars();
    QMainWindow::closeEvent(event);
}

bool CxMDIFrameWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        UpdateCommandUI();
    return QMainWindow::event(event);
}
