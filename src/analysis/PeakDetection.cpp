// Peak detection in one episode, the shape measures of one peak with their marks and log
// row, and the largest excursion of the front group that the threshold line refers to.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/SampleScan.h"
#include "graph-view/ViewEnvironment.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("GraphView", text);
}

// The samples of a trace: the first n, n the shorter of the X and Y columns.
struct Samples {
    const Variable* xs = nullptr;
    const Variable* ys = nullptr;
    const double* xd = nullptr; // direct access when the column holds doubles
    const double* yd = nullptr;
    int n = 0;

    explicit Samples(const Trace* trace)
    {
        if (!trace || !trace->xColumn || !trace->yColumn || !trace->xColumn->dataArray
            || !trace->yColumn->dataArray)
            return;
        xs = trace->xColumn->dataArray;
        ys = trace->yColumn->dataArray;
        xd = xs->doubleData();
        yd = ys->doubleData();
        n = int(std::min({xs->size(), ys->size(), unsigned(std::numeric_limits<int>::max())}));
    }
    double x(int i) const { return xd ? xd[i] : xs->at(unsigned(i)); }
    double y(int i) const { return yd ? yd[i] : ys->at(unsigned(i)); }
};

// The indices first ... last that can lie in [lo, hi]; with checkX each must still be tested.
struct Span {
    int first = 0;
    int last = -1;
    bool checkX = true;
    double lo = 0.0;
    double hi = 0.0;

    bool contains(const Samples& s, int i) const
    {
        if (!checkX)
            return true;
        const double x = s.x(i);
        return lo <= x && x <= hi;
    }
};

// Regular X gives a block of indices, cut to the samples that really lie in the range.
Span spanOf(Trace* trace, const Samples& s, double lo, double hi)
{
    Span span;
    span.lo = lo;
    span.hi = hi;
    if (s.n == 0)
        return span;
    span.last = s.n - 1;
    if (!trace->xColumn->regularX())
        return span;
    trace->xAxisRangeToColumnIndex(lo, hi, span.first, span.last);
    auto inside = [&](int i) { return lo <= s.x(i) && s.x(i) <= hi; };
    while (span.first <= span.last && !inside(span.first))
        ++span.first;
    while (span.last >= span.first && !inside(span.last))
        --span.last;
    span.checkX = false;
    return span;
}

struct Extremes {
    bool found = false;
    double max = 0.0;
    double min = 0.0;
    int maxIndex = -1;
    int minIndex = -1;
    double baseline = 0.0;
};

// Calls scan(y, inRange, direct) with the readers of the span's samples: straight from the
// doubles of the column on regular X, which direct then points at, through the column
// otherwise, direct null.
template <typename Scan>
void withReaders(const Samples& s, const Span& span, Scan scan)
{
    if (s.yd && !span.checkX)
        scan([y = s.yd](int i) { return y[i]; }, [](int) { return true; }, s.yd);
    else
        scan([&s](int i) { return s.y(i); }, [&s, &span](int i) { return span.contains(s, i); },
             static_cast<const double*>(nullptr));
}

// Samples read straight are measured in blocks of this many: the lowest and highest of each
// block let the scans pass over blocks that cannot change what they keep.
constexpr int kQuietBlock = 256;

// The lowest and highest sample of every whole block from a first sample on, the blocks
// that hold a sample that is not a number marked unclean.
struct BlockExtremes {
    int first = 0;
    std::vector<double> lo;
    std::vector<double> hi;
    std::vector<char> clean;

    int count() const { return int(lo.size()); }
    // The block of sample i, when i starts one that was measured; else -1.
    int startingAt(int i) const
    {
        const int k = (i - first) / kQuietBlock;
        return i >= first && (i - first) % kQuietBlock == 0 && k < count() ? k : -1;
    }
    // The last sample of i's block, or of the samples up to last.
    int blockEnd(int i, int last) const
    {
        if (i < first)
            return std::min(last, first - 1);
        return std::min(last, first + ((i - first) / kQuietBlock + 1) * kQuietBlock - 1);
    }
    // The lowest and highest amplitude (y - b) * sign of block k.
    void amplitudes(int k, double b, double sign, double& low, double& high) const
    {
        const double fromLo = (lo[size_t(k)] - b) * sign;
        const double fromHi = (hi[size_t(k)] - b) * sign;
        low = sign < 0 ? fromHi : fromLo;
        high = sign < 0 ? fromLo : fromHi;
    }
};

