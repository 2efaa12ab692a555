// Trace drawing against the least work that draws the same thing.
// - Redraw: one episode of 10^7 samples (regular X, noise with sparse one-sample spikes)
//   into a panel whose plot is 1000 pixels wide. Timed: the panel's episode loop with the
//   per-column reduction and the line drawing into its pixmap (the pixmap is cleared
//   untimed). Baseline: one fair pass over the same stored Y samples that finds their
//   minimum and maximum (SSE2, four accumulators, as the program's own scans are
//   vectorised). Once with Y as doubles, once as scaled 16-bit samples. A trace this long is
//   reduced in parts on the global pool's threads: each is timed on all cores and on one.
// - Overlaid episodes: 16 episodes of 10^6 scaled 16-bit samples sharing one X column,
//   redrawn as above, against a fair min/max pass over each of the 16. The redraw reduces
//   episodes ahead on the global pool's threads: it is timed on all cores and on one.
// - Live drawing: a four-panel graph whose traces (10^6 scaled 16-bit samples each) grow by
//   blocks of 1000 samples. Timed per block: drawRange of the block, or scrollAndDrawRange by
//   the block's width, each drawing into the panels' pixmaps and putting them on the
//   (offscreen) screen; the growth of the arrays is untimed. Baseline per block: one
//   polyline of the block's points, mapped beforehand, into each panel's pixmap and a copy
//   of that pixmap. A run is many blocks; the figure is their total.
// Each figure is the best of several runs on the steady clock.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>

#include "BenchMinMax.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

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

// A scaled 16-bit array of n samples of sampleValue, 0.01 a step.
Variable* scaledSamples(QRandomGenerator& random, int n)
{
    auto* scaled = new Variable(VariableType(VariableType::ScaledShortArray), unsigned(n));
    ScaledShortArray* shorts = scaled->scaledArray();
    if (!shorts || !shorts->data())
        return scaled;
    shorts->scale = 0.01;
    for (int i = 0; i < n; ++i)
        shorts->data()[i] = qint16(sampleValue(random) * 100);
    return scaled;
}

// A fair min/max pass, its extremes kept.
template<typename T>
double timedMinMax(const T* data, int n, bench::Extremes<T>& extremes)
{
    const double seconds = bench::bestSeconds(runs, [] {}, [&] { extremes = bench::minMax(data, size_t(n)); });
    bench::require(extremes == bench::minMaxChecked(data, size_t(n)), "the min/max pass finds the extremes");
    return seconds;
}

// True when the points of a reduced trace reach every pixel column between their first and
// last, span at least `width` - 2 columns and reach the pixel rows of both extremes (one
// pixel either way for rounding).
bool drawsExtremes(const QPolygon& points, int width, int top, int bottom)
{
    if (points.isEmpty())
        return false;
    int left = points.first().x();
    int right = left;
    int yTop = points.first().y();
    int yBottom = yTop;
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        yTop = std::min(yTop, p.y());
        yBottom = std::max(yBottom, p.y());
    }
    if (right - left < width - 2)
        return false;
    std::vector<bool> reached(size_t(right - left + 1), false);
    for (const QPoint& p : points)
        reached[size_t(p.x() - left)] = true;
    return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; }) && std::abs(yTop - top) <= 1
           && std::abs(yBottom - bottom) <= 1;
}

