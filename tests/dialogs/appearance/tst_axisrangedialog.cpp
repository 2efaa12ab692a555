// The axis range dialog: its registration, loading without changes, the live edits of the
// title, units, range and ticks, and the texts of the tick group.

#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/AxisRangeDialog.h"
#include "framework/FourCharCode.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"

#include "DialogTestSupport.h"
#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// A shown stand-in window over groups of the given trace counts, X titled "Time".
struct Graph {
    // Declared before the host so that it is destroyed after it, as the host's view was given its
    // address; view in turn reads host and must follow it.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    // An empty list gives a graph without groups, but it has to be passed explicitly, because
    // leaving the argument out means two groups of one trace.
    explicit Graph(const QList<int>& traceCounts = {1, 1})
    {
        fillSyntheticGraph(document, traceCounts);
        bind();
    }
    // One group in volts, shown from min to max, whose traces all share the Y column y.
    Graph(Column* y, int traces, double min, double max)
    {
        // Builds the document by hand instead of with fillSyntheticGraph, so that a test knows the
        // exact Y values and can let several traces use one column.
        auto* x = valuesXColumn({0.0, 1.0, 2.0});
        document.appendXColumn(x);
        SIUnits volts;
        volts.unit = QStringLiteral("V");
        y->setUnits(volts);
        document.appendColumn(y);
        for (int number = 1; number <= traces; ++number) {
            auto* trace = new Trace(number, x, y);
            trace->groupNumber = 1;
            document.traces.append(trace);
        }
        // Groups are derived from the group numbers of the traces, so this has to follow the loop.
        // All traces carry number 1, which gives a single group.
        document.createGroupsFromTraceGroupNumbers();
        // Comes before the range is set, since the panel does not exist until the group views are
        // made and the first paint would scale over the requested limits.
        bind();
        GroupView* shown = panel(0);
        // The group gets the same volts as the column, so the dialog starts from matching units on
        // both sides.
        shown->group->units = volts;
        shown->yDisplayMin = min;
        shown->yDisplayMax = max;
        // The limits above are plain member assignments; this call makes the panel take up the new
        // range.
        shown->yAxisDisplayRangeChanged();
    }

    void bind()
    {
        // The tests set ranges after the first paint.
        showGraph(host, document);
        view->xAxisTitle = QStringLiteral("Time");
        view->autoScaleX = false;
        view->autoScaleY = false;
    }
    // Counts from 0 while group numbers start at 1: panel(1) is the one listed as "Group #2".
    GroupView* panel(int i) const { return view->groupViews.at(i); }
};

QLineEdit* field(QWidget* dialog, const char* name)
{
    return child<QLineEdit>(dialog, name);
}

// With xAxis true the dialog edits the X axis, with false the front group, or X when the graph has
// no groups. The view is the Qt parent, yet the unique_ptr owns the dialog: declared after the
// Graph, it is destroyed first and so leaves its parent before the view goes.
std::unique_ptr<AxisRangeDialog> openDialog(GraphView* view, bool xAxis)
{
    auto dialog = std::make_unique<AxisRangeDialog>(view, "AxisRangeDialog", true, Qt::Dialog);
    dialog->initialize(view, xAxis);
    return dialog;
}

} // namespace

