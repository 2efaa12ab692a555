// MacLab Chart recordings: block packings, gain and speed codes, and whole recordings read
// from a data fork with its own resource map or with a resource fork in a "._name" sidecar.

#include "graph-import/ChartReader.h"
#include "graph-import/ChartUnpacking.h"

#include "ChartFixtures.h"

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace chart;

namespace {

// A missing block and a block with no samples both become an empty list, so unpackBlock tests
// has_value() separately before it compares the samples.
QList<qint32> toList(const std::optional<Chart::BlockSamples>& samples)
{
    return samples ? QList<qint32>(samples->begin(), samples->end()) : QList<qint32>();
}

// Reads through the array's own at(), so values of another storage type arrive as double and can
// be compared with plain lists.
QList<double> values(const Column* column)
{
    QList<double> out;
    for (unsigned i = 0; i < column->dataArray->size(); ++i)
        out.append(column->dataArray->at(i));
    return out;
}

// Runs the reader on both forks in memory, with no file involved. The status goes out through
// result, while the ChartData is dropped on return, so a test that needs the block information has
// to call readChartForks itself.
std::unique_ptr<GraphDocument> read(const Recording& recording, int* result)
{
    auto document = std::make_unique<GraphDocument>(fourCharCode("CRec"));
    ChartData data;
    *result = Chart::readChartForks(*document, data, recording.dataFork(), recording.resourceFork());
    return document;
}

// Works on its own copy and overwrites exactly as many bytes as it puts in. The length stays the
// same, so the offsets stored elsewhere in the fork still point at the same data.
QByteArray withSizeAt(QByteArray bytes, qsizetype at, const QByteArray& value)
{
    bytes.replace(at, value.size(), value);
    return bytes;
}

} // namespace

// Qt Test runs each private slot by name and calls the slot with the same name plus _data first to
// fill its table. The class has no fields, so each test builds its own recording and none depends
// on another having run.
class TestChart : public QObject {
    Q_OBJECT

private slots:
    void packBits_data();
    void packBits();
    void unpackBlock_data();
    void unpackBlock();
    void gainCodes_data();
    void gainCodes();
    void speedCodes_data();
    void speedCodes();
    void codeUnits();

    void dataForkMapRecordingReadsCalibratedChannels();
    void sidecarRecordingReadsOlderCalibrations();
    void channelsThatSkipBlocksKeepTheirTimes();
    void unreadableFilesGiveMinusOne_data();
    void unreadableFilesGiveMinusOne();
    void damagedPartsAreReadWithinBounds_data();
    void damagedPartsAreReadWithinBounds();

    void fuzzSeedsAreTheFixtures();
};

// The consumed column counts the input bytes used, run headers included, even when a run is cut
// short by the end of the input or of the output.
void TestChart::packBits_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<int>("outSize");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("consumed");

    // A header below 0x80 copies header + 1 bytes, and one above 0x80 repeats the next byte 257 -
    // header times. FE AA gives 3 bytes, 02 a run of 3, FD AA 4, 03 a run of 4 and F7 AA 10, which
    // makes 24 bytes out of 15.
    QTest::newRow("published example")
        << QByteArray::fromHex("FEAA0280002AFDAA0380002A22F7AA")
        << 24 << QByteArray::fromHex("AAAAAA80002AAAAAAAAA80002A22AAAAAAAAAAAAAAAAAAAA") << 15;
    // 0x80 produces nothing and takes one byte. The 01 after it asks for two literals but finds
    // just FF, so one byte comes out and all three are consumed.
    QTest::newRow("no-op header") << QByteArray::fromHex("8001FF") << 2 << QByteArray::fromHex("FF") << 3;
    QTest::newRow("literal past the input") << QByteArray::fromHex("0501") << 6 << QByteArray::fromHex("01") << 2;
    // 00 copies the byte 01. FD then has nothing to repeat and writes nothing, yet the header
    // itself counts as consumed.
    QTest::newRow("repeat without its byte") << QByteArray::fromHex("0001FD") << 6 << QByteArray::fromHex("01") << 3;
    // The run announces four literals but the output holds two, so reading stops after the header
    // and two bytes, and 03 04 stay unread.
    QTest::newRow("literal past the output") << QByteArray::fromHex("0301020304") << 2
                                             << QByteArray::fromHex("0102") << 3;
    // 0x81 asks for 128 copies and three fit. The repeated byte counts as consumed all the same.
    QTest::newRow("repeat past the output") << QByteArray::fromHex("817F") << 3 << QByteArray::fromHex("7F7F7F") << 2;
}

