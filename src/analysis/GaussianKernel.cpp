#include "analysis/GaussianKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Above this many taps on one side the weight beyond the trace is summed in closed form.
constexpr double kDirectSumLimit = 1e7;

double weight(double i, double twoSigmaSquared)
{
    return std::exp(-(i * i) / twoSigmaSquared);
}

// The sum of exp(-i^2 / (2 sigma^2)) over the integers from..to (from <= to), by the
// Euler-Maclaurin formula: the integral, the end corrections and the first derivative terms.
double closedFormSum(double from, double to, double sigma)
{
    const double root2 = std::sqrt(2.0);
    const double a = from / (sigma * root2);
    const double b = to / (sigma * root2);
    const double integral = sigma * std::sqrt(M_PI / 2.0) * (std::erfc(a) - std::erfc(b));
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    const double fa = weight(from, twoSigmaSquared);
    const double fb = weight(to, twoSigmaSquared);
    const double derivativeA = -from / (sigma * sigma) * fa;
    const double derivativeB = -to / (sigma * sigma) * fb;
    return integral + (fa + fb) / 2.0 + (derivativeB - derivativeA) / 12.0;
}

} // namespace

double filterSigma(double cutoff, double spacing)
{
    return 0.132505 / (cutoff * std::fabs(spacing));
}

std::vector<double> gaussianHalfKernel(double sigma, qsizetype n)
{
    if (n <= 0 || !(sigma > 0.0) || !std::isfinite(sigma) || !std::isfinite(2.0 * sigma * sigma))
        return {};
    if (sigma < 0.62) {
        const double a = sigma * sigma / 2.0;
        return {1.0 - 2.0 * a, a};
    }
    const double half = std::floor(4.0 * sigma + 0.5);
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    // Distances 0 ... kept - 1 get their own tap; kept ... half fold into the last one.
    const qsizetype kept = half < double(n) ? qsizetype(half) + 1 : n;
    std::vector<double> taps(std::size_t(kept) + (half < double(n) ? 0 : 1));
    taps[0] = 1.0;
    double sum = 1.0;
    for (qsizetype i = 1; i < kept; ++i) {
        taps[std::size_t(i)] = weight(double(i), twoSigmaSquared);
        sum += 2.0 * taps[std::size_t(i)];
    }
    if (half >= double(n)) {
        double beyond = 0.0;
        if (half - double(n) < kDirectSumLimit) {
            for (double i = double(n); i <= half; i += 1.0)
                beyond += weight(i, twoSigmaSquared);
        } else {
            beyond = closedFormSum(double(n), half, sigma);
        }
        taps.back() = beyond;
        sum += 2.0 * beyond;
    }
    for (double& tap : taps)
        tap /= sum;
    return taps;
}

namespace {

// Outputs of count samples whose windows, h either side, lie in window (centre of output j at
// window[j + h]). A fixed H lets the compiler unroll the short kernels.
template<qsizetype H>
void convolveSpan(const double* window, double* out, qsizetype count, const double* taps, qsizetype h)
{
    const qsizetype w = H > 0 ? H : h;
    for (qsizetype j = 0; j < count; ++j) {
        const double* mid = window + j + w;
        double sum = taps[0] * mid[0];
        for (qsizetype i = 1; i <= w; ++i)
            sum += taps[i] * (mid[-i] + mid[i]);
        out[j] = sum;
    }
}

using SpanFunction = void (*)(const double*, double*, qsizetype, const double*, qsizetype);

SpanFunction spanFor(qsizetype h)
{
    switch (h) {
    case 1: return convolveSpan<1>;
    case 2: return convolveSpan<2>;
    case 3: return convolveSpan<3>;
    case 4: return convolveSpan<4>;
    case 5: return convolveSpan<5>;
    case 6: return convolveSpan<6>;
    case 7: return convolveSpan<7>;
    case 8: return convolveSpan<8>;
    default: return convolveSpan<0>;
    }
}

} // namespace

void convolveClamped(double* data, qsizetype n, const std::vector<double>& halfKernel)
{
    if (n <= 0 || halfKernel.empty())
        return;
    const qsizetype h = qsizetype(halfKernel.size()) - 1;
    const SpanFunction span = spanFor(h);
    // Blocks of outputs over a window of unfiltered input: the window's first 2h values are
    // carried from the block before (their samples are already overwritten), the rest are
    // read from samples not yet written; indices outside the trace read its end samples.
    constexpr qsizetype kBlock = 4096;
    std::vector<double> window(std::size_t(kBlock + 2 * h));
    const auto sample = [&](qsizetype k) { return data[k < 0 ? 0 : k >= n ? n - 1 : k]; };
    for (qsizetype k = 0; k < 2 * h; ++k)
        window[std::size_t(k)] = sample(k - h);
    for (qsizetype start = 0; start < n; start += kBlock) {
        const qsizetype count = std::min(kBlock, n - start);
        // Inputs start + h ... start + count + h - 1 go after the carried ones.
        double* fill = window.data() + 2 * h;
        const qsizetype from = start + h;
        qsizetype k = 0;
        for (; k < count && from + k < n; ++k)
            fill[k] = data[from + k];
        for (; k < count; ++k)
            fill[k] = data[n - 1];
        span(window.data(), data + start, count, halfKernel.data(), h);
        std::copy(window.begin() + count, window.begin() + count + 2 * h, window.begin());
    }
}
