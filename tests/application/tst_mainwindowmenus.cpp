// The main window's menu sets in all-in-one mode, the graph menus' enable rules, keys and
// request protocol, the forwarding of document commands, activation and closing.

#include "application/VespolarApplication.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcTextWindow.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/EditMenu.h"
#include "framework/PrintDialogs.h"
#include "framework/TextFormatMenu.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarMenus.h"
#include "graph-window/VespolarTextWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include "GraphFixtures.h"
#include "MenuTitles.h"
#include "support/ModalAnswerer.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

VespolarApplication* app()
{
    return vespolarApp();
}

// Null once the quit has deleted the main window, which is the state the last test leaves for its
// cleanup.
VespolarMainWindow* mainWindow()
{
    return gVespolarMainWindow;
}

// Records the slots of the forwarding table called on it by name instead of running them.
struct CallLog
{
    // The two lists grow together: arguments.at(i) belongs to calls.at(i). Clear both at once, or
    // later checks of arguments look at an earlier call.
    QStringList calls;
    QList<QVariantList> arguments;

    void record(const char* slot, const QVariantList& values)
    {
        calls << QString::fromLatin1(slot);
        arguments << values;
    }
};

// Redeclares the slots with the signatures of the real window. A lookup by name starts at the most
// derived meta object, so it finds these even where the base slot is not virtual. Each recorded
// string has to equal the graphSlot text of its table row, since the test compares the two. A new
// row needs a slot here as well, or the real command would run.
class SpyGraphWindow : public GraphWindow, public CallLog
{
    Q_OBJECT

public:
    using GraphWindow::GraphWindow;

public slots:
    bool save() { record("save()", {}); return true; }
    bool saveAs(bool a0) { record("saveAs(bool)", {QVariant::fromValue(a0)}); return true; }
    void revert() { record("revert()", {}); }
    void print() { record("print()", {}); }
    void pageSetup() { record("pageSetup()", {}); }
    // Only records, so the window survives this row and can take the rest of the table.
    void closeWindow() { record("closeWindow()", {}); }
    void editCopy() { record("editCopy()", {}); }
    void pageLayout() { record("pageLayout()", {}); }
    void exportGraph() { record("exportGraph()", {}); }
    void mouseMeasure() { record("mouseMeasure()", {}); }
    void mouseMeasureNoBypass() { record("mouseMeasureNoBypass()", {}); }
    void cursorMeasure() { record("cursorMeasure()", {}); }
    void cursorMeasureNoBypass() { record("cursorMeasureNoBypass()", {}); }
    void subtractBaseline() { record("subtractBaseline()", {}); }
    void filter() { record("filter()", {}); }
    void resetXZero() { record("resetXZero()", {}); }
    void fitLine() { record("fitLine()", {}); }
    void fitExponential() { record("fitExponential()", {}); }
    void fitGeneral() { record("fitGeneral()", {}); }
    void scaleAndOffsetX() { record("scaleAndOffsetX()", {}); }
    void scaleAndOffsetY() { record("scaleAndOffsetY()", {}); }
    void normalize() { record("normalize()", {}); }
    void peakMeasure() { record("peakMeasure()", {}); }
    void convertToHistogram() { record("convertToHistogram()", {}); }
    void powerSpectrum() { record("powerSpectrum()", {}); }
    void crossCorrelate() { record("crossCorrelate()", {}); }
    // The pointers are stored as typed variants and never followed, so the test can compare them
    // for identity with the ones it passed.
    void crossCorrelateTraces(Trace* a0, Trace* a1, GraphDocument* a2) { record("crossCorrelateTraces(Trace*,Trace*,GraphDocument*)", {QVariant::fromValue(a0), QVariant::fromValue(a1), QVariant::fromValue(a2)}); }
    void averageEpisodes() { record("averageEpisodes()", {}); }
    void copyAnalysisSettings() { record("copyAnalysisSettings()", {}); }
    void pasteAnalysisSettings() { record("pasteAnalysisSettings()", {}); }
    void symbolsAndLines() { record("symbolsAndLines()", {}); }
    void editNotes() { record("editNotes()", {}); }
    void editText() { record("editText()", {}); }
    void showSpreadsheet() { record("showSpreadsheet()", {}); }
    void spreadsheetValueChanged(int a0, int a1) { record("spreadsheetValueChanged(int,int)", {QVariant::fromValue(a0), QVariant::fromValue(a1)}); }
    void spreadsheetDestroyed() { record("spreadsheetDestroyed()", {}); }
    void showGraphInformation() { record("showGraphInformation()", {}); }
    void changeColor() { record("changeColor()", {}); }
    void changeSymbol() { record("changeSymbol()", {}); }
    void changeSymbolSize() { record("changeSymbolSize()", {}); }
    void incrementSymbolSize() { record("incrementSymbolSize()", {}); }
    void decrementSymbolSize() { record("decrementSymbolSize()", {}); }
    void changeLineThickness() { record("changeLineThickness()", {}); }
    void changePlotType() { record("changePlotType()", {}); }
    void linearToLog() { record("linearToLog()", {}); }
    void axisAndScaleBar() { record("axisAndScaleBar()", {}); }
    void defaultAxisRange() { record("defaultAxisRange()", {}); }
    void changeAxisRange() { record("changeAxisRange()", {}); }
    void copyAxisStyle() { record("copyAxisStyle()", {}); }
    void pasteAxisStyle() { record("pasteAxisStyle()", {}); }
    void showSymbolLegend() { record("showSymbolLegend()", {}); }
    void assignXYColumns() { record("assignXYColumns()", {}); }
    void assignErrorBarColumns() { record("assignErrorBarColumns()", {}); }
    void maskDisplayed() { record("maskDisplayed()", {}); }
    void maskSelected() { record("maskSelected()", {}); }
    void eventMarkers() { record("eventMarkers()", {}); }
    void intervalBars() { record("intervalBars()", {}); }
    void extractStimulusProtocol() { record("extractStimulusProtocol()", {}); }
    void pileGroups() { record("pileGroups()", {}); }
    void cascadeGroups() { record("cascadeGroups()", {}); }
    void tileGroups() { record("tileGroups()", {}); }
    void irregularTileGroups() { record("irregularTileGroups()", {}); }
    void nextGroup() { record("nextGroup()", {}); }
    void previousGroup() { record("previousGroup()", {}); }
    void mergeTraces() { record("mergeTraces()", {}); }
    void separateTraces() { record("separateTraces()", {}); }
    void groupTraces() { record("groupTraces()", {}); }
    void showAllTraces() { record("showAllTraces()", {}); }
    void hideTracesOrGroups() { record("hideTracesOrGroups()", {}); }
    void deleteTracesOrGroups() { record("deleteTracesOrGroups()", {}); }
    void reviewEpisodesViaDialog() { record("reviewEpisodesViaDialog()", {}); }
};

