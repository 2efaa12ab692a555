// Zooming: the remembered zoom states of the X axis and of every panel's Y axis, and the
// zoom a finished drag or click applies to the front panel.

#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <cmath>
#include <cstdlib>

namespace {

// A logarithmic axis shows only positive values: a range reaching 0 or below starts at the
// smallest positive data value instead.
void keepLogMinimumPositive(bool logAxis, double& displayMin, double dataMinPositive)
{
    // Only the lower end moves. Zooming out around 10 on a range 20 wide gives -10 to 30; with a
    // smallest positive value of 0.5, a logarithmic axis then shows 0.5 to 30.
    if (logAxis && displayMin <= 0.0)
        displayMin = dataMinPositive;
}

bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

// Pushes the X state on the view's stack and each panel's Y state on that panel's own. Call it
// before changing a range, or the state to return to is lost.
void GraphView::rememberZoomSettings()
{
    ZoomTracker x;
    x.displayMin = xDisplayMin;
    x.displayMax = xDisplayMax;
    x.displayScale = xDisplayScale;
    x.displayUnits = xDisplayUnits;
    x.minorTickInterval = xMinorTickInterval;
    x.majorTickInterval = xMajorTickInterval;
    x.xWidth = xWidth;
    x.autoTicks = xAutoTicks;
    xZoomStack.push(x);

    for (GroupView* panel : std::as_const(groupViews)) {
        if (!panel)
            continue;
        ZoomTracker y;
        y.displayMin = panel->yDisplayMin;
        y.displayMax = panel->yDisplayMax;
        y.displayScale = panel->yDisplayScale;
        y.displayUnits = panel->yDisplayUnits;
        y.minorTickInterval = panel->yMinorTickInterval;
        y.majorTickInterval = panel->yMajorTickInterval;
        y.autoTicks = panel->yAutoTicks;
        panel->zoomStack.push(y);
    }

    // Runs after the pushes, so nothing autoScale changes here gets into the states just saved.
    if (autoScaleX) {
        autoScaleY = false;
        autoScale(true, false);
    }
    autoScaleX = false;
    autoScaleY = false;
}

// Undoes the latest remembered zoom, last in, first out. The X stack decides: once it is empty the
// default range is used and the panels' stacks are not popped.
void GraphView::restoreZoomSettings()
{
    if (xZoomStack.isEmpty()) {
        defaultAxisRange();
        return;
    }
    const ZoomTracker x = xZoomStack.pop();
    xDisplayMin = x.displayMin;
    xDisplayMax = x.displayMax;
    xDisplayScale = x.displayScale;
    xDisplayUnits = x.displayUnits;
    xMinorTickInterval = x.minorTickInterval;
    xMajorTickInterval = x.majorTickInterval;
    xWidth = x.xWidth;
    xAutoTicks = x.autoTicks;

    for (GroupView* panel : std::as_const(groupViews)) {
        // A panel with nothing remembered keeps its present Y range while the others go back.
        if (!panel || panel->zoomStack.isEmpty())
            continue;
        const ZoomTracker y = panel->zoomStack.pop();
        panel->yDisplayMin = y.displayMin;
        panel->yDisplayMax = y.displayMax;
        panel->yDisplayScale = y.displayScale;
        panel->yDisplayUnits = y.displayUnits;
        panel->yMinorTickInterval = y.minorTickInterval;
        panel->yMajorTickInterval = y.majorTickInterval;
        panel->yAutoTicks = y.autoTicks;
    }
    fullRedraw();
}

// Acts on the distance between press and release: up to 1 is a click, 2 to 9 does nothing, and 10
// or more is a drag to a new range. X belongs to the view, Y to this panel alone.
void GroupView::doZoom()
{
    GraphView& view = *graphView;
    const QPoint press = view.pressPoint;
    const QPoint end = view.mousePoint;
    // Horizontal and vertical distance added up: 6 across and 3 down make 9, still too short for a
    // drag.
    const int m = std::abs(end.x() - press.x()) + std::abs(end.y() - press.y());

    if (m <= 1) {
        if (!view.shiftDown && !view.optionDown)
            return;
        double xc = 0.0;
        double yc = 0.0;
        convertFromScreenCoordinate(press.x(), press.y(), xc, yc);
        const double w = view.xDisplayMax - view.xDisplayMin;
        const double h = yDisplayMax - yDisplayMin;
        // Checked before anything is remembered, so a rejected click leaves no entry on the
        // stacks.
        if (!finite(xc, yc) || !finite(w, h))
            return;
        view.rememberZoomSettings();
        if (view.shiftDown) {
            // Twice the range, centred on the click: 0 to 100 clicked at 40 becomes -60 to 140.
            // Shift wins when both keys are down.
            view.xDisplayMin = xc - w;
            view.xDisplayMax = xc + w;
            yDisplayMin = yc - h;
            yDisplayMax = yc + h;
            // Before the ticks, so that they are chosen for the range that is shown.
            keepLogMinimumPositive(view.xLogAxis, view.xDisplayMin, view.xDataMinPositive);
            keepLogMinimumPositive(view.yLogAxis, yDisplayMin, yDataMinPositive);
            view.xAxisDisplayRangeChanged();
            yAxisDisplayRangeChanged();
        } else {
            // Half the range, centred on the click: 0 to 100 clicked at 40 becomes 15 to 65.
            view.xDisplayMin = xc - w / 4;
            view.xDisplayMax = xc + w / 4;
            yDisplayMin = yc - h / 4;
            yDisplayMax = yc + h / 4;
            keepLogMinimumPositive(view.xLogAxis, view.xDisplayMin, view.xDataMinPositive);
            keepLogMinimumPositive(view.yLogAxis, yDisplayMin, yDataMinPositive);
        }
        view.fullRedraw();
        return;
    }
    if (m <= 9)
        return;

    view.rememberZoomSettings();
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    convertFromScreenCoordinate(press.x(), press.y(), x1, y1);
    convertFromScreenCoordinate(end.x(), end.y() + 1, x2, y2);
    // An equal pair fails the test for its axis below, which leaves that axis as it is. With both
    // flags set neither range changes.
    if (view.zoomXOnly)
        y2 = y1;
    if (view.zoomYOnly)
        x2 = x1;
    // A drag may run in either direction, while the tests below need the smaller value first.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // A pair that is equal would make a range of no width.
    if (y1 < y2 && finite(y1, y2) && y2 > yDisplayMin) {
        yDisplayMin = y1;
        yDisplayMax = y2;
        yAxisDisplayRangeChanged();
        gridsDirty = true;
        update();
    }
    // The selection must end above the present minimum, and it is not cut to the present range. On
    // 0 to 100, a drag over -20 to -5 is ignored, but one over -5 to 30 is taken whole.
    if (x1 < x2 && finite(x1, x2) && x2 > view.xDisplayMin) {
        view.xDisplayMin = x1;
        view.xDisplayMax = x2;
        view.xAxisDisplayRangeChanged();
    }
    view.fullRedraw();
}
