#include "framework/widgets/export/xlsx_export.h"

#include "framework/core/files/private_files.h"
#include "framework/core/lists/list_query.h"
#include "framework/core/lists/sql_list_model.h"
#include "framework/core/progress.h"
#include "framework/core/table/field_flags.h"
#include "framework/core/translation.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>

#include <xlsxwriter.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr CxTr Tr("WriteListXlsx");

// Excel's own limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxSheetName = 31;
constexpr double kMinWidth = 4;
constexpr double kMaxWidth = 80;
// A longer line wraps in its cell instead of widening its column further.
constexpr int kWrapWidth = 50;
// The sheet's paper, as the spreadsheet programs number it (else Letter).
constexpr uint8_t kPaperA4 = 9;
// A row label's level as the pages set it (pixels of left padding), and
// the deepest indent a spreadsheet cell takes.
constexpr double kIndentPixels = 20;
constexpr int kMaxIndent = 15;
// Rows between two looks at progress and cancel.
constexpr int kProgressRows = 1000;
constexpr int kListPage = 5000;
// Characters of a page a step of the progress stands for.
constexpr qsizetype kProgressChars = 4096;
// A page's pieces read into documents at once, beside the one being written:
// reading a piece takes some five times as long as writing it, and the
// writer's thread reads the page's file too, so more would wait.
constexpr int kMaxPieceReaders = 3;

QString SheetName(const QString& name) {
    QString clean = name;
    clean.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral(" "));
    clean = clean.simplified().left(kMaxSheetName).trimmed();
    return clean.isEmpty() ? Tr("Лист1") : clean;
}

QString WriteError(const QString& path, lxw_error code) {
    return Tr("Не удалось записать файл «%1»: %2")
        .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(code)));
}

// A piece of a page's text, and whether the page raises it (a footnote mark,
// <sup>): in the sheet it stays raised rather than glued to the word before.
struct TextRun {
    QString text;
    bool superscript = false;
};
using TextRuns = QList<TextRun>;

QString PlainText(const TextRuns& runs) {
    QString text;
    for (const TextRun& run : runs)
        text += run.text;
    return text;
}

bool HasSuperscript(const TextRuns& runs) {
    for (const TextRun& run : runs)
        if (run.superscript)
            return true;
    return false;
}

void Append(TextRuns& runs, const QString& text, bool superscript) {
    if (!runs.isEmpty() && runs.last().superscript == superscript)
        runs.last().text += text;
    else
        runs << TextRun{text, superscript};
}

// A block's runs with its whitespace collapsed and trimmed, as
// QString::simplified() does to its whole text; a line break (<br>, which
// stays inside its block) is kept as one "\n" instead of a space.
TextRuns BlockRuns(const QTextBlock& block) {
    TextRuns runs;
    bool space = false;
    bool lineBreak = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const bool superscript =
            fragment.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
        QString piece;
        for (const QChar ch : fragment.text()) {
            if (ch.isSpace()) {
                space = true;
                lineBreak = lineBreak || ch == QChar::LineSeparator;
                continue;
            }
            const QChar gap = lineBreak ? u'\n' : u' ';
            // A space between a plain piece and a raised one stays plain.
            if (space && piece.isEmpty() && !runs.isEmpty() && !runs.last().superscript)
                runs.last().text += gap;
            else if (space && (!piece.isEmpty() || !runs.isEmpty()))
                piece += gap;
            space = false;
            lineBreak = false;
            piece += ch;
        }
        if (!piece.isEmpty())
            Append(runs, piece, superscript);
    }
    return runs;
}

// A heading's lines, split at its line breaks.
QList<TextRuns> Lines(const TextRuns& runs) {
    QList<TextRuns> lines(1);
    for (const TextRun& run : runs) {
        const QStringList parts = run.text.split(u'\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                lines.append(TextRuns());
            if (!parts[i].isEmpty())
                Append(lines.last(), parts[i], run.superscript);
        }
    }
    lines.removeIf([](const TextRuns& line) { return line.isEmpty(); });
    return lines;
}

qsizetype LongestLine(const QString& text) {
    qsizetype longest = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        longest = qMax(longest, line.size());
    return longest;
}

