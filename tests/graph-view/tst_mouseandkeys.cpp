// The graph view's mouse and keys on a shown two-group graph: zoom drags and clicks, the
// zoom states behind double and triple clicks, drags of the boxes, scale bars and panel
// edges, the dialogs of double clicks, the keys, the routing to the measurement modes and
// the zoom box on the overlay.

#include "data/Trace.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/MeasurementHooks.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QSignalSpy>
#include <QTabWidget>

#include <functional>

namespace {

// Records the toolbar clicks with the Shift state the view shows at that moment; takes
// them only when asked, else the view runs the button's command itself.
class ToolbarHost : public StandInGraphHost
{
public:
    // Notes the button and the Shift state at the moment of the call, since the view may show a
    // different Shift to the command than the keyboard has. The result tells the view whether the
    // click was taken.
    bool clickToolbarButton(ToolbarButton button) override
    {
        clicks.append(QStringLiteral("%1 shift=%2").arg(int(button)).arg(int(view->shiftDown)));
        return takesClicks;
    }
    QStringList clicks;
    bool takesClicks = false;
};

// A shown window with two tiled groups; the lower panel, which carries the X axis, in front.
struct Graph {
    // Declared before the host, so the document is still there while the host and its view are
    // destroyed.
    GraphDocument document{fourCharCode("vplx")};
    ToolbarHost host;
    GraphView* view = host.view;
    GroupView* panel = nullptr;

    explicit Graph(int tracesPerGroup = 3)
    {
        fillSyntheticGraph(document, {tracesPerGroup, tracesPerGroup}, 40);
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        host.resize(640, 520);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        view->tileGroups();
        settle();
        // Looks the panel up by its X axis instead of by index. The flag is set by the layout, so
        // the graph has to be settled first.
        for (GroupView* each : std::as_const(view->groupViews))
            if (each->hasXAxis)
                panel = each;
        QVERIFY(panel);
        // The helpers below and most key commands refer to the front group, so the panel found is
        // put in front before a test begins.
        view->setFrontGroup(panel);
        settle();
        QCOMPARE(view->frontGroupView, panel);
    }

    // Repaints at once and then handles the waiting events, so that rectangles and ranges are up
    // to date before a test reads them.
    void settle()
    {
        view->repaint();
        QCoreApplication::processEvents();
    }
    // A point of the front plot, by fractions of its width and height.
    QPoint at(double fx, double fy) const
    {
        const QRect plot = QRect(panel->plotRect).translated(panel->topLeft());
        return QPoint(plot.left() + int(fx * (plot.width() - 1)), plot.top() + int(fy * (plot.height() - 1)));
    }
    // The panel keeps its rectangles relative to its own corner, while mouse events go to the
    // view. Hence the translation by the panel's top left.
    QPoint inXAxis() const { return QRect(panel->xAxisRect).translated(panel->topLeft()).center(); }
    QPoint inYAxis() const { return QRect(panel->yAxisRect).translated(panel->topLeft()).center(); }
    // Five pixels inside the lower right corner, where a press takes hold of the panel's edge and
    // not of the plot.
    QPoint grip() const { return panel->bottomRight() - QPoint(5, 5); }

    // The order is X minimum, X maximum, Y minimum, Y maximum; the tests index into it.
    QList<double> ranges() const
    {
        return {view->xDisplayMin, view->xDisplayMax, panel->yDisplayMin, panel->yDisplayMax};
    }
    // Takes a point in view coordinates, as at() gives it, and passes it on without subtracting
    // the panel's corner.
    QPointF toData(QPoint p) const
    {
        double x = 0.0;
        double y = 0.0;
        panel->convertFromScreenCoordinate(p.x(), p.y(), x, y);
        return {x, y};
    }
    // The modifiers go with the press and the release, while the move carries none.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
    }
};

// The cast gives null when the application object is of another type, which cleanup() checks
// before using it.
WindowManagerApplication* application()
{
    return qobject_cast<WindowManagerApplication*>(QCoreApplication::instance());
}

// Every measurement operation the view calls, in order.
class RecordingHooks : public MeasurementHooks
{
public:
    void resetCursorMeasureRange(GraphView&, QMouseEvent*) override { calls << "resetCursorMeasureRange"; }
    // Also sets the flag that marks a drag of the range's upper end. The test can then see that
    // the view clears it on release.
    void updateCursorMeasureRange(GraphView& view, QMouseEvent*) override
    {
        calls << "updateCursorMeasureRange";
        view.draggingRangeMax = true;
    }
    void reportMouseMeasureDialogClick(GraphView&, QMouseEvent*) override { calls << "reportMouseMeasureDialogClick"; }
    void updateMouseDialog(GraphView&, QMouseEvent*) override { calls << "updateMouseDialog"; }
    void updateLocationMeasure(GraphView&, QMouseEvent*) override { calls << "updateLocationMeasure"; }
    void updatePointDialog(GraphView&, QMouseEvent*) override { calls << "updatePointDialog"; }
    void drawAmplitudeDifferenceFeedback(GraphView& view) override { calls << feedback("difference", view); }
    void drawDistanceFeedback(GraphView& view) override { calls << feedback("distance", view); }
    void drawAmplitudeFeedback(GraphView& view) override { calls << feedback("amplitude", view); }

    // Adds the mouse point the view holds at the time of the call, so the tests can tell feedback
    // at the old position from feedback at the new one.
    static QString feedback(const char* kind, const GraphView& view)
    {
        return QStringLiteral("%1 at %2,%3").arg(QLatin1String(kind)).arg(view.mousePoint.x()).arg(view.mousePoint.y());
    }
    QStringList calls;
};

