/*
 * Directs the menus and commands of one main window to the graph, text or spreadsheet window that
 * is active in its workspace. createMenus() makes the menus, then connects the workspace's
 * activation signal. An activation goes to windowActivated(), which sets the three active-window
 * pointers, and on to rebuildMenus(), which fills the menu bar to match. Command slots pass their
 * own signature to forward(), which finds the row in forwardingTable() and calls the active
 * window's slot by name. The destructor cuts the activation signal before it deletes the menus,
 * because a rebuild would use them.
 */
#include "graph-window/VespolarMainWindow.h"

#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/EditMenu.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/SelectedTextMenu.h"
#include "graph-window/SpreadsheetWindow.h"
#include "graph-window/VespolarHelpMenu.h"
#include "graph-window/VespolarMenus.h"
#include "graph-window/VespolarTextWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>

#include <utility>

// The destructor resets this to null when it points at the window being destroyed, so users have
// to test it.
VespolarMainWindow* gVespolarMainWindow = nullptr;

namespace {

// A workspace frame's own Close takes the Close key too, and two owners of one key leave
// it dead: the menu bar's "&Close" keeps it.
void releaseFrameCloseKey(QMdiSubWindow* frame)
{
    if (!frame || !frame->systemMenu())
        return;
    // The key goes through translation under the file menu's context, so a translated Close key is
    // the one taken off the frame, not a fixed Ctrl+W.
    const QKeySequence closeKey(QCoreApplication::translate("VespolarFileMenu", "CTRL+W", "File--Close Cmd key"));
    for (QAction* action : frame->systemMenu()->actions()) {
        // Only the matching key is dropped. A Close action with Ctrl+F4 and Ctrl+W keeps Ctrl+F4.
        // On later activations of the same frame nothing matches and the action is left alone.
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(closeKey) > 0)
            action->setShortcuts(keys);
    }
}

} // namespace

// No menus exist after construction; createMenus() makes them, which is why many methods here test
// a menu pointer before using it.
VespolarMainWindow::VespolarMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : VesCalcMainWindow(parent, name, flags)
{
}

// Runs while the base class part is still whole, so the workspace can still be reached. The
// disconnect names this window as receiver and so removes both activation handlers made in
// createMenus().
VespolarMainWindow::~VespolarMainWindow()
{
    // The workspace reports activations while its windows go; the menus leave first.
    if (workspace)
        disconnect(workspace, nullptr, this, nullptr);
    deleteGraphMenus(graphFileMenu, graphEditMenu, appearanceMenu, analyzeMenu, groupMenu);
    delete selectedTextMenu;
    selectedTextMenu = nullptr;
    // exchange() sets the member to null before the menu is deleted, so code reached from the
    // menu's destructor finds null and not a half-destroyed object.
    delete std::exchange(spreadsheetFileMenu, nullptr);
    delete std::exchange(spreadsheetEditMenu, nullptr);
    delete helpMenu;
    helpMenu = nullptr;
    // The settings are saved before the global pointer is cleared, so the window manager can still
    // find this window through it.
    if (gVespolarWindowManager)
        gVespolarWindowManager->saveVespolarSingleMainWindowManagerSettings();
    // Another main window may have taken the global pointer; then it stays as it is.
    if (gVespolarMainWindow == this)
        gVespolarMainWindow = nullptr;
}

