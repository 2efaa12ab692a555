// The graph commands of the front window, trace and group, of the groups of a graph and of
// the episodes shown and masked.

#include "data/Group.h"
#include "data/Trace.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>

// Runs the front-window, group and episode commands of the macro language, picked by id in two
// dispatchers: one for commands, one for functions that give a value. A handler reads its
// arguments from the program text in the order they are written. Most then bind a window through
// GetWindowNumber or GetGraphDocument and work on currentView and currentDocument, which are
// tested for null after binding. The front setters go through readFrontArguments and bindSilently
// instead. Episode state lives in flag arrays of the view, indexed from 0 while programs count
// from 1, so the arrays are brought to the episode count before an indexed write.
bool GraphMacro::executeFrontCommand(quint16 id)
{
    switch (id) {
    case GraphId::GetFrontWindow:
        DoGetFrontWindow();
        break;
    case GraphId::GetFrontTrace:
        DoGetFrontTrace();
        break;
    case GraphId::GetFrontGroup:
        DoGetFrontGroup();
        break;
    case GraphId::SetFrontTrace:
        DoSetFrontTrace();
        break;
    case GraphId::SetFrontGroup:
        DoSetFrontGroup();
        break;
    case GraphId::EraseEpisodes:
        DoEraseEpisodes();
        break;
    case GraphId::ReviewEpisodes:
        DoReviewEpisodes();
        break;
    case GraphId::GetEpisodes:
        DoGetEpisodes();
        break;
    case GraphId::SetEpisodeDisplayed:
        DoSetEpisodeDisplayed();
        break;
    case GraphId::SetEpisodeMasked:
        DoSetEpisodeMasked();
        break;
    default:
        return false;
    }
    return true;
}

// False means that the id is not one of these functions, and result is then left as it was. True
// says only that a handler ran: a handler that finds no document or view still returns a value, 0
// or false.
bool GraphMacro::executeFrontFunction(quint16 id, Variable &result)
{
    switch (id) {
    case GraphId::NGroups:
        result = DoNGroups();
        break;
    case GraphId::NthGroupNumber:
        result = DoNthGroupNumber();
        break;
    case GraphId::HasGroupNumber:
        result = DoHasGroupNumber();
        break;
    case GraphId::NEpisodes:
        result = DoNEpisodes();
        break;
    case GraphId::NEpisodesInGroup:
        result = DoNEpisodesInGroup();
        break;
    case GraphId::EpisodeIsDisplayed:
        result = DoEpisodeIsDisplayed();
        break;
    case GraphId::EpisodeIsMasked:
        result = DoEpisodeIsMasked();
        break;
    default:
        return false;
    }
    return true;
}

// ---- front objects ----

void GraphMacro::DoGetFrontWindow()
{
    StackLocation window;
    GetLeftParen();
    GetNumericVariable(window);
    GetRightParen();
    // Nothing is stored after an aborted parse, since the variable's location may not have been
    // read.
    if (currentCode == Token::Aborted)
        return;
    int number = 0;
    int trace = 0;
    GetFrontWindowAndTrace(number, trace);
    SetStackIntValue(window, number);
}

void GraphMacro::DoGetFrontTrace()
{
    StackLocation window;
    StackLocation trace;
    GetLeftParen();
    GetNumericVariable(window);
    GetComma();
    GetNumericVariable(trace);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    int windowNumber = 0;
    int traceNumber = 0;
    // Both numbers come from one call, so the window and the trace stored below belong together.
    GetFrontWindowAndTrace(windowNumber, traceNumber);
    SetStackIntValue(window, windowNumber);
    SetStackIntValue(trace, traceNumber);
}

void GraphMacro::DoGetFrontGroup()
{
    StackLocation window;
    StackLocation group;
    GetLeftParen();
    GetNumericVariable(window);
    GetComma();
    GetNumericVariable(group);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    int windowNumber = 0;
    int groupNumber = 0;
    GetFrontWindowAndGroup(windowNumber, groupNumber);
    SetStackIntValue(window, windowNumber);
    SetStackIntValue(group, groupNumber);
}

// Reads "(window)" or "(window, number)". Without a second argument, number keeps the value of
// absent, which the caller picks outside its valid numbers: 0 for traces, which count from 1, and
// -1 for groups, where 0 is a valid number. The result is null when parsing was aborted, there is
// no window manager or the window number is out of range.
QWidget *GraphMacro::readFrontArguments(int &number, int absent)
{
    int window = 0;
    number = absent;
    GetLeftParen();
    GetInt(window);
    if (GetOptionalComma())
        GetInt(number);
    GetRightParen();
    if (currentCode == Token::Aborted || !gWindowManager)
        return nullptr;
    // Window 0 stands for the window that is in front now; 1 up to the number of windows picks one
    // by position.
    if (window == 0)
        return gWindowManager->getFrontWindow();
    if (window > 0 && window <= gWindowManager->numberOfWindows())
        return gWindowManager->getNthWindow(window);
    return nullptr;
}

