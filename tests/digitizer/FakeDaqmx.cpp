/*
 * Answers the DAQmx Base C functions in memory, so that code written for the driver runs without a
 * device. The exported functions forward to whichever instance active() returns at that moment and
 * drop the arguments the fake has no use for. Task calls first go through fails(), which logs them
 * and may inject an error, and then look the task up by its handle. Analogue writes fill one queue
 * per output, and a read on another task of the same device drains the queue whose channel number
 * matches its input. A task therefore has to be created and given channels before it can be read
 * or written.
 */
#include "FakeDaqmx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#if defined(__GNUC__)
// Keeps the C functions visible to a loader that looks them up by name, even when the library is
// built with hidden visibility.
#define FAKE_DAQMX_EXPORT __attribute__((visibility("default")))
#else
#define FAKE_DAQMX_EXPORT
#endif

using daqmx::TaskHandle;

namespace {
// Top of a stack of living instances linked through m_previous; null when a test has made none.
FakeDaqmx *g_current = nullptr;
// Answers a name that does not parse, an absent device or a channel beyond the device's count.
constexpr std::int32_t kUnknownChannel = -200170;
constexpr std::int32_t kBadTask = -200088;
} // namespace

FakeDaqmx::FakeDaqmx()
    : m_previous(g_current)
{
    // Instances must be destroyed in the reverse order of their creation, since the destructor
    // puts back the pointer saved here.
    g_current = this;
}

FakeDaqmx::~FakeDaqmx() { g_current = m_previous; }

FakeDaqmx &FakeDaqmx::active()
{
    if (g_current)
        return *g_current;
    // Built at the first call that finds no instance, which is how the separately loaded library
    // gets its devices.
    static FakeDaqmx standing = [] {
        FakeDaqmx fake;
        // The constructor has just made the local object current. Clearing the pointer ensures
        // that it cannot outlive that object; the standing instance is reached through the static
        // instead.
        g_current = nullptr;
        // Index 0 is Dev1 and index 2 is Dev3; Dev2 and Dev4 keep the default and stay absent.
        fake.devices[0] = { true, 16, 2, 12345 };
        fake.devices[2] = { true, 8, 2, 777 };
        return fake;
    }();
    return standing;
}

bool FakeDaqmx::fails(const std::string &function, const std::string &detail)
{
    // Logged before the outcome is decided, so a call that is made to fail still shows up in the
    // log.
    calls.push_back(detail.empty() ? function : function + " " + detail);
    // Counted by function name without the detail, from the creation of the instance. With
    // failCall "StartTask" and failOnCall 2, the first start succeeds, the second fails and the
    // third succeeds again.
    const int n = ++m_counts[function];
    return function == failCall && n == failOnCall;
}

