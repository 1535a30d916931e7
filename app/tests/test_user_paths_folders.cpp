// The journals' folders as a user meets them through the program's own main
// window: at «Корень» a code typed into «Найти код» or the search panel finds
// clients in the region folders, each shown with its folder, and «Передать
// в Excel» writes every hit; without a search it writes the folder, and the
// folders below when the user says so; a training with its participants
// deleted from the trainings journal. Records and folders move into a folder
// and back through «Переместить» and by dragging, in every journal with
// folders; «Группировка» shows every record in one flat list and back; a
// folder that holds anything is deleted after the question with its content
// moved up; and a move or delete of rows that another copy of the program
// changed meanwhile is refused with the reason. «ОК» in «Параметры
// программы» leaves a journal in its folder, on its row.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "clients/card/clients_journal.h"
#include "framework/core/lists/folder_moves.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/open_external.h"
#include "tests/support/xlsx_reader.h"

#include <QAbstractItemModelTester>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

using namespace UserPath;

namespace {
void Seed(SchemaTestDatabase& db) {
    // Two clients at the root, a region folder with a client and a district
    // folder inside it with another.
    db.Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID) VALUES "
                           "(1,'АБВ0190ч',0,0),(2,'ГДЕ0291ч',0,0),(10,'Регион Север',1,0),"
                           "(11,'ЖЖЖ0101ч',0,10),(12,'Район',1,10),(13,'ЖЖК0202ж',0,12)"));
    db.Exec(QStringLiteral("INSERT INTO traininglist (ROWID,cName,dDate,nGroupID,bIsFolder,"
                           "nForType,nNumberOfClients) VALUES "
                           "(1,'Профилактика ВИЧ','2024-03-01',0,0,1,2),"
                           "(2,'Первая помощь','2024-03-03',0,0,1,1)"));
    db.Exec(QStringLiteral("INSERT INTO trainingssubdata (nTrainingID,nClientID) VALUES "
                           "(1,1),(1,2),(2,2)"));
    // A folder and a record in the directories and the daily reports (the
    // trainings' folder comes with the test that moves into it).
    db.Exec(QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,"
                           "bHidden,nTown) VALUES (70,0,1,'Архив материалов',3,0,0,0),"
                           "(71,0,0,'Салфетки',3,65537,0,0),(72,0,0,'Пункт у парка',1,1,0,0)"));
    db.Exec(QStringLiteral("INSERT INTO dailyreport (ROWID,dDate,nWorkPlace,nWorker1,nWorker2,"
                           "nWorker3,nGroupID,bIsFolder,cComment,nRegionDataID,nProject) VALUES "
                           "(50,'2024-01-01',0,-1,-1,-1,0,1,'Архив отчетов',0,0),"
                           "(51,'2024-05-02',72,-1,-1,-1,0,0,NULL,0,1)"));
}

// Where each row of a table is: "key:folder", by key.
QString Places(SchemaTestDatabase& db, const QString& table, const QString& keys) {
    return db
        .Rows(QStringLiteral("SELECT CONCAT(ROWID,':',nGroupID) FROM %1 WHERE ROWID IN (%2) "
                             "ORDER BY ROWID")
                  .arg(table, keys))
        .replace(u';', u' ');
}

// Picks the folder of that name in the window of «Переместить» as a user
// does (a click on it) and presses «Переместить»; `meanwhile` runs first,
// while the window is up (another copy of the program at work).
ModalWatcher::Handler PickFolder(const QString& name, std::function<void()> meanwhile = {}) {
    return [name, meanwhile](QWidget* modal) {
        auto* tree = modal->findChild<QTreeView*>(QStringLiteral("folderTree"));
        if (!tree)
            return;
        QAbstractItemModelTester tester(tree->model());
        if (meanwhile)
            meanwhile();
        const QModelIndexList found =
            tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                 Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
        if (found.isEmpty())
            return;
        tree->scrollTo(found[0]);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualRect(found[0]).center());
        Press(modal, QStringLiteral("Переместить"));
    };
}
} // namespace

