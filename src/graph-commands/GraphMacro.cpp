/*
 * Extends the base interpreter with the graph program's vocabulary. A command or function id in
 * the graph ranges is dispatched here, and other ids go back to Macro; data-array and axis names
 * have their own paths for reading and for assignment. Commands first bind a window through
 * GetGraphDocument, which sets the shared currentDocument and currentView, and then use the trace
 * and group lookups, which work on that binding. Lookups give null after a failure or an abort, so
 * callers must test the result. The update methods at the end apply the pending flags that
 * commands leave on a view.
 */
#include "graph-commands/GraphMacro.h"

#include "digitizer/Digitizer.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/DigidataKindStep.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/HEKAKindStep.h"
#include "graph-commands/NIKindStep.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"

GraphMacro *gGraphMacro = nullptr;

GraphMacro::GraphMacro()
{
    // The base constructor filled its own names and messages; the graph ones follow.
    GraphMacro::InitializeFunctionSymbolTable();
    // Called here because a virtual call made inside the base constructor runs the base version,
    // so the graph texts would otherwise stay empty.
    GraphMacro::InitializeErrorMessages();
    shortArrayExpected = tr("\"short\" array variable expected");
    intArrayExpected = tr("\"int\" array variable expected");
    acquisitionGlobalMissing = tr("Acquisition global %1 is missing or of the wrong kind");
    setDigitizerKindStep(makeHEKAKindStep());
    setDigitizerKindStep(std::make_unique<DigidataKindStep>());
    setDigitizerKindStep(makeNIKindStep());
}

GraphMacro::~GraphMacro()
{
    // The devices go first, while the members they are reached through still exist.
    deleteDigitizer();
    deleteMultiClampManager();
    // The toolbars are widgets of their window, which deletes them.
    programToolbars.clear();
    // Cleared only while it still names this object, so destroying one interpreter can't drop the
    // pointer to another.
    if (gGraphMacro == this)
        gGraphMacro = nullptr;
}

// The graph texts; keep in the order of GraphMsg.
void GraphMacro::InitializeErrorMessages()
{
    // Each text is stored under its enumerator's value, so an enumerator added to GraphMsg without
    // a line here yields an empty message.
    auto set = [this](GraphMsg m, const QString &text) { graphMessages[std::size_t(m)] = text; };
    set(GraphMsg::DataNotFound, tr("Data not found"));
    set(GraphMsg::TraceNotFound, tr("Trace not found"));
    set(GraphMsg::EpisodeNotFound, tr("Episode not found"));
    set(GraphMsg::GroupNotFound, tr("Group not found"));
    set(GraphMsg::NotAGraphWindow, tr("The specified window is not a graph window"));
    set(GraphMsg::DigitizedDataFile, tr("Cannot apply this command to a digitized data file"));
    set(GraphMsg::SemicolonOrParenExpected, tr("\";\" or \")\" expected"));
    set(GraphMsg::NotADigitizedGraphWindow, tr("Not a digitized graph window"));
    set(GraphMsg::GraphTypeList,
        tr("The graph type must be one of the following:\n  1) Vespolar \n  2) KaleidaGraph \n"
           "  3) Igor Packed \n  4) ATF Text Data \n  5) Tab-Text Data\n  6) pClamp ABF\n  7) Tecella"));
    set(GraphMsg::IntervalBarNotFound, tr("Interval bar not found"));
    set(GraphMsg::FeedbackNotInitialized,
        tr("Screen feedback not initialized. Run DrawInitialize() or DrawToGroup( window, group ).\n"));
    set(GraphMsg::GraphWindowNotInitialized, tr("The graph window has not been initialized."));
    set(GraphMsg::EmptyDataArray, tr("Attempt to assign an empty data array"));
    set(GraphMsg::InvalidDestinationTrace, tr("Attempt to assign to an invalid destination trace"));
    set(GraphMsg::DataNotInMemory, tr("Cannot assign when all data is not in memory"));
}

