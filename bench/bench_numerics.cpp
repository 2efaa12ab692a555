// Timing of the FFT engine and the Chebyshev exponential fit.
//
// FFT: ns per point and per point x log2 n for powers of two and awkward
// lengths; prime lengths beside a direct transform with a precomputed table.
// Fit: a 10^5-point two-exponential sum against 10^4 points.

#include "numerics/ChebyshevFit.h"
#include "numerics/FFT_Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void noEvents() { }

int runsFor(int n) { return n <= (1 << 14) ? 15 : n <= (1 << 18) ? 7 : 3; }

// Best time of several transforms of the same data, in ns.
double timeFFT(int n, int runs)
{
    std::vector<double> sourceRe(n), sourceIm(n), re(n), im(n);
    for (int j = 0; j < n; ++j) {
        sourceRe[j] = std::sin(0.001 * j) + (j % 13) * 0.01;
        sourceIm[j] = std::cos(0.003 * j);
    }
    FFT_Engine engine;
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        re = sourceRe;
        im = sourceIm;
        const auto start = Clock::now();
        const int code = engine.FFT(n, re.data(), im.data());
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (code != 0) {
            std::printf("FFT of %d failed with %d\n", n, code);
            return 0.0;
        }
        best = std::min(best, ns);
    }
    return best;
}

// The direct transform with a precomputed table of the n roots of unity.
double timeDirect(int n, int runs)
{
    std::vector<double> re(n), im(n), outRe(n), outIm(n), c(n), s(n);
    for (int j = 0; j < n; ++j) {
        re[j] = std::sin(0.001 * j);
        im[j] = std::cos(0.003 * j);
        c[j] = std::cos(2.0 * std::numbers::pi * j / n);
        s[j] = std::sin(2.0 * std::numbers::pi * j / n);
    }
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        for (int k = 0; k < n; ++k) {
            double sr = 0.0, si = 0.0;
            int index = 0;
            for (int j = 0; j < n; ++j) {
                sr += re[j] * c[index] - im[j] * s[index];
                si += re[j] * s[index] + im[j] * c[index];
                index += k;
                if (index >= n)
                    index -= n;
            }
            outRe[k] = sr;
            outIm[k] = si;
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns);
    }
    volatile double sink = outRe[n / 2] + outIm[n / 3];
    (void)sink;
    return best;
}

double timeFit(int n, int runs)
{
    std::vector<double> data(n);
    for (int j = 0; j < n; ++j)
        data[j] = 1.0 + 4.0 * std::exp(-j / (0.05 * n)) + 2.0 * std::exp(-j / (0.005 * n));
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        int flags[9] = {};
        double parameters[9] = {};
        double coefficients[100] = {};
        std::vector<double> copy = data;
        const auto start = Clock::now();
        ChebyshevExponentialFit(
            copy.data(), n, 2, 0, std::min(n, 10), flags, coefficients, parameters);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns);
    }
    return best;
}

const char *verdict(bool ok) { return ok ? "ok" : "slow"; }

} // namespace

int main()
{
    setFFTEventHook(noEvents);

    std::printf("FFT, powers of two (best of several runs)\n");
    std::printf("%10s %12s %16s %8s %s\n", "n", "ns/point", "ns/(pt log2 n)", "ratio", "growth");
    double base = 0.0;
    double perLog20 = 0.0;
    for (int e = 10; e <= 20; ++e) {
        const int n = 1 << e;
        const double perPoint = timeFFT(n, runsFor(n)) / n;
        const double perLog = perPoint / e;
        if (e == 10)
            base = perLog;
        if (e == 20)
            perLog20 = perLog;
        const double ratio = perLog / base;
        std::printf(
            "%10d %12.2f %16.3f %8.2f %s\n", n, perPoint, perLog, ratio, verdict(ratio <= 3.0));
    }

    std::printf("\nFFT, awkward lengths\n");
    std::printf("%10s %12s %16s %s\n", "n", "ns/point", "ns/(pt log2 n)", "check");
    for (int n : { 15015, 255255, 4849845 }) {
        const double perPoint = timeFFT(n, runsFor(n)) / n;
        const double perLog = perPoint / std::log2(double(n));
        const double ratio = perLog / perLog20;
        std::printf("%10d %12.2f %16.3f %.2fx of 2^20: %s\n", n, perPoint, perLog, ratio,
            verdict(ratio <= 4.0));
    }
    for (int n : { 1009, 10007 }) {
        const int runs = n < 5000 ? 9 : 3;
        const double fft = timeFFT(n, runs);
        const double direct = timeDirect(n, runs);
        std::printf("%10d %12.2f %16s prime, direct transform %.2f ns/point: %s\n", n, fft / n, "-",
            direct / n, verdict(fft <= direct));
    }

    std::printf("\nExponential fit, two components, min(n, 10) smoothing passes\n");
    const double small = timeFit(10000, 9);
    const double large = timeFit(100000, 5);
    const double growth = large / small;
    std::printf("%10s %12.3f ms\n%10s %12.3f ms\n10x the points cost %.2fx: %s\n", "10^4",
        small / 1e6, "10^5", large / 1e6, growth, verdict(growth <= 15.0));
    return 0;
}
