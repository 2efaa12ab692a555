#pragma once
// Real-to-integer conversion shared by every numeric conversion of the program.

#include <QtGlobal>

#include <cmath>
#include <cstdint>

// floor(x + 0.5) as a 32-bit integer: 2.5 gives 3, -2.5 gives -2, -2.6 gives -3.
// NaN gives 0; infinities and values beyond the 32-bit range saturate.
inline qint32 roundToInt(double x)
{
    const double r = std::floor(x + 0.5);
    if (r != r)
        return 0;
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<qint32>(r);
}

// The integer part of x (toward zero) as a 32-bit integer: 2.9 gives 2, -2.9 gives -2.
// NaN gives 0; infinities and values beyond the 32-bit range saturate.
inline qint32 truncateToInt(double x)
{
    const double r = std::trunc(x);
    if (r != r)
        return 0;
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<qint32>(r);
}

// The low 16 bits of a 32-bit integer, without clamping: 40000 gives -25536.
inline qint16 narrowToShort(qint32 v)
{
    return static_cast<qint16>(static_cast<quint16>(static_cast<quint32>(v) & 0xFFFFu));
}

inline qint16 roundToShort(double x) { return narrowToShort(roundToInt(x)); }

// A double as a float; beyond the float range it becomes an infinity, as IEEE rounding
// gives, without relying on an out-of-range conversion.
inline float narrowToFloat(double x)
{
    constexpr double roundsToInfinity = 3.4028235677973366e38; // halfway past the largest float
    if (x >= roundsToInfinity)
        return HUGE_VALF;
    if (x <= -roundsToInfinity)
        return -HUGE_VALF;
    return static_cast<float>(x);
}