// Measures block k of the table from y: its extremes, and whether it is clean.
void measureBlock(const double* y, BlockExtremes& table, int k)
{
    const auto e = sampleScan::extremes(y + table.first + qint64(k) * kQuietBlock, kQuietBlock);
    table.clean[size_t(k)] = e.valid == kQuietBlock;
    table.lo[size_t(k)] = e.low;
    table.hi[size_t(k)] = e.high;
}

// The first block start from i on whose amplitudes may be above both threshold and best,
// or, when best > 0, below valley * best (at or below it with orEqual); i itself when it
// starts no clean block of the table.
int skipQuietPeakBlocks(const BlockExtremes& table, int i, double b, double sign, double threshold,
                        double best, double valley, bool orEqual)
{
    const double level = valley * best;
    for (int k = table.startingAt(i); k >= 0 && k < table.count() && table.clean[size_t(k)]; ++k) {
        double low = 0.0;
        double high = 0.0;
        table.amplitudes(k, b, sign, low, high);
        // Amplitudes that are not numbers (an infinite baseline) tell nothing: read them.
        if (std::isnan(low) || std::isnan(high) || (high > threshold && high > best)
            || (best > 0.0 && (orEqual ? low <= level : low < level)))
            break;
        i += kQuietBlock;
    }
    return i;
}

// The first block start from i on whose samples may rise out of the valley: an amplitude
// a > 0 with valley * a above the lowest amplitude so far, which low holds and is brought
// down to the blocks passed over.
int skipQuietValleyBlocks(const BlockExtremes& table, int i, double b, double sign, double valley, double& low)
{
    for (int k = table.startingAt(i); k >= 0 && k < table.count() && table.clean[size_t(k)]; ++k) {
        double blockLow = 0.0;
        double blockHigh = 0.0;
        table.amplitudes(k, b, sign, blockLow, blockHigh);
        const double lowest = std::min(low, blockLow);
        // valley * a lies between its values at the block's ends.
        const double atHigh = valley * blockHigh;
        const double atLow = valley * blockLow;
        if (std::isnan(blockLow) || std::isnan(atHigh) || std::isnan(atLow)
            || (blockHigh > 0.0 && std::max(atHigh, atLow) > lowest))
            break;
        low = lowest;
        i += kQuietBlock;
    }
    return i;
}

// With direct and a table, the table is filled with the span's whole blocks, and blocks
// within the extremes so far are passed over.
template <typename Y, typename InRange>
Extremes extremesOf(const Span& span, bool withBaseline, Y y, InRange inRange, const double* direct,
                    BlockExtremes* table)
{
    Extremes e;
    double sum = 0.0;
    int counted = 0;
    int i = span.first;
    // The first samples set both extremes and the baseline.
    for (; i <= span.last && counted < 10; ++i) {
        if (!inRange(i))
            continue;
        const double v = y(i);
        if (!e.found) {
            e.found = true;
            e.max = e.min = v;
            e.maxIndex = e.minIndex = i;
        } else if (v > e.max) {
            e.max = v;
            e.maxIndex = i;
        } else if (v < e.min) {
            e.min = v;
            e.minIndex = i;
        }
        sum += v;
        ++counted;
    }
    const auto extend = [&](int end) {
        for (; i <= end; ++i) {
            if (!inRange(i))
                continue;
            const double v = y(i);
            if (v > e.max) {
                e.max = v;
                e.maxIndex = i;
            } else if (v < e.min) {
                e.min = v;
                e.minIndex = i;
            }
        }
    };
    if (direct && table && e.found) {
        table->first = span.first;
        const size_t blocks = size_t(span.last - span.first + 1) / kQuietBlock;
        table->lo.resize(blocks);
        table->hi.resize(blocks);
        table->clean.resize(blocks);
        for (int k = 0; k < int(blocks); ++k) {
            measureBlock(direct, *table, k);
            const int end = span.first + (k + 1) * kQuietBlock - 1;
            if (table->hi[size_t(k)] > e.max || table->lo[size_t(k)] < e.min)
                extend(end);
            else
                i = std::max(i, end + 1);
        }
    }
    extend(span.last);
    if (withBaseline && counted > 0) {
        e.baseline = sum / counted;
        e.max -= e.baseline;
        e.min -= e.baseline;
    }
    return e;
}

