// Array construction and element transforms for programs: random fills,
// scale and offset, roots and logarithms, clearing non-finite values,
// extreme points, differences, reversal and sorts, and arrays built from
// others.

#include "interpreter/Macro.h"

#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/ArrayStatistics.h"
#include "interpreter/builtins/InPlaceArrays.h"
#include "numerics/RandomNumbers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using valueKinds::makeDouble;

namespace {

// "( numeric array variable )"; null after an error.
Variable *readOneArray(Macro &m)
{
    // Parsing runs on after an error; the single test after the closing parenthesis covers every
    // step, so callers need only check the result for null.
    m.GetLeftParen();
    Variable *array = builtIns::readInPlaceArray(m);
    m.GetRightParen();
    return m.currentCode == Token::Aborted ? nullptr : array;
}

// "( numeric array variable )" filled with one draw per element in index
// order; a scaled array gets the scale 1/samplesPerUnit, offset 0.
void randomFill(Macro &m, double (*draw)(unsigned int *), double samplesPerUnit, const char *diagnostic)
{
    Variable *array = readOneArray(m);
    if (!array)
        return;
    const bool known = builtIns::visitNumericArray(
        *array,
        [&](auto *data, quint32 n) {
            // The data pointer is tested in the loop condition, so an array without storage is
            // passed over quietly. Each draw works on the macro's own seed through its address.
            for (quint32 i = 0; data && i < n; ++i)
                variableElements::storeReal(data[i], draw(&m.randomSeed));
        },
        [&](SeriesArray &) { qWarning("%s", diagnostic); },
        [&](ScaledShortArray &scaled) {
            // An element's value is sample * scale + offset. With samplesPerUnit 1000 a draw of
            // 1.25 is stored as 1250 and reads back as 1250 / 1000 = 1.25. The scale has to be set
            // along with the samples, because the array's former scale would give them another
            // meaning.
            scaled.scale = 1.0 / samplesPerUnit;
            scaled.offset = 0.0;
            qint16 *data = scaled.data();
            for (quint32 i = 0; data && i < scaled.size(); ++i)
                data[i] = roundToShort(samplesPerUnit * draw(&m.randomSeed));
        });
    if (!known)
        qWarning("%s", diagnostic);
}

// Replaces each element x of a plain array by f(x), stored in its kind; a
// scaled array gets f of its element values. A series is left with the
// diagnostic.
template<typename F>
void transformElements(Variable &array, F f, const char *diagnostic)
{
    const bool known = builtIns::visitNumericArray(
        array,
        [&](auto *data, quint32 n) {
            // f works in double whatever the element kind; storeReal converts its result back to
            // that kind.
            for (quint32 i = 0; data && i < n; ++i)
                variableElements::storeReal(data[i], f(double(data[i])));
        },
        [&](SeriesArray &) { qWarning("%s", diagnostic); },
        [&](ScaledShortArray &) {
            // A root or logarithm of the samples cannot be expressed as a change of scale and
            // offset, so the values are worked out in double and the whole array is stored anew
            // from them.
            std::vector<double> values = builtIns::elementValues(array);
            for (double &x : values)
                x = f(x);
            builtIns::storeScaledValues(array, values);
        });
    if (!known)
        qWarning("%s", diagnostic);
}

// What extremePoint looks for. Magnitude compares absolute values but still yields a position: for
// 3, -7, 5 it finds index 1.
enum class Extreme { Minimum, Maximum, Magnitude };

// The index of the first smallest, largest or largest-in-magnitude element;
// -1 for an empty array.
qint64 extremePoint(Variable &array, Extreme which)
{
    // Stays -1 when there is nothing to search: no elements, no data, or a kind that the visitor
    // below has no handler for. arrayPoint relies on this to tell whether there is an answer.
    qint64 best = -1;
    // Shared by plain and scaled arrays; get turns an index into the element's value, so the
    // comparison is in double for both.
    const auto search = [&](auto get, qint64 n) {
        if (n < 1)
            return;
        best = 0;
        double bestValue = which == Extreme::Magnitude ? std::abs(get(0)) : get(0);
        for (qint64 i = 1; i < n; ++i) {
            const double x = which == Extreme::Magnitude ? std::abs(get(i)) : get(i);
            // The comparison is strict so that a later equal element does not replace an earlier
            // one: the maximum of 2, 5, 5 is at index 1.
            if (which == Extreme::Minimum ? x < bestValue : x > bestValue) {
                best = i;
                bestValue = x;
            }
        }
    };
    builtIns::visitNumericArray(
        array,
        [&](auto *data, quint32 n) {
            if (data)
                search([data](qint64 i) { return double(data[i]); }, n);
        },
        [&](SeriesArray &series) {
            const qint64 n = series.count;
            if (n < 1)
                return;
            // A series changes by a constant step, so its extremes, in magnitude too, lie at one
            // of its ends and no scan is needed. For first -5, increment 2 and four elements (-5,
            // -3, -1, 1) the magnitudes 5 and 1 are compared and index 0 is chosen.
            switch (which) {
            case Extreme::Minimum:
                best = series.increment > 0.0 ? 0 : n - 1;
                break;
            case Extreme::Maximum:
                best = series.increment > 0.0 ? n - 1 : 0;
                break;
            case Extreme::Magnitude:
                best = std::abs(series.at(0)) > std::abs(series.at(quint32(n - 1))) ? 0 : n - 1;
                break;
            }
        },
        [&](ScaledShortArray &scaled) {
            // Element values, so that a negative scale finds the right end.
            const qint16 *data = scaled.data();
            const double scale = scaled.scale;
            const double offset = scaled.offset;
            if (data)
                search([=](qint64 i) { return double(data[i]) * scale + offset; }, scaled.size());
        });
    return best;
}

// Reads "( numeric array, numeric variable )" and stores the position found in the variable, which
// keeps its former value when extremePoint finds none.
void arrayPoint(Macro &m, Extreme which)
{
    Variable array = makeDouble(0.0);
    StackLocation result;
    m.GetLeftParen();
    m.GetNumericArray(array);
    m.GetComma();
    m.GetNumericVariable(result);
    m.GetRightParen();
    if (m.currentCode == Token::Aborted)
        return;
    const qint64 index = extremePoint(array, which);
    // The index is zero-based up to here; asWritten converts it to the form the program uses, the
    // opposite of zeroBased in DoMergeArrays.
    if (index >= 0)
        m.SetStackIntValue(result, int(builtIns::asWritten(m, index)));
}

// Sorts a plain array or the samples of a scaled one into ascending order
// of their values, then reverses it when descending.
void sortArray(Variable &array, bool descending)
{
    builtIns::visitNumericArray(
        array,
        [&](auto *data, quint32 n) {
            if (!data || n < 2)
                return;
            // Sorting uses orderedBefore rather than a bare <, since NaN elements would break the
            // strict ordering that std::sort requires of its comparison.
            std::sort(data, data + n,
                [](auto a, auto b) { return builtIns::orderedBefore(double(a), double(b)); });
            if (descending)
                std::reverse(data, data + n);
        },
        [](SeriesArray &) {},
        [&](ScaledShortArray &scaled) {
            qint16 *data = scaled.data();
            const quint32 n = scaled.size();
            if (!data || n < 2)
                return;
            // The samples can be sorted as integers because scale and offset are common to all of
            // them. With scale -2 and offset 0 the sorted samples 1, 2, 3 stand for -2, -4, -6, so
            // an ascending sort has to reverse them to 3, 2, 1, which gives -6, -4, -2.
            std::sort(data, data + n);
            // A negative scale orders the values against the samples.
            if (descending != (scaled.scale < 0.0))
                std::reverse(data, data + n);
        });
}

// The elements of an array of any kind but a list, kept aside so that a
// destination may be its own source.
struct Snapshot
{
    std::vector<double> values; // numeric and boolean kinds, as element values
    std::vector<qint16> samples; // scaled arrays
    // Filled for string arrays only, and then values stays empty; the larger of the two sizes is
    // therefore the element count.
    QStringList strings;
    // The scale and offset that belong to samples. writeSnapshot compares them with the
    // destination's to decide whether the samples can be copied unchanged.
    double scale = 1.0;
    double offset = 0.0;
};

// Copies count elements from the zero-based index first. The range must lie inside the array, as
// the samples are copied straight from memory without a check. A series is written out element by
// element into values.
Snapshot snapshotOf(Variable &v, qint64 first, qint64 count)
{
    Snapshot s;
    // Read before the return for an empty range, so that an empty scaled array still hands its
    // scale and offset to newArrayOf.
    if (const ScaledShortArray *scaled = v.scaledArray()) {
        s.scale = scaled->scale;
        s.offset = scaled->offset;
    }
    if (count <= 0)
        return s;
    if (v.type.code == VariableType::StringArray) {
        for (qint64 i = 0; i < count; ++i)
            s.strings.append(v.stringAt(unsigned(first + i)));
        return s;
    }
    // Scaled arrays fill both samples and values: the samples allow an exact copy, the values
    // serve when the destination has another scale or offset.
    if (const ScaledShortArray *scaled = v.scaledArray()) {
        if (const qint16 *data = scaled->data())
            s.samples.assign(data + first, data + first + count);
    }
    s.values.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i)
        s.values.push_back(v.at(unsigned(first + i)));
    return s;
}

