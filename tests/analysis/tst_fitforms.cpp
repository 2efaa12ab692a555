// The fit forms as built (names, captions, texts, tool tips), the exponential options as
// loaded and stored, the general options with the equation library they edit, the guess
// dialog's rows, and pictures of the forms.

#include "FormProbes.h"
#include "MeasurementFixture.h"

#include "analysis/FitDialogs.h"
#include "analysis/GeneralFitDialogs.h"
#include "analysis/GeneralFitter.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The library lists are matched by position, so entry i here belongs to equation i below. Tests
// count on these places: 1 is dose-inhibition, 2 the line through zero, 3 the parabola, and the
// first entry added by a test gets index 5. Reordering breaks them.
const QStringList kBuiltInNames{"Hill Equation: Dose-Response", "Hill Equation: Dose-Inhibition",
                                "Linear Fit Through Zero", "Parabola Through Zero: Variance-Mean",
                                "Lorentzian Function: Noise Power"};
// The second equation ends in a blank on purpose. libraryOffered() checks that this blank is still
// there after the equation has gone through the dialog into the preferences.
const QStringList kBuiltInEquations{"Amplitude * ( 1 - 1/( 1 + (x/Kd)^N ) )", "Amplitude * ( 1 / ( 1 + (x/Kd)^N ) ) ",
                                    "slope * x", "slope * x - b * x * x", "Amplitude / ( x^2 + f0^2 )"};

// The library as a store without one starts it, shortened to names and equations.
void useBuiltInLibrary()
{
    // All three lists are replaced together and must stay equally long, since one index reads from
    // each of them. The current equation name is not set here; a test that needs a particular
    // entry current sets it itself.
    GraphPreferences& prefs = graphPreferences();
    prefs.generalFitEquationNameList = kBuiltInNames;
    prefs.generalFitEquationList = kBuiltInEquations;
    prefs.generalFitEquationDescriptionList = {"Dose-response", "Dose-inhibition", "Straight line", "Parabola",
                                               "Lorentzian"};
}

