// The numeric cores of the filters against plain loops over the same data:
// sums of products tap by tap, medians of sorted windows, and filters run in
// place by blocks against the same filters on a copy.

#include "interpreter/builtins/SignalCores.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Values with repeats, both zeros and NaNs, so that ties and the NaN order show.
std::vector<double> testValues(qint64 n, unsigned seed, bool withNaN)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double &v : x) {
        // r picks the kind of value: 0 is NaN where asked for, other even values below 10 give
        // -0.0 and odd ones 0.0, 10 to 29 give 0 to 4, and the rest give multiples of 1/4096
        // within about 12.2 of zero. Without NaNs, 0 gives -0.0 too.
        const int r = pick(random);
        if (withNaN && r == 0)
            v = std::nan("");
        else if (r < 10)
            v = r % 2 ? 0.0 : -0.0;
        else if (r < 30)
            v = double(r % 5);
        else
            v = std::ldexp(double(random() % 100000) - 50000.0, -12);
    }
    return x;
}

// Equality is exact, with no tolerance; 0.0 equals -0.0, and a NaN matches a NaN, which == alone
// would refuse. Both vectors must have the same length, since the loop indexes b by a's size.
bool sameValues(const std::vector<double> &a, const std::vector<double> &b, QString &where)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) {
            where = QStringLiteral("%1: %2, not %3").arg(i).arg(a[i]).arg(b[i]);
            return false;
        }
    }
    return a.size() == b.size();
}

// Plain < makes a NaN equivalent to every number, which breaks the strict weak ordering that
// nth_element requires. Here numbers precede NaNs, and two NaNs are equivalent, as are 0.0 and
// -0.0.
bool nanLast(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

std::vector<double> kernelOf(qint64 taps)
{
    std::vector<double> kernel(static_cast<std::size_t>(taps));
    // The weights fall from about 0.233 through zero at k = 7, where 1/10 - 0.1 cancels, to
    // negative values, so a kernel applied back to front gives different sums.
    for (qint64 k = 0; k < taps; ++k)
        kernel[std::size_t(k)] = 1.0 / double(k + 3) - 0.1;
    return kernel;
}

// out[j] = sum of kernel[k] x[clamp(j + shift + k)], tap by tap.
std::vector<double> plainCorrelation(
    const std::vector<double> &x, const std::vector<double> &kernel, qint64 shift, qint64 outCount)
{
    const qint64 n = qint64(x.size());
    std::vector<double> out(static_cast<std::size_t>(outCount));
    for (qint64 j = 0; j < outCount; ++j) {
        // Terms are added in rising k, and the order matters because results are compared exactly.
        // With 7 taps and shift -3, output 0 asks for indexes -3 to 3, so x[0] takes the first
        // four weights.
        double s = 0.0;
        for (std::size_t k = 0; k < kernel.size(); ++k)
            s += kernel[k] * x[std::size_t(std::clamp<qint64>(j + shift + qint64(k), 0, n - 1))];
        out[std::size_t(j)] = s;
    }
    return out;
}

} // namespace

