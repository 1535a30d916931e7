// Files that hold clients' data are their owner's alone whatever the umask,
// and what killed runs left is removed without touching what running ones
// still use.
#include "framework/core/files/leftovers.h"
#include "framework/core/files/private_files.h"
#include "tests/support/file_modes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <unistd.h>

namespace {
void Plant(const QString& path, int mode = 0644) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("client data");
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

// The id of a process that has ended.
qint64 GonePid() {
    QProcess child;
    child.start(QStringLiteral("true"), {});
    child.waitForStarted();
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid > 0 ? pid : 999999999;
}
} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    void foldersAndFilesUnderTheUsualUmask() {
        QTemporaryDir dir;
        const ScopedUmask umask(022);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString deep = dir.filePath(QStringLiteral("a/b/c"));
        QVERIFY(CxPrivateFiles::MakeFolder(deep));
        QCOMPARE(FileMode(dir.filePath(QStringLiteral("a"))), 0700);
        QCOMPARE(FileMode(deep), 0700);
        // A folder that was there keeps its mode.
        QCOMPARE(FileMode(dir.path()), 0755);
        QVERIFY(CxPrivateFiles::MakeFolder(deep));

        // A new file, and one that was there readable by all.
        const QString fresh = dir.filePath(QStringLiteral("new.csv"));
        int fd = CxPrivateFiles::OpenDescriptor(fresh);
        QVERIFY(fd >= 0);
        ::close(fd);
        QCOMPARE(FileMode(fresh), 0600);
        const QString old = dir.filePath(QStringLiteral("old.csv"));
        Plant(old, 0644);
        QVERIFY(CxPrivateFiles::Prepare(old));
        QCOMPARE(FileMode(old), 0600);
        QCOMPARE(QFileInfo(old).size(), 0);
        // A symbolic link in the last name is not followed.
        const QString link = dir.filePath(QStringLiteral("link.csv"));
        QVERIFY(QFile::link(old, link));
        QCOMPARE(CxPrivateFiles::OpenDescriptor(link), -1);
    }

    void saveFileIsPrivateAndWholeOrNothing() {
        QTemporaryDir dir;
        const ScopedUmask umask(022);
        const QString target = dir.filePath(QStringLiteral("report.html"));
        {
            CxPrivateSaveFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Private while it is being written, not only once it is whole.
            QCOMPARE(FileMode(file.temporaryName()), 0600);
            file.write("<p>first</p>");
            QVERIFY(!QFile::exists(target));
            QVERIFY(file.commit());
        }
        QCOMPARE(FileMode(target), 0600);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A write dropped or never committed leaves the target as it was,
        // and no temporary file beside it.
        {
            CxPrivateSaveFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<p>second</p>");
            file.cancelWriting();
            QVERIFY(!file.commit());
        }
        {
            CxPrivateSaveFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<p>third</p>");
        }
        QFile read(target);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("<p>first</p>"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A folder that cannot be written: open fails, nothing appears.
        CxPrivateSaveFile nowhere(dir.filePath(QStringLiteral("missing/report.html")));
        QVERIFY(!nowhere.open(QIODevice::WriteOnly));
        QVERIFY(!nowhere.errorString().isEmpty());
    }

    void leftoversOfKilledRunsOnly() {
        QTemporaryDir dir;
        const QRegularExpression pattern(
            QStringLiteral("^kelda-report-(?<pid>[0-9]+)-[A-Za-z0-9]{6}\\.html$"));
        const QString gone = QStringLiteral("kelda-report-%1-abcDEF.html").arg(GonePid());
        const QString running =
            QStringLiteral("kelda-report-%1-abcDEF.html").arg(QCoreApplication::applicationPid());
        const QString lockedGone = QStringLiteral("kelda-report-%1-locked.html").arg(GonePid());
        const QString foreign = QStringLiteral("kelda-report-%1-othrus.html").arg(GonePid());
        const QString unrelated = QStringLiteral("kelda-report-notes.txt");
        for (const QString& name : {gone, running, lockedGone, foreign, unrelated})
            Plant(dir.filePath(name));
        // Another user's leftover stays (only root can plant one).
        const bool root = ::geteuid() == 0;
        if (root)
            QVERIFY(::chown(QFile::encodeName(dir.filePath(foreign)).constData(), 65534, 65534) ==
                    0);
        else
            QVERIFY(QFile::remove(dir.filePath(foreign)));
        // A file still held by a running program (its lock).
        const int held = ::open(QFile::encodeName(dir.filePath(lockedGone)).constData(), O_RDONLY);
        QVERIFY(CxLeftovers::InUse(held));

        QCOMPARE(CxLeftovers::Remove(dir.path(), pattern), QStringList{gone});
        QVERIFY(!QFile::exists(dir.filePath(gone)));
        QVERIFY(QFile::exists(dir.filePath(running)));
        QVERIFY(QFile::exists(dir.filePath(lockedGone)));
        QVERIFY(QFile::exists(dir.filePath(unrelated)));
        QCOMPARE(QFile::exists(dir.filePath(foreign)), root);
        ::close(held);
        QCOMPARE(CxLeftovers::Remove(dir.path(), pattern), QStringList{lockedGone});
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "test_private_files.moc"
