#include "numerics/FFT_Engine.h"

#include <QCoreApplication>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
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

// FFTW's planner (making and destroying plans) is not thread-safe; executing
// a plan is.
std::mutex &plannerMutex()
{
    static std::mutex mutex;
    return mutex;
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

// A plan and the problem it was made for: FFTW may run it on other arrays of
// the same alignment.
struct FFT_Engine::CachedPlan
{
    enum Kind { Complex, RealToComplex };
    Kind kind = Complex;
    int direction = 0; // FFTW_FORWARD or FFTW_BACKWARD; 0 for a real input
    std::vector<Axis> axes;
    std::vector<Axis> loops;
    int inputAlignment = 0;
    int outputAlignment = 0;
    fftw_plan plan = nullptr;

    CachedPlan() = default;
    CachedPlan(const CachedPlan &) = delete;
    CachedPlan &operator=(const CachedPlan &) = delete;
    ~CachedPlan()
    {
        if (plan) {
            const std::lock_guard lock(plannerMutex());
            fftw_destroy_plan(plan);
        }
    }

    bool sameProblem(const CachedPlan &other) const
    {
        const auto sameAxes = [](const std::vector<Axis> &a, const std::vector<Axis> &b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                [](const Axis &x, const Axis &y) { return x.n == y.n && x.stride == y.stride; });
        };
        return kind == other.kind && direction == other.direction
            && inputAlignment == other.inputAlignment && outputAlignment == other.outputAlignment
            && sameAxes(axes, other.axes) && sameAxes(loops, other.loops);
    }
};

FFT_Engine::FFT_Engine() = default;

FFT_Engine::~FFT_Engine() { fft_free(); }

void FFT_Engine::fft_free()
{
    fftw_free(buffer);
    buffer = nullptr;
    bufferSize = 0;
}

bool FFT_Engine::reserveBuffer(std::size_t complexValues)
{
    if (complexValues <= bufferSize)
        return true;
    fft_free();
    buffer = static_cast<double *>(fftw_malloc(complexValues * sizeof(fftw_complex)));
    if (!buffer)
        return false;
    bufferSize = complexValues;
    return true;
}

FFT_Engine::CachedPlan *FFT_Engine::findPlan(const CachedPlan &key)
{
    for (auto it = plans.begin(); it != plans.end(); ++it) {
        if ((*it)->sameProblem(key)) {
            std::rotate(it, it + 1, plans.end());
            return plans.back().get();
        }
    }
    return nullptr;
}

FFT_Engine::CachedPlan *FFT_Engine::keepPlan(CachedPlan &&made)
{
    if (plans.size() >= kCachedPlans)
        plans.erase(plans.begin());
    auto kept = std::make_unique<CachedPlan>();
    kept->kind = made.kind;
    kept->direction = made.direction;
    kept->axes = std::move(made.axes);
    kept->loops = std::move(made.loops);
    kept->inputAlignment = made.inputAlignment;
    kept->outputAlignment = made.outputAlignment;
    std::swap(kept->plan, made.plan);
    plans.push_back(std::move(kept));
    return plans.back().get();
}

