// A new installation as its first user meets it: the program's own main
// window on a database with no data and the shipped configuration. Every
// report window opened from its menu item offers the record commands of the
// tool bar («Новая запись», «Изменить», «Удалить») only where it has a
// record to make (its list of report variants) and never the search panel;
// the start page offers neither. Every report built there at once shows a
// page or says in Russian why it cannot, never a statement or English; with
// no service point at all each report says the same, on its page, with a link
// to where points are entered, and the page is not passed to MS Excel.
// The start page says what to fill first, each step a link to its window;
// walked from there, step by step, the new installation reaches its first
// saved daily report (whose lists, while empty, say where they are filled).
#include "app/start_page.h"
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "diary/daily_report_form.h"
#include "framework/core/report/rep_doc.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/html_static.h"
#include "framework/widgets/grid/grid_ctrl.h"
#include "framework/widgets/report_view/rep_pane.h"
#include "framework/widgets/report_view/rep_view.h"
#include "model/config/configuration.h"
#include "reports/base/views/preset_sel_list.h"

#include "tests/support/pane_text.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTreeWidget>

using namespace UserPath;

namespace {
const QString kNew = QStringLiteral("Новая запись");
const QString kEdit = QStringLiteral("Изменить");
const QString kDelete = QStringLiteral("Удалить");
const QString kSearch = QStringLiteral("Панель поиска");

// Every report window and the menu path that opens it.
QList<QStringList> ReportWindows() {
    QList<QStringList> paths;
    for (const char* item :
         {"Отчет за период по материалам", "Отчет за период по консультациям и перенаправлениям",
          "Отчет по проведенным тренингам", "Охват за период", "Распределение визитов",
          "Итоги по визитам за период", "Сводные данные для квартального отчета в Велмар"})
        paths << QStringList{QStringLiteral("Отчеты"), QString::fromUtf8(item)};
    paths << QStringList{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                         QStringLiteral("Сравнение данных загрузок")};
    return paths;
}

// The page as a person reads it: tags out, entities back.
QString PageText(QString html) {
    html.replace(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QStringLiteral(" "));
    html.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    for (const auto& [entity, text] : {std::pair{"&nbsp;", " "},
                                       {"&laquo;", "«"},
                                       {"&raquo;", "»"},
                                       {"&amp;", "&"},
                                       {"&lt;", "<"},
                                       {"&gt;", ">"},
                                       {"&quot;", "\""}})
        html.replace(QLatin1String(entity), QString::fromUtf8(text));
    return html.simplified();
}

// Latin words (a statement, an English message) in a text meant for people.
QString ForeignWords(const QString& text) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z_]{3,}"));
    QStringList found;
    for (auto it = latin.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found.join(u' ');
}
} // namespace

