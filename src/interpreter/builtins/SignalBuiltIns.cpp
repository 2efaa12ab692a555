// Filter and signal built-ins: median, high-pass, Gaussian, normalised
// kernel and box-car filters, convolution, covariance, a smoothed first
// derivative, resampling and decimation of the program's arrays.
//
// Inputs are copied before anything is written, so that one variable passed
// in two roles gives the same result as two separate ones.

#include "interpreter/Macro.h"

#include "interpreter/builtins/BuiltInSupport.h"
#include "interpreter/builtins/SignalCores.h"
#include "interpreter/builtins/SignalSupport.h"

#include <cmath>
#include <new>
#include <optional>
#include <vector>

using builtIns::ArrayArgument;
using builtIns::copyValues;
using builtIns::readArrayArgument;
using builtIns::reportNoMemory;
using builtIns::variableOf;

namespace {

// Stores values (of the array's own samples) back in the array's kind.
void storeSamples(Variable &v, const std::vector<double> &values)
{
    // Each loop stops at the shorter of the two lengths, and missing storage writes nothing. A
    // series has no stored samples, so its visitor is empty.
    builtIns::visitNumericArray(
        v,
        [&](auto *data, quint32 n) {
            for (quint32 i = 0; data && i < n && i < values.size(); ++i)
                variableElements::storeReal(data[i], values[i]);
        },
        [](SeriesArray &) {},
        [&](ScaledShortArray &scaled) {
            qint16 *data = scaled.data();
            for (quint32 i = 0; data && i < scaled.size() && i < values.size(); ++i)
                variableElements::storeReal(data[i], values[i]);
        });
}

// Makes the argument's variable a double array; null when it is gone or
// its storage cannot be had (reported).
Variable *asDoubleArray(Macro &m, const ArrayArgument &argument)
{
    // The change of kind is lasting: the program's variable remains a double array even if the
    // caller gives up afterwards.
    Variable *v = variableOf(m, argument);
    if (!v)
        return nullptr;
    if (!builtIns::becomeDoubleArray(*v)) {
        reportNoMemory(m);
        return nullptr;
    }
    return v;
}

// A window filter that keeps the kind, run over the array's samples in
// place (see signalCores::filterByBlocks); a series and an empty array are
// left as they are.
template<typename Core>
void filterSamples(Macro &m, Variable &v, qint64 before, qint64 after, Core &&core)
{
    if (v.type.code == VariableType::SeriesArray || v.size() == 0)
        return;
    // Samples are widened to double for the core and converted back by storeReal, so one core
    // serves each element type.
    const auto filter = [&](auto *data, qint64 n) {
        if (!data)
            return;
        signalCores::filterByBlocks(
            n, before, after, [data](qint64 i) { return double(data[i]); },
            [data](qint64 i, double value) { variableElements::storeReal(data[i], value); },
            core);
    };
    try {
        // A false return is turned into bad_alloc so that a failed visit and a failed allocation
        // are reported in one place.
        if (!builtIns::visitNumericArray(
                v, [&](auto *data, quint32 n) { filter(data, qint64(n)); }, [](SeriesArray &) {},
                [&](ScaledShortArray &scaled) { filter(scaled.data(), qint64(scaled.size())); }))
            throw std::bad_alloc();
    } catch (const std::bad_alloc &) {
        reportNoMemory(m);
    } catch (const std::length_error &) {
        reportNoMemory(m);
    }
}

// The same on a copy of the whole array, for cores that need all of it.
template<typename Core>
void filterCopy(Macro &m, Variable &v, Core &&core)
{
    if (v.type.code == VariableType::SeriesArray || v.size() == 0)
        return;
    try {
        std::vector<double> x;
        if (!copyValues(v, x, true))
            throw std::bad_alloc();
        // The core reads x and writes y, so it may look at samples on both sides of an output it
        // has already produced.
        std::vector<double> y(x.size());
        core(x.data(), qint64(x.size()), y.data());
        storeSamples(v, y);
    } catch (const std::bad_alloc &) {
        reportNoMemory(m);
    } catch (const std::length_error &) {
        reportNoMemory(m);
    }
}

} // namespace

