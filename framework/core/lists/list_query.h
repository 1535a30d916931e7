#pragma once
// The statements of a list's rows as a value: the table, the columns, the
// folder shown, the filters' conditions as they were when it was made, the
// grouping and the order. The list's model makes one for each statement it
// runs; an export makes one when it starts and reads every row through it on
// a thread and a connection of its own, so what the user changes in the
// window meanwhile (a filter typed, another folder, another sort) does not
// reach a read under way. It holds nothing of the window's: the table
// descriptors are fixed once the program runs.
//
// The rows are read in parts, one after the other, each continuing after its
// own last row: folders before the other rows, and, where the sort column's
// values are unique, the rows without a value apart from those with one.
#include "framework/core/sql_result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CxField;
class CxSQL;
class CxTable;

// One column of a list: its field, caption and look.
struct CxColumnData {
    const CxField* field = nullptr;
    QString caption;
    quint32 flags = 0;
    bool hasColor = false;
    quint32 colorRef = 0; // 0x00bbggrr

    // The text colour of the column, as a COLORREF value (0x00bbggrr).
    void SetColor(quint32 colorRef);
};

class CxListQuery {
public:
    // A row as read.
    struct Row {
        qint64 key = -1;
        qint64 parent = 0; // the folder that holds it
        bool folder = false;
        int part = 0;      // the part of the list it was read in (see Parts)
        QString tieBreak;  // the value of the tie-break key
        QStringList texts; // one per column; a null QString is SQL NULL
    };
    // A folder of the list's table: the folder that holds it and its name.
    struct Folder {
        qint64 parent = 0;
        QString name;
    };
    using FolderTree = QHash<qint64, Folder>;
    struct Part {
        enum class Kind { Mixed, NullOnly, ValueOnly };
        QString condition;
        bool folder = false;
        Kind kind = Kind::Mixed;
    };

    CxTable* table = nullptr;
    QList<CxColumnData> columns;
    const CxField* folderName = nullptr;
    const CxField* folderMark = nullptr;
    const CxField* folderParent = nullptr;
    QStringList conditions; // the filters' own, each in SQL
    QStringList groupBy;
    qint64 folder = 0;
    int sortColumn = -1;
    bool ascending = true;
    bool flat = false;       // the flat view: records only, no folder rows
    bool uniqueSort = false; // read in the order of the sort column's index
    // The reads go through the folders below the current one too: the rows
    // then name their folder (FolderText), from the tree of folders.
    bool deep = false;
    FolderTree tree;

    QList<Part> Parts() const;
    // The page of a part after a row of it (null: from the part's start),
    // that is the offset-th row of the part (used without a keyset).
    QString PartStatement(int part, const Row* last, int offset, int limit) const;
    // The condition that keeps a read to the current folder (and, deep, the
    // folders below it, from the tree); empty for none.
    QString FolderCondition() const;
    // Reads the folder rows of the table (key → parent and name).
    bool ReadFolderTree(CxSQL* sql, FolderTree* folders) const;
    // Runs a page's statement and appends its rows.
    bool ReadRows(CxSQL* sql, const QString& statement, int part, QList<Row>& rows,
                  CxSQLError* error) const;
    // A cell's text as the list shows it (a date column's date in the
    // program's form, empty for no date).
    static QString DisplayText(const CxColumnData& column, const QString& text);
    // A row's folder as a path of names from the root, empty at the root.
    static QString FolderText(const FolderTree& tree, qint64 parent);

    // Reads every row from the start in pages of pageSize rows, the folder
    // tree first when the read is deep; each row's texts, as the list shows
    // them (deep: its folder as the last text), go to `row`, which answers
    // false to stop (then the answer is false and error stays empty).
    bool ReadAll(CxSQL* sql, const std::function<bool(const QStringList& texts)>& row, int pageSize,
                 CxSQLError* error) const;

private:
    const CxField* SortField() const;
    QString TieBreakSQL() const;
    QString SortSQL(const Part& part) const;
    QString KeysetCondition(const Row& last, const Part& part) const;
    QString ValueLiteral(const CxField* field, const QString& value) const;
};
