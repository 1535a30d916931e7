/*
 * Holds the vulnerable-group rules of a client: the main groups offered for choice, the merge of
 * additional groups chosen on the form into the stored bits, and the checks that refuse a female
 * MSM or a forbidden mix of main groups.
 */
#include "vulnerable_group_rules.h"

#include "client_code_rules.h"

const QList<int>& MainGroupChoices() {
    static const QList<int> choices{kGroupIDU, kGroupWCS, kGroupMSM, kGroupPRIS, 0x400,
                                    0x1000,    0x4000,    0x8000,    0x200000};
    return choices;
}

// Bits outside kShownAdditionalGroups keep their stored value, and bits inside it take the chosen
// value. With a mask of 0x0F, stored 0x31 and chosen 0x02 give 0x32.
int MergeAdditionalGroups(int stored, int chosen) {
    return (stored & ~kShownAdditionalGroups) | (chosen & kShownAdditionalGroups);
}

CRuleVerdict CheckVulnerableGroups(int mainGroup, int additionalGroups, int sex) {
    if (((mainGroup | additionalGroups) & kGroupMSM) && sex == kSexFemale)
        return CRuleVerdict::Refuse(
            EClientField::GroupMsm,
            ClientRuleText("МСМ не может быть женщиной", "msgMSMCantBeAWoman"),
            QStringLiteral("msgMSMCantBeAWoman"));
    auto both = [&](int bits) { return (mainGroup & bits) == bits; };
    // Any two of WCS, MSM and PRIS together are refused, and so is SOZ or OTH with any other bit
    // set.
    const bool exclusive = both(kGroupWCS | kGroupMSM) || both(kGroupWCS | kGroupPRIS) ||
                           both(kGroupMSM | kGroupPRIS) ||
                           ((mainGroup & kGroupSOZ) && mainGroup != kGroupSOZ) ||
                           ((mainGroup & kGroupOTH) && mainGroup != kGroupOTH);
    if (exclusive)
        return CRuleVerdict::Refuse(EClientField::GroupCombination,
                                    ClientRuleText("Такое сочетание уязвимых групп недопустимо",
                                                   "CDClientBaseChangesSub::DoDataExchange"),
                                    QString());
    return CRuleVerdict();
}
