/*
 * Opens document windows in the MDI frame. A template is found by name, and an already open view
 * of the same view and document classes is reused (a record form only on the same key). Otherwise
 * Open creates the document, view and child window, wires them together and activates the child.
 * The frame is the one set with SetFrame, else the application's main window when that is an MDI
 * frame. ProcessAddress maps "opendoc:", "sqledit:" and "command:" addresses onto these calls.
 */
#include "doc_manager.h"

#include "form_view.h"
#include "framework/core/app/runtime_class.h"
#include "framework/core/documents/doc_template.h"
#include "framework/core/documents/document.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/icons.h"
#include "framework/widgets/mdi_child_wnd.h"
#include "framework/widgets/mdi_frame_wnd.h"

#include <QMdiArea>

namespace {
constexpr CxTr Tr;
} // namespace

// Uses the class's invokable constructor that takes a parent widget, and answers null when there
// is none. An object made that is not a widget is deleted, so the caller gets a widget or null.
QWidget* CxCreateWidget(const QMetaObject* cls, QWidget* parent) {
    if (!cls)
        return nullptr;
    QObject* made = cls->newInstance(Q_ARG(QWidget*, parent));
    auto* widget = qobject_cast<QWidget*>(made);
    if (made && !widget)
        delete made;
    return widget;
}

CxDocManager* CxDocManager::Instance() {
    // Created on first use and never deleted.
    static auto* manager = new CxDocManager;
    return manager;
}

void CxDocManager::SetFrame(CxMDIFrameWnd* frame) {
    m_frame = frame;
}

CxMDIFrameWnd* CxDocManager::Frame() const {
    if (m_frame)
        return m_frame;
    CTarvikApp* app = CTarvikApp::Instance();
    return app ? qobject_cast<CxMDIFrameWnd*>(app->GetMainWnd()) : nullptr;
}

QList<CxFormView*> CxDocManager::Views() const {
    QList<CxFormView*> views;
    CxMDIFrameWnd* frame = Frame();
    if (!frame || !frame->MDIArea())
        return views;
    // Only children of type CxMDIChildWnd whose view is a CxFormView count, in the MDI area's list
    // order.
    for (QMdiSubWindow* sub : frame->MDIArea()->subWindowList())
        if (auto* child = qobject_cast<CxMDIChildWnd*>(sub))
            if (auto* view = qobject_cast<CxFormView*>(child->View()))
                views << view;
    return views;
}

CxFormView* CxDocManager::ActiveView() const {
    CxMDIFrameWnd* frame = Frame();
    CxMDIChildWnd* child = frame ? frame->ActiveChild() : nullptr;
    return child ? qobject_cast<CxFormView*>(child->View()) : nullptr;
}

CxFormView* CxDocManager::FindOpen(const QMetaObject* view, const QMetaObject* document,
                                   qint64 key) const {
    for (CxFormView* v : Views()) {
        // Classes must match exactly, not through inheritance.
        if (v->metaObject() != view || !v->GetDocument() ||
            v->GetDocument()->metaObject() != document)
            continue;
        auto* sql = qobject_cast<CxSQLDocument*>(v->GetDocument());
        if (!sql)
            return v;
        // A record form is the same window only on the same stored record.
        if (key > 0 && sql->GetKey() == key)
            return v;
    }
    return nullptr;
}

void CxDocManager::Activate(CxFormView* view) {
    CxMDIFrameWnd* frame = Frame();
    if (!frame || !view)
        return;
    // Does nothing when no child shows the view.
    for (QMdiSubWindow* sub : frame->MDIArea()->subWindowList())
        if (auto* child = qobject_cast<CxMDIChildWnd*>(sub); child && child->View() == view) {
            frame->MDIArea()->setActiveSubWindow(sub);
            return;
        }
}

CxFormView* CxDocManager::Open(const CxDocTemplate& t, CxDocument* document,
                               const QStringList& arguments) {
    // Open owns the document, and every failure path below deletes it.
    CxMDIFrameWnd* frame = Frame();
    if (!frame || !frame->MDIArea()) {
        delete document;
        return nullptr;
    }
    // The arguments are set before OnNewDocument so that it can use them.
    document->SetArguments(arguments);
    if (!document->OnNewDocument()) {
        delete document;
        return nullptr;
    }
    auto* view = qobject_cast<CxFormView*>(CxCreateWidget(t.view, nullptr));
    if (!view) {
        CTarvikApp::AddErrorMessage(
            Tr(QStringLiteral("Не удалось создать окно %1."), "msgCantCreateView")
                .arg(QString::fromLatin1(t.view->className())));
        delete document;
        return nullptr;
    }
    auto* child = qobject_cast<CxMDIChildWnd*>(
        CxCreateWidget(t.frame ? t.frame : &CxMDIChildWnd::staticMetaObject, nullptr));
    // The view was made without a parent, so it is deleted here together with the document.
    if (!child) {
        delete view;
        delete document;
        return nullptr;
    }
    // The document lives as long as its window; a window that closes hands
    // over to the one used before it.
    document->setParent(child);
    frame->MDIArea()->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    view->SetDocument(document);
    child->setObjectName(QString::fromLatin1(t.view->className()));
    child->SetView(view);
    if (t.icon)
        child->setWindowIcon(CxIcons::Get(t.icon));
    // The child is the connection's context, so title updates stop when the child is deleted.
    connect(document, &CxDocument::titleChanged, child,
            [child](const QString& title) { child->setWindowTitle(title); });
    // Added to the frame before OnInitialUpdate runs.
    frame->AddChild(child);
    // The view is taken out of the child and deleted here. The child is deleted on close, and the
    // document with it, since it is the child's QObject child.
    if (!view->OnInitialUpdate()) {
        child->setAttribute(Qt::WA_DeleteOnClose);
        // Nothing to save in a window that could not show its document.
        child->SetView(nullptr);
        child->close();
        delete view;
        return nullptr;
    }
    frame->FitChildToView(child);
    view->OnInitialSetTitle(document);
    // After the view's own title step, a non-empty document title is applied to the window.
    if (!document->GetTitle().isEmpty())
        child->setWindowTitle(document->GetTitle());
    view->OnOpenArguments(arguments);
    frame->MDIArea()->setActiveSubWindow(child);
    // A window that names where its keys go (a journal: its list) has them
    // as it opens, so that Insert and Enter work without a click first.
    if (view->focusProxy())
        view->setFocus(Qt::OtherFocusReason);
    // Emitted only for a new window; a reused view does not emit.
    emit viewOpened(view);
    return view;
}

