/*
 * Fills the age groups that clients are classified by: either from the configuration or from a
 * fixed set.
 */
#include "kelda_age_groups.h"

#include "framework/core/translation.h"
#include "model/config/configuration.h"

CKeldaAgeGroups::CKeldaAgeGroups() {
    xConfiguration* config = CurrentConfiguration();
    xLanguage* language = config ? config->GetCurrentLanguage() : nullptr;
    if (language) {
        POSITION pos = language->AgeGroup.InitScan_sEnum2();
        while (language->AgeGroup.ScanNext_sEnum2(pos)) {
            const sAgeGroup* item = language->AgeGroup.Current(pos);
            // An item without a name gets the range pattern "%d-%d". ReformatTitles runs even when
            // no configuration added any group.
            Add(item->nCode, item->cName.isEmpty() ? QStringLiteral("%d-%d") : item->cName);
        }
    }
    ReformatTitles();
}

CKeldaAgeGroups2::CKeldaAgeGroups2() {
    const QString context = QStringLiteral("CKeldaAgeGroups2::CKeldaAgeGroups2");
    const QString range = CxTr()("%d-%d", context);
    // Fixed lower bounds: eleven ranges from 0 up to 50, then 60 and older, and 100 for an age
    // that cannot be determined.
    for (long lower : {0, 10, 14, 18, 20, 25, 30, 35, 40, 45, 50})
        Add(lower, range);
    Add(60, CxTr()("%d и старше", context));
    Add(100, CxTr()("Возраст не определен", context));
    ReformatTitles();
}
