// The National Instruments device against the in-process NI-DAQmx Base
// stand-in: search and its log, the probes of the initialisation, channel
// lists and rates, sweeps, continuous reads and top-ups, and the library
// loaded from a file.

#include "CapturedOutput.h"
#include "DigitizerFixture.h"
#include "FakeDaqmx.h"

#include "digitizer/ni/DaqmxLibrary.h"
#include "digitizer/ni/NI_Digitizer.h"
#include "framework/LogFile.h"
#include "framework/Settings.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using Calls = std::vector<std::string>;

// Drives an NI_Digitizer through a FakeDaqmx and checks both sides: the state and data of the
// device, and the calls, written values and open tasks that the fake records. A test first
// describes its devices in the fake as present flag, input count, output count and serial number,
// then goes through openDevice() or initialises the device itself. Most tests end by requiring
// fake.tasks to be empty, which means that no task was left behind, on failure paths as well. One
// object serves the whole run, so the clock, the keys and the log position are shared between
// tests.
class TestNIDigitizer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchListsPresentDevices();
    void initialisationProbesInOrder();
    void probedCountsAreClamped();
    void failingProbeClearsTasks_data();
    void failingProbeClearsTasks();
    void gains_data();
    void gains();
    void channelLists();
    void readADCInputReplacesTheInputList();
    void singleChannelIO();
    void writeDACOutputLimits_data();
    void writeDACOutputLimits();
    void singleSweepLoopsBack();
    void failedReadKeepsTheFirstPart();
    void triggeredSweepWithoutCrossingFails();
    void triggeredSweepFindsTheCrossing();
    void continuousReadChunks_data();
    void continuousReadChunks();
    void continuousWithoutStimulus();
    void shortStimulusIsToppedUpInRange();
    void countsBeyondTheRequestStayInTheBuffer();
    void libraryLoadsFromAFile();

private:
    // Returns null when the initialisation fails, so a test must check the result before using it.
    std::unique_ptr<NI_Digitizer> openDevice(FakeDaqmx &fake, int index = 0);
    // The log lines written since the last call.
    QStringList newLogLines();

    InstalledClock installed;
    TestKeys keys;
    // Byte offset up to which the log file has been read. It is not reset between tests, so a test
    // that checks the log calls newLogLines() once beforehand to drop what earlier tests wrote.
    qint64 m_logSeen = 0;
};

// Runs before every test function and every data row. The keys have to be reset here because
// triggeredSweepWithoutCrossingFails() leaves a key set, which would end the next trigger search
// early.
void TestNIDigitizer::init()
{
    installed.start();
    keys.key = 0;
    keys.reads = 0;
}

void TestNIDigitizer::cleanup() { installed.stop(); }

