#include "private_files.h"

#include "framework/core/files/leftovers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t kFolderMode = S_IRWXU;
} // namespace

bool CxPrivateFiles::MakeFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // Each missing folder from the top down, made with the owner's mode and
    // set to it again where the umask took more away.
    const QStringList names = absolute.split(u'/', Qt::SkipEmptyParts);
    QString current;
    for (const QString& name : names) {
        current += u'/' + name;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), kFolderMode) == 0) {
            if (::chmod(native.constData(), kFolderMode) != 0)
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return QFileInfo(absolute).isDir();
}

int CxPrivateFiles::OpenDescriptor(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    // A file that was there (a leftover, an earlier export) may have been
    // readable by others: it is closed to them before anything goes in.
    if ((st.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

bool CxPrivateFiles::Prepare(const QString& path) {
    const int fd = OpenDescriptor(path);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, 0) == 0;
    const int why = errno;
    ::close(fd);
    errno = why;
    return ok;
}

// --- CxPrivateSaveFile -----------------------------------------------------------

CxPrivateSaveFile::CxPrivateSaveFile(const QString& target) : m_target(target) {}

CxPrivateSaveFile::~CxPrivateSaveFile() {
    Discard();
}

void CxPrivateSaveFile::Discard() {
    if (isOpen())
        QFile::close();
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
    m_temp.clear();
}

bool CxPrivateSaveFile::open(OpenMode mode) {
    if (isOpen() || !(mode & WriteOnly) || (mode & Append)) {
        setErrorString(QStringLiteral("unsupported open mode"));
        return false;
    }
    const QFileInfo target(m_target);
    QByteArray pattern = QFile::encodeName(
        target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    // mkostemp makes the file 0600 whatever the umask, and only a new name.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        setErrorString(qt_error_string(errno));
        return false;
    }
    m_temp = QFile::decodeName(pattern);
    // Held while it is written: another writer's sweep of the folder
    // (RemoveLeftovers) leaves it alone.
    static_cast<void>(CxLeftovers::InUse(fd));
    if (!QFile::open(fd, mode, AutoCloseHandle)) {
        ::close(fd);
        Discard();
        return false;
    }
    return true;
}

bool CxPrivateSaveFile::commit() {
    if (!isOpen() || m_temp.isEmpty())
        return false;
    bool ok = error() == NoError && flush() && ::fsync(handle()) == 0;
    QString why =
        ok ? QString() : (errorString().isEmpty() ? qt_error_string(errno) : errorString());
    // Renamed while still held, so no sweep takes it between.
    if (ok && ::rename(QFile::encodeName(m_temp).constData(),
                       QFile::encodeName(m_target).constData()) != 0) {
        ok = false;
        why = qt_error_string(errno);
    }
    // Written out and synced: the close has nothing left to write.
    QFile::close();
    if (ok) {
        m_temp.clear();
        return true;
    }
    Discard();
    setErrorString(why);
    return false;
}

void CxPrivateSaveFile::cancelWriting() {
    Discard();
}

QStringList CxPrivateSaveFile::RemoveLeftovers(const QString& folder, const QStringList& targets) {
    if (targets.isEmpty())
        return {};
    QStringList names;
    for (const QString& target : targets)
        names << QRegularExpression::escape(target);
    // mkostemp's six letters and digits.
    const QRegularExpression pattern(
        QStringLiteral("^\\.(%1)\\.[A-Za-z0-9]{6}$").arg(names.join(u'|')));
    return CxLeftovers::Remove(folder, pattern);
}
