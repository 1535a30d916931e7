#include "sheet_import.h"

#include "excel_xml.h"
#include "framework/core/translation.h"
#include "sheet_file_reader.h"
#include "stencil_layout.h"

#include "diary/core/cell_number.h"
#include "diary/core/diary_verdict.h"
#include "diary/core/sheet_materials.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/table/safe_sql.h"
#include "model/config/configuration.h"
#include "model/enums/enums.h"
#include "model/tables/table_set.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace {
// Client codes looked up by one statement.
constexpr int kCodesPerQuery = 500;

enum DirKind { kPoints, kWorkers, kMaterials };

constexpr CxTr WorkerText("CXMLLoadProcess::LoadSocRab");

// What a cell shows the worker (a date or time by its format, not as the
// file stores it).
QString Cell(const CExcelXML& sheet, int row, int column, int at) {
    return sheet.GetShownText(row, column, at);
}

// The forms of quotes and dashes people type for one another, in the
// class syntax of the server's regular expressions (the dash last, so it
// stands for itself).
const QString kQuoteForms = QStringLiteral("«»„“”‟\"'‘’‚‛‹›″");
const QString kDashForms = QStringLiteral("‐‑‒–—―−-");

// A name as the user reads it: a run of blanks (non-breaking ones too) is one
// blank, none stand at the ends, every quote is a straight double quote and
// every dash a hyphen.
QString FoldBlanks(const QString& name) {
    QString folded = name.simplified();
    for (QChar& ch : folded) {
        if (kQuoteForms.contains(ch))
            ch = u'"';
        else if (kDashForms.contains(ch))
            ch = u'-';
    }
    return folded;
}

// The same folding done by the server on a column.
QString FoldedColumnSQL(const QString& field) {
    return QStringLiteral("REGEXP_REPLACE(REGEXP_REPLACE(TRIM(REGEXP_REPLACE(%1,"
                          "'[[:space:]\u00A0]+',' ')),%2,'\"'),%3,'-')")
        .arg(field, SafeSQL(u'[' + kQuoteForms + u']'), SafeSQL(u'[' + kDashForms + u']'));
}

// Client-code letters typed in the Latin alphabet that look like Cyrillic
// ones, and their Cyrillic twins.
const QString kLatinLookAlikes = QStringLiteral("AaBCcEeHKMOoPpTXxyY");
const QString kCyrillicTwins = QStringLiteral("АаВСсЕеНКМОоРрТХхуУ");

// The Latin letters of a code that also holds Cyrillic ones, as a message
// names them ("A (1-я), e (5-я)"); empty when the code is not mixed.
QString LatinLetters(const QString& code) {
    QStringList latin;
    bool cyrillic = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch.script() == QChar::Script_Cyrillic)
            cyrillic = true;
        else if (ch.script() == QChar::Script_Latin && ch.isLetter())
            latin << QStringLiteral("%1 (%2-я)").arg(ch).arg(i + 1);
    }
    return cyrillic ? latin.join(QStringLiteral(", ")) : QString();
}

// The text of a cell as a message quotes it: at most 40 characters.
QString Shown(const QString& text) {
    return text.size() > 40 ? text.left(40) + QChar(0x2026) : text;
}

// The key of a client code as the server compares codes: without case, "ё"
// as "е". Two rows may type one client's code both ways.
QString CodeKey(const QString& code) {
    QString key = code.trimmed().toCaseFolded();
    key.replace(u'ё', u'е');
    return key;
}

// The key of a name kept outside the server (a consultation's entry, a
// project of the configuration): blanks folded, letters compared without case
// and "ё" as "е", as the server compares the directory's names.
QString NameKey(const QString& name) {
    QString key = FoldBlanks(name).toCaseFolded();
    key.replace(u'ё', u'е');
    return key;
}

// The project the configuration lists under a name: the one written exactly
// so first, else the first whose name compares equal; 0 for none.
long FindProject(const xPrjList& projects, const QString& name) {
    const long exact = projects.FindString(name);
    if (exact > 0)
        return exact;
    const QString key = NameKey(name);
    POSITION pos = projects.InitScan_sEnum2();
    while (projects.ScanNext_sEnum2(pos)) {
        const sPrjList& item = *projects.Current(pos);
        if (item.nCode > 0 && NameKey(item.cText) == key)
            return item.nCode;
    }
    return 0;
}