// A cell wraps its lines, and a text too long for one column wraps in it.
bool Wraps(const QString& text) {
    return text.contains(u'\n') || LongestLine(text) > kWrapWidth;
}

// A number as a page writes it ("12", "-3,5", "1.2020", "77.78%"), with the
// decimals it shows: the cell shows them too ("1.2020" is a month, not 1.202).
struct Figure {
    double value = 0;
    int decimals = 0;
    bool percent = false;
};

std::optional<Figure> ReadFigure(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^(-?(?:0|[1-9][0-9]*))(?:[.,]([0-9]+))?(%?)$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Figure figure;
    figure.decimals = int(match.capturedLength(2));
    figure.percent = match.capturedLength(3) > 0;
    // "77.78e-2" rather than 77.78 / 100, which is a hair off 0.7778.
    QString digits = match.captured(1);
    if (figure.decimals > 0)
        digits += u'.' + match.captured(2);
    if (figure.percent)
        digits += QStringLiteral("e-2");
    figure.value = digits.toDouble();
    return figure;
}

// What a cell looks like beyond its value; a book keeps one format per look.
struct Look {
    bool bold = false;
    bool wrap = false;
    bool label = false; // a text, set to the left as the page's row labels are
    bool date = false;
    bool percent = false;
    bool raised = false; // superscript: a footnote mark
    bool italic = false;
    int indent = 0; // a row label's level under the one above it (up to 15)
    int decimals = 0;
    int Key() const {
        return int(bold) | int(wrap) << 1 | int(label) << 2 | int(date) << 3 | int(percent) << 4 |
               int(raised) << 5 | int(italic) << 6 | indent << 7 | decimals << 11;
    }
};

QByteArray NumberFormat(const Look& look) {
    if (look.date)
        return "dd.mm.yyyy";
    QByteArray format = "0";
    if (look.decimals > 0)
        format += '.' + QByteArray(look.decimals, '0');
    if (look.percent)
        format += '%';
    return format;
}

