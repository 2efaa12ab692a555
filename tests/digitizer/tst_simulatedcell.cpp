// The simulated recording cell: single, triggered and continuous sweeps.

#include "DigitizerFixture.h"

#include <QtTest>

#include <cmath>
#include <vector>

class TestSimulatedCell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void capacitanceFollowsTheInterval_data();
    void capacitanceFollowsTheInterval();
    void heldCommandGivesTheDividerCurrent_data();
    void heldCommandGivesTheDividerCurrent();
    void currentDecaysWithTheMembraneTimeConstant();
    void digitalInputReadsBackTheOutput();
    void risingLineReleasesTransmitter_data();
    void risingLineReleasesTransmitter();
    void triggeredTraceStartsItsEventAtZero_data();
    void triggeredTraceStartsItsEventAtZero();
    void continuousUpdatesFollowTheStimulusCycle();
    void continuousCapacityBelowOneSequence_data();
    void continuousCapacityBelowOneSequence();
    void nothingSelectedTouchesNoBuffer();
    void sweepEndsWhateverTheSeed_data();
    void sweepEndsWhateverTheSeed();

private:
    // Started by init() and stopped by cleanup(), which QtTest calls around every test function
    // and each of its data rows. Each row therefore gets a newly started clock.
    InstalledClock installed;
    SteppingClock *clock = nullptr;
};

namespace {

constexpr double kCountsPerPicoampere = 1.6;

// The current channel's mean over sweeps, sample by sample, in pA.
std::vector<double> meanCurrent(Digitizer &device, int sweeps, int samples, std::vector<short> &stimulus,
                                int slot = 0)
{
    // One sequence holds one value per selected channel, so sample k of the wanted channel lies at
    // k * seq + slot; with two inputs and slot 0 these are entries 0, 2, 4.
    const int seq = device.sequenceSize;
    std::vector<double> mean(samples, 0.0);
    std::vector<short> data(device.inputSignalConversions(samples));
    // The tight tolerances of the callers rest on this averaging: independent noise shrinks with
    // the square root of the sweep count, by 20 for 400 sweeps. Each sweep overwrites the same
    // data buffer.
    for (int r = 0; r < sweeps; ++r) {
        double time = -2.0;
        device.acquireSingleTrace(samples, time, data.data(), stimulus.data());
        for (int k = 0; k < samples; ++k)
            mean[k] += data[k * seq + slot] / kCountsPerPicoampere / sweeps;
    }
    return mean;
}

// One DAC and its current channel; the command steps from 0 to 10 mV at sample `at`.
std::vector<short> commandStep(Digitizer &device, int samples, int at)
{
    std::vector<short> stimulus(device.outputSignalConversions(samples), 0);
    // The level is held for 256 sequences past the sweep, so the buffer must have room for samples
    // + 256 of them. With 3 samples, a sequence of 1 and the step at 1, entries 1 to 258 are
    // written.
    for (int k = at; k < samples + 256; ++k)
        stimulus[k * device.sequenceSize] = 1600;
    return stimulus;
}

} // namespace

void TestSimulatedCell::init()
{
    clock = installed.start();
}

void TestSimulatedCell::cleanup()
{
    installed.stop();
}

void TestSimulatedCell::capacitanceFollowsTheInterval_data()
{
    // Ticks are 0.1 us, so 1000 of them are 100 us. The rows sit at and just past the points where
    // the capacitance grows tenfold: 100 us still gives 30 pF, 101 us already 300 pF.
    QTest::addColumn<uint>("ticks");
    QTest::addColumn<double>("capacitance");
    QTest::newRow("100 us") << 1000u << 30.0;
    QTest::newRow("101 us") << 1010u << 300.0;
    QTest::newRow("1001 us") << 10010u << 3000.0;
    QTest::newRow("10001 us") << 100010u << 30000.0;
}

