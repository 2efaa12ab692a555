// Power spectrum: the frequency column, the density scale against Parseval and white noise,
// segments, odd lengths, a shorter episode, the units and the segment question.

#include "NewGraphFixture.h"

#include "numerics/RandomNumbers.h"
#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The phase 2π·cycles·k/n makes the n points hold whole periods, so the tone falls exactly on the
// frequency cycles/(n·dt). With 1000 points and 50 cycles a period is 20 points. The amplitude is
// 1, hence the mean square of 0.5 that the area test relies on.
QList<double> sine(int n, int cycles)
{
    QList<double> y;
    for (int k = 0; k < n; ++k)
        y << std::sin(2 * kPi * cycles * k / n);
    return y;
}

// The whole X range of the graph as the view's power-spectrum range.
void wholeRange(MeasuredGraph& graph)
{
    // calculatePowerSpectrum() takes no arguments, so the range has to be in these two members
    // before it is called.
    graph.view->powerSpectrumRangeMin = graph.view->xDataMin;
    graph.view->powerSpectrumRangeMax = graph.view->xDataMax;
}

// The command, with OK to each question it asks; the number of questions.
int spectrumAnsweringOK(MeasuredGraph& graph)
{
    // The answerer has to be waiting before the command runs, since a modal question would hold
    // the command until somebody answers it.
    ModalAnswerer answerer(300);
    answerer.clickButton(QStringLiteral("OK"));
    graph.view->calculatePowerSpectrum();
    answerer.waitUntilDone(400);
    // Stays 0 when the command asks nothing, which is what the 4096-point row expects.
    return answerer.answeredCount();
}

} // namespace

// Each test puts its data in a MeasuredGraph, runs the command and reads the result from a
// RecordingResultWindows, which has to exist before the command opens its window. The tests write
// to the shared graphPreferences(), so a PreferencesGuard comes first in each of them.
class PowerSpectrumTest : public QObject
{
    Q_OBJECT

private slots:
    void sinePeaksAtItsFrequencyAndDensityGivesTheMeanSquare()
    {
        PreferencesGuard guard;
        const int n = 1000;
        const double dt = 0.001;
        const int cycles = 50;
        MeasuredGraph graph(series(0, dt, n), {{sine(n, cycles)}}, QStringLiteral("s"), QStringLiteral("A"));
        graph.host->setCaption(QStringLiteral("Noise"));
        wholeRange(graph);
        RecordingResultWindows windows;
        graph.view->calculatePowerSpectrum();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QCOMPARE(windows.windows.front().name, QStringLiteral("Noise Power Spectrum"));
        QCOMPARE(columnTitles(result), (QStringList{"Frequency", "Power"}));
        const QList<double> f = valuesOf(result->columns.at(0));
        const QList<double> p = valuesOf(result->columns.at(1));
        // There is no row for frequency 0: row i stands for (i + 1)/(n·dt). Here that gives 500
        // rows from 1 Hz up to the Nyquist frequency of 500 Hz.
        QCOMPARE(f.size(), n / 2);
        QVERIFY(near(f.first(), 1 / (n * dt)));
        QVERIFY(near(f.last(), 1 / (2 * dt)));
        const auto peak = std::max_element(p.begin(), p.end()) - p.begin();
        QVERIFY(near(f.at(peak), cycles / (n * dt)));
        // Parseval: density times bin width, summed over the rows, is the mean square of the
        // trace. The bin is 1/(1000 · 0.001) = 1 Hz wide and a sine of amplitude 1 gives 0.5.
        double area = 0;
        for (double v : p)
            area += v * (1 / (n * dt));
        QVERIFY2(near(area, 0.5, 1e-9), qPrintable(QString::number(area)));

        QCOMPARE(result->columns.at(1)->getUnits().convertToString(false), QStringLiteral("A^2 / Hz"));
        QCOMPARE(result->columns.at(0)->getUnits().convertToString(false), QStringLiteral("Hz"));
        const GraphView& shown = *windows.windows.front().view;
        QVERIFY(shown.xLogAxis && shown.yLogAxis && shown.axesDisplayed && !shown.xScaleBarsDisplayed);
    }

