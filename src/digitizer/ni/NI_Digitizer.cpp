/*
 * Drives National Instruments boards through the DAQmx Base function table: it finds boards,
 * counts their channels, records single, triggered and continuous traces, and sets or reads single
 * values. A device must be initialised and its rate and channels chosen before a recording,
 * because the tasks are built from the stored channel lists, counts and sample rate. Recordings
 * arrive as volts in readBuffer and leave as counts, while a stimulus goes from counts to volts in
 * stimulusVolts. The task handles are shared between the methods, and a call that fails its check
 * clears them all, so a method can simply return.
 */
#include "digitizer/ni/NI_Digitizer.h"

#include "digitizer/Counts.h"
#include "framework/LogFile.h"
#include "framework/Settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace daqmx;

namespace {

// In seconds, as DAQmx takes its timeouts, unlike the microseconds of the two leads below.
constexpr double kTimeout = 10.0;
constexpr double kStartLead = 500000.0; // µs before a start time during which keys are watched
constexpr double kLevelLead = 100000.0;
// At gain 1 a signal of 10 V is 30000 counts, which is why kMostCounts holds the outputs within 10
// V either way.
constexpr double kCountsPerVolt = 3000.0;
constexpr double kMostCounts = 30000.0;
// Counted in values, not scans: it is divided by the entries of a scan to get a chunk, so 4
// entries give 512 scans.
constexpr int kLargestRead = 2048;
// Also the length of the zero scan written while probing, which needs one value for each channel
// added to the task so far.
constexpr int kProbedOutputs = 16;
constexpr int kProbedInputs = 32;

void logPair(const QString &first, const QString &second)
{
    LogFile(QString::fromLatin1(kVespolarProduct)).append(first, second);
}

void logResult(const char *function, std::int32_t result)
{
    logPair(QString::fromLatin1(function), QStringLiteral("error = %1").arg(result));
}

bool anyOf(const bool *flags, int count)
{
    return std::any_of(flags, flags + count, [](bool on) { return on; });
}

// Joins format(channel) with commas for the selected channels.
void joinChannels(
    char *out, std::size_t size, const char *format, int device, const bool *selected, int count)
{
    std::size_t used = 0;
    out[0] = '\0';
    for (int channel = 0; channel < count; ++channel) {
        if (!selected[channel])
            continue;
        const int n = std::snprintf(out + used, size - used, format, device, channel);
        // snprintf returns the length it needed, so a name that does not fit whole ends the list
        // and is not counted in used.
        if (n < 0 || used + std::size_t(n) >= size)
            break;
        used += std::size_t(n);
    }
    // Ending the text at the last counted comma also cuts off a partial name left behind it.
    // Channels 0 and 2 of device 1 give "/Dev1/ai0,/Dev1/ai2".
    if (used > 0 && out[used - 1] == ',')
        out[used - 1] = '\0';
}

} // namespace

// The library pointer is only held, not called through: it keeps the library's code loaded for as
// long as this object may use the table.
NI_Digitizer::NI_Digitizer(const DaqmxApi &api, std::shared_ptr<const void> library)
    : m_api(api)
    , m_library(std::move(library))
{ }

// Members are destroyed after this body has run, so m_library is still held while the tasks are
// stopped and cleared.
NI_Digitizer::~NI_Digitizer() { clearAllTasks(); }

// A null handle means that there is no task. The handle is reset here so that ending it twice does
// nothing, and updateContinuous reads a null input task as a recording that is not running.
void NI_Digitizer::endTask(TaskHandle &task)
{
    if (!task)
        return;
    m_api.stopTask(task);
    m_api.clearTask(task);
    task = nullptr;
}

void NI_Digitizer::clearAllTasks()
{
    endTask(analogInputTask);
    endTask(analogOutputTask);
    endTask(digitalInputTask);
    endTask(digitalOutputTask);
}

// Fetches the error text before clearing the tasks, since the text belongs to the latest failure
// and the stop and clear calls go through the same library.
void NI_Digitizer::reportNIError(const char *where)
{
    char text[kErrorTextSize] = {};
    m_api.getExtendedErrorInfo(text, kErrorTextSize);
    // Forces an end to the text, so that printing it cannot run past the buffer even if the
    // library filled it completely.
    text[kErrorTextSize - 1] = '\0';
    std::printf("\n\nError from %s", where);
    std::printf("\nDAQmxBase Error: %s\n", text);
    std::fflush(stdout);
    clearAllTasks();
}

// Any non-zero result is a failure, including the positive values that DAQmx uses for warnings.
// After false the error is printed and all task handles are null, so callers return without
// cleaning up.
bool NI_Digitizer::succeeded(std::int32_t result, const char *where)
{
    if (result == 0)
        return true;
    reportNIError(where);
    return false;
}

// The format receives the device number first and the channel second, so its placeholders must be
// in that order.
void NI_Digitizer::channelName(char *out, std::size_t size, const char *format, int channel) const
{
    std::snprintf(out, size, format, deviceNumber, channel);
}

// The gain of the first channel stands for all channels. Gain 5 gives a range of 2 V either way,
// and a gain below 1 counts as 1, which also prevents a division by zero.
double NI_Digitizer::inputRange() const { return 10.0 / std::max(adcGain[0], 1); }

// Multiplying by the gain puts the full input range at 30000 counts whatever the gain: at gain 5,
// 2 V becomes 5 * 2 * 3000 = 30000. The limits are those of a short, so a slight overrange is
// still kept.
short NI_Digitizer::countsFromVolts(double volts) const
{
    return short(digitizer::limitAndRound(
        std::max(adcGain[0], 1) * volts * kCountsPerVolt, -32768.0, 32767.0));
}

