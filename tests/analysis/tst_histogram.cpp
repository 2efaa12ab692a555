// Histograms: the bins, the density, the bin-width rule, the bootstrap and resampled
// histograms, hidden panels and the refusal of an unbounded bin count.

#include "NewGraphFixture.h"

#include "analysis/HistogramDialog.h"
#include "framework/WindowManagerApplication.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// A constant seed makes successive bootstrap runs draw the same random sequence. It is a plain
// function because setBootstrapSeedSource is handed its address.
unsigned fixedSeed()
{
    return 4242;
}

// Histogram options without the bootstrap, over the whole X range.
void plainOptions(GraphView* view, double width, bool centred)
{
    view->binWidth = width;
    view->zeroCenteredBins = centred;
    // Plain counts, titled "Count". A test that wants the density clears this flag after calling
    // plainOptions, since the call sets it again.
    view->simpleHistogram = true;
    view->includeHistogramErrorBars = false;
    view->includeHistogramConfidenceIntervals = false;
    view->includeResampledHistogram = false;
    // The X values in these tests run from 0 in steps of 1 to a few thousand at most, so these
    // limits leave no sample out.
    view->histogramRangeMin = -1e9;
    view->histogramRangeMax = 1e9;
}

// Values on and beside the bin edges and centres of width w, as recorded data hold them.
QList<double> edgeValues(double w)
{
    QList<double> values;
    // 61 multiples, four expressions and three neighbouring doubles give 732 values. k * w and k /
    // (1 / w) name the same edge but can round to different doubles, so both are tried.
    for (int k = -30; k <= 30; ++k)
        for (double e : {k * w, k / (1 / w), (k + 0.5) * w, (k - 0.5) * w})
            values << std::nextafter(e, -qInf()) << e << std::nextafter(e, qInf());
    return values;
}

// The histogram as the bin formula gives it: floor(y / w), or floor(y / w + 0.5) for bins
// centred on zero, over the finite values.
struct Binned {
    // The centre of the lowest occupied bin, not its lower edge.
    double firstCentre = 0;
    // One entry for each bin from the lowest occupied to the highest occupied, with empty bins
    // between them kept as 0.
    QList<double> counts;
};

