// A document window closed while a box or dialog of its own is open (a
// screen reader's «Закрыть окно», a restore, the watcher) stays until the
// box is answered, so the code that opened the box goes on with a window
// that is still there, and closes after; a box whose parent is deleted from
// under it goes with it, and the question counts as cancelled.
#include "framework/widgets/dialog.h"
#include "framework/widgets/mdi_child_wnd.h"
#include "framework/widgets/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
enum class Helper { Question, Message, Dialog };

// Opens the modal run of `helper` over `parent`; answers its answer.
int OpenModal(Helper helper, QWidget* parent) {
    switch (helper) {
    case Helper::Question:
        return CxAsk(parent, CxAskKind::YesNo, QStringLiteral("Удалить запись?"));
    case Helper::Message:
        CxMessage(parent, CxMessageIcon::Warning, QStringLiteral("Отчет еще не сформирован"));
        return IDOK;
    case Helper::Dialog: {
        CxDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Параметры"));
        return dialog.DoModal();
    }
    }
    return IDCANCEL;
}

// Runs `act` once the modal run has shown (the event loop of the box).
void WhenShown(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

// Answers a box or dialog as the user does: its first button, or Escape.
void Answer(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        box->buttons().first()->click();
    else
        QTest::keyClick(modal, Qt::Key_Escape);
}
} // namespace

class TestModalClose : public QObject {
    Q_OBJECT
private slots:
    void closedWhileOpen_data();
    void closedWhileOpen();
    void parentDeletedWhileOpen_data();
    void parentDeletedWhileOpen();
};

void TestModalClose::closedWhileOpen_data() {
    QTest::addColumn<Helper>("helper");
    QTest::newRow("question") << Helper::Question;
    QTest::newRow("message") << Helper::Message;
    QTest::newRow("dialog") << Helper::Dialog;
}

void TestModalClose::closedWhileOpen() {
    QFETCH(Helper, helper);
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    auto* child = new CxMDIChildWnd;
    auto* view = new QWidget;
    child->SetView(view);
    area.addSubWindow(child);
    child->show();
    QPointer<CxMDIChildWnd> window(child);
    QPointer<QWidget> shownView(view);
    bool keptWhileOpen = false;
    WhenShown([&](QWidget* modal) {
        // The close comes while the box waits for its answer, as the
        // window's «Закрыть окно» does; a second one changes nothing.
        QVERIFY(!window->close());
        QVERIFY(!window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        keptWhileOpen = window && shownView && modal->isVisible();
        Answer(modal);
    });
    OpenModal(helper, view);
    QVERIFY(keptWhileOpen);
    // The caller goes on with its window, which closes after.
    QVERIFY(shownView);
    shownView->setWindowTitle(QStringLiteral("после вопроса"));
    QTRY_VERIFY(!window);
    QVERIFY(area.subWindowList().isEmpty());
}

void TestModalClose::parentDeletedWhileOpen_data() {
    QTest::addColumn<Helper>("helper");
    QTest::newRow("question") << Helper::Question;
    QTest::newRow("message") << Helper::Message;
}

void TestModalClose::parentDeletedWhileOpen() {
    QFETCH(Helper, helper);
    auto* parent = new QWidget;
    parent->show();
    WhenShown([parent](QWidget*) { delete parent; });
    const int answer = OpenModal(helper, parent);
    if (helper == Helper::Question)
        QCOMPARE(answer, int(IDCANCEL));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestModalClose)
#include "test_modal_close.moc"
