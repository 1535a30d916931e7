#pragma once
// Reads one Excel 2003 XML Spreadsheet file (as Excel and LibreOffice Calc
// save it) into cell texts addressed by row, column and worksheet, all
// 0-based. A cell is its text as the file stores it, the type of its value
// (a number, a date or time, a truth value, an error) and whether a formula
// computed it, and the text it shows by its style's number format; other
// styles, the formulas themselves and options are not read. The daily-sheet
// import reads the filled stencil with it.
//
//   CExcelXML sheet;
//   QString error;
//   if (!sheet.Load(path, &error)) ...;        // error says why, in Russian
//   if (const QString* t = sheet.GetCellText(row, column, 0)) ...
//
// Cell text is the character data of the cell's Data element, including that
// of rich-text runs nested in it (bold, italic, font); a cell comment, or
// text anywhere else, is not part of a cell. Worksheet, Row, Cell and Data
// are recognised with or without the "ss" prefix. A Row or Cell with
// ss:Index moves to that (1-based) place; a Cell without it follows the
// previous cell and the columns that cell merges to its right, and passes
// over the columns a cell of a row above merges down into its row (Calc
// writes the cell after such a covered one without its index, and counts
// its indexes without the covered columns). A merged range holds its text
// at its first cell; GetMerges lists the ranges.
#include "xml_tag_root.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

class CExcelXML : public xmlTagRoot {
public:
    // The largest sheet the format's programs make: a row or column index
    // beyond these marks a damaged file.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    // Far more merged ranges than a sheet a person made has: a sheet with
    // more is refused rather than slowing every later cell.
    static constexpr int kMaxMerges = 4096;

    // Bounds what the next loads keep: a row at or beyond rows fails the
    // load (RowLimitReached() then says so); a cell at or beyond columns is
    // passed over, its text not kept. The format's own sheet by default.
    void SetLimits(int rows, int columns) {
        m_rowLimit = rows;
        m_columnLimit = columns;
    }
    bool RowLimitReached() const { return m_rowLimitReached; }

    // Reads and parses the file. On failure error (when given) says why: the
    // file could not be read, or the parse error in the "(code) text" form of
    // GetErrorText, whose code stays in GetErrors(). The text goes to the
    // caller only, not to the application's error list: the sheet import
    // puts it in its own log under the file's name. Cells of an earlier load
    // stay, so callers use one reader per file.
    bool Load(const QString& path, QString* error = nullptr);
    // The same for the file's bytes: UTF-8 (a byte-order mark is skipped),
    // whatever the XML declaration says; the text ends at a zero byte.
    bool LoadData(const QByteArray& bytes, QString* error = nullptr);

    // The text of a cell, or null when the file names no cell there; a cell
    // named without data gives an empty text.
    const QString* GetCellText(int row, int column, int sheet) const;
    // The greatest row index of a cell of the sheet; 0 when the sheet has no
    // cell in a row above 0.
    int GetLastRow(int sheet) const;
    // The greatest row index of a cell of the sheet that holds more than
    // blanks; -1 when none does.
    int GetLastFilledRow(int sheet) const { return m_lastFilledRow.value(sheet, -1); }
    // The worksheets the file named, and the name each was given.
    int GetSheetCount() const { return m_sheetCount; }
    QString GetSheetName(int sheet) const { return m_sheetNames.value(sheet); }
    // The type of a cell's data (ss:Type): a number's text is the number as
    // the file stores it, with a point; a date's or time's the stored form
    // ("1899-12-31T14:30:00.000"); a truth value's "1" or "0".
    enum class ECellType : quint8 { Text, Number, DateTime, Boolean, Error };
    ECellType CellType(int row, int column, int sheet) const {
        return m_types.value(CellKey{row, column, sheet}, ECellType::Text);
    }
    bool IsNumberCell(int row, int column, int sheet) const {
        return CellType(row, column, sheet) == ECellType::Number;
    }
    // What the cell shows the worker: a date or time by its number format
    // (Calc's named formats and format codes), a truth value as «ИСТИНА» or
    // «ЛОЖЬ», a number with the user's decimal separator; else its text. An
    // empty text when the file names no cell there.
    QString GetShownText(int row, int column, int sheet) const;
    // Whether the cell holds a formula (ss:Formula): its text is then the
    // value the program that saved the file computed, not what was typed.
    bool IsFormulaCell(int row, int column, int sheet) const {
        return m_formulas.contains(CellKey{row, column, sheet});
    }

    // A range of merged cells: its first cell and how many rows and columns
    // it spans (1 each for a single cell).
    struct Merge {
        int row;
        int column;
        int rows;
        int columns;
    };
    // The ranges the sheet's cells merge (down, across or both), in file order.
    QList<Merge> GetMerges(int sheet) const { return m_merges.value(sheet); }
    int GetCellCount() const { return int(m_cells.size()); }

protected:
    bool OnOpenTag(const QString& name, const xmlAttributes& attrs) override;
    bool OnData(QStringView text) override;
    bool OnCloseTag(const QString& name) override;

private:
    struct CellKey {
        int row;
        int column;
        int sheet;
        bool operator==(const CellKey&) const = default;
    };
    friend size_t qHash(const CellKey& key, size_t seed) {
        return qHashMulti(seed, key.row, key.column, key.sheet);
    }

    // What an open element means for the cell text inside it.
    enum class Kind : quint8 {
        Other,
        Cell,
        CellData, // a Data element of a cell
        RichRun,  // an element inside a cell's Data (bold, italic, font...)
    };

    // The cursor of the walk; fresh at every load.
    struct LOADINGDATA {
        int column = -1; // -1 before the first cell of a row
        int row = -1;    // -1 before the first row of a worksheet
        int sheet = -1;  // -1 before the first worksheet
        int merged = 0;  // columns the previous cell of the row merges to its right
        QList<Kind> open;
        // The ranges of the current worksheet whose cells merge down into
        // the rows still to come.
        QList<Merge> down;
        bool indexSkipsCovered = false; // the worksheet was written by Calc
        QString cellStyle;              // the current cell's ss:StyleID
        QString style;                  // the ss:ID of the style being read
    };

    QString& TouchCell();
    // The first column from column on that no range above covers in the
    // current row.
    int PastCovered(int column) const;

    QHash<CellKey, QString> m_cells;
    QHash<CellKey, ECellType> m_types;       // of the cells that hold no text
    QHash<CellKey, QString> m_dateStyles;    // the style of each date or time
    QHash<QString, QString> m_numberFormats; // style → its number format
    QSet<CellKey> m_formulas;
    QHash<int, QList<Merge>> m_merges; // sheet → its merged ranges
    QStringList m_sheetNames;
    QHash<int, int> m_lastRow;       // sheet → greatest row index of its cells
    QHash<int, int> m_lastFilledRow; // sheet → greatest row index of a filled cell
    int m_sheetCount = 0;
    int m_rowLimit = kMaxRows;
    int m_columnLimit = kMaxColumns;
    bool m_rowLimitReached = false;
    LOADINGDATA m_loading;
};
