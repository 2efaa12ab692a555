// Trace data to pixels: the axis mappings, the per-column reduction against brute force and
// against hand-worked lists, thinning and dashes.

#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"
#include "graph-view/TracePoints.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>
#include <map>

using namespace tracePoints;

namespace {

// NaN compares unequal even to itself, so the tests tell such samples apart with std::isnan and
// not with ==.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// An array variable released at the end of the scope.
struct Array {
    Variable value;
    Array(VariableType type, int n) : value(type, unsigned(n)) {}
    ~Array() { value.deleteArray(); }
    // A copy would run deleteArray() a second time in its own destructor, so the holder can't be
    // copied.
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
};

// A plot of the given width and height at L = 10, T = 5.
PlotGeometry plotOf(int width, int height, double xMin, double xMax, double yMin, double yMax)
{
    PlotGeometry g;
    // QRect::right() is left + width - 1 and bottom() is top + height - 1. The extra row makes
    // height the distance between the top and bottom rows, while width counts columns: 100 by 50
    // gives R = 109 and B = 55.
    g.plot = QRect(10, 5, width, height + 1);
    g.xMin = xMin;
    g.xMax = xMax;
    g.yMin = yMin;
    g.yMax = yMax;
    return g;
}

QPolygon reduced(const QPolygon& input)
{
    // Feeds the points in their given order through one reducer that writes into out. The reducer
    // may still hold the extremes of the last column after the final add(), so finish() has to
    // come before out is read.
    QPolygon out;
    PointReducer reducer(out);
    for (const QPoint& p : input)
        reducer.add(p.x(), p.y());
    reducer.finish();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus _data
// where there is one. A QFETCH name and type must match a column declared there, and the values
// streamed into a row must follow the order of the columns.
class TracePointsTest : public QObject
{
    Q_OBJECT

private slots:
    void mappings_data()
    {
        QTest::addColumn<bool>("xLog");
        QTest::addColumn<bool>("yLog");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QPoint>("pixel");

        // L 10, R 109, T 5, B 55; X 0 ... 100 (log 1 ... 100), Y 0 ... 50 (log 1 ... 100).
        QTest::newRow("range starts: L - 1 and B") << false << false << 0.0 << 0.0 << QPoint(9, 55);
        // The start of X lies one pixel left of the plot, so the full range spans exactly 100
        // columns: 9 + 100 = 109. Rows count downwards, so the end of Y is the top: 55 - 50 = 5.
        QTest::newRow("range ends: R and T") << false << false << 100.0 << 50.0 << QPoint(109, 5);
        // Offsets are held at 30000 pixels from the range start, which keeps huge values within
        // what an int pixel can hold. A very negative Y ends up below the plot, hence the plus
        // sign.
        QTest::newRow("far values clamp") << false << false << 1e300 << -1e300 << QPoint(9 + 30000, 55 + 30000);
        QTest::newRow("infinities clamp") << false << false << -HUGE_VAL << HUGE_VAL << QPoint(9 - 30000, 55 - 30000);
        QTest::newRow("log range ends") << true << true << 100.0 << 1.0 << QPoint(109, 55);
        // 10 is halfway through the two decades from 1 to 100: 9 + 100 / 2 = 59 and 55 - 50 / 2 =
        // 30.
        QTest::newRow("log decade") << true << true << 10.0 << 10.0 << QPoint(59, 30);
        QTest::newRow("log X of 0 far left") << true << false << 0.0 << 0.0 << QPoint(9 - 30000, 55);
        // Zero and negative values on a log Y axis go above the plot, the opposite side from the
        // one small positive values approach. On log X, zero goes to the low side.
        QTest::newRow("log Y of 0 far above") << false << true << 0.0 << 0.0 << QPoint(9, 55 - 30000);
        QTest::newRow("log Y of a negative far above") << false << true << 0.0 << -3.0 << QPoint(9, 55 - 30000);
    }

    void mappings()
    {
        QFETCH(bool, xLog);
        QFETCH(bool, yLog);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QPoint, pixel);

        // A log axis starts at 1 because the logarithm of 0 is not finite. Each axis picks its
        // range by its own flag, so mixed rows work too.
        PlotGeometry g = plotOf(100, 50, xLog ? 1.0 : 0.0, 100.0, yLog ? 1.0 : 0.0, yLog ? 100.0 : 50.0);
        PixelMapping m;
        QVERIFY(makeMapping(g, xLog, yLog, m));
        QCOMPARE(QPoint(m.x.pixel(x), m.y.pixel(y)), pixel);
    }

    void unusableRangesMapNothing_data()
    {
        QTest::addColumn<double>("xMin");
        QTest::addColumn<double>("xMax");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<int>("width");

        QTest::newRow("zero-wide X") << 3.0 << 3.0 << 0.0 << 1.0 << 100;
        QTest::newRow("zero-high Y") << 0.0 << 1.0 << 2.0 << 2.0 << 100;
        QTest::newRow("NaN X") << notANumber << 1.0 << 0.0 << 1.0 << 100;
        QTest::newRow("infinite Y") << 0.0 << 1.0 << 0.0 << HUGE_VAL << 100;
        QTest::newRow("no plot width") << 0.0 << 1.0 << 0.0 << 1.0 << 0;
    }

    // makeMapping() must report failure for a range without a finite, nonzero extent or a plot
    // without width. Its result m is not read here.
    void unusableRangesMapNothing()
    {
        QFETCH(double, xMin);
        QFETCH(double, xMax);
        QFETCH(double, yMin);
        QFETCH(double, yMax);
        QFETCH(int, width);
        PixelMapping m;
        QVERIFY(!makeMapping(plotOf(width, 50, xMin, xMax, yMin, yMax), false, false, m));
    }

    // Both columns are plain point lists in pixels, where a smaller second number is higher on the
    // screen. Points with the same first number form a run, and the expected lists pin down which
    // of its points survive and in what order.
    void reducerStateMachine_data()
    {
        QTest::addColumn<QPolygon>("input");
        QTest::addColumn<QPolygon>("output");

        QTest::newRow("one point") << QPolygon({{0, 5}}) << QPolygon({{0, 5}});
        QTest::newRow("two points in one column keep both")
            << QPolygon({{0, 5}, {0, 7}}) << QPolygon({{0, 5}, {0, 7}});
        QTest::newRow("a point per column") << QPolygon({{0, 1}, {1, 2}, {2, 3}}) << QPolygon({{0, 1}, {1, 2}, {2, 3}});
        // A run of two has nothing to leave out, so both points stay in the order they came.
        QTest::newRow("two-point run in order")
            << QPolygon({{0, 0}, {1, 5}, {1, 9}, {2, 0}}) << QPolygon({{0, 0}, {1, 5}, {1, 9}, {2, 0}});
        // The run's first point, row 5, is kept as the entry. Of the rest, the bottom 9 and the
        // top 1 are kept in the order they were met, and 6, lying between them, is dropped.
        QTest::newRow("run ends at bottom then top")
            << QPolygon({{0, 0}, {1, 5}, {1, 9}, {1, 1}, {1, 6}, {2, 3}})
            << QPolygon({{0, 0}, {1, 5}, {1, 9}, {1, 1}, {2, 3}});
        // After the entry at 5, the top of the rest is 1 and the bottom is 8. Row 4 lies between
        // them and goes.
        QTest::newRow("bottom reached last")
            << QPolygon({{0, 0}, {1, 5}, {1, 4}, {1, 1}, {1, 8}, {2, 3}})
            << QPolygon({{0, 0}, {1, 5}, {1, 1}, {1, 8}, {2, 3}});
        // finish() has to write out the open run. Rows 4, 1 and 3 follow the entry at 5, so the
        // extremes 1 and 4 are written and the very last point, row 3, is not. The end of a
        // reduced line therefore shares the last sample's column but not necessarily its row.
        QTest::newRow("ends inside a long run")
            << QPolygon({{0, 0}, {1, 5}, {1, 4}, {1, 1}, {1, 3}}) << QPolygon({{0, 0}, {1, 5}, {1, 1}, {1, 4}});
        QTest::newRow("run in the first column")
            << QPolygon({{0, 5}, {0, 2}, {0, 9}, {1, 0}}) << QPolygon({{0, 5}, {0, 2}, {0, 9}, {1, 0}});
    }

    void reducerStateMachine()
    {
        QFETCH(QPolygon, input);
        QFETCH(QPolygon, output);
        QCOMPARE(reduced(input), output);
    }

    // Random rising X with noise and one-sample spikes, checked column by column against
    // every sample's own pixel point.
    void reductionAgainstBruteForce_data()
    {
        QTest::addColumn<bool>("seriesX");
        QTest::addColumn<bool>("scaledY");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("width");

        // The axis covers 0.9 of the samples, so 9000 of them share 500 columns, about 18 in each.
        QTest::newRow("regular X, 10000 over 500 columns") << true << false << 10000 << 500;
        QTest::newRow("regular X, fewer samples than columns") << true << false << 300 << 500;
        QTest::newRow("regular X, scaled 16-bit Y") << true << true << 20000 << 333;
        QTest::newRow("irregular X") << false << false << 10000 << 500;
        QTest::newRow("irregular X, scaled 16-bit Y") << false << true << 5000 << 97;
    }

    void reductionAgainstBruteForce()
    {
        QFETCH(bool, seriesX);
        QFETCH(bool, scaledY);
        QFETCH(int, samples);
        QFETCH(int, width);

        // Seeding from the row's sizes gives the same samples on each run, so a failing row can be
        // repeated.
        QRandomGenerator random(samples + width);
        Array x(seriesX ? VariableType::SeriesArray : VariableType::DoubleArray, samples);
        Array y(scaledY ? VariableType::ScaledShortArray : VariableType::DoubleArray, samples);
        if (seriesX) {
            // X starts 37 steps below the axis start of 0, so the reduction also gets samples left
            // of the plot. In the long rows the last tenth or so falls beyond the right edge.
            x.value.seriesArray()->first = -0.37;
            x.value.seriesArray()->increment = 0.01;
        } else {
            double at = -0.37;
            for (int i = 0; i < samples; ++i) {
                x.value.doubleData()[i] = at;
                // The step lies from 0 up to, but not including, 0.02. X therefore never falls,
                // may repeat, and advances by 0.01 on average, as the regular X does.
                at += random.bounded(0.02);
            }
        }
        if (scaledY) {
            y.value.scaledArray()->scale = 0.05;
            y.value.scaledArray()->offset = 1.0;
        }
        for (int i = 0; i < samples; ++i) {
            double v = random.bounded(2.0) - 1.0;
            // About one sample in 200 jumps by 40, far beyond the axis range of -3 to 3. A
            // reduction that skipped a lone sample would lose a column's extreme.
            if (random.bounded(200) == 0)
                v += random.bounded(2) ? 40.0 : -40.0;
            // Raw 16-bit numbers are stored here: v * 20 is v divided by the scale of 0.05, so 0.5
            // becomes 10. Even a spike of 41 gives 820, well within 16 bits. Rounding and offset
            // can't upset the comparison, since the expected points read the samples back through
            // at().
            if (scaledY)
                y.value.scaledArray()->data()[i] = qint16(std::lround(v * 20));
            else
                y.value.doubleData()[i] = v;
        }
        // The range stops short of both ends of the arrays, so a reduction that ignored first or
        // last would give other end points.
        const int first = 3;
        const int last = samples - 4;
        PixelMapping m;
        QVERIFY(makeMapping(plotOf(width, 80, 0.0, 0.01 * samples * 0.9, -3.0, 3.0), false, false, m));

        QPolygon out;
        reducePoints(x.value, y.value, first, last, m, out);

        // Built from the samples themselves without PointReducer, so the check does not lean on
        // the code under test.
        std::map<int, std::pair<int, int>> expected; // column: lowest and highest row
        QSet<QPair<int, int>> pixels;
        QPoint firstPoint;
        QPoint lastPoint;
        for (int i = first; i <= last; ++i) {
            const QPoint p(m.x.pixel(x.value.at(unsigned(i))), m.y.pixel(y.value.at(unsigned(i))));
            if (i == first)
                firstPoint = p;
            lastPoint = p;
            pixels.insert({p.x(), p.y()});
            // try_emplace() adds a new column with this row as both its lowest and highest. For a
            // known column it leaves the entry alone and returns it, and the pair is then widened.
            auto [at, fresh] = expected.try_emplace(p.x(), p.y(), p.y());
            if (!fresh)
                at->second = {std::min(at->second.first, p.y()), std::max(at->second.second, p.y())};
        }

        // The same table made from the output. Along the way, each point must belong to some
        // sample and columns must not run backwards.
        std::map<int, std::pair<int, int>> found;
        for (qsizetype k = 0; k < out.size(); ++k) {
            const QPoint p = out.at(k);
            QVERIFY2(pixels.contains({p.x(), p.y()}), "every output point is some sample's pixel point");
            if (k > 0)
                QVERIFY(p.x() >= out.at(k - 1).x());
            auto [at, fresh] = found.try_emplace(p.x(), p.y(), p.y());
            if (!fresh)
                at->second = {std::min(at->second.first, p.y()), std::max(at->second.second, p.y())};
        }
        // Equality of the maps means no column is lost or invented and both extremes of each
        // column are exact.
        QVERIFY(found == expected);
        QCOMPARE(out.first(), firstPoint);
        // The last point is compared by column alone, because the reducer ends with an extreme of
        // the run and not necessarily its last sample. The next check asks that the last sample's
        // row lies within that column's span.
        QCOMPARE(out.last().x(), lastPoint.x());
        QVERIFY(found.at(lastPoint.x()).first <= lastPoint.y() && lastPoint.y() <= found.at(lastPoint.x()).second);
        // An entry point and two extremes make at most three points a column. For 500 columns the
        // limit is 1502 points.
        QVERIFY2(out.size() <= 3 * qsizetype(expected.size()) + 2, qPrintable(QString::number(out.size())));
    }

    // The reduction of a regular X reads the extremes from the stored samples; the points
    // must be those that adding every sample's pixel point one by one gives, point for point.
    void storedSamplesReduceAsEverySampleAdded_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<double>("noise");

        const int scaled = VariableType::ScaledShortArray;
        // Noise of a few rows: many samples share each run's extreme rows.
        QTest::newRow("scaled 16-bit, few rows") << scaled << 0.01 << 40000 << 300 << -3.0 << 3.0 << 0.05;
        QTest::newRow("scaled 16-bit, many rows") << scaled << 0.01 << 40000 << 300 << -3.0 << 3.0 << 2.5;
        // With a negative scale the largest stored number is the smallest value, so extremes found
        // in raw numbers change places.
        QTest::newRow("scaled 16-bit, negative scale") << scaled << -0.01 << 40000 << 300 << -3.0 << 3.0 << 1.0;
        // With yMin above yMax, larger values get larger rows, so the highest and lowest samples
        // swap their places on the screen.
        QTest::newRow("scaled 16-bit, Y axis upside down") << scaled << 0.01 << 30000 << 257 << 3.0 << -3.0 << 1.0;
        // The axis is one unit high over 80 rows, so noise of 300 units spreads the samples over
        // many thousands of rows above and below the plot.
        QTest::newRow("scaled 16-bit, beyond the plot") << scaled << 0.01 << 30000 << 200 << 250.0 << 251.0 << 300.0;
        // About 135 samples span 500 columns, so neighbours lie several columns apart and there
        // are no runs to reduce.
        QTest::newRow("scaled 16-bit, narrower than the plot") << scaled << 0.01 << 150 << 500 << -3.0 << 3.0 << 1.0;
        // Runs of thousands of samples, read in chunks.
        QTest::newRow("scaled 16-bit, long runs") << scaled << 0.01 << 300000 << 61 << -3.0 << 3.0 << 1.0;
        QTest::newRow("scaled 16-bit, long runs, few rows") << scaled << 0.01 << 300000 << 61 << -3.0 << 3.0 << 0.05;
        QTest::newRow("float, long runs") << int(VariableType::FloatArray) << 1.0 << 300000 << 61 << -3.0 << 3.0 << 1.0;
        QTest::newRow("double, long runs") << int(VariableType::DoubleArray) << 1.0 << 300000 << 61 << -3.0 << 3.0 << 1.0;
        // Long enough to be reduced in parts on several threads, joined column to column; with
        // a sample or two a column, the parts cannot be joined and the series is reduced in one go.
        QTest::newRow("scaled 16-bit, in parts") << scaled << 0.01 << 4200000 << 700 << -3.0 << 3.0 << 1.0;
        QTest::newRow("double, in parts") << int(VariableType::DoubleArray) << 1.0 << 4200000 << 613 << -3.0 << 3.0
                                          << 1.0;
        QTest::newRow("double, in parts, few samples a column") << int(VariableType::DoubleArray) << 1.0 << 2200000
                                                                << 1500000 << -3.0 << 3.0 << 1.0;
        QTest::newRow("16-bit") << int(VariableType::ShortArray) << 1.0 << 30000 << 311 << -300.0 << 300.0 << 120.0;
        QTest::newRow("32-bit") << int(VariableType::IntArray) << 1.0 << 30000 << 311 << -300.0 << 300.0 << 120.0;
        QTest::newRow("float") << int(VariableType::FloatArray) << 1.0 << 40000 << 300 << -3.0 << 3.0 << 1.0;
        QTest::newRow("float, few rows") << int(VariableType::FloatArray) << 1.0 << 40000 << 300 << -3.0 << 3.0 << 0.03;
        QTest::newRow("double") << int(VariableType::DoubleArray) << 1.0 << 40000 << 300 << -3.0 << 3.0 << 1.0;
        QTest::newRow("double, Y axis upside down") << int(VariableType::DoubleArray) << 1.0 << 40000 << 123 << 3.0
                                                    << -3.0 << 1.0;
    }

