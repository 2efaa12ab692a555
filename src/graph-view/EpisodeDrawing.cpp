// The episode loop of a panel, with the progress dialog of slow drawings, and the quick
// redraw of one episode over the panel's pixmap.

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/DrawingProgress.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>

bool drawingProgressWanted(qint64 elapsed, int drawn, int total)
{
    if (elapsed <= 250 || drawn <= 0)
        return false;
    return double(elapsed) / drawn * total > 2000.0;
}

QProgressDialog* createDrawingProgress(GraphView* view, int total)
{
    auto* dialog = new QProgressDialog(QCoreApplication::translate("GroupView", "Drawing large graph"),
                                       QCoreApplication::translate("GroupView", "Cancel"), 0, total, view);
    dialog->setObjectName(QStringLiteral("progress"));
    dialog->setModal(true);
    dialog->setMinimumDuration(0);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->show();
    return dialog;
}

bool GroupView::saveAndClipToPlot()
{
    QRegion region = getPlotRegion();
    if (region.isEmpty())
        return false;
    // The painter draws in panel coordinates; before the first drawing into the pixmap the
    // region is in the widget's.
    if (!drawnToPixmap)
        region.translate(-left(), -top());
    painter->save();
    painter->setClipRegion(region);
    return true;
}

void GroupView::drawPlot(int firstEpisode, int lastEpisode)
{
    noteDrawingHook("drawPlot");
    GraphView* view = graphView;
    if (view->drawingCancelled && view->cancellableDrawing)
        return;
    if (view->slowDrawingDeferred && view->isPainting()) {
        // The render step draws this panel once the paint is over.
        pixmapDirty = true;
        view->requestRender();
        return;
    }
    if (!painter || !group || !saveAndClipToPlot())
        return;

    const bool forOutput = outputState().drawingForOutput;
    const QPointer<GraphView> viewAlive(view);
    const QPointer<GraphDocument> documentAlive(view->document);
    // False when the dialog's events took the view, its document or this panel away.
    const auto stillThere = [&] {
        return viewAlive && documentAlive && viewAlive->groupViews.contains(this);
    };
    // A window closed meanwhile ends the drawing.
    const auto closed = [&] {
        if (view->isVisible())
            return false;
        view->drawingCancelled = true;
        return true;
    };

    // Long traces are reduced a batch at a time on other threads, perhaps started by the view
    // for this drawing; every batch is dropped whenever events may run, since they may change
    // the data.
    int reducedUntil = episodesReducedAhead(firstEpisode - 1);
    if (reducedUntil < 0) {
        dropReducedAhead();
        reducedUntil = firstEpisode - 1;
    }
    const auto eventsMayRun = [&](int i) {
        view->dropReducedAhead();
        reducedUntil = i + 1;
    };

    for (int i = firstEpisode - 1; i <= lastEpisode - 1; ++i) {
        if (view->skipEpisodeAtIndex(i, false))
            continue;
        view->frontEpisode = i + 1;
        ++view->tracesDrawn;
        if (i >= reducedUntil)
            reducedUntil = reduceEpisodesAhead(i, lastEpisode);
        if (i < group->traces.size())
            drawTrace(group->traces.at(i));
        if (forOutput)
            continue;

        const qint64 now = view->drawingClock.elapsed();
        if (view->progressDialog) {
            if (now - view->lastProgressUpdate <= kDrawingProgressInterval)
                continue;
            eventsMayRun(i);
            view->progressDialog->setValue(view->tracesDrawn);
            if (!stillThere())
                return;
            view->drawingCancelled = view->progressDialog && view->progressDialog->wasCanceled();
            view->lastProgressUpdate = now;
            if ((view->drawingCancelled && view->cancellableDrawing) || closed())
                break;
        } else if (drawingProgressWanted(now, view->tracesDrawn, view->tracesToDraw)) {
            if (view->isPainting()) {
                // No event loop inside a paint: stop, and let the render step draw again
                // with the dialog.
                view->slowDrawingDeferred = true;
                pixmapDirty = true;
                view->requestRender();
                break;
            }
            eventsMayRun(i);
            view->progressDialog = createDrawingProgress(view, view->tracesToDraw);
            view->lastProgressUpdate = now;
            view->progressDialog->setValue(view->tracesDrawn);
            if (!stillThere())
                return;
            if (closed())
                break;
        }
    }
    dropReducedAhead();
    painter->restore();
}

void GroupView::fastDrawPlot(int episode)
{
    if (!painter || !group || graphView->skipEpisodeAtIndex(episode - 1, false))
        return;
    if (episode < 1 || episode > group->traces.size() || !saveAndClipToPlot())
        return;
    dropReducedAhead();
    drawTrace(group->traces.at(episode - 1));
    painter->restore();
}

void GroupView::fastRepaint(bool copyToScreen)
{
    if (hidden || visibleRegion.isEmpty())
        return;
    graphView->prepareToDrawGraph();
    pixmapDirty = false;
    drawnToPixmap = true;
    checkPixmapSize();
    if (pixmap.isNull())
        return;
    QPainter pixmapPainter(&pixmap);
    painter = &pixmapPainter;
    if (gridsDirty) {
        drawXGrid(graphView->xDisplayMin, graphView->xDisplayMax);
        drawYGrid(graphView->xDisplayMin, graphView->xDisplayMax);
        gridsDirty = false;
    }
    fastDrawPlot(graphView->frontEpisode);
    pixmapPainter.end();
    painter = nullptr;
    if (copyToScreen)
        graphView->flush(QRect(left() + plotRect.left(), top() + plotRect.top(), plotRect.width(), plotRect.height()));
}
