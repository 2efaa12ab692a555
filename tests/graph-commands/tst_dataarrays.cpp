// Data-array and axis expressions: programs reading and writing graph windows as arrays.

#include "GraphProgramFixture.h"
#include "support/ReadmeExamples.h"

#include "graph-commands/AxisRecord.h"
#include "graph-view/GroupView.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Programs address a graph by its window number, and the manager is what assigns it, so the tests
// ask for the number at run time and splice it into the program text instead of assuming one.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// Trace numbers are one-based, as programs write them, while the document's list is zero-based:
// trace 2 is read from index 1. The trace must exist and have a Y column, since neither is checked
// here.
std::vector<double> columnValues(GraphDocumentAnalyzer *document, int trace)
{
    return valuesOf(document->traces.at(trace - 1)->yColumn->dataArray);
}

// The axis record of range 0 to 10, title "Time" and units "ms", as a program array holds it.
QByteArray timeAxisBytes()
{
    // The fields take 8 + 8 + 4 + 8 + 2 + 4 + 2 + 2 + 4 = 42 bytes, and six zeros bring the record
    // to 48, or six doubles. Text is stored as a big-endian byte count followed by UTF-16 units,
    // so "Time" has length 8, not 4. The decoder tests cut and patch this record by offset: the
    // title length sits at bytes 16 to 19 and the unit text starts at byte 34.
    return QByteArray::fromHex("0000000000000000" // minimum 0
                               "4024000000000000" // maximum 10
                               "00000008" "00540069006d0065" // "Time"
                               "006d" // prefix m
                               "00000002" "0073" // unit "s"
                               "0001" // power 1
                               "ffffffff" // no suffix
                               "000000000000"); // zeros to whole doubles
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. Each program test builds its own runner and windows, so tests share
// no state and can run singly. Because Q_OBJECT stands in a .cpp file, the moc output has to be
// included at the end of it.
class DataArraysTest : public QObject
{
    Q_OBJECT

private slots:
    void readSharesAndCopiesOnAssignment();
    void yDataCreatesTheNextTrace();
    void negativeTraceNumbers();
    void eDataAddsOneEpisode();
    void panelsMadeByAProgramAreTiled_data();
    void panelsMadeByAProgramAreTiled();
    void xDataOnAnEmptyDocument();
    void columnBeyondTheLastAppends();
    void rightHandSideReadsAnotherWindow();
    void flagsAfterEachForm_data();
    void flagsAfterEachForm();
    void rangeReadIsADoubleArray();
    void valueParameterLeavesTheColumnAlone();
    void badInput_data();
    void badInput();
    void valuesNoDestinationTakes();
    void xAxisRecordBytes();
    void axisAssignments();
    void axisDecoderRefusesMalformedRecords_data();
    void axisDecoderRefusesMalformedRecords();
    void malformedAxisRecordChangesNothing();
    void screenshotOfAFilledGraph();
    void readmeExampleRuns();
};

// Two writes probe sharing from both sides. a[0] = -5 comes after reading trace 2 and before
// assigning to trace 1, so it must show up in trace 1 only. a[1] = -7 comes after the assignment
// and must show up in neither.
void DataArraysTest::readSharesAndCopiesOnAssignment()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    runner.run(QStringLiteral("double a[1]; a = YData(%1, 2); a[0] = -5; YData(%1, 1) = a; a[1] = -7;")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const std::vector<double> second = columnValues(window->document, 2);
    QCOMPARE(second.at(0), 200.0); // the read did not let the program change the column
    const std::vector<double> first = columnValues(window->document, 1);
    QCOMPARE(first.at(0), -5.0);
    // Trace 2 held 200, 201 and so on, so 201 here shows that the rest of the array came across
    // and that the later -7 did not.
    QCOMPARE(first.at(1), 201.0); // changing a after the assignment leaves the column alone
}

// Trace number 0 and a number past the end, both used in YData(0, 100), are the special cases
// here: the data goes to one new trace directly after the last, not to a trace numbered 100.
void DataArraysTest::yDataCreatesTheNextTrace()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 5 }));
    // The program names window 0 instead of a real number, so the window has to be made the active
    // one before the run.
    gWindowManager->windowActivated(window);
    runner.run(QStringLiteral("double y[3]; y[0] = 1; y[1] = 2; y[2] = 3; YData(0, 100) = y;"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    GraphDocumentAnalyzer *document = window->document;
    QCOMPARE(document->traces.size(), 6);
    // The new trace is number 6, yet its group is number 7. Trace and group numbers are separate,
    // and the group has to be looked up by its own number both in the document and in the view.
    QCOMPARE(document->traces.last()->groupNumber, 7);
    QCOMPARE(columnValues(document, 6), (std::vector<double> { 1, 2, 3 }));
    QVERIFY(document->groups.contains(7));
    QVERIFY(runner.viewOf(window)->getGroupViewByGroupNumber(7));
}

// The two negative numbers behave differently. Assigning to trace -1 is accepted and dropped: the
// run goes on to set done, and the change count stays put. Assigning to trace -2 stops with an
// error. Neither adds a trace.
void DataArraysTest::negativeTraceNumbers()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    // The change count is taken before the run because an unchanged trace count alone would not
    // reveal a write into an existing column.
    const int changes = window->document->changeCount();
    runner.run(QStringLiteral("double y[3]; YData(%1, -1) = y; done = 1;").arg(number(window)));
    QVERIFY(runner.errorText().isEmpty());
    QCOMPARE(runner.global("done"), 1.0);
    QCOMPARE(window->document->changeCount(), changes);
    runner.run(QStringLiteral("double y[3]; YData(%1, -2) = y;").arg(number(window)));
    QCOMPARE(runner.errorText(), QStringLiteral("Attempt to assign an empty data array"));
    QCOMPARE(window->document->traces.size(), 2);
}

