// The graph commands of events (a data point singled out, with an optional note; a tag has
// none) and interval bars (a titled X interval), both lists of the graph view.

#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>

// Routes the event, tag and interval bar commands to their handlers and gives false for a command
// number it does not know. A handler first reads its whole argument list, then binds the window
// with GetGraphDocument, and only then reads or changes the lists of currentView. Events and tags
// live in the same lists, positions and notes side by side, so a tag is an event handled without
// its note. Programs count entries from 1 and the lists from 0, hence the n - 1 throughout.
bool GraphMacro::executeEventCommand(quint16 id)
{
    switch (id) {
    case GraphId::AddEvent:
        DoAddEvent(true);
        break;
    case GraphId::AddTag:
        DoAddEvent(false);
        break;
    case GraphId::NumberOfEvents:
    case GraphId::NumberOfTags:
        DoNumberOfEvents();
        break;
    case GraphId::GetEvent:
        DoGetEvent(true);
        break;
    case GraphId::GetTag:
        DoGetEvent(false);
        break;
    case GraphId::SetEvent:
        DoSetEvent(true);
        break;
    case GraphId::SetTag:
        DoSetEvent(false);
        break;
    case GraphId::ShowEventMarkers:
        DoShowEventMarkers();
        break;
    case GraphId::ShowTags:
        DoShowTags();
        break;
    case GraphId::GetIntervalBar:
        DoGetIntervalBar();
        break;
    case GraphId::SetIntervalBar:
        DoSetIntervalBar();
        break;
    case GraphId::ShowIntervalBars:
        DoShowIntervalBars();
        break;
    default:
        return false;
    }
    return true;
}

// ---- events and tags ----

void GraphMacro::DoAddEvent(bool withNote)
{
    int window = 0;
    int point = 0;
    QString note;
    readWindowAnd(window, point);
    if (withNote) {
        GetComma();
        GetStringExpression(note);
    }
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView || !currentDocument)
        return;
    // The point is kept as given: it only places a line, it indexes no data.
    currentView->eventPositions.append(point);
    // A tag appends its empty note too, so that note n keeps belonging to position n.
    currentView->eventNotes.append(note);
    // The count is taken from the list instead of being stepped, so it matches the positions after
    // each addition.
    currentView->eventCount = int(currentView->eventPositions.size());
    currentDocument->incrementChangeCount();
}

// Serves both counting commands: events and tags share one list, so both give the same total.
// Without a view the program's variable keeps its value.
void GraphMacro::DoNumberOfEvents()
{
    int window = 0;
    StackLocation count;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetNumericVariable(count);
    GetRightParen();
    GetGraphDocument(window);
    if (currentView)
        SetStackValue(count, currentView->eventCount);
}

// Reads only the locations of the program's variables at first; they are filled at the end, once
// the window and the number have proved valid.
void GraphMacro::DoGetEvent(bool withNote)
{
    int window = 0;
    int n = 0;
    StackLocation point;
    StackLocation note;
    readWindowAnd(window, n);
    GetComma();
    GetNumericVariable(point);
    if (withNote) {
        GetComma();
        if (!readStringResult(note))
            return;
    }
    GetRightParen();
    GetGraphDocument(window);
    const GraphView *view = currentView;
    // Another number leaves the variables as they are.
    if (!view || n < 1 || n > view->eventCount || n > view->eventPositions.size())
        return;
    SetStackValue(point, view->eventPositions.at(n - 1));
    // The note is fetched with value(), which gives an empty string when the note list is shorter
    // than the position list, where at() would not allow the index.
    if (withNote)
        setStringResult(note, view->eventNotes.value(n - 1));
}

