#pragma once
// An in-process stand-in for the LIH library: configurable boards, a loopback
// from each DAC to the ADC of the same number (and digital out to digital in),
// and a log of every call. The same source builds a small shared library that
// the loader tests open by path; there a default board set answers.

#include "digitizer/heka/LihApi.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class FakeLih
{
public:
    FakeLih(); // becomes the answering instance
    ~FakeLih(); // the previous one answers again

    // The table of the fake's functions.
    static lih::LihApi api();

    // ---- what the fake answers ----
    std::array<bool, 6> opens { false, true, true, false, false, false }; // by configuration index
    int openError = 17; // the result of a configuration that does not open
    std::string serial
        = "FAKE-8808"; // written at byte 32 of the setup record (no terminator when long)
    double boardInfo[3] = { 1e-6, 5e-6, 1.0 }; // tick, minimum and maximum sampling time, seconds
    int fifoLength = 16384, dacCount = 4, adcCount = 16;
    bool startResult = true;
    bool appendResult = true;
    bool triggerArrives = true; // false: an externally triggered recording never produces samples
    int samplesPerPoll = 1000; // samples each AvailableStimAndSample poll adds
    int stopAfter = -1; // the recording stops after this many samples (-1: never)
    bool overrideAvailable = false;
    int availableAnswer = 0; // the count reported when overrideAvailable
    std::string errorText = "fake LIH error"; // copied without terminator when 256 bytes or longer
    std::array<int, 16> adcCounts {};
    int digitalInputWord = 0;

    // ---- what the fake saw ----
    struct Start
    {
        int outputs = 0, inputs = 0, outputSamples = 0, inputSamples = 0;
        unsigned flags = 0;
        std::vector<int> outputList, inputList;
        double interval = 0.0;
        std::vector<std::int16_t *> outputBlocks;
        bool nullReserved = false, flagByteFalse = false, first = false, second = false;
    };
    std::vector<std::string> calls;
    std::vector<Start> starts;
    std::vector<std::pair<int, int>> ranges; // SetInputRange
    std::vector<std::pair<int, bool>> appends; // AppendToFIFO: samples, last
    std::vector<std::vector<std::int16_t>> appended; // values queued per append (first output)
    std::vector<std::pair<int, int>> dacWrites; // SetDac
    std::vector<int> digitalWrites; // SetDigital
    int produced = 0;
    int consumed = 0;
    bool halted = false;

    // The answering instance (a default one when none was made).
    static FakeLih &active();

    // Entry points, called through the C functions.
    int initializeInterface(
        char *errorBuffer, int amplifier, int boardType, char *record, int size);
    void getBoardInfo(
        double *tick, double *shortest, double *longest, int *fifo, int *dacs, int *adcs);
    int setInputRange(int channel, int code);
    int startStimAndSample(int outputs, int inputs, int outputSamples, int inputSamples,
        std::uint16_t flags, std::int16_t *outputList, std::int16_t *inputList, double *interval,
        std::int16_t **outputBlocks, void *reserved, std::uint8_t *flagByte, bool first,
        bool second);
    int availableStimAndSample(std::uint8_t *running);
    void readStimAndSample(int samples, bool single, std::int16_t **blocks);
    int appendToFIFO(int samples, bool last, std::int16_t **blocks);
    void halt();
    void setDac(int channel, int value);
    void setDigital(std::int16_t word);
    int readAdc(int channel);
    int readDigital();
    void getErrorText(char *text);
    void shutdown();

    // The value an input channel reads when no output drives it.
    static std::int16_t idleValue(int channel, int index)
    {
        return std::int16_t(channel * 1000 + index % 500);
    }

private:
    bool recordingRuns() const;

    std::vector<std::deque<std::int16_t>> m_queues; // per output of the running recording
    std::vector<int> m_outputChannels;
    std::vector<int> m_inputChannels;
    FakeLih *m_previous = nullptr;
};
