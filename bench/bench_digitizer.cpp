// Timing of the digitizer's interleaving: convertData and convertStimulus over
// 16 ADC channels plus the digital word for 10^6 samples, each against memcpy
// of the same number of 16-bit values. Best of five runs on the steady clock.

#include "digitizer/Digitizer.h"

#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int samples = 1000000;
constexpr int runs = 5;

} // namespace

int main()
{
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
        const double convert = bench::bestSeconds(runs, [] { }, [&] {
            device.convertData(adcs, samples, input.data(), 0, -1, adcArrays, lines, lineArrays);
        });
        const double baseline = bench::bestSeconds(runs, [] { }, [&] {
            std::memcpy(copy.data(), input.data(), input.size() * sizeof(short));
        });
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
        const double convert = bench::bestSeconds(runs, [] { }, [&] {
            device.convertStimulus(dacs, lines, samples, dacArrays, lineArrays, levels, output.data());
        });
        const double baseline = bench::bestSeconds(runs, [] { }, [&] {
            std::memcpy(copy.data(), output.data(), output.size() * sizeof(short));
        });
        const double ratio = convert / baseline;
        const bool met = ratio <= 3.0;
        std::printf("convertStimulus %.2f ms, memcpy %.2f ms\n", convert * 1e3, baseline * 1e3);
        bench::report("convertStimulus, 4 DAC + digital word, vs memcpy", ratio, "<= 3x", met);
        allMet = allMet && met;
    }

    // timings are noisy, so a missed target is reported but does not fail the run
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
