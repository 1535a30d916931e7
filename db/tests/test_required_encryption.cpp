// A connection that requires encryption (the option «Только зашифрованное
// соединение», or the file of an authority to check the server by) is made
// encrypted or not at all: against a private server of this test's own that
// offers no TLS, and against the shared test server, which has a certificate
// signed by its own authority. The refusals say in Russian why. A server
// without TLS is refused before the login: its general log shows neither a
// login of ours nor any statement, also when the user typed no password and
// when the connection dialog is where the user asked for encryption.
#include "db/mysql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/error_text.h"
#include "framework/widgets/sql_connect_dialog.h"
#include "tests/support/test_database.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
enum class Server { Plain, WithCertificate };
enum class Authority { None, Own, Another };
} // namespace
Q_DECLARE_METATYPE(Server)
Q_DECLARE_METATYPE(Authority)

class TestRequiredEncryption : public QObject {
    Q_OBJECT
    QString m_plainSocket;
    QTemporaryDir m_dir;
    QString m_anotherAuthority;
    QString m_generalLog;
    // A user of the server without TLS who has a password.
    const QString m_user = QStringLiteral("kelda_enc_user");
    const QString m_password = QStringLiteral("Пароль-7");

    SQLConnectXML PlainInfo() const {
        SQLConnectXML info = TestDatabase::ServerInfo();
        info.put_Socket(m_plainSocket);
        return info;
    }
    qint64 LogSize() const { return QFileInfo(m_generalLog).size(); }
    // What the server without TLS wrote to its general log since `from`.
    QString LogSince(qint64 from) const {
        QFile log(m_generalLog);
        if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
            return QStringLiteral("(the general log cannot be read)");
        return QString::fromUtf8(log.readAll());
    }
    // Nothing of a login or a statement: the server's log has no Connect
    // (written at a login, also a refused one) and no Query line.
    static bool NoLoginIn(const QString& log) {
        return !log.contains(QStringLiteral("Connect")) && !log.contains(QStringLiteral("Query"));
    }

    static bool Script(const QString& command, QString* out) {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELDA_DB_TLS"), QStringLiteral("0"));
        script.setProcessEnvironment(env);
        script.start(QStringLiteral(KELDA_SOURCE_DIR "/scripts/mariadb-private.sh"),
                     {command, QStringLiteral(KELDA_PLAIN_DB_DIR)});
        if (!script.waitForFinished(180000) || script.exitCode() != 0) {
            qWarning().noquote() << script.readAllStandardError();
            return false;
        }
        if (out)
            *out = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(Script(QStringLiteral("start"), &m_plainSocket));
        m_anotherAuthority = TestDatabase::MakeOtherAuthority(m_dir.path());
        QVERIFY(!m_anotherAuthority.isEmpty());
        // Every login and statement the server without TLS receives goes to
        // its general log.
        m_generalLog = m_dir.filePath(QStringLiteral("general.log"));
        const SQLConnectXML plain = PlainInfo();
        CxMySQL admin;
        QVERIFY2(admin.Connect(&plain), qPrintable(admin.GetSqlErrorString()));
        for (const QString& statement :
             {QStringLiteral("SET GLOBAL general_log_file=%1").arg(SafeSQL(m_generalLog)),
              QStringLiteral("SET GLOBAL general_log=1"),
              QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(m_user),
              QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY %2")
                  .arg(m_user, SafeSQL(m_password))})
            QVERIFY2(admin.Execute(statement).isValid(), qPrintable(statement));
    }
    void cleanupTestCase() {
        SetSQLConnectAsk({});
        QVERIFY(Script(QStringLiteral("stop"), nullptr));
    }

