// A panel's axis layout, Y range and ticks, its axes with their labels, and its grids.

#include "data/Group.h"
#include "data/NumberHelpers.h"
#include "data/Rounding.h"
#include "data/TextDrawing.h"
#include "framework/PictRecorder.h"
#include "graph-view/AxisGeometry.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Falls back on the fractional size when the whole one is not positive. Qt reports -1 for both
// when a font was set in pixels, so the result can be negative.
int pointsOf(const QFont& font)
{
    return font.pointSize() > 0 ? font.pointSize() : roundToInt(font.pointSizeF());
}

// The font at the given point size when fonts are auto-adjusted, else as it is.
QFont sizedFont(const QFont& font, bool autoAdjust, int points)
{
    QFont sized = font;
    // A size of zero or less leaves the font as it was, since QFont refuses such sizes.
    if (autoAdjust && points > 0)
        sized.setPointSize(points);
    return sized;
}

// Pixels are kept in a range that painting and QRect arithmetic hold.
int clampedPixel(qint64 v)
{
    return int(std::clamp<qint64>(v, -30000, 30000));
}

// The column of value on the linear X mapping of the X axis area.
int linearColumn(const QRect& xAxis, double value, double min, double max)
{
    // With an area starting at 50, 400 wide, and a range of 0 to 10, the value 5 has an offset of
    // 200 and lands in column 249. The offset is limited before rounding, so a value far outside
    // the range cannot overflow the integer.
    const double offset = (value - min) * xAxis.width() / (max - min);
    return clampedPixel(qint64(xAxis.left()) - 1 + roundToInt(std::clamp(offset, -1e6, 1e6)));
}

} // namespace

// Collects the view's settings and the panel's state, lets layOutAxes do the arithmetic and stores
// the three rectangles and two font sizes that the drawing methods read. The sizes from the last
// call go in again as the kept ones, so one layout can depend on the one before.
void GroupView::adjustAxes(int newWidth, int newHeight, int oldWidth, int oldHeight)
{
    const GraphView& view = *graphView;
    const OutputState& out = outputState();

    const QString title = group ? group->title : QString();
    AxisLayoutInput in;
    in.width = newWidth;
    in.height = newHeight;
    in.outputScale = out.outputScale;
    in.titlePoints = pointsOf(view.axisTitleFont);
    in.labelPoints = pointsOf(view.axisLabelFont);
    in.autoAdjust = view.autoAdjustAxisTitleFont;
    in.drawingForOutput = out.drawingForOutput;
    in.keptTitlePoints = titleFontSize;
    in.keptLabelPoints = labelFontSize;
    in.verticalTitles = view.verticalYTitles;
    in.groupTitles = view.groupAxisTitlesDisplayed;
    in.unitsWithPower = group && group->units.power != 1;
    in.axesDisplayed = view.axesDisplayed;
    in.hasXAxis = hasXAxis;
    in.xAxisHeight = view.xAxisHeight;
    in.plotLeft = view.plotLeft;
    in.plotWidth = view.plotWidth;
    // Just this case needs the title's width, and a resize may come when no painter is active. A
    // painter on a one-pixel image is enough to measure text with.
    if (in.autoAdjust && !in.drawingForOutput && in.verticalTitles) {
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter measure(&scratch);
        graphView->setPainterFont(view.axisTitleFont, &measure);
        in.titleWidth = stringWidth(&measure, title + yDisplayUnits.convertToString(true));
    }

    const AxisLayout layout = layOutAxes(in);
    plotRect = GraphRect(layout.plot);
    yAxisRect = GraphRect(layout.yAxis);
    xAxisRect = GraphRect(layout.xAxis);
    titleFontSize = layout.titlePoints;
    labelFontSize = layout.labelPoints;

    ++adjustCount;
    // The first layouts come before the panel has its real size.
    if (adjustCount >= 4 && oldWidth > 0 && oldHeight > 0) {
        // Scale bars keep their relative place when the panel is resized. Going from 400 x 300 to
        // 800 x 300, a bar at (100, 60) is moved to (200, 60). An X bar locked to the Y bar is not
        // moved here, as placeScaleBars is told of the lock and places it.
        const double fx = double(newWidth) / oldWidth;
        const double fy = double(newHeight) / oldHeight;
        const auto follow = [fx, fy](GraphRect& rect) {
            rect.move(clampedPixel(roundToInt(rect.left() * fx)), clampedPixel(roundToInt(rect.top() * fy)));
        };
        follow(yScaleBarRect);
        if (!view.xBarLockedToY)
            follow(xScaleBarRect);
    }
}

