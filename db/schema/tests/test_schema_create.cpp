// A database made from nothing: created from the script, taken to the
// current version, with exactly the final tables, columns and keys.
#include "db/schema/creation_script.h"
#include "db/schema/current_schema_script.h"
#include "db/schema/schema_steps.h"
#include "db/schema/sql_db_updater.h"
#include "final_schema_expected.h"
#include "framework/core/sql/data_changes.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/sql/sql_init.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/user_text.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

// Builds one database from nothing in initTestCase and checks it in the slots that follow. QtTest
// runs the slots in declaration order, so secondStartChangesNothing finds m_name already created
// and updated. The later slots work on databases of their own, named with a suffix or made by the
// test database helpers, so they do not touch m_name.
class TestSchemaCreate : public QObject {
    Q_OBJECT

    static inline QString s_log;
    // Collects every message, whatever its type, into s_log, one per line, so that initTestCase
    // can search the log for the creation notice. It is static because qInstallMessageHandler
    // takes a plain function pointer.
    static void Log(QtMsgType, const QMessageLogContext&, const QString& text) {
        s_log += text + u'\n';
    }

    // Database name, unique per process through the pid, so that parallel runs on one server do
    // not meet.
    QString m_name;
    // Connection without a default database. Every query in Rows goes through it, so statements
    // must name the database they read.
    std::unique_ptr<CxMySQL> m_server;
    // Connection to m_name that is created and then updated in initTestCase.
    std::unique_ptr<CxMySQL> m_sql;

    QStringList Rows(const QString& statement) {
        CxResult res = m_server->Execute(statement);
        if (!res.isValid())
            qFatal("%s", qPrintable(statement + CTarvikApp::TakeErrorMessages()));
        QStringList out;
        while (res.FetchRow()) {
            QStringList cells;
            for (int i = 0; i < res.FieldsCount(); ++i)
                cells << (res.IsNull(i) ? QStringLiteral("<none>") : res.SFieldValue(i));
            out << cells.join(u'|');
        }
        return out;
    }
    // Puts three listings of one database in a fixed order: columns with type, nullability,
    // default and collation; index parts; and all dbsettings rows. Two snapshots are equal only
    // when schema and settings both match. With no name given it reads m_name.
    QStringList Snapshot(QString database = QString()) {
        if (database.isEmpty())
            database = m_name;
        return Rows(QStringLiteral("SELECT TABLE_NAME,COLUMN_NAME,COLUMN_TYPE,IS_NULLABLE,"
                                   "COLUMN_DEFAULT,COLLATION_NAME FROM information_schema.COLUMNS "
                                   "WHERE TABLE_SCHEMA='%1' ORDER BY 1,ORDINAL_POSITION")
                        .arg(database)) +
               Rows(QStringLiteral("SELECT TABLE_NAME,INDEX_NAME,SEQ_IN_INDEX,COLUMN_NAME FROM "
                                   "information_schema.STATISTICS WHERE TABLE_SCHEMA='%1' ORDER "
                                   "BY 1,2,3")
                        .arg(database)) +
               Rows(QStringLiteral("SELECT * FROM `%1`.dbsettings ORDER BY 1").arg(database));
    }
    // Every table's definition as the server gives it (engine, character
    // sets and row format included), without the counter of its next id.
    QStringList Definitions(const QString& database) {
        QStringList out;
        // SHOW CREATE TABLE adds AUTO_INCREMENT=n once ids have been used. Stripping it lets
        // databases that saw different inserts still compare equal.
        static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
        // SHOW CREATE TABLE gives one row of name and definition, which Rows joins with '|'. Each
        // table becomes one string in the output.
        for (const QString& table :
             Rows(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                 "TABLE_SCHEMA='%1' ORDER BY 1")
                      .arg(database)))
            out << Rows(QStringLiteral("SHOW CREATE TABLE `%1`.`%2`").arg(database, table))
                       .join(u'\n')
                       .remove(counter);
        return out;
    }

