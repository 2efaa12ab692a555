#pragma once
// The NI-DAQmx Base library opened from a file.

#include "digitizer/ni/DaqmxApi.h"

#include <QString>

#include <memory>

class VendorLibrary;

namespace daqmx {

// The library loaded from a file, with its table; unloaded when the last holder lets go.
class DaqmxLibrary
{
public:
    const DaqmxApi &api() const { return m_api; }

    // The library at path, or null with the cause (the path, and the missing
    // symbol when one is missing) in *cause.
    static std::shared_ptr<DaqmxLibrary> load(const QString &path, QString *cause);

private:
    DaqmxApi m_api;
    std::shared_ptr<VendorLibrary> m_file;
};

// The settings key that holds the library's path.
inline constexpr const char *kLibraryPathKey = "/NIDAQmxBaseLibraryPath";

} // namespace daqmx
