#include "analysis/LeastSquares.h"

#include <QCoreApplication>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A step that lowers the sum by less than this fraction of it ends the forward-difference
// steps, and by less than rounding any steps.
constexpr double kCoarseTolerance = 1e-9;
constexpr double kRoundingTolerance = 1e-15;
// After a step that lowered the sum by less than this fraction of it, the next step gets
// few tries.
constexpr double kNearFloor = 1e-13;
// What a residual that is not finite counts as: large enough to reject any step to it.
constexpr double kUnreachable = 1e100;

// GSL's own handler aborts the program; its errors are result codes here.
class GslErrorsReturned
{
public:
    GslErrorsReturned() : previous(gsl_set_error_handler_off()) {}
    ~GslErrorsReturned() { gsl_set_error_handler(previous); }
    GslErrorsReturned(const GslErrorsReturned&) = delete;
    GslErrorsReturned& operator=(const GslErrorsReturned&) = delete;

private:
    gsl_error_handler_t* previous;
};

struct Evaluation {
    LeastSquaresProblem* problem = nullptr;
    int evaluations = 0;
    int limit = 0;
    LeastSquaresProblem::Outcome stop = LeastSquaresProblem::Evaluated;
    bool limitReached = false;
    std::vector<double> point;
    std::vector<double> values;
    // The residuals at the point a phase starts from, evaluated before the minimiser asks
    // for them.
    std::vector<double> startPoint;
    std::vector<double> startValues;
    // Evaluations left to the current step (none when negative): near the floor of the
    // sum a step that rounding defeats is not tried long.
    int triesLeft = -1;
    // point and values hold the last evaluation, which succeeded.
    bool reusable = false;
    // Evaluations that failed or gave a value that is not finite: a trial step there is
    // rejected, a Jacobian column taken on the other side.
    int failures = 0;
    // How the Jacobian is taken.
    double h = 0.0;
    gsl_multifit_nlinear_fdtype fdtype = GSL_MULTIFIT_NLINEAR_CTRDIFF;
    gsl_multifit_nlinear_fdf* fdf = nullptr;
    gsl_vector* work = nullptr; // n values
};

bool samePoint(const gsl_vector* x, const std::vector<double>& point)
{
    if (point.size() != x->size)
        return false;
    for (size_t j = 0; j < x->size; ++j)
        if (gsl_vector_get(x, j) != point[j])
            return false;
    return true;
}

void setResiduals(gsl_vector* f, const std::vector<double>& values)
{
    for (size_t i = 0; i < f->size; ++i) {
        const double r = values[i];
        gsl_vector_set(f, i, std::isfinite(r) ? r : kUnreachable);
    }
}

int residualsOf(const gsl_vector* x, void* data, gsl_vector* f)
{
    auto* e = static_cast<Evaluation*>(data);
    if (!e->startPoint.empty() && e->startValues.size() == f->size) {
        if (samePoint(x, e->startPoint)) {
            for (size_t i = 0; i < f->size; ++i)
                gsl_vector_set(f, i, e->startValues[i]);
            e->point = std::move(e->startPoint);
            e->values = std::move(e->startValues);
            e->reusable = true;
            e->startPoint.clear();
            e->startValues.clear();
            return GSL_SUCCESS;
        }
    }
    // A trial step too short to move the point gives the residuals already at hand.
    if (e->reusable && e->values.size() == f->size && samePoint(x, e->point)) {
        setResiduals(f, e->values);
        return GSL_SUCCESS;
    }
    if (e->evaluations >= e->limit) {
        e->limitReached = true;
        return GSL_EMAXITER;
    }
    if (e->triesLeft == 0)
        return GSL_EMAXITER;
    if (e->triesLeft > 0)
        --e->triesLeft;
    ++e->evaluations;
    // GSL may hand strided views (a Jacobian column): work on contiguous copies.
    e->point.resize(x->size);
    for (size_t j = 0; j < x->size; ++j)
        e->point[j] = gsl_vector_get(x, j);
    e->values.resize(f->size);
    const LeastSquaresProblem::Outcome outcome = e->problem->residuals(e->point.data(), e->values.data());
    if (outcome == LeastSquaresProblem::Aborted) {
        e->reusable = false;
        e->stop = outcome;
        return GSL_EBADFUNC;
    }
    // A point that cannot be evaluated ranks as unreachable: a step to it is rejected.
    if (outcome != LeastSquaresProblem::Evaluated)
        std::fill(e->values.begin(), e->values.end(), std::numeric_limits<double>::quiet_NaN());
    bool finite = outcome == LeastSquaresProblem::Evaluated;
    for (size_t i = 0; i < e->values.size() && finite; ++i)
        finite = std::isfinite(e->values[i]);
    e->reusable = finite;
    e->failures += finite ? 0 : 1;
    setResiduals(f, e->values);
    return GSL_SUCCESS;
}