// Most tests drive an unshown dialog from openDialog(); those about OK and Cancel go through
// changeAxisRange() with a ModalAnswerer, because that call blocks until the dialog closes. Tables
// come from the slots ending in _data, and the moc output is included at the end since the class
// lives in a source file.
class AxisRangeDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAppearanceDialogs(); }
    // The preferences are global and the units tests set autoSI, so each row starts again from the
    // defaults.
    void init() { dataPreferences() = DataPreferences(); }

    void registrationGivesTheForm()
    {
        // A view without a document or window is enough here, as just the form's class, name,
        // modality and title are checked.
        GraphView view;
        std::unique_ptr<QDialog> dialog(viewDialogs().axisRange(&view, true));
        QVERIFY(qobject_cast<AxisRangeDialog*>(dialog.get()));
        QVERIFY(!qobject_cast<StandInViewDialog*>(dialog.get()));
        QCOMPARE(dialog->objectName(), QStringLiteral("AxisRangeDialog"));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Axis Title and Range"));
    }

    void cancelCountsNothingAndAxisChoiceCountsOne_data()
    {
        QTest::addColumn<bool>("chooseAxis");
        QTest::addColumn<int>("changes");
        QTest::newRow("cancel at once") << false << 0;
        QTest::newRow("another axis") << true << 1;
    }
    // Opening and cancelling leaves the count at 0, whereas choosing another axis adds one change
    // although no value is edited, and Cancel does not take it back. The ranges are compared with
    // copies made before the dialog opened.
    void cancelCountsNothingAndAxisChoiceCountsOne()
    {
        QFETCH(bool, chooseAxis);
        QFETCH(int, changes);
        Graph graph;
        const double yMin = graph.panel(1)->yDisplayMin;
        const double xMax = graph.view->xDisplayMax;
        QString firstItem;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            auto* list = child<QComboBox>(modal, "axisComboBox");
            firstItem = list->itemText(0);
            // Invoking the signal by name announces item 0, the X axis, as a user's choice without
            // first moving the current index.
            if (chooseAxis)
                QMetaObject::invokeMethod(list, "activated", Q_ARG(int, 0));
        });
        graph.view->changeAxisRange(false);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(firstItem, QStringLiteral("X-Axis : Time"));
        QCOMPARE(graph.document.changeCount(), changes);
        QCOMPARE(graph.panel(1)->yDisplayMin, yMin);
        QCOMPARE(graph.view->xDisplayMax, xMax);
    }

    // The list holds the X axis first and the groups after it, so two groups give three items, and
    // the front group panel(1) is found at index 2.
    void loadsTheFrontGroupAndListsEveryAxis()
    {
        Graph graph({1, 2});
        graph.view->frontGroupView = graph.panel(1);
        auto dialog = openDialog(graph.view, false);
        auto* list = child<QComboBox>(dialog.get(), "axisComboBox");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(2), QStringLiteral("Group #2 : ") + graph.panel(1)->group->title);
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(dialog->groupView, graph.panel(1));
        QCOMPARE(graph.document.changeCount(), 0);
    }

    // The X title is shared: one edit reaches the view, the entry in the axis list and all X
    // columns of the document, and still counts as one change.
    void retitlesXAxisAndColumns()
    {
        Graph graph;
        auto dialog = openDialog(graph.view, true);
        field(dialog.get(), "axisTitle")->setText(QStringLiteral("Duration"));
        QCOMPARE(graph.view->xAxisTitle, QStringLiteral("Duration"));
        QCOMPARE(child<QComboBox>(dialog.get(), "axisComboBox")->itemText(0), QStringLiteral("X-Axis : Duration"));
        for (XColumn* column : std::as_const(graph.document.xColumns))
            QCOMPARE(column->getTitle(), QStringLiteral("Duration"));
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // The Y column takes the new title just when it belongs to the group's single trace. With two
    // traces the title describes the group, and the first trace's column keeps its own.
    void retitlesGroup_data()
    {
        QTest::addColumn<int>("traces");
        QTest::addColumn<bool>("columnRetitled");
        QTest::newRow("one trace") << 1 << true;
        QTest::newRow("two traces") << 2 << false;
    }
    void retitlesGroup()
    {
        QFETCH(int, traces);
        QFETCH(bool, columnRetitled);
        Graph graph({traces});
        auto dialog = openDialog(graph.view, false);
        Group* group = graph.panel(0)->group;
        // Saved before the edit, because the two-trace row expects exactly this title afterwards.
        const QString before = group->traces.first()->yColumn->getTitle();
        field(dialog.get(), "axisTitle")->setText(QStringLiteral("Current"));
        QCOMPARE(group->title, QStringLiteral("Current"));
        QCOMPARE(child<QComboBox>(dialog.get(), "axisComboBox")->itemText(1),
                 QStringLiteral("Group #%1 : Current").arg(group->groupNumber));
        QCOMPARE(group->traces.first()->yColumn->getTitle(), columnRetitled ? QStringLiteral("Current") : before);
    }

    void unitsRescaleTheData_data()
    {
        QTest::addColumn<bool>("autoSI");
        QTest::newRow("automatic prefixes") << true;
        QTest::newRow("no automatic prefixes") << false;
    }
    // With automatic prefixes, new units keep the shown number and rescale the data: 0.05 V reads
    // as 50 mV, and typing pA makes it 50 pA, stored as 5e-11 A. Without them the text is just a
    // new label, so the data and the factor of 1 stay.
    void unitsRescaleTheData()
    {
        QFETCH(bool, autoSI);
        dataPreferences().autoSI = autoSI;
        // Two traces share one Y column in volts.
        Column* y = valuesColumn({0.05, 0.02});
        Graph graph(y, 2, 0.0, 0.08);
        GroupView* panel = graph.panel(0);
        auto dialog = openDialog(graph.view, false);
        QCOMPARE(field(dialog.get(), "axisUnits")->text(), autoSI ? QStringLiteral("mV") : QStringLiteral("V"));
        QCOMPARE(dialog->displayFactor, autoSI ? 1000.0 : 1.0);
        // Kept to show that the number in the field does not move: the upper limit reads 80 before
        // and after, first as 0.08 times 1000, then as 8e-11 times 1e12.
        const QString shownTo = field(dialog.get(), "to")->text();

        field(dialog.get(), "axisUnits")->setText(QStringLiteral("pA"));
        if (autoSI) {
            // The change from factor 1000 to 1e12 multiplies the data by 1e-9. Both traces refer
            // to this one column, so it has to be scaled once per column: once per trace would
            // scale it twice and leave 5e-20.
            QCOMPARE(y->dataArray->at(0), 5e-11);
            QCOMPARE(dialog->displayFactor, 1e12);
            QCOMPARE(panel->group->units.unit, QStringLiteral("A"));
            QCOMPARE(panel->yDisplayMax * dialog->displayFactor, 80.0);
        } else {
            QCOMPARE(y->dataArray->at(0), 0.05);
            QCOMPARE(dialog->displayFactor, 1.0);
            QCOMPARE(panel->group->units.convertToString(false), QStringLiteral("pA"));
        }
        QCOMPARE(field(dialog.get(), "to")->text(), shownTo);
        QCOMPARE(child<QLabel>(dialog.get(), "fromUnits")->text(), QStringLiteral("pA"));
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // Switching from mV to pA scales the data by 1e-9, which turns 7 into 7e-9. Short integers
    // would round that to 0 and lose it for good, so the values can come back just if the column
    // holds fractions in between.
    void integerDataSurviveAUnitsRoundTrip()
    {
        dataPreferences().autoSI = true;
        auto* counts = new Variable(VariableType(VariableType::ShortArray), 3u);
        const QList<int> values{-300, 7, 1234};
        for (int i = 0; i < 3; ++i)
            counts->set(unsigned(i), values.at(i));
        auto* y = new Column(counts);
        Graph graph(y, 1, -0.05, 0.15);
        auto dialog = openDialog(graph.view, false);
        QLineEdit* units = field(dialog.get(), "axisUnits");
        const QString shown = units->text();
        QCOMPARE(shown, QStringLiteral("mV"));
        // Every keystroke is an edit: "p", then "pA", then back.
        units->setText(QStringLiteral("p"));
        units->setText(QStringLiteral("pA"));
        units->setText(shown);
        // Reads through y->dataArray and not through counts, so it does not assume that the column
        // still uses the original variable. The tolerance is relative, 7e-9 for the value 7, to
        // allow for rounding in the repeated scaling.
        for (int i = 0; i < 3; ++i)
            QVERIFY(qAbs(y->dataArray->at(unsigned(i)) - values.at(i)) <= 1e-9 * qAbs(values.at(i)));
    }

    void rangeAndIntervalFieldsIgnoreNonNumbers()
    {
        Graph graph;
        GroupView* panel = graph.panel(0);
        panel->yDisplayMin = 0.0;
        panel->yDisplayMax = 10.0;
        panel->yAxisDisplayRangeChanged();
        graph.view->frontGroupView = panel;
        auto dialog = openDialog(graph.view, false);
        const double factor = dialog->displayFactor;
        field(dialog.get(), "to")->setText(QStringLiteral("inf"));
        field(dialog.get(), "from")->setText(QStringLiteral("abc"));
        field(dialog.get(), "majorTickInterval")->setText(QString());
        QCOMPARE(panel->yDisplayMax, 10.0);
        QCOMPARE(panel->yDisplayMin, 0.0);
        QCOMPARE(graph.document.changeCount(), 0);

        // A start above the end is kept as typed.
        field(dialog.get(), "from")->setText(QStringLiteral("20"));
        // The fields work in displayed units, so the typed 20 is divided by the display factor
        // before it is stored. It lies above the end of 10 and is neither swapped nor clipped.
        QCOMPARE(panel->yDisplayMin, 20.0 / factor);
        field(dialog.get(), "minorTickInterval")->setText(QStringLiteral("2.5"));
        QCOMPARE(panel->yMinorTickInterval, 2.5);
        // Just the two accepted edits count, the start and the minor interval; the three rejected
        // texts before them added nothing.
        QCOMPARE(graph.document.changeCount(), 2);
    }

    // The range fields show their whole numbers at the default font and at a large one, even
    // with the dialog shrunk to its smallest.
    void rangeFieldsShowWholeNumbers_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("default font") << 0;
        QTest::newRow("14 points") << 14;
    }

    void rangeFieldsShowWholeNumbers()
    {
        QFETCH(int, points);
        const QFont font = QApplication::font();
        if (points > 0) {
            QFont large = font;
            large.setPointSize(points);
            // Set before the graph and the dialog are built, so that the form is laid out with the
            // large font.
            QApplication::setFont(large);
        }
        // Limits with decimals, 0.01 and 100.01, make for longer texts than round ones and so test
        // the width harder.
        Graph graph(syntheticColumn(QStringLiteral("Vm"), 3), 1, 0.01, 100.01);
        graph.view->frontGroupView = graph.panel(0);
        auto dialog = openDialog(graph.view, false);
        dialog->show();
        // Restored ahead of the first check: a failing QVERIFY returns from the test at once and
        // would leave the large font to the tests that follow.
        QApplication::setFont(font);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Qt does not let the window shrink below its minimum size, so asking for 1 by 1 gives the
        // smallest dialog a user can reach.
        dialog->resize(1, 1);
        QCoreApplication::processEvents();
        for (const char* name : {"from", "to"}) {
            QLineEdit* edit = field(dialog.get(), name);
            QVERIFY(!edit->text().isEmpty());
            // The minimum width hint covers the frame and margins; what the field has beyond it
            // must hold the text as measured in the field's own font.
            const int room = edit->width() - edit->minimumSizeHint().width();
            QVERIFY2(room >= edit->fontMetrics().horizontalAdvance(edit->text()),
                     qPrintable(QStringLiteral("%1: %2 in %3").arg(name, edit->text()).arg(edit->width())));
        }
    }

    // With axes shown the group is about tick intervals, and the minor label also names the scale
    // bar if one is displayed. With scale bars alone the group turns into "Scale Bar" and its
    // major field and label are hidden, as a bar has a single length.
    void tickGroupTexts_data()
    {
        QTest::addColumn<bool>("axes");
        QTest::addColumn<bool>("xBars");
        QTest::addColumn<bool>("yBars");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("minorLabel");
        QTest::addColumn<bool>("majorShown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("axes") << true << false << false << "Tick Intervals" << "Minor" << true << true;
        QTest::newRow("axes and bars") << true << false << true << "Tick Intervals" << "Minor & Scale Bar" << true
                                       << true;
        QTest::newRow("X scale bars") << false << true << false << "Scale Bar" << "Bar Length" << false << true;
        QTest::newRow("Y scale bars") << false << false << true << "Scale Bar" << "Bar Length" << false << false;
        QTest::newRow("neither") << false << false << false << "Tick Intervals" << "Minor" << true << false;
    }
    void tickGroupTexts()
    {
        QFETCH(bool, axes);
        QFETCH(bool, xBars);
        QFETCH(bool, yBars);
        QFETCH(QString, title);
        QFETCH(QString, minorLabel);
        QFETCH(bool, majorShown);
        QFETCH(bool, enabled);
        Graph graph;
        graph.view->axesDisplayed = axes;
        graph.view->xScaleBarsDisplayed = xBars;
        graph.view->yScaleBarsDisplayed = yBars;
        auto dialog = openDialog(graph.view, false);
        // Needed for the isVisible() checks: children of a window that is not shown report false
        // whatever the dialog has done with them.
        dialog->show();
        auto* group = child<QGroupBox>(dialog.get(), "tickIntervalsGroup");
        QCOMPARE(group->title(), title);
        QCOMPARE(child<QLabel>(dialog.get(), "minorTickLabel")->text(), minorLabel);
        QCOMPARE(field(dialog.get(), "majorTickInterval")->isVisible(), majorShown);
        QCOMPARE(child<QLabel>(dialog.get(), "majorTickLabel")->isVisible(), majorShown);
        QCOMPARE(group->isEnabled(), enabled);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    // The default range applies to the edited group alone. The other group is given -3 ... 3,
    // which does not hold its data, so a rescaling of all groups would show up as a changed range.
    void defaultRangeLeavesNoRequestPending()
    {
        Graph graph;
        GroupView* edited = graph.panel(0);
        GroupView* other = graph.panel(1);
        edited->yDisplayMin = -50.0;
        edited->yDisplayMax = 50.0;
        edited->yAxisDisplayRangeChanged();
        other->yDisplayMin = -3.0;
        other->yDisplayMax = 3.0;
        other->yAxisDisplayRangeChanged();
        graph.view->frontGroupView = edited;
        auto dialog = openDialog(graph.view, false);
        child<QPushButton>(dialog.get(), "defaultRange")->click();
        // Both flags must be off, as bind() left them; one still set would ask for scaling again
        // at a later redraw.
        QVERIFY(!graph.view->autoScaleY);
        QVERIFY(!graph.view->autoScaleX);
        // The synthetic data run 1 ... 8: the new range holds them and is no longer -50 ... 50.
        QVERIFY(edited->yDisplayMin > -50.0 && edited->yDisplayMin <= 1.0);
        QVERIFY(edited->yDisplayMax < 50.0 && edited->yDisplayMax >= 8.0);
        QCOMPARE(other->yDisplayMin, -3.0);
        QCOMPARE(other->yDisplayMax, 3.0);
        // The field shows the new limit in displayed units with six significant digits, so the
        // expected text is formed in the same way.
        QCOMPARE(field(dialog.get(), "to")->text(),
                 QString::number(edited->yDisplayMax * dialog->displayFactor, 'g', 6));
    }

    // Switching to manual ticks unlocks the fields but keeps the intervals 2.0 and 0.5 as a
    // starting point. Neither the switch nor OK counts a change.
    void manualThenOkKeepsIntervals()
    {
        Graph graph;
        GroupView* panel = graph.panel(0);
        panel->yAutoTicks = true;
        panel->yMajorTickInterval = 2.0;
        panel->yMinorTickInterval = 0.5;
        graph.view->frontGroupView = panel;
        ModalAnswerer answerer;
        bool enabledAfter = false;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            auto* major = field(modal, "majorTickInterval");
            const bool enabledBefore = major->isEnabled();
            child<QRadioButton>(modal, "manualTicks")->click();
            // True just if the field was disabled under automatic ticks and enabled by the click,
            // so one flag carries both checks out of the callback.
            enabledAfter = major->isEnabled() && !enabledBefore;
        });
        graph.view->changeAxisRange();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(enabledAfter);
        QVERIFY(!panel->yAutoTicks);
        QCOMPARE(panel->yMajorTickInterval, 2.0);
        QCOMPARE(panel->yMinorTickInterval, 0.5);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    // Starts from a manual interval of 7 on a range of 0 ... 10, so that a newly chosen interval
    // can be told from the old one. The test asks for a positive value other than 7 and does not
    // fix which.
    void automaticTicksChooseIntervals()
    {
        Graph graph;
        graph.view->xDisplayMin = 0.0;
        graph.view->xDisplayMax = 10.0;
        graph.view->xAutoTicks = false;
        graph.view->xMajorTickInterval = 7.0;
        graph.view->xAxisDisplayRangeChanged();
        auto dialog = openDialog(graph.view, true);
        child<QRadioButton>(dialog.get(), "automaticTicks")->click();
        QVERIFY(graph.view->xAutoTicks);
        QVERIFY(graph.view->xMajorTickInterval > 0.0 && graph.view->xMajorTickInterval != 7.0);
        QVERIFY(graph.view->xMinorTickInterval > 0.0);
        QCOMPARE(field(dialog.get(), "majorTickInterval")->text(),
                 QString::number(graph.view->xMajorTickInterval, 'g', 6));
        // Automatic ticks lock the interval fields; they display the chosen values but cannot be
        // edited.
        QVERIFY(!field(dialog.get(), "minorTickInterval")->isEnabled());
    }

    // Asking for a group's axis when there is none falls back to X: groupView stays null and the
    // list has the X entry alone. Code using groupView therefore has to expect null.
    void graphWithoutGroupsEditsX()
    {
        Graph graph(QList<int>{});
        auto dialog = openDialog(graph.view, false);
        QVERIFY(!dialog->groupView);
        QCOMPARE(child<QComboBox>(dialog.get(), "axisComboBox")->count(), 1);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(AxisRangeDialogTest)
#include "tst_axisrangedialog.moc"
