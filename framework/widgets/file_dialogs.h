#pragma once
// Qt's own file dialog as the program shows it. Qt's Russian translation
// has no word for a folder (its list says "Folder"), and the list writes
// dates in the machine's format ("12 Dec"); every file dialog of the program
// gets the program's own wording and date format in its list instead.
// Installed once, by the application object.
void InstallRussianFileDialogs();
