/*
 * Holds one process-wide set of service functions and forwards to it only when all three are
 * present. Otherwise opening a fork gives null, text is read as Latin-1 and records stay
 * unswapped.
 */
#include "data/LegacyFileServices.h"

#include <QString>

namespace {

LegacyFileServices gServices;

} // namespace

// Copies the pointers, so the caller's struct may be a temporary.
void setLegacyFileServices(const LegacyFileServices &services) { gServices = services; }

bool legacyFileServicesInstalled()
{
    return gServices.openResourceFork && gServices.decodeMacRoman && gServices.byteSwapStructure;
}

std::unique_ptr<LegacyResourceFork> openLegacyResourceFork(const QString &filePath)
{
    if (!legacyFileServicesInstalled())
        return nullptr;
    return gServices.openResourceFork(filePath);
}

QString decodeLegacyText(QByteArrayView bytes)
{
    if (!legacyFileServicesInstalled())
        return QString::fromLatin1(bytes);
    return gServices.decodeMacRoman(bytes);
}

void swapLegacyRecord(char *record, const SWAPDEFN *table, unsigned int entries)
{
    // Without the services no resource is ever read, so there is nothing to swap.
    if (legacyFileServicesInstalled())
        gServices.byteSwapStructure(record, table, entries);
}
