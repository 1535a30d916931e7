#pragma once
// The counts of the changes of the data, for the reports: one count for each
// table that a report build has read (cTable, in lower case), and one, "*",
// for a change of any table. The connection moves the counts of the tables
// a statement changed rows of, and "*", in the same transaction and just
// before its COMMIT, so a reader sees a change and its count together or
// neither. A report build reads the counts before its first statement and
// after its last and compares those of the tables its statements named
// (CxDataReads): unchanged counts mean that everything it read stood at one
// moment, and a change of a table it does not read makes it build nothing
// again. A table with no count of its own yet compares by "*"; the build then
// gives it one (RegisterDataChangeTables). So the tables that count are the
// ones the builds read, never a list kept by hand.
//
// The counts are the program's own bookkeeping, as the report work tables
// are, not part of the schema: the program makes their table at start, and
// the connection makes it again when a read or a save finds it gone (an
// earlier version's restore drops it). A count starts from the time of its
// making in microseconds, a number no earlier count of the table reached, so
// nothing made at a count before is taken for current. Local to its
// database: no backup, restore or exchange package carries it.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class CxSQL;

inline constexpr char kDataChangesTable[] = "datachanges";
// The count that every counted change moves.
inline constexpr char kAnyDataChange[] = "*";
inline constexpr char kDataChangesCreate[] =
    "CREATE TABLE IF NOT EXISTS datachanges (cTable VARCHAR(64) NOT NULL,nCount BIGINT NOT "
    "NULL,PRIMARY KEY (cTable)) ENGINE=InnoDB DEFAULT CHARSET=utf8";
// The first value of a count.
inline constexpr char kDataChangeFirstValue[] = "CAST(UNIX_TIMESTAMP(NOW(6))*1000000 AS SIGNED)";
inline constexpr char kDataChangesStart[] =
    "INSERT IGNORE INTO datachanges (cTable,nCount) VALUES ('*',CAST(UNIX_TIMESTAMP(NOW(6))*"
    "1000000 AS SIGNED))";

// The schema version that the program version keeping the counts' table by
// a step of the schema recorded: the schema before it and that table, nothing
// else. A database or a backup recorded at it stands at the version before.
inline constexpr int kDataChangesStepVersion = 487;
// The schema version of a database or backup recorded at `recorded`.
constexpr int SchemaVersionBesideDataChanges(int recorded) {
    return recorded == kDataChangesStepVersion ? kDataChangesStepVersion - 1 : recorded;
}

// Whether the changes of a table are counted: every table but the
// program's bookkeeping (the report work tables, the counts, the change
// watcher's counters).
bool IsCountedTable(const QString& table);

// The counts by table (lower case), "*" among them.
using DataChangeCounts = QHash<QString, qint64>;

// Reads every count (a plain read: a save under way waits for nothing, and
// its change is not counted until it is committed); false, with the reason
// in *error, when they cannot be read.
[[nodiscard]] bool ReadDataChangeCounts(CxSQL* sql, DataChangeCounts* counts,
                                        QString* error = nullptr);
// The tables among `tables` whose counts differ between two readings; a
// table without a count in the first reading differs when "*" does.
QStringList ChangedTables(const DataChangeCounts& before, const DataChangeCounts& after,
                          const QSet<QString>& tables);
// Gives the tables a count of their own from now on (those that have one
// keep it).
[[nodiscard]] bool RegisterDataChangeTables(CxSQL* sql, const QSet<QString>& tables,
                                            QString* error = nullptr);
// The moment the counts of the tables that have their own stand at, as a
// short text (what the report work tables' marker keeps).
QString DataMoment(const DataChangeCounts& counts);
// Makes the counts' table when the database lacks it (the program's start)
// or holds one of an earlier layout; false, with the reason in *error, when
// the server refused.
[[nodiscard]] bool EnsureDataChangeTable(CxSQL* sql, QString* error = nullptr);

// While it lives, notes every name the statements of one connection use
// (tables, columns, words: whatever a statement reads is among them); the
// connection calls Note for each statement it runs. Several may note one
// connection at once.
class CxDataReads {
public:
    explicit CxDataReads(CxSQL* sql);
    ~CxDataReads();
    CxDataReads(const CxDataReads&) = delete;
    CxDataReads& operator=(const CxDataReads&) = delete;

    // The names noted, in lower case.
    QSet<QString> Names() const;

    static void Note(const CxSQL* sql, const QString& statement);

private:
    CxSQL* m_sql;
    QSet<QString> m_names;
};