// Reads the whole file, keeps the part after m_logSeen and moves the offset to the end. If the
// file cannot be opened, the list is empty and the offset stays where it was.
QStringList TestNIDigitizer::newLogLines()
{
    QFile file(LogFile(QString::fromLatin1(kVespolarProduct)).path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    // Cut before decoding, since the offset counts bytes and not characters.
    const QByteArray fresh = all.mid(m_logSeen);
    m_logSeen = all.size();
    QStringList lines = QString::fromUtf8(fresh).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and an empty string; the last is no log line. With nothing
    // new, the split gives one empty string, and the result becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The index counts from 0 while device names count from 1: index 0 is /Dev1. The fake's devices
// must be filled in before this call, because the initialisation probes them.
std::unique_ptr<NI_Digitizer> TestNIDigitizer::openDevice(FakeDaqmx &fake, int index)
{
    auto device = std::make_unique<NI_Digitizer>(FakeDaqmx::api());
    device->setKeySource(&keys);
    if (device->initializeDigitizer(index) != 0)
        return nullptr;
    // Dropping the calls and log lines of the initialisation lets tests count and index calls from
    // the first one they cause themselves.
    fake.calls.clear();
    newLogLines();
    return device;
}

void TestNIDigitizer::searchListsPresentDevices()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 4242 };
    // Slot 1 stays absent, so the table must close the gap while deviceIndex keeps the real slot,
    // 2. The serial number has its top bit set and is printed as signed: 2147483649 - 4294967296 =
    // -2147483647.
    fake.devices[2] = { true, 8, 2, 0x80000001u };
    newLogLines();
    NI_Digitizer device(FakeDaqmx::api());
    DigitizerDescription table[20];
    int count = -1;
    device.searchForNIDigitizers(count, table);
    QCOMPARE(count, 2);
    QCOMPARE(QByteArray(table[0].name), QByteArray("National Instruments : Serial # 4242"));
    QCOMPARE(QByteArray(table[1].name), QByteArray("National Instruments : Serial # -2147483647"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(table[i].digitizerKind, 6251);
        QCOMPARE(table[i].boardType, 6251);
    }
    QCOMPARE(table[0].deviceIndex, 0);
    QCOMPARE(table[1].deviceIndex, 2);
    QVERIFY(fake.tasks.empty());
    // The task creation is logged once, ahead of both serial numbers: one task serves the whole
    // search. The absent slot 1 leaves no line.
    QCOMPARE(newLogLines(),
        (QStringList { "searchForNIDigitizers", "about to call DAQmxBaseCreateTask",
            "searchForNIDigitizers", "DAQmxBaseCreateTask error = 0", "DAQmxBaseGetDevSerialNum",
            "National Instruments : Serial # 4242", "DAQmxBaseGetDevSerialNum",
            "National Instruments : Serial # -2147483647" }));

    // A task that cannot be made ends the search after its log line.
    fake.failCall = "CreateTask";
    // The search above created one task, so the second creation is the one in the repeated search.
    fake.failOnCall = 2;
    device.searchForNIDigitizers(count, table);
    // The count of 2 from the first search must be overwritten, not kept.
    QCOMPARE(count, 0);
    QCOMPARE(newLogLines().last(), QStringLiteral("DAQmxBaseCreateTask error = -200220"));
}

// Channel counts come from trying channels in turn until one is refused. With 3 inputs and 2
// outputs, ao2 and ai3 are the refused ones, and their numbers are the counts. Each accepted
// output is also started, written and stopped, whereas inputs are only created.
void TestNIDigitizer::initialisationProbesInOrder()
{
    FakeDaqmx fake;
    fake.devices[1] = { true, 3, 2, 1 };
    NI_Digitizer device(FakeDaqmx::api());
    newLogLines();
    QCOMPARE(device.initializeDigitizer(1), 0);
    // The comparison is exact, so an added, dropped or reordered library call fails here. Index 1
    // has to appear as /Dev2 throughout.
    const Calls expected {
        "CreateTask",
        "CreateAOVoltageChan /Dev2/ao0",
        "StartTask",
        "WriteAnalogF64 1 auto",
        "StopTask",
        "CreateAOVoltageChan /Dev2/ao1",
        "StartTask",
        "WriteAnalogF64 1 auto",
        "StopTask",
        "CreateAOVoltageChan /Dev2/ao2",
        "ClearTask",
        "CreateTask",
        "CreateDOChan /Dev2/port0",
        "StartTask",
        "WriteDigitalU32",
        "StopTask",
        "ClearTask",
        "CreateTask",
        "CreateAIVoltageChan /Dev2/ai0",
        "CreateAIVoltageChan /Dev2/ai1",
        "CreateAIVoltageChan /Dev2/ai2",
        "CreateAIVoltageChan /Dev2/ai3",
        "StopTask",
        "ClearTask",
    };
    QCOMPARE(fake.calls, expected);
    QVERIFY(fake.tasks.empty());
    QCOMPARE(device.numberOfDACChannels, 2);
    QCOMPARE(device.numberOfADCChannels, 3);
    QCOMPARE(device.deviceNumber, 2);
    QCOMPARE(device.fifoSize, 8190);
    QCOMPARE(device.clockTick, 0.05);
    QCOMPARE(device.minimumInterval, 2.5);
    // The longest interval is 3276800 ticks of 0.05 microseconds, which is 163840 microseconds.
    // The default sampleInterval of 2000 ticks is 100 microseconds, or 10 kHz.
    QCOMPARE(device.maximumInterval, 163840.0);
    QCOMPARE(device.adcMaxCount, 30000);
    QCOMPARE(device.dacMaxCount, 30000);
    QCOMPARE(device.digitalInputPorts, 0);
    QCOMPARE(device.digitalOutputPorts, 0);
    QCOMPARE(device.sampleInterval, 2000u);
    QCOMPARE(device.digitizerKind, 6251);
    QCOMPARE(device.digitizerModel, 6251);
    QVERIFY(device.digitizerHasADCPreamplifier());
    const QStringList log = newLogLines();
    QCOMPARE(log.mid(0, 4),
        (QStringList {
            "DAQmxBaseCreateTask", "error = 0", "DAQmxBaseCreateAOVoltageChan", "error = 0" }));
    // This is the refusal of ao2, which ends the output count and does not make the initialisation
    // fail.
    QVERIFY(log.contains(QStringLiteral("error = -200170")));
    // The input probes come after the digital write but leave no log lines, so the digital write
    // closes the log.
    QCOMPARE(log.mid(log.size() - 2), (QStringList { "DAQmxBaseWriteDigitalU32", "error = 0" }));
}

// Probing goes on past what the device object can use: all 32 inputs and 16 outputs are tried, and
// only the stored counts are cut to 16 and 4.
void TestNIDigitizer::probedCountsAreClamped()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 32, 16, 1 };
    NI_Digitizer device(FakeDaqmx::api());
    QCOMPARE(device.initializeDigitizer(0), 0);
    QCOMPARE(device.numberOfADCChannels, 16);
    QCOMPARE(device.numberOfDACChannels, 4);
    QCOMPARE(fake.count("CreateAIVoltageChan"), 32);
    QCOMPARE(fake.count("CreateAOVoltageChan"), 16);
}