// Writes a snapshot into destination elements from start on. Scaled arrays
// of equal scale and offset take the samples; otherwise the destination
// becomes a scaled array over all its values.
bool writeSnapshot(Variable &destination, qint64 start, const Snapshot &s)
{
    // The destination must already have room for start + count elements and be of the kind the
    // snapshot was taken from; neither is checked here.
    const qint64 count = qint64(std::max<std::size_t>(s.values.size(), std::size_t(s.strings.size())));
    if (destination.type.code == VariableType::StringArray) {
        for (qint64 i = 0; i < count; ++i)
            destination.setString(unsigned(start + i), s.strings[i]);
        return true;
    }
    if (ScaledShortArray *scaled = destination.scaledArray()) {
        // Only with exactly equal scale and offset does a sample mean the same value in both
        // arrays. Copying it then avoids a second rounding.
        if (scaled->scale == s.scale && scaled->offset == s.offset && scaled->data()) {
            std::copy(s.samples.begin(), s.samples.end(), scaled->data() + start);
            return true;
        }
        // All elements share one scale and offset, so new values cannot be stored under a
        // different scale on their own. The whole destination is read as values, the part is put
        // in at start, and everything is stored again.
        std::vector<double> values = builtIns::elementValues(destination);
        std::copy(s.values.begin(), s.values.end(), values.begin() + start);
        return builtIns::storeScaledValues(destination, values);
    }
    if (bool *flags = destination.boolData()) {
        for (qint64 i = 0; i < count; ++i)
            flags[start + i] = s.values[std::size_t(i)] != 0.0;
        return true;
    }
    // Scaled arrays have returned above, and the elements of a series cannot be set one by one, so
    // both handlers are empty.
    builtIns::visitNumericArray(
        destination,
        [&](auto *data, quint32) {
            for (qint64 i = 0; data && i < count; ++i)
                variableElements::storeReal(data[start + i], s.values[std::size_t(i)]);
        },
        [](SeriesArray &) {}, [](ScaledShortArray &) {});
    return true;
}

