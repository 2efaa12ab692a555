// Cursor measurement: the statistics of one trace, the results-log text and the labels.

#include "MeasurementFixture.h"

#include "graph-view/GraphPreferences.h"
#include "graph-view/ViewOverlay.h"
#include "standin/GraphViewTestMain.h"

#include <QFontMetrics>

#include <cmath>
#include <limits>

namespace {

// Compares a measured value with an expected one. The tolerance is 1e-12 absolute up to magnitude
// 1 and relative above it, so an expectation near 1e9 accepts a difference of about 1e-3.
bool matches(double a, double b)
{
    // NaN compares unequal even to itself, so an expected NaN needs its own test. A NaN result
    // against a finite expectation fails through the comparison below, which is then false.
    if (std::isnan(b))
        return std::isnan(a);
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One bit per statistic, so that a test row can combine them with |. All eight together give 255,
// the value used by the "everything" row.
enum Flag { Amplitude = 1, SD = 2, SEM = 4, Variance = 8, Area = 16, Count = 32, Minimum = 64, Maximum = 128 };

// Assigns all eight switches, not just the chosen ones, so whatever the view had switched on
// before is switched off unless its bit is in flags.
void chooseStatistics(GraphView& view, int flags)
{
    view.measureAvAmplitude = flags & Amplitude;
    view.measureStdDeviation = flags & SD;
    view.measureStandardError = flags & SEM;
    view.measureVariance = flags & Variance;
    view.measureArea = flags & Area;
    view.countPoints = flags & Count;
    view.measureMinimumLevel = flags & Minimum;
    view.measureMaximumLevel = flags & Maximum;
}

const QList<double> kRegular{0, 1, 2, 3, 4};
// The steps are 1, 2, 0.5 and 4.5, all different, so an area computed with one common sample
// interval would not match the expected values.
const QList<double> kIrregular{0, 1, 3, 3.5, 8};

} // namespace

// Tests the measurement at two levels. statisticsOfOneTrace calls the single Measure functions on
// a bare trace, while the other tests run measureBetweenCursors on a whole graph and look at what
// it leaves behind: the lines caught by a LogRecorder and the view's transientMarks. In both cases
// measureMin and measureMax must be set before the call, in the units of the X data.
class CursorStatisticsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so preferences changed by
    // one case do not reach the next.
    void init() { graphPreferences() = GraphPreferences(); }

    // The expected lists use two divisors: S.D. divides the sum of squares by n - 1, variance
    // divides it by n. S.E.M. is the S.D. over the square root of n.
    void statisticsOfOneTrace_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // amplitude, S.D., S.E.M., variance, area, count, minimum, maximum
        QTest::addColumn<QList<double>>("expected");

