// Piling, cascading and tiling the panels, the front group and how it moves, the panels that
// carry the X axis and the visible part of each panel.

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Rounding.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QDebug>

#include <algorithm>

namespace {

// Returns 0 for a missing panel or a panel without a group, so callers can compare numbers without
// testing for null first.
int groupNumberOf(const GroupView* panel)
{
    return panel && panel->group ? panel->group->groupNumber : 0;
}

} // namespace

void GraphView::parkGroup(GroupView* panel)
{
    panel->relativePosition = 2.0;
    panel->relativeHeight = 0.5;
}

// The last step of each arrangement, to be called once the relative positions are written. The
// pending flags are raised before the redraw is asked for, so that it finds them set.
void GraphView::finishArrangement()
{
    layoutPending = true;
    visibilityPending = true;
    resizeRedraw();
}

// Gives every shown panel the full height at the same place, so just the topmost can be seen. The
// display order is left as it is.
void GraphView::pileGroups()
{
    for (GroupView* panel : std::as_const(groupViews)) {
        if (!panel)
            continue;
        if (panel->hidden) {
            parkGroup(panel);
        } else {
            panel->relativePosition = 0.0;
            panel->relativeHeight = 1.0;
        }
    }
    finishArrangement();
}

// Shifts each shown panel down by a step and lets it reach to the bottom, so a strip of each one
// behind stays in view. With nothing visible it returns before touching the sort mode or the front
// group.
void GraphView::cascadeGroups()
{
    const bool anyVisible = std::any_of(displayOrder.cbegin(), displayOrder.cend(),
                                        [](const GroupView* panel) { return panel && !panel->hidden; });
    if (!anyVisible)
        return;
    displayOrder.sortMode = 0;
    displayOrder.sort();
    resetFrontGroupView();
    // The floor of 200 keeps the fractions below sensible, and the division defined, while the
    // view is very small.
    const double H = std::max(height() - xAxisHeight, 200);
    int k = 0;
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!panel)
            continue;
        if (panel->hidden) {
            parkGroup(panel);
            continue;
        }
        const int step = (panel->tagButton ? panel->tagButton->height() : 32) - 4;
        const double d = k * step / H;
        // Starts again at the top once the next panel would be too low to be of use. With H 600,
        // xAxisHeight 40 and a step of 28, the limit is 1 - 65/600, about 0.892: k = 19 gives
        // 0.887 and fits, k = 20 gives 0.933 and wraps. The wrapped panel takes position 0, so k
        // goes on from 1.
        if (d > 1.0 - (xAxisHeight + 25) / H) {
            panel->relativePosition = 0.0;
            panel->relativeHeight = 1.0;
            k = 1;
        } else {
            panel->relativePosition = d;
            panel->relativeHeight = 1.0 - d;
            ++k;
        }
    }
    finishArrangement();
}

void GraphView::tileGroups()
{
    const auto visible = std::count_if(displayOrder.cbegin(), displayOrder.cend(),
                                       [](const GroupView* panel) { return panel && !panel->hidden; });
    if (visible == 0)
        return;
    // Bands never get thinner than a sixteenth. Four visible panels sit at 0, 0.25, 0.5 and 0.75;
    // with 20, the seventeenth returns to position 0 and covers the first.
    const double band = visible > 16 ? 1.0 / 16 : 1.0 / double(visible);
    displayOrder.sortMode = 1;
    displayOrder.sort();
    const double H = std::max(height() - xAxisHeight, 200);
    int i = 0;
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!panel)
            continue;
        if (panel->hidden) {
            parkGroup(panel);
            continue;
        }
        panel->relativePosition = i * band;
        // A band may come out lower than 25 pixels in a small view; the panels then overlap rather
        // than shrink further.
        panel->relativeHeight = std::max(band, 25 / H);
        i = i == 15 ? 0 : i + 1;
    }
    finishArrangement();
}

