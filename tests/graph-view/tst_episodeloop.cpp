// The episode loop of a panel: masks and the front episode, the slow-drawing progress
// dialog (made outside the paint, cancelled, or left by a closing window), and the quick
// redraw of one episode over the pixmap.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "framework/Clock.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/DrawingProgress.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include "support/EventHelpers.h"
#include "support/ModalAnswerer.h"
#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Each reading is step milliseconds after the one before.
class SteppingClock : public Clock
{
public:
    explicit SteppingClock(qint64 step) : m_step(step) {}
    // The step is added before the value is returned, so with a step of 40 the first reading is 40
    // and the next 80. With a step of 0 the time stands still at 0.
    qint64 monotonicMilliseconds() const override { return m_now += m_step; }

private:
    qint64 m_step;
    // Mutable because a reading is a const call that still moves the time on.
    mutable qint64 m_now = 0;
};

// A shown window with groups of traces drawn in red over Y 0 ... 10.
struct Window {
    // The destructor body deletes the host before the members go, so the document outlives the
    // view that was given a plain pointer to it.
    std::unique_ptr<GraphDocument> document = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    // A guarded pointer: a test may let the window delete itself on closing, and the delete in the
    // destructor then acts on null and does nothing.
    QPointer<StandInGraphHost> host = new StandInGraphHost;
    GraphView* view = host->view;
    QStringList steps;

    // Traces of more samples than the default are shown whole.
    explicit Window(const QList<int>& traceCounts, int samples = 8)
    {
        fillSyntheticGraph(*document, traceCounts, samples);
        for (Trace* trace : std::as_const(document->traces)) {
            trace->color = Qt::red;
            trace->lineThickness = 1.0;
            trace->symbolCode = 0;
        }
        view->initializeGraphView(host, document.get());
        view->createGroupViewsFromGroupList();
        // The largest group sets the number of episodes: groups of 3, 1 and 2 traces give 3. The
        // flag lists must have one entry per episode, here with each one displayed and none
        // masked.
        view->episodeCount = *std::max_element(traceCounts.begin(), traceCounts.end());
        view->episodesDisplayed = QList<bool>(view->episodeCount, true);
        view->episodesMasked = QList<bool>(view->episodeCount, false);
        host->resize(600, 500);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        view->tileGroups();
        view->xDisplayMin = 0.0;
        // The range ends at the last sample for a spacing of 0.1. Up to 8 samples it stays at 0.7,
        // which is 0.1 * 7; 70000 samples give 6999.9.
        view->xDisplayMax = samples > 8 ? 0.1 * (samples - 1) : 0.7;
        for (GroupView* panel : std::as_const(view->groupViews)) {
            panel->yDisplayMin = 0.0;
            panel->yDisplayMax = 10.0;
        }
        // Switched off so that the fixed ranges set above hold for the paints that follow.
        view->autoScaleX = view->autoScaleY = false;
        view->repaint();
        QCoreApplication::processEvents();
        // The observer is set after the first paint, so the steps list starts with what the test
        // itself draws. It captures this object, which therefore must stay where it is while the
        // observer is in place.
        setDrawingHookObserver([this](const char* step) { steps.append(QString::fromLatin1(step)); });
    }
    ~Window()
    {
        // The observer goes first: deleting the host must not report a step to a window that is
        // being torn down.
        setDrawingHookObserver({});
        delete host;
    }
    GroupView* panel(int k) const { return view->groupViews.at(k); }
    // Looks for an exact match, so a pixel blended with its neighbours by smoothing does not
    // count. The search ends at the first hit.
    static bool has(const QImage& image, const QColor& colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }
    static bool hasRed(const QImage& image) { return has(image, Qt::red); }
};

// Restores the system clock at the end of the scope.
struct InstalledClock {
    SteppingClock clock;
    // The clock member is built before it is installed. Tests create this after their Window, so
    // that setting up and the first paint still run on the system clock.
    explicit InstalledClock(qint64 step) : clock(step) { Clock::install(&clock); }
    ~InstalledClock() { Clock::install(nullptr); }
};

} // namespace

