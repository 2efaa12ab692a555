// The group panel: data-to-pixel conversion and back, the plot intersection and
// constraint, the plot region, hiding, showing, raising, and the picture comments.

#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// Builds a panel with known plot edges and axis ranges and checks the numbers it returns: values
// to pixels and back, lines cut at the plot edge, boxes kept within the plot, clip regions and
// layout. The X range and the log flags live in the view while the Y range lives in the panel, so
// a conversion depends on both objects. Two later tests go beyond geometry: one drives hiding,
// showing and raising through a filled document, the other records picture comments, which depend
// on a shared output state that is reset after each test.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

class GroupViewTest : public QObject
{
    Q_OBJECT

    // A panel at (30, 40) whose plot is L 61, R 260, T 8, B 108 in panel coordinates, over
    // X 0 ... 10 and Y -5 ... 5.
    struct Fixture {
        // The view and the group are declared before the panel so that they outlive it.
        GraphView view;
        Group group;
        GroupView panel{&view};

        Fixture()
        {
            panel.setGroup(&group);
            panel.move(30, 40);
            panel.resize(300, 120);
            panel.plotRect = GraphRect(QRect(QPoint(61, 8), QPoint(260, 108)));
            view.xDisplayMin = 0.0;
            view.xDisplayMax = 10.0;
            panel.yDisplayMin = -5.0;
            panel.yDisplayMax = 5.0;
        }

        // Both axes logarithmic, X over 1 ... 100.
        void useLogAxes(double yMin, double yMax)
        {
            view.xLogAxis = view.yLogAxis = true;
            view.xDisplayMin = 1.0;
            view.xDisplayMax = 100.0;
            panel.yDisplayMin = yMin;
            panel.yDisplayMax = yMax;
        }
    };

private slots:
    // QtTest calls this after each test function and data row, also when a check fails and returns
    // early, so a recording flag left on cannot reach the next test.
    void cleanup() { outputState() = OutputState(); }

    void dataToPixels_data()
    {
        QTest::addColumn<bool>("logAxes");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("py");

        QTest::newRow("x min is L - 1, y max is T") << false << 0.0 << 5.0 << 60 << 8;
        QTest::newRow("x max is R, y min is B") << false << 10.0 << -5.0 << 260 << 108;
        // X is 60 + 200 * 5 / 10 = 160; Y is counted down from the maximum, 8 + 100 * (5 - 0) / 10
        // = 58.
        QTest::newRow("middle") << false << 5.0 << 0.0 << 160 << 58;
        // The offset is limited to 30000 either way before the plot origin is added, giving 30060
        // and -29992 instead of a value too large for an int.
        QTest::newRow("far right and far up clamp") << false << 1e12 << 1e12 << 30000 + 60 << -30000 + 8;
        QTest::newRow("far left and far down clamp") << false << -1e12 << -1e12 << -30000 + 60 << 30000 + 8;
        QTest::newRow("infinities clamp") << false << infinity << -infinity << 30000 + 60 << 30000 + 8;
        QTest::newRow("NaN gives the range start") << false << notANumber << notANumber << 60 << 8;
        QTest::newRow("log x min and y max") << true << 1.0 << 1000.0 << 60 << 8;
        // In X, 10 is one of two decades, so half of 200. In Y it lies two of three decades below
        // 1000: 66.7 rounds to 67, and 8 + 67 = 75.
        QTest::newRow("log decade steps") << true << 10.0 << 10.0 << 160 << 75;
        // The logarithm of 0 is minus infinity, which clamps like a far value; Y grows downwards,
        // so its sign is reversed.
        QTest::newRow("log zero clamps") << true << 0.0 << 0.0 << -30000 + 60 << 30000 + 8;
        QTest::newRow("log negative is NaN") << true << -1.0 << -1.0 << 60 << 8;
    }

    void dataToPixels()
    {
        QFETCH(bool, logAxes);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, px);
        QFETCH(int, py);

