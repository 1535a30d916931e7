#pragma once
// Moving a list's rows between the folders of its table, and deleting a
// folder with what it holds moved up into the folder above it. Both change
// rows that another copy of the program may change at the same time, so they
// work as the forms' saves do: the caller takes the fingerprint of the rows
// before it asks the user (RowsGuard, FolderGuard), and the change, in a
// transaction of its own, first checks that those rows are still as they
// were; when they are not, nothing changes and the answer says so
// (CxFolderRefusal::ChangedMeanwhile). A move never puts a folder inside
// itself or below itself, and never into a folder that is gone.
#include "framework/core/record/rows_fingerprint.h"

#include <QList>
#include <QString>

class CxField;
class CxSQL;
class CxTable;

// Why a move or a folder's delete changed nothing.
enum class CxFolderRefusal {
    None,             // it did not fail, or failed on the server (see the error)
    ChangedMeanwhile, // the rows are not as they were when the user was asked
    TargetGone,       // the folder to move to is no longer there
    IntoItself,       // a folder would move into itself or a folder below it
    InUse,            // another table refers to the folder (the error says which)
};

class CxFolderMoves {
public:
    // The table's rows with their folder mark and parent link (0 is the
    // root); sql null: the application's base connection.
    CxFolderMoves(CxSQL* sql, CxTable* table, const CxField* mark, const CxField* parent);

    // What a move of these rows changes: to fingerprint before the user
    // chooses where they go.
    QList<CxGuardedRows> RowsGuard(const QList<qint64>& keys) const;
    // A folder and every row directly in it: to fingerprint before the user
    // is asked about its delete.
    QList<CxGuardedRows> FolderGuard(qint64 folder) const;

    // Whether the folder holds any row.
    bool HoldsRows(qint64 folder, bool* holds, QString* error) const;

    // Puts the rows into the target folder (0: the root), when they are as
    // `asked` found them. False with the refusal (and its text in error) or
    // the server's failure; nothing changed then.
    bool Move(const QList<qint64>& keys, qint64 target, const CxRowsFingerprint& asked,
              CxFolderRefusal* refusal, QString* error);
    // Moves what the folder holds into the folder above it and deletes the
    // folder, when the folder and its rows are as `asked` found them.
    bool DeleteFolder(qint64 folder, const CxRowsFingerprint& asked, CxFolderRefusal* refusal,
                      QString* error);

    // The user's text of a refusal of a move, and of a folder's delete.
    static QString MoveRefusalText(CxFolderRefusal refusal);
    static QString DeleteRefusalText(CxFolderRefusal refusal);

private:
    CxSQL* Connection() const;
    QString Table() const;
    QString KeyColumn() const;
    // Runs `work` in a transaction: committed when it answers true, undone
    // otherwise.
    template <class Work> bool Transacted(Work work, QString* error);

    CxSQL* m_sql;
    CxTable* m_table;
    const CxField* m_mark;
    const CxField* m_parent;
};
