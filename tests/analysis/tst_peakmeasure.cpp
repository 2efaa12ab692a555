// Peak measurement: detection, shape measures, the log table, the marks, the abort poll
// and the command's road through its dialogs.

#include "MeasurementFixture.h"

#include "data/Variable.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/ViewOverlay.h"
#include "standin/FakeViewEnvironment.h"
#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// Multiplies the index by the step instead of adding the step up, so rounding errors don't
// accumulate: indices(9, 0.001) runs from 0 to 0.008.
QList<double> indices(int n, double step = 1.0)
{
    QList<double> x;
    for (int i = 0; i < n; ++i)
        x.append(i * step);
    return x;
}

// Detection of amplitude and location over the whole data.
void detectAmplitudeAndLocation(GraphView& view, const QList<double>& x, int type)
{
    // The types used in these tests are 1 for First, 2 for Maximum and 3 for All, as the row names
    // of detection_data() show.
    view.peakType = type;
    view.peakAmplitude = true;
    view.peakLocation = true;
    view.peakAverage = false;
    // With the shape measures and the mean off, a value row holds just amplitude and location.
    // Tests that want another measure switch it on after this call, because the call would clear
    // it again.
    view.peakOnset = view.peakRise = view.peakWidth = view.peakDecay = false;
    view.peakMultiEpisodeAddEpisodeColumn = false;
    view.peakRestrictRange = true;
    // The range runs from the first to the last sample, so x must hold at least one value. A test
    // with a narrower range overwrites these fields afterwards.
    view.peakRangeMin = x.first();
    view.peakRangeMax = x.last();
}

// The value rows of the log: the text after "row 0 1 " of rows that are not the header,
// a heading or the empty line.
QStringList valueRows(const LogRecorder& log, const QString& header = {})
{
    QStringList rows;
    for (const QString& line : log.lines) {
        // Episode headings are recorded as "row 1 1 " and the table's first header as "header ",
        // so both fail this prefix test.
        if (!line.startsWith(QStringLiteral("row 0 1 ")))
            continue;
        // The prefix is 8 characters long, so "row 0 1 5\t2\t" leaves "5\t2\t". The row that
        // closes a table leaves an empty text and is dropped below. In a table per episode the
        // header is itself a "row 0 1 " line, which only the header argument can filter out.
        const QString text = line.mid(8);
        if (!text.isEmpty() && text != header)
            rows << text;
    }
    return rows;
}

// The pointers lead into view.transientMarks itself, so they hold only until that list is cleared
// or a new measurement adds to it.
QList<const TransientMark*> labels(const GraphView& view)
{
    QList<const TransientMark*> found;
    for (const TransientMark& mark : view.transientMarks)
        if (!mark.text.isEmpty())
            found << &mark;
    return found;
}

// Compares only the start of the text, so a caller can ask for "Width" without knowing the value
// in the label.
bool hasLabel(const GraphView& view, const QString& start)
{
    for (const TransientMark* mark : labels(view))
        if (mark->text.startsWith(start))
            return true;
    return false;
}

