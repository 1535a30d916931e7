// The document windows of the program's own main window taken by the keys
// alone: Ctrl+Tab, Ctrl+F6, Ctrl+Shift+F6 and «Окно» go to another window and
// back, and the keys come back to the very widget that had them (a form's
// field, a report's sheet, a journal's list), never to ОК or to a search
// field; a form opened from its journal has the keys in its first field.
// At the program's end every window with unsaved work asks before any
// window closes, and «Отмена» leaves every window open as it was.
#include "app/tests/user_paths.h"
#include "clients/card/clients_journal.h"
#include "diary/core/tests/diary_test_data.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "model/options/kelda_options.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>

using namespace UserPath;
using namespace diarytest;

namespace {
// What a report names a widget by: its own name or its nearest named
// ancestor's, with its class.
QString NameOf(const QWidget* w) {
    if (!w)
        return QStringLiteral("nothing");
    const QWidget* named = w;
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    return (named ? named->objectName() : QStringLiteral("?")) + u'/' +
           QString::fromLatin1(w->metaObject()->className());
}

const QStringList kClients{QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")};
const QStringList kDiary{QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")};
const QStringList kTrainings{QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")};
const QStringList kPlaces{QStringLiteral("Справочники"),
                          QStringLiteral("Пункты предоставления услуг")};
const QStringList kStaff{QStringLiteral("Справочники"), QStringLiteral("Персонал проекта")};

// How the keys leave a window and come back to it.
enum class Switch { CtrlTab, CtrlF6, WindowMenu };
// What is open and where its keys are.
enum class Open { Journal, RowOfJournal, NewRecord };
} // namespace
Q_DECLARE_METATYPE(Switch)
Q_DECLARE_METATYPE(Open)

class TestUserPathsWindowKeys : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsWindowKeys()
        : UserPathTest(QStringLiteral("upwindowkeys"), FillJournals, Windows::Closed) {}

private:
    CxSQLEditForm* ActiveForm() { return qobject_cast<CxSQLEditForm*>(ActiveView(Frame())); }
    QMdiSubWindow* Active() { return Frame().MDIArea()->activeSubWindow(); }

    // Ctrl+Tab as the fingers make it: Ctrl down, Tab, Ctrl up.
    void CtrlTab() {
        QTest::keyPress(Focused(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(Focused(), Qt::Key_Control, Qt::NoModifier);
        Settle();
    }
    // «Окно»'s item of that window, chosen as its digit chooses it in the
    // open menu.
    bool ChooseInWindowMenu(QMdiSubWindow* window) {
        QAction* top = MenuAction(Frame(), {QStringLiteral("Окно")});
        if (!top || !top->menu())
            return false;
        QMenu* menu = top->menu();
        emit menu->aboutToShow();
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (Plain(action->text()).endsWith(u' ' + window->windowTitle()))
                item = action;
        // The active window's item is checked, the others not; each has its
        // digit.
        if (!item || item->isChecked() != (window == Active()) ||
            !CxMnemonics::Letter(item->text()).isDigit())
            return false;
        item->trigger();
        Settle();
        return true;
    }
    // The keys leave `window` for another window and come back.
    bool AwayAndBack(Switch how, QMdiSubWindow* window, QString* where) {
        switch (how) {
        case Switch::CtrlTab:
            CtrlTab();
            break;
        case Switch::CtrlF6:
            Key(Qt::Key_F6, Qt::ControlModifier);
            break;
        case Switch::WindowMenu: {
            QMdiSubWindow* other = nullptr;
            for (QMdiSubWindow* sub : Frame().MDIArea()->subWindowList())
                if (sub != window)
                    other = sub;
            if (!other || !ChooseInWindowMenu(other))
                return false;
            break;
        }
        }
        if (Active() == window) {
            *where = QStringLiteral("the window did not change");
            return false;
        }
        *where = NameOf(Focused());
        switch (how) {
        case Switch::CtrlTab:
            CtrlTab();
            break;
        case Switch::CtrlF6:
            Key(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Switch::WindowMenu:
            if (!ChooseInWindowMenu(window))
                return false;
            break;
        }
        return Active() == window;
    }

private slots:
    void keysComeBackWhereTheyWere_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<Open>("open");
        QTest::addColumn<int>("tabs"); // Tab pressed after opening
        QTest::addColumn<Switch>("how");
        const QList<std::pair<const char*, Switch>> ways{{"Ctrl+Tab", Switch::CtrlTab},
                                                         {"Ctrl+F6", Switch::CtrlF6},
                                                         {"«Окно»", Switch::WindowMenu}};
        for (const auto& [way, how] : ways) {
            QTest::addRow("clients journal, %s", way) << kClients << Open::Journal << 0 << how;
            QTest::addRow("daily reports, %s", way) << kDiary << Open::Journal << 0 << how;
            QTest::addRow("trainings, %s", way) << kTrainings << Open::Journal << 0 << how;
            QTest::addRow("daily report, its sheet, %s", way)
                << kDiary << Open::RowOfJournal << 12 << how;
            QTest::addRow("daily report, its point, %s", way)
                << kDiary << Open::RowOfJournal << 1 << how;
            QTest::addRow("client card, %s", way) << kClients << Open::RowOfJournal << 0 << how;
            QTest::addRow("new training, %s", way) << kTrainings << Open::NewRecord << 0 << how;
            QTest::addRow("training, its date, %s", way)
                << kTrainings << Open::RowOfJournal << 2 << how;
            QTest::addRow("new service point, %s", way) << kPlaces << Open::NewRecord << 0 << how;
        }
    }
    void keysComeBackWhereTheyWere() {
        QFETCH(QStringList, journal);
        QFETCH(Open, open);
        QFETCH(int, tabs);
        QFETCH(Switch, how);
        // Another window to go to.
        QVERIFY(TriggerMenu(Frame(), journal == kTrainings ? kStaff : kTrainings));
        QVERIFY(TriggerMenu(Frame(), journal));
        // Past the folder or onto the first row.
        if (journal == kDiary || journal == kClients)
            Key(Qt::Key_Down);
        if (open == Open::RowOfJournal)
            Key(Qt::Key_Return);
        else if (open == Open::NewRecord)
            Key(Qt::Key_Insert);
        if (open != Open::Journal) {
            CxSQLEditForm* form = ActiveForm();
            QVERIFY(form);
            // The form has the keys in its first field.
            QWidget* first = form->FirstField();
            QVERIFY2(first && (Focused() == first || first->isAncestorOf(Focused())),
                     qPrintable(NameOf(Focused())));
        } else {
            QVERIFY(qobject_cast<QTableView*>(Focused()));
        }
        for (int i = 0; i < tabs; ++i)
            Key(Qt::Key_Tab);
        QWidget* before = Focused();
        QMdiSubWindow* window = Active();
        QVERIFY(window && window->isAncestorOf(before));
        QString elsewhere;
        QVERIFY2(AwayAndBack(how, window, &elsewhere), qPrintable(elsewhere));
        QVERIFY2(Focused() == before,
                 qPrintable(NameOf(before) + QStringLiteral(" became ") + NameOf(Focused()) +
                            QStringLiteral(", away: ") + elsewhere));
        // Away, the other window had its own keys, not the area's choice.
        QVERIFY2(!elsewhere.startsWith(QStringLiteral("ok/")) && !elsewhere.contains(u'?'),
                 qPrintable(elsewhere));
        // The keys work where they came back: Escape closes an untouched form.
        if (open != Open::Journal) {
            Answers().Answer(QStringLiteral("Нет"));
            Key(Qt::Key_Escape);
            Answers().Clear();
            QVERIFY(!ActiveForm());
        }
    }

    // An existing record's form opened from its journal by Enter has the
    // keys in its first field, also after the form was opened before.
    void rowOpensInItsFirstField_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("client card") << kClients;
        QTest::newRow("daily report") << kDiary;
        QTest::newRow("training") << kTrainings;
        QTest::newRow("service point") << kPlaces;
    }
    void rowOpensInItsFirstField() {
        QFETCH(QStringList, journal);
        QVERIFY(TriggerMenu(Frame(), journal));
        if (journal == kDiary || journal == kClients)
            Key(Qt::Key_Down);
        for (int round = 0; round < 2; ++round) {
            Key(Qt::Key_Return);
            CxSQLEditForm* form = ActiveForm();
            QVERIFY(form);
            QWidget* first = form->FirstField();
            QVERIFY2(first && (Focused() == first || first->isAncestorOf(Focused())),
                     qPrintable(NameOf(Focused())));
            Key(Qt::Key_Escape);
            QVERIFY(!ActiveForm());
            QVERIFY(qobject_cast<QTableView*>(Focused()));
        }
    }

    // A journal by the keys: Tab leaves the list and comes back to it,
    // reaching «Найти код» on the way; «Найти код»'s Alt letter puts the
    // keys in its field; the Menu key's menu sorts by the current column,
    // either way.
    void journalByKeys() {
        QVERIFY(TriggerMenu(Frame(), kClients));
        auto* journal = FindView<CJClients>(Frame());
        QVERIFY(journal);
        QTableView* list = journal->List()->View();
        QCOMPARE(Focused(), static_cast<QWidget*>(list));
        bool found = false;
        for (int i = 0; i < 10 && (i == 0 || Focused() != list); ++i) {
            Key(Qt::Key_Tab);
            found = found || Focused() == journal->CodeFilter();
            QVERIFY2(journal->isAncestorOf(Focused()), qPrintable(NameOf(Focused())));
        }
        QVERIFY(found);
        QCOMPARE(Focused(), static_cast<QWidget*>(list));
        QLabel* caption = nullptr;
        for (QLabel* label : journal->findChildren<QLabel*>())
            if (label->buddy() == journal->CodeFilter())
                caption = label;
        QVERIFY(caption);
        QVERIFY2(!CxMnemonics::Letter(caption->text()).isNull(), qPrintable(caption->text()));
        AltLetterOf(caption->text());
        QCOMPARE(Focused(), static_cast<QWidget*>(journal->CodeFilter()));

        // The codes' column, sorted the other way by the Menu key's menu.
        list->setFocus(Qt::TabFocusReason);
        Settle();
        int code = -1;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->model()->headerData(c, Qt::Horizontal).toString() ==
                QStringLiteral("Код клиента"))
                code = c;
        QVERIFY(code >= 0);
        while (list->currentIndex().column() < code)
            Key(Qt::Key_Right);
        QCOMPARE(list->currentIndex().column(), code);
        const QString item = QStringLiteral("Сортировать по «Код клиента» в обратном порядке");
        QStringList items;
        bool chosen = false;
        QTimer::singleShot(0, list, [&] { ChooseFromPopup(item, &items, &chosen); });
        // What the Menu key sends: the menu at the current cell.
        const QPoint at = list->visualRect(list->currentIndex()).center();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at,
                                  list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuKey);
        Settle();
        QVERIFY2(chosen, qPrintable(items.join(u'\n')));
        QStringList codes;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            codes << list->model()->index(r, code).data().toString();
        const qsizetype later = codes.indexOf(QStringLiteral("ГДЕ1585Ж"));
        QVERIFY2(later >= 0 && later < codes.indexOf(QStringLiteral("АБВ0190Ч")),
                 qPrintable(codes.join(u' ')));
        QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), code);
        QCOMPARE(list->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Tabbing through an opened report's header changes nothing the program
    // remembers for the next new report; a point the user chooses is
    // remembered.
    void tabbingKeepsTheRememberedPoint() {
        COption_Diary::SetLastPlace(-1);
        QVERIFY(TriggerMenu(Frame(), kDiary));
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        CxSQLEditForm* form = ActiveForm();
        QVERIFY(form);
        for (int i = 0; i < 8; ++i)
            Key(Qt::Key_Tab);
        QCOMPARE(COption_Diary::GetLastPlace(), -1);
        auto* place = form->findChild<QComboBox*>(QStringLiteral("nWorkPlace"));
        QVERIFY(place);
        place->setFocus(Qt::TabFocusReason);
        Settle();
        // The next point of the list, chosen by the arrow once the list has
        // filled (it is read off the window, and an arrow before its rows
        // have come has nothing to choose).
        QVERIFY(RowsArrived(place->model()));
        Key(Qt::Key_Down);
        QCOMPARE(COption_Diary::GetLastPlace(), int(kOtherPlace));
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        Answers().Clear();
        QVERIFY(!ActiveForm());
        COption_Diary::SetLastPlace(-1);
    }

    // «Сообщения» left open with lines at the end shows again empty at the
    // next start: at its smallest height, not the room it had; opened empty
    // from «Вид», the same.
    void emptyMessagesKeepSmall() {
        CxErrorListWnd::ShowLine(QStringLiteral("Проба"));
        CxErrorListWnd* list = CxErrorListWnd::Get();
        QVERIFY(list && list->isVisible());
        Frame().resizeDocks({list}, {Frame().height() / 2}, Qt::Vertical);
        Settle();
        QVERIFY2(
            list->height() > list->minimumSizeHint().height() + 50,
            qPrintable(
                QStringLiteral("%1 %2").arg(list->height()).arg(list->minimumSizeHint().height())));
        Frame().SaveSizingBars();
        list->Clear();
        QVERIFY(Frame().RestoreSizingBars());
        Settle();
        QVERIFY(list->isVisible());
        QVERIFY2(list->height() <= list->minimumSizeHint().height() + 2,
                 qPrintable(QString::number(list->height())));
        list->hide();
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Вид"), QStringLiteral("Сообщения")}));
        QVERIFY(list->isVisible());
        QVERIFY2(list->height() <= list->minimumSizeHint().height() + 2,
                 qPrintable(QString::number(list->height())));
        list->hide();
    }

    // Alt+F4 with an unsaved report among journals: «Отмена» keeps every
    // window open, the report as typed; asked once. Two unsaved forms, the
    // first let go («Нет»), the second kept: the first asks again later.
    void cancelAtTheEndKeepsEveryWindow() {
        QVERIFY(TriggerMenu(Frame(), kClients));
        QVERIFY(TriggerMenu(Frame(), kTrainings));
        Key(Qt::Key_Insert);
        CxSQLEditForm* training = ActiveForm();
        QVERIFY(training);
        Type(QStringLiteral("Не сохранен"));
        QVERIFY(TriggerMenu(Frame(), kDiary));
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        CxSQLEditForm* report = ActiveForm();
        QVERIFY(report && report != training);
        auto* comment = report->findChild<QWidget*>(QStringLiteral("cComment"));
        QVERIFY(comment);
        comment->setFocus(Qt::TabFocusReason);
        Type(QStringLiteral("выезд"));
        QStringList titles;
        for (QMdiSubWindow* sub : Frame().MDIArea()->subWindowList())
            titles << sub->windowTitle();
        QCOMPARE(titles.size(), 5);

        for (const QStringList& answers :
             {QStringList{QStringLiteral("Отмена")},
              QStringList{QStringLiteral("Нет"), QStringLiteral("Отмена")}}) {
            for (const QString& answer : answers)
                Answers().Answer(answer);
            QVERIFY(TriggerMenu(Frame(),
                                {QStringLiteral("Файл"), QStringLiteral("Выход из программы")}));
            QCOMPARE(Answers().Take().size(), answers.size());
            QVERIFY(Frame().isVisible());
            QStringList after;
            for (QMdiSubWindow* sub : Frame().MDIArea()->subWindowList())
                after << sub->windowTitle();
            QCOMPARE(after, titles);
            QVERIFY(report->IsModified());
            QVERIFY(training->IsModified());
            // The window that asked last is in front, with the keys.
            QVERIFY(Active()->isAncestorOf(Focused()));
        }
        // The report asked first (the active window), the training then.
        QCOMPARE(ActiveForm(), training);
        Answers().Answer(QStringLiteral("Нет"));
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(Frame().CloseAllWindows());
        QCOMPARE(Answers().Take().size(), 2);
        QVERIFY(Frame().MDIArea()->subWindowList().isEmpty());
    }
};

QTEST_MAIN(TestUserPathsWindowKeys)
#include "test_user_paths_window_keys.moc"
