// Filter and signal built-ins run through the interpreter: expected values
// worked out by hand or from closed forms, kinds kept or turned to double,
// one variable in two roles, degenerate arguments and the refusals.

#include "../tst_runner_support.h"

#include "interpreter/builtins/SignalCores.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using Values = QList<double>;

namespace {

// "kind name[n];" and one assignment per element, in the C flavour.
QString arrayOf(const char *kind, const char *name, const Values &values)
{
    // No values give a declaration of size 0 and no assignments, which is how an empty array is
    // made.
    QString text = QStringLiteral("%1 %2[%3];\n")
                       .arg(QLatin1String(kind), QLatin1String(name))
                       .arg(values.size());
    // Zeros are assigned as well. Seventeen digits bring each double back unchanged, which the
    // rows with zero tolerance depend on.
    for (qsizetype i = 0; i < values.size(); ++i)
        text += QStringLiteral("%1[%2] = %3;\n")
                    .arg(QLatin1String(name))
                    .arg(i)
                    .arg(values[i], 0, 'g', 17);
    return text;
}

// The C flavour wants declarations before statements: the declaration
// lines of a text moved to its front.
QString declarationsFirst(const QString &text)
{
    // A line is judged only by how it starts, so a function such as "double f() { ... }" moves to
    // the front too. It must be written on a single line, or its body would be left among the
    // statements.
    static const QStringList kinds { "double ", "int ", "short ", "float ", "series ", "string " };
    QStringList declarations;
    QStringList statements;
    // The order within each of the two groups is kept, so a declaration may rely on one above it
    // and statements still run in sequence.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const bool declaration = std::any_of(
            kinds.begin(), kinds.end(), [&](const QString &k) { return line.startsWith(k); });
        (declaration ? declarations : statements).append(line + QLatin1Char('\n'));
    }
    return declarations.join(QString()) + statements.join(QString());
}

bool closeTo(const Values &actual, const Values &expected, double tolerance)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        // Written as a negated comparison so that a NaN, for which any comparison is false, counts
        // as a difference. A tolerance of 0 asks for equality.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return false;
    }
    return true;
}

QString shown(const Values &values)
{
    QStringList pieces;
    for (const double v : values)
        pieces.append(QString::number(v, 'g', 10));
    return pieces.join(QStringLiteral(", "));
}

// The largest magnitude of elements first .. last of a double array.
double amplitude(const Variable *v, unsigned first, unsigned last)
{
    double most = 0.0;
    // The last index is included, so it must be smaller than the length of the array.
    for (unsigned i = first; i <= last; ++i)
        most = std::max(most, std::fabs(v->at(i)));
    return most;
}

const Values kNine { 1, 9, 2, 8, 3 };
const Values kOneToTen { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

} // namespace

