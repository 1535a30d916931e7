// The spreadsheet reader on hand-made files, each showing one rule, and on
// broken texts (file → cells or error code); then a stencil that LibreOffice
// Calc filled and saved, read back.
#include "diary/excel/excel_xml.h"
#include "diary/excel/stencil_layout.h"

#include <QDir>
#include <QTest>

namespace {
// The fixtures folder comes from a build-time macro, so the tests read their files from wherever
// the build places them.
const QString kFixtures = QStringLiteral(KELDA_EXCEL_FIXTURES);

// One expected cell: its 0-based row and column, its 0-based worksheet, and the exact text the
// reader must hold there.
struct Cell {
    int row, column, sheet;
    QString text;
};
using Cells = QList<Cell>;

// Loads "file:<fixture>" from the fixtures, any other source as the file's
// text itself.
bool LoadSource(CExcelXML& reader, const QString& source, QString* error) {
    // mid(5) drops the five characters of "file:", so "file:bom.xml" loads bom.xml from the
    // fixtures; any other source is parsed as UTF-8 text with no file at all.
    if (source.startsWith(QLatin1String("file:")))
        return reader.Load(QDir(kFixtures).filePath(source.mid(5)), error);
    return reader.LoadData(source.toUtf8(), error);
}

// All openings come first and then all closings, so Nested("<a>", "</a>", 2) gives
// "<a><a></a></a>" and the nesting depth equals depth.
QString Nested(const char* open, const char* close, int depth) {
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QLatin1String(open);
    for (int i = 0; i < depth; ++i)
        text += QLatin1String(close);
    return text;
}
} // namespace

// QFETCH and addColumn need Cells registered as a metatype before a whole list can travel as one
// column of test data.
Q_DECLARE_METATYPE(Cells)

class TestExcelXML : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void shownText_data();
    void shownText();
    void lastRowAndSignature();
    void mergedDownInCalc();
    void unreadableFile();
    void filledByCalc();
    void limitsAndStop();
};

