/*
 * Binds a report field to a query result and reads the current row's columns by position. Bind
 * fixes the column and the row seen, and IsNewRow tells subclasses when a fetch has moved on, so
 * they can refresh their cached values.
 */
#include "rep_field.h"

#include "framework/core/sql_result.h"
#include "rep_base_data.h"

void CRepField::Bind(CxResult* result) {
    m_pResult = result;
    // The row that is current at bind time counts as already seen, so IsNewRow answers false until
    // the next fetch.
    m_nFetchID = result ? result->GetFetchID() : -1;
    const QString name = GetFieldName();
    m_nColumn = name.isEmpty() ? 0 : ColumnPos(name);
}

int CRepField::ColumnPos(const QString& name) const {
    if (!m_pResult)
        return -1;
    // An exact name match is tried first; only when that fails are the names scanned without
    // regard to letter case.
    const int exact = m_pResult->FieldPos(name, 1);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_pResult->FieldsCount(); ++i)
        if (m_pResult->FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

long CRepField::ColumnLong(long pos) const {
    if (!m_pResult || pos < 0 || !m_pResult->isFetched())
        return 0;
    return m_pResult->LFieldValue(int(pos));
}

QString CRepField::ColumnText(long pos) const {
    if (!m_pResult || pos < 0 || !m_pResult->isFetched())
        return QString();
    return m_pResult->SFieldValue(int(pos));
}

bool CRepField::IsNewRow() {
    if (!m_pResult)
        return false;
    const qint64 id = m_pResult->GetFetchID();
    if (id == m_nFetchID)
        return false;
    m_nFetchID = id;
    return true;
}

QString CRepField::GetWarning(CRepBaseData* run) {
    const QString text = WarningText();
    if (text.isEmpty() || !run)
        return QString();
    return QStringLiteral("<sup>") + run->AddFootnote(text) + QStringLiteral("</sup>");
}
