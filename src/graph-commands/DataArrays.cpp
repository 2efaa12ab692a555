// The data-array and axis names: read in expressions, assigned as statement targets.

#include "graph-commands/GraphMacro.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-commands/AxisRecord.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The numbers between the parentheses of a data or axis name. Fields that a name does not take
// keep their defaults, and the assignment path rewrites trace, group, episode or column when it
// creates the target.
struct GraphMacro::ArrayArguments
{
    int window = 0;
    int trace = -1; // t; -1 names the first X column
    int group = 0;
    int episode = 0;
    int column = 0;
    double x1 = 0.0;
    double x2 = 0.0;
};

namespace {

Variable emptyArray() { return Variable(VariableType(VariableType::DoubleArray)); }

// Releases what the value owns; borrowed storage stays with its holder.
void release(Variable &value)
{
    if (!value.reference)
        value.deleteArray();
    // Clearing the value makes a second release of it find no store to free.
    value = Variable();
}

// An array kind whose store could not be had.
bool storeMissing(const Variable &v) { return v.isArray() && v.value.bits == 0; }

// Range names differ from whole-data names in three places: a read result is converted to doubles,
// an assigned value is never borrowed, and the longest column length is left alone.
bool isRangeId(quint16 id)
{
    return id == GraphId::XRange || id == GraphId::YRange || id == GraphId::ERange
        || id == GraphId::ErrorBarRange;
}

// The panel of a group a program made. It starts below every panel there is, so that the
// arrangement at the end of the run puts it after them, new panels by group number.
void addProgramPanel(GraphView &view, Group *group)
{
    if (GroupView *panel = view.createGroupViewFromGroup(group))
        panel->move(0, std::max(view.height(), 0));
    view.arrangementPending = true;
}

} // namespace

// Accepts either the assignment or the equality token. After an abort it returns false without a
// second message.
bool GraphMacro::readAssignmentOperator()
{
    if (currentCode == Token::Aborted)
        return false;
    GetToken();
    if (currentCode == Token::Assign || currentCode == Token::Equal)
        return true;
    if (currentCode != Token::Aborted)
        MacroError(message(Msg::AssignmentExpected), false);
    return false;
}

// Reads the window number, then whatever else the name takes, and returns false once the macro is
// aborted. A name without a case of its own, such as XAxis, takes the window alone. The assignment
// flag matters only to XRange, whose trace is optional in an expression but required in a target.
bool GraphMacro::readArrayArguments(quint16 id, bool assignment, ArrayArguments &a)
{
    GetLeftParen();
    GetInt(a.window);
    auto integer = [this](int &value) {
        GetComma();
        GetInt(value);
    };
    auto real = [this](double &value) {
        GetComma();
        GetNumber(value);
    };
    auto closeOrMore = [this]() -> bool {
        // True when a comma follows; false at ")" or after reporting anything else.
        GetToken();
        if (currentCode == Token::Comma)
            return true;
        if (currentCode != Token::RightParen && currentCode != Token::Aborted)
            MacroError(graphMessage(GraphMsg::SemicolonOrParenExpected), false);
        return false;
    };
    switch (id) {
    case GraphId::XData:
        // The trace is optional here: with the window alone, a.trace stays -1 and selects the
        // first X column.
        if (closeOrMore()) {
            GetInt(a.trace);
            GetRightParen();
        }
        return currentCode != Token::Aborted;
    case GraphId::XRange:
        if (!assignment) {
            // XRange(w, x1, x2) or XRange(w, t, x1, x2).
            double first = 0.0;
            // Whether the second argument is a trace or x1 is known only after the third, so it is
            // held as a double. XRange(1, 10, 20) ends at the parenthesis, giving x1 = 10, x2 = 20
            // and trace -1. XRange(1, 2, 10, 20) meets another comma, so 2 is rounded to trace 2,
            // 10 moves from x2 to x1, and 20 is read as x2.
            real(first);
            real(a.x2);
            if (closeOrMore()) {
                a.trace = int(std::floor(first + 0.5));
                a.x1 = a.x2;
                GetNumber(a.x2);
                GetRightParen();
            } else {
                a.x1 = first;
            }
            return currentCode != Token::Aborted;
        }
        integer(a.trace);
        real(a.x1);
        real(a.x2);
        break;
    case GraphId::YData:
    case GraphId::ErrorBarData:
    case GraphId::YAxis:
        integer(a.trace);
        break;
    case GraphId::GroupAxis:
        integer(a.group);
        break;
    case GraphId::EData:
        integer(a.group);
        integer(a.episode);
        break;
    case GraphId::Column:
    case GraphId::XColumn:
        integer(a.column);
        break;
    case GraphId::YRange:
    case GraphId::ErrorBarRange:
        integer(a.trace);
        real(a.x1);
        real(a.x2);
        break;
    case GraphId::ERange:
        integer(a.group);
        integer(a.episode);
        real(a.x1);
        real(a.x2);
        break;
    default:
        break;
    }
    GetRightParen();
    return currentCode != Token::Aborted;
}

