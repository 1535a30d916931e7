// Measures backup and restore of a large database against the reference of
// "mariadb-dump | gzip" and its restore through the mariadb client, on the
// same data and server.
//
// Usage: bench_backup --socket PATH --database NAME [--fill VISITS] [--dir FOLDER]
//                     [--runs N]
//   --fill VISITS  first makes NAME afresh at the current schema and fills it
//                  with VISITS visit rows (plus clients, reports, histories and
//                  directories in proportion); without it NAME is used as it is
//                  (for example a database of the data generator).
// The restores go into NAME_restore and NAME_reference, which are dropped at
// the end; the files into FOLDER (default: the system's temporary folder).
#include "db/mysql_connection.h"
#include "db/schema/creation_script.h"
#include "db/schema/sql_db_updater.h"
#include "framework/core/backup/sql_backup.h"
#include "framework/core/backup/sql_restore.h"
#include "framework/core/sql/sql_connect.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace {

// Server settings with no database chosen. main fills in host, user and socket, and Info copies
// them with a database name for each connection.
SQLConnectXML g_server;

// Prints the failed step, then whatever error messages the application collected, and ends the
// process with status 1, so any failure stops the whole run.
[[noreturn]] void Die(const QString& text) {
    std::fprintf(stderr, "%s\n%s\n", qPrintable(text), qPrintable(CTarvikApp::TakeErrorMessages()));
    std::exit(1);
}

// Returns a copy of the server settings set to one database. g_server itself keeps no database, so
// it can still open server-level connections.
SQLConnectXML Info(const QString& database) {
    SQLConnectXML info = g_server;
    info.put_Database(database);
    return info;
}

// Any statement that does not give a valid result ends the program, with the statement text as the
// message.
void Exec(CxSQL& sql, const QString& statement) {
    if (!sql.Execute(statement).isValid())
        Die(statement);
}

// A database like a few years of a project's work: visits spread over daily
// reports of service points and workers, clients with their histories.
void Fill(const QString& name, qint64 visits) {
    CxMySQL server;
    if (!server.Connect(&g_server))
        Die(QStringLiteral("server"));
    // Dropping first means every fill starts from an empty database at the current schema, not
    // from rows left by an earlier fill.
    Exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(name)));
    CxMySQL sql;
    QString error;
    CSQLDBUpdater updater;
    // Creates the database from the creation script when it is missing, then the updater brings it
    // to the current schema.
    if (SQLConnectOrCreate(&sql, Info(name), kDatabaseCreationScript, &error) !=
            SQLConnectResult::Connected ||
        !updater.Run(&sql))
        Die(QStringLiteral("creating %1: %2").arg(name, error));
    // One daily report per 30 visits, rounded up, and one client per 50 visits, at least one. 1000
    // visits give 34 reports and 20 clients; 10 visits give 1 and 1. Visit rows take report 1+seq
    // DIV 30, so seq 0..999 falls exactly on reports 1..34.
    const qint64 reports = (visits + 29) / 30;
    const qint64 clients = std::max<qint64>(1, visits / 50);
    // The seq_1_to_N tables are virtual tables of MariaDB's sequence engine, so each statement
    // makes N rows in one pass. The braced placeholders are filled in below.
    const char* statements[] = {
        // 20 service points, 40 workers, 60 materials.
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) SELECT seq,0,0,CONCAT('Пункт ',seq),1,1+seq%4,0,1,0 FROM seq_1_to_20",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) SELECT 100+seq,0,0,CONCAT('Работник ',seq),2,0,0,0,0 FROM seq_1_to_40",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID) SELECT 200+seq,0,0,CONCAT('Материал «',seq,'»'),3,"
        "((1+seq%8)<<16)+seq%5,0,0,0 FROM seq_1_to_60",
        "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,dBirthDate,nSex,bIsFolder,nGroupID,"
        "nRegionDataID,nEthnicity,nRelCount,cComment,dEnterDate) SELECT seq,"
        "CONCAT(ELT(1+seq%5,'АБВ','ГДЕ','ЖЗИ','КЛМ','НОП'),LPAD(1+seq%28,2,'0'),"
        "LPAD(seq%100,2,'0'),ELT(1+seq%2,'Ч','Ж'),'`',seq),1950+seq%50,"
        "DATE_ADD('1950-01-01',INTERVAL seq%18000 DAY),1+seq%2,0,0,0,0,0,"
        "IF(seq%7=0,CONCAT('Заметка о клиенте ',seq),NULL),"
        "DATE_ADD('2015-01-01',INTERVAL seq%3000 DAY) FROM seq_1_to_{CLIENTS}",
        "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,nWorkPlace,cComment,"
        "nGroupID,bIsFolder,nRegionDataID,nCrc,nProject) SELECT seq,DATE_ADD('2015-01-01',"
        "INTERVAL seq%3500 DAY),101+seq%40,IF(seq%3,101+(seq+7)%40,-1),-1,1+seq%20,"
        "CONCAT('Выезд ',seq),0,0,0,seq*7919,0 FROM seq_1_to_{REPORTS}",
        "INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount,NPP,nVedID,nRegionDataID) "
        "SELECT 1+seq DIV 30,1+(seq*7)%{CLIENTS},201+seq%60,1+seq%9,seq%30,seq%2,0 "
        "FROM seq_0_to_{LASTVISIT}",
        "INSERT INTO dailyredirects (nReportID,nItem,nCount,nVedID,nConsultKey,nRegionDataID) "
        "SELECT seq,201+seq%60,1+seq%3,0,seq%7,0 FROM seq_1_to_{REPORTS}",
        "INSERT INTO clientdatachanges (ROWID,nClientID,dDate,nClientType,nClientType2,"
        "nLastLinkID) SELECT seq,1+seq%{CLIENTS},DATE_ADD('2015-01-01',INTERVAL seq%3000 DAY),"
        "1+seq%4,seq%64,NULL FROM seq_1_to_{CLIENTS2}",
        "INSERT INTO drugusedata (ROWID,nClientID,dDate,nBasicDrug,nMainRoute,nUseFrequency) "
        "SELECT seq,seq,'2016-05-05',1+seq%6,1+seq%4,1+seq%3 FROM seq_1_to_{CLIENTS}",
        "INSERT INTO socialstatus (ROWID,nClientID,dDate,nEploymentStatus,cOtherEployment,"
        "nPlaceOfLiving) SELECT seq,seq,'2016-05-05',1+seq%5,IF(seq%9=0,'временная работа',"
        "NULL),1+seq%3 FROM seq_1_to_{CLIENTS}",
        "INSERT INTO riskbehavior (ROWID,nClientID,dDate,nUseDirtySyr,nUsingCondom) "
        "SELECT seq,seq,'2016-05-05',seq%3,seq%2 FROM seq_1_to_{CLIENTS}",
    };
    for (const char* text : statements) {
        QString s = QString::fromUtf8(text);
        // With 1000 visits: {CLIENTS2} becomes 40 history rows, {CLIENTS} 20, {REPORTS} 34, and
        // {LASTVISIT} 999, so seq_0_to_999 gives exactly 1000 visit rows.
        s.replace(QStringLiteral("{CLIENTS2}"), QString::number(clients * 2))
            .replace(QStringLiteral("{CLIENTS}"), QString::number(clients))
            .replace(QStringLiteral("{REPORTS}"), QString::number(reports))
            .replace(QStringLiteral("{LASTVISIT}"), QString::number(visits - 1));
        Exec(sql, s);
    }
}

double Seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// Returns the first name found on PATH, so the mariadb tool names win over the mysql ones when
// both are installed. If none is found, the program ends.
QString ClientBinary(const QStringList& names) {
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    Die(QStringLiteral("missing program: ") + names.join(QStringLiteral(", ")));
}

// Runs the command under bash with pipefail, so a failing dump or client inside a pipe fails the
// command instead of hiding behind gzip's success. Its output goes straight to this program's own
// channels. The time includes starting the shell, and the wait has no limit.
double RunShell(const QString& command) {
    QElapsedTimer t;
    t.start();
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), command});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        Die(QStringLiteral("failed: ") + command);
    return Seconds(t);
}

// CHECKSUM TABLE of every table, to compare a restored copy with its source.
QMap<QString, QString> Checksums(const QString& database) {
    CxMySQL sql;
    SQLConnectXML info = Info(database);
    if (!sql.Connect(&info))
        Die(database);
    QMap<QString, QString> out;
    QStringList tables;
    sql.ListTables(tables);
    for (const QString& t : tables) {
        // Tables whose names start with _cache_, in any letter case, are left out of the
        // comparison.
        if (t.startsWith(QLatin1String("_cache_"), Qt::CaseInsensitive))
            continue;
        CxResult r = sql.Execute(QStringLiteral("CHECKSUM TABLE %1").arg(SafeSQLName(t)));
        // Names are lowercased so the same table still matches when two databases list it in
        // different case. A checksum with no row counts as "?".
        out.insert(t.toLower(), r.FetchRow() ? r.SFieldValue(1) : QStringLiteral("?"));
    }
    return out;
}

