/*
 * Tests parts written whole with WriteStoredPart or WriteBlocks against parts written through
 * SeekToPart and Write. Blocks are made beforehand with CompressBlocks. Each test writes through
 * CIndexedFile inside a scope, and Close finishes the file before it is reopened or compared. The
 * comparison is either by reading every part back with the directory's compression flags and the
 * file checksum, or byte for byte against a file from the usual writer. The last test takes
 * CompressBlocks' output apart header by header and checks each block against zlib's compress().
 */
#include "archive_writer.h"
#include "indexed_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <zlib.h>

// Parts written whole (their blocks compressed beforehand) read back like parts
// written through SeekToPart and Write.
class TestIndexedFileStored : public QObject {
    Q_OBJECT

    static QByteArray Noise(qsizetype size, unsigned seed) {
        // Bytes come in runs of 1000. Even runs (bytes 0-999, 2000-2999, …) repeat 'a' to 'g' and
        // compress well. Odd runs (1000-1999, …) come from the seeded generator and hardly
        // compress. So blocks of both kinds occur, and a seed gives the same bytes on each run.
        std::mt19937 gen(seed);
        QByteArray b(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            b[i] = (i / 1000) % 2 ? char(gen()) : char('a' + i % 7);
        return b;
    }

    static QByteArray ReadPart(CIndexedFile& file, const std::string& name) {
        // A missing part yields a marker that no expected content equals, so the comparison fails
        // and shows the name.
        if (!file.SeekToPart(name))
            return "<missing>";
        // Right after SeekToPart, PartBytesLeft is the whole part, so the buffer fits it. Resizing
        // to ReadRaw's count trims it if fewer bytes come back.
        QByteArray out(qsizetype(file.PartBytesLeft()), '\0');
        out.resize(qsizetype(file.ReadRaw(out.data(), size_t(out.size()))));
        return out;
    }

private slots:
    void storedPartsReadBack_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("level");
        // Level -1 is zlib's default level. The empty row checks that a zero-length part still
        // stores and reads back.
        QTest::newRow("empty") << 0 << -1;
        QTest::newRow("one byte") << 1 << 1;
        // A part of exactly kBlockSize bytes ends on a block boundary, so no short last block
        // follows.
        QTest::newRow("exactly one block") << CIndexedFile::kBlockSize << 6;
        // 5 * kBlockSize + 17 bytes make five full blocks and a sixth block of 17 bytes.
        QTest::newRow("many blocks, fast level") << 5 * CIndexedFile::kBlockSize + 17 << 1;
        QTest::newRow("many blocks, default level") << 200000 << -1;
    }

    void storedPartsReadBack() {
        QFETCH(int, size);
        QFETCH(int, level);
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.bin").toStdString();
        // Seeding with the size gives each row its own bytes.
        const QByteArray raw = Noise(size, unsigned(size));
        {
            CIndexedFile file;
            QVERIFY(file.Open(path, CIndexedFile::modeCreate));
            std::vector<unsigned char> blocks;
            QVERIFY(
                CIndexedFile::CompressBlocks(raw.constData(), size_t(raw.size()), blocks, level));
            // Mixed with parts written the usual way, before and after.
            QVERIFY(file.SeekToPart("a", true));
            file.Write("first", 5);
            // b is stored from the precompressed blocks and flagged compressed. c is stored as it
            // is and flagged uncompressed, as the directory checks below confirm.
            QVERIFY(file.WriteStoredPart("b", blocks.data(), blocks.size(), true));
            QVERIFY(file.WriteStoredPart("c", "plain", 5, false));
            QVERIFY(!file.WriteStoredPart("b", "again", 5, false)); // a name is stored once
            QVERIFY(file.SeekToPart("d", false));
            file.Write("last", 4);
            // Close must succeed inside the scope so the file is complete before it is opened for
            // reading below.
            QVERIFY(file.Close());
        }
        CIndexedFile file;
        QVERIFY(file.Open(path, CIndexedFile::modeRead));
        // The checksum must hold for a file that mixes stored parts with parts written through
        // Write.
        QVERIFY(file.VerifyChecksum());
        QCOMPARE(file.Directory().at("b").bCompressed, 1);
        QCOMPARE(file.Directory().at("c").bCompressed, 0);
        QCOMPARE(ReadPart(file, "a"), QByteArray("first"));
        // The stored blocks must inflate to exactly the raw bytes they were made from.
        QCOMPARE(ReadPart(file, "b"), raw);
        QCOMPARE(ReadPart(file, "c"), QByteArray("plain"));
        QCOMPARE(ReadPart(file, "d"), QByteArray("last"));
    }

