#include "graph-view/TracePoints.h"

#include "data/Rounding.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"
#include "graph-view/SampleScan.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace tracePoints {

namespace {

// Sample readers, one per numeric array kind, so that the loops below read the element
// store directly. Those of stored samples also give the value of a stored sample (value)
// and the stored sample nearest a value (storedFor, only a guess).
template<typename T>
struct PlainReader {
    using Stored = T;
    const T* data;
    double operator()(qint64 i) const { return double(data[i]); }
    double value(T s) const { return double(s); }
    double storedFor(double v) const { return v; }
    bool monotonic() const { return true; }
};

struct ScaledReader {
    using Stored = qint16;
    const qint16* data;
    double scale;
    double offset;
    double operator()(qint64 i) const { return data[i] * scale + offset; }
    double value(qint16 s) const { return s * scale + offset; }
    double storedFor(double v) const { return (v - offset) * (1.0 / scale); }
    // With a finite scale and offset the value never falls as the sample rises, or never
    // rises (a negative scale).
    bool monotonic() const { return std::isfinite(scale) && std::isfinite(offset); }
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

// Stored samples as integers in the same order; for floating point by sign and magnitude,
// so that the integers between two samples are the values that can be stored between them.
template<typename T>
qint64 orderOf(T s)
{
    if constexpr (std::is_integral_v<T>) {
        return s;
    } else if constexpr (std::is_same_v<T, float>) {
        const qint32 b = std::bit_cast<qint32>(s);
        return b >= 0 ? b : -qint64(b & 0x7FFFFFFF) - 1;
    } else {
        const qint64 b = std::bit_cast<qint64>(s);
        return b >= 0 ? b : -(b & std::numeric_limits<qint64>::max()) - 1;
    }
}

template<typename T>
T storedOf(qint64 o)
{
    if constexpr (std::is_integral_v<T>) {
        return T(o);
    } else if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(o >= 0 ? quint32(o) : quint32(-(o + 1)) | 0x80000000u);
    } else {
        return std::bit_cast<double>(o >= 0 ? quint64(o) : quint64(-(o + 1)) | (quint64(1) << 63));
    }
}

// The smallest o in lo ... hi with isIn(o), for isIn false at lo, true at hi and never
// false again once true: from the guess by doubling steps, then halving the gap.
template<typename F>
qint64 firstIn(qint64 lo, qint64 hi, qint64 guess, F isIn)
{
    const auto gap = [&] { return quint64(hi) - quint64(lo); };
    if (guess > lo && guess < hi) {
        const bool in = isIn(guess);
        (in ? hi : lo) = guess;
        for (quint64 step = 1; step < gap(); step *= 2) {
            const qint64 probe = in ? qint64(quint64(hi) - step) : qint64(quint64(lo) + step);
            if (isIn(probe) != in) {
                (in ? lo : hi) = probe;
                break;
            }
            (in ? hi : lo) = probe;
        }
    }
    while (gap() > 1) {
        const qint64 mid = qint64(quint64(lo) + gap() / 2);
        (isIn(mid) ? hi : lo) = mid;
    }
    return hi;
}

template<typename R>
concept StoredReader = requires { typename R::Stored; };

// The stored values of a row on a linear Y axis read through a monotonic reader are one range
// of orders; its ends, once found, serve every later run of the same reduction.
class RowEnds
{
public:
    struct Entry {
        int row = std::numeric_limits<int>::min();
        bool hasFirst = false;
        bool hasLast = false;
        qint64 first = 0;  // order of the smallest stored value in the row
        qint64 last = 0;   // order of the largest
    };
    Entry& of(int row)
    {
        Entry& e = m_entries[unsigned(row) % m_entries.size()];
        if (e.row != row)
            e = Entry{row};
        return e;
    }

private:
    std::array<Entry, 64> m_entries;
};

// The rest k ... lo of a column's run on a linear Y axis, read from the stored samples: the
// run's extreme rows and which of them moved last come out as adding each sample would give
// them, found from the samples' extremes and, when both extremes move, from the first sample
// in the row of each.
template<typename YR>
void extendRun(const YR& ys, qint64 k, qint64 lo, int x, const AxisMapping& my, double perPixel,
               RowEnds& ends, PointReducer& reducer)
{
    using T = typename YR::Stored;
    const T* data = ys.data + k;
    const qint64 n = lo - k + 1;
    // A long run is measured in chunks, whose extremes tell where the first sample beyond a
    // pair of bounds lies: the search below then reads one chunk, not the run again.
    constexpr qint64 kChunk = 1024;
    thread_local std::vector<sampleScan::Extremes<T>> chunks;
    chunks.clear();
    auto e = sampleScan::extremes(data, std::min(n, kChunk));
    if (n > kChunk) {
        chunks.push_back(e);
        for (qint64 c = kChunk; c < n; c += kChunk) {
            const auto part = sampleScan::extremes(data + c, std::min(n - c, kChunk));
            chunks.push_back(part);
            if (part.valid == 0)
                continue;
            if (e.valid == 0) {
                e = part;
                continue;
            }
            e.low = part.low < e.low ? part.low : e.low;
            e.high = part.high > e.high ? part.high : e.high;
            e.valid += part.valid;
        }
    }
    if (e.valid == 0)
        return;
    const auto rowOf = [&](T s) { return my.linearPixel(ys.value(s)); };
    const int rowLow = rowOf(e.low);
    const int rowHigh = rowOf(e.high);
    const int top = std::min(rowLow, rowHigh);
    const int bottom = std::max(rowLow, rowHigh);
    const bool topMoves = top < reducer.m_top;
    const bool bottomMoves = bottom > reducer.m_bottom;
    if (topMoves && bottomMoves) {
        // The rows differ, so the samples in rowHigh are those from some stored value up, and
        // those in rowLow those up to another, below it.
        const qint64 oLow = orderOf(e.low);
        const qint64 oHigh = orderOf(e.high);
        const auto guess = [&](int row, bool highSide) {
            const double c = double(row - my.origin) * my.direction;
            const double a = ys.storedFor(my.low + (c - 0.5) * perPixel);
            const double b = ys.storedFor(my.low + (c + 0.5) * perPixel);
            const double g = highSide ? std::min(a, b) : std::max(a, b);
            if (!(g > double(e.low)))
                return oLow;
            if (!(g < double(e.high)))
                return oHigh;
            if constexpr (std::is_integral_v<T>)
                return qint64(std::floor(g));
            else
                return orderOf(T(g));
        };
        // Both rows are met within oLow ... oHigh, the values beyond it lying in other rows:
        // what is found is the row's own end whatever the run.
        RowEnds::Entry& high = ends.of(rowHigh);
        if (!high.hasFirst) {
            high.first = firstIn(oLow, oHigh, guess(rowHigh, true),
                                 [&](qint64 o) { return rowOf(storedOf<T>(o)) == rowHigh; });
            high.hasFirst = true;
        }
        const qint64 fromHigh = high.first;
        RowEnds::Entry& low = ends.of(rowLow);
        if (!low.hasLast) {
            low.last = -firstIn(-oHigh, -oLow, -guess(rowLow, false),
                                [&](qint64 o) { return rowOf(storedOf<T>(-o)) == rowLow; });
            low.hasLast = true;
        }
        const qint64 upToLow = low.last;
        const T above = storedOf<T>(fromHigh);
        const T below = storedOf<T>(upToLow);
        qint64 from = 0;
        for (const auto& part : chunks) {
            if (part.valid > 0 && (part.low <= below || part.high >= above))
                break;
            from += kChunk;
        }
        from = std::min(from, n);
        const qint64 at = from + sampleScan::firstBeyond(data + from, n - from, below, above);
        const bool highFirst = at < n && data[at] >= above;
        // The end reached second is the one that moved last.
        reducer.m_bottomLast = highFirst == (rowLow == bottom);
    } else if (topMoves) {
        reducer.m_bottomLast = false;
    } else if (bottomMoves) {
        reducer.m_bottomLast = true;
    }
    reducer.m_top = std::min(reducer.m_top, top);
    reducer.m_bottom = std::max(reducer.m_bottom, bottom);
    reducer.m_count += int(e.valid);
    qint64 lastValid = n - 1;
    if constexpr (!std::is_integral_v<T>) {
        while (data[lastValid] != data[lastValid])
            --lastValid;
    }
    reducer.m_last = QPoint(x, rowOf(data[lastValid]));
}

// One pixel column's run of samples: its last sample and its column.
struct ColumnRun {
    qint64 last;
    int x;
};

// The column runs of samples first ... last of a series on a linear X axis. The columns never
// go back, so each run is found by search. Overlaid episodes share their X: the runs of the
// last call are kept and given again for the same series, samples and mapping.
const std::vector<ColumnRun>& columnRuns(SeriesReader xs, int first, int last, const AxisMapping& mx)
{
    struct Key {
        double seriesFirst, increment, low, factor;
        int first, last, origin, direction;
    };
    // Compared bit by bit (it has no padding): a NaN in the series only misses the cache.
    static_assert(sizeof(Key) == 4 * sizeof(double) + 4 * sizeof(int));
    const Key key{xs.first, xs.increment, mx.low, mx.factor, first, last, mx.origin, mx.direction};
    thread_local Key kept;
    thread_local std::vector<ColumnRun> runs;
    if (!runs.empty() && std::memcmp(&kept, &key, sizeof key) == 0)
        return runs;
    runs.clear();
    kept = key;

    const auto column = [&](qint64 i) { return mx.pixel(xs(i)); };
    const double perSample = std::abs(xs.increment * mx.factor);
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
        runs.push_back({lo, x});
        i = lo + 1;
    }
    return runs;
}

