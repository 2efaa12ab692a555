#pragma once
// MacLab Chart recordings built in memory for the reader tests; the same bytes seed the
// fuzz targets (a 4-byte big-endian data-fork length, the data fork, then the resource fork).

#include "data/GraphDocument.h"
#include "support/AppleDoubleBuilder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <cmath>
#include <cstdint>

namespace chart {

inline QByteArray be16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

inline QByteArray be32(qint64 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

// Ten big-endian bytes of an 80-bit extended float.
inline QByteArray extended(double value)
{
    QByteArray bytes(10, '\0');
    if (value == 0.0)
        return bytes;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent); // 0.5 <= mantissa < 1
    const auto significand = std::uint64_t(std::ldexp(mantissa, 64));
    const quint16 signAndExponent = quint16((value < 0 ? 0x8000 : 0) | (exponent - 1 + 16383));
    qToBigEndian<quint16>(signAndExponent, bytes.data());
    qToBigEndian<quint64>(significand, bytes.data() + 2);
    return bytes;
}

// PackBits data of literal runs only.
inline QByteArray literalPackBits(const QByteArray& bytes)
{
    QByteArray packed;
    for (qsizetype at = 0; at < bytes.size(); at += 128) {
        const QByteArray run = bytes.mid(at, 128);
        packed.append(char(run.size() - 1));
        packed.append(run);
    }
    return packed;
}

// Packed blocks: 8-bit differences, 12-bit layers, 16-bit layers, raw samples.
inline QByteArray differenceBlock(const QByteArray& bytes)
{
    return be16(int(bytes.size())) + literalPackBits(bytes);
}

inline QByteArray twelveBitBlock(int count, const QByteArray& layers)
{
    return be16(count) + literalPackBits(layers);
}

inline QByteArray sixteenBitBlock(int repeat, int count, const QByteArray& layers)
{
    return be16(repeat) + be16(count) + literalPackBits(layers);
}

inline QByteArray rawBlock(const QList<qint16>& samples)
{
    QByteArray bytes;
    for (qint16 s : samples)
        bytes.append(be16(s));
    return bytes;
}

// A 122-byte calibration record.
inline QByteArray calibrationRecord(bool calibrated, double offset, double scale, const QByteArray& units)
{
    QByteArray record(122, '\0');
    record[0] = calibrated ? 1 : 0;
    record.replace(2, 10, extended(offset));
    record.replace(12, 10, extended(scale));
    record.replace(22, units.size(), units);
    return record;
}

// 'UntA': four bytes, then records every 126 bytes.
inline QByteArray calibrationTable(const QList<QByteArray>& records)
{
    QByteArray table(4, '\0');
    for (const QByteArray& record : records)
        table += record + QByteArray(4, '\0');
    return table;
}

// An older 'Unts' record: flag at 2, units from 3, scale at 10, offset at 20.
inline QByteArray oldCalibration(bool calibrated, double offset, double scale, const QByteArray& units)
{
    QByteArray unts(30, '\0');
    unts[2] = calibrated ? 1 : 0;
    unts.replace(3, units.size(), units);
    unts.replace(10, 10, extended(scale));
    unts.replace(20, 10, extended(offset));
    return unts;
}

inline QByteArray title(const QByteArray& text)
{
    return char(text.size()) + text;
}

struct BlockInfo
{
    int count;
    int speedCode;
    qint32 multiplier = 0;
};

inline QByteArray blockTable(const QList<BlockInfo>& blocks)
{
    QByteArray table;
    for (const BlockInfo& b : blocks) {
        QByteArray entry(26, '\0');
        entry.replace(0, 2, be16(b.count));
        entry.replace(4, 2, be16(b.speedCode));
        entry.replace(18, 4, be32(b.multiplier));
        table += entry;
    }
    return table;
}

struct MapEntry
{
    qint64 offset = 0;
    int packedSize = 0; // 0: no data in this block
    int gainCode = 1;   // 0.1 V per unit
    int format = 8;     // low four bits: packing; the rest: 'UntA' record x 16
};

inline QByteArray blockMap(const QList<MapEntry>& entries)
{
    QByteArray map;
    for (const MapEntry& e : entries) {
        QByteArray entry(14, '\0');
        entry.replace(0, 4, be32(e.offset));
        entry.replace(4, 2, be16(e.packedSize));
        entry.replace(10, 2, be16(e.gainCode));
        entry.replace(12, 2, be16(e.format));
        map += entry;
    }
    return map;
}

// A recording under construction: blocks go into the data fork, resources into the data
// fork's map (version 3) or a resource fork (version 2).
struct Recording
{
    bool dataForkMap = true;     // version 3 layout
    QByteArray blocks;           // packed blocks, after the header (version 3) or from 0
    QList<SidecarResource> resources;

    qint64 headerBytes() const { return dataForkMap ? 32 : 0; }