    void oddLengthGivesNoNyquistTerm()
    {
        PreferencesGuard guard;
        // 1001 / 2 is 500 in integers. The last frequency is 500/1001, about 0.4995, just below
        // the Nyquist frequency of 0.5, so no row stands for Nyquist itself.
        MeasuredGraph graph(series(0, 1, 1001), {{sine(1001, 3)}});
        wholeRange(graph);
        RecordingResultWindows windows;
        graph.view->calculatePowerSpectrum();
        QVERIFY(windows.only());
        QCOMPARE(valuesOf(windows.only()->columns.at(1)).size(), 500);
        QVERIFY(near(valuesOf(windows.only()->columns.at(0)).last(), 500.0 / 1001));
    }

    void whiteNoiseIsFlatAtTwiceVarianceTimesInterval()
    {
        PreferencesGuard guard;
        const int n = 4096;
        const double dt = 0.01;
        const double s = 2.0;
        // A fixed seed gives the same noise on every run, so the 5 % tolerance below cannot fail
        // by chance now and then.
        unsigned state = 12345;
        QList<double> y;
        for (int k = 0; k < n; ++k)
            y << s * randomGaussian(&state);
        MeasuredGraph graph(series(0, dt, n), {{y}});
        wholeRange(graph);
        RecordingResultWindows windows;
        graph.view->calculatePowerSpectrum();
        QVERIFY(windows.only());
        const QList<double> p = valuesOf(windows.only()->columns.at(1));
        double mean = 0;
        for (double v : p)
            mean += v / p.size();
        // A variance of s² = 4 spread evenly over 0 to 50 Hz is a one-sided density of 4/50 =
        // 0.08, the same as 2·s²·dt. The mean over the 2048 rows may lie between 0.076 and 0.084.
        QVERIFY2(std::fabs(mean / (2 * s * s * dt) - 1) < 0.05, qPrintable(QString::number(mean)));
    }

