/*
 * Drives a Digidata over 6-byte SCSI commands: a command function fills the device's command
 * block, action passes it to the transport, and failures are decoded from the sense buffer. After
 * opening and initializing, the setters write their settings into the record and two descriptors
 * in memory; Digidata_InitializeAcquisition completes these and loads them into the device, which
 * Digidata_Start requires. Samples move in chunks, each followed by a 24-byte trailer, through one
 * shared transfer buffer, so calls on the same device must not overlap.
 */
#include "digitizer/digidata1320/AxonDevice.h"

#include "framework/Clock.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace digidata {

namespace {

constexpr int kFifoInQueue = 1;
constexpr int kFifoOutQueue = 2;

// Runs the command in the device's command block. A check condition is the
// device refusing the command: a failure whose reason is in the sense data.
int action(AxonDevice *device, void *buffer, std::uint32_t length, ScsiDirection direction)
{
    // Cleared before the transport check, so a command that cannot run leaves no byte count from
    // the one before.
    device->transferred = 0;
    if (!device->transport)
        return int(ScsiTransport::kNoContext);
    std::uint32_t count = length;
    if (int(device->senseBuffer.size()) < kSenseSize)
        device->senseBuffer.assign(kSenseSize, 0);
    const std::uint32_t status = device->transport->execute(device->command, 6,
        length ? buffer : nullptr, count, length ? direction : ScsiDirection::None, kTimeoutMs,
        device->senseBuffer.data(), kSenseSize);
    device->transferred = std::min(count, length);
    return int(status);
}

// Writes just the listed bytes; the others keep the previous command's values, so a command that
// needs a zero must list it.
void setCommand(AxonDevice *device, std::initializer_list<std::pair<int, int>> bytes)
{
    for (const auto &[index, value] : bytes)
        device->command[index] = std::uint8_t(value);
}

void recordError(AxonDevice *device) { device->errorCode = getScsiErrCode(device); }

// Callers accept key 6, SCSI's unit attention, which reports an event such as a reset and not a
// failed device.
std::uint8_t senseKey(const AxonDevice *device)
{
    return device->senseBuffer.size() > 2 ? device->senseBuffer[2] : 0;
}

// New bytes are zero and existing contents are kept. The transfer buffer holds the largest chunk
// and its trailer, 32768 + 24 = 32792 bytes. If memory runs out, all five buffers are emptied so
// that no partial set remains.
bool ensureBuffers(AxonDevice *device)
{
    try {
        device->inputODR.resize(kDescriptorSize);
        device->outputODR.resize(kDescriptorSize);
        device->inquiryData.resize(kInquirySize);
        device->senseBuffer.resize(kSenseSize);
        device->transfer.resize(kChunkBytes + kTrailerSize);
    } catch (const std::bad_alloc &) {
        device->inputODR.clear();
        device->outputODR.clear();
        device->inquiryData.clear();
        device->senseBuffer.clear();
        device->transfer.clear();
        return false;
    }
    return true;
}

void takeTelegraph(AxonDevice *device, const std::uint8_t *trailer)
{
    for (int i = 0; i < 4; ++i)
        device->telegraph[i] = std::int16_t(getLE16(trailer + 2 * (8 + i)));
}

// Whole-value bytes moved into the chunk's data part.
int dataBytes(const AxonDevice *device, int length)
{
    // The trailer is part of transferred, so it comes off first. Clearing the lowest bit drops
    // half a sample: 1047 bytes moved leave 1023, then 1022.
    const int moved = int(device->transferred) - kTrailerSize;
    return std::clamp(moved, 0, length) & ~1;
}

} // namespace

// Reads fixed offsets, so data must hold at least 197 bytes. A FIFO word of 128 gives
// fifoThousands 32, which Digidata_GetFIFOSize reports as 32000.
Inquiry parseInquiry(const std::uint8_t *data)
{
    Inquiry result;
    result.product = QByteArray(reinterpret_cast<const char *>(data + 16), 16);
    result.fifoThousands = getBE16(data + 98) / 4;
    result.minimumTicks = getBE16(data + 106);
    result.maximumTicks = getBE32(data + 108);
    result.firmwareState = data[196];
    return result;
}

