// What the fit benchmarks share: a graph document of one trace, y over x = 0, spacing, 2 spacing, ...
#pragma once

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <vector>

namespace bench {

// Adds the columns and the trace to document, which owns them.
inline Trace* addEvenTrace(GraphDocument& document, double spacing, const std::vector<double>& y)
{
    const int points = int(y.size());
    auto* xColumn = new XColumn(0.0, spacing, points);
    auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(points));
    values->copyFromArray(y.data(), unsigned(points));
    auto* yColumn = new Column(values);
    document.appendXColumn(xColumn);
    document.appendColumn(yColumn);
    auto* trace = new Trace(1, xColumn, yColumn);
    document.traces.append(trace);
    document.updateXSummary();
    return trace;
}

} // namespace bench
