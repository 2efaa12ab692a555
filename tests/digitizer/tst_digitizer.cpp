// The digitizer interface: defaults, sequence and rate, interleaving, ring
// searches and start times.

#include "DigitizerFixture.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Checks a Digitizer against fixed numbers and against simple reference loops written out in the
// tests. Qt Test runs each private slot as a test, feeding it the rows of the slot with the same
// name plus _data where there is one, and calls init() and cleanup() around each run. Most tests
// build a Digitizer of their own, select channels so that the interleaving sequence is known, then
// call one conversion, search or timing method and compare the buffers. The clock and the key
// source are members shared by the tests, so init() puts them back to a known state.
class TestDigitizer : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test before each test function and each data row, so a key or a read count left
    // by one row can't reach the next.
    void init();
    // Called after each row, even when a failed QCOMPARE or QVERIFY has returned early from the
    // test, so the clock is stopped in that case too.
    void cleanup();

    void defaultsAfterInitialize();
    void channelCountsAreClamped();
    void descriptionNameIsCutAndTerminated();
    void baseReadsGiveZero();
    void sampleRates_data();
    void sampleRates();
    void stimulusWithNothingEnabledIsZero();
    void stimulusHoldsItsLastSample();
    void digitalWordFollowsTheDACs();
    void stimulusOfNoSamplesIsZero();
    void dataSkipsTheExtraChannel();
    void longDataMatchesASampleBySampleSplit_data();
    void longDataMatchesASampleBySampleSplit();
    void longStimulusMatchesASampleBySampleBuild_data();
    void longStimulusMatchesASampleBySampleBuild();
    void thresholdCrossing_data();
    void thresholdCrossing();
    void startTimes_data();
    void startTimes();
    void keyPressedReadsTheKeySource();
    void outputLevelsAndPausesWaitOnTheClock();

private:
    // Started in init() and stopped in cleanup(). The timing tests read time through
    // getCurrentTime(), in microseconds.
    InstalledClock installed;
    // Devices are given a pointer to this member. It outlives them, because they are local to the
    // test functions. A key of 0 means that no key is waiting, and reads counts how often a device
    // asked.
    TestKeys keys;
};

void TestDigitizer::init()
{
    installed.start();
    keys.key = 0;
    keys.reads = 0;
}

void TestDigitizer::cleanup() { installed.stop(); }

// Compares a newly constructed device with one whose fields were changed and then initialized.
// Both must end with the same defaults, so initializeDigitizer() has to overwrite old settings and
// not just fill in unset ones.
void TestDigitizer::defaultsAfterInitialize()
{
    Digitizer fresh;
    Digitizer device;
    device.digitizerKind = 1320;
    device.numberOfADCChannels = 8;
    device.sampleInterval = 7;
    // Gain 5 on channel 3 must be back at 1 after the initialization; the loop over the 64 gains
    // below checks it.
    device.adcGain[3] = 5;
    QCOMPARE(device.initializeDigitizer(12), 0);

    for (const Digitizer *d : { &fresh, &device }) {
        // What "DigitizerConfiguration" reports.
        const int reported[]
            = { d->digitizerKind, d->digitizerModel, d->fifoSize, d->numberOfADCChannels,
                  d->numberOfDACChannels, d->digitalInputPorts, d->adcMaxCount, d->dacMaxCount };
        const int expected[] = { 0, 0, 0, 16, 4, 1, 32767, 32767 };
        QVERIFY(std::equal(std::begin(reported), std::end(reported), std::begin(expected)));
        QCOMPARE(d->digitalOutputPorts, 1);
        QCOMPARE(d->sequenceSize, 1);
        QCOMPARE(d->inputSequenceSize, 1);
        QCOMPARE(d->outputSequenceSize, 1);
        QCOMPARE(d->sampleRate, 10000.0);
        // Intervals are in microseconds: 1000 ticks of 0.1 make 100 microseconds a sample, which
        // agrees with the rate of 10000. The maximum interval is 2^31 ticks, 2147483648 * 0.1.
        QCOMPARE(d->clockTick, 0.1);
        QCOMPARE(d->minimumInterval, 0.1);
        QCOMPARE(d->maximumInterval, 214748364.8);
        QCOMPARE(d->sampleInterval, 1000u);
        // The gain table has 64 entries, but just the 16 present channels start with gain 1. The
        // rest stay at 0.
        for (int i = 0; i < 64; ++i)
            QCOMPARE(d->adcGain[i], i < 16 ? 1 : 0);
    }
    QVERIFY(!fresh.externalTrigger);
    QCOMPARE(fresh.sequenceTable[199], 0u);
    QCOMPARE(fresh.continuousTotal, 0);
}

