// Private copies, kind conversions, range, sub-array and element copies, and copies to and
// from plain memory arrays.

#include "data/ScaledShortArray.h"
#include "data/Variable.h"

#include "tst_variable_support.h"

#include <QtTest>

#include <memory>

using namespace variableText;

// Each test builds a Variable from a short text with make(), runs one conversion or copy on it,
// and compares the text that describe() gives back with an expected text. Most slots take their
// cases from the _data() slot of the same name, which QTest runs first and feeds in one row at a
// time. Three sets of rows go through the helpers convert(), fillFrom() and copyOut(), which turn
// a type word or a list of numbers into typed calls. A second thread is ownership: plain
// assignment shares storage, the reference flag marks the borrower, and tests free by hand what no
// Release guard covers.
class TestVariableConversions : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
    void scaledConversionChoosesScaleAndOffset_data();
    void scaledConversionChoosesScaleAndOffset();
    void convertingBorrowedStorageLeavesTheOwner();
    void deepCopy_data();
    void deepCopy();
    void copyArrayTakesElementsAndDimensions();
    void copyArrayRange_data();
    void copyArrayRange();
    void copySubArray_data();
    void copySubArray();
    void copySubArrayRefusalsDropTheStoragePointer();
    void copyArrayElement_data();
    void copyArrayElement();
    void replaceRangeWithArray_data();
    void replaceRangeWithArray();
    void copyFromArray_data();
    void copyFromArray();
    void copyToArray_data();
    void copyToArray();
};

namespace {

// Picks the conversion by the kind word in the data row and passes on its result. Any word not
// listed, even a misspelt one, falls through to the scaled short conversion, so a new kind needs
// its own branch.
bool convert(Variable &v, const QString &target)
{
    if (target == "short")
        return v.convertToShortArray();
    if (target == "int")
        return v.convertToIntArray();
    if (target == "float")
        return v.convertToFloatArray();
    if (target == "double")
        return v.convertToDoubleArray();
    if (target == "bool")
        return v.convertToBoolArray();
    return v.convertToScaledShortArray();
}

// Copies the values into a plain array of T and hands it to copyFromArray(), so that T selects the
// overload under test. T(values[i]) truncates before the call: for integer kinds the rows must use
// whole numbers, or the rounding seen would be that of this cast.
template<typename T>
void fillFrom(Variable &v, const QList<double> &values)
{
    // The one spare element keeps the buffer non-empty for an empty list. It is never filled, and
    // the count passed below leaves it out.
    std::unique_ptr<T[]> buffer(new T[size_t(values.size()) + 1]);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if constexpr (std::is_same_v<T, bool>)
            buffer[size_t(i)] = values[i] != 0.0;
        else
            buffer[size_t(i)] = T(values[i]);
    }
    v.copyFromArray(buffer.get(), unsigned(values.size()));
}

// Runs copyToArray() into a buffer of n elements and returns the whole buffer as text, including
// elements the call did not write.
template<typename T>
QString copyOut(const Variable &v, unsigned n)
{
    std::unique_ptr<T[]> buffer(new T[n]);
    // The fill of 99 marks untouched elements: one value copied into three slots reads "1 99 99".
    // For bool the mark becomes true and prints as 1, so a row proving that nothing was copied to
    // bool needs a source of 0.
    for (unsigned i = 0; i < n; ++i)
        buffer[i] = T(99);
    v.copyToArray(buffer.get(), n);
    QStringList out;
    for (unsigned i = 0; i < n; ++i)
        out << word(double(buffer[i]));
    return out.join(' ');
}

// Skips empty parts so that an empty text gives an empty list instead of one bad number.
QList<double> numbers(const QString &text)
{
    QList<double> out;
    for (const QString &w : text.split(' ', Qt::SkipEmptyParts))
        out << number(w);
    return out;
}

} // namespace

