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
// From evaluation `failAt` on the model reports an error (or the abort key) instead.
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
        if (failAt > 0 && calls >= failAt)
            return failure;
        for (int i = 0; i < count; ++i) {
            const double x = 0.5 * i;
            out[i] = 3.0 * std::exp(-x / 2.0) + 1.0 - (p[0] * std::exp(-x / p[1]) + p[2]);
        }
        return Evaluated;
    }
    double sum(const std::vector<double>& p)
    {
        std::vector<double> r(static_cast<size_t>(count));
        residuals(p.data(), r.data());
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
    Outcome failure = Failed;
};

} // namespace

class LeastSquaresTest : public QObject
{
    Q_OBJECT

private slots:
    void endings_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("startB");  // NaN: not finite at the start
        QTest::addColumn<int>("failAt");      // 0: never
        QTest::addColumn<bool>("aborts");     // the failure is the abort key
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("lower");      // the best point is below the start
        QTest::addColumn<bool>("leaveFlat");  // leaveFlatStart

        QTest::newRow("converged") << 20 << 0.5 << 0 << false << 10000 << int(LeastSquaresResult::Converged) << true << false;
        QTest::newRow("model error midway") << 20 << 0.5 << 30 << false << 10000 << int(LeastSquaresResult::Failed)
                                            << true << false;
        QTest::newRow("abort key midway") << 20 << 0.5 << 30 << true << 10000 << int(LeastSquaresResult::Aborted)
                                          << true << false;
        QTest::newRow("evaluation limit") << 20 << 0.5 << 0 << false << 25
                                          << int(LeastSquaresResult::EvaluationLimit) << true << false;
        QTest::newRow("fewer points than parameters") << 2 << 0.5 << 0 << false << 10000
                                                      << int(LeastSquaresResult::TooFewPoints) << false << false;
        QTest::newRow("not finite at the start") << 20 << std::numeric_limits<double>::quiet_NaN() << 0 << false
                                                 << 10000 << int(LeastSquaresResult::Failed) << false << false;
        // exp(-x / b) is 0 or 1 within rounding near b = 0.001: b changes no residual.
        QTest::newRow("plateau at the start, left") << 20 << 0.001 << 0 << false << 10000
                                                    << int(LeastSquaresResult::Flat) << false << true;
    }

    void endings()
    {
        QFETCH(int, points);
        QFETCH(double, startB);
        QFETCH(int, failAt);
        QFETCH(bool, aborts);
        QFETCH(int, limit);
        QFETCH(int, ending);
        QFETCH(bool, lower);
        QFETCH(bool, leaveFlat);

        Decay decay(points);
        decay.failAt = failAt;
        decay.failure = aborts ? LeastSquaresProblem::Aborted : LeastSquaresProblem::Failed;
        const std::vector<double> start{1.0, startB, 0.0};
        LeastSquaresOptions options;
        options.evaluationLimit = limit;
        options.leaveFlatStart = leaveFlat;
        const LeastSquaresResult result = minimizeLeastSquares(decay, start, options);
        QCOMPARE(int(result.ending), ending);
        // The start's residuals are not evaluated twice: the start and one Jacobian.
        if (ending == LeastSquaresResult::Flat)
            QVERIFY(result.evaluations <= 1 + 2 * int(start.size()));
        QVERIFY(result.evaluations <= limit);
        QCOMPARE(result.parameters.size(), start.size());
        decay.failAt = 0;
        if (lower) {
            QVERIFY(result.sumOfSquares < decay.sum(start));
            // The best point is the one whose sum is reported.
            QCOMPARE(decay.sum(result.parameters), result.sumOfSquares);
        } else {
            for (size_t i = 0; i < start.size(); ++i)
                QVERIFY(result.parameters[i] == start[i] || (std::isnan(result.parameters[i]) && std::isnan(start[i])));
        }
        if (ending == LeastSquaresResult::Converged) {
            QVERIFY(std::fabs(result.parameters[0] - 3.0) < 1e-9);
            QVERIFY(std::fabs(result.parameters[1] - 2.0) < 1e-9);
            QVERIFY(std::fabs(result.parameters[2] - 1.0) < 1e-9);
        }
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
        struct Criterion : SimplexFunction {
            Decay* problem = nullptr;
            double functionToMinimize(double* p, int* error) override
            {
                *error = 0;
                return problem->sum(std::vector<double>(p, p + 3)) / problem->count;
            }
        } criterion;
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
        struct Criterion : SimplexFunction {
            Decay* problem = nullptr;
            double functionToMinimize(double* p, int* error) override
            {
                *error = 0;
                const int failAt = problem->failAt;
                problem->failAt = 0;
                const double value = problem->sum(std::vector<double>(p, p + 3)) / problem->count;
                problem->failAt = failAt;
                return value;
            }
        } criterion;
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
