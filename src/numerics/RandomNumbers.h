#ifndef VESPOLAR_NUMERICS_RANDOMNUMBERS_H
#define VESPOLAR_NUMERICS_RANDOMNUMBERS_H

// Uniform, Gaussian and binomial random numbers from a caller-held state.
//
// The state is advanced in place; valid states are 1 ... 2147483646. Any other
// value is first reduced modulo 2147483647, and a state of 0 is replaced by a
// fixed valid state, so a generator can never get stuck.

// Next uniform deviate in (0, 1): the minimal standard generator.
double randomNumber(unsigned int *state);

// A standard normal deviate (polar method).
double randomGaussian(unsigned int *state);

// Successes in n trials of probability p, as a double. p = NaN or n < 1
// gives 0 without drawing.
double randomBinomial(double p, int n, unsigned int *state);

// A seed from the clock, in 1 ... 2147483646.
unsigned int randomNumberSeed();

#endif
