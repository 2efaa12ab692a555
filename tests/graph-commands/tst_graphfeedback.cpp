// Screen feedback drawn by programs over a group panel, checked by the pixels of the panel's
// pixmap and of the view on screen.

#include "GraphProgramFixture.h"

#include "calculator/VesCalcTextWindow.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupView.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

namespace {

QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// The panel pixel of a data point.
QPoint pixelOf(const GroupView *panel, double x, double y)
{
    QPoint p;
    panel->convertToScreenCoordinate(x, y, p.rx(), p.ry());
    return p;
}

// Reads the panel's stored drawing, whether or not it has reached the screen.
QRgb pixmapPixel(const GroupView *panel, QPoint at) { return panel->pixmap.toImage().pixel(at); }

// The same panel pixel as the view shows it.
QRgb screenPixel(GraphView *view, const GroupView *panel, QPoint at)
{
    // Grabbing renders the view as it would be shown. The panel's corner is added because the
    // point counts from the panel and the image from the view.
    return view->grab().toImage().pixel(at + panel->topLeft());
}

QRgb paper() { return graphPreferences().graphPaperColor.rgb(); }

// Columns of the image between rows top and bottom that hold a pixel other than the paper.
QList<int> inkedColumns(const QImage &image, int top, int bottom)
{
    // Each column is listed once and in ascending order, since the search leaves a column at its
    // first inked pixel. Rows outside the image are cut off, so a caller may ask for rows beyond
    // the edge.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y) {
            if (image.pixel(x, y) != paper()) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

} // namespace

// Each test opens a settled window, runs a drawing program and then compares the macro's pen
// position and the pixels of the group panel. The macro keeps the drawing group and the pen
// between runs, so one program can choose the group and a later one draw in it. A reported error
// clears the group, which is why tests that go on after an error select it again.
class GraphFeedbackTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initializedState();
    void colourAndWidth_data();
    void colourAndWidth();
    void pixelLinesAreRelative();
    void stringsSitSideBySide();
    void symbolLeavesThePen();
    void feedbackStaysUntilErased();
    void drawingGroupThatWentAway_data();
    void drawingGroupThatWentAway();
    void drawTraceOnANewTrace();
    void drawTraceGridsMatchAFullPaint();
    void rangeRedraws();
    void screenshotOfFeedback();
};

void GraphFeedbackTest::init()
{
    // The pen persists from run to run; every test starts as the application does.
    GraphMacro &macro = GraphProgramRunner::macro();
    // Without a window and a group DrawIsInitialized() gives false, and a drawing command reports
    // an error.
    macro.feedbackWindow = nullptr;
    macro.feedbackGroup = 0;
    macro.penX = macro.penY = 0;
    macro.penLineWidth = 1;
    macro.penDash = 1;
    // An invalid colour means that none was chosen; the drawing is then black.
    macro.penColor = QColor();
    macro.penFontFamily = QStringLiteral("Arial");
    macro.penFontSize = 12;
    macro.penFontStyle = 1;
}

