// Graph titles, units, comment and notes set and read by programs: unit changes convert the
// stored data while the axes show the same numbers.

#include "GraphProgramFixture.h"
#include "ProgramStops.h"

#include "data/DataPreferences.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Runs small programs in the application's own language against graph windows, then compares what
// the program read back with the document and the view. Each test opens a window on a prepared
// document, puts its number into the program text as %1, and reads results through the runner's
// global variables. With automatic SI on, setting "ms" or "pA" rescales the stored data to the
// base unit, and the axis limits and display scale have to make up for it. The preferences and the
// macro object outlive a test, so a test that changes them has to leave them restored.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

QString stringOf(const GraphProgramRunner &runner, const QByteArray &name)
{
    const Variable *v = runner.globalVariable(name);
    return v && v->type.code == VariableType::String && v->value.string ? *v->value.string : QStringLiteral("<none>");
}

// An undeclared name gives an empty list. An empty line stays in the list as an empty entry, so
// the line count can be compared too.
QStringList stringsOf(const GraphProgramRunner &runner, const QByteArray &name)
{
    QStringList texts;
    if (const Variable *v = runner.globalVariable(name)) {
        for (unsigned i = 0; i < v->size(); ++i)
            texts << v->stringAt(i);
    }
    return texts;
}

// Shows the X range lo ... hi, with no rescale pending.
void showXRange(GraphView *view, double lo, double hi)
{
    view->autoScaleX = false;
    view->xDisplayMin = lo;
    view->xDisplayMax = hi;
    // The limits are plain fields, so this call has to come after both are written.
    view->xAxisDisplayRangeChanged();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, and cleanup runs after each row.
class GraphTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void xUnitsKeepTheShownNumbers_data();
    void xUnitsKeepTheShownNumbers();
    void xTitleUnitsReachEveryXColumn();
    void yTitleOfASharedGroupChangesOnlyItsColumn();
    void yTitleOfALoneTraceChangesTheGroup();
    void episodeTitleConvertsOneColumn();
    void columnsPlottedTwiceAreConvertedOnce();
    void columnTitleConvertsAndCountsAChange();
    void notes();
    void commentAndEpisodeCount();
    void badInput_data();
    void badInput();
    void xTextsNeedAnXColumn_data();
    void xTextsNeedAnXColumn();
};

// The preferences belong to the whole process. Resetting them here and not at the end of a test
// also covers a test that a failed QCOMPARE left early.
void GraphTextsTest::cleanup() { dataPreferences() = DataPreferences(); }

void GraphTextsTest::xUnitsKeepTheShownNumbers_data()
{
    QTest::addColumn<bool>("autoSI");
    QTest::addColumn<double>("leftScale"); // a display scale left from earlier, 0 none
    // The last of six samples as stored after SetXUnits; it is 5 beforehand.
    QTest::addColumn<double>("storedMax");
    QTest::addColumn<double>("shownMax");
    // The units the column holds after the command, which differ from the displayed ones only when
    // the data was converted.
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("displayedUnits");
    // 5 ms is stored as 5 * 0.001 = 0.005 s, while the axis goes on showing 5 and "ms".
    QTest::newRow("auto SI") << true << 0.0 << 0.005 << 5.0 << "s" << "ms";
    QTest::newRow("no auto SI") << false << 0.0 << 5.0 << 5.0 << "ms" << "ms";
    // A scale of 1000 showed the stored 5 as 5000. With no SI conversion the command works that
    // scale into the data, so 5000 is both stored and shown.
    QTest::newRow("no auto SI, scale left") << false << 1000.0 << 5000.0 << 5000.0 << "ms" << "ms";
}

