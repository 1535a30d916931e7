#pragma once
// The error list as the user reads it: a docking bar of the main window that
// shows every line added to the application's error list, newest last, each
// line a paragraph of its own: a plain line exactly as it stands, the
// program's HTML rendered. Links in a line are command addresses or web
// addresses. A command link of a line that a window added
// ("command:forceapply" under a save's refusal) acts on that window only,
// and says so when the window is gone; other command links go to the active
// window. The list shows itself when an operation asks it to (a save that
// failed), and the user may hide or empty it.
#include <QDockWidget>
#include <QList>
#include <QPointer>

class QTextBrowser;

class CxErrorListWnd : public QDockWidget {
    Q_OBJECT
public:
    explicit CxErrorListWnd(QWidget* parent = nullptr);

    // The main window's error list, made and docked at its bottom on first
    // use; null when the application has no main window.
    static CxErrorListWnd* Get();
    static void Install(class QMainWindow* frame);
    // Brings the list into view (with its newest line).
    static void ShowList();
    // Adds a plain line to the application's list and brings the list into
    // view: a failure the user must see now. Answers the line's number.
    static quint64 ShowLine(const QString& text);
    // Takes back lines shown earlier (CTarvikApp::WithdrawErrorMessages); a
    // list they leave empty goes out of view, giving its room back to the
    // windows.
    static void Withdraw(const QList<quint64>& numbers);

    QTextBrowser* Browser() const { return m_browser; }
    // The lines shown, as plain text.
    QStringList Lines() const { return m_lines; }
    void Clear();

    // Follows a link of the list as a click does.
    void OpenLink(const QUrl& url);

private:
    void Append(const QString& text, bool html, QObject* owner, bool owned);
    // Shows the application's lines anew (some were taken back).
    void Reload();

    // A command link bound to the window of its line.
    struct OwnedLink {
        QString address;
        QPointer<QObject> owner;
    };

    QTextBrowser* m_browser;
    QStringList m_lines;
    QList<OwnedLink> m_ownedLinks;
};
