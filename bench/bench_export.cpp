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
    bench::setUpGraphApplication(app);
    GraphDocumentAnalyzer *document = bench::sharedXDocument(samples, traces);
    GraphWindow *window = bench::shownGraphWindow(app, document);
    GraphView *view = window->graphView;
    view->visibilityPending = true;
    view->prepareToDrawGraph();
    const double span = (samples - 1) * 1e-4;
    view->autoScaleX = false;
    view->xDisplayMin = 0.1 * span;
    view->xDisplayMax = 0.9 * span;

    // The same index range the copy takes.
    int first = 0;
    int last = 0;
    document->traces.first()->xAxisRangeToColumnIndex(
        view->xDisplayMin, view->xDisplayMax, first, last);
    const size_t count = size_t(last - first + 1);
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
            sink += targets[traces][count / 2];
        });

    std::unique_ptr<GraphDocumentAnalyzer> copy;
    int columns = 0;
    const double copied = bench::bestSeconds(
        runs, [&] { copy.reset(); },
        [&] {
            copy = std::make_unique<GraphDocumentAnalyzer>(fourCharCode("vplx"));
            window->copyDisplayedGraphData(copy.get());
            columns = int(copy->columns.size());
        });
    copy.reset();

    const double ratio = copied / plain;
    bench::report(
        "displayed-data copy, 10 x 1e6 samples, shared X, 80 % zoom", ratio, "<= 3x", ratio <= 3.0);
    std::printf("  copy %.4f s, std::copy %.4f s, %d columns (%g)\n", copied, plain, columns, sink);
    window->close();
    return 0;
}
