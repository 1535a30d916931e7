/*
 * Helpers the benchmark programs share: reading their command line, printing failures and timing
 * figures, and making, opening and dropping a bench database. To make a database, a cloned admin
 * connection first checks whether the name exists and drops it only when recreate is set; then the
 * creation script connects or creates it, and the schema updater runs. CreateBaseBenchDatabase and
 * OpenGeneratedBase store their connection in g_pBaseSQLConnection before the updater runs. Errors
 * come back as text, taken from the SQL result or from the application's pending error messages.
 */
#include "bench_support.h"

#include "db/schema/creation_script.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/self_register.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// False means the query itself failed, with the server's error in `error`. Otherwise `exists` is
// set from the count of matching schemas. The name is quoted by SafeSQL as a value to compare, not
// as a name.
bool DatabaseExists(CxSQL* server, const QString& name, bool* exists, QString* error) {
    CxResult res = server->Execute(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=%1")
            .arg(SafeSQL(name)));
    if (!res.isValid() || !res.FetchRow()) {
        *error = DescribeSQLError(res.Error());
        return false;
    }
    *exists = res.LFieldValue(0) > 0;
    return true;
}
} // namespace

int BenchFail(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Messages the application has gathered are printed after the caller's text. Returning 1 lets
    // main write `return BenchFail(...)`.
    const QString pending = CTarvikApp::TakeErrorMessages();
    if (!pending.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(pending));
    return 1;
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values, not their mean: {1,2,3,4}
    // gives 3. The list is a copy, so sorting leaves the caller's list as it was.
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void PrintTimes(const char* what, QList<double> times, double target) {
    if (times.isEmpty())
        return;
    std::sort(times.begin(), times.end());
    // After the sort, first and last are the least and most, and the median is the upper middle,
    // as in Median.
    std::printf("%-40s median %.3f s, min %.3f s, max %.3f s (target %.1f s)\n", what,
                times[times.size() / 2], times.first(), times.last(), target);
}

bool ReadBenchOptions(const QStringList& args, int first, BenchTarget* target,
                      const QList<BenchOption>& own) {
    // Own options come first, so find_if meets a bench's own option before a shared one of the
    // same name.
    QList<BenchOption> known = own;
    known << BenchOption{"--socket", BenchText(&target->socket)}
          << BenchOption{"--database", BenchText(&target->database)};
    // Each step eats a name and its value: with args {prog, --database, x, --runs} and first 1,
    // i=1 sets the database to x, and i=3 finds --runs with nothing after it and fails.
    for (int i = first; i < args.size(); i += 2) {
        const auto option = std::find_if(known.cbegin(), known.cend(), [&](const BenchOption& o) {
            return args[i] == QLatin1String(o.name);
        });
        if (option == known.cend()) {
            BenchFail(QStringLiteral("unknown option ") + args[i]);
            return false;
        }
        if (i + 1 == args.size()) {
            BenchFail(QStringLiteral("option without its value: ") + args[i]);
            return false;
        }
        option->set(args[i + 1]);
    }
    return true;
}

QString BenchSocket(int argc, char** argv) {
    // The first positional argument wins; with neither it and the variable, the socket is empty.
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KELDA2_SOCKET");
}

int BenchRuns(int argc, char** argv, int fallback) {
    // atoi gives 0 for text that is not a number, and max lifts that to one run: "abc" gives 1.
    return argc > 2 ? std::max(1, std::atoi(argv[2])) : fallback;
}

SQLConnectXML BenchServerInfo(const QString& socket, const QString& database) {
    SQLConnectXML info;
    info.put_Server(QStringLiteral("localhost"));
    info.put_User(QStringLiteral("root"));
    info.put_Socket(socket);
    // With no name, the connection reaches the server without choosing a database, which is what
    // the existence check and the drops use.
    if (!database.isEmpty())
        info.put_Database(database);
    return info;
}

CxMySQL* CreateBaseBenchDatabase(const QString& socket, const QString& name, QString* error) {
    auto* sql = new CxMySQL;
    // The connection is stored as the base connection before creation, so a failure returns null
    // while the connection stays there.
    g_pBaseSQLConnection.reset(sql);
    return CreateBenchDatabase(sql, socket, name, error) ? sql : nullptr;
}

bool DropBenchDatabase(const QString& socket, const QString& name) {
    SQLConnectXML info = BenchServerInfo(socket);
    CxMySQL server;
    server.SetTimeouts(kBenchSetUpTimeouts);
    // DROP ... IF EXISTS makes a missing database a success as well.
    return server.Connect(&info) &&
           server.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(name)))
               .isValid();
}

