// The graph document's moves of data between program arrays and columns.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Builds a double array from the values given. The tests either hand the result over to the
// document, which leaves it empty, or free it with deleteArray().
Variable doubles(const std::vector<double> &values)
{
    Variable v(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.set(unsigned(i), values[i]);
    return v;
}

// Copies the values out, so a later change to the variable does not alter the result. A null
// pointer gives an empty vector, just as an empty variable does.
std::vector<double> valuesOf(const Variable *v)
{
    std::vector<double> out;
    for (unsigned i = 0; v && i < v->size(); ++i)
        out.push_back(v->at(i));
    return out;
}

// Two traces sharing one X column: regular 0 ... 10 or the irregular one given.
std::unique_ptr<GraphDocumentAnalyzer> sharedDocument(const std::vector<double> &x = {})
{
    auto document = std::make_unique<GraphDocumentAnalyzer>(fourCharCode("vplx"));
    XColumn *column = nullptr;
    if (x.empty()) {
        // Start 0, step 1 and 11 points, so point i lies at x = i.
        column = new XColumn(0.0, 1.0, 11);
    } else {
        Variable values = doubles(x);
        column = new XColumn(new Variable(values));
    }
    column->setTitle(QStringLiteral("Time"));
    column->setUnits(SIUnits());
    document->appendXColumn(column);
    // Both Y columns take their length from the X column, so each point has an x value.
    const unsigned n = column->dataArray->size();
    for (int t = 1; t <= 2; ++t) {
        Variable values(VariableType(VariableType::DoubleArray), n);
        for (unsigned i = 0; i < n; ++i)
            values.set(i, double(t * 100 + int(i)));
        auto *y = new Column(new Variable(values));
        y->setTitle(QStringLiteral("Current"));
        document->appendColumn(y);
        auto *trace = new Trace(t, column, y);
        trace->groupNumber = 1;
        document->traces.append(trace);
    }
    // The groups are built from the trace group numbers, so this has to follow the loop that sets
    // them.
    document->createGroupsFromTraceGroupNumbers();
    return document;
}

} // namespace

// Each test builds a fresh document with sharedDocument() and checks three things where they
// matter: the values, who owns the storage afterwards, and the change count. Traces are numbered
// from 1 in the calls but from 0 in the traces list, so trace 1 is traces[0].
class DocumentAnalyzerTest : public QObject
{
    Q_OBJECT

private slots:
    void retrievalSharesStorage();
    void assignXDataOnASharedColumn();
    void assignXRangeOnASharedColumn();
    void errorBarsMadeOnFirstAssignment();
    void noDestinationDoesNothing();
    void rangeBounds_data();
    void rangeBounds();
    void shortValueChangesTheFirstPointsInRange();
    void rangeBeyondRegularData();
    void everyStoreCountsOneChange();
    void borrowedValueIsCopied_data();
    void borrowedValueIsCopied();
};

void DocumentAnalyzerTest::retrievalSharesStorage()
{
    auto document = sharedDocument();
    Variable v;
    document->retrieveYData(2, v);
    // The flag marks the value as borrowed: its bits are those of the column itself, so it must
    // not be freed here.
    QVERIFY(v.reference);
    QCOMPARE(v.value.bits, document->traces[1]->yColumn->dataArray->value.bits);
    Variable missing;
    // There is no trace 3, and the variable stays empty.
    document->retrieveYData(3, missing);
    QCOMPARE(missing.size(), 0u);
    // Trace 1 exists this time, but nothing is found for 3 and the variable again stays empty.
    document->retrieveEData(1, 3, missing);
    QCOMPARE(missing.size(), 0u);
}

void DocumentAnalyzerTest::assignXDataOnASharedColumn()
{
    auto document = sharedDocument();
    XColumn *shared = document->xColumns.first();
    Variable x = doubles({ 5, 6, 7 });
    // Replacing the X data of trace 1 must not touch trace 2, which uses the same column. Trace 1
    // gets a column of its own, and the shared one keeps its 11 points.
    document->assignXData(1, x);
    QCOMPARE(x.size(), 0u); // taken over
    QCOMPARE(document->traces[1]->xColumn, shared);
    QCOMPARE(shared->dataArray->size(), 11u);
    XColumn *own = document->traces[0]->xColumn;
    QVERIFY(own != shared);
    // The new column takes over the title of the column it replaces.
    QCOMPARE(own->getTitle(), QStringLiteral("Time"));
    QCOMPARE(valuesOf(own->dataArray), (std::vector<double> { 5, 6, 7 }));
    QCOMPARE(document->xColumns.size(), 2);
    // The new X column is entered in both lists, xColumns and columns, and comes last in the
    // second.
    QCOMPARE(document->columns.last(), static_cast<Column *>(own));
}

