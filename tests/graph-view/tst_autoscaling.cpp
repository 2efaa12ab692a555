// Ranges chosen from the data: X padding and rounding, the X summary, Y rounding, masks,
// error bars and rasters, the zero-width and non-finite cases; the X scalings and shifts,
// the scroll commands and the default-range commands.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewEnvironment.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Doubles as sample data, as a bad factor and as a marker in the data tables: an expected interval
// of NaN is not compared, and a raster of NaN turns raster mode off.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts beeps by installing itself as the view environment for its own lifetime. The destructor
// installs nullptr, not whatever was installed before, so two of these must not overlap. Declare
// it before the graph, so that it is destroyed after the view that may call it.
struct BeepCounter : ViewEnvironment {
    int beeps = 0;
    void beep() override { ++beeps; }
    BeepCounter() { installViewEnvironment(this); }
    ~BeepCounter() override { installViewEnvironment(nullptr); }
};

// A bound view over a document built trace by trace; not shown.
struct Graph {
    // The document is a member and the host is deleted in the destructor body, so the view goes
    // first and the document it points to is still alive at that moment.
    std::unique_ptr<GraphDocument> document = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    QPointer<StandInGraphHost> host = new StandInGraphHost;
    // Borrowed from the host and initialised from it, so this member must stay below host. It is
    // not valid once the host is deleted.
    GraphView* view = host->view;

    // Must be called before the first addTrace when a test wants its own X values, because
    // addTrace takes the first X column in the document.
    XColumn* addX(const QList<double>& values)
    {
        XColumn* x = valuesXColumn(values);
        document->appendXColumn(x);
        return x;
    }
    // Appends a Y column and a trace that pairs it with the first X column; later X columns are
    // never paired with a trace here. Trace numbers start at 1 and follow the order of the calls.
    // The group number only takes effect in bind, which builds the groups from it.
    Trace* addTrace(int group, const QList<double>& values)
    {
        // Without X data a trace still needs a column to refer to, so a two-point one, 0 and 1, is
        // made once and shared by the traces that follow.
        if (document->xColumns.isEmpty())
            addX({0.0, 1.0});
        Column* y = valuesColumn(values);
        document->appendColumn(y);
        auto* trace = new Trace(int(document->traces.size()) + 1, document->xColumns.first(), y);
        trace->groupNumber = group;
        document->traces.append(trace);
        return trace;
    }
    // Call once, after all traces, X columns and error columns are in place. The order matters:
    // groups come from the trace group numbers, the view is given the document, and only then can
    // panels be made from the group list. Tests set masks, ranges and flags after this call, since
    // they are fields of the bound view and its panels.
    void bind()
    {
        document->createGroupsFromTraceGroupNumbers();
        view->initializeGraphView(host, document.get());
        view->createGroupViewsFromGroupList();
        view->adjustEpisodeCount();
    }
    // The body runs before the members are destroyed, so the view is gone before its document.
    // Through the QPointer this is a delete of null if the host has already been destroyed.
    ~Graph() { delete host; }
};

// Each value is computed from its index, not by adding the step repeatedly, so rounding errors do
// not build up. For example first 100, step 0.1 and n 10 end at 100.9.
QList<double> series(double first, double step, int n)
{
    QList<double> values;
    for (int i = 0; i < n; ++i)
        values.append(first + step * i);
    return values;
}

} // namespace

class AutoScalingTest : public QObject
{
    Q_OBJECT

private slots:
    // The upper end is widened first and the lower end by the same fraction of the range already
    // widened. For 100 to 100.9, 5 % of 0.9 gives 100.945; then 5 % of 0.945 is 0.04725, which
    // gives 99.95275. Padding both ends by 0.045 would give 99.955 and fail the row.
    void xRangeFromTheColumns_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<bool>("log");
        QTest::addColumn<double>("width"); // raster width; below 0 no raster
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");

