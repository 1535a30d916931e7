#pragma once
// Reads back a workbook the program wrote: the first sheet's cells (shared
// and inline strings, numbers, dates by their number format, and the
// format's look), its merged ranges, column widths and page set-up. A small
// zip reader (stored and deflated entries) does the unpacking, so the tests
// need no spreadsheet program.
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// The entries of a zip file by name; empty when the file is not a zip.
QHash<QString, QByteArray> ReadZip(const QString& path);

struct XlsxCell {
    enum Kind { Text, Number, Date };
    Kind kind = Text;
    QString text;      // texts
    QString raised;    // a text's superscript pieces, joined (all of
                       // it when the cell's own font is superscript)
    double number = 0; // numbers
    QDate date;        // dates
    // The cell's format: its number format ("0.00%", empty for General),
    // bold font, horizontal alignment ("left", empty for General), wrapping.
    QString format;
    bool bold = false;
    bool italic = false;
    QString align;
    int indent = 0; // steps
    bool wrap = false;
};

// How the sheet scrolls and prints.
struct XlsxPage {
    int frozenRows = 0;
    bool landscape = false;
    int paper = 1; // the spreadsheet programs' number: 1 Letter (absent), 9 A4
    bool fitToPage = false;
    int fitWidth = 1; // pages across and down when fitted (0: as many as needed)
    int fitHeight = 1;
    QString printTitles; // rows repeated on every printed page: "$1:$1"
};

struct XlsxSheet {
    bool ok = false;
    QMap<QPair<int, int>, XlsxCell> cells; // by (row, column), from 0
    QStringList merges;                    // "A1:C1"
    QMap<int, double> widths;              // by column, from 0
    XlsxPage page;
    int Rows() const;
    // A cell as text: numbers without a needless ".0", dates as dd.MM.yyyy.
    QString Text(int row, int column) const;
    const XlsxCell* Cell(int row, int column) const;
};

XlsxSheet ReadXlsxSheet(const QString& path);