// The expected texts fix the arithmetic of each conversion as well as the resulting kind. The
// converted column is the return value, and where it is false the text must come back unchanged.
void TestVariableConversions::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QString>("expected");
    // Halves round upwards: -2.5 gives -2 and 2.5 gives 3. A value too large for short wraps after
    // rounding: 40000 - 65536 = -25536.
    addRow("double to short", "double[] -2.5 2.5 40000.4", "short", true, "short[] -2 3 -25536");
    // The target int holds 40000, so only the rounding shows here. The next row covers NaN, which
    // becomes 0, and the infinities, which stop at the limits of int.
    addRow("double to int", "double[] -2.5 2.5 40000.4", "int", true, "int[] -2 3 40000");
    addRow("double NaN and inf to int", "double[] nan inf -inf", "int", true,
        "int[] 0 2147483647 -2147483648");
    addRow("double to float", "double[] 0.5 1e300", "float", true, "float[] 0.5 inf");
    // Only an exact zero becomes false. 0.1 is not rounded down first, and NaN counts as true.
    addRow("double to bool", "double[] 0 0.1 nan", "bool", true, "bool[] 0 1 1");
    addRow("int to short", "int[] 40000 -1", "short", true, "short[] -25536 -1");
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it lands on 16777216.
    addRow("int to float", "int[] 16777217", "float", true, "float[] 16777216");
    addRow("float to int", "float[] 2.5 nan", "int", true, "int[] 3 0");
    addRow("short to double", "short[] -7 9", "double", true, "double[] -7 9");
    addRow("bool to double", "bool[] 1 0", "double", true, "double[] 1 0");
    addRow("bool to short", "bool[] 1 0", "short", true, "short[] 1 0");
    // A series is written as start, step and count. This one stands for 1, 1.5 and 2, and rounding
    // gives 1 2 2.
    addRow("series to int", "series 1 0.5 3", "int", true, "int[] 1 2 2");
    addRow("series to double", "series 1 0.5 3", "double", true, "double[] 1 1.5 2");
    // A scaled array is written as scale, offset and samples, and an element is sample * scale +
    // offset: 2 * 0.5 + 1 = 2 and -2 * 0.5 + 1 = 0.
    addRow("scaled to double", "scaled 0.5 1 : 2 -2", "double", true, "double[] 2 0");
    addRow("scaled to bool", "scaled 0.5 1 : 2 -2", "bool", true, "bool[] 1 0");
    addRow("same kind", "short[] 1 2", "short", true, "short[] 1 2");
    // An empty array is refused and keeps its old kind, so callers cannot count on the target kind
    // after a false return.
    addRow("empty array", "double[]", "int", false, "double[]");
    addRow("string", "string abc", "int", false, "string abc");
    // A scalar is refused even when it already has the element kind asked for.
    addRow("scalar", "double 2", "double", false, "double 2");
}

void TestVariableConversions::conversions()
{
    QFETCH(QString, text);
    QFETCH(QString, target);
    QFETCH(bool, converted);
    QFETCH(QString, expected);
    Variable v = make(text);
    Release release(v);
    QCOMPARE(convert(v, target), converted);
    QCOMPARE(describe(v), expected);
}

void TestVariableConversions::scaledConversionChoosesScaleAndOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QString>("expected");
    // The range is spread over 30000 steps around its middle: (3 - -3) / 30000 = 0.0002 with
    // offset 0, so -3 is stored as -15000 and 3 as 15000.
    addRow("range -3 to 3", "double[] -3 0 3", true, "scaled 0.0002 0 : -15000 0 15000");
    // With no spread the scale would be 0, so it is 1 instead and the offset carries the value;
    // each sample is then 0.
    addRow("constant", "double[] 4 4", true, "scaled 1 4 : 0 0");
    // Shorts already fit, so the samples stay as they are under scale 1 and offset 0.
    addRow("short kept", "short[] 5 -7", true, "scaled 1 0 : 5 -7");
    addRow("bool kept", "bool[] 1 0", true, "scaled 1 0 : 1 0");
    // The elements are 0, 1 and 2, giving scale 2 / 30000 and offset 1. The scale has no short
    // decimal form, so word() builds the same text that describe() is compared with.
    addRow("series", "series 0 1 3", true, "scaled " + word(2.0 / 30000) + " 1 : -15000 0 15000");
    // A leading NaN spoils the range, so scale and offset both become NaN and the samples 0. The
    // conversion still reports success.
    addRow("NaN range", "double[] nan 1", true, "scaled nan nan : 0 0");
    addRow("already scaled", "scaled 2 1 : 3", true, "scaled 2 1 : 3");
    addRow("empty", "int[]", false, "int[]");
}

void TestVariableConversions::scaledConversionChoosesScaleAndOffset()
{
    QFETCH(QString, text);
    QFETCH(bool, converted);
    QFETCH(QString, expected);
    Variable v = make(text);
    Release release(v);
    QCOMPARE(v.convertToScaledShortArray(), converted);
    QCOMPARE(describe(v), expected);
}

