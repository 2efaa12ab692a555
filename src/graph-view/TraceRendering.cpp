// A panel's traces: conversion of the data to pixels, then the line, histogram bars, error
// bars and symbols; the quick single-episode path used while browsing and for live lines.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Rounding.h"
#include "data/TextDrawing.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"
#include "graph-view/TracePoints.h"
#include "graph-view/WideLines.h"

#include <QPaintEngine>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace tracePoints;

namespace {

// The X range and both log flags come from the view, which its panels share; the Y range belongs
// to the panel. The panel's view must be set, as it is read without a test.
PlotGeometry geometryOf(const GroupView& panel)
{
    const GraphView& view = *panel.graphView;
    PlotGeometry g;
    g.plot = panel.plotRect;
    g.xMin = view.xDisplayMin;
    g.xMax = view.xDisplayMax;
    g.xMinPositive = view.xDataMinPositive;
    g.xLog = view.xLogAxis;
    g.yMin = panel.yDisplayMin;
    g.yMax = panel.yDisplayMax;
    g.yMinPositive = panel.yDataMinPositive;
    g.yLog = view.yLogAxis;
    return g;
}

// The column's numeric data, or null.
const Variable* numericData(const Column* column)
{
    if (!column || !column->dataArray || !column->dataArray->isNumericArray())
        return nullptr;
    return column->dataArray;
}

// A size in points or pixels for the output, held to the pixel limit.
int scaled(double value, double scale)
{
    const double v = value * scale;
    // Clamped while still a double, since converting an out-of-range double to int is undefined.
    // NaN would pass through the clamp, so it is tested first and gives 0.
    return std::isnan(v) ? 0 : roundToInt(std::clamp(v, -double(kPixelLimit), double(kPixelLimit)));
}

// Codes 1, 3, 4 and 5 have their own style; 2 and unknown codes give dashes.
Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case 1:
        return Qt::SolidLine;
    case 3:
        return Qt::DotLine;
    case 4:
        return Qt::DashDotLine;
    case 5:
        return Qt::DashDotDotLine;
    default:
        return Qt::DashLine;
    }
}

// Planning and drawing both ask this, so a trace is reduced for its line only when that line will
// be drawn. A NaN thickness counts as no line.
bool lineShown(const Trace& trace)
{
    return trace.showLine && trace.lineThickness > 0.0;
}

} // namespace

