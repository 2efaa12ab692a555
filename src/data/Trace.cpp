/*
 * Maps X axis values to sample positions of a trace and reads, interpolates or averages its Y
 * data, and steps its display settings through fixed cycles. The X lookups meet in locate(), which
 * picks the cheapest search the X column allows and returns the nearest index with a signed
 * fraction. The Y methods combine that position with the Y array, whose length may differ from
 * that of X, so indices are checked against it separately. Missing columns count as empty.
 */
#include "data/Trace.h"

#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The colour cycle; colours are matched by level (channel / 63).
constexpr int kCycle[21][3] = {
    {0, 0, 0},       {0, 0, 126},     {0, 126, 0},     {126, 0, 0},     {0, 126, 126},
    {126, 0, 126},   {126, 126, 0},   {126, 126, 126}, {0, 0, 63},      {0, 63, 0},
    {63, 0, 0},      {0, 63, 63},     {63, 0, 63},     {63, 63, 0},     {0, 0, 189},
    {0, 189, 0},     {189, 0, 0},     {0, 189, 189},   {189, 0, 189},   {189, 189, 0},
    {189, 189, 189},
};
// Must equal the number of rows in kCycle, since both the search and the wrap-around rely on it.
constexpr int kCycleLength = 21;

int cycleRow(const QColor& c)
{
    // Integer division groups nearby shades: 126 and 130 are both level 2. A channel of 252 or
    // more is level 4, which no row has, so such a colour gives -1.
    const int r = c.red() / 63;
    const int g = c.green() / 63;
    const int b = c.blue() / 63;
    for (int i = 0; i < kCycleLength; ++i) {
        if (kCycle[i][0] / 63 == r && kCycle[i][1] / 63 == g && kCycle[i][2] / 63 == b)
            return i;
    }
    return -1;
}

QColor cycleColor(int row)
{
    return QColor(kCycle[row][0], kCycle[row][1], kCycle[row][2]);
}

// A missing column or array counts as 0 elements, and the size is capped so that int indices
// suffice.
int arrayCount(const Column* column)
{
    if (!column || !column->dataArray)
        return 0;
    return int(std::min<unsigned>(column->dataArray->size(), INT_MAX));
}

// A positive fraction points toward the next element, a negative one toward the previous. The
// default, element 0 with no fraction, doubles as the answer when nothing can be located.
struct Location {
    int index = 0;
    double fraction = 0.0;
};

// Nearest of the enclosing pair l, l + 1 (l on a tie), with the fraction relative to it.
Location nearerOfPair(const Variable& xs, int l, double x)
{
    const double a = xs.at(unsigned(l));
    const double b = xs.at(unsigned(l + 1));
    // Equal neighbours would otherwise divide by zero.
    if (b == a)
        return {l, 0.0};
    // Between 10 and 20, x = 12 gives l with 0.2, while x = 18 is nearer the upper value and gives
    // l + 1 with -0.2.
    double f = std::fabs((x - a) / (b - a));
    if (std::fabs(x - b) < std::fabs(x - a))
        return {l + 1, f - 1.0};
    return {l, f};
}

// floor(q + 0.5) held within 0 ... n - 1; false when q is not finite.
bool roundedIndex(double q, int n, int& index)
{
    if (!std::isfinite(q))
        return false;
    // Limits are applied to the double, because converting an out-of-range value to int is
    // undefined.
    const double r = std::floor(q + 0.5);
    index = r <= 0.0 ? 0 : r >= double(n - 1) ? n - 1 : int(r);
    return true;
}

// Index arithmetic on an evenly spaced X: first value and step.
Location evenLocation(double x, double first, double step, int n)
{
    Location at;
    if (step == 0.0 || !roundedIndex((x - first) / step, n, at.index))
        return {};
    // Measured from the rounded index: with first 0, step 2 and x = 5, the index is 3 and the
    // fraction -0.5.
    at.fraction = (x - (first + at.index * step)) / step;
    return at;
}

