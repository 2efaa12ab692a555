#pragma once

// The fit of a sum of decaying exponentials, optionally plus a constant, to every shown
// episode of the front group: a Chebyshev fit alone, or a simplex minimisation of the
// squared errors, chi squared or a likelihood estimator from Chebyshev or guessed start
// values. Internally the amplitudes are taken at x0, the first fitted X, so that a range
// far from x = 0 neither overflows nor conditions the simplex badly; the amplitudes stored
// and logged are those at x = 0.

#include "analysis/Fitter.h"
#include "numerics/Simplex.h"

#include <QHash>
#include <QPointF>

#include <vector>

class ExponentialFitter : public Fitter, public SimplexFunction
{
    Q_OBJECT

public:
    // The most exponentials the Chebyshev fit can take.
    static constexpr int kMaxExponentials = 29;

    explicit ExponentialFitter(GraphView* graphView);

    void performExponentialFit();
    void writeHeader();
    // False when the trace could not be fitted (too few points); nothing is then stored.
    bool fitTrace();
    bool performChebyshevFit();
    bool guessExponentialParameters();
    void performSimplexFit();
    double functionToMinimize(double* parameters, int* error) override;
    void resizeAmplitudeAndTimeConstantArrays(int n);
    // The fitted curve of the current trace over min ... max (both 0: the whole X column),
    // with new columns not in the document; null with fewer than two points.
    Trace* createExponentialFitTrace(double min, double max);
    void drawExponentialFit();
    void appendExponentialFit(double min, double max);
    void resultsToGraphAndLog(QPainter* painter);

    // The current trace's fitted function.
    double fittedValue(double x) const;
    // The data point a time constant's label is anchored at: the fit range's low end plus
    // that time constant, on the curve.
    QPointF labelAnchor(int i) const;

    QString xUnitsText;
    QString yUnitsText;
    double goodnessOfFit = 0.0;
    // Of the last simplex fit: whether it converged, why not, and how many times the
    // criterion or the residuals were evaluated.
    bool converged = true;
    QString notConvergedReason;
    int evaluations = 0;
    // Of those, the first simplex's, and its milliseconds (for measurements).
    int simplexEvaluations = 0;
    double simplexMilliseconds = 0.0;
    // The first simplex alone, without the least-squares stage and the restarts (for
    // measurements).
    bool simplexOnly = false;

private:
    // One trace's fit: amplitudes at x0, time constants, constant.
    struct Fit {
        double x0 = 0.0;
        std::vector<double> amplitudes;
        std::vector<double> timeConstants;
        double constant = 0.0;
    };

    // The points of the current trace inside the fit range, by value.
    void collectPoints();
    // The criterion of the method over the collected points.
    double criterion(const Fit& trial) const;
    // The current fit into the trace's result fields.
    void storeResults();
    // The trial fit of the simplex's parameters.
    Fit trialFit(const double* parameters) const;
    // A simplex from point with the steps point / 2.1; its result code, best point and value.
    int runSimplex(std::vector<double>& point, double& value);
    class Residuals;

    int exponentials = 1;
    int method = 2;
    bool constant = false;
    double rangeMin = 0.0;
    double rangeMax = 0.0;
    Fit fit;                              // the current trace's
    QHash<Trace*, Fit> fits;              // every trace fitted in this run
    std::vector<double> pointsX;          // the collected points
    std::vector<double> pointsY;
    double chiSquaredFloor = 0.0;         // model values at or below it do not count
};
