#pragma once
// What a user-path test needs to drive the program as a person does: menu
// items found by their visible text path, tool-bar buttons by caption or
// tip, triggered after the same update pass the running program makes (a
// disabled item cannot be clicked), keys and typed text sent to the focused
// widget, windows found by title, buttons pressed by their text, message
// boxes answered by the text of the button, modal dialogs handled as they
// appear, a guard that collects every Qt warning or critical message so the
// test fails on it, and the test class every user path derives from.
#include "app/tests/app_shell_fixture.h"
#include "framework/core/lists/sql_choice_model.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/mdi_child_wnd.h"
#include "framework/widgets/mdi_frame_wnd.h"
#include "framework/widgets/menu_resource.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/mnemonics.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report_view/rep_view.h"
#include "model/config/configuration.h"
#include "tests/support/typing.h"
#include "tests/support/wait.h"
#include "tests/support/wizard_run.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

namespace UserPath {

// A caption as the user reads it: no mnemonic "&", no shortcut after a tab.
inline QString Plain(const QString& text) {
    QString plain = CxButtonText(text);
    const qsizetype tab = plain.indexOf(u'\t');
    return (tab < 0 ? plain : plain.left(tab)).trimmed();
}

// The program's default configuration, as a fresh installation has it.
inline QString DefaultConfiguration() {
    const xKDConfiguration config; // makes its resource available
    QFile file(QStringLiteral(":/config/default_config.xml"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The menu item at the end of the visible text path from the menu bar, e.g.
// {"Журналы", "Карточки клиентов"}; null when there is none.
inline QAction* MenuAction(QMainWindow& frame, const QStringList& path) {
    QList<QAction*> actions = frame.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& step : path) {
        found = nullptr;
        for (QAction* action : actions)
            if (!action->isSeparator() && Plain(action->text()) == step) {
                found = action;
                break;
            }
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// The visible texts of a menu's items (separators left out).
inline QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << Plain(action->text());
    return texts;
}

// The tool-bar button with that caption or tip; null when there is none.
inline QAction* ToolBarAction(QMainWindow& frame, const QString& text) {
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!action->isSeparator() &&
                (Plain(action->text()) == text || Plain(action->toolTip()) == text))
                return action;
    return nullptr;
}

// Lets queued work run: the application's queued addresses, deferred
// deletes, layout.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Waits, as a user waits for a list to fill, until the rows a list field
// reads off the window's thread (its drop-down's or its completion list's)
// have come. Other models have their rows at once.
inline bool RowsArrived(const QAbstractItemModel* model) {
    const auto* choices = qobject_cast<const CxSQLChoiceModel*>(model);
    return !choices || WaitUntil([choices] { return !choices->IsReading(); });
}

// Clicks a menu item or tool-bar button as a user does: the states are
// brought up to date first, as the running program keeps them, and a
// disabled item is not clicked (false).
inline bool Trigger(CxMDIFrameWnd& frame, QAction* action) {
    if (!action)
        return false;
    frame.UpdateCommandUI();
    if (!action->isEnabled())
        return false;
    action->trigger();
    Settle();
    return true;
}
inline bool TriggerMenu(CxMDIFrameWnd& frame, const QStringList& path) {
    return Trigger(frame, MenuAction(frame, path));
}
inline bool TriggerToolBar(CxMDIFrameWnd& frame, const QString& text) {
    return Trigger(frame, ToolBarAction(frame, text));
}

// Keys and text to the widget that has the focus (the active window when no
// widget has it).
inline QWidget* Focused() {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}
inline void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QWidget* target = Focused())
        QTest::keyClick(target, key, modifiers);
    Settle();
}
// A letter pressed with Alt (or alone, in an open menu), as the keyboard
// sends it: Qt's key of its capital and the letter typed.
inline void LetterKey(QWidget* target, QChar letter, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(letter.toUpper().unicode()),
                        QString(letter.toLower()), modifiers);
    Settle();
}
// The caption's Alt letter pressed where the keys are.
inline void AltLetterOf(const QString& caption) {
    const QChar letter = CxMnemonics::Letter(caption);
    if (!letter.isNull() && Focused())
        LetterKey(Focused(), letter, Qt::AltModifier);
}
// Each character goes where the focus is when it is typed: the first key
// in a grid's cell opens the cell's editor, which takes the rest.
inline void Type(const QString& text) {
    for (const QChar c : text) {
        if (QWidget* target = Focused())
            TypeText(target, QString(c));
        QCoreApplication::processEvents();
    }
    Settle();
}