// Outputs have no gain, so 15000 counts are 5 V. The clamp keeps the result within the 10 V range
// with which the output channels are created.
double NI_Digitizer::voltsFromCounts(short counts)
{
    return std::clamp(double(counts), -kMostCounts, kMostCounts) / kCountsPerVolt;
}

// Probes the device names in turn by adding each one's first analog input to a single task; a
// device that accepts it is listed. The table needs room for kDevices entries, and count stays 0
// when the task cannot be created.
void NI_Digitizer::searchForNIDigitizers(int &count, DigitizerDescription *table)
{
    count = 0;
    logPair(QStringLiteral("searchForNIDigitizers"),
        QStringLiteral("about to call DAQmxBaseCreateTask"));
    TaskHandle task = nullptr;
    const std::int32_t created = m_api.createTask("", &task);
    logPair(QStringLiteral("searchForNIDigitizers"),
        QStringLiteral("DAQmxBaseCreateTask error = %1").arg(created));
    if (created != 0)
        return;
    for (int device = 1; device <= kDevices; ++device) {
        char name[64];
        std::snprintf(name, sizeof name, "/Dev%d/ai0", device);
        if (m_api.createAIVoltageChan(task, name, "", kDifferential, -10.0, 10.0, kVolts, nullptr)
            != 0)
            continue;
        std::snprintf(name, sizeof name, "Dev%d", device);
        std::uint32_t serial = 0;
        // A board whose serial number cannot be read is still listed, with 0 as its number.
        if (m_api.getDevSerialNum(name, &serial) != 0)
            serial = 0;
        DigitizerDescription &found = table[count];
        found = DigitizerDescription {};
        std::snprintf(found.name, sizeof found.name, "National Instruments : Serial # %d",
            std::int32_t(serial));
        found.digitizerKind = kKind;
        found.boardType = kKind;
        // The index starts at 0 while device names start at 1; initializeDigitizer adds the 1
        // again, so index 0 is Dev1.
        found.deviceIndex = device - 1;
        logPair(QStringLiteral("DAQmxBaseGetDevSerialNum"), QString::fromLatin1(found.name));
        ++count;
    }
    m_api.clearTask(task);
}

// Returns 0, or the DAQmx result of the call that failed. It counts the channels by adding them to
// a task until one is refused, and on the way sets the analog outputs and the digital port to
// zero.
int NI_Digitizer::initializeDigitizer(int deviceIndex)
{
    Digitizer::initializeDigitizer(deviceIndex);
    clearAllTasks();
    deviceNumber = deviceIndex + 1;
    fifoSize = 0;
    char name[64];

    std::int32_t result = m_api.createTask("", &analogOutputTask);
    logResult("DAQmxBaseCreateTask", result);
    if (!succeeded(result, "DAQmxBaseCreateTask - zero output"))
        return result;
    int outputs = 0;
    // A refused channel is the normal end of the count and is not reported as an error. With two
    // outputs, ao0 and ao1 are accepted, ao2 is refused, and outputs ends as 2.
    for (int channel = 0; channel < kProbedOutputs; ++channel) {
        channelName(name, sizeof name, "/Dev%d/ao%d", channel);
        result
            = m_api.createAOVoltageChan(analogOutputTask, name, "", -10.0, 10.0, kVolts, nullptr);
        logResult("DAQmxBaseCreateAOVoltageChan", result);
        if (result != 0)
            break;
        result = m_api.startTask(analogOutputTask);
        logResult("DAQmxBaseStartTask", result);
        if (!succeeded(result, "DAQmxBaseStartTask - output"))
            return result;
        // The task grows by one channel per pass, and a scan takes one value for each channel in
        // it, so the array covers the longest case.
        const double zeros[kProbedOutputs] = {};
        std::int32_t written = 0;
        result = m_api.writeAnalogF64(
            analogOutputTask, 1, 1, kTimeout, kGroupByScan, zeros, &written, nullptr);
        logResult("DAQmxBaseWriteAnalogF64", result);
        if (!succeeded(result, "DAQmxBaseWriteAnalogF64"))
            return result;
        // Stopped but not cleared, so that the next pass can add its channel to the same task.
        m_api.stopTask(analogOutputTask);
        outputs = channel + 1;
    }
    // Each pass that started the task and went on has also stopped it, so only the clear is left
    // to do.
    m_api.clearTask(analogOutputTask);
    analogOutputTask = nullptr;

    result = m_api.createTask("", &digitalOutputTask);
    logResult("DAQmxBaseCreateTask", result);
    if (!succeeded(result, "DAQmxBaseCreateTask - digital output"))
        return result;
    channelName(name, sizeof name, "/Dev%d/port%d", 0);
    result = m_api.createDOChan(digitalOutputTask, name, "", kOneChannelForAllLines);
    logResult("DAQmxBaseCreateDOChan", result);
    if (!succeeded(result, "DAQmxBaseCreateDOChan"))
        return result;
    result = m_api.startTask(digitalOutputTask);
    logResult("DAQmxBaseStartTask", result);
    if (!succeeded(result, "DAQmxBaseStartTask - digital output"))
        return result;
    const std::uint32_t word = 0;
    std::int32_t written = 0;
    result = m_api.writeDigitalU32(
        digitalOutputTask, 1, 1, kTimeout, kGroupByScan, &word, &written, nullptr);
    logResult("DAQmxBaseWriteDigitalU32", result);
    if (!succeeded(result, "DAQmxBaseWriteDigitalU32"))
        return result;
    endTask(digitalOutputTask);

    result = m_api.createTask("", &analogInputTask);
    if (!succeeded(result, "DAQmxBaseCreateTask - count inputs"))
        return result;
    int inputs = 0;
    // Inputs are counted by creating the channels alone; nothing is started or read. The first
    // refusal ends the count without a report.
    for (int channel = 0; channel < kProbedInputs; ++channel) {
        channelName(name, sizeof name, "/Dev%d/ai%d", channel);
        if (m_api.createAIVoltageChan(analogInputTask, name, "", kDifferential, -inputRange(),
                inputRange(), kVolts, nullptr)
            != 0)
            break;
        inputs = channel + 1;
    }
    endTask(analogInputTask);

    // Set only after the probing succeeded; until then it is 0. The recordings divide it by the
    // entries of a scan, so 2 entries leave room for 4095 scans.
    fifoSize = 8190;
    digitizerKind = kKind;
    digitizerModel = kKind;
    sequenceSize = 1;
    sampleRate = 10000.0;
    clockTick = 0.05;
    minimumInterval = 2.5;
    maximumInterval = 163840.0;
    numberOfADCChannels = inputs;
    numberOfDACChannels = outputs;
    clampChannelCounts();
    digitalInputPorts = 0;
    digitalOutputPorts = 0;
    adcMaxCount = 30000;
    dacMaxCount = 30000;
    // In clock ticks, and consistent with the rate above: 2000 ticks of 0.05 µs are 100 µs, or
    // 10000 scans per second with one entry.
    sampleInterval = 2000;
    inputSequenceSize = 1;
    outputSequenceSize = 1;
    return 0;
}

