#pragma once
// The digitizer interface: the one way the program drives an acquisition
// device. A plain Digitizer is the built-in simulated device, a small
// recording cell, so that acquisition works without hardware.

#include <QByteArrayView>

#include <cstdint>

class KeySource;

// One device found by a device search.
struct DigitizerDescription
{
    char name[128] = {};          // NUL-terminated text shown to the user
    std::int32_t digitizerKind = 0; // 88 HEKA/Instrutech, 1320 Digidata 1320 series, 6251 National Instruments
    std::int32_t boardType = 0;   // board or interface code within the kind
    std::int32_t deviceIndex = 0; // index within the kind; passed to initializeDigitizer

    // Copies text into name, cut at 127 bytes, always NUL-terminated.
    void setName(QByteArrayView text);
};

// The acquisition device.
//
// Samples are signed 16-bit counts, ±32767 for ±10 V. Times given to and
// returned by the acquisitions are absolute seconds on the microsecond clock
// (getCurrentTime() / 1e6); a time argument of -2 means "start now", -1 "wait
// for the external trigger" (the simulated device starts now), and on return
// -2 means a key stopped the wait and -3 that the device failed.
//
// Buffer sizes. The caller guarantees them; within them no argument value
// makes an operation touch memory outside its buffers.
//   - input buffer of n samples: inputSignalConversions(n) values, sequence
//     after sequence (enabled ADC channels ascending, then the digital word);
//   - output buffer of n samples: outputSignalConversions(n) values (enabled
//     DACs ascending, the digital word, zeros up to sequenceSize);
//   - digital selections and levels: 16 entries, one per line (bit b of a
//     digital word is line b);
//   - other selections (adcEnabled, dacEnabled, gains): numberOfADCChannels or
//     numberOfDACChannels entries;
//   - per-channel arrays: as stated at each operation.
class Digitizer
{
public:
    static constexpr int kMaxADCChannels = 16; // channels every device's lists and blocks handle
    static constexpr int kMaxDACChannels = 4;
    static constexpr int kDigitalLines = 16;
    static constexpr int kTrailingSamples = 256; // samples after a stimulus that hold its last level

    Digitizer();
    virtual ~Digitizer();
    Digitizer(const Digitizer &) = delete;
    Digitizer &operator=(const Digitizer &) = delete;

    // ---- virtual operations (devices override these, in this order) ----

    // Sets the defaults below; the base ignores deviceIndex. 0 on success.
    virtual int initializeDigitizer(int deviceIndex);
    // True when setADCGain really changes input gains.
    virtual bool digitizerHasADCPreamplifier();
    // gains: numberOfADCChannels entries. The base sets every gain to 1.
    virtual void setADCGain(int *gains);
    // rate: in the requested samples per second per channel, out the rate
    // achieved. adcEnabled: numberOfADCChannels entries; dacEnabled:
    // numberOfDACChannels; the digital selections 16. extraADCChannel is
    // sampled even when not enabled (outside 0 .. numberOfADCChannels - 1: none).
    virtual void setSampleRateAndChannels(double &rate, bool *adcEnabled, bool *dacEnabled,
                                          bool *digitalInEnabled, bool *digitalOutEnabled,
                                          int extraADCChannel);
    // Outputs stimulus (outputSignalConversions(samples) values) and records
    // samples samples into data (inputSignalConversions(samples) values).
    // time: the start time in, the time the sweep started out.
    virtual void acquireSingleTrace(int samples, double &time, short *data, short *stimulus);
    // Records samples samples into data (inputSignalConversions(samples)
    // values), preTriggerSamples of them before the first trigger event on
    // input slot triggerPosition. threshold in counts; slopePoints >= 0 rising,
    // < 0 falling, magnitude above 1: least-squares slope over that many samples.
    // time out: the time of the trigger event.
    virtual void acquireTriggeredTrace(int samples, double &time, int preTriggerSamples,
                                       int triggerPosition, int threshold, int slopePoints,
                                       short *data);
    // Starts continuous acquisition of totalSamples samples (0 or below: until
    // stopped) with a stimulus whose first stimulusSamples samples repeat
    // (0 or below: 1000). stimulus: outputSignalConversions(stimulus length)
    // values. time as for acquireSingleTrace.
    virtual void acquireContinuous(int totalSamples, int stimulusSamples, double &time,
                                   short *stimulus);
    // Copies the samples acquired since the previous call to the start of
    // data (at most capacity values, whole sequences). newSamples out: the
    // samples copied, or -1 when acquisition has finished. stimulus: the
    // buffer given to acquireContinuous.
    virtual void updateContinuous(int &newSamples, short *data, int capacity, short *stimulus);
    virtual void stopContinuous();
    // At time, sets DAC d to dacLevels[d] counts (numberOfDACChannels entries)
    // and line b high when digitalLevels[b] is non-zero (16 entries). The base
    // waits for time and changes nothing.
    virtual void setOutputLevels(double time, short *dacLevels, short *digitalLevels);
    virtual void writeDACOutput(int channel, double volts);
    virtual void readADCInput(int channel, double &volts);
    virtual void readTelegraphChannel(int channel, double &volts);
    // bits: 16 entries, each 0 or 1.
    virtual void readTTLInputs(short *bits);
    // Builds an output buffer (outputSignalConversions(samples) values).
    // dacArrays[d] and digitalArrays[b] are read only for enabled channels and
    // lines and hold at least samples values; digitalLevels has 16 entries.
    // samples below 1 gives an all-zero buffer.
    virtual void convertStimulus(bool *dacEnabled, bool *digitalOutEnabled, int samples,
                                 short **dacArrays, short **digitalArrays, short *digitalLevels,
                                 short *output);
    // Splits samples samples of input (inputSignalConversions(samples) values)
    // into adcArrays[i] and digitalArrays[b], for enabled channels and lines,
    // at destinationOffset onwards: each holds destinationOffset + samples
    // values. A negative destinationOffset writes nothing.
    virtual void convertData(bool *adcEnabled, int samples, short *input, int destinationOffset,
                             int extraADCChannel, short **adcArrays, bool *digitalInEnabled,
                             short **digitalArrays);
    // (samples + 256) x sequenceSize, and 0 for a negative result.
    virtual int outputSignalConversions(int samples);
    // samples x sequenceSize, and 0 for a negative result.
    virtual int inputSignalConversions(int samples);
    // Searches an interleaved ring buffer of 2 x samples sequences for the
    // first sample, from startSample on, at which input slot position crosses
    // threshold; *crossing is that sample, not reduced by the ring length.
    virtual bool thresholdCrossing(int threshold, bool slopeMode, int slopePoints, bool rising,
                                   int position, int samples, int startSample, short *buffer,
                                   int *crossing);
    // The same on a ring of one block of 2 x samples values per input slot.
    virtual bool thresholdCrossingNonInterleaved(int threshold, bool slopeMode, int slopePoints,
                                                 bool rising, int position, int samples,
                                                 int startSample, short *buffer, int *crossing);