bool BenchExec(CxSQL& sql, const QString& statement) {
    if (sql.Execute(statement).isValid())
        return true;
    // Only the first 200 characters of the statement are printed.
    BenchFail(statement.left(200));
    return false;
}

QList<qint64> ColumnOfNumbers(CxSQL& sql, const QString& statement) {
    QList<qint64> values;
    CxResult r = sql.Execute(statement);
    // A failed statement gives an empty list, the same as one with no rows.
    while (r.FetchRow())
        values << r.LFieldValue(0);
    return values;
}

bool UseDefaultConfiguration() {
    CTarvikApp::SetProfileManager(new CxProfileManager);
    auto config = std::make_unique<xKDConfiguration>();
    QFile file(QStringLiteral(":/config/default_config.xml"));
    if (!file.open(QIODevice::ReadOnly) ||
        !config->ParseConfig(QString::fromUtf8(file.readAll()), file.fileName()))
        return false;
    CTarvikApp::SetConfig(config.release());
    return true;
}

bool CreateBenchDatabase(CxSQL* sql, const SQLConnectXML& server, const QString& name,
                         bool recreate, QString* error) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    // Only ASCII letters, digits and '_' pass, and an empty name fails too, since the pattern
    // needs at least one character.
    if (!plain.match(name).hasMatch()) {
        *error = QStringLiteral("A database name of letters, digits and '_' only: %1").arg(name);
        return false;
    }
    {
        // The admin connection uses the facts without a database and lives only in this block, so
        // it is closed before `sql` connects to the new database.
        std::unique_ptr<CxSQL> admin(sql->Clone(&server));
        if (!admin) {
            *error = CTarvikApp::TakeErrorMessages();
            return false;
        }
        bool exists = false;
        if (!DatabaseExists(admin.get(), name, &exists, error))
            return false;
        // An existing database is refused unless recreate is set.
        if (exists && !recreate) {
            *error =
                QStringLiteral("Database %1 exists; --recreate drops and makes it anew.").arg(name);
            return false;
        }
        if (exists) {
            CxResult drop =
                admin->Execute(QStringLiteral("DROP DATABASE %1").arg(SafeSQLName(name)));
            if (!drop.isValid()) {
                *error = DescribeSQLError(drop.Error());
                return false;
            }
        }
    }
    SQLConnectXML info = server;
    info.put_Database(name);
    QString text;
    // Anything but Connected is a failure; its text comes with the application's pending messages.
    if (SQLConnectOrCreate(sql, info, QByteArray(kDatabaseCreationScript), &text) !=
        SQLConnectResult::Connected) {
        *error = text + u'\n' + CTarvikApp::TakeErrorMessages();
        return false;
    }
    // The creation script is followed by the updater, so the database ends at the current schema.
    CSQLDBUpdater updater;
    if (!updater.Run(sql)) {
        *error = CTarvikApp::TakeErrorMessages();
        return false;
    }
    return true;
}

CxMySQL* OpenGeneratedBase(const QString& socket, const QString& database, QDate* lastReport,
                           QString* error) {
    SQLConnectXML info = BenchServerInfo(socket, database);
    auto* sql = new CxMySQL;
    if (!sql->Connect(&info)) {
        // Not yet handed to the base connection, so it is freed here; after the reset below,
        // failures return null and leave the connection in place.
        delete sql;
        *error = QStringLiteral("cannot open ") + database;
        return nullptr;
    }
    g_pBaseSQLConnection.reset(sql);
    // A database generated by an older build is brought to the current
    // schema, as the program does on opening it: the benches time what
    // users run.
    CSQLDBUpdater updater;
    if (!updater.Run(sql)) {
        *error = QStringLiteral("the schema was not brought up to date: ") +
                 CTarvikApp::TakeErrorMessages();
        return nullptr;
    }
    if (!InitTables()) {
        *error = QStringLiteral("the table set did not start");
        return nullptr;
    }
    CxResult span = sql->Execute(QStringLiteral("SELECT MAX(dDate) FROM dailyreport"));
    if (!span.FetchRow()) {
        *error = QStringLiteral("no daily reports");
        return nullptr;
    }
    *lastReport = QDate::fromString(span.SFieldValue(0), QStringLiteral("yyyy-MM-dd"));
    return sql;
}
