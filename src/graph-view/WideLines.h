#pragma once

// Wide opaque polylines on a raster painter, drawn as separate square-capped segments.

class QPainter;
class QPolygon;

namespace wideLines {

// Draws each segment of line with the painter's pen, giving the pixels QPainter::drawLines
// would. When the pen and the painter allow it (a solid square-capped pen of an even whole
// width, no antialiasing, a whole-pixel translation at most) vertical segments are filled as
// the rectangles the raster engine gives them, and steep joins between two columns that their
// vertical segments already cover are left out.
void drawAsSegments(QPainter& painter, const QPolygon& line);

} // namespace wideLines
