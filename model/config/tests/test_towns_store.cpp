/*
 * Tests StoreTowns against a scratch towns table in three cases: a copy that replaces the table
 * and empties the lists, a second insert batch that fails and rolls everything back, and a lock
 * wait stopped on the server. Each case compares Rows before and after and checks the error text.
 * Where it applies, a case also checks that the test connection no longer holds the named lock.
 * The slots share one table, and later counts depend on what earlier slots left.
 */
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "tests/support/test_database.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {
// Language 2 gets a town of its own, so the test can show that a successful store empties every
// language's list, not only the one whose towns were written.
QString Document(const QString& towns) {
    return QStringLiteral("<CONFIGURATION><LANGUAGE ID='1'><TOWNS>%1</TOWNS></LANGUAGE>"
                          "<LANGUAGE ID='2'><TOWNS><Item ID='9' Title='Другой'/></TOWNS>"
                          "</LANGUAGE></CONFIGURATION>")
        .arg(towns);
}

// Town 3 has no Group, and the expected rows give it group 0. It is the group of 5 and 7, whose
// full names gain its title. Item 7's apostrophe must survive as SQL text.
const QString kTowns = QStringLiteral("<Item ID='5' Title='Город' Group='3'/>"
                                      "<Item ID='3' Title='Область'/>"
                                      "<Item ID='7' Title='О&apos;Хара' Group='3'/>");
} // namespace

class TestTownsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;

    QString Rows() {
        QStringList rows;
        CxResult res = db->Exec(
            QStringLiteral("SELECT ROWID,nGroupID,cShortName,cFullName FROM towns ORDER BY ROWID"));
        while (res.FetchRow())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(res.SFieldValue(0), res.SFieldValue(1), res.SFieldValue(2),
                             res.SFieldValue(3));
        return rows.join(u';');
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDatabase>(QStringLiteral("towns"));
        // The unique index on cFullName is what makes a repeated full name fail an insert, and row
        // 100 shows that a store deletes old rows.
        db->Exec(QStringLiteral(
            "CREATE TABLE towns (ROWID INT NOT NULL PRIMARY KEY, nGroupID INT NOT NULL, "
            "cShortName varchar(255) NOT NULL, cFullName varchar(255) NOT NULL, "
            "UNIQUE INDEX (cFullName), KEY i1 (nGroupID)) ENGINE=InnoDB DEFAULT CHARSET=ucs2 "
            "COLLATE=ucs2_unicode_ci"));
        db->Exec(QStringLiteral("INSERT INTO towns VALUES (100,0,'Старый','Старый')"));
    }
    void cleanupTestCase() { db.reset(); }

    void copiesTownsAndEmptiesLists() {
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(Document(kTowns), QString()));
        QVERIFY(config.StoreTowns(db->Connection()));
        QCOMPARE(Rows(), QStringLiteral("3|0|Область|Область;5|3|Город|Город, Область;"
                                        "7|3|О'Хара|О'Хара, Область"));
        // IS_USED_LOCK gives the holder's connection id or NULL, so the result is 0 unless this
        // connection still holds the lock.
        QCOMPARE(db->Scalar(QStringLiteral("SELECT IFNULL(IS_USED_LOCK(%1) = CONNECTION_ID(),0)")
                                .arg(QLatin1String(CxMySQL::kLockNameSQL))),
                 QStringLiteral("0"));
        // Language 2's town 9 was never written, yet its list is emptied too.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(static_cast<xLanguage*>(config.GetLanguageAt(i))->Towns.GetCount_sEnum2(), 0);
        QVERIFY(config.BuildText().contains(QStringLiteral("<TOWNS>\n</TOWNS>")));

        // A store with an empty list leaves the table alone.
        QVERIFY(config.StoreTowns(db->Connection()));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM towns")), QStringLiteral("3"));
    }

    // The second batch breaks the unique full name: the rows of before stay,
    // and so does the list, so that a later store can try again.
    void failingBatchKeepsPreviousRows() {
        const QString before = Rows();
        QString towns;
        // There are 10004 distinct titles plus Н1 again under ID 20000, 10005 rows in all. The
        // first INSERT of 10000 succeeds and the second, of 5 rows, breaks the unique index, so
        // the rollback must also undo the first batch and the DELETE.
        for (int id = 1; id <= 10004; ++id)
            towns += QStringLiteral("<Item ID='%1' Title='Н%1'/>").arg(id);
        towns += QStringLiteral("<Item ID='20000' Title='Н1'/>");
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(Document(towns), QString()));
        CTarvikApp::ClearErrorMessages();
        QVERIFY(!config.StoreTowns(db->Connection()));
        QCOMPARE(Rows(), before);
        QCOMPARE(config.GetCurrentLanguage()->Towns.GetCount_sEnum2(), 10005);
        QVERIFY(CTarvikApp::TakeErrorMessages().contains(QStringLiteral("прежний список")));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT IFNULL(IS_USED_LOCK(%1) = CONNECTION_ID(),0)")
                                .arg(QLatin1String(CxMySQL::kLockNameSQL))),
                 QStringLiteral("0"));

        // Without the duplicate the large list goes in whole.
        config.GetCurrentLanguage()->Towns.Add(20000, QString(), QStringLiteral("Н20000"));
        QVERIFY(config.StoreTowns(db->Connection()));
        // 10005 rows means both batches went in, and that Add put a new title on item 20000 rather
        // than appending an item.
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM towns")), QStringLiteral("10005"));
    }

    // The wait for the lock ends without it (stopped on the server while
    // another copy holds it): nothing is replaced, and the list stays for a
    // later store.
    void noLockKeepsRows() {
        const QString before = Rows();
        CxMySQL other;
        SQLConnectXML info = db->Info();
        QVERIFY(other.Connect(&info));
        QVERIFY(other.Lock(0));
        xKDConfiguration config;
        QVERIFY(config.ParseConfig(Document(kTowns), QString()));
        CTarvikApp::ClearErrorMessages();
        // The thread writes stored before it sets done, so stored is read only after the loop has
        // seen done.
        std::atomic<bool> done = false;
        bool stored = true;
        std::thread store([&] {
            stored = config.StoreTowns(db->Connection());
            done = true;
        });
        // The guard joins the thread on every exit, even an early return from a failed QVERIFY; a
        // joinable std::thread that is destroyed calls std::terminate.
        const auto join = qScopeGuard([&store] { store.join(); });
        while (!done) {
            // Asked on the other connection: the store's waits on its own.
            CxResult waiting = other.Execute(QStringLiteral(
                "SELECT ID FROM information_schema.PROCESSLIST WHERE DB=DATABASE() AND INFO LIKE "
                "'SELECT GET_LOCK(%'"));
            // A row appears only once the store is blocked in GET_LOCK. KILL QUERY ends that wait
            // without the lock, and the loop polls every 20 ms until the thread finishes.
            if (waiting.FetchRow())
                static_cast<void>(
                    other.Execute(QStringLiteral("KILL QUERY %1").arg(waiting.SFieldValue(0))));
            QThread::msleep(20);
        }
        QVERIFY(!stored);
        QCOMPARE(Rows(), before);
        QCOMPARE(config.GetCurrentLanguage()->Towns.GetCount_sEnum2(), 3);
        QVERIFY(CTarvikApp::TakeErrorMessages().contains(QStringLiteral("прежний список")));
        other.Unlock();
    }
};

QTEST_GUILESS_MAIN(TestTownsStore)
#include "test_towns_store.moc"
