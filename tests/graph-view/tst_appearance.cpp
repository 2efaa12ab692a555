// The appearance commands: front-trace steps, log axes, the axis style and what the view
// does around the appearance dialogs (placement, restores, preferences, change counts).
// The dialogs here are scripted stand-ins, never the dialogs themselves.

#include "data/Trace.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"
#include "graph-view/ViewEnvironment.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <functional>

namespace {

// A window with a view over groups of the given trace counts.
struct Graph {
    // Members are built in this order and destroyed in reverse. The document therefore outlives
    // the host and its view, which keep working on it, and view can be read from a host that
    // already exists.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    // The document is filled before the view is initialized, because the panels are made from the
    // groups that exist at that moment. The default {3, 1} gives four traces in two groups.
    explicit Graph(const QList<int>& traceCounts = {3, 1})
    {
        fillSyntheticGraph(document, traceCounts);
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
    }
};

// What the front-trace steps change.
QString appearance(const Trace* t)
{
    // Two traces give the same string only when all the values listed here agree. QColor::name()
    // yields #RRGGBB, so a change of alpha alone would not show.
    return QStringLiteral("%1 %2 %3 %4 %5%6%7 %8")
        .arg(t->color.name())
        .arg(t->symbolCode)
        .arg(t->symbolSize)
        .arg(t->lineThickness)
        .arg(t->showLine)
        .arg(t->showSymbols)
        .arg(t->showHistogram)
        .arg(t->histogramStyle);
}

// Leaves every dialog where the command put it.
class StillWindowManager : public WindowManager
{
public:
    void forceOnscreen(QWidget*) override {}
};

// Replaces the global window manager for the lifetime of a local object. The member initializer
// reads the old pointer before the constructor body overwrites it, and the destructor puts it back
// even when a failed check returns early from the test. Tests that compare dialog positions or
// sizes need it, since a correction by the real manager would alter the numbers.
struct WindowManagerSwap {
    StillWindowManager still;
    WindowManager* saved = gWindowManager;
    WindowManagerSwap() { gWindowManager = &still; }
    ~WindowManagerSwap() { gWindowManager = saved; }
};

// Shared rows for tests that run once per button. The text serves both as the label to click and,
// compared with "OK", as the sign that the dialog was accepted.
void okAndCancelRows()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Cancel") << "Cancel";
}

using Command = std::function<void(GraphView*)>;

