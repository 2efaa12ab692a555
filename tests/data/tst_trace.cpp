/*
 * Checks how a Trace ties X and Y columns together: its defaults, the cycling of its appearance
 * settings, and the lookups that turn an X value into an index, an interpolated Y or a mean. A
 * lookup returns the nearest index and a signed fraction of the step towards a neighbour, and the
 * interpolation tests build on that pair. The traces hold pointers to columns made earlier in the
 * same function, so the columns outlive them. Preferences are shared by the whole program and are
 * therefore reset before each test.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Builds a DoubleArray variable with the values in list order. An empty list gives a variable of
// size 0, which stands for a column without data.
Variable* doubles(const QList<double>& values)
{
    auto* v = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        v->set(unsigned(i), values[i]);
    return v;
}

QList<double> tenths()
{
    QList<double> values;
    for (int i = 0; i < 10; ++i)
        values << i / 10.0;
    return values;
}

} // namespace

class TestTrace : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and each data row. Without the reset, the red
    // default colour set in newTraceTakesDefaults would reach the tests after it.
    void init() { dataPreferences() = DataPreferences{}; }

    void newTraceTakesDefaults();
    void colorCycle_data();
    void colorCycle();
    void colorCycleVisitsEveryColourOnce();
    void lineThicknessSteps_data();
    void lineThicknessSteps();
    void symbolAndSizeWrap();
    void plotTypeSteps_data();
    void plotTypeSteps();
    void copyParametersLeavesLinksAndResults();
    void indexOnEvenX_data();
    void indexOnEvenX();
    void indexWithoutUsableStep();
    void monotonicLookupIsNearest();
    void unorderedLookup();
    void interpolationStaysInsideY();
    void checkMinMaxIndexOrdersAndClamps();
    void meanOfTrace();
};

void TestTrace::newTraceTakesDefaults()
{
    XColumn x(doubles({0, 1}));
    x.index = 2;
    Column y(doubles({3, 4}));
    y.index = 5;
    const Trace trace(7, &x, &y, nullptr, nullptr);
    QCOMPARE(trace.traceNumber, 7);
    QCOMPARE(trace.groupNumber, 7);
    QCOMPARE(trace.color, QColor(0x28, 0x18, 0x90));
    QCOMPARE(trace.xColumnIndex, 2);
    QCOMPARE(trace.yColumnIndex, 5);
    QCOMPARE(trace.positiveErrorColumnIndex, -1);
    QCOMPARE(trace.negativeErrorColumnIndex, -1);
    QVERIFY(trace.showLine && trace.showSymbols && !trace.showHistogram && !trace.skipSymbols);
    QCOMPARE(trace.lineThickness, 0.25);
    QCOMPARE(trace.symbolSize, 3);
    QCOMPARE(trace.errorBarCapWidth, 4);

    // The constructor reads the preferred colour when it runs, so the preference has to change
    // before the next Trace is made.
    dataPreferences().defaultTraceColor = QColor(Qt::red);
    QCOMPARE(Trace(1).color, QColor(Qt::red));
}

void TestTrace::colorCycle_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QColor>("to");
    QTest::newRow("black") << QColor(0, 0, 0) << false << QColor(0, 0, 126);
    QTest::newRow("last wraps") << QColor(189, 189, 189) << false << QColor(0, 0, 0);
    // White is not a member of the cycle. It goes to black in both directions, whereas black
    // itself steps back to (189, 189, 189).
    QTest::newRow("white forward") << QColor(255, 255, 255) << false << QColor(0, 0, 0);
    QTest::newRow("white backward") << QColor(255, 255, 255) << true << QColor(0, 0, 0);
    // A start colour need not match a member exactly: (70, 0, 0) still has a defined successor,
    // and so does the default colour below.
    QTest::newRow("level 1 red") << QColor(70, 0, 0) << false << QColor(0, 63, 63);
    QTest::newRow("default colour") << QColor(0x28, 0x18, 0x90) << false << QColor(0, 126, 0);
    QTest::newRow("back from dark blue") << QColor(0, 0, 126) << true << QColor(0, 0, 0);
    QTest::newRow("back from black") << QColor(0, 0, 0) << true << QColor(189, 189, 189);
}

void TestTrace::colorCycle()
{
    QFETCH(QColor, from);
    QFETCH(bool, backward);
    Trace trace(1);
    trace.color = from;
    trace.changeColor(backward);
    QTEST(trace.color, "to");
}

void TestTrace::colorCycleVisitsEveryColourOnce()
{
    Trace trace(1);
    trace.color = QColor(0, 0, 0);
    QList<QRgb> seen;
    // The cycle holds exactly 21 colours: 21 steps meet no colour twice, and the last one returns
    // to black.
    for (int i = 0; i < 21; ++i) {
        QVERIFY(!seen.contains(trace.color.rgb()));
        seen << trace.color.rgb();
        const QColor before = trace.color;
        trace.nextColor();
        // The backward step is tried on a second trace so that the forward walk is not disturbed.
        // It must undo the forward step from each member.
        Trace back(1);
        back.color = trace.color;
        back.previousColor();
        QCOMPARE(back.color, before);
    }
    QCOMPARE(trace.color, QColor(0, 0, 0));
}

void TestTrace::lineThicknessSteps_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<double>("to");
    // The steps are 0, 0.25, 1 and then whole numbers up to 14, wrapping at both ends. A value
    // between steps, such as 2.4, moves on to the next whole number, 3.
    QTest::newRow("0 forward") << 0.0 << false << 0.25;
    QTest::newRow("0.25 forward") << 0.25 << false << 1.0;
    QTest::newRow("2.4 forward") << 2.4 << false << 3.0;
    QTest::newRow("14 forward") << 14.0 << false << 0.0;
    QTest::newRow("0 backward") << 0.0 << true << 14.0;
    QTest::newRow("0.25 backward") << 0.25 << true << 0.0;
    QTest::newRow("1 backward") << 1.0 << true << 0.25;
    QTest::newRow("3 backward") << 3.0 << true << 2.0;
}

void TestTrace::lineThicknessSteps()
{
    QFETCH(double, from);
    QFETCH(bool, backward);
    Trace trace(1);
    // Changing the thickness must also switch a hidden line on, or the user's change would not be
    // visible.
    trace.showLine = false;
    trace.lineThickness = from;
    trace.changeLineThickness(backward);
    QTEST(trace.lineThickness, "to");
    QVERIFY(trace.showLine);
}

void TestTrace::symbolAndSizeWrap()
{
    Trace trace(1);
    trace.showSymbols = false;
    // Codes run from 0 to 12 and wrap in both directions, and each change turns hidden symbols on
    // again. The later steps continue from the code left by the earlier ones, so their order
    // matters.
    trace.symbolCode = 12;
    trace.changeSymbol(false);
    QCOMPARE(trace.symbolCode, 0);
    QVERIFY(trace.showSymbols);
    trace.showSymbols = false;
    trace.changeSymbol(true);
    QCOMPARE(trace.symbolCode, 12);
    QVERIFY(trace.showSymbols);
    trace.changeSymbol(true);
    QCOMPARE(trace.symbolCode, 11);

    // Sizes wrap between 0 and 20 in the same way.
    trace.symbolSize = 20;
    trace.incrementSymbolSize();
    QCOMPARE(trace.symbolSize, 0);
    trace.decrementSymbolSize();
    QCOMPARE(trace.symbolSize, 20);
    trace.decrementSymbolSize();
    QCOMPARE(trace.symbolSize, 19);
}

void TestTrace::plotTypeSteps_data()
{
    // Flags as line, symbols, histogram.
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("to");
    QTest::newRow("line and symbols forward") << "LS-" << false << "-S-";
    QTest::newRow("symbols forward") << "-S-" << false << "--H";
    QTest::newRow("histogram forward") << "--H" << false << "L--";
    // A trace that shows nothing has no place in the cycle, so the step leaves it as it is.
    QTest::newRow("nothing forward") << "---" << false << "---";
    QTest::newRow("line backward") << "L--" << true << "--H";
    QTest::newRow("histogram backward") << "--H" << true << "-S-";
    QTest::newRow("symbols backward") << "-S-" << true << "L--";
}

void TestTrace::plotTypeSteps()
{
    QFETCH(QString, from);
    QFETCH(bool, backward);
    Trace trace(1);
    trace.showLine = from[0] == QLatin1Char('L');
    trace.showSymbols = from[1] == QLatin1Char('S');
    trace.showHistogram = from[2] == QLatin1Char('H');
    // Size 0, code 0 and thickness 0 would leave the newly chosen plot type invisible or barely
    // visible. The step must replace them with 3, 3 and 0.25 for the parts it shows.
    trace.symbolSize = 0;
    trace.symbolCode = 0;
    trace.lineThickness = 0.0;
    trace.changePlotType(backward);
    QString to;
    to += trace.showLine ? QLatin1Char('L') : QLatin1Char('-');
    to += trace.showSymbols ? QLatin1Char('S') : QLatin1Char('-');
    to += trace.showHistogram ? QLatin1Char('H') : QLatin1Char('-');
    QTEST(to, "to");
    if (trace.showSymbols) {
        QCOMPARE(trace.symbolSize, 3);
        QCOMPARE(trace.symbolCode, 3);
    }
    if (trace.showLine)
        QCOMPARE(trace.lineThickness, 0.25);
}

void TestTrace::copyParametersLeavesLinksAndResults()
{
    XColumn x(doubles({0, 1}));
    Column y(doubles({0, 1}));
    Trace source(3, &x, &y, &y, nullptr);
    source.hidden = true;
    source.groupNumber = 9;
    source.color = QColor(Qt::green);
    source.lineDash = 4;
    source.errorBarCapWidth = 7;
    source.yMaximum = 12.0;
    source.lineFitSlope = 5.0;

    Trace copy(1);
    copy.copyParametersFrom(&source);
    // Column links, the trace number and fit results stay those of the target. Appearance, the
    // group number and the axis limit come from the source.
    QCOMPARE(copy.xColumn, nullptr);
    QCOMPARE(copy.positiveErrorColumn, nullptr);
    QCOMPARE(copy.traceNumber, 1);
    QCOMPARE(copy.lineFitSlope, 0.0);
    QVERIFY(copy.hidden);
    QCOMPARE(copy.groupNumber, 9);
    QCOMPARE(copy.color, QColor(Qt::green));
    QCOMPARE(copy.lineDash, 4);
    QCOMPARE(copy.errorBarCapWidth, 7);
    QCOMPARE(copy.yMaximum, 12.0);

    // Plain assignment, in contrast, takes over the links, the number and the results as well.
    Trace whole(2);
    whole = source;
    QCOMPARE(whole.positiveErrorColumn, &y);
    QCOMPARE(whole.traceNumber, 3);
    QCOMPARE(whole.lineFitSlope, 5.0);

    copy.setFitAppearance(QColor(Qt::magenta));
    // The fit appearance replaces the copied plot type: a line of thickness 2, without symbols or
    // histogram.
    QVERIFY(copy.showLine && !copy.showSymbols && !copy.showHistogram);
    QCOMPARE(copy.lineThickness, 2.0);
    QCOMPARE(copy.color, QColor(Qt::magenta));
}

void TestTrace::indexOnEvenX_data()
{
    QTest::addColumn<bool>("series");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("fraction");
    for (bool series : {false, true}) {
        const char* kind = series ? "series" : "array";
        // With a step of 0.1 the nearest value to 0.26 is 0.3, so the index is 3 and the fraction
        // is (0.26 - 0.3) / 0.1 = -0.4. The same answers are expected from stored values and from
        // a computed series.
        QTest::addRow("%s 0.26", kind) << series << 0.26 << 3 << -0.4;
        // Beyond either end the result is the end index with fraction 0, so no extrapolation takes
        // place.
        QTest::addRow("%s clamped high", kind) << series << 5.0 << 9 << 0.0;
        QTest::addRow("%s clamped low", kind) << series << -1.0 << 0 << 0.0;
        QTest::addRow("%s 0.12", kind) << series << 0.12 << 1 << 0.2;
    }
}

void TestTrace::indexOnEvenX()
{
    QFETCH(bool, series);
    QFETCH(double, x);
    QFETCH(int, index);
    QFETCH(double, fraction);
    XColumn xs = series ? XColumn(0.0, 0.1, 10) : XColumn(doubles(tenths()));
    QVERIFY(xs.regularX());
    const Trace trace(1, &xs, nullptr, nullptr, nullptr);
    int gotIndex = -1;
    double gotFraction = 99;
    trace.xAxisValueToColumnIndexAndFraction(x, gotIndex, gotFraction);
    QCOMPARE(gotIndex, index);
    QVERIFY2(std::fabs(gotFraction - fraction) < 1e-9, qPrintable(QString::number(gotFraction)));
    // The lookup without a fraction must settle on the same index.
    int plainIndex = -1;
    trace.xAxisValueToColumnIndex(x, plainIndex);
    QCOMPARE(plainIndex, index);
}

void TestTrace::indexWithoutUsableStep()
{
    int index = -1;
    double fraction = 99;

    // A series of step 0, as a sample interval of 0 makes.
    XColumn flat(5.0, 0.0, 10);
    Trace onFlat(1, &flat, nullptr, nullptr, nullptr);
    // Dividing by the step would be a division by zero here, so the lookup has to answer index 0
    // and fraction 0 instead.
    onFlat.xAxisValueToColumnIndexAndFraction(5.0, index, fraction);
    QCOMPARE(index, 0);
    QCOMPARE(fraction, 0.0);

    // A cached spacing from a damaged file must not lead past the data.
    XColumn damaged(doubles(tenths()));
    // 0.5 / 1e-300 is far beyond the range of int, so the result must be limited to the last
    // index, 9, before it is used as one.
    damaged.setDeltaX(1e-300, true, true);
    Trace onDamaged(1, &damaged, nullptr, nullptr, nullptr);
    onDamaged.xAxisValueToColumnIndexAndFraction(0.5, index, fraction);
    QCOMPARE(index, 9);
    // NaN fails ordinary range comparisons, so clamping alone would not catch it; it is expected
    // to give index 0.
    onDamaged.xAxisValueToColumnIndexAndFraction(std::numeric_limits<double>::quiet_NaN(), index, fraction);
    QCOMPARE(index, 0);
    QCOMPARE(fraction, 0.0);

    Trace noColumns(1);
    noColumns.xAxisValueToColumnIndexAndFraction(0.5, index, fraction);
    QCOMPARE(index, 0);
    QCOMPARE(fraction, 0.0);
    // Without columns the output argument keeps its former value, so a caller has to set it
    // beforehand.
    double y = 42;
    noColumns.xAxisValueToYDataValue(0.5, y);
    QCOMPARE(y, 42.0);
    QCOMPARE(noColumns.calculateMeanOfTrace(0, 1), 0.0);
}

void TestTrace::monotonicLookupIsNearest()
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    QRandomGenerator random(12345);
    for (int round = 0; round < 40; ++round) {
        const bool rising = round % 2 == 0;
        // Between 2 and 61 values, alternating between rising and falling rounds.
        const int n = 2 + int(random.bounded(60));
        QList<double> values;
        double v = random.bounded(10.0) - 5.0;
        for (int i = 0; i < n; ++i) {
            values << v;
            // Irregular steps, so that the search is not plain arithmetic.
            const double step = 0.05 + random.bounded(3.0) * (i % 3 == 0 ? 4.0 : 1.0);
            v += rising ? step : -step;
        }
        XColumn xs(doubles(values));
        QVERIFY(xs.monotonicX());
        // Two values have a single step and so count as evenly spaced; the irregular steps show
        // from three values on.
        if (n > 2)
            QVERIFY(!xs.regularX());
        const Trace trace(1, &xs, nullptr, nullptr, nullptr);
        const double lo = std::min(values.first(), values.last());
        const double hi = std::max(values.first(), values.last());
        for (int q = 0; q < 50; ++q) {
            // Queries reach 1 beyond both ends so that clamping is exercised too.
            double x = lo - 1.0 + random.bounded(hi - lo + 2.0);
            // The limit 2 * n keeps q / 2 inside the list for short lists.
            if (q < 2 * n && q % 2 == 0)
                x = values[q / 2]; // hit the values themselves too
            int index = -1;
            double fraction = 0;
            trace.xAxisValueToColumnIndexAndFraction(x, index, fraction);
            const double target = std::clamp(x, lo, hi);
            double best = std::numeric_limits<double>::max();
            for (double value : values)
                best = std::min(best, std::fabs(value - target));
            QVERIFY(index >= 0 && index < n);
            // Distances are compared instead of indices, because a point midway between two values
            // has two nearest ones.
            QCOMPARE(std::fabs(values[index] - target), best);
            // The fraction leads back to x along the neighbouring step.
            double back = values[index];
            // A positive fraction points to the next index and a negative one to the previous,
            // whether the values rise or fall. At the ends it must not point outwards, since the
            // neighbour read here would not exist.
            if (fraction > 0)
                back += fraction * (values[index + 1] - values[index]);
            else if (fraction < 0)
                back += fraction * (values[index] - values[index - 1]);
            QVERIFY2(std::fabs(back - target) < 1e-9, qPrintable(QStringLiteral("%1 vs %2").arg(back).arg(target)));
        }
    }
}

void TestTrace::unorderedLookup()
{
    XColumn xs(doubles({0, 2, 1, 3}));
    Column ys(doubles({10, 20, 30, 40}));
    QVERIFY(!xs.monotonicX());
    const Trace trace(1, &xs, &ys, nullptr, nullptr);
    int index = -1;
    double fraction = 0;
    // The first pair that encloses 1.5 is 0 to 2, at indices 0 and 1, although later pairs enclose
    // it too. 2 is the nearer end, so the index is 1 and the fraction (1.5 - 2) / (2 - 0) = -0.25.
    trace.xAxisValueToColumnIndexAndFraction(1.5, index, fraction);
    QCOMPARE(index, 1);
    QCOMPARE(fraction, -0.25);
    double y = 0;
    trace.xAxisValueToYDataValue(1.5, y);
    // 20 - 0.25 * (20 - 10) = 17.5.
    QCOMPARE(y, 17.5);
    // The largest value is enclosed by no pair: the nearest value answers.
    trace.xAxisValueToColumnIndexAndFraction(3.0, index, fraction);
    QCOMPARE(index, 3);
    QCOMPARE(fraction, 0.0);
}

void TestTrace::interpolationStaysInsideY()
{
    XColumn xs(doubles(tenths()));
    // Ten X values but three Y values: an index valid for X may lie outside Y.
    Column ys(doubles({1, 2, 4}));
    const Trace trace(1, &xs, &ys, nullptr, nullptr);
    double y = 0;
    trace.xAxisValueToYDataValue(0.8, y);
    QCOMPARE(y, 4.0); // beyond the Y data: the last value
    trace.xAxisValueToYDataValue(0.22, y);
    QCOMPARE(y, 4.0); // the neighbour it would need does not exist
    trace.xAxisValueToYDataValue(0.15, y);
    QCOMPARE(y, 3.0); // index 2, fraction -0.5 towards Y[1]
    // Midway between the first two points either index gives the same Y: 1 + 0.5 * (2 - 1) = 1.5.
    trace.xAxisValueToYDataValue(0.05, y);
    QCOMPARE(y, 1.5);
    trace.xAxisValueToYDataValue(0.0, y);
    QCOMPARE(y, 1.0);

    Column empty(doubles({}));
    const Trace onEmpty(1, &xs, &empty, nullptr, nullptr);
    y = 42;
    onEmpty.xAxisValueToYDataValue(0.5, y);
    QCOMPARE(y, 42.0);
}

void TestTrace::checkMinMaxIndexOrdersAndClamps()
{
    XColumn xs(doubles({0, 1, 2, 3, 4}));
    Column ys(doubles({5, 6, 7, 8}));
    const Trace trace(1, &xs, &ys, nullptr, nullptr);
    // The pair is first put in order, giving -2 and 7, and then limited to 0 and 3. The upper
    // limit comes from the four Y values, not the five X values.
    int i1 = 7;
    int i2 = -2;
    trace.checkMinMaxIndex(i1, i2);
    QCOMPARE(i1, 0);
    QCOMPARE(i2, 3);

    // The bounds may be given in reverse. 1.2 is nearest to index 1; 3.6 is nearest to index 4,
    // which is limited to 3.
    trace.xAxisRangeToColumnIndex(3.6, 1.2, i1, i2);
    QCOMPARE(i1, 1);
    QCOMPARE(i2, 3);
}

void TestTrace::meanOfTrace()
{
    XColumn regular(doubles(tenths()));
    Column ys(doubles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const Trace onRegular(1, &regular, &ys, nullptr, nullptr);
    // Both ends count: indices 1 to 3 hold 1, 2 and 3, with mean 2. Swapped bounds give the same
    // result.
    QCOMPARE(onRegular.calculateMeanOfTrace(0.1, 0.3), 2.0);
    QCOMPARE(onRegular.calculateMeanOfTrace(0.3, 0.1), 2.0);

    XColumn irregular(doubles({0, 2, 1, 3, 2.5}));
    const Trace onIrregular(1, &irregular, &ys, nullptr, nullptr);
    // With irregular X the values are picked by their X, so swapped bounds select nothing and the
    // mean is 0 instead of a division by a zero count.
    QCOMPARE(onIrregular.calculateMeanOfTrace(2, 1), 0.0);
    QCOMPARE(onIrregular.calculateMeanOfTrace(0.5, 2.5), 7.0 / 3.0); // Y at X 2, 1 and 2.5
}

// QColor works without a GUI application, so a core application is enough here.
QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
