/*
 * Checks in-place complex transforms with a positive exponent and no scaling, their strided and
 * multidimensional forms, and power spectra of real data. Expected values come from direct sums,
 * from one-dimensional transforms applied line by line, or from a new engine where the question is
 * whether kept plans change a result. An engine carries plans and a buffer from call to call, so
 * several tests repeat or mix calls on one object. The event hook is set outside the engines, so a
 * test that replaces it has to put the previous one back.
 */
#include "numerics/FFT_Engine.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

using LongComplex = std::complex<long double>;

// X[k] = sum x[j] e^(sign 2 pi i j k / n) in long double, for the given bins.
std::vector<LongComplex> naiveDft(const std::vector<double> &re, const std::vector<double> &im,
    int sign, const std::vector<int> &bins)
{
    const int n = int(re.size());
    std::vector<LongComplex> roots(n);
    // Each root is computed from its own angle and not by repeated multiplication, so rounding
    // errors do not build up along the table.
    for (int m = 0; m < n; ++m) {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * m / n;
        roots[m] = LongComplex(std::cos(angle), sign * std::sin(angle));
    }
    std::vector<LongComplex> out;
    for (int k : bins) {
        LongComplex sum = 0;
        long long index = 0;
        for (int j = 0; j < n; ++j) {
            sum += LongComplex(re[j], im[j]) * roots[index];
            // The index is j * k modulo n, kept by addition. One subtraction is enough because
            // both index and k are below n, which the bins passed in must respect. For n = 8 and k
            // = 3 it runs 0, 3, 6, 1, 4, 7, 2, 5.
            index += k;
            if (index >= n)
                index -= n;
        }
        out.push_back(sum);
    }
    return out;
}

// Transforms every line of n values spaced `stride` apart, in blocks of
// n * stride, one at a time: short lines by the direct sum, long ones through
// FFT (sign -1 by conjugating in and out).
void transformLines(std::vector<double> &re, std::vector<double> &im, int n, std::ptrdiff_t stride,
    int sign)
{
    // This engine is separate from the one under test, so building the expected values does not
    // add to or replace the plans whose reuse is being checked.
    FFT_Engine engine;
    std::vector<double> lineRe(n), lineIm(n);
    std::vector<double> rootRe(n), rootIm(n);
    for (int m = 0; m < n; ++m) {
        rootRe[m] = std::cos(2.0 * std::numbers::pi * m / n);
        rootIm[m] = sign * std::sin(2.0 * std::numbers::pi * m / n);
    }
    const auto total = std::ptrdiff_t(re.size());
    // The outer loop goes from block to block, the inner one over the lines that start in it. With
    // n = 4 and stride 3 a block has 12 values, and its second line is made of entries 1, 4, 7 and
    // 10.
    for (std::ptrdiff_t outer = 0; outer < total; outer += n * stride) {
        for (std::ptrdiff_t inner = 0; inner < stride; ++inner) {
            const std::ptrdiff_t first = outer + inner;
            for (int j = 0; j < n; ++j) {
                lineRe[j] = re[first + j * stride];
                lineIm[j] = im[first + j * stride];
            }
            if (n <= 16) {
                for (int k = 0; k < n; ++k) {
                    double sumRe = 0.0, sumIm = 0.0;
                    for (int j = 0; j < n; ++j) {
                        // Products beyond n wrap around, since the roots repeat with period n.
                        // This keeps the sum independent of the engine for lengths up to 16.
                        const int m = (j * k) % n;
                        sumRe += lineRe[j] * rootRe[m] - lineIm[j] * rootIm[m];
                        sumIm += lineRe[j] * rootIm[m] + lineIm[j] * rootRe[m];
                    }
                    // The sums read the copied line, so results can go straight back into the
                    // array while later bins are still to be computed.
                    re[first + k * stride] = sumRe;
                    im[first + k * stride] = sumIm;
                }
                continue;
            }
            // Negating the imaginary parts before and after turns the positive exponent into the
            // negative one. For sign 1 both multiplications change nothing.
            for (double &v : lineIm)
                v *= sign;
            // A failed QCOMPARE returns from this helper only. The test function goes on with the
            // lines done so far but is already recorded as failed.
            QCOMPARE(engine.FFT(n, lineRe.data(), lineIm.data()), 0);
            for (int k = 0; k < n; ++k) {
                re[first + k * stride] = lineRe[k];
                im[first + k * stride] = sign * lineIm[k];
            }
        }
    }
}

// The root of the summed squared magnitudes, used both for Parseval's identity and to scale
// tolerances to the size of the input.
long double norm(const std::vector<double> &re, const std::vector<double> &im)
{
    long double sum = 0;
    for (std::size_t i = 0; i < re.size(); ++i)
        sum += (long double)re[i] * re[i] + (long double)im[i] * im[i];
    return std::sqrt(sum);
}

// The largest distance between two complex arrays.
double largestDifference(const std::vector<double> &re, const std::vector<double> &im,
    const std::vector<double> &re2, const std::vector<double> &im2)
{
    // The distance is taken in the complex plane, so an error in either part counts.
    double largest = 0.0;
    for (std::size_t i = 0; i < re.size(); ++i)
        largest = std::max(largest, std::hypot(re[i] - re2[i], im[i] - im2[i]));
    return largest;
}

