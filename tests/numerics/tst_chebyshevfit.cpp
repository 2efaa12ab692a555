/*
 * Checks a fit that splits evenly spaced samples into an offset, decaying exponentials and an
 * optional straight-line drift, along with four numerical helpers. The fit tests build data from
 * known terms, put any held values and their flags into the buffers, run the fit and compare the
 * parameter buffer, which then holds the results, with those terms. Time constants are counted in
 * samples. The data carries no added noise, so the tolerances can be tight, and a guard value
 * fills buffers where a test has to show that nothing was written.
 */
#include "numerics/ChebyshevFit.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// An arbitrary value that a result is very unlikely to hit, so an entry that still has it counts
// as not written.
constexpr double kGuard = -12345.678;

// Bundles the three buffers of one fit with named access to the parameter layout. Values to be
// held must be stored in flags and parameters before run, which overwrites parameters with the
// result.
struct Fit
{
    // A nonzero entry holds the parameter of the same index at the value found in parameters.
    std::vector<int> flags;
    // Entry 0 is the offset, then come three entries for each component, starting with its time
    // constant and amplitude, and the slope follows the last component. With two components the
    // slope is entry 7 of 9.
    std::vector<double> parameters;
    std::vector<double> coefficients;
    int code = 0;

    // Buffers as the callers size them: 3c + 3 entries and 100 coefficients.
    explicit Fit(int components)
        : flags(3 * components + 3, 0)
        , parameters(3 * components + 3, 0.0)
        , coefficients(100, kGuard)
    { }

    // Takes the data by value because the fit gets a writable pointer; the caller's samples stay
    // as they were. The component count must match the one given to the constructor, which sized
    // the buffers.
    int run(std::vector<double> data, int components, int drift = 0, int passes = 0)
    {
        code = ChebyshevExponentialFit(data.data(), int(data.size()), components, drift, passes,
            flags.data(), coefficients.data(), parameters.data());
        return code;
    }

    double offset() const { return parameters[0]; }
    // Components count from 0, so tau(1) reads entry 4 and amplitude(1) reads entry 5.
    double tau(int i) const { return parameters[1 + 3 * i]; }
    double amplitude(int i) const { return parameters[2 + 3 * i]; }
    // The index depends on the component count: entry 4 for one component, entry 7 for two.
    double slope(int components) const { return parameters[1 + 3 * components]; }
};

// Sample j is offset + slope * j plus the sum of amplitude * e^(-j / tau). For amplitude 10, tau
// 20 and offset 2 the data starts at 12 and has fallen to about 5.68 at j = 20.
std::vector<double> exponentials(int n, std::initializer_list<std::pair<double, double>> terms,
    double offset = 0.0, double slope = 0.0)
{
    std::vector<double> data(n);
    for (int j = 0; j < n; ++j) {
        double y = offset + slope * j;
        for (const auto &[amplitude, tau] : terms)
            y += amplitude * std::exp(-j / tau);
        data[j] = y;
    }
    return data;
}

// The tolerance is relative, so an expected value of 0 would demand an exact match. A NaN fails,
// because its comparison is false.
bool near(double value, double expected, double relative)
{
    return std::fabs(value - expected) <= relative * std::fabs(expected);
}

} // namespace

class TestChebyshevFit : public QObject
{
    Q_OBJECT

private slots:
    void recoversSingleExponentialAndOffset_data();
    void recoversSingleExponentialAndOffset();
    void heldTimeConstantStaysExact();
    void heldOffsetAndAmplitudeStay();
    void driftIsReturnedAsSlope();
    void separatesTwoComponentsSlowestFirst();
    void threeCloseComponentsWithHeldOffset();
    void pointCountDecidesAcceptance_data();
    void pointCountDecidesAcceptance();
    void dampedOscillationGivesTwoRealComponents();
    void coefficientsDescribeTheFittedCurve();
    void kToTauInvertsRealRoots();
    void atan2CoversTheCircle_data();
    void atan2CoversTheCircle();
    void polrotFindsRealAndComplexRoots();
    void simqSolvesOrLeavesZeros();
};

