#pragma once
// The Digidata 1320 series device layer: the device record and its
// operations, built on 6-byte SCSI commands over a ScsiTransport. Operations
// return 0 (or 1 where stated) for success and the codes below for failures.

#include "digitizer/digidata1320/ScsiTransport.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace digidata {

constexpr int kDeviceError = -1;
constexpr int kNoMemory = -2;
constexpr int kFirmwareUnreadable = -3;
constexpr int kFirmwareTooLarge = -4;
constexpr int kBadDescriptor = -5;
constexpr int kNotReady = -6;
constexpr int kDiagnosticFailed = -7;
constexpr int kFifoRefused = -8;
constexpr int kAborted = -9; // the abort check asked a wait for data to stop
constexpr int kNoData = -7918; // a Receive that carried only the trailer
constexpr int kUnderrun = -7932;

constexpr int kDescriptorSize = 552;
constexpr int kInquirySize = 254;
constexpr int kDiagnosticSize = 374;
constexpr int kSenseSize = 254;
constexpr int kTrailerSize = 24;
constexpr int kChunkBytes = 32768;
constexpr int kFirmwareLimit = 524288;
constexpr int kMaxSequence = 256;
constexpr std::uint32_t kTimeoutMs = 10000;
constexpr std::uint8_t kFirmwareNeeded = 0xAA;
constexpr std::uint8_t kFirmwareRunning = 0x55;

// Byte order helpers: descriptors are little-endian, inquiry and diagnostic
// data big-endian.
inline void putLE16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void putLE32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline std::uint16_t getLE16(const std::uint8_t *p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t getLE32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}
inline std::uint16_t getBE16(const std::uint8_t *p) { return std::uint16_t((p[0] << 8) | p[1]); }
inline std::uint32_t getBE32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}
inline void putBE16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
inline void putBE32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (24 - 8 * i));
}

// The values taken from the inquiry data.
struct Inquiry
{
    QByteArray product; // bytes 16 to 31
    int fifoThousands = 0; // word 98 / 4
    std::uint16_t minimumTicks = 0;
    std::uint32_t maximumTicks = 0;
    std::uint8_t firmwareState = 0;
};
Inquiry parseInquiry(const std::uint8_t *data);

// 4 Digidata 1320, 5 Digidata 1321, 6 GenePix 4000, 0 anything else.
int deviceKindOfProduct(const QByteArray &product);
// True for the products this layer drives (1320 and 1321).
bool isDigidataProduct(const QByteArray &product);

struct Diagnostic
{
    bool passed = false;
    float dacGain[2] = { 1.0f, 1.0f };
    std::int16_t dacOffset[2] = { 0, 0 };
};
Diagnostic parseDiagnostic(const std::uint8_t *data);

// Called while waiting for data; true stops the wait.
using AbortCheck = std::function<bool()>;

struct AxonDevice
{
    std::uint8_t bus = 0;
    std::uint8_t target = 0;
    std::uint8_t deviceKind = 0;
    std::uint8_t lun = 0;
    std::int32_t ioBlockLength = 176;
    std::int32_t fifoThousands = 0;
    std::int32_t stopCount = 0;
    float dacGain[2] = { 1.0f, 1.0f };
    std::vector<std::uint8_t> inputODR;
    std::vector<std::uint8_t> outputODR;
    std::int16_t dacOffset[2] = { 0, 0 };
    std::uint16_t minimumTicks = 0;
    std::uint32_t maximumTicks = 0;
    std::uint32_t currentTicks = 0;
    std::uint16_t loadedSequenceLength = 0;
    std::int16_t telegraph[4] = {};
    bool isOpen = false;
    bool isInitialized = false;
    bool outputInUse = false;
    std::uint8_t stopMode = 0;
    bool countedStop = false;
    bool acquisitionReady = false;
    std::uint16_t triggerMode = 0;
    char errorText[120] = {};
    std::vector<std::uint8_t> senseBuffer;
    std::vector<std::uint8_t> inquiryData;
    std::uint8_t firmwareState = 0;

    // Command block, kept from one command to the next.
    std::uint8_t command[16] = {};
    std::uint32_t transferred = 0;
    std::uint32_t errorCode = 0;

    QString path; // the transport's device
    ScsiTransport *transport = nullptr; // not owned
    std::vector<std::uint8_t> transfer; // one FIFO chunk and its trailer
};

// The SCSI commands; each gives the command's result.
int TestUnitReady(AxonDevice *device);
int LoadOdr(AxonDevice *device, int number);
int Receive(AxonDevice *device, int queue, int length, std::uint8_t *buffer);
int StartRamware(AxonDevice *device);
int Send(AxonDevice *device, int queue, int length, std::uint8_t *buffer);
int DownloadRamwareChunk(AxonDevice *device, int chunk, int size, std::uint8_t *buffer);
int StartSyncIO(AxonDevice *device, int mode);
int StopSyncIO(AxonDevice *device, int mode);
int InquiryCmd(AxonDevice *device);
int RcvDiagResult(AxonDevice *device, std::uint8_t *buffer);
int SelfDiag(AxonDevice *device, int flag);

int DownloadRamware(AxonDevice *device, const QString &path);
// The device's error code from its sense data; writes errorText.
std::uint32_t getScsiErrCode(AxonDevice *device);

int Digidata_Open(AxonDevice *device);
int Digidata_Initialize(AxonDevice *device, const QString &firmwarePath);
int Digidata_GetFIFOSize(AxonDevice *device);
int Digidata_SelfDiagnostic(AxonDevice *device, int flag);
int Digidata_SetSamplingInterval(AxonDevice *device, std::uint32_t ticks);
int Digidata_SetSequence(AxonDevice *device, int count, const std::uint32_t *entries);
int Digidata_SetAcquistionStopMode(AxonDevice *device, int mode, bool counted, std::int32_t count);
int Digidata_SetTriggerMode(AxonDevice *device, int mode);
int Digidata_InitializeAcquisition(AxonDevice *device);
int Digidata_Start(AxonDevice *device, bool withOutput);
int Digidata_Stop(AxonDevice *device);
int Digidata_WriteFIFO(AxonDevice *device, int count, const short *values);
int Digidata_ReadFIFO(AxonDevice *device, int count, short *values, const AbortCheck &abort = {});
int Digidata_ReadFIFOWhenAvailable(
    AxonDevice *device, int count, short *values, int &got, const AbortCheck &abort = {});
void Digidata_Close(AxonDevice *device);

// The transport's devices that may be a Digidata: those whose model, when
// the system reports one, is a Digidata 1320 or 1321.
std::vector<ScsiDeviceInfo> digidataCandidates(ScsiTransport *transport);

// Creates the device context, then opens the first Digidata among the
// transport's processor devices into devices[0]. Other devices are never
// opened, or closed again at once. count: 1 when one was opened.
int ScsiFindAxonDevices(ScsiTransport *transport, int &count, AxonDevice *devices);

// Chunk sizes of a FIFO read or write of count values, in bytes.
std::vector<int> readChunks(int count);
std::vector<int> writeChunks(int count);

} // namespace digidata
