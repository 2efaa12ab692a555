#pragma once

// The least-squares stage of the fitters: a damped Gauss-Newton minimiser (Levenberg-
// Marquardt with geodesic acceleration, scaled steps, a finite-difference Jacobian) of the
// sum of squared residuals, and the polish that follows a fitter's first simplex run:
// that stage from the simplex's best point and from the first start, simplex restarts from
// the lower of the two, and a judgement whether the fit converged. Points that cannot be
// evaluated are stepped around; only a start that cannot be evaluated ends a stage.

#include "numerics/Simplex.h"

#include <QString>

#include <functional>
#include <vector>

// The residuals of a fit at a parameter vector.
class LeastSquaresProblem
{
public:
    enum Outcome {
        Evaluated, // out holds every residual (values that are not finite rank the point last)
        Failed,    // the model reported an error: a step to the point is rejected
        Aborted,   // the user's abort key: the stage stops, the best point stands
    };

    virtual ~LeastSquaresProblem() = default;
    virtual int residualCount() const = 0;
    virtual Outcome residuals(const double* parameters, double* out) = 0;
};

struct LeastSquaresResult {
    enum Ending {
        Converged,       // small relative step, small scaled gradient or small relative decrease
        EvaluationLimit,
        NoProgress,      // no step lowered the sum any more
        Failed,          // the start cannot be evaluated
        Aborted,
        TooFewPoints,    // fewer residuals than parameters
    };

    std::vector<double> parameters; // the best point reached; the start when none was better
    double sumOfSquares = 0.0;      // there
    int evaluations = 0;            // of the residuals, Jacobian columns included
    Ending ending = Failed;
    // Converged on the gradient test alone, which a flat region far from any minimum passes too.
    bool byGradient = false;
};

struct LeastSquaresOptions {
    // The stage also ends, converged, on an accepted step that lowers the sum by less than
    // this fraction (by no more than rounding, at least).
    double relativeTolerance = 0.0;
    int evaluationLimit = 10000;
    // Geodesic acceleration; plain Levenberg-Marquardt without it, which takes other paths
    // out of a region where the model saturates.
    bool accelerated = true;
    // Forward differences for the Jacobian until the steps lower the sum little, central
    // ones after: fewer evaluations on a long way to the minimum.
    bool coarseFirst = false;
};

LeastSquaresResult minimizeLeastSquares(LeastSquaresProblem& problem, const std::vector<double>& start,
                                        const LeastSquaresOptions& options = {});

// The Jacobian of the residuals at a point (extrapolated central differences), its columns scaled to
// length 1: the smallest over the largest singular value (0 along a direction in which the
// residuals do not change; negative when they cannot be evaluated there) and the
// Gauss-Newton step from the point (empty when they cannot be evaluated).
struct LocalJacobian {
    double ratio = -1.0;
    std::vector<double> step;
};
LocalJacobian examineJacobian(LeastSquaresProblem& problem, const std::vector<double>& point);

// A fit after its first simplex run, improved by the least-squares stage and by simplex
// restarts from the best point.
struct FitPolish {
    using Restart = std::function<int(std::vector<double>& point, double& value)>;
    // The criterion of function, its restarts, the first start and the residuals.
    FitPolish(SimplexFunction& function, Restart restart, std::vector<double> start, LeastSquaresProblem* residuals);

    // The fitter's criterion (infinity where it cannot be evaluated).
    std::function<double(const std::vector<double>&)> criterion;
    // A simplex restarted from point; returns its result code and leaves its best point and
    // value in point and value.
    Restart restartSimplex;
    // The residuals whose sum of squares ranks points as the criterion does; null for a
    // criterion that is not a sum of squares (only the restarts then).
    LeastSquaresProblem* problem = nullptr;
    // Where the first simplex started: the least-squares stage starts there too, since the
    // simplex may have left the basin of the minimum nearest that start.
    std::vector<double> firstStart;
    bool faster = false; // one least-squares stage with a loose test, no restarts
    int restarts = 5;
};

struct FitPolishResult {
    bool converged = false;
    bool aborted = false;
    QString reason; // why it did not converge
    int evaluations = 0;
};

// The criterion of a simplex's function at a point, for FitPolish.
std::function<double(const std::vector<double>&)> criterionOf(SimplexFunction& function);

// Polishes best (value: its criterion), which the first simplex run ended on with
// simplexCode; best and value are replaced only by a point of lower criterion.
FitPolishResult polishFit(const FitPolish& polish, std::vector<double>& best, double& value, int simplexCode);

// The log line of a fit that did not converge.
QString notConvergedLine(const QString& reason);