namespace {

// What the points of a trace are made from: the samples first ... last and their mapping,
// reduced or one point each; worked out on the panel's own thread.
struct TracePlan {
    // The column pointers are borrowed. Pool threads read through them, so the columns must stay
    // alive and unchanged until a batch made from the plan has been dropped.
    const Variable* xs = nullptr;
    const Variable* ys = nullptr;
    const Variable* plus = nullptr;  // error columns, when their bars are drawn
    const Variable* minus = nullptr;
    int first = 0;
    int last = 0;
    PixelMapping mapping;
    PlotGeometry g;
    int zero = 0;
    // True when a few points per pixel column are enough; false keeps one point per sample that is
    // not NaN.
    bool reduce = false;
};

// False when the trace has no points to draw; zero is set either way.
bool planTrace(const GroupView& panel, Trace* trace, TracePlan& plan)
{
    const PlotGeometry g = geometryOf(panel);
    plan.g = g;
    // A stand-by value for the early returns below; a plan that succeeds replaces it with the row
    // of Y = 0.
    plan.zero = panel.plotRect.bottom();
    const Variable* xs = numericData(trace->xColumn);
    const Variable* ys = numericData(trace->yColumn);
    if (!xs || !ys)
        return false;
    // The shorter column decides, so indices 0 ... n - 1 exist in both.
    const int n = int(std::min(xs->size(), ys->size()));
    if (n == 0 || !makeMapping(g, g.xLog, g.yLog, plan.mapping))
        return false;
    plan.xs = xs;
    plan.ys = ys;

    const Variable* plus = numericData(trace->positiveErrorColumn);
    const Variable* minus = numericData(trace->negativeErrorColumn);
    // An error becomes a pixel offset by one fixed factor, which holds on a linear Y axis only.
    const bool bars = trace->showErrorBars && !g.yLog;
    // The positive column is also wanted when just the lower bar is shown: drawTrace() uses it for
    // that bar when there are no separate negative errors. A column shorter than n is refused, as
    // the offsets are looked up by sample index.
    const bool wantUp = bars && plus && (trace->showPositiveErrorBar || trace->showNegativeErrorBar)
        && int(plus->size()) >= n;
    const bool wantDown = bars && minus && trace->showNegativeErrorBar && int(minus->size()) >= n;
    plan.plus = wantUp ? plus : nullptr;
    plan.minus = wantDown ? minus : nullptr;

    int first = 0;
    int last = n - 1;
    // Ordered X lets the shown range be turned into an index range. One more sample is taken on
    // either side, so that the line segments crossing the plot's edges are still drawn.
    if (trace->xColumn->regularX() || trace->xColumn->monotonicX()) {
        trace->xAxisRangeToColumnIndex(g.xMin, g.xMax, first, last);
        if (first > 0)
            --first;
        if (last < n - 1)
            ++last;
    } else if (!lineShown(*trace)) {
        // Unordered X without a line: samples are trimmed from both ends up to the first one in
        // range, and those between stay, in range or not. With a line nothing is trimmed, because
        // a segment between two samples outside the range can still cross the plot. The limits are
        // sorted for an axis whose minimum exceeds its maximum.
        const double lo = std::min(g.xMin, g.xMax);
        const double hi = std::max(g.xMin, g.xMax);
        first = 0;
        while (first < n && !xs->arrayElementInRange(unsigned(first), lo, hi))
            ++first;
        last = n - 1;
        while (last >= 0 && !xs->arrayElementInRange(unsigned(last), lo, hi))
            --last;
        if (first > 0)
            --first;
        if (last < n - 1)
            ++last;
        // Reached when no sample is in range. With n = 5 the scans end at first = 5 and last = -1,
        // the widening makes them 4 and 0, and the whole trace is taken instead of a reversed
        // range.
        if (last < first) {
            first = 0;
            last = n - 1;
        }
    }
    plan.first = first;
    plan.last = last;
    plan.zero = zeroRow(g);
    // Reduction throws samples away, so it is limited to a bare line on linear axes. Symbols,
    // error bars and histogram bars need a point per sample, and vector output can ask for every
    // segment.
    plan.reduce = !g.xLog && !g.yLog && lineShown(*trace)
        && (!trace->showSymbols || trace->symbolCode == 0) && !wantUp && !wantDown && !trace->showHistogram
        && !(outputState().vectorOutput && graphPreferences().drawEveryLineSegment);
    return true;
}

// Whether two plans give the same points.
bool samePlan(const TracePlan& a, const TracePlan& b)
{
    // Compared exactly, without tolerance: any change of range or layout must lead to a new
    // conversion. The error columns can be left out because a batch holds only reducing plans,
    // which have none. The geometry acts on the points through the mapping and the index range,
    // and these are compared.
    const auto sameAxis = [](const AxisMapping& p, const AxisMapping& q) {
        return p.low == q.low && p.factor == q.factor && p.origin == q.origin && p.direction == q.direction
            && p.logarithmic == q.logarithmic && p.minPositive == q.minPositive;
    };
    return a.xs == b.xs && a.ys == b.ys && a.first == b.first && a.last == b.last && a.zero == b.zero
        && a.reduce == b.reduce && sameAxis(a.mapping.x, b.mapping.x) && sameAxis(a.mapping.y, b.mapping.y);
}

// Runs on pool threads as well as the panel's own, so it must touch nothing but the plan and the
// given polygon. Four points are reserved per pixel column, with two columns to spare: a width of
// 500 reserves 2008.
void reduceTrace(const TracePlan& plan, int plotWidth, QPolygon& points)
{
    points.reserve(4 * (plotWidth + 2));
    reducePoints(*plan.xs, *plan.ys, plan.first, plan.last, plan.mapping, points);
}

// Traces shorter than this are reduced where they are drawn: handing them out costs more.
constexpr int kSamplesReducedAhead = 1 << 16;

} // namespace

