/*
 * Measures text with a painter's own layout and draws trace symbols centred on a point. Both width
 * functions share one helper and differ in the tab flag they pass. Symbol sizes are rounded to at
 * least one pixel before any shape is built, and the painter's pen and brush are put back after
 * drawing.
 */
#include "data/TextDrawing.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

int textWidth(QPainter* painter, const QString& text, int flags)
{
    if (!painter)
        return 0;
    const QRect r = painter->boundingRect(QRect(), flags, text);
    // QRect's right edge is the last pixel inside, hence the added 1.
    return r.right() - r.left() + 1;
}

// floor(v + 0.5) as an int, at least 1; huge or invalid values are held to a size
// that can still be drawn.
int roundedAtLeastOne(double v)
{
    // Written as a negation so that NaN also ends up as 1.
    if (!(v > 0.0))
        return 1;
    // The cap comes before the conversion, because an int cannot hold every double. A value of 0.3
    // rounds to 0 and is raised to 1.
    const double r = std::floor(std::min(v, 100000.0) + 0.5);
    return r > 0.0 ? int(r) : 1;
}

} // namespace

int stringWidth(QPainter* painter, const QString& text)
{
    return textWidth(painter, text, 0);
}

int stringWidth_ExpandedTabs(QPainter* painter, const QString& text)
{
    return textWidth(painter, text, Qt::TextExpandTabs);
}

void drawSymbol(QPainter* painter, int code, int size, const QColor& color, double scale, int x, int y)
{
    drawSymbol(painter, QPen(QBrush(Qt::black), 1, Qt::SolidLine), code, size, color, scale, x, y);
}

void drawSymbol(QPainter* painter, const QPen& outline, int code, int size, const QColor& color, double scale, int x,
                int y)
{
    // Nothing has been changed on the painter yet, so returning here needs no restoring.
    if (!painter || code < 1 || code > 12)
        return;
    // This is half the symbol's extent: size 3 at scale 1.5 gives 5, so the box is 10 wide.
    const int h = roundedAtLeastOne(double(size) * scale);
    // Depends on the scale alone, so the dot of code 2 ignores the size.
    const int r = roundedAtLeastOne(scale);
    const QRect box(x - h, y - h, 2 * h, 2 * h);
    // The first corner is repeated at the end to close the outline.
    const QPolygon diamond({QPoint(x, y - h), QPoint(x - h, y), QPoint(x, y + h), QPoint(x + h, y),
                            QPoint(x, y - h)});
    const QPolygon triangle({QPoint(x, y - h), QPoint(x - h, y + h), QPoint(x + h, y + h), QPoint(x, y - h)});

    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    painter->setPen(outline);
    const QBrush filled(color, Qt::SolidPattern);
    const QBrush open(Qt::white, Qt::SolidPattern);

    switch (code) {
    // Codes 1, 11 and 12 use just the pen, so the colour argument has no effect on them.
    case 1:
        painter->drawPoint(x, y);
        break;
    case 2:
        painter->setBrush(filled);
        painter->drawEllipse(QRect(x - r, y - r, 2 * r, 2 * r));
        break;
    // Codes 3 to 6 are filled with the colour; 7 to 10 repeat the same shapes in white, which
    // covers what lies beneath.
    case 3:
    case 7:
        painter->setBrush(code == 3 ? filled : open);
        painter->drawEllipse(box);
        break;
    case 4:
    case 8:
        painter->setBrush(code == 4 ? filled : open);
        painter->drawRect(box);
        break;
    case 5:
    case 9:
        painter->setBrush(code == 5 ? filled : open);
        painter->drawPolygon(diamond);
        painter->drawPoints(diamond);
        break;
    case 6:
    case 10:
        painter->setBrush(code == 6 ? filled : open);
        painter->drawPolygon(triangle);
        // The rasterizer may leave a corner out of a one-pixel outline.
        painter->drawPoints(triangle);
        break;
    case 11:
        painter->drawLine(x, y + h, x, y - h);
        painter->drawLine(x + h, y, x - h, y);
        break;
    case 12:
        painter->drawLine(x - h, y - h, x + h, y + h);
        painter->drawLine(x - h, y + h, x + h, y - h);
        break;
    default:
        break;
    }
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}
