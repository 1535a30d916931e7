// The import of filled daily sheets: a folder of good, damaged and foreign
// files gives one report per good file and one message per bad one, and
// writes nothing; the stencil filled in LibreOffice Calc comes back as what
// was typed into it and saves as such; and sheet by sheet, what the import
// makes of dates, names, client rows, counts and consultation marks.
#include "diary/core/daily_report_store.h"
#include "diary/core/same_day_reports.h"
#include "diary/excel/excel_xml.h"
#include "diary/excel/sheet_file_reader.h"
#include "diary/excel/sheet_import.h"
#include "diary/excel/stencil_layout.h"
#include "sheet_file.h"
#include "stencil_test_data.h"

#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "tests/support/schema_test_database.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kFixtures = QStringLiteral(KELDA_EXCEL_FIXTURES);

// Clients of the fixture's codes (the third is not registered), one known
// by the code of its organisation of origin, one whose code holds a quote,
// one whose code the server finds also when typed with "Е" for "Ё".
const char* const kClients =
    "INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,bIsFolder,nGroupID,nEthnicity,"
    "nRelCount) VALUES (201,'АБВ0190Ч','',0,0,0,0),(202,'ГДЕ0285Ж','',0,0,0,0),"
    "(203,'НОВ0101Ч`2','СТР0101Ч',0,0,0,0),(204,'O''Brien','',0,0,0,0),"
    "(206,'ЁЛК0303Ж','',0,0,0,0)";
// Names with a quote and a backslash, to be looked up as they stand; names
// in other quotes and dashes; a consultation counted by code with one kind.
const char* const kQuotedNames =
    "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nSpecFlags) VALUES "
    "(30,0,0,'Пункт О''Нил',1,1,0,0),(31,0,0,'Сидоров \\\\ Ко',2,0,0,0),"
    "(32,0,0,'Шприц 5'' мл',3,65537,0,0),(40,0,0,'Буклет «Профилактика ВИЧ»',3,327681,0,0),"
    "(41,0,0,'Экспресс – тест',3,65537,0,0),(42,0,0,'Шприц «Инсулиновый»',3,65537,0,0),"
    "(43,0,0,'Консультация психолога',3,458753,0,3)";

// A header every case starts from (a case replaces a cell by naming it).
const QStringList kHeader = {
    "1,3=2024-03-05T00:00:00.000",
    "2,3=Пункт Север",
    "3,3=Иванова А. & Ко",
    "1,7=Петров Б.",
    "4,3=Проект Бета",
    "4,7=Вечер",
};
// The material row's entry for one kind of the consultation counted by code.
QString Kind(long flag) {
    return StencilLayout::ConsultationEntry(QStringLiteral("Консультация"), flag);
}

QStringList Cells(const QStringList& overrides) {
    QMap<QString, QString> byPlace;
    for (const QString& c : kHeader + overrides)
        byPlace[c.left(c.indexOf(u'='))] = c;
    return byPlace.values();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString HeaderText(const CDailyReportHeader& h) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(h.date.toString(Qt::ISODate))
        .arg(h.workPlace)
        .arg(h.worker1)
        .arg(h.worker2)
        .arg(h.worker3)
        .arg(h.project)
        .arg(h.groupId);
}

// The cells as "NPP:client:item:count", in NPP and item order (a client not
// found shows its code after the -1).
QString VisitsText(QList<CVisitsSheetCell> visits) {
    std::sort(visits.begin(), visits.end(), [](const auto& a, const auto& b) {
        return std::pair(a.npp, a.item) < std::pair(b.npp, b.item);
    });
    QStringList out;
    for (const CVisitsSheetCell& v : visits)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(v.npp)
                   .arg(v.clientId > 0 ? QString::number(v.clientId)
                                       : QStringLiteral("-1/") + v.clientCode)
                   .arg(v.item)
                   .arg(v.count);
    return out.join(u';');
}

// The message of a value the import did not take: the test file, the
// sheet's row and column as the spreadsheet shows them, the column's name,
// the text.
QString Refused(int row, const char* column, const QString& name, const char* typed,
                const char* reason, const char* file = "Report2one.xml",
                const QString& sheet = QStringLiteral("Лист")) {
    return QStringLiteral("warning: %1, лист «%7», строка %2, столбец %3 «%4»: «%5» — %6; "
                          "значение не загружено, исправьте или очистите его в ведомости")
        .arg(QLatin1String(file))
        .arg(row)
        .arg(QLatin1String(column), name, QString::fromUtf8(typed), QString::fromUtf8(reason),
             sheet);
}

// The client codes of the rows of the draft's sheet, in order.
QString SheetRows(const CDailyReportDraft& draft) {
    QStringList rows;
    const CVisitsSheet& sheet = draft.sheets.value(0);
    for (int r = 0; r < sheet.RowCount(); ++r)
        rows << sheet.Text(r, sheet.ClientColumn());
    return rows.join(u',');
}

// The sheet with every refused value cleared, as the worker clears them.
CVisitsSheet WithoutRefused(CVisitsSheet sheet) {
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < sheet.ColumnCount(); ++c)
            if (!sheet.Refusal(r, c).isEmpty())
                sheet.SetText(r, c, QString());
    return sheet;
}

// Steps the run's bar; stops when told to.
class CountingProgress : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override { ++phases; }
    void Step(const QString&, int count) override { steps += count; }
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return stop; }
    int steps = 0;
    int phases = 0;
    bool stop = false;
};

QStringList Warnings(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("warning: ")) || l.startsWith(QStringLiteral("error: ")))
            out << l;
    return out;
}
} // namespace

class TestSheetImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void folderOfGoodAndBadFiles();
    void calcFilledStencilComesBack();
    void calcFilledSlipsAreReported();
    void sheets_data();
    void sheets();
    void emptyCommentNamesTheFile();
    void lostConnectionStopsTheRun();
    void reportSheetBehindOthers();
    void refusedValuesStayForTheUser();
    void refusedFiles_data();
    void refusedFiles();
    void captionsLost_data();
    void captionsLost();
    void readingStepsAndStops();
    void calcLayouts_data();
    void calcLayouts();
    void sameDayLoadedAgain();

private:
    // Imports one sheet file; answers whether it gave a draft.
    bool Import(const QByteArray& bytes, CDailyReportDraft* draft, QStringList* log,
                qint64 folder = 0) {
        const QString path = m_dir.filePath(QStringLiteral("Report2one.xml"));
        WriteFile(path, bytes);
        CSheetImport import(m_db->Connection(), folder);
        import.SetLimits(m_limits);
        m_questions.clear();
        import.SetEmptySheetQuestion([this](const QString& question) {
            m_questions << question;
        return m_loadEmpty;
    });
    CvRunLogLines lines;
    QList<CDailyReportDraft> drafts;
    QString error;
    if (!import.Run({path}, &lines, nullptr, &drafts, &error))
        qWarning().noquote() << error;
    *log = lines.lines;
    if (drafts.isEmpty())
        return false;
    *draft = drafts.first();
    return true;
}
// Saves the draft's header with sheet as a new report: the stored cells
// as "NPP:client:item:count" in NPP and item order, or "refused: " and
// the reason. The reports are removed afterwards.
QString
SaveDraft(const CDailyReportDraft& draft, const CVisitsSheet& sheet) {
    CDailyReportSave save;
    save.action = EDailyReportAction::Insert;
    save.header = draft.header;
    save.pages = {{0, &sheet, nullptr}};
    CDiaryVerdict refusal;
    QString error;
    qint64 id = 0;
    const QString stored =
        SaveDailyReport(m_db->Connection(), save, &id, &refusal, &error)
            ? m_db->Rows(QStringLiteral("SELECT CONCAT(NPP,':',nClientID,':',nItem,':',"
                                        "nCount) FROM dailyvisits WHERE nReportID=%1 ORDER "
                                        "BY NPP,nItem")
                             .arg(id))
            : QStringLiteral("refused: ") + refusal.text + error;
    m_db->Exec(QStringLiteral("DELETE FROM dailyvisits"));
    m_db->Exec(QStringLiteral("DELETE FROM dailyvisitssubhdr"));
    m_db->Exec(QStringLiteral("DELETE FROM dailyreport"));
    return stored;
}
QString Stored() const {
    return m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM dailyreport")) + u'/' +
           m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM dailyvisits"));
}

std::unique_ptr<SchemaTestDatabase> m_db;
QTemporaryDir m_dir;
QStringList m_questions;   // the questions of the last Import
bool m_loadEmpty = true;   // the answer to them
CSheetFileLimits m_limits; // the stencil's 200 client rows
}
;

void TestSheetImport::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("sheetimport"));
    m_db->Exec(QString::fromUtf8(kDirectory));
    m_db->Exec(QString::fromUtf8(kQuotedNames));
    m_db->Exec(QString::fromUtf8(kClients));
    m_db->Exec(QStringLiteral("INSERT INTO orginf VALUES "
                              "(0,'OWN','Своя','','','','','','','','','','','','','','')"));
    auto* config = new xKDConfiguration;
    QVERIFY(config->ParseConfig(QString::fromUtf8(kConfiguration), QStringLiteral("test")));
    CTarvikApp::SetConfig(config);
    QVERIFY(InitTables());
}

