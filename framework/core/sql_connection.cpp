/*
 * Turns SQL-layer failures into the user's text, runs single statements and scripts, and manages
 * scoped transactions. RunSQL and the transaction helpers report failures through SQLFailureText
 * and RollbackAfterFailure. RetryTransactionVictims repeats a whole try while the connection's
 * victim count shows the server gave its transaction up. During every try but the last it sets a
 * per-thread flag that TransactionVictimRetried reads, and it restores the flag afterwards.
 */
#include "sql_connection.h"

#include "tarvik_app.h"
#include "translation.h"

#include <QRandomGenerator>
#include <QThread>

std::unique_ptr<CxSQL> g_pBaseSQLConnection;

// Any code not listed, -1 included, gives an empty string, so callers need their own fallback
// text.
QString SQLErrorText(int code) {
    switch (code) {
    case SQLERR_DUPLICATE_KEY:
        return CxTr()("Повторяющееся значение ключа", "SQLErrorText");
    case SQLERR_UNKNOWN_DATABASE:
        return CxTr()("База данных не найдена", "SQLErrorText");
    case SQLERR_UNKNOWN_CLIENT:
        return CxTr()("Неизвестная ошибка клиента базы данных", "SQLErrorText");
    case SQLERR_CANT_CONNECT:
        return CxTr()("Не удалось подключиться к серверу базы данных", "SQLErrorText");
    case SQLERR_UNKNOWN_HOST:
        return CxTr()("Неизвестный сервер базы данных", "SQLErrorText");
    case SQLERR_CONNECTION_LOST:
        return CxTr()("Соединение с сервером базы данных потеряно", "SQLErrorText");
    case SQLERR_PROTOCOL:
        return CxTr()("Несовместимая версия протокола сервера базы данных", "SQLErrorText");
    case SQLERR_OUT_OF_MEMORY:
        return CxTr()("Недостаточно памяти для работы с базой данных", "SQLErrorText");
    default:
        return QString();
    }
}

