// Axis ranges, graph style, group panels and the control of recalculation and redrawing
// from graph programs.

#include "GraphProgramFixture.h"

#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupView.h"

#include <QtTest>

namespace {

// Programs name a window by its number, so the tests put this text in place of %1 in the program
// source.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// Compares rgb() values, which leave out alpha, and stops at the first pixel that differs.
// bottom() and right() of a QRect are the last row and column inside it, hence the inclusive
// loops. An empty area gives true without a look at the picture, so a caller must pass one that
// has pixels and lies inside the pixmap.
bool allPixels(const QPixmap &pixmap, const QRect &area, const QColor &colour)
{
    const QImage image = pixmap.toImage();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).rgb() != colour.rgb())
                return false;
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration; a slot with a twin ending in
// _data runs once for each row that the twin adds. The tests make their own runner and window, but
// the interpreter behind macro() is shared, so what a test switches there, such as applyUpdates,
// stays until it is switched back.
class GraphLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void zeroRangesRescaleToTheData();
    void rangeCommandsRememberAndSettleRescales_data();
    void rangeCommandsRememberAndSettleRescales();
    void recalculationAndRedrawControl_data();
    void recalculationAndRedrawControl();
    void styleRoundTrip_data();
    void styleRoundTrip();
    void styleFromFlagsSetDirectly();
    void styleOutOfRangeStopsBeforeTheFlags_data();
    void styleOutOfRangeStopsBeforeTheFlags();
    void styleChangeRescales_data();
    void styleChangeRescales();
    void showAndHide();
    void groupLocationAndRaster();
    void groupHeightIsKeptToTheDrawingArea();
    void erasing();
    void redrawProgramRunsOncePerFullPaint();
    void screenshotOfAProgramStyledGraph();
};

// The rows read a window with two groups of one trace each: X runs from 0 to 10, trace 1 from 100
// to 110 and trace 2 from 200 to 210. The expected numbers follow from these data.
void GraphLayoutTest::ranges_data()
{
    QTest::addColumn<QString>("program"); // %1 is the window number; results into a and b
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    // An X range is put in ascending order: 5, 1 comes back as 1, 5. The next two rows show that a
    // Y range keeps the order given, so a plot can stand upside down.
    QTest::newRow("x swapped") << "SetXRange(%1, 5, 1); GetXRange(%1, a, b);" << 1.0 << 5.0;
    QTest::newRow("y kept inverted") << "SetYRange(%1, 1, 5, 1); GetYRange(%1, 1, a, b);" << 5.0 << 1.0;
    QTest::newRow("group kept inverted") << "SetGroupRange(%1, 2, 5, 1); GetGroupRange(%1, 2, a, b);" << 5.0 << 1.0;
    // The first call moves the range off the data, so 200 and 210 can only come from the second
    // one, where 0, 0 asks for the extent of trace 2.
    QTest::newRow("y data range") << "SetYRange(%1, 2, 5, 1); SetYRange(%1, 2, 0, 0); GetYRange(%1, 2, a, b);"
                                  << 200.0 << 210.0;
    // Style 3 makes X logarithmic, where -1 has no place. The lower end becomes the smallest
    // positive X value, 1, while the upper end of 10 is taken as given.
    QTest::newRow("log x from the smallest positive")
        << "SetGraphStyle(%1, 3, true, true, true, false); SetXRange(%1, -1, 10); GetXRange(%1, a, b);" << 1.0 << 10.0;
    // Ranges are set in the base unit and displayed in the chosen one: with ms the factor is 1000,
    // so 0.001 becomes 1 and 0.004 becomes 4. The mV row works alike, 0.1 becoming 100.
    QTest::newRow("displayed x") << "SetXUnits(%1, \"ms\"); SetXRange(%1, 0.001, 0.004); DisplayedXRange(%1, a, b);"
                                 << 1.0 << 4.0;
    QTest::newRow("displayed y") << "SetGroupUnits(%1, 1, \"mV\"); SetGroupRange(%1, 1, 0.1, 0.2); "
                                    "DisplayedGroupRange(%1, 1, a, b);"
                                 << 100.0 << 200.0;
    // A scale is the factor from stored to displayed value. For ms it is 1000. The Y range of 1000
    // to 3000 in V is large enough for a smaller display factor of 0.001, which would show it as 1
    // to 3.
    QTest::newRow("scales") << "SetXUnits(%1, \"ms\"); SetXRange(%1, 0.001, 0.004); SetYUnits(%1, 1, \"V\"); "
                               "SetYRange(%1, 1, 1000, 3000); DisplayedXScale(%1, a); DisplayedYScale(%1, 1, b);"
                            << 1000.0 << 0.001;
}