// Takes the list by value, so sorting leaves the caller's list alone. With an even count it picks
// the upper middle value; for 4 runs, the third smallest. --runs is at least 1, so the list is
// never empty.
double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The socket defaults to the KELDA2_SOCKET environment variable, and the folder to the
    // system's temporary folder.
    QString socket = qEnvironmentVariable("KELDA2_SOCKET"), database, folder = QDir::tempPath();
    qint64 fill = 0;
    int runs = 1;
    const QStringList args = app.arguments();
    // Arguments are read as option and value pairs. A last option with no value is ignored. A
    // --fill that is not a number gives 0, which means no fill.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--socket"))
            socket = args[i + 1];
        else if (args[i] == QLatin1String("--database"))
            database = args[i + 1];
        else if (args[i] == QLatin1String("--fill"))
            fill = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--dir"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else
            Die(QStringLiteral("unknown argument ") + args[i]);
    }
    if (database.isEmpty())
        Die(QStringLiteral("usage: bench_backup --socket PATH --database NAME [--fill VISITS] "
                           "[--dir FOLDER] [--runs N]"));
    // Every connection, both ours and the command-line tools', uses root over the local socket.
    g_server.put_Server(QStringLiteral("localhost"));
    g_server.put_User(QStringLiteral("root"));
    g_server.put_Socket(socket);

    if (fill > 0) {
        QElapsedTimer t;
        t.start();
        Fill(database, fill);
        std::printf("filled %s with %lld visits in %.1f s\n", qPrintable(database), fill,
                    Seconds(t));
    }
    CxMySQL server;
    if (!server.Connect(&g_server))
        Die(QStringLiteral("server"));
    CxMySQL source;
    SQLConnectXML sourceInfo = Info(database);
    if (!source.Connect(&sourceInfo))
        Die(database);
    const QString restored = database + QStringLiteral("_restore");
    const QString reference = database + QStringLiteral("_reference");
    // Our file is named by CSQLBackup from the database name. The reference dump lies beside it as
    // NAME.sql.gz, and every run writes over both.
    const QString ours = QDir(folder).filePath(CSQLBackup::DefaultFileName(database));
    const QString dump = QDir(folder).filePath(database + QStringLiteral(".sql.gz"));
    const QString dumpBinary =
        ClientBinary({QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")});
    const QString clientBinary = ClientBinary({QStringLiteral("mariadb"), QStringLiteral("mysql")});
    // --no-defaults makes the tools read no option files, so both sides connect only with these
    // settings.
    const QString connection = QStringLiteral("--no-defaults --socket='%1' -uroot").arg(socket);

    QList<double> backup, restore, refBackup, refRestore;
    // Each run times our backup, our restore, the reference dump and the reference restore, in
    // that order. Each restore goes into a freshly created database.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!CSQLBackup::Backup(&source, ours, nullptr, nullptr, &error))
            Die(error);
        backup << Seconds(t);

        Exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(restored)));
        Exec(server, QStringLiteral("CREATE DATABASE %1").arg(SafeSQLName(restored)));
        CxMySQL target;
        SQLConnectXML targetInfo = Info(restored);
        if (!target.Connect(&targetInfo))
            Die(restored);
        // The timer restarts only after the target database is made and connected, so the restore
        // time leaves that work out.
        t.restart();
        CSQLRestore restorer;
        if (!restorer.Restore(&target, ours, nullptr, nullptr, &error))
            Die(error);
        restore << Seconds(t);

        // --single-transaction makes the dump read transactional tables in one consistent snapshot
        // instead of locking them.
        refBackup << RunShell(QStringLiteral("'%1' %2 --single-transaction '%3' | gzip > '%4'")
                                  .arg(dumpBinary, connection, database, dump));
        Exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(reference)));
        Exec(server, QStringLiteral("CREATE DATABASE %1").arg(SafeSQLName(reference)));
        refRestore << RunShell(QStringLiteral("gunzip -c '%1' | '%2' %3 '%4'")
                                   .arg(dump, clientBinary, connection, reference));
    }
    // Checksums are taken once, after all runs, so they compare only the last run's copies with
    // the source.
    const bool same = Checksums(restored) == Checksums(database);
    const bool refSame = Checksums(reference) == Checksums(database);
    CxResult rows = source.Execute(QStringLiteral("SELECT COUNT(*) FROM dailyvisits"));
    rows.FetchRow();
    std::printf("database %s: %s visit rows\n", qPrintable(database),
                qPrintable(rows.SFieldValue(0)));
    std::printf("%-32s %10s %10s %12s\n", "", "backup s", "restore s", "file MB");
    std::printf("%-32s %10.2f %10.2f %12.1f\n", "Kelda2 backup", Median(backup), Median(restore),
                QFileInfo(ours).size() / 1048576.0);
    std::printf("%-32s %10.2f %10.2f %12.1f\n", "mariadb-dump | gzip (reference)",
                Median(refBackup), Median(refRestore), QFileInfo(dump).size() / 1048576.0);
    // Ratios of the medians. The targets are only printed; they play no part in the exit status.
    std::printf("backup / reference: %.2f (target <= 1), restore / reference: %.2f (target <= 2)\n",
                Median(backup) / Median(refBackup), Median(restore) / Median(refRestore));
    std::printf("restored copy equals the source: %s; reference copy: %s\n", same ? "yes" : "NO",
                refSame ? "yes" : "NO");
    // Cleanup happens only when the run gets this far. A Die on the way leaves the copies and
    // files in place.
    Exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(restored)));
    Exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SafeSQLName(reference)));
    QFile::remove(ours);
    QFile::remove(dump);
    // The exit status depends only on our restored copy. A reference copy that differs is reported
    // but still ends with 0.
    return same ? 0 : 1;
}