// Group 4 starts with two episodes. Asking for episode 10 adds a single one, the third, instead of
// filling the gap up to 10, so the document goes from 5 traces to 6.
void DataArraysTest::eDataAddsOneEpisode()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1, 1, 1, 2 }));
    runner.run(QStringLiteral("double y[2]; y[0] = 7; EData(%1, 4, 10) = y;").arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    Group *group = window->document->groups.value(4);
    QCOMPARE(group->traces.size(), 3);
    // Only y[0] was set; the second value is 0 because program arrays start out zeroed.
    QCOMPARE(valuesOf(group->traces.last()->yColumn->dataArray), (std::vector<double> { 7, 0 }));
    QCOMPARE(window->document->traces.size(), 6);
    QVERIFY(runner.viewOf(window)->episodeCount >= 3);
}

// The rows reach three panels by two routes: three YData assignments on a graph that starts with
// no groups, and one EData assignment naming a group that a two-group graph lacks.
void DataArraysTest::panelsMadeByAProgramAreTiled_data()
{
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QString>("program");
    QTest::newRow("graph without groups") << QList<int>{}
                                          << "for (t = 1; t <= 3; t++) { y[0] = t; YData(W, t) = y; }";
    QTest::newRow("graph with two groups") << QList<int>{2, 2} << "EData(W, 5, 1) = y;";
}

