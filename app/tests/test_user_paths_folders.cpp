// The journals' folders as a user meets them through the program's own main
// window: at «Корень» a code typed into «Найти код» or the search panel finds
// clients in the region folders, each shown with its folder, and «Передать
// в Excel» writes every hit; without a search it writes the folder, and the
// folders below when the user says so; a training with its participants
// deleted from the trainings journal.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "clients/card/clients_journal.h"
#include "framework/widgets/lists/sql_list_ctrl.h"
#include "framework/widgets/open_external.h"
#include "tests/support/xlsx_reader.h"

#include <QLabel>
#include <QLineEdit>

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
        QList<QUrl> opened;
        SetExternalOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        const bool triggered = TriggerToolBar(Frame(), QStringLiteral("Передать в Excel"));
        SetExternalOpener({});
        if (!triggered || opened.size() != 1)
            return {};
        const XlsxSheet sheet = ReadXlsxSheet(opened[0].toLocalFile());
        QFile::remove(opened[0].toLocalFile());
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
};

QTEST_MAIN(TestUserPathsFolders)
#include "test_user_paths_folders.moc"
