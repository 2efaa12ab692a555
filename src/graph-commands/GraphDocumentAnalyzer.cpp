/*
 * Moves whole columns and X ranges between a graph document and the Variable values of its
 * callers. Whole-column retrieval lends out the column's storage, while range retrieval builds a
 * new array. Whole-column assignment takes the value over and leaves it empty, and range
 * assignment copies points into existing storage. Trace and column numbers start at 1. A missing
 * target is passed over without an error, so a false result means that memory ran out. Successful
 * assignments raise the document's change count.
 */
#include "graph-commands/GraphDocumentAnalyzer.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <algorithm>
#include <cstring>

namespace {

// The caller's value shares the column's storage.
void share(const Column *column, Variable &result)
{
    // Without data the caller's value stays as it was.
    if (!column || !column->dataArray)
        return;
    // Storage the value owns is freed before it is overwritten; borrowed storage belongs to
    // someone else and must not be.
    if (!result.reference)
        result.deleteArray();
    result = *column->dataArray;
    // The mark keeps the holder from freeing the column's array. The loan is good just as long as
    // the column keeps that storage.
    result.reference = true;
}

// The elements of a short, int, float or double array and their size; null for other kinds
// and for an array without elements.
void *plainElements(const Variable &v, std::size_t &elementSize)
{
    switch (v.type.code) {
    case VariableType::ShortArray:
        elementSize = sizeof(qint16);
        return v.shortData();
    case VariableType::IntArray:
        elementSize = sizeof(qint32);
        return v.intData();
    case VariableType::FloatArray:
        elementSize = sizeof(float);
        return v.floatData();
    case VariableType::DoubleArray:
        elementSize = sizeof(double);
        return v.doubleData();
    default:
        return nullptr;
    }
}

// Copies a borrowed value into the column's own storage when that has the value's kind and
// length: memory already mapped, nothing allocated or freed. False when it does not fit.
bool copyIntoPlace(Column *column, const Variable &value)
{
    Variable *data = column->dataArray;
    // A column that itself borrows its array is refused, since writing there would change data
    // owned elsewhere. The kinds must match because the bytes are copied without conversion.
    if (!data || data->reference || data->type.code != value.type.code
        || data->size() != value.size())
        return false;
    std::size_t elementSize = 0;
    void *to = plainElements(*data, elementSize);
    const void *from = plainElements(value, elementSize);
    if (!to || !from)
        return false;
    // Both pointers are equal when a column's own data is handed back to it. memcpy must not be
    // given overlapping blocks, and there is nothing to copy.
    if (to != from)
        std::memcpy(to, from, std::size_t(value.size()) * elementSize);
    // The assignment below also overwrites the storage pointer with the borrowed one. The column's
    // own pointer is saved here and put back afterwards; otherwise its array would be lost and the
    // column would depend on the lender.
    const Variable::Value storage = data->value;
    *data = value; // the value's dimensions, as a copy taken over would bring them
    data->value = storage;
    data->reference = false;
    return true;
}

// A borrowed value becomes a copy of its own; an owned one stays as it is. False without
// memory, the value unchanged.
bool own(Variable &value)
{
    if (!value.reference)
        return true;
    // The work is done on a second Variable so that a failed deepCopy leaves the caller's value
    // intact.
    Variable copy = value;
    if (!copy.deepCopy()) {
        copy.deleteArray();
        return false;
    }
    copy.reference = false;
    value = copy;
    return true;
}

// The column takes the value over and the value is left empty: an owned value's storage moves
// in, a borrowed value is copied. False without memory, the column and value unchanged.
bool takeOver(Column *column, Variable &value)
{
    // The value must own its storage before the old array is freed. It may be borrowing from this
    // very column, and a failed copy must leave the column with its data.
    if (!value.reference || !copyIntoPlace(column, value)) {
        if (!own(value))
            return false;
        if (column->dataArray) {
            column->dataArray->deleteArray();
            delete column->dataArray;
        }
        column->dataArray = new Variable(value);
    }
    // Cleared without deleteArray: the storage now belongs to the column, or was borrowed and is
    // not the value's to free.
    value = Variable();
    column->dataWasModified();
    return true;
}

// A new column holding the value, which is left empty; null without memory.
template<typename ColumnKind>
ColumnKind *columnTakingOver(Variable &value)
{
    if (!own(value))
        return nullptr;
    auto *column = new ColumnKind(new Variable(value));
    value = Variable();
    return column;
}

// Compares column pointers, not contents, so two columns with equal data do not count as shared.
bool usedByAnother(const QList<Trace *> &traces, const Trace *trace, const Column *x)
{
    return std::any_of(traces.cbegin(), traces.cend(),
                       [&](const Trace *other) { return other != trace && other->xColumn == x; });
}

} // namespace

