// The analysis forms as built (names, captions, texts, tool tips), the option dialogs'
// loading and storing of choices, live dialogs whose graph closes, and pictures of the
// eight dialogs.

#include "FormFixture.h"
#include "MeasurementFixture.h"

#include "analysis/BaselineDialog.h"
#include "analysis/CursorMeasureDialog.h"
#include "analysis/HistogramDialog.h"
#include "analysis/LocationDialog.h"
#include "analysis/MouseDialogs.h"
#include "analysis/PeakDialog.h"
#include "analysis/RangeDialog.h"
#include "analysis/TransformDialogs.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Six x values from 0 to 0.5. The y lists given with them below have six values as well, so that
// each x has its y; a changed length here means changing those lists too.
const QList<double> kX{0, 0.1, 0.2, 0.3, 0.4, 0.5};
// The form constructors put this one text on several labels: the message label of the range,
// location, point and mouse dialogs, and the From label of the range dialog. Changing it here
// changes what five rows of toolTips expect.
const QString kRangeTip = QStringLiteral("To set range, type, or move min and max cursor, or drag out a range in x-axis");

} // namespace

// Qt Test runs the private slots in order and calls a test once for each row its _data slot makes.
// The tests either build a dialog directly and read its children, or let a GraphView open it. In
// the second case the answers are registered before the view call, because that call returns with
// the dialog already closed. A callback looks at the dialog while it is open and leaves its
// findings in local variables, and allAnswered() then fails the test if an expected dialog never
// came up.
class AnalysisFormsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first test, whereas init and cleanup below run around every data
    // row.
    void initTestCase() { ViewMeasurementHooks::install(); }
    // The preferences are global and several tests make the dialogs store into them, so each row
    // starts from default-constructed ones. Without this, firstStartOptions would depend on what
    // ran before it.
    void init() { graphPreferences() = GraphPreferences(); }
    // Runs after every row, also after one that failed. A dialog that leaves its override cursor
    // or its showing flag behind therefore fails the very row that caused it and not a later one.
    // The flag is looked at only when wmApp() gives an application.
    void cleanup()
    {
        QVERIFY(!QApplication::overrideCursor());
        if (WindowManagerApplication* app = wmApp())
            QVERIFY(!app->dialogShowing);
    }

    void builtTexts_data()
    {
        addBuiltTextColumns();
        // A short name for the row function. A call through it builds the Factory from the lambda;
        // compareBuiltTexts calls that factory later, when the row runs, and deletes the dialog
        // itself.
        const auto row = &addBuiltTextRow;
        row("range", [] { return new RangeDialog; }, "rangeDialog", "RangeDialog",
            {"messageLabel", "Measure", "fromLabel", "From", "toLabel", "To", "fromLineEdit", "", "unitsLabel", "ms",
             "allGroupsCheckBox", "Apply to all groups", "cancel", "Cancel", "ok", "Done"});
        row("location", [] { return new LocationDialog; }, "locationDialog", "LocationDialog",
            {"messageLabel", "Measure", "unitsLabel", "ms", "allGroupsCheckBox", "Apply to all groups", "cancel",
             "Cancel", "ok", "OK"});
        // The point and mouse dialogs share these children and differ in the text of the ok
        // button, so the list ends with the name "ok" and each row adds the text that belongs to
        // it: "OK" for point, "Done" for mouse. The full list must have an even length, because
        // the comparing loop walks in pairs and would silently pass over a name left alone at the
        // end.
        const QStringList readout{"messageLabel", "Measure Mouse Click Position", "XPosition", "0", "XUnitsLabel", "ms",
                                  "YPosition", "0", "YUnitsLabel", "pA", "ok"};
        row("point", [] { return new PointDialog; }, "pointDialog", "PointDialog",
            readout + QStringList{"OK", "cancel", "Cancel"});
        row("mouse", [] { return new MouseDialog; }, "mouseDialog", "MouseDialog", readout + QStringList{"Done"});
        row("cursor measure", [] { return new CursorMeasureDialog; }, "CursorMeasure", "Cursor Measurement",
            {"buttonGroup1", "Measure between two cursors", "amplitude", "Average amplitude", "SD",
             "Standard Deviation", "SEM", "Standard Error of Mean", "variance", "Variance", "area", "Area",
             "numberOfPoints", "Number of points", "minimum", "Minimum", "maximum", "Maximum", "bypass",
             "'Cursor Measure' toolbar button\nbypasses this dialog", "cancel", "Cancel", "ok", "OK"});
        row("mouse measure", [] { return new MouseMeasureDialog; }, "MouseMeasure", "Mouse Measurement",
            {"buttonGroup1", "Measure", "position", "Location of mouse click", "distance",
             "Distance between two clicks", "amplitudeDifference", "Amplitude difference between clicks", "amplitude",
             "Amplitude at mouse click", "X_only", "X Only", "Y_only", "Y Only", "both", "X and Y", "bypass",
             "'Mouse Measure' toolbar button\nbypasses this dialog", "cancel", "Cancel", "ok", "OK"});
        row("peak", [] { return new PeakDialog; }, "PeakDialog", "Find and Measure Peaks and Shapes",
            {"buttonGroup1", "Detect Peak", "maximum", "Maximum", "first", "First", "all", "All", "buttonGroup1_2",
             "Peak Direction", "positive", "Positive", "negative", "Negative", "automatic", "Automatic",
             "detectionCriteriaGroup", "Detection Criteria", "thresholdGroup", "Threshold", "percentageThreshold",
             "Percentage", "absoluteThreshold", "Absolute amplitude", "peakThresholdLabel",
             "Detect all peaks greater than", "peakUnits", "% of maximum peak", "valleyThresholdLabel",
             "Separating valley is less than", "valleyUnits", "% of adjacent peaks", "baseline",
             "Apply detection criteria relative to baseline", "shapeGroup", "Shape Parameters", "rise", "Rise from",
             "riseFromPercent", "%", "riseTo", "to", "riseToPercent", "% of peak", "width", "Width at", "widthPercent",
             "% of peak", "decay", "Decay from", "decayFromPercent", "%", "decayTo", "to", "decayToPercent",
             "% of peak", "onset", "Onset at", "onsetPercent", "% of peak", "measureGroup", "Measure", "amplitude",
             "Peak amplitude", "position", "Position of peak", "averageGroup", "Reduce Noise", "meanAmplitude",
             "Calculate mean amplitude", "fromLabel", "from", "beforeLabel", "before peak", "toLabel", "to",
             "afterLabel", "after peak", "multiEpisodeGroup", "", "textLabel1_3",
             "When detecting all peaks in a multi-episode graph...", "startNewTable",
             "Start a new table of measurements for each episode", "addEpisodeColumn",
             "Include the episode number of each peak in the table", "restrictRange",
             "Specify x-axis range for peak detection", "bypass", "'Peak Measure' toolbar button bypasses this dialog",
             "cancel", "Cancel", "OK", "OK"});
        row("histogram", [] { return new HistogramDialog; }, "HistogramDialog", "Convert Trace to Histogram",
            {"buttonGroup1", "Style", "simpleHistogram", "Simple histogram", "probabilityDensityFunction",
             "Probability density function", "textLabel1", "Bin width", "binWidth", "", "binWidthUnits", "",
             "zeroCenteredBins", "Zero centered bins", "zeroAlignedBins", "Zero aligned bins", "buttonGroup1_2",
             "Confidence", "errorBars", "Include error bars (\u00b11 SD)", "confidenceIntervals",
             "Include 95% confidence interval", "resampledHistograms", "Include resampled histograms",
             "resampleLabel", "Resample", "resampleNTimes", "", "timesLabel", "times", "cancel", "Cancel", "ok", "OK"});
        row("baseline", [] { return new BaselineDialog; }, "BaselineDialog", "Subtract Baseline",
            {"buttonGroup1", "Type of baseline", "flat", "Flat", "sloping", "Sloping (extrapolate)", "twoRegion",
             "Sloping (two region)", "bypass", "'Baseline' toolbar button\nbypasses this dialog", "cancel", "Cancel",
             "ok", "OK"});
        // These are the texts straight from the constructor, which speak of X. When
        // scaleAndOffsetY opens the same dialog it shows "Scale and Offset Y Data" and "Y = Y",
        // which screenshots checks.
        row("scale and offset", [] { return new ScaleAndOffsetDialog; }, "scaleOffsetDialog",
            "Scale and Offset X Data",
            {"textLabel1", "X = X", "multiplyBy", "x", "divideBy", "\u00F7", "scaleLineEdit", "1", "textLabel2", "+",
             "offsetLineEdit", "0", "unitsLabel", "nA", "adjustAxis", "Adjust Axis", "cancel", "Cancel", "OK", "OK"});
        row("normalize", [] { return new NormalizeDialog; }, "normalizeDialog", "Normalize",
            {"normalizeGroup", "Scale amplitude to = 1", "peakAmplitude", "Peak amplitude in selected range",
             "averageAmplitude", "Average amplitude over selected range", "adjustAxes", "Adjust axes",
             "peakDetectionGroup", "Peak detection", "automatic", "Automatic", "positive", "Positive", "negative",
             "Negative", "bypass", "'Normalize' toolbar button bypasses this dialog", "cancel", "Cancel", "OK", "OK"});
    }

    void builtTexts() { compareBuiltTexts(); }

    void toolTips_data()
    {
        addToolTipColumns();

        // The lambda is wrapped in Factory by hand, because a value streamed into a row must have
        // exactly the type declared for its column. The plain string literals need no such care:
        // Qt Test turns them into QString.
        QTest::newRow("range message") << Factory([] { return new RangeDialog; }) << "messageLabel" << kRangeTip;
        QTest::newRow("range from") << Factory([] { return new RangeDialog; }) << "fromLabel" << kRangeTip;
        QTest::newRow("location") << Factory([] { return new LocationDialog; }) << "messageLabel" << kRangeTip;
        QTest::newRow("point") << Factory([] { return new PointDialog; }) << "messageLabel" << kRangeTip;
        QTest::newRow("mouse") << Factory([] { return new MouseDialog; }) << "messageLabel" << kRangeTip;
        QTest::newRow("cursor bypass")
            << Factory([] { return new CursorMeasureDialog; }) << "bypass"
            << "To simplify routine analysis, clicking the 'Cursor Measure' button in the analysis toolbar will "
               "bypass this dialog";
        QTest::newRow("mouse amplitude difference")
            << Factory([] { return new MouseMeasureDialog; }) << "amplitudeDifference"
            << "Measure the amplitude difference between two mouse clicks for every displayed trace in a group";
        // One factory serves all the peak dialog rows. Copying it into a row copies the function,
        // not a dialog, so every row still builds a new one.
        const Factory peak([] { return new PeakDialog; });
        QTest::newRow("maximum") << peak << "maximum" << "Measure only the largest peak";
        QTest::newRow("automatic") << peak << "automatic" << "Measure peaks with the largest absolute amplitude";
        QTest::newRow("absolute")
            << peak << "absoluteThreshold"
            << "Specify peak threshold as absolute amplitude (after optional baseline compensation for drift or offset)";
        QTest::newRow("valley label")
            << peak << "valleyThresholdLabel"
            << "To be detected, a peak must be separated from adjacent peaks by an valley that drops below a "
               "threshold level";
        QTest::newRow("baseline")
            << peak << "baseline"
            << "Before applying detection criteria, subtract baseline (average amplitude of the first few points). "
               "This compensates for episode-to-episode drift. Shape parameters are measured relative to baseline.";
        QTest::newRow("decay")
            << peak << "decay"
            << "To measure decay, track forwards from peak until amplitude drops to minimum level, then track "
               "backward until it rises to maximum level";
        QTest::newRow("mean amplitude")
            << peak << "meanAmplitude"
            << "Reduce noise on peak amplitude measurement by calculating the mean over a range around the maximum";
        QTest::newRow("restrict range")
            << peak << "restrictRange"
            << "Use an x-axis range dialog to limit the peak detection range. If not checked, detection is limited to "
               "the visible range.";
        QTest::newRow("peak bypass")
            << peak << "bypass"
            << "To simplify routine analysis, clicking the 'Peak Measure' button in the analysis toolbar will "
               "bypass this dialog";
        QTest::newRow("density")
            << Factory([] { return new HistogramDialog; }) << "probabilityDensityFunction"
            << "Normalize bin counts so that total area = 1, and present as a line plot";
        QTest::newRow("zero centred")
            << Factory([] { return new HistogramDialog; }) << "zeroCenteredBins"
            << "For a bin width of 1, the 'zero' bin will span the range -0.5 to 0.5";
        // Tips are compared character for character, so the blank at the end is part of the
        // expected text and must survive any tidying of this string.
        QTest::newRow("sloping, with its trailing blank")
            << Factory([] { return new BaselineDialog; }) << "sloping"
            << "Subtract from each trace the regression line fit to the baseline region ";
        QTest::newRow("baseline bypass")
            << Factory([] { return new BaselineDialog; }) << "bypass"
            << "To simplify routine analysis, clicking the 'Baseline' button in the analysis toolbar will bypass "
               "this dialog";
        QTest::newRow("normalize average")
            << Factory([] { return new NormalizeDialog; }) << "averageAmplitude"
            << "For each episode in front group, scale the episode so that its average amplitude in the selected "
               "x-axis range = 1";
        // This tip ends in a full stop, while the bypass tips of the cursor, peak and baseline
        // dialogs above do not. The comparison is exact, so the texts can't be merged into one
        // pattern.
        QTest::newRow("normalize bypass")
            << Factory([] { return new NormalizeDialog; }) << "bypass"
            << "To simplify routine analysis, clicking the 'Normalize' button in the analysis toolbar will bypass "
               "this dialog.";
    }

    void toolTips() { compareToolTip(); }

    // Typing in a range field moves the cursor to the value as shown; no number reads as 0.
    void typedRangeValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("emitted");
        // With the display factor of 1000 used below, the field holds milliseconds and the signal
        // carries seconds: 123.46 / 1000 = 0.12346.
        QTest::newRow("ms to s") << "123.46" << 0.12346;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("inf") << "-inf" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }

    void typedRangeValues()
    {
        QFETCH(QString, typed);
        QFETCH(double, emitted);
        RangeDialog dialog;
        dialog.xDisplayFactor = 1000.0;
        QSignalSpy spy(&dialog, &RangeDialog::rangeMinChanged);
        // A line edit reports a change only when its text differs from before, and this field is
        // built empty. Setting "1" first makes the second call a real change in the "empty" row
        // too, which would otherwise emit nothing.
        dialog.fromLineEdit->setText(QStringLiteral("1"));
        dialog.fromLineEdit->setText(typed);
        // One signal for "1" and one for the typed text. More would mean that the dialog reacts
        // twice to one edit, fewer that it swallows input it can't read.
        QCOMPARE(spy.size(), 2);
        // QCOMPARE allows doubles a tiny relative difference, which covers the rounding of the
        // division. Against an expected 0 that allowance shrinks to nothing, so the unreadable
        // texts have to give 0 exactly.
        QCOMPARE(spy.last().at(0).toDouble(), emitted);

        // The location dialog has its own field and its own signal but must follow the same rule.
        // Here the last value sent is compared, not the number of signals.
        LocationDialog location;
        location.xDisplayFactor = 1000.0;
        QSignalSpy moved(&location, &LocationDialog::locationChangedByDialog);
        location.locationLineEdit->setText(QStringLiteral("1"));
        location.locationLineEdit->setText(typed);
        QCOMPARE(moved.last().at(0).toDouble(), emitted);
    }

    // Each mode and axis button loads from and stores to its number; out of range loads the default.
    void mouseMeasureChoices_data()
    {
        // The stored numbers start at 1: modes 1 to 4 and axes 1 to 3, in the order of the name
        // lists at the end of the test.
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<int>("storedAxes");
        QTest::addColumn<QString>("modeButton");
        QTest::addColumn<QString>("axisButton");

        QTest::newRow("position, X only") << 1 << 1 << "position" << "X_only";
        QTest::newRow("distance, Y only") << 2 << 2 << "distance" << "Y_only";
        QTest::newRow("amplitude, both") << 3 << 3 << "amplitude" << "both";
        QTest::newRow("amplitude difference") << 4 << 3 << "amplitudeDifference" << "both";
        // The two rows between them go past both ends of both ranges: mode 7 and axes 4 above,
        // mode 0 and axes 0 below. After OK the default numbers are stored, so 7 and 0 come back
        // as mode 1 and axes 3.
        QTest::newRow("mode 7 and axes 0 load as the defaults") << 7 << 0 << "position" << "both";
        QTest::newRow("mode 0 and axes 4 load as the defaults") << 0 << 4 << "position" << "both";
    }

    void mouseMeasureChoices()
    {
        QFETCH(int, storedMode);
        QFETCH(int, storedAxes);
        QFETCH(QString, modeButton);
        QFETCH(QString, axisButton);
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        GraphView& view = *graph.view;
        // The numbers are put into the view, not into the preferences, because the dialog loads
        // from the view. On OK it stores to both, which is why the end of the test compares both.
        view.mouseMeasureType = storedMode;
        view.measureXY = storedAxes;
        QStringList checked;
        ModalAnswerer options;
        // The callback runs while the dialog is open and before the button is pressed, so it sees
        // the choices as loaded. Listing every checked radio button also shows that neither group
        // has two checked or none.
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
                if (radio->isChecked())
                    checked << radio->objectName();
        });
        QVERIFY(view.getMouseMeasureOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        // The order counts: findChildren lists the mode buttons ahead of the axis buttons, as the
        // dialog creates them. Rearranging the form could break this comparison without changing
        // any choice.
        QCOMPARE(checked, (QStringList{modeButton, axisButton}));
        // The expected number is found from the button's name, its place in the list plus one.
        // "amplitudeDifference" stands at index 3 and gives 4, "both" stands at index 2 and gives
        // 3.
        const int mode = QStringList{"position", "distance", "amplitude", "amplitudeDifference"}.indexOf(modeButton) + 1;
        const int axes = QStringList{"X_only", "Y_only", "both"}.indexOf(axisButton) + 1;
        QCOMPARE(view.mouseMeasureType, mode);
        QCOMPARE(view.measureXY, axes);
        QCOMPARE(graphPreferences().mouseMeasureType, mode);
        QCOMPARE(graphPreferences().measureXY, axes);
    }

    // First-start choices: only the average amplitude, and the click location in X and Y.
    void firstStartOptions()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        GraphView& view = *graph.view;
        QStringList cursorChecked;
        QStringList mouseChecked;
        ModalAnswerer options;
        // Takes in check boxes as well as radio buttons, so the lists compared below also prove
        // that the bypass box starts unchecked. Checkable group boxes are not abstract buttons and
        // don't appear.
        const auto collect = [](QWidget* dialog, QStringList& names) {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isCheckable() && button->isChecked())
                    names << button->objectName();
        };
        // The answers are used up in the order they were registered, so the cursor dialog has to
        // be opened before the mouse dialog. Swapping the two view calls would fill the wrong
        // list.
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) { collect(dialog, cursorChecked); });
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) { collect(dialog, mouseChecked); });
        QVERIFY(!view.getCursorMeasureOptions());
        QVERIFY(!view.getMouseMeasureOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(cursorChecked, QStringList{QStringLiteral("amplitude")});
        QCOMPARE(mouseChecked, (QStringList{QStringLiteral("position"), QStringLiteral("both")}));
    }

    // A stored direction out of range loads as automatic, and OK stores 0.
    void normalizeDirectionOutOfRange()
    {
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        GraphView& view = *graph.view;
        view.normalizePeakDirection = 5;
        // With type 1 the dialog opens with its peak detection group disabled, which gives the
        // callback a state to look at before it changes the choice.
        view.normalizeType = 1;
        // Both start as false, the failing value, so a callback that never ran can't pass for a
        // correct dialog.
        bool automatic = false;
        bool greyed = false;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // Read before the click on peakAmplitude, since that click changes the type and with
            // it what the group should look like. The click is also why type 0 is expected in the
            // preferences although the view began with 1.
            automatic = child<QRadioButton>(dialog, "automatic")->isChecked();
            greyed = !child<QGroupBox>(dialog, "peakDetectionGroup")->isEnabled();
            child<QRadioButton>(dialog, "peakAmplitude")->click();
        });
        QVERIFY(view.getNormalizeParameters());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY(automatic);
        QVERIFY(greyed);
        // The 5 was shown as automatic and is written back as the number of that button, so the
        // bad value is gone from the view and the preferences after one OK.
        QCOMPARE(view.normalizePeakDirection, 0);
        QCOMPARE(graphPreferences().normalizePeakDirection, 0);
        QCOMPARE(graphPreferences().normalizeType, 0);
    }

    // The normalise dialog opens at its stored place, or beside the plot when never placed,
    // and stores its place after Cancel too.
    void normalizePlacement_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("stored") << QPoint(120, 90);
        QTest::newRow("never placed") << QPoint(0, 0);
    }

    void normalizePlacement()
    {
        QFETCH(QPoint, stored);
        MeasuredGraph graph(kX, {{{1, 2, 3, 4, 5, 6}}});
        GraphView& view = *graph.view;
        // Set after the graph has been built, so the dialog has to read its place when it opens. A
        // place of (0, 0) counts as never stored.
        graphPreferences().normalizeDialogLocationX = stored.x();
        graphPreferences().normalizeDialogLocationY = stored.y();
        const QWidget* parent = view.parentWidget();
        QVERIFY(parent);
        // Here the stand-in graph window is the view's parent.
        const QPoint corner = parent->isWindow() ? parent->pos() : parent->mapToGlobal(QPoint(0, 0));
        // isNull() is true when both coordinates are 0. The dialog then opens at the top of the
        // parent, shifted right by plotLeft. For a window, corner is pos(), which includes the
        // frame; a nested parent would need its global position instead.
        const QPoint expected = stored.isNull() ? corner + QPoint(view.plotLeft, 0) : stored;
        QPoint opened;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) { opened = dialog->pos(); });
        QVERIFY(!view.getNormalizeParameters());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(opened, expected);
        // The place is stored even though the dialog was cancelled. In the "never placed" row the
        // computed place replaces the zeros, so the next opening would find a stored one.
        QCOMPARE(QPoint(graphPreferences().normalizeDialogLocationX, graphPreferences().normalizeDialogLocationY),
                 expected);
    }

    // Pictures for looking at: the peak dialog's three tabs over a graph with the threshold
    // line, then the histogram and baseline dialogs.
    void peakHistogramAndBaselineScreenshots()
    {
        QList<double> x;
        QList<double> y;
        for (int i = 0; i < 200; ++i) {
            x << i * 0.0005;
            // Two bell-shaped peaks, 40 high at point 60 (x = 0.03) and 70 high at point 140 (x =
            // 0.07), on a ripple of at most 3 either way, so there are two clear peaks and some
            // noise to look at.
            y << 40 * std::exp(-std::pow((i - 60) / 6.0, 2)) + 70 * std::exp(-std::pow((i - 140) / 8.0, 2))
                     + 3 * std::sin(i / 3.0);
        }
        MeasuredGraph graph(x, {{y}}, QStringLiteral("s"), QStringLiteral("pA"));
        GraphView& view = *graph.view;
        // The constructor laid out the panels for 640 by 480, so they are tiled and painted again
        // for the new size before a picture is taken.
        graph.host->resize(900, 620);
        view.tileGroups();
        view.repaint();
        view.peakType = 3;
        view.peakDirection = 1;
        view.peakThreshold = 30;
        view.peakRise = true;
        view.peakWidth = true;
        int saved = 0;
        // Starts at -1 so that a callback that never ran can be told from one that found no
        // overlay at all.
        int lines = -1;
        ModalAnswerer modal;
        modal.clickButton(QStringLiteral("Cancel"), [&](QWidget* widget) {
            auto* dialog = qobject_cast<PeakDialog*>(widget);
            // Inside a lambda a failing QVERIFY leaves just the lambda. The test runs on with the
            // failure recorded, and the counts at the end fall short as well.
            QVERIFY(dialog);
            // Counted while the dialog is open, when the threshold line is the one overlay item
            // the view should have.
            lines = int(view.overlayItems.size());
            view.repaint();
            const char* files[] = {"analysis-peak-find.png", "analysis-peak-measure.png", "analysis-peak-results.png"};
            for (int tab = 0; tab < 3; ++tab) {
                dialog->tabWidget3->setCurrentIndex(tab);
                // saveOver gives true for a written file, which adds 1. The three tabs, the
                // histogram and the baseline dialog make the 5 expected at the end.
                saved += saveOver(graph.host, dialog, QString::fromLatin1(files[tab]));
            }
        });
        modal.clickButton(QStringLiteral("Cancel"),
                          [&](QWidget* dialog) { saved += saveOver(graph.host, dialog, "analysis-histogram.png"); });
        modal.clickButton(QStringLiteral("Cancel"),
                          [&](QWidget* dialog) { saved += saveOver(graph.host, dialog, "analysis-baseline.png"); });
        view.getPeakMeasureParameters();
        view.getHistogramConversionOptions();
        // The baseline command goes on to its region after Cancel.
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
        view.subtractBaseline();
        QVERIFY2(modal.allAnswered(), qPrintable(modal.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(lines, 1);
        QCOMPARE(saved, 5);
    }
    // The graph closed while a live dialog runs: the override cursor, set while it ran, is
    // restored and the dialog-showing flag lowered (checked in cleanup).
    void viewClosedDuringALiveDialog_data()
    {
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<int>("shape");
        QTest::newRow("x zero") << "locationDialog" << int(Qt::UpArrowCursor);
        QTest::newRow("point") << "pointDialog" << int(Qt::CrossCursor);
        QTest::newRow("mouse") << "mouseDialog" << int(Qt::CrossCursor);
    }

    void viewClosedDuringALiveDialog()
    {
        QFETCH(QString, dialogName);
        QFETCH(int, shape);
        auto graph = std::make_unique<MeasuredGraph>(kX, QList<QList<QList<double>>>{{{1, 2, 3, 4, 5, 6}}});
        // Deleting the host takes the view with it, and this pointer then becomes null. The plain
        // view pointer inside the graph would be left dangling, so it must not be used after the
        // dialog has run.
        QPointer<GraphView> view = graph->view;
        // An arbitrary mark, not a place anyone chose. If it is still there at the end, the
        // closing dialog didn't store a position after its graph had gone.
        graphPreferences().rangeDialogLocationX = 77;
        int shown = -1;
        LiveDialogAnswerer answerer;
        answerer.answer(dialogName, {}, QStringLiteral("ok"), [&](QWidget*) {
            shown = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
            // Destroys the window while the view's own function is still waiting for the dialog,
            // so that function returns into a deleted view. The graph's destructor deletes the
            // host again later, which does nothing because its QPointer is null by then.
            delete graph->host.data();
        });
        if (dialogName == QLatin1String("locationDialog")) {
            view->resetXZero();
        } else if (dialogName == QLatin1String("pointDialog")) {
            int group = 0;
            double x = 0, y = 0;
            // With the graph gone there is no point to report, so the call has to return false as
            // it does for a refusal.
            QVERIFY(!view->posePointDialog(QStringLiteral("Pick"), group, x, y));
        } else {
            view->measureMouseClicks();
        }
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(!view);
        QCOMPARE(shown, shape);
        QCOMPARE(graphPreferences().rangeDialogLocationX, 77);
    }

    // Pictures for looking at: each of the eight dialogs over a graph.
    void screenshots()
    {
        MeasuredGraph graph(kX, {{{1, 3, 2, 5, 4, 6}}, {{-2, -1, -3, 0, -1, -2}}}, QStringLiteral("s"),
                            QStringLiteral("pA"));
        GraphView& view = *graph.view;
        graph.host->resize(820, 520);  // room for the range dialog's one row
        view.tileGroups();
        view.repaint();
        int saved = 0;
        const auto save = [&](const char* file) {
            // The returned function outlives this call, so the file name is captured by copy; a
            // reference to the parameter would dangle. The graph and the counter belong to the
            // test and can be captured by reference.
            return [&, file](QWidget* dialog) { saved += saveOver(graph.host, dialog, QString::fromLatin1(file)); };
        };

        LiveDialogAnswerer live;
        live.answer(QStringLiteral("rangeDialog"), {{QStringLiteral("toLineEdit"), QStringLiteral("0.4")}},
                    QStringLiteral("cancel"), save("analysis-range.png"));
        double from = 0.1;
        double to = 0.3;
        double appMin = 0, appMax = 0, minFraction = 0.2, maxFraction = 0.8;
        bool appAll = false, viewAll = false;
        view.getRange(QStringLiteral("Select Measurement Region"), appMin, appMax, minFraction, maxFraction, from,
                      to, appAll, viewAll, true);
        QVERIFY2(live.allAnswered(), qPrintable(live.failure()));

        // Each live dialog gets its own answerer, checked before the next dialog opens, so a
        // failure message names the right one.
        LiveDialogAnswerer location;
        location.answer(QStringLiteral("locationDialog"), {}, QStringLiteral("cancel"), save("analysis-location.png"));
        view.resetXZero();
        QVERIFY2(location.allAnswered(), qPrintable(location.failure()));

        LiveDialogAnswerer point;
        point.answer(QStringLiteral("pointDialog"), {}, QStringLiteral("cancel"), save("analysis-point.png"));
        int group = 0;
        double x = 0, y = 0;
        view.posePointDialog(QStringLiteral("Click on a point"), group, x, y);
        QVERIFY2(point.allAnswered(), qPrintable(point.failure()));

        // Mode 3 with axes 2 is the amplitude at the click in Y only, so the X readout has nothing
        // to show and must be hidden together with its units.
        view.mouseMeasureType = 3;
        view.measureXY = 2;
        bool yOnly = false;
        LiveDialogAnswerer mouse;
        mouse.answer(QStringLiteral("mouseDialog"), {}, QStringLiteral("ok"), [&](QWidget* dialog) {
            // isHidden() tells whether the label itself was hidden, whatever its parents do. The
            // message must also have changed from the built text, "Measure Mouse Click Position",
            // to the one for this mode.
            yOnly = child<QLabel>(dialog, "XPosition")->isHidden() && child<QLabel>(dialog, "XUnitsLabel")->isHidden()
                    && !child<QLabel>(dialog, "YPosition")->isHidden()
                    && !child<QLabel>(dialog, "YUnitsLabel")->isHidden()
                    && child<QLabel>(dialog, "messageLabel")->text() == QLatin1String("Measure Amplitude at Mouse Click");
            save("analysis-mouse.png")(dialog);
        });
        view.measureMouseClicks();
        QVERIFY2(mouse.allAnswered(), qPrintable(mouse.failure()));
        QVERIFY(yOnly);

        ModalAnswerer modal;
        // Four answers for the four view calls below, in the same order: cursor measure, mouse
        // measure, scale and offset, normalize. A new dialog has to be added at the same position
        // in both lists.
        modal.clickButton(QStringLiteral("Cancel"), save("analysis-cursor-measure.png"));
        modal.clickButton(QStringLiteral("Cancel"), save("analysis-mouse-measure.png"));
        modal.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            // A mismatch here leaves the callback before the picture is saved, so the count at the
            // end comes out one short too.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Scale and Offset Y Data"));
            QCOMPARE(textOf(dialog, QStringLiteral("textLabel1")), QStringLiteral("Y = Y"));
            save("analysis-scale-offset.png")(dialog);
        });
        modal.clickButton(QStringLiteral("Cancel"), save("analysis-normalize.png"));
        view.getCursorMeasureOptions();
        view.getMouseMeasureOptions();
        view.scaleAndOffsetY();
        view.getNormalizeParameters();
        QVERIFY2(modal.allAnswered(), qPrintable(modal.failure()));
        // Four pictures from the live dialogs (range, location, point, mouse) and four from the
        // modal ones.
        QCOMPARE(saved, 8);
    }
};

// Supplies the program's main function for this test class. The include after it is needed because
// the class with Q_OBJECT is declared in a .cpp file, so its moc output has to be compiled in
// here.
VESPOLAR_GRAPHVIEW_TEST_MAIN(AnalysisFormsTest)
#include "tst_analysisforms.moc"