bool NI_Digitizer::digitizerHasADCPreamplifier() { return true; }

// Only the first gain is read, and it applies to all channels. A value that is not in the list,
// such as 3, becomes 1. The change reaches the board with the next input task, whose range is set
// when its channels are created.
void NI_Digitizer::setADCGain(int *gains)
{
    static const int allowed[] = { 1, 2, 5, 10, 20, 50, 100 };
    int gain = gains[0];
    if (std::find(std::begin(allowed), std::end(allowed), gain) == std::end(allowed))
        gain = 1;
    std::fill_n(adcGain, kMaxADCChannels, gain);
}

// Stores the selection and rate that later tasks are built from, and writes the rate really
// reached back to the caller. An extra input channel, given as 0 or more, is recorded even if it
// is not selected.
void NI_Digitizer::setSampleRateAndChannels(double &rate, bool *adcSelection, bool *dacSelection,
    bool *digitalInEnabled, bool *digitalOutEnabled, int extraADCChannel)
{
    (void)digitalInEnabled;
    const int adcCount = std::clamp(numberOfADCChannels, 0, int(kMaxADCChannels));
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    // The whole arrays are cleared, so that channels beyond the board's count cannot stay enabled
    // from an earlier selection.
    std::fill(std::begin(adcEnabled), std::end(adcEnabled), false);
    std::fill(std::begin(dacEnabled), std::end(dacEnabled), false);

    analogInputCount = 0;
    for (int i = 0; i < adcCount; ++i) {
        adcEnabled[i] = adcSelection[i] || i == extraADCChannel;
        analogInputCount += adcEnabled[i] ? 1 : 0;
    }
    digitalInputEnabled = false;
    analogOutputCount = 0;
    digitalOutputEnabled = false;
    int outputEntries = 0;
    // Recording an extra input channel leaves all outputs off: the counts stay 0 and the output
    // list is emptied below.
    if (extraADCChannel < 0) {
        for (int d = 0; d < dacCount; ++d) {
            dacEnabled[d] = dacSelection[d];
            analogOutputCount += dacEnabled[d] ? 1 : 0;
        }
        digitalOutputEnabled = anyOf(digitalOutEnabled, kDigitalLines);
        // The digital lines together add one entry, however many of them are on.
        outputEntries = analogOutputCount + (digitalOutputEnabled ? 1 : 0);
    }
    // A sequence is as long as the longer side: 2 inputs with 3 output entries give 3.
    sequenceSize = std::max(outputEntries, analogInputCount);
    inputSequenceSize = analogInputCount;
    outputSequenceSize = outputEntries;

    // An empty selection counts as one entry; the interval stays within 1 tick and the longest
    // interval.
    const double entries = std::max(sequenceSize, 1);
    const double mostTicks = std::max(1.0, std::floor(maximumInterval / clockTick));
    // Ticks per entry: 2 entries at 10000 scans per second give 1 / (2 * 10000 * 0.05e-6) = 1000
    // ticks, or 50 µs each.
    double quotient = 1.0 / (entries * rate * clockTick * 1e-6);
    // Written as a negated comparison so that a NaN rate is caught along with zero and negative
    // ones; all of them get the longest interval.
    if (!(rate > 0.0) || !std::isfinite(quotient))
        quotient = mostTicks;
    sampleInterval = std::uint32_t(digitizer::limitAndRound(quotient, 1.0, mostTicks));
    // The rate is worked out again from whole ticks. One entry at 30000 per second needs 666.67
    // ticks, gets 667, and so runs at about 29985.
    sampleRate = 1.0 / (double(sampleInterval) * clockTick * 1e-6 * entries);
    rate = sampleRate;

    joinChannels(inputChannelList, sizeof inputChannelList, "/Dev%d/ai%d,", deviceNumber,
        adcEnabled, adcCount);
    if (extraADCChannel < 0)
        joinChannels(outputChannelList, sizeof outputChannelList, "/Dev%d/ao%d,", deviceNumber,
            dacEnabled, dacCount);
    else
        outputChannelList[0] = '\0';
}

