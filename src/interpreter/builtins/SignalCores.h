#pragma once
// The numeric cores of the filter and event detection built-ins, on double
// arrays. Positions outside the data follow the edge rule; indexes are
// 64-bit. Work buffers come from the standard allocator: std::bad_alloc
// when one cannot be had.

#include <QtGlobal>

#include <algorithm>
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

// out[j] = sum of kernel[k] * x[j + k], summed in the order of k, for
// j = 0 .. count - 1: x holds count + taps - 1 values.
void correlateInside(const double *x, const double *kernel, qint64 taps, double *out, qint64 count);

// out[i] = the element at index (width - 1) / 2 of the sorted window
// x[i - (width - 1) / 2 .. ] of width values (width at least 3, n above 0).
void medianFilter(const double *x, qint64 n, qint64 width, double *out);

// The median of a window of width values slid one value at a time, fed a
// piece of the data at a time (width at least 3).
class SlidingMedian
{
public:
    explicit SlidingMedian(qint64 width);

    // Samples before and after a position that its window reads, and the one
    // that leaves the window as the position is reached.
    qint64 before() const { return half + 1; }
    qint64 after() const { return width - 1 - half; }

    // out[j] = the element at index (width - 1) / 2 of the sorted
    // x[j + 1 .. j + width], j = 0 .. count - 1; x holds count + width
    // values, and x[0] left the window before out[0] unless this is the
    // first piece. Each piece starts where the last one ended.
    void run(const double *x, qint64 count, double *out);

private:
    void replace(double leaving, double entering);

    qint64 width;
    qint64 half;
    bool started = false;
    std::vector<double> sorted; // the window
};

// A window filter run along n samples a block at a time: core(window, count,
// out) gets the samples first - before .. first + count + after - 1 around
// the block first .. first + count - 1 (the end samples past the ends) and
// writes its count results, which put(i, value) stores. at(i) reads sample
// i; put may overwrite sample i at once, since every sample a later block
// reads again is kept. Throws std::bad_alloc when the buffers cannot be had.
template<typename At, typename Put, typename Core>
void filterByBlocks(qint64 n, qint64 before, qint64 after, At &&at, Put &&put, Core &&core)
{
    constexpr qint64 kBlock = 4096;
    const qint64 block = std::min(kBlock, n);
    const qint64 kept = before + after;
    std::vector<double> window(static_cast<std::size_t>(kept + block));
    std::vector<double> out(static_cast<std::size_t>(block));
    const auto sample = [&](qint64 i) { return at(i < 0 ? 0 : (i >= n ? n - 1 : i)); };
    for (qint64 first = 0; first < n; first += block) {
        const qint64 count = std::min(block, n - first);
        qint64 filled = 0;
        if (first > 0) {
            // The last block's window ends with the samples this one reads again.
            std::copy(window.end() - kept, window.end(), window.begin());
            filled = kept;
        }
        for (qint64 t = filled; t < kept + count; ++t)
            window[std::size_t(t)] = sample(first - before + t);
        core(window.data(), count, out.data());
        for (qint64 j = 0; j < count; ++j)
            put(first + j, out[std::size_t(j)]);
    }
}

// The running box-car mean of width values (1 <= width <= n).
void boxCarFilter(const double *x, qint64 n, qint64 width, double *out);

// One template row slid along n data points; out1 and out2 get the
// criterion and the standard error at window start + the template's peak.
// scaled: the best scale and offset of the template (the scaled match);
// otherwise amplitude 1 and the best offset (the fixed match).
void templateMatch(const double *x, qint64 n, const double *t, qint64 length, bool scaled,
    double *out1, double *out2);

} // namespace signalCores