    // Adds a packed block and gives its map entry.
    MapEntry addBlock(const QByteArray& packed, int format = 8, int gainCode = 1)
    {
        MapEntry entry;
        entry.offset = headerBytes() + blocks.size();
        entry.packedSize = int(packed.size());
        entry.format = format;
        entry.gainCode = gainCode;
        blocks += packed;
        return entry;
    }

    void add(const char (&type)[5], qint16 id, const QByteArray& data)
    {
        resources.append({fourCharCode(type), id, {}, data});
    }

    QByteArray dataFork() const
    {
        if (!dataForkMap)
            return blocks;
        QByteArray fork = QByteArray("Chart Data Fork File", 20) + QByteArray(1, '\0') + QByteArray(1, '\0');
        QByteArray data;
        QByteArray map;
        qint64 at = 32 + blocks.size();
        for (const SidecarResource& r : resources) {
            map += be32(r.type) + be16(r.id) + be32(at + data.size()) + be32(r.data.size());
            data += r.data;
        }
        const qint64 mapOffset = at + data.size();
        fork += be16(1) + be32(mapOffset) + be32(map.size());
        return fork + blocks + data + map;
    }

    QByteArray resourceFork() const { return dataForkMap ? QByteArray() : buildResourceFork(resources); }
};

// 100 raw samples 0, 1, 2 ... starting at first.
inline QList<qint16> ramp(int first, int count = 100)
{
    QList<qint16> samples;
    for (int i = 0; i < count; ++i)
        samples.append(qint16(first + i));
    return samples;
}

// Version 3: channel 0 calibrated through 'UntA' record 1 (2 mV per unit x gain, offset 1 mV),
// channel 1 uncalibrated; blocks of 100 samples at 0.1 s (speed code 6) and 0.05 s (code 7).
inline Recording twoChannelsTwoBlocks()
{
    Recording r;
    QList<MapEntry> map0;
    QList<MapEntry> map1;
    for (int b = 0; b < 2; ++b) {
        map0.append(r.addBlock(rawBlock(ramp(100 * b)), 8 + 16 * 1));
        map1.append(r.addBlock(rawBlock(ramp(-100 * b)), 8));
    }
    r.add("UntA", 1, calibrationTable({calibrationRecord(true, 1.0, 2.0, "mV")}));
    r.add("STR ", 1099, title("Pressure"));
    r.add("STR ", 1100, title("Im"));
    r.add("Alcc", 1, blockTable({{100, 6}, {100, 7}}));
    r.add("Map3", 0, blockMap(map0));
    r.add("Map3", 1, blockMap(map1));
    return r;
}

// Version 2 with a resource fork: channel 0 through 'Unt2', channel 1 through 'Unts' whose
// units text follows the no-break space bytes C2 A0 of the conversion.
inline Recording olderVersionTwo()
{
    Recording r;
    r.dataForkMap = false;
    const MapEntry b0 = r.addBlock(rawBlock({10, 20, 30}), 8);
    const MapEntry b1 = r.addBlock(rawBlock({1, 2, 3}), 8);
    r.add("vers", 1, QByteArray("\x01\x00\x00\x02", 4));
    r.add("STR ", 1099, title("Temp \xB5V")); // Mac OS Roman 0xB5 is the micro sign
    r.add("Unt2", 0, calibrationRecord(true, 0.5, 3.0, "N"));
    r.add("Unts", 1, oldCalibration(true, -1.0, 4.0, "pA"));
    r.add("Alcc", 1, blockTable({{3, 3}}));
    r.add("Map2", 0, blockMap({b0}));
    r.add("Map2", 1, blockMap({b1}));
    return r;
}

// Channel 2 has no data in block 1, channel 3 none in block 0; blocks at 1 s and 0.5 s.
inline Recording skippedBlocks()
{
    Recording r;
    const MapEntry c2 = r.addBlock(rawBlock({1, 2}));
    const MapEntry c3 = r.addBlock(rawBlock({7, 8, 9}));
    r.add("Alcc", 1, blockTable({{2, 3}, {3, 4}}));
    r.add("Map3", 2, blockMap({c2, {}}));
    r.add("Map3", 3, blockMap({{}, c3}));
    return r;
}

// The fuzz input of a recording.
inline QByteArray fuzzInput(const QByteArray& dataFork, const QByteArray& resourceFork)
{
    return be32(dataFork.size()) + dataFork + resourceFork;
}

inline QList<QPair<QString, QByteArray>> seeds()
{
    const Recording v3 = twoChannelsTwoBlocks();
    const Recording v2 = olderVersionTwo();
    const Recording skipped = skippedBlocks();
    return {
        {QStringLiteral("v3-two-channels"), fuzzInput(v3.dataFork(), {})},
        {QStringLiteral("v2-sidecar"), fuzzInput(v2.dataFork(), v2.resourceFork())},
        {QStringLiteral("v3-skipped-blocks"), fuzzInput(skipped.dataFork(), {})},
    };
}

} // namespace chart