void Macro::DoMedianFilter()
{
    ArrayArgument array;
    int width = 0;
    // Widths below 3 leave the array unchanged.
    if (!builtIns::readArguments(*this, array, width) || width < 3)
        return;
    // With 5 samples, width 11 still slides block by block while 12 takes the copy. The test
    // matches the one in medianFilter, which then uses its wide method. The cast to qint64 keeps
    // the doubling from overflowing.
    if (width > 2 * qint64(array.view.size()) + 1) {
        filterCopy(*this, array.view, [&](const double *x, qint64 n, double *y) {
            signalCores::medianFilter(x, n, width, y);
        });
        return;
    }
    // The optional lets the allocating constructor run inside the try while the object lives on
    // for the filtering below.
    std::optional<signalCores::SlidingMedian> median;
    try {
        median.emplace(width);
    } catch (const std::bad_alloc &) {
        reportNoMemory(*this);
        return;
    }
    // Captured by reference because the median carries its sorted window from one block to the
    // next.
    filterSamples(*this, array.view, median->before(), median->after(),
        [&](const double *window, qint64 count, double *out) { median->run(window, count, out); });
}

void Macro::DoHighPassFilter()
{
    ArrayArgument array;
    double a = 0.0;
    double b = 0.0;
    if (!builtIns::readArguments(*this, array, a, b) || array.view.size() == 0)
        return;
    // The recursion needs double precision storage, so an array of another kind becomes a double
    // array for good.
    Variable *v = asDoubleArray(*this, array);
    double *y = v ? v->doubleData() : nullptr;
    if (!y)
        return;
    // k is the share of the last output that is carried on. A product a * b of 0 gives k = 1, and
    // each output is then the sample minus the first sample.
    const double k = std::exp(-a * b * 2.0 * 3.1415926);
    const qint64 n = v->size();
    // Filtering overwrites y as it goes, so the unfiltered neighbour must be kept apart. With k =
    // 0.5 the input 0, 1, 1 gives 0, 0.5, 0.25.
    double previous = y[0];
    y[0] = 0.0;
    for (qint64 i = 1; i < n; ++i) {
        const double x = y[i];
        y[i] = k * (y[i - 1] + x - previous);
        previous = x;
    }
}

void Macro::DoGaussianFilter()
{
    ArrayArgument array;
    double a = 0.0;
    double b = 0.0;
    if (!builtIns::readArguments(*this, array, a, b))
        return;
    Variable &v = array.view;
    if (v.type.code == VariableType::SeriesArray || v.size() == 0)
        return;
    std::vector<double> kernel;
    try {
        // A product that is zero, negative or not finite yields no kernel and leaves the data
        // unchanged; one that needs too wide a kernel throws bad_alloc.
        if (!signalCores::gaussianKernel(a * b, kernel))
            return;
    } catch (const std::bad_alloc &) {
        reportNoMemory(*this);
        return;
    }
    const qint64 taps = qint64(kernel.size());
    // The kernel has an odd number of taps, so c is its centre and the window reaches equally far
    // to both sides.
    const qint64 c = taps / 2;
    // A kernel much wider than the data weighs the ends by running sums.
    if (taps > 2 * qint64(v.size())) {
        filterCopy(*this, v, [&](const double *x, qint64 n, double *y) {
            // The shift of -c puts the centre tap on the sample being replaced.
            signalCores::correlate(x, n, kernel.data(), taps, -c, y, n);
        });
        return;
    }
    // Asking for c samples on each side gives correlateInside a full window for each output, which
    // it needs because it does not handle the ends.
    filterSamples(*this, v, c, c, [&](const double *window, qint64 count, double *out) {
        signalCores::correlateInside(window, kernel.data(), taps, out, count);
    });
}

