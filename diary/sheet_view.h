#pragma once
// What the daily report's sheets share with a spreadsheet, for the fast typing
// of a day's forms: typing into a cell replaces what it holds, Enter keeps
// what was typed and goes down a row (also when nothing is being typed), the
// arrow keys leave a cell being typed into in their direction (left and right
// once the cursor stands at the text's end), Delete empties the chosen cells,
// F2 and a double click edit the cell as it is. A value the sheet cannot
// store as typed stays in its cell, drawn red with the reason as its tip;
// the keys typed after it go on where they were going (a worker types from
// paper without looking at the screen), and the reason is said at the cell
// whenever the cell is reached again.
#include <QStyledItemDelegate>
#include <QTableView>

class CDiarySheetView : public QTableView {
    Q_OBJECT
public:
    // The role under which a sheet's model gives why a cell's value cannot
    // be stored (empty: it can).
    enum : int { RefusalRole = Qt::UserRole + 32 };

    explicit CDiarySheetView(QWidget* parent = nullptr);

    // Makes the cell current and visible.
    void SelectItem(int row, int column);
    // A tip at a cell that holds what the save refused.
    void ShowErrorTip(int row, int column, const QString& text, const QString& title = QString());

    // Makes the cell so many rows and columns away current (within the grid).
    void MoveCurrent(int rows, int columns);
    // Keeps what the open cell editor holds and closes it, staying on the
    // cell: a save started while a cell is being typed saves what was typed.
    void CommitOpenEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Empties the cells (Delete); the sheet's model decides how.
    virtual void ClearCells(const QModelIndexList& cells) = 0;

private:
    // Set while a tip of its own is being put at a cell: reaching the cell
    // then says nothing of its own.
    bool m_tipping = false;
};

// The cell editors' keys: a delegate of a CDiarySheetView.
class CDiaryCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CDiaryCellDelegate(CDiarySheetView* view);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // Keeps what the editor holds, closes it and moves on.
    void CommitAndMove(QWidget* editor, int rows, int columns);
    CDiarySheetView* View() const { return m_view; }

private:
    CDiarySheetView* m_view;
};