// Converting a borrower must give it storage of its own and clear its flag, leaving the array it
// shared as it was for the owner.
void TestVariableConversions::convertingBorrowedStorageLeavesTheOwner()
{
    Variable owner = make("short[] 1 2");
    Release release(owner);
    // Plain assignment copies the pointer, not the elements, so from here both variables point at
    // one array until the conversion.
    Variable borrowed = owner;
    borrowed.reference = true;
    QVERIFY(borrowed.convertToDoubleArray());
    QVERIFY(!borrowed.reference);
    borrowed.set(0u, 5.5);
    QCOMPARE(describe(borrowed), QString("double[] 5.5 2"));
    QCOMPARE(describe(owner), QString("short[] 1 2"));
    // The guard covers only owner; the converted array belongs to borrowed and is freed here.
    borrowed.deleteArray();
}

// The copied column is the return value of deepCopy(). An empty plain array returns false, while a
// scaled array without samples returns true.
void TestVariableConversions::deepCopy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("copied");
    addRow("int", "int 3", true);
    addRow("string", "string abc", true);
    addRow("double array", "double[] 1 2", true);
    addRow("empty array", "double[]", false);
    addRow("bool array", "bool[] 1 0", true);
    addRow("series", "series 1 2 3", true);
    addRow("scaled", "scaled 0.5 1 : 1 2", true);
    addRow("scaled without samples", "scaled 0.5 1 :", true);
    addRow("strings", "strings a b", true);
    addRow("list", "list 1", false);
}

// Starts from a borrower that shares the owner's storage and checks that deepCopy() leaves the
// contents equal, while storage and flag change only for kinds that have storage.
void TestVariableConversions::deepCopy()
{
    QFETCH(QString, text);
    QFETCH(bool, copied);
    Variable owner = make(text);
    Release release(owner);
    Variable borrowed = owner;
    borrowed.reference = true;
    const bool isList = owner.type.code == VariableType::ArrayList;
    // The expected message has to be registered before the call that prints it. QTest also fails
    // the test if it never arrives.
    if (isList)
        QTest::ignoreMessage(QtDebugMsg, "deepCopy: unknown array type");
    QCOMPARE(borrowed.deepCopy(), copied);
    QCOMPARE(describe(borrowed), describe(owner));
    // This relies on the order of the type codes, with scalars below String. The empty array comes
    // through here too: it returns false, yet it must drop the flag and differ from the owner's
    // pointer.
    if (owner.type.code >= VariableType::String && !isList) {
        QVERIFY(!borrowed.reference);
        QVERIFY(borrowed.value.bits != owner.value.bits); // storage of its own
        borrowed.deleteArray();
    } else {
        QCOMPARE(borrowed.reference, true); // scalars and refused kinds keep the flag
    }
}

// Reuses one target for three sources in turn: a two-dimensional float array, a series, and a bool
// array that is refused and must leave the earlier contents in place.
void TestVariableConversions::copyArrayTakesElementsAndDimensions()
{
    const int sizes[2] = { 2, 2 };
    Variable src;
    src.initializeArray(VariableType(VariableType::FloatArray), 2, sizes);
    Release releaseSrc(src);
    // Linear index 3 is the last element of the 2 by 2 array, so its arrival shows that all four
    // elements were copied, not just the first dimension.
    src.set(3u, 1.5);
    Variable v = make("double 0");
    // Set on purpose: after the copy v owns new storage, so copyArray() has to clear a flag left
    // over from before.
    v.reference = true;
    v.copyArray(&src);
    Release release(v);
    QCOMPARE(describe(v), QString("float[] 0 0 0 1.5"));
    QCOMPARE(v.dimensionCount, 2);
    QCOMPARE(v.dimensionSizes[1], 2);
    QVERIFY(!v.reference);
    QVERIFY(v.value.floatArray != src.value.floatArray);

    Variable series = make("series 1 2 3");
    Release releaseSeries(series);
    v.deleteArray();
    v.copyArray(&series);
    QCOMPARE(describe(v), QString("series 1 2 3"));

    Variable bools = make("bool[] 1");
    Release releaseBools(bools);
    QTest::ignoreMessage(QtDebugMsg, "copyArray: passed a non-numeric array");
    v.copyArray(&bools);
    QCOMPARE(describe(v), QString("series 1 2 3"));
}

