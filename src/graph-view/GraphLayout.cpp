// The view's layout: margins, the X-axis strip, font shrinking, and the panels' positions and
// heights from their fractions; the pending work that runs before any drawing; and the text
// operations every drawing uses.

#include "data/Group.h"
#include "data/NumberHelpers.h"
#include "data/Rounding.h"
#include "data/TextDrawing.h"
#include "framework/PictRecorder.h"
#include "graph-view/AxisGeometry.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QPainter>
#include <QProgressDialog>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Turns the panels' fractional positions and heights into pixels, and supplies the font and text
// helpers that drawing code shares. prepareToDrawGraph works off the pending flags in a fixed
// order, and resizeGroups does the layout itself: font sizes first, then the X-axis strip, the
// side margins and at last the panels. The layout reads outputState(), so that state has to be set
// before drawForOutput and be back to the screen's before endOutput. Redraw requests only mark
// panels dirty and schedule a repaint, while drawForOutput draws straight to the painter it is
// given.
int pointSizeOf(const QFont& font)
{
    return font.pointSize() > 0 ? font.pointSize() : roundToInt(font.pointSizeF());
}

// Shrinks size to limit when it is larger, never below 6.
int shrunk(int size, int limit)
{
    // A size of 12 becomes 9 with limit 9 and 6 with limit 2; a size of 8 with limit 10 stays 8.
    if (size > limit)
        return limit > 5 ? limit : 6;
    return size;
}

// A fraction of the available height in pixels; values from files may be anything.
int pixelsOf(double available, double fraction)
{
    // The clamp comes before rounding so that a huge product still fits an int.
    return roundToInt(std::clamp(available * fraction, -1e7, 1e7));
}

} // namespace

void GraphView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The old size lets resizeGroups move the legend and notes boxes in proportion to the change.
    resizeGroups(event->oldSize());
}

void GraphView::prepareToDrawGraph()
{
    if (displayOrder.isEmpty())
        return;
    // The order matters: episodes and traces are brought up to date before scaling reads them, and
    // scaling precedes the layout because the left margin depends on the width of the Y labels.
    if (episodesPending) {
        adjustEpisodeCount();
        if (graphWindow)
            graphWindow->setupGroupPopup();
    }
    if (tracesPending)
        updateTracesAndColumns();
    if (autoScaleX || autoScaleY) {
        recalculateMaxPoints();
        autoScale(autoScaleX, autoScaleY);
    }
    if (layoutPending) {
        resizeGroups(size());
        // resizeGroups raises this flag too, but not when it returns early for want of a front
        // panel.
        visibilityPending = true;
    }
    if (visibilityPending)
        checkGroupVisiblity();
}