// Interleaves the selected channels scan by scan in rising channel order. With channels 0 and 2
// the output holds 0, 2, 0, 2 and so on, which is the order of the names in the output channel
// list.
void NI_Digitizer::convertStimulus(bool *dacSelection, bool *digitalOutEnabled, int samples,
    short **dacArrays, short **digitalArrays, short *digitalLevels, short *output)
{
    (void)digitalOutEnabled;
    (void)digitalArrays;
    (void)digitalLevels;
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    if (!output || !anyOf(dacSelection, dacCount))
        return;
    // The upper limit for writes into output, checked for each value in the loop below.
    const std::int64_t total = outputSignalConversions(samples);
    if (samples < 1) {
        std::fill_n(output, total, short(0));
        return;
    }
    std::int64_t at = 0;
    for (int k = 0; k < samples; ++k) {
        for (int d = 0; d < dacCount && at < total; ++d) {
            if (dacSelection[d])
                output[at++] = dacArrays[d][k];
        }
    }
}

// Undoes the interleaving of a recording: each selected channel gets its own array, written from
// destinationOffset on. The columns follow the rising channel order in which the input list was
// built.
void NI_Digitizer::convertData(bool *adcSelection, int samples, short *input, int destinationOffset,
    int extraADCChannel, short **adcArrays, bool *digitalInEnabled, short **digitalArrays)
{
    (void)digitalInEnabled;
    (void)digitalArrays; // this device records no digital word
    // Besides empty or negative input, this refuses a block whose scans would need more values
    // than the input buffer is counted to hold.
    if (samples < 1 || destinationOffset < 0 || !input || analogInputCount < 1
        || std::int64_t(samples) * analogInputCount > inputSignalConversions(samples))
        return;
    const int adcCount = std::clamp(numberOfADCChannels, 0, int(kMaxADCChannels));
    int column = 0;
    for (int i = 0; i < adcCount && column < analogInputCount; ++i) {
        if (adcSelection[i]) {
            for (int k = 0; k < samples; ++k)
                adcArrays[i][destinationOffset + k]
                    = input[column + std::int64_t(k) * analogInputCount];
            ++column;
        } else if (i == extraADCChannel) {
            // The extra channel takes up a column but is not copied. With 0 and 2 selected and 1
            // as the extra, channel 2 is found in column 2.
            ++column;
        }
    }
}

// Converts the whole stimulus once, so that later writes, including the repeats of a continuous
// recording, can take any stretch of it directly. A negative length gives an empty stimulus.
void NI_Digitizer::takeStimulus(const short *stimulus, int samples)
{
    stimulusVolts.assign(std::size_t(std::max(samples, 0)) * std::size_t(analogOutputCount), 0.0);
    for (std::size_t i = 0; i < stimulusVolts.size(); ++i)
        stimulusVolts[i] = voltsFromCounts(stimulus[i]);
}

// firstScan counts scans, not values, so data must hold (firstScan + count) * analogInputCount
// values. The values come from the start of readBuffer, as the last readScans left them.
void NI_Digitizer::storeScans(short *data, std::int64_t firstScan, int count)
{
    const std::int64_t values = std::int64_t(count) * analogInputCount;
    short *to = data + firstScan * analogInputCount;
    for (std::int64_t i = 0; i < values; ++i)
        to[i] = countsFromVolts(readBuffer[std::size_t(i)]);
}

bool NI_Digitizer::makePortTask(TaskHandle &task, bool output, const char *createFailure)
{
    if (!succeeded(m_api.createTask("", &task), createFailure))
        return false;
    char port[64];
    channelName(port, sizeof port, "/Dev%d/port%d", 0);
    const CreateDigitalChanFn create = output ? m_api.createDOChan : m_api.createDIChan;
    // One channel for all lines lets a single 32-bit word carry the whole port, one bit per line.
    return succeeded(create(task, port, "", kOneChannelForAllLines),
        output ? "DAQmxBaseCreateDOChan" : "DAQmxBaseCreateDIChan");
}

// Only configures the task; the caller starts it. sampleRate counts scans, so each enabled channel
// is sampled at that rate. False means that the failure is reported and the tasks are cleared.
bool NI_Digitizer::makeInputTask(
    std::int32_t sampleMode, std::uint64_t samples, const char *timingFailure)
{
    if (!succeeded(m_api.createTask("", &analogInputTask), "DAQmxBaseCreateTask - input"))
        return false;
    if (!succeeded(m_api.createAIVoltageChan(analogInputTask, inputChannelList, "", kDifferential,
                       -inputRange(), inputRange(), kVolts, nullptr),
            "DAQmxBaseCreateAIVoltageChan"))
        return false;
    return succeeded(m_api.cfgSampClkTiming(
                         analogInputTask, "OnboardClock", sampleRate, kRising, sampleMode, samples),
        timingFailure);
}

// Uses the same rate and sample mode as the input task and takes the input's start as its trigger.
// The caller must start this task first: it then waits, and both begin together when the input
// starts.
bool NI_Digitizer::makeOutputTask(
    std::int32_t sampleMode, std::uint64_t samples, const char *timingFailure)
{
    if (!succeeded(m_api.createTask("", &analogOutputTask), "DAQmxBaseCreateTask - output"))
        return false;
    if (!succeeded(m_api.createAOVoltageChan(
                       analogOutputTask, outputChannelList, "", -10.0, 10.0, kVolts, nullptr),
            "DAQmxBaseCreateAOVoltageChan"))
        return false;
    if (!succeeded(m_api.cfgSampClkTiming(
                       analogOutputTask, "OnboardClock", sampleRate, kRising, sampleMode, samples),
            timingFailure))
        return false;
    char trigger[64];
    // This format has only the device placeholder; the 0 is a surplus argument, which snprintf
    // ignores.
    channelName(trigger, sizeof trigger, "/Dev%d/ai/StartTrigger", 0);
    return succeeded(m_api.cfgDigEdgeStartTrig(analogOutputTask, trigger, kRising),
        "DAQmxBaseCfgDigEdgeStartTrig - output");
}

