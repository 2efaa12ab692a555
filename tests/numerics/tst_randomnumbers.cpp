/*
 * Checks the random number routines against known sequence values, sample moments and edge inputs.
 * The drawing tests keep the generator state in a local variable and pass its address, and the
 * routines advance it in place. Those tests start from fixed states, so their outcome does not
 * hang on a fresh seed. Functions ending in _data fill a table, and Qt Test runs the function of
 * the same base name once per row.
 */
#include "numerics/RandomNumbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestRandomNumbers : public QObject
{
    Q_OBJECT

private slots:
    void minimalStandardSequence();
    void checkValueAfterTenThousandSteps();
    void degenerateStatesRecover_data();
    void degenerateStatesRecover();
    void gaussianMoments();
    void binomialMeans_data();
    void binomialMeans();
    void binomialEdgeCases_data();
    void binomialEdgeCases();
    void seedIsAValidState();
};

void TestRandomNumbers::minimalStandardSequence()
{
    // A step multiplies the state by 16807 modulo 2147483647 and returns the new state divided by
    // the modulus. From 1 this gives 16807, then 16807 * 16807 = 282475249, which is still below
    // the modulus.
    unsigned int state = 1;
    QCOMPARE(randomNumber(&state), 16807.0 / 2147483647.0);
    QCOMPARE(state, 16807u);
    randomNumber(&state);
    QCOMPARE(state, 282475249u);
}

void TestRandomNumbers::checkValueAfterTenThousandSteps()
{
    unsigned int state = 1;
    for (int i = 0; i < 10000; ++i) {
        const double u = randomNumber(&state);
        QVERIFY(u > 0.0 && u < 1.0);
    }
    // The well-known check value for this generator, started at 1. Unlike the two steps of
    // minimalStandardSequence, this run needs the modular reduction, so an overflowing product
    // would show up here.
    QCOMPARE(state, 1043618065u);
}

void TestRandomNumbers::degenerateStatesRecover_data()
{
    QTest::addColumn<unsigned int>("state");
    // The first three states are congruent to 0 modulo 2147483647, and a plain multiplication
    // would stay at 0 forever. The last two are congruent to 1 but lie above the range of proper
    // states.
    QTest::newRow("0") << 0u;
    QTest::newRow("modulus") << 2147483647u;
    QTest::newRow("twice the modulus") << 4294967294u;
    QTest::newRow("largest") << 4294967295u;
    QTest::newRow("above the modulus") << 2147483648u;
}

void TestRandomNumbers::degenerateStatesRecover()
{
    QFETCH(unsigned int, state);
    unsigned int s = state;
    const double u = randomNumber(&s);
    QVERIFY(u > 0.0 && u < 1.0);
    QVERIFY(s >= 1u && s <= 2147483646u);

    // A bounded loop of Gaussian draws from the same state ends with finite values.
    s = state;
    for (int i = 0; i < 1000; ++i)
        QVERIFY(std::isfinite(randomGaussian(&s)));
}

void TestRandomNumbers::gaussianMoments()
{
    constexpr int kDraws = 100000;
    unsigned int state = 12345;
    double sum = 0.0, sumOfSquares = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const double x = randomGaussian(&state);
        sum += x;
        sumOfSquares += x * x;
    }
    const double mean = sum / kDraws;
    const double variance = sumOfSquares / kDraws - mean * mean;
    // Both bounds are four standard errors for 100000 draws: about 0.0126 for the mean and 0.0179
    // for the variance.
    QVERIFY2(std::fabs(mean) < 4.0 / std::sqrt(double(kDraws)), qPrintable(QString::number(mean)));
    QVERIFY2(std::fabs(variance - 1.0) < 4.0 * std::sqrt(2.0 / kDraws),
        qPrintable(QString::number(variance)));
}

void TestRandomNumbers::binomialMeans_data()
{
    QTest::addColumn<int>("trials");
    QTest::addColumn<double>("p");
    QTest::newRow("direct, n = 10, p = 0.3") << 10 << 0.3;
    QTest::newRow("product, n = 100, p = 0.005") << 100 << 0.005;
    QTest::newRow("rejection, n = 1000, p = 0.3") << 1000 << 0.3;
    // With p above 0.5, a count of failures returned without mirroring would average 100 here
    // instead of 900, and 1 instead of 9 in the next row.
    QTest::newRow("mirrored, n = 1000, p = 0.9") << 1000 << 0.9;
    QTest::newRow("mirrored direct, n = 10, p = 0.9") << 10 << 0.9;
}

void TestRandomNumbers::binomialMeans()
{
    QFETCH(int, trials);
    QFETCH(double, p);
    constexpr int kDraws = 20000;
    unsigned int state = 987654321;
    double sum = 0.0, sumOfSquares = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const double k = randomBinomial(p, trials, &state);
        QVERIFY(k >= 0.0 && k <= trials && k == std::floor(k));
        sum += k;
        sumOfSquares += k * k;
    }
    const double expectedVariance = trials * p * (1.0 - p);
    const double mean = sum / kDraws;
    const double variance = sumOfSquares / kDraws - mean * mean;
    // For n = 1000 and p = 0.3 the variance is 210, so the mean must lie within 4 * sqrt(210 /
    // 20000), about 0.41, of 300.
    QVERIFY2(std::fabs(mean - trials * p) < 4.0 * std::sqrt(expectedVariance / kDraws),
        qPrintable(QString::number(mean)));
    // The variance within a generous 10 %, which a wrong branch misses by far.
    QVERIFY2(std::fabs(variance - expectedVariance) < 0.1 * expectedVariance,
        qPrintable(QString::number(variance)));
}

void TestRandomNumbers::binomialEdgeCases_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("trials");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("draws");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int n : { 10, 100, 1000 }) {
        // A p outside 0 to 1 must act like the nearer bound, while NaN must give 0 without
        // touching the state.
        QTest::addRow("p = 0, n = %d", n) << 0.0 << n << 0.0 << true;
        QTest::addRow("p = 1, n = %d", n) << 1.0 << n << double(n) << true;
        QTest::addRow("p = -0.5, n = %d", n) << -0.5 << n << 0.0 << true;
        QTest::addRow("p = 1.5, n = %d", n) << 1.5 << n << double(n) << true;
        QTest::addRow("p = NaN, n = %d", n) << nan << n << 0.0 << false;
    }
    QTest::newRow("no trials") << 0.5 << 0 << 0.0 << false;
    QTest::newRow("negative trials") << 0.9 << -5 << 0.0 << false;
}

void TestRandomNumbers::binomialEdgeCases()
{
    QFETCH(double, p);
    QFETCH(int, trials);
    QFETCH(double, expected);
    QFETCH(bool, draws);
    unsigned int state = 42;
    QCOMPARE(randomBinomial(p, trials, &state), expected);
    // The state is compared just for rows that must return before drawing; the other rows leave it
    // unchecked.
    if (!draws)
        QCOMPARE(state, 42u);
}

void TestRandomNumbers::seedIsAValidState()
{
    for (int i = 0; i < 100; ++i) {
        const unsigned int seed = randomNumberSeed();
        // Both 0 and the modulus 2147483647 are excluded, since neither is a proper state.
        QVERIFY(seed >= 1u && seed <= 2147483646u);
    }
}

QTEST_GUILESS_MAIN(TestRandomNumbers)
#include "tst_randomnumbers.moc"
