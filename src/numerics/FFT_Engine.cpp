#include "numerics/FFT_Engine.h"

#include <QCoreApplication>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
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

bool growArray(double *&array, std::size_t need)
{
    void *grown = std::realloc(array, need * sizeof(double));
    if (!grown)
        return false;
    array = static_cast<double *>(grown);
    return true;
}

} // namespace

FFTEventHook setFFTEventHook(FFTEventHook hook)
{
    FFTEventHook previous = gEventHook;
    gEventHook = hook ? hook : processPendingEvents;
    return previous;
}

// What one dimension needs: its factors and the sizes of its work arrays.
struct FFT_Engine::Plan
{
    int factors[kFactorSlots] = {};
    int count = 0;
    std::size_t twiddles = 0; // rotation factors the passes use
    std::size_t tables = 0; // entries of their coarse and fine tables
    int largestOdd = 0; // largest factor other than 2, 3, 4 and 5; 0 if none
    bool palindrome = true; // the factor sequence reads the same backwards
};

FFT_Engine::~FFT_Engine() { fft_free(); }

void FFT_Engine::fft_free()
{
    for (double *&array : work) {
        std::free(array);
        array = nullptr;
    }
    std::free(permutation);
    permutation = nullptr;
    workSize = 0;
    oddWorkSize = 0;
    permutationSize = 0;
}

// Square factors first (4 for each 16, then odd j for each j^2, then 2 for a
// remaining 4), then the other factors in increasing order, then the square
// factors again in reverse. Returns the number of factors, which may exceed 11.
int FFT_Engine::factorize(int n, int *out)
{
    int squares[kFactorSlots];
    int squareCount = 0;
    int others[kFactorSlots];
    int otherCount = 0;
    int rest = n;

    while (rest % 16 == 0) {
        squares[squareCount++] = 4;
        rest /= 16;
    }
    for (int j = 3; static_cast<long long>(j) * j <= rest; j += 2) {
        while (rest % (j * j) == 0) {
            squares[squareCount++] = j;
            rest /= j * j;
        }
    }
    if (rest > 4) {
        if (rest % 4 == 0) {
            squares[squareCount++] = 2;
            rest /= 4;
        }
        // What is left has no square factor, so every prime divides it once.
        for (int d = 2; rest > 1; d = d == 2 ? 3 : d + 2) {
            if (static_cast<long long>(d) * d > rest) {
                others[otherCount++] = rest;
                break;
            }
            if (rest % d == 0) {
                others[otherCount++] = d;
                rest /= d;
            }
        }
    } else if (rest >= 2) {
        others[otherCount++] = rest;
    }

    int count = 0;
    for (int i = 0; i < squareCount; ++i)
        out[count++] = squares[i];
    for (int i = 0; i < otherCount; ++i)
        out[count++] = others[i];
    for (int i = squareCount - 1; i >= 0; --i)
        out[count++] = squares[i];
    return count;
}

void FFT_Engine::planFor(int n, Plan *plan)
{
    plan->count = n < 2 ? 0 : factorize(n, plan->factors);
    long long done = 1;
    long long largestIndex = 0;
    for (int i = 0; i < plan->count; ++i) {
        const int f = plan->factors[i];
        const long long legs = n / (done * f);
        if ((legs - 1) * done > largestIndex)
            largestIndex = (legs - 1) * done;
        done *= f;
        if (f > 5 && f > plan->largestOdd)
            plan->largestOdd = f;
        if (plan->factors[i] != plan->factors[plan->count - 1 - i])
            plan->palindrome = false;
    }
    plan->twiddles = static_cast<std::size_t>(largestIndex) + 1;
    std::size_t fine = 1;
    while (fine * fine < plan->twiddles)
        fine *= 2;
    plan->tables = fine + (plan->twiddles + fine - 1) / fine;
}

bool FFT_Engine::reserve(std::size_t twiddles, std::size_t odd, std::size_t permutationEntries)
{
    // The malloc family, so that an impossible size fails instead of aborting.
    if (twiddles > workSize) {
        if (!growArray(work[0], twiddles) || !growArray(work[1], twiddles))
            return false;
        workSize = twiddles;
    }
    if (odd > oddWorkSize) {
        if (!growArray(work[2], odd) || !growArray(work[3], odd))
            return false;
        oddWorkSize = odd;
    }
    if (permutationEntries > permutationSize) {
        if (!growArray(permutation, permutationEntries))
            return false;
        permutationSize = permutationEntries;
    }
    return true;
}