// Returns the number of scans read, or -1 after a failure that has been reported and has cleared
// the tasks. The request is held to readChunk because readBuffer is sized for that many scans.
int NI_Digitizer::readScans(int want)
{
    want = std::clamp(want, 0, readChunk);
    std::int32_t got = 0;
    const std::int32_t result = m_api.readAnalogF64(analogInputTask, want, kTimeout, kGroupByScan,
        readBuffer.data(), std::uint32_t(readBuffer.size()), &got, nullptr);
    if (!succeeded(result, "DAQmxBaseReadAnalogF64"))
        return -1;
    return std::clamp(got, 0, want);
}

// first and count are in scans, and stimulusVolts must hold that stretch. Writing does not start
// the task, so the FIFO can be filled beforehand. The result may be less than count, and -1 means
// a reported failure.
int NI_Digitizer::writeScans(int first, int count, const char *failure)
{
    std::int32_t written = 0;
    const std::int32_t result = m_api.writeAnalogF64(analogOutputTask, count, 0, kTimeout,
        kGroupByScan, stimulusVolts.data() + std::size_t(first) * std::size_t(analogOutputCount),
        &written, nullptr);
    if (!succeeded(result, failure))
        return -1;
    return std::clamp(written, 0, count);
}

// Turns the requested time in seconds into microseconds; -1, which also marks an external trigger,
// and -2 both give a start of -1. For 2.5 s the start is 2500000 and the first wait aims at
// 2000000.
bool NI_Digitizer::waitBeforeStart(double &time, double &startMicroseconds)
{
    externalTrigger = time == -1.0;
    startMicroseconds = (time == -2.0 || time == -1.0) ? -1.0 : time * 1e6;
    // Stands as the result until a recording sets a real time, so an early return after a failure
    // leaves -3. A wait that ends early leaves -2 instead.
    time = -3.0;
    if (waitForPreTriggerTime(startMicroseconds - kStartLead))
        return true;
    time = -2.0;
    return false;
}

// Records a fixed number of scans while playing the stimulus, if there is one. Both tasks are
// prepared before the wait for the start time, and data then fills chunk by chunk. On success time
// becomes the start in seconds.
void NI_Digitizer::acquireSingleTrace(int samples, double &time, short *data, short *stimulus)
{
    double start = 0.0;
    if (!waitBeforeStart(time, start))
        return;
    // With nothing to record, the start time is still waited for and reported as for a finished
    // trace.
    if (samples < 1 || analogInputCount < 1 || !data) {
        waitForTriggerTime(start);
        time = start / 1e6;
        return;
    }
    if (!makeInputTask(kFiniteSamples, std::uint64_t(samples), "DAQmxBaseCfgSampClkTiming - input"))
        return;
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    const bool output = stimulus && analogOutputCount > 0 && anyOf(dacEnabled, dacCount);
    const int entries = std::max(sequenceSize, 1);
    const int fifoSamples = fifoSize / entries;
    readChunk = samples;
    // A trace that fits the FIFO is read in one piece. Otherwise, with 2 entries, the chunk is
    // 2048 / 2 = 1024 scans.
    if (samples > fifoSamples)
        readChunk = kLargestRead / entries;
    if (readChunk <= 1)
        readChunk = 2;
    // Applied after the minimum of 2, so that a trace of one scan is read as one.
    readChunk = std::min(readChunk, samples);
    readBuffer.assign(std::size_t(readChunk) * std::size_t(analogInputCount), 0.0);

    int written = 0;
    if (output) {
        if (!makeOutputTask(kFiniteSamples, std::uint64_t(samples),
                "DAQmxBaseCfgSampClkTiming - analog output"))
            return;
        // The FIFO is filled before the output task starts, so that values are ready the moment
        // the trigger comes.
        takeStimulus(stimulus, samples);
        written
            = writeScans(0, std::min(samples, std::max(fifoSamples, 0)), "DAQmxBaseWriteAnalogF64");
        if (written < 0)
            return;
        if (!succeeded(m_api.startTask(analogOutputTask), "DAQmxBaseStartTask - output"))
            return;
    }
    // Only the input start follows this wait; the slow set-up is already done, and the waiting
    // output starts with the input.
    waitForTriggerTime(start);
    if (!succeeded(m_api.startTask(analogInputTask), "DAQmxBaseStartTask - input"))
        return;

    int read = 0;
    // Reading and refilling share the loop. For 5000 scans with 2 entries, 4095 are written
    // beforehand, and after the first read of 1024 the remaining 905 are offered.
    while (read < samples) {
        const int got = readScans(std::min(readChunk, samples - read));
        if (got < 0)
            return; // reported and cleared; what was read stays in data
        // An empty read without an error is treated as a failure, since the loop would otherwise
        // have no certain end.
        if (got == 0) {
            reportNIError("DAQmxBaseReadAnalogF64");
            return;
        }
        storeScans(data, read, got);
        read += got;
        if (output && written < samples) {
            const int more = writeScans(
                written, std::min(readChunk, samples - written), "DAQmxBaseWriteAnalogF64");
            if (more < 0)
                return;
            written += more;
        }
    }
    endTask(analogInputTask);
    endTask(analogOutputTask);
    // With an external trigger the start is not known beforehand, so it is reckoned back from the
    // end: 5000 scans at 10000 per second are 500000 µs.
    if (externalTrigger)
        start = getCurrentTime() - double(samples) * 1e6 / sampleRate;
    time = start / 1e6;
    readBuffer.clear();
    stimulusVolts.clear();
}