// Values in [-1, 1) from a linear congruential sequence: cheap enough for
// millions of points in a sanitizer build.
void fillRandom(std::vector<double> &values, unsigned seed)
{
    // The seed is scrambled in unsigned arithmetic, which may wrap without harm. Equal seeds give
    // equal sequences, and the tests rely on that to rebuild the same input.
    std::uint64_t state = seed * 2654435761u + 1;
    for (double &v : values) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The shift leaves 53 bits, as many as a double holds exactly. Times 2^-52 they cover 0 up
        // to but not including 2, and subtracting 1 centres the range.
        v = double(state >> 11) * 0x1p-52 - 1.0;
    }
}

// The hook is a function without arguments, so the count has to live outside it. A test resets it
// before each call it measures.
int hookCalls = 0;
void countHookCall() { ++hookCalls; }

} // namespace

class TestFFTEngine : public QObject
{
    Q_OBJECT

private slots:
    void positiveExponentConvention();
    void lengthLimits_data();
    void lengthLimits();
    void matchesNaiveTransform_data();
    void matchesNaiveTransform();
    void largestPowerOfTwo();
    void powerSpectrumLayout_data();
    void powerSpectrumLayout();
    void powerSpectrumMatchesTransform();
    void powerSpectrumMatchesDirectSum_data();
    void powerSpectrumMatchesDirectSum();
    void eventHookAroundEachTransform_data();
    void eventHookAroundEachTransform();
    void defaultHookProcessesPendingEvents();
    void fftnDimensionsSignAndScaling();
    void fftnRefusesBadArguments();
    void everyLayoutAtEveryLength_data();
    void everyLayoutAtEveryLength();
    void nonFiniteValuesSpread();
    void plansFollowLayoutAndAlignment();
    void repeatedLengthAfterOtherCalls();
    void enginesPlanInParallelThreads();
};

void TestFFTEngine::positiveExponentConvention()
{
    FFT_Engine engine;
    double re[4] = { 1, 0, 0, 0 }, im[4] = {};
    QCOMPARE(engine.FFT(4, re, im), 0);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(re[k], 1.0);
        // Adding 1 to both sides makes the comparison absolute: QCOMPARE is relative, and against
        // plain 0 it would reject the smallest rounding error.
        QCOMPARE(im[k] + 1.0, 1.0);
    }
    // An impulse at position 1 shows the sign of the exponent. The values are 1, i, -1, -i for the
    // positive sign; the negative one would swap i and -i.
    double re2[4] = { 0, 1, 0, 0 }, im2[4] = {};
    QCOMPARE(engine.FFT(4, re2, im2), 0);
    const double expectedRe[4] = { 1, 0, -1, 0 }, expectedIm[4] = { 0, 1, 0, -1 };
    for (int k = 0; k < 4; ++k) {
        QVERIFY(std::fabs(re2[k] - expectedRe[k]) < 1e-15);
        QVERIFY(std::fabs(im2[k] - expectedIm[k]) < 1e-15);
    }
}

void TestFFTEngine::lengthLimits_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("code");
    QTest::newRow("1 is unchanged") << 1 << 0;
    QTest::newRow("0") << 0 << -1;
    QTest::newRow("negative") << -8 << -1;
}

void TestFFTEngine::lengthLimits()
{
    QFETCH(int, n);
    QFETCH(int, code);
    // Lengths 0 and -8 still get one element, so that there is something to compare after a
    // refusal.
    const std::size_t size = std::max(n, 1);
    std::vector<double> re(size, 1.5), im(size, -2.5);
    const auto untouched = [&] {
        for (std::size_t i = 0; i < size; ++i) {
            if (re[i] != 1.5 || im[i] != -2.5)
                return false;
        }
        return true;
    };
    FFT_Engine engine;
    QCOMPARE(engine.FFT(n, re.data(), im.data()), code);
    QVERIFY(untouched());
    int count = n;
    QCOMPARE(engine.PowerSpectrum(count, re.data(), false), code);
    // PowerSpectrum uses count for input and output. One value without DC leaves no bins, so it
    // becomes 0, while a refusal must leave it alone.
    QCOMPARE(count, code == 0 ? 0 : n);
    // The values are checked only after a refusal, as a successful call may use the array for its
    // result.
    QVERIFY(code == 0 || untouched());
}

void TestFFTEngine::matchesNaiveTransform_data()
{
    QTest::addColumn<int>("n");
    // Every short length is covered, then longer ones of different make-up: the primes 97 and
    // 1009, powers of two, and 15015 with its five odd prime factors.
    for (int n = 2; n <= 64; ++n)
        QTest::addRow("%d", n) << n;
    for (int n : { 97, 1000, 1009, 1024, 4096, 15015 })
        QTest::addRow("%d", n) << n;
}

