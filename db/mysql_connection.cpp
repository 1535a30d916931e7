#include "mysql_connection.h"

#include "change_watcher.h"
#include "encrypted_login.h"
#include "framework/core/job_run.h"
#include "framework/core/sql/data_changes.h"
#include "framework/core/sql/session_thread.h"
#include "framework/core/sql/sql_lexer.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "mysql_result.h"
#include "server_error_text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <errmsg.h>
#include <mysqld_error.h>
#include <thread>

namespace {
// Pauses between automatic connection attempts: doubled after each failure
// up to the last, so a server that is back is found within a few seconds.
constexpr int kFirstReconnectPauseMs = 500;
constexpr int kLongestReconnectPauseMs = 4000;
// The named lock is waited for in slices well below the read time limit.
constexpr int kLockSliceSeconds = 60;

// A statement's failure that leaves no session behind. An encrypted session
// that the server ends (killed, shut down) breaks off in its TLS layer.
bool IsConnectionLoss(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST ||
           code == CR_SERVER_LOST_EXTENDED || code == ER_SERVER_SHUTDOWN ||
           code == ER_CONNECTION_KILLED || code == CR_SSL_CONNECTION_ERROR;
}

// The connection's texts for the user, made on whatever thread runs the
// statement (a report's build, a long job): the translation is safe there.
constexpr CxTr Tr("CxMySQL");

QString NoConnectionText() {
    return Tr("Нет соединения с сервером базы данных; программа подключается снова.");
}

QString CloneLostText() {
    return Tr("Соединение с сервером базы данных, открытое для отдельной работы (например, "
              "формирования отчета), потеряно; эта работа прервана.");
}

QString TransactionCutText() {
    return Tr("Транзакция прервана: соединение с сервером базы данных было потеряно, и "
              "сервер отменил её изменения. Повторите действие.");
}

// The counted tables among those a statement writes, in lower case.
QStringList CountedTables(const QStringList& written) {
    QStringList counted;
    for (const QString& table : written)
        if (IsCountedTable(table) && !counted.contains(table.toLower()))
            counted << table.toLower();
    return counted;
}

// A read of the data-change count (its table named in a SELECT), which makes
// the table again when it is gone.
bool ReadsCountTable(const QList<CxSQLToken>& tokens, const QString& verb) {
    return verb == QLatin1String("SELECT") &&
           std::any_of(tokens.begin(), tokens.end(), [](const CxSQLToken& token) {
               return token.IsName() && token.text.compare(QLatin1String(kDataChangesTable),
                                                           Qt::CaseInsensitive) == 0;
           });
}

// Statements that end an open transaction by committing it: COMMIT, a new
// START TRANSACTION, and the DDL that commits implicitly.
bool CommitsOpenTransaction(const QString& verb, SQLTransactionControl control) {
    if (control == SQLTransactionControl::Commit || control == SQLTransactionControl::Begin)
        return true;
    static const char* const ddl[] = {"CREATE", "DROP", "ALTER", "RENAME", "TRUNCATE", "LOCK"};
    return std::any_of(std::begin(ddl), std::end(ddl),
                       [&](const char* word) { return verb == QLatin1String(word); });
}

bool Query(MYSQL* handle, const char* statement) {
    return mysql_real_query(handle, statement, static_cast<unsigned long>(strlen(statement))) == 0;
}

// How an attempt at a session treats encryption.
enum class Encryption {
    Offered,  // TLS where the server offers it, clear where not
    Required, // TLS, or the server is refused before the login
    None,     // clear (the server's TLS failed and none is required)
};

// One attempt at a session: time limits, no reconnection inside the client
// library (the connection restores its session itself), utf8 on the
// connection, no strict mode; the server's certificate checked against the
// authority that the description names.
MYSQL* TryOpenSession(const SQLConnectXML& info, const CxMySQL::Timeouts& timeouts,
                      Encryption encryption, unsigned* code, QString* text) {
    MYSQL* handle = mysql_init(nullptr);
    if (!handle) {
        *code = CR_OUT_OF_MEMORY;
        *text = QStringLiteral("mysql_init");
        return nullptr;
    }
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeouts.connect);
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &timeouts.read);
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &timeouts.write);
    const my_bool reconnect = 0;
    mysql_options(handle, MYSQL_OPT_RECONNECT, &reconnect);
    const QByteArray authority = QFile::encodeName(info.get_SslCa());
    if (encryption != Encryption::None) {
        const my_bool on = 1;
        mysql_options(handle, MYSQL_OPT_SSL_ENFORCE, &on);
        if (!authority.isEmpty()) {
            mysql_options(handle, MYSQL_OPT_SSL_CA, authority.constData());
            mysql_options(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        }
    }
    if (encryption == Encryption::Required && !RequireEncryptedLogin(handle)) {
        mysql_close(handle);
        *code = CR_OUT_OF_MEMORY;
        *text = QStringLiteral("RequireEncryptedLogin");
        return nullptr;
    }

    const QByteArray host = info.get_Server().toLocal8Bit();
    const QByteArray user = info.get_User().toLocal8Bit();
    const QByteArray pass = info.get_Pass().toLocal8Bit();
    const QByteArray db = info.get_Database().toLocal8Bit();
    const QByteArray socket = info.get_Socket().toLocal8Bit();
    const unsigned port = static_cast<unsigned>(info.get_Port().toLong());
    // The schema and the statements of the program assume a server without
    // strict mode (zero dates, as on the servers the data was first kept on);
    // writes that would lose text are refused by the connection instead.
    const bool ready =
        mysql_real_connect(handle, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                           pass.constData(), db.isEmpty() ? nullptr : db.constData(), port,
                           socket.isEmpty() ? nullptr : socket.constData(), 0) &&
        mysql_set_character_set(handle, "utf8") == 0 &&
        Query(handle, "set character_set_server=utf8") &&
        Query(handle, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'");
    if (ready)
        return handle;
    *code = mysql_errno(handle);
    *text = QString::fromUtf8(mysql_error(handle));
    mysql_close(handle);
    return nullptr;
}

// Opens a session ready for the program. The login and every client's row
// are encrypted whenever the server offers it; a server that offers nothing
// is spoken to in clear unless the description requires encryption (or
// names an authority to check the server by), when it is refused before the
// login. Touches nothing but its arguments, so it also runs on the
// background thread of an automatic reconnection.
MYSQL* OpenSession(const SQLConnectXML& info, const CxMySQL::Timeouts& timeouts, unsigned* code,
                   QString* text) {
    // The library takes a missing authority's file for a server it cannot
    // verify, or says only "No such file or directory": the file is named.
    if (!info.get_SslCa().isEmpty() && !QFile::exists(info.get_SslCa())) {
        *code = CR_SSL_CONNECTION_ERROR;
        *text = QStringLiteral("No such file or directory '%1'").arg(info.get_SslCa());
        return nullptr;
    }
    const bool required = info.get_Ssl() == QLatin1String("1") || !info.get_SslCa().isEmpty();
    if (MYSQL* handle = TryOpenSession(
            info, timeouts, required ? Encryption::Required : Encryption::Offered, code, text)) {
        // The refusal before the login leaves a session without a cipher
        // only on a server too old to name authentication methods; no
        // statement of the program's goes there.
        if (!required || mysql_get_ssl_cipher(handle))
            return handle;
        mysql_close(handle);
        *code = CR_SSL_CONNECTION_ERROR;
        text->clear(); // the library has no words for it (see ServerErrorText)
        return nullptr;
    }
    if (required || *code != CR_SSL_CONNECTION_ERROR)
        return nullptr;
    return TryOpenSession(info, timeouts, Encryption::None, code, text);
}

// Whether the program's event loop runs on this thread, so a reconnection in
// the background can report back; otherwise the next statement reconnects.
bool EventLoopRuns() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() &&
           QThread::currentThread()->loopLevel() > 0;
}

