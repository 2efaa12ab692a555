// Private copies, conversions between array kinds, and copies of ranges, sub-arrays,
// elements and plain memory arrays.

#include "data/Variable.h"

#include "data/VariableElements.h"

#include <QDebug>
#include <QString>

#include <cstring>

using namespace variableElements;

namespace {

// A new store of n elements, each converted from the source; null when memory cannot be
// had or the source is empty.
template<typename D>
ElementStore<D> *convertedStore(const Variable &v)
{
    // The store is sized from v.size() before the elements are read. A null result and a store
    // without elements both end as null, so convertPlain has a single failure to test.
    ElementStore<D> *result = ElementStore<D>::create(v.size());
    if (!result || !result->hasElements()) {
        delete result;
        return nullptr;
    }
    D *d = result->data();
    const quint32 n = result->size();
    // Bool sources are let in and read as 1.0 or 0.0. Real sources are rounded for integer
    // targets: 2.5 becomes 3 and -2.5 becomes -2, by floor(x + 0.5).
    visitSource(v, true, [&](auto source, quint32 m) {
        // Bounded by both sizes, so neither the new store nor the source is overrun should they
        // differ.
        for (quint32 i = 0; i < n && i < m; ++i)
            store(d[i], source[i]);
    });
    return result;
}

// A new scaled array holding count samples taken from values (null for none), or null
// when memory cannot be had.
ScaledShortArray *newScaled(double scale, double offset, const qint16 *values, quint32 count)
{
    auto *result = new (std::nothrow) ScaledShortArray(count);
    if (!result)
        return nullptr;
    // A constructor cannot return a failure, so an object that came up without samples is caught
    // here and deleted.
    if (!result->hasSamples()) {
        delete result;
        return nullptr;
    }
    result->scale = scale;
    result->offset = offset;
    // With null values the samples are left as constructed and the caller must write them, as
    // convertToScaledShortArray does.
    if (values)
        std::memmove(result->data(), values, size_t(count) * sizeof(qint16));
    return result;
}

// New storage of src's numeric kind holding count elements from element start on.
// False (and nothing made) when memory cannot be had or count is 0.
bool newNumericRange(const Variable &src, quint64 start, quint32 count, Variable::Value &out)
{
    if (count == 0)
        return false;
    const Variable::Value &v = src.value;
    switch (src.type.code) {
    case VariableType::SeriesArray: {
        if (!v.series)
            return false;
        // A part of a series is again a series, so no elements are expanded. With first 10,
        // increment 0.5 and start 4, the new series begins at 4 × 0.5 + 10 = 12 and keeps the
        // step.
        out.series = new (std::nothrow) SeriesArray(
            count, double(start) * v.series->increment + v.series->first, v.series->increment);
        return out.series != nullptr;
    }
    case VariableType::ScaledShortArray:
        if (!v.scaled || !v.scaled->hasSamples())
            return false;
        // The raw samples are copied along with their scale and offset, so the values are not
        // rounded a second time. The caller must keep start + count within the source.
        out.scaled = newScaled(v.scaled->scale, v.scaled->offset, v.scaled->data() + start, count);
        return out.scaled != nullptr;
    default: {
        bool made = false;
        // Bool arrays are not visited here, so for them made stays false and out is left as it was
        // passed in.
        visitPlain(src, false, [&](const auto *data, quint32) {
            using T = std::remove_const_t<std::remove_pointer_t<decltype(data)>>;
            auto *result = ElementStore<T>::create(data + start, count);
            if (result && result->hasElements()) {
                // out receives the store after its elements are known to exist; on failure the
                // half-made store is deleted and out keeps its old content.
                setStore(out, result);
                made = true;
            } else {
                delete result;
            }
        });
        return made;
    }
    }
}

// The character code of character i as a signed byte of its Latin-1 form.
double latin1Code(QChar c)
{
    // Codes above 255 turn into '?', which is 63. The byte is then read as signed, so U+00E9 (233)
    // gives -23 and codes below 128 keep their value.
    const ushort u = c.unicode();
    const char byte = u > 0xFF ? '?' : char(u);
    return double(static_cast<signed char>(byte));
}

} // namespace