// The residuals at x (evaluated last) into f; a GSL status.
int residualsAt(const gsl_vector* x, Evaluation* e, gsl_vector* f)
{
    if (e->reusable && e->values.size() == f->size && samePoint(x, e->point)) {
        setResiduals(f, e->values);
        return GSL_SUCCESS;
    }
    return residualsOf(x, e, f);
}

// The finite-difference Jacobian. Where a point beside x cannot be evaluated, each column is
// taken again from the side that can, and is 0 where neither can.
int jacobianOf(const gsl_vector* x, void* data, gsl_matrix* J)
{
    auto* e = static_cast<Evaluation*>(data);
    const size_t n = J->size1;
    const size_t p = J->size2;
    gsl_vector* f = gsl_vector_alloc(n);
    gsl_vector* beside = gsl_vector_alloc(n);
    gsl_vector* other = gsl_vector_alloc(n);
    gsl_vector* moved = gsl_vector_alloc(p);
    int status = f && beside && other && moved && e->work ? residualsAt(x, e, f) : GSL_ENOMEM;
    const int failuresBefore = e->failures;
    if (status == GSL_SUCCESS)
        status = gsl_multifit_nlinear_df(e->h, e->fdtype, x, nullptr, e->fdf, f, J, e->work);
    if (status == GSL_SUCCESS && e->failures != failuresBefore) {
        gsl_vector_memcpy(moved, x);
        const bool central = e->fdtype == GSL_MULTIFIT_NLINEAR_CTRDIFF;
        // The residuals at x + offset along column j; false where they cannot be evaluated.
        const auto at = [&](size_t j, double offset, gsl_vector* out) {
            const double xj = gsl_vector_get(x, j);
            gsl_vector_set(moved, j, xj + offset);
            const int failures = e->failures;
            status = residualsOf(moved, e, out);
            gsl_vector_set(moved, j, xj);
            return status == GSL_SUCCESS && e->failures == failures;
        };
        bool anyColumn = false;
        for (size_t j = 0; j < p && status == GSL_SUCCESS; ++j) {
            double delta = e->h * std::fabs(gsl_vector_get(x, j));
            if (delta == 0.0)
                delta = e->h;
            const double half = central ? 0.5 * delta : delta;
            const bool up = at(j, half, beside);
            const bool down = status == GSL_SUCCESS && at(j, -half, other);
            anyColumn = anyColumn || up || down;
            for (size_t i = 0; i < n && status == GSL_SUCCESS; ++i) {
                const double fi = gsl_vector_get(f, i);
                double d = 0.0;
                if (up && down && central)
                    d = (gsl_vector_get(beside, i) - gsl_vector_get(other, i)) / delta;
                else if (up)
                    d = (gsl_vector_get(beside, i) - fi) / half;
                else if (down)
                    d = (fi - gsl_vector_get(other, i)) / half;
                gsl_matrix_set(J, i, j, d);
            }
        }
        // Nothing around x can be evaluated: no step can be judged from there.
        if (status == GSL_SUCCESS && !anyColumn)
            status = GSL_EBADFUNC;
    }
    gsl_vector_free(moved);
    gsl_vector_free(other);
    gsl_vector_free(beside);
    gsl_vector_free(f);
    return status;
}

double sumOfSquares(const gsl_vector* f)
{
    double sum = 0.0;
    for (size_t i = 0; i < f->size; ++i) {
        const double r = gsl_vector_get(f, i);
        sum += r * r;
    }
    return sum;
}

} // namespace