GraphDocumentAnalyzer::GraphDocumentAnalyzer(unsigned int type)
    : GraphDocumentImport(type)
{
}

// With three traces, 1 to 3 are valid; 0, negative numbers and 4 give null.
Trace *GraphDocumentAnalyzer::traceAt(int t) const
{
    return (t >= 1 && t <= traces.size()) ? traces[t - 1] : nullptr;
}

// An episode without a trace gets the number after the last one: 5 when there are 4 traces.
// traceAt turns that into null, which episodeTrace relies on.
int GraphDocumentAnalyzer::getTraceNumber(int &group, int &episode)
{
    if (Trace *trace = getTraceFromGroupAndEpisode(group, episode))
        return int(traces.indexOf(trace)) + 1;
    return int(traces.size()) + 1;
}

Trace *GraphDocumentAnalyzer::episodeTrace(int group, int episode)
{
    return traceAt(getTraceNumber(group, episode));
}

// Supplies a trace for the range calls made with trace number -1, because the index lookup goes
// through a trace. Null when no trace uses the first X column.
Trace *GraphDocumentAnalyzer::firstTraceOfFirstXColumn() const
{
    if (xColumns.isEmpty())
        return nullptr;
    XColumn *first = xColumns.first();
    for (Trace *trace : traces) {
        if (trace->xColumn == first)
            return trace;
    }
    return nullptr;
}

// ---- whole data ----

void GraphDocumentAnalyzer::retrieveColumn(int c, Variable &result)
{
    if (c >= 1 && c <= columns.size())
        share(columns[c - 1], result);
}

void GraphDocumentAnalyzer::retrieveXColumn(int c, Variable &result)
{
    if (c >= 1 && c <= xColumns.size())
        share(xColumns[c - 1], result);
}

void GraphDocumentAnalyzer::retrieveXData(int t, Variable &result)
{
    // -1 addresses the document's first X column directly, so it works even if no trace uses that
    // column.
    if (t == -1) {
        if (!xColumns.isEmpty())
            share(xColumns.first(), result);
    } else if (Trace *trace = traceAt(t)) {
        share(trace->xColumn, result);
    }
}

void GraphDocumentAnalyzer::retrieveYData(int t, Variable &result)
{
    if (Trace *trace = traceAt(t))
        share(trace->yColumn, result);
}

void GraphDocumentAnalyzer::retrieveErrorBarData(int t, Variable &result)
{
    if (Trace *trace = traceAt(t))
        share(trace->positiveErrorColumn, result);
}

void GraphDocumentAnalyzer::retrieveEData(int group, int episode, Variable &result)
{
    if (Trace *trace = episodeTrace(group, episode))
        share(trace->yColumn, result);
}

bool GraphDocumentAnalyzer::assignYData(int t, Variable &value)
{
    Trace *trace = traceAt(t);
    if (!trace || !trace->yColumn)
        return true;
    // The length has to be read first, because takeOver leaves the value empty.
    const int n = int(value.size());
    if (!takeOver(trace->yColumn, value))
        return false;
    longestColumnLength = std::max(longestColumnLength, n);
    incrementChangeCount();
    return true;
}

// Gives the trace an X column of its own if another trace uses the same one. True also when
// nothing had to be done; false when the data could not be copied, with the trace still on the
// shared column.
bool GraphDocumentAnalyzer::unshareXColumn(Trace *trace, bool withData)
{
    XColumn *shared = trace->xColumn;
    if (!shared || !usedByAnother(traces, trace, shared))
        return true;
    Variable *data = nullptr;
    if (withData && shared->dataArray) {
        // The copy holds its points one by one, so that a range written into it leaves the
        // points outside the range as they were.
        Variable copy = *shared->dataArray;
        copy.reference = true;
        if (!copy.deepCopy())
            return false;
        if (copy.type.code == VariableType::SeriesArray && !copy.convertToDoubleArray()) {
            copy.deleteArray();
            return false;
        }
        data = new Variable(copy);
    } else {
        // Without data an empty array is enough, because the caller is about to replace the
        // contents.
        data = new Variable(VariableType(VariableType::DoubleArray));
    }
    auto *own = new XColumn(data);
    // Title and units are carried over, so that the trace keeps its X labelling after the split.
    own->setTitle(shared->getTitle());
    own->setUnits(shared->getUnits());
    own->dataWasModified();
    appendXColumn(own);
    trace->xColumn = own;
    return true;
}

bool GraphDocumentAnalyzer::assignXData(int t, Variable &value)
{
    XColumn *destination = nullptr;
    // With -1 the first X column is changed in place, so each trace using it sees the new data.
    // With a trace number the column is split off first, and the other traces keep theirs.
    if (t == -1) {
        if (xColumns.isEmpty())
            return true;
        destination = xColumns.first();
    } else {
        Trace *trace = traceAt(t);
        if (!trace || !trace->xColumn)
            return true;
        // The result needs no check: without data to copy, this call has no way to fail.
        unshareXColumn(trace, false);
        destination = trace->xColumn;
    }
    const int n = int(value.size());
    if (!takeOver(destination, value))
        return false;
    longestColumnLength = std::max(longestColumnLength, n);
    incrementChangeCount();
    return true;
}

