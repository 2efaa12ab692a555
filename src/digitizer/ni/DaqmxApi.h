#pragma once
// The functions of the NI-DAQmx Base library that the National Instruments
// device calls, resolved at run time from a library file the user names in
// the settings.
//
// These types are this program's own assumption about the library's
// interface, written from what the device passes and relies on; they are not
// the vendor's declarations. Task handles are pointer-sized opaque values,
// results and counts are 32-bit (samples per channel of the sample clock
// 64-bit), buffers double* and uint32*, names const char*; every function
// uses the C calling convention.

#include <cstdint>

namespace daqmx {

using TaskHandle = void *;

inline constexpr std::int32_t kDifferential = 10106;
inline constexpr std::int32_t kVolts = 10348;
inline constexpr std::int32_t kRising = 10280;
inline constexpr std::int32_t kFiniteSamples = 10178;
inline constexpr std::int32_t kContinuousSamples = 10123;
inline constexpr std::int32_t kOneChannelForAllLines = 1;
inline constexpr std::uint32_t kGroupByChannel = 0;
inline constexpr std::uint32_t kGroupByScan = 1;
inline constexpr int kErrorTextSize = 2048;

extern "C" {
using CreateTaskFn = std::int32_t (*)(const char *name, TaskHandle *task);
using CreateAIVoltageChanFn = std::int32_t (*)(TaskHandle task, const char *channels,
    const char *nameToAssign, std::int32_t terminal, double minimum, double maximum,
    std::int32_t units, const char *customScale);
using CreateAOVoltageChanFn
    = std::int32_t (*)(TaskHandle task, const char *channels, const char *nameToAssign,
        double minimum, double maximum, std::int32_t units, const char *customScale);
using CreateDigitalChanFn = std::int32_t (*)(
    TaskHandle task, const char *lines, const char *nameToAssign, std::int32_t grouping);
using CfgSampClkTimingFn = std::int32_t (*)(TaskHandle task, const char *source, double rate,
    std::int32_t edge, std::int32_t sampleMode, std::uint64_t samplesPerChannel);
using CfgDigEdgeStartTrigFn
    = std::int32_t (*)(TaskHandle task, const char *source, std::int32_t edge);
using TaskFn = std::int32_t (*)(TaskHandle task);
using ReadAnalogF64Fn = std::int32_t (*)(TaskHandle task, std::int32_t samplesPerChannel,
    double timeout, std::uint32_t layout, double *buffer, std::uint32_t bufferSize,
    std::int32_t *samplesRead, void *reserved);
using WriteAnalogF64Fn = std::int32_t (*)(TaskHandle task, std::int32_t samplesPerChannel,
    std::uint32_t autoStart, double timeout, std::uint32_t layout, const double *buffer,
    std::int32_t *samplesWritten, void *reserved);
using ReadDigitalU32Fn = std::int32_t (*)(TaskHandle task, std::int32_t samplesPerChannel,
    double timeout, std::uint32_t layout, std::uint32_t *buffer, std::uint32_t bufferSize,
    std::int32_t *samplesRead, void *reserved);
using WriteDigitalU32Fn = std::int32_t (*)(TaskHandle task, std::int32_t samplesPerChannel,
    std::uint32_t autoStart, double timeout, std::uint32_t layout, const std::uint32_t *buffer,
    std::int32_t *samplesWritten, void *reserved);
using GetDevSerialNumFn = std::int32_t (*)(const char *device, std::uint32_t *serial);
using GetExtendedErrorInfoFn = std::int32_t (*)(char *text, std::uint32_t size);
}

// The table of the library's functions.
struct DaqmxApi
{
    CreateTaskFn createTask = nullptr;
    CreateAIVoltageChanFn createAIVoltageChan = nullptr;
    CreateAOVoltageChanFn createAOVoltageChan = nullptr;
    CreateDigitalChanFn createDIChan = nullptr;
    CreateDigitalChanFn createDOChan = nullptr;
    CfgSampClkTimingFn cfgSampClkTiming = nullptr;
    CfgDigEdgeStartTrigFn cfgDigEdgeStartTrig = nullptr;
    TaskFn startTask = nullptr;
    TaskFn stopTask = nullptr;
    TaskFn clearTask = nullptr;
    ReadAnalogF64Fn readAnalogF64 = nullptr;
    WriteAnalogF64Fn writeAnalogF64 = nullptr;
    ReadDigitalU32Fn readDigitalU32 = nullptr;
    WriteDigitalU32Fn writeDigitalU32 = nullptr;
    GetDevSerialNumFn getDevSerialNum = nullptr;
    GetExtendedErrorInfoFn getExtendedErrorInfo = nullptr;
};

} // namespace daqmx
