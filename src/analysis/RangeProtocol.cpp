// The range protocol every range command shares: the range dialog in step with two
// cursors on the graph, and the tidying and snapping of the accepted range.

#include "analysis/LiveDialog.h"
#include "analysis/RangeDialog.h"
#include "data/GraphDocument.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The range's ends as fractions of the visible X range: the start is raised to 0 when not
// above it, the end lowered to 1 when not below it. An empty visible range gives no fraction
// to start from: its infinite quotients become 0 and 1 as well.
double startFraction(double x, double left, double width)
{
    // With a visible range of 0 to 200, x = 50 gives 0.25 and x = -10 gives 0. A zero width can
    // also yield NaN, which fails the comparison and becomes 0.
    const double fraction = (x - left) / width;
    return fraction > 0.0 && !std::isinf(fraction) ? fraction : 0.0;
}

double endFraction(double x, double left, double width)
{
    const double fraction = (x - left) / width;
    return fraction < 1.0 && !std::isinf(fraction) ? fraction : 1.0;
}

// The data X under the mouse, through the panel.
double pointerX(const GroupView& panel, const QMouseEvent* event)
{
    double x = 0.0;
    double y = 0.0;
    const QPoint at = event->position().toPoint();
    panel.convertFromScreenCoordinate(at.x(), at.y(), x, y);
    return x;
}

} // namespace

bool GraphView::getRange(const QString& title, double& appMin, double& appMax, double& appMinFraction,
                         double& appMaxFraction, double& viewMin, double& viewMax)
{
    bool appAllGroups = false;
    bool viewAllGroups = false;
    return getRange(title, appMin, appMax, appMinFraction, appMaxFraction, viewMin, viewMax, appAllGroups,
                    viewAllGroups, false);
}

// Finds a starting range in three steps: the view's last range, the application's, then stored
// fractions of the visible range. The dialog then runs in waitForLiveDialog while the cursor
// methods below follow it; the result is tidied before it is copied to the application's values.
bool GraphView::getRange(const QString& title, double& appMin, double& appMax, double& appMinFraction,
                         double& appMaxFraction, double& viewMin, double& viewMax, bool& appAllGroups,
                         bool& viewAllGroups, bool offerAllGroups)
{
    const double left = xDisplayMin;
    const double right = xDisplayMax;
    const double width = right - left;
    // The command's own values change only on acceptance.
    double startMin = viewMin;
    double startMax = viewMax;
    bool startAllGroups = viewAllGroups;
    if (!(startMax - startMin > 0.0)) {
        startMin = appMin;
        startMax = appMax;
        startAllGroups = appAllGroups;
    }
    const bool minOutside = !(startMin >= left && startMin < right);
    const bool maxOutside = !(startMax > left && startMax <= right);
    // One end outside the view is accepted; both outside, or a range under 0.2 percent of the
    // width, are replaced. With 0 to 1000 visible, 200 to 201 is 0.001 of the width, so fractions
    // of 0.25 and 0.75 would give 250 to 750.
    if ((minOutside && maxOutside) || std::fabs((startMax - startMin) / width) < 0.002) {
        startMin = left + width * appMinFraction;
        startMax = left + width * appMaxFraction;
    }

    GraphPreferences& prefs = graphPreferences();
    auto* dialog = new RangeDialog(this);
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    dialog->initialize(this, QPoint(prefs.rangeDialogLocationX, prefs.rangeDialogLocationY), startMin, startMax);
    dialog->messageLabel->setText(title);
    dialog->allGroupsCheckBox->setChecked(startAllGroups);
    dialog->fromLineEdit->setFocus();
    if (groupCount <= 1 || !offerAllGroups) {
        dialog->allGroupsCheckBox->hide();
        dialog->resize(dialog->minimumSizeHint());
    }

    QApplication::setOverrideCursor(Qt::SizeHorCursor);
    // initialize has already set both cursor positions; the flag must be on before the draw call,
    // which otherwise shows nothing.
    cursorMeasureActive = true;
    drawCursorMeasureRange();
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    QPointer<GraphView> view(this);
    QPointer<RangeDialog> guard(dialog);
    // The wait comes first in the expression, so view and guard are tested after it. Either object
    // can be destroyed while it runs.
    const bool accepted = waitForLiveDialog(dialog, this) == QDialog::Accepted && view && guard;

    if (accepted) {
        viewMin = dialog->fieldValue(dialog->fromLineEdit);
        viewMax = dialog->fieldValue(dialog->toLineEdit);
        tidyUpRange(viewMin, viewMax);
        viewAllGroups = dialog->allGroupsCheckBox->isChecked();
        appMin = viewMin;
        appMax = viewMax;
        appMinFraction = startFraction(viewMin, left, width);
        appMaxFraction = endFraction(viewMax, left, width);
        appAllGroups = viewAllGroups;
        prefs.rangeDialogLocationX = dialog->pos().x();
        prefs.rangeDialogLocationY = dialog->pos().y();
    }
    // The view is the dialog's parent; if the view has gone, guard is null and the delete does
    // nothing.
    delete guard.data();
    QApplication::restoreOverrideCursor();
    if (view) {
        drawCursorMeasureRange();
        cursorMeasureActive = false;
        if (graphWindow)
            graphWindow->setActiveWindow();
    }
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    return accepted;
}