// Must write a point in the same form as RecordingHooks::feedback, because the expected calls are
// built from it and compared as text.
QString pointText(QPoint p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// What the keys change: episodes, front group, ranges and the front trace's appearance.
QString keyState(const Graph& graph)
{
    const GraphView* view = graph.view;
    QString displayed;
    for (bool shown : view->episodesDisplayed)
        displayed += shown ? QLatin1Char('1') : QLatin1Char('0');
    const Trace* trace = view->getFrontEpisode();
    return QStringLiteral("episode %1 [%2] group %3 x %4..%5 y %6..%7 log %8%9 trace %10 %11 %12 %13 %14%15%16")
        .arg(view->frontEpisode)
        .arg(displayed)
        .arg(view->groupViews.indexOf(view->frontGroupView))
        .arg(view->xDisplayMin)
        .arg(view->xDisplayMax)
        .arg(view->frontGroupView->yDisplayMin)
        .arg(view->frontGroupView->yDisplayMax)
        .arg(int(view->xLogAxis))
        .arg(int(view->yLogAxis))
        .arg(trace ? trace->color.name() : QString())
        .arg(trace ? trace->symbolCode : 0)
        .arg(trace ? trace->symbolSize : 0)
        .arg(trace ? trace->lineThickness : 0.0)
        .arg(trace ? int(trace->showLine) : 0)
        .arg(trace ? int(trace->showSymbols) : 0)
        .arg(trace ? int(trace->showHistogram) : 0);
}

// A state from which every key has something to change.
void prepareForKeys(Graph& graph)
{
    GraphView* view = graph.view;
    view->xDisplayMin = 0.5;
    view->xDisplayMax = 1.5;
    view->xAxisDisplayRangeChanged();
    graph.panel->yDisplayMin = 5.0;
    graph.panel->yDisplayMax = 9.0;
    graph.panel->yAxisDisplayRangeChanged();
    // Episodes count from 1 here, while the list of displayed ones counts from 0: indexes 1 and 2
    // are episodes 2 and 3.
    view->frontEpisode = 2;
    // Episodes 2 and 3 shown: with four, every browse step has somewhere to go.
    for (qsizetype i = 0; i < view->episodesDisplayed.size(); ++i)
        view->episodesDisplayed[i] = i == 1 || i == 2;
    graph.settle();
}

using Command = std::function<void(GraphView*)>;

// Finds the view's method by the name used in the key table. The tests thereby run a command
// directly and compare it with what a key does.
Command command(const QString& name)
{
    static const QMap<QString, Command> commands = {
        {QStringLiteral("nextEpisodeOverlay"), [](GraphView* v) { v->nextEpisodeOverlay(); }},
        {QStringLiteral("previousEpisodeOverlay"), [](GraphView* v) { v->previousEpisodeOverlay(); }},
        {QStringLiteral("incrementSymbolSize"), [](GraphView* v) { v->incrementSymbolSize(); }},
        {QStringLiteral("decrementSymbolSize"), [](GraphView* v) { v->decrementSymbolSize(); }},
        {QStringLiteral("firstEpisode"), [](GraphView* v) { v->firstEpisode(); }},
        {QStringLiteral("lastEpisode"), [](GraphView* v) { v->lastEpisode(); }},
        {QStringLiteral("increaseGroupAxisRange"), [](GraphView* v) { v->increaseGroupAxisRange(); }},
        {QStringLiteral("decreaseXAxisRange"), [](GraphView* v) { v->decreaseXAxisRange(); }},
        {QStringLiteral("increaseXAxisRange"), [](GraphView* v) { v->increaseXAxisRange(); }},
        {QStringLiteral("decreaseGroupAxisRange"), [](GraphView* v) { v->decreaseGroupAxisRange(); }},
        {QStringLiteral("defaultAxisRange"), [](GraphView* v) { v->defaultAxisRange(); }},
        {QStringLiteral("defaultGroupAxisRange"), [](GraphView* v) { v->defaultGroupAxisRange(); }},
        {QStringLiteral("changeColor"), [](GraphView* v) { v->changeColor(); }},
        {QStringLiteral("linearToLog"), [](GraphView* v) { v->linearToLog(); }},
        {QStringLiteral("changeSymbol"), [](GraphView* v) { v->changeSymbol(); }},
        {QStringLiteral("changeLineThickness"), [](GraphView* v) { v->changeLineThickness(); }},
        {QStringLiteral("changePlotType"), [](GraphView* v) { v->changePlotType(); }},
        {QStringLiteral("nextGroup"), [](GraphView* v) { v->nextGroup(); }},
        {QStringLiteral("previousGroup"), [](GraphView* v) { v->previousGroup(); }},
        {QStringLiteral("nextEpisode"), [](GraphView* v) { v->nextEpisode(); }},
        {QStringLiteral("previousEpisode"), [](GraphView* v) { v->previousEpisode(); }},
        {QStringLiteral("reviewEpisodes"), [](GraphView* v) { v->reviewEpisodes(); }},
        {QStringLiteral("mostRecentEpisode"), [](GraphView* v) { v->mostRecentEpisode(); }},
        {QStringLiteral("none"), [](GraphView*) {}},
        {QStringLiteral("scrollLeft"), [](GraphView* v) { v->scrollLeft(); }},
        {QStringLiteral("scrollUp"), [](GraphView* v) { v->scrollUp(); }},
        {QStringLiteral("scrollRight"), [](GraphView* v) { v->scrollRight(); }},
        {QStringLiteral("scrollDown"), [](GraphView* v) { v->scrollDown(); }},
    };
    // An unknown name gives an empty function, and calling that throws. A misspelt name in the
    // table therefore fails loudly and does not pass as a command without effect.
    return commands.value(name);
}

using Button = GraphViewHost::ToolbarButton;

} // namespace

