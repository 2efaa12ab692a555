/*
 * Builds small GraphDocuments for tests out of columns with known numbers. fillSyntheticGraph
 * makes one X column and shares it among all the traces it adds, while each trace gets a fresh Y
 * column. The document forms its groups last, from the numbers set on the traces.
 */
#include "standin/SyntheticGraph.h"

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

EventDocument::EventDocument()
    : GraphDocument(fourCharCode("ABF "))
{
}

Column* syntheticColumn(const QString& title, int n)
{
    auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
    for (int i = 0; i < n; ++i)
        values->set(unsigned(i), double(i + 1));
    auto* column = new Column(values);
    column->setTitle(title);
    return column;
}

namespace {

Variable* valuesArray(const QList<double>& values)
{
    auto* array = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        array->set(unsigned(i), values.at(i));
    return array;
}

} // namespace

Column* valuesColumn(const QList<double>& values)
{
    return new Column(valuesArray(values));
}

XColumn* valuesXColumn(const QList<double>& values)
{
    return new XColumn(valuesArray(values));
}

void fillSyntheticGraph(GraphDocument& document, const QList<int>& traceCounts, int n)
{
    auto* x = new XColumn(0.0, 0.1, n);
    x->setTitle(QStringLiteral("Stimulus"));
    SIUnits hertz;
    hertz.unit = QStringLiteral("Hz");
    x->setUnits(hertz);
    document.appendXColumn(x);
    int number = 0;
    for (qsizetype g = 0; g < traceCounts.size(); ++g) {
        for (int k = 0; k < traceCounts.at(g); ++k) {
            // The pre-increment makes titles and trace numbers run from 1 across all groups,
            // without restarting in each.
            Column* y = syntheticColumn(QStringLiteral("Y %1").arg(++number), n);
            document.appendColumn(y);
            auto* trace = new Trace(number, x, y);
            // Groups count from 1: {3, 1} puts traces 1 to 3 in group 1 and trace 4 in group 2.
            trace->groupNumber = int(g) + 1;
            document.traces.append(trace);
        }
    }
    document.createGroupsFromTraceGroupNumbers();
}
