// A panel's group title, scale bars and event markers, and the texts with raised powers
// they share with the X axis title.

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/NumberHelpers.h"
#include "data/Rounding.h"
#include "data/TextDrawing.h"
#include "graph-view/AxisGeometry.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Bars longer than this are drawn this long.
constexpr int kLongestBar = 30000;

// Formats a bar's interval with the significant figures worked out from the limits of the axis
// range, so the label's precision follows the range on show and not the interval alone.
QString labelOf(double value, double start, double end)
{
    QString text;
    text.setNum(value, 'g', calculateSignificantFigures(start, end));
    return text;
}

} // namespace

// Switches the painter to the raised font only long enough to measure it, then puts the old font
// back. The painter must exist and already carry the base font the caller is about to draw with.
int GroupView::superFontPixels()
{
    const QFont font = painter->font();
    graphView->setPainterSuperFont(painter);
    const int pixels = graphView->getPainterFontPixelSize(painter);
    painter->setFont(font);
    return pixels;
}

// Has to add up the same pieces in the same fonts as drawUnitText, since titles and labels are
// centred or right-aligned on this width. The tail is measured after the base font is back. With
// pieces of 30, 5 and 10 pixels the result is 45; text without three pieces is just its head.
int GroupView::unitTextWidth(const UnitText& text)
{
    int width = stringWidth(painter, text.head);
    if (!text.threePieces())
        return width;
    const QFont font = painter->font();
    graphView->setPainterSuperFont(painter);
    width += stringWidth(painter, text.power);
    painter->setFont(font);
    return width + stringWidth(painter, text.tail);
}

// Draws the pieces from left to right, moving x on by each width, and returns the x just after the
// last one. Screen y grows downward, so subtracting rise lifts the power above the baseline y. The
// painter's font is the same on return as on entry.
int GroupView::drawUnitText(int x, int y, const UnitText& text, int rise)
{
    drawText(x, y, text.head);
    x += stringWidth(painter, text.head);
    if (!text.threePieces())
        return x;
    const QFont font = painter->font();
    graphView->setPainterSuperFont(painter);
    drawText(x, y - rise, text.power);
    x += stringWidth(painter, text.power);
    painter->setFont(font);
    drawText(x, y, text.tail);
    return x + stringWidth(painter, text.tail);
}

// Needs a painter and a nonzero yDisplayScale. The save and restore around the body keep the font,
// pen, background and rotation from leaking into the axis that drawYAxis draws next.
void GroupView::drawGroupTitle()
{
    GraphView& view = *graphView;
    if (!painter || !view.groupAxisTitlesDisplayed || yDisplayScale == 0.0)
        return;
    const OutputState& out = outputState();
    const double s = out.outputScale;
    painter->save();

    QFont font = view.axisTitleFont;
    if (view.autoAdjustAxisTitleFont)
        font.setPointSize(std::max(titleFontSize, 1));
    view.setPainterFont(font, painter);
    const int px = view.getPainterFontPixelSize(painter);
    painter->setPen(graphPreferences().axisLabelColor);
    setLabelBackground();

    const UnitText title = titleWithUnits(group ? group->title : QString(), yDisplayUnits);
    const int rise = roundToInt(0.4 * px * s);
    // After the turn by -90 degrees, text drawn at (-end, baseline) starts at panel row end and
    // runs upward in column baseline. With an area top of 10, a height of 200 and a text width of
    // 100, end is 160 and the text reaches row 60, centred on row 110.
    if (view.verticalYTitles && !out.recordingPict) {
        // Turned, reading upward, centred on the Y axis area.
        const int end = yAxisRect.top() + (yAxisRect.height() + unitTextWidth(title)) / 2;
        // The baseline is a column here, so a title with a raised power is moved further right to
        // leave room for the power on its left.
        int baseline = title.threePieces() ? roundToInt(1.2 * px + 4 * s) : roundToInt(px + 4 * s);
        if (out.drawingForOutput)
            baseline += scaledPixels(10, s);
        painter->rotate(-90);
        drawUnitText(-end, baseline, title, rise);
    } else {
        int c = yAxisRect.right();
        if (view.axesCrossAtZero && view.xDisplayMin < 0 && view.xDisplayMax > 0)
            c -= view.zeroColumnOffset();
        drawUnitText(c - 1 - scaledPixels(4, s), roundToInt(yAxisRect.top() - 5 * s), title, rise);
    }
    painter->restore();
}

