#pragma once

// The Mac services that legacy graph files are read with: the file's resource fork (on Linux
// its AppleDouble sidecar), Mac OS Roman text and table-driven byte swapping. They live in the
// framework layer, which sits above this library and links it, so the framework's versions
// are handed in here (installFrameworkLegacyFileServices() in
// data/LegacyFileServicesFromFramework.h). Until then a legacy file has no resource fork and
// its text reads as Latin-1.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QString;
struct SWAPDEFN;

// The resources of one file's resource fork.
class LegacyResourceFork
{
public:
    virtual ~LegacyResourceFork() = default;
    virtual bool contains(quint32 type, qint16 id) const = 0;
    // A copy of the resource's bytes; empty when it is missing.
    virtual QByteArray data(quint32 type, qint16 id) const = 0;
};

struct LegacyFileServices
{
    // The resource fork of the file at filePath; null when it has none.
    std::unique_ptr<LegacyResourceFork> (*openResourceFork)(const QString &filePath) = nullptr;
    QString (*decodeMacRoman)(QByteArrayView bytes) = nullptr;
    // Swaps a record in place by the first entries of a layout table.
    unsigned int (*byteSwapStructure)(char *record, const SWAPDEFN *table, unsigned int entries)
        = nullptr;
};

// Services with a missing member count as not installed.
void setLegacyFileServices(const LegacyFileServices &services);
bool legacyFileServicesInstalled();

// Through the installed services.
std::unique_ptr<LegacyResourceFork> openLegacyResourceFork(const QString &filePath);
QString decodeLegacyText(QByteArrayView bytes);
void swapLegacyRecord(char *record, const SWAPDEFN *table, unsigned int entries);
