// The straight-line fit and its commands.

#include "analysis/LinearFitter.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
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
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();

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
    double meanX() const { return shiftX + sx / n; }
    double meanY() const { return shiftY + sy / n; }
    double xx() const { return sxx - sx * sx / n; }
    double xy() const { return sxy - sx * sy / n; }
    double yy() const { return syy - sy * sy / n; }
};

} // namespace

void GraphView::fitLine()
{
    if (!hasFrontGroup() || !getLinearFitRange())
        return;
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
    QPointer<GraphView> guard(view);
    writeHeader();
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

void LinearFitter::writeHeader()
{
    SIUnits xShown;
    SIUnits yShown;
    beginLog(tr("Linear Fit  "), xShown, yShown);
    interceptUnitsText = yShown.convertToString(true);
    slopeUnitsText = QStringLiteral(" (") + yShown.convertToString(false) + QLatin1Char('/')
                     + xShown.convertToString(false) + QLatin1Char(')');

    QString header = tr("Slope ") + slopeUnitsText + QLatin1Char('\t') + tr("Y Intercept ") + interceptUnitsText
                     + QLatin1Char('\t') + tr("Correlation Coef. ") + QLatin1Char('\t')
                     + tr("Uncorrelated Prob. ( p ) ") + QLatin1Char('\t');
    emit writeColumnHeader(header);
}

bool LinearFitter::fitTrace()
{
    Trace* trace = currentTrace;
    if (!trace || !trace->xColumn || !trace->yColumn)
        return false;
    const double a = view->linearRangeMin;
    const double b = view->linearRangeMax;
    const ColumnValues x(trace->xColumn);
    const ColumnValues y(trace->yColumn);
    const int all = std::min(x.size(), y.size());
    // The points inside the range by value; on regular X the slope takes the index range,
    // which is mostly the same set.
    PointSums values;
    const bool regular = trace->xColumn->regularX();
    int first = 0;
    int last = all - 1;
    if (regular)
        trace->xAxisRangeToColumnIndex(a, b, first, last);
    int outsideIndexRange = 0;
    for (int i = 0; i < all; ++i) {
        if (a <= x[i] && x[i] <= b) {
            values.add(x[i], y[i]);
            outsideIndexRange += i < first || i > last;
        }
    }
    PointSums line = values;
    if (regular && (outsideIndexRange > 0 || values.n != last - first + 1)) {
        line = PointSums();
        for (int i = first; i <= last && i < all; ++i)
            line.add(x[i], y[i]);
    }
    // Points sharing one X value give no slope.
    if (line.n < 2 || !(line.maxX > line.minX))
        return false;
    const double slope = line.xy() / line.xx();
    const double intercept = line.meanY() - slope * line.meanX();

    // The correlation of the fitted line with the points inside the range by value.
    double r = 0.0;
    double p = 0.0;
    if (values.n > 1) {
        // Of f = slope x + intercept: spread slope^2 xx, co-spread with y slope xy.
        const double d = slope * slope * values.xx() * values.yy();
        if (d > 0.0)
            r = slope * values.xy() / std::sqrt(d);
        const double df = values.n - 2;
        const double q = df / ((1.0 - r + 1e-20) * (1.0 + r + 1e-20));
        if (df > 0 && q > 0) {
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

void LinearFitter::resultsToGraphAndLog(QPainter* painter)
{
    Trace* trace = currentTrace;
    const double slope = trace->lineFitSlope;
    const double intercept = trace->lineFitIntercept;
    GroupView* panel = view->frontGroupView;
    const double xmin = view->xDisplayMin;
    const double xmax = view->xDisplayMax;
    const QString s = formatted(slope * yDisplayFactor / xDisplayFactor);
    const QString i = formatted(intercept * yDisplayFactor);

    if (painter && panel) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        panel->convertToScreenCoordinate(xmin, slope * xmin + intercept, x1, y1);
        panel->convertToScreenCoordinate(xmax, slope * xmax + intercept, x2, y2);
        painter->save();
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
    nameFittedColumns(trace, newX ? xColumn : nullptr, yColumn, tr("Linear Fit "));
    appendFittedTrace(makeFittedTrace(trace, xColumn, yColumn, graphPreferences().linearFitColor), newX);
    view->episodesPending = true;
    view->tracesPending = true;
    document->incrementChangeCount();
}
