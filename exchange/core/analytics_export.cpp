#include "analytics_export.h"

#include "cp1251.h"
#include "framework/core/files/private_files.h"
#include "framework/core/files/user_folders.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/temp_tables/sql_win_app_ext.h"
#include "framework/core/translation.h"
#include "model/config/configuration.h"
#include "model/tables/material_groups_script.h"
#include "model/tables/table_set.h"

#include <QDir>
#include <memory>
#include <vector>

namespace {

constexpr int kVisitsPageRows = 100000;
// Where the key (nClientID, nMatGroup, nReportID) begins in a row of the
// visits' work table: after its dDate and nCount.
constexpr int kVisitsKeyField = 2;
// The visits file takes most of an export's time: it has this many steps of
// the bar, kVisitsGroupedSteps of them once its rows are grouped, the rest as
// its pages are written.
constexpr int kVisitsSteps = 100;
constexpr int kVisitsGroupedSteps = 20;
// How many rows of a table are written between two looks at the user's stop.
constexpr qint64 kCancelCheckRows = 10000;

constexpr CxTr Tr;

// Writes a whole file in code page 1251 with CR LF line ends; it replaces the
// previous file only once complete.
class TextFile {
public:
    explicit TextFile(const QString& path) : m_file(path) {}
    bool Open(QString* error) {
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        return Fail(error);
    }
    bool Write(const QString& text) {
        QString crlf = text;
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        const QByteArray bytes = ToCp1251(crlf);
        m_ok = m_ok && m_file.write(bytes) == bytes.size();
        return m_ok;
    }
    // Whether every write so far went through (else Commit tells why).
    bool IsGood() const { return m_ok; }
    bool Commit(QString* error) {
        if (m_ok && m_file.commit())
            return true;
        m_file.cancelWriting();
        return Fail(error);
    }

private:
    bool Fail(QString* error) {
        if (error)
            *error = Tr(QStringLiteral("Не удалось записать файл "),
                        QStringLiteral("CExportCSV::Process")) +
                     QDir::toNativeSeparators(m_file.targetName()) + u'\n' + m_file.errorString();
        return false;
    }
    CxPrivateSaveFile m_file;
    bool m_ok = true;
};

QString StoppedText() {
    return Tr(QStringLiteral("Экспорт прерван пользователем"),
              QStringLiteral("CExportCSV::Process"));
}

// Builds a temporary table of the script on the connection, which alone
// sees it (and drops it when it closes); its name, empty on failure.
QString BuildTemporaryTable(CxSQL* sql, const QString& script, QString* error) {
    const QString name = CSQLWinAppExt::TemporaryTableName(script);
    const QStringList statements = CSQLWinAppExt::ParseTemporaryScript(script, name, error);
    if (statements.isEmpty())
        return QString();
    sql->ExecuteCleanup(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + name);
    for (const QString& statement : statements) {
        CxResult done = sql->Execute(statement);
        if (!done.isValid()) {
            if (error)
                *error = DescribeSQLError(done.Error());
            return QString();
        }
    }
    return name;
}

} // namespace

// The files of one export, written beside their places and put there
// together once all are written; those not put in place are dropped.
class CAnalyticsExport::Files {
public:
    TextFile* Open(const QString& folder, const QString& name, QString* error) {
        auto file = std::make_unique<TextFile>(QDir(folder).filePath(name));
        if (!file->Open(error))
            return nullptr;
        m_files.push_back(std::move(file));
        return m_files.back().get();
    }
    bool Caption(const QString& folder, const QString& name, const QString& text, QString* error) {
        TextFile* file = Open(folder, name, error);
        return file && file->Write(text);
    }
    bool CommitAll(QString* error) {
        // Every file is checked before the first is put in place.
        for (const auto& file : m_files)
            if (!file->IsGood())
                return file->Commit(error);
        for (const auto& file : m_files)
            if (!file->Commit(error))
                return false;
        m_files.clear();
        return true;
    }

private:
    std::vector<std::unique_ptr<TextFile>> m_files;
};

