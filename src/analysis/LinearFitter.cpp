// The straight-line fit and its commands.

#include "analysis/LinearFitter.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "numerics/SpecialFunctions.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sums of a selection of points, taken from the first point added so that far-off values
// lose no digits; spreads and co-spread follow.
struct PointSums {
    int n = 0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    double sxx = 0.0;
    double sxy = 0.0;
    double syy = 0.0;
    // The bounds start inverted, so an empty selection has maxX below minX and fails the same test
    // that turns away points sharing one X.
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();

    // The first point becomes the origin of the sums and itself adds zero to them. It must be set
    // before the differences are formed, and later points keep it.
    void add(double x, double y)
    {
        if (n++ == 0) {
            shiftX = x;
            shiftY = y;
        }
        const double dx = x - shiftX;
        const double dy = y - shiftY;
        sx += dx;
        sy += dy;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // Both means divide by n, so they need at least one point.
    double meanX() const { return shiftX + sx / n; }
    double meanY() const { return shiftY + sy / n; }
    // Moving the origin does not change a spread. For X of 10, 11, 12 the origin is 10, sx is 3
    // and sxx is 5, which gives 5 - 9 / 3 = 2, the squared distances from the mean 11.
    double xx() const { return sxx - sx * sx / n; }
    double xy() const { return sxy - sx * sy / n; }
    double yy() const { return syy - sy * sy / n; }
};

// X of a series column, each element computed as the column computes it.
struct SeriesValues {
    double first;
    double increment;
    double operator[](int i) const { return double(quint32(i)) * increment + first; }
};

// The sums of the points whose X lies in a ... b, and how many of them lie outside the
// index range first ... last. The sums build up in a local the points cannot alias, so that
// they stay in registers, and are written out once.
template<typename X>
void sumsInRange(const X& x, const double* y, int all, double a, double b, int first, int last, PointSums& out,
                 int& outsideIndexRange)
{
    PointSums sums;
    int outside = 0;
    for (int i = 0; i < all; ++i) {
        const double xi = x[i];
        // A NaN X fails both comparisons, so the point is left out.
        if (a <= xi && xi <= b) {
            sums.add(xi, y[i]);
            outside += i < first || i > last;
        }
    }
    out = sums;
    outsideIndexRange = outside;
}

// sumsInRange for a series of finite values: they run monotonically, so the points in
// a ... b are one run of indexes, found by halving; its sums need no test per point and its
// least and greatest X are its ends.
void seriesSumsInRange(const SeriesValues& x, const double* y, int all, double a, double b, int first, int last,
                       PointSums& out, int& outsideIndexRange)
{
    int lo = 0;
    int hi = 0;
    // Returns the first index at which test fails, or all when it never fails; test must hold for
    // a leading run of indexes and for none after it. With all = 5 and test true for 0 and 1:
    // index 2 fails, leaving two candidates, index 1 passes, and the result is 2.
    const auto partition = [all](auto&& test) {
        int from = 0;
        int count = all;
        while (count > 0) {
            const int half = count / 2;
            if (test(from + half)) {
                from += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return from;
    };
    // The run is lo up to but not including hi. A falling series meets b first: for 10, 8, 6, 4, 2
    // with a = 4 and b = 8, lo is 1 and hi is 4. An increment of zero takes the other branch,
    // where either the whole series or nothing is selected.
    if (x.increment < 0) {
        lo = partition([&](int i) { return !(x[i] <= b); });
        hi = partition([&](int i) { return a <= x[i]; });
    } else {
        lo = partition([&](int i) { return !(a <= x[i]); });
        hi = partition([&](int i) { return x[i] <= b; });
    }
    out = PointSums();
    outsideIndexRange = 0;
    // With nothing in range lo can equal all, so this return must come before x[lo] and y[lo] are
    // read.
    if (lo >= hi)
        return;
    PointSums sums;
    sums.n = hi - lo;
    sums.shiftX = x[lo];
    sums.shiftY = y[lo];
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0;
    const double shiftX = sums.shiftX;
    const double shiftY = sums.shiftY;
    for (int i = lo; i < hi; ++i) {
        const double dx = x[i] - shiftX;
        const double dy = y[i] - shiftY;
        sx += dx;
        sy += dy;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    sums.sx = sx;
    sums.sy = sy;
    sums.sxx = sxx;
    sums.sxy = sxy;
    sums.syy = syy;
    sums.minX = x.increment < 0 ? x[hi - 1] : x[lo];
    sums.maxX = x.increment < 0 ? x[lo] : x[hi - 1];
    out = sums;
    // The overlap of lo ... hi - 1 with first ... last, and zero when they are disjoint. With lo =
    // 1, hi = 4, first = 2 and last = 5, two points are inside and one is outside. The 64-bit sum
    // keeps last + 1 from overflowing.
    const qint64 inside = std::max<qint64>(0, std::min<qint64>(hi, qint64(last) + 1) - std::max(lo, first));
    outsideIndexRange = int(hi - lo - inside);
}

// The sums of the points first ... last (last below all).
template<typename X>
void sumsOfIndexes(const X& x, const double* y, int first, int last, PointSums& out)
{
    // When first is above last the sums stay empty, which fitTrace then rejects by their count.
    PointSums sums;
    for (int i = first; i <= last; ++i)
        sums.add(x[i], y[i]);
    out = sums;
}

} // namespace

void GraphView::fitLine()
{
    if (!hasFrontGroup() || !getLinearFitRange())
        return;
    // The fitter reads its range from this view's linearRangeMin and linearRangeMax, so the range
    // has to be settled before the fit runs.
    LinearFitter fitter(this);
    fitter.performLinearFit();
}

bool GraphView::getLinearFitRange()
{
    GraphPreferences& prefs = graphPreferences();
    return getRange(tr("Linear Fit"), prefs.linearRangeMin, prefs.linearRangeMax, prefs.linearRangeMinFraction,
                    prefs.linearRangeMaxFraction, linearRangeMin, linearRangeMax);
}

LinearFitter::LinearFitter(GraphView* graphView)
    : Fitter(graphView)
{
}

void LinearFitter::performLinearFit()
{
    // The guard turns null if the view is destroyed while the dialog is up; the append step reads
    // the view, so it is tested first.
    QPointer<GraphView> guard(view);
    writeHeader();
    // fitTrace stores the line in the trace and resultsToGraphAndLog reads it back, so the results
    // are written after a successful fit and skipped for a trace that has no line.
    fitShownEpisodes(view->linearRangeMin, view->linearRangeMax, [this](QPainter* painter) {
        if (!fitTrace())
            return false;
        resultsToGraphAndLog(painter);
        return true;
    });
    GraphPreferences& prefs = graphPreferences();
    poseFittedFunctionDialog(tr("Linear Fit"), prefs.appendLinearFit, prefs.limitAppendRangeLinearFit);
    if (guard)
        appendAndFinish(prefs.appendLinearFit, prefs.limitAppendRangeLinearFit, view->linearRangeMin,
                        view->linearRangeMax, [this](double min, double max) { appendLinearFit(min, max); });
}

// Must run before any results are written: it fills the two unit texts that the label on the graph
// uses again.
void LinearFitter::writeHeader()
{
    SIUnits xShown;
    SIUnits yShown;
    beginLog(tr("Linear Fit  "), xShown, yShown);
    interceptUnitsText = yShown.convertToString(true);
    slopeUnitsText = QStringLiteral(" (") + yShown.convertToString(false) + QLatin1Char('/')
                     + xShown.convertToString(false) + QLatin1Char(')');

    // The column order here has to match the row built in resultsToGraphAndLog.
    QString header = tr("Slope ") + slopeUnitsText + QLatin1Char('\t') + tr("Y Intercept ") + interceptUnitsText
                     + QLatin1Char('\t') + tr("Correlation Coef. ") + QLatin1Char('\t')
                     + tr("Uncorrelated Prob. ( p ) ") + QLatin1Char('\t');
    emit writeColumnHeader(header);
}

// Works with two selections: line holds the points that set slope and intercept, values the points
// that set correlation and probability. They differ when a regular X gives an index range that is
// not exactly the set of points inside a ... b. Returns false, leaving the trace's stored fit as
// it was, when no slope can be had.
bool LinearFitter::fitTrace()
{
    Trace* trace = currentTrace;
    if (!trace || !trace->xColumn || !trace->yColumn)
        return false;
    const double a = view->linearRangeMin;
    const double b = view->linearRangeMax;
    // A series X is read as it is computed, not copied.
    const Variable* xArray = trace->xColumn->dataArray;
    const SeriesArray* series = xArray ? xArray->seriesArray() : nullptr;
    const ColumnValues x(series ? nullptr : trace->xColumn);
    const ColumnValues y(trace->yColumn);
    const int xCount = series ? int(series->count) : x.size();
    // Points are pairs, so the shorter column sets the count.
    const int all = std::min(xCount, y.size());
    // The points inside the range by value; on regular X the slope takes the index range,
    // which is mostly the same set.
    const bool regular = trace->xColumn->regularX();
    int first = 0;
    int last = all - 1;
    if (regular)
        trace->xAxisRangeToColumnIndex(a, b, first, last);
    int outsideIndexRange = 0;
    const SeriesValues seriesX { series ? series->first : 0.0, series ? series->increment : 0.0 };
    PointSums values;
    // Halving needs ordered values. If the first value, the increment and the last value are
    // finite, so is everything between them; otherwise each point is tested in turn.
    if (series && all > 0 && std::isfinite(seriesX.first) && std::isfinite(seriesX.increment)
        && std::isfinite(seriesX[all - 1]))
        seriesSumsInRange(seriesX, y.data(), all, a, b, first, last, values, outsideIndexRange);
    else if (series)
        sumsInRange(seriesX, y.data(), all, a, b, first, last, values, outsideIndexRange);
    else
        sumsInRange(x.data(), y.data(), all, a, b, first, last, values, outsideIndexRange);
    // The sums are reused when no selected point lies outside the index range and the counts
    // agree, since the two sets are then the same. Five points by value against indexes 3 ... 8,
    // which are six, forces a new summation.
    PointSums line = values;
    if (regular && (outsideIndexRange > 0 || values.n != last - first + 1)) {
        // Keeps the summation within the shorter column.
        const int end = std::min(last, all - 1);
        if (series)
            sumsOfIndexes(seriesX, y.data(), first, end, line);
        else
            sumsOfIndexes(x.data(), y.data(), first, end, line);
    }
    // Points sharing one X value give no slope.
    if (line.n < 2 || !(line.maxX > line.minX))
        return false;
    // For (0, 1), (1, 3), (2, 5) the co-spread is 4 and the spread of X is 2, so the slope is 2;
    // the line passes through the mean point (1, 3), so the intercept is 1.
    const double slope = line.xy() / line.xx();
    const double intercept = line.meanY() - slope * line.meanX();

    // The correlation of the fitted line with the points inside the range by value.
    double r = 0.0;
    // Stays 0 when there are no degrees of freedom, as with two points.
    double p = 0.0;
    if (values.n > 1) {
        // Of f = slope x + intercept: spread slope^2 xx, co-spread with y slope xy.
        const double d = slope * slope * values.xx() * values.yy();
        // A flat line or values without spread make d zero, and r stays 0. Because the slope
        // enters the numerator too, r compares the fitted line with Y, not X with Y: a falling
        // line through falling points gives a positive r.
        if (d > 0.0)
            r = slope * values.xy() / std::sqrt(d);
        const double df = values.n - 2;
        // The tiny terms keep the divisor from being zero when r is exactly 1 or -1. Should
        // rounding carry r just past 1, q turns negative and p stays 0.
        const double q = df / ((1.0 - r + 1e-20) * (1.0 + r + 1e-20));
        if (df > 0 && q > 0) {
            // Student's t for the correlation, turned into a two-sided probability by the
            // incomplete beta function. With r = 0.5 and 12 degrees of freedom q is 16, t is 2 and
            // the last argument is 12 / 16 = 0.75.
            const double t = r * std::sqrt(q);
            p = betai(0.5 * df, 0.5, df / (df + t * t));
        }
    }
    trace->lineFitSlope = slope;
    trace->lineFitIntercept = intercept;
    trace->lineFitCorrelation = r;
    trace->lineFitProbability = p;
    return true;
}

// Without a painter or a panel the graph part is skipped and the log row is still written.
void LinearFitter::resultsToGraphAndLog(QPainter* painter)
{
    Trace* trace = currentTrace;
    const double slope = trace->lineFitSlope;
    const double intercept = trace->lineFitIntercept;
    GroupView* panel = view->frontGroupView;
    const double xmin = view->xDisplayMin;
    const double xmax = view->xDisplayMax;
    // The slope scales by both display factors and the intercept by that of Y alone. The drawing
    // below uses the unscaled values. A slope of 2 with factors 1000 for Y and 10 for X is shown
    // as 200.
    const QString s = formatted(slope * yDisplayFactor / xDisplayFactor);
    const QString i = formatted(intercept * yDisplayFactor);

    if (painter && panel) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        panel->convertToScreenCoordinate(xmin, slope * xmin + intercept, x1, y1);
        panel->convertToScreenCoordinate(xmax, slope * xmax + intercept, x2, y2);
        painter->save();
        // The line runs across the whole displayed X range and may leave the plot vertically, so
        // it is clipped; restore then lifts the clip before the label is drawn.
        painter->setClipRect(panel->plotRect);
        painter->setPen(QPen(graphPreferences().linearFitColor, 2, Qt::SolidLine));
        painter->drawLine(x1 - 1, y1 - 1, x2 - 1, y2 - 1);
        painter->restore();

        const double a = view->linearRangeMin;
        int ax = 0, ay = 0;
        panel->convertToScreenCoordinate(a, slope * a + intercept, ax, ay);
        const QString text = tr("slope ") + s + slopeUnitsText + tr("  y-intercept ") + i + interceptUnitsText;
        drawLabel(painter, text, QPoint(ax, ay), QPoint(4, slope > 0 ? 18 : -4));
    }

    QString row = s + QLatin1Char('\t') + i + QLatin1Char('\t') + formatted(trace->lineFitCorrelation)
                  + QLatin1Char('\t') + formatted(trace->lineFitProbability);
    emit writeString(0, 1, row);
}

// Evaluates the stored line at the trace's own X values and adds the result as a new trace. Limits
// that are both 0 mean the whole trace, which shares the source's X column; other limits collect
// the X values inside them into a new column.
void LinearFitter::appendLinearFit(double min, double max)
{
    const Trace* trace = currentTrace;
    const ColumnValues x(trace->xColumn);
    XColumn* xColumn = trace->xColumn;
    bool newX = false;
    std::vector<double> xs;
    if (min == 0.0 && max == 0.0) {
        const int n = std::min(x.size(), ColumnValues(trace->yColumn).size());
        xs.assign(x.data(), x.data() + n);
    } else {
        for (int i = 0; i < x.size(); ++i)
            if (min <= x[i] && x[i] <= max)
                xs.push_back(x[i]);
        // Fewer than two points make no line to show; leaving here comes before anything is
        // allocated.
        if (xs.size() <= 1)
            return;
        auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(xs.size()));
        values->copyFromArray(xs.data(), unsigned(xs.size()));
        xColumn = new XColumn(values);
        newX = true;
    }
    auto* fit = new Variable(VariableType(VariableType::DoubleArray), unsigned(xs.size()));
    double* out = fit->doubleData();
    for (size_t i = 0; i < xs.size(); ++i)
        out[i] = trace->lineFitIntercept + trace->lineFitSlope * xs[i];
    auto* yColumn = new Column(fit);
    // A shared X column is passed as null, since it belongs to the source trace and is not a
    // fitted column.
    nameFittedColumns(trace, newX ? xColumn : nullptr, yColumn, tr("Linear Fit "));
    appendFittedTrace(makeFittedTrace(trace, xColumn, yColumn, graphPreferences().linearFitColor), newX);
    view->episodesPending = true;
    view->tracesPending = true;
    document->incrementChangeCount();
}