// One workbook of one sheet, with the cell kinds the exports need. Its rows
// go to a temporary file one by one as they are written (the library's
// constant memory), so a workbook of any length takes the same memory: each
// cell is written in row order, and the cells a merge covers in the rows
// below are filled as those rows come.
class Workbook {
public:
    explicit Workbook(const QString& path) : m_path(path) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        m_tmpdir = QDir::tempPath().toUtf8();
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(path.toUtf8().constData(), &options);
    }
    ~Workbook() { Abandon(); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    bool Open(const QString& sheetName, QString* error) {
        if (m_book)
            m_sheet = workbook_add_worksheet(m_book, SheetName(sheetName).toUtf8().constData());
        if (!m_sheet) {
            *error = Tr("Не удалось создать файл «%1».").arg(QDir::toNativeSeparators(m_path));
            return false;
        }
        m_header = workbook_add_format(m_book);
        format_set_bold(m_header);
        format_set_text_wrap(m_header);
        format_set_align(m_header, LXW_ALIGN_CENTER);
        format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(m_header, LXW_BORDER_THIN);
        m_wrapping.insert(m_header);
        return true;
    }
    // A report page prints across: its tables are wide, and a page wide.
    void PrintAcross() {
        worksheet_set_paper(m_sheet, kPaperA4);
        worksheet_set_landscape(m_sheet);
        worksheet_fit_to_pages(m_sheet, 1, 0);
    }
    // A list's captions stay in sight as it scrolls and top every printed page.
    void KeepFirstRow() {
        worksheet_freeze_panes(m_sheet, 1, 0);
        worksheet_repeat_rows(m_sheet, 0, 0);
    }
    // The format of a look, made the first time it is asked for.
    lxw_format* Format(const Look& look) {
        if (look.Key() == 0)
            return nullptr;
        lxw_format*& format = m_formats[look.Key()];
        if (format)
            return format;
        format = workbook_add_format(m_book);
        if (look.bold)
            format_set_bold(format);
        if (look.wrap) {
            format_set_text_wrap(format);
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
            m_wrapping.insert(format);
        }
        if (look.label || look.indent > 0)
            format_set_align(format, LXW_ALIGN_LEFT);
        if (look.indent > 0)
            format_set_indent(format, uint8_t(look.indent));
        if (look.italic)
            format_set_italic(format);
        if (look.raised)
            format_set_font_script(format, LXW_FONT_SUPERSCRIPT);
        if (look.date || look.percent || look.decimals > 0)
            format_set_num_format(format, NumberFormat(look).constData());
        return format;
    }
    lxw_format* TextFormat(bool bold, const QString& text, int indent = 0) {
        return Format({.bold = bold, .wrap = Wraps(text), .label = bold, .indent = indent});
    }
    void Text(int row, int col, const QString& text, lxw_format* format = nullptr) {
        if (text.isEmpty() && !format)
            return;
        Reach(row);
        worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), format);
        Fit(col, text, format);
    }
    void Number(int row, int col, double value, const QString& text, lxw_format* format = nullptr) {
        Reach(row);
        worksheet_write_number(m_sheet, row, col, value, format);
        Fit(col, text, format);
    }
    void Date(int row, int col, const QDate& date, const QString& text, bool bold = false) {
        lxw_datetime dt = {date.year(), date.month(), date.day(), 0, 0, 0};
        Reach(row);
        worksheet_write_datetime(m_sheet, row, col, &dt, Format({.bold = bold, .date = true}));
        Fit(col, text, nullptr);
    }
    // Cells merged: the text in the first, the others empty in its format. A
    // merge over rows below is made as its last row is reached (the library
    // takes a merge while its last row is the one being written).
    void Merge(int row, int col, int lastRow, int lastCol, const QString& text,
               lxw_format* format) {
        Reach(row);
        // The covered cells are written in the merge's format, which a
        // merge over rows needs to pass through them.
        if (!format)
            format = Format({.label = true});
        if (lastRow == row) {
            worksheet_merge_range(m_sheet, row, col, lastRow, lastCol, text.toUtf8().constData(),
                                  format);
        } else {
            worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), format);
            for (int c = col + 1; c <= lastCol; ++c)
                worksheet_write_blank(m_sheet, row, c, format);
            m_merges.push_back({row, col, lastRow, lastCol, text.toUtf8(), format});
        }
        if (lastCol == col)
            Fit(col, text, format);
    }
    // A text with raised pieces; the font of each piece is its own, so a
    // bold cell's pieces are bold too.
    void Rich(int row, int col, const TextRuns& runs, lxw_format* format, bool bold) {
        Reach(row);
        WriteRuns(row, col, runs, format, bold);
        Fit(col, PlainText(runs), format);
    }
    // A heading or note between tables, in the first column: it runs on over
    // the empty cells to its right, so it widens no column.
    void Heading(int row, const TextRuns& runs, bool bold, bool italic) {
        Reach(row);
        WriteRuns(row, 0, runs, Format({.bold = bold, .italic = italic}), bold);
    }
    // A merged cell whose text has raised pieces.
    void MergeRich(int row, int col, int lastRow, int lastCol, const TextRuns& runs,
                   lxw_format* format, bool bold) {
        Merge(row, col, lastRow, lastCol, PlainText(runs), format);
        WriteRich(row, col, runs, format, bold);
    }
    // A cell of text that may be a number or a date, as a page writes them.
    void Guess(int row, int col, const QString& text, bool bold, int indent) {
        static const QRegularExpression date(QStringLiteral("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}$"));
        const QString t = text.trimmed();
        if (const std::optional<Figure> figure = ReadFigure(t)) {
            const Look look = {
                .bold = bold, .percent = figure->percent, .decimals = figure->decimals};
            Number(row, col, figure->value, t, Format(look));
            return;
        }
        if (date.match(t).hasMatch()) {
            const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
            if (d.isValid()) {
                Date(row, col, d, t, bold);
                return;
            }
        }
        Text(row, col, text, TextFormat(bold, text, indent));
    }
    lxw_format* Header() const { return m_header; }
    bool Close(QString* error) {
        int last = m_current;
        for (const PendingMerge& merge : m_merges)
            last = qMax(last, merge.lastRow);
        Reach(last);
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
            worksheet_set_column(m_sheet, lxw_col_t(it.key()), lxw_col_t(it.key()),
                                 qBound(kMinWidth, it.value() + 2, kMaxWidth), nullptr);
        // Lists and reports hold clients' data, and the workbook stays in
        // the temporary folder that every user of the machine can read: the
        // file is made the owner's alone before the book writes it (only
        // now, as it closes), and writing it keeps its mode.
        if (!CxPrivateFiles::Prepare(m_path)) {
            Abandon();
            *error = WriteError(m_path, LXW_ERROR_CREATING_XLSX_FILE);
            return false;
        }
        const lxw_error code = workbook_close(m_book);
        m_book = nullptr;
        if (code != LXW_NO_ERROR) {
            QFile::remove(m_path);
            *error = WriteError(m_path, code);
            return false;
        }
        return true;
    }