// All the menus are made before the activation signal is connected, so the first activation finds
// them ready. They are empty of any choice of window here: rebuildMenus() picks the set to show.
void VespolarMainWindow::createMenus()
{
    graphFileMenu = new VespolarFileMenu(this, QStringLiteral("graphFileMenu"));
    graphEditMenu = new VespolarEditMenu(this, QStringLiteral("graphEditMenu"));
    appearanceMenu = new AppearanceMenu(this, QStringLiteral("appearanceMenu"));
    analyzeMenu = new AnalyzeMenu(this, QStringLiteral("analyzeMenu"));
    groupMenu = new GroupMenu(this, QStringLiteral("groupMenu"));
    helpMenu = new VespolarHelpMenu(this, QStringLiteral("helpMenu"));
    fileMenu = new VespolarTextFileMenu(this, QStringLiteral("fileMenu"));
    editMenu = new EditMenu(this, QStringLiteral("editMenu"));
    formatMenu = new TextFormatMenu(this, QStringLiteral("formatMenu"));
    selectedTextMenu = new SelectedTextMenu(this, QStringLiteral("selectedTextMenu"));
    spreadsheetFileMenu = new SpreadsheetFileMenu(this, QStringLiteral("spreadsheetFileMenu"));
    spreadsheetEditMenu = new SpreadsheetEditMenu(this, QStringLiteral("spreadsheetEditMenu"));

    // Without a workspace there are no activations to follow, and the menus are made but not
    // filled from here.
    if (!workspace)
        return;
    // Qt calls slots in the order they were connected, so the active-window pointers and the menu
    // bar are up to date before the text search below gets its editor. The frame's key is released
    // first, before the menus are filled.
    connect(workspace, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* subWindow) {
        releaseFrameCloseKey(subWindow);
        windowActivated(subWindow ? subWindow->widget() : nullptr);
    });
    // A null activation is skipped, so the search keeps its last editor when focus leaves the
    // workspace.
    connect(workspace, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* subWindow) {
        if (subWindow && gTextSearch)
            gTextSearch->setTextEditor(subWindow->widget());
    });
}

// Takes the widget inside the workspace frame, not the frame itself. On a mere loss of focus it
// returns early, which keeps the active pointers and the menus, so a command chosen from outside
// the workspace still has its target.
void VespolarMainWindow::windowActivated(QWidget* window)
{
    // A null activation while windows remain is focus leaving the workspace.
    if (!window && workspace && !workspace->subWindowList().isEmpty())
        return;
    // The last window gone: the window manager hears of it too.
    if (!window && gWindowManager)
        gWindowManager->windowActivated(nullptr);
    // qobject_cast gives null for null and for another type, so all three pointers are rewritten
    // on each pass and none is left from the window before. A spreadsheet, for example, clears the
    // graph and text pointers.
    activeGraphWindow = qobject_cast<GraphWindow*>(window);
    activeCalcTextWindow = qobject_cast<VesCalcTextWindow*>(window);
    activeSpreadsheetWindow = qobject_cast<SpreadsheetWindow*>(window);
    rebuildMenus();
}

// Tests the pointers in the order graph, text, spreadsheet and fills the bar for the first one
// set. With none set, as after the last window has closed, the menu bar is left untouched here.
void VespolarMainWindow::rebuildMenus()
{
    if (activeGraphWindow)
        fillGraphMenuBar(this, graphFileMenu, graphEditMenu, appearanceMenu, analyzeMenu, groupMenu, helpMenu);
    else if (activeCalcTextWindow)
        fillCalculatorMenuBar(this, fileMenu, editMenu, formatMenu, helpMenu, [this] {
            if (!selectedTextMenu)
                return;
            // This runs again whenever a text window is activated. UniqueConnection keeps one
            // connection per editor; otherwise one change of selection would update the menu
            // several times. It works because the slot is a member function: Qt cannot recognise a
            // repeated lambda.
            connect(activeCalcTextWindow->editor, &QTextEdit::selectionChanged, selectedTextMenu,
                    &SelectedTextMenu::updateSelectedTextMenu, Qt::UniqueConnection);
            selectedTextMenu->initialize();
        });
    else if (activeSpreadsheetWindow) {
        // The graph and text cases leave the whole bar to helper functions. This case empties it
        // itself first, so that the menus of the window before do not stay beside the
        // spreadsheet's.
        menuBar()->clear();
        if (spreadsheetFileMenu)
            spreadsheetFileMenu->initialize();
        if (spreadsheetEditMenu)
            spreadsheetEditMenu->initialize();
        // Comes after the spreadsheet's own menus and brings in the shared Help menu.
        finishMenuBar(this, helpMenu);
    }
}

// Graph and spreadsheet windows look after their own menus; any other window, null included, goes
// to the base class. removeMenus() sorts windows the same way, so a type added to one belongs in
// the other too.
void VespolarMainWindow::addMenus(QWidget* window)
{
    if (auto* graph = qobject_cast<GraphWindow*>(window))
        graph->createMenus();
    else if (auto* sheet = qobject_cast<SpreadsheetWindow*>(window))
        sheet->createMenus();
    else
        VesCalcMainWindow::addMenus(window);
}

