#pragma once
// A Digidata 1320 series device behind the SCSI transport, for tests: it
// answers the device's commands, records what it is sent, and produces
// samples on the installed clock, DAC values looping back to the inputs.

#include "digitizer/digidata1320/ScsiTransport.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class FakeDigidata : public ScsiTransport
{
public:
    // One answer that replaces the next matching command's own.
    struct Injection
    {
        int opcode = -1; // command byte 0, -1 any command
        std::uint32_t status = 0; // task status or transport code
        QByteArray sense; // copied to the sense buffer when not empty
        long long transferCount = -1; // reported count, -1 as moved
        QByteArray data; // replaces the data read, when not empty
        bool keepAnswer = false; // still run the command, then apply the rest
    };

    FakeDigidata();

    // ---- configuration ----
    std::vector<ScsiDeviceInfo> deviceList;
    QByteArray product = "Digidata 1320A";
    std::uint16_t fifoWord = 720; // units of 250 samples: 180000 samples
    std::uint16_t minimumTicks = 10;
    std::uint32_t maximumTicks = 100000000;
    bool firmwareNeeded = true; // firmware state 0xAA until StartRamware
    bool diagnosticPasses = true;
    // Per DAC: offset word, divisor word, gain word.
    std::uint16_t dacWords[2][3] = { { 0, 1000, 1000 }, { 0, 1000, 1000 } };
    bool refuseWrites = false; // queue 2 answers sense 02/04/13 with refusalText
    QByteArray refusalText = "FIFO full";
    std::int16_t telegraph[4] = { 100, 200, 300, 400 };
    // Samples from stepSample on get stepHeight added on every input.
    long long stepSample = -1;
    short stepHeight = 0;
    bool triggerPulse = false; // with trigger mode 1, whether the trigger input ever fires
    bool refuseOpen = false;
    std::deque<Injection> injections;

    // ---- what the device was sent ----
    int opens = 0;
    bool isOpen = false;
    std::vector<std::pair<int, int>> firmwareChunks; // number, size
    std::vector<std::array<std::uint8_t, 6>> commands;
    QByteArray inputODR, outputODR; // last loaded descriptors
    std::vector<QByteArray> loadedInputODRs; // every input descriptor loaded
    std::vector<short> outputFifo; // values sent on queue 2 (trailers left out)
    std::vector<int> sendLengths, receiveLengths; // bytes of each Send and Receive
    bool running = false;
    int startMode = 0;

    // Sequence entries of a loaded descriptor, bit 15 of the last one kept.
    static std::vector<std::uint16_t> sequenceOf(const QByteArray &odr);

    std::vector<ScsiDeviceInfo> devices() override;
    std::uint32_t createContext() override;
    std::uint32_t open(const QString *path) override;
    std::uint32_t execute(const std::uint8_t *command, int commandLength, void *buffer,
        std::uint32_t &transferCount, ScsiDirection direction, std::uint32_t timeoutMs,
        std::uint8_t *sense, int senseLength) override;
    void close() override;
    void release() override;

private:
    std::uint32_t answer(const std::uint8_t *command, std::uint8_t *buffer, std::uint32_t length,
        std::uint32_t &transferCount, std::uint8_t *sense, int senseLength);
    std::uint32_t checkCondition(std::uint8_t *sense, int senseLength, int key, int code,
        int qualifier, const QByteArray &text = {});
    // Conversions available to read now.
    long long available() const;
    short inputValue(std::uint16_t code, long long sample) const;

    bool m_firmwareRunning = false;
    bool m_unitAttention = false;
    double m_startMicroseconds = 0.0;
    long long m_produced = 0; // conversions read
    long long m_played = 0; // output values played
    short m_dac[2] = {};
    std::uint16_t m_word = 0;
};
