// The peak options dialog as the command runs it: repaired stored values, the threshold
// line that follows the form, the percentage and absolute conversions, and the settings
// taken on OK; then the command's road through the options and the range.

#include "MeasurementFixture.h"

#include "analysis/PeakDialog.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/ViewDialogs.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Two pulses, 250 at x = 2 and 200 at x = 5. The larger one is the reference for percentages, so
// 10 % is a level of 25.
const QList<double> kX{0, 1, 2, 3, 4, 5, 6};
const QList<double> kPulses{0, 50, 250, 0, 100, 200, 0};

// The row the threshold line takes for a level in the front panel's displayed units.
int thresholdRow(GraphView& view, double level)
{
    // The level is divided by the display scale because the conversion takes the panel's own
    // units. The column is not used, so the start of the x axis serves as well as any other place.
    // The threshold line stands one pixel above the converted row.
    GroupView& panel = *view.frontGroupView;
    int x = 0;
    int row = 0;
    panel.convertToScreenCoordinate(view.xDisplayMin, level / panel.yDisplayScale, x, row);
    return row - 1;
}

// Gives null and a warning for another widget, so a callback can stop with a clear message instead
// of using a wrong pointer.
PeakDialog* peakDialog(QWidget* widget)
{
    auto* dialog = qobject_cast<PeakDialog*>(widget);
    if (!dialog)
        qWarning("the modal widget is not the peak dialog");
    return dialog;
}

// Records, for each time the line is put on the graph, whether the form was showing.
class RecordingPeakDialog : public PeakDialog
{
public:
    // The list belongs to the test and has to outlive the dialog, which keeps just the pointer.
    explicit RecordingPeakDialog(QList<bool>* shownAtDraw) : shownAtDraw(shownAtDraw) {}
    void drawThresholdLine() override
    {
        // Asked before the base method runs, while the flag still tells whether a line is there.
        // Calls without a graph, or with the line already drawn, are not recorded.
        if (!thresholdLineDrawn && graphView)
            *shownAtDraw << isVisible();
        PeakDialog::drawThresholdLine();
    }

private:
    QList<bool>* shownAtDraw;
};

} // namespace