class TestUserPathsFresh : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsFresh() : UserPathTest(QStringLiteral("upfresh"), {}, Windows::Closed) {}

    // Report windows show their pages in a browser engine, which must be
    // set up before the application object exists.
    static void initMain() { CRepPane::PrepareApplication(); }

    // The tool-bar button's state as the running program keeps it.
    bool Enabled(const QString& text) {
        Frame().UpdateCommandUI();
        QAction* action = ToolBarAction(Frame(), text);
        return action && action->isEnabled();
    }
    // Opens the window of the menu path; its view, when it is a report's.
    CRepView* OpenReport(const QStringList& path) {
        if (!TriggerMenu(Frame(), path))
            return nullptr;
        for (int i = 0; i < 50 && !qobject_cast<CRepView*>(ActiveView(Frame())); ++i)
            QTest::qWait(20);
        return qobject_cast<CRepView*>(ActiveView(Frame()));
    }
    // The start page, opened (or brought forward) from its menu item.
    CKelda2View* StartPage() {
        if (!TriggerMenu(Frame(), {QStringLiteral("Файл"), QStringLiteral("Главное окно")}))
            return nullptr;
        return qobject_cast<CKelda2View*>(ActiveView(Frame()));
    }
    // Clicks the link with that text in a piece of HTML, as a user aims at it.
    static bool ClickLink(CHTMLStatic* html, const QString& text) {
        const QTextCursor found = html->document()->find(text);
        if (found.isNull())
            return false;
        QTextCursor middle(html->document());
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        QTest::mouseClick(html->viewport(), Qt::LeftButton, {}, html->cursorRect(middle).center());
        Settle();
        return true;
    }
    // The steps' lines as the page shows them.
    static QString StepsText(CKelda2View* page) {
        return page->FirstSteps()->isVisible() ? page->FirstSteps()->toPlainText() : QString();
    }
    // A new row of the directory of the step's link: its name typed, the
    // rest the form needs clicked or chosen, ОК. Empty when it was saved,
    // else what went wrong.
    QString AddByStep(const QString& step, const QString& name, const QStringList& clicks,
                      const QString& choose = QString()) {
        CKelda2View* page = StartPage();
        if (!page || !ClickLink(page->FirstSteps(), step))
            return QStringLiteral("no link");
        if (ActiveTitle(Frame()) != QStringLiteral("Справочники: ") + step ||
            !TriggerToolBar(Frame(), kNew))
            return QStringLiteral("opened: ") + ActiveTitle(Frame());
        QWidget* form = ActiveView(Frame());
        auto* edit = form ? form->findChild<QLineEdit*>(QStringLiteral("cString")) : nullptr;
        if (!edit)
            return QStringLiteral("no name field");
        QTest::mouseClick(edit, Qt::LeftButton);
        Type(name);
        if (!choose.isEmpty()) {
            auto* combo = form->findChild<QComboBox*>(choose);
            if (!combo || !RowsArrived(combo->model()) || combo->count() == 0)
                return QStringLiteral("nothing to choose in ") + choose;
            QTest::keyClick(combo, Qt::Key_Down);
            if (combo->currentText().isEmpty())
                QTest::keyClick(combo, Qt::Key_Down);
        }
        for (const QString& click : clicks) {
            QWidget* target = form->findChild<QWidget*>(click);
            if (!target)
                return QStringLiteral("no ") + click;
            Click(target);
        }
        if (!Press(form, QStringLiteral("ОК")))
            return QStringLiteral("no ОК");
        return ActiveView(Frame()) != form ? QString() : ErrorTips(form);
    }
    // Where a key goes while a list of matches is open: to that list.
    static void ListKey(Qt::Key key) {
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, key);
        else
            Key(key);
        Settle();
    }
    // Types the start of a name into a list and takes its match.
    static void Pick(QComboBox* combo, const QString& typed) {
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(typed);
        ListKey(Qt::Key_Down);
        ListKey(Qt::Key_Return);
    }

