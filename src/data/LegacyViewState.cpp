// The legacy view-state and trace-state records and their conversions to the version-4
// layout in host byte order.

#include "data/LegacyViewState.h"

#include "data/LegacyFileServices.h"
#include "data/NumberHelpers.h"
#include "data/SIUnits.h"
#include "framework/ByteSwap.h" // SWAPDEFN, a plain layout entry

#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- byte-order tables (kind, count); keep in step with LegacyField in the header ----

// The version-4 view state. The int16 at 356 and the second of the two at 682 are left alone:
// every conversion puts two single bytes at 356 and the X suffix string at 684, so the three
// layouts give the same block.
// clang-format off
constexpr SWAPDEFN kVersion4ViewState[] = {
    {2, 1}, {1, 2}, {2, 1}, {1, 2}, {2, 14}, {2, 5}, {1, 1}, {0, 258}, {1, 2}, {0, 4}, {2, 5},
    {0, 4}, {2, 2}, {0, 290}, {1, 1}, {0, 300}, {2, 3}, {1, 4}, {0, 4}, {1, 1}, {0, 4}, {1, 1},
    {2, 2}, {0, 4}, {2, 1}, {0, 4}, {2, 1}, {0, 4}, {2, 1}, {1, 2}, {0, 4}, {2, 1}, {0, 4}, {2, 1},
    {0, 4}, {2, 2}, {0, 4}, {2, 2}, {0, 4}, {2, 1}, {1, 2}, {0, 4}, {2, 3}, {1, 2}, {0, 8}, {1, 1},
    {0, 2}, {2, 3}, {0, 2}, {1, 1}, {0, 4}, {2, 3}, {2, 3}, {0, 4}, {2, 2}, {2, 1}, {2, 1}, {0, 4},
    {2, 2}, {1, 1}, {0, 2}, {2, 4}, {0, 4}, {2, 1}, {2, 2}, {0, 4}, {2, 1},
};
// clang-format on

// The version-4 trace state (494 bytes of fields).
// clang-format off
constexpr SWAPDEFN kVersion4TraceState[] = {
    {2, 10}, {1, 2}, {0, 4}, {1, 1}, {0, 2}, {2, 5}, {0, 4}, {2, 2}, {0, 2}, {1, 2}, {0, 2}, {1, 1},
    {0, 2}, {2, 1}, {1, 1}, {0, 2}, {1, 1}, {0, 290}, {1, 1}, {0, 32}, {1, 3}, {2, 1}, {1, 4},
    {2, 3}, {0, 2}, {1, 3}, {1, 2}, {2, 2}, {0, 4}, {2, 1}, {0, 2}, {1, 2},
};
// clang-format on

// The version-3.5 trace state: the same fields, 2 bytes lower from 76 on and 4 bytes lower
// from the X spacing on.
// clang-format off
constexpr SWAPDEFN kVersion35TraceState[] = {
    {2, 10}, {1, 2}, {0, 4}, {1, 1}, {0, 2}, {2, 5}, {0, 2}, {2, 2}, {0, 2}, {1, 2}, {0, 2}, {1, 1},
    {0, 2}, {2, 1}, {1, 1}, {0, 2}, {1, 1}, {0, 290}, {1, 1}, {0, 32}, {1, 3}, {2, 1}, {1, 4},
    {2, 3}, {0, 2}, {1, 3}, {1, 2}, {2, 2}, {0, 2}, {2, 1}, {0, 2}, {1, 2},
};
// clang-format on

// ---- the view-state fields in order, for the packed version-3.5 layout ----

enum FieldKind : unsigned char { Bytes, Word16, Word32 };

// The version-3.5 position is not stored here but derived from the order and sizes of the entries,
// so they must stay in the order in which the packed record holds them. An entry that is moved,
// dropped or given a wrong size can shift the version-3.5 offsets after it.
struct ViewField
{
    short at; // version-4 offset
    short size; // bytes
    // Word16 and Word32 fields get a swap entry in the derived table; Bytes fields are passed
    // over, whatever their size.
    FieldKind kind;
};

