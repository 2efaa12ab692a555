// The typed value: rounding, construction, element access and storage.

#include "data/Rounding.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"

#include "tst_variable_support.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace variableText;

// Exercises Variable, a value whose kind is chosen at run time, along with the rounding helpers
// its writes depend on. Most tests build a value from text with make() and compare it with the
// text from describe(). In that text a series is start, step and count, and a scaled array is
// scale, offset and then the raw samples after the colon. Each Release object is declared after
// the value it refers to and is therefore destroyed before it.
class TestVariable : public QObject
{
    Q_OBJECT

private slots:
    void roundingToInt_data();
    void roundingToInt();
    void truncatingToInt_data();
    void truncatingToInt();
    void narrowingKeepsLowBits_data();
    void narrowingKeepsLowBits();
    void elementWritesConvertToTheKind_data();
    void elementWritesConvertToTheKind();
    void boolElementsReadAsMinusOne();
    void seriesDefaultsAndWrites();
    void scaledWritesRoundThroughScaleAndOffset();
    void constructorsGiveEmptyValues_data();
    void constructorsGiveEmptyValues();
    void stringResizeTruncatesOnly();
    void stringArrayResizeRecordsFirstDimension();
    void arrayListResizeOwnsElements();
    void resizeKeepsLeadingElements();
    void emptyAndImpossibleArraysReportMemoryError();
    void deleteArrayLeavesBorrowedStorage();
    void bitwiseCopySharesResize();
    void sizeInBytes_data();
    void sizeInBytes();
    void multiDimensionalIndexing();
    void resizeMultiDimensionalArray();
    void zeroArrayClearsEveryKind_data();
    void zeroArrayClearsEveryKind();
    void uninitialisedArrays_data();
    void uninitialisedArrays();
    void outOfRangeAccessWarnsAndTouchesNothing();
    void elementInRange_data();
    void elementInRange();
    void typedViewsMatchTheKind();
};

void TestVariable::roundingToInt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go towards positive infinity, so 2.5 gives 3 but -2.5 gives -2.
    addRow("2.5 up", 2.5, 3);
    addRow("-2.5 up", -2.5, -2);
    addRow("-2.6 down", -2.6, -3);
    addRow("-0.5", -0.5, 0);
    addRow("0.4", 0.4, 0);
    // Converting NaN or an out-of-range double to int is undefined in C++, so the helper must
    // handle these cases first: NaN gives 0 and larger magnitudes stop at the int limits.
    addRow("NaN", std::numeric_limits<double>::quiet_NaN(), 0);
    addRow("+inf", inf, INT32_MAX);
    addRow("-inf", -inf, INT32_MIN);
    addRow("1e10", 1e10, INT32_MAX);
    addRow("-1e10", -1e10, INT32_MIN);
    // These two reach the limits by rounding, not by saturation: 2147483646.6 rounds to
    // 2147483647, and -2147483648.4 to -2147483648.
    addRow("largest", 2147483646.6, INT32_MAX);
    addRow("smallest", -2147483648.4, INT32_MIN);
}

void TestVariable::roundingToInt()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    QCOMPARE(roundToInt(x), expected);
}

void TestVariable::truncatingToInt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    // Truncation goes towards zero, so 2.9 and -2.9 give 2 and -2 where rounding would give 3 and
    // -3.
    addRow("2.9 down", 2.9, 2);
    addRow("-2.9 up", -2.9, -2);
    addRow("-0.5", -0.5, 0);
    addRow("NaN", std::numeric_limits<double>::quiet_NaN(), 0);
    addRow("+inf", inf, INT32_MAX);
    addRow("-inf", -inf, INT32_MIN);
    addRow("3e9", 3e9, INT32_MAX);
    addRow("-3e9", -3e9, INT32_MIN);
    // The fraction is dropped before the limit matters: 2147483647.9 lies above the largest int,
    // yet its whole part still fits.
    addRow("largest", 2147483647.9, INT32_MAX);
    addRow("smallest", -2147483648.9, INT32_MIN);
}

