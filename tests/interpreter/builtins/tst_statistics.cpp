// Array statistics built-ins run through the interpreter: sums, means,
// spreads and extremes over ranges and every numeric kind, correlation,
// the "stats" table, and accuracy on data far from zero.

#include "../tst_runner_support.h"

#include "data/ScaledShortArray.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Runs a program that leaves its result in the global "y".
double resultOf(ProgramRunner &r, const QString &program)
{
    const QString output = r.run(program);
    if (!output.isEmpty())
        qWarning("%s", qPrintable(output));
    const QList<double> y = r.elementsOf("y");
    return y.size() == 1 ? y.front() : std::nan("");
}

// A NaN matches only a NaN, for which the final comparison would be false. Otherwise the tolerance
// is absolute up to |b| = 1 and relative above it: 1e-12 for 2/3, about 0.002 for 2147418114.
bool sameReal(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::abs(a - b) <= 1e-12 * qMax(1.0, std::abs(b));
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void rangeStatistics_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        QTest::addColumn<double>("expected");
        const int c = Flavour::C;
        const int pascal = Flavour::Pascal;
        const double nan = std::nan("");
        const QString c123 = QStringLiteral("double a[3];\na[0] = 1;\na[1] = 2;\na[2] = 3;\n");
        const QString p123 = QStringLiteral("var a: array[3] of double;\na[1] := 1;\na[2] := 2;\na[3] := 3;\n");
        const QString ten = QStringLiteral("var a: array[10] of double;\nFillArray(a, 1, 1);\n");

        // The values 1, 2, 3 have squared deviations 1 + 0 + 1 = 2, so the variance is 2/3, sd is
        // sqrt(2/2) and sem is that over sqrt(3). sumofsquares takes no mean off: 1 + 4 + 9 = 14.
        QTest::newRow("variance divides by n") << c << c123 + "y = variance(a);\n" << 2.0 / 3.0;
        QTest::newRow("sd divides by n - 1") << c << c123 + "y = sd(a);\n" << 1.0;
        QTest::newRow("sem") << c << c123 + "y = sem(a);\n" << 1.0 / std::sqrt(3.0);
        QTest::newRow("sumofsquares is about zero") << c << c123 + "y = sumofsquares(a);\n" << 14.0;
        QTest::newRow("mean") << c << c123 + "y = av(a);\n" << 2.0;
        // C bounds count from 0, so 1, 1 picks the value 2. Its squared deviation is 0: divided by
        // n = 1 that gives 0, but divided by n - 1 = 0 it gives NaN, which sem inherits.
        QTest::newRow("one element: variance") << c << c123 + "y = variance(a, 1, 1);\n" << 0.0;
        QTest::newRow("one element: sd") << c << c123 + "y = stddev(a, 1, 1);\n" << nan;
        QTest::newRow("one element: sem") << c << c123 + "y = standarderror(a, 1, 1);\n" << nan;
        QTest::newRow("one element: mean") << c << c123 + "y = mean(a, 1, 1);\n" << 2.0;
        QTest::newRow("C bounds 1, 2") << c << c123 + "y = sum(a, 1, 2);\n" << 5.0;
        QTest::newRow("Pascal bounds 2, 3") << pascal << p123 + "y := sum(a, 2, 3);\n" << 5.0;
        QTest::newRow("bounds clamped above") << pascal << ten + "y := sum(a, 1, 1000);\n" << 55.0;
        QTest::newRow("bounds clamped below") << pascal << ten + "y := sum(a, -5, 2);\n" << 3.0;
        // A second bound below the first leaves nothing to add up. sd and sem are then 0, unlike
        // the NaN for one element, while the mean is NaN.
        QTest::newRow("reversed: sum") << pascal << p123 + "y := sum(a, 3, 2);\n" << 0.0;
        QTest::newRow("reversed: variance") << pascal << p123 + "y := variance(a, 3, 2);\n" << 0.0;
        QTest::newRow("reversed: sd") << pascal << p123 + "y := sd(a, 3, 2);\n" << 0.0;
        QTest::newRow("reversed: sem") << pascal << p123 + "y := sem(a, 3, 2);\n" << 0.0;
        QTest::newRow("reversed: sumofsquares") << pascal << p123 + "y := sumofsquares(a, 3, 2);\n" << 0.0;
        QTest::newRow("reversed: mean") << pascal << p123 + "y := mean(a, 3, 2);\n" << nan;
        QTest::newRow("reversed: min is the first bound's element") << pascal << p123 + "y := min(a, 3, 2);\n" << 3.0;
        QTest::newRow("reversed: max of a series") << pascal << "NewSeriesArray(a, 5);\nFillArray(a, 1, 1);\ny := max(a, 4, 2);\n" << 2.0;
        const QString shorts = QStringLiteral("short a[3];\na[0] = -32768;\na[1] = 32767;\na[2] = 1;\n");
        QTest::newRow("16-bit: sum") << c << shorts + "y = sum(a);\n" << 0.0;
        // The squares are 1073741824, 1073676289 and 1, far beyond 16 bits. The mean is 0, so sd
        // uses the same sum. The range two rows down adds up to 32768, one more than a short
        // holds.
        QTest::newRow("16-bit: sumofsquares") << c << shorts + "y = sumofsquares(a);\n" << 2147418114.0;
        QTest::newRow("16-bit: sd") << c << shorts + "y = sd(a);\n" << std::sqrt(2147418114.0 / 2.0);
        QTest::newRow("16-bit: mean of a range") << c << shorts + "y = mean(a, 1, 2);\n" << 16384.0;
        QTest::newRow("min ignores what lies before the range")
            << pascal << "var a: array[3] of integer;\na[2] := 5;\na[3] := 7;\ny := min(a, 2, 3);\n" << 5.0;
        // Both values in the range are negative, so a search that started from 0 would return 0
        // instead of -2.
        QTest::newRow("max of 16-bit") << c << "short a[3];\na[1] = -4;\na[2] = -2;\ny = max(a, 1, 2);\n" << -2.0;
        QTest::newRow("float") << c << "NewFloatArray(a, 2);\nFillArray(a, 0.5, 0.25);\ny = sum(a);\n" << 1.25;
        // The elements fall from 10 to 6, so the smallest is at the last bound and the largest at
        // the first; bounds 2 and 3 pick 9 and 8.
        QTest::newRow("series: min") << pascal << "NewSeriesArray(a, 5);\nFillArray(a, 10, -1);\ny := min(a);\n" << 6.0;
        QTest::newRow("series: max") << pascal << "NewSeriesArray(a, 5);\nFillArray(a, 10, -1);\ny := max(a);\n" << 10.0;
        QTest::newRow("series: min of 2 .. 3") << pascal << "NewSeriesArray(a, 5);\nFillArray(a, 10, -1);\ny := min(a, 2, 3);\n" << 8.0;
        QTest::newRow("series: max of 2 .. 3") << pascal << "NewSeriesArray(a, 5);\nFillArray(a, 10, -1);\ny := max(a, 2, 3);\n" << 9.0;
        QTest::newRow("series: sd") << c << "series a[3];\nFillArray(a, 1, 2);\ny = sd(a);\n" << 2.0;
        QTest::newRow("an array expression") << c << c123 + "y = sum(a * 2);\n" << 12.0;
    }
    void rangeStatistics()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        QFETCH(double, expected);
        ProgramRunner r;
        // The flavour must be set before the program runs, since it decides the syntax and whether
        // bounds count from 0 or 1.
        r.macro.defaultFlavour = qint16(flavour);
        const double y = resultOf(r, program);
        QVERIFY2(sameReal(y, expected), qPrintable(QString::number(y, 'g', 17)));
    }

    // Scaled arrays are read as sample × scale + offset; a negative scale
    // swaps the largest and smallest samples.
    void scaledArrays_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("function");
        QTest::addColumn<double>("expected");
        // Samples 2 and 4 at scale 0.5 and offset 1 read as 2 and 3. At scale -0.5 they read as 0
        // and -1, so the minimum comes from the larger sample.
        QTest::newRow("sum") << 0.5 << "sum" << 5.0;
        QTest::newRow("mean") << 0.5 << "mean" << 2.5;
        QTest::newRow("sd") << 0.5 << "sd" << std::sqrt(0.5);
        QTest::newRow("sumofsquares") << 0.5 << "sumofsquares" << 13.0;
        QTest::newRow("min") << 0.5 << "min" << 2.0;
        QTest::newRow("max") << 0.5 << "max" << 3.0;
        QTest::newRow("min, negative scale") << -0.5 << "min" << -1.0;
        QTest::newRow("max, negative scale") << -0.5 << "max" << 0.0;
    }
    void scaledArrays()
    {
        QFETCH(double, scale);
        QFETCH(QString, function);
        QFETCH(double, expected);
        ProgramRunner r;
        // This run only creates the array. Scale, offset and raw samples are then set from
        // outside, and the second run must use the same runner to find them in the global.
        r.run(QStringLiteral("NewScaledShortArray(a, 2);\n"));
        ScaledShortArray *scaled = r.global("a")->scaledArray();
        QVERIFY(scaled && scaled->data());
        scaled->scale = scale;
        scaled->offset = 1.0;
        scaled->data()[0] = 2;
        scaled->data()[1] = 4;
        QCOMPARE(resultOf(r, QStringLiteral("y = %1(a);\n").arg(function)), expected);
    }

    void correlation_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<double>("expected");
        // The first three of b are 2, 1, 0 against 1, 2, 3, a perfect fall. The 100 at b[3] has no
        // partner in a and must not reach b's mean or spread.
        QTest::newRow("3 and 5 elements use the first 3")
            << "double a[3];\ndouble b[5];\nFillArray(a, 1, 1);\nb[0] = 2;\nb[1] = 1;\nb[2] = 0;\nb[3] = 100;\n"
               "y = correlationcoefficient(a, b);\n"
            << -1.0;
        QTest::newRow("partial") << "double a[3];\ndouble b[3];\nFillArray(a, 1, 1);\nb[0] = 1;\nb[2] = 1;\nb[1] = 3;\n"
                                    "y = correlationcoefficient(a, b);\n"
                                 << 0.0;
        QTest::newRow("16-bit with double")
            << "short a[4];\ndouble b[4];\nFillArray(a, 1, 1);\nb[0] = 1;\nb[1] = 2;\nb[2] = 3;\nb[3] = 5;\n"
               "y = correlationcoefficient(a, b);\n"
            << 6.5 / std::sqrt(5.0 * 8.75);
        QTest::newRow("two empty arrays") << "double a[0];\ndouble b[0];\ny = correlationcoefficient(a, b);\n" << 0.0;
    }
    void correlation()
    {
        QFETCH(QString, program);
        QFETCH(double, expected);
        ProgramRunner r;
        const double y = resultOf(r, program);
        // A correlation lies between -1 and 1, so an absolute tolerance is enough; a NaN fails the
        // comparison.
        QVERIFY2(std::abs(y - expected) < 1e-14, qPrintable(QString::number(y, 'g', 17)));
    }

    void statsTable()
    {
        ProgramRunner r;
        // The text is compared whole, including the leading newline and the space after Mean.
        // Numbers show up to six significant digits: 1/sqrt(3) is 0.577350 and prints without its
        // trailing zero.
        QCOMPARE(r.run(QStringLiteral("double a[3];\nFillArray(a, 1, 1);\nstats(a);\n")),
            QStringLiteral("\nMean \tS.D.\tS.E.M.\tCount\tMinimum\tMaximum\tSum\n"
                           "2\t1\t0.57735\t3\t1\t3\t6\n"));
        // The array from the first run is still there. C bounds 1 and 2 pick the values 2 and 3,
        // so sd is sqrt(0.5) and sem is sqrt(0.5) / sqrt(2) = 0.5.
        QCOMPARE(r.run(QStringLiteral("stats(a, 1, 2);\n")),
            QStringLiteral("\nMean \tS.D.\tS.E.M.\tCount\tMinimum\tMaximum\tSum\n"
                           "2.5\t0.707107\t0.5\t2\t2\t3\t5\n"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::newRow("a number") << "y = mean(3);\n" << "Array expression expected";
        QTest::newRow("a boolean array") << "bool b[2];\ny = sum(b);\n" << "Numeric array expression expected";
        QTest::newRow("a string array") << "string s[2];\ny = max(s);\n" << "Numeric array expression expected";
        // An empty array is refused, whereas a range emptied by reversed bounds gives a value.
        // stats and correlationcoefficient ask for a variable, where sum also takes an expression
        // such as a * 2.
        QTest::newRow("an empty array") << "double e[0];\ny = sd(e);\n" << "An array with at least two points was expected";
        QTest::newRow("stats of an expression") << "stats(3);\n" << "Numeric array variable expected";
        QTest::newRow("stats of an empty array") << "double e[0];\nstats(e);\n" << "An array with at least two points was expected";
        QTest::newRow("correlation of a number") << "double a[2];\ny = correlationcoefficient(a, 3);\n"
                                                 << "Numeric array variable expected";
    }
    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        QCOMPARE(r.reportOf(program), report);
    }

    // NIST StRD univariate summary statistics, NumAcc1 to NumAcc4: the data
    // are defined by their pattern, the certified mean and sd are exact.
    void farFromZero_data()
    {
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("certifiedSd");
        QTest::addColumn<double>("tolerance");
        // Each count is odd, so as many values lie below the centre as above it and the mean is
        // the centre. The other count - 1 values each deviate by step, and dividing their squares
        // by count - 1 leaves sd = step.
        QTest::newRow("NumAcc1") << 10000002.0 << 1.0 << 3 << 1.0 << 1e-10;
        QTest::newRow("NumAcc2") << 1.2 << 0.1 << 1001 << 0.1 << 1e-10;
        // Near 10000000 neighbouring doubles lie about 1.9e-9 apart, so storing a value can shift
        // it by some 1e-8 of the step 0.1. The stored data may therefore miss the certified sd by
        // more than 1e-10, hence the wider tolerance.
        QTest::newRow("NumAcc3") << 1000000.2 << 0.1 << 1001 << 0.1 << 1e-7;
        QTest::newRow("NumAcc4") << 10000000.2 << 0.1 << 1001 << 0.1 << 1e-7;
    }
    void farFromZero()
    {
        QFETCH(double, centre);
        QFETCH(double, step);
        QFETCH(int, count);
        QFETCH(double, certifiedSd);
        QFETCH(double, tolerance);
        // The centre first, then below and above it in turn, each value as
        // its decimal text reads.
        std::vector<double> data { centre };
        const int decimals = step < 1 ? 1 : 0;
        for (int i = 1; i < count; ++i) {
            const double x = i % 2 ? centre - step : centre + step;
            // The result of centre - step can be a neighbour of the double that text such as
            // 10000000.1 gives; going through the text makes each value the nearest double.
            data.push_back(QString::number(x, 'f', decimals).toDouble());
        }
        ProgramRunner r;
        r.run(QStringLiteral("double a[%1];\n").arg(count));
        std::copy(data.begin(), data.end(), r.global("a")->doubleData());
        QCOMPARE(r.run(QStringLiteral("m = mean(a);\ns = sd(a);\ne = sem(a);\n")), QString());
        const double m = r.elementsOf("m").front();
        const double s = r.elementsOf("s").front();
        const double e = r.elementsOf("e").front();
        QVERIFY2(std::abs(m - centre) <= 1e-12 * centre, qPrintable(QString::number(m, 'g', 17)));
        QVERIFY2(std::abs(s - certifiedSd) <= tolerance * certifiedSd, qPrintable(QString::number(s, 'g', 17)));
        QVERIFY(std::abs(e * std::sqrt(double(count)) - s) <= 1e-14 * s);

        // The one-pass formula misses on the large-centred sets.
        double sum = 0.0;
        double squares = 0.0;
        for (double x : data) {
            sum += x;
            squares += x * x;
        }
        // For NumAcc4 squares is about 1e17, where doubles lie 16 apart, while the difference
        // sought is 1000 × 0.01 = 10, so rounding swamps it.
        const double onePass = std::sqrt((squares - sum * sum / count) / (count - 1));
        // The set of three is left out because its squares are whole numbers with a sum near 3e14,
        // below 2^53: the difference is exactly 2 and the sd exactly 1. The negated <= also holds
        // for NaN, which the root gives when rounding makes the difference negative.
        if (centre > 1e6 && count > 3)
            QVERIFY(!(std::abs(onePass - certifiedSd) <= tolerance * certifiedSd));
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