// Makes the window the current one without reporting an error. Both pointers are set together or
// not at all, so a failed bind leaves the earlier view and document as a matching pair.
bool GraphMacro::bindSilently(QWidget *window)
{
    GraphView *view = viewOf(window);
    auto *document = view ? dynamic_cast<GraphDocumentAnalyzer *>(view->document) : nullptr;
    if (!document)
        return false;
    currentView = view;
    currentDocument = document;
    return true;
}

void GraphMacro::DoSetFrontTrace()
{
    int trace = 0;
    QWidget *window = readFrontArguments(trace, 0);
    if (!window)
        return;
    // A window that is no graph, or a call without a trace number, skips this block and is just
    // brought to the front.
    if (viewOf(window) && trace > 0) {
        if (!bindSilently(window))
            return;
        // A number past the last trace is passed over without an error, and the window still comes
        // forward below.
        if (trace <= currentDocument->traces.size()) {
            const Trace *found = currentDocument->traces.at(trace - 1);
            // What is raised is the panel of the trace's group, so other traces in that group come
            // forward with it.
            if (GroupView *panel = found ? currentView->getGroupViewByGroupNumber(found->groupNumber) : nullptr) {
                currentView->setFrontGroup(panel);
                currentView->fullRedraw();
            }
        }
    }
    // The panel is put in order first and the window raised last.
    gWindowManager->setFrontWindow(window);
}

void GraphMacro::DoSetFrontGroup()
{
    int group = -1;
    QWidget *window = readFrontArguments(group, -1);
    if (!window)
        return;
    if (viewOf(window) && group >= 0) {
        if (!bindSilently(window))
            return;
        // A number above the count of groups is passed over, even when such a group exists.
        GroupView *panel = group <= currentDocument->groups.size() ? currentView->getGroupViewByGroupNumber(group) : nullptr;
        if (panel) {
            currentView->setFrontGroup(panel);
            currentView->fullRedraw();
        }
    }
    gWindowManager->setFrontWindow(window);
}

// ---- groups ----

Variable GraphMacro::DoNGroups()
{
    GetWindowNumber();
    // With no graph bound the answer is 0, the same as for a graph without groups.
    return valueKinds::makeInt(currentDocument && currentView ? qint32(currentDocument->groups.size()) : 0);
}

Variable GraphMacro::DoNthGroupNumber()
{
    int window = 0;
    int n = 0;
    readWindowAnd(window, n);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentDocument)
        return valueKinds::makeInt(0);
    // n is a position from 1, not a group number, so 0 and anything above the count are errors.
    if (n < 1 || n > currentDocument->groups.size()) {
        if (mayReport())
            GroupNumberError(window, n);
        MacroError(graphMessage(GraphMsg::GroupNotFound), true);
        return valueKinds::makeInt(0);
    }
    // Turns a position into the key stored there. If the keys run 0, 3, 7, then n = 2 steps once
    // from the beginning and gives 3.
    return valueKinds::makeInt(std::next(currentDocument->groups.cbegin(), n - 1).key());
}

Variable GraphMacro::DoHasGroupNumber()
{
    int window = 0;
    int group = 0;
    readWindowAnd(window, group);
    GetRightParen();
    GetGraphDocument(window);
    // Looks the number up as a key, so it may be larger than the count of groups: with keys 0, 3,
    // 7 the number 7 is found and 2 is not.
    return valueKinds::makeBool(currentDocument && currentDocument->groups.contains(group));
}

Variable GraphMacro::DoNEpisodes()
{
    GetWindowNumber();
    return valueKinds::makeInt(currentView ? currentView->episodeCount : 0);
}

Variable GraphMacro::DoNEpisodesInGroup()
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    GetRightParen();
    GetGraphDocument(window);
    const Group *group = currentDocument ? GetGroup(number) : nullptr;
    // Counts the traces held by the group; an unknown group gives 0.
    return valueKinds::makeInt(group ? qint32(group->traces.size()) : 0);
}

// ---- episodes ----

namespace {

// The view's flag arrays as long as its episode count; the pending-episodes mark stays for
// the update after the run.
void bringFlagsToTheCount(GraphView *view)
{
    const qsizetype count = view->episodeCount;
    if (view->episodesDisplayed.size() == count && view->episodesSelected.size() == count
        && view->episodesMasked.size() == count)
        return;
    // The mark is saved and put back around adjustEpisodeCount because DoDefaultAxes tests it to
    // decide whether to rebuild the group popup.
    const bool pending = view->episodesPending;
    view->adjustEpisodeCount();
    view->episodesPending = pending;
}

// The number of displayed flags that may be read: the episode count, at most the array.
int flagCount(const GraphView *view)
{
    // The smaller of the two limits is taken because the count can run ahead of the array: with a
    // count of 12 and 10 flags, only 10 may be read.
    return int(std::min<qsizetype>(view->episodeCount, view->episodesDisplayed.size()));
}

} // namespace

