/*
 * Wizard that writes the database to a backup file. The file page proposes a path in the folder
 * remembered from the last successful backup, named after the current database, and checks the
 * path typed in. The processor page shows the path from the "filename" wizard variable and builds
 * a job that runs CSQLBackup::Backup on the wizard's connection. After a successful job, the
 * file's folder is remembered for the next backup and for the restore wizard's starting folder.
 */
#include "backup_wizard.h"

#include "framework/core/backup/sql_backup.h"
#include "framework/core/files/user_folders.h"
#include "framework/core/sql_connection.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/file_edit.h"
#include "wizard_file_pane.h"
#include "wizard_pane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr CxTr Tr("CSQLBackupWizard");

const QString kFileVar = QStringLiteral("filename");

// Returns empty for a null connection, a failed query or no row, and the caller then falls back to
// the application name.
QString DatabaseName(CxSQL* sql) {
    if (!sql)
        return QString();
    CxResult res = sql->Execute(QStringLiteral("SELECT DATABASE()"));
    return res.isValid() && res.FetchRow() ? res.SFieldValue(0) : QString();
}

class CBackupFilePane : public CWizardFilePane {
public:
    explicit CBackupFilePane(CSQLBackupWizard* wizard)
        : CWizardFilePane(
              Tr("Файл резервной копии"),
              Tr("Резервная копия сохраняет все данные базы данных в один файл. Из него базу "
                 "данных можно восстановить командой «Восстановление из резервной копии».\n\n"
                 "Выберите файл резервной копии:"),
              CxFileEdit::Mode::SaveFile, CSQLBackup::FileFilter()),
          m_wizard(wizard) {}

    // The proposal is made only while the path is empty, so a path already chosen survives going
    // back to this page.
    void OnSetActive() override {
        if (!File()->GetPath().isEmpty())
            return;
        const QString folder = CxUserFolders::Last(QLatin1String(CSQLBackupWizard::kFolderSection),
                                                   QLatin1String(CSQLBackupWizard::kFolderEntry));
        const QString database = DatabaseName(m_wizard->GetSQL());
        File()->SetPath(QDir(folder).filePath(CSQLBackup::DefaultFileName(
            database.isEmpty() ? QCoreApplication::applicationName() : database)));
    }

protected:
    // An empty string means the path is usable. Relative paths are resolved against the current
    // directory by QFileInfo.
    QString Problem(const QString& path) const override {
        if (path.isEmpty())
            return Tr("Укажите файл резервной копии.");
        const QFileInfo info(path);
        if (info.isDir())
            return Tr("Указана папка, а не файл.");
        if (!info.absoluteDir().exists())
            return Tr("Папка файла не существует.");
        return QString();
    }
    // A problem outranks the replacement notice; a new file in an existing folder gets no note.
    QString Note(const QString& path) const override {
        const QString problem = Problem(path);
        if (!problem.isEmpty())
            return problem;
        if (QFileInfo::exists(path))
            return Tr("Файл уже существует: он будет заменен новой резервной копией, когда она "
                      "будет записана и проверена.");
        return QString();
    }

private:
    CSQLBackupWizard* m_wizard;
};

class CBackupProcessor : public CWizardPaneProcessor {
public:
    explicit CBackupProcessor(CSQLBackupWizard* wizard) : m_wizard(wizard) {}

    // Native separators and HTML escaping make a path containing '<' or '&' show literally inside
    // the bold tags.
    QString GetSummary() const override {
        return Tr("Будет создана резервная копия базы данных в файл:") + u'\n' +
               QStringLiteral("<b>") +
               QDir::toNativeSeparators(GetVar(kFileVar).toString()).toHtmlEscaped() +
               QStringLiteral("</b>\n\n") +
               Tr("Создание копии большой базы данных может занять несколько минут.");
    }
    QString GetRunText() const override { return Tr("Создать копию"); }

    // The backup runs on a thread of its own, the window answering.
    CxJobRun::Work MakeJob() override {
        const QString path = GetVar(kFileVar).toString();
        // The path is captured by value when the job is built, so the running job does not read
        // the wizard's variables.
        return [path](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
            // The backup logs why it failed.
            QString error;
            if (CSQLBackup::Backup(sql, path, progress, log, &error))
                return true;
            // Written beside it and put in place once checked: a file there
            // before is as it was.
            if (progress->IsCancelled())
                log->AddInfoMessage(Tr("Файл резервной копии не записан."), 1);
            return false;
        };
    }
    CxSQL* JobConnection() const override { return m_wizard->GetSQL(); }
    // A failed or cancelled backup leaves the remembered folder unchanged.
    void OnJobEnded(bool ok) override {
        if (!ok)
            return;
        CxUserFolders::Remember(QLatin1String(CSQLBackupWizard::kFolderSection),
                                QLatin1String(CSQLBackupWizard::kFolderEntry),
                                QFileInfo(GetVar(kFileVar).toString()).absolutePath());
    }

private:
    CSQLBackupWizard* m_wizard;
};
} // namespace

// A null connection means the application's base connection.
CSQLBackupWizard::CSQLBackupWizard(CxSQL* sql, QWidget* parent)
    : CWizardDlg(parent), m_sql(sql ? sql : g_pBaseSQLConnection.get()) {}

QString CSQLBackupWizard::GetWizardTitle() const {
    return Tr("Создание резервной копии");
}

void CSQLBackupWizard::OnInitPages() {
    RegisterPage(new CBackupFilePane(this));
    SetProcessorPage(new CBackupProcessor(this));
}