// Every field of the version-4 view state with its version-4 offset. Version 3.5 holds the
// same fields packed on 2-byte boundaries (single bytes unaligned), 1222 bytes in all.
// clang-format off
constexpr ViewField kViewFields[] = {
    {0, 4, Word32}, {4, 2, Word16}, {8, 4, Word32}, {12, 2, Word16}, {16, 4, Word32},
    {20, 4, Word32}, {24, 4, Word32}, {28, 4, Word32}, {32, 4, Word32}, {36, 4, Word32},
    {40, 4, Word32}, {44, 4, Word32}, {48, 4, Word32}, {52, 4, Word32}, {56, 4, Word32},
    {60, 4, Word32}, {64, 4, Word32}, {68, 4, Word32}, {72, 4, Word32}, {76, 4, Word32},
    {80, 4, Word32}, {84, 4, Word32}, {88, 4, Word32}, {92, 2, Word16}, {94, 258, Bytes},
    {352, 2, Word16}, {354, 2, Word16}, {356, 1, Bytes}, {357, 1, Bytes}, {360, 4, Word32},
    {364, 4, Word32}, {368, 4, Word32}, {372, 4, Word32}, {376, 4, Word32}, {380, 1, Bytes},
    {384, 4, Word32}, {388, 4, Word32}, {392, 256, Bytes}, {648, 2, Bytes}, {650, 32, Bytes},
    {682, 2, Word16}, {684, 32, Bytes}, {716, 10, Bytes}, {726, 256, Bytes}, {984, 4, Word32},
    {988, 4, Word32}, {992, 4, Word32}, {996, 2, Word16}, {998, 2, Word16}, {1000, 2, Word16},
    {1002, 2, Word16}, {1004, 4, Bytes}, {1008, 2, Word16}, {1010, 3, Bytes}, {1014, 2, Word16},
    {1016, 4, Word32}, {1020, 4, Word32}, {1024, 1, Bytes}, {1028, 4, Word32}, {1032, 4, Bytes},
    {1036, 4, Word32}, {1040, 1, Bytes}, {1041, 1, Bytes}, {1044, 4, Word32}, {1048, 2, Word16},
    {1050, 2, Word16}, {1052, 1, Bytes}, {1056, 4, Word32}, {1060, 1, Bytes}, {1064, 4, Word32},
    {1068, 1, Bytes}, {1069, 1, Bytes}, {1072, 4, Word32}, {1076, 4, Word32}, {1080, 1, Bytes},
    {1081, 1, Bytes}, {1084, 4, Word32}, {1088, 4, Word32}, {1092, 1, Bytes}, {1096, 4, Word32},
    {1100, 2, Word16}, {1102, 2, Word16}, {1104, 1, Bytes}, {1108, 4, Word32}, {1112, 4, Word32},
    {1116, 4, Word32}, {1120, 2, Word16}, {1122, 2, Word16}, {1124, 7, Bytes}, {1132, 2, Word16},
    {1134, 1, Bytes}, {1136, 4, Word32}, {1140, 4, Word32}, {1144, 4, Word32}, {1148, 1, Bytes},
    {1149, 1, Bytes}, {1150, 2, Word16}, {1152, 3, Bytes}, {1156, 4, Word32}, {1160, 4, Word32},
    {1164, 4, Word32}, {1168, 4, Word32}, {1172, 4, Word32}, {1176, 4, Word32}, {1180, 1, Bytes},
    {1184, 4, Word32}, {1188, 4, Word32}, {1192, 4, Word32}, {1196, 4, Word32}, {1200, 1, Bytes},
    {1204, 4, Word32}, {1208, 4, Word32}, {1212, 2, Word16}, {1214, 1, Bytes}, {1215, 1, Bytes},
    {1216, 4, Word32}, {1220, 4, Word32}, {1224, 4, Word32}, {1228, 4, Word32}, {1232, 1, Bytes},
    {1233, 1, Bytes}, {1236, 4, Word32}, {1240, 4, Word32}, {1244, 4, Word32}, {1248, 2, Bytes},
    {1252, 4, Word32},
};
// clang-format on
constexpr int kViewFieldCount = int(sizeof kViewFields / sizeof kViewFields[0]);

// The packed layout worked out from kViewFields: where each field starts, and the swap table that
// goes with it. A number adds at most two entries, a run of skipped bytes and its own swap, and a
// byte field adds none by itself, so twice the field count is always room enough.
struct Version35Layout
{
    std::array<short, kViewFieldCount> offsets {}; // version-3.5 offset of each field
    std::array<SWAPDEFN, 2 * kViewFieldCount> table {};
    unsigned int entries = 0;
    int size = 0;
};