void TestChart::packBits()
{
    QFETCH(QByteArray, packed);
    QFETCH(int, outSize);
    QFETCH(QByteArray, expected);
    QFETCH(int, consumed);
    // Guard bytes after the output show that no run writes past its end.
    QByteArray out(outSize + 4, char(0x5A));
    // Starts at a count that no row expects, so a call that leaves it unset fails the last
    // comparison.
    qsizetype read = -1;
    const qsizetype written = Chart::unpackBits(packed, out.data(), outSize, &read);
    // Taking just the written bytes checks the returned length together with the contents.
    QCOMPARE(out.first(written), expected);
    QCOMPARE(out.sliced(outSize), QByteArray(4, char(0x5A)));
    QCOMPARE(read, qsizetype(consumed));
}

// The count column is what the block table would ask for. It is separate from any count stored in
// the block itself, and several rows make the two disagree.
void TestChart::unpackBlock_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QList<qint32>>("samples");

    // Each byte is added to the previous sample, except that 80 announces a full 16-bit value, low
    // byte first. So 05 gives 5, FE (-2) gives 3, 80 10 27 gives 0x2710 = 10000 and 01 gives
    // 10001. Format 1 then negates them all.
    const QByteArray differences = differenceBlock(QByteArray::fromHex("05FE80102701"));
    QTest::newRow("8-bit differences, negated") << differences << 4 << 1 << true
                                                << QList<qint32>{-5, -3, -10000, -10001};
    // The high nibbles form the first sample and the low nibbles the second, with the last byte
    // most significant: 0x321 and 0xDEF. The latter is -529 as a signed 12-bit value, hence 529
    // after negation.
    const QByteArray twelve = twelveBitBlock(2, QByteArray::fromHex("1F2E3D"));
    QTest::newRow("12-bit layers, negated") << twelve << 2 << 2 << true << QList<qint32>{-0x321, 529};
    const QByteArray codes = sixteenBitBlock(0, 3, QByteArray::fromHex("0000000000002140"));
    // Formats 11 and 3 decode the same bytes to the same magnitudes and differ in sign: 11 keeps
    // 1, 0, 2 and 3 negates them.
    QTest::newRow("16-bit codes") << codes << 3 << 11 << true << QList<qint32>{1, 0, 2};
    QTest::newRow("16-bit codes, negated") << codes << 3 << 3 << true << QList<qint32>{-1, 0, -2};
    // With a repeat factor of 3 the codes 1, 0, 2 would fill nine places. The table count of 7
    // cuts the last run to a single 2.
    QTest::newRow("16-bit codes repeated") << sixteenBitBlock(3, 7, QByteArray::fromHex("0000000000002140")) << 7 << 12
                                           << true << QList<qint32>{1, 1, 1, 0, 0, 0, 2};
    // Negating -32768 gives 32768, which does not fit in 16 bits. This row needs the samples to be
    // widened to qint32 before the sign changes.
    QTest::newRow("raw, negated") << rawBlock({5, -32768}) << 2 << 0 << true << QList<qint32>{-5, 32768};
    QTest::newRow("raw, kept") << rawBlock({5, -32768}) << 2 << 8 << true << QList<qint32>{5, -32768};
    // The block holds two samples and the table asks for one, so the result has the table's length
    // and the second sample is left out.
    QTest::newRow("block count covers a shorter table count") << twelve << 1 << 2 << true << QList<qint32>{-0x321};

    // From here on the block is refused as a whole: the result is empty even where some samples
    // could have been decoded.
    QTest::newRow("unknown format") << rawBlock({1}) << 1 << 5 << false << QList<qint32>{};
    QTest::newRow("raw samples past the block") << rawBlock({1}) << 2 << 8 << false << QList<qint32>{};
    // The bytes encode four samples, so a count of five fails rather than returning the four.
    QTest::newRow("differences run out") << differences << 5 << 1 << false << QList<qint32>{};
    // After the sample 1, 80 promises a two-byte value that is not there.
    QTest::newRow("absolute value cut off") << differenceBlock(QByteArray::fromHex("0180")) << 2 << 1 << false
                                            << QList<qint32>{};
    // The leading count is 10 but two bytes follow, so the block is refused although a single
    // sample is wanted.
    QTest::newRow("packed bytes short of the count") << be16(10) + QByteArray::fromHex("0201") << 1 << 1 << false
                                                     << QList<qint32>{};
    QTest::newRow("block count below the table count") << twelve << 3 << 2 << false << QList<qint32>{};
    QTest::newRow("table count above 16000") << rawBlock({1}) << 16001 << 8 << false << QList<qint32>{};
    QTest::newRow("block count negative") << twelveBitBlock(-2, QByteArray::fromHex("1F2E3D")) << 1 << 2 << false
                                          << QList<qint32>{};
    QTest::newRow("negative repeat factor") << sixteenBitBlock(-3, 7, QByteArray::fromHex("0000000000002140")) << 7 << 12
                                            << false << QList<qint32>{};
    QTest::newRow("header cut off") << QByteArray("\x00", 1) << 1 << 3 << false << QList<qint32>{};
}