class EpisodeLoopTest : public QObject
{
    Q_OBJECT

private slots:
    // The output state is shared by the tests, and Qt Test calls this after each data row, so a
    // row that drew for output leaves nothing behind for the next.
    void cleanup() { outputState() = OutputState(); }

    void drawPlotFollowsTheEpisodeFlags_data()
    {
        QTest::addColumn<QList<bool>>("masked");
        QTest::addColumn<QList<bool>>("displayed");
        QTest::addColumn<int>("front");
        QTest::addColumn<int>("drawn");

        const QList<bool> none(4, false);
        const QList<bool> all(4, true);
        // With nothing to draw the front episode keeps the value 2 that the test sets. The other
        // rows expect 3 or 4, so an unchanged front cannot pass for a drawn one.
        QTest::newRow("every episode masked: nothing, front unchanged") << all << all << 2 << 0;
        QTest::newRow("all drawn") << none << all << 4 << 4;
        QTest::newRow("last masked") << QList<bool>{false, false, false, true} << all << 3 << 3;
        // Episodes 2 and 4 are displayed: two traces are drawn, and the last one drawn, 4, becomes
        // the front episode.
        QTest::newRow("two not displayed") << none << QList<bool>{false, true, false, true} << 4 << 2;
    }

    void drawPlotFollowsTheEpisodeFlags()
    {
        QFETCH(QList<bool>, masked);
        QFETCH(QList<bool>, displayed);
        QFETCH(int, front);
        QFETCH(int, drawn);

        Window window({4});
        GraphView& view = *window.view;
        view.episodeCount = 4;
        view.episodesMasked = masked;
        view.episodesDisplayed = displayed;
        view.frontEpisode = 2;
        view.prepareToDrawGroups(true);
        GroupView* panel = window.panel(0);
        panel->pixmap.fill(Qt::white);
        QPainter painter(&panel->pixmap);
        // The panel draws through this borrowed pointer. It has to be set before drawPlot and
        // cleared again before the local painter goes out of scope.
        panel->painter = &painter;
        panel->drawPlot(1, 4);
        // The painter is ended before the pixmap is read as an image, so that the drawing is
        // complete.
        painter.end();
        panel->painter = nullptr;
        QCOMPARE(view.frontEpisode, front);
        QCOMPARE(view.tracesDrawn, drawn);
        // Red is the colour of the traces alone on a white ground, so the picture has to agree
        // with the counter: red pixels exactly when a trace was drawn.
        QCOMPARE(Window::hasRed(panel->pixmap.toImage()), drawn > 0);
    }

    void outputIsClippedToEachPlot()
    {
        Window window({4, 4});
        GraphView& view = *window.view;
        // With the top of the range lowered from 10 to 3, the part of a trace above 3 would run
        // out over the upper edge of the plot if nothing clipped it.
        for (GroupView* panel : std::as_const(view.groupViews))
            panel->yDisplayMax = 3.0;
        QImage output(view.size(), QImage::Format_ARGB32);
        output.fill(Qt::white);
        {
            // The inner block ends the painter before endOutput is called and before the image is
            // examined.
            QPainter painter(&output);
            view.drawForOutput(painter);
        }
        view.endOutput();
        for (GroupView* panel : std::as_const(view.groupViews)) {
            // The plot rectangle is relative to its panel, while the output image covers the whole
            // view, so it is moved by the panel's corner.
            const QRect plot = panel->plotRect.translated(panel->topLeft());
            QVERIFY(Window::hasRed(output.copy(plot)));
            // The strip between the top of the panel and the top of the plot. For a panel at 100
            // with its plot 20 lower, these are the rows 100 to 119, and no red may appear there.
            QVERIFY(!Window::hasRed(output.copy(QRect(plot.left(), panel->top(), plot.width(), plot.top() - panel->top()))));
        }
    }