// Lays the fields end to end with a running offset and builds the swap table in the same pass, so
// offsets and table cannot disagree. For example, the int16 at version-4 offset 4 stays at 4, and
// the 4-byte field at 8 moves down to 6 because the two padding bytes between them disappear.
constexpr Version35Layout makeVersion35Layout()
{
    Version35Layout layout;
    int at = 0;
    int skip = 0; // unswapped bytes not yet entered in the table
    // The table holds no positions, so bytes that stay unswapped need an entry of kind 0 to step
    // over them. Neighbouring byte fields and padding gather in skip and become a single entry.
    auto flushSkip = [&] {
        if (skip > 0)
            layout.table[layout.entries++] = SWAPDEFN { 0, short(skip) };
        skip = 0;
    };
    for (int i = 0; i < kViewFieldCount; ++i) {
        const ViewField &field = kViewFields[i];
        // Only fields longer than one byte are moved to an even offset. The single byte of
        // version-4 offset 380 lands at 374, so the next field would start at 375; it goes to 376
        // instead, and the pad byte joins the skipped one, giving one {0, 2} entry ahead of the
        // swap.
        if (field.size > 1 && at % 2 != 0) {
            ++at;
            ++skip;
        }
        layout.offsets[size_t(i)] = short(at);
        if (field.kind == Bytes) {
            skip += field.size;
        } else {
            // The skipped bytes must be entered first, or the swap would fall on the wrong bytes.
            // Kind 1 is a 2-byte value and kind 2 a 4-byte value.
            flushSkip();
            layout.table[layout.entries++] = SWAPDEFN { short(field.kind == Word16 ? 1 : 2), 1 };
        }
        at += field.size;
    }
    // Enters a trailing run of unswapped bytes. The list now ends in a Word32, so nothing is
    // pending here unless a byte field is added at the end.
    flushSkip();
    layout.size = at;
    return layout;
}

// Evaluated at compile time, so the assertion below stops the build when the packed fields no
// longer add up to the record's size. It does not notice changes that cancel out, such as two
// neighbouring entries exchanged.
constexpr Version35Layout kVersion35 = makeVersion35Layout();
static_assert(kVersion35.size == Version35_ViewState::kSize);

// ---- the old PowerPC layouts: field by field, every number big-endian ----

enum OldKind : unsigned char { OldBytes, OldInt16, OldInt32, OldExtended };

// One run of values in an old record and its place in the version-4 record. Both offsets are
// listed because an extended real takes 10 bytes in the source and 4 in the result: {360, 362, 0,
// OldExtended, 5} reads at 362, 372, 382, 392 and 402 and writes at 360, 364, 368, 372 and 376.
struct OldField
{
    short to; // version-4 offset
    short from; // old offset
    short size; // bytes (OldBytes only)
    OldKind kind;
    // Left at 1 for byte runs, whose length is given by size instead.
    short count = 1; // consecutive values of the kind
};

