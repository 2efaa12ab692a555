// The structure of a graph as programs read it: the columns of each trace, groups, counts of
// traces, columns and points.

#include "GraphProgramFixture.h"
#include "ProgramStops.h"

#include <QtTest>

namespace {

// Checks how programs read and change the layout of a graph: which column each trace plots, which
// group it belongs to, and how many of each there are. The read-only queries and the bad-input
// rows share fixtureDocument, whose traces differ in group, length, visibility and error bars so
// that the answers can be told apart. The other tests build simpler documents and compare the
// program's answers with the document's own lists. Traces, columns, groups and episodes count from
// 1 in a program but from 0 in the lists, so trace 3 is traces.at(2). Several tests end with a
// forced redraw, which makes the view walk the columns and panels just changed.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

GraphView *view(GraphWindow *window) { return GraphProgramRunner::viewOf(window); }

// Groups of 2 and 1 traces on one X column; the last trace also has error bars from the
// first trace's Y column, and a longer Y column of its own.
GraphDocumentAnalyzer *fixtureDocument()
{
    // Column 1 is the shared X; columns 2, 3 and 4 are the Y columns of traces 1, 2 and 3. Traces
    // 1 and 2 form group 1, and trace 3 is group 2.
    GraphDocumentAnalyzer *document = documentWithGroups({ 2, 1 });
    Trace *last = document->traces.last();
    // The column object is shared and not copied, so the count stays at 4 columns and the error
    // bars of trace 3 are reported as column 2.
    last->positiveErrorColumn = document->traces.first()->yColumn;
    last->yColumn->dataArray->resize(25);
    // Resizing the array directly bypasses the document, so the longest length is set by hand to
    // match; it has to agree with the 25 points expected of NPoints.
    document->longestColumnLength = 25;
    document->traces.at(1)->hidden = true;
    return document;
}

} // namespace

// Queries and bad input run as data rows on a fresh window each; the swap, delete and column tests
// check ownership and counts step by step.
class GraphStructureTest : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void badInput_data();
    void badInput();
    void swapExchangesTheStorage();
    void swapRefusals_data();
    void swapRefusals();
    void borrowedArraysAreCopiedIn();
    void deletingTraces();
    void columnsAndGroupsOfTraces();
};

void GraphStructureTest::queries_data()
{
    QTest::addColumn<QString>("program"); // %1 window; the answer into a (shown for booleans)
    QTest::addColumn<double>("a");
    QTest::newRow("traces") << "a = NTraces(%1);" << 3.0;
    QTest::newRow("columns") << "a = NColumns(%1);" << 4.0;
    QTest::newRow("x columns") << "a = NXColumns(%1);" << 1.0;
    QTest::newRow("points") << "a = NPoints(%1);" << 25.0;
    QTest::newRow("y points") << "a = YNPoints(%1, 3);" << 25.0;
    QTest::newRow("delta x") << "a = DeltaX(%1);" << 1.0;
    QTest::newRow("shown") << "shown = TraceIsShown(%1, 1);" << 1.0;
    QTest::newRow("hidden") << "shown = TraceIsShown(%1, 2);" << 0.0;
    QTest::newRow("group") << "GetGroup(%1, 3, a);" << 2.0;
    // Group 1 holds traces 1 and 2, and the last of them is the one in front.
    QTest::newRow("front of group") << "GetFrontOfGroup(%1, 1, a);" << 2.0;
    QTest::newRow("episode trace") << "GetTraceFromGroupAndEpisode(%1, 1, 2, a);" << 2.0;
    QTest::newRow("episode number") << "a = TraceNumberFromGroupAndEpisode(%1, 2, 1);" << 3.0;
    QTest::newRow("episode alias") << "a = TraceNumberFromEpisode(%1, 1, 1);" << 1.0;
    QTest::newRow("x column") << "GetXColumn(%1, 2, a);" << 1.0;
    QTest::newRow("y column") << "GetYColumn(%1, 3, a);" << 4.0;
    // Trace 0 stands for the front trace, here trace 3, whose Y is column 4.
    QTest::newRow("y column of the front trace") << "GetYColumn(%1, 0, a);" << 4.0;
    // 0 is the answer for a trace without error bars, as columns start at 1.
    QTest::newRow("no error bars") << "GetErrorBarColumn(%1, 1, a);" << 0.0;
    QTest::newRow("error bars") << "GetErrColumn(%1, 3, a);" << 2.0;
    // The three answers are packed into one number: X column 1, Y column 4 and error column 2 give
    // 100 + 40 + 2 = 142.
    QTest::newRow("all three") << "GetTraceColumns(%1, 3, x, y, e); a = x * 100 + y * 10 + e;" << 142.0;
}

