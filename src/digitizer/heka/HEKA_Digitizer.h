#pragma once
// The HEKA/Instrutech interfaces (ITC-16, ITC-18, ITC-1600, LIH 8+8), driven
// through the LIH library. Unlike the interleaved layout of the base, stimulus
// and samples are consecutive channel blocks: one block per driven output of
// n + 256 samples, one block per recorded input of n samples.

#include "digitizer/Digitizer.h"
#include "digitizer/heka/LihApi.h"

#include <memory>

class HEKA_Digitizer : public Digitizer
{
public:
    static constexpr int kKind = 88;
    static constexpr int kConfigurations = 6;
    static constexpr int kTriggerSearchPasses = 10000001;

    // api: the library's functions, all present. library keeps them loaded while the device exists.
    explicit HEKA_Digitizer(const lih::LihApi &api, std::shared_ptr<const void> library = {});
    ~HEKA_Digitizer() override;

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
    int outputSignalConversions(int samples) override;
    int inputSignalConversions(int samples) override;

    // Tries the six configurations; describes those that open in table (at most six records).
    void searchForHEKADigitizers(int &count, DigitizerDescription *table);
    // The row of configuration index; description: 128 bytes.
    static void getModelConfiguration(
        int index, bool &usb, int &deviceNumber, int &boardType, char *description);
    // Prints the library's last error text.
    void reportHEKAError();

    // The sequence size for a number of channel blocks: the smallest of 1, 2, 4, 5, 8, 10, 16 and
    // 20 that holds them; above 20 the count itself.
    static int sequenceSizeFor(int blocks);

    // Passes of the triggered search before it gives up; tests lower it.
    int triggerSearchPasses = kTriggerSearchPasses;

private:
    struct Lists
    {
        int outputs = 0;
        int inputs = 0;
        std::int16_t outputList[5] = {};
        std::int16_t inputList[17] = {};
        std::int16_t *outputBlocks[5] = {};
        std::int16_t *inputBlocks[17] = {};
    };
    // The channel lists of the present selection, output blocks stride apart in stimulus
    // and input blocks inputStride apart in data (null buffers give no addresses).
    Lists channelLists(short *stimulus, int outputStride, short *data, int inputStride) const;
    // The interval in ticks for a quotient, within the board's minimum and 65535.
    std::uint32_t intervalTicks(double quotient) const;
    // Waits for samples per channel: what is ready, or -1 when a key stopped the wait.
    int waitForSamples(int samples);

    lih::LihApi m_api;
    std::shared_ptr<const void> m_library;
    bool m_continuousRunning = false;
};
