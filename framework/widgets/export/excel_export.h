#pragma once
// The windows' side of «Передать в MS Excel»: the workbook is written into
// the user's temporary folder as a job (CxJobRun: a thread and, for a write
// that reads the database, a connection of its own) under a progress dialog
// whose «Прервать» stops it, the window answering all the while. At its end,
// by the window's own loop, the workbook goes to the desktop's program for
// .xlsx files (CxOpenExternal, which tests replace), or the user is told
// where it is when there is none; a failure is told in a message box. A
// stopped or failed write leaves no file. The progress dialog is not modal:
// a window closed while it writes asks first whether to stop the write
// (CxFormView::CanCloseFrame), once, also when the program's end closes it.
#include <QString>
#include <functional>

class CvProgress;
class CxSQL;
class QWidget;

// The write, on the job's thread: sql is the job's own connection (null for
// a write that reads nothing of the database); it touches nothing of the
// window's.
using CxXlsxWrite =
    std::function<bool(CxSQL* sql, const QString& path, CvProgress* progress, QString* error)>;

// Starts the write of the workbook `name` and returns at once. base: the
// connection the job's own is cloned from, null for a write that needs none.
// One write of a window at a time; a parent that goes before the write has
// ended stops it and waits for it.
void CxExportToExcel(QWidget* parent, const QString& name, CxSQL* base, CxXlsxWrite write);

// Whether a workbook is being written for `window` or a widget inside it.
bool CxExcelWriting(const QWidget* window);
// The name of a workbook being written for `window` or a widget inside it;
// empty when none is.
QString CxExcelWritingName(const QWidget* window);
// Asked as `window` is to close while it writes a workbook (with
// `programEnds`, as the program ends): whether to stop the write; true at
// once when none runs.
bool CxAgreeToStopExcel(QWidget* window, bool programEnds = false);
// Stops the writes of `window` and of the widgets inside it and waits for
// their end: no workbook of theirs is left or opened.
void CxStopExcelWrites(QWidget* window);
