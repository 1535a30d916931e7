/*
 * Backs up the connection's database into one indexed file, working on a cloned connection so its
 * session settings and read snapshot leave the caller's connection alone. BackupRun's steps must
 * run in order: Connect, PlanTables, ReadSnapshotFacts, WriteFile, Verify, Publish. Each table is
 * read in pages and encoded into raw parts of about kPartBytes, which are compressed on worker
 * threads and written in the order they were cut. A header part listing every table and part comes
 * last. The temporary file is then reopened, checked part by part against the recorded CRCs,
 * synced, and renamed over the target; Run tidies up whatever the outcome.
 */
#include "sql_backup.h"

#include "backup_format.h"
#include "backup_reminder.h"
#include "framework/core/app/program_marks.h"
#include "framework/core/files/leftovers.h"
#include "framework/core/files/private_files.h"
#include "framework/core/job_run.h"
#include "framework/core/progress.h"
#include "framework/core/run_log.h"
#include "framework/core/run_steps.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "loader/indexed_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <future>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Rows per SELECT page. Only a page shorter than this ends a table, so a table of exactly 100000
// rows takes three reads, the last one empty.
constexpr int kPageRows = 50000;
// Rows are cut into parts of about this many bytes: the reader inflates one
// part at a time, so this bounds its memory.
constexpr qsizetype kPartBytes = 4 << 20;
// zlib's level: 1 packs a little less than the default but three times as
// fast, which keeps the backup ahead of the dump-and-gzip reference.
constexpr int kCompressionLevel = 1;
// Parts being compressed on other threads while the next rows are read.
constexpr size_t kMaxPartsInFlight = 3;

constexpr CxTr Tr("CSQLBackup::Backup");

// What one table's backup needs: the header entry (name, CREATE statement, columns, parts and row
// count) filled in as the table is read, plus the quoted column list used by every page query.
struct TablePlan {
    kbackup::Table table;
    QString name;
    QString selectList;
    int keyIndex = -1; // the single integer primary key among the columns, or -1
    int index = 0;     // the table's place in the backup, which names its parts
    // Sizes the progress bar only; the row count that goes into the header is counted while
    // reading.
    qint64 estimatedRows = 0;
};

// Takes the lowercased first word before any '(' or space, so "bigint(20) unsigned" is checked as
// "bigint" and "INTEGER" as "integer".
bool IsIntegerType(const QString& type) {
    const QString word = type.trimmed().toLower().section(u'(', 0, 0).section(u' ', 0, 0);
    return word.endsWith(QLatin1String("int")) || word == QLatin1String("integer");
}

// Opens the path read-only and fsyncs it, which works for a directory as well as a file. Returns
// false if either call fails.
bool SyncFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A backup writes ".<name>.<pid>-<8 hex digits>.tmp" beside its target and
// holds an exclusive flock on it while it runs.
const QRegularExpression& TempNamePattern() {
    // A function-local static, so the pattern is compiled once. The pid group takes 1 to 10 digits
    // with no leading zero.
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.(?<pid>[1-9][0-9]{0,9})-[0-9a-f]{8}\\.tmp$"));
    return pattern;
}

// One backup run. The private base supplies Fail, Info, Cancelled, m_error and m_progress. The
// destructor detaches the cloned connection from the job's stop.
class BackupRun : private CvRunSteps {
public:
    BackupRun(CxSQL* sql, const QString& path, CvProgress* progress, CvRunLog* log)
        : CvRunSteps(progress, log), m_base(sql), m_path(path) {
        m_stopped = Tr("Создание резервной копии прервано пользователем");
    }
    ~BackupRun() { CxJobRun::Detach(m_progress, m_sql.get()); }
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;

    bool Run(QString* error);

private:
    bool Query(const QString& statement, CxResult* out = nullptr) {
        return RunStatement(m_sql.get(), statement, out);
    }

    bool Connect();
    bool PlanTables();
    bool ReadSnapshotFacts();
    bool WriteTable(TablePlan& plan);
    bool SubmitPart(TablePlan& plan, QByteArray& raw, qint64 rows);
    bool WriteOnePending();
    bool WriteFile();
    bool Verify();
    bool Publish();

