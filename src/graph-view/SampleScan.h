#pragma once

// Passes over stored samples for the trace reduction: the extremes of a run of samples, and
// the first sample of a run at or beyond a pair of bounds. Vector instructions where the
// machine has them.

#include <QtGlobal>

namespace sampleScan {

// Clears the upper halves of the wide vector registers where the machine has them. Library
// code (the paint engine's) can leave them in use, and SSE instructions on that thread then
// run several times slower until they are cleared: long scans call this first.
void clearWideRegisters();

// The smallest and largest sample of data[0] ... data[n - 1], NaN left out, and how many
// samples are not NaN. With none, low and high are left as they are.
template<typename T>
struct Extremes {
    T low;
    T high;
    qint64 valid = 0;
};
Extremes<qint16> extremes(const qint16* data, qint64 n);
Extremes<qint32> extremes(const qint32* data, qint64 n);
Extremes<float> extremes(const float* data, qint64 n);
Extremes<double> extremes(const double* data, qint64 n);

// The first i < n with data[i] <= below or data[i] >= above (NaN never is), or n.
qint64 firstBeyond(const qint16* data, qint64 n, qint16 below, qint16 above);
qint64 firstBeyond(const qint32* data, qint64 n, qint32 below, qint32 above);
qint64 firstBeyond(const float* data, qint64 n, float below, float above);
qint64 firstBeyond(const double* data, qint64 n, double below, double above);

} // namespace sampleScan
