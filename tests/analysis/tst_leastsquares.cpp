// The least-squares stage and the polish after a fitter's simplex: how the stage ends
// (converged, a model error or the abort key keeping the best point so far, the evaluation
// limit, too few residuals, a start that cannot be evaluated), the judgement of a flat
// direction, and the restarts of a likelihood-like criterion.

#include "analysis/LeastSquares.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// y = 3 exp(-x / 2) + 1 at x = 0, 0.5 ... 9.5; parameters a, b, c of a exp(-x / b) + c.
// From evaluation `failAt` to `failUntil` the model reports an error (or the abort key) instead; outside
// domainLow ... domainHigh of b it reports an error, or gives NaN.
class Decay : public LeastSquaresProblem
{
public:
    explicit Decay(int points = 20) : count(points) {}
    int residualCount() const override { return count; }
    Outcome residuals(const double* p, double* out) override
    {
        ++calls;
        std::vector<double> point(p, p + 3);
        repeats += point == last ? 1 : 0;
        last = point;
        if (failAt > 0 && calls >= failAt && (failUntil == 0 || calls < failUntil))
            return failure;
        const bool outside = !(domainLow <= p[1] && p[1] <= domainHigh);
        if (outside && !nanOutside)
            return Failed;
        for (int i = 0; i < count; ++i) {
            const double x = 0.5 * i;
            out[i] = outside ? std::numeric_limits<double>::quiet_NaN()
                             : 3.0 * std::exp(-x / 2.0) + 1.0 - (p[0] * std::exp(-x / p[1]) + p[2]);
        }
        return Evaluated;
    }
    double sum(const std::vector<double>& p)
    {
        std::vector<double> r(static_cast<size_t>(count));
        if (residuals(p.data(), r.data()) != Evaluated)
            return std::numeric_limits<double>::quiet_NaN();
        double s = 0.0;
        for (double v : r)
            s += v * v;
        return s;
    }

    int count;
    int calls = 0;
    int repeats = 0; // calls at the point of the call before
    std::vector<double> last;
    int failAt = 0;
    int failUntil = 0; // the first call that succeeds again; 0: none
    Outcome failure = Failed;
    double domainLow = -std::numeric_limits<double>::infinity();
    double domainHigh = std::numeric_limits<double>::infinity();
    bool nanOutside = false;
};

// y = 2 sin(0.9 x) at x = 0, 1 ... 29; parameters a, w of a sin(w x). Other frequencies
// give local minima of their own.
class Wave : public LeastSquaresProblem
{
public:
    int residualCount() const override { return 30; }
    Outcome residuals(const double* p, double* out) override
    {
        for (int i = 0; i < 30; ++i)
            out[i] = 2.0 * std::sin(0.9 * i) - p[0] * std::sin(p[1] * i);
        return Evaluated;
    }
};

// A problem's sum of squares per residual, as the polish's criterion (infinity where it
// cannot be evaluated); it triggers none of a Decay's failures.
struct Criterion : SimplexFunction {
    LeastSquaresProblem* problem = nullptr;
    double functionToMinimize(double* p, int* error) override
    {
        *error = 0;
        auto* decay = dynamic_cast<Decay*>(problem);
        const int failAt = decay ? decay->failAt : 0;
        if (decay)
            decay->failAt = 0;
        std::vector<double> r(static_cast<size_t>(problem->residualCount()));
        double sum = std::numeric_limits<double>::quiet_NaN();
        if (problem->residuals(p, r.data()) == LeastSquaresProblem::Evaluated) {
            sum = 0.0;
            for (double v : r)
                sum += v * v;
        }
        if (decay)
            decay->failAt = failAt;
        return std::isnan(sum) ? std::numeric_limits<double>::infinity() : sum / double(r.size());
    }
};

// An ending of the stage's table: the minimum reached, converged or stalled within rounding.
constexpr int kAtMinimum = -1;

bool atMinimum(const std::vector<double>& p)
{
    return std::fabs(p[0] - 3.0) < 1e-9 && std::fabs(p[1] - 2.0) < 1e-9 && std::fabs(p[2] - 1.0) < 1e-9;
}

} // namespace