int deviceKindOfProduct(const QByteArray &product)
{
    if (product.startsWith("Digidata 1320"))
        return 4;
    if (product.startsWith("Digidata 1321"))
        return 5;
    if (product.startsWith("GenePix 4000"))
        return 6;
    return 0;
}

bool isDigidataProduct(const QByteArray &product)
{
    const int kind = deviceKindOfProduct(product);
    return kind == 4 || kind == 5;
}

// Passing takes twelve nonzero flag bytes: the odd ones from 1 to 17, then 73, 115 and 125. The
// data must reach byte 133, the end of the second gain word.
Diagnostic parseDiagnostic(const std::uint8_t *data)
{
    Diagnostic result;
    result.passed = true;
    for (int i = 1; i <= 17; i += 2)
        result.passed = result.passed && data[i] != 0;
    result.passed = result.passed && data[73] != 0 && data[115] != 0 && data[125] != 0;
    const int offsetWord[2] = { 116, 126 };
    const int divisorWord[2] = { 120, 130 };
    const int gainWord[2] = { 122, 132 };
    for (int d = 0; d < 2; ++d) {
        const std::uint16_t divisor = getBE16(data + divisorWord[d]);
        const std::uint16_t gain = getBE16(data + gainWord[d]);
        // A zero in either word selects the neutral pair 1.0 and 0, which also avoids dividing by
        // zero. Otherwise gain 1010 over divisor 1000 gives 1.01.
        if (divisor == 0 || gain == 0) {
            result.dacGain[d] = 1.0f;
            result.dacOffset[d] = 0;
        } else {
            result.dacGain[d] = float(gain) / float(divisor);
            result.dacOffset[d] = std::int16_t(getBE16(data + offsetWord[d]));
        }
    }
    return result;
}

// Packs sense key, code and qualifier into one number: 2, 4 and 19 give 0x020413, the value
// Digidata_WriteFIFO looks for. Fewer than 18 sense bytes give 0.
std::uint32_t getScsiErrCode(AxonDevice *device)
{
    if (device->senseBuffer.size() < 18) {
        std::snprintf(device->errorText, sizeof device->errorText, " 0, 0, 0.");
        return 0;
    }
    const std::uint8_t *sense = device->senseBuffer.data();
    const int key = sense[2], code = sense[12], qualifier = sense[13];
    // The text may lack a terminator, so the search stops at the buffer's end and at most 119
    // characters go into a zeroed array. Long text can push the numbers out of errorText, but not
    // out of the returned code.
    const std::size_t available = device->senseBuffer.size() - 18;
    const char *text = reinterpret_cast<const char *>(sense + 18);
    const std::size_t length
        = std::min<std::size_t>(strnlen(text, available), sizeof device->errorText - 1);
    char copy[sizeof device->errorText] = {};
    std::memcpy(copy, text, length);
    std::snprintf(
        device->errorText, sizeof device->errorText, "%s %d, %d, %d.", copy, key, code, qualifier);
    return (std::uint32_t(key) << 16) | (std::uint32_t(code) << 8) | std::uint32_t(qualifier);
}

int TestUnitReady(AxonDevice *device)
{
    // Digidata_Open and Digidata_Initialize read the sense key after a failure here; a key left by
    // an earlier command could pass for this one's.
    std::fill(device->senseBuffer.begin(), device->senseBuffer.end(), 0);
    setCommand(device, { { 0, 0x00 }, { 4, 0 }, { 5, 0 } });
    return action(device, nullptr, 0, ScsiDirection::None);
}

int LoadOdr(AxonDevice *device, int number)
{
    if (number != 1 && number != 2)
        return kBadDescriptor;
    // Bytes 3 and 4 spell 0x0228 = 552 = kDescriptorSize, so they must change together with the
    // constant.
    setCommand(device, { { 0, 0x05 }, { 1, number << 5 }, { 2, 0 }, { 3, 0x02 }, { 4, 0x28 } });
    std::vector<std::uint8_t> &odr = number == 1 ? device->inputODR : device->outputODR;
    odr.resize(kDescriptorSize);
    return action(device, odr.data(), kDescriptorSize, ScsiDirection::ToDevice);
}

