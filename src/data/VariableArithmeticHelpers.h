#pragma once
// Whole-array loops shared by the arithmetic files: each reads the element store directly.

#include "data/VariableElements.h"

namespace variableElements {

// Applies intOp to the elements of short and int arrays (results wrap in 32 bits and shorts
// keep the low 16 bits) and realOp to those of float and double arrays.
template<typename IntOp, typename RealOp>
void eachElement(Variable &v, IntOp intOp, RealOp realOp)
{
    visitPlain(v, false, [&](auto *data, quint32 n) {
        using T = std::remove_pointer_t<decltype(data)>;
        if constexpr (std::is_integral_v<T>) {
            for (quint32 i = 0; i < n; ++i)
                storeInt(data[i], intOp(qint32(data[i])));
        } else {
            for (quint32 i = 0; i < n; ++i)
                storeReal(data[i], realOp(double(data[i])));
        }
    });
}

// Applies realOp to the elements of float and double arrays.
template<typename RealOp>
void eachReal(Variable &v, RealOp realOp)
{
    visitPlain(v, false, [&](auto *data, quint32 n) {
        using T = std::remove_pointer_t<decltype(data)>;
        if constexpr (std::is_floating_point_v<T>) {
            for (quint32 i = 0; i < n; ++i)
                storeReal(data[i], realOp(double(data[i])));
        }
    });
}

// Stores every sample again: its value (sample × scale + offset) goes through op and back
// through the unchanged scale and offset.
template<typename Op>
void restoreSamples(ScaledShortArray *a, Op op)
{
    if (!a)
        return;
    qint16 *samples = a->data();
    const quint32 n = a->size();
    for (quint32 i = 0; i < n; ++i)
        samples[i] = a->sampleFor(op(samples[i] * a->scale + a->offset));
}

} // namespace variableElements