void TestSheetImport::cleanupTestCase() {
    m_db.reset();
    CTarvikApp::SetConfig(nullptr);
    g_SelfTablesKelda.Init(0);
}

// Good files give drafts, in name order; a damaged file and a foreign one (no
// signature) each give their message and no draft, and the run goes on past
// them. A file without a readable date gives its message and a draft with
// the date left empty. Nothing reaches the database.
void TestSheetImport::folderOfGoodAndBadFiles() {
    QTemporaryDir dir;
    const QString good = QStringLiteral("7,2=Шприц 2 мл & игла");
    WriteFile(dir.filePath("Report2a.xml"), SheetFile(Cells({good, "9,1=АБВ0190Ч", "9,2=1"})));
    WriteFile(dir.filePath("Report2b.xml"), SheetFile({}).replace("{HdrStart}", "Итого"));
    WriteFile(dir.filePath("Report2c.xml"), SheetFile(Cells({good})).left(200));
    WriteFile(dir.filePath("Report2d.xml"),
              SheetFile(Cells({"1,3=32.13.2024", good, "9,1=АБВ0190Ч", "9,2=3"})));
    WriteFile(dir.filePath("Report2e.XML"), SheetFile(Cells({good, "9,1=ГДЕ0285Ж", "9,2=2"})));
    WriteFile(dir.filePath("notes.txt"), "not a sheet");

    const QStringList files = CSheetImport::FindFiles(dir.filePath("*.xml"));
    QCOMPARE(files.size(), 5);
    QCOMPARE(CSheetImport::FindFiles(dir.filePath("Report2a.xml")), files.mid(0, 1));
    QVERIFY(CSheetImport::FindFiles(dir.filePath("missing.xml")).isEmpty());

    const QString before = Stored();
    CSheetImport import(m_db->Connection(), 77);
    CvRunLogLines log;
    QList<CDailyReportDraft> drafts;
    QList<QString> handed;
    QString error;
    QVERIFY2(import.Run(files, &log, nullptr, &drafts, &error,
                        [&](const CDailyReportDraft& d) { handed << d.source; }),
             qPrintable(error));
    QCOMPARE(drafts.size(), 3);
    QCOMPARE(handed, (QStringList{files[0], files[3], files[4]}));
    QCOMPARE(VisitsText(drafts[0].visits), QStringLiteral("1:201:9:1"));
    QCOMPARE(HeaderText(drafts[1].header), QStringLiteral("|2|5|6|-1|2|77"));
    QCOMPARE(VisitsText(drafts[1].visits), QStringLiteral("1:201:9:3"));
    QCOMPARE(VisitsText(drafts[2].visits), QStringLiteral("1:202:9:2"));
    QCOMPARE(drafts[2].header.groupId, 77);
    const QStringList warnings = Warnings(log.lines);
    QCOMPARE(warnings.size(), 3);
    QCOMPARE(warnings[0],
             QStringLiteral("warning: Не найдена сигнатура {HdrStart}. Вы удалили ее?"));
    QVERIFY2(warnings[1].startsWith(QStringLiteral("warning: Ошибка загрузки файла:\n")),
             qPrintable(warnings[1]));
    QCOMPARE(warnings[2],
             QStringLiteral("warning: Поле дата не заполнено или заполнено с ошибками: "
                            "Report2d.xml, лист «Лист», строка 5, столбец D: «32.13.2024»"));
    QCOMPARE(log.lines.filter(QStringLiteral("- Анализ файла")).size(), 5);
    QCOMPARE(Stored(), before);
}

// The stencil LibreOffice Calc filled comes back as it was typed (the
// material in the last column the stencil offers included), and the draft
// saves as the report the user sees.
void TestSheetImport::calcFilledStencilComesBack() {
    m_db->Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,"
                              "nEthnicity,nRelCount) VALUES (205,'ЖЗИ1201М',0,0,0,0)"));
    CSheetImport import(m_db->Connection(), 0);
    CvRunLogLines log;
    QList<CDailyReportDraft> drafts;
    QString error;
    QVERIFY(import.Run({QDir(kFixtures).filePath("stencil_filled_by_calc.xml")}, &log, nullptr,
                       &drafts, &error));
    m_db->Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=205"));
    QCOMPARE(Warnings(log.lines), QStringList());
    QCOMPARE(drafts.size(), 1);
    const CDailyReportDraft& d = drafts[0];
    QCOMPARE(HeaderText(d.header), QStringLiteral("2024-03-05|1|5|6|-1|1|0"));
    QCOMPARE(d.header.comment, QStringLiteral("Выезд <вечер>"));
    // Syringes, the consultation's kinds 2 and 8, booklets, and condoms
    // picked in column 255; the third row was left empty, the fourth is NPP 4.
    QCOMPARE(VisitsText(d.visits),
             QStringLiteral("1:201:9:10;1:201:11:2;1:201:14:4;2:202:9:5;2:202:10:2;2:202:11:8;"
                            "4:205:9:3"));
    QCOMPARE(d.sheets.size(), 1);
    const CVisitsSheet& sheet = d.sheets[0];
    QCOMPARE(sheet.RowCount(), 3);
    QCOMPARE(sheet.Text(1, 0), QStringLiteral("ГДЕ0285Ж"));

    // Saved, the rows are those of the file.
    m_db->Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,"
                              "nEthnicity,nRelCount) VALUES (205,'ЖЗИ1201М',0,0,0,0)"));
    QCOMPARE(SaveDraft(d, sheet),
             QStringLiteral("0:201:9:10;0:201:11:2;0:201:14:4;1:202:9:5;1:202:10:2;1:202:11:8;"
                            "2:205:9:3"));
    m_db->Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=205"));
}

// The worker's slips, typed in LibreOffice Calc and saved by it: a sheet of
// notes before the report's, which is renamed; names of the point, the workers, the project,
// a material and a consultation with doubled blanks, in other letters, "ё"
// for "е" or blanks around; a client code in small letters with blanks
// around; a count too large, a negative one, fractions both as Calc stores
// numbers and as text, a count in words, a mark in words and one that reads
// as nothing. Each value comes back exactly or is reported at its cell, and
// no row is lost; the draft saves what was taken.
void TestSheetImport::calcFilledSlipsAreReported() {
    const QString path = QDir(kFixtures).filePath("stencil_slips_by_calc.xml");
    CExcelXML stencil;
    QVERIFY(stencil.Load(path));
    const int top = StencilLayout::FindSignatureRow(stencil, 1);
    QVERIFY(top > 0);
    const int row = top + StencilLayout::kFirstClientRow + 1; // as Calc numbers it

    CSheetImport import(m_db->Connection(), 0);
    import.SetLimits(m_limits);
    CvRunLogLines log;
    QList<CDailyReportDraft> drafts;
    QString error;
    QVERIFY(import.Run({path}, &log, nullptr, &drafts, &error));
    const QString syringe = QStringLiteral("Шприц 2 мл & игла");
    const char* const file = "stencil_slips_by_calc.xml";
    const QString sheet = QStringLiteral("Отчет за 5 марта");
    const char* const fraction = "дробное число, а количество должно быть целым";
    QCOMPARE(Warnings(log.lines),
             (QStringList{
                 Refused(row, "C", syringe, "99999999999", "число слишком велико", file, sheet),
                 Refused(row + 1, "C", syringe, "-3", "количество не может быть отрицательным",
                         file, sheet),
                 Refused(row + 2, "C", syringe, "1,5", fraction, file, sheet),
                 // Calc keeps "2.7" as a number: quoted as the user's locale writes it.
                 Refused(row + 3, "C", syringe, "2,7", fraction, file, sheet),
                 Refused(row + 3, "D",
                         QStringLiteral("консультация:предоставлена консультация/ тестирование "
                                        "(внутри проекта)"),
                         "может быть", "отметка не распознана (ставьте 1 или «да»)", file, sheet),
                 Refused(row + 5, "F", QStringLiteral("буклет <здоровье>"), "пять", "это не число",
                         file, sheet)}));
    QCOMPARE(drafts.size(), 1);
    const CDailyReportDraft& d = drafts[0];
    QCOMPARE(HeaderText(d.header), QStringLiteral("2024-03-05|2|5|6|-1|2|0"));
    QCOMPARE(VisitsText(d.visits), QStringLiteral("1:201:11:2;2:202:11:8;5:201:9:4;6:206:9:2"));
    QCOMPARE(SheetRows(d), QStringLiteral("АБВ0190Ч,ГДЕ0285Ж,ЁЛК0303Ж,O'Brien,АБВ0190Ч,елк0303ж"));
    // The refused values stand in their cells and stop the save; cleared,
    // the draft saves what was taken.
    QVERIFY(SaveDraft(d, d.sheets[0]).startsWith(QStringLiteral("refused: В файле здесь «")));
    QCOMPARE(SaveDraft(d, WithoutRefused(d.sheets[0])),
             QStringLiteral("0:201:11:2;1:202:11:8;4:201:9:4;5:206:9:2"));
}

