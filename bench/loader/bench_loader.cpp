// Loads a generated archive of visit rows through the loader with a callback
// that only consumes the statements, and measures it against the bare zlib
// decompression of the same parts.
//
//   bench_loader [rows] [archive path]

#include "brennock.h"
#include "indexed_file.h"

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the time elapsed since `since` as fractional seconds from the steady clock, so
// wall-clock adjustments do not skew timings.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Counts what the loader hands over and does nothing else: each statement's UTF-16 length is added
// up without running it, and progress steps are tallied.
class ConsumingCallback final : public CBrennock_Callback {
public:
    long long statements = 0;
    long long characters = 0;
    long long steps = 0;
    void Message(const char16_t*, int) override {}
    const char16_t* Translate(const char16_t* text) override { return text; }
    void SetProgressRange(int, int) override {}
    void StepProgress(const char16_t*) override { ++steps; }
    bool Execute(const char16_t* sql) override {
        ++statements;
        characters += std::char_traits<char16_t>::length(sql);
        return true;
    }
};

// Writes one field as its kind followed by its text.
void Value(CIndexedFile& file, int kind, const std::string& text) {
    file.WriteInt(kind);
    file.WriteString(text);
}

// A version-101 archive shaped like the old daily visit rows.
bool WriteArchive(const std::string& path, int rows) {
    // The archive's parts are written in order: the version part, then the `Backup` part with the
    // table name, its DDL and the rows.
    CIndexedFile file;
    if (!file.Open(path, CIndexedFile::modeCreate))
        return false;
    file.SeekToPart("Backup.Version");
    file.WriteInt(101);
    file.SeekToPart("Backup", true);
    file.WriteInt(1);
    file.WriteText("dailyvisits");
    file.WriteText("CREATE TABLE `dailyvisits` (`ROWID` int NOT NULL, `nDailyReportID` int, "
                   "`cClientCode` varchar(40), `dDate` date, `nSyringes` int, `nNeedles` int, "
                   "`nCondoms` int, `nBooklets` int, `fSum` decimal(10,2), `cNote` text, "
                   "PRIMARY KEY (`ROWID`))");
    file.WriteInt(rows);
    file.WriteInt(rows);
    // Matches the ten `Value` calls written for each row below.
    file.WriteInt(10);
    const char* letters =
        "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB"; // А..Л in code page 1251
    char code[16], date[16], sum[16];
    for (int i = 0; i < rows; ++i) {
        // For example, i = 13 picks letters[1], letters[1] and letters[0], then 14, 73 and 'M'.
        // The letter triple repeats every 1728 rows. The result is at most eight bytes, so it fits
        // in `code`.
        std::snprintf(code, sizeof code, "%c%c%c%02d%02d%c", letters[i % 12],
                      letters[(i / 12) % 12], letters[(i / 144) % 12], 1 + i % 28, 60 + i % 40,
                      i % 2 ? 'M' : 'F');
        // For example, i = 13 gives "2008-02-14".
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 5 + i % 10, 1 + i % 12, 1 + i % 28);
        // For example, i = 13 gives "13.13".
        std::snprintf(sum, sizeof sum, "%d.%02d", i % 500, i % 100);
        Value(file, 2, std::to_string(i + 1));
        // Forty consecutive rows share one value: rows 0 to 39 give 1, and rows 40 to 79 give 2.
        Value(file, 2, std::to_string(1 + i / 40));
        Value(file, 1, code);
        Value(file, 1, date);
        Value(file, 2, std::to_string(i % 20));
        Value(file, 2, std::to_string(i % 15));
        Value(file, 2, std::to_string(i % 7));
        Value(file, 2, std::to_string(i % 3));
        Value(file, 2, sum);
        // Only every ninth row, starting with the first, carries a note. The others write kind 0
        // with an empty string.
        if (i % 9 == 0)
            Value(file, 1,
                  "\xEF\xEE\xE2\xF2\xEE\xF0\xED\xFB\xE9 \xE2\xE8\xE7\xE8\xF2 'O\\K'"); // повторный
                                                                                       // визит
        else
            Value(file, 0, "");
    }
    // A failed close makes the whole write count as failed.
    return file.Close();
}

