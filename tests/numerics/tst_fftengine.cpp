#include "numerics/FFT_Engine.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using LongComplex = std::complex<long double>;

// X[k] = sum x[j] e^(sign 2 pi i j k / n) in long double, for the given bins.
std::vector<LongComplex> naiveDft(const std::vector<double> &re, const std::vector<double> &im,
    int sign, const std::vector<int> &bins)
{
    const int n = int(re.size());
    std::vector<LongComplex> roots(n);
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
            index += k;
            if (index >= n)
                index -= n;
        }
        out.push_back(sum);
    }
    return out;
}

int passesCounted = 0;
void countPass() { ++passesCounted; }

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
    void eventHookOncePerPass_data();
    void eventHookOncePerPass();
    void defaultHookProcessesPendingEvents();
    void fftnDimensionsSignAndScaling();
    void fftnRefusesBadArguments();
};

void TestFFTEngine::positiveExponentConvention()
{
    FFT_Engine engine;
    double re[4] = { 1, 0, 0, 0 }, im[4] = {};
    QCOMPARE(engine.FFT(4, re, im), 0);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(re[k], 1.0);
        QCOMPARE(im[k] + 1.0, 1.0);
    }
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
    QTest::newRow("2^23 has 13 factors") << (1 << 23) << -2;
    QTest::newRow("3^2 x 2^21 has 13 factors") << 9 * (1 << 21) << -2;
}

void TestFFTEngine::lengthLimits()
{
    QFETCH(int, n);
    QFETCH(int, code);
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
    QCOMPARE(count, code == 0 ? 0 : n);
    QVERIFY(code == 0 || untouched());
}

void TestFFTEngine::matchesNaiveTransform_data()
{
    QTest::addColumn<int>("n");
    for (int n = 2; n <= 64; ++n)
        QTest::addRow("%d", n) << n;
    for (int n : { 97, 1000, 1009, 1024, 4096, 15015 })
        QTest::addRow("%d", n) << n;
}

void TestFFTEngine::matchesNaiveTransform()
{
    QFETCH(int, n);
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
    const int step = n > 5000 ? 37 : 1;
    for (int k = 0; k < n; k += step)
        bins.push_back(k);
    bins.push_back(n - 1);
    const std::vector<LongComplex> expected = naiveDft(re, im, 1, bins);

    FFT_Engine engine;
    QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
    long double largest = 0;
    for (const auto &x : expected)
        largest = std::max(largest, std::abs(x));
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const int k = bins[b];
        const long double error = std::abs(LongComplex(re[k], im[k]) - expected[b]);
        QVERIFY2(error <= 1e-9L * largest,
            qPrintable(QString("bin %1 off by %2").arg(k).arg(double(error))));
    }
    long double outputPower = 0;
    for (int k = 0; k < n; ++k)
        outputPower += (long double)re[k] * re[k] + (long double)im[k] * im[k];
    QVERIFY(std::fabs(double(outputPower / (n * inputPower) - 1)) < 1e-12);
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
        const double angle = -2.0 * std::numbers::pi * (5.0 * j / n);
        re[j] = std::cos(angle);
        im[j] = std::sin(angle);
    }
    QCOMPARE(engine.FFT(n, re.data(), im.data()), 0);
    QVERIFY(std::fabs(re[5] - n) < 1e-6 * n);
    double leak = 0.0;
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
            const double power = (k == n - k) ? re[k] * re[k] : re[k] * re[k] + im[k] * im[k];
            QVERIFY(std::fabs(values[k - 1] - power) < 1e-9 * (1.0 + power));
        }
    }
}

void TestFFTEngine::eventHookOncePerPass_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("passes");
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("36 = 3 4 3") << 36 << 3;
    QTest::newRow("1009, prime") << 1009 << 1;
    QTest::newRow("4096 = 4^6") << 4096 << 6;
    QTest::newRow("15015 = 3 5 7 11 13") << 15015 << 5;
    QTest::newRow("2^21") << (1 << 21) << 11;
    QTest::newRow("refused") << (1 << 23) << 0;
}

void TestFFTEngine::eventHookOncePerPass()
{
    QFETCH(int, n);
    QFETCH(int, passes);
    std::vector<double> re(n, 1.0), im(n, 0.0);
    const FFTEventHook previous = setFFTEventHook(countPass);
    passesCounted = 0;
    FFT_Engine engine;
    engine.FFT(n, re.data(), im.data());
    setFFTEventHook(previous);
    QCOMPARE(passesCounted, passes);
}

void TestFFTEngine::defaultHookProcessesPendingEvents()
{
    bool delivered = false;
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
    QCOMPARE(engine.fftn(0, terminated, re.data(), im.data(), 1, -1.0), 0);
    for (int i = 0; i < total; ++i) {
        QVERIFY(std::fabs(re[i] - re0[i]) < 1e-14);
        QVERIFY(std::fabs(im[i] - im0[i]) < 1e-14);
    }
    // Below -1 divides by the square root of the count, other values by themselves.
    QCOMPARE(engine.fftn(2, dims, re.data(), im.data(), 1, -2.0), 0);
    QCOMPARE(engine.fftn(2, dims, re.data(), im.data(), -1, std::sqrt(60.0)), 0);
    for (int i = 0; i < total; ++i)
        QVERIFY(std::fabs(re[i] - re0[i]) < 1e-14);
    engine.fft_free();
}

void TestFFTEngine::fftnRefusesBadArguments()
{
    double re[8] = { 1, 2, 3, 4, 5, 6, 7, 8 }, im[8] = {};
    FFT_Engine engine;
    const int dims[2] = { 2, 0 };
    QCOMPARE(engine.fftn(2, dims, re, im, 1, 1.0), -1);
    const int eight = 8;
    QCOMPARE(engine.fftn(1, &eight, re, im, 2, 1.0), -1);
    QCOMPARE(engine.fftn(1, &eight, re, im, 0, 1.0), -1);
    const int none = 0;
    QCOMPARE(engine.fftn(0, &none, re, im, 1, 1.0), -1);
    QCOMPARE(re[0], 1.0);
    QCOMPARE(re[7], 8.0);
}

QTEST_GUILESS_MAIN(TestFFTEngine)
#include "tst_fftengine.moc"
