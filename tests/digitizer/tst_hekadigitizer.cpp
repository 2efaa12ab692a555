// The HEKA/Instrutech device against the in-process LIH stand-in: search,
// initialisation, rates, channel blocks, sweeps, continuous top-ups, and the
// library loaded from a file.

#include "CapturedOutput.h"
#include "DigitizerFixture.h"
#include "FakeLih.h"

#include "digitizer/heka/HEKA_Digitizer.h"
#include "digitizer/heka/LihLibrary.h"
#include "framework/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using Calls = std::vector<std::string>;

// Tests that need a board create a FakeLih first and hand FakeLih::api() to the device. Fields of
// the fake choose what the board answers; its logs, such as calls, starts and appends, show what
// the device asked for. The checks compare both these logs and the device's public state.
class TestHEKADigitizer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void indexOutsideTheTableCallsNothing_data();
    void indexOutsideTheTableCallsNothing();
    void searchListsTheBoardsThatOpen();
    void initialisationReadsTheBoard();
    void badBoardInformationFails_data();
    void badBoardInformationFails();
    void sequenceSizes_data();
    void sequenceSizes();
    void intervalsStayWithinTheBoard_data();
    void intervalsStayWithinTheBoard();
    void extraChannelDrivesNoOutput();
    void gainsSelectRanges();
    void stimulusEdgeCases();
    void singleChannelIO();
    void channelsOutsideTheDevice_data();
    void channelsOutsideTheDevice();
    void singleSweepLayout_data();
    void singleSweepLayout();
    void refusedStartReadsNothing();
    void keyEndsAnEndlessTriggerWait();
    void triggeredSweepWithoutCrossingFails();
    void continuousTopUpStaysInTheStimulus();
    void continuousUpdateResults();
    void libraryLoadsFromAFile();

private:
    // Gives an initialised device on the configuration of that index, or null if initialisation
    // failed, so callers verify the pointer first. The device calls Shutdown when it is destroyed,
    // hence lih must outlive it: declare lih before the device.
    std::unique_ptr<HEKA_Digitizer> openDevice(FakeLih &lih, int index = 1);

    InstalledClock installed;
    // One object serves all tests, and a key set by one test stays set. init() clears it, or a 'q'
    // left behind could stop the next sweep.
    TestKeys keys;
};

// Qt Test runs this before each test function and again before each row of its data.
void TestHEKADigitizer::init()
{
    installed.start();
    keys.key = 0;
    keys.reads = 0;
}

void TestHEKADigitizer::cleanup() { installed.stop(); }

std::unique_ptr<HEKA_Digitizer> TestHEKADigitizer::openDevice(FakeLih &lih, int index)
{
    auto device = std::make_unique<HEKA_Digitizer>(FakeLih::api());
    device->setKeySource(&keys);
    if (device->initializeDigitizer(index) != 0)
        return nullptr;
    // Drops the entries of the initialisation itself, so that a test can compare the log with
    // exactly the calls it causes, or demand that it is empty.
    lih.calls.clear();
    return device;
}

void TestHEKADigitizer::indexOutsideTheTableCallsNothing_data()
{
    QTest::addColumn<int>("index");
    // The table has six configurations, 0 to 5, so 6 is the first index past its end.
    QTest::newRow("6") << 6;
    QTest::newRow("-1") << -1;
}

void TestHEKADigitizer::indexOutsideTheTableCallsNothing()
{
    QFETCH(int, index);
    FakeLih lih;
    {
        HEKA_Digitizer device(FakeLih::api());
        // -99 marks an index that was refused before the library was asked. It differs from -98,
        // for unusable board information, and from codes the library returns itself.
        QCOMPARE(device.initializeDigitizer(index), -99);
        QVERIFY(lih.calls.empty());
        QCOMPARE(device.digitizerKind, 0);
    }
    // The inner block has destroyed the device by now. Its destructor shuts the library down even
    // though no interface was opened, and that is the sole call.
    QCOMPARE(lih.calls, Calls { "Shutdown" });
}

