/*
 * Runs the simplex minimiser on small functions with known minima and checks its return code, the
 * point and value it hands back, and the calls it makes. A test passes the function, start point,
 * steps, result array, parameter count, evaluation limit and tolerance to the constructor, then
 * calls minimize, which writes the best value through its pointer. The expected codes are 0 for a
 * finished run, -2 for the evaluation limit, -5 for no parameters, and otherwise the code the
 * function reported. The function objects record their calls, so a result can be compared with
 * what was really evaluated.
 */
#include "numerics/Simplex.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A quadratic bowl sum w_i (x_i - c_i)^2 that records what it was asked.
class Bowl : public SimplexFunction
{
public:
    std::vector<double> weights;
    std::vector<double> centre;
    int calls = 0;
    int failOnCall = 0; // 1-based call that reports failCode; 0 never
    int failCode = -7;
    double lowestSeen = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> seen;

    double functionToMinimize(double *parameters, int *error) override
    {
        ++calls;
        const auto n = weights.size();
        // The point is copied, since the caller may reuse the array, and it is stored before the
        // failure check, so a failing call is recorded too. Such a call does not count towards
        // lowestSeen.
        seen.emplace_back(parameters, parameters + n);
        if (calls == failOnCall) {
            *error = failCode;
            return 0.0;
        }
        *error = 0;
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            sum += weights[i] * (parameters[i] - centre[i]) * (parameters[i] - centre[i]);
        lowestSeen = std::min(lowestSeen, sum);
        return sum;
    }
};

// The base test function, counting its calls.
class CountingBase : public SimplexFunction
{
public:
    int calls = 0;
    double functionToMinimize(double *parameters, int *error) override
    {
        ++calls;
        // Forwards to the base implementation, so the test measures the library's own function and
        // just adds the count.
        return SimplexFunction::functionToMinimize(parameters, error);
    }
};

} // namespace

class TestSimplex : public QObject
{
    Q_OBJECT

private slots:
    void baseFunctionEndsNearItsMinimum();
    void bowlWithUnequalScalesReachesMinimum();
    void zeroToleranceEndsByShrinksOrLimit_data();
    void zeroToleranceEndsByShrinksOrLimit();
    void parameterWithZeroStepNeverMoves();
    void unmovedBestDoesNotFinish();
    void offsetBestOfStartSimplexStillMoves();
    void functionErrorOnFirstCallLeavesResult();
    void stopsWithBestVertexSoFar_data();
    void stopsWithBestVertexSoFar();
    void undefinedValuesRankLast();
    void noParametersIsRefused();
};

void TestSimplex::baseFunctionEndsNearItsMinimum()
{
    CountingBase function;
    // The outputs start at 99, far from the expected 5 and -620, so a run that writes nothing
    // fails.
    double start = 0.0, step = 1.0, result = 99.0, best = 99.0;
    Simplex simplex(&function, &start, &step, &result, 1, 1000, 1e-6);
    QCOMPARE(simplex.minimize(&best), 0);
    QVERIFY2(std::fabs(result - 5.0) < 1e-3, qPrintable(QString::number(result)));
    QVERIFY2(std::fabs(best + 620.0) < 1e-3, qPrintable(QString::number(best)));
    // Staying below the limit of 1000 shows that the run ended by converging.
    QVERIFY(function.calls < 1000);
}

void TestSimplex::bowlWithUnequalScalesReachesMinimum()
{
    Bowl bowl;
    bowl.weights = { 1.0, 100.0, 0.01, 10.0 };
    bowl.centre = { 3.0, -2.0, 40.0, 0.5 };
    double start[4] = { 0.0, 0.0, 0.0, 0.0 };
    // The steps offset the weights: weight * step * step is 1, 1, 1 and 0.9, so the start simplex
    // sees similar curvature along each axis.
    double steps[4] = { 1.0, 0.1, 10.0, 0.3 };
    double result[4] = {};
    double best = 0.0;
    Simplex simplex(&bowl, start, steps, result, 4, 20000, 1e-7);
    const int code = simplex.minimize(&best);
    QVERIFY2(code == 0, qPrintable(QString::number(code)));
    for (int i = 0; i < 4; ++i) {
        // The allowed error is a hundredth of the parameter's step, from 0.001 for the second to
        // 0.1 for the third.
        QVERIFY2(std::fabs(result[i] - bowl.centre[i]) < 1e-3 * steps[i] * 10,
            qPrintable(QString("parameter %1: %2").arg(i).arg(result[i])));
    }
    QVERIFY(best < 1e-6);
}