void GraphStructureTest::queries()
{
    QFETCH(QString, program);
    QFETCH(double, a);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(fixtureDocument());
    runner.run(program.arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    // Globals outlive a run: a boolean answer gets a name of its own.
    QCOMPARE(runner.global(program.contains(QStringLiteral("IsShown")) ? "shown" : "a"), a);
}

// The line is what the program prints about the request, the report is the error that stops it.
// The same bad number can be named in different ways, by trace, group or episode, depending on the
// command.
void GraphStructureTest::badInput_data()
{
    QTest::addColumn<QString>("program"); // %1 window
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("report");
    QTest::newRow("y points of trace 0") << "a = YNPoints(%1, 0);" << "Requested window number : %1, trace number : 0"
                                         << "Trace not found";
    QTest::newRow("y points past") << "a = YNPoints(%1, 4);" << "Requested window number : %1, trace number : 4"
                                   << "Trace not found";
    // Group 2 exists but has one trace, so only the episode is missing and the report names all
    // three numbers; with the missing group 7 in the next row, the group alone is named.
    QTest::newRow("episode") << "GetTraceFromGroupAndEpisode(%1, 2, 2, a);"
                             << "Requested window number : %1, group number : 2, episode number : 2" << "Trace not found";
    QTest::newRow("group of the episode") << "a = TraceNumberFromGroupAndEpisode(%1, 7, 1);" << "Requested group number : 7"
                                          << "Group not found";
    QTest::newRow("front of a missing group") << "GetFrontOfGroup(%1, 3, a);" << "Requested group number : 3"
                                              << "Group not found";
    QTest::newRow("trace") << "GetTraceColumns(%1, 5, x, y, e);" << "Requested trace number : 5" << "Trace not found";
    QTest::newRow("y column") << "SetYColumn(%1, 1, 9);" << "Requested window number : %1, trace number : 1" << "Data not found";
    // Trace 0 asks for a new trace, but column 0 does not exist. The trace count checked
    // afterwards shows that no half-made trace stays behind.
    QTest::newRow("x column") << "SetXColumn(%1, 0, 0);" << "Requested window number : %1, trace number : 0" << "Data not found";
    // The error column 0 is valid and means none; Y column 7 of 4 is what stops the call.
    QTest::newRow("trace columns") << "SetTraceColumns(%1, 2, 1, 7, 0);" << "Requested window number : %1, trace number : 2"
                                   << "Data not found";
    QTest::newRow("error bars") << "SetErrColumn(%1, 1, -1);" << "Requested window number : %1, trace number : 1"
                                << "Data not found";
    QTest::newRow("group 0") << "SetGroup(%1, 1, 0);" << "Requested group number : 0" << "Group not found";
}

void GraphStructureTest::badInput()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(QString, report);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(fixtureDocument());
    checkProgramStops(runner, window, program, line, report);
    // A refused command must leave the document as it was: still three traces and one X column.
    QCOMPARE(window->document->traces.size(), 3);
    QCOMPARE(window->document->xColumns.size(), 1);
}