// Records continuously into a ring of two trace lengths and searches it after each new block; once
// a crossing is found, the trace around it is copied to data. The sign of slopePoints gives the
// direction, and a size above 1 selects the slope mode. time ends as the moment of detection, -2
// after a key press, or -3 otherwise.
void NI_Digitizer::acquireTriggeredTrace(int samples, double &time, int preTriggerSamples,
    int triggerPosition, int threshold, int slopePoints, short *data)
{
    time = -3.0;
    const bool rising = slopePoints >= 0;
    // The absolute value of INT_MIN does not fit an int, so that case is replaced by the largest
    // int.
    const int points = slopePoints == INT_MIN ? INT_MAX : std::abs(slopePoints);
    const bool slopeMode = points > 1;
    if (samples < 1 || analogInputCount < 1 || !data || std::int64_t(samples) * 2 > INT_MAX)
        return;
    // The ring holds scans of sequenceSize entries, as the threshold search reads them.
    const int stride = std::max(sequenceSize, analogInputCount);
    const std::int64_t ring = 2 * std::int64_t(samples);
    std::vector<short> buffer(std::size_t(ring * stride), 0);
    // Chunks are whole scans: 3 inputs give 2048 / 3 = 682, or the trace length if that is
    // smaller.
    readChunk = std::min(samples, std::max(1, kLargestRead / analogInputCount));
    readBuffer.assign(std::size_t(readChunk) * std::size_t(analogInputCount), 0.0);

    if (!makeInputTask(kContinuousSamples, 0, "DAQmxBaseCfgSampClkTiming - input"))
        return;
    if (!succeeded(m_api.startTask(analogInputTask), "DAQmxBaseStartTask - input"))
        return;

    // Reads samples scans into the ring from scan at; false after a failed or short read.
    const auto fill = [&](std::int64_t at) {
        for (int filled = 0; filled < samples;) {
            const int want = std::min(readChunk, samples - filled);
            const int got = readScans(want);
            if (got < 0)
                return false;
            // A short read ends the recording, so a block is either complete or not searched at
            // all.
            if (got < want) {
                reportNIError("DAQmxBaseReadAnalogF64");
                return false;
            }
            for (int s = 0; s < got; ++s) {
                // When a sequence has more entries than inputs, the surplus places of each ring
                // scan keep their initial 0.
                for (int c = 0; c < analogInputCount; ++c)
                    buffer[std::size_t((at + filled + s) * stride + c)]
                        = countsFromVolts(readBuffer[std::size_t(s) * std::size_t(analogInputCount)
                            + std::size_t(c)]);
            }
            filled += got;
        }
        return true;
    };

    // Fits each way out, also after a failure that has already cleared the tasks, because null
    // handles are skipped.
    auto finish = [&] {
        readBuffer.clear();
        clearAllTasks();
    };
    // Fills the first half before any search, so that a crossing in the next block already has
    // older scans before it.
    if (!fill(0)) {
        finish();
        return;
    }
    std::int64_t write = samples;
    int crossing = 0;
    bool found = false;
    // The number of passes bounds the wait for a trigger, and keys are checked once per block.
    for (int pass = 0; pass < triggerSearchPasses && !found; ++pass) {
        if (keyPressed()) {
            time = -2.0;
            finish();
            return;
        }
        if (!fill(write)) {
            finish();
            return;
        }
        // After wrapping, write is the start of the older block, which is both the next to be
        // overwritten and the oldest data in the ring.
        write += samples;
        if (write >= ring)
            write = 0;
        // The start passed on leaves room for the scans before the trigger. With 1000 samples and
        // 200 before the trigger, the first pass gives 0 + 200, the first scan with 200 older ones
        // behind it.
        found = thresholdCrossing(threshold, slopeMode, points, rising, triggerPosition, samples,
            int(std::clamp<std::int64_t>(write + preTriggerSamples, INT_MIN, INT_MAX)),
            buffer.data(), &crossing);
    }
    if (!found) {
        std::printf(
            "\n Lost communication with NI -> endless loop waiting for data to become available\n");
        std::fflush(stdout);
        finish();
        return;
    }
    // Noted before the task is stopped, so that the time this takes does not shift the reported
    // moment.
    const double noted = getCurrentTime();
    endTask(analogInputTask);
    const std::int64_t first = std::int64_t(crossing) - preTriggerSamples;
    for (std::int64_t j = 0; j < samples; ++j) {
        // The remainder of a negative number is negative in C++, hence the correction. A crossing
        // at 100 with 200 scans before it starts at -100, which is scan 1900 in a ring of 2000.
        std::int64_t scan = (first + j) % ring;
        if (scan < 0)
            scan += ring;
        // Packs the scans again: the ring may have wider scans, while data holds just the inputs.
        for (int c = 0; c < analogInputCount; ++c)
            data[j * analogInputCount + c] = buffer[std::size_t(scan * stride + c)];
    }
    time = noted / 1e6;
    finish();
}