Extremes extremesOf(const Samples& s, const Span& span, bool withBaseline, BlockExtremes* table = nullptr)
{
    Extremes e;
    withReaders(s, span, [&](auto y, auto inRange, const double* direct) {
        e = extremesOf(span, withBaseline, y, inRange, direct, table);
    });
    return e;
}

struct Point {
    double x = 0.0;
    double a = 0.0; // amplitude in the peak's direction
};

// Where the segment prev-current crosses the level.
double crossing(const Point& prev, const Point& cur, double level)
{
    return prev.x + (cur.x - prev.x) * (level - prev.a) / (cur.a - prev.a);
}

// Walks sample by sample from the peak (step -1 backwards, +1 forwards), calling
// visit(prev, current) until it returns false or the data or range ends; the point just
// beyond either end has amplitude 0 and is the walk's last.
template <typename Visit>
void walk(const Samples& s, int peak, Point start, int step, double rangeMin, double rangeMax, double sign,
          Visit visit)
{
    Point prev = start;
    for (int k = peak + step;; k += step) {
        Point cur;
        bool last = false;
        if (k < 0 || k > s.n - 1) {
            // A single sample has no step to extend: the outside point is the sample's X.
            if (s.n < 2)
                cur.x = s.x(0);
            else if (k < 0)
                cur.x = 2 * s.x(0) - s.x(1);
            else
                cur.x = 2 * s.x(s.n - 1) - s.x(s.n - 2);
            last = true;
        } else {
            cur.x = s.x(k);
            if ((step < 0 && cur.x < rangeMin) || (step > 0 && cur.x > rangeMax))
                last = true;
            else
                cur.a = s.y(k) * sign;
        }
        if (!visit(prev, cur) || last)
            return;
        prev = cur;
    }
}

// Values of labels on the graph: 5 significant digits.
QString labelNumber(double value)
{
    return QString::number(value, 'g', 5);
}

QString logNumber(double value)
{
    return QString::number(value, 'g', viewEnvironment().significantFigures()) + QLatin1Char('\t');
}

// The marks of one peak, in the panel's pixels, handed to the view in widget coordinates.
class PeakMarks
{
public:
    PeakMarks(GraphView& view, GroupView& panel)
        : view(view)
        , panel(panel)
        , font(labelFont())
        , metrics(font)
        , pen(graphPreferences().feedbackColor, 1)
    {
    }

    QPoint pixel(double x, double y) const
    {
        int px = 0;
        int py = 0;
        panel.convertToScreenCoordinate(x, y, px, py);
        return QPoint(std::clamp(px, -30000, 30000), std::clamp(py, -30000, 30000));
    }

    QPoint cross(double x, double y)
    {
        const QPoint at = pixel(x, y);
        TransientMark mark;
        mark.pen = pen;
        mark.lines = {QLine(at.x(), at.y() + 5, at.x(), at.y() - 5), QLine(at.x() + 5, at.y(), at.x() - 5, at.y())};
        add(mark);
        return at;
    }

    void line(const QPoint& from, const QPoint& to)
    {
        TransientMark mark;
        mark.pen = pen;
        mark.lines = {QLine(from, to)};
        add(mark);
    }

    // The label with its baseline's left end at (x, y), kept inside the panel.
    void label(const QString& text, int x, int y)
    {
        const int textWidth = metrics.horizontalAdvance(text);
        x = std::max(0, std::min(x, panel.width() - textWidth));
        y = std::min(std::max(y, 14), panel.height());
        TransientMark mark;
        mark.text = text;
        mark.font = font;
        mark.color = pen.color();
        mark.baseline = QPoint(x, y);
        add(mark);
    }

    int textWidth(const QString& text) const { return metrics.horizontalAdvance(text); }

private:
    // "Arial" at 14 points. Copies of one font share the font it resolves to, which a new
    // font looks up again for every peak. Kept to the end of the process, after the
    // application whose fonts it uses.
    static QFont labelFont()
    {
        static const QFont* const arial = [] {
            auto* font = new QFont(QStringLiteral("Arial"));
            font->setPointSize(14);
            return font;
        }();
        return *arial;
    }