void TestExcelXML::reads_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<Cells>("cells"); // every cell the reader must hold, no more
    QTest::addColumn<int>("error");   // 0: the load succeeds
    QTest::addColumn<QString>("detail");

    QTest::newRow("rich text") << "file:rich_text.xml"
                               << Cells{{0, 0, 0, "Материалы"},
                                        {0, 1, 0, "Красный жирный курсив и черта"},
                                        {0, 2, 0, "plain"}}
                               << 0 << "";
    QTest::newRow("cell comments stay out of cells")
        << "file:cell_comment.xml" << Cells{{0, 0, 0, "АБВ0190Ч"}, {0, 1, 0, ""}, {0, 2, 0, "3"}}
        << 0 << "";
    // Each listed cell must exist and no others, because reads() also compares the cell count; the
    // cells a merge covers are not in the list.
    QTest::newRow("merged cells") << "file:merged.xml"
                                  << Cells{{0, 0, 0, ""},    {0, 1, 0, "B-C"}, {0, 3, 0, "D"},
                                           {0, 4, 0, "E-G"}, {0, 7, 0, "H"},   {1, 0, 0, "A2"},
                                           {1, 7, 0, "H2"}}
                                  << 0 << "";
    // Calc writes the cell after one a merge from above covers without its
    // index: it must not take the covered column.
    QTest::newRow("cells merged down keep the later cells in their columns")
        << "<Workbook><Worksheet><Table><Row><Cell ss:MergeDown=\"2\"><Data>A1</Data></Cell>"
           "<Cell ss:MergeAcross=\"1\" ss:MergeDown=\"1\"><Data>B1</Data></Cell><Cell><Data>D1"
           "</Data></Cell></Row><Row><Cell><Data>D2</Data></Cell><Cell><Data>E2</Data></Cell>"
           "</Row><Row><Cell><Data>B3</Data></Cell></Row><Row><Cell><Data>A4</Data></Cell></Row>"
           "</Table></Worksheet><Worksheet><Table><Row><Cell><Data>A1</Data></Cell></Row>"
           "</Table></Worksheet></Workbook>"
        << Cells{{0, 0, 0, "A1"}, {0, 1, 0, "B1"}, {0, 3, 0, "D1"}, {1, 3, 0, "D2"},
                 {1, 4, 0, "E2"}, {2, 1, 0, "B3"}, {3, 0, 0, "A4"}, {0, 0, 1, "A1"}}
        << 0 << "";
    // Column 255 is the last the Excel 2003 format allows, the same as
    // StencilLayout::kLastMaterialColumn, so a cell there must still be kept.
    QTest::newRow("index gaps and a second sheet")
        << "file:index_gaps.xml" << Cells{{0, 0, 0, "r0"},   {2, 2, 0, "2"},
                                          {2, 3, 0, "3"},    {9, 255, 0, "last column"},
                                          {10, 0, 0, "r10"}, {1, 1, 1, "second sheet"}}
        << 0 << "";
    // Expected texts show the decoding is done once only: an encoded "&lt;" comes out as the
    // literal "&lt;", and unknown names, &#0;, a lone surrogate and an "&amp" without its
    // semicolon stay as written.
    QTest::newRow("entities decoded once")
        << "file:entities.xml"
        << Cells{{0, 0, 0, "Шприц & игла <2 мл> \"А\" 'Б'"},
                 {0, 1, 0, "&lt; stays as typed"},
                 {0, 2, 0, QString::fromUtf8("АБ\U00010348\nnext line")},
                 {0, 3, 0, QString::fromUtf8("«x»\u00a0&unknown; &#0; &#xD800; &amp")}}
        << 0 << "";
    QTest::newRow("byte-order mark") << "file:bom.xml" << Cells{{0, 0, 0, "{HdrStart}"}} << 0 << "";
    QTest::newRow("CRLF line ends")
        << "file:crlf.xml" << Cells{{0, 0, 0, "first\nsecond"}, {0, 1, 0, "7"}} << 0 << "";
    QTest::newRow("ss prefixes, names with _ . -")
        << "file:prefixed.xml" << Cells{{2, 1, 0, "prefixed"}} << 0 << "";
    // The detail is the text after the "<" that opens the comment, cut short and ending in "…";
    // CDATA and DOCTYPE rows below fail with the same code.
    QTest::newRow("XML comment") << "file:xml_comment.xml" << Cells{} << 18911
                                 << "!-- a comment that spreadsheet programs never write -->\n "
                                    "  <…";

    // Empty input is no error: the load succeeds and holds no cells.
    QTest::newRow("empty file") << "" << Cells{} << 0 << "";
    QTest::newRow("declarations only")
        << "<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        << Cells{} << 0 << "";
    // Reading stops at the root's end tag, so the unclosed "<junk" after it never fails the load.
    QTest::newRow("text after the root is not read")
        << "<Workbook><Worksheet><Table><Row><Cell><Data>a</Data></Cell></Row></Table>"
           "</Worksheet></Workbook> trailing <junk"
        << Cells{{0, 0, 0, "a"}} << 0 << "";
    // A Data outside any Cell is dropped, and two Data elements in one cell are joined into "ab";
    // the outer xml element does not hide the Workbook inside it.
    QTest::newRow("xml wrapper, data outside cells, repeated data")
        << "<xml><Workbook><Worksheet><Data>loose</Data><Table><Row><Cell><Data>a</Data>"
           "<Data>b</Data></Cell></Row></Table></Worksheet></Workbook></xml>"
        << Cells{{0, 0, 0, "ab"}} << 0 << "";
    // Of the two ss:Index attributes the later one, "4", counts, which puts the cell at 0-based
    // column 3; a bare name such as flag, with no value, is accepted.
    QTest::newRow("the last of repeated attributes, among many")
        << "<Workbook><Worksheet><Table><Row><Cell a0='' a1='' a2='' a3='' a4='' a5='' a6='' "
           "a7='' a8='' ss:Index='2' a9='' ss:Index=\"4\" flag><Data>x</Data></Cell></Row>"
           "</Table></Worksheet></Workbook>"
        << Cells{{0, 3, 0, "x"}} << 0 << "";
    // Depth 200 passes while depth 100000 at the end of this table fails, so the reader has a
    // nesting limit somewhere between the two.
    QTest::newRow("deep but allowed") << Nested("<a>", "</a>", 200) << Cells{} << 0 << "";

    QTest::newRow("unquoted attribute")
        << "<Workbook><Worksheet ss:Name=Лист1></Worksheet></Workbook>" << Cells{} << 18910
        << "Ожидается символ ' или \"";
    // The detail is the stray end tag's name upper-cased ("CELL"), in the same way as "ROW" and
    // "A" in the rows below.
    QTest::newRow("mismatched end tag")
        << "<Workbook><Row></Cell></Workbook>" << Cells{} << 18909 << "CELL";
    QTest::newRow("end tag first") << "</Workbook>" << Cells{} << 18909 << "</Workbook>";
    QTest::newRow("text before the root") << "hello<Workbook/>" << Cells{} << 18907 << "";
    QTest::newRow("ends inside an element") << "<Workbook><Worksheet>" << Cells{} << 18908 << "";
    QTest::newRow("ends inside a value") << "<Workbook a=\"x" << Cells{} << 18908 << "";
    QTest::newRow("end tag not closed") << "<Workbook></Workbook x>" << Cells{} << 18910 << "";
    QTest::newRow("CDATA") << "<Workbook><Data><![CDATA[x]]></Data></Workbook>" << Cells{} << 18911
                           << "![CDATA[x]]></Data></Workbook>";
    QTest::newRow("document type")
        << "<!DOCTYPE Workbook><Workbook/>" << Cells{} << 18911 << "!DOCTYPE Workbook><Workbook/>";
    // 1048577 is one past the largest ss:Index that passes, and a negative cell index below fails
    // with the same code; each detail names the element that held the index.
    QTest::newRow("row beyond the format")
        << "<Workbook><Worksheet><Table><Row ss:Index=\"1048577\"/></Table></Worksheet>"
           "</Workbook>"
        << Cells{} << 18913 << "ROW";
    QTest::newRow("negative cell index")
        << "<Workbook><Worksheet><Table><Row><Cell ss:Index=\"-3\"/></Row></Table></Worksheet>"
           "</Workbook>"
        << Cells{} << 18913 << "CELL";
    // Nested input this deep must fail with an error rather than crash; the detail is the element
    // name upper-cased.
    QTest::newRow("hostile nesting") << Nested("<a>", "</a>", 100000) << Cells{} << 18913 << "A";
}

