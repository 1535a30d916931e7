#pragma once
// The desktop's request to close a window (the ✕ of its title bar, the
// window manager's close): Qt drops it while a modal dialog stands over the
// window, so a user who closes the main window during a wizard's job would
// see nothing happen. On X11 the filter takes the window manager's message
// before Qt does and hands it to the window's own handler, which decides
// (the main window closes as «Выход» closes it, asking whether to stop a
// running job; under any other dialog it stays).
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class CxCloseRequestFilter : public QAbstractNativeEventFilter {
public:
    // The X server's names of the message and its request.
    struct Atoms {
        quint32 protocols = 0;    // WM_PROTOCOLS
        quint32 deleteWindow = 0; // WM_DELETE_WINDOW
    };
    // Installed on the application for `window` while it lives; `requested`
    // runs (queued) for each request to close it.
    CxCloseRequestFilter(QWidget* window, Atoms atoms, std::function<void()> requested);
    ~CxCloseRequestFilter() override;
    CxCloseRequestFilter(const CxCloseRequestFilter&) = delete;
    CxCloseRequestFilter& operator=(const CxCloseRequestFilter&) = delete;

    // The filter for the X server the program runs on; null on any other
    // platform.
    static std::unique_ptr<CxCloseRequestFilter> ForX11(QWidget* window,
                                                        std::function<void()> requested);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    Atoms m_atoms;
    std::function<void()> m_requested;
};
