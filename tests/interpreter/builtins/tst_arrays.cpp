// Array built-ins run through the interpreter: making, sizing, filling and
// writing arrays, splitting text into lines, and the refusals of their arguments.

#include "../tst_runner_support.h"

#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"

#include <QtTest>

using Values = QList<double>;


// Each test starts from a fresh ProgramRunner, runs macro text through it, and then inspects the
// printed text, the report or the globals left behind. Slots ending in _data only supply rows; the
// slot of the same name without the suffix consumes them. Globals survive from one run to the next
// within a runner, which several tests use to prepare a variable before the call under test.
class TestArrays : public QObject
{
    Q_OBJECT

private slots:
    // Runs a C program and reads the global "a".
    void arraysAfterTheRun_data()
    {
        QTest::addColumn<QString>("program");
        // The rows themselves show the codes: 4 is a 16-bit array, 5 int, 6 float, 7 double, 8
        // bool and 9 a series.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Values>("elements");
        // A negative size is not refused: the variable still becomes a 16-bit array, with no
        // elements.
        QTest::newRow("NewShortArray of a negative size") << "NewShortArray(a, -5);\n" << 4 << Values {};
        QTest::newRow("NewArray is double") << "a = 2;\nNewArray(a, 2);\n" << 7 << Values { 0, 0 };
        QTest::newRow("NewBoolArray over a string") << "a = \"t\";\nNewBoolArray(a, 1);\n" << 8 << Values { 0 };
        // The values -1.5, -0.5, 0.5 become -1, 0, 1, so halves round upwards, not away from zero.
        QTest::newRow("NewIntArray, then filled") << "NewIntArray(a, 3);\nFillArray(a, -1.5, 1);\n" << 5
                                                  << Values { -1, 0, 1 };
        // 0.5, 1.5, 2.5 must give 1, 2, 3; rounding halves to even would give 0, 2, 2.
        QTest::newRow("FillArray of 16-bit rounds") << "short a[3];\nFillArray(a, 0.5, 1);\n" << 4
                                                    << Values { 1, 2, 3 };
        // The second value is 32768, whose low 16 bits read as -32768; clamping to 32767 would
        // fail this row.
        QTest::newRow("FillArray of 16-bit keeps the low bits") << "short a[2];\nFillArray(a, 32767, 1);\n" << 4
                                                                << Values { 32767, -32768 };
        // Both ends of the range 1 to 3 are included, and the start value 10 goes to the first
        // element of the range, not to element 0.
        QTest::newRow("FillArray over a range") << "double a[5];\nFillArray(a, 10, 2, 1, 3);\n" << 7
                                                << Values { 0, 10, 12, 14, 0 };
        QTest::newRow("FillArray of a float array") << "NewFloatArray(a, 2);\nFillArray(a, 0.25, 0.5);\n" << 6
                                                    << Values { 0.25, 0.75 };
        // The range 1 to 1 has no effect on a series: all three elements follow the new start and
        // step.
        QTest::newRow("FillArray of a series") << "NewSeriesArray(a, 3);\nFillArray(a, 5, -1, 1, 1);\n" << 9
                                               << Values { 5, 4, 3 };
        QTest::newRow("SetArray over a range") << "int a[4];\nSetArray(a, 2.5, 1, 2);\n" << 5 << Values { 0, 3, 3, 0 };
        // Setting a series to a constant changes nothing and prints no report; the elements stay 1
        // and 2.
        QTest::newRow("SetArray leaves a series") << "series a[2];\nFillArray(a, 1, 1);\nSetArray(a, 7);\n" << 9
                                                  << Values { 1, 2 };
        // The last index 9 is cut to the end of the array, and a true element reads back as -1.
        QTest::newRow("SetBoolArray over a range") << "bool a[4];\nSetBoolArray(a, true, 2, 9);\n" << 8
                                                   << Values { 0, 0, -1, -1 };
        QTest::newRow("SetArraySize keeps and zeroes") << "double a[2];\na[1] = 4;\nSetArraySize(a, 4);\n" << 7
                                                       << Values { 0, 4, 0, 0 };
        QTest::newRow("SetArraySize of a negative size") << "double a[2];\nResizeArray(a, -1);\n" << 7 << Values {};
        // The new third element is not zero as in a plain array but continues the series: 1 + 2 *
        // 2 = 5.
        QTest::newRow("SetArraySize of a series computes") << "series a[2];\nFillArray(a, 1, 2);\nSetArraySize(a, 3);\n"
                                                           << 9 << Values { 1, 3, 5 };
        // Elements keep their flat position, not their subscripts. The 5 stored at a[1][2] sits at
        // 1 * 3 + 2 = 5 and stays there, which in rows of four is a[1][1].
        QTest::newRow("SetArraySize of a 2x3 array to 3x4")
            << "double a[2][3];\na[1][2] = 5;\na[0][1] = 1;\nSetArraySize(a, 3, 4);\n" << 7
            << Values { 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0 };
    }
    // An empty result from the run shows that the program printed nothing, before kind and
    // contents are compared. Elements are compared exactly, so rows use values that binary
    // floating point holds exactly.
    void arraysAfterTheRun()
    {
        QFETCH(QString, program);
        QFETCH(int, kind);
        QFETCH(Values, elements);
        ProgramRunner r;
        QCOMPARE(r.run(program), QString());
        QCOMPARE(r.kindOf("a"), kind);
        QCOMPARE(r.elementsOf("a"), elements);
    }