// Gives this variable storage of its own and clears reference. The old storage is not released,
// because it is taken to belong to another holder; calling this on storage that nobody else holds
// would lose it.
bool Variable::deepCopy()
{
    switch (type.code) {
    // Scalars live inside the union itself, so there is nothing to copy and the reference flag
    // stays as it is.
    case VariableType::Int:
    case VariableType::Double:
    case VariableType::Bool:
        return true;
    case VariableType::String:
        reference = false;
        // A null string pointer is replaced by an empty string, so after success the pointer can
        // be followed.
        value.string = new (std::nothrow) QString(value.string ? *value.string : QString());
        return value.string != nullptr;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
    case VariableType::BoolArray: {
        reference = false;
        bool copied = true;
        // visitPlain reads the data pointer and the size before it calls the lambda, so replacing
        // the pointer in value does not disturb the elements being copied.
        visitPlain(*this, true, [&](auto *data, quint32 n) {
            using T = std::remove_pointer_t<decltype(data)>;
            // The lambda knows just the element type, so the matching union member is picked to
            // tell a null store from an existing one. A null store stays null and counts as
            // copied.
            const ElementStore<T> *old = nullptr;
            if constexpr (std::is_same_v<T, qint16>)
                old = value.shortArray;
            if constexpr (std::is_same_v<T, qint32>)
                old = value.intArray;
            if constexpr (std::is_same_v<T, float>)
                old = value.floatArray;
            if constexpr (std::is_same_v<T, double>)
                old = value.doubleArray;
            if constexpr (std::is_same_v<T, bool>)
                old = value.boolArray;
            if (!old)
                return;
            ElementStore<T> *fresh = ElementStore<T>::create(data, n);
            // Installed even when the copy failed: reference is already false, and the value must
            // not go on pointing at storage that it does not own.
            setStore(value, fresh);
            copied = fresh && fresh->hasElements();
        });
        return copied;
    }
    case VariableType::SeriesArray:
        reference = false;
        if (value.series)
            value.series = new (std::nothrow) SeriesArray(*value.series);
        return true;
    case VariableType::ScaledShortArray: {
        reference = false;
        const ScaledShortArray *old = value.scaled;
        if (!old)
            return true;
        if (!old->hasSamples()) {
            // a copy of its own even without samples, so that no two owners share it
            auto *fresh = new (std::nothrow) ScaledShortArray;
            if (fresh) {
                fresh->scale = old->scale;
                fresh->offset = old->offset;
            }
            value.scaled = fresh;
            return true;
        }
        // Scale and offset travel with the samples, since a sample has no meaning without them. As
        // with the plain kinds, the new pointer is installed whether or not its samples could be
        // had.
        auto *fresh = new (std::nothrow) ScaledShortArray(old->size());
        if (fresh) {
            fresh->scale = old->scale;
            fresh->offset = old->offset;
            if (fresh->hasSamples())
                std::memcpy(fresh->data(), old->data(), size_t(old->size()) * sizeof(qint16));
        }
        value.scaled = fresh;
        return fresh && fresh->hasSamples();
    }
    case VariableType::StringArray:
        reference = false;
        if (const ElementStore<QString> *old = value.stringArray)
            value.stringArray = ElementStore<QString>::create(old->data(), old->size());
        return true;
    default:
        qDebug("deepCopy: unknown array type");
        return false;
    }
}

// ---- conversions in place ----