void TestSimplex::zeroToleranceEndsByShrinksOrLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("code");
    // With a tolerance of 0 the run must still finish with code 0, well before the large limit.
    QTest::newRow("shrink counters") << 100000 << 0;
    QTest::newRow("evaluation limit") << 12 << -2;
    QTest::newRow("limit of 0") << 0 << -2;
    QTest::newRow("negative limit") << -5 << -2;
}

void TestSimplex::zeroToleranceEndsByShrinksOrLimit()
{
    QFETCH(int, limit);
    QFETCH(int, code);
    Bowl bowl;
    bowl.weights = { 1.0, 2.0 };
    bowl.centre = { 1.0, 1.0 };
    double start[2] = { 0.0, 0.0 }, steps[2] = { 0.5, 0.5 }, result[2] = {}, best = 0.0;
    Simplex simplex(&bowl, start, steps, result, 2, limit, 0.0);
    QCOMPARE(simplex.minimize(&best), code);
    // The start vertices, the counted steps, and at most one step past the limit.
    if (code == -2)
        QVERIFY(bowl.calls <= 3 + std::max(limit, 1) + 1);
    QCOMPARE(best, bowl.lowestSeen);
}

void TestSimplex::parameterWithZeroStepNeverMoves()
{
    Bowl bowl;
    bowl.weights = { 1.0, 1.0, 1.0 };
    bowl.centre = { 2.0, 5.0, -1.0 };
    // The second parameter starts at 0.1, away from its centre of 5, so any freedom to move would
    // pull it off. The other two must still reach their centres.
    double start[3] = { 0.0, 0.1, 0.0 };
    double steps[3] = { 1.0, 0.0, 1.0 };
    double result[3] = {};
    double best = 0.0;
    Simplex simplex(&bowl, start, steps, result, 3, 5000, 1e-8);
    QCOMPARE(simplex.minimize(&best), 0);
    // QCOMPARE on doubles accepts a relative difference of about 1e-12, which leaves room for
    // rounding.
    for (const auto &point : bowl.seen)
        QCOMPARE(point[1], 0.1);
    QCOMPARE(result[1], 0.1);
    QVERIFY(std::fabs(result[0] - 2.0) < 1e-5);
    QVERIFY(std::fabs(result[2] + 1.0) < 1e-5);
}

void TestSimplex::unmovedBestDoesNotFinish()
{
    // The start is already the minimum, so the best vertex never moves: even a
    // loose tolerance never ends the run, which runs into the limit.
    Bowl bowl;
    bowl.weights = { 1.0 };
    bowl.centre = { 0.0 };
    double start = 0.0, step = 1.0, result = 9.0, best = 9.0;
    Simplex simplex(&bowl, &start, &step, &result, 1, 50, 1.0);
    QCOMPARE(simplex.minimize(&best), -2);
    QVERIFY(bowl.calls >= 50);
    // Against 0.0 the fuzzy comparison of QCOMPARE has no slack, so the result must be exactly the
    // start point.
    QCOMPARE(result, 0.0);
    QCOMPARE(best, 0.0);
}

void TestSimplex::offsetBestOfStartSimplexStillMoves()
{
    // The vertex moved by its step is the best of the start simplex; its
    // relative change of 1 is within a loose tolerance, yet the run goes on.
    Bowl bowl;
    bowl.weights = { 1.0, 1.0 };
    bowl.centre = { 3.0, 2.0 };
    // The start vertices (0, 0), (1, 0) and (0, 1) score 13, 8 and 10, so the best is the one
    // moved along the first axis.
    double start[2] = { 0.0, 0.0 }, steps[2] = { 1.0, 1.0 }, result[2] = { 0.0, 0.0 };
    double best = 0.0;
    Simplex simplex(&bowl, start, steps, result, 2, 1000, 1.0);
    QCOMPARE(simplex.minimize(&best), 0);
    // More than three calls means that the run went past evaluating the start simplex.
    QVERIFY(bowl.calls > 3);
    QVERIFY(best < 8.0); // (1, 0) scores 8
    QVERIFY(result[0] != 1.0 || result[1] != 0.0);
}