void DataArraysTest::panelsMadeByAProgramAreTiled()
{
    QFETCH(QList<int>, groups);
    QFETCH(QString, program);
    GraphProgramRunner runner;
    GraphDocumentAnalyzer *document = groups.isEmpty() ? new GraphDocumentAnalyzer(fourCharCode("vplx"))
                                                       : documentWithGroups(groups);
    GraphWindow *window = runner.openWindow(document);
    GraphView *view = runner.viewOf(window);
    runner.run(QStringLiteral("int t; double y[4]; y[1] = -2;\n")
               + QString(program).replace(QLatin1String("W"), number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Events are processed before the layout is checked, so that work queued by the run, such as
    // arranging and painting, gets done. The visible regions and arrangementPending below are read
    // after that point.
    QCoreApplication::processEvents();

    QCOMPARE(view->groupViews.size(), 3);
    QVERIFY(view->frontGroupView);
    // Tiled in group order, the new panels after those there were.
    QList<int> order;
    for (qsizetype i = 0; i < view->displayOrder.size(); ++i) {
        const GroupView *panel = view->displayOrder.at(i);
        order << panel->group->groupNumber;
        // With three panels the tops lie at 0, 1/3 and 2/3 of the height, each panel being 1/3
        // high, so they cover the view without gap or overlap.
        QCOMPARE(panel->relativePosition, double(i) * (1.0 / 3));
        QCOMPARE(panel->relativeHeight, 1.0 / 3);
        QVERIFY(!panel->visibleRegion.isEmpty());
    }
    // Sorting a copy and comparing it with the original checks for ascending group numbers without
    // fixing what those numbers are, which differ between the two rows.
    std::vector<int> sorted(order.begin(), order.end());
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(std::vector<int>(order.begin(), order.end()), sorted);
    QVERIFY(!view->arrangementPending);
}

// With no X column to replace, XData has to create one, and the document's longest column length
// must follow the new data, from nothing to 3.
void DataArraysTest::xDataOnAnEmptyDocument()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(new GraphDocumentAnalyzer(fourCharCode("vplx")));
    runner.run(QStringLiteral("double x[3]; x[0] = 0.5; x[1] = 1; x[2] = 2; XData(%1) = x;").arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(window->document->xColumns.size(), 1);
    QCOMPARE(valuesOf(window->document->xColumns.first()->dataArray), (std::vector<double> { 0.5, 1, 2 }));
    QCOMPARE(window->document->longestColumnLength, 3);
}

// Four traces and one shared X column make five columns. Assigning to column 99 appends a sixth,
// whereas reading a column that is not there is an error, as the "missing column" row of badInput
// shows.
void DataArraysTest::columnBeyondTheLastAppends()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 4 }));
    QCOMPARE(window->document->columns.size(), 5);
    runner.run(QStringLiteral("double y[2]; y[1] = 9; Column(%1, 99) = y;").arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(window->document->columns.size(), 6);
    QCOMPARE(valuesOf(window->document->columns.last()->dataArray), (std::vector<double> { 0, 9 }));
}

void DataArraysTest::rightHandSideReadsAnotherWindow()
{
    GraphProgramRunner runner;
    GraphWindow *one = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("one"));
    auto *otherDocument = documentWithGroups({ 1 }, 3);
    // Both documents are built alike, so one value is set to 42 to tell them apart. Without it the
    // copy could not be seen in the result.
    otherDocument->traces[0]->yColumn->dataArray->set(0u, 42.0);
    GraphWindow *two = runner.openWindow(otherDocument, QStringLiteral("two"));
    runner.run(QStringLiteral("YData(%1, 1) = YData(%2, 1);").arg(number(one), number(two)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(columnValues(one->document, 1), (std::vector<double> { 42, 101, 102 }));
    QCOMPARE(columnValues(two->document, 1), (std::vector<double> { 42, 101, 102 }));
    // The two columns hold storage of their own.
    QVERIFY(one->document->traces[0]->yColumn->dataArray->value.bits
            != two->document->traces[0]->yColumn->dataArray->value.bits);
}

// Each row gives one assignment form and the flags it must raise. Forms that replace a whole
// column also change the longest column length, while the Range forms write rows 0 to 3 in place
// and leave it alone. Column 2 is the Y column of the first trace, so it counts as Y data.
void DataArraysTest::flagsAfterEachForm_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("y");
    QTest::addColumn<bool>("longest");
    QTest::newRow("XData") << "XData(W) = v;" << true << false << true;
    QTest::newRow("XColumn") << "XColumn(W, 1) = v;" << true << false << true;
    QTest::newRow("XRange") << "XRange(W, 1, 0, 3) = v;" << true << false << false;
    QTest::newRow("YData") << "YData(W, 1) = v;" << false << true << true;
    QTest::newRow("EData") << "EData(W, 1, 1) = v;" << false << true << true;
    QTest::newRow("ErrorBarData") << "ErrorBarData(W, 1) = v;" << false << true << true;
    QTest::newRow("ErrData") << "ErrData(W, 1) = v;" << false << true << true;
    QTest::newRow("Column") << "Column(W, 2) = v;" << false << true << true;
    QTest::newRow("YRange") << "YRange(W, 1, 0, 3) = v;" << false << true << false;
    QTest::newRow("ERange") << "ERange(W, 1, 1, 0, 3) = v;" << false << true << false;
    QTest::newRow("ErrorBarRange") << "ErrorBarRange(W, 1, 0, 3) = v;" << false << true << false;
}

