// The ABF 1.x header record: defaults, reading and upgrading, writing, and the helper
// functions around it.

#include "graph-import/ABFHeader.h"

#include "HeaderFixtures.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>

using fixtures::readHeader;

namespace {

// Checks the 6144-byte ABF 1.x header record: its defaults, the reader with its upgrades and
// repairs, the writer, and the small functions for dates, scaling, intervals, texts and checksums.
// Defaults are looked up by byte offset through floatAt, intAt and textAt, so the layout of the
// record is tested along with the values. The reading tests let fixtures build the bytes of a file
// and pass them to readHeader, which gives a success flag, an error code and the header. Each test
// works on its own record, and none depends on the order of the others.
const uchar *bytesOf(const ABFFileHeader1 &h) { return reinterpret_cast<const uchar *>(&h); }

// Reads at a byte offset, not through a member, so it also works for unaligned places such as the
// first interval at 122.
float floatAt(const ABFFileHeader1 &h, int offset)
{
    return qFromLittleEndian<float>(bytesOf(h) + offset);
}

// A size of 2 reads a signed 16-bit value, so a stored -1 comes back as -1; any other size reads
// 32 bits.
int intAt(const ABFFileHeader1 &h, int offset, int size)
{
    return size == 2 ? qFromLittleEndian<qint16>(bytesOf(h) + offset)
                     : qFromLittleEndian<qint32>(bytesOf(h) + offset);
}

// Keeps blanks and zero bytes, so comparisons cover the padding of a text as well.
QByteArray textAt(const ABFFileHeader1 &h, int offset, int width)
{
    return QByteArray(reinterpret_cast<const char *>(bytesOf(h)) + offset, width);
}

// Takes an explicit width because a QByteArray made from a plain literal would end at the first
// zero byte. The literal must be at least that many bytes long.
QByteArray field(const char *text, int width) { return QByteArray(text, width); }

// One bad value that a whole read repairs, and the check of the repaired value.
struct Repair {
    // Applied to a valid header before it is turned into file bytes.
    std::function<void(ABFFileHeader1 &)> spoil;
    // Applied to the header that the reader returns; true when the bad value has been replaced.
    std::function<bool(const ABFFileHeader1 &)> repaired;
};

// The test rows carry only an index into this list, and the row names stand in a separate array in
// wholeReadRepairsBadValues_data. A new entry needs a name at the same position there. Some
// entries spoil two fields together, as with the waveform source and enable flag.
const QList<Repair> &repairs()
{
    static const QList<Repair> list = {
        {[](auto &h) { h.trialTriggerSource = 5; }, [](auto &h) { return h.trialTriggerSource == -1; }},
        {[](auto &h) { h.averageWeighting = 0.0f; },
         [](auto &h) { return h.averageWeighting == 0.1f; }},
        {[](auto &h) { h.leakPolarity[1] = 0; }, [](auto &h) { return h.leakPolarity[1] == 1; }},
        {[](auto &h) { h.dacFileEpisodeNumber[0] = -1; },
         [](auto &h) { return h.dacFileEpisodeNumber[0] == 0; }},
        {[](auto &h) { h.waveformEnable[1] = 0, h.waveformSource[1] = 0; },
         [](auto &h) { return h.waveformSource[1] == 1; }},
        {[](auto &h) { h.statisticsSmoothing = 0; },
         [](auto &h) { return h.statisticsSmoothing == 1; }},
        {[](auto &h) { h.levelHysteresis = 0, h.timeHysteresis = 0; },
         [](auto &h) { return h.levelHysteresis == 64 && h.timeHysteresis == 1; }},
        {[](auto &h) { std::memcpy(h.arithmeticOperator, "x!", 2); },
         [](auto &h) { return std::memcmp(h.arithmeticOperator, "+ ", 2) == 0; }},
        {[](auto &h) { h.arithmeticExpression = 2; },
         [](auto &h) { return h.arithmeticExpression == 0; }},
        {[](auto &h) { h.startDate = 990101; }, [](auto &h) { return h.startDate == 19990101; }},
    };
    return list;
}

QString testDataFile(const char *name)
{
    return QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/") + QLatin1String(name);
}

// Looks no further than the first zero byte or the field width, as a full field has no terminator.
// The casts matter where char is signed: a Latin-1 byte such as 0xB5 (µ) would be negative and
// fail the test against 0x20.
bool printable(const char *text, int width)
{
    for (int k = 0; k < width && text[k] != '\0'; ++k)
        if (uchar(text[k]) < 0x20 || uchar(text[k]) == 0x7F)
            return false;
    return true;
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without that ending,
// which then runs once per row.
class TestABFHeader : public QObject {
    Q_OBJECT

private slots:
    void initializeGivesTheDefaults_data();
    void initializeGivesTheDefaults();
    void initializeNamesAndTexts();

    void version15MovesItsWaveformToTheActiveChannel_data();
    void version15MovesItsWaveformToTheActiveChannel();
    void upgradeRunsOnlyTheStepsBelowTheVersion_data();
    void upgradeRunsOnlyTheStepsBelowTheVersion();
    void wholeReadRepairsBadValues_data();
    void wholeReadRepairsBadValues();
    void unreadableHeadersGiveTheirErrors_data();
    void unreadableHeadersGiveTheirErrors();
    void shortHeaderKeepsWhatWasReadAfterFirstRepairs();

    void writtenHeaderReadsBackUnchanged();
    void writerCutsHeaderLengthToDataBlock();
    void writerReportsRefusedWrite();

    void startDateGetsItsCentury_data();
    void startDateGetsItsCentury();
    void countsToUserUnits_data();
    void countsToUserUnits();
    void sampleIntervalsAreWholeTenthsPerChannel_data();
    void sampleIntervalsAreWholeTenthsPerChannel();
    void fixedWidthStrings();
    void crc_data();
    void crc();

    void sampleRecordingsRead_data();
    void sampleRecordingsRead();
};

void TestABFHeader::initializeGivesTheDefaults_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size"); // 2 or 4 for integers, 0 for a float
    QTest::addColumn<double>("expected");
    struct Row {
        const char *name;
        int offset, size;
        // Double holds both the integers and the floats exactly, so the cast back to float in the
        // test gives the very value written in the row.
        double expected;
    };
    // Offsets into arrays are written as start plus index times element size: channel map 5 is 378
    // + 5 x 2, programmable gain 15 is 730 + 15 x 4. Two rows depend on each other: data block 12,
    // in blocks of 512 bytes, is the header length of 6144.
    const Row rows[] = {
        {"file version", 4, 0, 1.84f},
        {"operation mode", 8, 2, 3},
        {"header version", 32, 0, 1.84f},
        {"file type", 36, 2, 1},
        {"data block", 40, 4, 12},
        {"ADC channel count", 120, 2, 1},
        {"first interval", 122, 0, 100},
        {"samples per episode", 138, 4, 512},
        {"pre-trigger", 142, 4, 16},
        {"episodes per run", 146, 4, 1},
        {"auto-trigger strategy", 198, 2, 1},
        {"data display mode", 206, 2, 1},
        {"calculation period", 214, 4, 10},
        {"samples per trace", 218, 4, 16384},
        {"multicolour", 230, 2, 1},
        {"statistics period", 234, 0, 1.0},
        {"statistics measurements", 238, 4, 5},
        {"ADC range", 244, 0, 10.24f},
        {"DAC range", 248, 0, 10.24f},
        {"ADC resolution", 252, 4, 32768},
        {"DAC resolution", 256, 4, 32768},
        {"experiment type", 260, 2, 2},
        {"channel map 5", 378 + 10, 2, 5},
        {"sampling sequence 0", 410, 2, 0},
        {"sampling sequence 15", 410 + 30, 2, -1},
        {"programmable gain 15", 730 + 60, 0, 1.0},
        {"display amplification 0", 794, 0, 1.0},
        {"instrument scale 3", 922 + 12, 0, 0.1f},
        {"signal gain 0", 1050, 0, 1.0},
        {"low-pass filter 15", 1178 + 60, 0, 100000},
        {"DAC scale 3", 1378 + 12, 0, 20},
        {"arithmetic upper limit", 1882, 0, 100},
        {"arithmetic lower limit", 1886, 0, -100},
        {"K1", 1894, 0, 1},
        {"K3", 1902, 0, 1},
        {"leak pulse count", 1938, 2, 4},
        {"leak settling time", 1946, 0, 100},
        {"bell location 1", 1974, 2, 1},
        {"bell repetitions 1", 1978, 2, 1},
        {"level hysteresis", 1980, 2, 64},
        {"time hysteresis", 1982, 4, 1},
        {"average weighting", 2022, 0, 0.1f},
        {"trial trigger source", 2028, 2, -1},
        {"external tag type", 2032, 2, 2},
        {"header length", 2034, 4, 6144},
        {"DAC calibration factor 3", 2074 + 12, 0, 1},
        {"train active logic", 2688, 2, 1},
        {"DAC file scale 1", 2712, 0, 1},
        {"post-train period 1", 3308, 0, 10},
        {"leak polarity 1", 4462, 2, 1},
        {"telegraph gain 15", 4576 + 60, 0, 1},
        {"telegraph filter 0", 4640, 0, 100000},
        {"auto-analysis", 4832, 2, 1},
        {"search region flags", 5414, 2, 1},
        {"statistics smoothing", 5420, 2, 1},
        {"statistics baseline", 5424, 2, -3},
        {"measurements region 7", 5434 + 28, 4, 3},
        {"rise bottom 7", 5530 + 14, 2, 10},
        {"rise top 0", 5546, 2, 90},
        {"decay bottom 0", 5562, 2, 10},
        {"decay top 7", 5578 + 14, 2, 90},
        {"region search mode 7", 5626 + 14, 2, -2},
        {"post-processing filter 15", 5934 + 60, 0, 100000},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.offset << row.size << row.expected;
}

void TestABFHeader::initializeGivesTheDefaults()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(double, expected);
    ABFFileHeader1 h;
    // A field that the function left alone would keep this filler, 23130 as a 16-bit integer, and
    // fail. Zeroed memory would hide that for fields whose default is 0.
    std::memset(&h, 0x5A, sizeof h);
    ABFH1_Initialize(&h);
    if (size == 0)
        QCOMPARE(floatAt(h, offset), float(expected));
    else
        QCOMPARE(intAt(h, offset, size), int(expected));
}

void TestABFHeader::initializeNamesAndTexts()
{
    ABFFileHeader1 h;
    std::memset(&h, 0x5A, sizeof h);
    ABFH1_Initialize(&h);
    // Bytes without a use are cleared as well, so none of the filler can reach a file.
    QCOMPARE(QByteArray(h.unused6014, sizeof h.unused6014), QByteArray(sizeof h.unused6014, '\0'));
    QCOMPARE(textAt(h, 0, 4), QByteArray("ABF "));
    // Each name contains its channel number and is padded with blanks to 10 bytes; name 15 starts
    // at 442 + 15 x 10.
    QCOMPARE(textAt(h, 442, 10), field("AI #0     ", 10));
    QCOMPARE(textAt(h, 442 + 15 * 10, 10), field("AI #15    ", 10));
    QCOMPARE(textAt(h, 602 + 15 * 8, 8), field("pA      ", 8));
    QCOMPARE(textAt(h, 1306 + 3 * 10, 10), field("AO #3     ", 10));
    QCOMPARE(textAt(h, 1346, 8), field("mV      ", 8));
    QCOMPARE(textAt(h, 1910, 2), field("+ ", 2));
    // These two names are padded with zero bytes, unlike the channel names above, which is why the
    // expected text spells them out.
    QCOMPARE(textAt(h, 5836, 10), field("IN #0\0\0\0\0\0", 10));
    QCOMPARE(textAt(h, 5846, 10), field("IN #1\0\0\0\0\0", 10));
    // Texts that are blank over their whole width. The offset is printed on failure because all of
    // them share this one check.
    for (auto [offset, width] : {QPair(294, 16), QPair(1764, 80), QPair(1912, 8),
                                 QPair(2736, 512), QPair(3376, 1024), QPair(5154, 128),
                                 QPair(5318, 16)})
        QVERIFY2(textAt(h, offset, width) == QByteArray(width, ' '),
                 qPrintable(QString::number(offset)));
    // This field defaults to zero bytes and not to blanks.
    QCOMPARE(textAt(h, 5998, 16), QByteArray(16, '\0'));
}

void TestABFHeader::version15MovesItsWaveformToTheActiveChannel_data()
{
    QTest::addColumn<int>("active");
    QTest::newRow("channel 0") << 0;
    QTest::newRow("channel 1") << 1;
}

void TestABFHeader::version15MovesItsWaveformToTheActiveChannel()
{
    QFETCH(int, active);
    // The two outputs are 0 and 1, so this is the one the waveform must not end up in.
    const int other = 1 - active;
    const auto r = readHeader(fixtures::abf15File(active));
    QVERIFY(r.ok);
    const ABFFileHeader1 &h = r.header;
    // The upgrade raises the header version and length to those of a full record, while the file
    // version still tells what the file was written as.
    QCOMPARE(plain(h.headerVersion), 1.84f);
    QCOMPARE(plain(h.fileVersion), 1.5f);
    QCOMPARE(plain(h.headerLength), 6144);

    QCOMPARE(plain(h.waveformEnable[active]), qint16(1));
    QCOMPARE(plain(h.waveformSource[active]), qint16(1));
    // The source is 1 for the output without a waveform too, although its epochs are empty; a
    // source of 0 on a disabled output is one of the values the reader repairs.
    QCOMPARE(plain(h.waveformSource[other]), qint16(1));
    QCOMPARE(plain(h.epochType[active][0]), qint16(1));
    QCOMPARE(plain(h.epochInitLevel[active][0]), -70.0f);
    QCOMPARE(plain(h.epochInitDuration[active][0]), 100);
    QCOMPARE(plain(h.epochInitDuration[other][0]), 0);
    QCOMPARE(QByteArray(h.dacFilePath[active]), QByteArray("C:\\stim.abf"));
    // Compares all 84 bytes, since a check of the string alone would miss remains behind a leading
    // zero.
    QCOMPARE(QByteArray(h.dacFilePath[other], 84), QByteArray(84, '\0'));

    QCOMPARE(textAt(h, 5836, 6), field("IN #0\0", 6));
    QCOMPARE(textAt(h, 5846, 6), field("IN #1\0", 6));
    for (int c = 0; c < ABF1_ADCCOUNT; ++c)
        QCOMPARE(plain(h.postProcessLowpassFilter[c]), 100000.0f);
    // One byte more than the field's 128, for the terminator that ABFU_GetABFString adds.
    char comment[129];
    ABFU_GetABFString(comment, sizeof comment, h.fileComment, 128);
    QCOMPARE(QByteArray(comment), QByteArray("patch 3, cell attached"));
    QCOMPARE(plain(h.autoAnalyseEnable), qint16(1));
    // The filler beyond the 2048-byte header is not part of the record.
    QCOMPARE(plain(h.clearedBefore176), qint16(0));
    QCOMPARE(plain(h.modifierInfo[0]), '\0');
}

void TestABFHeader::upgradeRunsOnlyTheStepsBelowTheVersion_data()
{
    QTest::addColumn<float>("version");
    // True for 1.75 to 1.78 only. The oldest row, 1.74, behaves like 1.8 and later here, so this
    // cannot be worked out from one version limit as the other checks are and needs its own
    // column.
    QTest::addColumn<bool>("regionsFromSingleMode");
    QTest::newRow("1.74") << 1.74f << false;
    QTest::newRow("1.75") << 1.75f << true;
    QTest::newRow("1.76") << 1.76f << true;
    QTest::newRow("1.77") << 1.77f << true;
    QTest::newRow("1.78") << 1.78f << true;
    QTest::newRow("1.8") << 1.8f << false;
    QTest::newRow("1.83") << 1.83f << false;
}

void TestABFHeader::upgradeRunsOnlyTheStepsBelowTheVersion()
{
    QFETCH(float, version);
    QFETCH(bool, regionsFromSingleMode);
    // The marked header carries recognisable values in fields that upgrade steps overwrite. A
    // marker that survives shows that its step did not run.
    const auto r = readHeader(fixtures::abfFile(fixtures::markedHeader(version), 6144));
    QVERIFY(r.ok);
    const ABFFileHeader1 &h = r.header;
    // Versions are compared as whole thousandths, 1.74 as 1740, because the stored floats do not
    // hold such decimals exactly.
    const int v = ABFH1_VersionThousandths(version);
    QCOMPARE(plain(h.fileVersion), version);
    // Comparing two truth values catches a step that ran too often as well as one that was left
    // out. A 1.76 file, for example, keeps 0x1234 but loses ABCDEFGH, whose step covers all
    // versions below 1.77.
    QCOMPARE(h.channelCountAcquired == 2, v >= 1740);
    QCOMPARE(h.statisticsPolarity[15] == -1, v >= 1750);
    QCOMPARE(h.clearedBefore176 == 0x1234, v >= 1760);
    QCOMPARE(QByteArray(h.clearedBefore177, 8) == "ABCDEFGH", v >= 1770);
    QCOMPARE(h.alternateDigitalOutputState == 7, v >= 1780);
    QCOMPARE(h.annotationBlock == 9 && h.annotationCount == 2, v >= 1800);
    // All regions are checked: 3 where they were filled from the single search mode, 4 where they
    // kept their own.
    for (int r = 0; r < ABF1_STATSREGIONCOUNT; ++r)
        QCOMPARE(plain(h.regionSearchMode[r]), qint16(regionsFromSingleMode ? 3 : 4));
}

void TestABFHeader::wholeReadRepairsBadValues_data()
{
    QTest::addColumn<int>("index");
    // In the order of the list in repairs, since both are used with the same index.
    const char *names[] = {"trial trigger source", "average weighting", "leak polarity",
                           "DAC file episode -1", "waveform source and enable 0", "smoothing",
                           "hysteresis", "operator", "expression", "start date"};
    for (int k = 0; k < repairs().size(); ++k)
        QTest::newRow(names[k]) << k;
}

void TestABFHeader::wholeReadRepairsBadValues()
{
    QFETCH(int, index);
    // The version is the newest one, so no upgrade step runs and any change comes from the
    // repairs.
    ABFFileHeader1 h = fixtures::abfHeader(1.84f);
    repairs()[index].spoil(h);
    const auto r = readHeader(fixtures::abfFile(h, 6144));
    QVERIFY(r.ok);
    QVERIFY(repairs()[index].repaired(r.header));
}

void TestABFHeader::unreadableHeadersGiveTheirErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    // The file has its full length, which leaves the version as the reason for the refusal.
    auto withVersion = [](float version) {
        return fixtures::abfFile(fixtures::abfHeader(version), 6144);
    };
    QTest::newRow("version 2.0") << withVersion(2.0f) << 2003;
    QTest::newRow("version 0.9") << withVersion(0.9f) << 2003;
    // NaN makes every ordered comparison false, so a check that only asks whether the version is
    // too low or too high would let it through.
    QTest::newRow("version NaN") << withVersion(std::nanf("")) << 2003;
    // 2004 stands for bytes that do not begin as an ABF file, which includes an empty one; 2003 is
    // an unsupported version.
    QTest::newRow("text file") << QByteArray(100, 'x') << 2004;
    QTest::newRow("ATF") << QByteArray("ATF\t1.0\n") + QByteArray(100, '1') << 2004;
    QTest::newRow("empty") << QByteArray() << 2004;
    // 2001 means that the file ends inside the header. The length needed depends on the version:
    // 3000 bytes are too few for the 6144 of 1.84, and 2000 too few for the 2048 of 1.5.
    QTest::newRow("short 1.84") << withVersion(1.84f).left(3000) << 2001;
    QTest::newRow("short 1.5") << withVersion(1.5f).left(2000) << 2001;
}

