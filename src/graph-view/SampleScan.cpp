/*
 * Finds the extremes and the first out-of-bounds sample in runs of stored samples. With SSE2, the
 * float and double forms work through whole vectors and pass the remainder to the scalar
 * templates. The 16-bit extremes read the last samples twice instead, and the 32-bit integer forms
 * are scalar throughout. Vector loads are unaligned, so a run may start at any sample.
 */
#include "graph-view/SampleScan.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace sampleScan {

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// The target attribute allows an AVX instruction in this one function without building the whole
// file for AVX. A processor lacking AVX would fault on it, so it is called only after the check
// below.
__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}

const bool hasWideRegisters = __builtin_cpu_supports("avx");

} // namespace

void clearWideRegisters()
{
    if (hasWideRegisters)
        zeroUpper();
}
#else
void clearWideRegisters()
{
}
#endif

namespace {

// The scalar forms: the vector ones below must give the same answers.
template<typename T>
Extremes<T> extremesScalar(const T* data, qint64 n)
{
    // Floating types start from the infinities: from the largest finite value, a run holding only
    // +infinity would report that finite value as its low. With no valid sample, low stays above
    // high.
    Extremes<T> e{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), 0};
    if constexpr (std::numeric_limits<T>::has_infinity) {
        e.low = std::numeric_limits<T>::infinity();
        e.high = -e.low;
    }
    for (qint64 i = 0; i < n; ++i) {
        const T v = data[i];
        // Comparisons with NaN are false, so NaN changes neither extreme, and v == v leaves it out
        // of the count.
        e.low = v < e.low ? v : e.low;
        e.high = v > e.high ? v : e.high;
        e.valid += v == v ? 1 : 0;
    }
    return e;
}

template<typename T>
qint64 firstBeyondScalar(const T* data, qint64 n, T below, T above)
{
    // The bounds themselves count as beyond: with bounds 0 and 10, the samples 3, 9, 10 give index
    // 2.
    for (qint64 i = 0; i < n; ++i)
        if (data[i] <= below || data[i] >= above)
            return i;
    return n;
}

} // namespace

#if defined(__SSE2__)
namespace {

// The smallest and largest of the eight lanes, in every lane.
__m128i lanesMin(__m128i v)
{
    // Folds the halves together, then the pairs, then the neighbours. From 5 3 9 1 7 2 8 6 the low
    // lanes become 5 2 8 1, then 5 1, then 1. The last shuffle touches only the lower half, and
    // callers read lane 0.
    v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_min_epi16(v, _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)));
}

__m128i lanesMax(__m128i v)
{
    v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_max_epi16(v, _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)));
}

} // namespace
#endif

Extremes<qint16> extremes(const qint16* data, qint64 n)
{
#if defined(__SSE2__)
    if (n >= 32) {
        const auto load = [data](qint64 i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)); };
        // Started from the last 16 samples, which the loop may read again: no harm to
        // extremes, and no scalar tail.
        __m128i lo0 = load(n - 16);
        __m128i hi0 = lo0;
        __m128i lo1 = load(n - 8);
        __m128i hi1 = lo1;
        __m128i lo2 = lo0, hi2 = lo0, lo3 = lo1, hi3 = lo1;
        qint64 i = 0;
        // For n = 50 the loop reads samples 0 to 31, the step after it 32 to 47, and the starting
        // vectors have already taken 34 to 49. The prefetch reaches 2048 bytes, or 1024 samples,
        // ahead; it may point past the run because a prefetch does not fault.
        for (; i + 32 <= n; i += 32) {
            // The trace reduction calls this once per pixel column, with work between the
            // calls: reading ahead keeps memory busy through that work.
            _mm_prefetch(reinterpret_cast<const char*>(data + i) + 2048, _MM_HINT_T0);
            const __m128i a = load(i);
            const __m128i b = load(i + 8);
            const __m128i c = load(i + 16);
            const __m128i d = load(i + 24);
            lo0 = _mm_min_epi16(lo0, a);
            hi0 = _mm_max_epi16(hi0, a);
            lo1 = _mm_min_epi16(lo1, b);
            hi1 = _mm_max_epi16(hi1, b);
            lo2 = _mm_min_epi16(lo2, c);
            hi2 = _mm_max_epi16(hi2, c);
            lo3 = _mm_min_epi16(lo3, d);
            hi3 = _mm_max_epi16(hi3, d);
        }
        if (i + 16 <= n) {
            const __m128i a = load(i);
            const __m128i b = load(i + 8);
            lo0 = _mm_min_epi16(lo0, a);
            hi0 = _mm_max_epi16(hi0, a);
            lo1 = _mm_min_epi16(lo1, b);
            hi1 = _mm_max_epi16(hi1, b);
        }
        const __m128i lo = lanesMin(_mm_min_epi16(_mm_min_epi16(lo0, lo1), _mm_min_epi16(lo2, lo3)));
        const __m128i hi = lanesMax(_mm_max_epi16(_mm_max_epi16(hi0, hi1), _mm_max_epi16(hi2, hi3)));
        // The extracted lane arrives zero-extended, and the cast restores its sign: 65535 becomes
        // -1. Integers have no NaN, so all n samples are valid.
        return {qint16(_mm_extract_epi16(lo, 0)), qint16(_mm_extract_epi16(hi, 0)), n};
    }
