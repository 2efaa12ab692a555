/*
 * Finds SCSI generic devices through sysfs and passes six-byte commands to one opened device node.
 * A caller creates a context, opens a path and then executes commands; execute refuses to run
 * until both steps have succeeded. The flag and the descriptor are the state these calls share:
 * close drops the descriptor, release drops both. Results are numeric codes with 0 for success,
 * and execute hands back the device's own status once the transport has worked.
 */
#include "digitizer/digidata1320/SgIoTransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A file that can't be opened gives an empty array, so a caller's comparison fails without a
// separate error path. Trimming removes the newline and padding that sysfs text carries.
QByteArray readSysfsText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256).trimmed();
}

} // namespace

SgIoTransport::SgIoTransport(QString sysfsRoot, QString deviceRoot)
    : m_sysfsRoot(std::move(sysfsRoot))
    , m_deviceRoot(std::move(deviceRoot))
{ }

SgIoTransport::~SgIoTransport() { SgIoTransport::close(); }

// The number in each name is kept beside its record because folder order is by text, which would
// put sg10 before sg2.
std::vector<ScsiDeviceInfo> SgIoTransport::devices()
{
    const QDir folder(m_sysfsRoot + QStringLiteral("/class/scsi_generic"));
    static const QRegularExpression sgName(QStringLiteral("^sg(\\d+)$"));
    std::vector<std::pair<int, ScsiDeviceInfo>> found;
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch match = sgName.match(name);
        if (!match.hasMatch())
            continue;
        const QString base = folder.filePath(name) + QStringLiteral("/device");
        // An unreadable type file yields an empty array and is skipped here too.
        if (readSysfsText(base + QStringLiteral("/type")) != "3")
            continue;
        ScsiDeviceInfo info;
        info.path = m_deviceRoot + QLatin1Char('/') + name;
        info.model = readSysfsText(base + QStringLiteral("/model"));
        // The device link ends in host:channel:target:lun.
        const QStringList address
            = QFileInfo(QFileInfo(base).canonicalFilePath()).fileName().split(QLatin1Char(':'));
        // A link ending in 2:0:5:0 gives bus 0 and target 5. With any other shape both fields keep
        // their defaults.
        if (address.size() == 4) {
            info.bus = address[1].toInt();
            info.target = address[2].toInt();
        }
        found.emplace_back(match.captured(1).toInt(), info);
    }
    std::sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<ScsiDeviceInfo> result;
    for (auto &entry : found)
        result.push_back(std::move(entry.second));
    return result;
}

// Acquires no resource; it only sets the flag that execute checks.
std::uint32_t SgIoTransport::createContext()
{
    m_context = true;
    return 0;
}

// A missing path is refused before close, so the present device stays open. Past that check the
// old descriptor is gone, and a failed open leaves no device at all.
std::uint32_t SgIoTransport::open(const QString *path)
{
    if (!path || path->isEmpty())
        return kMissingArgument;
    close();
    const QByteArray name = QFile::encodeName(*path);
    // Without O_NONBLOCK the driver waits here while another program holds the device; with
    // it the open fails with EBUSY. SG_IO still blocks.
    const int fd = ::open(name.constData(), O_RDWR | O_EXCL | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved first, because the printing below may change errno.
        const int error = errno;
        // Three errors count as an absent device; all others, such as EBUSY or a permission error,
        // are reported as a failure to get exclusive access.
        const std::uint32_t code
            = error == ENOENT || error == ENODEV || error == ENXIO ? kNoDevice : kExclusiveAccess;
        std::fprintf(stderr, "ObtainExclusiveAccess failed. ( 0x%08x )\n", code);
        std::fprintf(stderr, "%s: %s\n", name.constData(), std::strerror(error));
        return code;
    }
    m_fd = fd;
    return 0;
}

// Fills in the request without sending it. The header holds the caller's pointers, so command,
// buffer and sense must outlive the ioctl.
sg_io_hdr_t SgIoTransport::makeHeader(const std::uint8_t *command, void *buffer,
    std::uint32_t length, ScsiDirection direction, std::uint32_t timeoutMs, std::uint8_t *sense,
    int senseLength)
{
    sg_io_hdr_t header;
    // Fields not set below, such as flags and iovec_count, have to be zero for a plain request
    // with a single buffer.
    std::memset(&header, 0, sizeof header);
    header.interface_id = 'S';
    header.cmd_len = 6;
    header.cmdp = const_cast<unsigned char *>(command);
    // The field is one byte wide, so an unclamped 300 would wrap to 44; here it becomes 254.
    header.mx_sb_len = static_cast<unsigned char>(std::clamp(senseLength, 0, int(kSenseLength)));
    header.sbp = sense;
    header.timeout = timeoutMs;
    // A transfer lacking a length or a buffer is sent as a command without data. Its dxfer_len
    // stays 0, so execute then reports a count of 0.
    if (direction == ScsiDirection::None || length == 0 || !buffer) {
        header.dxfer_direction = SG_DXFER_NONE;
    } else {
        header.dxfer_direction
            = direction == ScsiDirection::FromDevice ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
        header.dxfer_len = length;
        header.dxferp = buffer;
    }
    return header;
}

// On entry transferCount is the number of bytes wanted, on return the number moved.
std::uint32_t SgIoTransport::execute(const std::uint8_t *command, int commandLength, void *buffer,
    std::uint32_t &transferCount, ScsiDirection direction, std::uint32_t timeoutMs,
    std::uint8_t *sense, int senseLength)
{
    if (!m_context || m_fd < 0 || !command || commandLength != 6) {
        transferCount = 0;
        return kNoContext;
    }
    sg_io_hdr_t header
        = makeHeader(command, buffer, transferCount, direction, timeoutMs, sense, senseLength);
    if (::ioctl(m_fd, SG_IO, &header) < 0) {
        std::fprintf(stderr, "Error executing task. ( 0x%08x )\n", kIoError);
        transferCount = 0;
        return kIoError;
    }
    // The residue is the part not transferred: 512 bytes asked with a residue of 112 gives 400.
    // The clamp keeps the unsigned subtraction from wrapping.
    const int resid = std::clamp(header.resid, 0, int(header.dxfer_len));
    transferCount = header.dxfer_len - unsigned(resid);
    // The driver marks sense data it passed on; that alone is no failure.
    if (header.host_status != 0 || (header.driver_status & ~0x08u) != 0) {
        std::fprintf(stderr, "Error executing task. ( 0x%08x )\n", kIoError);
        return kIoError;
    }
    const std::uint32_t status = header.status;
    // A check condition is returned without a message, as the caller can look at the sense buffer.
    if (status != kTaskGood && status != kCheckCondition)
        std::fprintf(stderr, "taskStatus = 0x%08x\n", status);
    return status;
}

// Resetting the descriptor lets close run repeatedly without closing a number the system has since
// given to another file.
void SgIoTransport::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void SgIoTransport::release()
{
    close();
    m_context = false;
}
