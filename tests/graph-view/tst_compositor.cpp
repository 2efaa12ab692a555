// Painting through the one compositor: full paints and flushes, the draw program, the
// overlay and the transient marks, picture output, the frame, and the graph's legend, notes,
// interval bars and episode counter.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/DrawProgram.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QLabel>
#include <QPainter>

namespace {

// Qt's message handler is a plain function that cannot carry state, so the messages are gathered
// here. cleanup() searches and empties the list after each test.
QStringList gMessages;
// Set by initTestCase(); recordMessage() calls it without a null check.
QtMessageHandler gPreviousHandler = nullptr;

// Keeps a copy of each message and passes it on, so the normal test log still shows it.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    gMessages.append(text);
    gPreviousHandler(type, context, text);
}

// A shown window with a graph of four groups, tiled.
struct Window {
    // Declared before the host, so it is destroyed after the host and its view.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    // Initialized from host, so it has to stay below it in the declaration order.
    GraphView* view = host.view;
    // Names of the drawing steps in the order in which the drawing hooks report them.
    QStringList steps;

    // The argument is the number of groups; 0 gives a window bound to an empty document.
    explicit Window(int groups = 4)
    {
        // Parentheses matter here: QList<int>(4, 2) is {2, 2, 2, 2}, four groups of two traces,
        // while braces would give two groups of 4 and 2.
        fillSyntheticGraph(document, QList<int>(groups, 2));
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        host.resize(600, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (groups > 0)
            view->tileGroups();
        // Installed last, so the paints that come with showing the window are not recorded. The
        // observer keeps a pointer to this object, which therefore must not be copied or moved.
        setDrawingHookObserver([this](const char* step) { steps.append(QString::fromLatin1(step)); });
    }
    // Removes the observer before the step list it writes to is destroyed.
    ~Window() { setDrawingHookObserver({}); }

    // A full paint, then the queued calls after it.
    void paint()
    {
        // repaint() paints at once; processEvents() then delivers what that paint posted, such as
        // the draw program.
        view->repaint();
        QCoreApplication::processEvents();
    }
    // Leaves out the embellishments, which are drawn over the panels at every composition, even
    // when no pixmap changed. An empty result therefore means that no panel was drawn again.
    QStringList pixmapSteps() const
    {
        QStringList drawing = steps;
        drawing.removeAll(QStringLiteral("drawGroupEmbellishments"));
        return drawing;
    }
};

// An image that records the picture text and comments drawn on it.
class TextRecordingImage : public QImage, public PictRecorder
{
public:
    // Being both the paint device and the recorder, the image needs no registration: tests simply
    // open a QPainter on it.
    TextRecordingImage() : QImage(600, 500, QImage::Format_ARGB32) { fill(Qt::white); }
    void comment(qint16 kind) override { calls.append(QStringLiteral("comment %1").arg(kind)); }
    void moveTo(int x, int y) override { calls.append(QStringLiteral("moveTo %1 %2").arg(x).arg(y)); }
    void textSize(int pixels) override { calls.append(QStringLiteral("textSize %1").arg(pixels)); }
    // Goes into both lists: strings keeps the bytes, and calls keeps the place of the text among
    // the moves and sizes.
    void drawString(const QByteArray& latin1) override { strings.append(latin1); calls.append("drawString"); }
    QStringList calls;
    QList<QByteArray> strings;

    // Compares only how often the two comments occur, not their order. The second condition keeps
    // a drawing that wrote no comment at all from passing as 0 == 0.
    bool balanced() const
    {
        return calls.count(QStringLiteral("comment 140")) == calls.count(QStringLiteral("comment 141"))
            && calls.count(QStringLiteral("comment 140")) > 0;
    }
};

// Each call returns an equal item, so toggling it a second time takes the first one away.
OverlayItem redBox()
{
    OverlayItem item;
    item.rects = {QRect(100, 100, 80, 60)};
    item.lines = {QLine(100, 100, 180, 160)};
    item.pen = QPen(GraphView::overlayXorColor(Qt::red), 1);
    return item;
}

} // namespace