void GraphFeedbackTest::initializedState()
{
    GraphProgramRunner runner;
    QString name = QStringLiteral("notes");
    QWidget *text = static_cast<VesCalcApplication *>(qApp)->newTextWindow(name);
    QVERIFY(text);
    text->show();
    // Tells the window manager which window is in front, so the test does not depend on when the
    // window system activates it.
    gWindowManager->windowActivated(text);
    runner.run(QStringLiteral("DrawInitialize();"));
    QCOMPARE(runner.errorText(), QStringLiteral("The front window is not a graph window"));
    static_cast<VesCalcTextWindow *>(text)->setWindowModified(false);
    text->close();
    // Delivers the pending deletion now, so the text window is really gone before the graph
    // windows are tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A graph window without traces has no group, which leads to the second of the two errors.
    GraphWindow *empty = settledWindow(runner, {});
    // The state is read before DrawInitialize() stops the program, so the global is still set.
    runner.run(QStringLiteral("bool a = DrawIsInitialized(); DrawInitialize();"));
    QCOMPARE(runner.errorText(), QStringLiteral("The front graph window does not contain a group"));
    QCOMPARE(runner.global("a"), 0.0);
    empty->close();

    GraphWindow *window = settledWindow(runner, { 1 });
    const QString w = number(window);
    // Without a drawing group: flushing does nothing, drawing reports.
    runner.run(QStringLiteral("FlushPixmapToScreen(); print(1);"));
    // The printed 1 shows that the program went on after the flush.
    QVERIFY2(runner.errorText().isEmpty() && runner.output.contains(u'1'), qPrintable(runner.output));
    runner.run(QStringLiteral("DrawPixelLine(3, 3);"));
    QCOMPARE(runner.errorText(),
             QStringLiteral("Screen feedback not initialized. Run DrawInitialize() or DrawToGroup( window, group ).\n"));

    runner.run(QStringLiteral("bool b;\nDrawInitialize(); b = DrawIsInitialized();"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("b"), 1.0);
    // A failed DrawToGroup() also drops the group chosen just before it, so c below is 0 although
    // b was 1.
    runner.run(QStringLiteral("DrawToGroup(%1, 7);").arg(w));
    QCOMPARE(runner.errorText(), QStringLiteral("Group not found"));
    runner.run(QStringLiteral("bool c; bool d;\nc = DrawIsInitialized(); DrawToGroup(%1, 1); d = DrawIsInitialized();").arg(w));
    QCOMPARE(runner.global("c"), 0.0);
    QCOMPARE(runner.global("d"), 1.0);
    // Any reported error clears it.
    runner.run(QStringLiteral("double y[1]; y = YData(%1, 42);").arg(w));
    QVERIFY(!runner.errorText().isEmpty());
    runner.run(QStringLiteral("bool e = DrawIsInitialized();"));
    QCOMPARE(runner.global("e"), 0.0);
}

// Each row gives drawing settings as program text and the colour expected in the middle of the
// line.
void GraphFeedbackTest::colourAndWidth_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("no colour chosen draws black") << "" << QColor(Qt::black);
    // On a scale to 255 the component 0.5 is 127.5, which rounds to 128.
    QTest::newRow("grey") << "DrawSetColor(0.5, 0.5, 0.5);" << QColor(128, 128, 128);
    // On the same scale 1.01 is 257.55, rounded 258, and 258 - 256 leaves 2.
    QTest::newRow("1.01 wraps to 2") << "DrawSetColor(1.01, 0, 0);" << QColor(2, 0, 0);
    // The whole call is ignored, not just the negative component, so the blue from the first call
    // stays.
    QTest::newRow("negative component leaves the colour")
        << "DrawSetColor(0, 0, 1); DrawSetColor(-0.1, 0.5, 0.5);" << QColor(0, 0, 255);
    QTest::newRow("width 0 draws 1 pixel") << "DrawSetColor(0, 1, 0); DrawSetLine(0);" << QColor(0, 255, 0);
}

// A horizontal line in data units lies on the converted pixels, one pixel high.
void GraphFeedbackTest::colourAndWidth()
{
    QFETCH(QString, settings);
    QFETCH(QColor, colour);
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    runner.run(QStringLiteral("DrawToGroup(%1, 1); %2 DrawMove(6, 102); DrawLine(9, 102);").arg(number(window), settings));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));

    const QPoint end = pixelOf(panel, 9, 102);
    // A line leaves the pen at its end, on the same pixel as the converted data point.
    QCOMPARE(QPoint(runner.macro().penX, runner.macro().penY), end);
    // The middle is well away from both ends, so the way a line is finished there plays no part.
    const QPoint middle = (pixelOf(panel, 6, 102) + end) / 2;
    QCOMPARE(QColor(pixmapPixel(panel, middle)), colour);
    // The line has to be visible in the view too, without the program asking for a flush.
    QCOMPARE(QColor(screenPixel(view, panel, middle)), colour);
    // Paper directly above and below shows that the line is one pixel high, also for width 0.
    QCOMPARE(pixmapPixel(panel, middle + QPoint(0, 1)), paper());
    QCOMPARE(pixmapPixel(panel, middle - QPoint(0, 1)), paper());
}

