/*
 * Decides what a point of the graph view hits and how a zoom drag is shaped, from the values
 * passed in alone, with no state kept between calls. The press, double-click and hover decisions
 * are chains of tests, and where areas overlap the earlier test wins. Parts of a panel are stored
 * relative to its corner, so inPanel shifts the point before they are tested. During a zoom drag
 * zoomBoxOutline clamps the end and shapes the outline; at the release zoomTravel judges the
 * unclamped travel.
 */
#include "graph-view/MouseTargets.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kGrip = 15;
constexpr int kZoomThreshold = 10;

QPoint inPanel(const PanelHitArea& panel, QPoint point)
{
    return point - panel.rect.topLeft();
}

// A bar's rectangle counts only while its kind is displayed, as the rectangle may hold a place
// even when nothing is drawn there.
bool onScaleBar(const MouseScene& scene, const PanelHitArea& panel, QPoint point)
{
    const QPoint p = inPanel(panel, point);
    return (scene.xScaleBarsDisplayed && panel.xScaleBarRect.contains(p))
        || (scene.yScaleBarsDisplayed && panel.yScaleBarRect.contains(p));
}

bool onBoxes(const MouseScene& scene, QPoint point)
{
    return (scene.notesDisplayed && scene.notesRect.contains(point))
        || (scene.legendDisplayed && scene.legendRect.contains(point));
}

} // namespace

int panelUnder(const MouseScene& scene, QPoint point)
{
    // Runs backwards because the last panel is drawn on top, so the first hit is the visible one.
    for (qsizetype i = scene.panels.size() - 1; i >= 0; --i)
        if (scene.panels.at(i).shown && scene.panels.at(i).rect.contains(point))
            return int(i);
    // The fallback may itself be -1, so the caller must test the index before using it.
    return scene.front;
}

// QRect's right and bottom are the last pixels inside. For a 200 by 100 panel at (0, 0) they are
// 199 and 99, so the grip covers x 184 to 198 and y 84 to 98.
bool inGrip(const QRect& panel, QPoint point)
{
    const int dx = point.x() - panel.right();
    const int dy = point.y() - panel.bottom();
    return dx >= -kGrip && dx < 0 && dy >= -kGrip && dy < 0;
}

bool inXAxis(const MouseScene& scene, QPoint point)
{
    for (qsizetype i = scene.panels.size() - 1; i >= 0; --i) {
        const PanelHitArea& panel = scene.panels.at(i);
        if (panel.shown && panel.hasXAxis && panel.xAxisRect.contains(inPanel(panel, point)))
            return true;
    }
    return false;
}

bool inYAxis(const MouseScene& scene, QPoint point)
{
    for (qsizetype i = scene.panels.size() - 1; i >= 0; --i) {
        const PanelHitArea& panel = scene.panels.at(i);
        if (panel.shown && panel.yAxisRect.contains(inPanel(panel, point)))
            return true;
    }
    return false;
}

// Measurements come first, so a press during one never drags a box or starts a zoom. The boxes
// come before the triple click, so they can be dragged while the timer runs. Results found before
// the panel lookup keep the panel at -1 and both zoom flags false.
PressOutcome pressTarget(const MouseScene& scene, const MeasureModes& modes, bool doubleClickTimerRunning,
                         QPoint point)
{
    PressOutcome out;
    const auto done = [&out](PressTarget target) {
        out.target = target;
        return out;
    };
    if (modes.cursorRange)
        return done(inXAxis(scene, point) ? PressTarget::ResetCursorRange : PressTarget::UpdateCursorRange);
    // Must precede the general mouse test, which would take the second click for another first
    // one.
    if (modes.mouse && modes.firstClickDone)
        return done(PressTarget::MouseMeasureSecondClick);
    if (modes.mouse) {
        const bool twoClicks = modes.mouseMeasureType == 2 || modes.mouseMeasureType == 4;
        return done(twoClicks ? PressTarget::MouseMeasureFirstClick : PressTarget::MouseMeasureClick);
    }
    if (modes.point)
        return done(PressTarget::PointDone);
    if (modes.location)
        return done(PressTarget::Location);
    if (scene.notesDisplayed && scene.notesRect.contains(point))
        return done(PressTarget::Notes);
    if (scene.legendDisplayed && scene.legendRect.contains(point))
        return done(PressTarget::Legend);
    if (doubleClickTimerRunning)
        return done(PressTarget::TripleClick);

    out.panel = panelUnder(scene, point);
    if (out.panel < 0)
        return done(PressTarget::ZoomBox);
    const PanelHitArea& panel = scene.panels.at(out.panel);
    if (inGrip(panel.rect, point))
        return done(PressTarget::Grip);

    const QPoint p = inPanel(panel, point);
    // Below the top of the X axis area only X zooms; otherwise, left of the Y axis area's right
    // edge, only Y. With these at 180 and 40, (20, 190) gives X, (20, 100) gives Y and (100, 100)
    // gives both axes. X wins in the shared corner, so the flags are never both set here.
    out.zoomXOnly = p.y() > panel.xAxisRect.top();
    out.zoomYOnly = !out.zoomXOnly && p.x() < panel.yAxisRect.right();
    if (scene.xScaleBarsDisplayed && panel.xScaleBarRect.contains(p))
        return done(PressTarget::XScaleBar);
    if (scene.yScaleBarsDisplayed && panel.yScaleBarRect.contains(p))
        return done(PressTarget::YScaleBar);
    return done(PressTarget::ZoomBox);
}

