/*
 * Translates telegraph messages between the host's structures and a fixed block of 256 big-endian
 * bytes. Both directions start from a zeroed block and use small typed helpers with one shared
 * list of offsets, so a field added to one direction needs its twin in the other. No message is
 * rejected here: whatever comes in decodes to something, and the caller judges its number and
 * identifier. The byte order table describes the same layout a second time, independently of the
 * offsets, so a change of layout has to be made in both places.
 */
#include "digitizer/MultiClampTelegraph.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Telegraph {

namespace {

// Offsets in the message; the telegraph's own offsets plus kDataOffset.
enum Offset : qsizetype {
    Number = 0,
    SenderHigh = 2,
    SenderLow = 6,
    // Four reserved bytes open the data part, so the port number sits at 12 + 4 = 16.
    PortNumber = kDataOffset + 4,
    PortDeviceNumber = kDataOffset + 6,
    ChannelNumber = kDataOffset + 8,
    OperatingMode = kDataOffset + 10,
    // A 16-bit field followed by two bytes of padding: it sits at 24 and Alpha at 28, not 26.
    ScaledOutputSignal = kDataOffset + 12,
    // Doubles fall on offsets such as 28 that are not multiples of 8, so they must not be read
    // through a double pointer; the helpers convert from raw bytes instead.
    Alpha = kDataOffset + 16,
    ScaleFactor = kDataOffset + 24,
    ScaleFactorUnits = kDataOffset + 32,
    LowPassCutoff = kDataOffset + 36,
    MembraneCapacitance = kDataOffset + 44,
    ExternalCommandSensitivity = kDataOffset + 52,
    RawOutputSignal = kDataOffset + 60,
    RawScaleFactor = kDataOffset + 64,
    RawScaleFactorUnits = kDataOffset + 72,
    HardwareType = kDataOffset + 74,
    SecondaryAlpha = kDataOffset + 76,
    SecondaryLowPassCutoff = kDataOffset + 84,
    ApplicationVersion = kDataOffset + 92,
    FirmwareVersion = kDataOffset + 108,
    DspVersion = kDataOffset + 124,
    SerialNumber = kDataOffset + 140,
    // Follows the 240 data bytes, 12 + 240 = 252, and its four bytes end the message at 256. The
    // texts stop at 168, which leaves the tail of 84 bytes.
    ChannelID = 252,
};

constexpr qsizetype kTextSize = 16;

void put16(Bytes &b, qsizetype at, quint16 v) { qToBigEndian(v, b.data() + at); }
void put32(Bytes &b, qsizetype at, quint32 v) { qToBigEndian(v, b.data() + at); }
void putDouble(Bytes &b, qsizetype at, double v)
{
    // Swapped as an integer, so no double ever holds reversed bits. 1.0 goes out as 3F F0 and six
    // zero bytes.
    qToBigEndian(std::bit_cast<quint64>(v), b.data() + at);
}
void putText(Bytes &b, qsizetype at, const std::array<char, kTextSize> &text)
{
    // Copies all 16 bytes as they are, with no check for a NUL.
    std::memcpy(b.data() + at, text.data(), kTextSize);
}

quint16 get16(const Bytes &b, qsizetype at) { return qFromBigEndian<quint16>(b.data() + at); }
quint32 get32(const Bytes &b, qsizetype at) { return qFromBigEndian<quint32>(b.data() + at); }
double getDouble(const Bytes &b, qsizetype at)
{
    return std::bit_cast<double>(qFromBigEndian<quint64>(b.data() + at));
}
// A peer's text may lack its NUL: the last byte always ends it.
void getText(const Bytes &b, qsizetype at, std::array<char, kTextSize> &text)
{
    std::memcpy(text.data(), b.data() + at, kTextSize);
    // A text that fills all 16 bytes comes back with 15 characters.
    text[kTextSize - 1] = '\0';
}

} // namespace