private:
    // A cell covered by a merge of rows, waiting for the rows it covers.
    struct PendingMerge {
        int row, col, lastRow, lastCol;
        QByteArray text;
        lxw_format* format;
    };

    // Goes on to `row`: each row passed over gets the empty cells of the
    // merges that cover it, and a merge whose last row that is, is made.
    void Reach(int row) {
        while (m_current < row) {
            ++m_current;
            for (const PendingMerge& merge : m_merges)
                if (merge.row < m_current && m_current <= merge.lastRow)
                    for (int c = merge.col; c <= merge.lastCol; ++c)
                        worksheet_write_blank(m_sheet, m_current, c, merge.format);
            for (auto it = m_merges.begin(); it != m_merges.end();) {
                if (it->lastRow != m_current) {
                    ++it;
                    continue;
                }
                worksheet_merge_range(m_sheet, it->row, it->col, it->lastRow, it->lastCol,
                                      it->text.constData(), it->format);
                it = m_merges.erase(it);
            }
            if (m_merges.empty())
                m_current = qMax(m_current, row);
        }
    }

    // Drops the book unwritten: a stopped or failed write leaves no file and
    // no temporary file of the rows behind.
    void Abandon() {
        if (!m_book)
            return;
        if (m_sheet && m_sheet->optimize_tmpfile) {
            fclose(m_sheet->optimize_tmpfile);
            m_sheet->optimize_tmpfile = nullptr;
            m_sheet->file = nullptr;
        }
        lxw_workbook_free(m_book);
        m_book = nullptr;
        QFile::remove(m_path);
    }

    // The pieces as a text of pieces, or as a plain text where they cannot be.
    void WriteRuns(int row, int col, const TextRuns& runs, lxw_format* format, bool bold) {
        if (!WriteRich(row, col, runs, format, bold))
            worksheet_write_string(m_sheet, row, col, PlainText(runs).toUtf8().constData(), format);
    }
    // Excel takes a text of pieces from two pieces up; false leaves the
    // cell to a plain text. Each piece's font is its own (a format of the
    // book's; none for a plain piece).
    bool WriteRich(int row, int col, const TextRuns& runs, lxw_format* format, bool bold) {
        if (runs.size() < 2)
            return false;
        std::vector<QByteArray> texts;
        std::vector<lxw_rich_string_tuple> pieces;
        texts.reserve(runs.size());
        pieces.reserve(runs.size());
        for (const TextRun& run : runs) {
            texts.push_back(run.text.toUtf8());
            pieces.push_back(
                {Format({.bold = bold, .raised = run.superscript}), texts.back().data()});
        }
        std::vector<lxw_rich_string_tuple*> list;
        for (lxw_rich_string_tuple& piece : pieces)
            list.push_back(&piece);
        list.push_back(nullptr);
        return worksheet_write_rich_string(m_sheet, row, col, list.data(), format) == LXW_NO_ERROR;
    }
    // The column takes the cell's longest line; a cell that wraps its text
    // takes no more than a wrapped line.
    void Fit(int col, const QString& text, lxw_format* format) {
        qsizetype longest = LongestLine(text);
        if (m_wrapping.contains(format))
            longest = qMin(longest, qsizetype(kWrapWidth));
        double& width = m_widths[col];
        width = qMax(width, double(longest));
    }

    QString m_path;
    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_header = nullptr;
    QHash<int, lxw_format*> m_formats; // by Look::Key()
    QSet<lxw_format*> m_wrapping;
    QHash<int, double> m_widths;
    std::vector<PendingMerge> m_merges; // by their last rows
    int m_current = -1;                 // the row being written
};

