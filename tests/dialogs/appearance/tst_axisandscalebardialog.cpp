// The axis and scale-bar dialog: its registration, loading without changes, the live edits
// of flags, thicknesses, pages, styles and fonts, and what OK and Cancel leave behind.

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/AxisAndScaleBarDialog.h"
#include "framework/EditorDialogs.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewDialogs.h"

#include "DialogTestSupport.h"
#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

// A shown stand-in window over two groups of one trace.
struct Graph {
    // The document comes first because members are destroyed in reverse order: the host, whose
    // view was given a pointer to the document, goes before it. The view pointer has to stay below
    // the host, since its initializer reads host.view.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    // Fills the document before showing it, because showGraph makes the panels from the group list
    // as it stands then. Automatic scaling goes off last, once the first paint has fitted the axes
    // to the data, so that later redraws leave the ranges to the tests.
    Graph()
    {
        fillSyntheticGraph(document, {1, 1});
        showGraph(host, document);
        view->autoScaleX = false;
        view->autoScaleY = false;
    }
};

// Callers need no null check: child() ends the program through qFatal, naming the widget, when the
// dialog has no check box of that object name.
QCheckBox* box(QWidget* dialog, const char* name)
{
    return child<QCheckBox>(dialog, name);
}

// Builds the dialog directly instead of through viewDialogs(), and does not show or execute it:
// initialize() loads the widgets from the view, and a test then drives them without a modal loop.
// Callers declare the result after their Graph, so the dialog is destroyed while the view it edits
// still exists.
std::unique_ptr<AxisAndScaleBarDialog> openDialog(GraphView* view)
{
    auto dialog = std::make_unique<AxisAndScaleBarDialog>(nullptr, "AxisAndScaleBar", true);
    dialog->initialize(view);
    return dialog;
}

// Picks an item of a combo box as the user does.
void pick(QComboBox* combo, int index)
{
    // Setting the index in code emits the index-changed signals but not activated or
    // textActivated, which Qt keeps for choices by the user. Both are therefore emitted by hand,
    // after the index has moved, so that a slot reading the combo box finds the new item.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(combo->itemText(index));
}

} // namespace

