// The filter and event detection built-ins run by a program on double arrays,
// each against a plain pass written here for the same result over the same
// data: GaussianFilter of 10^7 samples (a b = 0.01, 107 taps) against a
// direct convolution with clamped edges, MedianFilter of 10^6 samples with
// width 9 against std::nth_element on a copied window per position,
// BoxCarFilter of 10^7 samples against a running sum, and EventDetection of
// 10^6 samples with a 100-point template against a loop computing the same
// window sums and dot products. Each figure is the best of three runs.

#include "interpreter/tst_runner_support.h"

#include <QCoreApplication>
#include <QString>

#include "BenchMacro.h"
#include "BenchTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Both sides of each comparison take the best of this same number of runs, so neither gains from
// extra attempts.
constexpr int runs = 3;

double sample(qint64 i)
{
    // The value depends on i alone, so every refill and every run sees identical data. The factor
    // i % 13 makes the second term jump from sample to sample and vanish at multiples of 13; the
    // sum stays within ±1.3.
    return std::sin(0.001 * double(i)) + 0.3 * std::sin(0.37 * double(i) * double(i % 13));
}

std::vector<double> samples(qint64 n)
{
    std::vector<double> x(std::size_t(n), 0.0);
    for (qint64 i = 0; i < n; ++i)
        x[std::size_t(i)] = sample(i);
    return x;
}

// The program's array a set to x before each timed call; every call must run without an
// error.
double timeCall(ProgramRunner &r, const std::vector<double> &x, const QString &call)
{
    bool ran = true;
    // The copy is needed before each run because GaussianFilter and MedianFilter leave their
    // result in a: without it a second run would filter data already filtered. The global a must
    // already exist with room for x.size() values. After the last run nothing refills it, so the
    // caller can compare the output there.
    const double seconds = bench::bestSeconds(
        runs, [&] { std::copy(x.begin(), x.end(), r.global("a")->doubleData()); },
        [&] {
            r.run(call);
            ran = ran && bench::ranWithoutError(r.macro);
        });
    bench::require(ran, qPrintable(call.trimmed() + QStringLiteral(" ran without an error")));
    return seconds;
}

// Prints both times and the ratio against its target.
void finish(
    const char *what, double handler, double plain, bool agrees, double most, const char *target)
{
    std::printf("%s: %.3f s, plain pass %.3f s\n", what, handler, plain);
    bench::require(agrees, (QByteArray(what) + ": the built-in gives the plain pass's result").constData());
    // The factor most decides the verdict, while target is only its wording, so the two have to be
    // changed together.
    bench::report(what, handler / plain, target, handler <= most * plain);
}

bool same(const double *a, const double *b, qint64 n, double tolerance)
{
    for (qint64 i = 0; i < n; ++i) {
        // Written as a negated <= so that a NaN on either side counts as a mismatch. A tolerance
        // of 0 demands equal values.
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    }
    return true;
}

void gaussian()
{
    const qint64 n = 10000000;
    const std::vector<double> x = samples(n);
    ProgramRunner macro;
    macro.run(QStringLiteral("NewDoubleArray(a, %1);\n").arg(n));
    const double handler = timeCall(macro, x, QStringLiteral("GaussianFilter(a, 0.01, 1);\n"));

    const double sigma = 0.132505 / 0.01;
    // Here sigma is 13.2505 and 4 * sigma + 0.5 is 53.502, so c is 53 and the kernel has 2 * 53 +
    // 1 = 107 taps.
    const int c = int(std::floor(4 * sigma + 0.5));
    std::vector<double> kernel(std::size_t(2 * c + 1));
    double sum = 0.0;
    for (int k = -c; k <= c; ++k)
        sum += kernel[std::size_t(k + c)] = std::exp(-double(k) * k / (2 * sigma * sigma));
    // Weights that sum to one let a constant input through unchanged.
    for (double &k : kernel)
        k /= sum;
    std::vector<double> y(x.size());
    const double plain = bench::bestSeconds(
        runs, [] {},
        [&] {
            for (qint64 j = 0; j < n; ++j) {
                double s = 0.0;
                // Taps that fall outside the data read the nearest end sample: at j = 0 the taps k
                // = 0 to 53 all take x[0].
                for (int k = 0; k <= 2 * c; ++k)
                    s += kernel[std::size_t(k)]
                        * x[std::size_t(std::clamp<qint64>(j - c + k, 0, n - 1))];
                y[std::size_t(j)] = s;
            }
        });
    const bool agrees = same(macro.global("a")->doubleData(), y.data(), n, 1e-9);
    finish("GaussianFilter against a direct convolution", handler, plain, agrees, 1.5, "1.5x");
}

void median()
{
    const qint64 n = 1000000;
    const int w = 9;
    const int h = (w - 1) / 2;
    const std::vector<double> x = samples(n);
    ProgramRunner macro;
    macro.run(QStringLiteral("NewDoubleArray(a, %1);\n").arg(n));
    const double handler = timeCall(macro, x, QStringLiteral("MedianFilter(a, 9);\n"));
    std::vector<double> y(x.size());
    const double plain = bench::bestSeconds(
        runs, [] {},
        [&] {
            double window[w];
            for (qint64 i = 0; i < n; ++i) {
                // The window is copied afresh for every position because nth_element reorders it.
                // At i = 0 the clamp yields x[0] five times and x[1] to x[4] once each.
                for (int k = 0; k < w; ++k)
                    window[k] = x[std::size_t(std::clamp<qint64>(i - h + k, 0, n - 1))];
                std::nth_element(window, window + h, window + w);
                y[std::size_t(i)] = window[h];
            }
        });
    // The median of nine values is itself one of the samples, with no arithmetic to round, so
    // exact equality can be asked for.
    const bool agrees = same(macro.global("a")->doubleData(), y.data(), n, 0.0);
    finish("MedianFilter against nth_element per window", handler, plain, agrees, 2, "2x");
}

