// The settings record: defaults from the preferences, copies between views, and the
// exchange of the analysis options with the preferences, all driven by the table.

#include "data/GraphDocument.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewSettings.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

// Each overload returns a value that differs from its argument, so a setting that was not copied
// or not reset shows up as a mismatch. The visitors in perturbAll and perturbPreferences pick the
// overload from the static type of the member, which is why the set follows the types that occur
// in the settings table.
bool perturb(bool v) { return !v; }
int perturb(int v) { return v + 7; }
double perturb(double v) { return v + 1.5; }
// Two attributes change at once: the point size grows by 3 and italic flips.
// defaultsComeFromTheTable relies on the amount, since a default axis title of 12 points must
// arrive in the view as 15.
QFont perturb(QFont v)
{
    v.setPointSize(v.pointSize() + 3);
    v.setItalic(!v.italic());
    return v;
}
QString perturb(const QString& v) { return v + QStringLiteral("x"); }
SIUnits perturb(SIUnits v)
{
    v.unit += QStringLiteral("x");
    return v;
}
QPoint perturb(QPoint v) { return v + QPoint(3, 4); }
QSize perturb(QSize v) { return v + QSize(3, 4); }
GraphRect perturb(const GraphRect& v) { return GraphRect(v.translated(5, 6)); }
// Appending keeps whatever the list held. An empty list becomes {true, false}, the exact content
// copyTakesEveryMemberByValue expects in episodesMasked after the copy.
QList<bool> perturb(QList<bool> v) { return v << true << false; }
QList<qint32> perturb(QList<qint32> v) { return v << 42; }
QStringList perturb(QStringList v) { return v << QStringLiteral("note"); }
QList<IntervalBar> perturb(QList<IntervalBar> v) { return v << IntervalBar{QStringLiteral("drug"), 1.0, 2.0, 0.25}; }

template <class T>
bool same(const T& a, const T& b) { return a == b; }
// Compares the four parts of a unit one by one. For two SIUnits arguments overload resolution
// prefers this plain function to the template above, so the generic visitors below reach it
// without naming the type.
bool same(const SIUnits& a, const SIUnits& b)
{
    return a.prefix == b.prefix && a.unit == b.unit && a.power == b.power && a.suffix == b.suffix;
}

// Every member of the view and every preference of the table set to a non-default value.
void perturbAll(GraphView& view)
{
    for (const ViewSetting& setting : viewSettings())
        std::visit([&](const auto& f) { view.*f.member = perturb(view.*f.member); }, setting.field);
}

// Changes the one global preferences record, not a copy. The tests depend on init and cleanup to
// put the defaults back afterwards.
void perturbPreferences()
{
    GraphPreferences& prefs = graphPreferences();
    for (const ViewSetting& setting : viewSettings())
        std::visit(
            [&](const auto& f) {
                // A setting without a preference carries a null member pointer here, and applying
                // it to the record would be undefined behaviour. Such settings are passed over.
                if (f.preference)
                    prefs.*f.preference = perturb(prefs.*f.preference);
            },
            setting.field);
    // The spreadsheet location is kept as two separate integers, so it is set by hand beside the
    // loop. 310 and 220 must come back as QPoint(310, 220) in defaultsComeFromTheTable.
    prefs.spreadsheetLocationX = 310;
    prefs.spreadsheetLocationY = 220;
}

// Applies the preference pointer without testing it for null, so call it just for settings whose
// default kind is Preference, as defaultsComeFromTheTable does.
bool memberEqualsPreference(const GraphView& view, const ViewSetting& setting)
{
    return std::visit([&](const auto& f) { return same(view.*f.member, graphPreferences().*f.preference); },
                      setting.field);
}

bool memberEqualsConstant(const GraphView& view, const ViewSetting& setting)
{
    return std::visit([&](const auto& f) { return same(view.*f.member, f.constant); }, setting.field);
}

