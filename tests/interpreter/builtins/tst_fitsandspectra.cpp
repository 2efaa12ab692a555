// Special functions, distributions written into arrays, line and exponential
// fits and the spectra, run through the interpreter and checked against
// closed forms and published tables.

#include "../tst_runner_support.h"

#include "numerics/ChebyshevFit.h"
#include "../../support/TestData.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <vector>

using Values = QList<double>;

namespace {

// Makes the global double array "name" hold values.
void setDoubles(ProgramRunner &r, const char *name, const std::vector<double> &values)
{
    // The array is declared by a program, then filled directly through doubleData(). That keeps
    // the full precision of each value, which printing numbers into program text could lose. The
    // declaration must say double for that storage to be the right one.
    r.run(QStringLiteral("double %1[%2];\n").arg(QLatin1String(name)).arg(values.size()));
    std::copy(values.begin(), values.end(), r.global(name)->doubleData());
}

// Anything but a single element gives NaN. A comparison with NaN is false, so a result of the
// wrong shape fails a tolerance check instead of passing by chance.
double valueOf(ProgramRunner &r, const char *name)
{
    const Values v = r.elementsOf(name);
    return v.size() == 1 ? v.front() : std::nan("");
}

// The tolerance scales with the expected value. This matters for results such as 0.9^400, about
// 5e-19, where an absolute limit of 1e-9 would accept 0 as well. An expected value of 0 would
// require an exact match.
bool near(double x, double expected, double relative)
{
    return std::abs(x - expected) <= relative * std::abs(expected);
}

} // namespace

// Each test slot works in a fresh ProgramRunner. run() returns what the program printed, so
// comparing it with an empty string also shows that nothing was reported, while the tests of
// refusals read the message through reportOf().
class TestFitsAndSpectra : public QObject
{
    Q_OBJECT

private slots:
    void specialFunctions_data()
    {
        // The tolerance is absolute and set row by row: 0 where the result must be exact, and 1e-4
        // where the argument is a table value with only four digits.
        QTest::addColumn<QString>("call");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("Q(1, x) is e^-x") << "IncompleteGamma(1, 1, y)" << std::exp(-1.0) << 1e-7;
        QTest::newRow("Q(a, 0) is 1") << "IncompleteGamma(2.5, 0, y)" << 1.0 << 0.0;
        QTest::newRow("Q by the continued fraction") << "IncompleteGamma(1, 5, y)" << std::exp(-5.0) << 1e-12;
        // A chi-square probability is Q(degrees / 2, chi-square / 2), so 1 degree and 3.841 become
        // 0.5 and 1.9205, the familiar 5 percent point.
        QTest::newRow("chi-square 3.841, 1 degree") << "IncompleteGamma(0.5, 3.841 / 2, y)" << 0.05 << 1e-4;
        // An x outside 0 .. 1 gives 0 without an error message.
        QTest::newRow("beta beyond 1 is 0") << "IncompleteBeta(2, 3, 1.5, y)" << 0.0 << 0.0;
        QTest::newRow("beta with a = b = 1 is x") << "IncompleteBeta(1, 1, 0.3, y)" << 0.3 << 1e-12;
        // The two-sided probability of Student's t with v degrees is the incomplete beta function
        // of v / 2 and 1 / 2 at v / (v + t * t). Here that is 10 / 14.964, about 0.668, and the
        // result is 0.05.
        QTest::newRow("Student t 2.228, 10 degrees") << "IncompleteBeta(5, 0.5, 10 / (10 + 2.228 * 2.228), y)"
                                                     << 0.05 << 1e-4;
    }
    void specialFunctions()
    {
        QFETCH(QString, call);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        ProgramRunner r;
        // The program does not declare y. The call itself creates it as a scalar.
        QCOMPARE(r.run(call + QStringLiteral(";\n")), QString());
        const double y = valueOf(r, "y");
        QVERIFY2(std::abs(y - expected) <= tolerance, qPrintable(QString::number(y, 'g', 17)));
    }

