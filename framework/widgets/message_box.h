#pragma once
// Questions and messages to the user. Tests (and scripted runs) install an
// answerer instead of the message box; while one is installed no box is
// shown.
//
// A box waits for its answer in an event loop of its own, and anything may
// come meanwhile: a close of the window the box stands over (the watcher, a
// restore, a screen reader's «Закрыть окно») would delete the window under
// the code that asked. So the box is held by a guarded pointer (it goes with
// its parent, and the question counts as cancelled), and a document window
// closed while a modal run stands over it closes after that run instead.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The answers, with the numbers the program's callers compare against.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Kinds of question.
enum class CxAskKind { YesNo, YesNoCancel, Ok };

// The answer Enter gives. A question whose yes would replace newer data
// with older ones defaults to no: Enter pressed without reading keeps them.
enum class CxAskDefault { Yes, No };

// A question with the given kind: answers IDYES, IDNO, IDCANCEL or IDOK.
int CxAsk(QWidget* parent, CxAskKind kind, const QString& text, const QString& title = QString(),
          CxAskDefault enter = CxAskDefault::Yes);
// Withdraws the questions shown now over `parent` (its own boxes): each
// goes, answered as a cancel, for a question that became untrue while it was
// up. A question an answerer takes is never up, and is not withdrawn.
void CxWithdrawQuestions(QWidget* parent);
// A question answered with yes or no (IDYES / IDNO).
int Yes_NO_(const QString& text, const QString& title = QString());
// The icon of a message, with the numbers that "messagebox:" addresses carry
// in their flags.
enum class CxMessageIcon : int { None = 0, Error = 0x10, Warning = 0x30, Information = 0x40 };
// The icon that a message address's flags name (their bits 4..7).
CxMessageIcon CxMessageIconOf(int flags);
// A message with an OK button.
void CxMessage(QWidget* parent, CxMessageIcon icon, const QString& text,
               const QString& title = QString());

// How many questions and messages came while the base connection held a
// transaction or the named lock. None of them is shown, in any build: a
// question gets its refusal (IDNO, IDCANCEL), its text goes to the error
// list, and a test run (KELDA_CHECK_HELD set) stops at the first.
int CxQuestionsWhileHeld();

// Replaces the message boxes: the answerer gets the kind and the text and
// gives the answer (messages get CxAskKind::Ok). An empty function puts the
// boxes back.
void SetMessageAnswerer(std::function<int(CxAskKind, const QString&)> answerer);

// Presses a button of each box in place of the user: the answerer gets the
// box's title, its text and the texts of its buttons as the user reads them
// (without the "&" of the keyboard mnemonic) and answers the text of the
// button to press; the box is built but never shown. A text that no button
// has is reported as a warning and counts as a cancel. An empty function
// puts the user back. The answerer of SetMessageAnswerer, when installed,
// goes first.
using CxMessageButtonAnswerer =
    std::function<QString(const QString& title, const QString& text, const QStringList& buttons)>;
void SetMessageButtonAnswerer(CxMessageButtonAnswerer answerer);
// A button's text as the user reads it: without the mnemonic's "&".
QString CxButtonText(const QString& text);

// A modal run (a box, a dialog) standing over `parent` for the scope's life.
// When the last run over a window that asked CxCloseAfterModal ends, that
// window is closed, once the code that opened the run has gone on.
class CxModalScope {
public:
    explicit CxModalScope(QWidget* parent);
    ~CxModalScope();
    CxModalScope(const CxModalScope&) = delete;
    CxModalScope& operator=(const CxModalScope&) = delete;

    // Out of line: reading the guarded pointer needs QWidget complete.
    QWidget* Parent() const;

private:
    QPointer<QWidget> m_parent;
};
// Whether a modal run stands over `window` (its parent is the window or
// inside it).
bool CxModalOver(const QWidget* window);
// Closes `window` after the modal runs that stand over it now.
void CxCloseAfterModal(QWidget* window);