void TestFFTEngine::matchesNaiveTransform()
{
    QFETCH(int, n);
    // Seeding with the length makes each row repeatable.
    std::mt19937 generator(n);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> re(n), im(n);
    long double inputPower = 0;
    for (int j = 0; j < n; ++j) {
        re[j] = uniform(generator);
        im[j] = uniform(generator);
        inputPower += (long double)re[j] * re[j] + (long double)im[j] * im[j];
    }
    // Every bin for short lengths, a spread of bins (both ends included) for long ones.
    std::vector<int> bins;
    // The direct sum costs n steps per bin, so 15015 is checked at every 37th bin only. The last
    // bin is added in any case, and for step 1 it is merely checked twice.
    const int step = n > 5000 ? 37 : 1;
    for (int k = 0; k < n; k += step)
        bins.push_back(k);
    bins.push_back(n - 1);
    const std::vector<LongComplex> expected = naiveDft(re, im, 1, bins);
    long double largest = 0;
    for (const auto &x : expected)
        largest = std::max(largest, std::abs(x));

    // Three calls on the same arrays: the kept plan and buffer give the same
    // values to the last bit.
    FFT_Engine engine;
    const std::vector<double> inputRe = re, inputIm = im;
    std::vector<double> firstRe, firstIm;
    for (int call = 0; call < 3; ++call) {
        // The transform works in place, so the input has to be restored before each call.
        re = inputRe;
        im = inputIm;
        QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
        if (call == 0) {
            firstRe = re;
            firstIm = im;
        }
        QVERIFY(re == firstRe && im == firstIm);
        for (std::size_t b = 0; b < bins.size(); ++b) {
            const int k = bins[b];
            const long double error = std::abs(LongComplex(re[k], im[k]) - expected[b]);
            // The error is measured against the largest bin, because rounding in a small bin comes
            // from the whole sum and not from its own size.
            QVERIFY2(error <= 1e-9L * largest,
                qPrintable(QString("call %1, bin %2 off by %3").arg(call).arg(k).arg(double(error))));
        }
        long double outputPower = 0;
        for (int k = 0; k < n; ++k)
            outputPower += (long double)re[k] * re[k] + (long double)im[k] * im[k];
        // Without scaling the output power is n times the input power. This covers the bins that
        // the spread leaves out.
        QVERIFY(std::fabs(double(outputPower / (n * inputPower) - 1)) < 1e-12);
    }
}

void TestFFTEngine::largestPowerOfTwo()
{
    const int n = 1 << 22;
    std::vector<double> re(n, 0.0), im(n, 0.0);
    re[3] = 1.0;
    FFT_Engine engine;
    QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
    // An impulse at 3 gives e^(2 pi i 3 k / n).
    for (int k = 0; k < n; k += 4099) {
        const double angle = 2.0 * std::numbers::pi * 3.0 * k / n;
        QVERIFY(std::fabs(re[k] - std::cos(angle)) < 1e-12);
        QVERIFY(std::fabs(im[k] - std::sin(angle)) < 1e-12);
    }
    // e^(-2 pi i 5 j / n) is a pure tone in bin 5 of height n.
    for (int j = 0; j < n; ++j) {
        // The negative sign cancels the positive exponent of the transform in bin 5, where all n
        // terms add up to n. In the other bins they cancel each other.
        const double angle = -2.0 * std::numbers::pi * (5.0 * j / n);
        re[j] = std::cos(angle);
        im[j] = std::sin(angle);
    }
    QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
    QVERIFY(std::fabs(re[5] - n) < 1e-6 * n);
    double leak = 0.0;
    // Here every bin is examined, since a fault in one part of a long transform could miss a
    // sparse sample.
    for (int k = 0; k < n; ++k) {
        if (k != 5)
            leak = std::max(leak, std::hypot(re[k], im[k]));
    }
    QVERIFY2(leak < 1e-7 * n, qPrintable(QString::number(leak)));
}

void TestFFTEngine::powerSpectrumLayout_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("includeDC");
    QTest::addColumn<QList<double>>("expected");
    // Bins run from 0 to n / 2, so 8 values give 5 with DC and 7 values give 4. For constant 1s
    // only X[0] is nonzero, with power 8 * 8 = 64 or 7 * 7 = 49; powers are not divided by n.
    QTest::newRow("eight 1s with DC") << 8 << true << QList<double> { 64, 0, 0, 0, 0 };
    QTest::newRow("eight 1s without DC") << 8 << false << QList<double> { 0, 0, 0, 0 };
    QTest::newRow("seven 1s with DC") << 7 << true << QList<double> { 49, 0, 0, 0 };
    QTest::newRow("seven 1s without DC") << 7 << false << QList<double> { 0, 0, 0 };
    QTest::newRow("one value with DC") << 1 << true << QList<double> { 1 };
    QTest::newRow("one value without DC") << 1 << false << QList<double> {};
}

void TestFFTEngine::powerSpectrumLayout()
{
    QFETCH(int, n);
    QFETCH(bool, includeDC);
    QFETCH(QList<double>, expected);
    std::vector<double> values(n, 1.0);
    FFT_Engine engine;
    int count = n;
    QCOMPARE(engine.PowerSpectrum(count, values.data(), includeDC), 0);
    QCOMPARE(count, int(expected.size()));
    for (int k = 0; k < count; ++k)
        QVERIFY2(std::fabs(values[k] - expected[k]) < 1e-12, qPrintable(QString::number(k)));
}

