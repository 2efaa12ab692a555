// Largest, smallest and smallest positive element, and zero tests, of whole variables.

#include "data/Variable.h"

#include "tst_variable_support.h"

#include <QtTest>

#include <cmath>

using namespace variableText;

namespace {
// The result the tests expect from minPositiveElement() when no element is above zero, and for
// kinds it does not handle.
constexpr double none = 3.4028234663852886e38;
}

// Checks the whole-variable queries against values worked out by hand. Each data row gives a
// variable as text, which make() builds and a Release guard covers before the query runs. The last
// two slots have no rows: one fixes the result and debug message for kinds the queries do not
// handle, the other checks that asking changes neither contents nor flag.
class TestVariableQueries : public QObject
{
    Q_OBJECT

private slots:
    void extremes_data();
    void extremes();
    void minPositive_data();
    void minPositive();
    void hasZero_data();
    void hasZero();
    void unknownKindsGiveTheirMessage();
    void queriesLeaveTheVariableAlone();
};

void TestVariableQueries::extremes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    const double nan = std::nan("");
    addRow("int scalar", "int -4", -4.0, -4.0);
    addRow("double scalar", "double 2.5", 2.5, 2.5);
    addRow("short", "short[] 3 -7 9 0", 9.0, -7.0);
    addRow("float", "float[] 0.5 -1.5", 0.5, -1.5);
    // Comparisons with NaN are false, so a NaN in first place is never replaced, and one further
    // on is never taken, as the next row shows.
    addRow("NaN first stays", "double[] nan 5", nan, nan);
    addRow("NaN later never taken", "double[] 5 nan 3", 5.0, 3.0);
    addRow("empty array", "double[]", 0.0, 0.0);
    // The ends decide: the last element is 1 + 3 * 2 = 7. With a negative step the first element
    // is the largest instead.
    addRow("rising series", "series 1 2 4", 7.0, 1.0);
    addRow("falling series", "series 10 -2 6", 10.0, 0.0);
    addRow("huge series", "series 0 1 1000000000", 999999999.0, 0.0);
    addRow("empty series", "series 1 1 0", 0.0, 0.0);
    addRow("scaled positive", "scaled 0.5 1 : -4 2", 2.0, -1.0);
    // A negative scale swaps the roles of the samples: the smallest, -4, gives 2, and the largest,
    // 2, gives -1.
    addRow("scaled negative", "scaled -0.5 0 : -4 2", 2.0, -1.0);
    addRow("scaled empty", "scaled 1 0 :", 0.0, 0.0);
}

void TestVariableQueries::extremes()
{
    QFETCH(QString, text);
    QFETCH(double, max);
    QFETCH(double, min);
    Variable v = make(text);
    Release release(v);
    // NaN is not equal to itself, so an expected NaN is tested with isnan() rather than compared.
    if (std::isnan(max))
        QVERIFY(std::isnan(v.maxElement()));
    else
        QCOMPARE(v.maxElement(), max);
    if (std::isnan(min))
        QVERIFY(std::isnan(v.minElement()));
    else
        QCOMPARE(v.minElement(), min);
}

void TestVariableQueries::minPositive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // A scalar is returned as it is, with no test for being positive.
    addRow("int scalar keeps its sign", "int -4", -4.0);
    addRow("int array", "int[] -3 0 7 2", 2.0);
    addRow("none positive", "int[] -3 0", none);
    addRow("double array", "double[] 0.25 -1 0.5", 0.25);
    addRow("empty", "double[]", none);
    // The elements run -5, -3, -1, 1, so the answer is the first one above zero.
    addRow("series crossing zero", "series -5 2 10", 1.0);
    addRow("series positive rising", "series 3 1 10", 3.0);
    addRow("series positive falling", "series 10 -2 3", 6.0);
    // The run is 10, 8, 6, 4, 2, 0. Zero does not count as positive, so the answer is 2, one step
    // before it.
    addRow("series falling through zero", "series 10 -2 10", 2.0);
    // Two elements, -5 and -3, end before the series would cross zero.
    addRow("series ends below zero", "series -5 2 2", none);
    addRow("series falling negative", "series -5 -2 10", none);
    addRow("series constant positive", "series 4 0 10", 4.0);
    addRow("series constant zero", "series 0 0 10", none);
    addRow("series empty", "series 1 1 0", none);
    addRow("scaled positive scale", "scaled 2 1 : -3 4 1", 3.0);
    // The samples stand for 7, 3 and -7, so the positive sample is the one that does not count.
    addRow("scaled negative scale", "scaled -2 1 : -3 -1 4", 3.0);
    addRow("scaled without qualifying sample", "scaled 2 1 : -3 0", none * 2 + 1);
}