// With errors suppressed, the message is only recorded and the base is never called, so this
// method does not stop the run. Code that calls it must therefore still return a harmless result
// of its own, as the lookups do with null.
void GraphMacro::MacroError(const QString &message, bool atPrevious)
{
    if (errorsSuppressed) {
        if (suppressedRecord) {
            // Only the first message is kept; later ones just raise the count. Three errors in a
            // row leave the first text and a count of 3.
            if (suppressedRecord->count == 0)
                suppressedRecord->first = message;
            ++suppressedRecord->count;
        }
        return;
    }
    Macro::MacroError(message, atPrevious);
    // A reported error also drops the drawing group of the screen feedback; a suppressed one
    // returns earlier and leaves it.
    clearFeedback();
}

// Hands back the record that was active so that calls can nest. Passing &a returns null, then
// passing &b returns &a, and passing &a again restores the outer record. Passing null turns
// reporting back on.
Macro::SuppressedErrors *GraphMacro::suppressErrors(SuppressedErrors *record)
{
    SuppressedErrors *previous = suppressedRecord;
    suppressedRecord = record;
    errorsSuppressed = record != nullptr;
    return previous;
}

void GraphMacro::reportMissingHandler()
{
    const SymbolTable &table = builtInTable();
    const qint32 index = currentBuiltInRecordIndex;
    // The name comes from the built-in's table record when the index lies inside both the stated
    // count and the actual vector; otherwise the current name id serves, so a bad index can't read
    // past the table.
    const qint32 nameId = (index >= 0 && index < table.count && std::size_t(index) < table.records.size())
        ? table.records[std::size_t(index)].nameId
        : currentNameId;
    MacroError(tr("Internal error: built-in %1 \"%2\" has no handler")
                   .arg(currentBuiltInId)
                   .arg(QString::fromLatin1(symbolName(nameId))),
        false);
}

// Guards the number line that precedes an error message. It has to be asked before MacroError,
// because it turns false once the run is aborted.
bool GraphMacro::mayReport() const { return currentCode != Token::Aborted && !errorsSuppressed; }

// ---- dispatch ----

namespace {

// Ids between the two ranges, 242 to 300, belong to the base interpreter. A new graph id outside
// both ranges would never reach the switches below.
bool isGraphId(quint16 id) { return (id >= 237 && id <= 241) || (id >= 301 && id <= 524); }

} // namespace

// A data-array or axis name is classed as a command because it can begin a statement, which
// DoStatement then treats as an assignment.
int GraphMacro::TokenClass()
{
    if (currentCode == Token::DataArray || currentCode == Token::AxisValue)
        return Token::BuiltInCommand;
    return Macro::TokenClass();
}