    // Complements the 2x3 row above, which sees only the flat elements: here the stored dimensions
    // must change too, or the subscripts [2][3] would lie outside the old 2x3 bounds.
    void resizedArrayGetsItsDimensions()
    {
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("double a[2][3];\nSetArraySize(a, 3, 4);\nprintf(a[2][3]);\n")),
            QStringLiteral("0 \n"));
        const Variable *a = r.global("a");
        QCOMPARE(a->dimensionCount, 2);
        QCOMPARE(a->dimensionSizes[0], 3);
        QCOMPARE(a->dimensionSizes[1], 4);
    }

    // Storage that cannot be had leaves the variable as it was.
    void sizeThatCannotBeHad_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("NewDoubleArray") << "NewDoubleArray(a, 2147483647);\n";
        QTest::newRow("NewArray") << "NewArray(a, 2147483647);\n";
        QTest::newRow("SetArraySize") << "SetArraySize(a, 2147483647);\n";
        // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. The element count has to be worked
        // out in a wider type, or the request would look like an empty array.
        QTest::newRow("SetArraySize beyond 2^31 elements") << "double m[2][2];\nSetArraySize(m, 65536, 65536);\n";
    }
    // The array is made in a first run, and the failing call comes in a second, so kind, size and
    // contents can be compared with a known state.
    void sizeThatCannotBeHad()
    {
        QFETCH(QString, program);
        ProgramRunner r;
        r.run(QStringLiteral("double a[3];\na[2] = 7;\n"));
        QCOMPARE(r.reportOf(program), QStringLiteral("Not enough memory to complete command"));
        QCOMPARE(r.kindOf("a"), 7);
        // The parentheses keep the commas inside the braces from being taken as separators of
        // macro arguments.
        QCOMPARE(r.elementsOf("a"), (Values { 0, 0, 7 }));
    }

    // The destination here is an element of an array list, not a named variable, so the new array
    // has to be stored in l[1] itself. Both the interpreter's arraysize and the element's type
    // code are checked.
    void newArrayOfAnArrayListElement()
    {
        ProgramRunner r;
        QCOMPARE(r.run(QStringLiteral("arraylist l[2];\nNewDoubleArray(l[1], 3);\nprintf(arraysize(l[1]));\n")),
            QStringLiteral("3 \n"));
        const Variable *element = r.global("l")->arrayListElement(1);
        QCOMPARE(element->type.code, qint32(VariableType::DoubleArray));
    }

    // FillArray stores samples of a scaled array and keeps its scale and offset.
    void scaledArrays()
    {
        ProgramRunner r;
        // The variable d is a number first, so NewDoubleArray also has to turn an existing number
        // into an array.
        r.run(QStringLiteral("NewScaledShortArray(a, 3);\nd = 1;\nNewDoubleArray(d, 2);\n"));
        ScaledShortArray *scaled = r.global("a")->scaledArray();
        QVERIFY(scaled);
        QCOMPARE(scaled->scale, 1.0);
        // Scale and offset are set directly on the object; a value is then sample * 0.5 + 1.
        scaled->scale = 0.5;
        scaled->offset = 1.0;
        // FillArray asks for the values 2, 3, 4, and SetArray then puts 0 into the last element.
        // The two queries on d and on 3, which are not scaled arrays, answer 0.
        QCOMPARE(r.run(QStringLiteral("FillArray(a, 2, 1);\nSetArray(a, 0, 2, 2);\n"
                                      "printf(ScaledShortScale(a), ScaledShortOffset(a), ScaledShortScale(d), ScaledShortOffset(3));\n")),
            QStringLiteral("0.5 1 0 0 \n"));
        // The pointer is fetched anew because the run may have changed what the variable holds.
        scaled = r.global("a")->scaledArray();
        QCOMPARE(scaled->scale, 0.5);
        QCOMPARE(scaled->offset, 1.0);
        // Samples are (value - 1) / 0.5: 2 gives 2, 3 gives 4, and the final 0 gives -2.
        QCOMPARE(scaled->data()[0], qint16(2));
        QCOMPARE(scaled->data()[1], qint16(4));
        QCOMPARE(scaled->data()[2], qint16(-2));
    }

    // Covers the three kinds of line break and both undeclared and declared destinations. The
    // texts are put straight into the variable's string, so the control characters do not pass
    // through a literal of the macro language.
    void linesOfAText()
    {
        ProgramRunner r;
        r.run(QStringLiteral("string declared[1];\nt = \"\";\n"));
        *r.global("t")->value.string = QStringLiteral("a\r\nb\n");
        // CR LF counts as one break, and the break at the end opens an empty last line, hence
        // three elements. The one-element array "declared" has to grow to the same size.
        QCOMPARE(r.run(QStringLiteral("lines = MultiLineStringToStringArray(t);\n"
                                      "declared = MultiLineStringToStringArray(t);\none = MultiLineStringToStringArray(\"x\");\n")),
            QString());
        QCOMPARE(r.kindOf("lines"), 11);
        QCOMPARE(r.textOf("lines"), QStringLiteral("a|b|"));
        QCOMPARE(r.global("lines")->size(), 3u);
        QCOMPARE(r.textOf("declared"), QStringLiteral("a|b|"));
        QCOMPARE(r.textOf("one"), QStringLiteral("x"));
        r.run(QStringLiteral("s = \"\";\n"));
        *r.global("s")->value.string = QStringLiteral("a\rb\n\nc");
        // A lone CR is a break as well, and two LF in a row leave an empty line between b and c.
        r.run(QStringLiteral("lines = MultiLineStringToStringArray(s);\n"));
        QCOMPARE(r.textOf("lines"), QStringLiteral("a|b||c"));
        // An array of strings cannot be a term of a sum. The test asks only that something is
        // reported, not for its wording.
        r.run(QStringLiteral("x = 1;\nx = x + MultiLineStringToStringArray(\"a\");\n"));
        QVERIFY(!r.output.isEmpty());
    }

    void writeArray_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        // Holds either the printed table or the report, depending on the row.
        QTest::addColumn<QString>("expected");
        const int c = Flavour::C;
        const QString arrays = "double a[3]; double b[5];\nFillArray(a, 1, 1);\nFillArray(b, 10, 10);\n";
        const QString pascalArrays = "var a: array[3] of real; b: array[5] of real;\nFillArray(a, 1, 1);\nFillArray(b, 10, 10);\n";
        // Columns are tab-separated. Once the shorter array has ended its cell stays empty but the
        // tab remains, so the later columns keep their place.
        QTest::newRow("columns of two lengths") << c << arrays + "WriteArray(a, b);\n"
                                                << "1\t10\n2\t20\n3\t30\n\t40\n\t50\n";
        // Rows count from 0 in C, so rows 1 to 2 are the second and third elements; the Pascal row
        // below counts from 1.
        QTest::newRow("C rows") << c << arrays + "PrintArray(b, a, 1, 2);\n" << "20\t2\n30\t3\n";
        QTest::newRow("last below 0 is the last row") << c << arrays + "WriteArr(a, 2, -1);\n" << "3\n";
        QTest::newRow("Pascal rows") << int(Flavour::Pascal) << pascalArrays + "WriteArray(a, b, 2, 3);\n"
                                     << "2\t20\n3\t30\n";
        // Numbers come out with six significant digits, so 1234567 prints as 1.23457e+06. In the
        // second row the empty string and the missing integer both leave an empty cell.
        QTest::newRow("booleans, strings, integers")
            << c << "bool f[2]; string s[2]; int k[1];\nf[1] = true; s[0] = \"x y\"; k[0] = 1234567;\nWriteArray(f, s, k);\n"
            << "false\tx y\t1.23457e+06\ntrue\t\t\n";
        QTest::newRow("an expression as a column") << c << arrays + "WriteArray(a * 2);\n" << "2\n4\n6\n";
        // The longest column, b, ends at row 4, so asking for row 5 is refused.
        QTest::newRow("row outside the arrays") << c << arrays + "WriteArray(a, b, 0, 5);\n" << "Array index out of range";
        // Below 0 is accepted for the last row only; as a first row it is out of range.
        QTest::newRow("first row outside") << c << arrays + "WriteArray(a, -1, 2);\n" << "Array index out of range";
        QTest::newRow("a number as a column") << c << "WriteArray(\"text\");\n" << "Array expression expected";
        // The text starts with one array and the loop appends 100 more, one above the limit.
        QString many = arrays + "WriteArray(a";
        for (int i = 1; i < 101; ++i)
            many += ", a";
        QTest::newRow("101 arrays") << c << many + ");\n" << "Too many parameters were passed";
        QStringList threes;
        for (int i = 0; i < 100; ++i)
            threes.append(QStringLiteral("3"));
        // Cutting the last three characters removes one ", a" and leaves 100 arrays, which are
        // accepted along with two row numbers. Row 2 of each column is a[2] = 3.
        QTest::newRow("100 arrays") << c << many.left(many.size() - 3) + ", 2, 2);\n"
                                    << threes.join(QLatin1Char('\t')) + "\n";
    }
    void writeArray()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        ProgramRunner r;
        QCOMPARE(r.resultFor(flavour, program, expected), expected);
    }

    // The kinds and names that the array built-ins refuse, one report each.
    void refusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::newRow("NewArray of a number") << "NewArray(3, 2);\n" << "Variable expected";
        QTest::newRow("FillArray of a bool array") << "bool b[2];\nFillArray(b, 1, 1);\n" << "Numeric array variable expected";
        // Unlike SetArraySize, which can leave an array empty without complaint, filling an array
        // of no elements is an error.
        QTest::newRow("FillArray of an empty array") << "double e[0];\nFillArray(e, 1, 1);\n"
                                                     << "An array with at least two points was expected";
        QTest::newRow("SetBoolArray of a number array") << "double d[2];\nSetBoolArray(d, true);\n"
                                                        << "Boolean (true / false) variable expected";
        QTest::newRow("SetArraySize of a number") << "x = 1;\nSetArraySize(x, 3);\n" << "Array variable expected";
        // A two-dimensional array needs one size per dimension, so the parser reports the missing
        // comma before the second size.
        QTest::newRow("SetArraySize with too few sizes") << "double m[2][2];\nSetArraySize(m, 3);\n" << "\", \" expected";
    }
    void refusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        QCOMPARE(r.reportOf(program), report);
    }
};

QTEST_GUILESS_MAIN(TestArrays)
#include "tst_arrays.moc"
