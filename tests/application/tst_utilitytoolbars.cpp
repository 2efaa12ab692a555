// The analysis, appearance and browse toolbars: their forms, what their buttons reach, how they
// are made at start-up, activation, closing, and the keys that click their buttons.

#include "GraphFixtures.h"
#include "GraphTestApplication.h"
#include "GraphWindowList.h"

#include "application/VespolarApplication.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/MainWindow.h"
#include "framework/Settings.h"
#include "framework/TestLayer.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-window/UtilityToolbars.h"
#include "graph-window/VespolarMenus.h"
#include "graph-window/VespolarWindowManager.h"
#include "graph-window/VespolarWindowMenu.h"
#include "support/ModalAnswerer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Reads the global afresh at each call, so a test sees the manager that the application set up and
// keeps no copy of its own.
VespolarWindowManager* manager()
{
    return gVespolarWindowManager;
}

// Each call leaves its new window in front, so a test that calls it twice has an older window as
// bystander and the returned one as target. The window stays open until cleanup() closes it.
GraphWindow* newRecordingWindow()
{
    const QString name = vespolarApp()->newName();
    GraphWindow* window = vespolarApp()->createGraphWindow(name);
    window->setDocument(documentWithGroups({2}));
    window->initializeGraphWindow(QFileInfo(QStringLiteral("/tmp/") + name));
    window->setCaption(name);
    // The Analyze item that peakBypassFromToolbarOnly() triggers is looked up among the actions
    // under the window, so the menus have to exist before a test gets it.
    window->createMenus();
    WindowManager::frameOf(window)->show();
    // The front window is named outright, so the tests don't depend on when, or whether, the
    // platform activates the new frame.
    manager()->setFrontWindow(window);
    return window;
}

// Puts a window without a graph in front. Any graph window made earlier stays open behind it,
// which is the state the toolbars have to recognise as having no target.
VesCalcTextWindow* newTextWindow()
{
    QString name = vespolarApp()->newName();
    auto* window = qobject_cast<VesCalcTextWindow*>(vespolarApp()->newTextWindow(name));
    WindowManager::frameOf(window)->show();
    manager()->setFrontWindow(window);
    return window;
}

// Empties the application's stored settings. The "fresh store" rows of creation() expect default
// positions, so a place written by an earlier row must not survive.
void clearStore()
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.clear();
}

// The order is a numbering that the tests rely on: 0 is analysis, 1 appearance, 2 browse. The
// toolbar column in the data tables and the arrays of flags and menu items use the same indexes.
QList<UtilityToolbarWidget*> toolbars()
{
    return {manager()->analysisToolbar, manager()->appearanceToolbar, manager()->browseToolbar};
}

// Removes the manager's three toolbars together with the dock bars that hold them in the
// all-in-one interface.
void deleteToolbars()
{
    for (UtilityToolbarWidget* toolbar : toolbars()) {
        // The bar is looked up while the toolbar still exists, and the toolbar is deleted first: a
        // QToolBar deletes its child widgets, so the other order could delete the toolbar twice.
        // Where there is no bar, deleting a null pointer does nothing.
        QToolBar* bar = VespolarWindowManager::dockBarOf(toolbar);
        delete toolbar;
        delete bar;
    }
}

// Pictures go to a directory below the current working directory. mkpath() also succeeds when the
// directory is already there, so each caller can ask without checking.
QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    return QDir::current().absoluteFilePath(QStringLiteral("screenshots/") + name);
}

// ---- spies: the toolbars as built, with the call of each command recorded ----

class SpyAnalysisToolbar : public VesAnalysisToolbar
{
public:
    using VesAnalysisToolbar::VesAnalysisToolbar;
    QList<Command> commands;
    QList<bool> flags;  // the window's flag while each command ran
    // Optional action to run as if it were the command itself, with the window the toolbar passed.
    // An empty function is skipped.
    std::function<void(GraphWindow*)> during;

protected:
    // Takes the place of the real command, so no dialog opens and no document changes. The flag is
    // read before the hook runs, because the hook may delete the window.
    void runCommand(GraphWindow* window, Command command) override
    {
        commands.append(command);
        flags.append(window->calledFromToolbar);
        if (during)
            during(window);
    }
};

// The two toolbars that work on a view hand over a command together with its name, so one template
// serves both. The name identifies the command here and the member pointer is ignored.
template <typename Base>
class SpyViewToolbar : public Base
{
public:
    using Base::Base;
    QStringList names;
    QList<GraphView*> views;

protected:
    // Both lists grow together, so the view at an index is the one that the name at that index was
    // meant for.
    void runCommand(GraphView* view, const char* name, typename Base::Command) override
    {
        names.append(QLatin1String(name));
        views.append(view);
    }
};
using SpyAppearanceToolbar = SpyViewToolbar<VesAppearanceToolbar>;
using SpyBrowseToolbar = SpyViewToolbar<VesBrowseToolbar>;

// Keeps the spies' own types, which the manager's base-class pointers lose. The pointers are
// borrowed: they are valid until cleanup() deletes the toolbars through the manager.
struct Spies
{
    SpyAnalysisToolbar* analysis;
    SpyAppearanceToolbar* appearance;
    SpyBrowseToolbar* browse;
};

