// A daily report as a user types it in, through the program's own main
// window: Журналы → «Ежедневные учетные формы», the tool bar's «Новая
// запись», the date typed as people type it, the point and the worker
// picked from the lists that open as their names are typed (Enter takes the
// match and saves nothing yet), the project by its first letters, the
// sheet's materials ticked in the chooser, client codes and counts typed
// into the grid, ОК; the journal shows the report as its current row and
// keeps the keyboard, Enter opens it again, a count changed and saved.
// A count typed with a comma stays as typed and is refused at its cell; a
// large count, a date yet to come are asked about before the save; the
// comment shows how much of its room is used; a report another copy saves
// while the delete question is up stays; a package's result shows in the
// button's tip in bold, not as tags; a training's participant list that
// names people not found is refused at the list; «Копировать» (tool bar,
// the list's menu, Ctrl+Insert) stores a new report with the copied header.
// Ten digits, a minus in a count and «1,5» people stay as typed and are
// refused at their cell before anything is asked; after the materials or a
// package the first row stands below the grown header, to be typed into;
// «Удалить строку» (the context menu, Ctrl+Delete) asks, then removes the row
// for good; a client typed on two rows is marked in the sheet and asked about
// at OK; training participants typed with commas, blanks or lines are each
// found or named.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "db/mysql_connection.h"
#include "diary/core/daily_report_store.h"
#include "diary/core/material_pack.h"
#include "diary/core/tests/diary_test_data.h"
#include "diary/core/visits_sheet_store.h"
#include "diary/daily_report_form.h"
#include "diary/diary_journal.h"
#include "diary/redirections_page.h"
#include "diary/visits_grid.h"
#include "diary/visits_page.h"
#include "diary/visits_sheet_model.h"
#include "framework/core/table/safe_sql.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/html_static.h"
#include "framework/widgets/lists/list_sel_order.h"
#include "framework/widgets/pages/tab.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

using namespace UserPath;
using namespace diarytest;

class TestUserPathsDiary : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsDiary()
        : UserPathTest(QStringLiteral("updiary"), FillDirectory, Windows::Closed) {}

private:
    CJDiary* JournalList() {
        auto* journal = FindView<CJDiaryMain>(Frame());
        return journal ? qobject_cast<CJDiary*>(
                             journal->Tab()->GetTabWindow(journal->Tab()->GetCurSel()))
                       : nullptr;
    }
    CDDiary* ActiveForm() { return qobject_cast<CDDiary*>(ActiveView(Frame())); }
    // Where a key goes while a list of matches is open: to that list.
    static void ListKey(Qt::Key key) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            QTest::keyClick(popup, key);
        else
            Key(key);
        Settle();
    }
    // Clicks the grid's cell as a user aims at it.
    static void ClickCell(QTableView* grid, int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        Settle();
    }
    // The grid's column under that caption, as a user finds it.
    static int Column(QTableView* grid, const QString& caption) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    QString Cells(qint64 report) { return diarytest::Cells(Db(), int(report), 0); }
    // A new training for clients from the menu and the tool bar, its name,
    // topic and date typed and the count typed as 25; null when the form
    // did not open.
    QWidget* NewClientsTraining() {
        if (Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dir WHERE nDirType=7")) ==
            QLatin1String("0"))
            Db().Exec(QStringLiteral("INSERT INTO dir (nGroupID,bIsFolder,cString,nDirType,nType,"
                                     "bHidden,nTown) VALUES (0,0,'Тренинг по снижению вреда',7,"
                                     "0,0,0)"));
        if (!TriggerMenu(Frame(),
                         {QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}) ||
            !TriggerToolBar(Frame(), QStringLiteral("Новая запись")))
            return nullptr;
        QWidget* form = Frame().MDIArea()->activeSubWindow();
        if (!form)
            return nullptr;
        const auto field = [form](const char* name) {
            return form->findChild<QWidget*>(QLatin1String(name));
        };
        QTest::mouseClick(field("cName"), Qt::LeftButton);
        Type(QStringLiteral("Снижение вреда"));
        field("nTopicID")->setFocus();
        Key(Qt::Key_Down);
        auto* date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        if (!date)
            return nullptr;
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("10.12.2026"));
        QTest::mouseClick(field("nNumberOfClients"), Qt::LeftButton);
        Type(QStringLiteral("25"));
        Click(field("nForType_1"));
        return form;
    }
    // Ticks the materials in the material chooser as a user does: a click on
    // the row, Space ticks it.
    static void Tick(QWidget* chooser, const QStringList& names) {
        auto* choice = chooser->findChild<CxListSelOrder*>();
        if (!choice)
            return;
        QListView* view = choice->View();
        for (const QString& name : names) {
            const QModelIndexList found = view->model()->match(
                view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            if (found.isEmpty())
                continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(found.first()).center());
            QTest::keyClick(view, Qt::Key_Space);
        }
    }
    // The offscreen platform of the tests gives the main window back its
    // activation after a dialog or a popup only when asked, as a screen does
    // by itself.
    bool Reactivate() {
        Frame().activateWindow();
        return QTest::qWaitForWindowActive(&Frame());
    }
    // The report opened from the journal and the grid of its first visits
    // sheet; null when either is missing.
    CDDiaryVisitsGrid* OpenSheet(qint64 report, CDDiary** form) {
        *form = OpenReport(report);
        auto* page = *form ? qobject_cast<CDDiaryVisits*>((*form)->Page(0)) : nullptr;
        return page ? page->Grid() : nullptr;
    }
    // Chooses the item of the popup menu that opens next (a tool button's
    // or a push button's menu).
    void ChooseFromNextMenu(const QString& text) {
        QTimer::singleShot(0, &Frame(), [text] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* action : menu->actions())
                    if (Plain(action->text()) == text) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                    }
        });
    }
    // A redirections sheet added through «Добавить ведомость».
    CDDiaryRedir* AddRedirections(CDDiary* form) {
        ChooseFromNextMenu(QStringLiteral("Переадресация и перенаправления"));
        if (!Press(form, QStringLiteral("Добавить ведомость")))
            return nullptr;
        if (!Reactivate())
            return nullptr;
        return qobject_cast<CDDiaryRedir*>(form->Page(form->Tabs()->currentIndex()));
    }
    // The journal from the menu with the report as its current row, the
    // keys in the list.
    CJDiary* JournalAt(qint64 report) {
        if (!FindView<CJDiaryMain>(Frame()) &&
            !TriggerMenu(Frame(),
                         {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}))
            return nullptr;
        CJDiary* list = JournalList();
        if (!list)
            return nullptr;
        list->Model()->Reload();
        if (!list->SelectKey(report))
            return nullptr;
        list->View()->setFocus();
        Settle();
        return list;
    }
    // The report opened from the journal by Enter.
    CDDiary* OpenReport(qint64 report) {
        if (!JournalAt(report))
            return nullptr;
        Key(Qt::Key_Return);
        return ActiveForm();
    }