// Tries direct arithmetic for evenly spaced data, then a binary search for monotonic data, then a
// linear scan. Each route yields the same kind of Location, which is tidied at the end.
Location locate(XColumn* column, double x)
{
    const int n = arrayCount(column);
    // The searches below need at least one pair of neighbours and a comparable x.
    if (n < 2 || std::isnan(x))
        return {};
    const Variable& xs = *column->dataArray;

    double lo = 0.0;
    double hi = 0.0;
    // Holding x inside the data range prevents extrapolation. The bounds are sorted because
    // std::clamp requires the lower one first.
    if (column->getMinMax(lo, hi))
        x = std::clamp(x, std::min(lo, hi), std::max(lo, hi));

    Location at;
    // A computed array supplies its first value and step directly, so no element has to be read.
    if (const SeriesArray* series = xs.seriesArray()) {
        at = evenLocation(x, series->first, series->increment, n);
    } else if (column->regularX()) {
        at = evenLocation(x, xs.at(0), column->deltaX(), n);
    } else if (column->monotonicX()) {
        // Last l in 0 ... n - 2 whose value is not beyond x in the direction of the data.
        const bool rising = xs.at(unsigned(n - 1)) >= xs.at(0);
        int first = 0;
        // Stopping at n - 2 guarantees that the found index has a right-hand neighbour.
        int last = n - 2;
        while (first < last) {
            // Rounds up on purpose: with two candidates left, rounding down would pick first again
            // and the loop could never end.
            const int middle = first + (last - first + 1) / 2;
            const double v = xs.at(unsigned(middle));
            if (rising ? v <= x : v >= x)
                first = middle;
            else
                last = middle - 1;
        }
        at = nearerOfPair(xs, first, x);
    } else {
        // Neither: the first pair that encloses x strictly, else the nearest value.
        bool found = false;
        for (int i = 0; i + 1 < n; ++i) {
            const double a = xs.at(unsigned(i));
            const double b = xs.at(unsigned(i + 1));
            // Both directions are tested, since unordered data may rise or fall. An x equal to an
            // element can fail this test and is then found by distance.
            if ((a < x && x < b) || (a > x && x > b)) {
                at = nearerOfPair(xs, i, x);
                found = true;
                break;
            }
        }
        if (!found) {
            double best = std::fabs(xs.at(0) - x);
            at = {};
            for (int i = 1; i < n; ++i) {
                const double d = std::fabs(xs.at(unsigned(i)) - x);
                // The strict comparison keeps the earliest of equally near elements.
                if (d < best) {
                    best = d;
                    at.index = i;
                }
            }
        }
    }

    if (!std::isfinite(at.fraction))
        at.fraction = 0.0;
    // The ends have no neighbour on the outer side, so a fraction pointing there is dropped.
    if ((at.index == n - 1 && at.fraction > 0.0) || (at.index == 0 && at.fraction < 0.0))
        at.fraction = 0.0;
    return at;
}

} // namespace

// Missing error columns get index -1, whereas missing X or Y columns get 0. The number serves as
// both group and trace number at first; copyParametersFrom() may later change the group.
Trace::Trace(int number, XColumn* x, Column* y, Column* positiveError, Column* negativeError)
    : xColumn(x)
    , yColumn(y)
    , positiveErrorColumn(positiveError)
    , negativeErrorColumn(negativeError)
    , xColumnIndex(x ? x->index : 0)
    , yColumnIndex(y ? y->index : 0)
    , positiveErrorColumnIndex(positiveError ? positiveError->index : -1)
    , negativeErrorColumnIndex(negativeError ? negativeError->index : -1)
    , groupNumber(number)
    , color(dataPreferences().defaultTraceColor)
    , traceNumber(number)
{
}

