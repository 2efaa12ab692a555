#pragma once

#include <QtGlobal>

// One entry of a record layout table, in native byte order.
// kind: 0 skip count bytes; 1 count 16-bit values; 2 and 4 count 32-bit values;
// 3 and 5 count 64-bit values; 6 count 80-bit reals; 7 count 96-bit reals;
// any other kind is ignored and does not move the position.
struct SWAPDEFN
{
    qint16 kind;
    qint16 count;
};

// Swaps a record between big- and little-endian order in place, field by field,
// following the first `entries` entries of `table`. The table is trusted: it must
// describe no more bytes than the record holds. Returns `entries`.
unsigned int ByteSwapStructure(char* record, const SWAPDEFN* table, unsigned int entries);

// Number of record bytes that the first `entries` entries of `table` cover.
qsizetype swapTableLength(const SWAPDEFN* table, unsigned int entries);
