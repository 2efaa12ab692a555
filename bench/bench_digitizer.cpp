// Timing of the digitizer's interleaving: convertData and convertStimulus over
// 16 ADC channels plus the digital word for 10^6 samples, each against memcpy
// of the same number of 16-bit values. The two are timed in alternation, so that
// a busy machine slows both alike, and the best of several runs is kept.

#include "digitizer/Digitizer.h"

#include "BenchTiming.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int samples = 1000000;
constexpr int runs = 15;

struct Best
{
    double work = 1e300;
    double baseline = 1e300;
};

// Seconds of this thread's processor time taken by work(): time spent waiting
// for the processor on a loaded machine does not count.
double cpuSeconds(const std::function<void()> &work)
{
    timespec start {}, stop {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &stop);
    return double(stop.tv_sec - start.tv_sec) + 1e-9 * double(stop.tv_nsec - start.tv_nsec);
}

Best bestOfAlternating(const std::function<void()> &work, const std::function<void()> &baseline)
{
    Best best;
    for (int run = 0; run < runs; ++run) {
        best.work = std::min(best.work, cpuSeconds(work));
        best.baseline = std::min(best.baseline, cpuSeconds(baseline));
    }
    return best;
}

} // namespace

int main()
{
    bench::keepSettingsApart();
    bench::timed("one convertData or convertStimulus call over 10^6 samples, in this thread's processor time;\n"
                 "its baseline one memcpy of as many 16-bit values");
    bool allMet = true;

    Digitizer device;
    bool adcs[16], dacs[4], lines[16];
    std::fill(std::begin(adcs), std::end(adcs), true);
    std::fill(std::begin(dacs), std::end(dacs), true);
    std::fill(std::begin(lines), std::end(lines), true);
    double rate = 10000.0;
    device.setSampleRateAndChannels(rate, adcs, dacs, lines, lines, -1);
    const int seq = device.sequenceSize; // 17

    // convertData: one interleaved buffer into 16 channel arrays and 16 line arrays
    {
        std::vector<short> input(device.inputSignalConversions(samples));
        for (size_t v = 0; v < input.size(); ++v)
            input[v] = short(v * 31);
        std::vector<std::vector<short>> channels(16, std::vector<short>(samples));
        std::vector<std::vector<short>> bits(16, std::vector<short>(samples));
        short *adcArrays[16], *lineArrays[16];
        for (int i = 0; i < 16; ++i) {
            adcArrays[i] = channels[i].data();
            lineArrays[i] = bits[i].data();
        }
        std::vector<short> copy(input.size());
        const Best best = bestOfAlternating(
            [&] { device.convertData(adcs, samples, input.data(), 0, -1, adcArrays, lines, lineArrays); },
            [&] { std::memcpy(copy.data(), input.data(), input.size() * sizeof(short)); });
        // Every channel was given samples: the arrays started as zeros.
        bench::require(std::all_of(channels.begin(), channels.end(),
                                   [](const std::vector<short> &c) { return std::any_of(c.begin(), c.end(), [](short v) { return v != 0; }); }),
                       "convertData filled every ADC channel");
        const double convert = best.work;
        const double baseline = best.baseline;
        const double ratio = convert / baseline;
        const bool met = ratio <= 3.0;
        std::printf("sequence of %d values, 10^6 samples; convertData %.2f ms, memcpy %.2f ms\n", seq,
                    convert * 1e3, baseline * 1e3);
        bench::report("convertData, 16 ADC + digital word, vs memcpy", ratio, "<= 3x", met);
        allMet = allMet && met;
    }

    // convertStimulus: 4 DACs and 16 lines into one output buffer
    {
        std::vector<std::vector<short>> waves(4, std::vector<short>(samples));
        std::vector<std::vector<short>> bits(16, std::vector<short>(samples));
        short *dacArrays[4], *lineArrays[16];
        for (int d = 0; d < 4; ++d) {
            for (int k = 0; k < samples; ++k)
                waves[d][k] = short(k * (d + 1));
            dacArrays[d] = waves[d].data();
        }
        for (int b = 0; b < 16; ++b) {
            for (int k = 0; k < samples; ++k)
                bits[b][k] = short((k >> b) & 1);
            lineArrays[b] = bits[b].data();
        }
        short levels[16] = {};
        std::vector<short> output(device.outputSignalConversions(samples));
        std::vector<short> copy(output.size());
        const Best best = bestOfAlternating(
            [&] { device.convertStimulus(dacs, lines, samples, dacArrays, lineArrays, levels, output.data()); },
            [&] { std::memcpy(copy.data(), output.data(), output.size() * sizeof(short)); });
        bench::require(std::any_of(output.begin(), output.end(), [](short v) { return v != 0; })
                           && std::equal(copy.begin(), copy.end(), output.begin()),
                       "convertStimulus filled the output buffer");
        const double convert = best.work;
        const double baseline = best.baseline;
        const double ratio = convert / baseline;
        const bool met = ratio <= 3.0;
        std::printf("convertStimulus %.2f ms, memcpy %.2f ms\n", convert * 1e3, baseline * 1e3);
        bench::report("convertStimulus, 4 DAC + digital word, vs memcpy", ratio, "<= 3x", met);
        allMet = allMet && met;
    }

    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return bench::exitStatus();
}
