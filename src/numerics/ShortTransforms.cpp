#include "numerics/ShortTransforms.h"

// Scalar code: pairing values of the split arrays into vectors costs more
// shuffles than it saves at these lengths.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-vectorize")
#endif

#include <type_traits>
#include <utility>

namespace shorttransforms {
namespace {

struct Cx
{
    double r, i;
    Cx &operator+=(Cx z)
    {
        r += z.r;
        i += z.i;
        return *this;
    }
    Cx &operator-=(Cx z)
    {
        r -= z.r;
        i -= z.i;
        return *this;
    }
};
inline Cx operator+(Cx a, Cx b) { return { a.r + b.r, a.i + b.i }; }
inline Cx operator-(Cx a, Cx b) { return { a.r - b.r, a.i - b.i }; }
inline Cx operator*(double c, Cx z) { return { c * z.r, c * z.i }; }

// cos and sin of 2 pi m / n, for constants. The angle is split with integers
// into the nearest quarter turn, which is exact, and a rest of at most an
// eighth of a turn, summed as a Taylor series in long double.
constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;
constexpr long double kHalfRootTwo = 0.707106781186547524400844362104849039L;

constexpr long double taylor(long double x, bool cosine)
{
    long double term = cosine ? 1.0L : x;
    long double sum = term;
    for (int k = cosine ? 0 : 1, i = 0; i < 20; ++i, k += 2) {
        term *= -x * x / ((k + 1) * (k + 2));
        sum += term;
    }
    return sum;
}

struct Turn
{
    double c, s;
};

constexpr Turn turn(int m, int n)
{
    m %= n;
    if (m < 0)
        m += n;
    const int quarter = (4 * m + n / 2) / n;
    const int restQuarters = 4 * m - quarter * n; // in units of a quarter of 2 pi / n
    const long double rest = kTwoPi * restQuarters / (4.0L * n);
    auto c = static_cast<double>(taylor(rest, true));
    auto s = static_cast<double>(taylor(rest, false));
    // An eighth of a turn: cos and sin of the same size, as rotations expect.
    if (2 * restQuarters == n || 2 * restQuarters == -n) {
        c = static_cast<double>(kHalfRootTwo);
        s = restQuarters > 0 ? c : -c;
    }
    switch (quarter % 4) {
    case 0:
        return { c, s };
    case 1:
        return { -s, c };
    case 2:
        return { -c, -s };
    default:
        return { s, -c };
    }
}

// Calls f(std::integral_constant<int, i>) for i = 0 .. Count - 1, unrolled.
template <typename F, int... I>
[[gnu::always_inline]] inline void unrollEach(F &&f, std::integer_sequence<int, I...>)
{
    (f(std::integral_constant<int, I>()), ...);
}
template <int Count, typename F>
[[gnu::always_inline]] inline void unroll(F &&f)
{
    unrollEach(f, std::make_integer_sequence<int, Count>());
}

// acc += (cos or sin of 2 pi m / n) z, without a product where that is 0 or +-1.
template <int M, int N, bool Sine, typename T>
[[gnu::always_inline]] inline void addScaled(T &acc, T z)
{
    constexpr Turn t = turn(M, N);
    constexpr double c = Sine ? t.s : t.c;
    if constexpr (c == 1.0)
        acc += z;
    else if constexpr (c == -1.0)
        acc -= z;
    else if constexpr (c != 0.0)
        acc += c * z;
}

// (cos or sin of 2 pi m / n) z.
template <int M, int N, bool Sine, typename T>
[[gnu::always_inline]] inline T scaled(T z)
{
    constexpr Turn t = turn(M, N);
    constexpr double c = Sine ? t.s : t.c;
    if constexpr (c == 1.0)
        return z;
    else if constexpr (c == -1.0)
        return -1.0 * z;
    else
        return c * z;
}

// z e^(2 pi i m / n).
template <int M, int N>
[[gnu::always_inline]] inline Cx rotate(Cx z)
{
    constexpr Turn t = turn(M, N);
    if constexpr (t.s == 0.0)
        return t.c > 0 ? z : Cx { -z.r, -z.i };
    else if constexpr (t.c == 0.0)
        return t.s > 0 ? Cx { -z.i, z.r } : Cx { z.i, -z.r };
    else if constexpr (t.c == t.s)
        return { t.c * (z.r - z.i), t.c * (z.r + z.i) };
    else if constexpr (t.c == -t.s)
        return { t.c * (z.r + z.i), t.c * (z.i - z.r) };
    else
        return { z.r * t.c - z.i * t.s, z.r * t.s + z.i * t.c };
}

// The direct sums of the N points x[j IS] by the pairs x[j], x[N - j], which
// X[k] and X[N - k] share: X[k] = a + i b and X[N - k] = a - i b with
//   a = x[0] + sum of cos(2 pi j k / N) (x[j] + x[N - j]) (+ (-1)^k x[N / 2]),
//   b = sum of sin(2 pi j k / N) (x[j] - x[N - j]).
// Calls emit(k, a, b) for k = 1 .. (N - 1) / 2 and emit(k, X[k], T()) for
// k = 0 and, for even N, k = N / 2; k comes as a std::integral_constant.
template <int N, int IS, typename T, typename Emit>
[[gnu::always_inline]] inline void pairedSums(const T *x, Emit &&emit)
{
    constexpr int H = (N - 1) / 2;
    T s[H + 1], d[H + 1];
    unroll<H>([&](auto index) {
        constexpr int J = decltype(index)::value + 1;
        s[J] = x[J * IS] + x[(N - J) * IS];
        d[J] = x[J * IS] - x[(N - J) * IS];
    });
    T first = x[0];
    unroll<H>([&](auto index) { first += s[decltype(index)::value + 1]; });
    if constexpr (N % 2 == 0)
        first += x[N / 2 * IS];
    emit(std::integral_constant<int, 0>(), first, T());
    unroll<H>([&](auto kIndex) {
        constexpr int K = decltype(kIndex)::value + 1;
        // sin(2 pi K / N) is not 0 for 0 < K < N / 2: the first pair starts b.
        T a = x[0], b = scaled<K, N, true>(d[1]);
        unroll<H>([&](auto jIndex) {
            constexpr int J = decltype(jIndex)::value + 1;
            addScaled<J * K, N, false>(a, s[J]);
            if constexpr (J > 1)
                addScaled<J * K, N, true>(b, d[J]);
        });
        if constexpr (N % 2 == 0) {
            if constexpr (K % 2 == 0)
                a += x[N / 2 * IS];
            else
                a -= x[N / 2 * IS];
        }
        emit(std::integral_constant<int, K>(), a, b);
    });
    if constexpr (N % 2 == 0) {
        T middle = x[0];
        unroll<H>([&](auto index) {
            constexpr int J = decltype(index)::value + 1;
            if constexpr (J % 2 == 0)
                middle += s[J];
            else
                middle -= s[J];
        });
        if constexpr (N / 2 % 2 == 0)
            middle += x[N / 2 * IS];
        else
            middle -= x[N / 2 * IS];
        emit(std::integral_constant<int, N / 2>(), middle, T());
    }
}

// y[k OS] = sum of x[j IS] e^(2 pi i j k / N).
template <int N, int IS, int OS>
[[gnu::always_inline]] inline void direct(const Cx *x, Cx *y)
{
    pairedSums<N, IS>(x, [&](auto k, Cx a, Cx b) {
        constexpr int K = decltype(k)::value;
        if constexpr (K == 0 || 2 * K == N) {
            y[K * OS] = a;
        } else {
            y[K * OS] = { a.r - b.i, a.i + b.r };
            y[(N - K) * OS] = { a.r + b.i, a.i - b.r };
        }
    });
}

constexpr int radixOf(int n)
{
    if (n > 4 && n % 4 == 0)
        return 4;
    for (int p = 2; p < n; ++p) {
        if (n % p == 0)
            return p;
    }
    return n;
}

constexpr int greatestCommonDivisor(int a, int b) { return b == 0 ? a : greatestCommonDivisor(b, a % b); }

// The u with a u = 1 modulo m, for a prime to m.
constexpr int inverseModulo(int a, int m)
{
    for (int u = 1; u < m; ++u) {
        if (a * u % m == 1)
            return u;
    }
    return 1;
}

// Primes and lengths up to 4 directly. Others split into N = P M: for P prime
// to M without twiddles, as M-point transforms of x[(M j1 + P j2) mod N]
// over j2 followed by P-point transforms, whose results land at
// (k1 M (M^-1 mod P) + k2 P (P^-1 mod M)) mod N; else as P transforms of
// M points (x[j] with j = P j2 + j1), twiddled, then M transforms of P points.
template <int N, int IS, int OS>
[[gnu::always_inline]] inline void dft(const Cx *x, Cx *y)
{
    constexpr int P = radixOf(N);
    if constexpr (N <= 4 || P == N) {
        direct<N, IS, OS>(x, y);
    } else if constexpr (greatestCommonDivisor(P, N / P) == 1) {
        constexpr int M = N / P;
        constexpr int U = inverseModulo(M % P, P);
        constexpr int V = inverseModulo(P % M, M);
        Cx in[N], rows[N], out[N];
        unroll<P>([&](auto jIndex) {
            constexpr int J1 = decltype(jIndex)::value;
            unroll<M>([&](auto index) {
                constexpr int J2 = decltype(index)::value;
                in[J1 * M + J2] = x[(M * J1 + P * J2) % N * IS];
            });
            dft<M, 1, 1>(in + J1 * M, rows + J1 * M);
        });
        unroll<M>([&](auto kIndex) {
            constexpr int K2 = decltype(kIndex)::value;
            dft<P, M, 1>(rows + K2, out + K2 * P);
            unroll<P>([&](auto index) {
                constexpr int K1 = decltype(index)::value;
                y[(K1 * M * U + K2 * P * V) % N * OS] = out[K2 * P + K1];
            });
        });
    } else {
        constexpr int M = N / P;
        Cx t[N];
        unroll<P>([&](auto jIndex) {
            constexpr int J1 = decltype(jIndex)::value;
            dft<M, P * IS, 1>(x + J1 * IS, t + J1 * M);
            unroll<M>([&](auto kIndex) {
                constexpr int K1 = decltype(kIndex)::value;
                t[J1 * M + K1] = rotate<J1 * K1, N>(t[J1 * M + K1]);
            });
        });
        unroll<M>([&](auto kIndex) {
            constexpr int K1 = decltype(kIndex)::value;
            dft<P, M, M * OS>(t + K1, y + K1 * OS);
        });
    }
}

template <int N>
void transformOf(double *re, double *im)
{
    Cx x[N], y[N];
    for (int j = 0; j < N; ++j)
        x[j] = { re[j], im[j] };
    dft<N, 1, 1>(x, y);
    for (int k = 0; k < N; ++k) {
        re[k] = y[k].r;
        im[k] = y[k].i;
    }
}

// |X[k]|^2 for k = 0 .. 4 of eight real x, split once in halves: fewer
// operations and shorter chains than the direct sums.
[[gnu::always_inline]] inline void powersOfEight(const double *x, double *powers)
{
    constexpr double c = static_cast<double>(kHalfRootTwo);
    const double a0 = x[0] + x[4], a1 = x[1] + x[5], a2 = x[2] + x[6], a3 = x[3] + x[7];
    const double b0 = x[0] - x[4], b1 = x[1] - x[5], b2 = x[2] - x[6], b3 = x[3] - x[7];
    const double even = a0 + a2, odd = a1 + a3;
    const double t = c * (b1 - b3), u = c * (b1 + b3);
    const double r1 = b0 + t, i1 = b2 + u, r3 = b0 - t, i3 = u - b2;
    const double r2 = a0 - a2, i2 = a1 - a3;
    powers[0] = (even + odd) * (even + odd);
    powers[1] = r1 * r1 + i1 * i1;
    powers[2] = r2 * r2 + i2 * i2;
    powers[3] = r3 * r3 + i3 * i3;
    powers[4] = (even - odd) * (even - odd);
}

// |X[k]|^2 for k = 0 .. N/2 of real x.
template <int N, bool IncludeDC>
int powersOf(double *values)
{
    constexpr int Bins = N / 2 + 1;
    double powers[Bins];
    if constexpr (N == 8) {
        powersOfEight(values, powers);
    } else {
        pairedSums<N, 1>(values, [&](auto k, double a, double b) {
            constexpr int K = decltype(k)::value;
            if constexpr (K == 0 || 2 * K == N)
                powers[K] = a * a;
            else
                powers[K] = a * a + b * b;
        });
    }
    constexpr int Skipped = IncludeDC ? 0 : 1;
    unroll<Bins - Skipped>([&](auto index) {
        constexpr int K = decltype(index)::value;
        values[K] = powers[K + Skipped];
    });
    return Bins - Skipped;
}

} // namespace

void transform(int n, double *re, double *im)
{
    switch (n) {
    case 2: return transformOf<2>(re, im);
    case 3: return transformOf<3>(re, im);
    case 4: return transformOf<4>(re, im);
    case 5: return transformOf<5>(re, im);
    case 6: return transformOf<6>(re, im);
    case 7: return transformOf<7>(re, im);
    case 8: return transformOf<8>(re, im);
    case 9: return transformOf<9>(re, im);
    case 10: return transformOf<10>(re, im);
    case 11: return transformOf<11>(re, im);
    case 12: return transformOf<12>(re, im);
    case 13: return transformOf<13>(re, im);
    case 14: return transformOf<14>(re, im);
    case 15: return transformOf<15>(re, im);
    case 16: return transformOf<16>(re, im);
    default: return;
    }
}

const PowerSpectrumOf powerSpectra[2][kLargest + 1] = {
    { nullptr, nullptr, powersOf<2, false>, powersOf<3, false>, powersOf<4, false>,
        powersOf<5, false>, powersOf<6, false>, powersOf<7, false>, powersOf<8, false>,
        powersOf<9, false>, powersOf<10, false>, powersOf<11, false>, powersOf<12, false>,
        powersOf<13, false>, powersOf<14, false>, powersOf<15, false>, powersOf<16, false> },
    { nullptr, nullptr, powersOf<2, true>, powersOf<3, true>, powersOf<4, true>,
        powersOf<5, true>, powersOf<6, true>, powersOf<7, true>, powersOf<8, true>,
        powersOf<9, true>, powersOf<10, true>, powersOf<11, true>, powersOf<12, true>,
        powersOf<13, true>, powersOf<14, true>, powersOf<15, true>, powersOf<16, true> },
};

} // namespace shorttransforms
