#pragma once
// The daily-sheet stencil: an Excel 2003 XML workbook that outreach workers
// fill away from the program and the sheet import reads back. The report's
// worksheet: hidden dictionary rows that feed the drop-down lists (service
// points, materials, workers, projects), the header block for date, service
// point, workers, project and comment, the captions, the row where each
// column's material is picked, the totals and the empty client rows
// (stencil_layout.h holds the positions). Beside it a visible sheet of the
// same lists (XMLStencilListsSheet), for programs that show no drop-down
// lists of this format (LibreOffice Calc); it holds no signature, so the
// import passes it by.
//
// The command of the main window asks where to save it (offering
// XMLStencilFileName in the documents folder), calls MakeXMLTrafaret, opens the
// file with the desktop's program and tells the user where it is:
//
//   QString error;
//   if (MakeXMLTrafaret(g_pBaseSQLConnection.get(), path, &error))
//       ... open path, show "msgXMLTrafaretDone" with the path ...
//   else
//       ... show error ...
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class CxSQL;

// What the stencil takes from outside the database.
struct XMLStencilParams {
    int clientRows = 200; // empty client rows
    QStringList projects; // the configuration's projects, in list order
    QString programName;  // the header's line: name, version, today's date
    QString version;
    QString date;
    QDateTime created; // the document's creation time

    // From the running program: the option MaxClientsCountXML, the current
    // language's project list, the program's name and version, today.
    static XMLStencilParams FromApplication();
};

// The stencil's text for the directories of the database behind sql (the
// table set must be built). Fails when a directory cannot be read or the
// stencil would not fit in the format's 65,536 rows; error says why.
bool BuildXMLStencil(CxSQL* sql, const XMLStencilParams& params, QString* text, QString* error);

// The name of the stencil's sheet of lists.
QString XMLStencilListsSheet();

// The name a stencil is offered under: "Ведомость", the service point (when
// given) and the date, so that the sheets of different points and days tell
// apart; characters a file name cannot hold become blanks.
QString XMLStencilFileName(const QString& point, const QDate& date);

// The service point a stencil is most likely made for: lastPlace (the one
// the daily report form last took) when it is still offered, else the only
// point offered, else empty. False when the points cannot be read.
bool XMLStencilWorkPlace(CxSQL* sql, qint64 lastPlace, QString* point, QString* error);

// Writes a stencil (UTF-8) with FromApplication()'s parameters to path,
// creating its folder when missing; the file is the owner's alone. A file
// already there is replaced only by a whole stencil. On failure nothing new
// is left behind and error says why.
bool MakeXMLTrafaret(CxSQL* sql, const QString& path, QString* error);
