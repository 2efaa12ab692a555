/*
 * Tests reading and writing of AppleDouble sidecars, the resource forks inside them, and the
 * character code and Mac Roman conversions they rely on. Builder functions turn a shared resource
 * list into byte images, which are either parsed directly or written beside a data file and read
 * back through the path-based calls. The damage tests copy a good image and spoil one part of it
 * per row. Two outcomes are kept apart: structural damage makes the whole sidecar or map read as
 * absent, while a bad data position loses just that resource. Slots that share the temporary
 * folder use different file names, so their sidecars do not mix.
 */
#include "framework/AppleDouble.h"
#include "framework/FourCharCode.h"
#include "framework/MacRoman.h"
#include "framework/PlatformUtilities.h"
#include "framework/ResourceMap.h"
#include "support/AppleDoubleBuilder.h"

#include <QtTest>

namespace {

constexpr quint32 kText = fourCharCode("TEXT");
constexpr quint32 kAbcd = fourCharCode("ABCD");
constexpr quint32 kVsrt = fourCharCode("VSRT");
constexpr quint32 kNotes = fourCharCode("VpNt");
constexpr quint32 kString = fourCharCode("STR ");

// Each entry gives type, ID, name and data. The kVsrt entries are interleaved with other types so
// that reading back must group them, and the last one has no data. Names are raw Mac Roman bytes.
// The literal after \x07 is split because the C of "Channel" would otherwise be read as a further
// hex digit.
const QList<SidecarResource> kLegacyResources = {
    {kVsrt, 0, {}, QByteArray("view state")},
    {kNotes, 0, "Notes", QByteArray("line one\rline two")},
    {kVsrt, 1, {}, QByteArray::fromHex("000102")},
    {kString, 1099, "Volts \xB5V", QByteArray("\x07" "Channel")},
    {kVsrt, 1001, {}, QByteArray()},
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncating matters because data rows reuse one path: a shorter sidecar must not keep the
    // tail of the previous one. A short or failed write gives false, as write() returns the byte
    // count or -1.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void set16(QByteArray& bytes, qsizetype at, quint16 value)
{
    // The value's type fixes how many bytes are written, here two. data() detaches the array, so
    // editing a copy leaves the good image unchanged. The caller must keep the whole field inside
    // the array.
    qToBigEndian(value, bytes.data() + at);
}

void set32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

quint32 get32(const QByteArray& bytes, qsizetype at)
{
    // Reads four bytes with no range check, so it is meant for intact images, where the result
    // locates the next structure.
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 get16(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, so paired slots must keep
// matching names and column types.
class TestAppleDouble : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fourCharCodesConvertBothWays();
    void decodesMacRoman_data();
    void decodesMacRoman();
    void sidecarLiesBesideTheFile();
    void fileTypeComesFromSidecar_data();
    void fileTypeComesFromSidecar();
    void missingFileGivesNotFound();
    void damagedSidecarReadsAsNone_data();
    void damagedSidecarReadsAsNone();
    void resourceMapReadsBack();
    void resourceForkComesFromSidecar();
    void emptyForkIsPresentWithoutTypes();
    void structuralDamageReadsAsAbsent_data();
    void structuralDamageReadsAsAbsent();
    void dataOutsideDataAreaIsMissing_data();
    void dataOutsideDataAreaIsMissing();
    void typeAndCreatorAreWritten_data();
    void typeAndCreatorAreWritten();

private:
    // Shared by the slots that need files on disk; removed with its contents when the test object
    // is destroyed.
    QTemporaryDir m_folder;
};

void TestAppleDouble::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, which could not write their files
    // without the folder.
    QVERIFY(m_folder.isValid());
}

void TestAppleDouble::fourCharCodesConvertBothWays()
{
    // The first character lands in the highest byte: T, E, X, T are 0x54, 0x45, 0x58, 0x54.
    QCOMPARE(kText, 0x54455854u);
    QCOMPARE(fourCharCodeFromString("TEXT"), 0x54455854u);
    QCOMPARE(fourCharCodeToString(0x54455854u), QString("TEXT"));
    QCOMPARE(fourCharCodeToString(kString), QString("STR "));
    // Short strings are filled with zero bytes on the right and long ones cut after four
    // characters.
    QCOMPARE(fourCharCodeFromString("ab"), 0x61620000u);
    QCOMPARE(fourCharCodeFromString("VSRTxyz"), kVsrt);
}

void TestAppleDouble::decodesMacRoman_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Carriage return stays as it is and is not turned into a line feed.
    QTest::newRow("ascii and control") << QByteArray("Notes\r\t1") << QString("Notes\r\t1");
    QTest::newRow("first high byte") << QByteArray("\x80") << QString(QChar(0x00C4));
    QTest::newRow("micro") << QByteArray("\xB5" "V") << QString(QChar(0x00B5)) + "V";
    QTest::newRow("ohm and pi") << QByteArray("\xBD\xB9") << QString(QChar(0x03A9)) + QChar(0x03C0);
    QTest::newRow("no-break space") << QByteArray("\xCA") << QString(QChar(0x00A0));
    QTest::newRow("euro") << QByteArray("\xDB") << QString(QChar(0x20AC));
    QTest::newRow("apple logo") << QByteArray("\xF0") << QString(QChar(0xF8FF));
    QTest::newRow("last high byte") << QByteArray("\xFF") << QString(QChar(0x02C7));
    // The explicit length of 3 is needed, as the array would otherwise end at the NUL.
    QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString(QChar('a')) + QChar(0) + QChar('b');
}

void TestAppleDouble::decodesMacRoman()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeMacRoman(bytes), text);
}

