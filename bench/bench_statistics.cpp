// The cores of the statistics, line-fit and power-spectrum built-ins against
// plain passes over the same data in the same run: mean and sd of 10^7
// doubles and of 10^7 16-bit samples against a two-pass loop over a
// std::vector; FitLine of 10^7 points against a centred-sums loop; and
// PowerSpectrum of a 2^20-point 16-bit array (conversion included) against
// FFT_Engine::PowerSpectrum on a ready double buffer, each with an engine
// made for the call. Best of three runs.

#include "interpreter/Macro.h"
#include "interpreter/builtins/ArrayStatistics.h"
#include "numerics/FFT_Engine.h"

#include <QCoreApplication>

#include "BenchMacro.h"
#include "BenchTiming.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 3;
constexpr int statisticsCount = 10000000;
constexpr int spectrumCount = 1 << 20;

// The timed lambdas store their results here; a write to a volatile must be kept, so the compiler
// cannot drop the loops whose results nothing else would need.
volatile double sink = 0.0;

// Mean and sd by two passes over a vector, as a program would write them.
double plainMeanAndSd(const std::vector<double> &x)
{
    // The mean has to be complete before the second pass, which sums squared distances from it.
    // The divisor is n - 1, so x needs at least two elements: with one, the result is 0 / 0, a
    // NaN.
    double sum = 0.0;
    for (double v : x)
        sum += v;
    const double mean = sum / double(x.size());
    double squares = 0.0;
    for (double v : x)
        squares += (v - mean) * (v - mean);
    return mean + std::sqrt(squares / double(x.size() - 1));
}

double coreMeanAndSd(Variable &array)
{
    // The range is given by its first and last index, not by a count. Casting before the
    // subtraction makes the last index of an empty array -1 whatever integer type size() has.
    const builtIns::RangeStatistics s = builtIns::rangeStatistics(array, 0, qint64(array.size()) - 1);
    return s.mean() + s.standardDeviation();
}

// Fills an array of the given kind and a plain vector with the same whole numbers, so that one
// plain result can check the core for both kinds.
double ratioForKind(VariableType kind, const char *what)
{
    Variable array(kind, statisticsCount);
    std::vector<double> values(statisticsCount);
    for (int i = 0; i < statisticsCount; ++i) {
        // The product reaches about 7.9e10, hence the 64-bit factor. The result stays within
        // -10000 to 10000, which a qint16 holds exactly: i = 3 gives 23757 % 20001 - 10000 =
        // -6244.
        values[std::size_t(i)] = double((qint64(i) * 7919) % 20001 - 10000);
        if (qint16 *samples = array.shortData())
            samples[i] = qint16(values[std::size_t(i)]);
        else if (double *doubles = array.doubleData())
            doubles[i] = values[std::size_t(i)];
    }
    double plainResult = 0.0;
    double coreResult = 0.0;
    const double plain = bench::bestSeconds(runs, [] {}, [&] { sink = plainResult = plainMeanAndSd(values); });
    const double core = bench::bestSeconds(runs, [] {}, [&] { sink = coreResult = coreMeanAndSd(array); });
    array.deleteArray();
    // The two sides may round differently, so they are compared with a relative tolerance. The
    // values average close to 0 with an sd of about 5774, which allows a difference of about 6e-6.
    // The test against 0 keeps two empty results from passing as equal.
    bench::require(std::fabs(coreResult - plainResult) <= 1e-9 * std::fabs(plainResult) && plainResult != 0.0,
                   "the mean and sd core gives the plain loop's mean + sd");
    const double ratio = core / plain;
    bench::report(what, ratio, "<= 1.5", ratio <= 1.5);
    return ratio;
}

