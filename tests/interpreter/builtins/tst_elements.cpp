// Array construction and element transform built-ins run through the
// interpreter: random fills, element transforms, extreme points, sorts, and
// arrays built from others, over the numeric kinds and both index bases.

#include "../tst_runner_support.h"

#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Values = QList<double>;

namespace {

// Makes the global "name" a scaled array of these samples, scale and offset.
void makeScaled(ProgramRunner &r, const char *name, const QList<qint16> &samples, double scale, double offset)
{
    // The array is created by a small program, so the interpreter registers the global itself. The
    // name fills %1 and the sample count fills %2.
    r.run(QStringLiteral("NewScaledShortArray(%1, %2);\n").arg(QLatin1String(name)).arg(samples.size()));
    ScaledShortArray *scaled = r.global(name)->scaledArray();
    // A zero-length array may have no data pointer, so the pointer is required just when there are
    // samples to copy.
    QVERIFY(scaled && (samples.isEmpty() || scaled->data()));
    scaled->scale = scale;
    scaled->offset = offset;
    // Raw samples go straight into storage with no conversion. An element's value is sample *
    // scale + offset: sample 100 with scale 0.01 and offset 1 reads as 2.
    std::copy(samples.begin(), samples.end(), scaled->data());
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". Every run
// builds a fresh ProgramRunner, so no globals carry over between rows.
class TestElements : public QObject
{
    Q_OBJECT

private slots:
    // Each program leaves the global "a".
    void transforms_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and
        // QFETCH must use the same names and types.
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        // In these rows kind 4 is short, 5 int, 6 float, 7 double, 8 bool and 9 a series; the
        // scaled array tests below expect 10.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Values>("elements");
        const int c = Flavour::C;
        const int pascal = Flavour::Pascal;
        // The arguments are scale, offset, array: 1 * 2 + 1 = 3 and -2 * 2 + 1 = -3.
        QTest::newRow("ScaleOffsetArray of 16-bit rounds")
            << c << "short a[2];\na[0] = 1;\na[1] = -2;\nScaleOffsetArray(2, 1, a);\n" << 4 << Values { 3, -3 };
        // The result of a linear transform is still evenly spaced, so the array stays a series: 0,
        // 1 becomes 1, 3 and the step goes from 1 to 2.
        QTest::newRow("ScaleOffsetArray of a series")
            << c << "NewSeriesArray(a, 2);\nFillArray(a, 0, 1);\nScaleOffsetArray(2, 1, a);\n" << 9 << Values { 1, 3 };
        QTest::newRow("ScaleOffsetArray of floats") << c << "NewFloatArray(a, 2);\nFillArray(a, 1, 1);\nScaleOffsetArray(0.5, 0.25, a);\n"
                                                    << 6 << Values { 0.75, 1.25 };
        // An integer array keeps whole numbers, so the root of 5, about 2.236, is stored as 2. A
        // negative element gives 0 and raises no error.
        QTest::newRow("SqrtArray of 32-bit") << c << "int a[3];\na[0] = 4;\na[1] = 5;\na[2] = -1;\nSqrtArray(a);\n" << 5
                                             << Values { 2, 2, 0 };
        QTest::newRow("SqrtArray of doubles") << c << "double a[2];\na[0] = 2;\na[1] = 0;\nSqrtArray(a);\n" << 7
                                              << Values { std::sqrt(2.0), 0 };
        // The logarithm of 8 is about 2.079, stored as 2 in a 16-bit element.
        QTest::newRow("LnArray of 16-bit") << c << "short a[1];\na[0] = 8;\nLnArray(a);\n" << 4 << Values { 2 };
        // a[2] is not assigned and starts at 0. Its logarithm is expected to be 0, not minus
        // infinity.
        QTest::newRow("LnArray of doubles") << c << "double a[3];\na[0] = 1;\na[1] = 2;\nLnArray(a);\n" << 7
                                            << Values { 0, std::log(2.0), 0 };
        // Each element becomes the next one minus itself: 4 - 1, 9 - 4, 16 - 9. The last has no
        // successor and repeats the difference before it, so the length stays 4.
        QTest::newRow("DeltaArray") << c << "int a[4];\na[0] = 1;\na[1] = 4;\na[2] = 9;\na[3] = 16;\nDeltaArray(a);\n" << 5
                                    << Values { 3, 5, 7, 7 };
        // A series passes through unchanged and with no report, unlike SqrtArray and LnArray,
        // which warn about one in the diagnostics rows.
        QTest::newRow("DeltaArray leaves a series") << c << "NewSeriesArray(a, 3);\nFillArray(a, 1, 2);\nDeltaArray(a);\n"
                                                    << 9 << Values { 1, 3, 5 };
        QTest::newRow("ReverseArray") << c << "float a[3];\nFillArray(a, 1, 1);\nReverseArray(a);\n" << 6 << Values { 3, 2, 1 };
        QTest::newRow("SortArray ascending") << c << "double a[3];\na[0] = 3;\na[1] = 1;\na[2] = 2;\nSortArray(a, 1);\n" << 7
                                             << Values { 1, 2, 3 };
        QTest::newRow("SortArray descending") << c << "short a[3];\na[0] = 3;\na[1] = 1;\na[2] = 2;\nSortArray(a, 0);\n" << 4
                                              << Values { 3, 2, 1 };
        // Pascal counts from 1, so the copy starts at the fourth element of five. Ten elements are
        // asked for, but two places remain, so 1 and 2 are copied.
        QTest::newRow("MergeArrays cut to both arrays (Pascal)")
            << pascal << "NewDoubleArray(a, 5);\nNewDoubleArray(b, 10);\nFillArray(b, 1, 1);\nMergeArrays(a, 4, b, 1, 10);\n"
            << 7 << Values { 0, 0, 0, 1, 2 };
        // Source and target overlap by one place. The old values 1 to 4 must arrive intact; a
        // plain forward copy would spread the first 1 through the whole array.
        QTest::newRow("MergeArrays within one array") << c << "int a[5];\nFillArray(a, 1, 1);\nMergeArrays(a, 1, a, 0, 4);\n" << 5
                                                      << Values { 1, 1, 2, 3, 4 };
        // True reads back as -1 here. The count of 5 is cut to the two elements that b holds.
        QTest::newRow("MergeArrays of booleans") << c << "bool a[3];\nbool b[2];\nSetBoolArray(b, true);\nMergeArrays(a, 1, b, 0, 5);\n"
                                                 << 8 << Values { 0, -1, -1 };
        QTest::newRow("ConcatArrays") << c << "short a[2];\nshort b[2];\nFillArray(a, 1, 1);\nFillArray(b, 5, 1);\nConcatArrays(a, b);\n"
                                      << 4 << Values { 1, 2, 5, 6 };
        // The source is the array being extended, so its original length and contents must survive
        // the growth: 1, 2 becomes 1, 2, 1, 2.
        QTest::newRow("ConcatArrays with itself") << c << "double a[2];\nFillArray(a, 1, 1);\nConcatArrays(a, a);\n" << 7
                                                  << Values { 1, 2, 1, 2 };
        // The second series contributes its length and not its values: 2 + 3 points on the line
        // that a began, giving 1 to 5.
        QTest::newRow("ConcatArrays of a series continues it")
            << c << "NewSeriesArray(a, 2);\nNewSeriesArray(b, 3);\nFillArray(a, 1, 1);\nConcatArrays(a, b);\n" << 9
            << Values { 1, 2, 3, 4, 5 };
        // The first series sets start and step. The 9 and 18 in t do not appear; its two points
        // extend 0, 1, 2 to 4.
        QTest::newRow("CombineArrays of series") << c << "NewSeriesArray(s, 3);\nNewSeriesArray(t, 2);\nFillArray(s, 0, 1);\n"
                                                        "FillArray(t, 9, 9);\na = CombineArrays(s, t);\n"
                                                 << 9 << Values { 0, 1, 2, 3, 4 };
        QTest::newRow("CombineArrays of 32-bit") << c << "int s[1];\nint t[2];\ns[0] = 7;\nt[1] = 3;\na = CombineArrays(s, t);\n" << 5
                                                 << Values { 7, 0, 3 };
        // Both ends of the range are included and count from 1 in Pascal: elements 2 to 3 of 10,
        // 11, 12, 13 are 11 and 12.
        QTest::newRow("CopyArray of a series (Pascal)")
            << pascal << "NewSeriesArray(s, 4);\nFillArray(s, 10, 1);\na := CopyArray(s, 2, 3);\n" << 9 << Values { 11, 12 };
        // An end beyond the array is cut to the last element, so 1 to 9 copies indexes 1 to 3.
        QTest::newRow("CopyArray of a range (C)") << c << "float s[4];\nFillArray(s, 1, 1);\na = CopyArray(s, 1, 9);\n" << 6
                                                  << Values { 2, 3, 4 };
        QTest::newRow("CopyArray whole") << c << "short s[2];\ns[1] = -4;\na = CopyArray(s);\n" << 4 << Values { 0, -4 };
    }
    void transforms()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        QFETCH(int, kind);
        QFETCH(Values, elements);
        ProgramRunner r;
        r.macro.defaultFlavour = qint16(flavour);
        // Error text is part of the output that run returns, so an empty string shows that the
        // program finished without printing or reporting anything.
        QCOMPARE(r.run(program), QString());
        QCOMPARE(r.kindOf("a"), kind);
        const Values got = r.elementsOf("a");
        // QCOMPARE leaves the test on failure, which keeps the loop below from indexing past the
        // shorter list.
        QCOMPARE(got.size(), elements.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - elements[i]) <= 1e-6, qPrintable(QString::number(got[i], 'g', 17)));
    }

    // Non-finite values: ZeroNANs clears them, and a sort or search over
    // them stays inside the array.
    void nonFiniteValues()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        ProgramRunner r;
        // The arrays must exist before their storage can be filled. The values are written
        // directly from C++, which avoids needing NaN or infinity in program text.
        r.run(QStringLiteral("double a[5];\nfloat f[3];\ndouble b[5];\n"));
        const double values[5] = { 3, nan, -1, inf, -inf };
        std::copy(values, values + 5, r.global("a")->doubleData());
        std::copy(values, values + 5, r.global("b")->doubleData());
        const float floats[3] = { nan, 2, -inf };
        std::copy(floats, floats + 3, r.global("f")->floatData());
        QCOMPARE(r.run(QStringLiteral("ZeroNANs(a);\nZeroNANs(f);\nSortArray(b, 1);\nMaxArrayPoint(b, i);\n")), QString());
        // Infinities are cleared along with NaN, while finite values, negative ones included, stay
        // as they were.
        QCOMPARE(r.elementsOf("a"), (Values { 3, 0, -1, 0, 0 }));
        QCOMPARE(r.elementsOf("f"), (Values { 0, 2, 0 }));
        const Values sorted = r.elementsOf("b");
        // NaN is ordered after plus infinity in an ascending sort. It is checked apart from the
        // others because it does not compare equal to itself.
        QCOMPARE(sorted.mid(0, 4), (Values { -inf, -1, 3, inf }));
        QVERIFY(std::isnan(sorted[4]));
        // MaxArrayPoint runs on the sorted array, so it finds infinity at index 3 and passes over
        // the NaN at index 4.
        QCOMPARE(r.elementsOf("i"), Values { 3 });
    }

    // The index of an extreme point, or of a pair sort, as each flavour writes it.
    void points_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        const int c = Flavour::C;
        const int pascal = Flavour::Pascal;
        // The minimum 1 occurs twice and the earlier place wins. This is index 1 in C, and 2 for
        // the same data in the Pascal row below. The expected text has a space after each number.
        QTest::newRow("MinArrayPoint, first of ties (C)")
            << c << "double a[3];\na[0] = 3;\na[1] = 1;\na[2] = 1;\nMinArrayPoint(a, i);\nprintf(i);\n" << "1 \n";
        QTest::newRow("MinArrayPoint, first of ties (Pascal)")
            << pascal << "var a: array[3] of double;\na[1] := 3;\na[2] := 1;\na[3] := 1;\nMinArrayPoint(a, i);\nwriteln(i);\n"
            << "2 \n";
        QTest::newRow("MaxArrayPoint") << c << "int a[3];\na[1] = 5;\nMaxArrayPoint(a, i);\nprintf(i);\n" << "1 \n";
        // Magnitudes are compared, so -5 outranks 3, but the result is the element's index and not
        // its value.
        QTest::newRow("AbsMaxArrayPoint keeps the first")
            << c << "float a[2];\na[0] = -5;\na[1] = 3;\nAbsMaxArrayPoint(a, i);\nprintf(i);\n" << "0 \n";
        // The series runs 3, 2, 1, 0, so a negative step puts the maximum at the first index and
        // the minimum at the last.
        QTest::newRow("MaxArrayPoint of a falling series")
            << c << "NewSeriesArray(a, 4);\nFillArray(a, 3, -1);\nMaxArrayPoint(a, i);\nMinArrayPoint(a, j);\nprintf(i, j);\n"
            << "0 3 \n";
        // With no elements there is no index to give, so i keeps the 7 it had.
        QTest::newRow("an empty array leaves the variable")
            << c << "double a[0];\ni = 7;\nMinArrayPoint(a, i);\nprintf(i);\n" << "7 \n";
        // The keys 3, 1, 2 are sorted and each datum moves with its key: 30, 10, 20 becomes 10,
        // 20, 30. The data array may be longer than the keys; the extra 40 stays in place.
        QTest::newRow("SortTwoArrays") << c << "double k[3];\nint d[4];\nk[0] = 3;\nk[1] = 1;\nk[2] = 2;\nd[0] = 30;\nd[1] = 10;\n"
                                              "d[2] = 20;\nd[3] = 40;\nSortTwoArrays(k, d, 1);\nprintf(k[0], k[1], k[2], d[0], d[1], d[2], d[3]);\n"
                                       << "1 2 3 10 20 30 40 \n";
        // A negative direction sorts downwards, as 0 does for SortArray. Key 3 comes first and
        // brings 30 with it.
        QTest::newRow("SortTwoArrays descending") << c << "double k[3];\nshort d[3];\nFillArray(k, 1, 1);\nFillArray(d, 10, 10);\n"
                                                          "SortTwoArrays(k, d, -1);\nprintf(k[0], d[0], d[2]);\n"
                                                  << "3 30 10 \n";
        // Empty and one-character strings come back unchanged. Strings print without the trailing
        // space that numbers get.
        QTest::newRow("ReverseString") << c << "s = \"abc\";\nt = \"\";\nu = \"a\";\nReverseString(s);\nReverseString(t);\nReverseString(u);\n"
                                               "printf(s, \"|\", t, \"|\", u);\n"
                                       << "cba||a\n";
    }
    void points()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        ProgramRunner r;
        QCOMPARE(r.resultFor(flavour, program, expected), expected);
    }

    // Scaled arrays: element values decide, and a result that does not fit
    // the array's scale and offset gets its own.
    void scaledArrays_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QList<qint16>>("samples");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("offset");
        QTest::addColumn<Values>("elements");
        // The step is the coarsest spacing the test accepts for the result; 0 leaves the tolerance
        // to the result's own scale.
        QTest::addColumn<double>("step");
        // The samples stand for 4 and 9, so the roots are 2 and 3. Taking roots of the raw samples
        // would give about 63 and 95.
        QTest::newRow("SqrtArray of element values") << "SqrtArray(a);\n" << QList<qint16> { 4000, 9000 } << 0.001 << 0.0
                                                     << Values { 2, 3 } << 0.001;
        // Sample 0 stands for 1 because of the offset, so its logarithm is a true 0 and not the
        // substitute used for a zero element.
        QTest::newRow("LnArray of element values") << "LnArray(a);\n" << QList<qint16> { 0, 100 } << 0.01 << 1.0
                                                   << Values { 0, std::log(2.0) } << 0.01;
        // The elements are 101, 103 and 107. The offset cancels in each difference, which leaves 2
        // and 4, and the last one repeats.
        QTest::newRow("DeltaArray ignores the offset") << "DeltaArray(a);\n" << QList<qint16> { 1, 3, 7 } << 1.0 << 100.0
                                                       << Values { 2, 4, 4 } << 1.0;
        // A negative scale reverses the order of the samples: 1, 3, 2 stands for -1, -3, -2, so
        // ascending elements mean descending samples.
        QTest::newRow("SortArray with a negative scale") << "SortArray(a, 1);\n" << QList<qint16> { 1, 3, 2 } << -1.0 << 0.0
                                                         << Values { -3, -2, -1 } << 0.0;
        // The smallest element is -3 at index 1, while the smallest sample is at index 0. SetArray
        // writes the index into the array so that the shared element check can see it.
        QTest::newRow("MinArrayPoint with a negative scale") << "MinArrayPoint(a, i);\nSetArray(a, i);\n"
                                                             << QList<qint16> { 1, 3, 2 } << -1.0 << 0.0
                                                             << Values { 1, 1, 1 } << 0.0;
        QTest::newRow("ReverseArray") << "ReverseArray(a);\n" << QList<qint16> { 1, 2 } << 0.5 << 1.0 << Values { 2, 1.5 } << 0.0;
    }
    void scaledArrays()
    {
        QFETCH(QString, program);
        QFETCH(QList<qint16>, samples);
        QFETCH(double, scale);
        QFETCH(double, offset);
        QFETCH(Values, elements);
        QFETCH(double, step);
        ProgramRunner r;
        makeScaled(r, "a", samples, scale, offset);
        QCOMPARE(r.run(program), QString());
        QCOMPARE(r.kindOf("a"), 10);
        const Values got = r.elementsOf("a");
        // The scale is read after the program has run, because a transform may give the array a
        // new one.
        const ScaledShortArray *result = r.global("a")->scaledArray();
        QCOMPARE(got.size(), elements.size());
        // Rounding to the nearest sample can miss by half a step, hence the division by 2. The
        // 1e-12 absorbs floating-point error in the comparison itself.
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - elements[i]) <= std::max(step, std::abs(result->scale)) / 2 + 1e-12,
                qPrintable(QString::number(got[i], 'g', 17)));
    }

    // Scaled arrays of different scales keep every value within a step of
    // the result's scale.
    void scaledArraysOfDifferentScales_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<Values>("elements");
        // One element of b, worth 1000, replaces a[1]. Copying the result to c lets all three rows
        // be checked through the same global.
        QTest::newRow("MergeArrays") << "MergeArrays(a, 1, b, 0, 1);\nc = a;\n" << Values { 1, 1000 };
        QTest::newRow("ConcatArrays") << "ConcatArrays(a, b);\nc = a;\n" << Values { 1, 2, 1000, 2000 };
        QTest::newRow("CombineArrays") << "c = CombineArrays(a, b);\n" << Values { 1, 2, 1000, 2000 };
    }
    void scaledArraysOfDifferentScales()
    {
        QFETCH(QString, program);
        QFETCH(Values, elements);
        ProgramRunner r;
        // Here a holds 1 and 2, and b holds 1000 and 2000. At a's scale a 16-bit sample reaches no
        // further than 32.767, so b's values need a different scale.
        makeScaled(r, "a", { 1000, 2000 }, 0.001, 0.0);
        makeScaled(r, "b", { 1, 2 }, 1000.0, 0.0);
        QCOMPARE(r.run(program), QString());
        QCOMPARE(r.kindOf("c"), 10);
        const Values got = r.elementsOf("c");
        const double step = std::abs(r.global("c")->scaledArray()->scale);
        QCOMPARE(got.size(), elements.size());
        // The tolerance is a whole step of the result's scale, twice what scaledArrays allows for
        // a single conversion.
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - elements[i]) <= step, qPrintable(QString::number(got[i], 'g', 17)));
    }

    void randomFills()
    {
        ProgramRunner r;
        // The seed is fixed before the program starts, and a is the first array filled, so its
        // contents are repeatable.
        r.macro.randomSeed = 1;
        QCOMPARE(r.run(QStringLiteral("double a[10000];\nint b[50];\nRandomArray(a);\nRandomArray(b);\n"
                                      "NewScaledShortArray(s, 20);\nRandomArray(s);\nNewScaledShortArray(g, 20);\n"
                                      "GaussianNoiseArray(g);\nNewIntArray(n, 20);\nRandomBinomialArray(7, 1, n);\n")),
            QString());
        // The last of 10,000 elements is compared exactly. A change to the generator, or to how
        // many draws an element takes, would show up here.
        QCOMPARE(r.elementsOf("a").back(), 1043618065.0 / 2147483647.0);
        // A whole-number array cannot hold fractions between 0 and 1, so each element must be one
        // of the two ends.
        for (double x : r.elementsOf("b"))
            QVERIFY(x == 0.0 || x == 1.0);
        // With this scale the span from 0 to 1 takes 32,000 steps, which fits the 16-bit limit of
        // 32,767.
        QCOMPARE(r.global("s")->scaledArray()->scale, 1.0 / 32000.0);
        for (double x : r.elementsOf("s"))
            QVERIFY(x >= 0.0 && x <= 1.0);
        QCOMPARE(r.global("g")->scaledArray()->scale, 0.001);
        // Seven trials that succeed with probability 1 give 7 each time, so this random fill has
        // an exact answer. The parentheses matter: braces would make a list of the two numbers 20
        // and 7.
        QCOMPARE(r.elementsOf("n"), Values(20, 7.0));

        // The same seed gives the same arrays.
        r.macro.randomSeed = 1;
        // c must be the first array filled after the seed is set again, as a was, and of the same
        // length for the lists to match exactly.
        r.run(QStringLiteral("double c[10000];\nRandomArray(c);\n"));
        QCOMPARE(r.elementsOf("c"), r.elementsOf("a"));
    }

    // These calls log a warning and let the program continue, unlike those in refusals, which end
    // it with a report.
    void diagnostics_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("diagnostic");
        QTest::newRow("RandomArray") << "NewSeriesArray(a, 2);\nRandomArray(a);\n" << "DoRandomArray: Unknown array type";
        QTest::newRow("GaussianNoiseArray") << "NewSeriesArray(a, 2);\nGaussianNoiseArray(a);\n"
                                            << "DoGaussianNoiseArray: Unknown array type";
        QTest::newRow("SqrtArray") << "NewSeriesArray(a, 2);\nSqrtArray(a);\n" << "DoSqrtArray: Unknown array type";
        QTest::newRow("LnArray") << "NewSeriesArray(a, 2);\nLnArray(a);\n" << "DoLnArray: Unknown array type";
        QTest::newRow("ZeroNANs") << "int a[2];\nZeroNANs(a);\n" << "Non floating point array passed to ZeroNANs";
        // The first array holds the keys and sets the number of pairs, so the data array must have
        // at least as many elements.
        QTest::newRow("SortTwoArrays sizes") << "double a[3];\ndouble b[2];\nSortTwoArrays(a, b, 1);\n"
                                             << "dataArraySize < referenceArraySize in SortTwoArrays";
        // Both arrays have three elements, so the size check passes and the series itself is what
        // gets reported.
        QTest::newRow("SortTwoArrays of a series") << "double b[3];\nNewSeriesArray(a, 3);\nSortTwoArrays(a, b, 1);\n"
                                                   << "DoSortTwoArrays: Unknown array type";
    }
    void diagnostics()
    {
        QFETCH(QString, program);
        QFETCH(QString, diagnostic);
        ProgramRunner r;
        // The expected message has to be registered before the program runs. Qt Test also fails
        // the row if the warning does not arrive.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(diagnostic));
        QCOMPARE(r.reportOf(program), QStringLiteral("went on"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        const QString differ = QStringLiteral("Array data types are different - can't combine or merge");
        QTest::newRow("MergeArrays of different kinds") << "double a[2];\nint b[2];\nMergeArrays(a, 0, b, 0, 1);\n" << differ;
        QTest::newRow("ConcatArrays of different kinds") << "double a[2];\nint b[2];\nConcatArrays(a, b);\n" << differ;
        QTest::newRow("CombineArrays of different kinds") << "double a[2];\nint b[2];\nc = CombineArrays(a, b);\n" << differ;
        // Both arrays are series, so the check for different kinds passes and the refusal comes
        // from the kind itself.
        QTest::newRow("MergeArrays into a series") << "NewSeriesArray(a, 2);\nNewSeriesArray(b, 2);\nMergeArrays(a, 0, b, 0, 1);\n"
                                                   << "\"float\" or \"double\" array variable expected";
        // Valid starts in a two-element C array are 0 and 1. A start outside is refused, although
        // a count that is too long is merely cut.
        QTest::newRow("MergeArrays start outside") << "double a[2];\ndouble b[2];\nMergeArrays(a, 2, b, 0, 1);\n"
                                                   << "Array index out of range";
        QTest::newRow("MergeArrays count 0") << "double a[2];\ndouble b[2];\nMergeArrays(a, 0, b, 0, 0);\n"
                                             << "Array index out of range";
        QTest::newRow("DeltaArray of one point") << "double a[1];\nDeltaArray(a);\n"
                                                 << "An array with at least two points was expected";
        // Despite the wording about two points, CopyArray accepts a single element, as the
        // ConcatArrays row of argumentsThatAddVariables shows; an empty array is refused.
        QTest::newRow("CopyArray of an empty array") << "double a[0];\nc = CopyArray(a);\n"
                                                     << "An array with at least two points was expected";
        QTest::newRow("SqrtArray of booleans") << "bool a[2];\nSqrtArray(a);\n" << "Numeric array variable expected";
        QTest::newRow("ReverseString of a number") << "x = 1;\nReverseString(x);\n" << "String variable expected";
    }
    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        QCOMPARE(r.reportOf(program), report);
    }

    // An argument after the array may call a function that adds enough
    // globals to move the stack; the array is found again afterwards.
    void argumentsThatAddVariables_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<Values>("elements");
        // f returns its argument after adding the globals, so f(0) asks for a descending sort: 1,
        // 2, 3 becomes 3, 2, 1.
        QTest::newRow("SortArray") << "SortArray(a, f(0));\n" << Values { 3, 2, 1 };
        QTest::newRow("SortTwoArrays") << "SortTwoArrays(a, b, f(0));\n" << Values { 3, 2, 1 };
        // CopyArray takes 2 and 3 from b while MergeArrays is still reading its arguments. The
        // count of 1 then puts just the 2 into a[0].
        QTest::newRow("MergeArrays") << "MergeArrays(a, 0, CopyArray(b, f(1), 2), 0, 1);\n" << Values { 2, 2, 3 };
        // The range 2 to 2 is one element, 3, which is added to the end of a.
        QTest::newRow("ConcatArrays") << "ConcatArrays(a, CopyArray(b, f(2), 2));\n" << Values { 1, 2, 3, 3 };
    }
    void argumentsThatAddVariables()
    {
        QFETCH(QString, call);
        QFETCH(Values, elements);
        QString body;
        // The body creates g0 to g1099, one array each, to force the growth while the outer call
        // is being evaluated.
        for (int k = 0; k < 1100; ++k)
            body += QStringLiteral("NewDoubleArray(g%1, 1); ").arg(k);
        ProgramRunner r;
        // The two-argument form of arg replaces both markers in one pass, so the long body is not
        // searched for markers again.
        QCOMPARE(r.run(QStringLiteral("double a[3];\ndouble b[3];\nFillArray(a, 1, 1);\nFillArray(b, 1, 1);\n"
                                      "double f(double x) { %1return x; }\n%2")
                           .arg(body, call)),
            QString());
        QCOMPARE(r.elementsOf("a"), elements);
        // The last global exists with kind double, which proves that f ran to its end and the
        // variables really were added.
        QCOMPARE(r.kindOf("g1099"), 7);
    }

    // An end before the start is an error, not an empty copy. The printed message must also repeat
    // both indexes as the program wrote them, so the output is checked besides the report.
    void copyArrayOfAReversedRange()
    {
        ProgramRunner r;
        const QString output = r.run(QStringLiteral("double a[5];\nc = CopyArray(a, 3, 1);\n"));
        QCOMPARE(r.reportLine(), QStringLiteral("Negative array size"));
        QVERIFY2(output.endsWith(QStringLiteral("Error occurred in 'CopyArray': minimum index = 3,  maximum index = 1\n")),
            qPrintable(output));
    }
};

// No test needs a window, so the program runs without a GUI application. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestElements)
#include "tst_elements.moc"
