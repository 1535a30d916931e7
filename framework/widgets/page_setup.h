#pragma once
// The sheets the program prints on and writes PDFs on: their paper,
// orientation and margins, as the user set them up in «Файл → Настройки
// печати» (kept in the settings, so from one run to the next), else A4,
// portrait, 10 mm margins.
//
// The orientation chosen is the least a report gets: on portrait sheets a
// page wider than the sheet goes landscape, as reports always did; on
// landscape sheets every page is landscape.
#include <QPageLayout>
#include <QString>

class QWidget;

class CxPageSetup {
public:
    // The sheets as set up.
    static QPageLayout Layout();
    // Keeps the sheets for every report from now on; false when the settings
    // could not be written.
    static bool Store(const QPageLayout& layout);

    // The page set-up dialog over the sheets as set up; what the user chose
    // is kept. False when nothing was kept: with the reason when the choice
    // could not be written, with none when the user cancelled.
    static bool RunDialog(QWidget* parent, QString* error = nullptr);

    // The sheets as the settings write them, and back; a text that says no
    // sheets gives the default ones.
    struct Texts {
        QString paper;       // "A4", or "210x297" (millimetres) for another size
        QString orientation; // "portrait" or "landscape"
        QString margins;     // "left top right bottom", millimetres
    };
    static Texts ToTexts(const QPageLayout& layout);
    static QPageLayout FromTexts(const Texts& texts);
    static QPageLayout Default();
};
