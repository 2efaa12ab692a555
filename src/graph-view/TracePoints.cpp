#include "graph-view/TracePoints.h"

#include "data/Rounding.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"

#include <algorithm>
#include <cmath>

namespace tracePoints {

namespace {

// Sample readers, one per numeric array kind, so that the loops below read the element
// store directly.
template<typename T>
struct PlainReader {
    const T* data;
    double operator()(qint64 i) const { return double(data[i]); }
};

struct ScaledReader {
    const qint16* data;
    double scale;
    double offset;
    double operator()(qint64 i) const { return data[i] * scale + offset; }
};

struct SeriesReader {
    double first;
    double increment;
    double operator()(qint64 i) const { return double(i) * increment + first; }
};

// Calls f with the reader of values; false when it is no numeric array with a store.
template<typename F>
bool withReader(const Variable& values, F&& f)
{
    if (const qint16* d = values.shortData()) {
        f(PlainReader<qint16>{d});
    } else if (const qint32* d = values.intData()) {
        f(PlainReader<qint32>{d});
    } else if (const float* d = values.floatData()) {
        f(PlainReader<float>{d});
    } else if (const double* d = values.doubleData()) {
        f(PlainReader<double>{d});
    } else if (const ScaledShortArray* a = values.scaledArray()) {
        if (!a->data())
            return false;
        f(ScaledReader{a->data(), a->scale, a->offset});
    } else if (const SeriesArray* a = values.seriesArray()) {
        f(SeriesReader{a->first, a->increment});
    } else {
        return false;
    }
    return true;
}

// Any X: each point's column computed on its own.
template<typename XR, typename YR>
void reduceEach(XR xs, YR ys, int first, int last, const PixelMapping& m, PointReducer& reducer)
{
    for (qint64 i = first; i <= last; ++i) {
        const double x = xs(i);
        const double y = ys(i);
        if (std::isnan(x) || std::isnan(y))
            continue;
        reducer.add(m.x.pixel(x), m.y.pixel(y));
    }
}

// A series on a linear X axis: the columns never go back, so each column's run of samples
// is found by search and only the rows are computed per sample.
template<typename YR>
void reduceSeries(SeriesReader xs, YR ys, int first, int last, const PixelMapping& m, PointReducer& reducer)
{
    const auto column = [&](qint64 i) { return m.x.pixel(xs(i)); };
    const double perSample = std::abs(xs.increment * m.x.factor);
    const qint64 estimate = perSample > 0.0 ? qint64(std::min(1.0 / perSample, 1e9)) : qint64(last - first) + 1;

    qint64 i = first;
    while (i <= last) {
        const int x = column(i);
        // The run is i ... lo: widen by doubling, then halve the gap.
        qint64 lo = i;
        qint64 step = std::max<qint64>(1, estimate);
        qint64 hi = lo + step;
        while (hi <= last && column(hi) == x) {
            lo = hi;
            step *= 2;
            hi = lo + step;
        }
        hi = std::min<qint64>(hi, qint64(last) + 1);
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (column(mid) == x)
                lo = mid;
            else
                hi = mid;
        }

        qint64 k = i;
        for (int added = 0; k <= lo && added < 2; ++k) {
            const double y = ys(k);
            if (std::isnan(y))
                continue;
            reducer.add(x, m.y.pixel(y));
            ++added;
        }
        if (k <= lo) {
            // Past a run's second point only the extremes change.
            int top = reducer.m_top;
            int bottom = reducer.m_bottom;
            bool bottomLast = reducer.m_bottomLast;
            int row = reducer.m_last.y();
            int count = 0;
            const auto extend = [&](int r) {
                if (r < top) {
                    top = r;
                    bottomLast = false;
                } else if (r > bottom) {
                    bottom = r;
                    bottomLast = true;
                }
            };
            if (m.y.logarithmic) {
                for (; k <= lo; ++k) {
                    const double y = ys(k);
                    if (std::isnan(y))
                        continue;
                    row = m.y.pixel(y);
                    extend(row);
                    ++count;
                }
            } else {
                // On a linear axis the row never rises with the key (the value, or minus it
                // when the axis runs the other way): a sample within the keys already seen
                // lies within the run's rows, and only the others are converted.
                double keyTop = -HUGE_VAL;    // every key up to it has a row at or below top
                double keyBottom = HUGE_VAL;  // every key from it has a row at or above bottom
                qint64 lastValid = -1;
                const auto scan = [&](auto keyOf) {
                    for (; k <= lo; ++k) {
                        const double key = keyOf(ys(k));
                        if (key > keyTop || key < keyBottom) {
                            extend(m.y.pixel(keyOf(key)));
                            keyTop = std::max(keyTop, key);
                            keyBottom = std::min(keyBottom, key);
                        }
                        if (key == key) {
                            ++count;
                            lastValid = k;
                        }
                    }
                };
                if (m.y.direction * m.y.factor < 0)
                    scan([](double v) { return v; });
                else
                    scan([](double v) { return -v; });
                if (lastValid >= 0)
                    row = m.y.pixel(ys(lastValid));
            }
            reducer.m_top = top;
            reducer.m_bottom = bottom;
            reducer.m_bottomLast = bottomLast;
            reducer.m_count += count;
            reducer.m_last = QPoint(x, row);
        }
        i = lo + 1;
    }
}

// Length of a segment, rounded.
int roundedLength(const QPoint& p, const QPoint& q)
{
    return roundToInt(std::hypot(double(q.x() - p.x()), double(q.y() - p.y())));
}

} // namespace

