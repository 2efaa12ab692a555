/*
 * Simulates the acquisition device in memory. execute records each accepted command, applies the
 * first queued injection if it matches, and otherwise lets answer decode the command and fill the
 * buffer. Loaded descriptors steer later reads, sent values fill the output FIFO, and the start
 * command sets the time from which available works out how many conversions are due. Receive
 * consumes those conversions and plays outputs into the registers that inputValue reads back.
 */
#include "support/FakeDigidata.h"

#include "digitizer/digidata1320/AxonDevice.h"
#include "framework/Clock.h"

#include <algorithm>
#include <cstring>

using namespace digidata;

FakeDigidata::FakeDigidata()
{
    ScsiDeviceInfo info;
    info.path = QStringLiteral("/dev/fake-sg0");
    info.model = "Digidata 1320A";
    info.bus = 0;
    info.target = 3;
    deviceList.push_back(info);
}

std::vector<std::uint16_t> FakeDigidata::sequenceOf(const QByteArray &odr)
{
    std::vector<std::uint16_t> entries;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(odr.constData());
    // Entries are 16-bit words from byte 28 on. The one with bit 15 set ends the list and is
    // included; an empty descriptor gives an empty list.
    for (int i = 0; i < 256 && 28 + 2 * i + 1 < odr.size(); ++i) {
        const std::uint16_t entry = getLE16(bytes + 28 + 2 * i);
        entries.push_back(entry);
        if (entry & 0x8000)
            break;
    }
    return entries;
}

std::vector<ScsiDeviceInfo> FakeDigidata::devices() { return deviceList; }

std::uint32_t FakeDigidata::createContext() { return 0; }

std::uint32_t FakeDigidata::open(const QString *path)
{
    // The order decides the error: a missing path comes first, then an unlisted one, and only then
    // a device already open or set to refuse.
    if (!path || path->isEmpty())
        return kMissingArgument;
    const bool known = std::any_of(deviceList.begin(), deviceList.end(),
        [path](const ScsiDeviceInfo &d) { return d.path == *path; });
    if (!known)
        return kNoDevice;
    if (isOpen || refuseOpen)
        return kExclusiveAccess;
    isOpen = true;
    ++opens;
    return 0;
}

// Just the open flag drops; a running acquisition, the FIFO and the registers carry over to the
// next open.
void FakeDigidata::close() { isOpen = false; }

void FakeDigidata::release() { }

std::uint32_t FakeDigidata::checkCondition(
    std::uint8_t *sense, int senseLength, int key, int code, int qualifier, const QByteArray &text)
{
    // Fixed-format sense data with the text from byte 18 on, cut to the buffer. A buffer under 18
    // bytes stays untouched, but the status is returned all the same.
    if (sense && senseLength >= 18) {
        std::memset(sense, 0, std::size_t(senseLength));
        sense[0] = 0x70;
        sense[2] = std::uint8_t(key);
        sense[12] = std::uint8_t(code);
        sense[13] = std::uint8_t(qualifier);
        std::memcpy(sense + 18, text.constData(),
            std::size_t(std::min<qsizetype>(text.size(), senseLength - 18)));
    }
    return kCheckCondition;
}

// Counts conversions since the start, including those already read. It reads descriptor bytes
// without a size check, so Receive verifies the size before calling.
long long FakeDigidata::available() const
{
    if (!running)
        return 0;
    const auto *odr = reinterpret_cast<const std::uint8_t *>(inputODR.constData());
    if (odr[4] == 1 && !triggerPulse)
        return 0;
    // A tick is 0.1 microseconds, so 10 ticks give 1000 conversions after one millisecond. Zero
    // counts as one tick to keep the division valid.
    const double ticks = std::max<std::uint32_t>(getLE32(odr + 8), 1);
    const double now = Clock::current().secondsSinceBoot() * 1e6;
    long long count = (long long)((now - m_startMicroseconds) / (ticks * 0.1));
    // With bit 0 set the run is finite: a stored 1001 stops at 1000 conversions. A stored zero
    // gives -1, which the last line raises to 0.
    if (odr[3] & 1)
        count = std::min<long long>(count, (long long)getLE32(odr + 16) - 1);
    return std::max<long long>(count, 0);
}

short FakeDigidata::inputValue(std::uint16_t code, long long sample) const
{
    // Bit 15 only marks the end of the sequence, so it must not affect the match.
    code &= 0x7FFF;
    short value = 0;
    // Tested first because 0x4001 also has the low byte 0x01. For the DACs bit 8 selects the
    // channel, so 0x0101 reads m_dac[1]; other codes read 0 before the step is added.
    if (code == 0x4001)
        value = short(m_word);
    else if ((code & 0xFF) == 0x01)
        value = m_dac[(code >> 8) & 1];
    if (stepSample >= 0 && sample >= stepSample)
        value = short(value + stepHeight);
    return value;
}