// The column runs begin ... end - 1 of a series on a linear X axis, from sample i on: only
// the rows are computed per sample.
template<typename YR>
void reduceRuns(YR ys, const ColumnRun* begin, const ColumnRun* end, qint64 i, const PixelMapping& m,
                PointReducer& reducer)
{
    bool stored = false;
    if constexpr (StoredReader<YR>)
        stored = !m.y.logarithmic && ys.monotonic();
    const double perPixel = 1.0 / m.y.factor; // for guesses only
    RowEnds ends;
    for (const ColumnRun& run : std::span(begin, end)) {
        const int x = run.x;
        const qint64 lo = run.last;
        qint64 k = i;
        for (int added = 0; k <= lo && added < 2; ++k) {
            const double y = ys(k);
            if (std::isnan(y))
                continue;
            reducer.add(x, m.y.pixel(y));
            ++added;
        }
        if constexpr (StoredReader<YR>) {
            if (stored && k <= lo) {
                extendRun(ys, k, lo, x, m.y, perPixel, ends, reducer);
                k = lo + 1;
            }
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

// A long series is cut at column boundaries into parts reduced on the pool's threads. Each
// part after the first starts as the reducer stands after a column of three or more samples:
// its first two points are that column's extremes, which the part before gives instead.
// Where a part ends otherwise (a column of fewer samples), the series is reduced in one go.
constexpr qint64 kSamplesPerPart = qint64(1) << 20;

struct ReducedPart {
    const ColumnRun* begin = nullptr;
    const ColumnRun* end = nullptr;
    qint64 from = 0;
    QPolygon points;
    PointReducer reducer{points};
};

// Parts handed out by number to whichever thread asks first; the caller waits only for parts
// another thread took, so a pool busy elsewhere cannot hold it up.
struct PartQueue {
    std::atomic<int> next{0};
    int count = 0;
    int finished = 0; // under mutex
    std::mutex mutex;
    std::condition_variable changed;
};

template<typename YR>
bool reduceInParts(YR ys, const std::vector<ColumnRun>& runs, int first, const PixelMapping& m,
                   PointReducer& reducer)
{
    const qint64 samples = runs.back().last - first + 1;
    const int count = int(std::min<qint64>({qint64(QThread::idealThreadCount()), samples / kSamplesPerPart,
                                            qint64(runs.size()) / 2}));
    if (count < 2)
        return false;
    std::vector<ReducedPart> parts(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        ReducedPart& part = parts[size_t(k)];
        part.begin = runs.data() + runs.size() * size_t(k) / size_t(count);
        part.end = runs.data() + runs.size() * size_t(k + 1) / size_t(count);
        part.from = k == 0 ? first : part.begin[-1].last + 1;
        part.points.reserve(3 * (part.end - part.begin) + 4);
        if (k > 0) {
            part.reducer.m_count = 3;
            part.reducer.m_start = 0;
            part.reducer.m_second = 1;
            part.reducer.m_x0 = std::numeric_limits<int>::min();
        }
    }
    const auto queue = std::make_shared<PartQueue>();
    queue->count = count;
    const auto work = [&parts, &ys, &m](PartQueue& q) {
        for (int k = q.next++; k < q.count; k = q.next++) {
            ReducedPart& part = parts[size_t(k)];
            sampleScan::clearWideRegisters();
            reduceRuns(ys, part.begin, part.end, part.from, m, part.reducer);
            {
                const std::lock_guard<std::mutex> lock(q.mutex);
                ++q.finished;
            }
            q.changed.notify_all();
        }
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int t = 1; t < count; ++t)
        pool->start([queue, work] { work(*queue); });
    work(*queue);
    {
        std::unique_lock<std::mutex> lock(queue->mutex);
        queue->changed.wait(lock, [&] { return queue->finished == count; });
    }

    for (int k = 0; k + 1 < count; ++k) {
        const PointReducer& r = parts[size_t(k)].reducer;
        const PointReducer& next = parts[size_t(k + 1)].reducer;
        const bool longColumn = r.m_count > 0 && r.m_count != r.m_second && r.m_count != r.m_start + 2;
        if (!longColumn || next.m_count <= 3)
            return false;
    }
    QPolygon& out = reducer.m_out;
    for (int k = 0; k < count; ++k) {
        const ReducedPart& part = parts[size_t(k)];
        const qsizetype skip = k == 0 ? 0 : 2;
        out.append(part.points.mid(skip));
        if (k + 1 == count)
            break;
        const PointReducer& r = part.reducer;
        const QPoint top(r.m_x0, r.m_top);
        const QPoint bottom(r.m_x0, r.m_bottom);
        out.append(r.m_bottomLast ? top : bottom);
        out.append(r.m_bottomLast ? bottom : top);
    }
    // The last part's state carries on, with counts shifted by those of the parts before.
    const PointReducer& last = parts.back().reducer;
    reducer.m_count = last.m_count;
    reducer.m_x0 = last.m_x0;
    reducer.m_fy = last.m_fy;
    reducer.m_top = last.m_top;
    reducer.m_bottom = last.m_bottom;
    reducer.m_start = last.m_start;
    reducer.m_second = last.m_second;
    reducer.m_bottomLast = last.m_bottomLast;
    reducer.m_last = last.m_last;
    return true;
}

// A series on a linear X axis.
template<typename YR>
void reduceSeries(SeriesReader xs, YR ys, int first, int last, const PixelMapping& m, PointReducer& reducer)
{
    const std::vector<ColumnRun>& runs = columnRuns(xs, first, last, m.x);
    if (runs.empty())
        return;
    const int before = int(reducer.m_out.size());
    if (qint64(last) - first + 1 >= 2 * kSamplesPerPart && reducer.m_count == 0) {
        if (reduceInParts(ys, runs, first, m, reducer))
            return;
        reducer.m_out.resize(before);
    }
    reduceRuns(ys, runs.data(), runs.data() + runs.size(), first, m, reducer);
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
    sampleScan::clearWideRegisters();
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
