// Episode averaging: the result columns and groups, the statistics against direct two-pass
// computations, misaligned episodes on rising and falling X, and the refusals.

#include "NewGraphFixture.h"

#include "standin/GraphViewTestMain.h"

#include <cmath>

namespace {

// Options as bits, in the order of the averaging dialog's boxes.
enum Option { Average = 1, ErrorBars = 2, Limits = 4, SEM = 8, SD = 16, Variance = 32, Residual = 64, Trial = 128 };

// Writes all eight flags, not just the requested ones, so a test's argument is its whole
// configuration and nothing carries over from the test before. The preferences are global, so
// callers create a PreferencesGuard first.
void setOptions(int options)
{
    GraphPreferences& prefs = graphPreferences();
    prefs.calculateAverage = options & Average;
    prefs.includeErrorBars = options & ErrorBars;
    prefs.includeConfidenceLimits = options & Limits;
    prefs.calculateEnsembleSEM = options & SEM;
    prefs.calculateEnsembleSD = options & SD;
    prefs.calculateEnsembleVar = options & Variance;
    prefs.calculateResidualVar = options & Residual;
    prefs.calculateTrialToTrialVar = options & Trial;
}

// e episodes of n points with varied values.
QList<QList<double>> episodes(int e, int n, int seed = 0)
{
    // Amplitude (1 + i) and phase (1.3 * i) both change with the episode, so the episodes are not
    // plain multiples of each other and the variances do not collapse to zero. For k = 0, i = 1,
    // seed = 0 the value is 2 * sin(1.3), about 1.93. There is no randomness: a test gets its
    // input back by calling again with the same arguments.
    QList<QList<double>> result;
    for (int i = 0; i < e; ++i) {
        QList<double> y;
        for (int k = 0; k < n; ++k)
            y << std::sin(0.7 * k + 1.3 * i + seed) * (1 + i) + 0.1 * k;
        result << y;
    }
    return result;
}

// One group whose episodes each have their own X column.
struct ShiftedGraph {
    // Declaration order matters here: view is read from host, so host must be initialized before
    // it.
    std::unique_ptr<GraphDocument> document = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    QPointer<StandInGraphHost> host = new StandInGraphHost;
    GraphView* view = host->view;

    // xs and ys are parallel lists: episode i takes xs[i] and ys[i], so ys needs at least as many
    // entries as xs.
    ShiftedGraph(const QList<QList<double>>& xs, const QList<QList<double>>& ys)
    {
        for (qsizetype i = 0; i < xs.size(); ++i) {
            XColumn* x = valuesXColumn(xs.at(i));
            document->appendXColumn(x);
            Column* y = valuesColumn(ys.at(i));
            y->setTitle(QStringLiteral("Current"));
            document->appendColumn(y);
            auto* trace = new Trace(int(i) + 1, x, y);
            // The same number on every trace puts all episodes into one group, although each has
            // its own X column.
            trace->groupNumber = 1;
            document->traces.append(trace);
        }
        // The groups come from the numbers set on the traces above, and the group views come from
        // the groups, so these steps have to follow the loop in this order.
        document->createGroupsFromTraceGroupNumbers();
        view->initializeGraphView(host, document.get());
        view->createGroupViewsFromGroupList();
        view->adjustEpisodeCount();
        host->resize(640, 480);
        host->show();
        // A window that is not exposed in time only gives a warning; the test goes on and is
        // judged by its own checks.
        if (!QTest::qWaitForWindowExposed(host))
            qWarning("stand-in window not exposed");
        view->repaint();
    }
    // The destructor body runs before the members are destroyed, so the host and its view go while
    // the document they were given still exists. The QPointer turns null if the host was deleted
    // earlier, and deleting null does nothing.
    ~ShiftedGraph() { delete host; }
};

} // namespace

