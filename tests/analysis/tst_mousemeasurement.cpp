// Mouse measurement: scripted clicks in every mode and axis choice against the exact log,
// the live dialog, the red feedback and the black click marks, and the options dialog.

#include "MeasurementFixture.h"

#include "analysis/MouseDialogs.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QCheckBox>

namespace {

QList<double> scaled(double factor)
{
    QList<double> y;
    for (int i = 0; i <= 10; ++i)
        y.append(factor * i);
    return y;
}

// X 0 ... 1 ms; group 1 has three episodes of slope 10, 20 and 30 pA/ms, group 2 one of -10.
struct MouseGraph : MeasuredGraph {
    // Both axes get round scales, so the expected values can be worked out by hand. Column 100 and
    // row 74 of a panel are 0.4 ms and 10 pA; column 250 and row 124 are 1 ms and 5 pA.
    MouseGraph()
        : MeasuredGraph({0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0},
                        {{scaled(1), scaled(2), scaled(3)}, {scaled(-1)}}, QStringLiteral("ms"),
                        QStringLiteral("pA"))
    {
        view->xAxisTitle = QStringLiteral("Time");
        // The axis end follows the plot's width, which keeps a pixel worth 0.004 ms. A plot 486
        // pixels wide ends at 1.944 ms, well past the last sample at 1 ms; the row for a click
        // right of the plot relies on that.
        setXRange(0.0, 0.004 * view->plotWidth, false);
        // 0.1 pA a pixel from 0 at the plot's bottom row.
        for (GroupView* panel : view->groupViews) {
            panel->yDisplayMin = 0.0;
            // Bottom minus top counts the steps between rows, so row 0 stands exactly at the
            // maximum. With 174 steps the panel shows 0 to 17.4 pA, and the steeper traces leave
            // it at the top.
            panel->yDisplayMax = 0.1 * (panel->plotRect.bottom() - panel->plotRect.top());
            panel->yAxisDisplayRangeChanged();
        }
        view->fullRedraw();
        view->repaint();
    }

    // Type and limits are all set before the view is told, so it never works with half a change.
    // The redraw and repaint follow at once, because the clicks and moves of a test come directly
    // afterwards. A log axis needs a minimum above 0; the tests here use 0.1 to 1.
    void setXRange(double min, double max, bool log)
    {
        view->xLogAxis = log;
        view->xDisplayMin = min;
        view->xDisplayMax = max;
        view->xAxisDisplayRangeChanged();
        view->fullRedraw();
        view->repaint();
    }

    // Pixel k of the plot's columns (0 is one left of its first) and row j of panel i,
    // which the panel maps to x = 0.004 k (linear axis) and y = 0.1 (rows - j).
    QPoint at(int i, int k, int j) const
    {
        const GroupView* p = panel(i);
        // The panel's top is added to the row because plotRect counts from the panel, while mouse
        // events go to the view. The column needs no such step: plotLeft belongs to the view.
        return {view->plotLeft + k, p->top() + p->plotRect.top() + j};
    }
};

// A move to the point and a click there, as a hand on the mouse does it.
void clickAt(GraphView& view, QPoint at)
{
    // The move comes first, so the view has followed the mouse to this point before the button
    // goes down there.
    moveMouse(view, at);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
}

} // namespace

