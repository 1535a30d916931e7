/*
 * Moves a list's rows between folders and deletes folders. Each change runs inside Transacted,
 * which commits only when the work answers true. Inside the transaction, the work first checks the
 * caller's fingerprint, which RowsGuard or FolderGuard described before the user was asked. It
 * then reads and locks what it relies on and writes last. A refusal sets its reason and its text
 * in error, returns false and so undoes the whole transaction.
 */
#include "folder_moves.h"

#include "framework/core/record/dx_record.h"
#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {
constexpr CxTr Tr;

// Writes the keys as decimal numbers joined by commas, so {4, 9} gives "4,9" and an empty list
// gives an empty text.
QString KeyList(const QList<qint64>& keys) {
    QStringList texts;
    for (qint64 key : keys)
        texts << QString::number(key);
    return texts.join(u',');
}
} // namespace

CxFolderMoves::CxFolderMoves(CxSQL* sql, CxTable* table, const CxField* mark, const CxField* parent)
    : m_sql(sql), m_table(table), m_mark(mark), m_parent(parent) {}

// A null connection given at construction falls back to the base connection, read again at each
// call.
CxSQL* CxFolderMoves::Connection() const {
    return m_sql ? m_sql : g_pBaseSQLConnection.get();
}

QString CxFolderMoves::Table() const {
    return SafeSQLName(m_table->GetSQLTable());
}

QString CxFolderMoves::KeyColumn() const {
    const CxField* key = m_table->GetKeyField();
    // A table without a key field is addressed by ROWID.
    return SafeSQLName(key ? key->GetColumn() : QStringLiteral("ROWID"));
}

QList<CxGuardedRows> CxFolderMoves::RowsGuard(const QList<qint64>& keys) const {
    return {CxGuardedRows{
        m_table->GetSQLTable(), KeyColumn() + QStringLiteral(" IN (") + KeyList(keys) + u')', {}}};
}

// Fingerprints two sets of rows: the folder's own row and the rows whose parent is the folder. For
// folder 9 they are "key=9" and "parent=9".
QList<CxGuardedRows> CxFolderMoves::FolderGuard(qint64 folder) const {
    return {CxGuardedRows{m_table->GetSQLTable(), KeyColumn() + u'=' + QString::number(folder), {}},
            CxGuardedRows{m_table->GetSQLTable(),
                          SafeSQLName(m_parent->GetColumn()) + u'=' + QString::number(folder),
                          {}}};
}

// The holds flag is cleared first, so a false answer leaves it false; without a connection the
// answer is false and error is left untouched.
bool CxFolderMoves::HoldsRows(qint64 folder, bool* holds, QString* error) const {
    *holds = false;
    CxSQL* sql = Connection();
    if (!sql)
        return false;
    CxResult res;
    if (!RunSQL(sql,
                QStringLiteral("SELECT 1 FROM %1 WHERE %2=%3 LIMIT 1")
                    .arg(Table(), SafeSQLName(m_parent->GetColumn()))
                    .arg(folder),
                &res, error))
        return false;
    *holds = res.FetchRow();
    return true;
}

// When the work fails but leaves error empty, the transaction's own error text is used. A
// refusal's text stays as it was, and the rollback is then told about error.
template <class Work> bool CxFolderMoves::Transacted(Work work, QString* error) {
    CxSQL* sql = Connection();
    // A move or a folder's removal writes the list's own table.
    const CxSQLWrites writes(sql, {m_table->GetSQLTable()});
    CxSQLTransaction transaction(sql);
    if (!transaction.IsOpen())
        return FailWith(error, SQLFailureText(sql, transaction.Error()));
    if (work(sql) && transaction.Commit())
        return true;
    if (error->isEmpty())
        *error = SQLFailureText(sql, transaction.Error());
    transaction.Rollback(error);
    return false;
}

bool CxFolderMoves::Move(const QList<qint64>& keys, qint64 target, const CxRowsFingerprint& asked,
                         CxFolderRefusal* refusal, QString* error) {
    *refusal = CxFolderRefusal::None;
    error->clear();
    // No keys means nothing to move: the answer is true and no transaction is opened.
    if (keys.isEmpty())
        return true;
    const auto refuse = [&](CxFolderRefusal why) {
        *refusal = why;
        *error = MoveRefusalText(why);
        return false;
    };
    const QString parent = SafeSQLName(m_parent->GetColumn());
    const QString mark = SafeSQLName(m_mark->GetColumn());
    return Transacted(
        [&](CxSQL* sql) {
            bool unchanged = true;
            if (!asked.CheckUnchanged(sql, &unchanged, error))
                return false;
            if (!unchanged)
                return refuse(CxFolderRefusal::ChangedMeanwhile);
            if (target != 0) {
                // Held until the end, so that no other copy deletes it while
                // the rows go in.
                CxResult res;
                if (!RunSQL(sql,
                            QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4 FOR UPDATE")
                                .arg(mark, Table(), KeyColumn())
                                .arg(target),
                            &res, error))
                    return false;
                // The target counts as gone when its row is missing or its mark is not 1, which
                // means it is no longer a folder.
                if (!res.FetchRow() || res.LFieldValue(0) != 1)
                    return refuse(CxFolderRefusal::TargetGone);
            }
            // The target and the folders above it, as they are now: none of
            // them may be a row that moves. A damaged tree that loops ends
            // where it meets a folder already seen.
            CxResult tree;
            if (!RunSQL(sql,
                        QStringLiteral("SELECT %1,IFNULL(%2,0) FROM %3 WHERE %4=1")
                            .arg(KeyColumn(), parent, Table(), mark),
                        &tree, error))
                return false;
            // Maps each folder to its parent, with a null parent read as 0 (the root), so the walk
            // below can climb from the target to the root.
            QHash<qint64, qint64> up;
            while (tree.FetchRow())
                up.insert(tree.LFieldValue(0), tree.LFieldValue(1));
            const QSet<qint64> moving(keys.cbegin(), keys.cend());
            QSet<qint64> seen;
            // The walk climbs from the target towards the root. For example, target 7 has parent 3
            // and 3 has parent 0; moving {3} first checks 7, then 3, and refuses. A loop such as
            // 5→6→5 ends when 5 comes up again.
            for (qint64 folder = target; folder > 0 && !seen.contains(folder);
                 folder = up.value(folder, 0)) {
                if (moving.contains(folder))
                    return refuse(CxFolderRefusal::IntoItself);
                seen.insert(folder);
            }
            // The rows get the target as their parent; a target of 0 puts them at the root.
            return RunSQL(
                sql,
                QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4 IN (%5)")
                    .arg(Table(), parent, QString::number(target), KeyColumn(), KeyList(keys)),
                nullptr, error);
        },
        error);
}

