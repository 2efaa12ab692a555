// Construction, storage and element access of Variable.

#include "data/Variable.h"

#include "data/VariableElements.h"

#include <QDebug>
#include <QString>

#include <cstring>

using namespace variableElements;

namespace variableElements {

// Only logs. The caller goes on and must itself skip the access or return a neutral value.
void warnIndex(const char *where, unsigned i, unsigned n)
{
    qWarning("%s: index %u out of range (%u elements)", where, i, n);
}

} // namespace variableElements

namespace {

// Dimension sizes are signed, so larger counts are capped: 3000000000 becomes 2147483647.
constexpr qint32 toSize(quint64 n) { return n > quint64(INT32_MAX) ? INT32_MAX : qint32(n); }

// Product of the first dims sizes; false when a size is negative or the total does not fit
// in 32 bits.
bool totalOf(int dims, const int *sizes, quint32 &total)
{
    quint64 product = 1;
    for (int k = 0; k < dims; ++k) {
        if (sizes[k] < 0)
            return false;
        // The product is at most 2^32 - 1 before this step and a size at most 2^31 - 1, so 64 bits
        // cannot overflow. Checking after each factor keeps that true. Sizes 70000 x 70000 give
        // 4900000000, which is rejected with total left untouched.
        product *= quint64(sizes[k]);
        if (product > quint64(UINT32_MAX))
            return false;
    }
    total = quint32(product);
    return true;
}

// The placeholder for an unused list slot is a short array of length 0. The result is null when
// memory runs out, so code that takes elements from a list has to allow for null.
Variable *newEmptyListElement()
{
    return new (std::nothrow) Variable(VariableType(VariableType::ShortArray), 0u);
}

// Storage goes first, through deleteArray(), which spares the data of an element marked as a
// reference; then the Variable object itself is deleted. A null slot is accepted.
void deleteListElement(Variable *element)
{
    if (!element)
        return;
    element->deleteArray();
    delete element;
}

} // namespace

// ---- construction ----

Variable::Variable(const VariableType &t)
    : type(t)
{
    // Kinds without a case below, such as the plain numbers, keep this zero as their value.
    value.bits = 0;
    switch (t.code) {
    case VariableType::String:
        value.string = new (std::nothrow) QString;
        break;
    case VariableType::ShortArray:
        value.shortArray = ElementStore<qint16>::create(0);
        break;
    case VariableType::IntArray:
        value.intArray = ElementStore<qint32>::create(0);
        break;
    case VariableType::FloatArray:
        value.floatArray = ElementStore<float>::create(0);
        break;
    case VariableType::DoubleArray:
        value.doubleArray = ElementStore<double>::create(0);
        break;
    case VariableType::BoolArray:
        value.boolArray = ElementStore<bool>::create(0);
        break;
    case VariableType::SeriesArray:
        value.series = new (std::nothrow) SeriesArray;
        break;
    case VariableType::ScaledShortArray:
        value.scaled = new (std::nothrow) ScaledShortArray;
        break;
    case VariableType::StringArray:
        value.stringArray = ElementStore<QString>::create(0);
        break;
    case VariableType::ArrayList:
        value.arrayList = ElementStore<Variable *>::create(0);
        break;
    default:
        break;
    }
}

// The bits are cleared first because initialize() leaves the value alone for kinds it has no case
// for. The final zeroArray() also turns the 1.0 settings that initialize() gives a series into 0.
Variable::Variable(const VariableType &t, unsigned n)
{
    value.bits = 0;
    initialize(t, n);
    zeroArray();
}

// Describes a one-dimensional shape: the first size is set, capped to the signed range, and the
// other five are cleared so that no earlier shape shows through.
void Variable::setDimensions(unsigned firstSize)
{
    dimensionCount = 1;
    dimensionSizes[0] = toSize(firstSize);
    for (int k = 1; k < 6; ++k)
        dimensionSizes[k] = 0;
}