// Most tests queue an answer, run the modal dialog through getPeakMeasureParameters and compare
// afterwards what the callback noted while the form was open. The layout, focus and enabling tests
// build a PeakDialog without a graph and never show it.
class PeakDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // An accepted dialog writes its settings to the preferences shared by the application; without
    // this reset one row would set the defaults of the next.
    void init() { graphPreferences() = GraphPreferences(); }

    void storedValuesAreShownRepaired_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<double>("valley");
        QTest::addColumn<QString>("shownThreshold");
        QTest::addColumn<QString>("shownValley");

        // A stored percentage of 0 is shown as 5; one of 100 or more is shown as 50 for the
        // threshold and 75 for the valley.
        QTest::newRow("percentage 0, valley 0") << 0.0 << true << 0.0 << "5" << "5";
        QTest::newRow("percentage 150, valley 120") << 150.0 << true << 120.0 << "50" << "75";
        QTest::newRow("percentage 100, valley 100") << 100.0 << true << 100.0 << "50" << "75";
        QTest::newRow("sensible values with 4 digits") << 12.34567 << true << 33.33333 << "12.35" << "33.33";
        // An amplitude has no upper limit, so 150 is kept when the threshold is not a percentage.
        QTest::newRow("absolute 150 stays") << 150.0 << false << 50.0 << "150" << "50";
    }

    // Cancel keeps the view's settings and the preferences, but not the dialog's place.
    void storedValuesAreShownRepaired()
    {
        QFETCH(double, threshold);
        QFETCH(bool, percentage);
        QFETCH(double, valley);
        QFETCH(QString, shownThreshold);
        QFETCH(QString, shownValley);

        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        // Type 1 is the first peak, 2 the maximum and 3 all peaks. The maximum needs no threshold,
        // so the detection criteria are expected to be off.
        view.peakType = 2;
        view.peakThreshold = threshold;
        view.percentageThreshold = percentage;
        view.maxValleyPercent = valley;
        QString seenThreshold;
        QString seenValley;
        // The start values are the opposite of what is expected, so a callback that did not run
        // cannot pass.
        bool criteriaEnabled = true;
        bool flagRaised = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* widget) {
            PeakDialog* dialog = peakDialog(widget);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("PeakDialog"));
            seenThreshold = dialog->peakThreshold->text();
            seenValley = dialog->valleyThreshold->text();
            criteriaEnabled = dialog->detectionCriteriaGroup->isEnabled();
            flagRaised = wmApp()->dialogShowing;
            // Moved away from 0, 0, so a saved place can be told from none. The check at the end
            // asks for a coordinate other than 0, not for these exact numbers.
            dialog->move(150, 120);
        });
        QVERIFY(!view.getPeakMeasureParameters());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seenThreshold, shownThreshold);
        QCOMPARE(seenValley, shownValley);
        QVERIFY(!criteriaEnabled);
        QVERIFY(flagRaised);
        QVERIFY(!wmApp()->dialogShowing);
        // The repair belongs to the form: after Cancel the view still has the stored value, even
        // one out of range.
        QCOMPARE(view.peakThreshold, threshold);
        QCOMPARE(view.maxValleyPercent, valley);
        QCOMPARE(graphPreferences().peakThreshold, GraphPreferences().peakThreshold);
        QVERIFY(graphPreferences().peakDialogLocationX != 0 || graphPreferences().peakDialogLocationY != 0);
    }

    void thresholdLineFollowsTheForm()
    {
        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        view.peakType = 3;
        view.peakThreshold = 10;
        QList<int> lines;
        QStringList texts;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* widget) {
            PeakDialog* dialog = peakDialog(widget);
            QVERIFY(dialog);
            // The number of overlay items stands for the line: 1 when it is drawn, 0 when it is
            // not.
            lines << int(view.overlayItems.size());
            // A picture for looking at: the form over the graph with its threshold line.
            const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
            folder.mkpath(QStringLiteral("."));
            QImage picture = view.composedPicture();
            QPainter painter(&picture);
            painter.drawImage(picture.width() - dialog->width(), 0, dialog->grab().toImage());
            painter.end();
            picture.save(folder.filePath(QStringLiteral("peak-dialog.png")));
            // The maximum takes the line off the graph, and choosing all peaks brings it back.
            dialog->maximum->click();
            lines << int(view.overlayItems.size());
            dialog->all->click();
            lines << int(view.overlayItems.size());
            // Setting the text is enough to set off the correction, with no need to leave the
            // field: -20 becomes 20 and 150 becomes 50. The line count stays at 1 afterwards, so a
            // moved line replaces the old one.
            dialog->peakThreshold->setText(QStringLiteral("-20"));
            texts << dialog->peakThreshold->text();
            dialog->peakThreshold->setText(QStringLiteral("150"));
            texts << dialog->peakThreshold->text();
            lines << int(view.overlayItems.size());
            // These clicks change the direction, type and width boxes just before OK. They show
            // that the form's last state is taken, not the one it opened with.
            dialog->negative->click();
            dialog->first->click();
            dialog->widthCheck->click();
            dialog->valleyThreshold->setText(QStringLiteral("abc"));
        });
        QVERIFY(view.getPeakMeasureParameters());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(lines, (QList<int>{1, 0, 1, 1}));
        QCOMPARE(texts, (QStringList{"20", "50"}));
        // The line belongs to the open form and goes with it, on OK as on Cancel.
        QVERIFY(view.overlayItems.isEmpty());
        QCOMPARE(view.peakType, 1);
        QCOMPARE(view.peakDirection, -1);
        QCOMPARE(view.peakThreshold, 50.0);
        QVERIFY(view.peakWidth);
        QCOMPARE(view.maxValleyPercent, 0.0);   // text that is not a number
        // The accepted settings become the application-wide defaults.
        const GraphPreferences& prefs = graphPreferences();
        QCOMPARE(prefs.peakType, 1);
        QCOMPARE(prefs.peakDirection, -1);
        QCOMPARE(prefs.peakThreshold, 50.0);
        QVERIFY(prefs.peakWidth);
    }

    // A direction button recomputes the reference maximum for that direction and moves the
    // line to its side; a flat graph takes 100 as its reference.
    void directionMovesTheLine_data()
    {
        QTest::addColumn<QList<double>>("episode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("level");

        // The peaks are 250 upwards and 300 downwards, so the chosen direction decides the
        // reference. At 10 % the line stands at 25 or at -30.
        const QList<double> both{0, 50, 250, 0, -100, -300, 0};
        QTest::newRow("positive") << both << "positive" << 250.0 << 25.0;
        QTest::newRow("negative") << both << "negative" << 300.0 << -30.0;
        QTest::newRow("automatic takes the larger magnitude") << both << "automatic" << 300.0 << -30.0;
        // A flat episode has no excursion to take a percentage of. With 100 in its place, 10 %
        // gives a level of 10.
        QTest::newRow("flat episode") << QList<double>(7, 0.0) << "positive" << 100.0 << 10.0;
    }

    void directionMovesTheLine()
    {
        QFETCH(QList<double>, episode);
        QFETCH(QString, button);
        QFETCH(double, reference);
        QFETCH(double, level);

        MeasuredGraph graph(kX, {{episode}});
        GraphView& view = *graph.view;
        view.peakType = 3;
        view.peakThreshold = 10;
        // The view starts with another direction than the button's, so the click is a real change
        // and not a repeat of what is set.
        view.peakDirection = button == QLatin1String("positive") ? -1 : 1;
        double seenReference = 0;
        double seenRow = 0;
        int lines = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* widget) {
            widget->findChild<QRadioButton*>(button)->click();
            // Reference, row and line count are read while the form is open, because the line is
            // gone after Cancel.
            seenReference = view.absoluteYMax;
            seenRow = view.thresholdLineY;
            lines = int(view.overlayItems.size());
        });
        QVERIFY(!view.getPeakMeasureParameters());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seenReference, reference);
        QCOMPARE(lines, 1);
        QCOMPARE(seenRow, double(thresholdRow(view, level)));
        QVERIFY(view.overlayItems.isEmpty());
    }

    // A negative threshold turns positive; a percentage above 100 becomes 50; an amplitude
    // stays. The line follows the corrected value.
    void typedThresholdIsCorrected_data()
    {
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("percentage -20") << true << "-20" << "20";
        QTest::newRow("percentage 150") << true << "150" << "50";
        // A typed 100 stays, while a stored 100 is shown as 50 when the form opens. Typing is
        // corrected only above 100.
        QTest::newRow("percentage 100 stays") << true << "100" << "100";
        QTest::newRow("absolute 150 stays") << false << "150" << "150";
        QTest::newRow("absolute -20") << false << "-20" << "20";
        // Text that is not a number is left in the field but counts as 0, and 0 is also what OK
        // stores.
        QTest::newRow("letters read as 0") << true << "abc" << "abc";
    }

    void typedThresholdIsCorrected()
    {
        QFETCH(bool, percentage);
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        view.peakType = 1;
        view.peakDirection = 1;
        view.percentageThreshold = percentage;
        view.peakThreshold = 10;
        QString seen;
        double lineValue = -1;
        int lines = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* widget) {
            PeakDialog* dialog = peakDialog(widget);
            QVERIFY(dialog);
            dialog->peakThreshold->selectAll();
            // Real key presses set off the correction after every character. For "-20" the field
            // turns "-2" into "2", and the next key makes it "20"; for "150" the values 1 and 15
            // pass and the last key gives 50.
            QTest::keyClicks(dialog->peakThreshold, typed);
            seen = dialog->peakThreshold->text();
            lineValue = dialog->thresholdValue;
            lines = int(view.overlayItems.size());
        });
        QVERIFY(view.getPeakMeasureParameters());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen, shown);
        // The row with letters shows its text unchanged, so its value has to be named here.
        const double expected = shown == QLatin1String("abc") ? 0.0 : shown.toDouble();
        QCOMPARE(lineValue, expected);
        QCOMPARE(lines, 1);
        QCOMPARE(view.peakThreshold, expected);
    }

    // OK without an edit keeps every stored real exactly, though the form shows 4 digits,
    // and copies every peak setting of the view into the preferences.
    void okKeepsUntouchedValuesAndCopiesThemAll()
    {
        const QList<double> x{0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006};
        MeasuredGraph graph(x, {{kPulses}}, QStringLiteral("s"));
        GraphView& view = *graph.view;
        view.peakType = 3;
        view.peakDirection = -1;
        view.percentageThreshold = true;
        // The reals have more digits than the form shows. If OK read the fields back, 12.34567
        // would return as 12.35 and fail the comparison.
        view.peakThreshold = 12.34567;
        view.maxValleyPercent = 33.33333;
        view.peakBaseline = true;
        view.peakRise = true;
        view.riseFrom = 12.3456;
        view.riseTo = 87.65432;
        view.peakWidth = true;
        view.widthAt = 49.99999;
        view.peakDecay = true;
        view.decayFrom = 98.76543;
        view.decayTo = 45.67891;
        view.peakOnset = true;
        view.onsetAt = 5.555555;
        view.peakAmplitude = true;
        view.peakLocation = true;
        view.peakAverage = true;
        view.peakAverageFrom = 0.123456;
        view.peakAverageTo = 0.654321;
        view.peakMultiEpisodeStartNewTable = false;
        view.peakMultiEpisodeAddEpisodeColumn = true;
        view.peakRestrictRange = false;
        QStringList shown;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* widget) {
            PeakDialog* dialog = peakDialog(widget);
            QVERIFY(dialog);
            // The x values are in seconds with steps of 0.001, and the form names its unit as ms.
            // The average limits are shown as stored, rounded to four digits: 0.123456 as 0.1235.
            shown << dialog->measureRiseFrom->text() << dialog->averagePeakFrom->text() << dialog->fromUnits->text();
        });
        QVERIFY(view.getPeakMeasureParameters());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(shown, (QStringList{"12.35", "0.1235", "ms"}));
        QCOMPARE(view.peakThreshold, 12.34567);
        QCOMPARE(view.maxValleyPercent, 33.33333);
        QCOMPARE(view.riseFrom, 12.3456);
        QCOMPARE(view.riseTo, 87.65432);
        QCOMPARE(view.widthAt, 49.99999);
        QCOMPARE(view.decayFrom, 98.76543);
        QCOMPARE(view.decayTo, 45.67891);
        QCOMPARE(view.onsetAt, 5.555555);
        QCOMPARE(view.peakAverageFrom, 0.123456);
        QCOMPARE(view.peakAverageTo, 0.654321);

        const GraphPreferences& p = graphPreferences();
        QCOMPARE(p.peakType, 3);
        QCOMPARE(p.peakDirection, -1);
        QCOMPARE(p.percentageThreshold, true);
        // From here on reals are compared with the view, whose own values were checked above, so
        // both together prove that the stored number reached the preferences.
        QCOMPARE(p.peakThreshold, view.peakThreshold);
        QCOMPARE(p.maxValleyPercent, view.maxValleyPercent);
        QCOMPARE(p.peakBaseline, true);
        QCOMPARE(p.peakRise, true);
        QCOMPARE(p.riseFrom, view.riseFrom);
        QCOMPARE(p.riseTo, view.riseTo);
        QCOMPARE(p.peakWidth, true);
        QCOMPARE(p.widthAt, view.widthAt);
        QCOMPARE(p.peakDecay, true);
        QCOMPARE(p.decayFrom, view.decayFrom);
        QCOMPARE(p.decayTo, view.decayTo);
        QCOMPARE(p.peakOnset, true);
        QCOMPARE(p.onsetAt, view.onsetAt);
        QCOMPARE(p.peakAmplitude, true);
        QCOMPARE(p.peakLocation, true);
        QCOMPARE(p.peakAverage, true);
        QCOMPARE(p.peakAverageFrom, view.peakAverageFrom);
        QCOMPARE(p.peakAverageTo, view.peakAverageTo);
        QCOMPARE(p.peakMultiEpisodeStartNewTable, false);
        QCOMPARE(p.peakMultiEpisodeAddEpisodeColumn, true);
        QCOMPARE(p.peakRestrictRange, false);
    }

    // The line is drawn once, after the dialog shows, not while the form is filled; it
    // stands for the repaired threshold.
    void lineStandsForTheRepairedThreshold()
    {
        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        view.peakType = 1;
        view.peakDirection = 1;
        // A stored 0 is repaired to 5 %, so the line has to stand at 5 % of 250, a level of 12.5,
        // and not at 0.
        view.peakThreshold = 0;
        QList<bool> shownAtDraw;
        // The command now builds the recording dialog, which notes its draws in the list of this
        // test.
        viewDialogs().peak = [&](GraphView*) { return new RecordingPeakDialog(&shownAtDraw); };
        double seenRow = 0;
        int lines = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget*) {
            seenRow = view.thresholdLineY;
            lines = int(view.overlayItems.size());
        });
        const bool accepted = view.getPeakMeasureParameters();
        // The factory is taken back before the first check. A failed check leaves the slot at
        // once, and the factory would then point to a list that no longer exists.
        viewDialogs().peak = nullptr;
        QVERIFY(!accepted);
        // One entry means one draw, and true means the form was on screen by then. A draw while
        // the fields were being filled would add an entry.
        QCOMPARE(shownAtDraw, QList<bool>{true});
        QCOMPARE(lines, 1);
        QCOMPARE(seenRow, double(thresholdRow(view, 250.0 * 5 / 100)));
        QCOMPARE(view.peakThreshold, 0.0);
    }

    void peakFormLayout()
    {
        PeakDialog dialog;
        QCOMPARE(dialog.tabWidget3->count(), 3);
        QStringList pages;
        // Name and title are joined, so one comparison covers the number, order, names and titles
        // of the pages.
        for (int i = 0; i < dialog.tabWidget3->count(); ++i)
            pages << dialog.tabWidget3->widget(i)->objectName() + QLatin1Char('=') + dialog.tabWidget3->tabText(i);
        QCOMPARE(pages, (QStringList{"tab=Find", "tab_2=Measure", "TabPage=Results"}));
        QCOMPARE(dialog.restrictRange->font().pointSize(), 9);
        QCOMPARE(dialog.bypass->font().pointSize(), 9);
        QVERIFY(dialog.minimumWidth() >= 495 && dialog.minimumHeight() >= 451);
        QCOMPARE(dialog.peakThreshold->maximumWidth(), 60);
        QCOMPARE(dialog.valleyThreshold->maximumWidth(), 60);
        // The field may be anything between 40 and 60 pixels wide; the checks set the outer
        // limits, not one size.
        QVERIFY(dialog.averagePeakFrom->minimumWidth() >= 40 && dialog.averagePeakFrom->maximumWidth() <= 60);
    }

    // Tab moves through the listed controls in the listed order.
    void peakFocusOrder()
    {
        PeakDialog dialog;
        // Only the relative order of these names is tested. Controls that are not listed, such as
        // those of the decay row, may stand anywhere in between.
        const QStringList order{"tabWidget3",     "amplitude",        "position",        "meanAmplitude",
                                "averagePeakFrom", "averagePeakTo",   "rise",            "measureRiseFrom",
                                "measureRiseTo",   "width",           "measureWidthAt",  "onset",
                                "measureOnsetAt",  "bypass",          "cancel",          "OK",
                                "maximum",         "automatic",       "positive",        "negative",
                                "peakThreshold",   "valleyThreshold", "percentageThreshold", "baseline",
                                "startNewTable",   "addEpisodeColumn"};
        QStringList seen;
        QWidget* widget = dialog.tabWidget3;
        // The focus chain is a ring, so the walk can start at the tab widget and needs a limit.
        // Should a listed control be missing, the loop ends after 500 steps and the shorter list
        // fails the comparison.
        for (int step = 0; step < 500 && seen.size() < order.size(); ++step) {
            if (order.contains(widget->objectName()) && !seen.contains(widget->objectName()))
                seen << widget->objectName();
            widget = widget->nextInFocusChain();
        }
        QCOMPARE(seen, order);
    }

    // Each box enables its row; the type buttons enable the detection criteria.
    void peakRowsFollowTheirBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("row");

        QTest::newRow("rise") << "rise"
                              << QStringList{"measureRiseFrom", "riseFromPercent", "riseTo", "measureRiseTo",
                                             "riseToPercent"};
        QTest::newRow("width") << "width" << QStringList{"measureWidthAt", "widthPercent"};
        QTest::newRow("decay") << "decay"
                               << QStringList{"measureDecayFrom", "decayFromPercent", "decayTo", "measureDecayTo",
                                              "decayToPercent"};
        QTest::newRow("onset") << "onset" << QStringList{"measureOnsetAt", "onsetPercent"};
        QTest::newRow("mean amplitude") << "meanAmplitude"
                                        << QStringList{"fromLabel", "averagePeakFrom", "fromUnits", "beforeLabel",
                                                       "toLabel", "averagePeakTo", "toUnits", "afterLabel"};
        QTest::newRow("amplitude") << "amplitude" << QStringList{"averageGroup"};
    }

    void peakRowsFollowTheirBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, row);
        PeakDialog dialog;
        auto* check = dialog.findChild<QCheckBox*>(box);
        QVERIFY(check);
        const auto enabled = [&] {
            QStringList states;
            // isEnabledTo asks about the control and its parents up to the dialog, so a disabled
            // group in between counts as off. The name is kept with the state, so a failure tells
            // which control is wrong.
            for (const QString& name : row)
                states << name + (dialog.findChild<QWidget*>(name)->isEnabledTo(&dialog) ? "=on" : "=off");
            return states;
        };
        const auto all = [&](const char* state) {
            QStringList states;
            for (const QString& name : row)
                states << name + QLatin1Char('=') + QLatin1String(state);
            return states;
        };
        // Cleared first, so the two clicks below run from off to on and back whatever state the
        // form starts with.
        check->setChecked(false);
        check->click();
        QCOMPARE(enabled(), all("on"));
        check->click();
        QCOMPARE(enabled(), all("off"));
        // Checked by a caller, not clicked: the row still follows.
        check->setChecked(true);
        QCOMPARE(enabled(), all("on"));
    }

    void peakCriteriaFollowTheType()
    {
        PeakDialog dialog;
        dialog.maximum->click();
        QVERIFY(!dialog.detectionCriteriaGroup->isEnabled());
        dialog.all->click();
        QVERIFY(dialog.detectionCriteriaGroup->isEnabled());
        // Back to the maximum first, so the criteria are off again and the first peak has to
        // enable them itself.
        dialog.maximum->click();
        dialog.first->click();
        QVERIFY(dialog.detectionCriteriaGroup->isEnabled());
    }

    void maximumOpensWithoutALine()
    {
        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        view.peakType = 2;
        // -1 is no possible count, so it shows that the callback did not run.
        int shown = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget*) { shown = int(view.overlayItems.size()); });
        QVERIFY(view.getPeakMeasureParameters());
        QCOMPARE(shown, 0);
        QCOMPARE(view.peakType, 2);
    }

    // The largest excursion is 250: 10 % is an amplitude of 25, and back.
    void percentageAndAbsoluteConvert()
    {
        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        view.peakType = 3;
        view.peakThreshold = 10;
        view.peakDirection = 1;
        QStringList seen;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* widget) {
            PeakDialog* dialog = peakDialog(widget);
            QVERIFY(dialog);
            // 10 % of 250 is 25, and 25 of 250 is 10 % again. The third click leaves the form on
            // the amplitude, so OK has to store 25 and a cleared percentage flag.
            dialog->absoluteThreshold->click();
            seen << dialog->peakThreshold->text() << dialog->peakUnits->text();
            dialog->percentageThreshold->click();
            seen << dialog->peakThreshold->text() << dialog->peakUnits->text();
            dialog->absoluteThreshold->click();
        });
        // With a scale of 1 the displayed amplitude equals the one in the data. It is set after
        // the answer is queued but before the dialog opens, which is when the callback runs.
        view.frontGroupView->yDisplayScale = 1;
        QVERIFY(view.getPeakMeasureParameters());
        QCOMPARE(view.absoluteYMax, 250.0);
        QCOMPARE(seen, (QStringList{"25", view.frontGroupView->yDisplayUnits.convertToString(false), "10",
                                    "% of maximum peak"}));
        QVERIFY(!view.percentageThreshold);
        QCOMPARE(view.peakThreshold, 25.0);
    }

    void commandRunsOptionsThenRange()
    {
        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        graphPreferences().peakType = 3;
        LogRecorder log(&view);
        ModalAnswerer options;
        // Two answerers are queued before the command, one for each dialog: the options first,
        // then the range.
        options.clickButton(QStringLiteral("OK"), [&](QWidget* widget) {
            if (PeakDialog* dialog = peakDialog(widget))
                dialog->position->setChecked(true);
        });
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("0")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("6")}},
                     QStringLiteral("ok"));
        view.peakMeasure();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QCOMPARE(view.peakRangeMin, 0.0);
        QCOMPARE(view.peakRangeMax, 6.0);
        QCOMPARE(graphPreferences().peakRangeMax, 6.0);
        // The first and the last line are fixed, which leaves four lines in between for titles and
        // results.
        QCOMPARE(log.lines.size(), 6);
        QVERIFY(log.lines.first().endsWith(QStringLiteral("|measure peaks  ")));
        QCOMPARE(log.lines.last(), QStringLiteral("finished"));
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("cancelOptions");
        QTest::newRow("options cancelled") << true;
        QTest::newRow("range cancelled") << false;
    }

    void cancelWritesNothing()
    {
        QFETCH(bool, cancelOptions);
        MeasuredGraph graph(kX, {{kPulses}});
        GraphView& view = *graph.view;
        LogRecorder log(&view);
        ModalAnswerer options;
        options.clickButton(cancelOptions ? QStringLiteral("Cancel") : QStringLiteral("OK"));
        // When the options are cancelled no range dialog is due, so its answerer gets a short
        // limit.
        LiveDialogAnswerer range(cancelOptions ? 300 : 5000);
        range.answer(QStringLiteral("rangeDialog"), {}, QStringLiteral("cancel"));
        view.peakMeasure();
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        // An answer that was not used proves that the range dialog did not open after cancelled
        // options.
        QCOMPARE(range.allAnswered(), !cancelOptions);
        QVERIFY(log.lines.isEmpty());
        // The options form drew a threshold line where the type calls for one; neither way of
        // cancelling may leave it on the graph.
        QVERIFY(view.overlayItems.isEmpty());
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(PeakDialogTest)
#include "tst_peakdialog.moc"