void TestChebyshevFit::recoversSingleExponentialAndOffset_data()
{
    QTest::addColumn<int>("passes");
    QTest::newRow("no smoothing") << 0;
    QTest::newRow("callers' smoothing") << 10;
}

void TestChebyshevFit::recoversSingleExponentialAndOffset()
{
    QFETCH(int, passes);
    Fit fit(1);
    QCOMPARE(fit.run(exponentials(200, { { 10.0, 20.0 } }, 2.0), 1, 0, passes), 0);
    QVERIFY2(near(fit.tau(0), 20.0, 1e-6), qPrintable(QString::number(fit.tau(0), 'g', 17)));
    QVERIFY2(near(fit.amplitude(0), 10.0, 1e-4), qPrintable(QString::number(fit.amplitude(0))));
    QVERIFY2(near(fit.offset(), 2.0, 1e-4), qPrintable(QString::number(fit.offset())));
    // The third entry of the component and the slope must be exactly 0 here: QCOMPARE on doubles
    // allows a relative difference, which vanishes when the expected value is 0.
    QCOMPARE(fit.parameters[3], 0.0);
    QCOMPARE(fit.slope(1), 0.0);
}

void TestChebyshevFit::heldTimeConstantStaysExact()
{
    Fit fit(1);
    // Index 1 is the time constant of the first component. With it held, only amplitude and offset
    // are left to find, hence the tighter tolerance on both.
    fit.flags[1] = 1;
    fit.parameters[1] = 20.0;
    QCOMPARE(fit.run(exponentials(200, { { 10.0, 20.0 } }, 2.0), 1, 0, 10), 0);
    QCOMPARE(fit.tau(0), 20.0);
    QVERIFY(near(fit.amplitude(0), 10.0, 1e-6));
    QVERIFY(near(fit.offset(), 2.0, 1e-6));
}

void TestChebyshevFit::heldOffsetAndAmplitudeStay()
{
    // Offset held at its true value; the amplitude of the fast component held.
    Fit fit(2);
    fit.flags[0] = 1;
    fit.parameters[0] = 1.5;
    // Results come slowest first, so the component with tau 8 is number 1 and its amplitude is
    // entry 2 + 3 * 1 = 5. A held value has to be placed by that order.
    fit.flags[5] = 1;
    fit.parameters[5] = 3.0;
    QCOMPARE(fit.run(exponentials(300, { { 4.0, 60.0 }, { 3.0, 8.0 } }, 1.5), 2, 0, 10), 0);
    QCOMPARE(fit.offset(), 1.5);
    QCOMPARE(fit.amplitude(1), 3.0);
    QVERIFY2(near(fit.tau(0), 60.0, 1e-4), qPrintable(QString::number(fit.tau(0))));
    QVERIFY2(near(fit.tau(1), 8.0, 1e-4), qPrintable(QString::number(fit.tau(1))));
    QVERIFY2(near(fit.amplitude(0), 4.0, 1e-4), qPrintable(QString::number(fit.amplitude(0))));
}

void TestChebyshevFit::driftIsReturnedAsSlope()
{
    Fit fit(1);
    QCOMPARE(fit.run(exponentials(200, { { 10.0, 20.0 } }, 2.0, 0.1), 1, 1, 10), 0);
    // The slope is per sample, as in the generator, and must not leak into the offset or the slow
    // end of the exponential, which the next three checks cover.
    QVERIFY2(near(fit.slope(1), 0.1, 1e-6), qPrintable(QString::number(fit.slope(1), 'g', 17)));
    QVERIFY(near(fit.tau(0), 20.0, 1e-5));
    QVERIFY(near(fit.amplitude(0), 10.0, 1e-5));
    QVERIFY(near(fit.offset(), 2.0, 1e-5));
}