    void add(TransientMark& mark)
    {
        const QPoint offset = panel.topLeft();
        for (QLine& line : mark.lines)
            line.translate(offset);
        mark.baseline += offset;
        view.addTransientMark(mark);
    }

    GraphView& view;
    GroupView& panel;
    QFont font;
    QFontMetrics metrics;
    QPen pen;
};

} // namespace

void GraphView::calculateAbsoluteYMax(int direction)
{
    double max = 0.0;
    double min = 0.0;
    bool found = false;
    if (frontGroupView && frontGroupView->group) {
        const QList<Trace*>& traces = frontGroupView->group->traces;
        for (int i = 0; i < episodeCount && i < traces.size(); ++i) {
            if (skipEpisodeAtIndex(i, false) || !traces.at(i))
                continue;
            const Samples s(traces.at(i));
            const Extremes e = extremesOf(s, spanOf(traces.at(i), s, xDisplayMin, xDisplayMax), false);
            if (!e.found)
                continue;
            max = found ? std::max(max, e.max) : e.max;
            min = found ? std::min(min, e.min) : e.min;
            found = true;
        }
    }
    double result = (direction == 1 || (direction == 0 && std::fabs(min) < std::fabs(max))) ? std::fabs(max)
                                                                                               : std::fabs(min);
    if (frontGroupView)
        result *= frontGroupView->yDisplayScale;
    absoluteYMax = result == 0.0 ? 100.0 : result;
}

void GraphView::measurePeaksInTrace(Trace* trace, GroupView* panel, int episode)
{
    if (!trace || !panel)
        return;
    const Samples s(trace);
    sampleScan::clearWideRegisters();
    const double lo = peakRestrictRange ? peakRangeMin : xDisplayMin;
    const double hi = peakRestrictRange ? peakRangeMax : xDisplayMax;
    const Span span = spanOf(trace, s, lo, hi);
    BlockExtremes blocks;
    const Extremes e = extremesOf(s, span, peakBaseline, peakType == 2 ? nullptr : &blocks);
    if (!e.found)
        return;

    const bool positive = peakDirection == 1 || (peakDirection == 0 && std::fabs(e.min) < std::fabs(e.max));
    const double sign = positive ? 1.0 : -1.0;
    if (peakType == 2) {
        processPeak(trace, panel, episode, positive ? e.maxIndex : e.minIndex, lo, hi, sign);
        return;
    }

    const double m = positive ? std::fabs(e.max) : std::fabs(e.min);
    double threshold = 0.0;
    if (percentageThreshold) {
        threshold = peakThreshold * m / 100.0;
    } else {
        const double factor = frontGroupView ? frontGroupView->yDisplayScale : 1.0;
        threshold = factor != 0.0 ? peakThreshold / factor : peakThreshold;
    }
    const double valley = maxValleyPercent / 100.0;
    const double b = e.baseline;
    QPointer<GraphView> self(this);
    QPointer<GraphDocument> shown(document);
    const bool hadDocument = document != nullptr;
    withReaders(s, span, [&](auto y, auto inRange, const double* direct) {
        auto amplitude = [&](int i) { return (y(i) - b) * sign; };
        double best = 0.0;
        int peak = -1;
        // The largest sample above the threshold so far is the peak.
        auto consider = [&](int i, double a) {
            if (a > threshold && a > best) {
                best = a;
                peak = i;
            }
        };

        // The first peak: ends at the first sample at or below the valley level.
        // With the samples read straight, blocks that can change neither the peak nor the
        // stop are passed over; end is where the sample by sample scan goes next.
        const bool quiet = direct && blocks.count() > 0;
        const auto quietPeakBlocks = [&](int& i, bool orEqual) {
            if (!quiet)
                return span.last;
            i = skipQuietPeakBlocks(blocks, i, b, sign, threshold, best, valley, orEqual);
            return blocks.blockEnd(i, span.last);
        };
        int stop = -1;
        for (int i = span.first; i <= span.last && stop < 0;) {
            for (const int end = quietPeakBlocks(i, true); i <= end; ++i) {
                if (!inRange(i))
                    continue;
                const double a = amplitude(i);
                consider(i, a);
                if (best > 0.0 && a <= valley * best) {
                    stop = i;
                    break;
                }
            }
        }
        if (best != 0.0)
            processPeak(trace, panel, episode, peak, lo, hi, sign);
        if (peakType != 3 || best == 0.0 || stop < 0)
            return;

        // The further peaks, each rising out of the valley where the previous one ended;
        // every pass starts after the sample where the last one stopped.
        ViewEnvironment& environment = viewEnvironment();
        environment.startSpinCursor();
        for (;;) {
            double v = amplitude(stop);
            bool inPeak = false;
            bool valleyFound = false;
            best = 0.0;
            int i = stop + 1;
            while (i <= span.last && !inPeak) {
                if (quiet)
                    i = skipQuietValleyBlocks(blocks, i, b, sign, valley, v);
                const int end = quiet ? blocks.blockEnd(i, span.last) : span.last;
                for (; i <= end && !inPeak; ++i) {
                    if (!inRange(i))
                        continue;
                    const double a = amplitude(i);
                    v = std::min(v, a);
                    inPeak = a > 0.0 && valley * a > v;
                }
            }
            while (i <= span.last && !valleyFound) {
                for (const int end = quietPeakBlocks(i, false); i <= end; ++i) {
                    if (!inRange(i))
                        continue;
                    const double a = amplitude(i);
                    consider(i, a);
                    if (best > 0.0 && a < valley * best) {
                        stop = i;
                        valleyFound = true;
                        break;
                    }
                }
            }
            if (best != 0.0)
                processPeak(trace, panel, episode, peak, lo, hi, sign);
            sampleScan::clearWideRegisters();
            const bool abort = environment.spinCursor();
            // The poll processes events: the view or the document may be gone.
            if (!self || (hadDocument && !shown) || abort || !valleyFound)
                break;
        }
        environment.stopSpinCursor();
    });
}

