#pragma once
// The connection interface of the SQL layer. The program's MySQL connection
// implements it; everything else reaches the database through the base
// connection g_pBaseSQLConnection.
#include "sql_result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Where to connect: server, user, password, database and port, plus the unix
// socket of a local server (empty: the client library's default). The
// connection is encrypted whenever the server offers it; "Ssl" "1" makes an
// unencrypted one refused, and "SslCa" names the file of the authority that
// must have signed the server's certificate (which also requires it).
class SQLConnectXML {
public:
    QString get_Server() const { return m_server; }
    QString get_User() const { return m_user; }
    QString get_Pass() const { return m_pass; }
    QString get_Database() const { return m_database; }
    QString get_Port() const { return m_port; }
    QString get_Socket() const { return m_socket; }
    QString get_Ssl() const { return m_ssl; }
    QString get_SslCa() const { return m_sslCa; }
    // The connection's display name (shown in the main window's title).
    QString get_Name() const { return m_name; }
    void put_Name(const QString& v) { m_name = v; }
    void put_Server(const QString& v) { m_server = v; }
    void put_User(const QString& v) { m_user = v; }
    void put_Pass(const QString& v) { m_pass = v; }
    void put_Database(const QString& v) { m_database = v; }
    void put_Port(const QString& v) { m_port = v; }
    void put_Socket(const QString& v) { m_socket = v; }
    void put_Ssl(const QString& v) { m_ssl = v; }
    void put_SslCa(const QString& v) { m_sslCa = v; }
    void Copy(const SQLConnectXML& other) { *this = other; }

private:
    QString m_server, m_user, m_pass, m_database, m_port, m_socket, m_ssl, m_sslCa;
    QString m_name;
};

// Error codes of the SQL layer (GetErrorCode); -1 is "no known code".
enum SQLErrorCode {
    SQLERR_DUPLICATE_KEY = 1,
    SQLERR_UNKNOWN_DATABASE = 3,
    SQLERR_UNKNOWN_CLIENT = 4,
    SQLERR_CANT_CONNECT = 5,
    SQLERR_UNKNOWN_HOST = 6,
    SQLERR_CONNECTION_LOST = 7,
    SQLERR_PROTOCOL = 8,
    SQLERR_OUT_OF_MEMORY = 9,
};
// The user's text for an error code; empty for an unknown code.
QString SQLErrorText(int code);

// The notice channel on which a connection tells the program that it lost
// its server ("LOST") and that it is connected again ("RESTORED").
inline constexpr char kSQLConnectionChannel[] = "SQLCONNECTION";
inline constexpr char kSQLConnectionLost[] = "LOST";
inline constexpr char kSQLConnectionRestored[] = "RESTORED";

class CxSQL {
public:
    virtual ~CxSQL() = default;

