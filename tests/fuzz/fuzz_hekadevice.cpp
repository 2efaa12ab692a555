// libFuzzer target: the HEKA/Instrutech device with every answer of the LIH
// stand-in taken from the input (open results, serial and error texts, board
// information, start and append results, available counts, when the recording
// stops), driving a search, an initialisation, a short sweep, a triggered
// sweep and continuous updates. Waits end through a key after a few polls.
#include "../digitizer/DigitizerFixture.h"
#include "../digitizer/FakeLih.h"

#include "FuzzInput.h"
#include "digitizer/heka/HEKA_Digitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Reports a key once it has been asked a number of times.
class LateKeys : public KeySource
{
public:
    // Number of readings that still answer "no key". The target sets it from the input once,
    // before the device sees the object.
    int readsBeforeKey = 0;
    // Mutable because lastKey() is const yet has to count. Setting it back to 0 arms the delay
    // again for the next wait.
    mutable int reads = 0;
    // The count goes up before the comparison: with readsBeforeKey at 3, the first three readings
    // give 0 and the fourth and later ones give 'q'.
    int lastKey() const override { return ++reads > readsBeforeKey ? 'q' : 0; }
};

bool bit(unsigned mask, int b) { return (mask >> b) & 1u; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    InstalledClock installed;
    installed.start();
    LateKeys keys;
    // The remainder keeps the delay within 0 to 7 readings; at 0 the very first reading already
    // reports the key.
    keys.readsBeforeKey = in.take<uint8_t>(3) % 8;

    FakeLih lih;
    const auto opens = in.take<uint8_t>(0x06);
    // Bit i decides open result i: 0x06 is binary 000110, so entries 1 and 2 are true and the
    // other four false.
    for (int i = 0; i < 6; ++i)
        lih.opens[std::size_t(i)] = bit(opens, i);
    lih.openError = in.take<int32_t>(5);
    lih.serial = in.text(120);
    lih.errorText = in.text(400);
    for (double &value : lih.boardInfo)
        value = in.take<double>(value);
    lih.fifoLength = in.take<int32_t>(lih.fifoLength);
    lih.dacCount = in.take<int32_t>(lih.dacCount);
    lih.adcCount = in.take<int32_t>(lih.adcCount);
    const auto flags = in.take<uint8_t>(0x03);
    lih.startResult = bit(flags, 0);
    lih.appendResult = bit(flags, 1);
    // Bit 2 is inverted, unlike its neighbours: flags of 0x03 give two good results, a trigger
    // that arrives and no overridden count.
    lih.triggerArrives = !bit(flags, 2);
    lih.overrideAvailable = bit(flags, 3);
    lih.samplesPerPoll = in.take<int16_t>(100);
    lih.availableAnswer = in.take<int32_t>(0);
    lih.stopAfter = in.take<int16_t>(-1);

    {
        HEKA_Digitizer device(FakeLih::api());
        device.setKeySource(&keys);
        device.triggerSearchPasses = 4;

        DigitizerDescription table[20];
        int count = 0;
        device.searchForHEKADigitizers(count, table);
        if (count < 0 || count > HEKA_Digitizer::kConfigurations)
            std::abort();
        for (int i = 0; i < count; ++i) {
            // The name must hold a terminating zero inside its own array, or reading it as a C
            // string would run past the end.
            if (!std::memchr(table[i].name, 0, sizeof table[i].name))
                std::abort();
        }
        // The result runs from -1 to 6, so a negative index is tried as well as ones the search
        // may not have filled.
        device.initializeDigitizer(int(in.take<uint8_t>(1) % 8) - 1);
        // These limits match the adc[16] and dac[4] arrays handed to the device below.
        if (device.numberOfADCChannels > 16 || device.numberOfDACChannels > 4)
            std::abort();

        const auto adcs = in.take<uint16_t>(0x0005);
        const auto dacs = in.take<uint8_t>(0x01);
        const auto lines = in.take<uint16_t>(0x0101);
        bool adc[16] = {}, dac[4] = {}, din[16] = {}, dout[16] = {};
        for (int i = 0; i < 16; ++i) {
            adc[i] = bit(adcs, i);
            // The low byte of the mask selects inputs and the high byte outputs, so no line is
            // both: 0x0101 sets din[0] and dout[8].
            din[i] = i < 8 && bit(lines, i);
            dout[i] = i >= 8 && bit(lines, i);
        }
        for (int d = 0; d < 4; ++d)
            dac[d] = bit(dacs, d);
        double rate = in.take<double>(10000.0);
        // The remainder keeps the sign of the byte, giving -17 to 17: -1 stays -1 and -128 becomes
        // -2.
        const int extra = int(in.take<int8_t>(-1)) % 18;
        device.setSampleRateAndChannels(rate, adc, dac, din, dout, extra);

        const int samples = in.take<uint8_t>(20) % 64;
        // The device computes the buffer lengths from the channels chosen just above, so this has
        // to follow setSampleRateAndChannels.
        std::vector<short> stimulus(std::size_t(device.outputSignalConversions(samples)), 1);
        std::vector<short> recorded(std::size_t(device.inputSignalConversions(samples)) + 1);
        double time = -2.0;
        device.acquireSingleTrace(samples, time, recorded.data(), stimulus.data());
        // Without this the keys used up by the first sweep would end the next wait at once.
        keys.reads = 0;
        time = 0.0;
        device.acquireTriggeredTrace(samples, time, in.take<int8_t>(2), in.take<uint8_t>(0) % 4,
            in.take<int16_t>(100), in.take<int8_t>(1), recorded.data());

        const int stimulusSamples = in.take<uint8_t>(30);
        // A stimulus length of 0 still gets a buffer, sized for 1000 samples.
        std::vector<short> cyclic(
            std::size_t(device.outputSignalConversions(stimulusSamples ? stimulusSamples : 1000)));
        keys.reads = 0;
        time = -2.0;
        device.acquireContinuous(in.take<int16_t>(100), stimulusSamples, time, cyclic.data());
        // One request asks for at most 255, so a count above these 256 elements would mean a write
        // past the chunk.
        std::vector<short> chunk(256);
        for (int i = 0; i < 3; ++i) {
            int fresh = 0;
            device.updateContinuous(fresh, chunk.data(), int(in.take<uint8_t>(200)), cyclic.data());
            if (fresh > 256)
                std::abort();
        }
        // The vectors are declared after the device and are destroyed before it, so the
        // acquisition is stopped while cyclic still exists.
        device.stopContinuous();
    }
    installed.stop();
    return 0;
}
