#pragma once
// File modes in tests: the permission bits of a path, and the session's
// umask set for a scope (022, the usual one, lets group and others read
// what a writer does not close to them itself).
#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits, or -1 when the path is not there.
inline int FileMode(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask = 022) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};
