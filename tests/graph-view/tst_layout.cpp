// The layout of the panels (gaps, parking, margins, strip, font shrinking), the arrangements,
// the front group and the visible regions.

#include "data/Group.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <cmath>
#include <limits>

namespace {

// A bare view (no window) over groups of one trace each, at a fixed size.
struct Graph {
    // The document is declared before the view, so it is destroyed after the view that was
    // initialised with its address.
    GraphDocument document{fourCharCode("vplx")};
    GraphView view;

    // The default of 400 by 400 is the size the expected pixel values in this class are worked out
    // from. Tests that depend on more or less room pass their own size.
    explicit Graph(int groups, QSize size = QSize(400, 400))
    {
        // The parentheses matter: QList<int>(groups, 1) is a list of as many ones as there are
        // groups, whereas braces would give a list holding the two numbers.
        fillSyntheticGraph(document, QList<int>(groups, 1));
        // There is no host here, so the panels are created from the document alone and every
        // layout in these tests runs without a window.
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        // Qt holds back the resize event of a hidden widget until it is shown. The tests therefore
        // call resizeGroups or prepareToDrawGraph themselves after a change.
        view.resize(size);
    }
    GroupView* panel(int i) const { return view.groupViews.at(i); }
    // Gives the front group's number as a one-element list, or 0 when no panel is in front. Group
    // numbers start at 1 while panel() counts from 0, so panel(3) in front reads as 4.
    QList<int> frontNumbers() const
    {
        return {view.frontGroupView ? view.frontGroupView->group->groupNumber : 0};
    }
};

using Fractions = QList<double>;

// Everything a layout decides: margins, strip, font sizes and every panel's rectangles.
QList<int> geometry(const GraphView& view)
{
    // The list holds six values for the view and then sixteen for each panel, four rectangles of
    // four numbers. Two layouts compare equal only when every one agrees, and QCOMPARE names the
    // index of the first difference, which leads back to the rectangle.
    QList<int> out{view.plotLeft, view.plotRightMargin, view.plotWidth, view.xAxisHeight, view.effectiveTitleSize,
                   view.effectiveLabelSize};
    for (const GroupView* panel : view.groupViews)
        for (const QRect& r : {QRect(*panel), QRect(panel->plotRect), QRect(panel->yAxisRect), QRect(panel->xAxisRect)})
            out << r.x() << r.y() << r.width() << r.height();
    return out;
}

} // namespace

// Each test builds its own Graph, sets fractions or flags directly on the public members, runs one
// layout or arrangement and reads back the pixels. No state is carried from one test to the next
// apart from the output state, which cleanup() resets.
class LayoutTest : public QObject
{
    Q_OBJECT

private slots:
    // The output state is shared by all views, and widestLabelDecidesTheLeftMargin() leaves
    // drawingForOutput set. Without the reset, later layouts would get the wider output margins.
    void cleanup() { outputState() = OutputState(); }

    // Each row gives two panels as fractions of the available height, with the pixel top and
    // height expected for each. The last pixel of a panel's share is left as a gap, so half of 390
    // gives 195 - 1 = 194.
    void panelsFromFractions_data()
    {
        QTest::addColumn<Fractions>("positions");
        QTest::addColumn<Fractions>("heights");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QList<int>>("pixelHeights");
        // Axes off: strip 10, available height 390, highest top 350, X-axis limit 386.
        QTest::newRow("25-px minimum, then one-pixel gap") << Fractions{0, 25 / 390.0} << Fractions{0.01, 0.5}
                                                           << QList<int>{0, 26} << QList<int>{25, 193};
        // The second panel would start at 0.9 * 390 = 351, beyond the highest top, so it is moved
        // to 99999, far outside the view. Its height is still worked out as 195 - 1 = 194.
        QTest::newRow("top at 350 is parked") << Fractions{0, 0.9} << Fractions{0.5, 0.5} << QList<int>{0, 99999}
                                              << QList<int>{194, 194};
        // The second panel starts at 195 and would end near 389, which is past the limit of 386.
        // It is stretched to the view's bottom instead and takes in the strip: 400 - 195 = 205.
        QTest::newRow("lowest panel stretched to the bottom") << Fractions{0, 0.5} << Fractions{0.5, 0.5}
                                                              << QList<int>{0, 195} << QList<int>{194, 205};
    }

