// The simulated device: a recording cell per DAC behind a 10 MΩ series
// resistance (500 MΩ membrane), transmitter release on the digital lines, and
// a digital input that reads the outputs back.

#include "digitizer/Digitizer.h"

#include "digitizer/Counts.h"
#include "numerics/RandomNumbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCells = Digitizer::kMaxDACChannels;
constexpr int kLines = Digitizer::kDigitalLines;
// Millivolts over megohms give nanoamperes, hence the factor 1000 wherever a current is worked out
// in pA.
constexpr double kSeriesResistance = 10.0;    // MΩ
constexpr double kMembraneResistance = 500.0; // MΩ
// At this scale the model's limit of 32000 counts stands for 200 mV.
constexpr double kCommandScale = 160.0;       // counts per mV on the output and the input
// 1.6 counts per pA, so 32000 counts stand for 20000 pA.
constexpr double kCurrentScale = 32000.0 / 20000.0; // counts per pA
constexpr double kModelLimit = 32000.0;       // largest count the model writes for a signal
constexpr double kReleaseDecay = 2.0;         // ms
// With 60 sites a pulse releases 18 vesicles on average, about -360 pA.
constexpr double kReleaseProbability = 0.3;
constexpr int kReleaseSites = 60;
constexpr double kQuantum = -20.0;            // pA per released vesicle

// Which slots the model reads and writes, decided once per sweep from the
// selection; a slot beyond sequenceSize is never touched.
struct ModelPlan
{
    std::int64_t seq = 0;            // values per sequence
    bool driven[kCells] = {};        // cell p has an enabled DAC
    int dacSlot[kCells] = {};        // its output slot
    bool digitalOut = false;         // the digital output word is driven
    int wordSlot = 0;                // its output slot
    int adcChannel[Digitizer::kMaxADCChannels] = {}; // recorded channels in slot order
    int adcCount = 0;
    int digitalInSlot = -1;          // input slot of the read-back word; -1 none
    double dt = 0.0;                 // model step, ms
    double capacitance = 0.0;        // Cm, pF
};

double capacitanceFor(double dtMicroseconds)
{
    // The capacitance grows with the step to keep the Euler update in runModel() stable. The two
    // resistances in parallel are about 9.8 MΩ, so 30 pF gives a time constant of about 294 µs,
    // and a step of 100 µs is a third of it. The next two limits keep that same ratio.
    if (dtMicroseconds <= 100.0)
        return 30.0;
    if (dtMicroseconds <= 1000.0)
        return 300.0;
    if (dtMicroseconds <= 10000.0)
        return 3000.0;
    return 30000.0;
}

ModelPlan makePlan(const Digitizer &device)
{
    ModelPlan plan;
    plan.seq = std::max(device.sequenceSize, 0);
    const int dacCount = std::clamp(device.numberOfDACChannels, 0, kCells);
    // Only enabled DACs take a slot, in channel order. With DACs 0 and 2 enabled their slots are 0
    // and 1, and the digital word gets slot 2.
    int slot = 0;
    for (int d = 0; d < dacCount; ++d) {
        if (device.dacEnabled[d] && slot < plan.seq) {
            plan.driven[d] = true;
            plan.dacSlot[d] = slot++;
        }
    }
    if (device.digitalOutputEnabled && slot < plan.seq) {
        plan.digitalOut = true;
        plan.wordSlot = slot;
    }
    const int adcCount = std::clamp(device.numberOfADCChannels, 0, Digitizer::kMaxADCChannels);
    for (int i = 0; i < adcCount && plan.adcCount < plan.seq; ++i) {
        if (device.adcEnabled[i])
            plan.adcChannel[plan.adcCount++] = i;
    }
    // The read-back word follows the recorded channels, and is left out when they already fill the
    // sequence.
    if (device.digitalInputEnabled && plan.adcCount < plan.seq)
        plan.digitalInSlot = plan.adcCount;
    const double dtMicroseconds = device.sampleInterval * device.clockTick;
    plan.dt = dtMicroseconds / 1000.0;
    plan.capacitance = capacitanceFor(dtMicroseconds);
    return plan;
}