// Passes the arguments to the document's reader for this name. An id that is not listed leaves
// result as it came and returns false; GetDataArray ignores the return value and judges by the
// result's size.
bool GraphMacro::retrieve(quint16 id, const ArrayArguments &a, Variable &result)
{
    GraphDocumentAnalyzer *d = currentDocument;
    switch (id) {
    case GraphId::XData:
        d->retrieveXData(a.trace, result);
        break;
    case GraphId::YData:
        d->retrieveYData(a.trace, result);
        break;
    case GraphId::EData:
        d->retrieveEData(a.group, a.episode, result);
        break;
    case GraphId::ErrorBarData:
        d->retrieveErrorBarData(a.trace, result);
        break;
    case GraphId::Column:
        d->retrieveColumn(a.column, result);
        break;
    case GraphId::XColumn:
        d->retrieveXColumn(a.column, result);
        break;
    case GraphId::XRange:
        d->retrieveXRange(a.trace, a.x1, a.x2, result);
        break;
    case GraphId::YRange:
        d->retrieveYRange(a.trace, a.x1, a.x2, result);
        break;
    case GraphId::ERange:
        d->retrieveERange(a.group, a.episode, a.x1, a.x2, result);
        break;
    case GraphId::ErrorBarRange:
        d->retrieveErrorBarRange(a.trace, a.x1, a.x2, result);
        break;
    default:
        return false;
    }
    return true;
}

void GraphMacro::reportNotFound(quint16 id, const ArrayArguments &a)
{
    // The specific message names the number that failed: group and episode, column, or trace. The
    // general one follows in either case.
    if (mayReport()) {
        if (id == GraphId::EData || id == GraphId::ERange)
            EpisodeNumberError(a.window, a.group, a.episode);
        else if (id == GraphId::Column || id == GraphId::XColumn)
            TraceNumberError(a.window, a.column);
        else
            TraceNumberError(a.window, a.trace);
    }
    MacroError(graphMessage(GraphMsg::DataNotFound), true);
}

// Reads a data name inside an expression. Every failure returns an empty double array, so the
// caller gets an array kind even when nothing was found.
Variable GraphMacro::GetDataArray()
{
    const quint16 id = currentBuiltInId;
    ArrayArguments a;
    if (!readArrayArguments(id, false, a))
        return emptyArray();
    GetGraphDocument(a.window);
    if (!currentDocument)
        return emptyArray();
    if (a.trace == 0 && id != GraphId::EData && id != GraphId::ERange && id != GraphId::Column
        && id != GraphId::XColumn) {
        // Trace 0 is the front trace of the front window, whichever window is named.
        replaceByFrontTrace(a.trace);
        // The front trace may belong to another window, so the current document is tested again
        // before it is used.
        if (!currentDocument)
            return emptyArray();
    }
    Variable result;
    retrieve(id, a, result);
    // Tested before the size, so that a failed allocation is reported as lack of memory and not as
    // data that was not found.
    if (storeMissing(result)) {
        release(result);
        MacroError(message(Msg::NotEnoughMemory), true);
        return emptyArray();
    }
    if (result.size() == 0) {
        release(result);
        reportNotFound(id, a);
        return emptyArray();
    }
    if (isRangeId(id) && result.type.code != VariableType::DoubleArray) {
        // The range is a copy of its own: converting it touches no column.
        if (!result.convertToDoubleArray()) {
            release(result);
            MacroError(message(Msg::NotEnoughMemory), true);
            return emptyArray();
        }
    }
    return result;
}

