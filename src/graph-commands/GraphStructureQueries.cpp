// The graph commands and functions of the structure of a graph: the columns a trace plots,
// its group, the counts of traces, columns and points, the exchange of a column's data with
// a program array and the deletion of traces.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Runs the program commands and functions that read or change which columns a trace plots and
// which group it belongs to. Two dispatchers map an id to a handler and answer false for an id
// they do not know. A handler reads its arguments in the order the program wrote them and binds
// the window, which sets currentDocument and currentView; traces, columns and groups are then
// looked up by number, traces and columns counting from 1. Changes go into the document's lists
// and set pending flags on the view. The values of TraceColumn from 0 up also index the array of a
// trace's columns.
enum TraceColumn { AllColumns = -1, XColumnOf, YColumnOf, ErrorColumnOf };

// The column's number in the document's list of all columns, 0 for none.
int columnNumber(const GraphDocument *document, const Column *column)
{
    // indexOf gives -1 for a column that the list does not hold, so adding 1 turns that into 0
    // too, while the first column becomes 1. The cast only matches the list's element type; the
    // column is not changed.
    return column ? int(document->columns.indexOf(const_cast<Column *>(column))) + 1 : 0;
}

} // namespace

// True means that the id was recognised, not that the command worked: a handler that fails raises
// its error itself or just leaves the program's variables unset.
bool GraphMacro::executeStructureQuery(quint16 id)
{
    switch (id) {
    case GraphId::GetGroup:
        DoGetGroup();
        break;
    case GraphId::GetFrontOfGroup:
        DoGetFrontOfGroup();
        break;
    case GraphId::GetTraceFromGroupAndEpisode:
        DoGetTraceFromGroupAndEpisode();
        break;
    case GraphId::GetXColumn:
        DoGetTraceColumn(XColumnOf);
        break;
    case GraphId::GetYColumn:
        DoGetTraceColumn(YColumnOf);
        break;
    case GraphId::GetErrColumn:
        DoGetTraceColumn(ErrorColumnOf);
        break;
    case GraphId::GetTraceColumns:
        DoGetTraceColumn(AllColumns);
        break;
    case GraphId::SwapXDataWithArray:
    case GraphId::SwapYDataWithArray:
    case GraphId::SwapEDataWithArray:
    case GraphId::SwapColumnWithArray:
    case GraphId::SwapXColumnWithArray:
        // The exchange commands share one handler, which needs the id to know how many arguments
        // to read and what the first number counts.
        DoSwapWithArray(id);
        break;
    case GraphId::DeleteTrace:
        DoDeleteTrace();
        break;
    case GraphId::SetXColumn:
        DoSetXColumn();
        break;
    case GraphId::SetYColumn:
        DoSetYColumn();
        break;
    case GraphId::SetErrColumn:
        DoSetErrColumn();
        break;
    case GraphId::SetTraceColumns:
        DoSetTraceColumns();
        break;
    case GraphId::SetGroup:
        DoSetGroup();
        break;
    case GraphId::DeleteEpisode:
        DoDeleteEpisode();
        break;
    default:
        return false;
    }
    return true;
}

// On false, result keeps its old value. The handlers called here return a value even when the
// window or the trace is missing, so the calling expression gets one in that case too.
bool GraphMacro::executeStructureFunction(quint16 id, Variable &result)
{
    switch (id) {
    case GraphId::TraceIsShown:
        result = DoTraceIsShown();
        break;
    case GraphId::YNPoints:
        result = DoYNPoints();
        break;
    case GraphId::TraceNumberFromEpisode:
        result = DoTraceNumberFromEpisode();
        break;
    case GraphId::NPoints:
    case GraphId::DeltaX:
    case GraphId::NTraces:
    case GraphId::NColumns:
    case GraphId::NXColumns:
        result = DoDocumentCount(id);
        break;
    default:
        return false;
    }
    return true;
}

// The variable is written only when a trace was found; otherwise the program keeps its former
// value.
void GraphMacro::DoGetGroup()
{
    StackLocation result;
    const Trace *trace = readTraceResults(&result, 1);
    if (trace)
        SetStackValue(result, trace->groupNumber);
}

// The last trace in the group's list counts as the front one. The result is its number in the
// whole document, not in the group: a trace that is third in the document's list gives 3.
void GraphMacro::DoGetFrontOfGroup()
{
    int window = 0;
    int number = 0;
    StackLocation result;
    readWindowAnd(window, number);
    GetComma();
    GetNumericVariable(result);
    GetRightParen();
    GetGraphDocument(window);
    const Group *group = currentDocument ? GetGroup(number) : nullptr;
    // An unknown or empty group leaves the variable alone. The test for empty is needed because
    // last() must not be called on an empty list.
    if (!group || group->traces.isEmpty())
        return;
    SetStackValue(result, currentDocument->traces.indexOf(group->traces.last()) + 1);
}