void DocumentAnalyzerTest::assignXRangeOnASharedColumn()
{
    auto document = sharedDocument();
    XColumn *shared = document->xColumns.first();
    Variable v = doubles({ -1, -2 });
    // With x = i the range 2 ... 3 covers points 2 and 3, which receive -1 and -2.
    document->assignXRange(1, 2.0, 3.0, v);
    // A range assignment copies out of the value and leaves it with the caller, unlike
    // assignXData(), which takes the array over.
    v.deleteArray();
    QCOMPARE(valuesOf(shared->dataArray).at(2), 2.0);
    const std::vector<double> own = valuesOf(document->traces[0]->xColumn->dataArray);
    QCOMPARE(int(own.size()), 11); // the whole column, not only the range
    QCOMPARE(own.at(1), 1.0);
    QCOMPARE(own.at(2), -1.0);
    QCOMPARE(own.at(3), -2.0);
    QCOMPARE(own.at(4), 4.0);
    QCOMPARE(document->traces[0]->xColumn->getTitle(), QStringLiteral("Time"));
}

void DocumentAnalyzerTest::errorBarsMadeOnFirstAssignment()
{
    auto document = sharedDocument();
    Variable e = doubles({ 1, 2 });
    const int columns = int(document->columns.size());
    // The trace has no error column yet, so one is made, titled like the Y column and added to the
    // document.
    document->assignErrorBarData(1, e);
    Column *error = document->traces[0]->positiveErrorColumn;
    QVERIFY(error);
    QCOMPARE(error->getTitle(), QStringLiteral("Current"));
    QCOMPARE(int(document->columns.size()), columns + 1);
    Variable again = doubles({ 3 });
    document->assignErrorBarData(1, again);
    // The second assignment reuses the same column, although its length drops from 2 to 1.
    QCOMPARE(document->traces[0]->positiveErrorColumn, error);
    QCOMPARE(valuesOf(error->dataArray), (std::vector<double> { 3 }));
}

void DocumentAnalyzerTest::noDestinationDoesNothing()
{
    // Each call below names a destination that does not exist. A call that finds none must neither
    // take the value over nor count a change, which is why one variable can serve all five.
    auto document = sharedDocument();
    const int changes = document->changeCount();
    const int columns = int(document->columns.size());
    Variable v = doubles({ 1, 2 });
    document->assignColumn(0, v);
    document->assignXColumn(-3, v);
    document->assignYData(9, v);
    // The trace exists here; it is the second number that leads nowhere.
    document->assignEData(1, 7, v);
    document->assignXRange(9, 0, 1, v);
    QCOMPARE(v.size(), 2u); // still the caller's
    v.deleteArray();
    QCOMPARE(int(document->columns.size()), columns);
    QCOMPARE(document->changeCount(), changes);
}

void DocumentAnalyzerTest::rangeBounds_data()
{
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("x2");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<std::vector<double>>("expected");
    // Both ends belong to the range: x = 2, 3 and 4 give 102, 103 and 104, and exchanging the ends
    // makes no difference.
    QTest::newRow("regular") << 2.0 << 4.0 << true << std::vector<double> { 102, 103, 104 };
    QTest::newRow("regular, reversed") << 4.0 << 2.0 << true << std::vector<double> { 102, 103, 104 };
    // The irregular x values are squares, so 1 ... 5 contains x = 1 and x = 4, which are points 1
    // and 2.
    QTest::newRow("irregular") << 1.0 << 5.0 << false << std::vector<double> { 101, 102 };
    QTest::newRow("irregular, reversed") << 5.0 << 1.0 << false << std::vector<double> { 101, 102 };
    // No square lies between 4 and 9, so the result is empty rather than the nearest point.
    QTest::newRow("irregular, nothing inside") << 6.0 << 7.0 << false << std::vector<double> {};
}

void DocumentAnalyzerTest::rangeBounds()
{
    QFETCH(double, x1);
    QFETCH(double, x2);
    QFETCH(bool, regular);
    QFETCH(std::vector<double>, expected);
    auto document = regular ? sharedDocument() : sharedDocument({ 0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100 });
    Variable result;
    document->retrieveYRange(1, x1, x2, result);
    QCOMPARE(valuesOf(&result), expected);
    // The result has storage of its own, which the test frees; in the last row it arrives here
    // empty.
    result.deleteArray();
}

void DocumentAnalyzerTest::shortValueChangesTheFirstPointsInRange()
{
    auto document = sharedDocument({ 0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100 });
    Variable v = doubles({ -1, -2 });
    document->assignYRange(1, 2.0, 50.0, v); // points 2 ... 7 lie in range
    v.deleteArray();
    const std::vector<double> y = valuesOf(document->traces[0]->yColumn->dataArray);
    QCOMPARE(y.at(1), 101.0);
    QCOMPARE(y.at(2), -1.0);
    QCOMPARE(y.at(3), -2.0);
    // Point 4 lies in the range, but the two values are used up by then, so it keeps 104. Point 1,
    // with x = 1, lies below the range.
    QCOMPARE(y.at(4), 104.0);
}

