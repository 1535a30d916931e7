#pragma once
// «Передать в MS Excel»: a list (every row of its folder, filters and order)
// or a report page (its tables in page order, the headings between them) as an
// .xlsx workbook. Numbers go as numbers (showing the decimals and percent
// sign the page showed), dates as dates, texts as they are; each column is
// as wide as its longest text, and a long text wraps. No widgets here: the
// windows ask for the file and open it (CxExportToExcel).
#include "framework/widgets/export/page_pieces.h"

#include <QString>

class CvProgress;
class CxListQuery;
class CxSQL;

// The commands that export the active window.
enum : unsigned {
    kIdToExcel = 2060,     // the tool-bar button
    kIdFileToExcel = 1255, // the menu item
};

// A file in the user's temporary folder named after what is exported.
QString XlsxTempPath(const QString& name);

// Writes every row a list's statements read (CxSQLListModel::ReadAllQuery)
// over sql under the list's captions, which stay in sight and top every
// printed page; a read through the folders below gives each row its folder.
// A cancel from progress leaves no file and answers false with an empty
// error. Touches nothing of the window's: it runs as a job.
bool WriteListXlsx(CxSQL* sql, const CxListQuery& query, const QString& sheetName,
                   const QString& path, CvProgress* progress, QString* error);

// Writes the tables of a page's HTML, each after the texts that stand before
// it (headings), cells spanning rows or columns merged, on a sheet that
// prints landscape a page wide. The page is read a piece of pieceRows table
// rows at a time (CxPagePieces), so the memory it takes does not grow with
// the page; a page of more rows than a sheet holds is refused before
// anything is written. Touches nothing of the window's: it may run on a
// thread of its own.
bool WriteHtmlXlsx(const QString& html, const QString& sheetName, const QString& path,
                   CvProgress* progress, QString* error, int pieceRows = CxPagePieces::kPieceRows);
// The same of a page kept in a file (UTF-8), read from it readBytes at a
// time (CxPagePieces).
bool WriteHtmlFileXlsx(const QString& pagePath, const QString& sheetName, const QString& path,
                       CvProgress* progress, QString* error,
                       int pieceRows = CxPagePieces::kPieceRows,
                       qint64 readBytes = CxPagePieces::kReadBytes);
