// Older Fetchex and Clampex data files: recognition and conversion into the ABF 1.x record.

#include "graph-import/ABFHeader.h"
#include "graph-import/PClampHeaders.h"

#include "HeaderFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using fixtures::OldFile;
using fixtures::readHeader;

// Tests start from a fixture and change parameters by number through f.p(n); the argument of
// bytes() is the amount of sample data, in bytes, to put after the header. Since the unchanged
// fixtures convert, a refusal can be traced to the one thing a row changed.
class TestPClampHeaders : public QObject {
    Q_OBJECT

private slots:
    void recognition_data();
    void recognition();
    void microsoftBinaryFloats_data();
    void microsoftBinaryFloats();

    void fetchexChannelsInFileOrder();
    void fetchexReversedChannelMap();
    void clampexEpochDurationsPerChannel();
    void clampex4Mode6TakesEpochLevelFromParameter32();
    void microsoftBinaryFileConvertsLikeItsIeeeTwin();
    void truncatedFileKeepsWholeEpisodes();
    void badOldHeadersAreRefused_data();
    void badOldHeadersAreRefused();
    void oddValuesConvertWithoutFault_data();
    void oddValuesConvertWithoutFault();

    void fuzzSeedsAreTheFixtures();
};

// Kind 1 is ABF, 2 Fetchex and 3 Clampex. Recognition must work from the header alone, so the
// fixtures are built with no sample data.
void TestPClampHeaders::recognition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind"); // 0: not recognised
    QTest::addColumn<float>("version");
    QTest::addColumn<bool>("msBinary");

    // Takes a fresh fixture for each call, so changes do not add up from row to row.
    auto with = [](auto change) {
        OldFile f = fixtures::clampex52();
        change(f);
        return f.bytes(0);
    };
    // The four signature bytes are enough for kind 1, whatever follows them; the version is not
    // compared for this row.
    QTest::newRow("ABF then garbage") << QByteArray("ABF ") + QByteArray(60, char(0xFF)) << 1
                                      << 0.0f << false;
    QTest::newRow("ATF") << QByteArray("ATF\t1.0\n") + QByteArray(60, '0') << 0 << 0.0f << false;
    QTest::newRow("Fetchex, parameter 1 zero") << fixtures::fetchex53().bytes(0) << 2 << 5.3f
                                               << false;
    QTest::newRow("Clampex") << fixtures::clampex52().bytes(0) << 3 << 5.2f << false;
    QTest::newRow("Microsoft binary") << fixtures::clampexMsBinary().bytes(0) << 3 << 5.2f
                                      << true;
    QTest::newRow("unknown program") << with([](OldFile &f) { f.p(1) = 5; }) << 0 << 0.0f
                                     << false;
    QTest::newRow("no channels") << with([](OldFile &f) { f.p(2) = 0; }) << 0 << 0.0f << false;
    QTest::newRow("version 11") << with([](OldFile &f) { f.p(9) = 11; }) << 0 << 0.0f << false;
    QTest::newRow("negative samples") << with([](OldFile &f) { f.p(3) = -1; }) << 0 << 0.0f
                                      << false;
    QTest::newRow("infinite samples")
        << with([](OldFile &f) { f.p(3) = std::numeric_limits<float>::infinity(); }) << 0
        << 0.0f << false;
    // NaN makes every ordered comparison false, so a check that only rejects values below or above
    // a limit would let it through.
    QTest::newRow("NaN version") << with([](OldFile &f) { f.p(9) = std::nanf(""); }) << 0
                                 << 0.0f << false;
    // A float this large must be refused before it is converted to an integer, because an
    // out-of-range conversion is undefined in C++.
    QTest::newRow("huge channel count") << with([](OldFile &f) { f.p(2) = 1e30f; }) << 0 << 0.0f
                                        << false;
    QTest::newRow("39 bytes") << fixtures::clampex52().bytes(0).left(39) << 0 << 0.0f << false;
}

