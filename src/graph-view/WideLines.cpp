#include "graph-view/WideLines.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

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
// that changes what a fill writes (a solid pen, plain source-over, full opacity, a clip made
// of rectangles as every clip of this program's is, a whole-pixel translation), the pixels
// are written straight into the image: a fill through the painter costs a call per row, and
// a page's vertical segments are thousands of rows.
class RectFiller
{
public:
    explicit RectFiller(QPainter& painter) : m_painter(painter), m_color(painter.pen().color())
    {
        QPaintDevice* device = painter.device();
        if (!device || device->devType() != QInternal::Image || m_color.alpha() != 255
            || painter.pen().brush().style() != Qt::SolidPattern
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
        m_format = format;
        m_size = image->size();
        m_pixel = m_color.rgba();
    }

    // Whether fills go straight into the image: then fill() may run on several threads at once,
    // for rectangles that share no pixel.
    bool direct() const { return m_bits != nullptr; }
    QImage::Format format() const { return m_format; }
    uchar* bits() const { return m_bits; }
    qsizetype stride() const { return m_stride; }
    QSize size() const { return m_size; }

    void fill(const QRect& rect) const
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

    // Fills the rectangles row by row, top to bottom: each row gets the union of the rectangles
    // that cross it, its spans left to right, instead of one cache line and page per rectangle
    // and row. Opaque pixels of one colour do not depend on the order they are written in.
    void fillInRowOrder(const std::vector<QRect>& rects) const
    {
        if (!m_bits) {
            for (const QRect& rect : rects)
                fill(rect);
            return;
        }
        // The device pixels to fill, cut to the bounds and to bands of kBand columns, which keep
        // the unions few rectangles each.
        constexpr int kBand = 64;
        std::vector<QRect> parts;
        parts.reserve(rects.size() + rects.size() / 8);
        for (const QRect& rect : rects) {
            const QRect target = rect.translated(m_dx, m_dy);
            for (const QRect& bound : m_bounds) {
                const QRect r = bound & target;
                if (r.isEmpty())
                    continue;
                for (int left = r.left(); left <= r.right();) {
                    const int end = std::min(r.right() + 1, (left / kBand + 1) * kBand);
                    parts.push_back(QRect(QPoint(left, r.top()), QPoint(end - 1, r.bottom())));
                    left = end;
                }
            }
        }
        // Parts of the same columns that overlap or touch become one: then no more parts cross a
        // row than a band has columns, however many segments a column has.
        std::sort(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) {
            return std::tuple(a.left(), a.right(), a.top()) < std::tuple(b.left(), b.right(), b.top());
        });
        size_t kept = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            QRect& last = parts[kept > 0 ? kept - 1 : 0];
            if (kept > 0 && parts[k].left() == last.left() && parts[k].right() == last.right()
                && parts[k].top() <= last.bottom() + 1)
                last.setBottom(std::max(last.bottom(), parts[k].bottom()));
            else
                parts[kept++] = parts[k];
        }
        parts.resize(kept);
        std::sort(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) {
            return a.left() / kBand != b.left() / kBand ? a.left() < b.left() : a.top() < b.top();
        });
        // Each band's rows in runs that the same parts cross, with their merged spans.
        struct Run {
            int top;
            int end; // past the last row
            size_t first; // spans [first, last)
            size_t last;
        };
        std::vector<std::pair<int, int>> spans;
        std::vector<Run> runs;
        std::vector<size_t> bandRuns; // each band's first run, and past the last band's
        std::vector<int> edges;
        std::vector<QRect> active;
        for (size_t from = 0; from < parts.size();) {
            size_t to = from + 1;
            while (to < parts.size() && parts[to].left() / kBand == parts[from].left() / kBand)
                ++to;
            bandRuns.push_back(runs.size());
            edges.clear();
            for (size_t k = from; k < to; ++k) {
                edges.push_back(parts[k].top());
                edges.push_back(parts[k].bottom() + 1);
            }
            std::sort(edges.begin(), edges.end());
            edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
            active.clear();
            size_t next = from;
            for (size_t e = 0; e + 1 < edges.size(); ++e) {
                const int y0 = edges[e];
                std::erase_if(active, [&](const QRect& r) { return r.bottom() < y0; });
                for (; next < to && parts[next].top() == y0; ++next)
                    active.insert(std::upper_bound(active.begin(), active.end(), parts[next],
                                                   [](const QRect& a, const QRect& b) { return a.left() < b.left(); }),
                                  parts[next]);
                if (active.empty())
                    continue;
                const size_t first = spans.size();
                for (const QRect& r : active) {
                    if (spans.size() > first && r.left() <= spans.back().second)
                        spans.back().second = std::max(spans.back().second, r.right() + 1);
                    else
                        spans.emplace_back(r.left(), r.right() + 1);
                }
                runs.push_back({y0, edges[e + 1], first, spans.size()});
            }
            from = to;
        }
        bandRuns.push_back(runs.size());
        if (runs.empty())
            return;
        // Then row by row across all bands, each row's spans left to right.
        int top = runs.front().top;
        int end = runs.front().end;
        for (const Run& run : runs) {
            top = std::min(top, run.top);
            end = std::max(end, run.end);
        }
        const size_t bands = bandRuns.size() - 1;
        std::vector<size_t> cursor(bandRuns.begin(), bandRuns.end() - 1);
        for (int y = top; y < end; ++y) {
            auto* row = reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride);
            for (size_t b = 0; b < bands; ++b) {
                size_t& k = cursor[b];
                while (k < bandRuns[b + 1] && runs[k].end <= y)
                    ++k;
                if (k == bandRuns[b + 1] || runs[k].top > y)
                    continue;
                for (size_t sp = runs[k].first; sp < runs[k].last; ++sp)
                    std::fill(row + spans[sp].first, row + spans[sp].second, m_pixel);
            }
        }
    }