// Turns the name in a data row into a call on the view, so that one test body can cover many
// commands. An unlisted name yields an empty std::function, and calling that throws
// std::bad_function_call.
Command command(const QString& name)
{
    // The map is built on the first call and kept. The entries take just a view, so
    // symbolsAndLines is fixed to page 0 here and intervalBars is reached through the view's
    // analyzer.
    static const QMap<QString, Command> commands = {
        {QStringLiteral("changeColor"), [](GraphView* v) { v->changeColor(); }},
        {QStringLiteral("changeSymbol"), [](GraphView* v) { v->changeSymbol(); }},
        {QStringLiteral("changeSymbolSize"), [](GraphView* v) { v->changeSymbolSize(); }},
        {QStringLiteral("incrementSymbolSize"), [](GraphView* v) { v->incrementSymbolSize(); }},
        {QStringLiteral("decrementSymbolSize"), [](GraphView* v) { v->decrementSymbolSize(); }},
        {QStringLiteral("changeLineThickness"), [](GraphView* v) { v->changeLineThickness(); }},
        {QStringLiteral("changePlotType"), [](GraphView* v) { v->changePlotType(); }},
        {QStringLiteral("axisAndScaleBar"), [](GraphView* v) { v->axisAndScaleBar(); }},
        {QStringLiteral("symbolsAndLines"), [](GraphView* v) { v->symbolsAndLines(0); }},
        {QStringLiteral("assignXYColumns"), [](GraphView* v) { v->assignXYColumns(); }},
        {QStringLiteral("assignErrorBarColumns"), [](GraphView* v) { v->assignErrorBarColumns(); }},
        {QStringLiteral("editNotes"), [](GraphView* v) { v->editNotes(); }},
        {QStringLiteral("eventMarkers"), [](GraphView* v) { v->eventMarkers(); }},
        {QStringLiteral("intervalBars"), [](GraphView* v) { v->analyzer->intervalBars(); }},
    };
    return commands.value(name);
}

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row. The preferences are global and a new view takes
    // its starting values from them, so they must be back at their defaults before a test builds
    // its Graph.
    void init() { graphPreferences() = GraphPreferences(); }
    void cleanup()
    {
        // Qt Test runs cleanup after a failed test too, so changed preferences do not leak into
        // the next row.
        graphPreferences() = GraphPreferences();
        // Scripts often capture locals of the test by reference. Those are gone by now, so the
        // script must not stay installed.
        StandInViewDialog::setScript({});
        viewDialogs() = ViewDialogs();
    }

    void frontTraceStepsChangeTheFrontEpisodeOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shift");
        // Seven commands, each without and with Shift, make fourteen rows.
        for (const char* name : {"changeColor", "changeSymbol", "changeSymbolSize", "incrementSymbolSize",
                                 "decrementSymbolSize", "changeLineThickness", "changePlotType"}) {
            QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s with Shift", name) << QString::fromLatin1(name) << true;
        }
    }

    void frontTraceStepsChangeTheFrontEpisodeOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, shift);
        Graph graph({3, 1});
        GraphView* view = graph.view;
        view->setFrontGroup(view->groupViews.first());
        // Episodes count from 1 within the front group, so 2 selects index 1 of the document's
        // traces, because the front group is the first one.
        view->frontEpisode = 2;
        view->shiftDown = shift;
        QStringList before;
        for (const Trace* trace : std::as_const(graph.document.traces))
            before << appearance(trace);
        // Cleared here so that a flag found set afterwards can only come from the command.
        for (GroupView* panel : std::as_const(view->groupViews))
            panel->pixmapDirty = false;
        const int changes = graph.document.changeCount();

        command(name)(view);

        for (qsizetype i = 0; i < graph.document.traces.size(); ++i) {
            // With {3, 1}, indexes 0 and 2 share the front group and index 3 lies in the other
            // one. A command that changed the whole group, or every trace, would fail at one of
            // them.
            const bool changed = appearance(graph.document.traces.at(i)) != before.at(i);
            QCOMPARE(changed, i == 1); // the second trace of the front group
        }
        // One command counts as one change of the document, whichever way it steps.
        QCOMPARE(graph.document.changeCount(), changes + 1);
        // Only the panel that shows the changed trace has to be drawn again; the other must keep
        // its picture.
        for (const GroupView* panel : std::as_const(view->groupViews))
            QCOMPARE(panel->pixmapDirty, panel == view->frontGroupView);
    }

    void colourStepsBackAndForthReturnToTheFirst()
    {
        Graph graph({2});
        GraphView* view = graph.view;
        view->setFrontGroup(view->groupViews.first());
        Trace* front = view->getFrontEpisode();
        // Stepping back and forth can only return to a colour that belongs to the cycle. The trace
        // is set to a fixed colour and stepped once, and the result becomes the starting point.
        front->color = QColor(0, 0, 0);
        front->nextColor(); // a colour of the cycle
        const QColor first = front->color;
        // Shift reverses the direction: two steps one way, then two steps the other way, add up to
        // none.
        view->shiftDown = true;
        view->changeColor();
        view->changeColor();
        // Without this check the test would also pass if changeColor did nothing at all.
        QVERIFY(front->color != first);
        view->shiftDown = false;
        view->changeColor();
        view->changeColor();
        QCOMPARE(front->color, first);
    }

    void frontTraceStepsWithoutFrontTraceDoNothing()
    {
        // This document gets no traces and so no groups. The view then makes no panels and has no
        // front group, which is the state these commands have to survive.
        GraphDocument document(fourCharCode("vplx"));
        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        QVERIFY(!host.view->frontGroupView);
        // Every step must return early when there is no front trace, and must not count a change
        // for it.
        for (const char* name : {"changeColor", "changeSymbol", "changeSymbolSize", "incrementSymbolSize",
                                 "decrementSymbolSize", "changeLineThickness", "changePlotType"})
            command(QString::fromLatin1(name))(host.view);
        QCOMPARE(document.changeCount(), 0);
    }

    void logAxesCycleAndLegendToggle()
    {
        Graph graph;
        GraphView* view = graph.view;
        // Pairs of (xLogAxis, yLogAxis) after each step, starting from two linear axes: Y alone, X
        // alone, both, and then linear again.
        const QList<QPair<bool, bool>> cycle = {{false, true}, {true, false}, {true, true}, {false, false}};
        for (int step = 0; step < 4; ++step) {
            // Switched off before each step, so that finding both on afterwards shows that
            // linearToLog itself turned autoscaling back on.
            view->autoScaleX = view->autoScaleY = false;
            view->linearToLog();
            QCOMPARE(qMakePair(view->xLogAxis, view->yLogAxis), cycle.at(step));
            QVERIFY(view->autoScaleX && view->autoScaleY);
            QCOMPARE(graph.document.changeCount(), step + 1);
        }
        // Shift walks the cycle backwards: from both linear, one step leads straight to both
        // logarithmic, the last state before the wrap.
        view->shiftDown = true;
        view->linearToLog();
        QVERIFY(view->xLogAxis && view->yLogAxis);

        const bool shown = view->legendDisplayed;
        view->showSymbolLegend();
        QCOMPARE(view->legendDisplayed, !shown);
        // Four plain steps, one step with Shift and one legend toggle make six changes.
        QCOMPARE(graph.document.changeCount(), 6);
    }

    void axisDialogCancelRestoresAndOkMakesDefaults_data() { okAndCancelRows(); }

    void axisDialogCancelRestoresAndOkMakesDefaults()
    {
        QFETCH(QString, button);
        const bool accepted = button == QLatin1String("OK");
        Graph graph;
        GraphView* view = graph.view;
        QFont changedFont(QStringLiteral("Courier"), 21);
        // The script stands in for the user's edits and writes straight into the view, so Cancel
        // has something to undo. The flags are inverted, not set, which makes them differ from the
        // defaults whatever those are.
        StandInViewDialog::setScript([&](StandInViewDialog* dialog, int) {
            GraphView* v = dialog->view;
            v->axesDisplayed = !v->axesDisplayed;
            v->verticalMinorGridDisplayed = !v->verticalMinorGridDisplayed;
            v->yTicksInside = !v->yTicksInside;
            v->autoAdjustAxisTitleFont = !v->autoAdjustAxisTitleFont;
            v->gridLineThickness = 3.0;
            v->minorYTickLength = 11;
            v->scaleBarFont = changedFont;
            v->xLogAxis = true;
            v->axesCrossAtZero = true;
        });
        // Layouts have happened while the graph was set up, so only the difference counts. The
        // dialog must add exactly one, after Cancel as well as after OK.
        const int layouts = view->layoutCount;
        ModalAnswerer answerer;
        answerer.clickButton(button);
        view->axisAndScaleBar();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));

        QVERIFY(view->xLogAxis);         // neither kept nor restored
        QVERIFY(view->axesCrossAtZero);
        QCOMPARE(view->layoutCount, layouts + 1);
        // A fresh object holds the built-in defaults. The view began with the same values, because
        // init() had reset the global preferences before the graph was built.
        const GraphPreferences defaults;
        const GraphPreferences& prefs = graphPreferences();
        // After Cancel both sides must be as before: the view gets its old values back and the
        // preferences never receive the edited ones.
        if (!accepted) {
            QCOMPARE(view->axesDisplayed, defaults.axesDisplayed);
            QCOMPARE(view->verticalMinorGridDisplayed, defaults.verticalMinorGridDisplayed);
            QCOMPARE(view->yTicksInside, defaults.yTicksInside);
            QCOMPARE(view->autoAdjustAxisTitleFont, defaults.autoAdjustAxisTitleFont);
            QCOMPARE(view->gridLineThickness, defaults.gridLineThickness);
            QCOMPARE(view->minorYTickLength, defaults.minorYTickLength);
            QCOMPARE(view->scaleBarFont, defaults.scaleBarFont);
            QCOMPARE(prefs.axesDisplayed, defaults.axesDisplayed);
            QCOMPARE(prefs.scaleBarFont, defaults.scaleBarFont);
            QCOMPARE(prefs.minorYTickLength, defaults.minorYTickLength);
            return;
        }
        // After OK the edited values become the defaults for later graphs, so the preferences must
        // hold what the script wrote into the view.
        QCOMPARE(prefs.axesDisplayed, !defaults.axesDisplayed);
        QCOMPARE(prefs.verticalMinorGridDisplayed, !defaults.verticalMinorGridDisplayed);
        QCOMPARE(prefs.yTicksInside, !defaults.yTicksInside);
        QCOMPARE(prefs.autoAdjustAxisTitleFont, !defaults.autoAdjustAxisTitleFont);
        QCOMPARE(prefs.gridLineThickness, 3.0);
        QCOMPARE(prefs.minorYTickLength, 11);
        QCOMPARE(prefs.scaleBarFont, changedFont);

        // A second graph shows that the new defaults reach a view when it is set up. The log axis
        // is not among them: it was switched on in the first view, yet the next one starts linear.
        Graph next;
        QCOMPARE(next.view->axesDisplayed, !defaults.axesDisplayed);
        QCOMPARE(next.view->scaleBarFont, changedFont);
        QCOMPARE(next.view->minorYTickLength, 11);
        QVERIFY(!next.view->xLogAxis);
    }

    void copyAxisStyleShowsItsMessage()
    {
        Graph graph;
        QString text;
        QString title;
        ModalAnswerer answerer;
        // The callback runs while the message is still open, the only time its title and text can
        // be read. Were the dialog not a QMessageBox, text would stay empty and the comparison
        // below would fail.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            title = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
        });
        graph.view->copyAxisStyle();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(title, QStringLiteral("Axis Style"));
        QCOMPARE(text, QStringLiteral("'Copy Axis Style' also sets the default style. \n\nThe axis style of the front "
                                      "graph will now be used \nas the default when creating new graph files or "
                                      "windows. \n\nFor existing graph files, use 'Paste Axis Style'."));
        // The flag is raised while a dialog is open and has to be down again once the command has
        // returned.
        QVERIFY(!wmApp()->dialogShowing);
    }

    void axisStyleMembership_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("moved");
        // Members of the axis style: both Copy and Paste must carry them.
        for (const char* name :
             {"groupAxisTitlesDisplayed", "verticalYTitles", "axesDisplayed", "allXAxesDisplayed",
              "xScaleBarsDisplayed", "yScaleBarsDisplayed", "xBarLockedToY", "horizontalMajorGridDisplayed",
              "horizontalMinorGridDisplayed", "verticalMajorGridDisplayed", "verticalMinorGridDisplayed",
              "xTicksInside", "xTicksOutside", "yTicksInside", "yTicksOutside", "autoAdjustAxisTitleFont",
              "fileNameDisplayed", "eventsDisplayed", "eventNotesDisplayed", "eventNotesCascade",
              "legendDisplayed", "notesDisplayed", "axisLineThickness", "majorXTickLength", "axisTitleFont"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << true;
        // These two exist in the view and in the preferences too, but they are not part of the
        // axis style, so neither command may touch them.
        for (const char* name : {"titleBelowIntervalBar", "rasterAutoAdjust"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
    }

    // Each member travels from the view to the preferences and back, or neither way.
    void axisStyleMembership()
    {
        QFETCH(QString, member);
        QFETCH(bool, moved);
        using Flag = QPair<bool GraphView::*, bool GraphPreferences::*>;
        // Pointers to members let one test body handle every bool. The pair need not share a name:
        // fileNameDisplayed in the view belongs to graphFileNameDisplayed in the preferences. A
        // new bool in the data rows needs an entry here, or it falls through to the font branch
        // below.
        const QMap<QString, Flag> flags = {
            {"groupAxisTitlesDisplayed", {&GraphView::groupAxisTitlesDisplayed, &GraphPreferences::groupAxisTitlesDisplayed}},
            {"verticalYTitles", {&GraphView::verticalYTitles, &GraphPreferences::verticalYTitles}},
            {"axesDisplayed", {&GraphView::axesDisplayed, &GraphPreferences::axesDisplayed}},
            {"allXAxesDisplayed", {&GraphView::allXAxesDisplayed, &GraphPreferences::allXAxesDisplayed}},
            {"xScaleBarsDisplayed", {&GraphView::xScaleBarsDisplayed, &GraphPreferences::xScaleBarsDisplayed}},
            {"yScaleBarsDisplayed", {&GraphView::yScaleBarsDisplayed, &GraphPreferences::yScaleBarsDisplayed}},
            {"xBarLockedToY", {&GraphView::xBarLockedToY, &GraphPreferences::xBarLockedToY}},
            {"horizontalMajorGridDisplayed", {&GraphView::horizontalMajorGridDisplayed, &GraphPreferences::horizontalMajorGridDisplayed}},
            {"horizontalMinorGridDisplayed", {&GraphView::horizontalMinorGridDisplayed, &GraphPreferences::horizontalMinorGridDisplayed}},
            {"verticalMajorGridDisplayed", {&GraphView::verticalMajorGridDisplayed, &GraphPreferences::verticalMajorGridDisplayed}},
            {"verticalMinorGridDisplayed", {&GraphView::verticalMinorGridDisplayed, &GraphPreferences::verticalMinorGridDisplayed}},
            {"xTicksInside", {&GraphView::xTicksInside, &GraphPreferences::xTicksInside}},
            {"xTicksOutside", {&GraphView::xTicksOutside, &GraphPreferences::xTicksOutside}},
            {"yTicksInside", {&GraphView::yTicksInside, &GraphPreferences::yTicksInside}},
            {"yTicksOutside", {&GraphView::yTicksOutside, &GraphPreferences::yTicksOutside}},
            {"autoAdjustAxisTitleFont", {&GraphView::autoAdjustAxisTitleFont, &GraphPreferences::autoAdjustAxisTitleFont}},
            {"fileNameDisplayed", {&GraphView::fileNameDisplayed, &GraphPreferences::graphFileNameDisplayed}},
            {"eventsDisplayed", {&GraphView::eventsDisplayed, &GraphPreferences::eventsDisplayed}},
            {"eventNotesDisplayed", {&GraphView::eventNotesDisplayed, &GraphPreferences::eventNotesDisplayed}},
            {"eventNotesCascade", {&GraphView::eventNotesCascade, &GraphPreferences::eventNotesCascade}},
            {"legendDisplayed", {&GraphView::legendDisplayed, &GraphPreferences::legendDisplayed}},
            {"notesDisplayed", {&GraphView::notesDisplayed, &GraphPreferences::notesDisplayed}},
            {"titleBelowIntervalBar", {&GraphView::titleBelowIntervalBar, &GraphPreferences::titleBelowIntervalBar}},
            {"rasterAutoAdjust", {&GraphView::rasterAutoAdjust, &GraphPreferences::rasterAutoAdjust}},
        };
        Graph graph;
        GraphView* view = graph.view;
        GraphPreferences& prefs = graphPreferences();
        // Sets the member in the view (or the preference) to a value unlike the other side's.
        std::function<void(bool toView)> change;
        // Tells whether view and preference hold equal values at the moment of the call.
        std::function<bool()> same;
        if (flags.contains(member)) {
            const Flag f = flags.value(member);
            // Copies the view pointer and the member pair but refers to the global preferences, so
            // that writes reach the real object. Taking the opposite of the other side guarantees
            // a difference for a bool.
            change = [=, &prefs](bool toView) {
                if (toView)
                    view->*f.first = !(prefs.*f.second);
                else
                    prefs.*f.second = !(view->*f.first);
            };
            same = [=, &prefs] { return view->*f.first == prefs.*f.second; };
        } else if (member == QLatin1String("axisLineThickness")) {
            // The two directions use different numbers. Once Copy has made both sides 2.5, writing
            // 1.75 to the preference makes them differ again.
            change = [=, &prefs](bool toView) {
                (toView ? view->axisLineThickness : prefs.axisLineThickness) = toView ? 2.5 : 1.75;
            };
            same = [=, &prefs] { return view->axisLineThickness == prefs.axisLineThickness; };
        } else if (member == QLatin1String("majorXTickLength")) {
            // The same scheme with whole numbers: 17 goes into the view first, 13 into the
            // preference later.
            change = [=, &prefs](bool toView) {
                (toView ? view->majorXTickLength : prefs.majorXTickLength) = toView ? 17 : 13;
            };
            same = [=, &prefs] { return view->majorXTickLength == prefs.majorXTickLength; };
        } else {
            // Reached for axisTitleFont, the one remaining name in the data rows. The point sizes
            // 19 and 23 make the two fonts unequal.
            change = [=, &prefs](bool toView) {
                (toView ? view->axisTitleFont : prefs.axisTitleFont) = QFont(QStringLiteral("Courier"), toView ? 19 : 23);
            };
            same = [=, &prefs] { return view->axisTitleFont == prefs.axisTitleFont; };
        }

        // First half, from view to preferences. The sides must differ before the command, or
        // equality afterwards would prove nothing.
        change(true);
        QVERIFY(!same());
        // copyAxisStyle shows a message that has to be answered; pasteAxisStyle below opens none.
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        view->copyAxisStyle();
        QVERIFY(answerer.allAnswered());
        // For titleBelowIntervalBar and rasterAutoAdjust moved is false, so here the difference
        // must remain.
        QCOMPARE(same(), moved);

        // Second half, from preferences to view. This works for members that are not moved too:
        // with the view at true and the preference at false, the preference is set to the opposite
        // of true, which is false, and they still differ.
        change(false);
        QVERIFY(!same());
        // Paste may change the view's fields, but it must leave the window alone. The label and
        // the list of recorded calls are kept for comparison, which matters most for the
        // fileNameDisplayed row.
        const QString label = graph.host.fileNameLabelText();
        const QStringList calls = graph.host.calls;
        const int changes = graph.document.changeCount();
        view->pasteAxisStyle();
        QCOMPARE(same(), moved);
        // Paste counts as one change even when the member under test does not move.
        QCOMPARE(graph.document.changeCount(), changes + 1);
        QCOMPARE(graph.host.fileNameLabelText(), label);
        QCOMPARE(graph.host.calls, calls);
    }

    void symbolDialogOpensPageAndCancelRestoresEveryTrace_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("shownPage");
        QTest::newRow("page 0, Cancel") << 0 << "Cancel" << 0;
        QTest::newRow("page 1, Cancel") << 1 << "Cancel" << 1;
        QTest::newRow("page 3, OK") << 3 << "OK" << 3;
        // The dialog has four pages, 0 to 3. A page beyond them is ignored and the first one stays
        // open.
        QTest::newRow("page 7 stays on page 0, OK") << 7 << "OK" << 0;
    }

    void symbolDialogOpensPageAndCancelRestoresEveryTrace()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(int, shownPage);
        WindowManagerSwap windowManager;
        // The current factory is copied before it is replaced. A wrapper that looked it up through
        // viewDialogs() when called would find itself and never end.
        const ViewDialogs::Factory standIn = viewDialogs().symbolAndLine;
        viewDialogs().symbolAndLine = [standIn](GraphView* view) {
            QDialog* dialog = standIn(view);
            auto* tabs = new QTabWidget(dialog);
            for (const char* name : {"Line", "Symbol", "Histogram", "Error Bars"})
                tabs->addTab(new QWidget, QString::fromLatin1(name));
            return dialog;
        };
        // Edits the traces of both groups, since Cancel has to restore the whole document and not
        // just the front group.
        StandInViewDialog::setScript([](StandInViewDialog* dialog, int) {
            for (Trace* trace : std::as_const(dialog->view->document->traces)) {
                trace->nextColor();
                trace->symbolSize = 9;
                trace->lineThickness = 2.0;
            }
        });
        Graph graph({2, 1});
        GraphView* view = graph.view;
        QStringList before;
        for (const Trace* trace : std::as_const(graph.document.traces))
            before << appearance(trace);
        // No page has index -1, so the comparison fails if the callback never runs.
        int openPage = -1;
        ModalAnswerer answerer;
        answerer.clickButton(button, [&](QWidget* modal) {
            openPage = modal->findChild<QTabWidget*>()->currentIndex();
            // Moving the dialog away from where it was placed shows that its position is read on
            // closing. The expected point is the same for both buttons.
            modal->move(321, 123);
        });
        // Cleared so that the check below sees the request made by this command. A redraw is
        // expected after Cancel as well, because restoring the traces also changes the picture.
        view->redrawPending = false;
        view->symbolsAndLines(page);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(openPage, shownPage);
        QCOMPARE(QPoint(graphPreferences().symbolDialogLocationX, graphPreferences().symbolDialogLocationY),
                 QPoint(321, 123));
        QVERIFY(view->redrawPending);
        // After Cancel every trace must match its old string; after OK every trace must differ, as
        // the script edited all of them.
        for (qsizetype i = 0; i < graph.document.traces.size(); ++i)
            QCOMPARE(appearance(graph.document.traces.at(i)) == before.at(i), button == QLatin1String("Cancel"));
    }

    void columnDialogsRedrawOnlyWhenAccepted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        // No script is set: these rows look only at what the button itself brings about.
        for (const char* name : {"assignXYColumns", "assignErrorBarColumns"}) {
            QTest::addRow("%s OK", name) << QString::fromLatin1(name) << "OK";
            QTest::addRow("%s Cancel", name) << QString::fromLatin1(name) << "Cancel";
        }
    }

    void columnDialogsRedrawOnlyWhenAccepted()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);
        WindowManagerSwap windowManager;
        Graph graph;
        // Setting up the graph may have asked for a redraw, so the flag is cleared before the
        // command.
        graph.view->redrawPending = false;
        ModalAnswerer answerer;
        answerer.clickButton(button);
        command(name)(graph.view);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(graph.view->redrawPending, button == QLatin1String("OK"));
    }

    void notesTravelAsPlainText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("changes");
        // The tags and the line break must come back character for character, which fails if the
        // text is treated as rich text anywhere on the way.
        QTest::newRow("OK, text shown") << "OK" << "<b>Bath</b> 32 C\nPipette 4 MOhm" << true
                                        << "<b>Bath</b> 32 C\nPipette 4 MOhm" << true << 1;
        // Ticking the box does not show empty notes: notesDisplayed stays false. The accepted
        // dialog still counts as a change.
        QTest::newRow("OK, empty text stays hidden") << "OK" << "" << true << "" << false << 1;
        QTest::newRow("OK, box off") << "OK" << "Kept" << false << "Kept" << false << 1;
        // The expected text is the note that the test puts into the document before opening the
        // dialog.
        QTest::newRow("Cancel changes nothing") << "Cancel" << "Other" << true << "First <i>note</i>" << false
                                                << 0;
    }

    void notesTravelAsPlainText()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, checked);
        QFETCH(QString, notes);
        QFETCH(bool, shown);
        QFETCH(int, changes);
        WindowManagerSwap windowManager;
        const ViewDialogs::Factory standIn = viewDialogs().notes;
        viewDialogs().notes = [standIn](GraphView* view) {
            QDialog* dialog = standIn(view);
            (new QCheckBox(dialog))->setObjectName(QStringLiteral("showNotesCheckBox"));
            (new QPlainTextEdit(dialog))->setObjectName(QStringLiteral("notes"));
            return dialog;
        };
        StandInViewDialog::setScript([&](StandInViewDialog* dialog, int) {
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(typed);
            dialog->findChild<QCheckBox*>(QStringLiteral("showNotesCheckBox"))->setChecked(checked);
            // An unusual size, so that finding 420 by 310 in the preferences shows it was stored
            // from this dialog. Both buttons store it, Cancel included.
            dialog->resize(420, 310);
        });
        Graph graph;
        graph.document.notes = QStringLiteral("First <i>note</i>");
        QString opened;
        ModalAnswerer answerer;
        // Reads the text with which the dialog opened. The check on opened holds only if this
        // callback runs before the script types its own text, so the script has to act after it.
        answerer.clickButton(button, [&](QWidget* modal) {
            opened = modal->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->toPlainText();
        });
        graph.view->editNotes();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(opened, QStringLiteral("First <i>note</i>"));
        QCOMPARE(graph.document.notes, notes);
        QCOMPARE(graph.view->notesDisplayed, shown);
        QCOMPARE(graph.document.changeCount(), changes);
        QCOMPARE(QSize(graphPreferences().notesDialogWidth, graphPreferences().notesDialogHeight), QSize(420, 310));
    }

    void eventMarkersStoreTheirDefaultsOnlyWhenAccepted_data() { okAndCancelRows(); }

    void eventMarkersStoreTheirDefaultsOnlyWhenAccepted()
    {
        QFETCH(QString, button);
        const bool accepted = button == QLatin1String("OK");
        const ViewDialogs::Factory standIn = viewDialogs().eventMarkers;
        viewDialogs().eventMarkers = [standIn](GraphView* view) {
            QDialog* dialog = standIn(view);
            for (const char* name : {"showEventMarkers", "showEventNotes", "cascadeEventNotes"})
                (new QCheckBox(dialog))->setObjectName(QString::fromLatin1(name));
            return dialog;
        };
        StandInViewDialog::setScript([](StandInViewDialog* dialog, int) {
            dialog->findChild<QCheckBox*>(QStringLiteral("showEventMarkers"))->setChecked(true);
            auto* cascade = dialog->findChild<QCheckBox*>(QStringLiteral("cascadeEventNotes"));
            // A partly ticked box counts as on: after OK the cascade setting is expected to be
            // true.
            cascade->setTristate(true);
            cascade->setCheckState(Qt::PartiallyChecked);
        });
        Graph graph;
        // Set in the view before the dialog opens, so the matching box must start ticked. The
        // script leaves that box alone, and OK then carries the value into the preferences.
        graph.view->eventNotesDisplayed = true;
        bool notesBox = false;
        ModalAnswerer answerer;
        answerer.clickButton(button, [&](QWidget* modal) {
            notesBox = modal->findChild<QCheckBox*>(QStringLiteral("showEventNotes"))->isChecked();
        });
        graph.view->eventMarkers();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(notesBox);
        const GraphPreferences& prefs = graphPreferences();
        // After Cancel these are all expected to be false, the values they have when the test
        // begins. The view's own eventNotesDisplayed is left out, since the test itself set it to
        // true.
        QCOMPARE(graph.view->eventsDisplayed, accepted);
        QCOMPARE(graph.view->eventNotesCascade, accepted);
        QCOMPARE(prefs.eventsDisplayed, accepted);
        QCOMPARE(prefs.eventNotesDisplayed, accepted);
        QCOMPARE(prefs.eventNotesCascade, accepted);
        // Even an accepted dialog leaves the change count alone, unlike the notes and interval bar
        // dialogs.
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void intervalBarsGetTheFiguresAndCountWhenAccepted_data() { okAndCancelRows(); }

    void intervalBarsGetTheFiguresAndCountWhenAccepted()
    {
        QFETCH(QString, button);
        const bool accepted = button == QLatin1String("OK");
        WindowManagerSwap windowManager;
        // Overrides a single query, so that the dialog must receive 4, a number the test can
        // recognize.
        struct Figures : ViewEnvironment {
            int significantFigures() const override { return 4; }
        } figures;
        installViewEnvironment(&figures);
        // The edit is made in the view. It may become the default for new graphs only when the
        // dialog is accepted.
        StandInViewDialog::setScript([](StandInViewDialog* dialog, int) { dialog->view->titleBelowIntervalBar = true; });
        Graph graph;
        graph.view->redrawPending = false;
        // A missing property also converts to 0, so only a precision that was really handed over
        // gives 4.
        int precision = 0;
        ModalAnswerer answerer;
        answerer.clickButton(button, [&](QWidget* modal) { precision = modal->property("precision").toInt(); });
        graph.view->analyzer->intervalBars();
        // Removed before the first check: a failing QVERIFY2 returns at once and would leave the
        // global pointer aimed at a local that no longer exists.
        installViewEnvironment(nullptr);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(precision, 4);
        QCOMPARE(graph.view->redrawPending, accepted);
        QCOMPARE(graph.document.changeCount(), accepted ? 1 : 0);
        QCOMPARE(graphPreferences().titleBelowIntervalBar, accepted);
    }

    void dialogsArePlacedNamedAndFlagged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("origin"); // "parent", "view" or "" for a dialog not moved
        // An empty origin marks a dialog without a stored position; for it only the name, the flag
        // and the missing parent are checked.
        QTest::newRow("axisAndScaleBar") << "axisAndScaleBar" << "AxisAndScaleBar" << "";
        QTest::newRow("symbolsAndLines") << "symbolsAndLines" << "symbolDialog" << "parent";
        QTest::newRow("assignXYColumns") << "assignXYColumns" << "ColumnAssignmentDialog" << "view";
        QTest::newRow("assignErrorBarColumns") << "assignErrorBarColumns" << "ErrorBarColumnAssignmentDialog"
                                               << "view";
        QTest::newRow("editNotes") << "editNotes" << "Notes" << "view";
        QTest::newRow("eventMarkers") << "eventMarkers" << "EventMarkers" << "";
        QTest::newRow("intervalBars") << "intervalBars" << "IntervalBarDialog" << "view";
    }

    // Never placed: beside the origin; placed: where the pair says; moved: stored.
    void dialogsArePlacedNamedAndFlagged()
    {
        QFETCH(QString, name);
        QFETCH(QString, objectName);
        QFETCH(QString, origin);
        using Pair = QPair<int GraphPreferences::*, int GraphPreferences::*>;
        // Where each command keeps its dialog's position. Both column dialogs share one pair. The
        // commands with an empty origin have no entry, and value() would give them null member
        // pointers, so each use of the map must stay behind a check of origin.
        const QMap<QString, Pair> pairs = {
            {"symbolsAndLines", {&GraphPreferences::symbolDialogLocationX, &GraphPreferences::symbolDialogLocationY}},
            {"assignXYColumns",
             {&GraphPreferences::assignTraceColumnsDialogLocationX, &GraphPreferences::assignTraceColumnsDialogLocationY}},
            {"assignErrorBarColumns",
             {&GraphPreferences::assignTraceColumnsDialogLocationX, &GraphPreferences::assignTraceColumnsDialogLocationY}},
            {"editNotes", {&GraphPreferences::notesDialogLocationX, &GraphPreferences::notesDialogLocationY}},
            {"intervalBars",
             {&GraphPreferences::intervalBarDialogLocationX, &GraphPreferences::intervalBarDialogLocationY}},
        };
        WindowManagerSwap windowManager;
        Graph graph;
        // Moved away from the corner of the screen and really shown, so that the window position
        // and mapToGlobal give usable, distinct origins.
        graph.host.move(90, 70);
        graph.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph.host));
        GraphView* view = graph.view;
        // The place for a dialog without a stored position: plotLeft to the right of the window's
        // or the view's top left corner. With the window at (90, 70) and a plotLeft of 40, that
        // would be (130, 70).
        const QPoint fallback = (origin == QLatin1String("parent") ? graph.host.pos() : view->mapToGlobal(QPoint()))
                                + QPoint(view->plotLeft, 0);

        // A stored (0, 0) means never placed. The first round therefore expects the fallback, and
        // the second expects exactly (260, 140).
        for (const QPoint kept : {QPoint(), QPoint(260, 140)}) {
            if (!origin.isEmpty()) {
                // Written anew in each round, because closing the dialog in the first round has
                // stored (300, 200) in the same pair.
                graphPreferences().*pairs.value(name).first = kept.x();
                graphPreferences().*pairs.value(name).second = kept.y();
            }
            QPoint shown;
            QString shownName;
            bool flag = false;
            bool topLevel = false;
            ModalAnswerer answerer;
            // Cancel is enough here, since the position is stored however the dialog ends. All the
            // values are taken while it is open; afterwards the flag is already down.
            answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
                shown = modal->pos();
                shownName = modal->objectName();
                flag = wmApp()->dialogShowing;
                topLevel = !modal->parentWidget();
                modal->move(300, 200);
            });
            command(name)(view);
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
            QCOMPARE(shownName, objectName);
            QVERIFY(flag);
            QVERIFY(topLevel);
            QVERIFY(!wmApp()->dialogShowing);
            // Without a stored position a second round would only repeat the first.
            if (origin.isEmpty())
                break;
            QCOMPARE(shown, kept.isNull() ? fallback : kept);
            const Pair pair = pairs.value(name);
            QCOMPARE(QPoint(graphPreferences().*pair.first, graphPreferences().*pair.second), QPoint(300, 200));
        }
    }

    void closingTheGraphDuringADialogIsSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        for (const char* name : {"axisAndScaleBar", "symbolsAndLines", "assignXYColumns", "editNotes",
                                 "eventMarkers", "intervalBars"}) {
            QTest::addRow("%s OK", name) << QString::fromLatin1(name) << "OK";
            QTest::addRow("%s Cancel", name) << QString::fromLatin1(name) << "Cancel";
        }
    }

    void closingTheGraphDuringADialogIsSafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);
        WindowManagerSwap windowManager;
        // Declared outside the host, so the document survives when the host is deleted below.
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2});
        // On the heap, since the script deletes it in the middle of the command. That is also why
        // this test does not use Graph, whose host is a member.
        auto* host = new StandInGraphHost;
        host->view->initializeGraphView(host, &document);
        host->view->createGroupViewsFromGroupList();
        // A QPointer turns null by itself when the view is destroyed, so it can still be tested
        // afterwards.
        QPointer<GraphView> view = host->view;
        // Takes the window and its view away while the command waits for the dialog. The dialog
        // has no parent widget, as the placement test checks, so it is not deleted along with
        // them. Once it ends, the command must notice that its view is gone and neither restore
        // nor store anything through it.
        StandInViewDialog::setScript([&](StandInViewDialog*, int) { delete host; });
        ModalAnswerer answerer;
        answerer.clickButton(button);
        command(name)(view);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // Shows that the script really ran and that the view went with its host; otherwise the
        // test would pass without having tried the case.
        QVERIFY(!view);
    }

    void editTextMakesOneEditor()
    {
        Graph graph;
        // The first call creates the editor and later calls return the same one. The count of
        // children named textEdit rules out a second editor hidden behind the first.
        QTextEdit* editor = graph.view->editText();
        QCOMPARE(graph.view->editText(), editor);
        QCOMPARE(graph.view->findChildren<QTextEdit*>(QStringLiteral("textEdit")).size(), 1);
        QCOMPARE(editor->parentWidget(), graph.view);
        QCOMPARE(graph.view->textEdit.data(), editor);
        QCOMPARE(editor->toPlainText(), QStringLiteral("A text label"));
        QCOMPARE(editor->pos(), QPoint(100, 100));
        QCOMPARE(editor->frameShadow(), QFrame::Sunken);
        QCOMPARE(editor->lineWidth(), 3);
        QCOMPARE(editor->midLineWidth(), 2);
        QCOMPARE(editor->contentsMargins(), QMargins(4, 4, 4, 4));
        QCOMPARE(editor->palette().color(QPalette::Base), graphPreferences().graphPaperColor);
        // isHidden() and not isVisible(): the window is never shown in this test, so isVisible()
        // would be false even for an editor that had been told to show.
        QVERIFY(!editor->isHidden());
    }
};

// Has to come after the complete class. The .moc file included below it holds the class's
// meta-object code, needed because a Q_OBJECT class is declared in a .cpp file, and Qt Test finds
// the private slots through it.
VESPOLAR_GRAPHVIEW_TEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
