// The one compositor of the graph view. A painter opens on the widget only inside paintEvent;
// everything else changes a pixmap or the overlay and mark state, then flushes.

#include "framework/WindowManagerApplication.h"
#include "graph-view/DrawProgram.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/DrawingProgress.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>

namespace {

DrawingHookObserver& hookObserver()
{
    static DrawingHookObserver observer;
    return observer;
}

QRect penMargin(const QRect& rect, const QPen& pen)
{
    const int m = int(pen.widthF()) + 2;
    return rect.adjusted(-m, -m, m, m);
}

} // namespace

void setDrawingHookObserver(DrawingHookObserver observer)
{
    hookObserver() = std::move(observer);
}

void noteDrawingHook(const char* step)
{
    if (hookObserver())
        hookObserver()(step);
}

QRect OverlayItem::boundingRect() const
{
    QRect box;
    for (const QLine& line : lines)
        box |= QRect(line.p1(), line.p2()).normalized();
    for (const QRect& rect : rects)
        box |= rect.normalized();
    box = penMargin(box, pen);
    if (!clip.isEmpty())
        box &= clip.boundingRect();
    return box;
}

QRect TransientMark::boundingRect() const
{
    QRect box;
    if (!text.isEmpty())
        box |= QFontMetrics(font).boundingRect(text).translated(baseline).adjusted(-1, -1, 1, 1);
    for (const QLine& line : lines)
        box |= penMargin(QRect(line.p1(), line.p2()).normalized(), pen);
    if (!clip.isEmpty())
        box &= clip.boundingRect();
    return box;
}

QColor GraphView::overlayXorColor(const QColor& wanted)
{
    const QRgb paper = graphPreferences().graphPaperColor.rgb();
    return QColor::fromRgb((paper ^ wanted.rgb()) | 0xFF000000u);
}

bool GraphView::hasDirtyVisiblePixmap() const
{
    for (const GroupView* panel : displayOrder)
        if (panel && !panel->hidden && !panel->visibleRegion.isEmpty() && panel->pixmapDirty)
            return true;
    return false;
}

void GraphView::paintEvent(QPaintEvent* event)
{
    const QRegion region = event->region();
    const bool pending = layoutPending || visibilityPending || episodesPending || tracesPending
        || redrawPending || autoScaleX || autoScaleY;
    const bool isFlush = flushRequested && flushRect.contains(region.boundingRect()) && !pending
        && !hasDirtyVisiblePixmap();

    QPainter painter(this);
    widgetPainter = &painter;
    ++paintDepth;

    if (isFlush || drawingInProgress) {
        // Only composes: no pending work, no pixmap drawing, the marks stay.
        compose(painter, region, true);
    } else {
        transientMarks.removeIf([&region](const TransientMark& mark) {
            return region.intersects(mark.boundingRect());
        });
        prepareToDrawGraph();
        if (frontGroupView) {
            OutputState& out = outputState();
            out.drawingForOutput = out.printingOutput || out.fontScaledOutput;
            if (out.drawingForOutput)
                redrawPending = true;
            drawGroups();
            redrawPending = false;
            dataChanged = false;
            displayEpisodeCount();
            if (skipNextDrawProgram || drawProgramRunning)
                skipNextDrawProgram = false;
            else
                queueDrawProgram();
        }
    }

    --paintDepth;
    widgetPainter = nullptr;
}

void GraphView::drawGroups()
{
    if (drawingInProgress)
        return;
    drawingInProgress = true;
    prepareToDrawGroups(true);
    cancellableDrawing = true;
    renderDirtyPixmaps();
    if (widgetPainter)
        compose(*widgetPainter, QRegion(rect()), true);
    else
        flush(rect());
    groupDrawingComplete(true);
    drawingInProgress = false;
}

bool GraphView::renderDirtyPixmaps()
{
    // A slow drawing processes events in its progress dialog, which may close the window or
    // take panels away: each panel draws into a canvas of its own, and the list is a copy.
    const QPointer<GraphView> alive(this);
    const QList<GroupView*> panels = displayOrder;
    const auto drawn = [this](GroupView* panel) {
        return groupViews.contains(panel) && panel && !panel->hidden && !panel->visibleRegion.isEmpty()
            && panel->pixmapDirty;
    };
    // The long traces of every panel are reduced on other threads while the panels draw.
    for (GroupView* panel : panels) {
        if (drawn(panel) && panel->group)
            panel->reduceEpisodesAhead(0, episodeCount);
    }
    for (GroupView* panel : panels) {
        if (!drawn(panel))
            continue;
        panel->pixmapDirty = false;
        panel->drawnToPixmap = true;
        panel->checkPixmapSize();
        if (panel->pixmap.isNull())
            continue;
        QPixmap canvas = panel->pixmap;
        canvas.fill(graphPreferences().graphPaperColor);
        QPainter painter(&canvas);
        panel->painter = &painter;
        panel->drawGridsAndAxes();
        panel->drawPlot(1, episodeCount);
        painter.end();
        if (!alive)
            return false;
        if (!groupViews.contains(panel))
            continue;
        panel->painter = nullptr;
        panel->pixmap = canvas;
    }
    dropReducedAhead();
    return true;
}

void GraphView::dropReducedAhead()
{
    for (GroupView* panel : std::as_const(groupViews)) {
        if (panel)
            panel->dropReducedAhead();
    }
}

