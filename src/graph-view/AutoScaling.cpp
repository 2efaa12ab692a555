// The shown ranges chosen from the data: the shared X range from every X column, each
// panel's Y range from its group's traces, with padding and rounding; the whole-axis
// shifts and scalings of X, and the scroll commands.

#include "data/Column.h"
#include "data/Group.h"
#include "data/NumberHelpers.h"
#include "data/Rounding.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/VariableElements.h"
#include "data/XColumn.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewEnvironment.h"

#include "data/GraphDocument.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// The range of a constant series: 0 ... 1.1 v, 1.1 v ... 0, or -1 ... 1 around 0.
void widenConstantRange(double& lo, double& hi)
{
    // Callers come here only when lo equals hi, so one test covers both bounds. A constant 5 gives
    // 0 ... 5.5 and a constant -2 gives -2.2 ... 0, so the series never lies on the axis edge and
    // zero stays in view.
    if (lo == 0.0) {
        lo = -1.0;
        hi = 1.0;
    } else if (lo > 0.0) {
        hi = hi * 1.1;
        lo = 0.0;
    } else {
        lo = lo * 1.1;
        hi = 0.0;
    }
}

// The column's cached range and smallest positive value; false when it has no finite range.
bool columnRange(Column* column, double& lo, double& hi, double& minPositive)
{
    // The three outputs are written only on success. After a false return the caller's variables
    // still hold what they held before, and the callers skip the column.
    if (!column)
        return false;
    double a = 0.0;
    double b = 0.0;
    if (!column->getMinMax(a, b) || !finite(a, b))
        return false;
    double p = 0.0;
    // The array's marker of "no positive element" counts as none.
    if (!column->getMinPositive(p) || !std::isfinite(p) || p >= variableElements::noPositiveElement)
        p = 0.0;
    lo = a;
    hi = b;
    minPositive = p;
    return true;
}

// The union of the ranges read: the first gives the start, the others widen it.
struct RangeUnion {
    bool empty = true;
    double lo = 0.0;
    double hi = 0.0;
    double minPositive = 0.0;

    void add(double a, double b, double positive)
    {
        if (empty) {
            lo = a;
            hi = b;
            minPositive = positive;
            empty = false;
            return;
        }
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        // A minPositive of 0 stands for "none yet", so it must not win as the smaller number.
        // Adding 0, 3, 0.5 and 0 in turn leaves 0.5.
        if (positive > 0.0 && (minPositive <= 0.0 || positive < minPositive))
            minPositive = positive;
    }
};

// A step of w / 25, a page with Shift, to the data's end (left) or start with Command.
void scrollX(GraphView& view, bool left)
{
    // A step is a fixed amount added to both bounds, which could carry the lower bound of a log
    // axis to zero or below.
    if (view.xLogAxis) {
        viewEnvironment().beep();
        return;
    }
    const double w = view.xDisplayMax - view.xDisplayMin;
    // The distance that puts the far display edge exactly on the data's end. With 0 ... 10 shown
    // of data 0 ... 100, scrolling left moves by 0.4, with Shift by 10, and with Command by 90,
    // which shows 90 ... 100. Shift wins when both keys are down.
    const double toData = left ? view.xDataMax - view.xDisplayMax : view.xDisplayMin - view.xDataMin;
    double step = view.shiftDown ? w : view.commandDown ? toData : w / 25.0;
    if (!std::isfinite(step))
        return;
    if (!left)
        step = -step;
    view.xDisplayMin += step;
    view.xDisplayMax += step;
    view.fullRedraw();
}

void scrollY(GraphView& view, bool up)
{
    if (view.yLogAxis) {
        viewEnvironment().beep();
        return;
    }
    if (GroupView* front = view.frontGroupView)
        up ? front->scrollUp() : front->scrollDown();
}