bool GraphDocumentAnalyzer::assignEData(int group, int episode, Variable &value)
{
    Trace *trace = episodeTrace(group, episode);
    // If the group and episode name no trace, the value is not taken over and stays with the
    // caller.
    if (!trace || !trace->yColumn)
        return true;
    if (!takeOver(trace->yColumn, value))
        return false;
    incrementChangeCount();
    return true;
}

bool GraphDocumentAnalyzer::assignErrorBarData(int t, Variable &value)
{
    Trace *trace = traceAt(t);
    if (!trace)
        return true;
    if (trace->positiveErrorColumn) {
        if (!takeOver(trace->positiveErrorColumn, value))
            return false;
    } else {
        // The first error bars of a trace need a new column, which takes its title and units from
        // the Y column.
        auto *column = columnTakingOver<Column>(value);
        if (!column)
            return false;
        if (trace->yColumn) {
            column->setTitle(trace->yColumn->getTitle());
            column->setUnits(trace->yColumn->getUnits());
        }
        column->dataWasModified();
        appendColumn(column);
        trace->positiveErrorColumn = column;
    }
    incrementChangeCount();
    return true;
}

// A number beyond the last column adds one new column, however large it is: with 4 columns, both 5
// and 9 add a single column. Numbers below 1 are ignored.
bool GraphDocumentAnalyzer::assignColumn(int c, Variable &value)
{
    if (c < 1)
        return true;
    if (c <= columns.size()) {
        if (!takeOver(columns[c - 1], value))
            return false;
    } else {
        auto *column = columnTakingOver<Column>(value);
        if (!column)
            return false;
        appendColumn(column);
    }
    incrementChangeCount();
    return true;
}

bool GraphDocumentAnalyzer::assignXColumn(int c, Variable &value)
{
    if (c < 1)
        return true;
    // As in assignColumn, a number past the end adds a single X column. No trace is attached to it
    // here.
    if (c <= xColumns.size()) {
        if (!takeOver(xColumns[c - 1], value))
            return false;
    } else {
        auto *column = columnTakingOver<XColumn>(value);
        if (!column)
            return false;
        column->dataWasModified();
        appendXColumn(column);
    }
    incrementChangeCount();
    return true;
}

// ---- ranges ----

namespace {

// Both bounds beyond the same end of regular X data: no point lies in the range.
bool rangeOutsideData(const Variable &x, double x1, double x2)
{
    const unsigned n = x.size();
    if (n == 0)
        return true;
    // Regular data runs evenly from its first to its last value, so these two are the extremes; it
    // may run downwards, hence min and max. For X from 0 to 10, the range 12 to 15 lies outside,
    // but -5 to 20 does not, since its bounds lie beyond opposite ends.
    const double a = x.at(0);
    const double b = x.at(n - 1);
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    return (x1 < low && x2 < low) || (x1 > high && x2 > high);
}

} // namespace

// Collects the column's points whose X lies between the bounds. Regular X is turned into an index
// range, while other X data is tested point by point. The column may be the trace's X column
// itself.
void GraphDocumentAnalyzer::getDataRange(double x1, double x2, Trace *trace, Column *column,
                                         Variable &result)
{
    if (!trace || !trace->xColumn || !trace->xColumn->dataArray || !column || !column->dataArray)
        return;
    const Variable &x = *trace->xColumn->dataArray;
    const Variable &data = *column->dataArray;
    if (trace->xColumn->regularX()) {
        // Here the result keeps its old contents. Irregular X data without a match gives an empty
        // array instead.
        if (rangeOutsideData(x, x1, x2))
            return;
        int first = 0;
        int last = 0;
        trace->xAxisRangeToColumnIndex(x1, x2, first, last);
        Variable range;
        range.copyArrayRange(&data, unsigned(first), unsigned(last));
        if (!result.reference)
            result.deleteArray();
        result = range;
        return;
    }
    // The bounds may come in either order: 5 to 2 selects the same points as 2 to 5.
    if (x1 > x2)
        std::swap(x1, x2);
    // Points are considered as far as both columns reach, since a value without an X cannot be
    // placed.
    const unsigned n = std::min(data.size(), x.size());
    // The first pass counts the matches so that the array can be allocated once at its exact size.
    // For X values 1, 4, 2, 8 and the range 2 to 5 the count is 2, and the second pass copies
    // elements 1 and 2. Both bounds are inclusive, and a NaN in X never matches.
    unsigned count = 0;
    for (unsigned j = 0; j < n; ++j) {
        const double v = x.at(j);
        if (v >= x1 && v <= x2)
            ++count;
    }
    Variable range(VariableType(VariableType::DoubleArray), count);
    // A null pointer although elements were requested means that the allocation failed.
    if (count > 0 && !range.doubleData()) {
        if (!result.reference)
            result.deleteArray();
        result = range; // carries the memory failure
        return;
    }
    double *out = range.doubleData();
    unsigned k = 0;
    for (unsigned j = 0; j < n && k < count; ++j) {
        const double v = x.at(j);
        if (v >= x1 && v <= x2)
            out[k++] = data.at(j);
    }
    if (!result.reference)
        result.deleteArray();
    result = range;
}

