#pragma once
// Hands a web address or a file to the system's program for it (the browser,
// an XML viewer). Tests install an opener of their own, so nothing starts.
#include <QUrl>
#include <functional>

class QObject;

// What the desktop did with an address: true when it took it.
using CxOpened = std::function<void(bool opened)>;

// Hands `url` over without making the window wait: a file or a folder goes
// to the desktop only once its table of programs has named one for its kind
// (asked on a process of its own). `done`, when given, hears on the window's
// thread whether it went (false also when no program is named: no file
// manager for a folder); it is not called once `context` is gone. Without a
// context `done` is always called.
void CxOpenExternal(const QUrl& url, QObject* context = nullptr, CxOpened done = {});
// Whether the desktop names a program for a file of this kind, answered to
// `answer` as above; true when it keeps no table of programs (its opener
// then decides) or takes too long to answer.
void CxDesktopHasProgramFor(const QString& path, QObject* context, CxOpened answer);
// Replaces the system's opener, which then answers at once; an empty
// function puts the system's back.
void SetExternalOpener(std::function<bool(const QUrl&)> opener);

// The address a link of a page stands for, as the page wrote it: what the
// link's URL escaped ("%" of a text, spaces, letters) is given back.
QString CxLinkAddress(const QUrl& url);
