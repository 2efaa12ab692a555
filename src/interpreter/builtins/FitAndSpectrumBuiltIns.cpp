// Special functions, fits and spectra for programs: incomplete beta and
// gamma, gamma densities and binomial distributions written into arrays,
// line and exponential fits, and the complex and power-spectrum transforms.

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/ArrayStatistics.h"
#include "interpreter/builtins/InPlaceArrays.h"
#include "numerics/ChebyshevFit.h"
#include "numerics/FFT_Engine.h"
#include "numerics/SpecialFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using valueKinds::makeDouble;

namespace {

// A location without a record reads as 0. In the multi-component fit that matters, because a
// second or third amplitude of 0 reduces the number of components.
double valueAt(Macro &m, const StackLocation &location)
{
    StackRecord *record = nullptr;
    m.GetStackRecord(location, &record);
    return record ? valueKinds::scalarAsDouble(record->variable) : 0.0;
}

// The inputs and outputs of the exponential fits, slowest component first.
struct ExponentialFit
{
    // On the way in, only whether the second and third entries are 0 matters; on the way out,
    // these are the fitted amplitudes.
    double amplitude[3] = { 0.0, 0.0, 0.0 };
    // In the units of dt after a fit, not in samples.
    double tau[3] = { 0.0, 0.0, 0.0 };
    double offset = 0.0;
};

// Fits one to three exponentials and an offset (held at 0 when the incoming
// offset is 0); amplitudes 2 and 3 coming in choose how many. Fewer than two
// points leave every field as it came; components beyond the count too.
void calcFitExponential(double dt, std::vector<double> data, ExponentialFit &fit)
{
    // The fit counts points in an int, so longer data is cut to the largest int.
    const int n = int(std::min<std::size_t>(data.size(), std::numeric_limits<int>::max()));
    if (n < 2)
        return;
    // The second amplitude decides first: 1, 0, 5 fits a single component even though the third is
    // not 0.
    const int m = fit.amplitude[1] == 0.0 ? 1 : (fit.amplitude[2] == 0.0 ? 2 : 3);
    // Slot 0 holds the offset, and component k has its time constant at 1 + 3k and its amplitude
    // at 2 + 3k, so the second component uses slots 4 and 5. All slots start at 0; the caller's
    // amplitudes and time constants are not passed in as guesses.
    std::vector<double> parameters(std::size_t(3 * m + 3), 0.0);
    std::vector<int> flags(std::size_t(3 * m + 3), 0);
    flags[0] = fit.offset == 0.0 ? 1 : 0;
    std::vector<double> work(100, 0.0);
    ChebyshevExponentialFit(
        data.data(), n, m, 0, std::min(n, 10), flags.data(), work.data(), parameters.data());
    fit.offset = parameters[0];
    for (int k = 0; k < m; ++k) {
        fit.amplitude[k] = parameters[std::size_t(2 + 3 * k)];
        // The fit knows only sample numbers, so dt converts its time constant: 25 samples at a dt
        // of 0.1 give 2.5.
        fit.tau[k] = dt * parameters[std::size_t(1 + 3 * k)];
    }
}

// "( dt, data, variables )": the fits of one to three components. The
// variables are, in order, amplitude and tau per component, then the offset
// when it is fitted. multi takes the model from the variables' values.
void fitExponentials(Macro &m, int components, bool fittedOffset, bool multi)
{
    double dt = 0.0;
    Variable data = makeDouble(0.0);
    StackLocation amplitude[3];
    StackLocation tau[3];
    StackLocation offset;
    m.GetLeftParen();
    m.GetNumber(dt);
    m.GetComma();
    m.GetNumericArray(data);
    // The variables' locations are collected while parsing and written only after the fit, so a
    // syntax error leaves them all unchanged.
    for (int k = 0; k < components; ++k) {
        m.GetComma();
        m.GetNumericVariable(amplitude[k]);
        m.GetComma();
        m.GetNumericVariable(tau[k]);
    }
    if (fittedOffset) {
        m.GetComma();
        m.GetNumericVariable(offset);
    }
    m.GetRightParen();
    if (m.currentCode == Token::Aborted)
        return;

    ExponentialFit fit;
    for (int k = 0; k < components; ++k) {
        // A fixed model puts 1 in every requested amplitude, which makes calcFitExponential count
        // them all. With multi, incoming values 5, 2, 0 select two components, and the third
        // amplitude and tau go back to their variables as they came.
        fit.amplitude[k] = multi ? valueAt(m, amplitude[k]) : 1.0;
        fit.tau[k] = valueAt(m, tau[k]);
    }
    if (!multi && components == 2)
        fit.amplitude[1] = 1.0;
    // Three cases: no offset variable holds the offset at 0, multi lets a variable holding 0 ask
    // for the same, and the other fits pass 1 merely to have the offset fitted.
    fit.offset = !fittedOffset ? 0.0 : multi ? valueAt(m, offset) : 1.0;
    calcFitExponential(dt, builtIns::elementValues(data), fit);
    for (int k = 0; k < components; ++k) {
        m.SetStackValue(amplitude[k], fit.amplitude[k]);
        m.SetStackValue(tau[k], fit.tau[k]);
    }
    if (fittedOffset)
        m.SetStackValue(offset, fit.offset);
}

} // namespace

