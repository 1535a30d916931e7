// The exchange package file: what is written reads back (NULL apart from an
// empty text, any bytes), and a damaged, foreign, cut or newer file is refused
// with its reason before anything is handed over. The files are their owner's
// alone, and what a killed export left goes with the next one.
#include "framework/core/exchange/exchange_package.h"
#include "framework/core/files/leftovers.h"
#include "loader/tests/archive_writer.h"
#include "tests/support/file_modes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kManyRows = 150000;

const QList<CSQLExchangeColumn> kColumns = {{QStringLiteral("ROWID"), true},
                                            {QStringLiteral("cString"), false},
                                            {QStringLiteral("nCount"), true}};

CSQLExchangeAttributes Attributes() {
    return {{QStringLiteral("SCAppID"), QStringLiteral("kelda2")},
            {QStringLiteral("cOrgID"), QStringLiteral("ORG-A")},
            {QStringLiteral("PackageID"), QStringLiteral("p1")}};
}

// Writes `rows` generated rows into table "dir" and an empty table "towns".
bool WritePackage(const QString& path, int rows, QString* error) {
    CSQLExchangePackageWriter writer;
    if (!writer.Open(path, error) || !writer.BeginTable(QStringLiteral("dir"), kColumns, error))
        return false;
    for (int i = 0; i < rows; ++i)
        writer.WriteRow({QByteArray::number(i + 1),
                         i % 3 == 0   ? QByteArray()
                         : i % 3 == 1 ? QByteArray("", 0)
                                      : QStringLiteral("Шприц 'инсулиновый' №%1").arg(i).toUtf8(),
                         QByteArray::number(i * 7)});
    return writer.EndTable(error) &&
           writer.BeginTable(QStringLiteral("towns"), {{QStringLiteral("ROWID"), true}}, error) &&
           writer.EndTable(error) && writer.Finish(Attributes(), error);
}

} // namespace

class TestExchangePackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void roundTrip() {
        const QString path = Path("round.k2x");
        QString error;
        // Enough rows for several pieces of 32 KB blocks deflated on other
        // threads, more than are under way at once.
        QVERIFY2(WritePackage(path, kManyRows, &error), qPrintable(error));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));

        CSQLExchangePackageReader reader;
        QVERIFY2(reader.Open(path, &error), qPrintable(error));
        QCOMPARE(reader.Version(), kExchangePackageVersion);
        QCOMPARE(reader.Attributes(), Attributes());
        QCOMPARE(reader.Tables().size(), 2);
        const CSQLExchangeTableInfo* dir = reader.FindTable(QStringLiteral("DIR"));
        QVERIFY(dir);
        QCOMPARE(dir->rows, kManyRows);
        QCOMPARE(dir->columns.size(), 3);
        QVERIFY(dir->columns[0].numeric && !dir->columns[1].numeric);

        QVERIFY(reader.BeginTable(QStringLiteral("dir"), &error));
        CSQLExchangeRow row;
        int n = 0;
        while (reader.ReadRow(row)) {
            QCOMPARE(row[0], QByteArray::number(n + 1));
            if (n % 3 == 0)
                QVERIFY(row[1].isNull());
            else if (n % 3 == 1)
                QVERIFY(!row[1].isNull() && row[1].isEmpty());
            else
                QCOMPARE(QString::fromUtf8(row[1]),
                         QStringLiteral("Шприц 'инсулиновый' №%1").arg(n));
            QCOMPARE(row[2], QByteArray::number(n * 7));
            ++n;
        }
        QCOMPARE(n, kManyRows);
        QVERIFY(reader.EndTable(&error));
        QVERIFY(reader.BeginTable(QStringLiteral("towns"), &error));
        QVERIFY(!reader.ReadRow(row));
        QVERIFY(reader.EndTable(&error));
    }

    void refused_data() {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("advice"); // what the user is told to do
        const QString sendAgain = QStringLiteral("попросите организацию прислать пакет заново");
        QTest::newRow("byte changed in a table")
            << 1 << "поврежден" << QStringLiteral("выгрузить его и прислать заново");
        QTest::newRow("file cut short") << 2 << "не является пакетом" << sendAgain;
        QTest::newRow("newer format") << 3 << "более новой версией"
                                      << "Обновите программу";
        QTest::newRow("no such file") << 4 << "Не удалось открыть" << QString();
        QTest::newRow("another kind of file") << 5 << "не является пакетом" << sendAgain;
        QTest::newRow("loader archive") << 6 << "не является пакетом" << sendAgain;
    }

    // Every refusal happens in Open, so an importer never starts on such a file.
    void refused() {
        QFETCH(int, damage);
        QFETCH(QString, reason);
        QFETCH(QString, advice);
        const QString path = Path(QStringLiteral("bad%1.k2x").arg(damage));
        QString error;
        QVERIFY(WritePackage(path, 2000, &error));
        QByteArray bytes = ReadBytes(path);
        switch (damage) {
        case 1:
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
            break;
        case 2:
            bytes.chop(300);
            break;
        case 3: // the version part is the first one written: its int at offset 0
            PutLE32(bytes, 0, kExchangePackageVersion + 1);
            FixChecksum(bytes);
            break;
        case 4:
            QFile::remove(path);
            break;
        case 5:
            bytes = QByteArray("<html>not a package</html>").repeated(20);
            break;
        case 6:
            bytes = BackupArchive(101, {});
            break;
        }
        if (damage != 4)
            QVERIFY(WriteBytes(path, bytes));
        CSQLExchangePackageReader reader;
        QVERIFY(!reader.Open(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(advice), qPrintable(error));
        QVERIFY(reader.Tables().isEmpty());
    }

    // A cancelled export leaves nothing behind, not even its partial file,
    // also while rows are still being deflated.
    void abandoned() {
        const QString path = Path("abandoned.k2x");
        {
            CSQLExchangePackageWriter writer;
            QString error;
            QVERIFY(writer.Open(path, &error));
            QVERIFY(writer.BeginTable(QStringLiteral("dir"), kColumns, &error));
            for (int i = 0; i < kManyRows; ++i)
                writer.WriteRow({QByteArray::number(i), "a", "2"});
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    // The package holds every client's data: under the usual umask both the
    // unfinished file and the package are the owner's alone, also where an
    // older file of the name was readable by all.
    void privateFiles() {
        const ScopedUmask umask(022);
        const QString path = Path("private.k2x");
        QFile old(path + QStringLiteral(".part"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        CSQLExchangePackageWriter writer;
        QString error;
        QVERIFY2(writer.Open(path, &error), qPrintable(error));
        QCOMPARE(FileMode(path + QStringLiteral(".part")), 0600);
        QVERIFY(writer.BeginTable(QStringLiteral("dir"), kColumns, &error));
        writer.WriteRow({"1", "a", "2"});
        QVERIFY(writer.EndTable(&error) && writer.Finish(Attributes(), &error));
        QCOMPARE(FileMode(path), 0600);
    }

    // What a killed export left goes with the next export to that folder;
    // the unfinished file of a running export (it holds it) stays, and an
    // export of that very name is refused rather than writing over it.
    void leftoversOfKilledExports() {
        QTemporaryDir dir;
        const QString killed = dir.filePath(QStringLiteral("killed.k2x.part"));
        const QString running = dir.filePath(QStringLiteral("running.k2x.part"));
        const QString foreign = dir.filePath(QStringLiteral("notes.part"));
        for (const QString& name : {killed, running, foreign}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("rows");
        }
        const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
        QVERIFY(CxLeftovers::InUse(held));

        QString error;
        QVERIFY2(WritePackage(dir.filePath(QStringLiteral("next.k2x")), 3, &error),
                 qPrintable(error));
        QVERIFY(!QFile::exists(killed));
        QVERIFY(QFile::exists(running));
        QVERIFY(QFile::exists(foreign));

        QVERIFY(!WritePackage(dir.filePath(QStringLiteral("running.k2x")), 3, &error));
        QVERIFY2(error.contains(QStringLiteral("другая выгрузка")), qPrintable(error));
        QFile still(running);
        QVERIFY(still.open(QIODevice::ReadOnly));
        QCOMPARE(still.readAll(), QByteArray("rows"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("running.k2x"))));
        ::close(held);
    }
};

QTEST_GUILESS_MAIN(TestExchangePackage)
#include "test_exchange_package.moc"