CAnalyticsExport::CAnalyticsExport(CxSQL* sql) : m_sql(sql) {
    xConfiguration* config = CurrentConfiguration();
    xLanguage* language = config ? config->GetCurrentLanguage() : nullptr;
    if (language) {
        POSITION pos = language->MatGroups.InitScan_sEnum2();
        while (language->MatGroups.ScanNext_sEnum2(pos)) {
            const sMatGroups* item = language->MatGroups.Current(pos);
            if (item->nGroup == 0)
                m_groupCaptions += item->cText + QStringLiteral(" (") +
                                   QString::number(item->nCode) + QStringLiteral(")\n");
        }
    }
    m_groupsScript = MaterialGroupsScript(ConfiguredMaterialGroups());
}

QString CAnalyticsExport::DefaultFolder() {
    return QDir(CxUserFolders::Documents()).filePath(QStringLiteral("Kelda2-CSV"));
}

QString CAnalyticsExport::RowText(const CxResult& result) {
    QString line;
    line.reserve(128);
    const int n = result.FieldsCount();
    for (int i = 0; i < n; ++i) {
        if (i)
            line += u';';
        QString text = result.SFieldValue(i);
        // A line break of any kind would break the row for the reading program.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        text.replace(u'"', QStringLiteral("\"\""));
        if (text.contains(u';') || text.contains(u'"'))
            line += u'"' + text + u'"';
        else
            line += text;
    }
    return line;
}

bool CAnalyticsExport::ExportStandartTable(const QString& folder, const CxTable& table,
                                           QString* error) {
    Files files;
    return ExportTable(files, folder, table, nullptr, error) && files.CommitAll(error);
}

bool CAnalyticsExport::ExportTable(Files& files, const QString& folder, const CxTable& table,
                                   CvProgress* progress, QString* error) {
    QString captions;
    for (const CxField* field : table.GetFields())
        captions += field->GetCaption() + QStringLiteral(" (") + field->GetResultName() +
                    QStringLiteral(")\n");
    if (!files.Caption(folder, table.GetName() + QStringLiteral(".hdr"), captions, error))
        return false;
    CxResult res = m_sql->Execute(table.BuildSelect());
    if (progress && progress->IsCancelled()) {
        if (error)
            *error = StoppedText();
        return false;
    }
    if (!res.isValid()) {
        if (error)
            *error = Tr(QStringLiteral("Ошибка в структуре таблицы:\n\t[bold]{table}[/bold]"),
                        QStringLiteral("CExportCSV::ExportStandartTable"))
                         .replace(QLatin1String("{table}"), table.GetCaption()) +
                     u'\n' + DescribeSQLError(res.Error());
        return false;
    }
    TextFile* file = files.Open(folder, table.GetName() + QStringLiteral(".csv"), error);
    if (!file)
        return false;
    for (qint64 row = 1; res.FetchRow(); ++row) {
        if (!file->Write(RowText(res) + u'\n'))
            break;
        if (row % kCancelCheckRows == 0 && progress && progress->IsCancelled()) {
            if (error)
                *error = StoppedText();
            return false;
        }
    }
    return true;
}