private:
    QPainter& m_painter;
    QColor m_color;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QImage::Format m_format = QImage::Format_Invalid;
    QSize m_size;
    QRegion m_bounds; // device pixels a fill may write
    quint32 m_pixel = 0;
    int m_dx = 0;
    int m_dy = 0;
};

// Steep joins are looked for among the vertical segments of near columns up to this width,
// and when the line spans fewer columns than this.
constexpr int kWidestCovered = 32;
constexpr qint64 kMostColumnsListed = 1 << 20;

// Below this many rows of fills and lines one thread draws them all.
constexpr qint64 kRowsShared = 1 << 16;

// Fills and lines drawn on the pool's threads, each thread in its own strip of image columns.
// A strip's fills are cut to its columns, and it draws only the lines that lie within them
// with a margin wider than any pixel their pen covers: no two threads write the same pixel.
// Each thread paints through its own painter on an image over the same pixels, with the
// transform, clip and pen of the painter given, so a line gets the pixels it gets there.
// Opaque unblended pixels of one colour do not depend on the order they are written in.
struct StripWork {
    struct Strip {
        int left = 0;  // first column, painter coordinates
        int right = 0; // past the last column
        std::vector<QRect> fills;
        QList<QLine> lines;
    };
    const RectFiller* filler = nullptr;
    QTransform transform;
    bool clipped = false;
    QRegion clip;
    QPen pen;
    QPainter::RenderHints hints;
    std::vector<Strip> strips;
    std::atomic<int> next{0};
    int done = 0; // under mutex
    std::mutex mutex;
    std::condition_variable changed;

    void draw(const Strip& strip) const
    {
        // Rectangle by rectangle: strips swept row by row on all threads at once ran slower.
        for (const QRect& rect : strip.fills)
            filler->fill(rect);
        if (strip.lines.isEmpty())
            return;
        QImage view(filler->bits(), filler->size().width(), filler->size().height(), filler->stride(),
                    filler->format());
        QPainter painter(&view);
        painter.setRenderHints(hints);
        painter.setTransform(transform);
        if (clipped)
            painter.setClipRegion(clip);
        painter.setPen(pen);
        painter.drawLines(strip.lines);
    }

    // Draws strips no other thread has taken; nothing once all are taken.
    void work()
    {
        const int count = int(strips.size());
        for (int k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            draw(strips[size_t(k)]);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            changed.notify_all();
        }
    }
};