void TestAppleDouble::sidecarLiesBesideTheFile()
{
    QCOMPARE(AppleDouble::sidecarPath("/data/run 1/cell.dat"), QString("/data/run 1/._cell.dat"));
    // A path ending in a slash names no file, so there is no sidecar path either.
    QCOMPARE(AppleDouble::sidecarPath("/data/"), QString());
}

void TestAppleDouble::fileTypeComesFromSidecar_data()
{
    QTest::addColumn<QByteArray>("sidecar");

    QTest::newRow("version 2") << buildAppleDouble(kText, kAbcd);
    QTest::newRow("version 1") << buildAppleDouble(kText, kAbcd, {}, 0x00010000);
    QTest::newRow("macOS extended Finder info") << buildAppleDouble(kText, kAbcd, {}, 0x00020000, 3810);
    QTest::newRow("with resource fork") << buildAppleDouble(kText, kAbcd, kLegacyResources);
}

void TestAppleDouble::fileTypeComesFromSidecar()
{
    QFETCH(QByteArray, sidecar);
    const QString path = m_folder.filePath("typed.txt");
    QVERIFY(writeBytes(path, "content"));
    QVERIFY(writeBytes(AppleDouble::sidecarPath(path), sidecar));

    // 99 is a marker no case expects, so the comparison proves that the call really stored a type.
    unsigned int type = 99;
    QCOMPARE(GetFileTypeFromFileInfo(QFileInfo(path), type), 0);
    QCOMPARE(type, kText);
    const AppleDoubleInfo info = AppleDouble::readForFile(path);
    QVERIFY(info.valid);
    QCOMPARE(info.creator, kAbcd);

    FSSpec fileRecord;
    QCOMPARE(GetFSSpecFromFileInfo(QFileInfo(path), fileRecord), 0);
    QCOMPARE(fileRecord.path, QFileInfo(path).absoluteFilePath());

    // Without the sidecar the file still exists, so the status stays 0 and just the type falls
    // back to 0.
    QVERIFY(QFile::remove(AppleDouble::sidecarPath(path)));
    type = 99;
    QCOMPARE(GetFileTypeFromFileInfo(QFileInfo(path), type), 0);
    QCOMPARE(type, 0u);
}