void TestChart::unpackBlock()
{
    QFETCH(QByteArray, block);
    QFETCH(int, count);
    QFETCH(int, format);
    QFETCH(bool, fits);
    QFETCH(QList<qint32>, samples);
    // The expectation has to be set before the call. Qt Test also fails the row if the message
    // never appears, so this checks that format 5 is reported.
    if (format == 5)
        QTest::ignoreMessage(QtDebugMsg, "Unknown Data format");
    const auto unpacked = Chart::UnPackBlock(block, count, format);
    QCOMPARE(unpacked.has_value(), fits);
    QCOMPARE(toList(unpacked), samples);
}

// Three codes span a decade, in the steps 0.25, 0.1, 0.05, and nine codes change the unit prefix.
// Code 9 is therefore 0.25 x 10^-3 = 2.5e-4 with mV: the factor stays in volts and the unit text
// is chosen apart from it. Codes beyond the known prefixes give a question mark.
void TestChart::gainCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("units");
    const QList<std::tuple<int, double, QString>> rows = {
        {0, 0.25, "V"}, {1, 0.1, "V"}, {2, 0.05, "V"}, {3, 0.025, "V"}, {4, 0.01, "V"},
        {-1, 0.5, "kV"}, {-2, 1.0, "kV"}, {-3, 2.5, "kV"}, {9, 2.5e-4, "mV"}, {19, 1e-7, "\u00B5V"},
        // A multiple of -9 is the decade just below -8, not two decades below.
        {-8, 100.0, "kV"}, {-9, 250.0, "kV"}, {-10, 500.0, "MV"}, {70, 1e-24, "?V"}};
    for (const auto& [code, factor, units] : rows)
        QTest::addRow("%d", code) << code << factor << units;
}

// The comparison is relative, so it still tells factors as small as 1e-24 apart. The null argument
// leaves out the digit count, which codeUnits checks.
void TestChart::gainCodes()
{
    QFETCH(int, code);
    QFETCH(double, factor);
    QFETCH(QString, units);
    double f = 0.0;
    Chart::GetGainInfo(short(code), &f, nullptr);
    QVERIFY2(qFuzzyCompare(f, factor), qPrintable(QString::number(f)));
    QString text;
    Chart::GetGainUnits(short(code), text);
    QCOMPARE(text, units);
}