// The length includes the trailer and goes out high byte first: 32768 + 24 = 32792 is 0x8018, sent
// as 0x80 and 0x18. A result of kNoData means the caller may ask again; other nonzero results are
// errors.
int Receive(AxonDevice *device, int queue, int length, std::uint8_t *buffer)
{
    setCommand(device,
        { { 0, 0x08 }, { 1, queue << 5 }, { 2, 0 }, { 3, length >> 8 }, { 4, length & 0xFF },
            { 5, 0x80 } });
    // An underrun or no-data status is first taken as success, because the byte count decides: 24
    // bytes or fewer become kNoData, 25 or more count as data.
    int result = action(device, buffer, std::uint32_t(length), ScsiDirection::FromDevice);
    if (result == kNoData || result == kUnderrun)
        result = 0;
    // A transfer that holds no more than the trailer carries no data; one cut short of the
    // trailer must not pass for a chunk of zero samples either.
    if (result == 0 && device->transferred <= std::uint32_t(kTrailerSize))
        result = kNoData;
    return result;
}

int StartRamware(AxonDevice *device)
{
    setCommand(device, { { 0, 0x09 }, { 1, 0 }, { 4, 0 } });
    return action(device, nullptr, 0, ScsiDirection::None);
}

int Send(AxonDevice *device, int queue, int length, std::uint8_t *buffer)
{
    setCommand(device,
        { { 0, 0x0A }, { 1, queue << 5 }, { 2, 0 }, { 3, length >> 8 }, { 4, length & 0xFF },
            { 5, 0 } });
    return action(device, buffer, std::uint32_t(length), ScsiDirection::ToDevice);
}

int DownloadRamwareChunk(AxonDevice *device, int chunk, int size, std::uint8_t *buffer)
{
    setCommand(
        device, { { 0, 0x0D }, { 1, 0 }, { 2, chunk }, { 3, size >> 8 }, { 4, size & 0xFF } });
    return action(device, buffer, std::uint32_t(size), ScsiDirection::ToDevice);
}

// The mode lands in the top two bits of byte 5: 1, input alone, gives 0x40, and 3, input with
// output, gives 0xC0.
int StartSyncIO(AxonDevice *device, int mode)
{
    setCommand(device, { { 0, 0x0E }, { 1, 0 }, { 4, 0 }, { 5, mode << 6 } });
    return action(device, nullptr, 0, ScsiDirection::None);
}

int StopSyncIO(AxonDevice *device, int mode)
{
    setCommand(device, { { 0, 0x0F }, { 1, 0 }, { 4, 0 }, { 5, mode << 6 } });
    return action(device, nullptr, 0, ScsiDirection::None);
}

int InquiryCmd(AxonDevice *device)
{
    setCommand(device, { { 0, 0x12 }, { 1, 0 }, { 4, 0xFE } });
    // Zeroed first, so that fields a short reply does not reach cannot show the previous reply's
    // values.
    device->inquiryData.assign(kInquirySize, 0);
    return action(device, device->inquiryData.data(), kInquirySize, ScsiDirection::FromDevice);
}

int RcvDiagResult(AxonDevice *device, std::uint8_t *buffer)
{
    setCommand(device, { { 0, 0x1C }, { 1, 0 }, { 3, 0x01 }, { 4, 0x76 } });
    return action(device, buffer, kDiagnosticSize, ScsiDirection::FromDevice);
}

int SelfDiag(AxonDevice *device, int flag)
{
    setCommand(device, { { 0, 0x1D }, { 1, 0 }, { 4, 0 }, { 5, flag << 7 } });
    return action(device, nullptr, 0, ScsiDirection::None);
}

int DownloadRamware(AxonDevice *device, const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (path.isEmpty() || !info.isFile() || !file.open(QIODevice::ReadOnly))
        return kFirmwareUnreadable;
    const qint64 size = info.size();
    if (size >= kFirmwareLimit)
        return kFirmwareTooLarge;
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> buffer(kChunkBytes);
    // 70000 bytes give two chunks of 32768 and one of 4464. An exact multiple such as 65536 ends
    // with a chunk of length 0, which is sent without reading the file.
    const int chunks = int(size / kChunkBytes) + 1;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const int length = chunk + 1 < chunks ? kChunkBytes : int(size % kChunkBytes);
        if (length > 0 && file.read(reinterpret_cast<char *>(buffer.data()), length) != length)
            return kFirmwareUnreadable;
        const int result = DownloadRamwareChunk(device, chunk, length, buffer.data());
        if (result != 0)
            return result;
    }
    return 0;
}

