// Timing of the curve fits on a 10^5-point regular trace with seeded noise.
//
// Exponential fit: three exponentials by the simplex on squared errors; the time per
// criterion evaluation (the whole fit over the number of evaluations) beside a plain loop
// over std::vector computing the same sum with the same parameters in the same form (each
// time constant's reciprocal taken once). Target: 1.5 times.
// Straight line: the fit of the same trace beside a plain single-pass least-squares loop.
// Target: 3 times.

#include "BenchFitDocument.h"
#include "BenchTiming.h"

#include "analysis/ExponentialFitter.h"
#include "analysis/LinearFitter.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 100000;
constexpr double kSpacing = 1e-4;

volatile double sink = 0.0;

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::timed("the whole exponential fit (its set-up, every criterion evaluation, its results) over its\n"
                 "evaluations, against one pass of the plain sum of squares; the whole straight-line fit\n"
                 "against one plain pass of the four sums and the slope");

    std::mt19937 random(12345);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> x(kPoints);
    std::vector<double> y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        x[size_t(i)] = i * kSpacing;
        const double t = x[size_t(i)];
        y[size_t(i)] = 3 * std::exp(-t / 0.05) + 2 * std::exp(-t / 0.5) + std::exp(-t / 3.0) + noise(random);
    }

    GraphDocument document(fourCharCode("vplx"));
    Trace* trace = bench::addEvenTrace(document, kSpacing, y);

    GraphView view;
    view.document = &document;
    view.numberOfExponentials = 3;
    view.exponentialFitMethod = 2;
    view.addedConstant = false;
    view.exponentialRangeMin = x.front();
    view.exponentialRangeMax = x.back();
    view.linearRangeMin = x.front();
    view.linearRangeMax = x.back();

    // The exponential fit, and the plain loop with its result parameters.
    long evaluations = 0;
    const double fitSeconds = bench::bestSeconds(
        3, [] {},
        [&] {
            // Every pass over the points counts: the simplex's criterion and the
            // least-squares stage's residuals, its Jacobian columns included.
            ExponentialFitter fitter(&view);
            fitter.currentTrace = trace;
            fitter.fitTrace();
            evaluations = fitter.evaluations;
        });
    const std::vector<double> a(trace->expAmplitudes.begin(), trace->expAmplitudes.end());
    std::vector<double> rate;
    for (const double tau : trace->expTimeConstants)
        rate.push_back(1.0 / tau);
    const double x0 = x.front();
    constexpr int kLoops = 50;
    sink = 0.0;
    const double loopSeconds = bench::bestSeconds(
        3, [] {},
        [&] {
            for (int loop = 0; loop < kLoops; ++loop) {
                double sum = 0.0;
                for (size_t i = 0; i < x.size(); ++i) {
                    double m = 0.0;
                    for (size_t k = 0; k < a.size(); ++k)
                        m += a[k] * std::exp(-(x[i] - x0) * rate[k]);
                    const double d = y[i] - m;
                    sum += d * d;
                }
                sink = sum / double(x.size());
            }
        });
    // The fit's three components leave about the noise: a mean squared error near 1e-4.
    const double meanSquare = sink;
    bench::require(evaluations > 0 && a.size() == 3 && std::isfinite(meanSquare) && meanSquare < 1e-3,
                   "the exponential fit's three components leave no more than the noise");
    const double perEvaluation = fitSeconds / double(std::max(evaluations, 1L));
    const double perLoop = loopSeconds / kLoops;
    std::printf("exponential fit: %ld evaluations, %.3f ms each; plain loop %.3f ms\n", evaluations,
                perEvaluation * 1e3, perLoop * 1e3);
    bench::report("exponential criterion evaluation / plain loop", perEvaluation / perLoop, "<= 1.5",
                  perEvaluation / perLoop <= 1.5);

    // The straight line against one plain pass.
    const double lineSeconds = bench::bestSeconds(
        5, [] {},
        [&] {
            LinearFitter fitter(&view);
            fitter.currentTrace = trace;
            fitter.fitTrace();
        });
    const double plainSeconds = bench::bestSeconds(
        5, [] {},
        [&] {
            double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
            for (size_t i = 0; i < x.size(); ++i) {
                sx += x[i];
                sy += y[i];
                sxx += x[i] * x[i];
                sxy += x[i] * y[i];
            }
            const double n = double(x.size());
            sink = (sxy - sx * sy / n) / (sxx - sx * sx / n);
        });
    const double plainSlope = sink;
    bench::require(std::fabs(trace->lineFitSlope - plainSlope) <= 1e-6 * std::fabs(plainSlope),
                   "the straight-line fit gives the plain pass's slope");
    std::printf("straight line: %.3f ms; plain pass %.3f ms\n", lineSeconds * 1e3, plainSeconds * 1e3);
    bench::report("straight-line fit / plain least-squares pass", lineSeconds / plainSeconds, "<= 3",
                  lineSeconds / plainSeconds <= 3.0);
    return bench::exitStatus();
}
