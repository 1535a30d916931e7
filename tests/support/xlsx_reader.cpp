/*
 * Reads a workbook's first sheet back into an XlsxSheet for tests. ReadZip loads the archive into
 * a map from entry name to bytes by walking the zip central directory, and uses zlib to inflate
 * deflated entries. ReadXlsxSheet then collects the shared strings with their superscript runs,
 * the cell styles from ReadStyles, and the print titles from the workbook. Last, it streams
 * sheet1.xml to fill the cells, column widths, merges and page settings. Each cell starts as a
 * copy of the style its s attribute indexes, and then takes its value.
 */
#include "tests/support/xlsx_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace {
// Reads a little-endian field at a byte offset with no bounds check, so the offset plus the
// field's width must lie inside data.
quint16 U16(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}
quint32 U32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Negative window bits select raw deflate with no zlib header, which is how zip stores entries.
// One Z_FINISH call must end the stream inside a buffer sized from the directory's uncompressed
// size; otherwise the result is empty.
QByteArray Inflate(const QByteArray& packed, qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return QByteArray();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// "B12" -> (11, 1)
QPair<int, int> CellRef(const QString& ref) {
    // Letters form a bijective base-26 column and the digits after them the 1-based row: "AB3"
    // gives col 1*26+2=28, so (2, 27).
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, col - 1};
}
// The looks of the cell styles (cellXfs in order), as cells without values.
QList<XlsxCell> ReadStyles(const QByteArray& xml) {
    // The built-in number formats a writer names by number.
    QHash<int, QString> formats = {{1, "0"},         {2, "0.00"},      {3, "#,##0"},
                                   {4, "#,##0.00"},  {9, "0%"},        {10, "0.00%"},
                                   {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {22, "m/d/yy h:mm"}};
    // One flag per font in document order, so an xf's fontId indexes them directly.
    QList<bool> boldFonts;
    QList<bool> raisedFonts; // superscript
    QList<bool> italicFonts;
    QList<XlsxCell> styles;
    // These flags keep font and xf elements outside fonts and cellXfs (such as those in
    // cellStyleXfs) from being counted.
    bool inFonts = false;
    bool inXfs = false;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        const auto a = r.attributes();
        // Custom formats are added to the built-in ones by id, replacing a built-in entry with the
        // same id.
        if (r.isStartElement() && r.name() == u"numFmt") {
            formats.insert(a.value(QLatin1StringView("numFmtId")).toInt(),
                           a.value(QLatin1StringView("formatCode")).toString());
        } else if (r.name() == u"fonts" || r.name() == u"cellXfs") {
            (r.name() == u"fonts" ? inFonts : inXfs) = r.isStartElement();
        } else if (inFonts && r.isStartElement() && r.name() == u"font") {
            // Every font starts plain, and its b, i and vertAlign children then set the last
            // entry; a b or i without val counts as on, since an empty value is not "0".
            boldFonts << false;
            raisedFonts << false;
            italicFonts << false;
        } else if (inFonts && r.isStartElement() && r.name() == u"i") {
            italicFonts.last() = a.value(QLatin1StringView("val")) != u"0";
        } else if (inFonts && r.isStartElement() && r.name() == u"vertAlign") {
            raisedFonts.last() = a.value(QLatin1StringView("val")) == u"superscript";
        } else if (inFonts && r.isStartElement() && r.name() == u"b") {
            boldFonts.last() = a.value(QLatin1StringView("val")) != u"0";
        } else if (inXfs && r.isStartElement() && r.name() == u"xf") {
            XlsxCell look;
            // Unknown ids fall back through value() to an empty format and false flags.
            look.format = formats.value(a.value(QLatin1StringView("numFmtId")).toInt());
            look.bold = boldFonts.value(a.value(QLatin1StringView("fontId")).toInt());
            look.italic = italicFonts.value(a.value(QLatin1StringView("fontId")).toInt());
            // A cell whose own font is raised: its whole text, once read.
            if (raisedFonts.value(a.value(QLatin1StringView("fontId")).toInt()))
                look.raised = QStringLiteral("*");
            styles << look;
        } else if (inXfs && r.isStartElement() && r.name() == u"alignment") {
            // An alignment is a child of the xf just appended, so it changes the last style.
            styles.last().align = a.value(QLatin1StringView("horizontal")).toString();
            styles.last().wrap = a.value(QLatin1StringView("wrapText")) == u"1";
            styles.last().indent = a.value(QLatin1StringView("indent")).toInt();
        }
    }
    return styles;
}

