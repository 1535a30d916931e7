// The program without a mouse, through its own main window: Alt or F10 puts
// the keys in the menu bar and a letter opens each menu and chooses each
// item, no two items of a menu sharing one; a new directory item and a new
// daily report take the typing at once; Escape is «Отмена» (asking about what
// was typed); Enter is «ОК» from a line, a radio button or a check box, but
// not from a multi-line text or a sheet's grid; Tab goes through every
// control of a daily report in reading order; F2 opens the current row of
// every journal; the captions of the forms have Alt letters of their own
// that lead to their fields.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "diary/core/tests/diary_test_data.h"
#include "diary/daily_report_form.h"
#include "diary/visits_page.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "framework/widgets/mnemonics.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace UserPath;
using namespace diarytest;

namespace {
// What a widget shows as the caption that has its letter.
QString CaptionText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}
} // namespace

class TestUserPathsKeys : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsKeys() : UserPathTest(QStringLiteral("upkeys"), FillJournals, Windows::Closed) {}

private:
    CxSQLEditForm* ActiveForm() { return qobject_cast<CxSQLEditForm*>(ActiveView(Frame())); }

    // The letter of a menu item on its path.
    QChar MenuLetter(const QStringList& path) {
        QAction* action = MenuAction(Frame(), path);
        return action ? CxMnemonics::Letter(action->text()) : QChar();
    }
    // A menu item chosen by Alt and the letters of its path, as a user
    // reaches it without the mouse.
    bool ChooseByLetters(const QStringList& path) {
        Frame().activateWindow();
        if (!QTest::qWaitForWindowActive(&Frame()))
            return false;
        for (int i = 0; i < path.size(); ++i) {
            const QChar letter = MenuLetter(path.mid(0, i + 1));
            if (letter.isNull())
                return false;
            if (i == 0)
                LetterKey(Focused(), letter, Qt::AltModifier);
            else if (QWidget* popup = QApplication::activePopupWidget())
                LetterKey(popup, letter, Qt::NoModifier);
            else
                return false;
        }
        Settle();
        return true;
    }
    // A journal opened from its menu item, a new record asked for by Insert.
    CxSQLEditForm* NewRecord(const QStringList& journal) {
        if (!ChooseByLetters(journal))
            return nullptr;
        Key(Qt::Key_Insert);
        return ActiveForm();
    }
    qint64 Stored(const QString& table, const QString& where) {
        return Db()
            .Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where))
            .toLongLong();
    }
    // Every caption of the form shown with another letter than those beside
    // it and than the menu bar's; answers what is wrong.
    QString LettersClash(QWidget* form) {
        const QSet<QChar> menu = CxMnemonics::MenuBarLetters(form);
        QHash<QChar, QString> seen;
        QStringList clashes;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QChar letter = CxMnemonics::Letter(CaptionText(w));
            if (letter.isNull())
                continue;
            if (menu.contains(letter))
                clashes << CaptionText(w) + QStringLiteral(" / меню");
            if (seen.contains(letter))
                clashes << CaptionText(w) + QStringLiteral(" / ") + seen.value(letter);
            seen.insert(letter, CaptionText(w));
        }
        return clashes.join(u'\n');
    }