void TestSheetImport::sheets_data() {
    QTest::addColumn<QStringList>("cells"); // over the common header
    QTest::addColumn<int>("top");           // the signature row
    QTest::addColumn<QString>("header");    // "" when no draft is made
    QTest::addColumn<QString>("visits");
    QTest::addColumn<QStringList>("warnings");

    const QString header = QStringLiteral("2024-03-05|2|5|6|-1|2|0");
    const QString syringe = QStringLiteral("7,2=Шприц 2 мл & игла");
    QTest::newRow("moved down by inserted rows")
        << QStringList{syringe, "9,1=АБВ0190Ч", "9,2=4"} << 40 << header
        << QStringLiteral("1:201:9:4") << QStringList();
    QTest::newRow("date typed in the user's form")
        << QStringList{"1,3=05.03.2024"} << 3 << header << QString() << QStringList();
    // The message quotes what the date cell holds, and says where it is.
    // The date is left empty, never guessed; the rest of the sheet is read.
    const QString undated = QStringLiteral("|2|5|6|-1|2|0");
    for (const char* date : {"", "32.13.2024", "завтра", "05.03.24"})
        QTest::addRow("date '%s' left empty", date)
            << QStringList{QStringLiteral("1,3=") + QString::fromUtf8(date), syringe,
                           "9,1=АБВ0190Ч", "9,2=4"}
            << 3 << undated << QStringLiteral("1:201:9:4")
            << QStringList{QStringLiteral("warning: Поле дата не заполнено или заполнено с "
                                          "ошибками: Report2one.xml, лист «Лист», строка 5, "
                                          "столбец D: ") +
                           (*date ? QStringLiteral("«%1»").arg(QString::fromUtf8(date))
                                  : QStringLiteral("ячейка пуста"))};
    // A column inserted between the caption and its entry: the entry is
    // read, or refused, where it moved.
    QTest::newRow("a date moved right of an empty cell")
        << QStringList{"1,3=", "1,4=2024-03-05", syringe, "9,1=АБВ0190Ч", "9,2=4"} << 3 << header
        << QStringLiteral("1:201:9:4") << QStringList();
    QTest::newRow("a date moved right, unreadable")
        << QStringList{"1,3=", "1,4=32.13.2024", syringe, "9,1=АБВ0190Ч", "9,2=4"} << 3 << undated
        << QStringLiteral("1:201:9:4")
        << QStringList{"warning: Поле дата не заполнено или заполнено с ошибками: Report2one.xml, "
                       "лист «Лист», строка 5, столбец E: «32.13.2024»"};
    QTest::newRow("names with quotes and backslashes")
        << QStringList{"2,3=Пункт О'Нил", "3,3=Сидоров \\ Ко", "7,2=Шприц 5' мл", "9,1=O'Brien",
                       "9,2=1"}
        << 3 << QStringLiteral("2024-03-05|30|31|6|-1|2|0") << QStringLiteral("1:204:32:1")
        << QStringList();
    QTest::newRow("names not found")
        << QStringList{"2,3=Пункт Юг", "3,3= ", "1,7=Кто-то",   "2,7=Петров Б.", "4,3=Другой",
                       "7,3=Бинт",     syringe, "9,1=АБВ0190Ч", "9,2=1",         "9,3=5"}
        << 3 << QStringLiteral("2024-03-05|-1|-1|-1|6|0|0") << QStringLiteral("1:201:9:1")
        << QStringList{"warning: Пункт предоставления не найден в базе: Report2one.xml, лист "
                       "«Лист», строка 6, столбец D: «Пункт Юг»",
                       "warning: Первый социальный работник должен быть заполнен: Report2one.xml, "
                       "лист «Лист», строка 7, столбец D: ячейка пуста",
                       "warning: Кто-то не найден в базе социальных работников: Report2one.xml, "
                       "лист «Лист», строка 5, столбец H; поле оставлено пустым: выберите "
                       "работника в отчете",
                       "warning: Проект не найден в списке проектов: Report2one.xml, лист «Лист», "
                       "строка 8, столбец D: «Другой»",
                       "warning: Бинт не найден в базе материалов: Report2one.xml, лист «Лист», "
                       "строка 11, столбец D; значения столбца не загружены: строка 13 — «5»"};
    QTest::newRow("values under a column without a name")
        << QStringList{syringe, "9,1=АБВ0190Ч", "9,2=1", "9,4=3", "10,1=ГДЕ0285Ж", "10,4=2"} << 3
        << header << QStringLiteral("1:201:9:1")
        << QStringList{"warning: Report2one.xml, лист «Лист», строка 11, столбец E: над столбцом "
                       "нет названия материала; значения столбца не загружены: строка 13 — «3», "
                       "строка 14 — «2»"};
    // A row of sums moved down among the clients fills every column: the
    // columns without a name are said once.
    {
        QStringList cells{syringe, "9,1=АБВ0190Ч", "9,2=1"};
        QStringList said;
        for (int c = 3; c <= 20; ++c) {
            cells << QStringLiteral("10,%1=0").arg(c);
            if (said.size() < 10)
                said << QStringLiteral("%1 строка 14 — «0»").arg(QChar(u'A' + c));
        }
        QTest::newRow("sums moved down under columns without a name")
            << cells << 3 << header << QStringLiteral("1:201:9:1")
            << QStringList{"warning: Report2one.xml, лист «Лист», строка 14, столбец B: в строке "
                           "нет кода клиента; строка оставлена, впишите код",
                           "warning: Report2one.xml, лист «Лист», строка 11: над 18 столбцами "
                           "(D…U) нет названия материала; их значения не загружены: " +
                               said.join(QStringLiteral(", ")) + " и еще 8"};
    }
    QTest::newRow("the last column the stencil offers")
        << QStringList{"7,255=Презерватив", "7,256=Шприц 2 мл & игла", "9,1=АБВ0190Ч", "9,255=3",
                       "9,256=9"}
        << 3 << header << QStringLiteral("1:201:14:3") << QStringList();
    QTest::newRow("counts as typed")
        << QStringList{syringe,           "7,3=Буклет <Здоровье>",
                       "7,4=Презерватив", "9,1=АБВ0190Ч",
                       "9,2=12 шт.",      "9,3=abc",
                       "9,4=0",           "10,1=ГДЕ0285Ж",
                       "10,2= -2",        "10,3=",
                       "10,4=1"}
        << 3 << header << QStringLiteral("1:201:9:12;2:202:14:1")
        << QStringList{Refused(13, "D", "Буклет <Здоровье>", "abc", "это не число"),
                       Refused(14, "C", "Шприц 2 мл & игла", "-2",
                               "количество не может быть отрицательным")};
    // Its values stay with it, and the form asks for the code before saving.
    QTest::newRow("a row without a code stays for its code")
        << QStringList{syringe, "9,2=7", "10,1=ГДЕ0285Ж", "10,2=1"} << 3 << header
        << QStringLiteral("1:-1/:9:7;2:202:9:1")
        << QStringList{"warning: Report2one.xml, лист «Лист», строка 13, столбец B: в строке нет "
                       "кода клиента; строка оставлена, впишите код"};
    // Values the import cannot take exactly are left out with a message at
    // their cell; their rows stay (the checks below count the kept rows).
    QTest::newRow("a count too large for the column")
        << QStringList{syringe, "9,1=АБВ0190Ч", "9,2=99999999999", "10,1=ГДЕ0285Ж", "10,2=3"} << 3
        << header << QStringLiteral("2:202:9:3")
        << QStringList{
               Refused(13, "C", "Шприц 2 мл & игла", "99999999999", "число слишком велико")};
    QTest::newRow("fractions")
        << QStringList{syringe, "7,3=Буклет <Здоровье>", "9,1=АБВ0190Ч", "9,2=1,5",
                       "9,3=2", "10,1=ГДЕ0285Ж",         "10,2=2.7"}
        << 3 << header << QStringLiteral("1:201:10:2")
        << QStringList{Refused(13, "C", "Шприц 2 мл & игла", "1,5",
                               "дробное число, а количество должно быть целым"),
                       Refused(14, "C", "Шприц 2 мл & игла", "2.7",
                               "дробное число, а количество должно быть целым")};
    // Consultation names match as the server compares names: without case,
    // "е" for "ё", blanks folded; a mark may be a word.
    QString kind8 = Kind(8).toUpper();
    kind8.replace(QStringLiteral("Ё"), QStringLiteral("Е")).replace(u' ', QStringLiteral("  "));
    QTest::newRow("consultation marks in words, names in other letters")
        << QStringList{"7,2=" + Kind(2).toLower(),
                       "7,3=" + kind8,
                       "9,1=АБВ0190Ч",
                       "9,2=да",
                       "9,3=Да",
                       "10,1=ГДЕ0285Ж",
                       "10,2=нет",
                       "10,3=+"}
        << 3 << header << QStringLiteral("1:201:11:10;2:202:11:8") << QStringList();
    QTest::newRow("a mark the import cannot read")
        << QStringList{"7,2=" + Kind(2), "9,1=АБВ0190Ч", "9,2=может быть"} << 3 << header
        << QString()
        << QStringList{Refused(13, "C", Kind(2), "может быть",
                               "отметка не распознана (ставьте 1 или «да»)")};
    QTest::newRow("a project typed in other letters, with blanks")
        << QStringList{"4,3= проЁкт  «АЛЬФА» "} << 3 << QStringLiteral("2024-03-05|2|5|6|-1|1|0")
        << QString() << QStringList();
    QTest::newRow("names typed with doubled blanks")
        << QStringList{"2,3=Пункт  Север",       "3,3=Иванова  А.  &  Ко", "1,7=Петров\u00a0 Б.",
                       "7,2=Шприц 2  мл & игла", "9,1=АБВ0190Ч",           "9,2=1"}
        << 3 << header << QStringLiteral("1:201:9:1") << QStringList();
    QTest::newRow("a client by its code of origin, or in another case")
        << QStringList{syringe,  "9,1=СТР0101Ч",  "9,2=1", "10,1=абв0190ч",
                       "10,2=2", "11,1=АБВ0190Ч", "11,2=3"}
        << 3 << header << QStringLiteral("1:203:9:1;2:201:9:2;3:201:9:3") << QStringList();
    QTest::newRow("a client the server finds by a code typed otherwise")
        << QStringList{syringe, "9,1=ЕЛК0303Ж", "9,2=1", "10,1=елк0303ж", "10,2=2"} << 3 << header
        << QStringLiteral("1:206:9:1;2:206:9:2") << QStringList();
    QTest::newRow("one client typed with \"Ё\" and with \"е\" on two rows")
        << QStringList{syringe, "9,1=ЁЛК0303Ж", "9,2=1", "10,1=елк0303ж", "10,2=2"} << 3 << header
        << QStringLiteral("1:206:9:1;2:206:9:2") << QStringList();
    QTest::newRow("one client on two rows")
        << QStringList{syringe,         "7,3=" + Kind(2), "7,4=" + Kind(8), "9,1=АБВ0190Ч",
                       "9,2=1",         "9,3=1",          "10,1=ГДЕ0285Ж",  "10,4=1",
                       "11,1=АБВ0190Ч", "11,2=3",         "11,4=1"}
        << 3 << header << QStringLiteral("1:201:9:1;1:201:11:10;2:202:11:8;3:201:9:3")
        << QStringList();
    QTest::newRow("clients not found keep their own rows")
        << QStringList{"7,3=" + Kind(2), "7,4=" + Kind(8), "9,1=ЯЯЯ0101Ч",  "9,3=1",
                       "10,1=ЮЮЮ0202Ж",  "10,4=1",         "11,1=ЯЯЯ0101Ч", "11,4=1"}
        << 3 << header << QStringLiteral("1:-1/ЯЯЯ0101Ч:11:2;2:-1/ЮЮЮ0202Ж:11:8;3:-1/ЯЯЯ0101Ч:11:8")
        << QStringList{"warning: ЯЯЯ0101Ч не найден в базе клиентов: Report2one.xml, лист "
                       "«Лист», строка 13, столбец B",
                       "warning: ЮЮЮ0202Ж не найден в базе клиентов: Report2one.xml, лист "
                       "«Лист», строка 14, столбец B",
                       "warning: ЯЯЯ0101Ч не найден в базе клиентов: Report2one.xml, лист "
                       "«Лист», строка 15, столбец B"};
    // Its ticks would be dropped by the sheet, which shows only the kinds
    // the consultation carries: the column is refused, its values listed.
    QTest::newRow("a kind the consultation does not carry")
        << QStringList{"7,2=" + Kind(4), "9,1=АБВ0190Ч", "9,2=1"} << 3 << header << QString()
        << QStringList{"warning: " + Kind(4) +
                       ": у консультации «Консультация» нет вида «Направлен на консультацию/ "
                       "тестирование/ лечение»: Report2one.xml, лист «Лист», строка 11, столбец "
                       "C; значения столбца не загружены: строка 13 — «1»"};
    // A folder of the directory is not found, as the program's choosers
    // never offer one.
    QTest::newRow("a folder's name as the point or a material")
        << QStringList{"2,3=Папка пунктов",
                       "7,2=Папка материалов",
                       "7,3=Шприц 2 мл & игла",
                       "9,1=АБВ0190Ч",
                       "9,2=3",
                       "9,3=1"}
        << 3 << QStringLiteral("2024-03-05|-1|5|6|-1|2|0") << QStringLiteral("1:201:9:1")
        << QStringList{"warning: Пункт предоставления не найден в базе: Report2one.xml, лист "
                       "«Лист», строка 6, столбец D: «Папка пунктов» (так названа папка "
                       "справочника, а не запись в ней)",
                       "warning: Папка материалов не найден в базе материалов (так названа папка "
                       "справочника, а не запись в ней): Report2one.xml, "
                       "лист «Лист», строка 11, столбец C; значения столбца не загружены: строка "
                       "13 — «3»"};
}