void GraphFeedbackTest::pixelLinesAreRelative()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GroupView *panel = runner.viewOf(window)->getGroupViewByGroupNumber(1);
    // Pixel steps count from the pen, with y growing downwards. From the data point the pen goes
    // up 4, draws down 20 and then right 15, so it ends 15 to the right of and 20 below the start
    // of the first line.
    runner.run(QStringLiteral("DrawToGroup(%1, 1); DrawMove(7, 103); DrawPixelMove(0, -4); DrawSetColor(0, 0, 1); "
                              "DrawPixelLine(0, 20); DrawPixelLine(15, 0);")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const QPoint start = pixelOf(panel, 7, 103) - QPoint(0, 4);
    QCOMPARE(QPoint(runner.macro().penX, runner.macro().penY), start + QPoint(15, 20));
    // One sample lies halfway down the vertical line and the other about halfway along the
    // horizontal one.
    QCOMPARE(pixmapPixel(panel, start + QPoint(0, 10)), QColor(Qt::blue).rgb());
    QCOMPARE(pixmapPixel(panel, start + QPoint(8, 20)), QColor(Qt::blue).rgb());
}

// The second text starts where the first one's expanded width ends.
void GraphFeedbackTest::stringsSitSideBySide()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GroupView *panel = runner.viewOf(window)->getGroupViewByGroupNumber(1);
    const QPoint start = pixelOf(panel, 1, 108);
    runner.run(QStringLiteral("DrawToGroup(%1, 1); DrawMove(1, 108); DrawString(\"W\\tW\"); DrawString(\"MM\");")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));

    // Measuring on the pixmap itself uses the same resolution as the drawing did. Nothing is
    // painted here.
    QPainter measuring(&panel->pixmap);
    // The same family, size and style as the pen gets in init(); the widths would not match
    // otherwise.
    measuring.setFont(QFont(QStringLiteral("Arial"), 12, QFont::Normal, false));
    const int first = measuring.boundingRect(QRect(), Qt::TextExpandTabs, QStringLiteral("W\tW")).width();
    const int second = measuring.boundingRect(QRect(), Qt::TextExpandTabs, QStringLiteral("MM")).width();
    const int height = measuring.fontMetrics().height();
    // The width of both letters without the tab, so half of it is about one W.
    const int plain = measuring.fontMetrics().horizontalAdvance(QStringLiteral("WW"));
    // The painter has to let go of the pixmap before its pixels are read below.
    measuring.end();
    QVERIFY(first > plain + 4); // the tab is expanded
    QCOMPARE(runner.macro().penX, start.x() + first + second);
    // A string moves the pen sideways only, so the next one starts at the same height.
    QCOMPARE(runner.macro().penY, start.y());

    // The pen marks the top of the text, so the search covers one font height downwards from it.
    const QList<int> inked = inkedColumns(panel->pixmap.toImage(), start.y(), start.y() + height - 1);
    // The upper limit is excluded, so adjoining ranges share no column.
    const auto inkIn = [&inked](int from, int to) {
        return std::any_of(inked.begin(), inked.end(), [=](int x) { return x >= from && x < to; });
    };
    QVERIFY(inkIn(start.x(), start.x() + 8)); // the first W
    // Leaves out one letter and 2 pixels on each side. With a plain width of 24 and a first width
    // of 100, columns 14 ... 85 after the start must be paper.
    QVERIFY(!inkIn(start.x() + plain / 2 + 2, start.x() + first - plain / 2 - 2)); // the tab's gap
    QVERIFY(inkIn(start.x() + first, start.x() + first + 6)); // the second text right after
}

void GraphFeedbackTest::symbolLeavesThePen()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GroupView *panel = runner.viewOf(window)->getGroupViewByGroupNumber(1);
    runner.run(QStringLiteral("DrawToGroup(%1, 1); DrawMove(3, 108); DrawSetColor(1, 0, 0); DrawSymbol(4, 5);")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const QPoint at = pixelOf(panel, 3, 108);
    // Unlike a line or a string, a symbol leaves the pen where it was.
    QCOMPARE(QPoint(runner.macro().penX, runner.macro().penY), at);
    const QList<int> inked = inkedColumns(panel->pixmap.toImage(), at.y() - 6, at.y() + 6);
    // The symbol is centred on the pen, with ink 4 pixels to the left and to the right of it.
    QVERIFY(inked.contains(at.x() - 4) && inked.contains(at.x() + 4));
    QCOMPARE(pixmapPixel(panel, at + QPoint(1, 1)), QColor(Qt::red).rgb());
}

