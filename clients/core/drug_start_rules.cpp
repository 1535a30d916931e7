#include "drug_start_rules.h"

#include <algorithm>
#include <climits>

namespace {
constexpr char kContext[] = "CDClientsDrugsSub::DoDataExchange";

// "Ошибочное значение" under the field's name, and why: the year has not
// come, or lies more than 99 years back, or the text is no number.
CRuleVerdict Refusal(const QString& why) {
    CRuleVerdict v = CRuleVerdict::Refuse(
        EClientField::DrugStart,
        ClientRuleText("Ошибочное значение", kContext) + QStringLiteral(": ") + why, QString());
    v.title = ClientRuleText("Год начала употребления наркотиков", kContext);
    return v;
}

QString WhatToType(int currentYear) {
    return ClientRuleText("Введите год начала употребления (от %1 до %2) или число лет "
                          "употребления (от 0 до 99).",
                          kContext)
        .arg(currentYear - 99)
        .arg(currentYear);
}
} // namespace

CDrugStart ParseDrugStart(const QString& text, int currentYear) {
    CDrugStart start;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return start;
    start.empty = false;
    bool ok = false;
    const int n = trimmed.toInt(&ok);
    if (!ok) {
        start.verdict = Refusal(ClientRuleText("«%1» — не число.", kContext).arg(trimmed) + u' ' +
                                WhatToType(currentYear));
        return start;
    }
    start.isNumber = true;
    // Computed wide: a typed number may be anything an int holds.
    const long long startYear = n <= 99 ? qint64(currentYear) - n : n;
    const long long years = currentYear - startYear;
    start.startYear = int(std::clamp<long long>(startYear, INT_MIN, INT_MAX));
    start.yearsOfUse = int(std::clamp<long long>(years, INT_MIN, INT_MAX));
    if (n < 0)
        start.verdict = Refusal(ClientRuleText("число лет употребления не может быть "
                                               "отрицательным.",
                                               kContext) +
                                u' ' + WhatToType(currentYear));
    else if (start.yearsOfUse < 0)
        start.verdict =
            Refusal(ClientRuleText("%1 год еще не наступил.", kContext).arg(start.startYear) +
                    u' ' + WhatToType(currentYear));
    else if (start.yearsOfUse > 99)
        start.verdict = Refusal(
            ClientRuleText("%1 год был больше 99 лет назад.", kContext).arg(start.startYear) +
            u' ' + WhatToType(currentYear));
    return start;
}

QString DrugStartLabel(const CDrugStart& start) {
    if (start.empty || !start.isNumber)
        return QString();
    // A year the field refuses is shown with why, not with a count of years
    // below 0 or above 99.
    if (!start.verdict.ok)
        return start.yearsOfUse < 0
                   ? ClientRuleText("%1 год (еще не наступил)", "CDClientsDrugsSub::OnEnChangeEdit")
                         .arg(start.startYear)
                   : ClientRuleText("%1 год (больше 99 лет назад)",
                                    "CDClientsDrugsSub::OnEnChangeEdit")
                         .arg(start.startYear);
    // The translated format keeps its two "%d": the start year, then the years.
    QString text = ClientRuleText("%d год (%d)", "CDClientsDrugsSub::OnEnChangeEdit");
    for (const int value : {start.startYear, start.yearsOfUse}) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(value));
    }
    return text;
}