void Macro::DoGeneralFilter()
{
    ArrayArgument kernelArgument;
    ArrayArgument dataArgument;
    ArrayArgument resultArgument;
    if (!builtIns::readArguments(*this, kernelArgument, dataArgument, resultArgument))
        return;
    Variable *kernel = asDoubleArray(*this, kernelArgument);
    // Each conversion is tried only if the one before succeeded, and those already made are not
    // undone.
    Variable *data = kernel ? asDoubleArray(*this, dataArgument) : nullptr;
    Variable *result = data ? asDoubleArray(*this, resultArgument) : nullptr;
    if (!result)
        return;
    std::vector<double> x;
    std::vector<double> weights;
    std::vector<double> y;
    try {
        // Both inputs must be copied before the result is resized, because the result may be the
        // same variable as either of them.
        if (!copyValues(*data, x, false) || !copyValues(*kernel, weights, false))
            throw std::bad_alloc();
        y.resize(x.size());
    } catch (const std::bad_alloc &) {
        reportNoMemory(*this);
        return;
    }
    // The result takes the length of the data, whatever size it had.
    if (!builtIns::resizeKeeping(*result, qint64(x.size()))) {
        reportNoMemory(*this);
        return;
    }
    double sum = 0.0;
    for (const double w : weights)
        sum += w;
    // Scales the weights to a sum of 1, so that a constant signal keeps its level: 1, 2, 1 becomes
    // 0.25, 0.5, 0.25.
    for (double &w : weights)
        w /= sum;
    // The program's own kernel array receives the normalised weights too. Both bounds are tested
    // because the resize above may have changed its length when kernel and result are one
    // variable.
    if (double *k = kernel->doubleData()) {
        for (std::size_t i = 0; i < weights.size() && i < kernel->size(); ++i)
            k[i] = weights[i];
    }
    const qint64 m = qint64(weights.size());
    // Three taps give a shift of -1, centred on the output. Four give -2, so output i draws on
    // samples i - 2 to i + 1.
    signalCores::correlate(
        x.data(), qint64(x.size()), weights.data(), m, -(m / 2), y.data(), qint64(y.size()));
    if (double *r = result->doubleData()) {
        for (std::size_t i = 0; i < y.size() && i < result->size(); ++i)
            r[i] = y[i];
    }
}

void Macro::DoBoxCarFilter()
{
    Variable source;
    ArrayArgument destinationArgument;
    int width = 0;
    // Lets any kind of argument through here, so that source and destination are checked together
    // below with one message.
    destinationArgument.anyKind = true;
    if (!builtIns::readArguments(*this, source, destinationArgument, width)) {
        // The source is the value of an expression and is released by this method, so each way out
        // has to call deleteArray.
        source.deleteArray();
        return;
    }
    if (!source.isNumericArray() || !destinationArgument.view.isNumericArray()) {
        source.deleteArray();
        MacroError(message(Msg::NumericArrayExpressionExpected), false);
        return;
    }
    const qint64 n = source.size();
    // boxCarFilter begins by summing the first width samples, so a window longer than the data
    // must not reach it. The destination is left alone.
    if (width < 1 || width > n) {
        source.deleteArray();
        return;
    }
    // A double source is read where it is, unless the destination shares it.
    std::vector<double> copy;
    const double *x = source.doubleData();
    // Sources that have no double storage, and those sharing storage with the destination, are
    // copied, since boxCarFilter still reads old samples after writing outputs.
    if (!x || source.value.bits == destinationArgument.view.value.bits) {
        const bool copied = copyValues(source, copy, false);
        x = copy.data();
        if (!copied || qint64(copy.size()) != n) {
            source.deleteArray();
            reportNoMemory(*this);
            return;
        }
    }
    // Done only after x is settled, because converting or resizing may replace the destination's
    // storage.
    Variable *destination = asDoubleArray(*this, destinationArgument);
    if (destination && !builtIns::resizeKeeping(*destination, n)) {
        reportNoMemory(*this);
        // Cleared instead of returning, so that the failure also reaches the release of the source
        // at the end.
        destination = nullptr;
    }
    if (destination && destination->doubleData())
        signalCores::boxCarFilter(x, n, width, destination->doubleData());
    // Must come last, because x may point straight into the source's storage.
    source.deleteArray();
}

void Macro::DoConvolve()
{
    ArrayArgument kernelArgument;
    ArrayArgument signalArgument;
    ArrayArgument resultArgument;
    int offset = 0;
    if (!builtIns::readArguments(*this, kernelArgument, offset, signalArgument, resultArgument)
        || signalArgument.view.size() == 0)
        return;
    Variable *kernel = asDoubleArray(*this, kernelArgument);
    Variable *signal = kernel ? asDoubleArray(*this, signalArgument) : nullptr;
    Variable *result = signal ? asDoubleArray(*this, resultArgument) : nullptr;
    if (!result)
        return;
    std::vector<double> x;
    std::vector<double> reversed;
    std::vector<double> y;
    try {
        if (!copyValues(*signal, x, false) || !copyValues(*kernel, reversed, false))
            throw std::bad_alloc();
        // The result keeps its own length, which sets how many outputs are computed; the signal's
        // length does not change it.
        y.resize(result->size());
    } catch (const std::bad_alloc &) {
        reportNoMemory(*this);
        return;
    }
    // result[i] = sum of K[j] * s[i + o - j]: the reversed kernel slid along.
    std::reverse(reversed.begin(), reversed.end());
    const qint64 m = qint64(reversed.size());
    // Tap k of the reversed kernel is K[m - 1 - k], so starting m - 1 samples early pairs K[j]
    // with s[i + o - j]. With K = 1, 2, s = 3, 4, 5 and offset 0, result[1] is 2 * 3 + 1 * 4 = 10.
    // Positions outside the signal read its first or last sample.
    signalCores::correlate(x.data(), qint64(x.size()), reversed.data(), m, qint64(offset) - (m - 1),
        y.data(), qint64(y.size()));
    if (double *r = result->doubleData())
        std::copy(y.begin(), y.end(), r);
}

