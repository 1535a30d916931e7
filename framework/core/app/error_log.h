#pragma once
// Announces every line added to the application's error list, so that the
// user interface can show the list as it grows.
#include <QObject>
#include <QString>

class CxErrorLog : public QObject {
    Q_OBJECT
public:
    static CxErrorLog* Instance();

signals:
    // A line of the error list as added: plain text, or the program's own
    // HTML when `html` is set. An owned line's command links belong to the
    // owner (null when it went before the line arrived).
    void messageAdded(const QString& text, bool html, QObject* owner, bool owned);
    // Lines were taken back from the list (CTarvikApp::WithdrawErrorMessages).
    void messagesWithdrawn();

private:
    CxErrorLog() = default;
    friend class CTarvikApp;
};

// While it stands, the HTML lines added to the error list (a save's refusal
// with a link that saves anyway) belong to the owner, the window whose save
// runs: their links act on that window and no other. Scopes nest; each
// thread has its own.
class CxErrorLinkOwner {
public:
    explicit CxErrorLinkOwner(QObject* owner);
    ~CxErrorLinkOwner();
    CxErrorLinkOwner(const CxErrorLinkOwner&) = delete;
    CxErrorLinkOwner& operator=(const CxErrorLinkOwner&) = delete;
    static QObject* Current();

private:
    QObject* m_previous;
};
