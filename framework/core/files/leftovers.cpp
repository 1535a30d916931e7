/*
 * Clears a folder of files that killed runs left, and tells whether a process or a file lock still
 * claims one. Remove keeps a file unless its name matches, its "pid" names no live process, and it
 * opens as a regular file of the current user whose exclusive lock it gets. InUse takes that same
 * lock for a writer.
 */
#include "leftovers.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool CxLeftovers::ProcessAlive(qint64 pid) {
    // Signal 0 only checks. EPERM means the process exists under another user. Zero, negative or
    // out-of-range ids count as gone.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() &&
           (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool CxLeftovers::InUse(int fd) {
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

QStringList CxLeftovers::Remove(const QString& folder, const QRegularExpression& pattern) {
    QStringList removed;
    const QDir dir(folder);
    const bool hasPid = pattern.namedCaptureGroups().contains(QStringLiteral("pid"));
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        if (hasPid && ProcessAlive(m.captured(QStringLiteral("pid")).toLongLong()))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // Another user's file stays, also in a folder where we could remove it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            removed << name;
        ::close(fd);
    }
    return removed;
}
