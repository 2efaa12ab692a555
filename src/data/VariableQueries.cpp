// Whole-array questions: largest, smallest and smallest positive element, and zeros.

#include "data/Variable.h"

#include "data/VariableElements.h"

#include <QDebug>

#include <cmath>

using namespace variableElements;

namespace {

// Element 0, replaced by each later element strictly greater (Greater) or smaller;
// a NaN that is element 0 stays, a later one is never taken.
template<bool Greater, typename T>
double extreme(const T *data, quint32 n)
{
    if (n == 0)
        return 0.0;
    T best = data[0];
    for (quint32 i = 1; i < n; ++i) {
        if (Greater ? data[i] > best : data[i] < best)
            best = data[i];
    }
    return double(best);
}

template<typename T>
double smallestPositive(const T *data, quint32 n)
{
    bool found = false;
    T best = T(0);
    for (quint32 i = 0; i < n; ++i) {
        if (data[i] > T(0) && (!found || data[i] < best)) {
            best = data[i];
            found = true;
        }
    }
    return found ? double(best) : noPositiveElement;
}

// Largest sample below 0, or 0 when there is none.
qint16 largestNegative(const qint16 *data, quint32 n)
{
    qint16 best = 0;
    for (quint32 i = 0; i < n; ++i) {
        if (data[i] < 0 && (best == 0 || data[i] > best))
            best = data[i];
    }
    return best;
}

bool isZero(double x, bool rounded) { return rounded ? (x >= -0.5 && x < 0.5) : x == 0.0; }

double seriesLast(const SeriesArray &s) { return double(s.count - 1) * s.increment + s.first; }

// The smallest positive element of a series from its first value and increment.
double seriesMinPositive(const SeriesArray &s)
{
    if (s.count == 0)
        return noPositiveElement;
    const double f = s.first;
    const double c = s.increment;
    if (c == 0.0)
        return f > 0.0 ? f : noPositiveElement;
    // m is kept as a real: the index of the zero crossing need not fit an integer.
    double m = std::floor(-f / c + 0.5);
    if (m * c + f <= 0.0)
        m += c > 0.0 ? 1.0 : -1.0;
    if (m >= double(s.count))
        m = double(s.count) - 1.0;
    if (!(m > 0.0))
        m = 0.0;
    const double result = f + m * c;
    // A series without a positive element would otherwise give a non-positive value.
    return result > 0.0 ? result : noPositiveElement;
}

// Elements first + i × increment, stopping at the first zero; elements change
// monotonically, so the scan ends once they have passed zero.
bool seriesHasZero(const SeriesArray &s, bool rounded)
{
    if (s.first == 0.0)
        return true;
    const bool falling = s.first > 0.0 && s.increment < 0.0;
    const bool rising = s.first < 0.0 && s.increment > 0.0;
    if (!falling && !rising)
        return false;
    if (s.count == 0)
        return false;
    const double last = seriesLast(s);
    const bool endsBeforeZero
        = rounded ? (falling ? last >= 0.5 : last < -0.5) : (falling ? last > 0.0 : last < 0.0);
    if (endsBeforeZero)
        return false;
    for (quint32 i = 0; i < s.count; ++i) {
        const double x = double(i) * s.increment + s.first;
        if (isZero(x, rounded))
            return true;
        if (falling ? x < (rounded ? -0.5 : 0.0) : x >= (rounded ? 0.5 : 0.0))
            return false;
    }
    return false;
}

// The largest element (Largest) or the smallest; a descending series or a negative scale
// turns the samples' order around.
template<bool Largest>
double extremeElement(const Variable &v, const char *unknownTypeMessage)
{
    switch (v.type.code) {
    case VariableType::Int:
        return v.value.intValue;
    case VariableType::Double:
        return v.value.doubleValue;
    case VariableType::SeriesArray: {
        const SeriesArray *s = v.value.series;
        if (!s || s->count == 0)
            return 0.0;
        return (s->increment > 0.0) == Largest ? seriesLast(*s) : s->first;
    }
    case VariableType::ScaledShortArray: {
        const ScaledShortArray *a = v.value.scaled;
        if (!a || a->size() == 0)
            return 0.0;
        const double sample = (a->scale > 0.0) == Largest ? extreme<true>(a->data(), a->size())
                                                          : extreme<false>(a->data(), a->size());
        return sample * a->scale + a->offset;
    }
    default: {
        double result = 0.0;
        if (!visitPlain(v, false,
                [&](const auto *data, quint32 n) { result = extreme<Largest>(data, n); })) {
            qDebug("%s", unknownTypeMessage);
        }
        return result;
    }
    }
}

} // namespace

double Variable::maxElement() const
{
    return extremeElement<true>(*this, "maxElement: unknown array type");
}

double Variable::minElement() const
{
    return extremeElement<false>(*this, "minElement: unknown array type");
}

double Variable::minPositiveElement() const
{
    switch (type.code) {
    case VariableType::Int:
        return value.intValue;
    case VariableType::Double:
        return value.doubleValue;
    case VariableType::SeriesArray:
        return value.series ? seriesMinPositive(*value.series) : noPositiveElement;
    case VariableType::ScaledShortArray: {
        const ScaledShortArray *a = value.scaled;
        if (!a)
            return noPositiveElement;
        // "positive" is judged on the samples, before scale and offset
        double sample = noPositiveElement;
        if (a->scale > 0.0) {
            sample = smallestPositive(a->data(), a->size());
        } else {
            const qint16 negative = largestNegative(a->data(), a->size());
            if (negative < 0)
                sample = negative;
        }
        return sample * a->scale + a->offset;
    }
    default: {
        double result = noPositiveElement;
        if (!visitPlain(*this, false,
                [&](const auto *data, quint32 n) { result = smallestPositive(data, n); })) {
            qDebug("minPositiveElement: unknown array type");
        }
        return result;
    }
    }
}

bool Variable::hasZeroElement(bool rounded) const
{
    switch (type.code) {
    case VariableType::Int:
        return value.intValue == 0;
    case VariableType::Double:
        return value.doubleValue == 0.0;
    case VariableType::SeriesArray:
        return value.series && seriesHasZero(*value.series, rounded);
    case VariableType::ShortArray:
    case VariableType::IntArray:
        rounded = false; // integers are exact
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
    case VariableType::ScaledShortArray: {
        bool zero = false;
        visitSource(*this, false, [&](auto source, quint32 n) {
            for (quint32 i = 0; i < n && !zero; ++i)
                zero = isZero(double(source[i]), rounded);
        });
        return zero;
    }
    default:
        qDebug("hasZeroElement: unknown array type");
        return false;
    }
}