// Sets up type, shape and storage together. The old value is overwritten without being freed, so a
// Variable that owns storage needs deleteArray() first. The reference mark is dropped, since the
// new storage belongs to this Variable.
void Variable::initialize(const VariableType &t, unsigned n)
{
    type = t;
    reference = false;
    setDimensions(n);
    switch (t.code) {
    case VariableType::Int:
    case VariableType::Double:
    case VariableType::Bool:
        value.bits = 0;
        break;
    case VariableType::String:
        value.string = new (std::nothrow) QString;
        break;
    case VariableType::ShortArray:
        value.shortArray = ElementStore<qint16>::create(n);
        break;
    case VariableType::IntArray:
        value.intArray = ElementStore<qint32>::create(n);
        break;
    case VariableType::FloatArray:
        value.floatArray = ElementStore<float>::create(n);
        break;
    case VariableType::DoubleArray:
        value.doubleArray = ElementStore<double>::create(n);
        break;
    case VariableType::BoolArray:
        value.boolArray = ElementStore<bool>::create(n);
        break;
    case VariableType::SeriesArray:
        value.series = new (std::nothrow) SeriesArray(n, 1.0, 1.0);
        break;
    case VariableType::ScaledShortArray:
        value.scaled = new (std::nothrow) ScaledShortArray(n);
        break;
    case VariableType::StringArray:
        initializeStringArray(n);
        break;
    case VariableType::ArrayList:
        initializeArrayList(n);
        break;
    default: // the reference variable keeps its value
        break;
    }
}

namespace {

// Swaps a store for a new one whose elements are not set. The old store is deleted before the new
// one is requested, so both never occupy memory together, but the old elements are lost even if
// the request fails.
template<typename T>
bool replaceStore(ElementStore<T> *&store, unsigned n, bool mapPages, StoreArena *arena)
{
    delete store;
    store = ElementStore<T>::createUninitialised(n, mapPages, arena);
    // A store object can exist without its elements, so the pointer alone does not prove success.
    // For n = 0 there are no elements to expect.
    if (store && (n == 0 || store->hasElements()))
        return true;
    delete store;
    // After a failure an empty store takes the place, so the pointer does not dangle and the
    // Variable keeps its kind.
    store = ElementStore<T>::create(0);
    return false;
}

} // namespace

// For callers that write every element themselves: contents are undefined until then. Only the
// four plain numeric kinds and the samples of a scaled array are handled; other kinds return false
// and stay unchanged. A reference is refused because its store belongs to someone else and would
// be deleted here.
bool Variable::allocateUninitialised(unsigned n, bool mapPages, StoreArena *arena)
{
    if (reference)
        return false;
    bool made = false;
    switch (type.code) {
    case VariableType::ShortArray:
        made = replaceStore(value.shortArray, n, mapPages, arena);
        break;
    case VariableType::IntArray:
        made = replaceStore(value.intArray, n, mapPages, arena);
        break;
    case VariableType::FloatArray:
        made = replaceStore(value.floatArray, n, mapPages, arena);
        break;
    case VariableType::DoubleArray:
        made = replaceStore(value.doubleArray, n, mapPages, arena);
        break;
    case VariableType::ScaledShortArray:
        if (!value.scaled)
            return false;
        // Only the samples are exchanged; the ScaledShortArray around them stays, with whatever
        // else it holds.
        made = replaceStore(value.scaled->samples, n, mapPages, arena);
        break;
    default:
        return false;
    }
    // Keeps the recorded length in step with the store: n after success, 0 after a failure, when
    // the store is empty.
    setDimensions(made ? n : 0);
    return made;
}

// Creates storage for up to six dimensions as one flat run of elements, so sizes 3, 4, 5 give 60.
// Further dimensions are ignored, and a missing size list or a count below 1 changes nothing. As
// in initialize(), the former storage is not freed here.
void Variable::initializeArray(const VariableType &t, int dims, const int *sizes)
{
    if (dims < 1 || !sizes)
        return;
    dims = qMin(dims, 6);
    // Saved before type is overwritten, because the string and list cases below must know whether
    // the value already belongs to the same kind. If it does, the existing pointer is kept.
    const VariableType previous = type;
    type = t;
    reference = false;
    // Entries past the given dimensions are not cleared, so dimensionCount decides how many sizes
    // are valid.
    dimensionCount = dims;
    for (int k = 0; k < dims; ++k)
        dimensionSizes[k] = sizes[k];
    quint32 total = 0;
    const bool fits = totalOf(dims, sizes, total);
    // An impossible total gets a store without elements, which memoryError() reports.
    const quint32 n = fits ? total : 0;
    switch (t.code) {
    case VariableType::ShortArray:
        value.shortArray = ElementStore<qint16>::create(n);
        break;
    case VariableType::IntArray:
        value.intArray = ElementStore<qint32>::create(n);
        break;
    case VariableType::FloatArray:
        value.floatArray = ElementStore<float>::create(n);
        break;
    case VariableType::DoubleArray:
        value.doubleArray = ElementStore<double>::create(n);
        break;
    case VariableType::BoolArray:
        value.boolArray = ElementStore<bool>::create(n);
        break;
    case VariableType::SeriesArray:
        value.series = new (std::nothrow) SeriesArray(n, 1.0, 1.0);
        break;
    case VariableType::ScaledShortArray:
        value.scaled = new (std::nothrow) ScaledShortArray(n);
        break;
    case VariableType::String:
    case VariableType::StringArray:
    case VariableType::ArrayList:
        // no storage made here; a value left from another kind must not pass for a pointer
        if (previous.code != t.code)
            value.bits = 0;
        break;
    default:
        break;
    }
}

