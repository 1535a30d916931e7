/*
 * Builds a SELECT or DELETE for one table from what callers add, then runs it on the given
 * connection or, when none was given, the base connection. Callers first add fields and
 * expressions with the ASel calls and conditions with the AWhere calls, then build or execute.
 * Every WHERE condition gathers into m_where. A missing field or a literal that does not fit its
 * field clears m_valid. After that, both builders return an empty statement, so ExecSelect returns
 * an empty result and ExecDelete returns false.
 */
#include "executer.h"

#include "framework/core/sql_connection.h"
#include "framework/core/sql_writes.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/safe_sql.h"

// Integer fields take only a whole number, which is re-printed: " 42 " gives "42", while "4x"
// gives an empty text with *ok false. Every other value goes through SafeSQL.
QString SQLFieldLiteral(const CxField* field, const QString& value, bool* ok) {
    if (ok)
        *ok = true;
    if (field && (field->GetFlags() & FF_INT)) {
        bool isNumber = false;
        const qint64 number = value.trimmed().toLongLong(&isNumber);
        if (!isNumber) {
            if (ok)
                *ok = false;
            return QString();
        }
        return QString::number(number);
    }
    return SafeSQL(value);
}

CxExecuter::CxExecuter(CxTable* table, CxSQL* sql) : m_table(table), m_sql(sql) {}

void CxExecuter::ASel(const CxField* field) {
    if (field)
        m_fields << field;
}

void CxExecuter::ASel(const QString& expression) {
    m_expressions << expression;
}

// Appends to what ASel already added, so a field chosen before is listed twice.
void CxExecuter::ASelAll() {
    if (m_table)
        for (const CxField* f : m_table->GetFields())
            m_fields << f;
}

void CxExecuter::ASelByFlags(quint32 flags) {
    if (m_table)
        for (const CxField* f : m_table->GetFields())
            if (f->Is(flags))
                m_fields << f;
}

// The first condition is wrapped as "(a=1)"; each later one adds its trimmed, upper-cased joiner,
// so " or " then "b=2" gives "(a=1) OR (b=2)". Earlier conditions are not regrouped, so mixed
// joiners follow SQL precedence.
void CxExecuter::AWhere(const QString& condition, const QString& joiner) {
    if (condition.trimmed().isEmpty())
        return;
    if (m_where.isEmpty())
        m_where = u'(' + condition + u')';
    else
        m_where += u' ' + joiner.trimmed().toUpper() + QStringLiteral(" (") + condition + u')';
}

void CxExecuter::AWhereField(const CxField* field, const QString& op, const QString& value,
                             const QString& joiner) {
    // Nothing here sets m_valid back, so one bad condition spoils every later build.
    if (!field || !m_table) {
        m_valid = false;
        return;
    }
    bool ok = false;
    const QString literal = SQLFieldLiteral(field, value, &ok);
    if (!ok) {
        m_valid = false;
        return;
    }
    AWhere(m_table->GetFieldSQL(field) + op + literal, joiner);
}

void CxExecuter::AWhereField(quint32 flags, const QString& op, const QString& value,
                             const QString& joiner) {
    AWhereField(m_table ? m_table->FindFieldByFlags(flags) : nullptr, op, value, joiner);
}

QString CxExecuter::BuildSelect() const {
    if (!m_table || !m_valid)
        return QString();
    CxSelectOptions options;
    options.fields = m_fields;
    options.expressions = m_expressions;
    // Nothing selected means every field of the table.
    if (m_fields.isEmpty() && m_expressions.isEmpty())
        for (const CxField* f : m_table->GetFields())
            options.fields << f;
    options.where = m_where;
    options.groupBy = m_group;
    options.orderBy = m_order;
    // Only m_order orders the rows; the table's default order is left out.
    options.defaultOrder = false;
    options.limit = m_limit;
    return m_table->BuildSelect(options);
}

QString CxExecuter::BuildDelete() const {
    // With no condition no DELETE is built, so every row of the table can never be removed by this
    // call. The table's own filter is ANDed in front of the expanded condition.
    if (!m_table || !m_valid || m_where.isEmpty())
        return QString();
    const QString alias = m_table->GetAlias();
    QString condition = m_table->ExpandSQL(m_where);
    const QString filter = m_table->GetFilterSQL();
    if (!filter.isEmpty())
        condition = u'(' + filter + QStringLiteral(") AND (") + condition + u')';
    // A delete names its table without an alias, so {TABLE} is the table.
    return QStringLiteral("DELETE FROM ") + m_table->GetSQLTable() + QStringLiteral(" WHERE ") +
           condition;
}

CxResult CxExecuter::ExecSelect() {
    CxSQL* sql = m_sql ? m_sql : g_pBaseSQLConnection.get();
    const QString statement = BuildSelect();
    if (!sql || statement.isEmpty())
        return CxResult();
    return sql->Execute(statement);
}

bool CxExecuter::ExecDelete(CxSQLError* error) {
    CxSQL* sql = m_sql ? m_sql : g_pBaseSQLConnection.get();
    const QString statement = BuildDelete();
    if (!sql || statement.isEmpty())
        return false;
    // Held for the duration of the statement, naming the table the DELETE writes.
    const CxSQLWrites writes(sql, {m_table->GetSQLTable()});
    CxResult res = sql->Execute(statement);
    // *error is set only on failure and only when a pointer was passed.
    if (!res.isValid() && error)
        *error = res.Error();
    return res.isValid();
}
