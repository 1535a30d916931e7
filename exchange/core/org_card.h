#pragma once
// The card of the own organisation (orginf row 0) as the settings page edits
// it, the card of a received organisation as it is shown (read only), and
// what the organisation list offers for its selected row.
#include "framework/core/record/rows_fingerprint.h"

#include <QDate>
#include <QList>
#include <QString>

class CxSQL;

// One fact of the card: the orginf column, its caption, its value.
struct COrgFact {
    QString column;
    QString caption;
    QString value;
};

class COrgInfoCard {
public:
    // Reads the card of organisation `orgId` (0: the own one): one fact per
    // item of the organisation-fields enumeration, in its order; all empty,
    // and IsNew, when the row does not exist. A received organisation's card
    // that no longer exists is an error (it was removed meanwhile).
    bool Load(CxSQL* sql, QString* error, qint64 orgId = 0);
    // Writes the facts to row 0 in one transaction: inserts the row when it
    // does not exist at the time of the save, else updates it. Refused
    // (ChangedMeanwhile) when another copy of the program changed, made or
    // removed the row since Load or the last save. On failure nothing is
    // written. A received organisation's card is its sender's and is never
    // written here: refused.
    [[nodiscard]] bool Save(CxSQL* sql, QString* error);
    // Whether the last Save was refused because of another copy's change
    // (Load reads the card as it is now).
    bool ChangedMeanwhile() const { return m_changedMeanwhile; }

    QList<COrgFact>& Facts() { return m_facts; }
    bool IsNew() const { return m_new; }
    // A received organisation whose data «Объединение организаций» made the
    // receiver's own: its packages are no longer loaded, so its card no
    // longer changes. The day of the merge may be unknown (invalid).
    bool IsMerged() const { return m_merged; }
    QDate MergedOn() const { return m_mergedOn; }

private:
    QList<COrgFact> m_facts;
    qint64 m_orgId = 0;
    bool m_new = true;
    bool m_merged = false;
    QDate m_mergedOn;
    CxRowsFingerprint m_guard;
    bool m_changedMeanwhile = false;
};

// The organisation list: every card (the own one among them) with its key
// and the columns the list shows (identifier, full name, project, city,
// region, agreement), as the orginf descriptor yields them; empty before the
// table set is built.
QString OrgListSelect();

// Commands of the organisation list.
enum COrgListCommand {
    kOrgCmdSearchPanel = 2046,
    kOrgCmdOpenCard2 = 2059,
};

// Whether the list offers a command: open the card of the selected row (a
// received organisation's to read only; the second open command the own card
// alone), make the own card when it does not exist yet, remove a received
// organisation when one is selected, the search panel always. selectedId is
// -1 when nothing is selected. Other commands: false (the base decides).
bool OrgListCommandEnabled(int command, qint64 selectedId, bool ownCardExists);
// Whether orginf holds the own card; false with error set when it cannot be
// read.
bool OwnOrgCardExists(CxSQL* sql, bool* exists, QString* error);