// Derives the display factor, units and tick intervals from yDisplayMin and yDisplayMax, so it has
// to run after those change. The intervals are in displayed units, that is, after the factor.
void GroupView::yAxisDisplayRangeChanged()
{
    const AxisTicks ticks = axisTicks(group ? group->units : SIUnits(), yDisplayMin, yDisplayMax);
    yDisplayScale = ticks.factor;
    yDisplayUnits = ticks.units;
    // Ticks set by hand survive if keepManualTicks accepts them for the new span. When no minor
    // interval could be found, the new values are taken without asking it.
    if (ticks.minor == 0.0 || !keepManualTicks(yAutoTicks, yMinorTickInterval, yMajorTickInterval, ticks.span())) {
        yMinorTickInterval = ticks.minor;
        yMajorTickInterval = ticks.major;
    }
}

// Rescales the data limits, the display limits and the raster together, so the traces keep their
// place on the axis while its numbers change. The factor has to be positive: a negative one would
// leave yDisplayMin above yDisplayMax, and drawYAxis then draws no axis.
void GroupView::multiplyYAxisBy(double factor)
{
    if (factor == 1.0)
        return;
    yDataMin *= factor;
    yDataMax *= factor;
    yDataMinPositive *= factor;
    yDisplayMin *= factor;
    yDisplayMax *= factor;
    raster *= factor;
    yAxisDisplayRangeChanged();
}

void GroupView::scrollUp()
{
    scrollBy(false);
}

void GroupView::scrollDown()
{
    scrollBy(true);
}

void GroupView::scrollBy(bool down)
{
    const GraphView& view = *graphView;
    const double span = yDisplayMax - yDisplayMin;
    double d;
    if (view.shiftDown)
        d = span;
    else if (view.commandDown)
        d = down ? yDataMax - yDisplayMax : yDisplayMin - yDataMin;
    else
        d = span / 20.0;
    if (!down)
        d = -d;
    yDisplayMin += d;
    yDisplayMax += d;
    update();
}

void GroupView::drawText(int x, int y, const QString& text)
{
    graphView->drawText(x, y, text, painter, 254);
}

// On screen the text gets a box in the paper colour, so lines beneath it do not show through.
// Output is left transparent, so no such boxes end up in it. This changes the painter's state, and
// callers do it between save and restore.
void GroupView::setLabelBackground()
{
    if (outputState().drawingForOutput) {
        painter->setBackgroundMode(Qt::TransparentMode);
        return;
    }
    painter->setBackgroundMode(Qt::OpaqueMode);
    painter->setBackground(QBrush(graphPreferences().graphPaperColor));
}