int FFT_Engine::FFT(int n, double *re, double *im)
{
    if (n < 1)
        return -1;
    const int code = fftn(1, &n, re, im, 1, 1.0);
    fft_free();
    return code;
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

    const auto bins = static_cast<std::size_t>(n / 2 + 1);
    if (!reserveBuffer(bins))
        return -2;
    auto *spectrum = reinterpret_cast<fftw_complex *>(buffer);

    CachedPlan key;
    key.kind = CachedPlan::RealToComplex;
    key.axes = { { n, 1 } };
    key.inputAlignment = fftw_alignment_of(values);
    key.outputAlignment = fftw_alignment_of(buffer);
    CachedPlan *cached = findPlan(key);
    if (!cached) {
        const fftw_iodim64 dimension { n, 1, 1 };
        {
            // Estimated plans leave the arrays alone while they are made.
            const std::lock_guard lock(plannerMutex());
            key.plan = fftw_plan_guru64_dft_r2c(
                1, &dimension, 0, nullptr, values, spectrum, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        }
        if (!key.plan)
            return -2;
        cached = keepPlan(std::move(key));
    }

    gEventHook();
    // Powers do not depend on the sign of the exponent, so FFTW's own sign serves.
    fftw_execute_dft_r2c(cached->plan, values, spectrum);
    int k = 0;
    if (includeDC)
        values[k++] = spectrum[0][0] * spectrum[0][0];
    const int half = n / 2 + n % 2;
    for (int j = 1; j < half; ++j)
        values[k++] = spectrum[j][0] * spectrum[j][0] + spectrum[j][1] * spectrum[j][1];
    if (n % 2 == 0)
        values[k++] = spectrum[n / 2][0] * spectrum[n / 2][0];
    gEventHook();
    fft_free();
    n = k;
    return 0;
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

    std::int64_t total = 1;
    for (int d = 0; d < count; ++d) {
        const int n = dimensions[d];
        if (n < 1)
            return -1;
        if (total > kLargestBuffer / n)
            return -2;
        total *= n;
    }

    // FFTW lists the slowest dimension first.
    std::vector<Axis> axes;
    std::ptrdiff_t stride = total;
    for (int d = count - 1; d >= 0; --d) {
        stride /= dimensions[d];
        if (dimensions[d] > 1)
            axes.push_back({ dimensions[d], stride });
    }

    double divisor = 1.0;
    if (scaling != 0.0 && scaling != 1.0) {
        divisor = scaling;
        if (scaling == -1.0)
            divisor = static_cast<double>(total);
        else if (scaling < -1.0)
            divisor = std::sqrt(static_cast<double>(total));
    }

    if (axes.empty()) {
        if (divisor != 1.0) {
            for (std::int64_t i = 0; i < total; ++i) {
                re[i] /= divisor;
                im[i] /= divisor;
            }
        }
        return 0;
    }
    return transformComplex(re, im, total, axes, {}, sign, divisor);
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
    std::vector<Axis> loops;
    const std::ptrdiff_t block = stride * n;
    if (total > block)
        loops.push_back({ total / block, block });
    if (stride > 1)
        loops.push_back({ stride, 1 });
    return transformComplex(re, im, total, { { n, stride } }, loops, sign < 0 ? -1 : 1, 1.0);
}

int FFT_Engine::transformComplex(double *re, double *im, std::ptrdiff_t total,
    const std::vector<Axis> &axes, const std::vector<Axis> &loops, int sign, double divisor)
{
    if (!reserveBuffer(static_cast<std::size_t>(total)))
        return -2;
    auto *data = reinterpret_cast<fftw_complex *>(buffer);

    CachedPlan key;
    key.kind = CachedPlan::Complex;
    key.direction = sign > 0 ? FFTW_BACKWARD : FFTW_FORWARD; // FFTW_BACKWARD is e^(+2 pi i jk/n)
    key.axes = axes;
    key.loops = loops;
    key.inputAlignment = key.outputAlignment = fftw_alignment_of(buffer);
    CachedPlan *cached = findPlan(key);
    if (!cached) {
        const auto toFFTW = [](const std::vector<Axis> &list) {
            std::vector<fftw_iodim64> dims;
            for (const Axis &a : list)
                dims.push_back({ a.n, a.stride, a.stride });
            return dims;
        };
        const std::vector<fftw_iodim64> dims = toFFTW(axes);
        const std::vector<fftw_iodim64> repeats = toFFTW(loops);
        {
            const std::lock_guard lock(plannerMutex());
            key.plan = fftw_plan_guru64_dft(int(dims.size()), dims.data(), int(repeats.size()),
                repeats.data(), data, data, key.direction, FFTW_ESTIMATE);
        }
        if (!key.plan)
            return -2;
        cached = keepPlan(std::move(key));
    }

    gEventHook();
    double *__restrict interleaved = buffer;
    for (std::ptrdiff_t i = 0; i < total; ++i) {
        interleaved[2 * i] = re[i];
        interleaved[2 * i + 1] = im[i];
    }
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
    gEventHook();
    return 0;
}