void TestVariable::truncatingToInt()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    QCOMPARE(truncateToInt(x), expected);
}

void TestVariable::narrowingKeepsLowBits_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    // Narrowing wraps instead of saturating: 40000 - 65536 = -25536, and -32769 + 65536 = 32767.
    addRow("40000", 40000, -25536);
    addRow("65536", 65536, 0);
    addRow("-32769", -32769, 32767);
    addRow("INT_MIN", INT32_MIN, 0);
}

void TestVariable::narrowingKeepsLowBits()
{
    QFETCH(int, x);
    QFETCH(int, expected);
    QCOMPARE(int(narrowToShort(x)), expected);
}

void TestVariable::elementWritesConvertToTheKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    addRow("int 2.5", "int[]", 2.5, "int[] 3");
    addRow("int -2.5", "int[]", -2.5, "int[] -2");
    addRow("int NaN", "int[]", nan, "int[] 0");
    addRow("int 1e10", "int[]", 1e10, "int[] 2147483647");
    addRow("int -inf", "int[]", -inf, "int[] -2147483648");
    addRow("short 40000", "short[]", 40000.0, "short[] -25536");
    // Two stages: infinity first saturates to the largest int, 0x7FFFFFFF, and its low 16 bits,
    // 0xFFFF, are -1 as a short.
    addRow("short inf", "short[]", inf, "short[] -1");
    // The stored float is not exactly 0.1, so the expected text is made from the same float value
    // widened to double.
    addRow("float 0.1", "float[]", 0.1, "float[] " + word(double(0.1f)));
    addRow("float 1e300", "float[]", 1e300, "float[] inf");
    addRow("double", "double[]", 0.1, "double[] 0.1");
    // A bool element tests for non-zero without rounding first, so NaN and 0.5 both count as true.
    addRow("bool NaN", "bool[]", nan, "bool[] 1");
    addRow("bool 0", "bool[]", 0.0, "bool[] 0");
    addRow("bool 0.5", "bool[]", 0.5, "bool[] 1");
}

void TestVariable::elementWritesConvertToTheKind()
{
    QFETCH(QString, kind);
    QFETCH(double, x);
    QFETCH(QString, expected);
    Variable v = make(kind + " 0");
    Release release(v);
    v.set(0u, x);
    QCOMPARE(describe(v), expected);

    // the int form: shorts keep the low 16 bits, bools test for non-zero
    Variable w = make(kind + " 0");
    Release releaseW(w);
    w.set(0u, 40000);
    const QString fromInt = kind == "short[]" ? "short[] -25536"
        : kind == "bool[]"                    ? "bool[] 1"
                                              : kind + " 40000";
    QCOMPARE(describe(w), fromInt);
}

void TestVariable::boolElementsReadAsMinusOne()
{
    Variable v = make("bool[] 1 0");
    Release release(v);
    // A true element reads as -1 through at(), although describe() writes it as 1. Code that sums
    // or compares bool elements has to allow for the sign.
    QCOMPARE(v.at(0), -1.0);
    QCOMPARE(v.at(1), 0.0);
}

void TestVariable::seriesDefaultsAndWrites()
{
    Variable sized(VariableType(VariableType::SeriesArray), 5u);
    Release releaseSized(sized);
    // The constructor with a size starts a series at 0 with step 0, whereas the one without a size
    // and initialize() use 1 and 1.
    QCOMPARE(describe(sized), QString("series 0 0 5"));
    sized.set(0u, 10.0);
    // A series stores no elements, so a write changes its parameters. With the start at 10,
    // writing 18 to element 4 makes the step (18 - 10) / 4 = 2, which moves the elements in
    // between as well.
    sized.set(4u, 18.0);
    QCOMPARE(sized.at(0), 10.0);
    QCOMPARE(sized.at(1), 12.0);
    QCOMPARE(sized.at(2), 14.0);
    QCOMPARE(sized.at(3), 16.0);
    QCOMPARE(sized.at(4), 18.0);

    Variable empty { VariableType(VariableType::SeriesArray) };
    Release releaseEmpty(empty);
    QCOMPARE(describe(empty), QString("series 1 1 0"));

    Variable initialized;
    initialized.initialize(VariableType(VariableType::SeriesArray), 3);
    Release releaseInitialized(initialized);
    QCOMPARE(describe(initialized), QString("series 1 1 3"));
}