// Fills the points and, where error bars are planned, one offset per point. Empty offset lists
// mean no bars, and zero is set even when there is nothing to draw.
void GroupView::convertTraceToPointArray(Trace* trace, QPolygon& points, QList<int>& upOffsets,
                                         QList<int>& downOffsets, int& zero)
{
    points.clear();
    upOffsets.clear();
    downOffsets.clear();
    TracePlan plan;
    const bool drawable = planTrace(*this, trace, plan);
    zero = plan.zero;
    if (!drawable)
        return;
    if (plan.reduce) {
        // The offset lists stay empty here, since a plan with error bars is not reduced.
        reduceTrace(plan, plotRect.width(), points);
        return;
    }
    // The sample index behind each point. NaN samples yield no point, so without these indices the
    // errors would slip against the points.
    QList<int>& kept = traceScratch.kept;
    mapPoints(*plan.xs, *plan.ys, plan.first, plan.last, plan.mapping, points, kept);
    const PlotGeometry& g = plan.g;
    // Data units per pixel row. A range of 0 to 10 over rows 100 to 200 gives 0.1, so an error of
    // 0.5 becomes 5 pixels.
    const double yPerPixel = (g.yMax - g.yMin) / (g.plot.bottom() - g.plot.top());
    if (plan.plus)
        errorOffsets(*plan.plus, kept, yPerPixel, upOffsets);
    if (plan.minus)
        errorOffsets(*plan.minus, kept, yPerPixel, downOffsets);
}

// Traces reduced on the threads of the global pool while the panel draws those before them.
// Each trace is taken by one thread (the panel's own when it needs it first); an abandoned
// batch hands out nothing more, and is let go only once no thread works on it.
struct ReductionBatch {
    // A trace goes from Waiting to Taken to Done, or from Waiting to Dropped. Leaving Waiting is
    // an atomic exchange, so just one thread wins it.
    enum : int { Waiting, Taken, Done, Dropped };
    std::vector<TracePlan> plans;
    std::vector<const Trace*> traces;
    // Entry i is written by the thread that took trace i, and may be read by others only once its
    // state is Done.
    std::vector<QPolygon> points;
    // A plain array, because atomics can be neither copied nor moved as a vector's growth would
    // require.
    std::unique_ptr<std::atomic<int>[]> state;
    int width = 0;
    int busy = 0; // pool threads inside work(), under mutex
    std::mutex mutex;
    std::condition_variable changed;

    // Reduces trace i when no other thread has taken it.
    bool take(int i)
    {
        // Fails for a trace that is taken, done or dropped; the caller then has no right to touch
        // its points.
        int expected = Waiting;
        if (!state[size_t(i)].compare_exchange_strong(expected, Taken))
            return false;
        reduceTrace(plans[size_t(i)], width, points[size_t(i)]);
        {
            // Done is stored under the mutex so that a waiter cannot test the state, miss this
            // change and then sleep through the notification.
            const std::lock_guard<std::mutex> lock(mutex);
            state[size_t(i)] = Done;
        }
        changed.notify_all();
        return true;
    }

    // The body of a pool task: it tries the traces in turn and skips those already taken. With
    // three plans the order is 1, 2, 0. The busy count around the loop is what drop() waits on.
    void work()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++busy;
        }
        // The panel takes the first trace itself, at once: the others are taken first.
        for (size_t i = 1; i <= plans.size(); ++i)
            take(int(i % plans.size()));
        {
            const std::lock_guard<std::mutex> lock(mutex);
            --busy;
        }
        changed.notify_all();
    }

    // Trace i's points, reduced here when no pool thread has started on them.
    void wait(int i)
    {
        // Doing the work here avoids waiting for a task that may still be queued behind others in
        // the pool.
        if (take(i))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        // Another thread has the trace, so its Done will come. A dropped trace would never become
        // Done: wait() must not be called after drop().
        changed.wait(lock, [&] { return state[size_t(i)] == Done; });
    }

    // First closes the traces nobody has started, then waits for the threads still inside work().
    // A task that the pool starts later finds nothing Waiting and reads no column data, so the
    // columns may change or go once this returns.
    void drop()
    {
        for (size_t i = 0; i < plans.size(); ++i) {
            int expected = Waiting;
            state[i].compare_exchange_strong(expected, Dropped);
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return busy == 0; });
    }
};

