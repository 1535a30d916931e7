#pragma once
// A report's page as the report pane shows it on the screen: the page as it
// is saved (CRepDoc::StandalonePage) with a style of the pane's and its long
// tables cut into groups of rows, so that the browser engine lays out and
// paints only what is near the screen. A page of 13,000 rows so shows its
// first screenful at once and takes a fraction of the memory; scrolling and
// resizing lay out only what comes into sight. None of this is in a page
// saved, printed or exported: they go from the report's own HTML.
//
// A chart (table.chart) is made a block with `content-visibility: auto` and
// a usual chart's size as the place it holds until seen. A table of many
// rows at the top of the page, row after row with nothing else between them,
// becomes one table for every kGroupRows rows, each in a block of its own
// with `content-visibility: auto` that holds the place of its rows until
// seen. The tables of the groups keep the table's own start tag; each holds,
// collapsed (not seen, taking no height), the table's first row and the rows
// with the widest cells of every column, so that every group gets the
// columns the whole table has. A group's table overlaps the one before by
// its border, which the rows of one table share. No group starts inside a
// cell that spans rows.
//
// The root's kWholeLayout attribute lays every part out as printed: for a
// question about the whole page (its width, its text).
//
// A page longer than kMaxChars is not handed to the engine whole (the
// engine's renderer runs out of memory on it and ends): the screen shows its
// beginning, cut after a whole table row, with a word above and below it
// that the rest is in the saved file and the workbook, which get the whole
// report.
#include <QByteArray>
#include <QString>

class CRepScreenPage {
public:
    static constexpr const char* kWholeLayout = "data-whole-layout";
    // Rows of a group; a table is cut only when it has twice as many.
    static constexpr qsizetype kGroupRows = 200;
    // The marks of the pane's own parts: the block of a group, the block of
    // a group that another follows, and the rows that give a group the
    // table's columns.
    static constexpr const char* kGroupClass = "kelda-rows";
    static constexpr const char* kCutClass = "kelda-cut";
    static constexpr const char* kSizerClass = "kelda-sizer";
    // The word above and below a page shown cut, and how it begins (no
    // report's text can: its own "<" are written as "&lt;").
    static constexpr const char* kCutNoticeClass = "kelda-cut-notice";
    static constexpr const char* kCutNoticeStart = "<p class=\"kelda-cut-notice\"";

    // The screen's page of a report's HTML, in UTF-8: the bytes of the file
    // the pane shows; only its beginning when it is longer than `maxChars`.
    static QByteArray Make(const QString& html, qsizetype maxChars = kMaxChars);

    // The longest report page (characters of its HTML) the engine is given.
    // Measured with bench_report_page --limit on a client list: the renderer
    // takes some 150 MB more for every million characters, its peak 1.3 GB
    // at 7.7 million (shown after 22 s), 1.6 GB at 9.7 million and 3.1 GB
    // at 19.4 million (87 s); the 165 MB list that ended it would have
    // needed some 25 GB. This length keeps it near 1.4 GB, which an office
    // computer has to spare.
    static constexpr qsizetype kMaxChars = 8 * 1024 * 1024;
    // Whether the screen shows only the beginning of the page: a page too
    // long, or the beginning of one kept in a file (BeginningOf).
    static bool IsCut(const QString& html) { return html.size() > kMaxChars || IsShownCut(html); }
    // The page that stands for a long page kept in a file (CRepPageFile):
    // `beginning`, the start of its text (longer than kMaxChars), cut as
    // Make cuts a page too long, its notice counting the page's
    // `wholeRows`.
    static QString BeginningOf(const QString& beginning, qint64 wholeRows);

private:
    static bool IsShownCut(const QString& html);
};