        const QList<double> rising{1, 2, 3, 4, 5};
        const QList<double> even{2, 4, 6, 8, 10};
        // Both range ends count as inside: the samples 2, 3 and 4 give a sum of squares of 2,
        // hence S.D. sqrt(2 / 2) = 1 and variance 2 / 3. The area is the sum 9 times the spacing
        // 1.
        QTest::newRow("regular X, ends on samples")
            << kRegular << rising << 1.0 << 3.0 << QList<double>{3, 1, std::sqrt(1.0 / 3), 2.0 / 3, 9, 3, 2, 4};
        // Each sample is weighted by its distance to the sample before it, even when that one lies
        // outside the range: 4 * 1 + 6 * 2 + 8 * 0.5 = 20.
        QTest::newRow("irregular X, ends on samples, previous-sample area")
            << kIrregular << even << 1.0 << 3.5 << QList<double>{6, 2, std::sqrt(8.0 / 6), 8.0 / 3, 20, 3, 4, 8};
        // The first sample has no predecessor, so its width runs from the range start: 2 * (0.5 -
        // 0) + 4 * (1 - 0.5) = 3.
        QTest::newRow("irregular X, first sample's area from the range start")
            << QList<double>{0.5, 1, 3, 3.5, 8} << even << 0.0 << 1.0
            << QList<double>{3, std::sqrt(2.0), 1, 1, 3, 2, 2, 4};
        // No sample lies between 4 and 6, so the amplitude falls back to the value 8 at X = 3.5,
        // while the count and the other statistics stay 0.
        QTest::newRow("empty range on irregular X: nearest sample")
            << kIrregular << even << 4.0 << 6.0 << QList<double>{8, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("empty range on regular X: nearest sample, no area")
            << kRegular << rising << 1.2 << 1.4 << QList<double>{2, 0, 0, 0, 0, 0, 0, 0};
        // The nearest-sample fallback does not apply here: past the end of the data even the
        // amplitude is 0.
        QTest::newRow("range beyond the data")
            << kRegular << rising << 10.0 << 12.0 << QList<double>{0, 0, 0, 0, 0, 0, 0, 0};
        // A single sample leaves n - 1 = 0, so S.D. and S.E.M. are NaN, whereas variance divides
        // by n = 1 and is 0. On regular X the sample still has a full interval of area, 3 * 1.
        QTest::newRow("zero width on a sample")
            << kRegular << rising << 2.0 << 2.0 << QList<double>{3, NaN, NaN, 0, 3, 1, 3, 3};
        QTest::newRow("zero width on the last sample")
            << kRegular << rising << 4.0 << 4.0 << QList<double>{5, NaN, NaN, 0, 5, 1, 5, 5};
        // On irregular X the width comes from the distance to the range start, which is 0 here, so
        // the area is 0 although one point is counted.
        QTest::newRow("zero width on the first sample of irregular X")
            << kIrregular << even << 0.0 << 0.0 << QList<double>{2, NaN, NaN, 0, 0, 1, 2, 2};
        const double offset = 1e9;
        QTest::newRow("constant trace on an offset: S.D. exactly 0")
            << kRegular << QList<double>{offset + 0.1, offset + 0.1, offset + 0.1, offset + 0.1, offset + 0.1}
            << 0.0 << 4.0
            << QList<double>{offset + 0.1, 0, 0, 0, 5 * (offset + 0.1), 5, offset + 0.1, offset + 0.1};
        // The deviations are -2 to 2, with squares summing to 10. The squares of the raw values
        // are near 1e18, where neighbouring doubles lie 128 apart, so a difference of raw sums of
        // squares would lose this spread.
        QTest::newRow("spread on a large offset keeps its digits")
            << kRegular << QList<double>{offset + 1, offset + 2, offset + 3, offset + 4, offset + 5} << 0.0 << 4.0
            << QList<double>{offset + 3, std::sqrt(2.5), std::sqrt(0.5), 2, 5 * offset + 15, 5, offset + 1,
                             offset + 5};
        QTest::newRow("minimum and maximum with ties")
            << kRegular << QList<double>{3, 1, 5, 1, 5} << 0.0 << 4.0
            << QList<double>{3, 2, std::sqrt(0.8), 3.2, 15, 5, 1, 5};
        // Only the three X positions that have a Y value take part, so the mean is 6 / 3 and the
        // count 3, not 5.
        QTest::newRow("Y shorter than X")
            << kRegular << QList<double>{1, 2, 3} << 0.0 << 4.0
            << QList<double>{2, 1, std::sqrt(1.0 / 3), 2.0 / 3, 6, 3, 1, 3};
    }

    void statisticsOfOneTrace()
    {
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QList<double>, expected);

