/*
 * Turns 80-bit extended reals into doubles and does decimal arithmetic on doubles: relative
 * differences, digit counts and rounding to a power of ten. The functions share no state and do
 * not call each other. Equal values or a zero step get a fixed result, which avoids a division by
 * zero or the logarithm of zero.
 */
#include "data/NumberHelpers.h"

#include "data/PowerOfTen.h"

#include <algorithm>
#include <cmath>
#include <limits>

double x80todouble(const Float80& value)
{
    const bool negative = (value.signAndExponent & 0x8000u) != 0;
    const int exponent = value.signAndExponent & 0x7FFF;
    std::uint64_t significand = 0;
    for (std::uint16_t word : value.significand)
        significand = (significand << 16) | word;

    double magnitude = 0.0;
    if (exponent == 0x7FFF) {
        const std::uint64_t fraction = significand & 0x7FFFFFFFFFFFFFFFull;
        magnitude = fraction == 0 ? std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::quiet_NaN();
    } else if (significand != 0) {
        // The significand is an integer scaled by 2^-63; an exponent field of 0 means 2^-16382.
        const int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        // 1.0 has exponent 16383 and significand 2^63, so scale is -63. Converting the significand
        // rounds 64 bits to a double's 53.
        magnitude = std::ldexp(double(significand), scale);
    }
    return negative ? -magnitude : magnitude;
}

double relativeChange(double a, double b)
{
    const double sum = std::fabs(a) + std::fabs(b);
    if (sum == 0.0)
        return 0.0;
    return std::fabs(b - a) / sum;
}

int calculateSignificantFigures(double a, double b)
{
    const double span = std::fabs(b - a);
    const double top = std::max(std::fabs(a), std::fabs(b));
    // Opposite signs make span exceed top. Otherwise 100 and 101 give 2 - 0 + 4 = 6 digits.
    if (!std::isfinite(span) || !std::isfinite(top) || span > top || span == 0.0)
        return 4;
    const double digits = std::floor(std::log10(top) + 0.5) - std::floor(std::log10(span) + 0.5);
    return int(digits) + 4;
}

double roundDouble(double value, double step, int digits, int mode)
{
    if (step == 0.0)
        return 0.0;
    digits = std::clamp(digits, -400, 400);
    const double low = powerOfTen(digits - 1);
    const double high = powerOfTen(digits + 3);
    int decade = 0;
    double m = 1.0;
    int tries = 0;
    // Looks for the decade that brings step between low and high. Step 0.02 with digits 1 has the
    // range 1 to 10000, so m becomes 100 and value is rounded to hundredths.
    for (;;) {
        const double scaled = std::fabs(step * m);
        if (scaled < low)
            ++decade;
        else if (scaled > high)
            --decade;
        else
            break;
        if (++tries > 300)
            return 0.0;
        m = powerOfTen(decade);
    }
    // Rounded in double: an integer of 32 bits would overflow for large values on fine steps.
    const double x = value * m;
    double u = 0.0;
    switch (mode) {
    case 0: u = std::floor(x + 0.5); break;
    case 1: u = std::floor(x + 1.0); break;
    case -1: u = std::floor(x); break;
    default: return 0.0;
    }
    return u / m;
}