// A failing row must leave exactly one recorded error, and its message must match
// GetErrorText(true); a passing row must leave none, and then hold exactly the listed cells.
void TestExcelXML::reads() {
    QFETCH(QString, source);
    QFETCH(Cells, cells);
    QFETCH(int, error);
    QFETCH(QString, detail);

    CExcelXML reader;
    QString message;
    const bool ok = LoadSource(reader, source, &message);
    if (error == 0) {
        QVERIFY2(ok, qPrintable(message));
        QVERIFY(reader.GetErrors().isEmpty());
    } else {
        QVERIFY(!ok);
        QCOMPARE(reader.GetErrors().size(), 1);
        QCOMPARE(int(reader.GetErrors().first().code), error);
        QCOMPARE(reader.GetErrors().first().detail, detail);
        // The message starts with the code and carries the detail.
        QVERIFY2(message.startsWith(QStringLiteral("(%1) ").arg(error)), qPrintable(message));
        if (!detail.isEmpty())
            QVERIFY(message.endsWith(u'\n' + detail));
        QCOMPARE(reader.GetErrorText(true), message);
        // After GetErrorText(true) the error list is empty again, so the true argument clears what
        // it reports.
        QVERIFY(reader.GetErrors().isEmpty());
        return;
    }
    for (const Cell& c : cells) {
        const QString* text = reader.GetCellText(c.row, c.column, c.sheet);
        QVERIFY2(
            text,
            qPrintable(QStringLiteral("no cell %1,%2,%3").arg(c.row).arg(c.column).arg(c.sheet)));
        QCOMPARE(*text, c.text);
        // An empty cell such as the one in "cell comments stay out of cells" must still be a
        // non-null empty string, so callers can tell it from an absent cell, which returns a null
        // pointer.
        QVERIFY(!text->isNull());
    }
    // Comparing the count makes the list complete: any cell the reader kept beyond the listed ones
    // fails the row.
    QCOMPARE(reader.GetCellCount(), int(cells.size()));
}

