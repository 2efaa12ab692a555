/*
 * Runs sweeps, continuous recording and single readings by filling a sequence table, whose entries
 * pair one output with one input, and streaming interleaved shorts through the device's FIFO. An
 * acquisition sets the trigger and stop modes, initializes, preloads any stimulus, starts, then
 * reads; FIFO room is counted in whole sequences, and each sequence read back frees room for one
 * more to be written. Methods report through their time argument: a start in seconds, -2 after a
 * key press, -3 on failure. One-off readings and level changes load a temporary sequence, so they
 * end with restore().
 */
#include "digitizer/digidata1320/DD1320_Digitizer.h"

#include "digitizer/Counts.h"
#include "digitizer/digidata1320/SgIoTransport.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace digidata;

namespace {

constexpr int kImmediateValues = 200;
constexpr std::uint32_t kImmediateTicks = 200;
constexpr int kLevelSequences = 512;
constexpr std::uint32_t kNoOutput = 0x5001;
constexpr std::uint32_t kDigitalWord = 0x4001;
constexpr double kStartLead = 500000.0; // µs before the start when keys are watched

short clamp16(double x) { return digitizer::toCount(x); }

void reportSweepError(const char *operation, int status)
{
    std::printf("\nError in acquireSingleTrace() : error from %s, status = %d", operation, status);
    std::fflush(stdout);
}

} // namespace

// A null transport selects the system's SCSI generic devices. Either kind is wrapped so that its
// opens are counted per path across the process.
DD1320_Digitizer::DD1320_Digitizer(std::shared_ptr<ScsiTransport> transport)
    : m_transport(std::make_shared<SharedScsiTransport>(
        transport ? std::move(transport) : std::make_shared<SgIoTransport>()))
{ }

DD1320_Digitizer::~DD1320_Digitizer()
{
    if (currentDevice)
        Digidata_Close(currentDevice);
    m_transport->close();
    m_transport->release();
}

void DD1320_Digitizer::searchForDigidata1320Digitizers(int &count, DigitizerDescription *table)
{
    count = 0;
    // currentDevice points into devices, which is handed to the search below, so the device is
    // closed and the pointer cleared first.
    if (currentDevice) {
        Digidata_Close(currentDevice);
        currentDevice = nullptr;
    }
    m_transport->close();
    int found = 0;
    ScsiFindAxonDevices(m_transport.get(), found, devices);
    // At most one entry is reported, so table needs room for just one description.
    found = std::clamp(found, 0, 1);
    for (int i = 0; i < found; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Digidata 132x : target %d", int(devices[i].target));
        table[i] = DigitizerDescription {};
        table[i].setName(name);
        table[i].digitizerKind = 1320;
        table[i].boardType = 1320;
        table[i].deviceIndex = i;
    }
    deviceCount = std::int16_t(found);
    count = found;
}

void DD1320_Digitizer::setFirmwarePathName(int length, const char *path)
{
    firmwarePath.clear();
    // Up to length + 1 bytes are examined, ending earlier at a terminating zero: with length 4, as
    // many as 5 characters are taken. A null path or negative length leaves the firmware path
    // empty.
    if (path && length >= 0)
        firmwarePath = QByteArray(path, qsizetype(strnlen(path, std::size_t(length) + 1)));
}

int DD1320_Digitizer::initializeDigitizer(int deviceIndex)
{
    Digitizer::initializeDigitizer(deviceIndex);
    // deviceCount comes from the last search and starts at 0, so initializing before a search
    // returns -99.
    if (deviceIndex < 0 || deviceIndex >= deviceCount)
        return -99;
    AxonDevice *device = &devices[deviceIndex];
    // currentDevice stays null until opening and initializing have both succeeded. The other
    // methods test it, so after a failure here they do not touch the device.
    currentDevice = nullptr;
    int result = Digidata_Open(device);
    if (result != 0)
        return result;
    result = Digidata_Initialize(device, QFile::decodeName(firmwarePath));
    if (result != 0)
        return result;
    device->outputInUse = true;
    currentDevice = device;

    // A failed self-test does not fail the initialization: it is printed, a fixed FIFO size
    // replaces the queried one, and the result is still 0.
    const int diagnostic = Digidata_SelfDiagnostic(device, 1);
    if (diagnostic != 0) {
        std::printf("\nDigidata_SelfDiagnostic returned error %d\n", diagnostic);
        std::fflush(stdout);
        fifoSize = 720000;
    } else {
        fifoSize = Digidata_GetFIFOSize(device);
    }
    digitizerKind = 1320;
    digitizerModel = 1320;
    numberOfADCChannels = 16;
    numberOfDACChannels = 2;
    clampChannelCounts();
    return 0;
}