void TestChebyshevFit::separatesTwoComponentsSlowestFirst()
{
    Fit fit(2);
    // The fast term is given first on purpose: the sum does not depend on the order of its terms,
    // so the order of the results has to come from the fit.
    QCOMPARE(fit.run(exponentials(400, { { 3.0, 5.0 }, { 7.0, 50.0 } }, -1.0), 2, 0, 10), 0);
    QVERIFY2(near(fit.tau(0), 50.0, 1e-5), qPrintable(QString::number(fit.tau(0))));
    QVERIFY2(near(fit.tau(1), 5.0, 1e-5), qPrintable(QString::number(fit.tau(1))));
    QVERIFY(near(fit.amplitude(0), 7.0, 1e-5));
    QVERIFY(near(fit.amplitude(1), 3.0, 1e-5));
    QVERIFY(near(fit.offset(), -1.0, 1e-5));
}

void TestChebyshevFit::threeCloseComponentsWithHeldOffset()
{
    // 24 noise-free points, time constants 20, 20/3 and 4: an ill-conditioned
    // case, so the tolerance is 1 %.
    std::vector<double> data(24);
    for (int j = 0; j < 24; ++j)
        data[j] = 0.0951 * std::exp(-j / 20.0) + 0.8607 * std::exp(-3.0 * j / 20.0)
            + 1.5576 * std::exp(-j / 4.0);
    Fit fit(3);
    // The held offset is 0, the value the constructor put into parameters.
    fit.flags[0] = 1;
    QCOMPARE(fit.run(data, 3, 0, 10), 0);
    QCOMPARE(fit.offset(), 0.0);
    const double expected[3] = { 20.0, 20.0 / 3.0, 4.0 };
    const double amplitudes[3] = { 0.0951, 0.8607, 1.5576 };
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(near(fit.tau(i), expected[i], 0.01), qPrintable(QString::number(fit.tau(i))));
        QVERIFY2(near(fit.amplitude(i), amplitudes[i], 0.05),
            qPrintable(QString::number(fit.amplitude(i))));
    }
}

// The small rows agree with needing more points than unknowns. One component and an offset make 3
// unknowns, so 4 points pass; drift adds a fourth and the same 4 points are refused. Two
// components make 5, so 5 points are refused too. Thirty components are refused even with 1000
// points, and a count of zero has its own code.
void TestChebyshevFit::pointCountDecidesAcceptance_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("drift");
    QTest::addColumn<int>("code");
    QTest::newRow("10 points, 3 components") << 10 << 3 << 0 << 0;
    QTest::newRow("4 points, 1 component") << 4 << 1 << 0 << 0;
    QTest::newRow("4 points, 1 component and drift") << 4 << 1 << 1 << -2;
    QTest::newRow("5 points, 2 components") << 5 << 2 << 0 << -2;
    QTest::newRow("1000 points, 30 components") << 1000 << 30 << 0 << -2;
    QTest::newRow("no points") << 0 << 1 << 0 << -1;
    QTest::newRow("no components") << 50 << 0 << 0 << -1;
}

void TestChebyshevFit::pointCountDecidesAcceptance()
{
    QFETCH(int, points);
    QFETCH(int, components);
    QFETCH(int, drift);
    QFETCH(int, code);
    // Zero counts are raised to 1 for the buffers only, so the pointers refer to real storage
    // while the call still gets the zero.
    const int size = 3 * std::max(components, 1) + 3;
    std::vector<double> data = exponentials(std::max(points, 1), { { 5.0, 3.0 } }, 1.0);
    std::vector<int> flags(size, 0);
    std::vector<double> parameters(size, kGuard);
    std::vector<double> coefficients(100, kGuard);
    QCOMPARE(ChebyshevExponentialFit(data.data(), points, components, drift, 10, flags.data(),
                 coefficients.data(), parameters.data()),
        code);
    // A refused call must leave both output buffers as they were, so that a caller's earlier
    // values survive.
    if (code < 0) {
        for (double p : parameters)
            QCOMPARE(p, kGuard);
        for (double c : coefficients)
            QCOMPARE(c, kGuard);
    } else {
        // Results fill 3c + 2 entries; the last one of the buffer is not part of them.
        for (int i = 0; i < 3 * components + 2; ++i)
            QVERIFY(std::isfinite(parameters[i]));
    }
}