class TestUserPathsFolders : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsFolders() : UserPathTest(QStringLiteral("upfolders"), Seed, Windows::Closed) {}

private:
    CxSQLListCtrl* OpenList(const QStringList& menu) {
        if (!TriggerMenu(Frame(), menu))
            return nullptr;
        QWidget* view = ActiveView(Frame());
        return view ? view->findChild<CxSQLListCtrl*>() : nullptr;
    }
    // Each row of the list as its cells joined by "|".
    static QStringList Rows(CxSQLListCtrl* list) {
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
    // «Передать в Excel» from the tool bar, the workbook's rows (the caption
    // row first) as their cells joined by "|"; empty when nothing was written.
    QStringList Export() {
        const QString file = ExportedWorkbook(
            [this] { return TriggerToolBar(Frame(), QStringLiteral("Передать в Excel")); });
        if (file.isEmpty())
            return {};
        const XlsxSheet sheet = ReadXlsxSheet(file);
        QFile::remove(file);
        int columns = 0;
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            columns = qMax(columns, it.key().second + 1);
        QStringList rows;
        for (int row = 0; sheet.ok && row < sheet.Rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < columns; ++column)
                cells << sheet.Text(row, column);
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The row of a key among the loaded rows, -1 when it is not shown.
    static int RowOf(CxSQLListCtrl* list, qint64 key) {
        for (int row = 0; row < list->Model()->rowCount(); ++row)
            if (list->Model()->RowKey(row) == key)
                return row;
        return -1;
    }
    // A click on the row of a key, with Ctrl to add it to the selection.
    static bool ClickRow(CxSQLListCtrl* list, qint64 key, bool add = false) {
        const int row = RowOf(list, key);
        if (row < 0)
            return false;
        const QRect rect = list->View()->visualRect(list->Model()->index(row, 1));
        QTest::mouseClick(list->View()->viewport(), Qt::LeftButton,
                          add ? Qt::ControlModifier : Qt::NoModifier, rect.center());
        Settle();
        return true;
    }
    // Drags the selected rows as the view hands them over and drops them at
    // that place of `target`; answers whether the drop was taken.
    static bool DropSelected(CxSQLListCtrl* list, QWidget* target, QPoint at) {
        QModelIndexList dragged;
        for (const QModelIndex& index : list->View()->selectionModel()->selectedIndexes())
            if (list->Model()->flags(index) & Qt::ItemIsDragEnabled)
                dragged << index;
        if (dragged.isEmpty())
            return false;
        std::unique_ptr<QMimeData> mime(list->Model()->mimeData(dragged));
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        Settle();
        return drop.isAccepted();
    }
    static bool DropOnRow(CxSQLListCtrl* list, qint64 folder) {
        const int row = RowOf(list, folder);
        return row >= 0 &&
               DropSelected(list, list->View()->viewport(),
                            list->View()->visualRect(list->Model()->index(row, 1)).center());
    }
    static bool DropOnUp(CxSQLListCtrl* list) {
        auto* up = list->findChild<QToolButton*>(QStringLiteral("folderUp"));
        return up && DropSelected(list, up, up->rect().center());
    }
    QString ClientPlaces() {
        return Places(Db(), QStringLiteral("clientdata"), QStringLiteral("1,2,10,11,12,13"));
    }
    void NoErrors() {
        const QStringList errors = CTarvikApp::GetErrorMessages();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

private slots:
    // «Найти код» at the root: the clients of both folders below, with their
    // folders; the export writes both. Cleared: the root's own rows, and the
    // export asks about the folders below.
    void codeFoundInFolders() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        auto* journal = FindView<CJClients>(Frame());
        QVERIFY(journal);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        Click(journal->CodeFilter());
        Type(QStringLiteral("жж"));
        QTRY_COMPARE(list->Model()->rowCount(), 2);
        const QStringList rows = Rows(list);
        QVERIFY2(rows[0].startsWith(QStringLiteral("11|ЖЖЖ0101ч|")) &&
                     rows[0].endsWith(QStringLiteral("|Регион Север")),
                 qPrintable(rows.join(u'\n')));
        QVERIFY2(rows[1].startsWith(QStringLiteral("13|ЖЖК0202ж|")) &&
                     rows[1].endsWith(QStringLiteral("|Регион Север / Район")),
                 qPrintable(rows.join(u'\n')));
        QCOMPARE(list->Model()->headerData(list->Model()->columnCount() - 1, Qt::Horizontal),
                 QVariant(QStringLiteral("Папка")));
        auto* path = list->findChild<QLabel*>(QStringLiteral("folderPath"));
        QVERIFY(path && path->text().contains(QStringLiteral("вложенные папки")));

        QStringList sheet = Export();
        QCOMPARE(sheet.size(), 3);
        QVERIFY2(sheet[0].endsWith(QStringLiteral("|Папка")), qPrintable(sheet[0]));
        QVERIFY2(sheet[2].startsWith(QStringLiteral("13|ЖЖК0202ж|")) &&
                     sheet[2].endsWith(QStringLiteral("|Регион Север / Район")),
                 qPrintable(sheet.join(u'\n')));
        QVERIFY(Answers().Take().isEmpty());

        journal->CodeFilter()->clear();
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QVERIFY(!Rows(list).join(u'\n').contains(QStringLiteral("ЖЖЖ0101ч")));
        const QString ask = QStringLiteral("Передать в MS Excel и записи вложенных папок?");
        Answers().Answer(QStringLiteral("Нет"));
        QCOMPARE(Export().size(), 1 + 3);
        QCOMPARE(Answers().Take(), QStringList{ask});
        Answers().Answer(QStringLiteral("Да"));
        sheet = Export();
        QCOMPARE(Answers().Take(), QStringList{ask});
        QCOMPARE(sheet.size(), 1 + 6);
        QVERIFY2(sheet.join(u'\n').contains(QStringLiteral("ЖЖК0202ж")), qPrintable(sheet[0]));
    }

    // The search panel at the root finds a client in a folder too.
    void searchPanelFindsInFolders() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Панель поиска")));
        QWidget* panel = list->findChild<QWidget*>(QStringLiteral("searchPanel"));
        QVERIFY(panel && panel->isVisible());
        QLineEdit* code = nullptr;
        for (QLineEdit* line : panel->findChildren<QLineEdit*>())
            if (line->toolTip() == QStringLiteral("Код клиента") && !code)
                code = line;
        QVERIFY(code);
        Click(code);
        Type(QStringLiteral("жжк"));
        Key(Qt::Key_Return);
        QTRY_COMPARE(list->Model()->rowCount(), 1);
        QVERIFY2(Rows(list)[0].endsWith(QStringLiteral("|Регион Север / Район")),
                 qPrintable(Rows(list).join(u'\n')));
        QVERIFY(Press(panel, QStringLiteral("Очистить")));
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Панель поиска")));
    }

    // The participants go with their training, after the question and only
    // on «Да»; the other training and both clients stay.
    void trainingDeletedWithParticipants() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")});
        QVERIFY(list);
        QTRY_VERIFY(list->SelectKey(1));
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(Answers().Take(),
                 QStringList{QStringLiteral("Удалить запись «Профилактика ВИЧ»?")});
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM trainingssubdata")),
                 QStringLiteral("3"));

        QVERIFY(list->SelectKey(1));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(Answers().Take(),
                 QStringList{QStringLiteral("Удалить запись «Профилактика ВИЧ»?")});
        QVERIFY2(CTarvikApp::GetErrorMessages().isEmpty(),
                 qPrintable(CTarvikApp::GetErrorMessages().join(u'\n')));
        QCOMPARE(Db().Rows(QStringLiteral("SELECT ROWID FROM traininglist ORDER BY 1")),
                 QStringLiteral("2"));
        QCOMPARE(Db().Rows(QStringLiteral(
                     "SELECT nTrainingID,nClientID FROM trainingssubdata ORDER BY 1,2")),
                 QStringLiteral("2|2"));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM clientdata")),
                 QStringLiteral("6"));
        QTRY_COMPARE(list->Model()->rowCount(), 1);
    }

    // «Переместить» from the tool bar puts a client into a folder picked in
    // the folder tree, and back to «Корень» from inside the folder; two
    // clients selected together go together, into a folder below a folder,
    // though the list was reloaded meanwhile.
    void moveByToolBarAndBack() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QVERIFY(ClickRow(list, 1));
        {
            ModalWatcher watcher(PickFolder(QStringLiteral("Регион Север")));
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
            QCOMPARE(watcher.Take(), QStringList{QStringLiteral("Переместить в папку")});
        }
        NoErrors();
        QCOMPARE(ClientPlaces(), QStringLiteral("1:10 2:0 10:0 11:10 12:10 13:12"));
        QCOMPARE(Rows(list).size(), 2);

        QVERIFY(list->OpenFolder(10));
        QVERIFY(ClickRow(list, 1));
        {
            ModalWatcher watcher(PickFolder(QStringLiteral("Корень")));
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
        }
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 10:0 11:10 12:10 13:12"));

        QVERIFY(list->OpenFolder(0));
        QVERIFY(ClickRow(list, 1));
        QVERIFY(ClickRow(list, 2, true));
        // Another copy changes a client while the two are picked: the list
        // shows it, and both stay picked.
        QSignalSpy reloaded(list->Model(), &CxSQLListModel::reloaded);
        Db().Exec(QStringLiteral("UPDATE clientdata SET cComment='другая копия' WHERE ROWID=1"));
        QTRY_VERIFY(!reloaded.isEmpty());
        QCOMPARE(list->SelectedKeys(), (QList<qint64>{1, 2}));
        {
            ModalWatcher watcher(PickFolder(QStringLiteral("Район")));
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
        }
        QCOMPARE(ClientPlaces(), QStringLiteral("1:12 2:12 10:0 11:10 12:10 13:12"));
        QCOMPARE(Rows(list).size(), 1);
        // A folder goes with what it holds; cancelled, nothing moves.
        QVERIFY(ClickRow(list, 10));
        {
            ModalWatcher watcher; // Escape closes the window
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
        }
        QCOMPARE(ClientPlaces(), QStringLiteral("1:12 2:12 10:0 11:10 12:10 13:12"));
        QVERIFY(list->OpenFolder(12));
        QVERIFY(ClickRow(list, 1));
        QVERIFY(ClickRow(list, 2, true));
        {
            ModalWatcher watcher(PickFolder(QStringLiteral("Корень")));
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
        }
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 10:0 11:10 12:10 13:12"));
        NoErrors();
        Db().Exec(QStringLiteral("UPDATE clientdata SET cComment=NULL WHERE ROWID=1"));
    }

    // A client dragged onto a folder row goes in after the question; dragged
    // onto «В папку выше» from inside, it comes back. «Нет» moves nothing.
    void moveByDraggingAndBack() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QVERIFY(ClickRow(list, 2));
        const QString into = QStringLiteral("Переместить «ГДЕ0291ч» в папку «Регион Север»?");
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(DropOnRow(list, 10));
        QCOMPARE(Answers().Take(), QStringList{into});
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 10:0 11:10 12:10 13:12"));
        // Not onto itself: a folder dragged onto its own row is no drop.
        QVERIFY(ClickRow(list, 10));
        QVERIFY(!DropOnRow(list, 10));

        QVERIFY(ClickRow(list, 2));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(DropOnRow(list, 10));
        QCOMPARE(Answers().Take(), QStringList{into});
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:10 10:0 11:10 12:10 13:12"));
        QCOMPARE(Rows(list).size(), 2);

        QVERIFY(list->OpenFolder(10));
        QVERIFY(ClickRow(list, 2));
        QVERIFY(ClickRow(list, 11, true));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(DropOnUp(list));
        QCOMPARE(Answers().Take(),
                 QStringList{QStringLiteral("Переместить записи (2) в папку «Корень»?")});
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 10:0 11:0 12:10 13:12"));
        // Back where it was, by dragging onto the folder row from the root.
        QVERIFY(list->OpenFolder(0));
        QVERIFY(ClickRow(list, 11));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(DropOnRow(list, 10));
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 10:0 11:10 12:10 13:12"));
        // The flat list offers no folders to drop on, and drags nothing.
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QVERIFY(ClickRow(list, 1));
        QVERIFY(!DropOnUp(list));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        Answers().Take();
        NoErrors();
    }

    // «Группировка» shows every client of the folder shown and those below in
    // one list without the folders, each with its folder; again, the folders
    // as before. Inside a folder, the flat list holds what is below it.
    void groupingFlatAndBack() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QAction* grouping = ToolBarAction(Frame(), QStringLiteral("Группировка"));
        QVERIFY(grouping);
        Frame().UpdateCommandUI();
        QVERIFY(grouping->isCheckable() && grouping->isChecked());
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        Frame().UpdateCommandUI();
        QVERIFY(!grouping->isChecked());
        QStringList rows = Rows(list);
        QCOMPARE(rows.size(), 4);
        for (int row = 0; row < list->Model()->rowCount(); ++row)
            QVERIFY(!list->Model()->IsFolderRow(row));
        QVERIFY2(rows[2].startsWith(QStringLiteral("11|ЖЖЖ0101ч|")) &&
                     rows[2].endsWith(QStringLiteral("|Регион Север")),
                 qPrintable(rows.join(u'\n')));
        QVERIFY2(rows[3].endsWith(QStringLiteral("|Регион Север / Район")),
                 qPrintable(rows.join(u'\n')));
        auto* path = list->findChild<QLabel*>(QStringLiteral("folderPath"));
        QVERIFY(path && path->text().contains(QStringLiteral("одним списком")));
        // The export writes the flat list, without asking about folders.
        QStringList sheet = Export();
        QCOMPARE(sheet.size(), 1 + 4);
        QVERIFY(Answers().Take().isEmpty());

        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        Frame().UpdateCommandUI();
        QVERIFY(grouping->isChecked());
        rows = Rows(list);
        QCOMPARE(rows.size(), 3);
        QVERIFY(list->Model()->IsFolderRow(0));
        QVERIFY(!path->text().contains(QStringLiteral("одним списком")));

        QVERIFY(list->OpenFolder(10));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QCOMPARE(Rows(list).size(), 2);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QCOMPARE(Rows(list).size(), 2); // a client and the folder «Район»
        QVERIFY(list->Model()->IsFolderRow(0));
        NoErrors();
    }

    // A folder that holds a client and a folder: the question says where its
    // content goes; «Нет» keeps everything, «Да» deletes it and moves its
    // client and folder up (the folder keeps what it holds).
    void deleteNonEmptyFolder() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        QVERIFY(ClickRow(list, 10));
        const QString ask = QStringLiteral("Папка «Регион Север» не пуста. Удалить её, а записи и "
                                           "папки из неё переместить в папку «Корень»?");
        Answers().Answer(QStringLiteral("Нет"));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(Answers().Take(), QStringList{ask});
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 10:0 11:10 12:10 13:12"));

        QVERIFY(ClickRow(list, 10));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(Answers().Take(), QStringList{ask});
        NoErrors();
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 11:0 12:0 13:12"));
        QCOMPARE(Rows(list).size(), 4);
        // An empty folder is asked about as before.
        QVERIFY(list->OpenFolder(12));
        QVERIFY(ClickRow(list, 13));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(DropOnUp(list));
        QVERIFY(list->OpenFolder(0));
        QVERIFY(ClickRow(list, 12));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        QCOMPARE(Answers().Take(),
                 QStringList({QStringLiteral("Переместить «ЖЖК0202ж» в папку «Корень»?"),
                              QStringLiteral("Удалить папку «Район»?")}));
        QCOMPARE(ClientPlaces(), QStringLiteral("1:0 2:0 11:0 13:0"));
        // The seed again for the tests after this one.
        Db().Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID) "
                                 "VALUES (10,'Регион Север',1,0),(12,'Район',1,10)"));
        Db().Exec(QStringLiteral("UPDATE clientdata SET nGroupID=10 WHERE ROWID=11"));
        Db().Exec(QStringLiteral("UPDATE clientdata SET nGroupID=12 WHERE ROWID=13"));
        NoErrors();
    }

    // Another copy changes a client while the folder window is up, or while
    // the question of a drag or of a folder's delete is up: nothing moves or
    // goes, the user is told why, and the list shows the other copy's work.
    void changedMeanwhileIsRefused() {
        CxSQLListCtrl* list =
            OpenList({QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")});
        QVERIFY(list);
        QTRY_COMPARE(list->Model()->rowCount(), 3);
        const QString before = ClientPlaces();
        QVERIFY(ClickRow(list, 1));
        const QString refused = CxFolderMoves::MoveRefusalText(CxFolderRefusal::ChangedMeanwhile);
        Answers().Answer(QStringLiteral("OK"));
        {
            ModalWatcher watcher(PickFolder(QStringLiteral("Регион Север"), [this] {
                Db().Exec(QStringLiteral("UPDATE clientdata SET cComment='другая копия' WHERE "
                                         "ROWID=1"));
            }));
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
        }
        QCOMPARE(Answers().Take(), QStringList{refused});
        QCOMPARE(ClientPlaces(), before);
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT cComment FROM clientdata WHERE ROWID=1")),
                 QStringLiteral("другая копия"));
        CTarvikApp::ClearErrorMessages();

        QVERIFY(ClickRow(list, 2));
        Answers().WhileUp([this](const QString& text, const QStringList&) {
            if (text.startsWith(QStringLiteral("Переместить")))
                Db().Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=2"));
        });
        Answers().Answer(QStringLiteral("Да"));
        Answers().Answer(QStringLiteral("OK"));
        QVERIFY(DropOnRow(list, 10));
        QCOMPARE(Answers().Take(),
                 QStringList(
                     {QStringLiteral("Переместить «ГДЕ0291ч» в папку «Регион Север»?"), refused}));
        QTRY_COMPARE(Rows(list).size(), 2);

        // A client put into the folder meanwhile keeps the folder.
        QVERIFY(ClickRow(list, 10));
        Answers().WhileUp([this](const QString& text, const QStringList&) {
            if (text.startsWith(QStringLiteral("Папка")))
                Db().Exec(QStringLiteral("UPDATE clientdata SET nGroupID=10 WHERE ROWID=1"));
        });
        Answers().Answer(QStringLiteral("Да"));
        Answers().Answer(QStringLiteral("OK"));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Удалить")));
        const QStringList texts = Answers().Take();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], CxFolderMoves::DeleteRefusalText(CxFolderRefusal::ChangedMeanwhile));
        Answers().WhileUp({});
        QCOMPARE(ClientPlaces(), QStringLiteral("1:10 10:0 11:10 12:10 13:12"));
        CTarvikApp::ClearErrorMessages();
        // The seed again.
        Db().Exec(QStringLiteral("UPDATE clientdata SET nGroupID=0,cComment=NULL WHERE ROWID=1"));
        Db().Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID) "
                                 "VALUES (2,'ГДЕ0291ч',0,0)"));
    }

    // Every journal with folders moves its records through «Переместить»
    // and offers «Группировка».
    void everyJournalMoves_data() {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("record");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<qint64>("folderKey");
        QTest::newRow("trainings")
            << QStringList{"Журналы", "Проведенные тренинги"} << QStringLiteral("traininglist")
            << qint64(2) << QStringLiteral("Архив тренингов") << qint64(60);
        QTest::newRow("daily reports")
            << QStringList{"Журналы", "Ежедневные учетные формы"} << QStringLiteral("dailyreport")
            << qint64(51) << QStringLiteral("Архив отчетов") << qint64(50);
        QTest::newRow("materials")
            << QStringList{"Справочники", "Раздаточные материалы и услуги"} << QStringLiteral("dir")
            << qint64(71) << QStringLiteral("Архив материалов") << qint64(70);
    }
    void everyJournalMoves() {
        QFETCH(QStringList, menu);
        QFETCH(QString, table);
        QFETCH(qint64, record);
        QFETCH(QString, folder);
        QFETCH(qint64, folderKey);
        Db().Exec(QStringLiteral("INSERT IGNORE INTO traininglist (ROWID,cName,dDate,nGroupID,"
                                 "bIsFolder,nForType,nNumberOfClients) VALUES "
                                 "(60,'Архив тренингов',NULL,0,1,0,0)"));
        CxSQLListCtrl* list = OpenList(menu);
        QVERIFY(list);
        QTRY_VERIFY(RowOf(list, record) >= 0);
        QVERIFY(ClickRow(list, record));
        {
            ModalWatcher watcher(PickFolder(folder));
            QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Переместить")));
        }
        NoErrors();
        QCOMPARE(Places(Db(), table, QString::number(record)),
                 QStringLiteral("%1:%2").arg(record).arg(folderKey));
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QVERIFY(RowOf(list, record) >= 0);
        QVERIFY(RowOf(list, folderKey) < 0);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Группировка")));
        QVERIFY(RowOf(list, folderKey) >= 0);
        QVERIFY(list->OpenFolder(folderKey));
        QVERIFY(ClickRow(list, record));
        Answers().Answer(QStringLiteral("Да"));
        QVERIFY(DropOnUp(list));
        QCOMPARE(Places(Db(), table, QString::number(record)), QStringLiteral("%1:0").arg(record));
        NoErrors();
    }

    void optionsKeepTheFolderAndRow_data() {
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<qint64>("folder");
        QTest::addColumn<qint64>("record");
        QTest::newRow("daily reports")
            << QStringList{"Журналы", "Ежедневные учетные формы"} << qint64(50) << qint64(52);
        QTest::newRow("materials") << QStringList{"Справочники", "Раздаточные материалы и услуги"}
                                   << qint64(70) << qint64(74);
    }
    // «ОК» in «Параметры программы» lays the journal's tabs out again; the
    // user stays in the folder opened, on the row chosen.
    void optionsKeepTheFolderAndRow() {
        QFETCH(QStringList, menu);
        QFETCH(qint64, folder);
        QFETCH(qint64, record);
        Db().Exec(QStringLiteral("INSERT IGNORE INTO dailyreport (ROWID,dDate,nWorkPlace,nWorker1,"
                                 "nWorker2,nWorker3,nGroupID,bIsFolder,cComment,nRegionDataID,"
                                 "nProject) VALUES (52,'2024-05-03',72,-1,-1,-1,50,0,NULL,0,1),"
                                 "(53,'2024-05-04',72,-1,-1,-1,50,0,NULL,0,1)"));
        Db().Exec(QStringLiteral("INSERT IGNORE INTO dir (ROWID,nGroupID,bIsFolder,cString,"
                                 "nDirType,nType,bHidden,nTown) VALUES "
                                 "(73,70,0,'Бинты',3,65537,0,0),(74,70,0,'Вата',3,65537,0,0)"));
        CxSQLListCtrl* list = OpenList(menu);
        QVERIFY(list);
        QTRY_VERIFY(RowOf(list, folder) >= 0);
        QVERIFY(ClickRow(list, folder));
        Key(Qt::Key_Return);
        QCOMPARE(list->Model()->CurrentFolder(), folder);
        QVERIFY(ClickRow(list, record));
        // Not the row a folder opens on.
        QVERIFY(list->View()->currentIndex().row() > 0);
        {
            ModalWatcher watcher([](QWidget* modal) { Press(modal, QStringLiteral("ОК")); });
            QVERIFY(TriggerMenu(Frame(),
                                {QStringLiteral("Услуги"), QStringLiteral("Параметры программы")}));
            QCOMPARE(watcher.Take(), QStringList{QStringLiteral("Параметры программы")});
        }
        list = ActiveView(Frame())->findChild<CxSQLListCtrl*>();
        QVERIFY(list);
        QCOMPARE(list->Model()->CurrentFolder(), folder);
        QCOMPARE(list->CurrentKey(), record);
        auto* path = list->findChild<QLabel*>(QStringLiteral("folderPath"));
        QVERIFY(path && !path->text().endsWith(QStringLiteral("Корень")));
        NoErrors();
    }
};

QTEST_MAIN(TestUserPathsFolders)
#include "test_user_paths_folders.moc"
