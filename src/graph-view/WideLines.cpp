#include "graph-view/WideLines.h"

#include <QList>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace wideLines {

namespace {

// Beyond this the raster engine's fixed-point coordinates run out: such segments go to it.
constexpr int kRectLimit = 16384;

bool rectsAllowed(const QPainter& painter, int width)
{
    const QPen& pen = painter.pen();
    const QTransform& t = painter.transform();
    return width > 1 && width % 2 == 0 && pen.widthF() == width && pen.style() == Qt::SolidLine && pen.capStyle() == Qt::SquareCap
        && pen.brush().style() == Qt::SolidPattern && !painter.testRenderHint(QPainter::Antialiasing)
        && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())
        && std::abs(t.dx()) < kRectLimit && std::abs(t.dy()) < kRectLimit;
}

} // namespace

void drawAsSegments(QPainter& painter, const QPolygon& line)
{
    const int width = painter.pen().width();
    const bool rects = rectsAllowed(painter, width);
    const QColor color = painter.pen().color();
    const int dx = int(painter.transform().dx());
    const int dy = int(painter.transform().dy());
    const auto inRange = [&](int v, int shift) { return std::abs(v + shift) < kRectLimit - width; };

    QList<QLine> segments;
    segments.reserve(line.size());
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPoint a = line.at(i - 1);
        const QPoint b = line.at(i);
        if (rects && a.x() == b.x() && inRange(a.x(), dx) && inRange(a.y(), dy) && inRange(b.y(), dy)) {
            // The engine covers columns x - w/2 ... and rows from the upper end - w/2, w more
            // than the segment's length: a zero-length one is a w-pixel square.
            const int top = std::min(a.y(), b.y());
            const int bottom = std::max(a.y(), b.y());
            painter.fillRect(QRect(a.x() - width / 2, top - width / 2, width, bottom - top + width), color);
            continue;
        }
        segments.append(QLine(a, b));
    }
    painter.drawLines(segments);
}

} // namespace wideLines
