/*
 * Writes and reads exchange packages. A package is an indexed file with a version part, one part
 * per table holding its rows, and a header part listing the attributes and each table's columns
 * and row count. The writer opens a ".part" file beside the target and writes the version. Then,
 * for each table, it runs BeginTable, the WriteRow calls and EndTable. Finish writes the header
 * and renames the file to its real name; Abandon, also run by Open and the destructor, removes an
 * unfinished file. Row bytes gather in m_raw and are deflated in background jobs, then written in
 * submission order. The reader checks version, checksum and header in Open, then reads each table
 * with BeginTable, ReadRow until false, and EndTable.
 */
#include "exchange_package.h"

#include "framework/core/files/leftovers.h"
#include "framework/core/files/private_files.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/safe_sql.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "indexed_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kVersionPart[] = "Exchange.Version";
const char kHeaderPart[] = "Exchange.Header";
const char kTablePartPrefix[] = "Exchange.Table.";

// The tag byte before each field: 0 for SQL NULL, with nothing after it, and 1 for a value
// followed by its length and bytes, so NULL stays distinct from an empty value.
constexpr uint8_t kNullValue = 0;
constexpr uint8_t kValue = 1;

// Raw bytes of a table deflated as one job: whole blocks, so that every block
// but a part's last holds exactly CIndexedFile::kBlockSize bytes.
constexpr qsizetype kChunkBytes = 32 * CIndexedFile::kBlockSize;
// Jobs under way while the rows after them are read and encoded.
constexpr size_t kChunksInFlight = 3;

