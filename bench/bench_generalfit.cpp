// Timing of the general fit's criterion for "a * exp( -x / b ) + c" at 24 and at 10^5
// points: one evaluation calls the equation's procedure by hand over the whole X array and
// sums the squared errors.
//
// Baselines measured in the same run: the same array assignment run once through the
// interpreter's ExecuteString with globals holding the values (targets: not slower at 24
// points, at most 1.1 times at 10^5 points), and a plain C++ loop of the same expression
// and sum (ratio printed for information).

#include "BenchFitDocument.h"
#include "BenchMacro.h"
#include "BenchTiming.h"

#include "analysis/GeneralFitter.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

volatile double sink = 0.0;

// A global of the interpreter holding v.
void addGlobal(Macro& macro, const char* name, const Variable& v)
{
    int id = -1;
    macro.GetSymbolID(QByteArray(name), &id);
    const int index = macro.IncrementGlobalStackSize();
    macro.globalStack[std::size_t(index)].nameId = id;
    macro.globalStack[std::size_t(index)].variable = v;
}

void timeCriterion(Macro& macro, int points, int loops, double target)
{
    const double spacing = 1e-3;
    const double a = 3.0, b = 2.0, c = 1.0;
    std::vector<double> x(static_cast<std::size_t>(points));
    std::vector<double> y(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        x[std::size_t(i)] = i * spacing;
        y[std::size_t(i)] = a * std::exp(-x[std::size_t(i)] / b) + c + 0.01 * std::sin(i * 1.7);
    }

    GraphDocument document(fourCharCode("vplx"));
    Trace* trace = bench::addEvenTrace(document, spacing, y);
    GraphView view;
    view.document = &document;
    view.generalFitRangeMin = x.front();
    view.generalFitRangeMax = x.back();

    graphPreferences().generalFitEquation = QStringLiteral("a * exp( -x / b ) + c");
    graphPreferences().generalFitSSEMinimization = true;
    GeneralFitter fitter(&view);
    fitter.currentTrace = trace;
    if (!bench::require(fitter.refusal().isEmpty() && fitter.loadEquation(), "the equation loaded"))
        return;
    fitter.createXAndYArrays(view.generalFitRangeMin, view.generalFitRangeMax, true);
    // The display factors scale x; the baselines use the same values.
    const double xf = fitter.xDisplayFactor;
    const double yf = fitter.yDisplayFactor;

    double parameters[] = {a, b, c};
    double criterion = qQNaN();
    int errors = 0;
    const double handCall = bench::bestSeconds(3, [] {}, [&] {
        for (int loop = 0; loop < loops; ++loop) {
            int error = 0;
            criterion = fitter.functionToMinimize(parameters, &error);
            errors += error != 0;
            sink = sink + criterion;
        }
    });

    const qint32 globals = macro.globalCount;
    Variable xs(VariableType(VariableType::DoubleArray), unsigned(points));
    Variable ys(VariableType(VariableType::DoubleArray), unsigned(points));
    for (int i = 0; i < points; ++i)
        xs.set(unsigned(i), x[std::size_t(i)] * xf);
    Variable value(VariableType::Double);
    value.value.doubleValue = a;
    addGlobal(macro, "a", value);
    value.value.doubleValue = b * xf;
    addGlobal(macro, "b", value);
    value.value.doubleValue = c;
    addGlobal(macro, "c", value);
    addGlobal(macro, "xs", xs);
    addGlobal(macro, "ys", ys);
    QString assignment = QStringLiteral("ys = a * exp( -xs / b ) + c");
    bool ran = true;
    const double executeString = bench::bestSeconds(3, [] {}, [&] {
        for (int loop = 0; loop < loops; ++loop) {
            QString text = assignment;
            macro.ExecuteString(text);
            ran = ran && bench::ranWithoutError(macro);
        }
    });
    bench::require(ran, "ExecuteString of the assignment ran without an error");
    while (macro.globalCount > globals)
        macro.RemoveFromStack(macro.globalCount - 1, true);

    double plainCriterion = qQNaN();
    const double plain = bench::bestSeconds(3, [] {}, [&] {
        for (int loop = 0; loop < loops; ++loop) {
            double sum = 0.0;
            for (int i = 0; i < points; ++i) {
                const double m = a * std::exp(-x[std::size_t(i)] * xf / (b * xf)) + c;
                const double d = y[std::size_t(i)] * yf - m;
                sum += d * d;
            }
            plainCriterion = sum / points;
            sink = sink + plainCriterion;
        }
    });
    // The criterion is the plain loop's mean squared error; the noise makes it about 5e-5.
    std::printf("  criterion %.6g, plain loop %.6g\n", criterion, plainCriterion);
    bench::require(errors == 0 && std::isfinite(criterion) && criterion > 0.0,
                   "the hand call gave a criterion without an error");

    std::printf("general-fit criterion, %d points: hand call %.4f ms, ExecuteString %.4f ms, plain loop %.4f ms\n",
                points, handCall / loops * 1e3, executeString / loops * 1e3, plain / loops * 1e3);
    char what[96];
    std::snprintf(what, sizeof what, "criterion by hand call / ExecuteString, %d points", points);
    char limit[16];
    std::snprintf(limit, sizeof limit, "<= %.1f", target);
    bench::report(what, handCall / executeString, limit, handCall / executeString <= target);
    std::snprintf(what, sizeof what, "criterion by hand call / plain C++ loop, %d points", points);
    bench::reportFigure(what, handCall / plain);
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::timed("the criterion by hand (the equation's procedure over the X array and the sum of squares),\n"
                 "the same assignment by ExecuteString, and a plain C++ loop, each repeated over loops");
    auto* macro = new GraphMacro;
    gMacro = macro;
    timeCriterion(*macro, 24, 20000, 1.0);
    timeCriterion(*macro, 100000, 20, 1.1);
    gMacro = nullptr;
    delete macro;
    return bench::exitStatus();
}
