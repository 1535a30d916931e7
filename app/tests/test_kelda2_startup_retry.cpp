// What the start-up does when it cannot go on: the user is asked, with the
// reason, whether to try again; giving up ends the start cleanly, trying
// again after a repair ends in a connected start. Also the application's
// answers to the framework (strings, pointers, resource ids).
#include "app/kelda2_app.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/sql/sql_init.h"
#include "framework/widgets/sql_connect_dialog.h"
#include "model/options/kelda_options.h"
#include "tests/support/schema_test_database.h"

#include <QTemporaryDir>
#include <QTest>

// Each slot builds its own application against a connection written fresh by Remember; the
// connection hook set in the slot decides whether the start tries again.
class TestKelda2StartupRetry : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Overwrites the file that SetSQLConnectMemoryFile points at; the user is root unless given.
    void Remember(const QString& socket, const QString& database,
                  const QString& user = QStringLiteral("root")) {
        CxProfileManager memory(m_dir->filePath(QStringLiteral("connection.conf")));
        const QString s = QStringLiteral("Connection");
        memory.WriteProfileString(s, QStringLiteral("Server"), QStringLiteral("localhost"));
        memory.WriteProfileString(s, QStringLiteral("Socket"), socket);
        memory.WriteProfileString(s, QStringLiteral("User"), user);
        memory.WriteProfileString(s, QStringLiteral("Database"), database);
    }