    // ---- timing and helpers ----

    int sequenceLength() const { return sequenceSize; }
    // The microsecond clock, in µs.
    double getCurrentTime() const;
    // Processes pending events for up to 10 ms, then tells whether a key was recorded.
    bool keyPressed();
    // Waits for the clock to reach targetMicroseconds, processing events;
    // false as soon as a key is recorded. A target of 0 or below: true at once.
    bool waitForPreTriggerTime(double targetMicroseconds);
    // Busy-waits until the clock reaches the target and stores that reading in it.
    void waitForTriggerTime(double &targetMicroseconds);
    // Busy-waits for seconds; returns at once when sampleRate is 0.
    void pauseFor(double seconds);

    // Keeps numberOfADCChannels within 0..16 and numberOfDACChannels within
    // 0..4. Every device initialisation calls it after reading its hardware.
    void clampChannelCounts();

    // Where keyPressed and waitForPreTriggerTime read the last key; not owned,
    // null restores the interpreter's busy state.
    void setKeySource(KeySource *source);

    // Volts to counts (clamped to the 16-bit range, NaN gives 0) and back.
    static short voltsToCounts(double volts);
    static double countsToVolts(short counts);

    // ---- fields (every device uses them with the same meaning) ----

    std::int32_t digitizerKind = 0;        // 0 simulated, 88 HEKA/Instrutech, 1320 Digidata, 6251 NI
    std::int32_t digitizerModel = 0;       // model code reported by the device
    std::int32_t fifoSize = 0;             // device buffer size in samples; 0 none
    std::int32_t numberOfADCChannels = 16; // analogue inputs
    std::int32_t numberOfDACChannels = 4;  // analogue outputs
    std::int32_t digitalInputPorts = 1;    // 16-bit digital input words
    std::int32_t digitalOutputPorts = 1;   // 16-bit digital output words
    std::int32_t adcMaxCount = 32767;      // largest ADC count
    std::int32_t dacMaxCount = 32767;      // largest DAC count
    std::int32_t sequenceSize = 1;         // conversions per sequence; 0 when nothing is selected
    std::int32_t inputSequenceSize = 1;    // input slots per sequence
    std::int32_t outputSequenceSize = 1;   // output slots per sequence
    double sampleRate = 10000.0;           // sequences per second, Hz
    double clockTick = 0.1;                // length of one interval tick, µs
    double minimumInterval = 0.1;          // shortest conversion interval, µs
    double maximumInterval = 214748364.8;  // longest conversion interval, µs
    std::uint32_t sampleInterval = 1000;   // conversion interval in ticks
    std::uint32_t sequenceTable[200] = {}; // device sequence entries (devices that need one)
    std::int32_t continuousDelivered = 0;  // stimulus samples sent (simulated) since the continuous start
    std::int32_t continuousAcquired = 0;   // samples read since the continuous start
    std::int32_t stimulusPosition = 0;     // position within the repeating stimulus, in samples
    std::int32_t fifoFree = 0;             // free device buffer during continuous acquisition
    std::int32_t continuousTotal = 0;      // samples to acquire continuously; 0 no limit
    std::int32_t stimulusLength = 0;       // length of the continuous stimulus in samples
    bool externalTrigger = false;          // the current acquisition waits for an external trigger
    bool immediateStart = false;           // the current acquisition was asked to start at once
    bool adcEnabled[64] = {};              // ADC channel is sampled
    bool digitalInputEnabled = false;      // the digital input word is sampled
    bool dacEnabled[16] = {};              // DAC channel is driven
    bool digitalOutputEnabled = false;     // the digital output word is driven
    std::int32_t adcGain[64] = {};         // ADC pre-amplifier gain per channel
    double cellVoltage[16] = {};           // simulated membrane voltage per DAC, mV
    double synapticCurrent[16] = {};       // simulated synaptic current per digital line, pA
    std::int16_t lastOutputBit[16] = {};   // previous value of each digital output line
    double lastUpdateTime = 0.0;           // clock at the previous continuous update, µs

protected:
    // Applies a start time: false (time -2) when a key stopped the wait,
    // otherwise time becomes the start in seconds. leadMicroseconds: how long
    // before the start keys are watched.
    bool waitForStart(double &time, double leadMicroseconds, double &startMicroseconds);

private:
    unsigned int seedFromClock() const;
    int recordedKey() const;

    KeySource *m_keySource = nullptr; // null: the interpreter's busy state
};