// The panel's Y range (autoScaleGroupYAxis without its drawing-step note).
void scaleGroupYAxis(GraphView& view, GroupView* panel)
{
    if (!panel)
        return;
    const double oldBottom = panel->yDisplayMin;
    const double oldTop = panel->yDisplayMax;

    // With autoScaleY off, the data range found earlier is kept and just the padding, rounding and
    // margins below are worked out again.
    if (view.autoScaleY) {
        RangeUnion range;
        const QList<Trace*> traces = panel->group ? panel->group->traces : QList<Trace*>();
        // The mask is indexed by a trace's place in the group. Taking the smaller of the two
        // counts keeps at(i) within the list, and traces beyond it count as unmasked.
        const qsizetype maskBound = std::min(qsizetype(view.episodeCount), view.episodesMasked.size());
        for (qsizetype i = 0; i < traces.size(); ++i) {
            Trace* trace = traces.at(i);
            if (!trace || (i < maskBound && view.episodesMasked.at(i)))
                continue;
            double a = 0.0;
            double b = 0.0;
            double positive = 0.0;
            if (!columnRange(trace->yColumn, a, b, positive))
                continue;
            // e becomes the largest value found in either error column and widens both ends alike.
            // Data 2 ... 8 with error maxima 1 and 1.5 gives 0.5 ... 9.5. The smallest positive
            // value is passed on without the error.
            double e = -1.0;
            bool hasError = false;
            for (Column* error : {trace->positiveErrorColumn, trace->negativeErrorColumn}) {
                double emin = 0.0;
                double emax = 0.0;
                double epos = 0.0;
                if (columnRange(error, emin, emax, epos)) {
                    e = hasError ? std::max(e, emax) : emax;
                    hasError = true;
                }
            }
            if (hasError) {
                a -= e;
                b += e;
            }
            range.add(a, b, positive);
        }
        // No trace read leaves all three 0.
        panel->yDataMin = range.lo;
        panel->yDataMax = range.hi;
        panel->yDataMinPositive = range.minPositive;
    }

    double lo = panel->yDataMin;
    double hi = panel->yDataMax;
    const double p = panel->yDataMinPositive;
    if (!finite(lo, hi))
        return;
    const double r = hi - lo;
    double bottom = lo;
    double top = hi;
    if (r == 0.0) {
        widenConstantRange(bottom, top);
    } else {
        // A tenth of the range is added before rounding. If the rounded top still falls below the
        // largest value, a second rounding with another last argument replaces it. Padding that
        // would carry the top of wholly non-positive data above zero stops at 0.
        double t = roundDouble(hi + r / 10.0, r, 2, 0);
        if (t < hi)
            t = roundDouble(hi + r / 10.0, r, 2, 1);
        top = hi <= 0.0 && t > 0.0 ? 0.0 : t;
        // On a log axis the bottom stays at the data's minimum: for data 1 ... 1000 the linear
        // padding would aim at -98.9, which a logarithm cannot show.
        if (!view.yLogAxis) {
            double b = roundDouble(lo - r / 10.0, r, 2, 0);
            if (b > lo)
                b = roundDouble(lo - r / 10.0, r, 2, -1);
            bottom = lo >= 0.0 && b < 0.0 ? 0.0 : b;
        }
    }

    if (view.fixedXWidth) {
        // The number of lines of xWidth that the data fill, rounded to nearest. A range of 100 at
        // width 40 gives 2.5 + 0.999 = 3.499, hence 3 lines; without the 0.001 it would be 4. A
        // width of 0 cannot divide and counts as 4 lines.
        const int lines = view.xWidth == 0.0 ? 4 : roundToInt((view.xDataMax - view.xDataMin) / view.xWidth + 1.0 - 0.001);
        // At least 1, so that count - 1 below cannot turn negative when there are no episodes.
        const double count = std::max(1.0, double(lines) * double(view.episodeCount));
        // A positive raster makes room below the data. Relative, it acts as a percentage divisor:
        // 50 on 0 ... 10 lowers the bottom by 20. Absolute, it is taken once for each line after
        // the first: 5 with a count of 3 lowers the bottom by 10.
        const double g = panel->raster;
        if (panel->rasterRelative) {
            // A relative raster of 0 adds no margin.
            if (g > 0.0)
                bottom = bottom + (top - bottom) * -100.0 / g;
            else if (g < 0.0)
                top = top + (top - bottom) * 100.0 / g;
        } else if (g > 0.0) {
            bottom = bottom - g * (count - 1.0);
        } else {
            top = top + g * (count - 1.0);
        }
    }

    if (view.yLogAxis) {
        if (top <= 0.0)
            top = 100.0;
        // Half the smallest positive value keeps that value above the axis edge: 0.2 gives a
        // bottom of 0.1. With no positive value known, 0.001 stands in.
        if (bottom <= 0.0) {
            bottom = 0.5 * p;
            if (bottom <= 0.0)
                bottom = 0.001;
        }
    } else if (!view.autoScaleY
               && relativeChange(top - bottom, oldTop - oldBottom) + relativeChange(top - bottom, oldTop - bottom) <= 0.001) {
        // Without a new data pass, a nearly equal range is left alone. The width is compared with
        // the old width and with the distance from the new bottom to the old top, so a shift at
        // equal width is noticed too.
        return;
    }

    if (!finite(bottom, top) || !(top > bottom))
        return;
    // Both bounds are stored before the panel is told, and a range that is not finite or not
    // rising never gets this far, so the old one stays.
    panel->yDisplayMin = bottom;
    panel->yDisplayMax = top;
    panel->yAxisDisplayRangeChanged();
}

} // namespace

