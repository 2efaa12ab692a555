#include "graph-view/WideLines.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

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

// Fills opaque rectangles of the pen's colour. On an image of 32-bit pixels, with nothing
// that changes what a fill writes (plain source-over, full opacity, a region clip, a
// whole-pixel translation), the pixels are written straight into the image: a fill through
// the painter costs a call per row, and a page's vertical segments are thousands of rows.
class RectFiller
{
public:
    explicit RectFiller(QPainter& painter) : m_painter(painter), m_color(painter.pen().color())
    {
        QPaintDevice* device = painter.device();
        if (!device || device->devType() != QInternal::Image || m_color.alpha() != 255
            || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
            return;
        auto* image = static_cast<QImage*>(device);
        const QImage::Format format = image->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied)
            return;
        const QTransform t = painter.deviceTransform();
        if (image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx())
            || t.dy() != std::floor(t.dy()) || std::abs(t.dx()) >= kRectLimit || std::abs(t.dy()) >= kRectLimit
            || painter.transform() != t)
            return;
        m_dx = int(t.dx());
        m_dy = int(t.dy());
        m_bounds = QRegion(image->rect());
        if (painter.hasClipping())
            m_bounds &= painter.clipRegion().translated(m_dx, m_dy);
        m_bits = image->bits();
        m_stride = image->bytesPerLine();
        m_pixel = m_color.rgba();
    }

    void fill(const QRect& rect)
    {
        if (!m_bits) {
            m_painter.fillRect(rect, m_color);
            return;
        }
        const QRect target = rect.translated(m_dx, m_dy);
        for (const QRect& part : m_bounds) {
            const QRect r = part & target;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride) + r.left();
                std::fill(row, row + r.width(), m_pixel);
            }
        }
    }

private:
    QPainter& m_painter;
    QColor m_color;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QRegion m_bounds; // device pixels a fill may write
    quint32 m_pixel = 0;
    int m_dx = 0;
    int m_dy = 0;
};

} // namespace

void drawAsSegments(QPainter& painter, const QPolygon& line)
{
    const int width = painter.pen().width();
    const bool rects = rectsAllowed(painter, width);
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

    RectFiller filler(painter);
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
            filler.fill(QRect(a.x() - width / 2, top - width / 2, width, bottom - top + width));
            continue;
        }
        segments.append(QLine(a, b));
    }
    painter.drawLines(segments);
}

} // namespace wideLines
