#pragma once
// The tables a store writes, named where the writes are made. The store
// announces them for the scope of its work; the connection then knows that
// every write of the scope was meant, and the change watcher hears of every
// table written (a restore's renamed tables and the rows an import or a
// restore sends as UTF-8 bytes included). Under the tests (the environment
// variable KELDA_CHECK_WRITES set) a write to a table that nobody announced
// stops the program with the statement: a new write path cannot leave open
// lists and report work tables stale unseen.
//
// A name ending in '*' announces every table whose name begins with the rest
// (the report work tables "_cache_*"; "*" alone, every table, for work that
// makes a whole database); names compare without regard to case.
// The session's temporary tables need no announcement: nobody else sees them.
#include <QString>
#include <QStringList>

class CxSQL;

class CxSQLWrites {
public:
    CxSQLWrites(CxSQL* sql, const QStringList& tables);
    ~CxSQLWrites();

    // Whether a write to the table is announced on the connection now.
    static bool IsAnnounced(const CxSQL* sql, const QString& table);
    // Whether unannounced writes are looked for (the tests).
    static bool Checking();
    // Stops the program with the write that nobody announced.
    [[noreturn]] static void Unannounced(const QString& table, const QString& statement);

    CxSQLWrites(const CxSQLWrites&) = delete;
    CxSQLWrites& operator=(const CxSQLWrites&) = delete;

private:
    CxSQL* m_sql;
    QStringList m_tables;
};