class TestSignalCores : public QObject
{
    Q_OBJECT
private slots:
    void correlationMatchesPlainSums_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("taps");
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<qint64>("outCount");
        QTest::newRow("one tap") << qint64(20) << qint64(1) << qint64(0) << qint64(20);
        // A centred window lies wholly inside the data for n - taps + 1 outputs: 13 - 7 + 1 = 7
        // here and 8 in the next row. With 10 values and 15 taps there are none.
        QTest::newRow("centred, 7 outputs inside") << qint64(13) << qint64(7) << qint64(-3) << qint64(13);
        QTest::newRow("centred, 8 inside") << qint64(14) << qint64(7) << qint64(-3) << qint64(14);
        QTest::newRow("centred, 107 taps") << qint64(1000) << qint64(107) << qint64(-53) << qint64(1000);
        QTest::newRow("nothing inside") << qint64(10) << qint64(15) << qint64(-7) << qint64(10);
        QTest::newRow("shifted past the end") << qint64(50) << qint64(5) << qint64(30) << qint64(40);
        QTest::newRow("shifted before the start") << qint64(50) << qint64(5) << qint64(-60) << qint64(80);
        QTest::newRow("more outputs than data") << qint64(30) << qint64(4) << qint64(-3) << qint64(45);
    }

    // Exactly the same sums, each output on its own, whatever the grouping.
    void correlationMatchesPlainSums()
    {
        QFETCH(qint64, n);
        QFETCH(qint64, taps);
        QFETCH(qint64, shift);
        QFETCH(qint64, outCount);
        const std::vector<double> x = testValues(n, unsigned(n + taps), false);
        const std::vector<double> kernel = kernelOf(taps);
        // The -1.0 lets an output left unwritten show up as a mismatch instead of passing for a
        // zero.
        std::vector<double> out(static_cast<std::size_t>(outCount), -1.0);
        signalCores::correlate(x.data(), n, kernel.data(), taps, shift, out.data(), outCount);
        QString where;
        QVERIFY2(sameValues(out, plainCorrelation(x, kernel, shift, outCount), where), qPrintable(where));
    }

    void medianMatchesSortedWindows_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("width");
        QTest::newRow("one value") << qint64(1) << qint64(3);
        QTest::newRow("3 of 50") << qint64(50) << qint64(3);
        QTest::newRow("9 over several blocks") << qint64(10000) << qint64(9);
        QTest::newRow("even width") << qint64(3000) << qint64(10);
        QTest::newRow("32") << qint64(2000) << qint64(32);
        QTest::newRow("33") << qint64(2000) << qint64(33);
        QTest::newRow("101 over several blocks") << qint64(9000) << qint64(101);
        // With h = 40 the window at i = 0 runs from -40 to 40, so x[0] fills 41 of its 81 places
        // and is the median whatever follows.
        QTest::newRow("twice the data and one") << qint64(40) << qint64(81);
        QTest::newRow("wider than twice the data") << qint64(40) << qint64(200);
        QTest::newRow("window wider than a block") << qint64(6000) << qint64(5001);
    }

    // NaNs sort last; repeats and both zeros keep every median the same value.
    void medianMatchesSortedWindows()
    {
        QFETCH(qint64, n);
        QFETCH(qint64, width);
        for (const bool withNaN : { false, true }) {
            // Both passes use the same seed and draw equally often, so their data differ only
            // where a NaN replaces a -0.0.
            const std::vector<double> x = testValues(n, unsigned(width), withNaN);
            std::vector<double> out(static_cast<std::size_t>(n), -1.0);
            signalCores::medianFilter(x.data(), n, width, out.data());
            // For an even width, position h is the lower of the two middle values: width 10 gives
            // h = 4, a window from i - 4 to i + 5, and its fifth smallest value.
            const qint64 h = (width - 1) / 2;
            std::vector<double> expected(static_cast<std::size_t>(n));
            std::vector<double> window(static_cast<std::size_t>(width));
            // Sorting every window costs too much for the widest rows: check a sample of them there.
            const qint64 step = width > 1000 ? 97 : 1;
            for (qint64 i = 0; i < n; ++i) {
                if (i % step != 0 && i != n - 1) {
                    // An unchecked position takes the core's own result, so the comparison passes
                    // over it. At width 5001, 63 of the 6000 outputs are checked: the multiples of
                    // 97 and the last.
                    expected[std::size_t(i)] = out[std::size_t(i)];
                    continue;
                }
                for (qint64 k = 0; k < width; ++k)
                    window[std::size_t(k)] = x[std::size_t(std::clamp<qint64>(i - h + k, 0, n - 1))];
                std::nth_element(window.begin(), window.begin() + h, window.end(), nanLast);
                expected[std::size_t(i)] = window[std::size_t(h)];
            }
            QString where;
            QVERIFY2(sameValues(out, expected, where),
                qPrintable(where + (withNaN ? QStringLiteral(", with NaNs") : QString())));
        }
    }

    void blocksInPlaceMatchACopy_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("taps");
        QTest::newRow("one block") << qint64(100) << qint64(11);
        QTest::newRow("blocks and a rest") << qint64(10000) << qint64(107);
        QTest::newRow("kernel wider than a block") << qint64(10000) << qint64(9001);
    }

    // Each sample is overwritten as soon as its result is known, yet later
    // blocks read the samples as they were.
    void blocksInPlaceMatchACopy()
    {
        QFETCH(qint64, n);
        QFETCH(qint64, taps);
        std::vector<double> x = testValues(n, unsigned(taps), false);
        const std::vector<double> kernel = kernelOf(taps);
        const qint64 c = taps / 2;
        // This has to be computed before the filter runs, since x is both its source and its
        // target.
        const std::vector<double> expected = plainCorrelation(x, kernel, -c, n);
        // Each output needs c samples before it and taps - 1 - c after it, 53 and 53 for 107 taps.
        // The last callback gets neither n nor a position, so the ends must already be extended in
        // the window it receives.
        signalCores::filterByBlocks(
            n, c, taps - 1 - c, [&](qint64 i) { return x[std::size_t(i)]; },
            [&](qint64 i, double value) { x[std::size_t(i)] = value; },
            [&](const double *window, qint64 count, double *out) {
                signalCores::correlateInside(window, kernel.data(), taps, out, count);
            });
        QString where;
        QVERIFY2(sameValues(x, expected, where), qPrintable(where));
    }
};

QTEST_APPLESS_MAIN(TestSignalCores)
#include "tst_signalcores.moc"