bool FailWith(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// The error's own text wins. The no-connection text is used only when sql is null, or when no
// error is set and the connection is closed. Otherwise the connection's last error string is used.
QString SQLFailureText(CxSQL* sql, const CxSQLError& error) {
    if (!error.text.isEmpty())
        return error.text;
    if (!sql || (!error.isSet() && !sql->IsConnected()))
        return CxTr()("Нет соединения с базой данных.", "msgNoDatabaseConnection");
    return sql->GetSqlErrorString();
}

QString SQLStepFailureText(const QString& doing, CxSQL* sql, const CxSQLError& error) {
    return doing + u'\n' + SQLFailureText(sql, error);
}

// *result is written only on success, so a failure leaves the caller's result as it was.
bool RunSQL(CxSQL* sql, const QString& statement, CxResult* result, QString* error,
            qint64* insertId) {
    if (!sql || !sql->IsConnected())
        return FailWith(error, SQLFailureText(sql, {}));
    CxResult r = sql->Execute(statement, insertId);
    if (!r.isValid())
        return FailWith(error, SQLFailureText(sql, r.Error()));
    if (result)
        *result = r;
    return true;
}

namespace {
// Thread-local so that a retry on one thread never marks failures on another as retried.
thread_local bool t_victimRetried = false;

// Marks the tries of RetryTransactionVictims that another will follow, and
// sets back what an enclosing one had marked.
class CVictimRetriedScope {
public:
    explicit CVictimRetriedScope(bool retried) : m_before(t_victimRetried) {
        t_victimRetried = retried;
    }
    ~CVictimRetriedScope() { t_victimRetried = m_before; }
    CVictimRetriedScope(const CVictimRetriedScope&) = delete;
    CVictimRetriedScope& operator=(const CVictimRetriedScope&) = delete;

private:
    bool m_before;
};
} // namespace

bool TransactionVictimRetried() {
    return t_victimRetried;
}

bool RetryTransactionVictims(CxSQL* sql, const std::function<bool()>& attempt,
                             const std::function<void()>& restart) {
    // The other transaction of the deadlock goes on while this one waits;
    // the pauses grow and differ, so two copies that collided once do not
    // collide again in step.
    constexpr int kPauseMs = 40;
    for (int tried = 1;; ++tried) {
        // Counted before the try: only a rise during this try proves it was a victim.
        const quint64 victims = sql ? sql->TransactionVictims() : 0;
        bool done = false;
        {
            // The flag is true for tries 1 to 4 and false for try 5. Its scope closes before the
            // checks, so the pause and restart run with the enclosing value back.
            const CVictimRetriedScope retried(tried < kTransactionAttempts);
            done = attempt();
        }
        if (done)
            return true;
        // It stops at the last try, without a connection, or when the failure was not a victim's:
        // an unchanged count.
        if (tried == kTransactionAttempts || !sql || sql->TransactionVictims() == victims)
            return false;
        // Pause grows with the try and gets random jitter: try 1 sleeps 40 to 79 ms, try 3 sleeps
        // 120 to 159 ms.
        QThread::msleep(static_cast<unsigned long>(kPauseMs * tried +
                                                   QRandomGenerator::global()->bounded(kPauseMs)));
        if (restart)
            restart();
    }
}

CxSQLTransaction::CxSQLTransaction(CxSQL* sql, Kind kind) : m_sql(sql), m_kind(kind) {
    // m_open stays false when sql is null or START fails, and m_error then says why. Commit and
    // the destructor then do nothing.
    m_open = sql &&
             Run(kind == ReadSnapshot ? QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT")
                                      : QStringLiteral("START TRANSACTION"));
}

bool CxSQLTransaction::Run(const QString& statement) {
    CxResult res = m_sql->Execute(statement);
    m_error = res.Error();
    return res.isValid();
}

// A write transaction's failed undo goes to the application's error list, because no error string
// is passed.
CxSQLTransaction::~CxSQLTransaction() {
    if (!m_open)
        return;
    if (m_kind == ReadSnapshot)
        m_sql->ExecuteCleanup(QStringLiteral("ROLLBACK")); // the snapshot only read
    else
        m_sql->RollbackAfterFailure(nullptr);
}

bool CxSQLTransaction::Commit() {
    // A failed COMMIT keeps m_open set, so the destructor still rolls back.
    if (!m_open || !Run(QStringLiteral("COMMIT")))
        return false;
    m_open = false;
    return true;
}

bool CxSQLTransaction::Rollback(QString* error) {
    if (!m_open)
        return true;
    // Cleared first, so a failed undo is not tried again by the destructor.
    m_open = false;
    return m_sql->RollbackAfterFailure(error);
}

// A character-by-character state machine. Comments are dropped, quoted text is kept as is, and ';'
// splits only outside both. For example, a;'x;y';b gives a, 'x;y' and b. Empty pieces such as
// those from ;; are skipped. An unclosed quote takes the rest of the script.
QStringList CxSQL::SplitScript(const QString& script) {
    QStringList out;
    QString current;
    QChar quote;
    bool lineComment = false, blockComment = false;
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (lineComment) {
            if (c == u'\n')
                lineComment = false;
            continue;
        }
        if (blockComment) {
            if (c == u'*' && next == u'/') {
                blockComment = false;
                ++i;
            }
            continue;
        }
        if (!quote.isNull()) {
            current += c;
            // A backslash escapes the next character except inside back-quotes. A trailing
            // backslash is kept alone.
            if (c == u'\\' && quote != u'`' && i + 1 < n) {
                current += script[++i];
            } else if (c == quote) {
                // A doubled quote character stays inside the literal.
                if (next == quote) {
                    current += script[++i];
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            current += c;
        } else if (c == u'-' && next == u'-' && (i + 2 >= n || script[i + 2].isSpace())) {
            lineComment = true;
        } else if (c == u'#') {
            lineComment = true;
        } else if (c == u'/' && next == u'*') {
            blockComment = true;
            ++i;
        } else if (c == u';') {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void CxSQL::ExecuteCleanup(const QString& statement) {
    // The result is discarded; failure reporting is left to Execute.
    static_cast<void>(Execute(statement));
}

bool CxSQL::RollbackAfterFailure(QString* error) {
    if (RollbackTransaction())
        return true;
    const QString text =
        CxTr()("Изменения не удалось отменить, они могли сохраниться:", "msgRollbackFailed") +
        u' ' + GetSqlErrorString();
    // With no error string, the text goes to the application's error list. Otherwise it is set or
    // appended on a new line after what error already says.
    if (!error)
        CTarvikApp::AddErrorMessage(text);
    else if (error->isEmpty())
        *error = text;
    else
        *error += u'\n' + text;
    return false;
}

bool CxSQL::MultiQuery(const QString& script) {
    for (const QString& statement : SplitScript(script)) {
        // Statements before the failing one stay executed.
        if (!Execute(statement).isValid())
            return false;
    }
    return true;
}
