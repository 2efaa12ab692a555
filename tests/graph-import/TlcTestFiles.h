#pragma once

// TLC files of known content for the reader and import tests, made with the encoders or laid
// out field by field.

#include "graph-import/tlc/TlcReader.h"

#include <QFile>
#include <QList>
#include <QtEndian>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace tlctest {

using Channels = std::vector<std::vector<short>>;

inline tlc_file_header header(int version, quint32 samplesPerFrame)
{
    tlc_file_header h;
    h.version = quint8(version);
    h.rateFlag = 1;
    h.intervalOrRate = 10000.0;
    h.bitsPerSample = 16;
    h.samplesPerFrame = samplesPerFrame;
    h.freeBlock = "free";
    return h;
}

// count samples per channel; channel c rises by c + 1 per sample from c × 1000, with a
// jump now and then so that several widths occur.
inline Channels channels(int count, int channelCount)
{
    Channels data(std::size_t(channelCount), std::vector<short>(std::size_t(count), 0));
    for (int c = 0; c < channelCount; ++c) {
        for (int i = 0; i < count; ++i)
            data[size_t(c)][size_t(i)] = short(c * 1000 + i * (c + 1) + (i % 37 == 0 ? 900 : 0));
    }
    return data;
}

inline QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Labels and scales of the header, one per channel.
inline void label(tlc_file_header& h, const std::vector<std::string>& labels, const std::vector<double>& scales)
{
    h.labels = labels;
    h.scales = scales;
}

// Bits written as '0' and '1' (spaces ignored), most significant first; the last
// byte is filled with zeros.
inline QByteArray bits(const char* text)
{
    QByteArray out;
    int used = 8;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ')
            continue;
        if (used == 8) {
            out.append('\0');
            used = 0;
        }
        if (*c == '1')
            out.back() = char(quint8(out.back()) | (0x80 >> used));
        ++used;
    }
    return out;
}

template <typename T>
inline QByteArray little(T value)
{
    QByteArray raw(qsizetype(sizeof(T)), '\0');
    qToLittleEndian<T>(value, raw.data());
    return raw;
}

// A finalised file of two channels, labelled "I" (scale 1e-12) and "Vm" (scale 1e-3), sampled
// every 0.1 ms, with a 2-byte free block, laid out field by field; frames[f][c] is channel
// c's coded data in frame f.
inline QByteArray handBuiltFile(quint8 version, quint64 total, quint32 samplesPerFrame,
                         const QList<QList<QByteArray>>& frames)
{
    QByteArray b = "TLCave";
    b += char(version);
    b += little<quint16>(2);
    b += char(0); // the next field is the interval
    b += little<double>(1e-4);
    b += char(16); // bits per sample
    b += little<quint64>(total);
    b += little<quint32>(samplesPerFrame);
    b += little<quint64>(0); // index offset, set below
    b += little<quint32>(2);
    b += "fb";
    b += little<double>(1e-12) + char(1) + "I";
    b += little<double>(1e-3) + char(2) + "Vm";
    QList<quint64> positions;
    for (const QList<QByteArray>& frame : frames) {
        positions << quint64(b.size());
        const quint32 end0 = 8 + quint32(frame[0].size());
        b += little<quint32>(end0) + little<quint32>(end0 + quint32(frame[1].size())) + frame[0] + frame[1];
    }
    const QByteArray indexOffset = little<quint64>(quint64(b.size()));
    b.replace(31, indexOffset.size(), indexOffset);
    b += little<quint32>(quint32(positions.size()));
    for (quint64 position : positions)
        b += little<quint64>(position);
    return b;
}

// Frames of 3 and 2 samples: channel 0 holds 100, 103, 101, -300, -310; channel 1 -2, -2, 5, 7, 7.
inline QByteArray handBuiltVersion0()
{
    // Version 0: the first sample in 16 bits; then sub-frames of method 0, width - 1 (4 bits),
    // a length code (2 bits: the count takes 4, 8, 12 or 16 bits), the count and the differences.
    const QList<QList<QByteArray>> v0 {
        {
            // 100, 103, 101: differences +3 and -2 in 3 bits.
            bits("0000000001100100 0000 0010 00 0010 011 110"),
            // -2, -2, 5: a difference 0 in 1 bit, its count in 8 bits; then +7 in 4 bits.
            bits("1111111111111110 0000 0000 01 00000001 0 0000 0011 00 0001 0111"),
        },
        {
            // -300, -310: a difference -10 in 5 bits.
            bits("1111111011010100 0000 0100 00 0001 10110"),
            // 7, 7.
            bits("0000000000000111 0000 0000 00 0001 0"),
        },
    };
    return handBuiltFile(0, 5, 3, v0);
}

// One frame of 10 samples: channel 0 holds 1000, 1001, 1003, 1006, 1010, 1015, 1021, 1028, 1036,
// 1035; channel 1 ten times -5.
inline QByteArray handBuiltVersion1()
{
    // Version 1: a table of big-endian sub-frame sizes; each sub-frame holds its first
    // sample (16 bits, big-endian), runs - 1, per run (blocks - 1, width), then blocks of
    // 8 differences in exactly width bytes.
    const QByteArray rising = QByteArray::fromHex("03e8" "01" "0005" "0001")
                              // 1 to 8 in 5 bits, then -1 in 1 bit.
                              + bits("00001 00010 00011 00100 00101 00110 00111 01000") + bits("1");
    const QByteArray flat = QByteArray::fromHex("fffb" "00" "0100"); // two blocks of width 0
    // Each channel's one sub-frame: 13 and 5 bytes.
    const QList<QList<QByteArray>> v1 {{QByteArray::fromHex("000d") + rising, QByteArray::fromHex("0005") + flat}};
    return handBuiltFile(1, 10, 10, v1);
}

} // namespace tlctest