// Builds the table with the output code in the high 16 bits and the input code in the low 16. With
// ADC 0 and 2 and DAC 1 enabled and two slots, the entries are 0x01010001 and 0x50010201: the
// second slot has no output left and gets kNoOutput. Spare input slots read the digital word. On
// return rate holds the rate really set; without a device the table is filled but no interval is
// computed.
void DD1320_Digitizer::setSampleRateAndChannels(double &rate, bool *adcSelection,
    bool *dacSelection, bool *digitalInEnabled, bool *digitalOutEnabled, int extraADCChannel)
{
    const double requested = rate;
    Digitizer::setSampleRateAndChannels(
        rate, adcSelection, dacSelection, digitalInEnabled, digitalOutEnabled, extraADCChannel);
    std::vector<std::uint32_t> inputs, outputs;
    for (int i = 0; i < std::min(numberOfADCChannels, 16); ++i) {
        if (adcEnabled[i])
            inputs.push_back(0x0001 + std::uint32_t(i) * 0x100);
    }
    if (digitalInputEnabled)
        inputs.push_back(kDigitalWord);
    for (int d = 0; d < std::min(numberOfDACChannels, int(kMaxDACChannels)); ++d) {
        if (dacEnabled[d])
            outputs.push_back(0x0001 + std::uint32_t(d) * 0x100);
    }
    if (digitalOutputEnabled)
        outputs.push_back(kDigitalWord);
    const int count = std::clamp(sequenceSize, 0, int(std::size(sequenceTable)));
    for (int s = 0; s < count; ++s) {
        const std::uint32_t in = s < int(inputs.size()) ? inputs[std::size_t(s)] : kDigitalWord;
        const std::uint32_t out = s < int(outputs.size()) ? outputs[std::size_t(s)] : kNoOutput;
        sequenceTable[s] = (out << 16) | in;
    }
    if (!currentDevice)
        return;
    Digidata_SetSequence(currentDevice, count, sequenceTable);

    const double slotCount = std::max(sequenceSize, 1);
    const double lowest = std::max<double>(currentDevice->minimumTicks, 1.0);
    const double highest = std::max<double>(currentDevice->maximumTicks, lowest);
    double ticks = highest;
    // The interval is a whole number of ticks per slot, so the rate is recomputed from it
    // afterwards. With a clockTick of 0.1, 3 slots at 10000 Hz give 333.33, rounded to 333 ticks,
    // and a real rate of about 10010 Hz. A request of zero, below zero or NaN gets the longest
    // interval.
    if (requested > 0.0) {
        const double quotient = 1.0 / (slotCount * requested * clockTick * 1e-6);
        if (!std::isnan(quotient))
            ticks = std::clamp(std::round(std::min(quotient, 4.0e9)), lowest, highest);
    }
    sampleInterval = std::uint32_t(ticks);
    Digidata_SetSamplingInterval(currentDevice, sampleInterval);
    sampleRate = 1.0 / (double(sampleInterval) * clockTick * 1e-6 * slotCount);
    rate = sampleRate;
}

// Multiplies by the gain, then subtracts the offset: 1000 counts with gain 1.5 and offset 10
// become 1490. Without a device, or for a DAC other than 0 and 1, the count is returned unchanged.
short DD1320_Digitizer::calibrated(int d, short counts) const
{
    if (!currentDevice || d < 0 || d > 1)
        return counts;
    float gain = currentDevice->dacGain[d];
    int offset = currentDevice->dacOffset[d];
    // A zero or non-finite gain means there is no usable calibration, so the offset is dropped
    // along with it.
    if (gain == 0.0f || !std::isfinite(gain)) {
        gain = 1.0f;
        offset = 0;
    }
    return clamp16(double(clamp16(double(gain) * counts)) - offset);
}

