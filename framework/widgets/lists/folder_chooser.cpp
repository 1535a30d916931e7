/*
 * Builds a dialog that shows a list's folders as a tree under a root item keyed 0, so the user can
 * pick where records move. The constructor groups folders by parent, then fills the model
 * breadth-first, leaving out the moving folders and, because a folder is reached only through its
 * placed parent, everything below them. Chosen reads the key from the tree's current item, and
 * UpdateButton enables «Переместить» only while one exists.
 */
#include "folder_chooser.h"

#include "framework/core/translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The translation context for every caption in this dialog.
constexpr CxTr Tr("CxFolderChooser");
// The role that holds each item's folder key; the root stores 0.
constexpr int kKeyRole = Qt::UserRole + 1;
} // namespace

CxFolderChooser::CxFolderChooser(QWidget* parent, const QString& what,
                                 const QHash<qint64, CxSQLListModel::Folder>& folders,
                                 const QSet<qint64>& moving, qint64 current)
    : CxDialog(parent), m_model(new QStandardItemModel(this)), m_tree(new QTreeView(this)),
      m_ok(nullptr) {
    setWindowTitle(Tr("Переместить в папку"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(what, this);
    label->setWordWrap(true);
    layout->addWidget(label);

    // Each folder under the folder that holds it, by name; one whose parent
    // is gone stands at the root, and a damaged tree that loops is cut
    // where it comes back.
    QHash<qint64, QList<qint64>> children;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        // A folder that names itself as parent, or a parent absent from the hash, is filed under
        // key 0. For example, folder 5 with parent 9 missing appears directly under «Корень».
        const qint64 parentKey =
            it->parent != it.key() && folders.contains(it->parent) ? it->parent : 0;
        children[parentKey] << it.key();
    }
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    auto* root = new QStandardItem(icon, Tr("Корень"));
    root->setData(qint64(0), kKeyRole);
    root->setEditable(false);
    m_model->appendRow(root);
    QStandardItem* picked = root;
    QSet<qint64> placed{0};
    QList<QStandardItem*> todo{root};
    while (!todo.isEmpty()) {
        QStandardItem* item = todo.takeFirst();
        QList<qint64> keys = children.value(item->data(kKeyRole).toLongLong());
        // Siblings are ordered by name with the locale's collation, not by key.
        std::sort(keys.begin(), keys.end(), [&](qint64 a, qint64 b) {
            return folders[a].name.localeAwareCompare(folders[b].name) < 0;
        });
        for (qint64 key : keys) {
            if (moving.contains(key) || placed.contains(key))
                continue;
            placed.insert(key);
            auto* child = new QStandardItem(icon, folders[key].name);
            child->setData(key, kKeyRole);
            child->setEditable(false);
            item->appendRow(child);
            todo << child;
            // If current is a moving folder or is never reached, picked stays at the root.
            if (key == current)
                picked = child;
        }
    }
    m_model->setHorizontalHeaderLabels({Tr("Папка")});
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setModel(m_model);
    m_tree->header()->hide();
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->expand(root->index());
    // scrollTo in a tree view also expands the collapsed branches above picked, so a deep current
    // folder is visible.
    m_tree->setCurrentIndex(picked->index());
    m_tree->scrollTo(picked->index());
    layout->addWidget(m_tree, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(Tr("Переместить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_tree, &QTreeView::doubleClicked, this, [this] {
        if (Chosen() >= 0)
            accept();
    });
    // Connected after the initial setCurrentIndex, so UpdateButton is also called once by hand
    // below.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CxFolderChooser::UpdateButton);
    UpdateButton();
    resize(420, 420);
}

qint64 CxFolderChooser::Chosen() const {
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? current.data(kKeyRole).toLongLong() : -1;
}

void CxFolderChooser::UpdateButton() {
    m_ok->setEnabled(Chosen() >= 0);
}
