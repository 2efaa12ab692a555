// What a press, a double click and a hover mean at a point of the graph, and the zoom box's
// clamps and outline: tables over a fixed scene of two stacked panels.

#include "graph-view/MouseTargets.h"

#include <QTest>

// Checks how a point on a two-panel graph becomes a press target, a double-click target or a hover
// cursor, and how a zoom drag is clamped, outlined and judged by its length. The rows of the point
// tables carry a string of flag words; scene() builds the layout from it and, for presses, modes()
// builds the measuring modes from the same string. The functions under test take these plain
// values and return a result, so no widget or mouse event takes part.
Q_DECLARE_METATYPE(PressTarget)
Q_DECLARE_METATYPE(DoubleClickTarget)
Q_DECLARE_METATYPE(HoverCursor)

namespace {

// Two panels of 400 x 200, the lower one in front and carrying the X axis. Notes and legend
// overlap at (315, 35); the legend keeps the 21 x 21 box of a new view.
MouseScene scene(const QString& flags)
{
    MouseScene s;
    for (int i = 0; i < 2; ++i) {
        PanelHitArea panel;
        // The upper panel covers rows 0 to 199 and the lower one starts at 201, so row 200 belongs
        // to neither.
        panel.rect = QRect(0, 201 * i, 400, 200);
        // This and the following rectangles are relative to the panel. The front panel's X bar is
        // hit at graph point (110, 253), which is (110, 52) after taking off the panel's top of
        // 201.
        panel.plotRect = QRect(61, 10, 330, 150);
        panel.yAxisRect = QRect(1, 11, 60, 148);
        panel.xAxisRect = QRect(61, 160, 330, 35);
        panel.xScaleBarRect = QRect(100, 50, 40, 8);
        panel.yScaleBarRect = QRect(200, 40, 8, 30);
        // Both panels get an xAxisRect, so a row can check that the area alone does not count as
        // an axis when this is false.
        panel.hasXAxis = i == 1;
        s.panels.append(panel);
    }
    s.front = 1;
    s.notesDisplayed = true;
    s.legendDisplayed = true;
    // Notes and legend are in coordinates of the whole graph. The notes cover x 300 to 320 and the
    // legend x 310 to 330, both over the upper panel's plot.
    s.notesRect = QRect(300, 20, 21, 21);
    s.legendRect = QRect(310, 30, 21, 21);
    s.xScaleBarsDisplayed = !flags.contains(QLatin1String("nobars"));
    s.yScaleBarsDisplayed = s.xScaleBarsDisplayed;
    s.axesDisplayed = !flags.contains(QLatin1String("noaxes"));
    // setSize() keeps the top left corner, so the legend then reaches x 369 and y 69 and takes in
    // (335, 45).
    if (flags.contains(QLatin1String("biglegend")))
        s.legendRect.setSize(QSize(60, 40));
    if (flags.contains(QLatin1String("hidetop")))
        s.panels[0].shown = false;
    return s;
}

// Words are found as substrings here and in scene(), so a new flag must not contain an old one or
// be contained in it. Words meant for the other function are simply passed over.
MeasureModes modes(const QString& flags)
{
    MeasureModes m;
    m.cursorRange = flags.contains(QLatin1String("cursor"));
    m.location = flags.contains(QLatin1String("location"));
    m.point = flags.contains(QLatin1String("point"));
    m.firstClickDone = flags.contains(QLatin1String("first"));
    // A word such as "mouse2" sets the mode and its type together, so the type never differs from
    // the word in the row.
    for (int type = 1; type <= 4; ++type)
        if (flags.contains(QStringLiteral("mouse%1").arg(type))) {
            m.mouse = true;
            m.mouseMeasureType = type;
        }
    return m;
}

const QPoint kOverlap(315, 35);          // notes and legend
const QPoint kLegendOnly(325, 45);
// Five columns past the small legend's last column, 330, and still over the upper panel's plot.
const QPoint kBeyondSmallLegend(335, 45);
const QPoint kPlot(250, 300);            // front panel's plot
const QPoint kTopPlot(250, 100);         // the other panel's plot
const QPoint kXAxis(200, 380);           // front panel's X-axis area
const QPoint kTopXAxis(200, 180);        // X-axis area of the panel without the X axis
const QPoint kYAxis(30, 300);
const QPoint kXBar(110, 253);            // front panel's X scale bar
const QPoint kYBar(203, 245);
const QPoint kTopXBar(110, 53);          // the other panel's X scale bar
// Within the panel this is (386, 189), inside the X-axis area of x 61 to 390 and y 160 to 194, so
// only the order of the checks decides between grip and axis.
const QPoint kGripInXAxis(386, 390);     // front panel's grip, also in its X-axis area

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". QFETCH looks
// columns up by name, so its variable names must match the addColumn() strings.
class MouseTargetsTest : public QObject
{
    Q_OBJECT

private slots:
    void pressTargetFollowsThePriorityOrder_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<PressTarget>("target");
        // A panel of -1 is expected where the outcome belongs to the whole graph or to a mode and
        // not to one panel.
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("zoom");