class TestSignal : public QObject
{
    Q_OBJECT

private slots:
    // Runs a C program and reads the global "r".
    void results_data()
    {
        QTest::addColumn<QString>("program");
        // The kind the result must have afterwards. The rows show 4 for short, 5 for int, 6 for
        // float, 7 for double, 9 for a series and 1 for a plain real variable.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Values>("expected");
        QTest::addColumn<double>("tolerance");
        const QString nine = arrayOf("double", "r", kNine);
        // Past the ends the first or last element is repeated: the windows are 1 1 9, 1 9 2, 9 2
        // 8, 2 8 3 and 8 3 3, with medians 1, 2, 8, 3, 3.
        QTest::newRow("median of width 3") << nine + "MedianFilter(r, 3);\n"
                                           << 7 << Values { 1, 2, 8, 3, 3 } << 0.0;
        QTest::newRow("median of width 2 does nothing") << nine + "MedianFilter(r, 2);\n"
                                                        << 7 << kNine << 0.0;
        // An even width reaches one element further to the right than to the left and takes the
        // lower of the two middle values. At the third element the window 9 2 8 3 sorts to 2 3 8 9
        // and gives 3.
        QTest::newRow("median of width 4: second smallest") << nine + "MedianFilter(r, 4);\n"
                                                            << 7 << Values { 1, 2, 3, 3, 3 } << 0.0;
        QTest::newRow("median of 16-bit stays 16-bit")
            << arrayOf("short", "r", kNine) + "MedianFilter(r, 3);\n"
            << 4 << Values { 1, 2, 8, 3, 3 } << 0.0;
        // The window spans 50 elements to each side. At the first element it holds 51 ones, so the
        // median is 1; at the second 50 ones and then the 2, so the 51st smallest is 2.
        QTest::newRow("median far wider than the data")
            << arrayOf("int", "r", { 1, 9, 2, 8, 3 }) + "MedianFilter(r, 101);\n"
            << 5 << Values { 1, 2, 3, 3, 3 } << 0.0;
        // Reading the width calls f, which replaces r by an array of 3. The filter has to look the
        // array up after reading its arguments, or it would work on the five elements that are
        // gone. Width 3 over 7, 0, 0 gives 7, 0, 0.
        QTest::newRow("array made again while the width is read")
            << "double r[5];\nFillArray(r, 1, 1);\ndouble f() { NewDoubleArray(r, 3); r[0] = 7; "
               "return 3; }\nMedianFilter(r, f());\n"
            << 7 << Values { 7, 0, 0 } << 0.0;
        // A constant has no high frequencies, so nothing is left. The 16-bit array comes back as
        // double, since this filter does not keep the kind.
        QTest::newRow("high-pass of a constant")
            << arrayOf("short", "r", { 4, 4, 4 }) + "HighPassFilter(r, 0.3, 1);\n"
            << 7 << Values { 0, 0, 0 } << 0.0;
        // k = exp(-a b 2 3.1415926) = 0.5
        QTest::newRow("high-pass with k = 0.5") << arrayOf("double", "r", { 0, 1, 1, 1 })
                + "HighPassFilter(r, 0.69314718055994531 / 6.2831852, 1);\n"
                                                << 7 << Values { 0, 0.5, 0.25, 0.125 } << 1e-12;
        // With a b = 0.5, sigma is 0.132505 / 0.5 = 0.26501, too narrow for sampled exponentials.
        // The outer coefficients are sigma squared / 2 = 0.0351151 and the centre is 1 - 2 x
        // 0.0351151 = 0.929770.
        QTest::newRow("Gaussian three-point kernel")
            << arrayOf("double", "r", { 0, 0, 1, 0, 0 }) + "GaussianFilter(r, 0.5, 1);\n"
            << 7 << Values { 0, 0.0351151, 0.929770, 0.0351151, 0 } << 1e-6;
        // The product 0.25 x 2 is again 0.5, so the same kernel applies: 100 + 900 x 0.0351151 =
        // 131.6 becomes 132, and 100 + 900 x 0.929770 = 936.8 becomes 937.
        QTest::newRow("Gaussian of 16-bit rounds and stays 16-bit")
            << arrayOf("short", "r", { 100, 100, 1000, 100, 100 }) + "GaussianFilter(r, 0.25, 2);\n"
            << 4 << Values { 100, 132, 937, 132, 100 } << 0.0;
        // At a b = 0.1 the kernel reaches 5 elements to each side, well beyond these three. Taking
        // zeros there would pull the values below 2.
        QTest::newRow("Gaussian at the edges reads the end values")
            << arrayOf("float", "r", { 2, 2, 2 }) + "GaussianFilter(r, 0.1, 1);\n"
            << 6 << Values { 2, 2, 2 } << 1e-6;
        // The kernel is scaled to sum 1, so it acts as 0.25, 0.5, 0.25. The last element sees 8
        // again past the end: 0.5 x 8 + 0.25 x 8 = 6. The result array is made anew with the
        // length of the data.
        QTest::newRow("general filter result") << arrayOf("double", "k", { 1, 2, 1 })
                + arrayOf("int", "d", { 0, 0, 4, 0, 8 }) + "double r[1];\nGeneralFilter(k, d, r);\n"
                                               << 7 << Values { 0, 1, 2, 3, 6 } << 1e-12;
        QTest::newRow("general filter 0, 1, 0 gives the data")
            << arrayOf("double", "k", { 0, 1, 0 }) + arrayOf("double", "d", kNine)
                + "double r[9];\nGeneralFilter(k, d, r);\n"
            << 7 << kNine << 0.0;
        const QString signal = arrayOf("double", "s", { 1, 2, 3, 4, 5 });
        // Unlike the general filter, Convolve keeps the length of the result array, here 3. Its
        // kind still turns from int to double.
        QTest::newRow("convolve with 1 cuts")
            << signal + arrayOf("double", "k", { 1 }) + "int r[3];\nConvolve(k, 0, s, r);\n"
            << 7 << Values { 1, 2, 3 } << 0.0;
        // Beyond the end of the signal its last value, 5, is repeated.
        QTest::newRow("convolve with 1 extends")
            << signal + arrayOf("double", "k", { 1 }) + "double r[7];\nConvolve(k, 0, s, r);\n"
            << 7 << Values { 1, 2, 3, 4, 5, 5, 5 } << 0.0;
        // The kernel runs backwards over the signal: element i takes k[1] x s[i - 1], and the
        // first element reads s[0] in place of s[-1].
        QTest::newRow("convolve with 0, 1 shifts")
            << signal + arrayOf("double", "k", { 0, 1 }) + "double r[5];\nConvolve(k, 0, s, r);\n"
            << 7 << Values { 1, 1, 2, 3, 4 } << 0.0;
        // The offset moves the reading position forward by 2, so the first element is 1 x s[2] +
        // 10 x s[1] = 3 + 20 = 23.
        QTest::newRow("convolve with an offset")
            << signal + arrayOf("double", "k", { 1, 10 }) + "double r[5];\nConvolve(k, 2, s, r);\n"
            << 7 << Values { 23, 34, 45, 55, 55 } << 0.0;
        // Each read falls beyond an end, so the sums are 5 + 5 = 10 and 1 + 1 = 2. Adding an index
        // to such an offset in 32 bits would overflow.
        QTest::newRow("convolve with extreme offsets") << signal + arrayOf("double", "k", { 1, 1 })
                + "double r[2];\ndouble q[2];\nConvolve(k, 2147483647, s, r);\nConvolve(k, "
                  "-2147483647, s, q);\nr[1] = q[1];\n" << 7
                                                       << Values { 10, 2 } << 0.0;
        QTest::newRow("convolve into an empty array")
            << signal + arrayOf("double", "k", { 1 }) + "int r[0];\nConvolve(k, 0, s, r);\n"
            << 7 << Values {} << 0.0;
        QTest::newRow("general filter of empty data")
            << arrayOf("double", "k", { 1 }) + "short d[0];\nint r[2];\nGeneralFilter(k, d, r);\n"
            << 7 << Values {} << 0.0;
        QTest::newRow("box-car of 1 to 10")
            << arrayOf("int", "s", kOneToTen) + "short r[2];\nBoxCarFilter(s, r, 3);\n"
            << 7 << Values { 2, 2, 3, 4, 5, 6, 7, 8, 8, 8 } << 1e-12;
        // The source may be an expression and need not be a variable. Only one window of 4 fits,
        // (2 + 4 + 6 + 8) / 4 = 5, and it is used for each element.
        QTest::newRow("box-car of an expression")
            << arrayOf("double", "s", { 1, 2, 3, 4 }) + "double r[1];\nBoxCarFilter(s * 2, r, 4);\n"
            << 7 << Values { 5, 5, 5, 5 } << 1e-12;
        // The fourth element of b has no partner and is left out. The deviations give 2 + 0 + 2 =
        // 4, divided by n - 1 = 2.
        QTest::newRow("covariance")
            << arrayOf("double", "a", { 1, 2, 3 }) + arrayOf("double", "b", { 2, 4, 6, 100 })
                + "double r;\nCovarianceArray(a, b, r);\n"
            << 1 << Values { 2 } << 1e-12;
        QTest::newRow("derivative of squares")
            << arrayOf("double", "r", { 0, 1, 4, 9, 16 }) + "SmoothedFirstDerivative(r, 3, 1);\n"
            << 7 << Values { 2, 4, 6, 6, 6 } << 1e-12;
        // The width 2.4 works as 2, so each value is the difference to the next element over 0.5:
        // 1, 3, 5 and 7 become 2, 6, 10 and 14. The last element has no successor and repeats 14.
        QTest::newRow("derivative with dt of a float array")
            << arrayOf("float", "r", { 0, 1, 4, 9, 16 }) + "SmoothedFirstDerivative(r, 2.4, 0.5);\n"
            << 6 << Values { 2, 6, 10, 14, 14 } << 1e-6;
        // The first result lies one step in, at 0.5, not at 0; the four elements of r are read at
        // 0.5, 1, 1.5 and 2.
        QTest::newRow("resample") << arrayOf("double", "x", { 0, 1, 2 })
                + arrayOf("double", "y", { 0, 10, 20 })
                + "int r[4];\nResampleArray(x, y, 0.5, r);\n"
                                  << 7 << Values { 5, 10, 15, 20 } << 1e-12;
        // The positions are 1, 2, 3 and 4. Past the last point its value 9 is held, and the 100 is
        // ignored because there are only two x values.
        QTest::newRow("resample before and past the points")
            << arrayOf("double", "x", { 1, 3 }) + arrayOf("double", "y", { 7, 9, 100 })
                + "double r[4];\nResampleArray(x, y, 1, r);\n"
            << 7 << Values { 7, 8, 9, 9 } << 1e-12;
        QTest::newRow("decimate, C start 0")
            << arrayOf("short", "r", kOneToTen) + "DecimateArray(r, 0, 3, false);\n"
            << 4 << Values { 1, 4, 7, 10 } << 0.0;
        // The means 1.5, 3.5 and -2.5 become 2, 4 and -2, so halves are rounded upwards and not
        // away from zero.
        QTest::newRow("decimate averages and rounds")
            << arrayOf("int", "r", { 1, 2, 3, 4, -3, -2 }) + "DecimateArray(r, 0, 2, true);\n"
            << 5 << Values { 2, 4, -2 } << 0.0;
        QTest::newRow("decimate a series")
            << "series r[10];\nFillArray(r, 1, 1);\nDecimateArray(r, 0, 3, false);\n"
            << 9 << Values { 1, 4, 7, 10 } << 1e-12;
        // In C the start 1 is the second element, so the groups are 2 3 4, 5 6 7 and 8 9 10.
        QTest::newRow("decimate a series averaging")
            << "series r[10];\nFillArray(r, 1, 1);\nDecimateArray(r, 1, 3, true);\n"
            << 9 << Values { 3, 6, 9 } << 1e-12;
        // Starting past the end is not refused. It leaves an empty array of the same kind.
        QTest::newRow("decimate from past the end")
            << arrayOf("double", "r", { 1, 2 }) + "DecimateArray(r, 5, 1, false);\n"
            << 7 << Values {} << 0.0;
    }
    void results()
    {
        QFETCH(QString, program);
        QFETCH(int, kind);
        QFETCH(Values, expected);
        QFETCH(double, tolerance);
        ProgramRunner r;
        // An empty output means that the program ran without a report, so a failure shows here
        // first with its message.
        QCOMPARE(r.run(declarationsFirst(program)), QString());
        QCOMPARE(r.kindOf("r"), kind);
        const Values actual = r.elementsOf("r");
        QVERIFY2(closeTo(actual, expected, tolerance), qPrintable(shown(actual)));
    }