void DataArraysTest::flagsAfterEachForm()
{
    QFETCH(QString, statement);
    QFETCH(bool, x);
    QFETCH(bool, y);
    QFETCH(bool, longest);
    GraphProgramRunner runner;
    auto *document = documentWithGroups({ 1 }, 4);
    // The ErrorBar and Err forms need an error column to write to. It is made 4 values long like
    // the other columns, so the longest length is still 4 before the statement runs.
    auto *errors = new Column(new Variable(VariableType(VariableType::DoubleArray), 4u));
    document->appendColumn(errors);
    document->traces[0]->positiveErrorColumn = errors;
    GraphWindow *window = runner.openWindow(document);
    GraphView *view = runner.viewOf(window);
    // The flags are cleared after the window is opened, since opening may have set them. What is
    // true after the run was then set by the statement.
    view->autoScaleX = view->autoScaleY = view->dataChanged = false;
    // The update at the end of the run is counted, not applied: the flags stay to be seen.
    runner.macro().applyUpdates = false;
    runner.run(QStringLiteral("double v[20];\n") + statement.replace(QStringLiteral("W"), number(window)));
    runner.macro().applyUpdates = true;
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(view->autoScaleX, x);
    QCOMPARE(view->autoScaleY, y);
    QCOMPARE(view->dataChanged, y);
    // The array v has 20 values against columns of 4. A whole-column form therefore raises the
    // longest length to 20, and a range form keeps it at 4.
    QCOMPARE(document->longestColumnLength, longest ? 20 : 4);
}

// The column is turned into short integers first, so the range read has to convert. Rows count
// from 0 and both ends are included: 1 to 3 gives 101, 102 and 103. The column itself must keep
// its short type.
void DataArraysTest::rangeReadIsADoubleArray()
{
    GraphProgramRunner runner;
    auto *document = documentWithGroups({ 1 }, 5);
    Column *y = document->traces[0]->yColumn;
    y->dataArray->convertToShortArray();
    GraphWindow *window = runner.openWindow(document);
    runner.run(QStringLiteral("double r[1]; r = YRange(%1, 1, 1, 3);")
                   .arg(number(window)));
    const Variable *r = runner.globalVariable("r");
    QVERIFY(r);
    QCOMPARE(r->type.code, qint32(VariableType::DoubleArray));
    QCOMPARE(valuesOf(r), (std::vector<double> { 101, 102, 103 }));
    QCOMPARE(y->dataArray->type.code, qint32(VariableType::ShortArray));
}

// An array parameter is written to inside the function while its argument is a column read
// directly, with no variable in between. The write must land in a copy, so the first value stays
// 100.
void DataArraysTest::valueParameterLeavesTheColumnAlone()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    runner.run(QStringLiteral("void poke(double a[]) { a[0] = -1; }\n poke(YData(%1, 1));").arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(columnValues(window->document, 1).at(0), 100.0);
}

// Each row holds a faulty statement, the error text it must report, and the line of requested
// numbers that goes with it. An empty last field means that no such line may appear. W is the
// window number in both the statement and the line.
void DataArraysTest::badInput_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("numberLine");
    QTest::newRow("XData punctuation") << "y = XData(W; 1);" << "\";\" or \")\" expected" << "";
    QTest::newRow("XRange punctuation") << "y = XRange(W, 0, 1; 2);" << "\";\" or \")\" expected" << "";
    QTest::newRow("no assignment") << "YData(W, 1) y;" << "\"=\" or \":= \" expected" << "";
    QTest::newRow("string value") << "YData(W, 1) = \"text\";" << "Array expression expected" << "";
    QTest::newRow("boolean value") << "YData(W, 1) = true;" << "Array expression expected" << "";
    QTest::newRow("missing window") << "y = YData(99, 1);" << "Window not found" << "Requested window number : 99";
    QTest::newRow("missing trace") << "y = YData(W, 9);" << "Data not found" << "Requested window number : W, trace number : 9";
    QTest::newRow("missing column") << "y = Column(W, 9);" << "Data not found" << "Requested window number : W, trace number : 9";
    QTest::newRow("missing episode") << "y = ERange(W, 1, 4, 0, 1);" << "Data not found"
                                     << "Requested window number : W, group number : 1, episode number : 4";
    // Both axis rows fail on the type of the value, before any content is decoded: eight ints
    // would be bytes enough for a short record, but only a double array is accepted.
    QTest::newRow("integer axis") << "int k[8]; XAxis(W) = k;" << "Numeric array expression expected" << "";
    QTest::newRow("string axis") << "XAxis(W) = \"x\";" << "Numeric array expression expected" << "";
    QTest::newRow("axis trace") << "a = YAxis(W, 7);" << "Trace not found" << "Requested trace number : 7";
    QTest::newRow("axis group") << "a = GroupAxis(W, 7);" << "Group not found" << "Requested group number : 7";
}