void TestHEKADigitizer::searchListsTheBoardsThatOpen()
{
    FakeLih lih; // configurations 1 and 2 open
    HEKA_Digitizer device(FakeLih::api());
    DigitizerDescription table[20];
    int count = -1;
    device.searchForHEKADigitizers(count, table);
    // The found boards are packed from entry 0 on: configurations 1 and 2 land in entries 0 and 1.
    // deviceIndex keeps the configuration number, which is what initializeDigitizer() takes.
    QCOMPARE(count, 2);
    QCOMPARE(QByteArray(table[0].name), QByteArray("Instrutech ITC-18 : USB interface"));
    QCOMPARE(QByteArray(table[1].name), QByteArray("HEKA LIH 8+8 : Serial # FAKE-8808"));
    QCOMPARE(table[0].digitizerKind, 88);
    QCOMPARE(table[1].digitizerKind, 88);
    QCOMPARE(table[0].boardType, 1);
    QCOMPARE(table[1].boardType, 3);
    QCOMPARE(table[0].deviceIndex, 1);
    QCOMPARE(table[1].deviceIndex, 2);
    // Each of the six configurations is tried once. The four that do not open cause no request for
    // an error text.
    QCOMPARE(lih.calls, Calls(6, "InitializeInterface"));

    // A serial number without terminator is cut at the end of the setup record.
    lih.opens = { false, false, true, false, false, false };
    lih.serial = std::string(80, 'S');
    device.searchForHEKADigitizers(count, table);
    // The count is set anew by each search; it is not added to the 2 of the search before.
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(table[0].name), "HEKA LIH 8+8 : Serial # " + QByteArray(35, 'S'));
}

void TestHEKADigitizer::initialisationReadsTheBoard()
{
    FakeLih lih;
    // More channels than the device has room for: 20 ADCs are cut to 16 and 8 DACs to 4, while the
    // FIFO length is taken as reported.
    lih.adcCount = 20;
    lih.dacCount = 8;
    lih.fifoLength = 4096;
    HEKA_Digitizer device(FakeLih::api());
    QCOMPARE(device.initializeDigitizer(1), 0);
    QCOMPARE(device.digitizerKind, 88);
    QCOMPARE(device.digitizerModel, 18000);
    // The library gives the tick in seconds and the device keeps microseconds, so 1e-6 becomes
    // 1.0. The interval limits below are in microseconds too.
    QCOMPARE(device.clockTick, 1.0);
    QCOMPARE(device.minimumInterval, 5.0);
    QCOMPARE(device.maximumInterval, 1e6);
    QCOMPARE(device.fifoSize, 4096);
    QCOMPARE(device.numberOfADCChannels, 16);
    QCOMPARE(device.numberOfDACChannels, 4);
    QCOMPARE(device.sampleInterval, 100u); // 10 kHz on a 1 µs tick
    QVERIFY(device.digitizerHasADCPreamplifier());
    QCOMPARE(lih.calls, (Calls { "InitializeInterface", "GetBoardInfo" }));

    // The models of the other configurations.
    const int models[] = { 16000, 18000, 88, 16, 18, 1600 };
    lih.opens.fill(true);
    // The same device is initialised six times over, so a new initialisation must replace the
    // model of the previous one.
    for (int index = 0; index < 6; ++index) {
        QCOMPARE(device.initializeDigitizer(index), 0);
        QCOMPARE(device.digitizerModel, models[index]);
    }

    // A board that does not open reports the library's code and its error text.
    lih.opens.fill(false);
    lih.calls.clear();
    // 17 comes from the fake library and is passed on unchanged.
    QCOMPARE(device.initializeDigitizer(0), 17);
    QCOMPARE(lih.calls, (Calls { "InitializeInterface", "GetErrorText" }));
    // The device was working a moment ago with kind 88. A failed initialisation takes that back,
    // so digitizerKind tells whether a board is usable.
    QCOMPARE(device.digitizerKind, 0);
}

void TestHEKADigitizer::badBoardInformationFails_data()
{
    QTest::addColumn<double>("tick");
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("adcs");
    // Each row spoils one value and leaves the other two valid, so each check has to work by
    // itself.
    QTest::newRow("tick 0") << 0.0 << 100 << 8;
    QTest::newRow("tick NaN") << std::nan("") << 100 << 8;
    QTest::newRow("tick infinite") << HUGE_VAL << 100 << 8;
    QTest::newRow("negative FIFO") << 1e-6 << -1 << 8;
    QTest::newRow("negative ADC count") << 1e-6 << 100 << -4;
}

