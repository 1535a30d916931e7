#pragma once
// Alt and a letter for every caption of a window: a label that names a field
// puts the keys in that field, a button or box is pressed. The letters are
// chosen once the window has its fields, so no form lists them by hand: each
// caption takes the first letter of one of its words that no other caption
// shown beside it uses, else any free letter of it, else none. The letters
// of the main window's menu bar stay the menus'. Captions on different pages
// of a tab widget are never shown together and may share a letter.
#include <QSet>
#include <QString>

class QWidget;

class CxMnemonics {
public:
    // Gives the captions under `root` that have no mnemonic yet one of their
    // own, letters of `reserved` (upper case) left out. Captions that have
    // one keep it. A widget with the property "cxNoMnemonic" gets none.
    static void Assign(QWidget* root, const QSet<QChar>& reserved);
    // The same with the letters of the menu bar of the window that holds
    // `root` reserved.
    static void Assign(QWidget* root);

    // The letters (upper case) that the top of the menu bar of the main
    // window holding `widget` takes with Alt.
    static QSet<QChar> MenuBarLetters(QWidget* widget);
    // The mnemonic letter of a caption (upper case); null when it has none.
    static QChar Letter(const QString& text);
    // The caption with a mnemonic on a letter outside `used`, which gets the
    // letter; the caption as it was when no letter is free.
    static QString WithMnemonic(const QString& text, QSet<QChar>* used);
};