// The rotation factors e^(sign 2 pi i j / n), j < count, as the product of a
// coarse and a fine table of exact values: w(j) = coarse[j >> shift] fine[j & mask].
// Both tables are about sqrt(count) long, so they cost next to nothing to fill.
void FFT_Engine::makeTwiddles(int n, int sign, std::size_t count)
{
    twiddleShift = 0;
    while ((std::size_t(1) << (2 * twiddleShift)) < count)
        ++twiddleShift;
    const std::size_t fine = std::size_t(1) << twiddleShift;
    const std::size_t coarse = (count + fine - 1) >> twiddleShift;
    const double step = 2.0 * std::numbers::pi / n;
    for (std::size_t j = 0; j < fine; ++j) {
        work[0][j] = std::cos(static_cast<double>(j) * step);
        work[1][j] = sign * std::sin(static_cast<double>(j) * step);
    }
    for (std::size_t i = 0; i < coarse; ++i) {
        const double angle = static_cast<double>(i << twiddleShift) * step;
        work[0][fine + i] = std::cos(angle);
        work[1][fine + i] = sign * std::sin(angle);
    }
    twiddleCount = fine + coarse;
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
    if (n < 1)
        return -1;
    auto *imaginary
        = static_cast<double *>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
    if (!imaginary)
        return -2;
    const int code = FFT(n, values, imaginary);
    if (code != 0) {
        std::free(imaginary);
        return code;
    }

    // Output index k never passes the input index j, so this works in place.
    int k = 0;
    if (includeDC) {
        values[0] = values[0] * values[0];
        k = 1;
    }
    const int half = n / 2 + n % 2;
    for (int j = 1; j < half; ++j)
        values[k++] = values[j] * values[j] + imaginary[j] * imaginary[j];
    if (n % 2 == 0)
        values[k++] = values[n / 2] * values[n / 2];
    std::free(imaginary);
    n = k;
    return 0;
}

int FFT_Engine::fftn(
    int dimensionCount, const int *dimensions, double *re, double *im, int sign, double scaling)
{
    if (sign != 1 && sign != -1)
        return -1;
    if (!dimensions || dimensionCount < 0)
        return -1;
    int count = dimensionCount;
    if (dimensionCount == 0 || dimensions[0] == 0) {
        count = 0;
        while (dimensions[count] != 0)
            ++count;
    }
    if (count == 0)
        return -1;

    // Everything is checked and allocated before the data are touched.
    std::int64_t total = 1;
    std::size_t twiddles = 0;
    std::size_t odd = 0;
    std::size_t permutationEntries = 0;
    for (int d = 0; d < count; ++d) {
        const int n = dimensions[d];
        if (n < 1)
            return -1;
        if (total > INT64_MAX / n)
            return -2;
        total *= n;
        Plan plan;
        planFor(n, &plan);
        if (plan.count > kMaxFactors)
            return -2;
        const std::size_t oddTable = static_cast<std::size_t>(plan.largestOdd);
        if (plan.tables + oddTable > twiddles)
            twiddles = plan.tables + oddTable;
        if (oddTable > odd)
            odd = oddTable;
        if (!plan.palindrome && static_cast<std::size_t>(n) > permutationEntries)
            permutationEntries = static_cast<std::size_t>(n);
    }
    if (!reserve(twiddles, odd, permutationEntries))
        return -2;

    std::ptrdiff_t stride = 1;
    for (int d = 0; d < count; ++d) {
        const int code = fftradix(re, im, total, dimensions[d], stride, sign);
        if (code != 0)
            return code;
        stride *= dimensions[d];
    }

    if (scaling != 0.0 && scaling != 1.0) {
        double divisor = scaling;
        if (scaling == -1.0)
            divisor = static_cast<double>(total);
        else if (scaling < -1.0)
            divisor = std::sqrt(static_cast<double>(total));
        for (std::int64_t i = 0; i < total; ++i) {
            re[i] /= divisor;
            im[i] /= divisor;
        }
    }
    return 0;
}

