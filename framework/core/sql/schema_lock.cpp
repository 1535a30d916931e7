/*
 * Takes a server-wide named lock on one database's schema work for the object's lifetime. The
 * constructor calls GET_LOCK in 10-second slices for up to 15 minutes, tells `waiting` once that
 * another copy holds the lock, and the destructor releases the lock only if it was taken.
 */
#include "schema_lock.h"

#include "framework/core/app/program_marks.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"

#include <QCryptographicHash>

namespace {
constexpr int kSliceSeconds = 10;
constexpr int kLongestWaitSeconds = 15 * 60;

QString LockName(const QString& database) {
    const QString prefix = ProgramMarks().schemaLockPrefix;
    const QString name = prefix + database.toLower();
    if (name.size() <= 64) // the server's limit for a lock name
        return name;
    // A name over the limit becomes the prefix plus the hex MD5 of the lowercased database name,
    // so each database still maps to one fixed lock.
    return prefix + QString::fromLatin1(QCryptographicHash::hash(database.toLower().toUtf8(),
                                                                 QCryptographicHash::Md5)
                                            .toHex());
}
} // namespace

CxSchemaWorkLock::CxSchemaWorkLock(CxSQL* sql, const QString& database,
                                   const std::function<void(const QString&)>& waiting)
    : m_sql(sql), m_name(LockName(database)) {
    // At most 90 tries (waited 0, 10, … 890); with no connection the loop never runs and nothing
    // is locked.
    for (int waited = 0; m_sql && waited < kLongestWaitSeconds; waited += kSliceSeconds) {
        CxResult res = m_sql->Execute(
            QStringLiteral("SELECT GET_LOCK(%1,%2)").arg(SafeSQL(m_name)).arg(kSliceSeconds));
        // No row or a NULL means the call itself failed, so it gives up at once.
        if (!res.FetchRow() || res.IsNull(0))
            return;
        if (res.LFieldValue(0) == 1) {
            m_locked = true;
            return;
        }
        if (waited == 0 && waiting)
            waiting(CxTr()("Ожидание: с базой данных %1 работает другая копия программы",
                           "CxSchemaWorkLock")
                        .arg(database));
    }
}

CxSchemaWorkLock::~CxSchemaWorkLock() {
    if (m_locked && m_sql->IsConnected())
        m_sql->ExecuteCleanup(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(SafeSQL(m_name)));
}
