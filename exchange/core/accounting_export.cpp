/*
 * Writes a fixed list of tables and enum lists as CSV files into one folder, quoting and escaping
 * each field by its column's server type and collation. `Run` walks `Files()` in order and sends
 * each entry through `ExportQuery`, either directly or after `ExportList` loads the list into a
 * temporary table. `ExportQuery` copies the select into a numbered temporary table and writes it
 * out page by page through `COutfileLine`. All exports share one cloned connection, kept across
 * runs and tied to the run's progress so a stop also ends the running statement. While
 * `m_deferred` is set, finished files are held uncommitted in `m_written` and failed files' paths
 * in `m_stale`; both are settled only after the last step, so a stopped run leaves the folder
 * untouched.
 */
#include "accounting_export.h"

#include "db/schema/cache_tables.h"
#include "framework/core/enums/enum2.h"
#include "framework/core/files/private_files.h"
#include "framework/core/files/user_folders.h"
#include "framework/core/job_run.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/select/temp_table.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/config/configuration.h"
#include "model/enums/behaviour_enums.h"
#include "model/enums/client_enums.h"
#include "model/enums/directory_enums.h"
#include "model/enums/material_type.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Rows fetched per page. A page shorter than this ends the loop: 120000 rows are read as 50000,
// 50000 and 20000, and exactly 100000 need a third, empty page.
constexpr int kPageRows = 50000;
// How often the writing of a page looks for the user's stop, in rows.
constexpr int kCancelCheckRows = 5000;

constexpr CxTr Tr("CDBFOut::DoDataExchange");

// Types whose values the server writes without quotes.
bool IsUnquotedType(const QString& type) {
    // Matched against the first word of the column type only.
    static const char* const names[] = {"tinyint", "smallint", "mediumint", "int",   "integer",
                                        "bigint",  "decimal",  "numeric",   "float", "double",
                                        "real",    "year",     "bit"};
    // The type is cut at '(' and then at a space: "int(11) unsigned" gives "int", and
    // "decimal(10,2)" gives "decimal".
    const QString word = type.trimmed().toLower().section(u'(', 0, 0).section(u' ', 0, 0);
    for (const char* n : names)
        if (word == QLatin1String(n))
            return true;
    return false;
}

// Character sets whose every character takes two bytes or more: the server
// writes such texts without escapes.
bool IsWideCollation(const QString& collation) {
    const QString c = collation.toLower();
    // A prefix test on the collation name, so "utf16le_general_ci" counts while
    // "utf8mb4_general_ci" does not.
    return c.startsWith(QLatin1String("ucs2")) || c.startsWith(QLatin1String("utf16")) ||
           c.startsWith(QLatin1String("utf32"));
}

QString ErrorOf(const CxResult& res) {
    return DescribeSQLError(res.Error());
}

} // namespace

// Appends one field, with a comma before every field but the first of a line. A null is written as
// \N, never quoted. In an enclosed field the quote mark takes the comma's place among the escaped
// characters.
void COutfileLine::Field(const char* data, qsizetype length, bool enclosed, bool escaped) {
    if (!m_first)
        m_bytes += ',';
    m_first = false;
    if (!data) {
        m_bytes += "\\N";
        return;
    }
    if (enclosed)
        m_bytes += '"';
    const char separator = enclosed ? '"' : ',';
    for (qsizetype i = 0; i < length; ++i) {
        const char c = data[i];
        // A backslash, the separator, a newline or a NUL gets a backslash before it, with the NUL
        // written as the character '0'. For example, a"b enclosed becomes "a\"b", and a,b
        // unenclosed becomes a\,b.
        if (escaped && (c == '\\' || c == separator || c == '\n' || c == '\0')) {
            m_bytes += '\\';
            m_bytes += c ? c : '0';
        } else {
            m_bytes += c;
        }
    }
    if (enclosed)
        m_bytes += '"';
}

// Ends the line and resets the line state, so the next `Field` starts a new line without a leading
// comma.
QByteArray COutfileLine::Take() {
    m_bytes += '\n';
    m_first = true;
    return std::exchange(m_bytes, QByteArray());
}

