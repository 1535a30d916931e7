#pragma once
// The import of daily sheets filled from the stencil (xml_stencil.h) and
// saved in the Excel 2003 XML format: each readable file becomes a daily
// report draft (daily_report_draft.h) that the report form shows as a new,
// unsaved report. The import itself writes nothing to the database, so a
// file the user does not save leaves no trace, and no transaction stays open
// while forms wait for the user.
//
//   CSheetImport import(sql, folder);
//   QList<CDailyReportDraft> drafts;
//   QString error;
//   if (!import.Run(CSheetImport::FindFiles(pattern), log, progress, &drafts, &error)) ...
//
// Per file, the log gets "- Анализ файла ..." and the look-ups' lines.
// A file is skipped, with its warning and without a draft, when it cannot be
// a sheet (ReadSheetFile: too large, empty, binary, packed, not a workbook),
// when no worksheet holds the header signature, when its client rows reach
// past the stencil's. A date that is empty or unreadable is left empty,
// never guessed, and refused at its cell: the form does not save the report
// until the user types it. Every block of a worksheet under a signature
// is a day's report, and so is a day's header pasted below client rows
// without its signature row: its rows are never read as the day above's.
//
// What the import cannot take exactly is refused at its cell, with a warning
// naming the file, the sheet, the row, the column and what was typed:
// - a service point or worker not found (or a folder's name) stays unset
//   (-1), a project not in the configuration's list stays unset, a comment
//   longer than the report holds stays empty;
// - a material column whose name the import cannot take (a name the
//   directory does not hold or that names a folder, a consultation's kind
//   the item does not carry, a consultation not counted by client code, or
//   one named without its kind when it has several, a material or kind
//   chosen already in a column to its left) takes no value and lists the
//   values typed under it;
// - a client code that is not found keeps its row with the code as typed
//   (the warning says when it differs from a registered code only by
//   invisible characters, a sign at its end or a zero for the letter О);
// - a count or mark the import cannot take exactly (not a number, negative,
//   a fraction, too large, followed by a sign or a word other than one for
//   pieces, a mark it cannot read) is never turned into another value: it
//   stands in its cell of the draft as the file showed it, refused with its
//   reason, and the form does not save the report until the user mends or
//   clears it.
// Each draft carries its warnings, which the report form shows in its
// message list; the form refuses the save while a required field is unset
// or a code unknown. A consultation named without its kind stands for its
// one kind. The row under the material names (the stencil's totals) is a
// client row when something is typed in it. Names compare as the server
// compares them, runs of blanks folded.
#include "framework/core/translation.h"
#include "sheet_file_reader.h"

#include "diary/core/daily_report_draft.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CExcelXML;
class CvProgress;
class CvRunLog;
class CxSQL;

class CSheetImport {
public:
    // folder: the journal folder (a dailyreport folder row) the reports go
    // into, 0 for the root; limits: what one file may be (by default the
    // option as the program holds it, which a job is handed when it starts).
    CSheetImport(CxSQL* sql, qint64 folder);
    CSheetImport(CxSQL* sql, qint64 folder, const CSheetFileLimits& limits);

    // The steps of the progress bar one file takes.
    static constexpr int kStepsPerFile = 100;

    // The files a search pattern names, by name: a path ending in "*.xml"
    // (any wildcard in the last part) lists the matching files of its
    // folder; any other path names one file, when it exists.
    static QStringList FindFiles(const QString& pattern);

    // Reads the files in order; one draft per readable file into *drafts
    // (when given) and to made (when given), as soon as its file is read.
    // False only when the database cannot answer (error says why, the log
    // has it as an error too); the drafts read before stay handed out.
    // progress may be null; its stop ends the run after the current file.
    using DraftTaker = std::function<void(const CDailyReportDraft&)>;
    bool Run(const QStringList& files, CvRunLog* log, CvProgress* progress,
             QList<CDailyReportDraft>* drafts, QString* error, const DraftTaker& made = {});

