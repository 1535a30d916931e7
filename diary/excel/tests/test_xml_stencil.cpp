// The sheet stencil over a small directory: the whole text against the
// committed stencil (the copies LibreOffice Calc filled for test_excel_xml
// and test_sheet_import come from its version before the sheet of lists and
// the totals around the 26th columns, which the import still reads), the
// lists it offers on both sheets, what it does with empty directories, the
// format's row limit, a failing query, the name it is offered under, and
// writing the file.
#include "diary/excel/excel_xml.h"
#include "diary/excel/stencil_layout.h"
#include "diary/excel/xml_stencil.h"
#include "stencil_test_data.h"

#include "framework/core/table/self_register.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "tests/support/schema_test_database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {
const QString kFixtures = QStringLiteral(KELDA_EXCEL_FIXTURES);

// Fixed parameters, so the text can be compared.
XMLStencilParams SmallParams() {
    XMLStencilParams p;
    p.clientRows = 6;
    p.projects = {QStringLiteral("Проект «Альфа»"), QStringLiteral("Проект Бета")};
    p.programName = QStringLiteral("Kelda2");
    p.version = QStringLiteral("2.0.1.14042");
    p.date = QStringLiteral("05.03.2024");
    p.created = QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
    return p;
}

int Count(const QString& text, const QString& what) {
    return int(text.count(what));
}

} // namespace

class TestXMLStencil : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void matchesTheCommittedStencil();
    void readsBack();
    void emptyDirectories_data();
    void emptyDirectories();
    void fitsTheFormat();
    void failedQueryIsReported();
    void writesAClosedFile();
    void offeredName();
    void folderFailure();
    void writeFailure();

private:
    QString Build(const XMLStencilParams& params) {
        QString text, error;
        if (!BuildXMLStencil(m_db->Connection(), params, &text, &error))
            qWarning().noquote() << error;
        return text;
    }
    std::unique_ptr<SchemaTestDatabase> m_db;
};

void TestXMLStencil::initTestCase() {
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("excel"));
    m_db->Exec(QString::fromUtf8(kDirectory));
    auto* config = new xKDConfiguration;
    QVERIFY(config->ParseConfig(QString::fromUtf8(kConfiguration), QStringLiteral("test")));
    CTarvikApp::SetConfig(config);
    QVERIFY(InitTables());
}

void TestXMLStencil::cleanupTestCase() {
    m_db.reset();
    CTarvikApp::SetConfig(nullptr);
    g_SelfTablesKelda.Init(0);
}

void TestXMLStencil::matchesTheCommittedStencil() {
    const QString text = Build(SmallParams());
    QFile expected(QDir(kFixtures).filePath(QStringLiteral("stencil_small.xml")));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    if (text != QString::fromUtf8(expected.readAll())) {
        // Left beside the test program for a look (and, when the change is
        // meant, to replace the fixture and fill it in Calc again).
        QFile actual(QStringLiteral("stencil_small.actual.xml"));
        QVERIFY(actual.open(QIODevice::WriteOnly));
        actual.write(text.toUtf8());
        QFAIL(qPrintable(QStringLiteral("the stencil differs from the fixture; see ") +
                         QFileInfo(actual).absoluteFilePath()));
    }
}