        using T = PressTarget;
        QTest::newRow("cursor range in an X axis") << "cursor" << kXAxis << T::ResetCursorRange << -1 << "";
        QTest::newRow("cursor range in the plot") << "cursor" << kPlot << T::UpdateCursorRange << -1 << "";
        // The point lies in the upper panel's xAxisRect, but hasXAxis is false there, so the range
        // is updated and not reset.
        QTest::newRow("cursor range, axis area without the X axis") << "cursor" << kTopXAxis << T::UpdateCursorRange << -1 << "";
        QTest::newRow("cursor range before the other modes") << "cursor point mouse1" << kPlot << T::UpdateCursorRange << -1 << "";
        // "first" marks the first click as done. Without it the same mode expects
        // MouseMeasureFirstClick, as in the next row.
        QTest::newRow("second click of a measurement, even on the notes") << "mouse2 first" << kOverlap << T::MouseMeasureSecondClick << -1 << "";
        QTest::newRow("two-click mode 2") << "mouse2" << kPlot << T::MouseMeasureFirstClick << -1 << "";
        QTest::newRow("two-click mode 4") << "mouse4" << kPlot << T::MouseMeasureFirstClick << -1 << "";
        QTest::newRow("one-click mode 1") << "mouse1" << kPlot << T::MouseMeasureClick << -1 << "";
        QTest::newRow("one-click mode 3") << "mouse3 point" << kPlot << T::MouseMeasureClick << -1 << "";
        QTest::newRow("point before location") << "point location" << kPlot << T::PointDone << -1 << "";
        QTest::newRow("location") << "location" << kOverlap << T::Location << -1 << "";
        QTest::newRow("notes before legend") << "" << kOverlap << T::Notes << -1 << "";
        QTest::newRow("notes before the triple click") << "timer" << kOverlap << T::Notes << -1 << "";
        QTest::newRow("legend") << "" << kLegendOnly << T::Legend << -1 << "";
        QTest::newRow("legend only in its 21 pixels") << "" << kBeyondSmallLegend << T::ZoomBox << 0 << "";
        QTest::newRow("a larger stored legend box") << "biglegend" << kBeyondSmallLegend << T::Legend << -1 << "";
        // The running timer wins although the point is in the back panel, and no panel is
        // reported.
        QTest::newRow("timer before the panel switch") << "timer" << kTopPlot << T::TripleClick << -1 << "";
        QTest::newRow("timer before the grip") << "timer" << kGripInXAxis << T::TripleClick << -1 << "";
        QTest::newRow("grip before the X-axis area") << "" << kGripInXAxis << T::Grip << 1 << "";
        // This row and the next pin the grip to x 384 to 398 and graph rows 385 to 399, 15 pixels
        // each way, ending one pixel short of the panel's right and bottom edges.
        QTest::newRow("grip's far corner") << "" << QPoint(384, 385) << T::Grip << 1 << "";
        QTest::newRow("grip's near corner") << "" << QPoint(398, 399) << T::Grip << 1 << "";
        // x 399 is also past the xAxisRect, which ends at 390, yet an X-only zoom is expected
        // here.
        QTest::newRow("beyond the grip on the right") << "" << QPoint(399, 395) << T::ZoomBox << 1 << "x";
        QTest::newRow("left of the grip") << "" << QPoint(383, 395) << T::ZoomBox << 1 << "x";
        QTest::newRow("X-axis area") << "" << kXAxis << T::ZoomBox << 1 << "x";
        QTest::newRow("Y-axis area") << "" << kYAxis << T::ZoomBox << 1 << "y";
        QTest::newRow("X scale bar before the zoom box") << "" << kXBar << T::XScaleBar << 1 << "";
        QTest::newRow("Y scale bar") << "" << kYBar << T::YScaleBar << 1 << "";
        QTest::newRow("scale bars hidden") << "nobars" << kXBar << T::ZoomBox << 1 << "";
        QTest::newRow("the other panel's scale bar") << "" << kTopXBar << T::XScaleBar << 0 << "";
        // With the upper panel hidden no shown panel contains the point, and the press is expected
        // to go to the front panel, 1, as a plain zoom box.
        QTest::newRow("a hidden panel is passed over") << "hidetop" << kTopXBar << T::ZoomBox << 1 << "";
        QTest::newRow("plot") << "" << kPlot << T::ZoomBox << 1 << "";
    }