// Drives one GraphView through paint, flush and output, and checks either the recorded step names,
// the composed picture or the text sent to a picture recorder. Most tests build a Window first and
// paint it once, so that later steps start from clean pixmaps. Output flags and runners set by a
// test are put back in cleanup().
class CompositorTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, and the handler then stays in place for the whole run.
    void initTestCase() { gPreviousHandler = qInstallMessageHandler(recordMessage); }

    void cleanup()
    {
        // Tests that switch on recordingPict leave it set and rely on this reset.
        outputState() = OutputState();
        setDrawProgramRunner({});
        // Qt only warns about a repaint inside a paint, so a test that caused one would pass
        // without this search.
        for (const QString& message : std::as_const(gMessages))
            QVERIFY2(!message.contains(QStringLiteral("Recursive repaint")), qPrintable(message));
        gMessages.clear();
    }

    void fullPaintRunsTheStepsInOrder()
    {
        Window window;
        window.steps.clear();
        window.view->layoutPending = window.view->episodesPending = window.view->tracesPending = true;
        window.view->autoScaleY = true;
        window.paint();
        // The work on the data comes once, before any panel. Then each of the four panels runs its
        // five steps, and the embellishments follow after the last panel, as they belong to the
        // composition: 4 + 20 + 4 = 28 entries.
        QStringList expected{"adjustEpisodeCount", "updateTracesAndColumns", "recalculateMaxPoints", "autoScale"};
        for (int i = 0; i < 4; ++i)
            expected << "drawXGrid" << "drawYGrid" << "drawXAxis" << "drawYAxis" << "drawPlot";
        for (int i = 0; i < 4; ++i)
            expected << "drawGroupEmbellishments";
        QCOMPARE(window.steps, expected);
        GraphView& view = *window.view;
        QVERIFY(!view.layoutPending && !view.visibilityPending && !view.episodesPending && !view.tracesPending);
        // The autoscale request holds for one paint only and is gone afterwards.
        QVERIFY(!view.redrawPending && !view.autoScaleX && !view.autoScaleY && !view.dataChanged);

        // Clean pixmaps: nothing is drawn again, by a full paint or by a flush.
        window.steps.clear();
        window.paint();
        view.flush(view.rect());
        QVERIFY(window.pixmapSteps().isEmpty());

        // Only the visible panels are dirtied.
        view.pileGroups();
        window.paint();
        // The marks are cleared by hand, so those found after fullRedraw() can only come from that
        // call. Piled panels cover each other, which leaves just the last in display order
        // visible.
        for (GroupView* panel : std::as_const(view.displayOrder))
            panel->pixmapDirty = false;
        view.fullRedraw();
        for (const GroupView* panel : std::as_const(view.displayOrder))
            QCOMPARE(panel->pixmapDirty, panel == view.displayOrder.last());

        // Without groups a paint reports no step at all, not even the ones on the data.
        Window empty(0);
        empty.steps.clear();
        empty.paint();
        QVERIFY(empty.steps.isEmpty());
    }

    void drawProgramRunsOnceAfterEachFullPaint()
    {
        Window window;
        int runs = 0;
        bool redraws = false;
        setDrawProgramRunner([&](QString&) {
            // Counts the runs; the flag redraws, read at each call, later turns the same runner
            // into a program that asks for a new paint.
            ++runs;
            if (redraws)
                window.view->fullRedraw();
        });
        window.paint();
        // An empty program is not passed to the runner.
        QCOMPARE(runs, 0);
        window.view->drawProgram = QStringLiteral("DrawSomething");
        // Calls repaint() directly instead of paint(), to see the moment between the two: the
        // program is queued by the paint and runs only from the event loop.
        window.view->repaint();
        QCOMPARE(runs, 0);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        window.view->flush(window.view->rect());
        QCoreApplication::processEvents();
        // A flush with no redraw pending only puts the pixmaps on the screen, so the program does
        // not run again.
        QCOMPARE(runs, 1);

        // A fullRedraw still pending at a flush is done by it, with the program.
        window.steps.clear();
        window.view->fullRedraw();
        // Although only 20 by 20 pixels are asked for, the pending redraw is carried out for the
        // panels as well.
        window.view->flush(QRect(0, 0, 20, 20));
        QCoreApplication::processEvents();
        QVERIFY(window.steps.contains(QStringLiteral("drawPlot")));
        QVERIFY(runs >= 2);

        // A program that redraws does not paint forever.
        redraws = true;
        runs = 0;
        window.paint();
        // Gives a possible chain of repaints at least 20 times 5 ms of event loop to show itself;
        // one repeat is tolerated.
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        QVERIFY2(runs <= 2, qPrintable(QString::number(runs)));
    }

    void renderRequestsCoalesceAndBusyPaintsOnlyCompose()
    {
        Window window;
        GraphView& view = *window.view;
        window.paint();
        view.fullRedraw();
        // fullRedraw() has only marked the panels, so clearing here loses no drawing step.
        window.steps.clear();
        view.requestRender();
        view.requestRender();
        QCoreApplication::processEvents();
        // One drawPlot for each of the four panels, from a single drawing.
        QCOMPARE(window.steps.count(QStringLiteral("drawPlot")), 4);

        // A paint during a slow drawing composes what is there.
        view.fullRedraw();
        window.steps.clear();
        // Set by hand to stand for a drawing that is still running when the paint arrives.
        view.drawingInProgress = true;
        view.repaint();
        view.drawingInProgress = false;
        QVERIFY(window.pixmapSteps().isEmpty());
        // The panel stays marked, so the skipped drawing is made up for by a later paint.
        QVERIFY(view.displayOrder.last()->pixmapDirty);
    }

    void overlayTogglesAndMarksVanish()
    {
        Window window;
        GraphView& view = *window.view;
        window.paint();
        const QImage before = view.composedPicture();
        view.toggleOverlay(redBox());
        const QImage shown = view.composedPicture();
        QVERIFY(shown != before);
        // Exclusive-or on the paper gives red.
        const QPoint edge(100, 130);
        // Only the colour bits are compared, because the exclusive-or of two opaque alphas would
        // be 0. On white paper, for example, FFFFFF xor 00FFFF gives FF0000.
        QCOMPARE(shown.pixel(edge) & 0xFFFFFFu, (before.pixel(edge) ^ GraphView::overlayXorColor(Qt::red).rgb()) & 0xFFFFFFu);
        window.paint();
        // An overlay outlives a full paint and goes only when it is toggled again or cleared.
        QCOMPARE(view.composedPicture(), shown);
        view.toggleOverlay(redBox());
        QCOMPARE(view.composedPicture(), before);

        TransientMark mark;
        mark.lines = {QLine(50, 60, 250, 60)};
        mark.pen = QPen(Qt::black, 3);
        view.addTransientMark(mark);
        QCOMPARE(view.transientMarks.size(), 1);
        view.flush(view.rect());
        // A flush keeps the mark on the picture; the full paint after it drops the mark, unlike an
        // overlay.
        QVERIFY(view.composedPicture() != before);
        window.paint();
        QVERIFY(view.transientMarks.isEmpty());
        QCOMPARE(view.composedPicture(), before);
    }

    void pictureOutputLeavesOutFeedbackAndRestoresTheLayout()
    {
        Window window;
        GraphView& view = *window.view;
        window.paint();
        const QSize screen = view.size();
        // A group view is itself a rectangle, so this copies its position before the output
        // changes the layout.
        const QRect firstPanel = *view.groupViews.first();
        view.toggleOverlay(redBox());
        TransientMark mark;
        mark.lines = {QLine(0, 10, 300, 10)};
        mark.pen = QPen(Qt::black, 3);
        view.addTransientMark(mark);

        // Draws the view the way an output does: resize it to the picture, set the flags, paint,
        // reset the flags. It leaves the view at picture size, so the caller has to restore that.
        const auto output = [&view] {
            QImage picture(800, 600, QImage::Format_ARGB32);
            picture.fill(Qt::white);
            view.resize(picture.size());
            outputState().drawingForOutput = outputState().fontScaledOutput = true;
            {
                // The inner scope ends the painter before the image is returned.
                QPainter painter(&picture);
                view.drawForOutput(painter);
            }
            outputState() = OutputState();
            return picture;
        };
        const QImage picture = output();
        view.clearOverlay();
        view.transientMarks.clear();
        // The first picture was made with an overlay and a mark in place, the second without them;
        // equal images show that neither gets into the output.
        QCOMPARE(picture, output());
        view.resize(screen);
        // Called after the size is back, and has to leave the panels where they were with no
        // layout or redraw pending.
        view.endOutput();

        QCOMPARE(QRect(*view.groupViews.first()), firstPanel);
        QVERIFY(!view.layoutPending && !view.redrawPending);
    }

    void frontHighlightNeedsTwoGroups()
    {
        Window window;
        GraphView& view = *window.view;
        window.paint();
        GroupView* front = view.frontGroupView;
        // One pixel inside the left edge, halfway down the front panel.
        const QPoint probe = front->topLeft() + QPoint(1, front->height() / 2);
        const QRgb highlight = QColor(Qt::blue).lighter(150).rgb();
        QCOMPARE(view.composedPicture().pixel(probe), highlight);
        // Only the count changes and all four panels remain, so it is the count that decides
        // whether the highlight is drawn.
        view.groupCount = 1;
        view.repaint();
        QVERIFY(view.composedPicture().pixel(probe) != highlight);
    }

    void notesLines_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("CR") << "a\rb" << QList<int>{0, 1};
        // CR and LF each end a line, so the pair leaves row 1 empty and puts "b" on row 2, just as
        // LF LF does.
        QTest::newRow("CR LF leaves an empty line") << "a\r\nb" << QList<int>{0, 2};
        QTest::newRow("LF LF") << "a\n\nb" << QList<int>{0, 2};
    }

    void notesLines()
    {
        QFETCH(QString, notes);
        QFETCH(QList<int>, rows);
        Window window;
        window.document.notes = notes;
        window.view->notesRect.move(30, 40);
        // Sends the text to the recorder, where its position and bytes can be read exactly.
        outputState().recordingPict = true;
        TextRecordingImage image;
        QPainter painter(&image);
        window.view->drawNotes(&painter);
        // Rows are 1.2 times the point size apart. With a 10 point font the step is 12, so row 2
        // lies at 40 + 24 = 64.
        const int step = qRound(1.2 * window.view->notesFont.pointSize());
        // An empty line moves the next row down but writes no string of its own.
        QCOMPARE(image.strings, (QList<QByteArray>{"a", "b"}));
        QVERIFY(image.calls.contains(QStringLiteral("moveTo 30 %1").arg(40 + step * rows.at(0))));
        QVERIFY(image.calls.contains(QStringLiteral("moveTo 30 %1").arg(40 + step * rows.at(1))));
        QVERIFY(image.balanced());
    }

    void recordedTextIsLatin1CutTo255()
    {
        Window window;
        outputState().recordingPict = true;
        TextRecordingImage image;
        QPainter painter(&image);
        window.view->drawText(5, 6, QString(300, QChar(0xB5)), &painter);
        QCOMPARE(image.strings.size(), 1);
        // In Latin-1 this character is one byte, where UTF-8 would need two. 300 characters are
        // therefore cut to exactly 255 bytes.
        QCOMPARE(image.strings.first(), QByteArray(255, char(0xB5)));
        QCOMPARE(image.calls.first(), QStringLiteral("moveTo 5 6"));
    }

    void legendRowsAndTitlePlace()
    {
        Window window(1);
        GraphView& view = *window.view;
        window.paint();
        view.legendRect.move(20, 30);
        // Both traces get the same title, line and symbol settings and colour, so the legend has
        // to merge them into one row.
        for (Trace* trace : std::as_const(window.document.traces)) {
            trace->yColumn->setTitle(QStringLiteral("Same"));
            trace->showLine = false;
            trace->lineThickness = 3;
            trace->showSymbols = true;
            trace->symbolCode = 2;
            trace->color = Qt::red;
        }
        outputState().recordingPict = true;
        TextRecordingImage image;
        QPainter painter(&image);
        view.drawLegend(&painter);
        QCOMPARE(image.strings, QList<QByteArray>{"Same"});
        // With a 12 point title font the baseline would be 30 + 18 = 48.
        const int baseline = 30 + qRound(1.5 * view.axisTitleFont.pointSize());
        QVERIFY(image.calls.contains(QStringLiteral("moveTo %1 %2").arg(20 + 20 + 3).arg(baseline)));
        QVERIFY(image.balanced());
    }

    void intervalBarTitleAboveOrBelow_data()
    {
        QTest::addColumn<bool>("below");
        QTest::newRow("above") << false;
        QTest::newRow("below") << true;
    }

    void intervalBarTitleAboveOrBelow()
    {
        QFETCH(bool, below);
        Window window;
        GraphView& view = *window.view;
        window.paint();
        view.titleBelowIntervalBar = below;
        // The first bar lies within the x range. The second lies wholly to the left of it and must
        // give no title. The third starts at NaN, for which ordered comparisons are false, and its
        // title is still expected.
        view.intervalBars = {IntervalBar{QStringLiteral("Stim"), 0.2, 0.6, 0.5},
                             IntervalBar{QStringLiteral("Left"), -3, -2, 0.5},
                             IntervalBar{QStringLiteral("NaN"), qQNaN(), 5, 0.5}};
        outputState().recordingPict = true;
        TextRecordingImage image;
        QPainter painter(&image);
        view.drawIntervalBars(&painter);
        QCOMPARE(image.strings, (QList<QByteArray>{"Stim", "NaN"}));
        const int t = 4;
        const int p = view.scaleBarFont.pointSize();
        // The last value of a bar is its height as a fraction of the view. With a height of 400
        // and a 10 point font, y = 5 + 386 * 0.5 = 198; the title then goes to 193 above the bar
        // or 212 below it.
        const int y = qRound(t + 1 + (view.height() - t - p) * 0.5);
        // The move comes two calls before the first drawString, with one other call between them.
        const QString move = image.calls.at(image.calls.indexOf("drawString") - 2);
        // The space in the pattern makes the whole number match, so that 193 does not accept 1193.
        QVERIFY2(move.endsWith(QStringLiteral(" %1").arg(below ? y + t + p : y - 5)), qPrintable(move));
        QVERIFY(image.balanced());
    }

    void episodeCounter_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("front");
        QTest::addColumn<QString>("text");
        // With a single episode the counter stays empty; a front episode of 0 reads "None".
        QTest::newRow("one episode") << 1 << 1 << "";
        QTest::newRow("none current") << 5 << 0 << "episode: None / 5";
        QTest::newRow("third") << 5 << 3 << "episode: 3 / 5";
    }

    void episodeCounter()
    {
        QFETCH(int, count);
        QFETCH(int, front);
        Window window;
        window.view->episodeCount = count;
        window.view->frontEpisode = front;
        window.view->displayEpisodeCount();
        QTEST(window.host.episodeCounter->text(), "text");
    }

    void skipEpisodeIsBoundedByEveryArray()
    {
        Window window;
        GraphView& view = *window.view;
        view.episodeCount = 5;
        view.episodesMasked = {false, true, false, false, false};
        // Shorter than the episode count on purpose: index 3 is a valid episode but has no entry
        // here.
        view.episodesDisplayed = {true, true, false};
        QVERIFY(!view.skipEpisodeAtIndex(0, false));
        // The mask wins over the second argument.
        QVERIFY(view.skipEpisodeAtIndex(1, true));
        QVERIFY(view.skipEpisodeAtIndex(2, false));
        // Passing true turns the episode on: entry 2 started as false, and the next check finds it
        // true.
        QVERIFY(!view.skipEpisodeAtIndex(2, true));
        QVERIFY(view.episodesDisplayed.at(2));
        // Past the end of the display list the episode is skipped, and the list is not read.
        QVERIFY(view.skipEpisodeAtIndex(3, true));
        QVERIFY(view.skipEpisodeAtIndex(-1, false));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(CompositorTest)
#include "tst_compositor.moc"