// The command of a DAC value, in whole mV.
int commandOf(short value) { return value / static_cast<int>(kCommandScale); }

double steadyVoltage(short value)
{
    // The divider passes 500/510 of the command: 16000 counts are 100 mV and settle at about 98
    // mV.
    return commandOf(value) * kMembraneResistance / (kMembraneResistance + kSeriesResistance);
}

// The model state: per cell, per line, and each line's previous value.
struct CellState
{
    // Points at storage the caller owns: local arrays for a single trace, the device's own members
    // for continuous recording, where the state must outlive the call.
    double *voltage;
    double *synaptic;
    std::int16_t *lastBit;
};

// Sets the state from the first stimulus sample (the divider's steady state;
// a line already high releases nothing).
void startState(const ModelPlan &plan, const short *firstSample, CellState state)
{
    std::fill_n(state.voltage, kCells, 0.0);
    std::fill_n(state.synaptic, kLines, 0.0);
    std::fill_n(state.lastBit, kLines, std::int16_t(0));
    for (int d = 0; d < kCells; ++d) {
        // Starting at the settled voltage avoids a charging transient at the first sample.
        if (plan.driven[d])
            state.voltage[d] = steadyVoltage(firstSample[plan.dacSlot[d]]);
    }
    if (plan.digitalOut) {
        const auto word = static_cast<unsigned short>(firstSample[plan.wordSlot]);
        for (int b = 0; b < kLines; ++b)
            state.lastBit[b] = std::int16_t((word >> b) & 1u);
    }
}

// Runs count samples: stimulus and data advance by one sequence per sample.
void runModel(const ModelPlan &plan, std::int64_t count, const short *stimulus, short *data,
              CellState state, unsigned int *seed)
{
    // Factor per model step: 0.1 ms gives exp(-0.05), about 0.95.
    const double decay = std::exp(-plan.dt / kReleaseDecay);
    for (std::int64_t k = 0; k < count; ++k) {
        const short *out = stimulus + k * plan.seq;
        short *in = data + k * plan.seq;

        double current[kCells] = {};
        int command[kCells] = {};
        for (int d = 0; d < kCells; ++d) {
            if (!plan.driven[d])
                continue;
            double &v = state.voltage[d];
            // commandOf() divides integers and so drops the fraction: 1599 counts give 9 mV, and
            // -159 give 0.
            command[d] = commandOf(out[plan.dacSlot[d]]);
            // Taken from the voltage before this step's update. A command of 10 mV on a cell at 0
            // gives 1000 pA, which falls to about 20 pA once the cell has charged.
            current[d] = (command[d] - v) * 1000.0 / kSeriesResistance;
            // One Euler step: the current through the series resistance less the membrane leak,
            // where pA times ms over pF is mV. With 1000 pA, 0.1 ms and 30 pF the first step adds
            // 3.3 mV.
            v += plan.dt * (current[d] - v * 1000.0 / kMembraneResistance) / plan.capacitance;
        }

        unsigned word = 0;
        if (plan.digitalOut) {
            word = static_cast<unsigned short>(out[plan.wordSlot]);
            for (int b = 0; b < kLines; ++b) {
                const auto bit = std::int16_t((word >> b) & 1u);
                // Decays before the release is added, so a new release appears at full size in its
                // own sample.
                state.synaptic[b] *= decay;
                // Only a rise from 0 to 1 releases; a line held high does so once and must go low
                // before it can again.
                if (state.lastBit[b] == 0 && bit == 1)
                    state.synaptic[b] += kQuantum * randomBinomial(kReleaseProbability, kReleaseSites, seed);
                state.lastBit[b] = bit;
            }
        }

        // Channels go in pairs, so channels 4 and 5 both belong to cell 2: the even one records
        // current, the odd one the command.
        for (int a = 0; a < plan.adcCount; ++a) {
            const int i = plan.adcChannel[a];
            const int p = i / 2;
            const bool cellDriven = p < kCells && plan.driven[p];
            const double g = randomGaussian(seed);
            double value = 0.0;
            if (i % 2 == 0) {
                if (cellDriven || plan.digitalOut) {
                    // Line p acts on cell p, and its current is recorded even when that cell has
                    // no enabled DAC. The noise of 5 pA is 8 counts.
                    const double cellCurrent = (cellDriven ? current[p] : 0.0) + state.synaptic[p];
                    value = digitizer::limitAndRound((cellCurrent + 5.0 * g) * kCurrentScale,
                                                     -kModelLimit, kModelLimit);
                } else {
                    value = std::round(25.0 * g);
                }
            } else if (cellDriven) {
                // Reads back the command in whole mV, not the membrane voltage, with 0.05 mV of
                // noise, again 8 counts.
                value = digitizer::limitAndRound((command[p] + 0.05 * g) * kCommandScale,
                                                 -kModelLimit, kModelLimit);
            } else {
                value = std::round(15.0 * g);
            }
            in[a] = digitizer::toCount(value);
        }
        // Zero when the digital output is not driven, since word was never set.
        if (plan.digitalInSlot >= 0)
            in[plan.digitalInSlot] = static_cast<short>(word);
    }
}