bool Cancelled(CvProgress* progress, QString* error) {
    if (progress && progress->IsCancelled()) {
        error->clear();
        return true;
    }
    return false;
}

// A cell's paragraphs, a line each.
TextRuns CellRuns(const QTextTableCell& cell) {
    TextRuns runs;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (!it.currentBlock().isValid())
            continue;
        const TextRuns line = BlockRuns(it.currentBlock());
        if (line.isEmpty())
            continue;
        if (!runs.isEmpty())
            Append(runs, QStringLiteral("\n"), false);
        for (const TextRun& run : line)
            Append(runs, run.text, run.superscript);
    }
    return runs;
}

QString TooLong() {
    return Tr("Строк больше, чем вмещает лист Excel (%1).").arg(kMaxRows);
}

} // namespace

QString XlsxTempPath(const QString& name) {
    QString base = name;
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QCoreApplication::applicationName();
    return QDir(QDir::tempPath())
        .filePath(base + u'-' +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                  QStringLiteral(".xlsx"));
}

bool WriteListXlsx(CxSQL* sql, const CxListQuery& query, const QString& sheetName,
                   const QString& path, CvProgress* progress, QString* error) {
    Workbook book(path);
    if (!book.Open(sheetName, error))
        return false;
    book.KeepFirstRow();
    // Rows of the folders below come with their folder, a text column.
    QList<CxColumnData> columns = query.columns;
    if (query.deep) {
        CxColumnData folder;
        folder.caption = CxSQLListModel::FolderColumnCaption();
        folder.flags = FF_TEXT;
        columns << folder;
    }
    for (int c = 0; c < columns.size(); ++c)
        book.Text(0, c, columns[c].caption, book.Header());
    if (progress)
        progress->BeginProgress(sheetName, -1);
    int row = 1;
    bool tooLong = false;
    CxSQLError sqlError;
    const bool read = query.ReadAll(
        sql,
        [&](const QStringList& texts) {
            if (row >= kMaxRows) {
                tooLong = true;
                return false;
            }
            for (int c = 0; c < texts.size() && c < columns.size(); ++c) {
                const QString& text = texts[c];
                const quint32 flags = columns[c].flags;
                if (text.isEmpty())
                    continue;
                if (flags & FF_DATE) {
                    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
                    if (date.isValid()) {
                        book.Date(row, c, date, text);
                        continue;
                    }
                } else if ((flags & (FF_INT | FF_REAL)) && !(flags & FF_TEXT)) {
                    bool ok = false;
                    const double value = text.toDouble(&ok);
                    if (ok) {
                        book.Number(row, c, value, text);
                        continue;
                    }
                }
                book.Text(row, c, text);
            }
            ++row;
            // A look after the first row and then every kProgressRows rows.
            const int written = row - 1;
            if (progress && written % kProgressRows == 1) {
                progress->Step(Tr("Записано строк: %1").arg(written),
                               written == 1 ? 1 : kProgressRows);
                if (progress->IsCancelled())
                    return false;
            }
            return true;
        },
        kListPage, &sqlError);
    if (progress)
        progress->EndProgress();
    if (!read) {
        // A stop ends the statement under way: its failure is the stop.
        if (tooLong)
            *error = TooLong();
        else if (!Cancelled(progress, error))
            *error = sqlError.isSet()
                         ? Tr("Не удалось прочитать строки списка: %1").arg(sqlError.text)
                         : Tr("Не удалось прочитать строки списка.");
        return false;
    }
    return book.Close(error);
}

namespace {
// A table whose cells hold tables of their own (a page that lays charts out
// in a table, one row per point) is a frame for what it holds, not data.
bool HoldsTables(QTextTable* table) {
    for (QTextFrame* child : table->childFrames())
        if (qobject_cast<QTextTable*>(child))
            return true;
    return false;
}

// Writes a page's tables and the texts between them into a sheet, in page
// order, one below the other.
class HtmlSheetWriter {
public:
    HtmlSheetWriter(Workbook& book, CvProgress* progress, QString* error)
        : m_book(book), m_progress(progress), m_error(error) {}

