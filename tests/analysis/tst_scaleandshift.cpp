// The one-pass column change of Y scale and offset: every value and the cached range, at
// every length around the pass's blocks of four, with a NaN left out of the range.

#include "analysis/InPlaceTransforms.h"
#include "data/Column.h"
#include "data/Variable.h"
#include "standin/SyntheticGraph.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

// Compares scaleAndShiftColumn with a plain loop that applies the same factor and offset to each
// value.
class TestScaleAndShift : public QObject
{
    Q_OBJECT

private slots:
    void valuesAndRange_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("nanAt");
        QTest::addColumn<double>("factor");
        // 1 and 3 stay short of a block, 4 and 8 fill blocks exactly, and 5, 9 and 13 leave one
        // value over.
        for (int length : {1, 3, 4, 5, 8, 9, 13}) {
            // A nanAt of -1 matches no index, so the column holds no NaN.
            QTest::addRow("%d values", length) << length << -1 << 2.5;
            // A negative factor swaps the ends: the old minimum becomes the new maximum.
            QTest::addRow("%d values, negative factor", length) << length << -1 << -0.5;
            QTest::addRow("%d values, NaN last", length) << length << length - 1 << 2.5;
            QTest::addRow("%d values, NaN first", length) << length << 0 << -3.0;
        }
    }
    void valuesAndRange()
    {
        QFETCH(int, length);
        QFETCH(int, nanAt);
        QFETCH(double, factor);
        const double offset = -0.75;
        QList<double> values;
        for (int i = 0; i < length; ++i)
            values << (i == nanAt ? std::numeric_limits<double>::quiet_NaN() : std::sin(1.7 * i) * (i + 1));
        std::unique_ptr<Column> column(valuesColumn(values));
        scaleAndShiftColumn(*column, factor, offset);

        // Starting from inverted infinities lets the first number set both ends.
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (int i = 0; i < length; ++i) {
            const double expected = values[i] * factor + offset;
            const double got = column->dataArray->at(unsigned(i));
            // A NaN must stay at its own index, and the continue keeps it out of lo and hi.
            if (std::isnan(expected)) {
                QVERIFY(std::isnan(got));
                continue;
            }
            QCOMPARE(got, expected);
            lo = std::min(lo, expected);
            hi = std::max(hi, expected);
        }
        // False for a single value, where lo equals hi, and for a lone NaN, where the infinities
        // remain.
        if (lo < hi) {
            double min = 0.0;
            double max = 0.0;
            QVERIFY(column->getMinMax(min, max));
            QCOMPARE(min, lo);
            QCOMPARE(max, hi);
        }
    }
};

QTEST_APPLESS_MAIN(TestScaleAndShift)
#include "tst_scaleandshift.moc"