void TestVariable::scaledWritesRoundThroughScaleAndOffset()
{
    // An element reads as sample * 0.5 + 1, and a write reverses that.
    Variable v = make("scaled 0.5 1 : 0 0");
    Release release(v);
    v.set(0u, 2.0);
    // (1.2 - 1) / 0.5 = 0.4 rounds to sample 0, so the element reads back as 1 and not 1.2.
    v.set(1u, 1.2);
    QCOMPARE(describe(v), QString("scaled 0.5 1 : 2 0"));
    QCOMPARE(v.at(0), 2.0);
    QCOMPARE(v.at(1), 1.0);
    // (20000 - 1) / 0.5 = 39998, and 39998 - 65536 = -25538.
    v.set(0u, 20000.0); // sample 39998 keeps its low 16 bits
    QCOMPARE(int(v.value.scaled->data()[0]), -25538);
}

void TestVariable::constructorsGiveEmptyValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("memoryError");
    addRow("int", 0, "int 0", false);
    addRow("double", 1, "double 0", false);
    addRow("bool", 2, "bool 0", false);
    addRow("string", 3, "string ", false);
    // A kind that needs an element store reports a memory error while it has none. The series,
    // strings and list rows have size 0 too, but do not count as failed.
    addRow("short", 4, "short[]", true);
    addRow("bool array", 8, "bool[]", true);
    addRow("series", 9, "series 1 1 0", false);
    addRow("scaled without samples", 10, "scaled 1 0 :", true);
    addRow("strings", 11, "strings", false);
    addRow("list", 12, "list 0", false);
}

void TestVariable::constructorsGiveEmptyValues()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QFETCH(bool, memoryError);
    // The braces matter: with parentheses, this line would declare a function taking a parameter
    // named kind.
    Variable v { VariableType(kind) };
    Release release(v);
    QCOMPARE(describe(v), expected);
    // Scalars report size 0 as well, so a size of 0 does not by itself mean an empty array.
    QCOMPARE(v.size(), 0u);
    QCOMPARE(v.memoryError(), memoryError);
    QCOMPARE(v.dimensionCount, 1);
    QCOMPARE(v.reference, false);
}

void TestVariable::stringResizeTruncatesOnly()
{
    Variable v = make("string abc");
    Release release(v);
    QCOMPARE(v.size(), 3u);
    QCOMPARE(v.at(0), 0.0);
    // Growing a string adds no padding, so the size after resize() can be smaller than the one
    // requested.
    v.resize(5);
    QCOMPARE(describe(v), QString("string abc"));
    v.resize(1);
    QCOMPARE(describe(v), QString("string a"));
}

void TestVariable::stringArrayResizeRecordsFirstDimension()
{
    Variable v = make("strings a b c");
    Release release(v);
    v.resize(5);
    QCOMPARE(v.size(), 5u);
    QCOMPARE(v.dimensionSizes[0], 5);
    QCOMPARE(v.stringAt(3), QString());
    QCOMPARE(v.stringAt(4), QString());
    v.setString(4, "last");
    v.resize(2);
    QCOMPARE(describe(v), QString("strings a b"));
    QCOMPARE(v.dimensionSizes[0], 2);
    // A negative count is treated as 0 and must not turn into a huge unsigned size.
    v.resizeStringArray(-1);
    QCOMPARE(v.size(), 0u);
}