void DataArraysTest::badInput()
{
    QFETCH(QString, statement);
    QFETCH(QString, report);
    QFETCH(QString, numberLine);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    const std::vector<double> before = columnValues(window->document, 1);
    const QString w = number(window);
    // The print at the end is a tripwire. If the faulty statement did not stop the run, 42 would
    // appear in the output.
    const QString out = runner.run(QStringLiteral("double y[1]; double a[1];\n")
                                   + statement.replace(QStringLiteral("W"), w) + QStringLiteral("\nprint(6 * 7);"));
    QCOMPARE(runner.errorText(), report);
    QVERIFY(!out.contains(QStringLiteral("42")));
    if (!numberLine.isEmpty())
        QVERIFY2(out.contains(numberLine.replace(QStringLiteral("W"), w)), qPrintable(out));
    // Counting the word catches a numbers line printed twice, or printed for an error that should
    // have none, which the containment check above would miss.
    QCOMPARE(out.count(QStringLiteral("Requested")), numberLine.isEmpty() ? 0 : 1);
    QCOMPARE(columnValues(window->document, 1), before);
}

// Column 0, trace -1 and episode 0 are destinations that accept an array and store it nowhere. The
// run must continue to done = 1, and the column count must not change.
void DataArraysTest::valuesNoDestinationTakes()
{
    // The sanitizer build fails on a leak of the values.
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    const int columns = int(window->document->columns.size());
    runner.run(QStringLiteral("double y[5]; Column(%1, 0) = y; YData(%1, -1) = y; EData(%1, 1, 0) = y; done = 1;")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("done"), 1.0);
    QCOMPARE(int(window->document->columns.size()), columns);
}

void DataArraysTest::xAxisRecordBytes()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    view->xDisplayMin = 0.0;
    view->xDisplayMax = 10.0;
    view->xAxisTitle = QStringLiteral("Time");
    SIUnits ms;
    ms.prefix = 'm';
    ms.unit = QStringLiteral("s");
    view->xAxisUnits = ms;
    runner.run(QStringLiteral("double a[1]; a = XAxis(%1);").arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const Variable *a = runner.globalVariable("a");
    QVERIFY(a && a->doubleData());
    QCOMPARE(a->type.code, qint32(VariableType::DoubleArray));
    // The array's memory is viewed as raw bytes, 8 per element. The record is kept in big-endian
    // order inside the doubles, so on a little-endian machine the elements do not read as the axis
    // limits, and only a byte comparison is meaningful.
    const QByteArray bytes(reinterpret_cast<const char *>(a->doubleData()), qsizetype(a->size()) * 8);
    QCOMPARE(bytes.toHex(), timeAxisBytes().toHex());
}