void TestHEKADigitizer::badBoardInformationFails()
{
    QFETCH(double, tick);
    QFETCH(int, fifo);
    QFETCH(int, adcs);
    FakeLih lih;
    lih.boardInfo[0] = tick;
    lih.fifoLength = fifo;
    lih.adcCount = adcs;
    HEKA_Digitizer device(FakeLih::api());
    QCOMPARE(device.initializeDigitizer(1), -98);
    // The values are checked before they are stored: with an ADC count of 8 in the tick rows, the
    // 16 below shows that not even the valid part of a bad answer is taken over.
    QCOMPARE(device.clockTick, 0.1); // the defaults stay
    QCOMPARE(device.numberOfADCChannels, 16);
}

void TestHEKADigitizer::sequenceSizes_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("size");
    // Pairs of block count and expected size. A count moves up to the next size the device knows:
    // 3 gives 4, 6 gives 8, 9 gives 10, 11 gives 16 and 17 gives 20. No blocks still give 1, and
    // 21, above the largest of these sizes, is returned as it is.
    const int rows[][2] = { { 0, 1 }, { 1, 1 }, { 3, 4 }, { 5, 5 }, { 6, 8 }, { 9, 10 }, { 11, 16 },
        { 12, 16 }, { 17, 20 }, { 21, 21 } };
    for (const auto &row : rows)
        QTest::addRow("%d blocks", row[0]) << row[0] << row[1];
}

void TestHEKADigitizer::sequenceSizes()
{
    QFETCH(int, blocks);
    QFETCH(int, size);
    QCOMPARE(HEKA_Digitizer::sequenceSizeFor(blocks), size);
}

void TestHEKADigitizer::intervalsStayWithinTheBoard_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<unsigned>("ticks");
    // 1 Hz would need 1,000,000 ticks of 1 µs. The interval stops at 65535 ticks, although the
    // board itself reports a maximum of 1e6 µs.
    QTest::newRow("too low") << 1.0 << 65535u;
    // Zero and negative rates have no meaningful interval and get the longest one, as a very low
    // rate does.
    QTest::newRow("zero") << 0.0 << 65535u;
    QTest::newRow("negative") << -5.0 << 65535u;
    QTest::newRow("rounds to 0 ticks") << 1e9 << 5u; // the board's 5 µs minimum
    // 300 kHz is 3.33 µs, below the 5 µs of the board, so the interval is raised to 5 ticks.
    QTest::newRow("below the minimum") << 300000.0 << 5u;
    // 1 s / 2500 is 400 µs, that is 400 ticks, inside both limits and therefore kept.
    QTest::newRow("within") << 2500.0 << 400u;
}

void TestHEKADigitizer::intervalsStayWithinTheBoard()
{
    QFETCH(double, requested);
    QFETCH(unsigned, ticks);
    FakeLih lih;
    auto device = openDevice(lih);
    QVERIFY(device);
    const double rate = selectChannels(*device, { { 0 }, {}, {}, {} }, requested);
    QCOMPARE(device->sampleInterval, ticks);
    // The returned rate is the one really used, computed back from the whole number of ticks. A
    // request for 1 Hz thus returns 1 / 0.065535 s, about 15.26 Hz.
    QCOMPARE(rate, 1.0 / (ticks * 1e-6));
    QCOMPARE(device->sampleRate, rate);
}

