/*
 * Hands the statement to CxSessionThread::Ask; the callback runs on the session's thread, reads
 * every row, and returns a closure holding the rows and ok by value, which is what later calls
 * done.
 */
#include "choice_reader.h"

#include "framework/core/sql/session_thread.h"
#include "framework/core/sql_result.h"

#include <utility>

void CxChoiceReader::Read(CxSQL* base, const QString& statement, QObject* receiver, Done done) {
    CxSessionThread::Ask(
        base, QStringLiteral("list fields"), receiver,
        [statement, done = std::move(done)](CxSQL* session) mutable -> CxSessionThread::Answer {
            Rows rows;
            bool ok = false;
            // A null session leaves ok false and the rows empty, so the answer reports a failure.
            if (session) {
                CxResult res = session->Execute(statement);
                ok = res.isValid();
                while (ok && res.FetchRow())
                    rows.append({res.SFieldValue(0).toLongLong(), res.SFieldValue(1)});
            }
            return [done = std::move(done), rows = std::move(rows), ok] { done(rows, ok); };
        });
}
