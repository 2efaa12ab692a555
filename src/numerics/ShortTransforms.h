#ifndef VESPOLAR_NUMERICS_SHORT_TRANSFORMS_H
#define VESPOLAR_NUMERICS_SHORT_TRANSFORMS_H

// Discrete Fourier transforms of short lengths, written out at compile time,
// for the FFT engine: at these lengths a call into FFTW costs more than the
// arithmetic. Same sign as the engine: X[k] = sum of x[j] e^(+2 pi i j k / n).
namespace shorttransforms {

constexpr int kLargest = 16;

// In-place transform of (re, im), 2 <= n <= kLargest.
void transform(int n, double *re, double *im);

// Replaces the n real values by their powers in the engine's layout
// (|X[k]|^2 from k = 1, or from 0 with includeDC, up to ceil(n/2) - 1, then
// X[n/2]^2 for even n) and returns how many were written; 2 <= n <= kLargest.
// One call through a table: a switch and a test cost as much as a short
// spectrum's arithmetic.
using PowerSpectrumOf = int (*)(double *values);
extern const PowerSpectrumOf powerSpectra[2][kLargest + 1]; // [includeDC][n]
inline int powerSpectrum(int n, double *values, bool includeDC)
{
    return powerSpectra[includeDC ? 1 : 0][n](values);
}

} // namespace shorttransforms

#endif
