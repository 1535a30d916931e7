#pragma once
// A database of its own for one test, on the build tree's private MariaDB
// instance: created fresh, dropped when the object goes.
#include "db/mysql_connection.h"

#include <QString>
#include <memory>
#include <span>

class TestDatabase {
public:
    explicit TestDatabase(const QString& purpose = QStringLiteral("t"));
    ~TestDatabase();

    // The description of the test database (socket, root, its name).
    SQLConnectXML Info() const;
    // A description of the server without a database selected.
    static SQLConnectXML ServerInfo();
    // The file of the authority that signed the test server's certificate.
    static QString ServerAuthority();
    // Makes, in the folder, the file of another authority, one that signed
    // nothing the test server shows; empty when openssl failed.
    static QString MakeOtherAuthority(const QString& folder);
    QString Name() const { return m_name; }
    // A connection opened on the test database.
    CxMySQL* Connection() const { return m_connection.get(); }
    // Another connection to the test database, as another copy of the
    // program or a job opens; with `readCommitted` its session reads
    // committed data, as a report build's does. Null when it could not be
    // opened (the reason is on the application's error list).
    std::unique_ptr<CxMySQL> OpenConnection(bool readCommitted = false) const;
    // Runs a statement and fails loudly when it does not work.
    CxResult Exec(const QString& statement) const;
    // Runs a seed's statements (UTF-8 text) in order, each as Exec does.
    void ExecAll(std::span<const char* const> statements) const;
    // Every row of a statement as "cell|cell;cell|cell", NULL as "NULL".
    QString Rows(const QString& statement) const { return ResultRows(Exec(statement)); }
    static QString ResultRows(CxResult res);
    // The first column of the first row, as text.
    QString Scalar(const QString& statement) const;
    // Whether a connection holds this database's lock "dblock" (each
    // database of the server has its own).
    bool HoldsDbLock() const;

    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

private:
    QString m_name;
    std::unique_ptr<CxMySQL> m_admin;
    std::unique_ptr<CxMySQL> m_connection;
};
