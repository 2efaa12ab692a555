// Live drawing into a four-panel graph: drawing 1000 new samples at the right end
// (drawRange) and scrolling the plots by them (scrollAndDrawRange), with 10^4 and with
// 10^6 samples per trace; each against one polyline of the same points per panel into a
// pixmap of the panel's size plus a copy of that pixmap. Then auto-scaling four columns of
// 10^6 samples against a plain minimum and maximum pass, the first time and again on
// unchanged data. Each figure is the best of several runs on the steady clock.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>

#include "BenchTiming.h"

#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The sample counts used here must be at least ten times this, because the constructor shows the
// last 10 * newSamples samples; with 10'000 the display range starts exactly at 0.
constexpr int newSamples = 1000;
constexpr int runs = 20;

// One four-panel graph with its view, built fully drawn so that the timing methods start from the
// same state. The view holds a pointer to the document, so document is declared first: members are
// destroyed in reverse order, and the view goes while the document still exists.
struct Graph {
    GraphDocument document{fourCharCode("vplx")};
    GraphView view;
    QList<Variable*> arrays;
    int samples;

    explicit Graph(int n) : samples(n)
    {
        // The fixed seed gives the same values on every run of the program, so timings can be
        // compared between runs.
        QRandomGenerator random(20261216);
        auto* x = new XColumn(0.0, 1.0, n);
        document.appendXColumn(x);
        for (int g = 1; g <= 4; ++g) {
            auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
            for (int i = 0; i < n; ++i)
                values->doubleData()[i] = random.generateDouble() * 2.0 - 1.0;
            arrays.append(values);
            auto* y = new Column(values);
            document.appendColumn(y);
            auto* trace = new Trace(g, x, y);
            trace->groupNumber = g;
            trace->symbolCode = 0;
            trace->lineThickness = 1.0;
            document.traces.append(trace);
        }
        // Works from the group numbers set above, so it must follow the loop; one trace per number
        // gives one panel per trace.
        document.createGroupsFromTraceGroupNumbers();
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        view.resize(1200, 900);
        view.show();
        view.tileGroups();
        view.repaint();
        // The last 1000 samples fill the right tenth of the plot.
        view.autoScaleX = view.autoScaleY = false;
        // Both sizes show the same number of samples: 0 to 10'000 for 10^4, 990'000 to 1'000'000
        // for 10^6. A difference in drawing time then comes from the trace's length, not from what
        // is visible.
        view.xDisplayMin = n - 10.0 * newSamples;
        view.xDisplayMax = n;
        view.xAxisDisplayRangeChanged();
        for (GroupView* panel : std::as_const(view.groupViews)) {
            // The values lie in [-1, 1), so this range keeps every sample inside the plot.
            panel->yDisplayMin = -1.5;
            panel->yDisplayMax = 1.5;
            panel->yAxisDisplayRangeChanged();
        }
        view.fullRedraw();
        // Painting happens here at once, so the first full drawing isn't left to fall into a timed
        // run.
        view.repaint();
    }

    double drawRange()
    {
        const double from = samples - newSamples;
        return bench::bestSeconds(runs, [] {}, [&] { view.drawRange(from, samples); });
    }

    double scrollAndDrawRange()
    {
        const double from = samples - newSamples;
        // A shift of one pixel's worth each time, back and forth.
        const double pixel = (view.xDisplayMax - view.xDisplayMin) / view.plotWidth;
        // Lives outside the timed lambda so the sign flips from call to call; shifts cancel in
        // pairs instead of adding up to a drift of 20 pixels.
        bool back = false;
        return bench::bestSeconds(runs, [] {}, [&] {
            view.scrollAndDrawRange(back ? pixel : -pixel, from, samples);
            back = !back;
        });
    }

    // Per panel: one polyline of the new points into a pixmap of the panel's size, then a
    // copy of that pixmap.
    double baseline()
    {
        QList<QPixmap> pixmaps;
        QList<QPolygon> lines;
        for (GroupView* panel : std::as_const(view.groupViews)) {
            pixmaps.append(QPixmap(panel->width(), panel->height()));
            pixmaps.last().fill(Qt::white);
            QPolygon line;
            const QRect plot = panel->plotRect;
            // Multiplying before dividing keeps the integer steps: with a plot 1000 wide, sample
            // 500 lands 500 * 1000 / 10 / 1000 = 50 pixels into the last tenth. Every panel gets
            // the first array's values, at most 20 pixels from the centre.
            for (int i = 0; i < newSamples; ++i)
                line.append(QPoint(plot.right() - plot.width() / 10 + i * plot.width() / 10 / newSamples,
                                   plot.center().y() + int(20 * arrays.first()->doubleData()[samples - newSamples + i])));
            lines.append(line);
        }
        QPixmap screen(view.size());
        return bench::bestSeconds(runs, [] {}, [&] {
            for (qsizetype k = 0; k < pixmaps.size(); ++k) {
                QPainter painter(&pixmaps[k]);
                painter.setPen(QPen(Qt::red, 1.0));
                painter.drawPolyline(lines.at(k));
                // Painting on the pixmap must end before the second painter reads it as its
                // source.
                painter.end();
                QPainter copier(&screen);
                copier.drawPixmap(view.groupViews.at(k)->topLeft(), pixmaps.at(k));
            }
        });
    }
};

