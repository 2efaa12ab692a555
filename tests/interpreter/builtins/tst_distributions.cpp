// Histogram, distribution and release built-ins run through the interpreter:
// values worked out by hand, draws replayed from the same seed, and the
// cases that must not divide by zero or reach outside an array.

#include "../tst_runner_support.h"

#include "numerics/RandomNumbers.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using Values = QList<double>;

namespace {

// Sizes must match before any element is compared. The test is written as a negated <= so that a
// NaN, for which each comparison is false, counts as a mismatch.
bool near(const Values &got, const Values &want, double tolerance)
{
    if (got.size() != want.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i)
        if (!(std::fabs(got[i] - want[i]) <= tolerance))
            return false;
    return true;
}

// The program with its declaration lines moved before its statements, as the
// C flavour wants them; the rows read better with each array made where it is used.
QString declarationsFirst(const QString &program)
{
    // Only these type names at the very start of a line are recognised; a line opening with
    // another type, or with a space, stays among the statements.
    static const QRegularExpression declaration(QStringLiteral("^(double|int|short|float|series|string) "));
    QStringList declarations;
    QStringList statements;
    // Each line goes whole to one of two lists, and the order within each list is kept. Blank
    // lines are dropped.
    for (const QString &line : program.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        (declaration.match(line).hasMatch() ? declarations : statements).append(line);
    return (declarations + statements).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Used for failure messages only; 17 significant digits are enough to tell any two doubles apart.
QString listText(const Values &values)
{
    QStringList parts;
    for (double v : values)
        parts.append(QString::number(v, 'g', 17));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Most tests here pass their program through declarationsFirst(), run it and read globals back by
// name. Inputs are small enough to check on paper, and where chance is involved the seed is fixed
// or the probability is 0 or 1. Many rows look at what happens to the output array when the input
// is empty, mismatched or not finite.
class TestDistributions : public QObject
{
    Q_OBJECT

private slots:
    // Runs a C program and reads one global.
    void valuesAfterTheRun_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Values>("expected");
        // The outputs start with the wrong sizes, one and five elements, so the built-in has to
        // resize them to the number of bins.
        const QString data = QStringLiteral("double d[4];\nd[0] = 0; d[1] = 1; d[2] = 1; d[3] = 2;\n"
                                            "double c[1];\nint n[5];\n");
        // The first and last centres lie on the smallest and largest value, so the spacing is (2 -
        // 0) / (3 - 1) = 1.
        QTest::newRow("BinArray centres") << data + "BinArray(d, 3, c, n);\n" << "c" << Values { 0, 1, 2 };
        QTest::newRow("BinArray counts") << data + "BinArray(d, 3, c, n);\n" << "n" << Values { 1, 2, 1 };
        // With one bin the spacing formula would divide by zero; all four values fall in that bin,
        // whose centre is the smallest value.
        QTest::newRow("BinArray of one bin") << data + "BinArray(d, 1, c, n);\n" << "n" << Values { 4 };
        QTest::newRow("BinArray of one bin: centre") << data + "BinArray(d, 1, c, n);\n" << "c" << Values { 0 };
        // Equal data gives a spacing of 0, and everything has to go to bin 0 without dividing by
        // it.
        QTest::newRow("BinArray of equal data")
            << "double d[2];\nd[0] = 2; d[1] = 2;\ndouble c[1];\nint n[1];\nBinArray(d, 3, c, n);\n" << "n"
            << Values { 2, 0, 0 };
        // The outputs are still resized and cleared: the 9 is gone and both centres are 0.
        QTest::newRow("BinArray of no data")
            << "NewDoubleArray(d, 0);\ndouble c[1];\nc[0] = 9;\nint n[1];\nBinArray(d, 2, c, n);\n" << "c"
            << Values { 0, 0 };
        // Without bins the outputs are left alone, so n keeps its 7 and its five elements.
        QTest::newRow("BinArray of no bins") << data + "n[0] = 7;\nBinArray(d, 0, c, n);\n" << "n"
                                             << Values { 7, 0, 0, 0, 0 };
        // Here the counts replace the data, so the values must all have been read before the
        // output is resized or cleared.
        QTest::newRow("BinArray into its own data") << data + "BinArray(d, 3, c, d);\n" << "d" << Values { 1, 2, 1 };
        // The values 0, 0.5, 1 meet centres 0 and 1; 0.5 lies halfway and goes to the upper bin.
        QTest::newRow("BinArray reads a series")
            << "series d[3];\nFillArray(d, 0, 0.5);\ndouble c[1];\ndouble n[1];\nBinArray(d, 2, c, n);\n" << "n"
            << Values { 1, 2 };
        // Infinity times 0 makes the NaN. It must not spoil the range, which is 1 to 2 from the
        // other values: two ones and the NaN in bin 0, the 2 in bin 1.
        QTest::newRow("BinArray counts NaN in bin 0")
            << data + "d[0] = 1e308 * 10 * 0;\nBinArray(d, 2, c, n);\n" << "n" << Values { 3, 1 };
        // An infinite largest value makes the spacing infinite, and all four values, the infinite
        // one included, end in bin 0.
        QTest::newRow("BinArray of an infinite value")
            << data + "d[3] = 1e308 * 10;\nBinArray(d, 2, c, n);\n" << "n" << Values { 4, 0 };
        // more values than one block, smallest last
        QTest::newRow("BinArray of many integers")
            << "NewIntArray(d, 1030);\nFillArray(d, 1029, -1);\ndouble c[1];\ndouble n[1];\nBinArray(d, 3, c, n);\n"
            << "n" << Values { 258, 514, 258 };

        const QString list = QStringLiteral("double v[3];\nv[0] = 0.5; v[1] = 1.5; v[2] = 1.7;\n");
        // 0.5 lies below the given start of 1 and would get a negative index, so the start moves
        // down. 0.5 is then counted in element 0 and the other two in element 1.
        QTest::newRow("BinList lowers its start") << list + "int h[2];\nBinList(v, 1, 1, false, h);\n" << "h"
                                                  << Values { 1, 2 };
        // 5.5 belongs in element 5, so the histogram grows from two elements to six.
        QTest::newRow("BinList grows") << "double v[1];\nv[0] = 5.5;\nint h[2];\nBinList(v, 0, 1, false, h);\n"
                                       << "h" << Values { 0, 0, 0, 0, 0, 1 };
        // Centred bins lie around 0 and 1, so 0.4 still counts in element 0 while 0.6 goes to
        // element 1.
        QTest::newRow("BinList centred") << "double v[3];\nv[0] = 0; v[1] = 0.4; v[2] = 0.6;\n"
                                            "double h[2];\nBinList(v, 0, 1, true, h);\n"
                                         << "h" << Values { 2, 1 };
        // The five elements remain although two would do, but the old 3 is cleared before
        // counting.
        QTest::newRow("BinList never shrinks") << list + "double h[5];\nh[4] = 3;\nBinList(v, 0, 1, false, h);\n"
                                               << "h" << Values { 1, 2, 0, 0, 0 };
        // A width of 0 cannot be divided by; the histogram keeps its old contents, as it does
        // below when there are no values.
        QTest::newRow("BinList of width 0") << list + "double h[2];\nh[0] = 4;\nBinList(v, 0, 0, false, h);\n" << "h"
                                            << Values { 4, 0 };
        QTest::newRow("BinList of no values")
            << "NewDoubleArray(v, 0);\ndouble h[2];\nh[0] = 4;\nBinList(v, 0, 1, false, h);\n" << "h"
            << Values { 4, 0 };
        // Source and destination are the same array, so the values must be read before the counts
        // overwrite them.
        QTest::newRow("BinList into its own values") << list + "BinList(v, 0, 1, false, v);\n" << "v"
                                                     << Values { 1, 2, 0 };
        QTest::newRow("BinList counts NaN in element 0")
            << "double v[2];\nv[0] = 1e308 * 10 * 0; v[1] = 2.5;\ndouble h[2];\nBinList(v, 1, 1, false, h);\n" << "h"
            << Values { 1, 1 };
        // The value 1048579.5 falls in the very last element. Instead of comparing a million
        // elements, the program folds three into one number: 1 + 10 * 2 + 100 * 1 = 121.
        QTest::newRow("BinList into a large histogram")
            << list + "SetArraySize(v, 4);\nv[3] = 1048579.5;\ndouble h[1048580];\nBinList(v, 1, 1, false, h);\n"
                      "s = h[0] + 10 * h[1] + 100 * h[1048579];\n"
            << "s" << Values { 121 };

        // The positions are deliberately out of order: 3 with count 1, 1 with count 1, and 1.05
        // with count 3.
        const QString dist = QStringLiteral("double x[3];\nx[0] = 3; x[1] = 1; x[2] = 1.05;\n"
                                            "double w[3];\nw[0] = 1; w[1] = 1; w[2] = 3;\n");
        // 1 and 1.05 are closer than 0.1 and merge into their weighted mean, (1 * 1 + 1.05 * 3) /
        // 4 = 1.0375. The lone point at 3 has a count below 2 and goes. Merging must come first,
        // or the point at 1 would be dropped too.
        QTest::newRow("TrimDistribution positions") << dist + "TrimDistribution(2, 0.1, x, w);\n" << "x"
                                                    << Values { 1.0375 };
        // The surviving point carries 5, the total of the original counts, not just the 4 that
        // were merged.
        QTest::newRow("TrimDistribution counts") << dist + "TrimDistribution(2, 0.1, x, w);\n" << "w"
                                                 << Values { 5 };
        // No point reaches a count of 10, and the arrays end up empty.
        QTest::newRow("TrimDistribution of nothing left") << dist + "TrimDistribution(10, 0.1, x, w);\n" << "w"
                                                          << Values {};
        // Nothing is close enough to merge and nothing is trimmed, but the positions come back
        // sorted.
        QTest::newRow("TrimDistribution keeps a spread")
            << dist + "TrimDistribution(0, 0.01, x, w);\n" << "x" << Values { 1, 1.05, 3 };
        // With two counts for three positions nothing is done, and x even keeps its unsorted
        // order.
        QTest::newRow("TrimDistribution of different sizes")
            << dist + "SetArraySize(w, 2);\nTrimDistribution(2, 0.1, x, w);\n" << "x" << Values { 3, 1, 1.05 };

        // The -1 marks a result that was not written, as chi-square itself cannot be negative.
        const QString chi = QStringLiteral("double o[2];\ndouble e[2];\nchi = -1;\n");
        // The first pair gives (3 - 2)^2 / 2 = 0.5, and the second adds nothing.
        QTest::newRow("CalculateChi2 skips small counts")
            << chi + "o[0] = 3; o[1] = 1; e[0] = 2; e[1] = 1;\nCalculateChi2(o, e, chi);\n" << "chi" << Values { 0.5 };
        // A single pair still gives a finite result, (5 - 4)^2 / 4 = 0.25.
        QTest::newRow("CalculateChi2 of one pair")
            << chi + "SetArraySize(o, 1); SetArraySize(e, 1);\no[0] = 5; e[0] = 4;\nCalculateChi2(o, e, chi);\n"
            << "chi" << Values { 0.25 };
        // The result is 0, not the marker -1, so the variable is written even when nothing adds to
        // the sum.
        QTest::newRow("CalculateChi2 of small equal counts")
            << chi + "SetArraySize(o, 1); SetArraySize(e, 1);\no[0] = 1; e[0] = 1;\nCalculateChi2(o, e, chi);\n"
            << "chi" << Values { 0 };
        QTest::newRow("CalculateChi2 of different sizes")
            << chi + "SetArraySize(o, 1);\nCalculateChi2(o, e, chi);\n" << "chi" << Values { -1 };

        // Each element is the number of successes in 7 trials; with probability 1 that is 7
        // whatever the draws are.
        QTest::newRow("PoissonList of p 1") << "int k[3];\nPoissonList(7, 1, k);\n" << "k" << Values { 7, 7, 7 };
        QTest::newRow("PoissonList of p 0") << "double k[2];\nk[0] = 3;\nPoissonList(7, 0, k);\n" << "k"
                                            << Values { 0, 0 };
        // The target was declared int, yet 2.5 is kept, because the built-in turns it into a
        // double array.
        QTest::newRow("DrawSamples of one element") << "double s[1];\ns[0] = 2.5;\nint t[3];\nDrawSamples(s, t);\n"
                                                    << "t" << Values { 2.5, 2.5, 2.5 };
        // With nothing to draw from the target keeps its contents.
        QTest::newRow("DrawSamples of no source")
            << "NewDoubleArray(s, 0);\ndouble t[2];\nt[1] = 4;\nDrawSamples(s, t);\n" << "t" << Values { 0, 4 };

        // Without spread the component is a spike at 1.25, between the points 1 and 1.5. It is
        // shared by both, and two heights of 1 at a spacing of 0.5 give back the weight 1.
        QTest::newRow("BuildGamma spike") << "double m[1];\nm[0] = 1.25;\ndouble w[1];\nw[0] = 1;\n"
                                             "int g[5];\nBuildGamma(m, w, 1, 0, 0, 0.5, g);\n"
                                          << "g" << Values { 0, 0, 1, 1, 0 };
        // The points are 0, 1 and 2, so a spike at 10 lies beyond the array and nothing may be
        // written.
        QTest::newRow("BuildGamma spike past the end")
            << "double m[1];\nm[0] = 10;\ndouble w[1];\nw[0] = 1;\nint g[3];\nBuildGamma(m, w, 1, 0, 0, 1, g);\n"
            << "g" << Values { 0, 0, 0 };
        // With start -5 and step -1, position 0 would be at index (0 + 5) / -1 = -5. Writing must
        // not begin before the array, and all elements stay 0.
        QTest::newRow("BuildGamma of a negative first index")
            << "double m[1];\nm[0] = 4;\ndouble w[1];\nw[0] = 1;\ndouble g[4];\nBuildGamma(m, w, 1, 0.5, -5, -1, g);\n"
            << "g" << Values { 0, 0, 0, 0 };
        // The results fit the levels 1/4, 1/2 and 3/4 for three entries. Each step of 0.25 adds an
        // area of 0.25, so they are reached in the first, second and third steps, and the middle
        // of each step is returned.
        QTest::newRow("BuildLookup of a flat density")
            << "double f[5];\nSetArray(f, 1);\nint q[3];\nBuildLookup(0, 0.25, f, q);\n" << "q"
            << Values { 0.125, 0.375, 0.625 };
        // At half the density 1/4 is reached in the second step and 1/2 in the fourth. The total
        // stays below 3/4, so the last entry keeps its 9.
        QTest::newRow("BuildLookup of quantiles not reached")
            << "double f[5];\nSetArray(f, 0.5);\ndouble q[3];\nSetArray(q, 9);\nBuildLookup(0, 0.25, f, q);\n" << "q"
            << Values { 0.375, 0.875, 9 };
    }
    void valuesAfterTheRun()
    {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QFETCH(Values, expected);
        ProgramRunner r;
        QCOMPARE(r.run(declarationsFirst(program)), QString());
        const Values got = r.elementsOf(name.toLatin1().constData());
        // The tolerance absorbs rounding in means and sums; a wrong element count fails as well.
        QVERIFY2(near(got, expected, 1e-12), qPrintable(listText(got)));
    }

    // Arrays that the built-ins fill are double arrays afterwards.
    void outputsBecomeDouble_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("BinList") << "double v[1];\nint h[1];\nBinList(v, 0, 1, false, h);\n";
        QTest::newRow("BuildGamma") << "double m[1];\nm[0] = 1;\nint h[2];\nBuildGamma(m, m, 1, 0, 0, 1, h);\n";
        QTest::newRow("BuildLookup") << "double f[2];\nshort h[2];\nBuildLookup(0, 1, f, h);\n";
        QTest::newRow("DrawSamples") << "double s[1];\nfloat h[2];\nDrawSamples(s, h);\n";
        QTest::newRow("PoissonList") << "int h[2];\nPoissonList(1, 0.5, h);\n";
    }
    // The target h is declared with another element type in each row, so its kind afterwards shows
    // that the array was converted.
    void outputsBecomeDouble()
    {
        QFETCH(QString, program);
        ProgramRunner r;
        QCOMPARE(r.run(declarationsFirst(program)), QString());
        QCOMPARE(r.kindOf("h"), int(VariableType::DoubleArray));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::newRow("a number for data") << "x = 1;\ndouble c[1];\nBinArray(x, 2, c, c);\n"
                                           << "Numeric array variable expected";
        QTest::newRow("a string array for the histogram")
            << "double v[1];\nstring h[1];\nBinList(v, 0, 1, false, h);\n"
            << "Numeric array variable expected";
        QTest::newRow("an array for the chi-square") << "double o[1];\nCalculateChi2(o, o, o);\n"
                                                     << "Numeric variable expected";
    }
    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        // Only part of the report is matched; on failure the whole output is shown.
        QVERIFY2(r.reportOf(declarationsFirst(program)).contains(report), qPrintable(r.output));
    }

    // The expected and one-trial currents, and where the terminals depress.
    void releaseCurrents_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("prSize");
        QTest::addColumn<double>("current");
        QTest::addColumn<Values>("terminals");
        const QString sites = QStringLiteral("double p[2];\ndouble i[2];\ni[0] = 10; i[1] = 20;\n");
        // The expected current is 0.5 * 10 + 0.5 * 20 = 15. Both terminals then shrink by the
        // factor 1 - 0.5, whatever their probability.
        QTest::newRow("exact, depressing") << sites + "p[0] = 0.5; p[1] = 0.5;\n"
                                                      "CalculateExactCurrent(c, p, i, 1, 0, 0.5);\n"
                                           << 2 << 15.0 << Values { 5, 10 };
        // The sum 1 * 10 + 0.5 * 20 = 20 is reduced by the fraction 0.5 to 10; a last argument of
        // 0 leaves the terminals as they were.
        QTest::newRow("exact, a taken off") << sites + "p[0] = 1; p[1] = 0.5;\n"
                                                       "CalculateExactCurrent(c, p, i, 1, 0.5, 0);\n"
                                            << 2 << 10.0 << Values { 10, 20 };
        // With the switch at 0, neither 0.3 nor 0.5 has an effect on the current or the terminals.
        QTest::newRow("exact, not depressing") << sites + "p[0] = 0.5; p[1] = 0.5;\n"
                                                          "CalculateExactCurrent(c, p, i, 0, 0.3, 0.5);\n"
                                               << 2 << 15.0 << Values { 10, 20 };
        // Probabilities of 1 and 0 make the single trial certain: the first terminal releases and
        // the second does not.
        QTest::newRow("one trial") << sites + "p[0] = 1; p[1] = 0;\nCalculateCurrent(c, p, i, 0, 0, 0);\n" << 2
                                   << 10.0 << Values { 10, 20 };
        // The released 10 is reduced by a quarter to 7.5. Only the terminal that released is
        // depressed, to 5.
        QTest::newRow("one trial, depressing") << sites + "p[0] = 1; p[1] = 0;\n"
                                                          "CalculateCurrent(c, p, i, 1, 0.25, 0.5);\n"
                                               << 2 << 7.5 << Values { 5, 20 };
        // Only the terminals that have a probability take part, so the second adds no current and
        // keeps its 20.
        QTest::newRow("exact, Pr shorter") << sites + "SetArraySize(p, 1);\np[0] = 1;\n"
                                                      "CalculateExactCurrent(c, p, i, 1, 0, 0.5);\n"
                                           << 1 << 10.0 << Values { 5, 20 };
        QTest::newRow("one trial, Pr shorter") << sites + "SetArraySize(p, 1);\np[0] = 1;\n"
                                                          "CalculateCurrent(c, p, i, 0, 0, 0);\n"
                                               << 1 << 10.0 << Values { 10, 20 };
    }
    void releaseCurrents()
    {
        QFETCH(QString, program);
        QFETCH(int, prSize);
        QFETCH(double, current);
        QFETCH(Values, terminals);
        // Both warnings have to be announced before the run, and Qt Test fails the test if an
        // announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("PrSize %1").arg(prSize)));
        QTest::ignoreMessage(QtWarningMsg, "ITerminalSize 2");
        ProgramRunner r;
        QCOMPARE(r.run(declarationsFirst(QStringLiteral("c = -1;\n") + program)), QString());
        QCOMPARE(r.elementsOf("c"), Values { current });
        QCOMPARE(r.elementsOf("i"), terminals);
    }

