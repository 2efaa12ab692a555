// The vector passes over stored samples against plain loops: extremes, the count of samples
// that are numbers, and the first sample beyond a pair of bounds.

#include "graph-view/SampleScan.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

template<typename T>
sampleScan::Extremes<T> plainExtremes(const std::vector<T>& data)
{
    sampleScan::Extremes<T> e{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), 0};
    for (const T v : data) {
        if (v != v)
            continue;
        e.low = std::min(e.low, v);
        e.high = std::max(e.high, v);
        ++e.valid;
    }
    return e;
}

// n samples of noise with a spike up at `spike` and one down after it (at random places when
// negative); NaN (for floating point) at the given places, counted from the end when negative.
template<typename T>
std::vector<T> samples(int n, int spike, const QList<int>& nans)
{
    QRandomGenerator random(quint32(n * 7 + nans.size()));
    std::vector<T> data(static_cast<size_t>(n));
    for (T& v : data)
        v = T(random.bounded(2000) - 1000);
    if (spike < 0 && n > 1)
        spike = random.bounded(n - 1);
    if (spike >= 0) {
        data[size_t(spike)] = T(20000);
        data[size_t(spike + 1)] = T(-20000);
    }
    if constexpr (std::numeric_limits<T>::has_quiet_NaN) {
        for (int at : nans)
            data[size_t(at < 0 ? n + at : at)] = std::numeric_limits<T>::quiet_NaN();
    }
    return data;
}

template<typename T>
void compareWithPlain(int n, int spike, const QList<int>& nans)
{
    const std::vector<T> data = samples<T>(n, spike, nans);
    const auto e = sampleScan::extremes(data.data(), n);
    const auto expected = plainExtremes(data);
    QCOMPARE(e.valid, expected.valid);
    if (expected.valid > 0) {
        QCOMPARE(e.low, expected.low);
        QCOMPARE(e.high, expected.high);
    }
    // The first sample at or beyond a pair of bounds halfway to the extremes.
    if (expected.valid > 0) {
        const T below = T(expected.low / 2);
        const T above = T(expected.high / 2);
        qint64 first = n;
        for (int i = 0; i < n && first == n; ++i)
            if (data[size_t(i)] <= below || data[size_t(i)] >= above)
                first = i;
        QCOMPARE(sampleScan::firstBeyond(data.data(), n, below, above), first);
    }
}

} // namespace

class SampleScanTest : public QObject
{
    Q_OBJECT

private slots:
    void againstPlainLoops_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("spike");
        QTest::addColumn<QList<int>>("nans");

        QTest::newRow("short") << 5 << -1 << QList<int>{};
        QTest::newRow("short, a NaN") << 7 << -1 << QList<int>{3};
        QTest::newRow("long") << 1027 << -1 << QList<int>{};
        QTest::newRow("long, extremes in half a step at the end") << 1050 << 1025 << QList<int>{};
        QTest::newRow("NaN in the first vector") << 1024 << -1 << QList<int>{0};
        QTest::newRow("NaN in the second lane") << 1024 << -1 << QList<int>{1};
        QTest::newRow("NaN in the fourth pair") << 1024 << -1 << QList<int>{7};
        QTest::newRow("NaN at the end of the vector part") << 1027 << -1 << QList<int>{1023};
        QTest::newRow("NaN in the tail") << 1027 << -1 << QList<int>{-1};
        QTest::newRow("several NaN") << 4099 << -1 << QList<int>{3, 4, 900, 901, 902, 4000, -2};
        QList<int> all;
        for (int i = 0; i < 40; ++i)
            all << i;
        QTest::newRow("all NaN") << 40 << -1 << all;
        all.removeFirst();
        QTest::newRow("all NaN but the first") << 40 << -1 << all;
    }

    void againstPlainLoops()
    {
        QFETCH(int, n);
        QFETCH(int, spike);
        QFETCH(QList<int>, nans);
        compareWithPlain<double>(n, spike, nans);
        compareWithPlain<float>(n, spike, nans);
        compareWithPlain<qint16>(n, spike, nans);
        compareWithPlain<qint32>(n, spike, nans);
    }
};

QTEST_GUILESS_MAIN(SampleScanTest)
#include "tst_samplescan.moc"
