// Live drawing: drawRange draws over the pixmaps in the columns of its range only, and
// scrollAndDrawRange moves the plots by whole pixels; neither erases, leaves a pixmap
// dirty, runs the draw program or repaints recursively when called inside a paint.

#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/DrawProgram.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A shown window with one group of one red trace over X 0 ... 0.7, drawn once.
struct Window {
    // Declared first, so it outlives the host: the destructor's body deletes the window before the
    // members are released.
    std::unique_ptr<GraphDocument> document = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    // A QPointer turns null if the window is deleted by other means, and deleting null in the
    // destructor is harmless.
    QPointer<StandInGraphHost> host = new StandInGraphHost;
    GraphView* view = host->view;
    GroupView* panel = nullptr;
    Trace* trace = nullptr;

    Window()
    {
        fillSyntheticGraph(*document, {1, 1});
        trace = document->traces.first();
        // Thin lines in pure red without symbols let the tests find a trace by comparing pixels
        // with an exact colour.
        for (Trace* each : std::as_const(document->traces)) {
            each->color = Qt::red;
            each->symbolCode = 0;
            each->lineThickness = 1.0;
        }
        view->initializeGraphView(host, document.get());
        view->createGroupViewsFromGroupList();
        host->resize(600, 500);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        view->tileGroups();
        // The first paint auto-scales the new graph. The fixed ranges are set after it and with
        // auto-scaling off, or they would be replaced.
        view->repaint();
        view->autoScaleX = view->autoScaleY = false;
        view->xDisplayMin = 0.0;
        view->xDisplayMax = 0.7;
        view->xAxisDisplayRangeChanged();
        for (GroupView* each : std::as_const(view->groupViews)) {
            each->yDisplayMin = 0.0;
            each->yDisplayMax = 9.0;
            each->yAxisDisplayRangeChanged();
        }
        // Draws the pixmaps afresh with the fixed ranges. The tests start from this picture and
        // from pixmaps that are not dirty.
        view->fullRedraw();
        view->repaint();
        panel = view->getGroupViewByGroupNumber(1);
    }
    ~Window() { delete host; }

    // Gives the column of an X value in panel pixels, the coordinates of the panel's pixmap. The
    // row is worked out too but not used.
    int column(double x) const
    {
        int px = 0;
        int py = 0;
        panel->convertToScreenCoordinate(x, 0.0, px, py);
        return px;
    }
    // Columns of the plot (panel pixels) where the two pictures differ.
    static QList<int> changedColumns(const QImage& before, const QImage& after)
    {
        QList<int> columns;
        for (int x = 0; x < before.width(); ++x)
            for (int y = 0; y < before.height(); ++y)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    columns.append(x);
                    break;
                }
        return columns;
    }
};

} // namespace

class LiveDrawingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt drops such a rule when a test function ends, so it is set again before each one. A
    // recursive repaint then fails the running test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive repaint"))); }

    void cleanup()
    {
        // The runner and the observer capture local variables of the test by reference, so they
        // must not stay installed after it.
        setDrawProgramRunner({});
        setDrawingHookObserver({});
    }

    void drawRangeDrawsOnlyItsColumns()
    {
        Window window;
        int programRuns = 0;
        setDrawProgramRunner([&programRuns](QString&) { ++programRuns; });
        window.view->drawProgram = QStringLiteral("DrawSomething");
        const QImage before = window.panel->pixmap.toImage();
        QVERIFY(!window.panel->pixmapDirty);

        // The new colour marks what the live call draws: blue pixels are new, and red ones are
        // left from the first drawing.
        window.trace->color = Qt::blue;
        window.view->drawRange(0.2, 0.4);
        QCoreApplication::processEvents();
        const QImage after = window.panel->pixmap.toImage();
        const QList<int> changed = Window::changedColumns(before, after);
        QVERIFY(!changed.isEmpty());
        // The lines reach the samples just outside the range (0.1 apart).
        QVERIFY2(changed.first() >= window.column(0.1) - 2 && changed.last() <= window.column(0.5) + 2,
                 qPrintable(QStringLiteral("%1 ... %2").arg(changed.first()).arg(changed.last())));
        // Nothing erased: the red line outside the range is still there.
        bool redLeft = false;
        for (int y = 0; y < after.height() && !redLeft; ++y)
            redLeft = after.pixelColor(window.column(0.05), y) == QColor(Qt::red);
        QVERIFY(redLeft);
        QVERIFY(!window.panel->pixmapDirty);

        // On the screen at once.
        const QImage screen = window.view->composedPicture();
        bool blue = false;
        // The composed picture covers the whole view, so the panel's offset is added to the column
        // within the panel.
        const int x = window.panel->left() + window.column(0.3);
        for (int y = window.panel->top(); y < window.panel->bottom() && !blue; ++y)
            blue = screen.pixelColor(x, y) == QColor(Qt::blue);
        QVERIFY(blue);

        // Nonsense ranges draw nothing and read nothing out of range.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A NaN at either end must leave the pixmap identical. The reversed range far beyond the
        // data just has to return, with the draw program still not run.
        window.view->drawRange(nan, 0.4);
        window.view->drawRange(0.0, nan);
        QCOMPARE(window.panel->pixmap.toImage(), after);
        window.view->drawRange(200.0, 100.0);
        QCOMPARE(programRuns, 0);
    }

    void scrollAndDrawRangeMovesByWholePixels_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("right") << 7;
        QTest::newRow("left") << -7;
        QTest::newRow("beyond the plot") << 5000;
    }

    void scrollAndDrawRangeMovesByWholePixels()
    {
        QFETCH(int, pixels);

        Window window;
        int programRuns = 0;
        setDrawProgramRunner([&programRuns](QString&) { ++programRuns; });
        window.view->drawProgram = QStringLiteral("DrawSomething");
        GraphView& view = *window.view;
        const QImage before = window.panel->pixmap.toImage();
        const double span = view.xDisplayMax - view.xDisplayMin;
        // The inverse of the scaling on screen: one pixel is span / plotWidth in X units. With a
        // plot 490 pixels wide and a span of 0.7, 7 pixels would be a shift of 0.01.
        const double shift = pixels * span / view.plotWidth;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN as the range draws nothing, so the new picture is the old one moved sideways and can
        // be compared pixel by pixel.
        view.scrollAndDrawRange(shift, nan, nan);
        const QImage after = window.panel->pixmap.toImage();

        const QRect plot = window.panel->plotRect;
        const QColor paper = graphPreferences().graphPaperColor;
        // Held to the width of the plot: for 5000 pixels no column has a source inside the plot,
        // and bare paper is expected throughout.
        const int k = std::clamp(pixels, -plot.width(), plot.width());
        for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
            for (int x = plot.left(); x <= plot.right(); ++x) {
                // A pixel now at x was at x - k before. For k = 7 the first seven columns have no
                // source and must show paper; for k = -7 the last seven.
                const int from = x - k;
                const QColor expected = from >= plot.left() && from <= plot.right() ? before.pixelColor(from, y) : paper;
                QVERIFY2(after.pixelColor(x, y) == expected, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        }
        QVERIFY(std::fabs(view.xDisplayMax - view.xDisplayMin - span) < 1e-12);
        // The plot moves right when the range moves down, so a shift s takes the minimum from 0 to
        // -s. The full shift counts here, even when the picture has moved out of sight.
        QVERIFY(std::fabs(view.xDisplayMin + shift) < 1e-9);
        QVERIFY(!window.panel->pixmapDirty);
        QCOMPARE(programRuns, 0);
    }

    // A shift of 0.4 pixels rounds to no pixel at all. The range must then stay as well, or the
    // axis and the pixmap would drift apart, while the new data are still drawn.
    void scrollUnderHalfAPixelOnlyDraws()
    {
        Window window;
        GraphView& view = *window.view;
        const double span = view.xDisplayMax - view.xDisplayMin;
        window.trace->color = Qt::blue;
        view.scrollAndDrawRange(0.4 * span / view.plotWidth, 0.0, 0.7);
        QCOMPARE(view.xDisplayMin, 0.0);
        const QImage after = window.panel->pixmap.toImage();
        bool blue = false;
        for (int y = 0; y < after.height() && !blue; ++y)
            blue = after.pixelColor(window.column(0.35), y) == QColor(Qt::blue);
        QVERIFY(blue);

        // Nothing to scale by: no scroll, still drawn.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        window.trace->color = Qt::green;
        view.scrollAndDrawRange(nan, 0.0, 0.7);
        // With no plot width there is no scale from X units to pixels. The call has to get by
        // without dividing by it and leave the range alone.
        view.plotWidth = 0;
        view.scrollAndDrawRange(1.0, 0.0, 0.7);
        QCOMPARE(view.xDisplayMin, 0.0);
    }

    void liveDrawingInsideAPaint()
    {
        Window window;
        GraphView& view = *window.view;
        int calls = 0;
        setDrawingHookObserver([&](const char* step) {
            // Acts once, and only during a paint, because live drawing could reach this step again
            // and call itself without end. The rule set in init() fails the test if a repaint is
            // started inside the paint.
            if (qstrcmp(step, "drawGroupEmbellishments") == 0 && view.isPainting() && calls++ == 0) {
                view.scrollAndDrawRange(-3 * (view.xDisplayMax - view.xDisplayMin) / view.plotWidth, 0.5, 0.7);
                view.drawRange(0.0, 0.7);
            }
        });
        view.fullRedraw();
        view.repaint();
        QCoreApplication::processEvents();
        // Makes sure the observer did step in; otherwise the test would pass without trying
        // anything.
        QVERIFY(calls > 0);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(LiveDrawingTest)
#include "tst_livedrawing.moc"