    // A sheet without client rows read with nobody to ask (a job's): its
    // draft (the index in the file's drafts) waits for the user's answer to
    // the question; on «no» the refusal is its warning.
    struct EmptySheetAsk {
        int draft = -1;
        QString question;
        QString refusal;
    };
    // One file of Run: its drafts laid out, the bar moved by kStepsPerFile
    // (progress may be null; its stop ends the read, *stopped then true and
    // no draft given). With asks given, the questions about empty sheets are
    // left there, not asked. False when the database cannot answer (error
    // says why, the log has it too), the drafts laid out before kept.
    bool ReadDrafts(const QString& path, CvRunLog* log, CvProgress* progress,
                    QList<CDailyReportDraft>* drafts, QList<EmptySheetAsk>* asks, bool* stopped,
                    QString* error);

    // One file: a draft per block under the stencil's signature (a
    // worksheet may hold several, one below the other), in sheet and row
    // order, into *drafts (none: skipped, with its warnings in the log).
    // False when the database cannot answer.
    bool ReadFile(const QString& path, CvRunLog* log, QList<CDailyReportDraft>* drafts,
                  QString* error);

    // Asked when a sheet has its header but no client row (the question, in
    // the user's words, names the file and the sheet): true loads it as a
    // report without visits. Without it such a sheet is not loaded.
    using EmptySheetQuestion = std::function<bool(const QString& question)>;
    void SetEmptySheetQuestion(const EmptySheetQuestion& ask) { m_askEmpty = ask; }

    // The warnings the last file raised.
    const QStringList& FileWarnings() const { return m_fileWarnings; }
    // What one file may be (the option MaxClientsCountXML when made).
    void SetLimits(const CSheetFileLimits& limits) { m_limits = limits; }

private:
    // One kind of a consultation, and what the consultation records now.
    struct Consultation {
        qint32 item = 0;
        qint32 flag = 0;
        qint32 carried = 0; // the item's kinds (xConsAndDir bits)
        QString name;       // the item's name
    };

    // The client a typed code names.
    struct FoundClient {
        qint64 id = -1;
        QString code; // the client's own code when typed with look-alike letters
    };
    // The worksheet a message names: the file (full path and name), the
    // sheet's name and, on a sheet of several days' blocks, the block's
    // first row.
    struct SheetPlace {
        QString path;
        QString file;
        QString sheet;
        int block = -1;
        QString SheetText() const; // "лист «…»[, бланк со строки N]"
        QString Text() const;      // the file's name, then SheetText()
        // Text(), then the cell's row and column as the spreadsheet shows them.
        QString CellText(int row, int column) const;
    };
    // One day's block of a worksheet. top is the row of its signature, from
    // which the stencil's places count; a header pasted without its
    // signature row counts from the row the signature would stand in, and
    // the block's own rows start at first.
    struct Block {
        int at = 0;
        int top = 0;
        int first = 0;
        int bottom = -1;      // the block's last row; -1: the sheet's
        bool several = false; // its sheet holds more than one block
        // Rows where the table's head («Код клиента» and the material names
        // below it) is repeated among the client rows, as for the afternoon:
        // the rows under it are more clients of the same day.
        QList<int> heads;
    };
    // The client rows of a block and how their cells read.
    struct ClientRows {
        const CExcelXML* sheet = nullptr;
        int at = 0;
        SheetPlace place;
        int codeColumn = -1;
        int totalsRow = 0;
        int first = 0; // the first client row (the totals row when it holds no totals)
        int last = 0;
        QSet<QPair<int, int>> merged;           // cells of merged ranges, none of which is taken
        QHash<QPair<int, int>, QString> ranges; // a merged range's first cell → "C14:C15"
        // A cell's text, null when merged or a totals formula.
        const QString* Text(int row, int column) const;
        // A cell as the worker sees it, whole.
        QString Shown(int row, int column) const;
        // The same for a message.
        QString Typed(int row, int column) const;
    };
    // A column of the material row: a material, or one kind of a
    // consultation counted by client code, or a column that takes no value.
    struct Column {
        int column;
        qint32 item; // 0: the column takes no value
        qint32 flag; // -1: a plain material
        QString name;
        QString refusal;     // why a named column takes no value
        QStringList refused; // of such a column: "row — value"
        // A service: its cells are marks, read as the sheet's form reads them.
        bool service = false;
    };