void GraphView::resizeGroups(QSize oldSize)
{
    if (groupViews.isEmpty() || !frontGroupView)
        return;
    redrawPending = true;

    const OutputState& out = outputState();
    const double s = out.outputScale;
    const int W = width();
    const int H = height();
    const bool forOutput = out.drawingForOutput;

    // The tallest panel, in the strip of the previous layout.
    const double A0 = H - xAxisHeight;
    // The strip height depends on the font sizes, which depend on the tallest panel. Using the
    // previous strip height breaks that circle.
    int tallest = 0;
    for (const GroupView* panel : std::as_const(groupViews)) {
        if (!panel || panel->hidden)
            continue;
        // The cap at H is applied last, so in a very low view it wins over the 25-pixel minimum.
        const int h = std::min(std::max(pixelsOf(A0, panel->relativeHeight) - 1, roundToInt(25 * s)), H);
        tallest = std::max(tallest, h);
    }

    int t = pointSizeOf(axisTitleFont);
    int l = pointSizeOf(axisLabelFont);
    if (!autoAdjustAxisTitleFont) {
        effectiveTitleSize = t;
        // When adjusting for output neither branch runs, so the effective sizes of the last screen
        // layout stay and the output keeps the screen's proportions.
        effectiveLabelSize = l;
    } else if (!forOutput) {
        // A tallest panel of 89 pixels gives a limit of 22 - 2 = 20, and one of 35 pixels gives 8
        // - 2 = 6.
        const int q = tallest / 4 - 2;
        t = shrunk(t, q);
        l = shrunk(l, q);
        // The width limit applies to the labels alone and uses the margins of the previous layout,
        // as the new ones are computed below from the label size.
        const int p = (W - plotRightMargin - plotLeft) / 16 - 2;
        l = shrunk(l, p);
        effectiveTitleSize = t;
        effectiveLabelSize = l;
    }
    const double L = effectiveLabelSize;
    const double Tt = effectiveTitleSize;

    const GroupView* front = frontGroupView;
    const bool frontCrossesZero = front->yDisplayMin < 0 && front->yDisplayMax > 0;
    if (!axesDisplayed || (axesCrossAtZero && frontCrossesZero)) {
        xAxisHeight = roundToInt(10 * s);
    } else {
        // With both sizes 12 at scale 1 this is 16.8 + 12, rounded to 29; outside ticks of length
        // 6 make it 35.
        xAxisHeight = roundToInt((L * 1.4 + Tt) * s);
        if (xTicksOutside)
            xAxisHeight += roundToInt(majorXTickLength * s);
    }

    if (!axesDisplayed) {
        plotLeft = roundToInt(6 * s);
        plotRightMargin = roundToInt(9 * s);
    } else if (axesCrossAtZero && xDisplayMin < 0 && xDisplayMax > 0) {
        plotLeft = plotRightMargin = roundToInt(L * 20 * s / 10);
    } else {
        // Widths in the axis-title font, on a scratch image: no painter opens on the widget.
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter measure(&scratch);
        setPainterFont(axisTitleFont, &measure);
        int widest = 0;
        const bool ticks = yTicksInside || yTicksOutside;
        for (GroupView* panel : std::as_const(groupViews)) {
            if (!panel)
                continue;
            // A Y range of exactly 0 to 0 has no extent to put ticks on, so the panel is scaled
            // before its labels are measured.
            if (panel->yDisplayMin == 0.0 && panel->yDisplayMax == 0.0) {
                autoScaleY = true;
                autoScaleGroupYAxis(panel);
            }
            // Units and range are copied because autoTick may change what it is passed; the
            // panel's own range and its group's units stay as they are.
            SIUnits units = panel->group ? panel->group->units : SIUnits();
            double lo = panel->yDisplayMin;
            double hi = panel->yDisplayMax;
            double factor = 1.0;
            double major = 0.0;
            double minor = 0.0;
            units.autoTick(lo, hi, factor, major, minor);
            const int digits = calculateSignificantFigures(lo, hi);
            const double range = hi - lo;
            const double own = panel->yMinorTickInterval;
            // The panel's own interval is used only if it gives fewer than 100 steps and stays
            // below 0.9 of the range. For a range of 10, an interval of 2 passes, while 0.05 (200
            // steps) and 9.5 do not.
            if (!panel->yAutoTicks && own != 0.0 && range / own < 100 && own / range < 0.9) {
                minor = own;
                major = panel->yMajorTickInterval;
            }
            auto measureLabel = [&](double v) {
                widest = std::max(widest, stringWidth(&measure, QString::number(v, 'g', std::max(digits, 1))));
            };
            const bool labelled = yLogAxis ? lo > 0 && hi > 0 : minor != 0.0 && range / minor < 100 && major != 0.0;
            if (ticks && labelled) {
                const QList<TickCandidate> labels = tickCandidates({lo, hi, major, major, 1, yLogAxis, kYTickOffset});
                if (yLogAxis) {
                    for (const TickCandidate& label : labels)
                        if (label.major && label.value <= hi)
                            measureLabel(label.value);
                } else {
                    // Each label after the first candidate, up to the first one above the range.
                    for (qsizetype i = 1; i < labels.size() && labels.at(i - 1).value <= hi; ++i)
                        measureLabel(labels.at(i).value);
                }
            }
        }
        // For printing the font is set in points without outputScale, so the measured width is
        // scaled here. Other scaled output already has the scale in its pixel size, and scaling
        // again would count it twice.
        if (out.printingOutput)
            widest = roundToInt(widest * s);
        // With L 12 at scale 1 and a widest label of 30 pixels the margin is 24 + 30 = 54; with no
        // label measured it is 72.
        plotLeft = widest != 0 ? roundToInt(L * 20 * s / 10) + widest : roundToInt(L * 60 * s / 10);
        if (yTicksOutside)
            plotLeft += roundToInt(majorYTickLength * s);
        plotRightMargin = roundToInt(L * 20 * s / 10);
    }

    if (groupAxisTitlesDisplayed && verticalYTitles)
        plotLeft += roundToInt(L * s);
    if (forOutput)
        plotLeft += roundToInt(5 * s);
    plotWidth = W - plotLeft - plotRightMargin;

    const double titleRoom = 2.2 * pointSizeOf(graphTitleFont) * s;
    double A = H - xAxisHeight;
    // Output reserves room for the graph title: the panels share a height reduced by titleRoom,
    // and their tops move down by the same amount below.
    if (forOutput)
        A -= titleRoom;
    const int highestTop = H - roundToInt(50 * s);

    int previousBottom = -1;
    for (GroupView* panel : std::as_const(groupViews)) {
        if (!panel)
            continue;
        int top = pixelsOf(A, panel->relativePosition);
        if (forOutput)
            top += roundToInt(titleRoom);
        int height = std::min(std::max(pixelsOf(A, panel->relativeHeight) - 1, roundToInt(25 * s)), H);
        // A panel that would start within the last 50 scaled pixels is parked far below the view
        // rather than squeezed in.
        if (top >= highestTop)
            top = 99999;
        // Far above the view, as far as a parked panel lies below it.
        top = std::max(top, -99999);
        // Keeps one pixel between touching panels without moving the lower edge: top 179 and
        // height 179 become 180 and 178, and the bottom stays 358.
        if (top == previousBottom) {
            ++top;
            --height;
        }
        panel->hasXAxis = false;
        panel->moveGroup(0, top);
        panel->resizeGroup(W, height);
        previousBottom = top + height;
    }

    // Runs after the loop because it needs hasXAxis cleared and the new position set for the whole
    // list of panels.
    setXAxisGroups();

    ++layoutCount;
    // The first two layouts leave the boxes alone, and so does an old size that is empty or
    // invalid. After that, widening from 400 to 600 moves a left edge of 100 to 150.
    if (layoutCount >= 3 && oldSize.width() > 0 && oldSize.height() > 0) {
        const double rx = double(W) / oldSize.width();
        const double ry = double(H) / oldSize.height();
        legendRect.move(roundToInt(legendRect.left() * rx), roundToInt(legendRect.top() * ry));
        notesRect.move(roundToInt(notesRect.left() * rx), roundToInt(notesRect.top() * ry));
    }
    layoutPending = false;
    visibilityPending = true;
}