void GraphView::processPeak(Trace* trace, GroupView* panel, int episode, int peakIndex, double rangeMin,
                            double rangeMax, double sign)
{
    const Samples s(trace);
    if (!panel || peakIndex < 0 || peakIndex >= s.n)
        return;
    const int p = peakIndex;
    const double xPeak = s.x(p);
    const double xf = xDisplayScale;
    const double yf = panel->yDisplayScale;
    const QString xu = QLatin1Char(' ') + xDisplayUnits.convertToString(false);
    const QString yu = QLatin1Char(' ') + panel->yDisplayUnits.convertToString(false);

    double amplitude = s.y(p);
    if (peakAverage && (peakAverageFrom > 0.0 || peakAverageTo > 0.0)) {
        SIUnits averageUnits = xAxisUnits;
        double from = 0.0;
        double to = 100.0 * std::fabs(document ? document->sampleInterval : 0.0);
        double r = 1.0;
        averageUnits.convertToDisplayed(from, to, r);
        if (r == 0.0 || !std::isfinite(r))
            r = 1.0;
        amplitude = trace->calculateMeanOfTrace(xPeak - peakAverageFrom / r, xPeak + peakAverageTo / r);
    }
    const double S = amplitude * sign;
    const bool episodeColumn = peakMultiEpisodeAddEpisodeColumn && peakType == 3;

    QString row;
    if (episodeColumn)
        row += QString::number(episode + 1) + QLatin1Char('\t');
    if (peakAmplitude)
        row += logNumber(amplitude * yf);
    if (peakLocation)
        row += logNumber(xPeak * xf);

    PeakMarks marks(*this, *panel);
    const bool up = sign > 0;
    if (peakAmplitude || peakLocation) {
        const QPoint at = marks.cross(xPeak, amplitude);
        QString text = translated("Peak");
        if (peakAmplitude)
            text += QStringLiteral(" = ") + labelNumber(amplitude * yf) + yu;
        if (peakLocation)
            text += translated(" at ") + labelNumber(xPeak * xf) + xu;
        marks.label(text, at.x() + 2, up ? at.y() - 5 : at.y() + 17);
    }

    const double notFound = rangeMin - 1.0;
    const Point start{xPeak, S};
    auto crosses = [](const Point& prev, const Point& cur, double level) {
        return prev.a > level && cur.a <= level;
    };

    // Onset and rise: one walk backwards.
    double onsetX = notFound;
    double riseLowX = notFound;
    double riseHighX = notFound;
    const double onsetLevel = S * onsetAt / 100.0;
    const double riseLow = S * riseFrom / 100.0;
    const double riseHigh = S * riseTo / 100.0;
    if (peakOnset || peakRise) {
        bool lowFound = false;
        bool onsetFound = false;
        walk(s, p, start, -1, rangeMin, rangeMax, sign, [&](const Point& prev, const Point& cur) {
            if (prev.a >= riseHigh && cur.a < riseHigh)
                riseHighX = crossing(prev, cur, riseHigh);
            if (!lowFound && crosses(prev, cur, riseLow)) {
                riseLowX = crossing(prev, cur, riseLow);
                lowFound = true;
            }
            if (!onsetFound && crosses(prev, cur, onsetLevel)) {
                onsetX = crossing(prev, cur, onsetLevel);
                onsetFound = true;
            }
            return (peakRise && !lowFound) || (peakOnset && !onsetFound);
        });
    }
    const double riseTime = riseLowX >= rangeMin && riseHighX > rangeMin ? riseHighX - riseLowX : 0.0;

    // Width: a walk each way to the level.
    double widthValue = 0.0;
    double leftX = notFound;
    double rightX = notFound;
    const double widthLevel = S * widthAt / 100.0;
    if (peakWidth) {
        for (int step : {-1, 1}) {
            double& found = step < 0 ? leftX : rightX;
            walk(s, p, start, step, rangeMin, rangeMax, sign, [&](const Point& prev, const Point& cur) {
                if (!crosses(prev, cur, widthLevel))
                    return true;
                found = crossing(prev, cur, widthLevel);
                return false;
            });
        }
        if (leftX >= rangeMin && rightX > rangeMin)
            widthValue = rightX - leftX;
    }

    // Decay: one walk forwards.
    double decayValue = 0.0;
    double decayHighX = notFound;
    double decayLowX = notFound;
    const double decayHigh = S * decayFrom / 100.0;
    const double decayLow = S * decayTo / 100.0;
    if (peakDecay) {
        walk(s, p, start, 1, rangeMin, rangeMax, sign, [&](const Point& prev, const Point& cur) {
            if (prev.a >= decayHigh && cur.a < decayHigh)
                decayHighX = crossing(prev, cur, decayHigh);
            if (!crosses(prev, cur, decayLow))
                return true;
            decayLowX = crossing(prev, cur, decayLow);
            return false;
        });
        if (decayLowX >= rangeMin && decayHighX > rangeMin)
            decayValue = decayLowX - decayHighX;
    }

    if (peakOnset)
        row += logNumber(onsetX * xf);
    if (peakRise)
        row += logNumber(riseTime * xf);
    if (peakWidth)
        row += logNumber(widthValue * xf);
    if (peakDecay)
        row += logNumber(decayValue * xf);

    auto shapeLabel = [&](const char* name, double value) {
        return translated(name) + QStringLiteral(" = ") + labelNumber(value * xf) + xu;
    };
    if (peakRise && riseTime != 0.0) {
        marks.cross(riseLowX, riseLow * sign);
        const QPoint at = marks.cross(riseHighX, riseHigh * sign);
        const QString text = shapeLabel("Rise", riseTime);
        marks.label(text, at.x() - marks.textWidth(text) - 4, up ? at.y() - 5 : at.y() + 17);
    }
    if (peakOnset && onsetX >= rangeMin) {
        const QPoint at = marks.cross(onsetX, onsetLevel * sign);
        marks.label(shapeLabel("Onset", onsetX), at.x() + 2, up ? at.y() + 17 : at.y() - 5);
    }
    if (peakWidth && widthValue != 0.0) {
        const QPoint left = marks.pixel(leftX, widthLevel * sign);
        const QPoint right = marks.pixel(rightX, widthLevel * sign);
        marks.line(left, right);
        marks.label(shapeLabel("Width", widthValue), right.x() + 5, up ? right.y() - 5 : right.y() + 17);
    }
    if (peakDecay && decayValue != 0.0) {
        marks.cross(decayHighX, decayHigh * sign);
        const QPoint at = marks.cross(decayLowX, decayLow * sign);
        marks.label(shapeLabel("Decay", decayValue), at.x() + 3, up ? at.y() - 5 : at.y() + 17);
    }

    emit writeString(0, 1, row);
}