    // At zlib's default level the blocks are the ones the part writer makes.
    void sameBytesAsThePartWriter() {
        QTemporaryDir dir;
        const QByteArray raw = Noise(100000, 7);
        const QString usual = dir.filePath("usual.bin"), whole = dir.filePath("whole.bin");
        // WriteWithIndexedFile writes p through the usual compressed part writer. The second file
        // stores the same bytes as blocks made at level -1.
        QVERIFY(WriteWithIndexedFile(usual, {{"p", raw, true}}));
        {
            CIndexedFile file;
            QVERIFY(file.Open(whole.toStdString(), CIndexedFile::modeCreate));
            std::vector<unsigned char> blocks;
            QVERIFY(CIndexedFile::CompressBlocks(raw.constData(), size_t(raw.size()), blocks, -1));
            QVERIFY(file.WriteStoredPart("p", blocks.data(), blocks.size(), true));
            QVERIFY(file.Close());
        }
        // Whole files, directory included, must match byte for byte.
        QCOMPARE(ReadBytes(whole), ReadBytes(usual));
    }

    // A part deflated elsewhere a piece of whole blocks at a time is byte for
    // byte the part the writer makes block by block; blocks are not appended
    // after raw bytes still waiting for their block, nor outside a compressed
    // part.
    void partInPiecesIsThePartWritersBytes() {
        QTemporaryDir dir;
        // Seven blocks and 123 bytes are cut into pieces of three blocks. Pieces start at 0, 3 and
        // 6 blocks, and the last holds one full block plus 123 bytes. So each piece but the last
        // ends where the writer's own blocks end.
        const QByteArray raw = Noise(7 * CIndexedFile::kBlockSize + 123, 5);
        const QString usual = dir.filePath("usual.bin"), pieces = dir.filePath("pieces.bin");
        QVERIFY(WriteWithIndexedFile(usual, {{"p", raw, true}, {"q", "tail", true}}));
        {
            CIndexedFile file;
            QVERIFY(file.Open(pieces.toStdString(), CIndexedFile::modeCreate));
            QVERIFY(!file.WriteBlocks("x", 1)); // no part yet
            QVERIFY(file.SeekToPart("p", true));
            const qsizetype piece = 3 * CIndexedFile::kBlockSize;
            for (qsizetype at = 0; at < raw.size(); at += piece) {
                const QByteArray part = raw.mid(at, piece);
                std::vector<unsigned char> blocks;
                QVERIFY(CIndexedFile::CompressBlocks(part.constData(), size_t(part.size()), blocks,
                                                     -1));
                // Each call appends one piece's blocks to the open compressed part p. Together
                // they must form the same part as raw bytes written through Write.
                QVERIFY(file.WriteBlocks(blocks.data(), blocks.size()));
            }
            QVERIFY(file.SeekToPart("q", true));
            // q's four bytes wait in the writer as raw bytes until their block is made, which is
            // why WriteBlocks is refused next.
            file.Write("tail", 4);
            QVERIFY(!file.WriteBlocks("x", 1)); // raw bytes wait for their block
            QVERIFY(file.Close());
        }
        // Both files hold p and q, so any difference in framing or directory shows here.
        QCOMPARE(ReadBytes(pieces), ReadBytes(usual));
    }

    // One deflate stream serves every block, yet each block stays the
    // stand-alone zlib stream compress() makes, so packages and backups read
    // wherever the block format is read.
    void everyBlockIsWhatCompressMakes() {
        const QByteArray raw = Noise(4 * CIndexedFile::kBlockSize + 999, 11);
        std::vector<unsigned char> blocks;
        QVERIFY(CIndexedFile::CompressBlocks(raw.constData(), size_t(raw.size()), blocks, -1));
        size_t at = 0;
        qsizetype rawAt = 0;
        int count = 0;
        while (at < blocks.size()) {
            // Each block starts with an 8-byte header, and the header must fit before it is read.
            QVERIFY(at + 8 <= blocks.size());
            const auto le32 = [&](size_t p) {
                return uint32_t(blocks[p]) | uint32_t(blocks[p + 1]) << 8 |
                       uint32_t(blocks[p + 2]) << 16 | uint32_t(blocks[p + 3]) << 24;
            };
            // The header holds the block's raw length and then its packed length, each a
            // little-endian 32-bit number.
            const uint32_t rawLength = le32(at), packedLength = le32(at + 4);
            const QByteArray chunk = raw.mid(rawAt, qsizetype(rawLength));
            // compressBound gives enough room for compress() at any input. compress() works at
            // zlib's default level, matching the -1 passed above.
            std::vector<unsigned char> expected(compressBound(uLong(rawLength)));
            uLongf expectedLength = uLongf(expected.size());
            QCOMPARE(compress(expected.data(), &expectedLength,
                              reinterpret_cast<const Bytef*>(chunk.constData()), uLong(rawLength)),
                     Z_OK);
            QCOMPARE(size_t(packedLength), size_t(expectedLength));
            // The packed bytes after the header must equal compress()'s output for the same raw
            // chunk.
            QVERIFY(std::equal(expected.begin(), expected.begin() + expectedLength,
                               blocks.begin() + qsizetype(at + 8)));
            at += 8 + packedLength;
            rawAt += rawLength;
            ++count;
        }
        QCOMPARE(rawAt, raw.size());
        // Four full blocks plus 999 bytes make five blocks, and the raw lengths together must
        // cover every input byte.
        QCOMPARE(count, 5);
    }
};

// Runs the test object without creating an application object.
QTEST_APPLESS_MAIN(TestIndexedFileStored)
#include "test_indexed_file_stored.moc"
