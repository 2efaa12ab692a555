// The graph commands and functions that inspect the structure of a graph: the columns a
// trace plots, its group, the counts of traces, columns and points.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "interpreter/ValueKinds.h"

namespace {

enum TraceColumn { AllColumns = -1, XColumnOf, YColumnOf, ErrorColumnOf };

// The column's number in the document's list of all columns, 0 for none.
int columnNumber(const GraphDocument *document, const Column *column)
{
    return column ? int(document->columns.indexOf(const_cast<Column *>(column))) + 1 : 0;
}

} // namespace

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
    default:
        return false;
    }
    return true;
}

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

void GraphMacro::DoGetGroup()
{
    StackLocation result;
    const Trace *trace = readTraceResults(&result, 1);
    if (trace)
        SetStackValue(result, trace->groupNumber);
}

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
    if (!group || group->traces.isEmpty())
        return;
    SetStackValue(result, currentDocument->traces.indexOf(group->traces.last()) + 1);
}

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
    if (trace && currentCode != Token::Aborted)
        SetStackValue(result, currentDocument->traces.indexOf(trace) + 1);
}

Variable GraphMacro::DoTraceNumberFromEpisode()
{
    int window = 0;
    Trace *trace = readEpisodeTrace(window);
    GetRightParen();
    if (!trace || currentCode == Token::Aborted)
        return valueKinds::makeInt(0);
    return valueKinds::makeInt(qint32(currentDocument->traces.indexOf(trace) + 1));
}

void GraphMacro::DoGetTraceColumn(int which)
{
    StackLocation results[3];
    const int count = which == AllColumns ? 3 : 1;
    const Trace *trace = readTraceResults(results, count);
    if (!trace)
        return;
    const Column *columns[3] = { trace->xColumn, trace->yColumn, trace->positiveErrorColumn };
    for (int i = 0; i < count; ++i)
        SetStackValue(results[i], columnNumber(currentDocument, columns[which == AllColumns ? i : which]));
}

Variable GraphMacro::DoTraceIsShown()
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    GetRightParen();
    const Trace *trace = bindTrace(window, number);
    return valueKinds::makeBool(trace && !trace->hidden);
}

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
    return valueKinds::makeInt(data ? qint32(data->size()) : 0);
}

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
