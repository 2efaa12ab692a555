// The Gaussian filter: the kernel, the clamped convolution, the cut-off dialog and the
// choice of traces.

#include "TransformFixture.h"

#include "analysis/GaussianKernel.h"
#include "analysis/SpectrumAndFilterDialogs.h"
#include "data/DataPreferences.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

// The kernel as specified, every tap stored, and a convolution that clamps each index.
std::vector<double> fullKernel(double sigma)
{
    // Below this width the kernel is three taps whose variance is 2a, equal to sigma squared, and
    // whose sum is 1 by construction. With sigma 0.53002, a is 0.28092 / 2 = 0.14046 and the
    // centre tap is 0.71908, the numbers that kernel() compares with.
    if (sigma < 0.62) {
        const double a = sigma * sigma / 2;
        return {a, 1 - 2 * a, a};
    }
    // Four sigmas on a side, rounded to the nearest whole tap: 13.2505 gives floor(53.502) = 53,
    // so 107 taps in all; 0.662525 gives floor(3.1501) = 3, so 7. The count 2 * half + 1 is odd,
    // which puts the centre tap at index half.
    const long half = long(std::floor(4 * sigma + 0.5));
    std::vector<double> taps(std::size_t(2 * half + 1));
    double sum = 0;
    for (long k = 0; k <= 2 * half; ++k) {
        const double i = double(k - half);
        taps[std::size_t(k)] = std::exp(-i * i / (2 * sigma * sigma));
        sum += taps[std::size_t(k)];
    }
    // Cutting off the tails and sampling leave a sum other than 1. Dividing by it keeps the level
    // of a trace; otherwise a constant input would come out scaled.
    for (double& tap : taps)
        tap /= sum;
    return taps;
}

// Output j is the sum of the taps times the inputs around j, where an index beyond either end
// reads the end sample. The result goes to a vector of its own, so later points still see
// unfiltered input. An empty input skips the loop, so std::clamp is not reached with an upper
// bound of -1. The tap count has to be odd for size / 2 to be the centre.
std::vector<double> directConvolution(const std::vector<double>& input, const std::vector<double>& taps)
{
    const long n = long(input.size());
    const long half = long(taps.size() / 2);
    std::vector<double> output(input.size());
    for (long j = 0; j < n; ++j) {
        double sum = 0;
        for (long k = 0; k < long(taps.size()); ++k)
            sum += taps[std::size_t(k)] * input[std::size_t(std::clamp(j - half + k, 0L, n - 1))];
        output[std::size_t(j)] = sum;
    }
    return output;
}

std::vector<double> randomTrace(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<double> values(static_cast<std::size_t>(n));
    for (double& v : values)
        v = random.generateDouble() * 20 - 10;
    return values;
}

QList<double> regularX(int n, double step)
{
    QList<double> x;
    for (int i = 0; i < n; ++i)
        x.append(i * step);
    return x;
}

// OK on the filter dialog after typing the cut-off and setting the all-groups box.
void answerFilter(ModalAnswerer& answerer, const QString& cutoff, bool allGroups)
{
    // The callback runs when filter() opens the dialog, after this function has returned, so the
    // text and the flag are captured by value; a reference to the caller's temporary string would
    // dangle. The answer has to be queued before filter() is called, because filter() does not
    // return while its dialog is open.
    answerer.clickButton(QStringLiteral("OK"), [=](QWidget* dialog) {
        child<QLineEdit>(dialog, "filterCutoff")->setText(cutoff);
        child<QCheckBox>(dialog, "allGroups")->setChecked(allGroups);
    });
}

} // namespace

class GaussianFilterTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows. The filter stores
    // choices such as filterAllGroups in these globals, so without the reset one row would start
    // with the choices of the last.
    void init()
    {
        graphPreferences() = GraphPreferences();
        dataPreferences() = DataPreferences();
    }

    void kernel_data()
    {
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("taps");
        // The expected widths follow 0.132505 / (cut-off * sample interval): 0.132505 / (1000 *
        // 1e-5) = 13.2505 samples. The rows at 20 and 25 kHz lie on either side of the 0.62 limit,
        // so both forms of the kernel are covered.
        QTest::newRow("1 kHz") << 1000.0 << 13.2505 << 107;
        QTest::newRow("20 kHz") << 20000.0 << 0.662525 << 7;
        QTest::newRow("25 kHz, three taps") << 25000.0 << 0.53002 << 3;
    }

    // At a 10 µs sample interval, on a trace longer than the kernel.
    void kernel()
    {
        QFETCH(double, cutoff);
        QFETCH(double, sigma);
        QFETCH(int, taps);
        // The interval is passed as negative, as a falling X column would give it; sigma must come
        // out positive all the same.
        const double s = filterSigma(cutoff, -1e-5);
        QVERIFY(closeTo(s, sigma, 1e-12));
        const std::vector<double> half = gaussianHalfKernel(s, 1000);
        // The half kernel holds the centre tap and one side, so 54 entries stand for 107 taps.
        // With 1000 points no far taps are folded, which would change the count.
        QCOMPARE(int(half.size()) * 2 - 1, taps);
        double sum = half[0];
        for (std::size_t i = 1; i < half.size(); ++i)
            sum += 2 * half[i];
        QVERIFY(closeTo(sum, 1.0, 1e-14));
        if (taps == 3) {
            QVERIFY(std::fabs(half[0] - 0.71908) < 5e-6);
            QVERIFY(std::fabs(half[1] - 0.14046) < 5e-6);
        }
    }

    void convolution_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("n");
        QTest::newRow("wide kernel") << 13.2505 << 400;
        QTest::newRow("trace shorter than the kernel") << 13.2505 << 20;
        QTest::newRow("one point") << 2.5 << 1;
        QTest::newRow("three taps") << 0.53002 << 50;
        QTest::newRow("two points, three taps") << 0.4 << 2;
    }

    void convolution()
    {
        QFETCH(double, sigma);
        QFETCH(int, n);
        std::vector<double> data = randomTrace(n, quint32(n * 31 + int(sigma * 100)));
        // The reference must be computed first, because convolveClamped() overwrites data in
        // place.
        const std::vector<double> expected = directConvolution(data, fullKernel(sigma));
        convolveClamped(data.data(), n, gaussianHalfKernel(sigma, n));
        for (int i = 0; i < n; ++i)
            QVERIFY2(closeTo(data[std::size_t(i)], expected[std::size_t(i)], 1e-12), qPrintable(QString::number(i)));
    }

    void constantTraceStaysConstant()
    {
        std::vector<double> data(300, -3.25);
        // With sigma 40 the kernel reaches 160 samples to a side of a 300-point trace, so each
        // output mixes in clamped samples. The result is -3.25 times the tap sum; a sum other than
        // 1, or zeros taken beyond the ends, would show here.
        convolveClamped(data.data(), 300, gaussianHalfKernel(40.0, 300));
        for (double v : data)
            QVERIFY(closeTo(v, -3.25, 1e-13));
    }

    // 0.01 Hz at 1 ms: 106005 taps over 100 points, all but 201 folded into the end taps.
    void farTapsFoldIntoTheEnds()
    {
        const double sigma = filterSigma(0.01, 0.001);
        const std::vector<double> taps = fullKernel(sigma);
        QCOMPARE(taps.size(), std::size_t(106005));
        const std::vector<double> half = gaussianHalfKernel(sigma, 100);
        // A tap 100 or more samples from the centre reads an end sample for each of the 100
        // points, so those weights can be added up in one entry. The half kernel is then the
        // centre, the offsets 1 to 99 and the folded entry: n + 1 = 101.
        QCOMPARE(half.size(), std::size_t(101));
        std::vector<double> data = randomTrace(100, 7);
        const std::vector<double> expected = directConvolution(data, taps);
        convolveClamped(data.data(), 100, half);
        for (int i = 0; i < 100; ++i)
            QVERIFY2(closeTo(data[std::size_t(i)], expected[std::size_t(i)], 1e-12), qPrintable(QString::number(i)));
    }

    // Beyond 10^7 taps on a side the folded weight is summed in closed form.
    void closedFormAgreesWithTheSum()
    {
        const double sigma = 3.1e6;
        const qsizetype n = 50;
        const double half = std::floor(4 * sigma + 0.5);
        double beyond = 0;
        double sum = 1;
        for (double i = 1; i <= half; i += 1) {
            const double w = std::exp(-i * i / (2 * sigma * sigma));
            // sum starts at 1 for the centre and takes both sides, whereas beyond takes one side,
            // since an entry of the half kernel holds the weight of one side. Both are
            // unnormalised until they are divided by sum below.
            sum += 2 * w;
            if (i >= double(n))
                beyond += w;
        }
        const std::vector<double> taps = gaussianHalfKernel(sigma, n);
        QCOMPARE(taps.size(), std::size_t(n + 1));
        QVERIFY(closeTo(taps[0], 1 / sum, 1e-9));
        QVERIFY(closeTo(taps.back(), beyond / sum, 1e-9));
    }

    void unusableSigmaGivesNoKernel_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("n");
        QTest::newRow("zero cut-off") << filterSigma(0, 0.001) << 10;
        QTest::newRow("negative cut-off") << filterSigma(-1, 0.001) << 10;
        QTest::newRow("NaN cut-off") << filterSigma(std::numeric_limits<double>::quiet_NaN(), 0.001) << 10;
        // Sigma itself is still finite here, about 1.3e302; its square is beyond the largest
        // double.
        QTest::newRow("1e-300: square overflows") << filterSigma(1e-300, 0.001) << 10;
        QTest::newRow("zero spacing") << filterSigma(1000, 0) << 10;
        QTest::newRow("no points") << 3.0 << 0;
    }

    void unusableSigmaGivesNoKernel()
    {
        QFETCH(double, sigma);
        QFETCH(int, n);
        QVERIFY(gaussianHalfKernel(sigma, n).empty());
    }

    void units_data()
    {
        QTest::addColumn<QString>("xUnit");
        QTest::addColumn<int>("xPrefix");
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<double>("displayed");
        QTest::addColumn<QString>("width");
        // The cut-off counts per unit of X with its prefix: with X in ms, 2 means 2 per ms and so
        // 2 kHz. The width is 0.53002 / cut-off, about 0.265 ms in that row, which is shown in µs.
        QTest::newRow("s") << "s" << 0 << 1000.0 << "kHz" << 1.0 << QString::fromUtf8("µs");
        QTest::newRow("s, 10 Hz") << "s" << 0 << 10.0 << "Hz" << 10.0 << "ms";
        QTest::newRow("ms") << "s" << -1 << 2.0 << "kHz" << 2.0 << QString::fromUtf8("µs");
        QTest::newRow("µs") << "s" << -2 << 2.0 << "MHz" << 2.0 << "ns";
        QTest::newRow("minutes") << "min" << 0 << 2.0 << "min^-1" << 2.0 << "mmin";
        // Millimetres: the cut-off per mm, the width a thousandth of a mm per unit.
        QTest::newRow("mm") << "m" << -1 << 2.0 << "mm^-1" << 2.0 << QString::fromUtf8("µm");
    }

    // The cut-off and width units, with automatic prefixes on.
    void units()
    {
        QFETCH(QString, xUnit);
        QFETCH(int, xPrefix);
        QFETCH(double, cutoff);
        QFETCH(QString, frequency);
        QFETCH(double, displayed);
        QFETCH(QString, width);
        SIUnits x;
        x.unit = xUnit;
        x.setOrdinateFromNumber(xPrefix);
        const FilterUnits units = filterUnitsFor(x, cutoff);
        QCOMPARE(units.frequency.convertToString(false), frequency);
        QVERIFY(closeTo(units.displayedCutoff, displayed));
        // Dividing by displayFactor must give the stored cut-off back, as is needed when the
        // dialog's text is read: 1000 shown as 1 kHz means a factor of 0.001.
        QVERIFY(closeTo(units.displayedCutoff / units.displayFactor, cutoff));
        QCOMPARE(units.width.convertToString(false), width);
    }

    void dialogFieldsFollowEachOther()
    {
        FilterDialog dialog;
        auto* cutoff = child<QLineEdit>(&dialog, "filterCutoff");
        auto* width = child<QLineEdit>(&dialog, "filterWidth");
        cutoff->setText(QStringLiteral("1000"));
        // In a dialog made without a graph, width times cut-off is 530.02: 1000 gives 0.53002, and
        // a width of 2 gives 265.01.
        QCOMPARE(width->text(), QStringLiteral("0.53002"));
        QCOMPARE(cutoff->text(), QStringLiteral("1000"));
        width->setText(QStringLiteral("2"));
        QCOMPARE(cutoff->text(), QStringLiteral("265.01"));
        cutoff->setText(QStringLiteral("abc"));
        QCOMPARE(width->text(), QStringLiteral("2"));
    }

    // A graph sampled every 0.1 ms: the first use offers 1 kHz and 530.02 µs; Cancel
    // changes no data but keeps the default cut-off.
    void firstUseShowsTheDefault()
    {
        // Samples 0.1 ms apart mean a rate of 10 kHz, and a tenth of it is the 1 kHz offered.
        MeasuredGraph graph(regularX(50, 0.0001), {{QList<double>(50, 1.0)}}, QStringLiteral("s"));
        GraphView& view = *graph.view;
        graphPreferences().filterAllGroups = false;
        QStringList shown;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            shown << dialog->objectName() << child<QLineEdit>(dialog, "filterCutoff")->text()
                  << child<QLabel>(dialog, "filterCutoffUnits")->text()
                  << child<QLineEdit>(dialog, "filterWidth")->text()
                  << child<QLabel>(dialog, "filterWidthUnits")->text()
                  << QString::number(child<QCheckBox>(dialog, "allGroups")->isChecked());
        });
        view.analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shown, (QStringList{QStringLiteral("FilterDialog"), QStringLiteral("1"), QStringLiteral("kHz"),
                                     QStringLiteral("530.02"), QString::fromUtf8("µs"), QStringLiteral("0")}));
        QVERIFY(closeTo(view.filterCutoffFrequency, 1000));
        QCOMPARE(graph.document->changeCount(), 0);
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), QList<double>(50, 1.0));
    }

    void traceChoice_data()
    {
        QTest::addColumn<bool>("allGroups");
        QTest::addColumn<QList<bool>>("filtered"); // group 1: two episodes, group 2: one
        QTest::newRow("all groups skip hidden traces") << true << QList<bool>{true, false, true};
        QTest::newRow("front group includes them") << false << QList<bool>{true, true, false};
    }

    void traceChoice()
    {
        QFETCH(bool, allGroups);
        QFETCH(QList<bool>, filtered);
        const QList<double> step{0, 0, 0, 0, 10, 10, 10, 10};
        MeasuredGraph graph(regularX(8, 0.001), {{step, step}, {step}}, QStringLiteral("s"));
        GraphView& view = *graph.view;
        // Traces 1 and 2 tell the two modes apart: trace 1 is hidden in the front group, and trace
        // 2 is visible in the other group.
        graph.document->traces.at(1)->hidden = true;
        view.setFrontGroup(graph.panel(0));
        ModalAnswerer answerer;
        answerFilter(answerer, QStringLiteral("100"), allGroups);
        view.analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(valuesOf(graph.document->traces.at(i)->yColumn) != step, filtered.at(i));
        // Two traces are filtered in either row, yet the document counts one change for the
        // command.
        QCOMPARE(graph.document->changeCount(), 1);
        QCOMPARE(graphPreferences().filterAllGroups, allGroups);
        QVERIFY(closeTo(view.filterCutoffFrequency, 100));
    }

    // Filtered twice, a shared column would have a lower cut-off.
    void sharedColumnIsFilteredOnce()
    {
        const std::vector<double> input = randomTrace(40, 3);
        const QList<double> y(input.begin(), input.end());
        MeasuredGraph graph(regularX(40, 0.001), {{y, y}}, QStringLiteral("s"));
        Trace* second = graph.document->traces.at(1);
        // Both traces now point to one column. Two passes would add the variances: sigma would
        // grow by a factor of 1.41, and the 50 Hz asked for would become about 35 Hz.
        second->yColumn = graph.document->traces.at(0)->yColumn;
        ModalAnswerer answerer;
        answerFilter(answerer, QStringLiteral("50"), false);
        graph.view->analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        std::vector<double> expected = input;
        convolveClamped(expected.data(), 40, gaussianHalfKernel(filterSigma(50, 0.001), 40));
        const QList<double> result = valuesOf(second->yColumn);
        for (int i = 0; i < 40; ++i)
            QVERIFY(closeTo(result.at(i), expected[std::size_t(i)]));
        QCOMPARE(graph.document->changeCount(), 1);
    }

    void storageBecomesDouble_data()
    {
        QTest::addColumn<int>("storage");
        QTest::newRow("16-bit") << int(Storage::Short);
        QTest::newRow("32-bit") << int(Storage::Int);
        QTest::newRow("scaled 16-bit") << int(Storage::ScaledShort);
    }

    void storageBecomesDouble()
    {
        QFETCH(int, storage);
        const QList<double> y{0, 0, 0, 100, 0, 0, 0, 0, 0, 0};
        MeasuredGraph graph(regularX(10, 0.001), {{y}}, QStringLiteral("s"));
        Column* column = graph.document->traces.at(0)->yColumn;
        convertColumn(column, Storage(storage));
        graph.view->filterCutoffFrequency = 100;
        QVERIFY(graph.view->analyzer->filterTrace(graph.document->traces.at(0)));
        // The filter's results are fractions, which integer storage would round, so the column
        // must have changed to double. The Column object is the same as before; its data array is
        // read afresh here.
        QCOMPARE(column->dataArray->type.code, qint32(VariableType::DoubleArray));
        std::vector<double> expected(y.begin(), y.end());
        convolveClamped(expected.data(), 10, gaussianHalfKernel(filterSigma(100, 0.001), 10));
        for (int i = 0; i < 10; ++i)
            QVERIFY(closeTo(column->dataArray->at(unsigned(i)), expected[std::size_t(i)], 1e-3));
    }

    void badCutoffChangesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("0") << "0" << 0.0;
        QTest::newRow("-5") << "-5" << 0.0;
        QTest::newRow("NaN") << "nan" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("1e-300") << "1e-300" << 1e-300;
    }

    // A cut-off that is no finite number above 0 stores 0, and the next use starts again from
    // a tenth of the sampling rate; one too small for a kernel is kept. Neither filters.
    void badCutoffChangesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        const QList<double> y{1, 5, 2, 8, 3, 9, 4};
        MeasuredGraph graph(regularX(7, 0.001), {{y}}, QStringLiteral("s"));
        graphPreferences().filterAllGroups = true;
        QString reopened;
        ModalAnswerer answerer;
        answerFilter(answerer, typed, false);
        // This answer waits for the second filter() below; the first is served by answerFilter().
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            reopened = child<QLineEdit>(dialog, "filterCutoff")->text();
        });
        graph.view->analyzer->filter();
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), y);
        QCOMPARE(graph.document->changeCount(), 0);
        // This check has to come before the second call, because opening the dialog with 0 stored
        // puts the default in its place.
        QCOMPARE(graph.view->filterCutoffFrequency, stored);
        // The all-groups box is taken over even when the cut-off is refused: the preference began
        // as true and the dialog was answered with false.
        QVERIFY(!graph.view->filterAllGroups);
        QVERIFY(!graphPreferences().filterAllGroups);
        graph.view->analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // At 1 ms the rate is 1 kHz and a tenth of it 100 Hz. The row 1e-300 keeps its own value,
        // so its text is not compared.
        if (stored == 0.0)
            QCOMPARE(reopened, QStringLiteral("100"));
    }

    // OK on an untouched cut-off keeps the stored value, not its rounded text, also where the
    // width written from the stored value reads back as another cut-off.
    void untouchedCutoffIsKept_data()
    {
        QTest::addColumn<double>("cutoff");
        QTest::newRow("more digits than shown") << 123.456789123;
        QTest::newRow("width from the value, not the text") << 1.0000049;
    }

    void untouchedCutoffIsKept()
    {
        QFETCH(double, cutoff);
        MeasuredGraph graph(regularX(7, 0.001), {{{1, 5, 2, 8, 3, 9, 4}}}, QStringLiteral("s"));
        graph.view->filterCutoffFrequency = cutoff;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        graph.view->analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // For doubles QCOMPARE allows a relative difference of about 1e-12, so a value rebuilt
        // from rounded text, such as 1 for 1.0000049, would fail.
        QCOMPARE(graph.view->filterCutoffFrequency, cutoff);
        QCOMPARE(graph.document->changeCount(), 1);
    }

    void noFrontGroupReturnsSilently()
    {
        MeasuredGraph graph(regularX(4, 1), {{{1, 2, 3, 4}}});
        // No answer is queued here, so a dialog opened in spite of the null front group would
        // block filter().
        graph.view->frontGroupView = nullptr;
        graph.view->analyzer->filter();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(graph.view->filterCutoffFrequency, 0.0);
    }

    // A noisy step before and after filtering, for looking at.
    void screenshot()
    {
        const int n = 400;
        std::vector<double> noise = randomTrace(n, 11);
        QList<double> y;
        for (int i = 0; i < n; ++i)
            y.append((i > n / 2 ? 20.0 : 0.0) + noise[std::size_t(i)]);
        MeasuredGraph graph(regularX(n, 0.0001), {{y}, {y}}, QStringLiteral("s"), QStringLiteral("pA"));
        GraphView& view = *graph.view;
        // Both panels start with the same data. The second is made the front group and filtered
        // alone, so the first stays as the unfiltered half of the picture.
        view.setFrontGroup(graph.panel(1));
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // The stored cut-off picks the unit in which the dialog reads its field. Without this line
        // the 0.1 ms interval would offer 1 kHz, and the 500 typed below would count as 500 kHz.
        view.filterCutoffFrequency = 500;
        ModalAnswerer answerer;
        answerFilter(answerer, QStringLiteral("500"), false);
        view.analyzer->filter();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        view.repaint();
        QVERIFY(valuesOf(graph.document->traces.at(1)->yColumn) != y);
        QVERIFY(graph.host->grab().save(folder.filePath(QStringLiteral("filter-before-after.png"))));
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(GaussianFilterTest)
#include "tst_gaussianfilter.moc"
