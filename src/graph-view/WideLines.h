#pragma once

// Wide opaque polylines on a raster painter, drawn as separate square-capped segments.

class QPainter;
class QPolygon;

namespace wideLines {

// Draws each segment of line with the painter's pen, as QPainter::drawLines would. Vertical
// segments are filled as the rectangles the raster engine gives them when the pen and the
// painter allow it: a solid square-capped pen of an even whole width, no
// antialiasing, and a whole-pixel translation at most.
void drawAsSegments(QPainter& painter, const QPolygon& line);

} // namespace wideLines