// What a cell shows the worker: a date or time by its style's number format
// (Calc writes named formats and format codes), a truth value in words, a
// number with the user's decimal separator; the stored text stays as it is.
void TestExcelXML::shownText_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("format"); // none: the cell has no style
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // A String cell is shown exactly as stored, even when its text looks like a time.
    QTest::newRow("text") << "String"
                          << ""
                          << "14:30"
                          << "14:30";
    // The dates 1899-12-30 and 1899-12-31 carry times alone here; only the time part is shown,
    // with or without seconds depending on the named format.
    QTest::newRow("time, long") << "DateTime"
                                << "Long Time"
                                << "1899-12-31T14:30:00.000"
                                << "14:30:00";
    QTest::newRow("time, short") << "DateTime"
                                 << "Short Time"
                                 << "1899-12-30T09:05:00.000"
                                 << "9:05";
    QTest::newRow("date, short") << "DateTime"
                                 << "Short Date"
                                 << "2024-03-05T00:00:00.000"
                                 << "05.03.2024";
    QTest::newRow("date without a style") << "DateTime"
                                          << ""
                                          << "2024-03-05T00:00:00.000"
                                          << "05.03.2024";
    // Without a style the reader still shows a time on such a base day as its time alone, while
    // the 2024 date in the row above shows as a date.
    QTest::newRow("time without a style") << "DateTime"
                                          << ""
                                          << "1899-12-31T14:30:00.000"
                                          << "14:30";
    QTest::newRow("date and time, general") << "DateTime"
                                            << "General Date"
                                            << "2024-03-05T10:00:00.000"
                                            << "05.03.2024 10:00";
    QTest::newRow("a code of date") << "DateTime"
                                    << "DD/MM/YY"
                                    << "2028-02-21T00:00:00.000"
                                    << "21/02/28";
    QTest::newRow("a code of time, minutes after hours") << "DateTime"
                                                         << "HH:MM"
                                                         << "1899-12-31T14:30:00.000"
                                                         << "14:30";
    // The bracketed language prefix is honoured, the month comes out in words in the genitive
    // case, and the quoted " г." is copied literally after the &quot; entities are decoded.
    QTest::newRow("month in words, a language given") << "DateTime"
                                                      << "[$-419]D MMMM YYYY&quot; г.&quot;"
                                                      << "2024-03-05T00:00:00.000"
                                                      << "5 марта 2024 г.";
    // With elapsed-hours brackets this value still shows "14:30", the same as plain "HH:MM".
    QTest::newRow("elapsed hours") << "DateTime"
                                   << "[HH]:MM"
                                   << "1899-12-31T14:30:00.000"
                                   << "14:30";
    QTest::newRow("true") << "Boolean"
                          << ""
                          << "1"
                          << "ИСТИНА";
    QTest::newRow("false") << "Boolean"
                           << ""
                           << "0"
                           << "ЛОЖЬ";
}

