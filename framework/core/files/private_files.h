#pragma once
// Files and folders that hold clients' data (backups, exchange packages,
// exports, saved report pages, the remembered connection) are their owner's
// alone: files 0600, the folders the program makes 0700, whatever the
// session's umask. They are private from their first byte, not made so
// after they were written.
#include <QFile>
#include <QString>

namespace CxPrivateFiles {
// Makes the folder and the missing ones above it; each one made here is the
// owner's alone (folders that were there keep their modes).
bool MakeFolder(const QString& path);
// Opens the file for reading and writing, creating it when missing; a file
// that was there is made the owner's alone before anything is written (one
// of another user is refused). The last name is not followed when it is a
// symbolic link. A descriptor, or -1 with errno set.
int OpenDescriptor(const QString& path);
// Makes (or empties) the file for a writer that opens it by its name, which
// then keeps its mode; false with errno set.
bool Prepare(const QString& path);
} // namespace CxPrivateFiles

// A file written whole or not at all, as QSaveFile writes it, but private
// from its first byte: the rows go into a temporary file of the owner's
// alone beside the target (".<name>.XXXXXX", held in use while it is
// written), which commit() puts in the target's place.
class CxPrivateSaveFile : public QFile {
public:
    explicit CxPrivateSaveFile(const QString& target);
    ~CxPrivateSaveFile() override;
    CxPrivateSaveFile(const CxPrivateSaveFile&) = delete;
    CxPrivateSaveFile& operator=(const CxPrivateSaveFile&) = delete;

    // Only writing modes; the target is untouched until commit().
    bool open(OpenMode mode) override;
    // Writes out, syncs and renames over the target; false (with the reason
    // in errorString()) leaves the target as it was.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancelWriting();
    QString targetName() const { return m_target; }
    // The file being written until commit() (empty when none is open).
    QString temporaryName() const { return m_temp; }
    // Removes from the folder the unfinished files of the targets named
    // that a killed writer left, and only those no running writer holds.
    // The names removed.
    static QStringList RemoveLeftovers(const QString& folder, const QStringList& targets);

private:
    void Discard();

    QString m_target;
    QString m_temp;
};
