// The X range and the front group's Y range: the range commands, the X ticks after every
// change of the X range, and the axis-range dialog.

#include "data/Group.h"
#include "data/Rounding.h"
#include "graph-view/AxisGeometry.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewDialogs.h"

#include <QDialog>
#include <QPointer>

void GraphView::xAxisDisplayRangeChanged()
{
    const AxisTicks ticks = axisTicks(xAxisUnits, xDisplayMin, xDisplayMax);
    xDisplayScale = ticks.factor;
    xDisplayUnits = ticks.units;
    if (!keepManualTicks(xAutoTicks, xMinorTickInterval, xMajorTickInterval, ticks.span())) {
        xMinorTickInterval = ticks.minor;
        xMajorTickInterval = ticks.major;
    }
}

int GraphView::countVisibleGroups() const
{
    int count = 0;
    for (const GroupView* panel : std::as_const(groupViews))
        if (panel && !panel->hidden)
            ++count;
    return count;
}

int GraphView::zeroColumnOffset() const
{
    // Bounded by plotWidth while the range holds zero; NaN gives 0.
    return roundToInt(plotWidth * xDisplayMin / (xDisplayMax - xDisplayMin));
}

void GraphView::defaultAxisRange()
{
    autoScaleX = true;
    autoScaleY = true;
    autoScale(true, true);
    fullRedraw();
}

void GraphView::defaultGroupAxisRange()
{
    if (!frontGroupView)
        return;
    autoScaleX = false;
    autoScaleY = true;
    if (frontGroupView->group)
        for (Trace* trace : std::as_const(frontGroupView->group->traces))
            autoScaleTraceYAxis(trace);
    autoScaleGroupYAxis(frontGroupView);
    // Done for this panel: the next paint must not scale the others.
    autoScaleY = false;
    frontGroupView->update();
}

void GraphView::increaseGroupAxisRange()
{
    stepGroupAxisRange(true);
}

void GraphView::decreaseGroupAxisRange()
{
    stepGroupAxisRange(false);
}

void GraphView::stepGroupAxisRange(bool increase)
{
    if (!frontGroupView)
        return;
    stepRange(frontGroupView->yDisplayMin, frontGroupView->yDisplayMax, increase);
    frontGroupView->yAxisDisplayRangeChanged();
    frontGroupView->update();
}

void GraphView::increaseXAxisRange()
{
    stepXAxisRange(true);
}

void GraphView::decreaseXAxisRange()
{
    stepXAxisRange(false);
}

void GraphView::stepXAxisRange(bool increase)
{
    stepRange(xDisplayMin, xDisplayMax, increase);
    xAxisDisplayRangeChanged();
    fullRedraw();
}

void GraphView::changeAxisRange(bool xAxis)
{
    QPointer<QDialog> dialog = viewDialogs().axisRange(this, xAxis);
    if (!dialog)
        return;
    dialog->adjustSize();
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::changeAxesDialogLocationX;
    placement.locationY = &GraphPreferences::changeAxesDialogLocationY;
    // The dialog changes the graph itself while it is open; its result is not used.
    runOptionDialog(dialog, this, placement);
    delete dialog;
}