// Plans the episodes from index from onwards and hands the long ones to the pool. Returns the
// index of the first episode not looked at, where the next batch can begin.
int GroupView::reduceEpisodesAhead(int from, int lastEpisode)
{
    // The scratch data holds one batch, so the previous one must be finished with before its place
    // is reused.
    dropReducedAhead();
    GraphView* view = graphView;
    // Bounds the episodes looked at, and so the point arrays held at once: 8 threads give 16.
    // Skipped episodes do not count, hidden or short ones do.
    const int batchSize = 2 * std::max(1, QThread::idealThreadCount());
    std::vector<TracePlan> plans;
    std::vector<const Trace*> traces;
    int until = from;
    int looked = 0;
    for (; until <= lastEpisode - 1 && until < group->traces.size() && looked < batchSize; ++until) {
        if (view->skipEpisodeAtIndex(until, false))
            continue;
        ++looked;
        Trace* trace = group->traces.at(until);
        if (!trace || !trace->xColumn || !trace->yColumn || trace->hidden)
            continue;
        // Short traces are left before any planning: a graph may hold thousands.
        const Variable* ys = numericData(trace->yColumn);
        if (!ys || ys->size() <= unsigned(kSamplesReducedAhead))
            continue;
        TracePlan plan;
        // A long column may show just a short stretch when zoomed in, so the planned index range
        // is tested as well as the column's size.
        if (planTrace(*this, trace, plan) && plan.reduce && plan.last - plan.first >= kSamplesReducedAhead) {
            plans.push_back(plan);
            traces.push_back(trace);
        }
    }
    // Recorded even when no trace qualified, so that episodesReducedAhead() can tell that this
    // stretch was already examined.
    traceScratch.aheadFrom = from;
    traceScratch.aheadUntil = until;
    const int count = int(plans.size());
    if (count == 0)
        return until;
    // Shared by the scratch data and the pool tasks, so a task that starts late still finds the
    // batch alive.
    auto batch = std::make_shared<ReductionBatch>();
    batch->plans = std::move(plans);
    batch->traces = std::move(traces);
    batch->points.resize(size_t(count));
    batch->state.reset(new std::atomic<int>[size_t(count)]);
    // The states must be set before the first task starts, as the tasks decide by them what to
    // take.
    for (int i = 0; i < count; ++i)
        batch->state[size_t(i)] = ReductionBatch::Waiting;
    batch->width = plotRect.width();
    QThreadPool* pool = QThreadPool::globalInstance();
    // One trace is left for the panel's own thread, so a batch of one starts no task and is
    // reduced in wait().
    const int helpers = std::min(count - 1, pool->maxThreadCount());
    for (int t = 0; t < helpers; ++t)
        pool->start([batch] { batch->work(); });
    traceScratch.reducedAhead = std::move(batch);
    return until;
}

// The end of the stretch that was examined starting at exactly this index, or -1 when the last
// call began elsewhere or its batch was dropped.
int GroupView::episodesReducedAhead(int from) const
{
    return traceScratch.aheadFrom == from ? traceScratch.aheadUntil : -1;
}

void GroupView::dropReducedAhead()
{
    // The pointer is moved out before the batch is dropped, so drawTrace() cannot find a dropped
    // batch and wait on it. Blocks until the pool threads have left the batch.
    traceScratch.aheadFrom = traceScratch.aheadUntil = -1;
    if (const std::shared_ptr<ReductionBatch> batch = std::move(traceScratch.reducedAhead))
        batch->drop();
}