    void storedSamplesReduceAsEverySampleAdded()
    {
        QFETCH(int, type);
        QFETCH(double, scale);
        QFETCH(int, samples);
        QFETCH(int, width);
        QFETCH(double, yMin);
        QFETCH(double, yMax);
        QFETCH(double, noise);

        const bool floating = type == VariableType::FloatArray || type == VariableType::DoubleArray;
        QRandomGenerator random(quint32(samples + width + type));
        Array x(VariableType::SeriesArray, samples);
        x.value.seriesArray()->first = -0.37;
        x.value.seriesArray()->increment = 0.01;
        Array y(type, samples);
        if (ScaledShortArray* a = y.value.scaledArray()) {
            a->scale = scale;
            a->offset = 0.25;
        }
        PixelMapping m;
        QVERIFY(makeMapping(plotOf(width, 80, 0.0, 0.01 * samples * 0.9, yMin, yMax), false, false, m));

        // Noise is centred on the middle of the axis, which also works for an upside-down axis or
        // one far from zero, such as 250 to 251.
        const double centre = (yMin + yMax) / 2;
        // Writes a value in the form the row's type holds. set() takes the value itself, while the
        // plain integer types get it rounded to a whole number. The default branch is the double
        // array.
        const auto store = [&](int i, double v) {
            switch (type) {
            case VariableType::ScaledShortArray:
                y.value.scaledArray()->set(unsigned(i), v);
                break;
            case VariableType::ShortArray:
                y.value.shortData()[i] = qint16(std::lround(v));
                break;
            case VariableType::IntArray:
                y.value.intData()[i] = qint32(std::lround(v));
                break;
            case VariableType::FloatArray:
                y.value.floatData()[i] = float(v);
                break;
            default:
                y.value.doubleData()[i] = v;
            }
        };
        int previousColumn = m.x.pixel(x.value.at(0));
        for (int i = 0; i < samples; ++i) {
            double v = centre + (random.generateDouble() * 2 - 1) * noise;
            // One-sample spikes on the first and last samples of some columns, and inside others.
            const int column = m.x.pixel(x.value.at(unsigned(i)));
            // True when the sample before or after this one lies in another column. The index test
            // comes first so that the last sample does not read past the end of X. Sample 0 counts
            // as its own predecessor.
            const bool edge = column != previousColumn || (i + 1 < samples && m.x.pixel(x.value.at(unsigned(i + 1))) != column);
            previousColumn = column;
            // Spikes of 20 times the noise hit about a quarter of the edge samples and one in 500
            // of the others. Columns whose extreme is their first or last sample expose a run
            // boundary that is off by one.
            if ((edge && random.bounded(4) == 0) || random.bounded(500) == 0)
                v += (random.bounded(2) ? 1 : -1) * noise * 20;
            store(i, v);
        }
        // Integer arrays can't hold NaN or infinities. These stores come after the noise and
        // overwrite it.
        if (floating) {
            // NaN samples, whole NaN stretches, infinities and both zeros.
            for (int i = 7; i < samples; i += 97)
                store(i, notANumber);
            // Long enough to fill whole chunks of the long runs.
            for (int i = samples / 2; i < samples / 2 + std::max(400, samples / 100); ++i)
                store(i, notANumber);
            store(samples / 3, HUGE_VAL);
            store(samples / 3 + 211, -HUGE_VAL);
            store(samples / 4, 0.0);
            // The two zeros compare equal but differ in their bits, so a search for extremes may
            // pick either without changing the result.
            store(samples / 4 + 1, -0.0);
        }

        // The reference goes through PointReducer one sample at a time, leaving NaN out before
        // add(). Exact equality then also covers the order of the points, which the column tables
        // of the brute-force test do not.
        QPolygon expected;
        PointReducer reducer(expected);
        const int first = 2;
        const int last = samples - 3;
        for (int i = first; i <= last; ++i) {
            const double v = y.value.at(unsigned(i));
            if (!std::isnan(v))
                reducer.add(m.x.pixel(x.value.at(unsigned(i))), m.y.pixel(v));
        }
        reducer.finish();

        QPolygon out;
        reducePoints(x.value, y.value, first, last, m, out);
        QCOMPARE(out, expected);
        // Again with the same X, as the next of overlaid episodes draws.
        reducePoints(x.value, y.value, first, last, m, out);
        QCOMPARE(out, expected);
    }