int FakeDaqmx::count(const std::string &prefix) const
{
    // A prefix may stop at the function name or reach into the detail: "CreateAOVoltageChan /Dev1"
    // leaves out channels created on Dev3.
    return int(std::count_if(calls.begin(), calls.end(),
        [&](const std::string &c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

FakeDaqmx::Task *FakeDaqmx::find(TaskHandle task)
{
    // The handle is a number dressed up as a pointer and is never dereferenced. Null becomes key
    // 0, which is not found because handles start at 1.
    const auto at = tasks.find(reinterpret_cast<std::uintptr_t>(task));
    return at == tasks.end() ? nullptr : &at->second;
}

std::int32_t FakeDaqmx::createTask(const char *, TaskHandle *task)
{
    if (fails("CreateTask"))
        return failCode;
    // Numbers are not reused, so a handle that was cleared keeps answering kBadTask instead of
    // reaching a newer task.
    const std::uintptr_t handle = m_nextHandle++;
    tasks[handle] = Task {};
    *task = reinterpret_cast<TaskHandle>(handle);
    ++created;
    return 0;
}

// Parses a comma list such as "/Dev1/ai0, /Dev1/ai1". The task is changed only after the whole
// list has passed, so one bad name leaves it as it was.
std::int32_t FakeDaqmx::addChannels(TaskHandle task, const char *channels, char kind)
{
    Task *t = find(task);
    if (!t)
        return kBadTask;
    std::stringstream list(channels);
    std::string name;
    std::vector<int> added;
    int device = 0;
    while (std::getline(list, name, ',')) {
        // For a name made only of blanks this erases everything; the next line then computes npos
        // + 1 = 0 and erases from 0, which is harmless on an empty string.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.empty())
            continue;
        int d = 0, c = 0;
        char k = 0;
        char rest = 0;
        // The fourth conversion exists to catch trailing text: "/Dev1/ai3" converts three fields
        // and passes, while "/Dev1/ai0:3" converts four and is refused.
        if (std::sscanf(name.c_str(), "/Dev%d/a%c%d%c", &d, &k, &c, &rest) != 3 || k != kind
            || d < 1 || d > 4)
            return kUnknownChannel;
        const Device &dev = devices[std::size_t(d - 1)];
        // With 16 inputs, ai15 is the last one accepted.
        if (!dev.present || c < 0 || c >= (kind == 'i' ? dev.inputs : dev.outputs))
            return kUnknownChannel;
        device = d;
        added.push_back(c);
    }
    if (added.empty())
        return kUnknownChannel;
    t->device = device;
    std::vector<int> &into = kind == 'i' ? t->inputs : t->outputs;
    into.insert(into.end(), added.begin(), added.end());
    // Queues are matched to outputs by position in the list, not by channel number, so both
    // vectors must keep the same length.
    if (kind == 'o')
        t->queued.resize(t->outputs.size());
    return 0;
}

std::int32_t FakeDaqmx::createAIVoltageChan(TaskHandle task, const char *channels, double, double)
{
    if (fails("CreateAIVoltageChan", channels))
        return failCode;
    return addChannels(task, channels, 'i');
}

std::int32_t FakeDaqmx::createAOVoltageChan(TaskHandle task, const char *channels, double, double)
{
    if (fails("CreateAOVoltageChan", channels))
        return failCode;
    return addChannels(task, channels, 'o');
}

// The caller's what is the name that gets logged and that failCall is compared with; input and
// output lines are otherwise treated alike.
std::int32_t FakeDaqmx::createDigitalChan(const char *what, TaskHandle task, const char *lines)
{
    if (fails(what, lines))
        return failCode;
    Task *t = find(task);
    int d = 0, port = -1;
    // Only the device and port are parsed, so "/Dev1/port0/line0:7" passes as well. The range test
    // on d has to come before devices is indexed.
    if (!t || std::sscanf(lines, "/Dev%d/port%d", &d, &port) != 2 || d < 1 || d > 4
        || !devices[std::size_t(d - 1)].present || port != 0)
        return kUnknownChannel;
    t->device = d;
    t->digital = true;
    return 0;
}

std::int32_t FakeDaqmx::cfgSampClkTiming(
    TaskHandle task, double rate, std::int32_t mode, std::uint64_t samples)
{
    if (fails("CfgSampClkTiming"))
        return failCode;
    Task *t = find(task);
    if (!t)
        return kBadTask;
    // Kept for tests to inspect through tasks; reads return at once whatever the rate.
    t->rate = rate;
    t->mode = mode;
    t->clockSamples = samples;
    return 0;
}

std::int32_t FakeDaqmx::cfgDigEdgeStartTrig(TaskHandle task, const char *source)
{
    if (fails("CfgDigEdgeStartTrig", source))
        return failCode;
    Task *t = find(task);
    if (!t)
        return kBadTask;
    // Recorded only; a read does not wait for the trigger.
    t->startTrigger = source;
    return 0;
}

std::int32_t FakeDaqmx::taskCall(const char *what, TaskHandle task)
{
    if (fails(what))
        return failCode;
    Task *t = find(task);
    if (!t)
        return kBadTask;
    // The name selects the effect as well as the log entry, so it must match these spellings
    // exactly; another name is logged and succeeds without effect.
    if (std::strcmp(what, "StartTask") == 0)
        t->started = true;
    else if (std::strcmp(what, "StopTask") == 0)
        t->started = false;
    else if (std::strcmp(what, "ClearTask") == 0)
        tasks.erase(reinterpret_cast<std::uintptr_t>(task));
    return 0;
}

std::int32_t FakeDaqmx::readAnalogF64(TaskHandle task, std::int32_t samples, std::uint32_t layout,
    double *buffer, std::uint32_t size, std::int32_t *read)
{
    if (fails("ReadAnalogF64", std::to_string(samples)))
        return failCode;
    Task *t = find(task);
    if (!t || t->inputs.empty())
        return kBadTask;
    const std::size_t channels = t->inputs.size();
    // The buffer must hold every channel's samples: 100 samples of 3 inputs need a size of 300. A
    // negative count is taken as 0 here.
    if (std::size_t(std::max(samples, 0)) * channels > size)
        return -200229;
    // An output of another task on the same device, started on this input, drives input k.
    Task *driver = nullptr;
    // The search follows handle order and the last match wins. It looks at the outputs and the
    // device, not at whether the task was started.
    for (auto &[handle, other] : tasks) {
        if (&other != t && !other.outputs.empty() && other.device == t->device)
            driver = &other;
    }
    for (int s = 0; s < samples; ++s) {
        for (std::size_t c = 0; c < channels; ++c) {
            const int channel = t->inputs[c];
            // The index runs on across reads, so the ramp continues from one block to the next.
            // With idleVolts 0.1, input 1 at index 1500 reads 2 x 0.1 + 0.5 = 0.7 V.
            double v = idleValue(*this, channel, m_readIndex + s);
            if (driver) {
                const auto at = std::find(driver->outputs.begin(), driver->outputs.end(), channel);
                if (at != driver->outputs.end()) {
                    auto &queue = driver->queued[std::size_t(at - driver->outputs.begin())];
                    // Each sample takes one queued value; once the queue has run dry the input
                    // reads 0 V rather than its idle value.
                    v = queue.empty() ? 0.0 : queue.front();
                    if (!queue.empty())
                        queue.pop_front();
                }
            }
            // Applied after the queue was popped, so the loopback advances as usual. Even samples
            // of the block become NaN and odd ones infinity.
            if (nonFiniteReads)
                v = (s % 2) ? std::numeric_limits<double>::infinity() : std::nan("");
            // For 2 channels and 100 samples, sample 3 of the second channel lands at 3 x 2 + 1 =
            // 7 by scan, or at 100 + 3 = 103 by channel.
            const std::size_t at = layout == daqmx::kGroupByScan
                ? std::size_t(s) * channels + c
                : c * std::size_t(samples) + std::size_t(s);
            buffer[at] = v;
        }
    }
    // Advances by the samples really delivered; countBonus falsifies only the reported count.
    m_readIndex += samples;
    *read = samples + countBonus;
    return 0;
}

std::int32_t FakeDaqmx::writeAnalogF64(TaskHandle task, std::int32_t samples,
    std::uint32_t autoStart, const double *buffer, std::int32_t *written)
{
    // The log tells the two kinds of write apart: "WriteAnalogF64 1000 auto" against
    // "WriteAnalogF64 1000".
    if (fails("WriteAnalogF64", std::to_string(samples) + (autoStart ? " auto" : "")))
        return failCode;
    Task *t = find(task);
    if (!t || t->outputs.empty())
        return kBadTask;
    const std::size_t channels = t->outputs.size();
    analogWrites.emplace_back(buffer, buffer + std::size_t(std::max(samples, 0)) * channels);
    for (int s = 0; s < samples; ++s) {
        // Values are taken as interleaved by scan: with two outputs, buffer[0] and buffer[2] go to
        // the first queue, buffer[1] and buffer[3] to the second.
        for (std::size_t c = 0; c < channels; ++c)
            t->queued[c].push_back(buffer[std::size_t(s) * channels + c]);
    }
    *written = samples;
    return 0;
}

std::int32_t FakeDaqmx::readDigitalU32(TaskHandle task, std::uint32_t *buffer, std::int32_t *read)
{
    if (fails("ReadDigitalU32"))
        return failCode;
    if (!find(task))
        return kBadTask;
    *buffer = portWord;
    *read = 1;
    return 0;
}

std::int32_t FakeDaqmx::writeDigitalU32(
    TaskHandle task, const std::uint32_t *buffer, std::int32_t *written)
{
    if (fails("WriteDigitalU32"))
        return failCode;
    if (!find(task))
        return kBadTask;
    // Only logged; a later digital read still answers portWord.
    digitalWrites.push_back(*buffer);
    *written = 1;
    return 0;
}

std::int32_t FakeDaqmx::getDevSerialNum(const char *device, std::uint32_t *serial)
{
    if (fails("GetDevSerialNum", device))
        return failCode;
    int d = 0;
    // The device name has no leading slash here, unlike the channel names.
    if (std::sscanf(device, "Dev%d", &d) != 1 || d < 1 || d > 4
        || !devices[std::size_t(d - 1)].present)
        return kUnknownChannel;
    *serial = devices[std::size_t(d - 1)].serial;
    return 0;
}

std::int32_t FakeDaqmx::getExtendedErrorInfo(char *text, std::uint32_t size)
{
    // Logged directly instead of through fails(), so failCall cannot make the error query itself
    // fail.
    calls.push_back("GetExtendedErrorInfo");
    // The default text has 16 characters and needs 17 bytes with its terminator; a 16-byte buffer
    // receives the characters alone.
    std::memcpy(text, errorText.data(), std::min<std::size_t>(errorText.size() + 1, size));
    return 0;
}

extern "C" {
// C linkage keeps the names unmangled, as a lookup by symbol name requires.
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCreateTask(const char *n, TaskHandle *t)
{
    return FakeDaqmx::active().createTask(n, t);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCreateAIVoltageChan(TaskHandle t, const char *c,
    const char *, std::int32_t, double mn, double mx, std::int32_t, const char *)
{
    return FakeDaqmx::active().createAIVoltageChan(t, c, mn, mx);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCreateAOVoltageChan(
    TaskHandle t, const char *c, const char *, double mn, double mx, std::int32_t, const char *)
{
    return FakeDaqmx::active().createAOVoltageChan(t, c, mn, mx);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCreateDIChan(
    TaskHandle t, const char *l, const char *, std::int32_t)
{
    return FakeDaqmx::active().createDigitalChan("CreateDIChan", t, l);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCreateDOChan(
    TaskHandle t, const char *l, const char *, std::int32_t)
{
    return FakeDaqmx::active().createDigitalChan("CreateDOChan", t, l);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCfgSampClkTiming(
    TaskHandle t, const char *, double r, std::int32_t, std::int32_t m, std::uint64_t s)
{
    return FakeDaqmx::active().cfgSampClkTiming(t, r, m, s);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseCfgDigEdgeStartTrig(
    TaskHandle t, const char *s, std::int32_t)
{
    return FakeDaqmx::active().cfgDigEdgeStartTrig(t, s);
}
#ifndef FAKE_DAQMX_WITHOUT_START
// Left out in the build that defines FAKE_DAQMX_WITHOUT_START, which gives a library lacking one
// function.
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseStartTask(TaskHandle t)
{
    return FakeDaqmx::active().taskCall("StartTask", t);
}
#endif
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseStopTask(TaskHandle t)
{
    return FakeDaqmx::active().taskCall("StopTask", t);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseClearTask(TaskHandle t)
{
    return FakeDaqmx::active().taskCall("ClearTask", t);
}
// The timeout is dropped, because a read never waits.
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseReadAnalogF64(TaskHandle t, std::int32_t n, double,
    std::uint32_t l, double *b, std::uint32_t s, std::int32_t *r, void *)
{
    return FakeDaqmx::active().readAnalogF64(t, n, l, b, s, r);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseWriteAnalogF64(TaskHandle t, std::int32_t n,
    std::uint32_t a, double, std::uint32_t, const double *b, std::int32_t *w, void *)
{
    return FakeDaqmx::active().writeAnalogF64(t, n, a, b, w);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseReadDigitalU32(TaskHandle t, std::int32_t, double,
    std::uint32_t, std::uint32_t *b, std::uint32_t, std::int32_t *r, void *)
{
    return FakeDaqmx::active().readDigitalU32(t, b, r);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseWriteDigitalU32(TaskHandle t, std::int32_t, std::uint32_t,
    double, std::uint32_t, const std::uint32_t *b, std::int32_t *w, void *)
{
    return FakeDaqmx::active().writeDigitalU32(t, b, w);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseGetDevSerialNum(const char *d, std::uint32_t *s)
{
    return FakeDaqmx::active().getDevSerialNum(d, s);
}
FAKE_DAQMX_EXPORT std::int32_t DAQmxBaseGetExtendedErrorInfo(char *t, std::uint32_t s)
{
    return FakeDaqmx::active().getExtendedErrorInfo(t, s);
}
}

#ifndef FAKE_DAQMX_WITHOUT_START
// The table holds the exported functions, not an instance, so it stays usable when another fake
// becomes active. It names DAQmxBaseStartTask and therefore has to disappear together with it.
daqmx::DaqmxApi FakeDaqmx::api()
{
    daqmx::DaqmxApi a;
    a.createTask = DAQmxBaseCreateTask;
    a.createAIVoltageChan = DAQmxBaseCreateAIVoltageChan;
    a.createAOVoltageChan = DAQmxBaseCreateAOVoltageChan;
    a.createDIChan = DAQmxBaseCreateDIChan;
    a.createDOChan = DAQmxBaseCreateDOChan;
    a.cfgSampClkTiming = DAQmxBaseCfgSampClkTiming;
    a.cfgDigEdgeStartTrig = DAQmxBaseCfgDigEdgeStartTrig;
    a.startTask = DAQmxBaseStartTask;
    a.stopTask = DAQmxBaseStopTask;
    a.clearTask = DAQmxBaseClearTask;
    a.readAnalogF64 = DAQmxBaseReadAnalogF64;
    a.writeAnalogF64 = DAQmxBaseWriteAnalogF64;
    a.readDigitalU32 = DAQmxBaseReadDigitalU32;
    a.writeDigitalU32 = DAQmxBaseWriteDigitalU32;
    a.getDevSerialNum = DAQmxBaseGetDevSerialNum;
    a.getExtendedErrorInfo = DAQmxBaseGetExtendedErrorInfo;
    return a;
}
#endif