void GraphView::autoScale(bool scaleX, bool scaleY)
{
    noteDrawingHook("autoScale");
    // X goes first because the panels read xDataMin and xDataMax for their line count when the X
    // width is fixed.
    if (scaleX)
        autoScaleGraphXAxis();
    if (scaleY) {
        if (document)
            for (Trace* trace : std::as_const(document->traces))
                autoScaleTraceYAxis(trace);
        for (GroupView* panel : std::as_const(groupViews))
            scaleGroupYAxis(*this, panel);
    }
    // The flags are cleared only after the work, since the scaling methods read them to decide
    // whether to search the data.
    if (scaleX)
        autoScaleX = false;
    if (scaleY)
        autoScaleY = false;
    // The margins and the X-axis strip are measured on the labels of the ranges: a layout
    // taken before this auto-scale no longer fits them.
    if (scaleX || scaleY)
        layoutPending = true;
}

void GraphView::autoScaleGraphXAxis()
{
    const double oldMin = xDisplayMin;
    const double oldMax = xDisplayMax;
    double lo = xDataMin;
    double hi = xDataMax;
    double d = document ? document->sampleInterval : 0.0;
    // The length of the longest column with a usable range. It stays 0 when no data are read,
    // which selects the 5 percent padding below.
    qint64 n = 0;

    if (autoScaleX && document && !document->xColumns.isEmpty()) {
        RangeUnion range;
        for (XColumn* column : std::as_const(document->xColumns)) {
            double a = 0.0;
            double b = 0.0;
            double positive = 0.0;
            if (!columnRange(column, a, b, positive))
                continue;
            range.add(a, b, positive);
            if (column->dataArray)
                n = std::max<qint64>(n, column->dataArray->size());
        }
        // If no column had a finite range, the previous data range stays and is padded again.
        if (!range.empty) {
            xDataMin = lo = range.lo;
            xDataMax = hi = range.hi;
            xDataMinPositive = range.minPositive;
        }
        document->updateXSummary();
        d = document->sampleInterval;
    }
    const double p = xDataMinPositive;

    if (xLogAxis) {
        if (hi <= 0.0)
            hi = 100.0;
        // With no positive value known, p is 0, lo becomes 0, and the test below leaves the shown
        // range as it is.
        if (lo <= 0.0)
            lo = p * 0.5;
        // A log axis needs 0 < lo < hi; otherwise the range shown stays.
        if (!(lo > 0.0 && lo < hi) || !finite(lo, hi))
            return;
    } else {
        if (!finite(lo, hi))
            return;
        if (lo == hi) {
            widenConstantRange(lo, hi);
        } else {
            // Decided here on the data's own bounds, because the padding below overwrites lo and
            // hi.
            const bool startAtZero = 2.0 * d > std::fabs(lo) / std::fabs(hi) && lo > 0.0;
            // Short columns get 5 percent, longer ones the mean distance between elements; at 21
            // elements both are one twentieth. The small-count branch also keeps n - 1 from being
            // zero. The lower padding uses the hi already widened, so 0 ... 100 becomes -5.25 ...
            // 105.
            if (n < 21) {
                hi = hi + (hi - lo) * 0.05;
                lo = lo - (hi - lo) * 0.05;
            } else {
                hi = hi + (hi - lo) / double(n - 1);
                lo = lo - (hi - lo) / double(n - 1);
            }
            if (startAtZero)
                lo = 0.0;
        }
        if (!fixedXWidth && !autoScaleX
            && relativeChange(hi - lo, oldMax - oldMin) + relativeChange(hi - lo, oldMax - lo) <= 0.001)
            return;
        // A lower bound under 1 percent of the upper one snaps to zero: 201 elements over 0 ...
        // 100 give -0.5025 ... 100.5, shown as 0 ... 100.5.
        if (hi != 0.0 && std::fabs(lo) / std::fabs(hi) < 0.01)
            lo = 0.0;
    }

    // A fixed width takes the place of the padded upper bound; lo alone then decides where the
    // view begins.
    const double newMax = fixedXWidth && xWidth > 0.0 ? lo + xWidth : hi;
    if (!finite(lo, newMax) || !(newMax > lo))
        return;
    xDisplayMin = lo;
    xDisplayMax = newMax;
    xAxisDisplayRangeChanged();
}