// Converts the samples between from and to, but places them by the displayed ranges, so a newly
// added stretch lands where a full drawing would put it. Reduces whatever the axes or the trace's
// symbols, and makes no error offsets.
void GroupView::fastConvertTraceToPointArray(Trace* trace, QPolygon& points, double from, double to)
{
    points.clear();
    const Variable* xs = trace ? numericData(trace->xColumn) : nullptr;
    const Variable* ys = trace ? numericData(trace->yColumn) : nullptr;
    if (!xs || !ys || xs->size() == 0 || ys->size() == 0)
        return;
    const PlotGeometry g = geometryOf(*this);
    PixelMapping mapping;
    if (!makeMapping(g, g.xLog, g.yLog, mapping))
        return;
    const int n = int(std::min(xs->size(), ys->size()));
    int first = 0;
    int last = 0;
    trace->xAxisRangeToColumnIndex(from, to, first, last);
    // One sample more on either side joins the stretch to its neighbours.
    if (first > 0)
        --first;
    if (last < n - 1)
        ++last;
    points.reserve(4 * (plotRect.width() + 2));
    reducePoints(*xs, *ys, first, last, mapping, points);
}

// in and out must be different polygons, because out is cleared before in is read.
void GroupView::clipPointArrayForLineDrawing(const QPolygon& in, QPolygon& out) const
{
    clipPolyline(in, plotRect, [this](QPoint inside, QPoint outside, QPoint& result) {
        calculateIntersect(inside, outside, result);
    }, out);
}

void GroupView::clipPointArrayForHistogramDrawing(QPolygon& points) const
{
    // Only rows are held to the plot; columns and the number of points stay, so the bar edges
    // worked out from neighbouring points do not move.
    clampRows(points, plotRect.top(), plotRect.bottom());
}

void GroupView::clipPointArrayForSymbolDrawing(QPolygon& points) const
{
    // Removes points, after which the indices no longer match the error offsets: give it a copy.
    keepInside(points, plotRect);
}

void GroupView::convertToDashedLine(QPolygon& points, double thickness, int style)
{
    const OutputState& out = outputState();
    // Dashes far outside the plot are dropped; the painter clips the rest.
    const QRect keep = plotRect.adjusted(-kPixelLimit / 100, -kPixelLimit / 100, kPixelLimit / 100, kPixelLimit / 100);
    // The result is built in the shared work polygon and swapped in, so points must not be that
    // polygon itself. Afterwards points holds pairs of ends, no longer a connected line.
    QPolygon& segments = traceScratch.work;
    dashedSegments(points, dashPattern(style, thickness, out.outputScale), keep, out.recordingPict, segments);
    points.swap(segments);
}