bool membersEqual(const GraphView& a, const GraphView& b, const ViewSetting& setting)
{
    return std::visit([&](const auto& f) { return same(a.*f.member, b.*f.member); }, setting.field);
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject
{
public:
    int count = 0;
    // An UpdateRequest counts as well as a Paint, so a repaint that was merely scheduled and
    // delivered to the watched widget is noticed too. Returning false passes the event on, leaving
    // the widget's behaviour as it was.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
            ++count;
        return false;
    }
};

} // namespace

class ViewSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // The preferences are shared by the whole process. Resetting them before and after each test
    // keeps the values one test writes from becoming the expected defaults of the next.
    void init() { graphPreferences() = GraphPreferences(); }
    void cleanup()
    {
        graphPreferences() = GraphPreferences();
        wmApp()->dialogShowing = false;
    }

    void newViewStartsWithTimeInSeconds()
    {
        GraphView view;
        QCOMPARE(view.xAxisTitle, QStringLiteral("Time"));
        QCOMPARE(view.xAxisUnits.unit, QStringLiteral("s"));
        QCOMPARE(view.legendRect.size(), QSize(21, 21));
        QCOMPARE(view.peakType, 0);
        QCOMPARE(view.numberOfExponentials, 0);
    }

    void defaultsComeFromTheTable_data()
    {
        QTest::addColumn<bool>("fileNameShown");
        QTest::addColumn<bool>("changedPreferences");
        QTest::newRow("first start, name hidden") << false << false;
        QTest::newRow("first start, name shown") << true << false;
        QTest::newRow("every preference changed") << false << true;
    }

    void defaultsComeFromTheTable()
    {
        QFETCH(bool, fileNameShown);
        QFETCH(bool, changedPreferences);
        if (changedPreferences)
            perturbPreferences();
        // Set after perturbPreferences so that the row's value decides, whatever the perturbation
        // did to this preference.
        graphPreferences().graphFileNameDisplayed = fileNameShown;

        StandInGraphHost host;
        host.resize(700, 500);
        GraphView* view = host.view;
        view->resize(560, 400);
        view->graphWindow = &host;
        view->setViewStateDefaults();

        // Settings with another default kind pass through this loop unchecked. The loop compares
        // the view with the table's own entries, so a wrong entry would agree with itself; the
        // literal values after it pin what some of the defaults really are.
        for (const ViewSetting& setting : viewSettings()) {
            if (setting.defaultKind == ViewSetting::Default::Preference)
                QVERIFY2(memberEqualsPreference(*view, setting), setting.name);
            else if (setting.defaultKind == ViewSetting::Default::Constant)
                QVERIFY2(memberEqualsConstant(*view, setting), setting.name);
        }
        QCOMPARE(view->legendRect, QRect(75, 30, 21, 21));
        QCOMPARE(view->notesRect, QRect(250, 30, 21, 21));
        QCOMPARE(view->xAxisTitle, QStringLiteral("Time"));
        QCOMPARE(view->xAxisUnits.unit, QStringLiteral("s"));
        // The view is 560 wide, and 80 is the left edge of 60 plus the right margin of 20 checked
        // just below, which leaves a plot 480 wide.
        QCOMPARE(view->plotWidth, 560 - 80);
        QCOMPARE(view->xAxisHeight, 10);
        QCOMPARE(view->plotLeft, 60);
        QCOMPARE(view->plotRightMargin, 20);
        QCOMPARE(view->peakType, 0);
        QCOMPARE(view->numberOfExponentials, 0);
        QCOMPARE(view->spreadsheetLocation, changedPreferences ? QPoint(310, 220) : QPoint(0, 0));
        QCOMPARE(view->verticalYTitles, !changedPreferences);
        QCOMPARE(view->axisTitleFont.pointSize(), changedPreferences ? 15 : 12);

        QCOMPARE(view->fileNameDisplayed, fileNameShown);
        // The whole call list is compared, so the defaults must make exactly one call to the host,
        // the one that fits the preference. A second call would fail the test as much as the wrong
        // one.
        QCOMPARE(host.calls, QStringList{fileNameShown ? QStringLiteral("showFileName")
                                                        : QStringLiteral("hideFileName")});
    }

    void copyTakesEveryMemberByValue()
    {
        GraphView target;
        // Built the same way as the target and left alone, this view supplies the expected values
        // of the members that a copy must not carry over.
        const GraphView untouched;
        auto source = std::make_unique<GraphView>();
        perturbAll(*source);

        target.copyParametersFrom(source.get());
        for (const ViewSetting& setting : viewSettings()) {
            const QByteArray name(setting.name);
            // These two stay with the view that receives the copy: they must still equal the
            // untouched view although the source holds other values.
            if (name == "spreadsheetLocation" || name == "viewStateVersion")
                QVERIFY2(membersEqual(target, untouched, setting), setting.name);
            else
                QVERIFY2(membersEqual(target, *source, setting), setting.name);
        }

        // The source is destroyed before its lists are looked at again in the target, so the
        // comparisons below hold only if the target has its own data.
        source.reset();
        QCOMPARE(target.intervalBars.size(), 1);
        QCOMPARE(target.intervalBars.first().label, QStringLiteral("drug"));
        QCOMPARE(target.eventNotes, QStringList{QStringLiteral("note")});
        QCOMPARE(target.eventPositions, QList<qint32>{42});
        QCOMPARE(target.episodesMasked, (QList<bool>{true, false}));

        // From itself or from nothing: unchanged.
        const double before = target.binWidth;
        target.copyParametersFrom(&target);
        target.copyParametersFrom(nullptr);
        QCOMPARE(target.binWidth, before);
    }

    void analysisMembership_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("exchanged");

        for (const char* name : {"includeHistogramConfidenceIntervals", "peakType", "peakMeasureAllGroups",
                                 "measure", "measureMin", "measureMax", "numberOfExponentials", "adjustAxes",
                                 "filterAllGroups", "baselineType", "numberOfTimesToResample"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char* name : {"peakDecay", "decayFrom", "decayTo", "zeroCenteredBins", "filterCutoffFrequency",
                                 "baselineMin", "baselineMax", "baseline2ndMin", "baseline2ndMax", "peakRangeMin",
                                 "peakRangeMax", "exponentialRangeMin", "exponentialRangeMax", "normalizeRangeMin",
                                 "normalizeRangeMax", "linearRangeMin", "linearRangeMax", "generalFitRangeMin",
                                 "generalFitRangeMax", "powerSpectrumRangeMin", "powerSpectrumRangeMax",
                                 "histogramRangeMin", "histogramRangeMax", "legendDisplayed"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void analysisMembership()
    {
        QFETCH(QString, member);
        QFETCH(bool, exchanged);
        // The lookup gives null for a name the table does not have. QVERIFY then ends the row
        // before the pointer is used, so a misspelt or renamed member fails by name.
        const ViewSetting* setting = findViewSetting(member.toLatin1().constData());
        QVERIFY(setting);
        QCOMPARE(setting->analysisSetting, exchanged);
        // An exchanged setting must have a preference key to be written under. The reverse is not
        // required: a setting outside the exchange may still have a key.
        if (exchanged)
            QVERIFY(setting->preferenceKey);
    }

    void copyAnalysisSettingsTellsThenWritesThePreferences()
    {
        GraphView view;
        view.setViewStateDefaults();
        // A nonzero peakType and numberOfExponentials mark their option groups as filled. With
        // both at 0, as the defaults leave them, copyLeavesUnfilledOptionGroupsAlone expects the
        // options of those groups to stay out of the preferences.
        view.peakType = 3;
        view.peakThreshold = 25.0;
        view.numberOfExponentials = 2;
        view.includeHistogramConfidenceIntervals = false;
        view.measureMin = 0.125;
        view.binWidth = 0.5;
        view.decayTo = 33.0;
        view.histogramRangeMax = 9.0;

        QString seen;
        int buttons = 0;
        bool flagRaised = false;
        ModalAnswerer answerer;
        // The answer is arranged before copyAnalysisSettings is called, since that call does not
        // return while its modal box is open. The callback takes the title, text, button count and
        // dialogShowing while the box still exists; the comparisons follow once it has closed.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            seen = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QString();
            buttons = box ? int(box->buttons().size()) : 0;
            flagRaised = wmApp()->dialogShowing;
        });
        view.copyAnalysisSettings();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(seen, QStringLiteral(
            "Analysis Settings|'Copy Analysis Settings' also changes the default settings. \n\nThe analysis "
            "parameter settings of the front graph will now \nbe used as the default when creating new graph "
            "files or windows. \n\nFor existing graph files, use 'Paste Analysis Settings'."));
        QCOMPARE(buttons, 1);
        QVERIFY(flagRaised);
        QVERIFY(!wmApp()->dialogShowing);

        const GraphPreferences& prefs = graphPreferences();
        QCOMPARE(prefs.peakType, 3);
        QCOMPARE(prefs.peakThreshold, 25.0);
        QCOMPARE(prefs.numberOfExponentials, 2);
        QCOMPARE(prefs.includeHistogramConfidenceIntervals, false);
        QCOMPARE(prefs.measureMin, 0.125);
        QCOMPARE(prefs.binWidth, 0.5);
        // decayTo and histogramRangeMax were changed in the view to 33.0 and 9.0, but they are
        // outside the exchange, so the preferences still hold their defaults of 50.0 and 0.0.
        QCOMPARE(prefs.decayTo, 50.0);
        QCOMPARE(prefs.histogramRangeMax, 0.0);
        QCOMPARE(view.includeHistogramConfidenceIntervals, false);
    }

    void copyLeavesUnfilledOptionGroupsAlone()
    {
        GraphView view;
        view.setViewStateDefaults();
        view.peakThreshold = 77.0;  // a peak option while the peak options are unfilled
        view.addedConstant = true;  // likewise for the exponential options
        view.binWidth = 0.25;

        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        view.copyAnalysisSettings();
        QVERIFY(answerer.allAnswered());

        const GraphPreferences& prefs = graphPreferences();
        // The stored peak and exponential preferences keep their defaults, 2 and 10.0, 1 and
        // false. binWidth belongs to neither group, so its 0.25 is written all the same.
        QCOMPARE(prefs.peakType, 2);
        QCOMPARE(prefs.peakThreshold, 10.0);
        QCOMPARE(prefs.numberOfExponentials, 1);
        QCOMPARE(prefs.addedConstant, false);
        QCOMPARE(prefs.binWidth, 0.25);
    }

    void pasteIsSilentAndLeavesRanges()
    {
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {2});
        StandInGraphHost host;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        GraphView* view = host.view;
        view->initializeGraphView(&host, &document);
        view->peakRangeMax = 4.0;
        view->baselineMax = 3.0;
        GraphPreferences& prefs = graphPreferences();
        prefs.measure = 0.75;
        prefs.measureMax = 2.5;
        prefs.peakType = 1;
        prefs.peakRangeMax = 8.0;
        prefs.baselineMax = 6.0;
        prefs.zeroCenteredBins = false;
        // Gives the paint events left over from showing the window time to run, so that the
        // counter installed below starts from a quiet view.
        QTest::qWait(50);

        int modalSeen = 0;
        QTimer watcher;
        // A timer of interval 0 also fires inside the event loop of a modal dialog. If pasting
        // opened one, it would be counted and closed, and the test would fail on modalSeen instead
        // of hanging.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++modalSeen;
                modal->close();
            }
        });
        watcher.start(0);
        PaintCounter paints;
        view->installEventFilter(&paints);
        const int changes = document.changeCount();
        view->pasteAnalysisSettings();
        QTest::qWait(50);

        QCOMPARE(modalSeen, 0);
        QCOMPARE(paints.count, 0);
        QCOMPARE(document.changeCount(), changes);
        QCOMPARE(view->measure, 0.75);
        QCOMPARE(view->measureMax, 2.5);
        QCOMPARE(view->peakType, 1);
        // The ranges and zeroCenteredBins are not part of the exchange. The view keeps its own 4.0
        // and 3.0 although the preferences say 8.0 and 6.0, and its true although they say false.
        QCOMPARE(view->peakRangeMax, 4.0);
        QCOMPARE(view->baselineMax, 3.0);
        QCOMPARE(view->zeroCenteredBins, true);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(ViewSettingsTest)
#include "tst_viewsettings.moc"
