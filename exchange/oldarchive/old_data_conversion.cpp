/*
 * Converts the staging tables "orvel_<table>" into the tables of the current schema, sending every
 * statement and every line of the run through the host COldArchiveConverter. CheckMappings
 * compares the archive with the mapping file and fills the map of old directory ids. Run then
 * calls the step methods in a fixed order and stops at the first failure or stop. Each step makes
 * a CConvertingTable that announces the step and drops its staging table when the step ends. The
 * steps pass state to each other through members: the highest old id, the syringe and needle
 * items, and the temporary table __conv_dirmap. Only the first error text placed in *m_error is
 * kept.
 */
#include "old_data_conversion.h"

#include "framework/core/progress.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "model/config/configuration.h"
#include "old_archive_converter.h"

#include <QMap>
#include <QSet>

#include <functional>

namespace {

// The translation context under which this file looks up its generic error texts.
const QString kProcess = QStringLiteral("CSQLRestoreWizard_Converter_Kelda1::Process");
// Rows read per statement where the conversion walks a table in C++.
constexpr int kPageRows = 5000;
// Rows per INSERT where the conversion writes row by row.
constexpr int kBatchRows = 100;
// Material types of the generated materials.
constexpr int kGeneratedGroupType = 0x70FFF;
constexpr int kSyringesBackType = 0x60001;
constexpr int kNeedlesBackType = 0x60002;
// Old settings numbers that survive, and their numbers in the current
// schema: the conversion's own renumbering, then the later schema step that
// multiplied every number but 1 by 100.
const QList<QPair<qint64, int>> kOrgInfoNumbers = {
    {2147483640, 1}, {2, 2},   {4, 5},   {5, 6},  {7, 7},  {8, 9},   {9, 8},   {11, 10},
    {12, 12},        {13, 13}, {14, 11}, {15, 3}, {18, 4}, {24, 15}, {26, 14},
};
// The settings that make the organisation card, in the order of its columns.
const int kOrgCardNumbers[15] = {200, 300,  400,  500,  550,  600,  700, 800,
                                 900, 1000, 1100, 1200, 1300, 1400, 1500};

// Called as Tr(text, second); the second argument is either a context such as kProcess or a
// message key such as "msgDBConverting".
constexpr CxTr Tr;

// A value of a row as an SQL literal: NULL, a checked number, or a quoted text.
QString Literal(const CxResult& res, const char* column, bool numeric) {
    // A missing column and a NULL value both give the literal NULL, so a row's list of values
    // never has a gap.
    const int pos = res.FieldPos(QString::fromLatin1(column), 1);
    if (pos < 0 || res.IsNull(pos))
        return QStringLiteral("NULL");
    const QString value = res.SFieldValue(pos);
    if (numeric) {
        bool ok = false;
        // The text is parsed and printed again, so only a plain number goes into the statement
        // unquoted: " 42 " gives 42, and "4x" gives NULL.
        const qint64 n = value.trimmed().toLongLong(&ok);
        return ok ? QString::number(n) : QStringLiteral("NULL");
    }
    // Texts are quoted by SafeSQL.
    return SafeSQL(value);
}

// Shorthands for the row-by-row steps; Number gives NULL for anything that does not parse as an
// integer.
QString Number(const CxResult& res, const char* column) {
    return Literal(res, column, true);
}
QString Text(const CxResult& res, const char* column) {
    return Literal(res, column, false);
}

// The entry's name without a leading "(...)" and without outer blanks.
QString NormalisedName(const QString& name) {
    QString out = name;
    // Only a leading bracket counts: "(old) Clinic " gives "Clinic", "A (b)" stays as it is, and
    // "(no close" is only trimmed.
    if (out.startsWith(u'(')) {
        const qsizetype close = out.indexOf(u')');
        if (close >= 0)
            out = out.mid(close + 1);
    }
    return out.trimmed();
}

// The text of an item of the direction and consulting list of the
// configuration in use; empty without a configuration.
QString GroupTitle(int code) {
    xConfiguration* config = CurrentConfiguration();
    // With no configuration, the caller's generated name is only its suffix, for example "
    // (Auto-12)".
    if (!config)
        return QString();
    // A code that the list does not know gives the empty default, with the same result.
    return config->GetCurrentLanguage()->DirectionAndConsulting.IDToString(code, QString());
}

// Writes rows in multi-row INSERTs of kBatchRows through exec.
class BatchInsert {
public:
    // Builds head + rows + tail: with head "INSERT INTO t (a) VALUES ", rows (1) and (2), and tail
    // " ON DUPLICATE KEY UPDATE …", the statement is "INSERT INTO t (a) VALUES (1),(2) ON
    // DUPLICATE KEY UPDATE …".
    BatchInsert(std::function<bool(const QString&)> exec, QString head, QString tail = QString())
        : m_exec(std::move(exec)), m_head(std::move(head)), m_tail(std::move(tail)) {}
    bool Add(const QString& values) {
        m_rows << u'(' + values + u')';
        // Adding the 100th row sends the batch at once, and Add returns the result of that send.
        // Rows left over (fewer than kBatchRows) are written only by a final Flush, which every
        // user of this class calls at its end.
        return m_rows.size() < kBatchRows || Flush();
    }
    bool Flush() {
        if (m_rows.isEmpty())
            return true;
        const bool ok = m_exec(m_head + m_rows.join(u',') + m_tail);
        // The rows are cleared even when the statement failed, so a later Flush never sends a
        // failed batch again.
        m_rows.clear();
        return ok;
    }

private:
    std::function<bool(const QString&)> m_exec;
    QString m_head, m_tail;
    QStringList m_rows;
};

// Each "%s" of a text in turn by the next value.
QString Fill(QString text, const QStringList& values) {
    qsizetype at = 0;
    for (const QString& value : values) {
        // Each search starts after the value just put in, so a value that itself contains "%s" is
        // left as it is. Values beyond the last "%s" are ignored, and a "%s" beyond the last value
        // stays in the text.
        at = text.indexOf(QStringLiteral("%s"), at);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

} // namespace

// One step of the conversion: announces itself, and drops its staging table
// however the step ends.
class COldDataConversion::CConvertingTable {
public:
    // Setting conversion->m_target makes Exec and BulkFill name this target table in their error
    // texts. An empty target marks a staging table that is only dropped, with the "skip" line in
    // place of a caption.
    CConvertingTable(COldDataConversion* conversion, const QString& source, const QString& target)
        : m_host(conversion->m_host), m_source(source) {
        const QString context = QStringLiteral(
            "CSQLRestoreWizard_Converter_Kelda1::CConvertingTable::CConvertingTable");
        conversion->m_target = target;
        // Told as the user knows the data, never by the tables' names.
        if (target.isEmpty())
            m_host->Info(Tr(QStringLiteral("Пропуск данных старой версии, которые больше не "
                                           "используются"),
                            context));
        else
            m_host->Info(Fill(Tr(QStringLiteral("Преобразование данных: %s"), context),
                              {TableCaption(target)}));
    }
    // The drop goes through Query, so a failed drop only shows as an error line and does not
    // change the result of the step.
    ~CConvertingTable() {
        // A stopped run leaves its staging tables to the run's end, which
        // drops them with the rest of what it made.
        if (!m_source.isEmpty() && !m_host->IsCancelled())
            m_host->Query(QStringLiteral("drop table if exists ") + m_source);
    }

private:
    COldArchiveConverter* m_host;
    QString m_source;
};

// Staging tables that no step reads. Run drops each of them after every step has succeeded. The
// list is built once and shared by all calls.
const QStringList& COldDataConversion::UnconvertedTables() {
    static const QStringList names = {
        QStringLiteral("orvel_blanks"),
        QStringLiteral("orvel_config"),
        QStringLiteral("orvel_dataprocessorscripts"),
        QStringLiteral("orvel_epidmain"),
        QStringLiteral("orvel_epiddata"),
        QStringLiteral("orvel_exchange"),
        QStringLiteral("orvel_exchangedata"),
        QStringLiteral("orvel_qmlinks"),
        QStringLiteral("orvel_qmpolls"),
        QStringLiteral("orvel_qmpollsdet"),
        QStringLiteral("orvel_qmquestionnaires"),
        QStringLiteral("orvel_qmquestions"),
        QStringLiteral("orvel_qmvariants"),
        QStringLiteral("orvel_rellist"),
        QStringLiteral("orvel_reports"),
        QStringLiteral("orvel_settings"),
    };
    return names;
}

// Every failed statement of the conversion ends here.
bool COldDataConversion::Exec(const QString& statement) {
    const CxResult res = m_host->Query(statement);
    if (res.isValid())
        return true;
    // The first error of the run is kept. A repeated unique key gets a message that names the
    // target table's caption, and any other failure gets the generic text. With no target set, a
    // repeated key also gets the generic text.
    if (m_error && m_error->isEmpty()) {
        // Old archives can hold what the current tables keep unique twice
        // (a client code, an id): the user learns which table, in words.
        if (res.Error().serverCode == kSQLErrDuplicateEntry && !m_target.isEmpty())
            *m_error = Tr(QStringLiteral("В архиве повторяются записи, которые должны быть "
                                         "единственными в таблице «%1»; архив не "
                                         "восстановлен"),
                          QStringLiteral("msgOldArchiveRepeatedRows"))
                           .arg(TableCaption(m_target));
        else
            *m_error = Tr(QStringLiteral("Ошибка выполнения запроса"), kProcess);
    }
    return false;
}

// Example: 98 rows written out of 100 archived in dailyreport gives the caption of dailyreport
// with "(98 из 100)". The text uses named placeholders, so a caption that contains "%1" is left as
// it is.
QString COldDataConversion::RowsLostText(const QString& table, qint64 written, qint64 archived) {
    return Tr(QStringLiteral("В таблицу «{table}» перенесены не все записи архива ({written} "
                             "из {archived}); архив не восстановлен"),
              QStringLiteral("msgOldArchiveRowsLost"))
        .replace(QLatin1String("{table}"), TableCaption(table))
        .replace(QLatin1String("{written}"), QString::number(written))
        .replace(QLatin1String("{archived}"), QString::number(archived));
}

// Gives -1 when the query fails or returns no row. A real count is never negative, so callers
// treat -1 as a failure.
qint64 COldDataConversion::Count(const QString& query) {
    CxResult res = m_host->Query(query);
    if (!res.isValid() || !res.FetchRow())
        return -1;
    return res.SFieldValue(0).toLongLong();
}

// staged is the FROM part that follows insert, including any WHERE clause, so "archived" counts
// exactly the rows the INSERT selects. repeatedKey is a query that returns a row when the staging
// data would meet the target's unique key. In that case the fill runs with the checks on, so the
// server refuses the row and Exec reports it. Otherwise the rows are counted afterwards.
bool COldDataConversion::BulkFill(const QString& insert, const QString& staged,
                                  const QString& repeatedKey) {
    const auto failed = [this] {
        if (m_error && m_error->isEmpty())
            *m_error = Tr(QStringLiteral("Ошибка выполнения запроса"), kProcess);
        return false;
    };
    const QString target = QStringLiteral("SELECT COUNT(*) FROM ") + m_target;
    const qint64 before = Count(target);
    const qint64 archived = Count(QStringLiteral("SELECT COUNT(*) FROM ") + staged);
    if (before < 0 || archived < 0)
        return failed();
    bool bulk = true;
    if (!repeatedKey.isEmpty()) {
        CxResult repeated = m_host->Query(repeatedKey);
        if (!repeated.isValid())
            return failed();
        // An empty repeatedKey always allows the fast fill with the checks off.
        bulk = !repeated.FetchRow();
    }
    const QString statement = insert + u' ' + staged;
    if (bulk) {
        if (!Exec(QStringLiteral("SET UNIQUE_CHECKS=0,FOREIGN_KEY_CHECKS=0")))
            return false;
        const bool filled = Exec(statement);
        // The checks are turned back on before the fill's result is looked at, so a failed fill
        // does not leave the connection with the checks off.
        if (!Exec(QStringLiteral("SET UNIQUE_CHECKS=1,FOREIGN_KEY_CHECKS=1")) || !filled)
            return false;
    } else if (!Exec(statement)) {
        return false;
    }
    // The server's bulk fill answers success for rows it has dropped: what
    // the table holds is what counts.
    const qint64 after = Count(target);
    if (after < 0)
        return failed();
    // Example: the table held 10 rows, the staging selection holds 100, and the table now holds
    // 108. That gives 98 written of 100, and the run stops with RowsLostText.
    if (after - before != archived) {
        if (m_error && m_error->isEmpty())
            *m_error = RowsLostText(m_target, after - before, archived);
        return false;
    }
    return true;
}

// Lets a BatchInsert send its statements through Exec, so batches keep the same first-error rule.
std::function<bool(const QString&)> COldDataConversion::Executor() {
    return [this](const QString& statement) { return Exec(statement); };
}

// Looks at every directory entry of kinds 5 and 6 that has a non-zero group, keyed by its kind and
// normalised name. An entry found in the file goes into m_directoryMap under its old ROWID, for
// WriteDirectoryMap. The loop does not stop at the first missing key: every missing key is added,
// so the user gets the whole list from one run.
bool COldDataConversion::CheckMappings(QString* error) {
    m_host->Info(QStringLiteral(" - ") + Tr(QStringLiteral("загрузка файла конвертации "
                                                           "справочников"),
                                            QStringLiteral("msgLoadingDirConvert")));
    // Cleared so that a second call keeps no entries from an earlier archive.
    m_directoryMap.clear();
    bool allMapped = true;
    CxResult dirs = m_host->Query(QStringLiteral(
        "SELECT ROWID,nDirectoryType,cString FROM orvel_directories WHERE nDirectoryType IN "
        "(5,6) AND IFNULL(nGroupID,0)<>0 ORDER BY ROWID"));
    if (!dirs.isValid()) {
        *error = Tr(QStringLiteral("Ошибка выполнения запроса"), kProcess);
        return false;
    }
    while (dirs.FetchRow()) {
        const QString key = CDirMappingFile::DirectoryKey(int(dirs.LFieldValue(1)),
                                                          NormalisedName(dirs.SFieldValue(2)));
        int value = 0;
        if (m_mapping->Lookup(key, &value)) {
            m_directoryMap.insert(dirs.SFieldValue(0).toLongLong(), value);
        } else {
            m_mapping->AddMissing(key);
            allMapped = false;
        }
    }
    // Pages by key: each page asks for the rows after the last ROWID seen. With 12000 rows the
    // pages hold 5000, 5000 and 2000, and the short page ends the loop; with exactly 10000 rows,
    // an empty third page ends it.
    for (qint64 last = std::numeric_limits<qint64>::min();;) {
        CxResult rows = m_host->Query(
            QStringLiteral("SELECT ROWID FROM orvel_dailygeneral WHERE nCount<>0 AND ROWID>%1 "
                           "ORDER BY ROWID LIMIT %2")
                .arg(last)
                .arg(kPageRows));
        if (!rows.isValid()) {
            *error = Tr(QStringLiteral("Ошибка выполнения запроса"), kProcess);
            return false;
        }
        while (rows.FetchRow()) {
            last = rows.SFieldValue(0).toLongLong();
            const QString key = CDirMappingFile::DailyGeneralKey(last);
            int value = 0;
            if (!m_mapping->Lookup(key, &value)) {
                m_mapping->AddMissing(key);
                allMapped = false;
            }
        }
        if (rows.RowsCount() < kPageRows)
            break;
    }
    // The error text is set only when a key was missing; {file} names the path of the mapping
    // file.
    if (!allMapped)
        *error = Tr(QStringLiteral("Дополнительный файл конвертации не содержит некоторую "
                                   "информацию. Вышлите файл {file} разработчику"),
                    QStringLiteral("msgDir3FileGenerated"))
                     .replace(QStringLiteral("{file}"), m_mapping->Path());
    return allMapped;
}

// m_error points at the caller's text for every step, so a step's own message reaches the caller
// directly.
bool COldDataConversion::Run(CvProgress* progress, QString* error) {
    m_error = error;
    // The map of old codes lives on the connection: whatever way the run
    // ends, it goes, or the next run on this connection could not make it.
    struct DirectoryMapDrop {
        COldArchiveConverter* host;
        // The destructor runs on every return from Run, including a stop or a failed step.
        ~DirectoryMapDrop() {
            host->Query(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS __conv_dirmap"));
        }
    } dropMap{m_host};
    using Step = bool (COldDataConversion::*)();
    // The order is required. Directories raises m_highestOldId, and DailyGeneral counts on from
    // it. DailyGeneral sets the syringe and needle items that DailyVisits books on. OrgInfo fills
    // the orginfo that OwnOrganisationCard reads. WriteDirectoryMap must come before DrugUse and
    // HealthStatus, which join __conv_dirmap.
    const Step steps[] = {
        &COldDataConversion::OrgInfo,           &COldDataConversion::OwnOrganisationCard,
        &COldDataConversion::TrainingList,      &COldDataConversion::Directories,
        &COldDataConversion::DailyGeneral,      &COldDataConversion::DailyVisits,
        &COldDataConversion::WriteDirectoryMap, &COldDataConversion::Clients,
        &COldDataConversion::DrugUse,           &COldDataConversion::RiskBehavior,
        &COldDataConversion::SocialStatus,      &COldDataConversion::HealthStatus,
        &COldDataConversion::DailyReports,      &COldDataConversion::Profiles,
    };
    // The range is the 14 steps; dropping the unconverted tables does not move the progress.
    if (progress)
        progress->SetRange(int(std::size(steps)), Tr(QStringLiteral("Ковертация базы"),
                                                     QStringLiteral("msgDBConverting")));
    for (Step step : steps) {
        // A stop is seen only between steps: a step that is already running goes on until it ends.
        if (m_host->IsCancelled()) {
            *error = Tr(QStringLiteral("Операция прервана пользователем"),
                        QStringLiteral("msgExchangeCancelled"));
            return false;
        }
        if (!(this->*step)()) {
            // A step that failed without a message gets the generic one; a message the step set
            // itself is kept.
            if (error->isEmpty())
                *error = Tr(QStringLiteral("Ошибка выполнения запроса"), kProcess);
            return false;
        }
        if (progress)
            progress->Step();
    }
    // Each temporary object announces a skip and drops its table as soon as it is destroyed, one
    // line for each of the 16 tables.
    for (const QString& name : UnconvertedTables())
        CConvertingTable drop(this, name, QString());
    return true;
}

// Settings of the own organisation: the surviving numbers, renumbered.
bool COldDataConversion::OrgInfo() {
    // Only rows with nRegionID below 1 whose ROWID is in the list are taken; every row gets
    // nRegionDataID 0.
    CConvertingTable step(this, QStringLiteral("orvel_orginfo"), QStringLiteral("orginfo"));
    QString cases;
    QStringList kept;
    for (const auto& [old, now] : kOrgInfoNumbers) {
        // Example: {4, 5} gives " WHEN 4 THEN 500" and {2147483640, 1} gives " WHEN 2147483640
        // THEN 1", because only number 1 keeps its value.
        const int current = now == 1 ? 1 : now * 100;
        cases += QStringLiteral(" WHEN %1 THEN %2").arg(old).arg(current);
        kept << QString::number(old);
    }
    // A row that already has the same key takes the archive's value instead of failing.
    return Exec(QStringLiteral("INSERT INTO orginfo (nRecordID,cValue,nRegionDataID) SELECT CASE "
                               "ROWID%1 END,cValue,0 FROM orvel_orginfo WHERE nRegionID<1 AND "
                               "ROWID IN (%2) ORDER BY ROWID ON DUPLICATE KEY UPDATE "
                               "cValue=VALUES(cValue)")
                    .arg(cases, kept.join(u',')));
}

// The organisation card of the current schema, made from the settings as the
// schema step that introduced the card makes it.
bool COldDataConversion::OwnOrganisationCard() {
    // Makes one card for each nRegionDataID that has setting 1 (cOrgID) and takes ROWID from that
    // value. INSERT IGNORE keeps a card that already has that ROWID.
    QString sql = QStringLiteral(
        "INSERT IGNORE INTO orginf (ROWID,cOrgID,cOrgName,cPrjName,cSogName,cCity,cRegion,"
        "cAddress,cPhone,cEMail,cWWW,cBoss,cBossPhone,cProjRuk,cProjRukPhone,cDonors,"
        "cProjectDate) SELECT orginfo.nRegionDataID,IFNULL(orginfo.cValue,'')");
    // Alias xk holds setting kOrgCardNumbers[k]: x0 (200) fills cOrgName and x14 (1500) fills
    // cProjectDate. A missing setting becomes '' through the LEFT JOIN and IFNULL.
    for (int k = 0; k < 15; ++k)
        sql += QStringLiteral(",IFNULL(x%1.cValue,'')").arg(k);
    sql += QStringLiteral(" FROM orginfo");
    for (int k = 0; k < 15; ++k)
        sql += QStringLiteral(" LEFT JOIN orginfo AS x%1 ON x%1.nRecordID=%2 AND "
                              "x%1.nRegionDataID=orginfo.nRegionDataID")
                   .arg(k)
                   .arg(kOrgCardNumbers[k]);
    // This step makes no CConvertingTable, because it reads only the orginfo that OrgInfo has just
    // filled.
    return Exec(sql + QStringLiteral(" WHERE orginfo.nRecordID=1"));
}

bool COldDataConversion::TrainingList() {
    // The participants of the old trainings are not carried over: the
    // current schema's empty trainingssubdata stays as it is.
    CConvertingTable step(this, QStringLiteral("orvel_traininglist"),
                          QStringLiteral("traininglist"));
    // A NULL group or folder flag becomes 0; the other columns are copied as they are.
    return Exec(QStringLiteral(
        "INSERT INTO traininglist (ROWID,nTopicID,nNumberOfClients,nTimeInHours,dDate,cTrainers,"
        "cComment,nForType,nGroupID,bIsFolder,cName,nRegionDataID) SELECT ROWID,nTopicID,"
        "nNumberOfClients,nTimeInHours,dDate,cTrainers,cComment,nForType,IFNULL(nGroupID,0),"
        "IFNULL(bIsFolder,0),cName,0 FROM orvel_traininglist"));
}

bool COldDataConversion::Directories() {
    CConvertingTable step(this, QStringLiteral("orvel_directories"), QStringLiteral("dir"));
    // Reads the whole table in one result, ordered by ROWID, so the rule of unique names gives the
    // dots to the entry that comes later.
    CxResult res = m_host->Query(QStringLiteral("SELECT * FROM orvel_directories ORDER BY ROWID"));
    if (!res.isValid())
        return false;
    BatchInsert dir(Executor(),
                    QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,nDirType,cString,"
                                   "cDescription,nType,nPubType,nSource,nAuditory,nCircul,"
                                   "nProdType,nUseType,bHidden,nTown,nRegionDataID) VALUES "));
    QSet<QString> uniqueNames;
    const QString deflt = QStringLiteral("DEFAULT");
    while (res.FetchRow()) {
        const long group = res.LFieldValue(QStringLiteral("nGroupID"));
        if (group == 0)
            continue;
        const qint64 rowId = res.SFieldValue(QStringLiteral("ROWID")).toLongLong();
        // The highest id counts every entry that has a group, including kinds 5 and 6 and the
        // other kinds that are skipped below, so generated ids never meet any of them. Rows with
        // group 0 do not count.
        m_highestOldId = std::max(m_highestOldId, rowId);
        const int kind = int(res.LFieldValue(QStringLiteral("nDirectoryType")));
        if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 7)
            continue; // kinds 5 and 6 live on through the mapping file only
        const QString name = NormalisedName(res.SFieldValue(QStringLiteral("cString")));
        // Names that differ only in letter case would collide in the current
        // table: a later one gets dots until it is unique.
        QString suffix;
        // Example: after "3.Syringe", the kind-3 entry "syringe" finds "3.syringe" taken, tries
        // "3.syringe." and is stored as "syringe.".
        while (uniqueNames.contains(
            QStringLiteral("%1.%2%3").arg(kind).arg(name, suffix).toCaseFolded()))
            suffix += u'.';
        uniqueNames.insert(QStringLiteral("%1.%2%3").arg(kind).arg(name, suffix).toCaseFolded());

        QString type = deflt, pub = deflt, source = deflt, auditory = deflt, circul = deflt,
                prod = deflt, use = deflt;
        QString description = Text(res, "cDescription");
        switch (kind) {
        case 1: {
            // A later schema step renumbered the service-point type 7 to 999.
            type = Number(res, "nWorkplaceType");
            // Number gives a printed integer, so the test compares text; a NULL type stays NULL.
            if (type == QLatin1String("7"))
                type = QStringLiteral("999");
            break;
        }
        case 2:
            // cDescription and cOtherInfo are joined by a space into one quoted text.
            description = SafeSQL(res.SFieldValue(QStringLiteral("cDescription")) + u' ' +
                                  res.SFieldValue(QStringLiteral("cOtherInfo")));
            break;
        case 3:
            // Kind 3 moves nMaxValue into nPubType, nDefValue into nSource and nMinValue into
            // nAuditory; kind 4 moves nMinValue into nProdType and nMaxValue into nUseType.
            type = Number(res, "nType");
            // Two material types that a later schema step renumbered.
            if (type == QLatin1String("196609"))
                type = QStringLiteral("524289");
            else if (type == QLatin1String("196623"))
                type = QStringLiteral("524290");
            pub = Number(res, "nMaxValue");
            source = Number(res, "nDefValue");
            auditory = Number(res, "nMinValue");
            circul = Number(res, "nCircul");
            break;
        case 4:
            type = Number(res, "nType");
            prod = Number(res, "nMinValue");
            use = Number(res, "nMaxValue");
            break;
        }
        // A group equal to the kind, for example nGroupID 3 on a kind-3 entry, is written as 0.
        // The folder flag is made 0 by IFNULL when it is NULL. The three last zeros are bHidden,
        // nTown and nRegionDataID, and every column left as "DEFAULT" takes the table's default.
        const QString values =
            QStringList{QString::number(rowId),
                        QString::number(group != kind ? group : 0),
                        QStringLiteral("IFNULL(%1,0)").arg(Number(res, "bIsFolder")),
                        QString::number(kind),
                        SafeSQL(name + suffix),
                        description,
                        type,
                        pub,
                        source,
                        auditory,
                        circul,
                        prod,
                        use,
                        QStringLiteral("0"),
                        QStringLiteral("0"),
                        QStringLiteral("0")}
                .join(u',');
        if (!dir.Add(values))
            return false;
    }
    // Writes the last partial batch.
    return dir.Flush();
}

// Turns each non-zero figure that has a mapping entry into a row of dailyredirects. Each material
// code met becomes one generated kind-3 entry in dir, and two more entries are made for returned
// syringes and needles.
bool COldDataConversion::DailyGeneral() {
    CConvertingTable step(this, QStringLiteral("orvel_dailygeneral"),
                          QStringLiteral("dailyredirects"));
    struct Group {
        qint64 id;
        int flags;
    };
    QMap<int, Group> groups;
    QList<int> order; // groups in the order their materials got their ids
    // Two old figures of one report that land on one material and kind add up.
    BatchInsert redirects(Executor(),
                          QStringLiteral("INSERT INTO dailyredirects (nItem,nConsultKey,nVedID,"
                                         "nReportID,nCount,nRegionDataID) VALUES "),
                          QStringLiteral(" ON DUPLICATE KEY UPDATE nCount=nCount+VALUES(nCount)"));
    for (qint64 last = std::numeric_limits<qint64>::min();;) {
        CxResult rows = m_host->Query(
            QStringLiteral("SELECT ROWID,nGroupID,nCount FROM orvel_dailygeneral WHERE "
                           "nCount<>0 AND ROWID>%1 ORDER BY ROWID LIMIT %2")
                .arg(last)
                .arg(kPageRows));
        if (!rows.isValid())
            return false;
        while (rows.FetchRow()) {
            last = rows.SFieldValue(0).toLongLong();
            int value = 0;
            // A row with no entry, or with the entry -1, is left out.
            if (!m_mapping->Lookup(CDirMappingFile::DailyGeneralKey(last), &value) || value == -1)
                continue;
            // The entry packs a code in its high 16 bits and flags in its low ones: 0x03EC0005
            // gives code 1004 and flags 5.
            const int code = (value >> 16) & 0xFFFF;
            const int flags = value & 0xFFFF;
            auto it = groups.find(code);
            if (it == groups.end()) {
                // A code seen for the first time takes the next id above every old directory id;
                // "order" keeps that first-seen order for the writes below.
                it = groups.insert(code, {++m_highestOldId, flags});
                order << code;
            } else {
                // The material's flags gather those of all its rows: a code seen with flags 1 and
                // then 4 ends with 5.
                it->flags |= flags;
            }
            // Values in order: nItem is the generated material, nConsultKey holds this row's
            // flags, nVedID is 0, nReportID is the old nGroupID, then nCount, then nRegionDataID
            // 0.
            if (!redirects.Add(QStringLiteral("%1,%2,0,%3,%4,0")
                                   .arg(it->id)
                                   .arg(flags)
                                   .arg(Number(rows, "nGroupID"), Number(rows, "nCount"))))
                return false;
        }
        if (rows.RowsCount() < kPageRows)
            break;
    }
    // Every redirect is written before any generated material.
    if (!redirects.Flush())
        return false;

    const QString generated = SafeSQL(Tr(QStringLiteral("Сгенерировано при конвертации"),
                                         QStringLiteral("msgGenWhileConverting")));
    BatchInsert materials(Executor(),
                          QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,nDirType,"
                                         "cString,nType,nPubType,nSource,nAuditory,nCircul,"
                                         "nSpecFlags,nConfigGroup,cDescription,bHidden,nTown,"
                                         "nRegionDataID) VALUES "));
    // Each generated entry is a kind-3 entry that is not a folder and has group 0. Its flags go to
    // nSpecFlags and its code to nConfigGroup, and its description is the translated "generated"
    // text.
    auto material = [&](qint64 id, const QString& name, int type, int flags, int group) {
        return materials.Add(QStringLiteral("%1,0,0,3,%2,%3,0,0,0,0,%4,%5,%6,0,0,0")
                                 .arg(id)
                                 .arg(SafeSQL(name))
                                 .arg(type)
                                 .arg(flags)
                                 .arg(group)
                                 .arg(generated));
    };
    for (int code : std::as_const(order)) {
        // Example: code 12 is named "<list title for 12> (Auto-12)" and keeps 12 as its
        // configuration group.
        const Group& g = groups[code];
        // The configuration group 1004 is 9999 since a later schema step.
        if (!material(g.id, GroupTitle(code) + QStringLiteral(" (Auto-%1)").arg(code),
                      kGeneratedGroupType, g.flags, code == 1004 ? 9999 : code))
            return false;
    }
    // The two items take the next two ids after the group materials; DailyVisits books on them.
    m_syringesItem = int(++m_highestOldId);
    m_needlesItem = int(++m_highestOldId);
    // The && chain stops at the first failed write, and the final Flush sends what is left.
    return material(m_syringesItem,
                    Tr(QStringLiteral("Собрано шприцев"), QStringLiteral("msgSyrBack")) +
                        QStringLiteral(" (Auto)"),
                    kSyringesBackType, 0, 0) &&
           material(m_needlesItem,
                    Tr(QStringLiteral("Собрано игл"), QStringLiteral("msgNeedleBack")) +
                        QStringLiteral(" (Auto)"),
                    kNeedlesBackType, 0, 0) &&
           materials.Flush();
}