// An empty call name stands for a device that is not present. Then the very first channel is
// refused and, unlike a refusal after accepted channels, that error becomes the result.
void TestNIDigitizer::failingProbeClearsTasks_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("last");
    QTest::newRow("output start") << "StartTask" << -200220 << "ClearTask";
    QTest::newRow("digital write") << "WriteDigitalU32" << -200220 << "ClearTask";
    QTest::newRow("unknown device") << QString() << -200170 << "ClearTask";
}

void TestNIDigitizer::failingProbeClearsTasks()
{
    QFETCH(QString, call);
    QFETCH(int, result);
    QFETCH(QString, last);
    FakeDaqmx fake;
    // Only the row without a failing call makes the device absent.
    fake.devices[0] = { !call.isEmpty(), 4, 2, 1 };
    fake.failCall = call.toStdString();
    fake.errorText = std::string(3000, 'e'); // longer than the buffer
    NI_Digitizer device(FakeDaqmx::api());
    CapturedOutput output;
    QCOMPARE(device.initializeDigitizer(0), result);
    const QByteArray printed = output.text();
    // The exact text is compared for one row only. 2047 characters of the 3000 survive, which is a
    // 2048-byte buffer less its terminating zero.
    if (call == QLatin1String("StartTask"))
        QCOMPARE(printed,
            "\n\nError from DAQmxBaseStartTask - output\nDAQmxBase Error: " + QByteArray(2047, 'e')
                + "\n");
    QVERIFY(printed.startsWith("\n\nError from "));
    QVERIFY(fake.tasks.empty());
    // ClearTask as the last call means that the error text was fetched before the task was
    // cleared.
    QCOMPARE(QString::fromStdString(fake.calls.back()), last);
    QCOMPARE(fake.count("GetExtendedErrorInfo"), 1);
    QVERIFY(!device.analogOutputTask && !device.digitalOutputTask);
}