// A range test that depends on the order of the VariableType enumerators: a kind inserted between
// ShortArray and StringArray would count as plain at once.
bool isPlainArray(const Variable &v)
{
    return v.type.code >= VariableType::ShortArray && v.type.code <= VariableType::StringArray;
}

// A new array of the kind of model holding the snapshots one after another;
// a series continues model's first value and increment.
Variable newArrayOf(Macro &m, const Variable &model, const std::vector<const Snapshot *> &parts,
    qint64 count, double seriesFirst, double seriesIncrement)
{
    // The count is 64 bits wide because the sum of two array sizes may not fit in 32. Two arrays
    // of 2,000,000,000 elements give 4,000,000,000, which is refused here before the narrowing to
    // unsigned below.
    if (count > std::numeric_limits<qint32>::max()) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return makeDouble(0.0);
    }
    Variable fresh(model.type, unsigned(count));
    // An array of zero elements is a valid result, so allocation is judged only when elements were
    // asked for.
    if (count > 0 && (fresh.memoryError() || fresh.size() != unsigned(count))) {
        fresh.deleteArray();
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return makeDouble(0.0);
    }
    // A series is fully described by its first value, increment and count, so the parts are not
    // written.
    if (SeriesArray *series = fresh.seriesArray()) {
        series->first = seriesFirst;
        series->increment = seriesIncrement;
        return fresh;
    }
    // Taking the first part's scale and offset lets its samples be copied exactly. A later part
    // with another scale makes writeSnapshot rescale the whole array. The list of parts must not
    // be empty here.
    if (ScaledShortArray *scaled = fresh.scaledArray()) {
        scaled->scale = parts.front()->scale;
        scaled->offset = parts.front()->offset;
    }
    qint64 start = 0;
    for (const Snapshot *part : parts) {
        if (!writeSnapshot(fresh, start, *part)) {
            fresh.deleteArray();
            m.MacroError(m.message(Msg::NotEnoughMemory), true);
            return makeDouble(0.0);
        }
        // The next part begins where this one ended, so count has to equal the sum of the part
        // lengths.
        start += qint64(std::max<std::size_t>(part->values.size(), std::size_t(part->strings.size())));
    }
    return fresh;
}

