/*
 * Plays the LIH library in memory: it opens configured boards, runs one recording at a time and
 * logs what it is asked. A start copies the output samples into queues, each poll of the available
 * count makes more samples exist, and a read drains the queues into the inputs that the outputs
 * drive. Time passes only through those polls, so a recording advances by the number of calls and
 * not by a clock. The exported C functions forward to the instance that active() returns.
 */
#include "FakeLih.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__)
#define FAKE_LIH_EXPORT __attribute__((visibility("default")))
#else
#define FAKE_LIH_EXPORT
#endif

namespace {
FakeLih *g_current = nullptr;
} // namespace

FakeLih::FakeLih()
    : m_previous(g_current)
{
    // Saved and restored like a stack, so nested instances must end in reverse order.
    g_current = this;
}

FakeLih::~FakeLih() { g_current = m_previous; }

FakeLih &FakeLih::active()
{
    if (g_current)
        return *g_current;
    // Its constructor makes it current, so later calls return above, and a fake created afterwards
    // falls back to it when destroyed.
    static FakeLih standing;
    return standing;
}

int FakeLih::initializeInterface(
    char *errorBuffer, int amplifier, int boardType, char *record, int size)
{
    calls.push_back("InitializeInterface");
    (void)errorBuffer;
    (void)amplifier;
    // The first four bytes of the setup record choose USB (nonzero) or PCI. They are copied
    // because a char buffer need not be aligned for an integer.
    std::int32_t usb = 0;
    std::memcpy(&usb, record, sizeof usb);
    // Board type to index in opens; -1 marks a pairing that does not exist. USB with type 3 gives
    // index 2, which opens by default, while PCI with type 3 gives openError.
    static const int usbIndex[4] = { 0, 1, -1, 2 };
    static const int pciIndex[4] = { 3, 4, 5, -1 };
    const int index
        = (boardType < 0 || boardType > 3) ? -1 : (usb ? usbIndex : pciIndex)[boardType];
    if (index < 0 || !opens[std::size_t(index)])
        return openError;
    // Reached only over USB, as type 3 has no PCI index. If only 8 bytes remain past the offset,
    // "FAKE-8808" is cut to "FAKE-880" without terminator.
    if (boardType == 3 && size > lih::kSerialOffset)
        std::memcpy(record + lih::kSerialOffset, serial.data(),
            std::min(serial.size() + 1, std::size_t(size - lih::kSerialOffset)));
    return 0;
}

void FakeLih::getBoardInfo(
    double *tick, double *shortest, double *longest, int *fifo, int *dacs, int *adcs)
{
    calls.push_back("GetBoardInfo");
    *tick = boardInfo[0];
    *shortest = boardInfo[1];
    *longest = boardInfo[2];
    *fifo = fifoLength;
    *dacs = dacCount;
    *adcs = adcCount;
}

int FakeLih::setInputRange(int channel, int code)
{
    calls.push_back("SetInputRange");
    // Neither value is checked; tests compare the recorded pairs.
    ranges.emplace_back(channel, code);
    return 0;
}

int FakeLih::startStimAndSample(int outputs, int inputs, int outputSamples, int inputSamples,
    std::uint16_t flags, std::int16_t *outputList, std::int16_t *inputList, double *interval,
    std::int16_t **outputBlocks, void *reserved, std::uint8_t *flagByte, bool first, bool second)
{
    calls.push_back("StartStimAndSample");
    Start s;
    s.outputs = outputs;
    s.inputs = inputs;
    s.outputSamples = outputSamples;
    s.inputSamples = inputSamples;
    s.flags = flags;
    s.outputList.assign(outputList, outputList + std::max(outputs, 0));
    s.inputList.assign(inputList, inputList + std::max(inputs, 0));
    s.interval = *interval;
    // With no outputs, four block addresses are still read, so the caller's array needs four
    // entries then; with 2 outputs, two are read.
    const int addresses = std::max(outputs, outputs > 0 ? 0 : 4);
    // Keeps the addresses for comparison, not the samples behind them.
    s.outputBlocks.assign(outputBlocks, outputBlocks + addresses);
    s.nullReserved = reserved == nullptr;
    s.flagByteFalse = flagByte && *flagByte == 0;
    s.first = first;
    s.second = second;
    // Recorded before the result is decided, so a refused start can be inspected too.
    starts.push_back(s);
    // A refused start leaves the counters and queues of the previous recording untouched.
    if (!startResult)
        return 0;
    halted = false;
    produced = 0;
    consumed = 0;
    m_outputChannels = s.outputList;
    m_inputChannels = s.inputList;
    m_queues.assign(std::size_t(std::max(outputs, 0)), {});
    for (int k = 0; k < outputs; ++k) {
        // The samples are copied, so the caller may reuse its blocks after the start. A null block
        // leaves the queue empty, and that output then plays 0.
        if (outputBlocks[k])
            m_queues[std::size_t(k)].assign(outputBlocks[k], outputBlocks[k] + outputSamples);
    }
    return 1;
}

