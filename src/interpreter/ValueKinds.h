#pragma once
// Kind tests and numeric readings of expression values shared by the evaluator,
// the readers, the executor and the assignment code.

#include "data/Variable.h"

#include <cmath>
#include <limits>

namespace valueKinds {

inline bool isScalarNumber(const Variable &v)
{
    return v.type.code == VariableType::Int || v.type.code == VariableType::Double;
}

inline bool isScalar(const Variable &v) // int, double or bool
{
    return v.type.code >= VariableType::Int && v.type.code <= VariableType::Bool;
}

inline bool isNumericArray(const Variable &v) { return v.isNumericArray(); }

// Kinds 4 to 10: numeric arrays and bool arrays.
inline bool isPlainArray(const Variable &v)
{
    return v.type.code >= VariableType::ShortArray && v.type.code <= VariableType::ScaledShortArray;
}

// A scalar as a number: a boolean is -1.0 for true and 0.0 for false, anything else 0.0.
inline double scalarAsDouble(const Variable &v)
{
    switch (v.type.code) {
    case VariableType::Int:
        return v.value.intValue;
    case VariableType::Double:
        return v.value.doubleValue;
    case VariableType::Bool:
        return v.value.boolValue ? -1.0 : 0.0;
    default:
        return 0.0;
    }
}

// An integer in the C flavour's boolean contexts: an int, or a number literal
// (always a double) holding a whole 32-bit value.
inline bool asCInteger(const Variable &v, qint32 &out)
{
    if (v.type.code == VariableType::Int) {
        out = v.value.intValue;
        return true;
    }
    if (v.type.code == VariableType::Double) {
        const double x = v.value.doubleValue;
        if (std::isfinite(x) && x == std::trunc(x) && x >= -2147483648.0 && x <= 2147483647.0) {
            out = qint32(x);
            return true;
        }
    }
    return false;
}

inline Variable makeBool(bool b)
{
    Variable v; // scalars need no storage: no call to the kind constructor
    v.type = VariableType::Bool;
    v.value.boolValue = b;
    return v;
}

inline Variable makeDouble(double x)
{
    Variable v; // scalars need no storage: no call to the kind constructor
    v.type = VariableType::Double;
    v.value.doubleValue = x;
    return v;
}

inline Variable makeInt(qint32 i)
{
    Variable v; // scalars need no storage: no call to the kind constructor
    v.type = VariableType::Int;
    v.value.intValue = i;
    return v;
}

// Size of dimension k (0-based); a one-dimensional array counts its elements,
// which stay right when arithmetic has cut it.
inline qint64 dimensionSize(const Variable &v, int k)
{
    if (v.dimensionCount <= 1)
        return k == 0 ? qint64(v.size()) : 0;
    if (k < 0 || k >= v.dimensionCount || k >= 6)
        return 0;
    return v.dimensionSizes[k];
}

} // namespace valueKinds
