// Redrawing one episode of 10^7 samples (regular X, noise with sparse one-sample spikes)
// into a panel whose plot is 1000 pixels wide: the panel's episode loop with the per-column
// reduction and the line drawing, against one plain pass over the same Y samples that
// finds their minimum and maximum. Then the same with Y as scaled 16-bit samples.
// Each figure is the best of five runs on the steady clock.

#include "data/Column.h"
#include "data/Group.h"
#include "data/ScaledShortArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>

#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int samples = 10'000'000;
constexpr int plotWidth = 1000;
constexpr int runs = 5;

// Noise of about ±1 with a spike of ±20 every few thousand samples.
double sampleValue(QRandomGenerator& random)
{
    double v = random.generateDouble() * 2.0 - 1.0;
    if (random.bounded(5000) == 0)
        v += random.bounded(2) ? 20.0 : -20.0;
    return v;
}

template<typename T>
double minMaxPass(const T* data, int n, double& sink)
{
    return bench::bestSeconds(runs, [] {}, [&] {
        T lo = std::numeric_limits<T>::max();
        T hi = std::numeric_limits<T>::lowest();
        for (int i = 0; i < n; ++i) {
            const T v = data[i];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        sink += double(lo) + double(hi);
    });
}

// One panel of a view showing one trace, drawn into its pixmap.
struct Panel {
    GraphView view;
    Group group;
    GroupView panel{&view};

    explicit Panel(Trace* trace)
    {
        group.traces.append(trace);
        panel.setGroup(&group);
        panel.resize(plotWidth + 80, 300);
        panel.plotRect = GraphRect(QRect(60, 10, plotWidth, 270));
        panel.drawnToPixmap = true;
        panel.checkPixmapSize();
        panel.yDisplayMin = -25.0;
        panel.yDisplayMax = 25.0;
        view.episodeCount = 1;
        view.episodesDisplayed = {true};
        view.episodesMasked = {false};
        view.xDisplayMin = 0.0;
        view.xDisplayMax = samples - 1.0;
    }

    double redraw()
    {
        return bench::bestSeconds(runs, [this] { panel.pixmap.fill(Qt::white); }, [this] {
            view.prepareToDrawGroups(true);
            QPainter painter(&panel.pixmap);
            panel.painter = &painter;
            panel.drawPlot(1, 1);
            painter.end();
            panel.painter = nullptr;
        });
    }
    int pointsDrawn() const { return int(panel.traceScratch.points.size()); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QRandomGenerator random(20261216);
    XColumn x(0.0, 1.0, samples);
    auto* doubles = new Variable(VariableType(VariableType::DoubleArray), unsigned(samples));
    auto* scaled = new Variable(VariableType(VariableType::ScaledShortArray), unsigned(samples));
    ScaledShortArray* shorts = scaled->scaledArray();
    if (!doubles->doubleData() || !shorts || !shorts->data()) {
        std::printf("not enough memory for %d samples\n", samples);
        return 1;
    }
    shorts->scale = 0.01;
    for (int i = 0; i < samples; ++i) {
        const double v = sampleValue(random);
        doubles->doubleData()[i] = v;
        shorts->data()[i] = qint16(v * 100);
    }
    Column yDoubles(doubles);
    Column yShorts(scaled);
    Trace doubleTrace(1, &x, &yDoubles);
    Trace shortTrace(1, &x, &yShorts);
    for (Trace* trace : {&doubleTrace, &shortTrace}) {
        trace->lineThickness = 1.0;
        trace->symbolCode = 0;
    }

    double sink = 0.0;
    const int limit = 3 * plotWidth + 2;
    bool met = true;

    Panel first(&doubleTrace);
    const double plainDoubles = minMaxPass(doubles->doubleData(), samples, sink);
    const double redrawDoubles = first.redraw();
    const double ratio = redrawDoubles / plainDoubles;
    met = ratio <= 3.0 && first.pointsDrawn() <= limit;
    bench::report("redraw of 10^7 double samples, 1000 px, vs min/max pass", ratio, "<= 3x", met);
    std::printf("  min/max pass %.4f s, redraw %.4f s, %d points drawn (at most %d)\n", plainDoubles,
                redrawDoubles, first.pointsDrawn(), limit);

    Panel second(&shortTrace);
    const double plainShorts = minMaxPass(shorts->data(), samples, sink);
    const double redrawShorts = second.redraw();
    std::printf("%-58s %6.2fx   (for information)\n", "redraw of 10^7 scaled 16-bit samples vs min/max pass",
                redrawShorts / plainShorts);
    std::printf("  min/max pass %.4f s, redraw %.4f s, %d points drawn\n", plainShorts, redrawShorts,
                second.pointsDrawn());

    std::printf("%s%s\n", met ? "all targets met" : "some targets missed", sink == 0.12345 ? " " : "");
    return 0;
}