int FFT_Engine::fftradix(
    double *re, double *im, std::ptrdiff_t total, int n, std::ptrdiff_t stride, int sign)
{
    if (n < 1 || stride < 1 || total < 1 || total % (stride * n) != 0)
        return -1;
    if (n < 2)
        return 0;
    Plan plan;
    planFor(n, &plan);
    if (plan.count > kMaxFactors)
        return -2;
    const auto oddTable = static_cast<std::size_t>(plan.largestOdd);
    if (!reserve(
            plan.tables + oddTable, oddTable, plan.palindrome ? 0 : static_cast<std::size_t>(n)))
        return -2;

    factorCount = plan.count;
    for (int i = 0; i < plan.count; ++i)
        factors[i] = plan.factors[i];
    const int s = sign < 0 ? -1 : 1;
    makeTwiddles(n, s, plan.twiddles);

    const std::ptrdiff_t block = stride * n;
    int span = n;
    for (int pass = 0; pass < factorCount; ++pass) {
        gEventHook();
        const int radix = factors[pass];
        for (std::ptrdiff_t outer = 0; outer < total; outer += block) {
            for (std::ptrdiff_t inner = 0; inner < stride; ++inner) {
                double *r = re + outer + inner;
                double *i = im + outer + inner;
                if (stride == 1)
                    runPass<true>(r, i, 1, n, radix, span, s);
                else
                    runPass<false>(r, i, stride, n, radix, span, s);
            }
        }
        span /= radix;
    }

    if (factorCount > 1) {
        for (std::ptrdiff_t outer = 0; outer < total; outer += block) {
            for (std::ptrdiff_t inner = 0; inner < stride; ++inner) {
                double *r = re + outer + inner;
                double *i = im + outer + inner;
                if (stride == 1)
                    permute<true>(r, i, 1, n, plan.palindrome);
                else
                    permute<false>(r, i, stride, n, plan.palindrome);
            }
        }
    }
    return 0;
}