// The document window of the main frame with that title, else a shown
// top-level window with it; null when there is none.
inline QWidget* FindWindow(CxMDIFrameWnd& frame, const QString& title) {
    for (QMdiSubWindow* sub : frame.MDIArea()->subWindowList())
        if (sub->windowTitle() == title)
            return sub;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == title)
            return top;
    return nullptr;
}
// The first view of class V among the main frame's document windows; null
// when none is open.
template <class V> V* FindView(CxMDIFrameWnd& frame) {
    for (QMdiSubWindow* sub : frame.MDIArea()->subWindowList())
        if (auto* child = qobject_cast<CxMDIChildWnd*>(sub))
            if (auto* view = qobject_cast<V*>(child->View()))
                return view;
    return nullptr;
}
inline QString ActiveTitle(CxMDIFrameWnd& frame) {
    QMdiSubWindow* sub = frame.MDIArea()->activeSubWindow();
    return sub ? sub->windowTitle() : QString();
}
// The view of the active document window.
inline QWidget* ActiveView(CxMDIFrameWnd& frame) {
    auto* child = qobject_cast<CxMDIChildWnd*>(frame.MDIArea()->activeSubWindow());
    return child ? child->View() : nullptr;
}

// The error tips that mark fields under `root`, as "field: text" lines.
inline QString ErrorTips(QWidget* root) {
    QStringList tips;
    if (root)
        for (QWidget* w : root->findChildren<QWidget*>())
            if (const QString tip = w->property("cxErrorTip").toString(); !tip.isEmpty())
                tips << w->objectName() + QStringLiteral(": ") + tip;
    return tips.join(u'\n');
}

// A mouse click where a user aims: a check box or radio button on its
// mark (a wide one takes no click beside its text), anything else in its
// middle.
inline void Click(QWidget* widget) {
    if (!widget)
        return;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && button->isCheckable())
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    else
        QTest::mouseClick(widget, Qt::LeftButton);
    Settle();
}

// Types a path into a wizard's file chooser as a user does: a click in the
// field, the old text selected and typed over; a page that checks the file
// (off the window) is waited for until it has told what the file holds.
inline void TypeWizardPath(CWizardDlg* wizard, const QString& path) {
    auto* chooser = wizard->findChild<CxFileEdit*>();
    QVERIFY(chooser);
    QLineEdit* edit = chooser->findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, path);
    Settle();
    QVERIFY(WaitFileChecked(*wizard));
}

// Clicks the report window's «Формировать» and waits, with the event loop
// running, until the build has ended (it runs off the window's thread);
// false when the window is gone.
inline bool BuildReport(CRepView* view) {
    QPointer<CRepView> window(view);
    Click(view->BuildButton());
    WaitUntil([&window] { return !window || !window->IsBuilding(); });
    Settle();
    return window && !window->IsBuilding();
}

// The shown, enabled button of `root` with that text, or null.
inline QAbstractButton* FindButton(QWidget* root, const QString& text) {
    if (!root)
        return nullptr;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root) && Plain(button->text()) == text)
            return button;
    return nullptr;
}
// Waits while a button a user would wait for is still off (a page that
// reads before it offers its run); true once it can be pressed.
inline bool WaitPressable(QWidget* root, const QString& text) {
    return WaitUntil([&] {
        QAbstractButton* button = FindButton(root, text);
        return button && button->isEnabled();
    });
}
// Presses the button as a user does; a wizard's run button, and the user
// waits for the job to end (its window answering all the while).
inline bool Press(QWidget* root, const QString& text) {
    QAbstractButton* button = FindButton(root, text);
    if (!button || !button->isEnabled())
        return false;
    auto* wizard = qobject_cast<CWizardDlg*>(root);
    const bool run = wizard && button == wizard->RunButton();
    QTest::mouseClick(button, Qt::LeftButton);
    if (run)
        WaitWizardJob(wizard);
    Settle();
    return true;
}

