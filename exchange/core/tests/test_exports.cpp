// The accounting files against what the server's SELECT ... INTO OUTFILE
// writes for the same rows; the analytics files' rows and captions; code page
// 1251 as the server converts it.
#include "db/mysql_connection.h"
#include "exchange/core/accounting_export.h"
#include "exchange/core/analytics_export.h"
#include "exchange/core/cp1251.h"
#include "framework/core/enums/enum2.h"
#include "framework/core/files/leftovers.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/text/cp1251.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "tests/support/file_modes.h"
#include "tests/support/schema_test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <numeric>

namespace {

const char kConfiguration[] =
    "<CONFIGURATION><LANGUAGE>\n"
    "<SPECIALITY><Item ID='1' Title='Врач, \"главный\"'/><Item ID='2' "
    "Title='C:\\path'/></SPECIALITY>\n"
    "<MATGROUPS><Item ID='1' Title='Шприцы'/><Item ID='2' Title='Услуги; прочие'/>\n"
    "<Item ID='65537' Title='Шприц' Group='1'/><Item ID='262145' Title='Услуга' Group='2'/>\n"
    "</MATGROUPS></LANGUAGE></CONFIGURATION>\n";

// Texts that the file formats must carry: separators, quotes, back-slashes,
// line breaks, a NUL, Cyrillic, a sign of the code page and one it lacks.
void Fill(TestDatabase& db) {
    const char* statements[] = {
        "INSERT INTO orginf (ROWID,cOrgID) VALUES (0,'Своя, \"кавычки\"'),(5,CONCAT('a\\\\b\\nc',"
        "CHAR(13),'d',CHAR(0),'e\\tf')),(6,'€ и ä')",
        "INSERT INTO towns VALUES (1,0,'Область','Область'),(2,1,'Город, \"Н\"','')",
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
        "nRegionDataID,nSpeciality) VALUES (1,0,0,'Пункт \"№1\"',1,2,0,2,0,NULL),"
        "(2,0,1,'Папка пунктов',1,0,0,0,0,NULL),(3,0,0,'Работник\\\\',2,0,0,0,5,1),"
        "(4,0,0,'Шприц',3,65537,0,0,0,NULL),(5,0,0,'Услуга',3,262145,0,0,0,NULL),"
        "(6,0,0,'Шприц 2',3,65537,0,0,0,NULL)",
        "INSERT INTO clientdata (ROWID,cClientCode,nBirthYear,dBirthDate,nSex,bIsFolder,nGroupID,"
        "nEthnicity,nRelCount,cComment) VALUES (1,'АБВ0190Ч',1990,'1990-01-01',1,0,0,0,0,"
        "'строка;с \"кавычкой\"\\r\\nи\\nперевод'),(2,'ГДЕ0285Ж',1985,NULL,2,0,0,0,0,NULL)",
        "INSERT INTO clientdatachanges (ROWID,nClientID,dDate,nClientType,nClientType2) VALUES "
        "(1,1,'2021-01-01',1,0),(2,1,'2021-02-01',2,2048+4+1),(3,2,'0000-00-00',NULL,NULL)",
        "INSERT INTO drugusedata (ROWID,nClientID,dDate,nBasicDrug,nSecondaryDrug,nMainRoute,"
        "nUseFrequency) VALUES (1,1,'2021-01-01',1,NULL,5,2),(2,2,NULL,NULL,NULL,NULL,NULL)",
        "INSERT INTO socialstatus (ROWID,nClientID,dDate,nEploymentStatus,cOtherEployment,"
        "bRegPolice) VALUES (1,1,'2021-01-01',1,'дворник, \"старший\"','1'),"
        "(2,2,'2021-01-01',2,NULL,NULL)",
        "INSERT INTO riskbehavior (ROWID,nClientID,dDate,nUseDirtySyr) VALUES (1,1,'2021-01-01',1)",
        "INSERT INTO healthstatus (ROWID,nClientID,nDisease,nStatus) VALUES (1,1,1,3)",
        "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorkPlace,nGroupID,bIsFolder,"
        "nRegionDataID) VALUES (1,'2021-03-04',3,1,0,0,0),(2,'2021-03-05',3,1,0,0,5)",
        "INSERT INTO dailyvisits (ROWID,nReportID,nClientID,nItem,nCount) VALUES (1,1,1,4,5),"
        "(2,1,1,6,2),(3,1,2,5,1),(4,2,2,4,7)",
        "CREATE TABLE _cache_clients (gROWID INT,cGClientCode VARCHAR(64),cOClientCode "
        "VARCHAR(64),nClientID INT,nWorkPlace INT,nWorker1 INT,dFirstDate DATE,nRegionDataID "
        "INT,nBirthYear INT,nSex INT,bSecondary TINYINT,bPDI TINYINT) ENGINE=MyISAM "
        "CHARSET=ucs2",
        "INSERT INTO _cache_clients VALUES (1,'АБВ0190Ч`01',NULL,1,1,3,'2021-03-04',0,1990,1,0,1),"
        "(2,'ГДЕ0285Ж','Г\"Д,Е',2,1,3,NULL,5,NULL,2,1,0)",
    };
    db.ExecAll(statements);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll()
                                       : QByteArray("<missing " + path.toUtf8() + ">");
}

// What the server writes for a select, with the clause in place of " FROM ".
QByteArray ServerOutfile(TestDatabase& db, const QString& select, const QString& path) {
    QString statement = select;
    statement.replace(QStringLiteral(" FROM "),
                      QStringLiteral(" INTO OUTFILE ") + SafeSQL(path) +
                          QStringLiteral(" FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                                         "LINES TERMINATED BY '\n' FROM "));
    db.Exec(statement);
    return ReadAll(path);
}

void UseConfiguration() {
    auto* config = new xKDConfiguration;
    QVERIFY(config->ParseConfig(QString::fromUtf8(kConfiguration), QStringLiteral("test")));
    CTarvikApp::SetConfig(config);
    g_SelfTablesKelda.Init(0);
}

// Calls back at each step, so a test can change the database under a run.
class StepProgress : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString& = QString(), int = 1) override { onStep(++steps); }
    void EndProgress(const QString& text) override { end = text; }
    bool IsCancelled() const override { return false; }
    std::function<void(int)> onStep;
    int steps = 0;
    QString end;
};

// Keeps the bar's range and the steps it moved by, each after the text it
// was last given.
class BarProgress : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int count, const QString&) override { range = count; }
    void Step(const QString& text, int steps) override {
        if (!text.isEmpty())
            shown = text;
        if (steps > 0)
            moves << qMakePair(shown, steps);
    }
    void EndProgress(const QString&) override {}
    int range = 0;
    QString shown;
    QList<QPair<QString, int>> moves;
};

