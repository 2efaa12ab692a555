#pragma once

// 10^n as close as a double gets: exact up to 10^22, and a negative power is one correctly
// rounded division, so 10^-3 is the double nearest to 0.001.

#include <cmath>

inline double powerOfTen(int n)
{
    if (n < 0) {
        if (n < -400)
            return 0.0;
        return 1.0 / powerOfTen(-n);
    }
    if (n > 22)
        return std::pow(10.0, n);
    double result = 1.0;
    for (int i = 0; i < n; ++i)
        result *= 10.0;
    return result;
}