private slots:
    // The connection file's place is set once for all slots; each slot rewrites its content.
    void initTestCase() {
        // The configuration and settings files of this run stay in a folder
        // of its own (other runs on the machine keep theirs).
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toLocal8Bit());
        SetSQLConnectMemoryFile(m_dir->filePath(QStringLiteral("connection.conf")));
    }

    // One row uses a socket where no server listens, the other a real server with a user it does
    // not know.
    void noConnectionAsksAndCancelEndsTheStart_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("said");
        QTest::newRow("no server on the socket")
            << false << QStringLiteral("root")
            << QStringLiteral("Не удалось подключиться к серверу базы данных");
        // The refusal is said whole in Russian: the server's English (the
        // user and host) is not put after it.
        QTest::newRow("login refused")
            << true << QStringLiteral("nobody")
            << QStringLiteral("Не удалось подключиться к базе данных.\nСервер базы данных не "
                              "принял имя пользователя или пароль.");
    }
    void noConnectionAsksAndCancelEndsTheStart() {
        QFETCH(bool, server);
        QFETCH(QString, user);
        QFETCH(QString, said);
        // The socket file in the temporary folder has no server behind it.
        Remember(server ? TestDatabase::ServerInfo().get_Socket()
                        : m_dir->filePath(QStringLiteral("no-server.sock")),
                 QStringLiteral("app_kelda"), user);
        QStringList reasons;
        // Records each reason and gives up.
        SetSQLConnectAsk([&](SQLConnectXML&, const QString& reason) {
            reasons << reason;
            return false;
        });
        // As in a real start, the configuration object is set and the updater registered before
        // OnApplicationInit.
        CKelda2App app;
        CTarvikApp::SetConfig(app.OnCreateConfigObject());
        RegisterDBUpdater(&SchemaUpdater());
        // The start fails after asking once; the reason opens with the general heading and
        // contains the row's text.
        QVERIFY(!app.OnApplicationInit());
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(reasons[0].startsWith(QStringLiteral("Не удалось подключиться к базе данных.")),
                 qPrintable(reasons[0]));
        QVERIFY2(reasons[0].contains(said), qPrintable(reasons[0]));
        // With a server present the reason is exactly the row's text, so nothing follows it.
        if (server)
            QCOMPARE(reasons[0], said);
        // A start that gave up leaves no global connection.
        QVERIFY(!g_pBaseSQLConnection);
        app.ExitInstance();
    }

    void failedStepAsksAgainWithTheReason() {
        SchemaTestDatabase db(QStringLiteral("retry"));
        // A foreign AppName makes a step after connecting fail.
        db.Exec(
            QStringLiteral("UPDATE dbsettings SET cValue='otherapp' WHERE cVariable='AppName'"));
        Remember(TestDatabase::ServerInfo().get_Socket(), db.Name());

        QStringList reasons;
        bool plainStoreMeanwhile = false;
        int minAgeMeanwhile = 0;
        // Notes the profile manager and MinAge at the moment of asking: the plain store and the
        // default 10, not yet settings from the database.
        SetSQLConnectAsk([&](SQLConnectXML& info, const QString& reason) {
            reasons << reason;
            plainStoreMeanwhile =
                dynamic_cast<CxProfileManager*>(CTarvikApp::GetProfileManager()) != nullptr;
            minAgeMeanwhile = g_pOption_ClientData->m_MinAge.Get();
            // A second question is answered by giving up, so a repair that fails ends the start.
            if (reasons.size() > 1)
                return false;
            // The user puts the database right and tries again.
            db.Exec(QStringLiteral("UPDATE dbsettings SET cValue='kelda2' WHERE "
                                   "cVariable='AppName'"));
            // Tries again only when the remembered database is this test's one.
            return info.get_Database() == db.Name();
        });
        CKelda2App app;
        CTarvikApp::SetConfig(app.OnCreateConfigObject());
        RegisterDBUpdater(&SchemaUpdater());
        // The retry succeeds after one question whose reason names the foreign value, and the
        // SQL-backed store is in use afterwards.
        QVERIFY(app.OnApplicationInit());
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(reasons[0].contains(QStringLiteral("otherapp")), qPrintable(reasons[0]));
        QVERIFY(plainStoreMeanwhile);
        QCOMPARE(minAgeMeanwhile, 10);
        QVERIFY(dynamic_cast<CxSQLProfileManager*>(CTarvikApp::GetProfileManager()));
        app.ExitInstance();
        QVERIFY(!g_pBaseSQLConnection);
    }

    // The same failing step, but the user gives up: the start fails after one question.
    void failedStepAndCancelEndsTheStart() {
        SchemaTestDatabase db(QStringLiteral("retry"));
        db.Exec(
            QStringLiteral("UPDATE dbsettings SET cValue='otherapp' WHERE cVariable='AppName'"));
        Remember(TestDatabase::ServerInfo().get_Socket(), db.Name());
        int asked = 0;
        SetSQLConnectAsk([&](SQLConnectXML&, const QString&) {
            ++asked;
            return false;
        });
        CKelda2App app;
        CTarvikApp::SetConfig(app.OnCreateConfigObject());
        RegisterDBUpdater(&SchemaUpdater());
        QVERIFY(!app.OnApplicationInit());
        QCOMPARE(asked, 1);
        app.ExitInstance();
    }

    // Each row maps a string id to the expected text; id 8 is outside the application's table and
    // yields an empty string.
    void appStrings_data() {
        QTest::addColumn<uint>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("module key") << 2u << "kelda2";
        QTest::newRow("version") << 3u << "2.0.1.14042";
        QTest::newRow("product") << 4u << "Kelda2";
        QTest::newRow("module key again") << 5u << "kelda2";
        QTest::newRow("6") << 6u << "19289";
        QTest::newRow("release") << 7u << "2.0.1.14042 Release";
        QTest::newRow("outside the table: the framework's") << 8u << "";
    }
    // A fresh application for each row.
    void appStrings() {
        QFETCH(uint, id);
        QFETCH(QString, expected);
        CKelda2App app;
        QCOMPARE(app.GetAppString(id), expected);
    }

    void appPointersAndResources() {
        CKelda2App app;
        // Pointer names match case-sensitively: the mixed-case name gives an empty map, while the
        // lower-case one is absent until registered.
        auto* selected = static_cast<CxMap<long, QString>*>(app.GetAppPointer("CSelectedPOSH"));
        QVERIFY(selected);
        QCOMPARE(selected->GetCount(), 0);
        QVERIFY(!app.GetAppPointer("cselectedposh"));
        CTarvikApp::RegisterAppPointer(QStringLiteral("cselectedposh"), &app);
        QCOMPARE(app.GetAppPointer("cselectedposh"), static_cast<void*>(&app));
        // Registered back to null so it no longer points at the application that goes out of
        // scope.
        CTarvikApp::RegisterAppPointer(QStringLiteral("cselectedposh"), nullptr);
        // Indexes 0, 1 and 2 give 1341, 0 and a value with all bits set.
        QCOMPARE(app.GetHTMLResourceID(0), 1341u);
        QCOMPARE(app.GetHTMLResourceID(1), 0u);
        QCOMPARE(app.GetHTMLResourceID(2), ~0u);
        // An id with no tooltip returns the text passed in.
        QCOMPARE(app.GetToolTipText(999999, QStringLiteral("подсказка")),
                 QStringLiteral("подсказка"));
        // The credits contain the first year and no unreplaced {ENDYEAR} placeholder.
        const QString credits = CKelda2App::CreditsText();
        QVERIFY(credits.contains(QStringLiteral("2011")));
        QVERIFY(!credits.contains(QStringLiteral("{ENDYEAR}")));
    }

    // Clears the connection hook the slots set.
    void cleanupTestCase() { SetSQLConnectAsk({}); }
};

QTEST_MAIN(TestKelda2StartupRetry)
#include "test_kelda2_startup_retry.moc"