// Stops the run at the n-th time it looks for a stop (0: never), and counts
// the looks.
class StopAtLook : public CvProgress {
public:
    explicit StopAtLook(int n) : m_n(n) {}
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString& = QString(), int = 1) override {}
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return ++looks >= m_n && m_n > 0; }
    mutable int looks = 0;

private:
    int m_n;
};

// The files of a folder, by name.
QMap<QString, QByteArray> FolderFiles(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.insert(name, ReadAll(QDir(folder).filePath(name)));
    return files;
}

// Runs one export into the folder (the accounting one or the analytics one).
bool Export(CxSQL* sql, bool accounting, const QString& folder, CvProgress* progress,
            CvRunLog* log) {
    if (accounting) {
        CAccountingExport exporter(sql);
        exporter.SetWorkTablesBuilder([](QString*) { return true; });
        QStringList failures;
        return exporter.Run(folder, progress, log, &failures);
    }
    CAnalyticsExport exporter(sql);
    QString error;
    return exporter.Run(folder, progress, log, &error);
}

// Runs as a child process: the export, which at its n-th look for a stop
// says so and waits to be killed.
int KilledExport(const QString& kind, const QString& database, const QString& folder, int look) {
    auto* config = new xKDConfiguration;
    if (!config->ParseConfig(QString::fromUtf8(kConfiguration), QStringLiteral("test")))
        return 2;
    CTarvikApp::SetConfig(config);
    g_SelfTablesKelda.Init(0);
    SQLConnectXML info = TestDatabase::ServerInfo();
    info.put_Database(database);
    CxMySQL sql;
    if (!sql.Connect(&info))
        return 2;
    class Killed : public CvProgress {
    public:
        explicit Killed(int n) : m_n(n) {}
        void BeginProgress(const QString&, int) override {}
        void SetRange(int, const QString&) override {}
        void Step(const QString& = QString(), int = 1) override {}
        void EndProgress(const QString&) override {}
        bool IsCancelled() const override {
            if (++m_looks == m_n) {
                std::printf("working\n");
                std::fflush(stdout);
                std::getchar(); // the parent kills us here
            }
            return false;
        }

    private:
        int m_n;
        mutable int m_looks = 0;
    } progress(look);
    return Export(&sql, kind == QLatin1String("--accounting-child"), folder, &progress, nullptr)
               ? 0
               : 1;
}

} // namespace