void TestXMLStencil::readsBack() {
    using namespace StencilLayout;
    const QString text = Build(SmallParams());
    CExcelXML sheet;
    QString error;
    QVERIFY2(sheet.LoadData(text.toUtf8(), &error), qPrintable(error));
    auto cell = [&](int row, int column) {
        const QString* t = sheet.GetCellText(row, column, 0);
        return t ? *t : QStringLiteral("<none>");
    };
    // Five dictionary rows: the material entries are the longest list. A
    // consultation gives one entry per flag besides counting by code.
    const QStringList materials = {
        "Буклет <Здоровье>",
        "Консультация:Предоставлена консультация/ тестирование (внутри проекта)",
        "Консультация:Получил консультацию/ прошёл тестирование (по направлению)", "Презерватив",
        "Шприц 2 мл & игла"};
    const QStringList points = {"Пункт «Центр»", "Пункт Север", "", "", ""};
    const QStringList workers = {"Иванова А. & Ко", "Петров Б.", "", "", ""};
    const QStringList projects = {"Проект «Альфа»", "Проект Бета", "", "", ""};
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(cell(row, 1), points.at(row));
        QCOMPARE(cell(row, 2), materials.at(row));
        QCOMPARE(cell(row, 3), workers.at(row));
        QCOMPARE(cell(row, 4), projects.at(row));
    }
    const int r = FindSignatureRow(sheet);
    QCOMPARE(r, 5);
    QCOMPARE(cell(r + kDateRow, kDateColumn - 1), QStringLiteral("Дата"));
    QCOMPARE(cell(r + kDateRow, kDateColumn), QString());
    QCOMPARE(cell(r + kWorkPlaceRow, kWorkPlaceColumn - 1), QStringLiteral("ПОУ"));
    QCOMPARE(cell(r + kWorker1Row, kWorker1Column - 1), QStringLiteral("Социальный работник"));
    QCOMPARE(cell(r + kWorker2Row, kWorker2Column - 1), QStringLiteral("Социальный работник 2"));
    QCOMPARE(cell(r + kWorker3Row, kWorker3Column - 1), QStringLiteral("Социальный работник 3"));
    QCOMPARE(cell(r + kProjectRow, kProjectColumn - 1), QStringLiteral("Проект"));
    QCOMPARE(cell(r + kCommentRow, kCommentColumn - 1), QStringLiteral("Комментарий"));
    QCOMPARE(cell(r + 3, 6), QStringLiteral("Kelda2, 2.0.1.14042, 05.03.2024"));
    // The hint is true in Excel, which shows the drop-down lists, and in
    // Calc, which does not.
    QCOMPARE(cell(r + 6, 2), QStringLiteral("Материалы (названия — на листе «Списки»; в MS "
                                            "Excel их можно выбрать и из списка в ячейке)"));
    // Every entry cell is there, empty, for the import to read.
    for (const auto& [row, column] : {std::pair{kDateRow, kDateColumn},
                                      {kWorkPlaceRow, kWorkPlaceColumn},
                                      {kWorker1Row, kWorker1Column},
                                      {kWorker2Row, kWorker2Column},
                                      {kWorker3Row, kWorker3Column},
                                      {kProjectRow, kProjectColumn},
                                      {kCommentRow, kCommentColumn}})
        QCOMPARE(cell(r + row, column), QString());
    // Totals over every material column the stencil offers, none beyond.
    for (int column = kFirstMaterialColumn; column <= kLastMaterialColumn; ++column)
        QCOMPARE(cell(r + kTotalsRow, column), QStringLiteral("0"));
    QCOMPARE(cell(r + kTotalsRow, kLastMaterialColumn + 1), QStringLiteral("<none>"));
    // Six client rows.
    QCOMPARE(sheet.GetLastRow(0), r + kFirstClientRow + 5);

    // One row range for every total, ending at the format's last row.
    const int totalsExcelRow = r + kTotalsRow + 1;
    const QString end = QString::number(kFormatRows - totalsExcelRow);
    QCOMPARE(Count(text, QStringLiteral("=COUNTA(R[1]C:R[%1]C)").arg(end)), 1);
    // Under the 26th, 52nd, ... column (Z, AZ, ..., HZ) the total takes its
    // column out of the three around it, so that no reference ends there.
    QCOMPARE(Count(text, QStringLiteral("=SUM(R[1]C:R[%1]C)").arg(end)), 254 - 9);
    QCOMPARE(Count(text, QStringLiteral("=SUM(INDEX(R[1]C[-1]:R[%1]C[1],0,2))").arg(end)), 9);
    QCOMPARE(Count(text, QStringLiteral("ss:Formula=\"=SUM(")), 254);
    // The same lists on a visible sheet of their own beside the report's,
    // under their captions; it holds no signature, so the import passes it.
    QCOMPARE(sheet.GetSheetCount(), 2);
    QCOMPARE(FindSignatureRow(sheet, 1), -1);
    QCOMPARE(sheet.GetLastRow(1), 5);
    auto listed = [&](int row, int column) {
        const QString* t = sheet.GetCellText(row, column, 1);
        return t ? *t : QStringLiteral("<none>");
    };
    QCOMPARE(listed(0, 0), QStringLiteral("Пункты предоставления услуг"));
    QCOMPARE(listed(0, 1), QStringLiteral("Материалы и услуги"));
    QCOMPARE(listed(0, 2), QStringLiteral("Социальные работники"));
    QCOMPARE(listed(0, 3), QStringLiteral("Проекты"));
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(listed(row + 1, 0), points.at(row));
        QCOMPARE(listed(row + 1, 1), materials.at(row));
        QCOMPARE(listed(row + 1, 2), workers.at(row));
        QCOMPARE(listed(row + 1, 3), projects.at(row));
    }
    QVERIFY(text.contains(QStringLiteral("<Worksheet ss:Name=\"Списки\">")));
    QVERIFY(!text.contains(QStringLiteral("SheetHidden")));

    // The material list covers the picking row up to the last offered column.
    QVERIFY(text.contains(QStringLiteral("<Range>R13C3:R13C256</Range>")));
    QVERIFY(text.contains(QStringLiteral("<Value>R1C3:R5C3</Value>")));
}

