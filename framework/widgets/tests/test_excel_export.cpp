// «Передать в MS Excel»: a list's rows and a report page's tables written as
// a workbook and read back from its sheet XML: every cell in its place and of
// its kind (numbers with the decimals and percent signs the page showed,
// dates, Cyrillic texts), captions apart from row labels and totals, merged
// header cells, footnote marks kept superscript, chart bars left out, line
// breaks, widths that fit, printing, cancel and a write failure; LibreOffice
// reads and shows the same cells.
#include "db/mysql_connection.h"
#include "framework/core/lists/sql_filter.h"
#include "framework/core/lists/sql_list_model.h"
#include "framework/core/progress.h"
#include "framework/core/tests/test_dir_table.h"
#include "framework/widgets/export/excel_export.h"
#include "framework/widgets/export/page_pieces.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report/rep_progress_dlg.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/xlsx_reader.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <memory>
#include <optional>

namespace {
// The materials with a date column.
class DatedMaterials : public TestMaterials {
public:
    DatedMaterials() {
        m_dDate =
            RegisterField(9, QStringLiteral("DATE_ADD('2026-01-01',INTERVAL {TABLE}.ROWID DAY)"),
                          QStringLiteral("Дата"), FF_DATE);
    }
    CxField* m_dDate;
};

// Stops the work at its first look.
class CancellingProgress : public CvProgress {
public:
    void BeginProgress(const QString&, int) override {}
    void SetRange(int, const QString&) override {}
    void Step(const QString&, int) override {}
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return true; }
};

const char* const kPage = R"(<html><head><title>Отчет</title></head><body>
<h2>Охват за период</h2><p>с 01.01.2026 по 31.03.2026</p>
<table border=1>
<tr><th rowspan=2>Проект</th><th colspan=2>Клиенты</th><th rowspan=2>Первый визит</th></tr>
<tr><th>муж.</th><th>жен.</th></tr>
<tr><td>Ёлки-Палки «Север»</td><td>12</td><td>0</td><td>05.01.2026</td></tr>
<tr><td>Код 007</td><td>3,5</td><td>-4</td><td>нет</td></tr>
</table>
<h3>Итого по районам</h3>
<table border=1><tr><th>Район</th><th>Всего</th><th>Доля</th><th>Месяц</th></tr>
<tr><th>Центральный</th><td>15</td><td>77.78%</td><td>1.2020</td></tr>
<tr><td><b>Итого</b></td><td><b>15.50</b></td><td><b>100,0%</b></td></tr></table>
</body></html>)";

// Writes a page and reads its sheet back.
XlsxSheet WritePage(const QString& html, const QString& path) {
    QString error;
    if (!WriteHtmlXlsx(html, QStringLiteral("Отчет"), path, nullptr, &error)) {
        qWarning("%s", qPrintable(error));
        return XlsxSheet();
    }
    return ReadXlsxSheet(path);
}
} // namespace

