#ifndef VESPOLAR_NUMERICS_CHEBYSHEVFIT_H
#define VESPOLAR_NUMERICS_CHEBYSHEVFIT_H

// Non-iterative fit of a sum of exponentials, an offset and optionally a
// straight-line drift to regularly sampled data, through the discrete
// Chebyshev coefficients of the data and of its repeated integrals.
//
// Time is counted in samples: point j of the n points lies at j = 0 ... n - 1.
//
// parameters (in and out) and flags (in) hold 3c + 2 entries for c components:
//   [0]       offset                        flag 1: keep the given offset
//   [1 + 3i]  time constant of component i  flag 1: keep the given value
//   [2 + 3i]  amplitude of component i at j = 0   flag 1: keep the given value
//   [3 + 3i]  0 on output
//   [1 + 3c]  slope of the drift per sample (0 without drift)
// Nothing past these 3c + 2 entries is read or written, so the 3c + 3 entry
// arrays some callers pass are fine.
//
// coefficients receives the Chebyshev coefficients of the fitted curve (offset
// included, drift not), at most 60 values; nothing past 60 is written.
//
// drift: non-zero adds a straight line. smoothingPasses: passes of a
// three-point smoothing over the higher coefficients (callers pass
// min(n, 10)).
//
// Returns 0; 2 when the rates came out as a complex pair (a damped
// oscillation, replaced by two real components); -1 for n <= 0 or fewer than
// one component; -2 for too few points, min(n, 60) - c - drift - 2 < c.
// On -1 and -2 nothing is written.
int ChebyshevExponentialFit(double *data, int n, int components, int drift, int smoothingPasses,
    int *flags, double *coefficients, double *parameters);

// Solves the n x n system a x = b (a row-major) by Gaussian elimination with
// partial pivoting; a and b are overwritten. Returns 0, or 1 when a pivot is
// 0, in which case x is all zeros.
int simq(double *a, double *b, double *x, int n);

// The roots of coefficients[0] z^degree + ... + coefficients[degree]
// (coefficients[0] not 0, degree at most 63) by complex Newton iteration and
// deflation. A complex root is returned with its conjugate right after it,
// the one with the positive imaginary part first. Returns 0, or 1 when some
// root did not converge (its last iterate is kept), or -1 for a bad degree.
int polrot(const double *coefficients, int degree, double *rootRe, double *rootIm);

// The time constant (in samples) and angular frequency of the root z: the
// sampled curve behaves as (1 + 2z)^j, so tau = -1 / ln|1 + 2z|.
void k_to_tau(double re, double im, double *tau, double *omega);

// The angle of the point (x, y) in 0 ... 2 pi; pi/2 or -pi/2 on the vertical
// axis, 0 at the origin.
double atan_2(double y, double x);

#endif