// A column as the spreadsheet programs name it: A, B, ..., Z, AA, ...
QString ColumnName(int column) {
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// A caption of the stencil the sheet lacks where the stencil puts it: where
// that is, what is not loaded for want of it (`lost`), and what keeps a
// sheet readable.
QString CaptionLostText(const QString& place, const QString& caption, int row, int column,
                        const QString& lost) {
    return CxString::StrTr(
        SheetImportText("{place}: не найдена подпись «{caption}» (в бланке она в строке {row}, "
                        "столбце {column}); {lost}. Не вставляйте и не удаляйте столбцы и не "
                        "меняйте подписи бланка."),
        {{QStringLiteral("{place}"), place},
         {QStringLiteral("{caption}"), caption},
         {QStringLiteral("{row}"), QString::number(row + 1)},
         {QStringLiteral("{column}"), ColumnName(column)},
         {QStringLiteral("{lost}"), lost}});
}

// Why a column named for a consultation not counted by client code takes no
// value: such a consultation is counted on the redirections sheet.
QString NotByCodeText(const QString& typed, const QString& item) {
    return SheetImportText("{mat}: консультация «{item}» не отмечается по коду клиента, ее вносят "
                           "на листе «Переадресация и перенаправления»")
        .replace(QStringLiteral("{mat}"), typed)
        .replace(QStringLiteral("{item}"), item);
}

// The date of the date cell, which holds one date and nothing else (a range
// "21.02.2028–22.02.2028" is no date): the stored form a spreadsheet program
// writes (year-month-day, at midnight when a time is given) or a date typed
// in the user's own form. Invalid when neither reads the whole text.
QDate ReadSheetDate(const QString& cell) {
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return {};
    QDate date;
    for (const char* stored : {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime at = QDateTime::fromString(text, QLatin1String(stored));
        if (at.isValid() && at.time() == QTime(0, 0))
            date = at.date();
    }
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QLocale().toDate(text, QLocale::ShortFormat);
    if (!date.isValid())
        date = QLocale().toDate(text, QStringLiteral("dd.MM.yyyy"));
    // A short year would be read as one of the 1900s: not the user's date.
    if (date.isValid() && date.year() < 1950)
        return {};
    return date;
}

// Of the clients a code found (in the server's order), the one whose own
// code equals it ignoring case, else the last one.
qint64 ChooseClient(const QString& code, const QList<QPair<qint64, QString>>& found) {
    for (const auto& [id, own] : found)
        if (own.compare(code, Qt::CaseInsensitive) == 0)
            return id;
    return found.last().first;
}

bool Failed(const CxResult& r, QString* error) {
    if (r.isValid())
        return false;
    if (error)
        *error = DescribeSQLError(r.Error());
    return true;
}

// The stencil's header captions and the rows they stand in, counted from the
// signature row: a block of them found among the client rows is a day's
// header pasted there.
struct HeaderCaption {
    const char* key;
    int row;
};
const HeaderCaption kHeaderCaptions[] = {
    {"msgData", StencilLayout::kDateRow},
    {"msgSocWroker2", StencilLayout::kWorker2Row},
    {"msgWorkplace", StencilLayout::kWorkPlaceRow},
    {"msgSocWroker3", StencilLayout::kWorker3Row},
    {"msgSocWorker", StencilLayout::kWorker1Row},
    {"msgProject", StencilLayout::kProjectRow},
    {"msgComment", StencilLayout::kCommentRow},
    {"msgCliCode", StencilLayout::kFirstClientRow - 3},
};

// The captions as compared, in the user's language, and their rows.
using CaptionKeys = QList<QPair<QString, int>>;
CaptionKeys HeaderCaptionKeys() {
    CaptionKeys keys;
    for (const HeaderCaption& caption : kHeaderCaptions)
        keys.append({NameKey(CxTr()(caption.key)), caption.row});
    return keys;
}

// The row a header caption stands in, or -1 when the text is none.
int CaptionRow(const CaptionKeys& keys, const QString& text) {
    if (text.size() > 40)
        return -1;
    const QString key = NameKey(text);
    for (const auto& [caption, row] : keys)
        if (caption == key)
            return row;
    return -1;
}

// A character that shows as nothing: zero-width spaces and joiners, the soft
// hyphen, direction marks, the byte-order mark, control characters.
bool IsInvisible(QChar ch) {
    const QChar::Category c = ch.category();
    return c == QChar::Other_Format || c == QChar::Other_Control;
}

// A text as a message quotes it, its invisible characters named.
QString Visible(const QString& text) {
    QString out;
    for (const QChar ch : text)
        if (IsInvisible(ch))
            out += QStringLiteral("[U+%1]").arg(ch.unicode(), 4, 16, QChar(u'0')).toUpper();
        else
            out += ch;
    return out;
}

// What a cell holds, as a message quotes it.
QString TypedOrEmpty(const QString& text) {
    const QString typed = text.trimmed();
    return typed.isEmpty() ? SheetImportText("ячейка пуста")
                           : QStringLiteral("«") + Visible(Shown(typed)) + QStringLiteral("»");
}

// How many columns right of its caption's an entry is looked for when the
// cell beside the caption is empty (columns inserted between the two).
constexpr int kEntryShift = 3;

// Why a count cell is not taken; empty when it is.
QString CountRefusal(ECellCount read) {
    switch (read) {
    case ECellCount::Empty:
    case ECellCount::Count:
        break;
    case ECellCount::NotNumber:
        return SheetImportText("это не число");
    case ECellCount::Negative:
        return SheetImportText("количество не может быть отрицательным");
    case ECellCount::Fraction:
        return SheetImportText("дробное число, а количество должно быть целым");
    case ECellCount::TooLarge:
        return SheetImportText("число слишком велико");
    case ECellCount::Thousands:
        return SheetImportText("точка или запятая перед тремя цифрами: это может быть и дробь, и "
                               "разряд тысяч; впишите количество без точки и запятой");
    case ECellCount::Multiplied:
        return SheetImportText("слово после числа умножает его (тысячи, миллионы); впишите "
                               "количество цифрами");
    case ECellCount::Packed:
        return SheetImportText("в упаковке (пачке, коробке, блоке, наборе) может быть несколько "
                               "штук; впишите количество штук");
    case ECellCount::OtherMeasure:
        return SheetImportText("после числа мера другого рода (мл, г, м…); впишите количество "
                               "штук");
    case ECellCount::SignAfter:
        return SheetImportText("знак после числа может менять его (дробь, степень, процент); "
                               "впишите целое число");
    }
    return QString();
}

// Why a cell of that type holds no count (no mark, where mark is set): a
// truth value ("ИСТИНА", or a comparison Calc computed) reads "1" in the
// file, a date or time is a number of days. Empty when its text is read.
QString TypeRefusal(CExcelXML::ECellType type, bool mark) {
    switch (type) {
    case CExcelXML::ECellType::Boolean:
        return mark ? QString()
                    : SheetImportText("логическое значение (ИСТИНА или ЛОЖЬ), а не количество");
    case CExcelXML::ECellType::DateTime:
        return mark ? SheetImportText("дата или время, а не отметка")
                    : SheetImportText("дата или время, а не количество");
    case CExcelXML::ECellType::Error:
        return SheetImportText("ошибка в формуле");
    default:
        return QString();
    }
}

// Signs typed after a code by a slip of the hand.
const QString kTrailingSigns = QStringLiteral(".,;:!?_-‐‑‒–—―−");
} // namespace

QString CSheetImport::SheetPlace::SheetText() const {
    QString text = SheetImportText("лист «{sheet}»").replace(QStringLiteral("{sheet}"), sheet);
    if (block >= 0)
        text += SheetImportText(", бланк со строки {row}")
                    .replace(QStringLiteral("{row}"), QString::number(block + 1));
    return text;
}

QString CSheetImport::SheetPlace::Text() const {
    return file + QStringLiteral(", ") + SheetText();
}

QString CSheetImport::SheetPlace::CellText(int row, int column) const {
    return SheetImportText("{place}, строка {row}, столбец {column}")
        .replace(QStringLiteral("{place}"), Text())
        .replace(QStringLiteral("{row}"), QString::number(row + 1))
        .replace(QStringLiteral("{column}"), ColumnName(column));
}

const QString* CSheetImport::ClientRows::Text(int row, int column) const {
    // The stencil's totals left in a totals row taken as a client row are
    // the columns' sums, nothing typed for the client.
    if (merged.contains({row, column}) ||
        (row == totalsRow && sheet->IsFormulaCell(row, column, at)))
        return nullptr;
    return sheet->GetCellText(row, column, at);
}

QString CSheetImport::ClientRows::Shown(int row, int column) const {
    return Cell(*sheet, row, column, at).trimmed();
}

QString CSheetImport::ClientRows::Typed(int row, int column) const {
    return Visible(::Shown(Shown(row, column)));
}

CSheetImport::CSheetImport(CxSQL* sql, qint64 folder)
    : CSheetImport(sql, folder, CSheetFileLimits::FromApplication()) {}

CSheetImport::CSheetImport(CxSQL* sql, qint64 folder, const CSheetFileLimits& limits)
    : m_sql(sql), m_folder(folder), m_limits(limits) {}

QStringList CSheetImport::FindFiles(const QString& pattern) {
    const QFileInfo info(pattern);
    const QString name = info.fileName();
    if (!name.contains(u'*') && !name.contains(u'?')) {
        if (info.isFile())
            return {info.absoluteFilePath()};
        return {};
    }
    QDir dir = info.absoluteDir();
    QStringList files;
    // Names compare without case, as on the file systems the sheets come from.
    dir.setNameFilters({name});
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        files << f.absoluteFilePath();
    return files;
}

void CSheetImport::Warn(CvRunLog* log, const QString& text) {
    m_fileWarnings << text;
    if (log)
        log->AddWarning(text, 1);
}

bool CSheetImport::LoadConsultationNames(QString* error) {
    const CxTable_Materials* t = g_pMaterialsTable.GetPtr();
    if (!m_sql || !t) {
        if (error)
            *error = SheetImportText("Нет соединения с базой данных");
        return false;
    }
    CxSelectOptions o;
    o.fields = {t->m_ROWID, t->m_cString, t->m_nSpecFlags, t->m_MaterialGroup};
    o.where = t->GetFieldSQL(t->m_MaterialGroup) + QStringLiteral("&268369920=458752");
    o.orderBy = t->GetFieldSQL(t->m_cString);
    CxResult r = m_sql->Execute(t->BuildSelect(o));
    if (Failed(r, error))
        return false;
    m_consultationNames.clear();
    while (r.FetchRow()) {
        const qint32 item = qint32(r.LFieldValue(0));
        const QString name = r.SFieldValue(1);
        const qint32 carried = qint32(r.LFieldValue(2));
        // Every kind, carried or not: a sheet may name a kind the item lost
        // since the stencil was made, or a consultation no longer counted by
        // client code; such a column is refused by its name, not taken as a
        // material nobody knows.
        for (const qint32 flag : kConsultationFlags)
            m_consultationNames.insert(NameKey(StencilLayout::ConsultationEntry(name, flag)),
                                       {item, flag, carried, name});
    }
    m_namesLoaded = true;
    return true;
}

bool CSheetImport::LookUpDirectory(int dirKind, const QString& name, qint64* id, QString* why,
                                   QString* error) {
    const CxTable* table = nullptr;
    const CxField* rowId = nullptr;
    const CxField* text = nullptr;
    const CxField* folder = nullptr;
    switch (dirKind) {
    case kPoints:
        table = g_pWorkPlaceTable.GetPtr();
        rowId = g_pWorkPlaceTable->m_ROWID;
        text = g_pWorkPlaceTable->m_cString;
        folder = g_pWorkPlaceTable->m_bIsFolder;
        break;
    case kWorkers:
        table = g_pWorkersTable.GetPtr();
        rowId = g_pWorkersTable->m_ROWID;
        text = g_pWorkersTable->m_cString;
        folder = g_pWorkersTable->m_bIsFolder;
        break;
    default:
        table = g_pMaterialsTable.GetPtr();
        rowId = g_pMaterialsTable->m_ROWID;
        text = g_pMaterialsTable->m_cString;
        folder = g_pMaterialsTable->m_bIsFolder;
        break;
    }
    // The server compares without case ("ё" as "е"); runs of blanks, quotes
    // and dashes are folded on both sides, since «» for "" or a dash for a
    // hyphen is no other name to the user. When the folding makes several
    // names one, only the name stored as typed is taken: any other would be
    // a guess. A folder of the directory is no point, worker or material
    // (the program's own choosers never offer one), so its name is not found.
    const QString field = table->GetFieldSQL(text);
    const QString notFolder = QStringLiteral(" AND IFNULL(%1,0)=0").arg(table->GetFieldSQL(folder));
    CxSelectOptions o;
    o.fields = {rowId};
    o.where =
        QStringLiteral("%1=%2").arg(FoldedColumnSQL(field), SafeSQL(FoldBlanks(name))) + notFolder;
    o.orderBy = table->GetFieldSQL(rowId);
    o.defaultOrder = false;
    o.limit = QStringLiteral("2");
    CxResult r = m_sql->Execute(table->BuildSelect(o));
    if (Failed(r, error))
        return false;
    why->clear();
    *id = r.FetchRow() ? r.LFieldValue(0) : -1;
    if (*id > 0 && r.FetchRow()) {
        o.where = QStringLiteral("%1=%2").arg(field, SafeSQL(name)) + notFolder;
        o.limit = QStringLiteral("1");
        CxResult exact = m_sql->Execute(table->BuildSelect(o));
        if (Failed(exact, error))
            return false;
        *id = exact.FetchRow() ? exact.LFieldValue(0) : -1;
        if (*id <= 0)
            *why = SheetImportText(" (так, с другими кавычками, тире или пробелами, в справочнике "
                                   "записано несколько названий; выберите одно из них)");
    }
    if (*id <= 0 && why->isEmpty() && !name.trimmed().isEmpty()) {
        o.where = QStringLiteral("%1=%2").arg(FoldedColumnSQL(field), SafeSQL(FoldBlanks(name))) +
                  QStringLiteral(" AND IFNULL(%1,0)<>0").arg(table->GetFieldSQL(folder));
        o.limit = QStringLiteral("1");
        CxResult folders = m_sql->Execute(table->BuildSelect(o));
        if (Failed(folders, error))
            return false;
        if (folders.FetchRow())
            *why = SheetImportText(" (так названа папка справочника, а не запись в ней)");
    }
    return true;
}

bool CSheetImport::LookUpWorker(const QString& ordinal, const QString& name,
                                const SheetPlace& place, CvRunLog* log, qint64* id,
                                QString* error) {
    if (log)
        log->AddInfoMessage(WorkerText("--> {socnom} социальный работник {soc}...")
                                .replace(QStringLiteral("{socnom}"), ordinal)
                                .replace(QStringLiteral("{soc}"), name));
    QString why;
    if (!LookUpDirectory(kWorkers, name, id, &why, error))
        return false;
    if (*id > 0) {
        if (log)
            log->AddInfoMessage(WorkerText("Ок"), 0);
    } else {
        WarnEntry(log, place,
                  WorkerText("{soc} не найден в базе социальных работников")
                      .replace(QStringLiteral("{soc}"), Visible(Shown(name))),
                  nullptr,
                  why + SheetImportText("; поле оставлено пустым: выберите работника в отчете"));
    }
    return true;
}

// The clients of the codes: a code matches the client whose code, or whose
// code in its organisation of origin, equals it (as the server compares
// them); of several, the one whose own code equals it ignoring case, else
// the last one. A code that matches nobody but holds Latin letters that look
// like Cyrillic ones matches the one client, if there is exactly one, whose
// code it is with those letters Cyrillic; *clients then gives that client's
// own code. Codes that match nobody are left out of *clients.
bool CSheetImport::LookUpClients(const QStringList& codes, QHash<QString, FoundClient>* clients,
                                 QString* error) {
    for (qsizetype from = 0; from < codes.size(); from += kCodesPerQuery) {
        const QStringList part = codes.mid(from, kCodesPerQuery);
        QStringList literals;
        // The server's comparison ignores case and takes "ё" for "е"; the
        // rows are matched back to their codes the same way.
        QHash<QString, QStringList> codesOf; // one code may be typed in several cases
        for (const QString& code : part) {
            literals << SafeSQL(code);
            codesOf[CodeKey(code)] << code;
        }
        const QString list = literals.join(u',');
        CxResult r = m_sql->Execute(
            QStringLiteral("SELECT ROWID,cClientCode,cOClientCode FROM clientdata WHERE "
                           "cClientCode IN (%1) OR cOClientCode IN (%1) ORDER BY ROWID")
                .arg(list));
        if (Failed(r, error))
            return false;
        QHash<QString, QList<QPair<qint64, QString>>> matches;
        bool unplaced = false;
        while (r.FetchRow()) {
            const qint64 id = r.LFieldValue(0);
            const QString own = r.SFieldValue(1);
            const QString ownKey = CodeKey(own);
            const QString originKey = CodeKey(r.SFieldValue(2));
            QStringList matched = codesOf.value(ownKey);
            if (originKey != ownKey)
                matched += codesOf.value(originKey);
            for (const QString& code : matched)
                matches[code].append({id, own});
            unplaced = unplaced || matched.isEmpty();
        }
        for (auto it = matches.cbegin(); it != matches.cend(); ++it)
            clients->insert(it.key(), {ChooseClient(it.key(), *it), {}});
        // The server's comparison may know more equal letters than these: a
        // row returned for no code above belongs to one of the codes still
        // without a client, which the server then answers one by one.
        if (!unplaced)
            continue;
        for (const QString& code : part) {
            if (clients->contains(code))
                continue;
            CxResult one =
                m_sql->Execute(QStringLiteral("SELECT ROWID,cClientCode FROM clientdata WHERE "
                                              "cClientCode=%1 OR cOClientCode=%1 ORDER BY ROWID")
                                   .arg(SafeSQL(code)));
            if (Failed(one, error))
                return false;
            QList<QPair<qint64, QString>> rows;
            while (one.FetchRow())
                rows.append({one.LFieldValue(0), one.SFieldValue(1)});
            if (!rows.isEmpty())
                clients->insert(code, {ChooseClient(code, rows), {}});
        }
    }
    for (const QString& code : codes) {
        if (clients->contains(code) || LatinLetters(code).isEmpty())
            continue;
        QString twin = code;
        for (QChar& ch : twin)
            if (const qsizetype i = kLatinLookAlikes.indexOf(ch); i >= 0)
                ch = kCyrillicTwins[i];
        CxResult r =
            m_sql->Execute(QStringLiteral("SELECT DISTINCT ROWID,cClientCode FROM clientdata WHERE "
                                          "cClientCode=%1 OR cOClientCode=%1")
                               .arg(SafeSQL(twin)));
        if (Failed(r, error))
            return false;
        QList<QPair<qint64, QString>> rows;
        while (r.FetchRow())
            rows.append({r.LFieldValue(0), r.SFieldValue(1)});
        if (rows.size() == 1)
            clients->insert(code, {rows[0].first, rows[0].second});
    }
    return true;
}

bool CSheetImport::ExplainUnknownCodes(const QStringList& codes, QHash<QString, QString>* hints,
                                       QString* error) {
    // Each code's look-alikes: without its invisible characters and the
    // signs at its end, then with one zero for the letter О or one О for the
    // zero. A look-alike is only named, never taken: the worker decides.
    struct LookAlike {
        QString code;
        QString what;
    };
    QHash<QString, QList<LookAlike>> lookAlikes;
    QStringList asked;
    for (const QString& code : codes) {
        QString plain;
        QStringList invisible;
        for (qsizetype i = 0; i < code.size(); ++i) {
            if (!IsInvisible(code[i])) {
                plain += code[i];
                continue;
            }
            const QString name = Visible(code.mid(i, 1)).mid(1).chopped(1);
            invisible << (i + 1 == code.size()
                              ? SheetImportText("после кода невидимый знак {char}")
                                    .replace(QStringLiteral("{char}"), name)
                              : SheetImportText("в коде невидимый знак {char} ({n}-й знак)")
                                    .replace(QStringLiteral("{char}"), name)
                                    .replace(QStringLiteral("{n}"), QString::number(i + 1)));
        }
        QString tail;
        plain = plain.trimmed();
        while (!plain.isEmpty() && kTrailingSigns.contains(plain.back())) {
            tail.prepend(plain.back());
            plain.chop(1);
            plain = plain.trimmed();
        }
        QStringList what = invisible;
        if (!tail.isEmpty())
            what
                << SheetImportText("в конце кода «{tail}»").replace(QStringLiteral("{tail}"), tail);
        // Invisible characters are said whether or not a code matches
        // without them: the worker cannot see them in the sheet.
        if (!invisible.isEmpty())
            hints->insert(code, invisible.join(QStringLiteral("; ")));
        QList<LookAlike>& mine = lookAlikes[code];
        if (!plain.isEmpty() && plain != code)
            mine.append({plain, what.join(QStringLiteral("; "))});
        for (qsizetype i = 0; i < plain.size() && !plain.isEmpty(); ++i) {
            const QChar ch = plain[i];
            QString swapped = plain;
            QString said;
            if (ch == u'0') {
                swapped[i] = u'О';
                said = SheetImportText("в коде цифра 0 на месте буквы О ({n}-й знак)");
            } else if (ch == u'О' || ch == u'о') {
                swapped[i] = u'0';
                said = SheetImportText("в коде буква О на месте цифры 0 ({n}-й знак)");
            } else {
                continue;
            }
            said.replace(QStringLiteral("{n}"), QString::number(i + 1));
            mine.append({swapped, (what + QStringList{said}).join(QStringLiteral("; "))});
        }
        for (const LookAlike& l : mine)
            asked << l.code;
    }
    if (asked.isEmpty())
        return true;
    asked.removeDuplicates();
    QHash<QString, FoundClient> found;
    if (!LookUpClients(asked, &found, error))
        return false;
    for (auto it = lookAlikes.cbegin(); it != lookAlikes.cend(); ++it)
        for (const LookAlike& l : *it)
            if (found.contains(l.code)) {
                (*hints)[it.key()] = SheetImportText("{what}, а код «{code}» в базе клиентов есть")
                                         .replace(QStringLiteral("{what}"), l.what)
                                         .replace(QStringLiteral("{code}"), l.code);
                break;
            }
    return true;
}

void CSheetImport::WarnClientNotFound(CvRunLog* log, const QString& code, const QString& cell,
                                      const QString& hint) {
    QString text = SheetImportText("{client} не найден в базе клиентов")
                       .replace(QStringLiteral("{client}"), Visible(code));
    const QString latin = LatinLetters(code);
    if (!latin.isEmpty())
        text += SheetImportText(" (в коде латинские буквы: {letters})")
                    .replace(QStringLiteral("{letters}"), latin);
    text += QStringLiteral(": ") + cell;
    if (!hint.isEmpty())
        text += QStringLiteral("; ") + hint;
    Warn(log, text);
}

void CSheetImport::WarnEntry(CvRunLog* log, const SheetPlace& place, const QString& text,
                             const QString* typed, const QString& why) {
    QString line =
        text + QStringLiteral(": ") + place.CellText(m_entryCell.first, m_entryCell.second);
    if (typed)
        line += QStringLiteral(": ") + TypedOrEmpty(*typed);
    Warn(log, line + why);
}

// Where a header entry stands: found by the caption the stencil writes at
// its left, so that a column inserted or deleted in the header block moves
// the entry with its caption.
bool CSheetImport::FindEntry(const CExcelXML& sheet, int at, int top, const char* captionKey,
                             int row, int column, const SheetPlace& place, CvRunLog* log,
                             QString* entry, bool* found) {
    const QString caption = CxTr()(captionKey);
    const QString key = NameKey(caption);
    // The stencil's own place first, then anywhere in the header block.
    int capRow = -1, capColumn = -1;
    if (NameKey(Cell(sheet, top + row, column - 1, at)) == key) {
        capRow = top + row;
        capColumn = column - 1;
    }
    for (int r = top + 1; r < top + StencilLayout::kMaterialsRow - 1 && capRow < 0; ++r)
        for (int c = 0; c < CSheetFileLimits::kColumns && capRow < 0; ++c)
            if (const QString* text = sheet.GetCellText(r, c, at);
                text && !text->isEmpty() && NameKey(*text) == key) {
                capRow = r;
                capColumn = c;
            }
    if (capRow < 0) {
        *found = false;
        entry->clear();
        Warn(log, CaptionLostText(place.Text(), caption, top + row, column - 1,
                                  SheetImportText("поле «{caption}» не загружено")
                                      .replace(QStringLiteral("{caption}"), caption)));
        return true;
    }
    // The entry is the cell right of the caption, past the columns the
    // caption's own cell merges. A column inserted between the caption and
    // its entry leaves an empty cell there: the entry is then the next
    // filled cell of the row, short of the next caption.
    int width = 1;
    for (const CExcelXML::Merge& m : sheet.GetMerges(at))
        if (m.row == capRow && m.column == capColumn)
            width = m.columns;
    const int right = capColumn + width;
    *found = true;
    *entry = Cell(sheet, capRow, right, at);
    m_entryCell = {capRow, right};
    for (int c = right + 1; entry->trimmed().isEmpty() && c <= right + kEntryShift; ++c) {
        const QString text = Cell(sheet, capRow, c, at);
        if (text.trimmed().isEmpty())
            continue;
        if (CaptionRow(HeaderCaptionKeys(), text) < 0) {
            *entry = text;
            m_entryCell = {capRow, c};
        }
        break;
    }
    return true;
}

bool CSheetImport::ReadHeader(const CExcelXML& sheet, int at, int top, const SheetPlace& place,
                              CvRunLog* log, CDailyReportHeader* header, QString* error) {
    using namespace StencilLayout;
    QString entry;
    bool found = false;
    if (!FindEntry(sheet, at, top, "msgData", kDateRow, kDateColumn, place, log, &entry, &found))
        return false;
    // A date that cannot be read is left empty, never guessed: the report is
    // still made with all the sheet holds, and the form does not save it
    // until the worker types the date the warning sends them to look for.
    if (found)
        ReadDate(sheet, at, place, log, entry, &header->date);
    if (!ReadHeaderNames(sheet, at, top, place, log, header, error))
        return false;
    ReadComment(sheet, at, top, place, log, header);
    header->groupId = m_folder;
    return true;
}

void CSheetImport::ReadDate(const CExcelXML& sheet, int at, const SheetPlace& place, CvRunLog* log,
                            const QString& entry, QDate* date) {
    // A date cell holds its date as the file stores it, whatever it shows.
    const auto [entryRow, entryColumn] = m_entryCell;
    const QString* stored = sheet.GetCellText(entryRow, entryColumn, at);
    *date = ReadSheetDate(stored && sheet.CellType(entryRow, entryColumn, at) ==
                                        CExcelXML::ECellType::DateTime
                              ? *stored
                              : entry);
    // A date cell that lost its date format holds the date's serial number
    // (days since 30.12.1899), as the spreadsheet programs count dates.
    if (!date->isValid() && sheet.IsNumberCell(entryRow, entryColumn, at)) {
        bool number = false;
        const double serial = entry.trimmed().toDouble(&number);
        if (number && serial == std::floor(serial) && serial > 0 && serial < 2958466) {
            const QDate day = QDate(1899, 12, 30).addDays(qint64(serial));
            if (day.year() >= 1950)
                *date = day;
        }
    }
    if (!date->isValid()) {
        // What the cell holds, as the worker sees it, and where it is.
        WarnEntry(log, place,
                  DiaryText("Поле дата не заполнено или заполнено с ошибками", "msgDataNeZapoln"),
                  &entry);
        return;
    }
    if (log)
        log->AddInfoMessage(DiaryText("--> дата: {data}", "msgDataDT")
                                .replace(QStringLiteral("{data}"), DateToText(*date)));
}

// The point, the workers and the project: each looked up by the name typed,
// and a name not found refused at its cell.
bool CSheetImport::ReadHeaderNames(const CExcelXML& sheet, int at, int top, const SheetPlace& place,
                                   CvRunLog* log, CDailyReportHeader* header, QString* error) {
    using namespace StencilLayout;
    QString entry;
    bool found = false;
    if (!FindEntry(sheet, at, top, "msgWorkplace", kWorkPlaceRow, kWorkPlaceColumn, place, log,
                   &entry, &found))
        return false;
    const QString workPlace = entry.trimmed();
    header->workPlace = kNoDirRow;
    if (found) {
        if (log)
            log->AddInfoMessage(SheetImportText("--> место работы {workplace}...")
                                    .replace(QStringLiteral("{workplace}"), workPlace));
        QString why;
        if (!LookUpDirectory(kPoints, workPlace, &header->workPlace, &why, error))
            return false;
        if (header->workPlace > 0) {
            if (log)
                log->AddInfoMessage(SheetImportText("Ок"), 0);
        } else {
            WarnEntry(log, place, SheetImportText("Пункт предоставления не найден в базе"),
                      &workPlace, why);
        }
    }

    if (!FindEntry(sheet, at, top, "msgSocWorker", kWorker1Row, kWorker1Column, place, log, &entry,
                   &found))
        return false;
    const QString worker1 = entry.trimmed();
    header->worker1 = kNoDirRow;
    if (!found) {
    } else if (worker1.isEmpty()) {
        WarnEntry(log, place, SheetImportText("Первый социальный работник должен быть заполнен"),
                  &worker1);
    } else if (!LookUpWorker(SheetImportText("первый"), worker1, place, log, &header->worker1,
                             error)) {
        return false;
    }
    const struct {
        const char* caption;
        int row, column;
        const char* ordinal;
        qint64* id;
    } others[] = {{"msgSocWroker2", kWorker2Row, kWorker2Column, "второй", &header->worker2},
                  {"msgSocWroker3", kWorker3Row, kWorker3Column, "третий", &header->worker3}};
    for (const auto& w : others) {
        if (!FindEntry(sheet, at, top, w.caption, w.row, w.column, place, log, &entry, &found))
            return false;
        const QString name = entry.trimmed();
        *w.id = kNoDirRow;
        if (!name.isEmpty() &&
            !LookUpWorker(SheetImportText(w.ordinal), name, place, log, w.id, error))
            return false;
    }

    if (!FindEntry(sheet, at, top, "msgProject", kProjectRow, kProjectColumn, place, log, &entry,
                   &found))
        return false;
    const QString project = entry.trimmed();
    header->project = 0;
    if (xConfiguration* config = CurrentConfiguration(); config && !project.isEmpty())
        header->project = FindProject(config->GetCurrentLanguage()->PrjList, project);
    // A report is not saved without its project: the cell is named now,
    // rather than the form's empty field at the save.
    if (found && project.isEmpty())
        WarnEntry(log, place, SheetImportText("Проект должен быть заполнен"), &project);
    else if (found && header->project <= 0)
        WarnEntry(log, place, SheetImportText("Проект не найден в списке проектов"), &project);
    return true;
}

void CSheetImport::ReadComment(const CExcelXML& sheet, int at, int top, const SheetPlace& place,
                               CvRunLog* log, CDailyReportHeader* header) {
    using namespace StencilLayout;
    QString entry;
    bool found = false;
    FindEntry(sheet, at, top, "msgComment", kCommentRow, kCommentColumn, place, log, &entry,
              &found);
    // A comment longer than the report holds would be cut: it is refused at
    // its cell, whole in the message so that the worker may shorten it.
    if (entry.size() > kDailyReportCommentLength) {
        Warn(log,
             SheetImportText("Комментарий длиннее {max} знаков ({length}): {cell}; комментарий не "
                             "загружен, впишите его в отчет короче. Полностью: «{text}»")
                 .replace(QStringLiteral("{max}"), QString::number(kDailyReportCommentLength))
                 .replace(QStringLiteral("{length}"), QString::number(entry.size()))
                 .replace(QStringLiteral("{cell}"),
                          place.CellText(m_entryCell.first, m_entryCell.second))
                 .replace(QStringLiteral("{text}"), Visible(entry)));
        header->comment.clear();
        return;
    }
    header->comment = entry;
    // An emoji the report cannot store: the comment stays in the draft as
    // the file held it, for the form to refuse until the worker takes the
    // sign out.
    if (const QString signs = DailyReportUnstorableSigns(entry); !signs.isEmpty())
        Warn(log, SheetImportText("В комментарии знаки, которые база данных не хранит (эмодзи): "
                                  "«{signs}»: {cell}: «{text}»; уберите их из комментария отчета")
                      .replace(QStringLiteral("{signs}"), signs)
                      .replace(QStringLiteral("{cell}"),
                               place.CellText(m_entryCell.first, m_entryCell.second))
                      .replace(QStringLiteral("{text}"), Visible(entry)));
    if (!header->comment.isEmpty() || !found)
        return;
    const QString today = DateToText(QDate::currentDate());
    const QString text = SheetImportText("Загружено из файла {file}. Дата: {date}");
    header->comment = QString(text)
                          .replace(QStringLiteral("{file}"), place.path)
                          .replace(QStringLiteral("{date}"), today);
    // The column holds 50 characters: a long path gives way to the file's
    // name whole, in shorter words when needed; only a name that does not
    // fit even alone is cut, marked "…" and said in the log.
    if (header->comment.size() <= kDailyReportCommentLength)
        return;
    const QString name = QFileInfo(place.path).fileName();
    const QString shorter = SheetImportText("Из файла {file}, {date}");
    for (const QString& form : {QString(text), shorter}) {
        header->comment = QString(form)
                              .replace(QStringLiteral("{date}"), today)
                              .replace(QStringLiteral("{file}"), name);
        if (header->comment.size() <= kDailyReportCommentLength)
            return;
    }
    header->comment = QChar(0x2026) + name.right(kDailyReportCommentLength - 1);
    Warn(log, SheetImportText("Имя файла {file} длиннее комментария отчета: в "
                              "комментарий вошел его конец")
                  .replace(QStringLiteral("{file}"), name));
}

QList<CSheetImport::Block> CSheetImport::FindBlocks(const CExcelXML& sheet) {
    using namespace StencilLayout;
    // Every block under a signature is a day's report: a worker copies the
    // sheet, or the day's block below itself, for the next day, or adds
    // sheets of notes around it. A block ends above the next one. A day's
    // header pasted below the client rows without its signature row (copied
    // from «Дата» down) starts a block of its own too: its rows are the next
    // day's, never clients of the day above.
    const CaptionKeys captions = HeaderCaptionKeys();
    QList<Block> blocks;
    for (int at = 0; at < sheet.GetSheetCount(); ++at) {
        const QList<int> tops = FindSignatureRows(sheet, at);
        QList<Block> mine;
        for (qsizetype i = 0; i < tops.size(); ++i) {
            const int end = i + 1 < tops.size() ? tops[i + 1] - 1 : sheet.GetLastRow(at);
            Block block{at, tops[i], tops[i], end, false};
            for (int r = block.top + kMaterialsRow + 1; r <= end; ++r) {
                int captionRow = -1;
                for (int c = 0; c < CSheetFileLimits::kColumns && captionRow < 0; ++c)
                    if (const QString* text = sheet.GetCellText(r, c, at); text && !text->isEmpty())
                        captionRow = CaptionRow(captions, *text);
                if (captionRow < 0)
                    continue;
                // «Код клиента» with no header above it: the table's head
                // repeated within the day, its material names in the next
                // row.
                if (captionRow == kFirstClientRow - 3) {
                    block.heads.append(r);
                    ++r;
                    continue;
                }
                block.bottom = r - 1;
                mine.append(block);
                block = Block{at, r - captionRow, r, end, false};
                r = qMax(r, block.top + kMaterialsRow);
            }
            mine.append(block);
        }
        if (!mine.isEmpty())
            mine.last().bottom = -1;
        for (Block& block : mine)
            block.several = mine.size() > 1;
        blocks += mine;
    }
    return blocks;
}

bool CSheetImport::ReadFile(const QString& path, CvRunLog* log, QList<CDailyReportDraft>* drafts,
                            QString* error) {
    drafts->clear();
    m_stopped = false;
    m_fileWarnings.clear();
    if (!m_namesLoaded && !LoadConsultationNames(error))
        return false;
    const QString fileName = QFileInfo(path).fileName();
    if (log)
        log->AddInfoMessage(SheetImportText("- Анализ файла {file}...")
                                .replace(QStringLiteral("{file}"), fileName));

    CExcelXML sheet;
    QString refusal;
    switch (ReadSheetFile(path, m_limits, m_progress, kStepsPerFile, &sheet, &refusal)) {
    case ESheetFileRead::Read:
        break;
    case ESheetFileRead::Stopped:
        m_stopped = true;
        if (log)
            log->AddWarning(SheetImportText("Загрузка остановлена: файл {file} не загружен")
                                .replace(QStringLiteral("{file}"), fileName),
                            1);
        return true;
    case ESheetFileRead::Refused:
        Warn(log, refusal);
        return true;
    }
    const QList<Block> reports = FindBlocks(sheet);
    if (reports.isEmpty()) {
        Warn(log, SheetImportText("Не найдена сигнатура {HdrStart}. Вы удалили ее?"));
        return true;
    }
    QStringList unread;
    for (const Block& block : reports) {
        SheetPlace place{path, fileName, sheet.GetSheetName(block.at), -1};
        if (place.sheet.isEmpty())
            place.sheet = QString::number(block.at + 1);
        if (block.several)
            place.block = block.first;
        if (log && reports.size() > 1)
            log->AddInfoMessage(SheetImportText("-- {sheet}...")
                                    .replace(QStringLiteral("{sheet}"), place.SheetText()));
        CDailyReportDraft draft;
        bool made = false;
        const qsizetype warned = m_fileWarnings.size();
        if (!ReadSheet(sheet, block, place, log, &draft, &made, error))
            return false;
        draft.warnings = m_fileWarnings.mid(warned);
        if (std::optional<EmptySheetAsk> ask = std::exchange(m_deferred, {}); ask && made) {
            ask->draft = int(drafts->size());
            m_asks.append(*ask);
        }
        if (made)
            drafts->append(std::move(draft));
        else
            unread << place.SheetText();
    }
    // A file of several days names the days it gave no report for, so that
    // none goes missing without a word: in the log, and in each day's
    // report.
    if (reports.size() > 1 && !unread.isEmpty()) {
        Warn(log, SheetImportText("{file}: не загружены: {sheets}")
                      .replace(QStringLiteral("{file}"), fileName)
                      .replace(QStringLiteral("{sheets}"), unread.join(QStringLiteral(", "))));
        for (CDailyReportDraft& draft : *drafts)
            draft.warnings << m_fileWarnings.last();
    }
    return true;
}

bool CSheetImport::FindClientRows(const CExcelXML& sheet, const Block& block,
                                  const SheetPlace& place, CvRunLog* log, ClientRows* rows) {
    using namespace StencilLayout;
    const int top = block.top, at = block.at;
    rows->sheet = &sheet;
    rows->at = at;
    rows->place = place;
    rows->codeColumn = -1;
    {
        const QString key = NameKey(CxTr()("msgCliCode"));
        for (int c = 0; c < CSheetFileLimits::kColumns && rows->codeColumn < 0; ++c)
            if (const QString* text = sheet.GetCellText(top + kFirstClientRow - 3, c, at);
                text && !text->isEmpty() && NameKey(*text) == key)
                rows->codeColumn = c;
    }
    // The row under the material names holds the stencil's totals: the
    // clients counted in the code column, computed by the spreadsheet
    // program, or left as a number when a program saved the sheet without
    // its formulas. A worker who deleted that row, or cleared it and typed a
    // client there, made it a client row: it then holds a code, or no number
    // where the count stood.
    const int codeColumn = rows->codeColumn;
    rows->totalsRow = top + kTotalsRow;
    const bool totalsKept =
        codeColumn >= 0 && (sheet.IsFormulaCell(rows->totalsRow, codeColumn, at) ||
                            sheet.IsNumberCell(rows->totalsRow, codeColumn, at));
    rows->first = totalsKept ? top + kFirstClientRow : rows->totalsRow;
    // The last row of this day's block: the sheet's, or the one above the
    // next block's first row.
    rows->last = block.bottom >= 0 ? block.bottom : sheet.GetLastRow(at);
    int lastFilled = qMin(sheet.GetLastFilledRow(at), rows->last);
    if (block.bottom >= 0) {
        auto filled = [&](int r) {
            for (int c = 0; c < CSheetFileLimits::kColumns; ++c)
                if (const QString* text = sheet.GetCellText(r, c, at);
                    text && !text->trimmed().isEmpty())
                    return true;
            return false;
        };
        while (lastFilled >= top + kFirstClientRow + m_limits.clientRows && !filled(lastFilled))
            --lastFilled;
    }
    // The client rows are bounded by the stencil's; the file's size is
    // checked before it is parsed.
    if (lastFilled >= top + kFirstClientRow + m_limits.clientRows) {
        Warn(log, SheetImportText("{place}: ведомость не загружена: заполнены строки клиентов "
                                  "дальше {rows}-й, а ведомость вмещает {rows} строк клиентов "
                                  "(параметр «Максимальное количество клиентов в файле "
                                  "XML-обмен»).")
                      .replace(QStringLiteral("{place}"), place.Text())
                      .replace(QStringLiteral("{rows}"), QString::number(m_limits.clientRows)));
        return false;
    }
    return true;
}

void CSheetImport::NoteMergedCells(ClientRows* rows, CvRunLog* log) {
    // A merged code or count stands for more than one cell, so none of its
    // cells is taken.
    for (const CExcelXML::Merge& m : rows->sheet->GetMerges(rows->at)) {
        if (m.row + m.rows <= rows->first || m.row > rows->last ||
            m.column + m.columns <= rows->codeColumn)
            continue;
        const int lastRow = m.row + m.rows - 1, lastColumn = m.column + m.columns - 1;
        const QString typed = rows->Typed(m.row, m.column);
        const QString range = ColumnName(m.column) + QString::number(m.row + 1) + u':' +
                              ColumnName(lastColumn) + QString::number(lastRow + 1);
        rows->ranges.insert({m.row, m.column}, range);
        Warn(log,
             SheetImportText("{place}: ячейки {range} объединены{typed}; в строках клиентов "
                             "объединенные ячейки не загружаются, впишите значение в одну ячейку")
                 .replace(QStringLiteral("{place}"), rows->place.Text())
                 .replace(QStringLiteral("{range}"), range)
                 .replace(QStringLiteral("{typed}"),
                          typed.isEmpty() ? QString()
                                          : QStringLiteral(" («") + typed + QStringLiteral("»)")));
        for (int r = qMax(m.row, rows->first); r <= qMin(lastRow, rows->last); ++r)
            for (int c = m.column; c <= lastColumn && c < CSheetFileLimits::kColumns; ++c)
                rows->merged.insert({r, c});
    }
}

bool CSheetImport::ReadSheet(const CExcelXML& sheet, const Block& block, const SheetPlace& place,
                             CvRunLog* log, CDailyReportDraft* draft, bool* made, QString* error) {
    using namespace StencilLayout;
    *made = false;
    ClientRows rows;
    if (!FindClientRows(sheet, block, place, log, &rows))
        return true;

    *draft = CDailyReportDraft();
    draft->source = place.path;
    draft->sheet = place.sheet;
    if (!ReadHeader(sheet, block.at, block.top, place, log, &draft->header, error))
        return false;
    if (rows.codeColumn < 0) {
        const QString caption = CxTr()("msgCliCode");
        Warn(log,
             CaptionLostText(place.Text(), caption, block.top + kFirstClientRow - 3,
                             kClientCodeColumn, SheetImportText("строки клиентов не загружены")));
        return true;
    }
    // A cell the import cannot take as it stands is left empty, with a
    // message that says where it is and what it holds; its row and its
    // column stay in the draft, so the user types the value before saving.
    NoteMergedCells(&rows, log);
    // The client rows under the head and under each repeated head, each
    // part by the material names of its own head.
    struct Part {
        int materialsRow;
        ClientRows rows;
    };
    QList<Part> parts{{block.top + kMaterialsRow, rows}};
    for (const int head : block.heads) {
        if (head < rows.first || head > rows.last)
            continue;
        parts.last().rows.last = head - 1;
        ClientRows more = rows;
        const QString key = NameKey(CxTr()("msgCliCode"));
        for (int c = 0; c < CSheetFileLimits::kColumns; ++c)
            if (const QString* text = sheet.GetCellText(head, c, block.at);
                text && !text->isEmpty() && NameKey(*text) == key) {
                more.codeColumn = c;
                break;
            }
        // Its totals row, when copied with it, holds no client.
        more.first = head + 2;
        if (sheet.IsFormulaCell(more.first, more.codeColumn, block.at) ||
            sheet.IsNumberCell(more.first, more.codeColumn, block.at))
            ++more.first;
        if (log)
            log->AddInfoMessage(
                SheetImportText("--> строка {row}: шапка таблицы повторена, строки под ней "
                                "прочитаны как клиенты того же дня")
                    .replace(QStringLiteral("{row}"), QString::number(head + 1)));
        parts.append({head + 1, more});
    }
    for (const Part& part : parts) {
        QList<Column> columns;
        if (!ReadMaterialColumns(sheet, block.at, part.materialsRow, part.rows, &columns, error))
            return false;
        if (!ReadClientRows(part.rows, &columns, log, draft, error))
            return false;
        WarnRefusedColumns(part.rows, part.materialsRow, columns, log);
    }
    // A sheet with a header and no client row may be a day without clients,
    // or a sheet saved before it was filled: the user says which.
    if (draft->visits.isEmpty() && draft->keptRows.isEmpty()) {
        const QString question =
            SheetImportText("{place}: в ведомости нет ни одной строки клиента. Загрузить ее как "
                            "отчет без визитов?")
                .replace(QStringLiteral("{place}"), place.Text());
        const QString refusal = SheetImportText("{place}: в ведомости нет ни одной строки "
                                                "клиента; ведомость не загружена")
                                    .replace(QStringLiteral("{place}"), place.Text());
        if (m_deferAsks) {
            m_deferred = EmptySheetAsk{-1, question, refusal};
        } else if (!m_askEmpty || !m_askEmpty(question)) {
            Warn(log, refusal);
            return true;
        }
    }
    *made = true;
    return true;
}

// The material row: each named column holds a material, or one kind of a
// consultation counted by client code. A name the import cannot take as one
// such column keeps its column's values out, each listed: a name the
// directory does not hold, a kind the consultation does not carry, a
// consultation not counted by code or named without the one kind it stands
// for, a column chosen already further left.
bool CSheetImport::ReadMaterialColumns(const CExcelXML& sheet, int at, int materialsRow,
                                       const ClientRows& rows, QList<Column>* out, QString* error) {
    using namespace StencilLayout;
    QList<Column>& columns = *out;
    QHash<QString, QPair<qint64, QString>> materialOf; // names met in this block
    for (int c = rows.codeColumn + 1; c < CSheetFileLimits::kColumns; ++c) {
        const QString name = Cell(sheet, materialsRow, c, at).trimmed();
        // A column without a name takes no value: any typed under it is
        // listed, not lost without a word.
        if (name.isEmpty()) {
            columns.append({c, 0, -1, QString(), QString(), {}});
            continue;
        }
        auto known = materialOf.constFind(name);
        qint64 id = -1;
        QString why;
        if (known != materialOf.constEnd()) {
            id = known->first;
            why = known->second;
        } else {
            if (!LookUpDirectory(kMaterials, name, &id, &why, error))
                return false;
            materialOf.insert(name, {id, why});
        }
        if (id > 0) {
            columns.append({c, qint32(id), -1, name, QString(), {}});
            continue;
        }
        const auto consultation = m_consultationNames.constFind(NameKey(name));
        if (consultation == m_consultationNames.constEnd()) {
            columns.append({c,
                            0,
                            -1,
                            name,
                            SheetImportText("{mat} не найден в базе материалов")
                                    .replace(QStringLiteral("{mat}"), name) +
                                why,
                            {}});
            continue;
        }
        QString refusal;
        if (!(consultation->carried & kConsultByCode))
            refusal = NotByCodeText(name, consultation->name);
        else if (!(consultation->carried & consultation->flag))
            refusal =
                SheetImportText("{mat}: у консультации «{item}» нет вида «{kind}»")
                    .replace(QStringLiteral("{mat}"), name)
                    .replace(QStringLiteral("{item}"), consultation->name)
                    .replace(QStringLiteral("{kind}"), ConsultationFlagText(consultation->flag));
        if (refusal.isEmpty())
            columns.append({c, consultation->item, consultation->flag, name, QString(), {}});
        else
            columns.append({c, 0, -1, name, refusal, {}});
    }
    // A consultation picked by its bare name is read as the one kind it
    // records by client code; with none or several, the name says no kind.
    {
        QList<qint32> ids;
        for (const Column& column : columns)
            if (column.item > 0 && !ids.contains(column.item))
                ids << column.item;
        CSheetMaterials materials;
        if (!LoadSheetMaterials(m_sql, ids, &materials, error))
            return false;
        for (Column& column : columns) {
            if (column.item <= 0 || column.flag >= 0)
                continue;
            const auto m = materials.constFind(column.item);
            if (m != materials.constEnd() && m->IsService())
                column.service = true;
            if (m == materials.constEnd() || !m->IsConsultation())
                continue;
            QList<qint32> kinds;
            for (const qint32 flag : kConsultationFlags)
                if (m->specFlags & flag)
                    kinds << flag;
            if (m->ByCode() && kinds.size() == 1) {
                column.flag = kinds.first();
                continue;
            }
            if (!m->ByCode()) {
                column.refusal = NotByCodeText(column.name, m->name);
            } else if (kinds.isEmpty()) {
                column.refusal =
                    SheetImportText("{mat}: у консультации нет видов, отмечаемых по коду клиента")
                        .replace(QStringLiteral("{mat}"), column.name);
            } else {
                QStringList entries;
                for (const qint32 flag : kinds)
                    entries << QStringLiteral("«") +
                                   StencilLayout::ConsultationEntry(m->name, flag) +
                                   QStringLiteral("»");
                column.refusal =
                    SheetImportText("{mat}: у консультации несколько видов, выберите "
                                    "в строке материалов один из них: {kinds}")
                        .replace(QStringLiteral("{mat}"), column.name)
                        .replace(QStringLiteral("{kinds}"), entries.join(QStringLiteral(", ")));
            }
            column.item = 0;
        }
    }
    // One material (or one kind) chosen in two columns: the values of the
    // second would overwrite or merge with the first's, and nothing says the
    // sheet means their sum, so the second column is refused.
    {
        QHash<QPair<qint32, qint32>, int> firstOf; // (item, flag) → its first column
        for (Column& column : columns) {
            if (column.item <= 0)
                continue;
            const auto earlier = firstOf.constFind({column.item, column.flag});
            if (earlier == firstOf.constEnd()) {
                firstOf.insert({column.item, column.flag}, column.column);
                continue;
            }
            const QString firstName = Cell(sheet, materialsRow, *earlier, at).trimmed();
            column.refusal =
                SheetImportText("{mat}: уже выбран в столбце {first}{firstName}")
                    .replace(QStringLiteral("{mat}"), column.name)
                    .replace(QStringLiteral("{first}"), ColumnName(*earlier))
                    .replace(QStringLiteral("{firstName}"),
                             firstName == column.name
                                 ? QString()
                                 : QStringLiteral(" («") + firstName + QStringLiteral("»)"));
            column.item = 0;
        }
    }

    return true;
}

bool CSheetImport::ReadClientRows(const ClientRows& rows, QList<Column>* columnsOut, CvRunLog* log,
                                  CDailyReportDraft* draft, QString* error) {
    using namespace StencilLayout;
    QList<Column>& columns = *columnsOut;
    const int codeColumn = rows.codeColumn;
    // NPP counts every row of the range.
    QStringList codes;
    QSet<QString> seen;
    for (int r = rows.first; r <= rows.last; ++r) {
        const QString* text = rows.Text(r, codeColumn);
        const QString code = text ? text->trimmed() : QString();
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            codes << code;
        }
    }
    QHash<QString, FoundClient> clientOf;
    if (!LookUpClients(codes, &clientOf, error))
        return false;
    QStringList unknown;
    for (const QString& code : codes)
        if (!clientOf.contains(code))
            unknown << code;
    QHash<QString, QString> hintOf;
    if (!ExplainUnknownCodes(unknown, &hintOf, error))
        return false;

    // The value stays in its cell, red, and the report is not saved until the
    // worker mends or clears it.
    auto refuseCell = [&](int r, int npp, const Column& column, const QString& reason,
                          bool warn = true) {
        if (warn)
            Warn(log,
                 SheetImportText("{cell} «{mat}»: «{typed}» — {reason}; значение не загружено, "
                                 "исправьте или очистите его в ведомости")
                     .replace(QStringLiteral("{cell}"), rows.place.CellText(r, column.column))
                     .replace(QStringLiteral("{mat}"), column.name)
                     .replace(QStringLiteral("{typed}"), rows.Typed(r, column.column))
                     .replace(QStringLiteral("{reason}"), reason));
        if (!draft->refusedItems.contains(column.item))
            draft->refusedItems << column.item;
        draft->refusedCells.append(
            {npp,
             {column.item, column.flag},
             rows.Shown(r, column.column),
             SheetImportText("В файле здесь «{typed}» — {reason}. Исправьте значение или "
                             "очистите ячейку.")
                 .replace(QStringLiteral("{typed}"), rows.Typed(r, column.column))
                 .replace(QStringLiteral("{reason}"), reason)});
    };
    auto notFound = [&](int r, const QString& code) {
        WarnClientNotFound(log, code, rows.place.CellText(r, codeColumn), hintOf.value(code));
    };

    // A consultation's kinds ticked for one client gather in one cell, at
    // the row that ticked the first; for a row whose client is not found the
    // cell stays with that row, since nothing says two such rows are one
    // person.
    QHash<QPair<qint64, qint32>, int> consultationCell; // (client or -NPP, item) → visit
    QSet<QString> twinNoted;
    const int firstStencilRow = rows.totalsRow - kTotalsRow + kFirstClientRow;
    for (int r = rows.first; r <= rows.last; ++r) {
        // NPP counts the stencil's client rows from 1 (a client typed into
        // the totals row comes before them).
        const int npp = r - firstStencilRow + 1;
        const QString* codeText = rows.Text(r, codeColumn);
        const QString typedCode = codeText ? codeText->trimmed() : QString();
        const bool codeMerged = rows.merged.contains({r, codeColumn});
        const FoundClient found = clientOf.value(typedCode);
        const qint64 client = typedCode.isEmpty() ? -1 : found.id;
        // A code matched through its look-alike letters shows as registered.
        const QString code = found.code.isEmpty() ? typedCode : found.code;
        if (!found.code.isEmpty() && !twinNoted.contains(typedCode)) {
            twinNoted.insert(typedCode);
            Warn(log, SheetImportText("{cell}: в коде «{typed}» латинские буквы: {letters}; "
                                      "принят код клиента {code}")
                          .replace(QStringLiteral("{cell}"), rows.place.CellText(r, codeColumn))
                          .replace(QStringLiteral("{typed}"), typedCode)
                          .replace(QStringLiteral("{letters}"), LatinLetters(typedCode))
                          .replace(QStringLiteral("{code}"), found.code));
        }
        bool warned = typedCode.isEmpty(), refused = false, placed = false, any = false;
        for (Column& column : columns) {
            const QString* text = rows.Text(r, column.column);
            // A count merged over several cells stands in its first, refused
            // (its merge was said above).
            if (const auto range = rows.ranges.constFind({r, column.column});
                !text && column.item != 0 && range != rows.ranges.constEnd() &&
                !rows.Shown(r, column.column).isEmpty()) {
                refuseCell(r, npp, column,
                           SheetImportText("ячейки {range} объединены, а объединенная ячейка не "
                                           "загружается")
                               .replace(QStringLiteral("{range}"), *range),
                           false);
                any = refused = true;
                continue;
            }
            if (!text || text->trimmed().isEmpty())
                continue;
            any = true;
            if (column.item == 0) {
                column.refused << SheetImportText("строка {row} — «{typed}»")
                                      .replace(QStringLiteral("{row}"), QString::number(r + 1))
                                      .replace(QStringLiteral("{typed}"),
                                               rows.Typed(r, column.column));
                refused = true;
                continue;
            }
            qint32 count = 0;
            // A count is a number or a text of one; a truth value, a date or
            // time, an error is none, whatever its stored text reads. A
            // truth value marks a consultation's kind or a service, whose
            // cells are marks: «да» ticks one as the form does.
            const CExcelXML::ECellType type = rows.sheet->CellType(r, column.column, rows.at);
            const bool marks = column.flag >= 0 || column.service;
            QString reason = TypeRefusal(type, marks);
            if (!reason.isEmpty()) {
            } else if (!marks) {
                reason = CountRefusal(ReadCellCount(*text, &count,
                                                    type == CExcelXML::ECellType::Number
                                                        ? ECellText::StoredNumber
                                                        : ECellText::Typed));
            } else {
                ECellMark mark = ReadCellMark(*text);
                if (type == CExcelXML::ECellType::Boolean)
                    mark = text->trimmed() == QLatin1String("0") ? ECellMark::Unmarked
                                                                 : ECellMark::Marked;
                if (mark == ECellMark::Unreadable)
                    reason = SheetImportText("отметка не распознана (ставьте 1 или «да»)");
                count = mark == ECellMark::Marked ? 1 : 0;
            }
            if (!reason.isEmpty()) {
                refuseCell(r, npp, column, reason);
                refused = true;
                continue;
            }
            if (count == 0)
                continue;
            if (client <= 0 && !warned) {
                notFound(r, typedCode);
                warned = true;
            }
            if (column.flag < 0) {
                draft->visits.append({npp, client, code, column.item, count});
                placed = true;
                continue;
            }
            const QPair<qint64, qint32> key{client > 0 ? client : -qint64(npp), column.item};
            auto cell = consultationCell.constFind(key);
            if (cell == consultationCell.constEnd()) {
                consultationCell.insert(key, int(draft->visits.size()));
                draft->visits.append({npp, client, code, column.item, column.flag});
                placed = true;
            } else {
                draft->visits[*cell].count |= column.flag;
            }
        }
        // A row with values but no code stays, so that the user types the
        // code (a code merged away is reported with its merge).
        if (typedCode.isEmpty() && any && !codeMerged)
            Warn(log, SheetImportText("{cell}: в строке нет кода клиента; строка оставлена, "
                                      "впишите код")
                          .replace(QStringLiteral("{cell}"), rows.place.CellText(r, codeColumn)));
        // A row whose every value was refused stays, empty, for the user.
        if (refused && !placed) {
            if (client <= 0 && !warned)
                notFound(r, typedCode);
            draft->keptRows.append({npp, client, code, 0, 0});
        }
    }
    return true;
}