bool CxFolderMoves::DeleteFolder(qint64 folder, const CxRowsFingerprint& asked,
                                 CxFolderRefusal* refusal, QString* error) {
    *refusal = CxFolderRefusal::None;
    error->clear();
    const QString parent = SafeSQLName(m_parent->GetColumn());
    return Transacted(
        [&](CxSQL* sql) {
            bool unchanged = true;
            if (!asked.CheckUnchanged(sql, &unchanged, error))
                return false;
            CxResult res;
            if (!RunSQL(sql,
                        QStringLiteral("SELECT IFNULL(%1,0) FROM %2 WHERE %3=%4")
                            .arg(parent, Table(), KeyColumn())
                            .arg(folder),
                        &res, error))
                return false;
            // A folder row that is missing counts as changed too, even when the fingerprint
            // matched.
            if (!unchanged || !res.FetchRow()) {
                *refusal = CxFolderRefusal::ChangedMeanwhile;
                *error = DeleteRefusalText(*refusal);
                return false;
            }
            const qint64 above = res.LFieldValue(0);
            // Re-parents the folder's direct rows to the folder above it: for folder 12 under
            // folder 4, every row with parent 12 gets parent 4.
            if (!RunSQL(sql,
                        QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2=%4")
                            .arg(Table(), parent, QString::number(above))
                            .arg(folder),
                        nullptr, error))
                return false;
            // Emptied, the folder may still be named by rows of other tables.
            QString reason;
            // A refusal here rolls back the re-parenting above, so the folder's rows stay where
            // they were.
            if (!IsSafeToDelete(m_table, folder, 0, &reason, sql)) {
                *refusal = CxFolderRefusal::InUse;
                *error = Tr(QStringLiteral("Папку нельзя удалить: %1"), "msgCantDeleteFolder")
                             .arg(reason);
                return false;
            }
            // Deletes the rows tied to the folder in other tables before the folder's own row
            // goes, all inside the same transaction.
            if (!DeleteOwnedRows(m_table, folder, sql, error))
                return false;
            return RunSQL(
                sql,
                QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(Table(), KeyColumn()).arg(folder),
                nullptr, error);
        },
        error);
}

QString CxFolderMoves::MoveRefusalText(CxFolderRefusal refusal) {
    switch (refusal) {
    case CxFolderRefusal::ChangedMeanwhile:
        return Tr(QStringLiteral("Эти записи изменили или удалили в другом окне или на другом "
                                 "компьютере, пока вы выбирали папку. Они не перемещены: "
                                 "посмотрите, что в них теперь, и переместите их снова."),
                  "msgMoveChangedMeanwhile");
    case CxFolderRefusal::TargetGone:
        return Tr(QStringLiteral("Папку, в которую вы перемещали записи, удалили в другом окне "
                                 "или на другом компьютере. Записи не перемещены."),
                  "msgMoveTargetGone");
    case CxFolderRefusal::IntoItself:
        return Tr(QStringLiteral("Папку нельзя переместить в неё саму или в папку внутри неё. "
                                 "Записи не перемещены."),
                  "msgMoveIntoItself");
    // None and InUse have no fixed text here; the text for InUse is built in DeleteFolder from the
    // reason IsSafeToDelete gives.
    default:
        return QString();
    }
}

QString CxFolderMoves::DeleteRefusalText(CxFolderRefusal refusal) {
    // Only ChangedMeanwhile has a fixed text for a delete; every other refusal gives an empty
    // text.
    if (refusal != CxFolderRefusal::ChangedMeanwhile)
        return QString();
    return Tr(QStringLiteral("Эту папку или записи в ней изменили в другом окне или на другом "
                             "компьютере, пока вы отвечали на вопрос. Папка не удалена: "
                             "посмотрите, что в ней теперь, и удалите её снова."),
              "msgFolderChangedBeforeDelete");
}