// Reads the right-hand side of a data assignment. On true, value is a numeric array that the
// caller must release; on false it has already been cleared. With mayBorrow the array may still be
// the storage of a column; without it the caller gets an array of its own.
bool GraphMacro::getDataArrayExpression(Variable &value, bool mayBorrow)
{
    value = Variable();
    GetArrayExpression(value);
    if (currentCode == Token::Aborted) {
        release(value);
        return false;
    }
    if (!value.isNumericArray()) {
        // A refused value that GetArrayExpression has not reported (errors suppressed) ends here too.
        if (value.isArray() || value.type.code == VariableType::String)
            MacroError(message(Msg::ArrayExpressionExpected), true);
        release(value);
        return false;
    }
    if (mayBorrow || !value.reference)
        return true;
    // The plain assignment shares the borrowed store, and deepCopy then gives the copy one of its
    // own. If that fails, only the copy is deleted; value is merely reset, because its store
    // belongs to someone else.
    Variable copy = value;
    if (!copy.deepCopy()) {
        copy.deleteArray();
        value = Variable();
        MacroError(message(Msg::NotEnoughMemory), true);
        return false;
    }
    value = copy;
    // Marks the copy as owned, so that release() frees it.
    value.reference = false;
    return true;
}

// Makes sure there is an X column before a trace is built on one. An existing X column is kept; a
// document with no columns gets a new one as long as its longest column.
void GraphMacro::checkXColumnExists()
{
    GraphDocumentAnalyzer *d = currentDocument;
    if (!d || !d->xColumns.isEmpty())
        return;
    if (d->columns.isEmpty()) {
        d->appendXColumn(new XColumn(1.0, 1.0, d->longestColumnLength));
        return;
    }
    // The first column becomes the X column, in its place.
    if (XColumn *x = d->xColumnFromColumnListIndex(0))
        x->dataWasModified();
}

// Turns the trace number of a target into one that can be assigned to. Zero becomes the front
// trace, numbers up to the trace count pass unchanged, and a larger one adds exactly one trace and
// is rewritten to that trace's number. With 3 traces, YData(1, 10) creates trace 4, not 10.
void GraphMacro::checkTraceExists(int &trace)
{
    if (trace == 0) {
        replaceByFrontTrace(trace);
        if (currentCode == Token::Aborted)
            return;
    }
    GraphDocumentAnalyzer *d = currentDocument;
    if (!d || !currentView || trace <= d->traces.size())
        return;
    // Must come before the new column is appended: in a document with no columns, the empty Y
    // column would otherwise be the first column and be turned into the X column.
    checkXColumnExists();
    auto *y = new Column(new Variable(VariableType(VariableType::DoubleArray)));
    d->appendColumn(y);
    // Counted before the append below, so the number equals the trace's place in the list,
    // starting at 1.
    trace = int(d->traces.size()) + 1;
    auto *created = new Trace(trace, d->xColumns.first(), y);
    // Spreads new traces over groups 1 to 32: trace 4 goes to group 5, trace 31 to group 32 and
    // trace 32 to group 1.
    created->groupNumber = (trace % 32) + 1;
    d->traces.append(created);
    // If that group exists, the trace becomes its next episode; otherwise the group is made along
    // with a panel to show it.
    if (Group *group = d->groups.value(created->groupNumber, nullptr)) {
        group->traces.append(created);
        currentView->tracesPending = true;
        currentView->episodesPending = true;
    } else {
        auto *made = new Group(created->groupNumber, created);
        d->groups.insert(made->groupNumber, made);
        currentView->tracesPending = true;
        addProgramPanel(*currentView, made);
    }
}

