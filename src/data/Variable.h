#pragma once
// The typed value: scalars, strings and the array kinds that every number of the
// program lives in (interpreter variables, expression results, column data, buffers).

#include <QtGlobal>

#include <type_traits>

class QString;
class SeriesArray;
class ScaledShortArray;
class Variable;
template<typename T>
class ElementStore;
class StoreArena;

// The kind of a Variable: a 32-bit code.
struct VariableType
{
    // Keep in step with Variable::Value and the dispatch in Variable*.cpp.
    enum Code : qint32 {
        Int = 0,
        Double = 1,
        Bool = 2,
        String = 3,
        ShortArray = 4,
        IntArray = 5,
        FloatArray = 6,
        DoubleArray = 7,
        BoolArray = 8,
        SeriesArray = 9,
        ScaledShortArray = 10,
        StringArray = 11,
        ArrayList = 12,
        Reference = 13,
    };

    constexpr VariableType() = default;
    constexpr VariableType(qint32 kind)
        : code(kind)
    { }
    friend constexpr bool operator==(VariableType a, VariableType b) { return a.code == b.code; }

    qint32 code = Int;
};

// A plain value without destructor: copies share storage, and storage is released only by
// deleteArray(). The storage of kinds 3-12 lives in heap objects reached through the 8-byte
// value, so that a resize through any copy is seen by every copy.
// Nothing here throws; exhausted memory leaves "no element store" (see memoryError()).
class Variable
{
public:
    // The 8-byte value: a scalar, a pointer to the owned storage object, or (kind 13) the
    // interpreter's stack location as opaque bytes.
    union Value {
        quint64 bits; // all eight bytes
        qint32 intValue; // kind 0
        double doubleValue; // kind 1
        bool boolValue; // kind 2
        QString *string; // kind 3
        ElementStore<qint16> *shortArray; // kind 4
        ElementStore<qint32> *intArray; // kind 5
        ElementStore<float> *floatArray; // kind 6
        ElementStore<double> *doubleArray; // kind 7
        ElementStore<bool> *boolArray; // kind 8, one byte per element
        SeriesArray *series; // kind 9
        ScaledShortArray *scaled; // kind 10
        ElementStore<QString> *stringArray; // kind 11
        ElementStore<Variable *> *arrayList; // kind 12, each element owned
        unsigned char stackLocation[8]; // kind 13
    };

    // ---- construction and (re)initialisation; none releases what the variable held ----

    Variable() { value.bits = 0; } // the int 0
    // Kind t with an empty value: 0, an empty string, arrays of no elements, a series with
    // first and increment 1.0, a scaled array without samples.
    explicit Variable(const VariableType &t);
    // initialize(t, n) then zeroArray(): a series made this way has first and increment 0.
    Variable(const VariableType &t, unsigned n);

    // Kind t with n elements (not meant to be read before written; they hold 0).
    void initialize(const VariableType &t, unsigned n);
    // Gives a short, int, float, double or scaled array n elements whose values are left
    // unset, for a reader that writes every one; the old elements are released. False for
    // another kind or without memory, leaving no elements. A reader writing on several
    // threads passes mapPages false: its writes map the pages (see ElementStore). With an
    // arena, the elements lie in it while it has room.
    bool allocateUninitialised(unsigned n, bool mapPages = true, StoreArena *arena = nullptr);
    // Kind t with dims dimensions of the given sizes (last index fastest). Only kinds 4-10
    // get storage; the others get none (a pointer left from another kind is cleared).
    void initializeArray(const VariableType &t, int dims, const int *sizes);
    void resizeMultiDimensionalArray(int dims, const int *sizes);
    void initializeStringArray(unsigned n);
    void initializeArrayList(unsigned n);

    // ---- element access (an index out of range reads 0.0, writes nothing, and warns) ----

    unsigned size() const;
    double at(unsigned i) const;
    void set(unsigned i, double x);
    void set(unsigned i, int x);
    bool arrayElementInRange(unsigned i, double low, double high) const;
    QString stringAt(unsigned i) const;
    void setString(unsigned i, const QString &s);

    // ---- storage ----

