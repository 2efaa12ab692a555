/*
 * Walks a layout table along a record, reversing the bytes of each value where it lies, and counts
 * by the same rules how many bytes a table covers.
 */
#include "framework/ByteSwap.h"

#include <algorithm>

namespace {

// Size of one value of a kind; 0 for kind 0 and for ignored kinds.
int valueSize(qint16 kind)
{
    switch (kind) {
    case 1: return 2;
    case 2: case 4: return 4;
    case 3: case 5: return 8;
    case 6: return 10;
    case 7: return 12;
    default: return 0;
    }
}

} // namespace

// Entries {1,2}, {0,3}, {2,1} swap bytes 0-1 and 2-3, skip 4-6 and reverse 7-10, so
// swapTableLength() gives 11.
unsigned int ByteSwapStructure(char* record, const SWAPDEFN* table, unsigned int entries)
{
    char* p = record;
    for (unsigned int i = 0; i < entries; ++i) {
        const SWAPDEFN& entry = table[i];
        if (entry.count <= 0)
            continue;
        if (entry.kind == 0) {
            p += entry.count;
            continue;
        }
        const int size = valueSize(entry.kind);
        // Size 0 keeps the loop from running, so p stays put.
        for (int n = 0; size > 0 && n < entry.count; ++n) {
            std::reverse(p, p + size);
            p += size;
        }
    }
    return entries;
}

qsizetype swapTableLength(const SWAPDEFN* table, unsigned int entries)
{
    qsizetype length = 0;
    for (unsigned int i = 0; i < entries; ++i) {
        const SWAPDEFN& entry = table[i];
        if (entry.count <= 0)
            continue;
        length += entry.kind == 0 ? entry.count : qsizetype(valueSize(entry.kind)) * entry.count;
    }
    return length;
}