// The multiplier is a fixed-point number with 16 fraction bits, and zero leaves the interval as
// the code gives it. For code 3, 0x18000 / 65536 = 1.5 turns 1 s into 1.5 s. Code 0 gives the same
// 5.0 as code 1 but is labelled in minutes.
void TestChart::speedCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<qint32>("multiplier");
    QTest::addColumn<double>("interval");
    QTest::addColumn<QString>("units");
    const QList<std::tuple<int, qint32, double, QString>> rows = {
        {1, 0, 5.0, "s"}, {2, 0, 2.5, "s"}, {3, 0, 1.0, "s"}, {4, 0, 0.5, "s"}, {5, 0, 0.25, "s"},
        {6, 0, 0.1, "s"}, {7, 0, 0.05, "s"}, {10, 0, 0.005, "ms"}, {19, 0, 5e-6, "\u00B5s"},
        {3, 0x18000, 1.5, "s"}, {0, 0, 5.0, "min"}, {64, 0, 5e-21, "?s"}};
    // The multiplier is part of the row name so that the two rows for code 3 stay distinct, as "3
    // x 0" and "3 x 1.5".
    for (const auto& [code, multiplier, interval, units] : rows)
        QTest::addRow("%d x %g", code, multiplier / 65536.0) << code << multiplier << interval << units;
}

void TestChart::speedCodes()
{
    QFETCH(int, code);
    QFETCH(qint32, multiplier);
    QFETCH(double, interval);
    QFETCH(QString, units);
    double t = 0.0;
    Chart::GetSpeedInfo(short(code), multiplier, &t, nullptr);
    QVERIFY2(qFuzzyCompare(t, interval), qPrintable(QString::number(t)));
    QString text;
    Chart::GetSpeedUnits(short(code), text);
    QCOMPARE(text, units);
}

void TestChart::codeUnits()
{
    // Digits of the decade go with the factor: code 10 is 0.005 s with three digits.
    int digits = 0;
    Chart::GetSpeedInfo(10, 0, nullptr, &digits);
    QCOMPARE(digits, 3);
    // Gain code 0 is 0.25, which takes two digits. The factor pointer is null here, so the digits
    // must come out without it.
    Chart::GetGainInfo(0, nullptr, &digits);
    QCOMPARE(digits, 2);
}

// The two blocks of 100 samples run at 0.1 s and 0.05 s. The second starts where the first ends,
// at 100 x 0.1 = 10 s, and its last sample lies at 10 + 99 x 0.05 = 14.95 s.
void TestChart::dataForkMapRecordingReadsCalibratedChannels()
{
    int result = 0;
    const auto document = read(twoChannelsTwoBlocks(), &result);
    QCOMPARE(result, 0);
    QCOMPARE(document->columns.size(), 3);
    QCOMPARE(document->xColumns.size(), 1);

    XColumn* time = document->xColumns.first();
    // The time column is listed in both columns and xColumns as the same object, so the three
    // columns are one time and two channels.
    QCOMPARE(document->columns.first(), time);
    QCOMPARE(time->getTitle(), QStringLiteral("Time"));
    QCOMPARE(time->getUnits().unit, QStringLiteral("s"));
    const QList<double> t = values(time);
    QCOMPARE(t.size(), 200);
    QCOMPARE(t.at(0), 0.0);
    QVERIFY(qFuzzyCompare(t.at(99), 9.9));
    QVERIFY(qFuzzyCompare(t.at(100), 10.0));
    QVERIFY(qFuzzyCompare(t.at(199), 14.95));

    // Calibrated: sample x 2 x gain 0.1 + 1, in mV, held in V.
    const Column* pressure = document->columns.at(1);
    QCOMPARE(pressure->getTitle(), QStringLiteral("Pressure"));
    QCOMPARE(pressure->getUnits().unit, QStringLiteral("V"));
    const QList<double> p = values(pressure);
    QCOMPARE(p.size(), 200);
    // Sample 5 gives 5 x 0.2 + 1 = 2 mV, stored as 0.002 V. Index 150 checks the same calibration
    // in the second block.
    QVERIFY(qFuzzyCompare(p.at(5), (5 * 0.2 + 1.0) * 1e-3));
    QVERIFY(qFuzzyCompare(p.at(150), (150 * 0.2 + 1.0) * 1e-3));

    const Column* current = document->columns.at(2);
    QCOMPARE(current->getTitle(), QStringLiteral("Im"));
    QCOMPARE(current->getUnits().unit, QStringLiteral("V"));
    QCOMPARE(current->getUnits().prefix, short(0));
    // No scale or offset beyond the gain enters here: the sample at index 150 is -50, and -50 x
    // 0.1 = -5 V.
    QVERIFY(qFuzzyCompare(values(current).at(150), -50 * 0.1));

    QCOMPARE(document->traces.size(), 2);
    // Both channels have data in every block, so they share the one time column instead of getting
    // their own.
    for (const Trace* trace : document->traces)
        QCOMPARE(trace->xColumn, time);
    QCOMPARE(document->groups.size(), 1);
}

