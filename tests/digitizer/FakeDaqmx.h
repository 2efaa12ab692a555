#pragma once
// An in-process stand-in for NI-DAQmx Base: devices Dev1 to Dev4 present or
// absent, tasks with the channels their comma lists name, a loopback from
// analogue output k to analogue input k (volts), the digital port word, an
// injected failure, and a log of every call. The same source builds a small
// shared library that the loader tests open by path; there a default device
// set answers.

#include "digitizer/ni/DaqmxApi.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class FakeDaqmx
{
public:
    FakeDaqmx(); // becomes the answering instance
    ~FakeDaqmx(); // the previous one answers again

    static daqmx::DaqmxApi api();
    static FakeDaqmx &active();

    struct Device
    {
        bool present = false;
        int inputs = 16;
        int outputs = 2;
        std::uint32_t serial = 0;
    };
    struct Task
    {
        std::vector<int> inputs, outputs; // channel numbers
        int device = 0;
        bool digital = false;
        bool started = false;
        double rate = 0.0;
        std::int32_t mode = 0;
        std::uint64_t clockSamples = 0;
        std::string startTrigger;
        std::vector<std::deque<double>> queued; // per output channel
    };

    // ---- what the fake answers ----
    std::array<Device, 4> devices {};
    std::string failCall; // the function (without "DAQmxBase") that fails...
    int failOnCall = 1; // ...on this call of it (counting from 1)
    std::int32_t failCode = -200220;
    std::string errorText
        = "fake DAQmx error"; // copied without terminator when it fills the buffer
    int countBonus = 0; // added to the count each analogue read reports
    std::uint32_t portWord = 0;
    double idleVolts
        = 0.1; // input k reads (k + 1) x idleVolts plus 1 mV per sample when nothing drives it
    bool nonFiniteReads = false;

    // ---- what the fake saw ----
    std::vector<std::string> calls; // "CreateTask", "CreateAOVoltageChan /Dev1/ao0", ...
    std::map<std::uintptr_t, Task> tasks; // live tasks by handle
    std::vector<std::vector<double>> analogWrites; // values of each analogue write
    std::vector<std::uint32_t> digitalWrites;
    int created = 0;

    static double idleValue(const FakeDaqmx &fake, int channel, int index)
    {
        return (channel + 1) * fake.idleVolts + 0.001 * (index % 1000);
    }

    // Entry points.
    std::int32_t createTask(const char *name, daqmx::TaskHandle *task);
    std::int32_t createAIVoltageChan(
        daqmx::TaskHandle task, const char *channels, double minimum, double maximum);
    std::int32_t createAOVoltageChan(
        daqmx::TaskHandle task, const char *channels, double minimum, double maximum);
    std::int32_t createDigitalChan(const char *what, daqmx::TaskHandle task, const char *lines);
    std::int32_t cfgSampClkTiming(
        daqmx::TaskHandle task, double rate, std::int32_t mode, std::uint64_t samples);
    std::int32_t cfgDigEdgeStartTrig(daqmx::TaskHandle task, const char *source);
    std::int32_t taskCall(const char *what, daqmx::TaskHandle task);
    std::int32_t readAnalogF64(daqmx::TaskHandle task, std::int32_t samples, std::uint32_t layout,
        double *buffer, std::uint32_t size, std::int32_t *read);
    std::int32_t writeAnalogF64(daqmx::TaskHandle task, std::int32_t samples,
        std::uint32_t autoStart, const double *buffer, std::int32_t *written);
    std::int32_t readDigitalU32(daqmx::TaskHandle task, std::uint32_t *buffer, std::int32_t *read);
    std::int32_t writeDigitalU32(
        daqmx::TaskHandle task, const std::uint32_t *buffer, std::int32_t *written);
    std::int32_t getDevSerialNum(const char *device, std::uint32_t *serial);
    std::int32_t getExtendedErrorInfo(char *text, std::uint32_t size);

    // Calls whose log entry starts with prefix.
    int count(const std::string &prefix) const;

private:
    // Logs the call; true when it is the one to fail.
    bool fails(const std::string &function, const std::string &detail = std::string());
    Task *find(daqmx::TaskHandle task);
    std::int32_t addChannels(daqmx::TaskHandle task, const char *channels, char kind);

    std::map<std::string, int> m_counts;
    int m_readIndex = 0;
    std::uintptr_t m_nextHandle = 1;
    FakeDaqmx *m_previous = nullptr;
};
