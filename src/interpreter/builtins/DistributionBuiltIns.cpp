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
#include <cstddef>
#include <new>
#include <numeric>
#include <optional>
#include <type_traits>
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

// Histogram loops. Values reach them in blocks of doubles: a double array as
// it is stored, other kinds converted a block at a time, so each element kind
// has one typed loop and the counting loops see plain pointers.
constexpr std::size_t kBlock = 512;

// Calls f(values, count) over the array's values, read as doubles, in order.
template<typename F>
void forEachBlock(Variable &v, F &&f)
{
    double buffer[kBlock];
    const bool plain = builtIns::visitNumericArray(
        v,
        [&](auto *data, quint32 n) {
            using Element = std::remove_const_t<std::remove_pointer_t<decltype(data)>>;
            if (!data)
                return;
            if constexpr (std::is_same_v<Element, double>) {
                f(static_cast<const double *>(data), std::size_t(n));
            } else {
                for (std::size_t i = 0; i < n; i += kBlock) {
                    const std::size_t m = std::min<std::size_t>(kBlock, n - i);
                    for (std::size_t k = 0; k < m; ++k)
                        buffer[k] = double(data[i + k]);
                    f(static_cast<const double *>(buffer), m);
                }
            }
        },
        [](SeriesArray &) {}, [](ScaledShortArray &) {});
    if (plain && v.type.code != VariableType::SeriesArray && v.type.code != VariableType::ScaledShortArray)
        return;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; i += kBlock) {
        const std::size_t m = std::min<std::size_t>(kBlock, n - i);
        for (std::size_t k = 0; k < m; ++k)
            buffer[k] = v.at(unsigned(i + k));
        f(static_cast<const double *>(buffer), m);
    }
}

// The smallest and largest value, NaN skipped, gathered in independent lanes
// so that the loop vectorises. Ties keep the earlier value, as a plain scan
// would; that only shows for zeros of both signs, which finish() sorts out.
class ValueRange
{
public:
    void add(const double *x, std::size_t n)
    {
        std::size_t i = 0;
        for (; i + kLanes <= n; i += kLanes)
            for (std::size_t k = 0; k < kLanes; ++k) {
                lo_[k] = x[i + k] < lo_[k] ? x[i + k] : lo_[k];
                hi_[k] = x[i + k] > hi_[k] ? x[i + k] : hi_[k];
            }
        for (std::size_t k = 0; i < n; ++i, ++k) {
            lo_[k] = x[i] < lo_[k] ? x[i] : lo_[k];
            hi_[k] = x[i] > hi_[k] ? x[i] : hi_[k];
        }
    }

    // Sets lo and hi as a scan in element order would; false when every
    // value is NaN or there is none.
    template<typename Values>
    bool finish(Values &&values, double &lo, double &hi) const
    {
        lo = lo_[0];
        hi = hi_[0];
        for (std::size_t k = 1; k < kLanes; ++k) {
            lo = lo_[k] < lo ? lo_[k] : lo;
            hi = hi_[k] > hi ? hi_[k] : hi;
        }
        if (!(lo <= hi))
            return false;
        const bool loZeros = lo == 0.0 && mixedZeros(lo_);
        const bool hiZeros = hi == 0.0 && mixedZeros(hi_);
        if (loZeros || hiZeros) {
            // lanes met zeros of both signs: the first zero in the data decides
            double first = 0.0;
            bool found = false;
            values([&](const double *x, std::size_t n) {
                for (std::size_t i = 0; i < n && !found; ++i)
                    if (x[i] == 0.0) {
                        first = x[i];
                        found = true;
                    }
            });
            if (loZeros)
                lo = first;
            if (hiZeros)
                hi = first;
        }
        return true;
    }

private:
    static constexpr std::size_t kLanes = 4;

    static bool mixedZeros(const double (&lane)[kLanes])
    {
        bool negative = false;
        bool positive = false;
        for (double x : lane)
            if (x == 0.0)
                (std::signbit(x) ? negative : positive) = true;
        return negative && positive;
    }

    double lo_[kLanes] = { HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL }; // per lane: smallest so far
    double hi_[kLanes] = { -HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL }; // per lane: largest so far
};

// Counts values by bin: x falls in bin floor((x - origin) / width + offset)
// when that is one of 0 .. bins - 1, NaN in bin 0, anything else nowhere.
// Neighbouring values go to separate lanes of counts, so that a run of values
// in one bin does not wait on its own increments; the lanes add up in count().
class BinTally
{
public:
    static constexpr qint64 kLargest = 1 << 20; // most bins worth a separate tally

    // Throws std::bad_alloc when the counts cannot be had.
    explicit BinTally(qint32 bins)
        : bins_(bins)
        , lanes_(bins <= kManyBins ? kLanes : 1)
        , stride_(std::size_t(bins) + 1)
        , counts_(std::size_t(lanes_) * stride_, 0)
    {
    }