// Reads "(window, group, episode" and stops there, since one caller still expects a variable and
// the other the closing parenthesis. The window is therefore bound in the middle of the argument
// list. Null means no document, no such group or no such episode; of these, only the missing
// episode raises an error in this method itself.
Trace *GraphMacro::readEpisodeTrace(int &window)
{
    int group = 0;
    int episode = 0;
    readWindowAnd(window, group);
    GetComma();
    GetInt(episode);
    GetGraphDocument(window);
    if (!currentDocument || !GetGroup(group))
        return nullptr;
    Trace *trace = currentDocument->getTraceFromGroupAndEpisode(group, episode);
    if (!trace) {
        // The detailed message depends on mayReport(), while MacroError is raised either way.
        if (mayReport())
            EpisodeNumberError(window, group, episode);
        MacroError(graphMessage(GraphMsg::TraceNotFound), true);
    }
    return trace;
}

void GraphMacro::DoGetTraceFromGroupAndEpisode()
{
    int window = 0;
    StackLocation result;
    Trace *trace = readEpisodeTrace(window);
    GetComma();
    GetNumericVariable(result);
    GetRightParen();
    // The rest of the arguments was read even without a trace, so an abort can also come from
    // there; the result is written only when both went well.
    if (trace && currentCode != Token::Aborted)
        SetStackValue(result, currentDocument->traces.indexOf(trace) + 1);
}

// Gives the trace's number in the document's list, or 0 when there is none. Numbers start at 1, so
// 0 cannot be mistaken for a trace.
Variable GraphMacro::DoTraceNumberFromEpisode()
{
    int window = 0;
    Trace *trace = readEpisodeTrace(window);
    GetRightParen();
    if (!trace || currentCode == Token::Aborted)
        return valueKinds::makeInt(0);
    return valueKinds::makeInt(qint32(currentDocument->traces.indexOf(trace) + 1));
}

// The commands for a single column take one result variable; GetTraceColumns takes three and fills
// them in the order X, Y, error. A column that the trace lacks is returned as 0.
void GraphMacro::DoGetTraceColumn(int which)
{
    StackLocation results[3];
    const int count = which == AllColumns ? 3 : 1;
    const Trace *trace = readTraceResults(results, count);
    if (!trace)
        return;
    const Column *columns[3] = { trace->xColumn, trace->yColumn, trace->positiveErrorColumn };
    // For a single column, which picks the entry: ErrorColumnOf is 2, so results[0] gets
    // columns[2]. AllColumns is -1 and must not be used as an index, so there i runs through the
    // three entries.
    for (int i = 0; i < count; ++i)
        SetStackValue(results[i], columnNumber(currentDocument, columns[which == AllColumns ? i : which]));
}

// A trace that cannot be found counts as not shown, so the answer is false.
Variable GraphMacro::DoTraceIsShown()
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    GetRightParen();
    const Trace *trace = bindTrace(window, number);
    return valueKinds::makeBool(trace && !trace->hidden);
}

// Counts the points of this trace's Y column, unlike NPoints, which gives the longest column
// length kept in the document.
Variable GraphMacro::DoYNPoints()
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentDocument)
        return valueKinds::makeInt(0);
    // 1 ... the count: no front-trace rule here.
    const Trace *trace = number >= 1 && number <= currentDocument->traces.size() ? currentDocument->traces.at(number - 1)
                                                                                 : nullptr;
    if (!trace || !trace->yColumn) {
        if (mayReport())
            TraceNumberError(window, number);
        MacroError(graphMessage(GraphMsg::TraceNotFound), true);
        return valueKinds::makeInt(0);
    }
    const Variable *data = trace->yColumn->dataArray;
    // A Y column without a data array is no error; it has 0 points.
    return valueKinds::makeInt(data ? qint32(data->size()) : 0);
}

// GetWindowNumber has to run first, because the view and document tested below are the ones it
// binds. Without a view the answer is zero, as a double for DeltaX and as an integer for the
// counts.
Variable GraphMacro::DoDocumentCount(quint16 id)
{
    GetWindowNumber();
    const GraphDocument *document = currentView ? currentDocument : nullptr;
    if (id == GraphId::DeltaX)
        return valueKinds::makeDouble(document ? document->sampleInterval : 0.0);
    qsizetype count = 0;
    if (document) {
        if (id == GraphId::NPoints)
            count = document->longestColumnLength;
        else if (id == GraphId::NTraces)
            count = document->traces.size();
        else if (id == GraphId::NColumns)
            count = document->columns.size();
        else
            count = document->xColumns.size();
    }
    return valueKinds::makeInt(qint32(count));
}

