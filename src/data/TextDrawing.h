#pragma once

// Text widths in the painter's font, and the point symbols of traces.

class QColor;
class QPainter;
class QPen;
class QString;

// Width of the text's bounding rectangle as the painter lays it out.
int stringWidth(QPainter* painter, const QString& text);
// The same, with tabs counted as the spaces they expand to.
int stringWidth_ExpandedTabs(QPainter* painter, const QString& text);

// Draws symbol code (0 none, 1-12 shapes) of the given size times scale, centred on (x, y),
// with a black outline. The painter's pen and brush are left as they were.
void drawSymbol(QPainter* painter, int code, int size, const QColor& color, double scale, int x, int y);
// The same with the given outline pen (also the pen of the point, plus and cross).
void drawSymbol(QPainter* painter, const QPen& outline, int code, int size, const QColor& color, double scale, int x,
                int y);
