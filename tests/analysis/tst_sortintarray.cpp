// The integer sort that orders bootstrap counts.

#include "data/Variable.h"
#include "graph-view/GraphView.h"

#include <QTest>

#include <algorithm>
#include <random>

// The reference is std::sort run on a copy of the same numbers, so the test needs no hand-sorted
// lists.
class TestSortIntArray : public QObject
{
    Q_OBJECT

private slots:
    void sortsAscending_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("empty") << QList<int>{};
        QTest::newRow("one") << QList<int>{7};
        QTest::newRow("two reversed") << QList<int>{2, 1};
        // -2147483647 - 1 is the smallest int, spelled as a difference because 2147483648 does not
        // fit an int literal. Next to the largest int it exposes a comparison done by subtraction,
        // which would overflow.
        QTest::newRow("duplicates and extremes")
            << QList<int>{5, -3, 5, 0, 2147483647, -2147483647 - 1, 5, 0};
        QList<int> many;
        std::mt19937 rng(7);
        // The remainder is cast to int before 25 is taken off, giving -25 to 24; unsigned
        // arithmetic would wrap below zero. 200 draws from 50 values must repeat some.
        for (int i = 0; i < 200; ++i)
            many << int(rng() % 50) - 25;
        QTest::newRow("200 bootstrap counts") << many;
    }
    void sortsAscending()
    {
        QFETCH(QList<int>, values);
        Variable array(VariableType::IntArray, unsigned(values.size()));
        for (int i = 0; i < values.size(); ++i)
            array.set(unsigned(i), values[i]);
        GraphView::sortIntArray(&array);
        std::sort(values.begin(), values.end());
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(array.intData()[i], values[i]);
        array.deleteArray();
    }
};

QTEST_APPLESS_MAIN(TestSortIntArray)
#include "tst_sortintarray.moc"
