#ifndef VESPOLAR_NUMERICS_FFT_ENGINE_H
#define VESPOLAR_NUMERICS_FFT_ENGINE_H

#include <cstddef>

// Mixed-radix discrete Fourier transforms of any length, in place.
//
// X[k] = sum of x[j] e^(s 2 pi i j k / n), s the sign of the sign argument.
// FFT and PowerSpectrum use s = +1 and no scaling.
//
// Error codes: -1 a dimension below 1 (or a data stride other than 1);
// -2 more than 11 factors in one dimension, or no memory for the work
// arrays. On an error the data are untouched.
class FFT_Engine
{
public:
    FFT_Engine() = default;
    virtual ~FFT_Engine();
    FFT_Engine(const FFT_Engine &) = delete;
    FFT_Engine &operator=(const FFT_Engine &) = delete;

    // In-place transform of the complex sequence (re, im) of length n; the
    // work arrays are freed afterwards.
    int FFT(int n, double *re, double *im);

    // Replaces the n real values by their power spectrum, |X[k]|^2 from
    // k = 1 (or from k = 0, as X[0]^2, with includeDC) up to ceil(n/2) - 1,
    // plus Re(X[n/2])^2 for even n; sets n to the number of values written.
    // Neither normalised nor doubled.
    int PowerSpectrum(int &n, double *values, bool includeDC);

    // The general transform. Dimensions: the first dimensionCount entries when
    // dimensionCount and dimensions[0] are not 0, otherwise the entries up to
    // the first 0; dimension 0 varies fastest in the data. |sign| is the data
    // stride and must be 1. Scaling: 0 or 1 none, -1 divides by the total
    // count, below -1 by its square root, any other value divides by itself.
    int fftn(int dimensionCount, const int *dimensions, double *re, double *im, int sign,
        double scaling);

    // One dimension of length n: sequences of n values spaced `stride` apart,
    // in blocks of n * stride over `total` values. Work arrays must be reserved.
    int fftradix(
        double *re, double *im, std::ptrdiff_t total, int n, std::ptrdiff_t stride, int sign);

    void fft_free();

private:
    struct Plan;
    static int factorize(int n, int *factors);
    static void planFor(int n, Plan *plan);
    bool reserve(std::size_t twiddles, std::size_t odd, std::size_t permutationEntries);
    void makeTwiddles(int n, int sign, std::size_t count);
    template<bool Unit>
    void runPass(
        double *re, double *im, std::ptrdiff_t stride, int n, int radix, int span, int sign);
    template<bool Unit>
    void permute(double *re, double *im, std::ptrdiff_t stride, int n, bool palindrome);

    static constexpr int kMaxFactors = 11;
    static constexpr int kFactorSlots = 40;

    std::size_t workSize = 0; // doubles in each of work[0] and work[1]
    std::size_t oddWorkSize = 0; // doubles in each of work[2] and work[3]
    std::size_t permutationSize = 0; // entries in the permutation array
    // Rotation-factor cosines and sines (a fine table, then a coarse one, then
    // those of the current general odd factor), and the sums and differences
    // of that factor's butterfly.
    double *work[4] = { nullptr, nullptr, nullptr, nullptr };
    std::size_t twiddleCount = 0; // entries of the current rotation-factor tables
    int twiddleShift = 0; // log2 of the fine table's length
    double *permutation = nullptr; // buffer of the final permutation
    int factors[kFactorSlots] = {}; // the current dimension's factors, in pass order
    int factorCount = 0;
};

// Called before each pass of a transform so that the interface stays
// responsive. The default processes pending events (excluding user input)
// when an application object exists. Returns the previous hook; nullptr
// restores the default.
using FFTEventHook = void (*)();
FFTEventHook setFFTEventHook(FFTEventHook hook);

#endif