// ---- data exchange ----

bool GraphMacro::swapColumnData(Column *column, Variable *array)
{
    // The checks that can fail come before the swap, so after an error the column and the
    // program's array still hold the values they had.
    if (!array->isNumericArray()) {
        MacroError(message(Msg::NumericArrayVariableExpected), true);
        return false;
    }
    // A borrowed value is made the variable's own first: the column must own what it holds.
    if (array->reference && !array->deepCopy()) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return false;
    }
    // A column without data gets a double array first, so that there is something to swap; the
    // program's variable then receives that new array.
    if (!column->dataArray) {
        column->dataArray = new (std::nothrow) Variable(VariableType(VariableType::DoubleArray));
        if (!column->dataArray) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return false;
        }
    }
    // The two Variable objects change places as wholes, types included: the column takes the
    // program's array and the program's variable gets the column's former data.
    std::swap(*column->dataArray, *array);
    column->dataWasModified();
    // A swap can raise the longest length but not lower it: from 1000, an array of 1500 points
    // makes it 1500 and one of 200 leaves it at 1000.
    currentDocument->longestColumnLength
        = std::max(currentDocument->longestColumnLength, int(column->dataArray->size()));
    return true;
}

// The second argument, first, depends on the id: a trace number for the X and Y data, a group
// number for SwapEDataWithArray, which takes an episode as well, and otherwise a position in the
// list of all columns or of X columns.
void GraphMacro::DoSwapWithArray(quint16 id)
{
    int window = 0;
    int first = 0;
    int episode = 0;
    Variable *array = nullptr;
    readWindowAnd(window, first);
    if (id == GraphId::SwapEDataWithArray) {
        GetComma();
        GetInt(episode);
    }
    GetComma();
    GetArrayPointer(array);
    GetRightParen();
    // Nothing is looked up or changed until the whole argument list has been read and an array is
    // there.
    if (currentCode == Token::Aborted || !array)
        return;
    GetGraphDocument(window);
    if (!currentDocument)
        return;
    Column *column = nullptr;
    if (id == GraphId::SwapXDataWithArray || id == GraphId::SwapYDataWithArray) {
        // 1 ... the count: no front-trace rule here.
        const Trace *trace = first >= 1 && first <= currentDocument->traces.size() ? currentDocument->traces.at(first - 1)
                                                                                   : nullptr;
        column = !trace ? nullptr : id == GraphId::SwapXDataWithArray ? trace->xColumn : trace->yColumn;
        if (!column) {
            if (mayReport())
                TraceNumberError(window, first);
            MacroError(graphMessage(GraphMsg::TraceNotFound), true);
            return;
        }
    } else if (id == GraphId::SwapEDataWithArray) {
        if (!GetGroup(first))
            return;
        const Trace *trace = currentDocument->getTraceFromGroupAndEpisode(first, episode);
        // An episode's data are those of its Y column; a trace without one is treated like a
        // missing episode.
        column = trace ? trace->yColumn : nullptr;
        if (!column) {
            if (mayReport())
                EpisodeNumberError(window, first, episode);
            MacroError(graphMessage(GraphMsg::EpisodeNotFound), true);
            return;
        }
    } else {
        // The two commands count in different lists, so the same number can mean different
        // columns.
        const bool xOnly = id == GraphId::SwapXColumnWithArray;
        const qsizetype count = xOnly ? currentDocument->xColumns.size() : currentDocument->columns.size();
        if (first >= 1 && first <= count)
            column = xOnly ? currentDocument->xColumns.at(first - 1) : currentDocument->columns.at(first - 1);
        if (!column) {
            MacroError(graphMessage(GraphMsg::TraceNotFound), true);
            return;
        }
    }
    swapColumnData(column, array);
}

// ---- deleting traces ----

void GraphMacro::readDeleteFlags(bool &deleteX, bool &deleteY)
{
    // Left out, both flags are false and the columns are kept. They come as a pair: after the
    // numbers either ")" or ", deleteX, deleteY)" may follow, so a comma makes both required.
    deleteX = deleteY = false;
    if (GetOptionalComma()) {
        GetBool(deleteX);
        GetComma();
        GetBool(deleteY);
    }
    GetRightParen();
}

