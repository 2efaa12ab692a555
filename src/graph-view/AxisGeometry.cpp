/*
 * Turns ranges, sizes and texts into pixel positions, font sizes and label pieces, working from
 * its arguments alone and keeping no state between calls. For ticks, axisTicks first obtains the
 * intervals from the units, and tickCandidates then maps an interval and a range to rounded
 * positions, some of which may lie off the axis. Panel layout settles the font sizes first,
 * because the margins and then the plot height follow from them. Scale bars are placed in a fixed
 * order, since one bar can take its position from the other.
 */
#include "graph-view/AxisGeometry.h"

#include "data/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares with the nearest multiple. The tolerance, in the units of value, absorbs floating-point
// error: 3 * 0.1 is slightly more than 0.3 and still counts. An interval of zero makes nothing
// major.
bool isMultiple(double value, double interval)
{
    if (!(interval > 0.0) || !std::isfinite(interval))
        return false;
    const double q = std::floor(value / interval + 0.5);
    return std::fabs(q * interval - value) < 0.0001;
}

// Works on a copy with the power set to 1 and the suffix removed, so that callers can place those
// two pieces themselves.
QString prefixAndUnit(const SIUnits& units)
{
    SIUnits bare = units;
    bare.power = 1;
    bare.suffix.clear();
    return bare.convertToString(false);
}

bool hasRaisedPower(const SIUnits& units)
{
    return !units.unit.isEmpty() && units.power != 0 && units.power != 1;
}

} // namespace

QList<TickCandidate> tickCandidates(const TickRequest& request)
{
    QList<TickCandidate> out;
    const double S = request.start;
    const double D = request.end;
    if (!std::isfinite(S) || !std::isfinite(D) || !(D > S))
        return out;
    const double n = request.pixels;

    if (request.logarithmic) {
        if (S <= 0.0)
            return out;
        // Positions are linear in the logarithm, with step in decades per pixel. For 1 ... 1000
        // over 300 pixels step is 0.01, and the value 20 lands at 1.301 / 0.01, pixel 130. The
        // first decade lies at or below the start: 20 begins at 1, so early candidates have
        // negative positions.
        const double logS = std::log10(S);
        const double step = (std::log10(D) - logS) / n;
        double decade = std::pow(10.0, std::floor(logS - 1.00001 + 0.5));
        while (out.size() < kMaximumTickCandidates && std::isfinite(decade) && decade > 0.0) {
            for (int m = 1; m <= 9 && out.size() < kMaximumTickCandidates; ++m) {
                const double v = m * decade;
                out.append({roundToInt((std::log10(v) - logS) / step), m == 1, v});
            }
            decade *= 10.0;
        }
        return out;
    }

    const double i = request.interval;
    if (!(i > 0.0) || !std::isfinite(i))
        return out;
    // The offset starts the list some intervals early. From 10 at interval 2 with offset 4.00001,
    // the index is floor(5 - 4.00001 + 0.5) = 1, so the first value is 2, four intervals before
    // the start.
    const double first = std::isnan(request.first) ? S : request.first;
    // The index stays a double: a range far from zero has indexes beyond 32 bits.
    const double k0 = std::floor(first / i - request.startOffset + 0.5);
    if (!std::isfinite(k0))
        return out;
    out.reserve(kMaximumTickCandidates);
    for (int c = 0; c < kMaximumTickCandidates; ++c) {
        // Each value is multiplied out from its index, so rounding error does not build up along
        // the axis.
        const double v = (k0 + c) * i;
        out.append({roundToInt((v - S) * n / (D - S)), isMultiple(v, request.majorInterval), v});
    }
    return out;
}

bool tooManyTicks(double span, double interval, bool forGrid)
{
    if (!(interval > 0.0) || !std::isfinite(interval))
        return true;
    // The comparisons are negated so that a count that is not a number is also too many.
    const double count = span / interval;
    return forGrid ? !(count <= 100.0) : !(count < 100.0);
}

double usableFactor(double factor)
{
    return std::isfinite(factor) ? factor : 1.0;
}

AxisTicks axisTicks(const SIUnits& units, double min, double max)
{
    AxisTicks ticks{min, max, 1.0, 0.0, 0.0, units};
    // The call works on the copy of the units and on the fields of ticks, so the caller's units
    // and bounds stay as they were.
    ticks.units.autoTick(ticks.lo, ticks.hi, ticks.factor, ticks.major, ticks.minor);
    ticks.factor = usableFactor(ticks.factor);
    return ticks;
}