// The counterpart of checkTraceExists for targets named by group and episode. A missing group is
// created under the number asked for, while a missing episode is added as the next one, so episode
// may come back smaller than it was given.
void GraphMacro::checkGroupAndEpisodeExist(int &group, int &episode)
{
    GraphDocumentAnalyzer *d = currentDocument;
    if (!d || !currentView)
        return;
    Group *found = d->groups.value(group, nullptr);
    if (!found) {
        checkXColumnExists();
        auto *y = new Column(new Variable(VariableType(VariableType::DoubleArray)));
        d->appendColumn(y);
        auto *created = new Trace(int(d->traces.size()) + 1, d->xColumns.first(), y);
        created->groupNumber = group;
        d->traces.append(created);
        auto *made = new Group(group, created);
        d->groups.insert(group, made);
        addProgramPanel(*currentView, made);
        // A new group holds a single trace, so whatever episode was asked for, the value goes to
        // the first.
        episode = 1;
        currentView->tracesPending = true;
        return;
    }
    if (found->traces.size() >= episode)
        return;
    // A further episode takes over the title and units of its group.
    auto *y = new Column(found->title, found->units,
                         new Variable(VariableType(VariableType::DoubleArray)));
    d->appendColumn(y);
    XColumn *x = d->xColumns.isEmpty() ? nullptr : d->xColumns.first();
    if (!x) {
        checkXColumnExists();
        x = d->xColumns.isEmpty() ? nullptr : d->xColumns.first();
    }
    auto *created = new Trace(int(d->traces.size()) + 1, x, y);
    created->groupNumber = group;
    d->traces.append(created);
    found->traces.append(created);
    // Reads the size after the append: in a group with 3 episodes, a request for episode 10 ends
    // up as episode 4.
    episode = int(found->traces.size());
    currentView->episodeCount = std::max(currentView->episodeCount, episode);
    currentView->tracesPending = true;
    currentView->episodesPending = true;
}

// Treats trace numbers -2 to -5 as failure codes and reports the matching message. Other numbers
// pass silently, including -1, which stands for the first X column.
void GraphMacro::checkReturnedTraceNumber(int trace)
{
    switch (trace) {
    case -2:
        MacroError(graphMessage(GraphMsg::EmptyDataArray), true);
        break;
    case -3:
        MacroError(graphMessage(GraphMsg::InvalidDestinationTrace), true);
        break;
    case -4:
        MacroError(graphMessage(GraphMsg::DataNotInMemory), true);
        break;
    case -5:
        MacroError(message(Msg::NotEnoughMemory), true);
        break;
    default:
        break;
    }
}

// Creates the target if needed, then stores the value in it. The arguments are changed in place,
// so the caller sees the numbers actually used. False means that a whole-data store failed; range
// targets leave the result true.
bool GraphMacro::assignToDocument(quint16 id, ArrayArguments &a, Variable &value)
{
    GraphDocumentAnalyzer *d = currentDocument;
    bool stored = true;
    switch (id) {
    case GraphId::XData:
        // A negative trace addresses the X column directly, so no trace is created for it.
        if (a.trace < 0)
            checkXColumnExists();
        else
            checkTraceExists(a.trace);
        // Reads currentDocument again instead of using d, because resolving trace 0 can switch to
        // the front window or leave no document.
        if (currentDocument)
            stored = currentDocument->assignXData(a.trace, value);
        break;
    case GraphId::YData:
        checkTraceExists(a.trace);
        if (currentDocument)
            stored = currentDocument->assignYData(a.trace, value);
        break;
    case GraphId::ErrorBarData:
        checkTraceExists(a.trace);
        if (currentDocument)
            stored = currentDocument->assignErrorBarData(a.trace, value);
        break;
    case GraphId::XRange:
        checkTraceExists(a.trace);
        if (currentDocument)
            currentDocument->assignXRange(a.trace, a.x1, a.x2, value);
        break;
    case GraphId::YRange:
        checkTraceExists(a.trace);
        if (currentDocument)
            currentDocument->assignYRange(a.trace, a.x1, a.x2, value);
        break;
    case GraphId::ErrorBarRange:
        checkTraceExists(a.trace);
        if (currentDocument)
            currentDocument->assignErrorBarRange(a.trace, a.x1, a.x2, value);
        break;
    case GraphId::EData:
        checkGroupAndEpisodeExist(a.group, a.episode);
        stored = d->assignEData(a.group, a.episode, value);
        break;
    case GraphId::ERange:
        checkGroupAndEpisodeExist(a.group, a.episode);
        d->assignERange(a.group, a.episode, a.x1, a.x2, value);
        break;
    case GraphId::Column:
        // A column number past the end adds one column and is rewritten to it: with 5 columns,
        // Column(1, 9) fills column 6.
        if (a.column > d->columns.size()) {
            d->appendColumn(new Column(new Variable(VariableType(VariableType::DoubleArray))));
            a.column = int(d->columns.size());
        }
        stored = d->assignColumn(a.column, value);
        break;
    case GraphId::XColumn:
        // Unlike Column, a number below 1 also adds a new X column here.
        if (a.column < 1 || a.column > d->xColumns.size()) {
            d->appendXColumn(new XColumn(1.0, 1.0, d->longestColumnLength));
            a.column = int(d->xColumns.size());
        }
        stored = d->assignXColumn(a.column, value);
        break;
    default:
        break;
    }
    return stored;
}

