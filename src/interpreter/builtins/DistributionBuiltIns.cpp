// Histogram, distribution and release built-ins: histograms by bin count and
// by bin width, merging a sparse distribution, gamma mixtures, inverse
// cumulative lookups and draws through them, chi-square, the current of a set
// of release sites, and binomial counts.

#include "interpreter/Macro.h"

#include "interpreter/builtins/BuiltInSupport.h"
#include "numerics/RandomNumbers.h"
#include "numerics/SpecialFunctions.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// floor(x) as an index by the rounding rule: NaN gives 0, the ends saturate.
qint64 floorIndex(double x) { return roundToInt(std::floor(x)); }

// The bin floor(x) when it lies in 0 .. size - 1, else -1; NaN is bin 0, as
// the rounding rule makes it. Same result as floorIndex, for the hot loops.
inline qint64 binOf(double x, qint64 size)
{
    const double bin = std::floor(x);
    if (bin >= 0.0 && bin < double(size))
        return qint64(bin);
    return bin != bin && size > 0 ? 0 : -1;
}

// Calls f(i, value) for every element, read as a double.
template<typename F>
void forEachValue(Variable &v, F &&f)
{
    const bool plain = builtIns::visitNumericArray(
        v,
        [&](auto *data, quint32 n) {
            for (quint32 i = 0; data && i < n; ++i)
                f(i, double(data[i]));
        },
        [](SeriesArray &) {}, [](ScaledShortArray &) {});
    if (plain && v.type.code != VariableType::SeriesArray && v.type.code != VariableType::ScaledShortArray)
        return;
    const unsigned n = v.size();
    for (unsigned i = 0; i < n; ++i)
        f(i, v.at(i));
}

std::vector<double> valuesOf(Variable &v)
{
    std::vector<double> values(v.size());
    forEachValue(v, [&](quint32 i, double x) { values[i] = x; });
    return values;
}

// True when the two variables share one storage object.
bool sameStorage(const Variable &a, const Variable &b)
{
    return a.isArray() && b.isArray() && a.value.bits == b.value.bits;
}

// Turns an array argument into a double array; reports and returns null
// when it is no numeric array or the storage cannot be had.
double *asDoubleArray(Macro &m, Variable *array)
{
    if (!array || array->type.code < VariableType::ShortArray
        || array->type.code > VariableType::ScaledShortArray) {
        m.MacroError(m.message(Msg::NumericArrayVariableExpected), true);
        return nullptr;
    }
    if (!array->convertToDoubleArray() || array->type.code != VariableType::DoubleArray) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return nullptr;
    }
    double *data = array->doubleData();
    static double none = 0.0;
    return data ? data : &none; // an array of no elements may have no store
}

// The smallest and largest value, NaN skipped; false when there is none.
bool valueRange(Variable &v, double &lo, double &hi)
{
    bool any = false;
    forEachValue(v, [&](quint32, double x) {
        if (std::isnan(x))
            return;
        if (!any) {
            lo = hi = x;
            any = true;
        } else {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    });
    return any;
}

// "( current, Pr, I, depress, a, b )": the expected current of the release
// sites, or with oneTrial the current of one trial in which site j releases
// when Pr[j] is above a fresh draw. Sites past the end of Pr or I take no part.
void releaseCurrent(Macro &m, bool oneTrial)
{
    StackLocation location;
    Variable pr;
    Variable terminals;
    double depress = 0.0;
    double a = 0.0;
    double b = 0.0;
    m.GetLeftParen();
    m.GetNumericVariable(location);
    m.GetComma();
    m.GetNumericArray(pr);
    m.GetComma();
    m.GetNumericArray(terminals);
    m.GetComma();
    m.GetNumber(depress);
    m.GetComma();
    m.GetNumber(a);
    m.GetComma();
    m.GetNumber(b);
    m.GetRightParen();
    if (m.currentCode == Token::Aborted)
        return;
    qWarning("PrSize %ld", long(pr.size()));
    qWarning("ITerminalSize %ld", long(terminals.size()));
    const unsigned n = std::min(pr.size(), terminals.size());
    double current = 0.0;
    for (unsigned j = 0; j < n; ++j) {
        double share = pr.at(j);
        if (oneTrial) {
            if (!(share > randomNumber(&m.randomSeed)))
                continue;
            share = 1.0;
        }
        const double i = terminals.at(j);
        if (depress == 0.0) {
            current += share * i;
        } else {
            current += share * i * (1.0 - a);
            terminals.set(j, (1.0 - b) * i);
        }
    }
    m.SetStackValue(location, current);
}

} // namespace