void TestChebyshevFit::dampedOscillationGivesTwoRealComponents()
{
    std::vector<double> data(200);
    // A decaying cosine corresponds to a complex pair of roots, which real exponentials cannot
    // reproduce. The fit reports this with code 2 and still has to deliver usable decays.
    for (int j = 0; j < 200; ++j)
        data[j] = 1.0 + 5.0 * std::exp(-j / 40.0) * std::cos(j / 6.0);
    Fit fit(2);
    QCOMPARE(fit.run(data, 2, 0, 10), 2);
    for (int i = 0; i < 3 * 2 + 2; ++i)
        QVERIFY2(std::isfinite(fit.parameters[i]), qPrintable(QString::number(i)));
    for (int k = 0; k < 60; ++k)
        QVERIFY(std::isfinite(fit.coefficients[k]));
    // Decays, slowest first.
    QVERIFY(fit.tau(0) >= fit.tau(1));
    QVERIFY(fit.tau(1) > 0.0);
}

void TestChebyshevFit::coefficientsDescribeTheFittedCurve()
{
    // Two different fits: guard values right after 3c + 2 parameters and
    // after 60 coefficients survive, and coefficient 0 is the curve's mean.
    for (int n : { 40, 200 }) {
        Fit fit(2);
        const std::vector<double> data = exponentials(n, { { 2.0, 4.0 }, { 6.0, 30.0 } }, 0.5);
        // With two components the results end at entry 7, so entry 8 is the first one past them.
        fit.parameters[8] = kGuard;
        QCOMPARE(fit.run(data, 2, 0, 10), 0);
        QCOMPARE(fit.parameters[8], kGuard);
        for (int k = 60; k < 100; ++k)
            QCOMPARE(fit.coefficients[k], kGuard);
        double mean = 0.0;
        for (double y : data)
            mean += y;
        mean /= n;
        QVERIFY2(std::fabs(fit.coefficients[0] - mean) < 1e-6,
            qPrintable(QString::number(fit.coefficients[0] - mean)));
        // Coefficients beyond the number of points must be 0: entries 40 to 59 for 40 points. For
        // 200 points the loop does not run.
        for (int k = std::min(n, 60); k < 60; ++k)
            QCOMPARE(fit.coefficients[k], 0.0);
    }
}

void TestChebyshevFit::kToTauInvertsRealRoots()
{
    for (double tau = 0.5; tau <= 1e4; tau *= 1.37) {
        // The root belonging to tau is z = (e^(-1/tau) - 1) / 2, about -0.432 for tau 0.5. For
        // large tau the exponential is close to 1, and expm1 and log1p keep the digits that
        // subtracting and adding 1 would lose.
        const double z = 0.5 * std::expm1(-1.0 / tau);
        double computed = 0.0;
        double omega = 1.0;
        k_to_tau(z, 0.0, &computed, &omega);
        const double expected = -1.0 / std::log1p(2.0 * z);
        QVERIFY2(near(computed, expected, 1e-9),
            qPrintable(QString("tau %1 gave %2").arg(tau).arg(computed, 0, 'g', 17)));
        QVERIFY(near(computed, tau, 1e-9));
    }
    double tau = 1.0, omega = 1.0;
    // The two ends of the formula: at z = -0.5 the logarithm's argument is 0 and tau becomes 0,
    // while at z = 0 the logarithm is 0 and the infinite tau is replaced by 1e30.
    k_to_tau(-0.5, 0.0, &tau, &omega);
    QCOMPARE(tau, 0.0);
    k_to_tau(0.0, 0.0, &tau, &omega);
    QCOMPARE(tau, 1e30);
}

