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

    // The rows of the vertical segment from point k - 1 to k on the column x, if it is one.
    const auto verticalRows = [&](qsizetype k, int x, int& top, int& bottom) {
        if (k < 1 || k >= line.size() || line.at(k - 1).x() != x || line.at(k).x() != x)
            return false;
        top = std::min(line.at(k - 1).y(), line.at(k).y());
        bottom = std::max(line.at(k - 1).y(), line.at(k).y());
        return true;
    };
    // A steep segment to the next column whose rows both columns' vertical segments cover lies
    // within them: off the vertical by under half a pixel in each row, capped as they are.
    const auto covered = [&](qsizetype i, QPoint a, QPoint b) {
        if (std::abs(b.x() - a.x()) != 1 || std::abs(b.y() - a.y()) < 2 * width)
            return false;
        const int top = std::min(a.y(), b.y());
        const int bottom = std::max(a.y(), b.y());
        int t0 = 0, b0 = 0, t1 = 0, b1 = 0;
        return verticalRows(i - 1, a.x(), t0, b0) && verticalRows(i + 1, b.x(), t1, b1) && t0 <= top
            && bottom <= b0 && t1 <= top && bottom <= b1;
    };

    QList<QLine> segments;
    segments.reserve(line.size());
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPoint a = line.at(i - 1);
        const QPoint b = line.at(i);
        if (rects && covered(i, a, b))
            continue;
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
