#pragma once
// What a rule or a store answers when it refuses input: whether it passes and,
// when it does not, the message (already in the user's language), its title
// where the window shows a tip, and the place it concerns — a field of the
// subsystem's own list, and the sheet, row or column of a grid — so that a
// window only has to put the message there.
#include <QString>

template <typename Field> struct CxVerdict {
    bool ok = true;
    QString key;   // the message key; empty for texts that have none
    QString text;  // the message, translated
    QString title; // the tip's title, where the window shows one
    Field field = Field::None;
    int sheet = -1;  // the sheet a refusal concerns; -1 when none
    int row = -1;    // the grid row, page or line it concerns; -1 when none
    int column = -1; // the grid column it concerns; -1 when none

    static CxVerdict Refuse(Field field, const QString& text, const QString& key = {}, int row = -1,
                            int column = -1) {
        CxVerdict v;
        v.ok = false;
        v.field = field;
        v.text = text;
        v.key = key;
        v.row = row;
        v.column = column;
        return v;
    }
};
