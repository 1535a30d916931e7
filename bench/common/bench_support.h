#pragma once
// What the benchmark programs share: their command line, their figures and a
// database of their own at the current schema on the developer's server.
#include "db/mysql_connection.h"
#include "framework/core/sql/sql_connect.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>

// Prints the text and whatever the error list holds to stderr; answers the
// program's exit code 1.
int BenchFail(const QString& text);

// The middle of the figures (0 for none).
double Median(QList<double> values);

// One line: median, least and most of the runs in seconds, with the target.
void PrintTimes(const char* what, QList<double> times, double target);

// The server's socket (first argument, else $KELDA2_SOCKET) and the number of
// runs (second argument, else `fallback`).
QString BenchSocket(int argc, char** argv);
int BenchRuns(int argc, char** argv, int fallback);

// The database a bench works on, from "--socket PATH" (else $KELDA2_SOCKET)
// and "--database NAME"; what it holds before they are read is the default.
struct BenchTarget {
    QString socket = qEnvironmentVariable("KELDA2_SOCKET");
    QString database = QStringLiteral("kelda_bench");
};
// A bench's own option: its name and what its value sets.
using BenchSetter = std::function<void(const QString& value)>;
struct BenchOption {
    const char* name;
    BenchSetter set;
};
// Setters for the usual values: the text as given; a whole number, at
// least `least`.
inline BenchSetter BenchText(QString* to) {
    return [to](const QString& value) { *to = value; };
}
template <class N> BenchSetter BenchNumber(N* to, N least = std::numeric_limits<N>::lowest()) {
    return [to, least](const QString& value) { *to = std::max(least, N(value.toLongLong())); };
}
// Reads the command line from `first` on as pairs "--option value": the
// socket and the database into `target`, the bench's own options by `own`.
// False, said on stderr, at an option not known or one without its value.
bool ReadBenchOptions(const QStringList& args, int first, BenchTarget* target,
                      const QList<BenchOption>& own = {});

// Connection facts for root on the socket, with the database when given.
SQLConnectXML BenchServerInfo(const QString& socket, const QString& database = {});

// Makes the database at the current schema the way the program does (the
// creation script, then the schema updater) and connects `sql` to it. An
// existing database is dropped first when recreate is set, else refused.
bool CreateBenchDatabase(CxSQL* sql, const SQLConnectXML& server, const QString& name,
                         bool recreate, QString* error);
// The same, as root on the socket, always anew.
inline bool CreateBenchDatabase(CxSQL* sql, const QString& socket, const QString& name,
                                QString* error) {
    return CreateBenchDatabase(sql, BenchServerInfo(socket), name, true, error);
}

// The same, connected as the program's base connection (the schema updater
// works through it); null when the database cannot be made.
CxMySQL* CreateBaseBenchDatabase(const QString& socket, const QString& name, QString* error);

// Opens a generated database as the program's base connection, brings it to
// the current schema, starts the table set and finds the last day with daily
// reports; null with the reason when any of it fails.
CxMySQL* OpenGeneratedBase(const QString& socket, const QString& database, QDate* lastReport,
                           QString* error);

// Drops `name`; answers the server's verdict. The drop waits as long as the
// server needs: a job stopped on a large database leaves it an undo that the
// drop waits for, longer than the program's own limit for an answer.
bool DropBenchDatabase(const QString& socket, const QString& name);
// The client library's limits for a bench's own set-up: a busy server may
// take a minute to greet, and an answer as long as an hour (a drop behind a
// large undo).
inline constexpr CxMySQL::Timeouts kBenchSetUpTimeouts{60, 60 * 60, 60 * 60};

// Runs a statement; when it fails, says on stderr which statement (its
// beginning) and what the server answered.
bool BenchExec(CxSQL& sql, const QString& statement);

// The first column of every row the statement answers, as numbers.
QList<qint64> ColumnOfNumbers(CxSQL& sql, const QString& statement);

// Settings kept in memory and the program's default configuration (the
// caller has run Q_INIT_RESOURCE(default_config)); false when it does not
// read.
bool UseDefaultConfiguration();