    virtual bool Connect(const SQLConnectXML* info) = 0;
    virtual SQLConnectXML* GetConnectInfo() = 0;
    // False while the connection is closed or lost (see CxMySQL).
    virtual bool IsConnected() = 0;
    // The cipher that encrypts the connection; empty when it travels in
    // clear (or is closed).
    virtual QString Cipher() { return QString(); }
    virtual CxSQL* Clone(const SQLConnectXML* info) = 0;
    virtual bool SelectDatabase(const QString& name) = 0;
    virtual void Close() = 0;
    // Ends a session opened for one long job (a clone) at once, without
    // waiting for the server to undo its open transaction: the server undoes
    // it as the session goes, before it lets the session's locks go, and
    // nobody else ever sees what it held. The transaction's ROLLBACK then
    // answers done. For a job the user stopped whose undoing takes longer
    // than the user waits. False (nothing done) for any other connection.
    [[nodiscard]] virtual bool Abandon() { return false; }
    // From any thread, just before the session is ended from outside on
    // purpose (a stopped job's, whose statement would take seconds to undo
    // what it had done): its loss is then no news on the error list, and
    // the connection stays closed.
    virtual void ExpectEnd() {}
    // From any thread, just before a statement of the session is stopped
    // from outside on purpose (KILL QUERY of a job the user stopped): a
    // statement the stop reaches in its COMMIT fails as an error during
    // COMMIT, which is then the stop, no failure for the error list.
    virtual void ExpectStop() {}
    // The framework's code for the last failure (SQLErrorCode), -1 for others.
    virtual int GetErrorCode() = 0;
    // The user's text for the last failure.
    virtual QString GetSqlErrorString() = 0;
    // Runs one statement; insertId, when given, receives the new AUTO_INCREMENT
    // value (-1 after a failure). A failed result's Error() says why.
    [[nodiscard]] virtual CxResult Execute(const QString& statement,
                                           qint64* insertId = nullptr) = 0;
    [[nodiscard]] virtual CxResult ExecuteRaw(const QByteArray& utf8Statement) = 0;
    // Runs a SELECT over a whole table (or join) on a connection of its own
    // and hands its rows over as the server sends them, so memory stays the
    // same whatever the row count, and this connection stays free for other
    // statements in between. Rows come forward only; RowsCount() counts those
    // read so far. The rows are what is committed: an open transaction of this
    // connection is not seen. After the last FetchRow, FetchError() tells a
    // cut stream from a finished one.
    [[nodiscard]] virtual CxResult ExecuteStreamed(const QString& statement) = 0;
    // The database-wide lock for work that must run alone: the server's named
    // lock "dblock", taken within the timeout; nested takes on one connection
    // count, and the lock is free again after the outermost Unlock. This is
    // also what "locking a table" means anywhere in the program (the
    // organisation merge, work tables, the towns): the one lock is taken,
    // whatever table the work is about.
    [[nodiscard]] virtual bool Lock(int timeoutSeconds) = 0;
    virtual void Unlock() = 0;
    [[nodiscard]] virtual bool BeginTransaction() = 0;
    [[nodiscard]] virtual bool CommitTransaction() = 0;
    [[nodiscard]] virtual bool RollbackTransaction() = 0;
    virtual void StartWatchdog() = 0;
    virtual void WatchTable(const QString& table) = 0;
    // 0 suspends the change watcher (counted), another value resumes it.
    virtual void SuspendWatchdog(int flag) = 0;
    // The tables of the database in the server's order; false when the
    // statement failed.
    virtual bool ListTables(QStringList& tables) = 0;
    virtual bool RenameTable(const QString& oldName, const QString& newName) = 0;

    // Runs a script of statements separated by ';' (outside quotes and
    // comments) one by one; stops at the first failure and answers false.
    [[nodiscard]] bool MultiQuery(const QString& script);
    // Runs a statement of clean-up whose failure changes nothing for the
    // caller: dropping a temporary table, releasing a lock, setting back a
    // session variable, ending a snapshot that only read. Its failure still
    // reaches the application's error list, as every statement's does.
    void ExecuteCleanup(const QString& statement);
    // Undoes the open transaction after a failure that error already tells.
    // When the undo fails too, error adds that the changes may stand (without
    // an error, the application's error list gets it), and the answer is
    // false.
    bool RollbackAfterFailure(QString* error);
    // Splits a script the way MultiQuery runs it.
    static QStringList SplitScript(const QString& script);

    // Open transaction state: updates are "disabled" from START TRANSACTION
    // until COMMIT or ROLLBACK, and changed tables are held back meanwhile.
    void DisableUpdates() { m_updatesEnabled = false; }
    void EnableUpdates() { m_updatesEnabled = true; }
    bool IsUpdateEnabled() const { return m_updatesEnabled; }
    // How many times the server has given up a transaction of this
    // connection as a deadlock's or a lock wait's victim
    // (CxSQLError::IsTransactionVictim): RetryTransactionVictims compares it
    // before and after a try.
    virtual quint64 TransactionVictims() const { return 0; }
    // Whether the connection holds an open transaction or the named lock:
    // no question may wait for the user then (other copies would wait too).
    virtual bool HoldsTransactionOrLock() const { return !m_updatesEnabled; }

private:
    bool m_updatesEnabled = true;
};