void Macro::DoBinArray()
{
    Variable data;
    Variable centres;
    Variable counts;
    int bins = 0;
    GetLeftParen();
    GetNumericArray(data);
    GetComma();
    GetInt(bins);
    GetComma();
    GetNumericArray(centres);
    GetComma();
    GetNumericArray(counts);
    GetRightParen();
    if (currentCode == Token::Aborted || bins < 1)
        return;
    const unsigned n = unsigned(bins);
    // data that is also an output array is read before the outputs are written
    const bool aliased = sameStorage(data, centres) || sameStorage(data, counts);
    const std::vector<double> copy = aliased ? valuesOf(data) : std::vector<double>();
    auto eachValue = [&](auto &&f) {
        if (aliased)
            for (double x : copy)
                f(0, x);
        else
            forEachValue(data, f);
    };
    if ((centres.size() != n && !builtIns::resizeKeeping(centres, n))
        || (counts.size() != n && !builtIns::resizeKeeping(counts, n))) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    double lo = 0.0;
    double hi = 0.0;
    bool any = false;
    eachValue([&](quint32, double x) {
        if (std::isnan(x))
            return;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    });
    const double step = (hi - lo) / double(bins - 1);
    const bool oneBin = !(std::isfinite(step) && step != 0.0);
    std::vector<double> tally(n, 0.0);
    eachValue([&](quint32, double v) {
        const qint64 bin = oneBin ? 0 : binOf((v - lo) / step + 0.5, n);
        if (bin >= 0)
            tally[std::size_t(bin)] += 1.0;
    });
    for (unsigned i = 0; i < n; ++i) {
        centres.set(i, oneBin ? lo : lo + double(i) * step);
        counts.set(i, tally[i]);
    }
}

void Macro::DoBinList()
{
    Variable values;
    double x0 = 0.0;
    double width = 0.0;
    bool centred = false;
    Variable *histogram = nullptr;
    GetLeftParen();
    GetNumericArray(values);
    GetComma();
    GetNumber(x0);
    GetComma();
    GetNumber(width);
    GetComma();
    GetBool(centred);
    GetComma();
    GetArrayPointer(histogram);
    GetRightParen();
    if (currentCode == Token::Aborted || !histogram)
        return;
    double lo = 0.0;
    double hi = 0.0;
    if (!(width > 0.0) || !valueRange(values, lo, hi))
        return;
    std::vector<double> copy;
    if (sameStorage(values, *histogram))
        copy = valuesOf(values);
    double start = centred ? x0 - width / 2.0 : x0;
    if (start > lo)
        start -= double(floorIndex((start - lo) / width) + 1) * width;
    qint64 size = histogram->size();
    if (hi > double(size) * width + start) {
        const qint64 wanted = floorIndex((hi - start) / width) + 1;
        if (wanted > size) {
            if (histogram->type.code < VariableType::ShortArray
                || histogram->type.code > VariableType::ScaledShortArray
                || !builtIns::resizeKeeping(*histogram, wanted)) {
                MacroError(message(Msg::NotEnoughMemory), true);
                return;
            }
            size = wanted;
        }
    }
    double *bins = asDoubleArray(*this, histogram);
    if (!bins)
        return;
    std::fill(bins, bins + size, 0.0);
    auto count = [&](quint32, double v) {
        const qint64 bin = binOf((v - start) / width, size);
        if (bin >= 0)
            bins[bin] += 1.0;
    };
    if (copy.empty())
        forEachValue(values, count);
    else
        for (double x : copy)
            count(0, x);
}