// Both ends of the range are inclusive, and indexes past the end are pulled back to the last
// element. A reversed range or an empty source leaves the target at its starting value.
void TestVariableConversions::copyArrayRange_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QString>("expected");
    const QString ten = "int[] 0 1 2 3 4 5 6 7 8 9";
    addRow("last clamped", ten, 3u, 100u, "int[] 3 4 5 6 7 8 9");
    // Both ends clamp to index 9, so the result is the last element rather than nothing.
    addRow("both clamped", ten, 50u, 100u, "int[] 9");
    addRow("reversed", ten, 5u, 2u, "double 0");
    // A series stays a series: the new start is 1 + 3 * 2 = 7, the step stays 2, and indexes 3 to
    // 5 give a count of 3.
    addRow("series", "series 1 2 10", 3u, 5u, "series 7 2 3");
    addRow("scaled", "scaled 0.5 1 : 1 2 3", 1u, 1u, "scaled 0.5 1 : 2");
    addRow("empty source", "double[]", 0u, 0u, "double 0");
}

void TestVariableConversions::copyArrayRange()
{
    QFETCH(QString, src);
    QFETCH(uint, first);
    QFETCH(uint, last);
    QFETCH(QString, expected);
    Variable source = make(src);
    Release releaseSource(source);
    Variable v = make("double 0");
    // An arbitrary mark, checked at the end. A caller that wants dimensions to match the copied
    // range has to set them itself.
    v.dimensionSizes[0] = 77;
    v.copyArrayRange(&source, first, last);
    Release release(v);
    QCOMPARE(describe(v), expected);
    QCOMPARE(v.dimensionSizes[0], 77); // dimensions are not changed
}

// With k 1 the whole array is taken and the indexes do not matter; with k 2 the first index picks
// one row. The result has 2 - k + 1 dimensions. Refused calls leave the fresh variable as int 0.
void TestVariableConversions::copySubArray_data()
{
    QTest::addColumn<uint>("k");
    QTest::addColumn<uint>("row");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("dimensions");
    // Rows hold 4 elements, so row 1 starts at linear index 1 * 4 and covers 4 to 7.
    addRow("row 1", 2u, 1u, "double[] 4 5 6 7", 1);
    addRow("row 2", 2u, 2u, "double[] 8 9 10 11", 1);
    addRow("whole array", 1u, 0u, "double[] 0 1 2 3 4 5 6 7 8 9 10 11", 2);
    addRow("row past the end", 2u, 3u, "int 0", 1);
    addRow("k 0", 0u, 0u, "int 0", 1);
    addRow("k beyond dimensions", 3u, 0u, "int 0", 1);
}

// Runs each row twice, first into a fresh variable and then with source and target being the same
// object.
void TestVariableConversions::copySubArray()
{
    QFETCH(uint, k);
    QFETCH(uint, row);
    QFETCH(QString, expected);
    QFETCH(int, dimensions);
    const int sizes[2] = { 3, 4 };
    Variable src;
    src.initializeArray(VariableType(VariableType::DoubleArray), 2, sizes);
    Release releaseSrc(src);
    // Each element equals its own linear index, so the expected text shows directly which elements
    // were taken.
    for (unsigned i = 0; i < 12; ++i)
        src.set(i, double(i));
    const unsigned indexes[2] = { row, 0 };
    Variable v;
    v.copySubArray(&src, k, indexes);
    Release release(v);
    QCOMPARE(describe(v), expected);
    QCOMPARE(v.dimensionCount, dimensions);
    if (expected.startsWith("double[]"))
        QCOMPARE(v.dimensionSizes[dimensions - 1], 4);

    // the interpreter passes the same variable as this and src
    Variable self = src;
    // self shares the storage of src, so it is marked as a borrower; src and its guard remain the
    // owner.
    self.reference = true;
    self.copySubArray(&self, k, indexes);
    if (expected.startsWith("double[]")) {
        QCOMPARE(describe(self), expected);
        QVERIFY(!self.reference);
        // Freed only on success, when self has storage of its own. After a refusal there is
        // nothing of its own to free.
        self.deleteArray();
    }
}

