// Connecting with the user's help: the answer that worked is remembered in a
// file that is the user's alone, its password in the desktop's keyring where
// one answers (only its key in the file) and in the file, told once, where
// none does; a keyring that never answers does not hold the start, one that
// takes its time is waited for with the window answering, and its late
// answer fills the connection dialog. The launcher's environment, named
// after the application, picks the server.
#include "db/mysql_connection.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/password_store.h"
#include "framework/widgets/sql_connect_dialog.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <sys/stat.h>

namespace {
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
} // namespace

class TestSqlConnect : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    SQLConnectXML Unreachable() const {
        SQLConnectXML info = TestDatabase::ServerInfo();
        info.put_Socket(m_dir.filePath(QStringLiteral("no-server.sock")));
        return info;
    }

    // A user of the server with a password of its own.
    static QString MakeUser(TestDatabase& db, const QString& password) {
        const QString user = QStringLiteral("kconn_%1").arg(QCoreApplication::applicationPid());
        db.Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
        db.Exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY %2")
                    .arg(user, SafeSQL(password)));
        db.Exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'localhost'").arg(db.Name(), user));
        return user;
    }

    static QStringList PasswordNotices() {
        return CTarvikApp::TakeAppQueries().filter(QStringLiteral("пароль подключения"));
    }

    // A settings file naming the test server's socket, the user, the
    // database and the keyring's key of the password.
    QString WriteConnection(const QString& name, const QString& user, const QString& database,
                            const QString& passwordKey) {
        const QString file = m_dir.filePath(name);
        const QString section = QStringLiteral("Connection");
        CxProfileManager memory(file);
        memory.WriteProfileString(section, QStringLiteral("Server"), QStringLiteral("localhost"));
        memory.WriteProfileString(section, QStringLiteral("Socket"),
                                  TestDatabase::ServerInfo().get_Socket());
        memory.WriteProfileString(section, QStringLiteral("User"), user);
        memory.WriteProfileString(section, QStringLiteral("Database"), database);
        memory.WriteProfileString(section, QStringLiteral("PasswordKey"), passwordKey);
        return file;
    }