// Puts the spies where the manager keeps its toolbars, so windows and cleanup() reach them like
// real ones. Call it once per test and not after createUtilityToolbars(): deleteToolbars() sees
// just the three toolbars the manager holds at the end.
Spies installSpies()
{
    // The log window is the parent, as for the separate toolbars that creation() checks. It
    // outlives the tests, because cleanup() leaves it open.
    QWidget* owner = vespolarApp()->logWindow;
    const Qt::WindowFlags flags = Qt::Window | Qt::Tool;
    Spies spies{new SpyAnalysisToolbar(owner, "Analysis Toolbar", flags),
                new SpyAppearanceToolbar(owner, "Appearance Toolbar", flags),
                new SpyBrowseToolbar(owner, "Browse Toolbar", flags)};
    manager()->analysisToolbar = spies.analysis;
    manager()->appearanceToolbar = spies.appearance;
    manager()->browseToolbar = spies.browse;
    return spies;
}

using Command = VesAnalysisToolbar::Command;

} // namespace

// Lets QVariant carry the member pointer, which addColumn() and QFETCH need. The macro specialises
// a Qt template, so it must stand at global scope and before the first use of the type in a test.
Q_DECLARE_METATYPE(Command)

class UtilityToolbarsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. All of them start with
    // separate windows, an empty store and the three toolbars marked active.
    void init()
    {
        clearStore();
        // The call is a toggle, so it may run just when the single main window is on; unguarded,
        // it would switch the mode on for tests that expect separate windows.
        if (manager()->singleMainWindow)
            manager()->toggleUserInterface();
        manager()->fAnalysisToolbarActive = manager()->fAppearanceToolbarActive = manager()->fBrowseToolbarActive =
            true;
    }

    // Qt Test runs this after each row, also after a failed one, so it must cope with whatever
    // state an early return left behind.
    void cleanup()
    {
        if (manager()->singleMainWindow)
            manager()->toggleUserInterface();
        closeAllGraphWindows();
        // Closing one window can delete others, so each guarded pointer is tested before use. The
        // log window is spared because it is the toolbars' parent.
        for (const QPointer<QWidget>& window : manager()->windowList()) {
            if (window && window != vespolarApp()->logWindow)
                WindowManager::frameOf(window)->close();
        }
        // Windows that were closed with a deferred delete are destroyed here, before their
        // toolbars go. Otherwise they could live on into the next test and be counted there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deleteToolbars();
        // peakBypassFromToolbarOnly() changes these preferences, which all tests share, so they
        // are put back here.
        graphPreferences().bypassPeakDialog = false;
        graphPreferences().peakRestrictRange = true;
        // closeBox() raises this flag for a moment. Should its check fail in between, the function
        // returns with the flag still up, and later closings would count as part of a quit.
        if (WindowManagerApplication* app = wmApp())
            app->quitting = false;
    }

    // ---- forms ----

    void buttons_data()
    {
        QTest::addColumn<int>("toolbar");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("repeats");
        // The name serves both as the row's tag and as the object name to look up. The tip is read
        // as UTF-8 because the scroll buttons' tips contain arrows, which Latin-1 would turn into
        // other characters.
        const auto row = [](int toolbar, const char* name, const char* tip, const char* key, bool repeats) {
            QTest::newRow(name) << toolbar << QString::fromLatin1(name) << QString::fromUtf8(tip)
                                << QString::fromLatin1(key) << repeats;
        };
        // An empty key means that the button has no shortcut: QKeySequence of an empty string
        // equals the empty sequence the button returns. This holds for all ten analysis buttons.
        row(0, "mouseMeasureButton", "Measure position or separation of mouse clicks", "", false);
        row(0, "cursorMeasureButton", "Measure amplitude, area, etc. between two cursors for each trace", "", false);
        row(0, "peakMeasureButton",
            "Measure peak amplitude and shape parameters for each trace (or for each peak in a trace)", "", false);
        row(0, "subtractBaselineButton",
            "Subtract a baseline (average amplitude measured between two cursors) from each trace", "", false);
        row(0, "resetXZeroButton", "Change x-axis zero point", "", false);
        row(0, "scaleAndOffsetButton", "Scale and offset each trace in the front group", "", false);
        row(0, "normalizeButton",
            "Normalize : scale peak amplitude of each trace to 1  (peak is found in the currently displayed range).",
            "", false);
        row(0, "fitLineButton", "Fit a line (linear regression) to each trace", "", false);
        row(0, "fitExponentialButton", "Fit an exponential function to each trace", "", false);
        row(0, "fitGeneralButton", "Fit an arbitrary function to each trace", "", false);
        // The last string is the button's own shortcut, which can differ from the letters in its
        // tip: this tip names 't' while the shortcut is W. The T key goes through the view
        // instead, as viewKeysClickButtons() shows.
        row(1, "changeLineThicknessButton", "Change line thickness of front trace ('t'=thicker or 'T'=thinner)", "W",
            false);
        row(1, "changeSymbolSizeButton", "Change symbol size of front trace ('+'=bigger or '-'=smaller)", "B", false);
        row(1, "changeColorButton", "Change color of front trace ('c'=next or 'C'=prev)", "C", false);
        row(1, "changeSymbolButton", "Change symbol of front trace ('s'=next or 'S'=prev)", "S", false);
        row(1, "changePlotTypeButton",
            "Toggle between line, symbol and histogram plot types ('y'=next or 'Y'=prev)", "Y", false);
        row(1, "linearToLogButton",
            "Toggle between linear-linear, linear-log, log-linear and log-log axes ('l'=next or 'L'=prev)", "L",
            false);
        row(1, "symbolsAndLinesButton", "Symbol and line settings for each trace", "", false);
        row(1, "axisAndScaleBarButton",
            "Edit graph appearance: axis, tick marks, grid lines, scale bars and symbol legend", "", false);
        row(1, "editNotesButton", "Edit notes", "", false);
        // In this toolbar the buttons that step or scroll repeat while held. Review, first and
        // last don't, since a second jump to the same episode would gain nothing.
        row(2, "reviewButton", "Review episodes (return)", "Return", false);
        row(2, "previousButton", "Previous episode (shift-tab)", "Shift+Tab", true);
        row(2, "firstButton", "First episode (<)", "Shift+<", false);
        row(2, "nextButton", "Next episode (tab)", "Tab", true);
        row(2, "lastButton", "Last episode (>)", "Shift+>", false);
        row(2, "scrollLeftButton",
            "Scroll left (←)  :  with shift key, page left  :  with command key, to start of trace", "Left", true);
        row(2, "scrollUpButton", "Scroll up (↑)  :  with shift key, page up  :  with command key, to group maximum",
            "Up", true);
        row(2, "scrollDownButton",
            "Scroll down (↓)  :  with shift key, page down  :  with command key, to group minimum", "Down", true);
        row(2, "scrollRightButton",
            "Scroll right (→)  :  with shift key, page right  :  with command key, to end of trace", "Right", true);
    }

    void buttons()
    {
        QFETCH(int, toolbar);
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        QFETCH(QString, key);
        QFETCH(bool, repeats);
        // The forms are built bare, without parent or manager, so this checks the forms as such
        // and not what the manager does to them afterwards.
        VesAnalysisToolbar analysis;
        VesAppearanceToolbar appearance;
        VesBrowseToolbar browse;
        const QWidget* forms[] = {&analysis, &appearance, &browse};
        auto* button = forms[toolbar]->findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), toolTip);
        QCOMPARE(button->shortcut(), QKeySequence(key));
        QCOMPARE(button->autoRepeat(), repeats);
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        // The icon's first size must match the size it is drawn at, so the picture isn't scaled.
        // For an icon without sizes, value(0) gives an invalid size and the comparison fails
        // instead of reading past the list.
        QCOMPARE(button->icon().availableSizes().value(0), button->iconSize());
        QVERIFY(!button->autoRaise());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Each colour role must look the same in an inactive window as in an active one. The
        // toolbars stay inactive while a graph is in front, and their buttons must not appear
        // faded then.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            QCOMPARE(button->palette().brush(QPalette::Inactive, colorRole),
                     button->palette().brush(QPalette::Active, colorRole));
        }
    }

    void formLayouts()
    {
        VesAnalysisToolbar analysis;
        VesAppearanceToolbar appearance;
        VesBrowseToolbar browse;
        // These are the names the forms take when none is given. The manager passes names of its
        // own, such as "Analysis Toolbar", and a given name wins, as the last check here shows.
        QCOMPARE(analysis.objectName(), QStringLiteral("AnalysisToolbar"));
        QCOMPARE(appearance.objectName(), QStringLiteral("AppearanceToolbar"));
        QCOMPARE(browse.objectName(), QStringLiteral("BrowseToolbar"));
        // Equal minimum and maximum fix the size, so the layout can't stretch the form.
        QCOMPARE(analysis.minimumSize(), QSize(34, 330));
        QCOMPARE(analysis.maximumSize(), QSize(34, 330));
        QCOMPARE(appearance.maximumSize(), QSize(34, 218));
        QCOMPARE(browse.maximumSize(), QSize(43, 122));
        QCOMPARE(VesAnalysisToolbar(nullptr, "Named").objectName(), QStringLiteral("Named"));

        // The names are part of what is checked, and each also serves as the failure message to
        // tell which frame is absent.
        const std::pair<const QWidget*, const char*> frames[] = {
            {&analysis, "buttonFrame"}, {&appearance, "toolbarFrame"}, {&browse, "scrollerFrame"}, {&browse, "frame12"}};
        for (const auto& [form, name] : frames)
            QVERIFY2(form->findChild<QFrame*>(QLatin1String(name)), name);
        // Despite the similar names, layout4 is looked up as a widget, while layout3 below is a
        // layout.
        QVERIFY(browse.findChild<QWidget*>(QStringLiteral("layout4")));
        // The numbers are margin and spacing. A margin of 0 means that the margins aren't checked,
        // so for frame12Layout and layout3 the spacing alone counts.
        const std::tuple<const QWidget*, const char*, int, int> layouts[] = {
            {&analysis, "buttonFrameLayout", 2, 3}, {&appearance, "toolbarFrameLayout", 2, 3},
            {&browse, "scrollerFrameLayout", 2, 3}, {&browse, "frame12Layout", 0, 1},
            {&browse, "layout3", 0, 2}};
        for (const auto& [form, name, margin, spacing] : layouts) {
            auto* layout = form->findChild<QLayout*>(QLatin1String(name));
            QVERIFY2(layout, name);
            QCOMPARE(layout->spacing(), spacing);
            if (margin)
                QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
        }
        QCOMPARE(browse.findChild<QGridLayout*>(QStringLiteral("layout3"))->count(), 4);

        // Shown, the buttons fit: the first six appearance buttons stay low, the browse buttons
        // keep their sizes, and every button lies inside its toolbar.
        appearance.show();
        browse.show();
        analysis.show();
        for (int k = 0; k < 6; ++k)
            QVERIFY(appearance.buttons().at(k)->height() <= 14);
        QCOMPARE(browse.scrollUpButton->size(), QSize(14, 14));
        QCOMPARE(browse.reviewButton->size(), QSize(38, 20));
        QCOMPARE(browse.nextButton->size(), QSize(18, 18));
        const QList<std::pair<QWidget*, QList<QToolButton*>>> all = {
            {&analysis, analysis.buttons()}, {&appearance, appearance.buttons()}, {&browse, browse.buttons()}};
        for (const auto& [form, buttons] : all) {
            // A new set for each form: a shortcut must be unique within its toolbar, since Qt
            // treats a key shared by two buttons as ambiguous and clicks neither.
            QSet<QKeySequence> keys;
            for (QToolButton* button : buttons) {
                // The buttons sit inside frames, so their own geometry is relative to the frame.
                // Mapping the corner to the form makes it comparable with the form's rectangle.
                const QRect place(button->mapTo(form, QPoint(0, 0)), button->size());
                QVERIFY2(form->rect().contains(place), qPrintable(button->objectName()));
                // Buttons without a key are passed over; otherwise the second analysis button
                // would already count as a duplicate.
                if (!button->shortcut().isEmpty()) {
                    QVERIFY2(!keys.contains(button->shortcut()), qPrintable(button->objectName()));
                    keys.insert(button->shortcut());
                }
            }
        }
        // Retranslating keeps the caption, the empty texts and the keys.
        QMetaObject::invokeMethod(&appearance, "languageChange");
        // The form's own caption is a single dot. Toolbars made by the manager have an empty title
        // instead, which creation() checks.
        QCOMPARE(appearance.windowTitle(), QStringLiteral("."));
        QVERIFY(appearance.changeColorButton->text().isEmpty());
        QCOMPARE(appearance.changeColorButton->shortcut(), QKeySequence(QStringLiteral("C")));
    }

    // ---- forwarding ----

    void analysisForwarding_data()
    {
        // Each row gives the slot to call by name, the window command it must pass on, and whether
        // calledFromToolbar must be set while that command runs.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("mouseMeasure") << QByteArray("mouseMeasure") << Command(&GraphWindow::mouseMeasure) << true;
        QTest::newRow("cursorMeasure") << QByteArray("cursorMeasure") << Command(&GraphWindow::cursorMeasure) << true;
        QTest::newRow("peakMeasure") << QByteArray("peakMeasure") << Command(&GraphWindow::peakMeasure) << true;
        QTest::newRow("normalize") << QByteArray("normalize") << Command(&GraphWindow::normalize) << true;
        QTest::newRow("subtractBaseline") << QByteArray("subtractBaseline") << Command(&GraphWindow::subtractBaseline)
                                          << true;
        QTest::newRow("resetXZero") << QByteArray("resetXZero") << Command(&GraphWindow::resetXZero) << false;
        // The names differ here: the toolbar's scaleAndOffset leads to the window's
        // scaleAndOffsetY.
        QTest::newRow("scaleAndOffset") << QByteArray("scaleAndOffset") << Command(&GraphWindow::scaleAndOffsetY)
                                        << false;
        QTest::newRow("fitLine") << QByteArray("fitLine") << Command(&GraphWindow::fitLine) << false;
        QTest::newRow("fitExponential") << QByteArray("fitExponential") << Command(&GraphWindow::fitExponential)
                                        << true;
        QTest::newRow("fitGeneral") << QByteArray("fitGeneral") << Command(&GraphWindow::fitGeneral) << false;
    }

    void analysisForwarding()
    {
        QFETCH(QByteArray, slot);
        QFETCH(Command, command);
        QFETCH(bool, flagged);
        const Spies spies = installSpies();
        newRecordingWindow();
        GraphWindow* front = newRecordingWindow();
        // The slot is called through the meta-object, as a signal connection by name would do. A
        // name without a matching slot makes the call return false, so a misspelt row fails here.
        QVERIFY(QMetaObject::invokeMethod(spies.analysis, slot.constData()));
        QCOMPARE(spies.analysis->commands.size(), 1);
        QVERIFY(spies.analysis->commands.first() == command);
        // The spy noted the flag during the command; the next check reads it after the slot has
        // returned. A flagged row must therefore see true and then false, the others false both
        // times.
        QCOMPARE(spies.analysis->flags.first(), flagged);
        QVERIFY(!front->calledFromToolbar);
    }

    void viewForwarding_data()
    {
        QTest::addColumn<bool>("browse");
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("command");
        const char* appearance[] = {"changeColor", "changeSymbol", "changeSymbolSize", "changeLineThickness",
                                    "changePlotType", "linearToLog", "editText", "editNotes", "axisAndScaleBar"};
        for (const char* name : appearance)
            QTest::newRow(name) << false << QByteArray(name) << QString::fromLatin1(name);
        // This command takes an argument, and its recorded name includes it, so the row can't
        // reuse the slot's name as the others do.
        QTest::newRow("symbolsAndLines") << false << QByteArray("symbolsAndLines")
                                         << QStringLiteral("symbolsAndLines(0)");
        const char* browse[] = {"scrollRight", "scrollLeft", "scrollUp", "scrollDown", "reviewEpisodes",
                                "firstEpisode", "lastEpisode", "previousEpisode", "nextEpisode"};
        for (const char* name : browse)
            QTest::newRow(name) << true << QByteArray(name) << QString::fromLatin1(name);
    }

    void viewForwarding()
    {
        QFETCH(bool, browse);
        QFETCH(QByteArray, slot);
        QFETCH(QString, command);
        const Spies spies = installSpies();
        // The older window is there to be missed: a toolbar that took the first graph window it
        // found would record this one's view.
        newRecordingWindow();
        GraphWindow* front = newRecordingWindow();
        // The two spies are different classes, so one branch is cast to QObject for the
        // conditional to have a common type.
        QObject* toolbar = browse ? static_cast<QObject*>(spies.browse) : spies.appearance;
        QVERIFY(QMetaObject::invokeMethod(toolbar, slot.constData()));
        const QStringList& names = browse ? spies.browse->names : spies.appearance->names;
        const QList<GraphView*>& views = browse ? spies.browse->views : spies.appearance->views;
        // Comparing whole lists checks three things at once: the command ran, it ran once, and
        // nothing else ran.
        QCOMPARE(names, QStringList{command});
        QCOMPARE(views, QList<GraphView*>{front->graphView});
    }

    // The real commands behind the buttons change the front graph, not another one.
    void buttonsActOnFrontGraph()
    {
        manager()->createUtilityToolbars();
        GraphWindow* other = newRecordingWindow();
        GraphWindow* front = newRecordingWindow();
        // The toolbars start disabled and are enabled some time after a graph comes to the front.
        // click() does nothing on a disabled button, so the test has to wait.
        QTRY_VERIFY(manager()->appearanceToolbar->isEnabled());
        auto* appearance = static_cast<VesAppearanceToolbar*>(manager()->appearanceToolbar.data());
        // Counted after both windows are complete, so changes made while setting them up don't
        // matter.
        const int frontBefore = front->document->changeCount();
        const int otherBefore = other->document->changeCount();
        appearance->changeColorButton->click();
        appearance->linearToLogButton->click();
        // Two clicks make two changes, one for the colour and one for the axes. The other window's
        // count must not move at all.
        QCOMPARE(front->document->changeCount(), frontBefore + 2);
        QCOMPARE(other->document->changeCount(), otherBefore);
        // The axes start linear-linear, and one step of the cycle makes the y axis logarithmic.
        QVERIFY(front->graphView->yLogAxis);
        QVERIFY(!other->graphView->yLogAxis);
    }

    void nothingWithoutGraphInFront()
    {
        const Spies spies = installSpies();
        // A graph window exists but lies behind the text window, so the toolbars must not fall
        // back to it.
        newRecordingWindow();
        newTextWindow();
        QList<QToolButton*> all = spies.analysis->buttons() + spies.appearance->buttons() + spies.browse->buttons();
        for (QToolButton* button : all) {
            // Clicks on disabled buttons are dropped. Enabling the toolbar first makes sure that
            // the handlers run and decide for themselves that there is nothing to act on.
            button->window()->setEnabled(true);
            button->click();
        }
        QVERIFY(spies.analysis->commands.isEmpty());
        QVERIFY(spies.appearance->names.isEmpty());
        QVERIFY(spies.browse->names.isEmpty());
        QVERIFY(!spies.appearance->getFrontGraphView());
        QVERIFY(!spies.analysis->getFrontGraphWindow());
    }

    // A command that closes its own window leaves the flag alone.
    void windowClosedDuringCommand()
    {
        const Spies spies = installSpies();
        newRecordingWindow();
        // The change count is set to 0 so that the window closes as one without changes. Sending
        // the deferred deletes destroys it while the command is still running; without that it
        // would outlive the slot, and the test would show nothing.
        spies.analysis->during = [](GraphWindow* window) {
            window->document->setChangeCount(0);
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // One of the flagged commands is needed here, as the others have no flag to put back when
        // the command returns.
        spies.analysis->peakMeasure();
        QCOMPARE(spies.analysis->commands.size(), 1);
        QVERIFY(graphWindows().isEmpty());
    }

    void peakBypassFromToolbarOnly()
    {
        manager()->createUtilityToolbars();
        GraphWindow* window = newRecordingWindow();
        graphPreferences().bypassPeakDialog = true;
        // The range is asked for in a live dialog of its own, which this test leaves out.
        graphPreferences().peakRestrictRange = false;
        // The view has a flag of its own besides the preference, and it already exists by now, so
        // both are set.
        window->graphView->peakRestrictRange = false;
        auto* analysis = static_cast<VesAnalysisToolbar*>(manager()->analysisToolbar.data());
        QTRY_VERIFY(analysis->isEnabled());
        QSignalSpy finished(window->graphView, &GraphView::finishedAnalysis);

        // No dialog from the toolbar; any that showed would be closed and counted.
        int dialogs = 0;
        // A timer of 0 ms fires whenever an event loop runs, including the loop of a modal dialog.
        // An unexpected dialog is thus closed and counted instead of blocking the test for good.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&dialogs] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogs;
                modal->close();
            }
        });
        watcher.start(0);
        analysis->peakMeasureButton->click();
        // Checked directly after click(), without waiting, so the analysis has to finish within
        // the click.
        QCOMPARE(finished.size(), 1);
        watcher.stop();
        QCOMPARE(dialogs, 0);

        // The Analyze menu's item shows the options.
        QAction* item = nullptr;
        // The item is found by its visible text, so a change of that text in the menu has to be
        // made here too.
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Measure Peaks and Shapes..."))
                item = action;
        }
        QVERIFY(item);
        // The answer is prepared before trigger(), because a modal dialog would keep that call
        // from returning until something answers it.
        ModalAnswerer answers;
        answers.pressEscape();
        item->trigger();
        QVERIFY(answers.waitUntilDone());
        QCOMPARE(answers.answeredCount(), 1);
        QVERIFY(!window->calledFromToolbar);
    }

    // ---- creation ----

    void creation_data()
    {
        // A stored position of (-1, -1) stands for nothing stored. The expected place applies to
        // separate windows only; docked rows leave it empty and are judged by their order.
        QTest::addColumn<bool>("allInOne");
        QTest::addColumn<QPoint>("storedAnalysis");
        QTest::addColumn<QPoint>("analysisAt");
        QTest::newRow("separate, fresh store") << false << QPoint(-1, -1) << QPoint(10, 30);
        // Both coordinates are corrected here: x = -50 becomes 0 and y = 10 becomes 30, so the
        // toolbar appears at (0, 30).
        QTest::newRow("separate, off the edges") << false << QPoint(-50, 10) << QPoint(0, 30);
        QTest::newRow("all in one, fresh store") << true << QPoint(-1, -1) << QPoint();
        // With y = 900 the analysis toolbar lies below the others, whose default heights are 420
        // and 700, so it must be docked last.
        QTest::newRow("all in one, analysis lowest") << true << QPoint(10, 900) << QPoint();
    }

    void creation()
    {
        QFETCH(bool, allInOne);
        QFETCH(QPoint, storedAnalysis);
        QFETCH(QPoint, analysisAt);
        // The block ends the life of the Settings object before createUtilityToolbars() reads the
        // positions.
        if (storedAnalysis != QPoint(-1, -1)) {
            Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
            settings.write(QStringLiteral("/AnalysisToolbar-xPos"), storedAnalysis.x());
            settings.write(QStringLiteral("/AnalysisToolbar-yPos"), storedAnalysis.y());
        }
        // The mode has to be chosen before the toolbars are made, as it decides whether they
        // become windows or go into dock bars.
        if (allInOne)
            manager()->toggleUserInterface();
        manager()->createUtilityToolbars();
        const QList<UtilityToolbarWidget*> made = toolbars();
        const QStringList names = {QStringLiteral("Analysis Toolbar"), QStringLiteral("Appearance Toolbar"),
                                   QStringLiteral("Browse Toolbar")};
        for (int k = 0; k < 3; ++k) {
            QVERIFY(made.at(k));
            QCOMPARE(made.at(k)->objectName(), names.at(k));
            // No graph is in front yet, so the toolbars are visible but disabled. Showing them
            // must not take activation from another window either.
            QVERIFY(!made.at(k)->isEnabled());
            QVERIFY(made.at(k)->isVisible());
            QVERIFY(made.at(k)->windowTitle().isEmpty());
            QVERIFY(made.at(k)->testAttribute(Qt::WA_ShowWithoutActivating));
        }
        QVERIFY(qobject_cast<VesAnalysisToolbar*>(made.at(0)));
        QVERIFY(qobject_cast<VesAppearanceToolbar*>(made.at(1)));
        QVERIFY(qobject_cast<VesBrowseToolbar*>(made.at(2)));

        if (!allInOne) {
            // Just the analysis position is ever stored, so the other two always appear at their
            // defaults.
            const QPoint places[] = {analysisAt, {10, 420}, {10, 700}};
            for (int k = 0; k < 3; ++k) {
                QVERIFY(made.at(k)->isWindow());
                QCOMPARE(made.at(k)->parentWidget(), vespolarApp()->logWindow);
                QVERIFY(made.at(k)->windowFlags().testFlag(Qt::Tool));
                QVERIFY(made.at(k)->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
                QCOMPARE(made.at(k)->pos(), places[k]);
            }
            GraphWindow* graph = newRecordingWindow();
            graph->move(120, 40);
            QTest::qWait(50);
            // The picture is put together by hand: each window is grabbed and painted at its place
            // on the screen. The graph comes last and covers a toolbar where they overlap.
            QImage picture(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
            picture.fill(QColor(0x50, 0x60, 0x70));
            QPainter painter(&picture);
            QList<QWidget*> shown(made.begin(), made.end());
            shown.append(graph);
            for (QWidget* window : shown)
                painter.drawPixmap(window->geometry().topLeft(), window->grab());
            painter.end();
            QVERIFY(picture.save(screenshotPath(QStringLiteral("toolbars-floating.png"))));
            // A second call makes none.
            manager()->createUtilityToolbars();
            // The same pointers must come back, so existing toolbars were neither replaced nor
            // doubled.
            QCOMPARE(toolbars(), made);
            return;
        }

        // Pairs sort by their first member, the bar's y, so after sorting the second members list
        // the toolbars from top to bottom.
        QList<std::pair<int, int>> tops;
        for (int k = 0; k < 3; ++k) {
            QToolBar* bar = VespolarWindowManager::dockBarOf(made.at(k));
            QVERIFY(bar);
            QCOMPARE(gMainWindow->toolBarArea(bar), Qt::LeftToolBarArea);
            tops.append({bar->y(), k});
        }
        std::sort(tops.begin(), tops.end());
        // 700 is the browse toolbar's default y. A stored 900 lies below it and gives the order 1,
        // 2, 0; the -1 of a fresh store gives 0, 1, 2.
        const bool analysisLowest = storedAnalysis.y() > 700;
        const QList<int> order = analysisLowest ? QList<int>{1, 2, 0} : QList<int>{0, 1, 2};
        for (int k = 0; k < 3; ++k)
            QCOMPARE(tops.at(k).second, order.at(k));
        newRecordingWindow();
        QTest::qWait(50);
        QVERIFY(gMainWindow->grab().save(screenshotPath(QStringLiteral("toolbars-docked.png"))));
    }

    // ---- activation and closing ----

    void clickKeepsFrontWindow()
    {
        manager()->createUtilityToolbars();
        GraphWindow* graph = newRecordingWindow();
        QTRY_VERIFY(manager()->browseToolbar->isEnabled());
        auto* browse = static_cast<VesBrowseToolbar*>(manager()->browseToolbar.data());
        QTest::mouseClick(browse->scrollDownButton, Qt::LeftButton);
        // Gives a queued change of activation time to arrive; checked at once, the front window
        // would look unchanged in any case.
        QTest::qWait(20);
        QCOMPARE(manager()->getFrontWindow(), graph);
        QVERIFY(manager()->browseToolbar->isEnabled());
    }

    void closeBox_data()
    {
        QTest::addColumn<int>("toolbar");
        QTest::addColumn<bool>("quitting");
        // Three toolbars, each closed at work and during a quit, make six rows.
        for (int k = 0; k < 3; ++k) {
            QTest::addRow("toolbar %d at work", k) << k << false;
            QTest::addRow("toolbar %d at quit", k) << k << true;
        }
    }

    void closeBox()
    {
        QFETCH(int, toolbar);
        QFETCH(bool, quitting);
        manager()->createUtilityToolbars();
        bool* flags[] = {&manager()->fAnalysisToolbarActive, &manager()->fAppearanceToolbarActive,
                         &manager()->fBrowseToolbarActive};
        // The guarded pointer turns null if closing deletes the toolbar. Checking it after the
        // deferred deletes shows that closing only hides the widget.
        const QPointer<UtilityToolbarWidget> widget = toolbars().at(toolbar);
        wmApp()->quitting = quitting;
        QVERIFY(widget->close());
        wmApp()->quitting = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(widget);
        QVERIFY(widget->isHidden());
        // Closed at work, the toolbar becomes inactive; closed as part of a quit, its flag stays
        // true. The other two flags must stay true in both cases.
        QCOMPARE(*flags[toolbar], quitting);
        for (int k = 0; k < 3; ++k) {
            if (k != toolbar)
                QVERIFY(*flags[k]);
        }

        auto* menu = qobject_cast<VespolarWindowMenu*>(manager()->getWindowMenu());
        QAction* items[] = {menu->analysisToolbarItem, menu->appearanceToolbarItem, menu->browseToolbarItem};
        // After a quit the flag is still true although the toolbar is hidden. Clearing it gives
        // both kinds of row the same start, so that the menu item switches the toolbar on.
        if (quitting)
            *flags[toolbar] = false;
        items[toolbar]->trigger();
        QVERIFY(widget->isVisible());
        QVERIFY(*flags[toolbar]);
    }

    // ---- buttons clicked for the view ----

    void clickToolbarButton()
    {
        using Button = GraphViewHost::ToolbarButton;
        GraphWindow* graph = newRecordingWindow();
        // With no toolbars there is nothing to click, and the false result tells the caller so.
        QVERIFY(!graph->clickToolbarButton(Button::Color));

        const Spies spies = installSpies();
        // Both lists follow the order of the ToolbarButton values: nine appearance buttons, then
        // nine for browsing. Number 2 is changeColor, and number 9 is browse.at(0),
        // reviewEpisodes. A value added to the enumeration needs an entry at the same place here.
        const QStringList appearance = {"changeLineThickness", "changeSymbolSize", "changeColor",
                                        "changeSymbol",        "changePlotType",   "linearToLog",
                                        "symbolsAndLines(0)",  "axisAndScaleBar",  "editNotes"};
        const QStringList browse = {"reviewEpisodes", "previousEpisode", "firstEpisode", "nextEpisode",
                                    "lastEpisode",    "scrollLeft",      "scrollUp",     "scrollDown",
                                    "scrollRight"};
        for (UtilityToolbarWidget* toolbar : toolbars())
            toolbar->setEnabled(true);
        for (int k = 0; k <= int(Button::ScrollRight); ++k) {
            const bool inBrowse = k >= appearance.size();
            QStringList& names = inBrowse ? spies.browse->names : spies.appearance->names;
            names.clear();
            QVERIFY(graph->clickToolbarButton(Button(k)));
            // The command may arrive after clickToolbarButton() has returned, so the list is
            // polled. Clearing it before each click keeps the commands apart.
            QTRY_COMPARE(names, QStringList{inBrowse ? browse.at(k - appearance.size()) : appearance.at(k)});
        }

        // Each toolbar is judged by itself: with appearance disabled its buttons are refused,
        // while a browse button still works.
        spies.appearance->setEnabled(false);
        spies.appearance->names.clear();
        QVERIFY(!graph->clickToolbarButton(Button::Color));
        QVERIFY(graph->clickToolbarButton(Button::ScrollUp));
        // A click can take effect late, so the test waits before concluding that none came.
        QTest::qWait(200);
        QVERIFY(spies.appearance->names.isEmpty());
    }

    void viewKeysClickButtons()
    {
        GraphWindow* graph = newRecordingWindow();
        GraphView* view = graph->graphView;
        view->setFocus();
        // Without toolbars the view runs the command itself.
        const int before = graph->document->changeCount();
        // One key press makes one change to the document, which shows that the view ran the
        // command without a button.
        QTest::keyClick(view, Qt::Key_T);
        QCOMPARE(graph->document->changeCount(), before + 1);

        const Spies spies = installSpies();
        for (UtilityToolbarWidget* toolbar : toolbars())
            toolbar->setEnabled(true);
        // The signal shows that the button itself was clicked; the spy's list would look the same
        // if the view had called the toolbar's slot directly.
        QSignalSpy clicked(spies.appearance->changeLineThicknessButton, &QToolButton::clicked);
        QTest::keyClick(view, Qt::Key_T);
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(spies.appearance->names, QStringList{QStringLiteral("changeLineThickness")});
    }

    void holdingScrollRepeats()
    {
        const Spies spies = installSpies();
        newRecordingWindow();
        spies.browse->setEnabled(true);
        spies.browse->show();
        QToolButton* button = spies.browse->scrollLeftButton;
        QTest::mousePress(button, Qt::LeftButton);
        // One press and release would give a single command, so three while the button is still
        // down can only come from repeating.
        QTRY_VERIFY(spies.browse->names.size() >= 3);
        QTest::mouseRelease(button, Qt::LeftButton);
        // The count of scrollLeft equals the length of the list, so no other command got in
        // between.
        QVERIFY(spies.browse->names.count(QStringLiteral("scrollLeft")) == spies.browse->names.size());
    }

    void keysInAllInOne()
    {
        manager()->toggleUserInterface();
        manager()->createUtilityToolbars();
        GraphWindow* graph = newRecordingWindow();
        gMainWindow->activateWindow();
        // Qt delivers a button's shortcut only in the active window, so the keys below mean
        // nothing until the main window is active.
        QVERIFY(QTest::qWaitForWindowActive(gMainWindow));
        manager()->setFrontWindow(graph);
        QTRY_VERIFY(manager()->appearanceToolbar->isEnabled());
        graph->graphView->setFocus();
        QTRY_VERIFY(graph->graphView->hasFocus());
        auto* appearance = static_cast<VesAppearanceToolbar*>(manager()->appearanceToolbar.data());
        auto* browse = static_cast<VesBrowseToolbar*>(manager()->browseToolbar.data());
        QSignalSpy colorClicks(appearance->changeColorButton, &QToolButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
        // C is both a key of the view and the shortcut of the colour button, so one press could
        // click twice. The wait gives a second click time to show up before the count is compared
        // with 1.
        QTest::qWait(400);
        QCOMPARE(colorClicks.size(), 1);

        VesCalcTextWindow* text = newTextWindow();
        // Tab is the next button's shortcut within the same main window. Once a text window is in
        // front the toolbar must be disabled, so that the key reaches the editor.
        QTRY_VERIFY(!manager()->browseToolbar->isEnabled());
        QSignalSpy nextClicks(browse->nextButton, &QToolButton::clicked);
        text->editor->setFocus();
        QTRY_VERIFY(text->editor->hasFocus());
        QTest::keyClick(text->editor, Qt::Key_Tab);
        QTest::qWait(300);
        QCOMPARE(nextClicks.size(), 0);
        // The tab must end up in the text, which shows that the key was delivered and not merely
        // swallowed.
        QCOMPARE(text->editor->toPlainText(), QStringLiteral("\t"));
        // Marks the text as unmodified, so that cleanup() closes a document without changes.
        text->editor->document()->setModified(false);
    }
};

// The screen has to be set up before the application is constructed, because Qt loads its platform
// plugin then, and its file may go only afterwards. The separate toolbars need the height: browse
// starts at y = 700 and is 122 high, so it reaches down to 822.
int main(int argc, char** argv)
{
    testlayer::useLargeOffscreenScreen();
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    testlayer::removeLargeOffscreenScreenFile();
    setUpGraphTestApplication(application);
    // Created after the application, since the test functions use widgets and the global manager.
    UtilityToolbarsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_utilitytoolbars.moc"
