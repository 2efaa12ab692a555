#include "graph-commands/GraphDocumentAnalyzer.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <algorithm>

namespace {

// The caller's value shares the column's storage.
void share(const Column *column, Variable &result)
{
    if (!column || !column->dataArray)
        return;
    if (!result.reference)
        result.deleteArray();
    result = *column->dataArray;
    result.reference = true;
}

// The column takes the value's storage over; the value is left empty.
void takeOver(Column *column, Variable &value)
{
    if (column->dataArray) {
        column->dataArray->deleteArray();
        delete column->dataArray;
    }
    Variable *data = new Variable(value);
    data->reference = false;
    column->dataArray = data;
    value = Variable();
    column->dataWasModified();
}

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

Trace *GraphDocumentAnalyzer::traceAt(int t) const
{
    return (t >= 1 && t <= traces.size()) ? traces[t - 1] : nullptr;
}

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

void GraphDocumentAnalyzer::assignYData(int t, Variable &value)
{
    Trace *trace = traceAt(t);
    if (!trace || !trace->yColumn)
        return;
    const int n = int(value.size());
    takeOver(trace->yColumn, value);
    longestColumnLength = std::max(longestColumnLength, n);
    incrementChangeCount();
}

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
        data = new Variable(VariableType(VariableType::DoubleArray));
    }
    auto *own = new XColumn(data);
    own->setTitle(shared->getTitle());
    own->setUnits(shared->getUnits());
    own->dataWasModified();
    appendXColumn(own);
    trace->xColumn = own;
    return true;
}

void GraphDocumentAnalyzer::assignXData(int t, Variable &value)
{
    XColumn *destination = nullptr;
    if (t == -1) {
        if (xColumns.isEmpty())
            return;
        destination = xColumns.first();
    } else {
        Trace *trace = traceAt(t);
        if (!trace || !trace->xColumn)
            return;
        unshareXColumn(trace, false);
        destination = trace->xColumn;
    }
    const int n = int(value.size());
    takeOver(destination, value);
    longestColumnLength = std::max(longestColumnLength, n);
    incrementChangeCount();
}

void GraphDocumentAnalyzer::assignEData(int group, int episode, Variable &value)
{
    Trace *trace = episodeTrace(group, episode);
    if (!trace || !trace->yColumn)
        return;
    takeOver(trace->yColumn, value);
    incrementChangeCount();
}

void GraphDocumentAnalyzer::assignErrorBarData(int t, Variable &value)
{
    Trace *trace = traceAt(t);
    if (!trace)
        return;
    if (trace->positiveErrorColumn) {
        takeOver(trace->positiveErrorColumn, value);
    } else {
        auto *column = new Column(new Variable(value));
        value = Variable();
        column->dataArray->reference = false;
        if (trace->yColumn) {
            column->setTitle(trace->yColumn->getTitle());
            column->setUnits(trace->yColumn->getUnits());
        }
        column->dataWasModified();
        appendColumn(column);
        trace->positiveErrorColumn = column;
    }
    incrementChangeCount();
}

void GraphDocumentAnalyzer::assignColumn(int c, Variable &value)
{
    if (c < 1)
        return;
    if (c <= columns.size()) {
        takeOver(columns[c - 1], value);
    } else {
        auto *column = new Column(new Variable(value));
        column->dataArray->reference = false;
        value = Variable();
        appendColumn(column);
    }
    incrementChangeCount();
}

void GraphDocumentAnalyzer::assignXColumn(int c, Variable &value)
{
    if (c < 1)
        return;
    if (c <= xColumns.size()) {
        takeOver(xColumns[c - 1], value);
    } else {
        auto *column = new XColumn(new Variable(value));
        column->dataArray->reference = false;
        value = Variable();
        column->dataWasModified();
        appendXColumn(column);
    }
    incrementChangeCount();
}

// ---- ranges ----

namespace {

// Both bounds beyond the same end of regular X data: no point lies in the range.
bool rangeOutsideData(const Variable &x, double x1, double x2)
{
    const unsigned n = x.size();
    if (n == 0)
        return true;
    const double a = x.at(0);
    const double b = x.at(n - 1);
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    return (x1 < low && x2 < low) || (x1 > high && x2 > high);
}

} // namespace

void GraphDocumentAnalyzer::getDataRange(double x1, double x2, Trace *trace, Column *column,
                                         Variable &result)
{
    if (!trace || !trace->xColumn || !trace->xColumn->dataArray || !column || !column->dataArray)
        return;
    const Variable &x = *trace->xColumn->dataArray;
    const Variable &data = *column->dataArray;
    if (trace->xColumn->regularX()) {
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
    if (x1 > x2)
        std::swap(x1, x2);
    const unsigned n = std::min(data.size(), x.size());
    unsigned count = 0;
    for (unsigned j = 0; j < n; ++j) {
        const double v = x.at(j);
        if (v >= x1 && v <= x2)
            ++count;
    }
    Variable range(VariableType(VariableType::DoubleArray), count);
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
            if (last >= first)
                data.replaceRangeWithArray(unsigned(first), unsigned(last), value);
        }
    } else {
        if (x1 > x2)
            std::swap(x1, x2);
        const unsigned n = std::min(data.size(), x.size());
        const unsigned m = value.size();
        unsigned k = 0;
        for (unsigned j = 0; j < n && k < m; ++j) {
            const double v = x.at(j);
            if (v >= x1 && v <= x2)
                data.set(j, value.at(k++));
        }
    }
    column->dataWasModified();
    incrementChangeCount();
}

void GraphDocumentAnalyzer::retrieveXRange(int t, double x1, double x2, Variable &result)
{
    Trace *trace = t == -1 ? firstTraceOfFirstXColumn() : traceAt(t);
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
    setDataRange(x1, x2, trace, trace->xColumn, value);
}

void GraphDocumentAnalyzer::assignYRange(int t, double x1, double x2, Variable &value)
{
    if (Trace *trace = traceAt(t))
        setDataRange(x1, x2, trace, trace->yColumn, value);
}

void GraphDocumentAnalyzer::assignErrorBarRange(int t, double x1, double x2, Variable &value)
{
    if (Trace *trace = traceAt(t))
        setDataRange(x1, x2, trace, trace->positiveErrorColumn, value);
}

void GraphDocumentAnalyzer::assignERange(int group, int episode, double x1, double x2,
                                         Variable &value)
{
    if (Trace *trace = episodeTrace(group, episode))
        setDataRange(x1, x2, trace, trace->yColumn, value);
}