void TestSimulatedCell::capacitanceFollowsTheInterval()
{
    QFETCH(uint, ticks);
    QFETCH(double, capacitance);
    clock->step = 5000;
    Digitizer device;
    selectChannels(device, {{0}, {0}, {}, {}});
    device.sampleInterval = ticks;
    const double dt = ticks * 0.1 / 1000.0; // ms

    // The step arrives at sample 1; at sample 2 the current shows how far one
    // step of dt charged Cm: V1 = dt x 1000 pA / Cm.
    std::vector<short> stimulus = commandStep(device, 3, 1);
    // The last three rows all leave V1 near 0.33 mV, where 5 % is only about 1.7 pA of current,
    // hence the 400 sweeps.
    const std::vector<double> current = meanCurrent(device, 400, 3, stimulus);
    QVERIFY(std::fabs(current[1] - 1000.0) < 2.0);
    // The current is 100 pA for each mV between command and membrane, which turned round gives V1.
    // For 100 us and 30 pF the current falls to 667 pA, so V1 is 3.33 mV and the capacitance 0.1 *
    // 1000 / 3.33 = 30 pF.
    const double v1 = 10.0 - current[2] / 100.0;
    const double measured = dt * 1000.0 / v1;
    QVERIFY2(std::fabs(measured / capacitance - 1.0) < 0.05, qPrintable(QString::number(measured)));
}

void TestSimulatedCell::heldCommandGivesTheDividerCurrent_data()
{
    QTest::addColumn<int>("stimulus");
    QTest::addColumn<int>("command"); // mV: the stimulus / 160, truncated toward zero
    QTest::newRow("10 mV") << 1600 << 10;
    QTest::newRow("just below 11 mV") << 1759 << 10;
    // Rounding down would turn -10.99 into -11 mV, so this row tells truncation toward zero apart
    // from it. One mV more or less moves the mean current by 3.1 counts, well beyond the 0.5
    // allowed.
    QTest::newRow("just above -11 mV") << -1759 << -10;
}

void TestSimulatedCell::heldCommandGivesTheDividerCurrent()
{
    QFETCH(int, stimulus);
    QFETCH(int, command);
    Digitizer device;
    selectChannels(device, {{0, 1}, {0}, {}, {}});
    // One long sweep replaces many short ones here: the noise averages out over its 10000 samples.
    const int n = 10000;
    std::vector<short> output(device.outputSignalConversions(n), 0);
    for (int k = 0; k < n + 256; ++k)
        output[k * 2] = short(stimulus);
    std::vector<short> data(device.inputSignalConversions(n));
    double time = -2.0;
    device.acquireSingleTrace(n, time, data.data(), output.data());

    double current = 0.0, recordedCommand = 0.0;
    for (int k = 0; k < n; ++k) {
        current += data[2 * k];
        recordedCommand += data[2 * k + 1];
    }
    current /= n;
    recordedCommand /= n;
    // The divider's steady state: command x 1000 / 510 pA at 1.6 counts per pA.
    QVERIFY2(std::fabs(current - command * 1000.0 / 510.0 * 1.6) < 0.5, qPrintable(QString::number(current)));
    QVERIFY2(std::fabs(recordedCommand - command * 160.0) < 0.5, qPrintable(QString::number(recordedCommand)));
}

void TestSimulatedCell::currentDecaysWithTheMembraneTimeConstant()
{
    Digitizer device;
    selectChannels(device, {{0}, {0}, {}, {}}, 100000.0); // dt = 10 us: Cm = 30 pF
    QCOMPARE(device.sampleInterval, 100u);
    const int n = 200, at = 10;
    std::vector<short> stimulus = commandStep(device, n, at);
    const std::vector<double> current = meanCurrent(device, 20, n, stimulus);

    // Least-squares line through ln(I - I_steady) over the decay's first part.
    const double steady = 10.0 * 1000.0 / 510.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int points = 0;
    // Stopping 60 pA above the steady current keeps the logarithm's argument positive and the
    // noise small beside it. The excess starts near 980 pA and reaches 60 after 2.8 time
    // constants, about 80 samples.
    for (int k = at; k < n && current[k] - steady > 60.0; ++k) {
        const double x = (k - at) * 0.01; // ms
        const double y = std::log(current[k] - steady);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++points;
    }
    QVERIFY(points > 20);
    const double slope = (points * sxy - sx * sy) / (points * sxx - sx * sx);
    const double tau = -1.0 / slope;
    // The 10 and 500 MΩ resistances act in parallel, 9.80 MΩ, and with 30 pF give 0.294 ms.
    const double expected = (10.0 * 500.0 / 510.0) * 30.0 / 1000.0; // MΩ x pF = µs
    QVERIFY2(std::fabs(tau / expected - 1.0) < 0.05, qPrintable(QString::number(tau)));
}

