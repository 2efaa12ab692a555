// Event detection built-ins run through the interpreter: detection traces
// of templates and of a second signal, and the peak finders with their
// separation rules.

#include "../tst_runner_support.h"

#include <QtTest>

#include <cmath>

using Values = QList<double>;

namespace {

// Sets the elements of a global array that a run declared.
void fill(ProgramRunner &r, const char *name, const Values &values)
{
    // A QVERIFY that fails here leaves only this helper, so the calling test runs on with the
    // array not filled, although the failure is recorded.
    Variable *v = r.global(name);
    // The size counts the elements of all rows together. A double tt[2][8] therefore takes a list
    // of 16 values, row 0 first and then row 1.
    QVERIFY(v && v->size() == unsigned(values.size()));
    // Writing through set() with a flat index lets one helper fill arrays of different kinds, such
    // as the int template and the double data of the first test.
    for (qsizetype i = 0; i < values.size(); ++i)
        v->set(unsigned(i), values[i]);
}

// n zeros with the given elements set.
Values trace(int n, const QList<QPair<int, double>> &points)
{
    // Points not listed stay 0, and if an index is listed twice the later value wins. Each index
    // must lie in 0 .. n - 1, since the list does not grow.
    Values values(n, 0.0);
    for (const auto &[index, value] : points)
        values[index] = value;
    return values;
}

// A trace of 40 points with peaks at 10, 14 and 31 (starts 9, 13 and 30 at
// threshold 0.5) and a peak still rising at its end.
Values peaks()
{
    // The spacing serves the separation tests: peaks 10 and 14 are 4 apart, less than the 5 used
    // there, and 14 and 31 are 17 apart. The last rise, 36 to 39, has no falling point after it,
    // so whether it counts depends on the built-in.
    return trace(40,
        { { 9, 1 }, { 10, 6 }, { 13, 2 }, { 14, 6 }, { 30, 1 }, { 31, 6 }, { 36, 1 }, { 37, 2 },
            { 38, 3 }, { 39, 4 } });
}

// Both ends of the range are included. Magnitudes are compared because a template copy with a
// negative scale gives a negative criterion.
qsizetype largestMagnitude(const Values &values, qsizetype first, qsizetype last)
{
    // Starting from the first element and replacing only on a strictly larger magnitude returns
    // the earliest of equal maxima.
    qsizetype best = first;
    for (qsizetype i = first; i <= last; ++i) {
        if (std::fabs(values[i]) > std::fabs(values[best]))
            best = i;
    }
    return best;
}

} // namespace

// Each test slot builds its own ProgramRunner, so globals declared by one program do not reach the
// next test. A slot ending in _data supplies the rows for the slot of the same name, which then
// runs once for each row.
class TestEvents : public QObject
{
    Q_OBJECT

private slots:
    // The template plus a constant: the fit is exact at the template's peak.
    void fixedTemplateMatchesExactly()
    {
        ProgramRunner r;
        // The outputs are declared with the wrong sizes on purpose, and o1 with the wrong kind as
        // well, so the run also shows that the built-in reshapes them. The -1 in o2 marks elements
        // that are never written.
        QCOMPARE(
            r.run(QStringLiteral(
                "double d[16];\nint t[5];\nshort o1[2];\ndouble o2[20];\nSetArray(o2, -1);\n")),
            QString());
        // The largest value, 5, is at index 2, so p = 2 in the comments below. A result is stored
        // at the start of its window plus p.
        const Values shape { 0, 2, 5, 3, 1 };
        Values data(16, 7.0);
        // The template lies on the baseline of 7 at elements 5 .. 9, which puts its peak at 5 + 2
        // = 7. That is where the perfect fit is expected.
        for (int m = 0; m < 5; ++m)
            data[5 + m] += shape[m];
        fill(r, "d", data);
        fill(r, "t", shape);
        QCOMPARE(r.run(QStringLiteral("FixedEventDetection(d, t, o1, o2);\n")), QString());
        // Kind 7 is double: the short array was converted, not just resized.
        QCOMPARE(r.kindOf("o1"), 7);
        const Values o1 = r.elementsOf("o1");
        const Values o2 = r.elementsOf("o2");
        QCOMPARE(o1.size(), 16);
        QCOMPARE(o2.size(), 16);
        // A perfect fit leaves an error of 0, so the criterion takes the fixed value 1000000
        // instead of a quotient by zero.
        QCOMPARE(o1[7], 1000000.0);
        QCOMPARE(o2[7], 0.0);
        // the first p entries are zeroed; from N - T + p on nothing is written
        QCOMPARE(o2[0], 0.0);
        QCOMPARE(o2[1], 0.0);
        // This is the first window, starting at 0. It covers data 0 .. 4, which is flat, so the
        // template cannot fit it and the error is above 0.
        QVERIFY(o2[2] > 0.0);
        // With N = 16, T = 5 and p = 2 the first unwritten element is 16 - 5 + 2 = 13. Elements 13
        // .. 15 keep their -1 although o2 shrank from 20 to 16 elements.
        QCOMPARE(o2.mid(13), (Values { -1, -1, -1 }));
    }