void GraphMacro::DoEraseEpisodes()
{
    GetWindowNumber();
    if (!currentView)
        return;
    // Only the displayed flags are cleared; the masked ones keep their values.
    currentView->episodesDisplayed.fill(false);
    currentView->fullRedraw();
}

void GraphMacro::DoReviewEpisodes()
{
    int window = 0;
    int first = 0;
    int last = 0;
    readWindowAnd(window, first);
    GetComma();
    GetInt(last);
    GetRightParen();
    GetGraphDocument(window);
    GraphView *view = currentView;
    if (!view)
        return;
    bringFlagsToTheCount(view);
    const int count = flagCount(view);
    // Both ends are brought into 1 ... count. With 8 episodes, 0 and 20 become 1 and 8. With no
    // episodes both become 0 and the loop does not run.
    first = std::min(std::max(first, 1), count);
    last = std::min(std::max(last, 1), count);
    // Each flag is written, so episodes outside the range are switched off. If first is above
    // last, no episode meets both tests and all are switched off.
    for (int i = 1; i <= count; ++i)
        view->episodesDisplayed[i - 1] = i >= first && i <= last;
    view->fullRedraw();
}

void GraphMacro::DoGetEpisodes()
{
    int window = 0;
    StackLocation firstResult;
    StackLocation lastResult;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetNumericVariable(firstResult);
    GetComma();
    GetNumericVariable(lastResult);
    GetRightParen();
    GetGraphDocument(window);
    const GraphView *view = currentView;
    if (!view)
        return;
    const int count = flagCount(view);
    // The lowest displayed among 1 ... count - 1, else the count; the highest displayed.
    int first = count;
    // The last episode needs no test here, since first already starts at count.
    for (int i = 1; i < count; ++i) {
        if (view->episodesDisplayed.at(i - 1)) {
            first = i;
            break;
        }
    }
    int last = 0;
    for (int i = count; i >= 1; --i) {
        if (view->episodesDisplayed.at(i - 1)) {
            last = i;
            break;
        }
    }
    // With 5 episodes and none displayed, first is 5 and last is 0, which is reported as 0, 0.
    // With only episode 5 displayed both are 5 and stay.
    if (last < first)
        first = last = 0;
    SetStackIntValue(firstResult, first);
    SetStackIntValue(lastResult, last);
}

// Shared by the four commands on a single episode. Reads the window, the episode and, if asked, a
// flag, then returns the index from 0, or -1 if there is no view or no such episode. An index of 0
// or more also means that currentView is set, which the callers rely on when they use it without a
// test.
int GraphMacro::readEpisodeIndex(bool withFlag, bool &flag)
{
    int window = 0;
    int episode = 0;
    readWindowAnd(window, episode);
    if (withFlag) {
        GetComma();
        GetBool(flag);
    }
    GetRightParen();
    GetGraphDocument(window);
    GraphView *view = currentView;
    if (!view || episode < 1 || episode > view->episodeCount)
        return -1;
    // An episode a program added in this run lies past the arrays until they grow.
    bringFlagsToTheCount(view);
    // The index must fit both arrays, because callers use it on either one.
    const qsizetype length = std::min(view->episodesDisplayed.size(), view->episodesMasked.size());
    return episode <= length ? episode - 1 : -1;
}

Variable GraphMacro::DoEpisodeIsDisplayed()
{
    bool unused = false;
    const int index = readEpisodeIndex(false, unused);
    // The test of index comes first and guards both the view pointer and the array access.
    return valueKinds::makeBool(index >= 0 && currentView->episodesDisplayed.at(index));
}

Variable GraphMacro::DoEpisodeIsMasked()
{
    bool unused = false;
    const int index = readEpisodeIndex(false, unused);
    return valueKinds::makeBool(index >= 0 && currentView->episodesMasked.at(index));
}

void GraphMacro::DoSetEpisodeDisplayed()
{
    bool flag = false;
    const int index = readEpisodeIndex(true, flag);
    // Changes the flag alone; unlike DoReviewEpisodes it asks for no redraw.
    if (index >= 0)
        currentView->episodesDisplayed[index] = flag;
}

void GraphMacro::DoSetEpisodeMasked()
{
    bool flag = false;
    const int index = readEpisodeIndex(true, flag);
    if (index < 0 || !currentDocument)
        return;
    currentView->episodesMasked[index] = flag;
    // A changed mask counts as a change to the document, while a changed display flag does not.
    currentDocument->incrementChangeCount();
}
