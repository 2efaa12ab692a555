#pragma once

// Small graph documents for the tests of this folder.

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"

#include <QList>

// A document of groups holding the given numbers of traces of eight points each.
inline GraphDocumentAnalyzer* documentWithGroups(const QList<int>& traces, quint32 kind = fourCharCode("vplx"))
{
    auto* document = new GraphDocumentAnalyzer(kind);
    auto* x = new XColumn(0.0, 0.1, 8);
    document->appendXColumn(x);
    int number = 0;
    for (qsizetype g = 0; g < traces.size(); ++g) {
        for (int k = 0; k < traces.at(g); ++k) {
            auto* y = new Column(new Variable(VariableType(VariableType::DoubleArray), 8u));
            document->appendColumn(y);
            auto* trace = new Trace(++number, x, y);
            trace->groupNumber = int(g) + 1;
            document->traces.append(trace);
        }
    }
    document->createGroupsFromTraceGroupNumbers();
    return document;
}