// The compressed parts read from disk and inflated block by block, nothing else.
double RawInflate(const std::string& path, long long& inflated) {
    // The offset and stored length of each compressed part. They are read up front so the
    // directory lookup stays outside the timed span.
    std::vector<std::pair<int64_t, int64_t>> parts;
    {
        CIndexedFile file;
        if (!file.Open(path, CIndexedFile::modeRead))
            return -1;
        for (const auto& [name, info] : file.Directory())
            if (info.bCompressed)
                parts.emplace_back(info.nOffset, info.nLength);
    }
    const auto start = Clock::now();
    inflated = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> stored, raw(CIndexedFile::kBlockSize);
    for (const auto& [offset, length] : parts) {
        stored.resize(size_t(length));
        fseeko(f, offset, SEEK_SET);
        if (std::fread(stored.data(), 1, stored.size(), f) != stored.size())
            return -1;
        // Each block starts with an 8-byte header: the raw length, then the packed length, both
        // read as native 32-bit integers. Trailing bytes shorter than a header are ignored.
        for (size_t at = 0; at + 8 <= stored.size();) {
            uint32_t rawLength, packedLength;
            std::memcpy(&rawLength, &stored[at], 4);
            std::memcpy(&packedLength, &stored[at + 4], 4);
            // On entry this is the capacity given to uncompress. On return it holds the bytes
            // actually inflated.
            uLongf done = rawLength;
            if (uncompress(raw.data(), &done, &stored[at + 8], packedLength) != Z_OK)
                return -1;
            inflated += static_cast<long long>(done);
            at += 8 + packedLength;
        }
    }
    std::fclose(f);
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    // If the first argument is not a number, atoi yields 0 rows.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::string path =
        argc > 2 ? argv[2] : "/tmp/bench-loader-" + std::to_string(getpid()) + ".bkz";

    auto start = Clock::now();
    if (!WriteArchive(path, rows)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const double writeSeconds = Seconds(start);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    fseeko(f, 0, SEEK_END);
    const long long archiveBytes = ftello(f);
    std::fclose(f);

    // Each byte becomes one char16_t, which keeps ASCII paths unchanged.
    const std::u16string path16(path.begin(), path.end());
    // Starts above any realistic time, so the first run always sets the minimum.
    double best = 1e9, bestRaw = 1e9;
    long long inflated = 0;
    ConsumingCallback consumed;
    for (int run = 0; run < 3; ++run) {
        // A fresh callback per run starts its counters at zero. `consumed` then reports the counts
        // of the last single run, not a sum.
        ConsumingCallback callback;
        CBrennock loader(path16.c_str(), &callback);
        start = Clock::now();
        if (!loader.Process()) {
            std::fprintf(stderr, "the load failed\n");
            return 1;
        }
        best = std::min(best, Seconds(start));
        consumed = callback;
        // The bare inflation runs right after each load, so both are measured under similar cache
        // conditions.
        const double raw = RawInflate(path, inflated);
        if (raw < 0) {
            std::fprintf(stderr, "raw inflate failed\n");
            return 1;
        }
        bestRaw = std::min(bestRaw, raw);
    }
    // The archive is deleted even when its path was given on the command line.
    std::remove(path.c_str());

    std::printf("rows                  %d\n", rows);
    std::printf("archive               %.1f MB (written in %.2f s)\n", archiveBytes / 1e6,
                writeSeconds);
    std::printf("inflated parts        %.1f MB\n", inflated / 1e6);
    std::printf("statements            %lld (%.1f M UTF-16 characters), %lld progress steps\n",
                consumed.statements, consumed.characters / 1e6, consumed.steps);
    std::printf("loader (best of 3)    %.3f s  %.2f M rows/s\n", best, rows / best / 1e6);
    std::printf("raw zlib (best of 3)  %.3f s  %.1f MB/s\n", bestRaw, inflated / bestRaw / 1e6);
    // A value above 1 means the loader took longer than inflating the same parts alone.
    std::printf("ratio loader / zlib   %.2f\n", best / bestRaw);
    return 0;
}
