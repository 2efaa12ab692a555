// Statistics of one trace between the measurement cursors. A sample is in range when
// measureMin <= x <= measureMax; only the first min(X length, Y length) samples count.

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int sampleCount(const Trace* trace)
{
    // Returning 0 for a null trace or missing data lets callers pass such traces and get their
    // empty result.
    if (!trace || !trace->xColumn || !trace->yColumn || !trace->xColumn->dataArray || !trace->yColumn->dataArray)
        return 0;
    // Capped at the largest int, so the conversion from unsigned cannot turn negative.
    return int(std::min({trace->xColumn->dataArray->size(), trace->yColumn->dataArray->size(),
                         unsigned(std::numeric_limits<int>::max())}));
}

// Calls visit(i, x, y) for every sample in range.
template <typename Visit>
void forEachInRange(const Trace* trace, double min, double max, Visit visit)
{
    const int n = sampleCount(trace);
    if (n == 0)
        return;
    const Variable& xs = *trace->xColumn->dataArray;
    const Variable& ys = *trace->yColumn->dataArray;
    for (int i = 0; i < n; ++i) {
        const double x = xs.at(unsigned(i));
        // Both ends are inclusive, and an x that is not a number fails the test and is left out.
        if (min <= x && x <= max)
            visit(i, x, ys.at(unsigned(i)));
    }
}

struct Spread {
    int count = 0;
    long double squaredDeviations = 0.0L; // sum of (y - mean)^2, never below 0
};

// Two passes, so that a constant trace gives exactly 0 and an offset costs no digits.
Spread spreadInRange(const Trace* trace, double min, double max)
{
    Spread spread;
    long double sum = 0.0L;
    forEachInRange(trace, min, max, [&](int, double, double y) {
        sum += y;
        ++spread.count;
    });
    if (spread.count == 0)
        return spread;
    const long double mean = sum / spread.count;
    forEachInRange(trace, min, max, [&](int, double, double y) {
        const long double deviation = y - mean;
        spread.squaredDeviations += deviation * deviation;
    });
    return spread;
}

// The S.D. (or, overMean, the S.E.M.): 0 without samples, not a number for one sample.
long double deviationOverN(const Spread& spread, bool overMean)
{
    if (spread.count == 0)
        return 0.0L;
    if (spread.count == 1)
        return std::numeric_limits<long double>::quiet_NaN();
    const long double n = spread.count;
    // For 1, 2, 3 the squared deviations are 2: the S.D. is sqrt(2 / 2) = 1 and the S.E.M. sqrt(2
    // / (2 * 3)), about 0.577.
    return std::sqrt(spread.squaredDeviations / ((n - 1) * (overMean ? n : 1.0L)));
}

} // namespace

// Averages the samples in range. When the cursors coincide, or no sample lies between them, it
// takes a single nearby sample instead.
long double GraphView::MeasureAvAmplitude(Trace* trace)
{
    long double sum = 0.0L;
    int count = 0;
    forEachInRange(trace, measureMin, measureMax, [&](int, double, double y) {
        sum += y;
        ++count;
    });
    if (measureMin != measureMax && count > 0)
        return sum / count;

    // The value of the sample nearest the middle of the range; 0 when the range lies
    // outside the X data.
    const int n = sampleCount(trace);
    double xMin = 0.0;
    double xMax = 0.0;
    // The test for n comes first and protects the dereference of trace, which may be null.
    if (n == 0 || !trace->xColumn->getMinMax(xMin, xMax) || xMax < measureMin || measureMax < xMin)
        return 0.0L;
    const double middle = (measureMin + measureMax) / 2;
    const Variable& xs = *trace->xColumn->dataArray;
    const Variable& ys = *trace->yColumn->dataArray;
    double bound = std::numeric_limits<double>::infinity();
    long double nearest = 0.0L;
    for (int i = 0; i < n; ++i) {
        const double distance = std::fabs(xs.at(unsigned(i)) - middle);
        // The strict comparison keeps the earlier of two equally near samples: with the middle at
        // 5 and x at 4 and 6, the value at 4 is returned.
        if (distance < bound) {
            bound = distance;
            nearest = ys.at(unsigned(i));
        }
    }
    return nearest;
}

long double GraphView::MeasureStdDeviation(Trace* trace)
{
    return deviationOverN(spreadInRange(trace, measureMin, measureMax), false);
}

long double GraphView::MeasureStandardError(Trace* trace)
{
    return deviationOverN(spreadInRange(trace, measureMin, measureMax), true);
}

long double GraphView::MeasureVariance(Trace* trace)
{
    const Spread spread = spreadInRange(trace, measureMin, measureMax);
    // Divides by n, so a single sample gives 0 here, while the S.D. and S.E.M. are not a number.
    return spread.count == 0 ? 0.0L : spread.squaredDeviations / spread.count;
}

long double GraphView::MeasureArea(Trace* trace)
{
    // A count above 0 also proves that the trace and both data arrays exist, which the
    // dereferences below rely on.
    if (MeasureNumberOfPoints(trace) == 0)
        return 0.0L;
    const Variable& xs = *trace->xColumn->dataArray;
    const Variable& ys = *trace->yColumn->dataArray;
    long double area = 0.0L;
    if (trace->xColumn->regularX()) {
        int first = 0;
        int last = 0;
        trace->xAxisRangeToColumnIndex(measureMin, measureMax, first, last);
        // With even spacing each sample is a rectangle one step wide: a step of 0.5 and values 2,
        // 4, 6 give 6. The absolute value keeps the width positive for descending X.
        const long double step = std::fabs(trace->xColumn->deltaX());
        for (int i = first; i <= last; ++i)
            area += ys.at(unsigned(i)) * step;
        return area;
    }
    forEachInRange(trace, measureMin, measureMax, [&](int i, double x, double y) {
        // Each width reaches back to the previous sample, even one left of the range. With x at 1,
        // 3, 4, cursors at 2 and 4, and y of 2 and 3 at the last two, the area is 2 * 2 + 3 * 1 =
        // 7. The column's first sample has no predecessor and uses measureMin.
        const double previous = i == 0 ? measureMin : xs.at(unsigned(i - 1));
        area += static_cast<long double>(y) * std::fabs(x - previous);
    });
    return area;
}

int GraphView::MeasureNumberOfPoints(Trace* trace)
{
    int count = 0;
    forEachInRange(trace, measureMin, measureMax, [&](int, double, double) { ++count; });
    return count;
}

long double GraphView::MeasureMinimum(Trace* trace)
{
    bool found = false;
    long double minimum = 0.0L;
    forEachInRange(trace, measureMin, measureMax, [&](int, double, double y) {
        // The first sample is taken unconditionally; otherwise the initial 0 would win over an
        // all-positive trace. Without samples the result is 0.
        if (!found || y <= minimum)
            minimum = y;
        found = true;
    });
    return minimum;
}

long double GraphView::MeasureMaximum(Trace* trace)
{
    bool found = false;
    long double maximum = 0.0L;
    forEachInRange(trace, measureMin, measureMax, [&](int, double, double y) {
        // As for the minimum, the flag keeps the initial 0 out: -5 and -3 give -3.
        if (!found || y >= maximum)
            maximum = y;
        found = true;
    });
    return maximum;
}