// Reads the latest start, so the caller must first make sure that there is one.
bool FakeLih::recordingRuns() const
{
    if (halted)
        return false;
    const Start &s = starts.back();
    // With first set, the recording has a fixed length and ends by itself; otherwise it runs until
    // halt() or stopAfter.
    if (s.first && produced >= s.inputSamples)
        return false;
    return stopAfter < 0 || produced < stopAfter;
}

int FakeLih::availableStimAndSample(std::uint8_t *running)
{
    calls.push_back("AvailableStimAndSample");
    // A start with flag bit 8 waits for triggerArrives: without it nothing is produced, yet the
    // recording still counts as running.
    if (!starts.empty() && recordingRuns() && (triggerArrives || !(starts.back().flags & 8u))) {
        // With samplesPerPoll 1000, first set and 2500 input samples, successive polls reach 1000,
        // 2000 and 2500; the third already reports the recording as stopped, with samples still
        // left to read.
        produced += samplesPerPoll;
        if (starts.back().first)
            produced = std::min(produced, starts.back().inputSamples);
        if (stopAfter >= 0)
            produced = std::min(produced, stopAfter);
    }
    *running = (!starts.empty() && recordingRuns()) ? 1 : 0;
    // Replaces only the answer; production above has gone on regardless.
    if (overrideAvailable)
        return availableAnswer;
    return produced - consumed;
}

void FakeLih::readStimAndSample(int samples, bool single, std::int16_t **blocks)
{
    calls.push_back(single ? "ReadStimAndSample single" : "ReadStimAndSample");
    // Every output is drained once, before the inputs are filled, so several inputs can follow one
    // output and outputs that no input follows stay in step.
    std::vector<std::vector<std::int16_t>> out(m_queues.size());
    for (std::size_t k = 0; k < m_queues.size(); ++k) {
        for (int j = 0; j < samples; ++j) {
            std::int16_t v = 0;
            // A queue that has run dry plays 0.
            if (!m_queues[k].empty()) {
                v = m_queues[k].front();
                m_queues[k].pop_front();
            }
            out[k].push_back(v);
        }
    }
    for (std::size_t k = 0; k < m_inputChannels.size(); ++k) {
        const int channel = m_inputChannels[k];
        // Input 16 follows output 8, the digital loopback; other inputs follow the output of their
        // own number.
        const int driving = channel == 16 ? 8 : channel;
        const auto at = std::find(m_outputChannels.begin(), m_outputChannels.end(), driving);
        for (int j = 0; j < samples; ++j) {
            // Undriven inputs continue their ramp from the samples already consumed: channel 2 at
            // index 700 reads 2000 + 200 = 2200.
            blocks[k][j] = at != m_outputChannels.end()
                ? out[std::size_t(at - m_outputChannels.begin())][std::size_t(j)]
                : idleValue(channel, consumed + j);
        }
    }
    consumed += samples;
}

int FakeLih::appendToFIFO(int samples, bool last, std::int16_t **blocks)
{
    calls.push_back("AppendToFIFO");
    appends.emplace_back(samples, last);
    // Reads the first block even when there are no outputs, so the caller must pass at least one.
    appended.emplace_back(blocks[0], blocks[0] + samples);
    // Queued whatever appendResult says, one block per output of the running recording.
    for (std::size_t k = 0; k < m_queues.size(); ++k)
        m_queues[k].insert(m_queues[k].end(), blocks[k], blocks[k] + samples);
    return appendResult ? 1 : 0;
}

void FakeLih::halt()
{
    calls.push_back("Halt");
    // Ends production only; samples produced earlier can still be counted and read.
    halted = true;
}

void FakeLih::setDac(int channel, int value)
{
    calls.push_back("SetDac");
    // Does not feed readAdc(), whose answers come from adcCounts.
    dacWrites.emplace_back(channel, value);
}