void TestAppleDouble::missingFileGivesNotFound()
{
    const QString path = m_folder.filePath("missing.txt");
    QVERIFY(writeAppleDouble(path, kText, kAbcd));  // a stray sidecar changes nothing

    unsigned int type = 99;
    // -43 is the classic Mac OS "file not found" code. The type is reset to 0 even though the call
    // fails.
    QCOMPARE(GetFileTypeFromFileInfo(QFileInfo(path), type), -43);
    QCOMPARE(type, 0u);
    FSRef reference;
    QCOMPARE(GetFSRefFromFileInfo(QFileInfo(path), reference), -43);
    FSSpec fileRecord;
    QCOMPARE(GetFSSpecFromFileInfo(QFileInfo(path), fileRecord), -43);
}

void TestAppleDouble::damagedSidecarReadsAsNone_data()
{
    QTest::addColumn<QByteArray>("sidecar");

    // Offsets below follow the AppleDouble layout: magic at 0, version at 4, entry count at 24,
    // then 12-byte entries from 26 holding ID, offset (+4) and length (+8). Entry 0 is the Finder
    // info and entry 1 the resource fork.
    const QByteArray good = buildAppleDouble(kText, kAbcd, kLegacyResources);
    QByteArray bytes;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short header") << good.left(20);
    bytes = good;
    set32(bytes, 0, 0x00051600);  // AppleSingle
    QTest::newRow("wrong magic") << bytes;
    bytes = good;
    set32(bytes, 4, 0x00030000);
    QTest::newRow("wrong version") << bytes;
    bytes = good;
    // 5000 entries of 12 bytes would need 60000 bytes after the header.
    set16(bytes, 24, 5000);
    QTest::newRow("entry table longer than file") << bytes;
    bytes = good;
    // The fork does not start at 0, so a length equal to the whole file must run past its end.
    set32(bytes, 26 + 12 + 8, quint32(good.size()));  // fork length
    QTest::newRow("fork reaching past end") << bytes;
    bytes = good;
    // This also catches a sum that wraps in 32 bits: 0xFFFFFFF0 plus a length of 32 would give
    // 0x10, which looks valid.
    set32(bytes, 26 + 4, 0xFFFFFFF0u);  // Finder info offset
    QTest::newRow("offset past end") << bytes;
    bytes = good;
    // Type and creator take 4 bytes each, so 7 is one byte too few.
    set32(bytes, 26 + 8, 7);
    QTest::newRow("Finder info of 7 bytes") << bytes;
}

void TestAppleDouble::damagedSidecarReadsAsNone()
{
    QFETCH(QByteArray, sidecar);
    const QString path = m_folder.filePath("damaged.dat");
    QVERIFY(writeBytes(path, "content"));
    QVERIFY(writeBytes(AppleDouble::sidecarPath(path), sidecar));

    unsigned int type = 99;
    // Damage is not an error to the caller: the file exists, so the status is 0. The sidecar is
    // taken whole or not at all, so the fork is gone even in rows that spoil just the Finder info.
    QCOMPARE(GetFileTypeFromFileInfo(QFileInfo(path), type), 0);
    QCOMPARE(type, 0u);
    const AppleDoubleInfo info = AppleDouble::readForFile(path);
    QVERIFY(!info.valid);
    QVERIFY(!info.hasResourceFork);
    QVERIFY(info.resourceFork.isEmpty());
    QVERIFY(!ResourceMap::forFile(path).isPresent());
}