void TestVariableQueries::minPositive()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    Variable v = make(text);
    Release release(v);
    QCOMPARE(v.minPositiveElement(), expected);
}

// The rounded column asks whether an element would round to zero. It affects arrays and series,
// but a double scalar of 0.4 gives false either way.
void TestVariableQueries::hasZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rounded");
    QTest::addColumn<bool>("expected");
    addRow("int zero", "int 0", false, true);
    addRow("double 0.4 rounded", "double 0.4", true, false);
    addRow("double 0.4 exact", "double 0.4", false, false);
    addRow("short array", "short[] 3 0", false, true);
    addRow("int array", "int[] 3 1", true, false);
    addRow("doubles rounded", "double[] 0.4 7", true, true);
    addRow("doubles exact", "double[] 0.4 7", false, false);
    // The rounded test takes -0.5 but not 0.5, in line with halves rounding upwards.
    addRow("rounded lower bound", "float[] -0.5", true, true);
    addRow("rounded upper bound", "float[] 0.5", true, false);
    addRow("series starting at zero", "series 0 1 5", false, true);
    addRow("series running away", "series 5 1 1000000000", false, false);
    // The third element is 5 - 2 * 2.5 = 0. The next row has only two elements and stops at 2.5.
    addRow("series reaching zero", "series 5 -2.5 3", false, true);
    addRow("series stopping short", "series 5 -2.5 2", false, false);
    addRow("series stepping over", "series 5 -2 100", false, false);
    // The elements 5, 2.6 and 0.2 miss zero exactly, but 0.2 rounds to it.
    addRow("series stepping over rounded", "series 5 -2.4 100", true, true);
    // The last element is about 100 - 99.9999999 = 1e-7: close to zero, yet not equal to it.
    addRow("series ending short of zero", "series 100 -1e-7 1000000000", false, false);
    addRow("series rising to zero", "series -3 1 1000000000", false, true);
    // The scaled value is tested, not the sample: 2 * 0.5 - 1 = 0.
    addRow("scaled value zero", "scaled 0.5 -1 : 4 2", false, true);
    addRow("scaled no zero", "scaled 0.5 -1 : 4 3", false, false);
}

void TestVariableQueries::hasZero()
{
    QFETCH(QString, text);
    QFETCH(bool, rounded);
    QFETCH(bool, expected);
    Variable v = make(text);
    Release release(v);
    QCOMPARE(v.hasZeroElement(rounded), expected);
}

// Even a bool array holding a false element reports no zero. Each expected message covers one
// call, so it is registered again right before each query.
void TestVariableQueries::unknownKindsGiveTheirMessage()
{
    for (const char *text : { "bool[] 1 0", "string abc", "bool 1", "strings a" }) {
        Variable v = make(text);
        Release release(v);
        QTest::ignoreMessage(QtDebugMsg, "maxElement: unknown array type");
        QCOMPARE(v.maxElement(), 0.0);
        QTest::ignoreMessage(QtDebugMsg, "minElement: unknown array type");
        QCOMPARE(v.minElement(), 0.0);
        QTest::ignoreMessage(QtDebugMsg, "minPositiveElement: unknown array type");
        QCOMPARE(v.minPositiveElement(), none);
        QTest::ignoreMessage(QtDebugMsg, "hasZeroElement: unknown array type");
        QCOMPARE(v.hasZeroElement(true), false);
    }
}

void TestVariableQueries::queriesLeaveTheVariableAlone()
{
    Variable v = make("scaled -0.5 2 : 3 -1 0");
    Release release(v);
    // Set only to see whether a query alters it. The array still belongs to v, so the flag is
    // cleared again before the guard goes out of scope.
    v.reference = true;
    v.maxElement();
    v.minElement();
    v.minPositiveElement();
    v.hasZeroElement(true);
    QCOMPARE(describe(v), QString("scaled -0.5 2 : 3 -1 0"));
    QVERIFY(v.reference);
    v.reference = false;
}

QTEST_GUILESS_MAIN(TestVariableQueries)
#include "tst_variablequeries.moc"