void GraphMacro::ExecuteCommand()
{
    const quint16 id = currentBuiltInId;
    if (!isGraphId(id)) {
        Macro::ExecuteCommand();
        return;
    }
    switch (id) {
    case GraphId::SaveACopy:
        DoExport(fourCharCode("vplx"), false);
        break;
    case GraphId::ExportDisplayed:
        // Same format code as SaveACopy; the flag alone limits the export to the displayed range.
        DoExport(fourCharCode("vplx"), true);
        break;
    case GraphId::ExportSVG:
        DoExport(fourCharCode("SVG "), false);
        break;
    case GraphId::ExportPNG:
        DoExport(fourCharCode("PNG "), false);
        break;
    case GraphId::ExportPICT:
        DoExport(fourCharCode("PICT"), false);
        break;
    case GraphId::SearchForDigitizers:
        DoSearchForDigitizers();
        break;
    case GraphId::InitializeDigitizer:
        DoInitializeDigitizer();
        break;
    case GraphId::DigitizerConfiguration:
        DoDigitizerConfiguration();
        break;
    case GraphId::InitializeAcquisitionGlobals:
        DoInitializeAcquisitionGlobals();
        break;
    case GraphId::InitializeProtocolGlobals:
        DoInitializeProtocolGlobals();
        break;
    case GraphId::ConvertStimulus:
        DoConvertStimulus();
        break;
    case GraphId::SetSampleRateAndChannels:
        DoSetSampleRateAndChannels();
        break;
    case GraphId::SetADCGain:
        DoSetADCGain();
        break;
    case GraphId::ConvertData:
        DoConvertData();
        break;
    case GraphId::ReadADCInput:
        DoReadADCInput();
        break;
    case GraphId::ReadTelegraphChannel:
        DoReadTelegraphChannel();
        break;
    case GraphId::ReadTTLInputs:
        DoReadTTLInputs();
        break;
    case GraphId::WriteDACOutput:
        DoWriteDACOutput();
        break;
    case GraphId::SetOutputLevels:
        DoSetOutputLevels();
        break;
    case GraphId::AcquireSingleTrace:
        DoAcquireSingleTrace();
        break;
    case GraphId::AcquireTriggeredTrace:
        DoAcquireTriggeredTrace();
        break;
    case GraphId::AcquireContinuous:
        DoAcquireContinuous();
        break;
    case GraphId::UpdateContinuous:
        DoUpdateContinuous();
        break;
    case GraphId::StopContinuous:
        DoStopContinuous();
        break;
    case GraphId::ClearToolbar:
        DoClearToolbar();
        break;
    case GraphId::SetToolbarName:
        DoSetToolbarName();
        break;
    case GraphId::UpdateActiveToolbar:
        DoUpdateActiveToolbar();
        break;
    case GraphId::AddToToolbar:
        DoAddToToolbar();
        break;
    case GraphId::AddStopButtonToToolbar:
        DoAddStopButtonToToolbar();
        break;
    case GraphId::RemoveFromToolbar:
        DoRemoveFromToolbar();
        break;
    case GraphId::CheckMCCommanderConnected:
        DoCheckMCCommanderConnected();
        break;
    case GraphId::GetMCTelegraphs:
        DoGetMCTelegraphs();
        break;
    case GraphId::MCTelegraphsChanged:
        DoMCTelegraphsChanged();
        break;
    default:
        // Each family returns false for an id it doesn't own, so the chain stops at the first one
        // that handles it. A new command needs a case above or a family that accepts its id;
        // otherwise it ends in the missing-handler report.
        if (executeFileCommand(id) || executeTextCommand(id) || executeLayoutCommand(id) || executeAppearanceCommand(id)
            || executeEventCommand(id) || executeFrontCommand(id) || executeStructureQuery(id)
            || executeRequestCommand(id) || executeFeedbackCommand(id))
            break;
        reportMissingHandler();
        break;
    }
}

Variable GraphMacro::ExecuteFunction()
{
    const quint16 id = currentBuiltInId;
    // Both tests are needed: the token must be a built-in numeric function and its id must lie in
    // the graph ranges, or the base evaluates it.
    if (currentCode != Token::BuiltInNumericFunction || !isGraphId(id))
        return Macro::ExecuteFunction();
    switch (id) {
    case GraphId::ClickedButtonToolbarName: {
        NoParameters();
        Variable v(VariableType::String);
        // A null string pointer means that the storage for the result couldn't be had. The number
        // 0 is returned in its place so the caller still receives a valid Variable.
        if (!v.value.string) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return valueKinds::makeDouble(0.0);
        }
        *v.value.string = clickedToolbarName;
        return v;
    }
    case GraphId::SequenceLength:
        return DoSequenceLength();
    case GraphId::DigitizerHasADCPreamplifier:
        return DoDigitizerHasADCPreamplifier();
    case GraphId::ConnectToMCCommanders:
        return DoConnectToMCCommanders();
    case GraphId::GetMultiClampChannelID:
        return DoGetMultiClampChannelID();
    case GraphId::GetMCType:
        return DoGetMCType();
    case GraphId::GroupIsShown:
        return DoGroupIsShown();
    case GraphId::NIntervalBars:
        return DoNIntervalBars();
    default: {
        Variable result;
        // The family that accepts the id fills result; when none does, the report is followed by
        // 0.0.
        if (executeFileFunction(id, result) || executeFrontFunction(id, result) || executeStructureFunction(id, result)
            || executeFeedbackFunction(id, result))
            return result;
        reportMissingHandler();
        return valueKinds::makeDouble(0.0);
    }
    }
}

