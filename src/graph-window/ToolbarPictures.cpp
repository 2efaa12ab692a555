/*
 * Draws the toolbar's icons in code instead of loading image files. toolbarPicture() looks the
 * button name up in a table of painter functions and runs the one it finds on a transparent
 * pixmap. The painters place their shapes from the edges of the rectangle they get, but many
 * distances are fixed pixels, so the drawings suit small, roughly square sizes. Every picture has
 * its own QPainter, so a pen, brush or font left set by one painter does not reach the next
 * picture.
 */
#include "graph-window/ToolbarPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&, const QRectF&)>;

const QColor kInk(0x20, 0x20, 0x20);
const QColor kBlue(0x20, 0x50, 0xd0);
const QColor kRed(0xd0, 0x20, 0x20);

// A small recorded response: a rise to a peak and a slow fall, across the rectangle.
QPainterPath tracePath(const QRectF& r)
{
    QPainterPath path;
    const int steps = 24;
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        const double x = r.left() + t * r.width();
        // Flat for the first quarter, then a fast rise multiplied by a slow fall. The peak is
        // about 0.58 of the height near t = 0.34, and at t = 0.5 the curve is down to about 0.37.
        const double shape = t < 0.25 ? 0.0 : (1.0 - std::exp(-(t - 0.25) * 20.0)) * std::exp(-(t - 0.25) * 4.0);
        // y grows downwards, so the height is taken off the bottom edge.
        const double y = r.bottom() - shape * r.height();
        if (k == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

// Leaves the painter with no pen and a blue brush, so outlines drawn afterwards need a new pen.
void star(QPainter& p, const QPointF& c, double radius)
{
    QPolygonF points;
    for (int k = 0; k < 10; ++k) {
        // Ten corners, 36 degrees apart, begin straight up at -90 degrees. Even ones lie at the
        // full radius and odd ones at 0.45 of it, which gives five points.
        const double angle = -M_PI / 2 + k * M_PI / 5;
        const double d = k % 2 ? radius * 0.45 : radius;
        points << c + QPointF(d * std::cos(angle), d * std::sin(angle));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(points);
}

// The outline comes from the pen the caller has set; the brush is replaced and stays that way
// afterwards.
void triangle(QPainter& p, const QRectF& r, bool filled)
{
    QPolygonF points{{r.center().x(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    p.setBrush(filled ? QBrush(kInk) : Qt::NoBrush);
    p.drawPolygon(points);
}

// An outlined arrow pointing right, turned by `degrees`.
void outlinedArrow(QPainter& p, const QRectF& r, double degrees)
{
    // Saving and restoring keeps the shift, the turn and the white brush from reaching later
    // drawing.
    p.save();
    p.translate(r.center());
    // Positive angles turn clockwise on screen: 90 makes the arrow point down, 180 left and 270
    // up.
    p.rotate(degrees);
    // The origin is now the centre, so half sizes are used, less 1 to keep the outline inside r: a
    // width of 19 gives 8.5. Both are measured before the turn, so a rectangle that is not square
    // does not fit an upright arrow exactly.
    const double w = r.width() / 2 - 1;
    const double h = r.height() / 2 - 1;
    // The shaft fills the left half at 0.35 of the half height to either side; the head widens to
    // the full height at x = 0 and ends in the tip at w.
    QPolygonF points{{-w, -h * 0.35}, {0, -h * 0.35}, {0, -h}, {w, 0}, {0, h}, {0, h * 0.35}, {-w, h * 0.35}};
    p.setBrush(Qt::white);
    p.drawPolygon(points);
    p.restore();
}

// left and right are the horizontal limits whichever way the tip points, so left must be the
// smaller. The pen is off afterwards.
void solidTriangle(QPainter& p, double left, double right, double top, double bottom, bool pointsRight)
{
    const double mid = (top + bottom) / 2;
    QPolygonF points = pointsRight ? QPolygonF{{left, top}, {right, mid}, {left, bottom}}
                                   : QPolygonF{{right, top}, {left, mid}, {right, bottom}};
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(points);
}

// The table is built on the first call and kept from then on. Keys are matched exactly, case
// included, so a renamed button needs its key changed too, or it gets an empty picture.
const QHash<QString, Painter>& painters()
{
    static const QHash<QString, Painter> table{
        // ---- analysis ----
        {QStringLiteral("mouseMeasureButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1, Qt::DashLine));
             p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
             p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
         }},
        {QStringLiteral("cursorMeasureButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             p.drawPath(tracePath(r.adjusted(1, 4, -1, -2)));
             p.setPen(QPen(kBlue, 1));
             // No brush has been set, so the box is an outline and the trace stays visible inside
             // it.
             p.drawRect(QRectF(r.left() + 5, r.top() + 2, 7, r.height() - 4));
         }},
        {QStringLiteral("peakMeasureButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             p.drawPath(tracePath(r.adjusted(1, 5, -1, -2)));
             // The star sits over the trace's peak, which lies about a third of the way across. It
             // comes last because star() switches the pen off.
             star(p, QPointF(r.left() + r.width() * 0.35, r.top() + 4), 3.5);
         }},
        {QStringLiteral("subtractBaselineButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             // The ring's middle is at top + 9.5, level with the dashed line when r is 19 high.
             p.drawEllipse(QRectF(r.left() + 1, r.top() + 5, 5, 9));
             p.setPen(QPen(kInk, 1, Qt::DashLine));
             p.drawLine(QPointF(r.left() + 8, r.center().y()), QPointF(r.right(), r.center().y()));
         }},
        {QStringLiteral("resetXZeroButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             const double x = r.center().x();
             // The double arrow ends at top + 10 and the ring starts at bottom - 7, so the two
             // overlap when r is less than 17 high.
             p.drawLine(QPointF(x, r.top() + 1), QPointF(x, r.top() + 10));
             p.drawLine(QPointF(x - 3, r.top() + 4), QPointF(x, r.top() + 1));
             p.drawLine(QPointF(x + 3, r.top() + 4), QPointF(x, r.top() + 1));
             p.drawLine(QPointF(x - 3, r.top() + 7), QPointF(x, r.top() + 10));
             p.drawLine(QPointF(x + 3, r.top() + 7), QPointF(x, r.top() + 10));
             p.drawEllipse(QRectF(x - 2.5, r.bottom() - 7, 5, 7));
         }},
        {QStringLiteral("scaleAndOffsetButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1.5));
             // The plus, minus, times and division signs are centred on the quarter points, 4.75
             // in from the edges for a width of 19. The width serves for both directions, which
             // assumes a roughly square r.
             const double q = r.width() / 4;
             const QPointF a(r.left() + q, r.top() + q), b(r.right() - q, r.top() + q);
             const QPointF c(r.left() + q, r.bottom() - q), d(r.right() - q, r.bottom() - q);
             p.drawLine(a - QPointF(3, 0), a + QPointF(3, 0));
             p.drawLine(a - QPointF(0, 3), a + QPointF(0, 3));
             p.drawLine(b - QPointF(3, 0), b + QPointF(3, 0));
             p.drawLine(c - QPointF(2.5, 2.5), c + QPointF(2.5, 2.5));
             p.drawLine(c - QPointF(2.5, -2.5), c + QPointF(2.5, -2.5));
             p.drawLine(d - QPointF(3, 0), d + QPointF(3, 0));
             // The dots above and below turn the bar into a division sign; their size comes from
             // the pen width.
             p.drawPoint(d - QPointF(0, 2.5));
             p.drawPoint(d + QPointF(0, 2.5));
         }},
        {QStringLiteral("normalizeButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             // The top inset of 8 leaves room for the text, which takes up the first 8 pixels.
             p.drawPath(tracePath(r.adjusted(1, 8, -1, -2)));
             QFont font = p.font();
             // A size in pixels does not depend on the screen's resolution, as one in points
             // would.
             font.setPixelSize(7);
             p.setFont(font);
             p.setPen(kBlue);
             p.drawText(QRectF(r.left() + 3, r.top(), 12, 8), Qt::AlignCenter, QStringLiteral("=1"));
         }},
        {QStringLiteral("fitLineButton"),
         [](QPainter& p, const QRectF& r) {
             // drawPoint() takes its size from the pen, so this width makes the dots; the line
             // needs its own thinner pen.
             p.setPen(QPen(kInk, 2));
             // Offsets from the top left corner in pixels, which do not grow with r.
             const QPointF points[] = {{3, 14}, {6, 13}, {8, 9}, {11, 10}, {13, 6}, {16, 5}};
             for (const QPointF& point : points)
                 p.drawPoint(r.topLeft() + point);
             p.setPen(QPen(kRed, 1));
             p.drawLine(r.topLeft() + QPointF(1, 16), r.topLeft() + QPointF(18, 3));
         }},
        {QStringLiteral("fitExponentialButton"),
         [](QPainter& p, const QRectF& r) {
             QPainterPath path;
             for (int k = 0; k <= 18; ++k) {
                 // One point per pixel. The curve drops 10 pixels in all and flattens out: at k =
                 // 4 it has gone 10 * (1 - 1/e), about 6.3.
                 const QPointF point(r.left() + k, r.top() + 1 + 10 * (1.0 - std::exp(-k / 4.0)));
                 // Only k = 0 takes the moveTo branch; without it the path would start with a line
                 // from the origin.
                 k ? path.lineTo(point) : path.moveTo(point);
             }
             p.setPen(QPen(kRed, 1));
             p.drawPath(path);
             QFont font = p.font();
             font.setPixelSize(7);
             p.setFont(font);
             p.setPen(kInk);
             p.drawText(QRectF(r.left() + 4, r.top() + 1, 15, 8), Qt::AlignCenter, QStringLiteral("exp"));
         }},
        {QStringLiteral("fitGeneralButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1.5, Qt::DotLine));
             // Angles count in sixteenths of a degree, so this is the upper half of the ellipse.
             // The rectangle reaches below r on purpose: with a height of 19 it runs from 4 to 31,
             // and the arch ends at its middle, 17.5.
             p.drawArc(r.adjusted(2, 4, -2, 12), 0, 180 * 16);
         }},
        // ---- appearance ----
        {QStringLiteral("changeLineThicknessButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             p.drawLine(QPointF(r.left() + 3, r.bottom()), QPointF(r.left() + 3, r.top()));
             // The flat cap stops the line at its end points; the default square cap would add
             // half the width, 2 pixels, at each end.
             p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::FlatCap));
             p.drawLine(QPointF(r.right() - 5, r.bottom()), QPointF(r.right() - 5, r.top()));
         }},
        {QStringLiteral("changeSymbolSizeButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             // Fills both squares, the small one and the large one.
             p.setBrush(kInk);
             p.drawRect(QRectF(r.left() + 2, r.center().y() - 1, 3, 3));
             p.drawRect(QRectF(r.right() - 9, r.top() + 1, 7, r.height() - 3));
         }},
        {QStringLiteral("changeColorButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(Qt::NoPen);
             // fillRect() paints with the colour it is given and draws no outline, whatever pen is
             // set.
             p.fillRect(QRectF(r.left() + 1, r.top() + 1, 7, r.height() - 2), kBlue);
             p.fillRect(QRectF(r.right() - 8, r.top() + 1, 7, r.height() - 2), kRed);
         }},
        {QStringLiteral("changeSymbolButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             // The brush is still empty here, so the rectangle is hollow like the triangle beside
             // it.
             p.drawRect(QRectF(r.left() + 2, r.top() + 1, 6, r.height() - 3));
             triangle(p, QRectF(r.right() - 9, r.top() + 1, 7, r.height() - 3), false);
         }},
        {QStringLiteral("changePlotTypeButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             p.drawLine(QPointF(r.left() + 1, r.bottom() - 1), QPointF(r.left() + 8, r.top() + 1));
             triangle(p, QRectF(r.right() - 9, r.top() + 1, 7, r.height() - 3), true);
         }},
        {QStringLiteral("linearToLogButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             const double y = r.bottom() - 1;
             p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
             // Ticks crowding towards each decade.
             for (int decade = 0; decade < 2; ++decade) {
                 // Two decades of 8.5 pixels plus the left inset of 1 reach 18, which fits a width
                 // of 19.
                 const double left = r.left() + 1 + decade * 8.5;
                 for (int k = 1; k <= 9; ++k) {
                     // k = 1 falls on the start of the decade, as log10(1) is 0; k = 2 lies 2.6
                     // pixels on and k = 9 lies 8.1, so the gaps shrink to the right.
                     const double x = left + 8.5 * std::log10(double(k));
                     // Only the tick that starts a decade is tall.
                     const double height = k == 1 ? r.height() - 2 : 3;
                     p.drawLine(QPointF(x, y), QPointF(x, y - height));
                 }
             }
         }},
        {QStringLiteral("symbolsAndLinesButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(kInk, 1));
             p.drawLine(QPointF(r.left() + 1, r.bottom() - 3), QPointF(r.right() - 1, r.top() + 3));
             // The white fill hides the line behind the square, so the line has to be drawn before
             // it. The triangle after it is unfilled and lets the line show through.
             p.setBrush(Qt::white);
             p.drawRect(QRectF(r.left() + 3, r.bottom() - 8, 5, 5));
             triangle(p, QRectF(r.right() - 8, r.top() + 3, 6, 5), false);
         }},
        {QStringLiteral("axisAndScaleBarButton"),
         [](QPainter& p, const QRectF& r) {
             p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
             // Three grid lines each way, 4 pixels apart: the upright ones at 6, 10 and 14 from
             // the left edge, the level ones 4, 8 and 12 above the horizontal axis.
             for (int k = 1; k < 4; ++k) {
                 p.drawLine(QPointF(r.left() + 2 + k * 4, r.top() + 2), QPointF(r.left() + 2 + k * 4, r.bottom() - 2));
                 p.drawLine(QPointF(r.left() + 2, r.bottom() - 2 - k * 4), QPointF(r.right() - 2, r.bottom() - 2 - k * 4));
             }
             // The axes follow the grid so that their dark lines cover the ends of the grey ones.
             p.setPen(QPen(kInk, 1));
             p.drawLine(QPointF(r.left() + 2, r.top() + 2), QPointF(r.left() + 2, r.bottom() - 2));
             p.drawLine(QPointF(r.left() + 2, r.bottom() - 2), QPointF(r.right() - 2, r.bottom() - 2));
             p.fillRect(QRectF(r.right() - 7, r.top() + 2, 5, 3), kRed);
         }},
        {QStringLiteral("editNotesButton"),
         [](QPainter& p, const QRectF& r) {
             QFont font = p.font();
             font.setPixelSize(8);
             font.setBold(true);
             p.setFont(font);
             p.setPen(kInk);
             p.drawText(r, Qt::AlignCenter, QStringLiteral("Note"));
         }},
        // ---- browse ----
        {QStringLiteral("reviewButton"),
         [](QPainter& p, const QRectF& r) { solidTriangle(p, r.left() + 4, r.right() - 3, r.top() + 2, r.bottom() - 2, true); }},
        {QStringLiteral("previousButton"),
         [](QPainter& p, const QRectF& r) {
             // The base of the first triangle and the tip of the second meet at the centre, making
             // one double arrow.
             solidTriangle(p, r.left() + 1, r.center().x(), r.top() + 3, r.bottom() - 3, false);
             solidTriangle(p, r.center().x(), r.right() - 1, r.top() + 3, r.bottom() - 3, false);
         }},
        {QStringLiteral("nextButton"),
         [](QPainter& p, const QRectF& r) {
             solidTriangle(p, r.left() + 1, r.center().x(), r.top() + 3, r.bottom() - 3, true);
             solidTriangle(p, r.center().x(), r.right() - 1, r.top() + 3, r.bottom() - 3, true);
         }},
        {QStringLiteral("firstButton"),
         [](QPainter& p, const QRectF& r) {
             // The bar is 2 wide and ends at left + 4, just where the tip of the triangle begins.
             p.fillRect(QRectF(r.left() + 2, r.top() + 3, 2, r.height() - 6), kInk);
             solidTriangle(p, r.left() + 4, r.right() - 3, r.top() + 3, r.bottom() - 3, false);
         }},
        {QStringLiteral("lastButton"),
         [](QPainter& p, const QRectF& r) {
             // The mirror image of firstButton's bar: the tip ends at right - 4, where the bar
             // starts.
             p.fillRect(QRectF(r.right() - 4, r.top() + 3, 2, r.height() - 6), kInk);
             solidTriangle(p, r.left() + 3, r.right() - 4, r.top() + 3, r.bottom() - 3, true);
         }},
        {QStringLiteral("scrollLeftButton"), [](QPainter& p, const QRectF& r) { outlinedArrow(p, r, 180); }},
        {QStringLiteral("scrollUpButton"), [](QPainter& p, const QRectF& r) { outlinedArrow(p, r, 270); }},
        {QStringLiteral("scrollDownButton"), [](QPainter& p, const QRectF& r) { outlinedArrow(p, r, 90); }},
        {QStringLiteral("scrollRightButton"), [](QPainter& p, const QRectF& r) { outlinedArrow(p, r, 0); }},
    };
    return table;
}

} // namespace

QPixmap toolbarPicture(const QString& buttonName, const QSize& size)
{
    QPixmap picture(size);
    // A new pixmap's contents are undefined until it is filled.
    picture.fill(Qt::transparent);
    const auto found = painters().constFind(buttonName);
    // An unknown name is no error: the caller gets a fully transparent picture of the size asked
    // for.
    if (found == painters().constEnd())
        return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painters that set no pen of their own, such as the scroll arrows, draw with this one. The
    // rectangle passed to them is one pixel smaller than the picture, 19 for a size of 20, so that
    // lines on its right and bottom edges still fall inside.
    painter.setPen(QPen(kInk, 1));
    (*found)(painter, QRectF(0, 0, size.width() - 1, size.height() - 1));
    return picture;
}
