#pragma once

// Wide opaque polylines on a raster painter, drawn as separate square-capped segments.

class QPainter;
class QPolygon;

namespace wideLines {

// Draws each segment of line with the painter's pen, giving the pixels QPainter::drawLines
// would. When the pen and the painter allow it (a solid square-capped pen of an even whole
// width, no antialiasing, a whole-pixel translation at most) vertical segments are filled as
// the rectangles the raster engine gives them, and steep joins between two columns that their
// vertical segments already cover are left out. On an image of 32-bit pixels the rectangles
// are written straight into it, row by row when one thread draws them all, and long lines are
// shared out among the global thread pool, each thread drawing in its own strip of columns;
// the call returns when all are drawn.
void drawAsSegments(QPainter& painter, const QPolygon& line);

} // namespace wideLines