void TestAppleDouble::resourceMapReadsBack()
{
    const ResourceMap map = ResourceMap::fromBytes(buildResourceFork(kLegacyResources));
    QVERIFY(map.isPresent());
    // Types come in order of first appearance, with the three scattered kVsrt entries gathered
    // under one type.
    QCOMPARE(map.types(), QList<quint32>({kVsrt, kNotes, kString}));
    QCOMPARE(map.ids(kVsrt), QList<qint16>({0, 1, 1001}));
    QCOMPARE(map.count(kVsrt), 3);
    QCOMPARE(map.count(kNotes), 1);
    QCOMPARE(map.count(fourCharCode("vers")), 0);
    QVERIFY(map.contains(kVsrt, 1001));
    QVERIFY(!map.contains(kVsrt, 2));
    QVERIFY(!map.contains(kNotes, 1));

    QCOMPARE(map.data(kVsrt, 0), QByteArray("view state"));
    QCOMPARE(map.data(kVsrt, 1), QByteArray::fromHex("000102"));
    // An empty resource and a missing one, such as ID 5 below, both give empty data; contains()
    // tells them apart.
    QCOMPARE(map.data(kVsrt, 1001), QByteArray());
    QCOMPARE(map.data(kNotes, 0), QByteArray("line one\rline two"));
    QCOMPARE(map.data(kString, 1099), QByteArray("\x07" "Channel"));
    QCOMPARE(map.data(kVsrt, 5), QByteArray());

    QCOMPARE(map.name(kNotes, 0), QString("Notes"));
    // rawName() keeps the stored bytes, while name() decodes them, turning 0xB5 into the micro
    // sign. idForName() takes the decoded form.
    QCOMPARE(map.rawName(kString, 1099), QByteArray("Volts \xB5V"));
    QCOMPARE(map.name(kString, 1099), QString("Volts ") + QChar(0x00B5) + "V");
    QCOMPARE(map.name(kVsrt, 0), QString());

    QCOMPARE(map.idForName(kNotes, "Notes"), std::optional<qint16>(0));
    QCOMPARE(map.idForName(kString, QString("Volts ") + QChar(0x00B5) + "V"), std::optional<qint16>(1099));
    // Names are looked up within one type: "Notes" belongs to kNotes, so kVsrt has no match.
    QCOMPARE(map.idForName(kVsrt, "Notes"), std::nullopt);
    QCOMPARE(map.dataNamed(kNotes, "Notes"), QByteArray("line one\rline two"));
}

void TestAppleDouble::resourceForkComesFromSidecar()
{
    const QString path = m_folder.filePath("legacy graph");
    QVERIFY(writeBytes(path, "VpLr"));
    QVERIFY(writeAppleDouble(path, fourCharCode("VpLr"), fourCharCode("Vplr"), kLegacyResources));
    const ResourceMap map = ResourceMap::forFile(path);
    QVERIFY(map.isPresent());
    QCOMPARE(map.ids(kVsrt), QList<qint16>({0, 1, 1001}));
    QCOMPARE(map.dataNamed(kNotes, "Notes"), QByteArray("line one\rline two"));

    // A sidecar with Finder info only has no fork.
    QVERIFY(writeAppleDouble(path, kText, kAbcd));
    // A valid sidecar and a present fork are separate facts; this one has the first without the
    // second.
    QVERIFY(AppleDouble::readForFile(path).valid);
    QVERIFY(!ResourceMap::forFile(path).isPresent());
    QVERIFY(!ResourceMap::forFile(m_folder.filePath("no sidecar")).isPresent());
}

void TestAppleDouble::emptyForkIsPresentWithoutTypes()
{
    // Present means that a fork was parsed, even one with no resources, unlike a
    // default-constructed map.
    const ResourceMap map = ResourceMap::fromBytes(buildResourceFork({}));
    QVERIFY(map.isPresent());
    QVERIFY(map.types().isEmpty());
    QCOMPARE(map.count(kVsrt), 0);
    QVERIFY(!ResourceMap().isPresent());
}