namespace {

// Replaces the array in v by one with elements of type D. The new store is complete before the old
// one is given up, so a false return leaves v as it was.
template<typename D>
bool convertPlain(Variable &v)
{
    // An array that already has the wanted kind is left alone, including a borrowed one, whose
    // reference flag stays set.
    if (v.type.code == kindOf<D>())
        return true;
    // The numeric kinds lie between these two codes with BoolArray among them, so bool arrays
    // convert too, while scalars and strings are refused.
    if (v.type.code < VariableType::ShortArray || v.type.code > VariableType::ScaledShortArray)
        return false;
    ElementStore<D> *fresh = convertedStore<D>(v);
    if (!fresh)
        return false;
    // Must run while type, reference and value still describe the old storage; after the next
    // lines nothing points to it any more.
    v.deleteArray();
    v.type = kindOf<D>();
    v.reference = false;
    setStore(v.value, fresh);
    return true;
}

} // namespace

bool Variable::convertToShortArray() { return convertPlain<qint16>(*this); }
bool Variable::convertToIntArray() { return convertPlain<qint32>(*this); }
bool Variable::convertToFloatArray() { return convertPlain<float>(*this); }
bool Variable::convertToDoubleArray() { return convertPlain<double>(*this); }
bool Variable::convertToBoolArray() { return convertPlain<bool>(*this); }

bool Variable::convertToScaledShortArray()
{
    if (type.code == VariableType::ScaledShortArray)
        return true;
    if (type.code < VariableType::ShortArray || type.code > VariableType::ScaledShortArray)
        return false;
    const quint32 n = size();
    // Scale 1 and offset 0 make each sample equal to its value, which is what the short and bool
    // branch relies on. The other branch sets both anew before it writes a sample.
    auto *fresh = newScaled(1.0, 0.0, nullptr, n);
    if (!fresh)
        return false;
    qint16 *samples = fresh->data();
    if (type.code == VariableType::ShortArray || type.code == VariableType::BoolArray) {
        // taken as they are: bool elements become 1 or 0
        visitSource(*this, true, [&](auto source, quint32) {
            for (quint32 i = 0; i < n; ++i)
                samples[i] = qint16(source[i]);
        });
    } else {
        // The values are spread over samples -15000 to 15000. For elements from 0 to 60000 the
        // offset is 30000 and the scale 2, so 0 is stored as -15000 and 60000 as 15000. Steps
        // finer than range / 30000 are lost.
        const double low = minElement();
        const double high = maxElement();
        const double range = high - low;
        fresh->offset = (high + low) * 0.5;
        // When all elements are equal the range is 0; scale 1 avoids a division by zero, and each
        // sample becomes 0 with the value held in offset.
        fresh->scale = range != 0.0 ? range / 30000.0 : 1.0;
        visitSource(*this, false, [&](auto source, quint32) {
            for (quint32 i = 0; i < n; ++i)
                samples[i] = fresh->sampleFor(double(source[i]));
        });
    }
    // The old elements have to stay alive until here, since the range and the samples are both
    // computed from them.
    deleteArray();
    type = VariableType::ScaledShortArray;
    reference = false;
    value.scaled = fresh;
    return true;
}

// ---- copies from another variable ----

void Variable::copyArray(const Variable *src)
{
    if (!src || !src->isNumericArray()) {
        qDebug("copyArray: passed a non-numeric array");
        return;
    }
    Value fresh;
    fresh.bits = 0;
    // The copy is built aside, so an empty source or lack of memory leaves this variable
    // unchanged. On success the previous value is overwritten without being released, which is the
    // caller's concern.
    if (!newNumericRange(*src, 0, src->size(), fresh))
        return;
    type = src->type;
    reference = false;
    value = fresh;
    dimensionCount = src->dimensionCount;
    std::memmove(dimensionSizes, src->dimensionSizes, sizeof(dimensionSizes));
}