// Copies every visit that has an item of 0 or more or a NULL item, plus the returned syringes (-3)
// and needles (-2). Other negative items are dropped by the WHERE clause and are not counted as
// archived either, so BulkFill does not report them as lost. Example: nItem -3 becomes
// m_syringesItem. The key query is empty, so the fill always runs with the checks off.
bool COldDataConversion::DailyVisits() {
    CConvertingTable step(this, QStringLiteral("orvel_dailyvisits"), QStringLiteral("dailyvisits"));
    // Without its two indexes the table takes the rows much faster; they are
    // built once at the end.
    const QString failed = Tr(QStringLiteral("Ошибка"), kProcess);
    // A failed ALTER gives the short "Ошибка" text instead of Exec's message.
    if (!m_host
             ->Query(QStringLiteral("ALTER TABLE dailyvisits DROP INDEX nClientID,DROP INDEX "
                                    "nReportID"))
             .isValid()) {
        *m_error = failed;
        return false;
    }
    // Returned syringes (-3) and needles (-2) are booked on the generated
    // materials; other negative items are no material. The table's one
    // unique key is the id the server gives each row.
    if (!BulkFill(QStringLiteral("INSERT INTO dailyvisits (nReportID,nClientID,nItem,nCount,NPP,"
                                 "nVedID,nRegionDataID) SELECT IFNULL(nReportID,0),"
                                 "IFNULL(nClientID,0),CASE WHEN nItem=-3 THEN %1 WHEN nItem=-2 "
                                 "THEN %2 ELSE IFNULL(nItem,0) END,IFNULL(nCount,0),IFNULL(NPP,0),"
                                 "0,0 FROM")
                      .arg(m_syringesItem)
                      .arg(m_needlesItem),
                  QStringLiteral("orvel_dailyvisits WHERE nItem IS NULL OR nItem>=0 OR nItem IN "
                                 "(-2,-3)"),
                  QString()))
        return false;
    // Rebuilding the two indexes is the long part of this step, so the user is told before it
    // starts.
    m_host->Info(Tr(QStringLiteral("Восстановление индексов... Может занять много времени"),
                    QStringLiteral("msgIndexRestoring")));
    if (!m_host
             ->Query(QStringLiteral("ALTER TABLE dailyvisits ADD INDEX nClientID "
                                    "(nClientID,nReportID), ADD INDEX nReportID "
                                    "(nReportID,nClientID)"))
             .isValid()) {
        *m_error = failed;
        return false;
    }
    return true;
}