bool OnApplicationThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// What a failed statement was, for the program's log: its words with every
// quoted text and every number put as "?", so no row's value (a client's
// code, a name) reaches the desktop session's log.
QString StatementShape(const QString& statement) {
    QStringList words;
    for (const CxSQLToken& token : SQLTokens(statement, 48)) {
        const bool number =
            token.kind == CxSQLToken::Word && !token.text.isEmpty() && token.text[0].isDigit();
        if (token.kind == CxSQLToken::Literal || number)
            words << QStringLiteral("?");
        else if (token.kind == CxSQLToken::QuotedName)
            words << u'`' + token.text + u'`';
        else
            words << token.text;
    }
    return words.join(u' ');
}

// A failed statement goes to the program's log on the console for whoever
// looks into the fault, as its shape and the server's error number (the
// server's words may quote a value: they go to the user's list only), and
// its reason to the user's list. A statement stopped on purpose (a build the
// user stopped) is no failure to tell, nor is a transaction's that will be
// tried again, nor a stop that found its session already gone (the stopper
// reads that from its result: the work has nothing left to stop).
void ReportFailedStatement(const QString& statement, const CxSQLError& error, bool retried) {
    if (error.serverCode == ER_QUERY_INTERRUPTED || error.IsSessionGone())
        return;
    qInfo().noquote()
        << QStringLiteral("SQL %1: %2").arg(error.serverCode).arg(StatementShape(statement));
    if (!retried)
        CTarvikApp::AddErrorMessage(error.text);
}

// The name in the last pair of the given quotes of a server message
// ("... for column `db`.`t`.`c` at row 1", "... for column 'c' at row 1").
QString QuotedTail(const QString& message, QChar quote) {
    const qsizetype end = message.lastIndexOf(quote);
    const qsizetype start = end > 0 ? message.lastIndexOf(quote, end - 1) : -1;
    return start >= 0 ? message.mid(start + 1, end - start - 1) : QString();
}
} // namespace

struct CxMySQL::Attempt {
    std::thread worker;
    MYSQL* handle = nullptr;
    unsigned code = 0;
    QString text;
};

struct CxMySQL::Notices {
    QStringList log;     // lines for the error list
    QStringList channel; // messages on kSQLConnectionChannel
    bool lost = false;
};

namespace {
// Every text that enters SQL goes through the client library's own escaping.
// It needs a handle only for the character set, and every connection of the
// program speaks utf8, so one handle that never connects serves all of them
// (and any thread: escaping reads nothing else of it).
void InstallClientLibraryEscaper() {
    static MYSQL* const handle = [] {
        MYSQL* h = mysql_init(nullptr);
        if (h)
            mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8");
        return h;
    }();
    if (!handle)
        return;
    SetSQLEscaper([](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        QByteArray out(utf8.size() * 2 + 1, Qt::Uninitialized);
        const unsigned long n = mysql_real_escape_string(handle, out.data(), utf8.constData(),
                                                         static_cast<unsigned long>(utf8.size()));
        out.truncate(static_cast<qsizetype>(n));
        return QString::fromUtf8(out);
    });
}
} // namespace

CxMySQL::CxMySQL() {
    static const bool installed = (InstallClientLibraryEscaper(), true);
    Q_UNUSED(installed);
}

