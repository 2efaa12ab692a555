// The big native graph the graph-window benchmarks open and close: an X column and four Y
// columns of `points` values each, saved without a view state.
#pragma once

#include "data/Column.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"

#include <QString>

namespace bench {

inline bool writeNativeGraph(const QString& path, unsigned points)
{
    GraphDocumentAnalyzer doc(fourCharCode("vplx"));
    doc.appendXColumn(new XColumn(0.0, 1e-4, int(points)));
    for (int c = 0; c < 4; ++c) {
        auto* data = new Variable(VariableType(VariableType::DoubleArray), points);
        for (unsigned i = 0; i < points; ++i)
            data->set(i, double((i + c) % 1000) * 0.5 - 100.0);
        doc.appendColumn(new Column(data));
    }
    doc.createDefaultTraces();
    doc.createDefaultGroups();
    return doc.save(path) == 0;
}

} // namespace bench