void TestHEKADigitizer::extraChannelDrivesNoOutput()
{
    FakeLih lih;
    auto device = openDevice(lih);
    QVERIFY(device);
    // The lists select ADCs, DACs, digital inputs and digital outputs; the last value is the extra
    // ADC channel. With it the sweep only records: two DACs and a digital line are asked for, yet
    // all outputs are switched off.
    selectChannels(*device, { { 1, 2 }, { 0, 1 }, { 3 }, { 0 }, 5 });
    QCOMPARE(device->inputSequenceSize, 4);
    QCOMPARE(device->outputSequenceSize, 0);
    QCOMPARE(device->outputSignalConversions(100), 0);
    // Four input blocks of 100 samples: ADC 1, ADC 2, the digital input and the extra channel 5.
    QCOMPARE(device->inputSignalConversions(100), 400);
    QCOMPARE(device->sequenceSize, 4);
    QVERIFY(device->adcEnabled[5]);
    for (int d = 0; d < 4; ++d)
        QVERIFY(!device->dacEnabled[d]);
    QVERIFY(!device->digitalOutputEnabled);

    // Blocks: 3 outputs of n + 256, 2 inputs of n.
    selectChannels(*device, { { 0 }, { 0, 3 }, { 1 }, { 2 } });
    QCOMPARE(device->outputSignalConversions(100), 3 * 356);
    QCOMPARE(device->inputSignalConversions(100), 200);
    // Outputs and inputs share one sequence size. The three output blocks set it here, rounded up
    // to 4.
    QCOMPARE(device->sequenceSize, 4);
}

void TestHEKADigitizer::gainsSelectRanges()
{
    FakeLih lih;
    auto itc18 = openDevice(lih, 1);
    QVERIFY(itc18);
    // Limits setADCGain() to five channels, so that the log of ranges holds just the pairs listed
    // below.
    itc18->numberOfADCChannels = 5;
    int gains[16] = { 1, 2, 5, 10, 3 };
    itc18->setADCGain(gains);
    // Pairs of channel and range. Gains 1, 2, 5 and 10 select ranges 0 to 3; a gain of 3 is not
    // offered and falls back to range 0, stored as gain 1. The stored gain must match the range,
    // since readings are divided by it.
    QCOMPARE(lih.ranges,
        (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 } }));
    const int stored[] = { 1, 2, 5, 10, 1 };
    for (int i = 0; i < 5; ++i)
        QCOMPARE(itc18->adcGain[i], stored[i]);

    auto lih88 = openDevice(lih, 2);
    QVERIFY(lih88);
    QVERIFY(!lih88->digitizerHasADCPreamplifier());
    std::fill(std::begin(gains), std::end(gains), 10);
    lih88->setADCGain(gains);
    // A board without preamplifier has no range to set: no call goes out, and the requested gains
    // of 10 are stored as 1, or readings would come out ten times too small.
    QVERIFY(lih.calls.empty());
    for (int i = 0; i < 16; ++i)
        QCOMPARE(lih88->adcGain[i], 1);
}

void TestHEKADigitizer::stimulusEdgeCases()
{
    FakeLih lih;
    auto device = openDevice(lih);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, { 1 }, {}, {} });
    bool none[16] = {};
    short *arrays[16] = {};
    short levels[16] = {};
    device->convertStimulus(none, none, 10, arrays, arrays, levels, nullptr); // nothing to write to

    // 10 samples and 256 more for the one DAC, 266 in all. They start as 7, so that zeros prove
    // the buffer was written to its end.
    std::vector<short> out(std::size_t(device->outputSignalConversions(10)), 7);
    device->convertStimulus(none, none, 10, arrays, arrays, levels, out.data());
    QVERIFY(std::all_of(out.begin(), out.end(), [](short v) { return v == 0; }));

    // One DAC: its samples, then 256 copies of the last.
    bool dac[4] = { false, true };
    short ramp[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    arrays[1] = ramp;
    device->convertStimulus(dac, none, 10, arrays, arrays, levels, out.data());
    QVERIFY(std::equal(ramp, ramp + 10, out.begin()));
    QVERIFY(std::all_of(out.begin() + 10, out.end(), [](short v) { return v == 10; }));
}

