#pragma once
// How a failure the server or the client library reported reads for the
// user: a Russian sentence saying what happened and what it means for the
// work, then the server's own words (its number where no sentence names the
// kind), so that whoever helps the user can still look them up. The client
// library's English words on a connection it could not make or lost go to
// the program's log instead; the user reads what they name (the socket, the
// server's address) after the sentence; so do the server's words on a
// refused login or right, which the sentence says whole. Never the
// statement: it means nothing to the user and may hold clients' data.
#include <QString>

QString ServerErrorText(unsigned code, const QString& serverWords);

// The connection layer's code (SQLErrorCode) for a server's or client
// library's number; -1 for the numbers it has no code for.
int SQLFrameworkCode(unsigned code);