// The error text is compared first, so a program that failed shows its message instead of a
// puzzling result. QCOMPARE allows doubles a tiny relative difference, which products such as
// 0.001 * 1000 may need; an expected 0 must be met exactly.
void GraphLayoutTest::ranges()
{
    QFETCH(QString, program);
    QFETCH(double, a);
    QFETCH(double, b);
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1, 1 });
    runner.run(program.arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("a"), a);
    QCOMPARE(runner.global("b"), b);
}

void GraphLayoutTest::zeroRangesRescaleToTheData()
{
    GraphProgramRunner runner;
    runner.macro().applyUpdates = false;
    GraphWindow *window = settledWindow(runner, { 1 });
    // Both ranges first go to places without data, 3 to 4 and -3 to -2. Without that step the test
    // would also pass if a zero range did nothing.
    runner.run(QStringLiteral("SetXRange(%1, 3, 4); SetGroupRange(%1, 1, -3, -2); SetXRange(%1, 0, 0); "
                              "SetGroupRange(%1, 1, 0, 0); GetXRange(%1, x0, x1); GetGroupRange(%1, 1, y0, y1);")
                   .arg(number(window)));
    // Switched back before the checks, because a failing QCOMPARE or QVERIFY returns from the
    // function at once and would leave the shared interpreter with updates off for the tests that
    // follow.
    runner.macro().applyUpdates = true;
    QCOMPARE(runner.errorText(), QString());
    // X holds 0 ... 10, the group 100 ... 110: shown whole, with at most a small margin.
    QVERIFY(runner.global("x0") <= 0.0 && runner.global("x0") > -1.0);
    QVERIFY(runner.global("x1") >= 10.0 && runner.global("x1") < 11.0);
    QVERIFY(runner.global("y0") <= 100.0 && runner.global("y0") > 90.0);
    QVERIFY(runner.global("y1") >= 110.0 && runner.global("y1") < 120.0);

    // DefaultAxes takes both back to the data.
    runner.run(QStringLiteral("SetXRange(%1, 3, 4); SetGroupRange(%1, 1, -3, -2); DefaultAxes(%1); "
                              "GetXRange(%1, a0, a1); GetGroupRange(%1, 1, b0, b1);")
                   .arg(number(window)));
    // The results are compared with those of the zero ranges and not with fixed numbers, so both
    // ways of rescaling must agree on the margin too.
    QCOMPARE(runner.global("a0"), runner.global("x0"));
    QCOMPARE(runner.global("a1"), runner.global("x1"));
    QCOMPARE(runner.global("b0"), runner.global("y0"));
    QCOMPARE(runner.global("b1"), runner.global("y1"));
}

void GraphLayoutTest::rangeCommandsRememberAndSettleRescales_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("x") << "SetXRange(%1, 2, 3);";
    QTest::newRow("y") << "SetYRange(%1, 1, 2, 3);";
    QTest::newRow("group") << "SetGroupRange(%1, 1, 2, 3);";
    QTest::newRow("group rescale") << "SetGroupRange(%1, 1, 0, 0);";
}