void TestHEKADigitizer::singleChannelIO()
{
    FakeLih lih;
    auto device = openDevice(lih);
    QVERIFY(device);
    // 3200 counts make one volt at the input, so 16000 counts are 5 V, and gain 5 leaves 1 V.
    lih.adcCounts[2] = 16000;
    int gains[16] = { 1, 1, 5 };
    device->setADCGain(gains);
    double adc = 0.0, telegraph = 0.0;
    device->readADCInput(2, adc);
    device->readTelegraphChannel(2, telegraph);
    QCOMPARE(adc, 1.0); // 16000 counts of ±10 V over gain 5
    QCOMPARE(telegraph, adc);

    // 2.5 V times 3200 gives 8000. 50 V would give 160000 and is limited to 32767, the largest
    // 16-bit count; NaN, which has no integer value, is written as 0.
    device->writeDACOutput(1, 2.5);
    device->writeDACOutput(0, 50.0);
    device->writeDACOutput(3, std::nan(""));
    QCOMPARE(
        lih.dacWrites, (std::vector<std::pair<int, int>> { { 1, 8000 }, { 0, 32767 }, { 3, 0 } }));

    // Bits 0, 2 and 15 are set; line i is read from bit i, lowest bit first.
    lih.digitalInputWord = 0x8005;
    short bits[16] = {};
    device->readTTLInputs(bits);
    const short expected[16] = { 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    QVERIFY(std::equal(bits, bits + 16, expected));

    short dacLevels[4] = { 1, 2, 3, 4 };
    short lines[16] = { 1, 0, 0, 1 };
    device->setOutputLevels(0.0, dacLevels, lines);
    QCOMPARE(lih.digitalWrites, std::vector<int> { 9 });
    // Three writes from above and one for each of the four DACs.
    QCOMPARE(lih.dacWrites.size(), std::size_t(7));
}

void TestHEKADigitizer::channelsOutsideTheDevice_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("16") << 16;
    QTest::newRow("-1") << -1;
}

void TestHEKADigitizer::channelsOutsideTheDevice()
{
    QFETCH(int, channel);
    FakeLih lih;
    auto device = openDevice(lih);
    QVERIFY(device);
    // Starts at a nonzero value, so that the 0.0 below shows the argument is set even when the
    // channel is refused.
    double volts = 5.0;
    device->readADCInput(channel, volts);
    QCOMPARE(volts, 0.0);
    device->readTelegraphChannel(channel, volts);
    QCOMPARE(volts, 0.0);
    // 16 is replaced by 4, the first number past the four DACs; -1 is used as it is.
    device->writeDACOutput(channel < 0 ? channel : 4, 1.0);
    QVERIFY(lih.calls.empty());
}

void TestHEKADigitizer::singleSweepLayout_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<unsigned>("flags");
    // The time passed in selects the start: -2.0 begins at once, -1.0 waits for the external
    // trigger, which adds 8 to the flags.
    QTest::newRow("now") << -2.0 << 1u;
    QTest::newRow("external trigger") << -1.0 << 9u;
}

void TestHEKADigitizer::singleSweepLayout()
{
    QFETCH(double, start);
    QFETCH(unsigned, flags);
    FakeLih lih;
    // 50 is not a multiple of 7, so the samples become complete only at the eighth poll, and the
    // device has to wait through the seven partial counts.
    lih.samplesPerPoll = 7;
    auto device = openDevice(lih);
    QVERIFY(device);
    selectChannels(*device, { { 0, 2 }, { 0, 1 }, { 4 }, { 4 } });
    const int n = 50;
    std::vector<short> stimulus(std::size_t(device->outputSignalConversions(n)));
    // Distinct values, so that a block taken from the wrong offset shows up. The last one, 917 * 3
    // + 1 = 2752, still fits a short.
    for (std::size_t i = 0; i < stimulus.size(); ++i)
        stimulus[i] = short(i * 3 + 1);
    std::vector<short> data(std::size_t(device->inputSignalConversions(n)));
    double time = start;
    device->acquireSingleTrace(n, time, data.data(), stimulus.data());
    // On success the start code is replaced by a positive time; failures leave negative codes
    // there.
    QVERIFY(time > 0.0);

    QCOMPARE(lih.starts.size(), std::size_t(1));
    const FakeLih::Start &s = lih.starts[0];
    // In the channel lists for the library the digital port follows the analog channels: 8 on the
    // output side, 16 on the input side.
    QCOMPARE(s.outputList, (std::vector<int> { 0, 1, 8 }));
    QCOMPARE(s.inputList, (std::vector<int> { 0, 2, 16 }));
    QCOMPARE(s.flags, flags);
    // The library is told 50 samples, not the 306 of a padded output block; the padding matters
    // only for where the next block begins.
    QCOMPARE(s.outputSamples, n);
    QCOMPARE(s.inputSamples, n);
    QCOMPARE(s.interval, 1.0 / device->sampleRate);
    // first is set and second is not; a triggered sweep has them the other way round.
    QVERIFY(s.first && !s.second && s.nullReserved && s.flagByteFalse);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(s.outputBlocks[std::size_t(k)], stimulus.data() + k * (n + 256));
    QCOMPARE(lih.calls.back(), std::string("ReadStimAndSample single"));

    // ADC 0 and the digital input read back DAC 0 and the digital output; ADC 2 is not driven.
    for (int j = 0; j < n; ++j) {
        QCOMPARE(data[std::size_t(j)], stimulus[std::size_t(j)]);
        QCOMPARE(data[std::size_t(n + j)], FakeLih::idleValue(2, j));
        // The blocks have different strides: the third input block starts at 2 * 50 = 100, the
        // third output block at 2 * 306 = 612.
        QCOMPARE(data[std::size_t(2 * n + j)], stimulus[std::size_t(2 * (n + 256) + j)]);
    }
}