void TestFFTEngine::powerSpectrumMatchesTransform()
{
    // An even and an odd length, because only the even one has a middle bin: 5 for n = 10, while n
    // = 15 ends at bin 7.
    for (int n : { 10, 15 }) {
        std::vector<double> values(n), re(n), im(n, 0.0);
        for (int j = 0; j < n; ++j)
            values[j] = re[j] = std::sin(0.7 * j) + 0.1 * j;
        FFT_Engine engine;
        QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
        int count = n;
        QCOMPARE(engine.PowerSpectrum(count, values.data(), false), 0);
        QCOMPARE(count, n / 2);
        for (int k = 1; k <= count; ++k) {
            // The middle bin of real data has no imaginary part apart from rounding, so its power
            // is the squared real part. Bins are not doubled to stand for their mirror images.
            const double power = (k == n - k) ? re[k] * re[k] : re[k] * re[k] + im[k] * im[k];
            QVERIFY(std::fabs(values[k - 1] - power) < 1e-9 * (1.0 + power));
        }
    }
}

void TestFFTEngine::powerSpectrumMatchesDirectSum_data()
{
    QTest::addColumn<int>("n");
    for (int n = 2; n <= 18; ++n)
        QTest::addRow("%d", n) << n;
}

// Every bin of every short length, where the engine does not call FFTW, and
// the first lengths past them.
void TestFFTEngine::powerSpectrumMatchesDirectSum()
{
    QFETCH(int, n);
    std::vector<double> values(n);
    fillRandom(values, 11 * n);
    const std::vector<double> zeros(n, 0.0);
    // Holds the bins 0 to n / 2 in order, so the position in expected is also the bin number.
    std::vector<int> bins(n / 2 + 1);
    std::iota(bins.begin(), bins.end(), 0);
    const std::vector<LongComplex> expected = naiveDft(values, zeros, 1, bins);
    long double inputPower = 0;
    for (double v : values)
        inputPower += (long double)v * v;
    FFT_Engine engine;
    for (bool includeDC : { true, false }) {
        std::vector<double> got = values;
        int count = n;
        QCOMPARE(engine.PowerSpectrum(count, got.data(), includeDC), 0);
        QCOMPARE(count, n / 2 + (includeDC ? 1 : 0));
        for (int i = 0; i < count; ++i) {
            // std::norm gives the squared magnitude. Without DC the result starts at bin 1, hence
            // the shift by one.
            const long double power = std::norm(expected[i + (includeDC ? 0 : 1)]);
            // By Parseval's identity n * inputPower is the power of all bins together, so the
            // tolerance follows the size of the data and stays usable for bins that are nearly 0.
            QVERIFY2(std::fabs(got[i] - power) <= 1e-14L * n * inputPower,
                qPrintable(QString("bin %1 of %2: %3, not %4")
                        .arg(i + (includeDC ? 0 : 1))
                        .arg(n)
                        .arg(got[i])
                        .arg(double(power))));
        }
    }
}

void TestFFTEngine::eventHookAroundEachTransform_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("calls");
    QTest::newRow("1, nothing to transform") << 1 << 0;
    QTest::newRow("refused") << 0 << 0;
    // Two calls are expected for a transform whatever its length or factors, and none where
    // nothing is transformed.
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("1009, prime") << 1009 << 2;
    QTest::newRow("15015 = 3 5 7 11 13") << 15015 << 2;
}

void TestFFTEngine::eventHookAroundEachTransform()
{
    QFETCH(int, n);
    QFETCH(int, calls);
    const std::size_t size = std::max(n, 1);
    std::vector<double> re(size, 1.0), im(size, 0.0);
    const FFTEventHook previous = setFFTEventHook(countHookCall);
    FFT_Engine engine;
    hookCalls = 0;
    engine.FFT(n, re.data(), im.data());
    const int byFFT = hookCalls;
    hookCalls = 0;
    // PowerSpectrum changes its count, so it gets a copy and n stays available for the dimensions
    // below. That it works on the output of the FFT does not matter, because only hook calls are
    // counted.
    int count = n;
    engine.PowerSpectrum(count, re.data(), true);
    const int byPowerSpectrum = hookCalls;
    hookCalls = 0;
    const int dims[2] = { n, 3 };
    std::vector<double> re2(size * 3, 1.0), im2(size * 3, 0.0);
    engine.fftn(2, dims, re2.data(), im2.data(), 1, 1.0);
    const int byFftn = hookCalls;
    // The hook goes back before the comparisons: a failing QCOMPARE leaves the function at once
    // and would leave the counter installed for the tests that follow.
    setFFTEventHook(previous);
    QCOMPARE(byFFT, calls);
    QCOMPARE(byPowerSpectrum, calls);
    // The 3 of the second dimension is always transformed, in one go with n.
    QCOMPARE(byFftn, n < 1 ? 0 : 2);
}