// Counts above the limits fall to 16 ADC and 4 DAC channels, a negative count becomes 0, and a
// count within range, such as 2 DACs, is left alone.
void TestDigitizer::channelCountsAreClamped()
{
    Digitizer device;
    device.clampChannelCounts();
    QCOMPARE(device.numberOfADCChannels, 16);
    QCOMPARE(device.numberOfDACChannels, 4);
    device.numberOfADCChannels = 80;
    device.numberOfDACChannels = 16;
    device.clampChannelCounts();
    QCOMPARE(device.numberOfADCChannels, 16);
    QCOMPARE(device.numberOfDACChannels, 4);
    device.numberOfADCChannels = -1;
    device.numberOfDACChannels = 2;
    device.clampChannelCounts();
    QCOMPARE(device.numberOfADCChannels, 0);
    QCOMPARE(device.numberOfDACChannels, 2);
}

void TestDigitizer::descriptionNameIsCutAndTerminated()
{
    DigitizerDescription description;
    // 300 characters are cut to 127, which leaves the last byte of the 128 for the terminator.
    description.setName(QByteArray(300, 'x'));
    QCOMPARE(std::strlen(description.name), size_t(127));
    description.setName("Digidata 132x : target 3");
    QCOMPARE(QByteArray(description.name), QByteArray("Digidata 132x : target 3"));
    // The shorter name is written over the long one, and the last byte must still be the
    // terminator.
    QCOMPARE(description.name[127], '\0');
}

// The base class has no hardware behind it, so its reads must overwrite the caller's variables
// with 0 instead of leaving old values there. The variables start at 3.0 and 9 to make a read that
// does nothing visible.
void TestDigitizer::baseReadsGiveZero()
{
    Digitizer device;
    QVERIFY(!device.digitizerHasADCPreamplifier());
    double volts = 3.0;
    device.readADCInput(2, volts);
    QCOMPARE(volts, 0.0);
    volts = 3.0;
    // A channel number out of range is accepted and also gives 0.
    device.readTelegraphChannel(-7, volts);
    QCOMPARE(volts, 0.0);
    short bits[16];
    std::fill(std::begin(bits), std::end(bits), short(9));
    device.readTTLInputs(bits);
    QVERIFY(std::all_of(std::begin(bits), std::end(bits), [](short b) { return b == 0; }));
    // The base class ignores requested gains: asking for 4 leaves channel 0 at its default of 1.
    int gains[16] = { 4, 4, 4 };
    device.setADCGain(gains);
    QCOMPARE(device.adcGain[0], 1);

    // 10 V corresponds to 32767 counts in both directions. Values beyond the range stop at the
    // limits of a short instead of wrapping, and NaN becomes 0, since converting it directly to an
    // integer is undefined.
    QCOMPARE(Digitizer::voltsToCounts(10.0), short(32767));
    QCOMPARE(Digitizer::voltsToCounts(-1e300), short(-32768));
    QCOMPARE(Digitizer::voltsToCounts(std::numeric_limits<double>::quiet_NaN()), short(0));
    QCOMPARE(Digitizer::countsToVolts(32767), 10.0);
}

// The expected ticks are 1e7 / (rate * sequence), held between 50 and 65535. The sequence is the
// larger of the input and output slot counts, where a digital word takes one slot on its side.
void TestDigitizer::sampleRates_data()
{
    QTest::addColumn<int>("adcs"); // the first n channels are enabled
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("dacs");
    QTest::addColumn<bool>("digital"); // digital input and output
    QTest::addColumn<double>("rate");
    QTest::addColumn<uint>("ticks");
    QTest::addColumn<double>("achieved"); // NaN: not checked
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("inputs");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("10 kHz") << 1 << -1 << 0 << false << 10000.0 << 1000u << 10000.0 << 1 << 1;
    // 1e7 / 1e6 would be 10 ticks, below the minimum of 50, so the achieved rate is 1e7 / 50 =
    // 200000.
    QTest::newRow("1 MHz") << 1 << -1 << 0 << false << 1e6 << 50u << 200000.0 << 1 << 1;
    QTest::newRow("1 Hz") << 1 << -1 << 0 << false << 1.0 << 65535u << 1e7 / 65535.0 << 1 << 1;
    // Rates of 0, below 0 or NaN have no usable interval and get the longest one, 65535 ticks. The
    // test still demands a finite, positive rate afterwards.
    QTest::newRow("0") << 1 << -1 << 0 << false << 0.0 << 65535u << nan << 1 << 1;
    QTest::newRow("-5") << 1 << -1 << 0 << false << -5.0 << 65535u << nan << 1 << 1;
    QTest::newRow("NaN") << 1 << -1 << 0 << false << nan << 65535u << nan << 1 << 1;
    QTest::newRow("infinity") << 1 << -1 << 0 << false << inf << 50u << nan << 1 << 1;
    QTest::newRow("1e-300") << 1 << -1 << 0 << false << 1e-300 << 65535u << nan << 1 << 1;
    QTest::newRow("1e300") << 1 << -1 << 0 << false << 1e300 << 50u << nan << 1 << 1;
    // Three inputs against two outputs give a sequence of 3. 1e7 / 30000 is 333.3, cut to 333
    // ticks, so the rate becomes 1e7 / 999, about 10010.
    QTest::newRow("3 ADCs, 2 DACs")
        << 3 << -1 << 2 << false << 10000.0 << 333u << 1e7 / 999.0 << 3 << 3;
    // Channel 5 is not among the first three, so it adds a slot: 1e7 / 40000 = 250 ticks.
    QTest::newRow("extra channel") << 3 << 5 << 2 << false << 10000.0 << 250u << 10000.0 << 4 << 4;
    // An extra channel that is already enabled must not get a second slot, so the sequence stays
    // at 3. The next row expects the same for channel 16, which does not exist.
    QTest::newRow("extra already on") << 3 << 1 << 0 << false << 10000.0 << 333u << nan << 3 << 3;
    QTest::newRow("extra out of range")
        << 3 << 16 << 0 << false << 10000.0 << 333u << nan << 3 << 3;
    // One ADC and the input word make 2 inputs, four DACs and the output word make 5 outputs. The
    // sequence follows the larger side: 1e7 / 50000 = 200 ticks.
    QTest::newRow("outputs outnumber")
        << 1 << -1 << 4 << true << 10000.0 << 200u << 10000.0 << 5 << 2;
    // With a sequence of 0 the interval is computed as for one slot, which avoids a division by
    // zero.
    QTest::newRow("nothing selected")
        << 0 << -1 << 0 << false << 10000.0 << 1000u << 10000.0 << 0 << 0;
}

