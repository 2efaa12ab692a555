// Baseline subtraction: flat, sloping and two-region baselines, the groups they reach, the
// storage they leave, and the lines shown during the wait.

#include "TransformFixture.h"

#include "data/DataPreferences.h"
#include "framework/Clock.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>

namespace {

// X equals the sample index, so the region bounds in the tests can be read as sample numbers: 0 to
// 3 means the first four samples.
const QList<double> kX{0, 1, 2, 3, 4, 5, 6, 7};

// A baseline fitted to this data is the line itself, so subtracting it leaves zeros up to
// rounding.
QList<double> line(const QList<double>& x, double slope, double intercept)
{
    QList<double> y;
    for (double v : x)
        y.append(slope * v + intercept);
    return y;
}

// Every reading moves the clock on by 100 ms and notes how many overlay items the view
// shows at that moment.
class SteppingClock : public Clock
{
public:
    explicit SteppingClock(GraphView* shown) : view(shown) {}
    // The time moves on before it is returned, so the first reading is 100. A wait that polls this
    // clock ends after a few readings, however little real time has passed.
    qint64 monotonicMilliseconds() const override
    {
        overlayCounts.append(int(view->overlayItems.size()));
        return now += 100;
    }
    // Not owned; the view must outlive the clock, because every reading looks at its overlay.
    GraphView* view;
    // Mutable because the overridden function is const but still has to advance the time and
    // record the count.
    mutable qint64 now = 0;
    mutable QList<int> overlayCounts;
};

// install() hands back the clock it replaces, and the destructor reinstalls that one. The guard
// must end before the installed clock does, or the program would keep a pointer to a destroyed
// object.
struct ClockGuard {
    explicit ClockGuard(Clock* clock) : previous(Clock::install(clock)) {}
    ~ClockGuard() { Clock::install(previous); }
    Clock* previous;
};

// Types are 0 flat, 1 sloping and 2 two-region; c and d matter only for type 2. Setting the view
// directly lets a test call baselineGroup() without going through the dialogs.
void setRegion(GraphView& view, int type, double a, double b, double c = 0, double d = 0)
{
    view.baselineType = type;
    view.baselineMin = a;
    view.baselineMax = b;
    view.baseline2ndMin = c;
    view.baseline2ndMax = d;
}

} // namespace

