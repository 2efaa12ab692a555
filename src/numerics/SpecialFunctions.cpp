/*
 * Evaluates the incomplete gamma and beta functions as a bounded series or continued fraction
 * times a prefactor. The prefactors are formed from logarithms with gammln, so large gamma values
 * need not be represented themselves. The loops stop once a further step changes the result by
 * less than a relative 3e-7, or at the iteration cap with the value reached so far.
 */
#include "numerics/SpecialFunctions.h"

#include <cmath>

namespace {

constexpr int kMaxIterations = 100;
constexpr double kEpsilon = 3e-7;
constexpr double kTiny = 1e-30;

// Keeps the Lentz divisors away from zero; a tiny negative value also becomes +kTiny, and NaN
// passes through.
double atLeastTiny(double value) { return std::fabs(value) < kTiny ? kTiny : value; }

} // namespace

double gammln(double x)
{
    static const double coefficients[6] = { 76.18009172947146, -86.50532032941678,
        24.01409824083091, -1.231739572450155, 0.001208650973866179, -5.395239384953e-06 };
    double y = x;
    const double base = x + 5.5;
    const double lead = base - (x + 0.5) * std::log(base);
    double series = 1.000000000190015;
    // The increment comes first, so the divisors are x + 1 to x + 6.
    for (double c : coefficients)
        series += c / ++y;
    return std::log(2.5066282746310007 * series / x) - lead;
}

double gammaSeries(double a, double x)
{
    double term = 1.0 / a;
    double sum = term;
    for (int k = 1; k <= kMaxIterations; ++k) {
        // For a = 1, x = 1 the terms are 1, 1/2, 1/6, ..., summing to e - 1; the factor exp(-1)
        // then gives 0.632.
        term *= x / (a + k);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kEpsilon)
            break;
    }
    return sum * std::exp(a * std::log(x) - x - gammln(a));
}

double gammaContinuedFraction(double a, double x)
{
    // Modified Lentz evaluation.
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / atLeastTiny(b);
    double h = d;
    for (int i = 1; i <= kMaxIterations; ++i) {
        // For a = 1 the first an is 0, so step is 1 and the loop ends with h = 1 / x, giving
        // exp(-x).
        const double an = -i * (i - a);
        b += 2.0;
        d = 1.0 / atLeastTiny(an * d + b);
        c = atLeastTiny(b + an / c);
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kEpsilon)
            break;
    }
    return h * std::exp(a * std::log(x) - x - gammln(a));
}

double betacf(double a, double b, double x)
{
    // Modified Lentz evaluation.
    const double sum = a + b;
    double c = 1.0;
    double d = 1.0 / atLeastTiny(1.0 - sum * x / (a + 1.0));
    double h = d;
    for (int m = 1; m <= kMaxIterations; ++m) {
        const double twoM = 2.0 * m;
        // Each pass applies two coefficients, this one and the negative one below; convergence is
        // tested after the second.
        double aa = m * (b - m) * x / ((a - 1.0 + twoM) * (a + twoM));
        d = 1.0 / atLeastTiny(1.0 + aa * d);
        c = atLeastTiny(1.0 + aa / c);
        h *= d * c;

        aa = -(a + m) * (sum + m) * x / ((a + twoM) * (a + 1.0 + twoM));
        d = 1.0 / atLeastTiny(1.0 + aa * d);
        c = atLeastTiny(1.0 + aa / c);
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kEpsilon)
            break;
    }
    return h;
}

double betai(double a, double b, double x)
{
    if (x < 0.0 || x > 1.0)
        return 0.0;
    double bt = 0.0;
    // Skipping the logarithms at the ends leaves bt = 0, which makes the result exactly 0 or 1.
    if (x != 0.0 && x != 1.0)
        bt = std::exp(
            gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0 - x));
    // The fraction converges quickly below this bound; above it, I_x(a, b) = 1 - I_(1-x)(b, a) is
    // used. For a = b = 2 the bound is 0.5, so x = 0.8 is evaluated at 0.2.
    if (x < (a + 1.0) / (a + b + 2.0))
        return bt * betacf(a, b, x) / a;
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}