// The text counterpart of SpyGraphWindow, matched against the textSlot column in the same way.
class SpyTextWindow : public VespolarTextWindow, public CallLog
{
    Q_OBJECT

public:
    using VespolarTextWindow::VespolarTextWindow;

public slots:
    bool save() { record("save()", {}); return true; }
    bool saveAs(bool a0) { record("saveAs(bool)", {QVariant::fromValue(a0)}); return true; }
    void revert() { record("revert()", {}); }
    void print() { record("print()", {}); }
    void pageSetup() { record("pageSetup()", {}); }
    // Reports success without closing, so the same window stays open through both rounds over the
    // table.
    bool close() { record("close()", {}); return true; }
    void editCopy() { record("editCopy()", {}); }
    void editSelectAll() { record("editSelectAll()", {}); }
    void graphSelectedText() { record("graphSelectedText()", {}); }
    void cleanUpSelectedText() { record("cleanUpSelectedText()", {}); }
    void selectedTextToTable() { record("selectedTextToTable()", {}); }
    void transposeSelectedText() { record("transposeSelectedText()", {}); }
    void reverseSelectedText() { record("reverseSelectedText()", {}); }
    void selectedTextToArrays() { record("selectedTextToArrays()", {}); }
    void selectedTextStatistics() { record("selectedTextStatistics()", {}); }
    void saveSelectedText() { record("saveSelectedText()", {}); }
};