// What a refused copySubArray() does to the target depends on the reference flag: an owner loses
// its pointer, a borrower keeps it.
void TestVariableConversions::copySubArrayRefusalsDropTheStoragePointer()
{
    Variable src = make("double[] 1 2");
    Release releaseSrc(src);
    const unsigned indexes[1] = { 0 };

    Variable holder = make("int[] 5");
    Variable kept = holder; // keeps the storage that the refusal drops from holder
    QTest::ignoreMessage(QtDebugMsg, "copySubArray: dimension out of bounds");
    // The source has one dimension, so 7 is out of bounds.
    holder.copySubArray(&src, 7, indexes);
    QVERIFY(holder.value.intArray == nullptr);
    // holder no longer points at its array, so this second copy of the pointer is the only way
    // left to free it.
    kept.deleteArray();

    Variable strings = make("strings a");
    Release releaseStrings(strings);
    Variable borrowed = strings;
    borrowed.reference = true;
    QTest::ignoreMessage(QtDebugMsg, "copySubArray: passed a non-numeric array");
    borrowed.copySubArray(&strings, 1, indexes);
    QCOMPARE(borrowed.value.stringArray, strings.value.stringArray); // a reference keeps it
}

// Numeric elements arrive as a double whatever the array kind, while bool and string elements keep
// their kind. A source that is not an array leaves the target at 0.5.
void TestVariableConversions::copyArrayElement_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("expected");
    addRow("int array", "int[] 5 6", 1u, "double 6");
    // Computed from start and step: 1 + 2 * 2 = 5.
    addRow("series", "series 1 2 5", 2u, "double 5");
    addRow("scaled", "scaled 0.5 1 : 4", 0u, "double 3");
    addRow("bool array", "bool[] 0 1", 1u, "bool 1");
    // Characters are read as signed bytes, so 233 becomes 233 - 256 = -23; ASCII characters stay
    // positive.
    addRow("Latin-1 233", QString::fromLatin1("string a\xe9"), 1u, "double -23");
    addRow("ASCII", "string ab", 0u, "double 97");
    addRow("strings", "strings x y", 1u, "string y");
    addRow("scalar source", "int 5", 0u, "double 0.5");
}

void TestVariableConversions::copyArrayElement()
{
    QFETCH(QString, src);
    QFETCH(uint, index);
    QFETCH(QString, expected);
    Variable source = make(src);
    Release releaseSource(source);
    Variable v = make("double 0.5");
    // The guard for v comes after this call because v may have become a string by then.
    v.copyArrayElement(source, index);
    Release release(v);
    QCOMPARE(describe(v), expected);
}

// Elements are written from first to last inclusive, stopping when the source runs out. The target
// keeps its kind and length.
void TestVariableConversions::replaceRangeWithArray_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("expected");
    addRow("shorter source of another kind", "double[] 0 0 0 0 0 0 0 0 0 0", 0u, 9u,
        "int[] 1 2 3 4", "double[] 1 2 3 4 0 0 0 0 0 0");
    // Two slots are open, so 3.5 is not used; 1.5 rounds to 2 and 2.5 to 3.
    addRow("rounded through set", "int[] 0 0 0 0", 1u, 2u, "double[] 1.5 2.5 3.5", "int[] 0 2 3 0");
    addRow("same kind, last clamped", "short[] 0 0 0", 0u, 100u, "short[] 7 8", "short[] 7 8 0");
    // Real values are carried over, not samples: 3 and 4 divided by the target's scale 0.5 are
    // stored as 6 and 8.
    addRow("scaled into scaled", "scaled 0.5 0 : 0 0", 0u, 1u, "scaled 1 0 : 3 4",
        "scaled 0.5 0 : 6 8");
    // The target stays a series and ends with start 1 and step 2, which reproduces 1 3 5 7.
    addRow("series written through set", "series 0 0 4", 0u, 3u, "int[] 1 3 5 7", "series 1 2 4");
    // First is pulled back from 5 to 2, which is still beyond last, so nothing is written.
    addRow("reversed after clamping", "int[] 1 2 3", 5u, 0u, "int[] 9", "int[] 1 2 3");
    addRow("reversed", "int[] 1 2 3", 2u, 1u, "int[] 9", "int[] 1 2 3");
    addRow("empty source", "int[] 1 2 3", 0u, 2u, "int[]", "int[] 1 2 3");
    addRow("empty target", "int[]", 0u, 2u, "int[] 4", "int[]");
}

void TestVariableConversions::replaceRangeWithArray()
{
    QFETCH(QString, target);
    QFETCH(uint, first);
    QFETCH(uint, last);
    QFETCH(QString, src);
    QFETCH(QString, expected);
    Variable v = make(target);
    Release release(v);
    Variable source = make(src);
    Release releaseSource(source);
    v.replaceRangeWithArray(first, last, source);
    QCOMPARE(describe(v), expected);
}