std::uint32_t FakeDigidata::execute(const std::uint8_t *command, int commandLength, void *buffer,
    std::uint32_t &transferCount, ScsiDirection, std::uint32_t, std::uint8_t *sense,
    int senseLength)
{
    // A command refused here is not recorded and uses up no injection.
    if (!isOpen || !command || commandLength != 6) {
        transferCount = 0;
        return kNoContext;
    }
    std::array<std::uint8_t, 6> bytes {};
    std::copy(command, command + 6, bytes.begin());
    commands.push_back(bytes);
    auto *data = static_cast<std::uint8_t *>(buffer);
    // Keeps the caller's buffer size, since answer resets transferCount before it moves anything.
    const std::uint32_t length = buffer ? transferCount : 0;

    // Only the front injection is looked at, so one waiting for another opcode holds back those
    // behind it.
    if (!injections.empty()
        && (injections.front().opcode < 0 || injections.front().opcode == command[0])) {
        const Injection injection = injections.front();
        injections.pop_front();
        std::uint32_t status = injection.status;
        if (injection.keepAnswer)
            status = answer(command, data, length, transferCount, sense, senseLength);
        else
            transferCount = 0;
        // Overwrites just the first n bytes, but reports n as the whole transfer.
        if (!injection.data.isEmpty() && data) {
            const auto n = std::min<std::uint32_t>(length, std::uint32_t(injection.data.size()));
            std::memcpy(data, injection.data.constData(), n);
            transferCount = n;
        }
        if (!injection.sense.isEmpty() && sense && senseLength > 0) {
            std::memset(sense, 0, std::size_t(senseLength));
            std::memcpy(sense, injection.sense.constData(),
                std::size_t(std::min<qsizetype>(injection.sense.size(), senseLength)));
        }
        // Applied last so that it overrides both counts above; it may report more or less than was
        // moved.
        if (injection.transferCount >= 0)
            transferCount = std::uint32_t(std::min<long long>(injection.transferCount, UINT32_MAX));
        // A kept answer returns its own status only when the injected one is 0. A nonzero status
        // wins, although the command has already taken effect.
        return injection.keepAnswer && injection.status == 0 ? status : injection.status;
    }
    return answer(command, data, length, transferCount, sense, senseLength);
}

