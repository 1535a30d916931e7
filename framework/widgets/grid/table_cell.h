#pragma once
// What the program's table grids (the directories' grids, the daily
// report's sheets) do alike with one cell.
#include <QAbstractItemModel>
#include <QTableView>

// Makes the cell current and scrolls it into view; false when the view has
// no such cell.
inline bool SelectTableCell(QTableView* view, int row, int column) {
    const QAbstractItemModel* model = view->model();
    const QModelIndex index = model ? model->index(row, column) : QModelIndex();
    if (!index.isValid())
        return false;
    view->setCurrentIndex(index);
    view->scrollTo(index);
    return true;
}