    void resize(unsigned n);
    void resizeStringArray(int n);
    void resizeArrayList(int n);
    void zeroArray();
    void deleteArray();
    void deleteScaledShortArray();
    void deleteStringArray();
    void deleteArrayList();
    bool memoryError() const;
    qint64 sizeInBytes() const;

    // Typed views of the storage: null when this is not of that kind or has no store.
    qint16 *shortData() const;
    qint32 *intData() const;
    float *floatData() const;
    double *doubleData() const;
    bool *boolData() const;
    SeriesArray *seriesArray() const;
    ScaledShortArray *scaledArray() const;
    Variable *arrayListElement(unsigned i) const;

    bool isNumericArray() const; // kinds 4-7, 9, 10
    bool isArray() const; // kinds 4-12

    // ---- whole-array queries ----

    double maxElement() const;
    double minElement() const;
    double minPositiveElement() const; // 3.4028234663852886e38 when there is none
    bool hasZeroElement(bool rounded) const;

    // ---- copies and conversions ----

    bool deepCopy();
    bool convertToShortArray();
    bool convertToIntArray();
    bool convertToFloatArray();
    bool convertToDoubleArray();
    bool convertToBoolArray();
    bool convertToScaledShortArray();

    void copyArray(const Variable *src);
    void copyArrayRange(const Variable *src, unsigned first, unsigned last);
    void copySubArray(const Variable *src, unsigned k, const unsigned *indexes);
    void copyArrayElement(const Variable &src, unsigned i);
    void replaceRangeWithArray(unsigned first, unsigned last, const Variable &src);

    void copyFromArray(const bool *values, unsigned n);
    void copyFromArray(const qint16 *values, unsigned n);
    void copyFromArray(const qint32 *values, unsigned n);
    void copyFromArray(const float *values, unsigned n);
    void copyFromArray(const double *values, unsigned n);
    void copyToArray(bool *values, unsigned n) const;
    void copyToArray(qint16 *values, unsigned n) const;
    void copyToArray(qint32 *values, unsigned n) const;
    void copyToArray(float *values, unsigned n) const;
    void copyToArray(double *values, unsigned n) const;

    // ---- arithmetic, in place ("by": this op c; "into"/"From": c op this) ----

    void plus(int c);
    void plus(double c);
    void minus(int c);
    void minus(double c);
    void minusFrom(int c);
    void minusFrom(double c);
    void multiplyBy(int c);
    void multiplyBy(double c);
    void divideBy(int c);
    void divideBy(double c);
    void divideInto(int c);
    void divideInto(double c);
    void integerDivideBy(int c);
    void integerDivideBy(double c);
    void integerDivideInto(int c);
    void integerDivideInto(double c);
    void moduloBy(int c);
    void moduloBy(double c);
    void moduloInto(int c);
    void moduloInto(double c);
    void power(double c);
    void unaryMinus();

    // Element by element over the shorter length; this ends with that length.
    void plus(const Variable &f);
    void minus(const Variable &f);
    void multiplyBy(const Variable &f);
    void divideBy(const Variable &f);
    void integerDivideBy(const Variable &f);
    void moduloBy(const Variable &f);

    // Scalars only.
    void minusFrom(const Variable &f);
    void divideInto(const Variable &f);
    void bitwiseOr(const Variable &f);
    void bitwiseAnd(const Variable &f);
    void bitShiftRight(const Variable &f);
    void bitShiftLeft(const Variable &f);
    void bitShiftRightThis(const Variable &f);
    void bitShiftLeftThis(const Variable &f);

    // Bool arrays only.
    void orWith(const Variable &f);
    void andWith(const Variable &f);

    // ---- fields, in this order ----

    VariableType type; // the kind
    Value value; // scalar, storage pointer or stack location
    bool reference = false; // the storage belongs to another holder
    qint32 dimensionCount = 1; // 1 unless made multi-dimensional
    qint32 dimensionSizes[6] = {}; // the first is the length given at creation

private:
    void setDimensions(unsigned firstSize);
};

static_assert(
    std::is_trivially_copyable_v<Variable>, "the interpreter's stacks move variables bitwise");