void Variable::copyArrayRange(const Variable *src, unsigned first, unsigned last)
{
    if (!src || !src->isNumericArray()) {
        qDebug("copyArrayRange: passed a non-numeric array");
        return;
    }
    const quint32 n = src->size();
    if (n == 0)
        return;
    // Both ends are inclusive and cut to the last index. With 10 elements, 7 to 50 copies elements
    // 7 to 9, and 20 to 30 copies just element 9. A range that is still reversed copies nothing.
    first = qMin(first, n - 1);
    last = qMin(last, n - 1);
    if (last < first)
        return;
    Value fresh;
    fresh.bits = 0;
    if (!newNumericRange(*src, first, last - first + 1, fresh))
        return;
    type = src->type;
    reference = false;
    value = fresh;
}

// Copies the block spanned by dimensions k to the last, with k counted from 1. For sizes 2, 3, 4
// with k = 2 and indexes 1, 0, 0, the offset is 12 and the count 3 × 4 = 12, giving a 3 by 4
// array.
void Variable::copySubArray(const Variable *src, unsigned k, const unsigned *indexes)
{
    const auto dropStorage = [this] {
        // this and src are the same variable in the interpreter: the borrowed storage must
        // not be released through this value
        if (!reference && type.code >= VariableType::String && type.code <= VariableType::ArrayList)
            value.bits = 0;
    };
    if (k > 6) {
        qDebug("copySubArray: dimension out of bounds");
        dropStorage();
        return;
    }
    if (!src || !src->isNumericArray()) {
        qDebug("copySubArray: passed a non-numeric array");
        dropStorage();
        return;
    }
    const int d = src->dimensionCount;
    if (d < 1 || d > 6 || !indexes)
        return;
    qint32 sizes[6];
    std::memcpy(sizes, src->dimensionSizes, sizeof(sizes));
    for (int j = 0; j < d; ++j) {
        // A negative size would become a huge number in the unsigned products below.
        if (sizes[j] < 0)
            return;
    }
    // Offset and count are bounded by the element count, so a product that grows past
    // it ends the operation without overflow.
    const quint64 n = src->size();
    quint64 offset = 0;
    quint64 stride = 1;
    // The last index varies fastest, so the stride starts at 1 there and grows by each size on the
    // way to the first dimension. For sizes 2, 3, 4 the strides are 12, 4 and 1.
    for (int j = d - 1; j >= 0; --j) {
        // An index of 0 adds nothing, so a stride that has passed the element count matters only
        // for the other indexes.
        if (indexes[j] != 0) {
            if (stride > n)
                return;
            offset += quint64(indexes[j]) * stride;
            if (offset > n)
                return;
        }
        // Held at n + 1, which still reads as "too large". The stride is then at most 2^32 and a
        // size below 2^31, so the product fits in 64 bits.
        stride = qMin(stride * quint64(sizes[j]), n + 1);
    }
    if (k == 0 || int(k) > d)
        return;
    quint64 count = 1;
    for (int j = int(k) - 1; j < d; ++j)
        count = qMin(count * quint64(sizes[j]), n + 1);
    // A dimension of size 0 makes the count 0, and a count held at n + 1 is larger than any room
    // left; both end here with this variable unchanged.
    if (count < 1 || offset + count > n)
        return;
    Value fresh;
    fresh.bits = 0;
    if (!newNumericRange(*src, offset, quint32(count), fresh))
        return;
    type = src->type;
    reference = false;
    value = fresh;
    // Dimensions k to d remain, so three dimensions with k = 2 leave two, taken from the sizes
    // saved above.
    dimensionCount = d - int(k) + 1;
    for (int j = 0; j < dimensionCount; ++j)
        dimensionSizes[j] = sizes[int(k) - 1 + j];
}