void TestDigitizer::sampleRates()
{
    QFETCH(int, adcs);
    QFETCH(int, extra);
    QFETCH(int, dacs);
    QFETCH(bool, digital);
    QFETCH(double, rate);
    QFETCH(uint, ticks);
    QFETCH(double, achieved);
    QFETCH(int, sequence);
    QFETCH(int, inputs);

    Digitizer device;
    bool adc[16] = {}, dac[4] = {}, lines[16] = {};
    std::fill_n(adc, adcs, true);
    std::fill_n(dac, dacs, true);
    // One enabled line is enough to add the whole digital word, on the input and on the output
    // side.
    lines[9] = digital;
    // The rate is passed by reference and comes back as the rate achieved with whole ticks, so the
    // checks below read the changed variable and not the fetched request.
    device.setSampleRateAndChannels(rate, adc, dac, lines, lines, extra);

    QCOMPARE(device.sampleInterval, ticks);
    QCOMPARE(device.sequenceSize, sequence);
    QCOMPARE(device.inputSequenceSize, inputs);
    QCOMPARE(device.sampleRate, rate);
    QVERIFY(std::isfinite(rate) && rate > 0.0);
    if (!std::isnan(achieved))
        QVERIFY2(std::fabs(rate - achieved) < 1e-6 * achieved, qPrintable(QString::number(rate)));
    if (extra >= 0 && extra < 16)
        QVERIFY(device.adcEnabled[extra]);
    QCOMPARE(device.digitalInputEnabled, digital);
    QCOMPARE(device.inputSignalConversions(10), 10 * sequence);
    // Stimulus buffers have room for 256 samples more than asked for: (10 + 256) * sequence. Input
    // buffers have no such tail.
    QCOMPARE(device.outputSignalConversions(10), 266 * sequence);
}

void TestDigitizer::stimulusWithNothingEnabledIsZero()
{
    Digitizer device;
    selectChannels(device, { { 0, 1, 2 }, {}, {}, {} });
    QCOMPARE(device.sequenceSize, 3);
    const int n = 5;
    // One value more than the conversion needs, (5 + 256) * 3 = 783 values. The 7 at the end shows
    // a write past the buffer.
    std::vector<short> output(device.outputSignalConversions(n) + 1, 7);
    bool dacs[4] = {}, lines[16] = {};
    short levels[16] = {};
    // The waveform pointers may be null here because no DAC and no line is enabled. The output
    // must still be cleared.
    device.convertStimulus(dacs, lines, n, nullptr, nullptr, levels, output.data());
    QVERIFY(std::all_of(output.begin(), output.end() - 1, [](short v) { return v == 0; }));
    QCOMPARE(output.back(), short(7));
}

// The last waveform sample is repeated through the 256 trailing samples, so the output stays at
// its final level instead of dropping to 0.
void TestDigitizer::stimulusHoldsItsLastSample()
{
    Digitizer device;
    selectChannels(device, { { 0, 1 }, { 1 }, {}, {} });
    QCOMPARE(device.sequenceSize, 2);
    const int n = 3;
    std::vector<short> output(device.outputSignalConversions(n), 99);
    short wave[n] = { 10, -20, 30 };
    short *dacArrays[4] = { nullptr, wave, nullptr, nullptr };
    bool dacs[4] = { false, true }, lines[16] = {};
    short levels[16] = {};
    device.convertStimulus(dacs, lines, n, dacArrays, nullptr, levels, output.data());
    QCOMPARE(output.size(), size_t(259 * 2));
    for (int k = 0; k < 259; ++k) {
        // DAC 1 is the one enabled DAC and so takes slot 0: slots go to the enabled channels in
        // order, not by channel number. For k = 2 to 258 the value is wave[2] = 30. The second
        // slot exists because there are two inputs, and stays 0.
        QCOMPARE(output[2 * k], wave[std::min(k, n - 1)]);
        QCOMPARE(output[2 * k + 1], short(0));
    }
}