void TestABFHeader::unreadableHeadersGiveTheirErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    const auto r = readHeader(bytes);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, error);
}

// A read that fails with 2001 still leaves a partly filled header, and the first repairs have
// already been made in it.
void TestABFHeader::shortHeaderKeepsWhatWasReadAfterFirstRepairs()
{
    ABFFileHeader1 h = fixtures::abfHeader(1.84f);
    h.adcRange = 0.0f;
    h.synchArrayBlock = 5;
    h.synchArraySize = 0;
    const auto r = readHeader(fixtures::abfFile(h, 6144).left(3000));
    QCOMPARE(r.error, 2001);
    // The repair of a zero range gives 10, which differs from the default of 10.24 that
    // ABFH1_Initialize sets.
    QCOMPARE(plain(r.header.adcRange), 10.0f);
    // A block number is of no use without entries, so block 5 with a size of 0 is reset to 0.
    QCOMPARE(plain(r.header.synchArrayBlock), 0);
    QCOMPARE(plain(r.header.dacRange), 10.24f);
    QCOMPARE(plain(r.header.dacFilePath[0][0]), ' ');
    QCOMPARE(plain(r.header.fileComment[0]), '\0');
}

void TestABFHeader::writtenHeaderReadsBackUnchanged()
{
    ABFFileHeader1 h = fixtures::markedHeader(1.84f);
    // Block 12 x 512 is 6144, so the writer keeps the full record; a smaller block would cut it.
    h.dataSectionBlock = 12;
    // This date and the sources below are values that the reader leaves alone. A six-digit date
    // would gain a century and a source of 0 could become 1, and the final comparison would fail.
    h.startDate = 20240131;
    h.waveformSource[0] = h.waveformSource[1] = 1;
    // Unused bytes have to survive writing and reading too.
    std::memset(h.unused5642, 0x77, sizeof h.unused5642);
    ABFU_SetABFString(h.fileComment, "control", 128);
    QTemporaryFile file;
    QVERIFY(file.open());
    int error = 0;
    QVERIFY(ABFH1_ParamWriter(file, &h, &error));
    QCOMPARE(file.size(), qint64(6144));

    ABFFileHeader1 back;
    std::memcpy(&back, &h, sizeof back);
    // There is no seek after writing, so the reader itself has to go back to the start of the
    // file.
    QVERIFY(ABFH1_ParamReader(file, &back, &error));
    QCOMPARE(std::memcmp(&back, &h, sizeof h), 0);
}