// Turns this variable into a scalar holding element i of src. Numbers and characters become
// doubles, bools stay bools and strings are copied. A scalar source or an index out of range
// leaves it unchanged.
void Variable::copyArrayElement(const Variable &src, unsigned i)
{
    const quint32 n = src.size();
    switch (src.type.code) {
    case VariableType::Int:
    case VariableType::Double:
    case VariableType::Bool:
        return;
    case VariableType::String:
        if (i >= n) {
            warnIndex("Variable::copyArrayElement", i, n);
            return;
        }
        value.doubleValue = latin1Code(src.value.string->at(qsizetype(i)));
        type = VariableType::Double;
        return;
    case VariableType::BoolArray:
        if (i >= n) {
            warnIndex("Variable::copyArrayElement", i, n);
            return;
        }
        value.bits = 0;
        value.boolValue = src.value.boolArray->data()[i];
        type = VariableType::Bool;
        return;
    case VariableType::StringArray: {
        if (i >= n) {
            warnIndex("Variable::copyArrayElement", i, n);
            return;
        }
        // The string is copied, so this variable does not depend on the array afterwards; without
        // memory it keeps its former value.
        auto *copy = new (std::nothrow) QString((*src.value.stringArray)[i]);
        if (!copy)
            return;
        value.string = copy;
        type = VariableType::String;
        return;
    }
    default: {
        double x = 0.0;
        bool inRange = false;
        // The two failures are kept apart: visitSource returns false for an unsupported kind,
        // while inRange stays false for a bad index. A series or scaled source computes just the
        // one element asked for.
        if (!visitSource(src, false, [&](auto source, quint32 m) {
                inRange = i < m;
                if (inRange)
                    x = double(source[i]);
            })) {
            qDebug("copyArrayElement: unknown array type");
            return;
        }
        if (!inRange) {
            warnIndex("Variable::copyArrayElement", i, n);
            return;
        }
        value.doubleValue = x;
        type = VariableType::Double;
        return;
    }
    }
}

// Overwrites elements first to last with the leading elements of src, converting them to this
// array's kind. The length of this array does not change.
void Variable::replaceRangeWithArray(unsigned first, unsigned last, const Variable &src)
{
    if (!isNumericArray()) {
        qDebug("replaceRangeWithArray: this is not a numeric array");
        return;
    }
    if (!src.isNumericArray()) {
        qDebug("replaceRangeWithArray: passed a non-numeric array");
        return;
    }
    const quint32 n = size();
    const quint32 m = src.size();
    if (n == 0 || m == 0)
        return;
    first = qMin(first, n - 1);
    last = qMin(last, n - 1);
    if (last < first)
        return;
    // A short source ends the range early: for first 4, last 8 and three source elements, last
    // becomes 4 + 3 - 1 = 6 and elements 7 and 8 keep their values.
    if (last - first + 1 > m)
        last = first + m - 1;
    const quint32 count = last - first + 1;

    if (type.code != src.type.code) {
        // With different kinds each value passes through double, which holds every 32-bit integer
        // exactly, and is rounded for integer targets. visitPlain returns false for series and
        // scaled targets, which leads to the loop below.
        if (visitPlain(*this, false, [&](auto *data, quint32) {
                visitSource(src, false, [&](auto source, quint32) {
                    for (quint32 j = 0; j < count; ++j)
                        storeReal(data[first + j], double(source[j]));
                });
            })) {
            return;
        }
        // series and scaled targets store through set()
        visitSource(src, false, [&](auto source, quint32) {
            for (quint32 j = 0; j < count; ++j)
                set(first + j, double(source[j]));
        });
        return;
    }
    switch (type.code) {
    // A series stores no elements, just a start and a step, so part of it cannot be overwritten by
    // another series.
    case VariableType::SeriesArray:
        qDebug("replaceRangeWithArray: unknown array type");
        return;
    case VariableType::ScaledShortArray: {
        ScaledShortArray *target = value.scaled;
        const ScaledShortArray *from = src.value.scaled;
        // src may share these samples, so each value is read before its sample is written
        for (quint32 j = 0; j < count; ++j)
            target->data()[first + j]
                = target->sampleFor(from->data()[j] * from->scale + from->offset);
        return;
    }
    default:
        // Both arrays have the same kind, so the inner visit finds the pointer whose type matches
        // T and the elements move without conversion. memmove is needed because src may share this
        // storage and the ranges may overlap.
        visitPlain(*this, false, [&](auto *data, quint32) {
            using T = std::remove_pointer_t<decltype(data)>;
            const T *from = nullptr;
            visitPlain(src, false, [&](auto *srcData, quint32) {
                if constexpr (std::is_same_v<std::remove_pointer_t<decltype(srcData)>, T>)
                    from = srcData;
            });
            std::memmove(static_cast<void *>(data + first), from, size_t(count) * sizeof(T));
        });
        return;
    }
}