// The enabled DACs come first, then one word that gathers the digital lines, then zeros up to the
// sequence size.
void TestDigitizer::digitalWordFollowsTheDACs()
{
    Digitizer device;
    selectChannels(device, { { 0, 1, 2, 3 }, { 0, 2 }, {}, { 0 } });
    QCOMPARE(device.sequenceSize, 4);
    const int n = 4;
    short dac0[n] = { 1, 2, 3, 4 }, dac2[n] = { -1, -2, -3, -4 };
    short line0[n] = { 0, 1, 0, 5 }, line3[n] = { 1, 0, 0, 1 }, line5[n] = { 0, 0, 0, 0 };
    short *dacArrays[4] = { dac0, nullptr, dac2, nullptr };
    short *lineArrays[16] = { line0, nullptr, nullptr, line3, nullptr, line5 };
    bool dacs[4] = { true, false, true, false },
         lines[16] = { true, false, false, true, false, true };
    short levels[16] = {};
    levels[5] = 1; // held high whatever its waveform says
    levels[7] = 1; // not enabled: no effect
    std::vector<short> output(device.outputSignalConversions(n), 99);
    device.convertStimulus(dacs, lines, n, dacArrays, lineArrays, levels, output.data());
    const short words[n] = { 0x28, 0x21, 0x20, 0x29 };
    for (int k = 0; k < n + 256; ++k) {
        const int j = std::min(k, n - 1);
        const short expected[4] = { dac0[j], dac2[j], words[j], 0 };
        QVERIFY2(std::equal(expected, expected + 4, output.begin() + 4 * k),
            qPrintable(QString::number(k)));
    }
}

void TestDigitizer::stimulusOfNoSamplesIsZero()
{
    // No sample to hold: the buffer of 256 trailing samples stays at 0, and a
    // count below -256 writes nothing.
    Digitizer device;
    selectChannels(device, { { 0 }, { 0 }, {}, {} });
    short wave[1] = { 500 };
    short *dacArrays[4] = { wave };
    bool dacs[4] = { true }, lines[16] = {};
    short levels[16] = {};
    std::vector<short> output(256 + 1, 7);
    device.convertStimulus(dacs, lines, 0, dacArrays, nullptr, levels, output.data());
    QVERIFY(std::all_of(output.begin(), output.end() - 1, [](short v) { return v == 0; }));
    QCOMPARE(output.back(), short(7));
    // The pointer is at the guard value, so a single write would change it. A total of -1000 + 256
    // samples is negative and must not turn into a large count.
    device.convertStimulus(dacs, lines, -1000, dacArrays, nullptr, levels, output.data() + 256);
    QCOMPARE(output.back(), short(7));
    QCOMPARE(device.outputSignalConversions(-1000), 0);
}

// The extra channel takes a slot in the input, so the split has to step over it for the later
// channels to line up, but its values are not stored in the ADC arrays.
void TestDigitizer::dataSkipsTheExtraChannel()
{
    Digitizer device;
    selectChannels(device, { { 0, 3 }, {}, { 2, 4 }, {}, 1 });
    QCOMPARE(device.sequenceSize, 4); // 0, extra 1, 3, digital word
    const int n = 3;
    const short input[4 * n] = { 10, 111, 30, 0x14, 11, 112, 31, 0x04, 12, 113, 32, 0x10 };
    const int offset = 2;
    // Filled with -1 so that the two places before the offset show any stray write.
    std::vector<short> a0(offset + n, -1), a1(offset + n, -1), a3(offset + n, -1);
    std::vector<short> d2(offset + n, -1), d4(offset + n, -1);
    short *adcArrays[16] = { a0.data(), a1.data(), nullptr, a3.data() };
    short *lineArrays[16] = { nullptr, nullptr, d2.data(), nullptr, d4.data() };
    bool adcs[16] = { true, false, false, true }, lines[16] = { false, false, true, false, true };
    // The cast is needed because the parameter is not const. The array itself is, so convertData()
    // must not write to its input.
    device.convertData(
        adcs, n, const_cast<short *>(input), offset, 1, adcArrays, lines, lineArrays);

    QCOMPARE(a0, (std::vector<short> { -1, -1, 10, 11, 12 }));
    QCOMPARE(a1, (std::vector<short> { -1, -1, -1, -1, -1 }));
    QCOMPARE(a3, (std::vector<short> { -1, -1, 30, 31, 32 }));
    QCOMPARE(d2, (std::vector<short> { -1, -1, 1, 1, 0 }));
    QCOMPARE(d4, (std::vector<short> { -1, -1, 1, 0, 1 }));

    // A negative offset writes nothing.
    device.convertData(adcs, n, const_cast<short *>(input), -1, 1, adcArrays, lines, lineArrays);
    QCOMPARE(a0[0], short(-1));
}