    void pressTargetFollowsThePriorityOrder()
    {
        QFETCH(QString, flags);
        QFETCH(QPoint, point);
        QFETCH(PressTarget, target);
        QFETCH(int, panel);
        QFETCH(QString, zoom);
        const PressOutcome outcome = pressTarget(scene(flags), modes(flags), flags.contains(QLatin1String("timer")), point);
        QCOMPARE(outcome.target, target);
        QCOMPARE(outcome.panel, panel);
        // Both flags are compared in every row, so an empty zoom column demands that neither is
        // set.
        QCOMPARE(outcome.zoomXOnly, zoom == QLatin1String("x"));
        QCOMPARE(outcome.zoomYOnly, zoom == QLatin1String("y"));
    }

    // Double clicks depend on the scene and the point alone, without modes or timer. Where nothing
    // else is hit, Plot is the expected answer, also for hidden panels and for axis areas without
    // an axis.
    void doubleClickTarget_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<DoubleClickTarget>("target");

        using T = DoubleClickTarget;
        QTest::newRow("notes before legend") << "" << kOverlap << T::Notes;
        QTest::newRow("legend") << "" << kLegendOnly << T::Legend;
        QTest::newRow("legend only in its 21 pixels") << "" << kBeyondSmallLegend << T::Plot;
        QTest::newRow("a larger stored legend box") << "biglegend" << kBeyondSmallLegend << T::Legend;
        QTest::newRow("scale bar of a back panel") << "" << kTopXBar << T::ScaleBar;
        QTest::newRow("Y scale bar") << "" << kYBar << T::ScaleBar;
        QTest::newRow("scale bars hidden") << "nobars" << kXBar << T::Plot;
        QTest::newRow("X axis") << "" << kXAxis << T::XAxis;
        QTest::newRow("axis area of a panel without the X axis") << "" << kTopXAxis << T::Plot;
        QTest::newRow("Y axis") << "" << kYAxis << T::YAxis;
        QTest::newRow("Y axis of a hidden panel") << "hidetop" << QPoint(30, 100) << T::Plot;
        QTest::newRow("plot") << "" << kPlot << T::Plot;
    }

    void doubleClickTarget()
    {
        QFETCH(QString, flags);
        QFETCH(QPoint, point);
        QFETCH(DoubleClickTarget, target);
        // The slot has the same name as the function under test and hides it inside the class, so
        // the leading :: is needed to reach the free function.
        QCOMPARE(::doubleClickTarget(scene(flags), point), target);
    }

    void hoverCursor_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<HoverCursor>("cursor");

        using C = HoverCursor;
        QTest::newRow("grip of the front panel") << "" << kGripInXAxis << C::Arrow;
        // Within the upper panel (390, 195) lies in the same 15-pixel grip square, so the arrow
        // does not depend on the panel being in front.
        QTest::newRow("grip of a back panel") << "" << QPoint(390, 195) << C::Arrow;
        QTest::newRow("grip of a hidden panel") << "hidetop" << QPoint(390, 195) << C::Zoom;
        QTest::newRow("notes") << "" << kOverlap << C::PointingHand;
        QTest::newRow("legend") << "" << kLegendOnly << C::PointingHand;
        QTest::newRow("beyond the legend's 21 pixels") << "" << kBeyondSmallLegend << C::Zoom;
        QTest::newRow("scale bar") << "" << kXBar << C::PointingHand;
        QTest::newRow("scale bars hidden") << "nobars" << kXBar << C::Zoom;
        QTest::newRow("X axis") << "" << kXAxis << C::Cross;
        QTest::newRow("Y axis") << "" << kYAxis << C::Cross;
        QTest::newRow("axes hidden") << "noaxes" << kYAxis << C::Zoom;
        QTest::newRow("plot") << "" << kPlot << C::Zoom;
    }

    void hoverCursor()
    {
        QFETCH(QString, flags);
        QFETCH(QPoint, point);
        QFETCH(HoverCursor, cursor);
        QCOMPARE(::hoverCursor(scene(flags), point), cursor);
    }

    // Box rows fill rect and signedSize, bar rows fill line; the columns left empty are not
    // compared.
    void zoomBoxClampsAndOutline_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QLine>("line");
        QTest::addColumn<QSize>("signedSize");

        // The plot spans x 100 ... 300 and y 50 ... 150; the press is at (150, 100).
        QTest::newRow("box down and right") << "" << QPoint(180, 130) << QPoint(180, 130)
                                            << QRect(150, 100, 31, 31) << QLine() << QSize(31, 31);
        QTest::newRow("box up and left") << "" << QPoint(120, 80) << QPoint(120, 80)
                                         << QRect(120, 80, 31, 21) << QLine() << QSize(-31, -21);
        QTest::newRow("box held to the plot") << "" << QPoint(400, 10) << QPoint(300, 50)
                                              << QRect(150, 50, 151, 51) << QLine() << QSize(151, -51);
        // The left limit is 99, one less than the plot's first column, while the other three
        // limits are the plot's own edges. From 150 back to 99 makes 52 columns, counting both
        // ends.
        QTest::newRow("box one pixel left of the plot") << "" << QPoint(0, 200) << QPoint(99, 150)
                                                        << QRect(99, 100, 52, 51) << QLine() << QSize(-52, 51);
        // An X bar clamps only x, so the end keeps the mouse's y of 300 while the line stays on
        // the press row. Towards the right the line stops 5 pixels before the end, at 245 for 250;
        // Y bars do the same downwards.
        QTest::newRow("X bar to the right") << "x" << QPoint(250, 300) << QPoint(250, 300)
                                            << QRect() << QLine(150, 100, 245, 100) << QSize();
        // Leftwards the line runs the full way to the clamped end, and so does a Y bar going up.
        QTest::newRow("X bar to the left, held") << "x" << QPoint(50, 100) << QPoint(99, 100)
                                                 << QRect() << QLine(150, 100, 99, 100) << QSize();
        QTest::newRow("X bar held on the right") << "x" << QPoint(900, 100) << QPoint(300, 100)
                                                 << QRect() << QLine(150, 100, 295, 100) << QSize();
        QTest::newRow("Y bar down") << "y" << QPoint(500, 130) << QPoint(500, 130)
                                    << QRect() << QLine(150, 100, 150, 125) << QSize();
        QTest::newRow("Y bar up, held") << "y" << QPoint(150, 0) << QPoint(150, 50)
                                        << QRect() << QLine(150, 100, 150, 50) << QSize();
    }

    void zoomBoxClampsAndOutline()
    {
        QFETCH(QString, flags);
        QFETCH(QPoint, mouse);
        QFETCH(QPoint, end);
        QFETCH(QRect, rect);
        QFETCH(QLine, line);
        QFETCH(QSize, signedSize);
        // Built from two corners, which QRect counts as inside, so right() is 300 and bottom() is
        // 150.
        const QRect plot(QPoint(100, 50), QPoint(300, 150));
        const bool xOnly = flags == QLatin1String("x");
        const bool yOnly = flags == QLatin1String("y");
        const ZoomBoxOutline outline = zoomBoxOutline(QPoint(150, 100), mouse, plot, xOnly, yOnly);
        QCOMPARE(outline.end, end);
        // The outline must use the same clamp as clampToPlot(), or the drawn box and the zoomed
        // range could differ.
        QCOMPARE(outline.end, clampToPlot(mouse, plot, xOnly, yOnly));
        QCOMPARE(outline.bar, xOnly || yOnly);
        QCOMPARE(outline.penWidth, outline.bar ? 6 : 1);
        if (outline.bar) {
            QCOMPARE(outline.line, line);
        } else {
            QCOMPARE(outline.rect, rect);
            QCOMPARE(QSize(outline.signedWidth, outline.signedHeight), signedSize);
        }
    }

    // Travel is the sum of both distances: below 2 is a click, 2 to 9 is too small. From 10 on, a
    // side shorter than 10 drops out if the other is long enough.
    void zoomTravelDecidesClickAndAxes_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("kind");
        // The press is at (150, 100).
        QTest::newRow("no travel") << QPoint(150, 100) << "click";
        QTest::newRow("one pixel") << QPoint(150, 101) << "click";
        QTest::newRow("two pixels") << QPoint(151, 101) << "small";
        QTest::newRow("nine pixels") << QPoint(145, 104) << "small";
        // 6 across and 4 down add up to 10, which is enough travel. Neither side reaches 10, so no
        // axis is singled out and the result is a box.
        QTest::newRow("ten pixels both ways short") << QPoint(156, 104) << "box";
        QTest::newRow("a wide box") << QPoint(300, 160) << "box";
        QTest::newRow("purely horizontal") << QPoint(300, 100) << "x";
        // 130 columns against 9 rows: the rows stay below 10, so only X is zoomed. The direction
        // of the drag plays no part.
        QTest::newRow("nine rows down, leftwards") << QPoint(20, 109) << "x";
        QTest::newRow("purely vertical") << QPoint(150, 40) << "y";
        QTest::newRow("nine columns aside") << QPoint(159, 160) << "y";
    }

    void zoomTravelDecidesClickAndAxes()
    {
        QFETCH(QPoint, release);
        QFETCH(QString, kind);
        const ZoomTravel travel = zoomTravel(QPoint(150, 100), release);
        // At most one of the four flags may be set, and for "box" all of them must be false.
        QCOMPARE(travel.click, kind == QLatin1String("click"));
        QCOMPARE(travel.tooSmall, kind == QLatin1String("small"));
        QCOMPARE(travel.xOnly, kind == QLatin1String("x"));
        QCOMPARE(travel.yOnly, kind == QLatin1String("y"));
    }
};

// A QCoreApplication is enough, since points, rectangles and lines come from QtCore and nothing is
// painted.
QTEST_GUILESS_MAIN(MouseTargetsTest)
#include "tst_mousetargets.moc"
