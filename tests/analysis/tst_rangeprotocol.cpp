// The range protocol: the range dialog in step with the two cursors, the accepted range
// tidied, snapped and remembered, the cursor drags, and the cursor-measure commands.

#include "MeasurementFixture.h"

#include "analysis/RangeDialog.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Equal steps of 0.1 over 0 to 0.7, which gives the snapping a grid. The second list covers the
// same span with steps between 0.05 and 0.25, so it has no common interval.
const QList<double> kRegular{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
const QList<double> kIrregular{0, 0.1, 0.25, 0.3, 0.45, 0.7};

// The nesting is group, trace, point, with one trace in each group. The values stay within -2 to 2
// and the term with g shifts the pattern from group to group: group 0 begins -2, 0, 2, -1, 1 and
// group 1 begins at 1.
QList<QList<QList<double>>> groupsOf(int groups, int n)
{
    QList<QList<QList<double>>> content;
    for (int g = 0; g < groups; ++g) {
        QList<double> y;
        for (int i = 0; i < n; ++i)
            y.append(double((i * 7 + g * 3) % 5) - 2.0);
        content.append({y});
    }
    return content;
}

QString fieldText(QWidget* dialog, const char* name)
{
    auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    // The marker tells a missing field from one that is merely empty.
    return field ? field->text() : QStringLiteral("<none>");
}

// Calls the view's handlers directly instead of posting the event: a press goes to
// resetCursorMeasureRange(), any other type to updateCursorMeasureRange(). No release is ever sent
// on its own, so tests that drag have to clear the dragging flags themselves.
void sendMouse(GraphView& view, QEvent::Type type, int x, int y)
{
    QMouseEvent event(type, QPointF(x, y), view.mapToGlobal(QPointF(x, y)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        view.resetCursorMeasureRange(&event);
    else
        view.updateCursorMeasureRange(&event);
}

// The command's memory in one place, as getCursorMeasureRange passes it.
struct RangeMemory {
    // There are two levels of memory: the view's own range and the range shared by the
    // application, which also keeps its position as fractions of the visible X range. A view range
    // of 0 to 0 counts as no range. The fractions 0.4 and 0.6 place the cursors when neither range
    // can be used.
    double appMin = 0, appMax = 0, appMinFraction = 0.4, appMaxFraction = 0.6;
    double viewMin = 0, viewMax = 0;
    bool appAllGroups = false, viewAllGroups = false;

    // True after OK, with the members updated; false after Cancel, with the members as they were.
    bool run(GraphView& view, bool offerAllGroups = true)
    {
        return view.getRange(QStringLiteral("Select Measurement Region"), appMin, appMax, appMinFraction,
                             appMaxFraction, viewMin, viewMax, appAllGroups, viewAllGroups, offerAllGroups);
    }
};

} // namespace

// getRange() does not return until its dialog has closed, so each test sets up a
// LiveDialogAnswerer first. The answerer's callback runs while the dialog is open, and whatever
// has to be known about that moment is copied into locals there and checked after the return.
// Tests of the cursor drawing and of the drag tie need no dialog and raise cursorMeasureActive by
// hand.
class RangeProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Qt Test calls this before each row of each test, so a dialog position or a bypass setting
    // written by one row does not reach the next.
    void init() { graphPreferences() = GraphPreferences(); }
    // Runs after each row as well: a command must not leave an override cursor behind, whichever
    // way it ended.
    void cleanup() { QVERIFY(!QApplication::overrideCursor()); }

    void startRange_data()
    {
        QTest::addColumn<double>("viewMin");
        QTest::addColumn<double>("viewMax");
        QTest::addColumn<double>("appMin");
        QTest::addColumn<double>("appMax");
        QTest::addColumn<double>("expectedMin");  // fractions of the visible X range
        QTest::addColumn<double>("expectedMax");

        // 5 to 6 lies far outside the data, which end at 0.7, so the fractions place the cursors
        // instead.
        QTest::newRow("no own range, remembered range off screen") << 0.0 << 0.0 << 5.0 << 6.0 << 0.4 << 0.6;
        // The view has no range of its own, so the application's 0.1 to 0.3 is taken. The minus
        // signs mark data values.
        QTest::newRow("no own range, remembered range used") << 0.0 << 0.0 << 0.1 << 0.3 << -0.1 << -0.3;
        // The range is 0.0001 wide, while 0.2 % of a range of 0.7 is 0.0014.
        QTest::newRow("own range narrower than 0.2 %") << 0.3 << 0.3001 << 0.0 << 0.0 << 0.4 << 0.6;
        // The view's own range wins, although the application's range is usable too.
        QTest::newRow("own range kept") << 0.2 << 0.5 << 0.1 << 0.3 << -0.2 << -0.5;
    }

    // Negative expectations are data values rather than fractions.
    void startRange()
    {
        QFETCH(double, viewMin);
        QFETCH(double, viewMax);
        QFETCH(double, appMin);
        QFETCH(double, appMax);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);

        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        const double left = view.xDisplayMin;
        const double width = view.xDisplayMax - view.xDisplayMin;
        // The sign picks the meaning: 0.4 becomes left + 0.4 · width, while -0.2 becomes the data
        // value 0.2. Zero counts as a fraction.
        const double wantMin = expectedMin >= 0 ? left + width * expectedMin : -expectedMin;
        const double wantMax = expectedMax >= 0 ? left + width * expectedMax : -expectedMax;

        RangeMemory memory;
        memory.viewMin = viewMin;
        memory.viewMax = viewMax;
        memory.appMin = appMin;
        memory.appMax = appMax;
        // Recognisable values, so a dialog that stored its position on Cancel would be noticed
        // below.
        graphPreferences().rangeDialogLocationX = 123;
        graphPreferences().rangeDialogLocationY = 45;
        // No row expects a cursor at -1, so the comparisons fail if the callback never ran.
        double cursorMin = -1;
        double cursorMax = -1;
        bool active = false;
        bool flagRaised = false;
        LiveDialogAnswerer answerer;
        // The cursors and both flags are copied while the dialog is open; once run() has returned,
        // the flags are already down again.
        answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"), [&](QWidget*) {
            cursorMin = view.rangeCursorMin;
            cursorMax = view.rangeCursorMax;
            active = view.cursorMeasureActive;
            flagRaised = wmApp()->dialogShowing;
        });
        QVERIFY(!memory.run(view));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(active);
        QVERIFY(flagRaised);
        QVERIFY(!view.cursorMeasureActive);
        QVERIFY(!wmApp()->dialogShowing);
        QVERIFY(std::fabs(cursorMin - wantMin) < 1e-4 * width);
        QVERIFY(std::fabs(cursorMax - wantMax) < 1e-4 * width);
        // Cancel keeps the command's memory and the dialog's place.
        QCOMPARE(memory.appMin, appMin);
        QCOMPARE(memory.appMax, appMax);
        QCOMPARE(memory.appMinFraction, 0.4);
        QCOMPARE(graphPreferences().rangeDialogLocationX, 123);
        QCOMPARE(graphPreferences().rangeDialogLocationY, 45);
        // The cursor lines have to leave the overlay on Cancel too.
        QVERIFY(view.overlayItems.isEmpty());
    }

    void acceptedRange_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("minFraction");  // of a visible range 0 ... 0.7
        QTest::addColumn<double>("maxFraction");

        // 0.14 and 0.35 of a display 0.7 wide are the fractions 0.2 and 0.5.
        QTest::newRow("in order") << kRegular << "0.14" << "0.35" << 0.14 << 0.35 << 0.2 << 0.5;
        QTest::newRow("From above To is swapped") << kRegular << "0.35" << "0.14" << 0.14 << 0.35 << 0.2 << 0.5;
        // 0.2004 is 0.0004 from the grid point 0.2, which is 0.4 % of the interval of 0.1, so it
        // becomes 0.2; 0.4996 becomes 0.5 in the same way. The next row is 0.0006 away and stays
        // as typed, so the limit lies between 0.4 % and 0.6 %.
        QTest::newRow("0.4 % of an interval snaps")
            << kRegular << "0.2004" << "0.4996" << 0.2 << 0.5 << 0.2 / 0.7 << 0.5 / 0.7;
        QTest::newRow("0.6 % of an interval does not")
            << kRegular << "0.2006" << "0.4994" << 0.2006 << 0.4994 << 0.2006 / 0.7 << 0.4994 / 0.7;
        // The same text as in the snapping row, so only the X column makes the difference.
        QTest::newRow("unequal intervals never snap")
            << kIrregular << "0.2004" << "0.4996" << 0.2004 << 0.4996 << 0.2004 / 0.7 << 0.4996 / 0.7;
        // A single point has no distance to a neighbour, so there is no grid and the typed values
        // must come through unchanged.
        QTest::newRow("one-point X columns: an interval of 0 never snaps")
            << QList<double>{0.3} << "0.2004" << "0.4996" << 0.2004 << 0.4996 << 0.2004 / 0.7 << 0.4996 / 0.7;
        // The range itself is kept as typed; only the fractions are limited. Unclamped they would
        // be -0.5 and 2.
        QTest::newRow("partly outside: fractions clamped") << kRegular << "-0.35" << "1.4" << -0.35 << 1.4 << 0.0
                                                           << 1.0;
        // Only the start is raised to 0 and only the end lowered to 1.
        QTest::newRow("wholly after: only the end lowered") << kRegular << "1.4" << "2.1" << 1.4 << 2.1 << 2.0
                                                            << 1.0;
        // The mirror case: the fractions are -2 and -1, the start is raised to 0 and the end stays
        // at -1.
        QTest::newRow("wholly before: only the start raised")
            << kRegular << "-1.4" << "-0.7" << -1.4 << -0.7 << 0.0 << -1.0;
        QTest::newRow("text that is not a number reads as 0") << kRegular << "abc" << "0.35" << 0.0 << 0.35 << 0.0
                                                              << 0.5;
        QTest::newRow("nan is not a number") << kRegular << "nan" << "0.35" << 0.0 << 0.35 << 0.0 << 0.5;
    }

    void acceptedRange()
    {
        QFETCH(QList<double>, x);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, minFraction);
        QFETCH(double, maxFraction);

        // Two groups, because the callback ticks the all-groups box, which is not shown for a
        // single group.
        MeasuredGraph graph(x, groupsOf(2, int(x.size())));
        GraphView& view = *graph.view;
        if (x.size() == 1)
            QCOMPARE(graph.document->sampleInterval, 0.0);
        // The expected fractions are worked out for exactly 0 to 0.7, so the display is set rather
        // than left to the graph. As the members are written directly, xAxisDisplayRangeChanged()
        // has to follow.
        view.xDisplayMin = 0;
        view.xDisplayMax = 0.7;
        view.xAxisDisplayRangeChanged();
        RangeMemory memory;
        QPoint moved;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("rangeDialog"),
                        {{QStringLiteral("fromLineEdit"), from}, {QStringLiteral("toLineEdit"), to}},
                        QStringLiteral("ok"), [&](QWidget* dialog) {
                            // Ticked and moved before OK is pressed, so both have to be carried
                            // over by the acceptance. The position is read back after the move
                            // because the window system need not put the dialog exactly where it
                            // was asked to.
                            dialog->findChild<QCheckBox*>(QStringLiteral("allGroupsCheckBox"))->setChecked(true);
                            dialog->move(210, 160);
                            moved = dialog->pos();
                        });
        QVERIFY(memory.run(view));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // qFuzzyCompare() works with a relative tolerance, which is of no use next to 0, and some
        // rows expect 0. Adding 1 to both sides moves the comparison away from it.
        QVERIFY2(qFuzzyCompare(1 + memory.viewMin, 1 + min), qPrintable(QString::number(memory.viewMin, 'g', 17)));
        QVERIFY2(qFuzzyCompare(1 + memory.viewMax, 1 + max), qPrintable(QString::number(memory.viewMax, 'g', 17)));
        // Both levels of memory receive the same tidied range, after swapping and snapping, not
        // the text as typed.
        QCOMPARE(memory.appMin, memory.viewMin);
        QCOMPARE(memory.appMax, memory.viewMax);
        QVERIFY(qFuzzyCompare(1 + memory.appMinFraction, 1 + minFraction));
        QVERIFY(qFuzzyCompare(1 + memory.appMaxFraction, 1 + maxFraction));
        QVERIFY(memory.viewAllGroups);
        QVERIFY(memory.appAllGroups);
        QCOMPARE(QPoint(graphPreferences().rangeDialogLocationX, graphPreferences().rangeDialogLocationY), moved);
    }

    void zeroWidthDisplayStoresWholeFractions()
    {
        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        // The fractions are distances divided by the display width, and with a width of 0 that
        // would be 0/0. The whole range, 0 to 1, is stored instead.
        view.xDisplayMin = 0.3;
        view.xDisplayMax = 0.3;
        RangeMemory memory;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("rangeDialog"),
                        {{QStringLiteral("fromLineEdit"), QStringLiteral("0.3")},
                         {QStringLiteral("toLineEdit"), QStringLiteral("0.3")}},
                        QStringLiteral("ok"));
        QVERIFY(memory.run(view));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(memory.appMinFraction, 0.0);
        QCOMPARE(memory.appMaxFraction, 1.0);
    }

    // 0 ... 0.5 s shown in ms: the fields carry 5 significant digits.
    void valuesComeBackAsShown()
    {
        // The X values are unequally spaced, which rules out snapping, so only the rounding of the
        // fields can change the range.
        MeasuredGraph graph({0, 0.1, 0.25, 0.3, 0.45, 0.5}, groupsOf(1, 6), QStringLiteral("s"));
        GraphView& view = *graph.view;
        view.xAxisUnits = unitsOf(QStringLiteral("s"));
        view.xDisplayMin = 0;
        view.xDisplayMax = 0.5;
        view.xAxisDisplayRangeChanged();
        // The fields show data values times this factor and the accepted text is divided by it
        // again: 0.3 s stands as 300 ms.
        QCOMPARE(view.xDisplayScale, 1000.0);
        RangeMemory memory;
        memory.viewMin = 0.1234567;
        memory.viewMax = 0.3;
        QString shown;
        QString units;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("ok"), [&](QWidget* dialog) {
            shown = fieldText(dialog, "fromLineEdit");
            units = dialog->findChild<QLabel*>(QStringLiteral("unitsLabel"))->text();
        });
        QVERIFY(memory.run(view));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shown, QStringLiteral("123.46"));
        QCOMPARE(units, QStringLiteral("ms"));
        // 0.1234567 s is 123.4567 ms, shown as 123.46, and OK reads that text back as 0.12346.
        // Accepting the dialog without an edit therefore still rounds the stored range.
        QCOMPARE(memory.viewMin, 0.12346);
    }

    void allGroupsBox_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("shown");
        QTest::newRow("two groups, offered") << 2 << true << true;
        QTest::newRow("one group panel") << 1 << true << false;
        // The short form is the call that leaves out the all-groups arguments, so the box is
        // hidden even with two groups.
        QTest::newRow("short form") << 2 << false << false;
    }

    void allGroupsBox()
    {
        QFETCH(int, groups);
        QFETCH(bool, offered);
        QFETCH(bool, shown);
        MeasuredGraph graph(kRegular, groupsOf(groups, 8));
        RangeMemory memory;
        // Starts as the opposite of what is expected, so the test fails if the callback never
        // runs.
        bool visible = !shown;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"), [&](QWidget* dialog) {
            visible = dialog->findChild<QCheckBox*>(QStringLiteral("allGroupsCheckBox"))->isVisible();
        });
        if (offered) {
            memory.run(*graph.view, true);
        } else {
            // In the order RangeMemory::run() passes them: the application's range, its two
            // fractions, then the view's range. The call ends there, without the three all-groups
            // arguments.
            double a = 0, b = 0, c = 0.4, d = 0.6, e = 0, f = 0;
            graph.view->getRange(QStringLiteral("Linear Fit"), a, b, c, d, e, f);
        }
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(visible, shown);
    }

    void cursorGeometry_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("thinLines");
        QTest::addColumn<int>("barLines");
        QTest::newRow("apart: 4-pixel bars") << 0.2 << 0.5 << 2 << 2;
        // The counts hold only while the two values fall 1 to 5 pixels apart on the plot. 0.0035
        // is half a percent of the data range, so a much wider test window would move this row to
        // the bars.
        QTest::newRow("closer than 6 pixels: thin double lines") << 0.3 << 0.3035 << 6 << 0;
        QTest::newRow("same X: one line") << 0.3 << 0.3 << 1 << 0;
    }

    void cursorGeometry()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, thinLines);
        QFETCH(int, barLines);
        MeasuredGraph graph(kRegular, groupsOf(2, 8));
        GraphView& view = *graph.view;
        view.rangeCursorMin = min;
        view.rangeCursorMax = max;
        // There is no dialog in this test, so the state it would set up is set by hand: both
        // cursors and the active flag.
        view.cursorMeasureActive = true;
        view.drawCursorMeasureRange();
        const int x1 = graph.pixelOf(min);
        const int x2 = graph.pixelOf(max);
        const int top = 8;
        const int bottom = view.height() - 22;
        // The expected lines are built from pixel positions, with the cursors running from 8
        // pixels below the top of the view to 22 above its bottom. Cursors on the same pixel leave
        // just this one line.
        QList<QLine> thin{QLine(x1, top, x1, bottom)};
        QList<QLine> bars;
        if (x2 != x1) {
            thin.append(QLine(x2, top, x2, bottom));
            // With x1 = 100 and x2 = 130 the bars run from 101 to 126, one at the top and one 3
            // pixels above the bottom end. With x2 = 103 there is no room for them, and pairs of
            // thin lines from 101 to 102 join the cursors at both ends.
            if (x2 - x1 > 5)
                bars = {QLine(x1 + 1, top, x2 - 4, top), QLine(x1 + 1, bottom - 3, x2 - 4, bottom - 3)};
            else
                for (int y : {top, top + 1, bottom, bottom - 1})
                    thin.append(QLine(x1 + 1, y, x2 - 1, y));
        }
        // The thin lines always share the first item with a pen of 1 pixel. The bars need a pen of
        // 4 and so get a second item, which is absent when there are no bars.
        QCOMPARE(view.overlayItems.size(), bars.isEmpty() ? 1 : 2);
        QCOMPARE(view.overlayItems.at(0).lines, thin);
        QCOMPARE(view.overlayItems.at(0).pen.width(), 1);
        QCOMPARE(view.overlayItems.at(0).pen.color(), GraphView::overlayXorColor(Qt::red));
        if (!bars.isEmpty()) {
            QCOMPARE(view.overlayItems.at(1).lines, bars);
            QCOMPARE(view.overlayItems.at(1).pen.width(), 4);
        }
        // Checks the expectation itself: if the plot width changed, the code above would quietly
        // take another branch, and these counts from the table would show it.
        QCOMPARE(thin.size(), thinLines);
        QCOMPARE(bars.size(), barLines);
        // Drawing is a toggle: a second call with unchanged cursors takes the lines away again. An
        // unpaired call would leave them standing.
        view.drawCursorMeasureRange();
        QVERIFY(view.overlayItems.isEmpty());
        view.cursorMeasureActive = false;
    }

    void drags_data()
    {
        QTest::addColumn<QList<double>>("path");   // data X of the pointer, a press first when marked below
        QTest::addColumn<bool>("press");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");

        // The cursors start at 0.2 and 0.5 of a display 0 ... 0.7.
        QTest::newRow("a press puts both cursors at the click") << QList<double>{0.6} << true << 0.6 << 0.6;
        // 0.3 is 0.1 from the minimum and 0.2 from the maximum, so the minimum follows the
        // pointer.
        QTest::newRow("the nearer cursor moves") << QList<double>{0.3} << false << 0.3 << 0.5;
        // 0.25 takes hold of the minimum. At 0.6 the pointer is nearer to the maximum, but the
        // drag keeps the cursor it began with, which passes 0.5 and carries the maximum along.
        QTest::newRow("the minimum pushes the maximum along") << QList<double>{0.25, 0.6} << false << 0.6 << 0.6;
        // The mirror case: 0.45 takes hold of the maximum, which then pulls the minimum down to
        // 0.1.
        QTest::newRow("the maximum pushes the minimum along") << QList<double>{0.45, 0.1} << false << 0.1 << 0.1;
        // 0.6 is nearer to the maximum. The second step lies beyond the plot and the cursor stops
        // at the display's end, 0.7.
        QTest::newRow("drags are clamped to the display") << QList<double>{0.6, 2.0} << false << 0.2 << 0.7;
    }

    void drags()
    {
        QFETCH(QList<double>, path);
        QFETCH(bool, press);
        QFETCH(double, min);
        QFETCH(double, max);

        MeasuredGraph graph(kRegular, groupsOf(2, 8));
        GraphView& view = *graph.view;
        view.xDisplayMin = 0;
        view.xDisplayMax = 0.7;
        view.xAxisDisplayRangeChanged();
        view.update();
        RangeMemory memory;
        // Given as the view's own range, which getRange() prefers, so the drags start from known
        // cursors.
        memory.viewMin = 0.2;
        memory.viewMax = 0.5;
        // The spies are connected before the dialog opens but read inside the callback, straight
        // after the mouse events.
        QSignalSpy minSignals(&view, &GraphView::rangeMinChanged);
        QSignalSpy maxSignals(&view, &GraphView::rangeMaxChanged);
        QList<QLine> cursorLines;
        QString from;
        QString to;
        // Half way down the front group, so that the pointer is inside a plot and only its X
        // matters.
        const int y = view.frontGroupView->top() + view.frontGroupView->height() / 2;
        LiveDialogAnswerer answerer;
        answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("ok"), [&](QWidget* dialog) {
            for (qsizetype k = 0; k < path.size(); ++k) {
                // Pixels beyond the plot for values outside the display.
                const double x = path.at(k);
                // 2.0 is a marker rather than a position on the plot: it is sent as a pixel 2
                // short of the view's right edge.
                const int px = x > 1.0 ? view.width() - 2 : graph.pixelOf(x);
                sendMouse(view, press && k == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, px, y);
            }
            // A press moves both cursors, and each must be reported exactly once.
            if (press) {
                QCOMPARE(minSignals.size(), 1);
                QCOMPARE(maxSignals.size(), 1);
            }
            // The fields and the overlay are gone after the dialog closes. The texts serve only as
            // messages for a failing check; the lines are compared with the expected cursor below.
            from = fieldText(dialog, "fromLineEdit");
            to = fieldText(dialog, "toLineEdit");
            if (!view.overlayItems.isEmpty())
                cursorLines = view.overlayItems.first().lines.mid(0, 2);
        });
        QVERIFY(memory.run(view));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // The path ends without a release, so the view would still believe a drag is going on.
        view.draggingRangeMin = view.draggingRangeMax = false;

        // One pixel of the display is the tolerance of a mouse position.
        const double pixel = 0.7 / view.frontGroupView->plotRect.width();
        QVERIFY2(std::fabs(memory.viewMin - min) <= pixel, qPrintable(from));
        QVERIFY2(std::fabs(memory.viewMax - max) <= pixel, qPrintable(to));
        // The overlay followed the cursors and is gone now that the dialog has closed.
        QVERIFY(!cursorLines.isEmpty());
        QVERIFY(std::abs(cursorLines.first().x1() - graph.pixelOf(min)) <= 1);
        QVERIFY(view.overlayItems.isEmpty());
    }

    // Cursors standing together: a drag exactly at them takes the maximum.
    void dragTieGoesToMaximum()
    {
        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        const int px = graph.pixelOf(0.35);
        const int py = view.frontGroupView->top() + view.frontGroupView->height() / 2;
        double x = 0;
        double y = 0;
        // The pixel is turned back into a data value, since 0.35 itself need not fall exactly on a
        // pixel. The cursors then stand precisely where the pointer will be, at a distance of 0
        // from both.
        view.frontGroupView->convertFromScreenCoordinate(px, py, x, y);
        view.rangeCursorMin = view.rangeCursorMax = x;
        view.cursorMeasureActive = true;
        QSignalSpy minSignals(&view, &GraphView::rangeMinChanged);
        QSignalSpy maxSignals(&view, &GraphView::rangeMaxChanged);
        // A move without a press, because a press would reset both cursors instead of choosing
        // one.
        sendMouse(view, QEvent::MouseMove, px, py);
        view.cursorMeasureActive = false;
        QVERIFY(view.draggingRangeMax);
        QVERIFY(!view.draggingRangeMin);
        QCOMPARE(maxSignals.size(), 1);
        QCOMPARE(minSignals.size(), 0);
        // Neither a release nor a closing dialog tidies up here, so the flag and the overlay are
        // cleared by hand.
        view.draggingRangeMax = false;
        view.clearOverlay();
    }

    void viewClosedDuringTheDialog()
    {
        auto graph = std::make_unique<MeasuredGraph>(kRegular, groupsOf(1, 8));
        // A QPointer becomes null when the view is destroyed, so the test can ask afterwards
        // whether the view still exists.
        QPointer<GraphView> view = graph->view;
        graphPreferences().rangeDialogLocationX = 77;
        double appMin = 0, appMax = 0, minFraction = 0.4, maxFraction = 0.6, viewMin = 0, viewMax = 0;
        LiveDialogAnswerer answerer;
        // Deleting the host takes the view with it while getRange() is still waiting for the
        // dialog. The call then has to return without touching the view again.
        answerer.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("ok"),
                        [&](QWidget*) { delete graph->host.data(); });
        const bool accepted = view->getRange(QStringLiteral("Linear Fit"), appMin, appMax, minFraction, maxFraction,
                                             viewMin, viewMax);
        QVERIFY(!accepted);
        QVERIFY(!view);
        // The same outcome as Cancel: the caller's values and the stored dialog position are
        // untouched, and the application-wide flag is down.
        QCOMPARE(appMin, 0.0);
        QCOMPARE(minFraction, 0.4);
        QCOMPARE(graphPreferences().rangeDialogLocationX, 77);
        QVERIFY(!wmApp()->dialogShowing);
    }

    // ---- The commands ----

    void menuCommandShowsOptionsThenRange()
    {
        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        // The bypass setting and the toolbar origin together are what lets cursorMeasure() skip
        // the options, as the next test shows. Both are set here to prove that
        // cursorMeasureNoBypass() asks all the same.
        graphPreferences().bypassCursorMeasureDialog = true;
        graph.host->setFromToolbar(true);
        LogRecorder log(&view);
        // Two answerers, since the command opens two dialogs in turn: first the options, then the
        // range.
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("CursorMeasure"));
            dialog->findChild<QCheckBox*>(QStringLiteral("SD"))->setChecked(true);
        });
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("0.1")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("0.3")}},
                     QStringLiteral("ok"));
        view.cursorMeasureNoBypass();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        // OK in the options writes to the view and to the preferences, and so does the accepted
        // range below.
        QVERIFY(view.measureStdDeviation);
        QVERIFY(graphPreferences().measureStdDeviation);
        QCOMPARE(view.measureMin, 0.1);
        QCOMPARE(view.measureMax, 0.3);
        QCOMPARE(graphPreferences().measureMin, 0.1);
        QCOMPARE(log.lines.size(), 4);
        // section() from field 1 drops everything up to the first '|' and keeps the rest of the
        // line.
        QCOMPARE(log.lines.at(0).section(u'|', 1), QStringLiteral("Measure Average Amplitude , S.D. "));
    }

    void toolbarWithBypassShowsOnlyRange()
    {
        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        graphPreferences().bypassCursorMeasureDialog = true;
        graph.host->setFromToolbar(true);
        LogRecorder log(&view);
        // Would answer an options dialog, which must not come.
        ModalAnswerer options(300);
        options.pressEscape();
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("ok"));
        view.cursorMeasure();
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(options.answeredCount(), 0);
        QCOMPARE(log.lines.size(), 4);
    }

    void cancelledOptionsLeaveEverything()
    {
        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        // The view and the preferences start with different ranges, so a copy in either direction
        // would show as well as a reset.
        view.measureMin = 0.2;
        view.measureMax = 0.4;
        graphPreferences().measureMin = 0.1;
        LogRecorder log(&view);
        ModalAnswerer options;
        options.clickButton(QStringLiteral("Cancel"), [](QWidget* dialog) {
            // Boxes are ticked before Cancel, so the test proves that changes are thrown away and
            // not merely that nothing was changed.
            dialog->findChild<QCheckBox*>(QStringLiteral("area"))->setChecked(true);
            dialog->findChild<QCheckBox*>(QStringLiteral("bypass"))->setChecked(true);
        });
        view.cursorMeasure();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY(log.lines.isEmpty());
        QVERIFY(!view.measureArea);
        QVERIFY(!graphPreferences().measureArea);
        QVERIFY(!graphPreferences().bypassCursorMeasureDialog);
        QCOMPARE(view.measureMin, 0.2);
        QCOMPARE(view.measureMax, 0.4);
        QCOMPARE(graphPreferences().measureMin, 0.1);
        QVERIFY(!wmApp()->dialogShowing);
    }

    void cancelledRangeWritesNothing()
    {
        MeasuredGraph graph(kRegular, groupsOf(1, 8));
        GraphView& view = *graph.view;
        LogRecorder log(&view);
        ModalAnswerer options;
        // The options are accepted and only the range is cancelled, so the command has to stop
        // between its two dialogs.
        options.clickButton(QStringLiteral("OK"));
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"), {{QStringLiteral("fromLineEdit"), QStringLiteral("0.1")}},
                     QStringLiteral("cancel"));
        view.cursorMeasureNoBypass();
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QVERIFY(log.lines.isEmpty());
        // The typed 0.1 reaches neither the view nor the preferences; both still hold the initial
        // 0.
        QCOMPARE(view.measureMin, 0.0);
        QCOMPARE(graphPreferences().measureMin, 0.0);
    }

    // Pictures for looking at: the range dialog with the cursors, then the labels.
    void screenshots()
    {
        MeasuredGraph graph(kRegular, {{{1, 3, 2, 5, 4, 6, 3, 2}}, {{-2, -1, -3, 0, -1, -2, -4, -3}}});
        GraphView& view = *graph.view;
        view.measureStdDeviation = true;
        view.countPoints = true;
        // Two levels above the folder of the test program. mkpath(".") creates the folder itself,
        // with any parents it needs.
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Set in the callback and checked outside, because a failing QVERIFY in the lambda would
        // not end the test.
        bool saved = false;
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("0.2")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("0.5")}},
                     QStringLiteral("ok"), [&](QWidget* dialog) {
                         dialog->findChild<QCheckBox*>(QStringLiteral("allGroupsCheckBox"))->setChecked(true);
                         // The dialog is a window of its own and does not appear in a grab of the
                         // host, so it is grabbed separately and painted into the lower right
                         // corner, 10 pixels from the edges.
                         QImage picture = graph.host->grab().toImage();
                         QPainter painter(&picture);
                         const QImage box = dialog->grab().toImage();
                         painter.drawImage(picture.width() - box.width() - 10, picture.height() - box.height() - 10,
                                           box);
                         // The painter is ended before the image is saved, so that the drawing is
                         // finished by then.
                         painter.end();
                         saved = picture.save(folder.filePath(QStringLiteral("cursor-range.png")));
                     });
        // Has to come before measureBetweenCursors(), which takes no arguments and works on the
        // range accepted here.
        view.getCursorMeasureRange();
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QVERIFY(saved);
        view.measureBetweenCursors();
        QVERIFY(!view.transientMarks.isEmpty());
        // The composed view still holds the labels, which a full paint of the window drops.
        const QImage labelled = view.composedPicture();
        // The order matters: grabbing the host paints the whole window and so drops the labels.
        // The composed view is therefore fetched first and then laid over the grab at the view's
        // place within the host.
        QImage picture = graph.host->grab().toImage();
        QPainter painter(&picture);
        painter.drawImage(view.mapTo(graph.host, QPoint(0, 0)), labelled);
        painter.end();
        QVERIFY(picture.save(folder.filePath(QStringLiteral("cursor-labels.png"))));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(RangeProtocolTest)
#include "tst_rangeprotocol.moc"
