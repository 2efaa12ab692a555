#pragma once
// The telegraph message that MultiClamp Commanders and the program exchange: 256 bytes,
// big-endian, read and written field by field at fixed offsets.

#include "framework/ByteSwap.h"

#include <QtGlobal>

#include <array>

// The telegraph of one amplifier channel, as the manager keeps it (host order).
struct MCTelegraphData
{
    quint16 portNumber = 0; // 700A: serial port number
    quint16 portDeviceNumber = 0; // 700A: device number on the port
    quint16 channelNumber = 0; // amplifier channel, 1 or 2
    quint16 operatingMode = 0; // amplifier mode code
    quint16 scaledOutputSignal = 0; // code of the signal on the scaled output
    double alpha = 0.0; // scaled output gain
    double scaleFactor = 0.0; // scaled output scale factor at gain 1
    quint16 scaleFactorUnits = 0; // units code of the scale factor
    double lowPassCutoff = 0.0; // output filter cut-off
    double membraneCapacitance = 0.0; // capacitance reading
    double externalCommandSensitivity = 0.0; // external command sensitivity
    quint16 rawOutputSignal = 0; // code of the signal on the raw output
    double rawScaleFactor = 0.0; // raw output scale factor
    quint16 rawScaleFactorUnits = 0; // units code of the raw scale factor
    quint16 hardwareType = 0; // non-zero when the raw output has its own gain
    double secondaryAlpha = 0.0; // raw output gain
    double secondaryLowPassCutoff = 0.0; // raw output filter cut-off
    // NUL-terminated texts; decoding always leaves a NUL in the last byte.
    std::array<char, 16> applicationVersion {};
    std::array<char, 16> firmwareVersion {};
    std::array<char, 16> dspVersion {};
    std::array<char, 16> serialNumber {}; // decimal digits

    bool operator==(const MCTelegraphData &) const = default;
};

// One message between the program and a Commander.
struct MCTelegraphMessage
{
    qint16 number = 0; // 1 connect, 2 disconnect, 5 identifiers please; 10 telegraph, 11 reconnect,
                       // 12/13 identifier
    quint32 senderHigh = 0; // sender's process: 0 here
    quint32 senderLow = 0; // sender's process: its process id here
    MCTelegraphData telegraph;
    qint32 channelID = 0; // packed channel identifier

    bool operator==(const MCTelegraphMessage &) const = default;
};

namespace Telegraph {

constexpr qsizetype kMessageSize = 256;
constexpr qsizetype kDataSize = 240; // the telegraph within the message
constexpr qsizetype kDataOffset = 12;
constexpr unsigned kByteOrderEntries = 28;

using Bytes = std::array<char, kMessageSize>;

// The message in its big-endian wire form; reserved bytes, padding and the tail are zero.
Bytes encode(const MCTelegraphMessage &message);
// Reads the first size bytes (at most 256, the rest as zeros) of a wire message.
MCTelegraphMessage decode(const char *data, qsizetype size);

// The message's layout as swap units, from offset 0 to 256.
const SWAPDEFN *byteOrderTable();

} // namespace Telegraph