// Copies appearance, group and cached range data, but leaves the column pointers, column indices
// and traceNumber alone, so the trace keeps its own data. A new display field must be added here
// to be carried over.
void Trace::copyParametersFrom(const Trace* other)
{
    if (!other || other == this)
        return;
    groupNumber = other->groupNumber;
    hidden = other->hidden;
    xMinimum = other->xMinimum;
    xMaximum = other->xMaximum;
    xMinimumPositive = other->xMinimumPositive;
    regular = other->regular;
    monotonic = other->monotonic;
    xSpacing = other->xSpacing;
    yMinimum = other->yMinimum;
    yMaximum = other->yMaximum;
    yMinimumPositive = other->yMinimumPositive;
    color = other->color;
    showLine = other->showLine;
    lineThickness = other->lineThickness;
    lineDash = other->lineDash;
    showSymbols = other->showSymbols;
    symbolCode = other->symbolCode;
    symbolSize = other->symbolSize;
    skipSymbols = other->skipSymbols;
    skipByPixels = other->skipByPixels;
    skipDistance = other->skipDistance;
    showHistogram = other->showHistogram;
    histogramStyle = other->histogramStyle;
    histogramGap = other->histogramGap;
    showErrorBars = other->showErrorBars;
    showPositiveErrorBar = other->showPositiveErrorBar;
    showNegativeErrorBar = other->showNegativeErrorBar;
    errorBarCapWidth = other->errorBarCapWidth;
}

void Trace::changeColor(bool backward)
{
    if (backward)
        previousColor();
    else
        nextColor();
}

// A colour outside the cycle restarts at black; the last row wraps to the first.
void Trace::nextColor()
{
    const int row = cycleRow(color);
    color = row < 0 ? QColor(0, 0, 0) : cycleColor((row + 1) % kCycleLength);
}

void Trace::previousColor()
{
    const int row = cycleRow(color);
    // Adding the length less one steps back without a negative remainder: row 0 gives 20.
    color = row < 0 ? QColor(0, 0, 0) : cycleColor((row + kCycleLength - 1) % kCycleLength);
}

// Cycles through 0 ... 12 in both directions, and a code outside that range is brought back into
// it.
void Trace::changeSymbol(bool backward)
{
    if (backward)
        symbolCode = (symbolCode <= 0 || symbolCode > 12) ? 12 : symbolCode - 1;
    else
        symbolCode = (symbolCode >= 12 || symbolCode < 0) ? 0 : symbolCode + 1;
    // Symbols are switched on even when the code has just become 0.
    showSymbols = true;
}

// Runs through 0 ... 20 and wraps; unlike changeSymbol() it does not switch symbols on.
void Trace::incrementSymbolSize()
{
    symbolSize = (symbolSize >= 20 || symbolSize < 0) ? 0 : symbolSize + 1;
}

void Trace::decrementSymbolSize()
{
    symbolSize = (symbolSize <= 0 || symbolSize > 20) ? 20 : symbolSize - 1;
}

// Forward the steps are 0, 0.25, 1, 2 and so on to 14, then 0 again; backward runs the same list
// in reverse. Values in between are brought onto it by the comparisons and rounding.
void Trace::changeLineThickness(bool backward)
{
    const double t = lineThickness;
    if (!backward) {
        if (t <= 0.0)
            lineThickness = 0.25;
        else if (t <= 0.5)
            lineThickness = 1.0;
        else {
            // Adds one and rounds to a whole number, so 1 gives 2 and 14 gives 15, which wraps to
            // 0.
            lineThickness = std::floor(t + 1.0 + 0.5);
            if (lineThickness > 14.0)
                lineThickness = 0.0;
        }
    } else {
        if (t <= 0.0)
            lineThickness = 14.0;
        else if (t <= 0.5)
            lineThickness = 0.0;
        else if (t <= 1.5)
            lineThickness = 0.25;
        else
            lineThickness = std::floor(t - 1.0 + 0.5);
    }
    showLine = true;
}

// Forward goes from line to symbols to histogram and back to line. When several are on, the first
// test that holds decides; when none is on, nothing changes.
void Trace::changePlotType(bool backward)
{
    auto toSymbols = [this] {
        showLine = false;
        showSymbols = true;
        showHistogram = false;
        // A size or code of zero or less is replaced, so that switching to symbols does not leave
        // the trace without a visible one.
        if (symbolSize <= 0)
            symbolSize = 3;
        if (symbolCode <= 0)
            symbolCode = 3;
    };
    auto toHistogram = [this] {
        showLine = false;
        showSymbols = false;
        showHistogram = true;
    };
    auto toLine = [this] {
        showLine = true;
        showSymbols = false;
        showHistogram = false;
        // A line of thickness 0 is raised to the thinnest nonzero step of changeLineThickness().
        if (lineThickness <= 0.0)
            lineThickness = 0.25;
    };

    if (!backward) {
        if (showLine)
            toSymbols();
        else if (showSymbols)
            toHistogram();
        else if (showHistogram)
            toLine();
    } else {
        if (showLine)
            toHistogram();
        else if (showHistogram)
            toSymbols();
        else if (showSymbols)
            toLine();
    }
}

