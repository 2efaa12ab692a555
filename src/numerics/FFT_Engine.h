#ifndef VESPOLAR_NUMERICS_FFT_ENGINE_H
#define VESPOLAR_NUMERICS_FFT_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Discrete Fourier transforms of any length, in place, computed by FFTW;
// FFT and PowerSpectrum of up to 16 points by written-out kernels, which
// cost less than a call into FFTW.
//
// X[k] = sum of x[j] e^(s 2 pi i j k / n), s the sign of the sign argument.
// FFT and PowerSpectrum use s = +1 and no scaling.
//
// Error codes: -1 a dimension below 1, a null array or a data stride other
// than 1; -2 no memory for the buffers or no plan. On an error the data are
// untouched.
//
// Plans are made without measuring and kept for the life of the engine, so
// that later calls of a length skip the planning; the buffer they run on is
// kept too, until fft_free().
class FFT_Engine
{
public:
    FFT_Engine();
    virtual ~FFT_Engine();
    FFT_Engine(const FFT_Engine &) = delete;
    FFT_Engine &operator=(const FFT_Engine &) = delete;

    // In-place transform of the complex sequence (re, im) of length n.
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
    // in blocks of n * stride over `total` values.
    int fftradix(
        double *re, double *im, std::ptrdiff_t total, int n, std::ptrdiff_t stride, int sign);

    // Frees the buffers; the plans stay until the engine goes.
    void fft_free();

private:
    struct CachedPlan;
    struct Axis
    {
        std::ptrdiff_t n; // points
        std::ptrdiff_t stride; // in complex values
    };
    // A problem's layout: the transformed axes, slowest first, and the loops
    // that repeat them. 62 axes of at least 2 points exceed any array.
    struct Shape
    {
        int axisCount = 0;
        int loopCount = 0;
        Axis axes[62];
        Axis loops[2];
        bool operator==(const Shape &other) const;
    };
    enum class Kind { Complex, RealToComplex };

    // Transforms `total` complex values laid out as `shape` through the
    // interleaved buffer, scaled by 1/divisor.
    int transformComplex(
        double *re, double *im, std::ptrdiff_t total, const Shape &shape, int sign, double divisor);
    // The kept or a new complex plan on the buffer, or nullptr.
    CachedPlan *complexPlan(const Shape &shape, int direction);
    // Runs the plan through the buffer on `total` values, scaled by 1/divisor.
    void runComplex(CachedPlan *cached, double *re, double *im, std::ptrdiff_t total, double divisor);
    bool reserveBuffer(std::size_t complexValues)
    {
        return complexValues <= bufferSize || growBuffer(complexValues);
    }
    bool growBuffer(std::size_t complexValues);
    // The kept plan for the problem, or nullptr.
    CachedPlan *findPlan(Kind kind, int direction, const Shape &shape, int inputAlignment,
        int outputAlignment);
    // FFT() of more than the short lengths, through the buffer and a kept or
    // new plan; false when there is no memory or no plan.
    bool planFFT(int n, double *re, double *im);
    // PowerSpectrum() of more than the short lengths, likewise.
    bool planPowerSpectrum(int &n, double *values, bool includeDC);
    // The kept or a new real-to-complex plan from values into the buffer.
    CachedPlan *powerPlan(int n, double *values, int inputAlignment);
    CachedPlan *keepPlan(std::unique_ptr<CachedPlan> made);

    static constexpr std::size_t kCachedPlans = 8;

    double *buffer = nullptr; // interleaved complex values, FFTW-aligned
    std::size_t bufferSize = 0; // complex values the buffer holds
    int bufferAlignment = 0; // fftw_alignment_of(buffer)
    CachedPlan *lastFFT = nullptr; // plan of the last FFT() call, one of `plans`
    CachedPlan *lastPowerSpectrum = nullptr; // likewise for PowerSpectrum()
    const double *lastPowerValues = nullptr; // PowerSpectrum()'s last array
    int lastPowerAlignment = 0; // and fftw_alignment_of() it
    std::vector<std::unique_ptr<CachedPlan>> plans; // most recently used last
};

// Called before and after each transform so that the interface stays
// responsive. The default processes pending events (excluding user input)
// when an application object exists. Returns the previous hook; nullptr
// restores the default.
using FFTEventHook = void (*)();
FFTEventHook setFFTEventHook(FFTEventHook hook);

#endif
