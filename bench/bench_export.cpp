// The displayed-data copy of a graph export: 10 traces of 1,000,000 samples sharing one
// regular X column, zoomed to 80 % of the X range, against std::copy of the same doubles
// (ten Y ranges and one X range) into preallocated arrays. Each figure is the best of three.

#include "BenchGraphFiles.h"
#include "BenchTiming.h"

#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr unsigned samples = 1'000'000;
constexpr int traces = 10;
constexpr int runs = 3;

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    bench::timed("copyDisplayedGraphData into a new document; its baseline std::copy of the same X range and\n"
                 "ten Y ranges into arrays made beforehand");
    bench::setUpGraphApplication(app);
    GraphDocumentAnalyzer *document = bench::sharedXDocument(samples, traces);
    GraphWindow *window = bench::shownGraphWindow(app, document);
    GraphView *view = window->graphView;
    view->visibilityPending = true;
    view->prepareToDrawGraph();
    // With samples 1e-4 apart from zero, the span is 99.9999, so the limits below are about 10 and
    // 90 and leave some 800,000 samples of each trace in view.
    const double span = (samples - 1) * 1e-4;
    view->autoScaleX = false;
    view->xDisplayMin = 0.1 * span;
    view->xDisplayMax = 0.9 * span;

    // The same index range the copy takes.
    int first = 0;
    int last = 0;
    // Asking the first trace is enough: the traces share one X column, so the same indices hold
    // for all ten.
    document->traces.first()->xAxisRangeToColumnIndex(
        view->xDisplayMin, view->xDisplayMax, first, last);
    // Both ends belong to the range, hence the + 1.
    const size_t count = size_t(last - first + 1);
    // Slot 0 takes the X range and slot t + 1 the Y range of trace t; the checks below rely on
    // this order.
    std::vector<std::vector<double>> targets(traces + 1, std::vector<double>(count));
    double sink = 0.0;
    const double plain = bench::bestSeconds(
        runs, [] {},
        [&] {
            const double *xs = document->xColumns.first()->dataArray->doubleData();
            std::copy(xs + first, xs + first + count, targets[0].begin());
            for (int t = 0; t < traces; ++t) {
                const double *ys = document->traces.at(t)->yColumn->dataArray->doubleData();
                std::copy(ys + first, ys + first + count, targets[size_t(t + 1)].begin());
            }
            // Reading a copied value that is printed at the end keeps the compiler from dropping
            // the copies as unused.
            sink += targets[traces][count / 2];
        });

    std::unique_ptr<GraphDocumentAnalyzer> copy;
    const double copied = bench::bestSeconds(
        runs, [&] { copy.reset(); },
        [&] {
            copy = std::make_unique<GraphDocumentAnalyzer>(fourCharCode("vplx"));
            window->copyDisplayedGraphData(copy.get());
        });
    // The copy holds one X column and the ten Y columns, each with the baseline's values.
    const auto sameAs = [&](const Column *column, const std::vector<double> &expected) {
        // Equal sizes are settled first, so the probes below stay inside both arrays.
        if (!column || !column->dataArray || column->dataArray->size() != count)
            return false;
        // Spot checks, exact because values are copied and not computed: for 800,000 values the
        // step is 114,285, giving eight probes from 0 to 799,995. The step needs a count of at
        // least 7, or it would be zero and the loop would not end.
        for (size_t k = 0; k < count; k += count / 7)
            if (column->dataArray->at(unsigned(k)) != expected[k])
                return false;
        return column->dataArray->at(unsigned(count - 1)) == expected[count - 1];
    };
    // Taken now because the document is gone by the time it is printed.
    const int columns = int(copy->columns.size());
    bool same = copy->xColumns.size() == 1 && sameAs(copy->xColumns.first(), targets[0]);
    int t = 0;
    for (const Column *column : std::as_const(copy->columns)) {
        // value(0) gives null for an empty list, where first() would not be allowed.
        if (column == copy->xColumns.value(0))
            continue;
        // The test of t comes before the indexing, so a surplus column fails the check instead of
        // reading past targets; too few columns show as t below traces.
        same = same && t < traces && sameAs(column, targets[size_t(t + 1)]);
        ++t;
    }
    bench::require(same && t == traces, "the displayed-data copy holds the X column and ten Y columns of the "
                                        "displayed range, as std::copy gives them");
    copy.reset();

    const double ratio = copied / plain;
    bench::report(
        "displayed-data copy, 10 x 1e6 samples, shared X, 80 % zoom", ratio, "<= 3x", ratio <= 3.0);
    std::printf("  copy %.4f s, std::copy %.4f s, %d columns of %zu values (sink %g)\n", copied, plain, columns,
                count, sink);
    window->close();
    return bench::exitStatus();
}
