// The helpers every built-in shares: growing an array without losing it, the
// edge rule, and an ordering that sorts data holding NaN safely.

#include "interpreter/builtins/BuiltInSupport.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

class TestSupport : public QObject
{
    Q_OBJECT

private slots:
    void resizeKeepsAndZeroes_data()
    {
        // The kind travels as an int, a type that test data can hold without registering the
        // enumeration.
        QTest::addColumn<int>("kind");
        QTest::newRow("16-bit") << int(VariableType::ShortArray);
        QTest::newRow("32-bit") << int(VariableType::IntArray);
        QTest::newRow("float") << int(VariableType::FloatArray);
        QTest::newRow("double") << int(VariableType::DoubleArray);
        QTest::newRow("bool") << int(VariableType::BoolArray);
        QTest::newRow("scaled") << int(VariableType::ScaledShortArray);
    }
    void resizeKeepsAndZeroes()
    {
        QFETCH(int, kind);
        Variable v(VariableType(kind), 3);
        v.set(0u, 1.0);
        v.set(2u, 1.0);
        QVERIFY(builtIns::resizeKeeping(v, 6));
        QCOMPARE(v.size(), 6u);
        QCOMPARE(v.dimensionSizes[0], 6);
        // Asking only for a nonzero value keeps the check independent of the number a kind gives
        // back for a stored 1.0, booleans included.
        QVERIFY(v.at(0) != 0.0);
        QVERIFY(v.at(2) != 0.0);
        for (unsigned i = 3; i < 6; ++i)
            QCOMPARE(v.at(i), 0.0);
        // A size that cannot be had leaves the array as it was.
        QVERIFY(!builtIns::resizeKeeping(v, qint64(std::numeric_limits<qint32>::max()) + 1));
        // Both refused sizes, one above the 32-bit maximum and one below zero, must leave the size
        // at 6 and the old elements in place. Zero, by contrast, is a valid size.
        QVERIFY(!builtIns::resizeKeeping(v, -1));
        QCOMPARE(v.size(), 6u);
        QVERIFY(v.at(2) != 0.0);
        QVERIFY(builtIns::resizeKeeping(v, 0));
        QCOMPARE(v.size(), 0u);
        v.deleteArray();
    }

    void resizeOfStringsAndSeries()
    {
        Variable strings(VariableType::StringArray, 1);
        strings.setString(0, QStringLiteral("kept"));
        QVERIFY(builtIns::resizeKeeping(strings, 3));
        QCOMPARE(strings.stringAt(0), QStringLiteral("kept"));
        QCOMPARE(strings.stringAt(2), QString());
        strings.deleteArray();

        Variable series(VariableType::SeriesArray, 2);
        series.seriesArray()->first = 1.0;
        series.seriesArray()->increment = 2.0;
        QVERIFY(builtIns::resizeKeeping(series, 4));
        // A series keeps a first value and an increment instead of elements, so growing it
        // continues the line rather than adding zeros: 1 + 3 * 2 = 7.
        QCOMPARE(series.at(3), 7.0);
        series.deleteArray();
    }

    void edgeRule_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("before the first") << qint64(-5) << qint64(0);
        QTest::newRow("inside") << qint64(3) << qint64(3);
        QTest::newRow("after the last") << qint64(10) << qint64(9);
        // The low 32 bits of this index are all zero, so cutting it to 32 bits would give 0
        // instead of the last index, 9.
        QTest::newRow("far beyond 32 bits") << (qint64(1) << 40) << qint64(9);
    }
    void edgeRule()
    {
        QFETCH(qint64, index);
        QFETCH(qint64, expected);
        QCOMPARE(builtIns::edgeIndex(index, 10), expected);
    }

    // Sorting with the ordering puts NaN last and the numbers in order.
    void sortWithNaN()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> values;
        // Multiples of 7 from 0 to 196 make 29 NaNs, scattered among 171 numbers that include
        // duplicates.
        for (int i = 0; i < 200; ++i)
            values.push_back(i % 7 == 0 ? nan : double((i * 37) % 101));
        // Plain < is no valid ordering for std::sort once NaN is present, as NaN then counts as
        // equal to every number; the behaviour would be undefined.
        std::sort(values.begin(), values.end(), builtIns::orderedBefore);
        const auto firstNaN = std::find_if(values.begin(), values.end(), [](double x) { return std::isnan(x); });
        QVERIFY(std::is_sorted(values.begin(), firstNaN));
        QVERIFY(std::all_of(firstNaN, values.end(), [](double x) { return std::isnan(x); }));
        // The count proves that sorting neither lost nor duplicated a NaN.
        QCOMPARE(std::count_if(values.begin(), values.end(), [](double x) { return std::isnan(x); }), 29);
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_support.moc"
