/*
 * Gives each test a database of its own on the private server, reached over a Unix socket whose
 * path the running server writes under KELDA_TEST_DB_DIR. The constructor names and creates the
 * database on an admin connection, then opens the test's own connection on it. Exec, and the
 * helpers built on it, run statements on that connection and throw when one fails. The destructor
 * drops the database through the admin connection.
 */
#include "test_database.h"

#include "framework/core/sql/sql_lexer.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <stdexcept>

namespace {
QString SocketPath() {
    const QString dir = qEnvironmentVariable("KELDA_TEST_DB_DIR");
    QFile file(dir + QStringLiteral("/socket.path"));
    // An unset variable or a missing socket.path file means no server is up, so this throws before
    // any connection is tried. The text is trimmed so a trailing newline does not end up in the
    // path.
    if (dir.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the private test database is not running (KELDA_TEST_DB_DIR)");
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}
} // namespace

QString TestDatabase::ServerAuthority() {
    return qEnvironmentVariable("KELDA_TEST_DB_DIR") + QStringLiteral("/tls/ca.pem");
}

QString TestDatabase::MakeOtherAuthority(const QString& folder) {
    const QString file = folder + QStringLiteral("/other-ca.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=Another authority"),
                   QStringLiteral("-keyout"), folder + QStringLiteral("/other-key.pem"),
                   QStringLiteral("-out"), file});
    // Writes an unencrypted P-256 key and a self-signed certificate into the folder. A wait longer
    // than 30 s, a crash or a non-zero exit gives an empty path.
    const bool made = openssl.waitForFinished(30000) &&
                      openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    return made ? file : QString();
}

SQLConnectXML TestDatabase::ServerInfo() {
    SQLConnectXML info;
    info.put_Server(QStringLiteral("localhost"));
    info.put_User(QStringLiteral("root"));
    info.put_Socket(SocketPath());
    return info;
}

TestDatabase::TestDatabase(const QString& purpose) {
    // The purpose, the process id and a random number below a million keep names apart across
    // programs and runs; for example, "t", pid 4242 and 17 give kt_t_4242_17.
    m_name = QStringLiteral("kt_%1_%2_%3")
                 .arg(purpose)
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->bounded(1000000));
    m_admin = std::make_unique<CxMySQL>();
    SQLConnectXML server = ServerInfo();
    if (!m_admin->Connect(&server))
        throw std::runtime_error(CTarvikApp::TakeErrorMessages().toStdString());
    // A leftover database with the same name is dropped first, so the test starts from an empty
    // one.
    m_admin->ExecuteCleanup(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(m_name)));
    if (!m_admin
             ->Execute(QStringLiteral("CREATE DATABASE %1 DEFAULT CHARACTER SET utf8")
                           .arg(SafeSQLName(m_name)))
             .isValid())
        throw std::runtime_error(CTarvikApp::TakeErrorMessages().toStdString());
    m_connection = std::make_unique<CxMySQL>();
    SQLConnectXML info = Info();
    if (!m_connection->Connect(&info))
        throw std::runtime_error(CTarvikApp::TakeErrorMessages().toStdString());
}

TestDatabase::~TestDatabase() {
    // The test's connection is closed before the admin connection drops its database.
    m_connection.reset();
    if (m_admin)
        m_admin->ExecuteCleanup(
            QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(m_name)));
}

SQLConnectXML TestDatabase::Info() const {
    SQLConnectXML info = ServerInfo();
    info.put_Database(m_name);
    return info;
}

std::unique_ptr<CxMySQL> TestDatabase::OpenConnection(bool readCommitted) const {
    auto sql = std::make_unique<CxMySQL>();
    SQLConnectXML info = Info();
    if (!sql->Connect(&info))
        return nullptr;
    if (readCommitted &&
        !sql->Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"))
             .isValid())
        return nullptr;
    return sql;
}

CxResult TestDatabase::Exec(const QString& statement) const {
    // A test's own rows: it says what it writes as it writes it.
    const CxSQLWrites writes(m_connection.get(), SQLWrittenTables(statement));
    // The writes object stays alive while the statement runs. An invalid result throws with the
    // statement and the gathered error messages.
    CxResult res = m_connection->Execute(statement);
    if (!res.isValid())
        throw std::runtime_error(
            (statement + u'\n' + CTarvikApp::TakeErrorMessages()).toStdString());
    return res;
}

void TestDatabase::ExecAll(std::span<const char* const> statements) const {
    for (const char* statement : statements)
        Exec(QString::fromUtf8(statement));
}

QString TestDatabase::Scalar(const QString& statement) const {
    CxResult res = Exec(statement);
    // No row gives an empty string.
    return res.FetchRow() ? res.SFieldValue(0) : QString();
}

bool TestDatabase::HoldsDbLock() const {
    // IS_USED_LOCK gives the id of the connection holding the lock, or NULL when no connection
    // holds it. NULL matches no PROCESSLIST row, so the count is "0" exactly when the lock is
    // free.
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                 "WHERE ID = IS_USED_LOCK(%1)")
                      .arg(QLatin1String(CxMySQL::kLockNameSQL))) != QLatin1String("0");
}

QString TestDatabase::ResultRows(CxResult res) {
    QStringList rows;
    while (res.FetchRow()) {
        QStringList cells;
        for (int i = 0; i < res.FieldsCount(); ++i)
            cells << (res.IsNull(i) ? QStringLiteral("NULL") : res.SFieldValue(i));
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}
