/*
 * Keeps one template database at the current schema version and copies it into each new test
 * database. BuildTemplate and EnsureTemplate open a root connection, take a named server lock on
 * it, then build the template; EnsureTemplate builds only when TemplateReady finds it missing or
 * outdated. The constructor lets TestDatabase make an empty database, ensures the template, then
 * copies each template table, structure first and rows second.
 */
#include "schema_test_database.h"

#include "db/schema/creation_script.h"
#include "db/schema/schema_steps.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"

#include <stdexcept>

namespace {
// The number of seconds GET_LOCK waits for another test program to release the lock.
constexpr int kTemplateLockSeconds = 900;

std::runtime_error Failure(const QString& what) {
    // The label comes first, then, on the next line, the error messages the application has
    // gathered, so the exception carries the server's reason.
    return std::runtime_error((what + u'\n' + CTarvikApp::TakeErrorMessages()).toStdString());
}

// The template is being made or checked by one test program at a time.
class TemplateLock {
public:
    explicit TemplateLock(CxMySQL* sql) : m_sql(sql) {
        CxResult res = m_sql->Execute(QStringLiteral("SELECT GET_LOCK('kelda_schema_template',%1)")
                                          .arg(kTemplateLockSeconds));
        // GET_LOCK answers 1 when it takes the lock, 0 when the wait runs out and NULL on an
        // error, so anything but 1 throws and no build runs without the lock.
        if (!res.isValid() || !res.FetchRow() || res.LFieldValue(0) != 1)
            throw Failure(QStringLiteral("schema template lock"));
    }
    ~TemplateLock() {
        // The lock belongs to the connection that took it. Callers declare the lock after the
        // connection, so it is released first, while that connection is still open.
        m_sql->ExecuteCleanup(QStringLiteral("SELECT RELEASE_LOCK('kelda_schema_template')"));
    }

private:
    CxMySQL* m_sql;
};

std::unique_ptr<CxMySQL> ServerConnection() {
    auto sql = std::make_unique<CxMySQL>();
    SQLConnectXML info = TestDatabase::ServerInfo();
    if (!sql->Connect(&info))
        throw Failure(QStringLiteral("test server"));
    return sql;
}

// Only a template that is missing or at another version is made again: a
// check that merely failed (a busy server) must not drop the template while
// other test programs copy from it.
bool TemplateReady(CxMySQL* server) {
    // A template without its dbsettings table counts as missing, and that is settled before the
    // version query, which would fail on an absent table.
    CxResult exists =
        server->Execute(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                       "WHERE TABLE_SCHEMA='%1' AND TABLE_NAME='dbsettings'")
                            .arg(SchemaTestDatabase::TemplateName()));
    if (!exists.isValid() || !exists.FetchRow())
        throw Failure(QStringLiteral("schema template check"));
    if (exists.LFieldValue(0) == 0)
        return false;
    CxResult res = server->Execute(
        QStringLiteral("SELECT cValue FROM %1.dbsettings WHERE cVariable='DatabaseVersion'")
            .arg(SafeSQLName(SchemaTestDatabase::TemplateName())));
    if (!res.isValid())
        throw Failure(QStringLiteral("schema template check"));
    return res.FetchRow() && res.LFieldValue(0) == kCurrentSchemaVersion;
}

void Build(CxMySQL* server) {
    const QString name = SchemaTestDatabase::TemplateName();
    // Whatever is left under the template's name, whether half made or outdated, is dropped before
    // the new one is created.
    server->ExecuteCleanup(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(name)));
    CxMySQL sql;
    SQLConnectXML info = TestDatabase::ServerInfo();
    info.put_Database(name);
    QString error;
    // Any result other than Connected throws with the error text the call returned.
    if (SQLConnectOrCreate(&sql, info, QByteArray(kDatabaseCreationScript), &error) !=
        SQLConnectResult::Connected)
        throw Failure(QStringLiteral("schema template creation: ") + error);
    CSQLDBUpdater updater;
    if (!updater.Run(&sql))
        throw Failure(QStringLiteral("schema template update"));
}
} // namespace

QString SchemaTestDatabase::TemplateName() {
    return QStringLiteral("kelda_schema_template");
}

void SchemaTestDatabase::BuildTemplate() {
    auto server = ServerConnection();
    TemplateLock lock(server.get());
    Build(server.get());
}

void SchemaTestDatabase::EnsureTemplate() {
    auto server = ServerConnection();
    TemplateLock lock(server.get());
    if (!TemplateReady(server.get()))
        Build(server.get());
}

SchemaTestDatabase::SchemaTestDatabase(const QString& purpose) : TestDatabase(purpose) {
    // The template is ensured before anything is copied from it, so outside ctest the first test
    // of a run builds it.
    EnsureTemplate();
    // The program's databases default to ucs2, which tables made later rely on.
    Exec(QStringLiteral("ALTER DATABASE %1 CHARACTER SET ucs2 COLLATE ucs2_unicode_ci")
             .arg(SafeSQLName(Name())));
    // Only base tables are listed, so views are not copied.
    CxResult tables = Exec(QStringLiteral("SHOW FULL TABLES FROM %1 WHERE Table_type='BASE TABLE'")
                               .arg(SafeSQLName(TemplateName())));
    QStringList names;
    while (tables.FetchRow())
        names << tables.SFieldValue(0);
    for (const QString& t : names) {
        const QString to = SafeSQLName(Name()) + u'.' + SafeSQLName(t);
        const QString from = SafeSQLName(TemplateName()) + u'.' + SafeSQLName(t);
        // CREATE TABLE LIKE takes the columns, keys and engine from the template table; the INSERT
        // then copies its rows, if any.
        Exec(QStringLiteral("CREATE TABLE %1 LIKE %2").arg(to, from));
        Exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(to, from));
    }
}