double AxisMapping::logOf(double v) const
{
    return std::log10(std::max(v, minPositive));
}

bool makeMapping(const PlotGeometry& g, bool xLog, bool yLog, PixelMapping& mapping)
{
    const int width = g.plot.right() - g.plot.left() + 1;
    const int height = g.plot.bottom() - g.plot.top();
    if (g.plot.isEmpty() || width <= 0 || height <= 0)
        return false;

    const auto axis = [](AxisMapping& a, double min, double max, double minPositive, bool log, int pixels) {
        a.logarithmic = log;
        a.minPositive = minPositive;
        double low = min;
        double high = max;
        if (log) {
            if (!(min > 0.0) || !(max > 0.0))
                return false;
            low = std::log10(min);
            high = std::log10(max);
        }
        const double perPixel = (high - low) / pixels;
        if (!std::isfinite(low) || !std::isfinite(perPixel) || perPixel == 0.0 || !std::isfinite(1.0 / perPixel))
            return false;
        a.low = low;
        a.factor = 1.0 / perPixel;
        return true;
    };
    if (!axis(mapping.x, g.xMin, g.xMax, g.xMinPositive, xLog, width)
        || !axis(mapping.y, g.yMin, g.yMax, g.yMinPositive, yLog, height))
        return false;
    mapping.x.origin = g.plot.left() - 1;
    mapping.x.direction = 1;
    mapping.y.origin = g.plot.bottom();
    mapping.y.direction = -1;
    return true;
}

int zeroRow(const PlotGeometry& g)
{
    const double perPixel = (g.yMax - g.yMin) / (g.plot.bottom() - g.plot.top());
    const double v = (0.0 - g.yMin) / perPixel;
    return g.plot.bottom() - (std::isnan(v) ? 0 : clampedPixel(v));
}