void GraphStructureTest::swapExchangesTheStorage()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }, 1000));
    Column *column = window->document->traces.first()->yColumn;
    // The address of the trace's storage is noted before the swap. Finding it in the program's
    // array afterwards proves that the two changed places without the points being copied.
    const double *storage = column->dataArray->doubleData();
    // Trace 1 receives the array of 10 and trace 2 the array of 3, so their point counts become 10
    // and 3. NPoints stays at 1000 or more because the shared X column is untouched.
    runner.run(QStringLiteral("double a[10]; double e[3]; SwapYDataWithArray(%1, 1, a); n = NPoints(%1); y = YNPoints(%1, 1); "
                              "SwapEDataWithArray(%1, 1, 2, e); y2 = YNPoints(%1, 2);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("y"), 10.0);
    QVERIFY(runner.global("n") >= 1000.0);
    QCOMPARE(runner.global("y2"), 3.0);
    const Variable *a = runner.globalVariable("a");
    QVERIFY(a);
    QCOMPARE(a->size(), 1000u);
    QCOMPARE(a->doubleData(), storage);
    // The last of the 1000 original values, 100 + 999 = 1099, is now in the program's array.
    QCOMPARE(a->at(999), 100.0 + 999);
    // The column has to own what it received; marked as a reference, it would depend on storage
    // held elsewhere.
    QVERIFY(!column->dataArray->reference);
    // Draws traces of 10 and 3 points against an X column of 1000, so drawing has to cope with
    // columns of unequal length.
    view(window)->fullRedraw();
    view(window)->repaint();
}

// Rows with an empty line stop with the error alone; the others first print the numbers that were
// asked for. The arrays are declared inside the program, so only the one named fault can stop it.
void GraphStructureTest::swapRefusals_data()
{
    QTest::addColumn<QString>("program"); // %1 window
    QTest::addColumn<QString>("line"); // empty: no number line
    QTest::addColumn<QString>("report");
    QTest::newRow("string array") << "string s[3]; SwapYDataWithArray(%1, 1, s);" << "" << "Numeric array variable expected";
    QTest::newRow("not an array") << "double d; SwapColumnWithArray(%1, 1, d);" << "" << "Array variable expected";
    QTest::newRow("column past") << "double a[2]; SwapColumnWithArray(%1, 9, a);" << "" << "Trace not found";
    QTest::newRow("x column past") << "double a[2]; SwapXColumnWithArray(%1, 2, a);" << "" << "Trace not found";
    QTest::newRow("trace 0") << "double a[2]; SwapXDataWithArray(%1, 0, a);"
                             << "Requested window number : %1, trace number : 0" << "Trace not found";
    QTest::newRow("episode") << "double a[2]; SwapEDataWithArray(%1, 1, 5, a);"
                             << "Requested window number : %1, group number : 1, episode number : 5" << "Episode not found";
}

void GraphStructureTest::swapRefusals()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(QString, report);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    checkProgramStops(runner, window, program, line, report);
    // Checks both directions: the request line must appear when the row expects one and must be
    // absent when it does not.
    QCOMPARE(runner.output.contains(QStringLiteral("Requested")), !line.isEmpty());
    // Both columns keep the fixture's 11 points, so a refused swap has not exchanged anything.
    QCOMPARE(window->document->traces.first()->yColumn->dataArray->size(), 11u);
    QCOMPARE(window->document->xColumns.first()->dataArray->size(), 11u);
}

