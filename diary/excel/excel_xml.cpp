/*
 * Reads a SpreadsheetML (Excel 2003 XML) workbook into cell texts keyed by row, column and sheet,
 * each counted from 0. The parser callbacks OnOpenTag, OnData and OnCloseTag share their position
 * in m_loading. It holds a stack of open element kinds, the current sheet, row and column, and the
 * ranges merged down from rows above, which shift where a cell without its own index lands.
 * Besides the text, it keeps each cell's type, the style of date cells, each style's number
 * format, the merges and the formula cells, and GetShownText turns these back into the text the
 * spreadsheet shows. Element and attribute names are matched in upper case.
 */
#include "excel_xml.h"

#include "framework/core/translation.h"
#include "framework/core/xml/xml_attr.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {
constexpr CxTr Tr("CExcelXML::Load");
// Element names without the spreadsheet prefix: Excel writes "Data" and,
// around rich text, "ss:Data"; LibreOffice writes "ss:Worksheet". Another
// prefix means another vocabulary (x:, o:, html:), which holds no cells.
QStringView LocalName(const QString& name) {
    // Only the spreadsheet prefix is dropped, so "SS:DATA" and "DATA" match alike while "X:DATA"
    // never matches.
    if (name.startsWith(QLatin1String("SS:")))
        return QStringView(name).mid(3);
    return name;
}

long AttrNumber(const xmlAttributes& attrs, QLatin1StringView name) {
    const QString* value = attrs.Find(name);
    // A missing attribute reads as 0, which callers take as "not given", since the indexes they
    // accept start at 1.
    return value ? XmlToLong(*value) : 0;
}

// The days a time alone is stored on: Calc's day 0 and Excel's.
bool TimeAlone(const QDate& date) {
    return date == QDate(1899, 12, 30) || date == QDate(1899, 12, 31);
}

// A spreadsheet's format code for dates and times ("DD.MM.YYYY", "HH:MM")
// as a format of QLocale::toString: "m" is minutes right after an hour or
// before seconds, else the month; quoted text, an escaped character and
// other signs stand as they are; a part in brackets (a language, a colour)
// is left out, except elapsed hours ("[HH]"), taken as hours.
QString QtDateFormat(const QString& code) {
    struct Token {
        QChar letter; // 'y', 'm', 'd', 'h', 's', 'a', or 0 for literal text
        int count = 0;
        QString text;
    };
    QList<Token> tokens;
    bool twelveHours = false;
    // In the first pass the code is cut into runs of one format letter, AM/PM markers and literal
    // text. The second pass needs the whole list, because a minute is told from a month by its
    // neighbours, and an AM/PM marker anywhere makes every hour 12-hour.
    for (qsizetype i = 0; i < code.size();) {
        const QChar ch = code[i];
        const QChar low = ch.toLower();
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            tokens.append({QChar(), 0, code.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (ch == u'\\' && i + 1 < code.size()) {
            // The escaped character stands alone as text; a backslash that ends the code is not
            // escaped and is kept by the last branch.
            tokens.append({QChar(), 0, code.mid(i + 1, 1)});
            i += 2;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            // Only a bracket holding nothing but h letters is kept, as hours of that many letters:
            // "[HH]" gives HH, while "[Red]" is dropped.
            if (!inside.isEmpty() && inside.count(u'h') == inside.size())
                tokens.append({u'h', int(inside.size()), {}});
            i = end < 0 ? code.size() : end + 1;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.append({u'a', 1, {}});
            twelveHours = true;
            i += 5;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            tokens.append({u'a', 1, {}});
            twelveHours = true;
            i += 3;
        } else if (low == u'y' || low == u'm' || low == u'd' || low == u'h' || low == u's') {
            // A run of the same letter, in either case, is one token: "YYYY" is y with count 4.
            qsizetype n = 1;
            while (i + n < code.size() && code[i + n].toLower() == low)
                ++n;
            tokens.append({low, int(n), {}});
            i += n;
        } else {
            tokens.append({QChar(), 0, QString(ch)});
            ++i;
        }
    }
    QString out;
    QChar last; // the last date or time letter met
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.letter.isNull()) {
            // Letters are format letters to QLocale: quoted.
            QString text = t.text;
            text.replace(u'\'', QLatin1String("''"));
            out += text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))
                       ? u'\'' + text + u'\''
                       : text;
            continue;
        }
        QChar next;
        // The next date or time letter after this token, past any literal text.
        for (qsizetype n = k + 1; n < tokens.size() && next.isNull(); ++n)
            next = tokens[n].letter;
        switch (t.letter.unicode()) {
        case 'y':
            // One or two y give a two-digit year; three or more give the full year.
            out += t.count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'm':
            // Minutes come right after an hour or before seconds: "HH:MM" gives "HH:mm" and
            // "MM:SS" gives "mm:ss", while "DD.MM.YYYY" gives "dd.MM.yyyy".
            if (last == u'h' || next == u's')
                out += t.count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            else
                out += QString(qMin(t.count, 4), u'M');
            break;
        case 'd':
            out += QString(qMin(t.count, 4), u'd');
            break;
        case 'h':
            // Capital H is the 24-hour clock; lower h, used when an AM/PM marker was seen anywhere
            // in the code, is the 12-hour one.
            out += QString(qMin(t.count, 2), twelveHours ? u'h' : u'H');
            break;
        case 's':
            out += t.count == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            break;
        case 'a':
            out += QStringLiteral("AP");
            break;
        }
        last = t.letter;
    }
    return out;
}