void GraphTextsTest::xUnitsKeepTheShownNumbers()
{
    QFETCH(bool, autoSI);
    QFETCH(double, leftScale);
    QFETCH(double, storedMax);
    QFETCH(double, shownMax);
    QFETCH(QString, units);
    QFETCH(QString, displayedUnits);
    dataPreferences().autoSI = autoSI;
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }, 6));
    GraphView *view = runner.viewOf(window);
    // The upper limit equals the last sample, so the shown and the stored maximum can be followed
    // side by side.
    showXRange(view, 0.0, 5.0);
    // A display scale of 0 in the row means that the view keeps the scale it has.
    if (leftScale != 0.0)
        view->xDisplayScale = leftScale;
    XColumn *x = window->document->xColumns.first();

    // The setter comes first, so that all the getters see the converted state. The program doesn't
    // declare lo, hi, shown, u or scale, and it must still finish without an error.
    runner.run(QStringLiteral("SetXUnits(%1, \"ms\"); DisplayedXRange(%1, lo, hi); DisplayedXUnits(%1, shown); "
                              "GetXUnits(%1, u); DisplayedXScale(%1, scale);")
                   .arg(number(window)));
    // Checked before the values, because a program that stopped early would leave its variables
    // unset or old.
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(x->dataArray->at(5), storedMax);
    // QCOMPARE compares doubles relative to their size, so against 0.0 nothing but zero itself
    // passes.
    QCOMPARE(runner.global("lo"), 0.0);
    QCOMPARE(runner.global("hi"), shownMax);
    QCOMPARE(stringOf(runner, "u"), units);
    QCOMPARE(stringOf(runner, "shown"), displayedUnits);
    QCOMPARE(x->getUnits().convertToString(false), units);
    // The scale differs from row to row, so it is kept here and compared with the one after the
    // second run.
    const double scale = runner.global("scale");

    // The same units again change nothing.
    runner.run(QStringLiteral("SetXUnits(%1, \"ms\"); DisplayedXRange(%1, lo, hi); DisplayedXScale(%1, scale);")
                   .arg(number(window)));
    // Converting a second time would turn 0.005 into 0.000005 in the automatic SI row.
    QCOMPARE(x->dataArray->at(5), storedMax);
    QCOMPARE(runner.global("hi"), shownMax);
    QCOMPARE(runner.global("scale"), scale);
}

