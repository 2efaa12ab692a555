/*
 * Shares one open handle per device path among all transport objects in the process. The first
 * open of a path goes to the object's own transport and enters the table; later opens only raise
 * the count, and commands travel through the shared handle. The last close closes the handle and
 * removes the entry.
 */
#include "digitizer/digidata1320/ScsiTransport.h"

#include <algorithm>
#include <map>

ScsiTransport::~ScsiTransport() = default;

namespace {

struct OpenDevice
{
    // Keeps the first opener's transport alive while others use it, even after that opener is
    // gone.
    std::shared_ptr<ScsiTransport> handle;
    int references = 0;
};

std::map<QString, OpenDevice> &openDevices()
{
    static std::map<QString, OpenDevice> table;
    return table;
}

} // namespace

SharedScsiTransport::SharedScsiTransport(std::shared_ptr<ScsiTransport> device)
    : m_device(std::move(device))
{ }

SharedScsiTransport::~SharedScsiTransport() { SharedScsiTransport::close(); }

std::vector<ScsiDeviceInfo> SharedScsiTransport::devices()
{
    return m_device ? m_device->devices() : std::vector<ScsiDeviceInfo> {};
}

std::uint32_t SharedScsiTransport::createContext()
{
    return m_device ? m_device->createContext() : kNoMemory;
}

std::uint32_t SharedScsiTransport::open(const QString *path)
{
    if (!path || path->isEmpty())
        return kMissingArgument;
    // Reopening the path already held adds no reference, so one close still balances it.
    if (m_open && m_path == *path)
        return 0;
    // An object holds one path at a time; the old one is given up even if the new open then fails.
    close();
    auto &table = openDevices();
    auto found = table.find(*path);
    if (found != table.end()) {
        ++found->second.references;
    } else {
        if (!m_device)
            return kNoContext;
        const std::uint32_t result = m_device->open(path);
        if (result != 0)
            return result;
        found = table.emplace(*path, OpenDevice { m_device, 1 }).first;
    }
    m_open = found->second.handle;
    m_path = *path;
    return 0;
}

std::uint32_t SharedScsiTransport::execute(const std::uint8_t *command, int commandLength,
    void *buffer, std::uint32_t &transferCount, ScsiDirection direction, std::uint32_t timeoutMs,
    std::uint8_t *sense, int senseLength)
{
    if (!m_open)
        return kNoContext;
    return m_open->execute(
        command, commandLength, buffer, transferCount, direction, timeoutMs, sense, senseLength);
}

void SharedScsiTransport::close()
{
    if (!m_open)
        return;
    auto &table = openDevices();
    auto found = table.find(m_path);
    if (found != table.end() && --found->second.references <= 0) {
        found->second.handle->close();
        table.erase(found);
    }
    m_open.reset();
    m_path.clear();
}

void SharedScsiTransport::release()
{
    close();
    // A device object another opener still uses keeps its context.
    const auto &table = openDevices();
    // The table is searched by handle, because another object may have opened its path through
    // this object's transport.
    const bool inUse = std::any_of(table.begin(), table.end(),
        [this](const auto &entry) { return entry.second.handle == m_device; });
    if (m_device && !inUse)
        m_device->release();
}

int SharedScsiTransport::openCount(const QString &path)
{
    const auto found = openDevices().find(path);
    return found == openDevices().end() ? 0 : found->second.references;
}
