/*
 * Rewrites the display text of file dialogs' lists: a folder's type reads as the program's word
 * for a folder, and change times use DateToText plus hours and minutes. An application-wide event
 * filter sees each Show event. A QFileDialog with its own QFileSystemModel and no proxy yet gets a
 * proxy that does this, with other roles and columns passing through unchanged.
 */
#include "file_dialogs.h"

#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QPointer>

namespace {
// The columns of the dialog's list (QFileSystemModel's).
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

class CxRussianFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || !index.isValid() || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kTypeColumn && files->isDir(source))
            return CxTr()("Папка", "CxFileDialog");
        if (index.column() == kDateColumn) {
            const QDateTime changed = files->lastModified(source);
            // A file without a valid change time shows an empty cell; otherwise the date from
            // DateToText is followed by the time, such as " 14:05".
            return changed.isValid()
                       ? DateToText(changed.date()) + changed.toString(QStringLiteral(" HH:mm"))
                       : QString();
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives each file dialog the list above as it first shows (the dialog makes
// its widgets only when it is not the desktop's own dialog).
class CxFileDialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Checking proxyModel() keeps a dialog that is shown again from getting a second proxy.
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && !dialog->proxyModel() && dialog->findChild<QFileSystemModel*>())
                dialog->setProxyModel(new CxRussianFileList(dialog));
        // Returning false lets the Show event still reach the dialog.
        return false;
    }
};
} // namespace

void InstallRussianFileDialogs() {
    static QPointer<CxFileDialogWatcher> installed;
    QCoreApplication* app = QCoreApplication::instance();
    // Needs a QApplication, since only it has widgets; a watcher already parented to this
    // application means it is installed, and the QPointer clears if that watcher is destroyed.
    if (!qobject_cast<QApplication*>(app) || (installed && installed->parent() == app))
        return;
    installed = new CxFileDialogWatcher(app);
    app->installEventFilter(installed);
}
