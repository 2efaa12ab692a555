#pragma once

// Trace data to panel pixels: the axis mappings, the reduction of a long recording to a few
// points per pixel column, the thinning of symbols and error bars, dash segments, and the
// clipping that vector pictures need. Pure functions of their arguments.

#include <QList>
#include <QPolygon>
#include <QRect>

class Variable;

namespace tracePoints {

// Pixel coordinates computed from data are held within plus or minus this.
constexpr int kPixelLimit = 30000;
// An error-bar offset that draws no bar (the error was not a number).
constexpr int kNoBar = -2147483647 - 1;

// floor(u + 0.5) of u held to the pixel limit; NaN gives -kPixelLimit. Without branches,
// so that loops over samples vectorise.
inline int clampedPixel(double u)
{
    u = u > -kPixelLimit ? u : -kPixelLimit;
    u = u < kPixelLimit ? u : kPixelLimit;
    const double w = u + 0.5;
    const int t = int(w);
    return t - (double(t) > w ? 1 : 0);
}

// One axis: data value to pixel. origin + direction × R(clamped u), with u linear in the
// value, or in its log10 on a logarithmic axis.
struct AxisMapping {
    double low = 0.0;          // value (or log10 of it) at the origin
    double factor = 1.0;       // pixels per unit (or per decade)
    int origin = 0;            // pixel of low
    int direction = 1;         // +1 for X (rightward), -1 for Y (upward)
    bool logarithmic = false;
    double minPositive = 0.0;  // values below it are taken as it on a logarithmic axis

    // v must not be NaN.
    int pixel(double v) const
    {
        if (!logarithmic)
            return linearPixel(v);
        if (!(v > 0.0))
            return origin - kPixelLimit;  // far left for X, far above for Y
        return origin + direction * clampedPixel((logOf(v) - low) * factor);
    }
    double logOf(double v) const;
    // pixel(v) of a linear axis.
    int linearPixel(double v) const { return origin + direction * clampedPixel((v - low) * factor); }
};

// The displayed ranges and the plot rectangle of a panel.
struct PlotGeometry {
    QRect plot;
    double xMin = 0.0, xMax = 1.0, xMinPositive = 0.0;
    double yMin = 0.0, yMax = 1.0, yMinPositive = 0.0;
    bool xLog = false, yLog = false;
};

struct PixelMapping {
    AxisMapping x;
    AxisMapping y;
};

// False when a range is empty or not finite, or the plot has no width or height: nothing
// can be placed then.
bool makeMapping(const PlotGeometry& geometry, bool xLog, bool yLog, PixelMapping& mapping);

// The pixel row of Y = 0 with the linear Y mapping, held to the pixel limit.
int zeroRow(const PlotGeometry& geometry);

// The pixel points of samples first ... last of x and y (numeric arrays, both at least
// last + 1 long), reduced to at most a first point and the two extremes of each pixel column,
// in an order that keeps the line continuous. NaN samples are left out. Millions of samples on
// a linear regular X are shared out among the global thread pool's threads (the caller works too
// and waits only for parts another thread took).
void reducePoints(const Variable& x, const Variable& y, int first, int last, const PixelMapping& mapping,
                  QPolygon& points);
// One point per sample, NaN samples left out; kept receives the index of each point.
void mapPoints(const Variable& x, const Variable& y, int first, int last, const PixelMapping& mapping,
               QPolygon& points, QList<int>& kept);
// round(error / yPerPixel) of each kept index, held to the pixel limit; kNoBar for NaN.
void errorOffsets(const Variable& errors, const QList<int>& kept, double yPerPixel, QList<int>& offsets);

// The reduction's state machine over pixel points given one at a time.
class PointReducer
{
public:
    explicit PointReducer(QPolygon& out) : m_out(out) {}
    void add(int x, int y);
    // Outputs what the last run still holds.
    void finish();

    // State, open to the bulk loop of a column run.
    QPolygon& m_out;
    int m_count = 0;        // points added
    int m_x0 = 0;           // column of the run
    int m_fy = 0;           // row of the run's first point
    int m_top = 0;          // smallest row of the run
    int m_bottom = 0;       // largest row of the run
    int m_start = 0;        // index the run's bookkeeping counts from
    int m_second = 0;       // index of the run's expected second point
    bool m_bottomLast = false;
    QPoint m_last;          // the last point added
};

// Which points carry a symbol or an error bar: every point, every d-th by count, or those at
// least d pixels (city-block) from the last one drawn.
class Thinning
{
public:
    Thinning(bool skip, bool byPixels, int distance);
    bool take(const QPoint& point);

private:
    int m_distance;
    bool m_byPixels;
    int m_counter;
    bool m_started = false;
    QPoint m_reference;
};

// The (on, off) pairs of a dash style at the given line thickness and output scale.
QList<QPair<int, int>> dashPattern(int style, double thickness, double scale);
// The dashes of a polyline as pairs of points. Dashes lying wholly beyond one side of keep
// are left out. A zero-length dash gets one more pixel in x when lengthen is set.
void dashedSegments(const QPolygon& line, const QList<QPair<int, int>>& pattern, const QRect& keep,
                    bool lengthen, QPolygon& segments);

// Vector-picture clipping against plot (edges inside). intersect gives the point where the
// segment from an inside point to an outside one leaves the plot.
template<typename Intersect>
void clipPolyline(const QPolygon& in, const QRect& plot, Intersect intersect, QPolygon& out)
{
    out.clear();
    const int n = int(in.size());
    for (int k = 0; k + 1 < n; ++k) {
        QPoint p = in.at(k);
        QPoint q = in.at(k + 1);
        const bool pInside = plot.contains(p);
        const bool qInside = plot.contains(q);
        if (pInside) {
            out.append(p);
            if (!qInside) {
                QPoint crossing;
                intersect(p, q, crossing);
                out.append(crossing);
            }
        } else if (qInside) {
            QPoint crossing;
            intersect(q, p, crossing);
            out.append(crossing);
        }
    }
    if (n > 0 && plot.contains(in.at(n - 1)))
        out.append(in.at(n - 1));
}
// Every row held to top ... bottom.
void clampRows(QPolygon& points, int top, int bottom);
// Only the points inside plot, in order.
void keepInside(QPolygon& points, const QRect& plot);

// The left and right edges of histogram bar k of the points' columns.
void histogramEdges(const QPolygon& points, int k, int& left, int& right);

} // namespace tracePoints