void Macro::DoIncompleteBeta()
{
    double a = 0.0;
    double b = 0.0;
    double x = 0.0;
    StackLocation result;
    GetLeftParen();
    GetNumber(a);
    GetComma();
    GetNumber(b);
    GetComma();
    GetNumber(x);
    GetComma();
    GetNumericVariable(result);
    GetRightParen();
    // The result variable changes only when the whole argument list was read without an abort.
    if (currentCode != Token::Aborted)
        SetStackValue(result, betai(a, b, x));
}

void Macro::DoIncompleteGamma()
{
    double a = 0.0;
    double x = 0.0;
    StackLocation result;
    GetLeftParen();
    GetNumber(a);
    GetComma();
    GetNumber(x);
    GetComma();
    GetNumericVariable(result);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // The series converges quickly below a + 1 and the continued fraction above it. The fraction
    // gives the upper part, hence the subtraction, and the value stored is the upper part in both
    // cases: a = 1 and x = 1 use the series, get about 0.632 and store about 0.368.
    const double lower = x < a + 1.0 ? gammaSeries(a, x) : 1.0 - gammaContinuedFraction(a, x);
    SetStackValue(result, 1.0 - lower);
}

void Macro::DoGamma()
{
    double mean = 0.0;
    double cv = 0.0;
    double x0 = 0.0;
    double dx = 0.0;
    GetLeftParen();
    GetNumber(mean);
    GetComma();
    GetNumber(cv);
    GetComma();
    GetNumber(x0);
    GetComma();
    GetNumber(dx);
    GetComma();
    Variable *array = builtIns::readInPlaceArray(*this);
    GetRightParen();
    if (currentCode == Token::Aborted || !array || !builtIns::asDoubles(*this, *array))
        return;
    double *y = array->doubleData();
    // Without a data pointer n is 0, so the fills and loops below do nothing.
    const qint64 n = y ? qint64(array->size()) : 0;
    // Handled apart because the shape divides by cv squared and the rate by the mean.
    if (cv == 0.0 || mean == 0.0) {
        // A spike of unit area, split between the two bins around the mean.
        std::fill(y, y + n, 0.0);
        // The fractional bin position sets the split: mean 2.3, x0 0 and dx 1 put 0.7 in bin 2 and
        // 0.3 in bin 3. Bin k + 1 must exist too, so a mean outside the array leaves only zeros.
        const double e = (mean - x0) / dx;
        const double k = std::floor(e);
        if (k >= 0.0 && k < double(n - 1)) {
            const qint64 i = qint64(k);
            y[i] += (1.0 - (e - k)) / dx;
            y[i + 1] += (e - k) / dx;
        }
        return;
    }
    // A gamma density has mean shape / rate and a coefficient of variation of 1 / sqrt(shape):
    // mean 10 and cv 0.5 give shape 4 and rate 0.4.
    const double shape = 1.0 / (cv * cv);
    const double rate = shape / mean;
    // The logarithm of the normalising factor. Summing logarithms and taking one exponential per
    // point avoids overflow in the power and the gamma function when the shape is large.
    const double constant = shape * std::log(rate) - gammln(shape);
    double start = x0 > 0.0 ? 0.0 : std::floor(1.5 - x0 / dx + 0.5);
    if (!(start >= 0.0))
        start = 0.0; // a negative first index, or NaN, starts at the array's start
    // The comparison is made in double before the conversion, so a huge or infinite start becomes
    // n and the whole array is zeroed.
    const qint64 first = start >= double(n) ? n : qint64(start);
    std::fill(y, y + first, 0.0);
    for (qint64 i = first; i < n; ++i) {
        const double x = x0 + double(i) * dx;
        // The logarithm needs a positive x; other points get a density of 0.
        y[i] = x > 0.0 ? std::exp(constant - rate * x + (shape - 1.0) * std::log(x)) : 0.0;
    }
}