// The tests share one pattern: guard the preferences, set the options, build a graph, create the
// recorder for result windows, then call calculateAverage() and inspect the recorded document. The
// recorder has to exist before the call, since the result is read from it and not from a return
// value.
class AveragingTest : public QObject
{
    Q_OBJECT

private slots:
    void twoGroupsOfTenGiveTheirAveragesInTheirGroups()
    {
        PreferencesGuard guard;
        setOptions(Average);
        const QList<double> x = series(0, 0.1, 8);
        // Seeds 0 and 5 give the two groups different data, so a result column built from the
        // wrong group would not match its expected mean.
        MeasuredGraph graph(x, {episodes(10, 8, 0), episodes(10, 8, 5)});
        graph.host->setCaption(QStringLiteral("Cell 3"));
        graph.document->notes = QStringLiteral("protocol");
        graph.document->comment = QStringLiteral("control");
        RecordingResultWindows windows;
        LogRecorder log(graph.view);

        graph.view->calculateAverage();

        GraphDocument* result = windows.only();
        QVERIFY(result);
        QCOMPARE(windows.windows.front().name, QStringLiteral("Cell 3 Average"));
        QCOMPARE(result->changeCount(), 1);
        // Column 0 is the shared X with an empty title; after it comes one average column for each
        // source group.
        QCOMPARE(columnTitles(result), (QStringList{QString(), "Current", "Current"}));
        QCOMPARE(valuesOf(result->columns.at(0)), x);
        // Rebuilds each group's input from its seed, g * 5, and compares the plain mean of the ten
        // episodes with column 1 + g.
        for (int g = 0; g < 2; ++g) {
            const QList<QList<double>> ys = episodes(10, 8, g * 5);
            const QList<double> mean = valuesOf(result->columns.at(1 + g));
            for (int k = 0; k < 8; ++k) {
                double sum = 0;
                for (const QList<double>& y : ys)
                    sum += y.at(k);
                QVERIFY(near(mean.at(k), sum / 10));
            }
        }
        // The result groups carry the numbers of the source groups.
        QCOMPARE(result->groups.keys(), (QList<int>{1, 2}));
        // The two generated lines go above the source's own notes, with a blank line between them.
        QVERIFY(result->notes.startsWith(QStringLiteral("Calculate ensemble average of episodes : 1-10\nNumber of "
                                                        "unmasked episodes included in the average : 10\n\nprotocol")));
        QCOMPARE(result->comment, QStringLiteral("control"));
        // section() with fields 0 to 1 takes the first two lines of the notes, so the log must
        // repeat exactly the text written to the result.
        QCOMPARE(log.lines.first(), QStringLiteral("file Cell 3|") + result->notes.section(u'\n', 0, 1));
        QCOMPARE(log.lines.last(), QStringLiteral("finished"));
    }

