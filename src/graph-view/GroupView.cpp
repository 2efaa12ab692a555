/*
 * Holds one panel's geometry, visibility and off-screen picture, and maps between data values and
 * pixels. The X range and the log switches come from the owning view, while the Y range and the
 * plot rectangle are the panel's own. Resizing drops the pixmap, the erase methods create it again
 * at the current size, and pixmapDirty tells the repaint whether its content must be redrawn.
 * Moving, hiding and showing also carry the panel's tag along.
 */
#include "graph-view/GroupView.h"

#include "data/Group.h"
#include "data/Rounding.h"
#include "data/Trace.h"
#include "framework/PictRecorder.h"
#include "graph-view/GraphView.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/OutputState.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bounds the infinities that ratio can return, so that rounding to int stays defined.
constexpr double kPixelLimit = 30000.0;

// a / b with a zero divisor defined: 0 for a zero or NaN dividend, else an infinity of the
// dividend's sign, which the pixel clamp then holds.
double ratio(double a, double b)
{
    // A NaN divisor also gives 0, and the sign of a zero divisor is ignored. A NaN dividend over
    // an ordinary divisor stays NaN, which toPixel turns into 0.
    if (b == 0.0 || std::isnan(b)) {
        if (a == 0.0 || std::isnan(a) || std::isnan(b))
            return 0.0;
        return std::copysign(std::numeric_limits<double>::infinity(), a);
    }
    return a / b;
}