void TestXMLStencil::emptyDirectories_data() {
    QTest::addColumn<QString>("hide"); // dir types made hidden for the case
    QTest::addColumn<bool>("withProjects");
    QTest::addColumn<int>("dictionaryRows");
    QTest::addColumn<QStringList>("lists"); // the dictionary columns offered, in order

    QTest::newRow("only materials") << "1,2" << false << 5 << QStringList{"R1C3:R5C3"};
    QTest::newRow("only projects") << "1,2,3" << true << 2 << QStringList{"R1C5:R2C5"};
    QTest::newRow("nothing") << "1,2,3" << false << 0 << QStringList{};
    QTest::newRow("everything") << "" << true << 5
                                << QStringList{"R1C5:R2C5", "R1C4:R2C4", "R1C2:R2C2", "R1C3:R5C3"};
}

void TestXMLStencil::emptyDirectories() {
    QFETCH(QString, hide);
    QFETCH(bool, withProjects);
    QFETCH(int, dictionaryRows);
    QFETCH(QStringList, lists);

    // Hidden for this case only: the stencil reads inside the transaction.
    m_db->Exec(QStringLiteral("START TRANSACTION"));
    if (!hide.isEmpty())
        m_db->Exec(QStringLiteral("UPDATE dir SET bHidden=1 WHERE nDirType IN (") + hide + u')');
    XMLStencilParams params = SmallParams();
    if (!withProjects)
        params.projects.clear();
    const QString text = Build(params);
    m_db->Exec(QStringLiteral("ROLLBACK"));
    QVERIFY(!text.isEmpty());

    CExcelXML sheet;
    QVERIFY(sheet.LoadData(text.toUtf8()));
    QCOMPARE(StencilLayout::FindSignatureRow(sheet), dictionaryRows);
    static const QRegularExpression value(QStringLiteral("<Value>([^<]*)</Value>"));
    QStringList offered;
    for (auto it = value.globalMatch(text); it.hasNext();)
        offered << it.next().captured(1);
    QCOMPARE(offered, lists);
}

void TestXMLStencil::fitsTheFormat() {
    XMLStencilParams params = SmallParams();
    // Five dictionary rows and nine header rows leave 65,522 client rows.
    params.clientRows = 65522;
    QString text, error;
    QVERIFY2(BuildXMLStencil(m_db->Connection(), params, &text, &error), qPrintable(error));
    // The sheet of lists: its captions and the five rows of names.
    QCOMPARE(Count(text, QStringLiteral("<Row ")), 5 + 9 + 65522 + 1);
    QCOMPARE(Count(text, QStringLiteral("<Row>")), 5);
    params.clientRows = 65523;
    text.clear();
    QVERIFY(!BuildXMLStencil(m_db->Connection(), params, &text, &error));
    QVERIFY(text.isEmpty());
    QVERIFY2(error.contains(QLatin1String("65523")) && error.contains(QLatin1String("65536")),
             qPrintable(error));
}