void TestAppleDouble::structuralDamageReadsAsAbsent_data()
{
    QTest::addColumn<QByteArray>("fork");

    // The fork header holds data offset, map offset, data length and map length, 4 bytes each. In
    // the map, +24 is the type list offset and +26 the name list offset, both from the map's
    // start. The type list has a 2-byte count, then 8-byte entries with a reference count at +4
    // and a reference list offset at +6, the latter from the type list's start.
    const QByteArray good = buildResourceFork(kLegacyResources);
    const qsizetype map = get32(good, 4);
    const qsizetype mapLength = get32(good, 12);
    const qsizetype typeList = map + get16(good, map + 24);
    const qsizetype firstReference = typeList + get16(good, typeList + 2 + 6);
    QByteArray bytes;

    // The four header fields take 16 bytes, so 15 is one short.
    QTest::newRow("shorter than its header") << good.left(15);
    bytes = good;
    set32(bytes, 4, quint32(good.size()));
    QTest::newRow("map past the end") << bytes;
    bytes = good;
    set32(bytes, 12, quint32(mapLength + 1));
    QTest::newRow("map length past the end") << bytes;
    bytes = good;
    // The name list offset at 26 is two bytes wide, so a map needs at least 28.
    set32(bytes, 12, 27);
    QTest::newRow("map too short for its header") << bytes;
    bytes = good;
    set32(bytes, 8, quint32(good.size()));
    QTest::newRow("data area past the end") << bytes;
    bytes = good;
    // One byte is left at that position, but the type count needs two.
    set16(bytes, map + 24, quint16(mapLength - 1));
    QTest::newRow("type list past the map") << bytes;
    bytes = good;
    // Counts are stored less one, so 200 means 201 types, or 1608 bytes of 8-byte entries.
    set16(bytes, typeList, 200);
    QTest::newRow("more types than the map holds") << bytes;
    bytes = good;
    // This offset counts from the type list, which starts after the map does, so the map's length
    // always overshoots.
    set16(bytes, typeList + 2 + 6, quint16(mapLength));
    QTest::newRow("reference list past the map") << bytes;
    bytes = good;
    // Stored less one as well: 401 references of 12 bytes need 4812 bytes.
    set16(bytes, typeList + 2 + 4, 400);
    QTest::newRow("more references than the map holds") << bytes;
    bytes = good;
    set16(bytes, map + 26, quint16(mapLength + 1));
    QTest::newRow("name list past the map") << bytes;
    bytes = good;
    // This resource had no name; the field now claims one 32767 bytes into the name list.
    set16(bytes, firstReference + 2, 0x7FFF);
    QTest::newRow("name past the map") << bytes;
    bytes = good;
    // The last name has 8 bytes plus its length byte, hence 9 from the end. 255 cannot fit in what
    // remains.
    bytes[bytes.size() - 9] = char(0xFF);  // length byte of the last name
    QTest::newRow("name length past the map") << bytes;
}

void TestAppleDouble::structuralDamageReadsAsAbsent()
{
    QFETCH(QByteArray, fork);
    const ResourceMap map = ResourceMap::fromBytes(fork);
    // No partial map survives: even where the damage lies in another type or name, the intact
    // kVsrt 0 is not handed out.
    QVERIFY(!map.isPresent());
    QVERIFY(map.types().isEmpty());
    QCOMPARE(map.data(kVsrt, 0), QByteArray());
}

void TestAppleDouble::dataOutsideDataAreaIsMissing_data()
{
    QTest::addColumn<QByteArray>("fork");

    // The structure stays intact in these rows; just the first resource's data position or length
    // is spoiled. Its reference keeps a 3-byte data offset at +5 to +7.
    const QByteArray good = buildResourceFork(kLegacyResources);
    const qsizetype map = get32(good, 4);
    const qsizetype dataOffset = get32(good, 0);
    const qsizetype dataLength = get32(good, 8);
    const qsizetype typeList = map + get16(good, map + 24);
    const qsizetype firstReference = typeList + get16(good, typeList + 2 + 6);  // 'VSRT' 0
    QByteArray bytes;

    bytes = good;
    // The high byte of the offset becomes 0x7F, which gives at least 0x7F0000.
    bytes[firstReference + 5] = char(0x7F);  // data offset far outside
    QTest::newRow("offset outside") << bytes;
    bytes = good;
    // Two bytes remain there, but the length word before the data needs four. Only the low byte is
    // set, so the value must fit in one byte.
    bytes[firstReference + 7] = char(dataLength - 2);
    QTest::newRow("length word cut off") << bytes;
    bytes = good;
    // The first resource's length word sits at the start of the data area. Claiming the full area
    // after those 4 bytes overruns it by 4.
    set32(bytes, dataOffset, quint32(dataLength));
    QTest::newRow("length runs past the data area") << bytes;
}