void TestVariable::arrayListResizeOwnsElements()
{
    Variable v = make("list 2");
    Release release(v);
    // The element's storage is released before initialize() gives it a new kind.
    v.arrayListElement(1)->deleteArray();
    v.arrayListElement(1)->initialize(VariableType(VariableType::DoubleArray), 4);
    v.resizeArrayList(4);
    QCOMPARE(v.size(), 4u);
    QCOMPARE(v.dimensionSizes[0], 4);
    // Elements added by growing are empty short arrays, while those already there keep their
    // contents, as the next check shows.
    QCOMPARE(describe(*v.arrayListElement(3)), QString("short[]"));
    QCOMPARE(v.arrayListElement(1)->size(), 4u);
    v.resize(1); // drops the double array with its storage
    QCOMPARE(v.size(), 1u);
    QCOMPARE(v.dimensionSizes[0], 1);
}

void TestVariable::resizeKeepsLeadingElements()
{
    Variable v = make("double[] 1 2 3");
    Release release(v);
    v.resize(5);
    QCOMPARE(describe(v), QString("double[] 1 2 3 0 0"));
    QCOMPARE(v.dimensionSizes[0], 3); // array kinds keep their recorded sizes
    v.resize(2);
    QCOMPARE(describe(v), QString("double[] 1 2"));

    Variable scaled { VariableType(VariableType::ScaledShortArray) };
    Release releaseScaled(scaled);
    // This value starts without samples, so resize() has to create the store as well as enlarge
    // one.
    scaled.resize(3); // gets its first samples
    QCOMPARE(describe(scaled), QString("scaled 1 0 : 0 0 0"));

    Variable series = make("series 1 2 4");
    Release releaseSeries(series);
    // A billion elements cost nothing here, because only the count of a series changes.
    series.resize(1000000000u);
    QCOMPARE(describe(series), QString("series 1 2 1000000000"));
}

void TestVariable::emptyAndImpossibleArraysReportMemoryError()
{
    Variable empty(VariableType(VariableType::DoubleArray), 0u);
    Release releaseEmpty(empty);
    QCOMPARE(empty.size(), 0u);
    // Asking for zero elements looks the same as a failed allocation, so memoryError() alone does
    // not tell the two apart.
    QVERIFY(empty.memoryError());

    Variable huge(VariableType(VariableType::DoubleArray), 1u << 31); // 16 GiB
    Release releaseHuge(huge);
#if !defined(__SANITIZE_ADDRESS__)
    // An allocator may grant such a request without backing it with real memory. The test is then
    // skipped, and the checks after this point do not run. Under AddressSanitizer the skip is
    // compiled out, so the allocation is required to fail.
    if (!huge.memoryError())
        QSKIP("this allocator granted 16 GiB; the sanitizer build limits requests to 8 GiB");
#endif
    QVERIFY(huge.memoryError());
    QCOMPARE(huge.size(), 0u);

    // a growing resize that fails leaves no element store either
    Variable grown = make("int[] 1 2");
    Release releaseGrown(grown);
    // 3 * 2^30 ints of 4 bytes are 12 GiB. When growing fails, the two old elements are lost too,
    // and the size drops to 0.
    grown.resize(3u << 30);
#if !defined(__SANITIZE_ADDRESS__)
    if (!grown.memoryError())
        QSKIP("this allocator granted 12 GiB");
#endif
    QVERIFY(grown.memoryError());
    QCOMPARE(grown.size(), 0u);

    // The product is 2^40, whose low 32 bits are all zero, so a 32-bit multiplication would
    // silently arrive at 0 elements.
    int sizes[2] = { 1 << 20, 1 << 20 }; // a total beyond 32 bits
    Variable multi;
    multi.initializeArray(VariableType(VariableType::ShortArray), 2, sizes);
    Release releaseMulti(multi);
    QVERIFY(multi.memoryError());
}