void TestFFTEngine::defaultHookProcessesPendingEvents()
{
    bool delivered = false;
    // A queued call runs only when events are processed, and no event loop is running during this
    // function. So delivered can become true only through the engine's hook, which must be the
    // default one here.
    QMetaObject::invokeMethod(
        this, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    std::vector<double> re(64, 1.0), im(64, 0.0);
    FFT_Engine engine;
    QCOMPARE(engine.FFT(64, re.data(), im.data()), 0);
    QVERIFY(delivered);
}

void TestFFTEngine::fftnDimensionsSignAndScaling()
{
    // A 6 x 10 array, dimension 0 fastest, against the 2-D sum with sign -1.
    const int dims[2] = { 6, 10 };
    const int total = 60;
    std::vector<double> re(total), im(total);
    for (int i = 0; i < total; ++i) {
        re[i] = std::cos(1.3 * i) + 0.2;
        im[i] = std::sin(0.4 * i * i);
    }
    const std::vector<double> re0 = re, im0 = im;
    FFT_Engine engine;
    QCOMPARE(engine.fftn(2, dims, re.data(), im.data(), -1, 1.0), 0);
    for (int k1 = 0; k1 < 10; ++k1) {
        for (int k0 = 0; k0 < 6; ++k0) {
            std::complex<double> sum = 0;
            for (int j1 = 0; j1 < 10; ++j1) {
                for (int j0 = 0; j0 < 6; ++j0) {
                    // Each dimension adds its own fraction of a turn, with j0 and k0 running over
                    // 6 and j1 and k1 over 10.
                    const double angle
                        = -2.0 * std::numbers::pi * (double(j0 * k0) / 6 + double(j1 * k1) / 10);
                    sum += std::complex<double>(re0[j0 + 6 * j1], im0[j0 + 6 * j1])
                        * std::polar(1.0, angle);
                }
            }
            QVERIFY(std::abs(sum - std::complex<double>(re[k0 + 6 * k1], im[k0 + 6 * k1])) < 1e-12);
        }
    }
    // The opposite sign with scaling -1 (divide by the count) restores the data;
    // a zero-terminated list stands for the dimensions.
    const int terminated[3] = { 6, 10, 0 };
    // With a count of 0 the list is read up to its zero. The two unscaled passes multiply the data
    // by 60, which the scaling takes out again.
    QCOMPARE(engine.fftn(0, terminated, re.data(), im.data(), 1, -1.0), 0);
    for (int i = 0; i < total; ++i) {
        QVERIFY(std::fabs(re[i] - re0[i]) < 1e-14);
        QVERIFY(std::fabs(im[i] - im0[i]) < 1e-14);
    }
    // Below -1 divides by the square root of the count, other values by themselves.
    QCOMPARE(engine.fftn(2, dims, re.data(), im.data(), 1, -2.0), 0);
    // The first call divides by the square root of 60, this one by the same number given directly.
    // Together they divide by 60 and undo the pair of opposite transforms.
    QCOMPARE(engine.fftn(2, dims, re.data(), im.data(), -1, std::sqrt(60.0)), 0);
    for (int i = 0; i < total; ++i)
        QVERIFY(std::fabs(re[i] - re0[i]) < 1e-14);
    engine.fft_free();
}

void TestFFTEngine::fftnRefusesBadArguments()
{
    double re[8] = { 1, 2, 3, 4, 5, 6, 7, 8 }, im[8] = {};
    FFT_Engine engine;
    // With a count of 2 the zero is a dimension and not the end of the list, so it is refused.
    const int dims[2] = { 2, 0 };
    QCOMPARE(engine.fftn(2, dims, re, im, 1, 1.0), -1);
    const int eight = 8;
    // The sign must be 1 or -1; neither 2 nor 0 is taken as a direction.
    QCOMPARE(engine.fftn(1, &eight, re, im, 2, 1.0), -1);
    QCOMPARE(engine.fftn(1, &eight, re, im, 0, 1.0), -1);
    // A list that ends at once names no dimension at all.
    const int none = 0;
    QCOMPARE(engine.fftn(0, &none, re, im, 1, 1.0), -1);
    const int negative[2] = { 4, -2 };
    QCOMPARE(engine.fftn(2, negative, re, im, 1, 1.0), -1);
    QCOMPARE(engine.fftn(1, &eight, nullptr, im, 1, 1.0), -1);
    QCOMPARE(engine.fftn(1, &eight, re, nullptr, 1, 1.0), -1);
    QCOMPARE(engine.FFT(8, re, nullptr), -1);
    int count = 8;
    QCOMPARE(engine.PowerSpectrum(count, nullptr, true), -1);
    QCOMPARE(count, 8);
    // A total that is not whole blocks of stride x n, and a stride below 1.
    QCOMPARE(engine.fftradix(re, im, 8, 3, 1, 1), -1);
    QCOMPARE(engine.fftradix(re, im, 8, 2, 3, 1), -1);
    QCOMPARE(engine.fftradix(re, im, 8, 2, 0, 1), -1);
    // One check at the end covers all the calls, since they share these arrays and none may write
    // to them.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(re[i], i + 1.0);
        QCOMPARE(im[i], 0.0);
    }
}

