#pragma once
// The SCSI transport under the Digidata device layer: five operations with
// fixed result codes, so the layer above never sees how commands travel.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum class ScsiDirection { None, FromDevice, ToDevice };

// A processor-type device the transport can open.
struct ScsiDeviceInfo
{
    QString path; // what open() takes, e.g. /dev/sg3
    QByteArray model; // product identification as the system reports it (may be empty)
    int bus = 0;
    int target = 0;
};

class ScsiTransport
{
public:
    static constexpr std::uint32_t kNoMemory = 0xE00002BD;
    static constexpr std::uint32_t kMissingArgument = 0xE00002CD;
    static constexpr std::uint32_t kNoDevice = 0xE00002C0;
    static constexpr std::uint32_t kNoContext = 0xE00002BC;
    static constexpr std::uint32_t kExclusiveAccess
        = 0xE00002C5; // another program holds the device
    static constexpr std::uint32_t kIoError = 0xE00002CA; // the command did not reach the device
    static constexpr std::uint32_t kTaskGood = 0;
    static constexpr std::uint32_t kCheckCondition = 2;

    virtual ~ScsiTransport();

    // Processor devices, in the order they are searched.
    virtual std::vector<ScsiDeviceInfo> devices() = 0;

    virtual std::uint32_t createContext() = 0;
    // path null or empty: kMissingArgument; no such device: kNoDevice.
    virtual std::uint32_t open(const QString *path) = 0;
    // Runs one command. transferCount: in the buffer length, out the bytes
    // moved. sense: senseLength bytes the device's sense data goes into.
    // Returns the task status (0 good, 2 check condition) or a transport code.
    virtual std::uint32_t execute(const std::uint8_t *command, int commandLength, void *buffer,
        std::uint32_t &transferCount, ScsiDirection direction, std::uint32_t timeoutMs,
        std::uint8_t *sense, int senseLength)
        = 0;
    virtual void close() = 0;
    virtual void release() = 0;
};

// Opens through a process-wide table of open devices: a second open of a path
// already open shares that handle, counted, so two device objects can drive
// one device although the device node itself allows a single open.
class SharedScsiTransport : public ScsiTransport
{
public:
    explicit SharedScsiTransport(std::shared_ptr<ScsiTransport> device);
    ~SharedScsiTransport() override;

    std::vector<ScsiDeviceInfo> devices() override;
    std::uint32_t createContext() override;
    std::uint32_t open(const QString *path) override;
    std::uint32_t execute(const std::uint8_t *command, int commandLength, void *buffer,
        std::uint32_t &transferCount, ScsiDirection direction, std::uint32_t timeoutMs,
        std::uint8_t *sense, int senseLength) override;
    void close() override;
    void release() override;

    // Opens held for path across the process (for tests).
    static int openCount(const QString &path);

private:
    std::shared_ptr<ScsiTransport> m_device; // used to open
    std::shared_ptr<ScsiTransport> m_open; // the handle in use, possibly another object's
    QString m_path;
};