int Digidata_Open(AxonDevice *device)
{
    if (device->isOpen)
        return 0;
    if (!ensureBuffers(device))
        return kNoMemory;
    if (device->transport && !device->path.isEmpty()) {
        const std::uint32_t opened = device->transport->open(&device->path);
        if (opened != 0)
            return int(opened);
    }
    // A unit that was just reset may refuse this first command with key 6; opening goes on then,
    // while any other refusal ends it.
    if (TestUnitReady(device) != 0 && senseKey(device) != 6) {
        recordError(device);
        return kDeviceError;
    }
    if (InquiryCmd(device) != 0) {
        recordError(device);
        return kDeviceError;
    }
    const Inquiry inquiry = parseInquiry(device->inquiryData.data());
    device->deviceKind = std::uint8_t(deviceKindOfProduct(inquiry.product));
    device->lun = 0;
    device->ioBlockLength = 176;
    device->fifoThousands = inquiry.fifoThousands;
    device->isOpen = true;
    return 0;
}

// Repeats the inquiry for the tick limits and the current firmware state, and resets the stop and
// trigger settings; interval and sequence in the descriptors are kept. Firmware is downloaded only
// when the device reports state 0xAA.
int Digidata_Initialize(AxonDevice *device, const QString &firmwarePath)
{
    if (!device->isOpen)
        return kDeviceError;
    if (InquiryCmd(device) != 0) {
        recordError(device);
        return kDeviceError;
    }
    const Inquiry inquiry = parseInquiry(device->inquiryData.data());
    device->fifoThousands = inquiry.fifoThousands;
    device->minimumTicks = inquiry.minimumTicks;
    device->maximumTicks = inquiry.maximumTicks;
    device->firmwareState = inquiry.firmwareState;
    device->stopMode = 1;
    device->countedStop = false;
    device->stopCount = 0;
    device->triggerMode = 0;
    device->acquisitionReady = false;
    if (device->firmwareState != kFirmwareNeeded) {
        device->isInitialized = true;
        return 0;
    }
    if (DownloadRamware(device, firmwarePath) != 0 || StartRamware(device) != 0) {
        recordError(device);
        return kDeviceError;
    }
    device->firmwareState = kFirmwareRunning;
    device->isInitialized = true;
    // The firmware needs 300 ticks (5 s) to start.
    const double end = Clock::current().secondsSinceBoot() + 5.0;
    // Spins without sleeping or handling events, so the calling thread is held for the full time.
    while (Clock::current().secondsSinceBoot() < end) { }
    if (TestUnitReady(device) != 0 && senseKey(device) != 6) {
        recordError(device);
        // Withdraws the flag set before the wait, so the setters refuse a device that did not come
        // up.
        device->isInitialized = false;
        return kDeviceError;
    }
    return 0;
}

int Digidata_GetFIFOSize(AxonDevice *device) { return device->fifoThousands * 1000; }