// Each bar is one minor tick interval long, and a log axis gets none, as an interval has no fixed
// length there. The placed rectangles are kept in xScaleBarRect and yScaleBarRect, which are also
// the input to the next placement, so a bar stays where it was put between draws.
void GroupView::drawScaleBars()
{
    GraphView& view = *graphView;
    if (!painter || view.xDisplayScale == 0.0 || yDisplayScale == 0.0)
        return;
    const double s = outputState().outputScale;

    const double xFactor = usableFactor(view.xDisplayScale);
    const double xS = xFactor * view.xDisplayMin;
    const double xD = xFactor * view.xDisplayMax;
    const double xL = view.xMinorTickInterval;
    const double yFactor = usableFactor(yDisplayScale);
    const double yS = yFactor * yDisplayMin;
    const double yD = yFactor * yDisplayMax;
    const double yL = yMinorTickInterval;
    // A bar is one interval long: no usable interval, no bar.
    const auto usable = [](double interval) { return interval > 0.0 && std::isfinite(interval); };

    // The X bar also needs hasXAxis, so panels that do not carry the X axis leave it out.
    ScaleBarInput in;
    in.xShown = view.xScaleBarsDisplayed && !view.xLogAxis && !hidden && hasXAxis
        && view.xDisplayMax > view.xDisplayMin && usable(xL);
    in.yShown = view.yScaleBarsDisplayed && !view.yLogAxis && !hidden && yDisplayMax > yDisplayMin && usable(yL);
    if (!in.xShown && !in.yShown)
        return;

    painter->save();
    view.setPainterFont(view.scaleBarFont, painter);
    const int px = view.getPainterFontPixelSize(painter);
    const int w = std::max(scaledPixels(view.scaleBarThickness, s), 1);
    // Interval and span must be in the same displayed units. An interval of 5 in a span of 50 over
    // 400 pixels gives 40 pixels; the clamp keeps a tiny span from producing an enormous
    // rectangle.
    const auto barLength = [](double interval, double span, int pixels) {
        return std::clamp(roundToInt(interval / span * pixels), 0, kLongestBar);
    };
    const UnitText yLabel = valueWithUnits(labelOf(yL, yS, yD), yDisplayUnits);
    const UnitText xLabel = valueWithUnits(labelOf(xL, xS, xD), view.xDisplayUnits);

    in.plot = plotRect;
    in.xRect = xScaleBarRect;
    in.yRect = yScaleBarRect;
    in.yLength = barLength(yL, yD - yS, plotRect.bottom() - plotRect.top() + 1);
    in.xLength = barLength(xL, xD - xS, plotRect.right() - plotRect.left() + 1);
    in.thickness = w;
    in.fontPixels = px;
    in.yLabelWidth = unitTextWidth(yLabel);
    in.xLabelWidth = unitTextWidth(xLabel);
    in.labelGap = scaledPixels(4, s);
    in.locked = view.xBarLockedToY;
    in.draggingX = view.draggingXScaleBar;
    const ScaleBarPlacement placed = placeScaleBars(in);

    // superFontPixels works from the painter's current font, so this has to come after
    // scaleBarFont is set.
    const int rise = roundToInt(0.4 * superFontPixels());
    painter->setPen(QPen(Qt::black, w));
    if (in.yShown) {
        yScaleBarRect = GraphRect(placed.yRect);
        painter->fillRect(QRect(placed.yRect.topLeft(), QSize(w, in.yLength)), Qt::black);
        drawUnitText(placed.yLabel.x(), placed.yLabel.y(), yLabel, rise);
    }
    if (in.xShown) {
        xScaleBarRect = GraphRect(placed.xRect);
        painter->fillRect(QRect(placed.xRect.topLeft(), QSize(in.xLength, w)), Qt::black);
        drawUnitText(placed.xLabel.x(), placed.xLabel.y(), xLabel, rise);
    }
    painter->restore();
}

// Draws a vertical line, a text and, if notes are displayed, a note for each mark that
// placeEventMarkers returns. All of it is clipped to the plot, so long notes do not run over the
// axes.
void GroupView::drawEventMarkers()
{
    GraphView& view = *graphView;
    if (!painter || view.eventPositions.isEmpty() || getPlotRegion().isEmpty())
        return;
    painter->save();
    // The painter stands at the panel's corner.
    painter->setClipRect(plotRect, Qt::IntersectClip);

    QFont font = view.axisTitleFont;
    font.setPointSize(9);
    view.setPainterFont(font, painter);
    const int px = view.getPainterFontPixelSize(painter);
    // The lines start a text height and a quarter below the plot top, which leaves the strip above
    // them free. With 12 pixel text that is 12 + 3 = 15 pixels.
    const int lineTop = plotRect.top() + px + px / 4;

    EventMarkerInput in;
    in.positions = view.eventPositions;
    in.notes = view.eventNotes;
    in.sampleInterval = view.document ? view.document->sampleInterval : 1.0;
    in.xMin = view.xDisplayMin;
    in.xMax = view.xDisplayMax;
    in.lineTop = lineTop;
    in.fontPixels = px;
    in.cascade = view.eventNotesCascade;
    // Gives the placement the panel's own X mapping, so markers line up with the data. The Y value
    // passed is a dummy and the row that comes back is dropped.
    in.column = [this](double x) {
        int cx = 0;
        int cy = 0;
        convertToScreenCoordinate(x, 0.0, cx, cy);
        return cx;
    };
    for (const EventMark& mark : placeEventMarkers(in)) {
        startOfDrawingGroup();
        painter->setPen(QPen(Qt::gray, 1));
        painter->drawLine(mark.column, lineTop, mark.column, plotRect.bottom());
        painter->setPen(graphPreferences().titleColor);
        drawText(mark.number.x(), mark.number.y(), mark.text);
        if (view.eventNotesDisplayed)
            drawText(mark.note.x(), mark.note.y(), mark.noteText);
        endOfDrawingGroup();
    }
    painter->restore();
}

void GroupView::drawGroupEmbellishments()
{
    noteDrawingHook("drawGroupEmbellishments");
    if (!painter)
        return;
    const GraphView& view = *graphView;
    if (view.xScaleBarsDisplayed || view.yScaleBarsDisplayed)
        drawScaleBars();
    // Events belong to the whole view, so just the panel flagged as front draws them; otherwise
    // every panel would repeat them. toggleFrontGroup and checkFrontGroupView set that flag.
    if (frontGroup && view.eventsDisplayed)
        drawEventMarkers();
}

void GroupView::fastDrawGroupEmbellishments()
{
    graphView->flush(*this);
}