void reportDifferentKinds(Macro &m) { m.MacroError(m.message(Msg::ArrayDataTypesDiffer), false); }

} // namespace

void Macro::DoRandomArray()
{
    // A draw of 0.5 is kept as sample 16000 in a scaled array. At this scale 16-bit samples reach
    // just above 1 (32767 / 32000).
    randomFill(*this, randomNumber, 32000.0, "DoRandomArray: Unknown array type");
}

void Macro::DoGaussianNoiseArray()
{
    // Fewer samples per unit than in DoRandomArray, because normal deviates go well beyond 1;
    // 16-bit samples reach about 32.7 here, in steps of 0.001.
    randomFill(*this, randomGaussian, 1000.0, "DoGaussianNoiseArray: Unknown array type");
}

void Macro::DoRandomBinomialArray()
{
    int trials = 0;
    double p = 0.0;
    GetLeftParen();
    GetInt(trials);
    GetComma();
    GetNumber(p);
    GetComma();
    // The array is the last argument, so its pointer is used directly; no further expression is
    // evaluated between reading and using it.
    Variable *array = builtIns::readInPlaceArray(*this);
    GetRightParen();
    if (currentCode == Token::Aborted || !array)
        return;
    const unsigned n = array->size();
    for (unsigned i = 0; i < n; ++i)
        array->set(i, randomBinomial(p, trials, &randomSeed));
}

void Macro::DoScaleOffsetArray()
{
    double scale = 1.0;
    double offset = 0.0;
    GetLeftParen();
    GetNumber(scale);
    GetComma();
    GetNumber(offset);
    GetComma();
    Variable *array = builtIns::readInPlaceArray(*this);
    GetRightParen();
    if (currentCode == Token::Aborted || !array)
        return;
    builtIns::visitNumericArray(
        *array,
        [&](auto *data, quint32 n) {
            for (quint32 i = 0; data && i < n; ++i)
                variableElements::storeReal(data[i], double(data[i]) * scale + offset);
        },
        [&](SeriesArray &series) {
            // Scaling the first value and the increment transforms every element. First 1 and
            // increment 2 (1, 3, 5) with scale 10 and offset 5 become 15 and 20, that is 15, 35,
            // 55.
            series.first = series.first * scale + offset;
            series.increment *= scale;
        },
        [&](ScaledShortArray &scaled) {
            // The samples stay as they are, so nothing is rounded again. With scale 0.5 and offset
            // 1, sample 4 is worth 3; applying scale 2 and offset 3 gives offset 5 and scale 1,
            // and the sample is now worth 9 = 3 * 2 + 3.
            scaled.offset = scaled.offset * scale + offset;
            scaled.scale *= scale;
        });
}

void Macro::DoSqrtArray()
{
    // Zero and negative elements become 0 instead of NaN. A NaN already present fails the
    // comparison and passes through as NaN.
    if (Variable *array = readOneArray(*this))
        transformElements(
            *array, [](double x) { return x <= 0.0 ? 0.0 : std::sqrt(x); }, "DoSqrtArray: Unknown array type");
}