        // The range shown before is -7 ... 7.
        QTest::newRow("10 points: 5 % each side") << series(100.0, 0.1, 10) << false << -1.0 << 99.95275 << 100.945;
        // With 21 points one step is 1/20 of the range, which is just 5 %. The upper end moves
        // from 102 to 102.1, and the lower end by a twentieth of 2.1, or 0.105. With more points
        // the step is the smaller of the two, as in defaultRanges.
        QTest::newRow("21 points: one step each side") << series(100.0, 0.1, 21) << false << -1.0 << 99.895 << 102.1;
        QTest::newRow("negative start") << series(-10.0, 1.0, 21) << false << -1.0 << -11.05 << 11.0;
        // The upper end is 200 plus 5 % of 199.5, or 209.975. Padding the lower end would take it
        // from 0.5 to below zero, so a positive start stops at 0.
        QTest::newRow("small positive start goes to 0") << QList<double>{0.5, 100.0, 200.0} << false << -1.0 << 0.0
                                                         << 209.975;
        // A range without width has nothing to take 5 % of. This row and the next two show the
        // rule instead: one end is 0 and the other lies a tenth beyond the value, while a constant
        // 0 gives -1 to 1.
        QTest::newRow("one sample above 0") << QList<double>{5.0} << false << -1.0 << 0.0 << 5.5;
        QTest::newRow("constant 0") << QList<double>{0.0, 0.0, 0.0} << false << -1.0 << -1.0 << 1.0;
        QTest::newRow("constant below 0") << QList<double>{-2.0, -2.0} << false << -1.0 << -2.2 << 0.0;
        // The width is measured from the padded lower end: 99.95275 plus 2 is 101.95275. The upper
        // end found from the data is dropped.
        QTest::newRow("raster width") << series(100.0, 0.1, 10) << false << 2.0 << 99.95275 << 101.95275;
        QTest::newRow("raster width 0 is ignored") << series(100.0, 0.1, 10) << false << 0.0 << 99.95275 << 100.945;
        // The values run from -5 to 10 in steps of 1, so the smallest positive one is 1 and the
        // low end 0.5. The high end stays at 10, without padding.
        QTest::newRow("log: low end at half the smallest positive") << series(-5.0, 1.0, 16) << true << -1.0 << 0.5
                                                                    << 10.0;
        QTest::newRow("log: nothing positive keeps the range") << QList<double>{-3.0, -1.0, 0.0} << true << -1.0
                                                               << -7.0 << 7.0;
        // Nothing readable: the stored data range 0 ... 1, padded.
        QTest::newRow("only NaN") << QList<double>{kNaN, kNaN} << false << -1.0 << -0.0525 << 1.05;
    }

    // Runs autoScale for X alone on one column. The range shown is first set to -7 to 7, so a row
    // that expects those numbers proves that nothing was written, and any other row that they were
    // replaced.
    void xRangeFromTheColumns()
    {
        QFETCH(QList<double>, x);
        QFETCH(bool, log);
        QFETCH(double, width);
        QFETCH(double, low);
        QFETCH(double, high);

        Graph graph;
        graph.addX(x);
        // One Y value for each X value, so both columns of the trace have the same length in every
        // row.
        graph.addTrace(1, QList<double>(x.size(), 1.0));
        graph.bind();
        GraphView& view = *graph.view;
        view.xDisplayMin = -7.0;
        view.xDisplayMax = 7.0;
        view.xLogAxis = log;
        // A negative width in the table means no raster at all; 0 means raster mode with a width
        // of 0, which is a separate case. The width itself is clamped to 0 so that a negative
        // number never reaches the view.
        view.fixedXWidth = width >= 0.0;
        view.xWidth = std::max(width, 0.0);
        view.autoScaleX = true;
        view.autoScale(true, false);

        // The flag is a request that autoScale uses up; it must be down again afterwards.
        QVERIFY(!view.autoScaleX);
        QVERIFY(std::isfinite(view.xDisplayMin) && std::isfinite(view.xDisplayMax));
        QVERIFY(view.xDisplayMax > view.xDisplayMin);
        QVERIFY2(std::fabs(view.xDisplayMin - low) < 1e-9, qPrintable(QString::number(view.xDisplayMin, 'g', 12)));
        QVERIFY2(std::fabs(view.xDisplayMax - high) < 1e-9, qPrintable(QString::number(view.xDisplayMax, 'g', 12)));
    }

    // Columns may differ in start and length and still count as equal, since it is the intervals
    // that are compared. An interval of 0.1004 is 0.4 % away from 0.1 and passes; 0.101 is 1 %
    // away and does not. In both rows the interval stored is that of the first column.
    void xSummaryIsRefreshed_data()
    {
        QTest::addColumn<QList<QList<double>>>("columns");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<double>("interval");

        QTest::newRow("regular") << QList<QList<double>>{series(0, 0.1, 30), series(1, 0.1, 10)} << true << true << 0.1;
        QTest::newRow("within 0.5 %") << QList<QList<double>>{series(0, 0.1, 30), series(0, 0.1004, 30)} << true
                                      << true << 0.1;
        QTest::newRow("mixed beyond 0.5 %") << QList<QList<double>>{series(0, 0.1, 30), series(0, 0.101, 30)} << true
                                            << false << 0.1;
        // Steps of 1, 2, 4 and 8. The columns are not regular, yet the equal flag is expected to
        // stay true, and NaN leaves the sample interval unchecked.
        QTest::newRow("irregular") << QList<QList<double>>{QList<double>{0, 1, 3, 7, 15}} << false << true << kNaN;
    }

    void xSummaryIsRefreshed()
    {
        QFETCH(QList<QList<double>>, columns);
        QFETCH(bool, regular);
        QFETCH(bool, equal);
        QFETCH(double, interval);

        Graph graph;
        for (const QList<double>& values : columns)
            graph.addX(values);
        graph.addTrace(1, {1.0, 2.0});
        graph.bind();
        // Each flag starts as the opposite of what is expected and the interval as 99, so a
        // summary that is not refreshed fails.
        graph.document->xColumnsRegular = !regular;
        graph.document->xIntervalsEqual = !equal;
        graph.document->sampleInterval = 99.0;
        graph.view->autoScaleX = true;
        graph.view->autoScale(true, false);
        QCOMPARE(graph.document->xColumnsRegular, regular);
        QCOMPARE(graph.document->xIntervalsEqual, equal);
        QVERIFY(std::isnan(interval) || std::fabs(graph.document->sampleInterval - interval) < 1e-9);
        QCOMPARE(graph.view->xDataMin, columns.first().first());
    }

    // Calls the axis functions directly with the automatic flags down, so the ranges come from the
    // stored data limits and not from the columns. A shown range that differs from the new one by
    // a tiny amount must be left as it is, and a clear difference must replace it.
    void rangeHardlyChangedIsKept()
    {
        Graph graph;
        graph.addTrace(1, {1.0, 2.0});
        graph.bind();
        GraphView& view = *graph.view;
        view.autoScaleX = false;
        view.xDataMin = 0.0;
        view.xDataMax = 10.0; // padded: -0.525 ... 10.5
        view.xDisplayMin = -0.525;
        // Off by 1e-5 on a range about 11 wide, which is roughly a millionth of it. QCOMPARE on
        // doubles is finer than that, so it can tell the kept value from a rewritten 10.5.
        view.xDisplayMax = 10.5 + 1e-5;
        view.xMajorTickInterval = 123.0;
        view.xAutoTicks = false;
        view.autoScaleGraphXAxis();
        QCOMPARE(view.xDisplayMax, 10.5 + 1e-5);
        QCOMPARE(view.xMajorTickInterval, 123.0);

        // Now the shown end is far from the padded 10.5, so both ends are written again.
        view.xDisplayMax = 5.0;
        view.autoScaleGraphXAxis();
        QCOMPARE(view.xDisplayMin, -0.525);
        QCOMPARE(view.xDisplayMax, 10.5);

        // The same for a panel: the stored data range 0.3 ... 9.7 gives 0 ... 10.6.
        view.autoScaleY = false;
        GroupView* panel = view.groupViews.first();
        // The data are 9.4 wide. A tenth of that on top of 9.7 gives 10.64, shown as 10.6; taken
        // off 0.3 it would pass below zero, so the bottom is 0.
        panel->yDataMin = 0.3;
        panel->yDataMax = 9.7;
        panel->yDisplayMin = 0.0;
        panel->yDisplayMax = 10.6 + 1e-5;
        view.autoScaleGroupYAxis(panel);
        QCOMPARE(panel->yDisplayMax, 10.6 + 1e-5);
        panel->yDisplayMax = 5.0;
        view.autoScaleGroupYAxis(panel);
        QCOMPARE(panel->yDisplayMax, 10.6);
    }

    // Each inner list of traces becomes one trace, all in group 1 and so in one panel. The mask
    // has one entry per trace; a trace beyond its end counts as unmasked, which is why 100 to 200
    // alone sets the range in the short-mask row and gives 90 to 210.
    void yRangeOfAGroup_data()
    {
        QTest::addColumn<QList<QList<double>>>("traces");
        QTest::addColumn<QList<bool>>("masked");
        QTest::addColumn<QList<double>>("errors"); // error column of the first trace
        QTest::addColumn<double>("raster");        // NaN: no raster mode
        QTest::addColumn<bool>("relative");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");

        const QList<bool> none;
        const QList<double> noErrors;
        QTest::newRow("constant above 0") << QList<QList<double>>{{3, 3, 3}, {3, 3}} << none << noErrors << kNaN
                                          << false << 0.0 << 3.3;
        QTest::newRow("all 0") << QList<QList<double>>{{0, 0}} << none << noErrors << kNaN << false << -1.0 << 1.0;
        QTest::newRow("constant below 0") << QList<QList<double>>{{-2, -2}} << none << noErrors << kNaN << false
                                          << -2.2 << 0.0;
        QTest::newRow("0.3 ... 9.7") << QList<QList<double>>{{0.3, 5, 9.7}} << none << noErrors << kNaN << false << 0.0
                                     << 10.6;
        QTest::newRow("masked episode left out")
            << QList<QList<double>>{{0.3, 9.7}, {100, 200}, {1, 2}} << QList<bool>{false, true, false} << noErrors
            << kNaN << false << 0.0 << 10.6;
        QTest::newRow("mask array shorter than the traces")
            << QList<QList<double>>{{0.3, 9.7}, {100, 200}} << QList<bool>{true} << noErrors << kNaN << false << 90.0
            << 210.0;
        // The errors apply in both directions: 0.3 less 0.5 is -0.2, and 9.7 plus 1 is 10.7. The
        // range is padded and rounded from these widened limits, which is why the bottom is below
        // zero here and not in the row with the same data and no errors.
        QTest::newRow("error column widens") << QList<QList<double>>{{0.3, 9.7}} << none << QList<double>{0.5, 1.0}
                                             << kNaN << false << -2.0 << 12.0;
        // Raster offsets move only the bottom. The top stays at 11 in all three raster rows, the
        // same as with an offset of 0.
        QTest::newRow("raster absolute") << QList<QList<double>>{{0, 10}} << none << noErrors << 2.0 << false << -6.0
                                         << 11.0;
        QTest::newRow("raster relative") << QList<QList<double>>{{0, 10}} << none << noErrors << 50.0 << true << -22.0
                                         << 11.0;
        QTest::newRow("raster relative 0 adds nothing") << QList<QList<double>>{{0, 10}} << none << noErrors << 0.0
                                                        << true << 0.0 << 11.0;
        // Nothing readable counts as no trace: the range of 0.
        QTest::newRow("NaN and infinity give a finite range")
            << QList<QList<double>>{{kNaN, std::numeric_limits<double>::infinity()}} << none << noErrors << kNaN
            << false << -1.0 << 1.0;
    }

    void yRangeOfAGroup()
    {
        QFETCH(QList<QList<double>>, traces);
        QFETCH(QList<bool>, masked);
        QFETCH(QList<double>, errors);
        QFETCH(double, raster);
        QFETCH(bool, relative);
        QFETCH(double, bottom);
        QFETCH(double, top);

        Graph graph;
        for (const QList<double>& values : traces)
            graph.addTrace(1, values);
        // The error values are a document column that belongs to no trace of its own. It is hung
        // on the first trace before bind.
        if (!errors.isEmpty()) {
            Column* error = valuesColumn(errors);
            graph.document->appendColumn(error);
            graph.document->traces.first()->positiveErrorColumn = error;
        }
        graph.bind();
        GraphView& view = *graph.view;
        // An empty list in the table means that the mask the view has after bind is left alone.
        if (!masked.isEmpty())
            view.episodesMasked = masked;
        GroupView* panel = view.groupViews.first();
        panel->yDisplayMin = -5.0;
        panel->yDisplayMax = 5.0;
        // Fixed X width is what puts the panel in raster mode, so it must be on for the raster
        // value to count. Its width of 0 has no part in the Y range.
        view.fixedXWidth = !std::isnan(raster);
        view.xWidth = 0.0;
        panel->raster = std::isnan(raster) ? 0.0 : raster;
        panel->rasterRelative = relative;
        view.autoScaleY = true;
        view.autoScale(false, true);

        QVERIFY(!view.autoScaleY);
        QVERIFY2(std::fabs(panel->yDisplayMin - bottom) < 1e-9, qPrintable(QString::number(panel->yDisplayMin, 'g', 12)));
        QVERIFY2(std::fabs(panel->yDisplayMax - top) < 1e-9, qPrintable(QString::number(panel->yDisplayMax, 'g', 12)));
    }

    // The two groups cover both cases of a logarithmic axis. Group 1 has 0.2 as its smallest
    // positive value, so its bottom is 0.1. Group 2 has nothing above 0 and gets the fixed range
    // 0.001 to 100, since a logarithm needs positive limits.
    void yLogarithmicBottom()
    {
        Graph graph;
        graph.addTrace(1, {-4.0, 0.0, 0.2, 8.0});
        graph.addTrace(2, {-4.0, -1.0});
        graph.bind();
        GraphView& view = *graph.view;
        view.yLogAxis = true;
        view.autoScaleY = true;
        view.autoScale(false, true);
        GroupView* some = view.getGroupViewByGroupNumber(1);
        GroupView* none = view.getGroupViewByGroupNumber(2);
        QCOMPARE(some->yDisplayMin, 0.1); // half the smallest positive value
        QCOMPARE(none->yDisplayMin, 0.001);
        QCOMPARE(none->yDisplayMax, 100.0);
    }

    void xScalingAndShifting()
    {
        Graph graph;
        graph.addTrace(1, {1.0, 2.0});
        graph.bind();
        GraphView& view = *graph.view;
        // Every call below changes these fields, so each case starts by restoring them. The flag
        // is lowered here so that the refused factors can be seen to raise it.
        auto setRange = [&view] {
            view.xDataMin = 1.0;
            view.xDataMax = 4.0;
            view.xDataMinPositive = 0.5;
            view.xDisplayMin = 2.0;
            view.xDisplayMax = 3.0;
            view.xMajorTickInterval = 123.0;
            view.xMinorTickInterval = 45.0;
            view.autoScaleX = false;
            view.document->sampleInterval = 0.25;
        };
        // The order of this list matters: entries 0 to 4 are the ranges, 5 is the sample interval,
        // 6 and 7 the tick intervals. The mid calls below pick from it by position.
        auto values = [&view] {
            return QList<double>{view.xDataMin,   view.xDataMax,         view.xDataMinPositive,
                                 view.xDisplayMin, view.xDisplayMax,     view.document->sampleInterval,
                                 view.xMajorTickInterval, view.xMinorTickInterval};
        };

        setRange();
        const QList<double> before = values();
        // Multiplying by 1 and shifting by 0 must leave everything alone, the odd tick intervals
        // 123 and 45 included.
        view.multiplyXAxisBy(1.0);
        view.offsetXAxisBy(0.0);
        QCOMPARE(values(), before);

        view.multiplyXAxisBy(1000.0);
        QCOMPARE(values().mid(0, 6), (QList<double>{1000.0, 4000.0, 500.0, 2000.0, 3000.0, 250.0}));
        QVERIFY(view.xMajorTickInterval != 123.0);

        setRange();
        // A negative factor turns the range round, so the ends change places: 1 to 4 becomes -8 to
        // -2, and 2 to 3 becomes -6 to -4. No positive value is left, which is recorded as 0. The
        // sample interval is outside the part compared.
        view.multiplyXAxisBy(-2.0);
        QCOMPARE(values().mid(0, 5), (QList<double>{-8.0, -2.0, 0.0, -6.0, -4.0}));

        // Neither factor gives a usable range. The fields stay as they were, and the automatic
        // flag is raised instead.
        for (double factor : {0.0, kNaN}) {
            setRange();
            view.multiplyXAxisBy(factor);
            QCOMPARE(values(), before);
            QVERIFY(view.autoScaleX);
        }

        setRange();
        view.offsetXAxisBy(-1.0);
        // The smallest positive value, 0.5, would become -0.5 and is recorded as 0. Both ranges
        // simply move down by 1.
        QCOMPARE(values().mid(0, 5), (QList<double>{0.0, 3.0, 0.0, 1.0, 2.0}));
    }

    // Scrolling left moves the range to higher X. The width shown is 5 and stays 5 in each row: a
    // step is 0.2, a page the whole width, and Command puts the far end on the data limit. A page
    // is not stopped at the data, so it may show 7 to 12 or -3 to 2.
    void scrolling_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("modifier"); // 0 none, 1 Shift, 2 Command
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");

        // Data 0 ... 10, shown 2 ... 7.
        QTest::newRow("left a step") << true << 0 << 2.2 << 7.2;
        QTest::newRow("left a page") << true << 1 << 7.0 << 12.0;
        QTest::newRow("left to the end") << true << 2 << 5.0 << 10.0;
        QTest::newRow("right a step") << false << 0 << 1.8 << 6.8;
        QTest::newRow("right a page") << false << 1 << -3.0 << 2.0;
        QTest::newRow("right to the start") << false << 2 << 0.0 << 5.0;
    }

    void scrolling()
    {
        QFETCH(bool, left);
        QFETCH(int, modifier);
        QFETCH(double, low);
        QFETCH(double, high);

        Graph graph;
        graph.addTrace(1, {1.0, 2.0});
        graph.bind();
        GraphView& view = *graph.view;
        view.autoScaleX = view.autoScaleY = false;
        view.xDataMin = 0.0;
        view.xDataMax = 10.0;
        view.xDisplayMin = 2.0;
        view.xDisplayMax = 7.0;
        // The modifiers are read from the view's own fields, so no key events are needed.
        view.shiftDown = modifier == 1;
        view.commandDown = modifier == 2;
        left ? view.scrollLeft() : view.scrollRight();
        QVERIFY(std::fabs(view.xDisplayMin - low) < 1e-12);
        QVERIFY(std::fabs(view.xDisplayMax - high) < 1e-12);
    }

    // The beep count is cumulative. It is 2 after both X scrolls and 3 only after scrollDown on a
    // logarithmic Y axis, which also shows that the linear scrollUp in between did not beep.
    void scrollingLogarithmicAxesOnlyBeeps()
    {
        BeepCounter environment;
        Graph graph;
        graph.addTrace(1, {1.0, 2.0});
        graph.addTrace(2, {1.0, 2.0});
        graph.bind();
        GraphView& view = *graph.view;
        view.xDisplayMin = 2.0;
        view.xDisplayMax = 7.0;
        view.xLogAxis = true;
        view.scrollLeft();
        QCOMPARE(environment.beeps, 1);
        view.scrollRight();
        QCOMPARE(environment.beeps, 2);
        QCOMPARE(view.xDisplayMin, 2.0);
        QCOMPARE(view.xDisplayMax, 7.0);

        // Up and down move the front panel only.
        GroupView* front = view.frontGroupView;
        QVERIFY(front);
        // Which of the two panels is in front is not assumed; the other one is whichever is left.
        GroupView* other = view.groupViews.first() == front ? view.groupViews.last() : view.groupViews.first();
        for (GroupView* panel : std::as_const(view.groupViews)) {
            panel->yDisplayMin = 0.0;
            panel->yDisplayMax = 20.0;
        }
        view.scrollUp();
        QVERIFY(front->yDisplayMin != 0.0);
        QCOMPARE(other->yDisplayMin, 0.0);
        view.yLogAxis = true;
        // scrollUp has already moved the panel, so the value to compare with is read here and not
        // taken as 0.
        const double shown = front->yDisplayMin;
        view.scrollDown();
        QCOMPARE(environment.beeps, 3);
        QCOMPARE(front->yDisplayMin, shown);
    }

    // First the command for the front panel, then the one for the whole graph. The ranges -50 to
    // 50 mark what has not been touched: after the first call the second panel and the X axis must
    // still show them.
    void defaultRanges()
    {
        Graph graph;
        graph.addX(series(0.0, 0.1, 30));
        graph.addTrace(1, {0.3, 9.7});
        graph.addTrace(2, {0.0, 100.0});
        graph.bind();
        GraphView& view = *graph.view;
        GroupView* first = view.getGroupViewByGroupNumber(1);
        GroupView* second = view.getGroupViewByGroupNumber(2);
        view.autoScaleX = view.autoScaleY = false;
        view.xDisplayMin = -50.0;
        view.xDisplayMax = 50.0;
        for (GroupView* panel : {first, second}) {
            panel->yDisplayMin = -50.0;
            panel->yDisplayMax = 50.0;
        }

        view.setFrontGroup(first);
        view.defaultGroupAxisRange();
        QCOMPARE(first->yDisplayMin, 0.0);
        QCOMPARE(first->yDisplayMax, 10.6);
        QCOMPARE(second->yDisplayMin, -50.0);
        QCOMPARE(view.xDisplayMin, -50.0);
        // The group command needs the Y scaling for a moment but leaves both flags down.
        QVERIFY(!view.autoScaleX && !view.autoScaleY);

        view.defaultAxisRange();
        QCOMPARE(second->yDisplayMax, 110.0);
        // Thirty samples from 0 to 2.9 have a step of 1/29 of the range, less than 5 %, so that is
        // the padding. The top becomes 3.0, and the bottom goes below 0 by 1/29 of 3.0.
        QVERIFY(std::fabs(view.xDisplayMin + 3.0 / 29.0) < 1e-12);
        QVERIFY(std::fabs(view.xDisplayMax - 3.0) < 1e-12);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(AutoScalingTest)
#include "tst_autoscaling.moc"