void VespolarMainWindow::removeMenus(QWidget* window)
{
    if (auto* graph = qobject_cast<GraphWindow*>(window))
        graph->clearMenus();
    else if (auto* sheet = qobject_cast<SpreadsheetWindow*>(window))
        sheet->clearMenus();
    else
        VesCalcMainWindow::removeMenus(window);
}

// ---- request slots ----

void VespolarMainWindow::setActiveGraphWindowForFileMenu()
{
    // The setters in this group push the current target into a menu. They do nothing before the
    // menu exists, and they store null when no window of the kind is active, so the menu does not
    // keep an earlier target.
    if (graphFileMenu)
        graphFileMenu->activeGraphWindow = activeGraphWindow;
}

void VespolarMainWindow::setActiveGraphViewForAnalyzeMenu()
{
    // The menu works on the view inside the window, so the window is tested before its view is
    // read.
    if (analyzeMenu)
        analyzeMenu->activeGraphView = activeGraphWindow ? activeGraphWindow->graphView : nullptr;
}

void VespolarMainWindow::setActiveGraphViewForGroupMenu()
{
    if (groupMenu)
        groupMenu->activeGraphView = activeGraphWindow ? activeGraphWindow->graphView : nullptr;
}

void VespolarMainWindow::setActiveTextWindowForFileMenu()
{
    // data() takes the plain pointer out of the guarded one. The menu's copy is current only as of
    // this call.
    if (fileMenu)
        fileMenu->activeTextWindow = activeCalcTextWindow.data();
}

void VespolarMainWindow::setEditMenuSpreadsheetWindow()
{
    if (spreadsheetEditMenu)
        spreadsheetEditMenu->spreadsheetWindow = activeSpreadsheetWindow;
}

// ---- activation ----

bool VespolarMainWindow::activeGraphPicking() const
{
    // False when no graph window is active, so callers need no test of their own.
    return activeGraphWindow && activeGraphWindow->pickingInProgress();
}

// A modifier key released while another program has the focus sends its release there, not here. A
// flag could then stay true and turn the next plain click into a modified one, so all four are
// reset on activation.
void VespolarMainWindow::clearModifierFlags()
{
    if (!activeGraphWindow || !activeGraphWindow->graphView)
        return;
    GraphView* view = activeGraphWindow->graphView;
    view->shiftDown = false;
    view->optionDown = false;
    view->commandDown = false;
    view->controlDown = false;
}

void VespolarMainWindow::setActiveWindow()
{
    // A pick in progress stops the whole request: the window is not raised and the modifier flags
    // the pick may depend on are kept.
    if (activeGraphPicking())
        return;
    raise();
    activateWindow();
    clearModifierFlags();
}

