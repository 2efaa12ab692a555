/*
 * Runs the acquisition and output operations of a digitizer through a table of library functions.
 * A configuration index selects the board, initializeDigitizer reads its limits, and
 * setSampleRateAndChannels fixes the enabled channels, sequence sizes and tick interval that later
 * calls depend on. channelLists turns that selection into channel numbers and block addresses, in
 * the same order that convertStimulus and convertData use for their buffers. Single, triggered and
 * continuous recording all start the library, poll for samples and read them into these blocks.
 * Times are kept in microseconds internally and exchanged with callers in seconds.
 */
#include "digitizer/heka/HEKA_Digitizer.h"

#include "digitizer/Counts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSequenceSizes[] = { 1, 2, 4, 5, 8, 10, 16, 20 };
// In the channel lists these two numbers stand for the digital word instead of an analog channel.
constexpr std::int16_t kDigitalOutputChannel = 8;
constexpr std::int16_t kDigitalInputChannel = 16;
constexpr double kStartLead = 500000.0; // µs before a start time during which keys are watched
constexpr double kLevelLead = 100000.0;
constexpr double kKeyPollSpacing = 10000.0; // µs of clock time between key tests of a wait

// Buffer sizes are computed in 64 bits and limited here, so a huge product becomes INT_MAX and a
// negative one 0.
int conversions(std::int64_t count) { return int(std::clamp<std::int64_t>(count, 0, INT_MAX)); }

bool anyLine(const bool *lines)
{
    return std::any_of(lines, lines + Digitizer::kDigitalLines, [](bool on) { return on; });
}

// An unknown board type keeps the model passed in. The codes 18 and 18000 matter beyond naming,
// since digitizerHasADCPreamplifier tests for them.
int modelCode(int boardType, bool usb, int unchanged)
{
    switch (boardType) {
    case 0:
        return usb ? 16000 : 16;
    case 1:
        return usb ? 18000 : 18;
    case 2:
        return 1600;
    case 3:
        return 88;
    default:
        return unchanged;
    }
}