void TestSimulatedCell::digitalInputReadsBackTheOutput()
{
    Digitizer device;
    selectChannels(device, {{4}, {}, {0}, {3}});
    QCOMPARE(device.sequenceSize, 2);
    const int n = 500;
    std::vector<short> stimulus(device.outputSignalConversions(n), 0);
    // The cast keeps the low 16 bits: sample 5 gives 39595, stored as -25941. The multiplier is
    // odd, so no two samples share a word and a reading shifted by one sample would fail.
    for (int k = 0; k < n + 256; ++k)
        stimulus[2 * k] = short(k * 7919);
    std::vector<short> data(device.inputSignalConversions(n));
    double time = -2.0;
    device.acquireSingleTrace(n, time, data.data(), stimulus.data());
    for (int k = 0; k < n; ++k)
        QCOMPARE(data[2 * k + 1], stimulus[2 * k]);
}

void TestSimulatedCell::risingLineReleasesTransmitter_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("highAtStart");
    QTest::addColumn<double>("release"); // mean at the rising sample, pA
    QTest::newRow("line 0") << 0 << false << -360.0;
    QTest::newRow("line 3") << 3 << false << -360.0;
    // A line that is high from the first sample has no rising edge; a release at sample 0 would
    // still show as about -342 pA at sample 1.
    QTest::newRow("line 3 already high") << 3 << true << 0.0;
}

void TestSimulatedCell::risingLineReleasesTransmitter()
{
    QFETCH(int, line);
    QFETCH(bool, highAtStart);
    QFETCH(double, release);

    Digitizer device;
    selectChannels(device, {{2 * line}, {}, {}, {line}});
    QCOMPARE(device.sequenceSize, 1);
    const int n = 4;
    // Every word has the line high. Clearing the first one puts the only rising edge at sample 1.
    std::vector<short> stimulus(device.outputSignalConversions(n), short(1 << line));
    if (!highAtStart)
        stimulus[0] = 0;
    const std::vector<double> current = meanCurrent(device, 300, n, stimulus);
    QVERIFY2(std::fabs(current[1] - release) < (release ? 36.0 : 5.0), qPrintable(QString::number(current[1])));
    // It decays by exp(-dt / 2 ms) per sample.
    if (release)
        QVERIFY(std::fabs(current[2] / current[1] - std::exp(-0.05)) < 0.05);
}

void TestSimulatedCell::triggeredTraceStartsItsEventAtZero_data()
{
    QTest::addColumn<int>("preTrigger");
    QTest::addColumn<int>("zeroAt"); // -1: every value is pre-trigger
    QTest::newRow("30 of 100") << 30 << 30;
    // A negative pre-trigger count acts as 0, and one beyond the sweep leaves no room for the
    // event.
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("twice the sweep") << 200 << -1;
}

void TestSimulatedCell::triggeredTraceStartsItsEventAtZero()
{
    QFETCH(int, preTrigger);
    QFETCH(int, zeroAt);
    Digitizer device;
    selectChannels(device, {{0, 1}, {}, {}, {}});
    const int n = 100;
    // The fill value marks entries the call did not write. The check at the end covers the whole
    // buffer, so every entry must be overwritten, pre-trigger part included.
    std::vector<short> data(device.inputSignalConversions(n), 0x5555);
    double time = -2.0;
    const double before = device.getCurrentTime() / 1e6;
    device.acquireTriggeredTrace(n, time, preTrigger, 0, 100, 1, data.data());
    QVERIFY(time >= before);
    QVERIFY(!device.externalTrigger);
    if (zeroAt >= 0)
        QCOMPARE(data[zeroAt * 2], short(0));
    QVERIFY(std::none_of(data.begin(), data.end(), [](short v) { return v == 0x5555; }));
}

