#include "mdi_child_wnd.h"

#include "framework/core/tarvik_app.h"
#include "message_box.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QMainWindow>
#include <utility>

namespace {
QString LayoutSection() {
    return QStringLiteral("Settings\\Frames");
}
} // namespace

CxMDIChildWnd::CxMDIChildWnd(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void CxMDIChildWnd::SetView(QWidget* view) {
    m_view = view;
    // The window takes the view's size over once it holds it.
    m_formSize = view && view->testAttribute(Qt::WA_Resized) ? view->size() : QSize();
    if (m_dockSite)
        m_dockSite->setCentralWidget(view);
    else
        setWidget(view);
    if (view && !view->windowTitle().isEmpty())
        setWindowTitle(view->windowTitle());
}

QSize CxMDIChildWnd::FormSize() const {
    if (!m_view)
        return {};
    return m_view->sizeHint().expandedTo(m_formSize);
}

bool CxMDIChildWnd::FrameEnableDocking() {
    if (m_dockSite)
        return true;
    m_dockSite = new QMainWindow(this);
    m_dockSite->setWindowFlags(Qt::Widget);
    m_dockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    if (m_view)
        m_dockSite->setCentralWidget(m_view);
    setWidget(m_dockSite);
    return true;
}

bool CxMDIChildWnd::RestoreSizingBars() {
    if (!m_dockSite || objectName().isEmpty())
        return false;
    const QByteArray state = QByteArray::fromBase64(
        CTarvikApp::GetProfileString(LayoutSection(), objectName()).toLatin1());
    return !state.isEmpty() && m_dockSite->restoreState(state);
}

void CxMDIChildWnd::SaveSizingBars() {
    if (m_dockSite && !objectName().isEmpty())
        CTarvikApp::WriteProfileString(LayoutSection(), objectName(),
                                       QString::fromLatin1(m_dockSite->saveState().toBase64()));
}

bool CxMDIChildWnd::OnCmdMsg(unsigned id, CxCmdUI* ui) {
    if (auto* target = dynamic_cast<CxCmdTarget*>(m_view.data()))
        return target->OnCmdMsg(id, ui);
    return false;
}

void CxMDIChildWnd::NoteKeysLeft(QWidget* widget) {
    if (!widget || widget == this || !isAncestorOf(widget))
        return;
    // Hidden (another tab came forward), the window hands the keys from
    // field to field on its way out, and shows again before they leave it:
    // the first widget they left is where the user had them.
    if (std::exchange(m_keysNoted, true))
        return;
    m_keys = widget;
    m_keysList = nullptr;
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (auto* list = qobject_cast<QAbstractItemView*>(w)) {
            m_keysList = list;
            break;
        }
}

QWidget* CxMDIChildWnd::KeysToGiveBack() const {
    for (QWidget* w : {m_keys.data(), m_keysList.data()})
        if (w && isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            w->focusPolicy() != Qt::NoFocus)
            return w;
    return nullptr;
}

void CxMDIChildWnd::closeEvent(QCloseEvent* event) {
    // A box or dialog still open over the window: the code that opened it
    // goes on with the window once it is answered, so the window closes then.
    if (CxModalOver(this)) {
        event->ignore();
        CxCloseAfterModal(this);
        return;
    }
    // A view that refuses to close (unsaved data) keeps its window open.
    if (m_view && !m_view->close()) {
        event->ignore();
        return;
    }
    SaveSizingBars();
    QMdiSubWindow::closeEvent(event);
}