// The peak search's stored options, with both display scales at 1.
void setPeakOptions(GraphView& view, int direction, bool percentage, double threshold, double valley, bool baseline)
{
    // Direction 1 looks for positive peaks, -1 for negative ones, and 0 chooses by the data.
    view.peakDirection = direction;
    view.percentageThreshold = percentage;
    // Read as a percentage or as an absolute level in displayed units, depending on the flag set
    // just before.
    view.peakThreshold = threshold;
    view.maxValleyPercent = valley;
    view.peakBaseline = baseline;
    // At scale 1 displayed units equal data units, so absolute thresholds and expected rows can be
    // written in the numbers of the sample lists.
    view.frontGroupView->yDisplayScale = 1.0;
    view.xDisplayScale = 1.0;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The tests share a pattern: build a MeasuredGraph from short sample lists, set the
// peak options on its view, attach a LogRecorder, measure, then compare the logged text or the
// view's marks. The settings live in public fields of the view and in the global
// graphPreferences().
class PeakMeasureTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the hooks are in place for all of them.
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Runs before each test and each data row. The preferences are global, so without this reset a
    // bypassed dialog or a changed colour would carry over into the next test.
    void init() { graphPreferences() = GraphPreferences(); }

    // ---- Detection ----

    void detection_data()
    {
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("valley");
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<QStringList>("rows");   // amplitude and location

        // The extremes 5 and -5 tie in size, and the expected row fixes that the tie goes to the
        // negative side: -5 at sample 3.
        QTest::newRow("automatic with |max| = |min| measures the negative peak")
            << QList<double>{0, 5, 0, -5, 0} << 2 << 0 << true << 10.0 << 50.0 << false << QStringList{"-5\t3\t"};
        // The absolute threshold of 100 is far above the largest sample, 3, yet Maximum still
        // reports it. The next row gives First the same data and options and expects no row.
        QTest::newRow("Maximum ignores an unreachable threshold")
            << QList<double>{0, 1, 3, 2.9, 2.8} << 2 << 1 << false << 100.0 << 99.0 << false
            << QStringList{"3\t2\t"};
        QTest::newRow("First with the same threshold finds nothing")
            << QList<double>{0, 1, 3, 2.9, 2.8} << 1 << 1 << false << 100.0 << 99.0 << false << QStringList{};
        // Half of the peak of 8 is 4, and the samples after it fall no lower than 7. The peak is
        // reported although the data end before the valley is reached.
        QTest::newRow("First on a signal that never falls to the valley")
            << QList<double>{0, 2, 6, 8, 7, 7.5} << 1 << 0 << true << 10.0 << 50.0 << false
            << QStringList{"8\t3\t"};
        // Half of 10 is 5, so the sample of exactly 5 closes the peak and the larger 12 behind it
        // is not considered.
        QTest::newRow("First: a sample exactly at the valley level ends the peak")
            << QList<double>{0, 10, 5, 12, 0} << 1 << 0 << true << 10.0 << 50.0 << false << QStringList{"10\t1\t"};
        // The first peak, 10 at sample 1, ends at a sample equal to its valley level of 5. The
        // later 10 at sample 5 also meets a 5, but there equality isn't enough: the peak stays
        // open and moves up to 12 at sample 7.
        QTest::newRow("All: the valley level ends only the first peak")
            << QList<double>{0, 10, 5, 0, 2, 10, 5, 12, 0} << 3 << 0 << true << 10.0 << 50.0 << false
            << QStringList{"10\t1\t", "12\t7\t"};
        // The dip to 4 is below half of 10 but not below half of 6, which is 3, so the 6 does not
        // count as a peak.
        QTest::newRow("All: a shallow valley does not separate the next peak")
            << QList<double>{0, 10, 4, 6, 4, 0} << 3 << 0 << true << 10.0 << 50.0 << false
            << QStringList{"10\t1\t"};
        // Here the dip goes down to 1, below half of 10 and below half of 6, so both peaks are
        // logged.
        QTest::newRow("All: a deep valley does")
            << QList<double>{0, 10, 1, 3, 6, 1, 0} << 3 << 0 << true << 10.0 << 50.0 << false
            << QStringList{"10\t1\t", "6\t4\t"};
        // The mirror image of the row before: the valley rule has to work on sizes, with the signs
        // kept in the logged values.
        QTest::newRow("All: negative peaks")
            << QList<double>{0, -10, -1, -3, -6, -1, 0} << 3 << -1 << true << 10.0 << 50.0 << false
            << QStringList{"-10\t1\t", "-6\t4\t"};
        // 120 % of 5 is 6, so the very next sample is already at the valley level while the signal
        // is still rising. The scan has to move on and finish, with 5 and 7 as its peaks.
        QTest::newRow("All with a stored valley of 120 % still ends")
            << QList<double>{0, 5, 6, 7, 0} << 3 << 0 << true << 10.0 << 120.0 << false
            << QStringList{"5\t1\t", "7\t3\t"};
        const QList<double> flat(10, 100.0);
        // Against the baseline of 100 the samples 96 and 104 deviate by -4 and +4, a tie that goes
        // negative. The first 96, at sample 10, is taken, and it is logged as 96, not as its
        // distance of -4 from the baseline.
        QTest::newRow("baseline: the mean of the first 10 samples")
            << flat + QList<double>{96, 96, 104, 96} << 2 << 0 << true << 10.0 << 50.0 << true
            << QStringList{"96\t10\t"};
        // Measured from zero, 104 is simply the largest value, so the same samples give a positive
        // peak at sample 12.
        QTest::newRow("without a baseline the same data is positive")
            << flat + QList<double>{96, 96, 104, 96} << 2 << 0 << true << 10.0 << 50.0 << false
            << QStringList{"104\t12\t"};
    }

    void detection()
    {
        QFETCH(QList<double>, y);
        QFETCH(int, type);
        QFETCH(int, direction);
        QFETCH(bool, percentage);
        QFETCH(double, threshold);
        QFETCH(double, valley);
        QFETCH(bool, baseline);
        QFETCH(QStringList, rows);

        // With a step of 1 the logged location is also the sample's index, which makes the
        // expected rows easy to check by eye.
        const QList<double> x = indices(int(y.size()));
        // The outer list holds the panels and the inner one the episodes of a panel, so {{y}} is
        // one panel with one episode.
        MeasuredGraph graph(x, {{y}});
        GraphView& view = *graph.view;
        detectAmplitudeAndLocation(view, x, type);
        setPeakOptions(view, direction, percentage, threshold, valley, baseline);
        LogRecorder log(&view);
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        QCOMPARE(valueRows(log), rows);
    }

    void absoluteThresholdIsInTheFrontPanelsUnits()
    {
        const QList<double> x = indices(5);
        MeasuredGraph graph(x, {{{0, 1, 0, 1, 0}}, {{0, 4, 0, 6, 0}}});
        GraphView& view = *graph.view;
        view.setFrontGroup(graph.panel(0));
        detectAmplitudeAndLocation(view, x, 1);
        view.percentageThreshold = false;
        // Divided by the front panel's scale of 1000, the threshold is 5 in data units. In panel 1
        // the 4 stays below it and the 6 passes. Had panel 1's own scale of 1 been used, nothing
        // would reach 5000 and the log would be empty.
        view.peakThreshold = 5000;
        graph.panel(0)->yDisplayScale = 1000;
        graph.panel(1)->yDisplayScale = 1;
        view.xDisplayScale = 1;
        LogRecorder log(&view);
        view.measurePeaksInTrace(graph.panel(1)->group->traces.at(0), graph.panel(1), 0);
        QCOMPARE(valueRows(log), QStringList{"6\t3\t"});
    }

    // Doubles on regular X are scanned straight, in blocks; floats of the same values are read
    // sample by sample through the column. Both find the same peaks and draw the same marks.
    void blockScanMatchesSampleBySample_data()
    {
        // The columns repeat the options of setPeakOptions() and add the shape of the signal. The
        // expected result is not a column, since the two storage types are checked against each
        // other.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("valley");
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<double>("sign");   // of the pulses
        QTest::addColumn<int>("nanAt");     // -1: none
        QTest::addColumn<int>("n");

        QTest::newRow("all peaks") << 3 << 1 << true << 10.0 << 50.0 << false << 1.0 << -1 << 6000;
        QTest::newRow("all negative peaks") << 3 << -1 << true << 10.0 << 50.0 << false << -1.0 << -1 << 6000;
        // The threshold of 2 is absolute, and with the baseline on both scans also have to agree
        // on the mean of the first samples.
        QTest::newRow("automatic, absolute threshold, baseline")
            << 3 << 0 << false << 2.0 << 50.0 << true << 1.0 << -1 << 6000;
        QTest::newRow("deep valleys only") << 3 << 1 << true << 30.0 << 5.0 << false << 1.0 << -1 << 6000;
        // Every sample a peak of its own: fewer of them.
        QTest::newRow("valley above 100 %") << 3 << 1 << true << 10.0 << 120.0 << false << 1.0 << -1 << 600;
        QTest::newRow("first peak") << 1 << 1 << true << 10.0 << 50.0 << false << 1.0 << -1 << 6000;
        QTest::newRow("maximum") << 2 << 0 << true << 10.0 << 50.0 << false << -1.0 << -1 << 6000;
        // The tallest pulse is 12 high with noise of at most a quarter on top, so a threshold of
        // 1000 must give an empty result on both paths.
        QTest::newRow("threshold above every peak") << 3 << 1 << false << 1000.0 << 50.0 << false << 1.0 << -1 << 6000;
        QTest::newRow("first sample not a number") << 3 << 1 << true << 10.0 << 50.0 << false << 1.0 << 0 << 6000;
        // Unlike the first sample, one inside the data that is not a number must not suppress the
        // peaks; the last check of the test expects a result here.
        QTest::newRow("a sample inside not a number") << 3 << 1 << true << 10.0 << 50.0 << false << 1.0 << 2601 << 6000;
    }

    void blockScanMatchesSampleBySample()
    {
        QFETCH(int, type);
        QFETCH(int, direction);
        QFETCH(bool, percentage);
        QFETCH(double, threshold);
        QFETCH(double, valley);
        QFETCH(bool, baseline);
        QFETCH(double, sign);
        QFETCH(int, nanAt);
        QFETCH(int, n);

        // Pulses of varied heights and spacing on noise, every value a multiple of 1/64 that
        // a float holds exactly.
        auto* doubles = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
        auto* floats = new Variable(VariableType(VariableType::FloatArray), unsigned(n));
        // A fixed seed gives the same noise on every run. The generator relies on unsigned
        // arithmetic wrapping at 32 bits.
        quint32 noise = 12345;
        int start = 0;
        for (int i = 0, pulse = 0; i < n; ++i) {
            // The distance to the next pulse cycles through 400, 497, 594, 691 and 788 samples, so
            // the pulses do not fall at regular places in the data.
            if (i - start >= 400 + 97 * (pulse % 5)) {
                start = i;
                ++pulse;
            }
            // Each pulse starts 100 samples after its segment does. Negative t is the flat stretch
            // before it.
            const int t = i - start - 100;
            // Multiplication and remainder are evaluated from left to right, giving heights from 2
            // to 12: pulse 0 is 2 high, pulse 1 is 2 + 37 % 11 = 6 and pulse 2 is 2 + 74 % 11 =
            // 10.
            const double height = 2.0 + (pulse * 37 % 11);
            // A linear climb over 8 samples reaches the full height at t = 8, then an exponential
            // decay brings it to height / e 40 samples later.
            double v = t < 0 ? 0.0 : t < 8 ? height * t / 8.0 : height * std::exp(-(t - 8) / 40.0);
            noise = noise * 1664525u + 1013904223u;
            // The top byte of the generator, 0 to 255, becomes noise from -0.25 to just under
            // 0.25. The sign turns the pulse over but leaves the noise as it is.
            v = sign * v + (double(noise >> 24) - 128.0) / 512.0;
            // Rounding comes after the noise is added. Values stay below 13, so a multiple of 1/64
            // fits easily into a float's 24 significant bits, and any difference between the paths
            // comes from the scan and not from the conversion.
            v = std::round(v * 64.0) / 64.0;
            if (i == nanAt)
                v = qQNaN();
            doubles->doubleData()[i] = v;
            floats->floatData()[i] = float(v);
        }
        // Both columns become traces of the same panel, doubles as trace 0 and floats as trace 1,
        // so they share X, options and screen layout.
        MeasuredGraph graph(new XColumn(0.0, 1.0, n), {new Column(doubles), new Column(floats)});
        GraphView& view = *graph.view;
        // The X values are built here only because the helper takes its range from the first and
        // last of them.
        detectAmplitudeAndLocation(view, indices(n), type);
        setPeakOptions(view, direction, percentage, threshold, valley, baseline);

        LogRecorder log(&view);
        // Measures one trace and turns the result into text: the value rows, then each mark with
        // its label, position and lines. Log and marks are cleared first, or the second trace's
        // result would include the first one's. Order counts too, because the lists are compared
        // element by element.
        const auto measure = [&](int trace) {
            log.lines.clear();
            view.transientMarks.clear();
            view.measurePeaksInTrace(view.frontGroupView->group->traces.at(trace), view.frontGroupView, 0);
            QStringList seen = valueRows(log);
            for (const TransientMark& mark : std::as_const(view.transientMarks)) {
                QString lines;
                for (const QLine& line : mark.lines)
                    lines += QStringLiteral(" %1,%2-%3,%4").arg(line.x1()).arg(line.y1()).arg(line.x2()).arg(line.y2());
                seen << QStringLiteral("mark %1 at %2,%3%4")
                            .arg(mark.text)
                            .arg(mark.baseline.x())
                            .arg(mark.baseline.y())
                            .arg(lines);
            }
            return seen;
        };
        const QStringList straight = measure(0);
        // Two empty lists would also be equal, so the check after this one states when the result
        // may be empty.
        QCOMPARE(straight, measure(1));
        // A first sample that is not a number makes the extremes, and so the threshold, none.
        QCOMPARE(straight.isEmpty(), threshold >= 1000.0 || nanAt == 0);
    }

    void calculateAbsoluteYMax_data()
    {
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("expected");

        const QList<double> wave{0, 3, -5, 2, 0};
        QTest::newRow("positive") << wave << 1 << 1.0 << 3.0;
        // The result is a size without sign, so the minimum of -5 gives 5.
        QTest::newRow("negative") << wave << -1 << 1.0 << 5.0;
        QTest::newRow("automatic") << wave << 0 << 1.0 << 5.0;
        QTest::newRow("automatic, positive larger") << QList<double>{0, 6, -5, 0} << 0 << 1.0 << 6.0;
        // The result is in displayed units: the largest value 3 times the factor 1000.
        QTest::newRow("display factor") << wave << 1 << 1000.0 << 3000.0;
        // Without any deflection the fallback is 100 exactly. The factor of 1000 is not applied to
        // it.
        QTest::newRow("all zero gives 100") << QList<double>{0, 0, 0} << 0 << 1000.0 << 100.0;
    }

    void calculateAbsoluteYMax()
    {
        QFETCH(QList<double>, y);
        QFETCH(int, direction);
        QFETCH(double, factor);
        QFETCH(double, expected);

        const QList<double> x = indices(int(y.size()));
        // A second episode that is not displayed does not count.
        QList<double> far = y;
        // A hundredfold copy makes a mistake obvious: if the hidden episode counted, the first row
        // would give 300 instead of 3.
        for (double& v : far)
            v *= 100;
        MeasuredGraph graph(x, {{y, far}});
        GraphView& view = *graph.view;
        view.episodesDisplayed = {true, false};
        // The display range covers the whole data, so only the hidden episode is excluded.
        view.xDisplayMin = x.first();
        view.xDisplayMax = x.last();
        view.frontGroupView->yDisplayScale = factor;
        view.calculateAbsoluteYMax(direction);
        QCOMPARE(view.absoluteYMax, expected);
    }

    void abortKeyStopsAfterTheCurrentPeak()
    {
        QList<double> y;
        // Six separate pulses of five samples, each reaching 10 in its middle, so a full
        // measurement with type All logs six rows.
        for (int pulse = 0; pulse < 6; ++pulse)
            y << 0 << 2 << 10 << 2 << 0;
        const QList<double> x = indices(int(y.size()));
        MeasuredGraph graph(x, {{y}});
        GraphView& view = *graph.view;
        detectAmplitudeAndLocation(view, x, 3);
        // Nothing passes the environment to the view, so the object has to exist before the
        // measurement starts.
        FakeEnvironment environment;
        environment.abortAt = 2;
        LogRecorder log(&view);
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        // Three of the six rows appear: rows already written stay in the log when the abort comes.
        // The start and stop counts below show that polling is shut down after an abort too.
        QCOMPARE(valueRows(log).size(), 3);
        QCOMPARE(environment.starts, 1);
        QCOMPARE(environment.stops, 1);

        // With abortAt at 0 no abort is signalled. The poll counter goes back to 0 as well, so the
        // second run begins afresh and must find all six peaks on the same view.
        environment.abortAt = 0;
        environment.polls = 0;
        log.lines.clear();
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        QCOMPARE(valueRows(log).size(), 6);
    }

    void viewClosedDuringTheAbortPollEndsQuietly()
    {
        QList<double> y;
        for (int pulse = 0; pulse < 4; ++pulse)
            y << 0 << 2 << 10 << 2 << 0;
        const QList<double> x = indices(int(y.size()));
        // The list type is written out because make_unique cannot deduce its arguments from nested
        // braces.
        auto graph = std::make_unique<MeasuredGraph>(x, QList<QList<QList<double>>>{{y}});
        // A QPointer turns null when its object is destroyed, which lets the test ask below
        // whether the view is gone without touching it.
        QPointer<GraphView> view = graph->view;
        detectAmplitudeAndLocation(*view, x, 3);
        view->peakRestrictRange = false;
        view->xDisplayMin = x.first();
        view->xDisplayMax = x.last();
        // The preference and the toolbar flag together take the command past its dialog, so the
        // first thing to run an outside callback is the abort poll.
        graphPreferences().bypassPeakDialog = true;
        graph->host->setFromToolbar(true);
        FakeEnvironment environment;
        // Deletes the host, and the view with it, while peakMeasure() is still on the call stack.
        // After the poll returns, the measurement may not use any member of the view.
        environment.onPoll = [&] { delete graph->host.data(); };
        LogRecorder log(view);
        view->peakMeasure();
        QVERIFY(!view);
        // A single poll shows that the loop ended at once although four peaks were waiting, and
        // the stop count shows that polling was still closed.
        QCOMPARE(environment.polls, 1);
        QCOMPARE(environment.stops, 1);
    }

    // ---- Shape measures ----

    void shapeMeasures_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<double>("rangeMin");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");

        // A triangle: 0 up to x = 10, 100 at x = 20, 0 again from x = 30.
        const QList<double> x = indices(41);
        QList<double> triangle;
        // The sides change by 10 per unit of x, so the crossings can be read off: 10 % at x = 11,
        // 90 % at 19, and 50 % at 15 and 25.
        for (double v : x)
            triangle << std::max(0.0, 100.0 - 10.0 * std::fabs(v - 20.0));
        // 19 - 11 gives the rise of 8, and 25 - 15 gives the width of 10 in the next row. The
        // onset at a level of 5 lies halfway between samples 10 and 11.
        QTest::newRow("10-90 % rise of a linear ramp") << x << triangle << "rise" << 0.0 << 8.0 << 1e-12;
        QTest::newRow("width at 50 % of a triangle") << x << triangle << "width" << 0.0 << 10.0 << 1e-12;
        QTest::newRow("onset at 5 %") << x << triangle << "onset" << 0.0 << 10.5 << 1e-12;
        // The range starts at 15 but the 10 % crossing is at 11, so the rise cannot be determined
        // and is logged as 0.
        QTest::newRow("rise whose lower crossing is left of the range") << x << triangle << "rise" << 15.0 << 0.0
                                                                       << 0.0;
        // The onset of 14.1 lies before the range's start of 15. It appears in the log, but
        // shapeMeasures() expects no mark for it.
        QTest::newRow("onset left of the range is still logged")
            << x << triangle << "onset" << 15.0 << 14.1 << 1e-12;

        // An exponential decay with tau = 1 from its peak at x = 1.
        const QList<double> fine = indices(1001, 0.01);
        QList<double> decay;
        // The small margin keeps the sample meant to be at x = 1 on the decaying side even if 100
        // * 0.01 were rounded slightly below 1.
        for (double v : fine)
            decay << (v < 1.0 - 1e-9 ? 0.0 : 100.0 * std::exp(-(v - 1.0)));
        // exp(-t) is one half at t = ln 2, about 0.693, which falls between two samples 0.01
        // apart. The result therefore has to be interpolated on a curve, hence the wider tolerance
        // than for the straight sides of the triangle.
        QTest::newRow("100-50 % decay of an exponential")
            << fine << decay << "decay" << 0.0 << std::log(2.0) << 1e-4;
    }

    void shapeMeasures()
    {
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(QString, measure);
        QFETCH(double, rangeMin);
        QFETCH(double, expected);
        QFETCH(double, tolerance);

        MeasuredGraph graph(x, {{y}});
        GraphView& view = *graph.view;
        detectAmplitudeAndLocation(view, x, 2);
        // Amplitude and location are switched off again so that the row contains only the measure
        // under test.
        view.peakAmplitude = false;
        view.peakLocation = false;
        view.peakRangeMin = rangeMin;
        view.peakRise = measure == QLatin1String("rise");
        view.peakWidth = measure == QLatin1String("width");
        view.peakOnset = measure == QLatin1String("onset");
        view.peakDecay = measure == QLatin1String("decay");
        view.xDisplayScale = 1;
        graphPreferences().feedbackColor = Qt::red;
        LogRecorder log(&view);
        // The value is read back from the logged text, so the text must carry enough digits for a
        // tolerance of 1e-12. Declaring the object here puts the setting in force before the
        // measurement.
        struct Digits : FakeEnvironment {
            int significantFigures() const override { return 15; }
        } digits;
        view.transientMarks.clear();
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        const QStringList rows = valueRows(log);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().endsWith(u'\t'));
        // Each value is followed by a tab, which is cut off before the conversion.
        const double value = rows.first().chopped(1).toDouble();
        QVERIFY2(std::fabs(value - expected) <= tolerance, qPrintable(rows.first()));

        // Values that are 0, and an onset left of the range, are not drawn.
        const QString name = measure.at(0).toUpper() + measure.mid(1);
        // With a range from 15, the rise of 0 and the onset of 14.1 are both undrawn, each for its
        // own reason. The other rows have a value above 0 and a range from 0, so their labels must
        // appear.
        const bool drawn = expected != 0.0 && value >= rangeMin;
        QCOMPARE(hasLabel(view, name), drawn);
        // With amplitude and location off, no other measure could leave a cross either, so the
        // list has to be completely empty.
        if (!drawn)
            QVERIFY(view.transientMarks.isEmpty());
    }

    void meanAmplitude_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("expected");

        // The samples around the peak are 2, 8, 10, 8. No window leaves the 10 alone, 1 ms on each
        // side gives (8 + 10 + 8) / 3, and 2 ms before gives (2 + 8 + 10) / 3.
        QTest::newRow("both windows 0: the peak sample") << 0.0 << 0.0 << 10.0;
        QTest::newRow("1 ms each side: three samples") << 1.0 << 1.0 << 26.0 / 3;
        QTest::newRow("2 ms before only") << 2.0 << 0.0 << 20.0 / 3;
    }

    // The window is typed in the units that 100 sample intervals display in: ms here.
    void meanAmplitude()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, expected);

        // Samples are 1 ms apart, so 100 intervals make 0.1 s, which displays in ms. A window of 1
        // therefore means one sample, although the axis itself is in s.
        const QList<double> x = indices(9, 0.001);
        MeasuredGraph graph(x, {{{0, 0, 2, 8, 10, 8, 0, 0, 0}}}, QStringLiteral("s"));
        GraphView& view = *graph.view;
        QCOMPARE(view.xAxisUnits.unit, QStringLiteral("s"));
        detectAmplitudeAndLocation(view, x, 2);
        view.peakLocation = false;
        view.peakAverage = true;
        view.peakAverageFrom = from;
        view.peakAverageTo = to;
        view.frontGroupView->yDisplayScale = 1;
        LogRecorder log(&view);
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        const QStringList rows = valueRows(log);
        QCOMPARE(rows.size(), 1);
        // Thirds are rounded when they are logged, so the comparison allows a small difference.
        QVERIFY2(std::fabs(rows.first().chopped(1).toDouble() - expected) < 1e-4, qPrintable(rows.first()));
    }

    void oneSampleEpisodeIsMeasuredCleanly_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Maximum") << 2;
        QTest::newRow("All") << 3;
    }

    void oneSampleEpisodeIsMeasuredCleanly()
    {
        QFETCH(int, type);
        const QList<double> x{0.5};
        MeasuredGraph graph(x, {{{5}}});
        GraphView& view = *graph.view;
        // The range is 0.5 to 0.5 here, so the sample is found only if both ends of the range are
        // inclusive.
        detectAmplitudeAndLocation(view, x, type);
        view.peakDirection = 1;
        view.peakOnset = view.peakRise = view.peakWidth = view.peakDecay = true;
        view.frontGroupView->yDisplayScale = 1;
        view.xDisplayScale = 1;
        LogRecorder log(&view);
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        // The walks end at the sample itself: onset found there, no rise, width or decay.
        QCOMPARE(valueRows(log), QStringList{"5\t0.5\t0.5\t0\t0\t0\t"});
    }

    void episodeWithoutSamplesInRangeMeasuresNothing()
    {
        const QList<double> x = indices(5);
        MeasuredGraph graph(x, {{{0, 5, 0, 5, 0}}});
        GraphView& view = *graph.view;
        detectAmplitudeAndLocation(view, x, 3);
        // The data end at x = 4, so the whole range lies behind the last sample.
        view.peakRangeMin = 10;
        view.peakRangeMax = 12;
        LogRecorder log(&view);
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);
        // Looks at the raw log and not at valueRows(), so that a stray header or empty row would
        // fail the test as well.
        QVERIFY(log.lines.isEmpty());
    }

    // ---- The log ----

    void logTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("newTable");
        QTest::addColumn<bool>("episodeColumn");
        QTest::addColumn<QList<bool>>("displayed");
        QTest::addColumn<QStringList>("expected");

        // The units in the header are those displayed, not the A and s in which the data are
        // stored.
        const QString header = QStringLiteral("Peak Current (pA)\tLocation  (ms)\t");
        const QString withEpisode = QStringLiteral("Episode #\t") + header;
        QTest::newRow("one table")
            << 3 << false << false << QList<bool>{true, true}
            << QStringList{"header " + header, "row 0 1 5\t2\t", "row 0 1 3\t5\t", "row 0 1 2\t2\t",
                           "row 0 1 4\t6\t", "row 0 1 "};
        // Both options are on, but only the second episode is displayed. With a single episode the
        // log falls back to one plain table without heading or episode number.
        QTest::newRow("a table per episode, with the episode column")
            << 3 << true << true << QList<bool>{false, true}
            << QStringList{"header " + header, "row 0 1 2\t2\t", "row 0 1 4\t6\t", "row 0 1 "};
        // Each episode gets its heading row and a repeated header, which is now an ordinary row.
        // One empty row closes the whole log, not each table.
        QTest::newRow("a table per episode")
            << 3 << true << false << QList<bool>{true, true}
            << QStringList{"row 1 1 Episode # 1", "row 0 1 " + header, "row 0 1 5\t2\t", "row 0 1 3\t5\t",
                           "row 1 1 Episode # 2", "row 0 1 " + header, "row 0 1 2\t2\t", "row 0 1 4\t6\t",
                           "row 0 1 "};
        // Episodes are numbered from 1, and the number comes before the amplitude.
        QTest::newRow("the episode column")
            << 3 << false << true << QList<bool>{true, true}
            << QStringList{"header " + withEpisode, "row 0 1 1\t5\t2\t", "row 0 1 1\t3\t5\t",
                           "row 0 1 2\t2\t2\t", "row 0 1 2\t4\t6\t", "row 0 1 "};
        // Maximum yields one row per episode, and the expected log ignores both table options: 5
        // at 2 ms from the first episode, 4 at 6 ms from the second.
        QTest::newRow("Maximum: no episode column, no tables")
            << 2 << true << true << QList<bool>{true, true}
            << QStringList{"header " + header, "row 0 1 5\t2\t", "row 0 1 4\t6\t", "row 0 1 "};
    }

    // Values in A and s shown as pA and ms.
    void logTable()
    {
        QFETCH(int, type);
        QFETCH(bool, newTable);
        QFETCH(bool, episodeColumn);
        QFETCH(QList<bool>, displayed);
        QFETCH(QStringList, expected);

        const QList<double> x = indices(8, 0.001);
        const QList<double> first{0, 1e-12, 5e-12, 0, 1e-12, 3e-12, 0, 0};
        const QList<double> second{0, 0.5e-12, 2e-12, 0, 1e-12, 3e-12, 4e-12, 0};
        MeasuredGraph graph(x, {{first, second}}, QStringLiteral("s"), QStringLiteral("A"));
        GraphView& view = *graph.view;
        detectAmplitudeAndLocation(view, x, type);
        view.peakDirection = 1;
        view.peakMultiEpisodeStartNewTable = newTable;
        view.peakMultiEpisodeAddEpisodeColumn = episodeColumn;
        view.episodesDisplayed = displayed;
        // Checks the units first, because the expected headers and numbers are only right if 1e-12
        // A is shown as 1 pA and 0.001 s as 1 ms.
        QCOMPARE(view.xDisplayUnits.convertToString(false), QStringLiteral("ms"));
        QCOMPARE(view.frontGroupView->yDisplayUnits.convertToString(false), QStringLiteral("pA"));
        LogRecorder log(&view);
        view.measurePeaksInGroup(view.frontGroupView);
        // The whole log is compared, including headers, headings and the closing empty row. The
        // check after it concerns the stored option: one displayed episode clears it, while
        // Maximum with two episodes leaves it on even though no column was written.
        QCOMPARE(log.lines, expected);
        // One measured episode switches the episode column off for good.
        QCOMPARE(view.peakMultiEpisodeAddEpisodeColumn, episodeColumn && displayed.count(true) > 1);
    }

    // ---- The marks ----

    void crossesAndLabelsStayInsideThePanel_data()
    {
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<int>("direction");

        // Each row puts its extreme into the first or last sample, which the display ranges set in
        // the test map to a corner of the panel.
        QTest::newRow("top left") << QList<double>{10, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 1;
        QTest::newRow("top right") << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 10} << 1;
        QTest::newRow("bottom left") << QList<double>{-10, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0} << -1;
        QTest::newRow("bottom right") << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, -5, -10} << -1;
    }

    void crossesAndLabelsStayInsideThePanel()
    {
        QFETCH(QList<double>, y);
        QFETCH(int, direction);

        const QList<double> x = indices(int(y.size()));
        MeasuredGraph graph(x, {{y}});
        GraphView& view = *graph.view;
        GroupView& panel = *view.frontGroupView;
        view.xDisplayMin = 0;
        view.xDisplayMax = 10;
        panel.yDisplayMin = -10;
        panel.yDisplayMax = 10;
        detectAmplitudeAndLocation(view, x, 2);
        view.peakDirection = direction;
        // The additional measures add further marks and labels, which compete for room in the same
        // corner.
        view.peakWidth = true;
        view.peakDecay = true;
        view.peakRise = true;
        view.transientMarks.clear();
        view.measurePeaksInTrace(panel.group->traces.at(0), &panel, 0);

        // Only one end of each signal is non-zero, so looking at the first sample tells which end
        // holds the peak.
        const int peak = y.first() != 0 ? 0 : int(y.size()) - 1;
        int px = 0;
        int py = 0;
        // The conversion gives coordinates relative to the panel, while marks are stored relative
        // to the view, so the panel's corner is added.
        panel.convertToScreenCoordinate(x.at(peak), y.at(peak), px, py);
        const QPoint at = panel.topLeft() + QPoint(px, py);
        // Both arms reach 5 pixels to each side. QLine compares start and end points, so the
        // direction in which an arm is drawn, bottom to top and right to left, is part of the
        // expectation.
        const QList<QLine> cross{QLine(at.x(), at.y() + 5, at.x(), at.y() - 5),
                                 QLine(at.x() + 5, at.y(), at.x() - 5, at.y())};
        QVERIFY(!view.transientMarks.isEmpty());
        QCOMPARE(view.transientMarks.first().lines, cross);

        const QList<const TransientMark*> texts = labels(view);
        QVERIFY(!texts.isEmpty());
        for (const TransientMark* mark : texts) {
            const int width = QFontMetrics(mark->font).horizontalAdvance(mark->text);
            // The baseline is where the text starts, at its left end and on the foot of the
            // letters. Taken relative to the panel, it can be checked against the panel's width
            // and height.
            const QPoint b = mark->baseline - panel.topLeft();
            QVERIFY2(b.x() >= 0 && b.x() + width <= panel.width(), qPrintable(mark->text));
            // At least 14 pixels above the baseline are kept free for the letters, so a label near
            // the top edge has to be moved down.
            QVERIFY2(b.y() >= 14 && b.y() <= panel.height(), qPrintable(mark->text));
        }
    }

    // Sized in points, the label grows with the resolution of the device it is drawn on.
    void labelFontIsArialAtFourteenPoints()
    {
        const QList<double> x = indices(9);
        MeasuredGraph graph(x, {{{0, 1, 3, 6, 8, 6, 3, 1, 0}}});
        GraphView& view = *graph.view;
        detectAmplitudeAndLocation(view, x, 2);
        view.transientMarks.clear();
        view.measurePeaksInTrace(view.frontGroupView->group->traces.at(0), view.frontGroupView, 0);

        const QList<const TransientMark*> texts = labels(view);
        // Amplitude and location are both on, yet a single peak carries one label.
        QCOMPARE(texts.size(), 1);
        const QFont& font = texts.first()->font;
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSizeF(), 14.0);
        // The one-pixel images are never painted on. They only supply a resolution for the font
        // metrics, with dots per inch converted to dots per metre by dividing by 0.0254.
        QImage screen(1, 1, QImage::Format_ARGB32);
        QImage print(1, 1, QImage::Format_ARGB32);
        screen.setDotsPerMeterY(qRound(72 / 0.0254));
        print.setDotsPerMeterY(qRound(288 / 0.0254));
        // 288 is four times 72, so the height should grow about fourfold. Asking for more than
        // three leaves room for rounded metrics, while a font sized in pixels would not grow at
        // all.
        QVERIFY(QFontMetrics(font, &print).height() > 3 * QFontMetrics(font, &screen).height());
    }

    // ---- The threshold line ----

    void thresholdLine_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("level");   // data units

        // absoluteYMax 8 (displayed units = data units x 2), so 50 % is 4 displayed units.
        QTest::newRow("percentage, positive") << 50.0 << true << 1 << 2.0;
        // In automatic mode the minimum of -4 outweighs the maximum of 3, so the line goes to the
        // negative side: 50 % of 8 is 4 displayed units, or -2 in data units.
        QTest::newRow("percentage, automatic goes negative") << 50.0 << true << 0 << -2.0;
        // The threshold is entered without a sign and the direction supplies it: 3 displayed units
        // divided by the scale of 2 give -1.5.
        QTest::newRow("absolute, negative") << 3.0 << false << -1 << -1.5;
    }

    void thresholdLine()
    {
        QFETCH(double, threshold);
        QFETCH(bool, percentage);
        QFETCH(int, direction);
        QFETCH(double, level);

        MeasuredGraph graph(indices(5), {{{0, 3, -4, 2, 0}}});
        GraphView& view = *graph.view;
        GroupView& panel = *view.frontGroupView;
        panel.yDisplayScale = 2;
        // Set by hand instead of through calculateAbsoluteYMax(). It matches the data: a size of 4
        // times the scale of 2.
        view.absoluteYMax = 8;
        view.drawPeakThreshold(threshold, percentage, direction);
        int left = 0;
        int right = 0;
        int row = 0;
        panel.convertToScreenCoordinate(view.xDisplayMin, level, left, row);
        // Both calls use the same level and so give the same row. They are made separately to find
        // the left and the right end of the line.
        panel.convertToScreenCoordinate(view.xDisplayMax, level, right, row);
        // The line is drawn one pixel above the row of its level. thresholdLineY is relative to
        // the panel, whereas the overlay line below includes the panel's position.
        QCOMPARE(int(view.thresholdLineY), row - 1);
        QCOMPARE(view.overlayItems.size(), 1);
        const QLine expected(panel.left() + left, panel.top() + row - 1, panel.left() + right, panel.top() + row - 1);
        QCOMPARE(view.overlayItems.first().lines, QList<QLine>{expected});
        // Drawing again replaces the line; erasing removes it.
        view.drawPeakThreshold(threshold, percentage, direction);
        QCOMPARE(view.overlayItems.size(), 1);
        view.erasePeakThreshold();
        QVERIFY(view.overlayItems.isEmpty());
    }

    // ---- The command ----

    void noFrontGroupWarnsAndMeasuresNothing()
    {
        MeasuredGraph graph(indices(3), {});
        GraphView& view = *graph.view;
        QVERIFY(!view.frontGroupView);
        LogRecorder log(&view);
        QString text;
        ModalAnswerer answerer;
        // The answer has to be arranged before the command runs, because the message box blocks
        // inside peakMeasure(). The text is copied in the callback, while the box still exists.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* box) {
            text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        });
        view.peakMeasure();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY2(text.startsWith(QStringLiteral("Can't process the file")), qPrintable(text));
        QVERIFY(log.lines.isEmpty());
    }

    void toolbarBypassMeasuresWithTheStoredSettings()
    {
        const QList<double> x = indices(6);
        MeasuredGraph graph(x, {{{0, 5, 0, 3, 7, 0}}});
        GraphView& view = *graph.view;
        // The view starts without a peak type, so the 3 found after the command can only have come
        // from the preferences.
        QCOMPARE(view.peakType, 0);
        GraphPreferences& prefs = graphPreferences();
        prefs.bypassPeakDialog = true;
        prefs.peakType = 3;
        prefs.peakLocation = true;
        prefs.peakRestrictRange = false;
        prefs.peakThreshold = 0;   // used as it is, without the dialog's repair
        graph.host->setFromToolbar(true);
        view.xDisplayMin = 0;
        view.xDisplayMax = 5;
        view.frontGroupView->yDisplayScale = 1;
        view.xDisplayScale = 1;
        // Without units the headers end in a bare "Peak Current" and "Location ", as expected
        // below.
        view.xDisplayUnits = SIUnits();
        LogRecorder log(&view);
        ModalAnswerer none(300);
        // Should a dialog open after all, Escape closes it and the test fails on the answer count
        // instead of waiting for input.
        none.pressEscape();
        view.peakMeasure();
        QCOMPARE(none.answeredCount(), 0);
        QCOMPARE(view.peakType, 3);
        QVERIFY(!log.lines.isEmpty());
        // The first line of the log names the command. Only its end is compared, and the remaining
        // lines are checked as a whole after that.
        QVERIFY2(log.lines.first().endsWith(QStringLiteral("|measure peaks  ")), qPrintable(log.lines.first()));
        QCOMPARE(log.lines.mid(1), (QStringList{QStringLiteral("header Peak Current\tLocation \t"),
                                                QStringLiteral("row 0 1 5\t1\t"), QStringLiteral("row 0 1 7\t4\t"),
                                                QStringLiteral("row 0 1 "), QStringLiteral("finished")}));
    }

    // A picture for looking at: every action potential of a sample recording with its cross,
    // width line and labels.
    void screenshotOfAnAllMeasurement()
    {
        const QString path = QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/17o05027_ic_ramp.abf");
        if (!QFile::exists(path))
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");
        // The view receives a plain pointer to the document, which stays owned here. The host is
        // deleted at the end of the test, before the document goes out of scope.
        auto document = std::make_unique<GraphDocumentImport>(fourCharCode("ABF "));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(document->readData(file), 0);
        // A recording may arrive without groups, and the view builds its panels from that list, so
        // the groups have to exist before createGroupViewsFromGroupList() is called.
        if (document->groups.isEmpty())
            document->createGroupsFromTraceGroupNumbers();
        QPointer<StandInGraphHost> host = new StandInGraphHost;
        GraphView& view = *host->view;
        view.initializeGraphView(host, document.get());
        view.createGroupViewsFromGroupList();
        view.adjustEpisodeCount();
        host->resize(900, 560);
        host->show();
        // Waits until the window is really on screen, so that the panels have their final size
        // before marks are placed in pixels.
        QVERIFY(QTest::qWaitForWindowExposed(host));
        QVERIFY(view.frontGroupView);
        // Half a second of the first sweep: a few action potentials.
        for (qsizetype i = 1; i < view.episodesDisplayed.size(); ++i)
            view.episodesDisplayed[i] = false;
        view.xDisplayMin = 0.0;
        view.xDisplayMax = 0.5;
        view.xAxisDisplayRangeChanged();
        view.fullRedraw();
        view.repaint();

        view.peakType = 3;
        view.peakDirection = 1;
        view.peakThreshold = 50;
        view.peakAmplitude = true;
        view.peakLocation = true;
        view.peakWidth = true;
        view.peakRise = true;
        view.peakRestrictRange = false;
        view.peakMultiEpisodeStartNewTable = false;
        LogRecorder log(&view);
        view.measurePeaksInGroup(view.frontGroupView);
        // Only asks for some rows and a width label; the details are left to whoever looks at the
        // picture.
        QVERIFY(valueRows(log).size() > 0);
        QVERIFY(hasLabel(view, QStringLiteral("Width")));

        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        // Creating the path "." makes the folder itself, including missing parents, and succeeds
        // if it already exists.
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QImage marked = view.composedPicture();
        QImage picture = host->grab().toImage();
        QPainter painter(&picture);
        // The composed picture, which contains the marks, is painted over the grabbed window at
        // the place the view occupies in the host.
        painter.drawImage(view.mapTo(host.data(), QPoint(0, 0)), marked);
        // Painting has to be finished before the image is saved.
        painter.end();
        QVERIFY(picture.save(folder.filePath(QStringLiteral("peaks-all.png"))));
        delete host.data();
    }
};

// Supplies the program's main function for this class. The moc file is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same translation unit.
VESPOLAR_GRAPHVIEW_TEST_MAIN(PeakMeasureTest)
#include "tst_peakmeasure.moc"