// A column that takes no value: its values are listed, none is dropped
// without a word.
void CSheetImport::WarnRefusedColumns(const ClientRows& rows, int materialsRow,
                                      const QList<Column>& columns, CvRunLog* log) {
    // The columns without a name are said once, together: a row of sums
    // moved down among the clients fills every column to the sheet's last.
    QList<const Column*> nameless;
    for (const Column& column : columns)
        if (column.item == 0 && column.name.isEmpty() && !column.refused.isEmpty())
            nameless << &column;
    if (nameless.size() == 1) {
        Warn(log, SheetImportText("{cell}: над столбцом нет названия материала; значения "
                                  "столбца не загружены: ")
                          .replace(QStringLiteral("{cell}"),
                                   rows.place.CellText(materialsRow, nameless[0]->column)) +
                      nameless[0]->refused.join(QStringLiteral(", ")));
    } else if (nameless.size() > 1) {
        constexpr int kValuesSaid = 10;
        QStringList values;
        int more = 0;
        for (const Column* column : nameless)
            for (const QString& value : column->refused) {
                if (values.size() < kValuesSaid)
                    values << ColumnName(column->column) + u' ' + value;
                else
                    ++more;
            }
        QString text =
            SheetImportText("{place}, строка {row}: над {count} столбцами ({columns}) нет названия "
                            "материала; их значения не загружены: ")
                .replace(QStringLiteral("{place}"), rows.place.Text())
                .replace(QStringLiteral("{row}"), QString::number(materialsRow + 1))
                .replace(QStringLiteral("{count}"), QString::number(nameless.size()))
                .replace(QStringLiteral("{columns}"), ColumnName(nameless.first()->column) +
                                                          QChar(0x2026) +
                                                          ColumnName(nameless.last()->column)) +
            values.join(QStringLiteral(", "));
        if (more > 0)
            text += SheetImportText(" и еще {more}")
                        .replace(QStringLiteral("{more}"), QString::number(more));
        Warn(log, text);
    }
    for (const Column& column : columns) {
        if (column.item != 0 || column.name.isEmpty())
            continue;
        QString text = column.refusal + QStringLiteral(": ") +
                       rows.place.CellText(materialsRow, column.column);
        if (!column.refused.isEmpty())
            text += SheetImportText("; значения столбца не загружены: ") +
                    column.refused.join(QStringLiteral(", "));
        Warn(log, text);
    }
}

