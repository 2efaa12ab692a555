/*
 * Builds Igor wave records, packed-experiment records and variables records in either byte order,
 * for tests of a reader. A wave description is turned into bytes by laying out the header for its
 * version, appending the values and computing the checksum last. Its announced size, point count
 * and checksum can be set at odds with the data to make damaged records. The wave or variables
 * bytes can then be wrapped as a packed record.
 */
#pragma once

// Igor binary wave records and packed experiments built byte by byte.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace igor {

// Overwrites bytes in place and never grows the array, so out must already reach at + sizeof(T).
template<typename T>
void put(QByteArray& out, qsizetype at, T value, bool bigEndian)
{
    if (bigEndian)
        qToBigEndian<T>(value, out.data() + at);
    else
        qToLittleEndian<T>(value, out.data() + at);
}

// The byte order here must match that of the record that will hold the values, since record()
// copies data unchanged.
template<typename T>
QByteArray values(const QList<T>& list, bool bigEndian)
{
    QByteArray out(list.size() * qsizetype(sizeof(T)), '\0');
    for (qsizetype i = 0; i < list.size(); ++i)
        put<T>(out, i * qsizetype(sizeof(T)), list[i], bigEndian);
    return out;
}

struct Wave {
    int version = 2;
    bool bigEndian = true;
    int type = 2; // float32
    QByteArray name = "wave0";
    QByteArray units;
    // Written as given and not derived from data, so the two can disagree.
    int npnts = 0;
    double step = 1.0;
    double start = 0.0;
    QByteArray data;       // the values, in the record's byte order
    qint64 announced = -1; // the value size in wfmSize; -1: data.size()
    bool goodChecksum = true;
    qint32 formulaSize = 0; // versions 3 and 5: a dependent wave's formula
};

// A binary wave record of version 1, 2, 3 or 5.
inline QByteArray record(const Wave& w)
{
    // A negative size means the true one; 0 or more is written even when it does not fit the data.
    const qint64 announced = w.announced < 0 ? w.data.size() : w.announced;
    QByteArray out;
    qsizetype covered = 0;
    qsizetype checksumAt = 0;
    if (w.version == 5) {
        // A 64-byte file header and a 320-byte wave header. The checksum covers just these 384
        // bytes, not the values.
        out = QByteArray(384, '\0');
        covered = 384;
        checksumAt = 2;
        put<qint32>(out, 4, qint32(320 + announced), w.bigEndian);
        put<qint32>(out, 8, w.formulaSize, w.bigEndian);
        const qsizetype h = 64;
        put<qint32>(out, h + 12, w.npnts, w.bigEndian);
        put<qint16>(out, h + 16, qint16(w.type), w.bigEndian);
        // Cut to 31 bytes so that a zero remains after the name.
        std::memcpy(out.data() + h + 28, w.name.constData(), size_t(std::min<qsizetype>(w.name.size(), 31)));
        put<double>(out, h + 84, w.step, w.bigEndian);
        put<double>(out, h + 116, w.start, w.bigEndian);
        std::memcpy(out.data() + h + 148, w.units.constData(), size_t(std::min<qsizetype>(w.units.size(), 4)));
        out += w.data;
    } else {
        // The file header is 8, 16 or 20 bytes long by version, and its last two bytes hold the
        // checksum.
        const qsizetype b = w.version == 1 ? 8 : w.version == 2 ? 16 : 20;
        checksumAt = w.version == 1 ? 6 : w.version == 2 ? 14 : 18;
        covered = b + 126;
        // The values start 110 bytes into the wave header, but size and checksum count 126, so the
        // first 16 bytes of values are summed too. For 100 float32 points the size field holds 126
        // + 400 = 526.
        out = QByteArray(b + 110, '\0');
        put<qint32>(out, 2, qint32(126 + announced), w.bigEndian);
        if (w.version == 3)
            put<qint32>(out, 10, w.formulaSize, w.bigEndian);
        put<qint16>(out, b + 0, qint16(w.type), w.bigEndian);
        std::memcpy(out.data() + b + 6, w.name.constData(), size_t(std::min<qsizetype>(w.name.size(), 19)));
        std::memcpy(out.data() + b + 34, w.units.constData(), size_t(std::min<qsizetype>(w.units.size(), 4)));
        put<qint32>(out, b + 42, w.npnts, w.bigEndian);
        put<double>(out, b + 48, w.step, w.bigEndian);
        put<double>(out, b + 56, w.start, w.bigEndian);
        out += w.data;
        // Fewer than 16 bytes of values would leave the sum reading past the end, so zeros fill
        // the gap.
        if (out.size() < covered)
            out.resize(covered, '\0');
    }
    put<qint16>(out, 0, qint16(w.version), w.bigEndian);
    // Every other header field must be in place by now, and the checksum field still zero.
    quint16 sum = 0;
    for (qsizetype at = 0; at < covered; at += 2)
        sum = quint16(sum + (w.bigEndian ? qFromBigEndian<quint16>(out.constData() + at)
                                         : qFromLittleEndian<quint16>(out.constData() + at)));
    // Storing the negated sum makes the 16-bit total 0: a sum of 0x1234 stores 0xEDCC. A bad
    // checksum is one higher, so the total is 1.
    put<quint16>(out, checksumAt, quint16(-sum + (w.goodChecksum ? 0 : 1)), w.bigEndian);
    return out;
}

// 100 float32 points 0, 1, 2 ... of the given version and byte order.
inline Wave rampWave(int version, bool bigEndian)
{
    Wave w;
    w.version = version;
    w.bigEndian = bigEndian;
    w.name = "ramp";
    w.units = "pA";
    w.npnts = 100;
    w.step = 0.001;
    QList<float> ramp;
    for (int i = 0; i < 100; ++i)
        ramp << float(i);
    // 100 values of 4 bytes, matching npnts and the default float32 type.
    w.data = values(ramp, bigEndian);
    return w;
}

// A packed-experiment record: its header and data.
inline QByteArray packed(quint16 type, const QByteArray& data, bool bigEndian = true)
{
    // Type at 0 and data size at 4; the two bytes between stay zero.
    QByteArray header(8, '\0');
    put<quint16>(header, 0, type, bigEndian);
    put<qint32>(header, 4, qint32(data.size()), bigEndian);
    return header + data;
}

// A variables record of version 1 or 2 holding one system and one numeric variable and
// the given user strings.
inline QByteArray variables(int version, const QList<QByteArray>& strings, bool bigEndian = true)
{
    // Version 2 has four more header bytes, left zero here; the three counts lie at the same
    // places in both.
    QByteArray out(version == 1 ? 8 : 12, '\0');
    put<qint16>(out, 0, qint16(version), bigEndian);
    put<qint16>(out, 2, 1, bigEndian);
    put<qint16>(out, 4, 1, bigEndian);
    put<qint16>(out, 6, qint16(strings.size()), bigEndian);
    // Filler in place of the system and numeric variables; a reader has to skip these 60 bytes to
    // reach the strings.
    out += QByteArray(4 + 56, 'x');
    for (const QByteArray& text : strings) {
        // A 32-byte name, then the text length in 2 bytes for version 1 or 4 for version 2. All
        // the strings share the name "note", and the text has no terminator.
        QByteArray name(32 + (version == 1 ? 2 : 4), '\0');
        std::memcpy(name.data(), "note", 4);
        if (version == 1)
            put<qint16>(name, 32, qint16(text.size()), bigEndian);
        else
            put<qint32>(name, 32, qint32(text.size()), bigEndian);
        out += name + text;
    }
    return out;
}

} // namespace igor