CxFormView* CxDocManager::OpenDocument(const QString& name, const QStringList& arguments) {
    const CxDocTemplate* t = CxDocTemplates::Find(name);
    if (!t)
        return nullptr;
    // A view already open gets the new arguments and is activated instead of a second window being
    // made. OpenNewDocument below never reuses.
    if (CxFormView* open = FindOpen(t->view, t->document, -1)) {
        open->OnOpenArguments(arguments);
        Activate(open);
        return open;
    }
    auto* document = qobject_cast<CxDocument*>(CxCreateObject(t->document));
    if (!document)
        return nullptr;
    return Open(*t, document, arguments);
}

CxFormView* CxDocManager::OpenNewDocument(const QString& name, const QStringList& arguments) {
    const CxDocTemplate* t = CxDocTemplates::Find(name);
    if (!t)
        return nullptr;
    auto* document = qobject_cast<CxDocument*>(CxCreateObject(t->document));
    if (!document)
        return nullptr;
    return Open(*t, document, arguments);
}

CxFormView* CxDocManager::OpenSQLEditForm(const QString& formClass, qint64 key, int mode,
                                          std::unique_ptr<CDXRecordSQL> record) {
    CxDocTemplate t;
    if (const CxDocTemplate* found = CxDocTemplates::Find(formClass))
        t = *found;
    else
        return nullptr;
    // EA_NEW always opens a new form; any other mode reuses the form already open on the same key.
    // On an early return the record is destroyed with the unique_ptr.
    if (mode != EA_NEW)
        if (CxFormView* open = FindOpen(t.view, t.document, key)) {
            Activate(open);
            return open;
        }
    auto* document = qobject_cast<CxSQLDocument*>(CxCreateObject(t.document));
    if (!document)
        return nullptr;
    document->SetKey(key);
    document->SetEditMode(mode);
    document->SetRecord(std::move(record));
    return Open(t, document, {});
}

bool CxDocManager::CanOpen(const QString& address) const {
    // For example, "sqledit:Orders:5:1" splits into four parts and checks that a template named
    // Orders exists. A "command:" address answers false here even though ProcessAddress handles
    // it.
    const QStringList parts = address.split(u':');
    if (parts.size() < 2)
        return false;
    if (parts[0] == QLatin1String("opendoc") || parts[0] == QLatin1String("sqledit"))
        return CxDocTemplates::Find(parts[1]) != nullptr;
    return false;
}

bool CxDocManager::ProcessAddress(const QString& address) {
    if (address.startsWith(QLatin1String("opendoc:"))) {
        // mid(8) drops the eight-character prefix. For example, "opendoc:Journal:a:b" opens
        // Journal with the arguments a and b. split always yields at least one part, so first()
        // has an element.
        const QStringList parts = address.mid(8).split(u':');
        return OpenDocument(parts.first(), parts.mid(1)) != nullptr;
    }
    if (address.startsWith(QLatin1String("sqledit:"))) {
        // For example, "sqledit:Orders:42:1" opens form Orders with key 42 in mode 1. A key or
        // mode that is not a number refuses the address.
        const QStringList parts = address.mid(8).split(u':');
        if (parts.size() < 3)
            return false;
        bool keyOk = false, modeOk = false;
        const qint64 key = parts[1].toLongLong(&keyOk);
        const int mode = parts[2].toInt(&modeOk);
        if (!keyOk || !modeOk)
            return false;
        // A fourth part (":wait" of older pages) changes nothing: the form
        // opens and the caller goes on at once.
        return OpenSQLEditForm(parts[0], key, mode) != nullptr;
    }
    if (address.startsWith(QLatin1String("command:"))) {
        // The whole address goes to the active view; with no active view the answer is false.
        CxFormView* view = ActiveView();
        return view && view->OnProcessURL(address);
    }
    return false;
}

void CxDocManager::NotifySettingsChanged() {
    for (CxFormView* view : Views())
        view->OnSettingsChanged();
}

// Forwards to the single manager instance.
CxFormView* OpenDocument(const QString& name, const QStringList& arguments) {
    return CxDocManager::Instance()->OpenDocument(name, arguments);
}