void VespolarMainWindow::changeEvent(QEvent* event)
{
    // The base class sees the event first, and sees every kind of change; only activation changes
    // are handled further.
    VesCalcMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

void VespolarMainWindow::windowActivationChange(bool oldActive)
{
    // An activation by the window system cannot be refused; a pick in progress keeps its keys.
    if (!oldActive && isActiveWindow() && !activeGraphPicking())
        clearModifierFlags();
}

void VespolarMainWindow::closeEvent(QCloseEvent* event)
{
    // A close has two passes. The first, with quitting false, is ignored and turned into a request
    // to quit. If the quit goes ahead with quitting set, the close it makes comes back here and
    // reaches the base class.
    auto* app = calcApp();
    if (app && !app->quitting) {
        // The quit closes this window itself when it goes through, which it cannot do inside
        // this close; refused or put off, all stays open.
        event->ignore();
        // Queued, so the quit starts from the event loop after this handler has returned. A direct
        // call would run it inside the close that has just been ignored.
        QMetaObject::invokeMethod(app, &VesCalcApplication::quitViaMenu, Qt::QueuedConnection);
        return;
    }
    VesCalcMainWindow::closeEvent(event);
}

// ---- forwarding ----

const QList<VespolarMainWindow::Forward>& VespolarMainWindow::forwardingTable()
{
    // Main-window slot, graph-window slot, text-window slot, spreadsheet-window slot.
    static const QList<Forward> table = {
        {"save()", "save()", "save()"},
        {"saveAs()", "saveAs(bool)", "saveAs(bool)"},
        {"revert()", "revert()", "revert()"},
        {"print()", "print()", "print()"},
        {"pageSetup()", "pageSetup()", "pageSetup()"},
        {"closeWindow()", "closeWindow()", "close()", "closeWindow()"},
        {"editCopy()", "editCopy()", "editCopy()", "editCopy()"},
        {"editSelectAll()", nullptr, "editSelectAll()", "editSelectAll()"},
        {"pageLayout()", "pageLayout()", nullptr},
        {"exportGraph()", "exportGraph()", nullptr},
        {"mouseMeasure()", "mouseMeasure()", nullptr},
        {"mouseMeasureNoBypass()", "mouseMeasureNoBypass()", nullptr},
        {"cursorMeasure()", "cursorMeasure()", nullptr},
        {"cursorMeasureNoBypass()", "cursorMeasureNoBypass()", nullptr},
        {"subtractBaseline()", "subtractBaseline()", nullptr},
        {"filter()", "filter()", nullptr},
        {"resetXZero()", "resetXZero()", nullptr},
        {"fitLine()", "fitLine()", nullptr},
        {"fitExponential()", "fitExponential()", nullptr},
        {"fitGeneral()", "fitGeneral()", nullptr},
        {"scaleAndOffsetX()", "scaleAndOffsetX()", nullptr},
        {"scaleAndOffsetY()", "scaleAndOffsetY()", nullptr},
        {"normalize()", "normalize()", nullptr},
        {"peakMeasure()", "peakMeasure()", nullptr},
        {"convertToHistogram()", "convertToHistogram()", nullptr},
        {"powerSpectrum()", "powerSpectrum()", nullptr},
        {"crossCorrelate()", "crossCorrelate()", nullptr},
        {"crossCorrelateTraces(Trace*,Trace*,GraphDocument*)", "crossCorrelateTraces(Trace*,Trace*,GraphDocument*)",
         nullptr},
        {"averageEpisodes()", "averageEpisodes()", nullptr},
        {"copyAnalysisSettings()", "copyAnalysisSettings()", nullptr},
        {"pasteAnalysisSettings()", "pasteAnalysisSettings()", nullptr},
        {"symbolsAndLines()", "symbolsAndLines()", nullptr},
        {"editNotes()", "editNotes()", nullptr},
        {"editText()", "editText()", nullptr},
        {"showSpreadsheet()", "showSpreadsheet()", nullptr},
        {"spreadsheetValueChanged(int,int)", "spreadsheetValueChanged(int,int)", nullptr},
        {"spreadsheetDestroyed()", "spreadsheetDestroyed()", nullptr},
        {"showGraphInformation()", "showGraphInformation()", nullptr},
        {"changeColor()", "changeColor()", nullptr},
        {"changeSymbol()", "changeSymbol()", nullptr},
        {"changeSymbolSize()", "changeSymbolSize()", nullptr},
        {"incrementSymbolSize()", "incrementSymbolSize()", nullptr},
        {"decrementSymbolSize()", "decrementSymbolSize()", nullptr},
        {"changeLineThickness()", "changeLineThickness()", nullptr},
        {"changePlotType()", "changePlotType()", nullptr},
        {"linearToLog()", "linearToLog()", nullptr},
        {"axisAndScaleBar()", "axisAndScaleBar()", nullptr},
        {"defaultAxisRange()", "defaultAxisRange()", nullptr},
        {"changeAxisRange()", "changeAxisRange()", nullptr},
        {"copyAxisStyle()", "copyAxisStyle()", nullptr},
        {"pasteAxisStyle()", "pasteAxisStyle()", nullptr},
        {"showSymbolLegend()", "showSymbolLegend()", nullptr},
        {"assignXYColumns()", "assignXYColumns()", nullptr},
        {"assignErrorBarColumns()", "assignErrorBarColumns()", nullptr},
        {"maskDisplayed()", "maskDisplayed()", nullptr},
        {"maskSelected()", "maskSelected()", nullptr},
        {"eventMarkers()", "eventMarkers()", nullptr},
        {"intervalBars()", "intervalBars()", nullptr},
        {"extractStimulusProtocol()", "extractStimulusProtocol()", nullptr},
        {"pileGroups()", "pileGroups()", nullptr},
        {"cascadeGroups()", "cascadeGroups()", nullptr},
        {"tileGroups()", "tileGroups()", nullptr},
        {"irregularTileGroups()", "irregularTileGroups()", nullptr},
        {"nextGroup()", "nextGroup()", nullptr},
        {"previousGroup()", "previousGroup()", nullptr},
        {"mergeTraces()", "mergeTraces()", nullptr},
        {"separateTraces()", "separateTraces()", nullptr},
        {"groupTraces()", "groupTraces()", nullptr},
        {"showAllTraces()", "showAllTraces()", nullptr},
        {"hideTracesOrGroups()", "hideTracesOrGroups()", nullptr},
        {"deleteTracesOrGroups()", "deleteTracesOrGroups()", nullptr},
        {"reviewEpisodesViaDialog()", "reviewEpisodesViaDialog()", nullptr},
        // Selected Text menu
        {"graphSelectedText()", nullptr, "graphSelectedText()"},
        {"cleanUpSelectedText()", nullptr, "cleanUpSelectedText()"},
        {"selectedTextToTable()", nullptr, "selectedTextToTable()"},
        {"transposeSelectedText()", nullptr, "transposeSelectedText()"},
        {"reverseSelectedText()", nullptr, "reverseSelectedText()"},
        {"selectedTextToArrays()", nullptr, "selectedTextToArrays()"},
        {"selectedTextStatistics()", nullptr, "selectedTextStatistics()"},
        {"saveSelectedText()", nullptr, "saveSelectedText()"},
    };
    // Built once, on first use. The first column is only a key compared as text, while the others
    // are looked up in the target's meta-object and must be in Qt's normalized form, without
    // spaces, as in "spreadsheetValueChanged(int,int)". Names may differ across a row:
    // closeWindow() becomes close() on a text window. A null or left-out column means that kind of
    // window does not take the command.
    return table;
}

namespace {

// Calls the slot of the target by signature; a slot that answers a bool gives its answer.
bool invokeSlot(QObject* target, const char* signature, QGenericArgument first, QGenericArgument second,
                QGenericArgument third)
{
    // A null signature is a command this kind of window does not take; it counts as not done.
    if (!target || !signature)
        return false;
    // metaObject() is virtual, so slots of the window's real class are found even when the pointer
    // has a base type. A misspelt signature is not caught by the compiler: it gives -1 here and
    // the command does nothing.
    const int index = target->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    const QMetaMethod method = target->metaObject()->method(index);
    // The two kinds of slot answer differently. A bool slot that runs and returns false gives
    // false, while a slot with another return type gives true once it has been called, whatever it
    // did.
    if (method.returnType() == QMetaType::Bool) {
        bool answer = false;
        const bool called =
            method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, answer), first, second, third);
        return called && answer;
    }
    return method.invoke(target, Qt::DirectConnection, first, second, third);
}

} // namespace