// Goes through readChart with a real file, because the resource fork has to be found next to it on
// disk.
void TestChart::sidecarRecordingReadsOlderCalibrations()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Recording recording = olderVersionTwo();
    const QString path = dir.filePath(QStringLiteral("recording"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(recording.dataFork());
    // Closing flushes the data fork to disk before the same QFile object is opened again for
    // reading.
    file.close();
    QVERIFY(writeAppleDouble(path, fourCharCode("CRec"), fourCharCode("ADIC"), recording.resources));

    QVERIFY(file.open(QIODevice::ReadOnly));
    GraphDocument document(fourCharCode("CRec"));
    ChartData data;
    QCOMPARE(Chart::readChart(document, file, data), 0);
    QCOMPARE(document.columns.size(), 3);

    const Column* temp = document.columns.at(1);
    QCOMPARE(temp->getTitle(), QStringLiteral("Temp \u00B5V"));
    QCOMPARE(temp->getUnits().unit, QStringLiteral("N"));
    // The expected values are built from the same product because 3.0 * 0.1 is not the same double
    // as 0.3. Sample 10 gives 10 x 0.3 + 0.5 = 3.5.
    const double scale = 3.0 * 0.1;
    QCOMPARE(values(temp), (QList<double>{10 * scale + 0.5, 20 * scale + 0.5, 30 * scale + 0.5}));

    // 'Unts': units from byte 3 without the no-break space of the conversion.
    const Column* current = document.columns.at(2);
    QCOMPARE(current->getTitle(), QStringLiteral("A-D channel #  1"));
    QCOMPARE(current->getUnits().unit, QStringLiteral("A"));
    // Sample 3 with scale 0.4 and offset -1 gives 0.2, and the factor 1e-12 brings it to amperes.
    QVERIFY(qFuzzyCompare(values(current).at(2), (3 * 0.4 - 1.0) * 1e-12));
    QVERIFY(qFuzzyCompare(values(document.columns.at(0)).at(2), 2.0));
}

// The first block has two samples 1 s apart and the second three samples 0.5 s apart, from 2 s on.
// One channel has data in the first block alone and the other in the second alone, so neither fits
// the shared time column.
void TestChart::channelsThatSkipBlocksKeepTheirTimes()
{
    int result = 0;
    const auto document = read(skippedBlocks(), &result);
    QCOMPARE(result, 0);
    // Shared time, then each channel after its own times.
    QCOMPARE(document->columns.size(), 5);
    QCOMPARE(document->xColumns.size(), 3);
    QCOMPARE(values(document->columns.at(0)), (QList<double>{0.0, 1.0, 2.0, 2.5, 3.0}));

    const auto* ownTime2 = document->columns.at(1);
    QVERIFY(ownTime2->isAnXAxisColumn());
    QCOMPARE(ownTime2->getTitle(), QStringLiteral("Time"));
    QCOMPARE(ownTime2->getUnits().unit, QStringLiteral("s"));
    QCOMPARE(values(ownTime2), (QList<double>{0.0, 1.0}));
    QCOMPARE(document->columns.at(2)->getTitle(), QStringLiteral("A-D channel #  2"));
    QCOMPARE(values(document->columns.at(2)), (QList<double>{0.1, 0.2}));

    // The times start at 2.0 and not at 0, since the skipped block still takes up its time.
    QCOMPARE(values(document->columns.at(3)), (QList<double>{2.0, 2.5, 3.0}));
    QCOMPARE(document->columns.at(4)->getTitle(), QStringLiteral("A-D channel #  3"));
    QCOMPARE(values(document->columns.at(4)).size(), 3);

    QCOMPARE(document->traces.size(), 2);
    QCOMPARE(document->traces.at(0)->xColumn, document->columns.at(1));
    QCOMPARE(document->traces.at(0)->yColumn, document->columns.at(2));
    QCOMPARE(document->traces.at(1)->xColumn, document->columns.at(3));
    // A column's index has to match its position, also after the time columns are placed between
    // the channels.
    for (int i = 0; i < document->columns.size(); ++i)
        QCOMPARE(document->columns.at(i)->index, i);
}

void TestChart::unreadableFilesGiveMinusOne_data()
{
    QTest::addColumn<QByteArray>("dataFork");
    QTest::addColumn<QByteArray>("resourceFork");

    // A readable recording, from which the rows below change or cut one part at a time.
    const QByteArray v3 = twoChannelsTwoBlocks().dataFork();
    QTest::newRow("neither fork nor signature") << QByteArray(64, 'x') << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("wrong signature") << withSizeAt(v3, 0, "Chart Data Fork Filf") << QByteArray();
    QTest::newRow("byte 22 not 1") << withSizeAt(v3, 22, be16(2)) << QByteArray();
    QTest::newRow("map offset 0") << withSizeAt(v3, 24, be32(0)) << QByteArray();
    QTest::newRow("map beyond the file") << withSizeAt(v3, 28, be32(v3.size())) << QByteArray();
    // 26 bytes end in the middle of the four-byte map offset that starts at 24.
    QTest::newRow("header cut short") << v3.first(26) << QByteArray();

    Recording version1 = olderVersionTwo();
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end. The index relies on 'vers' being the fixture's first resource.
    version1.resources[0].data = QByteArray("\x01\x00\x00\x01", 4);
    QTest::newRow("version 1") << version1.dataFork() << version1.resourceFork();
    Recording shortVers = olderVersionTwo();
    shortVers.resources[0].data = QByteArray("\x01\x00\x00", 3);
    QTest::newRow("'vers' shorter than 4 bytes") << shortVers.dataFork() << shortVers.resourceFork();

    Recording noTable = twoChannelsTwoBlocks();
    // The resource is removed before dataFork() lays out the bytes, so the map in the fork is
    // consistent and simply lacks this type.
    noTable.resources.removeIf([](const SidecarResource& r) { return r.type == fourCharCode("Alcc"); });
    QTest::newRow("no 'Alcc'") << noTable.dataFork() << QByteArray();
    Recording noMaps = twoChannelsTwoBlocks();
    noMaps.resources.removeIf([](const SidecarResource& r) { return r.type == fourCharCode("Map3"); });
    QTest::newRow("no channel data") << noMaps.dataFork() << QByteArray();
    // The first 200 bytes keep the fork's header, whose offsets then refer to parts that have been
    // cut off.
    QTest::newRow("resource fork pointing outside itself")
        << olderVersionTwo().dataFork() << olderVersionTwo().resourceFork().first(200);
}

// A failed read must leave nothing behind: no columns, no traces and no blocks, so a caller can
// test the status alone.
void TestChart::unreadableFilesGiveMinusOne()
{
    QFETCH(QByteArray, dataFork);
    QFETCH(QByteArray, resourceFork);
    GraphDocument document(fourCharCode("CRec"));
    ChartData data;
    QCOMPARE(Chart::readChartForks(document, data, dataFork, resourceFork), -1);
    QVERIFY(document.columns.isEmpty());
    QVERIFY(document.traces.isEmpty());
    QVERIFY(data.blocks.isEmpty());
}

// Unlike the rows for unreadable files, these must still read with status 0 and keep whatever is
// intact. A firstBlockPastEnd of -1 means that no block pointed beyond the data fork.
void TestChart::damagedPartsAreReadWithinBounds_data()
{
    QTest::addColumn<QByteArray>("dataFork");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("firstValue"); // of the first channel
    QTest::addColumn<int>("firstBlockPastEnd");

    // Starts from a fresh recording on each call, swaps the bytes of the resource with this type
    // and id, and then lays out the fork, so sizes and offsets in the map fit the new bytes. An id
    // that matches nothing would leave the recording intact.
    auto changed = [](const char (&type)[5], qint16 id, const QByteArray& bytes) {
        Recording r = twoChannelsTwoBlocks();
        for (SidecarResource& resource : r.resources) {
            if (resource.type == fourCharCode(type) && resource.id == id)
                resource.data = bytes;
        }
        return r.dataFork();
    };
    const QStringList both{QStringLiteral("Pressure"), QStringLiteral("Im")};
    // The first sample is 0, so what remains is the offset: (0 x 0.2 + 1) mV = 0.001 V.
    const double calibrated = 1e-3;
    // The offset 1.0 survives the cut but the unit text does not, so the first value stays 1.0
    // instead of being scaled from mV.
    QTest::newRow("'UntA' cut inside its record")
        << changed("UntA", 1, calibrationTable({calibrationRecord(true, 1.0, 2.0, "mV")}).first(20))
        << both << 200 << 1.0 << -1;
    QTest::newRow("'UntA' without the record") << changed("UntA", 1, QByteArray(4, '\0')) << both << 200 << 0.0 << -1;
    QTest::newRow("'Alcc' with a partial entry")
        << changed("Alcc", 1, blockTable({{100, 6}, {100, 7}}) + QByteArray(25, '\0')) << both << 200 << calibrated << -1;
    QTest::newRow("'Alcc' with one entry")
        << changed("Alcc", 1, blockTable({{100, 6}})) << both << 100 << calibrated << -1;
    // The length byte says 240 while three characters follow, and the title is those three.
    QTest::newRow("title length past its text")
        << changed("STR ", 1099, QByteArray("\xF0Pre", 4)) << QStringList{QStringLiteral("Pre"), QStringLiteral("Im")}
        << 200 << calibrated << -1;
    // An empty title falls back to the numbered default. Numbers start at 0, so the second channel
    // is 1.
    QTest::newRow("title of no bytes")
        << changed("STR ", 1100, QByteArray()) << QStringList{QStringLiteral("Pressure"), QStringLiteral("A-D channel #  1")}
        << 200 << calibrated << -1;

    // A block that does not fit is left out of its channel, which then has times of its own.
    Recording r = twoChannelsTwoBlocks();
    QList<MapEntry> map0;
    // A map entry starts with the block's offset and packed size, here 200 bytes for 100 raw
    // samples. Its last field is the packing plus 16 times the calibration record, so 8 + 16 is
    // packing 8 with record 1. An offset equal to the fork's size lies just past its last byte.
    map0.append({qint64(r.dataFork().size()), 200, 1, 8 + 16});
    map0.append({32 + 400, 200, 1, 8 + 16});
    // Index 4 has to stay the first channel's block map in the fixture, since the checks below
    // look at that channel.
    r.resources[4].data = blockMap(map0);
    // With the first block gone the channel starts at sample 100: (100 x 0.2 + 1) mV = 0.021 V.
    // The last column names block 0 as the one past the end.
    QTest::newRow("block beyond the data fork") << r.dataFork() << both << 100 << (100 * 0.2 + 1.0) * 1e-3 << 0;
    // Packing 6 loses the second block this time, so the channel keeps its first 100 samples and
    // its first value. Such a block does not count as past the end.
    r.resources[4].data = blockMap({{32, 200, 1, 8 + 16}, {32 + 400, 200, 1, 6}});
    QTest::newRow("unknown packing") << r.dataFork() << both << 100 << calibrated << -1;
    r.resources[4].data = blockMap({{32, -2, 1, 8 + 16}, {32 + 400, 200, 1, 8 + 16}});
    QTest::newRow("negative packed size") << r.dataFork() << both << 100 << (100 * 0.2 + 1.0) * 1e-3 << -1;
    // The second block names record 40, which the table does not have. Both blocks still give
    // their samples, and the first keeps its offset of 1.0.
    r.resources[4].data = blockMap({{32, 200, 1, 8 + 16}, {32 + 400, 200, 1, 8 + 16 * 40}});
    // Units follow the channel's last block with data.
    QTest::newRow("'UntA' record beyond the table") << r.dataFork() << both << 200 << 1.0 << -1;
    // One whole entry and five stray bytes: the second block has no entry and is left out for this
    // channel.
    r.resources[4].data = blockMap({{32, 200, 1, 8 + 16}}).append(QByteArray(5, '\0'));
    QTest::newRow("block map shorter than the table") << r.dataFork() << both << 100 << calibrated << -1;
    QTest::newRow("block count above 16000")
        << changed("Alcc", 1, blockTable({{16001, 6}, {100, 7}})) << both << 100 << (100 * 0.2 + 1.0) * 1e-3 << -1;
}

void TestChart::damagedPartsAreReadWithinBounds()
{
    QFETCH(QByteArray, dataFork);
    QFETCH(QStringList, titles);
    QFETCH(int, rows);
    QFETCH(double, firstValue);
    QFETCH(int, firstBlockPastEnd);
    GraphDocument document(fourCharCode("CRec"));
    ChartData data;
    // The resource fork is empty because this recording carries its resource map in the data fork.
    QCOMPARE(Chart::readChartForks(document, data, dataFork, {}), 0);
    QCOMPARE(data.firstBlockPastEnd, firstBlockPastEnd);
    QVERIFY(data.blockCount >= 1);
    QStringList read;
    for (const Column* column : std::as_const(document.columns)) {
        if (!column->isAnXAxisColumn())
            read.append(column->getTitle());
    }
    QCOMPARE(read, titles);
    const Column* first = document.traces.first()->yColumn;
    QCOMPARE(int(first->dataArray->size()), rows);
    // The times must shrink together with the samples when a block is left out, or the trace would
    // pair values with the wrong times.
    QCOMPARE(int(document.traces.first()->xColumn->dataArray->size()), rows);
    // One is added to both sides because qFuzzyCompare cannot compare against zero, which one row
    // expects.
    QVERIFY2(qFuzzyCompare(1.0 + first->dataArray->at(0), 1.0 + firstValue),
             qPrintable(QString::number(first->dataArray->at(0))));
}

// Compares the stored fuzz seeds byte for byte with what the fixtures build now, so a changed
// fixture fails until the seeds are written again. Setting the environment variable, even to an
// empty value, writes them instead of comparing.
void TestChart::fuzzSeedsAreTheFixtures()
{
    const QDir dir(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/fuzz/corpus/fuzz_chart"));
    const bool write = qEnvironmentVariableIsSet("VESPOLAR_WRITE_FUZZ_SEEDS");
    for (const auto& [name, bytes] : chart::seeds()) {
        QFile file(dir.filePath(name));
        if (write) {
            // Opening for writing replaces an existing seed but does not create the folder, which
            // must already be there.
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
            continue;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY2(file.readAll() == bytes, qPrintable(name));
    }
}

// Runs without a GUI application, as the tests use no widgets.
QTEST_GUILESS_MAIN(TestChart)
#include "tst_chart.moc"