// Runs a statement that assigns to a data name: arguments, operator and value are read in that
// order, then the target is created if needed, filled, and the view marked for rescaling. Nothing
// in the document is created before the value has been read successfully, so a bad expression adds
// no empty trace.
void GraphMacro::DoDataArrayAssignment()
{
    const quint16 id = currentBuiltInId;
    ArrayArguments a;
    if (!readArrayArguments(id, true, a))
        return;
    GetGraphDocument(a.window);
    if (currentCode == Token::Aborted)
        return;
    // With errors suppressed a missing target still reads its value, which is then dropped.
    const bool found = currentDocument != nullptr;
    // These pointers become null if the object is destroyed while the value is being evaluated,
    // which a raw pointer would not show.
    const QPointer<GraphDocumentAnalyzer> document = currentDocument;
    const QPointer<GraphView> view = currentView;
    if (!readAssignmentOperator())
        return;
    // A whole-data target copies a borrowed value itself, into its own storage when that fits;
    // a range target may overlap its value, which is therefore copied first.
    Variable value;
    if (!getDataArrayExpression(value, !isRangeId(id)))
        return;
    // The value may have named other windows, and events may have run meanwhile.
    if (!found || !document || !view) {
        release(value);
        currentDocument = nullptr;
        currentView = nullptr;
        return;
    }
    // Evaluating the value may have changed the current window, so the target's own is restored.
    currentDocument = document;
    currentView = view;
    // Taken before the assignment, since the value may be handed over to the document and is
    // cleared by release() afterwards.
    const int size = int(value.size());

    const bool stored = assignToDocument(id, a, value);
    release(value); // a value no destination took
    if (!stored) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    if (!document || !view)
        return;

    switch (id) {
    case GraphId::XData:
    case GraphId::YData:
    case GraphId::ErrorBarData:
    case GraphId::XRange:
    case GraphId::YRange:
    case GraphId::ErrorBarRange:
        // Only names that address a trace can carry a failure code in a.trace.
        checkReturnedTraceNumber(a.trace);
        break;
    default:
        break;
    }
    // Grows the length but does not shrink it: with a longest length of 500, a value of 200 points
    // leaves 500.
    if (!isRangeId(id))
        document->longestColumnLength = std::max(document->longestColumnLength, size);
    switch (id) {
    case GraphId::XData:
    case GraphId::XColumn:
    case GraphId::XRange:
        view->autoScaleX = true;
        break;
    default:
        view->autoScaleY = true;
        view->dataChanged = true;
        break;
    }
}

// ---- axis values ----

namespace {

// Stores the record's bytes unchanged in the memory of a double array, so the elements are not
// meaningful as numbers. The padded size is a multiple of 8, so the division is exact. If the
// allocation fails, the array is returned without data and GetAxis reports it.
Variable axisRecordArray(const AxisRecord &record)
{
    const QByteArray bytes = padAxisRecord(encodeAxisRecord(record));
    Variable v(VariableType(VariableType::DoubleArray), unsigned(bytes.size() / 8));
    if (double *data = v.doubleData())
        std::memcpy(data, bytes.constData(), std::size_t(bytes.size()));
    return v;
}

} // namespace

// Reads an axis as a value that DoAxisAssignment can decode again. The X axis comes from the view;
// a Y axis comes from a group's panel, found by group number or through a trace, with title and
// units taken from the group.
Variable GraphMacro::GetAxis()
{
    const quint16 id = currentBuiltInId;
    ArrayArguments a;
    if (!readArrayArguments(id, false, a))
        return emptyArray();
    GetGraphDocument(a.window);
    if (!currentDocument || !currentView)
        return emptyArray();
    AxisRecord record;
    if (id == GraphId::XAxis) {
        record.minimum = currentView->xDisplayMin;
        record.maximum = currentView->xDisplayMax;
        record.title = currentView->xAxisTitle;
        record.units = currentView->xAxisUnits;
    } else {
        GroupView *panel = id == GraphId::GroupAxis ? GetGroupView(a.group)
                                                    : GetGroupView(GetTrace(a.trace));
        if (!panel || !panel->group)
            return emptyArray();
        record.minimum = panel->yDisplayMin;
        record.maximum = panel->yDisplayMax;
        record.title = panel->group->title;
        record.units = panel->group->units;
    }
    Variable v = axisRecordArray(record);
    if (storeMissing(v)) {
        release(v);
        MacroError(message(Msg::NotEnoughMemory), true);
        return emptyArray();
    }
    return v;
}