// ---- plain memory arrays ----

namespace {

// Resizes v to n and fills it, keeping its kind and converting the values to it. With null values
// just the resize takes place.
template<typename T>
void fillFrom(Variable &v, const T *values, unsigned n)
{
    v.resize(n);
    if (!values)
        return;
    if constexpr (std::is_same_v<T, bool>) {
        // The smaller of n and the size reached is used, so a resize that fell short cannot lead
        // to a write past the end.
        if (bool *data = v.boolData())
            std::memcpy(data, values, size_t(qMin(n, v.size())));
    } else {
        if (v.type.code == VariableType::ScaledShortArray) {
            ScaledShortArray *a = v.value.scaled;
            if (!a)
                return;
            // Scale and offset are reset before any sample is made, so each sample is the value
            // rounded to a whole number: 2.6 is stored as 3.
            a->scale = 1.0;
            a->offset = 0.0;
            const quint32 m = qMin(n, a->size());
            for (quint32 i = 0; i < m; ++i)
                a->data()[i] = a->sampleFor(double(values[i]));
            return;
        }
        // Serves short, int, float and double arrays. For a series or bool array visitPlain calls
        // nothing, so no value is written.
        visitPlain(v, false, [&](auto *data, quint32 size) {
            const quint32 m = qMin(n, size);
            for (quint32 i = 0; i < m; ++i)
                store(data[i], values[i]);
        });
    }
}

// Writes at most n values and leaves the rest of the buffer untouched when the array is shorter,
// so a caller must not take the whole buffer as filled.
template<typename T>
void copyOut(const Variable &v, T *values, unsigned n)
{
    if (!values)
        return;
    if constexpr (std::is_same_v<T, bool>) {
        if (const bool *data = v.boolData())
            std::memcpy(values, data, size_t(qMin(n, v.size())));
    } else {
        // Series and scaled elements are computed on reading. Bool arrays are not visited, so a
        // numeric buffer receives nothing from them.
        visitSource(v, false, [&](auto source, quint32 size) {
            const quint32 m = qMin(n, size);
            for (quint32 i = 0; i < m; ++i)
                store(values[i], source[i]);
        });
    }
}

} // namespace

void Variable::copyFromArray(const bool *values, unsigned n) { fillFrom(*this, values, n); }
void Variable::copyFromArray(const qint16 *values, unsigned n) { fillFrom(*this, values, n); }
void Variable::copyFromArray(const qint32 *values, unsigned n) { fillFrom(*this, values, n); }
void Variable::copyFromArray(const float *values, unsigned n) { fillFrom(*this, values, n); }
void Variable::copyFromArray(const double *values, unsigned n) { fillFrom(*this, values, n); }
void Variable::copyToArray(bool *values, unsigned n) const { copyOut(*this, values, n); }
void Variable::copyToArray(qint16 *values, unsigned n) const { copyOut(*this, values, n); }
void Variable::copyToArray(qint32 *values, unsigned n) const { copyOut(*this, values, n); }
void Variable::copyToArray(float *values, unsigned n) const { copyOut(*this, values, n); }
void Variable::copyToArray(double *values, unsigned n) const { copyOut(*this, values, n); }
