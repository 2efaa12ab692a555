/*
 * Fits a sum of exponentials, a constant and an optional straight-line drift to evenly spaced
 * samples, working on a short discrete Chebyshev expansion instead of the samples themselves. The
 * data are projected once, repeated integrals are formed from the coefficients, and a linear solve
 * yields a polynomial whose roots give the free rates. With the rates known, a second linear solve
 * gives the free amplitudes, and offset and slope come from what is left in the lowest
 * coefficients. Values flagged as fixed are taken out before each solve. Work arrays are
 * fixed-size locals, so the size checks at the start must precede everything else.
 */
#include "numerics/ChebyshevFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxCoefficients = 60;
constexpr int kRowLength = kMaxCoefficients + 4; // coefficient m is read as 0
constexpr int kMaxComponents = kMaxCoefficients / 2; // the point check allows no more
constexpr int kMaxDegree = 63;

// Discrete Chebyshev polynomials over the points 0 ... a, t_k(0) = 1:
// t_k(j) = (a - 2j) alpha_k t_{k-1}(j) - beta_k t_{k-2}(j).
struct ChebyshevBasis
{
    int m = 0; // coefficients used
    double a = 0.0; // n - 1
    double alpha[kMaxCoefficients] = {};
    double beta[kMaxCoefficients] = {};
    double norm[kMaxCoefficients] = {}; // sum over j of t_k(j)^2

    // Needs count <= n. The highest k used is then at most a, which keeps the divisors a - k + 1
    // and a - k at 1 or more.
    ChebyshevBasis(int n, int count)
        : m(count)
        , a(n - 1.0)
    {
        // Entries 0 and 1 stay 0 because valuesAt writes t_0 and t_1 directly.
        for (int k = 2; k < m; ++k) {
            const double divisor = (a - k + 1.0) * k;
            alpha[k] = (2.0 * k - 1.0) / divisor;
            beta[k] = (k - 1.0) * (a + k) / divisor;
        }
        norm[0] = n;
        // Each norm follows from the one before without summing over the points. For n = 3 this
        // gives 3, 2 and 6, matching t_1 = 1, 0, -1 and t_2 = 1, -2, 1.
        for (int k = 0; k + 1 < m; ++k)
            norm[k + 1] = norm[k] * (a + k + 2.0) * (2.0 * k + 1.0) / ((2.0 * k + 3.0) * (a - k));
    }

    void valuesAt(double j, double *t) const
    {
        // t must have room for m values. The division by a is reached only when m > 1, which means
        // at least two points and a >= 1.
        t[0] = 1.0;
        if (m > 1)
            t[1] = 1.0 - 2.0 * j / a;
        const double x = a - 2.0 * j;
        for (int k = 2; k < m; ++k)
            t[k] = x * alpha[k] * t[k - 1] - beta[k] * t[k - 2];
    }
};

// Chebyshev coefficients of the data (chebfo).
void chebfo(const double *data, int n, const ChebyshevBasis &basis, double *coefficients)
{
    // The polynomials are orthogonal over the points, so each coefficient is an independent sum of
    // products divided by its norm, and one pass over the data serves them all.
    double t[kMaxCoefficients];
    std::fill(coefficients, coefficients + basis.m, 0.0);
    for (int j = 0; j < n; ++j) {
        basis.valuesAt(j, t);
        const double x = data[j];
        for (int k = 0; k < basis.m; ++k)
            coefficients[k] += x * t[k];
    }
    for (int k = 0; k < basis.m; ++k)
        coefficients[k] /= basis.norm[k];
}

// The z of the sampled curve e^(-rate j) = (1 + 2z)^j, computed without
// cancellation; the rate is bounded so that z stays finite.
double rootForRate(double rate)
{
    // e^700 is about 1e304 and still fits a double; a little above 709 it would overflow.
    if (rate < -700.0)
        rate = -700.0;
    // A rate of ln 2 halves the curve at each point: z = -0.25 and 1 + 2z = 0.5. A rate of 0 gives
    // z = 0, a constant.
    return 0.5 * std::expm1(-rate);
}