void Macro::DoBinomial()
{
    double p = 0.0;
    double dx = 0.0;
    GetLeftParen();
    GetNumber(p);
    GetComma();
    GetNumber(dx);
    GetComma();
    Variable *xArray = builtIns::readInPlaceArray(*this);
    GetComma();
    Variable *yArray = builtIns::readInPlaceArray(*this);
    GetRightParen();
    if (currentCode == Token::Aborted || !xArray || !yArray || xArray->size() != yArray->size()
        || xArray->size() == 0)
        return;
    if (!builtIns::asDoubles(*this, *xArray) || !builtIns::asDoubles(*this, *yArray))
        return;
    double *x = xArray->doubleData();
    double *y = yArray->doubleData();
    if (!x || !y)
        return;
    // The arrays hold one element per possible number of successes, 0 to N, so 11 elements mean 10
    // trials.
    const qint64 n = qint64(xArray->size());
    const qint64 trials = n - 1;
    const double q = 1.0 - p;
    for (qint64 i = 0; i < n; ++i)
        x[i] = double(i) * dx;
    // Takes p of 1 or more out of the recurrence, which divides by q; with p = 1 all the
    // probability falls on the last element.
    if (q <= 0.0) {
        std::fill(y, y + n, 0.0);
        y[trials] = std::pow(p, double(trials));
        return;
    }
    const double first = std::pow(q, double(trials));
    // The test is against the smallest normal double. With p = 0.5 and 2000 trials the first term
    // would be 2^-2000, and a recurrence starting from 0 would stay at 0. Getting here implies q <
    // 1, so log(p) has a positive argument.
    if (first < std::numeric_limits<double>::min()) {
        // q^N underflows: each term from logarithms instead.
        const double lnN = gammln(double(trials) + 1.0);
        const double lnP = std::log(p);
        const double lnQ = std::log(q);
        for (qint64 i = 0; i < n; ++i) {
            const double k = double(i);
            y[i] = std::exp(lnN - gammln(k + 1.0) - gammln(double(trials) - k + 1.0) + k * lnP
                + (double(trials) - k) * lnQ);
        }
        return;
    }
    double coefficient = 1.0;
    double powerOfP = 1.0;
    double powerOfQ = first;
    y[0] = first;
    // Builds each term from the previous one through C(N, i) = C(N, i - 1) * (N + 1 - i) / i,
    // where N + 1 is n. Five elements give the coefficients 1, 4, 6, 4, 1.
    for (qint64 i = 1; i < n; ++i) {
        coefficient = coefficient * double(n - i) / double(i);
        powerOfP *= p;
        powerOfQ /= q;
        y[i] = coefficient * powerOfP * powerOfQ;
    }
}