void TestSheetImport::sheets() {
    QFETCH(QStringList, cells);
    QFETCH(int, top);
    QFETCH(QString, header);
    QFETCH(QString, visits);
    QFETCH(QStringList, warnings);
    CDailyReportDraft draft;
    QStringList log;
    const bool made = Import(SheetFile(Cells(cells), top), &draft, &log);
    QCOMPARE(Warnings(log), warnings);
    QCOMPARE(made, !header.isEmpty());
    if (!made)
        return;
    QCOMPARE(HeaderText(draft.header), header);
    QCOMPARE(VisitsText(draft.visits), visits);
    // Every row of the draft is a row of the sheet the form shows, and so is
    // every row a refused value kept.
    QSet<qint64> rows;
    for (const CVisitsSheetCell& v : draft.visits + draft.keptRows)
        rows.insert(v.npp);
    QCOMPARE(draft.sheets.size(), 1);
    QCOMPARE(draft.sheets[0].RowCount(), rows.size());
}

// A comment left empty names the file and today; when the full path does
// not fit the column, the file's name does, cut from the left as needed.
void TestSheetImport::emptyCommentNamesTheFile() {
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString path = m_dir.filePath(QStringLiteral("Report2one.xml"));
    const QString full = QStringLiteral("Загружено из файла %1. Дата: %2").arg(path, today);
    CDailyReportDraft draft;
    QStringList log;
    QVERIFY(Import(SheetFile(Cells({"4,7="})), &draft, &log));
    const QString& comment = draft.header.comment;
    if (full.size() <= kDailyReportCommentLength) {
        QCOMPARE(comment, full);
    } else {
        // The name whole, never cut mid-word.
        QCOMPARE(comment, QStringLiteral("Из файла Report2one.xml, ") + today);
    }
    // A comment typed into the sheet is kept as typed, blanks and all.
    QVERIFY(Import(SheetFile(Cells({"4,7= вечер "})), &draft, &log));
    QCOMPARE(draft.header.comment, QStringLiteral(" вечер "));
}

// A look-up the server cannot answer ends the run with the server's word,
// not with a report built on guesses.
void TestSheetImport::lostConnectionStopsTheRun() {
    const QString path = m_dir.filePath(QStringLiteral("Report2lost.xml"));
    WriteFile(path, SheetFile(Cells({"7,2=Шприц 2 мл & игла", "9,1=АБВ0190Ч", "9,2=1"})));
    m_db->Exec(QStringLiteral("RENAME TABLE clientdata TO clientdata_away"));
    CSheetImport import(m_db->Connection(), 0);
    CvRunLogLines log;
    QList<CDailyReportDraft> drafts;
    QString error;
    const bool ok = import.Run({path, path}, &log, nullptr, &drafts, &error);
    m_db->Exec(QStringLiteral("RENAME TABLE clientdata_away TO clientdata"));
    QVERIFY(!ok);
    QVERIFY(drafts.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("clientdata")), qPrintable(error));
    QCOMPARE(log.lines.filter(QStringLiteral("- Анализ файла")).size(), 1);
    QVERIFY(log.lines.last().startsWith(QStringLiteral("error: ")));
}

// A sheet a user added before the report's own does not hide the report:
// the signature is searched on every sheet, and the report read from its own.
void TestSheetImport::reportSheetBehindOthers() {
    CDailyReportDraft draft;
    QStringList log;
    QVERIFY(Import(SheetFile(Cells({"7,2=Шприц 2 мл & игла", "9,1=АБВ0190Ч", "9,2=4"}), 5, 2),
                   &draft, &log));
    QCOMPARE(Warnings(log), QStringList());
    QCOMPARE(HeaderText(draft.header), QStringLiteral("2024-03-05|2|5|6|-1|2|0"));
    QCOMPARE(VisitsText(draft.visits), QStringLiteral("1:201:9:4"));
}