void TestNIDigitizer::gains_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("stored");
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("0") << 0 << 1;
}

// Only the first element of the array counts, and it is applied to all 16 channels. The other
// values differ from every expected result, so using one of them would show. A first value of 3 or
// 0 is stored as 1.
void TestNIDigitizer::gains()
{
    QFETCH(int, first);
    QFETCH(int, stored);
    FakeDaqmx fake;
    NI_Digitizer device(FakeDaqmx::api());
    int gains[16] = { first, 5, 10, 2 };
    device.setADCGain(gains);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(device.adcGain[i], stored);
    QVERIFY(fake.calls.empty());
}

// The lists given to selectChannels() become comma-separated channel strings, with the device
// prefix repeated for each channel. The optional fifth entry is an extra input, appended after the
// selected ones.
void TestNIDigitizer::channelLists()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 4, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0, 2 }, { 1, 3 }, { 5 }, {} });
    QCOMPARE(QByteArray(device->inputChannelList), QByteArray("/Dev1/ai0,/Dev1/ai2"));
    QCOMPARE(QByteArray(device->outputChannelList), QByteArray("/Dev1/ao1,/Dev1/ao3"));
    QCOMPARE(device->analogInputCount, 2);
    QCOMPARE(device->analogOutputCount, 2);
    QVERIFY(!device->digitalInputEnabled);

    // The extra channel: no output list, no output counted, every DAC off.
    selectChannels(*device, { { 1 }, { 0, 1 }, {}, { 3 }, 4 });
    QCOMPARE(QByteArray(device->inputChannelList), QByteArray("/Dev1/ai1,/Dev1/ai4"));
    QCOMPARE(QByteArray(device->outputChannelList), QByteArray());
    QCOMPARE(device->analogOutputCount, 0);
    // The extra channel counts as part of the sequence: ai1 and ai4 make 2.
    QCOMPARE(device->sequenceSize, 2);
    for (int d = 0; d < 4; ++d)
        QVERIFY(!device->dacEnabled[d]);
    QVERIFY(!device->digitalOutputEnabled);

    // An empty input selection, and rates that give no interval.
    double rate = selectChannels(*device, { {}, {}, {}, {} }, 0.0);
    QCOMPARE(QByteArray(device->inputChannelList), QByteArray());
    // Without a usable rate the interval becomes the longest one, 3276800 ticks or 0.16384 s. The
    // returned rate is the one really set, not the one asked for.
    QCOMPARE(device->sampleInterval, 3276800u);
    QCOMPARE(rate, 1.0 / 0.16384);
    rate = selectChannels(*device, { { 0 }, {}, {}, {} }, std::nan(""));
    QCOMPARE(device->sampleInterval, 3276800u);
    rate = selectChannels(*device, { { 0 }, {}, {}, {} }, 1e12);
    // 1e12 Hz would need far less than one tick, so the interval is held at 1 and cannot become 0.
    QCOMPARE(device->sampleInterval, 1u);
    rate = selectChannels(*device, { { 0 }, { 0 }, {}, {} }, 10000.0);
    // 10 kHz is 100 microseconds, exactly 2000 ticks, so the rate comes back unchanged.
    QCOMPARE(device->sampleInterval, 2000u);
    QCOMPARE(rate, 10000.0);
}

// A single reading overwrites inputChannelList, so the channels selected earlier are lost and have
// to be selected again before they can be sampled.
void TestNIDigitizer::readADCInputReplacesTheInputList()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0, 1, 2 }, {}, {}, {} });
    double volts = 0.0;
    device->readADCInput(7, volts);
    QCOMPARE(QByteArray(device->inputChannelList), QByteArray("/Dev1/ai7"));
    QCOMPARE(volts, FakeDaqmx::idleValue(fake, 7, 0));
    double telegraph = 0.0;
    device->readTelegraphChannel(7, telegraph);
    // The fake's sample number runs on from one read to the next: the first reading was sample 0,
    // this one is sample 1.
    QCOMPARE(telegraph, FakeDaqmx::idleValue(fake, 7, 1));
    QVERIFY(fake.tasks.empty());
}