    bool LoadConsultationNames(QString* error);
    // The day's blocks of every worksheet, in sheet and row order.
    static QList<Block> FindBlocks(const CExcelXML& sheet);
    bool ReadSheet(const CExcelXML& sheet, const Block& block, const SheetPlace& place,
                   CvRunLog* log, CDailyReportDraft* draft, bool* made, QString* error);
    // The code column and the client rows of a block; false (with the
    // warning) when they reach past what a sheet holds.
    bool FindClientRows(const CExcelXML& sheet, const Block& block, const SheetPlace& place,
                        CvRunLog* log, ClientRows* rows);
    // Merged ranges over the client rows: none of their cells is taken.
    void NoteMergedCells(ClientRows* rows, CvRunLog* log);
    // The header's entries; one that cannot be taken stays unset, with its
    // warning. False when the database cannot answer.
    bool ReadHeader(const CExcelXML& sheet, int at, int top, const SheetPlace& place, CvRunLog* log,
                    CDailyReportHeader* header, QString* error);
    // The date entry; *date stays invalid (with the warning naming the cell
    // and what it holds) when it does not read as one day.
    void ReadDate(const CExcelXML& sheet, int at, const SheetPlace& place, CvRunLog* log,
                  const QString& entry, QDate* date);
    bool ReadHeaderNames(const CExcelXML& sheet, int at, int top, const SheetPlace& place,
                         CvRunLog* log, CDailyReportHeader* header, QString* error);
    void ReadComment(const CExcelXML& sheet, int at, int top, const SheetPlace& place,
                     CvRunLog* log, CDailyReportHeader* header);
    // The entry beside a header caption (captionKey, the stencil's caption at
    // (row, column - 1) from the signature row): *found false, with a warning
    // naming the caption and its place, when the caption is not in the header.
    bool FindEntry(const CExcelXML& sheet, int at, int top, const char* captionKey, int row,
                   int column, const SheetPlace& place, CvRunLog* log, QString* entry, bool* found);
    // A header entry refused: the text, the entry's cell (the one FindEntry
    // read last), what it holds (when typed is given) and why.
    void WarnEntry(CvRunLog* log, const SheetPlace& place, const QString& text,
                   const QString* typed, const QString& why = {});
    bool ReadMaterialColumns(const CExcelXML& sheet, int at, int materialsRow,
                             const ClientRows& rows, QList<Column>* columns, QString* error);
    bool ReadClientRows(const ClientRows& rows, QList<Column>* columns, CvRunLog* log,
                        CDailyReportDraft* draft, QString* error);
    void WarnRefusedColumns(const ClientRows& rows, int materialsRow, const QList<Column>& columns,
                            CvRunLog* log);
    // *why: why a name folded to several directory names is not taken, or
    // that the name is a folder's.
    bool LookUpDirectory(int dirKind, const QString& name, qint64* id, QString* why,
                         QString* error);
    bool LookUpWorker(const QString& ordinal, const QString& name, const SheetPlace& place,
                      CvRunLog* log, qint64* id, QString* error);
    bool LookUpClients(const QStringList& codes, QHash<QString, FoundClient>* clients,
                       QString* error);
    // For codes that match nobody: what sets each apart from a registered
    // code (invisible characters, a sign at its end, a zero for the letter
    // О), as a message says it.
    bool ExplainUnknownCodes(const QStringList& codes, QHash<QString, QString>* hints,
                             QString* error);
    void WarnClientNotFound(CvRunLog* log, const QString& code, const QString& cell,
                            const QString& hint);
    void Warn(CvRunLog* log, const QString& text);

    CxSQL* m_sql;
    qint64 m_folder;
    CSheetFileLimits m_limits;
    CvProgress* m_progress = nullptr; // the run's, while it reads a file
    bool m_stopped = false;           // the user stopped the read of the last file
    bool m_namesLoaded = false;
    // "consultation:kind text" → the consultation and the kind it names, for
    // every consultation and every kind.
    QHash<QString, Consultation> m_consultationNames;
    QStringList m_fileWarnings;
    EmptySheetQuestion m_askEmpty;
    // While ReadDrafts leaves the questions to its caller: the one the last
    // sheet read raised.
    bool m_deferAsks = false;
    std::optional<EmptySheetAsk> m_deferred;
    QList<EmptySheetAsk> m_asks;
    QPair<int, int> m_entryCell; // (row, column) of the header entry FindEntry read last
};

// Texts of the import, in the user's language ("CXMLLoadProcess::Process").
inline constexpr CxTr SheetImportText("CXMLLoadProcess::Process");