CxMySQL::~CxMySQL() {
    MySQLWatchdog().Stop(this);    // the watcher must not run statements on a dead connection
    CxSessionThread::Forget(this); // the list fields' and the job stops' threads
    Close();
    m_reconnectTimer.reset();
}

bool CxMySQL::Connect(const SQLConnectXML* info) {
    if (info)
        m_info.Copy(*info);
    Close();
    m_endExpected = false;
    m_stopExpected = false;
    unsigned code = 0;
    QString text;
    MYSQL* handle = OpenSession(m_info, m_timeouts, &code, &text);
    QMutexLocker lock(&m_statementLock);
    m_pending.clear();
    EnableUpdates();
    if (!handle) {
        SetLastError(code, text, QString());
        lock.unlock();
        CTarvikApp::AddErrorMessage(GetSqlErrorString());
        return false;
    }
    m_handle = handle;
    m_state = State::Connected;
    m_lastError = {};
    return true;
}

QString CxMySQL::Cipher() {
    QMutexLocker lock(&m_statementLock);
    const char* cipher =
        m_state == State::Connected && m_handle ? mysql_get_ssl_cipher(m_handle) : nullptr;
    return cipher ? QString::fromLatin1(cipher) : QString();
}

CxSQL* CxMySQL::Clone(const SQLConnectXML* info) {
    auto* clone = new CxMySQL;
    clone->m_clone = true;
    clone->SetTimeouts(m_timeouts);
    if (!clone->Connect(info ? info : &m_info)) {
        delete clone;
        return nullptr;
    }
    return clone;
}

bool CxMySQL::SelectDatabase(const QString& name) {
    QMutexLocker lock(&m_statementLock);
    if (m_state != State::Connected)
        return false;
    if (mysql_select_db(m_handle, name.toLocal8Bit().constData()) != 0) {
        SetLastError(mysql_errno(m_handle), QString::fromUtf8(mysql_error(m_handle)), QString());
        const QString text = m_lastError.text;
        lock.unlock();
        CTarvikApp::AddErrorMessage(text);
        return false;
    }
    m_info.put_Database(name);
    return true;
}

void CxMySQL::Close() {
    StopReconnecting();
    QMutexLocker lock(&m_statementLock);
    if (m_handle) {
        // The server frees a closed session's locks only when it gets round
        // to it; released here, the lock is free when Close returns.
        if (m_state == State::Connected && m_lockDepth > 0)
            Query(m_handle, ("DO RELEASE_LOCK('" + m_lockName + "')").constData());
        mysql_close(m_handle);
    }
    m_handle = nullptr;
    m_state = State::Closed;
    m_lockDepth = 0;
    m_tablesLocked = false;
    m_transactionBroken = {};
    m_temporary.clear();
    m_countTables.clear();
}

bool CxMySQL::Abandon() {
    if (!m_clone)
        return false;
    StopReconnecting();
    QMutexLocker lock(&m_statementLock);
    // No RELEASE_LOCK: the server lets the named lock go only once it has
    // undone the transaction.
    if (m_handle)
        mysql_close(m_handle);
    m_handle = nullptr;
    m_state = State::Closed;
    m_lockDepth = 0;
    m_tablesLocked = false;
    m_temporary.clear();
    m_countTables.clear();
    if (!IsUpdateEnabled()) {
        // Nothing of the transaction is to be announced; its ROLLBACK
        // answers done (see the broken transaction in Run).
        m_pending.clear();
        EnableUpdates();
        m_transactionBroken = CxSQLError{CR_SERVER_GONE_ERROR, QString(), QString(), QString()};
    }
    return true;
}

int CxMySQL::GetErrorCode() {
    return SQLFrameworkCode(m_lastError.serverCode);
}

QString CxMySQL::GetSqlErrorString() {
    if (m_lastError.isSet())
        return m_lastError.text;
    if (!m_handle)
        return SQLErrorText(SQLERR_CANT_CONNECT);
    return ServerErrorText(mysql_errno(m_handle), QString::fromUtf8(mysql_error(m_handle)));
}

void CxMySQL::SetLastError(unsigned code, const QString& mysqlText, const QString& statement) {
    m_lastError = CxSQLError{code, ServerErrorText(code, mysqlText), statement, QString()};
}

QString CxMySQL::ChangedTable(const QString& statement) {
    return SQLWrittenTables(statement).value(0).toUpper();
}

unsigned CxMySQL::ServerStatus() const {
    unsigned status = 0;
    if (m_handle)
        mariadb_get_infov(m_handle, MARIADB_CONNECTION_SERVER_STATUS, &status);
    return status;
}

bool CxMySQL::Internal(const char* statement) {
    if (Query(m_handle, statement))
        return true;
    SetLastError(mysql_errno(m_handle), QString::fromUtf8(mysql_error(m_handle)),
                 QString::fromLatin1(statement));
    return false;
}

CxResult CxMySQL::Execute(const QString& statement, qint64* insertId) {
    NoteUse();
    return Run(statement.toUtf8(), statement, insertId);
}

CxResult CxMySQL::ExecuteRaw(const QByteArray& utf8Statement) {
    NoteUse();
    return Run(utf8Statement, QString::fromUtf8(utf8Statement), nullptr);
}

