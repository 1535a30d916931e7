#pragma once
// The files that a killed run of the program left behind (a backup's or an
// export's unfinished file, a report page in the temporary folder), and the
// mark with which a running one keeps them from being taken for such.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace CxLeftovers {
// Removes from the folder the files whose names the pattern matches, of the
// current user only, that no running program uses: when the pattern has a
// group "pid", the process of that id is gone; and no one holds the file's
// lock (InUse). The names removed.
QStringList Remove(const QString& folder, const QRegularExpression& pattern);
// Marks the open file as in use for as long as the descriptor stays open
// (an exclusive lock); false when another holds it already.
bool InUse(int fd);
// Whether a process of this id runs on this machine.
bool ProcessAlive(qint64 pid);
} // namespace CxLeftovers