// Leaves the symbol and histogram settings as they were and only hides them, so switching the plot
// type brings them back.
void Trace::setFitAppearance(const QColor& fitColor)
{
    showLine = true;
    showSymbols = false;
    showHistogram = false;
    color = fitColor;
    lineThickness = 2.0;
}

int Trace::xCount() const
{
    return arrayCount(xColumn);
}

int Trace::yCount() const
{
    return arrayCount(yColumn);
}

void Trace::xAxisValueToColumnIndex(double x, int& index) const
{
    index = locate(xColumn, x).index;
}

void Trace::xAxisValueToColumnIndexAndFraction(double x, int& index, double& fraction) const
{
    const Location at = locate(xColumn, x);
    index = at.index;
    fraction = at.fraction;
}

// Interpolates linearly from the nearest sample toward the neighbour the fraction points to. With
// samples 20 and 30, index at 30 and fraction -0.2, y is 30 + 10 × -0.2 = 28. Without Y data, y
// keeps its former value.
void Trace::xAxisValueToYDataValue(double x, double& y) const
{
    const int n = yCount();
    if (n == 0)
        return;
    const Variable& ys = *yColumn->dataArray;
    const Location at = locate(xColumn, x);
    const int i = at.index;
    const double f = at.fraction;
    // X may have more elements than Y; positions past the end of Y take its last value.
    if (i >= n) {
        y = ys.at(unsigned(n - 1));
        return;
    }
    const double yi = ys.at(unsigned(i));
    // The neighbour must also exist in Y, otherwise the sample itself is used.
    if (f > 0.0 && i + 1 < n)
        y = yi + (ys.at(unsigned(i + 1)) - yi) * f;
    else if (f < 0.0 && i >= 1)
        y = yi + (yi - ys.at(unsigned(i - 1))) * f;
    else
        y = yi;
}

void Trace::xAxisRangeToColumnIndex(double x1, double x2, int& i1, int& i2) const
{
    i1 = locate(xColumn, x1).index;
    i2 = locate(xColumn, x2).index;
    checkMinMaxIndex(i1, i2);
}

// Puts the pair in order and limits it to elements that both X and Y have. For empty data both
// become 0, which is no valid element, so callers check the counts themselves.
void Trace::checkMinMaxIndex(int& i1, int& i2) const
{
    if (i1 > i2)
        std::swap(i1, i2);
    const int m = std::min(xCount(), yCount());
    const int last = std::max(m - 1, 0);
    i1 = std::clamp(i1, 0, last);
    i2 = std::clamp(i2, 0, last);
}

// Regular X converts the limits to nearest indices, so at least one sample is averaged even if the
// range lies between samples or outside the data. Other X tests each value against the limits,
// which must be given in rising order.
double Trace::calculateMeanOfTrace(double x1, double x2) const
{
    const int m = std::min(xCount(), yCount());
    if (m == 0)
        return 0.0;
    const Variable& xs = *xColumn->dataArray;
    const Variable& ys = *yColumn->dataArray;
    double sum = 0.0;
    int count = 0;
    if (xColumn->regularX()) {
        int i1 = 0;
        int i2 = 0;
        // Also sorts and clamps, so the loop below stays within both arrays.
        xAxisRangeToColumnIndex(x1, x2, i1, i2);
        for (int i = i1; i <= i2; ++i) {
            sum += ys.at(unsigned(i));
            ++count;
        }
    } else {
        for (int j = 0; j < m; ++j) {
            const double v = xs.at(unsigned(j));
            // Both limits are inclusive.
            if (x1 <= v && v <= x2) {
                sum += ys.at(unsigned(j));
                ++count;
            }
        }
    }
    // When no X value lies in the range the mean is 0, which avoids dividing by zero.
    return count == 0 ? 0.0 : sum / count;
}