int Digidata_SelfDiagnostic(AxonDevice *device, int flag)
{
    std::vector<std::uint8_t> result;
    try {
        result.assign(kDiagnosticSize, 0);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    const int started = SelfDiag(device, flag);
    if (started != 0) {
        recordError(device);
        return started;
    }
    if (RcvDiagResult(device, result.data()) != 0) {
        recordError(device);
        return kDeviceError;
    }
    const Diagnostic diagnostic = parseDiagnostic(result.data());
    if (!diagnostic.passed)
        return kDiagnosticFailed;
    // Stored only after a pass. Digidata_WriteFIFO sends its values unscaled, so applying these
    // corrections is left to the caller.
    for (int d = 0; d < 2; ++d) {
        device->dacGain[d] = diagnostic.dacGain[d];
        device->dacOffset[d] = diagnostic.dacOffset[d];
    }
    return 0;
}

// Returns 1 when set and 0 when refused. Both descriptors get the same interval, and the device
// receives it at the next Digidata_InitializeAcquisition.
int Digidata_SetSamplingInterval(AxonDevice *device, std::uint32_t ticks)
{
    if (!device->isInitialized || ticks < device->minimumTicks || ticks > device->maximumTicks)
        return 0;
    putLE32(device->inputODR.data() + 8, ticks);
    putLE32(device->outputODR.data() + 8, ticks);
    device->currentTicks = ticks;
    return 1;
}

// An entry holds the input word in its low half and the output word in its high half. The tables
// start at byte 28, so 256 entries end at byte 539, inside the 552-byte descriptor. A count out of
// range sets the loaded length to 0, which makes Digidata_ReadFIFOWhenAvailable refuse to read.
int Digidata_SetSequence(AxonDevice *device, int count, const std::uint32_t *entries)
{
    if (!device->isInitialized)
        return 0;
    if (count < 0 || count > kMaxSequence) {
        device->loadedSequenceLength = 0;
        return 0;
    }
    device->outputInUse = false;
    for (int i = 0; i < count; ++i) {
        std::uint16_t input = std::uint16_t(entries[i] & 0xFFFF);
        std::uint16_t output = std::uint16_t(entries[i] >> 16);
        // Tested before the end mark is added; afterwards even a last output word of 0 would look
        // like output in use.
        if (output != 0)
            device->outputInUse = true;
        // Bit 15 marks the last entry in both tables: 0x00020001 in last place is stored as 0x8001
        // and 0x8002.
        if (i == count - 1) {
            input |= 0x8000;
            output |= 0x8000;
        }
        putLE16(device->inputODR.data() + 28 + 2 * i, input);
        putLE16(device->outputODR.data() + 28 + 2 * i, output);
    }
    device->loadedSequenceLength = std::uint16_t(count);
    return 1;
}

int Digidata_SetAcquistionStopMode(AxonDevice *device, int mode, bool counted, std::int32_t count)
{
    if (!device->isInitialized || (counted && count == 0))
        return 0;
    device->stopMode = std::uint8_t(mode);
    device->countedStop = counted;
    device->stopCount = counted ? count : 0;
    return 1;
}

int Digidata_SetTriggerMode(AxonDevice *device, int mode)
{
    if (!device->isInitialized)
        return 0;
    device->triggerMode = std::uint16_t(mode);
    if (mode == 1 || mode == 2) {
        device->inputODR[5] = 0;
        device->outputODR[5] = 0;
    }
    return 1;
}

int Digidata_InitializeAcquisition(AxonDevice *device)
{
    if (!device->isInitialized)
        return kNotReady;
    // Fills what the setters keep in the record; the interval at byte 8, the sequence at byte 28
    // and byte 5 stay as they were. A counted stop in stop mode 1 makes byte 3 0x81.
    const auto fill = [device](std::vector<std::uint8_t> &odr, std::uint32_t stop) {
        odr[0] = 1;
        odr[1] = 0;
        odr[2] = 1;
        odr[3] = std::uint8_t((device->stopMode == 1 ? 0x80 : 0) | (device->countedStop ? 1 : 0));
        odr[4] = std::uint8_t(device->triggerMode);
        odr[7] = 0;
        putLE32(odr.data() + 16, stop);
    };
    // The input's stop value is one above the output's: a count of 1000 loads 1001 and 1000, and
    // an uncounted run loads 1 and 0.
    fill(device->inputODR, std::uint32_t(device->stopCount) + 1);
    if (LoadOdr(device, 1) != 0) {
        recordError(device);
        return kDeviceError;
    }
    if (device->outputInUse) {
        fill(device->outputODR, std::uint32_t(device->stopCount));
        if (LoadOdr(device, 2) != 0) {
            recordError(device);
            return kDeviceError;
        }
    }
    // Digidata_Stop clears this again, so the descriptors must be loaded anew before each restart.
    device->acquisitionReady = true;
    return 0;
}

int Digidata_Start(AxonDevice *device, bool withOutput)
{
    if (!device->isInitialized || !device->acquisitionReady)
        return kNotReady;
    // Output needs both the caller's request and a nonzero output word in the sequence; without
    // such a word the run is input alone.
    if (StartSyncIO(device, withOutput && device->outputInUse ? 3 : 1) != 0) {
        recordError(device);
        return kDeviceError;
    }
    return 0;
}

int Digidata_Stop(AxonDevice *device)
{
    device->acquisitionReady = false;
    if (StopSyncIO(device, device->outputInUse ? 3 : 1) != 0 && senseKey(device) != 6) {
        recordError(device);
        return kDeviceError;
    }
    return 0;
}

// Splits the bytes into nearly equal even sizes instead of full chunks and a small rest. 40000
// values are 80000 bytes in 3 chunks: 80000 / 6 = 13333, times 2 plus 2 is 26668, giving 26668,
// 26668 and 26664. The added 2 makes up for rounding down, so no fourth chunk is left over.
std::vector<int> readChunks(int count)
{
    std::vector<int> sizes;
    if (count <= 0)
        return sizes;
    const int bytes = 2 * count;
    const int chunks = count / 16372 + 1;
    const int size = (bytes / (2 * chunks)) * 2 + 2;
    for (int left = bytes; left > 0; left -= sizes.back())
        sizes.push_back(std::min(size, left));
    return sizes;
}

// Splits by bytes against kChunkBytes: 16384 values, exactly 32768 bytes, already go as two chunks
// of 16386 and 16382.
std::vector<int> writeChunks(int count)
{
    std::vector<int> sizes;
    if (count <= 0)
        return sizes;
    const int bytes = 2 * count;
    const int chunks = bytes / kChunkBytes + 1;
    const int size = chunks == 1 ? bytes : (bytes / (2 * chunks)) * 2 + 2;
    for (int left = bytes; left > 0; left -= sizes.back())
        sizes.push_back(std::min(size, left));
    return sizes;
}

int Digidata_WriteFIFO(AxonDevice *device, int count, const short *values)
{
    if (device->transfer.size() < std::size_t(kChunkBytes + kTrailerSize))
        return kDeviceError;
    const std::uint8_t *source = reinterpret_cast<const std::uint8_t *>(values);
    int offset = 0;
    for (const int size : writeChunks(count)) {
        std::uint8_t *chunk = device->transfer.data();
        std::memcpy(chunk, source + offset, std::size_t(size));
        // The shared buffer may still hold sample bytes where this chunk's trailer goes.
        std::memset(chunk + size, 0, kTrailerSize);
        if (Send(device, kFifoOutQueue, size + kTrailerSize, chunk) != 0) {
            // Earlier chunks have already gone out when one fails. This one sense code gets its
            // own result, so callers can tell a refusal by the FIFO from other errors.
            return getScsiErrCode(device) == 0x020413 ? kFifoRefused : kDeviceError;
        }
        offset += size;
    }
    return 0;
}

// Reads the full count, for which values must have room, or fails. Empty replies are retried at
// once; without an abort check, only data or a device error ends the wait.
int Digidata_ReadFIFO(AxonDevice *device, int count, short *values, const AbortCheck &abort)
{
    if (count <= 0 || device->transfer.size() < std::size_t(kChunkBytes + kTrailerSize))
        return kDeviceError;
    std::uint8_t *target = reinterpret_cast<std::uint8_t *>(values);
    int offset = 0;
    for (const int size : readChunks(count)) {
        for (;;) {
            std::uint8_t *chunk = device->transfer.data();
            std::memset(chunk, 0, std::size_t(size + kTrailerSize));
            const int result = Receive(device, kFifoInQueue, size + kTrailerSize, chunk);
            if (result == 0)
                break;
            if (result != kNoData) {
                recordError(device);
                return kDeviceError;
            }
            if (abort && abort())
                return kAborted;
        }
        std::memcpy(target + offset, device->transfer.data(), std::size_t(size));
        takeTelegraph(device, device->transfer.data() + size);
        offset += size;
    }
    return 0;
}

// Returns what is there in whole sequences, where Digidata_ReadFIFO holds out for the full count.
// After an abort or a device error, got still tells how many values were copied.
int Digidata_ReadFIFOWhenAvailable(
    AxonDevice *device, int count, short *values, int &got, const AbortCheck &abort)
{
    got = 0;
    const int sequence = 2 * device->loadedSequenceLength;
    if (count <= 0 || sequence == 0
        || device->transfer.size() < std::size_t(kChunkBytes + kTrailerSize))
        return kDeviceError;
    std::uint8_t *target = reinterpret_cast<std::uint8_t *>(values);
    const int wanted = 2 * count;
    int bytes = 0;
    while (bytes < wanted) {
        // Whole sequences keep the values aligned with the sequence entries. With 4 entries, 8
        // bytes, a count of 10 asks for 16 of its 20 bytes; a count of 3 asks for nothing and
        // returns 0 with got 0.
        int length = (std::min(wanted - bytes, kChunkBytes) / sequence) * sequence;
        if (length == 0)
            break;
        int moved = 0;
        for (;;) {
            std::uint8_t *chunk = device->transfer.data();
            std::memset(chunk, 0, std::size_t(length + kTrailerSize));
            const int result = Receive(device, kFifoInQueue, length + kTrailerSize, chunk);
            if (result == 0) {
                moved = (dataBytes(device, length) / sequence) * sequence;
                if (moved > 0)
                    break;
            } else if (result != kNoData) {
                recordError(device);
                got = bytes / 2;
                return kDeviceError;
            }
            if (abort && abort()) {
                got = bytes / 2;
                return kAborted;
            }
            // Asks for about half as much after an unsuccessful try, so slow sampling still
            // delivers soon. With 8-byte sequences, 20000 shrinks to 10000, 5000, 2496 and so on
            // down to 72, which is under the bound of 16 * 8 = 128.
            if (length > 16 * sequence)
                length = std::max(sequence, (length / 2 / sequence) * sequence);
        }
        std::memcpy(target + bytes, device->transfer.data(), std::size_t(moved));
        takeTelegraph(device, device->transfer.data() + moved);
        bytes += moved;
        // Only a full 32768 bytes leads to another read; a smaller chunk ends the call
        // successfully, even with got below count.
        if (moved < kChunkBytes)
            break;
    }
    got = bytes / 2;
    return 0;
}

// Interval and sequence go with the descriptors and must be set again after reopening. The sense
// buffer stays, so getScsiErrCode can still decode it.
void Digidata_Close(AxonDevice *device)
{
    if (device->transport) {
        device->transport->close();
        device->transport->release();
    }
    device->inputODR.clear();
    device->outputODR.clear();
    device->inquiryData.clear();
    device->transfer.clear();
    device->isOpen = false;
    device->isInitialized = false;
    device->outputInUse = false;
    device->acquisitionReady = false;
}

// Devices without a model text stay in, since only an inquiry can settle what they are. The
// transport must not be null.
std::vector<ScsiDeviceInfo> digidataCandidates(ScsiTransport *transport)
{
    std::vector<ScsiDeviceInfo> candidates;
    for (ScsiDeviceInfo &info : transport->devices()) {
        if (info.model.isEmpty() || isDigidataProduct(info.model))
            candidates.push_back(std::move(info));
    }
    return candidates;
}

int ScsiFindAxonDevices(ScsiTransport *transport, int &count, AxonDevice *devices)
{
    count = 0;
    if (!transport)
        return int(ScsiTransport::kNoContext);
    const std::uint32_t context = transport->createContext();
    if (context != 0)
        return int(context);
    // The system's model text, when it has one, decides before anything is opened.
    for (const ScsiDeviceInfo &info : digidataCandidates(transport)) {
        const std::uint32_t opened = transport->open(&info.path);
        if (opened != 0)
            continue;
        // Inquires through a temporary record, so devices[0] stays untouched until a product
        // matches. Devices that do not open or match are skipped, and finding none still returns
        // 0, with count 0.
        AxonDevice probe;
        probe.transport = transport;
        probe.senseBuffer.assign(kSenseSize, 0);
        if (InquiryCmd(&probe) != 0
            || !isDigidataProduct(parseInquiry(probe.inquiryData.data()).product)) {
            transport->close();
            continue;
        }
        AxonDevice &device = devices[0];
        // The transport stays open on this device, but the fresh record has isOpen false, so
        // Digidata_Open is still needed to set up its buffers.
        device = AxonDevice {};
        device.transport = transport;
        device.path = info.path;
        device.bus = std::uint8_t(info.bus);
        device.target = std::uint8_t(info.target);
        count = 1;
        return 0;
    }
    return 0;
}

} // namespace digidata