// The target takes the length of the input and keeps its kind. For pairs of kinds with no element
// copy only the length changes.
void TestVariableConversions::copyFromArray_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("expected");
    addRow("double to short", "short[]", "double", "2.5 40000.4 -2.5", "short[] 3 -25536 -2");
    addRow("float to int", "int[]", "float", "2.5 -2.625", "int[] 3 -3");
    addRow("int to short", "short[]", "int", "40000", "short[] -25536");
    addRow("int to float", "float[]", "int", "16777217", "float[] 16777216");
    addRow("short to double", "double[]", "short", "-5", "double[] -5");
    addRow("double to float", "float[]", "double", "1e300", "float[] inf");
    addRow("bool to bool", "bool[]", "bool", "1 0 1", "bool[] 1 0 1");
    // The old element 7 survives and the added one is 0; the input values are ignored.
    addRow("bool to int resizes only", "int[] 7", "bool", "1 1", "int[] 7 0");
    addRow("short to bool resizes only", "bool[] 1", "short", "5 5", "bool[] 1 0");
    // The old scale and offset are replaced by 1 and 0, and the inputs are rounded into samples:
    // 2.5 gives 3.
    addRow("double to scaled", "scaled 0.5 3 : 9", "double", "2.5 -1", "scaled 1 0 : 3 -1");
    // Only the count changes, from 1 to 3; start and step stay.
    addRow("int to series resizes only", "series 1 2 1", "int", "1 2 3", "series 1 2 3");
}

void TestVariableConversions::copyFromArray()
{
    QFETCH(QString, target);
    QFETCH(QString, from);
    QFETCH(QString, values);
    QFETCH(QString, expected);
    Variable v = make(target);
    Release release(v);
    const QList<double> input = numbers(values);
    if (from == "bool")
        fillFrom<bool>(v, input);
    else if (from == "short")
        fillFrom<qint16>(v, input);
    else if (from == "int")
        fillFrom<qint32>(v, input);
    else if (from == "float")
        fillFrom<float>(v, input);
    else
        fillFrom<double>(v, input);
    QCOMPARE(describe(v), expected);
}

// At most n elements are written, and no more than the variable holds. Slots left alone show the
// 99 from copyOut().
void TestVariableConversions::copyToArray_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("to");
    QTest::addColumn<uint>("n");
    QTest::addColumn<QString>("expected");
    addRow("short to int", "short[] -5 7", "int", 2u, "-5 7");
    addRow("int to short", "int[] 40000", "short", 1u, "-25536");
    addRow("int to float", "int[] 16777217", "float", 1u, "16777216");
    addRow("float to short", "float[] 2.5", "short", 1u, "3");
    addRow("double to float", "double[] -2.5 1e300", "float", 2u, "-2.5 inf");
    addRow("double to int rounded", "double[] -2.6 nan", "int", 2u, "-3 0");
    addRow("fewer than asked", "double[] 1", "double", 3u, "1 99 99");
    addRow("fewer than held", "double[] 1 2 3", "double", 2u, "1 2");
    addRow("bool to bool", "bool[] 1 0", "bool", 2u, "1 0");
    addRow("bool to double copies nothing", "bool[] 1 0", "double", 2u, "99 99");
    // The source is 0, so a copied element would print 0. The 1 is the untouched fill.
    addRow("int to bool copies nothing", "int[] 0", "bool", 1u, "1");
    addRow("series to int", "series 1 0.5 3", "int", 3u, "1 2 2");
    addRow("scaled to short", "scaled 0.5 1 : 3", "short", 1u, "3");
}

// Picks the element type from the row; a word not listed is taken as double.
void TestVariableConversions::copyToArray()
{
    QFETCH(QString, src);
    QFETCH(QString, to);
    QFETCH(uint, n);
    QFETCH(QString, expected);
    Variable v = make(src);
    Release release(v);
    QString out;
    if (to == "bool")
        out = copyOut<bool>(v, n);
    else if (to == "short")
        out = copyOut<qint16>(v, n);
    else if (to == "int")
        out = copyOut<qint32>(v, n);
    else if (to == "float")
        out = copyOut<float>(v, n);
    else
        out = copyOut<double>(v, n);
    QCOMPARE(out, expected);
}

QTEST_GUILESS_MAIN(TestVariableConversions)
#include "tst_variableconversions.moc"