// A date or time as a cell of that number format shows it (Calc writes its
// own formats as the format code or as one of the format's named formats).
QString ShownDateTime(const QDateTime& at, const QString& format) {
    // Shown in Russian whatever the system locale is, so the month names of "d MMMM yyyy" are
    // Russian.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString named = format.toLower();
    const bool timeAlone = TimeAlone(at.date());
    const bool noTime = at.time() == QTime(0, 0);
    QString qt;
    // With no format or a general one, a time alone shows as H:mm (H:mm:ss when it has seconds), a
    // midnight as the date alone, and anything else as date and time; 09:30 stored on 1899-12-31
    // shows as "9:30".
    if (named == QLatin1String("short date"))
        qt = QStringLiteral("dd.MM.yyyy");
    else if (named == QLatin1String("medium date") || named == QLatin1String("long date"))
        qt = QStringLiteral("d MMMM yyyy");
    else if (named == QLatin1String("long time"))
        qt = QStringLiteral("H:mm:ss");
    else if (named == QLatin1String("short time") || named == QLatin1String("medium time"))
        qt = QStringLiteral("H:mm");
    else if (named.isEmpty() || named == QLatin1String("general") ||
             named == QLatin1String("general date") || named == QLatin1String("general number") ||
             named == QLatin1String("standard"))
        qt = timeAlone ? (at.time().second() ? QStringLiteral("H:mm:ss") : QStringLiteral("H:mm"))
             : noTime  ? QStringLiteral("dd.MM.yyyy")
                       : QStringLiteral("dd.MM.yyyy H:mm");
    else
        qt = QtDateFormat(format);
    return russian.toString(at, qt);
}
} // namespace

QString CExcelXML::GetShownText(int row, int column, int sheet) const {
    const CellKey key{row, column, sheet};
    const auto it = m_cells.constFind(key);
    if (it == m_cells.constEnd())
        return QString();
    switch (m_types.value(key, ECellType::Text)) {
    case ECellType::Number:
        // Stored numbers use a point, which is shown as the default QLocale's decimal point: "2.5"
        // becomes "2,5" where that point is a comma.
        return QString(*it).replace(u'.', QLocale().decimalPoint());
    case ECellType::Boolean:
        // Blank or "0" is false; anything else is true.
        return it->trimmed() == QLatin1String("0") || it->trimmed().isEmpty() ? Tr("ЛОЖЬ")
                                                                              : Tr("ИСТИНА");
    case ECellType::DateTime: {
        QDateTime at = QDateTime::fromString(it->trimmed(), Qt::ISODateWithMs);
        if (!at.isValid())
            return *it;
        // Read as UTC, so no time zone shifts the stored day or hour.
        at.setTimeSpec(Qt::UTC); // as stored, no zone
        // The cell's style gives the number format; a style without one, or a cell with no style,
        // yields an empty format, shown as general.
        return ShownDateTime(at, m_numberFormats.value(m_dateStyles.value(key)));
    }
    default:
        return *it;
    }
}

bool CExcelXML::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = Tr("Не удалось открыть файл «%1»: %2")
                         .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read error after opening fails the load too, with the device's message.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = Tr("Не удалось прочитать файл «%1»: %2")
                         .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    return LoadData(bytes, error);
}

