/*
 * Turns array arguments into places that can be found again. readArrayArgument stores a stack
 * location and, for an array list, an element index. Once the remaining arguments are read,
 * refreshArgument goes through variableOf to look the variable up anew and rebuild its view. The
 * other functions copy numeric arrays into doubles, or give a variable double storage and a new
 * shape; they signal failure by returning false, and reporting it is left to the caller.
 */
#include "interpreter/builtins/SignalSupport.h"

#include "interpreter/builtins/BuiltInSupport.h"

#include <limits>
#include <new>

namespace builtIns {

bool readArrayArgument(Macro &m, ArrayArgument &argument, bool anyKind)
{
    if (m.currentCode == Token::Aborted)
        return false;
    // The token is read only to learn the location and whether it names an array list, then put
    // back so that the real reader parses it from the start.
    m.GetToken();
    const bool named = m.currentCode == Token::VariableName;
    const StackLocation location = m.currentLocation;
    const bool list = named && m.currentValue.type.code == VariableType::ArrayList;
    m.PutTokenBack();
    if (anyKind)
        m.GetArray(argument.view);
    else
        m.GetNumericArray(argument.view);
    if (m.currentCode == Token::Aborted)
        return false;
    argument.location = location;
    argument.listIndex = -1;
    if (!list)
        return true;
    StackRecord *record = nullptr;
    m.GetStackRecord(location, &record);
    if (!record)
        return false;
    const Variable &holder = record->variable;
    // The reader yields a view, not an index, so the element is found by matching type and storage
    // bits: a view of the second element's storage gives listIndex 1.
    for (unsigned i = 0; i < holder.size(); ++i) {
        const Variable *element = holder.arrayListElement(i);
        if (element && element->type == argument.view.type
            && element->value.bits == argument.view.value.bits) {
            argument.listIndex = qint32(i);
            return true;
        }
    }
    return false;
}

Variable *variableOf(Macro &m, const ArrayArgument &argument)
{
    StackRecord *record = nullptr;
    m.GetStackRecord(argument.location, &record);
    if (!record)
        return nullptr;
    if (argument.listIndex < 0)
        return &record->variable;
    const Variable &holder = record->variable;
    // Expressions evaluated since the index was stored may have replaced or shortened the list, so
    // its kind and size are checked again.
    if (holder.type.code != VariableType::ArrayList
        || unsigned(argument.listIndex) >= holder.size())
        return nullptr;
    return holder.arrayListElement(unsigned(argument.listIndex));
}

bool refreshArgument(Macro &m, ArrayArgument &a)
{
    const Variable *v = variableOf(m, a);
    const bool accepted = v
        && (a.anyKind ? v->type.code >= VariableType::ShortArray
                    && v->type.code <= VariableType::StringArray
                      : v->isNumericArray());
    if (!accepted) {
        m.MacroError(
            m.message(a.anyKind ? Msg::ArrayVariableExpected : Msg::NumericArrayVariableExpected),
            true);
        return false;
    }
    a.view = *v;
    a.view.reference = true;
    return true;
}

bool copyValues(const Variable &v, std::vector<double> &values, bool samples)
{
    try {
        values.clear();
        Variable view = v;
        return visitNumericArray(
            view,
            [&](auto *data, quint32 n) {
                // An array with null data counts as having no elements.
                values.resize(data ? n : 0);
                for (quint32 i = 0; i < values.size(); ++i)
                    values[i] = double(data[i]);
            },
            [&](SeriesArray &series) {
                values.resize(series.count);
                for (quint32 i = 0; i < series.count; ++i)
                    values[i] = series.at(i);
            },
            [&](ScaledShortArray &scaled) {
                const qint16 *data = scaled.data();
                values.resize(data ? scaled.size() : 0);
                for (quint32 i = 0; i < values.size(); ++i)
                    values[i] = samples ? double(data[i]) : scaled.at(i);
            });
    } catch (const std::bad_alloc &) {
        // Memory running out and a size beyond what the vector permits both end here; clearing
        // keeps a partial copy from the caller.
        values.clear();
        return false;
    } catch (const std::length_error &) {
        values.clear();
        return false;
    }
}

bool becomeDoubleArray(Variable &v)
{
    if (v.type.code == VariableType::DoubleArray)
        return true;
    const bool numeric
        = v.type.code >= VariableType::ShortArray && v.type.code <= VariableType::ScaledShortArray;
    if (numeric && v.size() > 0)
        return v.convertToDoubleArray();
    // No elements to convert (or none that convert): an empty double array.
    Variable fresh(VariableType::DoubleArray, 0);
    // The new array must exist before the old one is deleted, so a failure here leaves v
    // untouched.
    if (!fresh.value.doubleArray)
        return false;
    fresh.dimensionCount = v.dimensionCount;
    for (int k = 0; k < 6; ++k)
        fresh.dimensionSizes[k] = v.dimensionSizes[k];
    v.deleteArray();
    v = fresh;
    return true;
}

bool makeDoubleArray(Variable &v, qint64 rows, qint64 columns, bool twoDimensional)
{
    constexpr qint64 most = std::numeric_limits<qint32>::max();
    // Each factor is bounded before multiplying, so the 64-bit product cannot overflow; 50000 by
    // 50000 is refused because 2500000000 exceeds 2147483647.
    if (rows < 0 || columns < 0 || rows > most || columns > most || rows * columns > most)
        return false;
    const qint64 total = rows * columns;
    if (!becomeDoubleArray(v))
        return false;
    const qint32 dimensions = v.dimensionCount;
    // The storage is resized as one flat run of elements, and the old dimension count returns if
    // that fails. Afterwards 3 rows by 4 columns means 12 elements with sizes 3 and 4, the
    // remaining sizes being 0.
    v.dimensionCount = 1;
    if (!resizeKeeping(v, total)) {
        v.dimensionCount = dimensions;
        return false;
    }
    for (int k = 1; k < 6; ++k)
        v.dimensionSizes[k] = 0;
    if (twoDimensional) {
        v.dimensionCount = 2;
        v.dimensionSizes[0] = qint32(rows);
        v.dimensionSizes[1] = qint32(columns);
    }
    return true;
}

void reportNoMemory(Macro &m) { m.MacroError(m.message(Msg::NotEnoughMemory), true); }

} // namespace builtIns