    void longRecordingKeepsItsSpike()
    {
        const int n = 10000;
        Array x(VariableType::SeriesArray, n);
        x.value.seriesArray()->first = 0.0;
        x.value.seriesArray()->increment = 1.0;
        Array y(VariableType::DoubleArray, n);
        for (int i = 0; i < n; ++i)
            y.value.doubleData()[i] = (i % 7) * 0.01;
        // About 20 samples share a column and the others stay at or below 0.06. Drawing just one
        // sample in 20, such as 5000 and 5020, would miss this one.
        y.value.doubleData()[5003] = 0.9;
        PixelMapping m;
        QVERIFY(makeMapping(plotOf(500, 100, 0.0, n - 1.0, 0.0, 1.0), false, false, m));

        QPolygon out;
        reducePoints(x.value, y.value, 0, n - 1, m, out);
        QVERIFY2(out.size() <= 3 * 500 + 2, qPrintable(QString::number(out.size())));
        const QPoint spike(m.x.pixel(5003.0), m.y.pixel(0.9));
        QVERIFY(out.contains(spike));
    }

    void reductionLeavesNaNSamplesOut()
    {
        Array x(VariableType::SeriesArray, 6);
        x.value.seriesArray()->first = 0.0;
        x.value.seriesArray()->increment = 1.0;
        Array y(VariableType::DoubleArray, 6);
        const double values[] = {1.0, notANumber, 3.0, notANumber, notANumber, 5.0};
        std::copy(std::begin(values), std::end(values), y.value.doubleData());
        PixelMapping m;
        QVERIFY(makeMapping(plotOf(6, 10, 0.0, 6.0, 0.0, 10.0), false, false, m));

        QPolygon out;
        reducePoints(x.value, y.value, 0, 5, m, out);
        // One unit is one pixel, with the origin at column 9 and row 15. Sample 2 with value 3
        // thus lands on (11, 12), and samples 1, 3 and 4 leave no point.
        QCOMPARE(out, QPolygon({{9, 14}, {11, 12}, {14, 10}}));
        QList<int> kept;
        mapPoints(x.value, y.value, 0, 5, m, out, kept);
        // mapPoints() also returns the number of the sample behind each point, since skipped
        // samples make a point's position differ from its sample number: the third point is sample
        // 5.
        QCOMPARE(kept, QList<int>({0, 2, 5}));
        QCOMPARE(out.size(), 3);
    }