// The old ids of directory entries of kinds 5 and 6 and what they became,
// for the steps that move codes through it.
bool COldDataConversion::WriteDirectoryMap() {
    // A temporary table exists only on this connection; the primary key on nOld keeps one new code
    // for each old id.
    if (!Exec(QStringLiteral("CREATE TEMPORARY TABLE __conv_dirmap (nOld BIGINT NOT NULL PRIMARY "
                             "KEY,nNew INT NOT NULL)")))
        return false;
    BatchInsert map(Executor(), QStringLiteral("INSERT INTO __conv_dirmap (nOld,nNew) VALUES "));
    // Every pair of m_directoryMap is written, 100 rows to a statement.
    for (auto it = m_directoryMap.cbegin(); it != m_directoryMap.cend(); ++it)
        if (!map.Add(QStringLiteral("%1,%2").arg(it.key()).arg(it.value())))
            return false;
    return map.Flush();
}

// Copies clients and gives each one that is not a folder a row of clientdatachanges with its split
// groups. Birth years up to 1945 or from 2007 on become 1900, and a NULL or zero start date gives
// 1900-01-01. cOClientCode starts as a copy of the code.
bool COldDataConversion::Clients() {
    CConvertingTable step(this, QStringLiteral("orvel_clientdata"), QStringLiteral("clientdata"));
    // The vulnerable groups as the later schema steps split them: the main
    // group is the first of 64, 1, 2, 4, 8, 16, 32 that is set (else the
    // value stays whole), the others go to nClientType2.
    const QString main = QStringLiteral(
        "CASE WHEN nClientType&64 THEN 64 WHEN nClientType&1 THEN 1 WHEN nClientType&2 THEN 2 "
        "WHEN nClientType&4 THEN 4 WHEN nClientType&8 THEN 8 WHEN nClientType&16 THEN 16 WHEN "
        "nClientType&32 THEN 32 ELSE nClientType END");
    // Example of the split: nClientType 6 gives main 2 and nClientType2 6^2 = 4; 192 gives main 64
    // and 128, which sets bPDI to 1; 0 gives 0 and 0. The two last statements test the coding
    // rules. A code has 8 characters, begins with three that sort above '999', has a day from 1 to
    // 31, then the year's last two digits, then the letter of the sex: "АБВ1285Ч" with 1985 and
    // sex 1 passes. bNewCode applies that test to the part before a backquote.
    return Exec(QStringLiteral(
               "INSERT INTO clientdata (ROWID,cClientCode,dEnterDate,dUpdateDate,nBirthYear,"
               "dStartInPrjDate,nSex,cComment,nGroupID,bIsFolder,bSecondary,cOClientCode,"
               "nEthnicity,nRelCount,nRegionDataID) SELECT ROWID,cClientCode,dFirstDate,"
               "dUpdateDate,IF(nBirthYear<=1945 OR nBirthYear>=2007,1900,nBirthYear),"
               "dStartInPrjDate,nSex,cComment,IFNULL(nGroupID,0),IFNULL(bIsFolder,0),"
               "IFNULL(bSecondary,0),cClientCode,0,0,0 FROM orvel_clientdata")) &&
           Exec(QStringLiteral("INSERT INTO clientdatachanges (nClientID,dDate,nClientType,"
                               "nClientType2,nLastLinkID,nRegionDataID) SELECT ROWID,"
                               "IF(IFNULL(dStartInPrjDate,'0000-00-00')='0000-00-00',"
                               "'1900-01-01',dStartInPrjDate),%1,nClientType^(%1),ROWID,0 FROM "
                               "orvel_clientdata WHERE IFNULL(bIsFolder,0)=0")
                    .arg(main)) &&
           Exec(QStringLiteral("UPDATE clientdata JOIN clientdatachanges ON "
                               "clientdatachanges.nClientID=clientdata.ROWID SET "
                               "clientdata.bPDI=IF(clientdatachanges.nClientType2&128,1,0)")) &&
           // A code that keeps the coding rules has no separate original code.
           Exec(QStringLiteral(
               "UPDATE `clientdata` set cOClientCode='' where "
               "UPPER(cClientCode)=UPPER(cOClientCode) AND CHAR_LENGTH(cClientCode)=8 and upper( "
               "substr(cClientCode,1,3))>'999' and substr(cClientCode,4,2) between 1 and 31 and "
               "substr(cClientCode,6,2)=(nBirthYear%100) and (case nSex when 1 then 'Ч' when 2 "
               "then 'Ж' when 3 then 'Т' end)=upper(substr(cClientCode,8,1))")) &&
           Exec(QStringLiteral(
               "update `clientdata`,(select * from (select "
               "ROWID,nBirthYear,nSex,upper(if(locate('`',cClientCode),substr(cClientCode,1,"
               "locate('`',cClientCode)-1),cClientCode)) as cClientCode from clientdata) as t1 "
               "where CHAR_LENGTH(cClientCode)=8 and substr(cClientCode,1,3)>'999' and "
               "substr(cClientCode,4,2) between 1 and 31 and "
               "substr(cClientCode,6,2)=(nBirthYear%100) and (case nSex when 1 then 'Ч' when 2 "
               "then 'Ж' when 3 then 'Т' end)=substr(cClientCode,8,1)) as t2 set bNewCode=1 where "
               "clientdata.rowid=t2.rowid"));
}