// The base class lays out the interleaved output, then the DAC slots are calibrated in place. The
// trailing samples are calibrated too, so output must hold (samples + kTrailingSamples) *
// sequenceSize values.
void DD1320_Digitizer::convertStimulus(bool *dacSelection, bool *digitalOutEnabled, int samples,
    short **dacArrays, short **digitalArrays, short *digitalLevels, short *output)
{
    Digitizer::convertStimulus(
        dacSelection, digitalOutEnabled, samples, dacArrays, digitalArrays, digitalLevels, output);
    const std::int64_t seq = std::max(sequenceSize, 0);
    if (samples < 1 || seq == 0 || !currentDevice)
        return;
    int slot = 0;
    // Slots are numbered by selected DACs, in the order the sequence table uses. With only DAC 1
    // selected its values lie in slot 0 but take the calibration of DAC 1.
    for (int d = 0; d < std::min(numberOfDACChannels, 2); ++d) {
        if (!dacSelection[d])
            continue;
        if (slot >= seq)
            break;
        const std::int64_t total = std::int64_t(samples) + kTrailingSamples;
        for (std::int64_t k = 0; k < total; ++k)
            output[k * seq + slot] = calibrated(d, output[k * seq + slot]);
        ++slot;
    }
}

// The returned check captures this and must not outlive the object. The time of the last key read
// is a member, so successive checks share one 10 ms limit, and its hugely negative initial value
// lets the first check read the keys at once.
AbortCheck DD1320_Digitizer::abortCheck()
{
    return [this]() {
        const double now = getCurrentTime();
        if (now - m_lastKeyCheck < 10000.0)
            return false;
        m_lastKeyCheck = now;
        return keyPressed();
    };
}

int DD1320_Digitizer::readAll(int count, short *values)
{
    const AbortCheck abort = abortCheck();
    int done = 0;
    // A read may deliver fewer values than asked for, so the rest is requested behind what has
    // arrived. An empty read simply repeats; only an error or an abort ends the loop early.
    while (done < count) {
        int got = 0;
        const int result = Digidata_ReadFIFOWhenAvailable(
            currentDevice, count - done, values + done, got, abort);
        if (result != 0)
            return result;
        done += std::clamp(got, 0, count - done);
    }
    return 0;
}

// Trigger and stop modes are not put back, because each acquisition sets its own. The caller must
// have checked currentDevice.
void DD1320_Digitizer::restore()
{
    Digidata_SetSequence(
        currentDevice, std::clamp(sequenceSize, 0, int(std::size(sequenceTable))), sequenceTable);
    Digidata_SetSamplingInterval(currentDevice, sampleInterval);
}

// Must run before waitBeforeStart, which overwrites the -1 (external trigger) and -2 (immediate
// start) codes in time.
void DD1320_Digitizer::setTriggerFlags(double time)
{
    externalTrigger = time == -1.0;
    immediateStart = time == -2.0;
}

// Turns time from seconds into a start in µs: 12.5 gives 12500000, with the keys watched until
// 12000000. time is preset to -3, so a caller that returns early on an error reports failure
// without setting anything.
bool DD1320_Digitizer::waitBeforeStart(double &time, double &start)
{
    start = (time == -2.0 || time == -1.0) ? getCurrentTime() : time * 1e6;
    time = -3.0;
    if (!waitForPreTriggerTime(start - kStartLead)) {
        time = -2.0;
        return false;
    }
    return true;
}