// Draws the group title, the axis line, the ticks and the labels in that order. Positions from
// tickCandidates count upward from the bottom of yAxisRect, while rows count downward, hence the
// subtractions from bottom.
void GroupView::drawYAxis()
{
    noteDrawingHook("drawYAxis");
    if (!painter)
        return;
    GraphView& view = *graphView;
    const GraphPreferences& prefs = graphPreferences();
    const double s = outputState().outputScale;
    painter->save();

    const int top = yAxisRect.top();
    const int bottom = yAxisRect.bottom();
    const int H = yAxisRect.height();
    // The limits are turned into displayed units here, because the tick intervals are held in
    // those units too.
    const double factor = usableFactor(yDisplayScale);
    const double S = factor * yDisplayMin;
    const double D = factor * yDisplayMax;
    const int sig = calculateSignificantFigures(S, D);

    const bool crosses = view.axesCrossAtZero && view.xDisplayMin < 0 && view.xDisplayMax > 0;
    // Where the axes cross, the column of X zero.
    const int x0 = crosses ? plotRect.left() - view.zeroColumnOffset() : yAxisRect.right();

    // Stands outside the test for displayed axes, so a title can show on a panel whose axes are
    // switched off.
    drawGroupTitle();

    if (view.axesDisplayed && yDisplayMax > yDisplayMin && H > 1) {
        startOfDrawingGroup();
        const int w = std::max(scaledPixels(view.axisLineThickness, s), 1);
        // A thicker line is moved left, away from the plot: with x0 at 60 and a width of 3 it is
        // drawn at 58, and with a width of 1 it stays at 60.
        const int xa = x0 - w + 1;
        painter->setPen(QPen(prefs.axisLineColor, w));
        painter->drawLine(xa, top, xa, bottom);

        // Checked before the candidates are built, so that a tiny interval over a large span does
        // not yield a flood of ticks. If it fails, the labels are left out as well, but the axis
        // line remains.
        const bool linearOk = view.yLogAxis || !tooManyTicks(D - S, yMinorTickInterval, false);
        if ((view.yTicksInside || view.yTicksOutside) && linearOk) {
            view.setPainterFont(sizedFont(view.axisLabelFont, view.autoAdjustAxisTitleFont, labelFontSize), painter);
            const int px = view.getPainterFontPixelSize(painter);
            const int majorLen = scaledPixels(view.majorYTickLength, s);
            const int minorLen = scaledPixels(view.minorYTickLength, s);

            TickRequest request{S, D, yMinorTickInterval, yMajorTickInterval, H, view.yLogAxis, kYTickOffset};
            for (const TickCandidate& tick : tickCandidates(request)) {
                const int y = bottom - tick.position;
                // Candidates come in rising order, so the first one above the top ends the loop,
                // while those below the bottom are merely skipped. One pixel of slack keeps a tick
                // at the upper limit from being lost to rounding.
                if (y < top - 1)
                    break;
                if (y > bottom)
                    continue;
                const int len = tick.major ? majorLen : minorLen;
                // x1 is the end inside the plot and x2 the end outside. With xa 58, a width of 1
                // and a length of 5 on both sides, the tick runs from 63 to 53.
                const int x1 = (view.yTicksInside ? xa + len : xa) - w + 1;
                const int x2 = view.yTicksOutside ? xa - len : xa;
                painter->drawLine(x1, y, x2, y);
            }

            painter->setPen(prefs.axisLabelColor);
            setLabelBackground();
            // Outside ticks push the labels further left by the length of a major tick, so the two
            // do not touch.
            const int gap = scaledPixels(2, s) + (view.yTicksOutside ? majorLen : 0);
            // Where both axes cross, the X axis carries the one "0".
            const bool skipZero = crosses && yDisplayMin < 0 && yDisplayMax > 0;
            // The same request now steps by the major interval, so linear labels fall on major
            // ticks. On a log axis the candidates in between are dropped by the test in the loop.
            request.interval = yMajorTickInterval;
            for (const TickCandidate& label : tickCandidates(request)) {
                if (view.yLogAxis && !label.major)
                    continue;
                const int y = bottom - label.position;
                if (y < top - 1)
                    break;
                if (y > bottom || (skipZero && label.value == 0.0))
                    continue;
                QString text;
                text.setNum(label.value, 'g', sig);
                // Subtracting the text width lines the labels up on their right edge. Half the
                // font height, less one, puts the middle of the digits at the tick: 5 pixels below
                // it for 12 pixel text.
                drawText(xa - gap - stringWidth(painter, text), y + roundToInt(0.5 * px) - 1, text);
            }
        }
        endOfDrawingGroup();
    }
    painter->restore();
}

