/*
 * Counts, in the all-users Backup settings, the distinct days on which the reminder count was
 * taken, and decides from a threshold whether a backup reminder is due. CountBackupReminderDay
 * stores the day and the count, IsBackupReminderDue compares them, and BackupReminderAddress gives
 * the message-box address to show.
 */
#include "backup_reminder.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QDateTime>

namespace {
const QString kSection = QStringLiteral("Backup");
const QString kLastDay = QStringLiteral("dLastBackup");
const QString kCount = QStringLiteral("nLastFromBackup");

// A date as the database writes it, with or without the time.
bool ParseSQLDate(const QString& text) {
    // True when the first ten characters are a valid yyyy-MM-dd date and the text is either
    // exactly that long or a full date and time.
    const QString t = text.trimmed();
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).isValid() &&
           (t.size() == 10 ||
            QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
}
} // namespace

int CountBackupReminderDay(const QDate& today) {
    const QString last = CTarvikApp::GetAllUsersString(kSection, kLastDay);
    int count = CTarvikApp::GetAllUsersString(kSection, kCount, QStringLiteral("0")).toInt();
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // A missing or malformed stored day counts as a new day, so the count still rises; a second
    // call with the same day changes nothing. A stored 3 becomes 4.
    if (!ParseSQLDate(last) || day != last) {
        ++count;
        CTarvikApp::WriteAllUsersString(kSection, kLastDay, day);
        CTarvikApp::WriteAllUsersString(kSection, kCount, QString::asprintf("%d", count));
    }
    return count;
}

bool IsBackupReminderDue(int count, long reminder) {
    // A reminder of zero or less turns it off; with reminder 4, count 5 is due and count 4 is not.
    return reminder > 0 && count > reminder;
}

QString BackupReminderAddress() {
    return QStringLiteral("messagebox:%1:%2")
        .arg(64)
        .arg(CxTr()("Ваша резервная копия устарела", "CKelda2View::DoDataExchange"));
}
