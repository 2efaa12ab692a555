// Live drawing for acquisition and display programs: new samples drawn over the panel
// pixmaps, or the plots moved like a chart recorder, and put on the screen at once without
// a paint of the graph.

#include "data/Group.h"
#include "data/Rounding.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A panel that live drawing may draw into: shown, partly visible, its pixmap already drawn
// once (its plot is in panel coordinates then).
bool liveDrawable(const GroupView* panel)
{
    return panel && !panel->hidden && !panel->visibleRegion.isEmpty() && panel->drawnToPixmap
           && !panel->pixmap.isNull() && panel->group;
}

// The group's traces over from ... to, then the pixmap is clean and goes to the screen.
void drawTracesAndShow(GraphView& view, GroupView* panel, QPainter& painter, double from, double to)
{
    panel->painter = &painter;
    for (Trace* trace : std::as_const(panel->group->traces))
        panel->fastDrawTrace(trace, from, to);
    panel->painter = nullptr;
    painter.end();
    panel->pixmapDirty = false;
    view.flush(QRect(panel->left(), panel->top(), panel->width(), panel->height()));
}

} // namespace

void GraphView::drawRange(double from, double to)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    if (from > to)
        std::swap(from, to);
    for (GroupView* panel : std::as_const(groupViews)) {
        if (!liveDrawable(panel))
            continue;
        QPainter painter(&panel->pixmap);
        drawTracesAndShow(*this, panel, painter, from, to);
    }
}

void GraphView::scrollAndDrawRange(double shift, double from, double to)
{
    const double span = xDisplayMax - xDisplayMin;
    int k = 0;
    if (plotWidth > 0 && std::isfinite(span) && span != 0.0 && std::isfinite(shift)) {
        k = roundToInt(shift / span * plotWidth);
        const double f = double(k) * span / plotWidth;
        xDisplayMin -= f;
        xDisplayMax -= f;
    }
    const bool drawNew = std::isfinite(from) && std::isfinite(to);
    if (from > to)
        std::swap(from, to);
    const QColor paper = graphPreferences().graphPaperColor;
    for (GroupView* panel : std::as_const(displayOrder)) {
        if (!liveDrawable(panel))
            continue;
        QPainter painter(&panel->pixmap);
        if (k != 0) {
            const QRect plot = panel->plotRect;
            const int width = plot.width();
            // A shift beyond the plot's width clears the whole plot.
            if (std::abs(qint64(k)) >= width) {
                painter.fillRect(plot, paper);
            } else if (k > 0) {
                painter.end();
                panel->pixmap.scroll(k, 0, plot);
                painter.begin(&panel->pixmap);
                painter.fillRect(QRect(plot.left(), plot.top(), k, plot.height()), paper);
            } else {
                painter.end();
                panel->pixmap.scroll(k, 0, plot);
                painter.begin(&panel->pixmap);
                painter.fillRect(QRect(plot.right() + k + 1, plot.top(), -k, plot.height()), paper);
            }
            const QRect axis = panel->xAxisRect;
            painter.fillRect(QRect(QPoint(6, axis.top()), QPoint(panel->width() - 7, axis.bottom() - 2)), paper);
            panel->painter = &painter;
            if (drawNew) {
                panel->drawXGrid(from, to);
                panel->drawYGrid(from, to);
            }
            panel->drawXAxis();
            panel->painter = nullptr;
        }
        if (drawNew) {
            drawTracesAndShow(*this, panel, painter, from, to);
        } else {
            painter.end();
            panel->pixmapDirty = false;
            flush(QRect(panel->left(), panel->top(), panel->width(), panel->height()));
        }
    }
}
