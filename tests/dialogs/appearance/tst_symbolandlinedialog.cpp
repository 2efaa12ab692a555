// The symbols-and-lines dialog over a small graph: what loading shows and never writes,
// each edit in its scope, the histogram switch, bad field texts, and the view's command
// giving the traces back on Cancel.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/ColorComboBox.h"
#include "dialogs/appearance/SymbolAndLineDialog.h"
#include "framework/FourCharCode.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>

namespace {

// Three traces over columns 1 (X), 2, 3 and 4: traces 1 and 2 in group 1 (in front),
// trace 3 in group 2.
struct Graph {
    // The order of these members matters: view is read from host, so host must exist first, and on
    // destruction host goes before the document its view was bound to.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    // Each number is the count of traces in one group, so {2, 1} gives three traces in two groups.
    // An empty list skips the filling and leaves a document without traces. The document is filled
    // before the view is bound, since the panels are made from its group list.
    explicit Graph(const QList<int>& groups = {2, 1})
    {
        if (!groups.isEmpty())
            fillSyntheticGraph(document, groups);
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        host.resize(600, 500);
        host.show();
        // An unexposed window gives a warning and no failure; the dialog tests can go on without
        // it.
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("window not exposed");
        QCoreApplication::processEvents();
        // Group 1 in front, so that trace 1 is the dialog's first current trace.
        for (GroupView* panel : std::as_const(view->groupViews)) {
            if (panel->group && panel->group->groupNumber == 1)
                view->frontGroupView = panel;
        }
    }
    // Counts from 0, while the trace numbers in the comments count from 1: trace(0) is trace 1.
    Trace* trace(int i) const { return document.traces.at(i); }
    // column(0) is the shared X column, so the Y column of trace(i) is column(i + 1).
    Column* column(int i) const { return document.columns.at(i); }
    GroupView* front() const { return view->frontGroupView; }
};

// A bound dialog, not shown.
struct Dialog {
    SymbolAndLineDialog dialog{nullptr, "symbolDialog", true, Qt::Dialog};
    // Binding loads the current trace into the controls straight away, so tests set up their trace
    // fields before they construct a Dialog.
    explicit Dialog(GraphView* view) { dialog.initialize(view); }