void TestNIDigitizer::singleChannelIO()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    // Bits 0, 1 and 15 are set, and bit i of the port must arrive in element i.
    fake.portWord = 0x8003;
    short bits[16] = {};
    device->readTTLInputs(bits);
    const short expected[16] = { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    QVERIFY(std::equal(bits, bits + 16, expected));

    // At 3000 counts per volt, 3000 gives 1 V. The second level is 40000 wrapped into a short,
    // -25536, and goes out as about -8.5 V. The last two levels are not written, as the device has
    // two outputs.
    short levels[4] = { 3000, 40000 - 65536, 0, 0 };
    short lines[16] = { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    device->setOutputLevels(0.0, levels, lines);
    QCOMPARE(fake.analogWrites.back(), (std::vector<double> { 1.0, -25536.0 / 3000.0 }));
    QCOMPARE(fake.digitalWrites.back(), 0x8002u);
    QVERIFY(fake.tasks.empty());
}

// Voltages are limited to 10 V either way and rounded to whole counts: 1.23456 * 3000 = 3703.68,
// which becomes 3704 and is written as 3704 / 3000. NaN is written as 0 V.
void TestNIDigitizer::writeDACOutputLimits_data()
{
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("written");
    QTest::newRow("12") << 12.0 << 10.0;
    QTest::newRow("-11") << -11.0 << -10.0;
    QTest::newRow("1.23456") << 1.23456 << 3704.0 / 3000.0;
    QTest::newRow("NaN") << std::nan("") << 0.0;
}

void TestNIDigitizer::writeDACOutputLimits()
{
    QFETCH(double, volts);
    QFETCH(double, written);
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    device->writeDACOutput(0, volts);
    // Call 0 creates the task. The channel name ends in a comma and a space here, unlike the lists
    // built by selectChannels().
    QCOMPARE(fake.calls.at(1), std::string("CreateAOVoltageChan /Dev1/ao0, "));
    QCOMPARE(fake.analogWrites.back(), std::vector<double> { written });
    QVERIFY(fake.tasks.empty());
}

// The fake feeds output 0 back into input 0, while input 3 shows its idle signal. Scans are
// interleaved, so input 0 lies at 2k and input 3 at 2k + 1.
void TestNIDigitizer::singleSweepLoopsBack()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    int gains[16] = { 2 };
    device->setADCGain(gains);
    selectChannels(*device, { { 0, 3 }, { 0 }, {}, {} });
    const int n = 40;
    std::vector<short> stimulus(std::size_t(device->outputSignalConversions(n)));
    // The ramp runs from -20000 to 19000. At a gain of 2 both ends leave the range of a short, so
    // clipping is tested too: the first sample would be -40000 and is stored as -32768.
    for (int k = 0; k < n; ++k)
        stimulus[std::size_t(k)] = short(k * 1000 - 20000);
    std::vector<short> data(std::size_t(device->inputSignalConversions(n)));
    double time = -2.0;
    device->acquireSingleTrace(n, time, data.data(), stimulus.data());
    QVERIFY(time > 0.0);
    QVERIFY(fake.tasks.empty());
    // The output starts on the input's start trigger, which is what makes output scan k line up
    // with input scan k.
    QCOMPARE(fake.count("CfgDigEdgeStartTrig /Dev1/ai/StartTrigger"), 1);
    for (int k = 0; k < n; ++k) {
        const double volts = stimulus[std::size_t(k)] / 3000.0;
        QCOMPARE(data[std::size_t(2 * k)],
            short(std::clamp(std::lround(2 * volts * 3000), -32768L, 32767L)));
        QCOMPARE(data[std::size_t(2 * k + 1)],
            short(std::lround(2 * FakeDaqmx::idleValue(fake, 3, k) * 3000)));
    }
}