CAccountingExport::CAccountingExport(CxSQL* sql) : m_base(sql) {}
CAccountingExport::~CAccountingExport() = default;

QString CAccountingExport::DefaultFolder() {
    // The "1cOut" folder under the user's Documents folder.
    return QDir(CxUserFolders::Documents()).filePath(QStringLiteral("1cOut"));
}

bool CAccountingExport::Connect(QString* error) {
    // The clone is made once and reused by every later export and run.
    if (m_sql)
        return true;
    // A null base yields a null connection, which takes the failure branch below.
    m_sql.reset(m_base ? m_base->Clone(nullptr) : nullptr);
    // The user's stop of a job ends this connection's statement too.
    CxJobRun::Attach(m_progress, m_sql.get());
    // Results come as the server holds them, so the code page 1251 texts of
    // the selects arrive as their bytes.
    if (!m_sql || !m_sql->Execute(QStringLiteral("SET character_set_results=binary")).isValid()) {
        // On failure the connection is dropped and detached, so the next call tries a fresh clone.
        CxJobRun::Detach(m_progress, m_sql.get());
        m_sql.reset();
        if (error)
            *error = Tr(QStringLiteral("Не удалось открыть соединение с сервером")) + u'\n' +
                     CTarvikApp::TakeErrorMessages();
        return false;
    }
    return true;
}

bool CAccountingExport::ExportQuery(const QString& folder, const QString& select,
                                    const QString& name, QString* error) {
    if (!Connect(error))
        return false;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".csv"));
    // Inside a run the stale path is only recorded. `Run` removes it after the commits and drops
    // it on a stop, so a stopped run leaves any former file in place.
    auto fail = [&](const QString& why) {
        // No file of a former run may pass for this one's (a run removes
        // it at its end, unless it was stopped).
        if (m_deferred)
            m_stale << path;
        else
            QFile::remove(path);
        if (error)
            *error = why;
        return false;
    };
    // The rows in the server's order, numbered, so they can be read page by
    // page and the column types are the server's own.
    CxSQLTempTable rowsTable(
        m_sql.get(), QString(),
        QStringLiteral("(`__row` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY) ") + select);
    CxSQLError madeError;
    if (!rowsTable.Create(&madeError))
        return fail(DescribeSQLError(madeError));
    const QString table = rowsTable.GetName();

    // In this result column 1 is the type and column 2 the collation. The first row describes
    // `__row`, which is not written, so the flags line up with data column i−1.
    CxResult columns = m_sql->Execute(QStringLiteral("SHOW FULL COLUMNS FROM ") + table);
    if (!columns.isValid())
        return fail(ErrorOf(columns));
    QList<bool> enclosed, escaped;
    columns.FetchRow(); // __row
    while (columns.FetchRow()) {
        enclosed << !IsUnquotedType(QString::fromLatin1(columns.Base()->RawTextOrEmpty(1)));
        escaped << !IsWideCollation(QString::fromLatin1(columns.Base()->RawTextOrEmpty(2)));
    }

    // Held through a pointer so that a deferred run can keep the open, uncommitted file in
    // `m_written` after this call returns.
    auto written = std::make_unique<CxPrivateSaveFile>(path);
    CxPrivateSaveFile& file = *written;
    if (!file.open(QIODevice::WriteOnly))
        return fail(Tr(QStringLiteral("Не удалось создать файл ")) +
                    QDir::toNativeSeparators(path) + u'\n' + file.errorString());
    COutfileLine line;
    qint64 last = 0;
    for (;;) {
        CxResult page = m_sql->Execute(
            QStringLiteral("SELECT * FROM %1 WHERE `__row`>%2 ORDER BY `__row` LIMIT %3")
                .arg(table)
                .arg(last)
                .arg(kPageRows));
        if (!page.isValid()) {
            file.cancelWriting();
            return fail(ErrorOf(page));
        }
        CxResultBase* rows = page.Base();
        const int fields = rows->FieldsCount();
        qint64 count = 0;
        QByteArray chunk;
        // A page's lines are gathered into one chunk and written at once.
        while (rows->FetchRow(-1)) {
            // A page takes the better part of a second to write out: a stop
            // is looked for within it too (the run says it, not this file).
            if ((count + 1) % kCancelCheckRows == 0 && m_progress && m_progress->IsCancelled()) {
                file.cancelWriting();
                return fail(QString());
            }
            // Field 0 is `__row`: it is skipped in the output but kept as the resume point for the
            // next page.
            last = QByteArray(rows->RawField(0)).toLongLong();
            for (int i = 1; i < fields; ++i) {
                const char* value = rows->RawField(i);
                // A null value goes in with length 0 and is written as \N. Columns beyond the
                // flags list default to quoted and escaped.
                line.Field(value, value ? qsizetype(rows->FieldLength(i)) : 0,
                           enclosed.value(i - 1, true), escaped.value(i - 1, true));
            }
            chunk += line.Take();
            ++count;
        }
        // A short write counts as a failure, and the unfinished file is cancelled before the path
        // is handled.
        if (file.write(chunk) != chunk.size()) {
            file.cancelWriting();
            return fail(Tr(QStringLiteral("Ошибка записи файла ")) +
                        QDir::toNativeSeparators(path) + u'\n' + file.errorString());
        }
        if (count < kPageRows)
            break;
    }
    // Deferred files are only flushed here; `Run` commits them all once every step has passed.
    if (m_deferred) {
        // Whether it reached the disk is known when it is put in place.
        if (!file.flush())
            return fail(Tr(QStringLiteral("Ошибка записи файла ")) +
                        QDir::toNativeSeparators(path) + u'\n' + file.errorString());
        m_written.push_back(std::move(written));
        return true;
    }
    if (!file.commit())
        return fail(Tr(QStringLiteral("Ошибка записи файла ")) + QDir::toNativeSeparators(path) +
                    u'\n' + file.errorString());
    return true;
}