void GraphView::prepareToDrawGroups(bool startClock)
{
    // Counts traces by the same panel and episode tests that decide visibility, and resets the
    // progress and cancel state, so it has to run before the first panel is drawn.
    tracesToDraw = 0;
    for (const GroupView* panel : std::as_const(displayOrder)) {
        if (!panel || panel->hidden || panel->visibleRegion.isEmpty() || !panel->group)
            continue;
        for (int i = 0; i < panel->group->traces.size(); ++i)
            if (!skipEpisodeAtIndex(i, false))
                ++tracesToDraw;
    }
    tracesDrawn = 0;
    drawingCancelled = false;
    if (startClock)
        drawingClock.start();
}

void GraphView::groupDrawingComplete(bool recordTime)
{
    // A drawing of under a millisecond counts as 0: a quick one after a slow one lets live
    // redrawing resume.
    if (recordTime && drawingClock.isValid())
        lastDrawingTime = int(std::min<qint64>(drawingClock.elapsed(), INT_MAX));
    if (progressDialog) {
        // deleteLater waits for the event loop, so the dialog is still valid for the hide that
        // follows; clearing the pointer then prevents later use.
        progressDialog->deleteLater();
        progressDialog->hide();
        progressDialog = nullptr;
    }
}

void GraphView::fullRedraw()
{
    redrawPending = true;
    if (drawProgramRunning)
        skipNextDrawProgram = true;
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!panel || panel->hidden || panel->visibleRegion.isEmpty())
            continue;
        panel->pixmapDirty = true;
        panel->erasePixmap();
    }
    QWidget::update();
}