bool keepManualTicks(bool autoTicks, double minor, double major, double span)
{
    if (autoTicks || minor == 0.0 || major == 0.0 || !std::isfinite(minor) || !std::isfinite(major))
        return false;
    // Written so that a quotient that is not a number keeps them.
    return !(span / minor > 200.0) && !(minor / span < 0.9);
}

UnitText titleWithUnits(const QString& title, const SIUnits& units)
{
    UnitText text;
    if (!hasRaisedPower(units)) {
        text.head = title + units.convertToString(true);
        return text;
    }
    // With a title, the opening bracket goes to the head and the closing one behind the suffix, so
    // the raised power stands inside the brackets. Without a title there are none.
    const bool titled = !title.isEmpty();
    text.head = title + (titled ? QStringLiteral(" (") : QString()) + prefixAndUnit(units);
    text.power = QString::number(units.power);
    text.tail = units.suffix + (titled ? QStringLiteral(")") : QString());
    return text;
}

UnitText valueWithUnits(const QString& value, const SIUnits& units)
{
    UnitText text;
    if (!hasRaisedPower(units)) {
        text.head = value + QLatin1Char(' ') + units.convertToString(false);
        SIUnits::removePadding(text.head);
        return text;
    }
    text.head = value + QLatin1Char(' ') + prefixAndUnit(units);
    text.power = QString::number(units.power);
    text.tail = units.suffix;
    // Only the outer ends are trimmed: the pieces join at the power.
    while (!text.head.isEmpty() && text.head.front().isSpace())
        text.head.remove(0, 1);
    while (!text.tail.isEmpty() && text.tail.back().isSpace())
        text.tail.chop(1);
    return text;
}

int scaledPixels(double v, double scale)
{
    return roundToInt(v * scale);
}

AxisLayout layOutAxes(const AxisLayoutInput& in)
{
    const double s = in.outputScale;
    int titlePt = in.titlePoints;
    int labelPt = in.labelPoints;
    // Output keeps the sizes passed in, so the fonts are not fitted again to the height of the
    // output.
    if (in.autoAdjust && in.drawingForOutput) {
        titlePt = in.keptTitlePoints;
        labelPt = in.keptLabelPoints;
    } else if (in.autoAdjust) {
        int avail = in.height - 30 - (in.hasXAxis ? in.xAxisHeight : 0);
        avail = std::max(avail, 10);
        int k;
        if (in.verticalTitles) {
            // A vertical title runs along the height and shrinks in proportion: 12 points, 200
            // pixels wide with 150 available, gives 9. The product is formed in 64 bits so that it
            // cannot overflow.
            if (in.titleWidth > avail)
                titlePt = std::max(int(qint64(titlePt) * avail / in.titleWidth), 6);
            k = avail / 4 - 2;
        } else {
            k = (avail - 10) / 4 - 2;
            if (titlePt > k)
                titlePt = std::max(k, 6);
        }
        // k can fall to zero or below in a low panel, at 10 available pixels for instance, so 6
        // points is the floor.
        if (labelPt > k)
            labelPt = std::max(k, 6);
    }

    int top;
    int bottom;
    if (in.axesDisplayed) {
        top = scaledPixels(0.6 * labelPt, s);
        bottom = scaledPixels(0.6 * labelPt, s) + scaledPixels(3, s);
    } else {
        top = scaledPixels(1, s);
        bottom = scaledPixels(3, s);
    }
    // A horizontal title replaces the top margin. The larger factor leaves room for a raised
    // power: 12 points at scale 1 take 19 pixels instead of 16.
    if (in.groupTitles && !in.verticalTitles)
        top = scaledPixels(titlePt * (in.unitsWithPower ? 1.6 : 1.3), s);

    int plotTop = top + 8;
    const int left = in.plotLeft + 1;
    int l = in.height - bottom - plotTop - 5 - (in.hasXAxis ? in.xAxisHeight : 0);
    int plotHeight;
    // Too little height moves the plot's top up by what is missing. plotTop + l stays the same, so
    // the X axis keeps its place.
    if (l < 4) {
        plotTop += l - 4;
        l = 4;
        plotHeight = 5;
    } else {
        plotHeight = l + 1;
    }

    AxisLayout out;
    // The plot starts one pixel above the Y axis and is one pixel taller, so both end on the same
    // row, and the X axis begins on the next.
    out.plot = QRect(left, plotTop - 1, in.plotWidth, plotHeight);
    out.yAxis = QRect(1, plotTop, left - 1, l);
    out.xAxis = QRect(left, plotTop + l, in.plotWidth, in.height - (plotTop + l) - 5);
    out.titlePoints = titlePt;
    out.labelPoints = labelPt;
    return out;
}