// The header must not run into the samples. With data at block 4 there is room for 4 x 512 = 2048
// bytes, and the writer also stores the shorter length in the caller's record. The null pointer
// shows that the error code is optional.
void TestABFHeader::writerCutsHeaderLengthToDataBlock()
{
    ABFFileHeader1 h = fixtures::abfHeader(1.84f);
    h.dataSectionBlock = 4;
    QTemporaryFile file;
    QVERIFY(file.open());
    QVERIFY(ABFH1_ParamWriter(file, &h, nullptr));
    QCOMPARE(plain(h.headerLength), 2048);
    QCOMPARE(file.size(), qint64(2048));
}

void TestABFHeader::writerReportsRefusedWrite()
{
    // On Linux this device can be opened, but what is written to it is refused as if the disk were
    // full. QFile buffers writes, so the refusal may only show when the buffer is flushed.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full here");
    ABFFileHeader1 h = fixtures::abfHeader(1.84f);
    int error = 0;
    QVERIFY(!ABFH1_ParamWriter(full, &h, &error));
    QCOMPARE(error, 2002);
}

void TestABFHeader::startDateGetsItsCentury_data()
{
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("99") << 990101 << 19990101;
    // As a number the date 05-01-01 loses its leading zero, so a five-digit value has to be
    // understood as well.
    QTest::newRow("5") << 50101 << 20050101;
    // Year 80 still belongs to the 1900s.
    QTest::newRow("80") << 800315 << 19800315;
    QTest::newRow("four digits") << 19991231 << 19991231;
}