    // The kernel arrays the program gets back, and the coefficients of a wide kernel.
    void kernels()
    {
        ProgramRunner r;
        r.run(declarationsFirst(arrayOf("int", "k", { 1, 2, 1 })
            + "double d[2];\ndouble q[1];\nGeneralFilter(k, d, q);\n"));
        // The kernel variable itself is changed: 1, 2, 1 is divided by its sum 4, and the int
        // array becomes double to hold the fractions.
        QCOMPARE(r.kindOf("k"), 7);
        QCOMPARE(r.elementsOf("k"), (Values { 0.25, 0.5, 0.25 }));

        // a b = 0.1: sigma = 1.32505, c = 5, 11 coefficients summing to 1
        Values impulse(31, 0.0);
        // A single 1 among zeros makes the output a copy of the kernel. At index 15 of 31 its 5
        // elements on each side stay clear of the ends, so no repeated end values mix in.
        impulse[15] = 1.0;
        r.run(arrayOf("double", "r", impulse) + "GaussianFilter(r, 0.1, 1);\n");
        const Values filtered = r.elementsOf("r");
        const double sigma = 0.132505 / 0.1;
        // The centre coefficient exp(0) counts once, the others once for each side.
        double sum = 1.0;
        for (int i = 1; i <= 5; ++i)
            sum += 2.0 * std::exp(-i * i / (2.0 * sigma * sigma));
        double total = 0.0;
        for (qsizetype i = 0; i < filtered.size(); ++i) {
            const qsizetype distance = std::abs(i - 15);
            // Checks the reach of the kernel both ways: exactly the 11 elements within distance 5
            // may differ from zero.
            QCOMPARE(filtered[i] != 0.0, distance <= 5);
            if (distance <= 5)
                QVERIFY(std::fabs(filtered[i]
                            - std::exp(-double(distance * distance) / (2 * sigma * sigma)) / sum)
                    < 1e-12);
            total += filtered[i];
        }
        // Coefficients that sum to 1 leave the level of a signal unchanged.
        QVERIFY(std::fabs(total - 1.0) < 1e-12);
    }