// Records the new shape and then resizes the flat storage to its product, 2 x 6 becoming 12.
// Elements are not moved to fit the new shape. Strings, string arrays and lists have their shape
// recorded but their storage left as it is.
void Variable::resizeMultiDimensionalArray(int dims, const int *sizes)
{
    if (dims < 1 || !sizes)
        return;
    dims = qMin(dims, 6);
    dimensionCount = dims;
    for (int k = 0; k < dims; ++k)
        dimensionSizes[k] = sizes[k];
    quint32 total = 0;
    if (!totalOf(dims, sizes, total))
        total = 0; // an impossible total leaves no element store
    switch (type.code) {
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
    case VariableType::BoolArray:
    case VariableType::SeriesArray:
    case VariableType::ScaledShortArray:
        resize(total);
        break;
    default:
        break;
    }
}

void Variable::initializeStringArray(unsigned n)
{
    value.stringArray = ElementStore<QString>::create(n);
}

// Gives every slot its own empty element, which the list then owns and deleteArrayList() frees.
// The loop follows the size the store reports, not n.
void Variable::initializeArrayList(unsigned n)
{
    value.arrayList = ElementStore<Variable *>::create(n);
    if (!value.arrayList)
        return;
    for (quint32 i = 0; i < value.arrayList->size(); ++i)
        (*value.arrayList)[i] = newEmptyListElement();
}

// ---- element access ----

unsigned Variable::size() const
{
    // The count comes from the storage and not from the recorded dimensions, so a
    // multi-dimensional array gives its total. A string gives its number of UTF-16 units, and
    // single numbers give 0.
    switch (type.code) {
    case VariableType::String:
        return value.string ? unsigned(value.string->size()) : 0;
    case VariableType::ShortArray:
        return storeSize(value.shortArray);
    case VariableType::IntArray:
        return storeSize(value.intArray);
    case VariableType::FloatArray:
        return storeSize(value.floatArray);
    case VariableType::DoubleArray:
        return storeSize(value.doubleArray);
    case VariableType::BoolArray:
        return storeSize(value.boolArray);
    case VariableType::SeriesArray:
        return value.series ? value.series->count : 0;
    case VariableType::ScaledShortArray:
        return value.scaled ? value.scaled->size() : 0;
    case VariableType::StringArray:
        return storeSize(value.stringArray);
    case VariableType::ArrayList:
        return storeSize(value.arrayList);
    default:
        return 0;
    }
}

// Reads an element of any numeric kind as a double. An index past the end is logged and gives 0.0,
// so the result alone does not tell a bad index from a stored zero.
double Variable::at(unsigned i) const
{
    double x = 0.0;
    switch (type.code) {
    // True reads as -1.0, not 1.0, so code that sums or compares flags has to expect the sign.
    case VariableType::BoolArray: {
        const quint32 n = storeSize(value.boolArray);
        if (i < n)
            return value.boolArray->data()[i] ? -1.0 : 0.0;
        warnIndex("Variable::at", i, n);
        return 0.0;
    }
    case VariableType::ScaledShortArray:
        // The comma expression logs first and then yields 0.0 when there is no scaled object.
        return value.scaled ? value.scaled->at(i) : (warnIndex("Variable::at", i, 0), 0.0);
    default:
        // The lambda is compiled for each source type and converts the element it finds. With an
        // index out of range, x keeps its 0.0.
        if (!visitSource(*this, false, [&](auto source, quint32 n) {
                if (i < n)
                    x = double(source[i]);
                else
                    warnIndex("Variable::at", i, n);
            }))
            return 0.0;
        return x;
    }
}

