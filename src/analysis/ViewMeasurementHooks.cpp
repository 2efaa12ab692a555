/*
 * Connects the graph view's hook interface to measurement methods of GraphView itself: a hook call
 * arrives with the view it concerns and is passed to that view's method of the same name. The
 * class adds no state, so one instance can serve several views. install() registers that instance
 * and also supplies the functions that build the two episode forms.
 */
#include "analysis/ViewMeasurementHooks.h"

#include "analysis/EpisodeDialogs.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewDialogs.h"

void ViewMeasurementHooks::resetCursorMeasureRange(GraphView& view, QMouseEvent* event)
{
    view.resetCursorMeasureRange(event);
}

void ViewMeasurementHooks::updateCursorMeasureRange(GraphView& view, QMouseEvent* event)
{
    view.updateCursorMeasureRange(event);
}

// Location, point and mouse measurement.
void ViewMeasurementHooks::reportMouseMeasureDialogClick(GraphView& view, QMouseEvent* event)
{
    view.reportMouseMeasureDialogClick(event);
}

void ViewMeasurementHooks::updateMouseDialog(GraphView& view, QMouseEvent* event)
{
    view.updateMouseDialog(event);
}

void ViewMeasurementHooks::updateLocationMeasure(GraphView& view, QMouseEvent* event)
{
    view.updateLocationMeasure(event);
}

void ViewMeasurementHooks::updatePointDialog(GraphView& view, QMouseEvent* event)
{
    view.updatePointDialog(event);
}

void ViewMeasurementHooks::drawAmplitudeDifferenceFeedback(GraphView& view)
{
    view.drawAmplitudeDifferenceFeedback();
}

void ViewMeasurementHooks::drawDistanceFeedback(GraphView& view)
{
    view.drawDistanceFeedback();
}

void ViewMeasurementHooks::drawAmplitudeFeedback(GraphView& view)
{
    view.drawAmplitudeFeedback();
}

void ViewMeasurementHooks::install()
{
    // Static because its address is handed over and must stay valid after install() returns. A
    // repeated call registers the same object again.
    static ViewMeasurementHooks hooks;
    MeasurementHooks::install(&hooks);
    // The episode forms, children of the view, shown with its current flags.
    ViewDialogs& dialogs = viewDialogs();
    // Builds a new form per call. The view as parent deletes it at the latest with itself, and
    // initialize() runs before the return, so the caller receives a form already set up for that
    // view.
    dialogs.reviewEpisodes = [](GraphView* view) -> QDialog* {
        auto* dialog = new ReviewEpisodesDialog(view, "ReviewEpisodesDialog", true);
        dialog->initialize(view);
        return dialog;
    };
    dialogs.maskSelected = [](GraphView* view) -> QDialog* {
        auto* dialog = new MaskSelectedDialog(view, "MaskSelectedDialog", true);
        dialog->initialize(view);
        return dialog;
    };
}
