/*
 * Numeric loops for filtering, medians and template matching on plain double buffers, free of
 * interpreter variables. The correlation and median filters act as if the first and last samples
 * ran on beyond the data, and windows much wider than the data take shortcuts that avoid visiting
 * those repeats one by one. SlidingMedian keeps its sorted window between calls of run, so
 * successive blocks must continue one another. Errors are not reported here: a shortage of memory
 * leaves as an exception for the caller.
 */
#include "interpreter/builtins/SignalCores.h"

#include "interpreter/builtins/BuiltInSupport.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <new>

namespace signalCores {

namespace {

// Wider kernels are refused as memory that cannot be had.
constexpr double kMostGaussianHalfWidth = 1 << 24;

// Stored as the criterion where the residual is zero or negative and the quotient would have no
// usable value.
constexpr double kSentinel = 1000000.0;

using builtIns::orderedBefore;

} // namespace

bool gaussianKernel(double cutoffTimesInterval, std::vector<double> &kernel)
{
    kernel.clear();
    // Written as a negated comparison so that NaN is rejected as well.
    if (!(cutoffTimesInterval > 0.0) || !std::isfinite(cutoffTimesInterval))
        return false;
    const double sigma = 0.132505 / cutoffTimesInterval;
    if (!std::isfinite(sigma))
        return false;
    // A narrow curve is replaced by three taps that sum to 1; sigma = 0.5 gives 0.125, 0.75,
    // 0.125.
    if (sigma < 0.62) {
        const double s2 = sigma * sigma;
        kernel = { s2 / 2.0, 1.0 - s2, s2 / 2.0 };
        return true;
    }
    // The kernel reaches about four sigma to each side: sigma = 1 gives 4, thus 9 taps. The limit
    // is tested on the double, before the conversion to an integer could overflow.
    const double half = std::floor(4.0 * sigma + 0.5);
    if (half > kMostGaussianHalfWidth)
        throw std::bad_alloc();
    const qint64 c = qint64(half);
    kernel.assign(std::size_t(2 * c + 1), 0.0);
    kernel[std::size_t(c)] = 1.0;
    double tails = 0.0;
    for (qint64 i = 1; i <= c; ++i) {
        const double e = std::exp(-double(i) * double(i) / (2.0 * sigma * sigma));
        kernel[std::size_t(c + i)] = e;
        kernel[std::size_t(c - i)] = e;
        tails += e;
    }
    // The centre counts once and each tail value twice, once per side; dividing by the total keeps
    // a constant signal at its level.
    const double sum = 1.0 + 2.0 * tails;
    for (double &k : kernel)
        k /= sum;
    return true;
}

// Requires count + taps - 1 readable samples from x on, since out[j] uses x[j] to x[j + taps - 1]
// and no end is checked.
void correlateInside(const double *x, const double *kernel, qint64 taps, double *out, qint64 count)
{
    qint64 j = 0;
#if defined(__SSE2__)
    // Eight outputs at a time, each summed in the order of k as below: four
    // independent sums keep the adder busy.
    for (; j + 8 <= count; j += 8) {
        const double *w = x + j;
        __m128d s0 = _mm_setzero_pd();
        __m128d s1 = _mm_setzero_pd();
        __m128d s2 = _mm_setzero_pd();
        __m128d s3 = _mm_setzero_pd();
        for (qint64 k = 0; k < taps; ++k) {
            const __m128d c = _mm_set1_pd(kernel[k]);
            s0 = _mm_add_pd(s0, _mm_mul_pd(c, _mm_loadu_pd(w + k)));
            s1 = _mm_add_pd(s1, _mm_mul_pd(c, _mm_loadu_pd(w + k + 2)));
            s2 = _mm_add_pd(s2, _mm_mul_pd(c, _mm_loadu_pd(w + k + 4)));
            s3 = _mm_add_pd(s3, _mm_mul_pd(c, _mm_loadu_pd(w + k + 6)));
        }
        _mm_storeu_pd(out + j, s0);
        _mm_storeu_pd(out + j + 2, s1);
        _mm_storeu_pd(out + j + 4, s2);
        _mm_storeu_pd(out + j + 6, s3);
    }
#endif
    // Finishes the outputs left over from the groups of eight, or computes the whole run where
    // SSE2 is not available.
    for (; j < count; ++j) {
        const double *w = x + j;
        double s = 0.0;
        for (qint64 k = 0; k < taps; ++k)
            s += kernel[k] * w[k];
        out[j] = s;
    }
}

// Output j is the sum of kernel[k] * x[j + shift + k], with the data index held within 0 to n - 1.
// Without data or taps the outputs are zero.
void correlate(const double *x, qint64 n, const double *kernel, qint64 taps, qint64 shift,
    double *out, qint64 outCount)
{
    if (n <= 0 || taps <= 0) {
        std::fill(out, out + outCount, 0.0);
        return;
    }
    // A kernel much wider than the data: the weights of the taps before and
    // after it come from running sums rather than tap by tap.
    std::vector<double> before;
    if (taps > 2 * n) {
        before.resize(std::size_t(taps) + 1);
        before[0] = 0.0;
        // before[k] is the sum of the first k weights, so any run of taps that reads one repeated
        // sample costs a subtraction and a multiplication.
        for (qint64 k = 0; k < taps; ++k)
            before[std::size_t(k + 1)] = before[std::size_t(k)] + kernel[k];
    }
    // The outputs whose taps all fall inside the data.
    const qint64 insideFirst = std::clamp<qint64>(-shift, 0, outCount);
    const qint64 insideEnd = std::clamp<qint64>(n - taps - shift + 1, insideFirst, outCount);
    if (insideEnd > insideFirst)
        correlateInside(
            x + insideFirst + shift, kernel, taps, out + insideFirst, insideEnd - insideFirst);
    for (qint64 j = 0; j < outCount; ++j) {
        // Jumps over the outputs already computed. If there were none, insideEnd equals
        // insideFirst and j stays where it is.
        if (j == insideFirst)
            j = insideEnd;
        if (j >= outCount)
            break;
        const qint64 first = j + shift; // the data index of kernel[0]
        // Taps before the data read x[0], taps after it x[n - 1].
        const qint64 low = std::clamp<qint64>(-first, 0, taps);
        const qint64 high = std::clamp<qint64>(n - first, low, taps);
        double s = 0.0;
        if (before.empty()) {
            for (qint64 k = 0; k < low; ++k)
                s += kernel[k] * x[0];
        } else {
            s += before[std::size_t(low)] * x[0];
        }
        for (qint64 k = low; k < high; ++k)
            s += kernel[k] * x[first + k];
        if (before.empty()) {
            for (qint64 k = high; k < taps; ++k)
                s += kernel[k] * x[n - 1];
        } else {
            s += (before[std::size_t(taps)] - before[std::size_t(high)]) * x[n - 1];
        }
        out[j] = s;
    }
}

namespace {

// A window wider than twice the data: only the numbers of copies of the
// first and the last element change from one position to the next.
void wideMedian(const double *x, qint64 n, qint64 width, double *out)
{
    const qint64 h = (width - 1) / 2;
    // A single sample has no separate last element, and the inner range below would be invalid.
    if (n == 1) {
        std::fill(out, out + n, x[0]);
        return;
    }
    // The elements between the two ends lie in each window exactly once, so one sort serves all
    // positions.
    std::vector<double> inner(x + 1, x + n - 1);
    std::sort(inner.begin(), inner.end(), orderedBefore);
    const auto placeOf = [&](double v) {
        return qint64(
            std::lower_bound(inner.begin(), inner.end(), v, orderedBefore) - inner.begin());
    };
    const double a = x[0];
    const double b = x[n - 1];
    const qint64 pa = placeOf(a);
    const qint64 pb = placeOf(b);
    // Puts the two end values in sorted order; when both have the same place among the inner ones,
    // they are compared directly.
    const bool aFirst = pa < pb || (pa == pb && !orderedBefore(b, a));
    for (qint64 i = 0; i < n; ++i) {
        // Both counts include the end element itself. With n = 3, width = 9 and i = 0 there are 5
        // copies of the first, 3 of the last and 1 inner element, 9 together.
        const qint64 copiesOfA = h - i + 1;
        const qint64 copiesOfB = i - h + width - n + 1;
        const double v1 = aFirst ? a : b;
        const double v2 = aFirst ? b : a;
        const qint64 p1 = aFirst ? pa : pb;
        const qint64 p2 = aFirst ? pb : pa;
        const qint64 k1 = aFirst ? copiesOfA : copiesOfB;
        const qint64 k2 = aFirst ? copiesOfB : copiesOfA;
        // r is the rank of the median. It is counted down through the inner values before v1, the
        // copies of v1, the inner values up to v2, the copies of v2 and the remaining inner
        // values, until it falls inside one of these runs.
        qint64 r = h;
        double v;
        if (r < p1) {
            v = inner[std::size_t(r)];
        } else if ((r -= p1) < k1) {
            v = v1;
        } else if ((r -= k1) < p2 - p1) {
            v = inner[std::size_t(p1 + r)];
        } else if ((r -= p2 - p1) < k2) {
            v = v2;
        } else {
            r -= k2;
            v = inner[std::size_t(std::min<qint64>(p2 + r, qint64(inner.size()) - 1))];
        }
        out[i] = v;
    }
}

} // namespace

void medianFilter(const double *x, qint64 n, qint64 width, double *out)
{
    if (width > 2 * n + 1) {
        wideMedian(x, n, width, out);
        return;
    }
    SlidingMedian median(width);
    filterByBlocks(
        n, median.before(), median.after(), [x](qint64 i) { return x[i]; },
        [out](qint64 i, double value) { out[i] = value; },
        [&median](const double *window, qint64 count, double *medians) {
            median.run(window, count, medians);
        });
}

SlidingMedian::SlidingMedian(qint64 width_)
    : width(width_)
    , half((width_ - 1) / 2)
    , sorted(std::size_t(width_), 0.0)
{
}

void SlidingMedian::run(const double *x, qint64 count, double *out)
{
    qint64 j = 0;
    if (!started && count > 0) {
        // The window of output j is x[j + 1] to x[j + width], so run needs count + width samples.
        // The first window skips x[0], the sample that would leave if a window were already there.
        std::copy(x + 1, x + 1 + width, sorted.begin());
        std::sort(sorted.begin(), sorted.end(), orderedBefore);
        started = true;
        out[j++] = sorted[half];
    }
    for (; j < count; ++j) {
        // One sample leaves and one enters for each output, which saves sorting the window again.
        replace(x[j], x[j + width]);
        out[j] = sorted[half];
    }
}

// The leaving value's place is the first of its equals; the entering value
// goes next to the gap it leaves, after equals before it and before equals
// after it.
void SlidingMedian::replace(double leaving, double entering)
{
    double *w = sorted.data();
    // The leaving value must be in the window, as the search gives only the place where it
    // belongs.
    qint64 p = std::lower_bound(w, w + width, leaving, orderedBefore) - w;
    // Larger neighbours move up into the gap, or in the next loop smaller ones move down; at most
    // one of the loops moves anything. In 1, 3, 5 with 3 leaving and 7 entering, 5 moves down and
    // the result is 1, 5, 7.
    while (p > 0 && orderedBefore(entering, w[p - 1])) {
        w[p] = w[p - 1];
        --p;
    }
    while (p + 1 < width && orderedBefore(w[p + 1], entering)) {
        w[p] = w[p + 1];
        ++p;
    }
    w[p] = entering;
}

// Requires 1 <= width <= n and an output that does not overlap x, because x[j - h] is read after
// out[j - h] has been written.
void boxCarFilter(const double *x, qint64 n, qint64 width, double *out)
{
    const qint64 h = width / 2 + 1;
    double s = 0.0;
    for (qint64 k = 0; k < width; ++k)
        s += x[k];
    const double w = double(width);
    // The first h outputs share the mean of the first width samples.
    for (qint64 j = 0; j < std::min(h, n); ++j)
        out[j] = s / w;
    for (qint64 j = h; j < n - h; ++j) {
        // Moves the window on by one. With width 3, h is 2, so at j = 2 sample 3 enters and sample
        // 0 leaves, which centres the window on j.
        s += x[j - h + width] - x[j - h];
        out[j] = s / w;
    }
    // The last h outputs repeat the final mean.
    for (qint64 j = std::max<qint64>(n - h, 0); j < n; ++j)
        out[j] = s / w;
}

void templateMatch(const double *x, qint64 n, const double *t, qint64 length, bool scaled,
    double *out1, double *out2)
{
    const double T = double(length);
    // p is the first position where the template's magnitude is greatest. Results are stored at i
    // + p, which lines them up with that peak in the data, and the p places before are zeroed.
    qint64 p = 0;
    for (qint64 m = 1; m < length; ++m) {
        if (std::fabs(t[m]) > std::fabs(t[p]))
            p = m;
    }
    for (qint64 i = 0; i < std::min(p, n); ++i) {
        out1[i] = 0.0;
        out2[i] = 0.0;
    }
    double St = 0.0;
    double Stt = 0.0;
    for (qint64 m = 0; m < length; ++m) {
        St += t[m];
        Stt += t[m] * t[m];
    }
    // The template's sum of squared deviations from its mean, the divisor of the fitted scale.
    const double SSt = Stt - St * St / T;
    if (n <= length)
        return;
    // Running sums over the current window, updated at the end of each step; only Sxt has to be
    // summed afresh for each position.
    double Sx = 0.0;
    double Sxx = 0.0;
    for (qint64 m = 0; m < length; ++m) {
        Sx += x[m];
        Sxx += x[m] * x[m];
    }
    for (qint64 i = 0; i < n - length; ++i) {
        const double *window = x + i;
        double Sxt = 0.0;
        for (qint64 m = 0; m < length; ++m)
            Sxt += t[m] * window[m];
        double criterion;
        double error;
        if (scaled) {
            // Fits window = a * t + c by least squares. sse is the squared residual expanded into
            // the sums, so no second pass over the window is needed, and the criterion is the
            // scale divided by the residual per sample.
            const double a = (Sxt - St * Sx / T) / SSt;
            const double c = (Sx - St * a) / T;
            const double sse
                = a * a * Stt + Sxx + T * c * c - 2.0 * (Sxt * a + Sx * c - c * a * St);
            const double se = std::sqrt(sse / T);
            criterion = a / se;
            error = se;
            // Rounding can bring a perfect fit to zero or slightly below, where the root and
            // quotient above are unusable, so both results are replaced.
            if (sse <= 0.0) {
                criterion = kSentinel;
                error = 0.0;
            }
        } else {
            // Here the template keeps its own size and only the offset c is fitted; D is the
            // squared residual of that fit.
            const double c = (Sx - St) / T;
            const double D = Sxx + Stt + T * c * c - 2.0 * (Sxt + c * Sx - c * St);
            double R = std::nan("");
            if (D > 0.0) {
                // The freely scaled fit is computed only when D is positive, since the criterion
                // divides by D.
                const double a = (Sxt - Sx * St / T) / SSt;
                R = a * a * Stt + Sxx + T * c * c - 2.0 * (c * Sx + a * Sxt - a * c * St);
            }
            if (D <= 0.0 || R <= 0.0) {
                criterion = kSentinel;
                error = 0.0;
            } else {
                error = std::sqrt(D / T);
                criterion = 2.0 * (std::sqrt((R + SSt) / D) - 1.0);
            }
        }
        out1[i + p] = criterion;
        out2[i + p] = error;
        if (i + length < n) {
            const double entering = x[i + length];
            Sx += entering - x[i];
            Sxx += entering * entering - x[i] * x[i];
        }
    }
}

} // namespace signalCores