void GraphView::resizeRedraw()
{
    // resizeGroups clears this flag when it finishes. If it returns early, the flag stays up and
    // prepareToDrawGraph tries the layout again.
    layoutPending = true;
    resizeGroups(size());
    fullRedraw();
}

void GraphView::setPainterFont(const QFont& font, QPainter* painter)
{
    if (!painter)
        return;
    const OutputState& out = outputState();
    QFont used = font;
    const int points = pointSizeOf(font);
    // On screen the point count is used as pixels, so 12 points are 12 pixels, or 48 in
    // font-scaled output at scale 4. The minimum of 1 is needed because Qt reports a point size of
    // -1 for fonts sized in pixels and rejects sizes of 0 or less.
    if (out.printingOutput)
        used.setPointSize(std::max(points, 1));
    else if (out.fontScaledOutput)
        used.setPixelSize(std::max(roundToInt(points * out.outputScale), 1));
    else
        used.setPixelSize(std::max(points, 1));
    painter->setFont(used);
}

int GraphView::getPainterFontPixelSize(QPainter* painter)
{
    if (!painter)
        return 0;
    const QFont& font = painter->font();
    const OutputState& out = outputState();
    // Matches setPainterFont: a printing font is in points and still needs the scale, while the
    // pixel size used otherwise already includes it.
    if (out.printingOutput)
        return roundToInt(pointSizeOf(font) * out.outputScale);
    return font.pixelSize() > 0 ? font.pixelSize() : pointSizeOf(font);
}

void GraphView::drawText(int x, int y, const QString& text, QPainter* painter, int limit)
{
    if (!painter)
        return;
    if (outputState().recordingPict) {
        PictRecorder& recorder = PictRecorder::of(painter);
        recorder.moveTo(x, y);
        recorder.textSize(getPainterFontPixelSize(painter));
        // The limit and the narrowing to Latin-1 apply to recorded text only; the painter below
        // gets the full string.
        recorder.drawString(text.left(limit).toLatin1());
        return;
    }
    painter->drawText(x, y, text);
}

void GraphView::setPainterSuperFont(QPainter* painter)
{
    if (!painter)
        return;
    QFont font = painter->font();
    // Keeps the unit the font was set in, so 12 pixels become 8. The painter's font is replaced,
    // so the caller has to set it back.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(roundToInt(0.7 * font.pixelSize()), 1));
    else
        font.setPointSize(std::max(roundToInt(0.7 * pointSizeOf(font)), 1));
    painter->setFont(font);
}

void GraphView::drawForOutput(QPainter& painter)
{
    layoutPending = true;
    redrawPending = true;
    prepareToDrawGraph();
    prepareToDrawGroups(false);
    cancellableDrawing = false;
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!panel || panel->hidden || panel->visibleRegion.isEmpty())
            continue;
        painter.save();
        // Panels draw in their own coordinates. The restore below undoes the shift, so the
        // embellishments after the loop are placed in view coordinates.
        painter.translate(panel->topLeft());
        panel->painter = &painter;
        panel->drawnToPixmap = false;
        panel->drawXGrid(xDisplayMin, xDisplayMax);
        panel->drawYGrid(xDisplayMin, xDisplayMax);
        panel->drawXAxis();
        panel->drawYAxis();
        panel->drawPlot(1, episodeCount);
        panel->drawGroupEmbellishments();
        panel->painter = nullptr;
        painter.restore();
    }
    drawGraphEmbellishments(&painter);
    // Passing false, here and to prepareToDrawGroups, keeps output out of lastDrawingTime, which
    // live redrawing relies on.
    groupDrawingComplete(false);
}

void GraphView::endOutput()
{
    // Goes back to the screen layout; passing the current size makes the ratio 1, so the legend
    // and notes boxes do not move. resizeGroups raises redrawPending, which is cleared again
    // below.
    resizeGroups(size());
    layoutPending = false;
    redrawPending = false;
}