class LeastSquaresTest : public QObject
{
    Q_OBJECT

private slots:
    void endings_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<std::vector<double>>("start");
        QTest::addColumn<int>("failAt");      // 0: never
        QTest::addColumn<int>("failUntil");   // 0: every later call fails
        QTest::addColumn<bool>("aborts");     // the failure is the abort key
        QTest::addColumn<double>("domainLow"); // of b; beyond it the model fails
        QTest::addColumn<double>("domainHigh");
        QTest::addColumn<bool>("nanOutside"); // NaN there rather than an error
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("ending");      // kAtMinimum: the minimum, within rounding
        QTest::addColumn<bool>("lower");      // the best point is below the start

        const double inf = std::numeric_limits<double>::infinity();
        const std::vector<double> start{1.0, 0.5, 0.0};
        const int converged = LeastSquaresResult::Converged;
        QTest::newRow("converged") << 20 << start << 0 << 0 << false << -inf << inf << false << 10000 << converged << true;
        // Every point after the 30th fails: each step is rejected until none is left to try.
        QTest::newRow("model error midway") << 20 << start << 30 << 0 << false << -inf << inf << false << 10000
                                            << int(LeastSquaresResult::NoProgress) << true;
        QTest::newRow("abort key midway") << 20 << start << 30 << 0 << true << -inf << inf << false << 10000
                                          << int(LeastSquaresResult::Aborted) << true;
        QTest::newRow("evaluation limit") << 20 << start << 0 << 0 << false << -inf << inf << false << 25
                                          << int(LeastSquaresResult::EvaluationLimit) << true;
        QTest::newRow("fewer points than parameters") << 2 << start << 0 << 0 << false << -inf << inf << false << 10000
                                                      << int(LeastSquaresResult::TooFewPoints) << false;
        QTest::newRow("not finite at the start") << 20 << std::vector<double>{1.0, 0.5, 0.0} << 0 << 0 << false << 1.0
                                                 << inf << true << 10000 << int(LeastSquaresResult::Failed) << false;
        QTest::newRow("error at the start") << 20 << start << 0 << 0 << false << 1.0 << inf << false << 10000
                                            << int(LeastSquaresResult::Failed) << false;
        // The first trial point (after the start, its Jacobian and the acceleration's point)
        // cannot be evaluated: the step is rejected, a shorter one taken.
        QTest::newRow("a trial point that fails") << 20 << start << 9 << 10 << false << -inf << inf << false << 10000
                                               << kAtMinimum << true;
        // The Jacobian is taken on the side of the start that can be evaluated.
        QTest::newRow("start at the edge of the domain, error") << 20 << start << 0 << 0 << false << 0.5 << inf << false
                                                                << 10000 << kAtMinimum << true;
        QTest::newRow("start at the edge of the domain, NaN") << 20 << start << 0 << 0 << false << 0.5 << inf << true
                                                              << 10000 << kAtMinimum << true;
        // With a = 0, b changes no residual: the stage moves a, and b after it.
        QTest::newRow("flat direction at the start") << 20 << std::vector<double>{0.0, 0.5, 0.0} << 0 << 0 << false << -inf
                                                     << inf << false << 10000 << kAtMinimum << true;
    }

    void endings()
    {
        QFETCH(int, points);
        QFETCH(std::vector<double>, start);
        QFETCH(int, failAt);
        QFETCH(int, failUntil);
        QFETCH(bool, aborts);
        QFETCH(double, domainLow);
        QFETCH(double, domainHigh);
        QFETCH(bool, nanOutside);
        QFETCH(int, limit);
        QFETCH(int, ending);
        QFETCH(bool, lower);

        Decay decay(points);
        decay.failAt = failAt;
        decay.failUntil = failUntil;
        decay.failure = aborts ? LeastSquaresProblem::Aborted : LeastSquaresProblem::Failed;
        decay.domainLow = domainLow;
        decay.domainHigh = domainHigh;
        decay.nanOutside = nanOutside;
        LeastSquaresOptions options;
        options.evaluationLimit = limit;
        const LeastSquaresResult result = minimizeLeastSquares(decay, start, options);
        if (ending == kAtMinimum) {
            // Converged, or no step lowered a sum already at rounding.
            QVERIFY2(result.ending == LeastSquaresResult::Converged
                         || (result.ending == LeastSquaresResult::NoProgress && result.sumOfSquares < 1e-20),
                     qPrintable(QString::number(result.ending)));
            ending = LeastSquaresResult::Converged;
        } else {
            QCOMPARE(int(result.ending), ending);
        }
        QVERIFY(result.evaluations <= limit);
        QCOMPARE(result.parameters.size(), start.size());
        decay.failAt = 0;
        if (lower) {
            QVERIFY(result.sumOfSquares < decay.sum(start) || std::isnan(decay.sum(start)));
            // The best point is the one whose sum is reported.
            QCOMPARE(decay.sum(result.parameters), result.sumOfSquares);
        } else {
            QCOMPARE(result.parameters, start);
        }
        if (ending == LeastSquaresResult::Converged)
            QVERIFY2(atMinimum(result.parameters), qPrintable(QStringLiteral("%1 %2 %3")
                                                                  .arg(result.parameters[0], 0, 'g', 12)
                                                                  .arg(result.parameters[1], 0, 'g', 12)
                                                                  .arg(result.parameters[2], 0, 'g', 12)));
    }

    // Forward differences first, central ones for the last steps: the same minimum, every
    // evaluation counted once.
    void coarseFirst_data()
    {
        QTest::addColumn<bool>("coarseFirst");
        QTest::newRow("central differences") << false;
        QTest::newRow("forward differences first") << true;
    }

    void coarseFirst()
    {
        QFETCH(bool, coarseFirst);
        Decay decay;
        LeastSquaresOptions options;
        options.coarseFirst = coarseFirst;
        const LeastSquaresResult result = minimizeLeastSquares(decay, {1.0, 0.5, 0.0}, options);
        QCOMPARE(int(result.ending), int(LeastSquaresResult::Converged));
        QCOMPARE(result.evaluations, decay.calls);
        QVERIFY(std::fabs(result.parameters[0] - 3.0) < 1e-9);
        QVERIFY(std::fabs(result.parameters[1] - 2.0) < 1e-9);
        QVERIFY(std::fabs(result.parameters[2] - 1.0) < 1e-9);
    }

    // Near the floor of the sum the trial steps shrink below rounding and land where the
    // last one did: those residuals are at hand, not evaluated again.
    void noPointEvaluatedTwiceInARow_data()
    {
        QTest::addColumn<std::vector<double>>("start");
        QTest::newRow("far") << std::vector<double>{1.0, 0.5, 0.0};
        QTest::newRow("at the minimum") << std::vector<double>{3.0, 2.0, 1.0};
        QTest::newRow("a rounding away") << std::vector<double>{3.0 + 4e-16, 2.0, 1.0 - 2e-16};
    }

    void noPointEvaluatedTwiceInARow()
    {
        QFETCH(std::vector<double>, start);
        Decay decay;
        const LeastSquaresResult result = minimizeLeastSquares(decay, start);
        QCOMPARE(decay.repeats, 0);
        QCOMPARE(result.evaluations, decay.calls);
    }

    void flatDirection_data()
    {
        QTest::addColumn<bool>("unusedParameter");
        QTest::addColumn<bool>("flat");
        QTest::newRow("every parameter counts") << false << false;
        QTest::newRow("one parameter unused") << true << true;
    }

    // The polish of a point at the minimum: converged unless a parameter leaves the
    // residuals unchanged; the point stays.
    void flatDirection()
    {
        QFETCH(bool, unusedParameter);
        QFETCH(bool, flat);
        Decay decay;
        Criterion criterion;
        criterion.problem = &decay;
        std::vector<double> best{3.0, 2.0, 1.0};
        if (unusedParameter)
            best.push_back(7.0); // the model reads the first three only
        const auto restart = [](std::vector<double>&, double&) { return 0; };
        FitPolish polish(criterion, restart, best, &decay);
        double value = 0.0;
        const FitPolishResult outcome = polishFit(polish, best, value, 0);
        QCOMPARE(outcome.converged, !flat);
        QCOMPARE(outcome.reason.isEmpty(), !flat);
        QCOMPARE(value, 0.0);
        QCOMPARE(best[1], 2.0);
    }

    // The abort key during the stage ends the polish at once: no restart, the best point
    // so far kept.
    void abortKeyDuringPolish()
    {
        Decay decay;
        decay.failAt = 15;
        decay.failure = LeastSquaresProblem::Aborted;
        Criterion criterion;
        criterion.problem = &decay;
        int restarts = 0;
        const auto restart = [&](std::vector<double>&, double&) { ++restarts; return 0; };
        std::vector<double> best{1.0, 0.5, 0.0};
        FitPolish polish(criterion, restart, {2.0, 1.0, 0.5}, &decay);
        int error = 0;
        double value = criterion.functionToMinimize(best.data(), &error);
        const double before = value;
        const FitPolishResult outcome = polishFit(polish, best, value, 0);
        QVERIFY(outcome.aborted);
        QVERIFY(!outcome.converged);
        QCOMPARE(restarts, 0);
        QVERIFY(value <= before);
        QCOMPARE(criterion.functionToMinimize(best.data(), &error), value);
    }

    // The stage runs from the simplex's best point and from the first start; the lower end
    // wins and judges the fit.
    void polishFromBothStarts_data()
    {
        QTest::addColumn<bool>("wave"); // else the decay
        QTest::addColumn<std::vector<double>>("best");
        QTest::addColumn<std::vector<double>>("firstStart");

        QTest::newRow("the simplex left the basin") << true << std::vector<double>{0.4, 2.2}
                                                    << std::vector<double>{1.0, 0.87};
        QTest::newRow("flat direction at the best point") << false << std::vector<double>{0.0, 0.5, 0.0}
                                                          << std::vector<double>{1.0, -1.0, 0.0};
        QTest::newRow("first start cannot be evaluated") << false << std::vector<double>{1.0, 0.5, 0.0}
                                                         << std::vector<double>{1.0, -1.0, 0.0};
    }

    void polishFromBothStarts()
    {
        QFETCH(bool, wave);
        QFETCH(std::vector<double>, best);
        QFETCH(std::vector<double>, firstStart);
        Wave waves;
        Decay decay;
        decay.domainLow = 0.0; // b < 0 cannot be evaluated
        Criterion criterion;
        criterion.problem = wave ? static_cast<LeastSquaresProblem*>(&waves) : &decay;
        const auto restart = [](std::vector<double>&, double&) { return 0; };
        FitPolish polish(criterion, restart, firstStart, criterion.problem);
        int error = 0;
        double value = criterion.functionToMinimize(best.data(), &error);
        const FitPolishResult outcome = polishFit(polish, best, value, 0);
        QVERIFY2(outcome.converged, qPrintable(outcome.reason));
        QVERIFY(value < 1e-20);
        if (wave) {
            QVERIFY(std::fabs(best[0] - 2.0) < 1e-9 && std::fabs(best[1] - 0.9) < 1e-9);
        } else {
            QVERIFY(atMinimum(best));
        }
    }

    // Without residuals (a likelihood) only the restarts run: while they lower the
    // criterion, up to the bound, and the fit is converged only when the last one did not.
    void restartsAlone_data()
    {
        QTest::addColumn<int>("lowering"); // restarts that lower the criterion
        QTest::addColumn<int>("restarts"); // run
        QTest::addColumn<bool>("converged");
        QTest::newRow("first restart finds nothing lower") << 0 << 1 << true;
        QTest::newRow("two lower, the third not") << 2 << 3 << true;
        QTest::newRow("every restart lowers") << 99 << 5 << false;
    }

    void restartsAlone()
    {
        QFETCH(int, lowering);
        QFETCH(int, restarts);
        QFETCH(bool, converged);
        SimplexFunction function;
        int run = 0;
        const auto restart = [&](std::vector<double>& point, double& value) {
            if (run++ < lowering) {
                point[0] += 1.0;
                value -= 1.0;
            }
            return 0;
        };
        FitPolish polish(function, restart, {0.0}, nullptr);
        std::vector<double> best{0.0};
        double value = 100.0;
        const FitPolishResult outcome = polishFit(polish, best, value, 0);
        QCOMPARE(run, restarts);
        QCOMPARE(outcome.converged, converged);
        QCOMPARE(value, 100.0 - std::min(lowering, 5));
        QCOMPARE(best[0], double(std::min(lowering, 5)));
    }
};

QTEST_APPLESS_MAIN(LeastSquaresTest)
#include "tst_leastsquares.moc"