// Runs one statement of an operation that answers success: false, with the
// server's text in *error, when there is no connection or the statement
// fails (the connection has already put the statement and the text on the
// application's error list). result and insertId may be null.
[[nodiscard]] bool RunSQL(CxSQL* sql, const QString& statement, CxResult* result, QString* error,
                          qint64* insertId = nullptr);
// Sets *error (when given) and answers false.
bool FailWith(QString* error, const QString& text);
// The user's text for a statement that failed, or that did not run for want
// of a connection (error not set; sql may be null when error is).
QString SQLFailureText(CxSQL* sql, const CxSQLError& error);
// The same for a step of longer work: first what the step was doing, in the
// user's words (which data, what for), then why it failed. Never the
// statement: it means nothing to the user and may hold clients' data; the
// connection has put it in the program's log.
QString SQLStepFailureText(const QString& doing, CxSQL* sql, const CxSQLError& error = {});

// A transaction for a scope: begun by the constructor and undone when the
// scope ends without a Commit, so no early return or failure leaves it open.
// A read snapshot (START TRANSACTION WITH CONSISTENT SNAPSHOT) gives every
// statement of the scope one state of the database; it writes nothing, so
// its end is a clean-up whatever way it goes.
class CxSQLTransaction {
public:
    enum Kind { Write, ReadSnapshot };
    explicit CxSQLTransaction(CxSQL* sql, Kind kind = Write);
    ~CxSQLTransaction();
    // Whether the transaction began and is not ended yet.
    bool IsOpen() const { return m_open; }
    // COMMIT. A failed one leaves the transaction open, to be undone by
    // Rollback or at the end of the scope.
    [[nodiscard]] bool Commit();
    // Undoes the transaction now, after a failure that error already tells
    // (see CxSQL::RollbackAfterFailure).
    bool Rollback(QString* error);
    // Why the start or the COMMIT failed.
    const CxSQLError& Error() const { return m_error; }
    CxSQLTransaction(const CxSQLTransaction&) = delete;
    CxSQLTransaction& operator=(const CxSQLTransaction&) = delete;

private:
    bool Run(const QString& statement);

    CxSQL* m_sql;
    Kind m_kind;
    CxSQLError m_error;
    bool m_open = false;
};

// Runs work that begins and ends a transaction of its own (a
// CxSQLTransaction inside `attempt`) and, when the server gave that
// transaction up as a deadlock's or a lock wait's victim, runs it again
// from its start after a short pause, up to kTransactionAttempts times in
// all: a busy server costs no save. Any other failure, and the last
// victim's, is answered at once (false, with what `attempt` said). Before a
// new try `restart` sets back what the failed one left for the caller.
// A victim's failure in a try that is not the last is no failure for the
// user: the connection keeps it off the user's list
// (TransactionVictimRetried).
inline constexpr int kTransactionAttempts = 5;
[[nodiscard]] bool RetryTransactionVictims(CxSQL* sql, const std::function<bool()>& attempt,
                                           const std::function<void()>& restart = {});
// Whether a try of RetryTransactionVictims other than the last runs on this
// thread, so a victim's failure now would be tried again.
bool TransactionVictimRetried();

// Takes the named lock for a scope and always gives it back.
class CxSQLLockGuard {
public:
    CxSQLLockGuard(CxSQL* sql, int timeoutSeconds)
        : m_sql(sql), m_locked(sql && sql->Lock(timeoutSeconds)) {}
    ~CxSQLLockGuard() {
        if (m_locked)
            m_sql->Unlock();
    }
    bool Locked() const { return m_locked; }
    CxSQLLockGuard(const CxSQLLockGuard&) = delete;
    CxSQLLockGuard& operator=(const CxSQLLockGuard&) = delete;

private:
    CxSQL* m_sql;
    bool m_locked;
};

// The application-wide connection.
extern std::unique_ptr<CxSQL> g_pBaseSQLConnection;