// One decimation-in-frequency pass: within every block of `span` values, the
// radix-point transforms of values span/radix apart, each output q then turned
// by w^(q k), w = e^(sign 2 pi i / span).
template<bool Unit>
void FFT_Engine::runPass(
    double *re, double *im, std::ptrdiff_t stride, int n, int radix, int span, int sign)
{
    const std::ptrdiff_t s = Unit ? 1 : stride;
    const int legs = span / radix;
    const std::ptrdiff_t leg = legs * s;
    const std::ptrdiff_t tableStep = n / span;
    const double sg = sign;
    const int shift = twiddleShift;
    const std::size_t mask = (std::size_t(1) << shift) - 1;
    const double *fineCos = work[0];
    const double *fineSin = work[1];
    const double *coarseCos = work[0] + mask + 1;
    const double *coarseSin = work[1] + mask + 1;
    const auto rotation = [&](int k, double &c, double &sn) {
        const auto index = static_cast<std::size_t>(k * tableStep);
        const std::size_t hi = index >> shift, lo = index & mask;
        c = coarseCos[hi] * fineCos[lo] - coarseSin[hi] * fineSin[lo];
        sn = coarseCos[hi] * fineSin[lo] + coarseSin[hi] * fineCos[lo];
    };

    switch (radix) {
    case 2:
        for (int b = 0; b < n; b += span) {
            for (int k = 0; k < legs; ++k) {
                const std::ptrdiff_t i0 = (b + k) * s;
                const std::ptrdiff_t i1 = i0 + leg;
                const double ar = re[i0], ai = im[i0], br = re[i1], bi = im[i1];
                re[i0] = ar + br;
                im[i0] = ai + bi;
                const double dr = ar - br, di = ai - bi;
                double c, sn;
                rotation(k, c, sn);
                re[i1] = dr * c - di * sn;
                im[i1] = dr * sn + di * c;
            }
        }
        break;

    case 3: {
        const double sin60 = sg * (std::numbers::sqrt3 / 2.0);
        for (int b = 0; b < n; b += span) {
            for (int k = 0; k < legs; ++k) {
                const std::ptrdiff_t i0 = (b + k) * s, i1 = i0 + leg, i2 = i1 + leg;
                const double x0r = re[i0], x0i = im[i0];
                const double tr = re[i1] + re[i2], ti = im[i1] + im[i2];
                const double hr = x0r - 0.5 * tr, hi = x0i - 0.5 * ti;
                const double dr = sin60 * (re[i1] - re[i2]), di = sin60 * (im[i1] - im[i2]);
                re[i0] = x0r + tr;
                im[i0] = x0i + ti;
                const double y1r = hr - di, y1i = hi + dr;
                const double y2r = hr + di, y2i = hi - dr;
                double c1, s1;
                rotation(k, c1, s1);
                const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;
                re[i1] = y1r * c1 - y1i * s1;
                im[i1] = y1r * s1 + y1i * c1;
                re[i2] = y2r * c2 - y2i * s2;
                im[i2] = y2r * s2 + y2i * c2;
            }
        }
        break;
    }

    case 4:
        for (int b = 0; b < n; b += span) {
            for (int k = 0; k < legs; ++k) {
                const std::ptrdiff_t i0 = (b + k) * s, i1 = i0 + leg, i2 = i1 + leg, i3 = i2 + leg;
                const double t0r = re[i0] + re[i2], t0i = im[i0] + im[i2];
                const double t1r = re[i0] - re[i2], t1i = im[i0] - im[i2];
                const double t2r = re[i1] + re[i3], t2i = im[i1] + im[i3];
                const double t3r = sg * (re[i1] - re[i3]), t3i = sg * (im[i1] - im[i3]);
                re[i0] = t0r + t2r;
                im[i0] = t0i + t2i;
                const double y1r = t1r - t3i, y1i = t1i + t3r;
                const double y2r = t0r - t2r, y2i = t0i - t2i;
                const double y3r = t1r + t3i, y3i = t1i - t3r;
                double c1, s1;
                rotation(k, c1, s1);
                const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;
                const double c3 = c1 * c2 - s1 * s2, s3 = c1 * s2 + s1 * c2;
                re[i1] = y1r * c1 - y1i * s1;
                im[i1] = y1r * s1 + y1i * c1;
                re[i2] = y2r * c2 - y2i * s2;
                im[i2] = y2r * s2 + y2i * c2;
                re[i3] = y3r * c3 - y3i * s3;
                im[i3] = y3r * s3 + y3i * c3;
            }
        }
        break;

    case 5: {
        const double c72 = std::cos(0.4 * std::numbers::pi);
        const double s72 = sg * std::sin(0.4 * std::numbers::pi);
        const double c144 = std::cos(0.8 * std::numbers::pi);
        const double s144 = sg * std::sin(0.8 * std::numbers::pi);
        for (int b = 0; b < n; b += span) {
            for (int k = 0; k < legs; ++k) {
                const std::ptrdiff_t i0 = (b + k) * s, i1 = i0 + leg, i2 = i1 + leg, i3 = i2 + leg,
                                     i4 = i3 + leg;
                const double x0r = re[i0], x0i = im[i0];
                const double a1r = re[i1] + re[i4], a1i = im[i1] + im[i4];
                const double b1r = re[i1] - re[i4], b1i = im[i1] - im[i4];
                const double a2r = re[i2] + re[i3], a2i = im[i2] + im[i3];
                const double b2r = re[i2] - re[i3], b2i = im[i2] - im[i3];
                re[i0] = x0r + a1r + a2r;
                im[i0] = x0i + a1i + a2i;
                const double r1r = x0r + c72 * a1r + c144 * a2r, r1i = x0i + c72 * a1i + c144 * a2i;
                const double q1r = s72 * b1r + s144 * b2r, q1i = s72 * b1i + s144 * b2i;
                const double r2r = x0r + c144 * a1r + c72 * a2r, r2i = x0i + c144 * a1i + c72 * a2i;
                const double q2r = s144 * b1r - s72 * b2r, q2i = s144 * b1i - s72 * b2i;
                double yr[5], yi[5];
                yr[1] = r1r - q1i;
                yi[1] = r1i + q1r;
                yr[4] = r1r + q1i;
                yi[4] = r1i - q1r;
                yr[2] = r2r - q2i;
                yi[2] = r2i + q2r;
                yr[3] = r2r + q2i;
                yi[3] = r2i - q2r;
                double c1, s1;
                rotation(k, c1, s1);
                double wc = 1.0, ws = 0.0;
                std::ptrdiff_t at = i0;
                for (int q = 1; q < 5; ++q) {
                    const double nc = wc * c1 - ws * s1;
                    ws = wc * s1 + ws * c1;
                    wc = nc;
                    at += leg;
                    re[at] = yr[q] * wc - yi[q] * ws;
                    im[at] = yr[q] * ws + yi[q] * wc;
                }
            }
        }
        break;
    }

    default: {
        // A general odd factor p: the pairs j, p - j give sums a_j and
        // differences b_j, which halves the products of the direct sum.
        const int p = radix;
        const int h = (p - 1) / 2;
        double *pCos = work[0] + twiddleCount;
        double *pSin = work[1] + twiddleCount;
        for (int m = 0; m < p; ++m) {
            const double angle = 2.0 * std::numbers::pi * m / p;
            pCos[m] = std::cos(angle);
            pSin[m] = sg * std::sin(angle);
        }
        double *sumR = work[2];
        double *sumI = work[2] + h;
        double *difR = work[3];
        double *difI = work[3] + h;
        for (int b = 0; b < n; b += span) {
            for (int k = 0; k < legs; ++k) {
                const std::ptrdiff_t i0 = (b + k) * s;
                const double x0r = re[i0], x0i = im[i0];
                double totalR = x0r, totalI = x0i;
                for (int j = 1; j <= h; ++j) {
                    const std::ptrdiff_t lo = i0 + j * leg, hi = i0 + (p - j) * leg;
                    sumR[j - 1] = re[lo] + re[hi];
                    sumI[j - 1] = im[lo] + im[hi];
                    difR[j - 1] = re[lo] - re[hi];
                    difI[j - 1] = im[lo] - im[hi];
                    totalR += sumR[j - 1];
                    totalI += sumI[j - 1];
                }
                re[i0] = totalR;
                im[i0] = totalI;
                for (int u = 1; u <= h; ++u) {
                    double rr = x0r, ri = x0i, qr = 0.0, qi = 0.0;
                    int index = 0;
                    for (int j = 0; j < h; ++j) {
                        index += u;
                        if (index >= p)
                            index -= p;
                        const double c = pCos[index], sn = pSin[index];
                        rr += sumR[j] * c;
                        ri += sumI[j] * c;
                        qr += difR[j] * sn;
                        qi += difI[j] * sn;
                    }
                    re[i0 + u * leg] = rr - qi;
                    im[i0 + u * leg] = ri + qr;
                    re[i0 + (p - u) * leg] = rr + qi;
                    im[i0 + (p - u) * leg] = ri - qr;
                }
                if (k == 0)
                    continue;
                double c1, s1;
                rotation(k, c1, s1);
                double wc = 1.0, ws = 0.0;
                std::ptrdiff_t at = i0;
                for (int q = 1; q < p; ++q) {
                    const double nc = wc * c1 - ws * s1;
                    ws = wc * s1 + ws * c1;
                    wc = nc;
                    at += leg;
                    const double yr = re[at], yi = im[at];
                    re[at] = yr * wc - yi * ws;
                    im[at] = yr * ws + yi * wc;
                }
            }
        }
        break;
    }
    }
}

