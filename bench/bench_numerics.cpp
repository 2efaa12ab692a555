// Timing of the FFT engine and the Chebyshev exponential fit.
//
// FFT: ns per point of FFT_Engine::FFT and PowerSpectrum beside FFTW called
// directly with estimated plans on aligned interleaved arrays (complex) and a
// bare real-to-complex plan, for a table of lengths; the first call of a
// length (planning included, FFTW's accumulated wisdom forgotten before each
// side) and later calls (planning done).
// Fit: a 10^5-point two-exponential sum against 10^4 points.

#include "BenchTiming.h"

#include "numerics/ChebyshevFit.h"
#include "numerics/FFT_Engine.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTarget = 1.25;

void noEvents() { }

double nanoseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Calls per timed sample, so that short transforms are timed in batches.
int batchFor(int n) { return std::max(1, 50000 / n); }
int samplesFor(int n) { return n <= (1 << 16) ? 25 : n <= (1 << 18) ? 15 : 9; }
constexpr int kFirstCalls = 3; // cold first calls timed, the best kept

// The best ns per call of each of two workloads, timed in alternation so that
// a busy machine slows both alike. prepare() runs untimed before each batch.
struct Pair
{
    double first = 1e300;
    double second = 1e300;
};
Pair bestOfAlternating(int samples, int batch, const std::function<void()> &prepareFirst,
    const std::function<void()> &first, const std::function<void()> &prepareSecond,
    const std::function<void()> &second)
{
    Pair best;
    for (int s = 0; s < samples; ++s) {
        prepareFirst();
        auto start = Clock::now();
        for (int b = 0; b < batch; ++b)
            first();
        best.first = std::min(best.first, nanoseconds(start) / batch);
        prepareSecond();
        start = Clock::now();
        for (int b = 0; b < batch; ++b)
            second();
        best.second = std::min(best.second, nanoseconds(start) / batch);
    }
    return best;
}

void fill(double *values, int n, double phase)
{
    for (int j = 0; j < n; ++j)
        values[j] = std::sin(0.001 * j + phase) + (j % 13) * 0.01;
}

const char *metOrMissed(double ratio) { return ratio <= kTarget ? "met" : "MISSED"; }

struct Row
{
    int n;
    double engine = 0.0, fftw = 0.0; // ns per call, planning done
    double engineFirst = 0.0, fftwFirst = 0.0; // ns of the first call, planning included
    bool failed = false;
};

// Complex transforms of length n.
Row complexRow(int n)
{
    Row row { n };
    std::vector<double> re(n), im(n), sourceRe(n), sourceIm(n);
    fill(sourceRe.data(), n, 0.0);
    fill(sourceIm.data(), n, 1.0);
    auto *data = fftw_alloc_complex(std::size_t(n));
    const auto restoreFFTW = [&] {
        for (int j = 0; j < n; ++j) {
            data[j][0] = sourceRe[j];
            data[j][1] = sourceIm[j];
        }
    };

    fftw_plan plan = nullptr;
    row.fftwFirst = row.engineFirst = 1e300;
    for (int cold = 0; cold < kFirstCalls; ++cold) {
        fftw_forget_wisdom();
        restoreFFTW();
        auto start = Clock::now();
        plan = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
        fftw_execute(plan);
        row.fftwFirst = std::min(row.fftwFirst, nanoseconds(start));
        fftw_destroy_plan(plan);

        fftw_forget_wisdom();
        re = sourceRe;
        im = sourceIm;
        FFT_Engine engine;
        start = Clock::now();
        row.failed |= engine.FFT(n, re.data(), im.data()) != 0;
        row.engineFirst = std::min(row.engineFirst, nanoseconds(start));
    }

    FFT_Engine engine;
    plan = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    const int batch = batchFor(n);
    // Single calls start from the same data; batches transform their own output.
    const Pair best = bestOfAlternating(
        samplesFor(n), batch,
        [&] {
            re = sourceRe;
            im = sourceIm;
        },
        [&] { row.failed |= engine.FFT(n, re.data(), im.data()) != 0; }, restoreFFTW,
        [&] { fftw_execute(plan); });
    row.engine = best.first;
    row.fftw = best.second;
    fftw_destroy_plan(plan);
    fftw_free(data);
    return row;
}

