#pragma once
// What a rule of the client register answers: the refusal record over the
// register's fields.
#include "framework/core/translation.h"
#include "framework/core/verdict.h"

#include <QString>

// The fields a refusal can point at.
enum class EClientField {
    None,
    ClientCode,          // the client-code edit of the base data tab
    BirthYear,           // the birth-year edit of the base data tab
    GroupMsm,            // the MSM check box of a vulnerable-groups page
    GroupCombination,    // the first check box (IDU) of a vulnerable-groups page
    DrugStart,           // the drug-use start edit of a drug-use page
    HealthStatus,        // the "Знает, -" cell of a health grid row
    HealthTreatmentYear, // the treatment-year cell of a health grid row
    PageDate,            // the date of a dated history page
};

using CRuleVerdict = CxVerdict<EClientField>;

// A message in the user's language: the default Russian text and its message
// key, or the "Class::Method" context of texts that have no key.
inline constexpr CxTr ClientRuleText;
