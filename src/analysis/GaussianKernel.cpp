#include "analysis/GaussianKernel.h"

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

void convolveClamped(double* data, qsizetype n, const std::vector<double>& halfKernel)
{
    if (n <= 0 || halfKernel.empty())
        return;
    const qsizetype h = qsizetype(halfKernel.size()) - 1;
    // The input, extended by h copies of each end sample.
    std::vector<double> padded(std::size_t(n + 2 * h));
    for (qsizetype i = 0; i < h; ++i) {
        padded[std::size_t(i)] = data[0];
        padded[std::size_t(n + h + i)] = data[n - 1];
    }
    std::copy(data, data + n, padded.begin() + h);
    const double* taps = halfKernel.data();
    const double centre = taps[0];
    for (qsizetype j = 0; j < n; ++j) {
        const double* mid = padded.data() + j + h;
        double sum = centre * mid[0];
        for (qsizetype i = 1; i <= h; ++i)
            sum += taps[i] * (mid[-i] + mid[i]);
        data[j] = sum;
    }
}