// A range command on one axis pushes the old ranges of X and Y, one entry each, and carries out
// rescales that were still pending on either axis. The order matters: the old range is stored
// first, then the pending rescale replaces it.
void GraphLayoutTest::rangeCommandsRememberAndSettleRescales()
{
    QFETCH(QString, program);
    GraphProgramRunner runner;
    runner.macro().applyUpdates = false;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    // The depths are noted so that the test counts only what the command pushes, whatever the
    // stacks hold already.
    const qsizetype xDepth = view->xZoomStack.size();
    const qsizetype yDepth = panel->zoomStack.size();
    // A pending X rescale from a far range; a pending Y rescale.
    view->xDisplayMin = 50.0;
    view->xDisplayMax = 60.0;
    // Set by hand, as earlier changes of data would leave them. The X data end at 10, so the range
    // of 50 to 60 cannot be mistaken for the result of a rescale.
    view->autoScaleX = view->autoScaleY = true;
    runner.run(program.arg(number(window)));
    runner.macro().applyUpdates = true;
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(view->xZoomStack.size(), xDepth + 1);
    QCOMPARE(panel->zoomStack.size(), yDepth + 1);
    // Finding 50 on the stack shows that the range was stored before the rescale; the other way
    // round the entry would start near 0.
    QCOMPARE(view->xZoomStack.top().displayMin, 50.0);
    QVERIFY(!view->autoScaleX);
    QVERIFY(!view->autoScaleY);
    // The row that sets X ends at 3 and the others near 10, the end of the data. Only a rescale
    // that was dropped would leave 60.
    QVERIFY(view->xDisplayMax < 20.0);
}

// The updates column counts those of the whole run: one follows the program, and UpdateGraph adds
// its own. DontRedrawGraph stops the drawing but not the update, so its row still counts 1.
void GraphLayoutTest::recalculationAndRedrawControl_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("xRangeKept");
    QTest::addColumn<bool>("redrawn");
    QTest::addColumn<int>("updates");
    QTest::newRow("new X data") << "XData(%1, 1) = x;" << false << true << 1;
    // The notes ask for a redraw of their own, as the row after this one shows, so the graph is
    // drawn although its X range stays.
    QTest::newRow("X axis kept") << "XData(%1, 1) = x; SetNotes(%1, \"n\"); DontRecalculateXAxis(%1);" << true << true << 1;
    QTest::newRow("notes redraw") << "SetNotes(%1, \"n\");" << true << true << 1;
    QTest::newRow("not redrawn") << "SetNotes(%1, \"n\"); DontRedrawGraph(%1);" << true << false << 1;
    // The order decides: UpdateGraph has drawn before DontRedrawGraph is reached, so the later
    // call can only hold back the drawing after the run.
    QTest::newRow("updated at once") << "SetNotes(%1, \"n\"); UpdateGraph(%1); DontRedrawGraph(%1);" << true << true << 2;
    QTest::newRow("y kept") << "YData(%1, 1) = x; DontRecalculateYAxis(%1);" << true << true << 1;
}

void GraphLayoutTest::recalculationAndRedrawControl()
{
    QFETCH(QString, program);
    QFETCH(bool, xRangeKept);
    QFETCH(bool, redrawn);
    QFETCH(int, updates);
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    const double xMax = view->xDisplayMax;
    const double yMax = panel->yDisplayMax;
    int plots = 0;
    // The observer counts the drawPlot steps and ignores other hooks. It holds a reference to the
    // local counter, so it has to be removed before this function returns, which is why that
    // happens ahead of the first check.
    setDrawingHookObserver([&plots](const char *step) { plots += qstrcmp(step, "drawPlot") == 0; });
    // The common start fills x with 0, 10 ... 100. As X data this moves the right end from about
    // 10 to about 100, and as Y data the top from about 110 to about 100, so a recalculated axis
    // is easy to tell from a kept one.
    runner.run(QStringLiteral("double x[11]; int i; for (i = 0; i < 11; i++) x[i] = i * 10; ") + program.arg(number(window)));
    // Paint events are handled in the event loop; without the wait a redraw that was asked for
    // might not have been counted yet.
    QTest::qWait(50);
    setDrawingHookObserver({});
    QCOMPARE(runner.errorText(), QString());
    // Compared with == on purpose: a kept range must be the very same number, and the row tells
    // whether equality or difference is right.
    QCOMPARE(view->xDisplayMax == xMax, xRangeKept);
    if (program.contains(QStringLiteral("DontRecalculateYAxis")))
        QCOMPARE(panel->yDisplayMax, yMax);
    QCOMPARE(plots > 0, redrawn);
    QCOMPARE(runner.macro().updates.value(view), updates);
}