// A refused value stands in its cell of the draft as the file showed it,
// refused with its reason, its row and its column in the sheet the form
// shows; the save is refused at the first such cell, and once the user has
// cleared them it stores what was taken and nothing in their place.
void TestSheetImport::refusedValuesStayForTheUser() {
    CDailyReportDraft draft;
    QStringList log;
    QVERIFY(Import(SheetFile(Cells({"7,2=Шприц 2 мл & игла", "7,3=Презерватив", "9,1=АБВ0190Ч",
                                    "9,2=-3", "10,1=ГДЕ0285Ж", "10,2=2", "11,1=ЁЛК0303Ж",
                                    "11,3=1,5", "12,1=ЯЯЯ0101Ч", "12,3=много"})),
                   &draft, &log));
    QCOMPARE(Warnings(log).size(), 4);
    QVERIFY2(Warnings(log).last().contains(QStringLiteral("ЯЯЯ0101Ч не найден")),
             qPrintable(Warnings(log).join(u'\n')));
    QCOMPARE(VisitsText(draft.visits), QStringLiteral("2:202:9:2"));
    QCOMPARE(SheetRows(draft), QStringLiteral("АБВ0190Ч,ГДЕ0285Ж,ЁЛК0303Ж,ЯЯЯ0101Ч"));
    CVisitsSheet sheet = draft.sheets[0];
    const int syringe = sheet.FindColumn({9, -1}), condom = sheet.FindColumn({14, -1});
    QVERIFY(syringe > 0 && condom > 0);
    const QStringList shown{QStringLiteral("-3|"), QStringLiteral("2|"), QStringLiteral("|1,5"),
                            QStringLiteral("|много")};
    for (int r = 0; r < sheet.RowCount(); ++r)
        QCOMPARE(sheet.Text(r, syringe) + u'|' + sheet.Text(r, condom), shown[r]);
    const QString negative = QStringLiteral("В файле здесь «-3» — количество не может быть "
                                            "отрицательным. Исправьте значение или очистите "
                                            "ячейку.");
    QCOMPARE(sheet.Refusal(0, syringe), negative);
    QCOMPARE(sheet.Number(0, syringe), 0);
    QCOMPARE(sheet.Total(syringe), 2);
    QVERIFY(sheet.Refusal(2, condom).contains(QStringLiteral("дробное число")));
    QVERIFY(sheet.Refusal(3, condom).contains(QStringLiteral("это не число")));

    // The refused values stop the save at their cells (the form names them
    // before the unknown code).
    QCOMPARE(CheckDailyReportCells({{0, &sheet, nullptr}}).text, negative);
    sheet.RemoveRows(3, 1);
    QCOMPARE(SaveDraft(draft, sheet), QStringLiteral("refused: ") + negative);
    // Typed over, a cell is the user's again.
    sheet.SetText(0, syringe, QStringLiteral("3"));
    QCOMPARE(sheet.Refusal(0, syringe), QString());
    QVERIFY(SaveDraft(draft, sheet).contains(QStringLiteral("дробное число")));
    sheet.SetText(2, condom, QString());
    QCOMPARE(SaveDraft(draft, sheet), QStringLiteral("0:201:9:3;1:202:9:2"));
}

// Files that cannot be a daily sheet are refused with their reason and give
// no draft; the oversized ones before they are read.
void TestSheetImport::refusedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("clientRows"); // the option MaxClientsCountXML
    QTest::addColumn<QString>("message");
    const QString sheet = QStringLiteral("не ведомость");
    QTest::newRow("empty") << QByteArray() << 200 << sheet + ": файл пуст";
    QTest::newRow("blanks and a declaration")
        << QByteArray(" \n<?xml version=\"1.0\"?>\n") << 200 << sheet + ": файл пуст";
    QTest::newRow("binary") << QByteArray("\x01\x02\x00\x03<Workbook>", 14) << 200
                            << sheet + ": это не текстовый файл XML";
    QTest::newRow("plain text") << QByteArray("Иванов 3 шприца") << 200
                                << sheet + ": это не файл XML";
    QTest::newRow("another XML document")
        << QByteArray("<?xml version=\"1.0\"?><html><body>{HdrStart}</body></html>") << 200
        << sheet + ": это документ «html», а не таблица Excel 2003 XML";
    QTest::newRow("a document type declaration")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY e \"e\">]>"
                      "<Workbook/>")
        << 200 << QStringLiteral("файлы с DTD не принимаются");
    const QString workbook = QStringLiteral("книга в формате .xlsx или .ods. Откройте его в "
                                            "LibreOffice Calc и сохраните через «Файл → "
                                            "Сохранить как…», выбрав тип файла «Таблица XML "
                                            "2003 (.xml)»");
    QTest::newRow("xlsx or ods") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) << 200 << workbook;
    // The filled stencil as Calc saves it when the user keeps its offer.
    for (const char* saved : {"stencil_filled_by_calc.ods", "stencil_filled_by_calc.xlsx"}) {
        QFile file(QDir(kFixtures).filePath(QString::fromLatin1(saved)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::addRow("%s", saved) << file.readAll() << 200 << workbook;
    }
    QTest::newRow("old xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9) << 200
                             << QStringLiteral("в старом формате .xls");
    // Made here, not kept among the fixtures.
    QByteArray large = "<?xml version=\"1.0\"?><Workbook>";
    large += QByteArray(CSheetFileLimits::kMaxBytes, ' ');
    large += "</Workbook>";
    QTest::newRow("larger than a sheet can be")
        << large << 200 << QStringLiteral("а ведомость не может быть больше 16 МБ");
    QTest::newRow("more rows than a sheet holds")
        << SheetFile({QStringLiteral("2199,1=АБВ0190Ч")}) << 200
        << QStringLiteral("в нём больше 2200 строк, а ведомость вмещает 200 строк клиентов");
    QTest::newRow("client rows beyond the option")
        << SheetFile(Cells({"7,2=Шприц 2 мл & игла", "9,1=АБВ0190Ч", "14,1=ГДЕ0285Ж"})) << 5
        << QStringLiteral("заполнены строки клиентов дальше 5-й, а ведомость вмещает 5 строк");
}

void TestSheetImport::refusedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, clientRows);
    QFETCH(QString, message);
    m_limits.clientRows = clientRows;
    CDailyReportDraft draft;
    QStringList log;
    const bool made = Import(bytes, &draft, &log);
    m_limits = CSheetFileLimits();
    QVERIFY(!made);
    const QStringList warnings = Warnings(log);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(message), qPrintable(warnings[0]));
    QVERIFY2(warnings[0].contains(QStringLiteral("Report2one.xml")), qPrintable(warnings[0]));
}

// A caption of the stencil typed over: the warning says where the stencil
// has it and what was not loaded for want of it, the header's entry or the
// sheet's client rows.
void TestSheetImport::captionsLost_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("warning");
    const QString place =
        QStringLiteral("warning: Report2one.xml, лист «Лист»: не найдена подпись ");
    const QString keep =
        QStringLiteral(" Не вставляйте и не удаляйте столбцы и не меняйте подписи бланка.");
    QTest::newRow("a header entry's")
        << QStringLiteral("1,6=Соц. работник 2")
        << place +
               QStringLiteral("«Социальный работник 2» (в бланке она в строке 5, столбце G); "
                              "поле «Социальный работник 2» не загружено.") +
               keep;
    QTest::newRow("the client code's")
        << QStringLiteral("6,1=Код")
        << place +
               QStringLiteral("«Код клиента» (в бланке она в строке 10, столбце B); строки "
                              "клиентов не загружены.") +
               keep;
}

void TestSheetImport::captionsLost() {
    QFETCH(QString, cell);
    QFETCH(QString, warning);
    CDailyReportDraft draft;
    QStringList log;
    Import(SheetFile(Cells({"7,2=Шприц 2 мл & игла", "9,1=АБВ0190Ч", "9,2=1", cell})), &draft,
           &log);
    QVERIFY2(Warnings(log).contains(warning), qPrintable(log.join(u'\n')));
}

// The read moves the run's bar by its share, parses in a worker, and a stop
// the user gave ends it with the file not read.
void TestSheetImport::readingStepsAndStops() {
    const QString path = m_dir.filePath(QStringLiteral("Report2steps.xml"));
    WriteFile(path, SheetFile(Cells({"7,2=Шприц 2 мл & игла", "9,1=АБВ0190Ч", "9,2=1"})));
    CountingProgress progress;
    CExcelXML sheet;
    QString why;
    QCOMPARE(ReadSheetFile(path, m_limits, &progress, 100, &sheet, &why), ESheetFileRead::Read);
    QCOMPARE(progress.steps, 100);
    QCOMPARE(progress.phases, 0);
    QVERIFY(sheet.GetCellCount() > 0);

    progress.stop = true;
    CExcelXML stopped;
    QCOMPARE(ReadSheetFile(path, m_limits, &progress, 100, &stopped, &why),
             ESheetFileRead::Stopped);
    QCOMPARE(stopped.GetCellCount(), 0);
}