// The trace's window must be bound, and the caller must not use the trace after the call.
void GraphMacro::removeTrace(Trace *trace, bool deleteX, bool deleteY)
{
    // The view deletes only a trace that its group's panel holds.
    const GroupView *panel = currentView->getGroupViewByGroupNumber(trace->groupNumber);
    // This test has to come before the columns are taken off, or a trace that stays in the graph
    // would lose them.
    if (!panel || !panel->group || !panel->group->traces.contains(trace))
        return;
    // The view releases the columns the deleted trace still names, each only when no other
    // trace uses it: a column not to be deleted is taken off the trace first.
    if (!deleteX)
        trace->xColumn = nullptr;
    if (!deleteY)
        trace->yColumn = nullptr;
    // One flag serves both columns, because a column to be kept is already off the trace. With
    // deleteX false and deleteY true, xColumn is null and the flag is true, so of the two only the
    // Y column can go.
    currentView->deleteTrace(trace, deleteX || deleteY);
    currentView->visibilityPending = true;
    currentView->episodesPending = true;
    currentView->tracesPending = true;
    currentDocument->incrementChangeCount();
}

void GraphMacro::DoDeleteTrace()
{
    int window = 0;
    int number = 0;
    bool deleteX = false;
    bool deleteY = false;
    readWindowAnd(window, number);
    readDeleteFlags(deleteX, deleteY);
    // An abort while the flags were read has to end the command here, before anything is deleted.
    if (currentCode == Token::Aborted)
        return;
    if (Trace *trace = bindTrace(window, number))
        removeTrace(trace, deleteX, deleteY);
}

void GraphMacro::DoDeleteEpisode()
{
    int window = 0;
    int group = 0;
    int episode = 0;
    bool deleteX = false;
    bool deleteY = false;
    readWindowAnd(window, group);
    GetComma();
    GetInt(episode);
    readDeleteFlags(deleteX, deleteY);
    if (currentCode == Token::Aborted)
        return;
    GetGraphDocument(window);
    // The window is bound here for the sake of the group test; findEpisode binds it again for its
    // own lookup.
    if (!currentDocument || !currentView || !GetGroupView(group))
        return;
    if (Trace *trace = findEpisode(window, group, episode))
        removeTrace(trace, deleteX, deleteY);
}

// ---- the columns and group of a trace ----

bool GraphMacro::joinGroup(Trace *trace, int number)
{
    // The caller must have taken the trace out of its former group's list already, as only the new
    // group is handled here. The result is true when the group had to be made and false when it
    // existed.
    trace->groupNumber = number;
    if (Group *group = currentDocument->groups.value(number, nullptr)) {
        group->traces.append(trace);
        return false;
    }
    auto *made = new Group(number, trace);
    currentDocument->groups.insert(number, made);
    // Below every panel there is, so that the arrangement after the run puts it last.
    if (GroupView *panel = currentView->createGroupViewFromGroup(made))
        panel->move(0, std::max(currentView->height(), 0));
    currentView->arrangementPending = true;
    return true;
}

// A number that names a trace returns it unchanged, so callers still have to set its columns; x
// and y are used for a new trace only. Any other number appends one: with 5 traces, both 0 and 9
// make trace 6.
Trace *GraphMacro::traceOrNew(int number, XColumn *x, Column *y)
{
    if (!currentDocument || !currentView)
        return nullptr;
    if (number >= 1 && number <= currentDocument->traces.size())
        return currentDocument->traces.at(number - 1);
    // A new trace in a new group numbered like it.
    const int made = int(currentDocument->traces.size()) + 1;
    auto *trace = new Trace(made, x, y);
    currentDocument->traces.append(trace);
    // If a group of that number exists already, the trace joins it instead of getting a group of
    // its own.
    joinGroup(trace, made);
    currentView->tracesPending = true;
    return trace;
}

// Reads "(window, trace, number)" and leaves binding the window to the caller. DoSetGroup uses it
// too, with a group as the last number.
void GraphMacro::readTraceColumnArguments(int &window, int &trace, int &number)
{
    readWindowAnd(window, trace);
    GetComma();
    GetInt(number);
    GetRightParen();
}

// currentDocument must be set, as it is used here without a test. The window and trace numbers
// serve the error message only.
Column *GraphMacro::columnArgument(int window, int trace, int number)
{
    Column *column = number >= 1 && number <= currentDocument->columns.size() ? currentDocument->columns.at(number - 1)
                                                                                : nullptr;
    if (!column) {
        if (mayReport())
            TraceNumberError(window, trace);
        MacroError(graphMessage(GraphMsg::DataNotFound), true);
    }
    return column;
}