void GraphLayoutTest::styleRoundTrip_data()
{
    QTest::addColumn<int>("style");
    for (int style = 0; style <= 5; ++style)
        QTest::addRow("%d", style) << style;
}

// The flags alternate between false and true, so an exchange of two neighbours between the setting
// and the reading command would show up. Setting counts as one change of the document and reading
// as none.
void GraphLayoutTest::styleRoundTrip()
{
    QFETCH(int, style);
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    const int changes = window->document->changeCount();
    runner.run(QStringLiteral("SetGraphStyle(%1, %2, false, true, false, true); GetGraphStyle(%1, s, a, t, v, bars);")
                   .arg(number(window))
                   .arg(style));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("s"), double(style));
    QCOMPARE(runner.global("a"), 0.0);
    QCOMPARE(runner.global("t"), 1.0);
    QCOMPARE(runner.global("v"), 0.0);
    QCOMPARE(runner.global("bars"), 1.0);
    // The single scale bar argument drives both axes.
    QVERIFY(view->xScaleBarsDisplayed && view->yScaleBarsDisplayed);
    QCOMPARE(window->document->changeCount(), changes + 1);
}

// GetGraphStyle has no stored number to return: it works the style out from the view's flags, so
// flags changed elsewhere give a matching answer.
void GraphLayoutTest::styleFromFlagsSetDirectly()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    struct Case {
        bool cross, xLog, yLog, raster;
        int style;
    };
    // The columns are cross, X log, Y log, raster and the expected style. Raster is set
    // throughout, which makes the precedence visible: crossing axes win over the logs (style 1),
    // the logs win over raster (4, 2, 3), and raster is reported only when nothing else is set
    // (5).
    const Case cases[] = {
        { true, true, true, true, 1 }, { false, true, true, true, 4 }, { false, false, true, true, 2 },
        { false, true, false, true, 3 }, { false, false, false, true, 5 },
    };
    for (const Case &c : cases) {
        view->axesCrossAtZero = c.cross;
        view->xLogAxis = c.xLog;
        view->yLogAxis = c.yLog;
        view->fixedXWidth = c.raster;
        runner.run(QStringLiteral("GetGraphStyle(%1, s, a, t, v, bars);").arg(number(window)));
        QCOMPARE(runner.global("s"), double(c.style));
    }
    // Both scale bars, or the answer is false.
    view->xScaleBarsDisplayed = true;
    view->yScaleBarsDisplayed = false;
    runner.run(QStringLiteral("GetGraphStyle(%1, s, a, t, v, bars);").arg(number(window)));
    QCOMPARE(runner.global("bars"), 0.0);
}

// The rows are the nearest integers outside the accepted styles, one on each side.
void GraphLayoutTest::styleOutOfRangeStopsBeforeTheFlags_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("6") << 6;
    QTest::newRow("-1") << -1;
}

// The style is checked before the next argument is evaluated. The undeclared name would raise an
// error of its own, so getting exactly the range message proves that the interpreter never came to
// it.
void GraphLayoutTest::styleOutOfRangeStopsBeforeTheFlags()
{
    QFETCH(int, style);
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    const QString out = runner.run(
        QStringLiteral("SetGraphStyle(%1, %2, notDeclaredAnywhere, true, true, true); print(6 * 7);").arg(number(window)).arg(style));
    QCOMPARE(runner.errorText(), QStringLiteral("Display type must be in the range 0 - 4"));
    // The error line marks the token where the run stopped. The program text -1 is a minus sign
    // followed by the number 1, so for it the mark is around 1; for 6 it is around 6.
    QVERIFY2(runner.errorLine().contains(QStringLiteral("<<%1>>").arg(style < 0 ? 1 : style)), qPrintable(out));
    // 42 would be printed by the statement after the failing one, so its absence shows that the
    // run ended.
    QVERIFY(!out.contains(QStringLiteral("42")));
    QVERIFY(view->axesDisplayed);
}