void Macro::DoFitLine()
{
    Variable x = makeDouble(0.0);
    Variable y = makeDouble(0.0);
    StackLocation slope;
    StackLocation intercept;
    StackLocation r;
    GetLeftParen();
    GetNumericArray(x);
    GetComma();
    GetNumericArray(y);
    GetComma();
    GetNumericVariable(slope);
    GetComma();
    GetNumericVariable(intercept);
    GetComma();
    GetNumericVariable(r);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // The check comes before any result is written, so the three variables keep their values after
    // this error.
    if (x.size() != y.size() || x.type.code != y.type.code) {
        MacroError(message(Msg::ArraysMustBeSameSizeAndType), true);
        return;
    }
    // With fewer than two points no fit runs, and the three variables receive this structure's
    // initial values.
    builtIns::LineFit fit;
    if (x.size() >= 2) {
        // Double arrays are read where they lie, other kinds through a copy.
        std::vector<double> xCopy;
        std::vector<double> yCopy;
        const double *xs = x.doubleData();
        const double *ys = y.doubleData();
        qint64 n = x.size();
        // If either pointer is missing both arrays are copied, so xs and ys come from the same
        // kind of source. The copies live in the enclosing block, which must outlast the fitLine
        // call.
        if (!xs || !ys) {
            xCopy = builtIns::elementValues(x);
            yCopy = builtIns::elementValues(y);
            xs = xCopy.data();
            ys = yCopy.data();
            n = qint64(std::min(xCopy.size(), yCopy.size()));
        }
        fit = builtIns::fitLine(xs, ys, n);
    }
    SetStackValue(slope, fit.slope);
    SetStackValue(intercept, fit.intercept);
    SetStackValue(r, fit.r);
}

// The only exponential fit without an offset variable, so its curve is held to decay to 0.
void Macro::DoFitExponential() { fitExponentials(*this, 1, false, false); }

void Macro::DoFitExponentialPlus() { fitExponentials(*this, 1, true, false); }

void Macro::DoFitDoubleExp() { fitExponentials(*this, 2, true, false); }

void Macro::DoFitMultiExponential() { fitExponentials(*this, 3, true, true); }

void Macro::DoComplexFFT()
{
    GetLeftParen();
    Variable *re = builtIns::readInPlaceArray(*this);
    GetComma();
    Variable *im = builtIns::readInPlaceArray(*this);
    GetRightParen();
    if (currentCode == Token::Aborted || !re || !im)
        return;
    if (re->size() != im->size() || re->type.code != im->type.code) {
        MacroError(message(Msg::ArraysMustBeSameSizeAndType), true);
        return;
    }
    // The upper bound protects the conversion to int that the transform needs.
    if (re->size() < 2 || re->size() > quint32(std::numeric_limits<int>::max())) {
        MacroError(message(Msg::ArrayWithTwoPointsExpected), true);
        return;
    }
    // Conversion waits until both arrays have passed the checks, so a rejected call does not
    // change their type. The transform then overwrites both parts in place.
    if (!builtIns::asDoubles(*this, *re) || !builtIns::asDoubles(*this, *im))
        return;
    FFT_Engine engine;
    engine.FFT(int(re->size()), re->doubleData(), im->doubleData());
}

void Macro::DoPowerSpectrum()
{
    GetLeftParen();
    Variable *array = builtIns::readInPlaceArray(*this);
    GetRightParen();
    if (currentCode == Token::Aborted || !array)
        return;
    if (array->size() < 2 || array->size() > quint32(std::numeric_limits<int>::max())) {
        MacroError(message(Msg::ArrayWithTwoPointsExpected), true);
        return;
    }
    if (!builtIns::asDoubles(*this, *array))
        return;
    int n = int(array->size());
    FFT_Engine engine;
    // Any nonzero result is reported as a lack of memory, and the array then keeps its length.
    if (engine.PowerSpectrum(n, array->doubleData(), true) != 0) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    builtIns::resizeKeeping(*array, n);
}