    void distributions_data()
    {
        // Only x has its kind checked. Binomial turns it into a double array, and the Gamma
        // programs declare an unused short x so that the same checks can serve both built-ins.
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("kind");
        QTest::addColumn<Values>("x");
        QTest::addColumn<Values>("y");
        const double e = std::exp(1.0);
        // The number of trials is the array size minus 1. Four elements mean 3 trials, with
        // probabilities 1/8, 3/8, 3/8 and 1/8.
        QTest::newRow("Binomial of one half") << "short x[4];\nint y[4];\nBinomial(0.5, 1, x, y);\n" << 7
                                              << Values { 0, 1, 2, 3 } << Values { 0.125, 0.375, 0.375, 0.125 };
        // x holds the number of successes times the second argument, here 0, 2 and 4. With p = 1
        // all probability sits in the last element, and the powers of q = 0 must not produce NaN.
        QTest::newRow("Binomial with p = 1") << "double x[3];\ndouble y[3];\nBinomial(1, 2, x, y);\n" << 7
                                             << Values { 0, 2, 4 } << Values { 0, 0, 1 };
        // This mismatch is silent, unlike those of FitLine and ComplexFFT: x stays 16-bit and y
        // keeps its 9.
        QTest::newRow("Binomial of different sizes does nothing")
            << "short x[3];\nshort y[2];\ny[0] = 9;\nBinomial(0.5, 1, x, y);\n" << 4 << Values { 0, 0, 0 }
            << Values { 9, 0 };
        // With a cv of 0 the density is a spike at the mean. A mean of 2.5 lies halfway between
        // elements 2 and 3, so each gets 0.5. y was declared int and must have become double to
        // hold these halves.
        QTest::newRow("Gamma spike between two bins") << "short x[1];\nint y[5];\nGamma(2.5, 0, 0, 1, y);\n" << 4
                                                      << Values { 0 } << Values { 0, 0, 0.5, 0.5, 0 };
        // The mean of 9 lies beyond the three elements. The result is all zeros, and the old 4 is
        // cleared too.
        QTest::newRow("Gamma spike outside") << "short x[1];\ndouble y[3];\ny[0] = 4;\nGamma(9, 0, 0, 1, y);\n" << 4
                                             << Values { 0 } << Values { 0, 0, 0 };
        // cv 1 is the exponential density, mean 2: 0.5 e^(-x/2); it starts at element 2.
        QTest::newRow("Gamma starts at element 2")
            << "short x[1];\ndouble y[4];\nSetArray(y, 7);\nGamma(2, 1, 0, 1, y);\n" << 4 << Values { 0 }
            << Values { 0, 0, 0.5 / e, 0.5 / std::pow(e, 1.5) };
        // x starts at 1 here, so element 0 is at x = 1 and element 1 at x = 2. The first two
        // elements are not zeroed as they are when x starts at 0.
        QTest::newRow("Gamma above zero from the start")
            << "short x[1];\ndouble y[2];\nGamma(2, 1, 1, 1, y);\n" << 4 << Values { 0 }
            << Values { 0.5 / std::sqrt(e), 0.5 / e };
        // x runs -5, -6, -7 and never becomes positive, so the density is 0 throughout. The 7s set
        // beforehand show that the elements really are cleared.
        QTest::newRow("Gamma with a negative first index")
            << "short x[1];\ndouble y[3];\nSetArray(y, 7);\nGamma(2, 1, -5, -1, y);\n" << 4 << Values { 0 }
            << Values { 0, 0, 0 };
    }
    void distributions()
    {
        QFETCH(QString, program);
        QFETCH(int, kind);
        QFETCH(Values, x);
        QFETCH(Values, y);
        ProgramRunner r;
        QCOMPARE(r.run(program), QString());
        QCOMPARE(r.kindOf("x"), kind);
        QCOMPARE(r.elementsOf("x"), x);
        const Values got = r.elementsOf("y");
        // The sizes are compared first, so the loop below cannot read past the end of the result.
        QCOMPARE(got.size(), y.size());
        for (qsizetype i = 0; i < y.size(); ++i)
            QVERIFY2(std::abs(got[i] - y[i]) <= 1e-15, qPrintable(QString::number(got[i], 'g', 17)));
    }