void TestABFHeader::startDateGetsItsCentury()
{
    QFETCH(int, date);
    QFETCH(int, expected);
    // Cast to long because QCOMPARE needs the same type on both sides.
    QCOMPARE(ABFU_FixFileStartDate(date), long(expected));
}

void TestABFHeader::countsToUserUnits_data()
{
    QTest::addColumn<int>("signalType");
    QTest::addColumn<bool>("telegraph");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("factor");
    QTest::addColumn<float>("shift");
    // Range over resolution over instrument scale: 10 / 32768 / 0.01 = 0.030517578125 user units
    // per count. The rows below divide this by the gain that is switched on, 4 for the signal
    // conditioner or 10 for the telegraph.
    QTest::newRow("plain") << 0 << false << 0.01f << 0.030517578125f << 0.5f;
    QTest::newRow("signal conditioner") << 1 << false << 0.01f << 0.030517578125f / 4 << 0.25f;
    QTest::newRow("telegraph") << 0 << true << 0.01f << 0.030517578125f / 10 << 0.5f;
    // A scale of 0 counts as 1, which avoids a division by zero and leaves 10 / 32768.
    QTest::newRow("zero gain") << 0 << false << 0.0f << 10.0f / 32768 << 0.5f;
}

void TestABFHeader::countsToUserUnits()
{
    QFETCH(int, signalType);
    QFETCH(bool, telegraph);
    QFETCH(float, scale);
    QFETCH(float, factor);
    QFETCH(float, shift);
    ABFFileHeader1 h = fixtures::abfHeader(1.84f);
    h.adcRange = 10.0f;
    h.adcResolution = 32768;
    h.instrumentScaleFactor[3] = scale;
    h.instrumentOffset[3] = 0.5f;
    h.signalType = qint16(signalType);
    // Both gains are set in every row, though they may only count when signalType or
    // telegraphEnable says so. The plain row fails if one is applied regardless.
    h.signalGain[3] = 4.0f;
    h.signalOffset[3] = 0.25f;
    h.telegraphEnable[3] = telegraph ? 1 : 0;
    h.telegraphAdditionalGain[3] = 10.0f;
    float gotFactor = 0, gotShift = 0;
    QVERIFY(ABFH1_GetADCtoUUFactors(&h, 3, &gotFactor, &gotShift));
    QCOMPARE(gotFactor, factor);
    QCOMPARE(gotShift, shift);
    // Channels run from 0 to 15, so 16 is the first to be refused.
    QVERIFY(!ABFH1_GetADCtoUUFactors(&h, 16, &gotFactor, &gotShift));
}