Variable GraphMacro::GetValue()
{
    switch (currentCode) {
    case Token::DataArray:
        return GetDataArray();
    case Token::AxisValue:
        return GetAxis();
    default:
        return Macro::GetValue();
    }
}

// Takes over only statements that begin with a data-array or axis name. Since these bypass the
// base method, the stack check and the busy poll are made here as well.
void GraphMacro::DoStatement()
{
    if (currentCode != Token::DataArray && currentCode != Token::AxisValue) {
        Macro::DoStatement();
        return;
    }
    if (currentCode == Token::Aborted || nativeStackExhausted())
        return;
    if (currentCode == Token::DataArray)
        DoDataArrayAssignment();
    else
        DoAxisAssignment();
    // Polled after each assignment so that a loop made only of such assignments can still be
    // interrupted.
    if (currentCode != Token::Aborted && busy().poll())
        currentCode = Token::Aborted;
}

// ---- lookups ----

GraphView *GraphMacro::viewOf(QWidget *window)
{
    // The host test comes first, so a GraphView sitting inside some other kind of window is not
    // found.
    if (!window || !dynamic_cast<GraphViewHost *>(window))
        return nullptr;
    return window->findChild<GraphView *>();
}

namespace {

// Number 0 stands for the front window and 1 to the window count for the others. With three
// windows, 3 gives the last, while 4 and -1 give null. Nothing is reported here.
QWidget *windowByNumber(int number)
{
    WindowManager *manager = gWindowManager;
    if (!manager)
        return nullptr;
    if (number == 0)
        return manager->getFrontWindow();
    if (number > 0 && number <= manager->numberOfWindows())
        return manager->getNthWindow(number);
    return nullptr;
}

} // namespace

bool GraphMacro::isGraphWindow(QWidget *window) { return window && dynamic_cast<GraphViewHost *>(window); }

QWidget *GraphMacro::graphWindowOf(QWidget *view)
{
    // The search starts at the widget itself, so passing a graph window returns that window;
    // running out of parents returns null.
    QWidget *w = view;
    while (w && !isGraphWindow(w))
        w = w->parentWidget();
    return w;
}

void GraphMacro::GetGraphDocument(int window)
{
    // Cleared before any test, so each early return leaves both null and a command can't go on
    // working with the previous window.
    currentDocument = nullptr;
    currentView = nullptr;
    if (currentCode == Token::Aborted)
        return;
    QWidget *w = windowByNumber(window);
    if (!w) {
        if (mayReport())
            WindowNumberError(window);
        MacroError(message(Msg::WindowNotFound), true);
        return;
    }
    if (!isGraphWindow(w)) {
        if (mayReport())
            WindowNumberError(window);
        MacroError(graphMessage(GraphMsg::NotAGraphWindow), true);
        return;
    }
    GraphView *view = viewOf(w);
    auto *document = view ? dynamic_cast<GraphDocumentAnalyzer *>(view->document) : nullptr;
    // The binding is all or nothing: the two members are set together below, and only when the
    // view and its document both exist.
    if (!view || !document) {
        MacroError(graphMessage(GraphMsg::GraphWindowNotInitialized), true);
        return;
    }
    currentDocument = document;
    currentView = view;
}

