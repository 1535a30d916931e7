/*
 * Recognises the window manager's WM_DELETE_WINDOW request for one window and runs a callback for
 * it. ForX11 resolves the two atoms through libxcb, loaded at run time, and answers null when
 * there is no X11 connection or either atom can't be had. The constructor installs the filter on
 * the application, and the destructor removes it while the application still exists.
 */
#include "close_request_filter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// libxcb is loaded only on X11, as Qt's own platform plugin has it: the
// program needs no X11 to build or run elsewhere.
quint32 InternAtom(xcb_connection_t* connection, const char* name) {
    using Intern = xcb_intern_atom_cookie_t (*)(xcb_connection_t*, uint8_t, uint16_t, const char*);
    using Reply = xcb_intern_atom_reply_t* (*)(xcb_connection_t*, xcb_intern_atom_cookie_t,
                                               xcb_generic_error_t**);
    // Resolved once per process and kept in statics. When the library or a symbol is missing they
    // stay null, and every atom comes out 0.
    static const auto intern =
        reinterpret_cast<Intern>(QLibrary::resolve(QStringLiteral("xcb"), 1, "xcb_intern_atom"));
    static const auto reply = reinterpret_cast<Reply>(
        QLibrary::resolve(QStringLiteral("xcb"), 1, "xcb_intern_atom_reply"));
    if (!intern || !reply)
        return 0;
    // only_if_exists is 1, so an atom the server doesn't know yet answers 0 instead of being
    // created. The reply is freed with free, which does nothing on null.
    xcb_intern_atom_reply_t* answer =
        reply(connection, intern(connection, 1, uint16_t(qstrlen(name)), name), nullptr);
    const quint32 atom = answer ? answer->atom : 0;
    std::free(answer);
    return atom;
}
} // namespace

CxCloseRequestFilter::CxCloseRequestFilter(QWidget* window, Atoms atoms,
                                           std::function<void()> requested)
    : m_window(window), m_atoms(atoms), m_requested(std::move(requested)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CxCloseRequestFilter::~CxCloseRequestFilter() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

std::unique_ptr<CxCloseRequestFilter>
CxCloseRequestFilter::ForX11(QWidget* window, std::function<void()> requested) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    const Atoms atoms{InternAtom(x11->connection(), "WM_PROTOCOLS"),
                      InternAtom(x11->connection(), "WM_DELETE_WINDOW")};
    // 0 is no atom, so the filter would match nothing.
    if (!atoms.protocols || !atoms.deleteWindow)
        return nullptr;
    return std::make_unique<CxCloseRequestFilter>(window, atoms, std::move(requested));
}

bool CxCloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message || !m_window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event sent by another client, as the window manager's
    // message is, so it is masked off before the type is compared.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Only a 32-bit-format WM_PROTOCOLS message whose first word is WM_DELETE_WINDOW, aimed at
    // this very window, counts.
    if (client->format != 32 || client->type != m_atoms.protocols ||
        client->data.data32[0] != m_atoms.deleteWindow ||
        client->window != quint32(m_window->winId()))
        return false;
    // Not inside the platform's event handling: the handler may ask.
    QMetaObject::invokeMethod(
        m_window, [requested = m_requested] { requested(); }, Qt::QueuedConnection);
    // Returning true consumes the message, so Qt never sees it. The queued call holds a copy of
    // the callback and is bound to the window, so it is dropped if the window is gone first.
    return true;
}
