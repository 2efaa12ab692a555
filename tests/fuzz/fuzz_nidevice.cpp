// libFuzzer target: the National Instruments device with the NI-DAQmx Base
// stand-in's answers taken from the input (present devices and their channel
// counts and serials, the call that fails and its code, the error text, the
// counts reads report, readings that are not numbers), driving a search, an
// initialisation, a single sweep, a triggered sweep and continuous updates.
#include "../digitizer/DigitizerFixture.h"
#include "../digitizer/FakeDaqmx.h"

#include "FuzzInput.h"
#include "digitizer/ni/NI_Digitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The sixteen entries match the % 16 where failCall is picked; with fewer the index could pass the
// end, and further ones would not be reached.
const char *const kCalls[] = { "CreateTask", "CreateAIVoltageChan", "CreateAOVoltageChan",
    "CreateDIChan", "CreateDOChan", "CfgSampClkTiming", "CfgDigEdgeStartTrig", "StartTask",
    "StopTask", "ClearTask", "ReadAnalogF64", "WriteAnalogF64", "ReadDigitalU32", "WriteDigitalU32",
    "GetDevSerialNum", "" };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    InstalledClock installed;
    installed.start();
    TestKeys keys;

    FakeDaqmx fake;
    for (auto &device : fake.devices) {
        // Only the lowest bit counts, so every odd byte makes the device present.
        device.present = in.take<uint8_t>(1) & 1;
        device.inputs = in.take<int8_t>(16);
        device.outputs = in.take<int8_t>(2);
        device.serial = in.take<uint32_t>(1);
    }
    // Name, call number and code together describe one failure, set before the device exists so
    // that it can strike as early as the search.
    fake.failCall = kCalls[in.take<uint8_t>(15) % 16];
    fake.failOnCall = in.take<uint8_t>(1);
    fake.failCode = in.take<int32_t>(-1);
    fake.errorText = in.text(3000);
    fake.countBonus = in.take<int16_t>(0);
    fake.nonFiniteReads = in.take<uint8_t>(0) & 1;
    fake.portWord = in.take<uint32_t>(0);

    {
        NI_Digitizer device(FakeDaqmx::api());
        device.setKeySource(&keys);
        device.triggerSearchPasses = 4;
        DigitizerDescription table[20];
        int count = 0;
        device.searchForNIDigitizers(count, table);
        // A count outside this range would mean the search reported more entries than it has
        // devices, or a negative number.
        if (count < 0 || count > NI_Digitizer::kDevices)
            std::abort();
        device.initializeDigitizer(in.take<uint8_t>(0) % 5);
        // The channel arrays below have 16 and 4 elements, so larger counts could lead the device
        // past their ends.
        if (device.numberOfADCChannels > 16 || device.numberOfDACChannels > 4)
            std::abort();
        // Only the first gain comes from the input; the initialiser sets the other fifteen to 0.
        int gains[16] = { in.take<int8_t>(1) };
        device.setADCGain(gains);

        const auto adcs = in.take<uint16_t>(0x0003);
        const auto dacs = in.take<uint8_t>(0x01);
        // The digital arrays stay false throughout, so this target selects analog channels only:
        // 0x0003 turns on inputs 0 and 1.
        bool adc[16] = {}, dac[4] = {}, din[16] = {}, dout[16] = {};
        for (int i = 0; i < 16; ++i)
            adc[i] = (adcs >> i) & 1;
        for (int d = 0; d < 4; ++d)
            dac[d] = (dacs >> d) & 1;
        double rate = in.take<double>(1000.0);
        device.setSampleRateAndChannels(rate, adc, dac, din, dout, -1);

        // The sweep is kept to 0 to 79 samples, and 0 is a case to be handled too.
        const int samples = in.take<uint8_t>(20) % 80;
        std::vector<short> stimulus(std::size_t(device.outputSignalConversions(samples)), 600);
        // The extra element keeps the vector from being empty when there are no conversions, so
        // data() points at real storage.
        std::vector<short> recorded(std::size_t(device.inputSignalConversions(samples)) + 1);
        double time = -2.0;
        device.acquireSingleTrace(samples, time, recorded.data(), stimulus.data());
        time = 0.0;
        device.acquireTriggeredTrace(samples, time, in.take<int8_t>(2), 0, in.take<int16_t>(100),
            in.take<int8_t>(1), recorded.data());

        const int stimulusSamples = in.take<uint8_t>(30);
        // With no stimulus samples the buffer is sized for 1000 instead, so the device is still
        // handed a block of output to work from.
        std::vector<short> cyclic(
            std::size_t(device.outputSignalConversions(stimulusSamples ? stimulusSamples : 1000)));
        time = -2.0;
        device.acquireContinuous(in.take<int16_t>(100), stimulusSamples, time, cyclic.data());
        std::vector<short> chunk(512);
        for (int i = 0; i < 3; ++i) {
            int fresh = 0;
            // The remainder allows requests from 0 to 512, so the largest one exactly fills the
            // chunk.
            device.updateContinuous(
                fresh, chunk.data(), int(in.take<uint16_t>(200) % 513), cyclic.data());
            if (fresh > 512)
                std::abort();
        }
        // The stop comes while cyclic is still alive, since that vector is destroyed before the
        // device.
        device.stopContinuous();
        // Both task handles must be null after the stop, even when the failing call picked above
        // was StopTask or ClearTask.
        if (device.analogInputTask || device.analogOutputTask)
            std::abort();
    }
    installed.stop();
    return 0;
}
