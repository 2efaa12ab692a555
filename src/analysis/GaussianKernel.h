#pragma once

// The low-pass Gaussian kernel of the filter command and its convolution with clamped ends.

#include "data/SIUnits.h"

#include <QtGlobal>

#include <vector>

// Four standard deviations of the kernel, in milliseconds, per hertz of cut-off: the width
// of the shortest event that passes is this divided by the cut-off, both ways.
inline constexpr double kFilterWidthConstant = 4000 * 0.132505;

// The kernel's standard deviation in samples for a cut-off in reciprocal X units and an X
// spacing; 0.132505 / (cutoff x |spacing|).
double filterSigma(double cutoff, double spacing);

// One half of the symmetric kernel, normalised to sum 1 over both halves: taps[i] is the
// weight at distance i. Distances of n and more read the same clamped end sample for every
// output of an n-point trace, so their weight is gathered into the tap at distance n and the
// result never has more than n + 1 entries. Empty when sigma gives no usable kernel (not
// finite, not positive, or so large that its square overflows) or n is 0.
std::vector<double> gaussianHalfKernel(double sigma, qsizetype n);

// Convolves n samples in place with the symmetric kernel, reading the first sample below
// index 0 and the last one past the end; the output uses only unfiltered input.
void convolveClamped(double* data, qsizetype n, const std::vector<double>& halfKernel);

// The units of the filter dialog for X units and a cut-off in reciprocal X units: the
// cut-off's units (Hz with the negated prefix for seconds, otherwise the reciprocal of the X
// units) with the prefix chosen for the cut-off, the factor to those units and the cut-off
// in them, and the width's units, whose prefix is one step of 1000 below the reciprocal of
// the cut-off's, as the width constant is in milli-units per unit of cut-off.
struct FilterUnits {
    SIUnits frequency;
    double displayFactor = 1.0;
    double displayedCutoff = 0.0;
    SIUnits width;
};
FilterUnits filterUnitsFor(const SIUnits& xUnits, double cutoff);