void TestExcelXML::shownText() {
    QFETCH(QString, type);
    QFETCH(QString, format);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // With an empty format no Styles element is written and the cell has no StyleID, which gives
    // the "without a style" rows their case.
    const QString styles =
        format.isEmpty() ? QString()
                         : QStringLiteral("<Styles><Style ss:ID=\"Default\"/><Style ss:ID=\"ce1\">"
                                          "<NumberFormat ss:Format=\"%1\"/></Style></Styles>")
                               .arg(format);
    CExcelXML reader;
    QString error;
    QVERIFY2(
        reader.LoadData(
            QStringLiteral("<Workbook>%1<ss:Worksheet><Table><Row><Cell%2><Data "
                           "ss:Type=\"%3\">%4</Data></Cell></Row></Table>"
                           "</ss:Worksheet></Workbook>")
                .arg(styles, format.isEmpty() ? QString() : QStringLiteral(" ss:StyleID=\"ce1\""),
                     type, stored)
                .toUtf8(),
            &error),
        qPrintable(error));
    // Formatting touches only the shown text: GetCellText still returns the stored value, such as
    // the ISO date text.
    QCOMPARE(*reader.GetCellText(0, 0, 0), stored);
    QCOMPARE(reader.GetShownText(0, 0, 0), shown);
    // Asking for the shown text of a cell that does not exist gives an empty string, not a
    // failure.
    QCOMPARE(reader.GetShownText(0, 1, 0), QString());
}

// index_gaps.xml yields last rows of 10 and 1 for its two sheets; sheet 2, which holds no cells,
// gives 0 rather than -1, unlike GetLastFilledRow.
void TestExcelXML::lastRowAndSignature() {
    CExcelXML reader;
    QVERIFY(reader.Load(QDir(kFixtures).filePath("index_gaps.xml")));
    QCOMPARE(reader.GetLastRow(0), 10);
    QCOMPARE(reader.GetLastRow(1), 1);
    QCOMPARE(reader.GetLastRow(2), 0);
    QVERIFY(!reader.GetCellText(1, 0, 0)); // the empty Row makes no cell
    QCOMPARE(StencilLayout::FindSignatureRow(reader), -1);

    CExcelXML moved; // a signature pushed down by rows the user inserted
    // ss:Index="7" puts the row at 0-based row 6, and startsWith also accepts text that follows
    // the signature in the same cell.
    QVERIFY(moved.LoadData("<Workbook><Worksheet><Table><Row ss:Index=\"7\"><Cell>"
                           "<Data>{HdrStart} moved</Data></Cell></Row><Row><Cell/></Row>"
                           "</Table></Worksheet></Workbook>"));
    QCOMPARE(StencilLayout::FindSignatureRow(moved), 6);
}

// Cells merged down in Calc, each over two rows: the number column, a count
// and a client code. Calc writes the cell after a covered one without its
// index and counts its indexes without the covered columns; every value
// keeps the column it was typed in, and the merges are listed.
void TestExcelXML::mergedDownInCalc() {
    // The six typed rows start at 0-based row 11 and cover columns 0 to 5; an absent cell becomes
    // an empty field, so "1|АБВ0190Ч|1|||" has three empty cells at its end.
    CExcelXML reader;
    QVERIFY(reader.Load(QDir(kFixtures).filePath("layout_merged.xml")));
    const QStringList typed = {
        "1|АБВ0190Ч|1|||", "|ГДЕ0285Ж|2|3|1|1", "|ЁЛК0303Ж|5|7||",
        "|АБВ0190Ч||1|2|", "|ЖЗИ1201М|6|||",    "||8||9|",
    };
    for (int r = 0; r < typed.size(); ++r) {
        QStringList row;
        for (int c = 0; c < 6; ++c) {
            const QString* text = reader.GetCellText(11 + r, c, 0);
            row << (text ? *text : QString());
        }
        QCOMPARE(row.join(u'|'), typed[r]);
    }
    QStringList merges;
    for (const CExcelXML::Merge& m : reader.GetMerges(0))
        merges << QStringLiteral("%1,%2 %3x%4").arg(m.row).arg(m.column).arg(m.rows).arg(m.columns);
    QCOMPARE(merges, (QStringList{"11,0 2x1", "13,2 2x1", "15,1 2x1"}));
    QCOMPARE(reader.GetSheetName(0), QStringLiteral("Sheet1"));
    // The count in column 2 is stored as a number while the client code in column 1 is not.
    QVERIFY(reader.IsNumberCell(11, 2, 0));
    QVERIFY(!reader.IsNumberCell(11, 1, 0));
}