void PointReducer::add(int x, int y)
{
    const int i = m_count++;
    const QPoint point(x, y);
    if (i == 0) {
        m_out.append(point);
        m_x0 = x;
        m_fy = m_top = m_bottom = y;
        m_start = 0;
        m_second = 1;
        m_bottomLast = false;
    } else if (x == m_x0) {
        if (i == m_second) {
            m_fy = m_top = m_bottom = y;
            m_bottomLast = false;
        } else if (y < m_top) {
            m_top = y;
            m_bottomLast = false;
        } else if (y > m_bottom) {
            m_bottom = y;
            m_bottomLast = true;
        }
    } else if (i == m_second) {
        m_out.append(point);
        m_start = i;
        m_second = i + 1;
        m_x0 = x;
        m_fy = y;
    } else if (i == m_start + 2) {
        m_out.append(QPoint(m_x0, m_fy));
        m_out.append(point);
        m_start = i;
        m_second = i + 1;
        m_x0 = x;
        m_fy = y;
    } else {
        if (m_bottomLast) {
            m_out.append(QPoint(m_x0, m_top));
            m_out.append(QPoint(m_x0, m_bottom));
        } else {
            m_out.append(QPoint(m_x0, m_bottom));
            m_out.append(QPoint(m_x0, m_top));
        }
        m_start = i - 1;
        m_second = i;
        m_x0 = x;
        m_fy = m_top = m_bottom = y;
    }
    m_last = point;
}

void PointReducer::finish()
{
    if (m_count < 2)
        return;
    const int i = m_count;
    if (i == m_second)
        return;
    if (i == m_start + 2) {
        m_out.append(m_last);
    } else {
        m_out.append(QPoint(m_x0, m_top));
        m_out.append(QPoint(m_x0, m_bottom));
    }
}

void reducePoints(const Variable& x, const Variable& y, int first, int last, const PixelMapping& mapping,
                  QPolygon& points)
{
    points.clear();
    if (first < 0 || last < first)
        return;
    PointReducer reducer(points);
    const SeriesArray* series = x.seriesArray();
    withReader(y, [&](auto ys) {
        if (series && !mapping.x.logarithmic)
            reduceSeries(SeriesReader{series->first, series->increment}, ys, first, last, mapping, reducer);
        else
            withReader(x, [&](auto xs) { reduceEach(xs, ys, first, last, mapping, reducer); });
    });
    reducer.finish();
}

void mapPoints(const Variable& x, const Variable& y, int first, int last, const PixelMapping& mapping,
               QPolygon& points, QList<int>& kept)
{
    points.clear();
    kept.clear();
    if (first < 0 || last < first)
        return;
    withReader(x, [&](auto xs) {
        withReader(y, [&](auto ys) {
            for (qint64 i = first; i <= last; ++i) {
                const double xv = xs(i);
                const double yv = ys(i);
                if (std::isnan(xv) || std::isnan(yv))
                    continue;
                points.append(QPoint(mapping.x.pixel(xv), mapping.y.pixel(yv)));
                kept.append(int(i));
            }
        });
    });
}

void errorOffsets(const Variable& errors, const QList<int>& kept, double yPerPixel, QList<int>& offsets)
{
    offsets.clear();
    withReader(errors, [&](auto values) {
        offsets.reserve(kept.size());
        for (int i : kept) {
            const double o = values(i) / yPerPixel;
            offsets.append(std::isnan(o) ? kNoBar : clampedPixel(o));
        }
    });
}

Thinning::Thinning(bool skip, bool byPixels, int distance)
    : m_distance(skip ? distance : 0)
    , m_byPixels(byPixels)
    , m_counter(-m_distance)
{
}

bool Thinning::take(const QPoint& point)
{
    if (m_distance <= 0)
        return true;
    if (m_byPixels) {
        if (!m_started) {
            m_started = true;
            m_reference = point;
            return false;
        }
        const qint64 d = std::abs(qint64(point.x()) - m_reference.x()) + std::abs(qint64(point.y()) - m_reference.y());
        if (d < m_distance)
            return false;
        m_reference = point;
        return true;
    }
    if (++m_counter < 0)
        return false;
    m_counter = -m_distance;
    return true;
}

