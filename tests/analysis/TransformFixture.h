#pragma once

// Helpers of the in-place transform tests: reading a column back, turning its data into
// another array kind, and a second X column for some of the traces.

#include "MeasurementFixture.h"

#include "data/SeriesArray.h"
#include "data/Variable.h"

#include <QList>

// The dialog's widget of that type and object name.
template<typename T>
T* child(QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

inline QList<double> valuesOf(const Column* column)
{
    QList<double> values;
    if (column && column->dataArray)
        for (unsigned i = 0; i < column->dataArray->size(); ++i)
            values.append(column->dataArray->at(i));
    return values;
}

// The array kinds a column arrives in from the importers.
enum class Storage { Double, Short, Int, ScaledShort, Series };

inline void convertColumn(Column* column, Storage storage)
{
    Variable& data = *column->dataArray;
    switch (storage) {
    case Storage::Double:
        data.convertToDoubleArray();
        break;
    case Storage::Short:
        data.convertToShortArray();
        break;
    case Storage::Int:
        data.convertToIntArray();
        break;
    case Storage::ScaledShort:
        data.convertToScaledShortArray();
        break;
    case Storage::Series: {
        const double first = data.at(0);
        const double step = data.size() > 1 ? data.at(1) - first : 1.0;
        const unsigned n = data.size();
        data.deleteArray();
        data = Variable(VariableType(VariableType::SeriesArray), n);
        data.seriesArray()->first = first;
        data.seriesArray()->increment = step;
        break;
    }
    }
    column->dataWasModified();
}

// Gives the traces of the group at index their own X column holding values.
inline XColumn* giveOwnXColumn(MeasuredGraph& graph, int groupIndex, const QList<double>& values)
{
    XColumn* column = valuesXColumn(values);
    graph.document->appendXColumn(column);
    for (Trace* trace : graph.panel(groupIndex)->group->traces)
        trace->xColumn = column;
    graph.view->autoScaleX = true;
    graph.view->autoScaleGraphXAxis();
    return column;
}

inline bool closeTo(double a, double b, double relative = 1e-12)
{
    return std::fabs(a - b) <= relative * std::max({1.0, std::fabs(a), std::fabs(b)});
}
