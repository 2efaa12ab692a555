#include "interpreter/builtins/ArrayStatistics.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace builtIns {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The second pass over first .. last: the squared deviations about the mean, corrected by
// their own sum for what rounding left in the mean.
template<typename Get>
double deviationsAbout(double mean, Get get, qint64 first, qint64 last)
{
    double d1 = 0.0;
    double d2 = 0.0;
    for (qint64 i = first; i <= last; ++i) {
        const double d = get(i) - mean;
        d1 += d;
        d2 += d * d;
    }
    return d2 - d1 * d1 / double(last - first + 1);
}

// Two passes over first .. last: the sums, then the deviations about the mean.
template<typename Get>
RangeStatistics accumulate(Get get, qint64 first, qint64 last)
{
    RangeStatistics s;
    s.count = last - first + 1;
    if (s.count < 1)
        return s;
    double sum = 0.0;
    double squares = 0.0;
    for (qint64 i = first; i <= last; ++i) {
        const double x = get(i);
        sum += x;
        squares += x * x;
    }
    s.sum = sum;
    s.sumOfSquares = squares;
    s.deviations = deviationsAbout(sum / double(s.count), get, first, last);
    return s;
}

// The same for 8- and 16-bit samples, whose sums and sums of squares are exact in 64-bit
// integers (|x| <= 2^15 and at most 2^32 of them): the first pass needs no rounding and no
// conversion, and gives what the double sums give wherever those are exact.
template<typename T>
RangeStatistics accumulateSmallIntegers(const T *data, qint64 first, qint64 last)
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    RangeStatistics s;
    s.count = last - first + 1;
    if (s.count < 1)
        return s;
    qint64 sum = 0;
    quint64 squares = 0;
    for (qint64 i = first; i <= last; ++i) {
        const qint32 x = data[i];
        sum += x;
        squares += quint32(x * x);
    }
    s.sum = double(sum);
    s.sumOfSquares = double(squares);
    const auto get = [data](qint64 i) { return double(data[i]); };
    s.deviations = deviationsAbout(s.sum / double(s.count), get, first, last);
    return s;
}

template<typename Get>
double extreme(Get get, qint64 first, qint64 last, bool largest)
{
    double best = get(first);
    for (qint64 i = first + 1; i <= last; ++i) {
        const double x = get(i);
        if (largest ? x > best : x < best)
            best = x;
    }
    return best;
}

double rangeExtreme(Variable &array, qint64 first, qint64 last, bool largest)
{
    // A reversed range gives the element at first.
    double result = kNaN;
    visitNumericArray(
        array,
        [&](auto *data, quint32) {
            if (data)
                result = extreme([data](qint64 i) { return double(data[i]); }, first, last, largest);
        },
        [&](SeriesArray &series) {
            // The extreme lies at an end of the range.
            const bool atLast = (series.increment >= 0.0) == largest;
            result = series.at(quint32(atLast ? last : first));
        },
        [&](ScaledShortArray &scaled) {
            const qint16 *data = scaled.data();
            if (!data)
                return;
            // A negative scale turns the largest sample into the smallest value.
            const bool largestSample = (scaled.scale >= 0.0) == largest;
            const double sample
                = extreme([data](qint64 i) { return double(data[i]); }, first, last, largestSample);
            result = sample * scaled.scale + scaled.offset;
        });
    return result;
}

struct CentredSums
{
    double xx = 0.0;
    double yy = 0.0;
    double xy = 0.0;
    double meanX = 0.0;
    double meanY = 0.0;
};

// Sums of products of deviations about the means, each corrected by the
// sums of the deviations for what rounding left in the means.
CentredSums centredSums(const double *x, const double *y, qint64 n)
{
    double sx = 0.0;
    double sy = 0.0;
    for (qint64 i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double count = double(n);
    const double mx = sx / count;
    const double my = sy / count;
    double dx1 = 0.0;
    double dy1 = 0.0;
    CentredSums s;
    for (qint64 i = 0; i < n; ++i) {
        const double dx = x[i] - mx;
        const double dy = y[i] - my;
        dx1 += dx;
        dy1 += dy;
        s.xx += dx * dx;
        s.yy += dy * dy;
        s.xy += dx * dy;
    }
    s.xx -= dx1 * dx1 / count;
    s.yy -= dy1 * dy1 / count;
    s.xy -= dx1 * dy1 / count;
    s.meanX = mx + dx1 / count;
    s.meanY = my + dy1 / count;
    return s;
}

} // namespace

double RangeStatistics::standardDeviation() const
{
    return count > 0 ? std::sqrt(deviations / double(count - 1)) : 0.0;
}

double RangeStatistics::standardError() const
{
    return count > 0 ? std::sqrt(deviations / (double(count) * double(count - 1))) : 0.0;
}

RangeStatistics rangeStatistics(Variable &array, qint64 first, qint64 last)
{
    RangeStatistics result;
    visitNumericArray(
        array,
        [&](auto *data, quint32) {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(data)>>;
            if (!data)
                return;
            if constexpr (std::is_integral_v<T> && sizeof(T) <= 2)
                result = accumulateSmallIntegers(data, first, last);
            else
                result = accumulate([data](qint64 i) { return double(data[i]); }, first, last);
        },
        [&](SeriesArray &series) {
            result = accumulate([&series](qint64 i) { return series.at(quint32(i)); }, first, last);
        },
        [&](ScaledShortArray &scaled) {
            const qint16 *data = scaled.data();
            if (!data)
                return;
            const double scale = scaled.scale;
            const double offset = scaled.offset;
            result = accumulate(
                [=](qint64 i) { return double(data[i]) * scale + offset; }, first, last);
            // The sum adds the samples and converts once.
            double samples = 0.0;
            for (qint64 i = first; i <= last; ++i)
                samples += double(data[i]);
            if (result.count > 0)
                result.sum = samples * scale + double(result.count) * offset;
        });
    return result;
}

double rangeMinimum(Variable &array, qint64 first, qint64 last)
{
    return rangeExtreme(array, first, last, false);
}

double rangeMaximum(Variable &array, qint64 first, qint64 last)
{
    return rangeExtreme(array, first, last, true);
}

std::vector<double> elementValues(Variable &array)
{
    std::vector<double> values;
    visitNumericArray(
        array,
        [&](auto *data, quint32 n) {
            if (data)
                values.assign(data, data + n);
        },
        [&](SeriesArray &series) {
            values.resize(series.count);
            for (quint32 i = 0; i < series.count; ++i)
                values[i] = series.at(i);
        },
        [&](ScaledShortArray &scaled) {
            const qint16 *data = scaled.data();
            const quint32 n = data ? scaled.size() : 0;
            values.resize(n);
            for (quint32 i = 0; i < n; ++i)
                values[i] = double(data[i]) * scaled.scale + scaled.offset;
        });
    return values;
}

LineFit fitLine(const double *x, const double *y, qint64 n)
{
    LineFit fit;
    if (n < 2)
        return fit;
    const CentredSums s = centredSums(x, y, n);
    fit.slope = s.xy / s.xx;
    fit.intercept = s.meanY - fit.slope * s.meanX;
    // The fitted values deviate by slope × dx from their mean.
    const double d = s.yy * (fit.slope * fit.slope * s.xx);
    fit.r = d > 0.0 ? fit.slope * s.xy / std::sqrt(d) : 0.0;
    return fit;
}

double correlation(const double *a, const double *b, qint64 n)
{
    if (n < 1)
        return 0.0;
    const CentredSums s = centredSums(a, b, n);
    return s.xy / (std::sqrt(s.xx) * std::sqrt(s.yy));
}

} // namespace builtIns