// One variable carries three records in turn: an X axis, then a group axis that is applied once to
// a group and once through a trace. The array takes the size of each record it receives, although
// it is declared with one element.
void DataArraysTest::axisAssignments()
{
    GraphProgramRunner runner;
    GraphWindow *from = runner.openWindow(documentWithGroups({ 1, 1 }), QStringLiteral("from"));
    auto *document = documentWithGroups({ 2, 1 });
    // The titles of the X column and, below, of trace 2's Y column are emptied before the run,
    // because an axis assignment gives its title to columns that have none.
    document->xColumns.first()->setTitle(QString());
    GraphWindow *to = runner.openWindow(document, QStringLiteral("to"));
    GraphView *source = runner.viewOf(from);
    source->xDisplayMin = 2.0;
    source->xDisplayMax = 8.0;
    source->xAxisTitle = QStringLiteral("Time");
    GroupView *panel = source->getGroupViewByGroupNumber(2);
    panel->yDisplayMin = -50.0;
    panel->yDisplayMax = 30.0;
    panel->group->title = QStringLiteral("Voltage");
    panel->group->units.unit = QStringLiteral("V");
    document->traces[1]->yColumn->setTitle(QString());

    runner.run(QStringLiteral("double a[1]; a = XAxis(%1); XAxis(%2) = a; a = GroupAxis(%1, 2); GroupAxis(%2, 1) = a;"
                              "YAxis(%2, 3) = a;")
                   .arg(number(from), number(to)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    GraphView *view = runner.viewOf(to);
    QCOMPARE(view->xDisplayMin, 2.0);
    QCOMPARE(view->xDisplayMax, 8.0);
    QCOMPARE(view->xAxisTitle, QStringLiteral("Time"));
    QCOMPARE(document->xColumns.first()->getTitle(), QStringLiteral("Time"));
    GroupView *first = view->getGroupViewByGroupNumber(1);
    QCOMPARE(first->yDisplayMin, -50.0);
    QCOMPARE(first->yDisplayMax, 30.0);
    QCOMPARE(first->group->title, QStringLiteral("Voltage"));
    // GroupAxis: untitled Y columns of the group take the title, titled ones keep theirs.
    QCOMPARE(document->traces[1]->yColumn->getTitle(), QStringLiteral("Voltage"));
    QCOMPARE(document->traces[1]->yColumn->getUnits().unit, QStringLiteral("V"));
    // YAxis: the trace's group panel and its Y column.
    GroupView *third = view->getGroupViewByGroupNumber(2);
    QCOMPARE(third->yDisplayMax, 30.0);
    QCOMPARE(document->traces[2]->yColumn->getTitle(), QStringLiteral("Voltage"));
}

void DataArraysTest::axisDecoderRefusesMalformedRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = timeAxisBytes();
    QByteArray beyond = good;
    // Bytes 16 to 19 are the title length. 7fffff00 is even, so this row fails on size alone, and
    // the next one, with 7, fails because UTF-16 text needs an even number of bytes.
    beyond.replace(16, 4, QByteArray::fromHex("7fffff00"));
    QByteArray odd = good;
    odd.replace(16, 4, QByteArray::fromHex("00000007"));
    QTest::newRow("length beyond the bytes") << beyond;
    QTest::newRow("odd length") << odd;
    QTest::newRow("one element") << QByteArray(8, '\0');
    // The first 34 bytes end just after the unit's length, so the record announces two bytes of
    // text that are not there.
    QTest::newRow("truncated units") << good.left(34);
    QTest::newRow("empty") << QByteArray();
}

// A refused record must leave the caller's AxisRecord as it was, even when the limits before the
// bad field could be read. Decoding the good record into the same object afterwards shows that the
// title can still be replaced.
void DataArraysTest::axisDecoderRefusesMalformedRecords()
{
    QFETCH(QByteArray, bytes);
    AxisRecord record;
    record.title = QStringLiteral("kept");
    QVERIFY(!decodeAxisRecord(bytes, record));
    QCOMPARE(record.title, QStringLiteral("kept"));
    QVERIFY(decodeAxisRecord(timeAxisBytes(), record));
    QCOMPARE(record.title, QStringLiteral("Time"));
    QCOMPARE(record.maximum, 10.0);
}

// The decoder's refusal is checked here from a program: it becomes an error report, and the view
// keeps its limits of 1 and 3.
void DataArraysTest::malformedAxisRecordChangesNothing()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    view->xDisplayMin = 1.0;
    view->xDisplayMax = 3.0;
    const QString w = number(window);
    // The first program offers a single double, too short to hold even both limits. The second
    // takes a valid record and overwrites element 2, bytes 16 to 23, which begins with the title
    // length, so the length no longer fits the record.
    for (const QString &program :
         { QStringLiteral("double a[1]; XAxis(%1) = a;"),
           QStringLiteral("double a[1]; a = XAxis(%1); a[2] = 1e300; XAxis(%1) = a;") }) {
        runner.run(program.arg(w));
        QCOMPARE(runner.errorText(), QStringLiteral("Numeric array expression expected"));
        QCOMPARE(view->xDisplayMin, 1.0);
        QCOMPARE(view->xDisplayMax, 3.0);
    }
}