// Keeps the panels' present tops and closes the gaps between them, unlike tileGroups, which spaces
// them evenly.
void GraphView::irregularTileGroups()
{
    const bool anyVisible = std::any_of(displayOrder.cbegin(), displayOrder.cend(),
                                        [](const GroupView* panel) { return panel && !panel->hidden; });
    if (!anyVisible)
        return;
    displayOrder.sortMode = 1;
    displayOrder.sort();
    const int available = height() - xAxisHeight;
    const double H = available > 0 ? available : 1;
    GroupView* before = nullptr;
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!panel)
            continue;
        if (panel->hidden) {
            parkGroup(panel);
            continue;
        }
        // A panel's height is known only when the next visible one is reached, so each pass
        // finishes the panel before. With tops at 0 and 100 and H 500, the first gets position 0
        // and height 99/500. The floor of 25 also covers two panels that share a top.
        if (before) {
            before->relativePosition = before->top() / H;
            before->relativeHeight = std::max(panel->top() - before->top() - 1, 25) / H;
        }
        before = panel;
    }
    finishArrangement();
}

// Picks the layout by the number of panels, hidden ones included. Six panels are cascaded with
// vertical Y titles but tiled without them, because a turned title needs a taller panel; more than
// 20 are piled.
void GraphView::tidyGroups(bool scaleX, bool scaleY)
{
    const qsizetype n = displayOrder.size();
    if (n <= (verticalYTitles ? 5 : 8))
        tileGroups();
    else if (n <= 20)
        cascadeGroups();
    else
        pileGroups();
    autoScaleX = scaleX;
    autoScaleY = scaleY;
}

// One pass finds both the closest number in the asked direction and the farthest one the other
// way, which serves when the first is missing. With panels 1, 3 and 4, going forward from 3 gives
// 4, and from 4 it wraps to 1. Returns null if there is no front panel or no other visible panel
// with a different number.
GroupView* GraphView::nextGroupViewByGroupNumber(bool forward) const
{
    if (!frontGroupView)
        return nullptr;
    const int b = groupNumberOf(frontGroupView);
    GroupView* nearest = nullptr;  // the next in the asked direction
    GroupView* wrapped = nullptr;  // the far end, for wrapping round
    for (GroupView* panel : groupViews) {
        if (!panel || panel->hidden || panel == frontGroupView)
            continue;
        const int n = groupNumberOf(panel);
        if (forward) {
            if (n > b && (!nearest || n < groupNumberOf(nearest)))
                nearest = panel;
            if (n < b && (!wrapped || n < groupNumberOf(wrapped)))
                wrapped = panel;
        } else {
            if (n < b && (!nearest || n > groupNumberOf(nearest)))
                nearest = panel;
            if (n > b && (!wrapped || n > groupNumberOf(wrapped)))
                wrapped = panel;
        }
    }
    return nearest ? nearest : wrapped;
}

void GraphView::sortGroupsBySavedListPosition()
{
    displayOrder.sortMode = 2;
    displayOrder.sort();
    resetFrontGroupView();
}

// The front tag is told apart by bold type and a brighter blue. A missing panel or tag is accepted
// and ignored.
void GraphView::styleTag(GroupView* panel, bool front)
{
    GroupTagButton* tag = panel ? panel->tagButton.data() : nullptr;
    if (!tag)
        return;
    QFont font(QStringLiteral("Arial"), 12);
    font.setBold(front);
    tag->setFont(font);
    QPalette colours = tag->palette();
    colours.setColor(QPalette::ButtonText, front ? QColor(Qt::blue) : QColor(Qt::darkBlue));
    tag->setPalette(colours);
    tag->QWidget::update();
}

void GraphView::updatePanelArea(GroupView* panel)
{
    if (panel)
        repaintNow(*panel);
}

// Makes the given panel the front one; null or the present front panel means "move on to the next
// by number". It does nothing without a front panel or with fewer than two groups. The old panel
// loses its flag before it is repainted, so it is redrawn without what belongs to the front group,
// such as event markers.
void GraphView::toggleFrontGroup(GroupView* panel)
{
    const qsizetype groups = document ? document->groups.size() : groupViews.size();
    if (!frontGroupView || groups < 2)
        return;
    GroupView* old = frontGroupView;
    old->frontGroup = false;
    updatePanelArea(old);
    styleTag(old, false);

    GroupView* chosen = panel;
    if (!chosen || chosen == old) {
        // With no other panel to go to, the old one becomes front again and gets its flag and tag
        // style back below.
        chosen = nextGroupViewByGroupNumber(true);
        if (!chosen)
            chosen = old;
    }
    frontGroupView = chosen;
    chosen->frontGroup = true;
    chosen->raise();
    // Raised after the panel, which would otherwise cover its own tag. The text editor is raised
    // last of all for the same reason.
    if (chosen->tagButton)
        chosen->tagButton->QWidget::raise();
    updatePanelArea(chosen);
    styleTag(chosen, true);
    if (graphWindow)
        graphWindow->updateGroupPopup(groupNumberOf(chosen));
    visibilityPending = true;
    if (textEdit)
        textEdit->raise();
}

