#include "choice_reader.h"

#include "framework/core/sql/session_thread.h"
#include "framework/core/sql_result.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>

namespace {
// The window's thread's object the rows are handed over through: a receiver
// is looked at only on its own thread, where it is deleted.
QObject* Home() {
    static auto* home = new QObject;
    return home;
}
} // namespace

void CxChoiceReader::Read(CxSQL* base, const QString& statement, QObject* receiver, Done done) {
    if (!base)
        return;
    QObject* home = Home();
    // The connection's facts are read here, on the thread that uses it.
    SQLConnectXML facts;
    if (const SQLConnectXML* info = base->GetConnectInfo())
        facts.Copy(*info);
    CxSessionThread::Of(base, QStringLiteral("list fields"))
        ->Post(
            base, facts,
            [home, statement, guard = QPointer<QObject>(receiver),
             done = std::move(done)](CxSQL* session) mutable {
                Rows rows;
                bool ok = false;
                if (session) {
                    CxResult res = session->Execute(statement);
                    ok = res.isValid();
                    while (ok && res.FetchRow())
                        rows.append({res.SFieldValue(0).toLongLong(), res.SFieldValue(1)});
                }
                QMetaObject::invokeMethod(
                    home,
                    [guard = std::move(guard), done = std::move(done), rows = std::move(rows), ok] {
                        if (guard)
                            done(rows, ok);
                    },
                    Qt::QueuedConnection);
            });
}