// Chebyshev coefficients of the sampled exponentials (1 + 2z_i)^j, computed
// directly. A curve that grows (|1 + 2z| > 1) is scaled to 1 at the last point
// instead of the first so that it cannot overflow.
void exponentialCoefficients(const double *roots, int count, int n, const ChebyshevBasis &basis,
    const bool *scaledAtEnd, double (*coefficients)[kRowLength])
{
    // The running product is replaced by a fresh power every 32 points so that rounding errors do
    // not build up. Point 0 is such a point, which is also where value gets its first content.
    constexpr int kResync = 32;
    const double a = basis.a;
    double ratio[kMaxComponents];
    double value[kMaxComponents];
    for (int i = 0; i < count; ++i) {
        const double v = 1.0 + 2.0 * roots[i];
        // For a growing curve the ratio is inverted, so the value at j is ratio^(a - j) and a step
        // forward divides by the ratio. With v = 2 and a = 3 the values are 1/8, 1/4, 1/2 and 1.
        ratio[i] = scaledAtEnd[i] ? 1.0 / v : v;
        std::fill(coefficients[i], coefficients[i] + basis.m, 0.0);
    }

    double t[kMaxCoefficients];
    for (int j = 0; j < n; ++j) {
        basis.valuesAt(j, t);
        for (int i = 0; i < count; ++i) {
            // A scaled curve that underflowed to 0 far from the end would stay 0 under division;
            // the fresh power brings it back.
            if (j % kResync == 0)
                value[i] = std::pow(ratio[i], scaledAtEnd[i] ? a - j : static_cast<double>(j));
            else if (scaledAtEnd[i])
                value[i] /= ratio[i];
            else
                value[i] *= ratio[i];
            const double e = value[i];
            for (int k = 0; k < basis.m; ++k)
                coefficients[i][k] += e * t[k];
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < basis.m; ++k)
            coefficients[i][k] /= basis.norm[k];
    }
}

// Y_r[k] = sum over i of e_i row_{r+i}[k]: the combination of the integral
// rows from which the fixed rates (elementary symmetric sums e_i) are removed.
double residue(double (*rows)[kRowLength], const double *symmetric, int fixedCount, int r, int k)
{
    // The first term stands for e_0 = 1. Since r <= freeCount, r + i never passes the last
    // integral row.
    double sum = rows[r][k];
    for (int i = 1; i <= fixedCount; ++i)
        sum += symmetric[i] * rows[r + i][k];
    return sum;
}

// The free roots from the integral rows (regress): least squares for the
// polynomial whose roots they are, then its roots.
void regress(double (*rows)[kRowLength], int first, int m, const double *symmetric, int fixedCount,
    int freeCount, double *rootRe, double *rootIm)
{
    // Only columns first to m - 1 are filled; the others hold no value and must not be read.
    double y[kMaxComponents + 1][kRowLength];
    for (int r = 0; r <= freeCount; ++r) {
        for (int k = first; k < m; ++k)
            y[r][k] = residue(rows, symmetric, fixedCount, r, k);
    }

    double matrix[kMaxComponents * kMaxComponents];
    double rhs[kMaxComponents];
    double solution[kMaxComponents];
    // These are the normal equations for the s_r that make y_0 + sum of s_r y_r smallest over the
    // used columns; moving y_0 across gives the minus sign in rhs.
    for (int q = 1; q <= freeCount; ++q) {
        for (int r = 1; r <= freeCount; ++r) {
            double sum = 0.0;
            for (int k = first; k < m; ++k)
                sum += y[q][k] * y[r][k];
            matrix[(q - 1) * freeCount + (r - 1)] = sum;
        }
        double sum = 0.0;
        for (int k = first; k < m; ++k)
            sum += y[q][k] * y[0][k];
        rhs[q - 1] = -sum;
    }
    // simq works in place, so matrix and rhs are used up afterwards.
    simq(matrix, rhs, solution, freeCount);

    // Coefficients run from the highest power down with a leading 1, the order polrot expects.
    double polynomial[kMaxComponents + 1];
    polynomial[0] = 1.0;
    for (int r = 1; r <= freeCount; ++r)
        polynomial[r] = solution[r - 1];
    polrot(polynomial, freeCount, rootRe, rootIm);
}

// Horner evaluation of p and p' at z.
void evaluatePolynomial(const double *p, int degree, double zr, double zi, double *pr, double *pi,
    double *dr, double *di)
{
    // The derivative must be advanced before the value, since it needs the value of the previous
    // step. For z^2 - 1 at z = 2, v runs 1, 2, 3 and w runs 0, 1, 4.
    double vr = p[0], vi = 0.0, wr = 0.0, wi = 0.0;
    for (int i = 1; i <= degree; ++i) {
        const double nwr = wr * zr - wi * zi + vr;
        // wi still needs the old wr, which is why the new real part waits in a temporary.
        wi = wr * zi + wi * zr + vi;
        wr = nwr;
        const double nvr = vr * zr - vi * zi + p[i];
        vi = vr * zi + vi * zr;
        vr = nvr;
    }
    *pr = vr;
    *pi = vi;
    *dr = wr;
    *di = wi;
}

} // namespace