        GraphView view;
        std::unique_ptr<XColumn> xColumn(valuesXColumn(x));
        std::unique_ptr<Column> yColumn(valuesColumn(y));
        // The trace gets plain pointers and the unique_ptrs keep ownership. Declared after the
        // columns, the trace is destroyed before them.
        Trace trace(1, xColumn.get(), yColumn.get());
        view.measureMin = from;
        view.measureMax = to;
        // The order here must match that of the expected lists and of names below, since all three
        // are read by the same index.
        const QList<double> got{double(view.MeasureAvAmplitude(&trace)),  double(view.MeasureStdDeviation(&trace)),
                                double(view.MeasureStandardError(&trace)), double(view.MeasureVariance(&trace)),
                                double(view.MeasureArea(&trace)),          double(view.MeasureNumberOfPoints(&trace)),
                                double(view.MeasureMinimum(&trace)),       double(view.MeasureMaximum(&trace))};
        const char* names[] = {"amplitude", "S.D.", "S.E.M.", "variance", "area", "count", "minimum", "maximum"};
        for (int k = 0; k < 8; ++k)
            QVERIFY2(matches(got.at(k), expected.at(k)),
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(names[k]).arg(got.at(k), 0, 'g', 17)
                                    .arg(expected.at(k), 0, 'g', 17)));
    }

    void logText_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("row");

        // The cast is needed because Qt Test checks that the type of each value is that of its
        // column, and an unscoped enumerator is not an int. Combinations made with | already are.
        QTest::newRow("default") << int(Amplitude) << "Measure Average Amplitude " << "Current (pA)" << "40";
        QTest::newRow("S.D. and variance")
            << (SD | Variance) << "Measure S.D. , Variance " << "S.D. Current (pA)\tVariance Current (pA^2)"
            << "10\t66.6667";
        // Without any statistic the title loses its trailing space, and the header and row are
        // still written, with empty text.
        QTest::newRow("nothing chosen") << 0 << "Measure" << "" << "";
        QTest::newRow("area and count")
            << (Area | Count) << "Measure Area , Number Of Points "
            << "Area Current ( pA.ms )\tNumber Of Points" << "120\t3";
        QTest::newRow("everything")
            << 255 << "Measure Average Amplitude , S.D. , S.E.M. , Variance , Area , Number Of Points , Minimum , Maximum "
            << "Current (pA)\tS.D. Current (pA)\tS.E.M. Current (pA)\tVariance Current (pA^2)\t"
               "Area Current ( pA.ms )\tNumber Of Points\tMin Current (pA)\tMax Current (pA)"
            << "40\t10\t5.7735\t66.6667\t120\t3\t30\t50";
    }

    // Data held in A and s, shown in pA and ms; the variance's prefix is chosen anew for the
    // squared Y range (0 ... 4e-22 A^2 here), which gives pA^2.
    void logText()
    {
        QFETCH(int, flags);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QString, row);

        // The range 0.002 to 0.004 takes in 30, 40 and 50 pA: mean 40, S.D. 10, S.E.M. 10 /
        // sqrt(3) = 5.7735, variance 200 / 3 = 66.6667, and area 120 pA times 1 ms.
        MeasuredGraph graph({0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007},
                            {{{10e-12, 20e-12, 30e-12, 40e-12, 50e-12, 60e-12, 70e-12, 80e-12}}}, QStringLiteral("s"),
                            QStringLiteral("A"));
        GraphView& view = *graph.view;
        graph.host->setCaption(QStringLiteral("Cell 1"));
        view.xDisplayMin = 0;
        view.xDisplayMax = 0.007;
        graph.panel(0)->yDisplayMin = 0;
        // The displayed Y range ends below the measured samples of 30 to 50 pA. They are expected
        // in full, so this range has a say in the units but does not clip the data.
        graph.panel(0)->yDisplayMax = 20e-12;
        chooseStatistics(view, flags);
        view.measureMin = 0.002;
        view.measureMax = 0.004;
        LogRecorder log(&view);
        view.measureBetweenCursors();
        QCOMPARE(log.lines, QStringList({QStringLiteral("file Cell 1|") + title, QStringLiteral("header ") + header,
                                         QStringLiteral("row 0 1 ") + row, QStringLiteral("finished")}));
    }

    void groupsAndEpisodesMeasured_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("allGroups");
        QTest::addColumn<QStringList>("rows");

        // The empty line is itself a row with no text after its prefix. The other two cases expect
        // none, even after their single group.
        QTest::newRow("all groups: an empty line after each")
            << 2 << true << QStringList{"header Current", "row 0 1 2", "row 0 1 4", "row 0 1 ",
                                        "header Current", "row 0 1 6", "row 0 1 8", "row 0 1 "};
        QTest::newRow("front group only") << 2 << false << QStringList{"header Current", "row 0 1 2", "row 0 1 4"};
        QTest::newRow("one panel: front group even with all groups")
            << 1 << true << QStringList{"header Current", "row 0 1 2", "row 0 1 4"};
    }

    // Each group has three episodes; the second is masked, so two rows per group.
    void groupsAndEpisodesMeasured()
    {
        QFETCH(int, groups);
        QFETCH(bool, allGroups);
        QFETCH(QStringList, rows);

        // Every episode is constant at its own level, so the mean in a row tells which episode it
        // came from. A 3 or a 7 in the log would mean that a masked one was measured.
        const QList<QList<double>> first{{2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
        const QList<QList<double>> second{{6, 6, 6}, {7, 7, 7}, {8, 8, 8}};
        QList<QList<QList<double>>> content{first};
        if (groups == 2)
            content.append(second);
        MeasuredGraph graph({0, 1, 2}, content);
        GraphView& view = *graph.view;
        view.episodesDisplayed = {true, true, true};
        view.episodesMasked = {false, true, false};
        view.measureAllGroups = allGroups;
        view.measureMin = 0;
        view.measureMax = 2;
        view.setFrontGroup(graph.panel(0));
        LogRecorder log(&view);
        view.measureBetweenCursors();
        // Drops the first line, which names the file, and the last, which marks the end, leaving
        // the headers and rows.
        QCOMPARE(log.lines.mid(1, log.lines.size() - 2), rows);
    }

    // With no front panel there is neither header nor row, but the log must still be closed with
    // its finishing line.
    void noFrontPanelWritesOnlyTitle()
    {
        MeasuredGraph graph({0, 1, 2}, {{{1, 2, 3}}});
        GraphView& view = *graph.view;
        view.frontGroupView = nullptr;
        LogRecorder log(&view);
        view.measureBetweenCursors();
        QCOMPARE(log.lines.size(), 2);
        QVERIFY(log.lines.first().startsWith(QStringLiteral("file ")));
        QCOMPARE(log.lines.last(), QStringLiteral("finished"));
    }

    void labelsAreTransientMarks_data()
    {
        QTest::addColumn<double>("sign");
        QTest::newRow("positive amplitude") << 1.0;
        QTest::newRow("negative amplitude: labels one line lower") << -1.0;
    }

    void labelsAreTransientMarks()
    {
        QFETCH(double, sign);
        // Four significant decimals more than the label can show: 12.3456 pA is rounded to five
        // digits as 12.346. The two samples in the range give an area of 2 * 12.3456 * 1 ms =
        // 24.6912, shown as 24.691.
        const double a = 12.3456e-12 * sign;
        MeasuredGraph graph({0, 0.001, 0.002, 0.003}, {{{a, a, a, a}}}, QStringLiteral("s"), QStringLiteral("A"));
        GraphView& view = *graph.view;
        GroupView* panel = graph.panel(0);
        view.xDisplayMin = 0;
        view.xDisplayMax = 0.003;
        panel->yDisplayMin = -20e-12;
        panel->yDisplayMax = 20e-12;
        chooseStatistics(view, Amplitude | SD | SEM | Variance | Area);
        view.measureMin = 0.001;
        view.measureMax = 0.002;
        // Emptied first, so that the size and indices checked below concern only the marks of this
        // measurement.
        view.transientMarks.clear();
        view.measureBetweenCursors();

        // The units as the column header shows them, brackets included.
        QCOMPARE(view.transientMarks.size(), 5);
        const QString amplitudeText = sign > 0 ? QStringLiteral("Amplitude = 12.346 (pA)")
                                               : QStringLiteral("Amplitude = -12.346 (pA)");
        QCOMPARE(view.transientMarks.at(0).text, amplitudeText);
        QCOMPARE(view.transientMarks.at(1).text, QStringLiteral("S.D. = 0 (pA)"));
        QCOMPARE(view.transientMarks.at(2).text, QStringLiteral("S.E.M. = 0 (pA)"));
        QCOMPARE(view.transientMarks.at(3).text, QStringLiteral("Variance = 0 (pA^2)"));
        const QString areaText = sign > 0 ? QStringLiteral("Area = 24.691 ( pA.ms )")
                                          : QStringLiteral("Area = -24.691 ( pA.ms )");
        QCOMPARE(view.transientMarks.at(4).text, areaText);
        int px = 0;
        int py = 0;
        panel->convertToScreenCoordinate(0.002, a, px, py);
        // The labels start 2 pixels right of the range end at the height of the mean. The
        // converted point is relative to the panel, so the panel's position is added to reach the
        // coordinates of the marks.
        const QPoint anchor(panel->left() + px + 2, panel->top() + py + (sign < 0 ? 14 : 0));
        // Only the first four labels are stacked here, 14 pixels apart. The fifth, the area, is
        // placed by a different rule.
        for (int k = 0; k < 4; ++k)
            QCOMPARE(view.transientMarks.at(k).baseline, anchor + QPoint(0, 14 * k));
    }

    void labelAtRightEdgeStaysInPlot()
    {
        MeasuredGraph graph({0, 1, 2, 3}, {{{1, 2, 3, 4}}});
        GraphView& view = *graph.view;
        GroupView* panel = graph.panel(0);
        chooseStatistics(view, Amplitude | Area | Count);
        view.measureMin = 2;
        // With the range ending at the right edge of the display, a label begun just beyond that
        // end would leave the plot, so it has to be moved left.
        view.measureMax = view.xDisplayMax;
        view.transientMarks.clear();
        view.measureBetweenCursors();
        QCOMPARE(view.transientMarks.size(), 3);
        for (const TransientMark& mark : std::as_const(view.transientMarks)) {
            // The width is taken with the mark's own font, since the text extends right from its
            // baseline point by that amount.
            const int width = QFontMetrics(mark.font).horizontalAdvance(mark.text);
            QVERIFY2(mark.baseline.x() + width <= panel->left() + panel->plotRect.right(), qPrintable(mark.text));
            QVERIFY(mark.baseline.x() >= panel->left() + panel->plotRect.left());
        }
        // The area and count labels stand centred on the middle of the range.
        const TransientMark& count = view.transientMarks.at(2);
        QCOMPARE(count.text, QStringLiteral("Number of Points = 2"));
        // Without units nothing follows the value.
        QCOMPARE(view.transientMarks.at(0).text, QStringLiteral("Amplitude = 3.5"));
    }

    // The label shows the count with five digits like every other label; the log keeps it whole.
    void countOfManyPointsLabelledWithFiveDigits()
    {
        // Six digits, one more than a label shows, so that label and log must differ: 123456
        // becomes 1.2346e+05 in the label.
        const int n = 123456;
        QList<double> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = i;
        MeasuredGraph graph(x, {{QList<double>(n, 1.0)}});
        GraphView& view = *graph.view;
        chooseStatistics(view, Count);
        view.measureMin = 0;
        // Both ends are included, so 0 to n - 1 covers exactly n samples.
        view.measureMax = n - 1;
        view.transientMarks.clear();
        LogRecorder log(&view);
        view.measureBetweenCursors();
        QCOMPARE(view.transientMarks.size(), 1);
        QCOMPARE(view.transientMarks.at(0).text, QStringLiteral("Number of Points = 1.2346e+05"));
        QVERIFY(log.lines.contains(QStringLiteral("row 0 1 123456")));
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it
// for its meta-object code to be compiled.
VESPOLAR_GRAPHVIEW_TEST_MAIN(CursorStatisticsTest)
#include "tst_cursorstatistics.moc"