// Finds the row for a command and calls the slot of each active window that has one. For
// "editSelectAll()" with a graph active, the graph column is null and the other pointers are
// empty, so nothing is called and the answer is false. A command without a row gives false too.
bool VespolarMainWindow::forward(const char* slot, QGenericArgument first, QGenericArgument second,
                                 QGenericArgument third)
{
    for (const Forward& row : forwardingTable()) {
        if (qstrcmp(row.slot, slot) != 0)
            continue;
        // Hold the targets: a command may close its window.
        const QPointer<GraphWindow> graph = activeGraphWindow;
        // The copies also fix the targets for the whole command: closing a window can activate
        // another and change the members midway, and the command must not then run on that one. A
        // window deleted meanwhile turns its copy to null.
        const QPointer<VesCalcTextWindow> text = activeCalcTextWindow;
        const QPointer<SpreadsheetWindow> sheet = activeSpreadsheetWindow;
        bool done = false;
        if (row.graphSlot && graph)
            done = invokeSlot(graph, row.graphSlot, first, second, third) || done;
        if (row.textSlot && text)
            done = invokeSlot(text, row.textSlot, first, second, third) || done;
        if (row.spreadsheetSlot && sheet)
            done = invokeSlot(sheet, row.spreadsheetSlot, first, second, third) || done;
        return done;
    }
    return false;
}

