/*
 * Holds one path in a line edit beside a "..." button: typing emits pathChanged with the trimmed
 * path in forward slashes, and the button opens the file dialog for the current mode and puts the
 * chosen path into the edit. GetPath and SetPath convert between forward slashes and the edit's
 * native separators. DialogStart decides where the dialog opens, and DialogFilter converts the
 * framework's filter into the dialog's.
 */
#include "file_edit.h"

#include "framework/core/files/user_folders.h"
#include "framework/core/translation.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
constexpr CxTr Tr("CxFileEdit");
} // namespace

CxFileEdit::CxFileEdit(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    layout->addWidget(m_edit, 1);
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(Tr("Выбрать"));
    layout->addWidget(m_browse);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { emit pathChanged(GetPath()); });
    connect(m_browse, &QToolButton::clicked, this, &CxFileEdit::Browse);
}

QString CxFileEdit::GetPath() const {
    const QString text = m_edit->text().trimmed();
    // A blank text gives a null string rather than "", so callers can test isEmpty or isNull
    // alike.
    return text.isEmpty() ? QString() : QDir::fromNativeSeparators(text);
}

void CxFileEdit::SetPath(const QString& path) {
    m_edit->setText(QDir::toNativeSeparators(path));
}

QString CxFileEdit::DialogFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Only the even parts, the descriptions, are kept. For "Text (*.txt)|*.txt|Images
    // (*.png)|*.png" the result is "Text (*.txt);;Images (*.png);;" followed by the all-files
    // entry. An empty part, as after a trailing "|", is skipped.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    filters << Tr("Все файлы") + QStringLiteral(" (*)");
    return filters.join(QStringLiteral(";;"));
}

namespace {
// The folder itself or the nearest one above it that exists.
QString ExistingFolder(const QString& path) {
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        // For a root, the parent path equals the folder itself, so a missing drive ends the climb
        // with a null string instead of looping forever.
        if (up == folder)
            return QString();
        folder = up;
    }
    return folder;
}
} // namespace

QString CxFileEdit::DialogStart() const {
    // A dialog given a folder that is not there opens in the program's
    // working folder, where the user never looks.
    const QString path = GetPath();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (m_mode == Mode::Folder) {
            if (const QString folder = ExistingFolder(path); !folder.isEmpty())
                return folder;
        } else if (const QString folder = ExistingFolder(info.absolutePath()); !folder.isEmpty()) {
            // A typed path ending in a separator has no file name, so only the folder is given.
            return info.fileName().isEmpty() ? folder : QDir(folder).filePath(info.fileName());
        }
    }
    // The start folder is used only while it exists; otherwise the documents folder is used.
    return !m_startFolder.isEmpty() && QFileInfo(m_startFolder).isDir()
               ? m_startFolder
               : CxUserFolders::Documents();
}

void CxFileEdit::Browse() {
    const QString current = DialogStart();
    QString chosen;
    switch (m_mode) {
    case Mode::OpenFile:
        chosen = QFileDialog::getOpenFileName(this, QString(), current, DialogFilter(m_filter));
        break;
    case Mode::SaveFile:
        chosen = QFileDialog::getSaveFileName(this, QString(), current, DialogFilter(m_filter));
        break;
    case Mode::Folder:
        chosen = QFileDialog::getExistingDirectory(this, QString(), current);
        break;
    }
    // A cancelled dialog returns an empty string, so the typed path stays as it was.
    if (!chosen.isEmpty())
        SetPath(chosen);
}
