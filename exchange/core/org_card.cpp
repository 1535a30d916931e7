/*
 * Loads and saves the organization card, one text fact per configured field of orginf, and answers
 * the questions the organization list asks. The own card is row 0, the only one Save writes; Load
 * takes a fingerprint of that row and Save checks it inside a transaction, so a change made
 * meanwhile is refused rather than overwritten. Load must come before Save: it fills the facts,
 * the new-card flag and the fingerprint that Save uses.
 */
#include "org_card.h"

#include "framework/core/app/record_commands.h"
#include "framework/core/record/column_limits.h"
#include "framework/core/sql_writes.h"

#include "framework/core/enums/enum2.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/translation.h"
#include "model/enums/directory_enums.h"
#include "model/tables/table_set.h"

namespace {
// The rows the fingerprint covers: only orginf row 0, the own card.
const QList<CxGuardedRows>& OwnCardRows() {
    static const QList<CxGuardedRows> rows{
        CxGuardedRows{QStringLiteral("orginf"), QStringLiteral("ROWID=0"), {}}};
    return rows;
}
} // namespace

// Only orgId 0 is guarded. A missing row 0 gives a new card with empty values, but any other
// missing id is an error. The facts follow the order of the configured field list, and each value
// is read from the column of the same name.
bool COrgInfoCard::Load(CxSQL* sql, QString* error, qint64 orgId) {
    m_orgId = orgId;
    // The fingerprint first: a change arriving while the card is read makes
    // its save refuse rather than overwrite it.
    if (orgId == 0 && !m_guard.Take(sql, OwnCardRows(), error))
        return false;
    CxResult res =
        sql->Execute(QStringLiteral("SELECT * FROM orginf WHERE orginf.ROWID=%1").arg(orgId));
    if (!res.isValid()) {
        if (error)
            *error = DescribeSQLError(res.Error());
        return false;
    }
    m_new = !res.FetchRow();
    if (m_new && orgId != 0) {
        if (error)
            *error = CxTr()("Этой организации больше нет в базе данных: ее удалили, пока был "
                            "открыт список организаций.",
                            "COrgInfoCard::Load");
        return false;
    }
    m_facts.clear();
    const xOrgInfoFields* fields = g_pOrgInfoFields.Get();
    POSITION pos = fields->InitScan_sEnum2();
    while (fields->ScanNext_sEnum2(pos)) {
        const sEnum2* item = fields->Current_sEnum2(pos);
        COrgFact fact;
        fact.column = item->GetName();
        fact.caption = item->GetText();
        if (!m_new)
            fact.value = res.SFieldValue(res.FieldPos(fact.column, 1));
        m_facts << fact;
    }
    m_merged = false;
    m_mergedOn = QDate();
    // Only another organization's cOrgID fact is looked up for a merge; a failed lookup fails the
    // whole load, though the facts are already filled.
    for (const COrgFact& fact : std::as_const(m_facts))
        if (orgId != 0 && fact.column.compare(QLatin1String("cOrgID"), Qt::CaseInsensitive) == 0 &&
            !CSQLImportWizard::MergedOn(sql, fact.value, &m_merged, &m_mergedOn, error))
            return false;
    return true;
}