// Copies the texts out in list order, so a test can still compare them after the dialog that owns
// the combo box has closed.
QStringList itemsOf(QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// isVisibleTo() asks whether the frame would show whenever the dialog does, so the answer depends
// on the frame's own hidden state and not on whether the dialog is on screen at that moment.
bool frameShown(QWidget* dialog) { return child<QFrame>(dialog, "descriptionFrame")->isVisibleTo(dialog); }

// Answers the entry editor opened from the general options with these texts (null: Cancel).
void answerEditor(ModalAnswerer& answerer, const QStringList& typed, QString* prefilled = nullptr)
{
    // The handler runs later, when the editor opens, and this function has returned by then. It
    // therefore holds copies of the texts and of the pointer; the string behind prefilled must
    // outlive the editor.
    answerer.clickButton(typed.isEmpty() ? QStringLiteral("Cancel") : QStringLiteral("OK"), [=](QWidget* editor) {
        // A failing QCOMPARE in a handler leaves only the handler, not the test function, but the
        // failure is still recorded against the running test.
        QCOMPARE(editor->objectName(), QStringLiteral("NewEquationDialog"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("New Equation"));
        auto* name = child<QLineEdit>(editor, "newName");
        auto* equation = child<QLineEdit>(editor, "newEquation");
        auto* description = child<QTextEdit>(editor, "newDescription");
        // Read before the fields are overwritten below, so this is what the editor itself offered,
        // joined as name|equation|description.
        if (prefilled)
            *prefilled = name->text() + QLatin1Char('|') + equation->text() + QLatin1Char('|')
                         + description->toPlainText();
        // With nothing to type the fields stay as they were and the editor is cancelled. Any other
        // list must hold three texts, because positions 0 to 2 are read without a check.
        if (typed.isEmpty())
            return;
        name->setText(typed.at(0));
        equation->setText(typed.at(1));
        description->setPlainText(typed.at(2));
    });
}

// Evenly spaced X with a step of 1, which leaves the Chebyshev choice open. The eight points match
// the eight values of kY, and a test that brings its own X supplies eight as well.
const QList<double> kX{0, 1, 2, 3, 4, 5, 6, 7};
const QList<double> kY{0, 1.1, 1.9, 3.2, 3.9, 5.1, 6, 7.1};

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The tests share the global preferences. Most follow one pattern: set the
// preferences, build a graph, queue the answers, then call the function that poses the dialog.
// That call returns only once the dialog is closed, so an answer has to be queued before it, and
// its handler can fill the test's local variables by reference.
class FitFormsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Runs before every test and every data row. Without it, the values one test stores in the
    // shared preferences would be the starting values of the next.
    void init() { graphPreferences() = GraphPreferences(); }
    void cleanup()
    {
        // Runs after every test and row, so a posing that left the flag set is reported with the
        // test that caused it. The application object may be absent, in which case there is no
        // flag to look at.
        if (WindowManagerApplication* app = wmApp())
            QVERIFY(!app->dialogShowing);
    }

    void builtTexts_data()
    {
        // A row gives a label, a factory, the form's object name, its window title and then a flat
        // list that alternates between a child's object name and its expected text. The list must
        // keep an even length, or names and texts change places.
        addBuiltTextColumns();
        // A call through a function pointer cannot use default arguments, so each row spells out
        // all of its values.
        const auto row = &addBuiltTextRow;
        row("fitted function", [] { return new FittedFunctionDialog; }, "FittedFunctionDialog", "FittedFunctionDialog",
            {"FittedFunctionGroup", "Linear Fit", "dontSave", "Don't Save", "appendToGraph", "Append to Graph",
             "limitRange", "Limit Range", "OK", "OK", "cancel", "<none>"});
        // The number field is expected empty here, because the form as built holds no count; it
        // appears only with a radio button click or when options are loaded.
        row("exponential", [] { return new ExponentialOptionsDialog; }, "ExponentialOptionsDialog", "Exponential Fit",
            {"numberOfExponentialsGroup", "Number of exponentials", "oneExponential", "One", "twoExponentials", "Two",
             "threeExponentials", "Three", "moreExponentials", "More", "numberOfExponentials", "", "addedConstant",
             "Added constant", "fittingAlgorithmGroup", "Algorithm", "chebyshev", "Chebyshev (very fast)", "simplex",
             "Simplex (accurate)", "goodnessOfFitGroup", "Optimize", "SSE", "Sum of squared errors", "chiSquared",
             "Chi squared", "likelihoodEstimator", "Likelihood estimator", "includeInResults",
             "Include SSE in results", "bypass", "'Exp Fit' toolbar button\nbypasses this dialog", "cancel", "Cancel",
             "OK", "OK"});
        // The sample entry, equation and description belong to the built form.
        // languageChangeKeepsWhatIsShown() relies on them differing from the texts it puts in, so
        // that a reset to the built texts would be noticed.
        row("general", [] { return new GeneralOptionsDialog; }, "GeneralOptionsDialog", "General Curve Fit",
            {"buttonGroup11", "Equation", "equationList", "Linear fit through zero", "newEquation", "New",
             "editEquation", "Edit", "deleteEquation", "Delete", "functionLabel", "f(x) =", "equation", "slope * x",
             "description", "A straight line passing through zero.",
             "goodnessOfFitGroup", "Minimize", "SSE", "Sum of squared errors", "chiSquared",
             "Chi squared (requires error bars)", "convergenceGroup", "Convergence", "bestFit", "Best fit",
             "fasterFit", "Faster fit", "cancel", "Cancel", "OK", "OK"});
        row("new equation", [] { return new NewEquationDialog; }, "NewEquationDialog", "New Equation",
            {"nameLabel", "Name :", "equationLabel", "Equation :", "descriptionLabel", "Description :", "adviceLabel",
             "The equation must be a function of \"x\".", "cancel", "Cancel", "OK", "OK"});
        row("guess", [] { return new GuessDialog; }, "GuessDialog", "Guess Parameters",
            {"textLabel1", "Adjust parameters until\na blue trace appears", "OK", "OK", "cancel", "<none>"});
    }

    void builtTexts() { compareBuiltTexts(); }

    void toolTips_data()
    {
        addToolTipColumns();
        // The variables are declared as Factory because QtTest wants the exact type of the column.
        // A lambda streamed in directly would have a type of its own and not match.
        const Factory exponential = [] { return new ExponentialOptionsDialog; };
        const Factory general = [] { return new GeneralOptionsDialog; };
        QTest::newRow("chebyshev") << exponential << "chebyshev"
                                   << "Sophisticated algorithm based on Chebyshev polynomials";
        QTest::newRow("likelihood") << exponential << "likelihoodEstimator"
                                    << "Maximize sum( abs( data ) * log( expFit ) )";
        QTest::newRow("bypass") << exponential << "bypass"
                                << "To simplify routine analysis, clicking the 'Fit Exponential' button in the "
                                   "analysis toolbar will bypass this dialog";
        QTest::newRow("chi squared") << general << "chiSquared"
                                     << "Calculate the error of the fit at each data point divided by its error bar - "
                                        "square and sum over all points";
        QTest::newRow("faster fit") << general << "fasterFit"
                                    << "Optimization algorithm runs until progressive improvements in the fit are "
                                       "less than 1%";
    }

    void toolTips() { compareToolTip(); }

    // A change of language retranslates the built texts but keeps what the posing code showed.
    void languageChangeKeepsWhatIsShown()
    {
        GeneralOptionsDialog general;
        auto* list = child<QComboBox>(&general, "equationList");
        // The built entry is replaced by two others, so a retranslation that filled the list again
        // would show up as a changed item list.
        list->clear();
        list->addItems({"Step", "Decay"});
        child<QLabel>(&general, "equation")->setText(QStringLiteral("a * x"));
        child<QLabel>(&general, "description")->setText(QStringLiteral("mine"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once and does not take ownership, so the result can be checked
        // on the next line and the same event on the stack can be sent to the second dialog.
        QCoreApplication::sendEvent(&general, &change);
        QCOMPARE(itemsOf(list), (QStringList{"Step", "Decay"}));
        QCOMPARE(textOf(&general, QStringLiteral("equation")), QStringLiteral("a * x"));
        QCOMPARE(textOf(&general, QStringLiteral("description")), QStringLiteral("mine"));
        QCOMPARE(general.windowTitle(), QStringLiteral("General Curve Fit"));

        ExponentialOptionsDialog exponential;
        // The click changes the include box from its built text, "Include SSE in results". The
        // language change must then keep the wording that fits the checked criterion and not bring
        // the built one back.
        child<QRadioButton>(&exponential, "chiSquared")->click();
        QCoreApplication::sendEvent(&exponential, &change);
        QCOMPARE(textOf(&exponential, QStringLiteral("includeInResults")), QStringLiteral("Include Chi Sq. in results"));
    }

    // The form's own steps: the number field follows the radio buttons, the criterion group
    // follows the algorithm, and the include box follows the criterion.
    void exponentialSlots()
    {
        ExponentialOptionsDialog dialog;
        dialog.show();
        // Goes on only when the window is really on screen, since the steps below are about a form
        // in use, with focus and visible parts.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* number = child<QLineEdit>(&dialog, "numberOfExponentials");
        child<QRadioButton>(&dialog, "moreExponentials")->click();
        // "More" starts at 4, the first count that has no radio button of its own, and opens the
        // field for typing.
        QCOMPARE(number->text(), QStringLiteral("4"));
        QVERIFY(number->isEnabled());
        // For a window, focusWidget() names the child that has the focus or would get it on
        // activation, so the check holds even if the test window is not the active one.
        QCOMPARE(dialog.focusWidget(), number);
        child<QRadioButton>(&dialog, "threeExponentials")->click();
        QCOMPARE(number->text(), QStringLiteral("3"));
        // A fixed choice writes its count into the field and locks it, so the field and the radio
        // buttons cannot disagree.
        QVERIFY(!number->isEnabled());

        auto* group = child<QGroupBox>(&dialog, "goodnessOfFitGroup");
        auto* include = child<QCheckBox>(&dialog, "includeInResults");
        child<QRadioButton>(&dialog, "simplex")->click();
        // Chi squared is picked before the switch to Chebyshev so that the check after the switch
        // back can show the choice survived while the group was hidden.
        child<QRadioButton>(&dialog, "chiSquared")->click();
        QCOMPARE(include->text(), QStringLiteral("Include Chi Sq. in results"));
        child<QRadioButton>(&dialog, "chebyshev")->click();
        // The group has to be both hidden and disabled under Chebyshev, and both states are undone
        // when simplex returns.
        QVERIFY(group->isHidden());
        QVERIFY(!group->isEnabled());
        child<QRadioButton>(&dialog, "simplex")->click();
        QVERIFY(!group->isHidden());
        QVERIFY(group->isEnabled());
        QVERIFY(child<QRadioButton>(&dialog, "chiSquared")->isChecked());
        child<QRadioButton>(&dialog, "likelihoodEstimator")->click();
        QCOMPARE(include->text(), QStringLiteral("Include LE in results"));
        child<QRadioButton>(&dialog, "SSE")->click();
        QCOMPARE(include->text(), QStringLiteral("Include SSE in results"));
    }

    // What a posing shows for the view's options, and what OK stores.
    void exponentialLoading_data()
    {
        // The rows also show the stored numbers: 1 is Chebyshev, and 2, 3 and 4 are the simplex
        // with squared errors, chi squared and likelihood.
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("criterion"); // empty: the group is hidden
        QTest::addColumn<QString>("include");
        QTest::addColumn<int>("stored");
        QTest::newRow("Chebyshev") << 1 << QString() << "Include SSE in results" << 1;
        QTest::newRow("chi squared") << 3 << "chiSquared" << "Include Chi Sq. in results" << 3;
        QTest::newRow("likelihood") << 4 << "likelihoodEstimator" << "Include LE in results" << 4;
        // A number outside the known ones is loaded as squared errors, and OK then writes 2 over
        // it: 7 goes in and 2 comes out, in the view and in the preferences.
        QTest::newRow("unknown method 7") << 7 << "SSE" << "Include SSE in results" << 2;
    }

    void exponentialLoading()
    {
        QFETCH(int, method);
        QFETCH(QString, criterion);
        QFETCH(QString, include);
        QFETCH(int, stored);
        MeasuredGraph graph(kX, {{kY}});
        // Brings the document's knowledge of its X up to date. kX is regular, so the Chebyshev row
        // is not turned into the simplex as in chebyshevNeedsRegularX().
        graph.document->updateXSummary();
        // Only the preferences are set, not the view, so the rows test what a graph without
        // options of its own takes from the defaults.
        graphPreferences().exponentialFitMethod = method;
        bool groupShown = false;
        QString checked;
        QString label;
        ModalAnswerer options;
        // The handler reads the form as loaded, before OK is clicked, and keeps the results in
        // locals because the assertions run after the dialog has closed.
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            auto* group = child<QGroupBox>(dialog, "goodnessOfFitGroup");
            groupShown = group->isVisibleTo(dialog) && group->isEnabled();
            for (const char* name : {"SSE", "chiSquared", "likelihoodEstimator"})
                if (child<QRadioButton>(dialog, name)->isChecked())
                    checked = QString::fromLatin1(name);
            label = textOf(dialog, QStringLiteral("includeInResults"));
        });
        QVERIFY(graph.view->getExponentialFitOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(groupShown, !criterion.isEmpty());
        // With the group hidden, the radio button checked inside it has no meaning for the user,
        // so it is left out of the comparison.
        if (!criterion.isEmpty())
            QCOMPARE(checked, criterion);
        QCOMPARE(label, include);
        // OK has to write both places: the view keeps the choice for this graph, the preferences
        // offer it as the default elsewhere.
        QCOMPARE(graph.view->exponentialFitMethod, stored);
        QCOMPARE(graphPreferences().exponentialFitMethod, stored);
    }

    // "More" with 5 typed is stored, and shown again the next time.
    void moreExponentialsRoundTrip()
    {
        MeasuredGraph graph(kX, {{kY}});
        ModalAnswerer options;
        // Two answers are queued, and they are used in order: this one for the first posing, the
        // Cancel below for the second.
        options.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            child<QRadioButton>(dialog, "moreExponentials")->click();
            auto* number = child<QLineEdit>(dialog, "numberOfExponentials");
            QCOMPARE(number->text(), QStringLiteral("4"));
            QCOMPARE(dialog->focusWidget(), number);
            // Replaces the 4 that "More" filled in. A 5 can come back at the second posing only if
            // the typed text was stored, not the number the button supplies.
            number->setText(QStringLiteral("5"));
        });
        bool more = false;
        bool enabled = false;
        QString shown;
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            more = child<QRadioButton>(dialog, "moreExponentials")->isChecked();
            auto* number = child<QLineEdit>(dialog, "numberOfExponentials");
            enabled = number->isEnabled();
            shown = number->text();
        });
        QVERIFY(graph.view->getExponentialFitOptions());
        QCOMPARE(graph.view->numberOfExponentials, 5);
        QCOMPARE(graphPreferences().numberOfExponentials, 5);
        // The function returns false on Cancel. The second handler has read the form by then,
        // which makes the checks on more, enabled and shown valid.
        QVERIFY(!graph.view->getExponentialFitOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY(more);
        QVERIFY(enabled);
        QCOMPARE(shown, QStringLiteral("5"));
    }

    // The Chebyshev fit counts in samples: on X that is not regular a stored Chebyshev becomes
    // the simplex with squared errors, whether it comes from the defaults or from the graph's
    // own copy (its X may have changed since it was chosen).
    void chebyshevNeedsRegularX_data()
    {
        QTest::addColumn<bool>("ownCopy");
        QTest::newRow("from the defaults") << false;
        QTest::newRow("the graph's own copy") << true;
    }

    void chebyshevNeedsRegularX()
    {
        QFETCH(bool, ownCopy);
        // The steps between these X values differ (1, 2, 0.5, 4.5 and so on), so no single sample
        // interval describes them.
        MeasuredGraph graph({0, 1, 3, 3.5, 8, 9, 12, 13}, {{kY}});
        graph.document->updateXSummary();
        QVERIFY(!graph.document->xColumnsRegular);
        GraphView& view = *graph.view;
        graphPreferences().exponentialFitMethod = 1;
        if (ownCopy) {
            // In this row the view holds options of its own as well, with Chebyshev among them.
            // The same replacement is expected, so options already chosen for a graph are checked
            // again at each posing.
            view.numberOfExponentials = 1;
            view.exponentialFitMethod = 1;
        }
        // Both flags start at the value that fails the test, so a handler that never ran cannot
        // pass for a good result.
        bool simplex = false;
        bool chebyshevEnabled = true;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            simplex = child<QRadioButton>(dialog, "simplex")->isChecked();
            chebyshevEnabled = child<QRadioButton>(dialog, "chebyshev")->isEnabled();
        });
        QVERIFY(!view.getExponentialFitOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QVERIFY(simplex);
        QVERIFY(!chebyshevEnabled);
        // The dialog was cancelled and the view still holds 2. The replacement therefore happens
        // while the options are loaded, not when OK stores them.
        QCOMPARE(view.exponentialFitMethod, 2);
    }

    // Cancel stores no choice of the dialog, but the graph's own copy still becomes the default.
    void exponentialCancel()
    {
        MeasuredGraph graph(kX, {{kY}});
        GraphView& view = *graph.view;
        // These values are set on the view alone. Finding 2 and 3 in the preferences afterwards
        // shows that they were copied from the graph, despite the Cancel.
        view.numberOfExponentials = 2;
        view.exponentialFitMethod = 3;
        view.addedConstant = true;
        view.includeExponentialGoodnessOfFit = true;
        ModalAnswerer options;
        // Each control changed here has an assertion below that would fail if Cancel stored it;
        // one exponential instead of 2, for example, or method 1 instead of 3.
        options.clickButton(QStringLiteral("Cancel"), [](QWidget* dialog) {
            child<QRadioButton>(dialog, "oneExponential")->click();
            child<QRadioButton>(dialog, "chebyshev")->click();
            child<QCheckBox>(dialog, "addedConstant")->setChecked(false);
            child<QCheckBox>(dialog, "bypass")->setChecked(true);
        });
        QVERIFY(!view.getExponentialFitOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        const GraphPreferences& prefs = graphPreferences();
        QCOMPARE(view.numberOfExponentials, 2);
        QCOMPARE(view.exponentialFitMethod, 3);
        QCOMPARE(prefs.numberOfExponentials, 2);
        QCOMPARE(prefs.exponentialFitMethod, 3);
        QVERIFY(prefs.addedConstant);
        QVERIFY(prefs.includeExponentialGoodnessOfFit);
        // The bypass was checked in the form but is not among the values set on the view, so the
        // preference must still be as init() left it.
        QVERIFY(!prefs.bypassExponentialDialog);
    }

    // The bypass skips the dialog from the toolbar only.
    void exponentialBypass_data()
    {
        QTest::addColumn<bool>("fromToolbar");
        QTest::newRow("toolbar") << true;
        QTest::newRow("menu") << false;
    }

    void exponentialBypass()
    {
        QFETCH(bool, fromToolbar);
        MeasuredGraph graph(kX, {{kY}});
        graphPreferences().bypassExponentialDialog = true;
        graph.host->setFromToolbar(fromToolbar);
        // No dialog should come in the toolbar row, so its answerer gets the smaller value, which
        // also lies below the 500 waited for further down.
        ModalAnswerer options(fromToolbar ? 300 : 5000);
        options.clickButton(QStringLiteral("OK"));
        QVERIFY(graph.view->getExponentialFitOptions());
        // The wait gives a dialog that opens late the chance to be answered and counted. Without
        // it, the count of 0 could be read too early and prove nothing.
        if (fromToolbar)
            options.waitUntilDone(500);
        // The count is compared and not allAnswered(), because in the toolbar row the queued
        // answer is meant to be left over.
        QCOMPARE(options.answeredCount(), fromToolbar ? 0 : 1);
        QVERIFY(graphPreferences().bypassExponentialDialog);
    }

    // A store without a library: the built-in entries in order, the line through zero current.
    void libraryOffered()
    {
        useBuiltInLibrary();
        MeasuredGraph graph(kX, {{kY}});
        QStringList items;
        QString current;
        QString shown;
        ModalAnswerer options;
        // The first posing is accepted untouched and shows the starting entry; the second one,
        // answered below, picks another.
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            auto* list = child<QComboBox>(dialog, "equationList");
            items = itemsOf(list);
            current = list->currentText();
            shown = textOf(dialog, QStringLiteral("equation"));
        });
        // The dose-inhibition entry keeps its trailing blank.
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            auto* list = child<QComboBox>(dialog, "equationList");
            list->setCurrentIndex(1);
            // Setting the index from code does not send the combo box's activated() signal, which
            // a user's pick does, so the slot is called by name to complete the choice.
            QMetaObject::invokeMethod(dialog, "equationChanged", Q_ARG(int, 1));
        });
        QVERIFY(graph.view->getGeneralFitEquation());
        QCOMPARE(items, kBuiltInNames);
        // The test names no entry, yet index 2 comes up and not the first one.
        QCOMPARE(current, QStringLiteral("Linear Fit Through Zero"));
        QCOMPARE(shown, QStringLiteral("slope * x"));
        QVERIFY(graph.view->getGeneralFitEquation());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        // The stored equation is entry 1 with its final blank. A trimmed copy would fail here.
        QCOMPARE(graphPreferences().generalFitEquation, QStringLiteral("Amplitude * ( 1 / ( 1 + (x/Kd)^N ) ) "));
        QCOMPARE(graphPreferences().generalFitEquationName, QStringLiteral("Hill Equation: Dose-Inhibition"));
    }

    // A name matching no entry selects the first; no library offers nothing and stores empty texts.
    void unmatchedNameAndEmptyLibrary()
    {
        useBuiltInLibrary();
        graphPreferences().generalFitEquationName = QStringLiteral("Gone");
        MeasuredGraph graph(kX, {{kY}});
        QString first;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"),
                            [&](QWidget* dialog) { first = textOf(dialog, QStringLiteral("equation")); });
        QVERIFY(graph.view->getGeneralFitEquation());
        QCOMPARE(first, kBuiltInEquations.first());
        // OK replaces the unmatched "Gone" by the name of the entry that was really shown, so the
        // stale name does not last.
        QCOMPARE(graphPreferences().generalFitEquationName, kBuiltInNames.first());

        // This is a reference to the shared preferences, so the checks after the second OK read
        // the values that OK has just stored.
        GraphPreferences& prefs = graphPreferences();
        prefs.generalFitEquationNameList.clear();
        prefs.generalFitEquationList.clear();
        prefs.generalFitEquationDescriptionList.clear();
        QString empty = QStringLiteral("?");
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // Four facts are joined in one string: the number of entries, the equation, the
            // description and whether the frame shows. The result "0" means no entries, two empty
            // labels and a hidden frame.
            empty = QString::number(child<QComboBox>(dialog, "equationList")->count())
                    + textOf(dialog, QStringLiteral("equation")) + textOf(dialog, QStringLiteral("description"))
                    + (frameShown(dialog) ? QStringLiteral("frame") : QString());
        });
        QVERIFY(graph.view->getGeneralFitEquation());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(empty, QStringLiteral("0"));
        QVERIFY(prefs.generalFitEquationName.isEmpty());
        QVERIFY(prefs.generalFitEquation.isEmpty());
    }

    // The convergence choice is stored only when changed: an untouched 0.05 stays.
    void convergence_data()
    {
        // Best fit stands for 0 and faster fit for a value above it. Switching from best to faster
        // stores 1.0, while clicking faster when 0.05 is already loaded keeps 0.05, because the
        // choice has not changed.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("click"); // empty: none
        QTest::addColumn<bool>("fasterShown");
        QTest::addColumn<double>("after");
        QTest::newRow("default untouched") << 0.05 << QString() << true << 0.05;
        QTest::newRow("best chosen") << 0.05 << "bestFit" << true << 0.0;
        QTest::newRow("faster chosen") << 0.0 << "fasterFit" << false << 1.0;
        QTest::newRow("best untouched") << 0.0 << QString() << false << 0.0;
        QTest::newRow("faster clicked again") << 0.05 << "fasterFit" << true << 0.05;
    }

    void convergence()
    {
        QFETCH(double, stored);
        QFETCH(QString, click);
        QFETCH(bool, fasterShown);
        QFETCH(double, after);
        useBuiltInLibrary();
        graphPreferences().generalFitPrecision = stored;
        MeasuredGraph graph(kX, {{kY}});
        bool faster = false;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // Read before the click below, which would change the state that loading produced.
            faster = child<QRadioButton>(dialog, "fasterFit")->isChecked();
            if (!click.isEmpty())
                dialog->findChild<QRadioButton*>(click)->click();
        });
        QVERIFY(graph.view->getGeneralFitEquation());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(faster, fasterShown);
        QCOMPARE(graphPreferences().generalFitPrecision, after);
    }

    // New, Edit and Delete change the three lists together, survive Cancel, and keep
    // duplicate names; an equation with "<" and "&" is shown and stored as typed.
    void libraryEditing()
    {
        useBuiltInLibrary();
        MeasuredGraph graph(kX, {{kY}});
        GraphPreferences& prefs = graphPreferences();
        QString prefilled;
        bool frameAfterNew = true;
        QStringList itemsAfterEdits;
        QString shownAfterEdit;
        // The editor is answered from within the options dialog, by an answerer of its own.
        ModalAnswerer answers;
        ModalAnswerer editors;
        answers.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            // The empty description matters: with nothing to describe, the frame must be hidden
            // once this entry is current, which frameAfterNew records.
            answerEditor(editors, {"Step", "a < x ? a : b * x", ""}, &prefilled);
            child<QToolButton>(dialog, "newEquation")->click();
            frameAfterNew = frameShown(dialog);
            // A second "Step" gives the list seven entries, with the two new ones at 5 and 6.
            // Equal names must not merge or replace each other.
            answerEditor(editors, {"Step", "a & x", "second"});
            child<QToolButton>(dialog, "newEquation")->click();
            // The first new entry renamed to a built-in's name.
            child<QComboBox>(dialog, "equationList")->setCurrentIndex(5);
            QMetaObject::invokeMethod(dialog, "equationChanged", Q_ARG(int, 5));
            // Entry 5 now has the same name as entry 2 but another equation, so from here on only
            // the index tells them apart.
            answerEditor(editors, {"Linear Fit Through Zero", "a < x ? a : b * x", "renamed"});
            child<QToolButton>(dialog, "editEquation")->click();
            shownAfterEdit = textOf(dialog, QStringLiteral("equation"));
            // Taken before the cancelled edit below. The later comparison with the stored names
            // therefore also shows that the cancelled editor left them alone.
            itemsAfterEdits = itemsOf(child<QComboBox>(dialog, "equationList"));
            // Cancel in the editor changes nothing.
            answerEditor(editors, {});
            child<QToolButton>(dialog, "editEquation")->click();
        });
        QVERIFY(!graph.view->getGeneralFitEquation());
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QVERIFY2(editors.allAnswered(), qPrintable(editors.failure()));
        // Two openings by New and two by Edit, the cancelled one included.
        QCOMPARE(editors.answeredCount(), 4);
        // New offers a fixed example and not the current entry: the name and description differ
        // from those of the line through zero in the library used here.
        QCOMPARE(prefilled, QStringLiteral("Line Through Zero|slope * x|Use instead of standard linear regression "
                                           "when theory predicts that data will have zero amplitude at x = 0"));
        QVERIFY(!frameAfterNew);
        QCOMPARE(shownAfterEdit, QStringLiteral("a < x ? a : b * x"));
        QCOMPARE(itemsAfterEdits, (kBuiltInNames + QStringList{"Linear Fit Through Zero", "Step"}));
        QCOMPARE(prefs.generalFitEquationNameList, itemsAfterEdits);
        QCOMPARE(prefs.generalFitEquationList, (kBuiltInEquations + QStringList{"a < x ? a : b * x", "a & x"}));
        QCOMPARE(prefs.generalFitEquationDescriptionList.mid(5), (QStringList{"renamed", "second"}));
        QCOMPARE(prefs.generalFitEquationName, QStringLiteral("Linear Fit Through Zero"));

        // The changes are there at the next opening, and OK takes the equation as typed.
        ModalAnswerer again;
        again.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            auto* list = child<QComboBox>(dialog, "equationList");
            QCOMPARE(list->count(), 7);
            // Chosen by index because entries 2 and 5 share a name.
            list->setCurrentIndex(5);
            QMetaObject::invokeMethod(dialog, "equationChanged", Q_ARG(int, 5));
        });
        QVERIFY(graph.view->getGeneralFitEquation());
        QVERIFY2(again.allAnswered(), qPrintable(again.failure()));
        // Entry 2 would have given "slope * x". This result shows that OK takes the equation of
        // the selected row and does not look it up by the shared name.
        QCOMPARE(prefs.generalFitEquation, QStringLiteral("a < x ? a : b * x"));
    }

    // Deleting every entry empties the list, the labels and the three lists, and hides the frame.
    void deletingEverything()
    {
        useBuiltInLibrary();
        MeasuredGraph graph(kX, {{kY}});
        QStringList afterFirst;
        QString shownAfterFirst;
        QString left = QStringLiteral("?");
        ModalAnswerer options;
        options.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            auto* remove = child<QToolButton>(dialog, "deleteEquation");
            remove->click();
            afterFirst = itemsOf(child<QComboBox>(dialog, "equationList"));
            shownAfterFirst = textOf(dialog, QStringLiteral("equation"));
            // Four entries are left after the first deletion, so the fifth click meets an empty
            // list and must do nothing.
            for (int i = 0; i < 5; ++i)
                remove->click();
            // Edit on an empty list must not open the editor. No answer is queued for one.
            child<QToolButton>(dialog, "editEquation")->click();
            left = QString::number(child<QComboBox>(dialog, "equationList")->count())
                   + textOf(dialog, QStringLiteral("equation")) + textOf(dialog, QStringLiteral("description"))
                   + (frameShown(dialog) ? QStringLiteral("frame") : QString());
        });
        QVERIFY(!graph.view->getGeneralFitEquation());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        // Linear Fit Through Zero was current; the next entry follows it.
        QCOMPARE(afterFirst, (QStringList{kBuiltInNames.at(0), kBuiltInNames.at(1), kBuiltInNames.at(3),
                                          kBuiltInNames.at(4)}));
        // Removing entry 2 makes the old entry 3 current, so the label changes to the parabola's
        // "slope * x - b * x * x".
        QCOMPARE(shownAfterFirst, kBuiltInEquations.at(3));
        QCOMPARE(left, QStringLiteral("0"));
        const GraphPreferences& prefs = graphPreferences();
        // The posing ended with Cancel, so the deletions were written when they were made and did
        // not wait for OK.
        QVERIFY(prefs.generalFitEquationNameList.isEmpty());
        QVERIFY(prefs.generalFitEquationList.isEmpty());
        QVERIFY(prefs.generalFitEquationDescriptionList.isEmpty());
    }

    // The entry editor opens 40 pixels right of and below the general-fit position, or of the view.
    void editorPlacement_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("stored") << QPoint(200, 150);
        QTest::newRow("never placed") << QPoint(0, 0);
    }

    void editorPlacement()
    {
        QFETCH(QPoint, stored);
        useBuiltInLibrary();
        graphPreferences().generalFitDialogLocationX = stored.x();
        graphPreferences().generalFitDialogLocationY = stored.y();
        MeasuredGraph graph(kX, {{kY}});
        // A stored (0, 0) counts as never placed, and the view's top left corner on the screen is
        // used in its place. For the stored row, (200, 150) gives an editor at (240, 190).
        const QPoint origin = stored.isNull() ? graph.view->mapToGlobal(QPoint(0, 0)) : stored;
        QPoint opened;
        ModalAnswerer answers;
        ModalAnswerer editor;
        answers.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            // Queued before the click, which returns only after the editor has closed. The
            // position is read while the editor is still open.
            editor.clickButton(QStringLiteral("Cancel"), [&](QWidget* shown) { opened = shown->pos(); });
            child<QToolButton>(dialog, "newEquation")->click();
        });
        graph.view->getGeneralFitEquation();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QVERIFY2(editor.allAnswered(), qPrintable(editor.failure()));
        QCOMPARE(opened, origin + QPoint(40, 40));
    }

    // Rows found by name at 5 digits, stored as shown; a second initialisation replaces the
    // rows; every edit stores all values and asks for a redraw; the header escapes the equation.
    void guessRows()
    {
        GraphPreferences& prefs = graphPreferences();
        // The first value has more digits than a row shows: 1.23456789 becomes the text 1.2346,
        // and that rounded number is what goes back into the preferences.
        prefs.generalFitParameters = {1.23456789, 2.0};
        prefs.generalFitEquation = QStringLiteral("a < x ? a : b");
        GuessDialog dialog;
        // The spy has to exist before the rows are built, as the first initialisation already
        // sends the signal, once for all rows and not once per row.
        QSignalSpy redraws(&dialog, &GuessDialog::updateGeneralFit);
        QStringList names{"a", "b"};
        dialog.initializeDialog(names);
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(prefs.generalFitParameters, (QList<double>{1.2346, 2.0}));
        names = QStringList{"a", "b", "c"};
        // The third name needs a value of its own, so the parameter list grows to three before the
        // rows are built again.
        prefs.generalFitParameters.append(1.0);
        dialog.initializeDialog(names);
        // Two old rows left beside three new ones would make five. findChildren() also reports
        // widgets that are only scheduled for deletion, so the old rows must really be gone from
        // the dialog by now.
        QCOMPARE(dialog.findChildren<QLineEdit*>().size(), 3);
        QCOMPARE(dialog.findChildren<QLineEdit*>(QStringLiteral("variableValue_0")).size(), 1);
        QCOMPARE(dialog.findChildren<QLabel*>(QStringLiteral("variableLabel_2")).size(), 1);
        QCOMPARE(textOf(&dialog, QStringLiteral("variableLabel_2")), QStringLiteral("c"));
        QCOMPARE(textOf(&dialog, QStringLiteral("variableValue_0")), QStringLiteral("1.2346"));
        QCOMPARE(textOf(&dialog, QStringLiteral("equationToFitLabel")),
                 QStringLiteral("<font size=\"-1\" face=\"Arial\">f(x) = a &lt; x ? a : b</font>"));
        // Drops the signal of the second initialisation, so the count below belongs to the edit
        // alone.
        redraws.clear();
        // A text that is no number is stored as 0. The other two values are written again from
        // their rows and stay as they were.
        child<QLineEdit>(&dialog, "variableValue_1")->setText(QStringLiteral("abc"));
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(prefs.generalFitParameters, (QList<double>{1.2346, 0.0, 1.0}));
    }

    // The guess dialog opens at the general-fit position and leaves it as it was.
    void guessPlacement()
    {
        graphPreferences().generalFitDialogLocationX = 180;
        graphPreferences().generalFitDialogLocationY = 130;
        MeasuredGraph graph(kX, {{kY}});
        GeneralFitter fitter(graph.view);
        // The names and the count are set by hand, as no fit is run here, and have to agree.
        fitter.parameterNames = QStringList{"slope"};
        fitter.parameterCount = 1;
        QPoint opened;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            opened = dialog->pos();
            // The dialog is moved before it closes. If closing stored its position, the
            // preferences would hold (210, 160) and the checks below would fail.
            dialog->move(opened + QPoint(30, 30));
        });
        fitter.guessGeneralParameters();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(opened, QPoint(180, 130));
        QCOMPARE(graphPreferences().generalFitDialogLocationX, 180);
        QCOMPARE(graphPreferences().generalFitDialogLocationY, 130);
    }

    // Pictures for looking at: the fit forms over a graph (the guess dialog's is the general
    // fit's own).
    void screenshots()
    {
        useBuiltInLibrary();
        // Five empty descriptions keep this list as long as the other two; only the first, which
        // is made current below, gets a text to show in its frame.
        graphPreferences().generalFitEquationDescriptionList = QStringList(5, QString());
        graphPreferences().generalFitEquationDescriptionList[0] =
            QStringLiteral("Used to fit dose-response curves ('x' = agonist concentration). \n\n"
                           "Amplitude = maximum response amplitude\nKd = dissociation constant (similar to EC50)\n"
                           "N = Hill coefficient (index of cooperativity)");
        graphPreferences().generalFitEquationName = kBuiltInNames.first();
        MeasuredGraph graph(kX, {{kY}}, QStringLiteral("s"), QStringLiteral("pA"));
        graph.host->resize(820, 560);
        graph.view->tileGroups();
        graph.view->repaint();
        int saved = 0;
        // Makes a handler for one picture. The file name is captured by value, because the
        // parameter is gone when the handler runs, while the counter and the graph are the test's
        // own and outlive it. Where a dialog needs several steps, the handler is made and called
        // at once.
        const auto save = [&](const char* file) {
            return [&, file](QWidget* dialog) { saved += saveOver(graph.host, dialog, QString::fromLatin1(file)); };
        };
        ModalAnswerer dialogs;
        dialogs.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            child<QRadioButton>(dialog, "simplex")->click();
            save("analysis-exponential-simplex.png")(dialog);
            child<QRadioButton>(dialog, "chebyshev")->click();
            save("analysis-exponential-chebyshev.png")(dialog);
        });
        // The editor opens while the general options' handler is still running, so it gets a
        // separate answerer, as in libraryEditing().
        ModalAnswerer editor;
        dialogs.clickButton(QStringLiteral("Cancel"), [&](QWidget* dialog) {
            save("analysis-general-fit.png")(dialog);
            editor.clickButton(QStringLiteral("Cancel"), save("analysis-new-equation.png"));
            child<QToolButton>(dialog, "newEquation")->click();
        });
        // The order of these two calls must follow the order in which their answers were queued,
        // or each handler would look for children in the wrong form.
        graph.view->getExponentialFitOptions();
        graph.view->getGeneralFitEquation();

        dialogs.clickButton(QStringLiteral("OK"), save("analysis-fitted-function.png"));
        Fitter fitter(graph.view);
        bool append = false;
        bool limit = false;
        fitter.poseFittedFunctionDialog(QStringLiteral("General Fit"), append, limit);

        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure()));
        QVERIFY2(editor.allAnswered(), qPrintable(editor.failure()));
        // Two pictures of the exponential form and one each of the general options, the entry
        // editor and the fitted function form.
        QCOMPARE(saved, 5);
    }
};

// Supplies the program's entry point. The moc output is included after it because a Q_OBJECT class
// defined in a source file, not a header, needs its generated code in the same unit.
VESPOLAR_GRAPHVIEW_TEST_MAIN(FitFormsTest)
#include "tst_fitforms.moc"