ScaleBarPlacement placeScaleBars(const ScaleBarInput& in)
{
    ScaleBarPlacement out{in.xRect, in.yRect, {}, {}};
    const int w = in.thickness;
    // The returned rectangles are at least 8 pixels across even for a thin bar, while the labels
    // are placed from the real thickness w.
    const int grip = std::max(w, 8);
    const QRect& plot = in.plot;

    if (in.yShown) {
        const int n = in.yLength;
        int x;
        int y;
        // While the X bar is dragged, the Y bar follows so that the two form a corner. With w = 2,
        // an X bar in columns 100 to 149 puts the Y bar in columns 148 and 149, its last rows on
        // the X bar's first two.
        if (in.locked && in.xShown && in.draggingX) {
            x = in.xRect.right() - w + 1;
            y = in.xRect.top() + w - n;
        } else {
            // An X bar hanging on this one lies to its left, its label below it: room for both.
            const bool carriesX = in.locked && in.xShown;
            const int leftmost = carriesX ? plot.left() + std::max(in.xLength - w, 0) : plot.left();
            const int lowest = carriesX ? plot.bottom() - n - in.fontPixels : plot.bottom() - n;
            // The right and lower limits are applied last, so they win when the plot is too small
            // for both.
            x = std::min(std::max(in.yRect.left(), leftmost), plot.right() - w - in.yLabelWidth);
            y = std::min(std::max(in.yRect.top(), plot.top()), lowest);
        }
        out.yRect = QRect(x, y, grip, n);
        out.yLabel = QPoint(x + w + in.labelGap, y + (n + in.fontPixels) / 2);
    }
    if (in.xShown) {
        const int n = in.xLength;
        int x;
        int y;
        // The reverse case: the X bar ends at the Y bar's right edge and shares its last w rows.
        // It reads out.yRect, so the Y bar must be placed before it.
        if (in.locked && in.yShown && !in.draggingX) {
            x = out.yRect.left() + w - n;
            y = out.yRect.bottom() - w + 1;
        } else {
            x = std::min(std::max(in.xRect.left(), plot.left()), plot.right() - n);
            y = std::min(std::max(in.xRect.top(), plot.top()), plot.bottom() - w - in.fontPixels);
        }
        out.xRect = QRect(x, y, n, grip);
        out.xLabel = QPoint(x + (n - in.xLabelWidth) / 2, y + w + in.fontPixels);
    }
    return out;
}

QList<EventMark> placeEventMarkers(const EventMarkerInput& in)
{
    QList<EventMark> out;
    const int px = in.fontPixels;
    const int q = px / 4;
    for (int k = 0; k < in.positions.size(); ++k) {
        const qint32 position = in.positions.at(k);
        if (position < 0)
            continue;
        const double value = position * in.sampleInterval;
        if (!std::isfinite(value) || value < in.xMin || value > in.xMax)
            continue;
        EventMark mark;
        // The index in the full list is kept, so the printed numbers do not change when earlier
        // events are skipped or out of range.
        mark.index = k;
        mark.column = in.column ? in.column(value) : 0;
        mark.number = QPoint(mark.column - q, in.lineTop - q);
        // Long lists of events step far below the plot, never past the integer range.
        const int noteRow = in.cascade ? roundToInt(double(in.lineTop - q) + double(px + q) * k) : in.lineTop - q;
        // Cascaded notes go down by px + q for each index, 15 pixels for a font of 12. Skipped
        // events leave their row empty.
        mark.note = QPoint(mark.column - q + px, noteRow);
        mark.text = QString::number(k + 1);
        mark.noteText = k < in.notes.size() ? in.notes.at(k) : QString();
        out.append(mark);
    }
    return out;
}

void stepRange(double& min, double& max, bool increase)
{
    // The width is taken before either bound changes. 0 ... 10 grows to -5 ... 15 or shrinks to
    // 2.5 ... 7.5, and a shrink after a growth restores the range, apart from rounding.
    const double w = max - min;
    if (increase) {
        min -= 0.5 * w;
        max += 0.5 * w;
    } else {
        min += 0.25 * w;
        max -= 0.25 * w;
    }
}