    // The draws are the interpreter's, in order: replayed from the same seed.
    void drawsFollowTheSeed()
    {
        // Repeats the interpreter's arithmetic in C++ from the same seed. The order matters: 4 * 5
        // draws for the list, 3 for the current and 4 for the samples share one sequence, so one
        // draw too many or too few shifts all that follow.
        ProgramRunner r;
        r.macro.randomSeed = 4711;
        QTest::ignoreMessage(QtWarningMsg, "PrSize 3");
        QTest::ignoreMessage(QtWarningMsg, "ITerminalSize 3");
        QCOMPARE(r.run(declarationsFirst(QStringLiteral("double k[4];\nPoissonList(5, 0.3, k);\n"
                                      "double p[3];\nSetArray(p, 0.5);\ndouble i[3];\nFillArray(i, 1, 1);\n"
                                      "CalculateCurrent(c, p, i, 0, 0, 0);\n"
                                      "double s[3];\nFillArray(s, 10, 1);\ndouble t[4];\nDrawSamples(s, t);\n"))),
            QString());
        unsigned int seed = 4711;
        Values counts;
        for (int e = 0; e < 4; ++e) {
            int below = 0;
            // One draw per trial, which succeeds when it is below the probability.
            for (int t = 0; t < 5; ++t)
                below += randomNumber(&seed) < 0.3 ? 1 : 0;
            counts.append(below);
        }
        double current = 0.0;
        // A terminal releases when its probability is strictly above the draw; the terminals hold
        // 1, 2 and 3, hence j + 1.
        for (int j = 0; j < 3; ++j)
            current += 0.5 > randomNumber(&seed) ? j + 1 : 0;
        Values samples;
        for (int e = 0; e < 4; ++e) {
            // The returned number is not used: the index comes from the advanced seed, its
            // remainder by 32767 scaled to the three source elements 10, 11 and 12.
            randomNumber(&seed);
            samples.append(10 + std::floor(double(seed % 32767u) * 3 / 32767.0));
        }
        QCOMPARE(r.elementsOf("k"), counts);
        QCOMPARE(r.elementsOf("c"), Values { current });
        QCOMPARE(r.elementsOf("t"), samples);
        // Equal seeds at the end show that no further numbers were drawn.
        QCOMPARE(r.macro.randomSeed, seed);
    }

