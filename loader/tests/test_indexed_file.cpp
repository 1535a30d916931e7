/*
 * Checks CIndexedFile, a container of named parts with a directory and a 128-byte trailer at the
 * end, against archives that HandBuiltArchive builds byte by byte. Round trips compare the
 * writer's output with the hand-built bytes and read every part back, both plain and compressed
 * into blocks. Other tests pin the trailer and directory layout and keep reads inside the current
 * part. The malformed tests change one field at an offset taken from ArchiveLayout and check which
 * error Open, or a later SeekToPart, reports.
 */
#include "archive_writer.h"
#include "indexed_file.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <random>

using Mutation = std::function<void(QByteArray&, const ArchiveLayout&)>;
// Registered so that QTest columns and QFETCH can carry the mutation function and the error enum.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(CIndexedFile::Error)

namespace {

// Spans of 1000 bytes alternate. Even spans repeat 'a' to 'g' and odd spans come from a generator
// seeded with seed, so the same seed always gives the same bytes.
QByteArray Noise(qsizetype size, unsigned seed) {
    // Half random, half repetitive: blocks that compress and blocks that do not.
    std::mt19937 gen(seed);
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = (i / 1000) % 2 ? char(gen()) : char('a' + i % 7);
    return b;
}

// Reads in 5000-byte pieces, far smaller than a block, so one part needs many calls and crosses
// block edges. It stops at the first call that returns 0.
QByteArray ReadWholePart(CIndexedFile& file) {
    QByteArray out;
    char buffer[5000];
    size_t n;
    while ((n = file.ReadRaw(buffer, sizeof buffer)) > 0)
        out.append(buffer, qsizetype(n));
    return out;
}

// Walks a compressed part block by block. Each block has an 8-byte header whose second 32-bit
// field is the packed length, so the next block starts 8 + packed bytes later.
int CountBlocks(const QByteArray& archive, qint64 offset, qint64 length) {
    int blocks = 0;
    for (qint64 at = offset; at < offset + length; ++blocks)
        at += 8 + GetLE32(archive, at + 4);
    return blocks;
}

} // namespace

class TestIndexedFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void checksum() {
        // A fixed expected value for three bytes. The chained call passes the checksum of the
        // first 40000 bytes as the start value for the remaining 30000 and must equal the checksum
        // of the whole buffer.
        QCOMPARE(CIndexedFile::Checksum("abc", 3), 0xCADBBE3Du);
        QCOMPARE(HandChecksum("abc"), 0xCADBBE3Du);
        const QByteArray data = Noise(70000, 1);
        const uint32_t chained = CIndexedFile::Checksum(
            data.constData() + 40000, 30000, CIndexedFile::Checksum(data.constData(), 40000));
        QCOMPARE(chained, HandChecksum(data));
    }

    void roundTrip_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<int>("blocks");
        for (bool compressed : {false, true})
            for (int size : {0, 1, 32767, 32768, 32769, 100000}) {
                // A compressed part holds (size + 0x7FFF) / 0x8000 blocks: 32768 bytes give 1,
                // 32769 give 2, 100000 give 4 and an empty part none. Plain parts are not split,
                // so they get 0.
                const int blocks = compressed ? (size + 0x7FFF) / 0x8000 : 0;
                QTest::addRow("%s %d", compressed ? "compressed" : "plain", size)
                    << size << compressed << blocks;
            }
    }

    // The writer's file equals the hand-built one byte for byte, and both read back.
    void roundTrip() {
        QFETCH(int, size);
        QFETCH(bool, compressed);
        QFETCH(int, blocks);
        const QByteArray content = Noise(size, unsigned(size));
        // The part after data checks that reading data stops at its own end.
        const QList<TestPart> parts = {{"data", content, compressed},
                                       {"after", "tail", compressed}};
        ArchiveLayout layout;
        const QByteArray expected = HandBuiltArchive(parts, &layout);
        if (compressed)
            QCOMPARE(CountBlocks(expected, layout.partOffsets["data"], layout.partLengths["data"]),
                     blocks);

        const QString written = Path("written.bkz");
        QVERIFY(WriteWithIndexedFile(written, parts));
        // The writer must produce exactly the hand-built bytes, not merely something that reads
        // back.
        QCOMPARE(ReadBytes(written), expected);

        const QString handMade = Path("hand.bkz");
        QVERIFY(WriteBytes(handMade, expected));
        CIndexedFile file;
        QVERIFY(file.Open(handMade.toStdString(), CIndexedFile::modeRead));
        QVERIFY(file.VerifyChecksum());
        // Parts are found by name in any order, independent of where they are stored.
        QVERIFY(file.SeekToPart("data"));
        QCOMPARE(ReadWholePart(file), content);
        QVERIFY(file.SeekToPart("after"));
        QCOMPARE(ReadWholePart(file), QByteArray("tail"));
        QVERIFY(file.SeekToPart("data")); // parts can be visited again
        QCOMPARE(ReadWholePart(file).size(), content.size());
    }

    // Stored bytes keep the order of writing; the directory is sorted by name.
    void layoutOfWrittenFile() {
        const QString path = Path("layout.bkz");
        {
            CIndexedFile file;
            QVERIFY(file.Open(path.toStdString(), CIndexedFile::modeCreate));
            // Written in the order b, a, c. In create mode SeekToPart starts a new part and
            // WriteText fills it.
            for (const char* name : {"b", "a", "c"}) {
                QVERIFY(file.SeekToPart(name));
                file.WriteText(name);
            }
            QVERIFY(!file.SeekToPart("a")); // a name occurs once
            QVERIFY(file.Close());
        }
        const QByteArray bytes = ReadBytes(path);
        // Each part holds String8 of a one-letter name, which is 5 bytes, so the data fills the
        // first 15 bytes and the directory starts at 15.
        QCOMPARE(bytes.left(15), String8("b") + String8("a") + String8("c"));
        const qint64 trailer = bytes.size() - 128;
        // Trailer fields checked below: the signature with its NUL in bytes 0 to 17, zeros up to
        // 31, the entry size 104 at 32, the 64-bit directory offset at 40, the part count at 48,
        // the checksum of all bytes before the trailer at 52 and the marker 202 at 56.
        QCOMPARE(bytes.mid(trailer, 18), QByteArray("IndexedFile V.2.2\0", 18));
        QCOMPARE(bytes.mid(trailer + 18, 14), QByteArray(14, '\0'));
        QCOMPARE(GetLE32(bytes, trailer + 32), 104u);
        QCOMPARE(GetLE64(bytes, trailer + 40), 15u);
        QCOMPARE(GetLE32(bytes, trailer + 48), 3u);
        QCOMPARE(GetLE32(bytes, trailer + 52), HandChecksum(bytes.left(trailer)));
        QCOMPARE(GetLE32(bytes, trailer + 56), 202u);
        qint64 at = 15;
        // Entries are sorted by name but keep the offsets of the stored bytes: a at 5, b at 0, c
        // at 10.
        const QList<QPair<QByteArray, int>> expected = {{"a", 5}, {"b", 0}, {"c", 10}};
        // Each entry is the String8 name followed by 104 bytes: a 64-bit zero, the 64-bit offset,
        // the 64-bit length, a 32-bit zero and 76 zero bytes.
        for (const auto& [name, offset] : expected) {
            QCOMPARE(bytes.mid(at, 5), String8(name));
            QCOMPARE(GetLE64(bytes, at + 5), 0u);
            QCOMPARE(GetLE64(bytes, at + 5 + 8), quint64(offset));
            QCOMPARE(GetLE64(bytes, at + 5 + 16), 5u);
            QCOMPARE(GetLE32(bytes, at + 5 + 24), 0u);
            QCOMPARE(bytes.mid(at + 5 + 28, 76), QByteArray(76, '\0'));
            at += 5 + 104;
        }
        // Three entries of 5 + 104 = 109 bytes each, starting at 15, end at 342, exactly where the
        // trailer begins.
        QCOMPARE(at, trailer);
    }

    void readsStayInsideTheirPart() {
        const QString path = Path("bounds.bkz");
        // Part a has 2 bytes, too few for an int. Part b holds an int and a 7-byte string. Part s
        // is compressed, and its string length claims 1000 bytes when only 5 follow.
        QVERIFY(WriteBytes(path, HandBuiltArchive({{"a", "\x01\x02", false},
                                                   {"b", Int32(7) + String8("xyz"), false},
                                                   {"s", Int32(1000) + "short", true}})));
        CIndexedFile file;
        QVERIFY(file.Open(path.toStdString(), CIndexedFile::modeRead));
        // A name that is absent is not an error, so LastError stays None.
        QVERIFY(!file.SeekToPart("missing"));
        QVERIFY(file.LastError() == CIndexedFile::Error::None);

        QVERIFY(file.SeekToPart("a"));
        int32_t value = -5;
        // ReadInt returns the number of bytes it got. After a short read the value keeps its old
        // content.
        QCOMPARE(file.ReadInt(value), 2); // cut at the end of the part
        QCOMPARE(value, -5);
        QCOMPARE(file.ReadInt(value), 0);

        QVERIFY(file.SeekToPart("b"));
        QCOMPARE(file.ReadInt(value), 4);
        QCOMPARE(value, 7);
        QVERIFY(file.SeekToPart("b")); // the current part is not rewound
        std::string text;
        // 7 bytes are consumed, the length field plus xyz, read from where the int ended.
        QCOMPARE(file.ReadString(text), 7);
        QCOMPARE(text, std::string("xyz"));

        QVERIFY(file.SeekToPart("s"));
        QCOMPARE(file.ReadString(text), 0); // the length runs past the part
    }

    void emptyArchive() {
        const QString path = Path("empty.bkz");
        QVERIFY(WriteWithIndexedFile(path, {}));
        // An archive without parts is only the 128-byte trailer.
        QCOMPARE(ReadBytes(path).size(), 128);
        CIndexedFile file;
        QVERIFY(file.Open(path.toStdString(), CIndexedFile::modeRead));
        QVERIFY(file.VerifyChecksum());
        QVERIFY(!file.SeekToPart("Backup"));
    }

    void malformed_data() {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<CIndexedFile::Error>("error");
        using E = CIndexedFile::Error;
        // Offset of the trailer in the archive as it stands when the mutation runs.
        const auto trailer = [](const QByteArray& a) { return a.size() - 128; };

        QTest::newRow("no file at all")
            << Mutation([](QByteArray& a, auto&) { a.clear(); }) << false << E::BadTrailer;
        // This leaves 127 bytes, one short of a trailer.
        QTest::newRow("truncated trailer")
            << Mutation([](QByteArray& a, auto&) { a.chop(a.size() - 127); }) << false
            << E::BadTrailer;
        QTest::newRow("trailer cut off the end")
            << Mutation([](QByteArray& a, auto&) { a.chop(1); }) << false << E::BadTrailer;
        QTest::newRow("wrong signature")
            << Mutation([=](QByteArray& a, auto&) { a[trailer(a) + 12] = '3'; }) << false
            << E::BadTrailer;
        QTest::newRow("wrong record size")
            << Mutation([=](QByteArray& a, auto&) { PutLE32(a, trailer(a) + 32, 105); }) << false
            << E::BadTrailer;
        QTest::newRow("wrong marker")
            << Mutation([=](QByteArray& a, auto&) { PutLE32(a, trailer(a) + 56, 201); }) << false
            << E::BadTrailer;
        QTest::newRow("directory past the end") << Mutation([=](QByteArray& a, auto&) {
            PutLE64(a, trailer(a) + 40, quint64(a.size()));
        }) << false << E::BadDirectory;
        QTest::newRow("negative directory offset")
            << Mutation([=](QByteArray& a, auto&) { PutLE64(a, trailer(a) + 40, ~0ull); }) << false
            << E::BadDirectory;
        // The base archive has two parts, so a count of 3 runs past the directory.
        QTest::newRow("too many parts")
            << Mutation([=](QByteArray& a, auto&) { PutLE32(a, trailer(a) + 48, 3); }) << false
            << E::BadDirectory;
        QTest::newRow("huge part count")
            << Mutation([=](QByteArray& a, auto&) { PutLE32(a, trailer(a) + 48, 0x7FFFFFFF); })
            << false << E::BadDirectory;
        QTest::newRow("negative part count")
            << Mutation([=](QByteArray& a, auto&) { PutLE32(a, trailer(a) + 48, 0xFFFFFFFF); })
            << false << E::BadDirectory;
        // Directory damage is found by Open itself, which then fails with BadDirectory.
        QTest::newRow("name past the directory")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE32(a, l.entryOffsets["z"], 1000);
               })
            << false << E::BadDirectory;
        QTest::newRow("negative name length")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE32(a, l.entryOffsets["a"], ~0u);
               })
            << false << E::BadDirectory;
        QTest::newRow("part starts in the directory")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE64(a, l.entryOffsets["a"] + 5 + 8, quint64(l.directoryOffset + 1));
               })
            << false << E::BadDirectory;
        QTest::newRow("part runs into the directory")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE64(a, l.entryOffsets["a"] + 5 + 16, quint64(l.directoryOffset + 1));
               })
            << false << E::BadDirectory;
        QTest::newRow("negative part length")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE64(a, l.entryOffsets["a"] + 5 + 16, ~0ull);
               })
            << false << E::BadDirectory;
        // Damage inside a block is not seen by Open. Only seeking to part z fails, with BadPart.
        // Offset 8 + 20 lies in the packed data of the first block.
        QTest::newRow("corrupt zlib data") << Mutation([](QByteArray& a, const ArchiveLayout& l) {
            a[l.partOffsets["z"] + 8 + 20] ^= 0x55;
        }) << true << E::BadPart;
        QTest::newRow("raw length larger than a block")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   // 0x8001 is one more than the largest raw length a block may have.
                   PutLE32(a, l.partOffsets["z"], 0x8001);
               })
            << true << E::BadPart;
        QTest::newRow("raw length disagrees with the data")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE32(a, l.partOffsets["z"], GetLE32(a, l.partOffsets["z"]) - 1);
               })
            << true << E::BadPart;
        QTest::newRow("packed length past the part")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   PutLE32(a, l.partOffsets["z"] + 4, 1 << 30);
               })
            << true << E::BadPart;
        QTest::newRow("block header cut by the part end")
            << Mutation([](QByteArray& a, const ArchiveLayout& l) {
                   // two bytes into the second block's header
                   const quint32 packed = GetLE32(a, l.partOffsets["z"] + 4);
                   PutLE64(a, l.entryOffsets["z"] + 5 + 16, 8 + packed + 2);
               })
            << true << E::BadPart;
    }

    // Every damaged archive gives its error; none crashes or reads outside the file.
    void malformed() {
        QFETCH(Mutation, mutate);
        QFETCH(bool, opens);
        QFETCH(CIndexedFile::Error, error);
        ArchiveLayout layout;
        // Part a is plain: the int 5 followed by text. Part z holds 40000 noise bytes compressed
        // into two blocks of 32768 and 7232 raw bytes.
        QByteArray archive = HandBuiltArchive(
            {{"a", Int32(5) + "plain", false}, {"z", Noise(40000, 3), true}}, &layout);
        mutate(archive, layout);
        const QString path = Path("bad.bkz");
        QVERIFY(WriteBytes(path, archive));
        CIndexedFile file;
        QCOMPARE(file.Open(path.toStdString(), CIndexedFile::modeRead), opens);
        if (opens) {
            // Part z is sought both before and after the sound part, so the error compared at the
            // end comes from the last failing seek.
            QVERIFY(!file.SeekToPart("z"));
            QVERIFY(file.SeekToPart("a")); // the sound part still reads
            int32_t v = 0;
            QCOMPARE(file.ReadInt(v), 4);
            QCOMPARE(v, 5);
            QVERIFY(!file.SeekToPart("z"));
        }
        QCOMPARE(file.LastError(), error);
    }

    // A changed byte inside a part is no reason to refuse opening; only the checksum tells.
    void changedByteShowsInChecksum() {
        ArchiveLayout layout;
        QByteArray archive = HandBuiltArchive({{"a", "plain text", false}}, &layout);
        // Part a is stored from the first byte of the file, so index 2 is the third character of
        // "plain text".
        archive[2] = 'X';
        const QString path = Path("changed.bkz");
        QVERIFY(WriteBytes(path, archive));
        CIndexedFile file;
        QVERIFY(file.Open(path.toStdString(), CIndexedFile::modeRead));
        QVERIFY(file.SeekToPart("a"));
        QVERIFY(!file.VerifyChecksum());
        QCOMPARE(ReadWholePart(file), QByteArray("plXin text")); // position kept across the check
    }
};

QTEST_GUILESS_MAIN(TestIndexedFile)
#include "test_indexed_file.moc"
