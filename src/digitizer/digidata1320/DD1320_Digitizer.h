#pragma once
// The Digidata 1320 series digitizer: 16 analogue inputs, 2 analogue outputs
// and 16 digital lines behind the device layer of AxonDevice.h.

#include "digitizer/Digitizer.h"
#include "digitizer/digidata1320/AxonDevice.h"

#include <QByteArray>

#include <memory>

class DD1320_Digitizer : public Digitizer
{
public:
    static constexpr int kMaxDevices = 7;

    // transport: how devices are found and driven (shared between objects);
    // null: the system's SCSI generic devices.
    explicit DD1320_Digitizer(std::shared_ptr<ScsiTransport> transport = nullptr);
    ~DD1320_Digitizer() override;

    int initializeDigitizer(int deviceIndex) override;
    void setSampleRateAndChannels(double &rate, bool *adcEnabled, bool *dacEnabled,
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
    void convertStimulus(bool *dacEnabled, bool *digitalOutEnabled, int samples, short **dacArrays,
        short **digitalArrays, short *digitalLevels, short *output) override;

    // Lists the first Digidata found; count and table as for the other kinds.
    void searchForDigidata1320Digitizers(int &count, DigitizerDescription *table);
    void setFirmwarePathName(int length, const char *path);

    std::int16_t deviceCount = 0;
    QByteArray firmwarePath;
    digidata::AxonDevice devices[kMaxDevices];
    digidata::AxonDevice *currentDevice = nullptr;

private:
    // A DAC count through the calibration of DAC d.
    short calibrated(int d, short counts) const;
    // The abort check of the waits for data: the key state, read at most once per 10 ms.
    digidata::AbortCheck abortCheck();
    // Reads exactly count values, repeating until all are in: 0, or the read's code.
    int readAll(int count, short *values);
    // Restores the configured sequence and interval after a temporary set-up.
    void restore();
    // Runs a temporary one-entry set-up of 200 conversions and reads them into values.
    bool runImmediate(std::uint32_t entry, short *values, bool withOutput);
    // Waits as the acquisitions do before their start; false when a key stopped it.
    bool waitBeforeStart(double &time, double &start);
    void setTriggerFlags(double time);

    std::shared_ptr<ScsiTransport> m_transport;
    double m_lastKeyCheck = -1e300;
};
