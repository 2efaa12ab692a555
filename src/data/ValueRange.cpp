/*
 * Measures the lowest, the highest and the lowest positive element of typed arrays that arrive
 * piece by piece. Each piece goes through one pass that starts from neutral extremes, and add()
 * merges the outcome into the members, from which result() later gives doubles. With SSE2, float
 * and double pieces run through a vector loop and the scalar loop finishes the tail; the integer
 * types use the scalar loop alone. Pieces must come in element order, because the very first
 * element and the first zero are remembered.
 */
#include "data/ValueRange.h"

#include "data/VariableElements.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What one piece contributes. If every element is NaN, low and high keep their neutral start
// values, so merging them changes nothing.
template<typename T>
struct Pass {
    T low;
    T high;
    T positive;          // numeric_limits max (or infinity) when none
    bool anyPositive = false;
    bool anyZero = false;
};

// The extremes of the elements that are not NaN, the smallest positive one, and whether any
// is 0. The vector forms below give the same values.
template<typename T>
Pass<T> passScalar(const T *data, quint32 n, Pass<T> p)
{
    // Each comparison is false for a NaN, so the running value survives. For 3, NaN, -1, 0 this
    // ends with low -1, high 3, positive 3 and anyZero set.
    for (quint32 i = 0; i < n; ++i) {
        const T v = data[i];
        p.low = v < p.low ? v : p.low;
        p.high = v > p.high ? v : p.high;
        if (v > T(0)) {
            p.positive = v < p.positive ? v : p.positive;
            // The flag is needed because the start value can also be a real element, such as 32767
            // in a qint16 array.
            p.anyPositive = true;
        }
        p.anyZero = p.anyZero || v == T(0);
    }
    return p;
}

// Floating types start from the infinities rather than the largest finite value; otherwise a piece
// holding only +infinity would report a low that is not among its elements.
template<typename T>
Pass<T> startPass()
{
    Pass<T> p;
    if constexpr (std::numeric_limits<T>::has_infinity) {
        p.low = p.positive = std::numeric_limits<T>::infinity();
        p.high = -p.low;
    } else {
        p.low = p.positive = std::numeric_limits<T>::max();
        p.high = std::numeric_limits<T>::lowest();
    }
    return p;
}

template<typename T>
Pass<T> pass(const T *data, quint32 n)
{
    return passScalar(data, n, startPass<T>());
}

#if defined(__SSE2__)
// min(v, m) keeps m when v is NaN, as the scalar form does; a NaN is never above 0.
template<>
Pass<double> pass(const double *data, quint32 n)
{
    Pass<double> p = startPass<double>();
    quint32 i = 0;
    // Shorter pieces skip the vector loop: i stays 0 and the scalar loop takes them whole.
    if (n >= 8) {
        __m128d lo = _mm_set1_pd(p.low);
        __m128d hi = _mm_set1_pd(p.high);
        __m128d pos = _mm_set1_pd(p.positive);
        // Two sets of accumulators serve the two registers loaded per round, so the second pair
        // need not wait for the first.
        __m128d lo1 = lo, hi1 = hi, pos1 = pos;
        __m128d anyPos = _mm_setzero_pd();
        __m128d anyZero = _mm_setzero_pd();
        const __m128d zero = _mm_setzero_pd();
        for (; i + 4 <= n; i += 4) {
            const __m128d a = _mm_loadu_pd(data + i);
            const __m128d b = _mm_loadu_pd(data + i + 2);
            // The accumulator has to be the second operand, since SSE returns that one when either
            // is NaN.
            lo = _mm_min_pd(a, lo);
            hi = _mm_max_pd(a, hi);
            lo1 = _mm_min_pd(b, lo1);
            hi1 = _mm_max_pd(b, hi1);
            const __m128d pa = _mm_cmpgt_pd(a, zero);
            const __m128d pb = _mm_cmpgt_pd(b, zero);
            // Lanes that are not above 0 are replaced by the accumulator itself, so they cannot
            // lower it. With a = (-2, 5) and pos = (inf, 7) the blend is (inf, 5), and so is the
            // new pos.
            pos = _mm_min_pd(_mm_or_pd(_mm_and_pd(pa, a), _mm_andnot_pd(pa, pos)), pos);
            pos1 = _mm_min_pd(_mm_or_pd(_mm_and_pd(pb, b), _mm_andnot_pd(pb, pos1)), pos1);
            anyPos = _mm_or_pd(anyPos, _mm_or_pd(pa, pb));
            anyZero = _mm_or_pd(anyZero, _mm_or_pd(_mm_cmpeq_pd(a, zero), _mm_cmpeq_pd(b, zero)));
        }
        alignas(16) double l[4], h[4], q[4];
        _mm_store_pd(l, lo);
        _mm_store_pd(l + 2, lo1);
        _mm_store_pd(h, hi);
        _mm_store_pd(h + 2, hi1);
        _mm_store_pd(q, pos);
        _mm_store_pd(q + 2, pos1);
        for (int k = 0; k < 4; ++k) {
            p.low = std::min(p.low, l[k]);
            p.high = std::max(p.high, h[k]);
            p.positive = std::min(p.positive, q[k]);
        }
        // A true comparison sets all bits of its lane, so one sign bit in the mask is enough to
        // show a hit.
        p.anyPositive = _mm_movemask_pd(anyPos) != 0;
        p.anyZero = _mm_movemask_pd(anyZero) != 0;
    }
    // Continues from the folded values. With n = 10 the vector loop covers elements 0 to 7 and
    // this call 8 and 9.
    return passScalar(data + i, n - i, p);
}