private slots:
    void typedIn_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("with dots") << QStringLiteral("10.12.2026") << QStringLiteral("2026-12-10");
        QTest::newRow("digits only") << QStringLiteral("11122026") << QStringLiteral("2026-12-11");
    }
    void typedIn() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(TriggerMenu(
            Frame(), {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}));
        CJDiary* list = JournalList();
        QVERIFY(list);
        QAbstractItemModelTester tester(list->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The journal's list has the keyboard as it opens.
        QCOMPARE(Focused(), static_cast<QWidget*>(list->View()));

        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Новая запись")));
        CDDiary* form = ActiveForm();
        QVERIFY(form);
        QVERIFY(ActiveTitle(Frame()).endsWith(QStringLiteral(": новая запись")));
        auto* date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        QVERIFY(date);
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(typed);
        Key(Qt::Key_Tab);

        // The point: its list opens as the name is typed, Enter takes the
        // match and leaves the form open with nothing saved.
        auto* place = form->findChild<QComboBox*>(QStringLiteral("nWorkPlace"));
        QVERIFY(place);
        QTest::mouseClick(place->lineEdit(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("Пункт 2"));
        QVERIFY(QApplication::activePopupWidget());
        ListKey(Qt::Key_Down);
        ListKey(Qt::Key_Return);
        QCOMPARE(place->currentText(), QStringLiteral("Пункт 2"));
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")),
                 QStringLiteral("%1").arg(
                     QTest::currentDataTag() == QLatin1String("with dots") ? 0 : 1));
        QVERIFY(Answers().Take().isEmpty());

        // The project by its first letters, the worker as the point.
        auto* project = form->findChild<QComboBox*>(QStringLiteral("nProject"));
        QVERIFY(project);
        project->setFocus();
        Type(QStringLiteral("Проф"));
        QCOMPARE(project->currentText(), QStringLiteral("Профилактика ВИЧ среди РКС"));
        auto* worker = form->findChild<QComboBox*>(QStringLiteral("nWorker1"));
        QVERIFY(worker);
        QTest::mouseClick(worker->lineEdit(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("Петр"));
        ListKey(Qt::Key_Down);
        ListKey(Qt::Key_Return);
        QCOMPARE(worker->currentText(), QStringLiteral("Петров"));
        QCOMPARE(ActiveForm(), form);

        // The sheet's columns: the syringe and the meal ticked in the
        // chooser (a click on the row, Space ticks it), then «Выбрать».
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        QStringList chooserTitles;
        {
            ModalWatcher chooser([&](QWidget* dialog) {
                chooserTitles << dialog->windowTitle();
                Tick(dialog, {QStringLiteral("Шприц 2мл"), QStringLiteral("Горячее питание")});
                Press(dialog, QStringLiteral("Выбрать"));
            });
            QVERIFY(Press(page, QStringLiteral("Материалы и услуги")));
        }
        QCOMPARE(chooserTitles, QStringList{QStringLiteral("Выбор материалов отчета")});
        QVERIFY(Reactivate());
        CDDiaryVisitsGrid* grid = page->Grid();
        QCOMPARE(grid->model()->columnCount(), 3);

        // Codes down the first column, then the counts.
        ClickCell(grid, 0, 0);
        Type(QStringLiteral("АБВ0190Ч"));
        ListKey(Qt::Key_Return);
        Type(QStringLiteral("ГДЕ1585Ж"));
        ListKey(Qt::Key_Return);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        const int meals = Column(grid, QStringLiteral("Горячее питание"));
        QVERIFY(syringes > 0 && meals > 0);
        ClickCell(grid, 0, syringes);
        Type(QStringLiteral("5"));
        ClickCell(grid, 0, meals);
        Type(QStringLiteral("1"));
        ClickCell(grid, 1, syringes);
        Type(QStringLiteral("3"));
        Key(Qt::Key_Return);

        QVERIFY(Press(form, QStringLiteral("ОК")));
        const qint64 report =
            Db().Scalar(QStringLiteral("SELECT IFNULL(MAX(ROWID),-1) FROM dailyreport WHERE "
                                       "dDate='%1'")
                            .arg(stored))
                .toLongLong();
        QVERIFY2(report > 0, qPrintable(CTarvikApp::GetErrorMessages().join(u'\n')));
        QCOMPARE(
            Db().Rows(QStringLiteral(
                          "SELECT nWorkPlace,nWorker1,nProject FROM dailyreport WHERE ROWID=%1")
                          .arg(report)),
            QStringLiteral("%1|%2|2").arg(kOtherPlace).arg(kOtherWorker));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5;0:201:103:1;1:202:101:3"));

        // The journal shows the report as its current row, with the keys.
        QVERIFY(!ActiveForm());
        QCOMPARE(list->CurrentKey(), report);
        QCOMPARE(Focused(), static_cast<QWidget*>(list->View()));

        // Opened again by Enter, a count changed, saved.
        Key(Qt::Key_Return);
        form = ActiveForm();
        QVERIFY(form);
        page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        ClickCell(page->Grid(), 1, Column(page->Grid(), QStringLiteral("Шприц 2мл")));
        Type(QStringLiteral("4"));
        Key(Qt::Key_Return);
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5;0:201:103:1;1:202:101:4"));
        QVERIFY(!ActiveForm());
        QCOMPARE(list->CurrentKey(), report);
    }

    // "2,5" typed into a count stays "2,5" (not 25): the cell says it is no
    // count when it is reached, the totals leave it out, OK refuses it there and stores
    // nothing. A count above the limit of the options is asked about before
    // anything is written: «Нет» keeps the form, «Да» saves.
    void countsAsTyped() {
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        CDDiary* form = OpenReport(report);
        QVERIFY(form);
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        CDDiaryVisitsGrid* grid = page->Grid();
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        QVERIFY(syringes > 0);
        ClickCell(grid, 0, syringes);
        Type(QStringLiteral("2,5"));
        Key(Qt::Key_Return);
        QCOMPARE(grid->model()->index(0, syringes).data().toString(), QStringLiteral("2,5"));
        const QString refusal =
            QStringLiteral("Количество должно быть целым числом, а введено «2,5».");
        // The keys went on below it; reached again, the cell says why.
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, syringes));
        Key(Qt::Key_Up);
        QVERIFY2(ErrorTips(form).contains(refusal), qPrintable(ErrorTips(form)));
        QCOMPARE(grid->TotalText(syringes), QStringLiteral("0"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(ActiveForm(), form);
        QVERIFY2(ErrorTips(form).contains(refusal), qPrintable(ErrorTips(form)));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));
        CTarvikApp::ClearErrorMessages();

        ClickCell(grid, 0, syringes);
        Type(QStringLiteral("1500"));
        Key(Qt::Key_Return);
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(
                     QStringLiteral("«Визиты», строка 1 (АБВ0190Ч), «Шприц 2мл»: количество 1500 "
                                    "больше 1000")),
                 qPrintable(asked.first()));
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:1500"));
    }

    // A count of ten digits or with a minus, «1,5» people: the cell keeps
    // what was typed and says why it cannot be stored, and OK refuses it
    // there before it asks about a count above the limit elsewhere; the
    // value mended, the question comes and «Да» stores the figures typed.
    void valuesRefusedAtTheirCell_data() {
        QTest::addColumn<bool>("visits");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        const QString large("Число «%1» слишком велико: в ячейке помещается не больше 999999999.");
        QTest::newRow("visits, ten digits") << true << "1234567890" << large.arg("1234567890");
        QTest::newRow("visits, a minus") << true << "-3"
                                         << "Количество не может быть отрицательным: «-3».";
        QTest::newRow("redirections, a fraction")
            << false << "1,5"
            << "Количество должно быть целым числом, а введено «1,5».";
        QTest::newRow("redirections, ten digits")
            << false << "1234567890" << large.arg("1234567890");
    }
    void valuesRefusedAtTheirCell() {
        QFETCH(bool, visits);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        CDDiary* form = nullptr;
        QTableView* grid = OpenSheet(report, &form);
        QVERIFY(form && grid);
        int column = 1;
        if (visits) {
            column = Column(grid, QStringLiteral("Шприц 2мл"));
            QVERIFY(column > 0);
            // A second client with a count above the limit.
            ClickCell(grid, 1, 0);
            Type(QStringLiteral("ГДЕ1585Ж"));
            ListKey(Qt::Key_Return);
        } else {
            CDDiaryRedir* page = AddRedirections(form);
            QVERIFY(page);
            grid = page->Grid();
        }
        ClickCell(grid, 1, column);
        Type(QStringLiteral("1500"));
        Key(Qt::Key_Return);
        ClickCell(grid, 0, column);
        Type(typed);
        Key(Qt::Key_Return);
        QCOMPARE(grid->model()->index(0, column).data().toString(), typed);
        // The keys went on below it; reached again, the cell says why.
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, column));
        Key(Qt::Key_Up);
        QVERIFY2(ErrorTips(form).contains(refusal), qPrintable(ErrorTips(form)));
        QCOMPARE(grid->model()->index(0, column).data(Qt::ToolTipRole).toString(), refusal);

        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(Answers().Take(), QStringList());
        QCOMPARE(ActiveForm(), form);
        QVERIFY2(ErrorTips(form).contains(refusal), qPrintable(ErrorTips(form)));
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, column));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyredirects")),
                 QStringLiteral("0"));
        CTarvikApp::ClearErrorMessages();

        ClickCell(grid, 0, column);
        Type(QStringLiteral("3"));
        Key(Qt::Key_Return);
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("количество 1500 больше 1000")),
                 qPrintable(asked.first()));
        QVERIFY(!ActiveForm());
        if (visits) {
            QCOMPARE(Cells(report), QStringLiteral("0:201:101:3;1:202:101:1500"));
        } else {
            QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));
            QCOMPARE(Db().Rows(QStringLiteral("SELECT CONCAT(nItem,'/',nConsultKey,':',nCount) "
                                              "FROM dailyredirects WHERE nReportID=%1 ORDER BY "
                                              "nCount")
                                   .arg(report)),
                     QStringLiteral("107/2:3;107/32:1500"));
        }
        // The next case stores the same figures: no report like it stays.
        for (const char* table : {"dailyvisits", "dailyvisitssubhdr", "dailyredirects"})
            Db().Exec(QStringLiteral("DELETE FROM %1 WHERE nReportID=%2")
                          .arg(QLatin1String(table))
                          .arg(report));
        Db().Exec(QStringLiteral("DELETE FROM dailyreport WHERE ROWID=%1").arg(report));
    }

    // On a laptop's screen the header grows for long names after
    // «Материалы и услуги» or «Загрузить готовый пакет»: the first row still
    // stands below it, and the client typed there goes into that row.
    void firstRowBelowTheHeader_data() {
        QTest::addColumn<bool>("package");
        QTest::newRow("materials chosen") << false;
        QTest::newRow("a package loaded") << true;
    }
    void firstRowBelowTheHeader() {
        QFETCH(bool, package);
        Answers().Take();
        const QString name = QStringLiteral("Шприц инсулиновый однократного применения с "
                                            "несъёмной иглой 1 мл");
        Db().Exec(
            QStringLiteral("UPDATE dir SET cString='%1' WHERE ROWID=%2").arg(name).arg(kSyringe));
        Db().Exec(QStringLiteral("UPDATE dir SET cOtherInfo=%1 WHERE ROWID=%2")
                      .arg(SafeSQL(CDDirMatPackArray({kSyringe, kMeal}).SaveToString()))
                      .arg(kPackage));
        const QSize size = Frame().size();
        const auto restore = qScopeGuard([this, size] {
            Frame().resize(size);
            Db().Exec(
                QStringLiteral("UPDATE dir SET cString='Шприц 2мл' WHERE ROWID=%1").arg(kSyringe));
        });
        Frame().resize(1366, 768);
        Settle();
        QVERIFY(TriggerMenu(
            Frame(), {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Новая запись")));
        CDDiary* form = ActiveForm();
        QVERIFY(form);
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        CDDiaryVisitsGrid* grid = page->Grid();
        const int before = grid->horizontalHeader()->height();
        {
            ModalWatcher chooser([&](QWidget* dialog) {
                if (!package)
                    Tick(dialog, {name, QStringLiteral("Горячее питание")});
                Press(dialog, QStringLiteral("Выбрать"));
            });
            if (package) {
                ChooseFromNextMenu(QStringLiteral("Базовый набор"));
                QTest::mouseClick(page->PackageButton(), Qt::LeftButton);
                Settle();
            } else {
                QVERIFY(Press(page, QStringLiteral("Материалы и услуги")));
            }
        }
        QVERIFY(Reactivate());
        QCOMPARE(grid->model()->columnCount(), 3);
        QVERIFY2(grid->horizontalHeader()->height() > before,
                 qPrintable(QStringLiteral("%1 → %2").arg(before).arg(
                     grid->horizontalHeader()->height())));
        const QRect header = grid->horizontalHeader()->geometry();
        const QRect first =
            grid->visualRect(grid->model()->index(0, 0)).translated(grid->viewport()->pos());
        QVERIFY2(first.top() > header.bottom() && first.bottom() < grid->height(),
                 qPrintable(QStringLiteral("header %1..%2, first row %3..%4")
                                .arg(header.top())
                                .arg(header.bottom())
                                .arg(first.top())
                                .arg(first.bottom())));

        ClickCell(grid, 0, 0);
        Type(QStringLiteral("ГДЕ1585Ж"));
        ListKey(Qt::Key_Return);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("ГДЕ1585Ж"));
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        Answers().Take();
    }

    // «Удалить строку» from the sheet's context menu or by Ctrl+Delete asks
    // first; «Нет» keeps the row, «Да» removes it, and the save keeps it
    // removed. The row for a new client is no row to remove.
    void deleteRow() {
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        Db().Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nVedID,NPP,nClientID,nItem,"
                                 "nCount) VALUES (%1,0,1,%2,%3,3)")
                      .arg(report)
                      .arg(kClientB)
                      .arg(kSyringe));
        CDDiary* form = nullptr;
        CDDiaryVisitsGrid* grid = OpenSheet(report, &form);
        QVERIFY(grid);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        QCOMPARE(grid->model()->rowCount(), 3);

        ClickCell(grid, 0, syringes);
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(Answers().Take(), QStringList{QStringLiteral("Удалить строку 1 («АБВ0190Ч»)?")});
        QCOMPARE(grid->model()->rowCount(), 3);

        // The new row's menu offers no removal.
        const auto centre = [grid](int row, int column) {
            return grid->visualRect(grid->model()->index(row, column)).center();
        };
        ClickCell(grid, 2, 0);
        QStringList texts;
        QVERIFY(!ChooseFromContextMenu(grid->viewport(), centre(2, 0),
                                       QStringLiteral("Удалить строку"), &texts));
        QCOMPARE(texts, (QStringList{QStringLiteral("Выбрать материалы"),
                                     QStringLiteral("Удалить строку")}));
        QCOMPARE(Answers().Take(), QStringList());

        ClickCell(grid, 0, 0);
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(ChooseFromContextMenu(grid->viewport(), centre(0, 0),
                                      QStringLiteral("Удалить строку")));
        QCOMPARE(Answers().Take(), QStringList{QStringLiteral("Удалить строку 1 («АБВ0190Ч»)?")});
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("ГДЕ1585Ж"));
        QCOMPARE(grid->TotalText(syringes), QStringLiteral("3"));

        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(report), QStringLiteral("0:202:101:3"));
    }

    // A client typed on a second row: both rows are marked in the sheet,
    // and OK asks; «Нет» stores nothing and shows the second row, «Да»
    // stores both rows as typed.
    void sameClientTwice() {
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        CDDiary* form = nullptr;
        CDDiaryVisitsGrid* grid = OpenSheet(report, &form);
        QVERIFY(grid);
        const int syringes = Column(grid, QStringLiteral("Шприц 2мл"));
        const auto marked = [grid](int row) {
            return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>() ==
                   CVisitsSheetModel::SameClientTint();
        };
        QVERIFY(!marked(0));
        ClickCell(grid, 1, 0);
        Type(QStringLiteral("абв0190ч"));
        ListKey(Qt::Key_Return);
        ClickCell(grid, 1, syringes);
        Type(QStringLiteral("2"));
        Key(Qt::Key_Return);
        QVERIFY(marked(0) && marked(1));
        QCOMPARE(grid->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Этот клиент уже записан в строке 1"));

        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("«Визиты», строка 2: клиент ")) &&
                     asked.first().contains(QStringLiteral(" уже записан в строке 1")),
                 qPrintable(asked.first()));
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5"));

        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(Answers().Take().size(), 1);
        QVERIFY(!ActiveForm());
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:5;1:201:101:2"));
    }

    // The comment shows how much of its room is used and takes no more than
    // it holds; a date yet to come is asked about, «Нет» shows the date.
    void dateAndCommentAsTyped() {
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        CDDiary* form = OpenReport(report);
        QVERIFY(form);
        auto* comment = form->findChild<QLineEdit*>(QStringLiteral("cComment"));
        auto* room = form->findChild<QLabel*>(QStringLiteral("cCommentRoom"));
        QVERIFY(comment && room);
        QVERIFY(room->isVisible());
        QCOMPARE(room->text(), QStringLiteral("0 из 50"));
        // The field is as wide as what it holds, not the form's width.
        QVERIFY(comment->width() < form->width() / 2);
        QTest::mouseClick(comment, Qt::LeftButton);
        const QString typed = QStringLiteral("Выезд к вокзалу вместе с мобильной амбулаторией, "
                                             "много новых клиентов");
        Type(typed);
        QCOMPARE(comment->text(), typed.left(50));
        QCOMPARE(room->text(), QStringLiteral("50 из 50"));

        auto* date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        QVERIFY(date);
        const QDate coming = QDate::currentDate().addMonths(1);
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(coming.toString(QStringLiteral("ddMMyyyy")));
        Key(Qt::Key_Tab);
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        const QStringList asked = Answers().Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("дата отчета %1 еще не наступила")
                                            .arg(coming.toString(QStringLiteral("dd.MM.yyyy")))),
                 qPrintable(asked.first()));
        QVERIFY2(ErrorTips(form).contains(QStringLiteral("dDate: дата отчета")),
                 qPrintable(ErrorTips(form)));
        QCOMPARE(ActiveForm(), form);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT IFNULL(cComment,'') FROM dailyreport WHERE "
                                            "ROWID=%1")
                                 .arg(report)),
                 QString());

        const QDate today = QDate::currentDate();
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(today.toString(QStringLiteral("dd.MM.yyyy")));
        Key(Qt::Key_Tab);
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY(Answers().Take().isEmpty());
        QVERIFY(!ActiveForm());
        QCOMPARE(Db().Rows(QStringLiteral("SELECT dDate,cComment FROM dailyreport WHERE ROWID=%1")
                               .arg(report)),
                 today.toString(Qt::ISODate) + u'|' + typed.left(50));
    }

    // A package picked from «Загрузить готовый пакет» and taken in the
    // chooser: the button's tip says what was loaded, the package's name in
    // bold, with no tag shown as text.
    void packageResultTip() {
        Answers().Take();
        Db().Exec(QStringLiteral("UPDATE dir SET cOtherInfo=%1 WHERE ROWID=%2")
                      .arg(SafeSQL(CDDirMatPackArray({kMeal}).SaveToString()))
                      .arg(kPackage));
        CDDiary* form = OpenReport(AddYesterdaysReport(Db()));
        QVERIFY(form);
        auto* page = qobject_cast<CDDiaryVisits*>(form->Page(0));
        QVERIFY(page);
        {
            ModalWatcher chooser([](QWidget* dialog) { Press(dialog, QStringLiteral("Выбрать")); });
            QTimer::singleShot(0, page, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* action : menu->actions())
                    if (Plain(action->text()) == QStringLiteral("Базовый набор")) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                menu->close();
            });
            QTest::mouseClick(page->PackageButton(), Qt::LeftButton);
            QTRY_VERIFY(page->Sheet().Items().contains(kMeal));
        }
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        const QString tip = page->PackageButton()->toolTip();
        QVERIFY2(Qt::mightBeRichText(tip), qPrintable(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        const QString plain = shown.toPlainText();
        QVERIFY2(plain.contains(QStringLiteral("Загружен пакет 'Базовый набор'")) &&
                     !plain.contains(u'<'),
                 qPrintable(plain));
        QTextCursor name = shown.find(QStringLiteral("Базовый набор"));
        QVERIFY(!name.isNull());
        QCOMPARE(name.charFormat().fontWeight(), int(QFont::Bold));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY(!ActiveForm());
    }

    void copiedReport_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("daysBack");
        QTest::newRow("tool bar") << QStringLiteral("tool bar") << 10;
        QTest::newRow("context menu") << QStringLiteral("context menu") << 11;
        QTest::newRow("Ctrl+Insert") << QStringLiteral("Ctrl+Insert") << 12;
    }
    // «Копировать» in the journal opens a new report carrying the current
    // report's header and no sheet; with its date typed over, OK stores it
    // as a new report beside the one it came from, which stays as it was.
    void copiedReport() {
        QFETCH(QString, way);
        QFETCH(int, daysBack);
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        Db().Exec(QStringLiteral("UPDATE dailyreport SET cComment='Выезд',nWorker2=%1 WHERE "
                                 "ROWID=%2")
                      .arg(kOtherWorker)
                      .arg(report));
        const QString header = QStringLiteral("SELECT nWorkPlace,nWorker1,nWorker2,nWorker3,"
                                              "nProject,cComment,nGroupID,bIsFolder FROM "
                                              "dailyreport WHERE ROWID=%1");
        const QString original = Db().Rows(header.arg(report));
        const QString originalCells = Cells(report);
        const int before = Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")).toInt();
        CJDiary* list = JournalAt(report);
        QVERIFY(list);
        if (way == QLatin1String("tool bar")) {
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Копировать")));
        } else if (way == QLatin1String("context menu")) {
            const QRect row = list->View()->visualRect(list->View()->currentIndex());
            QVERIFY(ChooseFromContextMenu(list->View()->viewport(), row.center(),
                                          QStringLiteral("Копировать")));
        } else {
            Key(Qt::Key_Insert, Qt::ControlModifier);
        }
        Settle();
        CDDiary* form = ActiveForm();
        QVERIFY(form);
        QVERIFY(form->IsCopy());
        QCOMPARE(form->PageCount(), 0);
        auto* comment = form->findChild<QLineEdit*>(QStringLiteral("cComment"));
        QVERIFY(comment);
        QCOMPARE(comment->text(), QStringLiteral("Выезд"));

        auto* date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        QVERIFY(date);
        QCOMPARE(date->GetDate(), QDate::currentDate().addDays(-1));
        const QDate typed = QDate::currentDate().addDays(-daysBack);
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(typed.toString(QStringLiteral("dd.MM.yyyy")));
        Key(Qt::Key_Tab);
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(Answers().Take(), QStringList());
        QVERIFY(!ActiveForm());

        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")).toInt(),
                 before + 1);
        const qint64 copy =
            Db().Scalar(QStringLiteral("SELECT MAX(ROWID) FROM dailyreport")).toLongLong();
        QVERIFY(copy != report);
        QCOMPARE(Db().Rows(header.arg(copy)), original);
        QCOMPARE(
            Db().Scalar(QStringLiteral("SELECT dDate FROM dailyreport WHERE ROWID=%1").arg(copy)),
            typed.toString(Qt::ISODate));
        QCOMPARE(
            Db().Scalar(
                QStringLiteral("SELECT COUNT(*) FROM dailyvisits WHERE nReportID=%1").arg(copy)),
            QStringLiteral("0"));
        // The report copied from stays as it was.
        QCOMPARE(Db().Rows(header.arg(report)), original);
        QCOMPARE(Cells(report), originalCells);
        QCOMPARE(list->CurrentKey(), copy);
    }

    // Delete in the journal, and while its question is up another copy of
    // the program saves a count of that report: «Да» deletes nothing and
    // says why; the other copy's count stays.
    void deleteWhileAnotherCopySaves() {
        Answers().Take();
        const qint64 report = AddYesterdaysReport(Db());
        CJDiary* list = JournalAt(report);
        QVERIFY(list);
        CxMySQL other;
        SQLConnectXML info = Db().Info();
        QVERIFY(other.Connect(&info));
        QString otherError;
        bool otherSaved = false;
        Answers().WhileUp([&](const QString& text, const QStringList& buttons) {
            if (!text.startsWith(QStringLiteral("Удалить запись"))) {
                Answers().Answer(buttons.value(0)); // the message's one button
                return;
            }
            CxRowsFingerprint loaded;
            CDailyReportHeader header;
            CDailyReportSheets sheets;
            CVisitsSheet sheet;
            if (!loaded.Take(&other, DailyReportGuardedRows(report), &otherError) ||
                !LoadDailyReport(&other, report, &header, &sheets, &otherError) ||
                !CVisitsSheetStore::Load(&other, report, 0, &sheet, nullptr, &otherError))
                return;
            sheet.SetText(0, 1, QStringLiteral("7"));
            CDailyReportSave save;
            save.header = header;
            save.pages = {{0, &sheet, nullptr}};
            save.loaded = &loaded;
            CDiaryVerdict refusal;
            qint64 id = -1;
            otherSaved = SaveDailyReport(&other, save, &id, &refusal, &otherError);
        });
        Answers().Answer(QStringLiteral("Да"));
        Key(Qt::Key_Delete);
        Answers().WhileUp({});
        QVERIFY2(otherSaved, qPrintable(otherError));
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.last().contains(QStringLiteral("пока вы отвечали на вопрос")),
                 qPrintable(said.last()));
        QCOMPARE(Cells(report), QStringLiteral("0:201:101:7"));
        QCOMPARE(list->CurrentKey(), report);
        CTarvikApp::ClearErrorMessages();
    }

    // A training for clients: the count typed first is named when the list
    // takes its place; a code not found stops OK at the list with nothing
    // stored; the list mended, the training is stored with the people
    // written as its count.
    void trainingParticipantsNotFound() {
        Answers().Take();
        QWidget* form = NewClientsTraining();
        QVERIFY(form);
        const auto field = [form](const char* name) {
            return form->findChild<QWidget*>(QLatin1String(name));
        };
        QTest::mouseClick(field("participants"), Qt::LeftButton);
        Type(QStringLiteral("АБВ0190Ч; ЯЯЯ0000Я; ГДЕ1585Ж"));
        auto* check = form->findChild<CHTMLStatic*>();
        QVERIFY(check);
        QVERIFY2(check->GetHTML().contains(QStringLiteral("Количество людей (25), введенное "
                                                          "вручную, заменено числом участников "
                                                          "списка (3).")),
                 qPrintable(check->GetHTML()));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY2(ErrorTips(form).contains(QStringLiteral("participants: Не найдены: ЯЯЯ0000Я.")),
                 qPrintable(ErrorTips(form)));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM traininglist")),
                 QStringLiteral("0"));
        CTarvikApp::ClearErrorMessages();

        QTest::mouseClick(field("participants"), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("АБВ0190Ч; ГДЕ1585Ж"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT nNumberOfClients FROM traininglist")),
                 QStringLiteral("2"));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT nClientID FROM trainingssubdata ORDER BY 1")),
                 QStringLiteral("201;202"));
    }

    // Codes typed with commas, blanks or on lines of their own are each a
    // participant: only the one not found is named, the count takes the
    // others; the list mended, each found one is stored.
    void trainingParticipantsSeparated() {
        Answers().Take();
        QWidget* form = NewClientsTraining();
        QVERIFY(form);
        QWidget* participants = form->findChild<QWidget*>(QStringLiteral("participants"));
        QTest::mouseClick(participants, Qt::LeftButton);
        Type(QStringLiteral("АБВ0190Ч, ЯЯЯ0000Я ГДЕ1585Ж,"));
        Key(Qt::Key_Return);
        Type(QStringLiteral("O'Brien"));
        auto* check = form->findChild<CHTMLStatic*>();
        QVERIFY(check);
        QVERIFY2(check->GetHTML().contains(QStringLiteral("числом участников списка (4)")),
                 qPrintable(check->GetHTML()));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY2(ErrorTips(form).contains(QStringLiteral("participants: Не найдены: ЯЯЯ0000Я.")),
                 qPrintable(ErrorTips(form)));
        CTarvikApp::ClearErrorMessages();

        QTest::mouseClick(participants, Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        // The blank after the code closes the list of matches.
        Type(QStringLiteral("АБВ0190Ч ГДЕ1585Ж "));
        Key(Qt::Key_Return);
        Type(QStringLiteral("O'Brien"));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        const QString training = Db().Scalar(QStringLiteral("SELECT MAX(ROWID) FROM traininglist"));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT nNumberOfClients FROM traininglist WHERE "
                                          "ROWID=%1")
                               .arg(training)),
                 QStringLiteral("3"));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT nClientID FROM trainingssubdata WHERE "
                                          "nTrainingID=%1 ORDER BY 1")
                               .arg(training)),
                 QStringLiteral("201;202;203"));
    }

    // The header of a new report as it opens: every caption whole on one
    // line above its field, each worker's field named by its place.
    void headerCaptions() {
        QVERIFY(TriggerMenu(
            Frame(), {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Новая запись")));
        CDDiary* form = ActiveForm();
        QVERIFY(form);
        const QStringList fields{"dDate",    "nWorkPlace", "nProject", "nWorker1",
                                 "nWorker2", "nWorker3",   "cComment"};
        QMap<QString, QString> captions;
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (!label->buddy() || !fields.contains(label->buddy()->objectName()))
                continue;
            captions[label->buddy()->objectName()] = Plain(label->text());
            QVERIFY2(label->width() >= label->sizeHint().width() &&
                         label->height() < 2 * label->fontMetrics().height(),
                     qPrintable(QStringLiteral("«%1» %2x%3")
                                    .arg(label->text())
                                    .arg(label->width())
                                    .arg(label->height())));
        }
        QCOMPARE(captions.value(QStringLiteral("nWorker1")),
                 QStringLiteral("Основной предоставитель услуг:"));
        QCOMPARE(captions.value(QStringLiteral("nWorker2")),
                 QStringLiteral("Второй предоставитель услуг:"));
        QCOMPARE(captions.value(QStringLiteral("nWorker3")),
                 QStringLiteral("Третий предоставитель услуг:"));
        QCOMPARE(captions.size(), 7);

        // A redirections sheet added through «Добавить ведомость»: the first
        // of its kind is «Переадресация»; its lines take the width the
        // count leaves, and the count's caption is whole even in bold.
        QTimer::singleShot(0, form, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* action : menu->actions())
                    if (Plain(action->text()) ==
                        QStringLiteral("Переадресация и перенаправления")) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                    }
        });
        QVERIFY(Press(form, QStringLiteral("Добавить ведомость")));
        QCOMPARE(form->Tabs()->tabText(form->Tabs()->currentIndex()),
                 QStringLiteral("Переадресация"));
        auto* page = qobject_cast<CDDiaryRedir*>(form->Page(form->Tabs()->currentIndex()));
        QVERIFY(page);
        QTableView* grid = page->findChild<QTableView*>(QStringLiteral("grid"));
        QVERIFY(grid && grid->model()->rowCount() > 0);
        QHeaderView* header = grid->horizontalHeader();
        QVERIFY2(header->sectionSize(1) >= header->sectionSizeHint(1),
                 qPrintable(QString::number(header->sectionSize(1))));
        QVERIFY2(header->sectionSize(0) + header->sectionSize(1) >= grid->viewport()->width() - 2,
                 qPrintable(QStringLiteral("%1+%2 of %3")
                                .arg(header->sectionSize(0))
                                .arg(header->sectionSize(1))
                                .arg(grid->viewport()->width())));
        // Left unsaved.
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        QCOMPARE(Answers().Take(), QStringList{QStringLiteral("Данные изменены. Сохранить "
                                                              "изменения?")});
    }
};

QTEST_MAIN(TestUserPathsDiary)
#include "test_user_paths_diary.moc"