    void errorOffsetsAreHeldAndNaNDrawsNoBar()
    {
        Array errors(VariableType::DoubleArray, 4);
        const double values[] = {2.0, 1e300, notANumber, -HUGE_VAL};
        std::copy(std::begin(values), std::end(values), errors.value.doubleData());
        QList<int> offsets;
        errorOffsets(errors.value, {0, 1, 2, 3}, 0.5, offsets);
        // 2.0 at 0.5 units a pixel is 4 pixels. Huge and infinite errors are held at the pixel
        // limit with their sign, while NaN gets a marker of its own, so that it isn't taken for a
        // bar of some length. The list keeps one entry per requested sample.
        QCOMPARE(offsets, QList<int>({4, kPixelLimit, kNoBar, -kPixelLimit}));
    }

    void histogramEdges_data()
    {
        QTest::addColumn<QPolygon>("points");
        QTest::addColumn<QList<int>>("edges");

        // Inner edges lie midway between neighbours, as 40 does between 30 and 50. The outer ones
        // repeat the nearest half pitch: 30 - 10 = 20 and 90 + 10 = 100.
        QTest::newRow("even pitch, first and last mirrored")
            << QPolygon({{30, 0}, {50, 0}, {70, 0}, {90, 0}}) << QList<int>{20, 40, 40, 60, 60, 80, 80, 100};
        // Integer halves: 5 / 2 gives 2 and 3 / 2 gives 1, so the edges are 0 - 2, 0 + 2, 5 + 1
        // and 8 + 1. Adjacent bars share an edge, leaving neither gap nor overlap.
        QTest::newRow("uneven pitch, halves dropped") << QPolygon({{0, 0}, {5, 0}, {8, 0}})
                                                      << QList<int>{-2, 2, 2, 6, 6, 9};
    }