    void statisticsMatchTwoPassComputations()
    {
        PreferencesGuard guard;
        // With every option on, the column indexes used below are fixed: 1 average, 2 standard
        // deviation, 3 and 4 limits, 5 standard error, 6 to 8 the variances.
        setOptions(Average | SD | SEM | Variance | Residual | Trial | Limits | ErrorBars);
        const int e = 6;
        const int n = 12;
        const QList<QList<double>> ys = episodes(e, n, 2);
        MeasuredGraph graph(series(0, 1, n), {ys});
        RecordingResultWindows windows;
        graph.view->calculateAverage();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QCOMPARE(columnTitles(result),
                 (QStringList{QString(), "Current", "Standard Deviation", "Upper 95% Confidence Limit",
                              "Lower 95% Confidence Limit", "Standard Error", "Variance", "Residual Variance",
                              "Trial-to-Trial Variance"}));
        const QList<double> mean = valuesOf(result->columns.at(1));
        // Per-episode scale of the residual variance.
        QList<double> scale;
        // The scale is the least-squares factor that fits the mean to the episode through the
        // origin: sum(y * mean) / sum(mean * mean). An episode equal to twice the mean would get
        // 2. It uses the mean from the result, which is itself checked against m further down.
        for (const QList<double>& y : ys) {
            double num = 0, den = 0;
            for (int k = 0; k < n; ++k) {
                num += y.at(k) * mean.at(k);
                den += mean.at(k) * mean.at(k);
            }
            scale << num / den;
        }
        for (int k = 0; k < n; ++k) {
            double m = 0;
            for (const QList<double>& y : ys)
                m += y.at(k);
            m /= e;
            // ss sums squared deviations from the mean; rs and rq are the sum and the sum of
            // squares of the residuals left after subtracting the scaled mean.
            double ss = 0, rs = 0, rq = 0;
            for (int i = 0; i < e; ++i) {
                ss += (ys[i][k] - m) * (ys[i][k] - m);
                const double r = ys[i][k] - scale[i] * m;
                rs += r;
                rq += r * r;
            }
            double ds = 0, dq = 0;
            // Each episode is compared with the average of its two neighbours, so the first and
            // last have no difference. With e = 6, i runs from 1 to 4 and gives e - 2 = 4
            // differences.
            for (int i = 1; i + 1 < e; ++i) {
                const double d = ys[i][k] - 0.5 * (ys[i - 1][k] + ys[i + 1][k]);
                ds += d;
                dq += d * d;
            }
            const double var = ss / (e - 1);
            const double sem = std::sqrt(var) / std::sqrt(double(e));
            QVERIFY(near(mean.at(k), m));
            QVERIFY(near(valuesOf(result->columns.at(2)).at(k), std::sqrt(var)));
            // The limits are expected at two standard errors either side of the mean.
            QVERIFY(near(valuesOf(result->columns.at(3)).at(k), m + 2 * sem));
            QVERIFY(near(valuesOf(result->columns.at(4)).at(k), m - 2 * sem));
            QVERIFY(near(valuesOf(result->columns.at(5)).at(k), sem));
            QVERIFY(near(valuesOf(result->columns.at(6)).at(k), var));
            // rq - rs * rs / e is the sum of squares about the residuals' own mean, so a constant
            // offset in the residuals does not count. The trial-to-trial line does the same with
            // its e - 2 differences, and divides by that count.
            QVERIFY(near(valuesOf(result->columns.at(7)).at(k), (rq - rs * rs / e) / (e - 1)));
            QVERIFY(near(valuesOf(result->columns.at(8)).at(k), (dq - ds * ds / (e - 2)) / (e - 2)));
        }
        // Groups: the average with its two grey limits, then one group per statistic.
        QCOMPARE(result->groups.keys(), (QList<int>{1, 101, 201, 301, 401, 501}));
        // The limits get no group of their own; they are the second and third traces of the
        // average's group. The five other statistics take the keys 101 to 501.
        const Group* averageGroup = result->groups.value(1);
        QCOMPARE(averageGroup->traces.size(), 3);
        QCOMPARE(averageGroup->traces.at(1)->color, QColor(Qt::gray));
        // The error bars point at the standard error column already in the result, so asking for
        // both does not add a second one.
        QCOMPARE(averageGroup->traces.at(0)->positiveErrorColumn, result->columns.at(5));
        QVERIFY(averageGroup->traces.at(0)->showErrorBars);
        // A variance is in squared units, so the power of the source unit must have become 2.
        const SIUnits varianceUnits = result->columns.at(6)->getUnits();
        QCOMPARE(varianceUnits.power, short(2));
    }

    // A mean of zero gives no scale to fit: the residuals are the values themselves, not NaN.
    void residualVarianceOverAZeroMean()
    {
        PreferencesGuard guard;
        setOptions(Residual);
        // The episodes cancel at both points, so the fit would be 0 / 0. With the values as
        // residuals, each point has rs = 0 and rq = 1 + 1 = 2, and 2 / (2 - 1) gives the expected
        // 2.
        MeasuredGraph graph({0, 1}, {{{1, -1}, {-1, 1}}});
        RecordingResultWindows windows;
        graph.view->calculateAverage();
        QVERIFY(windows.only());
        // The average was not asked for, so the residual variance comes directly after X.
        QCOMPARE(valuesOf(windows.only()->columns.at(1)), (QList<double>{2, 2}));
    }

