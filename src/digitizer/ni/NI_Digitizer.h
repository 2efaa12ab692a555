#pragma once
// National Instruments boards through NI-DAQmx Base. Every operation builds a
// task for the occasion and clears it again; only continuous recording keeps
// its tasks between calls. Samples travel as volts between the library and
// this class: 3000 counts per volt, ±30000 counts for the full range.

#include "digitizer/Digitizer.h"
#include "digitizer/ni/DaqmxApi.h"

#include <memory>
#include <vector>

class NI_Digitizer : public Digitizer
{
public:
    static constexpr int kKind = 6251;
    static constexpr int kDevices = 4;
    static constexpr int kTriggerSearchPasses = 10000001;

    // api: the library's functions, all present. library keeps them loaded while the device exists.
    explicit NI_Digitizer(const daqmx::DaqmxApi &api, std::shared_ptr<const void> library = {});
    ~NI_Digitizer() override;

    int initializeDigitizer(int deviceIndex) override;
    bool digitizerHasADCPreamplifier() override;
    void setADCGain(int *gains) override;
    void setSampleRateAndChannels(double &rate, bool *adcSelection, bool *dacSelection,
        bool *digitalInEnabled, bool *digitalOutEnabled, int extraADCChannel) override;
    void acquireSingleTrace(int samples, double &time, short *data, short *stimulus) override;
    void acquireTriggeredTrace(int samples, double &time, int preTriggerSamples,
        int triggerPosition, int threshold, int slopePoints, short *data) override;
    void acquireContinuous(
        int totalSamples, int stimulusSamples, double &time, short *stimulus) override;
    void updateContinuous(int &newSamples, short *data, int capacity, short *stimulus) override;
    void stopContinuous() override;
    void setOutputLevels(double time, short *dacLevels, short *digitalLevels) override;
    void writeDACOutput(int channel, double volts) override;
    void readADCInput(int channel, double &volts) override;
    void readTelegraphChannel(int channel, double &volts) override;
    void readTTLInputs(short *bits) override;
    void convertStimulus(bool *dacSelection, bool *digitalOutEnabled, int samples,
        short **dacArrays, short **digitalArrays, short *digitalLevels, short *output) override;
    void convertData(bool *adcSelection, int samples, short *input, int destinationOffset,
        int extraADCChannel, short **adcArrays, bool *digitalInEnabled,
        short **digitalArrays) override;

    // Probes devices 1 to 4; describes those present in table (at most four records).
    void searchForNIDigitizers(int &count, DigitizerDescription *table);
    // Stops and clears every task and sets its handle to 0.
    void clearAllTasks();
    // Prints where and the library's extended error text, then clears every task.
    void reportNIError(const char *where);

    // Passes of the triggered search before it gives up; tests lower it.
    int triggerSearchPasses = kTriggerSearchPasses;

    std::int32_t deviceNumber = 1;
    daqmx::TaskHandle analogInputTask = nullptr;
    daqmx::TaskHandle analogOutputTask = nullptr;
    daqmx::TaskHandle digitalInputTask = nullptr;
    daqmx::TaskHandle digitalOutputTask = nullptr;
    char inputChannelList[256] = {};
    char outputChannelList[256] = {};
    std::int32_t analogInputCount = 0;
    std::int32_t analogOutputCount = 0;
    std::int32_t readChunk = 0;
    std::vector<double> readBuffer; // readChunk x analogInputCount volts of the last read
    std::vector<double> stimulusVolts; // the stimulus of the present acquisition, by scan

private:
    // False, after reporting where, when result is an error.
    bool succeeded(std::int32_t result, const char *where);
    // Counts from a reading in volts, with the first gain.
    short countsFromVolts(double volts) const;
    static double voltsFromCounts(short counts);
    // Replaces stimulusVolts by samples scans of analogOutputCount values from stimulus.
    void takeStimulus(const short *stimulus, int samples);
    // Converts count scans of readBuffer into data at scan firstScan.
    void storeScans(short *data, std::int64_t firstScan, int count);
    // Stops and clears one task; its handle becomes 0.
    void endTask(daqmx::TaskHandle &task);
    // The start time in µs (-1: at once) and the wait before it; false (time -2) when a key
    // stopped the wait, otherwise time is -3 until the acquisition succeeds.
    bool waitBeforeStart(double &time, double &startMicroseconds);
    // Creates a task with port 0 for output or input; false after a report.
    bool makePortTask(daqmx::TaskHandle &task, bool output, const char *createFailure);
    // Creates the input task with inputChannelList and a sample clock; false after a report.
    bool makeInputTask(std::int32_t sampleMode, std::uint64_t samples, const char *timingFailure);
    // Creates the output task, linked to the input's start trigger; false after a report.
    bool makeOutputTask(std::int32_t sampleMode, std::uint64_t samples, const char *timingFailure);
    // Reads want samples per channel into readBuffer: the count read (0 .. want), or -1 after a
    // report.
    int readScans(int want);
    // Writes count samples per channel of stimulusVolts from scan first: the count written, or -1.
    int writeScans(int first, int count, const char *failure);
    // "Dev%d" channel names of this device.
    void channelName(char *out, std::size_t size, const char *format, int channel) const;
    double inputRange() const;

    daqmx::DaqmxApi m_api;
    std::shared_ptr<const void> m_library;
};