    void encryptedOrRefused_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<bool>("required");
        QTest::addColumn<Authority>("authority");
        // The user with a password, none typed (else root, who has none).
        QTest::addColumn<bool>("noPasswordTyped");
        // Empty: connects, encrypted exactly when the server offers TLS.
        QTest::addColumn<QString>("refusal");
        const QString noCipher = QStringLiteral("Сервер базы данных не предлагает шифрования");
        const QString untrusted =
            QStringLiteral("Сертификат сервера базы данных не признан доверенным");
        QTest::newRow("plain server, not required")
            << Server::Plain << false << Authority::None << false << QString();
        QTest::newRow("plain server, required")
            << Server::Plain << true << Authority::None << false << noCipher;
        QTest::newRow("plain server, authority given")
            << Server::Plain << false << Authority::Own << false << noCipher;
        QTest::newRow("plain server, required with authority")
            << Server::Plain << true << Authority::Own << false << noCipher;
        QTest::newRow("certificate, required")
            << Server::WithCertificate << true << Authority::None << false << QString();
        QTest::newRow("certificate, own authority")
            << Server::WithCertificate << true << Authority::Own << false << QString();
        QTest::newRow("certificate, another authority")
            << Server::WithCertificate << false << Authority::Another << false << untrusted;
        QTest::newRow("certificate, required, another authority")
            << Server::WithCertificate << true << Authority::Another << false << untrusted;
        QTest::newRow("plain server, required, no password typed")
            << Server::Plain << true << Authority::None << true << noCipher;
    }
    void encryptedOrRefused() {
        QFETCH(Server, server);
        QFETCH(bool, required);
        QFETCH(Authority, authority);
        QFETCH(bool, noPasswordTyped);
        QFETCH(QString, refusal);
        SQLConnectXML info = server == Server::Plain ? PlainInfo() : TestDatabase::ServerInfo();
        if (noPasswordTyped)
            info.put_User(m_user);
        info.put_Ssl(required ? QStringLiteral("1") : QString());
        if (authority != Authority::None)
            info.put_SslCa(authority == Authority::Own ? TestDatabase::ServerAuthority()
                                                       : m_anotherAuthority);

        CTarvikApp::ClearErrorMessages();
        const qint64 logBefore = LogSize();
        CxMySQL sql;
        const bool connected = sql.Connect(&info);
        if (refusal.isEmpty()) {
            QVERIFY2(connected, qPrintable(sql.GetSqlErrorString()));
            QCOMPARE(sql.Cipher().isEmpty(), server == Server::Plain);
            CxResult status = sql.Execute(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
            QVERIFY(status.FetchRow());
            QCOMPARE(status.SFieldValue(1), sql.Cipher());
            // The log shows a login and the statements where there is one.
            if (server == Server::Plain) {
                const QString log = LogSince(logBefore);
                QVERIFY2(!NoLoginIn(log) && log.contains(QStringLiteral("sql_mode")),
                         qPrintable(log));
            }
            return;
        }
        QVERIFY(!connected);
        QVERIFY(!sql.IsConnected());
        const QString text = sql.GetSqlErrorString();
        QVERIFY2(text.contains(refusal), qPrintable(text));
        // Russian first; the library's own words only after it, in brackets.
        QVERIFY2(text.at(0).script() == QChar::Script_Cyrillic, qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Код ошибки")), qPrintable(text));
        QCOMPARE(CTarvikApp::GetErrorMessages().join(u'\n'), text);
        // A clone and the connection's own attempts open sessions the same way.
        QVERIFY(!sql.Clone(&info));
        if (server == Server::Plain) {
            const QString log = LogSince(logBefore);
            QVERIFY2(NoLoginIn(log), qPrintable(log));
        }
    }

    // The user asks for encryption in the connection dialog, with the user
    // name typed and the password not: the dialog comes back saying that
    // the server offers no encryption (not that the name or password is
    // wrong), and nothing of the login reached the server.
    void connectionDialogRefusesBeforeLogin() {
        SetSQLConnectAsk({}); // the real dialog
        SetSQLConnectMemoryFile(m_dir.filePath(QStringLiteral("connection.conf")));
        SQLConnectXML info = PlainInfo();
        info.put_Socket(m_dir.filePath(QStringLiteral("no-server.sock")));
        const qint64 logBefore = LogSize();
        QStringList shown;
        QString failure;
        int dialogs = 0;
        // Each time the dialog is up: the first time the user fills it in
        // and presses Enter, the second time reads it and leaves.
        std::function<void()> act = [&] {
            auto* dialog = qobject_cast<CSQLConnectDlg*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(20, act);
                return;
            }
            shown << dialog->findChild<CxErrorText*>()->Text();
            if (++dialogs == 1) {
                auto* socket = dialog->findChild<QLineEdit*>(QStringLiteral("Socket"));
                auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("User"));
                auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
                auto* ssl = dialog->findChild<QCheckBox*>(QStringLiteral("Ssl"));
                if (!socket || !user || !password || !ssl) {
                    failure = QStringLiteral("a field of the dialog is missing");
                    dialog->reject();
                    return;
                }
                socket->setFocus();
                socket->selectAll();
                TypeText(socket, m_plainSocket);
                user->setFocus();
                user->selectAll();
                TypeText(user, m_user);
                password->setFocus();
                password->selectAll();
                QTest::keyClick(password, Qt::Key_Backspace);
                ssl->setFocus();
                QTest::keyClick(ssl, Qt::Key_Space);
                QTest::keyClick(password, Qt::Key_Return);
                QTimer::singleShot(20, act);
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        };
        QTimer::singleShot(0, act);
        CTarvikApp::ClearErrorMessages();
        CxSQL* sql = DoSQLConnect(new CxMySQL, &info, QByteArray());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!sql);
        QCOMPARE(dialogs, 2);
        QCOMPARE(info.get_Ssl(), QStringLiteral("1"));
        QCOMPARE(info.get_User(), m_user);
        QVERIFY2(shown[1].contains(QStringLiteral("Сервер базы данных не предлагает шифрования")),
                 qPrintable(shown[1]));
        QVERIFY2(!shown[1].contains(QStringLiteral("имя пользователя или пароль")),
                 qPrintable(shown[1]));
        const QString log = LogSince(logBefore);
        QVERIFY2(NoLoginIn(log), qPrintable(log));
    }
};

QTEST_MAIN(TestRequiredEncryption)
#include "test_required_encryption.moc"