std::int32_t saturatingAdd(std::int32_t a, std::int64_t b)
{
    // Added in 64 bits and then clamped, so a long recording stops its counters at INT32_MAX
    // instead of wrapping to negative.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(a) + b, INT32_MIN, INT32_MAX));
}

} // namespace

void Digitizer::acquireSingleTrace(int samples, double &time, short *data, short *stimulus)
{
    externalTrigger = time == -1.0;
    double start = 0.0;
    // When the start does not come about, data is left untouched.
    if (!waitForStart(time, 500000.0, start))
        return;
    const ModelPlan plan = makePlan(*this);
    const double duration = sampleInterval * clockTick * double(samples) * double(plan.seq);
    unsigned int seed = seedFromClock();

    if (samples > 0 && plan.seq > 0) {
        // Local state, so a single trace does not disturb the members that continuous recording
        // uses.
        double voltage[kCells];
        double synaptic[kLines];
        std::int16_t lastBit[kLines];
        const CellState state {voltage, synaptic, lastBit};
        startState(plan, stimulus, state);
        runModel(plan, samples, stimulus, data, state, &seed);
    }
    // The whole trace is computed at once; this wait makes the call last as long as the sweep
    // would.
    double end = start + duration;
    waitForTriggerTime(end);
}

void Digitizer::acquireTriggeredTrace(int samples, double &time, int preTriggerSamples,
                                      int /*triggerPosition*/, int /*threshold*/,
                                      int /*slopePoints*/, short *data)
{
    externalTrigger = false;
    time = -3.0;
    const double start = getCurrentTime();
    const std::int64_t seq = std::max(sequenceSize, 0);
    double end = start + sampleInterval * clockTick * double(samples) * double(seq);
    unsigned int seed = seedFromClock();

    if (samples > 0 && seq > 0) {
        const std::int64_t total = std::int64_t(samples) * seq;
        // Counted in values across all slots, and clamped so that the baseline cannot run past the
        // trace.
        const std::int64_t before = std::int64_t(std::clamp(preTriggerSamples, 0, samples)) * seq;
        for (std::int64_t v = 0; v < before; ++v)
            data[v] = digitizer::toCount(5.0 * randomGaussian(&seed));
        // The event averages 18 vesicles at 5 counts, or 90 counts.
        double amplitude = 5.0 * randomBinomial(kReleaseProbability, kReleaseSites, &seed);
        double y = 0.0;
        for (std::int64_t v = before; v < total; ++v) {
            // Writes the y of the previous pass, so the first value after the baseline is 0 and
            // the event starts one value later. The amplitude loses 1% per value, not per
            // sequence, which leaves about 37% after 100 values.
            data[v] = digitizer::toCount(y);
            y = 5.0 * randomGaussian(&seed) + amplitude;
            amplitude -= amplitude / 100.0;
        }
    }
    waitForTriggerTime(end);
    // From microseconds to seconds, replacing the -3 that stood there during the sweep.
    time = start / 1e6;
}

