#pragma once
// A connection that must be encrypted refuses a server that offers no
// encryption before any byte of the login leaves: no user name, no answer to
// the password's challenge, no database name goes out in clear.
//
// The client library (MariaDB Connector/C 3.3) refuses such a server before
// the login only when it is to check the server's certificate
// (MYSQL_OPT_SSL_VERIFY_SERVER_CERT) or its fingerprint; MYSQL_OPT_SSL_ENFORCE
// alone asks for TLS where offered and logs in in clear where not, and the
// TLS version option does not refuse either. Without an authority's file to
// check the certificate by, the connection instead starts its login through
// an authentication step of its own: the library runs it once the server's
// greeting is read and before it writes anything, so it reads the greeting's
// capability flags and ends the attempt when TLS (CLIENT_SSL) is not among
// them. Otherwise its first packet makes the library start TLS and then send
// the login, encrypted, naming this step; the server then asks for the
// user's own authentication method, which the library answers as usual.
#include <mysql.h>

// (A server so old that it names no authentication methods, before MySQL 5.5,
// would skip the step; the session's cipher is checked after the login too.)
//
// Sets up `handle`, before mysql_real_connect, to refuse a server without TLS
// before the login. The refusal is CR_SSL_CONNECTION_ERROR with no words of
// the library (ServerErrorText says why in Russian). False when the step
// could not be set up (out of memory): the handle must not be used then, as
// the library would log in with its own methods.
[[nodiscard]] bool RequireEncryptedLogin(MYSQL* handle);