void GraphView::autoScaleTraceYAxis(Trace* trace)
{
    // The values read here are discarded and the view's own fields stay as they are; the panels
    // form their ranges in scaleGroupYAxis.
    if (!autoScaleY || !trace)
        return;
    for (Column* column : {trace->yColumn, trace->positiveErrorColumn, trace->negativeErrorColumn}) {
        if (!column)
            continue;
        double a = 0.0;
        double b = 0.0;
        column->getMinMax(a, b);
        column->getMinPositive(a);
    }
}

void GraphView::autoScaleGroupYAxis(GroupView* panel)
{
    noteDrawingHook("autoScaleGroupYAxis");
    scaleGroupYAxis(*this, panel);
}

void GraphView::multiplyXAxisBy(double factor)
{
    if (factor == 1.0)
        return;
    if (factor == 0.0 || !std::isfinite(factor)) {
        // Nothing sensible to scale by: the next drawing takes the range from the data.
        autoScaleX = true;
        return;
    }
    xDataMin *= factor;
    xDataMax *= factor;
    xDataMinPositive *= factor;
    xDisplayMin *= factor;
    xDisplayMax *= factor;
    // A negative factor reverses the order: 2 ... 10 times -1 is -2 ... -10, swapped to -10 ...
    // -2. The old smallest positive value has turned negative, so none is known.
    if (factor < 0.0) {
        std::swap(xDataMin, xDataMax);
        std::swap(xDisplayMin, xDisplayMax);
        xDataMinPositive = 0.0;
    }
    if (document)
        document->sampleInterval *= factor;
    xAxisDisplayRangeChanged();
}

void GraphView::offsetXAxisBy(double offset)
{
    if (offset == 0.0 || !std::isfinite(offset))
        return;
    xDataMin += offset;
    xDataMax += offset;
    xDisplayMin += offset;
    xDisplayMax += offset;
    // The new smallest positive value cannot be had from the old one: -3 and 1 moved by 5 become 2
    // and 6, while 1 + 5 would give 6. Zero marks it as unknown until the columns are read again.
    xDataMinPositive = 0.0;
    xAxisDisplayRangeChanged();
}

// Left names the way the curve moves: the shown bounds rise.
void GraphView::scrollLeft()
{
    scrollX(*this, true);
}

void GraphView::scrollRight()
{
    scrollX(*this, false);
}

void GraphView::scrollUp()
{
    scrollY(*this, true);
}

void GraphView::scrollDown()
{
    scrollY(*this, false);
}
