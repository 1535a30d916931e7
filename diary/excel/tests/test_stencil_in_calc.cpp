// The stencil as LibreOffice Calc computes it: a stencil filled in every
// material column is read by both of Calc's readers of the format (its
// newer one, and the older stylesheet that turns R1C1 references into
// column letters itself), and every total, the count of client codes and the
// row numbers must be the figures the program reads from the same cells.
// Calc shows and keeps the sheet of lists. Then the sheet Calc saved in the
// format goes through the import, whose counts per material must add up to
// Calc's totals.
#include "diary/excel/excel_xml.h"
#include "diary/excel/sheet_import.h"
#include "diary/excel/stencil_layout.h"
#include "diary/excel/xml_stencil.h"
#include "stencil_test_data.h"

#include "framework/core/run_log.h"
#include "framework/core/table/self_register.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"
#include "tests/support/schema_test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
using namespace StencilLayout;

constexpr int kClientRows = 6;
// How long one run of Calc may take on a busy machine (ms).
constexpr int kCalcMs = 240000;

// The count typed in a client row under a material column: every column's
// total differs from every other's, so a total over the wrong column shows.
int Count(int clientRow, int column) {
    return column + 300 * clientRow;
}

// Materials picked for the import: the first material column and the two
// columns whose totals Calc's older reader used to take from column A and B.
struct Pick {
    int column;
    const char* name; // as typed, escaped for the file
    qint32 item;      // its row in the test directory
};
constexpr Pick kPicks[] = {
    {2, "Шприц 2 мл &amp; игла", 9}, {25, "Презерватив", 14}, {51, "Буклет &lt;Здоровье&gt;", 10}};

QString Code(int clientRow) {
    return QStringLiteral("АБВ%1Ч").arg(1900 + clientRow);
}

// The stencil as a worker fills it: the date, the point and the first
// worker, the picked materials, and a code and a count in every material
// column of every client row.
QString Fill(QString text) {
    auto replaceOnce = [&](const QString& what, const QString& with) {
        const qsizetype at = text.indexOf(what);
        QVERIFY2(at >= 0 && text.indexOf(what, at + 1) < 0, qPrintable(what));
        text.replace(at, what.size(), with);
    };
    replaceOnce(QStringLiteral("<Cell ss:StyleID=\"sDate\"/>"),
                QStringLiteral("<Cell ss:StyleID=\"sDate\"><Data "
                               "ss:Type=\"DateTime\">2024-03-05T00:00:00.000</Data></Cell>"));
    const QString entry = QStringLiteral("<Cell ss:MergeAcross=\"1\" ss:StyleID=\"sEntry\"/>");
    auto filled = [](const QString& value) {
        return QStringLiteral("<Cell ss:MergeAcross=\"1\" ss:StyleID=\"sEntry\"><Data "
                              "ss:Type=\"String\">%1</Data></Cell>")
            .arg(value);
    };
    replaceOnce(QStringLiteral("ПОУ</Data></Cell>") + entry,
                QStringLiteral("ПОУ</Data></Cell>") + filled(QStringLiteral("Пункт Север")));
    replaceOnce(QStringLiteral("Социальный работник</Data></Cell>") + entry,
                QStringLiteral("Социальный работник</Data></Cell>") +
                    filled(QStringLiteral("Петров Б.")));

    // The material row: its picking cells in column order.
    const QString pick = QStringLiteral("<Cell ss:StyleID=\"sMat\"><Data ss:Type=\"String\">");
    qsizetype at = text.indexOf(pick);
    for (int column = kFirstMaterialColumn; column <= kLastMaterialColumn; ++column) {
        at += pick.size();
        for (const Pick& p : kPicks)
            if (p.column == column)
                text.insert(at, QString::fromUtf8(p.name));
        at = text.indexOf(pick, at);
        if (column < kLastMaterialColumn && at < 0) {
            QTest::qFail("the material row has fewer cells", __FILE__, __LINE__);
            return text;
        }
    }

    const QString rowEnd =
        QStringLiteral("&quot;&quot;)\"><Data ss:Type=\"String\"></Data></Cell>");
    at = 0;
    for (int row = 0; row < kClientRows; ++row) {
        at = text.indexOf(rowEnd, at);
        if (at < 0) {
            QTest::qFail("a client row is missing", __FILE__, __LINE__);
            return text;
        }
        at += rowEnd.size();
        QString cells =
            QStringLiteral("<Cell><Data ss:Type=\"String\">%1</Data></Cell>").arg(Code(row));
        for (int column = kFirstMaterialColumn; column <= kLastMaterialColumn; ++column)
            cells += QStringLiteral("<Cell><Data ss:Type=\"Number\">%1</Data></Cell>")
                         .arg(Count(row, column));
        text.insert(at, cells);
        at += cells.size();
    }
    return text;
}