// data and stimulus each hold samples * sequenceSize interleaved values. The stimulus is written
// in every sweep, even when no output is enabled, so it must be valid.
void DD1320_Digitizer::acquireSingleTrace(int samples, double &time, short *data, short *stimulus)
{
    setTriggerFlags(time);
    const int mode = externalTrigger ? 1 : immediateStart ? 2 : 0;
    double start = 0.0;
    if (!waitBeforeStart(time, start))
        return;
    const std::int64_t seq = std::max(sequenceSize, 0);
    AxonDevice *device = currentDevice;
    if (!device)
        return;
    if (samples <= 0 || seq == 0) {
        waitForTriggerTime(start);
        time = start / 1e6;
        return;
    }
    const std::int64_t conversions = std::int64_t(samples) * seq;
    // The device layer takes the stop count as a 32-bit number, so a longer sweep is refused with
    // time left at -3.
    if (conversions > INT32_MAX)
        return;
    Digidata_SetTriggerMode(device, mode);
    Digidata_SetAcquistionStopMode(device, 1, true, std::int32_t(conversions));
    int result = Digidata_InitializeAcquisition(device);
    if (result != 0) {
        reportSweepError("Digidata_InitializeAcquisition", result);
        return;
    }
    // Room is counted in sequences, not values: a FIFO of 720000 values with 4 slots holds 180000
    // samples.
    std::int64_t free = fifoSize / seq;
    std::int64_t sent = std::min<std::int64_t>(free, samples);
    // The stimulus is loaded before the wait for the start time, so that only the start command
    // remains to be sent when that time comes.
    if (sent > 0 && (result = Digidata_WriteFIFO(device, int(sent * seq), stimulus)) != 0) {
        reportSweepError("Digidata_WriteFIFO", result);
        return;
    }
    free -= sent;
    waitForTriggerTime(start);
    if ((result = Digidata_Start(device, true)) != 0) {
        reportSweepError("Digidata_Start", result);
        return;
    }
    // Lets 256 sample periods pass before the first read, 0.0256 s at 10000 Hz. The test avoids a
    // division by zero.
    if (sampleRate != 0.0)
        pauseFor(256.0 / sampleRate);

    const AbortCheck abort = abortCheck();
    std::int64_t read = 0;
    while (read < samples) {
        // Tops up the stimulus into room freed by earlier reads. For 200000 samples and room for
        // 180000, the last 20000 follow piece by piece: after 5000 samples are read, 5000 more are
        // written.
        if (sent < samples && free > 0) {
            const std::int64_t more = std::min<std::int64_t>(free, samples - sent);
            if ((result = Digidata_WriteFIFO(device, int(more * seq), stimulus + sent * seq))
                != 0) {
                Digidata_Stop(device);
                reportSweepError("Digidata_WriteFIFO", result);
                return;
            }
            sent += more;
            free -= more;
        }
        int got = 0;
        result = Digidata_ReadFIFOWhenAvailable(
            device, int((samples - read) * seq), data + read * seq, got, abort);
        if (result == kAborted) {
            Digidata_Stop(device);
            time = -2.0;
            return;
        }
        if (result != 0) {
            Digidata_Stop(device);
            reportSweepError("Digidata_ReadFIFOWhenAvailable", result);
            return;
        }
        const std::int64_t whole = std::clamp<std::int64_t>(got / seq, 0, samples - read);
        read += whole;
        free += whole;
    }
    Digidata_Stop(device);
    // With an external trigger the start is not known beforehand, so it is computed back from the
    // end. 1000 samples of 4 slots at 250 ticks of 0.1 µs lasted 100000 µs.
    if (externalTrigger)
        start = getCurrentTime() - double(conversions) * sampleInterval * 0.1;
    time = start / 1e6;
}