    void progressDecision_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("shown");

        QTest::newRow("300 ms for 10 of 100") << qint64(300) << 10 << 100 << true;
        // The same progress as the row above in less time gives no dialog, so the elapsed time
        // counts on its own.
        QTest::newRow("200 ms for 10 of 100") << qint64(200) << 10 << 100 << false;
        // With 10 of 10 drawn nothing is left to wait for, so no dialog is wanted although 300 ms
        // have passed.
        QTest::newRow("300 ms for 10 of 10") << qint64(300) << 10 << 10 << false;
        QTest::newRow("just over both limits") << qint64(251) << 1 << 8 << true;
        // With 0 drawn the answer is no however long it took, here 5000 ms.
        QTest::newRow("nothing drawn yet") << qint64(5000) << 0 << 8 << false;
    }

    void progressDecision()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, drawn);
        QFETCH(int, total);
        QFETCH(bool, shown);
        QCOMPARE(drawingProgressWanted(elapsed, drawn, total), shown);
    }

    void slowPaintShowsTheDialogFromTheRenderStep()
    {
        Window window({20, 20, 20, 20});
        GraphView& view = *window.view;
        // The last episode of each group in blue shows that the loop ran to its end.
        for (GroupView* panel : std::as_const(view.groupViews))
            panel->group->traces.last()->color = Qt::blue;
        InstalledClock slow(40);
        view.fullRedraw();
        view.repaint();
        // The paint itself must not open a dialog. It stops early and leaves a mark that drawing
        // is still owed, which the event loop picks up below.
        QVERIFY(view.findChildren<QProgressDialog*>().isEmpty());
        QVERIFY(view.slowDrawingDeferred);

        QString label;
        QString cancel;
        QString name;
        QTimer probe;
        // The dialog exists only while the deferred drawing runs, so its texts are copied out from
        // a timer that fires inside the dialog's own event handling.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
                label = dialog->labelText();
                name = dialog->objectName();
                if (auto* button = dialog->findChild<QPushButton*>())
                    cancel = button->text();
            }
        });
        // An interval of 0 makes the timer fire whenever events are processed, which catches even
        // a dialog that is up for a short time.
        probe.start(0);
        // The deferred drawing runs to its end inside this call, with the probe running alongside.
        QCoreApplication::processEvents();
        probe.stop();

        QCOMPARE(label, QStringLiteral("Drawing large graph"));
        QCOMPARE(cancel, QStringLiteral("Cancel"));
        QCOMPARE(name, QStringLiteral("progress"));
        QCOMPARE(view.frontEpisode, 20);
        for (GroupView* panel : std::as_const(view.groupViews)) {
            QVERIFY(!panel->pixmapDirty);
            QVERIFY(Window::has(panel->pixmap.toImage(), Qt::blue));
        }
        // Both the dialog and the flag must be gone afterwards, or a later paint would find a
        // drawing that seems to be still under way.
        QVERIFY(!view.progressDialog);
        QVERIFY(!view.drawingInProgress);
    }

    void drawingTimeIsMeasuredAnew_data()
    {
        QTest::addColumn<int>("step");
        // A clock that stands still measures 0 ms. That is a valid result and must replace the old
        // time like any other.
        QTest::newRow("under a millisecond") << 0;
        QTest::newRow("slow") << 40;
    }

    void drawingTimeIsMeasuredAnew()
    {
        QFETCH(int, step);
        Window window({1});
        GraphView& view = *window.view;
        // A left-over value that neither row may keep: the first has to end at 0, the second at
        // some other time than 600.
        view.lastDrawingTime = 600;
        InstalledClock clock(step);
        view.fullRedraw();
        view.repaint();
        QCOMPARE(view.lastDrawingTime == 0, step == 0);
        QVERIFY(view.lastDrawingTime != 600);
    }

    void cancelKeepsWhatIsDrawn()
    {
        Window window({20, 20, 20, 20});
        GraphView& view = *window.view;
        InstalledClock slow(40);
        ModalAnswerer answerer;
        // The answer is queued before the drawing starts, since the dialog holds up the code that
        // opened it.
        answerer.clickButton(QStringLiteral("Cancel"));
        view.fullRedraw();
        view.repaint();
        QVERIFY(answerer.waitUntilDone());
        QCoreApplication::processEvents();

        // The first panel keeps its traces; the last was not drawn, and is not drawn again.
        GroupView* first = view.displayOrder.first();
        GroupView* last = view.displayOrder.last();
        QVERIFY(!first->pixmapDirty);
        QVERIFY(Window::hasRed(first->pixmap.toImage()));
        // Cancelling clears the dirty flag of a panel that was never reached. This keeps the next
        // paint from starting the slow drawing again.
        QVERIFY(!last->pixmapDirty);
        QVERIFY(!Window::hasRed(last->pixmap.toImage()));
        QVERIFY(!view.progressDialog);
    }

    // Long traces are reduced on other threads while the panel draws: those threads are done
    // before the dialog lets events run.
    void closingTheWindowDuringTheDialog_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("short traces") << 8;
        QTest::newRow("long traces") << 70000;
    }

    void closingTheWindowDuringTheDialog()
    {
        QFETCH(int, samples);
        auto window = std::make_unique<Window>(QList<int>{20, 20, 20, 20}, samples);
        // A separate guarded pointer to the same host, which turns null when the host is destroyed
        // and so shows whether the closing went through.
        QPointer<StandInGraphHost> host = window->host;
        // Closing now also deletes the window, so the view goes away while its own drawing code is
        // waiting on the dialog.
        host->setAttribute(Qt::WA_DeleteOnClose);
        InstalledClock slow(40);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // The window is closed only while the progress dialog is the active modal one. The
            // host is tested too, because the timer goes on firing after the window has gone.
            if (qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) && host)
                host->close();
        });
        closer.start(0);
        window->view->fullRedraw();
        window->view->repaint();
        // Deletion on close is deferred, and processing events alone may not carry it out, hence
        // the explicit flush. The loop ends as soon as the host is gone, after five rounds at
        // most.
        for (int i = 0; i < 5 && host; ++i) {
            QCoreApplication::processEvents();
            flushDeferredDeletes();
        }
        closer.stop();
        QVERIFY(!host);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Long overlaid traces, reduced together on several threads, draw the picture that drawing
    // each on its own gives: each in its own colour, so that no trace takes another's points.
    void longTracesDrawAsOneByOne()
    {
        const int episodes = 12;
        const int samples = 150000;
        Window window({episodes}, samples);
        GraphView& view = *window.view;
        // A fixed seed gives the same samples on each run, so a difference between the pictures
        // can be repeated.
        QRandomGenerator random(20261217);
        for (int e = 0; e < episodes; ++e) {
            Trace* trace = window.document->traces.at(e);
            // Hues are 30 degrees apart, so twelve episodes take 0 to 330 without a repeat. Going
            // through rgb() turns the colour into RGB form; an HSV colour would not compare equal
            // to the colour of a pixel.
            trace->color = QColor(QColor::fromHsv(e * 30, 255, 200).rgb());
            double* y = trace->yColumn->dataArray->doubleData();
            // Each trace is noise of up to 1 around its own level, with a spike of 4 in about one
            // of 3000 samples. Episode 12 lies around 7.2, from 6.2 to 8.2. A reduction that drops
            // extremes or mixes up traces changes the picture.
            for (int i = 0; i < samples; ++i)
                y[i] = 5.0 + e * 0.2 + random.generateDouble() * 2.0 - 1.0 + (random.bounded(3000) == 0 ? 4.0 : 0.0);
        }
        view.prepareToDrawGroups(true);
        GroupView* panel = window.panel(0);
        // Both ways draw into the same pixmap, wiped white first, so that size and format cannot
        // differ between the two pictures.
        const auto drawn = [&](bool oneByOne) {
            panel->pixmap.fill(Qt::white);
            QPainter painter(&panel->pixmap);
            panel->painter = &painter;
            if (oneByOne) {
                // Episodes are numbered from 1 and drawn in rising order, so later traces lie over
                // earlier ones as they do in the loop of drawPlot.
                for (int e = 1; e <= episodes; ++e)
                    panel->fastDrawPlot(e);
            } else {
                panel->drawPlot(1, episodes);
            }
            painter.end();
            panel->painter = nullptr;
            return panel->pixmap.toImage();
        };
        const QImage together = drawn(false);
        // Guards against two blank pictures that would compare equal: the last episode, with hue
        // 330, has to be visible.
        QVERIFY(Window::has(together, QColor(QColor::fromHsv((episodes - 1) * 30, 255, 200).rgb())));
        QCOMPARE(together, drawn(true));
    }

    // A repaint starts the reduction of every panel's long traces before drawing the first panel.
    void repaintOfLongTracesAsOneByOne()
    {
        const int samples = 120000;
        Window window({3, 1, 2}, samples);
        GraphView& view = *window.view;
        QRandomGenerator random(17);
        for (qsizetype e = 0; e < window.document->traces.size(); ++e) {
            Trace* trace = window.document->traces.at(e);
            trace->color = QColor(QColor::fromHsv(int(e) * 50, 255, 200).rgb());
            double* y = trace->yColumn->dataArray->doubleData();
            // The values lie between 3.5 and 6.5, well inside the range 0 ... 10.
            for (int i = 0; i < samples; ++i)
                y[i] = 5.0 + random.generateDouble() * 3.0 - 1.5;
        }
        view.fullRedraw();
        view.repaint();
        // Lets drawing that the paint has put off run before the pixmaps are read.
        QCoreApplication::processEvents();
        for (GroupView* panel : std::as_const(view.groupViews)) {
            const QImage repainted = panel->pixmap.toImage();
            // A copy has the size and pixel ratio of the panel's pixmap. Filling it detaches it,
            // so the panel's own picture stays as it was.
            QPixmap canvas = panel->pixmap;
            canvas.fill(graphPreferences().graphPaperColor);
            QPainter painter(&canvas);
            panel->painter = &painter;
            // Grids and axes come before the traces, because traces drawn earlier would be covered
            // by the lines.
            panel->drawGridsAndAxes();
            // The loop runs over the panel's own traces, 3, 1 or 2 of them, and not over the
            // view's episode count of 3.
            for (int e = 1; e <= panel->group->traces.size(); ++e)
                panel->fastDrawPlot(e);
            painter.end();
            panel->painter = nullptr;
            QVERIFY(Window::has(repainted, panel->group->traces.last()->color));
            QCOMPARE(repainted, canvas.toImage());
        }
    }

    void fastRepaintSkipsHiddenAndCoveredPanels_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hidden") << true;
        QTest::newRow("fully covered") << false;
    }

    void fastRepaintSkipsHiddenAndCoveredPanels()
    {
        QFETCH(bool, hidden);
        Window window({3});
        GroupView* panel = window.panel(0);
        if (hidden)
            panel->hidden = true;
        else
            panel->visibleRegion = QRegion();
        panel->pixmapDirty = true;
        window.steps.clear();
        panel->fastRepaint(true);
        QVERIFY(window.steps.isEmpty());
        // The flag must survive the skipped repaint. If it were cleared, the panel would show an
        // outdated picture once it came into view again.
        QVERIFY(panel->pixmapDirty);
    }

    void fastRepaintDrawsTheFrontEpisodeOverThePixmap()
    {
        Window window({3});
        GraphView& view = *window.view;
        GroupView* panel = window.panel(0);
        for (Trace* trace : std::as_const(panel->group->traces))
            trace->color = Qt::blue;
        // Index 1 is episode 2, which becomes the front episode below, so red stands for that one
        // trace and blue for the others.
        panel->group->traces.at(1)->color = Qt::red;
        panel->pixmap.fill(Qt::white);
        // A small green mark just inside the corner of the plot. It survives only if the quick
        // redraw paints over the pixmap without erasing it.
        const QPoint mark = panel->plotRect.topLeft() + QPoint(3, 3);
        {
            QPainter painter(&panel->pixmap);
            painter.fillRect(QRect(mark, QSize(2, 2)), Qt::green);
        }
        view.frontEpisode = 2;
        panel->gridsDirty = true;
        window.steps.clear();
        panel->fastRepaint(true);

        const QImage image = panel->pixmap.toImage();
        QCOMPARE(image.pixelColor(mark), QColor(Qt::green));
        QVERIFY(Window::hasRed(image));
        QVERIFY(window.steps.contains(QStringLiteral("drawXGrid")));
        QVERIFY(!panel->gridsDirty);
        // A flush composes: no axes or episode loop of a full paint.
        QVERIFY(!window.steps.contains(QStringLiteral("drawXAxis")));
        QVERIFY(!window.steps.contains(QStringLiteral("drawPlot")));
        QVERIFY(Window::hasRed(view.composedPicture()));

        window.steps.clear();
        // The flag was cleared by the first call, so a second repaint has no reason to draw the
        // grid again.
        panel->fastRepaint(false);
        QVERIFY(!window.steps.contains(QStringLiteral("drawXGrid")));
    }

    // Grid lines span the X range in every drawing: a quick repaint and a picture for output
    // show the plot as a full paint does.
    void gridsMatchAFullPaint_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("quick repaint") << false;
        QTest::newRow("output") << true;
    }

    void gridsMatchAFullPaint()
    {
        QFETCH(bool, output);
        Window window({3});
        GraphView& view = *window.view;
        GroupView* panel = window.panel(0);
        view.horizontalMajorGridDisplayed = view.horizontalMinorGridDisplayed = view.verticalMajorGridDisplayed = true;
        // A Y range unlike the X range: grid lines drawn over the wrong one are cut short.
        panel->yDisplayMin = 0.2;
        panel->yDisplayMax = 0.5;
        panel->yAxisDisplayRangeChanged();
        // With the episodes switched off, the comparison rests on the grid lines and not on the
        // traces.
        view.episodesDisplayed.fill(false);
        view.resizeRedraw();
        view.repaint();
        // Two pixels are taken off on each side, so the frame and the tick marks at the edge play
        // no part.
        const QRect inner = panel->plotRect.adjusted(2, 2, -2, -2);
        // Both pictures are brought to a format without alpha, as the comparison would otherwise
        // also depend on the image format.
        const QImage full = panel->pixmap.toImage().copy(inner).convertToFormat(QImage::Format_RGB32);

        QImage other;
        if (output) {
            QImage picture(view.size(), QImage::Format_RGB32);
            picture.fill(graphPreferences().graphPaperColor);
            {
                QPainter painter(&picture);
                view.drawForOutput(painter);
            }
            view.endOutput();
            // The output picture covers the view, so the same inner area is found by adding the
            // panel's corner.
            other = picture.copy(inner.translated(panel->topLeft()));
        } else {
            // The pixmap is wiped first and the grids are marked dirty, so the lines compared
            // below come from the quick repaint and are not left over from the full one.
            panel->erasePlotPixmap();
            panel->gridsDirty = true;
            panel->fastRepaint(false);
            other = panel->pixmap.toImage().copy(inner).convertToFormat(QImage::Format_RGB32);
        }
        QCOMPARE(other, full);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(EpisodeLoopTest)
#include "tst_episodeloop.moc"