void TestABFHeader::sampleIntervalsAreWholeTenthsPerChannel_data()
{
    QTest::addColumn<float>("interval");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("expected");
    // The interval times the channel count is rounded to whole tenths of a microsecond and then
    // divided again: 33.33 x 3 = 99.99 becomes 100.0, and a third of that is 33.333.
    QTest::newRow("33.33 x 3") << 33.33f << 3 << 1000.0 / 30;
    QTest::newRow("100 x 1") << 100.0f << 1 << 100.0;
    // 12.34 x 2 = 24.68 is rounded to 24.7, which gives 12.35 per sample.
    QTest::newRow("12.34 x 2") << 12.34f << 2 << 247.0 / 20;
    QTest::newRow("none") << 0.0f << 4 << 0.0;
}

void TestABFHeader::sampleIntervalsAreWholeTenthsPerChannel()
{
    QFETCH(float, interval);
    QFETCH(int, channels);
    QFETCH(double, expected);
    ABFFileHeader1 h = fixtures::abfHeader(1.84f);
    h.adcChannelCount = qint16(channels);
    h.firstSampleInterval = interval;
    h.secondSampleInterval = interval;
    QCOMPARE(ABFH1_GetFirstSampleInterval(&h), expected);
    QCOMPARE(ABFH1_GetSecondSampleInterval(&h), expected);
    // Only intervals 1 and 2 exist; any other number, such as 3, gives 0.
    QCOMPARE(GetSampleInterval(&h, 3), 0.0);
}