void GraphMacro::GetWindowNumber()
{
    int window = 0;
    GetLeftParen();
    GetInt(window);
    GetRightParen();
    // An abort while reading the argument also drops the earlier binding, because
    // GetGraphDocument, which would clear it, is not reached.
    if (currentCode == Token::Aborted) {
        currentDocument = nullptr;
        currentView = nullptr;
        return;
    }
    GetGraphDocument(window);
}

// Unlike GetGraphDocument, this binds nothing, and a window that is not a graph window gives null
// without a report.
QWidget *GraphMacro::GetGraphWindow(int window)
{
    if (currentCode == Token::Aborted)
        return nullptr;
    QWidget *w = GetWindow(window);
    if (!w) {
        // GetWindow has reported the missing window, unless errors are suppressed.
        return nullptr;
    }
    return isGraphWindow(w) ? w : nullptr;
}

// Here 0 is out of range and reported, since it does not stand for the front window as it does in
// GetGraphDocument.
bool GraphMacro::isAGraphWindowNumber(int window)
{
    // Without a manager the count is 0, every number fails the range test, and the manager is not
    // dereferenced below.
    const int count = gWindowManager ? gWindowManager->numberOfWindows() : 0;
    if (window < 1 || window > count) {
        if (mayReport())
            WindowNumberError(window);
        MacroError(message(Msg::WindowNotFound), true);
        return false;
    }
    return isGraphWindow(gWindowManager->getNthWindow(window));
}

// Zeros mean not found: window stays 0 without a front window, and trace stays 0 when that window
// has no graph view or no front trace.
void GraphMacro::GetFrontWindowAndTrace(int &window, int &trace)
{
    window = 0;
    trace = 0;
    if (!gWindowManager)
        return;
    QWidget *front = gWindowManager->getFrontWindow();
    if (!front) {
        // A window may not have come to the front yet, so pending events get one chance to run
        // before giving up. They can also change the application's state, hence the second test of
        // the manager.
        if (WindowManagerApplication *app = wmApp())
            app->processUpdateEvents(1000);
        if (!gWindowManager)
            return;
        front = gWindowManager->getFrontWindow();
        if (!front)
            return;
    }
    window = gWindowManager->getWindowNumberFromWindow(front);
    if (GraphView *view = viewOf(front)) {
        if (Trace *t = view->getFrontTrace())
            trace = t->traceNumber;
    }
}

// Makes no attempt to process events, unlike the trace version, so the current binding needs no
// guarding around it.
void GraphMacro::GetFrontWindowAndGroup(int &window, int &group)
{
    window = 0;
    group = 0;
    if (!gWindowManager)
        return;
    QWidget *front = gWindowManager->getFrontWindow();
    if (!front)
        return;
    window = gWindowManager->getWindowNumberFromWindow(front);
    if (GraphView *view = viewOf(front)) {
        if (view->frontGroupView && view->frontGroupView->group)
            group = view->frontGroupView->group->groupNumber;
    }
}

void GraphMacro::replaceByFrontTrace(int &trace)
{
    // The wait for a front window may close the bound one.
    const QPointer<GraphDocumentAnalyzer> document = currentDocument;
    // The members are raw pointers and would dangle after a close, whereas these guarded copies
    // turn null. If either is gone, both members are cleared.
    const QPointer<GraphView> view = currentView;
    int window = 0;
    GetFrontWindowAndTrace(window, trace);
    if (!document || !view) {
        currentDocument = nullptr;
        currentView = nullptr;
    }
}

// The argument is a reference because 0 is replaced by the front window's front trace number,
// which the caller then sees. That number is looked up in the bound document.
Trace *GraphMacro::GetTrace(int &trace)
{
    if (currentCode == Token::Aborted)
        return nullptr;
    if (trace == 0)
        replaceByFrontTrace(trace);
    // No report here: a failed binding has already been reported by GetGraphDocument.
    if (!currentDocument)
        return nullptr;
    // Trace numbers start at 1 and list positions at 0, so trace 3 is traces[2]. A 0 that found no
    // front trace fails this test and is reported.
    if (trace >= 1 && trace <= currentDocument->traces.size())
        return currentDocument->traces[trace - 1];
    if (mayReport())
        TraceNumberError(trace);
    MacroError(graphMessage(GraphMsg::TraceNotFound), true);
    return nullptr;
}