// The layouts workers give the sheet in LibreOffice Calc, each made and
// saved by Calc (fixtures/make_layouts.py): every value comes back in its
// place or is refused at its cell, no day of a file is lost, and each draft
// saves as it reads.
void TestSheetImport::calcLayouts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loadEmpty");     // the answer to the empty-sheet question
    QTest::addColumn<QStringList>("drafts"); // "header|comment|sheet|visits"
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("questions");

    const QString header = QStringLiteral("2024-03-05|2|5|6|-1|2|0");
    // The day most layouts hold: the header above, the comment «Вечер», the
    // visits given.
    const auto evening = [&](const QString& visits) {
        return header + QStringLiteral("|Вечер|Sheet1|") + visits;
    };
    // The names and reasons the refused values of the layouts share.
    const QString sheet = QStringLiteral("Sheet1");
    const QString syringe = QStringLiteral("Шприц 2 мл & игла");
    const QString booklet = QStringLiteral("Буклет <Здоровье>");
    const QString condom = QStringLiteral("Презерватив");
    const char* const packs = "в упаковке (пачке, коробке, блоке, наборе) может быть "
                              "несколько штук; впишите количество штук";
    const char* const multiplies =
        "слово после числа умножает его (тысячи, миллионы); впишите количество цифрами";
    QTest::newRow("cells merged down")
        << "layout_merged.xml" << true
        << QStringList{evening("1:201:9:1;2:202:9:2;2:202:10:3;2:202:11:2;"
                               "2:202:14:1;3:206:10:7;4:201:10:1;4:201:14:2;5:-1/:9:6;6:-1/:9:8;"
                               "6:-1/:14:9")}
        << QStringList{"warning: layout_merged.xml, лист «Sheet1»: ячейки C14:C15 объединены "
                       "(«5»); в строках клиентов объединенные ячейки не загружаются, впишите "
                       "значение в одну ячейку",
                       "warning: layout_merged.xml, лист «Sheet1»: ячейки B16:B17 объединены "
                       "(«ЖЗИ1201М»); в строках клиентов объединенные ячейки не загружаются, "
                       "впишите значение в одну ячейку"}
        << 0;
    QTest::newRow("the sheet copied for the next day")
        << "layout_two_sheets.xml" << true
        << QStringList{header + "|Вечер|5 марта|1:201:9:10;1:201:14:2;2:202:10:1;2:202:11:2;"
                                "3:206:9:4;3:206:10:2;3:206:14:3",
                       "2024-03-06|2|5|6|-1|2|0|Вечер|6 марта|1:201:10:5;2:205:9:3;2:205:11:2"}
        << QStringList{} << 0;
    QTest::newRow("a column deleted in the header's columns")
        << "layout_column_deleted.xml" << true
        << QStringList{"2024-03-05|2|5|6|5|2|0|Выезд в парк|Sheet1|1:201:9:1;1:201:11:2;"
                       "2:202:14:2"}
        << QStringList{} << 0;
    QTest::newRow("a column inserted in the header's columns")
        << "layout_column_inserted.xml" << true
        << QStringList{header + "|Выезд в парк|Sheet1|1:201:9:1;1:201:14:3"} << QStringList{} << 0;
    QTest::newRow("a caption typed over")
        << "layout_caption_lost.xml" << true
        << QStringList{"2024-03-05|2|5|-1|-1|2|0|Вечер|Sheet1|1:201:9:1"}
        << QStringList{"warning: layout_caption_lost.xml, лист «Sheet1»: не найдена подпись "
                       "«Социальный работник 2» (в бланке она в строке 4, столбце G); поле "
                       "«Социальный работник 2» не загружено. Не вставляйте и не удаляйте "
                       "столбцы и не меняйте подписи бланка."}
        << 0;
    QTest::newRow("names with other quotes and dashes")
        << "layout_other_quotes.xml" << true
        << QStringList{"2024-03-05|1|5|6|-1|2|0|Вечер|Sheet1|1:201:40:1;1:201:41:2;2:202:40:2;"
                       "2:202:42:1"}
        << QStringList{"warning: Салфетки спиртовые не найден в базе материалов: "
                       "layout_other_quotes.xml, лист «Sheet1», строка 10, столбец E; значения "
                       "столбца не загружены: строка 12 — «3», строка 13 — «5»"}
        << 0;
    QTest::newRow("client codes with Latin look-alikes")
        << "layout_latin_code.xml" << true
        << QStringList{evening("1:201:9:1;2:202:9:2;3:-1/ЯЯA0101Ч:9:3")}
        << QStringList{"warning: layout_latin_code.xml, лист «Sheet1», строка 12, столбец B: в "
                       "коде «AБВ0190Ч» латинские буквы: A (1-я); принят код клиента АБВ0190Ч",
                       "warning: layout_latin_code.xml, лист «Sheet1», строка 13, столбец B: в "
                       "коде «ГДE0285Ж» латинские буквы: E (3-я); принят код клиента ГДЕ0285Ж",
                       "warning: ЯЯA0101Ч не найден в базе клиентов (в коде латинские буквы: A "
                       "(3-я)): layout_latin_code.xml, лист «Sheet1», строка 14, столбец B"}
        << 0;
    // A date that does not read as one day is left empty for the form.
    const QString undated = QStringLiteral("|2|5|6|-1|2|0|Вечер|Sheet1|");
    QTest::newRow("a date typed as text in another form")
        << "layout_date_text.xml" << true << QStringList{undated + "1:201:9:1"}
        << QStringList{"warning: Поле дата не заполнено или заполнено с ошибками: "
                       "layout_date_text.xml, лист «Sheet1», строка 4, столбец D: «5 марта 2024»"}
        << 0;
    QTest::newRow("a fraction typed with a comma")
        << "layout_fraction.xml" << true << QStringList{evening("1:201:14:2")}
        << QStringList{Refused(12, "C", syringe, "1,5",
                               "дробное число, а количество должно быть целым",
                               "layout_fraction.xml", QStringLiteral("Sheet1"))}
        << 0;
    QTest::newRow("a header without client rows, loaded")
        << "layout_header_only.xml" << true << QStringList{evening("")} << QStringList{} << 1;
    // The totals row under the material names: deleted, or cleared and a
    // client typed there, it is the first client row; a code typed over its
    // count of clients makes it a client's, the sums beside are not his
    // counts; left as numbers by a second save in Calc it stays the totals.
    const QString day = QStringLiteral("1:201:9:10;1:201:14:2;2:202:10:1;2:202:11:2;3:206:9:4;"
                                       "3:206:10:2;3:206:14:3");
    QTest::newRow("the totals row deleted")
        << "layout_totals_deleted.xml" << true
        << QStringList{evening("0:201:9:10;0:201:14:2;1:202:10:1;1:202:11:2;"
                               "2:206:9:4;2:206:10:2;2:206:14:3")}
        << QStringList{} << 0;
    QTest::newRow("a client typed into the cleared totals row")
        << "layout_totals_cleared.xml" << true
        << QStringList{evening("0:205:9:6;0:205:11:2;") + day} << QStringList{} << 0;
    QTest::newRow("a code typed over the totals")
        << "layout_totals_code_over_sums.xml" << true << QStringList{evening("0:205:10:7;") + day}
        << QStringList{} << 0;
    QTest::newRow("the totals left as numbers by a second save")
        << "layout_totals_saved_twice.xml" << true << QStringList{evening(day)} << QStringList{}
        << 0;
    // One material in two columns: the second is refused, naming the first,
    // whatever letters it was typed in; so is a kind picked twice.
    QTest::newRow("a material picked in two columns")
        << "layout_material_twice.xml" << true
        << QStringList{evening("1:201:9:10;1:201:11:2;2:202:10:1")}
        << QStringList{"warning: шприц 2 МЛ & ИГЛА: уже выбран в столбце C («Шприц 2 мл & "
                       "игла»): layout_material_twice.xml, лист «Sheet1», строка 10, столбец E; "
                       "значения столбца не загружены: строка 12 — «3», строка 13 — «2»",
                       "warning: " + Kind(2) +
                           ": уже выбран в столбце F: layout_material_twice.xml, лист «Sheet1», "
                           "строка 10, столбец G; значения столбца не загружены: строка 13 — "
                           "«1»"}
        << 0;
    QTest::newRow("consultation kinds typed by hand")
        << "layout_kinds_by_hand.xml" << true << QStringList{evening("1:201:9:1;1:201:11:2")}
        << QStringList{"warning: " + Kind(4) +
                           ": у консультации «Консультация» нет вида «Направлен на консультацию/ "
                           "тестирование/ лечение»: layout_kinds_by_hand.xml, лист «Sheet1», "
                           "строка 10, столбец D; значения столбца не загружены: строка 12 — "
                           "«1», строка 13 — «1»",
                       "warning: Консультация врача:Предоставлена консультация/ тестирование "
                       "(внутри проекта): консультация «Консультация врача» не отмечается по "
                       "коду клиента, ее вносят на листе «Переадресация и перенаправления»: "
                       "layout_kinds_by_hand.xml, лист «Sheet1», строка 10, столбец E; значения "
                       "столбца не загружены: строка 13 — «1»"}
        << 0;
    // By its bare name, a consultation stands for its one kind; with
    // several, none, or not counted by code, the column is refused.
    QTest::newRow("consultations picked by their bare names")
        << "layout_bare_consultations.xml" << true
        << QStringList{evening("1:201:43:2;2:202:43:2;3:206:43:2")}
        << QStringList{"warning: Консультация: у консультации несколько видов, выберите в строке "
                       "материалов один из них: «" +
                           Kind(2) + "», «" + Kind(8) +
                           "»: layout_bare_consultations.xml, лист «Sheet1», строка 10, столбец "
                           "D; значения столбца не загружены: строка 12 — «1»",
                       "warning: Консультация врача: консультация «Консультация врача» не "
                       "отмечается по коду клиента, ее вносят на листе «Переадресация и "
                       "перенаправления»: layout_bare_consultations.xml, лист «Sheet1», строка "
                       "10, столбец E; значения столбца не загружены: строка 13 — «2»",
                       "warning: Тест на ВИЧ: у консультации нет видов, отмечаемых по коду "
                       "клиента: layout_bare_consultations.xml, лист «Sheet1», строка 10, "
                       "столбец F; значения столбца не загружены: строка 13 — «1»"}
        << 0;
    QTest::newRow("a material folder's name")
        << "layout_folder_name.xml" << true << QStringList{evening("1:201:9:1")}
        << QStringList{"warning: Папка материалов не найден в базе материалов (так названа "
                       "папка справочника, а не запись в ней): "
                       "layout_folder_name.xml, лист «Sheet1», строка 10, столбец D; значения "
                       "столбца не загружены: строка 12 — «4»"}
        << 0;
    // The day's block copied below itself for the next day: each block its
    // own report, a block that cannot be read named by its row.
    const QString nextDay = QStringLiteral("1:201:10:5;2:205:9:3;2:205:11:2");
    QTest::newRow("the day's block copied below itself")
        << "layout_two_blocks.xml" << true
        << QStringList{evening(day), "2024-03-06|2|5|6|-1|2|0|Вечер|Sheet1|" + nextDay}
        << QStringList{} << 0;
    QTest::newRow("the copied block without its date")
        << "layout_two_blocks_undated.xml" << true << QStringList{evening(day), undated + nextDay}
        << QStringList{"warning: Поле дата не заполнено или заполнено с ошибками: "
                       "layout_two_blocks_undated.xml, лист «Sheet1», бланк со строки 23, строка "
                       "24, столбец D: ячейка пуста"}
        << 0;
    // A count followed by words that name what was given or its pieces is
    // the count; a sign or a word that may change the number is refused at
    // its cell, never cut to its digits.
    {
        const char* const file = "layout_counts_with_signs.xml";
        const char* const sign =
            "знак после числа может менять его (дробь, степень, процент); впишите целое число";
        QTest::newRow("counts followed by a sign or a word")
            << file << true << QStringList{evening("1:201:10:12;2:202:10:5;4:205:10:1")}
            << QStringList{Refused(12, "C", syringe, "3½", sign, file, sheet),
                           Refused(12, "E", condom, "2 ¾", sign, file, sheet),
                           Refused(13, "C", syringe, "2²", sign, file, sheet),
                           Refused(13, "F", Kind(2), "1½",
                                   "отметка не распознана (ставьте 1 или «да»)", file, sheet),
                           Refused(14, "C", syringe, "10³", sign, file, sheet),
                           Refused(14, "D", booklet, "2 тыс.", multiplies, file, sheet),
                           Refused(14, "E", condom, "3 уп.", packs, file, sheet),
                           Refused(15, "E", condom, "10%", sign, file, sheet)}
            << 0;
    }
    // The day's block pasted below itself from «Дата» down, without the
    // signature row: the next day is a report of its own, its counts under
    // its own materials.
    QTest::newRow("the day's block pasted without its signature row")
        << "layout_pasted_without_signature.xml" << true
        << QStringList{evening(day),
                       "2024-03-06|2|5|6|-1|2|0|Вечер|Sheet1|1:201:14:5;2:205:9:7;2:205:14:1"}
        << QStringList{} << 0;
    // Codes that differ from registered ones only by a sign at the end, a
    // zero for the letter О (or the other way), or an invisible character:
    // not taken, and the message says what sets each apart, at its cell.
    {
        const QString at =
            QStringLiteral(" не найден в базе клиентов: layout_codes_look_alike.xml, лист "
                           "«Sheet1», строка %1, столбец B; ");
        QTest::newRow("codes that look like registered ones")
            << "layout_codes_look_alike.xml" << true
            << QStringList{evening("1:-1/АБВ0190Ч.:9:1;2:-1/ГДЕ0285Ж-:9:2;"
                                   "3:-1/Н0В0101Ч`2:9:3;4:-1/ЁЛК03О3Ж:9:4;"
                                   "5:-1/АБВ0190Ч\u200b:9:5;6:205:9:6")}
            << QStringList{"warning: АБВ0190Ч." + at.arg(12) +
                               "в конце кода «.», а код «АБВ0190Ч» в базе клиентов есть",
                           "warning: ГДЕ0285Ж-" + at.arg(13) +
                               "в конце кода «-», а код «ГДЕ0285Ж» в базе клиентов есть",
                           "warning: Н0В0101Ч`2" + at.arg(14) +
                               "в коде цифра 0 на месте буквы О (2-й знак), а код "
                               "«НОВ0101Ч`2» в базе клиентов есть",
                           "warning: ЁЛК03О3Ж" + at.arg(15) +
                               "в коде буква О на месте цифры 0 (6-й знак), а код «ЁЛК0303Ж» "
                               "в базе клиентов есть",
                           "warning: АБВ0190Ч[U+200B]" + at.arg(16) +
                               "после кода невидимый знак U+200B, а код «АБВ0190Ч» в базе "
                               "клиентов есть"}
            << 0;
    }
    // A point and workers set to folders or names the directory does not
    // hold, a project the list does not hold and a comment longer than the
    // report holds: each refused at its cell with what was typed, the
    // second and third workers too; the save refuses the report.
    {
        const QString at = QStringLiteral(": layout_header_names_unknown.xml, лист «Sheet1», "
                                          "строка %1, столбец %2");
        const QString folder =
            QStringLiteral(" (так названа папка справочника, а не запись в ней)");
        const QString empty =
            QStringLiteral("; поле оставлено пустым: выберите работника в отчете");
        QTest::newRow("point, workers, project and comment not taken")
            << "layout_header_names_unknown.xml" << true
            << QStringList{"2024-03-05|-1|-1|-1|-1|0|0||Sheet1|1:201:9:1"}
            << QStringList{"warning: Пункт предоставления не найден в базе" + at.arg(5).arg("D") +
                               ": «Папка пунктов»" + folder,
                           "warning: Сидорова В. не найден в базе социальных работников" +
                               at.arg(6).arg("D") + empty,
                           "warning: Папка работников не найден в базе социальных работников" +
                               at.arg(4).arg("H") + folder + empty,
                           "warning: Кузнецов Д. не найден в базе социальных работников" +
                               at.arg(5).arg("H") + empty,
                           "warning: Проект не найден в списке проектов" + at.arg(7).arg("D") +
                               ": «Проект Гамма»",
                           "warning: Комментарий длиннее 50 знаков (119)" + at.arg(7).arg("H") +
                               "; комментарий не загружен, впишите его в отчет короче. Полностью: "
                               "«Выезд в парк у вокзала вместе с волонтерами, раздали буклеты и "
                               "провели консультации, двое пришли впервые. Завтра снова.»"}
            << 0;
    }
    // A column inserted at D, between the captions and their entries: each
    // entry is read from where it moved.
    QTest::newRow("a column inserted between the captions and their entries")
        << "layout_column_inserted_at_d.xml" << true << QStringList{evening(day)} << QStringList{}
        << 0;
    // Counts typed into text cells: a point or comma before three digits is
    // a thousand or a fraction, nobody can tell; words after a number that
    // name what was given keep it, words that change it are refused.
    {
        const char* const file = "layout_counts_as_text.xml";
        const char* const thousands = "точка или запятая перед тремя цифрами: это может быть и "
                                      "дробь, и разряд тысяч; впишите количество без точки и "
                                      "запятой";
        QTest::newRow("counts typed as text")
            << file << true << QStringList{evening("1:201:10:5;1:201:14:3;2:202:14:12;3:206:9:5")}
            << QStringList{Refused(12, "C", syringe, "1.000", thousands, file, sheet),
                           Refused(13, "C", syringe, "1,000", thousands, file, sheet),
                           Refused(13, "D", booklet, "2 пачки", packs, file, sheet),
                           Refused(14, "D", booklet, "3 к", multiplies, file, sheet),
                           Refused(14, "E", condom, "5 мл",
                                   "после числа мера другого рода (мл, г, м…); впишите "
                                   "количество штук",
                                   file, sheet)}
            << 0;
    }
    // A truth value is no count, typed or computed, and neither is a date;
    // it ticks a consultation's kind.
    {
        const char* const file = "layout_truth_values.xml";
        const char* const truth = "логическое значение (ИСТИНА или ЛОЖЬ), а не количество";
        QTest::newRow("truth values and a date in counts")
            << file << true << QStringList{evening("1:201:10:2;2:202:10:1;2:202:11:2;3:206:14:3")}
            << QStringList{Refused(12, "C", syringe, "ИСТИНА", truth, file, sheet),
                           Refused(13, "C", syringe, "ИСТИНА", truth, file, sheet),
                           Refused(14, "C", syringe, "05.03.2024",
                                   "дата или время, а не количество", file, sheet)}
            << 0;
    }
    // The date cell holds one date: two days typed into it are not read as
    // either.
    QTest::newRow("a range of dates in the date cell")
        << "layout_date_range.xml" << true << QStringList{undated + "1:201:9:1"}
        << QStringList{"warning: Поле дата не заполнено или заполнено с ошибками: "
                       "layout_date_range.xml, лист «Sheet1», строка 4, столбец D: "
                       "«21.02.2028–22.02.2028»"}
        << 0;
    // A time or a date typed into the comment is the text the cell shows.
    QTest::newRow("a time typed into the comment")
        << "layout_comment_time.xml" << true << QStringList{header + "|14:30:00|Sheet1|1:201:9:1"}
        << QStringList{} << 0;
    QTest::newRow("a date typed into the comment")
        << "layout_comment_date.xml" << true << QStringList{header + "|05.03.2024|Sheet1|1:201:9:1"}
        << QStringList{} << 0;
    // An emoji the report cannot store: named at its cell; the comment
    // stays for the form, whose save refuses it.
    QTest::newRow("an emoji in the comment")
        << "layout_comment_emoji.xml" << true
        << QStringList{header + "|Выезд \U0001F600|Sheet1|1:201:9:1"}
        << QStringList{"warning: В комментарии знаки, которые база данных не хранит (эмодзи): "
                       "«\U0001F600»: layout_comment_emoji.xml, лист «Sheet1», строка 7, столбец "
                       "H: «Выезд \U0001F600»; уберите их из комментария отчета"}
        << 0;
    // The table's head repeated for the afternoon: its clients are the same
    // day's, read by the names of their own head.
    QTest::newRow("the table's head repeated for the afternoon")
        << "layout_head_repeated.xml" << true
        << QStringList{evening(day + ";7:205:9:3;8:201:10:1;8:201:11:2;9:202:14:2")}
        << QStringList{} << 0;
    QTest::newRow("a header without client rows, not loaded")
        << "layout_header_only.xml" << false << QStringList{}
        << QStringList{"warning: layout_header_only.xml, лист «Sheet1»: в ведомости нет ни одной "
                       "строки клиента; ведомость не загружена"}
        << 1;
}