void TestAppleDouble::dataOutsideDataAreaIsMissing()
{
    QFETCH(QByteArray, fork);
    const ResourceMap map = ResourceMap::fromBytes(fork);
    QVERIFY(map.isPresent());
    // Just the spoiled resource disappears; its type, its neighbours and the other types stay
    // readable.
    QVERIFY(!map.contains(kVsrt, 0));
    QCOMPARE(map.data(kVsrt, 0), QByteArray());
    QCOMPARE(map.ids(kVsrt), QList<qint16>({1, 1001}));
    QCOMPARE(map.data(kVsrt, 1), QByteArray::fromHex("000102"));
    QCOMPARE(map.dataNamed(kNotes, "Notes"), QByteArray("line one\rline two"));
}

// An existing Finder-info entry keeps everything but its first 8 bytes; a
// missing or damaged sidecar is written fresh; codes 0 without a sidecar write none.
void TestAppleDouble::typeAndCreatorAreWritten_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no sidecar
    QTest::addColumn<quint32>("fileType");
    QTest::addColumn<bool>("sidecarAfter");
    QTest::addColumn<bool>("forkKept");
    // The fork lets the test see whether rewriting the codes keeps the sidecar's other entry.
    const QByteArray withFork = buildAppleDouble(kText, 0x41424344u, { { kString, 128, "", "abc" } });
    QTest::newRow("no sidecar") << QByteArray() << kVsrt << true << false;
    QTest::newRow("no sidecar, no codes") << QByteArray() << 0u << false << false;
    QTest::newRow("existing entry rewritten") << withFork << kVsrt << true << true;
    QTest::newRow("damaged sidecar") << QByteArray("not a sidecar") << kVsrt << true << false;
}

void TestAppleDouble::typeAndCreatorAreWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(quint32, fileType);
    QFETCH(bool, sidecarAfter);
    QFETCH(bool, forkKept);
    // A new folder for each row keeps one row's sidecar from reaching the next. The data file
    // itself is not created here; the calls work from its path.
    QTemporaryDir dir;
    const QString path = dir.filePath("data");
    const QString sidecar = AppleDouble::sidecarPath(path);
    // The block closes the file, and so flushes it, before writeTypeAndCreator() reads the
    // sidecar.
    if (!before.isEmpty()) {
        QFile file(sidecar);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    // Type 0 goes with creator 0, so that row asks for no codes at all.
    const quint32 creator = fileType ? 0x57585958u : 0u;
    // Having nothing to write also counts as success, as the row without codes expects true.
    QVERIFY(AppleDouble::writeTypeAndCreator(path, fileType, creator));
    QCOMPARE(QFileInfo::exists(sidecar), sidecarAfter);
    if (!sidecarAfter)
        return;
    const AppleDoubleInfo info = AppleDouble::readForFile(path);
    QVERIFY(info.valid);
    QCOMPARE(info.fileType, fileType);
    QCOMPARE(info.creator, creator);
    QCOMPARE(info.hasResourceFork, forkKept);
    if (!forkKept) {
        QFile file(sidecar);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A fresh sidecar is the 26-byte header, one 12-byte entry and 32 bytes of Finder info, 70
        // in all.
        QCOMPARE(file.size(), 26 + 12 + 32);
    }
}

// No widgets are used, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAppleDouble)
#include "tst_appledouble.moc"
