#pragma once

// Records of a legacy graph file's resources: the view state ('VSRT' 0) and the trace states,
// in the three layouts that generations of the program wrote: version 4, version 3.5 (the
// same fields packed on 2-byte boundaries) and the old PowerPC layout (every float32 of
// version 4 held as an 80-bit extended real). Every record is converted to the version-4
// layout in host byte order. The records are fixed-size byte blocks, zero-filled.

#include <QByteArrayView>
#include <QList>

class QString;
class SIUnits;
struct SWAPDEFN;

namespace LegacyLayout {
constexpr int None = -1;
constexpr int OldPPC = 1;
constexpr int Version35 = 3;
constexpr int Version4 = 4;
} // namespace LegacyLayout

struct Version4_ViewState
{
    static constexpr int kSize = 1256;
    unsigned char bytes[kSize] = {};
};
struct Version35_ViewState
{
    static constexpr int kSize = 1222;
    unsigned char bytes[kSize] = {};
};
struct OldPPC_ViewState
{
    static constexpr int kSize = 1428;
    unsigned char bytes[kSize] = {};
};
struct Version4_TraceState
{
    static constexpr int kSize = 494; // bytes of fields
    static constexpr int kBlockStep = 496; // one record after another in a 'VSRT' 1 block
    unsigned char bytes[kBlockStep] = {};
};
struct Version35_TraceState
{
    static constexpr int kSize = 490;
    unsigned char bytes[kSize] = {};
};
struct OldPPC_TraceState
{
    static constexpr int kSize = 576;
    unsigned char bytes[kSize] = {};
};

// Field offsets of the version-4 records that the readers use.
namespace LegacyField {
constexpr int kViewVersion = 0; // float32
constexpr int kViewTraceCount = 4; // int16
constexpr int kViewXTitle = 392; // string, 256 bytes
constexpr int kViewXPrefix = 648; // units: prefix byte, unit, power, suffix
constexpr int kTraceYColumn = 40; // int16, 1-based
constexpr int kTraceShown = 45; // byte
constexpr int kTraceGroup = 48; // int16
constexpr int kTraceYMinimum = 52; // float32 ×3: minimum, maximum, minimum positive
constexpr int kTraceSymbols = 84; // byte
constexpr int kTraceSymbolCode = 86; // int16
constexpr int kTraceSymbolSize = 88; // int16
constexpr int kTraceSkipByPixels = 90; // byte
constexpr int kTraceSkipDistance = 92; // int16
constexpr int kTraceLine = 94; // byte
constexpr int kTraceThickness = 96; // float32
constexpr int kTraceHistogram = 102; // byte
constexpr int kTraceHistogramGap = 104; // int16
constexpr int kTraceYTitle = 106; // string, 256 bytes
constexpr int kTraceYPrefix = 362; // units: prefix byte, unit, power, suffix
constexpr int kTraceColor = 462; // uint16 ×3, the channel in the high byte
constexpr int kTraceHistogramStyle = 468; // int16
constexpr int kTraceXColumn = 470; // int16, 1-based
constexpr int kTraceXMinimum = 472; // float32 ×2: minimum, maximum
constexpr int kTraceRegular = 480; // byte
constexpr int kTraceMonotonic = 481; // byte
constexpr int kTraceXSpacing = 484; // float32
constexpr int kTracePositiveErrorBars = 488; // byte
constexpr int kTraceNegativeErrorBars = 489; // byte
constexpr int kTraceCapWidth = 490; // int16
constexpr int kTraceErrorColumn = 492; // int16, 1-based, 0 none
} // namespace LegacyField

// A layout table and its number of entries.
struct SwapTable
{
    const SWAPDEFN *entries = nullptr;
    unsigned int count = 0;
};
SwapTable version4ViewStateSwapTable();
SwapTable version35ViewStateSwapTable();
SwapTable version4TraceStateSwapTable();
SwapTable version35TraceStateSwapTable();

// The version-3.5 offset of the view-state field at a version-4 offset; -1 when no field
// starts there.
int version35ViewStateOffset(int version4Offset);

// Byte order by the record's table (big-endian <-> host).
void ByteSwapViewState(Version4_ViewState &state);
void ByteSwap35ViewState(Version35_ViewState &state);
void ByteSwapTraceState(Version4_TraceState &state);
void ByteSwap35TraceState(Version35_TraceState &state);

// Field by field into version-4 positions: version 3.5 in host order, the old PowerPC
// layout big-endian; the result is in host order.
Version4_ViewState ConvertVersion35ViewState(const Version35_ViewState &state);
Version4_ViewState ConvertOldPPC_ViewState(const OldPPC_ViewState &state);
Version4_TraceState ConvertVersion35TraceState(const Version35_TraceState &state);
Version4_TraceState ConvertOldPPC_TraceState(const OldPPC_TraceState &state);

// The view state of a 'VSRT' 0 resource, by the layout its version shows: copies it into a
// zeroed record of the layout's size (cutting a longer one), converts it, and gives the
// layout (None for an unknown version, with state untouched) and the number of version-4
// bytes it fills (the resource's size for version 4, the whole record for the others).
int convertViewStateResource(QByteArrayView resource, Version4_ViewState &state, int &filledBytes);

// One trace state of a layout from resource bytes (zero-padded or cut to the layout's size).
Version4_TraceState traceStateFromBytes(QByteArrayView bytes, int layout);
// The records of a 'VSRT' 1 block: at most maxRecords, and no more than the block holds
// (a short last record is zero-padded).
QList<Version4_TraceState> ConvertVersion35BlockTraceState(QByteArrayView block, int maxRecords);
QList<Version4_TraceState> ConvertOldPPCBlockTraceState(QByteArrayView block, int maxRecords);
QList<Version4_TraceState> blockTraceStates(QByteArrayView block, int layout, int maxRecords);

// Fields of host-order version-4 records.
qint16 legacyInt16(const unsigned char *record, int offset);
float legacyFloat32(const unsigned char *record, int offset);
// A length byte and the characters of a field of fieldSize bytes (at most fieldSize - 1
// characters), as Mac OS Roman text.
QString legacyPascalString(const unsigned char *record, int offset, int fieldSize);
// Prefix byte, unit (32 bytes), int16 power and suffix (32 bytes), from the prefix on.
SIUnits legacyUnits(const unsigned char *record, int prefixOffset);