// Little-endian whatever the host: 0x01020304 appends the bytes 04 03 02 01.
void AppendInt32(QByteArray& out, uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

constexpr CxTr Tr;

QString CannotWrite() {
    return Tr(QStringLiteral("Не удалось записать файл пакета обмена"),
              QStringLiteral("msgExchangeCannotWrite"));
}

QString PartBusy() {
    return Tr(QStringLiteral("Пакет обмена с этим именем сейчас записывает другая выгрузка"),
              QStringLiteral("msgExchangePartBusy"));
}

// The unfinished file of an export: the package's name and ".part".
const QRegularExpression& PartPattern() {
    static const QRegularExpression pattern(QStringLiteral("^.+\\.k2x\\.part$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Opens the unfinished file, the owner's alone, and marks it in use: -1
// with busy set when another export writes it now. A sweep of another
// copy may take the name between the open and the mark: then once more.
int OpenPart(const QString& part, bool* busy) {
    *busy = false;
    const QByteArray native = QFile::encodeName(part);
    // At most three attempts; after the third mismatch -1 is returned with busy still false.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = CxPrivateFiles::OpenDescriptor(part);
        if (fd < 0)
            return -1;
        if (!CxLeftovers::InUse(fd)) {
            ::close(fd);
            *busy = true;
            return -1;
        }
        struct stat held {
        }, named{};
        // The device and inode of the open descriptor must match those of the name now. If the
        // name was removed or replaced after the open, the descriptor refers to a file no one
        // would find, so it is closed and the open repeated.
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

QString Damaged() {
    return ExchangePackageDamagedText();
}

std::string PartName(const QString& table) {
    return kTablePartPrefix + table.toStdString();
}

void WriteText(CIndexedFile& file, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The length is the UTF-8 byte count, not the character count: "é" writes length 2.
    file.WriteInt(int32_t(utf8.size()));
    file.Write(utf8.constData(), size_t(utf8.size()));
}

bool ReadText(CIndexedFile& file, QString& text) {
    std::string bytes;
    if (file.ReadString(bytes) == 0)
        return false;
    text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return true;
}

void WriteInt64(CIndexedFile& file, qint64 value) {
    // Two 32-bit ints, low half first; -1 writes 0xFFFFFFFF twice.
    file.WriteInt(int32_t(uint32_t(quint64(value))));
    file.WriteInt(int32_t(uint32_t(quint64(value) >> 32)));
}

bool ReadInt64(CIndexedFile& file, qint64& value) {
    int32_t low = 0, high = 0;
    if (file.ReadInt(low) != 4 || file.ReadInt(high) != 4)
        return false;
    // Both halves are widened through uint32_t, so a negative low half does not sign-extend into
    // the high bits.
    value = qint64(quint64(uint32_t(low)) | quint64(uint32_t(high)) << 32);
    return true;
}

} // namespace

// --- writer ------------------------------------------------------------------------

CSQLExchangePackageWriter::CSQLExchangePackageWriter() = default;

CSQLExchangePackageWriter::~CSQLExchangePackageWriter() {
    // An export that never reached Finish loses its .part file here.
    Abandon();
}

bool CSQLExchangePackageWriter::Open(const QString& path, QString* error) {
    // Any export still open on this writer is discarded first.
    Abandon();
    m_path = path;
    m_tables.clear();
    // What killed exports left in this folder goes first.
    CxLeftovers::Remove(QFileInfo(path).absolutePath(), PartPattern());
    // The package takes its name only once it is whole: a failed or cancelled
    // export never leaves a file that looks like a package. It holds every
    // client's data: the owner's alone from its first byte.
    bool busy = false;
    m_partLock = OpenPart(path + QStringLiteral(".part"), &busy);
    // busy is set only when the file opened but another export holds it; other open failures leave
    // m_partLock negative and are caught below.
    if (busy)
        return FailWith(error, PartBusy() + u'\n' + path);
    m_file = std::make_unique<CIndexedFile>();
    // Both an open failure and a Create failure end here, with the descriptor released.
    if (m_partLock < 0 || !m_file->Create(m_partLock)) {
        m_file.reset();
        ReleasePart();
        return FailWith(error, CannotWrite() + u'\n' + path);
    }
    m_file->SeekToPart(kVersionPart, false);
    m_file->WriteInt(kExchangePackageVersion);
    return true;
}

bool CSQLExchangePackageWriter::BeginTable(const QString& name,
                                           const QList<CSQLExchangeColumn>& columns,
                                           QString* error) {
    // One table at a time. The name must be a plain identifier, since readers put it in
    // statements, and its part must be opened for writing.
    if (!m_file || m_inTable || !IsSQLIdentifier(name) || !m_file->SeekToPart(PartName(name), true))
        return FailWith(error, CannotWrite() + u'\n' + name);
    // The row count starts at 0 and grows with each WriteRow.
    m_tables.append({name, columns, 0});
    m_inTable = true;
    // Room for a full chunk plus slack, so the row that crosses the chunk size seldom reallocates.
    m_raw.reserve(kChunkBytes + 64 * 1024);
    return true;
}

// values and lengths need one entry per column declared in BeginTable; a null pointer writes a
// NULL. Columns (id, note) with "7" and NULL append 01, then 01 00 00 00, then '7', then 00.
void CSQLExchangePackageWriter::WriteRow(const char* const* values, const unsigned long* lengths) {
    CSQLExchangeTableInfo& table = m_tables.last();
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        if (!values[i]) {
            m_raw.append(char(kNullValue));
            continue;
        }
        m_raw.append(char(kValue));
        AppendInt32(m_raw, uint32_t(lengths[i]));
        m_raw.append(values[i], qsizetype(lengths[i]));
    }
    ++table.rows;
    // Only exactly kChunkBytes go to a job, and the rest stays in m_raw for the next one. Rows may
    // therefore span chunks, and every chunk but a table's last fills whole blocks.
    if (m_raw.size() >= kChunkBytes)
        SubmitChunk(kChunkBytes);
}

bool CSQLExchangePackageWriter::SubmitChunk(qsizetype length) {
    // The chunk's bytes move into the job, which owns them, so m_raw can go on filling meanwhile.
    QByteArray chunk = m_raw.left(length);
    m_raw.remove(0, length);
    try {
        // std::async can throw when no thread starts; m_chunkFailed then makes EndTable fail
        // through DrainChunks.
        m_chunks.push_back(std::async(std::launch::async, [data = std::move(chunk)]() {
            std::vector<unsigned char> blocks;
            if (!CIndexedFile::CompressBlocks(data.constData(), size_t(data.size()), blocks, -1))
                throw std::runtime_error("deflate");
            return blocks;
        }));
    } catch (const std::exception&) {
        m_chunkFailed = true;
        return false;
    }
    // With more than kChunksInFlight jobs queued, the oldest is awaited and written, so at most
    // three stay under way and memory stays bounded.
    while (m_chunks.size() > kChunksInFlight)
        if (!WriteOldestChunk())
            return false;
    return true;
}

bool CSQLExchangePackageWriter::WriteOldestChunk() {
    // Jobs leave in submission order, so blocks land in row order even when a later job finishes
    // first.
    std::future<std::vector<unsigned char>> job = std::move(m_chunks.front());
    m_chunks.pop_front();
    try {
        const std::vector<unsigned char> blocks = job.get();
        if (!m_file->WriteBlocks(blocks.data(), blocks.size()))
            m_chunkFailed = true;
    } catch (const std::exception&) {
        m_chunkFailed = true;
    }
    // Once any chunk has failed, every later call answers false as well, until Abandon clears the
    // flag.
    return !m_chunkFailed;
}

bool CSQLExchangePackageWriter::DrainChunks() {
    bool ok = true;
    // Every job is awaited and popped even after a failure, so none is left running.
    while (!m_chunks.empty())
        ok = WriteOldestChunk() && ok;
    return ok && !m_chunkFailed;
}

void CSQLExchangePackageWriter::WriteRow(const CSQLExchangeRow& row) {
    // A null QByteArray becomes a NULL field; an empty one that is not null writes a zero-length
    // value.
    std::vector<const char*> values(size_t(row.size()));
    std::vector<unsigned long> lengths(size_t(row.size()));
    for (qsizetype i = 0; i < row.size(); ++i) {
        values[size_t(i)] = row[i].isNull() ? nullptr : row[i].constData();
        lengths[size_t(i)] = (unsigned long)row[i].size();
    }
    WriteRow(values.data(), lengths.data());
}

bool CSQLExchangePackageWriter::EndTable(QString* error) {
    if (!m_file || !m_inTable)
        return FailWith(error, CannotWrite());
    // The tail, shorter than a chunk, goes as the part's last job.
    if (!m_raw.isEmpty())
        SubmitChunk(m_raw.size());
    const bool written = DrainChunks();
    // Frees the reserved buffer between tables.
    m_raw = QByteArray();
    m_file->EndPart();
    m_inTable = false;
    // A job failure and any file error seen so far both fail the table; the part has been ended
    // either way.
    if (!written || m_file->LastError() != CIndexedFile::Error::None)
        return FailWith(error, CannotWrite() + u'\n' + m_path);
    return true;
}

bool CSQLExchangePackageWriter::Finish(const CSQLExchangeAttributes& attributes, QString* error) {
    if (!m_file || m_inTable)
        return FailWith(error, CannotWrite());
    // The header goes last, since the row counts are known only once every table has ended.
    m_file->SeekToPart(kHeaderPart, true);
    m_file->WriteInt(int32_t(attributes.size()));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        WriteText(*m_file, it.key());
        WriteText(*m_file, it.value());
    }
    m_file->WriteInt(int32_t(m_tables.size()));
    for (const CSQLExchangeTableInfo& table : std::as_const(m_tables)) {
        WriteText(*m_file, table.name);
        m_file->WriteInt(int32_t(table.columns.size()));
        for (const CSQLExchangeColumn& column : table.columns) {
            WriteText(*m_file, column.name);
            m_file->WriteByte(column.numeric ? 1 : 0);
        }
        WriteInt64(*m_file, table.rows);
    }
    // Only when Close and the rename both succeed does the package appear under its own name.
    const bool closed = m_file->Close();
    m_file.reset();
    const QString part = m_path + QStringLiteral(".part");
    if (!closed || std::rename(QFile::encodeName(part).constData(),
                               QFile::encodeName(m_path).constData()) != 0) {
        // On failure the .part file is removed, and nothing takes the package's name.
        QFile::remove(part);
        ReleasePart();
        return FailWith(error, CannotWrite() + u'\n' + m_path);
    }
    // The descriptor is closed only after the rename, so the in-use mark covers the file until it
    // has its final name.
    ReleasePart();
    return true;
}

void CSQLExchangePackageWriter::ReleasePart() {
    if (m_partLock >= 0)
        ::close(m_partLock);
    m_partLock = -1;
}

void CSQLExchangePackageWriter::Abandon() {
    // Jobs under way end before their file goes.
    for (auto& job : m_chunks)
        if (job.valid())
            job.wait();
    m_chunks.clear();
    m_raw = QByteArray();
    m_chunkFailed = false;
    if (!m_file)
        return;
    m_file->Close();
    m_file.reset();
    // A package already renamed by Finish has no m_file left, so it is not removed here.
    QFile::remove(m_path + QStringLiteral(".part"));
    ReleasePart();
    m_inTable = false;
}

// --- reader ------------------------------------------------------------------------

QString ExchangePackageDamagedText() {
    return Tr(QStringLiteral("Пакет обмена поврежден"), QStringLiteral("msgExchangeDamaged")) +
           u'\n' +
           Tr(QStringLiteral("Попросите организацию, приславшую пакет, выгрузить его и прислать "
                             "заново."),
              QStringLiteral("msgExchangeSendAgain"));
}

CSQLExchangePackageReader::CSQLExchangePackageReader() = default;
CSQLExchangePackageReader::~CSQLExchangePackageReader() = default;

bool CSQLExchangePackageReader::Open(const QString& path, QString* error) {
    // Every field is reset, so after a failed Open BeginTable refuses every table.
    m_version = 0;
    m_attributes.clear();
    m_tables.clear();
    m_current = nullptr;
    m_file = std::make_unique<CIndexedFile>();
    // A package cut short (copied or downloaded in part) has lost the mark
    // at its end and reads like any other file: the user hears of both.
    const QString notPackage =
        Tr(QStringLiteral("Файл не является пакетом обмена данными"),
           QStringLiteral("msgExchangeNotPackage")) +
        u'\n' + path + u'\n' +
        Tr(QStringLiteral("Выберите файл пакета, который прислала организация. Если выбран "
                          "именно он, файл поврежден или скопирован не полностью: попросите "
                          "организацию прислать пакет заново."),
           QStringLiteral("msgExchangeNotPackageWhat"));
    if (!m_file->Open(QFile::encodeName(path).toStdString(), CIndexedFile::modeRead)) {
        const CIndexedFile::Error why = m_file->LastError();
        m_file.reset();
        if (why == CIndexedFile::Error::CannotOpen)
            return FailWith(error, Tr(QStringLiteral("Не удалось открыть файл пакета обмена"),
                                      QStringLiteral("msgExchangeCannotOpen")) +
                                       u'\n' + path);
        // Only a file without the mark at its end is something else; a
        // package whose index or parts cannot be read is a damaged package.
        if (why == CIndexedFile::Error::BadDirectory || why == CIndexedFile::Error::BadPart)
            return FailWith(error, Damaged());
        return FailWith(error, notPackage);
    }
    int32_t version = 0;
    // A missing or unreadable version part, or a version below 1, means the file is not a package.
    if (!m_file->SeekToPart(kVersionPart) || m_file->ReadInt(version) != 4 || version < 1) {
        m_file.reset();
        return FailWith(error, notPackage);
    }
    // The checksum is verified after the version is read, so a file that is not a package is
    // reported as such rather than as damaged.
    if (!m_file->VerifyChecksum()) {
        m_file.reset();
        return FailWith(error, Damaged());
    }
    // A newer format is refused before its header is read, since its layout may differ.
    if (version > kExchangePackageVersion) {
        m_file.reset();
        return FailWith(error,
                        Tr(QStringLiteral("Пакет обмена записан более новой версией программы "
                                          "(формат {version}). Обновите программу."),
                           QStringLiteral("msgExchangeNewerFormat"))
                            .replace(QStringLiteral("{version}"), QString::number(version)));
    }
    m_version = version;

    bool ok = m_file->SeekToPart(kHeaderPart);
    int32_t count = 0;
    ok = ok && m_file->ReadInt(count) == 4 && count >= 0;
    for (int32_t i = 0; ok && i < count; ++i) {
        QString name, value;
        ok = ReadText(*m_file, name) && ReadText(*m_file, value);
        m_attributes.insert(name, value);
    }
    ok = ok && m_file->ReadInt(count) == 4 && count >= 0;
    // Table and column names travel in the package and end up in
    // statements: only plain identifiers are accepted.
    for (int32_t i = 0; ok && i < count; ++i) {
        CSQLExchangeTableInfo table;
        int32_t columns = 0;
        ok = ReadText(*m_file, table.name) && IsSQLIdentifier(table.name) &&
             m_file->ReadInt(columns) == 4 && columns > 0 &&
             uint64_t(columns) <= m_file->PartBytesLeft() / 5;
        for (int32_t c = 0; ok && c < columns; ++c) {
            CSQLExchangeColumn column;
            uint8_t numeric = 0;
            ok = ReadText(*m_file, column.name) && IsSQLIdentifier(column.name) &&
                 m_file->ReadByte(numeric) == 1;
            column.numeric = numeric != 0;
            table.columns.append(column);
        }
        ok = ok && ReadInt64(*m_file, table.rows) && table.rows >= 0 &&
             m_file->Directory().count(PartName(table.name)) == 1 && !FindTable(table.name);
        m_tables.append(table);
    }
    // Bytes left over after the listed tables also count as damage; a failed Open drops the file,
    // tables and attributes.
    if (!ok || m_file->PartBytesLeft() != 0) {
        m_file.reset();
        m_tables.clear();
        m_attributes.clear();
        return FailWith(error, Damaged());
    }
    return true;
}

// Compares regardless of case, so BeginTable("Clients") finds a table written as "clients".
const CSQLExchangeTableInfo* CSQLExchangePackageReader::FindTable(const QString& name) const {
    for (const CSQLExchangeTableInfo& table : m_tables)
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

bool CSQLExchangePackageReader::BeginTable(const QString& name, QString* error) {
    m_current = FindTable(name);
    m_read = 0;
    m_damaged = false;
    // An unknown table and a part that cannot be reached are both reported as damage.
    if (!m_file || !m_current || !m_file->SeekToPart(PartName(m_current->name))) {
        m_current = nullptr;
        return FailWith(error, Damaged());
    }
    return true;
}

bool CSQLExchangePackageReader::ReadRow(CSQLExchangeRow& row) {
    // Reading stops after exactly the header's row count; later calls answer false without
    // reading.
    if (!m_current || m_damaged || m_read >= m_current->rows)
        return false;
    const qsizetype columns = m_current->columns.size();
    row.resize(columns);
    // A non-null empty array, so an empty value stays distinct from NULL in the row.
    static const QByteArray empty("", 0);
    for (qsizetype i = 0; i < columns; ++i) {
        uint8_t tag = 0;
        if (m_file->ReadByte(tag) != 1 || tag > kValue) {
            m_damaged = true;
            return false;
        }
        if (tag == kNullValue) {
            row[i] = QByteArray();
            continue;
        }
        int32_t length = 0;
        if (m_file->ReadInt(length) != 4 || length < 0 ||
            uint64_t(length) > m_file->PartBytesLeft()) {
            m_damaged = true;
            return false;
        }
        if (length == 0) {
            row[i] = empty;
            continue;
        }
        row[i].resize(length);
        if (m_file->ReadRaw(row[i].data(), size_t(length)) != size_t(length)) {
            m_damaged = true;
            return false;
        }
    }
    ++m_read;
    return true;
}

bool CSQLExchangePackageReader::EndTable(QString* error) {
    // The table is whole only when every row was read, no field was damaged, the part has no
    // trailing bytes and the file reports no error; ending a table early therefore counts as
    // damage.
    const bool whole = m_current && !m_damaged && m_read == m_current->rows &&
                       m_file->PartBytesLeft() == 0 &&
                       m_file->LastError() == CIndexedFile::Error::None;
    m_current = nullptr;
    return whole || FailWith(error, Damaged());
}