// Applies an axis record to an X axis, to the Y axis of a trace or to that of a group. The target
// is resolved first, then the value is read and decoded, and only after that is anything changed,
// so a value that does not decode leaves the axis as it was.
void GraphMacro::DoAxisAssignment()
{
    const quint16 id = currentBuiltInId;
    ArrayArguments a;
    if (!readArrayArguments(id, true, a))
        return;
    GetGraphDocument(a.window);
    GroupView *panel = nullptr;
    if (id == GraphId::GroupAxis)
        panel = GetGroupView(a.group);
    else if (id == GraphId::YAxis)
        panel = GetGroupView(GetTrace(a.trace)); // a.trace becomes the front trace for 0
    if (currentCode == Token::Aborted)
        return;
    // With errors suppressed a missing target still reads its value, which is then dropped.
    const bool found = currentDocument && currentView
        && (id == GraphId::XAxis || (panel && panel->group));
    // The number is kept instead of the panel pointer, because the panel may be gone once the
    // expression has run; the number allows a fresh lookup.
    const int groupNumber = (panel && panel->group) ? panel->group->groupNumber : 0;
    const QPointer<GraphDocumentAnalyzer> document = currentDocument;
    const QPointer<GraphView> view = currentView;
    if (!readAssignmentOperator())
        return;
    // Any value but a double array is refused with one message, strings and integer arrays alike.
    Variable value = GetExpression();
    if (currentCode == Token::Aborted) {
        release(value);
        return;
    }
    if (value.type.code != VariableType::DoubleArray || !value.doubleData()) {
        release(value);
        MacroError(message(Msg::NumericArrayExpressionExpected), true);
        return;
    }
    // This constructor copies the bytes, so the value can be released before they are decoded.
    const QByteArray bytes(reinterpret_cast<const char *>(value.doubleData()),
                           qsizetype(value.size()) * 8);
    release(value);
    AxisRecord record;
    if (!decodeAxisRecord(bytes, record)) {
        MacroError(message(Msg::NumericArrayExpressionExpected), true);
        return;
    }
    // Events may have run meanwhile: the panel is looked up again.
    if (found && view && id != GraphId::XAxis)
        panel = view->getGroupViewByGroupNumber(groupNumber);
    // If the target is missing or has disappeared, the decoded record is dropped and the current
    // window is cleared.
    if (!found || !document || !view || (id != GraphId::XAxis && (!panel || !panel->group))) {
        currentDocument = nullptr;
        currentView = nullptr;
        return;
    }
    currentDocument = document;
    currentView = view;
    if (id == GraphId::XAxis) {
        view->xDisplayMin = record.minimum;
        view->xDisplayMax = record.maximum;
        view->xAxisTitle = record.title;
        view->xAxisUnits = record.units;
        view->xAxisDisplayRangeChanged();
        // The X axis has one title for the whole view, so each X column of the document receives
        // it.
        for (XColumn *x : std::as_const(document->xColumns))
            x->updateTitleAndUnits(record.title, record.units);
    } else {
        panel->yDisplayMin = record.minimum;
        panel->yDisplayMax = record.maximum;
        panel->group->title = record.title;
        panel->group->units = record.units;
        panel->yAxisDisplayRangeChanged();
        // Both forms change the group's title and units, but YAxis passes them on only to the
        // named trace's column, while GroupAxis passes them to the columns of all the group's
        // traces.
        if (id == GraphId::YAxis) {
            // Looked up by number at this point, since the trace may have been removed while the
            // value was evaluated.
            if (Trace *trace = document->traceAt(a.trace); trace && trace->yColumn) {
                trace->yColumn->setTitle(record.title);
                trace->yColumn->setUnits(record.units);
            }
        } else {
            for (Trace *t : std::as_const(panel->group->traces)) {
                if (t->yColumn)
                    t->yColumn->updateTitleAndUnits(record.title, record.units);
            }
        }
    }
    view->redrawPending = true;
}