void TestExcelXML::unreadableFile() {
    CExcelXML reader;
    QString error;
    // A file that cannot be opened fails the load, and the message names the path; no parse error
    // is recorded and no cells are kept.
    QVERIFY(!reader.Load(QDir(kFixtures).filePath("no such file.xml"), &error));
    QVERIFY(error.contains(QLatin1String("no such file.xml")));
    QVERIFY(reader.GetErrors().isEmpty()); // not a parse error
    QCOMPARE(reader.GetCellCount(), 0);
}

// The stencil that test_xml_stencil compares with the writer's text, filled
// and saved by LibreOffice Calc through fixtures/fill_stencil.py: the cells
// hold what the script typed in, at the places the import reads.
void TestExcelXML::filledByCalc() {
    using namespace StencilLayout;
    CExcelXML sheet;
    QString error;
    QVERIFY2(sheet.Load(QDir(kFixtures).filePath("stencil_filled_by_calc.xml"), &error),
             qPrintable(error));
    // The signature is searched for, not assumed, so the checks below hold however many dictionary
    // rows Calc kept above the header.
    const int r = FindSignatureRow(sheet);
    QCOMPARE(r, 5); // five dictionary rows above the header
    auto text = [&](int row, int column) {
        const QString* t = sheet.GetCellText(row, column, 0);
        return t ? *t : QStringLiteral("<none>");
    };
    // The date is a DateTime whose stored text continues with a time part, so only its first ten
    // characters, the ISO date, are compared.
    QCOMPARE(text(r + kDateRow, kDateColumn).left(10), QStringLiteral("2024-03-05"));
    QCOMPARE(text(r + kWorkPlaceRow, kWorkPlaceColumn), QStringLiteral("Пункт «Центр»"));
    QCOMPARE(text(r + kWorker1Row, kWorker1Column), QStringLiteral("Иванова А. & Ко"));
    QCOMPARE(text(r + kWorker2Row, kWorker2Column), QStringLiteral("Петров Б."));
    QCOMPARE(text(r + kWorker3Row, kWorker3Column), QString()); // left empty
    QCOMPARE(text(r + kProjectRow, kProjectColumn), QStringLiteral("Проект «Альфа»"));
    QCOMPARE(text(r + kCommentRow, kCommentColumn), QStringLiteral("Выезд <вечер>"));

    // The two consultation entries have the form StencilLayout::ConsultationEntry builds, the
    // material's name, ":" and the flag's text, and the import looks picked names up among entries
    // of this kind.
    const QStringList materials = {
        "Шприц 2 мл & игла",
        "Консультация:Предоставлена консультация/ тестирование (внутри проекта)",
        "Консультация:Получил консультацию/ прошёл тестирование (по направлению)",
        "Буклет <Здоровье>"};
    for (int i = 0; i < materials.size(); ++i)
        QCOMPARE(text(r + kMaterialsRow, kFirstMaterialColumn + i), materials.at(i));
    // The last column the stencil offers is read like the others.
    QCOMPARE(text(r + kMaterialsRow, kLastMaterialColumn), QStringLiteral("Презерватив"));

    // offset counts from kFirstClientRow, so with r = 5 the first client row is 0-based row 5 + 9
    // = 14.
    struct Row {
        int offset;
        const char* code;
        QList<std::pair<int, const char*>> counts; // column, count
    };
    const Row rows[] = {
        {0, "АБВ0190Ч", {{2, "10"}, {3, "1"}, {kLastMaterialColumn, "4"}}},
        {1, "ГДЕ0285Ж", {{2, "5"}, {4, "1"}, {5, "2"}}},
        {3, "ЖЗИ1201М", {{2, "3"}}}, // a row left empty above it
    };
    for (const Row& row : rows) {
        const int at = r + kFirstClientRow + row.offset;
        QCOMPARE(text(at, kClientCodeColumn), QString::fromUtf8(row.code));
        for (const auto& [column, count] : row.counts)
            QCOMPARE(text(at, column), QString::fromLatin1(count));
    }
    QCOMPARE(text(r + kFirstClientRow + 2, kClientCodeColumn), QString());
    // Calc computed the totals and the row numbers from the stencil's formulas.
    QCOMPARE(text(r + kTotalsRow, kClientCodeColumn), QStringLiteral("3"));
    QCOMPARE(text(r + kTotalsRow, 2), QStringLiteral("18"));
    QCOMPARE(text(r + kTotalsRow, kLastMaterialColumn), QStringLiteral("4"));
    // The computed cells are known as such; what was typed is not.
    QVERIFY(sheet.IsFormulaCell(r + kTotalsRow, kClientCodeColumn, 0));
    QVERIFY(sheet.IsFormulaCell(r + kTotalsRow, 2, 0));
    QVERIFY(!sheet.IsFormulaCell(r + kTotalsRow, 0, 0));
    QVERIFY(!sheet.IsFormulaCell(r + kFirstClientRow, kClientCodeColumn, 0));
    QVERIFY(!sheet.IsFormulaCell(r + kFirstClientRow, 2, 0));
    QCOMPARE(text(r + kFirstClientRow + 3, 0), QStringLiteral("1"));
    QCOMPARE(text(r + kFirstClientRow + 1, 0), QStringLiteral("2"));
    // The last row reaches at least the last client row, offset 3, so a loop up to GetLastRow sees
    // every client.
    QVERIFY(sheet.GetLastRow(0) >= r + kFirstClientRow + 3);
}