void TestFFTEngine::everyLayoutAtEveryLength_data()
{
    QTest::addColumn<int>("n");
    // Length 1 belongs here because it can be one dimension among others that do need a transform.
    for (int n : { 1, 2, 3, 4, 5, 7, 8, 12 })
        QTest::addRow("%d", n) << n;
    QTest::newRow("15015 = 3 5 7 11 13") << 15015;
    QTest::newRow("10007, prime") << 10007;
    QTest::newRow("2^13 3") << (1 << 13) * 3;
    QTest::newRow("2^3 3^9, twelve factors") << 157464;
    QTest::newRow("2^20") << (1 << 20);
}

// FFT against the direct transform (every bin for short lengths, a spread of
// bins for long ones) and Parseval's identity; fftradix, fftn and
// PowerSpectrum against FFT applied line by line.
void TestFFTEngine::everyLayoutAtEveryLength()
{
    QFETCH(int, n);
    FFT_Engine engine;
    {
        std::vector<double> re(n), im(n);
        fillRandom(re, n);
        fillRandom(im, n + 1);
        const long double inputNorm = norm(re, im);
        std::vector<int> bins;
        // The spread gets thinner as n grows to bound the cost of the direct sums: all bins up to
        // 500, every 37th up to 20000, and about eight beyond that.
        const int step = n > 20000 ? n / 7 : n > 500 ? 37 : 1;
        for (int k = 0; k < n; k += step)
            bins.push_back(k);
        bins.push_back(n - 1);
        const std::vector<LongComplex> expected = naiveDft(re, im, 1, bins);
        QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
        for (std::size_t b = 0; b < bins.size(); ++b) {
            const long double error
                = std::abs(LongComplex(re[bins[b]], im[bins[b]]) - expected[b]);
            QVERIFY2(error <= 1e-12L * inputNorm,
                qPrintable(QString("bin %1 off by %2").arg(bins[b]).arg(double(error))));
        }
        // Parseval's identity for norms instead of powers, hence the square root of n. It takes in
        // the bins that were not compared.
        const long double ratio = norm(re, im) / (std::sqrt((long double)n) * inputNorm);
        QVERIFY(std::fabs(double(ratio - 1)) < 1e-12);
    }

    // fftradix with sign -1 over blocks of strided sequences.
    const int stride = n > 100000 ? 2 : 3;
    // Two blocks are enough to show whether the step from one block to the next is right.
    const int blocks = 2;
    // The cast comes first so that the product is formed in the wider type.
    const std::size_t total = std::size_t(n) * stride * blocks;
    std::vector<double> re(total), im(total);
    fillRandom(re, 2 * n);
    fillRandom(im, 3 * n);
    const double tolerance = 1e-12 * double(norm(re, im));
    std::vector<double> expectedRe = re, expectedIm = im;
    // The expected values go through contiguous copies of each line, so the comparison tests how
    // the engine handles strides and blocks.
    transformLines(expectedRe, expectedIm, n, stride, -1);
    std::vector<double> gotRe = re, gotIm = im;
    QCOMPARE(engine.fftradix(gotRe.data(), gotIm.data(), std::ptrdiff_t(total), n, stride, -1), 0);
    QVERIFY(largestDifference(gotRe, gotIm, expectedRe, expectedIm) <= tolerance);

    // fftn of the same values as stride x n x blocks (dimension 0 fastest),
    // and as stride x (n blocks): dimensions of different lengths show any
    // mix-up of their order.
    const int threeDims[3] = { stride, n, blocks };
    expectedRe = re;
    expectedIm = im;
    // Each dimension is one pass over the array whose stride is the product of the dimensions
    // before it: 1, then stride, then stride * n.
    transformLines(expectedRe, expectedIm, stride, 1, 1);
    transformLines(expectedRe, expectedIm, n, stride, 1);
    transformLines(expectedRe, expectedIm, blocks, std::ptrdiff_t(n) * stride, 1);
    gotRe = re;
    gotIm = im;
    QCOMPARE(engine.fftn(3, threeDims, gotRe.data(), gotIm.data(), 1, 1.0), 0);
    QVERIFY(largestDifference(gotRe, gotIm, expectedRe, expectedIm) <= tolerance);

    // The same values are read as two longer dimensions with the opposite sign, so the second one
    // has length 2n.
    const int twoDims[2] = { stride, n * blocks };
    expectedRe = re;
    expectedIm = im;
    transformLines(expectedRe, expectedIm, stride, 1, -1);
    transformLines(expectedRe, expectedIm, n * blocks, stride, -1);
    gotRe = re;
    gotIm = im;
    QCOMPARE(engine.fftn(2, twoDims, gotRe.data(), gotIm.data(), -1, 1.0), 0);
    QVERIFY(largestDifference(gotRe, gotIm, expectedRe, expectedIm) <= tolerance);

    // PowerSpectrum of the first n real values, with and without X[0].
    std::vector<double> spectrumRe(re.begin(), re.begin() + n), spectrumIm(n, 0.0);
    QCOMPARE(engine.FFT(n, spectrumRe.data(), spectrumIm.data()), 0);
    std::vector<double> powers;
    for (int k = 0; k <= n / 2; ++k) {
        // Only even lengths have this bin. There and at bin 0 the imaginary part of real data is
        // nothing but rounding, so it is left out.
        const bool nyquist = 2 * k == n;
        powers.push_back(spectrumRe[k] * spectrumRe[k]
            + (k == 0 || nyquist ? 0.0 : spectrumIm[k] * spectrumIm[k]));
    }
    // The second term keeps the tolerance above zero when the values happen to add up to almost
    // nothing.
    const double powerTolerance = 1e-11 * powers[0] + 1e-11 * n;
    for (bool includeDC : { true, false }) {
        // The call overwrites its input, so each pass starts from a new copy.
        std::vector<double> values(re.begin(), re.begin() + n);
        int count = n;
        QCOMPARE(engine.PowerSpectrum(count, values.data(), includeDC), 0);
        QCOMPARE(count, n / 2 + (includeDC ? 1 : 0));
        // The powers list starts with X[0] in both passes; without DC the comparison begins one
        // entry later.
        const int first = includeDC ? 0 : 1;
        double largest = 0.0;
        for (int k = 0; k < count; ++k)
            largest = std::max(largest, std::fabs(values[k] - powers[first + k]));
        QVERIFY2(largest <= powerTolerance, qPrintable(QString::number(largest)));
    }
}