    // Every width against a plain sort of each window, with repeated values,
    // a NaN and the edges.
    void medianAgainstSortedWindows()
    {
        const Values data { 5, -1, 5, 7, 0, 3, 3, 12, -4, 2, 8, 1 };
        // The widths run well past the 12 values, so windows made up largely of repeated end
        // values are covered, and odd and even widths alternate.
        for (int width = 3; width <= 40; ++width) {
            ProgramRunner r;
            r.run(
                arrayOf("double", "r", data) + QStringLiteral("MedianFilter(r, %1);\n").arg(width));
            const qsizetype n = data.size();
            // Serves both as the reach to the left and as the rank to take. For an even width it
            // picks the lower of the two middle values: width 4 gives 1, the second smallest.
            const int h = (width - 1) / 2;
            Values expected;
            for (qsizetype i = 0; i < n; ++i) {
                Values window;
                for (int k = 0; k < width; ++k)
                    window.append(data[std::clamp<qsizetype>(i - h + k, 0, n - 1)]);
                std::sort(window.begin(), window.end());
                expected.append(window[h]);
            }
            // Compared for equality, because a median is one of the input values and involves no
            // rounding.
            QVERIFY2(r.elementsOf("r") == expected, qPrintable(QString::number(width)));
        }
        ProgramRunner r;
        // sqrt(-1) puts a NaN in the middle. Only the outer elements are checked, whose windows 3
        // 3 NaN and NaN 2 2 hold two equal numbers; the rank of a NaN in the middle window has no
        // natural answer.
        r.run(arrayOf("double", "r", { 3, 1, 2 }) + "r[1] = sqrt(-1);\nMedianFilter(r, 3);\n");
        const Values withNaN = r.elementsOf("r");
        QCOMPARE(withNaN.size(), 3);
        QCOMPARE(withNaN[0], 3.0);
        QCOMPARE(withNaN[2], 2.0);
    }