bool CAnalyticsExport::Run(const QString& folder, CvProgress* progress, CvRunLog* log,
                           QString* error) {
    auto info = [log](const QString& text) {
        if (log)
            log->AddInfoMessage(text, 1);
    };
    auto fail = [&](const QString& why) {
        if (log)
            log->AddWarning(why, 0);
        if (error)
            *error = why;
        if (progress)
            progress->EndProgress(why);
        return false;
    };
    auto stopped = [progress] { return progress && progress->IsCancelled(); };
    if (progress)
        progress->BeginProgress(
            Tr(QStringLiteral("Экспорт данных в CSV"), QStringLiteral("msgExportCSV")), -1);
    if (!CxPrivateFiles::MakeFolder(folder))
        return fail(
            Tr(QStringLiteral("Не удалось создать папку "), QStringLiteral("CExportCSV::Process")) +
            QDir::toNativeSeparators(folder));

    struct TableStep {
        CxTable* table;
        QString text;
        QString key;
    };
    const QList<TableStep> tables = {
        {static_cast<CxTable*>(g_pDrugListTable), QStringLiteral("Экспорт справочника наркотиков"),
         QStringLiteral("msgExportDruDir")},
        {static_cast<CxTable*>(g_pMaterialsTable), QStringLiteral("Экспорт справочника материалов"),
         QStringLiteral("msgExportMatDir")},
        {static_cast<CxTable*>(g_pWorkPlaceTable), QStringLiteral("Пункты предоставления услуг"),
         QStringLiteral("msgPOUExport")},
        {static_cast<CxTable*>(g_pClientDataChangesTable),
         QStringLiteral("Изменение уязвимой группы"),
         QStringLiteral("msgExportClientGroupChanges")},
        {static_cast<CxTable*>(g_pDrugUseDataTable), QStringLiteral("Информация о наркотиках"),
         QStringLiteral("msgExportDrugUseInfo")},
        {static_cast<CxTable*>(g_pSocialStatusTable),
         QStringLiteral("Информация о социальном статусе"),
         QStringLiteral("msgExportSocStatusInfo")},
        {static_cast<CxTable*>(g_pHealthStatusTable), QStringLiteral("Информация о здоровье"),
         QStringLiteral("msgExportHealthStatusInfo")},
        {static_cast<CxTable*>(g_pRiskBehaviorTable),
         QStringLiteral("Информация о рискованном поведении"), QStringLiteral("msgExportRiskBeh")},
        {static_cast<CxTable*>(g_pClientDataTable), QStringLiteral("Клиенты"),
         QStringLiteral("msgClients")},
    };
    // What an export killed in this folder left (its files unfinished, under
    // hidden names) goes first, and the log says so.
    QStringList names = {QStringLiteral("VisitsMat-MatType.hdr"), QStringLiteral("VisitsMat.hdr"),
                         QStringLiteral("VisitsMat.csv")};
    for (const TableStep& step : tables)
        if (step.table)
            names << step.table->GetName() + QStringLiteral(".hdr")
                  << step.table->GetName() + QStringLiteral(".csv");
    for (const QString& name : CxPrivateSaveFile::RemoveLeftovers(folder, names))
        info(Tr(QStringLiteral("Удален остаток прерванного экспорта: {file}"),
                QStringLiteral("msgExportLeftoverRemoved"))
                 .replace(QLatin1String("{file}"), name));

    Files files;
    QString why;
    if (!files.Caption(folder, QStringLiteral("VisitsMat-MatType.hdr"), m_groupCaptions, &why))
        return fail(why);
    if (progress)
        progress->SetRange(
            int(tables.size()) + kVisitsSteps,
            Tr(QStringLiteral("Экспорт данных в CSV"), QStringLiteral("msgExportCSV")));
    int visitsShown = 0; // steps of the visits file the bar has had
    const auto visitsStep = [&](int reached) {
        if (progress && reached > visitsShown)
            progress->Step(QString(), reached - visitsShown);
        visitsShown = qMax(visitsShown, reached);
    };
    for (const TableStep& step : tables) {
        if (stopped())
            return fail(StoppedText());
        info(Tr(step.text, step.key));
        if (!step.table)
            return fail(Tr(QStringLiteral("Описания таблиц не загружены"),
                           QStringLiteral("CExportCSV::Process")));
        if (!ExportTable(files, folder, *step.table, progress, &why))
            return fail(why);
        if (progress)
            progress->Step(Tr(step.text, step.key));
    }

    if (stopped())
        return fail(StoppedText());
    const QString visitsText =
        Tr(QStringLiteral("Визиты. Материалы"), QStringLiteral("msgVisitsMatExport"));
    info(visitsText);
    if (progress)
        progress->Step(visitsText, 0);
    if (!files.Caption(folder, QStringLiteral("VisitsMat.hdr"),
                       Tr(QStringLiteral("Дата отчета\nКоличетсво\nКод клиента\nКод группы "
                                         "материалов\nКод отчета\nКод места предоставления\nКод "
                                         "региона"),
                          QStringLiteral("msgExportCSVHDR")),
                       &why))
        return fail(why);
    TextFile* visits = files.Open(folder, QStringLiteral("VisitsMat.csv"), &why);
    if (!visits)
        return fail(why);
    // No material mapped to a group: no visit has a group, the file stays
    // empty. A mapping whose table cannot be built is a failure, not an empty
    // file.
    if (!m_groupsScript.isEmpty()) {
        const QString groupsTable = BuildTemporaryTable(m_sql, m_groupsScript, &why);
        if (stopped())
            return fail(StoppedText());
        if (groupsTable.isEmpty())
            return fail(Tr(QStringLiteral("Не удалось построить таблицу групп материалов"),
                           QStringLiteral("CExportCSV::Process")) +
                        u'\n' + why);
        const QString tab = QStringLiteral("\t");
        const QString script =
            QStringLiteral("$$$!CREATE TEMPORARY TABLE $$$ AS ") + tab + tab +
            QStringLiteral(" SELECT dailyreport.dDate,SUM(dailyvisits.nCount) AS "
                           "nCount,dailyvisits.nClientID,nMatGroup,dailyreport.ROWID AS nReportID "
                           ",dailyreport.nWorkPlace,dailyreport.nRegionDataID FROM dailyvisits") +
            tab + tab + QStringLiteral(" JOIN dailyreport") +
            QStringLiteral(" ON dailyreport.ROWID=") + QStringLiteral("dailyvisits.nReportID") +
            tab + tab + QStringLiteral(" JOIN ") + groupsTable +
            QStringLiteral(" ON dailyvisits.nItem=") + groupsTable + QStringLiteral(".ROWID ") +
            tab + tab +
            QStringLiteral(" GROUP BY dailyvisits.nClientID,nMatGroup,dailyreport.ROWID @\n") +
            // Pages are read in the order of this key, so none is lost or read twice.
            QStringLiteral("!CREATE UNIQUE INDEX i_$$$ ON $$$ (nClientID,nMatGroup,nReportID)");
        const QString table = BuildTemporaryTable(m_sql, script, &why);
        if (stopped())
            return fail(StoppedText());
        if (table.isEmpty())
            return fail(Tr(QStringLiteral("Не удалось построить таблицу визитов"),
                           QStringLiteral("CExportCSV::Process")) +
                        u'\n' + why);
        visitsStep(kVisitsGroupedSteps);
        CxResult counted = m_sql->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        if (stopped())
            return fail(StoppedText());
        if (!counted.isValid() || !counted.FetchRow())
            return fail(DescribeSQLError(counted.Error()));
        const qint64 total = qMax<qint64>(1, counted.LFieldValue(0));
        qint64 written = 0;
        // Pages follow the key from the last row written: each page is read
        // from the table's index where the last one ended, where skipping
        // an offset sorted the whole table again for every page.
        QString after;
        for (;;) {
            if (stopped())
                return fail(StoppedText());
            CxResult page = m_sql->Execute(
                QStringLiteral("SELECT * FROM %1%2 ORDER BY nClientID,nMatGroup,nReportID LIMIT %3")
                    .arg(table, after)
                    .arg(kVisitsPageRows));
            if (stopped())
                return fail(StoppedText());
            if (!page.isValid())
                return fail(DescribeSQLError(page.Error()));
            const qint64 rows = page.RowsCount();
            if (rows == 0)
                break;
            // A page takes the better part of a second to write out: a stop
            // is looked for within it too.
            QString chunk;
            long client = 0, group = 0, report = 0;
            for (qint64 row = 1; page.FetchRow(); ++row) {
                if (row % kCancelCheckRows == 0 && stopped())
                    return fail(StoppedText());
                chunk += RowText(page) + u'\n';
                client = page.LFieldValue(kVisitsKeyField);
                group = page.LFieldValue(kVisitsKeyField + 1);
                report = page.LFieldValue(kVisitsKeyField + 2);
            }
            if (!visits->Write(chunk))
                break;
            written += rows;
            visitsStep(kVisitsGroupedSteps +
                       int((kVisitsSteps - kVisitsGroupedSteps) * qMin(written, total) / total));
            if (rows < kVisitsPageRows)
                break;
            after = QStringLiteral(" WHERE nClientID>%1 OR (nClientID=%1 AND (nMatGroup>%2 OR "
                                   "(nMatGroup=%2 AND nReportID>%3)))")
                        .arg(client)
                        .arg(group)
                        .arg(report);
        }
    }
    // The last look: a stop that came meanwhile still leaves the files before.
    if (stopped())
        return fail(StoppedText());
    if (!files.CommitAll(&why))
        return fail(why);
    visitsStep(kVisitsSteps);
    if (progress)
        progress->EndProgress(QString());
    return true;
}