void TestVariable::deleteArrayLeavesBorrowedStorage()
{
    Variable owner = make("int[] 4 5");
    Release release(owner);
    // The copy points to the same elements as the owner. It gets no Release of its own, since the
    // storage belongs to the owner.
    Variable borrowed = owner;
    // This flag is what makes deleteArray() leave both the elements and the pointer alone.
    borrowed.reference = true;
    borrowed.deleteArray();
    QCOMPARE(borrowed.value.intArray, owner.value.intArray);
    QCOMPARE(describe(owner), QString("int[] 4 5"));

    Variable released = make("double[] 1");
    released.deleteArray();
    // The pointer is cleared after the release, which is what makes the second call harmless.
    QVERIFY(released.value.doubleArray == nullptr);
    released.deleteArray(); // a null pointer is accepted
    QCOMPARE(released.size(), 0u);
}

void TestVariable::bitwiseCopySharesResize()
{
    Variable owner = make("short[] 1 2 3");
    Release release(owner);
    Variable copy;
    // The bytes are copied without running any copy code. The cast to void pointer keeps compilers
    // from warning about overwriting a class object this way.
    std::memcpy(static_cast<void *>(&copy), &owner, sizeof(Variable));
    copy.resize(10);
    // The owner sees the new size, so the count and the elements must live behind the shared
    // pointer and not in Variable itself. A size cached in Variable would go stale in the other
    // copy. Only the owner is released, since both share one store.
    QCOMPARE(owner.size(), 10u);
    copy.set(9u, 7.0);
    QCOMPARE(owner.at(9), 7.0);
}

void TestVariable::sizeInBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    // The casts are needed because a row value must have exactly the type of its column.
    addRow("int", "int 1", qint64(4));
    addRow("double", "double 1", qint64(8));
    addRow("bool", "bool 1", qint64(1));
    addRow("string", "string abc", qint64(7));
    addRow("short array", "short[] 1 2 3", qint64(6));
    addRow("int array", "int[] 1 2 3", qint64(12));
    addRow("float array", "float[] 1 2 3", qint64(12));
    addRow("double array", "double[] 1 2 3", qint64(24));
    addRow("bool array", "bool[] 1 0 1", qint64(3));
    // 16 bytes is the size of two doubles and does not grow with the 1000 elements.
    addRow("series", "series 1 1 1000", qint64(16));
    // Ten samples of 2 bytes plus scale and offset as two doubles: 20 + 16 = 36.
    addRow("scaled", "scaled 1 0 : 1 2 3 4 5 6 7 8 9 10", qint64(36));
    // The three strings are counted at 256 bytes each, whatever their length.
    addRow("strings", "strings a b c", qint64(768));
    addRow("list", "list 3", qint64(0));
}

void TestVariable::sizeInBytes()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    Variable v = make(text);
    Release release(v);
    QCOMPARE(v.sizeInBytes(), bytes);
}

void TestVariable::multiDimensionalIndexing()
{
    const int sizes[2] = { 3, 4 };
    Variable v;
    v.initializeArray(VariableType(VariableType::DoubleArray), 2, sizes);
    Release release(v);
    QCOMPARE(v.size(), 12u);
    QCOMPARE(v.dimensionCount, 2);
    QCOMPARE(v.dimensionSizes[0], 3);
    QCOMPARE(v.dimensionSizes[1], 4);
    const unsigned row = 1, column = 2;
    // Elements lie row by row, so the index is row * columns + column: 1 * 4 + 2 = 6.
    v.set(row * unsigned(sizes[1]) + column, 42.0);
    QCOMPARE(v.at(6), 42.0);

    Variable series;
    // For a series the dimensions matter for the count, 3 * 4 = 12; start and step are the usual 1
    // and 1.
    series.initializeArray(VariableType(VariableType::SeriesArray), 2, sizes);
    Release releaseSeries(series);
    QCOMPARE(describe(series), QString("series 1 1 12"));
}