// clang-format off
constexpr OldField kOldPPCViewState[] = {
    {0, 0, 0, OldExtended}, {4, 10, 0, OldInt16}, {8, 12, 0, OldInt32}, {12, 16, 0, OldInt16},
    {16, 20, 0, OldInt32, 14}, {72, 76, 0, OldInt32, 5}, {92, 96, 0, OldInt16},
    {94, 98, 258, OldBytes}, {352, 356, 0, OldInt16}, {354, 358, 0, OldInt16},
    {356, 360, 2, OldBytes}, {360, 362, 0, OldExtended, 5}, {380, 412, 1, OldBytes},
    {384, 414, 0, OldExtended, 2}, {392, 434, 256, OldBytes}, {648, 690, 34, OldBytes},
    {682, 724, 0, OldInt16}, {684, 726, 32, OldBytes}, {716, 758, 10, OldBytes},
    {726, 768, 256, OldBytes}, {984, 1024, 0, OldExtended, 3}, {996, 1054, 0, OldInt16, 4},
    {1004, 1062, 4, OldBytes}, {1008, 1066, 0, OldInt16}, {1010, 1068, 3, OldBytes},
    {1014, 1072, 0, OldInt16}, {1016, 1074, 0, OldExtended, 2}, {1024, 1094, 1, OldBytes},
    {1028, 1096, 0, OldExtended}, {1032, 1106, 4, OldBytes}, {1036, 1110, 0, OldExtended},
    {1040, 1120, 2, OldBytes}, {1044, 1122, 0, OldExtended}, {1048, 1132, 0, OldInt16, 2},
    {1052, 1136, 1, OldBytes}, {1056, 1138, 0, OldExtended}, {1060, 1148, 1, OldBytes},
    {1064, 1150, 0, OldExtended}, {1068, 1160, 2, OldBytes}, {1072, 1164, 0, OldInt32, 2},
    {1080, 1172, 2, OldBytes}, {1084, 1174, 0, OldExtended, 2}, {1092, 1194, 1, OldBytes},
    {1096, 1196, 0, OldExtended}, {1100, 1206, 0, OldInt16, 2}, {1104, 1210, 1, OldBytes},
    {1108, 1212, 0, OldExtended, 3}, {1120, 1242, 0, OldInt16, 2}, {1124, 1246, 7, OldBytes},
    {1132, 1254, 0, OldInt16}, {1134, 1256, 1, OldBytes}, {1136, 1258, 0, OldExtended, 3},
    {1148, 1288, 2, OldBytes}, {1150, 1290, 0, OldInt16}, {1152, 1292, 3, OldBytes},
    {1156, 1296, 0, OldExtended, 3}, {1168, 1328, 0, OldInt32, 3}, {1180, 1340, 1, OldBytes},
    {1184, 1342, 0, OldExtended, 2}, {1192, 1364, 0, OldInt32}, {1196, 1368, 0, OldExtended},
    {1200, 1378, 1, OldBytes}, {1204, 1380, 0, OldExtended, 2}, {1212, 1400, 0, OldInt16},
    {1214, 1402, 2, OldBytes}, {1216, 1404, 0, OldInt32, 4}, {1232, 1420, 2, OldBytes},
    {1236, 1424, 0, OldInt32},
};
// clang-format on

// clang-format off
constexpr OldField kOldPPCTraceState[] = {
    {0, 0, 0, OldInt32, 10}, {40, 40, 0, OldInt16, 2}, {44, 44, 4, OldBytes}, {48, 48, 0, OldInt16},
    {50, 50, 2, OldBytes}, {52, 52, 0, OldExtended, 5}, {72, 102, 1, OldBytes},
    {76, 104, 0, OldExtended, 2}, {84, 124, 1, OldBytes}, {86, 126, 0, OldInt16, 2},
    {90, 130, 1, OldBytes}, {92, 132, 0, OldInt16}, {94, 134, 1, OldBytes},
    {96, 136, 0, OldExtended}, {100, 146, 0, OldInt16}, {102, 148, 2, OldBytes},
    {104, 150, 0, OldInt16}, {106, 152, 256, OldBytes}, {362, 408, 34, OldBytes},
    {396, 442, 0, OldInt16}, {398, 444, 32, OldBytes}, {430, 476, 0, OldInt16, 3},
    {436, 484, 0, OldInt32}, {448, 496, 0, OldExtended, 3}, {460, 526, 1, OldBytes},
    {462, 528, 0, OldInt16, 3}, {468, 534, 0, OldInt16, 2}, {472, 538, 0, OldExtended, 2},
    {480, 558, 2, OldBytes}, {484, 560, 0, OldExtended}, {488, 570, 2, OldBytes},
    {490, 572, 0, OldInt16, 2},
};
// clang-format on

double extendedToDouble(const unsigned char *p)
{
    // Float80 wants its words in host order, so the five big-endian words are converted one by
    // one; their sequence is already the right one. The caller must provide 10 readable bytes at
    // p.
    Float80 value;
    value.signAndExponent = qFromBigEndian<quint16>(p);
    for (int i = 0; i < 4; ++i)
        value.significand[i] = qFromBigEndian<quint16>(p + 2 + 2 * i);
    return x80todouble(value);
}

// A big-endian 80-bit extended real as the nearest float32 (infinite beyond its range).
float extendedToFloat(const unsigned char *p)
{
    const double d = extendedToDouble(p);
    // NaN is dealt with first because it compares false with everything and would slip through the
    // range check below.
    if (std::isnan(d))
        return std::numeric_limits<float>::quiet_NaN();
    // Converting a double beyond float's range is undefined in C++, so the infinity is chosen
    // explicitly, with the sign kept. An extended real reaches about 1e4932, a float32 only about
    // 3.4e38.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        return d < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
    return float(d);
}