// One comma-separated line as Calc writes it: fields with a comma or a
// quote are quoted, a quote inside doubled.
QStringList CsvFields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// Calc's figures as it shows them, row by row.
QList<QStringList> ReadCsv(const QString& path) {
    QFile file(path);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        rows << CsvFields(line.trimmed());
    return rows;
}
} // namespace

class TestStencilInCalc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void totalsAreComputedAlike();

private:
    // Starts Calc headless on source, with a profile of its own so that
    // runs side by side do not share one; args name the conversion.
    QProcess* StartCalc(const QString& name, const QStringList& args) {
        auto* process = new QProcess(this);
        const QString profile = m_dir->filePath(QStringLiteral("profile-") + name);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(m_soffice,
                       QStringList{QStringLiteral("-env:UserInstallation=") +
                                       QUrl::fromLocalFile(profile).toString(),
                                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                   QStringLiteral("--nologo"), QStringLiteral("--nodefault")} +
                           args);
        return process;
    }
    // Waits for a run of Calc and for the file it was to write.
    bool Finished(QProcess* process, const QString& written) {
        const bool ended = process->waitForFinished(kCalcMs);
        if (!ended)
            process->kill();
        const QByteArray said = process->readAll();
        if (!ended || !QFile::exists(written)) {
            qWarning().noquote() << "Calc did not write" << written << ":"
                                 << QString::fromLocal8Bit(said);
            return false;
        }
        return true;
    }
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_soffice;
};

void TestStencilInCalc::initTestCase() {
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY2(!m_soffice.isEmpty(),
             "LibreOffice Calc is not installed (scripts/install-deps.sh installs it)");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("stencilcalc"));
    m_db->Exec(QString::fromUtf8(kDirectory));
    auto* config = new xKDConfiguration;
    QVERIFY(config->ParseConfig(QString::fromUtf8(kConfiguration), QStringLiteral("test")));
    CTarvikApp::SetConfig(config);
    QVERIFY(InitTables());
}

void TestStencilInCalc::cleanupTestCase() {
    m_db.reset();
    CTarvikApp::SetConfig(nullptr);
    g_SelfTablesKelda.Init(0);
}