// Length limits are checked first and refused by the field's caption; then any card other than row
// 0 is refused, so only the own card is ever written.
bool COrgInfoCard::Save(CxSQL* sql, QString* error) {
    QStringList columns, values, assignments;
    // A value longer than its column is refused by its caption before any
    // statement: the server would cut it.
    const CxColumnLimits limits = CxColumnLimits::Of(sql, QStringLiteral("orginf"));
    for (const COrgFact& fact : m_facts) {
        QString refusal;
        if (!limits.Fits(fact.column, fact.value, &refusal, fact.caption)) {
            if (error)
                *error = refusal;
            return false;
        }
    }
    for (const COrgFact& fact : m_facts) {
        columns << SafeSQLName(fact.column);
        values << SafeSQL(fact.value);
        assignments << SafeSQLName(fact.column) + u'=' + SafeSQL(fact.value);
    }
    // Cleared before every refusal, so it stays true only after a save refused because row 0
    // changed since it was read.
    m_changedMeanwhile = false;
    if (m_orgId != 0) {
        if (error)
            *error = CxTr()("Сведения другой организации изменяет только она сама; они приходят "
                            "с ее пакетами обмена.",
                            "COrgInfoCard::Save");
        return false;
    }
    CxResult res;
    const CxSQLWrites writes(sql, {QStringLiteral("orginf")});
    CxSQLTransaction transaction(sql);
    if (transaction.IsOpen()) {
        // Row 0 as the card read it, locked to the end of the save.
        bool unchanged = true;
        QString why;
        if (!m_guard.CheckUnchanged(sql, &unchanged, &why) || !unchanged) {
            // Set only when the check ran without error text, meaning the row really differs; an
            // error during the check leaves it false.
            m_changedMeanwhile = why.isEmpty();
            if (error)
                *error = why.isEmpty() ? CxRowsFingerprint::ChangedMeanwhileText() : why;
            transaction.Rollback(error);
            return false;
        }
        // Whether row 0 exists now decides between UPDATE and INSERT.
        res = sql->Execute(QStringLiteral("SELECT ROWID FROM orginf WHERE ROWID=0 FOR UPDATE"));
        if (res.isValid()) {
            const bool exists = res.FetchRow();
            res =
                sql->Execute(exists ? QStringLiteral("UPDATE orginf SET %1 WHERE ROWID=0")
                                          .arg(assignments.join(u','))
                                    : QStringLiteral("INSERT INTO orginf (ROWID,%1) VALUES (0,%2)")
                                          .arg(columns.join(u','), values.join(u',')));
        }
        // The next save starts from what this one stored.
        CxRowsFingerprint stored;
        // The new fingerprint is taken inside the transaction, after the write and before the
        // commit, so it matches what is stored; if it cannot be taken, the save is rolled back.
        if (res.isValid() && !stored.Take(sql, OwnCardRows(), &why)) {
            if (error)
                *error = why;
            transaction.Rollback(error);
            return false;
        }
        // The card becomes not new and takes the new fingerprint only after a successful commit; a
        // failed commit keeps the old ones.
        if (res.isValid() && transaction.Commit()) {
            m_new = false;
            m_guard = stored;
            return true;
        }
        // The statement's own error when it set one; otherwise the connection's, as for a failed
        // commit.
        if (error)
            *error = res.Error().isSet() ? DescribeSQLError(res.Error()) : sql->GetSqlErrorString();
        transaction.Rollback(error);
        return false;
    }
    // No transaction could be opened, so nothing was written.
    if (error)
        *error = sql->GetSqlErrorString();
    return false;
}

// Empty when the orginf table descriptor is not loaded.
QString OrgListSelect() {
    const CxTable_OrgInf* table = g_pOrgInfTable;
    if (!table)
        return QString();
    CxSelectOptions options;
    options.fields = {table->m_ROWID, table->m_cOrgID,  table->m_cOrgName, table->m_cPrjName,
                      table->m_cCity, table->m_cRegion, table->m_cSogName};
    return table->BuildSelect(options);
}

// For example, with the own card selected (id 0) edit and the second card command are enabled but
// delete is not, since delete needs an id of 1 or more; a negative id disables all three. New is
// enabled only while row 0 is missing, and an unknown command is always disabled.
bool OrgListCommandEnabled(int command, qint64 selectedId, bool ownCardExists) {
    switch (command) {
    case ID_RECORD_EDIT:
        return selectedId >= 0;
    case kOrgCmdOpenCard2:
        return selectedId == 0;
    case ID_RECORD_NEW:
        return !ownCardExists;
    case ID_RECORD_DELETE:
        return selectedId >= 1;
    case kOrgCmdSearchPanel:
        return true;
    default:
        return false;
    }
}

// exists is written only when the query succeeds; on failure it is left as it was.
bool OwnOrgCardExists(CxSQL* sql, bool* exists, QString* error) {
    CxResult res = sql->Execute(QStringLiteral("SELECT ROWID FROM orginf WHERE ROWID=0"));
    if (!res.isValid()) {
        if (error)
            *error = DescribeSQLError(res.Error());
        return false;
    }
    *exists = res.FetchRow();
    return true;
}