// Makes sure there is a front panel before it is used as a starting point. The search runs from
// the end of displayOrder because later entries lie above earlier ones, so the topmost visible
// panel is taken. True means that a front panel is set.
bool GraphView::checkFrontGroupView()
{
    if (!frontGroupView) {
        for (qsizetype i = displayOrder.size() - 1; i >= 0; --i) {
            GroupView* panel = displayOrder.at(i);
            if (panel && !panel->hidden) {
                frontGroupView = panel;
                panel->frontGroup = true;
                break;
            }
        }
        if (!frontGroupView)
            return false;
    }
    if (frontGroupView->hidden)
        toggleFrontGroup(frontGroupView);
    return frontGroupView != nullptr;
}

void GraphView::groupVisibilityChanged()
{
    if (graphWindow)
        graphWindow->setupGroupPopup();
    if (frontGroupView && frontGroupView->hidden)
        toggleFrontGroup(frontGroupView);
}

void GraphView::setFrontGroup(GroupView* panel)
{
    // The test for the same panel matters: toggleFrontGroup would read it as a request for the
    // next group and move away from the panel just chosen.
    if (panel && panel != frontGroupView)
        toggleFrontGroup(panel);
}

void GraphView::setFrontGroup(int index)
{
    // The group pop-up lists the visible panels only, in panel-list order.
    int position = 0;
    for (qsizetype i = 0; i < groupViews.size(); ++i) {
        GroupView* panel = groupViews.at(i);
        if (panel && panel->hidden)
            continue;
        // The position counts up for each entry that is not hidden. With panels A, hidden B and C,
        // index 1 picks C. An index past the end falls out of the loop and changes nothing.
        if (position++ != index)
            continue;
        if (!panel)
            qDebug("NULL getGroupViewByGroupNumber( %i )  ", index);
        else
            setFrontGroup(panel);
        return;
    }
}

void GraphView::nextGroup()
{
    if (checkFrontGroupView())
        if (GroupView* next = nextGroupViewByGroupNumber(true))
            setFrontGroup(next);
}

void GraphView::previousGroup()
{
    if (checkFrontGroupView())
        if (GroupView* previous = nextGroupViewByGroupNumber(false))
            setFrontGroup(previous);
}

// Works out what can be seen of each shown panel by cutting away every visible panel later in
// displayOrder. The inner loop stops as soon as nothing is left. Hidden panels are skipped and
// keep their old region.
void GraphView::checkGroupVisiblity()
{
    visibilityPending = false;
    const QRegion widget(rect());
    for (qsizetype i = 0; i < displayOrder.size(); ++i) {
        GroupView* panel = displayOrder.at(i);
        if (!panel || panel->hidden)
            continue;
        // Also cut to the widget, so that a parked panel counts as not visible.
        QRegion region = QRegion(*panel) & widget;
        for (qsizetype j = i + 1; j < displayOrder.size() && !region.isEmpty(); ++j) {
            const GroupView* above = displayOrder.at(j);
            if (above && !above->hidden)
                region -= QRegion(*above);
        }
        panel->visibleRegion = region;
    }
}

void GraphView::setXAxisGroups()
{
    const OutputState& out = outputState();
    // A panel counts as lowest if its bottom comes within a few pixels of the X axis area. With a
    // height of 500 and xAxisHeight 40 the limit is 456. For output the limit rises to allow for
    // the graph title.
    int limit = height() - 1 - xAxisHeight - 3;
    if (out.drawingForOutput)
        limit -= roundToInt(2.2 * graphTitleFont.pointSizeF() * out.outputScale);
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!panel || panel->hidden)
            continue;
        panel->hasXAxis = panel->bottom() >= limit;
        // A panel that carries the X axis is stretched to the bottom of the view, so that the axis
        // has room inside it. The check avoids a zero or negative height.
        if (panel->hasXAxis && height() - panel->top() > 0)
            panel->resizeGroup(width(), height() - panel->top());
    }
    visibilityPending = true;
}