bool COldDataConversion::DrugUse() {
    CConvertingTable step(this, QStringLiteral("orvel_drugusedata"), QStringLiteral("drugusedata"));
    // A NULL nParticipation fails "<>-1", so it is never reported here; the INSERT below keeps it
    // NULL.
    CxResult unmapped = m_host->Query(QStringLiteral(
        "SELECT d.nParticipation FROM orvel_drugusedata AS d LEFT JOIN __conv_dirmap AS m ON "
        "m.nOld=d.nParticipation WHERE d.nParticipation<>-1 AND m.nOld IS NULL LIMIT 1"));
    if (!unmapped.isValid())
        return false;
    // The first code missing from the map stops the step. It is shown as an error line and given
    // as the run's error, with the fixed prefix and the code.
    if (unmapped.FetchRow()) {
        const QString text = QStringLiteral("18218, ") +
                             Tr(QStringLiteral("Внутренняя ошибка"), kProcess) +
                             QStringLiteral(": ") + unmapped.SFieldValue(0);
        m_host->Warning(text, 0);
        *m_error = text;
        return false;
    }
    // An nParticipation of -1 or NULL is kept as it is, and every other value is replaced by its
    // new code. Each row is keyed by its old ROWID and dated today.
    return Exec(QStringLiteral(
        "INSERT INTO drugusedata (nClientID,dUpdateDate,nBasicDrug,nMainRoute,nSecondaryDrug,"
        "nUseFrequency,nParticipation,nDrugStartDate,dDate,nLastLinkID,nRegionDataID) SELECT "
        "d.ROWID,d.dUpdateDate,d.nBasicDrug,d.nMainRoute,d.nSecondaryDrug,d.nUseFrequency,"
        "IF(IFNULL(d.nParticipation,-1)=-1,d.nParticipation,m.nNew),d.nDrugStartDate,CURDATE(),"
        "d.ROWID,0 FROM orvel_drugusedata AS d LEFT JOIN __conv_dirmap AS m ON "
        "m.nOld=d.nParticipation"));
}