void TestSheetImport::calcLayouts() {
    QFETCH(QString, file);
    QFETCH(bool, loadEmpty);
    QFETCH(QStringList, drafts);
    QFETCH(QStringList, warnings);
    QFETCH(int, questions);
    m_db->Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,"
                              "nEthnicity,nRelCount) VALUES (205,'ЖЗИ1201М',0,0,0,0)"));
    CSheetImport import(m_db->Connection(), 0);
    QStringList asked;
    import.SetEmptySheetQuestion([&](const QString& question) {
        asked << question;
    return loadEmpty;
});
CvRunLogLines log;
QList<CDailyReportDraft> read;
QString error;
QVERIFY2(import.Run({QDir(kFixtures).filePath(file)}, &log, nullptr, &read, &error),
         qPrintable(error));
QCOMPARE(Warnings(log.lines), warnings);
QCOMPARE(asked.size(), questions);
QStringList made;
for (const CDailyReportDraft& d : read)
    made << HeaderText(d.header) + u'|' + d.header.comment + u'|' + d.sheet + u'|' +
                VisitsText(d.visits);
QCOMPARE(made, drafts);
// Each draft carries the warnings of its own day (and of the days of its
// file not loaded), for the form's message list.
QStringList carried;
for (const CDailyReportDraft& d : read)
    for (const QString& w : d.warnings)
        carried << QStringLiteral("warning: ") + w;
