#ifndef VESPOLAR_NUMERICS_SPECIALFUNCTIONS_H
#define VESPOLAR_NUMERICS_SPECIALFUNCTIONS_H

// Logarithm of the gamma function and the regularised incomplete gamma and
// beta functions. Every iteration is bounded, so NaN or infinite arguments
// give a NaN or infinite result rather than a hang.

// ln Gamma(x) for x > 0 (Lanczos approximation).
double gammln(double x);

// The regularised lower incomplete gamma P(a, x), by its series.
double gammaSeries(double a, double x);

// The regularised upper incomplete gamma Q(a, x), by its continued fraction.
double gammaContinuedFraction(double a, double x);

// The regularised incomplete beta I_x(a, b); 0 for x outside 0 ... 1.
double betai(double a, double b, double x);

// The continued fraction used by betai.
double betacf(double a, double b, double x);

#endif