private slots:
    void initTestCase() {
        // An earlier run of the same pid may have left this database behind. It is dropped first
        // so that SQLConnectOrCreate finds it missing and runs the creation script.
        m_name = QStringLiteral("kt_create_%1").arg(QCoreApplication::applicationPid());
        m_server = std::make_unique<CxMySQL>();
        SQLConnectXML server = TestDatabase::ServerInfo();
        QVERIFY(m_server->Connect(&server));
        m_server->ExecuteCleanup(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));

        m_sql = std::make_unique<CxMySQL>();
        // A copy of the server info with only the database set to m_name.
        SQLConnectXML info = server;
        info.put_Database(m_name);
        QString error;
        s_log.clear();
        // The handler is swapped in only around the connect call and restored right after. Later
        // messages then go to the normal output again.
        const QtMessageHandler previous = qInstallMessageHandler(&Log);
        const SQLConnectResult result =
            SQLConnectOrCreate(m_sql.get(), info, kDatabaseCreationScript, &error);
        qInstallMessageHandler(previous);
        QCOMPARE(result, SQLConnectResult::Connected);
        // The log says in Russian what became of the missing database.
        QVERIFY2(s_log.contains(QStringLiteral("База данных «%1» не найдена на сервере и создана "
                                               "заново")
                                    .arg(m_name)),
                 qPrintable(s_log));
        // The version is read straight after creation, before InitSQL runs, so it is the value the
        // creation script itself leaves. The replace qualifies dbsettings with the database name
        // because m_server has no default database.
        QCOMPARE(Rows(QStringLiteral("SELECT cValue FROM dbsettings WHERE "
                                     "cVariable='DatabaseVersion'")
                          .replace(QStringLiteral("dbsettings"), m_name + ".dbsettings")),
                 QStringList{QStringLiteral("66")});
        // The updater is registered before InitSQL and unregistered with nullptr in
        // cleanupTestCase. versionAndAppName later expects kCurrentSchemaVersion instead of the
        // value checked above.
        RegisterDBUpdater(&SchemaUpdater());
        QVERIFY(InitSQL(m_sql.get()));
        QVERIFY2(SchemaUpdater().Warnings().isEmpty(),
                 qPrintable(SchemaUpdater().Warnings().join(u'\n')));
    }
    void cleanupTestCase() {
        // The updater is unregistered before m_sql goes. The drop is guarded because m_server
        // stays null if initTestCase stopped before making it.
        RegisterDBUpdater(nullptr);
        m_sql.reset();
        if (m_server)
            m_server->ExecuteCleanup(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    }

    void versionAndAppName() {
        // The whole dbsettings table, as three rows ordered by variable name.
        QCOMPARE(Rows(QStringLiteral("SELECT cVariable,cValue FROM `%1`.dbsettings ORDER BY 1")
                          .arg(m_name)),
                 (QStringList{QStringLiteral("AppName|kelda2"),
                              QStringLiteral("DatabaseVersion|%1").arg(kCurrentSchemaVersion),
                              QStringLiteral("DatabaseVersion.Dorvin|4")}));
    }

    // Exactly the final tables, the framework's own and the data-change
    // count's: nothing made on the way is left.
    void exactlyTheFinalTables() {
        // The three framework tables and the data-change table are expected besides those in
        // kExpectedTables. Both lists are compared in lower case.
        QStringList expected{QStringLiteral("dirtemplates"), QStringLiteral("temptablesdata"),
                             QStringLiteral("watchdog"), QString::fromLatin1(kDataChangesTable)};
        for (const ExpectedTable& t : kExpectedTables)
            expected << QString::fromLatin1(t.name).toLower();
        expected.sort();
        QStringList actual =
            Rows(QStringLiteral("SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE "
                                "TABLE_SCHEMA='%1' ORDER BY 1")
                     .arg(m_name));
        QCOMPARE(actual, expected);
        // Lists any table whose engine is not InnoDB, so that a failure names the offenders.
        QCOMPARE(Rows(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                     "TABLE_SCHEMA='%1' AND ENGINE<>'InnoDB'")
                          .arg(m_name)),
                 QStringList());
    }

    void finalTable_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("charset");
        // One data row per expected table, named after it and carrying its expected charset.
        for (const ExpectedTable& t : kExpectedTables)
            QTest::newRow(t.name) << QString::fromLatin1(t.name) << QString::fromLatin1(t.charset);
    }
    void finalTable() {
        QFETCH(QString, table);
        QFETCH(QString, charset);
        QStringList expectedColumns;
        for (const ExpectedColumn& c : kExpectedColumns)
            if (table == QLatin1String(c.table))
                expectedColumns << QStringLiteral("%1|%2|%3|%4|%5")
                                       .arg(c.position)
                                       .arg(QString::fromLatin1(c.name),
                                            QString::fromLatin1(c.type),
                                            QString::fromLatin1(c.nullable),
                                            c.defaultValue ? QString::fromUtf8(c.defaultValue)
                                                           : QStringLiteral("<none>"));
        QCOMPARE(Rows(QStringLiteral("SELECT ORDINAL_POSITION,COLUMN_NAME,COLUMN_TYPE,IS_NULLABLE,"
                                     "COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                                     "TABLE_SCHEMA='%1' AND TABLE_NAME='%2' ORDER BY 1")
                          .arg(m_name, table)),
                 expectedColumns);

        QStringList expectedKeys;
        // Builds lines in the form name|nonUnique|columns, all in lower case. GROUP_CONCAT joins
        // an index's columns with commas in index order, so a non-unique key on a and b is
        // "ix|1|a,b". The expected columns text must match that form, and the list is sorted to
        // match ORDER BY 1.
        for (const ExpectedKey& k : kExpectedKeys)
            if (table == QLatin1String(k.table))
                expectedKeys << QStringLiteral("%1|%2|%3")
                                    .arg(QString::fromLatin1(k.name).toLower())
                                    .arg(k.nonUnique)
                                    .arg(QString::fromLatin1(k.columns).toLower());
        expectedKeys.sort();
        QCOMPARE(Rows(QStringLiteral("SELECT LOWER(INDEX_NAME),NON_UNIQUE,LOWER(GROUP_CONCAT("
                                     "COLUMN_NAME ORDER BY SEQ_IN_INDEX)) FROM "
                                     "information_schema.STATISTICS WHERE TABLE_SCHEMA='%1' AND "
                                     "TABLE_NAME='%2' GROUP BY INDEX_NAME,NON_UNIQUE ORDER BY 1")
                          .arg(m_name, table)),
                 expectedKeys);

        // value(0) gives an empty string when the table is missing, and the prefix check below
        // then fails.
        const QString collation = Rows(QStringLiteral("SELECT TABLE_COLLATION FROM "
                                                      "information_schema.TABLES WHERE "
                                                      "TABLE_SCHEMA='%1' AND TABLE_NAME='%2'")
                                           .arg(m_name, table))
                                      .value(0);
        // A utf8 table passes with any collation whose name begins with utf8. Every other charset
        // value needs a collation beginning ucs2_unicode_ci.
        QVERIFY2(collation.startsWith(charset == QLatin1String("utf8")
                                          ? QStringLiteral("utf8")
                                          : QStringLiteral("ucs2_unicode_ci")),
                 qPrintable(collation));
    }

    // The next start runs no step and leaves the schema and settings as they are.
    void secondStartChangesNothing() {
        // Runs InitSQL again on the database that initTestCase already brought to the current
        // version. Schema and settings must come out identical.
        const QStringList before = Snapshot();
        QVERIFY(InitSQL(m_sql.get()));
        QCOMPARE(Snapshot(), before);
    }

    // A database made from the current-schema script and taken on by the
    // updater is the one the creation script and every step make.
    void currentSchemaScriptMakesTheSameDatabase() {
        // A second database with ucs2 defaults. It is dropped first in case a failed run left it.
        const QString name = m_name + QStringLiteral("_script");
        m_server->ExecuteCleanup(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        QVERIFY(m_server
                    ->Execute(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET ucs2 "
                                             "COLLATE ucs2_unicode_ci")
                                  .arg(name))
                    .isValid());
        QStringList made, scripted, madeTables, scriptedTables;
        {
            CxMySQL sql;
            SQLConnectXML info = TestDatabase::ServerInfo();
            info.put_Database(name);
            QVERIFY(sql.Connect(&info));
            bool ok = true;
            const CxSQLWrites writes(&sql, {QStringLiteral("*")});
            // ok chains with &&, so once one statement fails, the rest of the script and the
            // updater run are skipped.
            for (const QString& statement :
                 CxSQL::SplitScript(QString::fromUtf8(kCurrentSchemaScript)))
                ok = ok && sql.Execute(statement).isValid();
            CSQLDBUpdater updater;
            ok = ok && updater.Run(&sql);
            // All four listings are taken before the drop. The QVERIFY comes after it, because a
            // failing QVERIFY returns from the slot and would otherwise leave the database behind.
            made = Snapshot();
            scripted = Snapshot(name);
            madeTables = Definitions(m_name);
            scriptedTables = Definitions(name);
            m_server->ExecuteCleanup(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
            QVERIFY2(ok, qPrintable(CTarvikApp::TakeErrorMessages()));
        }
        // Definitions compares the full server definitions, engine and row format included, beyond
        // what Snapshot covers.
        QCOMPARE(scripted, made);
        QCOMPARE(scriptedTables, madeTables);
    }

    // With an empty script, a missing database is reported as DatabaseMissing with an error text,
    // not created.
    void missingDatabaseWithoutScript() {
        CxMySQL sql;
        SQLConnectXML info = TestDatabase::ServerInfo();
        info.put_Database(m_name + QStringLiteral("_none"));
        QString error;
        QCOMPARE(SQLConnectOrCreate(&sql, info, QByteArray(), &error),
                 SQLConnectResult::DatabaseMissing);
        QVERIFY(!error.isEmpty());
    }

    // A script that breaks half way leaves no half-made database behind.
    void failedCreationDropsTheDatabase() {
        CxMySQL sql;
        SQLConnectXML info = TestDatabase::ServerInfo();
        const QString name = m_name + QStringLiteral("_broken");
        info.put_Database(name);
        QString error;
        // The second CREATE TABLE a repeats the first and fails. The database must then not exist,
        // as checked below.
        const QByteArray script = "CREATE DATABASE $$$DATABASENAME$$$;USE $$$DATABASENAME$$$;"
                                  "CREATE TABLE a (x int);CREATE TABLE a (x int);";
        QCOMPARE(SQLConnectOrCreate(&sql, info, script, &error), SQLConnectResult::Failed);
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось создать базу данных программы.")),
                 qPrintable(error));
        // UserTextFault must return an empty string for the error shown to the user, given the
        // statement text passed in. Otherwise its result is printed.
        const QString fault = UserTextFault(error, {QStringLiteral("CREATE TABLE")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(Rows(QStringLiteral("SHOW DATABASES LIKE '%1'").arg(name)), QStringList());
        // Error messages are cleared so that they do not reach a later slot's TakeErrorMessages.
        CTarvikApp::ClearErrorMessages();
    }

    // A user who may read the database but not make it hears why, and what
    // to do, in Russian; nothing is made.
    void creationRefusedForWantOfRights() {
        const QString name = m_name + QStringLiteral("_denied");
        // The account is unique per pid and dropped first in case an earlier run left it. It is
        // dropped again before the checks, so that a failing QCOMPARE does not leave it on the
        // server.
        const QString user = QStringLiteral("kcreate_%1").arg(QCoreApplication::applicationPid());
        const QString account = QStringLiteral("'%1'@'localhost'").arg(user);
        m_server->ExecuteCleanup(QStringLiteral("DROP USER IF EXISTS ") + account);
        QVERIFY(m_server->Execute(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'pw'").arg(account))
                    .isValid());
        // Only SELECT is granted on the not-yet-made database, so the connect can read it but
        // cannot create it.
        QVERIFY(m_server->Execute(QStringLiteral("GRANT SELECT ON `%1`.* TO %2").arg(name, account))
                    .isValid());
        CxMySQL sql;
        SQLConnectXML info = TestDatabase::ServerInfo();
        info.put_User(user);
        info.put_Pass(QStringLiteral("pw"));
        info.put_Database(name);
        QString error;
        const SQLConnectResult result =
            SQLConnectOrCreate(&sql, info, kDatabaseCreationScript, &error);
        m_server->ExecuteCleanup(QStringLiteral("DROP USER ") + account);
        QCOMPARE(result, SQLConnectResult::Failed);
        for (const QString& said : {QStringLiteral("Не удалось создать базу данных программы."),
                                    QStringLiteral("Подключитесь пользователем, у которого есть "
                                                   "права на эту базу данных")})
            QVERIFY2(error.contains(said), qPrintable(error));
        const QString fault = UserTextFault(error, {QStringLiteral("CREATE DATABASE")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(Rows(QStringLiteral("SHOW DATABASES LIKE '%1'").arg(name)), QStringList());
        CTarvikApp::ClearErrorMessages();
    }

    // A creation cut off half way (the marker still there, or not a single
    // table yet) is made anew at the next connection.
    void cutOffCreationIsFinished_data() {
        // The statements listed in each row run in the database before the connect. An empty list
        // leaves it with no table at all.
        QTest::addColumn<QStringList>("remnants");
        QTest::newRow("no table yet") << QStringList();
        QTest::newRow("marker and some tables")
            << QStringList{QStringLiteral("CREATE TABLE dbcreating (x int)"),
                           QStringLiteral("CREATE TABLE accessgroups (x int)"),
                           QStringLiteral("CREATE TABLE clientdata (ROWID int)")};
    }
    void cutOffCreationIsFinished() {
        QFETCH(QStringList, remnants);
        TestDatabase db(QStringLiteral("cut"));
        for (const QString& statement : remnants)
            db.Exec(statement);
        CxMySQL sql;
        QString error;
        QCOMPARE(SQLConnectOrCreate(&sql, db.Info(), kDatabaseCreationScript, &error),
                 SQLConnectResult::Connected);
        // Once finished, the version is the one the creation script leaves. The marker table is
        // gone, and clientdata has the script's columns instead of the remnant's single ROWID.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cValue FROM dbsettings WHERE "
                                          "cVariable='DatabaseVersion'")),
                 QStringLiteral("66"));
        QCOMPARE(db.Scalar(QStringLiteral("SHOW TABLES LIKE 'dbcreating'")), QString());
        QVERIFY(db.Rows(QStringLiteral("SHOW COLUMNS FROM clientdata"))
                    .contains(QStringLiteral("cClientCode")));
        // A database that was made to its end is left as it is.
        db.Exec(QStringLiteral("INSERT INTO clientdata (cClientCode) VALUES ('kept')"));
        // The second connect finds a finished database and must keep the row inserted above.
        QCOMPARE(SQLConnectOrCreate(&sql, db.Info(), kDatabaseCreationScript, &error),
                 SQLConnectResult::Connected);
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cClientCode FROM clientdata")),
                 QStringLiteral("kept"));
    }

    void unreachableServerFails() {
        CxMySQL sql;
        SQLConnectXML info = TestDatabase::ServerInfo();
        // No server listens on this socket path, so the connect itself fails.
        info.put_Socket(QStringLiteral("/nonexistent/kelda.sock"));
        info.put_Database(m_name);
        QString error;
        QCOMPARE(SQLConnectOrCreate(&sql, info, kDatabaseCreationScript, &error),
                 SQLConnectResult::Failed);
        QVERIFY(!error.isEmpty());
        CTarvikApp::ClearErrorMessages();
    }

    // A failing step stops the update where it failed: the version stays, the
    // error names the step, and the every-start work does not run. (Step 483
    // renames orginf.ROWID; here the column is gone, so the step can neither
    // be recognised as done nor carried out.)
    void failedStepStops() {
        SchemaTestDatabase db(QStringLiteral("fail"));
        // The version is set to 483 so that the updater begins with the step named in the comment
        // above.
        db.Exec(
            QStringLiteral("UPDATE dbsettings SET cValue='483' WHERE cVariable='DatabaseVersion'"));
        db.Exec(QStringLiteral("ALTER TABLE orginf DROP ROWID"));
        // This table must still be there after the failed run. That is how the test shows the
        // every-start work was skipped.
        db.Exec(QStringLiteral("CREATE TABLE orvel_left (x int)"));
        // Messages are cleared first so that TakeErrorMessages below holds only this run's errors.
        CTarvikApp::ClearErrorMessages();
        CSQLDBUpdater updater;
        QVERIFY(!updater.Run(db.Connection()));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cValue FROM dbsettings WHERE "
                                          "cVariable='DatabaseVersion'")),
                 QStringLiteral("483"));
        const QString errors = CTarvikApp::TakeErrorMessages();
        QVERIFY2(errors.contains(QStringLiteral("шаг 483")), qPrintable(errors));
        const QString fault = UserTextFault(errors, {QStringLiteral("ALTER TABLE")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(db.Scalar(QStringLiteral("SHOW TABLES LIKE 'orvel_left'")),
                 QStringLiteral("orvel_left"));
        // The updater must report no cache clear after stopping at the failed step.
        QVERIFY(!updater.CacheClear());
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestSchemaCreate)
#include "test_schema_create.moc"