// Times both fits on the same points and compares their slopes before the ratio is reported.
void lineFit()
{
    std::vector<double> x(statisticsCount);
    std::vector<double> y(statisticsCount);
    for (int i = 0; i < statisticsCount; ++i) {
        // x runs from 1000 to just under 11000, and y is 2x plus a sawtooth of 0 to 16, so the
        // slope comes out close to 2 without the points lying on a line. For i = 20, x is 1000.02
        // and y is 2000.04 + 3 = 2003.04.
        x[std::size_t(i)] = 1e3 + i * 0.001;
        y[std::size_t(i)] = 2.0 * x[std::size_t(i)] + double(i % 17);
    }
    double plainSlope = 0.0;
    const auto plain = [&] {
        double sx = 0.0;
        double sy = 0.0;
        for (int i = 0; i < statisticsCount; ++i) {
            sx += x[std::size_t(i)];
            sy += y[std::size_t(i)];
        }
        const double mx = sx / statisticsCount;
        const double my = sy / statisticsCount;
        double xx = 0.0;
        double xy = 0.0;
        double yy = 0.0;
        for (int i = 0; i < statisticsCount; ++i) {
            const double dx = x[std::size_t(i)] - mx;
            const double dy = y[std::size_t(i)] - my;
            xx += dx * dx;
            xy += dx * dy;
            yy += dy * dy;
        }
        plainSlope = xy / xx;
        // Adding the correlation coefficient makes the yy sum necessary, so the plain loop does
        // the work for both slope and r, the two values taken from the core's fit as well.
        sink = xy / xx + xy / std::sqrt(xx * yy);
    };
    const double plainSeconds = bench::bestSeconds(runs, [] {}, plain);
    double slope = 0.0;
    const double coreSeconds = bench::bestSeconds(runs, [] {}, [&] {
        const builtIns::LineFit fit = builtIns::fitLine(x.data(), y.data(), statisticsCount);
        slope = fit.slope;
        sink = fit.slope + fit.r;
    });
    bench::require(std::fabs(slope - plainSlope) <= 1e-9 * std::fabs(plainSlope) && plainSlope != 0.0,
                   "FitLine gives the centred-sums loop's slope");
    const double ratio = coreSeconds / plainSeconds;
    bench::report("FitLine core, 10^7 points / centred-sums loop", ratio, "<= 1.5", ratio <= 1.5);
}

// The array a lives in the macro between Evaluate calls: the untimed step makes it and the timed
// step transforms it, so both must use the same Macro object.
void powerSpectrum()
{
    Macro macro;
    const QString make = QStringLiteral("NewShortArray(a, %1);\nFillArray(a, -3000, 0.01);\n").arg(spectrumCount);
    bool ran = true;
    const double handler = bench::bestSeconds(runs, [&] { macro.Evaluate(make); }, [&] {
        macro.Evaluate(QStringLiteral("PowerSpectrum(a);\n"));
        // Once a run has failed, ran stays false, so a later good run cannot hide it.
        ran = ran && bench::ranWithoutError(macro);
    });
    bench::require(ran, "PowerSpectrum ran without an error");

    std::vector<double> ready(spectrumCount);
    std::vector<double> data;
    for (int i = 0; i < spectrumCount; ++i)
        ready[std::size_t(i)] = std::floor(-3000.0 + i * 0.01 + 0.5);
    // An engine per call, as the built-in makes one.
    const double plain = bench::bestSeconds(
        runs, [&] { data = ready; }, [&] {
            FFT_Engine engine;
            int n = spectrumCount;
            engine.PowerSpectrum(n, data.data(), true);
        });
    const double ratio = handler / plain;
    bench::report("PowerSpectrum of 2^20 16-bit points / FFT_Engine on doubles", ratio, "<= 1.2", ratio <= 1.2);
}

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    bench::timed("the built-ins' cores called directly, and PowerSpectrum as one Evaluate of its call; the\n"
                 "array is made untimed");
    ratioForKind(VariableType::DoubleArray, "mean and sd core, 10^7 doubles / two-pass loop");
    ratioForKind(VariableType::ShortArray, "mean and sd core, 10^7 16-bit / two-pass loop");
    lineFit();
    powerSpectrum();
    return bench::exitStatus();
}