        Fixture f;
        if (logAxes)
            f.useLogAxes(1.0, 1000.0);
        // No row expects -1, so an output left unset shows up.
        int gotX = -1;
        int gotY = -1;
        QCOMPARE(f.panel.convertToScreenCoordinate(x, y, gotX, gotY), py);
        QCOMPARE(gotX, px);
        QCOMPARE(gotY, py);
    }

    void degenerateRangesGiveDefinedPixels_data()
    {
        QTest::addColumn<double>("rangeMin");
        QTest::addColumn<double>("rangeMax");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("px");

        // In floating point 0 / 0 is NaN, which gives offset 0, while 1 / 0 and -1 / 0 are
        // infinite and clamp to 30000 and -30000, as in the next two rows.
        QTest::newRow("zero width at the value") << 3.0 << 3.0 << 3.0 << 60;
        QTest::newRow("zero width right of it") << 3.0 << 3.0 << 4.0 << 30060;
        QTest::newRow("zero width left of it") << 3.0 << 3.0 << 2.0 << -29940;
        QTest::newRow("infinite range") << 0.0 << infinity << 4.0 << 60;
        QTest::newRow("NaN range") << notANumber << 1.0 << 0.5 << 60;
    }

    void degenerateRangesGiveDefinedPixels()
    {
        QFETCH(double, rangeMin);
        QFETCH(double, rangeMax);
        QFETCH(double, value);
        QFETCH(int, px);

        Fixture f;
        f.view.xDisplayMin = rangeMin;
        f.view.xDisplayMax = rangeMax;
        int x = 0;
        int y = 0;
        f.panel.convertToScreenCoordinate(value, 0.0, x, y);
        QCOMPARE(x, px);
    }

    void pixelsToDataRoundTrip_data()
    {
        QTest::addColumn<bool>("logAxes");
        QTest::newRow("linear") << false;
        QTest::newRow("log") << true;
    }

    void pixelsToDataRoundTrip()
    {
        QFETCH(bool, logAxes);
        Fixture f;
        if (logAxes)
            f.useLogAxes(0.1, 10.0);
        // The log ranges 1 to 100 and 0.1 to 10 both cover two decades, so their spans are equal.
        const double xSpan = logAxes ? std::log(100.0) : 10.0;
        const double ySpan = logAxes ? std::log(100.0) : 10.0;
        for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
            const double x = logAxes ? std::exp(t * xSpan) : 10.0 * t;
            const double y = logAxes ? 0.1 * std::exp(t * ySpan) : -5.0 + 10.0 * t;
            int px = 0;
            int py = 0;
            f.panel.convertToScreenCoordinate(x, y, px, py);
            double backX = 0;
            double backY = 0;
            // The forward call yields panel coordinates but the reverse one takes view
            // coordinates, so the panel's offset of (30, 40) is added first.
            f.panel.convertFromScreenCoordinate(px + f.panel.left(), py + f.panel.top(), backX, backY);
            // Whole pixels lose the fraction, so one pixel's worth of data is tolerated: 0.05 in X
            // and 0.1 in Y on linear axes.
            const double xStep = xSpan / 200.0;
            const double yStep = ySpan / 100.0;
            if (logAxes) {
                // On a log axis a pixel is a constant ratio, not a constant difference, so the
                // logarithms are compared.
                QVERIFY2(std::abs(std::log(backX) - std::log(x)) <= xStep, qPrintable(QString::number(t)));
                QVERIFY2(std::abs(std::log(backY) - std::log(y)) <= yStep, qPrintable(QString::number(t)));
            } else {
                QVERIFY2(std::abs(backX - x) <= xStep, qPrintable(QString::number(t)));
                QVERIFY2(std::abs(backY - y) <= yStep, qPrintable(QString::number(t)));
            }
        }
    }

    void pixelsToDataOnAnEmptyPlotGiveTheLowerEnd()
    {
        Fixture f;
        // A default QRect has width and height 0, which leaves no span to scale by; the axis
        // minima must come back.
        f.panel.plotRect = GraphRect(QRect());
        double x = -1;
        double y = -1;
        f.panel.convertFromScreenCoordinate(100, 100, x, y);
        QCOMPARE(x, 0.0);
        QCOMPARE(y, -5.0);
    }

    void intersectWithThePlotEdge_data()
    {
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        QTest::addColumn<QPoint>("expected");

        QTest::newRow("below") << QPoint(100, 58) << QPoint(100, 208) << QPoint(100, 108);
        // The line rises 58 while it runs 100 to the right, and the top edge is 50 up, so X is 100
        // + 100 * 50 / 58 = 186.
        QTest::newRow("above, slanted") << QPoint(100, 58) << QPoint(200, 0) << QPoint(186, 8);
        QTest::newRow("left") << QPoint(100, 58) << QPoint(0, 58) << QPoint(61, 58);
        QTest::newRow("right") << QPoint(100, 58) << QPoint(400, 58) << QPoint(260, 58);
        // The outer point's Y is still within the plot, so only the right edge cuts: X 260 is
        // halfway along, where Y is 58 + 25 = 83.
        QTest::newRow("on the bottom edge right of the plot")
            << QPoint(160, 58) << QPoint(360, 108) << QPoint(260, 83);
        QTest::newRow("inside stays") << QPoint(100, 58) << QPoint(120, 60) << QPoint(120, 60);
        QTest::newRow("along the bottom edge") << QPoint(100, 108) << QPoint(400, 108) << QPoint(260, 108);
    }

    void intersectWithThePlotEdge()
    {
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        QFETCH(QPoint, expected);

        Fixture f;
        QPoint result;
        f.panel.calculateIntersect(inside, outside, result);
        QCOMPARE(result, expected);
    }

    void constrainToPlot_data()
    {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("expected");

        QTest::newRow("inside") << QPoint(100, 60) << QPoint(100, 60);
        // The point is the lower left corner of the 40 by 12 box, so the smallest Y allowed is 8 +
        // 12 = 20.
        QTest::newRow("left and above") << QPoint(0, 0) << QPoint(61, 20);
        QTest::newRow("right and below") << QPoint(400, 300) << QPoint(220, 108);
    }

    void constrainToPlot()
    {
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, expected);
        Fixture f;
        int x = anchor.x();
        int y = anchor.y();
        f.panel.constrainToPlot(x, y, 40, 12);
        QCOMPARE(QPoint(x, y), expected);
    }

    void plotRegionFollowsThePixmapState()
    {
        Fixture f;
        QCOMPARE(f.panel.getPlotRegion(), QRegion(f.panel.plotRect.translated(30, 40)));
        f.panel.visibleRegion = QRegion(30, 40, 300, 60);
        // The visible region ends at row 40 + 60 - 1 = 99 and cuts off a plot that would otherwise
        // reach 148.
        QCOMPARE(f.panel.getPlotRegion(), QRegion(QRect(QPoint(91, 48), QPoint(290, 99))));
        f.panel.drawnToPixmap = true;
        // A pixmap has its own origin, so neither the panel offset nor the visible region set
        // above applies.
        QCOMPARE(f.panel.getPlotRegion(), QRegion(f.panel.plotRect));
    }

    void resizeDropsThePixmapAndLaysOutThePlot()
    {
        Fixture f;
        f.view.plotWidth = 200;
        f.panel.pixmap = QPixmap(300, 120);
        f.panel.pixmapDirty = false;
        f.panel.resizeGroup(320, 150);
        QVERIFY(f.panel.pixmap.isNull());
        QVERIFY(f.panel.pixmapDirty);
        QCOMPARE(f.panel.adjustCount, 1);
        // Margins of 0.6 x 12 above and 0.6 x 12 + 3 below, the 10-px strip, 5 px at the foot.
        QCOMPARE(f.panel.plotRect, QRect(61, 14, 200, 111));
        QCOMPARE(f.panel.yAxisRect, QRect(1, 15, 60, 110));
        QCOMPARE(f.panel.xAxisRect, QRect(61, 125, 200, 20));
        f.panel.hasXAxis = false;
        f.panel.resizeGroup(320, 150);
        // Without the X axis the plot gains ten rows, from 124 to 134, and 15 of the 150 rows
        // remain below it.
        QCOMPARE(f.panel.plotRect.bottom(), 134);
    }

    void hidingShowingAndRaising()
    {
        // Declared before the host, so the document outlives the view that is given its address.
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2, 1, 1});
        StandInGraphHost host;
        // A Qt widget reports isVisible() only while its ancestors are shown too, which the tag
        // button check below relies on.
        host.show();
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        GroupView* first = host.view->groupViews.first();

        first->hideGroup();
        QVERIFY(first->hidden && first->tagButton->isHidden());
        QVERIFY(first->allTracesAreHidden());
        QVERIFY(document.traces.at(0)->hidden && document.traces.at(1)->hidden);
        first->showGroup();
        QVERIFY(!first->hidden && first->tagButton->isVisible());
        QVERIFY(!document.traces.at(0)->hidden && !first->allTracesAreHidden());

        Group empty;
        GroupView lonely(host.view);
        lonely.setGroup(&empty);
        // A group without traces counts as having all of them hidden.
        QVERIFY(lonely.allTracesAreHidden());

        first->raise();
        // The raised panel goes to the end of the order. It is moved, not added again, so the
        // second panel becomes the first entry.
        QCOMPARE(host.view->displayOrder.last(), first);
        QCOMPARE(host.view->displayOrder.size(), 3);
        QCOMPARE(host.view->displayOrder.first(), host.view->groupViews.at(1));
    }

    void drawingGroupsAreBracketedWhileRecording()
    {
        Fixture f;
        RecordingImage device;
        QPainter painter(&device);
        f.panel.painter = &painter;

        f.panel.startOfDrawingGroup();
        f.panel.endOfDrawingGroup();
        QVERIFY(device.comments.isEmpty());

        outputState().recordingPict = true;
        f.panel.startOfDrawingGroup();
        f.panel.endOfDrawingGroup();
        // The start call writes 140 and the end call 141; the earlier pair, made with the flag
        // off, left nothing.
        QCOMPARE(device.comments, (QList<qint16>{140, 141}));

        // A plain image has no recorder; nothing happens and nothing breaks.
        QImage plain(10, 10, QImage::Format_ARGB32);
        QPainter other(&plain);
        QCOMPARE(&PictRecorder::of(&other), &PictRecorder::none());
        f.panel.painter = &other;
        f.panel.startOfDrawingGroup();
        f.panel.endOfDrawingGroup();
        QCOMPARE(device.comments.size(), 2);
        // The shared fallback recorder still holds just 512 zero bytes, so the calls on the plain
        // image added nothing to it.
        QCOMPARE(PictRecorder::none().fileBytes(), QByteArray(512, '\0'));
        // The local painters are destroyed before the fixture, so the panel must not keep the
        // address of one.
        f.panel.painter = nullptr;
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(GroupViewTest)
#include "tst_groupview.moc"