void printLine(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

HEKA_Digitizer::HEKA_Digitizer(const lih::LihApi &api, std::shared_ptr<const void> library)
    : m_api(api)
    , m_library(std::move(library))
{ }

// The body runs before the members are destroyed, so m_library still keeps the code loaded during
// shutdown.
HEKA_Digitizer::~HEKA_Digitizer()
{
    if (m_api.shutdown)
        m_api.shutdown();
}

void HEKA_Digitizer::getModelConfiguration(
    int index, bool &usb, int &deviceNumber, int &boardType, char *description)
{
    static const char *const names[kConfigurations] = {
        "Instrutech ITC-16 : USB interface",
        "Instrutech ITC-18 : USB interface",
        "HEKA LIH 8+8",
        "Instrutech ITC-16 : PCI slot #%d",
        "Instrutech ITC-18 : PCI slot #%d",
        "Instrutech ITC-1600 : PCI slot #%d",
    };
    static const int boardTypes[kConfigurations] = { 0, 1, 3, 0, 1, 2 };
    // An index out of range falls back to the LIH 8+8 row; initializeDigitizer therefore checks
    // its index itself before calling.
    if (index < 0 || index >= kConfigurations)
        index = 2;
    usb = index < 3;
    deviceNumber = 0;
    boardType = boardTypes[index];
    // Rows without a %d simply ignore the extra argument. A null description skips the text.
    if (description)
        std::snprintf(description, 128, names[index], deviceNumber);
}

void HEKA_Digitizer::reportHEKAError()
{
    char text[lih::kErrorTextSize] = {};
    m_api.getErrorText(text);
    // Forces an end to the text in case the library filled the whole buffer.
    text[sizeof text - 1] = '\0';
    std::printf("\n\n %s", text);
    std::fflush(stdout);
}

// Tries to open each configuration in turn and records those that succeed. Failures are expected
// for absent boards and are passed over without a message. The caller's table needs room for
// kConfigurations entries.
void HEKA_Digitizer::searchForHEKADigitizers(int &count, DigitizerDescription *table)
{
    count = 0;
    char record[lih::kSetupRecordSize] = {};
    char errorText[lih::kErrorTextSize] = {};
    char description[128] = {};
    for (int index = 0; index < kConfigurations; ++index) {
        bool usb = false;
        int deviceNumber = 0;
        int boardType = 0;
        getModelConfiguration(index, usb, deviceNumber, boardType, description);
        // The setup record starts with two 32-bit words, the USB flag and the device number,
        // written anew for each attempt.
        const std::int32_t words[2] = { usb ? 1 : 0, deviceNumber };
        std::memcpy(record, words, sizeof words);
        if (m_api.initializeInterface(errorText, 0, boardType, record, lih::kSetupRecordSize) != 0)
            continue;
        DigitizerDescription &found = table[count];
        found = DigitizerDescription {};
        if (boardType == 3) {
            // The serial number is printed as a C string from inside the record, so the last byte
            // must end it.
            record[lih::kSetupRecordSize - 1] = '\0';
            std::snprintf(found.name, sizeof found.name, "%s : Serial # %s", description,
                record + lih::kSerialOffset);
        } else {
            found.setName(description);
        }
        found.digitizerKind = kKind;
        found.boardType = boardType;
        // This is the configuration index, not the position in the table, because
        // initializeDigitizer looks the board up by it.
        found.deviceIndex = index;
        ++count;
    }
}

// Returns 0 on success, the library's own code when opening fails, -99 for a bad index and -98 for
// unusable board data. The board limits are stored only after all of them pass the check.
int HEKA_Digitizer::initializeDigitizer(int deviceIndex)
{
    Digitizer::initializeDigitizer(deviceIndex);
    if (deviceIndex < 0 || deviceIndex >= kConfigurations)
        return -99;

    bool usb = false;
    int deviceNumber = 0;
    int boardType = 0;
    getModelConfiguration(deviceIndex, usb, deviceNumber, boardType, nullptr);
    char record[lih::kSetupRecordSize] = {};
    char errorText[lih::kErrorTextSize] = {};
    const std::int32_t words[2] = { usb ? 1 : 0, deviceNumber };
    std::memcpy(record, words, sizeof words);
    const int result
        = m_api.initializeInterface(errorText, 0, boardType, record, lih::kSetupRecordSize);
    if (result != 0) {
        reportHEKAError();
        return result;
    }

    // The starting values are themselves out of range, so a value the library leaves unwritten is
    // rejected below.
    double tick = 0.0, shortest = 0.0, longest = 0.0;
    int fifo = -1, dacs = -1, adcs = -1;
    m_api.getBoardInfo(&tick, &shortest, &longest, &fifo, &dacs, &adcs);
    // Times arrive in seconds. NaN, infinity, zero and negative values are refused, since the tick
    // is later used as a divisor.
    const auto goodTime = [](double t) { return std::isfinite(t) && t > 0.0 && t * 1e6 < 1e12; };
    if (!goodTime(tick) || !goodTime(shortest) || !goodTime(longest) || fifo < 0 || dacs < 0
        || adcs < 0) {
        printLine("HEKA board information out of range");
        return -98;
    }

    fifoSize = fifo;
    clockTick = tick * 1e6;
    minimumInterval = shortest * 1e6;
    maximumInterval = longest * 1e6;
    numberOfADCChannels = adcs;
    numberOfDACChannels = dacs;
    clampChannelCounts();
    digitalInputPorts = 1;
    digitalOutputPorts = 1;
    adcMaxCount = 32767;
    dacMaxCount = 32767;
    // Recomputes the interval for the present rate, because the tick length may differ from that
    // of the board used before.
    sampleInterval = intervalTicks(1.0 / (sequenceSize * sampleRate * clockTick * 1e-6));
    inputSequenceSize = 1;
    outputSequenceSize = 1;
    digitizerKind = kKind;
    digitizerModel = modelCode(boardType, usb, digitizerModel);
    return 0;
}

bool HEKA_Digitizer::digitizerHasADCPreamplifier()
{
    return digitizerModel == 18000 || digitizerModel == 18;
}

// Without a preamplifier all gains become 1 and the argument is not read. Otherwise gains 1, 2, 5
// and 10 map to range codes 0 to 3, and any other value is set and stored as gain 1, so readings
// are scaled by what the board really uses.
void HEKA_Digitizer::setADCGain(int *gains)
{
    if (!digitizerHasADCPreamplifier()) {
        std::fill_n(adcGain, kMaxADCChannels, 1);
        return;
    }
    const int channels = std::clamp(numberOfADCChannels, 0, int(kMaxADCChannels));
    for (int channel = 0; channel < channels; ++channel) {
        int gain = gains[channel];
        int code = 0;
        switch (gain) {
        case 1:
            code = 0;
            break;
        case 2:
            code = 1;
            break;
        case 5:
            code = 2;
            break;
        case 10:
            code = 3;
            break;
        default:
            gain = 1;
            break;
        }
        m_api.setInputRange(channel, code);
        adcGain[channel] = gain;
    }
}

int HEKA_Digitizer::sequenceSizeFor(int blocks)
{
    for (int size : kSequenceSizes) {
        if (size >= blocks)
            return size;
    }
    return blocks;
}

// Rounds to the nearest tick and keeps the result between the board's minimum and 65535. A
// negative or NaN quotient gives 65535, the slowest interval.
std::uint32_t HEKA_Digitizer::intervalTicks(double quotient) const
{
    // The board's minimum sampling time, in whole ticks, is the lower bound.
    double fewest = 1.0;
    const double minimumTicks = minimumInterval / clockTick;
    // The small subtraction absorbs floating-point error, so a ratio of 4.0000000001 counts as 4
    // ticks and not 5. An infinite or NaN ratio leaves the bound at 1.
    if (std::isfinite(minimumTicks))
        fewest = std::clamp(std::ceil(minimumTicks - 1e-9), 1.0, 65535.0);
    if (!(quotient >= 0.0) || quotient >= 65535.5)
        return 65535;
    return std::uint32_t(std::max(double(std::lround(quotient)), fewest));
}

// Stores the selection and replaces rate with the one the clock can really produce. Must run
// before buffers are sized, as the conversion counts use the sequence sizes set here.
void HEKA_Digitizer::setSampleRateAndChannels(double &rate, bool *adcSelection, bool *dacSelection,
    bool *digitalInEnabled, bool *digitalOutEnabled, int extraADCChannel)
{
    const int adcCount = std::clamp(numberOfADCChannels, 0, int(kMaxADCChannels));
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    std::fill(std::begin(adcEnabled), std::end(adcEnabled), false);
    std::fill(std::begin(dacEnabled), std::end(dacEnabled), false);

    int inputs = 0;
    for (int i = 0; i < adcCount; ++i) {
        adcEnabled[i] = adcSelection[i] || i == extraADCChannel;
        inputs += adcEnabled[i] ? 1 : 0;
    }
    digitalInputEnabled = anyLine(digitalInEnabled);
    inputs += digitalInputEnabled ? 1 : 0;

    int outputs = 0;
    digitalOutputEnabled = false;
    // With an extra ADC channel requested, all outputs stay disabled for this selection.
    if (extraADCChannel < 0) {
        for (int d = 0; d < dacCount; ++d) {
            dacEnabled[d] = dacSelection[d];
            outputs += dacEnabled[d] ? 1 : 0;
        }
        digitalOutputEnabled = anyLine(digitalOutEnabled);
        outputs += digitalOutputEnabled ? 1 : 0;
    }

    inputSequenceSize = inputs;
    outputSequenceSize = outputs;
    // Inputs and outputs share one sequence, so the larger count decides: 3 inputs and 1 output
    // give size 4. No channels at all gives 1, which keeps the divisions below defined.
    sequenceSize = sequenceSizeFor(std::max(inputs, outputs));
    // With 4 slots, a 1.25 µs tick and 15000 Hz the quotient is 13.33, so 13 ticks if the board's
    // minimum allows it. The rate returned is then about 15384.6 Hz.
    sampleInterval = intervalTicks(1.0 / (sequenceSize * rate * clockTick * 1e-6));
    sampleRate = 1.0 / (double(sampleInterval) * clockTick * 1e-6 * sequenceSize);
    rate = sampleRate;
}

int HEKA_Digitizer::outputSignalConversions(int samples)
{
    return conversions((std::int64_t(samples) + kTrailingSamples) * outputSequenceSize);
}

int HEKA_Digitizer::inputSignalConversions(int samples)
{
    return conversions(std::int64_t(samples) * inputSequenceSize);
}

// Lays out one block per selected DAC in ascending order, then one block for the digital word.
// Each block ends by repeating its last value for kTrailingSamples, so the output holds its level
// there. With nothing selected or no samples the buffer is filled with zeros.
void HEKA_Digitizer::convertStimulus(bool *dacSelection, bool *digitalOutEnabled, int samples,
    short **dacArrays, short **digitalArrays, short *digitalLevels, short *output)
{
    if (!output)
        return;
    const std::int64_t total = outputSignalConversions(samples);
    const bool anyDac
        = std::any_of(dacSelection, dacSelection + kMaxDACChannels, [](bool on) { return on; });
    const bool digital = anyLine(digitalOutEnabled);
    if (samples < 1 || (!anyDac && !digital)) {
        std::fill_n(output, total, short(0));
        return;
    }
    // Blocks beyond the buffer the selection sized are not written.
    const std::int64_t block = std::int64_t(samples) + kTrailingSamples;
    std::int64_t at = 0;
    for (int d = 0; d < kMaxDACChannels && at + block <= total; ++d) {
        if (!dacSelection[d])
            continue;
        std::copy_n(dacArrays[d], samples, output + at);
        std::fill_n(output + at + samples, kTrailingSamples, dacArrays[d][samples - 1]);
        at += block;
    }
    if (digital && at + block <= total) {
        short word = 0;
        for (int k = 0; k < samples; ++k) {
            word = 0;
            for (int b = 0; b < kDigitalLines; ++b) {
                if (digitalOutEnabled[b] && (digitalArrays[b][k] != 0 || digitalLevels[b] != 0))
                    word = short(word | (1 << b));
            }
            output[at + k] = word;
        }
        std::fill_n(output + at + samples, kTrailingSamples, word);
    }
}

// Undoes the block layout of a recording: blocks are taken in ascending channel order and copied
// to each selected channel at destinationOffset, with the digital word split into lines last.
void HEKA_Digitizer::convertData(bool *adcSelection, int samples, short *input,
    int destinationOffset, int extraADCChannel, short **adcArrays, bool *digitalInEnabled,
    short **digitalArrays)
{
    if (samples < 1 || destinationOffset < 0 || !input)
        return;
    const std::int64_t total = inputSignalConversions(samples);
    const int adcCount = std::clamp(numberOfADCChannels, 0, int(kMaxADCChannels));
    std::int64_t at = 0;
    for (int i = 0; i < adcCount && at + samples <= total; ++i) {
        if (adcSelection[i]) {
            std::copy_n(input + at, samples, adcArrays[i] + destinationOffset);
            at += samples;
        } else if (i == extraADCChannel) {
            // The extra channel was recorded but is not wanted here. Its block must still be
            // stepped over, or all later channels would read the wrong data.
            at += samples;
        }
    }
    if (!anyLine(digitalInEnabled) || at + samples > total)
        return;
    for (int b = 0; b < kDigitalLines; ++b) {
        if (!digitalInEnabled[b])
            continue;
        for (int k = 0; k < samples; ++k)
            digitalArrays[b][destinationOffset + k] = short((input[at + k] >> b) & 1);
    }
}

// The order, analog channels ascending and then the digital word, has to match convertStimulus and
// convertData. Counts are limited by both the sequence sizes and the fixed array lengths.
HEKA_Digitizer::Lists HEKA_Digitizer::channelLists(
    short *stimulus, int outputStride, short *data, int inputStride) const
{
    Lists lists;
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    const int outputLimit = std::clamp(outputSequenceSize, 0, 5);
    for (int d = 0; d < dacCount && lists.outputs < outputLimit; ++d) {
        if (dacEnabled[d])
            lists.outputList[lists.outputs++] = std::int16_t(d);
    }
    if (digitalOutputEnabled && lists.outputs < outputLimit)
        lists.outputList[lists.outputs++] = kDigitalOutputChannel;
    const int adcCount = std::clamp(numberOfADCChannels, 0, int(kMaxADCChannels));
    const int inputLimit = std::clamp(inputSequenceSize, 0, 17);
    for (int i = 0; i < adcCount && lists.inputs < inputLimit; ++i) {
        if (adcEnabled[i])
            lists.inputList[lists.inputs++] = std::int16_t(i);
    }
    if (digitalInputEnabled && lists.inputs < inputLimit)
        lists.inputList[lists.inputs++] = kDigitalInputChannel;
    // The offset is computed in 64 bits, as block number times stride can exceed an int.
    for (int k = 0; stimulus && k < lists.outputs; ++k)
        lists.outputBlocks[k] = stimulus + std::int64_t(k) * outputStride;
    for (int k = 0; data && k < lists.inputs; ++k)
        lists.inputBlocks[k] = data + std::int64_t(k) * inputStride;
    return lists;
}

// Checks the library on each pass but tests the keyboard only once per kKeyPollSpacing. If the
// library stops running early, the result is smaller than the number asked for.
int HEKA_Digitizer::waitForSamples(int samples)
{
    double lastKeyTest = getCurrentTime();
    for (;;) {
        std::uint8_t running = 0;
        const int ready = std::max(0, m_api.availableStimAndSample(&running));
        if (ready >= samples || !running)
            return std::min(ready, samples);
        const double now = getCurrentTime();
        if (now - lastKeyTest >= kKeyPollSpacing) {
            lastKeyTest = now;
            if (keyPressed())
                return -1;
        }
    }
}

void HEKA_Digitizer::acquireSingleTrace(int samples, double &time, short *data, short *stimulus)
{
    // On entry -1 and -2 are requests instead of times: -1 also sets the external flag for the
    // library, and both mean the start is computed afterwards. On return -2 means a key stopped
    // the recording and -3 that the library failed to start.
    const bool external = time == -1.0;
    const bool immediate = time == -1.0 || time == -2.0;
    double start = 0.0;
    if (!waitForStart(time, kStartLead, start))
        return;
    Lists lists = channelLists(stimulus, samples + kTrailingSamples, data, samples);
    if (samples >= 1 && lists.inputs > 0 && data) {
        if (!stimulus)
            lists.outputs = 0;
        const std::uint16_t flags = std::uint16_t((lists.outputs > 0 ? 1 : 0) | (external ? 8 : 0));
        double interval = 1.0 / sampleRate;
        std::uint8_t flagByte = 0;
        if (!m_api.startStimAndSample(lists.outputs, lists.inputs, samples, samples, flags,
                lists.outputList, lists.inputList, &interval, lists.outputBlocks, nullptr,
                &flagByte, true, false)) {
            reportHEKAError();
            time = -3.0;
            return;
        }
        if (waitForSamples(samples) < 0) {
            m_api.halt();
            time = -2.0;
            return;
        }
        m_api.readStimAndSample(samples, true, lists.inputBlocks);
    }
    // The start wasn't known beforehand, so it is worked back from the end. 1000 samples in 4
    // slots of 20 ticks at 1.25 µs last 100000 µs, which is subtracted from the present time.
    if (immediate)
        start = getCurrentTime()
            - double(samples) * sequenceSize * double(sampleInterval) * clockTick;
    time = start / 1e6;
}

void HEKA_Digitizer::acquireTriggeredTrace(int samples, double &time, int preTriggerSamples,
    int triggerPosition, int threshold, int slopePoints, short *data)
{
    // Preset to failure, so the early returns below need not set it.
    time = -3.0;
    const bool rising = slopePoints >= 0;
    // The sign of slopePoints gives the direction and its size the number of points. INT_MIN has
    // no positive counterpart, hence the special case.
    const int points = slopePoints == INT_MIN ? INT_MAX : std::abs(slopePoints);
    const bool slopeMode = points > 1;
    Lists lists = channelLists(nullptr, 0, nullptr, 0);
    // Doubling samples must fit an int because the crossing is returned as an int index into the
    // ring.
    if (samples < 1 || lists.inputs == 0 || !data || std::int64_t(samples) * 2 > INT_MAX)
        return;
    // Each input gets a ring of two halves of samples values. One half receives new data while the
    // other keeps the preceding stretch, from which pre-trigger samples can be taken.
    const std::int64_t ring = 2 * std::int64_t(samples);
    const int blockCount = std::max({ sequenceSize, inputSequenceSize, lists.inputs });
    std::vector<short> buffer(std::size_t(ring * blockCount), 0);
    for (int k = 0; k < lists.inputs; ++k)
        lists.inputBlocks[k] = buffer.data() + k * ring;

    std::int16_t noOutputs[1] = {};
    std::int16_t *noBlocks[4] = {};
    double interval = 1.0 / sampleRate;
    std::uint8_t flagByte = 0;
    if (!m_api.startStimAndSample(0, lists.inputs, 0, samples, 0, noOutputs, lists.inputList,
            &interval, noBlocks, nullptr, &flagByte, false, true)) {
        reportHEKAError();
        return;
    }
    if (waitForSamples(samples) < 0) {
        m_api.halt();
        time = -2.0;
        return;
    }
    m_api.readStimAndSample(samples, false, lists.inputBlocks);
    std::int64_t write = samples;

    int crossing = 0;
    bool found = false;
    // Each pass fills one half and then searches. A key ends the search with -2, and running out
    // of passes leaves found false.
    for (int pass = 0; pass < triggerSearchPasses && !found; ++pass) {
        if (keyPressed() || waitForSamples(samples) < 0) {
            time = -2.0;
            m_api.halt();
            return;
        }
        std::int16_t *blocks[17] = {};
        for (int k = 0; k < lists.inputs; ++k)
            blocks[k] = lists.inputBlocks[k] + write;
        m_api.readStimAndSample(samples, false, blocks);
        write += samples;
        // write moves by half a ring, so it only ever takes the values 0 and samples.
        if (write >= ring)
            write = 0;
        found
            = thresholdCrossingNonInterleaved(threshold, slopeMode, points, rising, triggerPosition,
                samples, int(std::clamp<std::int64_t>(write + preTriggerSamples, INT_MIN, INT_MAX)),
                buffer.data(), &crossing);
    }

    // Read before halting, so the time taken by the halt does not shift the trigger time.
    const double noted = getCurrentTime();
    m_api.halt();
    // Unrolls the ring into data. With 1000 samples, a crossing at 100 and 300 pre-trigger
    // samples, first is -200, so copying runs from 1800 to 1999 and on from 0 to 799. Without a
    // crossing data is still filled, but time reports -3.
    const std::int64_t first = (found ? std::int64_t(crossing) : 0) - preTriggerSamples;
    for (int k = 0; k < lists.inputs; ++k) {
        const short *block = lists.inputBlocks[k];
        short *to = data + std::int64_t(k) * samples;
        for (std::int64_t j = 0; j < samples; ++j) {
            std::int64_t at = (first + j) % ring;
            if (at < 0)
                at += ring;
            to[j] = block[at];
        }
    }
    time = found ? noted / 1e6 : -3.0;
}

void HEKA_Digitizer::acquireContinuous(
    int totalSamples, int stimulusSamples, double &time, short *stimulus)
{
    // Cleared first, so that after a failed or abandoned start updateContinuous returns -1
    // samples.
    m_continuousRunning = false;
    continuousTotal = std::max(totalSamples, 0);
    // Never zero, because updateContinuous takes a remainder by it.
    stimulusLength = stimulusSamples > 0 ? stimulusSamples : 1000;
    const bool external = time == -1.0;
    double start = 0.0;
    if (!waitForStart(time, kStartLead, start))
        return;
    Lists lists = channelLists(stimulus, stimulusLength + kTrailingSamples, nullptr, 0);
    if (!stimulus)
        lists.outputs = 0;
    // The FIFO is shared by all slots of the sequence: 1000 entries at size 4 hold 250 samples per
    // channel. The first load also may not run past the end of the stimulus.
    const int firstLoad = std::min(fifoSize / std::max(sequenceSize, 1), stimulusLength);
    const std::uint16_t flags = std::uint16_t((lists.outputs > 0 ? 1 : 0) | (external ? 8 : 0));
    double interval = 1.0 / sampleRate;
    std::uint8_t flagByte = 0;
    continuousDelivered = 0;
    continuousAcquired = 0;
    if (lists.inputs > 0) {
        if (!m_api.startStimAndSample(lists.outputs, lists.inputs, firstLoad, firstLoad, flags,
                lists.outputList, lists.inputList, &interval, lists.outputBlocks, nullptr,
                &flagByte, false, true)) {
            reportHEKAError();
            time = -3.0;
            return;
        }
        m_continuousRunning = true;
        continuousDelivered = firstLoad;
    }
    time = start / 1e6;
}

// Reads what has arrived and queues equally many stimulus samples, which keeps the output queue at
// about its initial level. newSamples is 0 while waiting for data and -1 when nothing is running
// or the total has been reached.
void HEKA_Digitizer::updateContinuous(int &newSamples, short *data, int capacity, short *stimulus)
{
    newSamples = -1;
    if (!m_continuousRunning || inputSequenceSize < 1 || !data)
        return;
    if (continuousTotal > 0 && continuousAcquired >= continuousTotal)
        return;
    std::uint8_t running = 0;
    int m = std::max(0, m_api.availableStimAndSample(&running));
    if (m == 0 && running) {
        newSamples = 0;
        return;
    }
    if (continuousTotal > 0)
        m = std::min(m, continuousTotal - continuousAcquired);
    if (m <= 0)
        return;
    // capacity counts values across all inputs, so 4000 with 4 inputs allows 1000 samples each.
    m = std::min(m, std::max(capacity, 0) / inputSequenceSize);

    // Input blocks lie m samples apart, so the layout of data changes with the size of each batch.
    Lists lists = channelLists(stimulus, stimulusLength + kTrailingSamples, data, m);
    if (m > 0) {
        m_api.readStimAndSample(m, false, lists.inputBlocks);
        continuousAcquired += m;
    }

    // Top up the output queue from the repeating stimulus, one chunk per pass through it.
    int remaining = m;
    while (stimulus && lists.outputs > 0 && remaining > 0) {
        // With a stimulus of 1000 samples, 900 delivered and 250 to add, the first chunk takes 100
        // from position 900 and the second takes 150 from position 0.
        const int p = continuousDelivered % stimulusLength;
        int chunk = std::min(remaining, stimulusLength - p);
        bool last = false;
        // The final chunk is cut to end exactly at the total and is marked as last for the
        // library.
        if (continuousTotal > 0 && std::int64_t(continuousDelivered) + chunk >= continuousTotal) {
            chunk = continuousTotal - continuousDelivered;
            last = true;
        }
        if (chunk <= 0)
            break;
        std::int16_t *blocks[5] = {};
        for (int k = 0; k < lists.outputs; ++k)
            blocks[k] = lists.outputBlocks[k] + p;
        if (!m_api.appendToFIFO(chunk, last, blocks))
            reportHEKAError();
        continuousDelivered += chunk;
        remaining -= chunk;
        if (last)
            break;
    }
    newSamples = m;
}

void HEKA_Digitizer::stopContinuous()
{
    m_continuousRunning = false;
    m_api.halt();
}

// Builds the digital word during the lead before the start time, so only the writes remain when it
// comes. A time of zero or less skips the final wait.
void HEKA_Digitizer::setOutputLevels(double time, short *dacLevels, short *digitalLevels)
{
    double start = time * 1e6;
    if (!waitForPreTriggerTime(start - kLevelLead))
        return;
    int word = 0;
    for (int b = 0; b < kDigitalLines; ++b) {
        if (digitalLevels[b] != 0)
            word |= 1 << b;
    }
    if (time > 0.0)
        waitForTriggerTime(start);
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    for (int d = 0; d < dacCount; ++d)
        m_api.setDac(d, dacLevels[d]);
    m_api.setDigital(std::int16_t(std::uint16_t(word)));
}

// 10 V corresponds to 32000 counts, so 5 V gives 16000. Values beyond the 16-bit range are
// limited; a channel the board lacks is ignored.
void HEKA_Digitizer::writeDACOutput(int channel, double volts)
{
    if (channel < 0 || channel >= std::min(numberOfDACChannels, int(kMaxDACChannels)))
        return;
    m_api.setDac(channel, int(digitizer::limitAndRound(32000.0 * volts / 10.0, -32768.0, 32767.0)));
}

// Gives 0 V for a channel out of range. The gain narrows the full scale: 16000 counts at gain 2
// are 2.5 V.
void HEKA_Digitizer::readADCInput(int channel, double &volts)
{
    volts = 0.0;
    if (channel < 0 || channel >= std::min(numberOfADCChannels, int(kMaxADCChannels)))
        return;
    const int gain = adcGain[channel] > 0 ? adcGain[channel] : 1;
    volts = double(m_api.readAdc(channel)) * (10.0 / gain) / 32000.0;
}

void HEKA_Digitizer::readTelegraphChannel(int channel, double &volts)
{
    readADCInput(channel, volts);
}

// Reads the port once, so all lines come from the same moment, and stores each as 0 or 1.
void HEKA_Digitizer::readTTLInputs(short *bits)
{
    const int word = m_api.readDigital();
    for (int b = 0; b < kDigitalLines; ++b)
        bits[b] = short((word >> b) & 1);
}
