/*
 * Checks gamma and beta function code against the standard library, closed forms and worked
 * values. Qt Test runs the slots in turn: one ending in _data only fills a table, and its namesake
 * then runs once per row, fetching the columns by name. Bounds are relative where results span
 * many magnitudes and absolute where they lie between 0 and 1.
 */
#include "numerics/SpecialFunctions.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <numbers>

class TestSpecialFunctions : public QObject
{
    Q_OBJECT

private slots:
    void gammlnMatchesLogGamma();
    void incompleteGammaMatchesClosedForms_data();
    void incompleteGammaMatchesClosedForms();
    void betaiKnownValues_data();
    void betaiKnownValues();
    void betaiMatchesClosedForms();
    void nonFiniteArgumentsEnd();
};

void TestSpecialFunctions::gammlnMatchesLogGamma()
{
    QVERIFY(std::fabs(gammln(5.0) - std::log(24.0)) < 1e-10);
    // The step is geometric, so points crowd near 0, where log-gamma changes fastest. The bound is
    // absolute while |lgamma| is below 1: lgamma is 0 at x = 1 and x = 2, where a purely relative
    // bound would allow no error.
    for (double x = 0.05; x < 200.0; x *= 1.13)
        QVERIFY2(
            std::fabs(gammln(x) - std::lgamma(x)) < 1e-9 * std::max(1.0, std::fabs(std::lgamma(x))),
            qPrintable(QString::number(x)));
}

void TestSpecialFunctions::incompleteGammaMatchesClosedForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<double>("x");
    // 0: P(1, x) = 1 - e^-x; 1: P(1/2, x) = erf(sqrt x); 2: Q(1, x) = e^-x for x > 2.
    for (double x : { 0.01, 0.3, 1.0, 1.9 })
        QTest::addRow("P(1, %g)", x) << 0 << x;
    for (double x : { 0.01, 0.3, 1.0, 1.4 })
        QTest::addRow("P(0.5, %g)", x) << 1 << x;
    // These x lie above a + 1 = 2, where the continued fraction converges quickly; the series rows
    // above stay below a + 1.
    for (double x : { 2.5, 4.0, 10.0, 40.0 })
        QTest::addRow("Q(1, %g)", x) << 2 << x;
}

void TestSpecialFunctions::incompleteGammaMatchesClosedForms()
{
    QFETCH(int, form);
    QFETCH(double, x);
    double value = 0.0, expected = 0.0;
    switch (form) {
    case 0:
        value = gammaSeries(1.0, x);
        expected = -std::expm1(-x);
        break;
    case 1:
        value = gammaSeries(0.5, x);
        expected = std::erf(std::sqrt(x));
        break;
    default:
        value = gammaContinuedFraction(1.0, x);
        expected = std::exp(-x);
        break;
    }
    // The bound must be relative: Q(1, 40) is about 4e-18, so an absolute 3e-7 would accept 0. A
    // NaN value fails, as its comparison is false.
    QVERIFY2(std::fabs(value - expected) <= 3e-7 * expected,
        qPrintable(QString("%1 against %2").arg(value, 0, 'g', 12).arg(expected, 0, 'g', 12)));
}

void TestSpecialFunctions::betaiKnownValues_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // For a = 2, b = 3 the integral is 6x² - 8x³ + 3x⁴: 0.96 - 0.512 + 0.0768 = 0.5248.
    QTest::newRow("I_0.4(2, 3)") << 2.0 << 3.0 << 0.4 << 0.5248;
    QTest::newRow("I_0.3(1, 1)") << 1.0 << 1.0 << 0.3 << 0.3;
    QTest::newRow("above 1") << 2.0 << 3.0 << 1.5 << 0.0;
    QTest::newRow("below 0") << 2.0 << 3.0 << -0.1 << 0.0;
    QTest::newRow("at 0") << 2.0 << 3.0 << 0.0 << 0.0;
    QTest::newRow("at 1") << 2.0 << 3.0 << 1.0 << 1.0;
}

void TestSpecialFunctions::betaiKnownValues()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, x);
    QFETCH(double, expected);
    QVERIFY2(std::fabs(betai(a, b, x) - expected) < 1e-6,
        qPrintable(QString::number(betai(a, b, x), 'g', 12)));
}

void TestSpecialFunctions::betaiMatchesClosedForms()
{
    for (double x = 0.01; x < 1.0; x += 0.01) {
        for (double a : { 0.5, 2.0, 3.7 })
            QVERIFY2(std::fabs(betai(a, 1.0, x) - std::pow(x, a)) < 1e-6,
                qPrintable(QString("a %1, x %2").arg(a).arg(x)));
        // The arcsine law: x = 0.25 gives asin(0.5) = pi/6, hence 1/3.
        const double arcsine = 2.0 / std::numbers::pi * std::asin(std::sqrt(x));
        QVERIFY2(std::fabs(betai(0.5, 0.5, x) - arcsine) < 1e-6, qPrintable(QString::number(x)));
    }
}

// The final check uses Q(3, x) = e^-x (1 + x + x²/2), which is 5e^-2 at x = 2.
void TestSpecialFunctions::nonFiniteArgumentsEnd()
{
    // Each iteration is bounded: these return (any value) instead of hanging.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : { nan, inf, -inf }) {
        gammln(v);
        gammaSeries(v, 1.0);
        gammaSeries(1.0, v);
        gammaContinuedFraction(v, 3.0);
        gammaContinuedFraction(1.0, v);
        betai(v, 1.0, 0.5);
        betai(1.0, v, 0.5);
        betai(1.0, 1.0, v);
        betacf(v, v, 0.5);
    }
    // x = a - 1 makes the first continued-fraction divisor 0.
    QVERIFY(std::fabs(gammaContinuedFraction(3.0, 2.0) - 5.0 * std::exp(-2.0)) < 1e-6);
}

// The generated main creates no GUI application, so no display is needed. The .moc include must
// follow the class, because Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestSpecialFunctions)
#include "tst_specialfunctions.moc"