// The columns x and y tell which axis is left with a rescale pending. A change into or out of
// raster asks for both, but raster to raster for neither. Going from 3 to 0 or from 4 to 2 ends a
// logarithmic X and rescales X; going from 2 to 0 rescales Y, whereas a change from 2 or 4 to 3
// asks for nothing.
void GraphLayoutTest::styleChangeRescales_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("y");
    QTest::newRow("raster to normal") << 5 << 0 << true << true;
    QTest::newRow("raster to raster") << 5 << 5 << false << false;
    QTest::newRow("into raster") << 0 << 5 << true << true;
    QTest::newRow("log x to normal") << 3 << 0 << true << false;
    QTest::newRow("log x to log x") << 3 << 3 << false << false;
    QTest::newRow("log y to normal") << 2 << 0 << false << true;
    QTest::newRow("log y to log x") << 2 << 3 << false << false;
    QTest::newRow("both logs to log y") << 4 << 2 << true << false;
    QTest::newRow("both logs to log x") << 4 << 3 << false << false;
    QTest::newRow("normal to cross") << 0 << 1 << false << false;
}

void GraphLayoutTest::styleChangeRescales()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, x);
    QFETCH(bool, y);
    GraphProgramRunner runner;
    // With updates applied, the update after the run would carry out the rescales and clear the
    // very flags that are compared below.
    runner.macro().applyUpdates = false;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    // The starting style is put together from flags, so that SetGraphStyle runs just once and the
    // setup requests no rescale. For example, 4 sets both logs and 5 only the fixed width.
    view->axesCrossAtZero = from == 1;
    view->yLogAxis = from == 2 || from == 4;
    view->xLogAxis = from == 3 || from == 4;
    view->fixedXWidth = from == 5;
    runner.run(QStringLiteral("SetGraphStyle(%1, %2, true, true, true, false);").arg(number(window)).arg(to));
    runner.macro().applyUpdates = true;
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(view->autoScaleX, x);
    QCOMPARE(view->autoScaleY, y);
}

