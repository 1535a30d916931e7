// The journals' search panel as a user drives it through the program's own
// main window: the journal opened from its menu item, the panel switched on
// from the tool bar, a part of a name typed into the panel's field (Е finds
// Ё), the journal narrowed to the rows that hold it, «Очистить» bringing
// every row back, the panel switched off again; and each journal written to
// a workbook from the tool bar's «Передать в Excel».
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/open_external.h"
#include "tests/support/xlsx_reader.h"

#include <QLineEdit>

using namespace UserPath;

namespace {
// Rows of three journals: two of each hold the text typed into the search,
// one does not.
void Seed(SchemaTestDatabase& db) {
    // The typed «вокзал» sits lower-case in row 1 and upper-case in row 2, so both stay only if
    // the search ignores case; «Рынок» is the row that must drop out.
    db.Exec(QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,"
                           "nWorkPlace,nGroupID,bIsFolder,cComment) VALUES "
                           "(1,'2024-03-01',-1,-1,-1,-1,0,0,'Выезд на вокзал'),"
                           "(2,'2024-03-02',-1,-1,-1,-1,0,0,'Ночной ВОКЗАЛ'),"
                           "(3,'2024-03-03',-1,-1,-1,-1,0,0,'Рынок')"));
    db.Exec(QStringLiteral("INSERT INTO traininglist (ROWID,cName,dDate,nGroupID,bIsFolder) "
                           "VALUES (1,'Профилактика ВИЧ','2024-03-01',0,0),"
                           "(2,'ВИЧ и гепатиты','2024-03-02',0,0),"
                           "(3,'Первая помощь','2024-03-03',0,0)"));
    // Row 0 holds none of the compared texts, so it never affects the checks. «елк» has to find
    // «Ёлка» as well as «Елки-палки», which is where Е finding Ё is proven.
    db.Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES "
                           "(0,'СВОЯ','Своя организация'),(1,'ЁЛКА','Фонд «Ёлка»'),"
                           "(2,'ЕЛЬ','Фонд «Елки-палки»'),(3,'ДУБ','Фонд «Дуб»')"));
}
} // namespace

class TestUserPathsSearch : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsSearch() : UserPathTest(QStringLiteral("upsearch"), Seed, Windows::Closed) {}