void TestFFTEngine::nonFiniteValuesSpread()
{
    FFT_Engine engine;
    double re[8] = { 1, 2, 3, std::nan(""), 5, 6, 7, 8 }, im[8] = {};
    QCOMPARE(engine.FFT(8, re, im), 0);
    // Every bin is a sum over all inputs, so one NaN reaches each of them. It may appear in either
    // part.
    for (int k = 0; k < 8; ++k)
        QVERIFY(std::isnan(re[k]) || std::isnan(im[k]));

    // Opposite infinities give NaN where they cancel and can leave infinities elsewhere, so the
    // check asks only that no power is finite. Nine values give 9 / 2 + 1 = 5 bins.
    double values[9] = { 1, 2, HUGE_VAL, 4, -HUGE_VAL, 6, 7, 8, 9 };
    int count = 9;
    QCOMPARE(engine.PowerSpectrum(count, values, true), 0);
    QCOMPARE(count, 5);
    for (int k = 0; k < count; ++k)
        QVERIFY(!std::isfinite(values[k]));
}

// One engine keeps plans; each must be used only for the problem it was made
// for. Every result is compared with that of a fresh engine.
void TestFFTEngine::plansFollowLayoutAndAlignment()
{
    FFT_Engine kept;
    const auto sameAsFresh = [&kept](const int *dims, int count, int sign) {
        int total = 1;
        for (int d = 0; d < count; ++d)
            total *= dims[d];
        std::vector<double> re(total), im(total);
        // The seed depends on the total alone, so the four shapes below transform the same sixty
        // values, and only using the right plan gives the right result.
        fillRandom(re, total);
        fillRandom(im, total + 7);
        std::vector<double> freshRe = re, freshIm = im;
        FFT_Engine fresh;
        // The comparison is exact: reusing a plan must not change even the last bit.
        return kept.fftn(count, dims, re.data(), im.data(), sign, 1.0) == 0
            && fresh.fftn(count, dims, freshRe.data(), freshIm.data(), sign, 1.0) == 0
            && re == freshRe && im == freshIm;
    };
    // Sixty values in four shapes and both signs, twice, and more lengths than
    // the engine keeps plans for.
    const int shapes[4][2] = { { 60, 1 }, { 6, 10 }, { 10, 6 }, { 4, 15 } };
    for (int round = 0; round < 2; ++round) {
        for (const auto &shape : shapes) {
            QVERIFY(sameAsFresh(shape, 2, 1));
            QVERIFY(sameAsFresh(shape, 2, -1));
        }
        // These twenty lengths push older plans out, so the second round finds the shapes no
        // longer kept and has to plan them again. Length 60 also appears here as a single
        // dimension.
        for (int n = 50; n < 70; ++n)
            QVERIFY(sameAsFresh(&n, 1, 1));
    }

    // The same length of real values at every alignment a double can have.
    const int n = 64;
    // The four spare entries leave room for the largest offset, 3 + 64 = 67. Offsets 0 to 3 are 0,
    // 8, 16 and 24 bytes, the positions a double can take within 32 bytes.
    std::vector<double> storage(n + 4);
    std::vector<double> expected;
    for (int offset = 0; offset < 4; ++offset) {
        double *values = storage.data() + offset;
        // Written anew for each offset, because the last spectrum was left in storage that
        // overlaps this range.
        for (int j = 0; j < n; ++j)
            values[j] = std::cos(0.3 * j) + 0.01 * j;
        int count = n;
        QCOMPARE(kept.PowerSpectrum(count, values, false), 0);
        std::vector<double> got(values, values + count);
        if (offset == 0)
            expected = got;
        // Other alignments may use other instructions and round differently, so a small tolerance
        // replaces the exact comparison used above.
        for (int k = 0; k < count; ++k)
            QVERIFY(std::fabs(got[k] - expected[k]) <= 1e-12 * (1.0 + expected[k]));
    }
}