CxResult CxMySQL::ExecuteStreamed(const QString& statement) {
    NoteUse();
    // A result read row by row holds its connection until its last row, so
    // it gets a connection of its own that goes with it.
    std::unique_ptr<CxMySQL> own(static_cast<CxMySQL*>(Clone(nullptr)));
    if (!own) {
        CxResult failed(new MYSQLRES(nullptr));
        failed.SetError(CxSQLError{CR_SERVER_GONE_ERROR, NoConnectionText(), statement, QString()});
        return failed;
    }
    MYSQL* handle = own->m_handle;
    const QByteArray utf8 = statement.toUtf8();
    MYSQL_RES* rows = nullptr;
    if (mysql_real_query(handle, utf8.constData(), static_cast<unsigned long>(utf8.size())) == 0)
        rows = mysql_use_result(handle);
    if (!rows) {
        own->SetLastError(mysql_errno(handle), QString::fromUtf8(mysql_error(handle)), statement);
        const CxSQLError error = own->m_lastError;
        ReportFailedStatement(statement, error, false);
        CxResult failed(new MYSQLRES(nullptr));
        failed.SetError(error);
        return failed;
    }
    auto* streamed = new MYSQLRES(handle);
    streamed->SetStream(rows, std::move(own), statement);
    return CxResult(streamed);
}

void CxMySQL::NoteUse() const {
    if (this == g_pBaseSQLConnection.get())
        CxJobRun::CheckWindowObject("connection");
}

CxResult CxMySQL::Run(const QByteArray& utf8, const QString& statement, qint64* insertId) {
    CxDataReads::Note(this, statement);
    auto* rows = new MYSQLRES(nullptr);
    CxResult result(rows);
    // The leading words are enough to classify a statement; a long INSERT
    // is not read to its end.
    const QList<CxSQLToken> tokens = SQLTokens(statement, 32);
    const QString verb = SQLStatementVerb(tokens);
    const SQLTransactionControl control = SQLTransactionControlOf(tokens);
    const QStringList written = SQLWrittenTables(statement);
    bool temporaryCreated = false;
    const bool temporaryDDL = (verb == QLatin1String("CREATE") || verb == QLatin1String("DROP")) &&
                              !SQLTemporaryTables(statement, &temporaryCreated).isEmpty();
    const bool transactional = SQLWritesValues(verb) || verb == QLatin1String("DELETE");
    Notices notices;
    QStringList finished;
    CxSQLError error;
    bool ok = false, retried = false, transactionUndone = false;
    {
        QMutexLocker lock(&m_statementLock);
        if (m_state == State::Lost && !m_clone && !m_endExpected.load())
            TryReconnectNow(notices);
        if (m_transactionBroken.isSet()) {
            // Every statement of the broken transaction fails; ending it
            // (any way) ends the broken state, and only ROLLBACK ends it cleanly.
            CxSQLError broken = m_transactionBroken;
            if (control != SQLTransactionControl::None)
                m_transactionBroken = {};
            if (control == SQLTransactionControl::Rollback) {
                ok = true;
                if (m_state == State::Connected)
                    Internal("ROLLBACK");
                m_lastError = {};
            } else {
                broken.statement = statement;
                // A transaction that went with an abandoned session.
                if (broken.text.isEmpty())
                    broken.text = CloneLostText();
                m_lastError = broken;
            }
        } else if (m_state != State::Connected) {
            m_lastError =
                CxSQLError{CR_SERVER_GONE_ERROR, m_clone ? CloneLostText() : NoConnectionText(),
                           statement, QString()};
        } else {
            QStringList shared;
            for (const QString& table : written)
                if (!m_temporary.contains(table.toUpper()))
                    shared << table;
            StatementKind kind;
            kind.writes = SQLWritesValues(verb);
            kind.counted = CountedTables(shared);
            kind.transactional = transactional;
            kind.commitsOpen = !temporaryDDL && CommitsOpenTransaction(verb, control);
            kind.commit = control == SQLTransactionControl::Commit;
            ok = RunChecked(utf8, statement, kind, rows, insertId, &transactionUndone);
            if (!ok && m_lastError.serverCode == ER_NO_SUCH_TABLE && IsUpdateEnabled() &&
                ReadsCountTable(tokens, verb) && MakeCountTable())
                ok = RunChecked(utf8, statement, kind, rows, insertId, &transactionUndone);
            if (!ok && IsConnectionLoss(m_lastError.serverCode))
                OnLost(notices, control != SQLTransactionControl::None);
            if (transactionUndone) {
                m_pending.clear();
                EnableUpdates();
                m_transactionBroken = m_lastError;
                m_transactionBroken.text =
                    Tr("Транзакция отменена целиком, её изменения не сохранены: %1")
                        .arg(m_lastError.text);
            }
        }

        if (ok && (verb == QLatin1String("LOCK") || verb == QLatin1String("UNLOCK")))
            m_tablesLocked = verb == QLatin1String("LOCK");
        if (ok && control == SQLTransactionControl::Begin)
            m_tablesLocked = false; // a transaction's start releases table locks

        if (ok)
            for (const QString& table : written)
                m_pending.insert(table.toUpper());
        const bool open = !IsUpdateEnabled();
        const unsigned status = ok ? ServerStatus() : 0;
        bool committed = false, rolledBack = false, opens = false;
        switch (control) {
        case SQLTransactionControl::Begin:
            committed = ok && open; // START TRANSACTION commits the open one
            opens = ok;
            break;
        case SQLTransactionControl::Commit:
            // A COMMIT cut by a lost connection may have been carried out:
            // announcing too much only makes lists read again.
            committed = ok || IsConnectionLoss(m_lastError.serverCode);
            rolledBack = !committed;
            break;
        case SQLTransactionControl::Rollback:
            rolledBack = true;
            break;
        case SQLTransactionControl::None:
            if (ok && open && !(status & SERVER_STATUS_IN_TRANS))
                committed = true; // a statement that commits implicitly
            else if (ok && !open && (status & SERVER_STATUS_IN_TRANS))
                opens = true; // a transaction begun another way
            else if (!ok && open && m_lastError.serverCode == ER_LOCK_DEADLOCK)
                rolledBack = true; // the server rolled the whole transaction back
            break;
        }
        if (rolledBack || transactionUndone || m_state != State::Connected) {
            m_countTables.clear();
        } else if (!m_countTables.isEmpty() && !m_tablesLocked) {
            // A change counted at no COMMIT (written under LOCK TABLES, or
            // committed by a statement not known to commit): counted now,
            // late rather than never.
            const unsigned now = ServerStatus();
            if (!(now & SERVER_STATUS_IN_TRANS) && (now & SERVER_STATUS_AUTOCOMMIT)) {
                static_cast<void>(CountDataChange(m_countTables));
                m_countTables.clear();
            }
        }
        if (rolledBack)
            m_pending.clear();
        if (rolledBack || committed)
            EnableUpdates();
        if (IsUpdateEnabled() && !m_pending.isEmpty()) {
            finished = m_pending.values();
            m_pending.clear();
        }
        if (opens)
            DisableUpdates();
        if (!ok)
            error = m_lastError;
        if (!ok && open && error.IsTransactionVictim()) {
            ++m_victims;
            retried = TransactionVictimRetried();
        }
    }

    if (!ok) {
        // A session ended on purpose (a stopped job's) fails its statements
        // without that being news, and so does a statement stopped in its
        // COMMIT (a restore's bulk fill spends most of its time there).
        const bool ended = m_endExpected.load() && IsConnectionLoss(error.serverCode);
        const bool stopped = m_stopExpected.load() && error.serverCode == ER_ERROR_DURING_COMMIT;
        if (!ended && !stopped)
            ReportFailedStatement(statement, error, retried);
        if (insertId)
            *insertId = -1;
        result.SetError(std::move(error));
    }
    for (const QString& line : std::as_const(notices.log))
        CTarvikApp::AddErrorMessage(line);
    for (const QString& message : std::as_const(notices.channel))
        CTarvikApp::SendForNotify(QString::fromLatin1(kSQLConnectionChannel), message);
    if (notices.lost)
        ScheduleReconnect();
    if (ok && (verb == QLatin1String("CREATE") || verb == QLatin1String("DROP"))) {
        bool created = false;
        for (const QString& table : SQLTemporaryTables(statement, &created)) {
            if (created)
                m_temporary.insert(table.toUpper());
            else
                m_temporary.remove(table.toUpper());
        }
    }
    if (ok && CxSQLWrites::Checking())
        for (const QString& table : written)
            if (!m_temporary.contains(table.toUpper()) && !CxSQLWrites::IsAnnounced(this, table))
                CxSQLWrites::Unannounced(table, statement);
    OnTablesChanged(finished);
    return result;
}