// Draws fills and lines on this thread and the pool's, leaving in lines those that no strip
// holds. Shifted strips begin half a strip earlier: they hold most lines that cross the
// bounds of the others. False, with nothing drawn, when there is no other thread to share with.
bool drawInStrips(QPainter& painter, const RectFiller& filler, const std::vector<QRect>& fills,
                  QList<QLine>& lines, int width, bool shifted)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = std::min(pool->maxThreadCount() + 1, QThread::idealThreadCount());
    if (threads < 2)
        return false;
    auto work = std::make_shared<StripWork>();
    work->filler = &filler;
    work->transform = painter.transform();
    work->clipped = painter.hasClipping();
    if (work->clipped)
        work->clip = painter.clipRegion();
    work->pen = painter.pen();
    work->hints = painter.renderHints();

    // The image's columns in painter coordinates, in strips of equal width n from start.
    const int first = -int(painter.transform().dx());
    const int columns = filler.size().width();
    const int n = std::min(2 * threads, std::max(2, columns / (8 * width + 16)));
    const int start = shifted ? first - columns / (2 * n) : first;
    const int count = shifted ? n + 1 : n;
    work->strips.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        work->strips[size_t(k)].left = start + int(qint64(columns) * k / n);
        work->strips[size_t(k)].right = k == count - 1 ? first + columns : start + int(qint64(columns) * (k + 1) / n);
    }
    // The strip whose columns hold x, or the nearest.
    const auto stripOf = [&](qint64 x) {
        const qint64 column = std::max<qint64>(x - start, 0);
        return int(std::min<qint64>((n * (column + 1) - 1) / columns, count - 1));
    };
    for (const QRect& rect : fills) {
        if (rect.right() < first || rect.left() >= first + columns)
            continue;
        for (int k = stripOf(rect.left()); k <= stripOf(rect.right()); ++k) {
            StripWork::Strip& strip = work->strips[size_t(k)];
            const QRect part = rect & QRect(strip.left, rect.top(), strip.right - strip.left, rect.height());
            if (!part.isEmpty())
                strip.fills.push_back(part);
        }
    }
    QList<QLine> left;
    const qint64 margin = width + 2;
    for (const QLine& l : std::as_const(lines)) {
        const qint64 from = qint64(std::min(l.x1(), l.x2())) - margin;
        const qint64 to = qint64(std::max(l.x1(), l.x2())) + margin;
        const int k = stripOf(from);
        const StripWork::Strip& strip = work->strips[size_t(k)];
        if (from >= strip.left && to < strip.right)
            work->strips[size_t(k)].lines.append(l);
        else
            left.append(l);
    }
    lines.swap(left);

    for (int t = 1; t < std::min(threads, count); ++t)
        pool->start([work] { work->work(); });
    work->work();
    std::unique_lock<std::mutex> lock(work->mutex);
    work->changed.wait(lock, [&] { return work->done == count; });
    return true;
}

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

    // The longest vertical segment of each column, when the columns are few enough to list.
    struct Rows {
        int top = 1;
        int bottom = 0;
    };
    std::vector<Rows> verticals;
    int firstColumn = 0;
    if (rects && width <= kWidestCovered && line.size() >= 2) {
        const auto [lo, hi] = std::minmax_element(line.begin(), line.end(),
                                                  [](QPoint p, QPoint q) { return p.x() < q.x(); });
        if (qint64(hi->x()) - lo->x() < kMostColumnsListed) {
            firstColumn = lo->x();
            verticals.resize(size_t(hi->x() - lo->x() + 1));
            for (qsizetype k = 1; k < line.size(); ++k) {
                const QPoint p = line.at(k - 1);
                const QPoint q = line.at(k);
                Rows& column = verticals[size_t(p.x() - firstColumn)];
                if (p.x() == q.x() && std::abs(q.y() - p.y()) > column.bottom - column.top)
                    column = {std::min(p.y(), q.y()), std::max(p.y(), q.y())};
            }
        }
    }
    // The same for the vertical segments of any columns near: each of the w + 1 pixel columns
    // the steep segment can reach is one that some column's vertical segment covers, over all
    // the segment's rows.
    const auto coveredByColumns = [&](QPoint a, QPoint b) {
        if (verticals.empty() || std::abs(b.x() - a.x()) != 1 || std::abs(b.y() - a.y()) < 2 * width)
            return false;
        const int top = std::min(a.y(), b.y());
        const int bottom = std::max(a.y(), b.y());
        const int x = std::min(a.x(), b.x());
        const int last = int(verticals.size()) - 1;
        for (int p = x - width / 2; p <= x + width / 2; ++p) {
            // Columns c whose vertical segments fill pixel columns c - w/2 ... c + w/2 - 1.
            bool reached = false;
            const int from = std::max(p - width / 2 + 1 - firstColumn, 0);
            const int to = std::min(p + width / 2 - firstColumn, last);
            for (int c = from; c <= to && !reached; ++c)
                reached = verticals[size_t(c)].top <= top && bottom <= verticals[size_t(c)].bottom;
            if (!reached)
                return false;
        }
        return true;
    };

    const RectFiller filler(painter);
    // Shared out among threads: opaque aliased pixels written straight or through painters.
    const bool share = filler.direct() && !painter.testRenderHint(QPainter::Antialiasing);
    std::vector<QRect> fills;
    qint64 rows = 0;
    QList<QLine> segments;
    segments.reserve(line.size());
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPoint a = line.at(i - 1);
        const QPoint b = line.at(i);
        if (rects && (covered(i, a, b) || coveredByColumns(a, b)))
            continue;
        if (rects && a.x() == b.x() && inRange(a.x(), dx) && inRange(a.y(), dy) && inRange(b.y(), dy)) {
            // The engine covers columns x - w/2 ... and rows from the upper end - w/2, w more
            // than the segment's length: a zero-length one is a w-pixel square.
            const int top = std::min(a.y(), b.y());
            const int bottom = std::max(a.y(), b.y());
            const QRect rect(a.x() - width / 2, top - width / 2, width, bottom - top + width);
            if (share) {
                fills.push_back(rect);
                rows += rect.height();
            } else {
                filler.fill(rect);
            }
            continue;
        }
        segments.append(QLine(a, b));
        rows += std::abs(qint64(b.y()) - a.y());
    }
    if (!share || rows < kRowsShared || !drawInStrips(painter, filler, fills, segments, width, false)) {
        filler.fillInRowOrder(fills);
    } else if (!segments.isEmpty()) {
        drawInStrips(painter, filler, {}, segments, width, true);
    }
    painter.drawLines(segments);
}

} // namespace wideLines