// Needs at least one finite value, otherwise low and high stay infinite and no bin count follows
// from them. For -0.5, 0.4, 0.6 with w = 1 and centred bins, the indices are floor(0), floor(0.9)
// and floor(1.1), that is 0, 0, 1, so the first centre is 0 and the counts are 2 and 1.
Binned binnedByDivision(const QList<double>& values, double w, bool centred)
{
    auto bin = [&](double y) { return centred ? std::floor(y / w + 0.5) : std::floor(y / w); };
    double low = qInf();
    double high = -qInf();
    // Only finite values may set the range, because one infinite sample would make the number of
    // bins unbounded.
    for (double y : values)
        if (std::isfinite(y)) {
            low = std::min(low, y);
            high = std::max(high, y);
        }
    Binned binned;
    const double first = bin(low);
    // A centred bin k has its middle at k * w, an aligned one half a width above its lower edge.
    // With w = 1, the value -0.5 falls in aligned bin -1, whose centre is -0.5.
    binned.firstCentre = centred ? first * w : (first + 0.5) * w;
    // Both end bins are included, hence the + 1: a constant trace has bin(high) equal to first and
    // gets one bin.
    binned.counts.fill(0.0, qsizetype(bin(high) - first + 1));
    for (double y : values) {
        // The index stays a double until it has passed the range check. NaN fails k >= 0, minus
        // infinity fails it too, and plus infinity fails the upper bound, so the conversion to an
        // integer index sees finite values in range only.
        const double k = bin(y) - first;
        if (k >= 0 && k < binned.counts.size())
            binned.counts[qsizetype(k)] += 1;
    }
    return binned;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// the suffix _data. A failing QVERIFY or QCOMPARE returns from the slot, which is why a result
// pointer is verified before it is dereferenced.
class HistogramTest : public QObject
{
    Q_OBJECT

private slots:
    void bins_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QList<double>>("centres");
        QTest::addColumn<QList<double>>("counts");
        // Centred bins of width 1 have edges at -0.5, 0.5 and 1.5, so 0 and 0.4 share the first
        // bin and 0.6 and 1.0 the second.
        QTest::newRow("zero-centred") << QList<double>{0, 0.4, 0.6, 1.0} << true << QList<double>{0, 1}
                                      << QList<double>{2, 2};
        // The same values with edges at 0, 1 and 2: the first three fall below 1, and 1.0 lies on
        // an edge and belongs to the bin above it.
        QTest::newRow("zero-aligned") << QList<double>{0, 0.4, 0.6, 1.0} << false << QList<double>{0.5, 1.5}
                                      << QList<double>{3, 1};
        // -0.5 is the lower edge of the bin centred on 0. Bins include their lower edge, so no bin
        // centred on -1 appears.
        QTest::newRow("-0.5 zero-centred") << QList<double>{-0.5, 0.4, 0.6} << true << QList<double>{0, 1}
                                           << QList<double>{2, 1};
        // Rounding toward zero would put -0.5 in bin 0. The floor puts it in bin -1 and leaves 0.4
        // and 0.6 in bin 0.
        QTest::newRow("-0.5 zero-aligned") << QList<double>{-0.5, 0.4, 0.6} << false << QList<double>{-0.5, 0.5}
                                           << QList<double>{1, 2};
    }

    void bins()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, centred);
        QFETCH(QList<double>, centres);
        QFETCH(QList<double>, counts);
        // The X column is made as long as the row's value list, so each value has its own sample.
        MeasuredGraph graph(series(0, 1, int(values.size())), {{values}});
        plainOptions(graph.view, 1.0, centred);
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QCOMPARE(columnTitles(result), (QStringList{"Current", "Count"}));
        // Lists are compared element by element with ==, so the centres must match exactly. These
        // rows use width 1 and centres that doubles hold exactly.
        QCOMPARE(valuesOf(result->columns.at(0)), centres);
        QCOMPARE(valuesOf(result->columns.at(1)), counts);
        // Counts are drawn as histogram bars without a line, whereas the density has its line on.
        QVERIFY(result->traces.at(0)->showHistogram && !result->traces.at(0)->showLine);
    }

    // Every sample lands in the bin of the division, also exactly on or one step beside an
    // edge, beside NaN and infinite samples, and whatever the order or spread of the values.
    void binsAreThoseOfTheDivision_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("centred");
        // Eight widths with both alignments give 16 rows. 0.25, 1.0 and 2.5 are exact in binary,
        // the others are not, so their edges carry rounding.
        for (double w : {0.1, 0.3, 0.7, 1.0 / 3, 2.5, 0.25, 1.0, 7e-12})
            for (bool centred : {false, true})
                QTest::addRow("edges of %g, %s", w, centred ? "centred" : "aligned")
                    << edgeValues(w) << w << centred;
        const double nan = qQNaN();
        const double inf = qInf();
        // The first sample is NaN, so a range search that starts from the first value and then
        // compares would never leave NaN.
        QTest::newRow("NaN and infinite samples")
            << QList<double>{nan, 0.3, -inf, 0.6, nan, inf, 0.9, 0.2} << 0.1 << false;
        QTest::newRow("only NaN but one") << QList<double>{nan, nan, 0.7, nan} << 0.1 << true;
        // In doubles 0.3 / 0.1 is just below 3, so all four samples belong to bin 2 with its
        // centre near 0.25, not to bin 3.
        QTest::newRow("constant") << QList<double>{0.3, 0.3, 0.3, 0.3} << 0.1 << false;
        // 1.0 / 0.1 is exactly 10, so the largest value opens a bin of its own: indices 0 to 10,
        // 11 bins.
        QTest::newRow("last value on the last edge") << QList<double>{0.05, 0.5, 1.0} << 0.1 << false;
        QTest::newRow("largest value first") << QList<double>{9.95, 0.05, 3.3, 6.6} << 0.1 << true;
        // About 400000 bins lie between the clusters, nearly all of them empty, and each still
        // needs its entry of 0.
        QTest::newRow("two far clusters") << QList<double>{0.0, 0.1, 4e4, 4e4 + 0.1, 0.2} << 0.1 << false;
        // The indices run from -100000 to 100000, which makes 200001 bins.
        QTest::newRow("wider than 65536 bins")
            << (QList<double>{-1e4} + series(0, 0.37, 3000) + QList<double>{1e4}) << 0.1 << true;
        // The bin index is near 3e299, beyond any integer type. Only its difference from the first
        // index, here 0, can be converted.
        QTest::newRow("far from zero") << QList<double>{1e300, 1e300, 1e300} << 3.0 << false;
        // The indices differ by 0, 1 and 4, giving the counts 1, 1, 0, 0, 1. The index itself does
        // not fit in 32 bits.
        QTest::newRow("beyond whole numbers") << QList<double>{3e15, 3e15 + 1, 3e15 + 4} << 1.0 << true;
        // Only -1e-310 is below zero, so it alone is in bin -1. The other four, with -0.0 among
        // them, are in bin 0, which gives the counts 1 and 4.
        QTest::newRow("tiny values") << QList<double>{1e-310, -1e-310, 0.0, -0.0, 5e-324} << 0.1 << false;
    }

    void binsAreThoseOfTheDivision()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, width);
        QFETCH(bool, centred);
        MeasuredGraph graph(series(0, 1, int(values.size())), {{values}});
        plainOptions(graph.view, width, centred);
        // With scale 1 the displayed and the stored units are the same, so the width applies to
        // the raw values as it does in binnedByDivision.
        graph.view->frontGroupView->yDisplayScale = 1.0;
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        const Binned expected = binnedByDivision(values, width, centred);
        const QList<double> centres = valuesOf(result->columns.at(0));
        QCOMPARE(valuesOf(result->columns.at(1)), expected.counts);
        // first() must not be called on an empty list, so this check has to come before the next
        // comparison.
        QVERIFY(!centres.isEmpty());
        // For two doubles QCOMPARE allows a small relative difference, so the centre may be
        // computed by another expression than the reference uses. The counts above must be equal.
        QCOMPARE(centres.first(), expected.firstCentre);
    }

    void densityIntegratesToOne()
    {
        QList<double> y;
        for (int k = 0; k < 500; ++k)
            y << std::sin(k * 0.37) * 3;
        MeasuredGraph graph(series(0, 1, 500), {{y}}, {}, QStringLiteral("A"));
        graph.host->setCaption(QStringLiteral("Cell"));
        plainOptions(graph.view, 0.25, true);
        // Has to follow plainOptions, which turns plain counts on.
        graph.view->simpleHistogram = false;
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        QVERIFY(windows.only());
        QCOMPARE(windows.windows.front().name, QStringLiteral("Cell PDF"));
        const Column* density = windows.only()->columns.at(1);
        QCOMPARE(density->getTitle(), QStringLiteral("Current PDF"));
        // A density is per unit of the measured quantity, hence the power of -1.
        QCOMPARE(density->getUnits().power, short(-1));
        double sum = 0;
        // The integral is the sum of density times bin width, and 0.25 repeats the width given to
        // plainOptions. The two must be changed together.
        for (double v : valuesOf(density))
            sum += v * 0.25;
        QVERIFY(near(sum, 1.0, 1e-12));
        QVERIFY(windows.only()->traces.at(0)->showLine);
    }

    // The width kept, or replaced by a hundredth of the span rounded to two digits.
    void binWidthRule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("span");
        QTest::addColumn<qlonglong>("longest");
        QTest::addColumn<double>("expected");
        QTest::newRow("-50 to 150 pA, none stored") << 0.0 << 200.0 << 10000LL << 2.0;
        QTest::newRow("kept") << 5.0 << 200.0 << 10000LL << 5.0;
        // 200 / 50 is 4 bins, under the minimum of 10, so the width becomes 200 / 100 = 2.
        QTest::newRow("fewer than 10 bins") << 50.0 << 200.0 << 10000LL << 2.0;
        // 200 / 0.001 is 200000 bins, against a limit of 5000 for 10000 points.
        QTest::newRow("more than half the points") << 0.001 << 200.0 << 10000LL << 2.0;
        // The upper limit is inclusive: 200 / 10 is 20 bins and half of 40 is 20, so the width is
        // kept.
        QTest::newRow("20 bins and 40 points") << 10.0 << 200.0 << 40LL << 10.0;
        // Half of 41 is taken in whole numbers. With 20.5 as the limit, 20.25 bins would pass and
        // the width would be kept.
        QTest::newRow("20.25 bins and 41 points: the half is 20") << 200.0 / 20.25 << 200.0 << 41LL << 2.0;
        QTest::newRow("negative") << -1.0 << 200.0 << 10000LL << 2.0;
        QTest::newRow("not a number") << qQNaN() << 200.0 << 10000LL << 2.0;
        // A hundredth of a span of 0 would be a width of 0, so 1 is used instead.
        QTest::newRow("span 0") << 0.0 << 0.0 << 10000LL << 1.0;
        QTest::newRow("span not finite") << 0.0 << qInf() << 10000LL << 1.0;
        // A hundredth of 3.3333 is 0.033333, which two significant digits make 0.033.
        QTest::newRow("rounded to two digits") << 0.0 << 3.3333 << 10000LL << 0.033;
    }

    void binWidthRule()
    {
        QFETCH(double, width);
        QFETCH(double, span);
        QFETCH(qlonglong, longest);
        QFETCH(double, expected);
        QVERIFY(near(newgraphs::histogramBinWidth(width, span, longest), expected, 1e-12));
    }

    // The options dialog opens with the width the rule gives for the front panel's display,
    // in its displayed units; Cancel ends the command.
    void dialogProposesAWidthForTheDisplay()
    {
        MeasuredGraph graph(series(0, 1, 400), {{series(-50e-12, 0.5e-12, 400)}}, {}, QStringLiteral("A"));
        GroupView* front = graph.view->frontGroupView;
        front->yDisplayMin = -50e-12;
        front->yDisplayMax = 150e-12;
        // The display limits are in amperes, and the scale turns their span of 200e-12 into 200
        // pA. The expected width of 2 is therefore in pA.
        front->yDisplayScale = 1e12;
        graph.view->binWidth = 0.0;
        QString proposed;
        ModalAnswerer answerer;
        // The answer is arranged before the command, since the modal dialog holds up
        // convertToHistogram until it is closed. A QCOMPARE failing inside the lambda leaves the
        // lambda only, and the text then stays empty.
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("HistogramDialog"));
            proposed = dialog->findChild<QLineEdit*>(QStringLiteral("binWidth"))->text();
        });
        RecordingResultWindows windows;
        graph.view->convertToHistogram();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(proposed, QStringLiteral("2"));
        QVERIFY(windows.windows.empty());
    }

    // The width offered for a front panel shown from -50 to 150 pA: the stored one while it
    // gives from 10 bins to half the points, else a hundredth of the span. The dialog runs
    // with the dialog-showing flag up, so that the busy filter leaves its input alone.
    void dialogOffersAUsableWidth_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none stored") << 0.0 << 400 << "2";
        QTest::newRow("25 gives 8 bins") << 25.0 << 400 << "2";
        // 200 / 10 is 20 bins, exactly half of the 40 points, so the stored width is still
        // offered.
        QTest::newRow("10 with 40 points") << 10.0 << 40 << "10";
        // Half of 38 points is 19, one less than the 20 bins, so the offer falls back to 2.
        QTest::newRow("10 with 38 points") << 10.0 << 38 << "2";
    }

    void dialogOffersAUsableWidth()
    {
        QFETCH(double, stored);
        QFETCH(int, points);
        QFETCH(QString, shown);
        // The step divides by points - 1 so that the first sample is -50 and the last 150, the
        // limits of the display.
        MeasuredGraph graph(series(0, 1, points), {{series(-50, 200.0 / (points - 1), points)}}, {},
                            QStringLiteral("pA"));
        GroupView* front = graph.view->frontGroupView;
        front->yDisplayMin = -50;
        front->yDisplayMax = 150;
        front->yDisplayScale = 1;
        graph.view->binWidth = stored;
        QStringList seen;
        bool flagUp = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            seen << dialog->findChild<QLineEdit*>(QStringLiteral("binWidth"))->text()
                 << dialog->findChild<QLabel*>(QStringLiteral("binWidthUnits"))->text();
            // Read while the dialog is open, because the flag is down again once the command has
            // returned.
            flagUp = wmApp()->dialogShowing;
        });
        RecordingResultWindows windows;
        graph.view->convertToHistogram();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen, (QStringList{shown, "pA"}));
        QVERIFY(flagUp);
        QVERIFY(!wmApp()->dialogShowing);
        QVERIFY(windows.windows.empty());
    }

    // OK stores a width the histogram can use: an untouched one exactly as it was, a typed
    // one as typed while it is above 0, anything else the opening rule's width (1 on a flat
    // span). A resample count that is no number stores 0.
    void okStoresAUsableWidth_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("typed");  // null: left as shown
        QTest::addColumn<bool>("flat");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("resample");
        QTest::addColumn<int>("count");

        QTest::newRow("untouched keeps every digit") << 2.3456789 << QString() << false << 2.3456789 << "200" << 200;
        QTest::newRow("0") << 2.0 << "0" << false << 2.0 << "200" << 200;
        QTest::newRow("letters") << 2.0 << "abc" << false << 2.0 << "200" << 200;
        QTest::newRow("negative") << 2.0 << "-3" << false << 2.0 << "200" << 200;
        QTest::newRow("nan") << 2.0 << "nan" << false << 2.0 << "200" << 200;
        // 50 gives only 4 bins, which the opening rule would replace, but a typed width above 0 is
        // taken as it is.
        QTest::newRow("few bins, as typed") << 2.0 << "50" << false << 50.0 << "200" << 200;
        QTest::newRow("flat span") << 0.0 << "0" << true << 1.0 << "200" << 200;
        QTest::newRow("resample count not a number") << 2.0 << "5" << false << 5.0 << "abc" << 0;
    }

    void okStoresAUsableWidth()
    {
        QFETCH(double, stored);
        QFETCH(QString, typed);
        QFETCH(bool, flat);
        QFETCH(double, expected);
        QFETCH(QString, resample);
        QFETCH(int, count);
        // OK writes the width and the resample count to the shared preferences as well as to the
        // view, so the guard is in place before the command runs.
        PreferencesGuard preferences;
        const int points = 400;
        MeasuredGraph graph(series(0, 1, points),
                            {{flat ? QList<double>(points, 3.0) : series(-50, 200.0 / (points - 1), points)}});
        GraphView& view = *graph.view;
        plainOptions(&view, stored, true);
        GroupView* front = view.frontGroupView;
        front->yDisplayMin = flat ? 3 : -50;
        front->yDisplayMax = flat ? 3 : 150;
        front->yDisplayScale = 1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // A null string means that the field is left alone, which differs from typing an empty
            // text.
            if (!typed.isNull())
                dialog->findChild<QLineEdit*>(QStringLiteral("binWidth"))->setText(typed);
            dialog->findChild<QLineEdit*>(QStringLiteral("resampleNTimes"))->setText(resample);
        });
        // After OK in the options dialog the command asks for an X range in a second dialog, so
        // both answers must be ready beforehand. 0 to points - 1 covers every sample.
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("0")},
                      {QStringLiteral("toLineEdit"), QString::number(points - 1)}},
                     QStringLiteral("ok"));
        RecordingResultWindows windows;
        view.convertToHistogram();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(view.binWidth, expected);
        QCOMPARE(graphPreferences().binWidth, expected);
        QCOMPARE(view.numberOfTimesToResample, count);
        QCOMPARE(graphPreferences().numberOfTimesToResample, count);
        QVERIFY(windows.only());
    }

    void resampleControlsFollowTheirBox()
    {
        HistogramDialog dialog;
        const QStringList names{"resampleLabel", "resampleNTimes", "timesLabel"};
        // Counting the enabled widgets shows in one number whether all three change together: a
        // value of 1 or 2 would mean that one was left behind.
        const auto enabledCount = [&] {
            return std::count_if(names.begin(), names.end(),
                                 [&](const QString& name) { return dialog.findChild<QWidget*>(name)->isEnabled(); });
        };
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("resampledHistograms"));
        QCOMPARE(enabledCount(), 0);
        // click() toggles the box and emits its signals as a user's click does, and the second
        // click checks the way back.
        box->click();
        QCOMPARE(enabledCount(), 3);
        box->click();
        QCOMPARE(enabledCount(), 0);
    }

    void unusableWidthsFallBack_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("bins");
        // The span of 10 gives a width of 0.1, and the centred bins from 0 to 100 tenths make 101.
        QTest::newRow("0") << 0.0 << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 101;
        QTest::newRow("-1") << -1.0 << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 101;
        // The span is 0, so the width falls back to 1 and the three equal values share one bin.
        QTest::newRow("constant trace") << 0.0 << QList<double>{3, 3, 3} << 1;
    }

    void unusableWidthsFallBack()
    {
        QFETCH(double, width);
        QFETCH(QList<double>, values);
        QFETCH(int, bins);
        MeasuredGraph graph(series(0, 1, int(values.size())), {{values}});
        plainOptions(graph.view, width, true);
        // The front panel shows exactly the data range.
        graph.view->frontGroupView->yDisplayMin = values.first();
        // The first and last values are the minimum and maximum only because each row lists its
        // values in ascending order.
        graph.view->frontGroupView->yDisplayMax = values.last();
        graph.view->frontGroupView->yDisplayScale = 1.0;
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        QVERIFY(windows.only());
        QCOMPARE(valuesOf(windows.only()->columns.at(0)).size(), bins);
    }

    void tinyWidthIsRefusedWithoutAWindow()
    {
        MeasuredGraph graph(series(0, 1, 3), {{{0, 1, 2}}});
        // A span of 2 at this width would need about 2e12 bins, far more than memory could hold as
        // doubles, so the command must refuse before it allocates them or opens a window.
        plainOptions(graph.view, 1e-12, true);
        RecordingResultWindows windows;
        const QString text = warningOf([&] { graph.view->calculateHistogram(); });
        QCOMPARE(text, QStringLiteral("Not enough memory to complete command."));
        QVERIFY(windows.windows.empty());
    }

    void bootstrapIsReproducibleWithAFixedSeed()
    {
        QList<double> y;
        for (int k = 0; k < 300; ++k)
            y << std::fmod(k * 7.31, 10.0);
        MeasuredGraph graph(series(0, 1, 300), {{y}});
        plainOptions(graph.view, 1.0, true);
        graph.view->includeHistogramErrorBars = true;
        graph.view->includeHistogramConfidenceIntervals = true;
        // Set before both runs, so that each starts from the same seed.
        newgraphs::setBootstrapSeedSource(fixedSeed);
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        graph.view->calculateHistogram();
        // Cleared before the first check, because a failing check returns at once and would leave
        // the fixed seed in force for later tests.
        newgraphs::setBootstrapSeedSource(nullptr);
        QCOMPARE(int(windows.windows.size()), 2);
        const GraphDocument* first = windows.windows.at(0).document.get();
        const GraphDocument* second = windows.windows.at(1).document.get();
        QCOMPARE(columnTitles(first), (QStringList{"Current", "Count", "Upper Error Bar", "Lower Error Bar",
                                                   "95% Confidence Level", "5% Confidence Level"}));
        // Columns 2 to 5 hold the error bars and confidence levels, which depend on the random
        // draws.
        for (int c = 2; c < 6; ++c)
            QCOMPARE(valuesOf(first->columns.at(c)), valuesOf(second->columns.at(c)));
        const QList<double> counts = valuesOf(first->columns.at(1));
        const QList<double> upper95 = valuesOf(first->columns.at(4));
        const QList<double> lower5 = valuesOf(first->columns.at(5));
        // The strict comparison of the two levels rejects a band of zero width, which would
        // otherwise satisfy the first two comparisons.
        for (qsizetype k = 0; k < counts.size(); ++k)
            QVERIFY(lower5.at(k) <= counts.at(k) && counts.at(k) <= upper95.at(k) && lower5.at(k) < upper95.at(k));
        const Trace* main = first->traces.at(0);
        // Pointers are compared, not values: the trace must refer to the document's own error
        // columns.
        QCOMPARE(main->positiveErrorColumn, first->columns.at(2));
        QCOMPARE(main->negativeErrorColumn, first->columns.at(3));
        QCOMPARE(first->traces.at(1)->color, QColor(Qt::gray));
    }

    void resampledHistogramsAreSymbolTraces_data()
    {
        QTest::addColumn<QColor>("source");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("red source") << QColor(Qt::red) << QColor(Qt::black);
        // Resampled points are black by default, so a black source needs another colour to keep
        // them apart from the main histogram.
        QTest::newRow("black source") << QColor(Qt::black) << QColor(Qt::lightGray);
    }

    void resampledHistogramsAreSymbolTraces()
    {
        QFETCH(QColor, source);
        QFETCH(QColor, expected);
        MeasuredGraph graph(series(0, 1, 20), {{series(0, 1, 20)}});
        graph.document->traces.at(0)->color = source;
        plainOptions(graph.view, 2.0, true);
        graph.view->includeResampledHistogram = true;
        graph.view->numberOfTimesToResample = 100;
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        QVERIFY(windows.only());
        // The main histogram comes first, followed by one trace for each of the 100 resamplings,
        // so index 100 is the last of them.
        QCOMPARE(windows.only()->traces.size(), 101);
        const Trace* resampled = windows.only()->traces.at(100);
        QVERIFY(resampled->showSymbols && !resampled->showLine);
        QCOMPARE(resampled->symbolCode, 2);
        QCOMPARE(resampled->symbolSize, 1);
        QCOMPARE(resampled->color, expected);
    }

    void hiddenPanelIsSkippedInAllGroups()
    {
        MeasuredGraph graph(series(0, 1, 3), {{{0, 1, 2}}, {{5, 6, 7}}, {{1, 1, 1}}});
        plainOptions(graph.view, 1.0, true);
        graph.view->histogramAllGroups = true;
        // The index counts from 0 while the group numbers start at 1, so this hides group 2.
        graph.panel(1)->hidden = true;
        RecordingResultWindows windows;
        graph.view->calculateHistogram();
        QVERIFY(windows.only());
        // The shown panels keep their group numbers in the result: the gap at 2 stays and group 3
        // is not renumbered.
        QCOMPARE(windows.only()->groups.keys(), (QList<int>{1, 3}));
        const GraphView& shown = *windows.windows.front().view;
        QVERIFY(shown.axesDisplayed && !shown.xScaleBarsDisplayed && !shown.yScaleBarsDisplayed);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(HistogramTest)

#include "tst_histogram.moc"