void TestNIDigitizer::failedReadKeepsTheFirstPart()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0, 1 }, {}, {}, {} });
    const int n = 5000; // beyond the FIFO: read in chunks of 1024
    // The fill value 7 marks elements that the sweep has not written.
    std::vector<short> data(std::size_t(device->inputSignalConversions(n)), 7);
    fake.failCall = "ReadAnalogF64";
    // Two reads of 1024 scans succeed before the third fails. That leaves 2048 scans of 2
    // channels, 4096 values, and everything after them must still be 7.
    fake.failOnCall = 3;
    double time = -2.0;
    device->acquireSingleTrace(n, time, data.data(), nullptr);
    // A time of -3 reports a failed acquisition; success gives a positive time.
    QCOMPARE(time, -3.0);
    QCOMPARE(device->readChunk, 1024);
    QVERIFY(fake.tasks.empty());
    QCOMPARE(data[0], short(std::lround(FakeDaqmx::idleValue(fake, 0, 0) * 3000)));
    QCOMPARE(data[2 * 2048 - 1], short(std::lround(FakeDaqmx::idleValue(fake, 1, 2047) * 3000)));
    QVERIFY(std::all_of(data.begin() + 2 * 2048, data.end(), [](short v) { return v == 7; }));
}

// Input 0 rises by 3 counts a sample from 300 and would need over 10000 samples to reach 32000, so
// the search runs out of passes first. Giving up yields -3, a key yields -2, and both ways clear
// the tasks.
void TestNIDigitizer::triggeredSweepWithoutCrossingFails()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    device->triggerSearchPasses = 3;
    selectChannels(*device, { { 0 }, {}, {}, {}, 1 });
    std::vector<short> data(std::size_t(device->inputSignalConversions(10)));
    double time = 0.0;
    CapturedOutput output;
    device->acquireTriggeredTrace(10, time, 2, 0, 32000, 1, data.data());
    QCOMPARE(output.text(),
        QByteArray("\n Lost communication with NI -> endless loop waiting for data to become "
                   "available\n"));
    QCOMPARE(time, -3.0);
    QCOMPARE(fake.count("ReadAnalogF64"), 4);
    QVERIFY(fake.tasks.empty());

    // A key ends the search.
    keys.key = 'k';
    device->acquireTriggeredTrace(10, time, 2, 0, 32000, 1, data.data());
    QCOMPARE(time, -2.0);
    QVERIFY(fake.tasks.empty());
}

void TestNIDigitizer::triggeredSweepFindsTheCrossing()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, {}, {}, {} });
    // Enough passes that the limit cannot end the search before the crossing is found.
    device->triggerSearchPasses = 100;
    // Input 0 reads 300 + 3k counts at sample k: 449 lies between samples 49 and 50.
    const int n = 40, pre = 5;
    std::vector<short> data(std::size_t(device->inputSignalConversions(n)));
    double time = 0.0;
    device->acquireTriggeredTrace(n, time, pre, 0, 449, 1, data.data());
    QVERIFY(time > 0.0);
    QVERIFY(fake.tasks.empty());
    // Sample 49 reads 447 and sample 50 reads 450. With 5 scans kept from before, the trace starts
    // at sample 44, and data[5] is the last sample below the level.
    for (int j = 0; j < n; ++j)
        QCOMPARE(data[std::size_t(j)],
            short(std::lround(FakeDaqmx::idleValue(fake, 0, 49 - pre + j) * 3000)));
}

// Chunks are counted in scans, not in values. 50 scans at 1 kHz last 50 ms; as many milliseconds
// at 100 kHz would be 5000 scans, but the chunk is 1024.
void TestNIDigitizer::continuousReadChunks_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("chunk");
    QTest::newRow("1 kHz, one channel") << 1000.0 << 1 << 50;
    QTest::newRow("100 kHz, two channels") << 100000.0 << 2 << 1024;
}