void GraphView::tidyUpRange(double& min, double& max)
{
    if (min > max)
        std::swap(min, max);
    snapToVeryCloseAxisPoint(min);
    snapToVeryCloseAxisPoint(max);
}

int GraphView::snapToVeryCloseAxisPoint(double& x)
{
    if (!document || !document->xIntervalsEqual)
        return 0;
    const double interval = document->sampleInterval;
    const double d = (x - xDataMin) / interval;
    // An interval of 0 (one-point columns) or a value far beyond the int range: no sample to snap to.
    if (interval == 0.0 || !std::isfinite(d) || std::fabs(d) > 1e9)
        return 0;
    const double k = std::floor(d + 0.5);
    if (std::fabs(d - k) < 0.005)
        x = xDataMin + k * interval;
    return int(k);
}

void GraphView::updateRangeMin(double x)
{
    // Each draw call toggles: the first erases the cursors at the old place, the second draws them
    // at the new one, so the assignment must sit between them.
    drawCursorMeasureRange();
    rangeCursorMin = x;
    drawCursorMeasureRange();
}

void GraphView::updateRangeMax(double x)
{
    drawCursorMeasureRange();
    rangeCursorMax = x;
    drawCursorMeasureRange();
}

void GraphView::resetCursorMeasureRange(QMouseEvent* event)
{
    if (!cursorMeasureActive || !frontGroupView || !event)
        return;
    const double x = pointerX(*frontGroupView, event);
    // The signals go through the dialog's fields, whose changes come back to set the cursors; both
    // ends collapse onto the pointer.
    emit rangeMinChanged(x);
    emit rangeMaxChanged(x);
}

void GraphView::updateCursorMeasureRange(QMouseEvent* event)
{
    if (!cursorMeasureActive || !frontGroupView || !event)
        return;
    double x = pointerX(*frontGroupView, event);
    // std::clamp needs its lower bound first, hence the min and max in case the axis runs
    // backwards.
    x = std::clamp(x, std::min(xDisplayMin, xDisplayMax), std::max(xDisplayMin, xDisplayMax));
    if (!draggingRangeMin && !draggingRangeMax) {
        // The middle is that of the visible part of the range. With 0 to 400 visible and cursors
        // at 100 and 900 it is 250, so a drag at 300 moves the right end. While the chosen flag is
        // set, later moves keep that end.
        const double middle = (std::max(xDisplayMin, rangeCursorMin) + std::min(rangeCursorMax, xDisplayMax)) / 2;
        if (x < middle)
            draggingRangeMin = true;
        else
            draggingRangeMax = true;
    }
    if (draggingRangeMin) {
        emit rangeMinChanged(x);
        // Passing the other end pushes it along: with 100 to 200, dragging the start to 250 puts
        // both ends at 250 and avoids a reversed range.
        if (x > rangeCursorMax)
            emit rangeMaxChanged(x);
    } else {
        emit rangeMaxChanged(x);
        if (x < rangeCursorMin)
            emit rangeMinChanged(x);
    }
}

void GraphView::drawCursorMeasureRange()
{
    if (!shownRangeCursors.isEmpty()) {
        // The stored items are toggled rather than rebuilt, because the cursor values or scaling
        // may have changed since. One that has left overlayItems is skipped; toggling it would
        // bring it back.
        for (const OverlayItem& item : std::as_const(shownRangeCursors))
            if (overlayItems.contains(item))
                toggleOverlay(item);
        shownRangeCursors.clear();
        return;
    }
    if (!cursorMeasureActive || !frontGroupView)
        return;
    int x1 = 0;
    int x2 = 0;
    int unused = 0;
    frontGroupView->convertToScreenCoordinate(rangeCursorMin, 0.0, x1, unused);
    frontGroupView->convertToScreenCoordinate(rangeCursorMax, 0.0, x2, unused);
    x1 = std::clamp(x1 + frontGroupView->left(), -30000, 30000);
    x2 = std::clamp(x2 + frontGroupView->left(), -30000, 30000);
    const int top = 8;
    const int bottom = height() - 22;

    OverlayItem lines;
    lines.pen = QPen(overlayXorColor(Qt::red), 1);
    lines.lines.append(QLine(x1, top, x1, bottom));
    OverlayItem bars;
    bars.pen = QPen(overlayXorColor(Qt::red), 4);
    bars.pen.setCapStyle(Qt::FlatCap);
    if (x2 != x1) {
        lines.lines.append(QLine(x2, top, x2, bottom));
        // The thick bars need room between the lines; at 5 pixels or less, such as 100 and 104,
        // thin lines from 101 to 103 stand in.
        if (x2 - x1 > 5) {
            bars.lines = {QLine(x1 + 1, top, x2 - 4, top), QLine(x1 + 1, bottom - 3, x2 - 4, bottom - 3)};
        } else {
            for (int y : {top, top + 1, bottom, bottom - 1})
                lines.lines.append(QLine(x1 + 1, y, x2 - 1, y));
        }
    }
    shownRangeCursors.append(lines);
    if (!bars.lines.isEmpty())
        shownRangeCursors.append(bars);
    for (const OverlayItem& item : std::as_const(shownRangeCursors))
        toggleOverlay(item);
}