void Macro::DoLnArray()
{
    // Elements that have no finite logarithm become 0, which is also the logarithm of 1, so the
    // two cannot be told apart afterwards.
    if (Variable *array = readOneArray(*this))
        transformElements(
            *array, [](double x) { return x <= 0.0 ? 0.0 : std::log(x); }, "DoLnArray: Unknown array type");
}

void Macro::DoZeroNANs()
{
    Variable *array = readOneArray(*this);
    if (!array)
        return;
    const auto clear = [](auto *data, quint32 n) {
        using T = std::remove_reference_t<decltype(*data)>;
        for (quint32 i = 0; data && i < n; ++i) {
            // The largest finite value of the element's own type is the limit, so the second test
            // catches both infinities.
            if (std::isnan(data[i]) || std::abs(data[i]) > std::numeric_limits<T>::max())
                data[i] = 0;
        }
    };
    if (float *f = array->floatData())
        clear(f, array->size());
    else if (double *d = array->doubleData())
        clear(d, array->size());
    else if (array->type.code != VariableType::FloatArray && array->type.code != VariableType::DoubleArray)
        qWarning("Non floating point array passed to ZeroNANs");
}

void Macro::DoMaxArrayPoint() { arrayPoint(*this, Extreme::Maximum); }

void Macro::DoMinArrayPoint() { arrayPoint(*this, Extreme::Minimum); }

void Macro::DoAbsMaxArrayPoint() { arrayPoint(*this, Extreme::Magnitude); }

void Macro::DoDeltaArray()
{
    Variable *array = readOneArray(*this);
    if (!array)
        return;
    // The difference step reads element n - 2, and with unsigned n that index would wrap for fewer
    // than two elements.
    if (array->size() < 2) {
        MacroError(message(Msg::ArrayWithTwoPointsExpected), true);
        return;
    }
    const auto difference = [](auto *data, quint32 n) {
        // Going upwards lets the result overwrite the source, since element i + 1 is read before
        // it is replaced. The last element has no successor and repeats the one before: 1, 4, 9
        // becomes 3, 5, 5.
        for (quint32 i = 0; i + 1 < n; ++i)
            variableElements::storeReal(data[i], double(data[i + 1]) - double(data[i]));
        data[n - 1] = data[n - 2];
    };
    builtIns::visitNumericArray(
        *array,
        [&](auto *data, quint32 n) {
            if (data)
                difference(data, n);
        },
        [](SeriesArray &) {},
        [&](ScaledShortArray &) {
            std::vector<double> values = builtIns::elementValues(*array);
            if (values.size() >= 2)
                difference(values.data(), quint32(values.size()));
            builtIns::storeScaledValues(*array, values);
        });
}

void Macro::DoReverseArray()
{
    Variable *array = readOneArray(*this);
    if (!array)
        return;
    builtIns::visitNumericArray(
        *array,
        [](auto *data, quint32 n) {
            if (data)
                std::reverse(data, data + n);
        },
        [](SeriesArray &) {},
        [](ScaledShortArray &scaled) {
            if (qint16 *data = scaled.data())
                std::reverse(data, data + scaled.size());
        });
}

void Macro::DoSortArray()
{
    double direction = 1.0;
    GetLeftParen();
    // The array is held by a handle while the direction is evaluated, and its pointer is fetched
    // again once all arguments are read.
    const builtIns::ArrayHandle handle(*this, builtIns::readInPlaceArray(*this));
    GetComma();
    GetNumber(direction);
    GetRightParen();
    Variable *array = handle.get(*this);
    if (currentCode == Token::Aborted || !array)
        return;
    // A direction of zero counts as descending, as it does in DoSortTwoArrays.
    sortArray(*array, direction <= 0.0);
}

