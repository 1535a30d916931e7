#pragma once
// The export for analytics programs: the client register, its histories,
// three directories and a per-visit material summary as ";"-separated files in
// code page 1251 with CR LF line ends, each with a ".hdr" file of column
// captions. A line break inside a value becomes a blank, so a row is always
// one line; a value holding ';' or '"' is quoted, its '"' doubled.
//
// The files are all replaced together at the end: an export stopped or failed
// half way leaves the files of the export before it, none written half.
#include <QString>

class CxSQL;
class CxTable;
class CxResult;
class CvProgress;
class CvRunLog;

class CAnalyticsExport {
public:
    // Takes what it needs of the configuration (the material groups) now,
    // so that Run may go on another thread over a connection of its own.
    explicit CAnalyticsExport(CxSQL* sql);
    // The connection Run reads through (one opened for the run's thread).
    void SetSQL(CxSQL* sql) { m_sql = sql; }

    // The folder offered until the user chose one: "Kelda2-CSV" in the
    // user's documents folder.
    static QString DefaultFolder();

    // Writes every file into folder (made when missing); stops at the first
    // file that cannot be written, with error saying which and why, and at
    // the user's stop; either leaves every file of the folder as it was.
    bool Run(const QString& folder, CvProgress* progress, CvRunLog* log, QString* error);
    // <name>.hdr and <name>.csv of one table descriptor (name: its logical
    // name), in place at once.
    bool ExportStandartTable(const QString& folder, const CxTable& table, QString* error);

    // The current row of a result as one line of a data file, without its end.
    static QString RowText(const CxResult& result);

private:
    class Files;
    bool ExportTable(Files& files, const QString& folder, const CxTable& table,
                     CvProgress* progress, QString* error);

    CxSQL* m_sql;
    // The material groups' caption file and the script of their table.
    QString m_groupCaptions;
    QString m_groupsScript;
};