void TestXMLStencil::failedQueryIsReported() {
    m_db->Exec(QStringLiteral("RENAME TABLE dir TO dir_away"));
    QString text, error;
    const bool ok = BuildXMLStencil(m_db->Connection(), SmallParams(), &text, &error);
    m_db->Exec(QStringLiteral("RENAME TABLE dir_away TO dir"));
    QVERIFY(!ok);
    QVERIFY(text.isEmpty());
    QVERIFY2(error.contains(QLatin1String("dir")), qPrintable(error)); // the server's word
}

void TestXMLStencil::writesAClosedFile() {
    QTemporaryDir dir;
    // The folder chosen may not be there yet.
    const QString path = dir.filePath(QStringLiteral("ведомости/Ведомость 05.03.2024.xml"));
    QString error;
    QVERIFY2(MakeXMLTrafaret(m_db->Connection(), path, &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The sheet will hold clients' codes: the owner's alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    const QByteArray bytes = file.readAll();
    file.close();
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\"?>\n")); // UTF-8 without a byte-order mark
    CExcelXML sheet;
    QVERIFY(sheet.LoadData(bytes));
    // The option's default of 200 client rows: the last is Excel row D + 209.
    QCOMPARE(sheet.GetLastRow(0), 5 + 208);

    // Saved again over it (the save dialog asked): the new stencil replaces
    // the old whole, and nothing else is left in the folder.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("old");
    file.close();
    QVERIFY2(MakeXMLTrafaret(m_db->Connection(), path, &error), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

// The stencil is offered under the point and the day; characters that a
// file name cannot hold become blanks.
void TestXMLStencil::offeredName() {
    const QDate day(2024, 3, 5);
    QCOMPARE(XMLStencilFileName(QStringLiteral("Пункт «Центр»"), day),
             QStringLiteral("Ведомость Пункт «Центр» 05.03.2024.xml"));
    QCOMPARE(XMLStencilFileName(QStringLiteral(" Пункт 1/2: \"Вокзал\"?"), day),
             QStringLiteral("Ведомость Пункт 1 2 Вокзал 05.03.2024.xml"));
    QCOMPARE(XMLStencilFileName(QString(), day), QStringLiteral("Ведомость 05.03.2024.xml"));

    // The point: the one last worked at while it is offered, else the only
    // one offered, else none.
    QString point, error;
    QVERIFY(XMLStencilWorkPlace(m_db->Connection(), 2, &point, &error));
    QCOMPARE(point, QStringLiteral("Пункт Север"));
    QVERIFY(XMLStencilWorkPlace(m_db->Connection(), 3, &point, &error)); // hidden
    QCOMPARE(point, QString());
    m_db->Exec(QStringLiteral("START TRANSACTION"));
    m_db->Exec(QStringLiteral("UPDATE dir SET bHidden=1 WHERE ROWID=2"));
    QVERIFY(XMLStencilWorkPlace(m_db->Connection(), -1, &point, &error));
    m_db->Exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(point, QStringLiteral("Пункт «Центр»"));
}

void TestXMLStencil::folderFailure() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath(QStringLiteral("blocker/Kelda2"));
    QString error;
    QVERIFY(!MakeXMLTrafaret(m_db->Connection(), folder + QStringLiteral("/s.xml"), &error));
    QVERIFY2(error.contains(folder), qPrintable(error));
}

// The disk fills up while the stencil is written: the failure is reported,
// no half-written file is left for the user to open, and a stencil saved
// there before stays as it was.
void TestXMLStencil::writeFailure() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ведомость.xml"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QString error;
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool ok = MakeXMLTrafaret(m_db->Connection(), path, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!ok);
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Ведомость.xml")});
}

QTEST_GUILESS_MAIN(TestXMLStencil)
#include "test_xml_stencil.moc"
