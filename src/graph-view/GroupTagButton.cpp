/*
 * Turns mouse actions on a panel's tag into changes of that panel. A press records where the tag
 * and the mouse were, each move shifts tag and panel together by the mouse's vertical travel, and
 * the release decides from the total distance between a click and a drop. A click reaches
 * activateGroup through the button's clicked() signal. A double click gives the panel the full
 * height and sets a flag that makes the next release do nothing more.
 */
#include "graph-view/GroupTagButton.h"

#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QMouseEvent>

#include <cstdlib>

GroupTagButton::GroupTagButton(GroupView* panel, QWidget* parent, const QString& name)
    : QPushButton(parent)
    , graphView(panel ? panel->graphView : nullptr)
    , groupView(panel)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void GroupTagButton::activateGroup()
{
    if (!groupView || !graphView || groupView->hidden)
        return;
    graphView->toggleFrontGroup(groupView);
}

void GroupTagButton::mousePressEvent(QMouseEvent* event)
{
    startPosition = currentPosition = pos();
    pressOffset = event->position().toPoint();
    QPushButton::mousePressEvent(event);
}

void GroupTagButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || !groupView || !graphView)
        return;
    // The event position is relative to the tag, which follows the mouse, so the difference is
    // only the travel since the last move: pressed at 5 and now at 12 adds 7.
    currentPosition.ry() += event->position().toPoint().y() - pressOffset.y();
    groupView->moveGroup(groupView->left(), currentPosition.y());
    // The tag stays under the mouse; moveGroup put it 4 pixels higher.
    move(currentPosition);
    graphView->visibilityPending = true;
    graphView->fullRedraw();
}

void GroupTagButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Skipping the base class here keeps clicked() from being emitted a second time, which would
    // toggle the group just put in front.
    if (doubleClicked) {
        doubleClicked = false;
        setDown(false);
        return;
    }
    GroupView* panel = groupView;
    GraphView* view = graphView;
    if (!panel || !view) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }

    // Includes travel since the last move event. Only vertical distance counts, and up to 2 pixels
    // is still a click.
    const int y = event->position().toPoint().y() + currentPosition.y() - pressOffset.y();
    currentPosition.setY(y);
    const int d = std::abs(y - startPosition.y());
    // Read before anything below can change the front group, so that a drag can restore it.
    GroupView* front = view->frontGroupView;

    if (d > 2) {
        const int H = view->height();
        // With a view 600 high, a top of 556 hides the panel and 555 still drops it.
        if (panel->top() > H - 45) {
            panel->hideGroup();
            view->groupVisibilityChanged();
            if (view->groupCount > 8)
                view->irregularTileGroups();
            else
                view->tileGroups();
        } else {
            const int available = H - view->xAxisHeight;
            // The top is kept as a fraction of the height above the X axis: 150 of 600 gives 0.25.
            panel->relativePosition = available > 0 ? double(y) / available : 0.0;
            view->layoutPending = true;
            view->visibilityPending = true;
            view->resizeRedraw();
        }
    }

    // May emit clicked(), which runs activateGroup.
    QPushButton::mouseReleaseEvent(event);

    // A drag does not select: the front group comes back when the steps above moved it.
    if (d > 2 && front && view->frontGroupView != front && view->groupViews.contains(front) && !front->hidden)
        view->toggleFrontGroup(front);
}

void GroupTagButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // Set before the null check, so the release is swallowed even when the panel is gone.
    doubleClicked = true;
    if (!groupView || !graphView)
        return;
    currentPosition.setY(0);
    move(currentPosition);
    groupView->moveGroup(groupView->left(), 0);
    groupView->relativePosition = 0.0;
    groupView->resizeGroup(groupView->width(), graphView->height());
    groupView->relativeHeight = 1.0;
    graphView->visibilityPending = true;
    graphView->resizeRedraw();
    graphView->setFrontGroup(groupView);
}
