/*
 * Checks how data columns keep their smallest and largest values, the spacing of x values, and
 * titles with units in step with the stored numbers. Most tests build a Variable from a short
 * list, hand it to a Column or XColumn, change it and compare both the values and the figures
 * derived from them. Those figures are cached: scaling may adjust them, and reported changes or a
 * stale mark cause them to be worked out again on the next request. The range code is also
 * compared with a plain loop over random arrays. Unit conversion depends on shared preferences,
 * which are reset before each test.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/SeriesArray.h"
#include "data/ValueRange.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The caller gets a new array and passes it to a column, which the tests rely on to look after it;
// they never delete it themselves. An empty list gives an array of size 0, not a null pointer.
Variable* doubles(const QList<double>& values)
{
    auto* v = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        v->set(unsigned(i), values[i]);
    return v;
}

// The column must have a data array, as the pointer is not checked. Reading goes through at(), not
// through raw storage.
QList<double> valuesOf(const Column& column)
{
    QList<double> values;
    for (unsigned i = 0; i < column.dataArray->size(); ++i)
        values << column.dataArray->at(i);
    return values;
}

SIUnits unitsFrom(const QString& text)
{
    SIUnits units;
    units.extractFromString(text);
    return units;
}

// Shows the cached values that the column keeps to itself.
class ProbeColumn : public Column {
public:
    using Column::Column;
    // Reads the cache without setting off a calculation. A 0 here means that the smallest positive
    // value is not known and has to be searched for.
    double cachedMinimumPositive() const { return minimumPositive; }
    bool isRangeStale() const { return rangeStale; }
};

} // namespace

class TestColumns : public QObject {
    Q_OBJECT
private slots:
    // unitsConvertOnConstruction() changes the shared preferences, and later tests must not
    // inherit that.
    void init() { dataPreferences() = DataPreferences{}; }

    void setMinMaxStoresOnlyARealRange_data();
    void setMinMaxStoresOnlyARealRange();
    void multiplyByScalesValuesAndRange();
    void plusShiftsValuesAndRange();
    void rangeOfAColumnWithoutValues();
    void rangeOfStoredValues_data();
    void rangeOfStoredValues();
    void rangeInPiecesAsElementByElement_data();
    void rangeInPiecesAsElementByElement();
    void spacingAndFlags_data();
    void spacingAndFlags();
    void tooShortXColumnHasNoSpacing_data();
    void tooShortXColumnHasNoSpacing();
    void seriesXColumnKnowsItsSpacing();
    void setDeltaXOfZeroMarksStale();
    void xColumnMultiplyScalesSpacing();
    void titlesAndUnits();
    void unitsConvertOnConstruction_data();
    void unitsConvertOnConstruction();
    void xColumnTakesOverAColumn();
};

void TestColumns::setMinMaxStoresOnlyARealRange_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("stored");
    // A pair counts as a range only when the minimum lies below the maximum, so equal values are
    // refused whether they are 0 or not. A maximum of 0 alone is fine.
    QTest::newRow("0, 0") << 0.0 << 0.0 << false;
    QTest::newRow("5, 5") << 5.0 << 5.0 << false;
    QTest::newRow("-1, 0") << -1.0 << 0.0 << true;
}

void TestColumns::setMinMaxStoresOnlyARealRange()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, stored);
    // No row uses 7 and 9 as its pair, so the answer tells where it came from: the stored range,
    // or a fresh calculation after the pair was refused.
    ProbeColumn column(doubles({7, 9}));
    column.setMinMax(min, max, min);
    QCOMPARE(column.isRangeStale(), !stored);
    double lo = 0;
    double hi = 0;
    QVERIFY(column.getMinMax(lo, hi));
    QCOMPARE(lo, stored ? min : 7.0);
    QCOMPARE(hi, stored ? max : 9.0);
}

void TestColumns::multiplyByScalesValuesAndRange()
{
    ProbeColumn column(doubles({-1, 0.5, 3}));
    QVERIFY(column.calculateMinMax());
    QCOMPARE(column.cachedMinimumPositive(), 0.5);

    // A factor of 1 must leave the cache as it is.
    column.multiplyBy(1.0);
    QCOMPARE(valuesOf(column), (QList<double>{-1, 0.5, 3}));
    QCOMPARE(column.cachedMinimumPositive(), 0.5);

    // A negative factor swaps the ends: the range -1 to 3 becomes -6 to 2. The smallest positive
    // value cannot be scaled along, since 0.5 turns into -1, so it is reset to 0 while the range
    // itself stays valid.
    column.multiplyBy(-2.0);
    QCOMPARE(valuesOf(column), (QList<double>{2, -1, -6}));
    QCOMPARE(column.cachedMinimumPositive(), 0.0);
    QVERIFY(!column.isRangeStale());
    double lo = 0;
    double hi = 0;
    QVERIFY(column.getMinMax(lo, hi));
    QCOMPARE(lo, -6.0);
    QCOMPARE(hi, 2.0);
    double positive = 0;
    // The reset value makes this call search the data, where 2 is the only positive element left.
    QVERIFY(column.getMinPositive(positive));
    QCOMPARE(positive, 2.0);

    // Without a positive value the range says so, scaled or not.
    ProbeColumn negative(doubles({-4, -2}));
    QVERIFY(negative.calculateMinMax());
    // When nothing is positive the cache holds a large marker value. Scaling that by 1e-3 would
    // turn it into an ordinary looking number, so it has to come through unchanged.
    negative.multiplyBy(1e-3);
    QVERIFY(negative.getMinPositive(positive));
    QCOMPARE(positive, negative.dataArray->minPositiveElement());
}

void TestColumns::plusShiftsValuesAndRange()
{
    ProbeColumn column(doubles({-1, 2}));
    QVERIFY(column.calculateMinMax());
    column.plus(0.0);
    QCOMPARE(column.cachedMinimumPositive(), 2.0);
    // Shifting can make a negative element positive. Moving the cached 2 along would give 3.5, but
    // -1 has become 0.5, so the cached value is dropped and searched for again.
    column.plus(1.5);
    QCOMPARE(valuesOf(column), (QList<double>{0.5, 3.5}));
    QCOMPARE(column.cachedMinimumPositive(), 0.0);
    double lo = 0;
    double hi = 0;
    QVERIFY(column.getMinMax(lo, hi));
    QCOMPARE(lo, 0.5);
    QCOMPARE(hi, 3.5);
    double positive = 0;
    QVERIFY(column.getMinPositive(positive));
    QCOMPARE(positive, 0.5);
}

void TestColumns::rangeOfAColumnWithoutValues()
{
    Column noData;
    Column empty(doubles({}));
    // The two cases differ: the first column has no array at all, the second has one of size 0.
    // Both must report failure and leave the caller's variables as they were.
    for (Column* column : {&noData, &empty}) {
        double lo = 42;
        double hi = 43;
        double positive = 44;
        QVERIFY(!column->getMinMax(lo, hi));
        QVERIFY(!column->getMinPositive(positive));
        QCOMPARE(lo, 42.0);
        QCOMPARE(hi, 43.0);
        QCOMPARE(positive, 44.0);
        // Nothing to compare here; the calls only have to cope with absent values.
        column->multiplyBy(3.0);
        column->plus(1.0);
    }
}

void TestColumns::rangeOfStoredValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("lowPositive");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The result when no element is above 0. It is an ordinary number and not a failure, as
    // getMinPositive() still returns true.
    const double noPositive = 3.4028234663852886e38;
    QTest::newRow("double") << int(VariableType::DoubleArray) << QList<double>{3, -2, 5, 0.5, -7} << -7.0 << 5.0
                            << 0.5;
    // A NaN first element stands as both extremes; a later one is passed over.
    QTest::newRow("double, NaN first") << int(VariableType::DoubleArray) << QList<double>{nan, 2, -1} << nan << nan
                                       << 2.0;
    QTest::newRow("double, NaN later") << int(VariableType::DoubleArray) << QList<double>{1, nan, -1, 4} << -1.0
                                       << 4.0 << 1.0;
    // Zero may be the maximum but does not count as positive.
    QTest::newRow("double, none positive") << int(VariableType::DoubleArray) << QList<double>{-3, 0, -1} << -3.0
                                           << 0.0 << noPositive;
    QTest::newRow("float") << int(VariableType::FloatArray) << QList<double>{2.5, -1.5, 0.25} << -1.5 << 2.5 << 0.25;
    QTest::newRow("short") << int(VariableType::ShortArray) << QList<double>{4, -9, 1, 0} << -9.0 << 4.0 << 1.0;
    // These values do not fit into 16 bits, so handling them as short would show.
    QTest::newRow("int") << int(VariableType::IntArray) << QList<double>{-100000, 70000, 3} << -100000.0 << 70000.0
                         << 3.0;
}

void TestColumns::rangeOfStoredValues()
{
    QFETCH(int, kind);
    QFETCH(QList<double>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, lowPositive);
    auto* v = new Variable(VariableType(VariableType::Code(kind)), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        v->set(unsigned(i), values[i]);
    Column column(v);
    double lo = 0;
    double hi = 0;
    double positive = 0;
    QVERIFY(column.getMinMax(lo, hi));
    QVERIFY(column.getMinPositive(positive));
    // NaN equals nothing, itself included, so an expected NaN needs its own test. Everything else
    // must match exactly.
    const auto same = [](double a, double b) { return std::isnan(b) ? std::isnan(a) : a == b; };
    QVERIFY2(same(lo, low), qPrintable(QString::number(lo)));
    QVERIFY2(same(hi, high), qPrintable(QString::number(hi)));
    QCOMPARE(positive, lowPositive);
}

namespace {

// The range element by element, as the column defines it.
template<typename T>
void rangeOneByOne(const std::vector<T>& data, T& low, T& high, T& positive, bool& found)
{
    // Needs at least one element. Every comparison with NaN is false, so a NaN taken here stays to
    // the end while one met later changes nothing. As the tests are strict, the first of two equal
    // values stands, which decides between 0.0 and -0.0.
    low = high = data[0];
    found = false;
    for (const T v : data) {
        if (v < low)
            low = v;
        if (v > high)
            high = v;
        // Until found is set, positive has no value; the caller may read it only when found is
        // true.
        if (v > T(0) && (!found || v < positive)) {
            positive = v;
            found = true;
        }
    }
}

// Long arrays of one kind of content, given to the range in pieces of random length.
template<typename T>
void compareRanges(const QString& content, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int trial = 0; trial < 40; ++trial) {
        // Between 1 and 3000 elements, since the reference loop reads data[0] without asking.
        std::vector<T> data(1 + random.bounded(3000));
        for (T& v : data)
            v = T(random.generateDouble() * 200 - 100);
        const T nan = std::numeric_limits<T>::quiet_NaN();
        const auto at = [&] { return random.bounded(quint32(data.size())); };
        if (content == "NaN first")
            data[0] = nan;
        // The places are drawn at random and may repeat, so up to 20 elements become NaN. "NaN
        // inside" can hit the first element as well.
        if (content == "NaN inside" || content == "NaN first")
            for (int k = 0; k < 20; ++k)
                data[at()] = nan;
        if (content == "zeros at the bottom" || content == "zeros at the top") {
            // Pushes all values to one side of zero: -30 becomes 31 with sign 1 and -31 with sign
            // -1. No magnitude is below 1, so the zeros put in next are the minimum or the
            // maximum.
            const T sign = content == "zeros at the bottom" ? T(1) : T(-1);
            for (T& v : data)
                v = sign * std::abs(v) + sign;
            // Zeros of both signs are mixed, so the range must keep the sign of the one met first,
            // even when they fall into different pieces.
            for (int k = 0; k < 5; ++k)
                data[at()] = random.bounded(2) ? T(0) : -T(0);
        }
        if (content == "infinities") {
            data[at()] = std::numeric_limits<T>::infinity();
            data[at()] = -std::numeric_limits<T>::infinity();
        }
        if (content == "none positive")
            for (T& v : data)
                v = -std::abs(v);
        ValueRange<T> range;
        for (size_t i = 0; i < data.size();) {
            // Pieces hold 1 to 700 elements, cut to what is left. The result must not depend on
            // where the cuts fall, and the lower bound of 1 keeps the loop moving.
            const size_t n = std::min<size_t>(data.size() - i, 1 + random.bounded(700));
            range.add(data.data() + i, quint32(n));
            i += n;
        }
        T low, high, positive;
        bool found;
        rangeOneByOne(data, low, high, positive, found);
        double lo = 0, hi = 0, pos = 0;
        QVERIFY(range.result(lo, hi, pos));
        // Bit for bit: the sign of a zero and a NaN too.
        const auto same = [](double a, double b) {
            // QCOMPARE allows doubles a small relative difference and cannot tell 0.0 from -0.0,
            // hence the separate comparison.
            return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
        };
        QVERIFY2(same(lo, double(low)), qPrintable(QString("low %1, expected %2").arg(lo).arg(double(low))));
        QVERIFY2(same(hi, double(high)), qPrintable(QString("high %1, expected %2").arg(hi).arg(double(high))));
        QCOMPARE(pos, found ? double(positive) : 3.4028234663852886e38);
    }
}

} // namespace

void TestColumns::rangeInPiecesAsElementByElement_data()
{
    QTest::addColumn<bool>("asFloat");
    QTest::addColumn<QString>("content");
    for (const bool asFloat : {false, true}) {
        // compareRanges() recognises these names by their text. "noise" matches no branch and
        // leaves the random values alone, and so would a misspelt name. Seven contents for two
        // types give 14 rows.
        for (const char* content :
             {"noise", "NaN first", "NaN inside", "zeros at the bottom", "zeros at the top", "infinities",
              "none positive"}) {
            QTest::addRow("%s, %s", asFloat ? "float" : "double", content) << asFloat << QString(content);
        }
    }
}

void TestColumns::rangeInPiecesAsElementByElement()
{
    QFETCH(bool, asFloat);
    QFETCH(QString, content);
    // Every content and element type draws its own numbers, as the type shifts the seed by one.
    const quint32 seed = quint32(qHash(content)) + asFloat;
    if (asFloat)
        compareRanges<float>(content, seed);
    else
        compareRanges<double>(content, seed);
}

void TestColumns::spacingAndFlags_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("monotonic");
    QTest::addColumn<double>("spacing");
    // Regular allows steps to differ from the first by 5 %: the steps 1, 1.05 and 0.95 pass here,
    // while 1.06 in the next row does not.
    QTest::newRow("step 5 % above the first") << QList<double>{0, 1, 2.05, 3} << true << true << 1.0;
    QTest::newRow("step 6 % above the first") << QList<double>{0, 1, 2.06, 3} << false << true << 1.0;
    // Where values run one way, the spacing is last minus first over the number of steps, such as
    // (2 - 10) / 3 in the last row. This reversing row expects 0.5, its extent of 1 over two
    // steps, not (0.5 - 0) / 2 = 0.25.
    QTest::newRow("reversing") << QList<double>{0, 1, 0.5} << false << false << 0.5;
    QTest::newRow("falling") << QList<double>{3, 2, 1} << true << true << -1.0;
    QTest::newRow("first step 0") << QList<double>{0, 0, 1, 2} << true << true << 2.0 / 3.0;
    QTest::newRow("constant") << QList<double>{5, 5, 5} << false << false << 0.0;
    QTest::newRow("falling irregular") << QList<double>{10, 8, 3, 2} << false << true << -8.0 / 3.0;
}

void TestColumns::spacingAndFlags()
{
    QFETCH(QList<double>, values);
    XColumn x(doubles(values));
    QTEST(x.regularX(), "regular");
    QTEST(x.monotonicX(), "monotonic");
    QTEST(x.deltaX(), "spacing");
    double spacing = 0;
    bool regular = false;
    bool monotonic = false;
    // The combined call must agree with the three separate ones.
    QVERIFY(x.getDeltaX(spacing, regular, monotonic));
    QTEST(regular, "regular");
    QTEST(monotonic, "monotonic");
    QTEST(spacing, "spacing");
}

void TestColumns::tooShortXColumnHasNoSpacing_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("single point") << QList<double>{4};
    QTest::newRow("empty") << QList<double>{};
}

void TestColumns::tooShortXColumnHasNoSpacing()
{
    QFETCH(QList<double>, values);
    XColumn x(doubles(values));
    // With fewer than two points the separate calls answer with defaults, 0 and true, whereas
    // getDeltaX() returns false and writes nothing. The starting values 9, false and false differ
    // from those defaults, so any write would show.
    QCOMPARE(x.deltaX(), 0.0);
    QVERIFY(x.regularX());
    QVERIFY(x.monotonicX());
    double spacing = 9;
    bool regular = false;
    bool monotonic = false;
    QVERIFY(!x.getDeltaX(spacing, regular, monotonic));
    QCOMPARE(spacing, 9.0);
    QVERIFY(!regular);
    QVERIFY(!monotonic);
}

void TestColumns::seriesXColumnKnowsItsSpacing()
{
    XColumn x(0.0, 0.1, 10);
    QVERIFY(x.isAnXAxisColumn());
    QCOMPARE(x.dataArray->size(), 10u);
    QCOMPARE(x.dataArray->at(9), 0.9);
    // The spacing was set at construction: a change that nobody reported is not seen.
    x.dataArray->seriesArray()->increment = 5.0;
    // The old spacing is still reported although the increment is now 5. Code that changes the
    // data directly has to call dataWasModified(), or spacing and flags stay as they were.
    QCOMPARE(x.deltaX(), 0.1);
    QVERIFY(x.regularX());
    QVERIFY(x.monotonicX());

    x.dataWasModified();
    QCOMPARE(x.deltaX(), 5.0);

    // A series handed in is measured from its increment alone.
    auto* series = new Variable(VariableType(VariableType::SeriesArray), 1000000u);
    series->seriesArray()->first = 2.0;
    series->seriesArray()->increment = -0.5;
    XColumn y(series);
    QCOMPARE(y.deltaX(), -0.5);
}

void TestColumns::setDeltaXOfZeroMarksStale()
{
    XColumn x(doubles({0, 2, 4}));
    // These figures contradict the data on purpose, whose step is 2 and regular, so the checks
    // show that given values win over measured ones.
    x.setDeltaX(0.5, false, true);
    QCOMPARE(x.deltaX(), 0.5);
    QVERIFY(!x.regularX());
    // A spacing of 0 is not stored but asks for a new measurement, which also overrides the two
    // flags passed along.
    x.setDeltaX(0.0, false, false);
    QCOMPARE(x.deltaX(), 2.0);
    QVERIFY(x.regularX());
}

void TestColumns::xColumnMultiplyScalesSpacing()
{
    XColumn x(doubles({0, 2, 4}));
    // Asking first puts the spacing into the cache, so the scaling below has a stored value to
    // adjust: 2 * -0.5 = -1.
    QCOMPARE(x.deltaX(), 2.0);
    x.multiplyBy(-0.5);
    QCOMPARE(x.deltaX(), -1.0);
    QCOMPARE(valuesOf(x), (QList<double>{0, -1, -2}));
    // Drops the adjusted spacing, so the next answer is measured from 0, -1, -2 and must agree
    // with it.
    x.dataWasModified();
    QCOMPARE(x.deltaX(), -1.0);
}

void TestColumns::titlesAndUnits()
{
    Column column(doubles({1, 2}));
    column.setTitle(QStringLiteral("B"));
    // updateTitle() only fills in a missing title; setTitle() is the one that replaces.
    column.updateTitle(QStringLiteral("A"));
    QCOMPARE(column.getTitle(), QStringLiteral("B"));
    QCOMPARE(column.fullTitle(), QStringLiteral("B"));

    Column untitled(doubles({1}));
    untitled.updateTitle(QStringLiteral("A"));
    QCOMPARE(untitled.getTitle(), QStringLiteral("A"));

    Column current(doubles({2, 4}));
    // The part in brackets is taken as the unit and the prefix is worked into the values: 2 pA is
    // stored as 2e-12 with unit A.
    current.setTitleAndUnits(QStringLiteral("Current (pA)"));
    QCOMPARE(current.getTitle(), QStringLiteral("Current"));
    QCOMPARE(current.fullTitle(), QStringLiteral("Current (A)"));
    QCOMPARE(valuesOf(current), (QList<double>{2e-12, 4e-12}));

    Column plain(doubles({3}));
    plain.setTitleAndUnits(QStringLiteral("  Count  "));
    QCOMPARE(plain.getTitle(), QStringLiteral("Count"));
    QVERIFY(plain.getUnits().unit.isEmpty());

    Column time(doubles({2}));
    time.setTitle(QStringLiteral("Kept"));
    // The existing title stays, but the units are taken and converted: 2 min becomes 120 s.
    time.updateTitleAndUnits(QStringLiteral("Lost"), unitsFrom(QStringLiteral("min")));
    QCOMPARE(time.fullTitle(), QStringLiteral("Kept (s)"));
    QCOMPARE(valuesOf(time), (QList<double>{120}));
}

void TestColumns::unitsConvertOnConstruction_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("autoSI");
    QTest::addColumn<bool>("autoTime");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("fullTitle");
    QTest::newRow("mV") << "mV" << true << true << 0.005 << "T (V)";
    QTest::newRow("mV kept") << "mV" << false << true << 5.0 << "T (mV)";
    QTest::newRow("min") << "min" << true << true << 300.0 << "T (s)";
    // Minutes follow autoTime alone, as they stay unconverted here with autoSI on. Likewise "mV
    // kept" depends on autoSI only.
    QTest::newRow("min kept") << "min" << true << false << 5.0 << "T (min)";
}

void TestColumns::unitsConvertOnConstruction()
{
    QFETCH(QString, units);
    QFETCH(bool, autoSI);
    QFETCH(bool, autoTime);
    // Conversion takes place in the constructor, so the preferences must be set before the columns
    // are made.
    dataPreferences().autoSI = autoSI;
    dataPreferences().autoTime = autoTime;
    const QString title = QStringLiteral("T");
    Column column(title, unitsFrom(units), doubles({5, 10}));
    QTEST(column.dataArray->at(0), "value");
    QTEST(column.fullTitle(), "fullTitle");

    XColumn x(title, unitsFrom(units), doubles({5, 10}));
    QTEST(x.dataArray->at(0), "value");
    // The spacing has to be that of the converted values: 0.005 for 5 and 10 mV stored in V.
    QCOMPARE(x.deltaX(), x.dataArray->at(1) - x.dataArray->at(0));
}

void TestColumns::xColumnTakesOverAColumn()
{
    Column column(QStringLiteral("Stim"), unitsFrom(QStringLiteral("V")), doubles({1, 2, 3}));
    column.index = 4;
    Variable* data = column.dataArray;
    // The array is moved, not copied: the source column ends up with a null pointer, so the two
    // never share it. Index, title and units go along.
    XColumn x(&column);
    QVERIFY(x.isAnXAxisColumn());
    QCOMPARE(x.dataArray, data);
    QCOMPARE(column.dataArray, nullptr);
    QCOMPARE(x.index, 4);
    QCOMPARE(x.fullTitle(), QStringLiteral("Stim (V)"));
    QCOMPARE(x.deltaX(), 1.0);

    // Has to be announced before the constructor runs; the test also fails if the message does not
    // come. The cast below selects the constructor taking a Column, as a bare nullptr would fit
    // other pointers too.
    QTest::ignoreMessage(QtDebugMsg, "NULL Column passed to constructor");
    XColumn empty(static_cast<Column*>(nullptr));
    QCOMPARE(empty.dataArray, nullptr);
    QVERIFY(empty.isAnXAxisColumn());
    QCOMPARE(empty.deltaX(), 0.0);
}

QTEST_GUILESS_MAIN(TestColumns)
#include "tst_columns.moc"
