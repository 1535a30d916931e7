#pragma once
// Where the files the user asks for go: the folder each kind of file went to
// last time (kept in the settings), else the user's documents folder, else
// the home folder; never the program's working folder, where nobody looks.
#include <QString>

namespace CxUserFolders {
// The user's documents folder when it is there, else the home folder.
QString Documents();
// The folder remembered under the section and entry of the settings while it
// still exists, else the one remembered under `nearEntry` (a kind of file the
// user keeps beside it, such as a report's PDF beside its saved page), else
// Documents().
QString Last(const QString& section, const QString& entry, const QString& nearEntry = QString());
// Remembers the folder under the section and entry.
void Remember(const QString& section, const QString& entry, const QString& folder);
// A text (a report's title, a service point's name) as a part of a file
// name: the characters a file name cannot hold, here or on the systems the
// file may be copied to, become blanks.
QString FileNamePart(const QString& text);
} // namespace CxUserFolders
