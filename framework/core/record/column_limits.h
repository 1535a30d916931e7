#pragma once
// How much text a column holds, in characters, so that a field can take no
// more than its column stores and say so before any statement runs. The
// answer is the smaller of the column's own size (the server's description
// of the table, read once per table and connection's database) and what one
// statement can carry to the server (max_allowed_packet, every character
// counted at its longest escaped form), and never more than
// kCxLongTextLimit: a text field is for reading on the screen.
#include <QString>

class CxSQL;

// The most a text field takes however large its column (a comment of about
// fifty pages).
inline constexpr int kCxLongTextLimit = 100000;

// The limit of the column in characters; -1 when it is unknown (no such
// column, no connection, not a text column).
int CxColumnTextLimit(CxSQL* sql, const QString& table, const QString& column);

// The refusal of a text of `length` characters where `limit` fit.
QString CxTextTooLongText(qsizetype length, int limit);