class TestExcelExport : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<DatedMaterials> m_table;
    QTemporaryDir m_dir;

    void Fill(CxSQLListModel& model) {
        model.Begin(m_table.get(), QStringLiteral("Materials"));
        model.SetConnection(m_db->Connection());
        model.RegisterField(m_table->m_ROWID);
        model.RegisterField(m_table->m_cString);
        model.RegisterField(m_table->m_nKindText);
        model.RegisterField(m_table->m_nSortCode);
        model.RegisterField(m_table->m_dDate);
        model.EnableFolders(m_table->m_cString, m_table->m_bIsFolder, m_table->m_nGroupID);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("xlsx"));
        m_table = std::make_unique<DatedMaterials>();
        m_db->Exec(QStringLiteral(
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nSortCode) VALUES (1,0,1,'Папка',3,0,0,0,NULL),(2,1,0,'В папке',3,65537,0,0,1)"));
        m_db->Exec(InsertRootMaterials(450, QStringLiteral("Материал «%1» ёлка")));
    }
    void cleanupTestCase() {
        m_table.reset();
        m_db.reset();
    }

    void listAsShown_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<qint64>("folder");
        QTest::newRow("root by name") << 1 << true << qint64(0);
        QTest::newRow("root by sort code desc") << 3 << false << qint64(0);
        QTest::newRow("a folder") << 1 << true << qint64(1);
    }
    void listAsShown() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(qint64, folder);
        CxSQLListModel model;
        QAbstractItemModelTester tester(&model);
        Fill(model);
        model.SetPageSize(50);
        QVERIFY(model.End());
        QVERIFY(model.SetFolder(folder));
        model.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        // The view holds one page; the workbook has every row.
        const int shown = model.rowCount();
        const QString path = m_dir.filePath(QStringLiteral("list.xlsx"));
        QString error;
        QVERIFY2(WriteListXlsx(m_db->Connection(), model.ReadAllQuery(false),
                               QStringLiteral("Материалы"), path, nullptr, &error),
                 qPrintable(error));
        QCOMPARE(model.rowCount(), shown);
        while (model.canFetchMore())
            model.fetchMore();
        const XlsxSheet sheet = ReadXlsxSheet(path);
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.Rows(), model.rowCount() + 1);
        for (int c = 0; c < model.columnCount(); ++c)
            QCOMPARE(sheet.Text(0, c), model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                QCOMPARE(sheet.Text(r + 1, c), model.data(model.index(r, c)).toString());
        // The captions stay in sight and top every printed page.
        QCOMPARE(sheet.page.frozenRows, 1);
        QCOMPARE(sheet.page.printTitles, QStringLiteral("$1:$1"));
        // Keys and numbers as numbers, dates as dates, texts as texts.
        const int last = model.rowCount();
        QCOMPARE(sheet.Cell(last, 0)->kind, XlsxCell::Number);
        QCOMPARE(sheet.Cell(last, 1)->kind, XlsxCell::Text);
        QCOMPARE(sheet.Cell(last, 2)->kind, XlsxCell::Text);
        QCOMPARE(sheet.Cell(last, 4)->kind, XlsxCell::Date);
        // The widest text fits its column.
        int longest = 0;
        for (int r = 0; r <= last; ++r)
            longest = qMax(longest, int(sheet.Text(r, 1).size()));
        QVERIFY(sheet.widths.value(1) >= longest);
    }

    // The rows are those of the list as it stood when the user asked: a sort,
    // a folder and a filter changed in the window before the read reach it
    // not.
    void theListAsItStoodWhenAsked() {
        CxSQLListModel model;
        Fill(model);
        QVERIFY(model.End());
        const CxListQuery asked = model.ReadAllQuery(false);
        CxSQLFilter filter;
        filter.AddSQLFilter(QStringLiteral("{TABLE}.ROWID=2"));
        model.AddFilter(&filter);
        model.sort(1, Qt::DescendingOrder);
        QVERIFY(model.SetFolder(1));
        QCOMPARE(model.rowCount(), 1);
        const QString path = m_dir.filePath(QStringLiteral("asked.xlsx"));
        QString error;
        QVERIFY2(WriteListXlsx(m_db->Connection(), asked, QStringLiteral("Материалы"), path,
                               nullptr, &error),
                 qPrintable(error));
        const XlsxSheet sheet = ReadXlsxSheet(path);
        QVERIFY(sheet.ok);
        // The root's folder and its 450 materials, by name, the folder first.
        QCOMPARE(sheet.Rows(), 1 + 451);
        QCOMPARE(sheet.Text(1, 1), QStringLiteral("Папка"));
        QVERIFY(sheet.Text(2, 1) < sheet.Text(451, 1));
    }

    // The window's command: the write runs as a job and the call returns at
    // once; its end opens the workbook. «Прервать» ends the statement under
    // way (a job's stop), and a stopped write leaves no file and says
    // nothing.
    void writtenAsAJob() {
        CRepProgressDlg::SetDefaultShowDelay(0);
        QWidget window;
        QList<QUrl> opened;
        SetExternalOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        const auto restore = qScopeGuard([] { SetExternalOpener({}); });
        CxSQLListModel model;
        Fill(model);
        QVERIFY(model.End());
        const CxListQuery query = model.ReadAllQuery(false);
        CxExportToExcel(
            &window, QStringLiteral("Материалы"), m_db->Connection(),
            [query](CxSQL* sql, const QString& path, CvProgress* progress, QString* error) {
                return WriteListXlsx(sql, query, QStringLiteral("Материалы"), path, progress,
                                     error);
            });
        QVERIFY(opened.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 60000);
        const XlsxSheet sheet = ReadXlsxSheet(opened[0].toLocalFile());
        QFile::remove(opened[0].toLocalFile());
        QCOMPARE(sheet.Rows(), 1 + 451);

        // A write held in a long statement until the stop ends it.
        QString written;
        CxExportToExcel(
            &window, QStringLiteral("Долго"), m_db->Connection(),
            [&written](CxSQL* sql, const QString& path, CvProgress* progress, QString* error) {
                written = path;
                static_cast<void>(sql->Execute(QStringLiteral("SELECT SLEEP(60)")));
                if (progress->IsCancelled())
                    return false;
                *error = QStringLiteral("не остановлено");
                return false;
            });
        CRepProgressDlg* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<CRepProgressDlg*>()) && dialog->isVisible());
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            !window.findChild<QObject*>(QStringLiteral("xlsxWrite"), Qt::FindDirectChildrenOnly),
            30000);
        QVERIFY(!written.isEmpty());
        QVERIFY(!QFile::exists(written));
        QCOMPARE(opened.size(), 1);
    }

    void pageTables() {
        const QString path = m_dir.filePath(QStringLiteral("page.xlsx"));
        QString error;
        QVERIFY2(WriteHtmlXlsx(QString::fromUtf8(kPage), QStringLiteral("Охват: за [период]"), path,
                               nullptr, &error),
                 qPrintable(error));
        const XlsxSheet sheet = ReadXlsxSheet(path);
        QVERIFY(sheet.ok);
        // Headings, then the table, a blank row, the next heading and table.
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("Охват за период"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("с 01.01.2026 по 31.03.2026"));
        QCOMPARE(sheet.Text(2, 0), QStringLiteral("Проект"));
        QCOMPARE(sheet.Text(2, 1), QStringLiteral("Клиенты"));
        QCOMPARE(sheet.Text(2, 3), QStringLiteral("Первый визит"));
        QCOMPARE(sheet.Text(3, 1), QStringLiteral("муж."));
        QCOMPARE(sheet.Text(3, 2), QStringLiteral("жен."));
        QStringList merges = sheet.merges;
        merges.sort();
        QCOMPARE(merges, QStringList({"A3:A4", "B3:C3", "D3:D4"}));
        QCOMPARE(sheet.Text(4, 0), QStringLiteral("Ёлки-Палки «Север»"));
        QCOMPARE(sheet.Cell(4, 1)->kind, XlsxCell::Number);
        QCOMPARE(sheet.Cell(4, 1)->number, 12.0);
        QCOMPARE(sheet.Cell(4, 2)->number, 0.0);
        QCOMPARE(sheet.Cell(4, 3)->kind, XlsxCell::Date);
        QCOMPARE(sheet.Cell(4, 3)->date, QDate(2026, 1, 5));
        // A code with a leading zero stays a text, a decimal comma a number.
        QCOMPARE(sheet.Cell(5, 0)->kind, XlsxCell::Text);
        QCOMPARE(sheet.Cell(5, 1)->number, 3.5);
        QCOMPARE(sheet.Cell(5, 2)->number, -4.0);
        QCOMPARE(sheet.Text(5, 3), QStringLiteral("нет"));
        QVERIFY(!sheet.Cell(6, 0));
        QCOMPARE(sheet.Text(7, 0), QStringLiteral("Итого по районам"));
        QCOMPARE(sheet.Text(8, 0), QStringLiteral("Район"));
        QCOMPARE(sheet.Text(9, 0), QStringLiteral("Центральный"));
        QCOMPARE(sheet.Cell(9, 1)->number, 15.0);
        QCOMPARE(sheet.Cell(10, 1)->number, 15.5);
        QCOMPARE(sheet.Rows(), 11);
        QVERIFY(sheet.widths.value(0) >= QStringLiteral("Ёлки-Палки «Север»").size());
        // The sheet's name without the characters Excel refuses.
        const QByteArray book = ReadZip(path).value(QStringLiteral("xl/workbook.xml"));
        QVERIFY(QString::fromUtf8(book).contains(QStringLiteral("name=\"Охват за период\"")));
        // Printed across, a page wide and as many pages down as it takes.
        QVERIFY(sheet.page.landscape);
        QCOMPARE(sheet.page.paper, 9);
        QVERIFY(sheet.page.fitToPage);
        QCOMPARE(sheet.page.fitWidth, 1);
        QCOMPARE(sheet.page.fitHeight, 0);
        QCOMPARE(sheet.page.frozenRows, 0);
    }

    void figuresAsThePageShowsThem_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("bold");
        QTest::newRow("whole") << "<td>Визиты</td><td>12</td>" << 12.0 << "" << false;
        QTest::newRow("a trailing zero")
            << "<td>Визиты</td><td>3,10</td>" << 3.1 << "0.00" << false;
        QTest::newRow("month.year")
            << "<td>Визиты</td><td>1.2020</td>" << 1.202 << "0.0000" << false;
        QTest::newRow("share") << "<td>Доля</td><td>77.78%</td>" << 0.7778 << "0.00%" << false;
        QTest::newRow("share, comma")
            << "<td>Доля</td><td>77,78%</td>" << 0.7778 << "0.00%" << false;
        QTest::newRow("whole share") << "<td>Доля</td><td>-5%</td>" << -0.05 << "0%" << false;
        // Totals right under the captions, as the trainings report has them.
        QTest::newRow("bold total")
            << "<td><b>Итого</b></td><td><b>24</b></td>" << 24.0 << "" << true;
        QTest::newRow("bold share")
            << "<td><b>Итого</b></td><td><b>12.50%</b></td>" << 0.125 << "0.00%" << true;
        QTest::newRow("th in a body row") << "<th>Всего</th><th>1.50</th>" << 1.5 << "0.00" << true;
    }
    void figuresAsThePageShowsThem() {
        QFETCH(QString, row);
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(bool, bold);
        const XlsxSheet sheet =
            WritePage("<table border=1><tr><th>Показатель</th><th>Значение</th></tr><tr>" + row +
                          "</tr></table>",
                      m_dir.filePath(QStringLiteral("figures.xlsx")));
        QVERIFY(sheet.ok);
        const XlsxCell* cell = sheet.Cell(1, 1);
        QVERIFY(cell);
        QCOMPARE(cell->kind, XlsxCell::Number);
        QCOMPARE(cell->number, value);
        QCOMPARE(cell->format, format);
        QCOMPARE(cell->bold, bold);
        // The captions above stay captions.
        QCOMPARE(sheet.Cell(0, 1)->align, QStringLiteral("center"));
    }

    void rowLabelsAreNotCaptions() {
        // Captions over two rows beside an empty corner, one of them a
        // month; row labels in <th>, a totals row in <b>.
        const XlsxSheet sheet =
            WritePage("<table border=1><tr><td>&nbsp;</td><th colspan=2>Клиенты</th></tr>"
                      "<tr><td>&nbsp;</td><th>всего</th><th>1.2020</th></tr>"
                      "<tr><th>Центральный</th><td>12</td><td>7</td></tr>"
                      "<tr><th>Северный</th><td>3</td><td>1</td></tr>"
                      "<tr><td><b>Итого</b></td><td><b>15</b></td><td><b>8</b></td></tr></table>",
                      m_dir.filePath(QStringLiteral("labels.xlsx")));
        QVERIFY(sheet.ok);
        struct Expected {
            int row, column;
            bool bold;
            const char* align;
            bool wrap;
        };
        for (const Expected& e :
             {Expected{0, 1, true, "center", true}, Expected{1, 2, true, "center", true},
              Expected{2, 0, true, "left", false}, Expected{2, 1, false, "", false},
              Expected{3, 0, true, "left", false}, Expected{4, 0, true, "left", false},
              Expected{4, 2, true, "", false}}) {
            const XlsxCell* cell = sheet.Cell(e.row, e.column);
            QVERIFY(cell);
            QCOMPARE(cell->bold, e.bold);
            QCOMPARE(cell->align, QString::fromUtf8(e.align));
            QCOMPARE(cell->wrap, e.wrap);
        }
        QCOMPARE(sheet.Cell(1, 2)->text, QStringLiteral("1.2020"));
        QCOMPARE(sheet.Cell(4, 2)->kind, XlsxCell::Number);
        QCOMPARE(sheet.merges, QStringList({"B1:C1"}));
    }

    void labelsKeepLevelsAndTextsTheirLook() {
        // The quarterly summary sets its row labels apart by their left
        // padding; a heading is bold, a period line plain, a note italic.
        const XlsxSheet sheet =
            WritePage("<h2>Сводные данные</h2><p>За период с <b>01.10.2025</b></p>"
                      "<p><i>*Важно: учтены все пункты</i></p>"
                      "<table border=1><tr><th>&nbsp;</th><th>Клиентов</th></tr>"
                      "<tr><td style=\"padding-left:0px\">ПИН</td><td>9</td></tr>"
                      "<tr><td style=\"padding-left:20px\">Мужской</td><td>5</td></tr>"
                      "<tr><td style=\"padding-left:40px\">до 18 лет</td><td>1</td></tr></table>",
                      m_dir.filePath(QStringLiteral("levels.xlsx")));
        QVERIFY(sheet.ok);
        struct Expected {
            int row, column;
            const char* text;
            bool bold, italic;
            int indent;
        };
        for (const Expected& e :
             {Expected{0, 0, "Сводные данные", true, false, 0},
              Expected{1, 0, "За период с 01.10.2025", false, false, 0},
              Expected{2, 0, "*Важно: учтены все пункты", false, true, 0},
              Expected{4, 0, "ПИН", false, false, 0}, Expected{5, 0, "Мужской", false, false, 1},
              Expected{6, 0, "до 18 лет", false, false, 2}}) {
            const XlsxCell* cell = sheet.Cell(e.row, e.column);
            QVERIFY2(cell, e.text);
            QCOMPARE(cell->text, QString::fromUtf8(e.text));
            QCOMPARE(cell->bold, e.bold);
            QCOMPARE(cell->italic, e.italic);
            QCOMPARE(cell->indent, e.indent);
        }
        QCOMPARE(sheet.Cell(5, 1)->number, 5.0);
    }

    void chartBarsAreLeftOut() {
        // The distribution page draws its bars as cells of "######", a
        // bar's height in cells; its counts, shares and bucket labels below.
        const XlsxSheet sheet = WritePage(
            "<html><head><style type=\"text/css\">td.title { font-weight: bold; }"
            "td.bar { background-color: #0000ff; color: #0000ff; }</style></head><body>"
            "<table class=\"chart\"><tr><td class=\"title\" colspan=\"3\">Визиты</td></tr>"
            "<tr><td class=\"u\"><div class=\"b\">&nbsp;</div></td>"
            "<td class=\"bar\"><div class=\"b\">######</div></td>"
            "<td class=\"u\"><div class=\"b\">&nbsp;</div></td></tr>"
            "<tr><td class=\"bar\"><div class=\"b\">######</div></td>"
            "<td class=\"bar\"><div class=\"b\">######</div></td>"
            "<td class=\"u\"><div class=\"b\">&nbsp;</div></td></tr>"
            "<tr><td class=\"num\">1</td><td class=\"num\">2</td><td class=\"num\">0</td></tr>"
            "<tr><td class=\"num\">33.33%</td><td class=\"num\">66.67%</td>"
            "<td class=\"num\">0.00%</td></tr>"
            "<tr><td class=\"num\">&lt;1</td><td class=\"num\">1</td>"
            "<td class=\"num\">&gt;=7</td></tr>"
            "<tr><td class=\"title\" colspan=\"3\">Итого:3</td></tr></table>"
            "<table border=1><tr><th>#</th><th>Клиент</th></tr><tr><td>1</td><td>А-01</td></tr>"
            "</table></body></html>",
            m_dir.filePath(QStringLiteral("bars.xlsx")));
        QVERIFY(sheet.ok);
        // The bars go with their rows (a month over every point drew some
        // ten thousand of them); a caption "#" is a caption.
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
            QVERIFY2(!it->text.startsWith(u'#') || it.key() == qMakePair(6, 0),
                     qPrintable(it->text));
        QCOMPARE(sheet.Text(6, 0), QStringLiteral("#"));
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("Визиты"));
        QCOMPARE(sheet.Cell(1, 1)->number, 2.0);
        QCOMPARE(sheet.Cell(2, 1)->number, 0.6667);
        QCOMPARE(sheet.Cell(2, 1)->format, QStringLiteral("0.00%"));
        QCOMPARE(sheet.Text(3, 0), QStringLiteral("<1"));
        QCOMPARE(sheet.Text(4, 0), QStringLiteral("Итого:3"));
        QVERIFY(!sheet.Cell(5, 0));
        QCOMPARE(sheet.Cell(7, 0)->number, 1.0);
        QCOMPARE(sheet.Rows(), 8);
        QCOMPARE(sheet.merges, QStringList({"A1:C1", "A5:C5"}));
    }

    void lineBreaksStayLines() {
        // The distribution page's parameters: one paragraph of <br> lines
        // in the table that holds the charts; an address in a cell.
        const XlsxSheet sheet = WritePage(
            "<table><tr><td>Список пунктов: <b>Все</b><br />С даты: <b>01.01.2026</b><br />"
            "По дату: <b>31.03.2026</b></td></tr><tr><td>"
            "<table border=1><tr><th>Адрес</th><th>Визиты</th></tr>"
            "<tr><td>ул. Ленина, 5<br>кв. 12</td><td>4</td></tr></table></td></tr></table>",
            m_dir.filePath(QStringLiteral("breaks.xlsx")));
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("Список пунктов: Все"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("С даты: 01.01.2026"));
        QCOMPARE(sheet.Text(2, 0), QStringLiteral("По дату: 31.03.2026"));
        const XlsxCell* address = sheet.Cell(4, 0);
        QVERIFY(address);
        QCOMPARE(address->text, QStringLiteral("ул. Ленина, 5\nкв. 12"));
        QVERIFY(address->wrap);
        QVERIFY(!sheet.Cell(4, 1)->wrap);
        // The column is as wide as the longer line, not as both together.
        QVERIFY(sheet.widths.value(0) < QStringLiteral("ул. Ленина, 5 кв. 12").size());
    }

    void longTextsWrap() {
        // The notes at a report's foot are a table of marks and texts: a
        // long note wraps instead of widening the figures' column above it.
        const QString note = QStringLiteral(
            "Клиенты, посетившие несколько пунктов, учтены в каждом из них, поэтому итог "
            "может быть меньше суммы по пунктам.");
        const QString shortNote = QStringLiteral("Только клиенты с кодом, без анонимных визитов");
        const XlsxSheet sheet = WritePage("<table border=1><tr><th>Пункт</th><th>Визиты</th></tr>"
                                          "<tr><td>Север</td><td>12</td></tr></table>"
                                          "<table><tr><td><sup>1</sup></td><td>" +
                                              note + "</td></tr><tr><td><sup>2</sup></td><td>" +
                                              shortNote + "</td></tr></table>",
                                          m_dir.filePath(QStringLiteral("notes.xlsx")));
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.Text(3, 1), note);
        QVERIFY(sheet.Cell(3, 1)->wrap);
        QVERIFY(!sheet.Cell(4, 1)->wrap);
        QVERIFY(sheet.widths.value(1) >= shortNote.size());
        // A wrapped line of 50 characters and the column's margins.
        QVERIFY(sheet.widths.value(1) < 55);
    }

    void tablesInsideATableAreWritten() {
        // The distribution page lays its charts out in a table, a row per
        // point: the charts' own figures are what the sheet must hold.
        const QString page = QStringLiteral(
            "<html><body><table><tr><td><h2>Пункт «Север»</h2>"
            "<table class=\"chart\" style=\"float: left;\"><tr><td colspan=\"2\">Шприцы</td></tr>"
            "<tr><td>10</td><td>20</td></tr></table>"
            "<table class=\"chart\" style=\"float: left;\"><tr><td colspan=\"2\">Салфетки</td></tr>"
            "<tr><td>3</td><td>4</td></tr></table></td></tr>"
            "<tr><td><h2>Пункт «Юг»</h2><table><tr><td>7</td></tr></table></td></tr>"
            "</table><p>* сноска</p></body></html>");
        const QString path = m_dir.filePath(QStringLiteral("nested.xlsx"));
        QString error;
        QVERIFY2(WriteHtmlXlsx(page, QStringLiteral("Распределение"), path, nullptr, &error),
                 qPrintable(error));
        const XlsxSheet sheet = ReadXlsxSheet(path);
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("Пункт «Север»"));
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("Шприцы"));
        QCOMPARE(sheet.Cell(2, 0)->number, 10.0);
        QCOMPARE(sheet.Cell(2, 1)->number, 20.0);
        QCOMPARE(sheet.Text(4, 0), QStringLiteral("Салфетки"));
        QCOMPARE(sheet.Cell(5, 1)->number, 4.0);
        QCOMPARE(sheet.Text(7, 0), QStringLiteral("Пункт «Юг»"));
        QCOMPARE(sheet.Cell(8, 0)->number, 7.0);
        QCOMPARE(sheet.Text(10, 0), QStringLiteral("* сноска"));
    }

    void footnoteMarksStayRaised() {
        // The coverage report's heading and columns carry footnote marks; in
        // the sheet they stay superscript instead of reading «период1».
        const QString page = QStringLiteral(
            "<html><body><h2>Охват за  период<sup>1</sup></h2>"
            "<table border=1><tr><th colspan=2>Клиенты<sup><small>2</small></sup></th>"
            "<th>Визиты<sup>3</sup></th></tr>"
            "<tr><td>12</td><td>7<sup>*</sup></td><td>40</td></tr></table>"
            "<p>Примечания:<br><sup>1</sup> за все пункты<br><sup>2</sup> новые</p>"
            "<table><tr><td><sup>3</sup></td><td>только визиты</td></tr></table>"
            "</body></html>");
        const QString path = m_dir.filePath(QStringLiteral("marks.xlsx"));
        QString error;
        QVERIFY2(WriteHtmlXlsx(page, QStringLiteral("Охват"), path, nullptr, &error),
                 qPrintable(error));
        const XlsxSheet sheet = ReadXlsxSheet(path);
        QVERIFY(sheet.ok);
        struct Expected {
            int row, column;
            const char* text;
            const char* raised;
        };
        for (const Expected& e :
             {Expected{0, 0, "Охват за период1", "1"}, Expected{1, 0, "Клиенты2", "2"},
              Expected{1, 2, "Визиты3", "3"}, Expected{2, 1, "7*", "*"},
              Expected{4, 0, "Примечания:", ""}, Expected{5, 0, "1 за все пункты", "1"},
              Expected{6, 0, "2 новые", "2"}, Expected{7, 0, "3", "3"},
              Expected{7, 1, "только визиты", ""}}) {
            const XlsxCell* cell = sheet.Cell(e.row, e.column);
            QVERIFY2(cell, e.text);
            QCOMPARE(cell->text, QString::fromUtf8(e.text));
            QCOMPARE(cell->raised, QString::fromUtf8(e.raised));
        }
        QCOMPARE(sheet.merges, QStringList({"A2:B2"}));
        // A cell without a mark is still a number.
        QCOMPARE(sheet.Cell(2, 0)->kind, XlsxCell::Number);
        // Headings and notes run on to the right instead of widening the
        // first column to their length.
        QVERIFY(sheet.widths.value(0) < QStringLiteral("Охват за период1").size());
    }

    // A long page is read a few rows at a time: cut anywhere between its
    // rows, it makes the same sheet as read whole, with the captions of a
    // table above all its parts, the cells that span rows merged across a
    // cut's place and the style of its head in every part.
    void piecesMakeTheWholeSheet_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("two tables, headings") << QString::fromUtf8(kPage);
        QTest::newRow("styled rows and levels") << QStringLiteral(
            "<html><head><style type=\"text/css\">.b1 { font-weight: bold; }"
            "tr.total td { font-weight: bold; }</style></head><body><h2>Итоги</h2>"
            "<table class=\"rep\"><tr><td>&nbsp;</td><td class=\"b1\">Визиты</td></tr>"
            "<tr><td class=\"b1\" style=\"padding-left:20px\">Север</td><td>3</td></tr>"
            "<tr><td class=\"b1\" style=\"padding-left:40px\">Юг</td><td>4,5</td></tr>"
            "<tr class=\"total\"><td>Итого</td><td>7,5</td></tr>"
            "<tr><td>Код 01</td><td>01.02.2026</td></tr></table><p><i>сноска</i></p>"
            "</body></html>");
        QTest::newRow("cells spanning rows in the body")
            << QStringLiteral("<table border=1><tr><th>Пункт</th><th>Месяц</th><th>Визиты</th></tr>"
                              "<tr><td rowspan=3>Север</td><td>1.2026</td><td>5</td></tr>"
                              "<tr><td>2.2026</td><td>6</td></tr><tr><td>3.2026</td><td>7</td></tr>"
                              "<tr><td rowspan=2>Юг</td><td>1.2026</td><td>1</td></tr>"
                              "<tr><td>2.2026</td><td>2</td></tr></table>");
        QTest::newRow("charts in a table, rows without ends")
            << QStringLiteral("<body><table><tr><td><h2>Север</h2><table><tr><td colspan=2>Шприцы"
                              "</td></tr><tr><td>10<td>20</table></td></tr><tr><td><h2>Юг</h2>"
                              "<table><tr><td>7</td></tr></table></td></tr></table><!-- <table> -->"
                              "<p>* сноска<sup>1</sup></p>");
        QTest::newRow("a table the page never ends")
            << QStringLiteral("<p>до</p><table border=1><tr><th>А</th></tr><tr><td>1</td></tr>"
                              "<tr><td>2</td></tr><tr><td>3</td>");
    }
    void piecesMakeTheWholeSheet() {
        QFETCH(QString, page);
        // The page kept in a file, as a page too long to hold is: read a few
        // bytes at a time, tags, comments and letters fall across the reads.
        const QString pageFile = m_dir.filePath(QStringLiteral("page.html"));
        {
            QFile file(pageFile);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(page.toUtf8()) >= 0);
        }
        // pieceRows, and the bytes read at once from the file (0: the text).
        const auto write = [&](int pieceRows, qint64 readBytes, const QString& name) {
            const QString path = m_dir.filePath(name);
            QString error;
            if (!(readBytes == 0 ? WriteHtmlXlsx(page, QStringLiteral("Отчет"), path, nullptr,
                                                 &error, pieceRows)
                                 : WriteHtmlFileXlsx(pageFile, QStringLiteral("Отчет"), path,
                                                     nullptr, &error, pieceRows, readBytes)))
                qWarning("%s", qPrintable(error));
            return ReadXlsxSheet(path);
        };
        const XlsxSheet whole = write(1000000, 0, QStringLiteral("whole.xlsx"));
        QVERIFY(whole.ok);
        QVERIFY(whole.Rows() > 3);
        for (const auto& [rows, readBytes] :
             {std::pair(1, 0), std::pair(2, 0), std::pair(3, 0), std::pair(1000000, 5),
              std::pair(2, 7), std::pair(3, 64)}) {
            const XlsxSheet cut =
                write(rows, readBytes, QStringLiteral("cut%1-%2.xlsx").arg(rows).arg(readBytes));
            QVERIFY(cut.ok);
            QCOMPARE(cut.merges, whole.merges);
            QCOMPARE(cut.cells.keys(), whole.cells.keys());
            for (auto it = whole.cells.cbegin(); it != whole.cells.cend(); ++it) {
                const XlsxCell& a = it.value();
                const XlsxCell& b = cut.cells.value(it.key());
                const QString at = QStringLiteral("%1 rows, %2 bytes, cell %3:%4")
                                       .arg(rows)
                                       .arg(readBytes)
                                       .arg(it.key().first)
                                       .arg(it.key().second);
                QVERIFY2(a.kind == b.kind && a.text == b.text && a.raised == b.raised &&
                             a.number == b.number && a.date == b.date && a.format == b.format &&
                             a.bold == b.bold && a.italic == b.italic && a.align == b.align &&
                             a.indent == b.indent && a.wrap == b.wrap,
                         qPrintable(at));
            }
            QCOMPARE(cut.widths, whole.widths);
        }
    }

    // A page read from its file is held a piece and a read ahead at a
    // time, whatever its length: a long table's rows read so far are let go.
    void pagePiecesHoldAPart() {
        QString page = QStringLiteral("<html><head><style>td { color: #000; }</style></head><body>"
                                      "<h2>Итоги</h2><table border=1>");
        const int rows = 20000;
        for (int r = 0; r < rows; ++r)
            page += QStringLiteral("<tr><td>КОД-%1</td><td>%2</td></tr>").arg(r).arg(r % 97);
        page += QStringLiteral("</table><p>сноска</p></body></html>");
        QTemporaryFile file;
        QVERIFY(file.open() && file.write(page.toUtf8()) > 0 && file.seek(0));
        CxPagePieces pieces(&file, 50, 4096);
        CxPagePieces::Piece piece;
        qsizetype held = 0;
        qsizetype given = 0;
        while (pieces.Next(&piece)) {
            held = qMax(held, pieces.Held());
            given += CxPagePieces::CountRows(piece.html);
        }
        QVERIFY(!pieces.Failed());
        QCOMPARE(given, rows);
        QCOMPARE(pieces.Position(), page.size());
        QVERIFY2(held < 16 * 1024, qPrintable(QString::number(held)));
    }

    // A page ten times as long makes a book of as many formats: each look is
    // made once, whatever the rows, and the pieces read on several threads
    // come out in page order.
    void formatsDoNotGrowWithRows() {
        const auto page = [](int rows) {
            QString html = QStringLiteral(
                "<html><head><style>.b1 { font-weight: bold; }</style></head><body>"
                "<h2>Итоги<sup>1</sup></h2><table border=1><tr><th>Код</th><th>Дата</th>"
                "<th>Визиты<sup>2</sup></th><th>Доля</th><th>Примечание</th></tr>");
            for (int r = 0; r < rows; ++r)
                html += QStringLiteral("<tr><td class=\"b1\" style=\"padding-left:%1px\">КОД-%2"
                                       "</td><td>%3</td><td>%4,%5</td><td>%6%</td><td>%7</td>"
                                       "</tr>")
                            .arg(20 * (r % 3))
                            .arg(r)
                            .arg(QDate(2025, 1, 1).addDays(r).toString(u"dd.MM.yyyy"))
                            .arg(r)
                            .arg(QString(r % 3 + 1, u'5'))
                            .arg(r % 100)
                            .arg(r % 4 == 0 ? QStringLiteral("много <sup>3</sup>")
                                            : QStringLiteral("текст ").repeated(r % 20));
            return html + QStringLiteral("</table><p><sup>1</sup> за все пункты</p></body></html>");
        };
        const auto formats = [&](int rows) {
            const QString path = m_dir.filePath(QStringLiteral("formats%1.xlsx").arg(rows));
            QString error;
            if (!WriteHtmlXlsx(page(rows), QStringLiteral("Отчет"), path, nullptr, &error, 7))
                qWarning("%s", qPrintable(error));
            const XlsxSheet sheet = ReadXlsxSheet(path);
            // The heading and the captions stand above the rows.
            if (sheet.Text(rows + 1, 0) != QStringLiteral("КОД-%1").arg(rows - 1))
                return -1;
            const QByteArray styles = ReadZip(path).value(QStringLiteral("xl/styles.xml"));
            const qsizetype at = styles.indexOf("<cellXfs");
            return at < 0 ? -1
                          : int(styles.mid(at, styles.indexOf("</cellXfs>") - at).count("<xf "));
        };
        const int few = formats(60);
        QVERIFY(few > 5);
        QCOMPARE(formats(600), few);
    }

    void tooManyRowsRefusedFirst() {
        // More rows than a sheet holds: refused before a file is begun.
        QString page = QStringLiteral("<table>");
        page += QStringLiteral("<tr>").repeated(1048577);
        const QString path = m_dir.filePath(QStringLiteral("toolong.xlsx"));
        QString error;
        QVERIFY(!WriteHtmlXlsx(page, QStringLiteral("Отчет"), path, nullptr, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Отчет не помещается на лист Excel")),
                 qPrintable(error));
        QVERIFY(!QFile::exists(path));
        // The same of a page kept in a file, its rows counted a part at a time.
        const QString pageFile = m_dir.filePath(QStringLiteral("toolong.html"));
        {
            QFile file(pageFile);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(page.toUtf8()) >= 0);
        }
        error.clear();
        QVERIFY(!WriteHtmlFileXlsx(pageFile, QStringLiteral("Отчет"), path, nullptr, &error,
                                   CxPagePieces::kPieceRows, 1000));
        QVERIFY2(error.startsWith(QStringLiteral("Отчет не помещается на лист Excel")),
                 qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    void cancelAndFailure() {
        CxSQLListModel model;
        Fill(model);
        QVERIFY(model.End());
        CancellingProgress cancel;
        QString error = QStringLiteral("x");
        const QString cancelled = m_dir.filePath(QStringLiteral("cancelled.xlsx"));
        QVERIFY(!WriteListXlsx(m_db->Connection(), model.ReadAllQuery(false),
                               QStringLiteral("Материалы"), cancelled, &cancel, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(cancelled));
        // A folder that does not exist: said in Russian, no file.
        const QString nowhere = m_dir.filePath(QStringLiteral("нет/папки/list.xlsx"));
        QVERIFY(!WriteListXlsx(m_db->Connection(), model.ReadAllQuery(false),
                               QStringLiteral("Материалы"), nowhere, nullptr, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(error));
        QVERIFY(!QFile::exists(nowhere));
        QVERIFY(!WriteHtmlXlsx(QString::fromUtf8(kPage), QStringLiteral("Отчет"), nowhere, nullptr,
                               &error));
        QVERIFY(error.startsWith(QStringLiteral("Не удалось записать файл")));
    }

    void onlyTheOwnerReads() {
        // A workbook of clients' data in the shared temporary folder.
        const QString path = m_dir.filePath(QStringLiteral("owner.xlsx"));
        QString error;
        QVERIFY2(
            WriteHtmlXlsx(QString::fromUtf8(kPage), QStringLiteral("Отчет"), path, nullptr, &error),
            qPrintable(error));
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void noProgramForTheWorkbookIsSaid_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("program");
        QTest::newRow("none") << QByteArray("exit 0\n") << false;
        QTest::newRow("a program") << QByteArray("echo calc.desktop\n") << true;
        QTest::newRow("a failed query") << QByteArray("exit 4\n") << false;
    }

    void noProgramForTheWorkbookIsSaid() {
        // The desktop's opener answers success even when it finds no
        // program; its table of programs tells, and the export then says
        // where the file is.
        QFETCH(QByteArray, answer);
        QFETCH(bool, program);
        QTemporaryDir bin;
        QFile query(bin.filePath(QStringLiteral("xdg-mime")));
        QVERIFY(query.open(QIODevice::WriteOnly));
        query.write("#!/bin/sh\n" + answer);
        query.close();
        QVERIFY(query.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        qputenv("PATH", QFile::encodeName(bin.path()));
        const QString book = m_dir.filePath(QStringLiteral("книга.xlsx"));
        // The answer comes later, the window not waiting for it.
        const auto ask = [&] {
            std::optional<bool> answer;
            QObject context;
            CxDesktopHasProgramFor(book, &context, [&](bool named) { answer = named; });
            static_cast<void>(QTest::qWaitFor([&] { return answer.has_value(); }));
            return answer;
        };
        QCOMPARE(ask(), std::optional<bool>(program));
        // A desktop without the table leaves it to its opener.
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        QCOMPARE(ask(), std::optional<bool>(true));
        // A window gone before the answer hears nothing.
        qputenv("PATH", QFile::encodeName(bin.path()));
        bool heard = false;
        {
            QObject context;
            CxDesktopHasProgramFor(book, &context, [&](bool) { heard = true; });
        }
        QTest::qWait(300);
        QVERIFY(!heard);
    }

    void tempPathIsInTempFolder() {
        const QString path = XlsxTempPath(QStringLiteral("Карточки клиентов: 2026/1"));
        QVERIFY(path.startsWith(QDir::tempPath()));
        QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Карточки_клиентов_2026_1-")));
    }

    void libreOfficeReadsTheSame() {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed");
        const QString path = m_dir.filePath(QStringLiteral("office.xlsx"));
        QString error;
        QVERIFY(WriteHtmlXlsx(QString::fromUtf8(kPage), QStringLiteral("Отчет"), path, nullptr,
                              &error));
        QProcess convert;
        convert.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                               QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                               QStringLiteral("--outdir"), m_dir.path(), path});
        QVERIFY(convert.waitForFinished(120000));
        QFile csv(m_dir.filePath(QStringLiteral("office.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
        QVERIFY(lines.value(4).startsWith(QStringLiteral("Ёлки-Палки «Север»,12,0,")));
        QVERIFY(lines.value(5).startsWith(QStringLiteral("Код 007,3.5,-4,нет")));
        // Shown as the page showed them.
        QVERIFY2(lines.value(9).startsWith(QStringLiteral("Центральный,15,77.78%,1.2020")),
                 qPrintable(lines.value(9)));
        QVERIFY2(lines.value(10).startsWith(QStringLiteral("Итого,15.50,100.0%")),
                 qPrintable(lines.value(10)));
    }
};

QTEST_MAIN(TestExcelExport)
#include "test_excel_export.moc"