std::uint32_t FakeDigidata::answer(const std::uint8_t *command, std::uint8_t *data,
    std::uint32_t length, std::uint32_t &transferCount, std::uint8_t *sense, int senseLength)
{
    transferCount = 0;
    switch (command[0]) {
    case 0x00: // TestUnitReady
        // Reported once after StartRamware: the first TestUnitReady fails with 6/0x29 and the next
        // succeeds.
        if (m_unitAttention) {
            m_unitAttention = false;
            return checkCondition(sense, senseLength, 6, 0x29, 0);
        }
        return 0;
    case 0x05: { // LoadOdr
        // The top three bits select the queue, so 0x20 gives 1. Numbers other than 1 store the
        // output descriptor.
        const int number = command[1] >> 5;
        if (!data || length < std::uint32_t(kDescriptorSize))
            return checkCondition(sense, senseLength, 5, 0x24, 0);
        const QByteArray odr(reinterpret_cast<const char *>(data), kDescriptorSize);
        // Load the input descriptor before sending a run's outputs, because values already in the
        // FIFO at this point are skipped.
        if (number == 1) {
            // A new acquisition: values left over from the last one are dropped.
            m_played = (long long)outputFifo.size();
            inputODR = odr;
            loadedInputODRs.push_back(odr);
        } else {
            outputODR = odr;
        }
        transferCount = length;
        return 0;
    }
    case 0x08: { // Receive
        if ((command[1] >> 5) != 1 || !data || length < std::uint32_t(kTrailerSize)
            || inputODR.size() != kDescriptorSize)
            return checkCondition(sense, senseLength, 5, 0x24, 0);
        receiveLengths.push_back(int(length));
        const std::vector<std::uint16_t> sequence = sequenceOf(inputODR);
        const std::vector<std::uint16_t> outputs = sequenceOf(outputODR);
        const long long slotCount = std::max<long long>(1, (long long)sequence.size());
        // Room for the trailer is set aside first; the rest holds two-byte samples.
        const long long wanted = (length - kTrailerSize) / 2;
        long long count = std::min<long long>(wanted, available() - m_produced);
        // With the output running, no conversion goes past the values sent.
        if (startMode == 3 && !outputs.empty())
            count = std::min<long long>(count, (long long)outputFifo.size() - m_played);
        // The count turns negative when fewer conversions are due than were read, as after a stop;
        // the answer is then a trailer alone.
        count = std::max<long long>(0, count);
        for (long long i = 0; i < count; ++i) {
            // Numbering continues across reads, so a read may begin in mid-sequence. With two
            // slots, conversion 5 is slot 1 of sample 2.
            const long long conversion = m_produced + i;
            const std::size_t slot = std::size_t(conversion % slotCount);
            // The output of this conversion plays before its input is read.
            if (startMode == 3 && slot < outputs.size()
                && m_played < (long long)outputFifo.size()) {
                const std::uint16_t out = outputs[slot] & 0x7FFF;
                // A value is used up even when its code matches no register.
                const short value = outputFifo[std::size_t(m_played++)];
                if (out == 0x0001)
                    m_dac[0] = value;
                else if (out == 0x0101)
                    m_dac[1] = value;
                else if (out == 0x4001)
                    m_word = std::uint16_t(value);
            }
            putLE16(
                data + 2 * i, std::uint16_t(inputValue(sequence[slot], conversion / slotCount)));
        }
        m_produced += count;
        // The trailer follows the last sample delivered, so in a short read it lies before the end
        // of the buffer.
        std::uint8_t *trailer = data + 2 * count;
        std::memset(trailer, 0, kTrailerSize);
        for (int t = 0; t < 4; ++t)
            putLE16(trailer + 2 * (8 + t), std::uint16_t(telegraph[t]));
        transferCount = std::uint32_t(2 * count + kTrailerSize);
        return 0;
    }
    case 0x09: // StartRamware
        m_firmwareRunning = true;
        m_unitAttention = true;
        return 0;
    case 0x0A: { // Send
        if ((command[1] >> 5) != 2 || !data || length < std::uint32_t(kTrailerSize))
            return checkCondition(sense, senseLength, 5, 0x24, 0);
        // Refused before anything is stored, so neither the FIFO nor sendLengths changes.
        if (refuseWrites)
            return checkCondition(sense, senseLength, 2, 4, 0x13, refusalText);
        sendLengths.push_back(int(length));
        // Stops before the trailer, and an odd byte left over is ignored.
        for (std::uint32_t i = 0; i + 2 <= length - kTrailerSize; i += 2)
            outputFifo.push_back(short(getLE16(data + i)));
        transferCount = length;
        return 0;
    }
    case 0x0D: // DownloadRamware
        // The size is big-endian: bytes 0x02 and 0x00 give 512.
        firmwareChunks.emplace_back(command[2], (command[3] << 8) | command[4]);
        transferCount = length;
        return 0;
    case 0x0E: // StartSyncIO
        running = true;
        // The top two bits hold the mode: 0xC0 gives 3, the mode in which Receive plays outputs.
        startMode = command[5] >> 6;
        m_startMicroseconds = Clock::current().secondsSinceBoot() * 1e6;
        // m_played is left alone here, so values sent between loading and starting are still
        // played.
        m_produced = 0;
        return 0;
    case 0x0F: // StopSyncIO
        running = false;
        return 0;
    case 0x12: { // InquiryCmd
        if (!data || length < std::uint32_t(kInquirySize))
            return checkCondition(sense, senseLength, 5, 0x24, 0);
        std::memset(data, 0, length);
        std::memcpy(data + 8, "Axon    ", 8);
        std::memset(data + 16, ' ', 16);
        // A shorter product name keeps its trailing blanks, a longer one is cut at 16 bytes.
        std::memcpy(
            data + 16, product.constData(), std::size_t(std::min<qsizetype>(product.size(), 16)));
        putBE16(data + 98, fifoWord);
        putBE16(data + 106, minimumTicks);
        putBE32(data + 108, maximumTicks);
        data[196] = firmwareNeeded && !m_firmwareRunning ? kFirmwareNeeded : 0;
        transferCount = kInquirySize;
        return 0;
    }
    case 0x1C: { // RcvDiagResult
        if (!data || length < std::uint32_t(kDiagnosticSize))
            return checkCondition(sense, senseLength, 5, 0x24, 0);
        std::memset(data, 0, length);
        const std::uint8_t flag = diagnosticPasses ? 1 : 0;
        for (int i = 1; i <= 17; i += 2)
            data[i] = 1;
        // These flags are set whatever the configuration; a failed diagnostic shows only in byte
        // 125.
        data[73] = data[115] = 1;
        data[125] = flag;
        // Byte offsets of the three words of each DAC, in the order of dacWords.
        const int words[2][3] = { { 116, 120, 122 }, { 126, 130, 132 } };
        for (int d = 0; d < 2; ++d) {
            for (int w = 0; w < 3; ++w)
                putBE16(data + words[d][w], dacWords[d][w]);
        }
        transferCount = kDiagnosticSize;
        return 0;
    }
    case 0x1D: // SelfDiag
        return 0;
    default:
        return checkCondition(sense, senseLength, 5, 0x20, 0);
    }
}