    void decimateInPascal_data()
    {
        QTest::addColumn<bool>("average");
        QTest::addColumn<Values>("expected");
        QTest::newRow("picks") << false << Values { 1, 4, 7, 10 };
        // The last group has only the element 10 and is averaged over that one, not over 3.
        QTest::newRow("averages") << true << Values { 2, 5, 8, 10 };
    }
    void decimateInPascal()
    {
        QFETCH(bool, average);
        QFETCH(Values, expected);
        ProgramRunner r;
        // Must be set before the run, which is when the program is read. In Pascal the start 1
        // means the first element, so picking gives 1, 4, 7, 10 as the start 0 does in C.
        r.macro.defaultFlavour = Flavour::Pascal;
        QCOMPARE(
            r.run(QStringLiteral(
                "var r: array[10] of real;\nFillArray(r, 1, 1);\nDecimateArray(r, 1, 3, %1);\n")
                      .arg(average ? QLatin1String("true") : QLatin1String("false"))),
            QString());
        QCOMPARE(r.elementsOf("r"), expected);
    }

    // -3 dB at the cut-off frequency.
    void frequencyResponse()
    {
        ProgramRunner r;
        // The first run only declares the arrays, and the test fills them directly. The second run
        // finds them again because globals stay with the runner.
        r.run(QStringLiteral("double g[5000];\ndouble h[20000];\n"));
        double *g = r.global("g")->doubleData();
        // 0.02 cycles per sample is a period of 50, the same as the cut-off of the filter, where
        // the amplitude should fall to 1 / sqrt(2), about 0.707.
        for (int i = 0; i < 5000; ++i)
            g[i] = std::sin(2.0 * M_PI * 0.02 * i);
        double *h = r.global("h")->doubleData();
        for (int i = 0; i < 20000; ++i)
            h[i] = std::sin(2.0 * M_PI * 0.001 * i);
        QCOMPARE(
            r.run(QStringLiteral("GaussianFilter(g, 0.02, 1);\nHighPassFilter(h, 0.001, 1);\n")),
            QString());
        // Taken from the middle, away from both ends, where repeated end values distort the sine.
        const double low = amplitude(r.global("g"), 2000, 3000);
        QVERIFY2(std::fabs(low - 0.707) <= 0.005, qPrintable(QString::number(low)));
        // The high-pass carries its state from one element to the next, so its start has to die
        // away. With k = exp(-2 pi 0.001) that takes a time constant of about 159 elements, long
        // past by element 15000, and the rest still covers five periods.
        const double high = amplitude(r.global("h"), 15000, 19999);
        QVERIFY2(std::fabs(high - 0.707) <= 0.01, qPrintable(QString::number(high)));
    }

