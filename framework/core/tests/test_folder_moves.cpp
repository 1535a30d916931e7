// Moving rows between folders and deleting a folder with its content moved
// up, on a real server: what moves and what stays, the refusals that leave
// every row as it was (another connection changed the rows meanwhile, the
// target folder went, a folder into itself or below itself, a folder that
// another table names), and the guard's transaction that lets the other
// connection's change through afterwards.
#include "db/mysql_connection.h"
#include "framework/core/lists/folder_moves.h"
#include "framework/core/table/cx_database.h"
#include "test_dir_table.h"
#include "tests/support/schema_test_database.h"

#include <QTest>
#include <memory>

namespace {
// A table that names materials: a folder it names cannot go.
class TestVisits : public CxTable {
public:
    TestVisits()
        : CxTable(QStringLiteral("dailyvisits"), QStringLiteral("Визиты"),
                  QStringLiteral("Visits")) {
        m_ROWID = RegisterField(1, QStringLiteral("ROWID"), QStringLiteral("Код"), FF_INT | FF_KEY);
        m_nItem = RegisterField(2, QStringLiteral("nItem"), QStringLiteral("Материал"), FF_INT);
    }
    CxField* m_ROWID;
    CxField* m_nItem;
};
} // namespace

class TestFolderMoves : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<TestMaterials> m_table;
    std::unique_ptr<TestVisits> m_visits;

    CxFolderMoves Moves() {
        return CxFolderMoves(m_db->Connection(), m_table.get(), m_table->m_bIsFolder,
                             m_table->m_nGroupID);
    }
    // Each material as "key:folder", by key.
    QString Tree() {
        return m_db->Rows(
            QStringLiteral("SELECT ROWID,nGroupID FROM dir WHERE nDirType=3 ORDER BY ROWID"));
    }
    // Takes the guard as the list does before it asks.
    CxRowsFingerprint Asked(const QList<CxGuardedRows>& parts) {
        CxRowsFingerprint guard;
        QString error;
        if (!guard.Take(m_db->Connection(), parts, &error))
            qWarning("%s", qPrintable(error));
        return guard;
    }