// Three YData assignments and one EData assignment give four traces, with two in group 2. The
// picture is not compared with anything; the test asks only that the window can be drawn and
// saved.
void DataArraysTest::screenshotOfAFilledGraph()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(new GraphDocumentAnalyzer(fourCharCode("vplx")), QStringLiteral("filled"));
    window->resize(760, 530);
    runner.run(QStringLiteral(
        "int i; int t; double x[200]; double y[200];\n"
        "for (i = 0; i < 200; i++) x[i] = i * 0.5;\n"
        "XData(%1) = x;\n"
        "for (t = 1; t <= 3; t++) {\n"
        "  for (i = 0; i < 200; i++) y[i] = t * sin(i / 10.0 + t);\n"
        "  YData(%1, t) = y;\n"
        "}\n"
        "for (i = 0; i < 200; i++) y[i] = 0.5 * cos(i / 7.0);\n"
        "EData(%1, 2, 2) = y;\n")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(window->document->traces.size(), 4);
    QCOMPARE(window->document->groups.value(2)->traces.size(), 2);
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + QStringLiteral("/filled-graph.png")));
}

// The README's graph example as a user copies it, on two graph windows; its
// window numbers 1 and 2 become the numbers the fixture's windows have.
void DataArraysTest::readmeExampleRuns()
{
    QString example;
    for (const QString &block : readme::codeBlocks()) {
        // If several blocks contain a YData call, the last one is used.
        if (block.contains(QLatin1String("YData(")))
            example = block;
    }
    QVERIFY2(!example.isEmpty(), "the README has no graph example");

    GraphProgramRunner runner;
    GraphWindow *second = runner.openWindow(documentWithGroups({ 1 }, 21), QStringLiteral("second"));
    GraphWindow *first = runner.openWindow(documentWithGroups({ 2, 2 }, 21), QStringLiteral("first"));
    // The list is indexed by the number the README uses: 0 stays 0, 1 becomes the first window and
    // 2 the second. The windows are opened in the opposite order, so the mapping cannot be left
    // out.
    const QStringList numbers = { QStringLiteral("0"), number(first), number(second) };
    // Only a 0, 1 or 2 directly after the opening parenthesis of a capitalized call is matched. In
    // YData(1, 3) the 1 is replaced and the trace number 3 is not, and a call such as sin(1) is
    // left alone.
    static const QRegularExpression call(QStringLiteral("\\b([A-Z]\\w*)\\(([012])\\b"));
    QString text;
    qsizetype from = 0;
    // The text is rebuilt in one pass from the original. Replacing 1 and then 2 in place could
    // change a number twice, for instance when the first window's real number is 2.
    for (const QRegularExpressionMatch &m : call.globalMatch(example)) {
        text += example.mid(from, m.capturedStart(2) - from) + numbers.at(m.captured(2).toInt());
        from = m.capturedEnd(2);
    }
    text += example.mid(from);

    runner.run(text);
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(text + runner.output));
    const std::vector<double> third = columnValues(first->document, 3);
    // The expected trace 4 is trace 3 with its first value set to 0. Trace 3 itself must still
    // start with 300, and the group they share grows from two traces to three.
    std::vector<double> changed = third;
    changed.front() = 0.0;
    QCOMPARE(third.front(), 300.0); // the trace read is not changed with the copy
    QCOMPARE(columnValues(first->document, 4), changed);
    QCOMPARE(first->document->groups.value(2)->traces.size(), 3);
}

int main(int argc, char **argv)
{
    // The application object has to exist and be started before the tests run, because they open
    // windows and look them up through the global window manager.
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    DataArraysTest test;
    // This records where the source file lies, so that Qt Test can find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dataarrays.moc"

