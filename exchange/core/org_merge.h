#pragma once
// Merging all received organisations into the own one, and removal of one
// received organisation. Each runs in one transaction over the data tables:
// it keeps all its changes or none. The report work tables (_cache_*) are
// left out of the transaction and dropped once it is committed.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class CxSQL;
class CvProgress;
class CvRunLog;

// Rows whose keys would be one once the organisation suffixes are cut: a
// client code (or global code) of clients, the name of a client folder, the
// name of a directory row of one directory. Folders of one name become one
// folder (the first row; what they held moves into it); clients and
// directory rows stay apart, each with all its history, so that nothing is
// joined that the user has not joined: a received client keeps its code with
// the suffix (the code's own rules leave no room for more), a received
// directory row takes its name with its organisation's in brackets, which
// every list and report then shows. Folders of daily reports and of
// trainings have no unique names: those of one name side by side, one of
// them received, become one folder too, and so do, level by level, the
// folders of one name inside them.
struct CMergeClash {
    enum Kind {
        kClientFolders,
        kClients,
        kDirFolders,
        kDirItems,
        kReportFolders,
        kTrainingFolders
    };
    struct Row {
        qint64 id = 0; // ROWID
        int org = 0;   // nRegionDataID, 0 own
        QString key;   // the code or name as stored now
        bool suffix = false;
        // A received directory row kept apart: its name after the merge;
        // empty when no such name fits the column or is free (the row then
        // keeps its suffix).
        QString renamed;
    };
    Kind kind = kClients;
    int dirType = 0; // nDirType, for directory rows
    QString name;    // the key once the suffix is cut
    QList<Row> rows; // own data first, then by organisation and ROWID
};

// What a merge would do, read before it runs.
struct CMergePlan {
    QMap<int, QString> organisations; // the cards of received organisations: ROWID -> name
    // Some row belongs to a received organisation (the cards stay after a
    // merge, and so do the suffixes of clients kept apart; the rows are what
    // there is to merge).
    bool receivedRows = false;
    // Directory rows that an earlier merge kept apart under their suffix:
    // a merge gives them their names with their organisation's.
    bool namesLeft = false;
    QList<CMergeClash> clashes;
    bool NothingToMerge() const { return !receivedRows && !namesLeft; }
    // How the page and the log name an organisation (own data too).
    QString OrgName(int org) const;
};

// Reads the plan; false, with the reason, when the database cannot be read.
bool PlanMerge(CxSQL* sql, CMergePlan* plan, QString* error);
// The plan in the wizard's markup, for the page before the run: the
// organisations, every clash and what the merge does with it; on a database
// of one organisation, that there is nothing to merge.
QString MergePlanMarkup(const CMergePlan& plan);

// Every row becomes own data: the organisation suffix is cut from client
// codes (cClientCode, cOClientCode, cGlobalCode) and directory names, and
// nRegionDataID set to 0 in every table that has it, except the old
// organisation table "orginfo" and the load register cmp_loadids (which must
// keep naming the organisation each received load came from). Clashing keys
// are dealt with as CMergeClash says, from a plan read inside the
// transaction. A database of one organisation is left as it is, and the log
// says there was nothing to merge. A table that cannot be read, a failed
// statement or a stop through the progress rolls everything back; error
// says why.
bool MergeOrganisations(CxSQL* sql, CvProgress* progress, CvRunLog* log, QString* error);

// Deletes every row that came from organisation orgId (nRegionDataID), its
// card in orginf and its load snapshots (the cmp_* rows of its loads). The own
// organisation (0) cannot be removed. Failure as for the merge.
bool RemoveOrganisation(CxSQL* sql, int orgId, CvProgress* progress, CvRunLog* log, QString* error);

// Called on the run's thread at the COMMIT of a removal or a merge: before
// it is sent (answer empty), and once the server has answered it (answer:
// whether it carried it out), when the run takes what it returns for the
// answer. Empty (the default): nothing is called. The tests stop the job
// there, and lose the answer as a stop that reaches the server just after
// its COMMIT does.
using CxCommitWatch = std::function<bool(std::optional<bool> answer)>;
void SetOrgCommitWatch(CxCommitWatch watch);

// The removal wizard's description for an organisation, in the wizard's
// markup; the organisation's identifier (received from another installation)
// is escaped. For an organisation already merged (on mergedOn, which may be
// unknown) it adds that its data stay.
QString RemoveOrgDescription(const QString& orgId, bool merged = false,
                             const QDate& mergedOn = QDate());