    void add(const double *x, std::size_t n, double origin, double width, double offset)
    {
        qint32 index[kBlock];
        const double discard = double(bins_); // the slot past the last bin
        quint32 *const lane0 = counts_.data();
        quint32 *const lane1 = lanes_ > 1 ? lane0 + stride_ : lane0;
        quint32 *const lane2 = lanes_ > 2 ? lane0 + 2 * stride_ : lane0;
        quint32 *const lane3 = lanes_ > 3 ? lane0 + 3 * stride_ : lane0;
        for (std::size_t start = 0; start < n; start += kBlock) {
            const double *block = x + start;
            const std::size_t m = std::min(kBlock, n - start);
            for (std::size_t k = 0; k < m; ++k) {
                const double t = (block[k] - origin) / width + offset;
                // t in 0 .. bins, so the truncation is the floor and always defined
                const double slot = t >= 0.0 && t < discard ? t : (t != t ? 0.0 : discard);
                index[k] = qint32(slot);
            }
            std::size_t k = 0;
            for (; k + 4 <= m; k += 4) {
                ++lane0[index[k]];
                ++lane1[index[k + 1]];
                ++lane2[index[k + 2]];
                ++lane3[index[k + 3]];
            }
            for (; k < m; ++k)
                ++lane0[index[k]];
        }
    }

    double count(qint32 bin) const
    {
        quint64 sum = 0;
        for (qint32 l = 0; l < lanes_; ++l)
            sum += counts_[std::size_t(l) * stride_ + std::size_t(bin)];
        return double(sum);
    }

private:
    static constexpr qint32 kLanes = 4;
    static constexpr qint32 kManyBins = 1 << 16; // above it, one lane keeps the counts small

    qint32 bins_; // number of bins counted
    qint32 lanes_; // lanes of counts, 1 or kLanes
    std::size_t stride_; // counts per lane: the bins and a slot for values that fall outside
    std::vector<quint32> counts_; // the lanes one after the other
};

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
    auto eachBlock = [&](auto &&f) {
        if (aliased)
            f(copy.data(), copy.size());
        else
            forEachBlock(data, f);
    };
    if ((centres.size() != n && !builtIns::resizeKeeping(centres, n))
        || (counts.size() != n && !builtIns::resizeKeeping(counts, n))) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    ValueRange range;
    eachBlock([&](const double *x, std::size_t count) { range.add(x, count); });
    double lo = 0.0;
    double hi = 0.0;
    if (!range.finish(eachBlock, lo, hi))
        lo = hi = 0.0;
    const double step = (hi - lo) / double(bins - 1);
    const bool oneBin = !(std::isfinite(step) && step != 0.0);
    std::optional<BinTally> tally;
    try {
        if (!oneBin)
            tally.emplace(bins);
    } catch (const std::bad_alloc &) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    double all = 0.0; // with one bin every value, NaN too, counts in bin 0
    if (oneBin)
        all = double(aliased ? copy.size() : std::size_t(data.size()));
    else
        eachBlock([&](const double *x, std::size_t count) { tally->add(x, count, lo, step, 0.5); });
    for (unsigned i = 0; i < n; ++i) {
        centres.set(i, oneBin ? lo : lo + double(i) * step);
        counts.set(i, oneBin ? (i == 0 ? all : 0.0) : tally->count(qint32(i)));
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
    if (!(width > 0.0))
        return;
    std::vector<double> copy;
    const bool aliased = sameStorage(values, *histogram);
    if (aliased)
        copy = valuesOf(values);
    auto eachBlock = [&](auto &&f) {
        if (aliased)
            f(copy.data(), copy.size());
        else
            forEachBlock(values, f);
    };
    ValueRange range;
    eachBlock([&](const double *x, std::size_t count) { range.add(x, count); });
    double lo = 0.0;
    double hi = 0.0;
    if (!range.finish(eachBlock, lo, hi))
        return;
    double start = centred ? x0 - width / 2.0 : x0;
    if (start > lo)
        start -= double(floorIndex((start - lo) / width) + 1) * width;
    qint64 size = histogram->size();
    const qint64 wanted = hi > double(size) * width + start ? floorIndex((hi - start) / width) + 1 : size;
    // a large histogram is counted into directly: its own storage is enough
    std::optional<BinTally> tally;
    try {
        if (std::max(size, wanted) <= BinTally::kLargest)
            tally.emplace(qint32(std::max(size, wanted)));
    } catch (const std::bad_alloc &) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    if (wanted > size) {
        if (histogram->type.code < VariableType::ShortArray || histogram->type.code > VariableType::ScaledShortArray
            || !builtIns::resizeKeeping(*histogram, wanted)) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
        size = wanted;
    }
    double *bins = asDoubleArray(*this, histogram);
    if (!bins)
        return;
    if (tally) {
        eachBlock([&](const double *x, std::size_t count) { tally->add(x, count, start, width, 0.0); });
        for (qint64 i = 0; i < size; ++i)
            bins[i] = tally->count(qint32(i));
        return;
    }
    std::fill(bins, bins + size, 0.0);
    eachBlock([&](const double *x, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const qint64 bin = binOf((x[i] - start) / width, size);
            if (bin >= 0)
                bins[bin] += 1.0;
        }
    });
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