void DocumentAnalyzerTest::rangeBeyondRegularData()
{
    auto document = sharedDocument();
    Variable result;
    // The data end at x = 10. Limiting both ends to the nearest point would wrongly return point
    // 10 here, and point 0 for the range below the data.
    document->retrieveYRange(1, 100.0, 200.0, result);
    QCOMPARE(result.size(), 0u);
    document->retrieveYRange(1, -20.0, -10.0, result);
    QCOMPARE(result.size(), 0u);
    Variable v = doubles({ -1 });
    document->assignYRange(1, 100.0, 200.0, v);
    v.deleteArray();
    // The last point would have become -1 if the range had been moved onto the data.
    QCOMPARE(valuesOf(document->traces[0]->yColumn->dataArray).back(), 110.0);
    // A range reaching into the data keeps the nearest-point rule.
    document->retrieveYRange(1, 9.0, 200.0, result);
    QCOMPARE(valuesOf(&result), (std::vector<double> { 109, 110 }));
    result.deleteArray();
}

void DocumentAnalyzerTest::everyStoreCountsOneChange()
{
    auto document = sharedDocument();
    int changes = document->changeCount();
    // Runs one store with a fresh value and expects the count to have grown by exactly one since
    // the previous store. A failed comparison leaves only this lambda, so the stores after it
    // still run.
    auto store = [&](auto operation) {
        Variable v = doubles({ 1, 2, 3 });
        operation(v);
        // Whether the store took the array over or only copied from it, the variable can be freed
        // here.
        v.deleteArray();
        QCOMPARE(document->changeCount(), ++changes);
    };
    store([&](Variable &v) { document->assignYData(1, v); });
    // A trace number of -1 is accepted and counts as a store.
    store([&](Variable &v) { document->assignXData(-1, v); });
    store([&](Variable &v) { document->assignEData(1, 2, v); });
    store([&](Variable &v) { document->assignErrorBarData(2, v); });
    store([&](Variable &v) { document->assignColumn(2, v); });
    store([&](Variable &v) { document->assignColumn(9, v); });
    store([&](Variable &v) { document->assignXColumn(1, v); });
    store([&](Variable &v) { document->assignYRange(1, 0.0, 1.0, v); });
    QCOMPARE(document->longestColumnLength, 3);
}

// A value borrowed from a column (as a program's read gives it) is copied: into the
// destination's own storage when kind and length fit, else into storage of its own. The
// source keeps its storage; a column that adopted it would be freed twice.
void DocumentAnalyzerTest::borrowedValueIsCopied_data()
{
    QTest::addColumn<int>("source"); // trace whose Y data is borrowed; 0: a float array
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("length"); // of the destination before the assignment
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("same kind and length") << 1 << 2 << 11 << true;
    // Source and destination are the same array, so the values have to survive being copied onto
    // themselves.
    QTest::newRow("own storage") << 2 << 2 << 11 << true;
    // The destination is cut to 4 points first, so the 11 borrowed values do not fit into its
    // storage.
    QTest::newRow("other length") << 1 << 2 << 4 << false;
    // The length fits but floats cannot go into a double array; the column takes new storage and
    // changes its type.
    QTest::newRow("other kind") << 0 << 2 << 11 << false;
}

void DocumentAnalyzerTest::borrowedValueIsCopied()
{
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(int, length);
    QFETCH(bool, inPlace);
    auto document = sharedDocument();
    Column *target = document->traces[destination - 1]->yColumn;
    if (length != 11)
        target->dataArray->resize(unsigned(length));
    // Read after the resize, which may itself have moved the data.
    const quint64 targetStorage = target->dataArray->value.bits;
    Variable floats(VariableType(VariableType::FloatArray), 11);
    for (unsigned i = 0; i < 11; ++i)
        floats.set(i, double(i) + 0.5);
    Variable value;
    if (source == 0) {
        value = floats;
        // Marks the value as borrowed, so the assignment has to copy while floats keeps the array.
        value.reference = true;
    } else {
        document->retrieveYData(source, value);
    }
    // The address and the values must be noted now, because the assignment leaves the variable
    // empty.
    const quint64 sourceStorage = value.value.bits;
    const std::vector<double> expected = valuesOf(&value);
    const int changes = document->changeCount();

    QVERIFY(document->assignYData(destination, value));
    QCOMPARE(value.size(), 0u);
    QCOMPARE(valuesOf(target->dataArray), expected);
    QCOMPARE(target->dataArray->type.code, source == 0 ? qint32(VariableType::FloatArray)
                                                       : qint32(VariableType::DoubleArray));
    QVERIFY(!target->dataArray->reference);
    QCOMPARE(target->dataArray->value.bits == targetStorage, inPlace);
    // In the row where the trace is assigned to itself both addresses are the same by design.
    if (source != destination)
        QVERIFY(target->dataArray->value.bits != sourceStorage);
    QCOMPARE(document->changeCount(), changes + 1);
    if (source == 0)
        QCOMPARE(valuesOf(&floats), expected);
    else
        QCOMPARE(valuesOf(document->traces[source - 1]->yColumn->dataArray), expected);
    // The array is still the test's own; a column that had adopted it would be left with freed
    // storage.
    floats.deleteArray();
}

QTEST_MAIN(DocumentAnalyzerTest)
#include "tst_documentanalyzer.moc"