// Held to the pixel range, then rounded with halves upward; NaN gives 0.
int toPixel(double v)
{
    if (std::isnan(v))
        return 0;
    return roundToInt(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// Logarithms of non-positive values are not numbers here rather than a pole.
double ln(double v)
{
    return v > 0.0 ? std::log(v) : (v == 0.0 ? -std::numeric_limits<double>::infinity()
                                             : std::numeric_limits<double>::quiet_NaN());
}

} // namespace

GroupView::GroupView(GraphView* view)
    : graphView(view)
{
}

GroupView::~GroupView()
{
    // The tag belongs to the window's tag frame, which outlives a panel deleted with its view.
    if (tagButton)
        tagButton->groupView = nullptr;
    // Threads may still be reducing this panel's traces, so they must finish before its members
    // go.
    dropReducedAhead();
}

void GroupView::setGroup(Group* shown)
{
    group = shown;
    initializeGroupView();
}

// Resets the display state only: rectangle, pixmap, tag and zoomStack stay as they are. Clearing
// hidden here does not touch the traces' own flags or the tag, as showGroup does.
void GroupView::initializeGroupView()
{
    frontGroup = false;
    hidden = false;
    gridsDirty = true;
    hasXAxis = true;
    relativePosition = 0.0;
    relativeHeight = 1.0;
    yDataMin = 0.0;
    yDataMax = 1.0;
    yDataMinPositive = 0.0;
    yDisplayMin = 0.0;
    yDisplayMax = 1.0;
    yAutoTicks = true;
    yMinorTickInterval = 0.0;
    yMajorTickInterval = 0.0;
    titleFontSize = 12;
    labelFontSize = 12;
    raster = 0.1;
    rasterRelative = true;
    yDisplayScale = 1.0;
}

// The tag sits 4 pixels above the panel's top at x = -1. During output it stays put, so a layout
// made for output leaves the window's tags alone.
void GroupView::moveGroup(int x, int y)
{
    move(x, y);
    if (!outputState().drawingForOutput && tagButton)
        tagButton->move(-1, top() - 4);
}

void GroupView::resizeGroup(int width, int height)
{
    // The old size must be read before resize, because adjustAxes needs both sizes.
    const int oldWidth = this->width();
    const int oldHeight = this->height();
    resize(width, height);
    // A null pixmap is what makes checkPixmapSize allocate one of the new size. It is dropped even
    // when the size did not change.
    pixmap = QPixmap();
    pixmapDirty = true;
    adjustAxes(width, height, oldWidth, oldHeight);
}

QRegion GroupView::getPlotRegion() const
{
    QRegion region(plotRect);
    if (!drawnToPixmap) {
        region.translate(left(), top());
        // visibleRegion is in the view's coordinates, hence the translation first. An empty one
        // leaves the plot uncut.
        if (!visibleRegion.isEmpty())
            region &= visibleRegion;
    }
    return region;
}

// The shown X range maps to L - 1 ... R and the Y range, downward, to T ... B. With L = 50 and R =
// 249, an x halfway along the range gives 100 + 50 - 1 = 149. With T = 10, B = 110 and Y from 0 to
// 1, y = 0.25 gives 75 + 10 = 85. Values far outside are held 30000 pixels from the plot's corner,
// so px and py may lie well off the panel.
int GroupView::convertToScreenCoordinate(double x, double y, int& px, int& py) const
{
    const double L = plotRect.left();
    const double R = plotRect.right();
    const double T = plotRect.top();
    const double B = plotRect.bottom();
    const GraphView& view = *graphView;

    double u;
    if (view.xLogAxis)
        u = ratio((ln(x) - ln(view.xDisplayMin)) * (R - L + 1), ln(view.xDisplayMax) - ln(view.xDisplayMin));
    else
        u = ratio((R - L + 1) * (x - view.xDisplayMin), view.xDisplayMax - view.xDisplayMin);
    double v;
    if (view.yLogAxis)
        v = ratio((ln(yDisplayMax) - ln(y)) * (B - T), ln(yDisplayMax) - ln(yDisplayMin));
    else
        v = ratio((B - T) * (yDisplayMax - y), yDisplayMax - yDisplayMin);

    px = toPixel(u) + int(L) - 1;
    py = toPixel(v) + int(T);
    return py;
}

// Inverts convertToScreenCoordinate after taking off the panel's own position; the + 1 undoes its
// - 1. For a panel at left 0 with L = 50 and R = 249, px = 149 gives (149 - 50 + 1) / 200 = 0.5 of
// the range. A plot without extent yields the lower bound of the range instead of dividing by
// zero.
void GroupView::convertFromScreenCoordinate(int px, int py, double& x, double& y) const
{
    const GraphView& view = *graphView;
    const double spanX = plotRect.right() - plotRect.left() + 1;
    const double spanY = plotRect.bottom() - plotRect.top();

    if (spanX <= 0) {
        x = view.xDisplayMin;
    } else {
        const double fx = (double(px) - left() - plotRect.left() + 1) / spanX;
        if (view.xLogAxis)
            x = std::exp(ln(view.xDisplayMin) + (ln(view.xDisplayMax) - ln(view.xDisplayMin)) * fx);
        else
            x = view.xDisplayMin + (view.xDisplayMax - view.xDisplayMin) * fx;
    }
    if (spanY <= 0) {
        y = yDisplayMin;
    } else {
        const double fy = (double(py) - top() - plotRect.top()) / spanY;
        if (view.yLogAxis)
            y = std::exp(ln(yDisplayMax) - (ln(yDisplayMax) - ln(yDisplayMin)) * fy);
        else
            y = yDisplayMax - (yDisplayMax - yDisplayMin) * fy;
    }
}

// Cuts the segment at the bottom or top first, then cuts what remains at the left or right. With L
// = T = 0, R = 80, B = 100, inside (50, 50) and outside (150, 150), the first step gives (100,
// 100) and the second (80, 80). An end point already within the plot is returned unchanged.
void GroupView::calculateIntersect(QPoint& inside, QPoint& outside, QPoint& result) const
{
    const int L = plotRect.left();
    const int R = plotRect.right();
    const int T = plotRect.top();
    const int B = plotRect.bottom();
    const double px = inside.x();
    const double py = inside.y();

    QPoint q = outside;
    if (outside.y() >= B) {
        // Equal rows would divide by zero; the segment is then horizontal and keeps the outer x.
        if (outside.y() != inside.y())
            q = QPoint(roundToInt(px + (outside.x() - px) * (B - py) / (outside.y() - py)), B);
        else
            q = QPoint(outside.x(), B);
    } else if (outside.y() <= T) {
        if (outside.y() != inside.y())
            q = QPoint(roundToInt(px + (outside.x() - px) * (py - T) / (py - outside.y())), T);
        else
            q = QPoint(outside.x(), T);
    }

    if (q.x() < L) {
        const double dx = q.x() - px;
        result = QPoint(L, dx != 0 ? roundToInt(py + (q.y() - py) * (L - px) / dx) : q.y());
    } else if (q.x() > R) {
        const double dx = px - q.x();
        result = QPoint(R, dx != 0 ? roundToInt(py + (q.y() - py) * (px - R) / dx) : q.y());
    } else {
        result = q;
    }
}

void GroupView::constrainToPlot(int& x, int& y, int width, int height) const
{
    // The right and bottom limits are applied last and win when the text is larger than the plot.
    // With the plot from 50 to 249 and a text 60 wide, x = 220 becomes 189.
    x = std::min(std::max(x, plotRect.left()), plotRect.right() - width);
    y = std::min(std::max(y, plotRect.top() + height), plotRect.bottom());
}

// Overwrites every trace's own hidden flag, so a later showGroup shows all of them, including any
// hidden singly before. Nothing is laid out or repainted here; the caller does that.
void GroupView::hideGroup()
{
    hidden = true;
    if (tagButton)
        tagButton->hide();
    if (group)
        for (Trace* trace : std::as_const(group->traces))
            trace->hidden = true;
}

void GroupView::showGroup()
{
    hidden = false;
    if (tagButton)
        tagButton->show();
    if (group)
        for (Trace* trace : std::as_const(group->traces))
            trace->hidden = false;
}

bool GroupView::allTracesAreHidden() const
{
    if (!group)
        return true;
    return std::all_of(group->traces.cbegin(), group->traces.cend(),
                       [](const Trace* trace) { return trace->hidden; });
}

// Removing first keeps the panel in the list once; the end of the list is the front.
void GroupView::raise()
{
    graphView->displayOrder.removeAll(this);
    graphView->displayOrder.append(this);
}

void GroupView::startOfDrawingGroup()
{
    // The painter is used only while a picture is recorded, so it must be set then.
    if (outputState().recordingPict)
        PictRecorder::of(painter).beginDrawingGroup();
}

void GroupView::endOfDrawingGroup()
{
    if (outputState().recordingPict)
        PictRecorder::of(painter).endDrawingGroup();
}

void GroupView::checkPixmapSize()
{
    // Only a missing pixmap is replaced, which relies on resizeGroup having dropped the old one. A
    // new pixmap has undefined content until it is filled.
    if (pixmap.width() == 0 && width() > 0 && height() > 0)
        pixmap = QPixmap(width(), height());
}

void GroupView::erasePixmap()
{
    checkPixmapSize();
    if (!pixmap.isNull())
        pixmap.fill(graphPreferences().graphPaperColor);
}

void GroupView::erasePlotPixmap()
{
    checkPixmapSize();
    if (pixmap.isNull() || plotRect.height() < 2)
        return;
    QPainter eraser(&pixmap);
    eraser.fillRect(QRect(plotRect.topLeft(), QSize(plotRect.width(), plotRect.height() - 1)),
                    QBrush(graphPreferences().graphPaperColor, Qt::SolidPattern));
}

void GroupView::update()
{
    pixmapDirty = true;
    graphView->repaintNow(*this);
}

// Declares the pixmap current, so whatever has been drawn into it is shown without a redraw.
void GroupView::fastUpdate()
{
    pixmapDirty = false;
    graphView->repaintNow(*this);
}

void GroupView::drawGroupFrame(QPainter& p)
{
    // Leaves 3 pixels at the right and bottom for the shadow. Later strokes cover earlier ones, so
    // the order of drawing matters.
    const QRect f(QPoint(0, 0), QPoint(width() - 1 - 3, height() - 1 - 3));
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(f.bottomLeft(), f.bottomRight());
    p.drawLine(f.topRight(), f.bottomRight());

    // A lone panel gets the plain grey frame even when it is in front.
    const bool highlighted = frontGroup && graphView->groupCount > 1;
    if (highlighted) {
        p.setPen(QPen(QColor(Qt::blue).lighter(150), 3));
        p.drawRect(f);
        p.setPen(QPen(Qt::darkBlue, 1));
    } else {
        p.setPen(QPen(Qt::gray, 1));
    }
    p.drawRect(f);

    p.setPen(QPen(Qt::darkGray, 3));
    p.drawLine(f.left() + 6, f.bottom() + 1, f.right() + 1, f.bottom() + 1);
    p.drawLine(f.right() + 1, f.top() + 8, f.right() + 1, f.bottom() + 1);

    p.setPen(QPen(Qt::gray, 1));
    const int x0 = f.right() + 1;
    const int y0 = f.bottom() + 2;
    const int d = highlighted ? 6 : 4;
    // Three parallel diagonals in the bottom-right corner make the grow box. With d = 4 the
    // longest runs from (x0 - 16, y0 - 4) to (x0 - 4, y0 - 16); the highlighted frame is thicker,
    // so d = 6 keeps them further in.
    for (int k : {16, 12, 8})
        p.drawLine(x0 - k, y0 - d, x0 - d, y0 - k);
    p.restore();
}