void TestNIDigitizer::continuousReadChunks()
{
    QFETCH(double, rate);
    QFETCH(int, channels);
    QFETCH(int, chunk);
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    if (channels == 1)
        selectChannels(*device, { { 0 }, {}, {}, {} }, rate);
    else
        selectChannels(*device, { { 0, 1 }, {}, {}, {} }, rate);
    double time = -2.0;
    // The total is three chunks, so the third update reaches it. The tests that pass 0 here run
    // without an end.
    device->acquireContinuous(3 * chunk, 0, time, nullptr);
    QCOMPARE(device->readChunk, chunk);
    std::vector<short> data(100000);
    int fresh = 0;
    for (int i = 0; i < 3; ++i) {
        device->updateContinuous(fresh, data.data(), int(data.size()), nullptr);
        QCOMPARE(fresh, chunk);
    }
    // The total is reached: -1 at once, without a library call.
    fake.calls.clear();
    device->updateContinuous(fresh, data.data(), int(data.size()), nullptr);
    QCOMPARE(fresh, -1);
    QVERIFY(fake.calls.empty());
    device->stopContinuous();
    QVERIFY(fake.tasks.empty());
}

// A stimulus length of 0 means no output, even with an output channel selected and a buffer passed
// in. No output task is made, yet stimulusLength is set to 1000.
void TestNIDigitizer::continuousWithoutStimulus()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, { 0 }, {}, {} }, 1000.0);
    std::vector<short> stimulus(std::size_t(device->outputSignalConversions(1000)));
    double time = -2.0;
    device->acquireContinuous(0, 0, time, stimulus.data());
    QVERIFY(time > 0.0);
    QCOMPARE(device->stimulusLength, 1000);
    QVERIFY(!device->analogOutputTask);
    QCOMPARE(fake.count("CreateAOVoltageChan"), 0);
    QCOMPARE(fake.count("CfgSampClkTiming"), 1);
    // The input task is the only one open, so the first entry of the map is that task.
    QCOMPARE(fake.tasks.begin()->second.mode, daqmx::kContinuousSamples);
    device->stopContinuous();
    QVERIFY(fake.tasks.empty());
}

// The stimulus repeats without end, and each update writes as many scans as it has read. A write
// stops at the end of the stimulus and the next starts at scan 0, so no write runs past the
// buffer.
void TestNIDigitizer::shortStimulusIsToppedUpInRange()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0 }, { 0 }, {}, {} }, 1000.0); // reads of 50
    const int length = 30;
    std::vector<short> stimulus(std::size_t(device->outputSignalConversions(length)));
    for (int k = 0; k < length; ++k)
        stimulus[std::size_t(k)] = short(300 * (k + 1));
    double time = -2.0;
    device->acquireContinuous(0, length, time, stimulus.data());
    QCOMPARE(device->continuousDelivered, 8190); // the preload fills the FIFO
    QCOMPARE(fake.tasks.size(), std::size_t(2));
    // Removes the preload, so that the indexes below count top-up writes only.
    fake.analogWrites.clear();
    std::vector<short> data(200);
    int fresh = 0;
    device->updateContinuous(fresh, data.data(), 200, stimulus.data());
    QCOMPARE(fresh, 50);
    // 8190 is a whole number of stimuli: the top-up of 50 is 30 from scan 0, then 20 from scan 0.
    QCOMPARE(fake.analogWrites.size(), std::size_t(2));
    QCOMPARE(fake.analogWrites[0].size(), std::size_t(30));
    QCOMPARE(fake.analogWrites[1].size(), std::size_t(20));
    for (const auto &written : fake.analogWrites) {
        for (std::size_t k = 0; k < written.size(); ++k)
            QCOMPARE(written[k], 300.0 * double(k + 1) / 3000.0);
    }
    QCOMPARE(device->continuousDelivered, 8240);
    device->updateContinuous(fresh, data.data(), 200, stimulus.data());
    // 8240 scans are 274 stimuli of 30 plus 20, so the next one is scan 20. The 50 scans are split
    // into 10, 30 and 10. Writes 0 and 1 are still those of the first update.
    QCOMPARE(fake.analogWrites[2].size(), std::size_t(10)); // from scan 20 to the end
    QCOMPARE(fake.analogWrites[3].size(), std::size_t(30));
    QCOMPARE(fake.analogWrites[4].size(), std::size_t(10));
    device->stopContinuous();
    QVERIFY(fake.tasks.empty());
}

