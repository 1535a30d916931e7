/*
 * Turns per-field search criteria into one SQL condition for a list's table. Every setter either
 * replaces the field's criterion through Put or drops it on an empty value, so each field has at
 * most one criterion. BuildCondition asks Condition for each criterion's SQL, wraps it in
 * parentheses and joins them all with AND. Texts become escaped LIKE patterns, number and date
 * bounds become comparisons, and enumeration choices become an equality on the stored code; a
 * number bound that cannot be read makes the whole condition 1=0.
 */
#include "sql_search_filter.h"

#include "framework/core/enums/enum2.h"
#include "framework/core/table/cx_table.h"
#include "framework/core/table/safe_sql.h"

#include <QLocale>

namespace {
// The value of a number bound, the decimal comma accepted as users type it.
bool ParseNumber(const QString& text, double* value) {
    QString t = text.trimmed();
    // A typed "1,5" reads as 1.5, and since the next line drops plain blanks, "1 200" reads as
    // 1200; the C locale then parses the dot whatever the system's locale.
    t.replace(u',', u'.');
    t.remove(u' ');
    bool ok = false;
    *value = QLocale::c().toDouble(t, &ok);
    return ok;
}

// A LIKE pattern for "contains": the user's %, _ and backslash match
// themselves.
QString ContainsPattern(const QString& text) {
    // Each user %, _ or backslash gets a backslash before it, and the whole is wrapped in %: "a_b"
    // becomes "%a\_b%", which matches only a literal underscore.
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// The stored code of an enumeration field, not its text form.
QString CodeSQL(const CxTable* table, const CxField* field) {
    return field->IsPlainColumn() ? table->GetAlias() + u'.' + field->GetColumn()
                                  : table->ExpandSQL(field->GetColumn());
}
} // namespace

CxSQLSearchFilter::Kind CxSQLSearchFilter::KindOf(const CxField* field) {
    if (!field || field->GetFlags() & (FF_HIDDEN | FF_FOLDERMARK | FF_PARENT))
        return Kind::None;
    // A bit-set enumeration is never a Choice, because one code equality cannot match values that
    // combine several items; such a field falls through to the checks below. The Choice check
    // comes first so that an integer-coded enumeration is not taken for a Number.
    if (field->GetEnum() && field->GetFlags() & (FF_ENUM | FF_ENUMTEXT) &&
        !field->GetEnum()->IsBitSet())
        return Kind::Choice;
    if (field->Is(FF_DATE))
        return Kind::Date;
    if (field->GetFlags() & (FF_INT | FF_REAL))
        return Kind::Number;
    if (field->Is(FF_TEXT))
        return Kind::Text;
    return Kind::None;
}

bool CxSQLSearchFilter::IsBadNumber(const QString& text) {
    double value = 0;
    // A blank bound is open, not bad; only a non-blank text that ParseNumber refuses counts.
    return !text.trimmed().isEmpty() && !ParseNumber(text, &value);
}

void CxSQLSearchFilter::Put(const Criterion& criterion) {
    // Clearing first keeps at most one criterion per field; setting a field again replaces its
    // criterion and moves it to the end.
    Clear(criterion.field);
    m_criteria.append(criterion);
}

void CxSQLSearchFilter::Clear(const CxField* field) {
    m_criteria.removeIf([field](const Criterion& c) { return c.field == field; });
}

void CxSQLSearchFilter::SetText(const CxField* field, const QString& text) {
    if (text.trimmed().isEmpty())
        return Clear(field);
    Criterion c;
    c.field = field;
    c.kind = Kind::Text;
    c.text = text.trimmed();
    Put(c);
}

void CxSQLSearchFilter::SetNumberRange(const CxField* field, const QString& from,
                                       const QString& to) {
    // One blank bound leaves that side open: Condition writes a comparison only for a non-empty
    // bound, so from "5" with a blank to gives value>=5 alone.
    if (from.trimmed().isEmpty() && to.trimmed().isEmpty())
        return Clear(field);
    Criterion c;
    c.field = field;
    c.kind = Kind::Number;
    c.from = from.trimmed();
    c.to = to.trimmed();
    Put(c);
}

void CxSQLSearchFilter::SetDateRange(const CxField* field, const QDate& from, const QDate& to) {
    if (!from.isValid() && !to.isValid())
        return Clear(field);
    Criterion c;
    c.field = field;
    c.kind = Kind::Date;
    c.fromDate = from;
    c.toDate = to;
    Put(c);
}

void CxSQLSearchFilter::SetChoice(const CxField* field, qint64 code) {
    if (code < 0)
        return Clear(field);
    Criterion c;
    c.field = field;
    c.kind = Kind::Choice;
    c.code = code;
    Put(c);
}

// ok is only ever set to false here, so the caller starts it at true and one bad bound in any
// criterion is remembered.
QString CxSQLSearchFilter::Condition(const CxTable* table, const Criterion& c, bool* ok) const {
    QStringList parts;
    switch (c.kind) {
    case Kind::Text:
        return table->GetFieldSQL(c.field) + QStringLiteral(" LIKE ") +
               SafeSQL(ContainsPattern(c.text));
    case Kind::Number: {
        const QString value = table->GetFieldSQL(c.field);
        double number = 0;
        if (!c.from.isEmpty()) {
            if (!ParseNumber(c.from, &number))
                *ok = false;
            // Seventeen significant digits print a double so that it reads back as the same value:
            // 1.5 gives "1.5" and 0.1 gives "0.10000000000000001".
            parts << value + QStringLiteral(">=") + QString::number(number, 'g', 17);
        }
        if (!c.to.isEmpty()) {
            if (!ParseNumber(c.to, &number))
                *ok = false;
            parts << value + QStringLiteral("<=") + QString::number(number, 'g', 17);
        }
        break;
    }
    case Kind::Date: {
        const QString value = table->GetFieldSQL(c.field);
        // The upper bound takes the whole day, for columns that keep a time.
        if (c.fromDate.isValid())
            parts << value + QStringLiteral(">='") + c.fromDate.toString(Qt::ISODate) + u'\'';
        // A to-date of day D becomes value < D+1, which matches any time of day on D itself.
        if (c.toDate.isValid())
            parts << value + QStringLiteral("<'") + c.toDate.addDays(1).toString(Qt::ISODate) +
                         u'\'';
        break;
    }
    case Kind::Choice:
        return CodeSQL(table, c.field) + u'=' + QString::number(c.code);
    case Kind::None:
        break;
    }
    // Both bounds of a range join with AND; a None criterion, or one with no bounds, gives an
    // empty string, which BuildCondition drops.
    return parts.join(QStringLiteral(" AND "));
}

QString CxSQLSearchFilter::BuildCondition(const CxTable* table) const {
    if (!m_active || m_criteria.isEmpty() || !table)
        return QString();
    QStringList parts;
    bool ok = true;
    for (const Criterion& c : m_criteria) {
        const QString condition = Condition(table, c, &ok);
        if (!condition.isEmpty())
            parts << u'(' + condition + u')';
    }
    // A bound that says no number matches nothing rather than everything.
    if (!ok)
        return QStringLiteral("1=0");
    return parts.join(QStringLiteral(" AND "));
}