// Runs a field table over an old record and writes host-order values into a version-4 record.
// Bytes that no entry names keep their value, so callers pass a zeroed record. Offsets are not
// checked against the buffers: old must span the complete layout, which recordFromBytes ensures
// even for a short resource.
template<size_t N>
void convertOldFields(const OldField (&fields)[N], const unsigned char *old, unsigned char *record)
{
    for (const OldField &field : fields) {
        int to = field.to;
        int from = field.from;
        for (int i = 0; i < field.count; ++i) {
            switch (field.kind) {
            case OldBytes:
                std::memcpy(record + to, old + from, size_t(field.size));
                to += field.size;
                from += field.size;
                break;
            case OldInt16: {
                const qint16 v = qFromBigEndian<qint16>(old + from);
                // memcpy is used because a byte array gives no alignment guarantee for wider
                // types.
                std::memcpy(record + to, &v, 2);
                to += 2;
                from += 2;
                break;
            }
            case OldInt32: {
                const qint32 v = qFromBigEndian<qint32>(old + from);
                std::memcpy(record + to, &v, 4);
                to += 4;
                from += 4;
                break;
            }
            case OldExtended: {
                // The source advances by 10 bytes and the destination by 4, which is why the old
                // offsets run further and further ahead of the version-4 ones.
                const float v = extendedToFloat(old + from);
                std::memcpy(record + to, &v, 4);
                to += 4;
                from += 10;
                break;
            }
            }
        }
    }
}

// Copies at most limit bytes; the rest of the destination stays as it was.
void copyBytes(unsigned char *destination, QByteArrayView bytes, qsizetype limit)
{
    const qsizetype n = std::min(bytes.size(), limit);
    // An empty view may hold a null pointer, which memcpy must not receive even for a length of
    // zero.
    if (n > 0)
        std::memcpy(destination, bytes.data(), size_t(n));
}

// The resource's bytes in a zeroed record of the layout's size, a longer one cut.
template<typename Record>
Record recordFromBytes(QByteArrayView bytes)
{
    // The member initializer zeroes the bytes, so fields that a short resource does not reach read
    // as 0.
    Record record;
    copyBytes(record.bytes, bytes, Record::kSize);
    return record;
}

// The table must describe the layout the record has at this moment, since the entries are applied
// one after another from byte 0.
template<typename Record>
void swapByTable(Record &record, const SWAPDEFN *table, unsigned int entries)
{
    swapLegacyRecord(reinterpret_cast<char *>(record.bytes), table, entries);
}

// Takes the count from the array type, so a table can grow without a second number to maintain.
// The result only points at the table, which must therefore outlive it; the tables passed here
// have static storage.
template<size_t N>
SwapTable tableOf(const SWAPDEFN (&table)[N])
{
    return { table, unsigned(N) };
}

} // namespace

SwapTable version4ViewStateSwapTable() { return tableOf(kVersion4ViewState); }

// The count is the number of entries filled in, not the array's capacity, whose unused tail holds
// no layout information.
SwapTable version35ViewStateSwapTable() { return { kVersion35.table.data(), kVersion35.entries }; }

SwapTable version4TraceStateSwapTable() { return tableOf(kVersion4TraceState); }

SwapTable version35TraceStateSwapTable() { return tableOf(kVersion35TraceState); }

// Matches only the exact start of a field: 8 gives 6, while 10, in the middle of that same field,
// gives -1.
int version35ViewStateOffset(int version4Offset)
{
    for (int i = 0; i < kViewFieldCount; ++i) {
        if (kViewFields[i].at == version4Offset)
            return kVersion35.offsets[size_t(i)];
    }
    return -1;
}

// The record carries no mark of its byte order, so the caller has to keep track: file bytes go
// through here once, before legacyInt16 or legacyFloat32 reads them.
void ByteSwapViewState(Version4_ViewState &state)
{
    const SwapTable table = version4ViewStateSwapTable();
    swapByTable(state, table.entries, table.count);
}

// Has to come before ConvertVersion35ViewState: the table follows the packed offsets, and the
// conversion moves bytes without reordering them.
void ByteSwap35ViewState(Version35_ViewState &state)
{
    const SwapTable table = version35ViewStateSwapTable();
    swapByTable(state, table.entries, table.count);
}

void ByteSwapTraceState(Version4_TraceState &state)
{
    const SwapTable table = version4TraceStateSwapTable();
    swapByTable(state, table.entries, table.count);
}

// As with the view state, this belongs before the conversion, while the fields are still at their
// version-3.5 offsets.
void ByteSwap35TraceState(Version35_TraceState &state)
{
    const SwapTable table = version35TraceStateSwapTable();
    swapByTable(state, table.entries, table.count);
}

