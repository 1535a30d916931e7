/*
 * Fills a CAgeGroups set from one of two sources: the age-group list of the current
 * configuration's language, or fixed lower bounds plus two further groups at 60 and 100. Each
 * source finishes with ReformatTitles.
 */
#include "visits_age_groups.h"

#include "framework/core/translation.h"
#include "model/config/configuration.h"

namespace {
constexpr CxTr Tr("CKeldaAgeGroups2::CKeldaAgeGroups2");
} // namespace

void FillConfiguredAgeGroups(CAgeGroups& groups) {
    xConfiguration* config = CurrentConfiguration();
    // Without a configuration the set is left as it was, and ReformatTitles is not called either.
    if (!config)
        return;
    const xAgeGroup& list = config->GetCurrentLanguage()->AgeGroup;
    POSITION pos = list.InitScan_sEnum2();
    while (list.ScanNext_sEnum2(pos)) {
        const sAgeGroup* item = list.Current(pos);
        // An entry with an empty name gets the "%d-%d" title template, the same one the fixed
        // groups use.
        groups.Add(item->nCode, item->cName.isEmpty() ? QStringLiteral("%d-%d") : item->cName);
    }
    groups.ReformatTitles();
}

void FillFixedAgeGroups(CAgeGroups& groups) {
    for (long lower : {0, 10, 14, 18, 20, 25, 30, 35, 40, 45, 50})
        groups.Add(lower, QStringLiteral("%d-%d"));
    groups.Add(60, Tr("%d и старше"));
    groups.Add(100, Tr("Возраст не определен"));
    groups.ReformatTitles();
}