    // 400 trials at p = 0.9: q^400 is below the smallest double.
    void binomialOfManyTrials()
    {
        // q is 0.1 and 0.1^400 is 1e-400, which becomes 0 in a double. A calculation that started
        // from that term and multiplied its way up would give zeros throughout.
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("double x[401];\ndouble y[401];\nBinomial(0.9, 1, x, y);\n")), QString());
        const Values y = r.elementsOf("y");
        double sum = 0.0;
        for (double v : y)
            sum += v;
        QVERIFY2(std::abs(sum - 1.0) <= 1e-8, qPrintable(QString::number(sum, 'g', 17)));
        // The most likely count is the whole part of (n + 1) p = 401 * 0.9 = 360.9, so the largest
        // element must be at 360.
        QCOMPARE(std::max_element(y.begin(), y.end()) - y.begin(), 360);
        // C(400, 400) 0.9^400
        QVERIFY(near(y[400], std::pow(0.9, 400), 1e-9));
    }

    void inPlaceRefusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::newRow("Gamma of booleans") << "bool b[3];\nGamma(2, 1, 0, 1, b);\n" << "Numeric array variable expected";
        QTest::newRow("Binomial of strings") << "string s[2];\ndouble y[2];\nBinomial(0.5, 1, s, y);\n"
                                             << "Numeric array variable expected";
        QTest::newRow("FitLine of different sizes") << "double x[3];\ndouble y[4];\nFitLine(x, y, a, b, c);\n"
                                                    << "The two passed arrays must be same size and type";
        // The sizes agree here and only the kinds differ. a, b and c are never declared, and the
        // report is still the one about the arrays.
        QTest::newRow("FitLine of different kinds") << "double x[3];\nint y[3];\nFitLine(x, y, a, b, c);\n"
                                                    << "The two passed arrays must be same size and type";
        QTest::newRow("ComplexFFT of different sizes") << "double x[3];\ndouble y[4];\nComplexFFT(x, y);\n"
                                                       << "The two passed arrays must be same size and type";
        // Even two floating-point kinds are refused together: double and float count as different
        // types.
        QTest::newRow("ComplexFFT of different kinds") << "double x[4];\nfloat y[4];\nComplexFFT(x, y);\n"
                                                       << "The two passed arrays must be same size and type";
        QTest::newRow("ComplexFFT of one point") << "double x[1];\ndouble y[1];\nComplexFFT(x, y);\n"
                                                 << "An array with at least two points was expected";
        QTest::newRow("PowerSpectrum of one point") << "double x[1];\nPowerSpectrum(x);\n"
                                                    << "An array with at least two points was expected";
        QTest::newRow("FFT of strings") << "string s[4];\nFFT(s);\n" << "Numeric array variable expected";
    }
    void inPlaceRefusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        // The complete text is compared, so a change in the wording of a message breaks these
        // rows.
        QCOMPARE(r.reportOf(program), report);
    }

    void lineFits_data()
    {
        QTest::addColumn<QString>("program");
        // The results are slope, intercept and correlation, in the order of the arguments a, b and
        // c.
        QTest::addColumn<Values>("results");
        QTest::newRow("rising") << "double x[3];\ndouble y[3];\nFillArray(x, 1, 1);\nFillArray(y, 2, 2);\n"
                                << Values { 2, 0, 1 };
        // y is 6, 4, 2, so the slope is -2 and the intercept 8. The correlation comes out as a
        // magnitude, without the sign of the slope.
        QTest::newRow("falling, r still 1") << "double x[3];\ndouble y[3];\nFillArray(x, 1, 1);\nFillArray(y, 6, -2);\n"
                                            << Values { -2, 8, 1 };
        // y is 0, 1, 1, 4. About the means the products sum to 6, the squares of x to 5 and those
        // of y to 9. The slope is 6 / 5 = 1.2, the intercept 1.5 - 1.2 * 1.5 = -0.3 and r = 6 /
        // sqrt(5 * 9).
        QTest::newRow("16-bit") << "short x[4];\nshort y[4];\nFillArray(x, 0, 1);\ny[1] = 1;\ny[2] = 1;\ny[3] = 4;\n"
                                << Values { 1.2, -0.3, 6 / std::sqrt(45.0) };
        // A single point has no spread in x, so the slope would be 0 / 0. All three results are
        // set to 0 instead.
        QTest::newRow("one point gives zeros") << "double x[1];\ndouble y[1];\nx[0] = 1;\ny[0] = 3;\n"
                                               << Values { 0, 0, 0 };
    }
    void lineFits()
    {
        QFETCH(QString, program);
        QFETCH(Values, results);
        ProgramRunner r;
        // The results start at 5, so one that the call left alone cannot be mistaken for a
        // computed 0.
        QCOMPARE(r.run(program + QStringLiteral("a = 5;\nb = 5;\nc = 5;\nFitLine(x, y, a, b, c);\n")), QString());
        const Values got { valueOf(r, "a"), valueOf(r, "b"), valueOf(r, "c") };
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(got[i] - results[i]) <= 1e-12, qPrintable(QString::number(got[i], 'g', 17)));
    }

    // x near 10^9: sums of squares about zero would lose every digit.
    void lineFitFarFromZero()
    {
        // The squares of x sum to about 3.6e19, where neighbouring doubles are 4096 apart. The
        // spread that the slope depends on is only 388500, so the fit has to subtract the mean
        // before squaring.
        std::vector<double> x;
        std::vector<double> y;
        for (int k = 0; k < 36; ++k) {
            x.push_back(1e9 + 10.0 * k);
            y.push_back(0.5 * k + (k % 3 == 0 ? 1.0 : 0.0) - 3.0);
        }
        ProgramRunner r;
        setDoubles(r, "x", x);
        setDoubles(r, "y", y);
        QCOMPARE(r.run(QStringLiteral("FitLine(x, y, a, b, c);\nd = correlationcoefficient(x, y);\n")), QString());
        // The same points at x = 10 k, worked out in long double.
        long double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        for (int k = 0; k < 36; ++k) {
            // Moving x by a constant changes neither the slope nor the correlation. The reference
            // can therefore use 0 .. 350, where the plain sums lose nothing that matters.
            const long double u = 10.0L * k;
            const long double v = y[std::size_t(k)];
            sx += u;
            sy += v;
            sxx += u * u;
            sxy += u * v;
            syy += v * v;
        }
        const long double n = 36;
        const long double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const long double r2 = (n * sxy - sx * sy) * (n * sxy - sx * sy)
            / ((n * sxx - sx * sx) * (n * syy - sy * sy));
        const double a = valueOf(r, "a");
        QVERIFY2(near(a, double(slope), 1e-7), qPrintable(QString::number(a, 'g', 17)));
        // The reference intercept belongs to x = 10 k. Going back to the real x subtracts slope *
        // 1e9, which gives a value near -5e7.
        QVERIFY(near(valueOf(r, "b"), double((sy - slope * sx) / n - slope * 1e9L), 1e-6));
        // Squares are compared, so neither the sign convention nor a square root in the reference
        // matters. FitLine and correlationcoefficient must both keep their precision.
        QVERIFY(std::abs(valueOf(r, "c") * valueOf(r, "c") - double(r2)) <= 1e-10);
        QVERIFY(std::abs(valueOf(r, "d") * valueOf(r, "d") - double(r2)) <= 1e-10);
    }

    void exponentialFitsWithoutAFit_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<Values>("results");
        // A single point sets the amplitude to 1 and leaves the time constant at its 7, whereas
        // three points set both to 0.
        QTest::newRow("one point: amplitude 1, tau kept")
            << "double d[1];\na = 3;\nt = 7;\nFitExponential(1, d, a, t);\nprintf(a, t);\n" << Values { 1, 7 };
        QTest::newRow("three points are too few")
            << "double d[3];\nFillArray(d, 3, -1);\na = 3;\nt = 7;\nFitExponential(1, d, a, t);\nprintf(a, t);\n"
            << Values { 0, 0 };
        // Both amplitudes and the offset become 1, while the time constants 7 and 8 stay as they
        // were.
        QTest::newRow("FitDoubleExponential of one point")
            << "double d[1];\na = 3;\nt = 7;\nb = 4;\nu = 8;\no = 9;\nFitDoubleExponential(1, d, a, t, b, u, o);\n"
               "printf(a, t, b, u, o);\n"
            << Values { 1, 7, 1, 8, 1 };
    }
    void exponentialFitsWithoutAFit()
    {
        QFETCH(QString, program);
        QFETCH(Values, results);
        ProgramRunner r;
        // printf puts a space after every value, the last one included, so the first row expects
        // "1 7 " and a line end.
        QStringList expected;
        for (double v : results)
            expected << QString::number(v);
        QCOMPARE(r.run(program), expected.join(QLatin1Char(' ')) + QStringLiteral(" \n"));
    }

    // 10 e^(-t/0.02) + 2 every 1 ms: the fit is the routine's own, its time
    // constant in seconds.
    void exponentialPlusOffset()
    {
        // The time constant of 0.02 s is 20 samples. 200 samples span ten time constants, so the
        // curve settles to its offset of 2 within the data.
        std::vector<double> data;
        for (int j = 0; j < 200; ++j)
            data.push_back(10.0 * std::exp(-j * 0.001 / 0.02) + 2.0);
        ProgramRunner r;
        setDoubles(r, "d", data);
        QCOMPARE(r.run(QStringLiteral("FitExponentialPlus(0.001, d, a, t, o);\n")), QString());

        // The same fit is run directly, on a copy because the routine takes a pointer to data it
        // may change. Its parameters are the offset, the time constant in samples and the
        // amplitude, in that order.
        std::vector<double> parameters(6, 0.0);
        std::vector<int> flags(6, 0);
        std::vector<double> work(100, 0.0);
        std::vector<double> copy = data;
        ChebyshevExponentialFit(copy.data(), 200, 1, 0, 10, flags.data(), work.data(), parameters.data());
        QCOMPARE(valueOf(r, "a"), parameters[2]);
        // The routine counts in samples, so the built-in has to multiply by the interval: 20
        // samples at 0.001 s make 0.02 s.
        QCOMPARE(valueOf(r, "t"), 0.001 * parameters[1]);
        QCOMPARE(valueOf(r, "o"), parameters[0]);
        // The checks above only show that both ways agree. These compare the fit with the values
        // the data were made from.
        QVERIFY(near(valueOf(r, "a"), 10.0, 1e-4));
        QVERIFY(near(valueOf(r, "t"), 0.02, 1e-4));
        QVERIFY(near(valueOf(r, "o"), 2.0, 1e-4));
    }

    void doubleExponential()
    {
        // The curve has time constants of 40 and 5 samples. With the interval of 2 passed below
        // they come back as 80 and 10, the slower component first.
        std::vector<double> data;
        for (int j = 0; j < 300; ++j)
            data.push_back(3.0 * std::exp(-j / 40.0) + 1.0 * std::exp(-j / 5.0) + 0.5);
        ProgramRunner r;
        setDoubles(r, "d", data);
        QCOMPARE(r.run(QStringLiteral("FitDoubleExponential(2, d, a, t, b, u, o);\n")), QString());
        QVERIFY(near(valueOf(r, "a"), 3.0, 1e-3));
        QVERIFY(near(valueOf(r, "t"), 80.0, 1e-3));
        QVERIFY(near(valueOf(r, "b"), 1.0, 1e-3));
        QVERIFY(near(valueOf(r, "u"), 10.0, 1e-3));
        QVERIFY(near(valueOf(r, "o"), 0.5, 1e-3));
    }

    // Amplitude 2 at 0 chooses one component: amplitude 2 and 3 and their
    // time constants come back as they went in.
    void multiExponentialOfOneComponent()
    {
        // The data are a single exponential without offset, so the fit of one component can reach
        // them almost exactly.
        std::vector<double> data;
        for (int j = 0; j < 100; ++j)
            data.push_back(4.0 * std::exp(-j / 10.0));
        ProgramRunner r;
        setDoubles(r, "d", data);
        // b = 0 decides the number of components before the fit. c = 5 is not 0 but has no effect,
        // and o = 0 keeps the offset at 0.
        QCOMPARE(r.run(QStringLiteral("a = 1;\nt = 1;\nb = 0;\nu = 6;\nc = 5;\nv = 7;\no = 0;\n"
                                      "FitMultiExponential(1, d, a, t, b, u, c, v, o);\n")),
            QString());
        QVERIFY(near(valueOf(r, "a"), 4.0, 1e-6));
        QVERIFY(near(valueOf(r, "t"), 10.0, 1e-6));
        // These variables are scalars, and elementsOf gives a list of one element for each.
        // Joining the lists checks all five unchanged values at once.
        QCOMPARE(r.elementsOf("b") + r.elementsOf("u") + r.elementsOf("c") + r.elementsOf("v") + r.elementsOf("o"),
            (Values { 0, 6, 5, 7, 0 }));
    }

    // NIST StRD Lanczos1, three exponentials with the offset held at 0.
    void multiExponentialLanczos1()
    {
        QFile file(QStringLiteral(VESPOLAR_TESTDATA_DIR "/nist/Lanczos1.dat"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            SKIP_WITHOUT_TESTDATA("the NIST reference data are not there");
        std::vector<double> data;
        // Rows are read only after a line that begins with "Data:" and contains an x, as the
        // column heading does. Another "Data:" line without an x switches reading off, so
        // descriptive text is not taken for numbers.
        bool inData = false;
        while (!file.atEnd()) {
            const QString line = QString::fromLatin1(file.readLine()).trimmed();
            if (line.startsWith(QLatin1String("Data:"))) {
                inData = line.contains(QLatin1Char('x'));
                continue;
            }
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The first field is y. The second, x, is dropped because the built-in takes only a
            // constant interval, 0.05 in the call below.
            if (inData && fields.size() == 2)
                data.push_back(fields[0].toDouble());
        }
        // The count catches a parser that missed rows or picked up text from the heading.
        QCOMPARE(data.size(), std::size_t(24));
        ProgramRunner r;
        setDoubles(r, "d", data);
        // b and c are set to 1 because an amplitude of 0 would drop that component. a, t, u and v
        // are not set, so the fit finds its start without them.
        QCOMPARE(r.run(QStringLiteral("b = 1;\nc = 1;\no = 0;\nFitMultiExponential(0.05, d, a, t, b, u, c, v, o);\n")),
            QString());
        QCOMPARE(valueOf(r, "o"), 0.0);
        // The components must come out with the slowest first: time constants 1, 1/3 and 1/5, from
        // rates 1, 3 and 5. Neighbouring exponentials can trade amplitude, so amplitudes are
        // allowed 5 percent and time constants 1 percent.
        QVERIFY2(near(valueOf(r, "a"), 0.0951, 0.05), qPrintable(QString::number(valueOf(r, "a"))));
        QVERIFY2(near(valueOf(r, "b"), 0.8607, 0.05), qPrintable(QString::number(valueOf(r, "b"))));
        QVERIFY2(near(valueOf(r, "c"), 1.5576, 0.05), qPrintable(QString::number(valueOf(r, "c"))));
        QVERIFY2(near(valueOf(r, "t"), 1.0, 0.01), qPrintable(QString::number(valueOf(r, "t"))));
        QVERIFY2(near(valueOf(r, "u"), 1.0 / 3.0, 0.01), qPrintable(QString::number(valueOf(r, "u"))));
        QVERIFY2(near(valueOf(r, "v"), 0.2, 0.01), qPrintable(QString::number(valueOf(r, "v"))));
    }

    void powerSpectrumSizes_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<int>("size");
        // n points leave n / 2 + 1 values, with the division rounded down: 8 gives 5, 7 gives 3 +
        // 1 = 4 and 40 gives 21.
        QTest::newRow("8 points leave 5") << "double a[8];\n" << 5;
        QTest::newRow("7 points leave 4") << "double a[7];\n" << 4;
        QTest::newRow("a 16-bit array becomes double") << "short a[2];\n" << 2;
        QTest::newRow("a series becomes double") << "NewSeriesArray(a, 40);\n" << 21;
    }
    void powerSpectrumSizes()
    {
        QFETCH(QString, declaration);
        QFETCH(int, size);
        ProgramRunner r;
        // The spectrum replaces its input, so the same variable is examined afterwards for its new
        // kind and size.
        QCOMPARE(r.run(declaration + QStringLiteral("PowerSpectrum(a);\n")), QString());
        QCOMPARE(r.kindOf("a"), 7);
        QCOMPARE(r.elementsOf("a").size(), size);
    }

    void spectra()
    {
        // The wave makes exactly 4 cycles in 64 points, so its power falls on element 4 alone and
        // does not leak into the neighbours.
        std::vector<double> wave;
        for (int j = 0; j < 64; ++j)
            wave.push_back(std::cos(2.0 * M_PI * 4.0 * j / 64.0));
        ProgramRunner r;
        setDoubles(r, "a", wave);
        // The second transform gets a single 1 at element 0, which has the same value at every
        // frequency. The 16-bit inputs also test the conversion to double.
        QCOMPARE(r.run(QStringLiteral("short re[4];\nshort im[4];\nFFT(a);\nre[0] = 1;\nComplexFFT(re, im);\n")),
            QString());
        const Values spectrum = r.elementsOf("a");
        QCOMPARE(spectrum.size(), 33);
        // A cosine of amplitude 1 has a transform of 64 / 2 = 32 at its frequency, and the squared
        // magnitude is 1024. The result is a power that is not divided by the number of points.
        for (qsizetype k = 0; k < spectrum.size(); ++k)
            QVERIFY2(std::abs(spectrum[k] - (k == 4 ? 1024.0 : 0.0)) < 1e-9, qPrintable(QString::number(k)));
        QCOMPARE(r.kindOf("re"), 7);
        // The flat spectrum of ones shows that ComplexFFT does not divide by the number of points
        // either, which would give 0.25.
        QCOMPARE(r.elementsOf("re"), (Values { 1, 1, 1, 1 }));
        QCOMPARE(r.elementsOf("im"), (Values { 0, 0, 0, 0 }));
    }
};

QTEST_GUILESS_MAIN(TestFitsAndSpectra)
#include "tst_fitsandspectra.moc"