// Draws the line first, then histogram bars, error bars and symbols, so later parts cover earlier
// ones. The points come from the batch when it holds this trace under an unchanged plan, otherwise
// they are converted here.
void GroupView::drawTrace(Trace* trace)
{
    if (!trace || !trace->xColumn || !trace->yColumn || trace->hidden || !painter)
        return;
    TraceScratch& scratch = traceScratch;
    int zero = 0;
    ReductionBatch* batch = scratch.reducedAhead.get();
    size_t i = 0;
    while (batch && i < batch->traces.size() && batch->traces[i] != trace)
        ++i;
    // What the batch was given must still hold: the panel may have been laid out since.
    TracePlan now;
    if (batch && i < batch->traces.size() && planTrace(*this, trace, now) && samePlan(now, batch->plans[i])) {
        batch->wait(int(i));
        // Swapped, not copied; the batch is left with the old buffer, which nobody reads.
        scratch.points.swap(batch->points[i]);
        // Batch traces have no error bars. Offsets left from the trace before could happen to
        // match in number and be drawn.
        scratch.upOffsets.clear();
        scratch.downOffsets.clear();
        zero = batch->plans[i].zero;
        batch->traces[i] = nullptr; // taken once
    } else {
        convertTraceToPointArray(trace, scratch.points, scratch.upOffsets, scratch.downOffsets, zero);
    }
    const QPolygon& points = scratch.points;
    const OutputState& out = outputState();
    const double s = out.outputScale;
    const int n = int(points.size());

    startOfDrawingGroup();
    painter->save();

    if (lineShown(*trace) && n >= 2) {
        QPen pen(trace->color, scaled(trace->lineThickness, s));
        pen.setStyle(penStyleOf(trace->lineDash));
        // A copy to clip, shift and cut into dashes; the bars and symbols below still need the
        // unaltered points.
        QPolygon line = points;
        if (out.vectorOutput) {
            clipPointArrayForLineDrawing(points, scratch.work);
            line = scratch.work;
        }
        // Half the width beyond one pixel, by which the line is moved up and left: a width of 5
        // gives 2, a width of 3 gives 1, and 2 or less gives no shift.
        const int f = roundToInt(std::min(trace->lineThickness * s, double(kPixelLimit)) - 1) / 2;
        if (f > 0)
            line.translate(-f, -f);
        // Solid lines and SVG output go out as one polyline, SVG with the dash style left in the
        // pen. Other dashed lines are cut into segments here.
        if (trace->lineDash == 1 || out.writingSvg) {
            painter->setPen(pen);
            // The raster engine fills a wide polyline as one path, in time that grows with its
            // length times its height: a page-sized output of a long trace takes seconds. Opaque
            // segments with square caps cover the same pixels.
            const bool asSegments = out.drawingForOutput && pen.width() > 1 && pen.color().alpha() == 255
                && painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
            // Segments overlap where they meet, which would show in a translucent colour; hence
            // the test for full opacity.
            if (asSegments)
                wideLines::drawAsSegments(*painter, line);
            else
                painter->drawPolyline(line);
        } else if (line.size() >= 2) {
            // The dashes are the segments: each is drawn solid.
            convertToDashedLine(line, trace->lineThickness, trace->lineDash);
            // The dashes are already cut, and a dashed pen would break them up again.
            pen.setStyle(Qt::SolidLine);
            painter->setPen(pen);
            if (!line.isEmpty())
                painter->drawLines(line.constData(), int(line.size() / 2));
        }
    }

    if (trace->showHistogram && n >= 2) {
        QPolygon bars = points;
        if (out.vectorOutput)
            clipPointArrayForHistogramDrawing(bars);
        const QColor paper = graphPreferences().graphPaperColor;
        const int width = scaled(trace->lineThickness, s);
        const int T = plotRect.top();
        const int B = plotRect.bottom();
        if (trace->histogramStyle == 3) {
            painter->setPen(QPen(trace->color, width, Qt::SolidLine));
            painter->setBrush(QBrush(paper, Qt::SolidPattern));
            // Style 3 draws a staircase without walls between bars. With zero at 200 and rows 150
            // and 120, the verticals run 200 to 150, 150 to 120 and, after the last bar, 120 back
            // to 200.
            int previous = zero;
            for (int k = 0; k < n; ++k) {
                int left = 0;
                int right = 0;
                histogramEdges(bars, k, left, right);
                const int y = bars.at(k).y();
                painter->drawLine(left, previous, left, y);
                painter->drawLine(left, y, right, y);
                if (k == n - 1)
                    painter->drawLine(right, y, right, zero);
                previous = y;
            }
        } else {
            painter->setPen(QPen(trace->color, width, Qt::SolidLine));
            if (trace->histogramStyle == 1)
                painter->setBrush(QBrush(trace->color, Qt::SolidPattern));
            else if (trace->histogramStyle == 2)
                painter->setBrush(QBrush(paper, Qt::SolidPattern));
            // A gap over 100 % would turn the bar inside out: no bar.
            const bool drawable = trace->histogramGap <= 100;
            // The gap is a percentage of the bar's width, half taken from either side, hence 200.
            // A gap of 20 on a bar 50 wide takes 5 from each side and leaves 40.
            const double gap = trace->histogramGap / 200.0;
            for (int k = 0; k < n && drawable; ++k) {
                int left = 0;
                int right = 0;
                histogramEdges(bars, k, left, right);
                // The edges come in the order of the points, so they are reversed where X runs
                // leftward.
                if (left > right)
                    std::swap(left, right);
                if (gap > 0) {
                    const int d = roundToInt((right - left) * gap);
                    left += d;
                    right -= d;
                }
                const int y = bars.at(k).y();
                int top = std::min(y, zero);
                int bottom = std::max(y, zero);
                // The points' rows were clamped above, so only the zero row can lie outside, and
                // then beyond one edge only; the else is enough.
                if (out.vectorOutput) {
                    if (top < T)
                        top = T;
                    else if (bottom > B)
                        bottom = B;
                }
                // Columns left ... right - 1, at least one.
                const int last = std::max(left, right - 1);
                // An outlined rectangle covers one pixel more than its size. Edges 10 and 20 give
                // last = 19 and a width of 9, covering columns 10 to 19, so the next bar can start
                // at 20.
                painter->drawRect(QRect(left, top, last - left, bottom - top));
            }
        }
    }

    // A list counts only when it has one offset for each point; the reduced path leaves both
    // empty.
    const bool upComplete = scratch.upOffsets.size() == n;
    const bool downComplete = scratch.downOffsets.size() == n;
    if (trace->showErrorBars && n >= 1 && (upComplete || downComplete)) {
        const bool up = trace->showPositiveErrorBar && upComplete;
        // Without separate negative errors the positive ones serve for both directions, giving a
        // symmetric bar.
        const bool down = trace->showNegativeErrorBar && (downComplete || upComplete);
        const QList<int>& downList = downComplete ? scratch.downOffsets : scratch.upOffsets;
        painter->setPen(QPen(trace->color, scaled(trace->lineThickness, s), Qt::SolidLine));
        const int c = std::max(0, scaled(trace->errorBarCapWidth, s));
        // Thinning remembers earlier points, so it must see them in order. The symbols below start
        // afresh with the same settings, and fall on the same points unless clipping removed some.
        Thinning thinning(trace->skipSymbols, trace->skipByPixels, trace->skipDistance);
        for (int k = 0; k < n; ++k) {
            const QPoint p = points.at(k);
            if (!thinning.take(p))
                continue;
            // Rows grow downward, so sign -1 draws the upper bar: an offset of 10 at row 200 ends
            // at 190. The kNoBar test must come first, as negating that value would overflow.
            const auto bar = [&](int offset, int sign) {
                if (offset == kNoBar)
                    return;
                const int end = p.y() + sign * offset;
                painter->drawLine(p.x(), p.y(), p.x(), end);
                painter->drawLine(p.x() - c, end, p.x() + c, end);
            };
            if (up)
                bar(scratch.upOffsets.at(k), -1);
            if (down)
                bar(downList.at(k), 1);
        }
    }

    if (trace->showSymbols && trace->symbolCode != 0 && n >= 1) {
        QPolygon symbols = points;
        if (out.vectorOutput)
            clipPointArrayForSymbolDrawing(symbols);
        // At least one pixel wide, however small the output scale.
        const QPen outline(trace->color, std::max(1, scaled(1, s)));
        const int size = std::clamp(trace->symbolSize, 0, kPixelLimit);
        Thinning thinning(trace->skipSymbols, trace->skipByPixels, trace->skipDistance);
        for (const QPoint& p : std::as_const(symbols))
            if (thinning.take(p))
                drawSymbol(painter, outline, trace->symbolCode, size, trace->color, s, p.x(), p.y());
    }

    painter->restore();
    endOfDrawingGroup();
}

// Draws just the line of one stretch, solid whatever the trace's dash style, without histogram,
// error bars or symbols.
void GroupView::fastDrawTrace(Trace* trace, double from, double to)
{
    if (!trace || !trace->xColumn || !trace->yColumn || !painter || trace->hidden)
        return;
    QPolygon& points = traceScratch.points;
    fastConvertTraceToPointArray(trace, points, from, to);
    // The point count is tested first, so that a trace with nothing to draw leaves the painter's
    // state alone. The restore() below undoes what saveAndClipToPlot() saved.
    if (points.size() < 2 || !saveAndClipToPlot())
        return;
    painter->setPen(QPen(trace->color, scaled(trace->lineThickness, outputState().outputScale), Qt::SolidLine));
    painter->drawPolyline(points);
    painter->restore();
}

void GroupView::fastDrawTrace(Trace* trace)
{
    fastDrawTrace(trace, graphView->xDisplayMin, graphView->xDisplayMax);
}
