// Finding all peaks, with amplitude and location, in one episode of 10^7 samples holding
// 1000 pulses, against one fair pass over the same samples that finds the extremes and
// counts the threshold crossings (SSE2, four accumulators, as the program's own scans are
// vectorised). Rows are kept in memory; the marks stay off screen.
// Each figure is the best of five runs on the steady clock.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStringList>

#include "BenchMinMax.h"
#include "BenchTiming.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int samples = 10'000'000;
constexpr int pulses = 1000;
constexpr int runs = 5;

// A pulse every 10^4 samples: a 20-sample rise to 10, a decay with a time constant of 200
// samples, on noise of about ±0.2.
std::vector<double> pulseTrain()
{
    QRandomGenerator random(20261216);
    std::vector<double> y(samples);
    const int period = samples / pulses;
    for (int i = 0; i < samples; ++i) {
        const int t = i % period - period / 2;
        double v = 0.0;
        if (t >= -20 && t < 0)
            v = 10.0 * (t + 20) / 20.0;
        else if (t >= 0)
            v = 10.0 * std::exp(-t / 200.0);
        y[i] = v + (random.generateDouble() - 0.5) * 0.4;
    }
    return y;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const std::vector<double> y = pulseTrain();
    auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(samples));
    if (!bench::require(values->doubleData(), "memory for 10^7 samples"))
        return bench::exitStatus();
    std::copy(y.begin(), y.end(), values->doubleData());
    XColumn x(0.0, 1.0, samples);
    Column yColumn(values);
    Trace trace(1, &x, &yColumn);

    GraphView view;
    Group group;
    group.traces.append(&trace);
    GroupView panel(&view);
    panel.setGroup(&group);
    panel.resize(1080, 300);
    panel.plotRect = GraphRect(QRect(60, 10, 1000, 270));
    panel.yDisplayMin = -1.0;
    panel.yDisplayMax = 11.0;
    view.episodeCount = 1;
    view.episodesDisplayed = {true};
    view.episodesMasked = {false};
    view.xDisplayMin = 0.0;
    view.xDisplayMax = samples - 1.0;
    view.peakType = 3;
    view.peakDirection = 1;
    view.peakAmplitude = true;
    view.peakLocation = true;
    view.peakRestrictRange = true;
    view.peakRangeMin = 0.0;
    view.peakRangeMax = samples - 1.0;
    QStringList rows;
    QObject::connect(&view, &GraphView::writeString, [&rows](short, short, QString& text) { rows << text; });

    bench::timed("measurePeaksInTrace over the whole episode, its rows kept in memory; its baseline one fair\n"
                 "pass finding the extremes and counting the threshold crossings");
    const double threshold = 1.0;
    bench::Crossings pass{};
    const double plain = bench::bestSeconds(runs, [] {}, [&] { pass = bench::minMaxCrossings(y.data(), y.size(), threshold); });
    // Every pulse rises above the threshold once and falls below it once.
    bench::require(pass == bench::minMaxCrossingsChecked(y.data(), y.size(), threshold) && pass.count >= 2 * pulses,
                   "the fair pass finds the extremes and the crossings of every pulse");
    const double peaks = bench::bestSeconds(runs, [&] {
        rows.clear();
        view.transientMarks.clear();
    }, [&] { view.measurePeaksInTrace(&trace, &panel, 0); });
    bench::require(rows.size() == pulses, "the peak search found one peak a pulse");

    const double ratio = peaks / plain;
    const bool met = ratio <= 3.0;
    bench::report("all peaks of 10^7 samples (1000 pulses) vs extremes pass", ratio, "<= 3x", met);
    std::printf("  fair pass %.4f s (%lld crossings), peak search %.4f s, %lld rows (expected %d)\n", plain,
                pass.count, peaks, static_cast<long long>(rows.size()), pulses);
    return bench::exitStatus();
}
