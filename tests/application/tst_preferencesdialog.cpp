// Edit > Preferences...: loading the form, storing it on OK, and the redraws and the program
// toolbar rebuild that the changes call for.

#include "GraphTestApplication.h"
#include "GraphWindowList.h"

#include "../support/ModalAnswerer.h"

#include "application/VespolarApplication.h"
#include "application/VespolarPreferencesDialog.h"
#include "framework/EditorDialogs.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphMacro.h"
#include "graph-commands/GraphMacroToolbar.h"
#include "graph-view/GraphView.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarMenus.h"

#include <QToolBar>
#include <QtTest>

namespace {

VespolarApplication* app()
{
    return vespolarApp();
}

// Stops the whole run with qFatal when the modal widget is of another type. QVERIFY could not be
// used here, because it leaves the function with a bare return and this one must return a pointer.
VespolarPreferencesDialog* form(QWidget* modal)
{
    auto* dialog = qobject_cast<VespolarPreferencesDialog*>(modal);
    if (!dialog)
        qFatal("the modal widget is not the preferences dialog");
    return dialog;
}

// Counts the paint events of the graph views.
class PaintCounter : public QObject
{
public:
    // Registers the counter as event filter on each window's graph view and enters a zero for it.
    // Create it after settle(), otherwise the first drawing of the new windows is counted as a
    // redraw.
    explicit PaintCounter(const QList<GraphWindow*>& windows)
    {
        for (GraphWindow* window : windows) {
            window->graphView->installEventFilter(this);
            counts.insert(window->graphView, 0);
        }
    }
    // Paint events by view. A view that was not painted keeps its zero entry.
    QHash<QObject*, int> counts;
    // Counts views, not events: two views painted three times and once give 2. The tests can so
    // expect an exact number, however many paint events one redraw takes.
    int viewsPainted() const
    {
        int painted = 0;
        for (int count : counts)
            painted += count > 0 ? 1 : 0;
        return painted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        // Returning false passes the event on, so the views still draw as usual while they are
        // watched.
        return false;
    }
};

// The top and bottom margins the window manager takes off the screen.
QPair<int, int> screenMargins()
{
    const QRect screen = gWindowManager->maxScreen();
    const QRect usable = gWindowManager->maxUsableScreen();
    // QRect::bottom() is top + height - 1 for both rectangles, so the off-by-one cancels out. A
    // usable area that starts 65 pixels below the top of the screen gives 65 as the first value.
    return {usable.top() - screen.top(), screen.bottom() - usable.bottom()};
}

// Lets the graph windows finish their first drawing.
void settle()
{
    // One round is not enough, since handling an event can post further updates. Five rounds with
    // a 20 ms wait take about 100 ms and let such follow-up paints arrive.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// The tests share one application object, so the settings one of them changes would reach the
// next. The expected values in okStoresAndCancelKeeps() rest on these numbers. The colours are not
// reset here; coloursAreStoredWhenChosen() puts back the one it changes.
void setDefaults()
{
    VespolarApplication* a = app();
    a->autoSI = true;
    a->autoSIThreshold = 1000;
    a->autoTime = true;
    a->fSuppressFileNames = false;
    a->fSuppressAnalysisType = false;
    a->fClassicFileDialogs = false;
    a->fToolbarsAtBottom = true;
    a->fNumberOfToolbars = 2;
    a->significantFigures = 6;
}

} // namespace

// Drives the dialog through the real application. A test queues its answer in a ModalAnswerer,
// opens the form, and checks the application's fields once the call has returned. init() and
// cleanup() run around each data row, not just around each test function.
class PreferencesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        setDefaults();
        // An invalid colour stands for a cancelled chooser, so a test that sets no runner of its
        // own changes no colour.
        EditorDialogs::setColorRunner([](const QColor&, QWidget*) { return QColor(); });
    }
    void cleanup()
    {
        // Drops the runner, which in coloursAreStoredWhenChosen() captures local variables by
        // reference that are gone by now.
        EditorDialogs::setColorRunner({});
        closeAllGraphWindows();
    }

    void editMenuItemOpensTheDialog()
    {
        // Read inside the callback, while the dialog is open. The check after trigger() then shows
        // that the flag is cleared again on closing.
        bool showing = false;
        QString caption;
        QString name;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            showing = app()->dialogShowing;
            caption = modal->windowTitle();
            name = modal->objectName();
        });
        // The graph Edit menu of the window, or of the main window in the all-in-one mode.
        GraphWindow* window = vespolarApp()->newGraphWindow();
        VespolarEditMenu* menu = window->editMenu ? window->editMenu : gVespolarMainWindow->graphEditMenu;
        QVERIFY(menu && menu->preferencesItem);
        QCOMPARE(menu->preferencesItem->text(), QStringLiteral("Preferences..."));
        menu->preferencesItem->trigger();
        // Comes before the checks on the captured values: without an answered dialog they would
        // still hold their initial contents, and the failure text would be lost.
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QVERIFY(showing);
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(caption, QStringLiteral("Vespolar Preferences"));
        QCOMPARE(name, QStringLiteral("vespolarPreferences"));
    }

    void loadingShowsEveryField_data()
    {
        QTest::addColumn<bool>("flags");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("toolbars");
        QTest::addColumn<int>("figures");
        QTest::addColumn<QString>("thresholdText");
        QTest::addColumn<QString>("toolbarItem");
        QTest::addColumn<QString>("figuresItem");
        QTest::newRow("all on") << true << 1000.0 << 4 << 16 << "1000" << "4" << "16";
        QTest::newRow("all off") << false << 1234.5 << 0 << 2 << "1234.5" << "0" << "2";
        // The list starts at 2 figures, so 20 has no item and the form falls back to the first
        // one, "2". The next row does the same from below with 1.
        QTest::newRow("figures beyond the list") << true << 200.0 << 1 << 20 << "200" << "1" << "2";
        QTest::newRow("figures below the list") << false << 5000.0 << 3 << 1 << "5000" << "3" << "2";
    }
    void loadingShowsEveryField()
    {
        QFETCH(bool, flags);
        QFETCH(double, threshold);
        QFETCH(int, toolbars);
        QFETCH(int, figures);
        VespolarApplication* a = app();
        a->autoSI = flags;
        // Neighbouring fields get opposite values, so a box that shows the field next to its own
        // fails the comparison. The rows use both values of flags, which puts each box through
        // checked and unchecked.
        a->autoTime = !flags;
        a->fSuppressFileNames = flags;
        a->fSuppressAnalysisType = !flags;
        a->fClassicFileDialogs = flags;
        a->fToolbarsAtBottom = !flags;
        a->autoSIThreshold = threshold;
        a->fNumberOfToolbars = toolbars;
        a->significantFigures = qint16(figures);
        QList<bool> boxes;
        QString thresholdText, toolbarItem, figuresItem;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) {
            VespolarPreferencesDialog* d = form(modal);
            // The order must match the expected list below, which repeats the alternating pattern
            // of the assignments above.
            boxes = {d->autoSI->isChecked(),           d->autoTime->isChecked(),
                     d->suppressFileNames->isChecked(), d->suppressAnalysisType->isChecked(),
                     d->classicFileDialogs->isChecked(), d->toolBarsAtBottom->isChecked()};
            thresholdText = d->autoSI_threshold->text();
            toolbarItem = d->numberOfToolbars->currentText();
            figuresItem = d->significantFigures->currentText();
        });
        a->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(boxes, QList<bool>({flags, !flags, flags, !flags, flags, !flags}));
        QTEST(thresholdText, "thresholdText");
        QTEST(toolbarItem, "toolbarItem");
        QTEST(figuresItem, "figuresItem");
        // The fallback to "2" is for display only: after Cancel the field still holds the value
        // the form could not show, such as 20.
        QCOMPARE(a->significantFigures, qint16(figures));
    }

    void okStoresAndCancelKeeps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << "OK";
        QTest::newRow("Cancel") << "Cancel";
    }
    void okStoresAndCancelKeeps()
    {
        QFETCH(QString, button);
        const bool ok = button == QLatin1String("OK");
        VespolarApplication* a = app();
        // Starts with no toolbars, and the callback selects index 0 again, so the count is 0 after
        // OK as well as after Cancel.
        a->fNumberOfToolbars = 0;
        ModalAnswerer answers;
        answers.clickButton(button, [](QWidget* modal) {
            VespolarPreferencesDialog* d = form(modal);
            for (QCheckBox* box : {d->autoSI, d->autoTime, d->suppressFileNames, d->suppressAnalysisType,
                                   d->classicFileDialogs, d->toolBarsAtBottom})
                box->setChecked(!box->isChecked());
            d->autoSI_threshold->setText(QStringLiteral("2500"));
            // Index 8 stands for 10 figures because the list starts at 2.
            d->significantFigures->setCurrentIndex(8);
            d->numberOfToolbars->setCurrentIndex(0);
        });
        a->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        // The callback flips each box, so a field that starts true ends as !ok and one that starts
        // false ends as ok. With OK, autoSI goes from true to false; with Cancel it stays true.
        QCOMPARE(a->autoSI, !ok);
        QCOMPARE(a->autoTime, !ok);
        QCOMPARE(a->fSuppressFileNames, ok);
        QCOMPARE(a->fSuppressAnalysisType, ok);
        QCOMPARE(a->fClassicFileDialogs, ok);
        QCOMPARE(a->fToolbarsAtBottom, !ok);
        QCOMPARE(a->autoSIThreshold, ok ? 2500.0 : 1000.0);
        QCOMPARE(a->significantFigures, qint16(ok ? 10 : 6));
        QCOMPARE(a->fNumberOfToolbars, 0);
    }

    void thresholdIsClamped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        // The accepted range is 200 to 5000. Text that gives no usable number ends at the lower
        // bound, not at the previous value.
        QTest::newRow("below the range") << "150" << 200.0;
        QTest::newRow("empty") << "" << 200.0;
        QTest::newRow("not a number") << "abc" << 200.0;
        QTest::newRow("above the range") << "6000" << 5000.0;
        QTest::newRow("inside") << "1500" << 1500.0;
        QTest::newRow("with a fraction") << "1234.5" << 1234.5;
        // Comparisons with NaN are false, so a clamp made of plain less-than tests could let it
        // through. This row pins the result to 200.
        QTest::newRow("nan") << "nan" << 200.0;
    }
    void thresholdIsClamped()
    {
        QFETCH(QString, text);
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            QLineEdit* field = form(modal)->autoSI_threshold;
            // Inside the lambda a failing QVERIFY returns from the lambda only: the failure is
            // recorded, the text is not set, and the test function itself runs on.
            QVERIFY(qobject_cast<const QIntValidator*>(field->validator()));
            // setText() does not consult the validator, which is how "abc" or "1234.5" gets into a
            // field that accepts only integers from the keyboard.
            field->setText(text);
        });
        app()->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QTEST(app()->autoSIThreshold, "stored");
    }

    // OK on an untouched form keeps a threshold with a fraction and redraws nothing.
    void untouchedThresholdIsKept()
    {
        app()->autoSIThreshold = 1234.5;
        const QList<GraphWindow*> windows{vespolarApp()->newGraphWindow(), vespolarApp()->newGraphWindow()};
        settle();
        PaintCounter painted(windows);
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"));
        app()->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        // Repaints are delivered through the event loop, so a count of zero means something only
        // after the loop has run.
        settle();
        QCOMPARE(app()->autoSIThreshold, 1234.5);
        QCOMPARE(painted.viewsPainted(), 0);
    }

    void coloursAreStoredWhenChosen_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("answer");
        // chosen tells whether the chooser returns a valid colour, everyGraph what
        // graphColorsChanged must be while the form is still open, and viewsRedrawn how many of
        // the two views are painted after it closes.
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("everyGraph");
        QTest::addColumn<int>("viewsRedrawn");
        // The paper, axis-line, title and notes colours redraw every graph on OK.
        QTest::newRow("paper, OK") << "paperColor" << "OK" << true << true << 2;
        // A chosen colour is stored at once, so Cancel does not take it back; it only leaves out
        // the redraw. Hence the flag is set here and yet no view is painted.
        QTest::newRow("paper, Cancel") << "paperColor" << "Cancel" << true << true << 0;
        QTest::newRow("axis lines") << "axisLineColor" << "OK" << true << true << 2;
        QTest::newRow("title") << "titleColor" << "OK" << true << true << 2;
        QTest::newRow("notes") << "notesColor" << "OK" << true << true << 2;
        // This colour and the four below are stored without raising the flag, so OK leaves the
        // open graphs as they are.
        QTest::newRow("trace") << "traceColor" << "OK" << true << false << 0;
        QTest::newRow("axis labels") << "axisLabelColor" << "OK" << true << false << 0;
        QTest::newRow("exponential fit") << "exponentialFitColor" << "OK" << true << false << 0;
        QTest::newRow("linear fit") << "linearFitColor" << "OK" << true << false << 0;
        QTest::newRow("general fit") << "generalFitColor" << "OK" << true << false << 0;
        QTest::newRow("chooser cancelled") << "paperColor" << "OK" << false << false << 0;
    }
    void coloursAreStoredWhenChosen()
    {
        QFETCH(QString, buttonName);
        QFETCH(bool, chosen);
        VespolarApplication* a = app();
        // Maps the object name of a button to the field it edits. The two names can differ, as
        // with paperColor and graphPaperColor.
        const QMap<QString, QColor*> fields{{"paperColor", &a->graphPaperColor},
                                           {"axisLineColor", &a->axisLineColor},
                                           {"titleColor", &a->titleColor},
                                           {"notesColor", &a->notesColor},
                                           {"traceColor", &a->defaultTraceColor},
                                           {"axisLabelColor", &a->axisLabelColor},
                                           {"exponentialFitColor", &a->exponentialFitColor},
                                           {"linearFitColor", &a->linearFitColor},
                                           {"generalFitColor", &a->generalFitColor}};
        QColor* field = fields.value(buttonName);
        // An unknown name in a data row gives a null pointer, caught here before it is
        // dereferenced.
        QVERIFY(field);
        const QColor before = *field;
        // A scope guard restores the colour even when a failing check leaves the function early.
        const auto restore = qScopeGuard([field, before] { *field = before; });
        const QColor wanted(1, 2, 3);
        QVERIFY(before != wanted);

        const QList<GraphWindow*> windows{vespolarApp()->newGraphWindow(), vespolarApp()->newGraphWindow()};
        settle();
        PaintCounter painted(windows);
        QWidget* chooserParent = nullptr;
        QColor chooserStart;
        EditorDialogs::setColorRunner([&](const QColor& initial, QWidget* parent) {
            chooserParent = parent;
            chooserStart = initial;
            return chosen ? wanted : QColor();
        });
        bool flagWhileOpen = false;
        QWidget* dialog = nullptr;
        ModalAnswerer answers;
        QFETCH(QString, answer);
        answers.clickButton(answer, [&](QWidget* modal) {
            dialog = modal;
            // The click runs the chooser before it returns, so the flag read on the next line
            // already reflects the choice.
            modal->findChild<QToolButton*>(buttonName)->click();
            flagWhileOpen = a->graphColorsChanged;
        });
        a->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        settle();
        QCOMPARE(chooserParent, dialog);
        QCOMPARE(chooserStart, before);
        // The answer given to the form plays no part here: only the chooser decides whether the
        // field changes.
        QCOMPARE(*field, chosen ? wanted : before);
        QTEST(flagWhileOpen, "everyGraph");
        QTEST(painted.viewsPainted(), "viewsRedrawn");
    }

    void unitChangesRedrawEveryView_data()
    {
        // Holds the object name of the check box to toggle, apart from "threshold", which edits
        // the text field, and the empty text, which leaves the form untouched.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("viewsRedrawn");
        QTest::newRow("nothing") << "" << 0;
        QTest::newRow("SI conversion") << "autoSI" << 2;
        QTest::newRow("time conversion") << "autoTime" << 2;
        QTest::newRow("threshold") << "threshold" << 2;
        QTest::newRow("log options only") << "suppressFileNames" << 0;
    }
    void unitChangesRedrawEveryView()
    {
        QFETCH(QString, change);
        const QList<GraphWindow*> windows{vespolarApp()->newGraphWindow(), vespolarApp()->newGraphWindow()};
        settle();
        PaintCounter painted(windows);
        // A QPointer turns null when its window is deleted, so a rebuild would show up in the
        // comparison at the end.
        const QPointer<GraphMacroToolbarWindow> toolbarWindow = gGraphMacro->toolbarWindow;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            VespolarPreferencesDialog* d = form(modal);
            if (change == QLatin1String("threshold"))
                d->autoSI_threshold->setText(QStringLiteral("2000"));
            else if (!change.isEmpty())
                modal->findChild<QCheckBox*>(change)->toggle();
        });
        app()->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        settle();
        QTEST(painted.viewsPainted(), "viewsRedrawn");
        // No toolbar rebuild without a toolbar change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gGraphMacro->toolbarWindow, toolbarWindow);
    }

    void toolbarChangeRebuildsTheToolbars_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("atBottom");
        QTest::newRow("main window, bottom") << true << true;
        QTest::newRow("main window, top") << true << false;
        QTest::newRow("separate windows, bottom") << false << true;
        QTest::newRow("separate windows, top") << false << false;
    }
    void toolbarChangeRebuildsTheToolbars()
    {
        QFETCH(bool, single);
        QFETCH(bool, atBottom);
        // The interface mode outlasts a row, so it is toggled only when it differs from the one
        // wanted.
        if (gWindowManager->singleMainWindow != single)
            gWindowManager->toggleUserInterface();
        VespolarApplication* a = app();
        a->fNumberOfToolbars = 2;
        a->fToolbarsAtBottom = atBottom;
        // The fields were assigned directly, past the form, so the toolbars must be rebuilt by
        // hand to match them.
        a->createGraphMacroToolbars();
        const QPointer<GraphMacroToolbarWindow> oldWindow = gGraphMacro->toolbarWindow;
        QVERIFY(oldWindow);
        // In the all-in-one mode the toolbar window sits in a QToolBar. With separate windows the
        // pointer stays null, the cast below gives null, and the comparison with false holds.
        const QPointer<QWidget> oldDock = single ? oldWindow->parentWidget() : nullptr;
        QCOMPARE(bool(qobject_cast<QToolBar*>(oldDock.data())), single);
        QCOMPARE(gGraphMacro->programToolbars.size(), 2);

        // A window off the screen comes back.
        GraphWindow* graph = vespolarApp()->newGraphWindow();
        QWidget* frame = WindowManager::frameOf(graph);
        frame->move(-5000, -5000);

        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("OK"),
                            [](QWidget* modal) { form(modal)->numberOfToolbars->setCurrentIndex(0); });
        a->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        // Objects released with deleteLater() live on until their DeferredDelete event is handled.
        // It is sent here explicitly so that the QPointers below can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(a->fNumberOfToolbars, 0);
        QVERIFY(gGraphMacro->programToolbars.isEmpty());
        QVERIFY(!oldWindow);
        QVERIFY(!oldDock);
        // Even with no program toolbars a toolbar window exists, and it is a new one, since the
        // old one is gone.
        QVERIFY(gGraphMacro->toolbarWindow);
        // Without toolbars the margins are 5 and 30 in all four rows, whether atBottom is set or
        // not.
        QCOMPARE(screenMargins(), QPair(5, 30));
        QVERIFY(frame->pos() != QPoint(-5000, -5000));

        // Back to two toolbars at the top.
        answers.clickButton(QStringLiteral("OK"), [](QWidget* modal) {
            VespolarPreferencesDialog* d = form(modal);
            d->numberOfToolbars->setCurrentIndex(2);
            d->toolBarsAtBottom->setChecked(false);
        });
        a->preferences();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(gGraphMacro->programToolbars.size(), 2);
        // Two toolbars at the top raise the top margin from 5 to 65, while the bottom one stays at
        // 30.
        QCOMPARE(screenMargins(), QPair(65, 30));
    }
};

int main(int argc, char** argv)
{
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    // Creates the first toolbar window before the tests start, because
    // unitChangesRedrawEveryView() compares it before and after without building one itself.
    application.createGraphMacroToolbars();
    PreferencesDialogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferencesdialog.moc"