bool CxMySQL::RunChecked(const QByteArray& utf8, const QString& statement,
                         const StatementKind& kind, MYSQLRES* rows, qint64* insertId,
                         bool* transactionUndone) {
    const unsigned status = ServerStatus();
    const bool callerTransaction =
        (status & SERVER_STATUS_IN_TRANS) || !(status & SERVER_STATUS_AUTOCOMMIT);
    // The data-change count moves in the transaction of the changes it
    // counts, as its last statement before the COMMIT: a build that reads it
    // sees the changes and the count together or neither, and the counter's
    // row is locked for a moment only, so saves of several copies do not
    // queue behind one another.
    if (!m_countTables.isEmpty() && callerTransaction && kind.commitsOpen) {
        if (!CountDataChange(m_countTables)) {
            const CxSQLError keep = m_lastError;
            Query(m_handle, "ROLLBACK");
            m_lastError = keep;
            // A COMMIT that failed ends the transaction; any other statement
            // leaves it broken until the caller ends it.
            *transactionUndone = !kind.commit;
            return false;
        }
        m_countTables.clear();
    }
    // A statement that commits by itself (TRUNCATE, RENAME TABLE) cannot
    // share a transaction with the count: the count moves before it and
    // after it, so a build that read any of it before or after sees a move.
    // Emptying or renaming tables that hold no row changes nothing.
    const bool countAround =
        !kind.counted.isEmpty() && !kind.transactional && TablesHaveRows(statement);
    const QSet<QString> counted(kind.counted.begin(), kind.counted.end());
    if (countAround && !CountDataChange(counted))
        return false;

    // A write runs where it can be undone. Outside a transaction it gets one
    // of its own (under LOCK TABLES: autocommit off for the moment, as
    // starting a transaction would release the table locks). Inside the
    // caller's transaction a refusal undoes the whole transaction: a
    // savepoint before every write would cost each write a round trip. A
    // DELETE of data the reports read gets a transaction of its own too, to
    // share it with the count.
    enum class Guard { None, Transaction, Caller, AutocommitOff };
    Guard guard = Guard::None;
    if ((kind.writes || !kind.counted.isEmpty()) && kind.transactional) {
        if (callerTransaction)
            guard = Guard::Caller;
        else if (m_tablesLocked)
            guard = Guard::AutocommitOff;
        else
            guard = Guard::Transaction;
        if (guard == Guard::Transaction && !Internal("START TRANSACTION"))
            return false;
        if (guard == Guard::AutocommitOff && !Internal("SET autocommit=0"))
            return false;
    }
    auto undo = [&] {
        const CxSQLError keep = m_lastError;
        if (guard != Guard::None)
            Query(m_handle, "ROLLBACK");
        if (guard == Guard::AutocommitOff)
            Query(m_handle, "SET autocommit=1");
        m_lastError = keep;
    };

    if (mysql_real_query(m_handle, utf8.constData(), static_cast<unsigned long>(utf8.size())) !=
        0) {
        SetLastError(mysql_errno(m_handle), QString::fromUtf8(mysql_error(m_handle)), statement);
        // A failed statement in the caller's transaction is undone by the
        // server; the transaction goes on.
        if (guard != Guard::Caller && !IsConnectionLoss(m_lastError.serverCode))
            undo();
        return false;
    }
    if (insertId)
        *insertId = static_cast<qint64>(mysql_insert_id(m_handle));
    MYSQL_RES* stored = mysql_store_result(m_handle);
    if (!stored && mysql_field_count(m_handle) > 0) {
        // The rows did not arrive (the connection broke while they came).
        SetLastError(mysql_errno(m_handle), QString::fromUtf8(mysql_error(m_handle)), statement);
        return false;
    }
    rows->SetResult(stored);
    const my_ulonglong affected = mysql_affected_rows(m_handle);
    rows->SetAffectedRows(static_cast<qint64>(affected));

    if (guard != Guard::None) {
        CxSQLError refusal;
        if (kind.writes && mysql_warning_count(m_handle) > 0 && RefusedWrite(statement, &refusal)) {
            undo();
            m_lastError = refusal;
            rows->SetAffectedRows(0);
            *transactionUndone = guard == Guard::Caller;
            return false;
        }
        // A statement that changed no row (a repair that found nothing to
        // repair, a save of the values that stood) changes no report.
        const bool changed =
            !kind.counted.isEmpty() && affected > 0 && affected != static_cast<my_ulonglong>(-1);
        if (changed && guard != Guard::Transaction)
            m_countTables.unite(counted); // counted at the caller's COMMIT, or after UNLOCK TABLES
        if (guard == Guard::Transaction) {
            if (changed && !CountDataChange(counted)) {
                undo();
                rows->SetAffectedRows(0);
                return false;
            }
            if (!Internal("COMMIT"))
                return false;
        }
        if (guard == Guard::AutocommitOff && !(Internal("COMMIT") && Internal("SET autocommit=1")))
            return false;
    }
    if (countAround)
        static_cast<void>(CountDataChange(counted));
    m_lastError = {};
    return true;
}

