#pragma once
// Rounding of model values and rates to whole counts and ticks.

#include <algorithm>
#include <cmath>

namespace digitizer {

// x limited to lo..hi, then rounded half away from zero; NaN gives 0.
// Defined for every input, infinities included.
inline long limitAndRound(double x, double lo, double hi)
{
    if (std::isnan(x))
        return 0;
    return std::lround(std::clamp(x, lo, hi));
}

// A value rounded and limited to the 16-bit range.
inline short toCount(double x) { return static_cast<short>(limitAndRound(x, -32768.0, 32767.0)); }

} // namespace digitizer
