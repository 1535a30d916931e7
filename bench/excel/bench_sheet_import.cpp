// Measures the sheet import of one filled daily sheet of many client rows:
// reading the file, the header and material look-ups, the client look-ups and
// the sheet the report form shows (what happens between the user's "Выполнить"
// and the form's opening). The database is made for the run (20,000 clients,
// 40 materials and a consultation counted by code) and dropped after it.
//
// Usage: bench_sheet_import [socket] [runs=5] [rows=5000]
// (the socket defaults to $KELDA2_SOCKET)
#include "bench/common/bench_support.h"
#include "bench/excel/sheet_count_cells.h"
#include "diary/excel/sheet_import.h"
#include "diary/excel/stencil_layout.h"
#include "framework/core/run_log.h"
#include "framework/core/tarvik_app.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// The database holds clients 1 to 20000; the sheet's codes are matched against these.
constexpr int kClients = 20000;
// Materials 101 to 140, whose names match the sheet's column names.
constexpr int kMaterials = 40;

// A string cell holding the text, escaped for XML.
QString Data(const QString& text) {
    return QStringLiteral("<Data ss:Type=\"String\">") + text.toHtmlEscaped() +
           QStringLiteral("</Data>");
}

// The sheet as a spreadsheet program saves the filled stencil: the header,
// the material row (the materials, then the consultation's two kinds), and
// one row per client with a few counts; one code in a hundred is unknown.
QByteArray MakeSheet(int rows) {
    using namespace StencilLayout;
    // The fixed seed gives the same counts in each run and on every machine.
    QRandomGenerator random(20240305);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workbook "
                                 "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                 "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                                 "<Worksheet ss:Name=\"Лист1\"><Table>\n");
    // The first row carries the stencil signature.
    xml += QStringLiteral("<Row><Cell>") + Data(kSignature) + QStringLiteral("</Cell></Row>\n");
    // The header's entries beside their captions, as the stencil has them.
    const auto caption = [](const char* text) {
        return QStringLiteral("<Cell ss:Index=\"3\">") + Data(QString::fromUtf8(text)) +
               QStringLiteral("</Cell>");
    };
    // The date row also carries the second worker's caption at column 7, with the worker's name
    // beside it.
    xml += QStringLiteral("<Row>") + caption("Дата") +
           QStringLiteral("<Cell><Data ss:Type=\"DateTime\">2024-03-05T00:00:00.000</Data></Cell>"
                          "<Cell ss:Index=\"7\">") +
           Data(QStringLiteral("Социальный работник 2")) + QStringLiteral("</Cell><Cell>") +
           Data(QStringLiteral("Петров")) + QStringLiteral("</Cell></Row>\n");
    // The point and the worker are named as in the directory rows the database gets, so the header
    // look-ups find them.
    xml += QStringLiteral("<Row>") + caption("ПОУ") + QStringLiteral("<Cell>") +
           Data(QStringLiteral("Пункт «Центр»")) + QStringLiteral("</Cell></Row>\n<Row>") +
           caption("Социальный работник") + QStringLiteral("<Cell>") +
           Data(QStringLiteral("Иванова")) + QStringLiteral("</Cell></Row>\n<Row/><Row/>\n");
    xml += QStringLiteral("<Row><Cell ss:Index=\"2\">") + Data(QStringLiteral("Код клиента")) +
           QStringLiteral("</Cell></Row>\n");
    // The material names start at column 3; each cell after the first needs its own opening tag.
    xml += QStringLiteral("<Row><Cell ss:Index=\"3\">");
    QStringList names;
    for (int m = 1; m <= kMaterials; ++m)
        names << QStringLiteral("Материал %1").arg(m);
    // The consultation follows the materials as two entries, one for each of its kinds.
    names << StencilLayout::ConsultationEntry(QStringLiteral("Консультация"), 2)
          << StencilLayout::ConsultationEntry(QStringLiteral("Консультация"), 8);
    for (int i = 0; i < names.size(); ++i)
        xml +=
            (i ? QStringLiteral("<Cell>") : QString()) + Data(names[i]) + QStringLiteral("</Cell>");
    xml += QStringLiteral("</Row>\n<Row/>\n");
    // Row r holds the code of client 1 + 3r: r = 0 gives К000001Ч and r = 2 gives К000007Ч. Every
    // hundredth row gets an unknown code, r = 99 giving НЕТ99Ч. From r = 6667 on the number passes
    // 20000, so those codes are unknown too.
    for (int r = 0; r < rows; ++r) {
        const QString code =
            r % 100 == 99
                ? QStringLiteral("НЕТ%1Ч").arg(r)
                : QStringLiteral("К%1Ч").arg(QString::number(1 + r * 3).rightJustified(6, u'0'));
        xml += QStringLiteral("<Row><Cell><Data ss:Type=\"Number\">%1</Data></Cell><Cell>")
                   .arg(r + 1) +
               Data(code) + QStringLiteral("</Cell>");
        // Counts are drawn for the row's columns: 42 here, the 40 materials and the two
        // consultation entries.
        xml += RandomCountCells(random, int(names.size()), int(names.size() / 6)) +
               QStringLiteral("</Row>\n");
    }
    xml += QStringLiteral("</Table></Worksheet></Workbook>\n");
    return xml.toUtf8();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString socket = BenchSocket(argc, argv);
    const int runs = BenchRuns(argc, argv, 5);
    // At least ten rows are made, whatever the argument says.
    const int rows = argc > 3 ? qMax(10, atoi(argv[3])) : 5000;
    const QString name = QStringLiteral("kelda_bench_sheet_import");

    CxMySQL sql;
    QString error;
    if (!CreateBenchDatabase(&sql, socket, name, &error))
        return BenchFail(error);
    // The directory rows carry the names the sheet's header uses. The materials are made by the
    // seq_1_to_N sequence table, and the clients get codes in the same form as the sheet's; every
    // seventh client also has an old code. The chain stops at the first failed statement.
    const bool filled =
        BenchExec(sql,
                  QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,"
                                 "bHidden,nSpecFlags) VALUES (1,0,0,'Пункт «Центр»',1,1,0,0),"
                                 "(2,0,0,'Иванова',2,0,0,0),(3,0,0,'Петров',2,0,0,0),"
                                 "(4,0,0,'Консультация',3,458753,0,11)")) &&
        BenchExec(sql,
                  QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,"
                                 "bHidden,nSpecFlags) SELECT 100+seq,0,0,CONCAT('Материал ',seq),3,"
                                 "65537,0,0 FROM seq_1_to_%1")
                      .arg(kMaterials)) &&
        BenchExec(sql,
                  QStringLiteral("INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,bIsFolder,"
                                 "nGroupID,nEthnicity,nRelCount) SELECT seq,CONCAT('К',LPAD(seq,6,"
                                 "'0'),'Ч'),IF(seq%7=0,CONCAT('С',seq),NULL),0,0,0,0 FROM "
                                 "seq_1_to_%1")
                      .arg(kClients));
    // The database made for the run is dropped before giving up.
    if (!filled) {
        DropBenchDatabase(socket, name);
        return 1;
    }
    // A configuration with one empty language is set for the program before InitTables runs.
    auto* config = new xKDConfiguration;
    config->ParseConfig(QStringLiteral("<CONFIGURATION><LANGUAGE/></CONFIGURATION>"),
                        QStringLiteral("bench"));
    CTarvikApp::SetConfig(config);
    InitTables();

    // The temporary directory and the sheet in it last until main returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Report2bench.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeSheet(rows)) < 0)
            return BenchFail(QStringLiteral("cannot write ") + path);
    }

    QList<double> times;
    qsizetype cells = 0, sheetRows = 0, warnings = 0;
    for (int i = 0; i < runs; ++i) {
        // Each run builds a new importer over the same file.
        CSheetImport import(&sql, 0);
        // As made from a stencil with the option set to this many rows.
        CSheetFileLimits limits;
        // The row limit matches the rows written, so the import reads every client row.
        limits.clientRows = rows;
        import.SetLimits(limits);
        CvRunLogLines log;
        QList<CDailyReportDraft> drafts;
        QElapsedTimer t;
        t.start();
        // One file must give exactly one draft; otherwise the run ends with the error and the log.
        if (!import.Run({path}, &log, nullptr, &drafts, &error) || drafts.size() != 1)
            return BenchFail(error + log.lines.join(u'\n'));
        times << t.nsecsElapsed() / 1e9;
        // The figures from the last run are the ones printed.
        cells = drafts[0].visits.size();
        sheetRows = drafts[0].sheets.value(0).RowCount();
        // Warnings are the log lines containing "warning: ".
        warnings = log.lines.filter(QStringLiteral("warning: ")).size();
    }
    // The database is dropped before printing; the file is still there, so its size can be read.
    DropBenchDatabase(socket, name);
    std::printf("sheet of %d client rows (%lld KB): %lld cells, %lld sheet rows, %lld warnings\n",
                rows, QFileInfo(path).size() / 1024, qint64(cells), qint64(sheetRows),
                qint64(warnings));
    // Prints the import's times over all runs.
    PrintTimes("import (read, look up, lay out)", times, 2.0);
    return 0;
}