// Flushes only compose: an unrelated repaint keeps the feedback and runs no drawing of the
// data, and the redraw program runs for real paints only. DrawErase removes it.
void GraphFeedbackTest::feedbackStaysUntilErased()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    const QString w = number(window);
    // The redraw program prints a word, which makes every real paint of the window visible in the
    // output.
    runner.run(QStringLiteral("SetProgramToRunOnRedraw(%1, \"print(\\\"tick\\\");\"); DrawToGroup(%1, 1);").arg(w));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Lets the paints still due after the setup run by, so they do not fall into the next run.
    QTest::qWait(50);
    runner.run(QStringLiteral("DrawMove(6, 102); DrawLine(9, 102); DrawSymbol(3, 8); DrawString(\"x\"); "
                              "FlushPixmapToScreen();"));
    // Time for the flushed pixels to reach the screen; a real paint in this time would print the
    // word.
    QTest::qWait(50);
    QVERIFY2(!runner.output.contains(QStringLiteral("tick")), qPrintable(runner.output));
    const QPoint middle = (pixelOf(panel, 6, 102) + pixelOf(panel, 9, 102)) / 2;
    QCOMPARE(pixmapPixel(panel, middle), QColor(Qt::black).rgb());

    // Repaints at once from the stored panel pixmap, so the line must still be there.
    view->repaint();
    QCOMPARE(screenPixel(view, panel, middle), QColor(Qt::black).rgb());

    // Erasing removes the drawing but not the pen position, so it is noted here for the
    // comparison.
    const QPoint pen(runner.macro().penX, runner.macro().penY);
    runner.run(QStringLiteral("DrawErase();"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QTest::qWait(50);
    QCOMPARE(QPoint(runner.macro().penX, runner.macro().penY), pen);
    // Paper in this place also shows that the data do not pass through it, so the black pixel
    // before was the feedback line.
    QCOMPARE(pixmapPixel(panel, middle), paper());
    QCOMPARE(screenPixel(view, panel, middle), paper());
    // Takes the redraw program off the window again, so later paints do not run it.
    runner.run(QStringLiteral("SetProgramToRunOnRedraw(%1, \"\");").arg(w));
}

// Every row makes the drawing group disappear: group 2 has trace 2 as its only member, so deleting
// or moving that trace empties it.
void GraphFeedbackTest::drawingGroupThatWentAway_data()
{
    QTest::addColumn<QString>("removal"); // empty: the window is closed
    QTest::newRow("window closed") << "";
    QTest::newRow("group's only trace deleted") << "DeleteTrace(%1, 2);";
    QTest::newRow("group's only trace moved away") << "SetGroup(%1, 2, 1);";
}

void GraphFeedbackTest::drawingGroupThatWentAway()
{
    QFETCH(QString, removal);
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1, 1 });
    const QString w = number(window);
    // Drawing works at first, so the error expected at the end comes from the removal.
    runner.run(QStringLiteral("DrawToGroup(%1, 2); DrawPixelLine(5, 5);").arg(w));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    if (removal.isEmpty()) {
        window->document->setChangeCount(0);
        window->close();
        // Closing only schedules the deletion; delivering it here means the next program runs
        // after the window object is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        // The arg() call applies to the second literal only, so the window number is put into the
        // removal text separately. After UpdateGraph() the panel of group 2 no longer exists.
        runner.run(QString(removal).replace(QStringLiteral("%1"), w) + QStringLiteral(" UpdateGraph(%1);").arg(w));
        QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
        QVERIFY(!runner.viewOf(window)->getGroupViewByGroupNumber(2));
    }
    runner.run(QStringLiteral("bool on = DrawIsInitialized(); DrawLine(1, 1);"));
    // The macro must notice that its group is gone and report it, not draw on a panel that was
    // deleted.
    QCOMPARE(runner.global("on"), 0.0);
    QCOMPARE(runner.errorText(),
             QStringLiteral("Screen feedback not initialized. Run DrawInitialize() or DrawToGroup( window, group ).\n"));
}