// Looks for the panel in the bound view, while GetGroup looks for the group's data in the bound
// document; each reports a missing number itself.
GroupView *GraphMacro::GetGroupView(int group)
{
    if (currentCode == Token::Aborted || !currentView)
        return nullptr;
    GroupView *panel = currentView->getGroupViewByGroupNumber(group);
    if (!panel) {
        if (mayReport())
            GroupNumberError(group);
        MacroError(graphMessage(GraphMsg::GroupNotFound), true);
    }
    return panel;
}

GroupView *GraphMacro::GetGroupView(Trace *trace)
{
    if (currentCode == Token::Aborted || !trace)
        return nullptr;
    return GetGroupView(trace->groupNumber);
}

Group *GraphMacro::GetGroup(int group)
{
    if (currentCode == Token::Aborted || !currentDocument)
        return nullptr;
    Group *found = currentDocument->groups.value(group, nullptr);
    if (!found) {
        if (mayReport())
            GroupNumberError(group);
        MacroError(graphMessage(GraphMsg::GroupNotFound), true);
    }
    return found;
}

// ---- updates ----

void GraphMacro::updateAllWindows()
{
    WindowManager *manager = gWindowManager;
    if (!manager)
        return;
    // Copied first: an update may process events, and windows may close meanwhile.
    QList<QPointer<QWidget>> windows;
    for (int n = 1; n <= manager->numberOfWindows(); ++n) {
        QWidget *w = manager->getNthWindow(n);
        if (isGraphWindow(w))
            windows.append(w);
    }
    for (const QPointer<QWidget> &w : windows) {
        // A window closed by an earlier update has turned null in the list and is skipped.
        if (w)
            updateGraphWindow(w);
    }
}

void GraphMacro::updateGraphWindow(QWidget *window)
{
    if (GraphView *view = viewOf(window))
        updateGraphView(view);
}

// Applies the pending flags in a fixed order: episodes, traces, scaling, arrangement, layout,
// visibility. Each step may rely on the ones before it, and drawing is left to the end so that one
// full redraw covers them all.
void GraphMacro::updateGraphView(GraphView *view)
{
    if (!view)
        return;
    bool redraw = view->redrawPending || view->dataChanged;
    // Pending traces also bring the episode count and the group popup up to date, before the
    // traces themselves are updated.
    if (view->episodesPending || view->tracesPending) {
        view->adjustEpisodeCount();
        if (view->graphWindow)
            view->graphWindow->setupGroupPopup();
        redraw = true;
    }
    if (view->tracesPending) {
        view->updateTracesAndColumns();
        view->recalculateMaxPoints();
        redraw = true;
    }
    if (view->autoScaleX || view->autoScaleY) {
        // The maxima are recalculated just before scaling, even when the trace step has done so,
        // because this block also runs without it.
        view->recalculateMaxPoints();
        view->autoScale(view->autoScaleX, view->autoScaleY);
        redraw = true;
    }
    if (view->arrangementPending) {
        // New panels start piled over the others: they are arranged as a new graph's are.
        view->arrangementPending = false;
        view->tidyGroups(view->autoScaleX, view->autoScaleY);
    }
    if (view->layoutPending) {
        view->resizeGroups(view->rect().size());
        // Resized panels may change what is visible, so the next block is forced to run. With only
        // layoutPending set, the panels are resized, visibility is checked and the view is redrawn
        // once.
        view->visibilityPending = true;
    }
    if (view->visibilityPending) {
        view->checkGroupVisiblity();
        view->fullRedraw();
    } else if (redraw) {
        view->fullRedraw();
    }
}
