// The settings stores keep any text under any path: the database store in a
// `profiles` table (one row per user and path, also when written twice), the
// plain store in memory and in its file across instances. The database store
// reads a setting from its table once and keeps it, and reads it anew after a
// change notice of its table.
#include "framework/core/app/profile_manager.h"
#include "framework/core/sql_writes.h"
#include "framework/core/tarvik_app.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

class TestProfileManager : public QObject {
    Q_OBJECT

    static void Values() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "AppState\\LastState"
                               << "LastPlace"
                               << "17";
        QTest::newRow("quotes and back-slashes") << "Reports"
                                                 << "KDPresets2"
                                                 << "<a b='1'>O'Brien \\ \"x\"</a>";
        QTest::newRow("line breaks and Cyrillic") << "Раздел"
                                                  << "Ключ"
                                                  << "строка 1\nстрока 2\r\n";
        QTest::newRow("empty value") << "S"
                                     << "E"
                                     << "";
    }

private slots:
    void sqlStore_data() { Values(); }
    void sqlStore() {
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(QString, value);
        TestDatabase db(QStringLiteral("prof"));
        db.Exec(QStringLiteral(
            "CREATE TABLE profiles (cUser char(32) default NULL, cPath varchar(255) default NULL, "
            "cValue mediumtext, UNIQUE KEY cUser (cUser,cPath)) DEFAULT CHARSET=ucs2"));
        CxSQLProfileManager store(db.Connection(), QStringLiteral("profiles"),
                                  QStringLiteral("root"));
        CxSQLProfileManager other(db.Connection(), QStringLiteral("profiles"),
                                  QStringLiteral("someone"));
        QCOMPARE(store.GetProfileString(section, entry, QStringLiteral("deflt")),
                 QStringLiteral("deflt"));
        QVERIFY(store.WriteProfileString(section, entry, QStringLiteral("first")));
        QVERIFY(store.WriteProfileString(section, entry, value));
        QCOMPARE(store.GetProfileString(section, entry, QStringLiteral("deflt")), value);
        QCOMPARE(other.GetProfileString(section, entry, QStringLiteral("deflt")),
                 QStringLiteral("deflt"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM profiles")), QStringLiteral("1"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT cPath FROM profiles")), section + u'\\' + entry);
    }

    // How many times the store asks its table and writes to it, for each
    // step of a window's life: a setting read again, or read after it was
    // written, is answered from memory, and one written again as it is kept
    // (a window closing with its state unchanged) is not sent; a change of the
    // table announced (another copy's, a restore's) and a refused write make
    // the next read ask; a read that failed is not kept.
    void keptUntilTheTableChanges() {
        TestDatabase db(QStringLiteral("prof"));
        db.Exec(QStringLiteral(
            "CREATE TABLE profiles (cUser char(32) default NULL, cPath varchar(255) default NULL, "
            "cValue mediumtext, UNIQUE KEY cUser (cUser,cPath)) DEFAULT CHARSET=ucs2"));
        CxMySQL* sql = db.Connection();
        CxSQLProfileManager store(sql, QStringLiteral("profiles"), QStringLiteral("root"));
        CxMySQL other;
        SQLConnectXML info = db.Info();
        QVERIFY(other.Connect(&info));
        const CxSQLWrites writes(&other, {QStringLiteral("profiles")});
        // The SELECTs the store's connection has run.
        const auto statements = [sql](const char* kind) {
            CxResult res = sql->Execute(
                QStringLiteral("SHOW SESSION STATUS LIKE 'Com_%1'").arg(QLatin1String(kind)));
            return res.FetchRow() ? res.SFieldValue(1).toInt() : -1;
        };
        const auto write = [&store](const QString& value) {
            return store.WriteProfileString(QStringLiteral("Options"), QStringLiteral("MaxAge"),
                                            value);
        };
        const auto read = [&store] {
            return store.GetProfileString(QStringLiteral("Options"), QStringLiteral("MaxAge"),
                                          QStringLiteral("нет"));
        };
        const auto otherWrites = [&other](const QString& value) {
            return other
                .Execute(QStringLiteral("INSERT INTO profiles VALUES ('root','Options\\\\MaxAge',"
                                        "'%1') ON DUPLICATE KEY UPDATE cValue='%1'")
                             .arg(value))
                .isValid();
        };
        struct Step {
            const char* what;
            std::function<bool()> action;
            QString read;
            int asked;
            int written = 0;
        };
        const QList<Step> steps = {
            {"first read of a missing value", [] { return true; }, QStringLiteral("нет"), 1},
            {"read again", [] { return true; }, QStringLiteral("нет"), 0},
            {"another copy writes, unannounced", [&] { return otherWrites(QStringLiteral("60")); },
             QStringLiteral("нет"), 0},
            {"its change announced",
             [] {
                 CTarvikApp::SendForNotify(QStringLiteral("SQL"), QStringLiteral("PROFILES"));
                 return true;
             },
             QStringLiteral("60"), 1},
            {"another table's change announced",
             [] {
                 CTarvikApp::SendForNotify(QStringLiteral("SQL"), QStringLiteral("DIR"));
                 return true;
             },
             QStringLiteral("60"), 0},
            {"the value read written back", [&] { return write(QStringLiteral("60")); },
             QStringLiteral("60"), 0, 0},
            {"written here", [&] { return write(QStringLiteral("70")); }, QStringLiteral("70"), 0,
             1},
            {"the same written again", [&] { return write(QStringLiteral("70")); },
             QStringLiteral("70"), 0, 0},
            {"a write refused", [&] { return !write(QString::fromUtf8("7😀")); },
             QStringLiteral("70"), 1, 1},
            {"the table gone",
             [&db] {
                 db.Exec(QStringLiteral("RENAME TABLE profiles TO profiles_aside"));
                 CTarvikApp::SendForNotify(QStringLiteral("SQL"), QStringLiteral("PROFILES"));
                 return true;
             },
             QStringLiteral("нет"), 1},
            {"the table back",
             [&db] {
                 db.Exec(QStringLiteral("RENAME TABLE profiles_aside TO profiles"));
                 return true;
             },
             QStringLiteral("70"), 1},
        };
        CTarvikApp::ClearErrorMessages();
        for (const Step& step : steps) {
            const int inserts = statements("insert");
            QVERIFY2(step.action(), step.what);
            const int written = statements("insert") - inserts;
            QVERIFY2(
                written == step.written,
                qPrintable(
                    QStringLiteral("%1: %2 writes").arg(QLatin1String(step.what)).arg(written)));
            const int before = statements("select");
            const QString value = read();
            const int asked = statements("select") - before;
            QVERIFY2(value == step.read, qPrintable(QLatin1String(step.what) + u' ' + value));
            QVERIFY2(asked == step.asked,
                     qPrintable(
                         QStringLiteral("%1: %2 reads").arg(QLatin1String(step.what)).arg(asked)));
        }
        CTarvikApp::ClearErrorMessages();
    }

    // Names and values a user or a report preset can bring: every name reads
    // back what was written under it, names that differ only past the key
    // column's length or in trailing blanks stay apart, and a value the table
    // cannot hold is refused (the old value stays) instead of being altered.
    void hostileNamesAndValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storableValue");
        QTest::newRow("quotes") << QStringLiteral("O'Hara \"x\" `y`") << true;
        QTest::newRow("backslash") << QStringLiteral("C:\\dir\\") << true;
        QTest::newRow("NUL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << true;
        QTest::newRow("Cyrillic") << QStringLiteral("Отчёт «Север»") << true;
        QTest::newRow("emoji") << QString::fromUtf8("Отчёт 😀") << false;
        QTest::newRow("300 characters") << QString(300, u'ж') << true;
        QTest::newRow("70000 characters") << QString(70000, u'x') << true;
        QTest::newRow("trailing blank") << QStringLiteral("name ") << true;
    }
    void hostileNamesAndValues() {
        QFETCH(QString, text);
        QFETCH(bool, storableValue);
        TestDatabase db(QStringLiteral("prof"));
        db.Exec(QStringLiteral(
            "CREATE TABLE profiles (cUser char(32) default NULL, cPath varchar(255) default NULL, "
            "cValue mediumtext, UNIQUE KEY cUser (cUser,cPath)) DEFAULT CHARSET=ucs2"));
        CxSQLProfileManager store(db.Connection(), QStringLiteral("profiles"),
                                  QStringLiteral("root"));
        const QString section = QStringLiteral("Reports");
        // The name itself, and a neighbour that differs only at its very end
        // (for a name ending in a blank: the name without it).
        const QString neighbour = text.endsWith(u' ') ? text.trimmed() : text + QStringLiteral("2");
        QVERIFY(store.WriteProfileString(section, text, QStringLiteral("first")));
        QVERIFY(store.WriteProfileString(section, neighbour, QStringLiteral("second")));
        QCOMPARE(store.GetProfileString(section, text, QString()), QStringLiteral("first"));
        QCOMPARE(store.GetProfileString(section, neighbour, QString()), QStringLiteral("second"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM profiles")), QStringLiteral("2"));

        // The text as a value.
        CTarvikApp::ClearErrorMessages();
        QCOMPARE(store.WriteProfileString(section, text, text), storableValue);
        QCOMPARE(store.GetProfileString(section, text, QString()),
                 storableValue ? text : QStringLiteral("first"));
        // Refused in the user's words; a column nobody captions is not named.
        if (!storableValue) {
            const QString said = CTarvikApp::TakeErrorMessages();
            QVERIFY2(said.contains(QStringLiteral("не может хранить")), qPrintable(said));
            QVERIFY2(!said.contains(QStringLiteral("cValue")), qPrintable(said));
        }
    }

    void plainStoreKeepsItsFile_data() { Values(); }
    void plainStoreKeepsItsFile() {
        QFETCH(QString, section);
        QFETCH(QString, entry);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sub/settings.conf"));
        {
            CxProfileManager store(file);
            QVERIFY(store.WriteProfileString(section, entry, value));
        }
        CxProfileManager again(file);
        QCOMPARE(again.GetProfileString(section, entry, QStringLiteral("deflt")), value);
    }

    // A settings file something else wrote into is not read as settings
    // (which would lose some of them unseen): it goes aside, the store
    // starts empty, and a message of the window says where the file went.
    void damagedFileIsSetAside_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("garbage at the start") << "garbage_start.conf" << true;
        QTest::newRow("a line of no setting") << "not_settings.conf" << true;
        QTest::newRow("good, a direction mark in a value") << "good.conf" << false;
    }
    void damagedFileIsSetAside() {
        QFETCH(QString, fixture);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Kelda2.conf"));
        const QString source = QStringLiteral(KELDA_SETTINGS_FIXTURES "/") + fixture;
        QVERIFY(QFile::copy(source, file));
        CTarvikApp::TakeAppQueries();
        CTarvikApp::ClearErrorMessages();

        CxProfileManager store(file);
        const QString aside = CxProfileManager::DamagedCopy(file);
        const QStringList told = CTarvikApp::TakeAppQueries();
        if (!damaged) {
            QCOMPARE(store.GetProfileString(QStringLiteral("Connection"), QStringLiteral("Server"),
                                            QString()),
                     QStringLiteral("dbhost"));
            QVERIFY(aside.isEmpty());
            QVERIFY(told.isEmpty());
            return;
        }
        QCOMPARE(store.GetProfileString(QStringLiteral("Connection"), QStringLiteral("Server"),
                                        QString()),
                 QString());
        QVERIFY(aside.startsWith(file + QStringLiteral(".damaged-")));
        QVERIFY(!QFile::exists(file));
        QFile kept(aside), original(source);
        QVERIFY(kept.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), original.readAll());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("messagebox:48:")) &&
                     told.first().contains(QDir::toNativeSeparators(aside)) &&
                     told.first().contains(QStringLiteral("повреждён")),
                 qPrintable(told.first()));
        // What the program writes next goes to a new file of its own.
        QVERIFY(store.WriteProfileString(QStringLiteral("Connection"), QStringLiteral("Server"),
                                         QStringLiteral("new")));
        CxProfileManager again(file);
        QCOMPARE(again.GetProfileString(QStringLiteral("Connection"), QStringLiteral("Server"),
                                        QString()),
                 QStringLiteral("new"));
        QVERIFY(CTarvikApp::TakeAppQueries().isEmpty());
    }

    void integers_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "42" << 42;
        QTest::newRow("negative with blanks") << " -7 " << -7;
        QTest::newRow("not a number") << "x1" << -1;
        QTest::newRow("missing") << QString() << -1;
    }
    void integers() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        CxProfileManager store;
        if (!stored.isNull())
            store.WriteProfileString(QStringLiteral("S"), QStringLiteral("E"), stored);
        QCOMPARE(store.GetProfileInt(QStringLiteral("S"), QStringLiteral("E"), -1), expected);
    }
};

QTEST_GUILESS_MAIN(TestProfileManager)
#include "test_profile_manager.moc"
