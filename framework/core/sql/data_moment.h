#pragma once
// One moment of the data for a report build on its own connection, by the
// counts of data_changes.h, tried in turn:
// - live: the build reads the data as they stand, statement by statement
//   (no save waits for it); at its end the counts of the tables it read
//   tell whether they stood still meanwhile;
// - frozen, after a live try that a change reached: the tables the build
//   read are first copied into its session, as temporary tables of the same
//   names, which the session's statements read in their place, together
//   with the counts as they stood. Each copy checks in its own statement,
//   which reads its rows at its start without a lock, that its table and
//   the tables copied before have not changed; the tables that changed
//   during a try go last, the largest last of all. From then on every
//   statement of the build reads that one moment, whatever is saved
//   meanwhile, and the work tables it makes are of that moment too.
// A busy office so gets its pages: only a save between the copies of the
// tables it changes (well under a second), never one during the long copy
// of the largest or during the build, makes the build try again, and the
// try after copies only the tables changed since.
#include "data_changes.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class CxSQL;

class CxDataMoment {
public:
    explicit CxDataMoment(CxSQL* sql);
    // Drops the copies.
    ~CxDataMoment();
    CxDataMoment(const CxDataMoment&) = delete;
    CxDataMoment& operator=(const CxDataMoment&) = delete;

    // Starts a live try: reads the counts. False, with the reason, when
    // they could not be read.
    bool BeginLive(QString* error);
    // Starts a frozen try: copies the tables the tries before read (those
    // not copied yet, and those changed since they were), smallest first.
    // *still is false when a table copied changed before the last copy
    // began: the caller tries again (what was copied and has not changed
    // since stays).
    // False, with the reason, when the server failed.
    bool Freeze(bool* still, QString* error);
    // Ends a try whose statements named `names` (CxDataReads): *changed
    // gets the tables read that changed since the try began (a frozen try:
    // those read and not copied). Every table read gets its own count from
    // now on. False, with the reason, when the counts could not be read.
    bool End(const QSet<QString>& names, QStringList* changed, QString* error);
    // When the last End gave tables counts of their own and no counted
    // change came from the try's start to then: the counts just before it
    // gave them (else empty). A moment kept of those counts (the work
    // tables' marker) is the data's moment after it as well, unless a
    // change came since; it differs from it only by the new counts.
    const DataChangeCounts& NewlyCountedAt() const { return m_newlyCountedAt; }

    // What a build learned of the office, for the next build of its report:
    // the tables it read and those that changed during a try.
    struct Office {
        QSet<QString> read;
        QSet<QString> changing;
    };
    Office Learned() const { return {m_read, m_changing}; }
    // Whether saves reached the last try ended: the data it read as they
    // stood (a live try), or those its copies were taken from (a frozen
    // one): the office is busy.
    bool Reached() const { return m_reached; }
    // Takes what the build before learned (its tables that are tables still),
    // so that this build starts with Freeze. False, with the reason, when
    // the tables could not be listed.
    bool Seed(const Office& office, QString* error);

private:
    // The base tables of the database whose changes count, in lower case.
    bool CountedBaseTables(QSet<QString>* tables, QString* error);
    bool DropCopies();
    bool MakeShadowCounts(QString* error);
    // The condition the statement copying `table` holds to: the table at
    // `count`, each table copied before at the count of its copy.
    QString MomentGuard(const QString& table, qint64 count) const;
    // Reads the counts (into m_begun) and drops the copies whose tables
    // changed since they were made (*dropped tells).
    bool DropChangedCopies(bool* dropped, QString* error);
    // Orders both lists of tables by the room they take, the smallest first.
    bool SmallestFirst(QStringList* tables, QStringList* changing, QString* error);
    // A table's count ("*"'s when it has none of its own).
    static qint64 CountOf(const DataChangeCounts& counts, const QString& table);

    CxSQL* m_sql;
    DataChangeCounts m_begun;          // the counts the try began at
    QSet<QString> m_read;              // tables read by the tries so far
    QHash<QString, qint64> m_copies;   // copied table -> its count when copied
    QSet<QString> m_changing;          // tables read that changed during a try
    bool m_frozen = false;             // the session reads the copies
    int m_copyNames = 0;               // copy names given so far
    bool m_reached = false;            // saves reached the last try ended
    DataChangeCounts m_newlyCountedAt; // see NewlyCountedAt
};