// nLastSexualPart 1 becomes 0, 2 becomes 1, and any other value, NULL included, becomes 99. The
// date comes from dFirstDate, or is 1900-01-01 when that is missing.
bool COldDataConversion::RiskBehavior() {
    CConvertingTable step(this, QStringLiteral("orvel_riskbehavior"),
                          QStringLiteral("riskbehavior"));
    return Exec(QStringLiteral(
        "INSERT INTO riskbehavior (nClientID,nUseDirtySyr,nDesinfectionWay,nGivingUsed,"
        "nLastInjectWith,nUsingCondom,nLastSexualPart,dDate,dUpdateDate,nLastLinkID,"
        "nRegionDataID) SELECT ROWID,nUseDirtySyr,nDesinfectionWay,nGivingUsed,nLastInjectWith,"
        "nUsingCondom,CASE nLastSexualPart WHEN 1 THEN 0 WHEN 2 THEN 1 ELSE 99 END,"
        "IFNULL(dFirstDate,'1900-01-01'),dUpdateDate,ROWID,0 FROM orvel_riskbehavior"));
}

bool COldDataConversion::SocialStatus() {
    // A NULL answer fails "=0" and stays NULL; every row is dated 1900-01-01.
    CConvertingTable step(this, QStringLiteral("orvel_socialstatus"),
                          QStringLiteral("socialstatus"));
    // 0 ("not known") became 99 in four answers by later schema steps.
    return Exec(QStringLiteral(
        "INSERT INTO socialstatus (nClientID,nEploymentStatus,cOtherEployment,nPlaceOfLiving,"
        "nEducationLevel,nLegalProblem,nChildCount,dUpdateDate,bRegPolice,bNarcoDisp,dDate,"
        "nLastLinkID,nRegionDataID) SELECT ROWID,IF(nEploymentStatus=0,99,nEploymentStatus),"
        "cOtherEployment,IF(nPlaceOfLiving=0,99,nPlaceOfLiving),IF(nEducationLevel=0,99,"
        "nEducationLevel),IF(nLegalProblem=0,99,nLegalProblem),nChildCount,dUpdateDate,"
        "bRegPolice,bNarcoDisp,'1900-01-01',ROWID,0 FROM orvel_socialstatus"));
}

