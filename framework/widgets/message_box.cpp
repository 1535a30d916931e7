#include "message_box.h"

#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScopeGuard>
#include <atomic>

namespace {
std::function<int(CxAskKind, const QString&)>& Answerer() {
    static auto* answerer = new std::function<int(CxAskKind, const QString&)>;
    return *answerer;
}

CxMessageButtonAnswerer& ButtonAnswerer() {
    static auto* answerer = new CxMessageButtonAnswerer;
    return *answerer;
}

std::atomic<int> g_questionsWhileHeld{0};

// A test run (KELDA_CHECK_HELD set) stops at such a question, with its text;
// read each time, so the test of the guard itself can lift it.
bool StopOnHeld() {
    return qEnvironmentVariableIsSet("KELDA_CHECK_HELD");
}

// While the user reads a question, the program's connection must hold no
// transaction and no named lock: other copies of the program would wait for
// the answer. A question asked there anyway is a fault of the program; in
// every build it is not shown: the caller gets the answer that gives up
// what it was about to do (no, cancel), the user finds the question (or the
// message) on the error list, and the program's log says where it came from. A test run
// stops there.
bool RefusedWhileHeld(const QString& text, bool question) {
    if (!g_pBaseSQLConnection || !g_pBaseSQLConnection->HoldsTransactionOrLock())
        return false;
    ++g_questionsWhileHeld;
    if (StopOnHeld())
        qFatal("A question while a transaction or lock is held: %s", qPrintable(text));
    // The log gets no text: a question may quote a client's data.
    qCritical("A question came while the program's connection held a transaction or lock; it "
              "was answered as refused");
    CTarvikApp::AddErrorMessage(
        question ? CxTr()(QStringLiteral("Вопрос пришел, пока шло сохранение, и не был задан: "
                                         "ответ принят как отказ. Повторите действие. Вопрос: %1"),
                          "CxAsk")
                       .arg(text)
                 : text);
    return true;
}

QList<const CxModalScope*>& ModalRuns() {
    static auto* runs = new QList<const CxModalScope*>;
    return *runs;
}

// The windows whose close waits for the modal runs over them.
QList<QPointer<QWidget>>& ClosingAfterModal() {
    static auto* windows = new QList<QPointer<QWidget>>;
    return *windows;
}

int AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        return IDCANCEL;
    }
}

// The buttons read in the program's language whatever Qt's own
// translations the machine has.
void NameButtons(QMessageBox& box) {
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } names[] = {
        {QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Cancel, "Отмена"}};
    for (const auto& name : names)
        if (QAbstractButton* button = box.button(name.button))
            button->setText(CxTr()(name.text, "CxAsk"));
}

// Shows the box, or lets the installed answerer press one of its buttons by
// the text the user would read on it. The box is the caller's to make and
// this function's to delete; when its parent goes while it is shown, it goes
// with it and the answer is a cancel.
int Run(QMessageBox* made) {
    QPointer<QMessageBox> box(made);
    const auto drop = qScopeGuard([&box] { delete box.data(); });
    // A message is plain text: a name or a code the user typed shows as it
    // stands, even when it looks like markup.
    box->setTextFormat(Qt::PlainText);
    NameButtons(*box);
    if (!ButtonAnswerer()) {
        CxModalScope scope(box->parentWidget());
        // As exec() waits, without touching the box once it is gone.
        QEventLoop loop;
        QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
        QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
        box->setWindowModality(Qt::ApplicationModal);
        // The window the message came from takes the keys back once it is
        // answered: without a window manager to hand them back, the field a
        // refusal puts the keys in would take what is typed but never hear
        // that the keys left it (a date typed there stays unwritten).
        const QPointer<QWidget> owner(box->parentWidget() ? box->parentWidget()->window()
                                                          : nullptr);
        box->show();
        loop.exec(QEventLoop::DialogExec);
        const int answer = box ? AnswerOf(box->standardButton(box->clickedButton())) : IDCANCEL;
        if (box)
            box->hide();
        if (owner && owner->isVisible() && !owner->isActiveWindow())
            owner->activateWindow();
        return answer;
    }
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << CxButtonText(button->text());
    const QString chosen = CxButtonText(ButtonAnswerer()(box->windowTitle(), box->text(), texts));
    for (QAbstractButton* button : box->buttons())
        if (CxButtonText(button->text()) == chosen)
            return AnswerOf(box->standardButton(button));
    qWarning("The message box has no button \"%s\" (buttons: %s): %s", qPrintable(chosen),
             qPrintable(texts.join(QStringLiteral(", "))), qPrintable(box->text()));
    return IDCANCEL;
}

