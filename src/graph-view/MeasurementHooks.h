#pragma once

// The measurement modes' operations that the view's mouse routing calls. The measurement
// library installs its operations once (the graph program at start-up, tests themselves);
// until then every operation does nothing, and the view's mode flags stay false.

class GraphView;
class QMouseEvent;

class MeasurementHooks
{
public:
    virtual ~MeasurementHooks() = default;

    // Cursor range: a press in an X axis starts a new range; other presses and drags move an end.
    virtual void resetCursorMeasureRange(GraphView&, QMouseEvent*) {}
    virtual void updateCursorMeasureRange(GraphView&, QMouseEvent*) {}
    // Mouse measurement: a click that completes a measurement, and the dialog's live readout.
    virtual void reportMouseMeasureDialogClick(GraphView&, QMouseEvent*) {}
    virtual void updateMouseDialog(GraphView&, QMouseEvent*) {}
    // Location and point pickers.
    virtual void updateLocationMeasure(GraphView&, QMouseEvent*) {}
    virtual void updatePointDialog(GraphView&, QMouseEvent*) {}
    // Mouse-measurement feedback, drawn at the view's mouse point; drawing twice erases.
    virtual void drawAmplitudeDifferenceFeedback(GraphView&) {}
    virtual void drawDistanceFeedback(GraphView&) {}
    virtual void drawAmplitudeFeedback(GraphView&) {}

    // The installed operations; never null. Installing nullptr restores the defaults.
    static MeasurementHooks& installed();
    static void install(MeasurementHooks* hooks);
};
