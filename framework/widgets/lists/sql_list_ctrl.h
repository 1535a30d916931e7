#pragma once
// The list of a table in a window: the rows of one folder of a table
// descriptor's list query (CxSQLListModel), shown in a table view that asks
// for more rows as the user scrolls, with a bar above it that shows the
// folder path and leads back up. A folder opens with a double click (or
// Enter); Backspace goes up. The list reloads when its table changes and
// keeps the current row.
//
// CxSQLListCtrlEdit adds the editing commands: open a row in its record form
// (2055), a new row (2056), delete (2057) and a new folder (2030), from the
// tool bar, the context menu and the keyboard (Enter and F2, Insert, Delete).
//
// A list with folders shows them, or, after «Группировка» (2033), every
// record of the current folder and the folders below in one flat list
// without the folders, each with its folder. In the editing list
// «Переместить» (2035) moves the selected records and folders to a folder
// picked in the folder tree; they can also be dragged onto a folder row, or
// onto the button that leads up for the folder above. Deleting a folder that
// holds anything asks whether to move its content up into the folder above
// it. Moves and deletes go through when the rows are still as they were when
// the user was asked; another copy's change in between refuses them.
//
// The search panel (2046) stands beside the rows: its criteria narrow the
// list on the server to the hits in the current folder and every folder
// below it, each shown with its folder, and are kept with the list's state
// (as is whether the panel is shown); a hidden panel narrows nothing.
// «Передать в MS Excel» writes what the list shows; a folder that holds
// folders asks whether theirs go too.
#include "framework/core/lists/sql_list_model.h"
#include "framework/widgets/cmd_target.h"

#include <QSet>
#include <QWidget>
#include <memory>

class CDXRecordSQL;
class CDXX;
class CxRowsFingerprint;
class CxFolderMoves;
struct CxGuardedRows;
class CxSQLEditForm;
class CxSQLSearchPanel;
class CxFormView;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

// A window that a tab (or another host) makes from its run-time class and
// then lets set itself up.
class CxInplaceWindow {
public:
    virtual ~CxInplaceWindow() = default;
    // Sets the window up inside its host; false when it cannot be.
    virtual bool CreateInplaceWindow(QWidget* host) = 0;
};

// Command ids of the lists besides the edit actions 2055, 2056 and 2057.
enum : unsigned {
    ID_LIST_NEW_FOLDER = 2030,
    ID_LIST_GROUPING = 2033,
    ID_LIST_MOVE = 2035,
    ID_LIST_SEARCH_PANEL = 2046,
};

class CxSQLListCtrl : public QWidget, public CxCmdTarget, public CxInplaceWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CxSQLListCtrl(QWidget* parent = nullptr);
    ~CxSQLListCtrl() override;

    // Set-up, as CxSQLListModel's: Begin, the columns, folders, filters,
    // grouping, End (which loads the first rows).
    void Begin(CxTable* table, const QString& name);
    int RegisterField(const CxField* field, const QString& caption = QString(), qint64 flags = -1);
    void EnableFolders(const CxField* name, const CxField* mark, const CxField* parent);
    void AddFilter(const CxSQLFilter* filter);
    void AddGroupBy(const CxField* field);
    CxColumnData* FindSColumnData(const CxField* field);
    bool End();

    bool CreateInplaceWindow(QWidget* host) override;

    CxSQLListModel* Model() const { return m_model; }
    QTableView* View() const { return m_view; }
    CxSQLSearchPanel* SearchPanel() const { return m_search; }
    // Shows or hides the search panel; the list is read again when that
    // changes what it shows.
    void ShowSearchPanel(bool show);
    CxTable* GetTable() const { return m_model->GetTable(); }

    // The key of the current row, -1 when there is none.
    qint64 CurrentKey() const;
    bool IsCurrentFolder() const;
    // The keys of the selected rows in the list's order (the current row
    // when none is selected).
    QList<qint64> SelectedKeys() const;
    // What the user reads as the name of a loaded row in a question (its
    // name or folder name column), empty when the row is not loaded.
    virtual QString RowName(qint64 key) const;
    // Makes the row of that key current and the only row chosen, opening its
    // folder first; false when there is no such row.
    bool SelectKey(qint64 key);
    // Opens a folder (0: the root), or the folder above the current one.
    bool OpenFolder(qint64 folder);
    bool FolderUp();
    // Folders shown as folders (true), or every record below the current
    // folder in one flat list (false); false when the rows could not be
    // read (the list stays as it was).
    bool IsGrouped() const { return !m_model->SubFolders(); }
    bool SetGrouped(bool grouped);

    // Where the user is in the list: the folder open, whether folders show,
    // the current row.
    struct Place {
        qint64 folder = 0;
        bool grouped = true;
        qint64 key = -1;
    };
    Place CurrentPlace() const;
    // Goes back to a place; a folder or a row gone since is left out (the
    // list then stays where it got).
    void GoTo(const Place& place);

    // The name under which the column layout is kept ("State\<name>").
    void SetStateVariableName(const QString& name) { m_stateName = name; }
    void StoreState();
    void RestoreState();

    bool OnCmdMsg(unsigned id, CxCmdUI* ui) override;
    // «Передать в MS Excel»: every row of the list as a workbook, written by
    // a job and opened at its end (CxExportToExcel); returns at once.
    void ExportToExcel();
    virtual bool CanProcessCommand(unsigned id, CxCmdUI& ui);
    virtual bool ProcessCommand(unsigned id);