    // A piece of the page; one that continues goes on with the table the
    // piece before it ended with.
    bool WritePiece(const QTextDocument& piece, bool continues) {
        m_continues = continues;
        return WriteItems(piece.rootFrame()->begin());
    }
    int Rows() const { return m_row; }

    // What lies between begin and the end of its frame.
    bool WriteItems(QTextFrame::iterator it) {
        for (; !it.atEnd(); ++it) {
            if (QTextTable* table = qobject_cast<QTextTable*>(it.currentFrame())) {
                if (!(HoldsTables(table) ? WriteCells(table) : WriteTable(table)))
                    return false;
                m_continues = false;
            } else if (it.currentBlock().isValid()) {
                // A line a row: a heading's <br> parts stay apart.
                const QTextBlock block = it.currentBlock();
                const bool bold = block.blockFormat().headingLevel() > 0 ||
                                  AllFragments(block, [](const QTextCharFormat& f) {
                                      return f.fontWeight() >= QFont::Bold;
                                  });
                const bool italic =
                    AllFragments(block, [](const QTextCharFormat& f) { return f.fontItalic(); });
                for (const TextRuns& line : Lines(BlockRuns(block))) {
                    if (m_row >= kMaxRows) {
                        *m_error = TooLong();
                        return false;
                    }
                    m_book.Heading(m_row++, line, bold, italic);
                    m_gap = false;
                }
            }
        }
        return true;
    }

private:
    bool WriteCells(QTextTable* table) {
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c && !WriteItems(cell.begin()))
                    return false;
            }
        return true;
    }

    bool WriteTable(QTextTable* table) {
        // The rows that go on with a table go on from its last row, under
        // the captions it began with.
        const bool continues = std::exchange(m_continues, false);
        if (continues && m_gap)
            --m_row;
        if (m_row + table->rows() > kMaxRows) {
            *m_error = TooLong();
            return false;
        }
        const int headerRows = !continues || m_inHeader ? HeaderRows(table) : 0;
        m_inHeader = headerRows == table->rows();
        int written = 0;
        for (int r = 0; r < table->rows(); ++r) {
            // A chart's rows that hold only its bars go with the bars.
            const bool skip = r >= headerRows && OnlyBars(table, r);
            for (int c = 0; c < table->columns() && !skip; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    WriteCell(table, cell, m_row + written, r < headerRows);
            }
            if (!skip)
                ++written;
            if (++m_sinceStep == kProgressRows) {
                m_sinceStep = 0;
                if (m_progress)
                    m_progress->Step(QString(), 0);
                if (Cancelled(m_progress, m_error))
                    return false;
            }
        }
        m_row += written + 1;
        m_gap = true;
        return true;
    }

    // A header cell is a boxed caption, whatever it reads; in the body a
    // bold cell is a row label or a total, and its figures stay figures.
    void WriteCell(const QTextTable* table, const QTextTableCell& cell, int row, bool header) {
        const TextRuns runs = CellRuns(cell);
        const QString text = PlainText(runs);
        const bool bold = IsBold(table, cell);
        if (!header && IsDrawing(text))
            return;
        const int col = cell.column();
        const int indent = header ? 0 : Indent(cell);
        lxw_format* format = header ? m_book.Header() : m_book.TextFormat(bold, text, indent);
        if (cell.rowSpan() > 1 || cell.columnSpan() > 1) {
            const int lastRow = row + cell.rowSpan() - 1;
            const int lastCol = col + cell.columnSpan() - 1;
            if (HasSuperscript(runs))
                m_book.MergeRich(row, col, lastRow, lastCol, runs, format, bold);
            else
                m_book.Merge(row, col, lastRow, lastCol, text, format);
        } else if (runs.size() == 1 && runs.first().superscript && !header) {
            // A note's mark alone in its cell: a text of one piece is no rich
            // text, so the cell's own font is raised.
            m_book.Text(row, col, text,
                        m_book.Format({.bold = bold, .label = bold, .raised = true}));
        } else if (HasSuperscript(runs)) {
            m_book.Rich(row, col, runs, format, bold);
        } else if (header) {
            m_book.Text(row, col, text, format);
        } else {
            m_book.Guess(row, col, text, bold, indent);
        }
    }

    // A row label's level: the page sets it apart by its left padding, a
    // level every 20 pixels; the sheet indents it as many steps.
    static int Indent(const QTextTableCell& cell) {
        const double padding = cell.format().toTableCellFormat().leftPadding();
        return qBound(0, qRound(padding / kIndentPixels), kMaxIndent);
    }

    // Whether every fragment of text in the block has a format `is` says.
    static bool AllFragments(const QTextBlock& block,
                             const std::function<bool(const QTextCharFormat&)>& is) {
        bool any = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().trimmed().isEmpty())
                continue;
            if (!is(fragment.charFormat()))
                return false;
            any = true;
        }
        return any;
    }

    // The rows at the top that hold bold captions (empty rows among them
    // too): below them the body begins, at a row with a plain cell or at a
    // totals row, a bold label in the first column and bold figures beside
    // it (the trainings report starts each block with one, right under the
    // captions). Captions over figures ("1.2020", a month) stand over an
    // empty corner or one spanned from above.
    static int HeaderRows(QTextTable* table) {
        int rows = 0;
        for (int r = 0; r < table->rows(); ++r) {
            bool label = false;
            bool figures = false;
            bool captions = false;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QString text = PlainText(CellRuns(cell));
                if (text.isEmpty() || IsDrawing(text))
                    continue;
                if (!IsBold(table, cell))
                    return rows;
                const bool figure = ReadFigure(text).has_value();
                label = label || (c == 0 && !figure);
                figures = figures || figure;
                captions = true;
            }
            if (label && figures)
                return rows;
            if (captions)
                rows = r + 1;
        }
        return rows;
    }

    // A row of a chart's bars and empty cells, none of them spanning rows.
    static bool OnlyBars(QTextTable* table, int r) {
        bool bar = false;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.rowSpan() > 1)
                return false;
            if (cell.column() != c)
                continue;
            const QString text = PlainText(CellRuns(cell));
            if (IsDrawing(text))
                bar = true;
            else if (!text.isEmpty())
                return false;
        }
        return bar;
    }

    // A page's <th> and <b> read back as bold text: the font of the cell's
    // first character, or of the cell itself when its first line is empty
    // (what a cursor at its start reads, without the layout of the line a
    // cursor makes, which took as long as the rest of the cell's reading).
    static bool IsBold(const QTextTable* table, const QTextTableCell& cell) {
        const QTextBlock block = table->document()->findBlock(cell.firstPosition());
        const bool atText = block.position() == cell.firstPosition() && block.length() > 1;
        const QTextCharFormat format =
            atText ? block.begin().fragment().charFormat() : cell.format();
        return format.fontWeight() >= QFont::Bold;
    }

    // A chart's bar is a row of cells filled with "######", so that it
    // prints without backgrounds too: a drawing, not data.
    static bool IsDrawing(const QString& text) {
        return !text.isEmpty() && text.count(u'#') == text.size();
    }

    Workbook& m_book;
    CvProgress* m_progress;
    QString* m_error;
    int m_row = 0;
    int m_sinceStep = 0;
    bool m_continues = false; // the next table goes on with the last one
    bool m_gap = false;       // the last row is the empty one after a table
    bool m_inHeader = false;  // the last table's rows were all captions
};