void Variable::set(unsigned i, double x)
{
    switch (type.code) {
    case VariableType::SeriesArray: {
        SeriesArray *s = value.series;
        if (!s || i >= s->count) {
            warnIndex("Variable::set", i, s ? s->count : 0);
            return;
        }
        // A series stores no elements, only a start and a step, so setting one element moves
        // others too. Element 0 shifts the whole line; a later one keeps the start and changes the
        // slope. With first = 2, setting element 4 to 10 makes the step 2, so element 1 becomes 4.
        // The split also avoids dividing by zero.
        if (i == 0)
            s->first = x;
        else
            s->increment = (x - s->first) / double(i);
        return;
    }
    case VariableType::ScaledShortArray:
        if (value.scaled)
            value.scaled->set(i, x);
        else
            warnIndex("Variable::set", i, 0);
        return;
    default:
        visitPlain(*this, true, [&](auto *data, quint32 n) {
            if (i < n)
                storeReal(data[i], x);
            else
                warnIndex("Variable::set", i, n);
        });
        return;
    }
}

// A separate path for integers, so that plain elements receive the int itself without passing
// through a double.
void Variable::set(unsigned i, int x)
{
    switch (type.code) {
    // The cast to double selects the other overload; without it the call would come back here
    // endlessly.
    case VariableType::SeriesArray:
    case VariableType::ScaledShortArray:
        set(i, double(x));
        return;
    default:
        visitPlain(*this, true, [&](auto *data, quint32 n) {
            if (i < n)
                storeInt(data[i], x);
            else
                warnIndex("Variable::set", i, n);
        });
        return;
    }
}

// Both bounds are included: with 1 and 3, an element of 3 is inside. A NaN element, bounds in
// reverse order, a bad index and a kind without a numeric source all give false.
bool Variable::arrayElementInRange(unsigned i, double low, double high) const
{
    bool inside = false;
    visitSource(*this, false, [&](auto source, quint32 n) {
        if (i >= n) {
            warnIndex("Variable::arrayElementInRange", i, n);
            return;
        }
        const double e = double(source[i]);
        inside = low <= e && e <= high;
    });
    return inside;
}

// A Variable of another kind gives an empty string silently, while a bad index is logged as well.
// An empty result can also be a stored empty string.
QString Variable::stringAt(unsigned i) const
{
    if (type.code != VariableType::StringArray)
        return QString();
    const quint32 n = storeSize(value.stringArray);
    if (i >= n) {
        warnIndex("Variable::stringAt", i, n);
        return QString();
    }
    return (*value.stringArray)[i];
}

// Replaces an existing element only. The array does not grow, so resize() has to come before
// writing past the current end.
void Variable::setString(unsigned i, const QString &s)
{
    if (type.code != VariableType::StringArray)
        return;
    const quint32 n = storeSize(value.stringArray);
    if (i >= n) {
        warnIndex("Variable::setString", i, n);
        return;
    }
    (*value.stringArray)[i] = s;
}

// ---- storage ----

void Variable::resize(unsigned n)
{
    // The numeric cases change the storage but not the recorded dimensions;
    // resizeMultiDimensionalArray() writes those itself before it calls here. String arrays and
    // lists update their first size in their own helpers.
    switch (type.code) {
    // A string can only get shorter: asking for 10 on a text of 4 leaves it unchanged.
    case VariableType::String:
        if (value.string && qsizetype(n) < value.string->size())
            value.string->truncate(qsizetype(n));
        break;
    case VariableType::ShortArray:
        if (value.shortArray)
            value.shortArray->resize(n);
        break;
    case VariableType::IntArray:
        if (value.intArray)
            value.intArray->resize(n);
        break;
    case VariableType::FloatArray:
        if (value.floatArray)
            value.floatArray->resize(n);
        break;
    case VariableType::DoubleArray:
        if (value.doubleArray)
            value.doubleArray->resize(n);
        break;
    case VariableType::BoolArray:
        if (value.boolArray)
            value.boolArray->resize(n);
        break;
    // Only the count changes, so a longer series continues along the same start and step.
    case VariableType::SeriesArray:
        if (value.series)
            value.series->count = n;
        break;
    case VariableType::ScaledShortArray:
        if (value.scaled)
            value.scaled->resize(n);
        break;
    case VariableType::StringArray:
        resizeStringArray(toSize(n));
        break;
    case VariableType::ArrayList:
        resizeArrayList(toSize(n));
        break;
    default:
        break;
    }
}

// Negative lengths count as 0, and an unchanged length returns early.
void Variable::resizeStringArray(int n)
{
    if (type.code != VariableType::StringArray || !value.stringArray)
        return;
    const quint32 wanted = quint32(qMax(n, 0));
    if (wanted == value.stringArray->size())
        return;
    value.stringArray->resize(wanted);
    // Read back from the store rather than taken from the request, so the recorded size is what
    // the store really holds.
    dimensionSizes[0] = toSize(value.stringArray->size());
}