// Each array must hold at least n values. Adding the results to sink keeps the compiler from
// dropping the loops as unused work.
double minMaxPass(const QList<Variable*>& arrays, int n, double& sink)
{
    return bench::bestSeconds(5, [] {}, [&] {
        for (Variable* array : arrays) {
            const double* data = array->doubleData();
            // Starting from the opposite extremes lets the first ordinary value replace both.
            // lowest() is needed for the maximum, since min() is the smallest positive normal
            // double.
            double lo = std::numeric_limits<double>::max();
            double hi = std::numeric_limits<double>::lowest();
            double positive = std::numeric_limits<double>::max();
            for (int i = 0; i < n; ++i) {
                const double v = data[i];
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
                // Keeps the smallest value above zero: -0.5, 0.3, 0.1 gives 0.1. Without a
                // positive value it stays at max().
                positive = v > 0.0 && v < positive ? v : positive;
            }
            sink += lo + hi + positive;
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform when constructed; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool met = true;
    double sink = 0.0;

    auto small = std::make_unique<Graph>(10'000);
    const double smallDraw = small->drawRange();
    const double smallScroll = small->scrollAndDrawRange();
    const double smallBase = small->baseline();
    // Frees the small graph and its view before the large one is built and timed.
    small.reset();

    Graph large(1'000'000);
    const double largeDraw = large.drawRange();
    const double largeScroll = large.scrollAndDrawRange();
    const double largeBase = large.baseline();

    auto check = [&met](const char* what, double ratio, double limit, const char* target) {
        const bool ok = ratio <= limit;
        met = met && ok;
        bench::report(what, ratio, target, ok);
    };
    // Time proportional to the trace length would give a ratio near 100, so 1.5 demands a cost
    // that hardly depends on it.
    check("drawRange of 1000 samples, 10^6 vs 10^4 per trace", largeDraw / smallDraw, 1.5, "<= 1.5x");
    check("drawRange, 10^6 per trace, vs polyline and copy", largeDraw / largeBase, 3.0, "<= 3x");
    check("scrollAndDrawRange, 10^6 vs 10^4 per trace", largeScroll / smallScroll, 1.5, "<= 1.5x");
    check("scrollAndDrawRange, 10^6 per trace, vs polyline and copy", largeScroll / largeBase, 3.0, "<= 3x");
    std::printf("  drawRange %.6f / %.6f s, scrollAndDrawRange %.6f / %.6f s, baseline %.6f / %.6f s\n", smallDraw,
                largeDraw, smallScroll, largeScroll, smallBase, largeBase);

    GraphView& view = large.view;
    const double pass = minMaxPass(large.arrays, large.samples, sink);
    // Untimed setup before each run: marking the columns modified keeps a run from counting as
    // unchanged data, and the flags are turned on again because the constructor cleared them.
    auto stale = [&large] {
        for (Column* column : std::as_const(large.document.columns))
            column->dataWasModified();
        large.view.autoScaleX = large.view.autoScaleY = true;
    };
    const double first = bench::bestSeconds(5, stale, [&view] { view.autoScale(true, true); });
    // Differs from the run above only in leaving the columns unmarked, so it times autoScale on
    // data it has already seen.
    const double again = bench::bestSeconds(
        5, [&view] { view.autoScaleX = view.autoScaleY = true; }, [&view] { view.autoScale(true, true); });
    check("autoScale(true, true), 4 x 10^6 samples, vs min/max pass", first / pass, 1.5, "<= 1.5x");
    check("autoScale again on unchanged data, vs min/max pass", again / pass, 0.01, "< 0.01x");
    std::printf("  min/max pass %.6f s, first %.6f s, again %.6f s\n", pass, first, again);

    // Comparing sink makes its value matter to the output, which keeps the passes in minMaxPass
    // alive.
    std::printf("%s%s\n", met ? "all targets met" : "some targets missed", sink == 0.12345 ? " " : "");
    // Missed targets show only in the printed text; the exit status is 0 either way.
    return 0;
}