double atan_2(double y, double x)
{
    // On the vertical axis the answer is a quarter turn with the sign of y, or 0 at the origin.
    // Elsewhere negative angles are shifted by a full turn, so atan_2(-1, 1) is 7 pi / 4.
    if (x == 0.0) {
        if (y > 0.0)
            return std::numbers::pi / 2.0;
        if (y < 0.0)
            return -std::numbers::pi / 2.0;
        return 0.0;
    }
    double angle = std::atan2(y, x);
    if (angle < 0.0)
        angle += 2.0 * std::numbers::pi;
    return angle;
}

void k_to_tau(double re, double im, double *tau, double *omega)
{
    // q = z / (1 + z) = f + ib; then |1 + q| / |1 - q| = |1 + 2z|.
    const double d = (re + 1.0) * (re + 1.0) + im * im;
    // These defaults serve z = -1, where q has no finite value. They make the quotient below 1,
    // which agrees with |1 + 2z| = 1.
    double f = 1.0;
    double g = 1.0;
    double b = 0.0;
    if (d != 0.0) {
        f = ((re + 1.0) * re + im * im) / d;
        b = im / d;
        // q = -1 belongs to z = -0.5, a curve that drops to 0 after its first point. The logarithm
        // would be infinite there, so tau is set to 0 directly.
        if (f == -1.0) {
            g = 2.0;
            f = 0.0;
            if (b == 0.0) {
                *omega = -atan_2(b, 0.0) - atan_2(b, 2.0);
                *tau = 0.0;
                return;
            }
        } else if (f == 1.0) {
            g = 0.0;
            f = 2.0;
            if (b == 0.0) {
                *tau = 1e30;
                *omega = -atan_2(b, 2.0) - atan_2(b, 0.0);
                return;
            }
        } else {
            g = 1.0 - f;
            f = f + 1.0;
        }
    }
    // h is 2 ln|1 + 2z|, so tau = -2 / h is the time constant in sample steps. For z = -0.25, h =
    // ln(1/4) = -1.386 and tau = 1.443, which is 1 / ln 2.
    const double h = std::log((f * f + b * b) / (g * g + b * b));
    // A constant curve has h = 0, and a magnitude of 1e30 stands for its infinite time constant.
    if (std::fabs(h) > 1e-30)
        *tau = -2.0 / h;
    else
        *tau = h < 0.0 ? -1e30 : 1e30;
    *omega = -atan_2(b, f) - atan_2(b, g);
}

// Solves a x = b by elimination with row exchanges; a holds n * n values row by row. Both a and b
// are overwritten. The result is 0, or 1 with x all zero when a pivot column is exactly zero; a
// nearly singular matrix is still solved.
int simq(double *a, double *b, double *x, int n)
{
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i) {
            if (std::fabs(a[i * n + k]) > std::fabs(a[pivot * n + k]))
                pivot = i;
        }
        if (a[pivot * n + k] == 0.0) {
            std::fill(x, x + n, 0.0);
            return 1;
        }
        if (pivot != k) {
            for (int j = 0; j < n; ++j)
                std::swap(a[pivot * n + j], a[k * n + j]);
            std::swap(b[pivot], b[k]);
        }
        // The pivot is the largest entry in its column, so no factor exceeds 1 in magnitude, which
        // limits the growth of rounding errors.
        for (int i = k + 1; i < n; ++i) {
            const double factor = a[i * n + k] / a[k * n + k];
            for (int j = k; j < n; ++j)
                a[i * n + j] -= factor * a[k * n + j];
            b[i] -= factor * b[k];
        }
    }
    // Unknowns are found from the last row up, each using those already known. The pivots were
    // tested above, so none of these divisors is zero.
    for (int k = n - 1; k >= 0; --k) {
        double sum = b[k];
        for (int j = k + 1; j < n; ++j)
            sum -= a[k * n + j] * x[j];
        x[k] = sum / a[k * n + k];
    }
    return 0;
}