// Only starts the recording; updateContinuous then fetches data and tops up the output, and
// stopContinuous ends it. A total of 0 runs until it is stopped.
void NI_Digitizer::acquireContinuous(
    int totalSamples, int stimulusSamples, double &time, short *stimulus)
{
    clearAllTasks();
    continuousTotal = std::max(totalSamples, 0);
    // Must not be 0, because updateContinuous takes a remainder by it, even though a recording
    // without a stimulus never plays it.
    stimulusLength = stimulusSamples > 0 ? stimulusSamples : 1000;
    continuousDelivered = 0;
    continuousAcquired = 0;
    double start = 0.0;
    if (!waitBeforeStart(time, start))
        return;
    if (analogInputCount < 1) {
        waitForTriggerTime(start);
        time = start / 1e6;
        return;
    }
    const std::int32_t mode = continuousTotal != 0 ? kFiniteSamples : kContinuousSamples;
    const std::uint64_t clockSamples = std::uint64_t(continuousTotal);
    if (!makeInputTask(mode, clockSamples, "DAQmxBaseCfgSampClkTiming - intput"))
        return;
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    const bool output
        = stimulusSamples >= 1 && stimulus && analogOutputCount > 0 && anyOf(dacEnabled, dacCount);
    const int entries = std::max(sequenceSize, 1);
    // Aims at 50 ms per chunk and then applies the limits. At 20000 scans per second with 3
    // entries, 1000 scans become 682, which is already below a third of the FIFO, 910.
    const long chunk = digitizer::limitAndRound(0.05 * sampleRate, 0.0, double(INT_MAX));
    readChunk = int(chunk);
    if (std::int64_t(readChunk) * entries > kLargestRead)
        readChunk = kLargestRead / entries;
    if (readChunk > (fifoSize / entries) / 3)
        readChunk = (fifoSize / entries) / 3;
    if (readChunk <= 1)
        readChunk = 2;
    readBuffer.assign(std::size_t(readChunk) * std::size_t(analogInputCount), 0.0);

    int preloaded = 0;
    if (output) {
        if (!makeOutputTask(mode, clockSamples, "DAQmxBaseCfgSampClkTiming - output"))
            return;
        takeStimulus(stimulus, stimulusLength);
        const int fifoSamples = fifoSize / entries;
        // Repeats the stimulus until the FIFO is full. With 3000 scans of stimulus and room for
        // 4095, the passes write 3000 and then 1095.
        while (preloaded < fifoSamples) {
            const int want = std::min(stimulusLength, fifoSamples - preloaded);
            const int written = writeScans(0, want, "DAQmxBaseWriteAnalogF64 - preload FIFO");
            if (written < 0)
                return;
            // Accepting nothing without an error means that there is no more room; going on would
            // repeat the same write.
            if (written == 0)
                break;
            preloaded += written;
        }
        if (!succeeded(m_api.startTask(analogOutputTask), "DAQmxBaseStartTask - output"))
            return;
    }
    waitForTriggerTime(start);
    if (!succeeded(m_api.startTask(analogInputTask), "DAQmxBaseStartTask - input"))
        return;
    // updateContinuous carries on from this count: after 4095 scans of a 3000-scan stimulus, the
    // next one written is scan 1095.
    continuousDelivered = preloaded;
    time = start / 1e6;
}

// newSamples is the number of scans placed at the start of data, 0 when there was room for none,
// or -1 when the recording is not running, is complete or has failed. Each call overwrites data,
// so the caller must take the scans in between.
void NI_Digitizer::updateContinuous(int &newSamples, short *data, int capacity, short *stimulus)
{
    (void)stimulus; // the stimulus was taken in volts at the start
    newSamples = -1;
    if (!analogInputTask || analogInputCount < 1 || !data)
        return;
    if (continuousTotal > 0 && continuousAcquired >= continuousTotal)
        return;
    int n = readChunk;
    // The last chunk of a limited recording is cut to what is left, since the finite task delivers
    // no more scans than that.
    if (continuousTotal > 0)
        n = std::min(n, continuousTotal - continuousAcquired);
    // Whole sequences within the capacity, as the input buffer of n samples is counted; the
    // scans fill the first n x analogInputCount values.
    n = std::min(n, std::max(capacity, 0) / std::max(sequenceSize, analogInputCount));
    if (n > 0) {
        const int got = readScans(n);
        if (got < 0)
            return;
        storeScans(data, 0, got);
        continuousAcquired += got;
        newSamples = got;
    } else {
        newSamples = 0;
    }

    // Top up the output from the repeating stimulus, one chunk per pass through it.
    int remaining = readChunk;
    while (analogOutputTask && remaining > 0 && !stimulusVolts.empty()) {
        // Wraps at the end of the stimulus. With a chunk of 500, a stimulus of 1200 and 1000
        // delivered, this pass writes 200 from scan 1000 and the next one 300 from scan 0.
        const int p = continuousDelivered % stimulusLength;
        int m = std::min(remaining, stimulusLength - p);
        bool last = false;
        // Cuts the last piece to the total. Once the total has been delivered, m becomes 0 and the
        // loop ends without a write.
        if (continuousTotal > 0 && std::int64_t(continuousDelivered) + m > continuousTotal) {
            m = continuousTotal - continuousDelivered;
            last = true;
        }
        if (m <= 0)
            break;
        const int written = writeScans(p, m, "DAQmxBaseWriteAnalogF64");
        // newSamples keeps the scans already stored. The failure has cleared the tasks, so the
        // next call returns -1.
        if (written < 0)
            return;
        continuousDelivered += written;
        remaining -= written;
        // A partial write leaves the rest for the next call, which resumes at the right place
        // because only accepted scans were counted.
        if (last || written < m)
            break;
    }
}

// May be called when nothing is running, as null handles are skipped and empty buffers can be
// cleared again.
void NI_Digitizer::stopContinuous()
{
    clearAllTasks();
    readBuffer.clear();
    stimulusVolts.clear();
}