QWidget* DefaultParent(QWidget* parent) {
    if (parent)
        return parent;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    CTarvikApp* app = CTarvikApp::Instance();
    return app ? app->GetMainWnd() : nullptr;
}

QString Title(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}
} // namespace

void SetMessageAnswerer(std::function<int(CxAskKind, const QString&)> answerer) {
    Answerer() = std::move(answerer);
}

void SetMessageButtonAnswerer(CxMessageButtonAnswerer answerer) {
    ButtonAnswerer() = std::move(answerer);
}

QString CxButtonText(const QString& text) {
    QString plain = text;
    return plain.remove(u'&');
}

int CxQuestionsWhileHeld() {
    return g_questionsWhileHeld.load();
}

int CxAsk(QWidget* parent, CxAskKind kind, const QString& asked, const QString& title,
          CxAskDefault enter) {
    // The text may quote what a user typed: shown, not obeyed.
    const QString text = VisibleControls(asked);
    if (RefusedWhileHeld(text, kind != CxAskKind::Ok))
        return kind == CxAskKind::YesNoCancel ? IDCANCEL : kind == CxAskKind::YesNo ? IDNO : IDOK;
    if (Answerer())
        return Answerer()(kind, text);
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (kind == CxAskKind::YesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (kind == CxAskKind::YesNoCancel)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    auto* box =
        new QMessageBox(kind == CxAskKind::Ok ? QMessageBox::Information : QMessageBox::Question,
                        Title(title), text, buttons, DefaultParent(parent));
    if (enter == CxAskDefault::No && kind != CxAskKind::Ok)
        box->setDefaultButton(QMessageBox::No);
    return Run(box);
}

void CxWithdrawQuestions(QWidget* parent) {
    if (!parent)
        return;
    for (QMessageBox* box : parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        if (box->isVisible())
            box->done(QDialog::Rejected);
}

int Yes_NO_(const QString& text, const QString& title) {
    return CxAsk(nullptr, CxAskKind::YesNo, text, title);
}

CxMessageIcon CxMessageIconOf(int flags) {
    switch (flags & 0xf0) {
    case int(CxMessageIcon::Error):
        return CxMessageIcon::Error;
    case int(CxMessageIcon::Warning):
        return CxMessageIcon::Warning;
    case int(CxMessageIcon::Information):
        return CxMessageIcon::Information;
    default:
        return CxMessageIcon::None;
    }
}

void CxMessage(QWidget* parent, CxMessageIcon icon, const QString& told, const QString& title) {
    const QString text = VisibleControls(told);
    if (RefusedWhileHeld(text, false))
        return;
    if (Answerer()) {
        Answerer()(CxAskKind::Ok, text);
        return;
    }
    QMessageBox::Icon kind = QMessageBox::Information;
    if (icon == CxMessageIcon::Error)
        kind = QMessageBox::Critical;
    else if (icon == CxMessageIcon::Warning)
        kind = QMessageBox::Warning;
    Run(new QMessageBox(kind, Title(title), text, QMessageBox::Ok, DefaultParent(parent)));
}

CxModalScope::CxModalScope(QWidget* parent) : m_parent(parent) {
    ModalRuns().append(this);
}

CxModalScope::~CxModalScope() {
    ModalRuns().removeOne(this);
    QList<QPointer<QWidget>>& waiting = ClosingAfterModal();
    for (qsizetype i = waiting.size() - 1; i >= 0; --i) {
        const QPointer<QWidget> window = waiting.at(i);
        if (window && CxModalOver(window))
            continue;
        waiting.removeAt(i);
        // Queued: the code that opened the run still works on the window.
        if (window)
            QMetaObject::invokeMethod(
                window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

QWidget* CxModalScope::Parent() const {
    return m_parent;
}

bool CxModalOver(const QWidget* window) {
    if (!window)
        return false;
    for (const CxModalScope* run : std::as_const(ModalRuns()))
        if (QWidget* parent = run->Parent();
            parent && (parent == window || window->isAncestorOf(parent)))
            return true;
    return false;
}

void CxCloseAfterModal(QWidget* window) {
    if (window && !ClosingAfterModal().contains(window))
        ClosingAfterModal().append(window);
}
