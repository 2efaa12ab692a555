#pragma once
// The Linux transport: SCSI generic devices (/dev/sgN) driven with the SG_IO
// ioctl. The device node is opened exclusively and held while open.

#include "digitizer/digidata1320/ScsiTransport.h"

#include <scsi/sg.h>

class SgIoTransport : public ScsiTransport
{
public:
    static constexpr unsigned kSenseLength = 254;

    // sysfsRoot: where class/scsi_generic is looked up ("/sys" on a real system).
    explicit SgIoTransport(
        QString sysfsRoot = QStringLiteral("/sys"), QString deviceRoot = QStringLiteral("/dev"));
    ~SgIoTransport() override;

    std::vector<ScsiDeviceInfo> devices() override;
    std::uint32_t createContext() override;
    std::uint32_t open(const QString *path) override;
    std::uint32_t execute(const std::uint8_t *command, int commandLength, void *buffer,
        std::uint32_t &transferCount, ScsiDirection direction, std::uint32_t timeoutMs,
        std::uint8_t *sense, int senseLength) override;
    void close() override;
    void release() override;

    // The request for one command.
    static sg_io_hdr_t makeHeader(const std::uint8_t *command, void *buffer, std::uint32_t length,
        ScsiDirection direction, std::uint32_t timeoutMs, std::uint8_t *sense, int senseLength);

private:
    QString m_sysfsRoot;
    QString m_deviceRoot;
    int m_fd = -1;
    bool m_context = false;
};