void Macro::DoTrimDistribution()
{
    double minimum = 0.0;
    double distance = 0.0;
    Variable xs;
    Variable ws;
    GetLeftParen();
    GetNumber(minimum);
    GetComma();
    GetNumber(distance);
    GetComma();
    GetNumericArray(xs);
    GetComma();
    GetNumericArray(ws);
    GetRightParen();
    if (currentCode == Token::Aborted || xs.size() != ws.size())
        return;
    struct Entry
    {
        double x;
        double w;
    };
    std::vector<Entry> entries(xs.size());
    forEachValue(xs, [&](quint32 i, double x) { entries[i].x = x; });
    forEachValue(ws, [&](quint32 i, double w) { entries[i].w = w; });
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return builtIns::orderedBefore(a.x, b.x); });

    bool changed = true;
    while (changed && !entries.empty()) {
        changed = false;
        // merge neighbours closer than the distance, each merged entry compared again
        std::size_t out = 0;
        for (std::size_t k = 1; k < entries.size(); ++k) {
            Entry &e = entries[out];
            const Entry &next = entries[k];
            if (std::fabs(next.x - e.x) > distance) {
                entries[++out] = next;
                continue;
            }
            const double w = e.w + next.w;
            e.x = (e.x * e.w + next.x * next.w) / w;
            e.w = w;
            changed = true;
        }
        entries.resize(out + 1);

        // remove runs of small counts; their sum is spread over every remaining
        // entry, kept as one offset until the pass ends
        double offset = 0.0;
        std::size_t remaining = entries.size();
        out = 0;
        for (std::size_t j = 0; j < entries.size();) {
            if (entries[j].w + offset >= minimum) {
                entries[out++] = entries[j++];
                continue;
            }
            double sum = 0.0;
            std::size_t end = j;
            while (end < entries.size() && !(entries[end].w + offset >= minimum)) {
                sum += entries[end].w + offset;
                ++end;
            }
            remaining -= end - j;
            changed = true;
            if (remaining > 0)
                offset += sum / double(remaining);
            j = end;
        }
        entries.resize(out);
        for (Entry &e : entries)
            e.w += offset;
    }

    const auto n = qint64(entries.size());
    if (!builtIns::resizeKeeping(xs, n) || !builtIns::resizeKeeping(ws, n)) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    for (qint64 i = 0; i < n; ++i) {
        xs.set(unsigned(i), entries[std::size_t(i)].x);
        ws.set(unsigned(i), entries[std::size_t(i)].w);
    }
}

void Macro::DoBuildGamma()
{
    Variable meansArray;
    Variable weightsArray;
    double unit = 0.0;
    double cv = 0.0;
    double x0 = 0.0;
    double dx = 0.0;
    Variable *density = nullptr;
    GetLeftParen();
    GetNumericArray(meansArray);
    GetComma();
    GetNumericArray(weightsArray);
    GetComma();
    GetNumber(unit);
    GetComma();
    GetNumber(cv);
    GetComma();
    GetNumber(x0);
    GetComma();
    GetNumber(dx);
    GetComma();
    GetArrayPointer(density);
    GetRightParen();
    if (currentCode == Token::Aborted || !density || meansArray.size() != weightsArray.size())
        return;
    const std::vector<double> means = valuesOf(meansArray);
    const std::vector<double> weights = valuesOf(weightsArray);
    double *d = asDoubleArray(*this, density);
    if (!d)
        return;
    const qint64 size = density->size();
    std::fill(d, d + size, 0.0);
    for (std::size_t c = 0; c < means.size(); ++c) {
        const double mean = means[c];
        const double weight = weights[c];
        const qint64 k = floorIndex(mean / unit + 0.5 + 0.5);
        const double componentCv = cv / std::sqrt(double(k));
        if (k != 0 && componentCv != 0.0 && mean != 0.0) {
            const double shape = double(k) / (cv * cv);
            const double rate = shape / mean;
            const qint64 first = x0 > 0.0 ? 0 : floorIndex(1.5 - x0 / dx + 0.5);
            const double scale = std::log(weight) + shape * std::log(rate) - gammln(shape);
            for (qint64 i = std::max<qint64>(first, 0); i < size; ++i) {
                const double x = x0 + double(i) * dx;
                if (first < 0 && !(x > 0.0))
                    continue;
                d[i] += std::exp(scale - rate * x + (shape - 1.0) * std::log(x));
            }
        } else {
            const double e = (mean - x0) / dx;
            const double whole = std::floor(e);
            const qint64 i = floorIndex(e);
            if (i >= 0 && i < size - 1) {
                d[i] += (1.0 - (e - whole)) * weight / dx;
                d[i + 1] += (e - whole) * weight / dx;
            }
        }
    }
}