    // Which columns the options and the number of taking-part episodes give.
    void columnsByOptions_data()
    {
        QTest::addColumn<int>("episodeCount");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("traceCount");
        const int all = Average | SD | SEM | Variance | Residual | Trial | Limits | ErrorBars;
        // One episode leaves e - 1 = 0 as the divisor, so every statistic is dropped even though
        // all options are on.
        QTest::newRow("one episode: the average only") << 1 << all << QStringList{"", "Current"} << 1;
        QTest::newRow("trial-to-trial needs four: three")
            << 3 << (Average | Trial) << QStringList{"", "Current"} << 1;
        // Four episodes give two neighbour differences, the fewest accepted; the three of the row
        // above would give only one.
        QTest::newRow("trial-to-trial needs four: four")
            << 4 << (Average | Trial) << QStringList{"", "Current", "Trial-to-Trial Variance"} << 2;
        // Limits are drawn around the average, so without it they add neither a column nor a
        // trace.
        QTest::newRow("limits without the average") << 4 << (Limits | SD) << QStringList{"", "Standard Deviation"} << 1;
        // The bars need a standard error column even when S.E.M. is off. It serves the average's
        // trace and gets no trace itself, hence two data columns but one trace.
        QTest::newRow("error bars without S.E.M.")
            << 4 << (Average | ErrorBars) << QStringList{"", "Current", "Standard Error"} << 1;
        // A result document is still made, holding the X column alone.
        QTest::newRow("nothing asked") << 4 << 0 << QStringList{""} << 0;
    }

    void columnsByOptions()
    {
        QFETCH(int, episodeCount);
        QFETCH(int, options);
        PreferencesGuard guard;
        setOptions(options);
        MeasuredGraph graph(series(0, 1, 6), {episodes(episodeCount, 6)});
        RecordingResultWindows windows;
        graph.view->calculateAverage();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QFETCH(QStringList, titles);
        QFETCH(int, traceCount);
        QCOMPARE(columnTitles(result), titles);
        QCOMPARE(int(result->traces.size()), traceCount);
    }

    void maskedAndUnselectedEpisodesAreLeftOutAndViewFlagsCopied()
    {
        PreferencesGuard guard;
        setOptions(Average);
        // Episode 1 is masked and episode 2 unselected, leaving (1 + 3) / 2 = 2 and (2 + 4) / 2 =
        // 3. The values 100 and 200 are large so that one wrongly included episode would shift the
        // mean visibly.
        const QList<QList<double>> ys = {{1, 2}, {100, 100}, {200, 200}, {3, 4}};
        MeasuredGraph graph({1, 2}, {ys});
        graph.view->episodesMasked = {false, true, false, false};
        graph.view->episodesSelected = {true, true, false, true};
        graph.view->axesCrossAtZero = true;
        graph.view->yLogAxis = true;
        RecordingResultWindows windows;
        graph.view->calculateAverage();
        QVERIFY(windows.only());
        QCOMPARE(valuesOf(windows.only()->columns.at(1)), (QList<double>{2, 3}));
        QVERIFY(windows.only()->notes.contains(QStringLiteral("included in the average : 2")));
        const GraphView& shown = *windows.windows.front().view;
        // xLogAxis was left off in the source and must stay off, which shows that the flags are
        // copied one by one and not simply switched on.
        QVERIFY(shown.axesCrossAtZero && shown.yLogAxis && !shown.xLogAxis);
    }