bool COldDataConversion::HealthStatus() {
    CConvertingTable step(this, QStringLiteral("orvel_healthstatus"),
                          QStringLiteral("healthstatus"));
    // Rows whose status is 0 or NULL, or whose disease is -1 or NULL, are not carried over, so
    // they are not checked either.
    CxResult unmapped = m_host->Query(QStringLiteral(
        "SELECT h.nDisease FROM orvel_healthstatus AS h LEFT JOIN __conv_dirmap AS m ON "
        "m.nOld=h.nDisease WHERE IFNULL(h.nStatus,0)<>0 AND IFNULL(h.nDisease,-1)<>-1 AND "
        "m.nOld IS NULL"));
    if (!unmapped.isValid())
        return false;
    // Each unmapped disease is only a warning (flag 1): its rows then fall out of the inner JOIN
    // below, and the step goes on.
    while (unmapped.FetchRow())
        m_host->Warning(Tr(QStringLiteral("Пропущена запись с ошибкой, код заболевания: {code}"),
                           QStringLiteral("msgMissedErrorRecordHealthCode"))
                            .replace(QStringLiteral("{code}"), unmapped.SFieldValue(0)),
                        1);
    // The start of treatment was a text: its year when it reads as a date.
    // (The server reads an empty or partial text as a date of year 0.)
    const QString year = QStringLiteral(
        "NULLIF(YEAR(COALESCE(STR_TO_DATE(h.nTreatmentStartDate,'%d.%m.%Y'),"
        "STR_TO_DATE(h.nTreatmentStartDate,'%Y-%m-%d'),STR_TO_DATE(h.nTreatmentStartDate,"
        "'%d/%m/%Y'))),0)");
    // Examples of the year: "15.03.2004" and "2004-03-15" both give 2004, and text that matches
    // none of the three forms gives NULL. When two rows fall on one key, one row remains, with the
    // status and year of the row written last.
    return Exec(QStringLiteral("INSERT INTO healthstatus (nClientID,nStatus,nTreatmentStartDate,"
                               "nDisease,nRegionDataID) SELECT h.nClientID,h.nStatus,%1,m.nNew,0 "
                               "FROM orvel_healthstatus AS h JOIN __conv_dirmap AS m ON "
                               "m.nOld=h.nDisease WHERE IFNULL(h.nStatus,0)<>0 ON DUPLICATE KEY "
                               "UPDATE nStatus=VALUES(nStatus),"
                               "nTreatmentStartDate=VALUES(nTreatmentStartDate)")
                    .arg(year));
}