void GraphLayoutTest::showAndHide()
{
    GraphProgramRunner runner;
    runner.macro().applyUpdates = false;
    GraphWindow *window = settledWindow(runner, { 1, 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(2);
    const QString w = number(window);
    // The offset of 40 is neither the top nor the bottom place, so the position after hiding shows
    // that the panel was really moved.
    panel->moveGroup(0, 40);

    runner.run(QStringLiteral("Hide(%1, 2); shown = GroupIsShown(%1, 2);").arg(w));
    QCOMPARE(runner.errorText(), QString());
    QVERIFY(panel->hidden);
    QCOMPARE(runner.global("shown"), 0.0);
    // Hiding puts the panel at the lower edge: its top is the view's height less its own. Showing
    // brings it to the top at 0. Either happens only when the state changes.
    QCOMPARE(panel->topLeft(), QPoint(0, view->height() - panel->height()));
    // Updates are held back here, so the requests stay visible as flags.
    QVERIFY(view->visibilityPending && view->redrawPending);

    // Hidden already: nothing moves.
    panel->moveGroup(0, 7);
    runner.run(QStringLiteral("HideGroup(%1, 2);").arg(w));
    QCOMPARE(panel->topLeft(), QPoint(0, 7));

    runner.run(QStringLiteral("Show(%1, 2); shown = GroupIsShown(%1, 2);").arg(w));
    QVERIFY(!panel->hidden);
    QCOMPARE(runner.global("shown"), 1.0);
    QCOMPARE(panel->topLeft(), QPoint(0, 0));

    // Shown already, so ShowGroup must leave the offset of 9 alone.
    panel->moveGroup(0, 9);
    runner.run(QStringLiteral("ShowGroup(%1, 2);").arg(w));
    QCOMPARE(panel->topLeft(), QPoint(0, 9));
    runner.macro().applyUpdates = true;

    runner.run(QStringLiteral("Hide(%1, 3);").arg(w));
    QCOMPARE(runner.errorText(), QStringLiteral("Group not found"));
}

void GraphLayoutTest::groupLocationAndRaster()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1, 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    const int changes = window->document->changeCount();
    // The raster of group 2 is set to 0, 0, which stands for the extent of the data; group 1 gets
    // explicit numbers that must come back unchanged.
    runner.run(QStringLiteral("SetGroupLocation(%1, 1, 30, 120); GetGroupLocation(%1, 1, top, height); "
                              "SetGroupRaster(%1, 2, 0, 0); GetGroupRaster(%1, 2, step, width); "
                              "SetGroupRaster(%1, 1, 2.5, 4); GetGroupRaster(%1, 1, step1, width1);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("top"), 30.0);
    QCOMPARE(runner.global("height"), 120.0);
    // Positions are given in pixels but kept as fractions of the view's height without the X axis.
    // The panel's fields must therefore equal 30 and 120 divided by this height.
    const double plotHeight = view->height() - view->xAxisHeight;
    QCOMPARE(panel->relativePosition, 30 / plotHeight);
    QCOMPARE(panel->relativeHeight, 120 / plotHeight);
    // The group's Y data (200 ... 210) and the X data (0 ... 10).
    QCOMPARE(runner.global("step"), 10.0);
    QCOMPARE(runner.global("width"), 10.0);
    QCOMPARE(runner.global("step1"), 2.5);
    QCOMPARE(runner.global("width1"), 4.0);
    // Three setting commands make three changes; the reading commands between them add none.
    QCOMPARE(window->document->changeCount(), changes + 3);
}

void GraphLayoutTest::groupHeightIsKeptToTheDrawingArea()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1, 1 });
    GraphView *view = runner.viewOf(window);
    // 2000000000 still fits a 32-bit int, so it is the command's limit that brings it down to the
    // view's height. At the other end -50 becomes 1, so that a panel always has a row to draw.
    runner.run(QStringLiteral("SetGroupLocation(%1, 1, 0, 2000000000); GetGroupLocation(%1, 1, top, height); "
                              "SetGroupLocation(%1, 2, 5, -50); GetGroupLocation(%1, 2, top2, height2);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("height"), double(view->height()));
    QCOMPARE(runner.global("height2"), 1.0);
    // The panels' pictures are drawn at that size.
    view->repaint();
    QTest::qWait(20);
}

// EraseGraph clears the plot area and leaves what is drawn around it, while EraseGroup clears the
// whole picture of the panel. Updates are off because a redraw after the run would fill the
// picture again before it is examined.
void GraphLayoutTest::erasing()
{
    GraphProgramRunner runner;
    runner.macro().applyUpdates = false;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    const QColor paper = graphPreferences().graphPaperColor;
    // Something must be drawn beforehand, or the checks for blank paper would prove nothing.
    QVERIFY(!allPixels(panel->pixmap, panel->pixmap.rect(), paper));

    runner.run(QStringLiteral("EraseGraph(%1);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    // The lowest row of plotRect is left out, so the check covers the rows above it only.
    const QRect plot(panel->plotRect.topLeft(), QSize(panel->plotRect.width(), panel->plotRect.height() - 1));
    QVERIFY(allPixels(panel->pixmap, plot, paper));
    QVERIFY(!allPixels(panel->pixmap, panel->pixmap.rect(), paper));
    QVERIFY(panel->pixmapDirty);

    runner.run(QStringLiteral("EraseGroup(%1, 1);").arg(number(window)));
    QVERIFY(allPixels(panel->pixmap, panel->pixmap.rect(), paper));
    runner.macro().applyUpdates = true;
}

void GraphLayoutTest::redrawProgramRunsOncePerFullPaint()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    const QString w = number(window);
    // There are two levels of quoting: C++ turns this into a program whose string argument is
    // itself a program with an escaped string. The inner program calls UpdateGraph on its own
    // window, so the counts below also show that it does not set itself off again.
    runner.run(QStringLiteral("SetProgramToRunOnRedraw(%1, \"print(\\\"tick\\\"); UpdateGraph(%1);\");").arg(w));
    QCOMPARE(runner.errorText(), QString());
    // Never saved with the graph, so opening a graph runs no program text.
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    view->write(stream);
    // The view must hold the text at this point, otherwise not finding it in the written block
    // would mean nothing.
    QVERIFY(!view->drawProgram.isEmpty());
    QVERIFY(!block.contains(QByteArray("tick")));
    // Looks for the text as UTF-16, four units of two bytes. On a little-endian machine this also
    // finds big-endian text, as QDataStream writes by default, because the zero byte of the
    // character after tick completes the pattern.
    QVERIFY(!block.contains(QByteArray(reinterpret_cast<const char *>(u"tick"), 8)));
    // Lets paints left over from the first run finish, so that they do not enter the counts.
    QTest::qWait(50);
    // Two rounds with the output cleared in between: one tick in each means once per full paint,
    // not once in all.
    for (int paints = 1; paints <= 2; ++paints) {
        runner.output.clear();
        view->fullRedraw();
        view->repaint();
        QTest::qWait(50);
        QCOMPARE(runner.output.count(QStringLiteral("tick")), 1);
    }

    // An empty text ends it.
    runner.run(QStringLiteral("SetProgramToRunOnRedraw(%1, \"\");").arg(w));
    runner.output.clear();
    view->fullRedraw();
    view->repaint();
    QTest::qWait(50);
    QCOMPARE(runner.output.count(QStringLiteral("tick")), 0);

    // Window 0 means the front window in calls such as YData, but this command refuses it and
    // wants a real number.
    const QString out = runner.run(QStringLiteral("SetProgramToRunOnRedraw(0, \"print(1);\"); print(6 * 7);"));
    QVERIFY2(out.contains(QStringLiteral("Requested window number : 0")), qPrintable(out));
    QCOMPARE(runner.errorText(), QStringLiteral("Window not found"));
}

void GraphLayoutTest::screenshotOfAProgramStyledGraph()
{
    GraphProgramRunner runner;
    GraphDocumentAnalyzer *document = documentWithGroups({ 2, 1 }, 40);
    // Positive values that a logarithmic plot shows.
    for (Trace *trace : std::as_const(document->traces)) {
        // Trace n starts at n and grows to about 49 n at the last point, as exp(3.9) is about
        // 49.4. All values are positive, so none is lost on the logarithmic Y axis.
        for (unsigned i = 0; i < 40; ++i)
            trace->yColumn->dataArray->set(i, trace->traceNumber * std::exp(0.1 * i));
        // The values went straight into the array, so the column has to be told. This happens
        // before the window opens, which lets its first drawing use them.
        trace->yColumn->dataWasModified();
    }
    GraphWindow *window = runner.openWindow(document, QStringLiteral("styled"));
    window->resize(760, 530);
    QTest::qWait(50);
    // The style comes before DefaultAxes so that the ranges are worked out for logarithmic axes.
    runner.run(QStringLiteral("SetXUnits(%1, \"ms\"); SetGroupTitle(%1, 1, \"Current (pA)\"); "
                              "SetGraphStyle(%1, 4, true, true, true, false); DefaultAxes(%1); Tile(%1); UpdateGraph(%1); "
                              "SetGroupLocation(%1, 2, 250, 180); SetNotes(%1, \"Cell 3\\nBath: 2 mM Ca\"); "
                              "ShowNotes(%1, true); MoveNotes(%1, 0.6, 0.55);")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QTest::qWait(50);
    // The picture lands beside the test program for a person to look at. It is not compared with a
    // reference; the test fails only if the program reports an error or the file cannot be
    // written.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + QStringLiteral("/program-styled-graph.png")));
}

// Written out instead of using QTEST_MAIN because the tests need this application class, set up
// before the first window opens. The result of qExec, nonzero after failures, becomes the exit
// code.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphLayoutTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphlayout.moc"