carried.removeDuplicates();
for (const QString& w : carried)
    QVERIFY2(warnings.contains(w), qPrintable(w));
if (read.size() == 1 && !file.contains(QStringLiteral("undated")))
    QCOMPARE(carried, warnings);
// Each draft whose rows all name clients and whose header is whole saves
// the cells it shows (its kept rows hold their places); any other is
// refused by the save, nothing stored in place of what the import refused.
for (const CDailyReportDraft& d : read) {
    // A value refused stands in its cell and stops the save there; cleared,
    // the draft saves as any other.
    CVisitsSheet sheet = d.sheets.value(0);
    // Each value said not taken stands in its cell (a merged count too).
    const qsizetype said =
        std::count_if(d.warnings.cbegin(), d.warnings.cend(), [](const QString& w) {
            return w.contains(QStringLiteral("; значение не загружено"));
        });
    int standing = 0;
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < sheet.ColumnCount(); ++c)
            standing += sheet.Refusal(r, c).isEmpty() ? 0 : 1;
    QVERIFY2(standing >= said && standing == d.refusedCells.size(), qPrintable(file));
    if (!d.refusedCells.isEmpty()) {
        const QString first = CheckDailyReportCells({{0, &sheet, nullptr}}).text;
        QVERIFY2(first.startsWith(QStringLiteral("В файле здесь «")), qPrintable(first));
        const QString saved = SaveDraft(d, sheet);
        QVERIFY2(saved.startsWith(QStringLiteral("refused: ")), qPrintable(saved));
        sheet = WithoutRefused(sheet);
    }
    if (std::any_of(d.visits.cbegin(), d.visits.cend(),
                    [](const CVisitsSheetCell& v) { return v.clientId <= 0; }) ||
        !CheckDailyReportHeader(d.header).ok) {
        const QString saved = SaveDraft(d, sheet);
        QVERIFY2(saved.startsWith(QStringLiteral("refused: ")), qPrintable(saved));
        continue;
    }
    QStringList expected;
    QHash<qint64, int> rowOf;
    for (const CVisitsSheetCell& v : d.visits + d.keptRows)
        rowOf.insert(v.npp, 0);
    QList<qint64> npps = rowOf.keys();
    std::sort(npps.begin(), npps.end());
    for (int i = 0; i < npps.size(); ++i)
        rowOf[npps[i]] = i;
    QList<CVisitsSheetCell> cells = d.visits;
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return std::pair(a.npp, a.item) < std::pair(b.npp, b.item);
    });
    for (const CVisitsSheetCell& v : cells)
        expected << QStringLiteral("%1:%2:%3:%4")
                        .arg(rowOf[v.npp])
                        .arg(v.clientId)
                        .arg(v.item)
                        .arg(v.count);
    QCOMPARE(SaveDraft(d, sheet), expected.join(u';'));
}
m_db->Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=205"));
}

// The same day loaded again: with its rows sorted it holds the same cells as
// the stored report, whose checksum (kept as installations compare it)
// differs; corrected, it holds other cells of the same point and date, and
// may replace the stored report in its save.
void TestSheetImport::sameDayLoadedAgain() {
    m_db->Exec(QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,"
                              "nEthnicity,nRelCount) VALUES (205,'ЖЗИ1201М',0,0,0,0)"));
    auto read = [&](const QString& file) {
        CSheetImport import(m_db->Connection(), 0);
        CvRunLogLines log;
        QList<CDailyReportDraft> drafts;
        QString error;
        [&] { QVERIFY(import.Run({file}, &log, nullptr, &drafts, &error)); }();
        return drafts.value(0);
    };
    auto save = [&](const CDailyReportDraft& d, qint64 replaces) {
        CDailyReportSave s;
        s.action = EDailyReportAction::Insert;
        s.header = d.header;
        s.pages = {{0, &d.sheets[0], nullptr}};
        s.replaces = replaces;
        CDiaryVerdict refusal;
        QString error;
        qint64 id = 0;
        return SaveDailyReport(m_db->Connection(), s, &id, &refusal, &error) ? id : -1;
    };
    auto sameDay = [&](const CDailyReportDraft& d) {
        QList<CSameDayReport> found;
        CDiaryVerdict refusal;
        QString error;
        QStringList out;
        [&] {
            QVERIFY2(FindSameDayReports(m_db->Connection(), d.header, {{0, &d.sheets[0], nullptr}},
                                        &found, &refusal, &error),
                     qPrintable(error));
        }();
        for (const CSameDayReport& r : found)
            out << QStringLiteral("%1:%2").arg(r.id).arg(r.sameCells ? "same" : "other");
        return out.join(u',');
    };

    const CDailyReportDraft day = read(QDir(kFixtures).filePath("layout_day.xml"));
    QCOMPARE(sameDay(day), QString());
    const qint64 first = save(day, 0);
    QVERIFY(first > 0);

    const CDailyReportDraft sorted = read(QDir(kFixtures).filePath("layout_day_sorted.xml"));
    QVERIFY(VisitsText(sorted.visits) != VisitsText(day.visits));
    QCOMPARE(sameDay(sorted), QStringLiteral("%1:same").arg(first));

    CDailyReportDraft corrected = sorted;
    corrected.sheets[0].SetText(0, corrected.sheets[0].FindColumn({9, -1}), QStringLiteral("7"));
    QCOMPARE(sameDay(corrected), QStringLiteral("%1:other").arg(first));
    // Another point's or day's report is not the same day.
    CDailyReportDraft elsewhere = day;
    elsewhere.header.workPlace = 1;
    QCOMPARE(sameDay(elsewhere), QString());

    // Saved as the correction, it replaces the earlier report whole.
    const qint64 second = save(corrected, first);
    QVERIFY(second > 0);
    QCOMPARE(
        m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM dailyreport WHERE ROWID=%1").arg(first)),
        QStringLiteral("0"));
    QCOMPARE(m_db->Rows(
                 QStringLiteral("SELECT COUNT(*) FROM dailyvisits WHERE nReportID=%1").arg(first)),
             QStringLiteral("0"));
    QCOMPARE(m_db->Rows(QStringLiteral("SELECT COUNT(*) FROM dailyreport")), QStringLiteral("1"));
    m_db->Exec(QStringLiteral("DELETE FROM dailyvisits"));
    m_db->Exec(QStringLiteral("DELETE FROM dailyvisitssubhdr"));
    m_db->Exec(QStringLiteral("DELETE FROM dailyreport"));
    m_db->Exec(QStringLiteral("DELETE FROM clientdata WHERE ROWID=205"));
}

QTEST_GUILESS_MAIN(TestSheetImport)
#include "test_sheet_import.moc"