// The list's index and text go into a temporary table, so the output goes through the same CSV
// path as a query. An empty list writes a file with no rows.
bool CAccountingExport::ExportList(const QString& folder, const CEnum2& list, const QString& name,
                                   QString* error) {
    if (!Connect(error))
        return false;
    CxSQLTempTable listTable(m_sql.get(), QString(),
                             QStringLiteral("(id INT NOT NULL,string varchar(255))"));
    CxSQLError madeError;
    if (!listTable.Create(&madeError)) {
        if (error)
            *error = DescribeSQLError(madeError);
        return false;
    }
    const QString table = listTable.GetName();
    QStringList rows;
    POSITION pos = list.InitScan_sEnum2();
    while (list.ScanNext_sEnum2(pos))
        rows << QStringLiteral("(%1,%2)")
                    .arg(list.Index_sEnum2(pos))
                    .arg(SafeSQL(list.Current_sEnum2(pos)->GetText()));
    if (!rows.isEmpty()) {
        CxResult filled =
            m_sql->Execute(QStringLiteral("INSERT INTO %1 VALUES ").arg(table) + rows.join(u','));
        if (!filled.isValid()) {
            if (error)
                *error = ErrorOf(filled);
            return false;
        }
    }
    return ExportQuery(folder,
                       QStringLiteral("SELECT id,convert(string USING cp1251) FROM ") + table, name,
                       error);
}