void GraphTextsTest::xTitleUnitsReachEveryXColumn()
{
    GraphDocumentAnalyzer *document = documentWithGroups({ 2 }, 6);
    // The second trace gets an X column of its own, without a title.
    auto *untitled = new XColumn(0.0, 1.0, 6);
    // The column goes into the document's list, where the checks find it as xColumns.at(1), and
    // also onto the second trace.
    document->appendXColumn(untitled);
    document->traces.at(1)->xColumn = untitled;
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(document);
    showXRange(runner.viewOf(window), 0.0, 5.0);

    runner.run(QStringLiteral("SetXTitle(%1, \"T (ms)\"); GetXTitle(%1, t); DisplayedXTitle(%1, shown);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    // GetXTitle gives the new title with the stored units, DisplayedXTitle the same title with the
    // units asked for.
    QCOMPARE(stringOf(runner, "t"), QStringLiteral("T (s)"));
    QCOMPARE(stringOf(runner, "shown"), QStringLiteral("T (ms)"));
    // A column that already has a title keeps it and takes over only the units; the untitled one
    // below gets the title as well.
    QCOMPARE(document->xColumns.at(0)->fullTitle(), QStringLiteral("Time (s)"));
    QCOMPARE(document->xColumns.at(1)->fullTitle(), QStringLiteral("T (s)"));
    // The column runs from 0 in steps of 1, so its sixth value 5 becomes 0.005 s. Units have to
    // reach every X column, or traces of one graph would no longer share a time base.
    QCOMPARE(untitled->dataArray->at(5), 0.005);

    // Without units only the titles change.
    runner.run(QStringLiteral("SetXTitle(%1, \"Elapsed\"); GetXTitle(%1, t);").arg(number(window)));
    // The text has no units in brackets, so the "s" from the first run stays and the data isn't
    // scaled again.
    QCOMPARE(stringOf(runner, "t"), QStringLiteral("Elapsed (s)"));
    QCOMPARE(document->xColumns.at(0)->getTitle(), QStringLiteral("Time"));
    QCOMPARE(untitled->dataArray->at(5), 0.005);
}

void GraphTextsTest::yTitleOfASharedGroupChangesOnlyItsColumn()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    GraphDocument *document = window->document;
    GroupView *panel = runner.viewOf(window)->getGroupViewByGroupNumber(1);
    Group *group = document->groups.value(1);
    group->title = QStringLiteral("Current");
    // The group gets units that differ from the volts of the column, so the checks can tell which
    // of the two a command reports.
    group->units.extractFromString(QStringLiteral("A"));
    // The limits are read before the program runs, since the shared axis must not follow the
    // conversion of a single column.
    const double bottom = panel->yDisplayMin;
    const double top = panel->yDisplayMax;
    Column *first = document->traces.at(0)->yColumn;
    Column *second = document->traces.at(1)->yColumn;

    runner.run(QStringLiteral("SetYTitle(%1, 1, \"Potential (mV)\"); GetYTitle(%1, 1, t); GetYUnits(%1, 1, u); "
                              "GetGroupTitle(%1, 1, g); DisplayedYTitle(%1, 1, shown);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    // 100 mV becomes 0.1 V in the first column. The second trace shares the group but keeps its
    // 200 and its missing units.
    QCOMPARE(first->fullTitle(), QStringLiteral("Potential (V)"));
    QCOMPARE(first->dataArray->at(0), 0.1);
    QCOMPARE(second->dataArray->at(0), 200.0);
    QCOMPARE(second->getUnits().unit, QString());
    // The column's title and units; the group's units.
    QCOMPARE(stringOf(runner, "t"), QStringLiteral("Potential (V)"));
    // GetYTitle takes title and units from the column, while GetYUnits answers with the units of
    // the group.
    QCOMPARE(stringOf(runner, "u"), QStringLiteral("A"));
    QCOMPARE(stringOf(runner, "g"), QStringLiteral("Current (A)"));
    // The group's axis isn't rescaled here, so the displayed title carries the stored V and not
    // the mV that was asked for.
    QCOMPARE(stringOf(runner, "shown"), QStringLiteral("Potential (V)"));
    QCOMPARE(panel->yDisplayMin, bottom);
    QCOMPARE(panel->yDisplayMax, top);

    // A title without units leaves units and data alone.
    runner.run(QStringLiteral("SetYTitle(%1, 2, \"Plain\");").arg(number(window)));
    QCOMPARE(second->fullTitle(), QStringLiteral("Plain"));
    QCOMPARE(second->dataArray->at(0), 200.0);
    QCOMPARE(group->title, QStringLiteral("Current"));
}

// With a single trace in the group, the title and units of the trace go to the group as well, and
// its axis is rescaled. This is the opposite of the shared group above.
void GraphTextsTest::yTitleOfALoneTraceChangesTheGroup()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GroupView *panel = runner.viewOf(window)->getGroupViewByGroupNumber(1);
    const double top = panel->yDisplayMax;
    runner.run(QStringLiteral("SetYTitle(%1, 1, \"I (pA)\"); GetGroupTitle(%1, 1, g); DisplayedGroupUnits(%1, 1, shown); "
                              "DisplayedYTitle(%1, 1, title);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(stringOf(runner, "title"), QStringLiteral("I (pA)"));
    QCOMPARE(stringOf(runner, "g"), QStringLiteral("I (A)"));
    QCOMPARE(stringOf(runner, "shown"), QStringLiteral("pA"));
    // 100 pA is stored as 100e-12 A.
    QCOMPARE(window->document->traces.at(0)->yColumn->dataArray->at(0), 100e-12);
    // The axis still shows the same numbers.
    QCOMPARE(panel->yDisplayMax * panel->yDisplayScale, top);
}

void GraphTextsTest::episodeTitleConvertsOneColumn()
{
    GraphProgramRunner runner;
    // The macro object is shared by all runners, so this setting would carry over into later
    // tests. It is switched back right after the run, ahead of the first check that could leave
    // the function.
    runner.macro().applyUpdates = false;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    const double top = panel->yDisplayMax;
    // Opening the window may have asked for a redraw. Clearing the flag makes a request from the
    // command itself visible.
    view->redrawPending = false;
    const int changes = window->document->changeCount();
    // The arguments after the window are the group and the episode within it, both counted from 1,
    // so this names the second trace.
    runner.run(QStringLiteral("SetEpisodeTitle(%1, 1, 2, \"I (pA)\"); GetEpisodeTitle(%1, 1, 2, t); GetGroupUnits(%1, 1, u);")
                   .arg(number(window)));
    runner.macro().applyUpdates = true;
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(stringOf(runner, "t"), QStringLiteral("I (A)"));
    // The group stays without units although one of its columns now has them, and its limits stay
    // as they were.
    QCOMPARE(stringOf(runner, "u"), QString());
    QCOMPARE(window->document->traces.at(1)->yColumn->dataArray->at(0), 200e-12);
    QCOMPARE(window->document->traces.at(0)->yColumn->dataArray->at(0), 100.0);
    QCOMPARE(panel->yDisplayMax, top);
    QVERIFY(!view->redrawPending);
    // Title, units and data change together but count as one change, and the two getters add none.
    QCOMPARE(window->document->changeCount(), changes + 1);
}

void GraphTextsTest::columnsPlottedTwiceAreConvertedOnce()
{
    GraphDocumentAnalyzer *document = documentWithGroups({ 2 });
    Column *shared = document->traces.at(0)->yColumn;
    // Both traces now point to one column, so a command that goes through the traces of the group
    // meets it twice.
    document->traces.at(1)->yColumn = shared;
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(document);
    runner.run(QStringLiteral("SetGroupUnits(%1, 1, \"mV\"); GetGroupUnits(%1, 1, u);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(stringOf(runner, "u"), QStringLiteral("V"));
    // One conversion takes 100 to 0.1; a second one, for the second trace, would leave 0.0001.
    QCOMPARE(shared->dataArray->at(0), 0.1);
    QCOMPARE(shared->getUnits().convertToString(false), QStringLiteral("V"));

    // The column is already in V and shown in mV, so giving the same units within a title must not
    // scale it again.
    runner.run(QStringLiteral("SetGroupTitle(%1, 1, \"U (mV)\");").arg(number(window)));
    QCOMPARE(shared->dataArray->at(0), 0.1);
    QCOMPARE(shared->fullTitle(), QStringLiteral("U (V)"));
}

void GraphTextsTest::columnTitleConvertsAndCountsAChange()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    window->document->setChangeCount(0);
    // Programs count columns from 1, so this is column 2 of the program below.
    Column *column = window->document->columns.at(1);
    runner.run(QStringLiteral("SetColumnTitle(%1, 2, \"I (pA)\"); GetColumnTitle(%1, 2, t);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(stringOf(runner, "t"), QStringLiteral("I (A)"));
    QCOMPARE(column->dataArray->at(0), 100e-12);
    QCOMPARE(window->document->changeCount(), 1);
}

void GraphTextsTest::notes()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    GraphDocument *document = window->document;
    document->setChangeCount(0);
    const QString w = number(window);

    // No notes have been added yet, and asking to show them must leave the box hidden.
    runner.run(QStringLiteral("ShowNotes(%1, true);").arg(w));
    QVERIFY(!view->notesDisplayed);

    // The type of the target variable decides the form: a string gets the whole text, a string
    // array one element per line. The array is declared with one element and has to grow to three.
    // Adding an empty text still adds a line.
    runner.run(QStringLiteral("string whole; string lines[1]; AddNotes(%1, \"one\"); AddNotes(%1, \"\"); AddNotes(%1, \"three\"); "
                              "GetNotes(%1, whole); GetNotes(%1, lines); ShowNotes(%1, true);")
                   .arg(w));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(stringOf(runner, "whole"), QStringLiteral("one\n\nthree"));
    QCOMPARE(stringsOf(runner, "lines"), QStringList({ "one", "", "three" }));
    QVERIFY(view->notesDisplayed);

    // Carriage return and line feed each end a line, so every pair of them leaves an empty entry,
    // and the text after the last one counts as an entry too.
    document->notes = QStringLiteral("a\r\nb\r\n");
    runner.run(QStringLiteral("string crlf[1]; GetNotes(%1, crlf);").arg(w));
    QCOMPARE(stringsOf(runner, "crlf"), QStringList({ "a", "", "b", "", "" }));

    // Hidden, so that no drawing keeps the box inside the view.
    runner.run(QStringLiteral("ShowNotes(%1, false); MoveNotes(%1, 1, -1);").arg(w));
    // Positions are fractions of the view. The 1 is held at 0.98 of the width and the -1 at 0, so
    // at a width of 500 the box starts at x = 490.
    QCOMPARE(view->notesRect.topLeft(), QPoint(int(std::floor(0.98 * view->width() + 0.5)), 0));
    runner.run(QStringLiteral("MoveNotes(%1, 0.5, 0.25);").arg(w));
    QCOMPARE(view->notesRect.topLeft(), QPoint(int(std::floor(0.5 * view->width() + 0.5)),
                                               int(std::floor(0.25 * view->height() + 0.5))));

    // SetNotes replaces the whole text, where AddNotes appended to it.
    runner.run(QStringLiteral("SetNotes(%1, \"new\"); GetNotes(%1, whole);").arg(w));
    QCOMPARE(stringOf(runner, "whole"), QStringLiteral("new"));
    // Adding, setting, showing and moving notes all leave the change count alone.
    QCOMPARE(document->changeCount(), 0);
}

void GraphTextsTest::commentAndEpisodeCount()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    window->document->setChangeCount(0);
    runner.macro().applyUpdates = false;
    // No paint of the view may be pending: it writes its own count into the label.
    QTest::qWait(50);
    // The episode count is passed as a variable here, not as a literal, so the command has to
    // evaluate its argument.
    runner.run(QStringLiteral("SetComment(%1, \"cell 4\"); GetComment(%1, c); s = \"3 of 7\"; SetEpisodeCount(%1, s);")
                   .arg(number(window)));
    // Restored before the first check, since the macro object is shared with the other tests.
    runner.macro().applyUpdates = true;
    QCOMPARE(runner.errorText(), QString());
    // The comment has to reach both the edit field of the window and the document.
    QCOMPARE(window->commentLineEdit()->text(), QStringLiteral("cell 4"));
    QCOMPARE(window->document->comment, QStringLiteral("cell 4"));
    QCOMPARE(stringOf(runner, "c"), QStringLiteral("cell 4"));
    QCOMPARE(window->episodeCounterLabel()->text(), QStringLiteral("3 of 7"));
    QCOMPARE(window->document->changeCount(), 0);
}

// The window for these rows has one group with two traces, so trace 9, group 4, group 2 and
// episode 3 of group 1 don't exist.
void GraphTextsTest::badInput_data()
{
    QTest::addColumn<QString>("program"); // %1 is the window number
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("report");
    QTest::newRow("trace") << "SetYTitle(%1, 9, \"V\");" << "Requested trace number : 9" << "Trace not found";
    QTest::newRow("group") << "SetGroupUnits(%1, 4, \"V\");" << "Requested group number : 4" << "Group not found";
    QTest::newRow("episode") << "GetEpisodeTitle(%1, 1, 3, t);"
                             << "Requested window number : %1, group number : 1, episode number : 3" << "Episode not found";
    QTest::newRow("set episode") << "SetEpisodeTitle(%1, 2, 1, \"I\");"
                                 << "Requested window number : %1, group number : 2, episode number : 1" << "Episode not found";
    // Columns count from 1, so 0 lies just below the first. The report calls the column number a
    // trace number.
    QTest::newRow("column 0") << "SetColumnTitle(%1, 0, \"I\");" << "Requested window number : %1, trace number : 0"
                              << "Trace not found";
    QTest::newRow("column past") << "GetColumnTitle(%1, 4, t);" << "Requested window number : %1, trace number : 4"
                                 << "Trace not found";
    QTest::newRow("notes into a number") << "double d; GetNotes(%1, d);" << "" << "String variable expected";
    // GetNotes picks its form by the type of the variable, so the variable has to be declared
    // first, unlike those of the other getters in these tests.
    QTest::newRow("notes into an undeclared name") << "GetNotes(%1, fresh);" << "" << "String variable expected";
}

void GraphTextsTest::badInput()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(QString, report);
    GraphProgramRunner runner;
    checkProgramStops(runner, runner.openWindow(documentWithGroups({ 2 })), program, line, report);
}

void GraphTextsTest::xTextsNeedAnXColumn_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("units") << "SetXUnits(%1, \"ms\");";
    QTest::newRow("title") << "SetXTitle(%1, \"T\");";
}

void GraphTextsTest::xTextsNeedAnXColumn()
{
    QFETCH(QString, program);
    // A document with one plain column of four values and neither an X column nor a trace.
    auto *document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    auto *values = new Variable(VariableType(VariableType::DoubleArray), 4u);
    document->appendColumn(new Column(values));
    GraphProgramRunner runner;
    // The missing X column is reported as trace number 1 not being found.
    checkProgramStops(runner, runner.openWindow(document), program, QStringLiteral("Requested window number : %1, trace number : 1"),
                      QStringLiteral("Trace not found"));
}

// Written out instead of using QTEST_MAIN because the application is of a class of its own and
// needs a start step before any test opens a window.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphTextsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphtexts.moc"