void Macro::DoBuildLookup()
{
    double x0 = 0.0;
    double dx = 0.0;
    Variable densityArray;
    Variable *lookup = nullptr;
    GetLeftParen();
    GetNumber(x0);
    GetComma();
    GetNumber(dx);
    GetComma();
    GetNumericArray(densityArray);
    GetComma();
    GetArrayPointer(lookup);
    GetRightParen();
    if (currentCode == Token::Aborted || !lookup)
        return;
    const std::vector<double> density = valuesOf(densityArray);
    double *out = asDoubleArray(*this, lookup);
    if (!out)
        return;
    const qint64 m = lookup->size();
    qint64 i = 1;
    double before = 0.0;
    for (std::size_t j = 0; j + 1 < density.size() && i <= m; ++j) {
        const double after = before + density[j] * dx;
        for (; i <= m; ++i) {
            const double q = double(i) / double(m + 1);
            if (!(q <= after))
                break;
            out[i - 1] = x0 + (double(j) - 0.5) * dx + (q - before) * dx / (after - before);
        }
        before = after;
    }
}

void Macro::DoDrawSamples()
{
    Variable sourceArray;
    Variable *samples = nullptr;
    GetLeftParen();
    GetNumericArray(sourceArray);
    GetComma();
    GetArrayPointer(samples);
    GetRightParen();
    if (currentCode == Token::Aborted || !samples)
        return;
    const quint64 n = sourceArray.size();
    if (n == 0)
        return;
    std::vector<double> copy;
    if (sameStorage(sourceArray, *samples))
        copy = valuesOf(sourceArray);
    double *out = asDoubleArray(*this, samples);
    if (!out)
        return;
    const unsigned count = samples->size();
    for (unsigned i = 0; i < count; ++i) {
        randomNumber(&randomSeed);
        // a 64-bit product: large sources are drawn from evenly
        const quint64 product = quint64(randomSeed % 32767u) * n;
        const auto index = unsigned(std::floor(double(product) / 32767.0));
        out[i] = copy.empty() ? sourceArray.at(index) : copy[index];
    }
}

void Macro::DoCalculateChi2()
{
    Variable observed;
    Variable expected;
    StackLocation location;
    GetLeftParen();
    GetNumericArray(observed);
    GetComma();
    GetNumericArray(expected);
    GetComma();
    GetNumericVariable(location);
    GetRightParen();
    if (currentCode == Token::Aborted || observed.size() != expected.size())
        return;
    double chi2 = 0.0;
    for (unsigned j = 0; j < observed.size(); ++j) {
        const double o = observed.at(j);
        const double e = expected.at(j);
        if (e > 2.0 || (e > 0.0 && o > 2.0))
            chi2 += (o - e) * (o - e) / e;
    }
    SetStackValue(location, chi2);
}

void Macro::DoCalculateExactCurrent() { releaseCurrent(*this, false); }

void Macro::DoCalculateCurrent() { releaseCurrent(*this, true); }

void Macro::DoPoissonList()
{
    int trials = 0;
    double p = 0.0;
    Variable *counts = nullptr;
    GetLeftParen();
    GetInt(trials);
    GetComma();
    GetNumber(p);
    GetComma();
    GetArrayPointer(counts);
    GetRightParen();
    if (currentCode == Token::Aborted || !counts)
        return;
    double *out = asDoubleArray(*this, counts);
    if (!out)
        return;
    const unsigned n = counts->size();
    for (unsigned i = 0; i < n; ++i) {
        int below = 0;
        for (int t = 0; t < trials; ++t)
            if (randomNumber(&randomSeed) < p)
                ++below;
        out[i] = below;
    }
}