private slots:
    void init() {
        m_db->Exec(QStringLiteral("DELETE FROM dir"));
        m_db->Exec(QStringLiteral("DELETE FROM dailyvisits"));
        // Folders 1 and 2 at the root, folder 3 in 2, folder 4 in 3;
        // materials 10 and 11 at the root, 12 in folder 1, 13 in folder 3.
        m_db->Exec(QStringLiteral(
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown) "
            "VALUES (1,0,1,'Один',3,0,0,0),(2,0,1,'Два',3,0,0,0),(3,2,1,'Три',3,0,0,0),"
            "(4,3,1,'Четыре',3,0,0,0),(10,0,0,'Бинт',3,1,0,0),(11,0,0,'Вата',3,1,0,0),"
            "(12,1,0,'Йод',3,1,0,0),(13,3,0,'Шприц',3,1,0,0)"));
    }
    void initTestCase() {
        m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("fmoves"));
        m_table = std::make_unique<TestMaterials>();
        m_visits = std::make_unique<TestVisits>();
        g_pDatabase->LinkData(m_table->m_ROWID, m_table->m_nGroupID, FKMODE_DEFAULT);
        g_pDatabase->LinkData(m_table->m_ROWID, m_visits->m_nItem, FKMODE_DEFAULT);
    }
    void cleanupTestCase() {
        g_pDatabase->RemoveAll();
        m_visits.reset();
        m_table.reset();
        m_db.reset();
    }

    // Rows and a folder go in and come back out; the other rows stay.
    void moveAndBack() {
        CxFolderMoves moves = Moves();
        const QList<qint64> keys{10, 2};
        CxFolderRefusal refusal = CxFolderRefusal::None;
        QString error;
        QVERIFY2(moves.Move(keys, 1, Asked(moves.RowsGuard(keys)), &refusal, &error),
                 qPrintable(error));
        QCOMPARE(Tree(), QStringLiteral("1|0;2|1;3|2;4|3;10|1;11|0;12|1;13|3"));
        QVERIFY2(moves.Move(keys, 0, Asked(moves.RowsGuard(keys)), &refusal, &error),
                 qPrintable(error));
        QCOMPARE(refusal, CxFolderRefusal::None);
        QCOMPARE(Tree(), QStringLiteral("1|0;2|0;3|2;4|3;10|0;11|0;12|1;13|3"));
    }

    // Each refusal leaves every row as it was and says why.
    void refusedMoves_data() {
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("meanwhile"); // what another connection does
        QTest::addColumn<int>("refusal");
        QTest::newRow("changed meanwhile")
            << QList<qint64>{10, 11} << qint64(1)
            << QStringLiteral("UPDATE dir SET cString='Бинт стерильный' WHERE ROWID=11")
            << int(CxFolderRefusal::ChangedMeanwhile);
        QTest::newRow("deleted meanwhile")
            << QList<qint64>{10} << qint64(1) << QStringLiteral("DELETE FROM dir WHERE ROWID=10")
            << int(CxFolderRefusal::ChangedMeanwhile);
        QTest::newRow("target gone")
            << QList<qint64>{10} << qint64(1) << QStringLiteral("DELETE FROM dir WHERE ROWID=1")
            << int(CxFolderRefusal::TargetGone);
        QTest::newRow("into itself")
            << QList<qint64>{2} << qint64(2) << QString() << int(CxFolderRefusal::IntoItself);
        QTest::newRow("below itself")
            << QList<qint64>{11, 2} << qint64(4) << QString() << int(CxFolderRefusal::IntoItself);
        QTest::newRow("into a folder moved below it meanwhile")
            << QList<qint64>{1} << qint64(4)
            << QStringLiteral("UPDATE dir SET nGroupID=1 WHERE ROWID=2")
            << int(CxFolderRefusal::IntoItself);
    }
    void refusedMoves() {
        QFETCH(QList<qint64>, keys);
        QFETCH(qint64, target);
        QFETCH(QString, meanwhile);
        QFETCH(int, refusal);
        CxFolderMoves moves = Moves();
        const CxRowsFingerprint asked = Asked(moves.RowsGuard(keys));
        if (!meanwhile.isEmpty())
            m_db->Exec(meanwhile);
        const QString before = Tree();
        CxFolderRefusal why = CxFolderRefusal::None;
        QString error;
        QVERIFY(!moves.Move(keys, target, asked, &why, &error));
        QCOMPARE(int(why), refusal);
        QCOMPARE(error, CxFolderMoves::MoveRefusalText(why));
        QVERIFY(!error.isEmpty());
        QCOMPARE(Tree(), before);
        // No transaction or row lock stays behind.
        QVERIFY(m_db->Connection()->IsUpdateEnabled());
        QVERIFY(m_db->Exec(QStringLiteral("UPDATE dir SET cDescription='x' WHERE ROWID IN (1,10)"))
                    .isValid());
    }

    // A folder goes with its rows and folders moved into the folder above it;
    // its own sub-folders keep what they hold.
    void deleteFolderMovesItsContentUp() {
        CxFolderMoves moves = Moves();
        bool holds = false;
        QString error;
        QVERIFY(moves.HoldsRows(3, &holds, &error));
        QVERIFY(holds);
        QVERIFY(moves.HoldsRows(4, &holds, &error));
        QVERIFY(!holds);
        CxFolderRefusal refusal = CxFolderRefusal::None;
        QVERIFY2(moves.DeleteFolder(3, Asked(moves.FolderGuard(3)), &refusal, &error),
                 qPrintable(error));
        QCOMPARE(Tree(), QStringLiteral("1|0;2|0;4|2;10|0;11|0;12|1;13|2"));
        // At the root the content goes to the root.
        QVERIFY2(moves.DeleteFolder(2, Asked(moves.FolderGuard(2)), &refusal, &error),
                 qPrintable(error));
        QCOMPARE(Tree(), QStringLiteral("1|0;4|0;10|0;11|0;12|1;13|0"));
    }

    // A row added to the folder, or the folder renamed, while the user is
    // asked: nothing goes. A folder another table names keeps its rows too.
    void deleteFolderRefused_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("refusal");
        QTest::newRow("row added")
            << QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,"
                              "bHidden,nTown) VALUES (20,3,0,'Новый',3,1,0,0)")
            << int(CxFolderRefusal::ChangedMeanwhile);
        QTest::newRow("row changed")
            << QStringLiteral("UPDATE dir SET cString='Шприц 2 мл' WHERE ROWID=13")
            << int(CxFolderRefusal::ChangedMeanwhile);
        QTest::newRow("folder renamed")
            << QStringLiteral("UPDATE dir SET cString='Три-А' WHERE ROWID=3")
            << int(CxFolderRefusal::ChangedMeanwhile);
        QTest::newRow("named elsewhere")
            << QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) "
                              "VALUES (1,1,3,1)")
            << int(CxFolderRefusal::InUse);
    }
    void deleteFolderRefused() {
        QFETCH(QString, meanwhile);
        QFETCH(int, refusal);
        CxFolderMoves moves = Moves();
        const CxRowsFingerprint asked = Asked(moves.FolderGuard(3));
        QVERIFY(m_db->Exec(meanwhile).isValid());
        const QString before = Tree();
        CxFolderRefusal why = CxFolderRefusal::None;
        QString error;
        QVERIFY(!moves.DeleteFolder(3, asked, &why, &error));
        QCOMPARE(int(why), refusal);
        QVERIFY(!error.isEmpty());
        if (why == CxFolderRefusal::ChangedMeanwhile)
            QCOMPARE(error, CxFolderMoves::DeleteRefusalText(why));
        QCOMPARE(Tree(), before);
        QVERIFY(m_db->Connection()->IsUpdateEnabled());
    }
};

QTEST_GUILESS_MAIN(TestFolderMoves)
#include "test_folder_moves.moc"
