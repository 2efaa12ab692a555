/*
 * Reads the variable an in-place built-in rewrites, finds it again after the stack may have moved,
 * and puts computed values back into it. A caller reads the variable first, builds an ArrayHandle
 * while currentLocation still belongs to it, and asks the handle for a fresh pointer once the
 * later arguments are read. Scaled arrays keep their kind through storeScaledValues, while
 * asDoubles changes the type.
 */
#include "interpreter/builtins/InPlaceArrays.h"

#include "data/ScaledShortArray.h"

#include <cmath>

namespace builtIns {

Variable *readInPlaceArray(Macro &m)
{
    Variable *array = nullptr;
    m.GetArrayPointer(array);
    if (m.currentCode == Token::Aborted)
        return nullptr;
    if (!array || !array->isNumericArray()) {
        m.MacroError(m.message(Msg::NumericArrayVariableExpected), false);
        return nullptr;
    }
    return array;
}

ArrayHandle::ArrayHandle(Macro &m, Variable *array)
{
    if (!array)
        return;
    valid = true;
    StackRecord *record = nullptr;
    if (m.currentCode == Token::VariableName)
        m.GetStackRecord(m.currentLocation, &record);
    // Matching addresses show that array is the stack variable itself, which is kept by location;
    // anything else is kept as a plain pointer.
    if (record && &record->variable == array)
        location = m.currentLocation;
    else
        element = array;
}

Variable *ArrayHandle::get(Macro &m) const
{
    if (!valid || element)
        return element;
    StackRecord *record = nullptr;
    m.GetStackRecord(location, &record);
    return record ? &record->variable : nullptr;
}

bool asDoubles(Macro &m, Variable &array)
{
    if (array.type.code == VariableType::DoubleArray
        || (array.convertToDoubleArray() && array.type.code == VariableType::DoubleArray))
        return true;
    m.MacroError(m.message(Msg::NotEnoughMemory), true);
    return false;
}

bool storeScaledValues(Variable &array, const std::vector<double> &values)
{
    ScaledShortArray *scaled = array.scaledArray();
    if (!scaled)
        return false;
    const std::size_t n = values.size();
    bool fits = scaled->scale != 0.0 && scaled->size() == n && scaled->data();
    for (std::size_t i = 0; fits && i < n; ++i) {
        // Rounds to the nearest step: with offset 1 and scale 0.5, 11 gives floor(20.5) = 20. A
        // NaN fails both comparisons below, and no sample is written until every value has passed.
        const double sample = std::floor((values[i] - scaled->offset) / scaled->scale + 0.5);
        fits = sample >= -32768.0 && sample <= 32767.0;
    }
    if (fits) {
        qint16 *data = scaled->data();
        for (std::size_t i = 0; i < n; ++i)
            data[i] = scaled->sampleFor(values[i]);
        return true;
    }
    Variable fresh(VariableType::DoubleArray, unsigned(n));
    if (n > 0 && (fresh.memoryError() || !fresh.doubleData())) {
        fresh.deleteArray();
        return false;
    }
    std::copy(values.begin(), values.end(), fresh.doubleData());
    if (!fresh.convertToScaledShortArray()) {
        fresh.deleteArray();
        return false;
    }
    // The shape is saved before deleteArray and put back once the new samples are attached.
    const qint32 dimensions = array.dimensionCount;
    qint32 sizes[6];
    std::copy(array.dimensionSizes, array.dimensionSizes + 6, sizes);
    array.deleteArray();
    array.type = VariableType::ScaledShortArray;
    array.value.scaled = fresh.value.scaled;
    array.dimensionCount = dimensions;
    std::copy(sizes, sizes + 6, array.dimensionSizes);
    if (dimensions <= 1)
        array.dimensionSizes[0] = qint32(n);
    return true;
}

} // namespace builtIns