// Some tests call baselineGroup() directly on a prepared region; the others run the whole
// subtractBaseline() command. That command shows its dialogs before it returns, so their answers
// must be queued beforehand, in the order in which the dialogs appear.
class BaselineTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so each starts from default
    // preferences and may change them without restoring them.
    void init()
    {
        graphPreferences() = GraphPreferences();
        dataPreferences() = DataPreferences();
    }

    void baselineGroup_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<double>>("region");   // a, b, c, d
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<QList<double>>("expected");
        const QList<double> sloped = line(kX, 2, 1);
        // The region holds only the sample at X = 2, whose value 5 is taken off everywhere: 1
        // becomes -4.
        QTest::newRow("flat, one sample") << 0 << QList<double>{2, 2, 0, 0} << QList<double>{1, 2, 5, 3, 4, 2, 1, 0}
                                          << QList<double>{-4, -3, 0, -2, -1, -3, -4, -5};
        // The mean of 1, 2 and 3 is 2, so the 9s outside the region become 7.
        QTest::newRow("flat, mean of three") << 0 << QList<double>{0, 2, 0, 0} << QList<double>{1, 2, 3, 9, 9, 9, 9, 9}
                                             << QList<double>{-1, 0, 1, 7, 7, 7, 7, 7};
        QList<double> bumped = sloped;
        // The bump at X = 6 lies outside the regions used, so it must not bend the fitted line.
        // The line gives 13 there and the sample is 18, which leaves 5.
        bumped[6] += 5;
        QTest::newRow("sloping extrapolates") << 1 << QList<double>{0, 3, 0, 0} << bumped
                                              << QList<double>{0, 0, 0, 0, 0, 0, 5, 0};
        // One point fixes no slope, so the values must come back as they were.
        QTest::newRow("sloping, one point: unchanged") << 1 << QList<double>{3, 3, 0, 0} << sloped << sloped;
        QTest::newRow("two regions") << 2 << QList<double>{0, 1, 4, 5} << bumped
                                     << QList<double>{0, 0, 0, 0, 0, 0, 5, 0};
        // A line through two regions needs them apart in X; when they coincide the trace is left
        // alone.
        QTest::newRow("two identical regions: unchanged") << 2 << QList<double>{1, 3, 1, 3} << sloped << sloped;
    }

    void baselineGroup()
    {
        QFETCH(int, type);
        QFETCH(QList<double>, region);
        QFETCH(QList<double>, y);
        QFETCH(QList<double>, expected);
        MeasuredGraph graph(kX, {{y}});
        GraphView& view = *graph.view;
        setRegion(view, type, region[0], region[1], region[2], region[3]);
        view.baselineGroup(graph.panel(0));
        const QList<double> result = valuesOf(graph.document->traces.at(0)->yColumn);
        for (int i = 0; i < kX.size(); ++i)
            QVERIFY2(closeTo(result.at(i), expected.at(i), 1e-12), qPrintable(QString::number(result.at(i))));
        // Called directly, baselineGroup() leaves its sloping lines on the overlay, so the test
        // removes them itself.
        view.clearOverlay();
    }

    // The Y axis moves with the first trace, so it stays in place on the screen.
    void flatShiftsTheYRange()
    {
        // The first trace averages 3 over the region and the second 1, so the checks can tell
        // which of the two baselines moved the axis.
        MeasuredGraph graph(kX, {{{3, 3, 3, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 1}}});
        GraphView& view = *graph.view;
        GroupView* panel = graph.panel(0);
        const double bottom = panel->yDisplayMin;
        const double top = panel->yDisplayMax;
        setRegion(view, 0, 0, 3);
        view.baselineGroup(panel);
        // The axis moves by the first trace's 3, while the second trace loses its own baseline of
        // 1 and becomes all zeros.
        QCOMPARE(panel->yDisplayMin, bottom - 3);
        QCOMPARE(panel->yDisplayMax, top - 3);
        QCOMPARE(valuesOf(graph.document->traces.at(1)->yColumn), QList<double>(8, 0.0));
        QCOMPARE(graph.document->changeCount(), 2);
    }

    // Full-range 16-bit samples minus a line must not wrap; 32-bit samples keep fractions.
    void slopingKeepsTheValues_data()
    {
        QTest::addColumn<int>("storage");
        QTest::addColumn<QList<double>>("y");
        // The line over the first four samples has slope 12000 and starts at -18000. At X = 1 it
        // is -6000, so the result is 30000 + 6000 = 36000, beyond the 32767 a 16-bit sample can
        // hold.
        QTest::newRow("scaled 16-bit, full range") << int(Storage::ScaledShort)
                                                   << QList<double>{-30000, 30000, -30000, 30000, 0, 0, 0, 0};
        QTest::newRow("16-bit, full range") << int(Storage::Short)
                                            << QList<double>{-32000, 32000, -32000, 32000, 0, 0, 0, 0};
        // The slope is 0.2 and the line starts at 0.2, so the first result is -0.2, which
        // whole-number storage would lose.
        QTest::newRow("32-bit") << int(Storage::Int) << QList<double>{0, 1, 0, 1, 0, 0, 0, 0};
    }

    void slopingKeepsTheValues()
    {
        QFETCH(int, storage);
        QFETCH(QList<double>, y);
        MeasuredGraph graph(kX, {{y}});
        GraphView& view = *graph.view;
        Column* column = graph.document->traces.at(0)->yColumn;
        convertColumn(column, Storage(storage));
        // Read back after the conversion, so that any rounding by the new storage is part of the
        // input and is not taken for an error of the subtraction.
        const QList<double> stored = valuesOf(column);
        setRegion(view, 1, 0, 3);
        view.baselineGroup(graph.panel(0));
        view.clearOverlay();
        // The regression line over the first four points.
        double mx = 1.5;
        double my = (stored[0] + stored[1] + stored[2] + stored[3]) / 4;
        double sxy = 0;
        for (int i = 0; i < 4; ++i)
            sxy += (i - mx) * (stored[i] - my);
        // 5 is the sum of the squared distances of 0, 1, 2 and 3 from their mean 1.5: 2.25 + 0.25
        // + 0.25 + 2.25.
        const double slope = sxy / 5;
        const QList<double> result = valuesOf(column);
        for (int i = 0; i < kX.size(); ++i)
            QVERIFY2(closeTo(result.at(i), stored.at(i) - (slope * i + my - slope * mx), 1e-9),
                     qPrintable(QString::number(result.at(i))));
    }

    // Points of the region that share one X give no slope: the trace is left as it was.
    void zeroSpreadRegionLeavesTheTrace()
    {
        const QList<double> x{0, 1, 1, 1, 2, 3};
        const QList<double> y{5, 1, 2, 3, 4, 5};
        MeasuredGraph graph(x, {{y}});
        GraphView& view = *graph.view;
        // The X column has to be held as irregular for this case; a regular one has evenly spaced
        // values and could not repeat 1 three times.
        QVERIFY(!graph.document->traces.at(0)->xColumn->regularX());
        // The bounds take in exactly the three samples at X = 1. Their Y values differ, but with
        // no spread in X the slope would be a division by zero.
        setRegion(view, 1, 0.5, 1.5);
        view.baselineGroup(graph.panel(0));
        QCOMPARE(valuesOf(graph.document->traces.at(0)->yColumn), y);
        // A trace that is skipped must not mark the document as changed either.
        QCOMPARE(graph.document->changeCount(), 0);
    }

    // All groups: a hidden panel is skipped, hidden and masked episodes are not.
    void allGroupsCommand()
    {
        // The baseline over 0 to 2 is 2, which turns the values into three 0s and five 3s.
        const QList<double> y{2, 2, 2, 5, 5, 5, 5, 5};
        MeasuredGraph graph(kX, {{y, y, y}, {y}, {y}});
        GraphView& view = *graph.view;
        // Traces 0 to 2 form the first group, 3 the second and 4 the third. One trace is hidden,
        // one episode masked and the third panel hidden, so each kind of exclusion is tried once.
        graph.document->traces.at(1)->hidden = true;
        view.episodesMasked[2] = true;
        graph.panel(2)->hidden = true;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            // A failing check inside the lambda returns from the lambda only; the failure is
            // recorded while the command carries on.
            QCOMPARE(dialog->objectName(), QStringLiteral("BaselineDialog"));
            QVERIFY(child<QRadioButton>(dialog, "flat")->isChecked());
        });
        QString title;
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("0")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("2")}},
                     QStringLiteral("ok"), [&](QWidget* dialog) {
                         title = child<QLabel>(dialog, "messageLabel")->text();
                         child<QCheckBox>(dialog, "allGroupsCheckBox")->setChecked(true);
                     });
        view.subtractBaseline();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(title, QStringLiteral("Subtract Baseline"));
        const QList<double> subtracted{0, 0, 0, 3, 3, 3, 3, 3};
        // Traces 0 to 3 are all subtracted, including the hidden one and the masked one; trace 4
        // belongs to the hidden panel and keeps its values.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(valuesOf(graph.document->traces.at(i)->yColumn), subtracted);
        QCOMPARE(valuesOf(graph.document->traces.at(4)->yColumn), y);
    }

    // Cancel in the options keeps the old type and goes on; the sloping lines are on the
    // graph while the clock runs, and gone afterwards.
    void slopingLinesDuringTheWait()
    {
        MeasuredGraph graph(kX, {{line(kX, 1, 2)}, {line(kX, -1, 0)}});
        GraphView& view = *graph.view;
        view.baselineType = 2;
        ModalAnswerer options;
        // Flat is chosen before Cancel is pressed, so a dialog that stored its choice too early
        // would show up as a changed type.
        options.clickButton(QStringLiteral("Cancel"),
                            [](QWidget* dialog) { child<QRadioButton>(dialog, "flat")->setChecked(true); });
        QStringList titles;
        LiveDialogAnswerer range;
        const auto answer = [&](const QString& from, const QString& to) {
            range.answer(QStringLiteral("rangeDialog"),
                         {{QStringLiteral("fromLineEdit"), from}, {QStringLiteral("toLineEdit"), to}},
                         QStringLiteral("ok"), [&](QWidget* dialog) {
                             titles << child<QLabel>(dialog, "messageLabel")->text();
                             // The box is ticked only where the dialog shows it, so this one
                             // answer serves both regions.
                             if (auto* box = child<QCheckBox>(dialog, "allGroupsCheckBox"); box && box->isVisible())
                                 box->setChecked(true);
                         });
        };
        answer(QStringLiteral("0"), QStringLiteral("1"));
        answer(QStringLiteral("6"), QStringLiteral("7"));
        SteppingClock clock(&view);
        {
            // The inner block puts the previous clock back as soon as the command returns, before
            // the checks that may leave the test early.
            ClockGuard guard(&clock);
            view.subtractBaseline();
        }
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(titles, (QStringList{QStringLiteral("Subtract Sloping Baseline: First Region"),
                                      QStringLiteral("Subtract Sloping Baseline: Second Region")}));
        QCOMPARE(view.baselineType, 2);
        QVERIFY(!clock.overlayCounts.isEmpty());
        // Each reading adds 100, so this means that the clock was read at least five times.
        QVERIFY(clock.now >= 500);
        // A count of 2 means that the lines of both groups were on the overlay at the same moment,
        // not one after the other.
        QVERIFY(clock.overlayCounts.contains(2));
        QVERIFY(view.overlayItems.isEmpty());
        QVERIFY(view.shownBaselineLines.isEmpty());
        for (const Trace* trace : graph.document->traces)
            for (double v : valuesOf(trace->yColumn))
                QVERIFY(closeTo(v, 0, 1e-12));
    }

    // Both regions of the two-region baseline offer "Apply to all groups", one flag: the second
    // opens with the first's choice, and its own choice is the one kept.
    void bothRegionsOfferAllGroups()
    {
        MeasuredGraph graph(kX, {{line(kX, 1, 2)}, {line(kX, -1, 0)}});
        GraphView& view = *graph.view;
        view.baselineType = 2;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"));
        QStringList boxes;
        LiveDialogAnswerer range;
        const auto answer = [&](const QString& from, const QString& to, bool allGroups) {
            // The inner lambda runs later, when the dialog opens, so it captures allGroups by
            // value; a reference to the parameter would dangle by then. The list boxes outlives
            // the command and can be captured by reference.
            range.answer(QStringLiteral("rangeDialog"),
                         {{QStringLiteral("fromLineEdit"), from}, {QStringLiteral("toLineEdit"), to}},
                         QStringLiteral("ok"), [&boxes, allGroups](QWidget* dialog) {
                             auto* box = child<QCheckBox>(dialog, "allGroupsCheckBox");
                             boxes << QStringLiteral("%1 %2").arg(box->isVisible() ? "shown" : "hidden",
                                                                  box->isChecked() ? "checked" : "unchecked");
                             box->setChecked(allGroups);
                         });
        };
        // The two answers disagree on purpose: the second dialog has to open ticked because of the
        // first, and its unticked state has to be the one that remains.
        answer(QStringLiteral("0"), QStringLiteral("1"), true);
        answer(QStringLiteral("6"), QStringLiteral("7"), false);
        view.subtractBaseline();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(boxes.size(), 2);
        // Only the visibility is compared for the first region; the tick it opens with is not
        // fixed by this test.
        QCOMPARE(boxes.at(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("shown"));
        QCOMPARE(boxes.at(1), QStringLiteral("shown checked"));
        QVERIFY(!view.baselineAllGroups);
        QVERIFY(!graphPreferences().baselineAllGroups);
        // Only the front group lost its baseline.
        const Trace* front = view.frontGroupView->group->traces.first();
        for (const Trace* trace : std::as_const(graph.document->traces)) {
            const QList<double> values = valuesOf(trace->yColumn);
            // The other trace runs from 0 to -7 and so is not all zeros unless it was wrongly
            // subtracted. Comparing with trace == front checks both directions at once.
            const bool zero = std::all_of(values.begin(), values.end(), [](double v) { return closeTo(v, 0, 1e-12); });
            QCOMPARE(zero, trace == front);
        }
    }

    // The form opens on the stored type (7, out of range, as "Flat"); OK takes the chosen
    // type and the bypass, Cancel keeps both and the command still asks for its region.
    void optionsThenRegion_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("type");

        // The out-of-range 7 is replaced by 0 even though the dialog is cancelled, and the command
        // goes on as a flat baseline.
        QTest::newRow("7 opens as flat") << 7 << "twoRegion" << "Cancel" << "flat" << "Subtract Baseline" << 0;
        QTest::newRow("Cancel keeps the stored type")
            << 1 << "twoRegion" << "Cancel" << "sloping" << "Subtract Sloping Baseline" << 1;
        QTest::newRow("OK takes the chosen type")
            << 0 << "sloping" << "OK" << "flat" << "Subtract Sloping Baseline" << 1;
    }

    void optionsThenRegion()
    {
        QFETCH(int, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, button);
        QFETCH(QString, opened);
        QFETCH(QString, title);
        QFETCH(int, type);
        MeasuredGraph graph(kX, {{line(kX, 1, 2)}});
        GraphView& view = *graph.view;
        view.baselineType = stored;
        QString checked;
        ModalAnswerer options;
        options.clickButton(button, [&](QWidget* dialog) {
            // Records which button the form opened on; this has to happen before the click below
            // changes it.
            for (const char* name : {"flat", "sloping", "twoRegion"})
                if (child<QRadioButton>(dialog, name)->isChecked())
                    checked = QString::fromLatin1(name);
            dialog->findChild<QRadioButton*>(chosen)->click();
            child<QCheckBox>(dialog, "bypass")->setChecked(true);
        });
        QString asked;
        LiveDialogAnswerer range;
        // Cancelling the region ends the command before any data is touched, so the test can read
        // the title and still expect a change count of 0.
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"),
                     [&](QWidget* dialog) { asked = child<QLabel>(dialog, "messageLabel")->text(); });
        view.subtractBaseline();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(checked, opened);
        QCOMPARE(asked, title);
        QCOMPARE(view.baselineType, type);
        QCOMPARE(graphPreferences().bypassBaselineDialog, button == QLatin1String("OK"));
        // The chosen type is kept by the view; the type in the preferences stays at its default
        // even after OK.
        QCOMPARE(graphPreferences().baselineType, GraphPreferences().baselineType);
        QCOMPARE(graph.document->changeCount(), 0);
    }

    // With the bypass on, the toolbar's button goes straight to the region; the menu asks.
    void bypassFromTheToolbarOnly_data()
    {
        QTest::addColumn<bool>("fromToolbar");
        QTest::newRow("toolbar") << true;
        QTest::newRow("menu") << false;
    }

    void bypassFromTheToolbarOnly()
    {
        QFETCH(bool, fromToolbar);
        MeasuredGraph graph(kX, {{line(kX, 1, 2)}});
        GraphView& view = *graph.view;
        graphPreferences().bypassBaselineDialog = true;
        graph.host->setFromToolbar(fromToolbar);
        // From the toolbar no options dialog should appear, so the answerer gives up after 300 ms;
        // from the menu it allows 5 seconds.
        ModalAnswerer options(fromToolbar ? 300 : 5000);
        options.clickButton(QStringLiteral("Cancel"));
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
        view.subtractBaseline();
        // Reset before the checks, because a failing check returns from the test at once.
        graph.host->setFromToolbar(false);
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        // Waits for the answerer to finish, so that the count below is final, also when no dialog
        // came.
        options.waitUntilDone(1000);
        QCOMPARE(options.answeredCount(), fromToolbar ? 0 : 1);
    }

    // The baseline and peak dialogs keep one remembered place.
    void baselineAndPeakDialogsShareTheirPlace()
    {
        MeasuredGraph graph(kX, {{line(kX, 1, 2)}});
        GraphView& view = *graph.view;
        const QPoint first(130, 110);
        const QPoint second(170, 150);
        QList<QPoint> opened;
        ModalAnswerer options;
        // Three dialogs are answered in turn: baseline, peak, baseline. Each is moved or read so
        // that the place left by one is seen by the next: the peak dialog must open at first, and
        // the last baseline dialog at second.
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) { dialog->move(first); });
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            opened << dialog->pos();
            dialog->move(second);
        });
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) { opened << dialog->pos(); });
        LiveDialogAnswerer range;
        // Two answers are needed, since cancelling the options still leads to the region dialog in
        // both baseline commands.
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
        view.subtractBaseline();
        QVERIFY(!view.getPeakMeasureParameters());
        view.subtractBaseline();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(opened, (QList<QPoint>{first, second}));
        QCOMPARE(QPoint(graphPreferences().peakDialogLocationX, graphPreferences().peakDialogLocationY), second);
    }

    // The sloping baselines as they are shown during the wait, for looking at.
    void screenshot()
    {
        QList<double> x;
        QList<double> a;
        QList<double> b;
        for (int i = 0; i < 200; ++i) {
            x.append(i * 0.001);
            // The step of 15 covers samples 101 to 129, outside the region set below, so it stands
            // out above the baseline without bending it.
            a.append(0.05 * i + 3 * std::sin(i / 6.0) + (i > 100 && i < 130 ? 15 : 0));
            b.append(-0.03 * i + 2 * std::cos(i / 5.0));
        }
        MeasuredGraph graph(x, {{a}, {b}}, QStringLiteral("s"), QStringLiteral("mV"));
        GraphView& view = *graph.view;
        // With a spacing of 0.001, the region up to 0.09 covers roughly the first 90 samples of
        // 200, and the lines are extended over the rest.
        setRegion(view, 1, 0, 0.09);
        for (GroupView* panel : view.groupViews)
            view.baselineGroup(panel);
        // The folder is relative to the test program and not to the working directory; mkpath()
        // creates it if needed and also succeeds when it is already there.
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // One line for each panel has to be on the overlay before the picture is taken. No wait
        // runs here, so the lines stay until clearOverlay().
        QCOMPARE(view.overlayItems.size(), 2);
        QVERIFY(view.composedPicture().save(folder.filePath(QStringLiteral("baseline-lines.png"))));
        view.clearOverlay();
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(BaselineTest)
#include "tst_baseline.moc"
