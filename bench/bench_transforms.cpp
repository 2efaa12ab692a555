// Timing of the in-place transforms: the Gaussian filter of one trace (with 7, 107 and
// 1061 taps) against a plain clamped convolution over a std::vector with the same kernel,
// and Y scale and offset of one column against a plain multiply-add pass.

#include "BenchTiming.h"

#include "analysis/GaussianKernel.h"
#include "analysis/InPlaceTransforms.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphView.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Each benchmark fills a column with repeatable noise, times the library's in-place transform on
// it and an ordinary loop on the same numbers, then requires the two results to agree before
// reporting the ratio of their times. The transforms overwrite their input, so a pristine copy is
// kept and written back before a run. The filter cases share one GraphView, whose cutoff is set
// anew for each case, while the scaling case needs only a column. The outcome of the checks leaves
// through the exit status.
constexpr int kFilterPoints = 1000000;
constexpr int kScalePoints = 10000000;
constexpr double kSpacing = 1e-5;  // 10 µs
constexpr int kRuns = 7;

// Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The fixed seed makes equal
// lengths give equal data, so both sides and repeated runs see the same input.
std::vector<double> noise(int n)
{
    std::vector<double> values(static_cast<std::size_t>(n));
    unsigned state = 12345;
    for (double& v : values) {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit integer; divided by 2^24 it lies in [0, 1), so
        // values fall in [-0.5, 0.5).
        v = double(state >> 8) / double(1 << 24) - 0.5;
    }
    return values;
}

// The straightforward convolution: every tap stored, the index clamped at the ends only.
void plainConvolution(const std::vector<double>& input, std::vector<double>& output, const std::vector<double>& taps)
{
    // Signed long lets j - half go below zero near the start; with size_t it would wrap to a huge
    // index before the clamp.
    const long n = long(input.size());
    const long half = long(taps.size() / 2);
    for (long j = 0; j < n; ++j) {
        double sum = 0.0;
        if (j >= half && j + half < n) {
            const double* window = input.data() + (j - half);
            for (std::size_t k = 0; k < taps.size(); ++k)
                sum += taps[k] * window[k];
        } else {
            // Near the ends the first or last sample stands in for missing neighbours: with 7
            // taps, j = 0 reads indices -3 to 3, clamped to 0, 0, 0, 0, 1, 2, 3.
            for (long k = 0; k < long(taps.size()); ++k)
                sum += taps[std::size_t(k)] * input[std::size_t(std::clamp(j - half + k, 0L, n - 1))];
        }
        output[std::size_t(j)] = sum;
    }
}

// The half kernel starts at the centre tap, so {c, a, b} becomes {b, a, c, a, b}, with the centre
// kept once. It must not be empty, as size() - 1 would wrap.
std::vector<double> fullKernel(const std::vector<double>& half)
{
    std::vector<double> taps;
    for (std::size_t i = half.size() - 1; i > 0; --i)
        taps.push_back(half[i]);
    taps.insert(taps.end(), half.begin(), half.end());
    return taps;
}

// True when the n values of ours match the plain pass's to rounding.
bool closeTo(const double* ours, const std::vector<double>& plain)
{
    if (!ours)
        return false;
    // The negated comparison also rejects NaN, which would slip through a plain greater-than test.
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (!(std::fabs(ours[i] - plain[i]) <= 1e-9))
            return false;
    return true;
}

Variable* doubleArray(const std::vector<double>& values)
{
    auto* array = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    std::copy(values.begin(), values.end(), array->doubleData());
    return array;
}

void benchFilter(GraphView& view, double cutoff, int taps)
{
    const std::vector<double> input = noise(kFilterPoints);
    XColumn x(0.0, kSpacing, kFilterPoints);
    Column y(doubleArray(input));
    Trace trace(1, &x, &y);
    // The cutoff must be in the view before filterTrace runs, and must match the one used for the
    // reference kernel below.
    view.filterCutoffFrequency = cutoff;
    GraphAnalyzer analyzer(&view);
    const std::vector<double> half = gaussianHalfKernel(filterSigma(cutoff, kSpacing), kFilterPoints);
    // A half kernel of h taps unfolds to 2h - 1, so 7 taps need h = 4.
    if (int(half.size()) * 2 - 1 != taps)
        std::printf("unexpected kernel of %d taps\n", int(half.size()) * 2 - 1);
    const std::vector<double> kernel = fullKernel(half);
    std::vector<double> output(input.size());

    const double ours = bench::bestSeconds(
        kRuns, [&] { std::copy(input.begin(), input.end(), y.dataArray->doubleData()); },
        [&] { analyzer.filterTrace(&trace); });
    // No refill is needed here: input stays untouched and every output element is overwritten.
    const double plain = bench::bestSeconds(kRuns, [] {}, [&] { plainConvolution(input, output, kernel); });
    char what[80];
    std::snprintf(what, sizeof what, "filterTrace with %d taps gives the plain convolution", taps);
    bench::require(closeTo(y.dataArray->doubleData(), output), what);
    std::snprintf(what, sizeof what, "filter, 10^6 points, %d taps, vs plain convolution", taps);
    bench::report(what, ours / plain, "<= 1.2", ours <= 1.2 * plain);
}

void benchScale()
{
    const std::vector<double> input = noise(kScalePoints);
    Column y(doubleArray(input));
    std::vector<double> plain(input.size());
    const double ours = bench::bestSeconds(
        kRuns, [&] { std::copy(input.begin(), input.end(), y.dataArray->doubleData()); },
        [&] { scaleAndShiftColumn(y, 2.5, -0.75); });
    // This loop also works in place, so it too needs a refill; otherwise later runs would scale
    // already scaled values.
    const double baseline = bench::bestSeconds(
        kRuns, [&] { std::copy(input.begin(), input.end(), plain.begin()); },
        [&] {
            for (double& v : plain)
                v = v * 2.5 - 0.75;
        });
    bench::require(closeTo(y.dataArray->doubleData(), plain), "scaleAndShiftColumn gives the multiply-add pass");
    bench::report("Y scale and offset, 10^7 points, vs multiply-add pass", ours / baseline, "<= 1.5",
                  ours <= 1.5 * baseline);
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first; offscreen lets this run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::timed("the transform called in place on a column refilled untimed; its baseline the plain pass into\n"
                 "a vector");
    GraphView view;
    // A lower cutoff widens the kernel, so the three cases go from few taps to many.
    benchFilter(view, 20000.0, 7);
    benchFilter(view, 1000.0, 107);
    benchFilter(view, 100.0, 1061);
    benchScale();
    return bench::exitStatus();
}