LeastSquaresResult minimizeLeastSquares(LeastSquaresProblem& problem, const std::vector<double>& start,
                                        const LeastSquaresOptions& options)
{
    LeastSquaresResult result;
    result.parameters = start;
    result.sumOfSquares = kInfinity;
    const size_t p = start.size();
    const int count = problem.residualCount();
    if (p == 0 || count < int(p)) {
        result.ending = LeastSquaresResult::TooFewPoints;
        return result;
    }
    const size_t n = size_t(count);

    GslErrorsReturned errorsReturned;
    Evaluation evaluation;
    evaluation.problem = &problem;
    evaluation.limit = std::max(options.evaluationLimit, 1);

    // The start itself, which must be finite; the residuals at the best point so far.
    std::vector<double> bestResiduals;
    {
        std::vector<double> f(n);
        ++evaluation.evaluations;
        const LeastSquaresProblem::Outcome outcome = problem.residuals(start.data(), f.data());
        result.evaluations = evaluation.evaluations;
        if (outcome == LeastSquaresProblem::Aborted) {
            result.ending = LeastSquaresResult::Aborted;
            return result;
        }
        double sum = 0.0;
        for (double r : f)
            sum += r * r;
        if (outcome != LeastSquaresProblem::Evaluated || !std::isfinite(sum)) {
            result.ending = LeastSquaresResult::Failed;
            return result;
        }
        result.sumOfSquares = sum;
        bestResiduals = std::move(f);
    }

    // With coarseFirst, forward differences (one evaluation per Jacobian column) while far
    // from the minimum, until a step lowers the sum by less than kCoarseTolerance of it;
    // then central ones (two per column), whose sharper Jacobian sets how close to the
    // minimum the stage ends.
    const bool coarseFirst = options.coarseFirst && options.relativeTolerance < kCoarseTolerance;
    LeastSquaresResult::Ending ending = LeastSquaresResult::NoProgress;
    for (int phase = coarseFirst ? 0 : 1; phase < 2; ++phase) {
        const bool coarse = phase == 0;
        const double tolerance = coarse ? kCoarseTolerance : std::max(options.relativeTolerance, kRoundingTolerance);
        gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
        parameters.trs = options.accelerated ? gsl_multifit_nlinear_trs_lmaccel : gsl_multifit_nlinear_trs_lm;
        parameters.scale = gsl_multifit_nlinear_scale_more;
        parameters.fdtype = coarse ? GSL_MULTIFIT_NLINEAR_FWDIFF : GSL_MULTIFIT_NLINEAR_CTRDIFF;
        gsl_multifit_nlinear_workspace* workspace =
            gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p);
        if (!workspace) {
            ending = LeastSquaresResult::Failed;
            break;
        }

        gsl_multifit_nlinear_fdf fdf;
        fdf.f = residualsOf;
        fdf.df = jacobianOf;
        fdf.fvv = nullptr;
        fdf.n = n;
        fdf.p = p;
        fdf.params = &evaluation;
        // GSL's own differences, for the Jacobian's first try.
        gsl_multifit_nlinear_fdf differences = fdf;
        differences.df = nullptr;
        evaluation.fdf = &differences;
        evaluation.h = parameters.h_df;
        evaluation.fdtype = parameters.fdtype;
        evaluation.work = gsl_vector_alloc(n);

        evaluation.startPoint = result.parameters;
        evaluation.startValues = bestResiduals;
        evaluation.triesLeft = -1;
        std::vector<double> x0 = result.parameters;
        gsl_vector_view x = gsl_vector_view_array(x0.data(), p);
        int status = gsl_multifit_nlinear_init(&x.vector, &fdf, workspace);
        bool final = true;
        if (status != GSL_SUCCESS) {
            ending = evaluation.stop == LeastSquaresProblem::Aborted ? LeastSquaresResult::Aborted
                     : evaluation.limitReached                       ? LeastSquaresResult::EvaluationLimit
                                                                     : LeastSquaresResult::Failed;
        } else {
            double previous = sumOfSquares(gsl_multifit_nlinear_residual(workspace));
            bool nearFloor = false;
            for (int steps = 0;; ++steps) {
                // Four tries of a step and the Jacobian after it.
                evaluation.triesLeft = nearFloor ? (options.accelerated ? 8 : 4) + int(coarse ? p : 2 * p) : -1;
                status = gsl_multifit_nlinear_iterate(workspace);
                if (status != GSL_SUCCESS) {
                    if (evaluation.stop == LeastSquaresProblem::Aborted)
                        ending = LeastSquaresResult::Aborted;
                    else if (evaluation.limitReached)
                        ending = LeastSquaresResult::EvaluationLimit;
                    else {
                        // Where the forward differences converged and no central step lowers
                        // the sum, their convergence stands.
                        if (coarse || steps > 0 || ending != LeastSquaresResult::Converged)
                            ending = LeastSquaresResult::NoProgress;
                        final = !coarse;
                    }
                    break;
                }
                const gsl_vector* residuals = gsl_multifit_nlinear_residual(workspace);
                const double sum = sumOfSquares(residuals);
                if (sum < result.sumOfSquares) {
                    result.sumOfSquares = sum;
                    const gsl_vector* at = gsl_multifit_nlinear_position(workspace);
                    for (size_t j = 0; j < p; ++j)
                        result.parameters[j] = gsl_vector_get(at, j);
                    bestResiduals.resize(n);
                    for (size_t i = 0; i < n; ++i)
                        bestResiduals[i] = gsl_vector_get(residuals, i);
                }
                int info = 0;
                if (gsl_multifit_nlinear_test(1e-12, 1e-12, 0.0, &info, workspace) == GSL_SUCCESS) {
                    ending = LeastSquaresResult::Converged;
                    result.byGradient = info == 2;
                    final = !coarse;
                    break;
                }
                if (previous - sum <= tolerance * previous) {
                    ending = LeastSquaresResult::Converged;
                    result.byGradient = false;
                    final = !coarse;
                    break;
                }
                // An exact fit: nothing is left to lower.
                if (sum == 0.0) {
                    ending = LeastSquaresResult::Converged;
                    break;
                }
                nearFloor = previous - sum <= kNearFloor * previous;
                previous = sum;
                if (evaluation.evaluations >= evaluation.limit) {
                    ending = LeastSquaresResult::EvaluationLimit;
                    break;
                }
            }
        }
        gsl_multifit_nlinear_free(workspace);
        gsl_vector_free(evaluation.work);
        evaluation.work = nullptr;
        evaluation.startPoint.clear();
        if (final)
            break;
    }
    result.ending = ending;
    result.evaluations = evaluation.evaluations;
    return result;
}