// True when the region of the pixmap holds more than one colour: something was drawn there.
bool drawnIn(const QPixmap& pixmap, const QRect& region)
{
    const QImage image = pixmap.copy(region).toImage();
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// One panel of a view showing its traces as episodes, drawn into its pixmap.
struct Panel {
    GraphView view;
    Group group;
    GroupView panel{&view};

    Panel(const QList<Trace*>& traces, int n)
    {
        group.traces = traces;
        panel.setGroup(&group);
        panel.resize(plotWidth + 80, 300);
        panel.plotRect = GraphRect(QRect(60, 10, plotWidth, 270));
        panel.drawnToPixmap = true;
        panel.checkPixmapSize();
        panel.yDisplayMin = -25.0;
        panel.yDisplayMax = 25.0;
        view.episodeCount = int(traces.size());
        view.episodesDisplayed = QList<bool>(traces.size(), true);
        view.episodesMasked = QList<bool>(traces.size(), false);
        view.xDisplayMin = 0.0;
        view.xDisplayMax = n - 1.0;
    }

    double redraw()
    {
        return bench::bestSeconds(runs, [this] { panel.pixmap.fill(Qt::white); }, [this] {
            view.prepareToDrawGroups(true);
            QPainter painter(&panel.pixmap);
            panel.painter = &painter;
            panel.drawPlot(1, view.episodeCount);
            painter.end();
            panel.painter = nullptr;
        });
    }
    int pointsDrawn() const { return int(panel.traceScratch.points.size()); }

    // The last trace drawn reached every pixel column and the rows of the extremes lo and hi.
    bool drewExtremes(double lo, double hi)
    {
        int px = 0;
        int top = 0;
        int bottom = 0;
        panel.convertToScreenCoordinate(0.0, hi, px, top);
        panel.convertToScreenCoordinate(0.0, lo, px, bottom);
        return drawsExtremes(panel.traceScratch.points, plotWidth, top, bottom);
    }
};

// A shown four-panel graph whose traces grow by blocks at the right end.
struct LiveGraph {
    static constexpr int start = 1'000'000; // samples before the first block
    static constexpr int block = 1000;
    static constexpr int blocks = 50;       // per run
    static constexpr int shown = 10 * block; // the X range shown: the last ten blocks

    GraphDocument document{fourCharCode("vplx")};
    GraphView view;
    XColumn* x = nullptr;
    QList<Variable*> arrays;
    int length = start;

    LiveGraph()
    {
        QRandomGenerator random(20261217);
        x = new XColumn(0.0, 1.0, start);
        document.appendXColumn(x);
        for (int g = 1; g <= 4; ++g) {
            Variable* values = scaledSamples(random, start + blocks * block);
            arrays.append(values);
            auto* y = new Column(values);
            document.appendColumn(y);
            auto* trace = new Trace(g, x, y);
            trace->groupNumber = g;
            trace->symbolCode = 0;
            trace->lineThickness = 1.0;
            document.traces.append(trace);
        }
        document.createGroupsFromTraceGroupNumbers();
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        view.resize(1200, 900);
        view.show();
        QCoreApplication::processEvents();
        view.tileGroups();
        view.repaint();
        QCoreApplication::processEvents();
        view.autoScaleX = view.autoScaleY = false;
        for (GroupView* panel : std::as_const(view.groupViews)) {
            panel->yDisplayMin = -1.5;
            panel->yDisplayMax = 1.5;
            panel->yAxisDisplayRangeChanged();
        }
    }

    bool usable() const
    {
        return std::all_of(arrays.begin(), arrays.end(), [](Variable* v) { return v->scaledArray()->data(); });
    }

    // Back to the start, the range shown ending at the last sample, drawn once.
    void reset(double shownFrom, double shownTo)
    {
        grow(start - length);
        view.xDisplayMin = shownFrom;
        view.xDisplayMax = shownTo;
        view.xAxisDisplayRangeChanged();
        view.fullRedraw();
        view.repaint();
    }

    void grow(int n)
    {
        length += n;
        x->dataArray->resize(unsigned(length));
        x->dataWasModified();
    }

    // Total seconds of the blocks of one run; each block is grown untimed, then drawn.
    template<typename Draw>
    double blocksOf(Draw draw)
    {
        std::chrono::steady_clock::duration total{};
        for (int b = 0; b < blocks; ++b) {
            const double from = length - 1;
            grow(block);
            const auto t0 = std::chrono::steady_clock::now();
            draw(from, length - 1.0);
            total += std::chrono::steady_clock::now() - t0;
        }
        return std::chrono::duration<double>(total).count();
    }

    // Every panel's pixmap shows something in the last tenth of its plot: the newest blocks.
    bool drewNewest()
    {
        return std::all_of(view.groupViews.begin(), view.groupViews.end(), [](GroupView* panel) {
            const QRect plot = panel->plotRect;
            const QRect newest(plot.right() - plot.width() / 10, plot.top(), plot.width() / 10, plot.height());
            return drawnIn(panel->pixmap, newest);
        });
    }

    // Clears the panels' pixmaps after the untimed preparation, so that what the timed drawing
    // leaves is its own.
    void clearPixmaps()
    {
        for (GroupView* panel : std::as_const(view.groupViews))
            panel->pixmap.fill(Qt::white);
    }

    // The blocks drawn over a range shown wide enough for all of them.
    double drawRange()
    {
        const double seconds = bench::bestSeconds(runs, [this] {
            reset(start - shown, start + blocks * block);
            clearPixmaps();
        }, [this] {
            blocksOf([this](double from, double to) { view.drawRange(from, to); });
        });
        bench::require(drewNewest(), "drawRange drew the newest blocks in every panel");
        return seconds;
    }

    // The plots moved left by each block's width, the block drawn at the right end.
    double scrollAndDrawRange()
    {
        const double seconds = bench::bestSeconds(runs, [this] {
            reset(start - shown, start);
            clearPixmaps();
        }, [this] {
            blocksOf([this](double from, double to) { view.scrollAndDrawRange(-block, from, to); });
        });
        bench::require(drewNewest(), "scrollAndDrawRange drew the newest blocks in every panel");
        return seconds;
    }

    // Each block's points mapped to each panel untimed; timed, per block and panel, one
    // polyline into the panel's pixmap and a copy of that pixmap to a screen-sized one.
    double baseline()
    {
        reset(start - shown, start + blocks * block);
        std::vector<std::vector<QPolygon>> lines{size_t(blocks)};
        for (int b = 0; b < blocks; ++b) {
            for (qsizetype k = 0; k < view.groupViews.size(); ++k) {
                GroupView* panel = view.groupViews.at(k);
                const ScaledShortArray* a = arrays.at(k)->scaledArray();
                QPolygon line;
                for (int i = start + b * block - 1; i < start + (b + 1) * block; ++i) {
                    int px = 0;
                    int py = 0;
                    panel->convertToScreenCoordinate(double(i), a->at(quint32(i)), px, py);
                    line.append(QPoint(px, py));
                }
                lines[size_t(b)].push_back(line);
            }
        }
        QPixmap screen(view.size());
        const double seconds = bench::bestSeconds(runs, [this] { clearPixmaps(); }, [&] {
            for (int b = 0; b < blocks; ++b) {
                for (qsizetype k = 0; k < view.groupViews.size(); ++k) {
                    GroupView* panel = view.groupViews.at(k);
                    QPainter painter(&panel->pixmap);
                    painter.setPen(QPen(Qt::red, 1.0));
                    painter.drawPolyline(lines[size_t(b)][size_t(k)]);
                    painter.end();
                    QPainter copier(&screen);
                    copier.drawPixmap(QPoint(panel->left(), panel->top()), panel->pixmap);
                }
            }
        });
        bench::require(drewNewest(), "the baseline's polylines drew the newest blocks in every panel");
        return seconds;
    }
};

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    bench::timed("a redraw is the panel's episode loop, reduction and line drawing into its pixmap; its\n"
                 "baseline one fair min/max pass (SSE2, four accumulators) over the stored samples. Live drawing:\n"
                 "per block, drawRange or scrollAndDrawRange into the four panels and onto the screen, against\n"
                 "one polyline of the block's points into each panel's pixmap and a copy of that pixmap");
    QRandomGenerator random(20261216);
    XColumn x(0.0, 1.0, samples);
    auto* doubles = new Variable(VariableType(VariableType::DoubleArray), unsigned(samples));
    if (!bench::require(doubles->doubleData(), "memory for 10^7 samples"))
        return bench::exitStatus();
    for (int i = 0; i < samples; ++i)
        doubles->doubleData()[i] = sampleValue(random);
    Variable* scaled = scaledSamples(random, samples);
    const qint16* shorts = scaled->scaledArray()->data();
    if (!bench::require(shorts, "memory for 10^7 samples"))
        return bench::exitStatus();
    const double scale = scaled->scaledArray()->scale;
    const double offset = scaled->scaledArray()->offset;
    Column yDoubles(doubles);
    Column yShorts(scaled);
    Trace doubleTrace(1, &x, &yDoubles);
    Trace shortTrace(1, &x, &yShorts);
    for (Trace* trace : {&doubleTrace, &shortTrace}) {
        trace->lineThickness = 1.0;
        trace->symbolCode = 0;
    }

    const int limit = 3 * plotWidth + 2;
    bool met = true;
    const auto check = [&met](const char* what, double ratio, bool ok, int threads = 0) {
        met = met && ok;
        bench::report(what, ratio, "<= 3x", ok, threads);
    };

    Panel first({&doubleTrace}, samples);
    bench::Extremes<double> doubleExtremes{};
    const double plainDoubles = timedMinMax(doubles->doubleData(), samples, doubleExtremes);
    const double redrawDoubles = first.redraw();
    bench::require(first.pointsDrawn() <= limit && first.drewExtremes(doubleExtremes.lo, doubleExtremes.hi),
                   "the double redraw drew every pixel column and both extremes, in at most 3 points a column");
    check("redraw of 10^7 double samples, 1000 px, vs min/max pass", redrawDoubles / plainDoubles,
          redrawDoubles <= 3.0 * plainDoubles);
    // A long trace is reduced in parts on the pool's threads: the same on one core.
    double doublesOneCore = 0.0;
    bench::onOneCore([&] { doublesOneCore = first.redraw(); });
    bench::require(first.pointsDrawn() <= limit && first.drewExtremes(doubleExtremes.lo, doubleExtremes.hi),
                   "the double redraw on one core drew every pixel column and both extremes");
    check("the same redraw of doubles on one core", doublesOneCore / plainDoubles,
          doublesOneCore <= 3.0 * plainDoubles, 1);
    std::printf("  min/max pass %.4f s, redraw %.4f s on %d cores (%.4f s on one), %d points drawn (at most %d)\n",
                plainDoubles, redrawDoubles, bench::cores(), doublesOneCore, first.pointsDrawn(), limit);

    Panel second({&shortTrace}, samples);
    bench::Extremes<qint16> shortExtremes{};
    const double plainShorts = timedMinMax(shorts, samples, shortExtremes);
    const double redrawShorts = second.redraw();
    bench::require(second.pointsDrawn() <= limit
                       && second.drewExtremes(shortExtremes.lo * scale + offset, shortExtremes.hi * scale + offset),
                   "the 16-bit redraw drew every pixel column and both extremes, in at most 3 points a column");
    check("redraw of 10^7 scaled 16-bit samples vs min/max pass", redrawShorts / plainShorts,
          redrawShorts <= 3.0 * plainShorts);
    double shortsOneCore = 0.0;
    bench::onOneCore([&] { shortsOneCore = second.redraw(); });
    bench::require(second.pointsDrawn() <= limit
                       && second.drewExtremes(shortExtremes.lo * scale + offset, shortExtremes.hi * scale + offset),
                   "the 16-bit redraw on one core drew every pixel column and both extremes");
    check("the same redraw of 16-bit samples on one core", shortsOneCore / plainShorts,
          shortsOneCore <= 3.0 * plainShorts, 1);
    std::printf("  min/max pass %.4f s, redraw %.4f s on %d cores (%.4f s on one), %d points drawn; %.2fx the double\n"
                "  redraw\n",
                plainShorts, redrawShorts, bench::cores(), shortsOneCore, second.pointsDrawn(),
                redrawShorts / redrawDoubles);

    {
        constexpr int episodes = 16;
        constexpr int episodeSamples = 1'000'000;
        XColumn sharedX(0.0, 1.0, episodeSamples);
        std::vector<std::unique_ptr<Column>> columns;
        std::vector<std::unique_ptr<Trace>> traces;
        QList<Trace*> drawn;
        for (int e = 0; e < episodes; ++e) {
            columns.push_back(std::make_unique<Column>(scaledSamples(random, episodeSamples)));
            traces.push_back(std::make_unique<Trace>(1, &sharedX, columns.back().get()));
            traces.back()->lineThickness = 1.0;
            traces.back()->symbolCode = 0;
            drawn.append(traces.back().get());
        }
        Panel overlaid(drawn, episodeSamples);
        std::vector<bench::Extremes<qint16>> extremes(episodes);
        const double plain = bench::bestSeconds(runs, [] {}, [&] {
            for (int e = 0; e < episodes; ++e)
                extremes[size_t(e)] = bench::minMax(columns[size_t(e)]->dataArray->scaledArray()->data(), episodeSamples);
        });
        bool found = true;
        for (int e = 0; e < episodes; ++e)
            found = found && extremes[size_t(e)] == bench::minMaxChecked(columns[size_t(e)]->dataArray->scaledArray()->data(), episodeSamples);
        bench::require(found, "the 16 min/max passes find the extremes");
        const ScaledShortArray* lastEpisode = columns.back()->dataArray->scaledArray();
        const auto drewLast = [&] {
            return overlaid.drewExtremes(extremes.back().lo * lastEpisode->scale + lastEpisode->offset,
                                         extremes.back().hi * lastEpisode->scale + lastEpisode->offset);
        };
        const double redraw = overlaid.redraw();
        bench::require(drewLast(), "the overlaid redraw drew the last episode's every pixel column and extremes");
        double oneCore = 0.0;
        bench::onOneCore([&] { oneCore = overlaid.redraw(); });
        bench::require(drewLast(), "the overlaid redraw on one core drew the last episode's every pixel column and extremes");
        // The reduction alone, without the line drawing: what the redraw spends outside the painter.
        QPolygon points;
        QList<int> up;
        QList<int> down;
        int zero = 0;
        const double reduce = bench::bestSeconds(runs, [] {}, [&] {
            for (Trace* trace : std::as_const(drawn))
                overlaid.panel.convertTraceToPointArray(trace, points, up, down, zero);
        });
        bench::require(!points.isEmpty(), "the reduction alone made points");
        check("redraw of 16 overlaid episodes of 10^6 scaled 16-bit", redraw / plain, redraw <= 3.0 * plain);
        check("the same redraw on one core (the pool's threads on it too)", oneCore / plain, oneCore <= 3.0 * plain, 1);
        std::printf("  16 min/max passes %.4f s, redraw %.4f s on %d cores (%.4f s on one), of which the reduction\n"
                    "  to points on one thread %.4f s\n",
                    plain, redraw, bench::cores(), oneCore, reduce);
    }

    LiveGraph live;
    if (!bench::require(live.usable(), "memory for the live graph"))
        return bench::exitStatus();
    const double base = live.baseline();
    const double range = live.drawRange();
    const double scroll = live.scrollAndDrawRange();
    check("drawRange of a growing trace, per block, vs polyline and copy", range / base, range <= 3.0 * base);
    check("scrollAndDrawRange of a growing trace, per block, vs the same", scroll / base, scroll <= 3.0 * base);
    std::printf("  per block of %d samples in 4 panels: drawRange %.1f us, scrollAndDrawRange %.1f us, "
                "polyline and copy %.1f us\n",
                LiveGraph::block, range / LiveGraph::blocks * 1e6, scroll / LiveGraph::blocks * 1e6,
                base / LiveGraph::blocks * 1e6);

    std::printf("%s\n", met ? "all targets met" : "some targets missed");
    return bench::exitStatus();
}