// The list owns its elements, so a change of length must also create or delete Variables. Negative
// lengths count as 0.
void Variable::resizeArrayList(int n)
{
    ElementStore<Variable *> *list = value.arrayList;
    if (type.code != VariableType::ArrayList || !list)
        return;
    const quint32 wanted = quint32(qMax(n, 0));
    const quint32 old = list->size();
    if (wanted == old)
        return;
    if (wanted < old) {
        // Elements past the new end are deleted while their pointers can still be reached; after
        // the resize they would leak. Going from 5 to 3 deletes elements 3 and 4.
        for (quint32 i = wanted; i < old; ++i)
            deleteListElement((*list)[i]);
        list->resize(wanted);
    } else if (list->tryResize(wanted)) {
        // The old pointers stay where they are and only the added slots need an element. Going
        // from 2 to 5 fills slots 2, 3 and 4.
        for (quint32 i = old; i < wanted; ++i)
            (*list)[i] = newEmptyListElement();
    } else {
        // no memory for the longer list: it loses its elements, as any failed store does
        for (quint32 i = 0; i < old; ++i)
            deleteListElement((*list)[i]);
        // Must follow the loop, which needs the pointers that this call gives up.
        list->release();
    }
    dimensionSizes[0] = toSize(list->size());
}

void Variable::zeroArray()
{
    switch (type.code) {
    case VariableType::SeriesArray:
        // There are no elements to clear, so start and step become 0 and each element reads as 0.
        // The count stays.
        if (value.series) {
            value.series->first = 0.0;
            value.series->increment = 0.0;
        }
        break;
    // Clears the samples alone; the other contents of the scaled object remain.
    case VariableType::ScaledShortArray:
        if (value.scaled && value.scaled->hasSamples())
            std::memset(value.scaled->data(), 0, size_t(value.scaled->size()) * sizeof(qint16));
        break;
    default:
        // Zero bytes mean 0 for integers, 0.0 for IEEE floating-point numbers and false for bool.
        // The same fill would corrupt elements that manage memory, such as QString, and would lose
        // the pointers of a list. A store without elements is skipped.
        visitPlain(*this, true, [](auto *data, quint32 n) {
            if (data)
                std::memset(static_cast<void *>(data), 0, size_t(n) * sizeof(*data));
        });
        break;
    }
}

// Frees the storage but leaves type and dimensions as they were. Each pointer becomes null, so a
// repeated call does nothing. A reference returns at once with its pointer intact, because the
// owner frees that storage.
void Variable::deleteArray()
{
    if (reference)
        return;
    switch (type.code) {
    case VariableType::String:
        delete value.string;
        value.string = nullptr;
        break;
    case VariableType::ShortArray:
        delete value.shortArray;
        value.shortArray = nullptr;
        break;
    case VariableType::IntArray:
        delete value.intArray;
        value.intArray = nullptr;
        break;
    case VariableType::FloatArray:
        delete value.floatArray;
        value.floatArray = nullptr;
        break;
    case VariableType::DoubleArray:
        delete value.doubleArray;
        value.doubleArray = nullptr;
        break;
    case VariableType::BoolArray:
        delete value.boolArray;
        value.boolArray = nullptr;
        break;
    case VariableType::SeriesArray:
        delete value.series;
        value.series = nullptr;
        break;
    case VariableType::ScaledShortArray:
        deleteScaledShortArray();
        break;
    case VariableType::StringArray:
        deleteStringArray();
        break;
    case VariableType::ArrayList:
        deleteArrayList();
        break;
    default:
        break;
    }
}

// This helper and the two below check the kind but not the reference mark; deleteArray() does that
// before calling them, so a direct call must not be made on a reference.
void Variable::deleteScaledShortArray()
{
    if (type.code != VariableType::ScaledShortArray)
        return;
    delete value.scaled; // its destructor deletes the samples first
    value.scaled = nullptr;
}

void Variable::deleteStringArray()
{
    if (type.code != VariableType::StringArray)
        return;
    delete value.stringArray;
    value.stringArray = nullptr;
}

// Frees the elements before the store that holds their pointers. An element that is itself a list
// comes back here through deleteArray(), so nested lists are freed to any depth.
void Variable::deleteArrayList()
{
    if (type.code != VariableType::ArrayList)
        return;
    if (ElementStore<Variable *> *list = value.arrayList) {
        for (quint32 i = 0; i < list->size(); ++i)
            deleteListElement((*list)[i]);
        delete list;
    }
    value.arrayList = nullptr;
}