void TestHEKADigitizer::refusedStartReadsNothing()
{
    FakeLih lih;
    lih.startResult = false;
    auto device = openDevice(lih);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, { 0 }, {}, {} });
    std::vector<short> stimulus(std::size_t(device->outputSignalConversions(20)));
    // 123 marks samples that were not written.
    std::vector<short> data(20, 123);
    lih.errorText = std::string(300, 'x'); // no terminator within the buffer
    double time = -2.0;
    // Collects the printed output from here on, so it has to exist before the acquisition starts.
    CapturedOutput output;
    device->acquireSingleTrace(20, time, data.data(), stimulus.data());
    QCOMPARE(output.text(), "\n\n " + QByteArray(255, 'x'));
    // -3.0 is the code of a sweep that failed.
    QCOMPARE(time, -3.0);
    QCOMPARE(lih.calls, (Calls { "StartStimAndSample", "GetErrorText" }));
    QVERIFY(std::all_of(data.begin(), data.end(), [](short v) { return v == 123; }));

    // A refused continuous start finishes at the first update.
    time = -2.0;
    device->acquireContinuous(0, 20, time, stimulus.data());
    QCOMPARE(time, -3.0);
    int fresh = 5;
    device->updateContinuous(fresh, data.data(), 20, stimulus.data());
    // -1 tells the caller that the acquisition is over, which is different from 0, no new samples
    // yet.
    QCOMPARE(fresh, -1);
}

void TestHEKADigitizer::keyEndsAnEndlessTriggerWait()
{
    FakeLih lih;
    lih.triggerArrives = false;
    auto device = openDevice(lih);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, {}, {}, {} });
    // The key is waiting before the sweep begins, so the number of polls below depends on when
    // keys are tested, not on when one is pressed.
    keys.key = 'q';
    std::vector<short> data(30);
    double time = -1.0;
    device->acquireSingleTrace(30, time, data.data(), nullptr);
    // -2.0 as a result means stopped by a key. The library is then halted, as its own wait for the
    // trigger would go on.
    QCOMPARE(time, -2.0);
    QCOMPARE(lih.calls.back(), std::string("Halt"));
    QVERIFY(keys.reads >= 1);
    // Keys are tested once per 10 ms of clock time, not at every poll.
    const auto polls
        = std::count(lih.calls.begin(), lih.calls.end(), std::string("AvailableStimAndSample"));
    // A key test at each poll would have ended the wait at the first one.
    QVERIFY2(polls >= 99, qPrintable(QString::number(polls)));
}