// Draws the title first, then the line, ticks and labels. With allXAxesDisplayed, panels without
// hasXAxis get the line and ticks but neither title nor labels, which would otherwise repeat in
// each panel.
void GroupView::drawXAxis()
{
    noteDrawingHook("drawXAxis");
    GraphView& view = *graphView;
    if (view.xDisplayScale == 0.0 || !painter)
        return;
    // Written as a negated "greater than", so that a limit that is not a number also ends the
    // method here.
    if (!view.axesDisplayed || !(view.xDisplayMax > view.xDisplayMin) || !(view.allXAxesDisplayed || hasXAxis))
        return;
    const GraphPreferences& prefs = graphPreferences();
    const OutputState& out = outputState();
    const double s = out.outputScale;
    painter->save();

    const int left = xAxisRect.left();
    const int right = xAxisRect.right();
    const int W = xAxisRect.width();
    const double factor = usableFactor(view.xDisplayScale);
    const double S = factor * view.xDisplayMin;
    const double D = factor * view.xDisplayMax;
    const int sig = calculateSignificantFigures(S, D);

    const bool crosses = view.axesCrossAtZero && yDisplayMin < 0 && yDisplayMax > 0;
    int ya = xAxisRect.top() - 1;
    if (crosses) {
        const int P = plotRect.height();
        // Finds the row of Y zero. With a plot top of 10, a height of 200 and a range of -5 to 15,
        // the term is 200 * -5 / 20 = -50, so ya is 160, a quarter of the way up from the bottom.
        ya = plotRect.top() + P + roundToInt(P * yDisplayMin / (yDisplayMax - yDisplayMin));
    }

    const bool autoAdjust = view.autoAdjustAxisTitleFont;
    const QFont titleFont = sizedFont(view.axisTitleFont, autoAdjust, view.effectiveTitleSize);
    const QFont labelFont = sizedFont(view.axisLabelFont, autoAdjust, view.effectiveLabelSize);
    painter->setPen(prefs.axisLabelColor);
    setLabelBackground();

    if (hasXAxis) {
        view.setPainterFont(titleFont, painter);
        const UnitText title = titleWithUnits(view.xAxisTitle, view.xDisplayUnits);
        const int tw = unitTextWidth(title);
        int x;
        int baseline;
        // An axis through Y zero has its title at the right end, just below the line, as the usual
        // place under the plot is away from it. Otherwise the title is centred: with left 51, W
        // 400 and a title of 100 pixels, x is 200.
        if (crosses) {
            x = width() - tw - 4;
            baseline = ya + roundToInt(2 * pointsOf(titleFont) + 12 * s);
        } else {
            x = left - 1 + (W - tw) / 2;
            baseline = ya + roundToInt(xAxisRect.height() - 0.5 * pointsOf(labelFont));
            if (out.drawingForOutput)
                baseline -= scaledPixels(5, s);
        }
        int rise = 0;
        // Measured while the title font is still set; after the switch to the label font below,
        // the rise would no longer fit the title.
        if (title.threePieces())
            rise = roundToInt(0.4 * superFontPixels());
        drawUnitText(x, baseline, title, rise);
    }

    startOfDrawingGroup();
    const int w = std::max(scaledPixels(view.axisLineThickness, s), 1);
    painter->setPen(QPen(prefs.axisLineColor, w));
    painter->drawLine(left - 1, ya, right, ya);

    view.setPainterFont(labelFont, painter);
    const int px = view.getPainterFontPixelSize(painter);
    const bool linearOk = view.xLogAxis || !tooManyTicks(D - S, view.xMinorTickInterval, false);
    if ((view.xTicksInside || view.xTicksOutside) && linearOk) {
        const int majorLen = scaledPixels(view.majorXTickLength, s);
        const int minorLen = scaledPixels(view.minorXTickLength, s);
        TickRequest request{S, D, view.xMinorTickInterval, view.xMajorTickInterval, W, view.xLogAxis, kXTickOffset};
        for (const TickCandidate& tick : tickCandidates(request)) {
            const int x = left - 1 + tick.position;
            // Ticks left of the area are skipped and the first one past the right edge ends the
            // loop, which relies on rising positions. The extra pixel on each side keeps ticks at
            // the very limits.
            if (x < left - 1)
                continue;
            if (x > right + 1)
                break;
            const int len = tick.major ? majorLen : minorLen;
            const int y1 = view.xTicksInside ? ya - len : ya;
            if (view.xLogAxis)
                painter->drawLine(x, y1, x, view.xTicksOutside ? ya + len + 1 : ya + 1);
            else
                painter->drawLine(x, y1, x, (view.xTicksOutside ? ya + len : ya) - w + 1);
        }

        if (hasXAxis) {
            painter->setPen(prefs.axisLabelColor);
            // The labels hang one font height below the line and are pushed down further by
            // outside ticks. With ya 300, px 12, s 1 and major ticks 8 long outside, the baseline
            // is at 321.
            const int baseline = ya + roundToInt(px + s) + (view.xTicksOutside ? majorLen : 0);
            request.interval = view.xMajorTickInterval;
            for (const TickCandidate& label : tickCandidates(request)) {
                if (view.xLogAxis && !label.major)
                    continue;
                const int x = left - 1 + label.position;
                if (x < left - 1)
                    continue;
                if (x > right + 1)
                    break;
                QString text;
                text.setNum(label.value, 'g', sig);
                drawText(x - stringWidth(painter, text) / 2, baseline, text);
            }
        }
    }
    endOfDrawingGroup();
    painter->restore();
}

// Major lines pass whichever grid is switched on, as the callers have already returned if neither
// is. Minor lines need their own setting. The width is at least one pixel at any output scale.
void GroupView::drawGridLine(bool major, bool minorShown, const QLine& line)
{
    if (!major && !minorShown)
        return;
    const int w = std::max(scaledPixels(graphView->gridLineThickness, outputState().outputScale), 1);
    painter->setPen(QPen(major ? Qt::gray : Qt::lightGray, w));
    painter->drawLine(line);
}

// The grids come first so that the axes, ticks and labels are painted over them. The two zeros ask
// each grid for the full X range.
void GroupView::drawGridsAndAxes()
{
    drawXGrid(0, 0);
    drawYGrid(0, 0);
    drawXAxis();
    drawYAxis();
}