void TestPClampHeaders::recognition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(float, version);
    QFETCH(bool, msBinary);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(bytes);
    QVERIFY(file.flush());
    unsigned gotKind = 0;
    float gotVersion = 0.0f;
    bool gotMsBinary = false;
    // The write leaves the file position at the end and nothing here rewinds, so the function has
    // to go to the start itself.
    QCOMPARE(OLDH_GetFileVersion(file, &gotKind, &gotVersion, &gotMsBinary), kind != 0);
    // For a refused file only the return value counts; what the output arguments then hold is left
    // open.
    if (kind == 0)
        return;
    QCOMPARE(int(gotKind), kind);
    if (kind != 1)
        QCOMPARE(gotVersion, version);
    QCOMPARE(gotMsBinary, msBinary);
}

// The format is little-endian: three mantissa bytes with the sign in the top bit of the third,
// then an exponent byte biased by 129, with an implied leading 1. The length 4 is passed
// explicitly because a plain literal would end at its first zero byte.
void TestPClampHeaders::microsoftBinaryFloats_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<float>("expected");
    QTest::newRow("1.0") << QByteArray("\x00\x00\x00\x81", 4) << 1.0f;
    QTest::newRow("-1.0") << QByteArray("\x00\x00\x80\x81", 4) << -1.0f;
    // Exponent 0x83 is 131, so the scale is 2^2 = 4; mantissa 0x266666 / 0x800000 is 0.3, and 1.3
    // * 4 = 5.2.
    QTest::newRow("5.2") << QByteArray("\x66\x66\x26\x83", 4) << 5.2f;
    // Exponent 0 means zero whatever the mantissa holds.
    QTest::newRow("exponent 0") << QByteArray("\xFF\xFF\xFF\x00", 4) << 0.0f;
    // The value is about 1.7 * 2^-128, below the smallest normal IEEE float of 2^-126; the
    // conversion gives 0 rather than a denormal.
    QTest::newRow("exponent 1") << QByteArray("\x12\x34\x56\x01", 4) << 0.0f;
}

void TestPClampHeaders::microsoftBinaryFloats()
{
    QFETCH(QByteArray, word);
    QFETCH(float, expected);
    float source = 0.0f;
    std::memcpy(&source, word.constData(), 4);
    // A start value that no row expects, so the rows expecting 0 fail if the function writes
    // nothing.
    float converted = -99.0f;
    convertMSBtoIeee(&source, &converted);
    QCOMPARE(converted, expected);
}

void TestPClampHeaders::fetchexChannelsInFileOrder()
{
    const auto r = readHeader(fixtures::fetchex53().bytes(4096));
    QVERIFY2(r.ok, qPrintable(QString::number(r.error)));
    const ABFFileHeader1 &h = r.header;
    QCOMPARE(plain(h.fileType), qint16(2));
    // The record keeps the version of the source file here, while headerVersion states the ABF 1.x
    // layout it was converted into.
    QCOMPARE(plain(h.fileVersion), 5.3f);
    QCOMPARE(plain(h.headerVersion), 1.84f);
    QCOMPARE(plain(h.adcChannelCount), qint16(2));
    QCOMPARE(plain(h.operationMode), qint16(3));
    QCOMPARE(plain(h.dataSectionBlock), 2);
    QCOMPARE(plain(h.totalSampleCount), 1024);
    QCOMPARE(plain(h.samplingSequence[0]), qint16(0));
    QCOMPARE(plain(h.samplingSequence[1]), qint16(1));
    // -1 ends the list of sampled channels.
    QCOMPARE(plain(h.samplingSequence[2]), qint16(-1));
    // Names are padded with blanks to 10 characters and need no terminating zero, so the length
    // has to be given.
    QCOMPARE(QByteArray(h.adcChannelName[1], 10), QByteArray("Vm        "));
    QCOMPARE(plain(h.adcResolution), 2048);
}

