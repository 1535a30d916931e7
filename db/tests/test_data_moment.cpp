// The one moment a build that a save reached builds from: the copies of the
// tables it reads, taken in its session at read committed. Each copy reads
// its rows at its statement's start without a lock, so another copy's save
// goes through while the long copy of the largest table runs, and that save
// leaves the copies one moment all the same.
#include "db/mysql_connection.h"
#include "framework/core/sql/data_changes.h"
#include "framework/core/sql/data_moment.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/test_database.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

class TestDataMoment : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

    // A save of another copy: both tables in one transaction.
    static bool Save(CxSQL* sql) {
        const CxSQLWrites writes(sql, {QStringLiteral("bulk"), QStringLiteral("small")});
        CxSQLTransaction transaction(sql);
        return transaction.IsOpen() &&
               sql->Execute(QStringLiteral("UPDATE small SET n=n+1 WHERE id=1")).isValid() &&
               sql->Execute(QStringLiteral("UPDATE bulk SET n=n+1 WHERE id=1")).isValid() &&
               transaction.Commit();
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("moment"));
        QVERIFY(EnsureDataChangeTable(m_db->Connection()));
        // A table whose copy lasts long enough for a save to come during it.
        m_db->Exec(QStringLiteral("CREATE TABLE bulk (id INT NOT NULL PRIMARY KEY,n INT NOT "
                                  "NULL,t VARCHAR(40),KEY i1 (n)) ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("INSERT INTO bulk SELECT seq,0,REPEAT('x',30) FROM "
                                  "seq_1_to_1000000"));
        m_db->Exec(QStringLiteral("CREATE TABLE small (id INT NOT NULL PRIMARY KEY,n INT NOT NULL) "
                                  "ENGINE=InnoDB"));
        m_db->Exec(QStringLiteral("INSERT INTO small VALUES (1,0),(2,0)"));
    }
    void cleanupTestCase() { m_db.reset(); }
    void init() { CTarvikApp::ClearErrorMessages(); }

    // Another copy saves both tables while the copy of the largest runs: the
    // save does not wait for it (a lock it waited for would fail it in a
    // second), the copies stand as one moment, the one before the save, and
    // the next try's copies take the save.
    void saveDuringTheLongCopy() {
        std::unique_ptr<CxMySQL> build = m_db->OpenConnection(true);
        std::unique_ptr<CxMySQL> saver = m_db->OpenConnection();
        std::unique_ptr<CxMySQL> watcher = m_db->OpenConnection();
        QVERIFY(build && saver && watcher);
        QVERIFY(saver->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")).isValid());
        CxResult own = build->Execute(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(own.FetchRow());
        const QString session = own.SFieldValue(0);

        CxDataMoment moment(build.get());
        QString error;
        QStringList changed;
        // A live try that read both tables: they are counted from then on.
        QVERIFY2(moment.BeginLive(&error), qPrintable(error));
        QVERIFY2(moment.End({QStringLiteral("bulk"), QStringLiteral("small")}, &changed, &error),
                 qPrintable(error));

        std::atomic<bool> frozen{false};
        std::atomic<bool> seen{false}, saved{false}, during{false};
        const QString copying =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND "
                           "INFO LIKE 'INSERT INTO \\_kf\\_copy%`bulk`%'")
                .arg(session);
        std::thread other([&] {
            while (!frozen && !seen) {
                CxResult res = watcher->Execute(copying);
                seen = res.FetchRow() && res.SFieldValue(0) == QLatin1String("1");
            }
            if (!seen)
                return;
            saved = Save(saver.get());
            CxResult res = watcher->Execute(copying);
            during = res.FetchRow() && res.SFieldValue(0) == QLatin1String("1");
        });
        bool still = false;
        const bool ok = moment.Freeze(&still, &error);
        frozen = true;
        other.join();
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(seen);
        QVERIFY(saved);
        QVERIFY2(during, "the copy ended before the save: the table is too small to show it");
        QVERIFY(still);
        // Both copies are of the moment before the save.
        const QString both = QStringLiteral("SELECT (SELECT n FROM small WHERE id=1),(SELECT n "
                                            "FROM bulk WHERE id=1)");
        CxResult copied = build->Execute(both);
        QVERIFY(copied.FetchRow());
        const QString before = copied.SFieldValue(0) + u',' + copied.SFieldValue(1);
        CxResult live = saver->Execute(both);
        QVERIFY(live.FetchRow());
        QCOMPARE(before, QStringLiteral("%1,%1").arg(live.SFieldValue(0).toInt() - 1));
        // The build read the copies only: nothing it read changed.
        QVERIFY2(moment.End({QStringLiteral("bulk"), QStringLiteral("small")}, &changed, &error),
                 qPrintable(error));
        QCOMPARE(changed, QStringList());
        // The next try copies again what the save changed.
        QVERIFY2(moment.Freeze(&still, &error), qPrintable(error));
        QVERIFY(still);
        CxResult again = build->Execute(both);
        QVERIFY(again.FetchRow());
        QCOMPARE(again.SFieldValue(0) + u',' + again.SFieldValue(1),
                 QStringLiteral("%1,%1").arg(live.SFieldValue(0)));
        QCOMPARE(CTarvikApp::GetErrorMessages(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDataMoment)
#include "test_data_moment.moc"