// The order matters: `Run` builds the work tables before the entry at index 1, and the "Clients"
// select reads `_cache_clients`. An entry whose list is null because no language is set is
// reported as having no configuration.
QList<CAccountingFile> CAccountingExport::Files() {
    xConfiguration* config = CurrentConfiguration();
    xLanguage* language = config ? config->GetCurrentLanguage() : nullptr;
    // One 0/1 column per flag, testing the column against the flag's index: index 4 gives
    // ",IF(nClientType2&4,1,0)".
    auto groupColumns = [](const CEnum2& flags, const QString& column) {
        QString columns;
        POSITION pos = flags.InitScan_sEnum2();
        while (flags.ScanNext_sEnum2(pos))
            columns += QStringLiteral(",IF(%1&%2,1,0)").arg(column).arg(flags.Index_sEnum2(pos));
        return columns;
    };
    return {
        {QStringLiteral("orginfo"),
         QStringLiteral("SELECT ROWID,convert(cOrgID USING cp1251) FROM orginf"), nullptr},
        {QStringLiteral("drugtype"), QString(), g_pDrugsEnum.Get()},
        {QStringLiteral("wrpltype"), QString(), g_pNodeType.Get()},
        {QStringLiteral("mattype"), QString(), g_pMaterialType.Get()},
        {QStringLiteral("clntgrp"), QString(), g_pClientGroup.Get()},
        {QStringLiteral("matgr"), QString(), language ? &language->MatGroups : nullptr},
        {QStringLiteral("spec"), QString(), language ? &language->Speciality : nullptr},
        {QStringLiteral("Towns"),
         QStringLiteral("SELECT ROWID,nGroupID,convert(cShortName USING cp1251) FROM towns"),
         nullptr},
        {QStringLiteral("Mat"),
         QStringLiteral("SELECT nType,nType-65536 FROM dir where dir.nDirType=3 and not bIsFolder "
                        "group By nType"),
         nullptr},
        {QStringLiteral("WrkPlace"),
         QStringLiteral("SELECT ROWID,convert(cString USING cp1251),nType,nTown,nRegionDataID FROM "
                        "dir WHERE dir.nDirType=1 and not bIsFolder"),
         nullptr},
        {QStringLiteral("Clients"),
         QStringLiteral(
             "SELECT gROWID,convert(cGClientCode USING cp1251),convert(cOClientCode USING "
             "cp1251),nClientID,nWorkPlace,nWorker1,dFirstDate,nRegionDataID,nBirthYear,nSex,"
             "bSecondary,bPDI FROM _cache_clients"),
         nullptr},
        {QStringLiteral("Fast"),
         QStringLiteral(
             "SELECT nReportID,dailyreport.nRegionDataID,dir.nType AS "
             "nType,nClientID,dDate,nWorkplace,nWorker1,nCount FROM dailyreport JOIN dailyvisits "
             "ON dailyvisits.nReportID=dailyreport.ROWID JOIN dir ON dir.ROWID=dailyvisits.nItem"),
         nullptr},
        {QStringLiteral("Workers"),
         QStringLiteral("SELECT ROWID,convert(cString USING cp1251),nRegionDataID,nSpeciality FROM "
                        "dir WHERE dir.nDirType=2 and not bIsFolder"),
         nullptr},
        {QStringLiteral("ClDaCh"),
         QStringLiteral("SELECT nClientID,dDate,nClientType,nRegionDataID") +
             groupColumns(*g_pClientGroup.Get(), QStringLiteral("nClientType2")) +
             QStringLiteral(" FROM clientdatachanges"),
         nullptr},
        {QStringLiteral("DrugData"),
         QStringLiteral("SELECT nClientID,dDate,nBasicDrug,nSecondaryDrug") +
             groupColumns(*g_pMainRouteEnum.Get(), QStringLiteral("nMainRoute")) +
             QStringLiteral(
                 ",nUseFrequency,nParticipation,nDrugStartDate,nRegionDataID FROM drugusedata"),
         nullptr},
        {QStringLiteral("SocStat"),
         QStringLiteral("SELECT nClientID,dDate,nEploymentStatus,convert(cOtherEployment USING "
                        "cp1251),nPlaceOfLiving,nEducationLevel,nLegalProblem,nChildCount,"
                        "bRegPolice,bNarcoDisp,bVolonter,nRegionDataID FROM socialstatus"),
         nullptr},
        {QStringLiteral("riskbeh"),
         QStringLiteral("SELECT "
                        "nClientID,dDate,nUseDirtySyr,nDesinfectionWay,nGivingUsed,nLastInjectWith,"
                        "nUsingCondom,nLastSexualPart,nRegionDataID FROM riskbehavior"),
         nullptr},
    };
}