void Macro::DoCovarianceArray()
{
    ArrayArgument aArgument;
    ArrayArgument bArgument;
    StackLocation location;
    if (!builtIns::readArguments(*this, aArgument, bArgument, location))
        return;
    const Variable &a = aArgument.view;
    const Variable &b = bArgument.view;
    // The kinds must match exactly; a float array and a double array are refused.
    if (a.type != b.type) {
        MacroError(message(Msg::ArrayDataTypesDiffer), false);
        return;
    }
    double covariance = 0.0;
    if (a.type.code == VariableType::SeriesArray) {
        qWarning("DoCovarianceArray: Unknown array type");
    } else {
        std::vector<double> x;
        std::vector<double> y;
        if (!copyValues(a, x, true) || !copyValues(b, y, true)) {
            reportNoMemory(*this);
            return;
        }
        // Arrays of different lengths are compared over the shorter one.
        const std::size_t n = std::min(x.size(), y.size());
        double meanX = 0.0;
        double meanY = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            meanX += x[i];
            meanY += y[i];
        }
        meanX /= double(n);
        meanY /= double(n);
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            sum += (x[i] - meanX) * (y[i] - meanY);
        // Divides by n - 1, as for a sample covariance. For 1, 2, 3 and 2, 4, 6 the means are 2
        // and 4, the sum is 4 and the result 2.
        covariance = sum / (double(n) - 1.0);
    }
    SetStackValue(location, covariance);
}

void Macro::DoSmoothedFirstDerivative()
{
    ArrayArgument array;
    double width = 0.0;
    double dt = 0.0;
    if (!builtIns::readArguments(*this, array, width, dt))
        return;
    Variable &v = array.view;
    if (v.type.code != VariableType::FloatArray && v.type.code != VariableType::DoubleArray) {
        MacroError(message(Msg::FloatOrDoubleArrayVariableExpected), false);
        return;
    }
    // After rounding, a width below 2, or one not smaller than the array, leaves the data
    // unchanged.
    const qint64 m = builtIns::roundToInt64(width);
    const qint64 n = v.size();
    if (m <= 1 || m >= n)
        return;
    // Each output is the slope of a least-squares line through m samples. The abscissas are 0 to m
    // - 1 in each window, so these sums are computed once; for m = 3 they are Sx = 3, Sxx = 5 and
    // D = 6.
    double Sx = 0.0;
    double Sxx = 0.0;
    for (qint64 i = 0; i < m; ++i) {
        Sx += double(i);
        Sxx += double(i) * double(i);
    }
    const double D = double(m) * Sxx - Sx * Sx;
    builtIns::visitNumericArray(
        v,
        [&](auto *x, quint32) {
            if (!x)
                return;
            // Works in place because the window at j reads from x[j] upwards, while the elements
            // already overwritten lie below j.
            for (qint64 j = 0; j <= n - m; ++j) {
                double weighted = 0.0;
                double plain = 0.0;
                for (qint64 i = 0; i < m; ++i) {
                    const double value = double(x[j + i]);
                    weighted += double(i) * value;
                    plain += value;
                }
                // For samples 0, 2, 4 with dt = 1, weighted is 10 and plain is 6, so the slope is
                // (3 * 10 - 3 * 6) / 6 = 2.
                variableElements::storeReal(x[j], (double(m) * weighted - Sx * plain) / D / dt);
            }
            // The last m - 1 positions have no full window and repeat the last slope. With n = 10
            // and m = 3, elements 8 and 9 take x[7].
            for (qint64 j = n - m + 1; j < n; ++j)
                x[j] = x[n - m];
        },
        [](SeriesArray &) {}, [](ScaledShortArray &) {});
}