// The rows vary the sequence width, the presence of the word, the sample count and the alignment.
// Counts such as 1203, 517 and 1029 are not multiples of 8, so some samples are left over after
// any whole blocks of 8.
void TestDigitizer::longDataMatchesASampleBySampleSplit_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("word");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("staggered"); // each array at its own position within 16 bytes
    const QList<int> all = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    QTest::newRow("16 channels and the word, several chunks") << all << -1 << true << 1203 << false;
    // Channel 3 is the extra one, so the stored channels are split into 0 to 2 and 4 to 11 with an
    // unstored slot between them. The sequence has 13 slots with the word.
    QTest::newRow("extra channel breaks the runs")
        << QList<int> { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11 } << 3 << true << 517 << false;
    QTest::newRow("eight channels, no word")
        << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7 } << -1 << false << 1029 << false;
    QTest::newRow("fewer samples than a block") << all << -1 << true << 5 << false;
    // Outputs of several megabytes take the streaming stores.
    QTest::newRow("large output") << all << -1 << true << 150001 << false;
    QTest::newRow("large output, staggered arrays") << all << -1 << true << 150001 << true;
}

// Checks the whole of each destination array against a plain index calculation: sample k of a slot
// is input[k * seq + slot]. What lies outside the written range must still be -1.
void TestDigitizer::longDataMatchesASampleBySampleSplit()
{
    QFETCH(QList<int>, channels);
    QFETCH(int, extra);
    QFETCH(bool, word);
    QFETCH(int, samples);
    QFETCH(bool, staggered);
    Digitizer device;
    bool adcs[16] = {}, dacs[4] = {}, lines[16] = {};
    for (int i : channels)
        adcs[i] = true;
    std::fill(std::begin(lines), std::end(lines), word);
    double rate = 1000.0;
    device.setSampleRateAndChannels(rate, adcs, dacs, lines, lines, extra);
    const int seq = device.sequenceSize;
    std::vector<short> input(device.inputSignalConversions(samples));
    for (size_t v = 0; v < input.size(); ++v)
        input[v] = short(v * 7919 + 13);
    const int offset = 3;
    // The spare 8 values cover the largest shift of 7 and still leave at least one -1 after the
    // last sample.
    const int room = offset + samples + 8;
    std::vector<std::vector<short>> adcData(16, std::vector<short>(room, -1));
    std::vector<std::vector<short>> lineData(16, std::vector<short>(room, -1));
    short *adcArrays[16], *lineArrays[16];
    for (int i = 0; i < 16; ++i) {
        const int shift = staggered ? i % 8 : 0;
        adcArrays[i] = adcData[i].data() + shift;
        lineArrays[i] = lineData[i].data() + (staggered ? (i * 3) % 8 : 0);
    }
    device.convertData(adcs, samples, input.data(), offset, extra, adcArrays, lines, lineArrays);

    // Every value of an array: -1 outside the samples written, expected(k) within.
    const auto firstWrongValue
        = [&](std::vector<short> &data, const short *array, const auto &expected) {
              const std::ptrdiff_t start = array - data.data() + offset;
              for (std::ptrdiff_t v = 0; v < std::ptrdiff_t(data.size()); ++v) {
                  const std::ptrdiff_t k = v - start;
                  if (data[v] != (k >= 0 && k < samples ? expected(int(k)) : short(-1)))
                      return int(k);
              }
              return INT_MAX;
          };
    // Counts the slots used so far, extra channel included. After the channel loop it points at
    // the slot of the digital word.
    int slot = 0;
    for (int i = 0; i < 16; ++i) {
        if (!adcs[i] && i != extra) {
            QVERIFY(
                std::all_of(adcData[i].begin(), adcData[i].end(), [](short v) { return v == -1; }));
            continue;
        }
        // The extra channel is expected to stay at -1 throughout, yet it reaches the increment
        // below because it occupies a slot.
        const int wrong = firstWrongValue(adcData[i], adcArrays[i],
            [&](int k) { return adcs[i] ? input[size_t(k) * seq + slot] : short(-1); });
        QVERIFY2(wrong == INT_MAX, qPrintable(QString("channel %1 sample %2").arg(i).arg(wrong)));
        ++slot;
    }
    for (int b = 0; b < 16; ++b) {
        // With no digital input the lambda returns -1 before reading the input, as slot would then
        // be one past the last slot of the sequence.
        const int wrong = firstWrongValue(lineData[b], lineArrays[b], [&](int k) {
            return word
                ? short((static_cast<unsigned short>(input[size_t(k) * seq + slot]) >> b) & 1)
                : short(-1);
        });
        QVERIFY2(wrong == INT_MAX, qPrintable(QString("line %1 sample %2").arg(b).arg(wrong)));
    }
}

