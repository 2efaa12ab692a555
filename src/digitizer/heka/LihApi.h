#pragma once
// The functions of the HEKA/Instrutech LIH library that the HEKA device calls,
// resolved at run time from a library file the user names in the settings.
//
// These types are this program's own assumption about the library's
// interface, written from what the device passes and relies on; they are not
// the vendor's declarations. Results are int (non-zero: true), outputs are
// double* and int*, channel lists int16, block addresses arrays of int16*,
// texts 256-byte char buffers; every function uses the C calling convention.

#include <cstdint>

namespace lih {

inline constexpr int kErrorTextSize = 256;
inline constexpr int kSetupRecordSize = 68;
inline constexpr int kSerialOffset = 32;

extern "C" {
using InitializeInterfaceFn
    = int (*)(char *errorText, int amplifier, int boardType, char *setupRecord, int recordSize);
using GetBoardInfoFn = void (*)(double *secondsPerTick, double *minimumSamplingTime,
    double *maximumSamplingTime, int *fifoLength, int *dacCount, int *adcCount);
using SetInputRangeFn = int (*)(int adcChannel, int rangeCode);
using StartStimAndSampleFn = int (*)(int outputChannels, int inputChannels, int outputSamples,
    int inputSamples, std::uint16_t flags, std::int16_t *outputList, std::int16_t *inputList,
    double *sampleInterval, std::int16_t **outputBlocks, void *reserved, std::uint8_t *flagByte,
    bool first, bool second);
using AvailableStimAndSampleFn = int (*)(std::uint8_t *running);
using ReadStimAndSampleFn = void (*)(int samples, bool single, std::int16_t **inputBlocks);
using AppendToFIFOFn = int (*)(int samples, bool last, std::int16_t **outputBlocks);
using HaltFn = void (*)();
using SetDacFn = void (*)(int dacChannel, int counts);
using SetDigitalFn = void (*)(std::int16_t word);
using ReadAdcFn = int (*)(int adcChannel);
using ReadDigitalFn = int (*)();
using GetErrorTextFn = void (*)(char *text);
using ShutdownFn = void (*)();
}

// The table of the library's functions.
struct LihApi
{
    InitializeInterfaceFn initializeInterface = nullptr;
    GetBoardInfoFn getBoardInfo = nullptr;
    SetInputRangeFn setInputRange = nullptr;
    StartStimAndSampleFn startStimAndSample = nullptr;
    AvailableStimAndSampleFn availableStimAndSample = nullptr;
    ReadStimAndSampleFn readStimAndSample = nullptr;
    AppendToFIFOFn appendToFIFO = nullptr;
    HaltFn halt = nullptr;
    SetDacFn setDac = nullptr;
    SetDigitalFn setDigital = nullptr;
    ReadAdcFn readAdc = nullptr;
    ReadDigitalFn readDigital = nullptr;
    GetErrorTextFn getErrorText = nullptr;
    ShutdownFn shutdown = nullptr;
};

} // namespace lih