void GraphView::drawPanelInto(GroupView* panel, QPainter& painter)
{
    painter.save();
    painter.setClipRegion(panel->visibleRegion, Qt::IntersectClip);
    // A pixmap that is being drawn (a slow drawing that processes events) is not copied.
    const bool busy = panel->painter && panel->painter->device() == &panel->pixmap;
    if (!busy && !panel->pixmap.isNull())
        painter.drawPixmap(panel->topLeft(), panel->pixmap);
    painter.translate(panel->topLeft());
    QPainter* previous = panel->painter;
    panel->painter = &painter;
    panel->drawGroupEmbellishments();
    panel->drawGroupFrame(painter);
    panel->painter = previous;
    painter.restore();
}

void GraphView::compose(QPainter& painter, const QRegion& region, bool withFeedback)
{
    painter.save();
    painter.setClipRegion(region);
    if (frontGroupView) {
        for (GroupView* panel : std::as_const(displayOrder))
            if (panel && !panel->hidden && !panel->visibleRegion.isEmpty())
                drawPanelInto(panel, painter);
        if (legendDisplayed)
            drawLegend(&painter);
        if (notesDisplayed)
            drawNotes(&painter);
        if (intervalBarsDisplayed && !intervalBars.isEmpty())
            drawIntervalBars(&painter);
    }
    painter.restore();
    if (!withFeedback)
        return;

    for (const TransientMark& mark : std::as_const(transientMarks)) {
        painter.save();
        if (!mark.clip.isEmpty())
            painter.setClipRegion(mark.clip);
        painter.setPen(mark.pen);
        for (const QLine& line : mark.lines)
            painter.drawLine(line);
        if (!mark.text.isEmpty()) {
            painter.setFont(mark.font);
            painter.setPen(mark.color);
            painter.drawText(mark.baseline, mark.text);
        }
        painter.restore();
    }

    const bool rasterOps = painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    for (const OverlayItem& item : std::as_const(overlayItems)) {
        painter.save();
        if (rasterOps)
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (!item.clip.isEmpty())
            painter.setClipRegion(item.clip);
        painter.setPen(item.pen);
        painter.setBrush(Qt::NoBrush);
        for (const QLine& line : item.lines)
            painter.drawLine(line);
        for (const QRect& rect : item.rects)
            painter.drawRect(rect);
        painter.restore();
    }
}

void GraphView::flush(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    if (paintDepth > 0) {
        QWidget::update(rect);
        return;
    }
    flushRequested = true;
    flushRect = rect;
    QWidget::repaint(rect);
    flushRequested = false;
}

void GraphView::repaintNow(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    if (paintDepth > 0)
        QWidget::update(rect);
    else
        QWidget::repaint(rect);
}

void GraphView::toggleOverlay(const OverlayItem& item)
{
    const qsizetype at = overlayItems.indexOf(item);
    if (at >= 0)
        overlayItems.removeAt(at);
    else
        overlayItems.append(item);
    flush(item.boundingRect());
}

void GraphView::clearOverlay()
{
    QRect box;
    for (const OverlayItem& item : std::as_const(overlayItems))
        box |= item.boundingRect();
    overlayItems.clear();
    flush(box);
}

void GraphView::addTransientMark(const TransientMark& mark)
{
    transientMarks.append(mark);
    // A hidden view repaints nothing: its marks' text need not be measured.
    if (isVisible() && updatesEnabled())
        flush(mark.boundingRect());
}

void GraphView::requestRender()
{
    if (renderQueued)
        return;
    renderQueued = true;
    QMetaObject::invokeMethod(this, &GraphView::renderStep, Qt::QueuedConnection);
}

void GraphView::renderStep()
{
    renderQueued = false;
    // A drawing under way, whose dialog runs this, repaints when it ends.
    if (drawingInProgress)
        return;
    prepareToDrawGraph();
    if (!slowDrawingDeferred) {
        renderDirtyPixmaps();
        QWidget::update();
        return;
    }
    // A paint found the drawing slow: draw every panel again here, where the progress dialog
    // may run its events, and show it at once.
    slowDrawingDeferred = false;
    const QPointer<GraphView> alive(this);
    // Windows closed meanwhile are deleted once the drawing is over.
    auto* application = qobject_cast<WindowManagerApplication*>(QCoreApplication::instance());
    if (application)
        application->holdDeferredDeletions();
    drawingInProgress = true;
    for (GroupView* panel : std::as_const(displayOrder))
        if (panel && !panel->hidden && !panel->visibleRegion.isEmpty())
            panel->pixmapDirty = true;
    prepareToDrawGroups(true);
    cancellableDrawing = true;
    progressDialog = createDrawingProgress(this, tracesToDraw);
    lastProgressUpdate = 0;
    if (renderDirtyPixmaps() && alive) {
        groupDrawingComplete(true);
        drawingInProgress = false;
        QWidget::update();
    }
    if (application)
        application->releaseDeferredDeletions();
}

QImage GraphView::composedPicture()
{
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(palette().color(QPalette::Window));
    flushRequested = true;
    flushRect = rect();
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    flushRequested = false;
    return picture;
}

void GraphView::queueDrawProgram()
{
    if (drawProgram.isEmpty() || drawProgramQueued)
        return;
    drawProgramQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        drawProgramQueued = false;
        runDrawProgramNow();
    }, Qt::QueuedConnection);
}

void GraphView::runDrawProgramNow()
{
    if (drawProgram.isEmpty() || drawProgramRunning)
        return;
    drawProgramRunning = true;
    QString program = drawProgram;
    runDrawProgram(program);
    drawProgramRunning = false;
}