// The void commands drop the answer of forward(), so one without a fitting active window quietly
// does nothing. The string has to match the first column of the table letter for letter.
void VespolarMainWindow::closeWindow() { forward("closeWindow()"); }
// False means either that the window's slot answered false or that no active window takes the
// command. With a spreadsheet active it is false, because that row has no spreadsheet slot.
bool VespolarMainWindow::save() { return forward("save()"); }
// The key has no parameter but the target slots are saveAs(bool), so the value is supplied here.
// Without it the invocation would fail for want of an argument.
bool VespolarMainWindow::saveAs() { return forward("saveAs()", Q_ARG(bool, true)); }
// Goes to graph windows only, like the analysis, axis and group commands further down; their rows
// have a null text column.
void VespolarMainWindow::pageLayout() { forward("pageLayout()"); }
void VespolarMainWindow::pageSetup() { forward("pageSetup()"); }
void VespolarMainWindow::print() { forward("print()"); }
void VespolarMainWindow::revert() { forward("revert()"); }
void VespolarMainWindow::exportGraph() { forward("exportGraph()"); }
void VespolarMainWindow::editCopy() { forward("editCopy()"); }
void VespolarMainWindow::editSelectAll() { forward("editSelectAll()"); }
void VespolarMainWindow::mouseMeasure() { forward("mouseMeasure()"); }
void VespolarMainWindow::mouseMeasureNoBypass() { forward("mouseMeasureNoBypass()"); }
void VespolarMainWindow::cursorMeasure() { forward("cursorMeasure()"); }
void VespolarMainWindow::cursorMeasureNoBypass() { forward("cursorMeasureNoBypass()"); }
void VespolarMainWindow::subtractBaseline() { forward("subtractBaseline()"); }
void VespolarMainWindow::filter() { forward("filter()"); }
void VespolarMainWindow::resetXZero() { forward("resetXZero()"); }
void VespolarMainWindow::fitLine() { forward("fitLine()"); }
void VespolarMainWindow::fitExponential() { forward("fitExponential()"); }
void VespolarMainWindow::fitGeneral() { forward("fitGeneral()"); }
void VespolarMainWindow::scaleAndOffsetX() { forward("scaleAndOffsetX()"); }
void VespolarMainWindow::scaleAndOffsetY() { forward("scaleAndOffsetY()"); }
void VespolarMainWindow::normalize() { forward("normalize()"); }
void VespolarMainWindow::peakMeasure() { forward("peakMeasure()"); }
void VespolarMainWindow::convertToHistogram() { forward("convertToHistogram()"); }
void VespolarMainWindow::powerSpectrum() { forward("powerSpectrum()"); }
void VespolarMainWindow::crossCorrelate() { forward("crossCorrelate()"); }
void VespolarMainWindow::crossCorrelateTraces(Trace* first, Trace* second, GraphDocument* document)
{
    // The types named in Q_ARG have to agree with those in the signature, in the same order. The
    // pointers are handed on as they are, with no test for null.
    forward("crossCorrelateTraces(Trace*,Trace*,GraphDocument*)", Q_ARG(Trace*, first), Q_ARG(Trace*, second),
            Q_ARG(GraphDocument*, document));
}
void VespolarMainWindow::averageEpisodes() { forward("averageEpisodes()"); }
void VespolarMainWindow::copyAnalysisSettings() { forward("copyAnalysisSettings()"); }
void VespolarMainWindow::pasteAnalysisSettings() { forward("pasteAnalysisSettings()"); }
void VespolarMainWindow::symbolsAndLines() { forward("symbolsAndLines()"); }
void VespolarMainWindow::editNotes() { forward("editNotes()"); }
void VespolarMainWindow::editText() { forward("editText()"); }
void VespolarMainWindow::showSpreadsheet() { forward("showSpreadsheet()"); }
void VespolarMainWindow::spreadsheetValueChanged(int row, int column)
{
    // Row and column reach the graph window's slot unchanged and unchecked.
    forward("spreadsheetValueChanged(int,int)", Q_ARG(int, row), Q_ARG(int, column));
}
void VespolarMainWindow::spreadsheetDestroyed() { forward("spreadsheetDestroyed()"); }
void VespolarMainWindow::showGraphInformation() { forward("showGraphInformation()"); }
void VespolarMainWindow::changeColor() { forward("changeColor()"); }
void VespolarMainWindow::changeSymbol() { forward("changeSymbol()"); }
void VespolarMainWindow::changeSymbolSize() { forward("changeSymbolSize()"); }
void VespolarMainWindow::incrementSymbolSize() { forward("incrementSymbolSize()"); }
void VespolarMainWindow::decrementSymbolSize() { forward("decrementSymbolSize()"); }
void VespolarMainWindow::changeLineThickness() { forward("changeLineThickness()"); }
void VespolarMainWindow::changePlotType() { forward("changePlotType()"); }
void VespolarMainWindow::linearToLog() { forward("linearToLog()"); }
void VespolarMainWindow::axisAndScaleBar() { forward("axisAndScaleBar()"); }
void VespolarMainWindow::defaultAxisRange() { forward("defaultAxisRange()"); }
void VespolarMainWindow::changeAxisRange() { forward("changeAxisRange()"); }
void VespolarMainWindow::copyAxisStyle() { forward("copyAxisStyle()"); }
void VespolarMainWindow::pasteAxisStyle() { forward("pasteAxisStyle()"); }
void VespolarMainWindow::showSymbolLegend() { forward("showSymbolLegend()"); }
void VespolarMainWindow::assignXYColumns() { forward("assignXYColumns()"); }
void VespolarMainWindow::assignErrorBarColumns() { forward("assignErrorBarColumns()"); }
void VespolarMainWindow::maskDisplayed() { forward("maskDisplayed()"); }
void VespolarMainWindow::maskSelected() { forward("maskSelected()"); }
void VespolarMainWindow::eventMarkers() { forward("eventMarkers()"); }
void VespolarMainWindow::intervalBars() { forward("intervalBars()"); }
void VespolarMainWindow::extractStimulusProtocol() { forward("extractStimulusProtocol()"); }
void VespolarMainWindow::pileGroups() { forward("pileGroups()"); }
void VespolarMainWindow::cascadeGroups() { forward("cascadeGroups()"); }
void VespolarMainWindow::tileGroups() { forward("tileGroups()"); }
void VespolarMainWindow::irregularTileGroups() { forward("irregularTileGroups()"); }
void VespolarMainWindow::nextGroup() { forward("nextGroup()"); }
void VespolarMainWindow::previousGroup() { forward("previousGroup()"); }
void VespolarMainWindow::mergeTraces() { forward("mergeTraces()"); }
void VespolarMainWindow::separateTraces() { forward("separateTraces()"); }
void VespolarMainWindow::groupTraces() { forward("groupTraces()"); }
void VespolarMainWindow::showAllTraces() { forward("showAllTraces()"); }
void VespolarMainWindow::hideTracesOrGroups() { forward("hideTracesOrGroups()"); }
void VespolarMainWindow::deleteTracesOrGroups() { forward("deleteTracesOrGroups()"); }
void VespolarMainWindow::reviewEpisodesViaDialog() { forward("reviewEpisodesViaDialog()"); }

// ---- Selected Text menu ----

void VespolarMainWindow::setActiveTextWindowForSelectedTextMenu()
{
    // Narrower than the file menu's setter: the active text window may be of the base type, and
    // then the cast gives the menu null.
    if (selectedTextMenu)
        selectedTextMenu->activeTextWindow = qobject_cast<VespolarTextWindow*>(activeCalcTextWindow.data());
}

// This command and those after it reach text windows only. The slot is looked up on the window's
// real class, so a text window without it makes the call do nothing instead of failing.
void VespolarMainWindow::graphSelectedText() { forward("graphSelectedText()"); }
void VespolarMainWindow::cleanUpSelectedText() { forward("cleanUpSelectedText()"); }
void VespolarMainWindow::selectedTextToTable() { forward("selectedTextToTable()"); }
void VespolarMainWindow::transposeSelectedText() { forward("transposeSelectedText()"); }
void VespolarMainWindow::reverseSelectedText() { forward("reverseSelectedText()"); }
void VespolarMainWindow::selectedTextToArrays() { forward("selectedTextToArrays()"); }
void VespolarMainWindow::selectedTextStatistics() { forward("selectedTextStatistics()"); }
void VespolarMainWindow::saveSelectedText() { forward("saveSelectedText()"); }