private slots:
    void initTestCase() {
        // A session without a desktop: no keyring answers unless a test
        // installs one.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void cleanup() {
        g_pBaseSQLConnection.reset();
        SetSQLConnectAsk({});
        CxPasswordStore::SetKeyring({});
        CTarvikApp::TakeAppQueries();
    }

    void rememberedAnswerIsTheUsersAlone() {
        TestDatabase db(QStringLiteral("conn"));
        const QString user = QStringLiteral("kconn_%1").arg(QCoreApplication::applicationPid());
        const QString password = QStringLiteral("Пароль:1'");
        db.Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
        db.Exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'")
                    .arg(user, QStringLiteral("Пароль:1\\'")));
        db.Exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'localhost'").arg(db.Name(), user));

        // An old file that everybody may read, and a umask that lets new
        // files be read by everybody.
        const QString file = m_dir.filePath(QStringLiteral("sub/connection.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[Connection]\nServer=old\n");
        }
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        const mode_t umaskBefore = umask(0);
        SetSQLConnectMemoryFile(file);
        int asked = 0;
        SetSQLConnectAsk([&](SQLConnectXML& info, const QString&) {
            ++asked;
            info = db.Info();
            info.put_User(user);
            info.put_Pass(password);
            return true;
        });
        SQLConnectXML info = Unreachable();
        CxSQL* sql = DoSQLConnect(new CxMySQL, &info, QByteArray());
        umask(umaskBefore);
        db.Exec(QStringLiteral("DROP USER '%1'@'localhost'").arg(user));

        QVERIFY2(sql, qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(asked, 1);
        QCOMPARE(QFile::permissions(file) & kOthers, QFile::Permissions());
        const QString section = QStringLiteral("Connection");
        // No keyring answers: the password goes to the file once that is
        // known.
        QTRY_COMPARE(
            CxProfileManager(file).GetProfileString(section, QStringLiteral("Password"), {}),
            password);
        CxProfileManager remembered(file);
        QCOMPARE(remembered.GetProfileString(section, QStringLiteral("User"), {}), user);
        QCOMPARE(remembered.GetProfileString(section, QStringLiteral("Server"), {}),
                 QStringLiteral("localhost"));
        // No keyring answered: the user is told once where the password is.
        QCOMPARE(PasswordNotices().size(), 1);
    }

    // Where a keyring answers, the password is kept there and the file holds
    // only its key; a password an earlier start kept in the file moves there.
    // A keyring that stops answering: the user is asked, the answer is kept
    // in the file, and that is told once, not at every start.
    void keyringKeepsThePassword() {
        TestDatabase db(QStringLiteral("ring"));
        const QString password = QStringLiteral("Secret-in-ring-7");
        const QString user = MakeUser(db, password);
        QHash<QString, QString> ring;
        bool answers = true;
        CxPasswordStore::SetKeyring({[&](const QString& key) {
                                         return answers ? std::optional<QString>(ring.value(key))
                                                        : std::nullopt;
                                     },
                                     [&](const QString& key, const QString& value) {
                                         if (answers)
                                             ring.insert(key, value);
                                         return answers;
                                     },
                                     [&](const QString& key) { ring.remove(key); }});
        const QString file = m_dir.filePath(QStringLiteral("ring.conf"));
        const QString section = QStringLiteral("Connection");
        {
            CxProfileManager old(file);
            old.WriteProfileString(section, QStringLiteral("Server"), QStringLiteral("localhost"));
            old.WriteProfileString(section, QStringLiteral("Socket"),
                                   TestDatabase::ServerInfo().get_Socket());
            old.WriteProfileString(section, QStringLiteral("User"), user);
            old.WriteProfileString(section, QStringLiteral("Database"), db.Name());
            old.WriteProfileString(section, QStringLiteral("Password"), password);
        }
        SetSQLConnectMemoryFile(file);
        int asked = 0;
        SetSQLConnectAsk([&](SQLConnectXML& info, const QString&) {
            ++asked;
            info.put_Pass(password);
            return true;
        });
        const auto connect = [&] {
            g_pBaseSQLConnection.reset();
            SQLConnectXML info = Unreachable();
            return DoSQLConnect(new CxMySQL, &info, QByteArray()) != nullptr;
        };
        const auto fileText = [&] {
            QFile read(file);
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        };

        const auto fileKey = [&] {
            return CxProfileManager(file).GetProfileString(section, QStringLiteral("PasswordKey"),
                                                           {});
        };
        QVERIFY2(connect(), qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(asked, 0);
        // The file names the key once the keyring has taken the password.
        QTRY_VERIFY(!fileKey().isEmpty());
        const QString key = fileKey();
        QCOMPARE(key, user + u'@' + TestDatabase::ServerInfo().get_Socket() + u'/' + db.Name());
        QCOMPARE(ring.value(key), password);
        QVERIFY(!fileText().contains(password.toUtf8()));
        // The next start takes it from the keyring.
        QVERIFY2(connect(), qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(asked, 0);
        QCOMPARE(PasswordNotices().size(), 0);

        answers = false;
        QVERIFY2(connect(), qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(asked, 1);
        QTRY_VERIFY(fileText().contains(password.toUtf8()));
        QCOMPARE(
            CxProfileManager(file).GetProfileString(section, QStringLiteral("PasswordKey"), {}),
            QString());
        QCOMPARE(PasswordNotices().size(), 1);
        g_pBaseSQLConnection.reset();
        SetSQLConnectAsk([&](SQLConnectXML& info, const QString&) {
            ++asked;
            info = db.Info();
            info.put_User(user);
            info.put_Pass(password);
            return true;
        });
        SQLConnectXML again = Unreachable();
        QVERIFY(DoSQLConnect(new CxMySQL, &again, QByteArray(), QStringLiteral("again")));
        // The refusal has come (the file holds the password again, not its
        // key), and was not told a second time.
        QTRY_VERIFY(fileKey().isEmpty() && fileText().contains(password.toUtf8()));
        QCOMPARE(PasswordNotices().size(), 0);
        db.Exec(QStringLiteral("DROP USER '%1'@'localhost'").arg(user));
    }

    // The desktop's keyring on a session bus that takes the connection and
    // never answers: the start waits for the password only its time (0.3 s
    // here) and connects, and a password given to the keyring is told
    // refused once that time is up, while the bus still holds both
    // questions. A question that waited for the bus would take D-Bus's own
    // 25 s, far past the bound.
    void silentKeyringDoesNotHoldTheStart() {
        TestDatabase db(QStringLiteral("silent"));
        QLocalServer bus;
        const QString path = m_dir.filePath(QStringLiteral("bus"));
        QVERIFY(bus.listen(path));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(path));
        CxPasswordStore::SetTimeout(300);
        const QString file = m_dir.filePath(QStringLiteral("silent.conf"));
        {
            CxProfileManager memory(file);
            const SQLConnectXML info = db.Info();
            const QString section = QStringLiteral("Connection");
            memory.WriteProfileString(section, QStringLiteral("Server"), info.get_Server());
            memory.WriteProfileString(section, QStringLiteral("Socket"), info.get_Socket());
            memory.WriteProfileString(section, QStringLiteral("User"), info.get_User());
            memory.WriteProfileString(section, QStringLiteral("Database"), db.Name());
            memory.WriteProfileString(section, QStringLiteral("PasswordKey"),
                                      QStringLiteral("root@localhost/app"));
        }
        SetSQLConnectMemoryFile(file);
        QElapsedTimer clock;
        clock.start();
        SQLConnectXML info = Unreachable();
        QVERIFY2(DoSQLConnect(new CxMySQL, &info, QByteArray()),
                 qPrintable(CTarvikApp::TakeErrorMessages()));
        std::optional<bool> kept;
        CxPasswordStore::Write(QStringLiteral("root@localhost/app"), QStringLiteral("x"), this,
                               [&](bool answer) { kept = answer; });
        QVERIFY(QTest::qWaitFor([&] { return kept.has_value(); }, 15000));
        QVERIFY(!*kept);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(bus.isListening());
        CxPasswordStore::SetTimeout(3000);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The bus goes away: what still waits on it fails and ends by itself.
        while (bus.waitForNewConnection(50))
            while (QLocalSocket* peer = bus.nextPendingConnection())
                peer->abort();
        bus.close();
    }

    // A keyring that takes its time: the start waits for the password with
    // the window answering meanwhile (a call queued to it runs, and lets the
    // keyring answer), then connects with it unasked; a password given to
    // the keyring does not hold the start, and when the keyring refuses it
    // later the file keeps it and the user is told in Russian.
    void slowKeyringLeavesTheWindowAnswering() {
        TestDatabase db(QStringLiteral("slow"));
        const QString password = QStringLiteral("Медленный-ключ-3");
        const QString user = MakeUser(db, password);
        std::atomic<bool> readFree = false;
        std::atomic<bool> writeFree = false;
        std::atomic<int> writes = 0;
        CxPasswordStore::SetTimeout(600000);
        CxPasswordStore::SetKeyring({[&](const QString&) {
                                         while (!readFree)
                                             QThread::msleep(5);
                                         return std::optional<QString>(password);
                                     },
                                     [&](const QString&, const QString&) {
                                         while (!writeFree)
                                             QThread::msleep(5);
                                         ++writes;
                                         return false;
                                     },
                                     [](const QString&) {}});
        const QString file =
            WriteConnection(QStringLiteral("slow.conf"), user, db.Name(), QStringLiteral("kept"));
        const QString section = QStringLiteral("Connection");
        SetSQLConnectMemoryFile(file);
        int asked = 0;
        SetSQLConnectAsk([&](SQLConnectXML& info, const QString&) {
            ++asked;
            info.put_Pass(password);
            return true;
        });
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            answered = true;
            readFree = true;
        });
        SQLConnectXML info = Unreachable();
        QVERIFY2(DoSQLConnect(new CxMySQL, &info, QByteArray()),
                 qPrintable(CTarvikApp::TakeErrorMessages()));
        QVERIFY(answered);
        QCOMPARE(asked, 0);

        // Asked again, the user's password goes to the keyring, which holds
        // it: the start goes on meanwhile.
        g_pBaseSQLConnection.reset();
        SQLConnectXML again = Unreachable();
        QVERIFY2(DoSQLConnect(new CxMySQL, &again, QByteArray(), QStringLiteral("again")),
                 qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(asked, 1);
        QCOMPARE(writes.load(), 0);
        QCOMPARE(CxProfileManager(file).GetProfileString(section, QStringLiteral("Password"), {}),
                 QString());
        writeFree = true;
        QTRY_COMPARE(
            CxProfileManager(file).GetProfileString(section, QStringLiteral("Password"), {}),
            password);
        const QStringList notices = PasswordNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QStringLiteral("сохранен в файле настроек")),
                 qPrintable(notices.first()));
        CxPasswordStore::SetTimeout(3000);
        db.Exec(QStringLiteral("DROP USER '%1'@'localhost'").arg(user));
    }

    // The keyring answers only once the connection dialog is up (the start
    // gave up waiting, and the connection without a password was refused):
    // the dialog's empty password field takes it, and the user connects with
    // it as it stands.
    void latePasswordFillsTheDialog() {
        TestDatabase db(QStringLiteral("late"));
        const QString password = QStringLiteral("Поздний-ключ-5");
        const QString user = MakeUser(db, password);
        std::atomic<bool> readFree = false;
        CxPasswordStore::SetTimeout(1);
        CxPasswordStore::SetKeyring({[&](const QString&) {
                                         while (!readFree)
                                             QThread::msleep(5);
                                         return std::optional<QString>(password);
                                     },
                                     [](const QString&, const QString&) { return true; },
                                     [](const QString&) {}});
        const QString file = WriteConnection(QStringLiteral("late.conf"), user, db.Name(),
                                             user + u'@' + TestDatabase::ServerInfo().get_Socket() +
                                                 u'/' + db.Name());
        SetSQLConnectMemoryFile(file);
        QString emptyAtFirst = QStringLiteral("no dialog");
        QTimer drive;
        drive.setInterval(20);
        connect(&drive, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<CSQLConnectDlg*>(QApplication::activeModalWidget());
            auto* field =
                dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("Password")) : nullptr;
            if (!field)
                return;
            if (!readFree) {
                emptyAtFirst = field->text();
                readFree = true;
            } else if (field->text() == password) {
                dialog->accept();
            }
        });
        drive.start();
        SQLConnectXML info = Unreachable();
        QVERIFY2(DoSQLConnect(new CxMySQL, &info, QByteArray()),
                 qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(emptyAtFirst, QString());
        CxPasswordStore::SetTimeout(3000);
        db.Exec(QStringLiteral("DROP USER '%1'@'localhost'").arg(user));
    }

    // The remembered connection sat in a settings file something wrote
    // over: before the defaults make a new, empty database, the user is
    // asked, told where the damaged file went; "Отмена" creates nothing.
    void damagedSettingsAskBeforeCreating() {
        TestDatabase db(QStringLiteral("dmg"));
        const QString missing = db.Name() + QStringLiteral("_new");
        const QString file = m_dir.filePath(QStringLiteral("damaged/Kelda2.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(KELDA_SETTINGS_FIXTURES "/garbage_start.conf"), file));
        SetSQLConnectMemoryFile(file);
        QStringList reasons;
        SetSQLConnectAsk([&](SQLConnectXML&, const QString& reason) {
            reasons << reason;
            return false;
        });
        SQLConnectXML info = TestDatabase::ServerInfo();
        info.put_Database(missing);
        CxSQL* sql = DoSQLConnect(new CxMySQL, &info, QByteArrayLiteral("CREATE TABLE t (n int)"));
        QVERIFY(!sql);
        QCOMPARE(reasons.size(), 1);
        const QString aside = CxProfileManager::DamagedCopy(file);
        QVERIFY(!aside.isEmpty());
        QVERIFY2(reasons.first().contains(QDir::toNativeSeparators(aside)) &&
                     reasons.first().contains(QStringLiteral("повреждён")),
                 qPrintable(reasons.first()));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA "
                                          "WHERE SCHEMA_NAME='%1'")
                               .arg(missing)),
                 QStringLiteral("0"));
        QVERIFY(CTarvikApp::TakeAppQueries().filter(QStringLiteral("messagebox:48:")).size() == 1);
    }

    void environmentNamedAfterTheApplicationPicksTheServer() {
        TestDatabase db(QStringLiteral("env"));
        const QString nameBefore = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Probe-2"));
        qputenv("PROBE_2_SOCKET", TestDatabase::ServerInfo().get_Socket().toLocal8Bit());
        SetSQLConnectMemoryFile(m_dir.filePath(QStringLiteral("env.conf")));
        int asked = 0;
        SetSQLConnectAsk([&](SQLConnectXML&, const QString&) {
            ++asked;
            return false;
        });
        SQLConnectXML info = Unreachable();
        info.put_Database(db.Name());
        CxSQL* sql = DoSQLConnect(new CxMySQL, &info, QByteArray());
        qunsetenv("PROBE_2_SOCKET");
        QCoreApplication::setApplicationName(nameBefore);

        QVERIFY2(sql, qPrintable(CTarvikApp::TakeErrorMessages()));
        QCOMPARE(asked, 0);
        QCOMPARE(info.get_Socket(), TestDatabase::ServerInfo().get_Socket());
        // Unnamed, the connection goes by its database.
        QCOMPARE(info.get_Name(), db.Name());
        QCOMPARE(sql->GetConnectInfo()->get_Name(), db.Name());
        // Nobody answered, so nothing was remembered.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("env.conf"))));
    }
};

QTEST_MAIN(TestSqlConnect)
#include "test_sql_connect.moc"