// The tests share one pattern. The answerer is told what to do before the command starts, since
// the command returns only when its dialog is done. The callback then moves and clicks the mouse
// while the dialog is open and stores what it sees in local variables, which are compared after
// the return. Slots ending in _data supply the rows for the slot of the same name.
class MouseMeasurementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // The preferences are shared by the whole application and the commands write to them, so each
    // row starts from the defaults.
    void init() { graphPreferences() = GraphPreferences(); }
    void cleanup()
    {
        // Runs after each row, also after a failed one. A cross cursor left on the application or
        // a raised dialog flag would otherwise spill into the next row.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!wmApp()->dialogShowing);
    }

    void clicks_data()
    {
        // Mode 1 logs positions, 2 the distance between two clicks, 3 the amplitude at a click and
        // 4 the amplitude difference between two clicks. Axes 1 is X only, 2 is Y only and 3 is
        // both.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("axes");
        QTest::addColumn<QString>("clicks");   // panel:column:row, blank separated; columns "half", "right"
        QTest::addColumn<QString>("options");  // "masked" (episode 2 masked, 3 not displayed), "log"
        QTest::addColumn<QStringList>("log");  // after the file-name line, before "finished"

        // Lines with column titles start with "row 1 1 ", lines with values with "row 0 1 ". The
        // titles come before the first values and again when a click falls in another panel.
        const QString h = QStringLiteral("row 1 1 ");
        const QString d = QStringLiteral("row 0 1 ");
        const QString x = h + QStringLiteral("Time (ms)");
        const QString y = h + QStringLiteral("Current (pA)");
        const QString xy = h + QStringLiteral("Time (ms)\tCurrent (pA)");
        const QString empty = QStringLiteral("row 0 1 ");
        // The points are 0.4 ms and 10 pA, then 1 ms and 5 pA, both in the first panel, and then
        // 0.4 ms and 10 pA in the second panel.
        const QString threeClicks = QStringLiteral("0:100:74 0:250:124 1:100:74");

        // The third click changes the panel, so the titles are expected a second time before its
        // value.
        QTest::newRow("position, X only") << 1 << 1 << threeClicks << QString()
                                          << QStringList{x, d + "0.4", d + "1", x, d + "0.4"};
        QTest::newRow("position, Y only") << 1 << 2 << threeClicks << QString()
                                          << QStringList{y, d + "10", d + "5", y, d + "10"};
        QTest::newRow("position, X and Y") << 1 << 3 << threeClicks << QString()
                                           << QStringList{xy, d + "0.4\t10", d + "1\t5", xy, d + "0.4\t10"};
        // The values are second click minus first: 1 - 0.4 = 0.6 ms and 5 - 10 = -5 pA. The third
        // click has no partner when the dialog closes, so it leaves no line.
        QTest::newRow("distance: the third click starts a new pair")
            << 2 << 3 << threeClicks << QString() << QStringList{xy, d + "0.6\t-5"};
        // Columns 10 and 60 are 0.04 and 0.24 ms, which gives 0.2 for the second pair. Both pairs
        // lie in one panel, so the titles stand once.
        QTest::newRow("distance, four clicks, one header")
            << 2 << 1 << QStringLiteral("0:100:74 0:250:124 0:10:10 0:60:10") << QString()
            << QStringList{x, d + "0.6", d + "0.2"};
        // Amplitudes are read from the traces, not from the mouse's height. At 0.4 ms the slopes
        // 10, 20 and 30 give 4, 8 and 12 pA. An empty line closes a block of several episodes; the
        // single episode of the second panel gets none.
        QTest::newRow("amplitude: three episodes and an empty line, one episode none")
            << 3 << 3 << QStringLiteral("0:100:74 1:250:10") << QString()
            << QStringList{xy, d + "0.4\t4", d + "0.4\t8", d + "0.4\t12", empty, xy, d + "1\t-10"};
        QTest::newRow("amplitude, Y only, the row does not matter")
            << 3 << 2 << QStringLiteral("0:100:5") << QString()
            << QStringList{y, d + "4", d + "8", d + "12", empty};
        // One episode of three is left, and with a single line of values the closing empty line is
        // gone too.
        QTest::newRow("amplitude: masked and hidden episodes are skipped")
            << 3 << 3 << QStringLiteral("0:100:74") << QStringLiteral("masked") << QStringList{xy, d + "0.4\t4"};
        // Column -30 is held at column -1, which is -0.004 ms. Each of the three episodes still
        // gets its line.
        QTest::newRow("amplitude left of the plot: one pixel left of the axis start")
            << 3 << 1 << QStringLiteral("0:-30:74") << QString()
            << QStringList{x, d + "-0.004", d + "-0.004", d + "-0.004", empty};
        // The x value is held at the axis end, 1.944 ms. The traces stop at 1 ms, so the
        // amplitudes are those of their last samples: 10, 20 and 30 pA.
        QTest::newRow("amplitude right of the plot: the axis end")
            << 3 << 3 << QStringLiteral("0:right:74") << QString()
            << QStringList{xy, d + "1.944\t10", d + "1.944\t20", d + "1.944\t30", empty};
        // The middle column of an axis from 0.1 to 1 is 10 to the power -0.5, or 0.316228. The
        // traces are read there between two samples: a slope of 10 gives 3.16228 pA.
        QTest::newRow("amplitude on a log X axis") << 3 << 3 << QStringLiteral("0:half:74") << QStringLiteral("log")
                                                   << QStringList{xy, d + "0.316228\t3.16228", d + "0.316228\t6.32456",
                                                                  d + "0.316228\t9.48683", empty};
        QTest::newRow("amplitude difference, X only") << 4 << 1 << threeClicks << QString()
                                                      << QStringList{x, d + "0.6", d + "0.6", d + "0.6"};
        // Each episode is compared with itself at 0.4 and 1 ms: 10 - 4 = 6, 20 - 8 = 12 and 30 -
        // 12 = 18. Unlike the plain amplitude, this mode writes no empty line after the block.
        QTest::newRow("amplitude difference, Y only") << 4 << 2 << threeClicks << QString()
                                                      << QStringList{y, d + "6", d + "12", d + "18"};
        QTest::newRow("amplitude difference, masked")
            << 4 << 3 << threeClicks << QStringLiteral("masked") << QStringList{xy, d + "0.6\t6"};
        // Two clicks in the same panel produce one line of titles and no values, so a click
        // without a result still counts for the titles.
        QTest::newRow("amplitude over a panel without displayed traces: the header only")
            << 3 << 3 << QStringLiteral("1:100:74 1:120:74") << QStringLiteral("group 2 hidden")
            << QStringList{xy};
    }

    void clicks()
    {
        QFETCH(int, mode);
        QFETCH(int, axes);
        QFETCH(QString, clicks);
        QFETCH(QString, options);
        QFETCH(QStringList, log);

        MouseGraph graph;
        GraphView& view = *graph.view;
        if (options == QLatin1String("masked")) {
            // The lists count episodes from 0, so this masks the second episode and hides the
            // third.
            view.episodesMasked[1] = true;
            view.episodesDisplayed[2] = false;
        } else if (options == QLatin1String("log")) {
            graph.setXRange(0.1, 1.0, true);
        } else if (options == QLatin1String("group 2 hidden")) {
            // Index 0 is the second panel's one episode, and the clicks of this row stay in that
            // panel.
            view.episodesDisplayed[0] = false;
        }
        view.mouseMeasureType = mode;
        view.measureXY = axes;
        LogRecorder recorder(&view);
        bool active = false;
        Qt::CursorShape shape = Qt::ArrowCursor;
        LiveDialogAnswerer answerer;
        // The callback runs while the dialog is open. The active flag and the cursor have to be
        // read here, because both are taken back when the measurement ends.
        answerer.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"), [&](QWidget*) {
            active = view.mouseMeasureActive;
            shape = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            for (const QString& click : clicks.split(u' ')) {
                const QStringList parts = click.split(u':');
                const QString& column = parts.at(1);
                // "half" and "right" are worked out from the plot's width when the row runs, as
                // the data slot has no graph to ask. Other columns are plain numbers and may be
                // negative.
                const int k = column == QLatin1String("half")    ? view.plotWidth / 2
                              : column == QLatin1String("right") ? view.plotWidth + 10
                                                                 : column.toInt();
                clickAt(view, graph.at(parts.at(0).toInt(), k, parts.at(2).toInt()));
            }
        });
        view.measureMouseClicks();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(active);
        QCOMPARE(shape, Qt::CrossCursor);
        // Both flags have to be down again after the dialog, otherwise later mouse moves would
        // still count as measuring.
        QVERIFY(!view.mouseMeasureActive);
        QVERIFY(!view.amplitudeMeasure);

        const char* titles[] = {"Measure Mouse Click Position", "Measure Distance Between Two Clicks",
                                "Measure Amplitude at Mouse Click", "Measure Amplitude Difference Between Two Clicks"};
        // Modes count from 1 and the titles from 0. value(0) gives an empty string for an empty
        // log, so a missing first line shows as a failed comparison.
        QCOMPARE(recorder.lines.value(0), QStringLiteral("file ") + graph.host->caption() + u'|'
                                              + QLatin1String(titles[mode - 1]));
        // The first line, with file and title, and the closing line are cut off; they have their
        // own comparisons.
        QCOMPARE(recorder.lines.mid(1, recorder.lines.size() - 2), log);
        QCOMPARE(recorder.lines.last(), QStringLiteral("finished"));
    }

    // The live value, with 3 digits, and the axis choice hiding the other value.
    void liveDialog_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("axes");
        QTest::addColumn<bool>("firstClick");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");

        // The mouse rests at column 250 and row 124, which is 1 ms and 5 pA. A first click, where
        // the row has one, is at 0.4 ms and 10 pA.
        QTest::newRow("position") << 1 << 3 << false << "1" << "5";
        QTest::newRow("distance before the first click") << 2 << 3 << false << "0" << "0";
        QTest::newRow("distance after it") << 2 << 3 << true << "0.6" << "-5";
        // Of the values 10, 20 and 30 pA at 1 ms the dialog shows the highest. Y only is chosen,
        // yet the hidden X label is still expected to hold its text.
        QTest::newRow("amplitude: the highest displayed episode") << 3 << 2 << false << "1" << "30";
        QTest::newRow("amplitude difference before the first click") << 4 << 1 << false << "0" << "0";
        // The highest episode runs from 12 pA at 0.4 ms to 30 pA at 1 ms, which gives 18.
        QTest::newRow("amplitude difference after it") << 4 << 3 << true << "0.6" << "18";
        QTest::newRow("amplitude, 3 digits on a log axis") << 3 << 3 << false << "0.316" << "9.49";
    }

    void liveDialog()
    {
        QFETCH(int, mode);
        QFETCH(int, axes);
        QFETCH(bool, firstClick);
        QFETCH(QString, x);
        QFETCH(QString, y);

        MouseGraph graph;
        GraphView& view = *graph.view;
        // The expected text picks out the log row. That row needs another axis and the plot's
        // middle column, where x is 0.316.
        const bool log = x == QLatin1String("0.316");
        if (log)
            graph.setXRange(0.1, 1.0, true);
        view.mouseMeasureType = mode;
        view.measureXY = axes;
        QString shownX;
        QString shownY;
        QString units;
        bool xVisible = false;
        bool yVisible = false;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"), [&](QWidget* dialog) {
            if (firstClick)
                clickAt(view, graph.at(0, 100, 74));
            moveMouse(view, graph.at(0, log ? view.plotWidth / 2 : 250, 124));
            shownX = labelText(dialog, "XPosition");
            shownY = labelText(dialog, "YPosition");
            units = labelText(dialog, "YUnitsLabel");
            // A label counts as visible only while its window is shown, so this has to be read
            // before the dialog closes.
            xVisible = dialog->findChild<QLabel*>(QStringLiteral("XPosition"))->isVisible();
            yVisible = dialog->findChild<QLabel*>(QStringLiteral("YPosition"))->isVisible();
        });
        view.measureMouseClicks();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shownX, x);
        QCOMPARE(shownY, y);
        QCOMPARE(units, QStringLiteral("pA"));
        QCOMPARE(xVisible, axes != 2);
        QCOMPARE(yVisible, axes != 1);
    }

    // The dialog opens at the shared place, or beside the view's plot when never placed, and
    // leaves its place there.
    void dialogPlacement_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("stored") << QPoint(150, 130);
        // The point 0, 0 stands for a dialog that has no stored place yet.
        QTest::newRow("never placed") << QPoint(0, 0);
    }

    void dialogPlacement()
    {
        QFETCH(QPoint, stored);
        MouseGraph graph;
        GraphView& view = *graph.view;
        graphPreferences().rangeDialogLocationX = stored.x();
        // This guards the test itself: without an offset between window and view, a place worked
        // out from the wrong one of the two would go unnoticed.
        graphPreferences().rangeDialogLocationY = stored.y();
        // The group tags stand between the window's edge and the view.
        QVERIFY(view.mapToGlobal(QPoint(0, 0)).x() > view.parentWidget()->mapToGlobal(QPoint(0, 0)).x());
        const QPoint expected = stored.isNull() ? view.mapToGlobal(QPoint(view.plotLeft, 0)) : stored;
        QPoint opened;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"),
                        [&](QWidget* dialog) { opened = dialog->pos(); });
        view.measureMouseClicks();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(opened, expected);
        QCOMPARE(QPoint(graphPreferences().rangeDialogLocationX, graphPreferences().rangeDialogLocationY), expected);
    }

    // Red feedback follows the mouse and goes with "Done"; black marks stay until a full paint.
    void feedbackAndMarks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("feedbackLines");  // while the mouse moves after the first click
        QTest::addColumn<int>("markLines");      // after the measuring click

        // A cross is two lines. A position click leaves one cross and has no feedback while the
        // mouse moves.
        QTest::newRow("position") << 1 << 0 << 2;
        QTest::newRow("distance") << 2 << 2 << 6;
        QTest::newRow("amplitude: a cross per displayed episode") << 3 << 6 << 6;
        // The feedback is a cross on each of three traces plus two more lines. The measuring click
        // then leaves six lines for each episode, 18 in all.
        QTest::newRow("amplitude difference") << 4 << 6 + 2 << 3 * 6;
    }

    void feedbackAndMarks()
    {
        QFETCH(int, mode);
        QFETCH(int, feedbackLines);
        QFETCH(int, markLines);

        MouseGraph graph;
        GraphView& view = *graph.view;
        view.mouseMeasureType = mode;
        view.measureXY = 3;
        const bool twoClicks = mode == 2 || mode == 4;
        // Counts lines over all overlay items, so the result does not depend on how they are
        // grouped.
        auto overlayLines = [&] {
            int n = 0;
            for (const OverlayItem& item : std::as_const(view.overlayItems))
                n += int(item.lines.size());
            return n;
        };
        int beforeAnyMove = -1;
        int following = -1;
        int followingElsewhere = -1;
        QList<QLine> amplitudeCrosses;
        int marks = -1;
        int marksAfterFullPaint = -1;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"), [&](QWidget*) {
            beforeAnyMove = overlayLines();
            if (twoClicks)
                clickAt(view, graph.at(0, 100, 74));
            // Two moves to different places have to give the same count. Feedback that piled up
            // instead of being replaced would show more lines the second time.
            moveMouse(view, graph.at(0, 200, 100));
            following = overlayLines();
            moveMouse(view, graph.at(0, 250, 124));
            followingElsewhere = overlayLines();
            if (!view.amplitudeFeedback.items.isEmpty())
                amplitudeCrosses = view.amplitudeFeedback.items.first().lines;
            // The first click of a pair may have left marks already, so counting starts with those
            // added from here on.
            const qsizetype before = view.transientMarks.size();
            clickAt(view, graph.at(0, 250, 124));
            // The feedback moves on; the marks stay.
            moveMouse(view, graph.at(0, 300, 40));
            marks = 0;
            for (qsizetype i = before; i < view.transientMarks.size(); ++i) {
                marks += int(view.transientMarks.at(i).lines.size());
                // A failed comparison in here leaves the callback, not the test; the counts not
                // reached keep their start values and fail below.
                QCOMPARE(view.transientMarks.at(i).pen.color(), QColor(Qt::black));
            }
            view.repaint();
            marksAfterFullPaint = int(view.transientMarks.size());
        });
        view.measureMouseClicks();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(beforeAnyMove, 0);
        QCOMPARE(following, feedbackLines);
        QCOMPARE(followingElsewhere, feedbackLines);
        if (mode >= 3) {
            // Crosses on the traces at x = 1: 10, 20 and 30 pA.
            QCOMPARE(amplitudeCrosses.size(), 6);
            const GroupView* panel = graph.panel(0);
            int px = 0;
            int py = 0;
            panel->convertToScreenCoordinate(1.0, 20.0, px, py);
            // Two lines an episode put the second episode's horizontal stroke at index 2. It
            // reaches 5 pixels to either side of the trace at 1 ms and 20 pA. The conversion
            // counts from the panel and the overlay from the view, hence the panel's left and top.
            QCOMPARE(amplitudeCrosses.at(2), QLine(panel->left() + px - 5, panel->top() + py,
                                                   panel->left() + px + 5, panel->top() + py));
        }
        QCOMPARE(marks, markLines);
        QCOMPARE(marksAfterFullPaint, 0);
        QVERIFY(view.overlayItems.isEmpty());
    }

    void screenToXAxisValue_data()
    {
        QTest::addColumn<int>("plotWidth");
        QTest::addColumn<int>("column");  // from plotLeft
        QTest::addColumn<double>("x");

        QTest::newRow("inside") << 500 << 125 << 0.25;
        // Column -40 is held at -1, and one pixel of 500 on an axis from 0 to 1 is 0.002.
        QTest::newRow("left: one pixel before the start") << 500 << -40 << -0.002;
        QTest::newRow("right: the end") << 500 << 900 << 1.0;
        // Without a width there is no scale to divide by, so the start of the axis is expected.
        QTest::newRow("no plot: the start") << 0 << 125 << 0.0;
        QTest::newRow("negative width: the start") << -20 << 125 << 0.0;
    }

    void screenToXAxisValue()
    {
        QFETCH(int, plotWidth);
        QFETCH(int, column);
        QFETCH(double, x);

        MouseGraph graph;
        GraphView& view = *graph.view;
        graph.setXRange(0.0, 1.0, false);
        // Set after setXRange, whose redraw and repaint are then over, so the conversion works
        // with exactly this width.
        view.plotWidth = plotWidth;
        // Not a number fails the check below, so a conversion that leaves its result untouched
        // cannot pass.
        double value = qQNaN();
        view.screenToXAxisValue(view.plotLeft + column, value);
        QVERIFY2(std::fabs(value - x) < 1e-12, qPrintable(QString::number(value)));
    }

    // ---- The commands ----

    void menuAlwaysAsks()
    {
        MouseGraph graph;
        GraphView& view = *graph.view;
        // Bypass on and a start from the toolbar are the pair for which mouseMeasure skips the
        // options. mouseMeasureNoBypass has to show them all the same.
        graphPreferences().bypassMouseMeasureDialog = true;
        graph.host->setFromToolbar(true);
        view.mouseMeasureType = 1;
        view.measureXY = 3;
        LogRecorder recorder(&view);
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("MouseMeasure"));
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("position"))->isChecked());
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("both"))->isChecked());
            QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("bypass"))->isChecked());
            // The form is changed in all three parts, so the comparisons below can tell taken
            // values from old ones: mode 1 to 4, axes 3 to 2, bypass on to off.
            dialog->findChild<QRadioButton*>(QStringLiteral("amplitudeDifference"))->setChecked(true);
            dialog->findChild<QRadioButton*>(QStringLiteral("Y_only"))->setChecked(true);
            dialog->findChild<QCheckBox*>(QStringLiteral("bypass"))->setChecked(false);
        });
        LiveDialogAnswerer mouse;
        mouse.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"));
        view.mouseMeasureNoBypass();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(mouse.allAnswered(), qPrintable(mouse.failure()));
        QCOMPARE(view.mouseMeasureType, 4);
        QCOMPARE(view.measureXY, 2);
        QCOMPARE(graphPreferences().mouseMeasureType, 4);
        QCOMPARE(graphPreferences().measureXY, 2);
        QVERIFY(!graphPreferences().bypassMouseMeasureDialog);
        // No clicks were made, so the log holds just the first line and the closing one.
        QCOMPARE(recorder.lines.size(), 2);
        QVERIFY(recorder.lines.first().endsWith(QLatin1String("|Measure Amplitude Difference Between Two Clicks")));
    }

    void toolbar_data()
    {
        QTest::addColumn<bool>("bypass");
        QTest::addColumn<bool>("fromToolbar");
        QTest::addColumn<bool>("asked");

        // The options are skipped only when both hold: the bypass is on and the command comes from
        // the toolbar.
        QTest::newRow("toolbar with the bypass on") << true << true << false;
        QTest::newRow("toolbar with the bypass off") << false << true << true;
        QTest::newRow("menu with the bypass on") << true << false << true;
    }

    void toolbar()
    {
        QFETCH(bool, bypass);
        QFETCH(bool, fromToolbar);
        QFETCH(bool, asked);

        MouseGraph graph;
        GraphView& view = *graph.view;
        graphPreferences().bypassMouseMeasureDialog = bypass;
        graph.host->setFromToolbar(fromToolbar);
        ModalAnswerer options(asked ? 5000 : 300);
        options.clickButton(QStringLiteral("OK"));
        LiveDialogAnswerer mouse;
        mouse.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"));
        view.mouseMeasure();
        // Where no options dialog is due, the answerer has a short limit and is waited for here,
        // so its count is final when it is compared.
        if (!asked)
            options.waitUntilDone(500);
        QVERIFY2(mouse.allAnswered(), qPrintable(mouse.failure()));
        QCOMPARE(options.answeredCount(), asked ? 1 : 0);
    }

    void cancelledOptionsMeasureNothing()
    {
        MouseGraph graph;
        GraphView& view = *graph.view;
        LogRecorder recorder(&view);
        ModalAnswerer options;
        options.clickButton(QStringLiteral("Cancel"), [](QWidget* dialog) {
            // A changed choice is needed here; with an untouched form the comparisons with mode 1
            // would prove nothing.
            dialog->findChild<QRadioButton*>(QStringLiteral("amplitude"))->setChecked(true);
        });
        view.mouseMeasure();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY(recorder.lines.isEmpty());
        QCOMPARE(view.mouseMeasureType, 1);
        QCOMPARE(graphPreferences().mouseMeasureType, 1);
    }

    // A picture for looking at: amplitude mode, the live dialog and crosses on three episodes.
    void screenshot()
    {
        MouseGraph graph;
        GraphView& view = *graph.view;
        view.mouseMeasureType = 3;
        view.measureXY = 3;
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        bool saved = false;
        LiveDialogAnswerer answerer;
        GroupView* panel = graph.panel(0);
        // At 0.8 ms the traces stand at 8, 16 and 24 pA. The fixture's range would cut off the
        // highest cross; 35 pA leaves room for it.
        panel->yDisplayMax = 35.0;
        panel->yAxisDisplayRangeChanged();
        view.fullRedraw();
        view.repaint();
        answerer.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"), [&](QWidget* dialog) {
            // A click at 0.4 ms, then the mouse at 0.8 ms.
            clickAt(view, graph.at(0, 100, 60));
            moveMouse(view, graph.at(0, 200, 60));
            // The view as composed, with its marks and feedback; a grab would paint it afresh.
            QImage picture = view.composedPicture();
            QPainter painter(&picture);
            const QImage box = dialog->grab().toImage();
            painter.drawImage(picture.width() - box.width() - 10, picture.height() - box.height() - 10, box);
            // The painter has to let go of the picture before it is saved.
            painter.end();
            saved = picture.save(folder.filePath(QStringLiteral("mouse-amplitude.png")));
        });
        view.measureMouseClicks();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(saved);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(MouseMeasurementTest)
#include "tst_mousemeasurement.moc"