void Macro::DoSortTwoArrays()
{
    double direction = 1.0;
    GetLeftParen();
    const builtIns::ArrayHandle keyHandle(*this, builtIns::readInPlaceArray(*this));
    GetComma();
    const builtIns::ArrayHandle dataHandle(*this, builtIns::readInPlaceArray(*this));
    GetComma();
    GetNumber(direction);
    GetRightParen();
    Variable *keys = keyHandle.get(*this);
    Variable *data = dataHandle.get(*this);
    if (currentCode == Token::Aborted || !keys || !data)
        return;
    const unsigned n = keys->size();
    // The keys decide the length. A longer data array is allowed, and its elements beyond the last
    // key stay in place.
    if (data->size() < n) {
        qWarning("dataArraySize < referenceArraySize in SortTwoArrays");
        return;
    }
    if (keys->type.code == VariableType::SeriesArray || data->type.code == VariableType::SeriesArray) {
        qWarning("DoSortTwoArrays: Unknown array type");
        return;
    }
    if (n <= 1)
        return;
    // Both arrays are copied first because the write-back goes into the arrays themselves and
    // would overwrite elements still needed.
    std::vector<double> keyValues(n);
    std::vector<double> dataValues(n);
    for (unsigned i = 0; i < n; ++i) {
        keyValues[i] = keys->at(i);
        dataValues[i] = data->at(i);
    }
    // Positions are sorted instead of elements, so one order serves both arrays. Keys 3, 1, 2 with
    // data 30, 10, 20 give the order 1, 2, 0, and so 1, 2, 3 and 10, 20, 30. The sort is not
    // stable: elements with equal keys may change their relative order.
    std::vector<unsigned> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
        [&](unsigned a, unsigned b) { return builtIns::orderedBefore(keyValues[a], keyValues[b]); });
    if (direction <= 0.0)
        std::reverse(order.begin(), order.end());
    for (unsigned i = 0; i < n; ++i) {
        keys->set(i, keyValues[order[i]]);
        data->set(i, dataValues[order[i]]);
    }
}

void Macro::DoReverseString()
{
    GetLeftParen();
    GetStringVariable();
    // Saved before parsing goes on, as currentLocation is the parser's own state; the record is
    // looked up from this copy afterwards.
    const StackLocation location = currentLocation;
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    StackRecord *record = nullptr;
    GetStackRecord(location, &record);
    if (record && record->variable.type.code == VariableType::String && record->variable.value.string)
        std::reverse(record->variable.value.string->begin(), record->variable.value.string->end());
}

void Macro::DoMergeArrays()
{
    Variable *destination = nullptr;
    int destinationStart = 0;
    Variable source = makeDouble(0.0);
    int sourceStart = 0;
    int count = 0;
    GetLeftParen();
    GetArrayPointer(destination);
    const builtIns::ArrayHandle handle(*this, destination);
    GetComma();
    GetInt(destinationStart);
    GetComma();
    GetArrayExpression(source);
    GetComma();
    GetInt(sourceStart);
    GetComma();
    GetInt(count);
    GetRightParen();
    destination = handle.get(*this);
    // Releases the source array; each way out after parsing has to call it exactly once.
    const auto done = [&] { source.deleteArray(); };
    if (currentCode == Token::Aborted || !destination) {
        done();
        return;
    }
    if (destination->type.code != source.type.code) {
        done();
        reportDifferentKinds(*this);
        return;
    }
    // The elements of a series follow from its first value and increment, so a stretch of one
    // cannot be replaced.
    if (destination->type.code == VariableType::SeriesArray || !isPlainArray(*destination)) {
        done();
        MacroError(message(Msg::FloatOrDoubleArrayVariableExpected), false);
        return;
    }
    const qint64 to = builtIns::zeroBased(*this, destinationStart);
    const qint64 from = builtIns::zeroBased(*this, sourceStart);
    const qint64 destinationSize = destination->size();
    const qint64 sourceSize = source.size();
    if (to < 0 || to >= destinationSize || from < 0 || from >= sourceSize || count <= 0) {
        done();
        MacroError(message(Msg::ArrayIndexOutOfRange), true);
        return;
    }
    // The count is cut to what fits in both arrays. With 10 destination elements from index 8, 5
    // source elements from index 1 and a count of 6, the least of 6, 2 and 4 is copied. The checks
    // above guarantee at least one.
    const qint64 n = std::min({ qint64(count), destinationSize - to, sourceSize - from });
    const Snapshot part = snapshotOf(source, from, n);
    done();
    if (!writeSnapshot(*destination, to, part))
        MacroError(message(Msg::NotEnoughMemory), true);
}