// Power spectra of n real values; both sides copy the values in first, since
// PowerSpectrum overwrites them, into memory of the same allocator, so both
// read equally aligned values.
Row powerRow(int n)
{
    Row row { n };
    std::vector<double> source(n);
    fill(source.data(), n, 0.5);
    double *values = fftw_alloc_real(std::size_t(n));
    double *input = fftw_alloc_real(std::size_t(n));
    fftw_complex *output = fftw_alloc_complex(std::size_t(n / 2 + 1));

    fftw_plan plan = nullptr;
    row.fftwFirst = row.engineFirst = 1e300;
    for (int cold = 0; cold < kFirstCalls; ++cold) {
        fftw_forget_wisdom();
        auto start = Clock::now();
        plan = fftw_plan_dft_r2c_1d(n, input, output, FFTW_ESTIMATE);
        std::memcpy(input, source.data(), sizeof(double) * n);
        fftw_execute(plan);
        row.fftwFirst = std::min(row.fftwFirst, nanoseconds(start));
        fftw_destroy_plan(plan);

        fftw_forget_wisdom();
        FFT_Engine engine;
        std::memcpy(values, source.data(), sizeof(double) * n);
        int count = n;
        start = Clock::now();
        row.failed |= engine.PowerSpectrum(count, values, false) != 0;
        row.engineFirst = std::min(row.engineFirst, nanoseconds(start));
    }

    FFT_Engine engine;
    plan = fftw_plan_dft_r2c_1d(n, input, output, FFTW_ESTIMATE);
    const Pair best = bestOfAlternating(
        samplesFor(n), batchFor(n), [] { },
        [&] {
            std::memcpy(values, source.data(), sizeof(double) * n);
            int count = n;
            row.failed |= engine.PowerSpectrum(count, values, false) != 0;
        },
        [] { },
        [&] {
            std::memcpy(input, source.data(), sizeof(double) * n);
            fftw_execute(plan);
        });
    row.engine = best.first;
    row.fftw = best.second;
    fftw_destroy_plan(plan);
    fftw_free(values);
    fftw_free(input);
    fftw_free(output);
    return row;
}

// Prints the rows and reports the worst ratio as one row of the runner's table.
void printTable(const char *title, const char *row, const std::vector<Row> &rows)
{
    double worst = 0.0;
    std::printf("\n%s\n", title);
    std::printf("%10s %12s %12s %7s %7s | %14s %14s %7s\n", "n", "engine ns/pt", "FFTW ns/pt",
        "ratio", "target", "first call us", "FFTW first us", "ratio");
    bool allMet = true;
    for (const Row &row : rows) {
        if (!bench::require(!row.failed, (QByteArray(title) + ": every transform of length "
                                          + QByteArray::number(row.n) + " succeeded").constData()))
            continue;
        const double ratio = row.engine / row.fftw;
        worst = std::max(worst, ratio);
        allMet = allMet && ratio <= kTarget;
        std::printf("%10d %12.2f %12.2f %6.2fx %7s | %14.1f %14.1f %6.2fx\n", row.n,
            row.engine / row.n, row.fftw / row.n, ratio, metOrMissed(ratio),
            row.engineFirst / 1e3, row.fftwFirst / 1e3, row.engineFirst / row.fftwFirst);
    }
    std::printf("target: at most %.2fx FFTW on every length: %s\n", kTarget,
        allMet ? "met" : "MISSED");
    bench::report(row, worst, "<= 1.25x", allMet);
}

// The best time of the fit of n points; false in fitted when a run gave no finite parameters.
double timeFit(int n, int runs, bool &fitted)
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
        fitted = fitted && std::all_of(parameters, parameters + 4, [](double p) { return std::isfinite(p); })
            && std::any_of(parameters, parameters + 4, [](double p) { return p != 0.0; });
    }
    return best;
}


} // namespace

int main()
{
    setFFTEventHook(noEvents);
    bench::timed("FFT_Engine's transform of one length, batched for short lengths, against FFTW's executed\n"
                 "plan on the same data; the first call of a length with its planning; the whole exponential fit");
    // The planner's one-time start-up belongs to neither side.
    {
        fftw_complex *warm = fftw_alloc_complex(16);
        fftw_destroy_plan(fftw_plan_dft_1d(16, warm, warm, FFTW_FORWARD, FFTW_ESTIMATE));
        fftw_free(warm);
    }

    const std::vector<int> lengths
        = { 1, 2, 3, 4, 5, 7, 8, 12, 15015, 10007, 1 << 20, (1 << 13) * 3, 157464 };
    std::vector<Row> complexRows, powerRows;
    for (int n : lengths)
        complexRows.push_back(complexRow(n));
    for (int n : lengths)
        powerRows.push_back(powerRow(n));
    printTable("FFT_Engine::FFT beside FFTW (complex, in place, best of several runs)",
               "FFT_Engine::FFT / FFTW, worst of 13 lengths", complexRows);
    printTable("FFT_Engine::PowerSpectrum beside FFTW (real to complex)",
               "FFT_Engine::PowerSpectrum / FFTW, worst of 13 lengths", powerRows);

    std::printf("\nExponential fit, two components, min(n, 10) smoothing passes\n");
    bool fitted = true;
    const double small = timeFit(10000, 9, fitted);
    const double large = timeFit(100000, 5, fitted);
    bench::require(fitted, "every exponential fit gave finite parameters");
    const double growth = large / small;
    std::printf("%10s %12.3f ms\n%10s %12.3f ms\n", "10^4", small / 1e6, "10^5", large / 1e6);
    bench::report("Chebyshev exponential fit, 10^5 against 10^4 points", growth, "<= 15x", growth <= 15.0);
    return bench::exitStatus();
}