class TestExports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseConfiguration(); }
    void cleanup() { CTarvikApp::ClearErrorMessages(); }
    void cleanupTestCase() {
        CTarvikApp::SetConfig(nullptr);
        g_SelfTablesKelda.Init(0);
    }

    // Every character of the basic plane up to U+2FFF, as the server makes it.
    void codePageAsTheServer() {
        SchemaTestDatabase db;
        QString text;
        for (char16_t c = 1; c < 0x3000; ++c)
            text += QChar(c);
        const QString hex =
            db.Scalar(QStringLiteral("SELECT HEX(CONVERT(%1 USING cp1251))").arg(SafeSQL(text)));
        QCOMPARE(QString::fromLatin1(ToCp1251(text).toHex().toUpper()), hex);
    }

    // The program's one table reads every byte as the server does, but 0x98,
    // which the code page leaves undefined: it stays U+0098 both ways, so an
    // old archive's byte is kept, and a file for an outside program gets '?'.
    void sharedTableAsTheServer() {
        SchemaTestDatabase db;
        QByteArray high;
        for (int b = 0x80; b < 0x100; ++b)
            high += char(b);
        const QString ucs2 = db.Scalar(
            QStringLiteral("SELECT HEX(CONVERT(CONVERT(UNHEX('%1') USING cp1251) USING ucs2))")
                .arg(QString::fromLatin1(high.toHex())));
        QCOMPARE(ucs2.size(), 128 * 4);
        for (int b = 0x80; b < 0x100; ++b) {
            const char16_t ours = Cp1251ToUtf16Unit(static_cast<unsigned char>(b));
            if (b == kCp1251Undefined) {
                QCOMPARE(int(ours), b);
                continue;
            }
            QCOMPARE(int(ours), ucs2.mid((b - 0x80) * 4, 4).toInt(nullptr, 16));
            QCOMPARE(ToCp1251(QString(QChar(ours))), QByteArray(1, char(b)));
        }
        QCOMPARE(ToCp1251(QString(QChar(char16_t(kCp1251Undefined)))), QByteArray("?"));
    }

    void accountingFilesAsTheServerWritesThem() {
        // Under the usual umask the files, with clients' data, and the folder
        // the export makes are the owner's alone.
        const ScopedUmask umask(022);
        SchemaTestDatabase db;
        Fill(db);
        QTemporaryDir dir;
        const QString ours = dir.filePath(QStringLiteral("1cOut"));
        const QString server = dir.filePath(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(server));
        bool built = false;
        CAccountingExport exporter(db.Connection());
        exporter.SetWorkTablesBuilder([&](QString*) { return built = true; });
        CvRunLogLines log;
        QStringList failures;
        QVERIFY2(exporter.Run(ours, nullptr, &log, &failures), qPrintable(log.lines.join(u'\n')));
        QVERIFY(built);
        const QList<CAccountingFile> files = CAccountingExport::Files();
        QCOMPARE(files.size(), 17);
        QCOMPARE(QDir(ours).entryList(QDir::Files).size(), 17);
        QCOMPARE(FileMode(ours), 0700);
        for (const QString& name : QDir(ours).entryList(QDir::Files))
            QCOMPARE(name + u' ' + QString::number(FileMode(ours + u'/' + name), 8),
                     name + QStringLiteral(" 600"));
        for (const CAccountingFile& file : files) {
            QString select = file.select;
            if (file.list) { // the list as the export puts it into a table
                db.Exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ref"));
                db.Exec(QStringLiteral(
                    "CREATE TEMPORARY TABLE ref (id INT NOT NULL,string varchar(255))"));
                POSITION pos = file.list->InitScan_sEnum2();
                while (file.list->ScanNext_sEnum2(pos))
                    db.Exec(QStringLiteral("INSERT INTO ref VALUES (%1,%2)")
                                .arg(file.list->Index_sEnum2(pos))
                                .arg(SafeSQL(file.list->Current_sEnum2(pos)->GetText())));
                select = QStringLiteral("SELECT id,convert(string USING cp1251) FROM ref");
            }
            const QByteArray expected =
                ServerOutfile(db, select, server + u'/' + file.name + QStringLiteral(".csv"));
            QVERIFY2(!expected.isEmpty(), qPrintable(file.name));
            QCOMPARE(file.name + u'\n' +
                         QString::fromLatin1(
                             ReadAll(ours + u'/' + file.name + QStringLiteral(".csv")).toHex(' ')),
                     file.name + u'\n' + QString::fromLatin1(expected.toHex(' ')));
        }
        // A code not named by any client group never shows; 0 gives no flag.
        const QByteArray clientGroups = ReadAll(ours + QStringLiteral("/ClDaCh.csv"));
        QVERIFY(clientGroups.startsWith("1,\"2021-01-01\",1,0,0,0,0,0,0,0"));
        QVERIFY(clientGroups.contains("1,\"2021-02-01\",2,0,1,0,1,0,0"));
    }

    // Every failure is told and named; a file of a former run does not stay
    // to pass for this one's; the others are written.
    void accountingFailuresAreReported() {
        SchemaTestDatabase db;
        Fill(db);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("1cOut"));
        CAccountingExport exporter(db.Connection());
        QStringList failures;
        QVERIFY(exporter.Run(folder, nullptr, nullptr, &failures));
        db.Exec(QStringLiteral("DROP TABLE _cache_clients"));
        exporter.SetWorkTablesBuilder([](QString* error) {
            *error = QStringLiteral("no work tables");
            return false;
        });
        CvRunLogLines log;
        QVERIFY(!exporter.Run(folder, nullptr, &log, &failures));
        QCOMPARE(failures, (QStringList{"_cache_clients", "Clients"}));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/Clients.csv")));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 16);
        QCOMPARE(log.lines.size(), 2);
        QVERIFY(log.lines[0].contains(QLatin1String("no work tables")));
        QVERIFY(log.lines[1].contains(QLatin1String("_cache_clients")));

        // A folder that cannot be made.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(
            !exporter.Run(dir.filePath(QStringLiteral("file/1cOut")), nullptr, nullptr, &failures));
        QCOMPARE(failures.size(), 1);
    }

    // Wherever the user's stop comes (between files, in a statement's place,
    // within the writing of a page of rows), the folder keeps the files of
    // the export before and nothing of the stopped one.
    void stoppedAnywhereLeavesTheFolder_data() {
        QTest::addColumn<bool>("accounting");
        QTest::newRow("«Выгрузка в dbf формате»") << true;
        QTest::newRow("«Экспорт данных в формате CSV»") << false;
    }
    void stoppedAnywhereLeavesTheFolder() {
        QFETCH(bool, accounting);
        SchemaTestDatabase db;
        Fill(db);
        // More rows than a page is written in before its next look.
        db.Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) SELECT "
                               "1,10+seq,4,1 FROM seq_1_to_12000"));
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const auto run = [&](CvProgress* progress) {
            if (accounting) {
                CAccountingExport exporter(db.Connection());
                exporter.SetWorkTablesBuilder([](QString*) { return true; });
                QStringList failures;
                return exporter.Run(folder, progress, nullptr, &failures);
            }
            CAnalyticsExport exporter(db.Connection());
            QString error;
            return exporter.Run(folder, progress, nullptr, &error);
        };
        StopAtLook counted(0);
        QVERIFY(run(&counted));
        const QMap<QString, QByteArray> before = FolderFiles(folder);
        QVERIFY(!before.isEmpty());
        // The next export would write other rows.
        db.Exec(QStringLiteral("UPDATE dailyvisits SET nCount=nCount+1"));
        db.Exec(QStringLiteral("UPDATE clientdata SET cComment='другой'"));
        for (int n = 1; n <= counted.looks; ++n) {
            StopAtLook stop(n);
            QVERIFY2(!run(&stop), qPrintable(QString::number(n)));
            QVERIFY2(FolderFiles(folder) == before, qPrintable(QString::number(n)));
        }
    }

    // An export killed half way leaves its unfinished files (hidden, the
    // owner's alone); the next export into the folder removes them and says
    // so, and leaves alone what is not such a leftover: a file another
    // export writes now, hidden files of other names.
    void killedExportsLeftoversGoWithTheNextExport_data() {
        QTest::addColumn<bool>("accounting");
        QTest::newRow("«Выгрузка в dbf формате»") << true;
        QTest::newRow("«Экспорт данных в формате CSV»") << false;
    }
    void killedExportsLeftoversGoWithTheNextExport() {
        QFETCH(bool, accounting);
        SchemaTestDatabase db;
        Fill(db);
        QTemporaryDir dir;
        const QString folder = dir.path();
        StopAtLook counted(0);
        QVERIFY(Export(db.Connection(), accounting, folder, &counted, nullptr));
        const QDir::Filters hidden = QDir::Files | QDir::Hidden;
        const QStringList written = QDir(folder).entryList(QDir::Files);

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {accounting ? QStringLiteral("--accounting-child")
                                : QStringLiteral("--analytics-child"),
                     db.Name(), folder, QString::number(counted.looks * 2 / 3)});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("working") && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("working"), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        QStringList leftovers = QDir(folder).entryList(hidden);
        for (const QString& name : written)
            leftovers.removeOne(name);
        QVERIFY(!leftovers.isEmpty());
        const QString target = leftovers.first().mid(1, leftovers.first().size() - 8);
        QVERIFY2(written.contains(target), qPrintable(leftovers.first()));

        const QStringList kept = {
            u'.' + target + QStringLiteral(".Held00"), // another export writes it now
            u'.' + target + QStringLiteral(".bak"),    u'.' + target + QStringLiteral(".abc-12"),
            target + QStringLiteral(".abc123"),        QStringLiteral(".notes.txt.abc123"),
        };
        for (const QString& name : kept) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile held(QDir(folder).filePath(kept.first()));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QVERIFY(CxLeftovers::InUse(held.handle()));

        CvRunLogLines log;
        QVERIFY(Export(db.Connection(), accounting, folder, nullptr, &log));
        QStringList expected = written + kept;
        expected.sort();
        QStringList files = QDir(folder).entryList(hidden);
        files.sort();
        QCOMPARE(files, expected);
        const QString said = log.lines.join(u'\n');
        for (const QString& name : std::as_const(leftovers))
            QVERIFY2(said.contains(QStringLiteral("Удален остаток прерванно")) &&
                         said.contains(name),
                     qPrintable(said));
    }

    void defaultFolders() {
        QCOMPARE(QFileInfo(CAccountingExport::DefaultFolder()).fileName(), QStringLiteral("1cOut"));
        QVERIFY(QFileInfo(CAccountingExport::DefaultFolder()).isAbsolute());
        QVERIFY(QFileInfo(CAnalyticsExport::DefaultFolder()).isAbsolute());
    }

    void analyticsRows_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("line");
        QTest::newRow("NULLs are empty") << "SELECT NULL,NULL,'x'"
                                         << ";;x";
        QTest::newRow("semicolon quoted") << "SELECT 'a;b',1"
                                          << "\"a;b\";1";
        QTest::newRow("quote doubled") << "SELECT 'a\"b'"
                                       << "\"a\"\"b\"";
        QTest::newRow("CR LF becomes a blank") << "SELECT 'a\\r\\nb'"
                                               << "a b";
        QTest::newRow("a lone LF or CR too") << "SELECT 'a\\nb','c\\rd','e\\n\\rf'"
                                             << "a b;c d;e  f";
    }
    void analyticsRows() {
        QFETCH(QString, select);
        QFETCH(QString, line);
        SchemaTestDatabase db;
        CxResult res = db.Exec(select);
        QVERIFY(res.FetchRow());
        QCOMPARE(CAnalyticsExport::RowText(res), line);
    }

    // The table of material groups cannot be built once the nine tables are
    // written: the run fails and says so, no empty visits file passes for
    // the real one.
    void analyticsMaterialGroupsFailure() {
        SchemaTestDatabase db;
        Fill(db);
        QTemporaryDir dir;
        StepProgress progress;
        progress.onStep = [&](int steps) {
            if (steps == 9)
                db.Exec(QStringLiteral("DROP TABLE dir"));
        };
        CAnalyticsExport exporter(db.Connection());
        QString error;
        QVERIFY(!exporter.Run(dir.path(), &progress, nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("групп материалов")), qPrintable(error));
        QCOMPARE(progress.end, error);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("VisitsMat.csv"))));
    }

    void analyticsFiles() {
        const ScopedUmask umask(022);
        SchemaTestDatabase db;
        Fill(db);
        // More visit groups than one page: each client a group of its own.
        db.Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) SELECT "
                               "1,10+seq,4,1 FROM seq_1_to_100001"));
        // The client at the end of the first page has more groups and reports
        // than that page holds: the next page goes on within the client.
        db.Exec(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount) VALUES "
                               "(2,100007,4,1),(1,100007,5,1)"));
        QTemporaryDir dir;
        CAnalyticsExport exporter(db.Connection());
        CvRunLogLines log;
        QString error;
        BarProgress bar;
        QVERIFY2(exporter.Run(dir.path(), &bar, &log, &error), qPrintable(error));
        // The bar ends full, and the visits, most of the time, move it as
        // their rows are grouped and as each page is written.
        int moved = 0;
        QList<int> visitsMoves;
        for (const auto& move : std::as_const(bar.moves)) {
            moved += move.second;
            if (move.first == QStringLiteral("Визиты. Материалы"))
                visitsMoves << move.second;
        }
        QCOMPARE(moved, bar.range);
        QVERIFY2(visitsMoves.size() >= 3, qPrintable(QString::number(visitsMoves.size())));
        QVERIFY(std::accumulate(visitsMoves.begin(), visitsMoves.end(), 0) > bar.range / 2);
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 21);
        for (const QString& name : files)
            QCOMPARE(name + u' ' + QString::number(FileMode(dir.filePath(name)), 8),
                     name + QStringLiteral(" 600"));
        QCOMPARE(log.lines.first(), QStringLiteral("Экспорт справочника наркотиков"));
        QCOMPARE(log.lines.last(), QStringLiteral("Визиты. Материалы"));

        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("VisitsMat-MatType.hdr"))),
                 ToCp1251(u"Шприцы (1)\r\nУслуги; прочие (2)\r\n"));
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("VisitsMat.hdr"))),
                 ToCp1251(u"Дата отчета\r\nКоличетсво\r\nКод клиента\r\nКод группы материалов\r\n"
                          u"Код отчета\r\nКод места предоставления\r\nКод региона"));
        const QByteArray clients = ReadAll(dir.filePath(QStringLiteral("ClientData.csv")));
        const QList<QByteArray> clientLines = clients.split('\n');
        QCOMPARE(clientLines.size(), 3); // two rows, each ended by CR LF
        QVERIFY(clients.contains(ToCp1251(u"\"строка;с \"\"кавычкой\"\" и перевод\"")));
        const QByteArray header = ReadAll(dir.filePath(QStringLiteral("ClientData.hdr")));
        QVERIFY(header.startsWith(ToCp1251(g_pClientDataTable->GetFields().first()->GetCaption())));
        QCOMPARE(header.count("\r\n"), g_pClientDataTable->GetFields().size());

        // Every visit group once, in key order, over two pages.
        const QList<QByteArray> visits =
            ReadAll(dir.filePath(QStringLiteral("VisitsMat.csv"))).split('\n');
        QCOMPARE(visits.size(), 3 + 100001 + 2 + 1); // the last line ends the file
        QCOMPARE(QSet<QByteArray>(visits.begin(), visits.end()).size(), visits.size());
        QCOMPARE(visits[0], QByteArray("2021-03-04;7;1;1;1;1;0\r"));
        QCOMPARE(visits[1], QByteArray("2021-03-05;7;2;1;2;1;5\r"));
        QCOMPARE(visits[2], QByteArray("2021-03-04;1;2;2;1;1;0\r"));
        QCOMPARE(visits[3], QByteArray("2021-03-04;1;11;1;1;1;0\r"));
        QCOMPARE(visits[99999], QByteArray("2021-03-04;1;100007;1;1;1;0\r"));
        QCOMPARE(visits[100000], QByteArray("2021-03-05;1;100007;1;2;1;5\r"));
        QCOMPARE(visits[100001], QByteArray("2021-03-04;1;100007;2;1;1;0\r"));
        QCOMPARE(visits[100002], QByteArray("2021-03-04;1;100008;1;1;1;0\r"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 &&
        (QByteArray(argv[1]) == "--accounting-child" || QByteArray(argv[1]) == "--analytics-child"))
        return KilledExport(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                            QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    TestExports test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_exports.moc"