// Copies each field from its packed offset to its version-4 offset, using the same field list that
// produced the packed offsets. The alignment gaps of the result stay zero.
Version4_ViewState ConvertVersion35ViewState(const Version35_ViewState &state)
{
    Version4_ViewState converted;
    for (int i = 0; i < kViewFieldCount; ++i) {
        const ViewField &field = kViewFields[i];
        std::memcpy(converted.bytes + field.at, state.bytes + kVersion35.offsets[size_t(i)],
            size_t(field.size));
    }
    return converted;
}

// The last table entry ends at old byte 1428 and fills version-4 bytes 1236 to 1239, so the fields
// from 1240 on have no source and stay zero.
Version4_ViewState ConvertOldPPC_ViewState(const OldPPC_ViewState &state)
{
    Version4_ViewState converted;
    convertOldFields(kOldPPCViewState, state.bytes, converted.bytes);
    return converted;
}

Version4_TraceState ConvertVersion35TraceState(const Version35_TraceState &state)
{
    Version4_TraceState converted;
    std::memcpy(converted.bytes, state.bytes, 72);
    // From here the old offset is 2 lower: the Y title at 106, for instance, comes from 104. The
    // run ends at old byte 479, just before the X spacing.
    std::memcpy(converted.bytes + 76, state.bytes + 74, 406); // 76 ... 481
    // Version 4 aligns this float32 to 4 bytes and leaves 482 and 483 unused, which widens the
    // shift from 2 to 4.
    std::memcpy(converted.bytes + 484, state.bytes + 480, 4); // X spacing
    std::memcpy(converted.bytes + 488, state.bytes + 484, 6); // error-bar fields
    return converted;
}

Version4_TraceState ConvertOldPPC_TraceState(const OldPPC_TraceState &state)
{
    Version4_TraceState converted;
    convertOldFields(kOldPPCTraceState, state.bytes, converted.bytes);
    return converted;
}

// Finds the layout from the version number at the start of the resource, whose format itself
// differs between layouts, then brings the record to version-4 form. The resource is only read;
// swapping happens on local copies.
int convertViewStateResource(QByteArrayView resource, Version4_ViewState &state, int &filledBytes)
{
    filledBytes = 0;
    unsigned char head[10] = {};
    copyBytes(head, resource, 10);

    // The extended-real test must come first. 2.04 in that format starts with the bytes 40 00 82
    // 8F, which as a float32 give about 2.008 and would be taken for version 3.5 below. The
    // reverse mix-up does not occur: a float32 of 4.0 starts with 40 80, an extended real near
    // 2^129.
    if (std::fabs(extendedToDouble(head) - 2.04) <= 0.001) {
        state = ConvertOldPPC_ViewState(recordFromBytes<OldPPC_ViewState>(resource));
        filledBytes = Version4_ViewState::kSize;
        return LegacyLayout::OldPPC;
    }
    const float version = qFromBigEndian<float>(head);
    // An empty resource reads as version 0 from the zeroed head, so it also ends up here and
    // yields an all-zero state that counts as completely filled.
    if (version < 4.0f) {
        Version35_ViewState old = recordFromBytes<Version35_ViewState>(resource);
        ByteSwap35ViewState(old);
        state = ConvertVersion35ViewState(old);
        filledBytes = Version4_ViewState::kSize;
        return LegacyLayout::Version35;
    }
    if (version < 5.0f) {
        Version4_ViewState record = recordFromBytes<Version4_ViewState>(resource);
        ByteSwapViewState(record);
        // Only the bytes the resource really had are copied, so the caller's values survive beyond
        // them. With a resource of 1000 bytes, state keeps its own bytes 1000 to 1255.
        filledBytes = int(std::min<qsizetype>(resource.size(), Version4_ViewState::kSize));
        std::memcpy(state.bytes, record.bytes, size_t(filledBytes));
        return LegacyLayout::Version4;
    }
    // Reached for versions of 5 and above and for NaN, which fails both comparisons.
    return LegacyLayout::None;
}