private slots:
    // Each menu's items have letters, none shared within the menu.
    void everyMenuItemHasALetterOfItsOwn() {
        QList<std::pair<QString, QList<QAction*>>> menus{
            {QStringLiteral("строка меню"), Frame().menuBar()->actions()}};
        while (!menus.isEmpty()) {
            const auto [name, actions] = menus.takeFirst();
            QHash<QChar, QString> taken;
            for (QAction* action : actions) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                const QChar letter = CxMnemonics::Letter(action->text());
                QVERIFY2(!letter.isNull(), qPrintable(name + u'/' + action->text()));
                QVERIFY2(!taken.contains(letter),
                         qPrintable(name + u'/' + action->text() + QStringLiteral(" and ") +
                                    taken.value(letter)));
                taken.insert(letter, action->text());
                if (action->menu())
                    menus.append({Plain(action->text()), action->menu()->actions()});
            }
        }
    }

    // Alt alone and F10 put the keys in the menu bar; Alt and a letter opens
    // a menu, a letter there chooses the item.
    void menusFromTheKeyboard() {
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(Focused(), Qt::Key_Alt, Qt::AltModifier);
        Settle();
        QVERIFY(Frame().menuBar()->activeAction());
        QCOMPARE(Plain(Frame().menuBar()->activeAction()->text()), QStringLiteral("Файл"));
        Key(Qt::Key_Down);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QCOMPARE(popup, MenuAction(Frame(), {QStringLiteral("Файл")})->menu());
        QTest::keyClick(popup, Qt::Key_Escape);
        Key(Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());

        QTest::keyClick(Focused(), Qt::Key_F10);
        Settle();
        popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QCOMPARE(popup, MenuAction(Frame(), {QStringLiteral("Файл")})->menu());
        QTest::keyClick(popup, Qt::Key_Escape);
        Key(Qt::Key_Escape);

        QVERIFY(ChooseByLetters({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")}));
        QCOMPARE(ActiveTitle(Frame()), QStringLiteral("Клиенты проекта"));
        QVERIFY(ChooseByLetters(
            {QStringLiteral("Справочники"), QStringLiteral("Пункты предоставления услуг")}));
        QCOMPARE(ActiveTitle(Frame()), QStringLiteral("Справочники: Пункты предоставления услуг"));
    }

    // A new record's form has the keys in its first field: what is typed at
    // once is there. Escape then asks about it; «Отмена» keeps the form,
    // «Нет» closes it with nothing stored.
    void newRecordTakesTheTypingAtOnce_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("table");
        QTest::newRow("directory item")
            << QStringList{QStringLiteral("Справочники"),
                           QStringLiteral("Типы мероприятий (тренинги, занятия)")}
            << QStringLiteral("Группа взаимопомощи") << QStringLiteral("dir");
        QTest::newRow("daily report")
            << QStringList{QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}
            << QStringLiteral("10.03.2024") << QStringLiteral("dailyreport");
    }
    void newRecordTakesTheTypingAtOnce() {
        QFETCH(QStringList, journal);
        QFETCH(QString, typed);
        QFETCH(QString, table);
        const qint64 before = Stored(table, QStringLiteral("1"));
        CxSQLEditForm* form = NewRecord(journal);
        QVERIFY(form);
        QVERIFY(ActiveTitle(Frame()).endsWith(QStringLiteral(": новая запись")));
        Type(typed);
        auto* field = qobject_cast<QLineEdit*>(Focused());
        QVERIFY2(field, qPrintable(Focused() ? Focused()->metaObject()->className() : "none"));
        QCOMPARE(field->text(), typed);
        QVERIFY(form->isAncestorOf(field));
        QCOMPARE(Answers().Take(), QStringList());

        Answers().Answer(QStringLiteral("Отмена"));
        Key(Qt::Key_Escape);
        // The daily report's question names what would be lost.
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(QStringLiteral("Сохранить изменения?")),
                 qPrintable(asked.first()));
        QCOMPARE(ActiveForm(), form);
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QCOMPARE(Stored(table, QStringLiteral("1")), before);

        // Untouched, Escape closes it without a question.
        form = NewRecord(journal);
        QVERIFY(form);
        Key(Qt::Key_Escape);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QCOMPARE(Answers().Take(), QStringList());
    }

    // Enter saves from a field of one line, a check box, a radio button;
    // in a multi-line text it starts a new line and saves nothing.
    void enterIsOK_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("saves");
        const QString types = QStringLiteral("Типы мероприятий (тренинги, занятия)");
        const QString drugs = QStringLiteral("Наркотические вещества");
        QTest::newRow("line edit") << types << QStringList{} << QStringLiteral("cString") << true;
        QTest::newRow("check box")
            << types << QStringList{QStringLiteral("bHidden")} << QStringLiteral("bHidden") << true;
        QTest::newRow("radio button")
            << drugs
            << QStringList{QStringLiteral("nType_1"), QStringLiteral("nUseType_1"),
                           QStringLiteral("nProdType_1")}
            << QStringLiteral("nProdType_1") << true;
        QTest::newRow("multi-line text")
            << types << QStringList{} << QStringLiteral("cDescription") << false;
    }
    void enterIsOK() {
        QFETCH(QString, directory);
        QFETCH(QStringList, clicks);
        QFETCH(QString, where);
        QFETCH(bool, saves);
        const QString name =
            QStringLiteral("Клавиши: ") + QString::fromLatin1(QTest::currentDataTag());
        CxSQLEditForm* form = NewRecord({QStringLiteral("Справочники"), directory});
        QVERIFY(form);
        Type(name);
        for (const QString& click : clicks)
            Click(form->findChild<QWidget*>(click));
        QWidget* target = form->findChild<QWidget*>(where);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        Settle();
        Key(Qt::Key_Return);
        const qint64 stored =
            Stored(QStringLiteral("dir"), QStringLiteral("cString='%1'").arg(name));
        if (saves) {
            QCOMPARE(stored, 1);
            QVERIFY(!FindView<CxSQLEditForm>(Frame()));
            return;
        }
        QCOMPARE(stored, 0);
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(qobject_cast<QPlainTextEdit*>(target)->toPlainText(), QStringLiteral("\n"));
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        Answers().Take();
    }

    // Tab goes through the daily report as it reads: the header, the
    // sheet's tab, its buttons and its grid, «Добавить ведомость», then ОК and
    // «Отмена»; Enter in the grid moves down the sheet and saves nothing, and
    // Escape in a cell's editor gives up that edit only.
    void tabThroughTheDailyReport() {
        auto* form = qobject_cast<CDDiary*>(
            NewRecord({QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}));
        QVERIFY(form);
        QWidget* first = Focused();
        QVERIFY(form->isAncestorOf(first));
        QStringList order;
        QWidget* grid = nullptr;
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = Focused();
            QWidget* named = focus;
            while (named && named->objectName().isEmpty() && named != form)
                named = named->parentWidget();
            const QString name = named ? named->objectName() : QString();
            if (order.isEmpty() || order.last() != name)
                order << name;
            if (qobject_cast<QTableView*>(focus))
                grid = focus;
            Key(Qt::Key_Tab);
            if (Focused() == first)
                break;
        }
        QCOMPARE(Focused(), first);
        // The sheets' tabs and «Добавить ведомость» stand on one line.
        const QStringList expected{
            QStringLiteral("dateText"), QStringLiteral("nWorkPlace"),
            QStringLiteral("nProject"), QStringLiteral("nWorker1"),
            QStringLiteral("nWorker2"), QStringLiteral("nWorker3"),
            QStringLiteral("cComment"), QStringLiteral("qt_tabwidget_tabbar"),
            QStringLiteral("addSheet"), QStringLiteral("materials"),
            QStringLiteral("package"),  QStringLiteral("service"),
            QStringLiteral("grid"),     QStringLiteral("ok"),
            QStringLiteral("cancel")};
        QVERIFY2(order == expected, qPrintable(order.join(u' ')));

        // Enter in the grid is the grid's.
        QVERIFY(grid);
        grid->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Return);
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Stored(QStringLiteral("dailyreport"), QStringLiteral("1")), 1);
        // Escape in a cell's editor drops the cell's text, not the form.
        auto* view = qobject_cast<QTableView*>(grid);
        view->setCurrentIndex(view->model()->index(0, 0));
        Type(QStringLiteral("АБВ"));
        QVERIFY(QApplication::focusWidget() != grid);
        Key(Qt::Key_Escape);
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Answers().Take(), QStringList());
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        Answers().Clear();
    }

    // F2 opens the current row of each journal in its form; the form's
    // captions have letters of their own, and a label's leads to its field.
    void f2OpensTheCurrentRow_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QString>("title");
        QTest::newRow("clients") << QStringList{QStringLiteral("Журналы"),
                                                QStringLiteral("Карточки клиентов")}
                                 << QStringLiteral("АБВ0190Ч");
        QTest::newRow("daily reports")
            << QStringList{QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}
            << QStringLiteral("15.03.2024");
        QTest::newRow("trainings")
            << QStringList{QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}
            << QStringLiteral("Профилактика ВИЧ");
        QTest::newRow("directory") << QStringList{QStringLiteral("Справочники"),
                                                  QStringLiteral("Пункты предоставления услуг")}
                                   << QStringLiteral("Пункт 1");
    }
    void f2OpensTheCurrentRow() {
        QFETCH(QStringList, journal);
        QFETCH(QString, title);
        QVERIFY(ChooseByLetters(journal));
        auto* list = qobject_cast<QTableView*>(Focused());
        QVERIFY(list);
        // Down the list to the row (folders come first).
        const auto onRow = [&] {
            const QModelIndex current = list->currentIndex();
            for (int c = 0; current.isValid() && c < list->model()->columnCount(); ++c)
                if (current.siblingAtColumn(c).data().toString() == title)
                    return true;
            // The journal of daily reports, which has one report, shows its
            // date as people write it.
            return current.isValid() && list->model()->rowCount() == 1;
        };
        for (int i = 0; i < list->model()->rowCount() && !onRow(); ++i)
            Key(Qt::Key_Down);
        QVERIFY(onRow());
        Key(Qt::Key_F2);
        CxSQLEditForm* form = ActiveForm();
        QVERIFY(form);
        QVERIFY2(ActiveTitle(Frame()).contains(title), qPrintable(ActiveTitle(Frame())));

        const QString clash = LettersClash(form);
        QVERIFY2(clash.isEmpty(), qPrintable(clash));
        // The first field's caption leads back to it from elsewhere.
        QWidget* first = form->FirstField();
        QVERIFY(first);
        QLabel* caption = nullptr;
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->isVisible() && label->buddy() &&
                (label->buddy() == first || label->buddy()->isAncestorOf(first) ||
                 label->buddy()->focusProxy() == first))
                caption = label;
        if (caption) {
            const QChar letter = CxMnemonics::Letter(caption->text());
            QVERIFY2(!letter.isNull(), qPrintable(caption->text()));
            form->OKButton()->setFocus();
            LetterKey(Focused(), letter, Qt::AltModifier);
            QVERIFY2(Focused() == first || first->isAncestorOf(Focused()),
                     qPrintable(Focused()->objectName()));
        }
        Key(Qt::Key_Escape);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QCOMPARE(Answers().Take(), QStringList());
    }
};

QTEST_MAIN(TestUserPathsKeys)
#include "test_user_paths_keys.moc"