// The passes leave output k = sum d_t F_t (digit d_t of factor t, F_t the
// product of the earlier factors) at position sum d_t L_t, L_t the product of
// the later factors. A palindromic factor sequence makes that an involution,
// done by swaps; otherwise each array is gathered into the buffer and copied
// back, which reads at random but never waits on one read for the next.
template<bool Unit>
void FFT_Engine::permute(double *re, double *im, std::ptrdiff_t stride, int n, bool palindrome)
{
    const std::ptrdiff_t s = Unit ? 1 : stride;
    const int m = factorCount;
    long long later[kFactorSlots];
    long long earlier = 1;
    for (int t = 0; t < m; ++t) {
        later[t] = n / (earlier * factors[t]);
        earlier *= factors[t];
    }

    // Visits every output k in order with the position that holds it.
    const auto forEachPosition = [&](auto &&visit) {
        int digit[kFactorSlots] = {};
        long long position = 0;
        for (int k = 0; k < n; ++k) {
            visit(k, position);
            int t = 0;
            ++digit[0];
            position += later[0];
            while (digit[t] == factors[t]) {
                position -= factors[t] * later[t];
                digit[t] = 0;
                if (++t == m)
                    break;
                ++digit[t];
                position += later[t];
            }
        }
    };

    if (palindrome) {
        forEachPosition([&](int k, long long position) {
            if (position > k) {
                const std::ptrdiff_t a = k * s, b = position * s;
                std::swap(re[a], re[b]);
                std::swap(im[a], im[b]);
            }
        });
        return;
    }
    for (double *values : { re, im }) {
        forEachPosition([&](int k, long long position) { permutation[k] = values[position * s]; });
        for (int k = 0; k < n; ++k)
            values[k * s] = permutation[k];
    }
}