void GraphMacro::DoSetEvent(bool withNote)
{
    int window = 0;
    int n = 0;
    int point = 0;
    QString note;
    readWindowAnd(window, n);
    GetComma();
    GetInt(point);
    if (withNote) {
        GetComma();
        GetStringExpression(note);
    }
    GetRightParen();
    GetGraphDocument(window);
    GraphView *view = currentView;
    if (!view || !currentDocument)
        return;
    // Onto the data: 0 ... the longest column's last point, 0 without data.
    const int last = currentDocument->longestColumnLength - 1;
    // With a longest column of 500 points, last is 499: 600 becomes 499 and -3 becomes 0. Without
    // data last is -1, and the test for it comes before std::min, which would otherwise give -1.
    point = point < 0 || last < 0 ? 0 : std::min(point, last);
    if (n >= 1 && n <= view->eventCount && n <= view->eventPositions.size()) {
        view->eventPositions[n - 1] = point;
        // The note list has its own length check, since the test above covers only the count and
        // the positions.
        if (withNote && n <= view->eventNotes.size())
            view->eventNotes[n - 1] = note;
    }
    currentDocument->incrementChangeCount();
}

void GraphMacro::DoShowEventMarkers()
{
    int window = 0;
    bool lines = false;
    bool notes = false;
    bool cascade = false;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetBool(lines);
    GetComma();
    GetBool(notes);
    GetComma();
    GetBool(cascade);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return;
    currentView->eventsDisplayed = lines;
    currentView->eventNotesDisplayed = notes;
    currentView->eventNotesCascade = cascade;
    // Nothing is painted here; the flag leaves the drawing to a later update of the view.
    currentView->redrawPending = true;
}

// Uses the same view switches as DoShowEventMarkers, so the later of the two commands decides. A
// tag program chooses only the lines; notes and cascade are switched on for it.
void GraphMacro::DoShowTags()
{
    int window = 0;
    bool lines = false;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetBool(lines);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return;
    currentView->eventsDisplayed = lines;
    currentView->eventNotesDisplayed = true;
    currentView->eventNotesCascade = true;
    currentView->redrawPending = true;
}

// ---- interval bars ----

void GraphMacro::DoGetIntervalBar()
{
    int window = 0;
    int n = 0;
    StackLocation title;
    StackLocation values[3];
    readWindowAnd(window, n);
    GetComma();
    if (!readStringResult(title))
        return;
    // The three locations are read in the order start, end, vertical position, and the assignments
    // at the end rely on that order.
    for (StackLocation &value : values) {
        GetComma();
        GetNumericVariable(value);
    }
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return;
    // Unlike DoGetEvent, which leaves the variables alone, a number outside the list is reported
    // as an error here.
    if (n < 1 || n > currentView->intervalBars.size()) {
        MacroError(graphMessage(GraphMsg::IntervalBarNotFound), true);
        return;
    }
    const IntervalBar &bar = currentView->intervalBars.at(n - 1);
    setStringResult(title, bar.label);
    SetStackValue(values[0], bar.start);
    SetStackValue(values[1], bar.end);
    SetStackValue(values[2], bar.verticalPosition);
}

void GraphMacro::DoSetIntervalBar()
{
    int window = 0;
    int n = 0;
    IntervalBar bar;
    readWindowAnd(window, n);
    GetComma();
    GetStringExpression(bar.label);
    GetComma();
    GetNumber(bar.start);
    GetComma();
    GetNumber(bar.end);
    GetComma();
    GetNumber(bar.verticalPosition);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView || !currentDocument)
        return;
    // With three bars, n = 2 replaces the second, while n = 0 or n = 9 adds a fourth. A program
    // can therefore add a bar without knowing the count. Start and end are stored as given,
    // without being put in order.
    if (n >= 1 && n <= currentView->intervalBars.size())
        currentView->intervalBars[n - 1] = bar;
    else
        currentView->intervalBars.append(bar);
    currentView->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// Not reached through executeEventCommand, because it returns its value directly. Gives 0 when no
// view is bound.
Variable GraphMacro::DoNIntervalBars()
{
    GetWindowNumber();
    return valueKinds::makeInt(currentView ? qint32(currentView->intervalBars.size()) : 0);
}

void GraphMacro::DoShowIntervalBars()
{
    int window = 0;
    bool shown = false;
    bool titlesBelow = false;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetBool(shown);
    GetComma();
    GetBool(titlesBelow);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return;
    currentView->intervalBarsDisplayed = shown;
    currentView->titleBelowIntervalBar = titlesBelow;
    currentView->redrawPending = true;
}