bool CExcelXML::LoadData(const QByteArray& bytes, QString* error) {
    // The text ends at the first NUL byte, if there is one, and is taken as UTF-8.
    qsizetype size = bytes.indexOf('\0');
    if (size < 0)
        size = bytes.size();
    const QString text = QString::fromUtf8(bytes.constData(), size);
    // Only the reading position and the row-limit flag start afresh; afterwards the flag tells
    // whether reading stopped at m_rowLimit.
    m_loading = LOADINGDATA();
    m_rowLimitReached = false;
    // Errors already held are left aside: the message is built from the first error this parse
    // added, or from a default one when it added none.
    const qsizetype errorsBefore = GetErrors().size();
    if (Parse(text))
        return true;
    if (error) {
        const ERRDATA& e = GetErrors().value(errorsBefore, ERRDATA());
        *error = QStringLiteral("(%1) %2").arg(e.code).arg(ErrorCodeText(e.code));
        if (!e.detail.isEmpty())
            *error += u'\n' + e.detail;
    }
    return false;
}

const QString* CExcelXML::GetCellText(int row, int column, int sheet) const {
    const auto it = m_cells.constFind(CellKey{row, column, sheet});
    // Null when the cell never appeared; a cell that appeared but holds no text gives an empty
    // string.
    return it == m_cells.constEnd() ? nullptr : &it.value();
}

int CExcelXML::GetLastRow(int sheet) const {
    // 0 for a sheet that has no cells below its first row.
    return m_lastRow.value(sheet, 0);
}

int CExcelXML::PastCovered(int column) const {
    const LOADINGDATA& at = m_loading;
    // The loop repeats until no range moves the column, because stepping past one range can land
    // inside another. Ranges from above covering columns 1–2 and column 3 take column 1 to 4,
    // whichever order they are listed in.
    for (bool moved = true; moved;) {
        moved = false;
        // Only rows strictly below a range's own first row are covered; the cell that starts the
        // range is not.
        for (const Merge& m : at.down)
            if (at.row > m.row && at.row < m.row + m.rows && column >= m.column &&
                column < m.column + m.columns) {
                column = m.column + m.columns;
                moved = true;
            }
    }
    return column;
}

QString& CExcelXML::TouchCell() {
    const CellKey key{m_loading.row, m_loading.column, m_loading.sheet};
    auto it = m_cells.find(key);
    if (it == m_cells.end()) {
        // An empty string, not a null one: the cell exists once its tag is read, even when it has
        // no data.
        it = m_cells.insert(key, QStringLiteral(""));
        if (key.row > 0) {
            int& last = m_lastRow[key.sheet];
            if (key.row > last)
                last = key.row;
        }
    }
    return it.value();
}