    void histogramEdges()
    {
        QFETCH(QPolygon, points);
        QFETCH(QList<int>, edges);
        QList<int> found;
        for (int k = 0; k < points.size(); ++k) {
            int left = 0;
            int right = 0;
            // The namespace has to be written out because the test slot of the same name hides the
            // free function inside the class.
            tracePoints::histogramEdges(points, k, left, right);
            found << left << right;
        }
        QCOMPARE(found, edges);
    }

    void thinning_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("byPixels");
        QTest::addColumn<int>("distance");
        QTest::addColumn<QList<int>>("drawn");

        // Points three pixels apart along X.
        QTest::newRow("count 3") << true << false << 3 << QList<int>{2, 5, 8};
        QTest::newRow("count 1") << true << false << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Distance is measured from the first point, which is not drawn itself. Point 1 is 3
        // pixels away, point 2 is 6 and is drawn, and measuring starts again from there.
        QTest::newRow("5 pixels: first point bare") << true << true << 5 << QList<int>{2, 4, 6, 8};
        QTest::newRow("distance 0 draws all") << true << true << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("negative distance draws all") << true << false << -4 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("skipping off") << false << false << 3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }

    void thinning()
    {
        QFETCH(bool, skip);
        QFETCH(bool, byPixels);
        QFETCH(int, distance);
        QFETCH(QList<int>, drawn);
        // The object carries its count or last position from one take() to the next, so each row
        // needs a fresh one and the points must come in drawing order.
        Thinning thinning(skip, byPixels, distance);
        QList<int> taken;
        for (int k = 0; k < 10; ++k)
            if (thinning.take(QPoint(3 * k, 7)))
                taken.append(k);
        QCOMPARE(taken, drawn);
    }

    void dashPatterns_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("lengths");

        QTest::newRow("dash") << 2 << QList<int>{14, 6};
        QTest::newRow("dot") << 3 << QList<int>{2, 3};
        QTest::newRow("dash-dot") << 4 << QList<int>{7, 6, 2, 6};
        QTest::newRow("dash-dot-dot") << 5 << QList<int>{7, 3, 2, 7, 2, 3};
        QTest::newRow("any other") << 17 << QList<int>{14, 6};
    }

    void dashPatterns()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, lengths);
        QList<int> found;
        // The pattern is a list of drawn and blank lengths in pairs, flattened here to on, off,
        // on, off for the comparison.
        for (const auto& [on, off] : dashPattern(style, 1.0, 1.0))
            found << on << off;
        QCOMPARE(found, lengths);
    }

    void dashedSegments_data()
    {
        QTest::addColumn<QPolygon>("line");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<bool>("pict");
        // Consecutive pairs of points are the start and end of one drawn piece, so this is not a
        // connected line.
        QTest::addColumn<QPolygon>("segments");

        // Dashes of 14 with gaps of 6 start at 0, 20 and 40. The last would reach 54 and is cut at
        // the line's end, 50.
        QTest::newRow("dashes along a line") << QPolygon({{0, 0}, {50, 0}}) << 2 << 1.0 << false
                                             << QPolygon({{0, 0}, {14, 0}, {20, 0}, {34, 0}, {40, 0}, {50, 0}});
        // The dash has used 10 of its 14 pixels at the corner, so the remaining 4 go down the next
        // side as a separate piece. The gap of 6 then fills the rest.
        QTest::newRow("a dash runs on over a corner") << QPolygon({{0, 0}, {10, 0}, {10, 10}}) << 2 << 1.0 << false
                                                      << QPolygon({{0, 0}, {10, 0}, {10, 0}, {10, 4}});
        // The repeated point uses up none of the dash: the remaining 4 pixels run from 10 to 14,
        // and the next dash starts at 20.
        QTest::newRow("zero-length segments skipped")
            << QPolygon({{0, 0}, {10, 0}, {10, 0}, {30, 0}}) << 2 << 1.0 << false
            << QPolygon({{0, 0}, {10, 0}, {10, 0}, {14, 0}, {20, 0}, {30, 0}});
        QTest::newRow("dash-dot") << QPolygon({{0, 0}, {0, 30}}) << 4 << 1.0 << false
                                  << QPolygon({{0, 0}, {0, 7}, {0, 13}, {0, 15}, {0, 21}, {0, 28}});
        // Thickness 3: the dots have no length.
        QTest::newRow("empty dots on screen") << QPolygon({{0, 0}, {9, 0}}) << 3 << 3.0 << false
                                              << QPolygon({{0, 0}, {0, 0}, {5, 0}, {5, 0}});
        // Dots still start at 0 and 5, but in a picture an empty dot is stretched to one pixel.
        QTest::newRow("empty dots in a picture") << QPolygon({{0, 0}, {9, 0}}) << 3 << 3.0 << true
                                                 << QPolygon({{0, 0}, {1, 0}, {5, 0}, {6, 0}});
    }

    void dashedSegments()
    {
        QFETCH(QPolygon, line);
        QFETCH(int, style);
        QFETCH(double, thickness);
        QFETCH(bool, pict);
        QFETCH(QPolygon, segments);
        QPolygon out;
        // The clip rectangle reaches far beyond the test lines, so nothing is dropped for being
        // out of view.
        tracePoints::dashedSegments(line, dashPattern(style, thickness, 1.0), QRect(-1000, -1000, 3000, 3000), pict, out);
        QCOMPARE(out, segments);
    }

    void dashesFarOutsideAreDropped()
    {
        QPolygon out;
        tracePoints::dashedSegments(QPolygon({{0, 0}, {20000, 0}, {20000, 50}}), dashPattern(2, 1.0, 1.0),
                                     QRect(19990, -10, 100, 100), false, out);
        // Without clipping, the 20000-pixel side alone would give 1000 dashes, or 2000 points.
        QVERIFY(out.size() < 20);
        // The pattern must keep its phase across the dropped dashes. 20000 is a multiple of the
        // period of 20, so a dash starts at the corner, and the one from 40 to 54 is cut at 50. A
        // shifted phase could end the output elsewhere.
        QCOMPARE(out.last(), QPoint(20000, 50));
    }
};

// Runs the slots without creating an application object, so tests added here can't rely on one,
// such as for widgets.
QTEST_APPLESS_MAIN(TracePointsTest)
#include "tst_tracepoints.moc"
