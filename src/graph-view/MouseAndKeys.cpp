// The graph view's mouse and keyboard: the routing of events to the active measurement, the
// zoom box, the drags of the boxes, scale bars and panel edges, the cursor shapes, the double
// and triple clicks, and the graph's keys.

#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/MeasurementHooks.h"
#include "graph-view/MouseTargets.h"
#include "graph-view/OutputState.h"
#include "graph-view/ViewEnvironment.h"

#include "data/Rounding.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

namespace {

using Button = GraphViewHost::ToolbarButton;

// Copies the panels and boxes into a plain snapshot for the hit tests of MouseTargets. A null
// panel still gets an entry, marked as not shown, because mousePressEvent uses a scene index to
// look up displayOrder: the two lists must keep the same length and order. The front index is -1
// when the front panel is not in displayOrder.
MouseScene sceneOf(const GraphView& view)
{
    MouseScene scene;
    for (const GroupView* panel : std::as_const(view.displayOrder)) {
        PanelHitArea area;
        if (panel) {
            area.rect = *panel;
            area.plotRect = panel->plotRect;
            area.xAxisRect = panel->xAxisRect;
            area.yAxisRect = panel->yAxisRect;
            area.xScaleBarRect = panel->xScaleBarRect;
            area.yScaleBarRect = panel->yScaleBarRect;
            area.shown = !panel->hidden && !panel->visibleRegion.isEmpty();
            area.hasXAxis = panel->hasXAxis;
        } else {
            area.shown = false;
        }
        scene.panels.append(area);
    }
    scene.front = int(view.displayOrder.indexOf(view.frontGroupView));
    scene.notesDisplayed = view.notesDisplayed;
    scene.legendDisplayed = view.legendDisplayed;
    scene.axesDisplayed = view.axesDisplayed;
    scene.xScaleBarsDisplayed = view.xScaleBarsDisplayed;
    scene.yScaleBarsDisplayed = view.yScaleBarsDisplayed;
    scene.notesRect = view.notesRect;
    scene.legendRect = view.legendRect;
    return scene;
}

// The front panel's plot in widget coordinates.
QRect frontPlot(const GraphView& view)
{
    const GroupView* front = view.frontGroupView;
    return front ? QRect(front->plotRect).translated(front->topLeft()) : QRect();
}

// Overwrites all four flags from the event, so a flag set in any other way lasts only until the
// next mouse or key event. On macOS Qt by default reports the Command key as ControlModifier and
// the Control key as MetaModifier, which is why the names look crossed.
void refreshModifiers(GraphView& view, Qt::KeyboardModifiers modifiers)
{
    view.shiftDown = modifiers.testFlag(Qt::ShiftModifier);
    view.commandDown = modifiers.testFlag(Qt::ControlModifier);
    view.controlDown = modifiers.testFlag(Qt::MetaModifier);
    view.optionDown = modifiers.testFlag(Qt::AltModifier);
}

// The mouse handlers return early without a front panel, since their later steps use
// frontGroupView.
bool hasPanels(const GraphView& view)
{
    return !view.groupViews.isEmpty() && view.frontGroupView;
}

// Covers the moves of boxes, scale bars and panel edges. A zoom drag is not among them: buttonDown
// tracks that one.
bool dragging(const GraphView& view)
{
    return view.draggingNotes || view.draggingLegend || view.draggingXScaleBar || view.draggingYScaleBar
        || view.resizingGroup;
}

// False also when the running application is of another class, since the cast then gives null.
bool dialogShowing()
{
    const auto* app = qobject_cast<WindowManagerApplication*>(QCoreApplication::instance());
    return app && app->dialogShowing;
}

// What a toolbar button runs, for a window without the toolbar.
void runButtonCommand(GraphView& view, Button button)
{
    switch (button) {
    case Button::Color: view.changeColor(); break;
    case Button::AxisType: view.linearToLog(); break;
    case Button::Symbol: view.changeSymbol(); break;
    case Button::LineThickness: view.changeLineThickness(); break;
    case Button::PlotType: view.changePlotType(); break;
    case Button::SymbolSize: view.changeSymbolSize(); break;
    case Button::FirstEpisode: view.firstEpisode(); break;
    case Button::LastEpisode: view.lastEpisode(); break;
    case Button::NextEpisode: view.nextEpisode(); break;
    case Button::PreviousEpisode: view.previousEpisode(); break;
    case Button::ReviewEpisodes: view.reviewEpisodes(); break;
    case Button::ScrollLeft: view.scrollLeft(); break;
    case Button::ScrollUp: view.scrollUp(); break;
    case Button::ScrollRight: view.scrollRight(); break;
    case Button::ScrollDown: view.scrollDown(); break;
    default: break;
    }
}

// True when the window's toolbar took the click.
bool clickButton(GraphView& view, Button button)
{
    // The result tells clickSymbolSize whether the command is still to come: a toolbar click runs
    // later, while the direct command has already run when this returns.
    if (view.graphWindow && view.graphWindow->clickToolbarButton(button))
        return true;
    runButtonCommand(view, button);
    return false;
}

// "+" and "-": the symbol-size button with Shift seen as released or held. A toolbar click
// animates and runs later, so events are processed for a while with the forced state.
void clickSymbolSize(GraphView& view, bool smaller)
{
    // Processing events can run code that deletes the view, so the loop and the restoring of the
    // flag both test this pointer first.
    const QPointer<GraphView> alive(&view);
    const bool saved = view.shiftDown;
    view.shiftDown = smaller;
    if (clickButton(view, Button::SymbolSize)) {
        // processEvents may return early once no events are left, so the loop repeats until 200 ms
        // have passed. The lower bound of 1 keeps the time passed on positive when the deadline
        // expires between the test and the call.
        const QDeadlineTimer deadline(200);
        while (alive && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    if (alive)
        view.shiftDown = saved;
}

// The flag a modifier key sets; null for other keys.
bool* modifierFlag(GraphView& view, int key)
{
    // The pointer leads into the view itself, so the key handlers can change the flag through it.
    // The pairs must match those of refreshModifiers, or a key press and its modifier state would
    // set different flags.
    switch (key) {
    case Qt::Key_Shift: return &view.shiftDown;
    case Qt::Key_Control: return &view.commandDown;
    case Qt::Key_Meta: return &view.controlDown;
    case Qt::Key_Alt: return &view.optionDown;
    default: return nullptr;
    }
}

} // namespace

bool GraphView::mouseInXAxis(QPoint point) const
{
    return inXAxis(sceneOf(*this), point);
}

bool GraphView::mouseInYAxis(QPoint point) const
{
    return inYAxis(sceneOf(*this), point);
}

// Works as a toggle: a call with an outline shown erases it, and the next call draws one from
// pressPoint and mousePoint. Moving the outline therefore takes two calls.
void GraphView::drawZoomBoxOutline()
{
    if (zoomOutlineShown) {
        zoomOutlineShown = false;
        // Erasing uses the stored item, not the current points, which may have changed since it
        // was drawn. An item no longer in the overlay list is only marked as not shown, because
        // toggling it would draw it again.
        if (overlayItems.contains(zoomOutline))
            toggleOverlay(zoomOutline);
        return;
    }
    if (!frontGroupView)
        return;
    const ZoomBoxOutline outline = zoomBoxOutline(pressPoint, mousePoint, frontPlot(*this), zoomXOnly, zoomYOnly);
    // The mouse point takes the clamped end, so the view's state agrees with the outline on
    // screen.
    mousePoint = outline.end;
    OverlayItem item;
    if (outline.bar)
        item.lines = {outline.line};
    else
        item.rects = {outline.rect};
    // The flat cap keeps a thick bar from reaching past its end points, and the miter join keeps
    // the rectangle's corners square.
    item.pen = QPen(overlayXorColor(Qt::red), outline.penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    item.clip = frontGroupView->visibleRegion;
    zoomOutline = item;
    zoomOutlineShown = true;
    toggleOverlay(item);
}

void GraphView::drawDraggedObject()
{
    // The position comes from the whole travel since the press, so rounding or skipped moves
    // cannot add up. With the origin at (40, 30), a press at (50, 35) and the mouse at (70, 45),
    // the object goes to (60, 40). Only a difference of points is used, so the same sum serves the
    // boxes in widget coordinates and the scale bars in panel coordinates.
    const QPoint to = dragOrigin + (mousePoint - pressPoint);
    GroupView* front = frontGroupView;
    if (draggingNotes) {
        notesRect.move(to.x(), to.y());
        flush(rect());
    } else if (draggingLegend) {
        legendRect.move(to.x(), to.y());
        flush(rect());
    } else if (draggingXScaleBar && front) {
        front->xScaleBarRect.move(to.x(), to.y());
        front->fastUpdate();
    } else if (draggingYScaleBar && front) {
        front->yScaleBarRect.move(to.x(), to.y());
        front->fastUpdate();
    } else if (resizingGroup && front) {
        // The height that the panels share. With 600 available, a panel top at 20 and the mouse at
        // 320, the panel becomes 300 high and its relative height 0.5. The test below also keeps
        // the division from meeting zero.
        const double available = height() - xAxisHeight;
        if (available <= 0)
            return;
        // Above the panel's top the height would turn negative: the layout's least height holds.
        const int least = roundToInt(25 * outputState().outputScale);
        const int h = std::max(mousePoint.y() - front->top(), least);
        front->resizeGroup(front->width(), h);
        front->relativeHeight = h / available;
        visibilityPending = true;
        layoutPending = true;
        fullRedraw();
    }
}

// pressTarget decides what the press means, and two switches and a tail act on it. The first
// switch holds the targets that must leave pressPoint alone, the second those that need the new
// point but no panel, and the tail brings the pressed panel to the front and starts a resize, a
// scale bar drag or a zoom.
void GraphView::mousePressEvent(QMouseEvent* event)
{
    refreshModifiers(*this, event->modifiers());
    if (!hasPanels(*this))
        return;
    // Cleared first, so that only the branches that follow the mouse with the button held set it
    // again.
    buttonDown = false;
    const QPoint point = event->position().toPoint();
    MeasureModes modes;
    modes.cursorRange = cursorMeasureActive;
    modes.location = locationMeasureActive;
    modes.point = pointMeasureActive;
    modes.mouse = mouseMeasureActive;
    modes.firstClickDone = firstClickDone;
    modes.mouseMeasureType = mouseMeasureType;
    const PressOutcome outcome = pressTarget(sceneOf(*this), modes, doubleClickTimer != 0, point);
    MeasurementHooks& hooks = MeasurementHooks::installed();
    // A hook or a command may end with the view deleted; members are touched after such a call
    // only while this pointer is set.
    const QPointer<GraphView> alive(this);

    switch (outcome.target) {
    case PressTarget::ResetCursorRange:
        hooks.resetCursorMeasureRange(*this, event);
        if (alive)
            buttonDown = true;
        return;
    case PressTarget::UpdateCursorRange:
        hooks.updateCursorMeasureRange(*this, event);
        if (alive)
            buttonDown = true;
        return;
    // This case returns before pressPoint is replaced, so the first click's position is still
    // there when the hook runs. firstClickDone is cleared only after the hook, which thus still
    // sees it set.
    case PressTarget::MouseMeasureSecondClick:
        hooks.reportMouseMeasureDialogClick(*this, event);
        if (alive)
            firstClickDone = false;
        return;
    default:
        break;
    }

    pressPoint = point;
    mousePoint = point;
    switch (outcome.target) {
    // Nothing is reported yet: the flag makes the next press the second click and lets
    // mouseMoveEvent draw the feedback in between.
    case PressTarget::MouseMeasureFirstClick:
        firstClickDone = true;
        return;
    case PressTarget::MouseMeasureClick:
        hooks.reportMouseMeasureDialogClick(*this, event);
        return;
    case PressTarget::PointDone:
        emit pointDialogDone();
        return;
    case PressTarget::Location:
        hooks.updateLocationMeasure(*this, event);
        if (alive)
            buttonDown = true;
        return;
    case PressTarget::Notes:
        draggingNotes = true;
        dragOrigin = notesRect.topLeft();
        return;
    case PressTarget::Legend:
        draggingLegend = true;
        dragOrigin = legendRect.topLeft();
        return;
    case PressTarget::TripleClick:
        defaultAxisRange();
        return;
    default:
        break;
    }

    // The index belongs to the order at the time of the press, so it is turned into a pointer
    // before the front panel changes; from there on only frontGroupView is used. An index of -1
    // leaves the front panel as it is.
    GroupView* panel = outcome.panel >= 0 ? displayOrder.value(outcome.panel) : nullptr;
    if (panel && panel != frontGroupView)
        toggleFrontGroup(panel);
    // The pointer is tested first because frontGroupView is itself a member of the view.
    if (!alive || !frontGroupView)
        return;

    // A resize stores no drag origin, since drawDraggedObject measures the new height from the
    // panel's top.
    if (outcome.target == PressTarget::Grip) {
        resizingGroup = true;
        return;
    }
    zoomXOnly = outcome.zoomXOnly;
    zoomYOnly = outcome.zoomYOnly;
    if (outcome.target == PressTarget::XScaleBar) {
        draggingXScaleBar = true;
        dragOrigin = frontGroupView->xScaleBarRect.topLeft();
    } else if (outcome.target == PressTarget::YScaleBar) {
        draggingYScaleBar = true;
        dragOrigin = frontGroupView->yScaleBarRect.topLeft();
    } else {
        // The first outline is drawn at once, with both corners at the press, so each later move
        // finds one to erase.
        buttonDown = true;
        drawZoomBoxOutline();
    }
}

// The order of the branches is the priority: an active measurement takes the move, then a drag,
// then a zoom box, and the hover cursor is chosen only when none of these is under way.
void GraphView::mouseMoveEvent(QMouseEvent* event)
{
    refreshModifiers(*this, event->modifiers());
    if (!hasPanels(*this))
        return;
    const QPoint point = event->position().toPoint();
    MeasurementHooks& hooks = MeasurementHooks::installed();

    if (cursorMeasureActive) {
        // With the button up only the cursor shape changes. changeOverrideCursor replaces an
        // override cursor that is already set and does nothing without one, so one must have been
        // set before.
        if (buttonDown)
            hooks.updateCursorMeasureRange(*this, event);
        else if (axesDisplayed)
            QGuiApplication::changeOverrideCursor(mouseInXAxis(point) ? Qt::CrossCursor : Qt::SizeHorCursor);
    } else if (locationMeasureActive) {
        if (buttonDown)
            hooks.updateLocationMeasure(*this, event);
    } else if (pointMeasureActive) {
        hooks.updatePointDialog(*this, event);
    } else if (mouseMeasureActive) {
        // The feedback is drawn at the mouse point: every mark goes before the point moves.
        if (firstClickDone)
            amplitudeMeasure ? hooks.drawAmplitudeDifferenceFeedback(*this) : hooks.drawDistanceFeedback(*this);
        if (amplitudeMeasure)
            hooks.drawAmplitudeFeedback(*this);
        // The hook calls above erase the marks at the old point and the same calls below draw them
        // at the new one. Both groups need the same conditions, or a mark stays behind.
        mousePoint = point;
        if (firstClickDone)
            amplitudeMeasure ? hooks.drawAmplitudeDifferenceFeedback(*this) : hooks.drawDistanceFeedback(*this);
        if (amplitudeMeasure)
            hooks.drawAmplitudeFeedback(*this);
        hooks.updateMouseDialog(*this, event);
    } else if (dragging(*this)) {
        mousePoint = point;
        drawDraggedObject();
    } else if (buttonDown) {
        // Without this erasing call the next call would only erase, and the move would end with no
        // outline.
        if (zoomOutlineShown)
            drawZoomBoxOutline();
        mousePoint = point;
        drawZoomBoxOutline();
    } else {
        switch (hoverCursor(sceneOf(*this), point)) {
        case HoverCursor::Arrow: setCursor(Qt::ArrowCursor); break;
        case HoverCursor::PointingHand: setCursor(Qt::PointingHandCursor); break;
        case HoverCursor::Cross: setCursor(Qt::CrossCursor); break;
        case HoverCursor::Zoom: setCursor(viewEnvironment().zoomCursor()); break;
        }
    }
}

void GraphView::mouseReleaseEvent(QMouseEvent* event)
{
    refreshModifiers(*this, event->modifiers());
    if (!hasPanels(*this))
        return;
    if (cursorMeasureActive || locationMeasureActive) {
        buttonDown = false;
        draggingRangeMin = false;
        draggingRangeMax = false;
    } else if (dragging(*this)) {
        // The moves have already applied each new position or height, so the release only ends the
        // drag.
        draggingNotes = draggingLegend = draggingXScaleBar = draggingYScaleBar = resizingGroup = false;
    } else if (buttonDown) {
        // The outline goes before any zoom redraws the panel, and while buttonDown still marks the
        // drag as open.
        if (zoomOutlineShown)
            drawZoomBoxOutline();
        buttonDown = false;
        if (!afterDoubleClick) {
            const QPoint release = event->position().toPoint();
            const ZoomTravel travel = zoomTravel(pressPoint, release);
            bool zooms = !travel.tooSmall;
            // A click is not too small, so it still reaches doZoom, with both points equal. Any
            // remaining pixel of travel is dropped here.
            if (travel.click) {
                mousePoint = pressPoint;
            } else {
                // The axis chosen by the press is kept and the travel may add the other. A press
                // in the X axis area moved 3 across and 20 down ends with both flags set, which
                // clampToPlot leaves unclamped and the test below rejects.
                zoomXOnly = zoomXOnly || travel.xOnly;
                zoomYOnly = zoomYOnly || travel.yOnly;
                mousePoint = clampToPlot(release, frontPlot(*this), zoomXOnly, zoomYOnly);
                // A drag that the plot's edges hold to a point is no click, and a drag
                // that neither axis may take zooms nothing.
                zooms = zooms && (mousePoint - pressPoint).manhattanLength() > 1 && !(zoomXOnly && zoomYOnly);
            }
            if (zooms)
                frontGroupView->doZoom();
        }
    }
    // Each release that passes the panel check clears the flag, so one double click holds back one
    // release at most.
    afterDoubleClick = false;
}

void GraphView::mouseDoubleClickEvent(QMouseEvent* event)
{
    refreshModifiers(*this, event->modifiers());
    if (!hasPanels(*this))
        return;
    // The two measurements below handle the double click themselves and return before any edit
    // command or zoom reset; here the displayed X limits are sent out as the range's ends.
    if (cursorMeasureActive) {
        emit rangeMinChanged(xDisplayMin);
        emit rangeMaxChanged(xDisplayMax);
        return;
    }
    if (locationMeasureActive) {
        emit locationDialogDone();
        return;
    }

    // The release erases an outline only while buttonDown is set, and that is about to be cleared,
    // so one still shown must go now.
    if (zoomOutlineShown)
        drawZoomBoxOutline();
    buttonDown = false;
    const QPointer<GraphView> alive(this);
    switch (doubleClickTarget(sceneOf(*this), event->position().toPoint())) {
    case DoubleClickTarget::Notes: editNotes(); break;
    case DoubleClickTarget::Legend: symbolsAndLines(1); break;
    case DoubleClickTarget::ScaleBar: axisAndScaleBar(); break;
    case DoubleClickTarget::XAxis: changeAxisRange(true); break;
    case DoubleClickTarget::YAxis: changeAxisRange(false); break;
    case DoubleClickTarget::Plot:
        // While a dialog shows, a double click on the plot neither restores the zoom nor starts
        // the timer, so no triple click can follow it.
        if (!dialogShowing()) {
            restoreZoomSettings();
            // Only one timer id is kept. An older timer left running would no longer match it in
            // timerEvent and would go on firing.
            if (doubleClickTimer)
                killTimer(doubleClickTimer);
            // A press before this timer fires counts as a triple click and sets the default axis
            // range, unless a measurement or a displayed box takes it first.
            doubleClickTimer = startTimer(QApplication::doubleClickInterval());
        }
        break;
    }
    if (alive)
        afterDoubleClick = true;
}

// Qt timers repeat, so the first firing kills the timer and resets the id to 0, which stands for
// no timer. From then on a press is an ordinary one again.
void GraphView::timerEvent(QTimerEvent* event)
{
    if (doubleClickTimer && event->timerId() == doubleClickTimer) {
        killTimer(doubleClickTimer);
        doubleClickTimer = 0;
        return;
    }
    QWidget::timerEvent(event);
}

// Returning false tells Qt that the focus did not move, so Tab and Backtab arrive in keyPressEvent
// as episode keys.
bool GraphView::focusNextPrevChild(bool)
{
    return false;
}

// The flags are refreshed before the switch because Space, A and Tab choose their command by
// shiftDown.
void GraphView::keyPressEvent(QKeyEvent* event)
{
    refreshModifiers(*this, event->modifiers());
    switch (event->key()) {
    case Qt::Key_Space:
        shiftDown ? previousEpisodeOverlay() : nextEpisodeOverlay();
        break;
    case Qt::Key_Plus: clickSymbolSize(*this, false); break;
    case Qt::Key_Minus: clickSymbolSize(*this, true); break;
    // The shifted characters are listed too, so on layouts where they share a key the command
    // works with or without Shift.
    case Qt::Key_Comma:
    case Qt::Key_Less: clickButton(*this, Button::FirstEpisode); break;
    case Qt::Key_Period:
    case Qt::Key_Greater: clickButton(*this, Button::LastEpisode); break;
    case Qt::Key_2: increaseGroupAxisRange(); break;
    case Qt::Key_4: decreaseXAxisRange(); break;
    case Qt::Key_6: increaseXAxisRange(); break;
    case Qt::Key_8: decreaseGroupAxisRange(); break;
    case Qt::Key_A: shiftDown ? defaultAxisRange() : defaultGroupAxisRange(); break;
    case Qt::Key_C: clickButton(*this, Button::Color); break;
    case Qt::Key_L: clickButton(*this, Button::AxisType); break;
    case Qt::Key_S: clickButton(*this, Button::Symbol); break;
    case Qt::Key_T: clickButton(*this, Button::LineThickness); break;
    case Qt::Key_Y: clickButton(*this, Button::PlotType); break;
    case Qt::Key_N: nextGroup(); break;
    case Qt::Key_P: previousGroup(); break;
    case Qt::Key_Tab: clickButton(*this, shiftDown ? Button::PreviousEpisode : Button::NextEpisode); break;
    // Qt commonly reports Shift+Tab as Backtab, so both forms lead to the previous episode.
    case Qt::Key_Backtab: clickButton(*this, Button::PreviousEpisode); break;
    case Qt::Key_Return: clickButton(*this, Button::ReviewEpisodes); break;
    case Qt::Key_Backspace: mostRecentEpisode(); break;
    case Qt::Key_Clear: repaint(); break;
    case Qt::Key_Left: clickButton(*this, Button::ScrollLeft); break;
    case Qt::Key_Up: clickButton(*this, Button::ScrollUp); break;
    case Qt::Key_Right: clickButton(*this, Button::ScrollRight); break;
    case Qt::Key_Down: clickButton(*this, Button::ScrollDown); break;
    default:
        // A modifier key's own press need not list that key among its modifiers on every platform,
        // so its flag is set here, after the refresh.
        if (bool* flag = modifierFlag(*this, event->key())) {
            *flag = true;
        } else {
            // An unused key is passed on to the parent widget.
            event->ignore();
            return;
        }
    }
    event->accept();
}

void GraphView::keyReleaseEvent(QKeyEvent* event)
{
    // The event of a modifier key reports that key as already released, also when it only
    // repeats: the key's own flag follows the event instead.
    bool* flag = modifierFlag(*this, event->key());
    // Read before the refresh overwrites it. For a repeating Shift the refresh clears shiftDown,
    // and the last line sets it again from this value; a real release is no repeat and leaves it
    // false.
    const bool wasDown = flag && *flag;
    refreshModifiers(*this, event->modifiers());
    if (!flag) {
        event->ignore();
        return;
    }
    *flag = event->isAutoRepeat() && wasDown;
}