LocalJacobian examineJacobian(LeastSquaresProblem& problem, const std::vector<double>& point)
{
    LocalJacobian examined;
    const size_t p = point.size();
    const int count = problem.residualCount();
    if (p == 0 || count < int(p)) {
        examined.ratio = 0.0;
        return examined;
    }
    const size_t n = size_t(count);
    GslErrorsReturned errorsReturned;
    gsl_matrix* J = gsl_matrix_alloc(n, p);
    gsl_matrix* V = gsl_matrix_alloc(p, p);
    gsl_vector* S = gsl_vector_alloc(p);
    gsl_vector* work = gsl_vector_alloc(p);
    if (J && V && S && work) {
        std::vector<double> x = point;
        std::vector<double> at(n);
        std::vector<double> up(n);
        std::vector<double> down(n);
        std::vector<double> wide(n);
        std::vector<double> norms(p);
        // Central differences over h and h / 2, extrapolated: the error falls as h^4, so
        // that h can stay well above rounding even where the residuals bend sharply.
        const auto centralDifference = [&](size_t j, double h, std::vector<double>& out) {
            x[j] = point[j] + h;
            bool ok = problem.residuals(x.data(), up.data()) == LeastSquaresProblem::Evaluated;
            x[j] = point[j] - h;
            ok = ok && problem.residuals(x.data(), down.data()) == LeastSquaresProblem::Evaluated;
            x[j] = point[j];
            for (size_t i = 0; i < n && ok; ++i)
                out[i] = (up[i] - down[i]) / (2.0 * h);
            return ok;
        };
        bool evaluated = problem.residuals(x.data(), at.data()) == LeastSquaresProblem::Evaluated;
        for (size_t j = 0; j < p && evaluated; ++j) {
            const double h = 1e-4 * std::max(std::fabs(point[j]), 1e-6);
            std::vector<double> narrow(n);
            evaluated = centralDifference(j, h, wide) && centralDifference(j, h / 2, narrow);
            double norm = 0.0;
            for (size_t i = 0; i < n && evaluated; ++i) {
                const double d = (4.0 * narrow[i] - wide[i]) / 3.0;
                evaluated = std::isfinite(d) && std::isfinite(at[i]);
                gsl_matrix_set(J, i, j, d);
                norm += d * d;
            }
            norms[j] = std::sqrt(norm);
            for (size_t i = 0; i < n && evaluated; ++i)
                gsl_matrix_set(J, i, j, norms[j] > 0.0 ? gsl_matrix_get(J, i, j) / norms[j] : 0.0);
        }
        // J = U S V^T of the scaled columns; the step solves J dx = -r over the singular
        // values that are not lost in rounding.
        if (evaluated && gsl_linalg_SV_decomp(J, V, S, work) == GSL_SUCCESS) {
            const double largest = gsl_vector_get(S, 0);
            examined.ratio = largest > 0.0 ? gsl_vector_get(S, p - 1) / largest : 0.0;
            std::vector<double> y(p, 0.0);
            for (size_t k = 0; k < p; ++k) {
                const double sk = gsl_vector_get(S, k);
                if (!(sk > 1e-10 * largest))
                    continue;
                double projection = 0.0;
                for (size_t i = 0; i < n; ++i)
                    projection += gsl_matrix_get(J, i, k) * at[i];
                for (size_t j = 0; j < p; ++j)
                    y[j] -= gsl_matrix_get(V, j, k) * projection / sk;
            }
            examined.step.assign(p, 0.0);
            for (size_t j = 0; j < p; ++j)
                examined.step[j] = norms[j] > 0.0 ? y[j] / norms[j] : 0.0;
        }
    }
    gsl_vector_free(work);
    gsl_vector_free(S);
    gsl_matrix_free(V);
    gsl_matrix_free(J);
    return examined;
}