void TestPClampHeaders::fetchexReversedChannelMap()
{
    const auto r = readHeader(fixtures::fetchex40Reversed().bytes(4096));
    QVERIFY2(r.ok, qPrintable(QString::number(r.error)));
    const ABFFileHeader1 &h = r.header;
    // Logical channels 0 to 7 map to physical 7 to 0; the remaining entries are -1, meaning
    // unused.
    for (int c = 0; c < ABF1_ADCCOUNT; ++c)
        QCOMPARE(plain(h.channelMap[c]), qint16(c < 8 ? 7 - c : -1));
    // The sequence holds physical numbers: 6 and 7 are logical channels 1 and 0 under the reversed
    // map.
    QCOMPARE(plain(h.samplingSequence[0]), qint16(6));
    QCOMPARE(plain(h.samplingSequence[1]), qint16(7));
    QCOMPARE(plain(h.samplingSequence[2]), qint16(-1));
    // Logical channel 0 is physical channel 7; its unit text is the first of the text block.
    QCOMPARE(QByteArray(h.adcUnits[7], 8), QByteArray("pA      "));
    QCOMPARE(QByteArray(h.adcUnits[6], 8), QByteArray("mV      "));
    QCOMPARE(plain(h.samplesPerEpisode), 512);
    QCOMPARE(plain(h.dataSectionBlock), 3);
}

void TestPClampHeaders::clampexEpochDurationsPerChannel()
{
    const auto r = readHeader(fixtures::clampex52().bytes(20 * 1024));
    QVERIFY2(r.ok, qPrintable(QString::number(r.error)));
    const ABFFileHeader1 &h = r.header;
    QCOMPARE(plain(h.fileType), qint16(3));
    QCOMPARE(plain(h.operationMode), qint16(5));
    // 20 KB of data hold exactly 20 episodes of 512 two-byte samples, 1024 bytes each.
    QCOMPARE(plain(h.actualEpisodes), 20);
    QCOMPARE(plain(h.samplesPerEpisode), 512);
    QCOMPARE(plain(h.waveformEnable[0]), qint16(1));
    QCOMPARE(plain(h.waveformSource[0]), qint16(1));
    QCOMPARE(plain(h.epochType[0][0]), qint16(1));
    QCOMPARE(plain(h.epochInitDuration[0][0]), 500);
    // Epochs without duration are off.
    QCOMPARE(plain(h.epochType[0][1]), qint16(0));
}

// This older layout yields epoch type 2, a ramp in ABF, where the Clampex 5.2 fixture yields type
// 1, a step.
void TestPClampHeaders::clampex4Mode6TakesEpochLevelFromParameter32()
{
    const auto r = readHeader(fixtures::clampex4Mode6().bytes(4 * 1024));
    QVERIFY2(r.ok, qPrintable(QString::number(r.error)));
    QCOMPARE(plain(r.header.epochType[0][0]), qint16(2));
    QCOMPARE(plain(r.header.epochInitLevel[0][0]), -40.0f);
    QCOMPARE(plain(r.header.epochInitDuration[0][0]), 500);
}

void TestPClampHeaders::microsoftBinaryFileConvertsLikeItsIeeeTwin()
{
    const auto ieee = readHeader(fixtures::clampex52().bytes(20 * 1024));
    const auto msb = readHeader(fixtures::clampexMsBinary().bytes(20 * 1024));
    QVERIFY(ieee.ok);
    QVERIFY(msb.ok);
    QCOMPARE(plain(msb.header.msBinaryFormat), qint16(1));
    ABFFileHeader1 other = msb.header;
    other.msBinaryFormat = 0;
    // Comparing the raw bytes covers the whole record, so any field or padding left unset by the
    // conversion could make this fail; only the format flag may differ, and it is cleared first.
    QCOMPARE(std::memcmp(&other, &ieee.header, sizeof other), 0);
}

void TestPClampHeaders::truncatedFileKeepsWholeEpisodes()
{
    // 10 * 1024 + 512 bytes are ten and a half episodes. The half is dropped, and the total sample
    // count must shrink to match the ten that remain.
    const auto r = readHeader(fixtures::clampex52().bytes(10 * 1024 + 512));
    QVERIFY2(r.ok, qPrintable(QString::number(r.error)));
    QCOMPARE(plain(r.header.actualEpisodes), 10);
    QCOMPARE(plain(r.header.totalSampleCount), 10 * 512);
}