void boxCar()
{
    const qint64 n = 10000000;
    const int w = 25;
    const std::vector<double> x = samples(n);
    ProgramRunner macro;
    // A single arg() call replaces both %1 markers, so a and b get the same length.
    macro.run(QStringLiteral("NewDoubleArray(a, %1);\nNewDoubleArray(b, %1);\n").arg(n));
    const double handler = timeCall(macro, x, QStringLiteral("BoxCarFilter(a, b, 25);\n"));
    std::vector<double> y(x.size());
    const double plain = bench::bestSeconds(
        runs, [] {},
        [&] {
            // With w = 25, half is 13. The first sum, x[0] to x[24], is centred on 12 and serves
            // outputs 0 to 12. At j = 13 the sum gains x[25] and loses x[0], which centres it on
            // 13. The outputs from n - 13 on repeat the sum reached at j = n - 14.
            const qint64 half = w / 2 + 1;
            double s = 0.0;
            for (int k = 0; k < w; ++k)
                s += x[std::size_t(k)];
            for (qint64 j = 0; j < half; ++j)
                y[std::size_t(j)] = s / w;
            for (qint64 j = half; j < n - half; ++j) {
                s += x[std::size_t(j - half + w)] - x[std::size_t(j - half)];
                y[std::size_t(j)] = s / w;
            }
            for (qint64 j = n - half; j < n; ++j)
                y[std::size_t(j)] = s / w;
        });
    // The running sum collects rounding errors over its additions and subtractions, so the
    // comparison needs a small tolerance.
    const bool agrees = same(macro.global("b")->doubleData(), y.data(), n, 1e-9);
    finish("BoxCarFilter against a running sum", handler, plain, agrees, 1.5, "1.5x");
}

void eventDetection()
{
    const qint64 n = 1000000;
    const int T = 100;
    const std::vector<double> x = samples(n);
    ProgramRunner macro;
    macro.run(
        QStringLiteral("NewDoubleArray(a, %1);\nNewDoubleArray(t, %2);\nNewDoubleArray(o1, 1);\n"
                       "NewDoubleArray(o2, 1);\n")
            .arg(n)
            .arg(T));
    double *t = macro.global("t")->doubleData();
    // The template starts at 0, rises to its peak at m = 8 and then decays. It is written once,
    // since timeCall refills only a.
    for (int m = 0; m < T; ++m)
        t[m] = std::exp(-m / 20.0) - std::exp(-m / 4.0);
    const double handler = timeCall(macro, x, QStringLiteral("EventDetection(a, t, o1, o2);\n"));

    // The same sums: the template normalised, then per window Sx, Sxx
    // (running) and Sxt, the scale, offset and criterion.
    std::vector<double> tn(t, t + T);
    const double peak = *std::max_element(tn.begin(), tn.end());
    for (double &v : tn)
        v /= peak;
    std::vector<double> y(x.size());
    const double plain = bench::bestSeconds(
        runs, [] {},
        [&] {
            double St = 0.0, Stt = 0.0;
            for (const double v : tn) {
                St += v;
                Stt += v * v;
            }
            // This is the template's sum of squares about its mean. It divides the scale below, so
            // a constant template would make it zero.
            const double SSt = Stt - St * St / T;
            double Sx = 0.0, Sxx = 0.0;
            for (int m = 0; m < T; ++m) {
                Sx += x[std::size_t(m)];
                Sxx += x[std::size_t(m)] * x[std::size_t(m)];
            }
            for (qint64 i = 0; i < n - T; ++i) {
                double Sxt = 0.0;
                for (int m = 0; m < T; ++m)
                    Sxt += tn[std::size_t(m)] * x[std::size_t(i + m)];
                // The least-squares fit of a * template + c to the window. The squared error sse
                // comes from the expanded square, so it needs only the sums and no second pass
                // over the window.
                const double a = (Sxt - St * Sx / T) / SSt;
                const double c = (Sx - St * a) / T;
                const double sse
                    = a * a * Stt + Sxx + T * c * c - 2 * (Sxt * a + Sx * c - c * a * St);
                y[std::size_t(i)] = a / std::sqrt(sse / T);
                if (i + T < n) {
                    // Moves Sx and Sxx one sample on by adding the entering value and dropping the
                    // leaving one; Sxt has no such shortcut and is summed anew for each window.
                    Sx += x[std::size_t(i + T)] - x[std::size_t(i)];
                    Sxx += x[std::size_t(i + T)] * x[std::size_t(i + T)]
                        - x[std::size_t(i)] * x[std::size_t(i)];
                }
            }
        });
    // The built-in's value for the window starting at i is expected at the template's peak within
    // that window, so y[i] is compared with o1[i + p], here o1[i + 8].
    const std::size_t p = std::size_t(std::max_element(tn.begin(), tn.end()) - tn.begin());
    const bool agrees = same(macro.global("o1")->doubleData() + p, y.data(), n - T, 1e-6);
    finish("EventDetection against the same sums in a loop", handler, plain, agrees, 1.5, "1.5x");
}

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    bench::timed("one program run of the built-in's call on an array refilled untimed; its baseline the\n"
                 "plain pass here over the same samples");
    // Each function makes its own ProgramRunner and arrays and releases them on return, so the
    // four do not depend on their order.
    gaussian();
    median();
    boxCar();
    eventDetection();
    return bench::exitStatus();
}
