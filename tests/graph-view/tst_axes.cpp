// A panel's axes, grids, titles, scale bars and event markers as they are painted and
// recorded, its Y range operations, and the view's axis-range commands.

#include "data/Group.h"
#include "data/TextDrawing.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QPainter>

#include <functional>
#include <limits>

namespace {

// A bare view over groups of one trace each, laid out at 400 by 300, X and Y from 0 to 10.
struct Graph {
    // Declared before the view, so it is destroyed after it; the view holds a pointer to it.
    GraphDocument document{fourCharCode("vplx")};
    GraphView view;

    // Ranges are plain fields, so each change is followed by its RangeChanged call before the
    // panels are laid out. There is no host window. With groups at 0 there are no panels, the loop
    // does nothing, and panel must not be called.
    explicit Graph(int groups = 1)
    {
        fillSyntheticGraph(document, QList<int>(groups, 1));
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        view.resize(400, 300);
        view.xDisplayMin = 0;
        view.xDisplayMax = 10;
        view.xAxisDisplayRangeChanged();
        for (GroupView* panel : std::as_const(view.groupViews))
            setYRange(panel, 0, 10);
        view.resizeGroups(view.size());
    }
    GroupView* panel(int i = 0) const { return view.groupViews.at(i); }
    // Writes both ends before reporting the change, so the tick intervals are worked out from a
    // complete range. A test that wants its own tick intervals must set them after this call,
    // because automatic ones are replaced by it.
    static void setYRange(GroupView* panel, double min, double max)
    {
        panel->yDisplayMin = min;
        panel->yDisplayMax = max;
        panel->yAxisDisplayRangeChanged();
    }
};

// A shown stand-in window over groups of one trace each.
struct ShownGraph {
    // The document comes first and so outlives the host and its view.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    // Panels and geometry are in place before the window is shown, so the first paint already
    // finds them.
    ShownGraph(int groups, QPoint at)
    {
        fillSyntheticGraph(document, QList<int>(groups, 1));
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        host.setGeometry(QRect(at, QSize(600, 500)));
        host.show();
    }
};

// An image that records the picture text and comments drawn on it.
class Recording : public QImage, public PictRecorder
{
public:
    // A new QImage has undefined pixels, so it is filled with white; some tests compare pixels
    // with that white.
    Recording() : QImage(400, 300, QImage::Format_ARGB32) { fill(Qt::white); }
    void comment(qint16 kind) override { comments.append(kind); }
    void moveTo(int x, int y) override { pen = QPoint(x, y); }
    void textSize(int) override {}
    // Text and place are appended together, so an index into strings is also the index into
    // places. The pen is not moved on by the text: each string's place is the last moveTo before
    // it.
    void drawString(const QByteArray& latin1) override
    {
        strings.append(QString::fromLatin1(latin1));
        places.append(pen);
    }
    // Gives the first occurrence only. For a text that was never drawn indexOf returns -1, value
    // then falls back to its default, and the result is (-1, -1).
    QPoint placeOf(const QString& text) const { return places.value(strings.indexOf(text), QPoint(-1, -1)); }
    // Every 140 closed by a 141, none left open.
    bool balanced() const
    {
        int depth = 0;
        for (qint16 kind : comments) {
            // Any comment other than the opening one counts as closing. A close without an open
            // makes the depth negative and fails at once, so close, open is rejected although the
            // two numbers match. An empty list is balanced.
            depth += kind == kBeginDrawingGroup ? 1 : -1;
            if (depth < 0)
                return false;
        }
        return depth == 0;
    }
    QList<qint16> comments;
    QStringList strings;
    QList<QPoint> places;
    QPoint pen;
};

// Runs step with the panel's painter on the image, translated to the panel.
void paintPanel(GroupView* panel, QPaintDevice& device, const std::function<void()>& step)
{
    // The panel draws in its own coordinates and the translation puts them on the image. Pixels
    // must therefore be looked up with the panel's position added, whereas the places a Recording
    // notes are still in panel coordinates.
    QPainter painter(&device);
    painter.translate(panel->topLeft());
    panel->painter = &painter;
    step();
    // The painter is a local, so the panel's pointer to it is cleared before it goes out of scope.
    panel->painter = nullptr;
}

// Sets the font through the view's own setPainterFont and measures with stringWidth, so expected
// positions rest on the same metrics as the drawing. The image is only there because a painter
// needs a device.
int widthIn(GraphView& view, const QFont& font, int points, const QString& text)
{
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    QFont sized = font;
    sized.setPointSize(points);
    view.setPainterFont(sized, &painter);
    return stringWidth(&painter, text);
}

class CountingWindowManager : public WindowManager
{
public:
    // Left empty so that a dialog stays exactly where it was put and its position can be compared.
    void forceOnscreen(QWidget*) override {}
};

} // namespace

class AxesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. The output state, the
    // preferences and the hook observer are global, and the observers capture local variables by
    // reference, so none of them may last into the next test.
    void cleanup()
    {
        outputState() = OutputState();
        graphPreferences() = GraphPreferences();
        setDrawingHookObserver({});
    }

    // The new range is 100 wide. A manual interval of 95 fits about once and is kept; 10 fits ten
    // times and is replaced. The first row uses 95 too, so only the automatic flag can explain why
    // it is replaced there.
    void yRangeChangeKeepsOrReplacesManualTicks_data()
    {
        QTest::addColumn<bool>("autoTicks");
        QTest::addColumn<double>("minor");
        QTest::addColumn<bool>("kept");
        QTest::newRow("automatic ticks replaced") << true << 95.0 << false;
        QTest::newRow("10 over 100 replaced") << false << 10.0 << false;
        QTest::newRow("95 over 100 kept") << false << 95.0 << true;
        QTest::newRow("zero interval replaced") << false << 0.0 << false;
    }

    void yRangeChangeKeepsOrReplacesManualTicks()
    {
        QFETCH(bool, autoTicks);
        QFETCH(double, minor);
        QFETCH(bool, kept);
        Graph graph;
        GroupView* panel = graph.panel();
        panel->yAutoTicks = autoTicks;
        panel->yMinorTickInterval = minor;
        panel->yMajorTickInterval = 190;
        Graph::setYRange(panel, 0, 100);
        // Both intervals have to survive for the manual ticks to count as kept; if either one
        // changed they were replaced.
        QCOMPARE(panel->yMinorTickInterval == minor && panel->yMajorTickInterval == 190, kept);
        // Holds in every row, the one that starts with an interval of 0 included.
        QVERIFY(panel->yMinorTickInterval > 0);
    }

    // A factor of 1 must change nothing, not even a tick interval that no computation would give.
    // A factor of 1000 must scale the data limits, the smallest positive value, the shown range
    // and the raster, and then work out units and ticks again.
    void multiplyYAxisBy()
    {
        Graph graph;
        GroupView* panel = graph.panel();
        panel->group->units.extractFromString(QStringLiteral("V"));
        panel->yDataMin = -0.002;
        panel->yDataMax = 0.003;
        panel->yDataMinPositive = 0.0001;
        panel->raster = 0.0005;
        Graph::setYRange(panel, -0.002, 0.003);
        // Set after setYRange, which would otherwise replace it.
        panel->yMinorTickInterval = 7;   // not what a recomputation gives

        panel->multiplyYAxisBy(1.0);
        QCOMPARE(panel->yMinorTickInterval, 7.0);
        QCOMPARE(panel->yDisplayMax, 0.003);

        panel->multiplyYAxisBy(1000);
        QCOMPARE(panel->yDataMin, -2.0);
        QCOMPARE(panel->yDataMax, 3.0);
        QCOMPARE(panel->yDataMinPositive, 0.1);
        QCOMPARE(panel->yDisplayMin, -2.0);
        QCOMPARE(panel->yDisplayMax, 3.0);
        QCOMPARE(panel->raster, 0.5);
        // A copy, because the expected values are found by running autoTick on it with the new
        // range -2 to 3. The panel's scale, display units and both intervals must agree with what
        // that gives.
        SIUnits units = panel->group->units;
        double lo = -2;
        double hi = 3;
        double factor = 0;
        double major = 0;
        double minor = 0;
        units.autoTick(lo, hi, factor, major, minor);
        QCOMPARE(panel->yDisplayScale, factor);
        QCOMPARE(panel->yDisplayUnits.convertToString(false), units.convertToString(false));
        QCOMPARE(panel->yMinorTickInterval, minor);
        QCOMPARE(panel->yMajorTickInterval, major);
    }

    // Scrolling down shows higher values. With 10 units shown, a step is 0.5 and a page 10.
    // Command goes to the data limits: up by 15 puts the top at 25, down by 4 puts the bottom at
    // -4. With both keys held Shift wins.
    void scrolling_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("command");
        QTest::addColumn<double>("downBy");
        QTest::addColumn<double>("upBy");
        // Shown 0 .. 10, data -4 .. 25.
        QTest::newRow("a twentieth") << false << false << 0.5 << 0.5;
        QTest::newRow("a page with Shift") << true << false << 10.0 << 10.0;
        QTest::newRow("to the data with Command") << false << true << 15.0 << 4.0;
        QTest::newRow("Shift tested first") << true << true << 10.0 << 10.0;
    }

    void scrolling()
    {
        QFETCH(bool, shift);
        QFETCH(bool, command);
        QFETCH(double, downBy);
        QFETCH(double, upBy);
        Graph graph;
        GroupView* panel = graph.panel();
        panel->yDataMin = -4;
        panel->yDataMax = 25;
        graph.view.shiftDown = shift;
        graph.view.commandDown = command;
        // Scrolling keeps the width of the range, so the tick interval must be the same at the
        // end.
        const double minor = panel->yMinorTickInterval;

        panel->scrollDown();
        QCOMPARE(panel->yDisplayMin, downBy);
        QCOMPARE(panel->yDisplayMax, 10 + downBy);
        // Back to the starting range, so that scrollUp is measured from 0 to 10 and not from where
        // scrollDown ended.
        Graph::setYRange(panel, 0, 10);
        panel->scrollUp();
        QCOMPARE(panel->yDisplayMin, -upBy);
        QCOMPARE(panel->yDisplayMax, 10 - upBy);
        QCOMPARE(panel->yMinorTickInterval, minor);
    }

    // The arguments of adjustAxes are the new width and height, then the old ones. Once the bars
    // follow, their place is scaled by new over old: 400 over 200 and 300 over 150 are both 2, so
    // (100, 50) becomes (200, 100) and (80, 40) becomes (160, 80).
    void scaleBarRectanglesFollowFromTheFourthLayout()
    {
        for (bool locked : {false, true}) {
            Graph graph;
            GroupView* panel = graph.panel();
            graph.view.xBarLockedToY = locked;
            // Building the graph has already laid the panel out, so the count is put back to 0 to
            // make the first three calls below the ones that do not move the bars.
            panel->adjustCount = 0;
            panel->yScaleBarRect.move(100, 50);
            panel->xScaleBarRect.move(80, 40);
            for (int i = 0; i < 3; ++i)
                panel->adjustAxes(400, 300, 200, 150);
            QCOMPARE(panel->yScaleBarRect.topLeft(), QPoint(100, 50));
            // An old width of 0 cannot give a ratio, so this call must leave the bars alone even
            // though three layouts have gone before.
            panel->adjustAxes(400, 300, 0, 150);   // no old size: no move
            QCOMPARE(panel->yScaleBarRect.topLeft(), QPoint(100, 50));
            panel->adjustAxes(400, 300, 200, 150);
            QCOMPARE(panel->yScaleBarRect.topLeft(), QPoint(200, 100));
            // A bar locked to the Y bar is not moved here on its own account and keeps its place.
            QCOMPARE(panel->xScaleBarRect.topLeft(), locked ? QPoint(80, 40) : QPoint(160, 80));
        }
    }

    void yLabelsAtTheirBaselinesOrNone_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("outside");
        QTest::newRow("outside ticks") << false << true;
        QTest::newRow("inside ticks") << true << false;
        QTest::newRow("no ticks") << false << false;
    }

    void yLabelsAtTheirBaselinesOrNone()
    {
        QFETCH(bool, inside);
        QFETCH(bool, outside);
        Graph graph;
        GraphView& view = graph.view;
        GroupView* panel = graph.panel();
        view.groupAxisTitlesDisplayed = false;
        view.yTicksInside = inside;
        view.yTicksOutside = outside;
        // In this mode the panel's text goes to the image's PictRecorder side, where its strings
        // and places can be read back. Lines are still painted as pixels.
        outputState().recordingPict = true;
        Recording image;
        paintPanel(panel, image, [panel] { panel->drawYAxis(); });

        // The line stands in every case.
        const QPoint foot = panel->topLeft() + QPoint(panel->yAxisRect.right(), panel->yAxisRect.bottom() - 1);
        QCOMPARE(QColor(image.pixel(foot)), graphPreferences().axisLineColor);
        QVERIFY(image.balanced());
        // Without ticks on either side there is nothing to label, so the axis line stands alone.
        if (!inside && !outside) {
            QVERIFY(image.strings.isEmpty());
            return;
        }
        QVERIFY(image.strings.contains(QStringLiteral("10")));
        const int px = panel->labelFontSize;
        // Labels keep 2 pixels from the axis, plus the length of a major tick when ticks point
        // outwards. Inside ticks take no room on this side.
        const int gap = 2 + (outside ? view.majorYTickLength : 0);
        const int width = widthIn(view, view.axisLabelFont, panel->labelFontSize, QStringLiteral("0"));
        // The label 0 belongs to the bottom of the range, so its baseline starts from the bottom
        // of the axis area and is lowered by half the font size less 1. With a font size of 10
        // that is 4 pixels below it. The text ends at the gap, so its own width is taken off as
        // well.
        const QPoint expected(panel->yAxisRect.right() - gap - width, panel->yAxisRect.bottom() + qRound(0.5 * px) - 1);
        QCOMPARE(image.placeOf(QStringLiteral("0")), expected);
    }

    void nonFiniteScaleAndIntervals()
    {
        Graph graph;
        GroupView* panel = graph.panel();
        graph.view.groupAxisTitlesDisplayed = false;
        outputState().recordingPict = true;

        // A factor that is not a number counts as 1.
        panel->yDisplayScale = std::numeric_limits<double>::quiet_NaN();
        Recording scaled;
        paintPanel(panel, scaled, [panel] { panel->drawYAxis(); });
        QVERIFY(scaled.strings.contains(QStringLiteral("10")));
        QVERIFY(!scaled.strings.join(QString()).contains(QStringLiteral("nan")));

        // An interval that is not a number counts as 0: no ticks, no labels, no bar.
        panel->yMinorTickInterval = panel->yMajorTickInterval = std::numeric_limits<double>::infinity();
        graph.view.yScaleBarsDisplayed = true;
        // Far outside the panel. Drawing a bar would bring it into the plot, as
        // scaleBarsShownWhere shows, so an unchanged position means that no bar was drawn.
        panel->yScaleBarRect.move(-5000, -5000);
        Recording unticked;
        paintPanel(panel, unticked, [panel] {
            panel->drawYAxis();
            panel->drawGroupEmbellishments();
        });
        QVERIFY(unticked.strings.isEmpty());
        QCOMPARE(panel->yScaleBarRect.left(), -5000);
    }

    // Paints on red, so any pixel in the paper colour must have come from the panel. On screen the
    // labels get a background of that colour; for output they must not have a single such pixel.
    void labelBackgroundOnScreenOnly()
    {
        for (bool output : {false, true}) {
            Graph graph;
            GroupView* panel = graph.panel();
            graph.view.groupAxisTitlesDisplayed = false;
            outputState().drawingForOutput = output;
            QImage image(400, 300, QImage::Format_ARGB32);
            image.fill(Qt::red);
            paintPanel(panel, image, [panel] { panel->drawYAxis(); });
            int paper = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < panel->yAxisRect.right() - 12; ++x)
                    paper += QColor(image.pixel(x, y)) == graphPreferences().graphPaperColor;
            QVERIFY2(output ? paper == 0 : paper > 20, qPrintable(QString::number(paper)));
        }
    }

    void xTitleCentredOrRightAligned_data()
    {
        QTest::addColumn<bool>("cross");
        QTest::newRow("centred") << false;
        QTest::newRow("axes crossing") << true;
    }

    void xTitleCentredOrRightAligned()
    {
        QFETCH(bool, cross);
        Graph graph;
        GraphView& view = graph.view;
        GroupView* panel = graph.panel();
        view.axesCrossAtZero = cross;
        view.xAxisTitle = QStringLiteral("Time");
        view.xDisplayUnits.extractFromString(QStringLiteral("ms"));
        // Zero has to lie within the range shown for the axes to cross there.
        Graph::setYRange(panel, -1, 1);
        outputState().recordingPict = true;
        Recording image;
        paintPanel(panel, image, [panel] { panel->drawXAxis(); });

        const QString title = QStringLiteral("Time (ms)");
        const int tw = widthIn(view, view.axisTitleFont, view.effectiveTitleSize, title);
        const QRect& strip = panel->xAxisRect;
        // Normally the title is centred on the axis strip: with left 50, width 300 and text width
        // 60 it starts at 49 + 120 = 169. With crossing axes it ends 4 pixels from the panel's
        // right edge instead.
        const int x = cross ? panel->width() - tw - 4 : strip.left() - 1 + (strip.width() - tw) / 2;
        QCOMPARE(image.placeOf(title).x(), x);
        QVERIFY(image.balanced());
    }

    // A power cannot be part of one plain string, so the title is drawn as text up to the unit,
    // the power, and the closing bracket. The pieces must follow one another from left to right,
    // with the power higher, which means a smaller y, and the bracket back on the first baseline.
    void titleWithAPowerInThreePieces()
    {
        Graph graph;
        GraphView& view = graph.view;
        GroupView* panel = graph.panel();
        view.xAxisTitle = QStringLiteral("Area");
        view.xDisplayUnits.extractFromString(QStringLiteral("m"));
        view.xDisplayUnits.power = 2;
        outputState().recordingPict = true;
        Recording image;
        paintPanel(panel, image, [panel] { panel->drawXAxis(); });

        const int first = image.strings.indexOf(QStringLiteral("Area (m"));
        QVERIFY(first >= 0);
        // Compares three strings in a row, so nothing else may be drawn between the pieces.
        QCOMPARE(image.strings.mid(first, 3), (QStringList{"Area (m", "2", ")"}));
        const QPoint head = image.places.at(first);
        const QPoint power = image.places.at(first + 1);
        const QPoint tail = image.places.at(first + 2);
        QVERIFY(power.y() < head.y());
        QCOMPARE(tail.y(), head.y());
        QVERIFY(head.x() < power.x() && power.x() < tail.x());
    }

    // Draws the same title twice. In a picture it is one horizontal string just above the axis
    // area; on screen it is turned and can only be found by its pixels.
    void turnedTitleIsHorizontalInAPicture()
    {
        Graph graph;
        GroupView* panel = graph.panel();
        graph.view.verticalYTitles = true;
        const QString title = panel->group->title + panel->yDisplayUnits.convertToString(true);

        outputState().recordingPict = true;
        Recording recorded;
        paintPanel(panel, recorded, [panel] { panel->drawYAxis(); });
        QCOMPARE(recorded.placeOf(title), QPoint(panel->yAxisRect.right() - 1 - 4, panel->yAxisRect.top() - 5));

        // On screen it is turned: it stands in the Y axis area's left columns.
        outputState().recordingPict = false;
        QImage screen(400, 300, QImage::Format_ARGB32);
        screen.fill(Qt::white);
        // Outside tick marks are turned off so that they add nothing to the pixels counted below.
        graph.view.yTicksOutside = false;
        paintPanel(panel, screen, [panel] { panel->drawYAxis(); });
        int inked = 0;
        for (int y = panel->yAxisRect.top(); y <= panel->yAxisRect.bottom(); ++y)
            for (int x = 0; x < panel->labelFontSize + 6; ++x)
                inked += QColor(screen.pixel(x, panel->top() + y)) != QColor(Qt::white);
        QVERIFY(inked > 10);
    }

    void axesCrossingAtZero()
    {
        Graph graph;
        GraphView& view = graph.view;
        GroupView* panel = graph.panel();
        view.groupAxisTitlesDisplayed = false;
        view.axesCrossAtZero = true;
        view.xDisplayMin = -1;
        view.xDisplayMax = 3;
        view.xAxisDisplayRangeChanged();
        // A round scale: the X range from -1 to 3 is 4 units wide, so 400 pixels make 100 per unit
        // and zero lies 100 pixels from the left of the plot.
        view.plotWidth = 400;
        Graph::setYRange(panel, -1, 1);
        outputState().recordingPict = true;
        Recording image;
        paintPanel(panel, image, [panel] {
            panel->drawYAxis();
            panel->drawXAxis();
        });
        const int column = panel->plotRect.left() + 100;
        // Two rows below the top of the axis area. Y zero is in the middle of the range, so the X
        // axis line is far from here and cannot be mistaken for the Y axis line.
        const int row = panel->top() + panel->yAxisRect.top() + 2;
        QCOMPARE(QColor(image.pixel(column, row)), graphPreferences().axisLineColor);
        // The next column is still white, so the line is one pixel wide and stands at zero
        // exactly.
        QCOMPARE(QColor(image.pixel(column + 1, row)), QColor(Qt::white));
        // One "0" at the crossing, the X axis's.
        QCOMPARE(image.strings.count(QStringLiteral("0")), 1);
        // Equal heights show that the remaining 0 was written in the row of the X axis labels; the
        // Y axis leaves its own out.
        QCOMPARE(image.placeOf(QStringLiteral("0")).y(), image.placeOf(QStringLiteral("2")).y());
    }

    // Each drawing step has to close the groups it opens, or the rest of the picture would be
    // nested in them. All five steps together open six groups.
    void pictureCommentsBalance()
    {
        Graph graph(2);
        GraphView& view = graph.view;
        GroupView* panel = graph.panel(1);
        view.horizontalMinorGridDisplayed = view.verticalMinorGridDisplayed = true;
        view.eventsDisplayed = true;
        view.eventPositions = {2, 5};
        // Event markers are drawn on the front panel only, so without this they would add nothing
        // to the picture.
        panel->frontGroup = true;
        outputState().recordingPict = true;

        Recording whole;
        paintPanel(panel, whole, [panel] {
            panel->drawXGrid(0, 0);
            panel->drawYGrid(0, 0);
            panel->drawXAxis();
            panel->drawYAxis();
            panel->drawGroupEmbellishments();
        });
        QVERIFY(whole.balanced());
        QCOMPARE(whole.comments.count(PictRecorder::kBeginDrawingGroup), 6);

        // Grids that stop at their checks emit nothing; a Y grid without lines stays balanced.
        view.xMinorTickInterval = 0;
        panel->yMinorTickInterval = std::numeric_limits<double>::quiet_NaN();
        Recording early;
        paintPanel(panel, early, [panel] {
            panel->drawXGrid(0, 0);
            panel->drawYGrid(0, 0);
        });
        QVERIFY(early.comments.isEmpty());
        // Gives the panel a usable tick interval again, so that the Y grid gets past its check and
        // the area without height is what leaves it without lines.
        Graph::setYRange(panel, 0, 10);
        panel->yAxisRect.setHeight(0);
        Recording empty;
        paintPanel(panel, empty, [panel] { panel->drawYGrid(0, 0); });
        QVERIFY(empty.balanced());
    }

    void pictureTextIsCutAndPlaced()
    {
        Graph graph(2);
        GroupView* panel = graph.panel(1);
        // Moves the panel away from the image's corner, so that an error in the offset would show.
        // It has to come before the painter is translated to the panel.
        panel->moveGroup(0, 120);
        outputState().recordingPict = true;
        Recording image;
        QPainter painter(&image);
        painter.translate(panel->topLeft());
        // Set by hand and not through paintPanel, because the painter's transform is still needed
        // after the drawing.
        panel->painter = &painter;
        panel->drawText(3, 4, QString(300, QChar(0xB5)));
        panel->painter = nullptr;
        // The character is a single byte in Latin-1, so 300 characters are 300 bytes, and 254 of
        // them are kept.
        QCOMPARE(image.strings, QStringList{QString(254, QChar(0xB5))});
        QCOMPARE(painter.transform().map(image.places.first()), panel->topLeft() + QPoint(3, 4));
    }

    void scaleBarsShownWhere_data()
    {
        QTest::addColumn<bool>("logY");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("carriesXAxis");
        QTest::addColumn<bool>("xBar");
        QTest::addColumn<bool>("yBar");
        QTest::newRow("both") << false << false << true << true << true;
        QTest::newRow("log Y: no Y bar") << true << false << true << true << false;
        QTest::newRow("hidden: none") << false << true << true << false << false;
        QTest::newRow("no X axis: no X bar") << false << false << false << false << true;
    }

    void scaleBarsShownWhere()
    {
        QFETCH(bool, logY);
        QFETCH(bool, hidden);
        QFETCH(bool, carriesXAxis);
        QFETCH(bool, xBar);
        QFETCH(bool, yBar);
        Graph graph;
        GraphView& view = graph.view;
        GroupView* panel = graph.panel();
        panel->group->units.extractFromString(QStringLiteral("mV"));
        // The range is applied again after the unit has changed, because the display units used in
        // the bar's label are worked out then.
        Graph::setYRange(panel, 0, 10);
        view.xScaleBarsDisplayed = view.yScaleBarsDisplayed = true;
        // Unlocked, so the X bar finds its own place and does not depend on the Y bar.
        view.xBarLockedToY = false;
        view.yLogAxis = logY;
        panel->hidden = hidden;
        panel->hasXAxis = carriesXAxis;
        // Both bars start far outside the plot. Drawing a bar brings it inside, so its position
        // afterwards tells whether it was drawn.
        panel->xScaleBarRect.move(5000, 5000);
        panel->yScaleBarRect.move(-5000, -5000);
        outputState().recordingPict = true;
        Recording image;
        paintPanel(panel, image, [panel] { panel->drawGroupEmbellishments(); });

        QCOMPARE(panel->plotRect.contains(panel->xScaleBarRect.topLeft()), xBar);
        QCOMPARE(panel->plotRect.contains(panel->yScaleBarRect.topLeft()), yBar);
        if (yBar) {
            // The bar is as tall as one minor interval of the 10 units shown: an interval of 2
            // takes a fifth of the plot height.
            QCOMPARE(panel->yScaleBarRect.size(), QSize(8, qRound(panel->yMinorTickInterval / 10.0
                                                                     * panel->plotRect.height())));
            // The label is the interval and its unit, such as 2 mV. Trimming takes off the blank
            // that is left when there is no unit.
            QString label = QString::number(panel->yMinorTickInterval) + QLatin1Char(' ')
                + panel->yDisplayUnits.convertToString(false);
            QVERIFY2(image.strings.contains(label.trimmed()), qPrintable(image.strings.join(QLatin1Char('|'))));
        }
    }

    // Positions are sample numbers, so with an interval of 0.1 they lie at X 1, 20 and 5. The
    // second is outside 0 to 10 and is skipped, but the numbering keeps its place, so the markers
    // read 1 and 3.
    void eventMarkersOnTheFrontPanel()
    {
        Graph graph(2);
        GraphView& view = graph.view;
        graph.document.sampleInterval = 0.1;
        view.eventsDisplayed = true;
        view.eventNotesDisplayed = true;
        view.eventPositions = {10, 200, 50};
        view.eventNotes = {QStringLiteral("puff")};
        outputState().recordingPict = true;
        for (GroupView* panel : std::as_const(view.groupViews)) {
            panel->frontGroup = panel == graph.panel(0);
            Recording image;
            paintPanel(panel, image, [panel] { panel->drawGroupEmbellishments(); });
            if (!panel->frontGroup) {
                QVERIFY(image.strings.isEmpty());
                continue;
            }
            // Each marker draws its number and then its note. There is one note for three events,
            // so the third is drawn with an empty one.
            QCOMPARE(image.strings, (QStringList{"1", "puff", "3", ""}));
            QVERIFY(image.balanced());
        }
    }

    // Both commands keep the centre. From 0 to 100 the smaller range is half as wide, 25 to 75,
    // and the larger one twice as wide, -50 to 150.
    void xRangeCommands()
    {
        Graph graph(2);
        GraphView& view = graph.view;
        view.xDisplayMin = 0;
        view.xDisplayMax = 100;
        view.xAutoTicks = true;
        view.decreaseXAxisRange();
        QCOMPARE(view.xDisplayMin, 25.0);
        QCOMPARE(view.xDisplayMax, 75.0);
        QVERIFY(view.redrawPending);
        // Automatic ticks must suit the new width: the interval is above 0 and gives fewer than
        // 100 ticks over the 50 units.
        QVERIFY(view.xMinorTickInterval > 0 && 50 / view.xMinorTickInterval < 100);
        view.xDisplayMin = 0;
        view.xDisplayMax = 100;
        view.increaseXAxisRange();
        QCOMPARE(view.xDisplayMin, -50.0);
        QCOMPARE(view.xDisplayMax, 150.0);
    }

    void yRangeCommandsRepaintTheFrontPanelOnly()
    {
        ShownGraph graph(3, QPoint(100, 80));
        GraphView* view = graph.view;
        QVERIFY(QTest::qWaitForWindowExposed(&graph.host));
        view->tileGroups();
        view->repaint();
        // The first paints have to be finished before the observer is installed, or they would be
        // counted with the one the command causes.
        QCoreApplication::processEvents();

        GroupView* front = view->frontGroupView;
        QVERIFY(front);
        Graph::setYRange(front, -1, 1);
        int drawn = 0;
        setDrawingHookObserver([&drawn](const char* step) { drawn += qstrcmp(step, "drawYAxis") == 0; });
        view->increaseGroupAxisRange();
        // The repaint is queued, so events are processed before the count is read. With three
        // panels a count of 1 means that only the front one was drawn.
        QCoreApplication::processEvents();
        QCOMPARE(front->yDisplayMin, -2.0);
        QCOMPARE(front->yDisplayMax, 2.0);
        QCOMPARE(drawn, 1);
        view->decreaseGroupAxisRange();
        // Halving twice takes -2 to 2 down to -0.5 to 0.5.
        view->decreaseGroupAxisRange();
        QCOMPARE(front->yDisplayMin, -0.5);
        QCOMPARE(front->yDisplayMax, 0.5);
        // Changing the shown range does not count as a change to the document.
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void defaultRangesSetTheirFlags()
    {
        Graph graph(2);
        GraphView& view = graph.view;
        QStringList steps;
        // Notes each step with both flags as they are at that moment. They may be lowered again
        // once the scaling is done, so looking at them after the command would not show what the
        // step saw.
        setDrawingHookObserver([&](const char* step) {
            steps.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(step)).arg(view.autoScaleX).arg(view.autoScaleY));
        });
        view.redrawPending = false;
        view.defaultAxisRange();
        QVERIFY(steps.contains(QStringLiteral("autoScale 1 1")));
        QVERIFY(view.redrawPending);

        steps.clear();
        // Raised on purpose: the group command must lower the X flag and raise only the Y flag
        // before it scales the panel.
        view.autoScaleX = true;
        view.defaultGroupAxisRange();
        QVERIFY(steps.contains(QStringLiteral("autoScaleGroupYAxis 0 1")));
    }

    void groupCommandsWithoutPanels()
    {
        Graph graph(2);
        GraphView& view = graph.view;
        QCOMPARE(view.countVisibleGroups(), 2);
        for (GroupView* panel : std::as_const(view.groupViews))
            panel->hidden = true;
        QCOMPARE(view.countVisibleGroups(), 0);

        // No panels means no front panel either. The three commands must then return before any
        // drawing or scaling step reports to the observer.
        Graph empty(0);
        QStringList steps;
        setDrawingHookObserver([&steps](const char* step) { steps.append(QLatin1String(step)); });
        empty.view.increaseGroupAxisRange();
        empty.view.decreaseGroupAxisRange();
        empty.view.defaultGroupAxisRange();
        QVERIFY(steps.isEmpty());
        QCOMPARE(empty.view.countVisibleGroups(), 0);
    }

    // The first dialog opens over the host at the left edge of the plot. The probe moves it, and
    // the second one must open where the first was left. The place is kept in the preferences, and
    // the document does not count a change after either OK or Cancel.
    void axisRangeDialogPlacement()
    {
        ShownGraph graph(1, QPoint(100, 80));
        StandInGraphHost& host = graph.host;
        GraphView* view = graph.view;
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // A local that the global points to for a while. The old manager is put back right after
        // the dialogs and before the checks, because a failing check returns from the function at
        // once.
        CountingWindowManager windowManager;
        WindowManager* saved = gWindowManager;
        gWindowManager = &windowManager;

        QList<QPoint> shown;
        bool flagRaised = false;
        QString name;
        ModalAnswerer answerer;
        // Runs while a dialog is open. It notes the position before moving the dialog, so each
        // entry is the place where it opened, and it reads the showing flag while that must still
        // be up.
        const auto probe = [&](QWidget* modal) {
            shown.append(modal->pos());
            flagRaised = wmApp()->dialogShowing;
            name = modal->objectName();
            modal->move(240, 170);
        };
        // The answers are queued before the calls, since each changeAxisRange blocks until its
        // dialog is closed. The first dialog gets OK and the second Cancel.
        answerer.clickButton(QStringLiteral("OK"), probe).clickButton(QStringLiteral("Cancel"), probe);
        view->changeAxisRange(true);
        view->changeAxisRange();
        gWindowManager = saved;
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(name, QStringLiteral("AxisRangeDialog"));
        QVERIFY(flagRaised);
        QVERIFY(!wmApp()->dialogShowing);
        QCOMPARE(shown, (QList<QPoint>{host.pos() + QPoint(view->plotLeft, 0), QPoint(240, 170)}));
        QCOMPARE(graphPreferences().changeAxesDialogLocationX, 240);
        QCOMPARE(graphPreferences().changeAxesDialogLocationY, 170);
        QCOMPARE(graph.document.changeCount(), 0);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(AxesTest)
#include "tst_axes.moc"