// Sets the analog outputs and the digital port to fixed levels at the given time in seconds. If
// the first wait reports false, nothing is changed.
void NI_Digitizer::setOutputLevels(double time, short *dacLevels, short *digitalLevels)
{
    double start = time * 1e6;
    if (!waitForPreTriggerTime(start - kLevelLead))
        return;
    // A time of 0 or less skips this wait, so the levels are set at once.
    if (time > 0.0)
        waitForTriggerTime(start);
    const int dacCount = std::clamp(numberOfDACChannels, 0, int(kMaxDACChannels));
    // The board's outputs are all written, not just the ones enabled for recordings, so dacLevels
    // needs a value for each of them.
    bool all[kMaxDACChannels] = { true, true, true, true };
    char list[256];
    joinChannels(list, sizeof list, "/Dev%d/ao%d,", deviceNumber, all, dacCount);
    if (!succeeded(m_api.createTask("", &analogOutputTask), "DAQmxBaseCreateTask - output"))
        return;
    if (!succeeded(
            m_api.createAOVoltageChan(analogOutputTask, list, "", -10.0, 10.0, kVolts, nullptr),
            "DAQmxBaseCreateAOVoltageChan"))
        return;
    // One scan with a value per channel, in the rising order of the names in list.
    double levels[kMaxDACChannels] = {};
    for (int d = 0; d < dacCount; ++d)
        levels[d] = voltsFromCounts(dacLevels[d]);
    std::int32_t written = 0;
    if (!succeeded(m_api.writeAnalogF64(
                       analogOutputTask, 1, 1, kTimeout, kGroupByScan, levels, &written, nullptr),
            "DAQmxBaseWriteAnalogF64"))
        return;
    if (!makePortTask(digitalOutputTask, true, "DAQmxBaseCreateTask - output"))
        return;
    std::uint32_t word = 0;
    for (int b = 0; b < kDigitalLines; ++b) {
        if (digitalLevels[b] != 0)
            word |= 1u << b;
    }
    if (!succeeded(m_api.writeDigitalU32(
                       digitalOutputTask, 1, 1, kTimeout, kGroupByScan, &word, &written, nullptr),
            "DAQmxBaseWriteDigitalU32"))
        return;
    if (!succeeded(m_api.startTask(analogOutputTask), "DAQmxBaseStartTask - output"))
        return;
    if (!succeeded(m_api.startTask(digitalOutputTask), "DAQmxBaseStartTask - digital output"))
        return;
    endTask(analogOutputTask);
    endTask(digitalOutputTask);
}

// Sets one output at once through a short-lived task, using the shared analog output handle.
void NI_Digitizer::writeDACOutput(int channel, double volts)
{
    if (!succeeded(m_api.createTask("", &analogOutputTask), "DAQmxBaseCreateTask - output"))
        return;
    char name[64];
    channelName(name, sizeof name, "/Dev%d/ao%d, ", channel);
    if (!succeeded(
            m_api.createAOVoltageChan(analogOutputTask, name, "", -10.0, 10.0, kVolts, nullptr),
            "DAQmxBaseCreateAOVoltageChan"))
        return;
    if (!succeeded(m_api.startTask(analogOutputTask), "DAQmxBaseStartTask - output"))
        return;
    // Rounds to whole counts, so that the level has the same steps as one given in counts: 1.0001
    // V becomes 3000 counts and thus 1 V, while 12 V is limited to 10 V.
    const double level
        = double(digitizer::limitAndRound(kCountsPerVolt * volts, -kMostCounts, kMostCounts))
        / kCountsPerVolt;
    std::int32_t written = 0;
    if (!succeeded(m_api.writeAnalogF64(
                       analogOutputTask, 1, 1, kTimeout, kGroupByScan, &level, &written, nullptr),
            "DAQmxBaseWriteAnalogF64"))
        return;
    endTask(analogOutputTask);
}

// Reads one value without a sample clock. volts is 0 after a failure. The gain only sets the input
// range; the result is in volts at the input and is not scaled by it.
void NI_Digitizer::readADCInput(int channel, double &volts)
{
    volts = 0.0;
    if (!succeeded(m_api.createTask("", &analogInputTask), "DAQmxBaseCreateTask - input"))
        return;
    channelName(inputChannelList, sizeof inputChannelList, "/Dev%d/ai%d", channel);
    if (!succeeded(m_api.createAIVoltageChan(analogInputTask, inputChannelList, "", kDifferential,
                       -inputRange(), inputRange(), kVolts, nullptr),
            "DAQmxBaseCreateAIVoltageChan"))
        return;
    if (!succeeded(m_api.startTask(analogInputTask), "DAQmxBaseStartTask - input"))
        return;
    double value = 0.0;
    std::int32_t got = 0;
    if (!succeeded(m_api.readAnalogF64(
                       analogInputTask, 1, kTimeout, kGroupByChannel, &value, 1, &got, nullptr),
            "DAQmxBaseReadAnalogF64"))
        return;
    endTask(analogInputTask);
    volts = value;
}

void NI_Digitizer::readTelegraphChannel(int channel, double &volts)
{
    readADCInput(channel, volts);
}

// Reads port 0 as one word and spreads it over kDigitalLines values of 0 or 1. The values are
// zeroed first, so a failure leaves all lines at 0.
void NI_Digitizer::readTTLInputs(short *bits)
{
    std::fill_n(bits, kDigitalLines, short(0));
    if (!makePortTask(digitalInputTask, false, "DAQmxBaseCreateTask - digital input"))
        return;
    if (!succeeded(m_api.startTask(digitalInputTask), "DAQmxBaseStartTask - digital input"))
        return;
    std::uint32_t word = 0;
    std::int32_t got = 0;
    if (!succeeded(m_api.readDigitalU32(
                       digitalInputTask, 1, kTimeout, kGroupByChannel, &word, 1, &got, nullptr),
            "DAQmxBaseReadDigitalU32"))
        return;
    endTask(digitalInputTask);
    // The reverse of the packing in setOutputLevels: the word 5 sets bits 0 and 2 to 1 and the
    // others to 0.
    for (int b = 0; b < kDigitalLines; ++b)
        bits[b] = short((word >> b) & 1u);
}