bool CSheetImport::ReadDrafts(const QString& path, CvRunLog* log, CvProgress* progress,
                              QList<CDailyReportDraft>* drafts, QList<EmptySheetAsk>* asks,
                              bool* stopped, QString* error) {
    drafts->clear();
    *stopped = false;
    m_progress = progress;
    m_deferAsks = asks != nullptr;
    m_asks.clear();
    QList<CDailyReportDraft> read;
    const bool answered = ReadFile(path, log, &read, error);
    m_progress = nullptr;
    m_deferAsks = false;
    m_deferred.reset();
    if (asks)
        *asks = std::exchange(m_asks, {});
    if (m_stopped) {
        *stopped = true;
        return true;
    }
    if (!answered) {
        if (log && error)
            log->AddWarning(*error, 0);
        return false;
    }
    for (CDailyReportDraft& draft : read) {
        QStringList notes;
        if (!MakeDraftSheets(m_sql, &draft, &notes, error)) {
            if (log && error)
                log->AddWarning(*error, 0);
            return false;
        }
        for (const QString& note : notes) {
            Warn(log, note);
            draft.warnings << note;
        }
        drafts->append(std::move(draft));
    }
    if (progress)
        progress->Step(QFileInfo(path).fileName(), 0);
    return true;
}

bool CSheetImport::Run(const QStringList& files, CvRunLog* log, CvProgress* progress,
                       QList<CDailyReportDraft>* drafts, QString* error, const DraftTaker& made) {
    if (progress)
        progress->BeginProgress(SheetImportText("Загрузка ведомостей"),
                                int(files.size()) * kStepsPerFile);
    bool ok = true;
    for (const QString& path : files) {
        if (progress && progress->IsCancelled())
            break;
        QList<CDailyReportDraft> read;
        bool stopped = false;
        ok = ReadDrafts(path, log, progress, &read, nullptr, &stopped, error);
        for (CDailyReportDraft& draft : read) {
            if (made)
                made(draft);
            if (drafts)
                drafts->append(std::move(draft));
        }
        if (!ok || stopped)
            break;
    }
    if (progress)
        progress->EndProgress();
    return ok;
}