void TestDigitizer::longStimulusMatchesASampleBySampleBuild_data()
{
    QTest::addColumn<int>("adcCount");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("outputShift"); // values the output starts after an aligned address
    QTest::newRow("17-slot sequence") << 16 << 1203 << 0;
    QTest::newRow("four-slot sequence") << 2 << 1203 << 0;
    // Outputs of several megabytes take the streaming stores.
    QTest::newRow("large output off its alignment") << 16 << 150001 << 1;
}

void TestDigitizer::longStimulusMatchesASampleBySampleBuild()
{
    // Slots after the word stay zero.
    QFETCH(int, adcCount);
    QFETCH(int, samples);
    QFETCH(int, outputShift);
    const int n = samples;
    Digitizer device;
    bool adcs[16] = {}, dacs[4] = { true, false, true, true }, lines[16];
    std::fill_n(adcs, adcCount, true);
    std::fill(std::begin(lines), std::end(lines), true);
    double rate = 1000.0;
    device.setSampleRateAndChannels(rate, adcs, dacs, lines, lines, -1);
    const int seq = device.sequenceSize;
    // The inputs are adcCount channels and the word, the outputs three DACs and the word. With 16
    // ADCs the sequence is 17, with 2 it is 4.
    QCOMPARE(seq, std::max(adcCount + 1, 4));
    std::vector<std::vector<short>> waves(4, std::vector<short>(n)),
        bits(16, std::vector<short>(n));
    short *dacArrays[4], *lineArrays[16];
    for (int d = 0; d < 4; ++d) {
        // Each DAC gets its own offset, so swapped waveforms are noticed. DAC 1 has a waveform too
        // although it is disabled, and must not appear in the output.
        for (int k = 0; k < n; ++k)
            waves[d][k] = short(k * 37 - d * 1000);
        dacArrays[d] = waves[d].data();
    }
    for (int b = 0; b < 16; ++b) {
        for (int k = 0; k < n; ++k)
            bits[b][k] = short(((k * 5 + b) >> (b % 5)) & 3); // 0 to 3: any non-zero sets the line
        lineArrays[b] = bits[b].data();
    }
    short levels[16] = {};
    levels[9] = 1;
    const size_t conversions = size_t(device.outputSignalConversions(n));
    // The 16 spare values leave room for moving the start by up to 8 and keep at least 8 guard
    // values of 99 behind the output.
    std::vector<short> buffer(conversions + 16, 99);
    // Number of shorts from the last 16-byte boundary to the buffer. If it is 3, the output starts
    // 5 values in, on the next boundary, and outputShift then moves it off again on purpose.
    const auto aligned = reinterpret_cast<std::uintptr_t>(buffer.data()) % 16 / sizeof(short);
    const size_t start = (8 - aligned) % 8 + size_t(outputShift);
    short *output = buffer.data() + start;
    device.convertStimulus(dacs, lines, n, dacArrays, lineArrays, levels, output);

    QVERIFY(std::all_of(buffer.begin(), buffer.begin() + start, [](short v) { return v == 99; }));
    QVERIFY(std::all_of(
        buffer.begin() + start + conversions, buffer.end(), [](short v) { return v == 99; }));
    std::vector<short> expected(seq);
    // Rebuilds each sample in the simplest way, including the 256 trailing ones, which repeat
    // sample n - 1. Slots 0 to 2 hold DACs 0, 2 and 3, and slot 3 holds the word with bit 9 always
    // set by its level.
    for (int k = 0; k < n + 256; ++k) {
        const int j = std::min(k, n - 1);
        std::fill(expected.begin(), expected.end(), short(0));
        expected[0] = waves[0][j];
        expected[1] = waves[2][j];
        expected[2] = waves[3][j];
        unsigned word = 1u << 9;
        for (int b = 0; b < 16; ++b)
            word |= bits[b][j] != 0 ? 1u << b : 0u;
        expected[3] = short(word);
        if (!std::equal(expected.begin(), expected.end(), output + size_t(k) * seq))
            QFAIL(qPrintable(QString("sample %1").arg(k)));
    }
}

