#include "analysis/ViewMeasurementHooks.h"

#include "graph-view/GraphView.h"

void ViewMeasurementHooks::resetCursorMeasureRange(GraphView& view, QMouseEvent* event)
{
    view.resetCursorMeasureRange(event);
}

void ViewMeasurementHooks::updateCursorMeasureRange(GraphView& view, QMouseEvent* event)
{
    view.updateCursorMeasureRange(event);
}

void ViewMeasurementHooks::install()
{
    static ViewMeasurementHooks hooks;
    MeasurementHooks::install(&hooks);
}