void GraphMacro::DoSetXColumn()
{
    int window = 0;
    int number = 0;
    int column = 0;
    readTraceColumnArguments(window, number, column);
    GetGraphDocument(window);
    // The column number is checked before it becomes an index and before a trace can be made, so a
    // bad number changes nothing.
    if (!currentDocument || !currentView || !columnArgument(window, number, column))
        return;
    // The column becomes an X column in its place; every trace that plots it follows.
    XColumn *x = currentDocument->xColumnFromColumnListIndex(column - 1);
    // This command names no Y column, so a new trace starts with the X column in both places until
    // another one is set.
    Trace *trace = x ? traceOrNew(number, x, x) : nullptr;
    if (!trace)
        return;
    trace->xColumn = x;
    currentView->autoScaleX = true;
    traceChanged();
}


void GraphMacro::DoSetYColumn()
{
    int window = 0;
    int number = 0;
    int column = 0;
    readTraceColumnArguments(window, number, column);
    GetGraphDocument(window);
    Column *y = currentDocument && currentView ? columnArgument(window, number, column) : nullptr;
    if (!y)
        return;
    // Has to run before the first X column is taken below. That column is used only if a new trace
    // is made; an existing trace keeps its own.
    checkXColumnExists();
    XColumn *x = currentDocument->xColumns.isEmpty() ? nullptr : currentDocument->xColumns.first();
    Trace *trace = traceOrNew(number, x, y);
    if (!trace)
        return;
    trace->yColumn = y;
    currentView->autoScaleY = true;
    traceChanged();
}

void GraphMacro::DoSetErrColumn()
{
    int window = 0;
    int number = 0;
    int column = 0;
    readTraceColumnArguments(window, number, column);
    // Keeps the number as the program passed it, for the message about a missing column.
    const int given = number;
    // No trace is made here, unlike in the X and Y setters: without an existing trace the command
    // ends.
    Trace *trace = bindTrace(window, number);
    Column *error = trace ? columnArgument(window, given, column) : nullptr;
    if (!error)
        return;
    trace->positiveErrorColumn = error;
    currentView->autoScaleY = true;
    traceChanged();
}

void GraphMacro::DoSetTraceColumns()
{
    int window = 0;
    int number = 0;
    int xNumber = 0;
    int yNumber = 0;
    int errorNumber = 0;
    readWindowAnd(window, number);
    GetComma();
    GetInt(xNumber);
    GetComma();
    GetInt(yNumber);
    GetComma();
    GetInt(errorNumber);
    GetRightParen();
    GetGraphDocument(window);
    // X and Y are both checked before the X column is converted, so a bad Y number leaves the
    // column list as it was. The error column is not checked, since it may be left out.
    if (!currentDocument || !currentView || !columnArgument(window, number, xNumber)
        || !columnArgument(window, number, yNumber))
        return;
    XColumn *x = currentDocument->xColumnFromColumnListIndex(xNumber - 1);
    // Looked up after the X column took its place in the list.
    Column *y = currentDocument->columns.value(yNumber - 1, nullptr);
    // QList::value gives null outside the list, so an error number of 0, which becomes index -1,
    // means no error column.
    Column *error = currentDocument->columns.value(errorNumber - 1, nullptr);
    Trace *trace = x && y ? traceOrNew(number, x, y) : nullptr;
    if (!trace)
        return;
    trace->xColumn = x;
    trace->yColumn = y;
    trace->positiveErrorColumn = error;
    // Without an error column the trace has no error bars at all.
    if (!error)
        trace->negativeErrorColumn = nullptr;
    currentView->autoScaleY = true;
    traceChanged();
}

void GraphMacro::DoSetGroup()
{
    int window = 0;
    int number = 0;
    int group = 0;
    readTraceColumnArguments(window, number, group);
    Trace *trace = bindTrace(window, number);
    if (!trace)
        return;
    // Panels are found by positive group numbers only.
    if (group < 1) {
        if (mayReport())
            GroupNumberError(group);
        MacroError(graphMessage(GraphMsg::GroupNotFound), true);
        return;
    }
    // The old group is left first, because its panel is found through trace->groupNumber, which
    // joinGroup overwrites.
    if (GroupView *panel = currentView->getGroupViewByGroupNumber(trace->groupNumber)) {
        if (panel->group)
            panel->group->traces.removeAll(trace);
        currentView->deleteGroupViewIfEmpty(panel);
    }
    // Only a newly made group asks for Y scaling; joining an existing one does not.
    if (joinGroup(trace, group))
        currentView->autoScaleY = true;
    currentView->episodesPending = true;
    currentView->visibilityPending = true;
    currentDocument->incrementChangeCount();
}