// A crossing is reported as the last sample before the signal passes the threshold, and both sides
// must differ from it. In step, sample 2 is 0 and sample 3 is 10, so threshold 5 gives 2. In
// touch, the signal rests on 5 and no pair of neighbours qualifies.
void TestDigitizer::thresholdCrossing_data()
{
    QTest::addColumn<QList<int>>("signal"); // 16 values: the ring of 2 x 8 samples
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("slopeMode");
    QTest::addColumn<int>("slopePoints");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("startSample");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("crossing");

    const QList<int> step { 0, 0, 0, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20 };
    const QList<int> touch { 0, 0, 5, 5, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10 };
    const QList<int> fall { 20, 20, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const QList<int> wrap { 10, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10 };
    // Slope over 3 points: 0 up to s = 3, 2 at s = 4, 4 from s = 5.
    const QList<int> ramp { 0, 0, 0, 0, 0, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40 };
    const QList<int> down { 0, 0, 0, 0, 0, 0, -4, -8, -12, -16, -20, -24, -28, -32, -36, -40 };
    const QList<int> raised { 10, 10, 10, 10, 10, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50 };

    QTest::newRow("rising") << step << 5 << false << 0 << true << 1 << 8 << 0 << true << 2;
    QTest::newRow("equal to threshold")
        << touch << 5 << false << 0 << true << 1 << 8 << 0 << false << 0;
    QTest::newRow("rising over falling edge")
        << fall << 5 << false << 0 << true << 1 << 8 << 0 << false << 0;
    QTest::newRow("falling") << fall << 5 << false << 0 << false << 1 << 8 << 0 << true << 3;
    // The edge lies between ring samples 1 and 2. A search from 13 passes the end of the ring and
    // reports 1 + 16 = 17, an index that continues from the start sample and is not reduced to the
    // ring.
    QTest::newRow("wraps the ring")
        << wrap << 5 << false << 0 << true << 1 << 8 << 13 << true << 17;
    // -19 is the same ring place as 13, and the result -15 the same as 1. A plain % on a negative
    // number would give a negative index here.
    QTest::newRow("negative start")
        << wrap << 5 << false << 0 << true << 1 << 8 << -19 << true << -15;
    QTest::newRow("slope above 1") << ramp << 1 << true << 3 << true << 1 << 8 << 0 << true << 4;
    QTest::newRow("slope on a raised base")
        << raised << 1 << true << 3 << true << 1 << 8 << 0 << true << 4;
    QTest::newRow("slope equal to 2")
        << ramp << 2 << true << 3 << false << 1 << 8 << 0 << true << 5;
    QTest::newRow("slope below -3") << down << -3 << true << 3 << true << 1 << 8 << 0 << true << 5;
    QTest::newRow("slope never above 4")
        << ramp << 4 << true << 3 << true << 1 << 8 << 0 << false << 0;
    // A slope needs at least two points, so a window of one finds nothing.
    QTest::newRow("slope of one point")
        << ramp << 1 << true << 1 << true << 1 << 8 << 0 << false << 0;
    QTest::newRow("no samples") << step << 5 << false << 0 << true << 1 << 0 << 0 << false << 0;
    QTest::newRow("negative position")
        << step << 5 << false << 0 << true << -1 << 8 << 0 << false << 0;
    QTest::newRow("position past the inputs")
        << step << 5 << false << 0 << true << 3 << 8 << 0 << false << 0;
    // Cut to 8 points: the slope over samples 1 to 8 is 1.62.
    QTest::newRow("slope window of 10^7")
        << ramp << 1 << true << 10000000 << true << 1 << 8 << 0 << true << 1;
}

void TestDigitizer::thresholdCrossing()
{
    QFETCH(QList<int>, signal);
    QFETCH(int, threshold);
    QFETCH(bool, slopeMode);
    QFETCH(int, slopePoints);
    QFETCH(bool, rising);
    QFETCH(int, position);
    QFETCH(int, samples);
    QFETCH(int, startSample);
    QFETCH(bool, found);
    QFETCH(int, crossing);

    Digitizer device;
    selectChannels(device, { { 0, 1, 2 }, {}, {}, {} });
    // Slot 1 holds the signal; the others would cross anywhere if read by mistake.
    const int ring = 16, width = 3;
    std::vector<short> interleaved(ring * width), blocks(ring * width);
    for (int s = 0; s < ring; ++s) {
        for (int c = 0; c < width; ++c) {
            // The neighbouring slots swing between -30000 and 30000 at each sample, so reading one
            // of them gives an early false crossing.
            const short v = c == 1 ? short(signal[s]) : short(s % 2 ? 30000 : -30000);
            interleaved[s * width + c] = v;
            blocks[c * ring + s] = v;
        }
    }
    // The same signal in both layouts must give the same answer: sample by sample in interleaved,
    // channel by channel in blocks, where channel c starts at c * ring.
    for (bool blockLayout : { false, true }) {
        int result = 12345;
        const bool hit = blockLayout
            ? device.thresholdCrossingNonInterleaved(threshold, slopeMode, slopePoints, rising,
                position, samples, startSample, blocks.data(), &result)
            : device.thresholdCrossing(threshold, slopeMode, slopePoints, rising, position, samples,
                startSample, interleaved.data(), &result);
        QCOMPARE(hit, found);
        // Without a crossing the caller's result must be left as it was, here 12345.
        QCOMPARE(result, found ? crossing : 12345);
    }
}

// -2 starts at once and -1 waits for the external trigger. Other values are absolute times, built
// from the row's offset to now. A key is waiting in the 0.4 s row but isn't read, while at 0.6 s
// it is read and aborts the start.
void TestDigitizer::startTimes_data()
{
    QTest::addColumn<double>("time"); // -2 or -1, else seconds from now
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("keysRead");

    QTest::newRow("-2") << -2.0 << int('x') << false << false << false;
    QTest::newRow("-1") << -1.0 << int('x') << false << true << false;
    QTest::newRow("in the past") << -5.0 << int('x') << false << false << false;
    QTest::newRow("0.4 s ahead") << 0.4 << int('x') << false << false << false;
    QTest::newRow("0.6 s ahead, key") << 0.6 << int('x') << true << false << true;
    QTest::newRow("0.6 s ahead, no key") << 0.6 << 0 << false << false << true;
}

void TestDigitizer::startTimes()
{
    QFETCH(double, time);
    QFETCH(int, key);
    QFETCH(bool, aborted);
    QFETCH(bool, external);
    QFETCH(bool, keysRead);

    Digitizer device;
    device.setKeySource(&keys);
    keys.key = key;
    selectChannels(device, { { 0 }, { 0 }, {}, {} });
    const int n = 20;
    std::vector<short> data(device.inputSignalConversions(n), 0x5555);
    std::vector<short> stimulus(device.outputSignalConversions(n), 1600);
    device.cellVoltage[0] = 123.0;
    device.continuousTotal = 77;

    // getCurrentTime() gives microseconds, while start times are passed in seconds.
    const double now = device.getCurrentTime() / 1e6;
    const bool relative = time != -2.0 && time != -1.0;
    const double requested = relative ? now + time : time;

    double single = requested;
    // The start time is passed by reference: it returns the actual start, or -2 after an abort.
    device.acquireSingleTrace(n, single, data.data(), stimulus.data());
    QCOMPARE(device.externalTrigger, external);
    double continuous = requested;
    device.acquireContinuous(0, n, continuous, stimulus.data());
    QCOMPARE(keys.reads > 0, keysRead);

    // An abort has to leave no trace: the data, the cell voltage and the running total keep the
    // values set above.
    if (aborted) {
        QCOMPARE(single, -2.0);
        QCOMPARE(continuous, -2.0);
        QVERIFY(std::all_of(data.begin(), data.end(), [](short v) { return v == 0x5555; }));
        QCOMPARE(device.cellVoltage[0], 123.0);
        QCOMPARE(device.continuousTotal, 77);
        return;
    }
    QVERIFY(single >= now);
    QVERIFY(single >= requested);
    // A sweep waits out its duration: the continuous start comes after it.
    QVERIFY(continuous >= single + n * 100e-6);
    if (relative && time > 0)
        QVERIFY(single - requested < 0.001);
    QVERIFY(std::any_of(data.begin(), data.end(), [](short v) { return v != 0x5555; }));
    // Starting a continuous acquisition clears the old total of 77.
    QCOMPARE(device.continuousTotal, 0);
    QCOMPARE(device.stimulusLength, n);
    QVERIFY(std::fabs(device.cellVoltage[0] - 10.0 * 500.0 / 510.0) < 1e-12);
}

void TestDigitizer::keyPressedReadsTheKeySource()
{
    Digitizer device;
    device.setKeySource(&keys);
    QVERIFY(!device.keyPressed());
    keys.key = 27;
    QVERIFY(device.keyPressed());
    device.setKeySource(nullptr);
    QVERIFY(!device.keyPressed()); // no interpreter: no key
}

void TestDigitizer::outputLevelsAndPausesWaitOnTheClock()
{
    Digitizer device;
    device.setKeySource(&keys);
    keys.key = 'x';
    short dacLevels[4] = {}, lines[16] = {};

    // Keys are watched from 0.1 s before the time on.
    double start = device.getCurrentTime() + 50000.0;
    device.setOutputLevels(start / 1e6, dacLevels, lines);
    QCOMPARE(keys.reads, 0);
    QVERIFY(device.getCurrentTime() >= start);
    start = device.getCurrentTime() + 300000.0;
    device.setOutputLevels(start / 1e6, dacLevels, lines);
    // With 0.3 s left the waiting key is read once and ends the wait, more than 0.1 s before the
    // requested time.
    QCOMPARE(keys.reads, 1);
    QVERIFY(device.getCurrentTime() < start - 100000.0);

    double before = device.getCurrentTime();
    device.pauseFor(0.01);
    QVERIFY(device.getCurrentTime() - before >= 10000.0);
    // With a sample rate of 0 a pause returns at once, here in under 1 ms where 1000 s were asked
    // for.
    device.sampleRate = 0.0;
    before = device.getCurrentTime();
    device.pauseFor(1000.0);
    QVERIFY(device.getCurrentTime() - before < 1000.0);
}

// Runs the tests without a GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDigitizer)
#include "tst_digitizer.moc"