    // In the first row 0.01 * 390 = 3.9 pixels is raised to 25, which pushes the second panel's
    // top from 25 to 26. Its lower end stays where it was, so its height is 25 + 195 - 1 - 26 =
    // 193.
    void panelsFromFractions()
    {
        QFETCH(Fractions, positions);
        QFETCH(Fractions, heights);
        QFETCH(QList<int>, tops);
        QFETCH(QList<int>, pixelHeights);
        Graph graph(2);
        // With the axes off the strip is 10 pixels high, which fixes the available height at 400 -
        // 10 = 390. The fractions in the rows rely on that.
        graph.view.axesDisplayed = false;
        for (int i = 0; i < 2; ++i) {
            graph.panel(i)->relativePosition = positions.at(i);
            graph.panel(i)->relativeHeight = heights.at(i);
        }
        graph.view.resizeGroups(graph.view.size());
        QCOMPARE(graph.view.xAxisHeight, 10);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(graph.panel(i)->top(), tops.at(i));
            QCOMPARE(graph.panel(i)->height(), pixelHeights.at(i));
        }
        // The X axis goes to a panel that reaches past the limit near the bottom. That holds for
        // the stretched panel and for the parked one, but not for the first row, where the second
        // panel ends at 26 + 193 = 219.
        QCOMPARE(graph.panel(1)->hasXAxis, pixelHeights.at(1) == 205 || tops.at(1) == 99999);
        QVERIFY(!graph.panel(0)->hasXAxis);
        // The visible regions are worked out from the panels' rectangles, so this has to come
        // after the layout. A parked panel has no pixel inside the view and gets an empty region.
        graph.view.checkGroupVisiblity();
        QCOMPARE(graph.panel(1)->visibleRegion.isEmpty(), tops.at(1) == 99999);
    }

    void margins_data()
    {
        QTest::addColumn<bool>("axes");
        QTest::addColumn<bool>("crossing");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("strip");
        QTest::newRow("axes off") << false << false << 6 << 9 << 10;
        QTest::newRow("axes crossing at zero") << true << true << 24 << 24 << 10;
    }

    void margins()
    {
        QFETCH(bool, axes);
        QFETCH(bool, crossing);
        Graph graph(1);
        graph.view.axesDisplayed = axes;
        graph.view.axesCrossAtZero = crossing;
        // Vertical group titles would add the label size to the left margin, so they are switched
        // off to leave the bare margins.
        graph.view.groupAxisTitlesDisplayed = false;
        // Both axes get a negative minimum, so a crossing at zero does not coincide with the left
        // and bottom ends of the ranges.
        graph.view.xDisplayMin = graph.panel(0)->yDisplayMin = -1;
        graph.view.resizeGroups(graph.view.size());
        // The expected margins hold for labels at their full size of 12. If the font had shrunk,
        // the failure would show here instead of as a puzzling margin.
        QCOMPARE(graph.view.effectiveLabelSize, 12);
        QTEST(graph.view.plotLeft, "left");
        QTEST(graph.view.plotRightMargin, "right");
        QTEST(graph.view.xAxisHeight, "strip");
        // The plot gets what the margins leave: 400 - 6 - 9 = 385 with the axes off, and 400 - 24
        // - 24 = 352 with the axes crossing.
        QCOMPARE(graph.view.plotWidth, 400 - graph.view.plotLeft - graph.view.plotRightMargin);
    }

    // All panels share one left margin, so widening the labels of one panel has to move the plots
    // of both. The test then adds the group titles and the output state in turn and checks what
    // each contributes.
    void widestLabelDecidesTheLeftMargin()
    {
        Graph graph(2);
        graph.view.groupAxisTitlesDisplayed = false;
        graph.view.resizeGroups(graph.view.size());
        const int narrow = graph.view.plotLeft;
        QCOMPARE(graph.view.plotRightMargin, 24);
        QVERIFY(narrow > 24 + 8);

        // Only the second panel gets long labels, with six digits and a sign. A margin taken from
        // the first panel alone would stay narrow.
        graph.panel(1)->yDisplayMin = -123456;
        graph.panel(1)->yDisplayMax = 123456;
        graph.view.resizeGroups(graph.view.size());
        QVERIFY(graph.view.plotLeft > narrow);

        // Vertical group titles add the label size; output adds 5 and the title allowance.
        graph.view.groupAxisTitlesDisplayed = true;
        // Read before the next layout, so this is still the margin without titles. Setting the
        // flag has no effect on the margin until resizeGroups runs.
        const int wide = graph.view.plotLeft;
        graph.view.resizeGroups(graph.view.size());
        QCOMPARE(graph.view.plotLeft, wide + 12);
        outputState().drawingForOutput = true;
        graph.view.resizeGroups(graph.view.size());
        QCOMPARE(graph.view.plotLeft, wide + 12 + 5);
        // In output the first panel starts below room for the graph title, 2.2 times its point
        // size. A 12-point title would give qRound(26.4) = 26.
        QCOMPARE(graph.panel(0)->top(), qRound(2.2 * graph.view.graphTitleFont.pointSize()));
    }

    // Four tiled panels in 100 pixels have about 25 pixels each, and both fonts drop to 6. One
    // panel that is 100 wide and 800 high keeps its title at 12, yet its labels still shrink for
    // want of width.
    void fontsShrinkAndGrowBack_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("label");
        QTest::newRow("small panels") << QSize(100, 100) << 4 << 6 << 6;
        QTest::newRow("narrow plot") << QSize(100, 800) << 1 << 12 << 6;
        QTest::newRow("room enough") << QSize(800, 800) << 4 << 12 << 12;
    }

    void fontsShrinkAndGrowBack()
    {
        QFETCH(QSize, size);
        QFETCH(int, groups);
        // Each row starts at 100 by 100, where the first layout shrinks the fonts. The second
        // layout has to start again from the full sizes, or the row with enough room would stay at
        // 6 instead of returning to 12.
        Graph graph(groups, QSize(100, 100));
        graph.view.tileGroups();
        graph.view.resizeGroups(graph.view.size());
        graph.view.resize(size);
        graph.view.resizeGroups(graph.view.size());
        QTEST(graph.view.effectiveTitleSize, "title");
        QTEST(graph.view.effectiveLabelSize, "label");
    }

    // The legend and notes boxes keep their place during the first two layouts and are scaled with
    // the view from the third on. The argument of resizeGroups acts as the old size: 400 / 200
    // doubles both coordinates.
    void boxesFollowResizesFromTheThirdLayout()
    {
        Graph graph(1);
        // Restarts the count so that the layouts below are the first, second and third, whatever
        // ran while the view was set up.
        graph.view.layoutCount = 0;
        graph.view.legendRect.move(100, 100);
        graph.view.notesRect.move(40, 200);
        graph.view.resizeGroups(QSize(200, 200));
        graph.view.resizeGroups(QSize(200, 200));
        QCOMPARE(graph.view.legendRect.topLeft(), QPoint(100, 100));
        graph.view.resizeGroups(QSize(200, 200));
        // The third layout doubles the positions: the legend goes from (100, 100) to (200, 200)
        // and the notes from (40, 200) to (80, 400).
        QCOMPARE(graph.view.legendRect.topLeft(), QPoint(200, 200));
        QCOMPARE(graph.view.notesRect.topLeft(), QPoint(80, 400));
        // An old size of (-1, -1) is what Qt reports in a widget's first resize event. Neither
        // that nor an old width of zero gives a usable scale factor, so the boxes must stay where
        // they are.
        graph.view.resizeGroups(QSize(-1, -1));
        graph.view.resizeGroups(QSize(0, 400));
        QCOMPARE(graph.view.legendRect.topLeft(), QPoint(200, 200));
    }

    // The first paint auto-scales the new graph after its panels were arranged: its layout is
    // taken on the new ranges' labels, and a second layout changes nothing.
    void firstPaintLaysOutForGood_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("titles");
        QTest::newRow("one group") << 1 << QSize(640, 480) << false;
        QTest::newRow("four groups with titles") << 4 << QSize(800, 800) << true;
        QTest::newRow("eight groups, shrunk labels") << 8 << QSize(640, 480) << false;
    }

    // Compares the geometry after the first prepareToDrawGraph() with that after one more layout.
    // A layout that used labels from before the auto-scaling would shift its margins the second
    // time.
    void firstPaintLaysOutForGood()
    {
        QFETCH(int, groups);
        QFETCH(QSize, size);
        QFETCH(bool, titles);
        Graph graph(groups, size);
        graph.view.groupAxisTitlesDisplayed = titles;
        graph.view.tileGroups();
        graph.view.prepareToDrawGraph();
        const QList<int> first = geometry(graph.view);
        // Shows that the auto-scaling really changed the range. Otherwise the two layouts would
        // agree simply because nothing had happened between them.
        QVERIFY(graph.panel(0)->yDisplayMax > 1.0);

        graph.view.resizeGroups(graph.view.size());

        QCOMPARE(geometry(graph.view), first);
    }

    // Fractions that fit no view have to end in bounded pixel positions, since converting a NaN or
    // a huge double to int is undefined in C++. The NaN panel has no expected position; the layout
    // just has to get through it.
    void badFractionsAndManyGroupsLayOut()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        Graph graph(3, QSize(100, 100));
        const Fractions bad{nan, -1e300, 1e300};
        for (int i = 0; i < 3; ++i)
            graph.panel(i)->relativePosition = graph.panel(i)->relativeHeight = bad.at(i);
        graph.view.resizeGroups(graph.view.size());
        // Both extremes are held to the parking distance: 1e300 ends at 99999 below the view and
        // -1e300 at -99999 above it.
        QCOMPARE(graph.panel(2)->top(), 99999);
        QCOMPARE(graph.panel(1)->top(), -99999);

        Graph many(1000, QSize(100, 100));
        many.view.tileGroups();
        many.view.prepareToDrawGraph();
        // With 1000 groups in 100 pixels the bands are 0.125 high, not one thousandth. Panel 15
        // then lies far below the view and is parked.
        QCOMPARE(many.panel(0)->relativeHeight, 25.0 / 200);
        QCOMPARE(many.panel(15)->top(), 99999);
    }

    // Up to 16 bands share the height. With 20 groups index 16 starts again at 0 and index 19 ends
    // at 3/16, lying over the first four panels.
    void tileAndPile_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<Fractions>("positions");
        QTest::addColumn<double>("height");
        QTest::newRow("tile 4") << 4 << Fractions{0, .25, .5, .75} << .25;
        Fractions twenty;
        for (int i = 0; i < 20; ++i)
            twenty.append((i % 16) / 16.0);
        QTest::newRow("tile 20: 1/16 bands, the 17th back at 0") << 20 << twenty << 1 / 16.0;
    }

    void tileAndPile()
    {
        QFETCH(int, groups);
        QFETCH(Fractions, positions);
        QFETCH(double, height);
        // The view is 800 pixels high so that a sixteenth, about 50 pixels, stays above the
        // 25-pixel minimum that would change the bands.
        Graph graph(groups, QSize(400, 800));
        graph.view.tileGroups();
        for (int i = 0; i < groups; ++i) {
            QCOMPARE(graph.view.displayOrder.at(i)->relativePosition, positions.at(i));
            QCOMPARE(graph.view.displayOrder.at(i)->relativeHeight, height);
        }
        // A hidden panel keeps position 2.0, twice the available height down, and height 0.5.
        // Piling must pass over it, or it would come back into view.
        graph.panel(1)->hideGroup();
        graph.view.pileGroups();
        for (int i = 0; i < groups; ++i) {
            QCOMPARE(graph.panel(i)->relativePosition, i == 1 ? 2.0 : 0.0);
            QCOMPARE(graph.panel(i)->relativeHeight, i == 1 ? 0.5 : 1.0);
        }
    }

    // Follows the steps of the cascade with a counter of its own. The available height is 400 - 30
    // = 370, and each visible panel starts 16 pixels below the one before.
    void cascadeStepsAndWraps()
    {
        Graph graph(23);
        // Sets the size of the tag buttons by hand, so that the 16-pixel step does not depend on
        // the fonts of the machine.
        for (GroupView* panel : std::as_const(graph.view.groupViews))
            panel->tagButton->resize(58, 20);
        graph.panel(3)->hideGroup();
        graph.view.xAxisHeight = 30;
        graph.view.cascadeGroups();
        int k = 0;
        for (GroupView* panel : std::as_const(graph.view.displayOrder)) {
            // A hidden panel uses up no step, so the counter stays as it is and the next visible
            // panel follows without a gap.
            if (panel->hidden) {
                QCOMPARE(panel->relativePosition, 2.0);
                continue;
            }
            // The steps begin again at the top once the offset passes 315: k = 19 gives 304 and is
            // kept, k = 20 would give 320 and becomes 0.
            if (k * 16 > 315)
                k = 0;
            QCOMPARE(panel->relativePosition, k * 16 / 370.0);
            // Position and height add up to 1, so each cascaded panel reaches down to the same
            // bottom edge.
            QCOMPARE(panel->relativeHeight, 1 - k * 16 / 370.0);
            ++k;
        }
        // Of the 23 panels 22 are visible. Twenty use k = 0 to 19, the next is back at 0, and the
        // last has k = 1, which is 16 / 370.
        QCOMPARE(graph.view.displayOrder.last()->relativePosition, 16 / 370.0);
    }

    // The panels stand at 100, 0 and 300 pixels, out of list order. Each grows down to one pixel
    // above the next lower panel, so the order has to come from their positions and not from their
    // indexes.
    void irregularTileReachesTheNextPanel()
    {
        Graph graph(3);
        graph.view.xAxisHeight = 30;
        graph.panel(0)->moveGroup(0, 100);
        graph.panel(1)->moveGroup(0, 0);
        graph.panel(2)->moveGroup(0, 300);
        // These fractions differ from 300 / 370 on purpose: they show that the lowest panel, with
        // none below it, keeps its values untouched.
        graph.panel(2)->relativePosition = 0.8;
        graph.panel(2)->relativeHeight = 0.2;
        graph.view.irregularTileGroups();
        QCOMPARE(graph.panel(1)->relativePosition, 0.0);
        // The top panel reaches from 0 to the next top at 100, less the gap: 99 of 370 pixels. The
        // middle one gets 300 - 100 - 1 = 199.
        QCOMPARE(graph.panel(1)->relativeHeight, 99 / 370.0);
        QCOMPARE(graph.panel(0)->relativePosition, 100 / 370.0);
        QCOMPARE(graph.panel(0)->relativeHeight, 199 / 370.0);
        QCOMPARE(graph.panel(2)->relativePosition, 0.8);
        QCOMPARE(graph.panel(2)->relativeHeight, 0.2);
    }

    // The rows mark where the choice changes: vertical titles turn six tiles into a cascade, and
    // 21 groups are piled where 20 are still cascaded. In the last row five of nine panels are
    // visible, and the cascade shows that hidden ones are counted too.
    void tidyChooses_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("verticalTitles");
        QTest::addColumn<QString>("arrangement");
        QTest::newRow("6 with vertical titles") << 6 << 0 << true << "cascade";
        QTest::newRow("6 without") << 6 << 0 << false << "tile";
        QTest::newRow("20") << 20 << 0 << false << "cascade";
        QTest::newRow("21") << 21 << 0 << false << "pile";
        QTest::newRow("hidden panels count") << 9 << 4 << false << "cascade";
    }

    void tidyChooses()
    {
        QFETCH(int, groups);
        QFETCH(int, hidden);
        QFETCH(bool, verticalTitles);
        Graph graph(groups, QSize(400, 800));
        for (int i = 0; i < hidden; ++i)
            graph.panel(i)->hideGroup();
        graph.view.verticalYTitles = verticalTitles;
        graph.view.tidyGroups(true, false);
        // The arrangement is recognised from the visible panels' fractions. A pile also meets the
        // cascade's condition, since 1.0 equals 1.0 - 0.0, so the pile has to be asked for first.
        bool piled = true;
        bool cascaded = true;
        for (const GroupView* panel : std::as_const(graph.view.groupViews)) {
            if (panel->hidden)
                continue;
            piled = piled && panel->relativePosition == 0.0 && panel->relativeHeight == 1.0;
            cascaded = cascaded && panel->relativeHeight == 1.0 - panel->relativePosition;
        }
        const QString arrangement = piled ? "pile" : cascaded ? "cascade" : "tile";
        QTEST(arrangement, "arrangement");
        // The two arguments of tidyGroups, true and false, end up in the auto-scale flags of X and
        // Y.
        QVERIFY(graph.view.autoScaleX);
        QVERIFY(!graph.view.autoScaleY);
    }

    // Walks the front group through four panels with group 2 hidden. From group 4 the next is
    // group 1 again, so the walk wraps at the end.
    void frontGroupMoves()
    {
        Graph graph(4);
        graph.panel(1)->hideGroup();
        graph.view.resetFrontGroupView();
        QCOMPARE(graph.frontNumbers(), QList<int>{4});
        graph.view.nextGroup();
        QCOMPARE(graph.frontNumbers(), QList<int>{1});
        graph.view.setFrontGroup(graph.panel(3));
        graph.view.previousGroup();
        QCOMPARE(graph.frontNumbers(), QList<int>{3});
        // The front panel is the last in the display order, which is the one drawn over the
        // others.
        QCOMPARE(graph.view.displayOrder.last(), graph.panel(2));

        // Toggling the front panel moves on to the next.
        graph.view.toggleFrontGroup(graph.panel(2));
        QCOMPARE(graph.frontNumbers(), QList<int>{4});
        QVERIFY(graph.panel(3)->frontGroup);
        QVERIFY(!graph.panel(2)->frontGroup);

        // The tag buttons show which panel is in front: bold and blue for the front one, plain and
        // dark blue for the rest, both at 12 points.
        const QFont front = graph.panel(3)->tagButton->font();
        QCOMPARE(front.family(), QStringLiteral("Arial"));
        QCOMPARE(front.pointSize(), 12);
        QVERIFY(front.bold());
        QCOMPARE(graph.panel(3)->tagButton->palette().color(QPalette::ButtonText), QColor(Qt::blue));
        const QFont other = graph.panel(2)->tagButton->font();
        QCOMPARE(other.pointSize(), 12);
        QVERIFY(!other.bold());
        QCOMPARE(graph.panel(2)->tagButton->palette().color(QPalette::ButtonText), QColor(Qt::darkBlue));

        // With a single group there is nowhere to move on to, so toggling it or asking for the
        // next leaves it in front.
        Graph single(1);
        single.view.toggleFrontGroup(single.panel(0));
        QCOMPARE(single.frontNumbers(), QList<int>{1});
        single.view.nextGroup();
        QCOMPARE(single.frontNumbers(), QList<int>{1});
    }

    void popupIndexCountsVisibleGroups()
    {
        StandInGraphHost host;
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {1, 1, 1});
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        host.view->groupViews.at(0)->hideGroup();
        host.view->groupVisibilityChanged();
        // Forgets the calls made during the set-up, so the one looked for below must come from
        // setFrontGroup.
        host.calls.clear();
        // The literal 0 is taken as a popup index and not as a null panel. With the first group
        // hidden, index 0 means the second panel.
        host.view->setFrontGroup(0);
        QCOMPARE(host.view->frontGroupView, host.view->groupViews.at(1));
        QVERIFY(host.calls.contains(QStringLiteral("updateGroupPopup 2")));
        // Two groups are visible, so the valid indexes are 0 and 1. Both 2 and -1 are out of range
        // and must leave the front panel as it is.
        host.view->setFrontGroup(2);
        host.view->setFrontGroup(-1);
        QCOMPARE(host.view->frontGroupView, host.view->groupViews.at(1));
    }

    // Two piled panels have the same rectangle, so the one in front covers the other completely
    // and leaves it an empty region.
    void coveredPanelIsNotVisible()
    {
        Graph graph(2);
        graph.view.pileGroups();
        graph.view.prepareToDrawGraph();
        QVERIFY(graph.panel(0)->visibleRegion.isEmpty());
        QVERIFY(!graph.panel(1)->visibleRegion.isEmpty());
        QVERIFY(graph.panel(1)->hasXAxis);
        // QRect::bottom() is top + height - 1, so a panel that fills the 400-pixel view ends at
        // 399.
        QCOMPARE(graph.panel(1)->bottom(), 399);
    }
};

// The test class is declared in a source file, so its moc output is included below, after the
// complete class.
VESPOLAR_GRAPHVIEW_TEST_MAIN(LayoutTest)
#include "tst_layout.moc"