// Error 2001 stands for a file too short for what its header needs, 2003 for a parameter value
// that cannot be used.
void TestPClampHeaders::badOldHeadersAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    // The default of 20 KB is enough for all the fixture's episodes, so these rows fail on the
    // changed value and not on missing data.
    auto clampex = [](auto change, qint64 data = 20 * 1024) {
        OldFile f = fixtures::clampex52();
        change(f);
        return f.bytes(data);
    };
    // The same fixture with the same 4096 bytes converts in fetchexReversedChannelMap, so the
    // refusal comes from parameter 12 alone.
    auto fetchex4 = [](float samples) {
        OldFile f = fixtures::fetchex40Reversed();
        f.p(12) = samples;
        return f.bytes(4096);
    };
    QTest::newRow("parameters cut") << fixtures::fetchex53().bytes(0).left(300) << 2001;
    QTest::newRow("text block cut") << fixtures::fetchex53().bytes(0).left(450) << 2001;
    QTest::newRow("Fetchex names cut") << fixtures::fetchex53().bytes(0).left(600) << 2001;
    QTest::newRow("Clampex 5 ADC information cut") << fixtures::clampex52().bytes(0).left(800)
                                                   << 2001;
    QTest::newRow("Clampex 4 user list cut") << fixtures::clampex4Mode6().bytes(0).left(560)
                                             << 2001;
    // Only the tag count is raised; the 4096 bytes of data do not reach as far as 100 tags, which
    // makes this a length error and not a value error.
    OldFile tagged = fixtures::fetchex53();
    tagged.p(23) = 100;
    QTest::newRow("tag count beyond the end") << tagged.bytes(4096) << 2001;
    QTest::newRow("Fetchex 4 with 0 samples") << fetchex4(0) << 2003;
    QTest::newRow("Fetchex 4 with 700 samples") << fetchex4(700) << 2003;
    QTest::newRow("Clampex without samples per episode")
        << clampex([](OldFile &f) { f.p(24) = 0; }) << 2003;
    // Each value fits a 32-bit integer on its own, but their product, 1e18, does not.
    QTest::newRow("sample count beyond 32 bits")
        << clampex([](OldFile &f) { f.p(3) = 1e9f, f.p(4) = 1e9f; }) << 2003;
    QTest::newRow("samples per episode beyond 32 bits")
        << clampex([](OldFile &f) { f.p(24) = 1e8f; }) << 2003;
}

void TestPClampHeaders::badOldHeadersAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    const auto r = readHeader(bytes);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, error);
}

void TestPClampHeaders::oddValuesConvertWithoutFault_data()
{
    QTest::addColumn<int>("parameter");
    QTest::addColumn<float>("value");
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("NaN episodes") << 4 << std::nanf("");
    QTest::newRow("infinite epoch duration") << 30 << inf;
    QTest::newRow("huge first channel") << 32 << 1e20f;
    QTest::newRow("huge display number") << 73 << -1e20f;
    QTest::newRow("denormal interval") << 5 << std::numeric_limits<float>::denorm_min();
    QTest::newRow("NaN leak count") << 91 << std::nanf("");
}

// Either outcome is accepted, since some of these values may be ignored or limited; a refusal,
// however, must blame the value (2003) and not the file length.
void TestPClampHeaders::oddValuesConvertWithoutFault()
{
    QFETCH(int, parameter);
    QFETCH(float, value);
    OldFile f = fixtures::clampex52();
    f.p(parameter) = value;
    const auto r = readHeader(f.bytes(20 * 1024));
    // Whatever the verdict, the record stays within its tables.
    if (r.ok)
        QCOMPARE(plain(r.header.headerVersion), 1.84f);
    else
        QCOMPARE(r.error, 2003);
}

// Normally compares the seed files on disk with the fixtures, so after a fixture changes the seeds
// must be written again. With the environment variable set, even to an empty value, it writes them
// and compares nothing.
void TestPClampHeaders::fuzzSeedsAreTheFixtures()
{
    const QDir dir(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/fuzz/corpus/fuzz_abfheader"));
    const bool write = qEnvironmentVariableIsSet("VESPOLAR_WRITE_FUZZ_SEEDS");
    for (const auto &[name, bytes] : fixtures::seeds()) {
        QFile file(dir.filePath(name));
        if (write) {
            // The folder must already exist, because QFile does not create missing directories.
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
            continue;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY2(file.readAll() == bytes, qPrintable(name));
    }
}

// GUILESS runs the tests under a QCoreApplication, so no display is needed. The .moc include must
// follow the class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestPClampHeaders)
#include "tst_pclampheaders.moc"