void TestABFHeader::fixedWidthStrings()
{
    char text[16];
    // Blanks are removed on both sides of the text.
    ABFU_GetABFString(text, sizeof text, "  abc   ", 8);
    QCOMPARE(QByteArray(text), QByteArray("abc"));
    // The size includes the terminator, so 3 bytes hold two characters.
    ABFU_GetABFString(text, 3, "abcdef", 6);
    QCOMPARE(QByteArray(text), QByteArray("ab"));
    ABFU_GetABFString(text, sizeof text, "        ", 8);
    QCOMPARE(QByteArray(text), QByteArray(""));

    char fieldText[8];
    // The field is filled with blanks up to its width and gets no terminator, so it must be read
    // back with an explicit length.
    ABFU_SetABFString(fieldText, "mV", 8);
    QCOMPARE(QByteArray(fieldText, 8), QByteArray("mV      "));
    ABFU_SetABFString(fieldText, "0123456789", 8);
    QCOMPARE(QByteArray(fieldText, 8), QByteArray("01234567"));
}

void TestABFHeader::crc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("abc from 0") << QByteArray("abc") << 0 << 0x9DD6;
    QTest::newRow("abc from FFFF") << QByteArray("abc") << 0xFFFF << 0x514A;
    // 0x31C3 is the published check value of the CRC-16 with polynomial 0x1021 and start 0, known
    // as XMODEM.
    QTest::newRow("check value") << QByteArray("123456789") << 0 << 0x31C3;
    // Bytes from 0x80 up are negative where char is signed and would spoil the result if they were
    // sign-extended.
    QTest::newRow("high bytes") << QByteArray("\xFF\x80") << 0 << 0x9277;
    // Without data the start value comes back unchanged.
    QTest::newRow("nothing") << QByteArray() << 0x1234 << 0x1234;
}