// Opens a list's context menu at a row as a right click does and chooses
// the item with that text; false when the menu has no such enabled item
// (the menu's texts go to `texts` when given).
// In the menu that has just popped up: chooses the enabled item with that
// text with Return (sets `chosen`), or closes the menu.
inline void ChooseFromPopup(const QString& text, QStringList* texts, bool* chosen) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return;
    if (texts)
        *texts = MenuTexts(menu);
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled() && Plain(action->text()) == text) {
            menu->setActiveAction(action);
            *chosen = true;
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    menu->close();
}
inline bool ChooseFromContextMenu(QWidget* viewport, const QPoint& pos, const QString& text,
                                  QStringList* texts = nullptr) {
    bool chosen = false;
    QTimer::singleShot(0, viewport, [&] { ChooseFromPopup(text, texts, &chosen); });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
    Settle();
    return chosen;
}

// Clicks the tool-bar button with that caption, whose menu drops down, and
// chooses the item with that text; false when there is no such button or
// enabled item (the menu's texts go to `texts` when given).
inline bool ChooseFromToolBarMenu(CxMDIFrameWnd& frame, const QString& button, const QString& text,
                                  QStringList* texts = nullptr) {
    QAction* action = ToolBarAction(frame, button);
    QToolButton* tool = nullptr;
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        if (auto* found =
                qobject_cast<QToolButton*>(action ? bar->widgetForAction(action) : nullptr))
            tool = found;
    if (!tool || !action->menu())
        return false;
    frame.UpdateCommandUI();
    bool chosen = false;
    QTimer::singleShot(0, tool, [&] { ChooseFromPopup(text, texts, &chosen); });
    QTest::mouseClick(tool, Qt::LeftButton);
    Settle();
    return chosen;
}

// While `run` runs, the file dialogs that come up are handed to `handle`
// (which closes them), each once; answers how many came.
inline int WhileFileDialog(const std::function<void()>& run,
                           const std::function<void(QFileDialog*)>& handle) {
    QList<QPointer<QFileDialog>> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || seen.contains(dialog))
            return;
        seen << dialog;
        handle(dialog);
    });
    poll.start();
    run();
    poll.stop();
    return int(seen.size());
}

// The name field of a file dialog (the name it offers).
inline QLineEdit* FileDialogName(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// «Передать в Excel» of a list: the command (trigger answers whether it
// ran), then the wait for its job to hand the workbook to the desktop's
// program, here a hook that only notes it. The workbook's path; empty when
// the command did not run or opened no workbook.
inline QString ExportedWorkbook(const std::function<bool()>& trigger) {
    QStringList opened;
    SetExternalOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const auto restore = qScopeGuard([] { SetExternalOpener({}); });
    if (!trigger() || !WaitUntil([&opened] { return !opened.isEmpty(); }))
        return QString();
    return opened.size() == 1 ? opened.first() : QString();
}

// Types the path into the dialog's name field as a user does and takes it
// (saves, opens, chooses the folder); a dialog that does not take it is
// closed. Answers what went wrong, empty when the dialog took the path.
inline QString TypeIntoFileDialog(QFileDialog* dialog, const QString& path) {
    QLineEdit* name = FileDialogName(dialog);
    if (!name) {
        dialog->reject();
        return QStringLiteral("the file dialog has no name field");
    }
    QString problem;
    dialog->activateWindow();
    // Only the active window has a focus; without it the dialog takes each
    // folder the typed name passes through ("/", "/tmp", ...) as chosen, and
    // opens the first instead of saving.
    WaitUntil([dialog] { return dialog->isActiveWindow(); });
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    TypeText(name, path);
    // The folder list is read on another thread: a completion (which may
    // show late enough to take the Enter key) or a row it chose meanwhile
    // would stand for the name typed.
    if (QCompleter* completer = name->completer(); completer && completer->popup())
        completer->popup()->hide();
    for (QAbstractItemView* rows : dialog->findChildren<QAbstractItemView*>())
        if (rows->selectionModel())
            rows->selectionModel()->clearSelection();
    // A failed check here would leave the dialog open for ever: the name
    // typed is put back if a completion replaced it, and what the dialog
    // wrote is checked after it is gone.
    if (name->text() != path)
        name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->isVisible()) {
        if (problem.isEmpty())
            problem = QStringLiteral("not taken: ") + dialog->selectedFiles().join(u'\n');
        dialog->reject();
    }
    return problem;
}

