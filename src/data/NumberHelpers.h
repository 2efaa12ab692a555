#pragma once

// Number helpers shared by axis scaling, the analyses and the legacy file readers.

#include <cstdint>

// An 80-bit extended real: sign and 15-bit exponent (bias 16383), then a 64-bit significand
// with an explicit integer bit in four words, most significant first. Words are in the
// machine's byte order; readers of big-endian files swap them first.
struct Float80 {
    std::uint16_t signAndExponent = 0;
    std::uint16_t significand[4] = {0, 0, 0, 0};
};

double x80todouble(const Float80& value);

// |b - a| / (|a| + |b|); 0 when both are 0.
double relativeChange(double a, double b);

// Significant digits needed to tell apart values between a and b.
int calculateSignificantFigures(double a, double b);

// value rounded to a multiple of a power of ten chosen from step and digits;
// mode 0 nearest, 1 up, -1 down; any other mode gives 0.
double roundDouble(double value, double step, int digits, int mode);