    void templateLongerThanTheData()
    {
        // The peak of the template is at index 1, so one leading element is zeroed. N - T is -2,
        // so no window is evaluated and the other elements keep their -1.
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("double d[3];\ndouble t[5];\ndouble o1[3];\ndouble o2[3];\n"
                                      "t[1] = 4;\nSetArray(o1, -1);\nSetArray(o2, -1);\n"
                                      "EventDetection(d, t, o1, o2);\n")),
            QString());
        QCOMPARE(r.elementsOf("o1"), (Values { 0, -1, -1 }));
        QCOMPARE(r.elementsOf("o2"), (Values { 0, -1, -1 }));
    }

    // Constant data fits any template exactly: the sentinels; a template of
    // zeros gives no numbers.
    void degenerateTemplatesAndData()
    {
        // The template { 0, 2, 1 } fits the constant 4 with scale 0 and a constant of 4, so the
        // error is 0 everywhere. Elements 6 and 7 of o1 get no window and hold the zeros of the
        // enlarged array.
        ProgramRunner r;
        QCOMPARE(
            r.run(QStringLiteral(
                "int d[8];\nint t[3];\nint z[3];\ndouble o1[1];\ndouble o2[1];\ndouble n1[1];\n"
                "double n2[1];\nSetArray(d, 4);\nt[1] = 2;\nt[2] = 1;\n"
                "EventDetection(d, t, o1, o2);\nEventDetection(d, z, n1, n2);\n")),
            QString());
        // p = 1: windows 0 .. 4 land at 1 .. 5
        QCOMPARE(
            r.elementsOf("o1"), (Values { 0, 1000000, 1000000, 1000000, 1000000, 1000000, 0, 0 }));
        QCOMPARE(r.elementsOf("o2"), Values(8, 0.0));
        const Values n1 = r.elementsOf("n1");
        QCOMPARE(n1.size(), 8);
        // In a template of zeros the peak is the first element, so windows 0 .. 4 land at 0 .. 4.
        // NaN compares unequal even to itself, hence the check with isnan.
        for (int i = 0; i < 5; ++i)
            QVERIFY(std::isnan(n1[i]));
    }

    // Empty data: empty double traces.
    void emptyData()
    {
        // o2 already has no elements but is an int array, so the conversion to double must happen
        // even when the size needs no change.
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("int d[0];\ndouble t[3];\nshort o1[2];\nint "
                                      "o2[0];\nFixedEventDetection(d, t, o1, o2);\n")),
            QString());
        QCOMPARE(r.kindOf("o1"), 7);
        QCOMPARE(r.kindOf("o2"), 7);
        QCOMPARE(r.elementsOf("o1"), Values());
        QCOMPARE(r.elementsOf("o2"), Values());
    }

    // Scaled copies of the template in deterministic noise: the criterion
    // peaks at each copy's position plus the template's peak.
    void scaledTemplateFindsEachCopy()
    {
        // Both templates have their peak at index 3, so a copy placed at 30 should give its
        // extreme at 33.
        const Values shape { 0, 1, 3, 5, 4, 3, 2, 1 };
        const Values other { 0, 0, 1, 2, 1, 0, 0, 0 };
        Values data(200);
        for (int i = 0; i < 200; ++i)
            data[i] = 0.01 * std::sin(1.7 * i) + 0.005 * std::cos(0.3 * i * i);
        // The copies are 60 points apart, so the search range at - 5 .. at + 10 around one copy
        // cannot reach another. The scale of -3 covers an event of opposite sign.
        const QList<QPair<int, double>> copies { { 30, 2 }, { 90, 5 }, { 150, -3 } };
        for (const auto &[at, scale] : copies) {
            for (int m = 0; m < 8; ++m)
                data[at + m] += scale * shape[m];
        }
        ProgramRunner r;
        QCOMPARE(
            r.run(QStringLiteral("double d[200];\ndouble t[8];\ndouble u[8];\ndouble tt[2][8];\n"
                                 "double a1[1];\ndouble a2[1];\ndouble b1[1];\ndouble b2[1];\n"
                                 "double c1[1];\ndouble c2[1];\n")),
            QString());
        fill(r, "d", data);
        fill(r, "t", shape);
        fill(r, "u", other);
        // The joined list fills row 0 of tt with shape and row 1 with other, the same templates
        // that t and u hold singly.
        fill(r, "tt", shape + other);
        QCOMPARE(
            r.run(QStringLiteral("EventDetection(d, t, a1, a2);\nEventDetection(d, u, b1, b2);\n"
                                 "EventDetection(d, tt, c1, c2);\n")),
            QString());
        const Values a1 = r.elementsOf("a1");
        QCOMPARE(a1.size(), 200);
        for (const auto &[at, scale] : copies)
            QCOMPARE(largestMagnitude(a1, at - 5, at + 10), qsizetype(at + 3));
        QVERIFY(a1[153] < 0.0);

        // c1 was declared with one element. A template array of two rows turns it into two rows of
        // 200, one trace for each template.
        const Variable *c1 = r.global("c1");
        QCOMPARE(c1->dimensionCount, 2);
        QCOMPARE(c1->dimensionSizes[0], 2);
        QCOMPARE(c1->dimensionSizes[1], 200);
        const Values rows = r.elementsOf("c1");
        // Row 0 must equal the run with t alone and row 1 the run with u alone, so the templates
        // do not influence each other.
        QCOMPARE(rows.mid(0, 200), a1);
        QCOMPARE(rows.mid(200), r.elementsOf("b1"));
        QCOMPARE(r.elementsOf("c2").mid(200), r.elementsOf("b2"));
    }

    void correlatedDetection_data()
    {
        // The output always has the length of a. Its first elements, as many as the window has
        // points, are 0, and so is the rest when the window has fewer than two points or is not
        // shorter than the data.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("lengthOfB");
        QTest::addColumn<Values>("expected");
        QTest::newRow("window as long as the data") << 6 << 6 << Values(6, 0.0);
        QTest::newRow("window longer than the data") << 9 << 6 << Values(6, 0.0);
        QTest::newRow("window of one point") << 1 << 6 << Values(6, 0.0);
        QTest::newRow("negative window") << -3 << 6 << Values(6, 0.0);
        // b = 2a: r = 1, standard deviations 1 and 2
        QTest::newRow("three points") << 3 << 6 << Values { 0, 0, 0, 1.5, 1.5, 1.5 };
        // Only the points that both arrays have are used. With 4 points and a window of 3 just
        // element 3 is computed, and elements 4 and 5 are 0. The value 1.5 is r = 1 times the mean
        // of the deviations 1 and 2.
        QTest::newRow("b shorter than a") << 3 << 4 << Values { 0, 0, 0, 1.5, 0, 0 };
    }
    void correlatedDetection()
    {
        QFETCH(int, window);
        QFETCH(int, lengthOfB);
        QFETCH(Values, expected);
        ProgramRunner r;
        // a is 1, 2, 3 and so on, and b is 2, 4, 6. The output starts as nine 9s, so an element
        // that was skipped or a size left unchanged would show.
        QCOMPARE(
            r.run(QStringLiteral(
                "double a[6];\ndouble b[%1];\nint o[9];\nFillArray(a, 1, 1);\nFillArray(b, 2, 2);\n"
                "SetArray(o, 9);\nCorrelatedEventDetection(a, b, %2, o);\n")
                      .arg(lengthOfB)
                      .arg(window)),
            QString());
        QCOMPARE(r.kindOf("o"), 7);
        const Values o = r.elementsOf("o");
        QCOMPARE(o.size(), expected.size());
        for (qsizetype i = 0; i < o.size(); ++i)
            QVERIFY2(std::fabs(o[i] - expected[i]) < 1e-12, qPrintable(QString::number(o[i])));
    }

    void findEvents_data()
    {
        QTest::addColumn<int>("separation");
        QTest::addColumn<bool>("keepFirst");
        QTest::addColumn<bool>("recordPeaks");
        QTest::addColumn<Values>("expected");
        // The rise that ends at 39 is missing from the list because it never turns down within the
        // data.
        QTest::newRow("peaks, no separation") << 0 << false << true << Values { 10, 14, 31 };
        QTest::newRow("starts") << 0 << false << false << Values { 9, 13, 30 };
        // Peaks 10 and 14 are 4 points apart. Without keepFirst both go, and with it only 14 goes.
        QTest::newRow("close peaks both dropped") << 5 << false << true << Values { 31 };
        QTest::newRow("close peaks, the first kept") << 5 << true << true << Values { 10, 31 };
        QTest::newRow("negative separation") << -1000 << false << true << Values { 10, 14, 31 };
        // A separation longer than the trace gives an empty result even with keepFirst set, so the
        // first peak gets no exception.
        QTest::newRow("separation beyond the data") << 1000 << true << true << Values {};
    }
    void findEvents()
    {
        QFETCH(int, separation);
        QFETCH(bool, keepFirst);
        QFETCH(bool, recordPeaks);
        QFETCH(Values, expected);
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("double d[40];\nshort o[1];\n")), QString());
        fill(r, "d", peaks());
        QCOMPARE(r.run(QStringLiteral("FindEvents(d, 0.5, 50, %1, %2, %3, o);\n")
                           .arg(separation)
                           .arg(keepFirst ? "true" : "false", recordPeaks ? "true" : "false")),
            QString());
        // Kind 4 is a 16-bit integer: the output grows from one element to the number of events
        // but keeps its declared kind, unlike the detection traces.
        QCOMPARE(r.kindOf("o"), 4);
        QCOMPARE(r.elementsOf("o"), expected);
    }

    // One row: the peak still rising at the end counts here.
    void findTemplateEventsInOneRow_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<Values>("expected");
        // The offset is subtracted from each peak position: with an offset of 3, peak 10 is
        // reported as 7 and peak 39 as 36.
        QTest::newRow("no offset") << 0 << Values { 10, 14, 31, 39 };
        QTest::newRow("offset 3") << 3 << Values { 7, 11, 28, 36 };
    }
    void findTemplateEventsInOneRow()
    {
        QFETCH(int, offset);
        QFETCH(Values, expected);
        ProgramRunner r;
        QCOMPARE(
            r.run(QStringLiteral(
                "double c[40];\ndouble e[40];\nint f[1];\ndouble p[1];\nshort w[1];\nf[0] = %1;\n"
                "w[0] = 5;\n")
                      .arg(offset)),
            QString());
        fill(r, "c", peaks());
        QCOMPARE(r.run(QStringLiteral("FindTemplateEvents(c, 0.5, 50, 0, false, e, f, p, w);\n")),
            QString());
        QCOMPARE(r.elementsOf("p"), expected);
        // w started at 5, so the zeros show that the row number was written for each event.
        QCOMPARE(r.elementsOf("w"), Values(expected.size(), 0.0));
        QCOMPARE(r.kindOf("w"), 4);
    }

    // Failed checks return and change nothing.
    void findTemplateEventsChecks_data()
    {
        QTest::addColumn<QString>("declarations");
        QTest::newRow("16-bit offsets") << "double c[40];\ndouble e[40];\nshort f[1];\n";
        QTest::newRow("error of another size") << "double c[40];\ndouble e[39];\nint f[1];\n";
        // Both arrays hold 40 elements here, so comparing total sizes alone would not detect the
        // mismatch.
        QTest::newRow("one-dimensional error of two rows")
            << "double c[2][20];\ndouble e[40];\nint f[2];\n";
        QTest::newRow("too few offsets") << "double c[2][20];\ndouble e[2][20];\nint f[1];\n";
    }
    void findTemplateEventsChecks()
    {
        QFETCH(QString, declarations);
        ProgramRunner r;
        QCOMPARE(
            r.run(declarations + "double p[2];\nshort w[2];\np[0] = 1;\np[1] = 2;\n"), QString());
        fill(r, "c", peaks());
        QCOMPARE(r.run(QStringLiteral("FindTemplateEvents(c, 0.5, 50, 0, false, e, f, p, w);\n")),
            QString());
        // p still holds its markers 1 and 2 and both arrays keep two elements. A call that got
        // past the checks would have resized or overwritten them.
        QCOMPARE(r.elementsOf("p"), (Values { 1, 2 }));
        QCOMPARE(r.elementsOf("w"), (Values { 0, 0 }));
    }

    // Two rows: one event seen by both within 10 points keeps the smaller
    // error (the earlier on equal errors); three events come out by position.
    void findTemplateEventsInTwoRows_data()
    {
        QTest::addColumn<double>("errorOfRow0");
        QTest::addColumn<double>("errorOfRow1");
        QTest::addColumn<Values>("positions");
        QTest::addColumn<Values>("rows");
        // The competing events are row 0 at 10 and row 1 at 15, 5 points apart. Events 15 and 22
        // are only 7 apart, yet both stay, as they come from the same row.
        QTest::newRow("row 1 fits better")
            << 0.5 << 0.2 << Values { 15, 22, 36 } << Values { 1, 1, 0 };
        QTest::newRow("row 0 fits better")
            << 0.2 << 0.5 << Values { 10, 22, 36 } << Values { 0, 1, 0 };
        QTest::newRow("equal errors") << 0.3 << 0.3 << Values { 10, 22, 36 } << Values { 0, 1, 0 };
    }
    void findTemplateEventsInTwoRows()
    {
        QFETCH(double, errorOfRow0);
        QFETCH(double, errorOfRow1);
        QFETCH(Values, positions);
        QFETCH(Values, rows);
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral(
                     "double c[2][40];\ndouble e[2][40];\nint f[2];\nint p[1];\nshort w[1];\n")),
            QString());
        // Row 0 peaks at 10 and 36, row 1 at 15 and 22. Taking the rows one after the other would
        // give 10, 36, 15, 22, so the expected order needs a sort by position.
        const Values row0 = trace(40, { { 9, 1 }, { 10, 6 }, { 35, 1 }, { 36, 6 } });
        const Values row1 = trace(40, { { 14, 1 }, { 15, 6 }, { 21, 1 }, { 22, 6 } });
        fill(r, "c", row0 + row1);
        // Errors are 1 except at the two competing peaks. Row 1 starts at element 40, so its point
        // 15 is element 55.
        Values errors(80, 1.0);
        errors[10] = errorOfRow0;
        errors[40 + 15] = errorOfRow1;
        fill(r, "e", errors);
        QCOMPARE(r.run(QStringLiteral("FindTemplateEvents(c, 0.5, 50, 0, true, e, f, p, w);\n")),
            QString());
        QCOMPARE(r.elementsOf("p"), positions);
        QCOMPARE(r.elementsOf("w"), rows);
        // Kind 5 is int: p keeps its declared kind while it grows from one element to three.
        QCOMPARE(r.kindOf("p"), 5);
    }
};

// These tests need no windows, so an application object without a GUI is enough. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEvents)
#include "tst_events.moc"