// Builds a shown graph window whose document has one group per number, holding that many traces:
// {3} is one group of three, {1, 1, 1} three groups of one. The window deletes itself on closing,
// so a test that looks at it afterwards must hold it in a QPointer. The template parameter lets a
// test put in a subclass that records or refuses.
template <typename Window = GraphWindow>
Window* graphWindow(const QList<int>& traces, const QString& path = QStringLiteral("/tmp/none.vplx"))
{
    // In separate-windows mode the window has no parent and stands on its own; in all-in-one mode
    // it goes into the workspace.
    QWidget* parent = gWindowManager->singleMainWindow ? mainWindow()->workspace : nullptr;
    auto* window = new Window(parent, QStringLiteral("graph"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setDocument(documentWithGroups(traces));
    window->initializeGraphWindow(QFileInfo(path));
    window->createMenus();
    // Inside the workspace the window sits in a QMdiSubWindow, and it is that frame which has to
    // be shown.
    WindowManager::frameOf(window)->show();
    return window;
}

// Always places the window in the workspace, so call it in all-in-one mode only. As with
// graphWindow, the window deletes itself when closed.
template <typename Window = VesCalcTextWindow>
Window* textWindow()
{
    auto* window = new Window(mainWindow()->workspace, QStringLiteral("text"), {}, false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->name = QStringLiteral("text");
    window->initializeTextEditSettings();
    WindowManager::frameOf(window)->show();
    return window;
}

// Makes the window current in the workspace, which is what switches the menu set. The window must
// already be framed by a QMdiSubWindow. A failed check here returns from this helper only; the
// calling test is marked as failed but runs on.
void activate(QWidget* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QVERIFY(frame);
    // setActiveSubWindow does nothing for a window that is active already. Clearing first makes
    // the next call a real change, so the activation is handled even for a window that has just
    // been created and shown.
    mainWindow()->workspace->setActiveSubWindow(nullptr);
    mainWindow()->workspace->setActiveSubWindow(frame);
    QCOMPARE(mainWindow()->workspace->currentSubWindow(), frame);
}

// Keeps menu order, so comparing the result checks order as well as state. Separators are enabled
// actions too and have to be left out.
QStringList enabledTexts(QMenu* menu)
{
    QStringList result;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            result << action->text();
    }
    return result;
}

// Matches the whole text, ampersand and dots included: "&Close" is found, "Close" is not. Gives
// null when nothing matches.
QAction* item(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Closes the workspace's windows except the log, which the application keeps for the whole run.
// Does nothing after the last test, when the main window itself is gone. The loop runs over a copy
// of the window list, so closing frames does not disturb it.
void closeDocumentWindows()
{
    if (!mainWindow())
        return;
    for (QMdiSubWindow* frame : mainWindow()->workspace->subWindowList()) {
        if (frame->widget() == app()->logWindow)
            continue;
        // Unsaved changes would ask before closing.
        if (auto* graph = qobject_cast<GraphWindow*>(frame->widget()); graph && graph->document)
            graph->document->setChangeCount(0);
        frame->close();
    }
    // Delete-on-close only posts the deletion, and no event loop runs here to carry it out.
    // Sending it now means the next test does not meet windows of the last one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The tests share one application and one main window, built in main. Each one therefore has to
// hand back all-in-one mode, the plug-in set and the beeper as it found them. Qt Test runs the
// slots in the order of their declaration, which the closing test at the end depends on.
class MainWindowMenusTest : public QObject
{
    Q_OBJECT

private slots:
    // The precondition of the tests below. A test that stopped before switching back from separate
    // windows shows up here instead of as odd failures further on.
    void init()
    {
        QVERIFY(gWindowManager->singleMainWindow);
        QVERIFY(mainWindow());
    }

    void cleanup() { closeDocumentWindows(); }

    // ---- menu sets ----

    void menuSetsFollowTheActiveWindow()
    {
        QTemporaryDir plugIns;
        // Two folders with one minimal program each. The part of the folder name after "#Menu "
        // becomes the title, so "#Menu Analysis" gives the menu "Analysis".
        for (const char* folder : {"#Menu Analysis", "#Menu Extra"}) {
            const QString path = plugIns.path() + QLatin1Char('/') + QLatin1String(folder);
            QDir().mkpath(path);
            QFile file(path + QStringLiteral("/p.vptx"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("LocalLanguage Pascal\nprogram P;\nbegin\nend;\n");
        }
        // Has to be set before LoadPlugIns is called, for the programs to come from this folder.
        qputenv("VESPOLAR_PLUGIN_FOLDER", plugIns.path().toLocal8Bit());
        gProgramManager->LoadPlugIns();
        const QStringList programs = programMenuTitles();
        // The presence check is needed for the order check to mean anything: indexOf gives -1 for
        // an absent title, and -1 is less than the index of "Extra".
        QVERIFY(programs.contains("Analysis") && programs.indexOf("Analysis") < programs.indexOf("Extra"));
        // The part that graph and text windows have in common; only the titles before it change
        // with the active window.
        const QStringList tail = programs + QStringList{"&Window", "&Help"};

        GraphWindow* graph = graphWindow({2});
        VesCalcTextWindow* text = textWindow();
        activate(graph);
        QCOMPARE(titles(mainWindow()), QStringList({"&File", "&Edit", "&Appearance", "&Analyze", "&Group"}) + tail);
        activate(text);
        QCOMPARE(titles(mainWindow()), QStringList({"&File", "&Edit", "&Search", "F&ormat", "&Selected Text"}) + tail);

        // A graph window of its own in separate-windows mode has the same set.
        gWindowManager->toggleUserInterface();
        QVERIFY(!gWindowManager->singleMainWindow);
        // isVisibleTo asks whether the bar would show along with its window, so the answer does
        // not depend on the window being on screen at this moment.
        QVERIFY(graph->menuBar()->isVisibleTo(graph));
        QCOMPARE(titles(graph), QStringList({"&File", "&Edit", "&Appearance", "&Analyze", "&Group"}) + tail);
        gWindowManager->toggleUserInterface();
        QVERIFY(gWindowManager->singleMainWindow);
        // Back in the workspace the window gives up its own menus and hides its bar, since the
        // main window's bar serves it again.
        QVERIFY(!graph->fileMenu && !graph->groupMenu);
        QVERIFY(!graph->menuBar()->isVisibleTo(graph));

        // The temporary folder is deleted when the test returns. Loading again without it takes
        // its programs out of the menus of the later tests.
        qunsetenv("VESPOLAR_PLUGIN_FOLDER");
        gProgramManager->LoadPlugIns();
    }

    void lastWindowClosedLeavesTheBar()
    {
        closeDocumentWindows();
        // A QPointer, because the test checks that closing really deleted the window.
        QPointer<GraphWindow> graph = graphWindow({3});
        activate(graph);
        const QStringList before = titles(mainWindow());
        // The log stays: hide it from the workspace's list by closing everything else, then
        // take the log's frame out for the moment.
        QMdiSubWindow* logFrame = qobject_cast<QMdiSubWindow*>(app()->logWindow->parentWidget());
        // Removing a frame from the workspace does not delete it but leaves it without a parent,
        // so it must be added again below.
        mainWindow()->workspace->removeSubWindow(logFrame);
        WindowManager::frameOf(graph)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!graph);
        QVERIFY(mainWindow()->workspace->subWindowList().isEmpty());
        // No window is active any more, yet the bar keeps the titles of the last one instead of
        // going empty.
        QVERIFY(!mainWindow()->activeGraphWindow && !mainWindow()->activeCalcTextWindow);
        QCOMPARE(titles(mainWindow()), before);
        // With no active window the forwarded commands must pass quietly, and save must report
        // false because nothing was saved.
        mainWindow()->tileGroups();
        mainWindow()->closeWindow();
        QVERIFY(!mainWindow()->save());
        mainWindow()->workspace->addSubWindow(logFrame);
        logFrame->show();
    }

    // ---- enable rules ----

    void fileMenuEnables_data()
    {
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("file");  // "saved", "new" or "deleted"
        QTest::addColumn<bool>("protocol");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("revert");
        // Save follows the change count alone. Revert also needs a file on disk to go back to, so
        // it is off for a graph without a path and for one whose file has been deleted.
        QTest::newRow("unchanged") << 0 << "saved" << false << false << false;
        QTest::newRow("changed, saved") << 1 << "saved" << false << true << true;
        QTest::newRow("changed, new") << 1 << "new" << false << true << false;
        QTest::newRow("changed, file deleted") << 1 << "deleted" << true << true << false;
    }

    void fileMenuEnables()
    {
        QFETCH(int, changes);
        QFETCH(QString, file);
        QFETCH(bool, protocol);
        QFETCH(bool, save);
        QFETCH(bool, revert);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("g.vplx"));
        // The file exists before the window is made, and in the "deleted" case is removed only
        // afterwards, so the window was opened on a file that was there. It can stay empty because
        // the document comes from the fixture.
        if (file != QLatin1String("new")) {
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly));
        }
        GraphWindow* graph = graphWindow({1}, path);
        // An empty path stands for a graph that was never saved.
        if (file == QLatin1String("new"))
            graph->fullPath.clear();
        if (file == QLatin1String("deleted"))
            QVERIFY(QFile::remove(path));
        graph->document->stimulusProtocolAvailable = protocol;
        graph->document->setChangeCount(changes);
        activate(graph);

        VespolarFileMenu* menu = mainWindow()->graphFileMenu;
        // The menu works out its state when it is about to show. Emitting the signal by hand runs
        // that step without opening a popup, which would have to be closed again.
        emit menu->aboutToShow();
        QCOMPARE(menu->activeGraphWindow.data(), graph);
        QCOMPARE(menu->saveItem->isEnabled(), save);
        QCOMPARE(menu->revertItem->isEnabled(), revert);
        QCOMPARE(menu->extractStimulusProtocolItem->isVisible(), protocol);
        const QList<QAction*> actions = menu->actions();
        // A hidden action stays in the menu's list, so the position between two separators and the
        // count of 18, separators included, hold with and without a protocol.
        const qsizetype at = actions.indexOf(menu->extractStimulusProtocolItem);
        QVERIFY(actions.at(at - 1)->isSeparator() && actions.at(at + 1)->isSeparator());
        QCOMPARE(actions.size(), 18);
    }

    // A disabled action ignores its shortcut. Save therefore has to follow the change count at
    // once, and not only when the menu opens, or its key would do nothing after the first change.
    void documentChangeEnablesSaveUnopened()
    {
        GraphWindow* graph = graphWindow({1});
        graph->document->setChangeCount(0);
        activate(graph);
        QVERIFY(!mainWindow()->graphFileMenu->saveItem->isEnabled());
        graph->document->incrementChangeCount();
        QVERIFY(mainWindow()->graphFileMenu->saveItem->isEnabled());
    }

    void graphEditMenuOnlyCopyAndPreferences()
    {
        activate(graphWindow({1}));
        QCOMPARE(enabledTexts(mainWindow()->graphEditMenu), QStringList({"Copy", "Preferences..."}));
    }

    // Each row lists the enabled Group items in menu order, and whether averaging is offered, for
    // one layout of traces.
    void viewMenusFollowTheCounts_data()
    {
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<bool>("average");
        // With a single group there is nothing to merge, arrange or step through. The several
        // traces inside it are what make masking and averaging available.
        QTest::newRow("one group of three traces")
            << QList<int>{3}
            << QStringList{"&Separate Traces", "&Group Traces", "Review Episodes...", "Mask Displayed",
                           "Mask Selected...", "&Show All", "&Hide", "&Delete"}
            << true;
        // Three groups turn on merging, arranging and stepping, but no group has more than one
        // trace, so masking and averaging are off.
        QTest::newRow("three groups of one trace")
            << QList<int>{1, 1, 1}
            << QStringList{"&Merge Traces", "&Separate Traces", "&Group Traces", "&Pile", "&Cascade", "&Tile",
                           "&Irregular Tile", "&Next", "&Previous", "&Show All", "&Hide", "&Delete"}
            << false;
        // Hiding and deleting are off as well when there is just one trace.
        QTest::newRow("one trace") << QList<int>{1} << QStringList{"&Group Traces", "&Show All"} << false;
    }

    void viewMenusFollowTheCounts()
    {
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, group);
        QFETCH(bool, average);
        GraphWindow* graph = graphWindow(groups);
        activate(graph);
        // Start from the opposite state, so that every item is seen to be set.
        for (QMenu* menu : {static_cast<QMenu*>(mainWindow()->groupMenu), static_cast<QMenu*>(mainWindow()->analyzeMenu)}) {
            for (QAction* action : menu->actions())
                action->setEnabled(!action->isEnabled());
        }
        emit mainWindow()->groupMenu->aboutToShow();
        emit mainWindow()->analyzeMenu->aboutToShow();
        QCOMPARE(enabledTexts(mainWindow()->groupMenu), group);
        QCOMPARE(mainWindow()->analyzeMenu->averageEpisodesItem->isEnabled(), average);
        // Only the averaging item is set when this menu opens. The others were enabled and then
        // flipped, so finding them still disabled shows that the menu left them alone.
        for (QAction* action : mainWindow()->analyzeMenu->actions()) {
            if (action != mainWindow()->analyzeMenu->averageEpisodesItem && !action->isSeparator())
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));  // untouched since flipped
        }
        // The Appearance menu does not depend on the counts: its eleven items, as listed in the
        // shortcut table, stay enabled for each layout.
        QCOMPARE(enabledTexts(mainWindow()->appearanceMenu).size(), 11);
    }

    void textFileMenuDecidesClose()
    {
        QPointer<VesCalcTextWindow> text = textWindow();
        auto* menu = qobject_cast<VespolarTextFileMenu*>(mainWindow()->fileMenu);
        QVERIFY(menu);
        int beeps = 0;
        // Counts beeps instead of sounding them. The lambda refers to a local variable, so the
        // beeper has to be reset before the test returns.
        app()->beeper = [&beeps] { ++beeps; };
        activate(app()->logWindow);
        // Activation alone changes the text and state of the item; the menu has not been opened.
        QCOMPARE(menu->closeItem->text(), QStringLiteral("Can't Close Log Window"));
        QVERIFY(!menu->closeItem->isEnabled() && !menu->revertItem->isEnabled());
        // Disabled: choosing it does nothing at all.
        menu->closeItem->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(app()->logWindow && app()->logWindow->isVisible());

        activate(text);
        QCOMPARE(menu->closeItem->text(), QStringLiteral("&Close"));
        QVERIFY(menu->closeItem->isEnabled());
        // An editor marked as modified could bring up the save question, and nothing here would
        // answer it.
        text->editor->document()->setModified(false);
        menu->closeItem->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!text);
        // Neither the refused close of the log nor the real close of the editor may beep.
        QCOMPARE(beeps, 0);
        app()->beeper = nullptr;
    }

    // ---- keys ----

    void shortcuts_data()
    {
        // The menu column holds object names, which the test looks up as children of the main
        // window. Texts must match exactly, and an empty sequence states that the item has no key.
        // On macOS Qt maps Ctrl to the Command key and Meta to the Control key.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("key");
        const auto row = [](const char* menu, const char* text, const QKeySequence& key) {
            // The menu name is part of the row name because items such as "&Close" and "&Quit"
            // occur in two menus.
            QTest::addRow("%s %s", menu, text) << QString::fromLatin1(menu) << QString::fromLatin1(text) << key;
        };
        const auto k = [](const char* text) { return QKeySequence(QString::fromLatin1(text)); };
        row("graphFileMenu", "&New Graph", k("Ctrl+N"));
        row("graphFileMenu", "New &Text Editor", k("Ctrl+Shift+N"));
        row("graphFileMenu", "New Ric&h Text", k("Ctrl+Meta+N"));
        row("graphFileMenu", "&Open...", k("Ctrl+O"));
        row("graphFileMenu", "&Import...", k("Ctrl+Shift+I"));
        row("graphFileMenu", "&Close", k("Ctrl+W"));
        row("graphFileMenu", "&Save", k("Ctrl+S"));
        row("graphFileMenu", "Save &As...", k("Ctrl+Shift+S"));
        row("graphFileMenu", "&Export...", k("Ctrl+E"));
        row("graphFileMenu", "&Revert to Saved", k("Ctrl+Shift+U"));
        row("graphFileMenu", "Extract Stimulus Protocol", QKeySequence());
        row("graphFileMenu", "Pa&ge Setup...", k("Ctrl+Shift+P"));
        row("graphFileMenu", "Page La&yout...", k("Ctrl+Shift+Meta+P"));
        row("graphFileMenu", "&Print...", k("Ctrl+P"));
        row("graphFileMenu", "&Quit", k("Ctrl+Q"));
        row("graphEditMenu", "&Undo", k("Ctrl+Z"));
        row("graphEditMenu", "&Redo", k("Ctrl+Shift+Z"));
        row("graphEditMenu", "&Cut", k("Ctrl+X"));
        row("graphEditMenu", "Copy", k("Ctrl+C"));
        row("graphEditMenu", "&Paste", k("Ctrl+V"));
        row("graphEditMenu", "&Delete", QKeySequence(Qt::Key_Delete));
        row("graphEditMenu", "Select &All", k("Ctrl+A"));
        row("graphEditMenu", "Preferences...", QKeySequence());
        row("appearanceMenu", "&Symbol, Line and Legend...", k("Ctrl+Shift+O"));
        row("appearanceMenu", "&Axis, Grid and Scale Bar...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus));
        row("appearanceMenu", "&Assign X and Y Columns...", k("Ctrl+Shift+V"));
        row("appearanceMenu", "&Assign Error Bar Columns...", k("Ctrl+Shift+T"));
        row("appearanceMenu", "Event Markers...", QKeySequence());
        row("appearanceMenu", "&Interval Bars...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus));
        row("appearanceMenu", "&Notes...", QKeySequence());
        row("appearanceMenu", "Change Axis Range...", QKeySequence());
        row("appearanceMenu", "Default Axis Range", k("Ctrl+Shift+D"));
        row("appearanceMenu", "Copy Axis Style", QKeySequence());
        row("appearanceMenu", "Paste Axis Style", k("Ctrl+Alt+V"));
        row("analyzeMenu", "&Scale and Offset X...", k("Ctrl+Shift+X"));
        row("analyzeMenu", "&Scale and Offset Y...", k("Ctrl+Shift+Y"));
        row("analyzeMenu", "&Change X Zero...", k("Ctrl+Shift+0"));
        row("analyzeMenu", "&Normalize...", k("Ctrl+Shift+1"));
        row("analyzeMenu", "&Subtract Baseline...", k("Ctrl+Shift+B"));
        row("analyzeMenu", "&Filter...", k("Ctrl+Shift+F"));
        row("analyzeMenu", "&Mouse Measure...", k("Ctrl+Shift+M"));
        row("analyzeMenu", "Cursor Measure...", k("Ctrl+Shift+C"));
        row("analyzeMenu", "Measure Peaks and Shapes...", k("Ctrl+Shift+K"));
        row("analyzeMenu", "Convert to Histogram...", k("Ctrl+Shift+H"));
        row("analyzeMenu", "Power Spectrum...", k("Ctrl+Shift+W"));
        row("analyzeMenu", "Cross Correlate...", k("Ctrl+Shift+R"));
        row("analyzeMenu", "Fit Line...", k("Ctrl+Shift+L"));
        row("analyzeMenu", "Fit Exponential...", k("Ctrl+Shift+E"));
        row("analyzeMenu", "Fit General...", k("Ctrl+Shift+G"));
        row("analyzeMenu", "Average Episodes...", k("Ctrl+Shift+A"));
        row("analyzeMenu", "Copy Analysis Settings", QKeySequence());
        row("analyzeMenu", "Paste Analysis Settings", k("Ctrl+Alt+Shift+V"));
        row("groupMenu", "&Merge Traces", k("Ctrl+Alt+M"));
        row("groupMenu", "&Separate Traces", k("Ctrl+Alt+S"));
        row("groupMenu", "&Group Traces", k("Ctrl+Alt+G"));
        row("groupMenu", "Review Episodes...", k("Ctrl+Alt+R"));
        row("groupMenu", "Mask Displayed", QKeySequence(Qt::CTRL | Qt::Key_Slash));
        row("groupMenu", "Mask Selected...", QKeySequence(Qt::CTRL | Qt::Key_Backslash));
        row("groupMenu", "&Pile", k("Ctrl+Alt+P"));
        row("groupMenu", "&Cascade", k("Ctrl+Alt+C"));
        row("groupMenu", "&Tile", k("Ctrl+Alt+T"));
        row("groupMenu", "&Irregular Tile", k("Ctrl+Alt+Shift+T"));
        row("groupMenu", "&Next", QKeySequence(Qt::META | Qt::Key_Tab));
        row("groupMenu", "&Previous", QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Tab));
        row("groupMenu", "&Show All", QKeySequence());
        row("groupMenu", "&Hide", k("Ctrl+Alt+H"));
        row("groupMenu", "&Delete", k("Ctrl+Meta+D"));
        row("fileMenu", "&New Graph", k("Ctrl+N"));
        row("fileMenu", "&New Text Editor", k("Ctrl+Shift+N"));
        row("fileMenu", "New Rich &Text", k("Ctrl+Meta+N"));
        row("fileMenu", "&Open...", k("Ctrl+O"));
        row("fileMenu", "&Import...", k("Ctrl+Shift+I"));
        row("fileMenu", "&Close", k("Ctrl+W"));
        row("fileMenu", "&Save", k("Ctrl+S"));
        row("fileMenu", "Save &As...", k("Ctrl+Shift+S"));
        row("fileMenu", "&Revert to Saved", k("Ctrl+Shift+U"));
        row("fileMenu", "Pa&ge Setup...", k("Ctrl+Shift+P"));
        row("fileMenu", "&Print...", k("Ctrl+P"));
        row("fileMenu", "&Quit", k("Ctrl+Q"));
    }

    void shortcuts()
    {
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(QKeySequence, key);
        // "fileMenu" belongs to the text window's set and the other names to the graph window's,
        // so the matching kind of window is made active first. The casts give both branches one
        // type.
        activate(menu == QLatin1String("fileMenu") ? static_cast<QWidget*>(textWindow())
                                                   : static_cast<QWidget*>(graphWindow({1})));
        // Direct children only, so that a menu of the same name deeper in the window tree cannot
        // be taken for the main window's own.
        auto* found = mainWindow()->findChild<QMenu*>(menu, Qt::FindDirectChildrenOnly);
        QVERIFY(found);
        QAction* action = item(found, text);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), key);
    }

    // When two enabled actions in one window share a key, Qt reports it as ambiguous and triggers
    // neither. The same key may well occur in both sets, as Ctrl+N does, so the collection starts
    // afresh for each window.
    void noKeyTwiceInAMenuSet()
    {
        GraphWindow* graph = graphWindow({1});
        VesCalcTextWindow* text = textWindow();
        for (QWidget* window : {static_cast<QWidget*>(graph), static_cast<QWidget*>(text)}) {
            activate(window);
            QMap<QKeySequence, QString> seen;
            const QStringList programs = programMenuTitles();
            // A std::function, because the walk calls itself for submenus. A failed check inside
            // it ends only the current call.
            std::function<void(QMenu*)> walk = [&](QMenu* menu) {
                for (QAction* action : menu->actions()) {
                    if (action->menu())
                        walk(action->menu());
                    if (action->shortcut().isEmpty())
                        continue;
                    QVERIFY2(!seen.contains(action->shortcut()),
                             qPrintable(action->text() + " and " + seen.value(action->shortcut())));
                    seen.insert(action->shortcut(), action->text());
                }
            };
            for (QAction* entry : mainWindow()->menuBar()->actions()) {
                // The menus of plug-in programs are recognised by object name and left out; only
                // the built-in sets are compared.
                if (entry->menu() && !programs.contains(entry->menu()->objectName()))
                    walk(entry->menu());
            }
            // Without this, menus that came out empty would pass, as they hold no key twice.
            QVERIFY(seen.size() > 10);
        }
    }

    void sharedKeysReachTheApplicationItems()
    {
        // Turns Qt's warning about an ambiguous shortcut into a failure, in addition to the check
        // that the command ran.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("[Aa]mbiguous")));
        GraphWindow* graph = graphWindow({1});
        activate(graph);
        mainWindow()->activateWindow();
        // Shortcuts are delivered only in the active window, so the key presses have to wait for
        // it.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        const int texts = int(gWindowManager->textWindowList().size());
        // The count of text windows shows that the command ran, and ran once: a second action on
        // the same key would open another or block both.
        QTest::keyClick(mainWindow(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(int(gWindowManager->textWindowList().size()), texts + 1);

        // The new editor may have become the current window, so the graph is brought back before
        // the second key.
        activate(graph);
        ModalAnswerer answerer;
        // Arranged before the key press, since a modal dialog would keep keyClick from returning
        // until it is answered.
        answerer.clickButton(QStringLiteral("Cancel"));
        QTest::keyClick(mainWindow(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        // Waits for the answer, so a dialog that opens only after keyClick has returned is counted
        // too.
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failure()));
    }

    // ---- request protocol ----

    void requestOnceAfterManyRebuilds()
    {
        // Rebuilding the menus must not pile up connections. If each of the ten rebuilds left one
        // behind, a single opening would send the request several times.
        GraphWindow* graph = graphWindow({2});
        activate(graph);
        for (int i = 0; i < 10; ++i)
            mainWindow()->rebuildMenus();
        // Attached after the rebuilds, so that it watches the menu in use now and not one that a
        // rebuild may have replaced.
        QSignalSpy requests(mainWindow()->groupMenu, &GroupMenu::getActiveGraphViewForGroupMenu);
        emit mainWindow()->groupMenu->aboutToShow();
        QCOMPARE(requests.size(), 1);
        // The request carries no return value; the answer is the view that the receiver has stored
        // in the menu by the time the signal returns.
        QCOMPARE(mainWindow()->groupMenu->activeGraphView.data(), graph->graphView);
    }

    void ownMenusTargetTheirWindow()
    {
        // Switched before the windows are made, so graphWindow gives them no parent and they get
        // menus of their own.
        gWindowManager->toggleUserInterface();
        GraphWindow* first = graphWindow({1});
        GraphWindow* second = graphWindow({1, 1});
        for (GraphWindow* graph : {first, second}) {
            QVERIFY(graph->fileMenu && graph->analyzeMenu && graph->groupMenu);
            emit graph->fileMenu->aboutToShow();
            emit graph->analyzeMenu->aboutToShow();
            emit graph->groupMenu->aboutToShow();
            QCOMPARE(graph->fileMenu->activeGraphWindow.data(), graph);
            QCOMPARE(graph->analyzeMenu->activeGraphView.data(), graph->graphView);
            QCOMPARE(graph->groupMenu->activeGraphView.data(), graph->graphView);
        }
        // Two groups can be piled and one cannot. The different states show that opening one
        // window's menu does not touch the other's.
        QVERIFY(second->groupMenu->pileItem->isEnabled() && !first->groupMenu->pileItem->isEnabled());
        // Closed by hand while still separate, because cleanup walks only the windows in the
        // workspace.
        first->close();
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gWindowManager->toggleUserInterface();
    }

    // A plain widget has no window to answer the menus' requests. They must then stay empty, and
    // initializing or opening them must not fail on the absent target.
    void menuWithoutMainWindowStaysEmpty()
    {
        QWidget plain;
        // Declared after the widget and so destroyed before it, which keeps the widget from
        // deleting a menu on the stack as its child.
        GroupMenu group(&plain, QStringLiteral("groupMenu"));
        VespolarFileMenu file(&plain, QStringLiteral("fileMenu"));
        VespolarTextFileMenu textFile(&plain, QStringLiteral("textFileMenu"));
        group.initialize();
        file.initialize();
        textFile.initialize();
        emit group.aboutToShow();
        QVERIFY(group.actions().isEmpty() && file.actions().isEmpty() && textFile.actions().isEmpty());
    }

    // ---- forwarding ----

    void forwardingTableMatchesTheWindows()
    {
        // The table names slots as text, so the compiler cannot see a wrong signature. Looking
        // each one up in the meta objects finds it here, before a command silently goes nowhere.
        GraphWindow graph(nullptr, QStringLiteral("g"));
        VespolarTextWindow text(nullptr, QStringLiteral("t"), {}, false);
        for (const VespolarMainWindow::Forward& row : VespolarMainWindow::forwardingTable()) {
            QVERIFY2(mainWindow()->metaObject()->indexOfSlot(row.slot) >= 0, row.slot);
            // A null entry means that this kind of window does not take the command.
            if (row.graphSlot)
                QVERIFY2(graph.metaObject()->indexOfMethod(row.graphSlot) >= 0, row.graphSlot);
            if (row.textSlot)
                QVERIFY2(text.metaObject()->indexOfMethod(row.textSlot) >= 0, row.textSlot);
        }
        // Pins the size, so adding or dropping a row has to be a deliberate change here too.
        QCOMPARE(VespolarMainWindow::forwardingTable().size(), 80);
    }

    void printingCommandsReachTheGraphWindow()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto* graph = graphWindow({1});
        activate(graph);

        int setups = 0;
        // Stands in for the system dialog, which would block the test. The setter hands back the
        // previous runner, which is restored straight after the command.
        const auto previousSetup = PrintDialogs::setPageSetupRunner([&](QPrinter& printer, QWidget*) {
            ++setups;
            return &printer == graph->printer();
        });
        mainWindow()->pageSetup();
        PrintDialogs::setPageSetupRunner(previousSetup);
        QCOMPARE(setups, 1);

        const QString pdf = folder.filePath(QStringLiteral("forwarded.pdf"));
        const auto previousPrint = PrintDialogs::setPrintDialogRunner([&](QPrinter& printer, QWidget*) {
            // Sends the output to a file and accepts, so the window's real printing code runs
            // without a printer. A file with content is the proof that it did.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        mainWindow()->print();
        PrintDialogs::setPrintDialogRunner(previousPrint);
        QVERIFY(QFileInfo(pdf).size() > 0);

        ModalAnswerer answerer;
        // The name is checked while the dialog is open, which shows that this command, and not
        // some other dialog, was reached.
        answerer.clickButton(QStringLiteral("Cancel"),
                             [](QWidget* modal) { QCOMPARE(modal->objectName(), QStringLiteral("LayoutDialog")); });
        mainWindow()->pageLayout();
        QVERIFY(answerer.waitUntilDone());
    }

    // Goes through the whole table twice, once with the graph active and once with the text
    // window. For each row the active window must have recorded exactly the slot in its column, or
    // nothing where the entry is null, and the other window must have recorded nothing in either
    // case.
    void forwardsReachTheActiveWindowOnly()
    {
        auto* graph = graphWindow<SpyGraphWindow>({2});
        auto* text = textWindow<SpyTextWindow>();
        Trace* first = graph->document->traces.at(0);
        Trace* second = graph->document->traces.at(1);

        // Invokes a main window slot by its table text. invokeMethod wants the bare name, so the
        // two brackets are cut off: "save()" becomes "save". The two slots that take arguments are
        // called directly, with values that can be recognised afterwards.
        const auto call = [&](const char* slot) {
            if (qstrcmp(slot, "crossCorrelateTraces(Trace*,Trace*,GraphDocument*)") == 0)
                mainWindow()->crossCorrelateTraces(first, second, graph->document);
            else if (qstrcmp(slot, "spreadsheetValueChanged(int,int)") == 0)
                mainWindow()->spreadsheetValueChanged(4, 7);
            else
                QVERIFY(QMetaObject::invokeMethod(mainWindow(), QByteArray(slot).chopped(2).constData()));
        };
        for (QWidget* active : {static_cast<QWidget*>(graph), static_cast<QWidget*>(text)}) {
            activate(active);
            for (const VespolarMainWindow::Forward& row : VespolarMainWindow::forwardingTable()) {
                // Emptied for each row, so that a call left from the row before cannot pass for
                // this one.
                graph->calls.clear();
                graph->arguments.clear();
                text->calls.clear();
                text->arguments.clear();
                call(row.slot);
                const char* expected = active == graph ? row.graphSlot : row.textSlot;
                const QStringList reached = active == graph ? graph->calls : text->calls;
                const QStringList other = active == graph ? text->calls : graph->calls;
                QCOMPARE(reached, expected ? QStringList{QString::fromLatin1(expected)} : QStringList());
                QVERIFY2(other.isEmpty(), row.slot);
                // value(0) gives an empty list when nothing was recorded, so the comparison fails
                // instead of reading past the end. The explicit type makes the last variant hold a
                // plain GraphDocument pointer, like the recorded one.
                if (active == graph && QByteArray(row.slot).startsWith("crossCorrelateTraces"))
                    QCOMPARE(graph->arguments.value(0),
                             (QVariantList{QVariant::fromValue(first), QVariant::fromValue(second),
                                           QVariant::fromValue<GraphDocument*>(graph->document)}));
                if (active == graph && QByteArray(row.slot).startsWith("spreadsheetValueChanged"))
                    QCOMPARE(graph->arguments.value(0), (QVariantList{4, 7}));
                // The main window's saveAs() takes no argument, but the text window's slot does;
                // the forward has to supply true.
                if (active == text && QByteArray(row.slot) == "saveAs()")
                    QCOMPARE(text->arguments.value(0), QVariantList{true});
            }
        }

        mainWindow()->windowActivated(nullptr);
        QVERIFY(mainWindow()->activeCalcTextWindow);  // windows remain: a focus change only
        // Puts the main window in the state of having no active document while both windows still
        // exist to record a stray call. No row may reach either of them.
        mainWindow()->activeGraphWindow = nullptr;
        mainWindow()->activeCalcTextWindow = nullptr;
        graph->calls.clear();
        text->calls.clear();
        for (const VespolarMainWindow::Forward& row : VespolarMainWindow::forwardingTable())
            call(row.slot);
        QVERIFY(graph->calls.isEmpty() && text->calls.isEmpty());
    }

    // ---- activation ----

    void setActiveWindowWaitsForAPick()
    {
        GraphWindow* graph = graphWindow({1});
        activate(graph);
        GraphView* view = graph->graphView;
        // Takes the activation away, so that a later change of the main window's active state can
        // only come from setActiveWindow.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // While a point measurement is under way, setActiveWindow must neither bring the main
        // window forward nor touch the modifier flags that the view holds.
        view->pointMeasureActive = true;
        view->shiftDown = view->optionDown = view->commandDown = view->controlDown = true;
        mainWindow()->setActiveWindow();
        QVERIFY(!mainWindow()->isActiveWindow());
        QVERIFY(view->shiftDown && view->optionDown && view->commandDown && view->controlDown);

        // With the measurement over, the same call activates the main window and clears all four
        // flags, so no key counts as still held down.
        view->pointMeasureActive = false;
        mainWindow()->setActiveWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        QVERIFY(!view->shiftDown && !view->optionDown && !view->commandDown && !view->controlDown);
    }

    // Pictures of the main window with each menu set, and with the Group menu open, written
    // into the build tree.
    void screenshotsOfTheMenuSets()
    {
        GraphWindow* graph = app()->newGraphWindow();
        QVERIFY(graph);
        VesCalcTextWindow* text = textWindow();
        text->editor->setPlainText(QStringLiteral("1+2\n"));
        mainWindow()->resize(1000, 720);
        mainWindow()->workspace->tileSubWindows();
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);

        activate(text);
        QVERIFY(mainWindow()->grab().save(folder + QStringLiteral("/mainwindow-text.png")));
        activate(graph);
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        // Exposure says only that the window is on screen; the pause gives pending layout and
        // painting time to finish before the picture is taken.
        QTest::qWait(200);
        QPixmap picture = mainWindow()->grab();
        QVERIFY(picture.save(folder + QStringLiteral("/mainwindow-graph.png")));

        QMenu* menu = mainWindow()->groupMenu;
        const QRect entry = mainWindow()->menuBar()->actionGeometry(menu->menuAction());
        // The entry's rectangle is relative to the menu bar. Converted to the main window it
        // serves twice: mapped to the screen it places the popup, and as it stands it places the
        // menu in the picture.
        const QPoint at = mainWindow()->menuBar()->mapTo(mainWindow(), entry.bottomLeft());
        menu->popup(mainWindow()->mapToGlobal(at));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QPainter painter(&picture);
        // An open menu is a window of its own and is not part of the main window's grab, so its
        // picture is painted in where it dropped down.
        painter.drawPixmap(at, menu->grab());
        // Painting has to be ended before the pixmap is saved.
        painter.end();
        menu->hide();
        QVERIFY(picture.save(folder + QStringLiteral("/mainwindow-group-menu.png")));
    }

    // ---- closing the main window (last: the quit flag stays set) ----

    void closingTheMainWindowRunsTheQuit()
    {
        // Counts the requests to close and turns them down while refuse is set, which stands for a
        // user who cancels the quit.
        class RefusingGraph : public GraphWindow
        {
        public:
            using GraphWindow::GraphWindow;
            bool refuse = true;
            int asked = 0;

        protected:
            void closeEvent(QCloseEvent* event) override
            {
                ++asked;
                if (refuse)
                    event->ignore();
                else
                    GraphWindow::closeEvent(event);
            }
        };
        QVERIFY(!app()->quitting);
        QPointer<RefusingGraph> graph = graphWindow<RefusingGraph>({2});
        // An unsaved change, so that the quit accepted at the end has a reason to ask its save
        // question.
        graph->document->setChangeCount(1);
        // The quit deletes the main window and the log, so both are followed through QPointers and
        // not through the globals.
        QPointer<VespolarMainWindow> window = mainWindow();
        QPointer<VesCalcTextWindow> log = app()->logWindow.data();
        int beeps = 0;
        app()->beeper = [&beeps] { ++beeps; };

        // Closing the main window is refused at first and starts the quit instead. The quit may
        // run after close() has returned, which is why the next check waits for the graph to be
        // asked.
        QVERIFY(!window->close());
        QTRY_COMPARE(graph->asked, 1);  // the quit ran, and was refused
        QVERIFY(!app()->quitting);
        // Gives deletions that may have been posted time to run, so the checks below would notice
        // a window that was on its way out.
        QTest::qWait(50);
        QVERIFY(window && window->isVisible() && graph && log);
        // A refused quit must not have touched the unsaved change.
        QCOMPARE(graph->document->changeCount(), 1);

        // Again: the quit runs again and is refused again, with no word from the log.
        QVERIFY(!window->close());
        QTRY_COMPARE(graph->asked, 2);
        QTest::qWait(50);
        QVERIFY(window && graph && log && !app()->quitting);
        QCOMPARE(beeps, 0);
        // Reset before the part that tears everything down, as the lambda refers to a local
        // variable.
        app()->beeper = nullptr;

        // The save question answered "Don't Save": the whole quit runs and takes the main window.
        graph->refuse = false;
        ModalAnswerer dontSave(5000);
        // Arranged before close(), since the question may come up at any time once the quit has
        // started.
        dontSave.clickButton(QStringLiteral("Don't Save"));
        window->close();
        // The window counts as gone when the QPointer turns null, which happens on deletion and
        // not on mere hiding.
        QTRY_VERIFY(!window);
        QVERIFY(app()->quitting && !graph && !log && !gVespolarMainWindow);
    }
};

// Sets the application up step by step, without its normal start. The mode has to be chosen after
// the window manager exists and before the main window is created. The log comes after the main
// window, whose workspace holds its frame. The test object is made last, when all that its slots
// use is in place.
int main(int argc, char** argv)
{
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    // The tests close windows all the time; none of that may end the application on its own.
    application.setQuitOnLastWindowClosed(false);
    application.setGlobalValues();
    application.createTextSearch();
    application.createWindowManager();
    gWindowManager->singleMainWindow = true;
    application.createInterpreter();
    application.createProgramManager();
    application.createTextBuffer();
    application.createConnections();
    application.createMainWindow();
    application.createLogWindow();
    MainWindowMenusTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowmenus.moc"