// FFT and PowerSpectrum reuse the plan of their last call: other lengths,
// more layouts than the engine keeps plans for, and a freed buffer in
// between must not leave it stale.
void TestFFTEngine::repeatedLengthAfterOtherCalls()
{
    FFT_Engine kept;
    // Compares the long-lived engine with a new one on equal input, to the last bit, so a stale
    // plan or buffer shows up as a difference.
    const auto fftAsFresh = [&kept](int n) {
        std::vector<double> re(n), im(n);
        fillRandom(re, n);
        fillRandom(im, n + 3);
        std::vector<double> freshRe = re, freshIm = im;
        FFT_Engine fresh;
        return kept.FFT(n, re.data(), im.data()) == 0
            && fresh.FFT(n, freshRe.data(), freshIm.data()) == 0 && re == freshRe
            && im == freshIm;
    };
    const auto powerAsFresh = [&kept](int n) {
        std::vector<double> values(n);
        fillRandom(values, n + 5);
        std::vector<double> freshValues = values;
        FFT_Engine fresh;
        int count = n, freshCount = n;
        return kept.PowerSpectrum(count, values.data(), true) == 0
            && fresh.PowerSpectrum(freshCount, freshValues.data(), true) == 0
            && count == freshCount && values == freshValues;
    };
    // Makes length 12 the last one used by both calls, so that each has a plan to reuse.
    QVERIFY(fftAsFresh(12));
    QVERIFY(powerAsFresh(12));
    // Twelve other layouts go through the same engine before length 12 is asked for again.
    for (int n = 20; n < 32; ++n) {
        const int dims[2] = { n, 2 };
        std::vector<double> re(2 * n, 1.0), im(2 * n, 0.0);
        QCOMPARE(kept.fftn(2, dims, re.data(), im.data(), 1, 1.0), 0);
    }
    QVERIFY(fftAsFresh(12));
    QVERIFY(powerAsFresh(12));
    // A neighbouring length must replace the remembered plan, and going back to 12 must replace it
    // once more.
    QVERIFY(fftAsFresh(13));
    QVERIFY(powerAsFresh(13));
    QVERIFY(fftAsFresh(12));
    kept.fft_free();
    // After the release a much longer transform needs a larger buffer, and length 12 has to work
    // again with what is then in place.
    QVERIFY(fftAsFresh(4096));
    QVERIFY(fftAsFresh(12));
    QVERIFY(powerAsFresh(12));
}

void TestFFTEngine::enginesPlanInParallelThreads()
{
    // Each thread transforms lengths the others are planning at the same time.
    const int threadCount = 4;
    const int lengths = 40;
    // Each thread writes to its own element, and both vectors have their full size before the
    // threads start, so no lock is needed.
    std::vector<std::vector<double>> results(threadCount);
    std::vector<int> failures(threadCount, 0);
    // Workers must not process events, so an empty hook is set before the first thread starts and
    // removed only after the last has ended.
    const FFTEventHook previous = setFFTEventHook([] { });
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &results, &failures] {
            // One engine per thread; the engine object itself is not shared.
            FFT_Engine engine;
            for (int i = 0; i < lengths; ++i) {
                // Since 7 and 40 have no common factor, each thread meets all lengths from 200 to
                // 239 once. The term with t makes them start apart, at 200, 213, 226 and 239.
                const int n = 200 + (i * 7 + t * 13) % lengths;
                std::vector<double> re(n, 1.0), im(n, 0.0);
                re[1] = 2.0;
                // Failures are counted and compared after the join, because a QCOMPARE here would
                // return from the lambda only.
                if (engine.FFT(n, re.data(), im.data()) != 0)
                    ++failures[t];
                results[t].push_back(re[n / 3]);
                results[t].push_back(im[n / 3]);
            }
        });
    }
    // The results may be read only once all threads have ended.
    for (std::thread &thread : threads)
        thread.join();
    setFFTEventHook(previous);
    // x = 1 everywhere plus 1 at j = 1 gives X[k] = e^(2 pi i k / n) for k > 0.
    for (int t = 0; t < threadCount; ++t) {
        QCOMPARE(failures[t], 0);
        for (int i = 0; i < lengths; ++i) {
            // This must stay the same formula as in the threads, since the results carry no length
            // of their own.
            const int n = 200 + (i * 7 + t * 13) % lengths;
            // The integer division picks the same bin as the threads did, 66 for n = 200. It lies
            // well above 0, where the sum of the 1s would add n.
            const double angle = 2.0 * std::numbers::pi * (n / 3) / n;
            QVERIFY(std::fabs(results[t][2 * i] - std::cos(angle)) < 1e-12);
            QVERIFY(std::fabs(results[t][2 * i + 1] - std::sin(angle)) < 1e-12);
        }
    }
}

QTEST_GUILESS_MAIN(TestFFTEngine)
#include "tst_fftengine.moc"