// Answers message boxes by the text of the button a user would press, in
// order; every box's text is kept. A box without a prepared answer is
// answered with the last button (its cancel or OK) and noted as unexpected.
class MessageAnswers {
public:
    MessageAnswers() { Answering(true); }
    ~MessageAnswers() { SetMessageButtonAnswerer({}); }
    MessageAnswers(const MessageAnswers&) = delete;
    MessageAnswers& operator=(const MessageAnswers&) = delete;

    // While off, the boxes show as they do to a user, for the test to press
    // their keys; on again, they are answered here.
    void Answering(bool on) {
        if (!on) {
            SetMessageButtonAnswerer({});
            return;
        }
        SetMessageButtonAnswerer(
            [this](const QString&, const QString& text, const QStringList& buttons) {
                m_texts << text;
                if (m_whileUp)
                    m_whileUp(text, buttons);
                if (m_answers.isEmpty()) {
                    m_unexpected << text;
                    return buttons.isEmpty() ? QString() : buttons.last();
                }
                return m_answers.takeFirst();
            });
    }

    void Answer(const QString& buttonText) { m_answers << buttonText; }
    // Runs while each box is up, before it is answered (another copy of the
    // program acting meanwhile; an answer prepared here is the box's);
    // empty: nothing.
    void WhileUp(std::function<void(const QString& text, const QStringList& buttons)> action) {
        m_whileUp = std::move(action);
    }
    // The texts of the boxes shown since the last call.
    QStringList Take() { return std::exchange(m_texts, {}); }
    QStringList Unexpected() { return std::exchange(m_unexpected, {}); }
    bool AllUsed() const { return m_answers.isEmpty(); }
    void Clear() {
        m_whileUp = {};
        m_answers.clear();
        m_texts.clear();
        m_unexpected.clear();
    }

private:
    QStringList m_answers;
    QStringList m_texts;
    QStringList m_unexpected;
    std::function<void(const QString&, const QStringList&)> m_whileUp;
};

// Handles every modal window that opens (a dialog's exec, an input box): the
// handler gets the modal widget while its own event loop runs. Without a
// handler of its own, each is closed as Escape closes it.
class ModalWatcher : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;
    explicit ModalWatcher(Handler handler = {}) : m_handler(std::move(handler)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_busy)
                return;
            m_seen << modal->windowTitle();
            QPointer<QWidget> guard = modal;
            m_busy = modal;
            if (m_handler)
                m_handler(modal);
            else
                QTest::keyClick(modal, Qt::Key_Escape);
            if (guard && guard == QApplication::activeModalWidget() && guard->isVisible())
                guard->close();
            m_busy = nullptr;
        });
        m_timer.start(20);
    }
    // The titles of the modal windows met since the last call.
    QStringList Take() { return std::exchange(m_seen, {}); }

private:
    Handler m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_busy;
    QStringList m_seen;
};