void TestChebyshevFit::atan2CoversTheCircle_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("angle");
    const double pi = M_PI;
    // The third and fourth quadrants count on past pi, where std::atan2 would give -0.75 pi and
    // -0.25 pi, but straight down is -pi / 2. The origin has a defined angle of 0.
    QTest::newRow("origin") << 0.0 << 0.0 << 0.0;
    QTest::newRow("positive x axis") << 0.0 << 1.0 << 0.0;
    QTest::newRow("up") << 2.0 << 0.0 << pi / 2;
    QTest::newRow("down") << -2.0 << 0.0 << -pi / 2;
    QTest::newRow("second quadrant") << 1.0 << -1.0 << 0.75 * pi;
    QTest::newRow("third quadrant") << -1.0 << -1.0 << 1.25 * pi;
    QTest::newRow("fourth quadrant") << -1.0 << 1.0 << 1.75 * pi;
}

void TestChebyshevFit::atan2CoversTheCircle()
{
    QFETCH(double, y);
    QFETCH(double, x);
    QFETCH(double, angle);
    // Doubles near 1.75 pi are about 8.9e-16 apart, so the result may be off by one step there at
    // most.
    QVERIFY(std::fabs(atan_2(y, x) - angle) < 1e-15);
}

void TestChebyshevFit::polrotFindsRealAndComplexRoots()
{
    // (z + 0.1)(z + 0.02)(z^2 + 0.1 z + 0.0125): roots -0.1, -0.02, -0.05 +- 0.1i.
    const double p[5] = { 1.0, 0.22, 0.0265, 0.0017, 0.000025 };
    double re[4], im[4];
    QCOMPARE(polrot(p, 4, re, im), 0);
    int complexCount = 0;
    bool sawFast = false, sawSlow = false;
    // The order of the roots is left open, so each is recognised by its value.
    for (int i = 0; i < 4; ++i) {
        if (im[i] != 0.0) {
            ++complexCount;
            QVERIFY(std::fabs(re[i] + 0.05) < 1e-9);
            QVERIFY(std::fabs(std::fabs(im[i]) - 0.1) < 1e-9);
        } else if (std::fabs(re[i] + 0.1) < 1e-9) {
            sawFast = true;
        } else if (std::fabs(re[i] + 0.02) < 1e-9) {
            sawSlow = true;
        }
    }
    QCOMPARE(complexCount, 2);
    QVERIFY(sawFast && sawSlow);
    // A complex pair has to sit in neighbouring entries, positive imaginary part first.
    for (int i = 0; i < 3; ++i) {
        if (im[i] > 0.0)
            QCOMPARE(im[i + 1], -im[i]);
    }
}

void TestChebyshevFit::simqSolvesOrLeavesZeros()
{
    // The matrix is stored row by row and has a 0 in its first diagonal place, so elimination
    // without exchanging rows would divide by zero. The solution is 1, 2, 1: the first row gives 0
    // + 4 + 1 = 5.
    double a[9] = { 0.0, 2.0, 1.0, 1.0, 1.0, 1.0, 4.0, 1.0, 0.0 };
    double b[3] = { 5.0, 4.0, 6.0 };
    double x[3] = { -1.0, -1.0, -1.0 };
    QCOMPARE(simq(a, b, x, 3), 0);
    QVERIFY(std::fabs(x[0] - 1.0) < 1e-12);
    QVERIFY(std::fabs(x[1] - 2.0) < 1e-12);
    QVERIFY(std::fabs(x[2] - 1.0) < 1e-12);

    // The second row is twice the first, and so is its right-hand side, so there are endless
    // solutions. This still counts as singular, and the 7s must be replaced by zeros.
    double singular[4] = { 1.0, 2.0, 2.0, 4.0 };
    double rhs[2] = { 1.0, 2.0 };
    double y[2] = { 7.0, 7.0 };
    QCOMPARE(simq(singular, rhs, y, 2), 1);
    QCOMPARE(y[0], 0.0);
    QCOMPARE(y[1], 0.0);
}

QTEST_GUILESS_MAIN(TestChebyshevFit)
#include "tst_chebyshevfit.moc"
