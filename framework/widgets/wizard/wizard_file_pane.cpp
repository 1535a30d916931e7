/*
 * Implements the file page and the folder page built on it. Each change in the path edit is stored
 * in the wizard's "filename" variable, the note under the edit is refreshed, and the wizard
 * re-checks IsValid, which judges that stored variable through Problem. The folder page fills an
 * empty edit from the settings or the proposal. Before the job it records which levels of the
 * folder are missing, so that RemoveEmptyLevels can remove them afterwards.
 */
#include "wizard_file_pane.h"

#include "framework/core/files/user_folders.h"
#include "framework/core/run_log.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/open_external.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr CxTr Tr("CWizardFolderPane");
} // namespace

CWizardFilePane::CWizardFilePane(const QString& title, const QString& intro, CxFileEdit::Mode mode,
                                 const QString& filter)
    : m_title(title) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(intro, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_file = new CxFileEdit(mode, this);
    m_file->SetFilter(filter);
    layout->addWidget(m_file);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    layout->addWidget(m_note);
    layout->addStretch(1);
    // The variable is set before UpdateButtons because IsValid reads the variable, not the edit,
    // so the buttons see the new path.
    connect(m_file, &CxFileEdit::pathChanged, this, [this](const QString& path) {
        SetVar(QLatin1String(kFileVar), path);
        m_note->setText(Note(path));
        UpdateButtons();
    });
}

// A page not yet registered gets an empty default, so an empty path goes to Problem, which the
// folder page rejects.
bool CWizardFilePane::IsValid() const {
    return Problem(GetVar(QLatin1String(kFileVar)).toString()).isEmpty();
}

CWizardFolderPane::CWizardFolderPane(const QString& title, const QString& intro, QString section,
                                     QString entry, QString proposed)
    : CWizardFilePane(title, intro, CxFileEdit::Mode::Folder, QString()),
      m_section(std::move(section)), m_entry(std::move(entry)), m_proposed(std::move(proposed)) {}

void CWizardFolderPane::OnSetActive() {
    // A path already in the edit, such as one the user chose before going back, is kept; only an
    // empty edit takes the saved or proposed folder.
    if (!File()->GetPath().isEmpty())
        return;
    const QString last = CTarvikApp::GetProfileString(m_section, m_entry, QString());
    File()->SetPath(last.isEmpty() ? m_proposed : last);
}

QString CWizardFolderPane::Folder() const {
    const QString path = GetVar(QLatin1String(kFileVar)).toString();
    // cleanPath drops a trailing separator, for example "/tmp/out/" becomes "/tmp/out", so
    // Remember and NoteMissingLevels see one form of the path.
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

void CWizardFolderPane::Remember() const {
    CxUserFolders::Remember(m_section, m_entry, Folder());
}

void CWizardFolderPane::NoteMissingLevels() {
    m_missing.clear();
    QString path = Folder();
    // Example: for "/a/b/c" where only "/a" exists, m_missing becomes "/a/b/c" then "/a/b". The
    // check below stops at the root, whose parent path is itself.
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        m_missing << path;
        const QString up = QFileInfo(path).path();
        if (up == path)
            break;
        path = up;
    }
}

// std::exchange empties m_missing, so a second call removes nothing. Once rmdir fails on a level
// that is not empty, every level above it holds that level, so the loop stops.
void CWizardFolderPane::RemoveEmptyLevels() {
    // The deepest first; rmdir leaves a folder that holds anything.
    for (const QString& level : std::exchange(m_missing, {}))
        if (!QDir().rmdir(level))
            break;
}

void CWizardFolderPane::OpenFolder(CvRunLog* log) {
    const QString folder = Folder();
    CxOpenExternal(QUrl::fromLocalFile(folder), this, [log, folder](bool opened) {
        if (!opened && log)
            log->AddWarning(Tr("Программа для просмотра папок не найдена. Файлы записаны в "
                               "папку: ") +
                            QStringLiteral("[bold]") + QDir::toNativeSeparators(folder) +
                            QStringLiteral("[/bold]"));
    });
}

QString CWizardFolderPane::Problem(const QString& path) const {
    if (path.isEmpty())
        return Tr("Укажите папку для файлов.");
    // A relative path would be taken from the program's working folder.
    if (QDir::isRelativePath(path))
        return Tr("Укажите полный путь к папке, начиная с «/».");
    const QFileInfo info(path);
    // A path that does not exist passes, and Note then says the folder will be created.
    if (info.exists() && !info.isDir())
        return Tr("Указан файл, а не папка.");
    return QString();
}

QString CWizardFolderPane::Note(const QString& path) const {
    const QString problem = Problem(path);
    if (!problem.isEmpty())
        return problem;
    if (!QFileInfo(path).exists())
        return Tr("Такой папки нет: она будет создана.");
    return QString();
}