// Whatever matches no box, scale bar or axis counts as the plot, even a point outside the panels.
DoubleClickTarget doubleClickTarget(const MouseScene& scene, QPoint point)
{
    if (scene.notesDisplayed && scene.notesRect.contains(point))
        return DoubleClickTarget::Notes;
    if (scene.legendDisplayed && scene.legendRect.contains(point))
        return DoubleClickTarget::Legend;
    for (const PanelHitArea& panel : scene.panels)
        if (panel.shown && onScaleBar(scene, panel, point))
            return DoubleClickTarget::ScaleBar;
    if (inXAxis(scene, point))
        return DoubleClickTarget::XAxis;
    if (inYAxis(scene, point))
        return DoubleClickTarget::YAxis;
    return DoubleClickTarget::Plot;
}

HoverCursor hoverCursor(const MouseScene& scene, QPoint point)
{
    for (const PanelHitArea& panel : scene.panels)
        if (panel.shown && inGrip(panel.rect, point))
            return HoverCursor::Arrow;
    if (onBoxes(scene, point))
        return HoverCursor::PointingHand;
    for (const PanelHitArea& panel : scene.panels)
        if (panel.shown && onScaleBar(scene, panel, point))
            return HoverCursor::PointingHand;
    if (scene.axesDisplayed)
        for (const PanelHitArea& panel : scene.panels) {
            const QPoint p = inPanel(panel, point);
            if (panel.shown && (panel.xAxisRect.contains(p) || panel.yAxisRect.contains(p)))
                return HoverCursor::Cross;
        }
    return HoverCursor::Zoom;
}

// std::clamp needs a low bound no greater than the high one. An empty rectangle has its bottom
// above its top, so the inner maximum raises the high bound. With a plot from x 50 to 149, x is
// held to 49 to 149.
QPoint clampToPlot(QPoint point, const QRect& plot, bool zoomXOnly, bool zoomYOnly)
{
    QPoint out = point;
    if (!zoomYOnly)
        out.setX(std::clamp(point.x(), plot.left() - 1, std::max(plot.left() - 1, plot.right())));
    if (!zoomXOnly)
        out.setY(std::clamp(point.y(), plot.top(), std::max(plot.top(), plot.bottom())));
    return out;
}

ZoomBoxOutline zoomBoxOutline(QPoint press, QPoint mouse, const QRect& plot, bool zoomXOnly, bool zoomYOnly)
{
    ZoomBoxOutline out;
    out.end = clampToPlot(mouse, plot, zoomXOnly, zoomYOnly);
    if (zoomXOnly) {
        out.bar = true;
        out.penWidth = 6;
        // A bar drawn to the right stops 5 pixels short of the end: from 100 to 140 it runs to
        // 135, while to the left, from 100 to 60, it reaches 60.
        const int x2 = out.end.x() < press.x() ? out.end.x() : out.end.x() - 5;
        out.line = QLine(press, QPoint(x2, press.y()));
        return out;
    }
    if (zoomYOnly) {
        out.bar = true;
        out.penWidth = 6;
        const int y2 = out.end.y() > press.y() ? out.end.y() - 5 : out.end.y();
        out.line = QLine(press, QPoint(press.x(), y2));
        return out;
    }
    // The sizes count both end pixels and are never 0. From (100, 100) to (90, 120) the width is
    // -11 and the height 21, so the rectangle starts at (90, 100) and measures 11 by 21.
    const int dx = out.end.x() - press.x();
    const int dy = out.end.y() - press.y();
    out.signedWidth = dx < 0 ? dx - 1 : dx + 1;
    out.signedHeight = dy < 0 ? dy - 1 : dy + 1;
    // A negative size reaches back from the press to the end point, both included.
    const int left = out.signedWidth < 0 ? press.x() + out.signedWidth + 1 : press.x();
    const int top = out.signedHeight < 0 ? press.y() + out.signedHeight + 1 : press.y();
    out.rect = QRect(left, top, std::abs(out.signedWidth), std::abs(out.signedHeight));
    return out;
}

// The sum of both distances decides whether the drag counts, then each axis is judged alone. A
// drag of 30 by 4 zooms X only; one of 6 by 5 passes with 11 and, as neither axis reaches 10, sets
// no flag and leaves both axes to zoom.
ZoomTravel zoomTravel(QPoint press, QPoint release)
{
    ZoomTravel out;
    const int dx = std::abs(release.x() - press.x());
    const int dy = std::abs(release.y() - press.y());
    const int m = dx + dy;
    if (m <= 1) {
        out.click = true;
    } else if (m < kZoomThreshold) {
        out.tooSmall = true;
    } else {
        out.xOnly = dx >= kZoomThreshold && dy < kZoomThreshold;
        out.yOnly = dy >= kZoomThreshold && dx < kZoomThreshold;
    }
    return out;
}
