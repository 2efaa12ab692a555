#include "numerics/FFT_Engine.h"

#include "numerics/ShortTransforms.h"

#include <QCoreApplication>

#include <fftw3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <iterator>
#include <utility>

namespace {

void processPendingEvents()
{
    // User input stays queued: a click or close must not delete the arrays
    // being transformed.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

FFTEventHook gEventHook = processPendingEvents;

// The default hook does nothing without an application: skip the call then.
inline void runEventHook()
{
    if (gEventHook != processPendingEvents)
        gEventHook();
    else if (QCoreApplication::instance())
        processPendingEvents();
}

// FFTW's planner (making and destroying plans) is not thread-safe; executing
// a plan is.
std::mutex &plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Writes |X[j]|^2 for j = first .. last - 1 from interleaved bins to out and
// returns the end of the values written. One double is read at a time: FFTW has
// just stored the bins one double at a time, and a 16-byte load across two such
// stores waits until both have reached the cache.
#if defined(__clang__)
double *storePowers(const double *bins, int first, int last, double *out)
{
#pragma clang loop vectorize(disable)
    for (int j = first; j < last; ++j)
        *out++ = bins[2 * j] * bins[2 * j] + bins[2 * j + 1] * bins[2 * j + 1];
    return out;
}
#else
__attribute__((optimize("no-tree-vectorize"))) double *storePowers(
    const double *bins, int first, int last, double *out)
{
    for (int j = first; j < last; ++j)
        *out++ = bins[2 * j] * bins[2 * j] + bins[2 * j + 1] * bins[2 * j + 1];
    return out;
}
#endif

// The same two bins at a time, for spectra long enough that nearly all their
// bins have reached the cache by the time they are read.
double *storePowersPaired(const double *bins, int first, int last, double *out)
{
    int j = first;
#if defined(__SSE2__)
    for (; j + 2 <= last; j += 2, out += 2) {
        const __m128d a = _mm_loadu_pd(bins + 2 * j);
        const __m128d b = _mm_loadu_pd(bins + 2 * j + 2);
        const __m128d aa = _mm_mul_pd(a, a);
        const __m128d bb = _mm_mul_pd(b, b);
        _mm_storeu_pd(out, _mm_add_pd(_mm_unpacklo_pd(aa, bb), _mm_unpackhi_pd(aa, bb)));
    }
#endif
    return storePowers(bins, j, last, out);
}

// Bins from which the paired pass costs less than the waits on FFTW's last stores.
constexpr int kPairedPowersFrom = 1024;

// Makes a plan under the planner's lock. Estimated plans leave the arrays
// alone while they are made.
template <typename Make>
fftw_plan planLocked(const Make &make)
{
    const std::lock_guard lock(plannerMutex());
    return make();
}

// Complex values a buffer may hold without its size in bytes overflowing.
constexpr std::int64_t kLargestBuffer = PTRDIFF_MAX / static_cast<std::ptrdiff_t>(sizeof(fftw_complex));

} // namespace

FFTEventHook setFFTEventHook(FFTEventHook hook)
{
    FFTEventHook previous = gEventHook;
    gEventHook = hook ? hook : processPendingEvents;
    return previous;
}

bool FFT_Engine::Shape::operator==(const Shape &other) const
{
    const auto same = [](const Axis *a, const Axis *b, int count) {
        for (int i = 0; i < count; ++i) {
            if (a[i].n != b[i].n || a[i].stride != b[i].stride)
                return false;
        }
        return true;
    };
    return axisCount == other.axisCount && loopCount == other.loopCount
        && same(axes, other.axes, axisCount) && same(loops, other.loops, loopCount);
}

// A plan and the problem it was made for: FFTW may run it on other arrays of
// the same alignment.
struct FFT_Engine::CachedPlan
{
    Kind kind = Kind::Complex;
    int direction = 0; // FFTW_FORWARD or FFTW_BACKWARD; 0 for a real input
    Shape shape;
    int inputAlignment = 0;
    int outputAlignment = 0;
    fftw_plan plan = nullptr;

