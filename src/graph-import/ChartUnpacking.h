#pragma once
// The block packings of MacLab Chart recordings (PackBits, 8-bit differences, 12-bit and
// 16-bit nibble layers) and the gain and speed codes of their channels and blocks.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace Chart {

constexpr int kMaxBlockSamples = 16000; // samples of one block before conversion

// Samples of one unpacked block; ints so that negating full scale (-32768) stays exact.
using BlockSamples = std::vector<qint32>;

// Expands PackBits data into out. A header byte n of 0 to 127 copies n + 1 literal bytes,
// -1 to -127 repeats the next byte 1 - n times, -128 does nothing. Every run stops at the
// end of the input and of out. Gives the bytes written; consumed (when given) receives the
// input bytes read.
qsizetype unpackBits(QByteArrayView packed, char* out, qsizetype outSize, qsizetype* consumed = nullptr);

// The unpackers take the block's bytes as stored and give its samples, or nothing when the
// counts or the packed data do not fit.
// A 16-bit byte count, then PackBits data of that many bytes: running 8-bit differences,
// where a byte 0x80 is followed by an absolute value, low byte first.
std::optional<BlockSamples> UnPack8s(QByteArrayView block, int count, bool negate);
// A 16-bit sample count, then PackBits data of three nibble layers of 12-bit samples.
std::optional<BlockSamples> NewUnPacking(QByteArrayView block, bool negate);
// A 16-bit repeat factor and a 16-bit sample count, then PackBits data of four nibble layers
// of 16-bit difference codes; with repeat, each stored sample stands for that many.
std::optional<BlockSamples> FourBitUnPacking(QByteArrayView block, bool negate, bool repeat);
// The count samples of a block in the given packing (the format word's low four bits).
std::optional<BlockSamples> UnPackBlock(QByteArrayView block, int count, int format);

// Volts per sample unit of a gain code, and its decimal digits.
void GetGainInfo(short code, double* factor, int* digits);
// The code's range as prefixed volts ("mV"); "?V" for a decade without a prefix.
void GetGainUnits(short code, QString& units);
// Seconds per sample of a speed code, scaled by a non-zero 16.16 multiplier, and its digits.
void GetSpeedInfo(short code, long multiplier, double* interval, int* digits);
// The code's decade as prefixed seconds ("ms"), or "min" for codes of 0 or below.
void GetSpeedUnits(short code, QString& units);

} // namespace Chart