Bytes encode(const MCTelegraphMessage &message)
{
    // The zeroes matter: no put call below touches the reserved bytes, the padding or the tail.
    Bytes b {};
    const MCTelegraphData &t = message.telegraph;
    // The casts to unsigned, here and for channelID, keep the bit pattern and decode() casts back,
    // so negative values survive the round trip.
    put16(b, Number, quint16(message.number));
    put32(b, SenderHigh, message.senderHigh);
    put32(b, SenderLow, message.senderLow);
    put16(b, PortNumber, t.portNumber);
    put16(b, PortDeviceNumber, t.portDeviceNumber);
    put16(b, ChannelNumber, t.channelNumber);
    put16(b, OperatingMode, t.operatingMode);
    put16(b, ScaledOutputSignal, t.scaledOutputSignal);
    putDouble(b, Alpha, t.alpha);
    putDouble(b, ScaleFactor, t.scaleFactor);
    put16(b, ScaleFactorUnits, t.scaleFactorUnits);
    putDouble(b, LowPassCutoff, t.lowPassCutoff);
    putDouble(b, MembraneCapacitance, t.membraneCapacitance);
    putDouble(b, ExternalCommandSensitivity, t.externalCommandSensitivity);
    put16(b, RawOutputSignal, t.rawOutputSignal);
    putDouble(b, RawScaleFactor, t.rawScaleFactor);
    put16(b, RawScaleFactorUnits, t.rawScaleFactorUnits);
    put16(b, HardwareType, t.hardwareType);
    putDouble(b, SecondaryAlpha, t.secondaryAlpha);
    putDouble(b, SecondaryLowPassCutoff, t.secondaryLowPassCutoff);
    putText(b, ApplicationVersion, t.applicationVersion);
    putText(b, FirmwareVersion, t.firmwareVersion);
    putText(b, DspVersion, t.dspVersion);
    putText(b, SerialNumber, t.serialNumber);
    put32(b, ChannelID, quint32(message.channelID));
    return b;
}

MCTelegraphMessage decode(const char *data, qsizetype size)
{
    Bytes b {};
    // Null data, or a size of zero or less, decodes as all zeros. A message of 100 bytes leaves
    // everything from offset 100 on zero, the channel identifier included, and the min keeps a
    // longer one from running past b.
    if (data && size > 0)
        std::memcpy(b.data(), data, std::size_t(std::min(size, kMessageSize)));
    MCTelegraphMessage message;
    MCTelegraphData &t = message.telegraph;
    message.number = qint16(get16(b, Number));
    message.senderHigh = get32(b, SenderHigh);
    message.senderLow = get32(b, SenderLow);
    t.portNumber = get16(b, PortNumber);
    t.portDeviceNumber = get16(b, PortDeviceNumber);
    t.channelNumber = get16(b, ChannelNumber);
    t.operatingMode = get16(b, OperatingMode);
    t.scaledOutputSignal = get16(b, ScaledOutputSignal);
    t.alpha = getDouble(b, Alpha);
    t.scaleFactor = getDouble(b, ScaleFactor);
    t.scaleFactorUnits = get16(b, ScaleFactorUnits);
    t.lowPassCutoff = getDouble(b, LowPassCutoff);
    t.membraneCapacitance = getDouble(b, MembraneCapacitance);
    t.externalCommandSensitivity = getDouble(b, ExternalCommandSensitivity);
    t.rawOutputSignal = get16(b, RawOutputSignal);
    t.rawScaleFactor = getDouble(b, RawScaleFactor);
    t.rawScaleFactorUnits = get16(b, RawScaleFactorUnits);
    t.hardwareType = get16(b, HardwareType);
    t.secondaryAlpha = getDouble(b, SecondaryAlpha);
    t.secondaryLowPassCutoff = getDouble(b, SecondaryLowPassCutoff);
    getText(b, ApplicationVersion, t.applicationVersion);
    getText(b, FirmwareVersion, t.firmwareVersion);
    getText(b, DspVersion, t.dspVersion);
    getText(b, SerialNumber, t.serialNumber);
    message.channelID = qint32(get32(b, ChannelID));
    return message;
}

// Each entry is a kind and a count of units, so { 2, 2 } covers 8 bytes and the first three
// entries reach offset 12. An entry such as { 1, 2 } takes in a 16-bit field and the padding after
// it. The entries must keep adding up to 256 bytes; with too few rows the array would silently end
// in zeroed entries.
const SWAPDEFN *byteOrderTable()
{
    // kind 0 skips bytes, 1 swaps 16-bit, 2 swaps 32-bit, 3 swaps doubles.
    static const SWAPDEFN table[kByteOrderEntries] = {
        { 1, 1 }, { 2, 2 }, { 0, 2 }, // number, sender, padding
        // reserved, reserved, port, device, channel, mode
        { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 },
        { 1, 2 }, { 3, 1 }, { 3, 1 }, // scaled output signal, alpha, scale factor
        { 1, 2 }, { 3, 1 }, { 3, 1 }, { 3, 1 }, // units, cut-off, capacitance, command sensitivity
        { 1, 2 }, { 3, 1 }, // raw output signal, raw scale factor
        // raw units, hardware type, secondary gain and cut-off
        { 1, 1 }, { 1, 1 }, { 3, 1 }, { 3, 1 },
        { 0, 16 }, { 0, 16 }, { 0, 16 }, { 0, 16 }, // the four texts
        { 0, 84 }, { 2, 1 }, // tail, channel identifier
    };
    return table;
}

} // namespace Telegraph