    // A large source is drawn from across its whole length.
    void drawsSpanALargeSource()
    {
        // The source is far longer than 32767 elements. An index limited to that many values would
        // stay near the front, and the mean would come out well below the middle.
        ProgramRunner r;
        r.macro.randomSeed = 99;
        QCOMPARE(r.run(QStringLiteral("double s[200000];\ndouble t[100000];\nFillArray(s, 0, 1);\n"
                                      "\nDrawSamples(s, t);\n")),
            QString());
        const Values t = r.elementsOf("t");
        double sum = 0.0;
        for (double v : t)
            sum += v;
        // The source holds its own indices, so an even draw averages 99999.5. The 2 % margin is
        // about ten times the expected scatter of the mean of 100000 draws.
        const double middle = 199999.0 / 2.0;
        QVERIFY2(std::fabs(sum / double(t.size()) - middle) < 0.02 * middle, qPrintable(QString::number(sum)));
    }

    // A gamma component holds its weight, centred on its mean.
    void gammaComponentIntegratesToItsWeight()
    {
        // Two components with weights 2 and 1 are laid over 2000 points from 0.05 to 100, wide
        // enough to hold both, and then summed numerically.
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("double m[2];\ndouble w[2];\ndouble g[2000];\nm[0] = 9.5; m[1] = 29.5;\n"
                                      "w[0] = 2; w[1] = 1;\n\nBuildGamma(m, w, 1, 1, 0.05, 0.05, g);\n")),
            QString());
        const Values g = r.elementsOf("g");
        double area = 0.0;
        double moment = 0.0;
        for (qsizetype i = 0; i < g.size(); ++i) {
            // Must match the start 0.05 and the step 0.05 passed to BuildGamma, or the moment
            // would be shifted.
            const double x = 0.05 + 0.05 * double(i);
            area += g[i] * 0.05;
            moment += g[i] * 0.05 * x;
        }
        // The area is the sum of the weights, 2 + 1 = 3.
        QVERIFY2(std::fabs(area - 3.0) < 1e-3, qPrintable(QString::number(area)));
        // The mean of the mixture is weighted as well: (2 * 9.5 + 1 * 29.5) / 3, about 16.17.
        QVERIFY2(std::fabs(moment / area - (2 * 9.5 + 29.5) / 3.0) < 1e-2, qPrintable(QString::number(moment)));
    }
};

QTEST_GUILESS_MAIN(TestDistributions)
#include "tst_distributions.moc"