// Records without a stop count into a ring of two blocks of samples each, and searches it after
// every new block. On a crossing the wanted stretch is copied to data, which needs samples *
// sequenceSize values.
void DD1320_Digitizer::acquireTriggeredTrace(int samples, double &time, int preTriggerSamples,
    int triggerPosition, int threshold, int slopePoints, short *data)
{
    time = -3.0;
    externalTrigger = false;
    AxonDevice *device = currentDevice;
    const std::int64_t seq = std::max(sequenceSize, 0);
    // The factor 2 covers the ring, which holds twice the requested samples.
    if (!device || std::int64_t(samples) * seq * 2 > INT32_MAX)
        return;
    if (samples <= 0 || seq == 0) {
        // Nothing selected: nothing is acquired.
        time = getCurrentTime() / 1e6;
        return;
    }
    // The sign of slopePoints selects the direction and its magnitude the number of points; more
    // than one switches to slope mode. INT32_MIN is handled apart because its absolute value does
    // not fit an int.
    const bool rising = slopePoints >= 0;
    const int points = slopePoints == INT32_MIN ? INT32_MAX : std::abs(slopePoints);
    const bool slopeMode = points > 1;

    Digidata_SetTriggerMode(device, 0);
    Digidata_SetAcquistionStopMode(device, 1, false, 0);
    if (Digidata_InitializeAcquisition(device) != 0 || Digidata_Start(device, false) != 0)
        return;

    const std::int64_t ring = 2 * std::int64_t(samples);
    std::vector<short> buffer(std::size_t(ring * seq));
    const int block = int(std::int64_t(samples) * seq);
    // On failure this stops the device and sets time itself, so its callers just return.
    const auto readBlock = [&](std::int64_t at) {
        const int result = readAll(block, buffer.data() + at * seq);
        if (result != 0) {
            Digidata_Stop(device);
            time = result == kAborted ? -2.0 : -3.0;
            return false;
        }
        return true;
    };
    if (sampleRate != 0.0)
        pauseFor(256.0 / sampleRate);
    if (!readBlock(0))
        return;
    std::int64_t position = samples;
    for (;;) {
        if (keyPressed()) {
            time = -2.0;
            Digidata_Stop(device);
            return;
        }
        if (sampleRate != 0.0)
            pauseFor(256.0 / sampleRate);
        if (!readBlock(position))
            return;
        // position alternates between samples and 0. After the step it marks the older block,
        // which the next read overwrites, and so the oldest data in the ring.
        position += samples;
        if (position >= ring)
            position = 0;
        int crossing = 0;
        if (thresholdCrossing(threshold, slopeMode, points, rising, triggerPosition, samples,
                int(std::clamp<std::int64_t>(preTriggerSamples + position, INT32_MIN, INT32_MAX)),
                buffer.data(), &crossing)) {
            // The reported time is when the crossing was found, not when the signal crossed.
            const double taken = getCurrentTime();
            Digidata_Stop(device);
            // The stretch may begin before the ring's start and wrap. With a ring of 2000, 200
            // pre-trigger samples and a crossing at 50, first is -150, then 1850; 1850 to 1999 are
            // copied, followed by 0 onwards.
            std::int64_t first = (std::int64_t(crossing) - preTriggerSamples) % ring;
            if (first < 0)
                first += ring;
            for (std::int64_t k = 0; k < samples; ++k) {
                const std::int64_t from = (first + k) % ring;
                std::memcpy(
                    data + k * seq, buffer.data() + from * seq, std::size_t(seq) * sizeof(short));
            }
            time = taken / 1e6;
            return;
        }
    }
}

// Starts the recording and returns; updateContinuous must then be called repeatedly to fetch data
// and refill the stimulus. A totalSamples of 0 or less records until stopContinuous.
void DD1320_Digitizer::acquireContinuous(
    int totalSamples, int stimulusSamples, double &time, short *stimulus)
{
    continuousTotal = std::max(totalSamples, 0);
    stimulusLength = stimulusSamples > 0 ? stimulusSamples : 1000;
    continuousDelivered = 0;
    continuousAcquired = 0;
    stimulusPosition = 0;
    // Stays 0 until the start has succeeded; the real counters are stored at the end.
    fifoFree = 0;
    setTriggerFlags(time);
    const int mode = externalTrigger ? 1 : immediateStart ? 2 : 0;
    double start = 0.0;
    if (!waitBeforeStart(time, start))
        return;
    AxonDevice *device = currentDevice;
    const std::int64_t seq = std::max(sequenceSize, 0);
    if (!device || std::int64_t(continuousTotal) * seq > INT32_MAX)
        return;
    if (seq == 0) {
        waitForTriggerTime(start);
        time = start / 1e6;
        return;
    }
    Digidata_SetTriggerMode(device, mode);
    if (continuousTotal > 0)
        Digidata_SetAcquistionStopMode(
            device, 1, true, std::int32_t(std::int64_t(continuousTotal) * seq));
    else
        Digidata_SetAcquistionStopMode(device, 1, false, 0);
    if (Digidata_InitializeAcquisition(device) != 0)
        return;

    const std::int64_t free = fifoSize / seq;
    std::int64_t sent = 0;
    std::int64_t position = 0;
    if (stimulusSamples > 0) {
        const std::int64_t limit = continuousTotal > 0
            ? std::min<std::int64_t>(free, std::int64_t(continuousTotal) + 100)
            : free;
        // The stimulus repeats until the limit is reached. A length of 3000 and a limit of 7000
        // are written as 3000, 3000 and 1000, which leaves position at 1000 for updateContinuous
        // to carry on from.
        while (sent < limit) {
            const std::int64_t part
                = std::min<std::int64_t>(stimulusLength - position, limit - sent);
            if (Digidata_WriteFIFO(device, int(part * seq), stimulus + position * seq) != 0)
                return;
            sent += part;
            position += part;
            if (position >= stimulusLength)
                position = 0;
        }
    }
    waitForTriggerTime(start);
    if (Digidata_Start(device, stimulusSamples > 0) != 0)
        return;
    if (sampleRate != 0.0)
        pauseFor(256.0 / sampleRate);
    continuousDelivered = int(sent);
    stimulusPosition = int(position);
    continuousAcquired = 0;
    fifoFree = int(free - sent);
    time = start / 1e6;
}

