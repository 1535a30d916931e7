#pragma once
// The question of «Переместить»: the folder tree of a list's table, the root
// («Корень») at the top, in which the user picks the folder the selected
// records go to. The folders that move, and the folders below them, are not
// offered: a folder cannot go into itself.
#include "framework/core/lists/sql_list_model.h"
#include "framework/widgets/dialog.h"

#include <QHash>
#include <QSet>

class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class CxFolderChooser : public CxDialog {
    Q_OBJECT
public:
    // what: the records that move, as the label names them; current: the
    // folder picked at first.
    CxFolderChooser(QWidget* parent, const QString& what,
                    const QHash<qint64, CxSQLListModel::Folder>& folders,
                    const QSet<qint64>& moving, qint64 current);

    // The folder picked (0: the root), -1 when none is.
    qint64 Chosen() const;
    QTreeView* Tree() const { return m_tree; }

private:
    void UpdateButton();

    QStandardItemModel* m_model;
    QTreeView* m_tree;
    QPushButton* m_ok;
};