// Events go to the view through QTest or as hand-made events, and the results are read from its
// ranges, zoom stack and flags. Each test has its own window; the hooks, dialog makers,
// application flag and override cursor are shared and put back in cleanup().
class MouseAndKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The recording hooks are local objects of the tests, so the installed pointer must be
        // cleared before the next test uses the mouse.
        MeasurementHooks::install(nullptr);
        viewDialogs() = ViewDialogs();
        if (WindowManagerApplication* app = application())
            app->dialogShowing = false;
        // Qt keeps override cursors on a stack, and a failed test may leave more than one, so they
        // are taken off until none is left.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // ---- Zoom. ----

    void boxDragZoomsToTheBox_data()
    {
        // The threshold is 10 pixels, counted as the horizontal plus the vertical distance: 6 + 4
        // zooms, 5 + 4 does not. The direction of the drag plays no part.
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("zooms");
        QTest::newRow("10 pixels") << QPoint(6, 4) << true;
        QTest::newRow("9 pixels") << QPoint(5, 4) << false;
        QTest::newRow("2 pixels") << QPoint(1, 1) << false;
        QTest::newRow("a wide box") << QPoint(150, 60) << true;
        QTest::newRow("up and to the left") << QPoint(-120, -50) << true;
    }

    void boxDragZoomsToTheBox()
    {
        QFETCH(QPoint, delta);
        QFETCH(bool, zooms);
        Graph graph;
        const QPoint from = graph.at(0.5, 0.5);
        const QPoint to = from + delta;
        const QPointF a = graph.toData(from);
        // The box includes the row of the release point, so its other Y limit is the value one
        // pixel further down.
        const QPointF b = graph.toData(to + QPoint(0, 1));
        const QList<double> before = graph.ranges();

        graph.drag(from, to);

        if (zooms) {
            // The ends are sorted, since a drag up or to the left gives them in reverse and a
            // range must ascend.
            QCOMPARE(graph.ranges(), (QList<double>{std::min(a.x(), b.x()), std::max(a.x(), b.x()),
                                                    std::min(a.y(), b.y()), std::max(a.y(), b.y())}));
            // A zoom leaves one saved state for a later double click to go back to. A drag that is
            // too short saves none.
            QCOMPARE(int(graph.view->xZoomStack.size()), 1);
        } else {
            QCOMPARE(graph.ranges(), before);
            QCOMPARE(int(graph.view->xZoomStack.size()), 0);
        }
        QVERIFY(!graph.view->buttonDown);
    }

    // A plain click does nothing, Shift widens the ranges and Option narrows them. The rows on log
    // axes cover a click so close to the low end that the new minimum would fall below zero.
    void clickZoomsAroundThePoint_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("logAxes");
        QTest::newRow("plain click") << int(Qt::NoModifier) << false;
        QTest::newRow("Shift doubles") << int(Qt::ShiftModifier) << false;
        QTest::newRow("Option halves") << int(Qt::AltModifier) << false;
        QTest::newRow("Shift on log axes") << int(Qt::ShiftModifier) << true;
        QTest::newRow("Option on log axes") << int(Qt::AltModifier) << true;
    }

    void clickZoomsAroundThePoint()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, logAxes);
        Graph graph;
        GraphView* view = graph.view;
        GroupView* panel = graph.panel;
        QPoint point = graph.at(0.4, 0.6);
        if (logAxes) {
            view->xLogAxis = view->yLogAxis = true;
            // The smallest positive values stand ready as the lower limit for a log axis. The
            // display ranges start at the same values.
            view->xDataMinPositive = 0.1;
            view->xDisplayMin = 0.1;
            view->xDisplayMax = 3.9;
            panel->yDataMinPositive = 1.0;
            panel->yDisplayMin = 1.0;
            panel->yDisplayMax = 40.0;
            graph.settle();
            // Close to the lower left corner, as the vertical fraction counts from the top. On the
            // log X axis the centre is then about 0.12, and even a quarter of the width, 0.95,
            // below it is negative.
            point = graph.at(0.05, 0.95);
        }
        const QPointF c = graph.toData(point);
        const double w = view->xDisplayMax - view->xDisplayMin;
        const double h = panel->yDisplayMax - panel->yDisplayMin;
        const QList<double> before = graph.ranges();
        // The tick intervals are noted because halving a range with Option has to keep them.
        const QList<double> ticks{view->xMajorTickInterval, panel->yMajorTickInterval};

        QTest::mouseClick(view, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), point);

        if (modifiers == Qt::NoModifier) {
            QCOMPARE(graph.ranges(), before);
            QVERIFY(view->xZoomStack.isEmpty());
            return;
        }
        QCOMPARE(int(view->xZoomStack.size()), 1);
        // A negative minimum cannot be shown on a log axis, so both minima are held at the
        // smallest positive data values, 0.1 and 1.0.
        if (logAxes) {
            QCOMPARE(view->xDisplayMin, 0.1);
            QCOMPARE(panel->yDisplayMin, 1.0);
            return;
        }
        // The new range reaches k old widths to each side of the point. For a width of 4 and a
        // click at 1, Shift gives -3 to 5, twice the width, and Option gives 0 to 2, half of it.
        const double k = modifiers == Qt::ShiftModifier ? 1.0 : 0.25;
        QCOMPARE(graph.ranges(), (QList<double>{c.x() - k * w, c.x() + k * w, c.y() - k * h, c.y() + k * h}));
        if (modifiers == Qt::AltModifier)
            QCOMPARE((QList<double>{view->xMajorTickInterval, panel->yMajorTickInterval}), ticks);
    }

    // Inside the plot the shape of the drag decides: 7 pixels across against 60 down still counts
    // as vertical. In an axis area the place of the press decides, so 80 pixels of vertical
    // movement on the X axis are ignored.
    void dragsInTheAxisAreasZoomOneAxis_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("xChanges");
        QTest::addColumn<bool>("yChanges");
        QTest::newRow("purely vertical in the plot") << "plot" << QPoint(0, 60) << false << true;
        QTest::newRow("nearly vertical in the plot") << "plot" << QPoint(-7, 60) << false << true;
        QTest::newRow("purely horizontal in the plot") << "plot" << QPoint(150, 0) << true << false;
        QTest::newRow("nearly horizontal in the plot") << "plot" << QPoint(-150, 8) << true << false;
        QTest::newRow("in the X-axis area") << "x axis" << QPoint(120, -80) << true << false;
        QTest::newRow("in the Y-axis area") << "y axis" << QPoint(90, 40) << false << true;
    }

    void dragsInTheAxisAreasZoomOneAxis()
    {
        QFETCH(QString, start);
        QFETCH(QPoint, delta);
        QFETCH(bool, xChanges);
        QFETCH(bool, yChanges);
        Graph graph;
        const QPoint from = start == QLatin1String("x axis") ? graph.inXAxis()
            : start == QLatin1String("y axis")               ? graph.inYAxis()
                                                              : graph.at(0.5, 0.3);
        // The ranges are compared before and after instead of with fixed numbers, as the question
        // is which axis moved and not how far.
        const QList<double> before = graph.ranges();

        graph.drag(from, from + delta);

        const QList<double> after = graph.ranges();
        QCOMPARE(after.at(0) != before.at(0) || after.at(1) != before.at(1), xChanges);
        QCOMPARE(after.at(2) != before.at(2) || after.at(3) != before.at(3), yChanges);
        // Whatever the direction of the drag, both ranges have to stay in ascending order.
        QVERIFY(after.at(0) < after.at(1));
        QVERIFY(after.at(2) < after.at(3));
    }

    // The end of a zoom drag is held to the plot; a click outside the plot is still a click.
    void plainClicksBesideThePlotChangeNoRange_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("8 below the panel's top, just right of the Y axis") << "top left";
        QTest::newRow("above the plot's right end") << "top right";
        QTest::newRow("above the Y-axis labels") << "far left";
    }

    // Clicks at points more than the zoom threshold away from the plot. If the held end were
    // compared with the press point, such a click would look like a drag and zoom.
    void plainClicksBesideThePlotChangeNoRange()
    {
        QFETCH(QString, where);
        Graph graph;
        // Group titles that are not vertical take up room above the plot, which gives the three
        // points a place inside the panel but outside the plot.
        graph.view->groupAxisTitlesDisplayed = true;
        graph.view->verticalYTitles = false;
        graph.view->resizeRedraw();
        graph.settle();
        const QRect plot = QRect(graph.panel->plotRect).translated(graph.panel->topLeft());
        const QRect yAxis = QRect(graph.panel->yAxisRect).translated(graph.panel->topLeft());
        const QPoint point = where == QLatin1String("top left") ? QPoint(yAxis.right(), graph.panel->top() + 8)
            : where == QLatin1String("top right")               ? QPoint(plot.right() + 4, graph.panel->top() + 3)
                                                                : QPoint(yAxis.left() + 4, graph.panel->top() + 3);
        // Checks the premise: the point must be at least 10 pixels above the plot, the distance
        // from which a drag zooms. With less the test would pass without showing anything.
        QVERIFY(plot.top() - point.y() >= 10);
        const QList<double> before = graph.ranges();

        QTest::mouseClick(graph.view, Qt::LeftButton, Qt::NoModifier, point);

        QCOMPARE(graph.ranges(), before);
        QVERIFY(graph.view->xZoomStack.isEmpty());
    }

    // Two zooms leave two saved states. The double click goes back by one, and a third click
    // shortly after it goes all the way to the defaults.
    void doubleClickStepsBackAndTripleClickResets()
    {
        Graph graph;
        const QList<double> defaults = graph.ranges();
        graph.drag(graph.at(0.2, 0.2), graph.at(0.8, 0.8));
        const QList<double> afterFirst = graph.ranges();
        graph.drag(graph.at(0.3, 0.3), graph.at(0.6, 0.6));
        // The second drag must have changed something, or going back to the first zoom would prove
        // nothing.
        QVERIFY(graph.ranges() != afterFirst);

        QTest::mouseDClick(graph.view, Qt::LeftButton, {}, graph.at(0.5, 0.5));
        QCOMPARE(graph.ranges(), afterFirst);
        // The timer is running, which is how the view knows that the next click belongs to the
        // double click.
        QVERIFY(graph.view->doubleClickTimer != 0);

        QTest::mouseClick(graph.view, Qt::LeftButton, {}, graph.at(0.5, 0.5));
        QCOMPARE(graph.ranges(), defaults);
        // Waits for the timer to run out, so that a later click counts as a first click again.
        QTRY_COMPARE(graph.view->doubleClickTimer, 0);
    }

    // Here the ranges are changed directly, which saves no zoom state. With nothing to go back to,
    // the double click falls back to the defaults.
    void doubleClickWithoutZoomStateGivesTheDefaults()
    {
        Graph graph;
        const QList<double> defaults = graph.ranges();
        prepareForKeys(graph);
        QVERIFY(graph.ranges() != defaults);
        QTest::mouseDClick(graph.view, Qt::LeftButton, {}, graph.at(0.5, 0.5));
        QCOMPARE(graph.ranges(), defaults);
    }

    // The dialog flag on the application blocks the double click as a whole: the range stays, the
    // saved state is not used up and no timer starts that would make the next click a triple one.
    void doubleClickWhileADialogShowsChangesNothing()
    {
        Graph graph;
        graph.drag(graph.at(0.2, 0.2), graph.at(0.8, 0.8));
        const QList<double> zoomed = graph.ranges();
        application()->dialogShowing = true;
        QTest::mouseDClick(graph.view, Qt::LeftButton, {}, graph.at(0.5, 0.5));
        QCOMPARE(graph.ranges(), zoomed);
        QCOMPARE(int(graph.view->xZoomStack.size()), 1);
        QCOMPARE(graph.view->doubleClickTimer, 0);
    }

    // ---- Drags. ----

    void gripDragSetsTheRelativeHeight_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<bool>("aboveTheTop");
        QTest::newRow("40 pixels shorter") << 40 << false;
        QTest::newRow("above the top") << 0 << true;
    }

    // The grip's new position sets the panel's height in pixels, which is stored as a fraction of
    // the view's height without the axis strip. Later layouts work from that fraction.
    void gripDragSetsTheRelativeHeight()
    {
        QFETCH(int, up);
        QFETCH(bool, aboveTheTop);
        Graph graph;
        GraphView* view = graph.view;
        GroupView* panel = graph.panel;
        const QPoint from = graph.grip();
        const QPoint to(from.x(), aboveTheTop ? panel->top() - 60 : from.y() - up);
        // The height runs from the panel's top to the mouse. Above the top it would be negative,
        // so the minimum of 25 pixels applies.
        const int height = aboveTheTop ? 25 : to.y() - panel->top();
        const double available = view->height() - view->xAxisHeight;

        graph.drag(from, to);

        QVERIFY(!view->resizingGroup);
        QCOMPARE(panel->relativeHeight, height / available);
        // Another layout must not change the fraction. If it wrote back its rounded pixel height,
        // the panel would creep with every redraw.
        view->resizeRedraw();
        graph.settle();
        QCOMPARE(panel->relativeHeight, height / available);
        // One pixel less than the minimum of 25, as the layout takes the gap between panels from
        // the height.
        QVERIFY(panel->height() >= 24);
    }

    void dragsMoveBoxesAndScaleBars_data()
    {
        QTest::addColumn<QString>("object");
        QTest::newRow("legend") << "legend";
        QTest::newRow("notes") << "notes";
        QTest::newRow("X scale bar") << "x bar";
        QTest::newRow("Y scale bar") << "y bar";
    }

    // Drags each object by its centre and expects it to follow by exactly the mouse's movement,
    // without starting a zoom.
    void dragsMoveBoxesAndScaleBars()
    {
        QFETCH(QString, object);
        Graph graph;
        GraphView* view = graph.view;
        GroupView* panel = graph.panel;
        // Just one object is shown at a time, so the press cannot land on another one that happens
        // to overlap it.
        view->legendDisplayed = object == QLatin1String("legend");
        view->notesDisplayed = object == QLatin1String("notes");
        view->xScaleBarsDisplayed = object == QLatin1String("x bar");
        view->yScaleBarsDisplayed = object == QLatin1String("y bar");
        view->legendRect.move(200, 60);
        view->notesRect.move(200, 60);
        // Drawing works out the sizes of the boxes and bars. Their rectangles are read after this
        // and must not be empty.
        graph.settle();

        // Looked up again on each call, so the same expression gives the place before and after
        // the drag.
        const auto where = [&]() -> QRect {
            if (view->legendDisplayed)
                return view->legendRect;
            if (view->notesDisplayed)
                return view->notesRect;
            return view->xScaleBarsDisplayed ? panel->xScaleBarRect : panel->yScaleBarRect;
        };
        const QRect before = where();
        QVERIFY(!before.isEmpty());
        // The legend and the notes are placed in view coordinates, the scale bars in those of
        // their panel, so the bars need the panel's corner added for the mouse.
        const QPoint offset = view->legendDisplayed || view->notesDisplayed ? QPoint() : panel->topLeft();
        const QPoint delta(40, 25);
        graph.drag(before.center() + offset, before.center() + offset + delta);

        QCOMPARE(where().topLeft(), before.topLeft() + delta);
        QVERIFY(!view->draggingLegend && !view->draggingNotes && !view->draggingXScaleBar && !view->draggingYScaleBar);
        // The press must have been taken by the object. A saved zoom state would mean that the
        // plot had handled the drag as well.
        QVERIFY(view->xZoomStack.isEmpty());
    }

    // ---- Double clicks that open dialogs. ----

    void doubleClicksOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("notes") << "notes" << "Notes";
        QTest::newRow("legend") << "legend" << "symbolDialog page 1";
        QTest::newRow("scale bar") << "bar" << "AxisAndScaleBar";
        QTest::newRow("X axis") << "x axis" << "AxisRangeDialog X";
        QTest::newRow("Y axis") << "y axis" << "AxisRangeDialog Y";
    }

    // Double-clicks each target, cancels the dialog that opens and checks which one it was. The
    // ranges must not change, because a double click in the plot would step the zoom back.
    void doubleClicksOpenTheirDialogs()
    {
        QFETCH(QString, target);
        QFETCH(QString, dialog);
        Graph graph;
        GraphView* view = graph.view;
        view->notesDisplayed = view->legendDisplayed = view->xScaleBarsDisplayed = true;
        // The boxes are moved near the top, away from the axis areas and the scale bar, so that
        // each target point belongs to one object.
        view->notesRect.move(300, 30);
        view->legendRect.move(200, 30);
        graph.settle();

        viewDialogs().axisRange = [](GraphView* v, bool xAxis) -> QDialog* {
            auto* d = new StandInViewDialog(v, QStringLiteral("AxisRangeDialog"), v);
            d->setProperty("axis", xAxis ? "X" : "Y");
            return d;
        };
        viewDialogs().symbolAndLine = [](GraphView* v) -> QDialog* {
            auto* d = new StandInViewDialog(v, QStringLiteral("symbolDialog"), nullptr);
            auto* tabs = new QTabWidget(d);
            // Four pages make the choice visible: a new tab widget shows page 0, so page 1 must
            // have been selected by the view.
            for (int page = 0; page < 4; ++page)
                tabs->addTab(new QWidget, QString::number(page));
            d->layout()->addWidget(tabs);
            return d;
        };
        QString seen;
        ModalAnswerer answerer;
        // Set up before the double click, because a modal dialog keeps the event from returning
        // until it is answered. The callback notes the name, axis and page while the dialog still
        // exists.
        answerer.clickButton(QStringLiteral("Cancel"), [&seen](QWidget* modal) {
            seen = modal->objectName();
            if (modal->property("axis").isValid())
                seen += QLatin1Char(' ') + modal->property("axis").toString();
            if (auto* tabs = modal->findChild<QTabWidget*>())
                seen += QStringLiteral(" page %1").arg(tabs->currentIndex());
        });

        // Three pixels inside the corner is enough to hit a box. The scale bar is hit at its
        // centre, after conversion from panel to view coordinates.
        QPoint point;
        if (target == QLatin1String("notes"))
            point = view->notesRect.topLeft() + QPoint(3, 3);
        else if (target == QLatin1String("legend"))
            point = view->legendRect.topLeft() + QPoint(3, 3);
        else if (target == QLatin1String("bar"))
            point = graph.panel->xScaleBarRect.center() + graph.panel->topLeft();
        else
            point = target == QLatin1String("x axis") ? graph.inXAxis() : graph.inYAxis();
        const QList<double> before = graph.ranges();
        QTest::mouseDClick(view, Qt::LeftButton, {}, point);

        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen, dialog);
        // A double click that opened a dialog must not leave the timer running, or the next click
        // would be taken for the third of a triple click and reset the ranges.
        QCOMPARE(view->doubleClickTimer, 0);
        QCOMPARE(graph.ranges(), before);
    }

    // ---- Keys. ----

    void keysReachTheirCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("button");       // -1: no toolbar button
        QTest::addColumn<bool>("shiftSeen");   // the view's Shift while the command runs

        const int none = -1;
        const int shift = int(Qt::ShiftModifier);
        const int keypad = int(Qt::KeypadModifier);
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << "nextEpisodeOverlay" << none << false;
        QTest::newRow("Shift+space") << int(Qt::Key_Space) << shift << "previousEpisodeOverlay" << none << true;
        // Plus is typed with Shift on many keyboards, and the symbol button takes Shift to mean
        // smaller. The view therefore hides Shift from the command for plus and shows it for
        // minus, where it is not pressed.
        QTest::newRow("+ with Shift") << int(Qt::Key_Plus) << shift << "incrementSymbolSize" << int(Button::SymbolSize) << false;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << "incrementSymbolSize" << int(Button::SymbolSize) << false;
        QTest::newRow("- without Shift") << int(Qt::Key_Minus) << 0 << "decrementSymbolSize" << int(Button::SymbolSize) << true;
        QTest::newRow(",") << int(Qt::Key_Comma) << 0 << "firstEpisode" << int(Button::FirstEpisode) << false;
        QTest::newRow("<") << int(Qt::Key_Less) << shift << "firstEpisode" << int(Button::FirstEpisode) << true;
        QTest::newRow(".") << int(Qt::Key_Period) << 0 << "lastEpisode" << int(Button::LastEpisode) << false;
        QTest::newRow(">") << int(Qt::Key_Greater) << shift << "lastEpisode" << int(Button::LastEpisode) << true;
        QTest::newRow("2") << int(Qt::Key_2) << 0 << "increaseGroupAxisRange" << none << false;
        QTest::newRow("keypad 4") << int(Qt::Key_4) << keypad << "decreaseXAxisRange" << none << false;
        QTest::newRow("6") << int(Qt::Key_6) << 0 << "increaseXAxisRange" << none << false;
        QTest::newRow("8") << int(Qt::Key_8) << 0 << "decreaseGroupAxisRange" << none << false;
        // The case of the letter is told by the modifier, as the key code is the same. Here Shift
        // selects another command; for C, L, T and Y it is passed on to the same command.
        QTest::newRow("a") << int(Qt::Key_A) << 0 << "defaultGroupAxisRange" << none << false;
        QTest::newRow("A") << int(Qt::Key_A) << shift << "defaultAxisRange" << none << true;
        QTest::newRow("c") << int(Qt::Key_C) << 0 << "changeColor" << int(Button::Color) << false;
        QTest::newRow("C") << int(Qt::Key_C) << shift << "changeColor" << int(Button::Color) << true;
        QTest::newRow("l") << int(Qt::Key_L) << 0 << "linearToLog" << int(Button::AxisType) << false;
        QTest::newRow("L") << int(Qt::Key_L) << shift << "linearToLog" << int(Button::AxisType) << true;
        QTest::newRow("s") << int(Qt::Key_S) << 0 << "changeSymbol" << int(Button::Symbol) << false;
        QTest::newRow("t") << int(Qt::Key_T) << 0 << "changeLineThickness" << int(Button::LineThickness) << false;
        QTest::newRow("T") << int(Qt::Key_T) << shift << "changeLineThickness" << int(Button::LineThickness) << true;
        QTest::newRow("y") << int(Qt::Key_Y) << 0 << "changePlotType" << int(Button::PlotType) << false;
        QTest::newRow("Y") << int(Qt::Key_Y) << shift << "changePlotType" << int(Button::PlotType) << true;
        QTest::newRow("n") << int(Qt::Key_N) << 0 << "nextGroup" << none << false;
        QTest::newRow("p") << int(Qt::Key_P) << 0 << "previousGroup" << none << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "nextEpisode" << int(Button::NextEpisode) << false;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << shift << "previousEpisode" << int(Button::PreviousEpisode) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "reviewEpisodes" << int(Button::ReviewEpisodes) << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "mostRecentEpisode" << none << false;
        // The key is accepted but does nothing, so this is the one row in which the state has to
        // stay the same.
        QTest::newRow("Clear") << int(Qt::Key_Clear) << 0 << "none" << none << false;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "scrollLeft" << int(Button::ScrollLeft) << false;
        // An up arrow with Shift held, which the scroll command gets to see.
        QTest::newRow("page up") << int(Qt::Key_Up) << shift << "scrollUp" << int(Button::ScrollUp) << true;
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << "scrollRight" << int(Button::ScrollRight) << false;
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << "scrollDown" << int(Button::ScrollDown) << false;
    }

    // Runs the command directly on one graph and sends the key to another prepared in the same
    // way. Equal states show that the key reaches that command with the right Shift, without any
    // expected value being written down.
    void keysReachTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        QFETCH(int, button);
        QFETCH(bool, shiftSeen);
        const auto mods = Qt::KeyboardModifiers(modifiers);

        // The same command run directly on a twin graph gives the expected state.
        Graph twin(4);
        prepareForKeys(twin);
        const QString prepared = keyState(twin);
        // The command may read Shift from the view, so the twin is given the state the key handler
        // is expected to show. The global qualifier on the next line is needed because the fetched
        // string hides the function of the same name.
        twin.view->shiftDown = shiftSeen;
        ::command(command)(twin.view);
        const QString expected = keyState(twin);
        // Each command other than none must have changed the prepared state. If not, the
        // comparison below would hold even for a key that did nothing.
        QCOMPARE(expected == prepared, command == QLatin1String("none"));

        Graph graph(4);
        prepareForKeys(graph);
        // The event is made by hand so that its accepted flag can be read after it has been sent.
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(graph.view, &press);

        QVERIFY(press.isAccepted());
        QCOMPARE(keyState(graph), expected);
        // Keys without a button must not reach the toolbar at all, which the empty list checks.
        const QStringList clicks = button < 0 ? QStringList()
                                              : QStringList{QStringLiteral("%1 shift=%2").arg(button).arg(int(shiftSeen))};
        QCOMPARE(graph.host.clicks, clicks);
        // Afterwards the view's flag follows the keyboard again: true after plus with Shift,
        // though the command saw false, and false after minus, though it saw true.
        QCOMPARE(graph.view->shiftDown, mods.testFlag(Qt::ShiftModifier));
    }

    // When the host reports a click as taken, it runs the command itself. The view must then leave
    // it alone, or the colour and the symbol size would change twice.
    void aTakenToolbarClickIsNotRunTwice()
    {
        Graph graph;
        graph.host.takesClicks = true;
        const QString before = keyState(graph);
        QTest::keyClick(graph.view, Qt::Key_C);
        QTest::keyClick(graph.view, Qt::Key_Plus, Qt::ShiftModifier);
        // Both clicks show Shift as 0, the second one although Shift is held, because plus hides
        // it.
        QCOMPARE(graph.host.clicks, (QStringList{QStringLiteral("%1 shift=0").arg(int(Button::Color)),
                                                 QStringLiteral("%1 shift=0").arg(int(Button::SymbolSize))}));
        QCOMPARE(keyState(graph), before);
    }

    // Qt normally uses Tab and Backtab to move the keyboard focus. The view has to catch them
    // before that and use them to browse the episodes.
    void tabKeysStayWithTheViewAndOtherKeysPassOn()
    {
        Graph graph;
        graph.view->setFocus();
        QTest::keyClick(graph.view, Qt::Key_Tab);
        QTest::keyClick(graph.view, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(graph.host.clicks, (QStringList{QStringLiteral("%1 shift=0").arg(int(Button::NextEpisode)),
                                                 QStringLiteral("%1 shift=1").arg(int(Button::PreviousEpisode))}));
        // There is no focus widget when the window system has not made the window active, so the
        // focus is checked only when there is one.
        if (QApplication::focusWidget())
            QCOMPARE(QApplication::focusWidget(), graph.view);

        const QString before = keyState(graph);
        QKeyEvent unknown(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
        QApplication::sendEvent(graph.view, &unknown);
        // A key the view does not know is left unaccepted, which lets Qt offer it to the parent
        // widget.
        QVERIFY(!unknown.isAccepted());
        QCOMPARE(keyState(graph), before);
    }

    // The names follow the Mac keyboard, where Qt reports Command as Key_Control and the Control
    // key as Key_Meta.
    void modifierKeysSetAndClearTheirFlags_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifier");
        QTest::addColumn<QString>("flag");
        QTest::newRow("Command") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "command";
        QTest::newRow("Option") << int(Qt::Key_Alt) << int(Qt::AltModifier) << "option";
        QTest::newRow("Control") << int(Qt::Key_Meta) << int(Qt::MetaModifier) << "control";
        QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "shift";
    }

    void modifierKeysSetAndClearTheirFlags()
    {
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(QString, flag);
        Graph graph;
        GraphView* view = graph.view;
        // Lists every flag that is set, so a comparison with a single name also shows that the
        // other three are clear.
        const auto flags = [view] {
            QStringList set;
            if (view->commandDown)
                set << QStringLiteral("command");
            if (view->optionDown)
                set << QStringLiteral("option");
            if (view->controlDown)
                set << QStringLiteral("control");
            if (view->shiftDown)
                set << QStringLiteral("shift");
            return set;
        };
        const auto mods = Qt::KeyboardModifiers(modifier);

        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(view, &press);
        QCOMPARE(flags(), QStringList{flag});
        // The last argument marks a release produced by auto-repeat. The key is still held down,
        // so the flag has to survive it.
        QKeyEvent repeated(QEvent::KeyRelease, key, mods, QString(), true);
        QApplication::sendEvent(view, &repeated);
        QCOMPARE(flags(), QStringList{flag});
        // The release still carries the modifier, so the flag has to be cleared because of the key
        // itself and not from the event's modifiers.
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(view, &release);
        QCOMPARE(flags(), QStringList());

        // A modifier held while another window had the focus shows in the next mouse event.
        QTest::mousePress(view, Qt::LeftButton, mods, graph.at(0.5, 0.5));
        QCOMPARE(flags(), QStringList{flag});
        // The release comes without the modifier, and the flag goes with it, although the view saw
        // no release of the key.
        QTest::mouseRelease(view, Qt::LeftButton, {}, graph.at(0.5, 0.5));
        QCOMPARE(flags(), QStringList());
    }

    // ---- Measurement routing. ----

    void mouseEventsReachTheActiveMeasurement_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("calls");
        // Press at A, move to B, release, press and release at B; then a double click at B.
        QTest::newRow("cursor range") << "cursor" << "plot"
            << QStringList{"updateCursorMeasureRange", "updateCursorMeasureRange", "updateCursorMeasureRange", "|",
                           "rangeMinChanged", "rangeMaxChanged"};
        QTest::newRow("cursor range from an X axis") << "cursor" << "x axis"
            << QStringList{"resetCursorMeasureRange", "updateCursorMeasureRange", "updateCursorMeasureRange", "|",
                           "rangeMinChanged", "rangeMaxChanged"};
        QTest::newRow("location") << "location" << "plot"
            << QStringList{"updateLocationMeasure", "updateLocationMeasure", "updateLocationMeasure", "|",
                           "locationDialogDone"};
        // The point mode is done on each press and updates on the move between them, and the
        // double click adds nothing.
        QTest::newRow("point") << "point" << "plot"
            << QStringList{"pointDialogDone", "updatePointDialog", "pointDialogDone", "|"};
        // With one click per measurement each of the two presses is reported. With two clicks the
        // first sets the start, and a single report comes at the end.
        QTest::newRow("one-click amplitude") << "mouse1 amplitude" << "plot"
            << QStringList{"reportMouseMeasureDialogClick", "amplitude at A", "amplitude at B", "updateMouseDialog",
                           "reportMouseMeasureDialogClick", "|"};
        QTest::newRow("two-click amplitude") << "mouse2 amplitude" << "plot"
            << QStringList{"difference at A", "amplitude at A", "difference at B", "amplitude at B",
                           "updateMouseDialog", "reportMouseMeasureDialogClick", "|"};
        QTest::newRow("two-click distance") << "mouse4" << "plot"
            << QStringList{"distance at A", "distance at B", "updateMouseDialog", "reportMouseMeasureDialogClick", "|"};
    }

    // Plays the same mouse sequence in each mode and compares one list that holds both the hook
    // calls and the view's signals, so their order is checked too.
    void mouseEventsReachTheActiveMeasurement()
    {
        QFETCH(QString, mode);
        QFETCH(QString, start);
        QFETCH(QStringList, calls);
        Graph graph;
        GraphView* view = graph.view;
        RecordingHooks hooks;
        MeasurementHooks::install(&hooks);
        view->cursorMeasureActive = mode == QLatin1String("cursor");
        view->locationMeasureActive = mode == QLatin1String("location");
        view->pointMeasureActive = mode == QLatin1String("point");
        view->mouseMeasureActive = mode.startsWith(QLatin1String("mouse"));
        // The sixth character of the mode is the click type: "mouse2 amplitude" gives 2 and
        // "mouse4" gives 4. For the other modes it is a letter or nothing, and toInt() returns 0.
        view->mouseMeasureType = mode.mid(5, 1).toInt();
        view->amplitudeMeasure = mode.contains(QLatin1String("amplitude"));
        QSignalSpy rangeMin(view, &GraphView::rangeMinChanged);
        QSignalSpy rangeMax(view, &GraphView::rangeMaxChanged);
        // Makes a slot that appends a name to the hooks' list. It takes no arguments, so it fits
        // signals with and without a value, and it keeps the order between signals and hook calls.
        const auto note = [&hooks](const char* name) { return [&hooks, name] { hooks.calls << QString::fromLatin1(name); }; };
        connect(view, &GraphView::rangeMinChanged, this, note("rangeMinChanged"));
        connect(view, &GraphView::rangeMaxChanged, this, note("rangeMaxChanged"));
        connect(view, &GraphView::locationDialogDone, this, note("locationDialogDone"));
        connect(view, &GraphView::pointDialogDone, this, note("pointDialogDone"));

        const QPoint a = start == QLatin1String("x axis") ? graph.inXAxis() : graph.at(0.3, 0.5);
        const QPoint b = graph.at(0.6, 0.4);
        const QList<double> before = graph.ranges();
        QTest::mousePress(view, Qt::LeftButton, {}, a);
        QTest::mouseMove(view, b);
        QTest::mouseRelease(view, Qt::LeftButton, {}, b);
        // The release has to end the drag completely. The recording hook set draggingRangeMax, so
        // this shows that the view clears it.
        QVERIFY(!view->buttonDown && !view->draggingRangeMin && !view->draggingRangeMax);
        QTest::mousePress(view, Qt::LeftButton, {}, b);
        QTest::mouseRelease(view, Qt::LeftButton, {}, b);
        // Separates the calls of the presses and the move from those of the double click that
        // follows.
        hooks.calls << QStringLiteral("|");
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(b), view->mapToGlobal(QPointF(b)), Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &doubleClick);

        // The rows are written before a window exists, so they name the points A and B. Here the
        // names are replaced by the coordinates this layout gave.
        calls.replaceInStrings(QStringLiteral(" at A"), QLatin1Char(' ') + QStringLiteral("at ") + pointText(a));
        calls.replaceInStrings(QStringLiteral(" at B"), QLatin1Char(' ') + QStringLiteral("at ") + pointText(b));
        QCOMPARE(hooks.calls, calls);
        // Nothing may be left behind: no half-finished two-click measurement, no zoom and no
        // feedback on the overlay.
        QVERIFY(!view->firstClickDone);
        QCOMPARE(graph.ranges(), before);
        QVERIFY(view->overlayItems.isEmpty());
        // The signals occur in the cursor mode alone. The hooks here set no range, and the values
        // sent are the two ends of the displayed X range.
        if (!rangeMin.isEmpty()) {
            QCOMPARE(rangeMin.first().first().toDouble(), view->xDisplayMin);
            QCOMPARE(rangeMax.first().first().toDouble(), view->xDisplayMax);
        }
    }

    void cursorRangeHoverChangesTheOverrideCursor()
    {
        Graph graph;
        graph.view->cursorMeasureActive = true;
        // An override cursor is set first, as the view is expected to change its shape: a cross
        // over the X axis and the horizontal arrows back over the plot.
        QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
        QTest::mouseMove(graph.view, graph.inXAxis());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QTest::mouseMove(graph.view, graph.at(0.5, 0.5));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    }

    void hoverShowsWhatAClickWillDo()
    {
        Graph graph;
        GraphView* view = graph.view;
        // The legend has to be shown and drawn before the pointer can be over it. The grip gives
        // the arrow, a box the hand and an axis area the cross.
        view->legendDisplayed = true;
        view->legendRect.move(200, 30);
        graph.settle();
        QTest::mouseMove(view, graph.grip());
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(view, view->legendRect.topLeft() + QPoint(2, 2));
        QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(view, graph.inYAxis());
        QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
    }

    // The document has no groups, so there is no front panel and no trace. Clicks, drags and keys
    // have to cope with that, first with a measurement mode on and then without.
    void eventsOnAViewWithoutPanelsDoNothing()
    {
        GraphDocument document{fourCharCode("vplx")};
        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        RecordingHooks hooks;
        MeasurementHooks::install(&hooks);
        host.view->cursorMeasureActive = true;
        QTest::mouseDClick(host.view, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mousePress(host.view, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(host.view, QPoint(90, 80));
        QTest::mouseRelease(host.view, Qt::LeftButton, {}, QPoint(90, 80));
        // With the measurement off, the double click takes the zoom path, which has no panel to
        // work on either.
        host.view->cursorMeasureActive = false;
        QTest::mouseDClick(host.view, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::keyClick(host.view, Qt::Key_Plus);
        QTest::keyClick(host.view, Qt::Key_N);
        QVERIFY(hooks.calls.isEmpty());
        QVERIFY(host.view->overlayItems.isEmpty());
        QVERIFY(host.view->xZoomStack.isEmpty());
        QCOMPARE(host.view->doubleClickTimer, 0);
    }

    // ---- The zoom box on the overlay. ----

    void zoomBoxOutlineShowsWhileDraggedAndGoes()
    {
        Graph graph;
        GraphView* view = graph.view;
        const QPoint from = graph.at(0.4, 0.4);
        const QImage before = view->composedPicture();

        QTest::mousePress(view, Qt::LeftButton, {}, from);
        // Together 9 pixels, one short of a zoom. The release therefore changes no range, and the
        // later pictures can be compared with the first.
        QTest::mouseMove(view, from + QPoint(5, 4));
        const QImage during = view->composedPicture();
        QCOMPARE(int(view->overlayItems.size()), 1);
        // A copy, because the release takes the outline off the overlay and it is needed again
        // below.
        const OverlayItem outline = view->zoomOutline;
        // Two corners of the box, the start and the one 5 pixels to its right, must differ from
        // the picture without the outline.
        QVERIFY(during.pixel(from) != before.pixel(from));
        QVERIFY(during.pixel(from + QPoint(5, 0)) != before.pixel(from + QPoint(5, 0)));

        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(5, 4));
        QVERIFY(view->overlayItems.isEmpty());
        QCOMPARE(view->composedPicture(), before);

        // The first toggle puts the outline back and the second removes it. Both pictures must
        // match the earlier ones to the pixel.
        view->toggleOverlay(outline);
        QCOMPARE(view->composedPicture(), during);
        view->toggleOverlay(outline);
        QCOMPARE(view->composedPicture(), before);
    }

    void screenshotOfAnXOnlyZoomDrag()
    {
        Graph graph;
        GraphView* view = graph.view;
        // Starts left of the middle of the X-axis area and drags 260 pixels to the right. The 30
        // pixels down do not matter, since a drag from there zooms X alone.
        const QPoint from = graph.inXAxis() - QPoint(150, 0);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(260, 30));
        QVERIFY(view->zoomXOnly);
        // Taken before the release, while the outline is still on the overlay.
        const QImage picture = view->composedPicture();
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(260, 30));

        // The folder is found relative to the test program, not to the working directory. mkpath
        // also creates missing parent folders.
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.exists() || QDir().mkpath(folder.absolutePath()));
        QVERIFY(picture.save(folder.filePath(QStringLiteral("zoom-drag.png"))));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(MouseAndKeysTest)
#include "tst_mouseandkeys.moc"