// The threads that read the page's next pieces beside the writer's own: the
// window's thread and the writer's keep a processor each, and no more are
// started than the writer keeps up with. None on a machine of two
// processors: the writer reads each piece itself, as it is to be written.
int PieceReaders() {
    return qBound(0, QThread::idealThreadCount() - 2, kMaxPieceReaders);
}

// A piece of a page as a document, handed to the writer's thread, which
// writes it and deletes it.
std::unique_ptr<QTextDocument> ReadPiece(const QString& html, QThread* writer) {
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    document->moveToThread(writer);
    return document;
}

// The page's pieces to the sheet; `rows` and `chars` are the page's.
bool WritePieces(CxPagePieces& pieces, qsizetype rows, qsizetype chars, const QString& sheetName,
                 const QString& path, CvProgress* progress, QString* error) {
    if (rows > kMaxRows) {
        *error = Tr("Отчет не помещается на лист Excel: в нем больше строк, чем вмещает лист "
                    "(%1). Сформируйте его за меньший период или по меньшему числу пунктов.")
                     .arg(kMaxRows);
        return false;
    }
    Workbook book(path);
    if (!book.Open(sheetName, error))
        return false;
    book.PrintAcross();
    const qsizetype units = chars / kProgressChars + 1;
    if (progress)
        progress->BeginProgress(sheetName, int(units));
    // The page is read a piece at a time, each as a document of its own:
    // the whole page read at once would take many times its size. Reading
    // a piece's HTML into its document takes most of the time, so the next
    // pieces are read on threads of their own while the writer writes the
    // one before, and written in page order; only those few are held.
    HtmlSheetWriter writer(book, progress, error);
    QThread* const writerThread = QThread::currentThread();
    struct Ahead {
        bool continues;
        qsizetype position; // how far into the page the piece reaches
        std::future<std::unique_ptr<QTextDocument>> document;
    };
    std::deque<Ahead> ahead;
    const int readers = PieceReaders();
    const std::launch reading = readers > 0 ? std::launch::async : std::launch::deferred;
    const size_t held = size_t(qMax(1, readers));
    CxPagePieces::Piece piece;
    qsizetype shown = 0;
    bool ok = true;
    bool more = true;
    while (ok) {
        while (more && ahead.size() < held) {
            more = pieces.Next(&piece);
            if (more)
                ahead.push_back(
                    {piece.continues, pieces.Position(),
                     std::async(reading, ReadPiece, std::move(piece.html), writerThread)});
        }
        if (ahead.empty())
            break;
        Ahead next = std::move(ahead.front());
        ahead.pop_front();
        const std::unique_ptr<QTextDocument> document = next.document.get();
        ok = writer.WritePiece(*document, next.continues);
        if (ok && progress) {
            const qsizetype reached = next.position / kProgressChars;
            progress->Step(Tr("Записано строк: %1").arg(writer.Rows()), int(reached - shown));
            shown = reached;
            ok = !Cancelled(progress, error);
        }
    }
    if (ok && pieces.Failed()) {
        *error = Tr("Не удалось прочитать страницу отчета: %1").arg(pieces.Error());
        ok = false;
    }
    if (progress)
        progress->EndProgress();
    return ok && book.Close(error);
}
} // namespace