void Macro::DoConcatArrays()
{
    Variable *destination = nullptr;
    Variable source = makeDouble(0.0);
    GetLeftParen();
    GetArrayPointer(destination);
    const builtIns::ArrayHandle handle(*this, destination);
    GetComma();
    GetArrayExpression(source);
    GetRightParen();
    destination = handle.get(*this);
    if (currentCode == Token::Aborted || !destination) {
        source.deleteArray();
        return;
    }
    if (destination->type.code != source.type.code || !isPlainArray(*destination)) {
        source.deleteArray();
        reportDifferentKinds(*this);
        return;
    }
    // The old size is where the new elements go, so it is taken before resizing: 3 elements plus 2
    // give 5, written from index 3. The snapshot is also taken first, as the destination may be
    // its own source.
    const qint64 start = destination->size();
    const Snapshot part = snapshotOf(source, 0, source.size());
    const qint64 added = source.size();
    source.deleteArray();
    // The write is tried only after a successful resize, which gives it the room it needs.
    if (!builtIns::resizeKeeping(*destination, start + added) || !writeSnapshot(*destination, start, part))
        MacroError(message(Msg::NotEnoughMemory), true);
}

Variable Macro::DoCombineArrays()
{
    Variable a = makeDouble(0.0);
    Variable b = makeDouble(0.0);
    GetLeftParen();
    GetArrayExpression(a);
    GetComma();
    GetArrayExpression(b);
    GetRightParen();
    Variable result = makeDouble(0.0);
    // After an abort nothing is built; control still reaches the two releases below and the number
    // 0 is returned.
    if (currentCode == Token::Aborted) {
    } else if (a.type.code != b.type.code) {
        reportDifferentKinds(*this);
    } else if (!isPlainArray(a)) {
        qWarning("DoCombineArrays: Unknown array type");
    } else {
        const Snapshot first = snapshotOf(a, 0, a.size());
        const Snapshot second = snapshotOf(b, 0, b.size());
        // Points into a, so it may be used only until a is released below.
        const SeriesArray *series = a.seriesArray();
        result = newArrayOf(*this, a, { &first, &second }, qint64(a.size()) + b.size(),
            series ? series->first : 0.0, series ? series->increment : 0.0);
    }
    a.deleteArray();
    b.deleteArray();
    return result;
}

Variable Macro::DoCopyArray()
{
    Variable array = makeDouble(0.0);
    int first = 0;
    // Together with first = 0 this describes an empty range until GetMinMaxIndex supplies the
    // bounds.
    int last = -1;
    GetLeftParen();
    GetArrayExpression(array);
    if (currentCode != Token::Aborted && array.type.code == VariableType::ArrayList) {
        // The index arguments of a list are still read, so that parsing ends after the whole call
        // even though no copy is made.
        GetMinMaxIndex(array, &first, &last);
        array.deleteArray();
        if (currentCode != Token::Aborted)
            qWarning("DoCopyArray: Unknown array type");
        return makeDouble(0.0);
    }
    GetMinMaxIndex(array, &first, &last);
    Variable result = makeDouble(0.0);
    if (currentCode == Token::Aborted) {
    } else if (last < first) {
        MacroError(message(Msg::NegativeArraySize), true);
        QString line = QStringLiteral("Error occurred in 'CopyArray': minimum index = %1,  maximum index = %2")
                           .arg(first)
                           .arg(last);
        emit writeString(0, 1, line);
    } else {
        // Both bounds are inclusive: 2 to 4 copies three elements. The subtraction is done in 64
        // bits so that it cannot overflow int.
        const Snapshot part = snapshotOf(array, first, qint64(last) - first + 1);
        const SeriesArray *series = array.seriesArray();
        // A copied series starts at the value of its first chosen element: from first 10 and
        // increment 2, a copy from index 3 starts at 16 and keeps the increment.
        result = newArrayOf(*this, array, { &part }, qint64(last) - first + 1,
            series ? series->at(quint32(first)) : 0.0, series ? series->increment : 0.0);
    }
    array.deleteArray();
    return result;
}
