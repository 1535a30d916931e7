// A connection that requires encryption (the option «Только зашифрованное
// соединение», or the file of an authority to check the server by) is made
// encrypted or not at all: against a private server of this test's own that
// offers no TLS, and against the shared test server, which has a certificate
// signed by its own authority. The refusals say in Russian why.
#include "db/mysql_connection.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    }
    void cleanupTestCase() { QVERIFY(Script(QStringLiteral("stop"), nullptr)); }

    void encryptedOrRefused_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<bool>("required");
        QTest::addColumn<Authority>("authority");
        // Empty: connects, encrypted exactly when the server offers TLS.
        QTest::addColumn<QString>("refusal");
        const QString noCipher = QStringLiteral("Сервер базы данных не предлагает шифрования");
        const QString untrusted =
            QStringLiteral("Сертификат сервера базы данных не признан доверенным");
        QTest::newRow("plain server, not required")
            << Server::Plain << false << Authority::None << QString();
        QTest::newRow("plain server, required")
            << Server::Plain << true << Authority::None << noCipher;
        QTest::newRow("plain server, authority given")
            << Server::Plain << false << Authority::Own << noCipher;
        QTest::newRow("plain server, required with authority")
            << Server::Plain << true << Authority::Own << noCipher;
        QTest::newRow("certificate, required")
            << Server::WithCertificate << true << Authority::None << QString();
        QTest::newRow("certificate, own authority")
            << Server::WithCertificate << true << Authority::Own << QString();
        QTest::newRow("certificate, another authority")
            << Server::WithCertificate << false << Authority::Another << untrusted;
        QTest::newRow("certificate, required, another authority")
            << Server::WithCertificate << true << Authority::Another << untrusted;
    }
    void encryptedOrRefused() {
        QFETCH(Server, server);
        QFETCH(bool, required);
        QFETCH(Authority, authority);
        QFETCH(QString, refusal);
        SQLConnectXML info = TestDatabase::ServerInfo();
        if (server == Server::Plain)
            info.put_Socket(m_plainSocket);
        info.put_Ssl(required ? QStringLiteral("1") : QString());
        if (authority != Authority::None)
            info.put_SslCa(authority == Authority::Own ? TestDatabase::ServerAuthority()
                                                       : m_anotherAuthority);

        CTarvikApp::ClearErrorMessages();
        CxMySQL sql;
        const bool connected = sql.Connect(&info);
        if (refusal.isEmpty()) {
            QVERIFY2(connected, qPrintable(sql.GetSqlErrorString()));
            QCOMPARE(sql.Cipher().isEmpty(), server == Server::Plain);
            CxResult status = sql.Execute(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
            QVERIFY(status.FetchRow());
            QCOMPARE(status.SFieldValue(1), sql.Cipher());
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
    }
};

QTEST_GUILESS_MAIN(TestRequiredEncryption)
#include "test_required_encryption.moc"