void TestHEKADigitizer::triggeredSweepWithoutCrossingFails()
{
    FakeLih lih;
    lih.samplesPerPoll = 16;
    auto device = openDevice(lih);
    QVERIFY(device);
    // Bounds the search, which would otherwise need a crossing to end.
    device->triggerSearchPasses = 3;
    selectChannels(*device, { { 1, 3 }, {}, {}, {} });
    const int n = 16, pre = 4;
    std::vector<short> data(std::size_t(device->inputSignalConversions(n)));
    double time = 0.0;
    device->acquireTriggeredTrace(n, time, pre, 0, 32000, 1, data.data());
    QCOMPARE(time, -3.0);
    // One read before the search and one for each of its three passes.
    QCOMPARE(std::count(lih.calls.begin(), lih.calls.end(), std::string("ReadStimAndSample")), 4);
    QCOMPARE(lih.calls.back(), std::string("Halt"));
    const FakeLih::Start &s = lih.starts.at(0);
    QCOMPARE(s.outputs, 0);
    QCOMPARE(s.inputList, (std::vector<int> { 1, 3 }));
    QVERIFY(!s.first && s.second);
    QVERIFY(std::all_of(
        s.outputBlocks.begin(), s.outputBlocks.end(), [](std::int16_t *p) { return !p; }));
    // The ring copied as if the crossing were at 0: from pre samples before it, wrapping.
    // The ring then holds reads 2 and 3 (samples 32..63) in its halves.
    for (int j = 0; j < n; ++j) {
        const int ringPos = (j - pre + 2 * n) % (2 * n);
        // The ring has 32 places. For j = 0 the position is (0 - 4 + 32) % 32 = 28, in the second
        // half, holding sample 48 + 12 = 60. For j = 4 it is 0, holding sample 32. The sweep thus
        // begins with samples 60 to 63 and goes on with 32 to 43.
        const int sample = ringPos < n ? 32 + ringPos : 48 + (ringPos - n);
        QCOMPARE(data[std::size_t(j)], FakeLih::idleValue(1, sample));
        QCOMPARE(data[std::size_t(n + j)], FakeLih::idleValue(3, sample));
    }

    // A key during the search halts it.
    lih.calls.clear();
    keys.key = 'x';
    device->acquireTriggeredTrace(n, time, pre, 0, 32000, 1, data.data());
    QCOMPARE(time, -2.0);
    QCOMPARE(lih.calls.back(), std::string("Halt"));
}

void TestHEKADigitizer::continuousTopUpStaysInTheStimulus()
{
    FakeLih lih;
    lih.fifoLength = 40;
    lih.samplesPerPoll = 100;
    auto device = openDevice(lih);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, { 0 }, {}, {} });
    const int length = 40;
    std::vector<short> stimulus(std::size_t(device->outputSignalConversions(length)));
    // Only the 40 real samples are filled. The padding behind them stays 0, so a chunk that ran on
    // past the stimulus would not match the ramp.
    for (int i = 0; i < length; ++i)
        stimulus[std::size_t(i)] = short(100 + i);
    double time = -2.0;
    device->acquireContinuous(130, length, time, stimulus.data());
    QVERIFY(time > 0.0);
    // The FIFO has room for 40 samples, which is all that can be loaded before the start.
    QCOMPARE(lih.starts.at(0).outputSamples, 40);
    QCOMPARE(device->continuousDelivered, 40);

    // 100 samples ready: 2.5 stimulus lengths, cut at the total of 130.
    std::vector<short> data(1000);
    int fresh = 0;
    device->updateContinuous(fresh, data.data(), 1000, stimulus.data());
    QCOMPARE(fresh, 100);
    // The first load leaves 130 - 40 = 90 samples, queued as 40, 40 and 10. Each chunk starts
    // again at the beginning of the stimulus, and only the one that reaches the total carries
    // true.
    QCOMPARE(lih.appends,
        (std::vector<std::pair<int, bool>> { { 40, false }, { 40, false }, { 10, true } }));
    for (const auto &chunk : lih.appended) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            QCOMPARE(chunk[i], short(100 + i));
    }
    QCOMPARE(device->continuousDelivered, 130);
    // The loopback gives back the first load, then (at the next read) the queued chunks.
    for (int j = 0; j < 40; ++j)
        QCOMPARE(data[std::size_t(j)], short(100 + j));

    device->updateContinuous(fresh, data.data(), 1000, stimulus.data());
    // 130 samples in all less the 100 already read.
    QCOMPARE(fresh, 30);
    for (int j = 0; j < 30; ++j)
        QCOMPARE(data[std::size_t(j)], short(100 + j));
    // The whole output was queued by the first update, so the second one reads without adding
    // anything.
    QCOMPARE(lih.appends.size(), std::size_t(3));
    lih.calls.clear();
    device->updateContinuous(fresh, data.data(), 1000, stimulus.data());
    QCOMPARE(fresh, -1);
    // Once all samples are read, the end is reported without asking the library.
    QVERIFY(lih.calls.empty());
}