#endif
    return extremesScalar(data, n);
}

Extremes<qint32> extremes(const qint32* data, qint64 n)
{
    return extremesScalar(data, n);
}

Extremes<float> extremes(const float* data, qint64 n)
{
#if defined(__SSE2__)
    if (n >= 16) {
        // min(v, m) keeps m when v is NaN, as the scalar form does.
        __m128 lo = _mm_set1_ps(std::numeric_limits<float>::infinity());
        __m128 hi = _mm_set1_ps(-std::numeric_limits<float>::infinity());
        __m128i nans = _mm_setzero_si128();
        qint64 i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128 v = _mm_loadu_ps(data + i);
            lo = _mm_min_ps(v, lo);
            hi = _mm_max_ps(v, hi);
            // The comparison fills a NaN lane with ones, which is -1 as an integer, so subtracting
            // it adds one to that lane's count.
            nans = _mm_sub_epi32(nans, _mm_castps_si128(_mm_cmpunord_ps(v, v)));
        }
        alignas(16) float lows[4];
        alignas(16) float highs[4];
        alignas(16) qint32 counts[4];
        _mm_store_ps(lows, lo);
        _mm_store_ps(highs, hi);
        _mm_store_si128(reinterpret_cast<__m128i*>(counts), nans);
        Extremes<float> e = extremesScalar(data + i, n - i);
        for (int k = 0; k < 4; ++k) {
            e.low = std::min(e.low, lows[k]);
            e.high = std::max(e.high, highs[k]);
        }
        // e.valid already holds the count of the scalar tail. With n = 18 and one NaN among the
        // first 16, it is 2 + (16 - 1) = 17.
        e.valid += i - (qint64(counts[0]) + counts[1] + counts[2] + counts[3]);
        return e;
    }
#endif
    return extremesScalar(data, n);
}