bool CAccountingExport::Run(const QString& folder, CvProgress* progress, CvRunLog* log,
                            QStringList* failures) {
    // `failures` ends up holding the names of the failed files, or the folder itself when it
    // cannot be made or the run is stopped.
    failures->clear();
    auto report = [&](const QString& name, const QString& why) {
        *failures << name;
        if (log)
            log->AddWarning(name + QStringLiteral(": ") + why, 0);
    };
    if (progress)
        progress->BeginProgress(Tr(QStringLiteral("Выгрузка в DBF")), -1);
    // Without the folder nothing is tried, and the bar is closed with the failure.
    if (!CxPrivateFiles::MakeFolder(folder)) {
        report(folder, Tr(QStringLiteral("Не удалось создать папку")));
        if (progress)
            progress->EndProgress(failures->join(u'\n'));
        return false;
    }

    const QList<CAccountingFile> files = Files();
    // What an export killed in this folder left (its files unfinished, under
    // hidden names) goes first, and the log says so.
    QStringList names;
    for (const CAccountingFile& file : files)
        names << file.name + QStringLiteral(".csv");
    // Only the removed names come back; each is logged at level 1.
    for (const QString& name : CxPrivateSaveFile::RemoveLeftovers(folder, names))
        if (log)
            log->AddInfoMessage(Tr(QStringLiteral("Удален остаток прерванной выгрузки: {file}"))
                                    .replace(QLatin1String("{file}"), name),
                                1);
    CCacheHold hold(m_base);
    if (progress)
        progress->SetRange(int(files.size()), Tr(QStringLiteral("Выгрузка таблиц")));
    // A stopped statement fails with the server's words: the stop is said
    // once, in the user's, when the run ends.
    auto stopped = [progress] { return progress && progress->IsCancelled(); };
    m_progress = progress;
    // The connection outlives the run; the run's stop does not.
    const auto forget = qScopeGuard([this] {
        CxJobRun::Detach(m_progress, m_sql.get());
        m_progress = nullptr;
    });
    // From here on, finished files and stale paths pile up instead of being settled at once.
    m_deferred = true;
    m_written.clear();
    m_stale.clear();
    for (const CAccountingFile& step : files) {
        if (stopped())
            break;
        QString why;
        // The work tables are built after the organisations' file, before
        // the first list (as the export always did), and held until the
        // clients' file that reads them is written.
        if (&step == &files[1] && m_buildWorkTables &&
            (!hold.Acquire(progress, &why) || !m_buildWorkTables(&why))) {
            if (stopped())
                break;
            report(QStringLiteral("_cache_clients"), why);
        }
        why.clear();
        bool ok;
        if (!step.select.isEmpty())
            ok = ExportQuery(folder, step.select, step.name, &why);
        else if (step.list)
            ok = ExportList(folder, *step.list, step.name, &why);
        else
            ok = (why = Tr(QStringLiteral("Нет конфигурации"))).isEmpty();
        // Checked after each step, so a statement ended by the stop is not reported as the file's
        // failure.
        if (stopped())
            break;
        if (!ok)
            report(step.name, why);
        if (progress)
            progress->Step();
    }
    m_deferred = false;
    if (stopped()) {
        // Nothing of this run goes in place: the folder stays as it was.
        m_written.clear();
        m_stale.clear();
        *failures << folder;
        if (log)
            log->AddWarning(Tr(QStringLiteral("Выгрузка прервана пользователем: файлы в папке "
                                              "остались прежними")),
                            0);
        if (progress)
            progress->EndProgress();
        return false;
    }
    // Each commit that fails is reported under the file's base name, such as "Clients".
    for (const auto& file : m_written)
        if (!file->commit())
            report(QFileInfo(file->targetName()).completeBaseName(),
                   Tr(QStringLiteral("Ошибка записи файла ")) +
                       QDir::toNativeSeparators(file->targetName()) + u'\n' + file->errorString());
    m_written.clear();
    // Removed only after the commits: a file whose export failed has no new version, so no former
    // one may stay behind in its place.
    for (const QString& path : std::as_const(m_stale))
        QFile::remove(path);
    m_stale.clear();
    const bool ok = failures->isEmpty();
    if (progress)
        progress->EndProgress(ok ? QString() : failures->join(u'\n'));
    return ok;
}
