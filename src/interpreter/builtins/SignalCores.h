#pragma once
// The numeric cores of the filter and event detection built-ins, on double
// arrays. Positions outside the data follow the edge rule; indexes are
// 64-bit. Work buffers come from the standard allocator: std::bad_alloc
// when one cannot be had.

#include <QtGlobal>

#include <vector>

namespace signalCores {

// The normalised Gaussian kernel for a cut-off frequency times the sample
// interval; false, leaving kernel empty, when that product is not a
// positive finite number. Throws std::bad_alloc for a kernel too wide to be
// had.
bool gaussianKernel(double cutoffTimesInterval, std::vector<double> &kernel);

// out[j] = sum of kernel[k] * x[j + shift + k] over k, j = 0 .. outCount - 1,
// with the edge rule on x (n above 0). out must not overlap x.
void correlate(const double *x, qint64 n, const double *kernel, qint64 taps, qint64 shift,
    double *out, qint64 outCount);

// out[i] = the element at index (width - 1) / 2 of the sorted window
// x[i - (width - 1) / 2 .. ] of width values (width at least 3, n above 0).
void medianFilter(const double *x, qint64 n, qint64 width, double *out);

// The running box-car mean of width values (1 <= width <= n).
void boxCarFilter(const double *x, qint64 n, qint64 width, double *out);

// One template row slid along n data points; out1 and out2 get the
// criterion and the standard error at window start + the template's peak.
// scaled: the best scale and offset of the template (the scaled match);
// otherwise amplitude 1 and the best offset (the fixed match).
void templateMatch(const double *x, qint64 n, const double *t, qint64 length, bool scaled,
    double *out1, double *out2);

} // namespace signalCores