void GraphStructureTest::borrowedArraysAreCopiedIn()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // The first run only declares the array. Globals outlive a run, so the second run finds the
    // variable after it has been altered below.
    runner.run(QStringLiteral("double a[1];"));
    // a borrows the storage of another holder, as a by-reference value does.
    Variable owner = doubleArray({ 7, 8, 9 });
    auto *a = const_cast<Variable *>(runner.globalVariable("a"));
    QVERIFY(a);
    // The variable's own one-element array is released before the assignment replaces it;
    // afterwards its address would be lost.
    a->deleteArray();
    *a = owner;
    // Marks the storage as belonging to owner, so the command must not hand it over to the column.
    a->reference = true;
    runner.run(QStringLiteral("SwapYDataWithArray(%1, 1, a);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    const Variable *data = window->document->traces.first()->yColumn->dataArray;
    QVERIFY(!data->reference);
    // The values must match but the address must differ: the column has a copy of its own, and
    // owner can release its array at the end without touching the graph.
    QVERIFY(data->doubleData() != owner.doubleData());
    QCOMPARE(valuesOf(data), (std::vector<double> { 7, 8, 9 }));
    owner.deleteArray();
}

void GraphStructureTest::deletingTraces()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2, 1, 1 }));
    GraphDocument *document = window->document;
    const QString w = number(window);
    Column *firstY = document->traces.first()->yColumn;
    // Without the extra arguments only the trace goes. Four traces become three, while all five
    // columns stay, including the Y column that nothing plots now.
    runner.run(QStringLiteral("DeleteTrace(%1, 1);").arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(document->traces.size(), 3);
    QCOMPARE(document->columns.size(), 5);
    QVERIFY(document->columns.contains(firstY));

    // The X column is every trace's: it stays; the Y column goes.
    runner.run(QStringLiteral("DeleteTrace(%1, 1, true, true); DeleteEpisode(%1, 3, 1, false, true);").arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(document->traces.size(), 1);
    QCOMPARE(document->columns.size(), 3);
    QCOMPARE(document->xColumns.size(), 1);
    // A group without traces disappears together with its panel, but the remaining group keeps its
    // number 2, as the next request shows.
    QVERIFY(!document->groups.contains(1));
    QVERIFY(!document->groups.contains(3));
    QVERIFY(!view(window)->getGroupViewByGroupNumber(1));
    view(window)->fullRedraw();
    view(window)->repaint();

    // Group 2 has a single trace, so episode 4 does not exist; the program stops and the last
    // trace stays.
    const QString out = runner.run(QStringLiteral("DeleteEpisode(%1, 2, 4); print(6 * 7);").arg(w));
    QVERIFY2(out.contains(QStringLiteral("Requested window number : %1, group number : 2, episode number : 4").arg(w)),
             qPrintable(out));
    QCOMPARE(runner.errorText(), QStringLiteral("Episode not found"));
    QCOMPARE(document->traces.size(), 1);
}

void GraphStructureTest::columnsAndGroupsOfTraces()
{
    GraphDocumentAnalyzer *document = documentWithGroups({ 1 });
    // A third column that no trace plots yet, added before the window opens. Column 1 is X and
    // column 2 is the Y of trace 1.
    document->appendColumn(new Column(new Variable(doubleArray(std::vector<double>(11, 4.0)))));
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(document);
    const QString w = number(window);

    // 0 asks for a new trace, against the first X column, in a group numbered like it.
    runner.run(QStringLiteral("SetYColumn(%1, 0, 3); n = NTraces(%1);").arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("n"), 2.0);
    // The pointer is kept through the steps below, so later checks follow this same trace while
    // its column and group change.
    Trace *second = document->traces.at(1);
    QCOMPARE(second->groupNumber, 2);
    QCOMPARE(second->xColumn, document->xColumns.first());
    QVERIFY(view(window)->getGroupViewByGroupNumber(2));

    // Column 3 becomes an X column; the trace that plots it as Y follows the new object.
    runner.run(QStringLiteral("SetXColumn(%1, 0, 3); n = NTraces(%1); x = NXColumns(%1);").arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("n"), 3.0);
    QCOMPARE(runner.global("x"), 2.0);
    Trace *third = document->traces.at(2);
    QCOMPARE(third->xColumn, document->xColumns.at(1));
    // The new trace uses one column for both X and Y. The cast brings the X column to the common
    // base type so that the two pointers can be compared.
    QCOMPARE(static_cast<Column *>(third->xColumn), third->yColumn);
    // Turning a column into an X column puts a new object in its place in the list. A trace still
    // pointing to the old one would be left with a column the document no longer holds.
    QCOMPARE(second->yColumn, document->columns.at(2));
    QCOMPARE(second->yColumn, third->yColumn);

    // The error column of trace 1 is first set to 3 and read back, then cleared by the final 0 of
    // SetTraceColumns, which sets X to column 1 and Y to column 2 in the same call.
    runner.run(QStringLiteral("SetErrorBarColumn(%1, 1, 3); GetErrColumn(%1, 1, before); SetTraceColumns(%1, 1, 1, 2, 0); "
                              "GetErrorBarColumn(%1, 1, after);")
                   .arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("before"), 3.0);
    QCOMPARE(runner.global("after"), 0.0);

    // The only trace of group 2 moves to group 5: group 2 and its panel go, group 5 comes.
    runner.run(QStringLiteral("SetGroup(%1, 2, 5);").arg(w));
    QCOMPARE(runner.errorText(), QString());
    QVERIFY(!document->groups.contains(2));
    QVERIFY(!view(window)->getGroupViewByGroupNumber(2));
    QVERIFY(document->groups.contains(5));
    QVERIFY(view(window)->getGroupViewByGroupNumber(5));
    QCOMPARE(second->groupNumber, 5);
    // Redrawing after the column and panel changes makes the view use the new objects, so a
    // pointer left over from before would show itself here.
    view(window)->fullRedraw();
    view(window)->repaint();
}

// The application is created and started before the test object, since the tests open real
// windows, and it is destroyed last.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphStructureTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphstructure.moc"