signals:
    void currentKeyChanged(qint64 key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A row was opened (double click, Enter): a folder opens; other rows
    // are the editing list's business.
    virtual void OnOpenRow(int row);
    virtual void OnCreateContextMenuBefore(QMenu* menu);
    virtual void OnCreateContextMenuAfter(QMenu* menu);
    // The button that leads to the folder above.
    QToolButton* FolderUpButton() const { return m_up; }

private:
    void UpdateFolderBar();
    void FitColumns(bool first);
    void ShowContextMenu(const QPoint& pos);
    // Sorting by the column the menu was opened on, either way.
    void AddSortItems(QMenu* menu, const QPoint& pos);
    void RememberCurrent();
    void RestoreCurrent();
    void OnSearchChanged();
    void ReadSearchResult();
    QString SearchStateKey() const { return QStringLiteral("State\\") + m_stateName; }

    CxSQLListModel* m_model;
    QTableView* m_view;
    CxSQLSearchPanel* m_search;
    QWidget* m_folderBar;
    QToolButton* m_up;
    QLabel* m_path;
    QString m_stateName;
    QSet<int> m_userSized; // columns whose width the user (or a saved layout) set
    bool m_fitting = false;
    qint64 m_rememberedKey = -1;
    int m_rememberedRow = -1;
    QSet<qint64> m_rememberedSelection; // the keys of the rows selected before a reload
};

// Editing through a record form: the form class that opens a row of the
// list (given by run-time class or by class name; a name resolves when it
// is used, so a form that joins later is found then).
class CDXList {
public:
    virtual ~CDXList() = default;
    void SetDXEditorClass(const QMetaObject* formClass);
    void SetDXEditorClass(const QString& formClassName);
    // The form class, null while none is known.
    const QMetaObject* GetDXEditorClass() const;
    bool HasDXEditor() const { return GetDXEditorClass() != nullptr; }

    // The record the form of a row opens on; null lets the form read its
    // own record of the key.
    virtual std::unique_ptr<CDXRecordSQL> AllocateDXRecord(qint64 key);
    // The form was opened for a row of the list.
    virtual void OnBeforeReleaseDXForm(CxFormView* form) { (void)form; }
    // Whether the form has a copy mode: then «Копировать» (2058,
    // Ctrl+Insert) opens it as a new record carrying the current row's
    // values, which its save stores as a new row.
    void SetDXCopyMode(bool copy) { m_copyMode = copy; }
    bool HasDXCopyMode() const { return m_copyMode && HasDXEditor(); }

private:
    QString m_editorName;
    bool m_copyMode = false;
};

class CxSQLListCtrlEdit : public CxSQLListCtrl, public CDXList {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CxSQLListCtrlEdit(QWidget* parent = nullptr);

    // Opens the record form on a row (2055), on a new row in the current
    // folder (2056, key -1), on a new row copied from the row of the key
    // (2058); false when there is no form or it did not open.
    bool OpenRecord(qint64 key, int mode);
    // Makes a folder of that name in the current folder; false (with the
    // reason in the error list) when it could not be stored.
    bool NewFolder(const QString& name);
    // Deletes the current row after the user's confirmation (a row only when
    // nothing refers to it); a folder's content moves up into the folder
    // above it.
    bool DeleteCurrent();
    // «Переместить»: asks for the folder the selected rows go to and moves
    // them there; false when nothing moved.
    bool MoveSelected();
    // Moves the rows into the folder (0: the root) once the user agrees to
    // the question; false when nothing moved. What a drop runs.
    bool MoveAfterQuestion(const QList<qint64>& keys, qint64 folder);
    // Whether rows can be dragged onto folders now: a list with folders that
    // shows one folder's rows.
    bool CanDragRows() const;

    bool CanProcessCommand(unsigned id, CxCmdUI& ui) override;
    bool ProcessCommand(unsigned id) override;

protected:
    // A new folder is about to be stored: its record is in the exchange
    // (saving); a list sets what else a folder of its kind needs.
    virtual void OnPreCreateFolder(CDXX& dx);
    void OnOpenRow(int row) override;
    void OnCreateContextMenuBefore(QMenu* menu) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A form of the list closed, its record saved (key) or not (-1): when the
    // list's window is the one that comes forward, its keys go to the list,
    // on the row of the saved record.
    void TakeKeysOnRow(qint64 key);
    // Follows a form the list opened (and the one opened again in its place
    // after a conflict): a new record saved becomes the current row, and the
    // keys come back to the list when the form closes.
    void WatchForm(CxSQLEditForm* form, int mode);
    bool AskFolderName(QString* name);
    bool DeleteFolder(qint64 key);
    // Moves the rows whose fingerprint `asked` holds, or says why not.
    bool MoveKeys(const QList<qint64>& keys, qint64 folder, const CxRowsFingerprint& asked);
    bool TakeGuard(CxRowsFingerprint* guard, const QList<CxGuardedRows>& parts);
    // The folder moves of the list's rows, on the list's connection.
    CxFolderMoves FolderMoves();
    // The folder a drop at that place of the list's widgets goes to (-1:
    // none), for the rows of the drag.
    qint64 DropFolder(QObject* watched, const QPoint& pos, const QList<qint64>& keys) const;
    QString FolderName(qint64 folder) const;
};