// No failure is recorded when storage is made; a missing element pointer is the only sign, so this
// can be asked at any later time. Strings, string arrays, lists, series and single numbers give
// false even if their allocation failed.
bool Variable::memoryError() const
{
    switch (type.code) {
    case VariableType::ShortArray:
        return !storeData(value.shortArray);
    case VariableType::IntArray:
        return !storeData(value.intArray);
    case VariableType::FloatArray:
        return !storeData(value.floatArray);
    case VariableType::DoubleArray:
        return !storeData(value.doubleArray);
    case VariableType::BoolArray:
        return !storeData(value.boolArray);
    // Two allocations are involved here, the object and its samples, and the lack of either
    // counts.
    case VariableType::ScaledShortArray:
        return !value.scaled || !value.scaled->hasSamples();
    default:
        return false;
    }
}

qint64 Variable::sizeInBytes() const
{
    // Widened to 64 bits before the multiplications below: 600000000 doubles make 4800000000
    // bytes, more than 32 bits can hold.
    const qint64 n = size();
    switch (type.code) {
    case VariableType::Int:
        return 4;
    case VariableType::Double:
        return 8;
    case VariableType::Bool:
        return 1;
    case VariableType::String:
        return n + 4;
    case VariableType::ShortArray:
        return 2 * n;
    case VariableType::IntArray:
    case VariableType::FloatArray:
        return 4 * n;
    case VariableType::DoubleArray:
        return 8 * n;
    case VariableType::BoolArray:
        return n;
    // The same for any count, since the elements are computed and not stored.
    case VariableType::SeriesArray:
        return 16;
    case VariableType::ScaledShortArray:
        return 2 * n + 16;
    // A flat allowance per string, whatever its length, so 10 strings count as 2560. Lists fall to
    // the default and report 0, their elements not being added up.
    case VariableType::StringArray:
        return 256 * n;
    default:
        return 0;
    }
}

// ---- typed views ----

qint16 *Variable::shortData() const
{
    // Null means another kind or a store without elements, so callers test the pointer before use.
    // The memory stays with the store: a pointer obtained here must not be kept across a resize,
    // reallocation or deleteArray(). The views below follow the same rule.
    return type.code == VariableType::ShortArray ? storeData(value.shortArray) : nullptr;
}

qint32 *Variable::intData() const
{
    return type.code == VariableType::IntArray ? storeData(value.intArray) : nullptr;
}

float *Variable::floatData() const
{
    return type.code == VariableType::FloatArray ? storeData(value.floatArray) : nullptr;
}

double *Variable::doubleData() const
{
    return type.code == VariableType::DoubleArray ? storeData(value.doubleArray) : nullptr;
}

bool *Variable::boolData() const
{
    return type.code == VariableType::BoolArray ? storeData(value.boolArray) : nullptr;
}

// Hands out the object itself, so writing its count, start or step changes this Variable directly.
SeriesArray *Variable::seriesArray() const
{
    return type.code == VariableType::SeriesArray ? value.series : nullptr;
}

ScaledShortArray *Variable::scaledArray() const
{
    return type.code == VariableType::ScaledShortArray ? value.scaled : nullptr;
}

// The element remains owned by the list and must not be deleted by the caller. Null can mean
// another kind, a bad index, which is logged, or a slot whose element could not be allocated.
Variable *Variable::arrayListElement(unsigned i) const
{
    if (type.code != VariableType::ArrayList)
        return nullptr;
    const quint32 n = storeSize(value.arrayList);
    if (i >= n) {
        warnIndex("Variable::arrayListElement", i, n);
        return nullptr;
    }
    return (*value.arrayList)[i];
}

bool Variable::isNumericArray() const
{
    const qint32 k = type.code;
    // Depends on the order of the type codes: whatever lies from ShortArray to DoubleArray counts
    // as numeric, so a new code placed in that span is accepted without a change here. Series and
    // scaled arrays are named separately.
    return (k >= VariableType::ShortArray && k <= VariableType::DoubleArray)
        || k == VariableType::SeriesArray || k == VariableType::ScaledShortArray;
}

bool Variable::isArray() const
{
    // Also relies on the code order, with ShortArray first and ArrayList last; an array kind
    // numbered outside that span would not be recognised.
    return type.code >= VariableType::ShortArray && type.code <= VariableType::ArrayList;
}