// A trace assigned in the same run grows the episode arrays before its flag is set.
void GraphFeedbackTest::drawTraceOnANewTrace()
{
    GraphProgramRunner runner;
    // Both traces in group 4, which trace 3 joins as its third episode.
    GraphWindow *window = settledWindow(runner, { 0, 0, 0, 2 });
    GraphView *view = runner.viewOf(window);
    // Two episodes to begin with, so the flag of the third has no place in the array yet.
    QCOMPARE(view->episodesDisplayed.size(), 2);
    // No update may come between the assignment and DrawTrace(), as it could grow the arrays
    // first; DrawTrace() itself has to cope.
    runner.macro().applyUpdates = false;
    const QString w = number(window);
    runner.run(QStringLiteral("double v[11];\nv = YData(%1, 1); YData(%1, 3) = v; SetEpisodeDisplayed(%1, 1, false); "
                              "DrawTrace(%1, 3, true);")
                   .arg(w));
    runner.macro().applyUpdates = true;
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QVERIFY(view->episodesDisplayed.size() >= 3);
    // Episodes count from 1 and the array from 0: episode 3 has its flag at index 2, while
    // frontEpisode holds the number 3.
    QVERIFY(view->episodesDisplayed.at(2));
    QCOMPARE(view->frontEpisode, 3);
}

// The quick repaint draws the horizontal grid lines over the X range, as a full paint does.
void GraphFeedbackTest::drawTraceGridsMatchAFullPaint()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    GroupView *panel = view->getGroupViewByGroupNumber(1);
    // Both grids are switched on, since the comparison below covers horizontal and vertical lines
    // alike.
    view->horizontalMajorGridDisplayed = view->verticalMajorGridDisplayed = true;
    view->fullRedraw();
    view->repaint();
    QTest::qWait(50);
    // The last row of the plot area is left out of the comparison.
    const QRect plot(panel->plotRect.topLeft(), QSize(panel->plotRect.width(), panel->plotRect.height() - 1));
    const QImage full = panel->pixmap.toImage().copy(plot);

    // The plot is wiped and its grids marked as outdated. Without this the pixels of the full
    // paint would still be there and the comparison would prove nothing.
    panel->erasePlotPixmap();
    panel->gridsDirty = true;
    runner.run(QStringLiteral("DrawTrace(%1, 1, true);").arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(panel->pixmap.toImage().copy(plot), full);
}

void GraphFeedbackTest::rangeRedraws()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    GraphView *view = runner.viewOf(window);
    const QString w = number(window);
    runner.run(QStringLiteral("SetXRange(%1, 0, 10); UpdateGraph(%1);").arg(w));
    QTest::qWait(50);
    // Noted before the scroll, because the command changes the displayed range.
    const double span = view->xDisplayMax - view->xDisplayMin;
    const double before = view->xDisplayMin;
    // The scroll command is given a shift of 1 and the new data from 9 to 10.
    runner.run(QStringLiteral("DrawRange(%1, 2, 4); ScrollAndDrawRange(%1, 1, 9, 10);").arg(w));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // The range moves down by the shift in whole pixels: within one pixel's width of it.
    QVERIFY2(std::fabs(view->xDisplayMin - before + 1.0) <= span / view->plotWidth,
             qPrintable(QString::number(view->xDisplayMin)));
    // There is no window 99, and the command has to report this rather than do nothing.
    runner.run(QStringLiteral("DrawRange(99, 2, 4);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Window not found"));
}

void GraphFeedbackTest::screenshotOfFeedback()
{
    GraphProgramRunner runner;
    GraphWindow *window = settledWindow(runner, { 1 });
    // Line, symbol and two joined strings in one picture, each drawn from the pen position left by
    // the command before it or set by DrawMove.
    runner.run(QStringLiteral("DrawToGroup(%1, 1); DrawSetColor(0.8, 0, 0); DrawSetLine(2); DrawMove(1, 101); "
                              "DrawLine(9, 109); DrawSetColor(0, 0, 0.8); DrawSymbol(4, 12); DrawMove(2, 108); "
                              "DrawString(\"stimulus \"); DrawString(\"on\");")
                   .arg(number(window)));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // Only the saving is checked; the picture itself is meant for the eye.
    QVERIFY(window->grab().save(folder + QStringLiteral("/feedback-drawing.png")));
}

int main(int argc, char **argv)
{
    // The application object has to exist before any window is created, and being declared first
    // it outlives the test object.
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphFeedbackTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphfeedback.moc"