void TestVariable::resizeMultiDimensionalArray()
{
    Variable v = make("int[] 1 2 3 4 5 6");
    Release release(v);
    const int sizes[3] = { 2, 2, 2 };
    // The new total is 2 * 2 * 2 = 8. The old elements keep their flat positions, and the two
    // added ones are zero.
    v.resizeMultiDimensionalArray(3, sizes);
    QCOMPARE(v.size(), 8u);
    QCOMPARE(v.dimensionCount, 3);
    QCOMPARE(describe(v), QString("int[] 1 2 3 4 5 6 0 0"));

    Variable strings = make("strings a b");
    Release releaseStrings(strings);
    strings.resizeMultiDimensionalArray(3, sizes); // keeps its storage
    QCOMPARE(strings.size(), 2u);
}

void TestVariable::zeroArrayClearsEveryKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    addRow("short", "short[] 1 -2", "short[] 0 0");
    addRow("float", "float[] 1.5 2", "float[] 0 0");
    addRow("bool", "bool[] 1 1", "bool[] 0 0");
    // A series becomes zero by clearing its start and step; its length stays.
    addRow("series", "series 3 2 4", "series 0 0 4");
    // The raw samples are cleared, so with offset 5 the elements then read as 5 and not 0.
    addRow("scaled keeps scale and offset", "scaled 2 5 : 1 2", "scaled 2 5 : 0 0");
    addRow("string unchanged", "string ab", "string ab");
}

void TestVariable::zeroArrayClearsEveryKind()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Variable v = make(text);
    Release release(v);
    v.zeroArray();
    QCOMPARE(describe(v), expected);
}

void TestVariable::uninitialisedArrays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("made");
    addRow("short", "short[] 1 -2", true);
    addRow("int", "int[] 7", true);
    addRow("float", "float[] 1.5 2", true);
    addRow("double", "double[] 3", true);
    addRow("scaled keeps scale and offset", "scaled 2 5 : 1 2", true);
    // Kinds that are refused must come through unchanged, with the call returning false.
    addRow("bool refused", "bool[] 1 1", false);
    addRow("series refused", "series 3 2 4", false);
    addRow("string refused", "string ab", false);
}

// The reader's arrays: n elements of the old kind, every one writable, the old ones gone.
void TestVariable::uninitialisedArrays()
{
    QFETCH(QString, text);
    QFETCH(bool, made);
    Variable v = make(text);
    Release release(v);
    const QString before = describe(v);
    QCOMPARE(v.allocateUninitialised(5000), made);
    if (!made) {
        QCOMPARE(describe(v), before);
        return;
    }
    QCOMPARE(v.size(), 5000u);
    QVERIFY(!v.memoryError());
    // The new elements hold no defined values until written, so the test writes them all before
    // reading one.
    for (unsigned i = 0; i < 5000; ++i)
        v.set(i, 1.0);
    // The scaled row also gets exactly 1 back: (1 - 5) / 2 = -2 is a whole sample, and -2 * 2 + 5
    // = 1.
    QCOMPARE(v.at(4999), 1.0);
    if (const ScaledShortArray *scaled = v.scaledArray()) {
        QCOMPARE(scaled->scale, 2.0);
        QCOMPARE(scaled->offset, 5.0);
    }
    // Zero elements count as success, unlike a kind that is refused.
    QVERIFY(v.allocateUninitialised(0));
    QCOMPARE(v.size(), 0u);
}