private slots:
    // The start page links into the journals; it has no record of its own.
    void startPageOffersNoRecordCommands() {
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Файл"), QStringLiteral("Главное окно")}));
        QVERIFY(ActiveView(Frame()));
        for (const QString& command : {kNew, kEdit, kDelete, kSearch})
            QVERIFY2(!Enabled(command), qPrintable(command));
    }

    void reportWindowRecordCommands_data() {
        QTest::addColumn<QStringList>("path");
        for (const QStringList& path : ReportWindows())
            QTest::newRow(qPrintable(path.last())) << path;
    }
    // «Новая запись» makes a variant of the report, so it is there exactly
    // when the window's list of variants takes new ones (the older list of
    // the visits reports only offers the shipped ones); «Изменить» and
    // «Удалить» change a user's variant, and a new installation has none.
    void reportWindowRecordCommands() {
        QFETCH(QStringList, path);
        CRepView* view = OpenReport(path);
        QVERIFY(view);
        auto* variants = view->findChild<CRepPresetSelList2*>();
        const bool hasVariants = variants && variants->isVisible() && variants->isEnabled();
        QCOMPARE(Enabled(kNew), hasVariants);
        QVERIFY(!Enabled(kEdit));
        QVERIFY(!Enabled(kDelete));
        QVERIFY(!Enabled(kSearch));
        if (!hasVariants)
            return;
        // The command opens the variant editor; Escape leaves it.
        ModalWatcher modals;
        QVERIFY(TriggerToolBar(Frame(), kNew));
        QCOMPARE(modals.Take().size(), 1);
    }

    void everyReportOnAnEmptyDatabase_data() { reportWindowRecordCommands_data(); }
    // Built at once with a fresh window's settings: a page, or a message in
    // Russian that says why; no statement, no English, on either.
    void everyReportOnAnEmptyDatabase() {
        QFETCH(QStringList, path);
        CRepView* view = OpenReport(path);
        QVERIFY(view);
        Answers().Clear();
        // The window's own button («Формировать», «Сравнить»).
        QAbstractButton* build = view->BuildButton();
        QVERIFY(build && build->isVisible() && build->isEnabled());
        QVERIFY(BuildReport(view));
        const QStringList messages = Answers().Take();
        Answers().Clear();
        for (const QString& message : messages) {
            QVERIFY2(!message.trimmed().isEmpty(), "an empty message");
            QVERIFY2(ForeignWords(message).isEmpty(), qPrintable(message));
        }
        const QString page = PageText(view->GetRepDoc()->GetHTML());
        QVERIFY2(!page.isEmpty() || !messages.isEmpty(), "neither a page nor a message");
        QVERIFY2(ForeignWords(page).isEmpty(), qPrintable(ForeignWords(page) + u'\n' + page));
    }

    void noPointsSaysWhereTheyAreEntered_data() {
        QTest::addColumn<QStringList>("path");
        for (const QStringList& path : ReportWindows())
            if (path.first() == QStringLiteral("Отчеты"))
                QTest::newRow(qPrintable(path.last())) << path;
    }
    // No service point in the database, so none to tick: every report, of
    // either family, says so on its page, without a message box, and its link
    // opens the directory where points are entered. The page is no report:
    // «Передать в MS Excel» is off.
    void noPointsSaysWhereTheyAreEntered() {
        QFETCH(QStringList, path);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dir WHERE nDirType=1")),
                 QStringLiteral("0"));
        CRepView* view = OpenReport(path);
        QVERIFY(view);
        Answers().Clear();
        QVERIFY(BuildReport(view));
        QCOMPARE(Answers().Take(), QStringList());
        const QString page = PageText(view->GetRepDoc()->GetHTML());
        QVERIFY2(page.contains(QStringLiteral("В базе данных нет ни одного пункта предоставления "
                                              "услуг")),
                 qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Пункты предоставления услуг вносятся в справочник "
                                              "«Справочники → Пункты предоставления услуг»")),
                 qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("Необходимо выбрать ПОУ")));
        QVERIFY(!page.contains(QStringLiteral("отметить хотя бы один ПОУ")));
        Frame().UpdateCommandUI();
        QAction* toExcel =
            MenuAction(Frame(), {QStringLiteral("Файл"), QStringLiteral("Передать в MS Excel")});
        QVERIFY(toExcel);
        QVERIFY(!toExcel->isEnabled());
        // The link, clicked in the page, opens the directory as its menu
        // item does.
        QVERIFY(ClickInPane(view->HTMLCtrl(), QStringLiteral("a[href^='opendoc:']")));
        QTRY_VERIFY_WITH_TIMEOUT(ActiveView(Frame()) != view, 60000);
        Settle();
        const QString opened = ActiveTitle(Frame());
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Справочники"),
                                      QStringLiteral("Пункты предоставления услуг")}));
        QCOMPARE(ActiveTitle(Frame()), opened);
    }

    // «Помощь → О программе» names the version and the modules in Russian:
    // no build kind's English word after the numbers.
    void aboutBox() {
        QStringList texts;
        {
            ModalWatcher about([&](QWidget* dialog) {
                texts << dialog->windowTitle();
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    texts << label->text();
                for (QTreeWidget* tree : dialog->findChildren<QTreeWidget*>())
                    for (int i = 0; i < tree->topLevelItemCount(); ++i)
                        texts << tree->topLevelItem(i)->text(0);
                Press(dialog, QStringLiteral("ОК"));
            });
            QVERIFY(
                TriggerMenu(Frame(), {QStringLiteral("Помощь"), QStringLiteral("О программе")}));
        }
        const QString all = texts.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("Основной модуль 2.0.1.14042")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("Release")), qPrintable(all));
    }

    // The start page of the empty database lists what to fill first; a daily
    // report tried at once refuses its empty list of points with where points
    // are entered. Each step's link opens its directory, a row is added there
    // and the page marks the step; the own organisation's card opens from its
    // link under its own name. With all done the steps go, and the first
    // daily report is saved.
    void emptyDatabaseToTheFirstDailyReport() {
        CKelda2View* page = StartPage();
        QVERIFY(page);
        const QString steps = StepsText(page);
        QVERIFY2(steps.contains(QStringLiteral("С чего начать")), qPrintable(steps));
        for (const char* name : {"Пункты предоставления услуг", "Персонал проекта",
                                 "Раздаточные материалы и услуги", "Информация об организации"})
            QVERIFY2(steps.contains(QString::fromUtf8(name)), name);
        QVERIFY(!steps.contains(QStringLiteral("заполнено")));

        // A daily report at once: the list of points is empty, and the
        // refusal says where points are entered.
        QVERIFY(ClickLink(page->FirstSteps(), QStringLiteral("Ежедневные учетные формы")));
        QVERIFY(TriggerToolBar(Frame(), kNew));
        auto* form = qobject_cast<CDDiary*>(ActiveView(Frame()));
        QVERIFY(form);
        auto* points = form->findChild<QComboBox*>(QStringLiteral("nWorkPlace"));
        QVERIFY(points && RowsArrived(points->model()));
        QCOMPARE(points->count(), 0);
        auto* date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        QVERIFY(date);
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY2(ErrorTips(form).contains(QStringLiteral("«Справочники → Пункты предоставления "
                                                         "услуг»")),
                 qPrintable(ErrorTips(form)));
        Answers().Answer(QStringLiteral("Нет"));
        Frame().MDIArea()->closeAllSubWindows();
        Settle();
        Answers().Clear();
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM dailyreport")),
                 QStringLiteral("0"));

        // The directories, each from its step's link. (The program's start
        // stores the configuration's towns, which the test's shell does not.)
        auto* config = dynamic_cast<xKDConfiguration*>(CTarvikApp::GetConfig());
        QVERIFY(config && config->StoreTowns(g_pBaseSQLConnection.get()));
        QCOMPARE(AddByStep(QStringLiteral("Пункты предоставления услуг"),
                           QStringLiteral("Пункт у вокзала"), {QStringLiteral("nType_8")},
                           QStringLiteral("nTown")),
                 QString());
        page = StartPage();
        QVERIFY(page);
        QTRY_VERIFY2(StepsText(page).contains(QStringLiteral("Пункты предоставления услуг — "
                                                             "заполнено")),
                     qPrintable(StepsText(page)));
        QCOMPARE(AddByStep(QStringLiteral("Персонал проекта"), QStringLiteral("Иванова"), {},
                           QStringLiteral("nConfigGroup")),
                 QString());
        QCOMPARE(AddByStep(QStringLiteral("Раздаточные материалы и услуги"),
                           QStringLiteral("Шприц 2мл"),
                           {QStringLiteral("kind_Syringes"), QStringLiteral("nType_65537")}),
                 QString());

        // The own organisation's card, from its link: named as itself, its
        // values typed into their column.
        page = StartPage();
        QVERIFY(page);
        QStringList titles;
        int valueWidth = -1;
        {
            ModalWatcher card([&](QWidget* dialog) {
                titles << dialog->windowTitle();
                auto* grid = dialog->findChild<CGridCtrl*>();
                if (!grid)
                    return;
                valueWidth = grid->horizontalHeader()->sectionSize(1);
                for (const auto& [row, text] :
                     {std::pair{0, "ORG-1"}, std::pair{1, "Общественная организация «Путь»"}}) {
                    // A double click opens the cell's editor.
                    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                    Settle();
                    auto* editor = grid->viewport()->findChild<QLineEdit*>();
                    if (!editor)
                        return;
                    TypeText(editor, QString::fromUtf8(text));
                    QTest::keyClick(editor, Qt::Key_Return);
                    Settle();
                }
                Press(dialog, QStringLiteral("ОК"));
            });
            QVERIFY(ClickLink(page->FirstSteps(), QStringLiteral("Информация об организации")));
            QTRY_COMPARE(titles, QStringList{QStringLiteral("Информация об организации")});
        }
        // The values get room beside the captions.
        QVERIFY2(valueWidth >= 300, qPrintable(QString::number(valueWidth)));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT cOrgName FROM orginf WHERE ROWID=0")),
                 QStringLiteral("Общественная организация «Путь»"));
        // All done: the steps go.
        QTRY_VERIFY(!page->FirstSteps()->isVisible());

        // The first daily report.
        QVERIFY(TriggerMenu(
            Frame(), {QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}));
        QVERIFY(TriggerToolBar(Frame(), kNew));
        form = qobject_cast<CDDiary*>(ActiveView(Frame()));
        QVERIFY(form);
        date = form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dDate"));
        QVERIFY(date);
        QTest::mouseClick(date->Editor(), Qt::LeftButton);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        Pick(form->findChild<QComboBox*>(QStringLiteral("nWorkPlace")), QStringLiteral("Пункт"));
        Pick(form->findChild<QComboBox*>(QStringLiteral("nWorker1")), QStringLiteral("Иван"));
        auto* project = form->findChild<QComboBox*>(QStringLiteral("nProject"));
        project->setFocus();
        Type(QStringLiteral("Осн"));
        // Saved, the form closes.
        const QPointer<CDDiary> open = form;
        QVERIFY(Press(form, QStringLiteral("ОК")));
        QVERIFY2(!open, qPrintable(open ? ErrorTips(open) : QString()));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT p.cString,w.cString,r.nProject FROM dailyreport "
                                          "r JOIN dir p ON p.ROWID=r.nWorkPlace JOIN dir w ON "
                                          "w.ROWID=r.nWorker1 WHERE r.bIsFolder=0")),
                 QStringLiteral("Пункт у вокзала|Иванова|1"));
    }
};

QTEST_MAIN(TestUserPathsFresh)
#include "test_user_paths_fresh.moc"
