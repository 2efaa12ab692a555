#pragma once

// The measurement operations of the graph view, installed in the view's measurement hooks
// by the graph program's start-up (and by tests), since nothing else links them in.

#include "graph-view/MeasurementHooks.h"

class ViewMeasurementHooks : public MeasurementHooks
{
public:
    void resetCursorMeasureRange(GraphView& view, QMouseEvent* event) override;
    void updateCursorMeasureRange(GraphView& view, QMouseEvent* event) override;

    // Location, point and mouse measurement.
    void reportMouseMeasureDialogClick(GraphView& view, QMouseEvent* event) override;
    void updateMouseDialog(GraphView& view, QMouseEvent* event) override;
    void updateLocationMeasure(GraphView& view, QMouseEvent* event) override;
    void updatePointDialog(GraphView& view, QMouseEvent* event) override;
    void drawAmplitudeDifferenceFeedback(GraphView& view) override;
    void drawDistanceFeedback(GraphView& view) override;
    void drawAmplitudeFeedback(GraphView& view) override;

    // Installs the one instance, and the review and mask forms into the view's dialogs.
    static void install();
};