void TestVariable::outOfRangeAccessWarnsAndTouchesNothing()
{
    Variable v = make("int[] 1 2 3");
    Release release(v);
    // The expected message has to be registered before the call that causes it. The test fails if
    // it does not arrive, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "Variable::at: index 3 out of range (3 elements)");
    QCOMPARE(v.at(3), 0.0);
    // 4000000000 does not fit a signed int. Treated as one it would be negative and could slip
    // past a check against the upper bound alone.
    QTest::ignoreMessage(QtWarningMsg, "Variable::set: index 4000000000 out of range (3 elements)");
    v.set(4000000000u, 9.0);
    QCOMPARE(describe(v), QString("int[] 1 2 3"));

    Variable series = make("series 1 1 2");
    Release releaseSeries(series);
    QTest::ignoreMessage(QtWarningMsg, "Variable::set: index 2 out of range (2 elements)");
    // A write to a series changes its parameters, so a rejected one must leave start and step as
    // they were.
    series.set(2u, 9.0);
    QCOMPARE(describe(series), QString("series 1 1 2"));

    Variable scaled = make("scaled 1 0 : 4");
    Release releaseScaled(scaled);
    // For scaled arrays the warning names ScaledShortArray, because the range check there is made
    // by the sample store.
    QTest::ignoreMessage(QtWarningMsg, "ScaledShortArray::at: index 1 out of range (1 elements)");
    QCOMPARE(scaled.at(1), 0.0);
    QTest::ignoreMessage(QtWarningMsg, "ScaledShortArray::set: index 1 out of range (1 elements)");
    scaled.set(1u, 2);

    Variable strings = make("strings a");
    Release releaseStrings(strings);
    QTest::ignoreMessage(QtWarningMsg, "Variable::stringAt: index 1 out of range (1 elements)");
    QCOMPARE(strings.stringAt(1), QString());
    QTest::ignoreMessage(QtWarningMsg, "Variable::setString: index 1 out of range (1 elements)");
    strings.setString(1, "x");

    // an array without an element store behaves as empty
    Variable empty(VariableType(VariableType::DoubleArray), 0u);
    Release releaseEmpty(empty);
    QTest::ignoreMessage(QtWarningMsg, "Variable::at: index 0 out of range (0 elements)");
    QCOMPARE(empty.at(0), 0.0);
}

void TestVariable::elementInRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("inside");
    addRow("low bound included", "int[] 2", 2.0, 3.0, true);
    addRow("high bound included", "double[] 3", 2.0, 3.0, true);
    addRow("below", "short[] 1", 2.0, 3.0, false);
    // NaN compares false with both bounds, so it lies in no range, however wide.
    addRow("NaN element", "double[] nan", -1e300, 1e300, false);
    // The first element equals the start, 1; the step of 5 plays no part at index 0.
    addRow("series computed", "series 1 5 1", 0.0, 1.0, true);
    // The test applies to the computed value, not the sample: 4 * 0.5 + 1 = 3.
    addRow("scaled computed", "scaled 0.5 1 : 4", 3.0, 3.0, true);
    // The 0 in these two rows lies between the bounds, yet the answer is false because of the
    // kind.
    addRow("bool array never", "bool[] 0", -1.0, 1.0, false);
    addRow("scalar never", "double 0", -1.0, 1.0, false);
}

void TestVariable::elementInRange()
{
    QFETCH(QString, text);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, inside);
    Variable v = make(text);
    Release release(v);
    QCOMPARE(v.arrayElementInRange(0, low, high), inside);
}

void TestVariable::typedViewsMatchTheKind()
{
    Variable v = make("float[] 1 2");
    Release release(v);
    QVERIFY(v.floatData() != nullptr);
    QCOMPARE(v.floatData()[1], 2.0f);
    // Asking for a different element type gives a null pointer and no conversion, so a caller can
    // use the result to test the kind.
    QVERIFY(v.doubleData() == nullptr);
    QVERIFY(v.shortData() == nullptr);
    QVERIFY(v.isNumericArray());
    QVERIFY(v.isArray());

    Variable strings = make("strings a");
    Release releaseStrings(strings);
    // A string array counts as an array but not as a numeric one, so isArray() alone does not
    // justify reading numbers.
    QVERIFY(!strings.isNumericArray());
    QVERIFY(strings.isArray());
}

QTEST_GUILESS_MAIN(TestVariable)
#include "tst_variable.moc"
