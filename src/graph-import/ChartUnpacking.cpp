/*
 * Turns packed sample blocks into 32-bit integers, and gain and speed codes into scale factors and
 * unit names. UnPackBlock picks an unpacker by format; each packed format starts with big-endian
 * counts, after which expand undoes the PackBits layer into a buffer of exact size and the
 * unpacker decodes differences or nibble layers from it. Input that runs short at one of these
 * steps gives nullopt, so a caller gets a whole block or none. A gain or speed code splits into a
 * group of nine, worth a factor of 1000, and a step inside that group. No state is kept between
 * calls.
 */
#include "graph-import/ChartUnpacking.h"

#include <QDebug>
#include <QtEndian>

#include <cmath>

namespace Chart {

namespace {

// Quotient and remainder rounded toward minus infinity, so that code -9 is the decade
// below -8 and not two decades below.
int floorDiv(int a, int b)
{
    // Division truncates toward zero, so a negative inexact quotient needs one less: -1 / 9 gives
    // 0 and becomes -1, while -9 / 9 is exact and stays -1. Holds for positive b only.
    const int q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int floorMod(int a, int b)
{
    // Pairs with floorDiv: -1 with b = 9 gives -1 and then 8, so the result lies in 0 to b - 1.
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// Checks no bounds; callers must make sure that at + 2 bytes exist.
qint16 beInt16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<qint16>(bytes.data() + at);
}

// Expands the PackBits data after a header of headerBytes into exactly size bytes.
std::optional<QByteArray> expand(QByteArrayView block, qsizetype headerBytes, qsizetype size)
{
    QByteArray out(size, '\0');
    // A short expansion fails the block, but packed bytes left over after size is reached are
    // ignored.
    if (unpackBits(block.sliced(headerBytes), out.data(), size) != size)
        return std::nullopt;
    return out;
}

// Nibble layers: value k takes the high halves of byte k / 2 of each layer (k even) or the
// low halves (k odd); layer 0 gives the lowest nibble when lowFirst, else the highest.
std::vector<quint16> fromLayers(const QByteArray& layers, int layerCount, qsizetype valueCount, bool lowFirst)
{
    // Bytes per layer, rounded up so that an odd last value still has its high nibble. With 3
    // values h is 2, and value 2 sits in the high half of byte 1 of each layer.
    const qsizetype h = (valueCount + 1) / 2;
    std::vector<quint16> values(size_t(valueCount), 0);
    for (qsizetype k = 0; k < valueCount; ++k) {
        quint16 v = 0;
        for (int layer = 0; layer < layerCount; ++layer) {
            const quint8 byte = quint8(layers.at(layer * h + k / 2));
            const quint16 nibble = (k % 2 == 0) ? byte >> 4 : byte & 0x0F;
            const int shift = lowFirst ? 4 * layer : 4 * (layerCount - 1 - layer);
            v |= quint16(nibble << shift);
        }
        values[size_t(k)] = v;
    }
    return values;
}

void negateAll(BlockSamples& samples)
{
    for (qint32& s : samples)
        s = -s;
}

// Each decade is a factor of 1000; positive ones go to smaller units, negative ones to larger.
QString decadePrefix(int decade)
{
    switch (decade) {
    case 0: return {};
    case 1: return QStringLiteral("m");
    case 2: return QStringLiteral("\u00B5");
    case 3: return QStringLiteral("n");
    case 4: return QStringLiteral("p");
    case 5: return QStringLiteral("f");
    case 6: return QStringLiteral("a");
    case -1: return QStringLiteral("k");
    case -2: return QStringLiteral("M");
    case -3: return QStringLiteral("G");
    case -4: return QStringLiteral("T");
    case -5: return QStringLiteral("P");
    case -6: return QStringLiteral("E");
    default: return QStringLiteral("?");
    }
}

} // namespace

qsizetype unpackBits(QByteArrayView packed, char* out, qsizetype outSize, qsizetype* consumed)
{
    qsizetype in = 0;
    qsizetype written = 0;
    while (written < outSize && in < packed.size()) {
        // The bytes 02 41 42 43 FE 58 give "ABCXXX": header 2 copies three bytes, and FE is -2,
        // which repeats the next byte 1 + 2 = 3 times.
        const qint8 header = qint8(packed[in++]);
        if (header >= 0) {
            const qsizetype run = std::min({qsizetype(header) + 1, packed.size() - in, outSize - written});
            std::copy_n(packed.data() + in, run, out + written);
            in += run;
            written += run;
        } else if (header != -128) {
            if (in >= packed.size())
                break;
            const char value = packed[in++];
            const qsizetype run = std::min(qsizetype(1 - header), outSize - written);
            std::fill_n(out + written, run, value);
            written += run;
        }
    }
    if (consumed)
        *consumed = in;
    return written;
}

std::optional<BlockSamples> UnPack8s(QByteArrayView block, int count, bool negate)
{
    if (block.size() < 2 || count < 0)
        return std::nullopt;
    const qint16 length = beInt16(block, 0);
    if (length < 0)
        return std::nullopt;
    const auto bytes = expand(block, 2, length);
    if (!bytes)
        return std::nullopt;
    BlockSamples samples;
    // Each sample takes at least one byte, so the byte count also bounds the reservation when
    // count is large.
    samples.reserve(size_t(std::min<qsizetype>(count, bytes->size())));
    qint16 v = 0;
    qsizetype at = 0;
    while (int(samples.size()) < count) {
        if (at >= bytes->size())
            return std::nullopt;
        const quint8 byte = quint8(bytes->at(at++));
        if (byte == 0x80) {
            if (at + 2 > bytes->size())
                return std::nullopt;
            v = qint16(quint8(bytes->at(at)) | (quint8(bytes->at(at + 1)) << 8));
            at += 2;
        } else {
            // The running value carries over between samples and wraps at 16 bits. The bytes 05 FE
            // 80 00 01 give 5, then 3, then the absolute value 256.
            v = qint16(v + qint8(byte));
        }
        samples.push_back(v);
    }
    if (negate)
        negateAll(samples);
    return samples;
}

std::optional<BlockSamples> NewUnPacking(QByteArrayView block, bool negate)
{
    if (block.size() < 2)
        return std::nullopt;
    const qint16 n = beInt16(block, 0);
    if (n < 0 || n > kMaxBlockSamples)
        return std::nullopt;
    const qsizetype h = (n + 1) / 2;
    const auto layers = expand(block, 2, 3 * h);
    if (!layers)
        return std::nullopt;
    BlockSamples samples;
    samples.reserve(size_t(n));
    // Twelve-bit two's complement: 0xFFF is 4095 and becomes -1, while 2047 stays the largest
    // positive sample.
    for (quint16 v : fromLayers(*layers, 3, n, true))
        samples.push_back(v > 2047 ? qint32(v) - 4096 : qint32(v));
    if (negate)
        negateAll(samples);
    return samples;
}

std::optional<BlockSamples> FourBitUnPacking(QByteArrayView block, bool negate, bool repeat)
{
    if (block.size() < 4)
        return std::nullopt;
    int r = beInt16(block, 0);
    const qint16 n = beInt16(block, 2);
    if (n < 0 || n > kMaxBlockSamples || (repeat && r < 0))
        return std::nullopt;
    if (!repeat || r == 0)
        r = 1; // a factor of 0 stores every sample once
    // Stored samples, rounded up so that a partial last group is kept. With n = 10 and r = 4, m is
    // 3 and h is 2; the three sums fill samples 0-3, 4-7 and 8-9, and the test i < n cuts the last
    // group.
    const qsizetype m = (n + r - 1) / r;
    const qsizetype h = (m + 1) / 2;
    const auto layers = expand(block, 4, 4 * h);
    if (!layers)
        return std::nullopt;
    BlockSamples samples(size_t(n), 0);
    qint16 sum = 0;
    qsizetype k = 0;
    for (quint16 code : fromLayers(*layers, 4, m, false)) {
        const int c = qint16(code);
        // Signs alternate in the low bit: codes 0, 1, 2, 3, 4 mean differences 0, -1, 1, -2, 2.
        const int d = (c % 2 != 0) ? (-c - 1) / 2 : c / 2;
        sum = qint16(sum + d);
        for (qsizetype i = k * r; i < k * r + r && i < n; ++i)
            samples[size_t(i)] = sum;
        ++k;
    }
    if (negate)
        negateAll(samples);
    return samples;
}

std::optional<BlockSamples> UnPackBlock(QByteArrayView block, int count, int format)
{
    if (count < 0 || count > kMaxBlockSamples)
        return std::nullopt;
    if (count == 0)
        return BlockSamples();
    std::optional<BlockSamples> samples;
    // Formats 0 to 3 come out with their sign reversed, formats 8, 11 and 12 with the sign as
    // stored.
    switch (format) {
    case 0:
    case 8: {
        if (block.size() < 2 * qsizetype(count))
            return std::nullopt;
        samples.emplace();
        samples->reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            samples->push_back(format == 0 ? -qint32(beInt16(block, 2 * i)) : beInt16(block, 2 * i));
        return samples;
    }
    case 1: samples = UnPack8s(block, count, true); break;
    case 2: samples = NewUnPacking(block, true); break;
    case 3: samples = FourBitUnPacking(block, true, false); break;
    case 11: samples = FourBitUnPacking(block, false, false); break;
    case 12: samples = FourBitUnPacking(block, false, true); break;
    default:
        qDebug("Unknown Data format");
        return std::nullopt;
    }
    // The block's own count must cover the count of the block table.
    if (!samples || samples->size() < size_t(count))
        return std::nullopt;
    // Drops samples beyond the block table's count, so the result has exactly count entries.
    samples->resize(size_t(count));
    return samples;
}

// Codes step down through 2.5, 1 and 0.5 times a power of ten. Code -1 gives 0.5, code 0 gives
// 0.25, code 1 gives 0.1 and code 2 gives 0.05; the 2.5 and 0.5 steps need one more digit. Either
// output pointer may be null.
void GetGainInfo(short code, double* factor, int* digits)
{
    const int q = floorDiv(code, 9);
    const int g = floorMod(code, 9);
    const int e = floorMod(code, 3);
    int d = g / 3 + 3 * q + 1;
    double f = std::pow(10.0, -d);
    if (e == 2) {
        f *= 0.5;
        ++d;
    } else if (e == 0) {
        f *= 2.5;
        ++d;
    }
    if (factor)
        *factor = f;
    if (digits)
        *digits = d;
}

void GetGainUnits(short code, QString& units)
{
    units = decadePrefix(floorDiv(code, 9)) + QLatin1Char('V');
}

// Positive codes count from 1 in steps of 5, 2.5 and 1: code 1 gives 5 s, code 2 gives 2.5 s with
// one digit, code 3 gives 1 s and code 4 gives 0.5 s. A multiplier of 32768 halves the interval
// but leaves the digits alone.
void GetSpeedInfo(short code, long multiplier, double* interval, int* digits)
{
    int e = 0;
    int d = 0;
    if (code > 0) {
        const int g = code - 1;
        e = g % 3;
        d = (g % 9) / 3 + 3 * (g / 9);
    } else {
        e = floorMod(code, 3);
        d = floorMod(code, 9) / 3;
    }
    double t = std::pow(10.0, -d);
    if (multiplier != 0)
        t *= double(multiplier) / 65536.0;
    if (e == 0) {
        t *= 5.0;
    } else if (e == 1) {
        t *= 2.5;
        ++d;
    }
    if (interval)
        *interval = t;
    if (digits)
        *digits = d;
}

void GetSpeedUnits(short code, QString& units)
{
    if (code <= 0) {
        units = QStringLiteral("min");
        return;
    }
    // Codes 1 to 9 are seconds and code 10 starts the milliseconds, one code later than the same
    // step in GetGainUnits.
    const int decade = (code - 1) / 9;
    units = (decade <= 6 ? decadePrefix(decade) : QStringLiteral("?")) + QLatin1Char('s');
}

} // namespace Chart