    void kindsOverManyBlocks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("cutoff"); // a b of a Gaussian, 0 for a median
        QTest::addColumn<int>("width");
        QTest::newRow("Gaussian of 16-bit") << "short" << "GaussianFilter(r, 0.02, 1);\n" << 0.02 << 0;
        QTest::newRow("Gaussian of float") << "float" << "GaussianFilter(r, 0.005, 1);\n" << 0.005 << 0;
        QTest::newRow("median of 16-bit") << "short" << "MedianFilter(r, 9);\n" << 0.0 << 9;
        QTest::newRow("median of int, wide") << "int" << "MedianFilter(r, 301);\n" << 0.0 << 301;
    }

    // A long array of another kind, filtered in place a piece at a time,
    // holds the filter of a separate copy stored in its kind.
    void kindsOverManyBlocks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, call);
        QFETCH(double, cutoff);
        QFETCH(int, width);
        const int n = 20000;
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("%1 r[%2];\n").arg(kind).arg(n)), QString());
        Variable *v = r.global("r");
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i) {
            // Whole numbers of at most 1300 in magnitude, which short, int and float all hold
            // without loss, so the array and the double copy x start out identical. The factor i %
            // 7 makes the second sine jump about.
            x[i] = std::round(1000.0 * std::sin(0.01 * i) + 300.0 * std::sin(1.7 * i * (i % 7)));
            if (kind == QLatin1String("short"))
                v->shortData()[i] = qint16(x[i]);
            else if (kind == QLatin1String("int"))
                v->intData()[i] = qint32(x[i]);
            else
                v->floatData()[i] = float(x[i]);
        }
        // The reference goes into a separate array, so it cannot read elements that were already
        // filtered. Filtering in place has to give the same.
        std::vector<double> y(n);
        if (width > 0) {
            signalCores::medianFilter(x.data(), n, width, y.data());
        } else {
            std::vector<double> kernel;
            QVERIFY(signalCores::gaussianKernel(cutoff, kernel));
            const qint64 taps = qint64(kernel.size());
            // The offset centres the kernel: with 11 coefficients it is -5, and element i is
            // computed from elements i - 5 to i + 5.
            signalCores::correlate(x.data(), n, kernel.data(), taps, -(taps / 2), y.data(), n);
        }
        QCOMPARE(r.run(call), QString());
        const Values filtered = r.elementsOf("r");
        QCOMPARE(filtered.size(), qsizetype(n));
        for (int i = 0; i < n; ++i) {
            // What storing does to the exact result: a float array rounds to the nearest float, an
            // integer array rounds halves upwards.
            const double stored
                = kind == QLatin1String("float") ? double(float(y[i])) : std::floor(y[i] + 0.5);
            // No tolerance is allowed, so a slip at the border of two pieces shows even when it is
            // small.
            QVERIFY2(filtered[i] == stored,
                qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(filtered[i]).arg(stored)));
        }
    }

    // One variable in two roles gives what separate copies give.
    void sharedVariables_data()
    {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("separate");
        QTest::addColumn<QByteArray>("result"); // of the shared run; w of the separate one
        // y, z and u hold the same data, and k and j the same kernel. The separate calls can
        // therefore use a different variable for each role.
        const QString arrays = arrayOf("double", "y", { 3, 1, 4, 1, 5, 9, 2 })
            + arrayOf("double", "z", { 3, 1, 4, 1, 5, 9, 2 })
            + arrayOf("double", "u", { 3, 1, 4, 1, 5, 9, 2 }) + arrayOf("double", "k", { 1, 2, 1 })
            + arrayOf("double", "j", { 1, 2, 1 }) + "double w[7];\n";
        const QByteArray y("y");
        QTest::newRow("general filter data and result") << arrays + "GeneralFilter(k, y, y);\n"
                                                        << arrays + "GeneralFilter(j, z, w);\n"
                                                        << y;
        // Scaling the kernel divides y by its sum 25, and y is also the data. The data must be
        // taken before that, or they would be filtered 25 times too small.
        QTest::newRow("general filter kernel and data") << arrays + "GeneralFilter(y, y, k);\n"
                                                        << arrays + "GeneralFilter(z, u, w);\n"
                                                        << QByteArray("k");
        QTest::newRow("convolve") << arrays + "Convolve(k, 1, y, y);\n"
                                  << arrays + "Convolve(j, 1, z, w);\n"
                                  << y;
        QTest::newRow("box-car") << arrays + "BoxCarFilter(y, y, 3);\n"
                                 << arrays + "BoxCarFilter(z, w, 3);\n"
                                 << y;
        // FillArray turns k into the positions 0, 2, 4. The result goes into the array the values
        // are read from, so early results must not reach later reads.
        QTest::newRow("resample") << arrays + "FillArray(k, 0, 2);\nResampleArray(k, y, 0.5, y);\n"
                                  << arrays + "FillArray(k, 0, 2);\nResampleArray(k, z, 0.5, w);\n"
                                  << y;
    }
    void sharedVariables()
    {
        QFETCH(QString, shared);
        QFETCH(QString, separate);
        QFETCH(QByteArray, result);
        // Two runners, because both programs declare the same names.
        ProgramRunner one;
        QCOMPARE(one.run(declarationsFirst(shared)), QString());
        ProgramRunner two;
        QCOMPARE(two.run(declarationsFirst(separate)), QString());
        QCOMPARE(one.elementsOf(result.constData()), two.elementsOf("w"));
    }

    // Arguments that would divide by zero, allocate without bound or read
    // outside an array leave every array as it was, without a message.
    void degenerateArgumentsChangeNothing_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("Gaussian with a b = 0") << "GaussianFilter(a, 0, 1);\n";
        QTest::newRow("Gaussian with a b < 0") << "GaussianFilter(a, -1, 1);\n";
        // 1e308 x 10 overflows to infinity. In the row after this one, infinity x 0 makes the
        // product a NaN, which a plain test for a b <= 0 would let through.
        QTest::newRow("Gaussian with a b infinite") << "GaussianFilter(a, 1e308 * 10, 1);\n";
        QTest::newRow("Gaussian with a b NaN") << "GaussianFilter(a, 1e308 * 10, 0);\n";
        QTest::newRow("Gaussian of an empty array") << "GaussianFilter(e, 0.1, 1);\n";
        QTest::newRow("Gaussian of a series") << "GaussianFilter(s, 0.1, 1);\n";
        QTest::newRow("high-pass of an empty array") << "HighPassFilter(e, 0.1, 1);\n";
        QTest::newRow("median of an empty array") << "MedianFilter(e, 5);\n";
        QTest::newRow("median of width 2") << "MedianFilter(a, 2);\n";
        QTest::newRow("median of a series") << "MedianFilter(s, 3);\n";
        QTest::newRow("box-car of width 0") << "BoxCarFilter(a, b, 0);\n";
        // The source has 4 elements, so not even one window fits.
        QTest::newRow("box-car wider than the source") << "BoxCarFilter(a, b, 5);\n";
        QTest::newRow("convolve an empty signal") << "Convolve(a, 0, e, b);\n";
        QTest::newRow("resample one point") << "ResampleArray(o, a, 1, b);\n";
        QTest::newRow("resample onto one point") << "ResampleArray(a, o, 1, b);\n";
        QTest::newRow("decimate from before the first") << "DecimateArray(a, -1, 2, false);\n";
        // A step below 1 works as 1. Each element then forms its own group, and the average leaves
        // it as it was.
        QTest::newRow("decimate from 0 by 1") << "DecimateArray(a, 0, -7, true);\n";
        // The width 1.4 works as 1, and one point has no slope.
        QTest::newRow("derivative of width 1") << "SmoothedFirstDerivative(a, 1.4, 1);\n";
        QTest::newRow("derivative as wide as the data") << "SmoothedFirstDerivative(a, 4, 1);\n";
    }
    void degenerateArgumentsChangeNothing()
    {
        QFETCH(QString, call);
        ProgramRunner r;
        // One array for each case the calls need: a with data, b as an int result, o with a single
        // point, e empty and s a series.
        const QString arrays = arrayOf("double", "a", { 1, 5, 2, 7 })
            + arrayOf("int", "b", { 4, 3 }) + arrayOf("double", "o", { 6 })
            + "double e[0];\nseries s[3];\n";
        QCOMPARE(r.run(declarationsFirst(arrays)), QString());
        QCOMPARE(r.run(call), QString());
        QCOMPARE(r.kindOf("a"), 7);
        QCOMPARE(r.elementsOf("a"), (Values { 1, 5, 2, 7 }));
        // The kind is checked along with the values: a result array that had been made anew would
        // have turned from int into double.
        QCOMPARE(r.kindOf("b"), 5);
        QCOMPARE(r.elementsOf("b"), (Values { 4, 3 }));
        QCOMPARE(r.kindOf("e"), 7);
        QCOMPARE(r.kindOf("s"), 9);
        QCOMPARE(r.elementsOf("s"), (Values { 0, 0, 0 }));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        // x is a plain number and serves wherever an array is expected. Each program repeats the
        // declarations because each row has a runner of its own.
        const QString arrays = "double d[3];\nint i[3];\nstring t[3];\nx = 1;\n";
        QTest::newRow("median of a number") << arrays + "MedianFilter(x, 3);\n"
                                            << "Numeric array variable expected";
        QTest::newRow("median of a string array") << arrays + "MedianFilter(t, 3);\n"
                                                  << "Numeric array variable expected";
        QTest::newRow("box-car into a string array") << arrays + "BoxCarFilter(d, t, 1);\n"
                                                     << "Numeric array expression expected";
        QTest::newRow("box-car of a number") << arrays + "BoxCarFilter(x, d, 1);\n"
                                             << "Array expression expected";
        QTest::newRow("box-car into a number") << arrays + "BoxCarFilter(d, x, 1);\n"
                                               << "Array variable expected";
        // Both arrays have 3 elements, so only their kinds can be the reason.
        QTest::newRow("covariance of two kinds")
            << arrays + "CovarianceArray(d, i, x);\n"
            << "Array data types are different - can't combine or merge";
        QTest::newRow("covariance into an array") << arrays + "CovarianceArray(d, d, i);\n"
                                                  << "Numeric variable expected";
        // The derivative is stored back into its array, and an int array could not hold fractional
        // slopes.
        QTest::newRow("derivative of an int array")
            << arrays + "SmoothedFirstDerivative(i, 2, 1);\n"
            << "\"float\" or \"double\" array variable expected";
        QTest::newRow("decimate a string array") << arrays + "DecimateArray(t, 1, 2, true);\n"
                                                 << "Numeric array variable expected";
    }
    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        QCOMPARE(r.reportOf(program).trimmed(), report);
        // d appears in several calls as source or result, and it must come out unwritten. Likewise
        // i must not have been turned into a double array.
        QCOMPARE(r.elementsOf("d"), (Values { 0, 0, 0 }));
        QCOMPARE(r.kindOf("i"), 5);
    }

    void covarianceOfSeriesIsZero()
    {
        ProgramRunner r;
        // Has to be registered before the run. QTest also fails the test when the announced
        // warning does not arrive. It goes to the Qt log, so the output of the program stays
        // empty.
        QTest::ignoreMessage(QtWarningMsg, "DoCovarianceArray: Unknown array type");
        QCOMPARE(r.run(QStringLiteral(
                     "series a[3];\nFillArray(a, 1, 1);\nx = 5;\nCovarianceArray(a, a, x);\n")),
            QString());
        // x was 5 before the call, so the 0 shows that a result was written.
        QCOMPARE(r.elementsOf("x"), (Values { 0 }));
    }

    // A kernel too wide to be had is reported and changes nothing.
    void kernelThatCannotBeHad()
    {
        ProgramRunner r;
        // sigma would be 0.132505 / 1e-30, about 1.3e29 elements, and the kernel several times as
        // long. That has to end in a report and not in an attempt to allocate it.
        QCOMPARE(r.reportOf(arrayOf("short", "a", { 1, 2 }) + "GaussianFilter(a, 1e-30, 1);\n"),
            QStringLiteral("Not enough memory to complete command"));
        QCOMPARE(r.elementsOf("a"), (Values { 1, 2 }));
    }
};

// Runs each private slot as a test, once per row of the slot of the same name ending in _data
// where there is one. No window system is needed.
QTEST_GUILESS_MAIN(TestSignal)
#include "tst_signal.moc"
