// The fastest plain min/max passes the benchmarks compare with: SSE2 with four accumulators
// on data without NaN, as the program's own scans are vectorised.
#pragma once

#include <QtGlobal>

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace bench {

template<typename T>
struct Extremes {
    T lo;
    T hi;
    bool operator==(const Extremes&) const = default;
};

// Four pairs of running minima and maxima of doubles, two lanes each.
struct DoubleAccumulators {
    struct Block {
        __m128d v0, v1, v2, v3;
    };
    static Block load(const double* at)
    {
        return {_mm_loadu_pd(at), _mm_loadu_pd(at + 2), _mm_loadu_pd(at + 4), _mm_loadu_pd(at + 6)};
    }
    explicit DoubleAccumulators(const double* first)
    {
        const Block b = load(first);
        lo0 = hi0 = b.v0, lo1 = hi1 = b.v1, lo2 = hi2 = b.v2, lo3 = hi3 = b.v3;
    }
    void add(const Block& b)
    {
        lo0 = _mm_min_pd(lo0, b.v0), lo1 = _mm_min_pd(lo1, b.v1), lo2 = _mm_min_pd(lo2, b.v2), lo3 = _mm_min_pd(lo3, b.v3);
        hi0 = _mm_max_pd(hi0, b.v0), hi1 = _mm_max_pd(hi1, b.v1), hi2 = _mm_max_pd(hi2, b.v2), hi3 = _mm_max_pd(hi3, b.v3);
    }
    void finish(double& lo, double& hi) const
    {
        const __m128d l = _mm_min_pd(_mm_min_pd(lo0, lo1), _mm_min_pd(lo2, lo3));
        const __m128d h = _mm_max_pd(_mm_max_pd(hi0, hi1), _mm_max_pd(hi2, hi3));
        lo = std::min(_mm_cvtsd_f64(l), _mm_cvtsd_f64(_mm_unpackhi_pd(l, l)));
        hi = std::max(_mm_cvtsd_f64(h), _mm_cvtsd_f64(_mm_unpackhi_pd(h, h)));
    }
    __m128d lo0, lo1, lo2, lo3, hi0, hi1, hi2, hi3;
};

// Smallest and largest of n > 0 doubles, none of them NaN.
inline Extremes<double> minMax(const double* data, std::size_t n)
{
    std::size_t i = 0;
    double lo = data[0];
    double hi = data[0];
    if (n >= 8) {
        DoubleAccumulators a(data);
        for (i = 8; i + 8 <= n; i += 8)
            a.add(a.load(data + i));
        a.finish(lo, hi);
    }
    for (; i < n; ++i) {
        lo = std::min(lo, data[i]);
        hi = std::max(hi, data[i]);
    }
    return {lo, hi};
}

// Smallest and largest of n > 0 16-bit samples.
inline Extremes<qint16> minMax(const qint16* data, std::size_t n)
{
    std::size_t i = 0;
    qint16 lo = data[0];
    qint16 hi = data[0];
    if (n >= 32) {
        const auto at = [data](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k)); };
        __m128i lo0 = at(0), lo1 = at(8), lo2 = at(16), lo3 = at(24);
        __m128i hi0 = lo0, hi1 = lo1, hi2 = lo2, hi3 = lo3;
        for (i = 32; i + 32 <= n; i += 32) {
            const __m128i v0 = at(i), v1 = at(i + 8), v2 = at(i + 16), v3 = at(i + 24);
            lo0 = _mm_min_epi16(lo0, v0), lo1 = _mm_min_epi16(lo1, v1);
            lo2 = _mm_min_epi16(lo2, v2), lo3 = _mm_min_epi16(lo3, v3);
            hi0 = _mm_max_epi16(hi0, v0), hi1 = _mm_max_epi16(hi1, v1);
            hi2 = _mm_max_epi16(hi2, v2), hi3 = _mm_max_epi16(hi3, v3);
        }
        alignas(16) qint16 los[8];
        alignas(16) qint16 his[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(los), _mm_min_epi16(_mm_min_epi16(lo0, lo1), _mm_min_epi16(lo2, lo3)));
        _mm_store_si128(reinterpret_cast<__m128i*>(his), _mm_max_epi16(_mm_max_epi16(hi0, hi1), _mm_max_epi16(hi2, hi3)));
        lo = *std::min_element(los, los + 8);
        hi = *std::max_element(his, his + 8);
    }
    for (; i < n; ++i) {
        lo = std::min(lo, data[i]);
        hi = std::max(hi, data[i]);
    }
    return {lo, hi};
}

// Extremes of n > 0 doubles without NaN, and how often consecutive samples cross the
// threshold (one at or below it, the next above, or the other way), in one SSE2 pass.
struct Crossings {
    double lo;
    double hi;
    long long count;
    bool operator==(const Crossings&) const = default;
};

// The number of bits set in each byte: without the POPCNT instruction (not in SSE2),
// __builtin_popcount is a library call.
inline constexpr std::array<unsigned char, 256> bitsSet = [] {
    std::array<unsigned char, 256> bits{};
    for (unsigned b = 0; b < 256; ++b)
        bits[b] = static_cast<unsigned char>((b & 1) + (b >> 1 & 1) + (b >> 2 & 1) + (b >> 3 & 1) + (b >> 4 & 1)
                                             + (b >> 5 & 1) + (b >> 6 & 1) + (b >> 7 & 1));
    return bits;
}();

inline Crossings minMaxCrossings(const double* data, std::size_t n, double threshold)
{
    std::size_t i = 0;
    double lo = data[0];
    double hi = data[0];
    long long count = 0;
    unsigned previous = data[0] > threshold ? 1u : 0u; // whether the sample before i is above
    if (n >= 8) {
        const __m128d t = _mm_set1_pd(threshold);
        DoubleAccumulators a(data);
        for (; i + 8 <= n; i += 8) {
            const DoubleAccumulators::Block b = a.load(data + i);
            a.add(b);
            // Bit k: sample i + k above the threshold; a crossing where a bit differs from the one before.
            const unsigned above = unsigned(_mm_movemask_pd(_mm_cmpgt_pd(b.v0, t)))
                                   | unsigned(_mm_movemask_pd(_mm_cmpgt_pd(b.v1, t))) << 2
                                   | unsigned(_mm_movemask_pd(_mm_cmpgt_pd(b.v2, t))) << 4
                                   | unsigned(_mm_movemask_pd(_mm_cmpgt_pd(b.v3, t))) << 6;
            count += bitsSet[(above ^ (above << 1 | previous)) & 0xffu];
            previous = above >> 7;
        }
        a.finish(lo, hi);
    }
    for (; i < n; ++i) {
        lo = std::min(lo, data[i]);
        hi = std::max(hi, data[i]);
        const unsigned above = data[i] > threshold ? 1u : 0u;
        count += above != previous;
        previous = above;
    }
    return {lo, hi, count};
}

// The same one sample at a time, to check the pass against.
inline Crossings minMaxCrossingsChecked(const double* data, std::size_t n, double threshold)
{
    Crossings c{data[0], data[0], 0};
    for (std::size_t i = 1; i < n; ++i) {
        c.lo = std::min(c.lo, data[i]);
        c.hi = std::max(c.hi, data[i]);
        c.count += (data[i] > threshold) != (data[i - 1] > threshold);
    }
    return c;
}

// The same by std::minmax_element, to check a pass against.
template<typename T>
Extremes<T> minMaxChecked(const T* data, std::size_t n)
{
    const auto [lo, hi] = std::minmax_element(data, data + n);
    return {*lo, *hi};
}

} // namespace bench
