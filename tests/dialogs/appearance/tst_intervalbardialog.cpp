// The interval-bar dialog through the view's command: units in the fields and headings,
// values stored on OK, Add and Delete, and Cancel leaving the list as it was.

#include "dialogs/appearance/AppearanceDialogs.h"
#include "dialogs/appearance/IntervalBarDialog.h"
#include "framework/FourCharCode.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphRect.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewDialogs.h"
#include "graph-view/ViewEnvironment.h"

#include "DialogTestSupport.h"
#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Installs itself as the view environment for as long as it lives and leaves none installed
// afterwards, so two of them must not overlap. Tests declare it before the Graph: locals are
// destroyed in reverse order, so the graph is gone before the environment is removed. Digits may
// be changed at any time up to the command that asks for them.
struct Figures : ViewEnvironment {
    int digits = 6;
    Figures() { installViewEnvironment(this); }
    ~Figures() override { installViewEnvironment(nullptr); }
    int significantFigures() const override { return digits; }
};

// A shown stand-in window whose X axis is shown in ms, or without units.
struct Graph {
    // Member order matters: the document is built before the host that shows it and destroyed
    // after it, and view is copied from the host, so it must follow the host.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    explicit Graph(bool milliseconds = true)
    {
        fillSyntheticGraph(document, {1});
        showGraph(host, document);
        // The scale turns stored seconds into displayed units: 0.01 * 1000 shows as 10 ms. With a
        // scale of 1.0 and empty units, fields and stored values are the same numbers.
        view->xDisplayScale = milliseconds ? 1000.0 : 1.0;
        view->xDisplayUnits = SIUnits();
        if (milliseconds) {
            view->xDisplayUnits.prefix = 'm';
            view->xDisplayUnits.unit = QStringLiteral("s");
        }
    }
    void addBar(const QString& label, double start, double end, double position = 0.2)
    {
        // Goes straight into the view's list, past the dialog, so it does not count as a change to
        // the document. Start and end are stored values in seconds, not the milliseconds shown.
        view->intervalBars.append(IntervalBar{label, start, end, position});
    }
};

// Replaces the field's text by typing, as the user does.
void retype(QLineEdit* field, const QString& text)
{
    // With everything selected, the first key replaces the old text. Key events count as user
    // edits in a QLineEdit, which setText() does not; that difference lets the dialog tell a
    // retyped "12.3" from an untouched one. An empty text would send no keys and change nothing.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Unlike a bare cast, this stops the run with a message if another dialog has opened, so the
// callbacks can use the result without checking it.
IntervalBarDialog* barDialog(QWidget* modal)
{
    auto* dialog = qobject_cast<IntervalBarDialog*>(modal);
    if (!dialog)
        qFatal("not the interval-bar dialog");
    return dialog;
}

} // namespace

class IntervalBarDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerAppearanceDialogs(); }
    void init() { graphPreferences() = GraphPreferences(); }

    void registrationGivesTheForm()
    {
        GraphView view;
        // Declared after the view, so the dialog is deleted first and the view cannot delete it
        // again as its child.
        std::unique_ptr<QDialog> dialog(viewDialogs().intervalBar(&view, 4));
        auto* form = qobject_cast<IntervalBarDialog*>(dialog.get());
        QVERIFY(form);
        QCOMPARE(form->objectName(), QStringLiteral("IntervalBarDialog"));
        QCOMPARE(form->precision, 4);
        QVERIFY(form->isModal());
        QCOMPARE(form->windowTitle(), QStringLiteral("Interval Bars"));
    }

    void showsAndStoresInDisplayedUnits_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("shownFrom");
        QTest::addColumn<QString>("typedFrom");   // empty: left as shown
        QTest::addColumn<QString>("typedTo");
        QTest::addColumn<double>("storedFrom");
        QTest::addColumn<double>("storedTo");
        QTest::newRow("typed To") << 6 << 0.01 << "10" << "" << "30" << 0.01 << 0.03;
        // At 3 digits 0.012345 s shows as 12.3 ms. An untouched field must not write this rounded
        // text back, or merely opening the dialog and pressing OK would lose precision.
        QTest::newRow("untouched keeps the value") << 3 << 0.012345 << "12.3" << "" << "" << 0.012345 << 0.02;
        // The same text typed by hand does count: 12.3 / 1000 = 0.0123 replaces the finer value.
        QTest::newRow("typed stores what is shown") << 3 << 0.012345 << "12.3" << "12.3" << "" << 0.0123 << 0.02;
        // Text that is no number is stored as 0 and does not keep the old start of 0.01; the 5
        // typed into To becomes 0.005.
        QTest::newRow("no number stores 0") << 6 << 0.01 << "10" << "ten" << "5" << 0.0 << 0.005;
    }
    void showsAndStoresInDisplayedUnits()
    {
        QFETCH(int, digits);
        QFETCH(double, start);
        QFETCH(QString, shownFrom);
        QFETCH(QString, typedFrom);
        QFETCH(QString, typedTo);
        QFETCH(double, storedFrom);
        QFETCH(double, storedTo);
        Figures figures;
        // Has to be set before the command runs, as the dialog formats its fields when it opens.
        figures.digits = digits;
        Graph graph;
        graph.addBar(QStringLiteral("Drug"), start, 0.02, 0.3);
        QString from, to, fromHeading;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            IntervalBarDialog* dialog = barDialog(modal);
            from = dialog->fromEdits.at(0)->text();
            to = dialog->toEdits.at(0)->text();
            fromHeading = modal->findChild<QLabel*>(QStringLiteral("fromLabel"))->text();
            if (!typedFrom.isEmpty())
                retype(dialog->fromEdits.at(0), typedFrom);
            if (!typedTo.isEmpty())
                retype(dialog->toEdits.at(0), typedTo);
        });
        graph.view->analyzer->intervalBars();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(from, shownFrom);
        QCOMPARE(to, QStringLiteral("20"));
        QVERIFY(fromHeading.contains(QStringLiteral("(ms)")));
        const IntervalBar& bar = graph.view->intervalBars.at(0);
        QCOMPARE(bar.start, storedFrom);
        QCOMPARE(bar.end, storedTo);
        QCOMPARE(bar.verticalPosition, 0.3);
        QCOMPARE(bar.label, QStringLiteral("Drug"));
        // OK counts as one change, even in the row where nothing was typed.
        QCOMPARE(graph.document.changeCount(), 1);
    }

    void headingWithoutUnits()
    {
        Graph graph(false);
        // Built directly, without the view's command or an event loop. The scroller is set up
        // before initialize() reads the view, and the heading can be checked without showing the
        // dialog.
        IntervalBarDialog dialog(nullptr, "IntervalBarDialog", true);
        dialog.initializeScroller();
        dialog.initialize(graph.view);
        const QString heading = dialog.findChild<QLabel*>(QStringLiteral("toLabel"))->text();
        QVERIFY(!heading.contains(QLatin1Char('(')));
        QVERIFY(heading.contains(QStringLiteral("To")));
    }

    void deletesTheFocusedOrLastRow_data()
    {
        QTest::addColumn<int>("focusedRow");  // -1: no row field focused
        QTest::addColumn<QStringList>("left");
        QTest::newRow("second row focused") << 1 << QStringList{"A", "C"};
        QTest::newRow("none focused") << -1 << QStringList{"A", "B"};
    }
    void deletesTheFocusedOrLastRow()
    {
        QFETCH(int, focusedRow);
        QFETCH(QStringList, left);
        Figures figures;
        Graph graph;
        graph.addBar(QStringLiteral("A"), 0.0, 0.001);
        graph.addBar(QStringLiteral("B"), 0.001, 0.002);
        graph.addBar(QStringLiteral("C"), 0.002, 0.003);
        int rowsAfter = -1;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            IntervalBarDialog* dialog = barDialog(modal);
            if (focusedRow >= 0) {
                // The row to delete is chosen by where the focus is. Calling click() in code does
                // not move the focus to the button, so the field set here still has it when Delete
                // runs.
                dialog->toEdits.at(focusedRow)->setFocus();
            } else {
                // Takes the focus away from the row fields explicitly, since a freshly opened
                // dialog may have put it in one of them. Delete then falls back to the last row,
                // C.
                dialog->findChild<QCheckBox*>(QStringLiteral("titlesBelowBars"))->setFocus();
            }
            QCoreApplication::processEvents();
            dialog->findChild<QPushButton*>(QStringLiteral("deleteBar"))->click();
            rowsAfter = int(dialog->titleEdits.size());
        });
        graph.view->analyzer->intervalBars();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(rowsAfter, 2);
        QStringList labels;
        for (const IntervalBar& bar : std::as_const(graph.view->intervalBars))
            labels << bar.label;
        QCOMPARE(labels, left);
    }

    void addThenCancelLeavesTheListAsItWas()
    {
        Figures figures;
        Graph graph;
        graph.addBar(QStringLiteral("A"), 0.0, 0.001);
        // A copy by value: the Add below changes the view's list but not this one.
        const QList<IntervalBar> before = graph.view->intervalBars;
        int barsWhileOpen = 0;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            modal->findChild<QPushButton*>(QStringLiteral("addBar"))->click();
            // Add puts the new bar into the view's list at once, while the dialog is open: one bar
            // becomes two. Cancel therefore has to restore the list and cannot simply skip
            // storing.
            barsWhileOpen = int(graph.view->intervalBars.size());
            barDialog(modal)->titleEdits.at(0)->setText(QStringLiteral("edited"));
        });
        graph.view->analyzer->intervalBars();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(barsWhileOpen, 2);
        QCOMPARE(graph.view->intervalBars, before);
        QCOMPARE(graph.document.changeCount(), 0);
    }

    void okMakesTitlesBelowTheDefault()
    {
        Figures figures;
        Graph graph;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            modal->findChild<QCheckBox*>(QStringLiteral("titlesBelowBars"))->setChecked(true);
            modal->findChild<QCheckBox*>(QStringLiteral("hideIntervalBars"))->setChecked(true);
        });
        graph.view->analyzer->intervalBars();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(graph.view->titleBelowIntervalBar);
        QVERIFY(!graph.view->intervalBarsDisplayed);
        // The title position is stored twice: in this view and in the preferences as the default
        // for others. The reset in init() keeps it from reaching the next test.
        QVERIFY(graphPreferences().titleBelowIntervalBar);
    }

    void addOnEmptyGraphFocusesTheNewTitle()
    {
        Figures figures;
        Graph graph;
        bool emptyAtFirst = false;
        bool focused = false;
        QString selected;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            IntervalBarDialog* dialog = barDialog(modal);
            emptyAtFirst = dialog->titleEdits.isEmpty();
            dialog->findChild<QPushButton*>(QStringLiteral("addBar"))->click();
            // Focus changes are settled by the event pass, so it has to come before hasFocus() is
            // asked.
            QCoreApplication::processEvents();
            focused = dialog->titleEdits.at(0)->hasFocus();
            // The whole title must be selected, so that the user's first key replaces "Untitled".
            selected = dialog->titleEdits.at(0)->selectedText();
        });
        graph.view->analyzer->intervalBars();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(emptyAtFirst);
        QVERIFY(focused);
        QCOMPARE(selected, QStringLiteral("Untitled"));
        QCOMPARE(graph.view->intervalBars.size(), 1);
        const IntervalBar& bar = graph.view->intervalBars.at(0);
        // The new row's fields were left alone, so these are the values Add itself gives a bar: no
        // length, at a height of 0.1.
        QCOMPARE(bar.start, 0.0);
        QCOMPARE(bar.end, 0.0);
        QCOMPARE(bar.verticalPosition, 0.1);
    }
};

// As the Q_OBJECT class is defined in this source file, its moc output has to be included after
// it, on the next line.
VESPOLAR_GRAPHVIEW_TEST_MAIN(IntervalBarDialogTest)
#include "tst_intervalbardialog.moc"