// Finds the roots by Newton steps, dividing each one out before seeking the next. Coefficients
// come highest power first and the leading one must not be 0. The result is -1 with nothing
// written for a degree out of range, 1 if some root did not converge, whose last estimate is
// stored all the same, and otherwise 0.
int polrot(const double *coefficients, int degree, double *rootRe, double *rootIm)
{
    // Every start lies off the real axis: with real coefficients, Newton steps from a real start
    // stay real and could never reach a complex root.
    static const double kStarts[][2] = { { 0.00500101, 0.01000101 }, { -0.25, 0.1 },
        { -0.45, 0.02 }, { 0.5, 0.5 }, { -1.0, 1.0 }, { 2.0, -1.5 }, { -3.0, 0.5 }, { 0.1, -3.0 } };
    constexpr int kIterations = 500;
    constexpr int kPolishSteps = 3;

    if (degree < 0 || degree > kMaxDegree)
        return -1;
    // Dividing out roots changes the coefficients, so the work is done on a copy.
    double p[kMaxDegree + 1];
    std::copy(coefficients, coefficients + degree + 1, p);

    int status = 0;
    int found = 0;
    int remaining = degree;
    while (remaining > 0) {
        if (remaining == 1) {
            rootRe[found] = -p[1] / p[0];
            rootIm[found] = 0.0;
            ++found;
            break;
        }

        double zr = 0.0, zi = 0.0;
        bool converged = false;
        for (const auto &start : kStarts) {
            double cr = start[0], ci = start[1];
            // -1 means not yet converged; from 0 up it counts the finishing steps.
            int polish = -1;
            for (int iteration = 0; iteration < kIterations; ++iteration) {
                double pr, pi, dr, di;
                evaluatePolynomial(p, remaining, cr, ci, &pr, &pi, &dr, &di);
                const double dd = dr * dr + di * di;
                // A zero derivative gives no step, so this start is given up and the next one
                // tried unless convergence was already reached.
                if (dd == 0.0)
                    break;
                const double stepR = (pr * dr + pi * di) / dd;
                const double stepI = (pi * dr - pr * di) / dd;
                const double nr = cr - stepR, ni = ci - stepI;
                if (!std::isfinite(nr) || !std::isfinite(ni))
                    break;
                cr = nr;
                ci = ni;
                // The last finite estimate is kept outside the loop, so a value exists even when a
                // later step fails.
                zr = cr;
                zi = ci;
                if (polish >= 0) {
                    // Once a step is below 1e-5, up to three more are taken. Newton's method about
                    // doubles the correct digits per step near a simple root, so these bring it
                    // close to full precision.
                    if (++polish >= kPolishSteps || (stepR == 0.0 && stepI == 0.0))
                        break;
                } else if (std::fabs(stepR) + std::fabs(stepI) < 1e-5) {
                    converged = true;
                    polish = 0;
                }
            }
            if (converged)
                break;
        }
        if (!converged)
            status = 1;

        // An imaginary part below 1e-4 of the real part counts as rounding: -0.2 + 0.00001i is
        // stored as the real root -0.2.
        if (std::fabs(zi) < 1e-4 * std::fabs(zr) || remaining < 2) {
            rootRe[found] = zr;
            rootIm[found] = 0.0;
            ++found;
            // Synthetic division by z - zr, in ascending order because each entry uses the one
            // already updated. For z^2 - 3z + 2 and root 1, p becomes 1, -2, which is z - 2.
            for (int i = 1; i < remaining; ++i)
                p[i] += zr * p[i - 1];
            remaining -= 1;
        } else {
            // Complex roots of a real polynomial come in conjugate pairs, so one search yields
            // both. They are stored side by side, and the fit relies on that when it takes them in
            // pairs.
            rootRe[found] = zr;
            rootIm[found] = std::fabs(zi);
            rootRe[found + 1] = zr;
            rootIm[found + 1] = -std::fabs(zi);
            found += 2;
            // Divide by z^2 + s z + t.
            const double s = -2.0 * zr;
            const double t = zr * zr + zi * zi;
            p[1] -= s * p[0];
            for (int i = 2; i <= remaining - 2; ++i)
                p[i] -= s * p[i - 1] + t * p[i - 2];
            remaining -= 2;
        }
    }
    return status;
}