void TestABFHeader::crc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, start);
    QFETCH(int, expected);
    QCOMPARE(int(CalculateCRC(quint16(start), data.constData(), unsigned(data.size()))),
             expected);
}

void TestABFHeader::sampleRecordingsRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("episodic") << testDataFile("05210017_vc_abf1.abf");
    QTest::newRow("with tags") << testDataFile("multichannelAbf1WithTags.abf");
}

void TestABFHeader::sampleRecordingsRead()
{
    QFETCH(QString, path);
    QFile file(path);
    if (!file.exists())
        SKIP_WITHOUT_TESTDATA("sample recordings not present");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray start = file.read(8);
    QCOMPARE(start.left(4), QByteArray("ABF "));
    // Taken straight from bytes 4 to 7, so that the reader's result can be compared with something
    // it did not produce.
    const float storedVersion = qFromLittleEndian<float>(start.constData() + 4);

    ABFFileHeader1 h;
    std::memset(&h, 0, sizeof h);
    // The record gets the signature, version and length of a full header before the reader is
    // called, as the reader takes a record that already describes itself.
    std::memcpy(h.signature, "ABF ", 4);
    h.fileVersion = h.headerVersion = 1.84f;
    h.headerLength = 6144;
    int error = 0;
    // The file position is at 8 after the look at the signature, and the reader starts from the
    // beginning all the same.
    QVERIFY(ABFH1_ParamReader(file, &h, &error));

    QCOMPARE(plain(h.headerVersion), 1.84f);
    QCOMPARE(ABFH1_VersionThousandths(h.fileVersion), ABFH1_VersionThousandths(storedVersion));
    QVERIFY(h.adcChannelCount >= 1 && h.adcChannelCount <= 16);
    for (int k = 0; k < h.adcChannelCount; ++k) {
        // A place in the sequence leads to a physical channel, and the map leads from there to the
        // logical channel whose name and units apply. Each index is checked before it is used,
        // since a failed QVERIFY leaves the test.
        const int physical = h.samplingSequence[k];
        QVERIFY(physical >= 0 && physical < 16);
        const int logical = h.channelMap[physical];
        QVERIFY(logical >= 0 && logical < 16);
        QVERIFY(printable(h.adcChannelName[logical], 10));
        QVERIFY(printable(h.adcUnits[logical], 8));
    }
    const qint64 sampleSize = h.dataFormat == 1 ? 4 : 2;
    QVERIFY(h.totalSampleCount > 0);
    // The samples must lie wholly inside the file. The arithmetic is done in 64 bits because a
    // block number times 512 can exceed 32.
    QVERIFY(qint64(h.dataSectionBlock) * 512 + h.totalSampleCount * sampleSize <= file.size());
    double interval = ABFH1_GetFirstSampleInterval(&h);
    QVERIFY(interval > 0 && std::isfinite(interval));
}

// No window is opened here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestABFHeader)
#include "tst_abfheader.moc"