QList<QPair<int, int>> dashPattern(int style, double thickness, double scale)
{
    const int P = std::max(1, roundToInt(thickness * scale));
    const auto r = [scale](double v) { return roundToInt(v * scale); };
    QList<QPair<int, int>> pattern;
    switch (style) {
    case 2:
        pattern = {{r(15) - std::min(P, 4), P + r(5)}};
        break;
    case 3:
        pattern = {{r(3) - P, P + r(2)}};
        break;
    case 4:
        pattern = {{r(8) - std::min(P, 2), P + r(5)}, {r(3) - P, P + r(5)}};
        break;
    case 5:
        pattern = {{r(8) - std::min(P, 2), P + r(2)}, {r(3) - P, P + r(6)}, {r(3) - P, P + r(2)}};
        break;
    default:
        pattern = {{r(15) - P, P + r(5)}};
        break;
    }
    for (auto& pair : pattern) {
        pair.first = std::max(pair.first, 0);
        pair.second = std::max(pair.second, 1);
    }
    return pattern;
}

void dashedSegments(const QPolygon& line, const QList<QPair<int, int>>& pattern, const QRect& keep,
                    bool lengthen, QPolygon& segments)
{
    segments.clear();
    if (line.size() < 2 || pattern.isEmpty())
        return;

    const auto output = [&](QPoint a, QPoint b) {
        if ((a.x() < keep.left() && b.x() < keep.left()) || (a.x() > keep.right() && b.x() > keep.right())
            || (a.y() < keep.top() && b.y() < keep.top()) || (a.y() > keep.bottom() && b.y() > keep.bottom()))
            return;
        if (lengthen && a == b)
            b.rx() += 1;
        segments.append(a);
        segments.append(b);
    };

    const int n = int(pattern.size());
    int index = 0;                        // pattern pair of the current or next dash
    qint64 walked = 0;                    // distance walked before the segment
    qint64 dashEnd = pattern.at(0).first; // end of the dash being drawn
    qint64 nextStart = 0;                 // start of the next dash when not drawing
    bool drawing = true;

    for (int k = 0; k + 1 < int(line.size()); ++k) {
        const QPoint p = line.at(k);
        const QPoint q = line.at(k + 1);
        const int m = roundedLength(p, q);
        if (m == 0)
            continue;
        const qint64 end = walked + m;
        const auto at = [&](qint64 distance) {
            const double t = double(distance - walked) / m;
            return QPoint(p.x() + roundToInt(t * (q.x() - p.x())), p.y() + roundToInt(t * (q.y() - p.y())));
        };

        if (drawing) {
            if (end < dashEnd) {
                output(p, q);
                walked = end;
                continue;
            }
            output(p, at(dashEnd));
            nextStart = dashEnd + pattern.at(index).second;
            index = (index + 1) % n;
            drawing = false;
        }
        while (nextStart < end) {
            dashEnd = nextStart + pattern.at(index).first;
            if (dashEnd < end) {
                output(at(nextStart), at(dashEnd));
                nextStart = dashEnd + pattern.at(index).second;
                index = (index + 1) % n;
            } else {
                output(at(nextStart), q);
                drawing = true;
                break;
            }
        }
        walked = end;
    }
}

void clampRows(QPolygon& points, int top, int bottom)
{
    for (QPoint& point : points)
        point.setY(std::clamp(point.y(), top, bottom));
}

void keepInside(QPolygon& points, const QRect& plot)
{
    points.removeIf([&plot](const QPoint& point) { return !plot.contains(point); });
}

void histogramEdges(const QPolygon& points, int k, int& left, int& right)
{
    const int n = int(points.size());
    const int x = points.at(k).x();
    left = k > 0 ? (points.at(k - 1).x() + x) / 2 : (3 * x - points.at(1).x()) / 2;
    right = k + 1 < n ? (x + points.at(k + 1).x()) / 2 : (3 * x - points.at(n - 2).x()) / 2;
}

} // namespace tracePoints