void TestSimulatedCell::continuousUpdatesFollowTheStimulusCycle()
{
    clock->step = 37;
    Digitizer device;
    selectChannels(device, {{0}, {}, {5}, {5}});
    QCOMPARE(device.sequenceSize, 2);
    const int cycle = 250, total = 1000;
    std::vector<short> stimulus(device.outputSignalConversions(cycle), 0);
    // Each output word holds its place in the cycle, so the digital input records which stimulus
    // entry was played at every sample.
    for (int k = 0; k < cycle; ++k)
        stimulus[2 * k] = short(k);
    double time = -2.0;
    device.acquireContinuous(total, cycle, time, stimulus.data());
    QVERIFY(time > 0);

    std::vector<short> data(10000);
    std::vector<short> recorded;
    int newSamples = 0;
    // The bound keeps a run that never reports its end from looping forever; the check for -1
    // after the loop then fails.
    for (int turn = 0; turn < 10000; ++turn) {
        const int position = device.stimulusPosition;
        device.updateContinuous(newSamples, data.data(), int(data.size()), stimulus.data());
        if (newSamples < 0)
            break;
        // An update brings at least 10 samples unless the end of the cycle or of the total cuts
        // it. It must not cross the end of the cycle: from position 240 at most 10 samples may
        // come.
        const bool cut = position + newSamples == cycle || int(recorded.size()) + newSamples == total;
        QVERIFY2(newSamples >= 10 || cut, qPrintable(QString::number(newSamples)));
        QVERIFY(position + newSamples <= cycle);
        for (int j = 0; j < newSamples; ++j)
            recorded.push_back(data[2 * j + 1]);
    }
    QCOMPARE(newSamples, -1);
    QCOMPARE(int(recorded.size()), total);
    for (int k = 0; k < total; ++k)
        QCOMPARE(recorded[k], short(k % cycle));
    QCOMPARE(device.continuousAcquired, total);
    QCOMPARE(device.continuousDelivered, total);
}

void TestSimulatedCell::continuousCapacityBelowOneSequence_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("expected");
    QTest::newRow("no total") << 0 << -1;
    QTest::newRow("total of 500") << 500 << 0;
}

void TestSimulatedCell::continuousCapacityBelowOneSequence()
{
    QFETCH(int, total);
    QFETCH(int, expected);
    Digitizer device;
    selectChannels(device, {{0, 1}, {0}, {}, {}});
    std::vector<short> stimulus(device.outputSignalConversions(1000), 800);
    double time = -2.0;
    device.acquireContinuous(total, 0, time, stimulus.data());
    // A stimulus length of 0 is taken as 1000, which is why the buffer was made for 1000 samples.
    QCOMPARE(device.stimulusLength, 1000);
    short data[2] = {0x5555, 0x5555};
    // Starts at a value that neither row expects, so the check shows that the call set it. A
    // capacity of 1 cannot hold a sequence of 2: with a total the update reports 0, without one
    // -1.
    int newSamples = 7;
    device.updateContinuous(newSamples, data, 1, stimulus.data());
    QCOMPARE(newSamples, expected);
    QCOMPARE(data[0], short(0x5555));
}

void TestSimulatedCell::nothingSelectedTouchesNoBuffer()
{
    Digitizer device;
    selectChannels(device, {{}, {}, {}, {}});
    // With an empty sequence the buffers may be null, yet each start call still has to set the
    // time.
    QCOMPARE(device.sequenceSize, 0);
    double time = -2.0;
    device.acquireSingleTrace(1000, time, nullptr, nullptr);
    QVERIFY(time > 0);
    time = -2.0;
    device.acquireTriggeredTrace(1000, time, 10, 0, 0, 0, nullptr);
    QVERIFY(time > 0);
    time = -2.0;
    device.acquireContinuous(0, 0, time, nullptr);
    QVERIFY(time > 0);
    int newSamples = 0;
    device.updateContinuous(newSamples, nullptr, 1000, nullptr);
    QCOMPARE(newSamples, -1);
}

void TestSimulatedCell::sweepEndsWhateverTheSeed_data()
{
    QTest::addColumn<qint64>("reading");
    // Both readings are 0 modulo 2147483647, where a multiplicative generator with that modulus
    // would stay at 0 for good.
    QTest::newRow("0") << qint64(0);
    QTest::newRow("2147483647") << qint64(2147483647);
}

void TestSimulatedCell::sweepEndsWhateverTheSeed()
{
    QFETCH(qint64, reading);
    clock->now = reading;
    clock->hold = 3; // the start and the seed read the same value
    Digitizer device;
    selectChannels(device, {{0, 1}, {0}, {}, {0}});
    const int n = 50;
    std::vector<short> stimulus(device.outputSignalConversions(n), 1);
    std::vector<short> data(device.inputSignalConversions(n));
    double time = -2.0;
    device.acquireSingleTrace(n, time, data.data(), stimulus.data());
    QCOMPARE(time, reading / 1e6);
    time = -2.0;
    // The clock is set back, so that the second sweep's start can be compared with the same
    // reading.
    clock->now = reading;
    clock->hold = 2;
    device.acquireTriggeredTrace(n, time, 5, 0, 0, 0, data.data());
    QCOMPARE(time, reading / 1e6);
}

QTEST_GUILESS_MAIN(TestSimulatedCell)
#include "tst_simulatedcell.moc"