bool CxMySQL::CountDataChange(const QSet<QString>& tables) {
    // One statement, its rows in the key's order, so two saves never wait
    // for each other's counts crosswise. Tables no build reads have no row.
    QStringList names(tables.begin(), tables.end());
    names << QString::fromLatin1(kAnyDataChange);
    names.sort();
    QStringList quoted;
    for (const QString& name : std::as_const(names))
        quoted << SafeSQL(name);
    const QByteArray count = QStringLiteral("UPDATE %1 SET nCount=nCount+1 WHERE cTable IN (%2)")
                                 .arg(QLatin1String(kDataChangesTable), quoted.join(u','))
                                 .toUtf8();
    if (mysql_real_query(m_handle, count.constData(), static_cast<unsigned long>(count.size())) ==
        0)
        return true;
    const unsigned code = mysql_errno(m_handle);
    // The table is gone (an earlier version's restore dropped it), or the
    // database is none of the program's (an archive conversion's scratch
    // one): nothing to count in. The next build's read makes the table
    // again, from a number no build has seen, so a build that began before
    // sees a change all the same. A table of the earlier layout (one count
    // for all) is replaced at the program's start, whose own writes come
    // first.
    if (code == ER_NO_SUCH_TABLE || code == ER_BAD_FIELD_ERROR)
        return true;
    SetLastError(code, QString::fromUtf8(mysql_error(m_handle)), QString::fromUtf8(count));
    return false;
}

bool CxMySQL::MakeCountTable() {
    if (!Query(m_handle, kDataChangesCreate))
        return false;
    // A build's session reads committed data, at which a server that logs
    // statements refuses a write to an InnoDB table: the first count goes in
    // at the server's usual isolation.
    QByteArray was;
    if (Query(m_handle, "SELECT @@SESSION.tx_isolation")) {
        if (MYSQL_RES* res = mysql_store_result(m_handle)) {
            if (MYSQL_ROW row = mysql_fetch_row(res))
                was = row[0] ? QByteArray(row[0]) : QByteArray();
            mysql_free_result(res);
        }
    }
    const bool committedReads = was.startsWith("READ-");
    if (committedReads &&
        !Query(m_handle, "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"))
        return false;
    const bool made = Query(m_handle, kDataChangesStart);
    if (committedReads)
        Query(m_handle, ("SET SESSION tx_isolation='" + was + "'").constData());
    return made;
}

bool CxMySQL::TablesHaveRows(const QString& statement) {
    // TRUNCATE names its table; RENAME TABLE a TO b, ...: rows move from a
    // to b, so both names of every pair are looked at.
    const QList<CxSQLToken> tokens = SQLTokens(statement);
    QStringList names;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        if (!tokens[i].IsName() || tokens[i].Is(QLatin1StringView("TABLE")) ||
            tokens[i].Is(QLatin1StringView("TO")))
            continue;
        if (i + 1 < tokens.size() && tokens[i + 1].IsSymbol('.'))
            continue; // a database's name; its table follows
        names << tokens[i].text;
    }
    for (const QString& name : std::as_const(names)) {
        const QByteArray probe =
            (QStringLiteral("SELECT 1 FROM ") + SafeSQLName(name) + QStringLiteral(" LIMIT 1"))
                .toUtf8();
        // A name that is no table (the new name of a pair) holds no row.
        if (mysql_real_query(m_handle, probe.constData(),
                             static_cast<unsigned long>(probe.size())) != 0)
            continue;
        MYSQL_RES* rows = mysql_store_result(m_handle);
        const bool any = rows && mysql_num_rows(rows) > 0;
        if (rows)
            mysql_free_result(rows);
        if (any)
            return true;
    }
    return false;
}