void FakeLih::setDigital(std::int16_t word)
{
    calls.push_back("SetDigital");
    // Stored unsigned, so a word with the top bit set stays positive: -1 is logged as 65535.
    digitalWrites.push_back(std::uint16_t(word));
}

int FakeLih::readAdc(int channel)
{
    calls.push_back("ReadAdc");
    return (channel >= 0 && channel < 16) ? adcCounts[std::size_t(channel)] : 0;
}

int FakeLih::readDigital()
{
    calls.push_back("ReadDigital");
    return digitalInputWord;
}

void FakeLih::getErrorText(char *text)
{
    calls.push_back("GetErrorText");
    std::memcpy(
        text, errorText.data(), std::min(errorText.size() + 1, std::size_t(lih::kErrorTextSize)));
}

// Only logged; the instance goes on answering later calls.
void FakeLih::shutdown() { calls.push_back("Shutdown"); }

extern "C" {
FAKE_LIH_EXPORT int LIH_InitializeInterface(char *e, int a, int b, char *r, int s)
{
    return FakeLih::active().initializeInterface(e, a, b, r, s);
}
FAKE_LIH_EXPORT void LIH_GetBoardInfo(double *t, double *mn, double *mx, int *f, int *d, int *a)
{
    FakeLih::active().getBoardInfo(t, mn, mx, f, d, a);
}
FAKE_LIH_EXPORT int LIH_SetInputRange(int c, int r)
{
    return FakeLih::active().setInputRange(c, r);
}
FAKE_LIH_EXPORT int LIH_StartStimAndSample(int o, int i, int os, int is, std::uint16_t f,
    std::int16_t *ol, std::int16_t *il, double *iv, std::int16_t **ob, void *r, std::uint8_t *fb,
    bool a, bool b)
{
    return FakeLih::active().startStimAndSample(o, i, os, is, f, ol, il, iv, ob, r, fb, a, b);
}
FAKE_LIH_EXPORT int LIH_AvailableStimAndSample(std::uint8_t *r)
{
    return FakeLih::active().availableStimAndSample(r);
}
FAKE_LIH_EXPORT void LIH_ReadStimAndSample(int n, bool s, std::int16_t **b)
{
    FakeLih::active().readStimAndSample(n, s, b);
}
FAKE_LIH_EXPORT int LIH_AppendToFIFO(int n, bool l, std::int16_t **b)
{
    return FakeLih::active().appendToFIFO(n, l, b);
}
#ifndef FAKE_LIH_WITHOUT_HALT
// Left out when FAKE_LIH_WITHOUT_HALT is defined, so that a library lacking one function can be
// built; api() refers to it and goes too.
FAKE_LIH_EXPORT void LIH_Halt() { FakeLih::active().halt(); }
#endif
FAKE_LIH_EXPORT void LIH_SetDac(int c, int v) { FakeLih::active().setDac(c, v); }
FAKE_LIH_EXPORT void LIH_SetDigital(std::int16_t w) { FakeLih::active().setDigital(w); }
FAKE_LIH_EXPORT int LIH_ReadAdc(int c) { return FakeLih::active().readAdc(c); }
FAKE_LIH_EXPORT int LIH_ReadDigital() { return FakeLih::active().readDigital(); }
FAKE_LIH_EXPORT void LIH_GetErrorText(char *t) { FakeLih::active().getErrorText(t); }
FAKE_LIH_EXPORT void LIH_Shutdown() { FakeLih::active().shutdown(); }
}

#ifndef FAKE_LIH_WITHOUT_HALT
lih::LihApi FakeLih::api()
{
    lih::LihApi a;
    a.initializeInterface = LIH_InitializeInterface;
    a.getBoardInfo = LIH_GetBoardInfo;
    a.setInputRange = LIH_SetInputRange;
    a.startStimAndSample = LIH_StartStimAndSample;
    a.availableStimAndSample = LIH_AvailableStimAndSample;
    a.readStimAndSample = LIH_ReadStimAndSample;
    a.appendToFIFO = LIH_AppendToFIFO;
    a.halt = LIH_Halt;
    a.setDac = LIH_SetDac;
    a.setDigital = LIH_SetDigital;
    a.readAdc = LIH_ReadAdc;
    a.readDigital = LIH_ReadDigital;
    a.getErrorText = LIH_GetErrorText;
    a.shutdown = LIH_Shutdown;
    return a;
}
#endif
