#pragma once
// Element-level helpers shared by the Variable implementation files.

#include "data/ElementStore.h"
#include "data/Rounding.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"

#include <QString>

#include <cstdint>
#include <type_traits>

namespace variableElements {

// Stands for "no positive element" (the largest float).
constexpr double noPositiveElement = 3.4028234663852886e38;

void warnIndex(const char *where, unsigned i, unsigned n);

// A real stored into an element: integers rounded floor(x + 0.5), shorts keep the low
// 16 bits, bools are x != 0 (NaN true).
inline void storeReal(qint16 &e, double x) { e = roundToShort(x); }
inline void storeReal(qint32 &e, double x) { e = roundToInt(x); }
inline void storeReal(float &e, double x) { e = narrowToFloat(x); }
inline void storeReal(double &e, double x) { e = x; }
inline void storeReal(bool &e, double x) { e = x != 0.0; }

// A 32-bit integer stored into an element.
inline void storeInt(qint16 &e, qint32 x) { e = narrowToShort(x); }
inline void storeInt(qint32 &e, qint32 x) { e = x; }
inline void storeInt(float &e, qint32 x) { e = float(x); }
inline void storeInt(double &e, qint32 x) { e = x; }
inline void storeInt(bool &e, qint32 x) { e = x != 0; }

// A source element stored into an element: integer sources by the integer rules, real
// sources by the rounding rules.
template<typename D, typename S>
inline void store(D &e, S x)
{
    if constexpr (std::is_integral_v<S>)
        storeInt(e, qint32(x));
    else
        storeReal(e, double(x));
}

// The union member of each element store, so that templates can install new storage.
inline void setStore(Variable::Value &v, ElementStore<qint16> *s) { v.shortArray = s; }
inline void setStore(Variable::Value &v, ElementStore<qint32> *s) { v.intArray = s; }
inline void setStore(Variable::Value &v, ElementStore<float> *s) { v.floatArray = s; }
inline void setStore(Variable::Value &v, ElementStore<double> *s) { v.doubleArray = s; }
inline void setStore(Variable::Value &v, ElementStore<bool> *s) { v.boolArray = s; }

template<typename T>
constexpr qint32 kindOf();
template<>
constexpr qint32 kindOf<qint16>()
{
    return VariableType::ShortArray;
}
template<>
constexpr qint32 kindOf<qint32>()
{
    return VariableType::IntArray;
}
template<>
constexpr qint32 kindOf<float>()
{
    return VariableType::FloatArray;
}
template<>
constexpr qint32 kindOf<double>()
{
    return VariableType::DoubleArray;
}
template<>
constexpr qint32 kindOf<bool>()
{
    return VariableType::BoolArray;
}

// Integer operations that wrap in 32 bits and never fault.
inline qint32 wrapAdd(qint32 a, qint32 b) { return qint32(quint32(a) + quint32(b)); }
inline qint32 wrapSub(qint32 a, qint32 b) { return qint32(quint32(a) - quint32(b)); }
inline qint32 wrapMul(qint32 a, qint32 b) { return qint32(quint32(a) * quint32(b)); }
inline qint32 wrapNeg(qint32 a) { return qint32(0u - quint32(a)); }
// Truncated quotient; by 0 gives 0, INT_MIN / -1 gives INT_MIN.
inline qint32 wrapDiv(qint32 a, qint32 b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return wrapNeg(a);
    return a / b;
}
// Remainder with the sign of the dividend; by 0 gives 0, INT_MIN % -1 gives 0.
inline qint32 wrapMod(qint32 a, qint32 b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}
inline qint32 shiftLeft(qint32 v, qint32 count) { return qint32(quint32(v) << (count & 31)); }
inline qint32 shiftRight(qint32 v, qint32 count) { return v >> (count & 31); }

// Read-only views of a source array, indexed without range checks. Series and scaled
// arrays compute their elements; a bool element reads as 1 or 0.
template<typename T>
struct PlainSource
{
    const T *p;
    T operator[](quint32 i) const { return p[i]; }
};
struct BoolSource
{
    const bool *p;
    double operator[](quint32 i) const { return p[i] ? 1.0 : 0.0; }
};
struct SeriesSource
{
    double first;
    double increment;
    double operator[](quint32 i) const { return double(i) * increment + first; }
};
struct ScaledSource
{
    const qint16 *p;
    double scale;
    double offset;
    double operator[](quint32 i) const { return p[i] * scale + offset; }
};

template<typename T>
inline quint32 storeSize(const ElementStore<T> *s)
{
    return s ? s->size() : 0;
}
template<typename T>
inline T *storeData(const ElementStore<T> *s)
{
    return s ? s->data() : nullptr;
}

// Calls f(source, n) for kinds 4-10 (withBool: also 8); returns false for the others.
template<typename F>
bool visitSource(const Variable &v, bool withBool, F &&f)
{
    const Variable::Value &val = v.value;
    switch (v.type.code) {
    case VariableType::ShortArray:
        f(PlainSource<qint16> { storeData(val.shortArray) }, storeSize(val.shortArray));
        return true;
    case VariableType::IntArray:
        f(PlainSource<qint32> { storeData(val.intArray) }, storeSize(val.intArray));
        return true;
    case VariableType::FloatArray:
        f(PlainSource<float> { storeData(val.floatArray) }, storeSize(val.floatArray));
        return true;
    case VariableType::DoubleArray:
        f(PlainSource<double> { storeData(val.doubleArray) }, storeSize(val.doubleArray));
        return true;
    case VariableType::BoolArray:
        if (!withBool)
            return false;
        f(BoolSource { storeData(val.boolArray) }, storeSize(val.boolArray));
        return true;
    case VariableType::SeriesArray:
        if (val.series)
            f(SeriesSource { val.series->first, val.series->increment }, val.series->count);
        else
            f(SeriesSource { 0.0, 0.0 }, 0u);
        return true;
    case VariableType::ScaledShortArray:
        if (val.scaled)
            f(ScaledSource { val.scaled->data(), val.scaled->scale, val.scaled->offset },
                val.scaled->size());
        else
            f(ScaledSource { nullptr, 1.0, 0.0 }, 0u);
        return true;
    default:
        return false;
    }
}

// Calls f(data, n) with the element store of kinds 4-7 (withBool: also 8); false for others.
template<typename F>
bool visitPlain(const Variable &v, bool withBool, F &&f)
{
    const Variable::Value &val = v.value;
    switch (v.type.code) {
    case VariableType::ShortArray:
        f(storeData(val.shortArray), storeSize(val.shortArray));
        return true;
    case VariableType::IntArray:
        f(storeData(val.intArray), storeSize(val.intArray));
        return true;
    case VariableType::FloatArray:
        f(storeData(val.floatArray), storeSize(val.floatArray));
        return true;
    case VariableType::DoubleArray:
        f(storeData(val.doubleArray), storeSize(val.doubleArray));
        return true;
    case VariableType::BoolArray:
        if (!withBool)
            return false;
        f(storeData(val.boolArray), storeSize(val.boolArray));
        return true;
    default:
        return false;
    }
}

} // namespace variableElements