// Collects every Qt warning, critical and fatal message (the test checks
// that none came, in cleanup()); other messages go on to the test's log.
class QtWarningGuard {
public:
    QtWarningGuard() { s_previous = qInstallMessageHandler(&Handle); }
    ~QtWarningGuard() { qInstallMessageHandler(s_previous); }
    QtWarningGuard(const QtWarningGuard&) = delete;
    QtWarningGuard& operator=(const QtWarningGuard&) = delete;

    static QStringList Take() { return std::exchange(Messages(), {}); }

private:
    static QStringList& Messages() {
        static QStringList messages;
        return messages;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // What the offscreen platform of the tests cannot do (raise a
        // window, grab the keyboard) is no fault of the program.
        const bool platform =
            text.startsWith(QLatin1String("This plugin does not support")) || EngineOffscreen(text);
        if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platform)
            Messages() << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    // The browser engine of the report pane finds no graphics on the offscreen
    // platform and says so, twice; it draws in software all the same.
    static bool EngineOffscreen(const QString& text) {
        const QString said = text.trimmed();
        return said == QLatin1String("WebEngineContext used before QtWebEngineCore::initialize() "
                                     "or OpenGL context creation failed.") ||
               said == QLatin1String("No suitable graphics backend found");
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace UserPath

// Fails the current test when Qt warned since the last check.
#define USER_PATH_NO_QT_WARNINGS()                                                                 \
    do {                                                                                           \
        const QStringList warnings_ = UserPath::QtWarningGuard::Take();                            \
        QVERIFY2(warnings_.isEmpty(), qPrintable(warnings_.join(u'\n')));                          \
    } while (false)

namespace UserPath {

// What every user path starts from: the program's own main window, the size
// of an ordinary screen (every field of a form in view), on a test database
// of its own that `seed` fills first, with the shipped configuration and the
// users' settings in a folder of the test's own. After each test function it
// fails that test on a Qt warning or a message box nobody prepared an answer
// for; with Windows::Closed every document window is closed first, so each
// test starts from the bare main window.
class UserPathTest : public QObject {
    Q_OBJECT
public:
    enum class Windows { Kept, Closed };

protected:
    explicit UserPathTest(QString purpose, std::function<void(SchemaTestDatabase&)> seed = {},
                          Windows windows = Windows::Kept)
        : m_purpose(std::move(purpose)), m_seed(std::move(seed)), m_windows(windows) {}

    CxMDIFrameWnd& Frame() { return m_shell.Frame(); }
    SchemaTestDatabase& Db() { return m_shell.Db(); }
    MessageAnswers& Answers() { return *m_answers; }

private slots:
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>();
        // What the program writes to the temporary folder (the workbooks of
        // «Передать в MS Excel») goes with the test's own folder.
        const QString temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        qputenv("TMPDIR", QFile::encodeName(temp));
        // Qt Test installs its own message handler when the run starts; the
        // guard goes in front of it only now.
        m_warnings = std::make_unique<QtWarningGuard>();
        m_answers = std::make_unique<MessageAnswers>();
        QString error;
        QVERIFY2(m_shell.OpenMainWindow(m_dir->path(), m_purpose, DefaultConfiguration(), &error,
                                        m_seed),
                 qPrintable(error));
        Frame().resize(1400, 1000);
        Settle();
    }
    void cleanupTestCase() {
        m_shell.Close();
        m_answers.reset();
        m_warnings.reset();
    }
    void cleanup() {
        if (m_windows == Windows::Closed) {
            Frame().MDIArea()->closeAllSubWindows();
            Settle();
        }
        USER_PATH_NO_QT_WARNINGS();
        const QStringList unexpected = m_answers->Unexpected();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    }

private:
    const QString m_purpose;
    const std::function<void(SchemaTestDatabase&)> m_seed;
    const Windows m_windows;
    std::unique_ptr<QTemporaryDir> m_dir;
    AppShellFixture m_shell;
    std::unique_ptr<QtWarningGuard> m_warnings;
    std::unique_ptr<MessageAnswers> m_answers;
};

} // namespace UserPath