// The rows the first sheet repeats on its printed pages.
QString PrintTitles(const QByteArray& xml) {
    // The first Print_Titles name wins, and its text such as "Sheet1!$1:$1" keeps only the part
    // after the last '!', giving "$1:$1".
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"definedName" &&
            r.attributes().value(QLatin1StringView("name")) == u"_xlnm.Print_Titles")
            return r.readElementText().section(u'!', -1);
    }
    return QString();
}
} // namespace

QHash<QString, QByteArray> ReadZip(const QString& path) {
    QHash<QString, QByteArray> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // The whole archive is read into memory.
    const QByteArray data = file.readAll();
    // The end of central directory record: the last "PK\5\6".
    const qsizetype end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The record's fixed part is 22 bytes; a shorter tail gives no entries.
    if (end < 0 || end + 22 > data.size())
        return entries;
    // The total entry count sits at offset 10 and the central directory's start at offset 16.
    const int count = U16(data, end + 10);
    qsizetype at = U32(data, end + 16);
    // Each directory header has 46 fixed bytes followed by its name, extra and comment, and the
    // loop stops once a header would run past the data.
    for (int i = 0; i < count && at + 46 <= data.size(); ++i) {
        const quint16 method = U16(data, at + 10);
        const quint32 packedSize = U32(data, at + 20);
        const quint32 size = U32(data, at + 24);
        const quint16 nameLength = U16(data, at + 28);
        const quint16 extraLength = U16(data, at + 30);
        const quint16 commentLength = U16(data, at + 32);
        const quint32 local = U32(data, at + 42);
        const QString name = QString::fromUtf8(data.mid(at + 46, nameLength));
        // Data starts after the 30-byte local header plus the local name and extra lengths, which
        // are read from the local header because they can differ from the directory's.
        const qsizetype start = local + 30 + U16(data, local + 26) + U16(data, local + 28);
        const QByteArray packed = data.mid(start, packedSize);
        // Method 0 is stored as is, and any other method is inflated. A repeated name keeps its
        // last entry.
        entries.insert(name, method == 0 ? packed : Inflate(packed, size));
        at += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

int XlsxSheet::Rows() const {
    // The map is ordered by (row, column), so the last key holds the highest row: a last cell at
    // row 4 gives 5 rows, and no cells give 0.
    return cells.isEmpty() ? 0 : cells.lastKey().first + 1;
}

const XlsxCell* XlsxSheet::Cell(int row, int column) const {
    auto it = cells.constFind({row, column});
    // The pointer stays valid only while cells is unchanged.
    return it == cells.constEnd() ? nullptr : &it.value();
}

QString XlsxSheet::Text(int row, int column) const {
    const XlsxCell* cell = Cell(row, column);
    if (!cell)
        return QString();
    switch (cell->kind) {
    case XlsxCell::Number:
        // Fifteen significant digits print 3.0 as "3" and 0.1 as "0.1" without binary noise.
        return QString::number(cell->number, 'g', 15);
    case XlsxCell::Date:
        return cell->date.toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return cell->text;
    }
}

XlsxSheet ReadXlsxSheet(const QString& path) {
    XlsxSheet sheet;
    const QHash<QString, QByteArray> zip = ReadZip(path);
    const QByteArray xml = zip.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Without the sheet, ok stays false.
    if (xml.isEmpty())
        return sheet;
    QStringList shared;
    QStringList sharedRaised;
    {
        QXmlStreamReader r(zip.value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        QString raised;
        // up is cleared at each run's start and end, so a superscript does not carry into the next
        // run.
        bool up = false; // the run's font is superscript
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"si") {
                current.clear();
                raised.clear();
            } else if (r.isStartElement() && r.name() == u"r") {
                up = false;
            } else if (r.isStartElement() && r.name() == u"vertAlign") {
                up = r.attributes().value(QLatin1StringView("val")) == u"superscript";
            } else if (r.isStartElement() && r.name() == u"t") {
                const QString text = r.readElementText();
                current += text;
                if (up)
                    raised += text;
            } else if (r.isEndElement() && r.name() == u"r") {
                up = false;
            } else if (r.isEndElement() && r.name() == u"si") {
                // A shared string's position in the list is the index that a cell's v gives.
                shared << current;
                sharedRaised << raised;
            }
        }
    }
    const QList<XlsxCell> styles = ReadStyles(zip.value(QStringLiteral("xl/styles.xml")));
    sheet.page.printTitles = PrintTitles(zip.value(QStringLiteral("xl/workbook.xml")));
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"col") {
            const auto a = r.attributes();
            // min and max are a 1-based inclusive range, and each column in it gets the width at a
            // 0-based key.
            for (int c = a.value(QLatin1StringView("min")).toInt();
                 c <= a.value(QLatin1StringView("max")).toInt(); ++c)
                sheet.widths[c - 1] = a.value(QLatin1StringView("width")).toDouble();
        } else if (r.name() == u"pane") {
            // On a frozen pane, ySplit is the number of rows held at the top.
            if (r.attributes().value(QLatin1StringView("state")) == u"frozen")
                sheet.page.frozenRows = r.attributes().value(QLatin1StringView("ySplit")).toInt();
        } else if (r.name() == u"pageSetUpPr") {
            sheet.page.fitToPage = r.attributes().value(QLatin1StringView("fitToPage")) == u"1";
        } else if (r.name() == u"pageSetup") {
            const auto a = r.attributes();
            sheet.page.landscape = a.value(QLatin1StringView("orientation")) == u"landscape";
            if (a.hasAttribute(QLatin1StringView("paperSize")))
                sheet.page.paper = a.value(QLatin1StringView("paperSize")).toInt();
            // Absent, each is 1.
            if (a.hasAttribute(QLatin1StringView("fitToWidth")))
                sheet.page.fitWidth = a.value(QLatin1StringView("fitToWidth")).toInt();
            if (a.hasAttribute(QLatin1StringView("fitToHeight")))
                sheet.page.fitHeight = a.value(QLatin1StringView("fitToHeight")).toInt();
        } else if (r.name() == u"mergeCell") {
            sheet.merges << r.attributes().value(QLatin1StringView("ref")).toString();
        } else if (r.name() == u"c") {
            const auto a = r.attributes();
            const QPair<int, int> at = CellRef(a.value(QLatin1StringView("r")).toString());
            const QString type = a.value(QLatin1StringView("t")).toString();
            // A missing s reads as 0, the first style.
            const int style = a.value(QLatin1StringView("s")).toInt();
            QString value;
            QString inlineText;
            QString inlineRaised; // an inline text's superscript pieces
            bool up = false;
            // This loop consumes the cell's children up to its end tag, so v and the inline runs
            // belong to this cell alone.
            while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == u"v") {
                    value = r.readElementText();
                } else if (r.isStartElement() && r.name() == u"vertAlign") {
                    up = r.attributes().value(QLatin1StringView("val")) == u"superscript";
                } else if (r.isStartElement() && r.name() == u"t") {
                    const QString text = r.readElementText();
                    inlineText += text;
                    if (up)
                        inlineRaised += text;
                } else if (r.isEndElement() && r.name() == u"r") {
                    up = false;
                }
            }
            // An out-of-range style index gives a default cell.
            XlsxCell cell = styles.value(style);
            if (type == u"s") {
                cell.text = shared.value(value.toInt());
                // A style with a superscript font left raised as "*", which here becomes the whole
                // text; otherwise the shared string's superscript runs are used.
                cell.raised = cell.raised.isEmpty() ? sharedRaised.value(value.toInt()) : cell.text;
            } else if (type == u"inlineStr" || type == u"str") {
                cell.text = type == u"str" ? value : inlineText;
                cell.raised = cell.raised.isEmpty() ? inlineRaised : cell.text;
            } else if (value.isEmpty()) {
                // A styled cell without a value is not stored, so Cell returns null for it.
                continue; // a formatted cell without a value
            } else if (cell.format.contains(u'd') && cell.format.contains(u'y')) {
                cell.kind = XlsxCell::Date;
                // The serial counts days from 1899-12-30, and the conversion to qint64 drops the
                // fraction, so 2.75 becomes 2 days and the time of day is lost.
                cell.date = QDate(1899, 12, 30).addDays(qint64(value.toDouble()));
            } else {
                cell.kind = XlsxCell::Number;
                cell.number = value.toDouble();
            }
            sheet.cells.insert(at, cell);
        }
    }
    // ok reflects only the sheet's own XML; missing styles or shared strings leave it true.
    sheet.ok = !r.hasError();
    return sheet;
}