// Draws the vertical lines between two X values given in unscaled data units. A pair of zeros
// stands for the whole displayed range, which allows a part of the grid to be redrawn as well.
void GroupView::drawXGrid(double from, double to)
{
    noteDrawingHook("drawXGrid");
    const GraphView& view = *graphView;
    if (!painter || !(view.verticalMajorGridDisplayed || view.verticalMinorGridDisplayed)
        || !(view.xDisplayMin < view.xDisplayMax))
        return;
    if (from == 0.0 && to == 0.0) {
        from = view.xDisplayMin;
        to = view.xDisplayMax;
    }
    const double factor = usableFactor(view.xDisplayScale);
    const double S = factor * view.xDisplayMin;
    const double D = factor * view.xDisplayMax;
    const double a = factor * from;
    const double b = factor * to;
    const double r = D - S;

    TickRequest request{S, D, view.xMinorTickInterval, view.xMajorTickInterval, xAxisRect.width(), view.xLogAxis,
                        kXTickOffset};
    double low = a;
    double high = b;
    if (!view.xLogAxis) {
        if (tooManyTicks(r, view.xMinorTickInterval, true))
            return;
        // Widens the limits by a thousandth of the range, 0.05 for a range of 50, so that a line
        // lying exactly on a limit is not lost to rounding. Generation starts from the widened
        // value too. A log axis uses the limits as they are.
        low = a - r / 1000;
        high = b + r / 1000;
        request.first = low;
    }
    const QList<TickCandidate> lines = tickCandidates(request);
    // Returning here, before the drawing group is opened, avoids an empty group and keeps the
    // start and end calls paired.
    if (lines.isEmpty())
        return;

    startOfDrawingGroup();
    // With the axes displayed, the column just left of the X axis area gets no grid line, so that
    // none runs along the edge where the Y axis stands.
    const int firstColumn = view.axesDisplayed ? xAxisRect.left() : xAxisRect.left() - 1;
    const int lastColumn = xAxisRect.right() + 1;
    for (const TickCandidate& line : lines) {
        // Values are tested first, against the asked part of the range, and columns afterwards,
        // against the area. Both tests skip on the left and stop on the right, because the
        // candidates rise.
        if (line.value < low)
            continue;
        if (line.value > high)
            break;
        const int x = xAxisRect.left() - 1 + line.position;
        if (x < firstColumn)
            continue;
        if (x > lastColumn)
            break;
        drawGridLine(line.major, view.verticalMinorGridDisplayed, QLine(x, plotRect.top() + 1, x, plotRect.bottom()));
    }
    endOfDrawingGroup();
}

// Here from and to are X values, not Y values: they set how far the horizontal lines reach, while
// the lines themselves come from the full Y range. A pair of zeros makes them span the whole
// displayed X range.
void GroupView::drawYGrid(double from, double to)
{
    noteDrawingHook("drawYGrid");
    const GraphView& view = *graphView;
    if (!painter || !(view.horizontalMajorGridDisplayed || view.horizontalMinorGridDisplayed)
        || !(yDisplayMin < yDisplayMax))
        return;
    if (from == 0.0 && to == 0.0) {
        from = view.xDisplayMin;
        to = view.xDisplayMax;
    }
    const double factor = usableFactor(yDisplayScale);
    const double S = factor * yDisplayMin;
    const double D = factor * yDisplayMax;
    if (!view.yLogAxis && tooManyTicks(D - S, yMinorTickInterval, true))
        return;
    const TickRequest request{S, D, yMinorTickInterval, yMajorTickInterval, yAxisRect.height(), view.yLogAxis,
                              kXTickOffset};
    const QList<TickCandidate> lines = tickCandidates(request);
    if (lines.isEmpty())
        return;

    startOfDrawingGroup();
    // The ends are worked out once, as they are the same for each line, and are held to a pixel
    // range that painting can handle.
    const int x1 = linearColumn(xAxisRect, from, view.xDisplayMin, view.xDisplayMax);
    const int x2 = linearColumn(xAxisRect, to, view.xDisplayMin, view.xDisplayMax);
    const int top = yAxisRect.top();
    // No grid line covers the X axis.
    const int lowest = view.axesDisplayed ? yAxisRect.bottom() - 1 : yAxisRect.bottom();
    for (const TickCandidate& line : lines) {
        const int y = yAxisRect.bottom() - line.position;
        // Rows get smaller as the values rise, so the first line above the top ends the loop, and
        // lines that fall too low are skipped.
        if (y < top - 1)
            break;
        if (y > lowest)
            continue;
        drawGridLine(line.major, view.horizontalMinorGridDisplayed, QLine(x1, y, x2, y));
    }
    endOfDrawingGroup();
}