// The counterpart of getDataRange: the same points are selected, and the values are written into
// them in order. The value is read and stays with the caller.
void GraphDocumentAnalyzer::setDataRange(double x1, double x2, Trace *trace, Column *column,
                                         Variable &value)
{
    if (!trace || !trace->xColumn || !trace->xColumn->dataArray || !column || !column->dataArray)
        return;
    const Variable &x = *trace->xColumn->dataArray;
    Variable &data = *column->dataArray;
    if (trace->xColumn->regularX()) {
        if (!rangeOutsideData(x, x1, x2)) {
            int first = 0;
            int last = 0;
            trace->xAxisRangeToColumnIndex(x1, x2, first, last);
            // A reversed index pair means that no point falls between the bounds.
            if (last >= first)
                data.replaceRangeWithArray(unsigned(first), unsigned(last), value);
        }
    } else {
        if (x1 > x2)
            std::swap(x1, x2);
        const unsigned n = std::min(data.size(), x.size());
        const unsigned m = value.size();
        unsigned k = 0;
        // Writing stops at whichever runs out first. With three points in the range and two
        // values, the third point keeps its old data; surplus values are ignored.
        for (unsigned j = 0; j < n && k < m; ++j) {
            // When an X column is written, x and data are the same array. Each X is read before
            // its own element is replaced, so a new value does not affect which points match.
            const double v = x.at(j);
            if (v >= x1 && v <= x2)
                data.set(j, value.at(k++));
        }
    }
    // Reached even if no point was in the range, so the call still counts as a change.
    column->dataWasModified();
    incrementChangeCount();
}

void GraphDocumentAnalyzer::retrieveXRange(int t, double x1, double x2, Variable &result)
{
    Trace *trace = t == -1 ? firstTraceOfFirstXColumn() : traceAt(t);
    // The X column serves twice here, to select the points and as the data returned.
    if (trace)
        getDataRange(x1, x2, trace, trace->xColumn, result);
}

void GraphDocumentAnalyzer::retrieveYRange(int t, double x1, double x2, Variable &result)
{
    if (Trace *trace = traceAt(t))
        getDataRange(x1, x2, trace, trace->yColumn, result);
}

void GraphDocumentAnalyzer::retrieveErrorBarRange(int t, double x1, double x2, Variable &result)
{
    if (Trace *trace = traceAt(t))
        getDataRange(x1, x2, trace, trace->positiveErrorColumn, result);
}

void GraphDocumentAnalyzer::retrieveERange(int group, int episode, double x1, double x2,
                                           Variable &result)
{
    if (Trace *trace = episodeTrace(group, episode))
        getDataRange(x1, x2, trace, trace->yColumn, result);
}

void GraphDocumentAnalyzer::assignXRange(int t, double x1, double x2, Variable &value)
{
    Trace *trace = t == -1 ? firstTraceOfFirstXColumn() : traceAt(t);
    if (!trace || !trace->xColumn)
        return;
    // A shared X column stays as it is for the other traces: this trace gets a copy first.
    if (t != -1 && !unshareXColumn(trace, true))
        return;
    // trace->xColumn is read again here, because unshareXColumn may have pointed the trace at its
    // new column.
    setDataRange(x1, x2, trace, trace->xColumn, value);
}

void GraphDocumentAnalyzer::assignYRange(int t, double x1, double x2, Variable &value)
{
    if (Trace *trace = traceAt(t))
        setDataRange(x1, x2, trace, trace->yColumn, value);
}

// A trace without error bars is left alone; unlike assignErrorBarData, no column is created for
// it.
void GraphDocumentAnalyzer::assignErrorBarRange(int t, double x1, double x2, Variable &value)
{
    if (Trace *trace = traceAt(t))
        setDataRange(x1, x2, trace, trace->positiveErrorColumn, value);
}

void GraphDocumentAnalyzer::assignERange(int group, int episode, double x1, double x2,
                                         Variable &value)
{
    // An episode without a trace gives null here, and nothing is written or counted as a change.
    if (Trace *trace = episodeTrace(group, episode))
        setDataRange(x1, x2, trace, trace->yColumn, value);
}