bool CExcelXML::OnOpenTag(const QString& name, const xmlAttributes& attrs) {
    LOADINGDATA& at = m_loading;
    const Kind parent = at.open.isEmpty() ? Kind::Other : at.open.last();
    Kind kind = Kind::Other;
    // Everything under a cell's data, such as the formatting elements around rich text, is a run
    // whose text joins the cell.
    if (parent == Kind::CellData || parent == Kind::RichRun) {
        // Inside a cell's data every element is a formatting run of its text.
        kind = Kind::RichRun;
    } else {
        const QStringView local = LocalName(name);
        if (local == QLatin1String("WORKSHEET")) {
            ++at.sheet;
            m_sheetCount = qMax(m_sheetCount, at.sheet + 1);
            const QString* sheetName = attrs.Find(QLatin1StringView("SS:NAME"));
            while (m_sheetNames.size() <= at.sheet)
                m_sheetNames.append(QString());
            m_sheetNames[at.sheet] = sheetName ? *sheetName : QString();
            // Rows restart, so a first Row without an index is row 0, and the previous sheet's
            // merges cover nothing here.
            at.row = -1;
            at.down.clear();
            // LibreOffice Calc writes the worksheet with the prefix, and its
            // cell index leaves out the columns merged down from above.
            at.indexSkipsCovered = name.startsWith(QLatin1String("SS:"));
        } else if (local == QLatin1String("ROW")) {
            const long index = AttrNumber(attrs, QLatin1StringView("SS:INDEX"));
            if (index != 0) {
                if (index < 1 || index > kMaxRows)
                    return false;
                at.row = int(index - 1);
            } else {
                if (at.row + 1 >= kMaxRows)
                    return false;
                ++at.row;
            }
            // Reaching the row limit stops the whole load, and the flag tells it apart from a
            // malformed file.
            if (at.row >= m_rowLimit) {
                m_rowLimitReached = true;
                return false;
            }
            at.column = -1;
            at.merged = 0;
            // Ranges that end above this row cover nothing more.
            at.down.removeIf([&](const Merge& m) { return m.row + m.rows <= at.row; });
        } else if (local == QLatin1String("CELL")) {
            const long index = AttrNumber(attrs, QLatin1StringView("SS:INDEX"));
            const long merge = AttrNumber(attrs, QLatin1StringView("SS:MERGEACROSS"));
            const long down = AttrNumber(attrs, QLatin1StringView("SS:MERGEDOWN"));
            if (merge < 0 || merge >= kMaxColumns || down < 0 || down >= kMaxRows)
                return false;
            if (index != 0) {
                if (index < 1 || index > kMaxColumns)
                    return false;
                // Calc's index counts only uncovered columns: with column 1 covered from above,
                // index 3 walks columns 0, 2 and 3, and the cell lands at column 3.
                if (at.indexSkipsCovered && !at.down.isEmpty()) {
                    // Calc counts only the columns no cell above covers.
                    at.column = -1;
                    for (long left = index; left > 0;) {
                        at.column = PastCovered(at.column + 1);
                        if (at.column >= kMaxColumns)
                            return false;
                        --left;
                    }
                } else {
                    at.column = int(index - 1);
                }
            } else {
                // The previous cell's merged columns count as its own, and
                // so do the columns a cell above merges down into this row.
                at.column = PastCovered(at.column + 1 + at.merged);
                if (at.column >= kMaxColumns)
                    return false;
            }
            // Kept so the next cell without an index lands after this one's merged columns: a cell
            // at column 0 merged across 2 puts the next cell at column 3 or past it.
            at.merged = int(merge);
            if (merge > 0 || down > 0) {
                QList<Merge>& merges = m_merges[at.sheet];
                if (merges.size() >= kMaxMerges)
                    return false;
                // A merge of down N and across M covers N+1 rows and M+1 columns, capped at the
                // limits.
                const Merge m{at.row, at.column, int(qMin<long>(down + 1, kMaxRows)),
                              int(qMin<long>(merge + 1, kMaxColumns))};
                merges.append(m);
                if (down > 0)
                    at.down.append(m);
            }
            const QString* style = attrs.Find(QLatin1StringView("SS:STYLEID"));
            // Remembered for a DateTime data element, whose display depends on the cell's style.
            at.cellStyle = style ? *style : QString();
            // A cell beyond the columns kept is read past, not stored.
            if (at.column < m_columnLimit) {
                TouchCell();
                // Only a stored cell becomes a Cell. A cell past m_columnLimit stays Other, so its
                // Data is not taken as cell data and its text is dropped.
                kind = Kind::Cell;
                if (attrs.Find(QLatin1StringView("SS:FORMULA")))
                    m_formulas.insert(CellKey{at.row, at.column, at.sheet});
            }
        } else if (local == QLatin1String("DATA") && parent == Kind::Cell) {
            kind = Kind::CellData;
            const QString* type = attrs.Find(QLatin1StringView("SS:TYPE"));
            const CellKey key{at.row, at.column, at.sheet};
            // No type, or String, leaves the cell as text, and so does an unknown type.
            if (!type || *type == QLatin1String("String")) {
            } else if (*type == QLatin1String("Number")) {
                m_types.insert(key, ECellType::Number);
            } else if (*type == QLatin1String("DateTime")) {
                m_types.insert(key, ECellType::DateTime);
                m_dateStyles.insert(key, at.cellStyle);
            } else if (*type == QLatin1String("Boolean")) {
                m_types.insert(key, ECellType::Boolean);
            } else if (*type == QLatin1String("Error")) {
                m_types.insert(key, ECellType::Error);
            }
        } else if (local == QLatin1String("STYLE")) {
            const QString* id = attrs.Find(QLatin1StringView("SS:ID"));
            at.style = id ? *id : QString();
        } else if (local == QLatin1String("NUMBERFORMAT") && !at.style.isEmpty()) {
            const QString* format = attrs.Find(QLatin1StringView("SS:FORMAT"));
            if (format)
                m_numberFormats.insert(at.style, *format);
        }
    }
    // Every element is pushed, even those of no interest, so each pop in OnCloseTag matches its
    // own opening.
    at.open.append(kind);
    return true;
}

bool CExcelXML::OnData(QStringView text) {
    if (m_loading.open.isEmpty())
        return true;
    const Kind kind = m_loading.open.last();
    if (kind == Kind::CellData || kind == Kind::RichRun) {
        // Runs of rich text are appended one after another to the same cell.
        TouchCell() += text;
        // For each sheet, m_lastFilledRow keeps the highest-numbered row holding text other than
        // blanks, and is -1 before any such row.
        if (!text.trimmed().isEmpty() && m_loading.row > m_lastFilledRow.value(m_loading.sheet, -1))
            m_lastFilledRow[m_loading.sheet] = m_loading.row;
    }
    return true;
}

bool CExcelXML::OnCloseTag(const QString&) {
    if (!m_loading.open.isEmpty())
        m_loading.open.removeLast();
    return true;
}