    // Ends the run when no widget has both this name and type T, so the result is never null.
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QAbstractButton* button(const char* name) const { return find<QAbstractButton>(name); }
    // Picks an entry as a user would. setCurrentIndex() alone does not emit activated(), so the
    // signal is sent by hand, after the index is set so that a slot reading the combo box sees the
    // new entry.
    void pick(const char* comboName, int index) const
    {
        auto* box = find<QComboBox>(comboName);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // setText() emits textChanged() but neither textEdited() nor editingFinished(), so the tests
    // using this expect the dialog to store a value as soon as the text changes.
    void type(const char* field, const QString& text) const { find<QLineEdit>(field)->setText(text); }
};

// The answerer hands over a plain QWidget. The cast gives access to the dialog's own members, such
// as colorCombo, and ends the run if another dialog came up.
SymbolAndLineDialog* symbolDialog(QWidget* modal)
{
    auto* dialog = qobject_cast<SymbolAndLineDialog*>(modal);
    if (!dialog)
        qFatal("not the symbols dialog");
    return dialog;
}

} // namespace

// Most tests drive a bound dialog that is never shown and then read the traces. The last two go
// through the view's command with a ModalAnswerer, because what OK and Cancel do to the traces
// shows there.
class SymbolAndLineDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAppearanceDialogs(); }
    // Gives each test and each data row fresh preferences, as they are shared by the whole
    // process.
    void init() { graphPreferences() = GraphPreferences(); }

    void registrationGivesTheForm()
    {
        Graph graph;
        std::unique_ptr<QDialog> made(viewDialogs().symbolAndLine(graph.view));
        auto* dialog = qobject_cast<SymbolAndLineDialog*>(made.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("symbolDialog"));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Symbol and Line Settings"));
        const QList<QTabWidget*> tabs = dialog->findChildren<QTabWidget*>();
        // Exactly one tab widget, which lets the modal tests below find it by type without a name.
        QCOMPARE(tabs.size(), 1);
        QStringList pages;
        for (int i = 0; i < tabs.at(0)->count(); ++i)
            pages << tabs.at(0)->tabText(i);
        QCOMPARE(pages, (QStringList{"Line", "Symbol", "Histogram", "Error Bars"}));
        QVERIFY(dialog->colorCombo);
        QCOMPARE(dialog->colorCombo->itemText(0), QStringLiteral("Current setting"));
        // With no trace picked yet, the dialog starts on the first trace of the front group.
        QCOMPARE(dialog->currentTrace, graph.front()->group->traces.first());
        // Loading must not leave the dialog's signals blocked once it is done.
        QVERIFY(!dialog->signalsBlocked());
    }

    // Button ids and stored codes run in different orders: ids 0 to 7 give 3 to 10, ids 8 and 9
    // give 1 and 2, and ids 10 and 11 give 11 and 12. An id on either side of that range gives 0.
    void symbolCodesOfIds()
    {
        const int codes[] = {3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 11, 12};
        for (int id = 0; id < 12; ++id)
            QCOMPARE(SymbolAndLineDialog::symbolCodeOfId(id), codes[id]);
        QCOMPARE(SymbolAndLineDialog::symbolCodeOfId(12), 0);
        QCOMPARE(SymbolAndLineDialog::symbolCodeOfId(-1), 0);
    }

    void thicknessLoadsWithoutWriting_data()
    {
        QTest::addColumn<double>("thickness");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::newRow("other") << 1.5 << "thickness_other" << "1.5";
        QTest::newRow("a button") << 2.0 << "thickness_2" << "2";
        QTest::newRow("quarter") << 0.25 << "thickness_025" << "0.25";
        // Too long for the field: it shows 0.333 while the trace has to keep 0.33333.
        QTest::newRow("three digits") << 0.33333 << "thickness_other" << "0.333";
    }
    void thicknessLoadsWithoutWriting()
    {
        QFETCH(double, thickness);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        Graph graph;
        // The first trace starts on the "other" button with its field enabled. Picking the second
        // trace must then move the checked button and the field's state, and not just leave them
        // as they were.
        graph.trace(0)->lineThickness = 1.5;
        graph.trace(1)->lineThickness = thickness;
        Dialog d(graph.view);
        QVERIFY(d.button("thickness_other")->isChecked());
        QVERIFY(d.find("thicknessLineEdit")->isEnabled());
        d.pick("traceOrGroupComboBox", 1);
        QCOMPARE(d.dialog.currentTrace, graph.trace(1));
        QVERIFY(d.button(qPrintable(button))->isChecked());
        QCOMPARE(d.find<QLineEdit>("thicknessLineEdit")->text(), shown);
        QCOMPARE(d.find("thicknessLineEdit")->isEnabled(), button == QLatin1String("thickness_other"));
        // Setting the field while loading also fires its change signal. Were that written back,
        // the last row would now hold 0.333 and a change would have been counted.
        QCOMPARE(graph.trace(1)->lineThickness, thickness);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    // Values with no matching button still load. Symbol code 13 and histogram style 0 leave their
    // buttons unchecked, and dash 9 is shown as a solid line. The trace keeps the odd numbers
    // until the user picks something.
    void storedValuesOutsideTheirRangesLoad()
    {
        Graph graph;
        Trace* trace = graph.trace(0);
        trace->symbolCode = 13;
        trace->lineDash = 9;
        trace->histogramStyle = 0;
        Dialog d(graph.view);
        for (QAbstractButton* b : d.find("symbolGroup")->findChildren<QAbstractButton*>())
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
        QVERIFY(d.button("solidLine")->isChecked());
        for (const char* name : {"histogramFilled", "histogramOpen", "histogramCityscape"})
            QVERIFY(!d.button(name)->isChecked());
        QCOMPARE(trace->symbolCode, 13);
        QCOMPARE(trace->lineDash, 9);
        QCOMPARE(trace->histogramStyle, 0);
    }

    void symbolButtons()
    {
        Graph graph;
        Trace* trace = graph.trace(0);
        trace->symbolCode = 0;
        trace->showSymbols = false;
        graph.trace(1)->symbolCode = 7;
        Dialog d(graph.view);
        QAbstractButton* filled = d.button("symbol_filledCircle");
        QVERIFY(!filled->isChecked());
        // Called directly, because click() does nothing on a disabled button. Id 0 stands for code
        // 3, and setting a symbol also switches the symbols on.
        d.dialog.setSymbol(0);  // as a click while "Symbol plot" is off
        QCOMPARE(trace->symbolCode, 3);
        QVERIFY(trace->showSymbols);
        QVERIFY(filled->isChecked());
        // Leaves the symbol buttons enabled, so that the clicks below reach them.
        d.button("displaySymbols")->click();
        QVERIFY(filled->isEnabled());
        filled->click();  // already on: stays on
        QVERIFY(filled->isChecked());
        QCOMPARE(trace->symbolCode, 3);
        d.button("symbol_cross")->click();
        QCOMPARE(trace->symbolCode, 12);
        QVERIFY(!filled->isChecked());
        QVERIFY(d.button("symbol_cross")->isChecked());
        // Code 7 belongs to the open circle. The reload has to move the checked button from the
        // cross without writing the cross's 12 into the second trace.
        d.pick("traceOrGroupComboBox", 1);
        QVERIFY(d.button("symbol_openCircle")->isChecked());
        QVERIFY(!d.button("symbol_cross")->isChecked());
        QCOMPARE(graph.trace(1)->symbolCode, 7);
    }

    // The first trace shows a histogram and the second shows nothing, so the pick has to uncheck
    // the histogram box. If that ran the same path as a user's click, it would turn the second
    // trace's line on, as histogramOffTurnsTheLineOn shows.
    void loadingNeverWrites()
    {
        Graph graph;
        graph.trace(0)->showHistogram = true;
        Trace* plain = graph.trace(1);
        plain->showHistogram = false;
        plain->showLine = false;
        plain->showSymbols = false;
        Dialog d(graph.view);
        d.pick("traceOrGroupComboBox", 1);
        QVERIFY(!plain->showLine);
        QVERIFY(!plain->showSymbols);
        QVERIFY(graph.trace(0)->showHistogram);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void allCopiesAppearanceButNotColourDashOrColumns()
    {
        Graph graph;
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
        // Colour, dash and error column differ from trace to trace, so that a copy of any of them
        // would show up below.
        for (int i = 0; i < 3; ++i) {
            graph.trace(i)->color = colors[i];
            graph.trace(i)->lineDash = i + 1;
            graph.trace(i)->positiveErrorColumn = graph.column(i + 1);
        }
        Trace* first = graph.trace(0);
        first->symbolCode = 9;
        first->lineThickness = 4.0;
        first->showHistogram = true;
        first->errorBarCapWidth = 11;
        Dialog d(graph.view);
        // Switching to "all" copies the current trace's settings to the others at once. The trace
        // picker is disabled, as edits no longer go to a single trace.
        d.button("changeAll")->click();
        QVERIFY(!d.find("traceOrGroupComboBox")->isEnabled());
        for (int i = 0; i < 3; ++i) {
            const Trace* trace = graph.trace(i);
            QCOMPARE(trace->symbolCode, 9);
            QCOMPARE(trace->lineThickness, 4.0);
            QVERIFY(trace->showHistogram);
            QCOMPARE(trace->errorBarCapWidth, 11);
            QCOMPARE(trace->color, colors[i]);
            QCOMPARE(trace->lineDash, i + 1);
            QCOMPARE(trace->positiveErrorColumn, graph.column(i + 1));
            QCOMPARE(trace->yColumn, graph.column(i + 1));
        }
        // One change for the whole copy, not one for each trace.
        QCOMPARE(graph.document.changeCount(), 1);
        // The colour is left out of the copy, but a colour chosen while "all" is on goes to all
        // three traces.
        emit d.dialog.colorCombo->activated(QColor(Qt::magenta));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(graph.trace(i)->color, QColor(Qt::magenta));
    }

    // The group scope means the view's front group, even when the current trace lies elsewhere.
    // That trace is just the source of the copy: its size 17 goes to the front group, but the
    // later skip of 5 does not come back to it.
    void groupWritesTheFrontGroupAfterAPickElsewhere()
    {
        Graph graph;
        GroupView* front = graph.front();
        QVERIFY(front && front->group);
        // A trace outside the front group.
        Trace* outside = nullptr;
        for (Trace* trace : std::as_const(graph.document.traces)) {
            if (!front->group->traces.contains(trace))
                outside = trace;
        }
        QVERIFY(outside);
        outside->symbolSize = 17;
        Dialog d(graph.view);
        // The picker lists the traces in document order, so the index in the document is also the
        // entry to pick.
        d.pick("traceOrGroupComboBox", int(graph.document.traces.indexOf(outside)));
        d.button("changeGroup")->click();
        for (Trace* trace : std::as_const(front->group->traces))
            QCOMPARE(trace->symbolSize, 17);
        d.type("skipBy", QStringLiteral("5"));
        for (Trace* trace : std::as_const(front->group->traces))
            QCOMPARE(trace->skipDistance, 5);
        QCOMPARE(outside->skipDistance, 0);  // the current trace, outside the group
    }

    void errorBarColumnChoicesSwitchTheirBoxes()
    {
        Graph graph;
        Trace* trace = graph.trace(0);
        trace->positiveErrorColumn = graph.column(2);
        trace->negativeErrorColumn = graph.column(3);
        trace->showNegativeErrorBar = false;
        Dialog d(graph.view);
        // Entry 0 is the special choice, so a column sits one place further down: column(2) is
        // entry 3 and is labelled #3.
        QCOMPARE(d.find<QComboBox>("positiveColumnComboBox")->currentIndex(), 3);
        QCOMPARE(d.find<QComboBox>("positiveColumnComboBox")->itemText(3), QStringLiteral("#3 : Y 2"));
        QCOMPARE(d.find<QComboBox>("negativeColumnComboBox")->itemText(0), QStringLiteral("Same as Positive"));
        // Entry 0 of the positive list means no column, so its error bar is switched off as well.
        d.pick("positiveColumnComboBox", 0);
        QVERIFY(!trace->positiveErrorColumn);
        QVERIFY(!d.find<QCheckBox>("errorBarPositive")->isChecked());
        QVERIFY(!trace->showPositiveErrorBar);
        // Entry 0 of the negative list also stores a null column, but here it means "Same as
        // Positive", so the bar is switched on. The flag was set to false above to make that
        // visible.
        d.pick("negativeColumnComboBox", 0);
        QVERIFY(!trace->negativeErrorColumn);
        QVERIFY(d.find<QCheckBox>("errorBarNegative")->isChecked());
        QVERIFY(trace->showNegativeErrorBar);
        // Entry 4 is column(3). Choosing a real column switches the bar back on after entry 0 had
        // turned it off.
        d.pick("positiveColumnComboBox", 4);
        QCOMPARE(trace->positiveErrorColumn, graph.column(3));
        QVERIFY(trace->showPositiveErrorBar);
    }

    // Switching the histogram on turns the symbols off, and switching it off does not bring them
    // back. The line was off from the start, so the trace would be left with nothing to draw if
    // the dialog did not turn the line on.
    void histogramOffTurnsTheLineOn()
    {
        Graph graph;
        Trace* trace = graph.trace(0);
        trace->showLine = false;
        trace->showSymbols = true;
        Dialog d(graph.view);
        auto* histogram = d.find<QCheckBox>("displayHistogram");
        histogram->click();
        QVERIFY(trace->showHistogram);
        QVERIFY(!trace->showSymbols);
        QVERIFY(!d.find("symbolGroup")->isEnabled());
        histogram->click();
        QVERIFY(!trace->showHistogram);
        QVERIFY(trace->showLine);
        QVERIFY(!trace->showSymbols);
        QVERIFY(d.find<QCheckBox>("displayLine")->isChecked());
        QVERIFY(d.find("lineThicknessGroup")->isEnabled());
    }

    void fieldTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");  // the thickness is compared as a whole number
        QTest::newRow("thickness no number") << "thicknessLineEdit" << "abc" << 0;
        QTest::newRow("thickness negative") << "thicknessLineEdit" << "-3" << -3;
        // The field holds the bar width but the trace stores the gap, which is 100 minus the
        // width: 30 gives 70 and 100 gives 0. A text that is no number counts as width 0 and so
        // gives 100.
        QTest::newRow("bar width no number") << "histogramWidth" << "abc" << 100;
        QTest::newRow("bar width 100") << "histogramWidth" << "100" << 0;
        QTest::newRow("bar width 30") << "histogramWidth" << "30" << 70;
        QTest::newRow("size no number") << "symbolSize" << "abc" << 0;
        // Negative numbers are stored as typed, with no clamping; a text that is no number becomes
        // 0.
        QTest::newRow("size negative") << "symbolSize" << "-2" << -2;
        QTest::newRow("skip no number") << "skipBy" << "abc" << 0;
        QTest::newRow("cap no number") << "errorBarWidth" << "abc" << 0;
        QTest::newRow("cap") << "errorBarWidth" << "9" << 9;
    }
    void fieldTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, stored);
        Graph graph;
        Trace* trace = graph.trace(0);
        // These start values differ from the results expected in the rows for their fields, so a
        // field that wrote nothing would be noticed.
        trace->skipDistance = 4;
        trace->histogramGap = 10;
        trace->showSymbols = false;
        Dialog d(graph.view);
        d.button("thickness_other")->click();
        d.type(qPrintable(field), text);
        // The values stand in the same order as the names in fields below, so the index of the
        // name picks the value to compare.
        const int values[] = {int(trace->lineThickness), trace->histogramGap, trace->symbolSize, trace->skipDistance,
                              trace->errorBarCapWidth};
        const QStringList fields{"thicknessLineEdit", "histogramWidth", "symbolSize", "skipBy", "errorBarWidth"};
        QCOMPARE(values[fields.indexOf(field)], stored);
        // Typing a symbol size also switches the symbols on; the other fields leave them off.
        QCOMPARE(trace->showSymbols, field == QLatin1String("symbolSize"));
        QVERIFY(graph.document.changeCount() >= 1);
    }

    // A fixed thickness also fills the field, which stays disabled. "Other" merely enables the
    // field and keeps the 6, so the user goes on from the last value.
    void thicknessButtonsGoThroughTheField()
    {
        Graph graph;
        Trace* trace = graph.trace(0);
        trace->lineThickness = 1.5;
        Dialog d(graph.view);
        d.button("thickness_6")->click();
        QCOMPARE(trace->lineThickness, 6.0);
        QCOMPARE(d.find<QLineEdit>("thicknessLineEdit")->text(), QStringLiteral("6"));
        QVERIFY(!d.find("thicknessLineEdit")->isEnabled());
        d.button("thickness_other")->click();
        QVERIFY(d.find("thicknessLineEdit")->isEnabled());
        QCOMPARE(trace->lineThickness, 6.0);
        d.button("dotLine")->click();
        QCOMPARE(trace->lineDash, 3);
    }

    void slowGraphCountsButDoesNotDraw()
    {
        Graph graph;
        // A last drawing time this long makes the dialog hold back the redraw. The edits are still
        // stored and counted, one for each of the three clicks.
        graph.view->lastDrawingTime = 600;
        // Cleared after the graph was shown, so that a redraw pending from then is not mistaken
        // for one asked for by the dialog.
        graph.view->redrawPending = false;
        Dialog d(graph.view);
        d.button("dashLine")->click();
        d.button("skipSymbols")->click();
        d.button("skipByPoints")->click();
        QCOMPARE(graph.document.changeCount(), 3);
        QVERIFY(!graph.view->redrawPending);
        QVERIFY(!graph.trace(0)->skipByPixels);
        QVERIFY(d.find<QLabel>("skipByLabel")->text().startsWith(QStringLiteral("Number of points")));
    }

    // With no trace and no group panel both current pointers are null. The main check is that each
    // kind of edit, the scope buttons included, gets through without using them.
    void graphWithoutGroupsEditsNothing()
    {
        Graph graph(QList<int>{});
        Dialog d(graph.view);
        QVERIFY(!d.dialog.currentTrace);
        QVERIFY(!d.dialog.currentGroupView);
        d.button("symbol_plus")->click();
        d.type("symbolSize", QStringLiteral("7"));
        d.find<QCheckBox>("displayHistogram")->click();
        d.button("changeGroup")->click();
        d.button("dotLine")->click();
        d.button("changeAll")->click();
        emit d.dialog.colorCombo->activated(QColor(Qt::red));
        d.pick("positiveColumnComboBox", 0);
        QVERIFY(graph.document.traces.isEmpty());
    }

    void cancelGivesTheTracesBack()
    {
        Graph graph;
        graph.trace(1)->positiveErrorColumn = graph.column(3);
        QList<std::shared_ptr<Trace>> before;
        for (Trace* trace : std::as_const(graph.document.traces)) {
            // Separate copies, because the edits below change the document's traces in place. The
            // columns are handed to the constructor so that the error column can be compared
            // afterwards.
            before << std::make_shared<Trace>(0, trace->xColumn, trace->yColumn, trace->positiveErrorColumn);
            before.last()->copyParametersFrom(trace);
        }
        int page = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            SymbolAndLineDialog* dialog = symbolDialog(modal);
            page = dialog->findChild<QTabWidget*>()->currentIndex();
            // With "all" on, the edits that follow reach the three traces, so Cancel has to
            // restore each of them and not just the current one.
            dialog->findChild<QAbstractButton*>(QStringLiteral("changeAll"))->click();
            dialog->findChild<QAbstractButton*>(QStringLiteral("symbol_filledSquare"))->click();
            emit dialog->colorCombo->activated(QColor(Qt::cyan));
            auto* positive = dialog->findChild<QComboBox*>(QStringLiteral("positiveColumnComboBox"));
            // Entry 2 is column(1), which none of the traces had as its error column. The signal
            // carries the index itself, so the combo box is not moved first.
            emit positive->activated(2);
            dialog->findChild<QAbstractButton*>(QStringLiteral("symbolLegend"))->click();
        });
        graph.view->legendDisplayed = false;
        // There are four pages, numbered from 0, so 7 matches none and the dialog opens on the
        // first.
        graph.view->symbolsAndLines(7);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(page, 0);
        for (int i = 0; i < 3; ++i) {
            const Trace* trace = graph.trace(i);
            QCOMPARE(trace->symbolCode, before.at(i)->symbolCode);
            QCOMPARE(trace->color, before.at(i)->color);
            QCOMPARE(trace->positiveErrorColumn, before.at(i)->positiveErrorColumn);
            QCOMPARE(trace->showPositiveErrorBar, before.at(i)->showPositiveErrorBar);
        }
        // Cancel restores the traces but not the view: the legend switched on in the dialog stays
        // on.
        QVERIFY(graph.view->legendDisplayed);
        // The edits that were taken back still count as changes; Cancel does not lower the count.
        QVERIFY(graph.document.changeCount() >= 4);
    }

    void legendDoubleClickOpensTheSymbolPage()
    {
        Graph graph;
        int page = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            page = symbolDialog(modal)->findChild<QTabWidget*>()->currentIndex();
            symbolDialog(modal)->findChild<QAbstractButton*>(QStringLiteral("symbol_openSquare"))->click();
        });
        // Opens on page 1, the symbol page. The click there changes the front group's first trace,
        // and OK keeps it: the open square is code 8.
        graph.view->symbolsAndLines(1);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(page, 1);
        QCOMPARE(graph.front()->group->traces.first()->symbolCode, 8);
    }
};

// As the class is defined in this source file, the moc output below is what supplies its
// meta-object code.
VESPOLAR_GRAPHVIEW_TEST_MAIN(SymbolAndLineDialogTest)
#include "tst_symbolandlinedialog.moc"