    // Episodes shifted by whole samples are placed at their offsets from the result's first X,
    // on rising and on falling X; each point averages the episodes that reach it.
    void shiftedEpisodesArePlacedAtTheirOffsets_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<double>>("expectedX");
        QTest::newRow("rising") << 1.0 << QList<double>{0, 1, 2, 3, 4};
        QTest::newRow("falling") << -1.0 << QList<double>{4, 3, 2, 1, 0};
    }

    void shiftedEpisodesArePlacedAtTheirOffsets()
    {
        QFETCH(double, step);
        PreferencesGuard guard;
        setOptions(Average | SD | Trial);
        const double start = step > 0 ? 0 : 4;
        // Each episode starts one step after the one before. Falling, they cover 4 3 2, 3 2 1 and
        // 2 1 0, so the result needs five points although each episode has three.
        ShiftedGraph graph({series(start, step, 3), series(start + step, step, 3), series(start + 2 * step, step, 3)},
                           {{1, 1, 1}, {3, 3, 3}, {5, 5, 5}});
        RecordingResultWindows windows;
        graph.view->calculateAverage();
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QFETCH(QList<double>, expectedX);
        QCOMPARE(valuesOf(result->columns.at(0)), expectedX);
        // Counts 1, 2, 3, 2, 1.
        QCOMPARE(valuesOf(result->columns.at(1)), (QList<double>{1, 2, 3, 4, 5}));
        // The deviation uses the count at each point: the values 1 and 3 give sqrt(2), and 1, 3
        // and 5 give sqrt(8 / 2) = 2. A point reached by one episode gets 0 and not a division by
        // zero.
        const QList<double> sd = valuesOf(result->columns.at(2));
        QCOMPARE(sd.at(0), 0.0);
        QVERIFY(near(sd.at(1), std::sqrt(2.0)));
        QVERIFY(near(sd.at(2), 2.0));
        QCOMPARE(sd.at(4), 0.0);
        // Never a trial-to-trial variance on a misaligned graph.
        QCOMPARE(result->columns.size(), 3);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("equalIntervals");
        QTest::addColumn<QString>("warning");
        // Both rows use the same data; only the equal-intervals flag differs, and it decides which
        // of the two messages appears.
        QTest::newRow("unequal intervals") << false << "Can't calculate ensemble average of the file 'Source'";
        QTest::newRow("misaligned irregular X") << true << "Cannot ensemble average the file 'Source'";
    }

    void refusals()
    {
        QFETCH(bool, equalIntervals);
        PreferencesGuard guard;
        setOptions(Average);
        ShiftedGraph graph({{0, 1, 3}, {1, 2, 4}}, {{1, 1, 1}, {2, 2, 2}});
        graph.host->setCaption(QStringLiteral("Source"));
        // The flags are set by hand after the graph is built, so each row reaches its own refusal
        // whatever the document held before.
        graph.document->xIntervalsEqual = equalIntervals;
        graph.document->xColumnsRegular = false;
        RecordingResultWindows windows;
        const QString text = warningOf([&] { graph.view->calculateAverage(); });
        QFETCH(QString, warning);
        // Only the start of the message is compared, so the explanation after it may be reworded.
        // No result window may open on a refusal.
        QVERIFY2(text.startsWith(warning), qPrintable(text));
        QVERIFY(windows.windows.empty());
    }

    void zeroIntervalIsRefused()
    {
        PreferencesGuard guard;
        setOptions(Average);
        MeasuredGraph graph({0}, {{{1}, {2}}});
        // The interval is zero while the intervals count as equal, so the refusal has to come from
        // the zero itself and not from the unequal-intervals check.
        graph.document->sampleInterval = 0.0;
        graph.document->xIntervalsEqual = true;
        RecordingResultWindows windows;
        QVERIFY(warningOf([&] { graph.view->calculateAverage(); }).startsWith(QStringLiteral("Can't calculate")));
        QVERIFY(windows.windows.empty());
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the generated .moc has to be included at
// the end, after the declaration.
VESPOLAR_GRAPHVIEW_TEST_MAIN(AveragingTest)

#include "tst_averaging.moc"