namespace {

QString flatReason()
{
    return QCoreApplication::translate("FitPolish", "the criterion does not change along a direction of the parameters");
}

QString reasonOf(LeastSquaresResult::Ending ending)
{
    switch (ending) {
    case LeastSquaresResult::EvaluationLimit:
        return QCoreApplication::translate("FitPolish", "the evaluation limit was reached");
    case LeastSquaresResult::NoProgress:
        return QCoreApplication::translate("FitPolish", "no step lowered the criterion any more");
    case LeastSquaresResult::Failed:
        return QCoreApplication::translate("FitPolish", "the equation could not be evaluated");
    case LeastSquaresResult::TooFewPoints:
        return QCoreApplication::translate("FitPolish", "fewer points than parameters");
    case LeastSquaresResult::Aborted:
        return QCoreApplication::translate("FitPolish", "interrupted");
    case LeastSquaresResult::Converged:
        break;
    }
    return QString();
}

// A value lower by more than rounding.
bool lowers(double candidate, double value)
{
    return candidate < value - 1e-12 * std::fabs(value);
}

} // namespace

FitPolishResult polishFit(const FitPolish& polish, std::vector<double>& best, double& value, int simplexCode)
{
    FitPolishResult outcome;
    if (simplexCode == -4) {
        outcome.aborted = true;
        outcome.reason = reasonOf(LeastSquaresResult::Aborted);
        return outcome;
    }
    if (simplexCode == -3 || simplexCode == -5 || best.empty())
        return outcome;
    if (!std::isfinite(value)) {
        outcome.reason = reasonOf(LeastSquaresResult::Failed);
        return outcome;
    }

    // How the last stage ended; at first the simplex's own ending.
    LeastSquaresResult::Ending last = simplexCode == 0 ? LeastSquaresResult::Converged
                                      : simplexCode == -2 ? LeastSquaresResult::EvaluationLimit
                                                          : LeastSquaresResult::Failed;
    bool stillLowering = false; // the last restart lowered the criterion too
    bool lastByGradient = false;
    // One least-squares stage; its point is taken only when its criterion is lower.
    const auto stage = [&](double tolerance, const std::vector<double>& from, bool accelerated = true,
                           bool coarseFirst = false) {
        LeastSquaresOptions options;
        options.coarseFirst = coarseFirst;
        options.accelerated = accelerated;
        options.relativeTolerance = tolerance;
        options.evaluationLimit = 500 * int(best.size() + 2);
        LeastSquaresResult fitted = minimizeLeastSquares(*polish.problem, from, options);
        outcome.evaluations += fitted.evaluations;
        last = fitted.ending;
        lastByGradient = fitted.byGradient;
        if (fitted.ending == LeastSquaresResult::Aborted) {
            outcome.aborted = true;
            return false;
        }
        // Within rounding the criterion cannot rank points any more; a stage that ended on
        // its own test is then the sharper of the two.
        const double criterion = polish.criterion(fitted.parameters);
        const bool tie = fitted.ending == LeastSquaresResult::Converged && criterion <= value + 1e-13 * std::fabs(value);
        if (lowers(criterion, value) || (tie && fitted.parameters != best)) {
            best = fitted.parameters;
            value = std::min(criterion, value);
            return true;
        }
        return false;
    };
    // Whether the residuals do not change along some direction at best: the minimum is not
    // isolated there (a parameter the equation does not use, or a plateau).
    std::vector<double> judged; // the point last judged, and whether it was flat
    bool judgedFlat = false;
    std::vector<double> step;   // the Gauss-Newton step there
    const auto flat = [&] {
        if (judged.empty() || judged != best) {
            const LocalJacobian examined = examineJacobian(*polish.problem, best);
            outcome.evaluations += 4 * int(best.size()) + 1;
            judged = best;
            judgedFlat = examined.ratio >= 0.0 && examined.ratio < 1e-8;
            step = examined.step;
        }
        return judgedFlat;
    };

    // Whether the last stage left best at an isolated minimum: it ended on a small step, or
    // it stalled where the Gauss-Newton step is small against every parameter (the
    // criterion no longer tells points apart there). A stall becomes convergence.
    const auto settled = [&] {
        if (last == LeastSquaresResult::Converged && !lastByGradient)
            return !flat();
        if (last != LeastSquaresResult::NoProgress || flat() || step.size() != best.size())
            return false;
        for (size_t j = 0; j < best.size(); ++j)
            if (!(std::fabs(step[j]) <= 1e-6 * std::fabs(best[j]) + 1e-300))
                return false;
        last = LeastSquaresResult::Converged;
        return true;
    };

    // The stage from best and the one from the first start, which the simplex may have left
    // for another basin; the lower point wins. Where the accelerated stage from the first
    // start does not settle at an isolated minimum, the plain one follows (it may leave a
    // plateau the accelerated one stalls on).
    const auto stages = [&](double tolerance) {
        const std::vector<double> from = best;
        stage(tolerance, from);
        if (outcome.aborted)
            return;
        const bool elsewhere = polish.firstStart.size() == from.size() && polish.firstStart != from;
        if (!elsewhere)
            return;
        const LeastSquaresResult::Ending fromBest = last;
        const bool fromBestByGradient = lastByGradient;
        bool taken = stage(tolerance, polish.firstStart, true, true);
        const bool done = outcome.aborted || (taken && settled());
        LeastSquaresResult::Ending takenEnding = last;
        bool takenByGradient = lastByGradient;
        if (!done && stage(tolerance, polish.firstStart, false)) {
            taken = true;
            takenEnding = last;
            takenByGradient = lastByGradient;
        }
        if (outcome.aborted)
            return;
        last = taken ? takenEnding : fromBest;
        lastByGradient = taken ? takenByGradient : fromBestByGradient;
    };

    if (polish.faster) {
        if (polish.problem)
            stages(1e-4);
    } else {
        for (int round = 0;; ++round) {
            if (polish.problem) {
                if (round == 0)
                    stages(0.0);
                else
                    stage(0.0, best);
                if (outcome.aborted)
                    break;
                // A stage that settled at an isolated minimum needs no restart.
                if (settled())
                    break;
            }
            if (round >= polish.restarts) {
                if (!polish.problem)
                    stillLowering = true;
                break;
            }
            std::vector<double> point = best;
            double restarted = value;
            const int code = polish.restartSimplex(point, restarted);
            if (code == -4) {
                outcome.aborted = true;
                break;
            }
            if (!lowers(restarted, value)) {
                // A least-squares stall that a simplex ending on its own test cannot better
                // is a minimum all the same.
                if (!polish.problem || last == LeastSquaresResult::NoProgress)
                    last = code == 0 ? LeastSquaresResult::Converged
                           : code == -2 ? LeastSquaresResult::EvaluationLimit
                                        : last;
                break;
            }
            best = point;
            value = restarted;
            if (!polish.problem)
                last = code == -2 ? LeastSquaresResult::EvaluationLimit : LeastSquaresResult::NoProgress;
        }
    }
    if (outcome.aborted) {
        outcome.reason = reasonOf(LeastSquaresResult::Aborted);
        return outcome;
    }
    outcome.converged = last == LeastSquaresResult::Converged && !stillLowering;
    // Near the minimum the criterion no longer tells points apart within rounding, which
    // stalls the damped steps early; the full Gauss-Newton step there is the sharper point.
    for (int i = 0; i < 2 && !polish.faster && outcome.converged && polish.problem && !flat()
                    && step.size() == best.size();
         ++i) {
        std::vector<double> stepped = best;
        for (size_t j = 0; j < best.size(); ++j)
            stepped[j] += step[j];
        const double criterion = polish.criterion(stepped);
        ++outcome.evaluations;
        if (!(criterion <= value + 1e-13 * std::fabs(value)) || stepped == best)
            break;
        best = stepped;
        value = std::min(value, criterion);
    }
    // The last of those steps, short against every parameter, leaves the judgement of the
    // point it came from standing.
    if (!judged.empty() && judged != best && !judgedFlat && judged.size() == best.size()) {
        bool near = true;
        for (size_t j = 0; j < best.size() && near; ++j)
            near = std::fabs(best[j] - judged[j]) <= 1e-6 * std::fabs(judged[j]) + 1e-300;
        if (near)
            judged = best;
    }
    // The faster test stops on a small fall of the criterion, which a plateau passes too:
    // the Gauss-Newton step must be small against the parameters as well.
    const auto shortOfMinimum = [&] {
        if (!polish.faster || step.size() != best.size())
            return false;
        for (size_t j = 0; j < best.size(); ++j)
            if (!(std::fabs(step[j]) <= 1e-2 * std::fabs(best[j]) + 1e-300))
                return true;
        return false;
    };
    if (outcome.converged && polish.problem && flat()) {
        outcome.converged = false;
        outcome.reason = flatReason();
    } else if (outcome.converged && polish.problem && shortOfMinimum()) {
        outcome.converged = false;
        outcome.reason = QCoreApplication::translate("FitPolish", "the faster test stopped it short of the minimum");
    } else if (stillLowering)
        outcome.reason = QCoreApplication::translate("FitPolish", "every restart still lowered the criterion");
    else if (!outcome.converged)
        outcome.reason = reasonOf(last);
    return outcome;
}

FitPolish::FitPolish(SimplexFunction& function, Restart restart, std::vector<double> start,
                     LeastSquaresProblem* residuals)
    : criterion(criterionOf(function))
    , restartSimplex(std::move(restart))
    , problem(residuals)
    , firstStart(std::move(start))
{
}

std::function<double(const std::vector<double>&)> criterionOf(SimplexFunction& function)
{
    return [&function](const std::vector<double>& point) {
        std::vector<double> copy = point; // the function may change what it is handed
        int error = 0;
        return function.functionToMinimize(copy.data(), &error);
    };
}

QString notConvergedLine(const QString& reason)
{
    return QCoreApplication::translate("FitPolish", "The fit did not converge (%1)").arg(reason);
}
