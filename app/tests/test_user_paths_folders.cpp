// The journals' folders as a user meets them through the program's own main
// window: a training with its participants deleted from the trainings
// journal.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "framework/widgets/lists/sql_list_ctrl.h"

using namespace UserPath;

namespace {
void Seed(SchemaTestDatabase& db) {
    db.Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID) VALUES "
                           "(1,'АБВ0190ч',0,0),(2,'ГДЕ0291ч',0,0)"));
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

private slots:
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
                 QStringLiteral("2"));
        QTRY_COMPARE(list->Model()->rowCount(), 1);
    }
};

QTEST_MAIN(TestUserPathsFolders)
#include "test_user_paths_folders.moc"