Extremes<double> extremes(const double* data, qint64 n)
{
#if defined(__SSE2__)
    if (n >= 16) {
        // Four pairs of accumulators: min and max wait on their last result. NaN is only
        // looked for (unordered pairs of vectors); a run holding one is counted again.
        __m128d lo0 = _mm_set1_pd(std::numeric_limits<double>::infinity());
        __m128d hi0 = _mm_set1_pd(-std::numeric_limits<double>::infinity());
        __m128d lo1 = lo0, hi1 = hi0, lo2 = lo0, hi2 = hi0, lo3 = lo0, hi3 = hi0;
        __m128d nans = _mm_setzero_pd();
        qint64 i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m128d a = _mm_loadu_pd(data + i);
            const __m128d b = _mm_loadu_pd(data + i + 2);
            const __m128d c = _mm_loadu_pd(data + i + 4);
            const __m128d d = _mm_loadu_pd(data + i + 6);
            // The operand order matters: the SSE minimum and maximum return their second operand
            // when either is NaN, so the accumulator must come second.
            lo0 = _mm_min_pd(a, lo0);
            hi0 = _mm_max_pd(a, hi0);
            lo1 = _mm_min_pd(b, lo1);
            hi1 = _mm_max_pd(b, hi1);
            lo2 = _mm_min_pd(c, lo2);
            hi2 = _mm_max_pd(c, hi2);
            lo3 = _mm_min_pd(d, lo3);
            hi3 = _mm_max_pd(d, hi3);
            // One unordered comparison covers two vectors, but it cannot tell how many of their
            // samples are NaN.
            nans = _mm_or_pd(nans, _mm_or_pd(_mm_cmpunord_pd(a, b), _mm_cmpunord_pd(c, d)));
        }
        alignas(16) double lows[2];
        alignas(16) double highs[2];
        _mm_store_pd(lows, _mm_min_pd(_mm_min_pd(lo0, lo1), _mm_min_pd(lo2, lo3)));
        _mm_store_pd(highs, _mm_max_pd(_mm_max_pd(hi0, hi1), _mm_max_pd(hi2, hi3)));
        Extremes<double> e = extremesScalar(data + i, n - i);
        for (int k = 0; k < 2; ++k) {
            e.low = std::min(e.low, lows[k]);
            e.high = std::max(e.high, highs[k]);
        }
        // The tail has counted its own samples, so the recount stops at i. Only a run with a NaN
        // pays for this second pass.
        qint64 valid = i;
        if (_mm_movemask_pd(nans) != 0) {
            for (qint64 k = 0; k < i; ++k)
                valid -= data[k] != data[k] ? 1 : 0;
        }
        e.valid += valid;
        return e;
    }
#endif
    return extremesScalar(data, n);
}

qint64 firstBeyond(const qint16* data, qint64 n, qint16 below, qint16 above)
{
    qint64 i = 0;
#if defined(__SSE2__)
    // Inside is below < v < above; the first lane outside ends the search.
    const __m128i b = _mm_set1_epi16(below);
    const __m128i a = _mm_set1_epi16(above);
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // SSE2 compares integers only strictly, so the test is for inside rather than for at or
        // beyond a bound.
        const int inside = _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi16(v, b), _mm_cmplt_epi16(v, a)));
        // The mask has two bits per lane. If lanes 0 to 2 are inside and lane 3 is not, it ends in
        // six ones, and 6 / 2 gives lane 3.
        if (inside != 0xFFFF)
            return i + std::countr_one(unsigned(inside)) / 2;
    }
#endif
    // The scalar search counts from data + i, so i is added back; finding nothing gives i + (n -
    // i) = n.
    return i + firstBeyondScalar(data + i, n - i, below, above);
}

qint64 firstBeyond(const qint32* data, qint64 n, qint32 below, qint32 above)
{
    return firstBeyondScalar(data, n, below, above);
}

qint64 firstBeyond(const float* data, qint64 n, float below, float above)
{
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128 b = _mm_set1_ps(below);
    const __m128 a = _mm_set1_ps(above);
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(data + i);
        // NaN fails both comparisons and so is not a hit. There is one bit per lane: hits in lanes
        // 2 and 3 give binary 1100, whose two trailing zeros name lane 2.
        const int hit = _mm_movemask_ps(_mm_or_ps(_mm_cmple_ps(v, b), _mm_cmpge_ps(v, a)));
        if (hit)
            return i + std::countr_zero(unsigned(hit));
    }
#endif
    return i + firstBeyondScalar(data + i, n - i, below, above);
}

qint64 firstBeyond(const double* data, qint64 n, double below, double above)
{
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128d b = _mm_set1_pd(below);
    const __m128d a = _mm_set1_pd(above);
    // Pairs are tested as in the float form, which leaves at most one sample for the scalar
    // search.
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(data + i);
        const int hit = _mm_movemask_pd(_mm_or_pd(_mm_cmple_pd(v, b), _mm_cmpge_pd(v, a)));
        if (hit)
            return i + std::countr_zero(unsigned(hit));
    }
#endif
    return i + firstBeyondScalar(data + i, n - i, below, above);
}

} // namespace sampleScan