void TestHEKADigitizer::continuousUpdateResults()
{
    FakeLih lih;
    auto device = openDevice(lih);
    QVERIFY(device);
    selectChannels(*device, { { 0, 1 }, {}, {}, {} });
    double time = -2.0;
    device->acquireContinuous(0, 0, time, nullptr);
    // A length of 0 does not stay 0; the device works with 1000 instead.
    QCOMPARE(device->stimulusLength, 1000);
    std::vector<short> data(64);

    int fresh = -5;
    lih.overrideAvailable = true;
    lih.availableAnswer = 0;
    device->updateContinuous(fresh, data.data(), 64, nullptr);
    QCOMPARE(fresh, 0);

    // More than asked for, and negative counts, stay within the buffer.
    lih.availableAnswer = 1 << 30;
    device->updateContinuous(fresh, data.data(), 64, nullptr);
    // The buffer of 64 is shared by two channels, so at most 32 samples for each are taken,
    // however large the reported count.
    QCOMPARE(fresh, 32);
    lih.availableAnswer = -100;
    device->updateContinuous(fresh, data.data(), 64, nullptr);
    QCOMPARE(fresh, 0);

    // Stopped with nothing left.
    lih.overrideAvailable = false;
    device->stopContinuous();
    device->updateContinuous(fresh, data.data(), 64, nullptr);
    QCOMPARE(fresh, -1);
}

void TestHEKADigitizer::libraryLoadsFromAFile()
{
    QString cause;
    // An empty path counts as nothing configured: no library, and no cause to report either.
    QVERIFY(!lih::LihLibrary::load(QString(), &cause));
    QVERIFY(cause.isEmpty());

    std::shared_ptr<lih::LihLibrary> library
        = lih::LihLibrary::load(QStringLiteral(VESPOLAR_FAKE_LIH), &cause);
    QVERIFY2(library, qPrintable(cause));
    {
        // The library object goes in together with its function table, because the functions can
        // be called only while the library stays loaded.
        HEKA_Digitizer device(library->api(), library);
        DigitizerDescription table[20];
        int count = 0;
        device.searchForHEKADigitizers(count, table);
        QCOMPARE(count, 2);
        QCOMPARE(QByteArray(table[1].name), QByteArray("HEKA LIH 8+8 : Serial # FAKE-8808"));
    }

    // The configured path: one line naming it when it does not load, nothing when it is empty.
    const QString missing = QStringLiteral("/nonexistent/folder/libLIH.so");
    const auto configured = [](const QString &path) {
        {
            // The block ends the Settings object before the loader looks the path up.
            Settings settings(
                QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
            settings.write(QString::fromLatin1(lih::kLibraryPathKey), path);
        }
        CapturedOutput output;
        const bool loaded = lih::loadConfiguredLibrary() != nullptr;
        return std::make_pair(loaded, output.text());
    };
    QCOMPARE(configured(missing),
        std::make_pair(
            false, QByteArray("HEKA LIH library /nonexistent/folder/libLIH.so not found\n")));
    QCOMPARE(configured(QString()), std::make_pair(false, QByteArray()));
    QCOMPARE(configured(QStringLiteral(VESPOLAR_FAKE_LIH)).first, true);

    // The file loads but lacks one function. The load is refused as a whole, with the missing name
    // in the cause, so no device gets an incomplete table.
    QVERIFY(!lih::LihLibrary::load(QStringLiteral(VESPOLAR_FAKE_LIH_WITHOUT_HALT), &cause));
    QVERIFY2(cause.contains(QLatin1String("LIH_Halt")), qPrintable(cause));

    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("libLIH.so")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    // Closed first, so that the loader finds the text on disk.
    text.close();
    QVERIFY(!lih::LihLibrary::load(text.fileName(), &cause));
    QVERIFY2(cause.contains(text.fileName()), qPrintable(cause));
}

QTEST_GUILESS_MAIN(TestHEKADigitizer)
#include "tst_hekadigitizer.moc"