// Refills the stimulus first, then reads. newSamples is the number of samples read, or -1 on an
// error, a key press or a completed total. stimulus must be the same looped buffer of
// stimulusLength samples, as writing resumes at stimulusPosition.
void DD1320_Digitizer::updateContinuous(int &newSamples, short *data, int capacity, short *stimulus)
{
    newSamples = -1;
    AxonDevice *device = currentDevice;
    const int seq = std::max(sequenceSize, 0);
    if (!device || seq == 0 || stimulusLength <= 0)
        return;
    while (fifoFree > 0) {
        std::int64_t part = std::min(fifoFree, stimulusLength - stimulusPosition);
        // The preload may run up to 100 samples past the total, which makes this remainder
        // negative; the test below then ends the refill.
        if (continuousTotal > 0)
            part
                = std::min<std::int64_t>(part, std::int64_t(continuousTotal) - continuousDelivered);
        if (part <= 0)
            break;
        if (Digidata_WriteFIFO(
                device, int(part * seq), stimulus + std::int64_t(stimulusPosition) * seq)
            != 0)
            return;
        continuousDelivered += int(part);
        stimulusPosition += int(part);
        if (stimulusPosition >= stimulusLength)
            stimulusPosition = 0;
        fifoFree -= int(part);
    }
    // capacity counts values, not samples: 1000 values with 4 slots allow 250 samples.
    int wanted = std::max(capacity, 0) / seq;
    if (continuousTotal > 0)
        wanted = std::min(wanted, std::max(continuousTotal - continuousAcquired, 0));
    if (wanted <= 0) {
        newSamples = continuousTotal > 0 ? -1 : 0;
        return;
    }
    int got = 0;
    if (Digidata_ReadFIFOWhenAvailable(device, wanted * seq, data, got, abortCheck()) != 0)
        return;
    const int count = std::clamp(got / seq, 0, wanted);
    continuousAcquired += count;
    fifoFree += count;
    newSamples = count;
}

// The continuous counters are left as they are, since acquireContinuous resets them.
void DD1320_Digitizer::stopContinuous()
{
    if (!currentDevice)
        return;
    Digidata_Stop(currentDevice);
    Digidata_InitializeAcquisition(currentDevice);
    restore();
}

// values must hold kImmediateValues shorts and serves both ways: it supplies the output if there
// is one, then is overwritten by the readings. The caller must have checked currentDevice.
bool DD1320_Digitizer::runImmediate(std::uint32_t entry, short *values, bool withOutput)
{
    AxonDevice *device = currentDevice;
    Digidata_SetSequence(device, 1, &entry);
    Digidata_SetTriggerMode(device, 0);
    Digidata_SetSamplingInterval(device, kImmediateTicks);
    Digidata_SetAcquistionStopMode(device, 1, true, kImmediateValues);
    // The chain ends at the first failing step, but the stop and restore below run in either case,
    // so the configured sequence is put back after a failure too.
    bool done = Digidata_InitializeAcquisition(device) == 0
        && (!withOutput || Digidata_WriteFIFO(device, kImmediateValues, values) == 0)
        && Digidata_Start(device, withOutput) == 0 && readAll(kImmediateValues, values) == 0;
    Digidata_Stop(device);
    Digidata_InitializeAcquisition(device);
    restore();
    return done;
}