bool COldDataConversion::DailyReports() {
    // Example of the key query: ROWIDs 3000000000 and 2147483647 both clamp to 2147483647, so it
    // returns a row. The fill then runs with the checks on, and the server's refusal produces the
    // message about repeated rows in dailyreport. A worker or service point that is missing
    // becomes -1.
    CConvertingTable step(this, QStringLiteral("orvel_dailyreport"), QStringLiteral("dailyreport"));
    // No worker or service point is -1 now; every old report belongs to
    // project 1, as the later schema steps set them.
    // The table's one unique key is the report's id, taken from the archive
    // as the int it becomes; none or 0 (or what reads as 0) gets a new one,
    // which may meet an id the archive keeps: then only the checks on tell.
    return BulkFill(
        QStringLiteral(
            "INSERT INTO dailyreport (ROWID,dDate,nWorker1,nWorker2,nWorker3,nWorkPlace,cComment,"
            "nGroupID,bIsFolder,nProject,nRegionDataID) SELECT ROWID,dDate,IFNULL(nWorker1,-1),"
            "IFNULL(nWorker2,-1),IFNULL(nWorker3,-1),IFNULL(nWorkPlace,-1),cComment,"
            "IFNULL(nGroupID,0),IFNULL(bIsFolder,0),1,0 FROM"),
        QStringLiteral("orvel_dailyreport"),
        QStringLiteral("SELECT 1 FROM orvel_dailyreport WHERE IFNULL(CAST(ROWID AS SIGNED),0)=0 "
                       "UNION ALL (SELECT 1 FROM orvel_dailyreport GROUP BY "
                       "LEAST(GREATEST(CAST(ROWID AS SIGNED),-2147483648),2147483647) HAVING "
                       "COUNT(*)>1) LIMIT 1"));
}

// The users' stored settings start empty.
bool COldDataConversion::Profiles() {
    // The table is made anew, so stored settings of any form do not survive; no staging table
    // feeds this step.
    return Exec(QStringLiteral("drop table if exists profiles")) &&
           Exec(QStringLiteral(
               "CREATE TABLE `profiles` (`cUser` char(32) collate ucs2_unicode_ci default "
               "NULL,`cPath` varchar(255) collate ucs2_unicode_ci default NULL,`cValue` "
               "mediumtext collate ucs2_unicode_ci,UNIQUE KEY `cUser` (`cUser`,`cPath`)) "
               "ENGINE=InnoDB DEFAULT CHARSET=ucs2 COLLATE=ucs2_unicode_ci"));
}
