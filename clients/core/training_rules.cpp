/*
 * Supplies the rules behind a training's participant list, all keyed by the audience type forType.
 * Clients and social workers are picked from existing rows. Every other type picks free names from
 * strtoid in the group TrainingAudienceGroup gives it, and new names can be added there.
 * SetupTrainingParticipants applies the lookup, group and auto-add setting to a list editor. The
 * remaining helpers build the rows guarded while a training is edited, the HTML line that reports
 * unknown and repeated names, and the people count taken from the list.
 */
#include "training_rules.h"

#include "rule_verdict.h"

#include "framework/core/strings/cx_string.h"

#include <QStringList>

namespace {
// The longest free name strtoid.cStr holds.
constexpr int kFreeNameLength = 254;
} // namespace

// Clients and workers have no free-name group (-1). Types 3 to 8 are their own group, so 5 gives
// 5. Any other type, for example 12, falls into kAudienceGroupOther. The two audience checks come
// first, so they win even if those constants fall in 3..8.
int TrainingAudienceGroup(int forType) {
    if (forType == kAudienceClients || forType == kAudienceWorkers)
        return -1;
    if (forType >= 3 && forType <= 8)
        return forType;
    return kAudienceGroupOther;
}

// Only the free-name audiences may add unknown names; for clients and workers every entry must
// match an existing row.
bool TrainingAudienceAutoAdd(int forType) {
    return forType != kAudienceClients && forType != kAudienceWorkers;
}

QString TrainingParticipantsLabel(int forType) {
    if (forType == kAudienceClients)
        return ClientRuleText("Коды клиентов:", "msgClientsCode");
    if (forType == kAudienceWorkers)
        return ClientRuleText("Фамилии социальных работников:", "msgSocWorkersFIO");
    return ClientRuleText("Фамилии:", "msgOtherFIO");
}

CEditListLookup TrainingParticipantLookup(int forType) {
    CEditListLookup lookup;
    if (forType == kAudienceClients) {
        // Folder rows of clientdata carry a folder name in the code column.
        lookup.table = QStringLiteral("clientdata");
        lookup.textColumn = QStringLiteral("cClientCode");
        lookup.filter = QStringLiteral("bIsFolder=0");
        lookup.blanksSeparate = true;
    } else if (forType == kAudienceWorkers) {
        lookup.table = QStringLiteral("dir");
        lookup.textColumn = QStringLiteral("cString");
        lookup.filter = QStringLiteral("nDirType=2 AND bIsFolder=0");
    } else {
        // Free names are looked up within the audience's group: forType 4 gives the filter
        // "nGroupID=4". Rows with a nonzero nRegionDataID are preferred, a name added here gets
        // nRegionDataID 0, and its length is capped at the width of cStr.
        lookup.table = QStringLiteral("strtoid");
        lookup.textColumn = QStringLiteral("cStr");
        lookup.filter =
            QStringLiteral("nGroupID=") + QString::number(TrainingAudienceGroup(forType));
        lookup.preference = QStringLiteral("(nRegionDataID<>0)");
        lookup.groupColumn = QStringLiteral("nGroupID");
        lookup.addValues = {{QStringLiteral("nRegionDataID"), QStringLiteral("0")}};
        lookup.maxTextLength = kFreeNameLength;
    }
    return lookup;
}

// The list stores its entries in trainingssubdata, linking nTrainingID to nClientID. The lookup,
// group and auto-add setting all come from the same forType, so they agree with each other.
void SetupTrainingParticipants(CSQLEditListCore* list, int forType) {
    list->Init(QStringLiteral("trainingssubdata"), QStringLiteral("nTrainingID"),
               QStringLiteral("nClientID"));
    list->SetLookup(TrainingParticipantLookup(forType));
    list->SetGroupID(TrainingAudienceGroup(forType));
    list->EnableAutoAdd(TrainingAudienceAutoAdd(forType));
}

// For training 42 this guards the traininglist row "ROWID=42", with its nGroupID left out, and
// every trainingssubdata row matching "nTrainingID=42", with no column left out.
QList<CxGuardedRows> TrainingGuardedRows(qint64 trainingId) {
    const QString key = QString::number(trainingId);
    // The folder is the journal's to change (a move); the form never writes it.
    return {CxGuardedRows{QStringLiteral("traininglist"),
                          QStringLiteral("ROWID=") + key,
                          {QStringLiteral("nGroupID")}},
            CxGuardedRows{
                QStringLiteral("trainingssubdata"), QStringLiteral("nTrainingID=") + key, {}}};
}

QString TrainingCheckLineHtml(const QString& label, const QString& listError) {
    // listError carries the unknown names on its first line and the repeated ones on its second.
    // value() yields an empty string for a missing line, so "A B" alone reports only "A B" as not
    // found.
    const QStringList lines = listError.split(u'\n');
    const QString notFound = lines.value(0).trimmed();
    const QString duplicated = lines.value(1).trimmed();
    QString result;
    if (!notFound.isEmpty())
        result += QStringLiteral(" <font color=red>") +
                  ClientRuleText("Не найдены:", "msgCliNotFound") + QStringLiteral(" <b>") +
                  SafeHTML(notFound) + QStringLiteral("</b></font>");
    if (!duplicated.isEmpty()) {
        // The comma appears only when both parts are present. With an empty first line, the
        // duplicate part stands alone after the label.
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += QStringLiteral(" <font color=blue>") +
                  ClientRuleText("Дублируются:", "msgCliDuplicating") + QStringLiteral(" <b>") +
                  SafeHTML(duplicated) + QStringLiteral("</b></font>");
    }
    return SafeHTML(label) + result;
}

CTrainingPeople TrainingPeopleCount(const QString& listText, int listCount) {
    CTrainingPeople people;
    // A blank or all-space list returns the default people record unchanged. Otherwise the count
    // is the list's own and can no longer be edited by hand.
    if (listText.trimmed().isEmpty())
        return people;
    people.editable = false;
    people.count = listCount;
    return people;
}