void DD1320_Digitizer::readADCInput(int channel, double &volts)
{
    volts = 0.0;
    // A channel the device does not have reads 0 V, as on a device without inputs, rather than
    // the voltage of input 0 under another channel's number.
    if (!currentDevice || channel < 0 || channel > 15)
        return;
    short values[kImmediateValues] = {};
    // Only the last of the 200 conversions is used. Full scale, 32767 counts, is 10 V.
    if (runImmediate(0x0001 + std::uint32_t(channel) * 0x100, values, false))
        volts = values[kImmediateValues - 1] * 10.0 / 32767.0;
}

void DD1320_Digitizer::readTTLInputs(short *bits)
{
    // Cleared first, so that every line reads 0 without a device or after a failed reading.
    std::fill_n(bits, kDigitalLines, short(0));
    if (!currentDevice)
        return;
    short values[kImmediateValues] = {};
    if (!runImmediate(kDigitalWord, values, false))
        return;
    const auto word = std::uint16_t(values[kImmediateValues - 1]);
    for (int i = 0; i < kDigitalLines; ++i)
        bits[i] = short((word >> i) & 1u);
}

// Takes the value held in the device structure; no conversion is run here. Channels outside 0 to 3
// read 0 V.
void DD1320_Digitizer::readTelegraphChannel(int channel, double &volts)
{
    volts = 0.0;
    if (currentDevice && channel >= 0 && channel <= 3)
        volts = currentDevice->telegraph[channel] * 10.0 / 32767.0;
}

void DD1320_Digitizer::writeDACOutput(int channel, double volts)
{
    if (!currentDevice || (channel != 0 && channel != 1))
        return;
    const short level = calibrated(channel, clamp16(volts / 10.0 * 32767.0));
    short values[kImmediateValues];
    // Every conversion outputs the same level. The inputs read back replace it in values and are
    // ignored.
    std::fill_n(values, kImmediateValues, level);
    runImmediate(channel == 0 ? 0x00010000u : 0x01010000u, values, true);
}

// Sets both DACs and all digital lines with a temporary three-slot sequence. A positive time is a
// start in seconds, with the keys watched until 100 ms before it; otherwise the levels go out at
// once.
void DD1320_Digitizer::setOutputLevels(double time, short *dacLevels, short *digitalLevels)
{
    if (time > 0.0 && !waitForPreTriggerTime(time * 1e6 - 100000.0))
        return;
    AxonDevice *device = currentDevice;
    if (!device)
        return;
    std::uint16_t word = 0;
    for (int i = 0; i < kDigitalLines; ++i) {
        if (digitalLevels[i] != 0)
            word |= std::uint16_t(1u << i);
    }
    const short dac0 = calibrated(0, dacLevels[0]);
    const short dac1 = numberOfDACChannels > 1 ? calibrated(1, dacLevels[1]) : calibrated(1, 0);
    // The output halves address DAC 0, DAC 1 and the digital word, in the order in which values is
    // filled; each input half reads ADC 0.
    const std::uint32_t entries[3] = { 0x00010001u, 0x01010001u, 0x40010001u };
    std::vector<short> values(std::size_t(3 * kLevelSequences));
    for (int k = 0; k < kLevelSequences; ++k) {
        values[std::size_t(3 * k)] = dac0;
        values[std::size_t(3 * k + 1)] = dac1;
        values[std::size_t(3 * k + 2)] = short(word);
    }
    const int count = 3 * kLevelSequences;
    Digidata_SetSequence(device, 3, entries);
    Digidata_SetTriggerMode(device, 0);
    Digidata_SetSamplingInterval(device, kImmediateTicks);
    Digidata_SetAcquistionStopMode(device, 0, true, count);
    if (Digidata_InitializeAcquisition(device) == 0
        && Digidata_WriteFIFO(device, count, values.data()) == 0) {
        if (time > 0.0) {
            double target = time * 1e6;
            waitForTriggerTime(target);
        }
        if (Digidata_Start(device, true) == 0) {
            if (sampleRate != 0.0)
                pauseFor(256.0 / sampleRate);
            // Reading all 1536 values back waits until the conversions have run, so the stop below
            // does not cut the output short. The readings are discarded.
            readAll(count, values.data());
        }
    }
    Digidata_Stop(device);
    Digidata_InitializeAcquisition(device);
    restore();
}