void Macro::DoResampleArray()
{
    ArrayArgument xArgument;
    ArrayArgument yArgument;
    ArrayArgument outArgument;
    double dx = 0.0;
    if (!builtIns::readArguments(*this, xArgument, yArgument, dx, outArgument)
        || xArgument.view.size() < 2 || yArgument.view.size() < 2)
        return;
    std::vector<double> X;
    std::vector<double> Y;
    // Copied before the output is touched, as the output may be the X or the Y array.
    if (!copyValues(xArgument.view, X, false) || !copyValues(yArgument.view, Y, false)) {
        reportNoMemory(*this);
        return;
    }
    Variable *out = asDoubleArray(*this, outArgument);
    double *o = out ? out->doubleData() : nullptr;
    if (!o)
        return;
    // Points without a partner in the other array are ignored.
    const qint64 last = qint64(std::min(X.size(), Y.size())) - 1;
    // k is the upper end of the current segment and is not reset between outputs, so one pass over
    // X serves the whole result. This relies on X ascending and on t rising.
    qint64 k = 1;
    const qint64 count = out->size();
    for (qint64 l = 0; l < count; ++l) {
        // The first output belongs to dx, not to 0.
        const double t = double(l + 1) * dx;
        // Before the first point the first Y is held; past the last point, the last Y.
        if (t <= X[std::size_t(k - 1)]) {
            o[l] = Y[std::size_t(k - 1)];
        } else if (t >= X[std::size_t(last)]) {
            o[l] = Y[std::size_t(last)];
        } else {
            // Stops with t between X[k - 1] and X[k]. For X = 0, 1, Y = 0, 10 and dx = 0.5, the
            // first output is 0 + 10 * 0.5 / 1 = 5.
            while (k < last && t > X[std::size_t(k)])
                ++k;
            const double x0 = X[std::size_t(k - 1)];
            const double y0 = Y[std::size_t(k - 1)];
            o[l] = y0 + (Y[std::size_t(k)] - y0) * (t - x0) / (X[std::size_t(k)] - x0);
        }
    }
}

void Macro::DoDecimateArray()
{
    ArrayArgument array;
    int start = 0;
    int step = 0;
    bool average = false;
    if (!builtIns::readArguments(*this, array, start, step, average))
        return;
    // A step below 1 counts as 1. Together with a start at the first element that leaves nothing
    // to do, and the method returns even when averaging is asked for.
    const qint64 by = qMax(step, 1);
    const qint64 first = builtIns::zeroBased(*this, start);
    if (first < 0 || (first == 0 && by == 1))
        return;
    Variable *v = variableOf(*this, array);
    if (!v)
        return;
    const qint64 n = v->size();
    // Rounds up so that a short last group still counts. With n = 10, first = 1 and by = 3 the
    // count is 3, for elements 1, 4 and 7; a start past the end gives 0.
    const qint64 count = first < n ? (n - first + by - 1) / by : 0;
    // A series is described by its first value and increment, so no samples are moved. Averaging
    // 0, 1, 2, 3 by 4 gives a first value of 1.5 and an increment of 4.
    if (SeriesArray *series = v->seriesArray()) {
        double value = series->first + double(first) * series->increment;
        if (average && first < n) {
            const qint64 end = std::min(first + by, n);
            double sum = 0.0;
            for (qint64 i = first; i < end; ++i)
                sum += series->at(quint32(i));
            value = sum / double(end - first);
        }
        series->first = value;
        series->increment *= double(by);
        series->count = quint32(count);
    } else {
        const auto decimate = [&](auto *x) {
            if (!x)
                return;
            qint64 out = 0;
            // In place is possible because out never exceeds b, so a group is read before anything
            // at or beyond its start is overwritten.
            for (qint64 b = first; b < n; b += by, ++out) {
                if (!average) {
                    x[out] = x[b];
                    continue;
                }
                // The last group may be short and is divided by its own length.
                const qint64 end = std::min(b + by, n);
                double sum = 0.0;
                for (qint64 i = b; i < end; ++i)
                    sum += double(x[i]);
                variableElements::storeReal(x[out], sum / double(end - b));
            }
        };
        builtIns::visitNumericArray(
            *v, [&](auto *x, quint32) { decimate(x); }, [](SeriesArray &) {},
            [&](ScaledShortArray &scaled) { decimate(scaled.data()); });
    }
    // The result is one-dimensional whatever shape the array had; the sizes of the other
    // dimensions are cleared once the resize has succeeded.
    v->dimensionCount = 1;
    if (!builtIns::resizeKeeping(*v, count) || (count > 0 && v->size() != quint32(count))) {
        reportNoMemory(*this);
        return;
    }
    for (int k = 1; k < 6; ++k)
        v->dimensionSizes[k] = 0;
}
