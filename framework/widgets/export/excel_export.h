#pragma once
// The windows' side of «Передать в MS Excel»: writes the workbook into the
// user's temporary folder with a progress dialog that can cancel it, then
// hands it to the desktop's program for .xlsx files (CxOpenExternal, which
// tests replace), or says where it is when there is none. A failure is told
// to the user in a message box.
#include <QString>
#include <functional>

class CvProgress;
class QWidget;

using CxXlsxWrite = std::function<bool(const QString& path, CvProgress* progress, QString* error)>;

// Answers the file written and opened, or an empty string (cancelled or failed).
QString CxExportToExcel(QWidget* parent, const QString& name, const CxXlsxWrite& write);
// The same with the write on a thread of its own: it returns at once, the
// window answering meanwhile (the dialog's progress and cancel), and the end
// (a failure told, the workbook opened) comes by the window's own loop. The
// write must touch nothing of the window's. A parent that goes before the
// write has ended stops it and waits for it.
void CxExportToExcelOffThread(QWidget* parent, const QString& name, CxXlsxWrite write);