    void segmentsAreAveraged()
    {
        PreferencesGuard guard;
        graphPreferences().powerSpectrumProcessInSegments = true;
        graphPreferences().powerSpectrumPointsPerSegment = 1024;
        const double dt = 0.5;
        MeasuredGraph graph(series(0, dt, 10000), {{sine(10000, 625)}});
        wholeRange(graph);
        RecordingResultWindows windows;
        ModalAnswerer answerer;
        // A QCOMPARE that fails in here leaves only the lambda, but the test is still marked as
        // failed.
        answerer.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("PowerSpectrumDialog"));
        });
        graph.view->calculatePowerSpectrum();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(windows.only());
        const QList<double> f = valuesOf(windows.only()->columns.at(0));
        const QList<double> p = valuesOf(windows.only()->columns.at(1));
        // The segment sets the resolution, not the trace: 1024 / 2 = 512 rows, 1/512 Hz apart.
        QCOMPARE(f.size(), 512);
        QCOMPARE(p.size(), 512);
        QVERIFY(near(f.at(1) - f.at(0), 1 / (1024 * dt)));
        // 625 cycles over 10000 points: 64 cycles per segment, exactly on a bin.
        const auto peak = std::max_element(p.begin(), p.end()) - p.begin();
        // Row 0 is one cycle per segment, so 64 cycles are found in row 63.
        QCOMPARE(int(peak), 63);
        QCOMPARE(graphPreferences().powerSpectrumPointsPerSegment, 1024);
    }

    void segmentQuestionOnlyAboveAThreshold_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("questions");
        // The two rows sit on either side of the limit: 4096 points pass without a question, one
        // more brings it up.
        QTest::newRow("4096") << 4096 << 0;
        QTest::newRow("4097") << 4097 << 1;
    }

    void segmentQuestionOnlyAboveAThreshold()
    {
        QFETCH(int, points);
        QFETCH(int, questions);
        PreferencesGuard guard;
        graphPreferences().powerSpectrumProcessInSegments = false;
        MeasuredGraph graph(series(0, 1, points), {{sine(points, 7)}});
        wholeRange(graph);
        RecordingResultWindows windows;
        QCOMPARE(spectrumAnsweringOK(graph), questions);
        QVERIFY(windows.only());
        // OK without a change keeps the whole trace in one transform, so the row count follows the
        // trace: 4097 / 2 = 2048.
        QCOMPARE(valuesOf(windows.only()->columns.at(1)).size(), points / 2);
    }

    void shorterEpisodeGetsItsOwnFrequencyColumn()
    {
        PreferencesGuard guard;
        // 600 points at 0.1 last 60 s, so this spectrum starts at 1/60 Hz with 300 rows. The full
        // trace starts at 0.01 Hz with 500 rows, and the two cannot share one frequency column.
        MeasuredGraph graph(series(0, 0.1, 1000), {{sine(1000, 4), sine(600, 3)}});
        wholeRange(graph);
        RecordingResultWindows windows;
        graph.view->calculatePowerSpectrum();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QCOMPARE(result->xColumns.size(), 2);
        QCOMPARE(result->traces.size(), 2);
        QCOMPARE(result->traces.at(0)->xColumn, result->xColumns.at(0));
        XColumn* own = result->traces.at(1)->xColumn;
        QCOMPARE(own, result->xColumns.at(1));
        QCOMPARE(valuesOf(own).size(), 300);
        QVERIFY(near(valuesOf(own).first(), 1 / (600 * 0.1)));
        QCOMPARE(own->getTitle(), QStringLiteral("Frequency"));
    }

    // The traces of one command share the transform's working arrays: a longer trace after
    // a shorter one, and a segmented one after either, get the spectra they get alone.
    void eachTraceGetsItsSpectrumAlone_data()
    {
        QTest::addColumn<bool>("segmented");
        QTest::newRow("whole") << false;
        QTest::newRow("segmented") << true;
    }

    void eachTraceGetsItsSpectrumAlone()
    {
        QFETCH(bool, segmented);
        PreferencesGuard guard;
        graphPreferences().powerSpectrumProcessInSegments = segmented;
        graphPreferences().powerSpectrumPointsPerSegment = 1024;
        // Short, long, then shorter again, so values left over from an earlier trace would show up
        // in a later one. 600 points are also fewer than one segment of 1024.
        const QList<QList<double>> traces{sine(600, 3), sine(5000, 40), sine(3000, 11)};
        // Each call builds a new graph and result. The OK helper is needed because 5000 points are
        // above the limit for the segment question. Without a result the list stays empty, and the
        // size check below catches that.
        auto spectra = [&](const QList<QList<double>>& ys) {
            MeasuredGraph graph(series(0, 0.1, 5000), {ys});
            wholeRange(graph);
            RecordingResultWindows windows;
            spectrumAnsweringOK(graph);
            QList<QList<double>> powers;
            if (GraphDocument* result = windows.only())
                for (const Trace* trace : result->traces)
                    powers << valuesOf(trace->yColumn);
            return powers;
        };
        const QList<QList<double>> together = spectra(traces);
        QCOMPARE(together.size(), traces.size());
        // value(0) gives an empty list if the lone run produced nothing, so the comparison fails
        // instead of reading past the end.
        for (qsizetype t = 0; t < traces.size(); ++t)
            QCOMPARE(together.at(t), spectra({traces.at(t)}).value(0));
    }

    void irregularXIsRefused()
    {
        PreferencesGuard guard;
        MeasuredGraph graph({0, 1, 3, 4}, {{{1, 2, 3, 4}}});
        graph.host->setCaption(QStringLiteral("Odd"));
        graph.document->xColumnsRegular = false;
        RecordingResultWindows windows;
        // The refusal is tested through powerSpectrum(), while the other tests call
        // calculatePowerSpectrum() directly.
        const QString text = warningOf([&] { graph.view->powerSpectrum(); });
        QVERIFY(text.startsWith(QStringLiteral("Can't calculate power spectrum for the file 'Odd'")));
        QVERIFY(windows.windows.empty());
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(PowerSpectrumTest)

#include "tst_powerspectrum.moc"