bool CxMySQL::RefusedWrite(const QString& statement, CxSQLError* refusal) {
    if (!Query(m_handle, "SHOW WARNINGS"))
        return false;
    MYSQL_RES* warnings = mysql_store_result(m_handle);
    if (!warnings)
        return false;
    QString column;
    enum { None, Characters, Length, LengthIfText } kind = None;
    while (MYSQL_ROW row = mysql_fetch_row(warnings)) {
        if (!row[0] || !row[1] || !row[2] || qstrcmp(row[0], "Warning") != 0)
            continue;
        const int code = atoi(row[1]);
        const QString message = QString::fromUtf8(row[2]);
        if (code == ER_TRUNCATED_WRONG_VALUE_FOR_FIELD &&
            message.startsWith(QLatin1String("Incorrect string value"))) {
            kind = Characters;
            column = QuotedTail(message.left(message.lastIndexOf(QLatin1String(" at row"))), u'`');
        } else if (code == ER_DATA_TOO_LONG) {
            kind = Length;
            column = QuotedTail(message, u'\'');
        } else if (code == WARN_DATA_TRUNCATED) {
            // Also said of dates and numbers, which the session's non-strict
            // rules keep as they always did; text is what must not be cut.
            kind = LengthIfText;
            column = QuotedTail(message, u'\'');
        }
        if (kind != None)
            break;
    }
    mysql_free_result(warnings);
    if (kind == None)
        return false;

    const QString table = SQLWrittenTables(statement).value(0);
    if (kind == LengthIfText) {
        QString type;
        const QByteArray show = QStringLiteral("SHOW COLUMNS FROM %1 WHERE Field=%2")
                                    .arg(SafeSQLName(table), SafeSQL(column))
                                    .toUtf8();
        if (!table.isEmpty() && mysql_real_query(m_handle, show.constData(),
                                                 static_cast<unsigned long>(show.size())) == 0) {
            if (MYSQL_RES* columns = mysql_store_result(m_handle)) {
                if (MYSQL_ROW row = mysql_fetch_row(columns))
                    type = QString::fromUtf8(row[1]).toLower();
                mysql_free_result(columns);
            }
        }
        // A column that cannot be looked up counts as text: refusing is the
        // safe side.
        static const char* const textTypes[] = {"char", "text", "enum", "set", "binary", "blob"};
        const bool text = type.isEmpty() || std::any_of(std::begin(textTypes), std::end(textTypes),
                                                        [&](const char* t) {
                                                            return type.contains(QLatin1String(t));
                                                        });
        if (!text)
            return false;
    }
    // The field as the forms caption it; a column nobody captions is not
    // named (its name in the database means nothing to the user).
    const QString caption = ColumnCaption(table, column);
    QString text;
    if (kind == Characters)
        text = caption.isEmpty()
                   ? CxTr()("Текст содержит знаки, которые поле не может хранить (например, "
                            "эмодзи). Ничего не записано.",
                            "msgFieldCharacters")
                   : CxTr()("Поле «%1»: текст содержит знаки, которые это поле не может хранить "
                            "(например, эмодзи). Ничего не записано.",
                            "msgFieldCharacters")
                         .arg(caption);
    else
        text =
            caption.isEmpty()
                ? CxTr()("Текст длиннее, чем вмещает поле. Ничего не записано.", "msgFieldTooLong")
                : CxTr()("Поле «%1»: текст длиннее, чем вмещает это поле. Ничего не записано.",
                         "msgFieldTooLong")
                      .arg(caption);
    *refusal = CxSQLError{kind == Characters ? unsigned(ER_TRUNCATED_WRONG_VALUE_FOR_FIELD)
                                             : unsigned(ER_DATA_TOO_LONG),
                          text, statement, column};
    return true;
}

void CxMySQL::OnLost(Notices& notices, bool transactionEnding) {
    if (m_handle)
        mysql_close(m_handle);
    m_handle = nullptr;
    m_state = State::Lost;
    m_tablesLocked = false;
    m_temporary.clear();
    m_countTables.clear();
    m_backoffMs = 0;
    // A session ended on purpose is no news, and stays ended.
    const bool told = !m_endExpected.load();
    notices.lost = told;
    if (told)
        notices.log << (m_clone ? CloneLostText()
                                : Tr("Соединение с сервером базы данных потеряно. Программа "
                                     "подключится снова, как только сервер ответит."));
    if (m_lockDepth > 0) {
        m_lockDepth = 0;
        if (told)
            notices.log << Tr("Блокировка базы данных «dblock» снята вместе с соединением: "
                              "работа, которой она была нужна, прервана.");
    }
    if (!IsUpdateEnabled()) {
        m_pending.clear();
        EnableUpdates();
        if (!transactionEnding) {
            m_transactionBroken =
                CxSQLError{CR_SERVER_LOST, TransactionCutText(), QString(), QString()};
            if (told)
                notices.log << m_transactionBroken.text;
        }
    }
    if (!m_clone && told)
        notices.channel << QString::fromLatin1(kSQLConnectionLost);
}

void CxMySQL::Install(MYSQL* handle, Notices& notices) {
    m_handle = handle;
    m_state = State::Connected;
    m_backoffMs = 0;
    m_lastError = {};
    notices.log << Tr("Соединение с сервером базы данных восстановлено.");
    notices.channel << QString::fromLatin1(kSQLConnectionRestored);
}