// Same scheme with four lanes in one register, so a single set of accumulators suffices.
template<>
Pass<float> pass(const float *data, quint32 n)
{
    Pass<float> p = startPass<float>();
    quint32 i = 0;
    if (n >= 8) {
        __m128 lo = _mm_set1_ps(p.low);
        __m128 hi = _mm_set1_ps(p.high);
        __m128 pos = _mm_set1_ps(p.positive);
        __m128 anyPos = _mm_setzero_ps();
        __m128 anyZero = _mm_setzero_ps();
        const __m128 zero = _mm_setzero_ps();
        for (; i + 4 <= n; i += 4) {
            const __m128 a = _mm_loadu_ps(data + i);
            lo = _mm_min_ps(a, lo);
            hi = _mm_max_ps(a, hi);
            const __m128 pa = _mm_cmpgt_ps(a, zero);
            pos = _mm_min_ps(_mm_or_ps(_mm_and_ps(pa, a), _mm_andnot_ps(pa, pos)), pos);
            anyPos = _mm_or_ps(anyPos, pa);
            anyZero = _mm_or_ps(anyZero, _mm_cmpeq_ps(a, zero));
        }
        alignas(16) float l[4], h[4], q[4];
        _mm_store_ps(l, lo);
        _mm_store_ps(h, hi);
        _mm_store_ps(q, pos);
        for (int k = 0; k < 4; ++k) {
            p.low = std::min(p.low, l[k]);
            p.high = std::max(p.high, h[k]);
            p.positive = std::min(p.positive, q[k]);
        }
        p.anyPositive = _mm_movemask_ps(anyPos) != 0;
        p.anyZero = _mm_movemask_ps(anyZero) != 0;
    }
    return passScalar(data + i, n - i, p);
}
#endif

} // namespace

template<typename T>
void ValueRange<T>::add(const T *data, quint32 n)
{
    if (n == 0)
        return;
    // An empty piece returns before this point, so it does not count as a start.
    if (!m_started) {
        m_started = true;
        m_low = m_high = data[0];
    }
    const Pass<T> p = pass(data, n);
    // Among equal values the first one met stays; only zeros can differ (in sign), so the first
    // zero is kept aside.
    if constexpr (!std::is_integral_v<T>) {
        // The search runs at most once over all pieces, and only in the first one with a zero. The
        // minimum and maximum cannot tell -0.0 from 0.0, which compare equal.
        if (p.anyZero && !m_foundZero) {
            for (quint32 i = 0; i < n; ++i) {
                if (data[i] == T(0)) {
                    m_zero = data[i];
                    m_foundZero = true;
                    break;
                }
            }
        }
    }
    // A NaN first element holds both ends: no comparison with it replaces it.
    m_low = p.low < m_low ? p.low : m_low;
    m_high = p.high > m_high ? p.high : m_high;
    // m_positive begins at 0, which no positive value undercuts, so the first find must be let in
    // by the flag. Pieces (5, -1) and (2, 0) give 5, then 2.
    if (p.anyPositive && (!m_foundPositive || p.positive < m_positive)) {
        m_positive = p.positive;
        m_foundPositive = true;
    }
}

template<typename T>
bool ValueRange<T>::result(double &low, double &high, double &lowPositive) const
{
    if (!m_started)
        return false;
    T l = m_low;
    T h = m_high;
    if constexpr (!std::is_integral_v<T>) {
        // Of equal values the first one met stays: of zeros, the first zero.
        if (l == T(0) && m_foundZero)
            l = m_zero;
        // Both ends can be zero at once: for -0.0 followed by 0.0, low and high are both -0.0.
        if (h == T(0) && m_foundZero)
            h = m_zero;
    }
    low = double(l);
    high = double(h);
    lowPositive = m_foundPositive ? double(m_positive) : variableElements::noPositiveElement;
    return true;
}

// The template bodies exist only here and the header declares these instances extern, so a further
// element type needs a line in both places.
template class ValueRange<qint16>;
template class ValueRange<qint32>;
template class ValueRange<float>;
template class ValueRange<double>;