// What a load keeps is bounded: cells right of the column limit are read
// past, a row at the row limit fails the load and says so; a watch stops a
// parse from outside with its own error.
void TestExcelXML::limitsAndStop() {
    // Sheet 0 has a, b and c in row 0 and a blank in row 2; sheet 1 has x in row 1.
    const QByteArray book =
        "<Workbook><Worksheet><Table><Row><Cell><Data>a</Data></Cell><Cell><Data>b</Data></Cell>"
        "<Cell><Data>c</Data></Cell></Row><Row ss:Index=\"3\"><Cell><Data> </Data></Cell></Row>"
        "</Table></Worksheet><Worksheet><Table><Row ss:Index=\"2\"><Cell><Data>x</Data></Cell>"
        "</Row></Table></Worksheet></Workbook>";
    CExcelXML reader;
    // With limits of three rows and two columns, c in column 2 is dropped, leaving a, b, the blank
    // and x: four cells. Row 2 is the last row allowed.
    reader.SetLimits(3, 2);
    QString error;
    QVERIFY2(reader.LoadData(book, &error), qPrintable(error));
    QCOMPARE(reader.GetSheetCount(), 2);
    QCOMPARE(reader.GetCellCount(), 4);
    QVERIFY(!reader.GetCellText(0, 2, 0));
    QCOMPARE(*reader.GetCellText(0, 1, 0), QStringLiteral("b"));
    // A cell of blanks fills no row.
    QCOMPARE(reader.GetLastRow(0), 2);
    QCOMPARE(reader.GetLastFilledRow(0), 0);
    QCOMPARE(reader.GetLastFilledRow(1), 1);
    QCOMPARE(reader.GetLastFilledRow(2), -1);
    QVERIFY(!reader.RowLimitReached());

    CExcelXML small;
    // With only two rows allowed, the blank cell at row 2 goes past the limit, so the load fails
    // and RowLimitReached reports why.
    small.SetLimits(2, 2);
    QVERIFY(!small.LoadData(book, &error));
    QVERIFY(small.RowLimitReached());

    // The stop flag is set before the load begins, so the parse ends at once: XMLERR_STOPPED is
    // the last error and no cells are kept.
    xmlParseWatch watch;
    watch.stop = true;
    CExcelXML stopped;
    stopped.SetWatch(&watch);
    QVERIFY(!stopped.LoadData(book, &error));
    QCOMPARE(stopped.GetErrors().last().code, quint32(XMLERR_STOPPED));
    QCOMPARE(stopped.GetCellCount(), 0);
}

// The tests create no QApplication; the reader and its loads run without one.
QTEST_APPLESS_MAIN(TestExcelXML)
#include "test_excel_xml.moc"
