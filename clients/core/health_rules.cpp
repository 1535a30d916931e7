/*
 * Turns the rows of a health grid into stored rows whose status is a set of bit flags, and back.
 * BuildHealthRows checks the rows in order and stops at the first refusal, which carries that
 * row's index. HealthGridRow rebuilds a grid row from stored values for display.
 */
#include "health_rules.h"

const QList<int>& HealthDiseases() {
    static const QList<int> diseases{kDiseaseHivAids, 2, 3, 4, 5};
    return diseases;
}

CRuleVerdict BuildHealthRows(const QList<CHealthGridRow>& grid, QList<CHealthRow>* rows) {
    rows->clear();
    for (int i = 0; i < grid.size(); ++i) {
        const CHealthGridRow& cell = grid[i];
        CHealthRow row;
        row.disease = cell.disease;
        if (cell.testedEver)
            row.status |= kHealthTestedEver;
        if (cell.tested6Months)
            row.status |= kHealthTested6Months;
        if (cell.knowsNegative)
            row.status |= kHealthKnowsNegative;
        if (cell.knowsPositive)
            row.status |= kHealthKnowsPositive;
        // Knowing either result implies a test, so a row with only the positive box ticked is
        // stored as KnowsPositive | TestedEver.
        if (row.status & (kHealthKnowsPositive | kHealthKnowsNegative))
            row.status |= kHealthTestedEver;
        if ((row.status & kHealthKnowsPositive) && (row.status & kHealthKnowsNegative)) {
            // The list is cleared on every refusal, so the caller never gets a partial list.
            rows->clear();
            return CRuleVerdict::Refuse(
                EClientField::HealthStatus,
                ClientRuleText("Нельзя отмечать оба статуса", "CDClientsHealth::DoDataExchange"),
                QString(), i);
        }

        const QString yearText = cell.treatmentYear.trimmed();
        bool number = true;
        // An empty cell stands for no year (0). Text that is not a number leaves number false and
        // is refused below, whatever the disease.
        row.treatmentYear = yearText.isEmpty() ? 0 : yearText.toInt(&number);
        const bool positive = row.status & kHealthKnowsPositive;
        CRuleVerdict refusal;
        // The 1900–2100 range and the positive-only rule apply only to the HIV/AIDS row; other
        // diseases accept any whole number.
        if (!number || (cell.disease == kDiseaseHivAids && positive && row.treatmentYear != 0 &&
                        (row.treatmentYear < 1900 || row.treatmentYear > 2100)))
            refusal = CRuleVerdict::Refuse(
                EClientField::HealthTreatmentYear,
                ClientRuleText("Ошибка в значении", "msgInvalidBirthYearCheck"),
                QStringLiteral("msgInvalidBirthYearCheck"), i);
        else if (cell.disease == kDiseaseHivAids && !positive && row.treatmentYear != 0)
            refusal = CRuleVerdict::Refuse(
                EClientField::HealthTreatmentYear,
                ClientRuleText("Это поле заполняется, только для клиентов, которые имеют "
                               "позитивный статус",
                               "msgYearFilledWhenNotPositiv"),
                QStringLiteral("msgYearFilledWhenNotPositiv"), i);
        if (!refusal.ok) {
            rows->clear();
            return refusal;
        }
        rows->append(row);
    }
    return CRuleVerdict();
}

CHealthGridRow HealthGridRow(int disease, int status, int treatmentYear) {
    CHealthGridRow row;
    row.disease = disease;
    row.testedEver = status & kHealthTestedEver;
    row.tested6Months = status & kHealthTested6Months;
    row.knowsNegative = status & kHealthKnowsNegative;
    row.knowsPositive = status & kHealthKnowsPositive;
    // A year of 0 becomes the text "0", which BuildHealthRows reads back as 0.
    row.treatmentYear = QString::number(treatmentYear);
    return row;
}