    // The caller's connection. It is only cloned and never queried itself.
    CxSQL* m_base;
    QString m_path;
    // Empty until WriteFile names the file and again once Publish has renamed it; while it is set,
    // Run deletes that file.
    QString m_tempPath;
    int m_tempLock = -1; // holds the flock on the temporary file
    std::unique_ptr<CxSQL> m_sql;
    std::optional<CxSQLTransaction> m_snapshot; // on m_sql
    kbackup::Header m_header;
    QList<TablePlan> m_plans;
    CIndexedFile m_file;
    // One part handed to a worker: its directory name and the future holding its compressed
    // blocks. The deque keeps submission order, so parts reach the file in the order they were
    // cut.
    struct Pending {
        QByteArray name;
        std::future<std::vector<unsigned char>> blocks;
    };
    std::deque<Pending> m_pending;
};

// A clone gives the snapshot transaction and the session settings below a connection of their own.
bool BackupRun::Connect() {
    m_sql.reset(m_base ? m_base->Clone(nullptr) : nullptr);
    if (!m_sql)
        return Fail(Tr("Не удалось открыть отдельное соединение с сервером для резервной копии") +
                    u'\n' + CTarvikApp::TakeErrorMessages());
    // A job's stop ends the backup's statement too.
    CxJobRun::Attach(m_progress, m_sql.get());
    // utf8mb4 carries every text whatever its column's character set; UTC
    // keeps TIMESTAMP values as they are stored.
    return Query(QStringLiteral("SET NAMES utf8mb4")) &&
           Query(QStringLiteral("SET time_zone='+00:00'")) &&
           Query(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
}

bool BackupRun::PlanTables() {
    CxResult res;
    // Reads the current database's name, server version and default charset and collation. With no
    // database selected there is no row and the run fails.
    if (!Query(QStringLiteral("SELECT SCHEMA_NAME,VERSION(),DEFAULT_CHARACTER_SET_NAME,"
                              "DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                              "WHERE SCHEMA_NAME=DATABASE()"),
               &res) ||
        !res.FetchRow())
        return Fail(Tr("Не удалось прочитать сведения о базе данных"));
    m_header.database = res.SFieldValue(0);
    m_header.server = res.SFieldValue(1);
    m_header.charset = res.SFieldValue(2);
    m_header.collation = res.SFieldValue(3);
    if (!Query(QStringLiteral("SHOW FULL TABLES WHERE Table_type='BASE TABLE'"), &res))
        return false;
    QStringList names;
    while (res.FetchRow())
        if (kbackup::IsBackedUpTable(res.SFieldValue(0)))
            names << res.SFieldValue(0);
    for (const QString& name : names) {
        TablePlan plan;
        plan.name = name;
        plan.table.name = name.toUtf8();
        const QString quoted = QString::fromUtf8(kbackup::QuoteName(plan.table.name));
        CxResult create;
        if (!Query(QStringLiteral("SHOW CREATE TABLE ") + quoted, &create) || !create.FetchRow())
            return Fail(m_error.isEmpty()
                            ? Tr("Не удалось прочитать описание таблицы ") + TableCaption(name)
                            : m_error);
        plan.table.create = create.SFieldValue(1).toUtf8();
        CxResult columns;
        if (!Query(QStringLiteral("SHOW COLUMNS FROM ") + quoted, &columns))
            return false;
        // Counts every PRI column but remembers only an integer one. Thus (id INT PRI) gives
        // keyIndex 0, while a composite key (a INT, b INT) counts 2 and falls back to offset
        // paging.
        int primaryColumns = 0, primaryIndex = -1;
        QStringList select;
        while (columns.FetchRow()) {
            const QString type = columns.SFieldValue(1);
            // Field 5 is Extra. Generated columns are left out of both the SELECT list and the
            // header's columns, so a column's index matches its position in every fetched row.
            if (columns.SFieldValue(5).contains(QLatin1String("GENERATED"), Qt::CaseInsensitive))
                continue; // the server computes it again
            kbackup::Column column;
            column.name = columns.SFieldValue(0).toUtf8();
            column.kind = kbackup::KindOfType(type);
            if (columns.SFieldValue(3) == QLatin1String("PRI")) {
                ++primaryColumns;
                if (IsIntegerType(type))
                    primaryIndex = int(plan.table.columns.size());
            }
            select << QString::fromUtf8(kbackup::QuoteName(column.name));
            plan.table.columns << column;
        }
        if (plan.table.columns.isEmpty())
            return Fail(Tr("Таблица без столбцов: ") + name);
        plan.keyIndex = primaryColumns == 1 ? primaryIndex : -1;
        plan.selectList = select.join(u',');
        // The table's place in m_plans; its parts are named "Data/<index>/<part number>".
        plan.index = int(m_plans.size());
        m_plans << plan;
    }
    return true;
}

bool BackupRun::ReadSnapshotFacts() {
    // The server's estimate of each table's rows, for the progress only.
    CxResult estimates;
    // Read before the snapshot opens, because the estimates only size progress. A NULL TABLE_ROWS
    // becomes 0.
    if (!Query(QStringLiteral("SELECT TABLE_NAME,TABLE_ROWS FROM information_schema.TABLES "
                              "WHERE TABLE_SCHEMA=DATABASE()"),
               &estimates))
        return false;
    QHash<QString, qint64> rows;
    while (estimates.FetchRow())
        rows.insert(estimates.SFieldValue(0), estimates.SFieldValue(1).toLongLong());
    for (TablePlan& plan : m_plans)
        plan.estimatedRows = rows.value(plan.name);
    // From here on every read sees the database as it was at this moment.
    m_snapshot.emplace(m_sql.get(), CxSQLTransaction::ReadSnapshot);
    if (!m_snapshot->IsOpen())
        return Fail(DescribeSQLError(m_snapshot->Error()));
    // The schema version is read inside the snapshot, so it matches the data saved with it.
    for (const TablePlan& plan : m_plans) {
        if (plan.name.compare(QLatin1String("dbsettings"), Qt::CaseInsensitive) != 0)
            continue;
        CxResult version;
        if (!Query(QStringLiteral("SELECT cValue FROM %1 WHERE cVariable='DatabaseVersion'")
                       .arg(SafeSQLName(plan.name)),
                   &version))
            return false;
        if (version.FetchRow())
            m_header.schemaVersion = version.SFieldValue(0).toInt();
    }
    return true;
}

// Pops the oldest part and waits for its compression. get() rethrows the worker's runtime_error,
// which becomes a failed run.
bool BackupRun::WriteOnePending() {
    Pending pending = std::move(m_pending.front());
    m_pending.pop_front();
    std::vector<unsigned char> blocks;
    try {
        blocks = pending.blocks.get();
    } catch (const std::exception&) {
        return Fail(Tr("Не удалось сжать данные резервной копии"));
    }
    if (!m_file.WriteStoredPart(pending.name.toStdString(), blocks.data(), blocks.size(), true))
        return Fail(Tr("Ошибка записи файла резервной копии (нет места на диске?)"));
    return true;
}

// Records the part's name, raw length, row count and the CRC of its uncompressed bytes in the
// plan, then moves the bytes into a worker. Afterwards at most kMaxPartsInFlight parts stay
// pending, so the fourth submission first writes the oldest.
bool BackupRun::SubmitPart(TablePlan& plan, QByteArray& raw, qint64 rows) {
    kbackup::DataPart part;
    part.name = QByteArrayLiteral("Data/") + QByteArray::number(plan.index) + '/' +
                QByteArray::number(plan.table.parts.size());
    part.rawLength = raw.size();
    part.rows = rows;
    part.crc = kbackup::Crc32(raw.constData(), raw.size());
    plan.table.parts << part;
    try {
        // std::async can throw std::system_error when no thread can be started; that is caught
        // below.
        m_pending.push_back({part.name, std::async(std::launch::async, [data = std::move(raw)]() {
                                 std::vector<unsigned char> out;
                                 if (!CIndexedFile::CompressBlocks(data.constData(),
                                                                   size_t(data.size()), out,
                                                                   kCompressionLevel))
                                     throw std::runtime_error("compress");
                                 return out;
                             })});
    } catch (const std::exception&) {
        return Fail(Tr("Не удалось сжать данные резервной копии"));
    }
    // Gives the caller a defined empty buffer to fill with the next rows after the move.
    raw = QByteArray();
    while (m_pending.size() > kMaxPartsInFlight)
        if (!WriteOnePending())
            return false;
    return true;
}

bool BackupRun::WriteTable(TablePlan& plan) {
    const QString table = QString::fromUtf8(kbackup::QuoteName(plan.table.name));
    const QString keyName =
        plan.keyIndex >= 0
            ? QString::fromUtf8(kbackup::QuoteName(plan.table.columns[plan.keyIndex].name))
            : QString();
    // With key id, a page after last key 49999 reads "WHERE id>49999 ORDER BY id LIMIT 50000".
    // Without a key, the third read is "LIMIT 100000,50000", where the offset is the running
    // total.
    auto pageStatement = [&](qint64 offset, const QString& lastKey) {
        QString statement =
            QStringLiteral("SELECT ") + plan.selectList + QStringLiteral(" FROM ") + table;
        if (plan.keyIndex >= 0) {
            // Pages by key: each read starts where the last ended, at no cost.
            if (!lastKey.isEmpty())
                statement += QStringLiteral(" WHERE ") + keyName + u'>' + lastKey;
            statement += QStringLiteral(" ORDER BY ") + keyName + QStringLiteral(" LIMIT ") +
                         QString::number(kPageRows);
        } else {
            // Without a key the snapshot keeps the table's own order stable
            // from one read to the next.
            statement += QStringLiteral(" LIMIT ") + QString::number(offset) + u',' +
                         QString::number(kPageRows);
        }
        return statement;
    };
    // The server reads the next page while this thread encodes the last one;
    // the connection is used by one thread at a time.
    auto read = [this](const QString& statement) {
        return std::async(std::launch::async,
                          [this, statement] { return m_sql->Execute(statement); });
    };
    QByteArray raw;
    qint64 partRows = 0, total = 0;
    // The first page is requested before the loop, so every turn of the loop starts by waiting on
    // a read already under way.
    std::future<CxResult> next = read(pageStatement(0, QString()));
    for (;;) {
        CxResult res = next.get();
        if (!res.isValid())
            return Fail(DescribeSQLError(res.Error()));
        if (Cancelled())
            return Fail(Tr("Создание резервной копии прервано пользователем"));
        CxResultBase* rows = res.Base();
        const qint64 pageRows = rows->RowsCount();
        total += pageRows;
        // Only a full page can have more rows behind it. The next read is issued before this page
        // is encoded, so the server works while this thread encodes.
        if (pageRows == kPageRows) {
            QString lastKey;
            if (plan.keyIndex >= 0) {
                // Jumps to the last row to take its key as the next page's lower bound; the row
                // loop below starts again at row 0.
                rows->FetchRow(pageRows - 1);
                bool number = false;
                // The key's raw text must parse as an integer, since it is pasted into the next
                // WHERE clause.
                const qint64 key = QByteArray(rows->RawField(plan.keyIndex)).toLongLong(&number);
                if (!number)
                    return Fail(Tr("Ключ таблицы не является числом: ") + TableCaption(plan.name));
                lastKey = QString::number(key);
            }
            next = read(pageStatement(total, lastKey));
        }
        const int fields = rows->FieldsCount();
        for (qint64 r = 0; r < pageRows; ++r) {
            // The first row is fetched by index because the cursor may have been left on the last
            // row above.
            rows->FetchRow(r == 0 ? 0 : -1);
            for (int i = 0; i < fields; ++i) {
                const char* value = rows->RawField(i);
                // A NULL field comes as a null pointer with length 0, and AppendValue is given the
                // pointer to tell NULL apart from an empty value.
                kbackup::AppendValue(raw, value, value ? qint64(rows->FieldLength(i)) : 0);
            }
            ++partRows;
            // Parts are cut only after whole rows, so a part can run somewhat past kPartBytes but
            // never splits a row.
            if (raw.size() >= kPartBytes) {
                if (!SubmitPart(plan, raw, partRows))
                    return false;
                partRows = 0;
            }
        }
        if (m_progress)
            m_progress->Step();
        if (pageRows < kPageRows)
            break;
    }
    // The rows left over after the last full part. An empty table gets no parts and a row count of
    // 0.
    if (partRows > 0 && !SubmitPart(plan, raw, partRows))
        return false;
    plan.table.rows = total;
    return true;
}

bool BackupRun::WriteFile() {
    const QFileInfo target(m_path);
    // Leftovers of interrupted backups in the target's folder are removed first, and each removal
    // is logged.
    for (const QString& name : CxLeftovers::Remove(target.absolutePath(), TempNamePattern()))
        Info(Tr("Удален остаток прерванной резервной копии: ") + name);
    // For target "x.bak", pid 4321 and random 0xa1b2c3, this gives ".x.bak.4321-00a1b2c3.tmp":
    // eight hex digits padded with zeros, matching TempNamePattern.
    m_tempPath =
        target.dir().filePath(QStringLiteral(".%1.%2-%3.tmp")
                                  .arg(target.fileName())
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
    // The file holds every client's data: the owner's alone from its first
    // byte. Another backup into this folder leaves it alone while we run.
    m_tempLock = CxPrivateFiles::OpenDescriptor(m_tempPath);
    // The order matters: open the descriptor, take the lock on it, and only then create the
    // indexed file on that same descriptor.
    if (m_tempLock < 0 || !CxLeftovers::InUse(m_tempLock) || !m_file.Create(m_tempLock))
        return Fail(Tr("Не удалось создать файл резервной копии в папке ") +
                    QDir::toNativeSeparators(target.absolutePath()));
    int pages = 0;
    for (const TablePlan& plan : m_plans)
        pages += int(plan.estimatedRows / kPageRows) + 1;
    if (m_progress)
        m_progress->SetRange(pages, Tr("Чтение таблиц"));
    CxTableRowTally tally;
    for (TablePlan& plan : m_plans) {
        if (!WriteTable(plan))
            return false;
        tally.Add(plan.name, plan.table.rows);
    }
    for (const QString& line : tally.Lines())
        Info(line);
    // Writes the remaining compressed parts, in order, before the header.
    while (!m_pending.empty())
        if (!WriteOnePending())
            return false;
    // The snapshot has done its work. It only read: a COMMIT that fails
    // (a connection lost now) loses nothing, and the file holds what was read.
    static_cast<void>(m_snapshot->Commit());
    // The creation time is taken after every table has been read.
    m_header.created = QDateTime::currentDateTimeUtc();
    for (const TablePlan& plan : m_plans)
        m_header.tables << plan.table;
    // The header goes last, because each table's parts list is complete only now. It is stored
    // without the compression flag the data parts use.
    const QByteArray header = kbackup::SerializeHeader(m_header);
    if (!m_file.WriteStoredPart(ProgramMarks().backupHeaderPart.toStdString(), header.constData(),
                                size_t(header.size()), false) ||
        !m_file.Close())
        return Fail(Tr("Ошибка записи файла резервной копии (нет места на диске?)"));
    return true;
}

// Reopens the written file by path and checks the whole-file checksum, that the header parses with
// the same number of tables, and each part's length and CRC against the header.
bool BackupRun::Verify() {
    const QString damaged = Tr("Записанный файл резервной копии не прошел проверку");
    CIndexedFile file;
    if (!file.Open(QFile::encodeName(m_tempPath).toStdString(), CIndexedFile::modeRead) ||
        !file.VerifyChecksum() || !file.SeekToPart(ProgramMarks().backupHeaderPart.toStdString()))
        return Fail(damaged);
    // Sized to the header part's remaining bytes, then shrunk to what was actually read.
    QByteArray bytes(qsizetype(file.PartBytesLeft()), '\0');
    bytes.resize(qsizetype(file.ReadRaw(bytes.data(), size_t(bytes.size()))));
    kbackup::Header header;
    QString why;
    if (!kbackup::ParseHeader(bytes, &header, &why) || header.tables.size() != m_plans.size())
        return Fail(damaged + u'\n' + why);
    int parts = 0;
    for (const kbackup::Table& t : header.tables)
        parts += int(t.parts.size());
    if (m_progress)
        m_progress->SetRange(parts, Tr("Проверка записанного файла"));
    QByteArray raw;
    for (const kbackup::Table& t : header.tables) {
        for (const kbackup::DataPart& part : t.parts) {
            if (Cancelled())
                return Fail(Tr("Создание резервной копии прервано пользователем"));
            if (!file.SeekToPart(part.name.toStdString()) ||
                file.PartBytesLeft() != quint64(part.rawLength))
                return Fail(damaged);
            // One buffer is reused and resized for each part.
            raw.resize(part.rawLength);
            if (file.ReadRaw(raw.data(), size_t(raw.size())) != size_t(raw.size()) ||
                kbackup::Crc32(raw.constData(), raw.size()) != part.crc)
                return Fail(damaged);
            if (m_progress)
                m_progress->Step();
        }
    }
    return true;
}

// Fsyncing before the rename means the target name only ever points at data already on disk. On
// POSIX, rename replaces an existing target in one step within a filesystem.
bool BackupRun::Publish() {
    const QByteArray temp = QFile::encodeName(m_tempPath);
    const QByteArray target = QFile::encodeName(m_path);
    if (!SyncFile(temp) || ::rename(temp.constData(), target.constData()) != 0)
        return Fail(Tr("Не удалось сохранить файл резервной копии под именем ") +
                    QDir::toNativeSeparators(m_path));
    // Cleared so Run does not delete the file that now carries the target's name.
    m_tempPath.clear();
    // Syncs the folder so the rename itself is on disk; a failure here is ignored.
    SyncFile(QFile::encodeName(QFileInfo(m_path).absolutePath()));
    return true;
}

bool BackupRun::Run(QString* error) {
    if (m_progress)
        m_progress->BeginProgress(Tr("Создание резервной копии"), -1);
    Info(Tr("Резервная копия в файл ") + QDir::toNativeSeparators(m_path));
    // The steps short-circuit, so the first failure skips the rest, with m_error set by Fail or by
    // the query helper.
    const bool ok =
        Connect() && PlanTables() && ReadSnapshotFacts() && WriteFile() && Verify() && Publish();
    // Parts still being compressed end before their buffers go.
    for (Pending& pending : m_pending)
        if (pending.blocks.valid())
            pending.blocks.wait();
    m_pending.clear();
    // After a failure the file may still be open; it is closed before the temporary file is
    // removed.
    if (m_file.IsOpen())
        m_file.Close();
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    // Closing the descriptor last releases the flock only after the temporary file is gone.
    if (m_tempLock >= 0)
        ::close(m_tempLock);
    m_snapshot.reset(); // the snapshot only read
    if (ok) {
        OnBackupCompleted();
        Info(Tr("Резервная копия записана и проверена"));
    } else if (m_log) {
        // A failure's message goes to the log as a warning. Success is logged through Info above.
        m_log->AddWarning(m_error, 0);
    }
    if (m_progress)
        m_progress->EndProgress(ok ? Tr("Готово") : m_error);
    if (!ok && error)
        *error = m_error;
    return ok;
}

} // namespace

// Each call builds its own run, whose destructor detaches the cloned connection when the call
// returns.
bool CSQLBackup::Backup(CxSQL* sql, const QString& path, CvProgress* progress, CvRunLog* log,
                        QString* error) {
    BackupRun run(sql, path, progress, log);
    return run.Run(error);
}

// Gives "description (*.ext)|*.ext", the same "description (masks)|masks" form that the restore's
// filter matching splits on '|'.
QString CSQLBackup::FileFilter() {
    const QString pattern = QStringLiteral("*.") + ProgramMarks().backupExtension;
    return CxTr()("Резервные копии", "CSQLBackup::FileFilter") + u' ' +
           QCoreApplication::applicationName() + QStringLiteral(" (") + pattern +
           QStringLiteral(")|") + pattern;
}

// Every character other than a word character, '.' or '-' becomes '_', so "my db/x" gives
// "my_db_x", followed by the local time to the minute and the backup extension.
QString CSQLBackup::DefaultFileName(const QString& database) {
    QString safe = database;
    safe.replace(QRegularExpression(QStringLiteral("[^\\w.-]")), QStringLiteral("_"));
    return QStringLiteral("%1_%2.%3")
        .arg(safe, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm")),
             ProgramMarks().backupExtension);
}
