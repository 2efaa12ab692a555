// The structure of a graph as programs read it: the columns of each trace, groups, counts of
// traces, columns and points.

#include "GraphProgramFixture.h"

#include <QtTest>

namespace {

QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// Groups of 2 and 1 traces on one X column; the last trace also has error bars from the
// first trace's Y column, and a longer Y column of its own.
GraphDocumentAnalyzer *fixtureDocument()
{
    GraphDocumentAnalyzer *document = documentWithGroups({ 2, 1 });
    Trace *last = document->traces.last();
    last->positiveErrorColumn = document->traces.first()->yColumn;
    last->yColumn->dataArray->resize(25);
    document->longestColumnLength = 25;
    document->traces.at(1)->hidden = true;
    return document;
}

} // namespace

class GraphStructureTest : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void badInput_data();
    void badInput();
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
    QTest::newRow("front of group") << "GetFrontOfGroup(%1, 1, a);" << 2.0;
    QTest::newRow("episode trace") << "GetTraceFromGroupAndEpisode(%1, 1, 2, a);" << 2.0;
    QTest::newRow("episode number") << "a = TraceNumberFromGroupAndEpisode(%1, 2, 1);" << 3.0;
    QTest::newRow("episode alias") << "a = TraceNumberFromEpisode(%1, 1, 1);" << 1.0;
    QTest::newRow("x column") << "GetXColumn(%1, 2, a);" << 1.0;
    QTest::newRow("y column") << "GetYColumn(%1, 3, a);" << 4.0;
    QTest::newRow("y column of the front trace") << "GetYColumn(%1, 0, a);" << 4.0;
    QTest::newRow("no error bars") << "GetErrorBarColumn(%1, 1, a);" << 0.0;
    QTest::newRow("error bars") << "GetErrColumn(%1, 3, a);" << 2.0;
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

void GraphStructureTest::badInput_data()
{
    QTest::addColumn<QString>("program"); // %1 window
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("report");
    QTest::newRow("y points of trace 0") << "a = YNPoints(%1, 0);" << "Requested window number : %1, trace number : 0"
                                         << "Trace not found";
    QTest::newRow("y points past") << "a = YNPoints(%1, 4);" << "Requested window number : %1, trace number : 4"
                                   << "Trace not found";
    QTest::newRow("episode") << "GetTraceFromGroupAndEpisode(%1, 2, 2, a);"
                             << "Requested window number : %1, group number : 2, episode number : 2" << "Trace not found";
    QTest::newRow("group of the episode") << "a = TraceNumberFromGroupAndEpisode(%1, 7, 1);" << "Requested group number : 7"
                                          << "Group not found";
    QTest::newRow("front of a missing group") << "GetFrontOfGroup(%1, 3, a);" << "Requested group number : 3"
                                              << "Group not found";
    QTest::newRow("trace") << "GetTraceColumns(%1, 5, x, y, e);" << "Requested trace number : 5" << "Trace not found";
}

void GraphStructureTest::badInput()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(QString, report);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(fixtureDocument());
    const QString w = number(window);
    const QString out = runner.run(program.arg(w) + QStringLiteral(" print(6 * 7);"));
    QCOMPARE(runner.errorText(), report);
    QVERIFY2(out.contains(QString(line).replace(QStringLiteral("%1"), w)), qPrintable(out));
    QVERIFY(!out.contains(QStringLiteral("42")));
}

int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphStructureTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphstructure.moc"