// The layout is the value returned by convertViewStateResource, because trace records are not
// examined for a version here. Any other value, None included, gives a zeroed record.
Version4_TraceState traceStateFromBytes(QByteArrayView bytes, int layout)
{
    switch (layout) {
    case LegacyLayout::OldPPC:
        return ConvertOldPPC_TraceState(recordFromBytes<OldPPC_TraceState>(bytes));
    case LegacyLayout::Version35: {
        Version35_TraceState old = recordFromBytes<Version35_TraceState>(bytes);
        ByteSwap35TraceState(old);
        return ConvertVersion35TraceState(old);
    }
    case LegacyLayout::Version4: {
        Version4_TraceState state;
        // The limit is the 494 bytes of fields, so the last two bytes of a 496-byte block step are
        // not taken over and stay zero.
        copyBytes(state.bytes, bytes, Version4_TraceState::kSize);
        ByteSwapTraceState(state);
        return state;
    }
    default:
        return Version4_TraceState();
    }
}

// Cuts the block into steps of the layout's record size and converts each piece on its own. An
// unknown layout returns before the division below, so step is never 0 there.
QList<Version4_TraceState> blockTraceStates(QByteArrayView block, int layout, int maxRecords)
{
    int step = 0;
    switch (layout) {
    case LegacyLayout::OldPPC:
        step = OldPPC_TraceState::kSize;
        break;
    case LegacyLayout::Version35:
        step = Version35_TraceState::kSize;
        break;
    case LegacyLayout::Version4:
        step = Version4_TraceState::kBlockStep;
        break;
    default:
        return {};
    }
    // Rounds up so that a partial last record counts. A version-4 block of 1000 bytes gives (1000
    // + 495) / 496 = 3 records, the third made of the 8 bytes left after 992. An empty block gives
    // 0, and a negative maxRecords is treated as 0.
    const qsizetype held = (block.size() + step - 1) / step;
    const qsizetype count = std::min<qsizetype>(held, std::max(maxRecords, 0));
    QList<Version4_TraceState> records;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = i * step;
        // The last piece is shortened to what the block still holds, since sliced must stay within
        // the view; traceStateFromBytes pads it with zeros.
        records.append(traceStateFromBytes(
            block.sliced(start, std::min<qsizetype>(step, block.size() - start)), layout));
    }
    return records;
}

QList<Version4_TraceState> ConvertVersion35BlockTraceState(QByteArrayView block, int maxRecords)
{
    return blockTraceStates(block, LegacyLayout::Version35, maxRecords);
}

QList<Version4_TraceState> ConvertOldPPCBlockTraceState(QByteArrayView block, int maxRecords)
{
    return blockTraceStates(block, LegacyLayout::OldPPC, maxRecords);
}

// Copies the bytes out, so offset may be unaligned. It is not checked: two bytes from there must
// lie inside the record.
qint16 legacyInt16(const unsigned char *record, int offset)
{
    qint16 value = 0;
    std::memcpy(&value, record + offset, 2);
    return value;
}

// Same conditions as legacyInt16, with four bytes; on a record not yet swapped it would return a
// meaningless number on a little-endian host.
float legacyFloat32(const unsigned char *record, int offset)
{
    float value = 0;
    std::memcpy(&value, record + offset, 4);
    return value;
}

QString legacyPascalString(const unsigned char *record, int offset, int fieldSize)
{
    // The length byte comes from the file and may exceed the field, so it is capped: 200 in a
    // 32-byte field reads 31 characters and stops before the next field.
    const int length = std::min<int>(record[offset], fieldSize - 1);
    return decodeLegacyText(
        QByteArrayView(reinterpret_cast<const char *>(record + offset + 1), length));
}

// Works for both record kinds because the parts sit at the same distances: from 648 in the view
// state the unit is at 650, the power at 682 and the suffix at 684; from 362 in a trace they are
// at 364, 396 and 398. The byte after the prefix is not read.
SIUnits legacyUnits(const unsigned char *record, int prefixOffset)
{
    SIUnits units;
    const unsigned char prefix = record[prefixOffset];
    if (prefix != 0) {
        const QString letter
            = decodeLegacyText(QByteArrayView(reinterpret_cast<const char *>(&prefix), 1));
        // Stores the decoded character's Unicode value rather than the raw byte, which can differ
        // above 127. A zero prefix byte skips this and leaves the default of SIUnits.
        units.prefix = letter.isEmpty() ? 0 : short(letter.at(0).unicode());
    }
    units.unit = legacyPascalString(record, prefixOffset + 2, 32);
    units.power = legacyInt16(record, prefixOffset + 34);
    units.suffix = legacyPascalString(record, prefixOffset + 36, 32);
    return units;
}