private:
    // Each row of the list as the texts of its cells, joined.
    static QStringList RowTexts(CxSQLListCtrl* list) {
        // Reads the cell texts straight from the list's model and joins them with '|', so the
        // check sees the model's rows rather than what is painted.
        QStringList rows;
        const QAbstractItemModel* model = list->Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    // Which of the texts the list's rows show, in the order given.
    static QStringList Shown(CxSQLListCtrl* list, const QStringList& texts) {
        // Rows are joined by newlines, and a text counts as shown when any row contains it as a
        // substring. The result follows the order of `texts`, not the list's sorting, so
        // QTRY_COMPARE against `found` does not depend on how rows are ordered.
        const QString all = RowTexts(list).join(u'\n');
        QStringList shown;
        for (const QString& text : texts)
            if (all.contains(text))
                shown << text;
        return shown;
    }

private slots:
    // Columns: the menu path to the journal, the tooltip of the panel field to type into, the text
    // typed, the two texts that must remain, and the one that must vanish.
    void journalNarrowed_data() {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("other");
        QTest::newRow("daily reports")
            << QStringList{QStringLiteral("Журналы"), QStringLiteral("Ежедневные учетные формы")}
            << QStringLiteral("Комментарий") << QStringLiteral("вокзал")
            << QStringList{QStringLiteral("Выезд на вокзал"), QStringLiteral("Ночной ВОКЗАЛ")}
            << QStringLiteral("Рынок");
        QTest::newRow("trainings")
            << QStringList{QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}
            << QStringLiteral("Название") << QStringLiteral("вич")
            << QStringList{QStringLiteral("Профилактика ВИЧ"), QStringLiteral("ВИЧ и гепатиты")}
            << QStringLiteral("Первая помощь");
        QTest::newRow("organisations")
            << QStringList{QStringLiteral("Справочники"), QStringLiteral("Организации")}
            << QStringLiteral("Полное название организации") << QStringLiteral("елк")
            << QStringList{QStringLiteral("Фонд «Ёлка»"), QStringLiteral("Фонд «Елки-палки»")}
            << QStringLiteral("Фонд «Дуб»");
    }
    void journalNarrowed() {
        QFETCH(QStringList, menu);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QFETCH(QString, other);
        QVERIFY(TriggerMenu(Frame(), menu));
        QWidget* view = ActiveView(Frame());
        QVERIFY(view);
        auto* list = view->findChild<CxSQLListCtrl*>();
        QVERIFY(list);
        const QStringList every = found + QStringList{other};
        // QTRY_COMPARE retries until the list has been filled, since the journal's rows need not
        // be present the moment the menu item returns.
        QTRY_COMPARE(Shown(list, every), every);

        // The action is fetched before it is triggered so its checked state can be read
        // afterwards. UpdateCommandUI runs first so that state is refreshed before it is checked.
        QAction* toggle = ToolBarAction(Frame(), QStringLiteral("Панель поиска"));
        QVERIFY(toggle);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Панель поиска")));
        auto* panel = list->findChild<QWidget*>(QStringLiteral("searchPanel"));
        QVERIFY(panel && panel->isVisible());
        Frame().UpdateCommandUI();
        QVERIFY(toggle->isChecked());

        QLineEdit* editor = nullptr;
        // The field is found by its tooltip, which matches the column caption in the data table.
        // If several fields match, the last one wins.
        for (QLineEdit* line : panel->findChildren<QLineEdit*>())
            if (line->toolTip() == field)
                editor = line;
        QVERIFY2(editor, qPrintable(field));
        Click(editor);
        Type(typed);
        Key(Qt::Key_Return);
        QTRY_COMPARE(Shown(list, every), found);

        // «Очистить» must do two things: bring back all three texts and leave the field empty.
        QVERIFY(Press(panel, QStringLiteral("Очистить")));
        QTRY_COMPARE(Shown(list, every), every);
        QVERIFY(editor->text().isEmpty());

        // The same tool-bar action hides the panel when pressed a second time.
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Панель поиска")));
        QVERIFY(!panel->isVisible());
    }

    // Reuses the search table, but only the menu path and the texts that must appear are read.
    void journalToExcel_data() { journalNarrowed_data(); }
    void journalToExcel() {
        QFETCH(QStringList, menu);
        QFETCH(QStringList, found);
        QVERIFY(TriggerMenu(Frame(), menu));
        auto* list = ActiveView(Frame())->findChild<CxSQLListCtrl*>();
        QVERIFY(list);
        QTRY_COMPARE(Shown(list, found), found);
        const QString file = ExportedWorkbook(
            [this] { return TriggerToolBar(Frame(), QStringLiteral("Передать в Excel")); });
        QVERIFY(!file.isEmpty());
        const XlsxSheet sheet = ReadXlsxSheet(file);
        // The workbook is removed before the checks, because a failing QVERIFY returns at once and
        // would otherwise leave the file behind.
        QFile::remove(file);
        QVERIFY(sheet.ok);
        // The sheet has one row more than the model, its first row being taken as the heading.
        // That is why the cell loop starts at row 1.
        QCOMPARE(sheet.Rows(), list->Model()->rowCount() + 1);
        QStringList cells;
        // Only as many columns as the model has are read. The texts must equal whole cells here,
        // unlike the substring match in Shown.
        for (int row = 1; row < sheet.Rows(); ++row)
            for (int column = 0; column < list->Model()->columnCount(); ++column)
                cells << sheet.Text(row, column);
        for (const QString& text : found)
            QVERIFY2(cells.contains(text), qPrintable(cells.join(u'|')));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared inside this .cpp file.
QTEST_MAIN(TestUserPathsSearch)
#include "test_user_paths_search.moc"
