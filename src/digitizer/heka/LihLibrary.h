#pragma once
// The LIH library opened from the file named in the settings.

#include "digitizer/heka/LihApi.h"

#include <QString>

#include <memory>

class VendorLibrary;

namespace lih {

// The library loaded from a file, with its table; unloaded when the last holder lets go.
class LihLibrary
{
public:
    const LihApi &api() const { return m_api; }

    // The library at path, or null when it is not installed: an empty path
    // silently, otherwise with the cause (the path, and the missing symbol
    // when one is missing) in *cause.
    static std::shared_ptr<LihLibrary> load(const QString &path, QString *cause);

private:
    LihApi m_api;
    std::shared_ptr<VendorLibrary> m_file;
};

// The settings key that holds the library's path.
inline constexpr const char *kLibraryPathKey = "/HEKALibraryPath";

// The library named in the settings, or null; a set path that fails prints one line saying why.
std::shared_ptr<LihLibrary> loadConfiguredLibrary();

} // namespace lih