void Digitizer::acquireContinuous(int totalSamples, int stimulusSamples, double &time,
                                  short *stimulus)
{
    externalTrigger = time == -1.0;
    double start = 0.0;
    if (!waitForStart(time, 500000.0, start))
        return;
    // Zero means no end: updateContinuous() applies the limit only to a non-zero total.
    continuousTotal = std::max(totalSamples, 0);
    stimulusLength = stimulusSamples > 0 ? stimulusSamples : 1000;
    const ModelPlan plan = makePlan(*this);
    const CellState state {cellVoltage, synapticCurrent, lastOutputBit};
    // Only prepares the members; the samples come from updateContinuous(), which carries this
    // state on from call to call.
    startState(plan, stimulus, state);
    lastUpdateTime = getCurrentTime();
    continuousDelivered = 0;
    continuousAcquired = 0;
    stimulusPosition = 0;
    fifoFree = 0;
}

void Digitizer::updateContinuous(int &newSamples, short *data, int capacity, short *stimulus)
{
    newSamples = -1;
    const ModelPlan plan = makePlan(*this);
    if (plan.seq < 1)
        return;

    // At least ten sequences' worth of conversions, so a tight polling loop gets useful chunks.
    const double conversionPeriod = sampleInterval * clockTick;
    const std::int64_t fewest = 10 * plan.seq;
    std::int64_t elapsed = 0;
    do {
        // Counts single conversions, not sequences, since the last update; the loop spins until
        // there are enough.
        elapsed = digitizer::limitAndRound((getCurrentTime() - lastUpdateTime) / conversionPeriod,
                                           0.0, double(INT32_MAX));
    } while (elapsed < fewest);
    // The next call counts from here, so conversions cut off by the capacity below are not made up
    // later.
    lastUpdateTime = getCurrentTime();

    // Capacity is in values, count in whole sequences: capacity 1000, 1203 elapsed conversions and
    // 4 values per sequence give 250.
    std::int64_t count = std::max<std::int64_t>(0, std::min<std::int64_t>(capacity, elapsed)) / plan.seq;
    // Shortens the last chunk: with a total of 1000 and 900 acquired, 250 becomes 100.
    if (continuousTotal != 0 && continuousAcquired + count > continuousTotal)
        count = std::max<std::int64_t>(0, std::int64_t(continuousTotal) - continuousAcquired);
    // Stops at the end of the stimulus so runModel() never reads past it; the next call goes on
    // from its start.
    count = std::min<std::int64_t>(count, std::max(0, stimulusLength - stimulusPosition));

    unsigned int seed = seedFromClock();
    randomGaussian(&seed);
    const CellState state {cellVoltage, synapticCurrent, lastOutputBit};
    runModel(plan, count, stimulus + std::int64_t(stimulusPosition) * plan.seq, data, state, &seed);

    stimulusPosition += int(count);
    if (stimulusPosition >= stimulusLength)
        stimulusPosition = 0;
    continuousDelivered = saturatingAdd(continuousDelivered, count);
    continuousAcquired = saturatingAdd(continuousAcquired, count);

    newSamples = int(count);
    // The call that delivers the last samples still reports their number, and the one after it
    // reports -1. An empty chunk with samples still to come reports 0.
    if (count == 0 && !(continuousTotal > continuousAcquired))
        newSamples = -1;
}