bool WriteHtmlXlsx(const QString& html, const QString& sheetName, const QString& path,
                   CvProgress* progress, QString* error, int pieceRows) {
    CxPagePieces pieces(html, pieceRows);
    return WritePieces(pieces, CxPagePieces::CountRows(html), html.size(), sheetName, path,
                       progress, error);
}

bool WriteHtmlFileXlsx(const QString& pagePath, const QString& sheetName, const QString& path,
                       CvProgress* progress, QString* error, int pieceRows, qint64 readBytes) {
    QFile page(pagePath);
    const auto unread = [&page, error] {
        *error = Tr("Не удалось прочитать страницу отчета: %1").arg(page.errorString());
        return false;
    };
    if (!page.open(QIODevice::ReadOnly))
        return unread();
    // The rows and the length first, a part at a time: a page with more
    // rows than a sheet holds is refused before anything is written.
    qsizetype rows = 0;
    qsizetype chars = 0;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text;
    while (!page.atEnd()) {
        const QByteArray bytes = page.read(readBytes);
        if (bytes.isEmpty())
            return unread();
        text += decoder.decode(bytes);
        // A row's start tag is never cut: the part counted ends after a tag.
        const qsizetype counted = page.atEnd() ? text.size() : text.lastIndexOf(u'>') + 1;
        rows += CxPagePieces::CountRows(text.left(counted));
        chars += counted;
        text.remove(0, counted);
    }
    if (!page.seek(0))
        return unread();
    CxPagePieces pieces(&page, pieceRows, readBytes);
    return WritePieces(pieces, rows, chars, sheetName, path, progress, error);
}
