// The location and point pickers: the location dialog in step with one cursor on the
// graph, and the point dialog that follows the mouse until a click.

#include "analysis/LiveDialog.h"
#include "analysis/LocationDialog.h"
#include "analysis/MouseDialogs.h"
#include "analysis/RangeDialog.h"
#include "data/Group.h"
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

namespace {

// One picker at a time: the wait is a nested event loop, so a command can ask for a second picker
// while the first is still open.
bool pickerRunning(const GraphView& view)
{
    return view.cursorMeasureActive || view.locationMeasureActive || view.pointMeasureActive
           || view.mouseMeasureActive;
}

// The dialog's place is kept for the next live dialog.
void rememberPlace(const QDialog* dialog)
{
    if (!dialog)
        return;
    graphPreferences().rangeDialogLocationX = dialog->pos().x();
    graphPreferences().rangeDialogLocationY = dialog->pos().y();
}

// The end of every picker: the override cursor restored, the graph window active again,
// pending events processed and the dialog-showing flag lowered.
void endPicking(GraphView* view)
{
    // Pops what beginPicking pushed; Qt keeps override cursors on a stack, so the two calls must
    // stay paired.
    QApplication::restoreOverrideCursor();
    if (view && view->graphWindow)
        view->graphWindow->setActiveWindow();
    if (WindowManagerApplication* app = wmApp()) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

// Raises the dialog-showing flag and sets the override cursor for the picker.
void beginPicking(Qt::CursorShape shape)
{
    if (WindowManagerApplication* app = wmApp())
        app->dialogShowing = true;
    QApplication::setOverrideCursor(shape);
}

} // namespace

void GraphView::removeOverlayItems(QList<OverlayItem>& items)
{
    // toggleOverlay both shows and removes an item, so one that has already left overlayItems is
    // skipped; toggling it would bring it back.
    for (const OverlayItem& item : std::as_const(items))
        if (overlayItems.contains(item))
            toggleOverlay(item);
    items.clear();
}

// Blocks until the dialog closes and writes x only on OK. The field, not the mouse, is the master:
// initialize and each mouse move write text, the text change sets locationCursorX, and that value
// is what comes back.
bool GraphView::poseLocationDialog(const QString& prompt, double startX, double& x)
{
    if (pickerRunning(*this))
        return false;
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    GraphPreferences& prefs = graphPreferences();
    auto* dialog = new LocationDialog(this);
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    // locationMeasureActive is still false here, so the starting text only stores locationCursorX;
    // the first cursor is drawn by the drawLocationMeasurer call below.
    dialog->initialize(this, QPoint(prefs.rangeDialogLocationX, prefs.rangeDialogLocationY), startX);
    dialog->messageLabel->setText(prompt);
    dialog->allGroupsCheckBox->setChecked(false);
    dialog->allGroupsCheckBox->hide();
    dialog->adjustSize();
    dialog->locationLineEdit->setFocus();

    beginPicking(Qt::UpArrowCursor);
    locationMeasureActive = true;
    drawLocationMeasurer();
    QPointer<GraphView> view(this);
    QPointer<LocationDialog> guard(dialog);
    // Destroying the view also destroys its child dialog, so both pointers are checked before a
    // member is read.
    const bool accepted = waitForLiveDialog(dialog, this) == QDialog::Accepted && view && guard;
    if (accepted) {
        x = locationCursorX;
        snapToVeryCloseAxisPoint(x);
    }
    rememberPlace(guard);
    delete guard.data();
    if (view) {
        // Erases the cursor, since a call with one shown only removes it.
        if (!shownLocationCursor.isEmpty())
            drawLocationMeasurer();
        locationMeasureActive = false;
    }
    endPicking(view);
    return accepted;
}

// Mouse to field: locationChanged sets the dialog's text, and the text change returns through
// updateLocationFeedback, so the cursor stands at the rounded value shown.
void GraphView::updateLocationMeasure(QMouseEvent* event)
{
    if (!locationMeasureActive || !frontGroupView || !event)
        return;
    double x = 0.0;
    double y = 0.0;
    const QPoint at = event->position().toPoint();
    frontGroupView->convertFromScreenCoordinate(at.x(), at.y(), x, y);
    // std::clamp needs its bounds in order, and the display limits may run either way.
    x = std::clamp(x, std::min(xDisplayMin, xDisplayMax), std::max(xDisplayMin, xDisplayMax));
    emit locationChanged(x);
}

void GraphView::updateLocationFeedback(double x)
{
    // The old cursor goes first; otherwise the call below would only erase it and draw nothing at
    // x.
    if (!shownLocationCursor.isEmpty())
        drawLocationMeasurer();
    locationCursorX = x;
    drawLocationMeasurer();
}

void GraphView::drawLocationMeasurer()
{
    if (!shownLocationCursor.isEmpty()) {
        removeOverlayItems(shownLocationCursor);
        return;
    }
    if (!locationMeasureActive || !frontGroupView)
        return;
    int px = 0;
    int py = 0;
    frontGroupView->convertToScreenCoordinate(locationCursorX, 0.0, px, py);
    // The conversion is relative to the panel, hence left(); the clamp bounds the pixel of a
    // far-off value, such as a typed X well outside the display.
    px = std::clamp(px + frontGroupView->left(), -30000, 30000);
    OverlayItem cursor;
    cursor.pen = QPen(overlayXorColor(Qt::red), 1);
    cursor.lines.append(QLine(px, 8, px, height() - 26));
    shownLocationCursor.append(cursor);
    toggleOverlay(cursor);
}

// Blocks until a click or a button closes the dialog. The result tells only whether it was
// accepted: if the mouse has not been over a panel, group, x and y keep the caller's values.
bool GraphView::posePointDialog(const QString& prompt, int& group, double& x, double& y)
{
    if (pickerRunning(*this))
        return false;
    auto* dialog = new PointDialog(this);
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    initializePointDialog(dialog);
    dialog->messageLabel->setText(prompt);
    dialog->adjustSize();

    // Only a point converted during this dialog is returned.
    pointPanel = nullptr;
    beginPicking(Qt::CrossCursor);
    pointMeasureActive = true;
    QPointer<GraphView> view(this);
    QPointer<PointDialog> guard(dialog);
    const bool accepted = waitForLiveDialog(dialog, this) == QDialog::Accepted && view && guard;
    if (accepted && pointPanel && pointPanel->group) {
        group = pointPanel->group->groupNumber;
        x = pointX;
        y = pointY;
    }
    rememberPlace(guard);
    delete guard.data();
    if (view)
        pointMeasureActive = false;
    endPicking(view);
    return accepted;
}

void GraphView::updatePointDialog(QMouseEvent* event)
{
    if (!pointMeasureActive || !event)
        return;
    const QPoint at = event->position().toPoint();
    GroupView* panel = groupViewContainingMouse(at);
    if (!panel)
        return;
    panel->convertFromScreenCoordinate(at.x(), at.y(), pointX, pointY);
    pointPanel = panel;
    QString units = panel->yDisplayUnits.convertToString(false);
    // The dialog gets displayed units while pointX and pointY stay in data units: 0.25 with an
    // xDisplayScale of 1000 shows as 250.
    emit pointChanged(pointX * xDisplayScale, pointY * panel->yDisplayScale, units);
}

void GraphView::initializePointDialog(PointDialog* dialog)
{
    // placeBeside reads frontGroupView, so without a front panel the dialog is neither placed nor
    // connected.
    if (!dialog || !frontGroupView)
        return;
    dialog->placeBeside(this);
    connect(this, &GraphView::pointChanged, dialog, &PointDialog::updateMousePosition);
    connect(this, &GraphView::pointDialogDone, dialog, &QDialog::accept);
}