void TestStencilInCalc::totalsAreComputedAlike() {
    XMLStencilParams params;
    params.clientRows = kClientRows;
    params.projects = {QStringLiteral("Проект «Альфа»"), QStringLiteral("Проект Бета")};
    params.programName = QStringLiteral("Kelda2");
    params.version = QStringLiteral("2.0.1.14042");
    params.date = QStringLiteral("05.03.2024");
    QString text, error;
    QVERIFY2(BuildXMLStencil(m_db->Connection(), params, &text, &error), qPrintable(error));
    const QString filled = Fill(text);
    if (QTest::currentTestFailed())
        return;
    QFile file(Path(QStringLiteral("filled.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(filled.toUtf8()) > 0);
    file.close();

    // The program's figures: what it reads from the same cells.
    CExcelXML sheet;
    QVERIFY2(sheet.Load(file.fileName(), &error), qPrintable(error));
    const int top = FindSignatureRow(sheet);
    QVERIFY(top > 0);

    // Calc's newer reader computes the formulas as it loads; its older one,
    // the stylesheet, keeps the values the file holds, so its reading of
    // the formulas is taken as a document of Calc's own and computed there.
    const QString csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");
    QDir().mkpath(Path(QStringLiteral("newer")));
    QDir().mkpath(Path(QStringLiteral("older")));
    QDir().mkpath(Path(QStringLiteral("saved")));
    QProcess* newer = StartCalc(QStringLiteral("newer"),
                                {QStringLiteral("--convert-to"), csv, QStringLiteral("--outdir"),
                                 Path(QStringLiteral("newer")), file.fileName()});
    QProcess* older =
        StartCalc(QStringLiteral("older"),
                  {QStringLiteral("--infilter=MS Excel 2003 XML"), QStringLiteral("--convert-to"),
                   QStringLiteral("fods"), QStringLiteral("--outdir"),
                   Path(QStringLiteral("older")), file.fileName()});
    QProcess* saved =
        StartCalc(QStringLiteral("saved"),
                  {QStringLiteral("--convert-to"), QStringLiteral("xml:MS Excel 2003 XML"),
                   QStringLiteral("--outdir"), Path(QStringLiteral("saved")), file.fileName()});
    QVERIFY(Finished(newer, Path(QStringLiteral("newer/filled.csv"))));
    QVERIFY(Finished(older, Path(QStringLiteral("older/filled.fods"))));
    QVERIFY(Finished(saved, Path(QStringLiteral("saved/filled.xml"))));

    // The results the stylesheet's document keeps are dropped, so that
    // Calc computes every formula as it read it.
    QFile fods(Path(QStringLiteral("older/filled.fods")));
    QVERIFY(fods.open(QIODevice::ReadOnly));
    QString document = QString::fromUtf8(fods.readAll());
    fods.close();
    static const QRegularExpression kept(QStringLiteral("(table:formula=\"[^\"]*\")[^>/]*"));
    QVERIFY(document.count(QStringLiteral("table:formula=")) > kLastMaterialColumn);
    document.replace(kept, QStringLiteral("\\1"));
    const QString recomputed = Path(QStringLiteral("older/recomputed.fods"));
    QFile out(recomputed);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(document.toUtf8());
    out.close();
    QProcess* computed = StartCalc(QStringLiteral("computed"),
                                   {QStringLiteral("--convert-to"), csv, QStringLiteral("--outdir"),
                                    Path(QStringLiteral("older")), recomputed});
    QVERIFY(Finished(computed, Path(QStringLiteral("older/recomputed.csv"))));

    for (const char* reading : {"newer/filled.csv", "older/recomputed.csv"}) {
        const QList<QStringList> rows = ReadCsv(Path(QString::fromLatin1(reading)));
        QVERIFY2(rows.size() > top + kFirstClientRow + kClientRows, reading);
        const QStringList& totals = rows[top + kTotalsRow];
        QVERIFY2(totals.size() > kLastMaterialColumn, reading);
        QStringList wrong;
        for (int column = kFirstMaterialColumn; column <= kLastMaterialColumn; ++column) {
            int sum = 0;
            for (int row = 0; row < kClientRows; ++row)
                sum += sheet.GetCellText(top + kFirstClientRow + row, column, 0)->toInt();
            if (totals[column] != QString::number(sum))
                wrong << QStringLiteral("column %1: %2, not %3")
                             .arg(column + 1)
                             .arg(totals[column])
                             .arg(sum);
        }
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QString::fromLatin1(reading) + u'\n' + wrong.join(u'\n')));
        // The client codes counted, the rows numbered.
        QCOMPARE(totals[kClientCodeColumn], QString::number(kClientRows));
        for (int row = 0; row < kClientRows; ++row)
            QCOMPARE(rows[top + kFirstClientRow + row].value(0), QString::number(row + 1));
    }

    // Calc shows the sheet of lists, which its user copies the names from,
    // and keeps it.
    CExcelXML listsByCalc;
    QVERIFY2(listsByCalc.Load(Path(QStringLiteral("saved/filled.xml")), &error), qPrintable(error));
    QCOMPARE(listsByCalc.GetSheetCount(), 2);
    QCOMPARE(FindSignatureRow(listsByCalc, 1), -1);
    const QString* booklet = listsByCalc.GetCellText(1, 1, 1);
    QVERIFY(booklet);
    QCOMPARE(*booklet, QStringLiteral("Буклет <Здоровье>"));
    QFile savedFile(Path(QStringLiteral("saved/filled.xml")));
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    QVERIFY(!savedFile.readAll().contains("SheetHidden"));

    // The sheet Calc saved in the format reads back through the import:
    // each picked material's counts add up to Calc's total of its column.
    const QList<QStringList> calcRows = ReadCsv(Path(QStringLiteral("newer/filled.csv")));
    CSheetImport import(m_db->Connection(), 0);
    CvRunLogLines log;
    QList<CDailyReportDraft> drafts;
    QVERIFY2(import.Run({Path(QStringLiteral("saved/filled.xml"))}, &log, nullptr, &drafts, &error),
             qPrintable(error));
    QVERIFY2(drafts.size() == 1, qPrintable(log.lines.join(u'\n')));
    QCOMPARE(drafts[0].header.date, QDate(2024, 3, 5));
    QCOMPARE(drafts[0].header.workPlace, 2);
    QCOMPARE(drafts[0].header.worker1, 6);
    for (const Pick& p : kPicks) {
        qint64 sum = 0;
        int rows = 0;
        for (const CVisitsSheetCell& v : drafts[0].visits)
            if (v.item == p.item) {
                sum += v.count;
                ++rows;
            }
        QCOMPARE(rows, kClientRows);
        QCOMPARE(QString::number(sum), calcRows[top + kTotalsRow][p.column]);
    }
}

QTEST_GUILESS_MAIN(TestStencilInCalc)
#include "test_stencil_in_calc.moc"