    CachedPlan(Kind kind_, int direction_, const Shape &shape_, int inputAlignment_,
        int outputAlignment_)
        : kind(kind_)
        , direction(direction_)
        , shape(shape_)
        , inputAlignment(inputAlignment_)
        , outputAlignment(outputAlignment_)
    {
    }
    ~CachedPlan()
    {
        if (plan) {
            const std::lock_guard lock(plannerMutex());
            fftw_destroy_plan(plan);
        }
    }
};

FFT_Engine::FFT_Engine() = default;

FFT_Engine::~FFT_Engine() { fft_free(); }

void FFT_Engine::fft_free()
{
    fftw_free(buffer);
    buffer = nullptr;
    bufferSize = 0;
    bufferAlignment = 0;
}

bool FFT_Engine::growBuffer(std::size_t complexValues)
{
    fft_free();
    buffer = static_cast<double *>(fftw_malloc(complexValues * sizeof(fftw_complex)));
    if (!buffer)
        return false;
    bufferSize = complexValues;
    bufferAlignment = fftw_alignment_of(buffer);
    return true;
}

FFT_Engine::CachedPlan *FFT_Engine::findPlan(Kind kind, int direction, const Shape &shape,
    int inputAlignment, int outputAlignment)
{
    const auto matches = [&](const CachedPlan &p) {
        return p.kind == kind && p.direction == direction && p.inputAlignment == inputAlignment
            && p.outputAlignment == outputAlignment && p.shape == shape;
    };
    // The plan of the last call needs no search and no reordering.
    if (!plans.empty() && matches(*plans.back()))
        return plans.back().get();
    // Most recently used first: a repeated length is found at once.
    for (auto it = plans.end(); it != plans.begin();) {
        --it;
        if (matches(**it)) {
            std::rotate(it, it + 1, plans.end());
            return plans.back().get();
        }
    }
    return nullptr;
}

FFT_Engine::CachedPlan *FFT_Engine::keepPlan(std::unique_ptr<CachedPlan> made)
{
    if (plans.size() >= kCachedPlans) {
        if (plans.front().get() == lastFFT)
            lastFFT = nullptr;
        if (plans.front().get() == lastPowerSpectrum)
            lastPowerSpectrum = nullptr;
        plans.erase(plans.begin());
    }
    plans.push_back(std::move(made));
    return plans.back().get();
}

int FFT_Engine::FFT(int n, double *re, double *im)
{
    if (n < 1 || !re || !im)
        return -1;
    if (n == 1)
        return 0; // the transform of one value is itself
    runEventHook();
    if (n <= shorttransforms::kLargest)
        shorttransforms::transform(n, re, im);
    else if (!planFFT(n, re, im))
        return -2;
    runEventHook();
    return 0;
}

// Out of line, so that short transforms run without this path's frame.
[[gnu::noinline]] bool FFT_Engine::planFFT(int n, double *re, double *im)
{
    if (!reserveBuffer(static_cast<std::size_t>(n)))
        return false;
    // Repeated calls of one length skip the plan search.
    CachedPlan *cached = lastFFT;
    if (!cached || cached->shape.axes[0].n != n || cached->inputAlignment != bufferAlignment) {
        Shape shape;
        shape.axisCount = 1;
        shape.axes[0] = { n, 1 };
        cached = complexPlan(shape, FFTW_BACKWARD);
        if (!cached)
            return false;
        lastFFT = cached;
    }
    runComplex(cached, re, im, n, 1.0);
    return true;
}

// Out of line, so that calls with a kept plan run without this path's frame.
[[gnu::noinline]] FFT_Engine::CachedPlan *FFT_Engine::powerPlan(
    int n, double *values, int inputAlignment)
{
    Shape shape;
    shape.axisCount = 1;
    shape.axes[0] = { n, 1 };
    const int outputAlignment = bufferAlignment;
    if (CachedPlan *kept = findPlan(Kind::RealToComplex, 0, shape, inputAlignment, outputAlignment))
        return kept;
    auto made = std::make_unique<CachedPlan>(
        Kind::RealToComplex, 0, shape, inputAlignment, outputAlignment);
    auto *spectrum = reinterpret_cast<fftw_complex *>(buffer);
    const fftw_iodim64 dimension { n, 1, 1 };
    made->plan = planLocked([&] {
        return fftw_plan_guru64_dft_r2c(
            1, &dimension, 0, nullptr, values, spectrum, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    });
    if (!made->plan)
        return nullptr;
    return keepPlan(std::move(made));
}

int FFT_Engine::PowerSpectrum(int &n, double *values, bool includeDC)
{
    if (n < 1 || !values)
        return -1;
    if (n == 1) {
        if (includeDC)
            values[0] *= values[0];
        n = includeDC ? 1 : 0;
        return 0;
    }

    // Before the buffer and plan are looked up, so that whatever the hook runs
    // cannot move them under the transform.
    runEventHook();
    if (n <= shorttransforms::kLargest)
        n = shorttransforms::powerSpectrum(n, values, includeDC);
    else if (!planPowerSpectrum(n, values, includeDC))
        return -2;
    runEventHook();
    return 0;
}

// Out of line, so that short spectra run without this path's frame.
[[gnu::noinline]] bool FFT_Engine::planPowerSpectrum(int &n, double *values, bool includeDC)
{
    const auto bins = static_cast<std::size_t>(n / 2 + 1);
    if (!reserveBuffer(bins))
        return false;
    auto *spectrum = reinterpret_cast<fftw_complex *>(buffer);

    // The same array as last time needs no call into FFTW for its alignment.
    if (values != lastPowerValues) {
        lastPowerValues = values;
        lastPowerAlignment = fftw_alignment_of(values);
    }
    const int inputAlignment = lastPowerAlignment;
    // Repeated calls of one length skip the plan search.
    CachedPlan *cached = lastPowerSpectrum;
    if (!cached || cached->shape.axes[0].n != n || cached->inputAlignment != inputAlignment
        || cached->outputAlignment != bufferAlignment) {
        cached = powerPlan(n, values, inputAlignment);
        if (!cached)
            return false;
    }
    lastPowerSpectrum = cached;

    // Powers do not depend on the sign of the exponent, so FFTW's own sign serves.
    fftw_execute_dft_r2c(cached->plan, values, spectrum);
    int k = 0;
    if (includeDC)
        values[k++] = spectrum[0][0] * spectrum[0][0];
    const int half = n / 2 + n % 2;
    k = (half > kPairedPowersFrom ? storePowersPaired : storePowers)(spectrum[0], 1, half, values + k)
        - values;
    if (n % 2 == 0)
        values[k++] = spectrum[n / 2][0] * spectrum[n / 2][0];
    n = k;
    return true;
}

int FFT_Engine::fftn(
    int dimensionCount, const int *dimensions, double *re, double *im, int sign, double scaling)
{
    if (sign != 1 && sign != -1)
        return -1;
    if (!dimensions || dimensionCount < 0 || !re || !im)
        return -1;
    int count = dimensionCount;
    if (dimensionCount == 0 || dimensions[0] == 0) {
        count = 0;
        while (dimensions[count] != 0)
            ++count;
    }
    if (count == 0)
        return -1;

    // No divisions here: they would cost more than a short transform.
    std::int64_t total = 1;
    int transformed = 0;
    for (int d = 0; d < count; ++d) {
        const int n = dimensions[d];
        if (n < 1)
            return -1;
        if (__builtin_mul_overflow(total, n, &total) || total > kLargestBuffer)
            return -2;
        if (n > 1)
            ++transformed;
    }

    // FFTW lists the slowest dimension first.
    Shape shape;
    shape.axisCount = transformed;
    std::ptrdiff_t stride = 1;
    for (int d = 0, slot = transformed; d < count; ++d) {
        if (dimensions[d] > 1)
            shape.axes[--slot] = { dimensions[d], stride };
        stride *= dimensions[d];
    }

    double divisor = 1.0;
    if (scaling != 0.0 && scaling != 1.0) {
        divisor = scaling;
        if (scaling == -1.0)
            divisor = static_cast<double>(total);
        else if (scaling < -1.0)
            divisor = std::sqrt(static_cast<double>(total));
    }

    if (shape.axisCount == 0) {
        if (divisor != 1.0) {
            for (std::int64_t i = 0; i < total; ++i) {
                re[i] /= divisor;
                im[i] /= divisor;
            }
        }
        return 0;
    }
    return transformComplex(re, im, total, shape, sign, divisor);
}

int FFT_Engine::fftradix(
    double *re, double *im, std::ptrdiff_t total, int n, std::ptrdiff_t stride, int sign)
{
    if (!re || !im || n < 1 || stride < 1 || total < 1 || stride > total / n
        || total % (stride * n) != 0)
        return -1;
    if (total > kLargestBuffer)
        return -2;
    if (n < 2)
        return 0;
    Shape shape;
    shape.axisCount = 1;
    shape.axes[0] = { n, stride };
    const std::ptrdiff_t block = stride * n;
    if (total > block)
        shape.loops[shape.loopCount++] = { total / block, block };
    if (stride > 1)
        shape.loops[shape.loopCount++] = { stride, 1 };
    return transformComplex(re, im, total, shape, sign < 0 ? -1 : 1, 1.0);
}

int FFT_Engine::transformComplex(
    double *re, double *im, std::ptrdiff_t total, const Shape &shape, int sign, double divisor)
{
    runEventHook();
    if (!reserveBuffer(static_cast<std::size_t>(total)))
        return -2;
    const int direction = sign > 0 ? FFTW_BACKWARD : FFTW_FORWARD; // FFTW_BACKWARD is e^(+2 pi i jk/n)
    CachedPlan *cached = complexPlan(shape, direction);
    if (!cached)
        return -2;
    runComplex(cached, re, im, total, divisor);
    runEventHook();
    return 0;
}

FFT_Engine::CachedPlan *FFT_Engine::complexPlan(const Shape &shape, int direction)
{
    auto *data = reinterpret_cast<fftw_complex *>(buffer);
    const int alignment = bufferAlignment;
    CachedPlan *cached = findPlan(Kind::Complex, direction, shape, alignment, alignment);
    if (!cached) {
        auto made = std::make_unique<CachedPlan>(Kind::Complex, direction, shape, alignment, alignment);
        fftw_iodim64 dims[std::size(shape.axes)];
        fftw_iodim64 loops[std::size(shape.loops)];
        for (int i = 0; i < shape.axisCount; ++i)
            dims[i] = { shape.axes[i].n, shape.axes[i].stride, shape.axes[i].stride };
        for (int i = 0; i < shape.loopCount; ++i)
            loops[i] = { shape.loops[i].n, shape.loops[i].stride, shape.loops[i].stride };
        made->plan = planLocked([&] {
            return fftw_plan_guru64_dft(
                shape.axisCount, dims, shape.loopCount, loops, data, data, direction, FFTW_ESTIMATE);
        });
        if (!made->plan)
            return nullptr;
        cached = keepPlan(std::move(made));
    }
    return cached;
}

void FFT_Engine::runComplex(
    CachedPlan *cached, double *re, double *im, std::ptrdiff_t total, double divisor)
{
    auto *data = reinterpret_cast<fftw_complex *>(buffer);
    double *__restrict interleaved = buffer;
    // Whole 16-byte stores, which FFTW's vector loads read back at once; two
    // values of each array read at a time.
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= total; i += 2) {
        const __m128d r = _mm_loadu_pd(re + i);
        const __m128d m = _mm_loadu_pd(im + i);
        _mm_storeu_pd(interleaved + 2 * i, _mm_unpacklo_pd(r, m));
        _mm_storeu_pd(interleaved + 2 * i + 2, _mm_unpackhi_pd(r, m));
    }
    for (; i < total; ++i)
        _mm_storeu_pd(interleaved + 2 * i, _mm_set_pd(im[i], re[i]));
#else
    for (; i < total; ++i) {
        interleaved[2 * i] = re[i];
        interleaved[2 * i + 1] = im[i];
    }
#endif
    fftw_execute_dft(cached->plan, data, data);
    if (divisor == 1.0) {
        for (std::ptrdiff_t i = 0; i < total; ++i) {
            re[i] = interleaved[2 * i];
            im[i] = interleaved[2 * i + 1];
        }
    } else {
        for (std::ptrdiff_t i = 0; i < total; ++i) {
            re[i] = interleaved[2 * i] / divisor;
            im[i] = interleaved[2 * i + 1] / divisor;
        }
    }
}
