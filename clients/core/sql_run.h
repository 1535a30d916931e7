#pragma once
// Checks the client register's stores make before they write (statements run
// through RunSQL).
#include "framework/core/sql_connection.h"

#include <QString>

// Answers true when clientId names a stored client (not a folder); false with
// *error otherwise, so that no row is written for a client that is not there.
bool CheckStoredClient(CxSQL* sql, qint64 clientId, QString* error);
