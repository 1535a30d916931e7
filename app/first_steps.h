#pragma once
// What a new database lacks before daily reports can be entered: the
// service points, the project's staff, the materials and services handed
// out, and the own organisation's card. The start page lists the steps, each
// a link to the window where it is taken, until all are done.
#include <QList>
#include <QString>

class CxSQL;

struct CFirstStep {
    QString name;    // the directory or card, as its menu item names it
    QString purpose; // what it holds, in a few words
    QString address; // the command address of its window
    bool done = false;
};

// The start page's own address of the own organisation's card.
inline constexpr char kOrgCardAddress[] = "command:orgcard";

// The steps in the order they are best taken, each marked done when the
// database has what it asks for (rows that the daily report's lists offer:
// no folders, nothing hidden). False when the database cannot be read.
bool ReadFirstSteps(CxSQL* sql, QList<CFirstStep>* steps, QString* error);
