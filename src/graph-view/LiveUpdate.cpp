/*
 * Counts an edit on the view's document before the drawing time is tested, so a graph too slow to
 * redraw still records the change; a null dialog never holds the update back.
 */
#include "graph-view/LiveUpdate.h"

#include "data/GraphDocument.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"

void liveUpdate(const QObject* dialog, GraphView* view, LiveRedraw redraw)
{
    if (!view || (dialog && dialog->signalsBlocked()))
        return;
    if (view->document)
        view->document->incrementChangeCount();
    if (view->lastDrawingTime >= kLiveRedrawLimit)
        return;
    if (redraw == LiveRedraw::Resize)
        view->resizeRedraw();
    else
        view->fullRedraw();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
}