void TestSimplex::functionErrorOnFirstCallLeavesResult()
{
    Bowl bowl;
    bowl.weights = { 1.0, 1.0 };
    bowl.centre = { 1.0, 1.0 };
    bowl.failOnCall = 1;
    // The outputs hold recognisable values, because a failure before any vertex has been scored
    // must leave them untouched.
    double start[2] = { 0.0, 0.0 }, steps[2] = { 1.0, 1.0 }, result[2] = { 42.0, 43.0 },
           best = 44.0;
    Simplex simplex(&bowl, start, steps, result, 2, 1000, 1e-6);
    QCOMPARE(simplex.minimize(&best), -7);
    QCOMPARE(bowl.calls, 1);
    QCOMPARE(result[0], 42.0);
    QCOMPARE(result[1], 43.0);
    QCOMPARE(best, 44.0);
}

void TestSimplex::stopsWithBestVertexSoFar_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("failOnCall");
    QTest::addColumn<int>("code");
    for (int limit : { 1, 2, 3, 5, 8, 13, 21, 34 })
        QTest::addRow("limit %d", limit) << limit << 0 << -2;
    // Errors begin at call 4, once the three start vertices are scored and a best vertex exists.
    // The code -4 differs from Bowl's default of -7, so the returned value must come from this
    // function.
    for (int call : { 4, 5, 9, 17, 30 })
        QTest::addRow("error on call %d", call) << 1000 << call << -4;
}

void TestSimplex::stopsWithBestVertexSoFar()
{
    QFETCH(int, limit);
    QFETCH(int, failOnCall);
    QFETCH(int, code);
    Bowl bowl;
    bowl.weights = { 1.0, 3.0 };
    bowl.centre = { 4.0, -3.0 };
    bowl.failOnCall = failOnCall;
    bowl.failCode = -4;
    double start[2] = { 0.0, 0.0 }, steps[2] = { 1.0, 1.0 }, result[2] = {}, best = 0.0;
    Simplex simplex(&bowl, start, steps, result, 2, limit, 1e-9);
    // For an error on call 4, the start vertices have scored 43, 36 and 64, so best must be 36 and
    // the result (1, 0).
    QCOMPARE(simplex.minimize(&best), code);
    // Every point better than the best is kept, so the result is the best seen.
    QCOMPARE(best, bowl.lowestSeen);
    // Evaluating the bowl again at the returned point ties result to best; a value paired with
    // another vertex's coordinates would fail.
    const double atResult
        = (result[0] - 4.0) * (result[0] - 4.0) + 3.0 * (result[1] + 3.0) * (result[1] + 3.0);
    QCOMPARE(atResult, best);
}

void TestSimplex::undefinedValuesRankLast()
{
    // Undefined (NaN) below 0: the minimiser must not be drawn there.
    class Guarded : public SimplexFunction
    {
    public:
        double functionToMinimize(double *p, int *error) override
        {
            *error = 0;
            if (p[0] < 0.0)
                return std::numeric_limits<double>::quiet_NaN();
            return (p[0] - 0.25) * (p[0] - 0.25);
        }
    } function;
    // The step of -2 puts the second start vertex at -1, inside the undefined region. NaN compares
    // false with every number, so a plain less-than test cannot rank it last.
    double start = 1.0, step = -2.0, result = 0.0, best = 0.0;
    Simplex simplex(&function, &start, &step, &result, 1, 1000, 1e-8);
    QCOMPARE(simplex.minimize(&best), 0);
    QVERIFY2(std::fabs(result - 0.25) < 1e-4, qPrintable(QString::number(result)));
    QVERIFY(std::isfinite(best));
}

void TestSimplex::noParametersIsRefused()
{
    CountingBase function;
    double start = 0.0, step = 1.0, result = 7.0, best = 8.0;
    Simplex simplex(&function, &start, &step, &result, 0, 1000, 1e-6);
    // A parameter count of 0 must be refused before the function is called, with both outputs left
    // as they were.
    QCOMPARE(simplex.minimize(&best), -5);
    QCOMPARE(function.calls, 0);
    QCOMPARE(result, 7.0);
    QCOMPARE(best, 8.0);
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below it
// is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSimplex)
#include "tst_simplex.moc"