int ChebyshevExponentialFit(double *data, int n, int components, int drift, int smoothingPasses,
    int *flags, double *coefficients, double *parameters)
{
    // flags and parameters share a layout: the offset at 0, then three entries per component, of
    // which the first is the time constant and the second the amplitude. The slope follows in
    // parameters[3c + 1], so that array needs 3c + 2 entries. Results are -1 or -2 for sizes that
    // cannot be fitted, 0 for a plain fit and 2 when complex roots were replaced.
    if (n <= 0 || components < 1)
        return -1;
    const int c = components;
    const int extra = drift != 0 ? 1 : 0;
    const int m = std::min(n, kMaxCoefficients);
    // The used columns must outnumber the unknown rates. With m = 60 and no drift, c = 29 just
    // passes (29 < 29 is false) and c = 30 fails, which keeps every array of kMaxComponents large
    // enough.
    if (m - c - extra - 2 < c)
        return -2;

    // Column 0 of the integral rows is never computed, and this gap moves up one column with each
    // integration, so row c is usable only from column c. A free offset sits in coefficient 0 and
    // reaches column c as well: with c = 2 and no drift, first is 3.
    const bool fixedOffset = flags[0] != 0;
    const int first = fixedOffset ? c + extra : c + extra + 1;
    const ChebyshevBasis basis(n, m);
    const double a = basis.a;

    // Row 0 the data, rows 1 ... c its successive integrals.
    double rows[kMaxComponents + 1][kRowLength] = {};
    chebfo(data, n, basis, rows[0]);
    if (fixedOffset)
        rows[0][0] -= parameters[0];
    // Kept before smoothing, because the amplitudes, offset and slope are fitted to the unsmoothed
    // coefficients.
    double dataCoefficients[kRowLength];
    std::copy(rows[0], rows[0] + kRowLength, dataCoefficients);
    for (int r = 0; r < c; ++r) {
        for (int i = 1; i < m; ++i) {
            rows[r + 1][i] = (a + i + 2.0) * rows[r][i + 1] / (2.0 * i + 3.0) - rows[r][i]
                - (a - i + 1.0) * rows[r][i - 1] / (2.0 * i - 1.0);
        }
    }

    // Each pass weights neighbours 1/4, 1/2, 1/4, so 0, 4, 0 gives 2 in the middle; the two end
    // columns stay as they are. All rows get the same treatment, which preserves the linear
    // relation between them that regress looks for.
    for (int pass = 0; pass < smoothingPasses; ++pass) {
        for (int r = 0; r <= c; ++r) {
            double previous = rows[r][first];
            for (int i = first + 1; i <= m - 2; ++i) {
                const double current = rows[r][i];
                rows[r][i] = ((previous + rows[r][i + 1]) * 0.5 + current) * 0.5;
                // The value before smoothing is carried along, since the left neighbour in the row
                // has already been overwritten.
                previous = current;
            }
        }
    }

    // Fixed rates give the values (1 - v) / 2 = -z and their elementary
    // symmetric sums.
    bool fixedTau[kMaxComponents];
    double root[kMaxComponents];
    double symmetric[kMaxComponents + 1] = { 1.0 };
    int fixedCount = 0;
    for (int i = 0; i < c; ++i) {
        fixedTau[i] = flags[1 + 3 * i] != 0;
        if (!fixedTau[i])
            continue;
        // A fixed time constant is in sample steps and must not be 0.
        root[i] = rootForRate(1.0 / parameters[1 + 3 * i]);
        ++fixedCount;
        // Runs downwards so that each root enters a product only once. For -z values 0.1 and 0.2
        // the sums become 1, 0.3 and 0.02.
        for (int t = fixedCount; t >= 1; --t)
            symmetric[t] += -root[i] * symmetric[t - 1];
    }
    const int freeCount = c - fixedCount;

    int code = 0;
    if (freeCount > 0) {
        double re[kMaxComponents];
        double im[kMaxComponents];
        regress(rows, first, m, symmetric, fixedCount, freeCount, re, im);

        double freeRoots[kMaxComponents];
        for (int i = 0; i < freeCount; ++i) {
            if (std::fabs(re[i]) < 1e-10)
                re[i] = 0.0;
        }
        for (int i = 0; i < freeCount; ++i) {
            if (im[i] == 0.0 || i + 1 >= freeCount) {
                freeRoots[i] = re[i];
                continue;
            }
            // A damped oscillation: two real decays from its rate and frequency.
            double tau = 0.0;
            double omega = 0.0;
            k_to_tau(re[i], std::fabs(im[i]), &tau, &omega);
            // The pair supplies two entries, so the loop skips the conjugate, and code 2 tells the
            // caller that this replacement took place.
            freeRoots[i] = rootForRate(1.0 / tau);
            freeRoots[i + 1] = rootForRate(1.0 / tau - 1.0 / omega);
            code = 2;
            ++i;
        }
        // A small |z| means slow decay, so the free places are filled from the slowest component
        // to the fastest. Fixed components keep their own places.
        std::stable_sort(freeRoots, freeRoots + freeCount,
            [](double x, double y) { return std::fabs(x) < std::fabs(y); });
        for (int i = 0, next = 0; i < c; ++i) {
            if (!fixedTau[i])
                root[i] = freeRoots[next++];
        }
    }

    // Amplitudes by least squares over the data's own coefficients.
    bool scaledAtEnd[kMaxComponents];
    for (int i = 0; i < c; ++i)
        scaledAtEnd[i] = std::fabs(1.0 + 2.0 * root[i]) > 1.0;
    double curve[kMaxComponents][kRowLength];
    exponentialCoefficients(root, c, n, basis, scaledAtEnd, curve);

    // Coefficients that contain unknown offset or drift are left out of the amplitude fit. With a
    // free offset, low is 1 without drift and 2 with it; with a fixed offset and no drift it is 0.
    const int low = extra - (fixedOffset ? 1 : 0) + 1;
    double amplitude[kMaxComponents]; // in each curve's own scaling
    bool fixedAmplitude[kMaxComponents];
    double residual[kRowLength];
    std::copy(dataCoefficients, dataCoefficients + kRowLength, residual);
    int freeAmplitudes[kMaxComponents];
    int freeAmplitudeCount = 0;
    for (int i = 0; i < c; ++i) {
        fixedAmplitude[i] = flags[2 + 3 * i] != 0;
        if (!fixedAmplitude[i]) {
            freeAmplitudes[freeAmplitudeCount++] = i;
            continue;
        }
        const double given = parameters[2 + 3 * i];
        // Amplitudes are given at point 0, while a growing curve is scaled to 1 at the last point.
        // With v = 2 and a = 3, a given amplitude of 1 becomes 8.
        amplitude[i] = scaledAtEnd[i] ? given * std::pow(1.0 + 2.0 * root[i], a) : given;
        for (int k = low; k < m; ++k)
            residual[k] -= amplitude[i] * curve[i][k];
    }
    if (freeAmplitudeCount > 0) {
        const int count = freeAmplitudeCount;
        double matrix[kMaxComponents * kMaxComponents];
        double rhs[kMaxComponents];
        double solution[kMaxComponents];
        for (int p = 0; p < count; ++p) {
            const double *ep = curve[freeAmplitudes[p]];
            for (int q = 0; q < count; ++q) {
                const double *eq = curve[freeAmplitudes[q]];
                double sum = 0.0;
                for (int k = low; k < m; ++k)
                    sum += ep[k] * eq[k];
                matrix[p * count + q] = sum;
            }
            double sum = 0.0;
            for (int k = low; k < m; ++k)
                sum += ep[k] * residual[k];
            rhs[p] = sum;
        }
        simq(matrix, rhs, solution, count);
        for (int p = 0; p < count; ++p)
            amplitude[freeAmplitudes[p]] = solution[p];
    }

    // Summed from coefficient 0, including those below low, because the offset and slope are what
    // the curves leave over there.
    double fitted[kMaxCoefficients] = {};
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i < c; ++i)
            fitted[k] += amplitude[i] * curve[i][k];
    }
    double offset = fixedOffset ? parameters[0] : dataCoefficients[0] - fitted[0];
    double slope = 0.0;
    if (extra) {
        const double d = dataCoefficients[1] - fitted[1];
        if (!fixedOffset)
            offset += d;
        // Since t_1 = 1 - 2j / a, a remainder d in coefficient 1 is the line d - 2dj / a. With a =
        // 10 and d = -5 the slope is 1 and a free offset changes by -5.
        slope = -2.0 * d / a;
    }

    // All 60 entries are written whatever n is, so the caller's array must hold that many.
    for (int k = 0; k < kMaxCoefficients; ++k)
        coefficients[k] = k < m ? fitted[k] : 0.0;
    coefficients[0] += offset;

    parameters[0] = offset;
    for (int i = 0; i < c; ++i) {
        // Fixed values stay as the caller gave them; free ones are turned back from roots into
        // time constants and from end scaling into amplitudes at point 0.
        if (!fixedTau[i]) {
            double omega = 0.0;
            k_to_tau(root[i], 0.0, &parameters[1 + 3 * i], &omega);
        }
        if (!fixedAmplitude[i]) {
            parameters[2 + 3 * i]
                = scaledAtEnd[i] ? amplitude[i] * std::pow(1.0 + 2.0 * root[i], -a) : amplitude[i];
        }
        parameters[3 + 3 * i] = 0.0;
    }
    parameters[1 + 3 * c] = slope;
    return code;
}