void TestNIDigitizer::countsBeyondTheRequestStayInTheBuffer()
{
    FakeDaqmx fake;
    fake.devices[0] = { true, 16, 2, 1 };
    // Shifts the number of samples that the fake reports, so the device cannot rely on that number
    // when it copies.
    fake.countBonus = 500;
    auto device = openDevice(fake);
    QVERIFY(device);
    selectChannels(*device, { { 0, 1 }, {}, {}, {} }, 1000.0);
    double time = -2.0;
    device->acquireContinuous(0, 0, time, nullptr);
    std::vector<short> data(60); // 30 scans
    int fresh = 0;
    device->updateContinuous(fresh, data.data(), 60, nullptr);
    // The buffer length is given in values: 60 hold 30 scans of two channels. That is less than
    // the chunk of 50 and sets the limit.
    QCOMPARE(fresh, 30);
    fake.countBonus = -1000;
    device->updateContinuous(fresh, data.data(), 60, nullptr);
    // A count that falls below zero is taken as no new scans.
    QCOMPARE(fresh, 0);

    // Readings that are not numbers count as 0, infinities as the limits.
    fake.countBonus = 0;
    fake.nonFiniteReads = true;
    device->updateContinuous(fresh, data.data(), 60, nullptr);
    // With two inputs, elements 0 and 2 are input 0 in the first and second scan.
    QCOMPARE(data[0], short(0));
    QCOMPARE(data[2], short(32767));
    device->stopContinuous();

    // The one element beyond the sweep is a guard: it must still hold 99 after the reported count
    // was 1000 too high.
    std::vector<short> sweep(std::size_t(device->inputSignalConversions(20)) + 1, 99);
    fake.countBonus = 1000;
    fake.nonFiniteReads = false;
    time = -2.0;
    device->acquireSingleTrace(20, time, sweep.data(), nullptr);
    QVERIFY(time > 0.0);
    QCOMPARE(sweep.back(), short(99));
}

void TestNIDigitizer::libraryLoadsFromAFile()
{
    QString cause;
    std::shared_ptr<daqmx::DaqmxLibrary> library
        = daqmx::DaqmxLibrary::load(QStringLiteral(VESPOLAR_FAKE_DAQMX), &cause);
    QVERIFY2(library, qPrintable(cause));
    {
        // The function table leads into the loaded file, so the device is handed the owning
        // pointer along with it.
        NI_Digitizer device(library->api(), library);
        DigitizerDescription table[20];
        int count = 0;
        device.searchForNIDigitizers(count, table);
        QCOMPARE(count, 2);
        QCOMPARE(QByteArray(table[0].name), QByteArray("National Instruments : Serial # 12345"));
    }
    // One missing function makes the whole load fail, and the cause must name it. For a file that
    // does not exist, the cause must name the path.
    QVERIFY(!daqmx::DaqmxLibrary::load(QStringLiteral(VESPOLAR_FAKE_DAQMX_WITHOUT_START), &cause));
    QVERIFY2(cause.contains(QLatin1String("DAQmxBaseStartTask")), qPrintable(cause));
    QVERIFY(!daqmx::DaqmxLibrary::load(QStringLiteral("/nonexistent/folder/nidaqmxbase"), &cause));
    QVERIFY2(cause.contains(QLatin1String("/nonexistent/folder/nidaqmxbase")), qPrintable(cause));
}

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNIDigitizer)
#include "tst_nidigitizer.moc"
