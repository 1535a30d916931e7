#pragma once
// Hands a web address or a file to the system's program for it (the browser,
// an XML viewer). Tests install an opener of their own, so nothing starts.
#include <QUrl>
#include <functional>

// False when it could not: for a file or a folder, also when the desktop
// names no program for its kind (no file manager for a folder).
bool CxOpenExternal(const QUrl& url);
// Whether the desktop names a program for a file of this kind; true when
// it keeps no table of programs (its opener then decides).
bool CxDesktopHasProgramFor(const QString& path);
// Replaces the system's opener; an empty function puts it back.
void SetExternalOpener(std::function<bool(const QUrl&)> opener);

// The address a link of a page stands for, as the page wrote it: what the
// link's URL escaped ("%" of a text, spaces, letters) is given back.
QString CxLinkAddress(const QUrl& url);