void CxMySQL::TryReconnectNow(Notices& notices) {
    if (m_attempt)
        return; // one is under way in the background
    if (EventLoopRuns()) {
        // The statement fails at once; the attempt reports back through the
        // event loop, so the window never waits for a server that is away.
        StartBackgroundAttempt();
        return;
    }
    unsigned code = 0;
    QString text;
    if (MYSQL* handle = OpenSession(m_info, m_timeouts, &code, &text))
        Install(handle, notices);
}

void CxMySQL::ScheduleReconnect() {
    if (m_state != State::Lost || m_clone || !OnApplicationThread())
        return; // without the application's thread the next statement tries
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setSingleShot(true);
        QObject::connect(m_reconnectTimer.get(), &QTimer::timeout,
                         [this] { StartBackgroundAttempt(); });
    }
    const int last = m_backoffMs.load();
    const int pause = last ? qMin(last * 2, kLongestReconnectPauseMs) : kFirstReconnectPauseMs;
    m_backoffMs = pause;
    m_reconnectTimer->start(pause);
}

void CxMySQL::StartBackgroundAttempt() {
    if (m_state != State::Lost || m_attempt || !OnApplicationThread())
        return;
    if (!m_reconnectTimer)
        ScheduleReconnect(); // makes the timer that receives the answer
    m_attempt = std::make_unique<Attempt>();
    Attempt* attempt = m_attempt.get();
    QObject* receiver = m_reconnectTimer.get();
    attempt->worker = std::thread([this, attempt, receiver, info = m_info, t = m_timeouts] {
        mysql_thread_init();
        attempt->handle = OpenSession(info, t, &attempt->code, &attempt->text);
        mysql_thread_end();
        QMetaObject::invokeMethod(
            receiver, [this] { FinishBackgroundAttempt(); }, Qt::QueuedConnection);
    });
}

void CxMySQL::FinishBackgroundAttempt() {
    if (!m_attempt)
        return;
    m_attempt->worker.join();
    MYSQL* handle = std::exchange(m_attempt->handle, nullptr);
    m_attempt.reset();
    Notices notices;
    {
        QMutexLocker lock(&m_statementLock);
        if (handle && m_state == State::Lost) {
            Install(handle, notices);
            handle = nullptr;
        }
    }
    if (handle)
        mysql_close(handle);
    for (const QString& line : std::as_const(notices.log))
        CTarvikApp::AddErrorMessage(line);
    for (const QString& message : std::as_const(notices.channel))
        CTarvikApp::SendForNotify(QString::fromLatin1(kSQLConnectionChannel), message);
    if (m_state == State::Lost)
        ScheduleReconnect();
}

void CxMySQL::StopReconnecting() {
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    if (m_attempt) {
        m_attempt->worker.join();
        if (m_attempt->handle)
            mysql_close(m_attempt->handle);
        m_attempt.reset();
    }
}

void CxMySQL::OnTablesChanged(const QStringList& tables) {
    MySQLWatchdog().AddChanges(tables);
}

bool CxMySQL::Lock(int timeoutSeconds) {
    if (m_lockDepth > 0) {
        ++m_lockDepth;
        return true;
    }
    int remaining = qMax(0, timeoutSeconds);
    do {
        const int slice = qMin(remaining, kLockSliceSeconds);
        // A wait stopped on purpose (KILL QUERY) answers NULL.
        CxResult res = Execute(QStringLiteral("SELECT GET_LOCK(n,%1),n FROM (SELECT %2 AS n) AS l")
                                   .arg(slice)
                                   .arg(QLatin1String(kLockNameSQL)));
        if (!res.FetchRow() || res.IsNull(0))
            return false;
        if (res.SFieldValue(0).toInt() != 0) {
            m_lockName = res.SFieldValue(1).toLatin1();
            m_lockDepth = 1;
            return true;
        }
        remaining -= slice;
    } while (remaining > 0);
    return false;
}

void CxMySQL::Unlock() {
    if (m_lockDepth == 0)
        return; // not held, or gone with a lost connection
    // A release that fails has lost the connection, and the server gave the
    // lock back with it: nothing is left to undo.
    if (--m_lockDepth == 0)
        static_cast<void>(
            Execute(QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(QLatin1String(m_lockName))));
}

bool CxMySQL::BeginTransaction() {
    return Execute(QStringLiteral("START TRANSACTION")).isValid();
}
bool CxMySQL::CommitTransaction() {
    return Execute(QStringLiteral("COMMIT")).isValid();
}
bool CxMySQL::RollbackTransaction() {
    return Execute(QStringLiteral("ROLLBACK")).isValid();
}

void CxMySQL::StartWatchdog() {
    MySQLWatchdog().Start(this);
}

void CxMySQL::WatchTable(const QString& table) {
    MySQLWatchdog().WatchTable(table);
}

void CxMySQL::SuspendWatchdog(int flag) {
    // Only the program's connection suspends the watcher: a clone's table
    // locks hold up the watcher's own thread, never the window.
    if (m_clone)
        return;
    MySQLWatchdog().Suspend(flag);
}

bool CxMySQL::ListTables(QStringList& tables) {
    tables.clear();
    CxResult res = Execute(QStringLiteral("SHOW TABLES"));
    while (res.FetchRow())
        tables << res.SFieldValue(0);
    return res.isValid();
}

bool CxMySQL::RenameTable(const QString& oldName, const QString& newName) {
    return Execute(QStringLiteral("RENAME TABLE %1 TO %2").arg(oldName, newName)).isValid();
}