// Qt Test runs the private slots; one ending in _data fills the table for the slot of the same
// name, which then runs once per row. Graphs and dialogs are local to a test, while the dialog
// registration, the graph preferences and the font runner are global and are managed by the three
// slots at the top. The class is declared in a source file, so its moc output has to be included
// at the end.
class AxisAndScaleBarDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAppearanceDialogs(); }
    // Runs before each row. The preferences are global and OK writes to them: without this reset
    // the OK row of okMakesDefaultsAndCancelRestores would pass its grid thickness of 3.5 on to
    // the Cancel row, which compares with fresh defaults.
    void init() { graphPreferences() = GraphPreferences(); }
    // Runs after a failed test as well. A runner may capture a test's locals by reference, as the
    // one counting runs does, so it must not stay installed once that test has returned.
    void cleanup() { EditorDialogs::setFontRunner({}); }

    void registrationGivesTheForm()
    {
        Graph graph;
        std::unique_ptr<QDialog> dialog(viewDialogs().axisAndScaleBar(graph.view));
        QVERIFY(qobject_cast<AxisAndScaleBarDialog*>(dialog.get()));
        QVERIFY(!qobject_cast<StandInViewDialog*>(dialog.get()));
        QCOMPARE(dialog->objectName(), QStringLiteral("AxisAndScaleBar"));
        QVERIFY(dialog->isModal());
        QVERIFY(!dialog->parentWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Graph Appearance"));
        auto* tabs = child<QTabWidget>(dialog.get(), "tabWidget");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Axis and Scale Bar"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Grid and Ticks"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Font"));
        auto* thickness = child<QComboBox>(dialog.get(), "axisLineThicknessCombo");
        QCOMPARE(thickness->count(), 10);
        QCOMPARE(thickness->itemText(9), QStringLiteral("16"));
        QVERIFY(!child<QLabel>(dialog.get(), "LockedBarPixmap")->pixmap().isNull());
        QCOMPARE(child<QLabel>(dialog.get(), "fontSamplePixmap")->pixmap().size(), QSize(370, 254));
        auto* notes = child<QPushButton>(dialog.get(), "notesFont");
        QCOMPARE(notes->geometry(), QRect(155, 62, 107, 32));
    }

    // Loads values the widgets cannot show exactly, then checks that the view still holds the
    // originals: a stored 0.75 appears as the item 0.25, and 4.125 as the text 4.13. If filling a
    // widget triggered its edit slot, those shown values would overwrite the stored ones and the
    // change count would leave 0.
    void openingChangesNothing()
    {
        Graph graph;
        GraphView* view = graph.view;
        view->axisLineThickness = 0.75;
        view->scaleBarThickness = 4.125;
        view->majorXTickLength = 7;
        view->groupAxisTitlesDisplayed = false;
        view->axisTitleFont = QFont(QStringLiteral("Courier"), 9);
        auto dialog = openDialog(view);
        QCOMPARE(child<QComboBox>(dialog.get(), "axisLineThicknessCombo")->currentText(), QStringLiteral("0.25"));
        QCOMPARE(child<QLineEdit>(dialog.get(), "scaleBarThickness")->text(), QStringLiteral("4.13"));
        QCOMPARE(child<QLineEdit>(dialog.get(), "XMajorTickLength")->text(), QStringLiteral("7"));
        QVERIFY(box(dialog.get(), "hideGroupTitles")->isChecked());
        QCOMPARE(child<QLabel>(dialog.get(), "titleFontLabel")->text(), QStringLiteral("Courier, 9 pt"));
        // Retranslating keeps the graph's font descriptions.
        QEvent languageChange(QEvent::LanguageChange);
        // sendEvent delivers the event before it returns, so the label can be read on the next
        // line without running the event loop.
        QCoreApplication::sendEvent(dialog.get(), &languageChange);
        QCOMPARE(child<QLabel>(dialog.get(), "titleFontLabel")->text(), QStringLiteral("Courier, 9 pt"));
        QCOMPARE(view->axisLineThickness, 0.75);
        QCOMPARE(view->scaleBarThickness, 4.125);
        QCOMPARE(view->majorXTickLength, 7);
        QCOMPARE(graph.document.changeCount(), 0);

        // The counterpart to the checks above: a choice by the user does write, here item 3 as a
        // thickness of 2.0, and counts one change.
        pick(child<QComboBox>(dialog.get(), "axisLineThicknessCombo"), 3);
        QCOMPARE(view->axisLineThickness, 2.0);
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // Text that does not parse is written as 0 and not ignored. The tick lengths take whole
    // numbers, so "4.5" gives 0, neither 4 nor 5, while the scale bar thickness accepts 2.5.
    void fieldsWriteNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("bar thickness") << "scaleBarThickness" << "2.5" << 2.5;
        QTest::newRow("bar thickness, letters") << "scaleBarThickness" << "abc" << 0.0;
        QTest::newRow("tick length") << "XMajorTickLength" << "9" << 9.0;
        QTest::newRow("tick length, letters") << "YMinorTickLength" << "xy" << 0.0;
        QTest::newRow("tick length, decimal") << "XMinorTickLength" << "4.5" << 0.0;
    }
    void fieldsWriteNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(double, value);
        Graph graph;
        GraphView* view = graph.view;
        auto dialog = openDialog(view);
        // The field name comes from the table as a QString, so findChild is called directly
        // instead of child(), which takes a C string. One setText is one edit, however long the
        // text.
        dialog->findChild<QLineEdit*>(field)->setText(text);
        // Maps the field name back to the view member it edits. The last branch catches any name
        // not listed, which in this table is YMinorTickLength; a new row for another field needs
        // its own branch. The whole-number lengths are converted to double to share one
        // comparison.
        const double written = field == QLatin1String("scaleBarThickness") ? view->scaleBarThickness
                               : field == QLatin1String("XMajorTickLength") ? view->majorXTickLength
                               : field == QLatin1String("XMinorTickLength") ? view->minorXTickLength
                                                                            : view->minorYTickLength;
        QCOMPARE(written, value);
        // Holds for the unreadable texts too: writing 0 counts as a change like any other edit.
        QCOMPARE(graph.document.changeCount(), 1);
    }

    // A minor grid is not shown without its major grid. The view starts with the forbidden pair,
    // minor on and major off, and loading corrects it by switching the major grid on in the view
    // and disabling its box, without counting a change.
    void minorGridKeepsMajorGridOn()
    {
        Graph graph;
        GraphView* view = graph.view;
        view->horizontalMinorGridDisplayed = true;
        view->horizontalMajorGridDisplayed = false;
        view->verticalMajorGridDisplayed = false;
        auto dialog = openDialog(view);
        QCheckBox* major = box(dialog.get(), "horizontalMajorGrid");
        QVERIFY(major->isChecked());
        QVERIFY(!major->isEnabled());
        QVERIFY(view->horizontalMajorGridDisplayed);
        QCOMPARE(graph.document.changeCount(), 0);

        // Switching the minor grid off just releases the major box; the major grid stays on and is
        // not put back to the false it had before loading.
        box(dialog.get(), "horizontalMinorGrid")->click();
        QVERIFY(!view->horizontalMinorGridDisplayed);
        QVERIFY(major->isEnabled());
        QVERIFY(major->isChecked());
        QVERIFY(view->horizontalMajorGridDisplayed);

        // The vertical pair couples the same way on a click.
        box(dialog.get(), "verticalMinorGrid")->click();
        // This click sets two flags, minor and major, yet adds a single change: the total of 2 is
        // one for each of the two clicks. The test relies on the vertical minor grid being off by
        // default, since it does not set it.
        QVERIFY(view->verticalMajorGridDisplayed);
        QVERIFY(!box(dialog.get(), "verticalMajorGrid")->isEnabled());
        QCOMPARE(graph.document.changeCount(), 2);
    }

    // Two shown bars use page 0 when locked together and page 3 when apart; X alone uses page 2, Y
    // alone page 1, and no bar page 4. The lock can be edited just while both bars are shown.
    void scaleBarPages_data()
    {
        QTest::addColumn<bool>("xBars");
        QTest::addColumn<bool>("yBars");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("lockEnabled");
        QTest::newRow("both, locked") << true << true << true << 0 << true;
        QTest::newRow("both, apart") << true << true << false << 3 << true;
        QTest::newRow("X only") << true << false << true << 2 << false;
        QTest::newRow("Y only") << false << true << true << 1 << false;
        QTest::newRow("none") << false << false << false << 4 << false;
    }
    void scaleBarPages()
    {
        QFETCH(bool, xBars);
        QFETCH(bool, yBars);
        QFETCH(bool, locked);
        QFETCH(int, page);
        QFETCH(bool, lockEnabled);
        Graph graph;
        graph.view->xScaleBarsDisplayed = xBars;
        graph.view->yScaleBarsDisplayed = yBars;
        graph.view->xBarLockedToY = locked;
        auto dialog = openDialog(graph.view);
        QCOMPARE(child<QStackedWidget>(dialog.get(), "scaleBarStack")->currentIndex(), page);
        QCOMPARE(box(dialog.get(), "XLockedToY")->isEnabled(), lockEnabled);
        // In the "X only" and "Y only" rows the view's flag is true but the box is unchecked,
        // because a lock means nothing with one bar. The next check makes sure that this display
        // state is not written back to the view.
        QCOMPARE(box(dialog.get(), "XLockedToY")->isChecked(), lockEnabled && locked);
        QCOMPARE(graph.view->xBarLockedToY, locked);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    // Hiding a bar clears and disables the lock box on screen while the view keeps its flag, so
    // showing the bar again can bring the check mark back. If clearing the box wrote to the view,
    // the lock would be lost after hiding and showing Y once.
    void lockSurvivesHiddenBarAndCountsTwice()
    {
        Graph graph;
        GraphView* view = graph.view;
        view->xScaleBarsDisplayed = true;
        view->yScaleBarsDisplayed = true;
        view->xBarLockedToY = true;
        auto dialog = openDialog(view);
        auto* stack = child<QStackedWidget>(dialog.get(), "scaleBarStack");
        QCheckBox* lock = box(dialog.get(), "XLockedToY");

        box(dialog.get(), "YScaleBars")->click();
        QVERIFY(!view->yScaleBarsDisplayed);
        QVERIFY(!lock->isChecked());
        QVERIFY(!lock->isEnabled());
        QVERIFY(view->xBarLockedToY);
        QCOMPARE(stack->currentIndex(), 2);
        box(dialog.get(), "YScaleBars")->click();
        QVERIFY(lock->isChecked());
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(graph.document.changeCount(), 2);

        lock->click();
        QVERIFY(!view->xBarLockedToY);
        QCOMPARE(stack->currentIndex(), 3);
        // The two Y clicks brought the count to 2, and the single click on the lock adds two more.
        // The expected 4 is deliberate, as the test's name says.
        QCOMPARE(graph.document.changeCount(), 4);
    }

    // Walks the style list from raster (2) over crossing axes (1) to normal (0). The logarithmic
    // boxes are unchecked and disabled outside the normal style, but xLogAxis stays true in the
    // view, and that is where the check mark comes from when normal is chosen again.
    void rasterPlotWarnsThenNormalShowsLogStates()
    {
        Graph graph;
        GraphView* view = graph.view;
        view->xLogAxis = true;
        view->yLogAxis = false;
        auto dialog = openDialog(view);
        QCheckBox* logX = box(dialog.get(), "logXAxis");
        QVERIFY(logX->isChecked());
        QString warning;
        ModalAnswerer answerer;
        // Has to be set up before the pick: the warning is modal and blocks inside it, so nothing
        // after the pick runs until the box is answered. The title and text are copied here
        // because the message box is gone by the time they are compared.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            if (auto* message = qobject_cast<QMessageBox*>(modal))
                warning = message->windowTitle() + QLatin1Char('|') + message->text();
        });
        auto* style = child<QComboBox>(dialog.get(), "axisStyleCombo");
        pick(style, 2);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(warning, QStringLiteral("Warning|Raster plot not implemented yet"));
        QVERIFY(view->fixedXWidth);
        QVERIFY(!view->axesCrossAtZero);
        QVERIFY(!logX->isChecked() && !logX->isEnabled());
        QVERIFY(!box(dialog.get(), "logYAxis")->isEnabled());
        QVERIFY(view->xLogAxis);

        pick(style, 1);
        QVERIFY(view->axesCrossAtZero && !view->fixedXWidth);
        pick(style, 0);
        QVERIFY(!view->axesCrossAtZero && !view->fixedXWidth);
        QVERIFY(logX->isChecked() && logX->isEnabled());
        QVERIFY(!box(dialog.get(), "logYAxis")->isChecked());
        // Three picks give three changes, although pick() lets the combo box send several signals
        // for each of them. A dialog reacting to more than one of those signals would count
        // higher.
        QCOMPARE(graph.document.changeCount(), 3);
    }

    // The style is kept as two independent flags, so both may be set; the "both" row fixes that
    // raster then wins and item 2 is shown.
    void rasterAndCrossLoad_data()
    {
        QTest::addColumn<bool>("cross");
        QTest::addColumn<bool>("raster");
        QTest::addColumn<int>("item");
        QTest::newRow("normal") << false << false << 0;
        QTest::newRow("cross") << true << false << 1;
        QTest::newRow("raster") << false << true << 2;
        QTest::newRow("both") << true << true << 2;
    }
    void rasterAndCrossLoad()
    {
        QFETCH(bool, cross);
        QFETCH(bool, raster);
        QFETCH(int, item);
        Graph graph;
        graph.view->axesCrossAtZero = cross;
        graph.view->fixedXWidth = raster;
        // Set in all rows, so that an unchecked box in the cross and raster rows comes from the
        // style and not from a linear axis.
        graph.view->yLogAxis = true;
        auto dialog = openDialog(graph.view);
        QCOMPARE(child<QComboBox>(dialog.get(), "axisStyleCombo")->currentIndex(), item);
        QCOMPARE(box(dialog.get(), "logYAxis")->isEnabled(), item == 0);
        QCOMPARE(box(dialog.get(), "logYAxis")->isChecked(), item == 0);
    }

    // The group's enabled state follows axesDisplayed on loading as well as on a click, so the
    // dialog need not be reopened after the axes are switched on.
    void hiddenAxesDisableLogarithmicGroup()
    {
        Graph graph;
        graph.view->axesDisplayed = false;
        auto dialog = openDialog(graph.view);
        auto* group = child<QGroupBox>(dialog.get(), "axisStyleGroup");
        QVERIFY(!group->isEnabled());
        box(dialog.get(), "showAxes")->click();
        QVERIFY(graph.view->axesDisplayed);
        QVERIFY(group->isEnabled());
    }

    // The rows sit on both sides of the limit: a last drawing time of 499 ms still allows a redraw
    // on each edit, 500 ms does not. The edit itself is counted in both cases.
    void liveRedrawOnlyAfterQuickDrawing_data()
    {
        QTest::addColumn<int>("drawingTime");
        QTest::addColumn<bool>("redrawn");
        QTest::newRow("499 ms") << 499 << true;
        QTest::newRow("500 ms") << 500 << false;
    }
    void liveRedrawOnlyAfterQuickDrawing()
    {
        QFETCH(int, drawingTime);
        QFETCH(bool, redrawn);
        Graph graph;
        auto dialog = openDialog(graph.view);
        // Set after the window has been painted and the dialog loaded, since an earlier paint
        // would replace the value before the click could be judged by it.
        graph.view->lastDrawingTime = drawingTime;
        box(dialog.get(), "rotate90")->click();
        QCOMPARE(graph.document.changeCount(), 1);
        // A redraw measures its own drawing time anew.
        QCOMPARE(graph.view->lastDrawingTime != drawingTime, redrawn);
    }

    void cancelledFontDialogKeepsFontAndCountsChange()
    {
        Graph graph;
        GraphView* view = graph.view;
        const QFont before(QStringLiteral("Courier"), 9);
        view->scaleBarFont = before;
        auto dialog = openDialog(view);
        auto* description = child<QLabel>(dialog.get(), "scaleBarFontLabel");
        // Emptied so that the later check proves the label was written again. With the old text
        // left in place, a handler that skipped the label on cancel would pass unnoticed.
        description->setText(QString());
        int runs = 0;
        // Stands in for the font dialog, which would otherwise wait for a user. It returns the
        // initial font with accepted set to false, as a cancelled dialog does; the counter shows
        // that the button asked exactly once.
        EditorDialogs::setFontRunner([&](const QFont& initial, QWidget*, bool* accepted) {
            ++runs;
            *accepted = false;
            return initial;
        });
        child<QPushButton>(dialog.get(), "scaleBarFont")->click();
        QCOMPARE(runs, 1);
        QCOMPARE(view->scaleBarFont, before);
        QCOMPARE(description->text(), QStringLiteral("Courier, 9 pt"));
        // The button counts a change even though the font dialog was cancelled and the font is the
        // same as before.
        QCOMPARE(graph.document.changeCount(), 1);

        EditorDialogs::setFontRunner([](const QFont&, QWidget*, bool* accepted) {
            *accepted = true;
            return QFont(QStringLiteral("Helvetica"), 14);
        });
        child<QPushButton>(dialog.get(), "graphTitleFont")->click();
        QCOMPARE(view->graphTitleFont.pointSize(), 14);
        QCOMPARE(child<QLabel>(dialog.get(), "graphFontLabel")->text(), QStringLiteral("Helvetica, 14 pt"));
    }

    // Through the view's command: the dialog with no remembered position, OK and Cancel.
    void okMakesDefaultsAndCancelRestores_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    // OK copies the view's settings into the preferences; Cancel puts the view back to the state
    // it had on opening. The settings are made to differ from the defaults beforehand,
    // allXAxesDisplayed by negation, because a copy of equal values could not be told from no
    // copy.
    void okMakesDefaultsAndCancelRestores()
    {
        QFETCH(bool, ok);
        Graph graph;
        GraphView* view = graph.view;
        GraphPreferences& prefs = graphPreferences();
        // A remembered position that must be neither used nor overwritten: the dialog has to
        // appear elsewhere, and both numbers have to be unchanged after it closes.
        prefs.changeAxesDialogLocationX = 321;
        prefs.changeAxesDialogLocationY = 234;
        view->allXAxesDisplayed = !prefs.allXAxesDisplayed;
        view->gridLineThickness = 3.5;
        view->majorYTickLength = 11;
        view->notesFont = QFont(QStringLiteral("Courier"), 21);
        const QFont notesFont = view->notesFont;

        QPoint shownAt;
        bool showing = false;
        // Starts at a value the edit below cannot produce, so the 0 expected later can only come
        // from reading the view inside the callback.
        int typedLength = -1;
        ModalAnswerer answerer;
        // The callback runs while the dialog is open, inside the axisAndScaleBar() call further
        // down, and the named button is clicked after it returns. The OK row leaves early and so
        // accepts without an edit.
        answerer.clickButton(ok ? QStringLiteral("OK") : QStringLiteral("Cancel"), [&](QWidget* modal) {
            shownAt = modal->pos();
            showing = wmApp() && wmApp()->dialogShowing;
            if (ok)
                return;
            box(modal, "logXAxis")->click();
            child<QLineEdit>(modal, "YMajorTickLength")->setText(QStringLiteral("ab"));
            // Read while the dialog is still open: "ab" has already reached the view as 0, which
            // shows that edits are live and that Cancel really has to restore the 11.
            typedLength = view->majorYTickLength;
        });
        view->axisAndScaleBar();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(showing);
        QVERIFY(shownAt != QPoint(321, 234));
        QCOMPARE(prefs.changeAxesDialogLocationX, 321);
        QCOMPARE(prefs.changeAxesDialogLocationY, 234);

        if (ok) {
            QCOMPARE(prefs.allXAxesDisplayed, view->allXAxesDisplayed);
            QCOMPARE(prefs.gridLineThickness, 3.5);
            QCOMPARE(prefs.majorYTickLength, 11);
            QCOMPARE(prefs.notesFont, notesFont);
            QCOMPARE(graph.document.changeCount(), 0);
        } else {
            QCOMPARE(typedLength, 0);
            QCOMPARE(view->majorYTickLength, 11);
            QCOMPARE(view->gridLineThickness, 3.5);
            QCOMPARE(prefs.gridLineThickness, GraphPreferences().gridLineThickness);
            // The logarithmic flags are not among the kept settings.
            QVERIFY(view->xLogAxis);
            // Two edits were made, and cancelling neither takes them off the count nor adds to it,
            // although the tick length is back at 11.
            QCOMPARE(graph.document.changeCount(), 2);
        }
    }

    // Three modal levels of control meet here: the view's command runs the outer dialog, the
    // answerer's callback clicks a button in it, and that click blocks in the range dialog until
    // the timer cancels it.
    void scaleBarLengthsOpensRangeDialogNested()
    {
        Graph graph;
        GraphView* view = graph.view;
        view->axesDisplayed = true;
        view->yScaleBarsDisplayed = true;
        // The second group is in front so that the selected item tells whether the range dialog
        // follows the front group; its first list entry would not.
        view->frontGroupView = view->groupViews.at(1);
        QString axisItem;
        QString minorLabel;
        QString nestedName;
        // The nested dialog is answered by its own answerer, from inside the click.
        bool nestedAnswered = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            // The range dialog loads with events processed before it is modal: wait for it
            // to be the modal on top.
            QTimer nested;
            QObject::connect(&nested, &QTimer::timeout, [&] {
                // While the range dialog is still loading, the active modal widget is the outer
                // dialog, or none; both cases wait for the next tick.
                QWidget* range = QApplication::activeModalWidget();
                if (!range || range == modal)
                    return;
                // Stopped before the dialog is touched, so that no further tick can handle it a
                // second time.
                nested.stop();
                nestedName = range->objectName();
                axisItem = child<QComboBox>(range, "axisComboBox")->currentText();
                minorLabel = child<QLabel>(range, "minorTickLabel")->text();
                child<QPushButton>(range, "cancel")->click();
                nestedAnswered = true;
            });
            // Started before the click, which does not return until the nested dialog has closed.
            // The stop after it ends the polling if no nested dialog came up.
            nested.start(10);
            child<QPushButton>(modal, "scaleBarLengths")->click();
            nested.stop();
        });
        view->axisAndScaleBar();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(nestedAnswered);
        QCOMPARE(nestedName, QStringLiteral("AxisRangeDialog"));
        QVERIFY(axisItem.startsWith(QStringLiteral("Group #%1").arg(view->groupViews.at(1)->group->groupNumber)));
        // Axes and Y scale bars are both shown, so the minor interval also serves as the bar
        // length and the label names the two.
        QCOMPARE(minorLabel, QStringLiteral("Minor & Scale Bar"));
        QCOMPARE(graph.document.changeCount(), 0);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(AxisAndScaleBarDialogTest)
#include "tst_axisandscalebardialog.moc"
