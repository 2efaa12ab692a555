#pragma once

// Installs the framework's Mac services for reading legacy graph files. Header-only: include
// it only in code that links vespolar_framework (the application's start-up, tests, fuzz
// targets, benchmarks); the data library itself never compiles it.

#include "data/LegacyFileServices.h"
#include "framework/ByteSwap.h"
#include "framework/MacRoman.h"
#include "framework/ResourceMap.h"

#include <QString>

namespace legacy_file_services_detail {

class SidecarResourceFork : public LegacyResourceFork
{
public:
    explicit SidecarResourceFork(ResourceMap map)
        : m_map(std::move(map))
    { }
    bool contains(quint32 type, qint16 id) const override { return m_map.contains(type, id); }
    QByteArray data(quint32 type, qint16 id) const override { return m_map.data(type, id); }

private:
    ResourceMap m_map;
};

inline std::unique_ptr<LegacyResourceFork> openSidecarFork(const QString &filePath)
{
    ResourceMap map = ResourceMap::forFile(filePath);
    if (!map.isPresent())
        return nullptr;
    return std::make_unique<SidecarResourceFork>(std::move(map));
}

} // namespace legacy_file_services_detail

inline void installFrameworkLegacyFileServices()
{
    LegacyFileServices services;
    services.openResourceFork = legacy_file_services_detail::openSidecarFork;
    services.decodeMacRoman = decodeMacRoman;
    services.byteSwapStructure = ByteSwapStructure;
    setLegacyFileServices(services);
}
