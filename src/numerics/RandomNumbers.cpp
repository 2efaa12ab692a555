/*
 * Draws uniform, normal and binomial random numbers from a multiplicative congruential generator
 * whose whole state is one unsigned int owned by the caller. The normal and binomial draws take
 * their randomness from repeated uniform draws, so each call advances the state by a varying
 * number of steps. A seed from the clock starts a sequence, and the same state replays the same
 * numbers.
 */
#include "numerics/RandomNumbers.h"

#include "numerics/SpecialFunctions.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr std::int64_t kModulus = 2147483647;
constexpr std::int64_t kMultiplier = 16807;
constexpr std::int64_t kQuotient = 127773; // kModulus / kMultiplier
constexpr std::int64_t kRemainder = 2836; // kModulus % kMultiplier
// Where a state that would stay at 0 for ever starts again.
constexpr std::int64_t kRestartState = 1;

} // namespace

// The new state lies in 1 ... kModulus - 1, so the result is strictly between 0 and 1.
double randomNumber(unsigned int *state)
{
    std::int64_t s = static_cast<std::int64_t>(*state % static_cast<unsigned int>(kModulus));
    if (s == 0)
        s = kRestartState;
    // Schrage's method: 16807 s mod (2^31 - 1) without overflow.
    std::int64_t next = kMultiplier * (s % kQuotient) - kRemainder * (s / kQuotient);
    // For s = 127773 the difference is 0 - 2836, and adding kModulus gives 2147480811, which is
    // 16807 * 127773.
    if (next < 0)
        next += kModulus;
    *state = static_cast<unsigned int>(next);
    return static_cast<double>(next) / static_cast<double>(kModulus);
}

// Polar method: a point drawn uniformly inside the unit circle yields a normal deviate of mean 0
// and variance 1. Points with r = 0 are redrawn because the logarithm and the division need r > 0.
double randomGaussian(unsigned int *state)
{
    double w1 = 0.0;
    double r = 0.0;
    do {
        w1 = 2.0 * randomNumber(state) - 1.0;
        const double w2 = 2.0 * randomNumber(state) - 1.0;
        r = w1 * w1 + w2 * w2;
    } while (r >= 1.0 || r == 0.0);
    return w1 * std::sqrt(-2.0 * std::log(r) / r);
}

double randomBinomial(double p, int n, unsigned int *state)
{
    // Shared by all callers; everything runs on the GUI thread.
    static int lastN = -1;
    static double lastQ = -1.0;
    static double lnGammaN1 = 0.0; // ln Gamma(n + 1)
    static double nAsDouble = 0.0;
    static double oneMinusQ = 0.0;
    static double lnQ = 0.0;
    static double lnOneMinusQ = 0.0;

    if (std::isnan(p) || n < 1)
        return 0.0;

    // Works with the rarer outcome, so q is at most 0.5. A p below 0 or above 1 makes q negative
    // and ends as 0 or n successes.
    const double q = p <= 0.5 ? p : 1.0 - p;
    const double mean = n * q;
    double result = 0.0;

    if (n <= 24) {
        int successes = 0;
        for (int k = 1; k <= n; ++k) {
            if (randomNumber(state) < q)
                ++successes;
        }
        result = successes;
    } else if (mean < 1.0) {
        // Poisson limit: count factors until the product falls below e^-mean.
        const double g = std::exp(-mean);
        // With mean 0.5, g is about 0.607; factors 0.8, 0.9 and 0.5 give 0.8, 0.72 and 0.36, so
        // taken is 2.
        double t = 1.0;
        int taken = 0;
        for (;;) {
            t *= randomNumber(state);
            if (t < g)
                break;
            if (++taken > n)
                break;
        }
        result = taken > n ? n : taken;
    } else {
        if (n != lastN) {
            nAsDouble = n;
            lnGammaN1 = gammln(nAsDouble + 1.0);
            lastN = n;
        }
        if (q != lastQ) {
            oneMinusQ = 1.0 - q;
            lnQ = std::log(q);
            lnOneMinusQ = std::log(oneMinusQ);
            lastQ = q;
        }
        // Rejection under a Lorentzian comparison function.
        const double sq = std::sqrt(2.0 * mean * oneMinusQ);
        double k = 0.0;
        for (;;) {
            double y = 0.0;
            double e = 0.0;
            do {
                y = std::tan(std::numbers::pi * randomNumber(state));
                e = sq * y + mean;
            } while (e < 0.0 || e >= nAsDouble + 1.0);
            // The bounds on e keep k in 0 ... n, so both gammln arguments below stay at least 1.
            k = std::floor(e);
            const double t = 1.2 * sq * (1.0 + y * y)
                * std::exp(lnGammaN1 - gammln(k + 1.0) - gammln(nAsDouble - k + 1.0) + k * lnQ
                    + (nAsDouble - k) * lnOneMinusQ);
            if (randomNumber(state) <= t)
                break;
        }
        result = k;
    }

    // Mirrors the count back: p = 0.9 and n = 10 with 1 success at q = 0.1 returns 9.
    if (q != p)
        result = n - result;
    return result;
}

unsigned int randomNumberSeed()
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(micros));
    // Gives 1 ... kModulus - 1, which randomNumber takes unchanged.
    return low % static_cast<std::uint32_t>(kModulus - 1) + 1u;
}
