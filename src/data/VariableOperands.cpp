// In-place arithmetic with another Variable as the operand.

#include "data/Variable.h"

#include "data/VariableArithmeticHelpers.h"

#include <QDebug>

using namespace variableElements;

namespace {

// Used as a template argument, so the operation is fixed at compile time and the element loops do
// not choose it anew.
enum class Combine { Add, Sub, Mul, Div };

template<Combine Op>
qint32 combineInts(qint32 a, qint32 b)
{
    switch (Op) {
    case Combine::Add:
        return wrapAdd(a, b);
    case Combine::Sub:
        return wrapSub(a, b);
    case Combine::Mul:
        return wrapMul(a, b);
    // Division by 0 gives 0 here, while combineReals gives an infinity or NaN; the kinds of the
    // operands decide which rule applies.
    case Combine::Div:
        return wrapDiv(a, b);
    }
    return 0;
}

template<Combine Op>
double combineReals(double a, double b)
{
    switch (Op) {
    case Combine::Add:
        return a + b;
    case Combine::Sub:
        return a - b;
    case Combine::Mul:
        return a * b;
    case Combine::Div:
        return a / b;
    }
    return 0.0;
}

// Promotion order short < int < float < double; series and scaled count as double.
int rankOf(qint32 kind)
{
    switch (kind) {
    case VariableType::ShortArray:
        return 0;
    case VariableType::IntArray:
        return 1;
    case VariableType::FloatArray:
        return 2;
    case VariableType::DoubleArray:
    case VariableType::SeriesArray:
    case VariableType::ScaledShortArray:
        return 3;
    default:
        // Scalars, strings and bool arrays have no rank; callers treat a negative rank as an
        // unsupported operand.
        return -1;
    }
}

bool convertToRank(Variable &v, int rank)
{
    switch (rank) {
    case 1:
        return v.convertToIntArray();
    case 2:
        return v.convertToFloatArray();
    case 3:
        return v.convertToDoubleArray();
    // Rank 0 needs no conversion, as short is the lowest kind.
    default:
        return true;
    }
}

// Converts v with convert(); a series longer than n is cut to n first, as the result is,
// so that a long series is never expanded for a short operand. On failure v is unchanged.
template<typename Convert>
bool convertForLength(Variable &v, quint32 n, Convert convert)
{
    // For a series of a million elements and n = 3, the count is set to 3 and three elements are
    // converted. This changes the series object itself, so v must not share it; the callers make a
    // borrowed v private first.
    SeriesArray *series = v.seriesArray();
    const quint32 kept = qMax(n, 1u); // an empty result still gets the converted kind
    if (!series || series->count <= kept)
        return convert(v);
    const quint32 count = series->count;
    series->count = kept;
    if (convert(v))
        return true;
    // The conversion failed and the series is still in place, so its full length is put back.
    series->count = count;
    return false;
}

bool isScalarNumber(const Variable &v)
{
    return v.type.code == VariableType::Int || v.type.code == VariableType::Double;
}

// The caller must have checked isScalarNumber: any other kind would have its union bits read as a
// double.
double scalarValue(const Variable &v)
{
    return v.type.code == VariableType::Int ? double(v.value.intValue) : v.value.doubleValue;
}

// A double is rounded by floor(x + 0.5), so 2.5 counts as 3 and -2.5 as -2.
qint32 roundedScalar(const Variable &v)
{
    return v.type.code == VariableType::Int ? v.value.intValue : roundToInt(v.value.doubleValue);
}

// The operand as read by an element-by-element member. When it shares this variable's
// storage without being this variable, a conversion of this would release what the
// operand reads, so the operand gets a private copy first.
class Operand
{
public:
    Operand(const Variable &self, const Variable &f)
        : m_operand(&f)
    {
        // Equal bits mean shared storage only for kinds that hold a pointer; two equal scalars
        // match without sharing anything. A null pointer has nothing to protect.
        const bool storage = f.type.code >= VariableType::String
            && f.type.code <= VariableType::ArrayList && f.value.bits != 0;
        // When f is this very variable no copy is needed: a conversion changes both sides
        // together, and each element is read before it is written.
        if (&f != &self && storage && f.type == self.type && f.value.bits == self.value.bits) {
            m_copy = f;
            m_copy.reference = false;
            m_ok = m_copy.deepCopy();
            // Set even when the copy failed, so that the destructor clears away whatever deepCopy
            // left in m_copy.
            m_owned = true;
            m_operand = &m_copy;
        }
    }
    ~Operand()
    {
        if (m_owned)
            m_copy.deleteArray();
    }
    // m_operand may point at the object's own m_copy, so a copied Operand would point into the
    // first one and release the same storage again.
    Operand(const Operand &) = delete;
    Operand &operator=(const Operand &) = delete;

    // False when the private copy could not be made; the callers then return before touching any
    // element.
    bool ok() const { return m_ok; }
    const Variable &get() const { return *m_operand; }

private:
    // Points at the caller's variable or at m_copy, so the caller's variable must outlive this
    // object.
    const Variable *m_operand;
    Variable m_copy;
    bool m_owned = false;
    bool m_ok = true;
};

// this[i] = combine(this[i], f[i]) for i < n; this is a plain array of at least the rank
// of f.
template<typename Combiner>
void combineArrays(Variable &v, const Variable &f, quint32 n, Combiner combiner)
{
    // The two nested visits settle both element types before the loop starts. n must not exceed
    // either size, as the views do no range check.
    visitPlain(v, false, [&](auto *data, quint32) {
        visitSource(f, false, [&](auto source, quint32) {
            for (quint32 i = 0; i < n; ++i)
                combiner(data[i], source[i]);
        });
    });
}

template<Combine Op>
void elementwise(Variable &v, const Variable &fIn, const char *name)
{
    // Has to come before Operand is built: once v has its own storage it no longer matches the
    // operand's pointer, and a second copy is avoided.
    if (v.reference)
        v.deepCopy();
    const Operand operand(v, fIn);
    if (!operand.ok())
        return;
    const Variable &f = operand.get();
    // Taken before any conversion, so that a long series can be cut to the common length instead
    // of being expanded in full.
    const quint32 n = qMin(v.size(), f.size());
    const qint32 vk = v.type.code;
    const qint32 fk = f.type.code;

    if (vk == VariableType::Int) {
        if (fk == VariableType::Int) {
            // Two ints stay int, so 7 divided by 2 gives 3. With a double operand the variable
            // becomes a double, and 7 divided by 2.0 gives 3.5.
            v.value.intValue = combineInts<Op>(v.value.intValue, f.value.intValue);
        } else if (fk == VariableType::Double) {
            const double r = combineReals<Op>(v.value.intValue, f.value.doubleValue);
            v.type = VariableType::Double;
            v.value.doubleValue = r;
        } else {
            qDebug("%s( Variable &f ): int * array type not supported", name);
        }
        return;
    }
    if (vk == VariableType::Double) {
        if (isScalarNumber(f))
            v.value.doubleValue = combineReals<Op>(v.value.doubleValue, scalarValue(f));
        else
            qDebug("%s( Variable &f ): double * array type not supported", name);
        return;
    }

    const int vr = rankOf(vk);
    const int fr = rankOf(fk);
    // Reached by bool and string operands and by an array combined with a scalar. No elements are
    // combined, yet v is still cut to the common length.
    if (vr < 0 || fr < 0) {
        qDebug("%s( Variable &f ): unknow array type", name);
        v.resize(n);
        return;
    }
    // The result need not fit the old form: the series 0, 1, 2 multiplied by itself gives 0, 1, 4,
    // which has no constant step. So both computed kinds become double arrays first.
    if (vk == VariableType::SeriesArray || vk == VariableType::ScaledShortArray) {
        if (!convertForLength(v, n, [](Variable &x) { return x.convertToDoubleArray(); }))
            return;
    } else if (fr > vr && !convertToRank(v, fr)) {
        return;
    }
    combineArrays(v, f, n, [](auto &e, auto x) {
        using T = std::remove_reference_t<decltype(e)>;
        // Integer rules apply when both elements are integers: for shorts 32767 + 1 wraps to
        // -32768. Any real operand sends the pair through double.
        if constexpr (std::is_integral_v<T> && std::is_integral_v<decltype(x)>)
            storeInt(e, combineInts<Op>(qint32(e), qint32(x)));
        else
            storeReal(e, combineReals<Op>(double(e), double(x)));
    });
    // Cut last, after the combined elements are in place; arrays of 5 and 3 elements leave 3.
    v.resize(n);
}

// Integer division and remainder element by element: the result is an int array, except
// that short by short stays short; floating or computed divisors are rounded first.
template<bool Remainder>
void integerElementwise(Variable &v, const Variable &fIn, const char *name)
{
    // Quotients are cut towards zero and remainders follow the dividend: -7 by 2 gives -3 and -1.
    // A divisor of 0 gives 0 in both cases.
    const auto op = [](qint32 a, qint32 b) { return Remainder ? wrapMod(a, b) : wrapDiv(a, b); };
    if (v.reference)
        v.deepCopy();
    const Operand operand(v, fIn);
    if (!operand.ok())
        return;
    const Variable &f = operand.get();
    const quint32 n = qMin(v.size(), f.size());
    const qint32 vk = v.type.code;
    const qint32 fk = f.type.code;

    if (vk == VariableType::Int) {
        if (isScalarNumber(f))
            v.value.intValue = op(v.value.intValue, roundedScalar(f));
        else
            qDebug("%s( Variable &f ): int * array type not supported", name);
        return;
    }
    if (vk == VariableType::Double) {
        // Both sides are rounded but the variable stays a double: 7.6 by 2 is computed as 8 / 2
        // and stored as 4.0.
        if (isScalarNumber(f))
            v.value.doubleValue = op(roundToInt(v.value.doubleValue), roundedScalar(f));
        else
            qDebug("%s( Variable &f ): double * array type not supported", name);
        return;
    }

    if (rankOf(vk) < 0 || rankOf(fk) < 0) {
        qDebug("%s( Variable &f ): unknow array type", name);
        v.resize(n);
        return;
    }
    // The pair is computed in 32 bits and narrowed on storing, so -32768 divided by -1 gives
    // 32768, which is kept as -32768 in a short array.
    const bool shortByShort = vk == VariableType::ShortArray && fk == VariableType::ShortArray;
    // The dividend is rounded to int before dividing, so 2.5 counts as 3. When the conversion
    // fails v keeps its old kind and elements.
    if (!shortByShort
        && !convertForLength(v, n, [](Variable &x) { return x.convertToIntArray(); })) {
        return;
    }
    combineArrays(v, f, n, [op](auto &e, auto x) {
        // Rounding can turn a small divisor into 0: 0.4 becomes 0, and the result is then 0.
        qint32 divisor;
        if constexpr (std::is_integral_v<decltype(x)>)
            divisor = qint32(x);
        else
            divisor = roundToInt(double(x));
        storeInt(e, op(qint32(e), divisor));
    });
    v.resize(n);
}

} // namespace

void Variable::plus(const Variable &f) { elementwise<Combine::Add>(*this, f, "plus"); }
void Variable::minus(const Variable &f) { elementwise<Combine::Sub>(*this, f, "minus"); }
void Variable::multiplyBy(const Variable &f) { elementwise<Combine::Mul>(*this, f, "multiplyBy"); }
void Variable::divideBy(const Variable &f) { elementwise<Combine::Div>(*this, f, "divideBy"); }

void Variable::integerDivideBy(const Variable &f)
{
    integerElementwise<false>(*this, f, "integerDivideBy");
}

void Variable::moduloBy(const Variable &f) { integerElementwise<true>(*this, f, "moduloBy"); }

// ---- scalars only ----

void Variable::minusFrom(const Variable &f)
{
    if (reference)
        deepCopy();
    if (!isScalarNumber(*this)) {
        qDebug("minusFrom: array type not handled");
        return;
    }
    if (!isScalarNumber(f)) {
        qDebug("minusFrom( Variable &f ): array type not supported");
        return;
    }
    if (type.code == VariableType::Int && f.type.code == VariableType::Int) {
        value.intValue = wrapSub(f.value.intValue, value.intValue);
        return;
    }
    // Computed before the type changes, because scalarValue picks the union member by type and f
    // may be this same variable.
    const double r = scalarValue(f) - scalarValue(*this);
    type = VariableType::Double;
    value.doubleValue = r;
}

void Variable::divideInto(const Variable &f)
{
    if (reference)
        deepCopy();
    if (!isScalarNumber(*this)) {
        qDebug("divideInto: array type not handled");
        return;
    }
    if (!isScalarNumber(f)) {
        qDebug("divideInto( Variable &f ): array type not supported");
        return;
    }
    if (type.code == VariableType::Int && f.type.code == VariableType::Int) {
        // With this holding 2 and f holding 7 the result is 3; with this holding 0 it is 0. Once
        // either side is a double the real quotient below is used, giving 3.5 for the first case.
        value.intValue = wrapDiv(f.value.intValue, value.intValue);
        return;
    }
    const double r = scalarValue(f) / scalarValue(*this);
    type = VariableType::Double;
    value.doubleValue = r;
}

namespace {

// this (an int) combined with f (an int, or a double rounded).
template<typename Op>
void intWithOperand(
    Variable &v, const Variable &f, const char *thisMessage, const char *operandMessage, Op op)
{
    if (v.reference)
        v.deepCopy();
    // This variable must already be an int; a double here is refused, although a double operand is
    // accepted and rounded.
    if (v.type.code != VariableType::Int) {
        qDebug("%s", thisMessage);
        return;
    }
    if (!isScalarNumber(f)) {
        qDebug("%s", operandMessage);
        return;
    }
    // For 5 | 1.5 the operand rounds to 2 and the result is 7.
    v.value.intValue = op(v.value.intValue, roundedScalar(f));
}

// The int f shifted by this (an int, or a double rounded); this becomes that int.
template<typename Op>
void shiftOperand(
    Variable &v, const Variable &f, const char *operandMessage, const char *thisMessage, Op op)
{
    if (v.reference)
        v.deepCopy();
    if (f.type.code != VariableType::Int) {
        qDebug("%s", operandMessage);
        return;
    }
    if (!isScalarNumber(v)) {
        qDebug("%s", thisMessage);
        return;
    }
    // The roles are swapped against intWithOperand: this variable supplies the count and f the
    // number to shift. With this holding 3 and f holding 5, a left shift gives 40. The count is
    // read before type and value are replaced.
    const qint32 count = roundedScalar(v);
    v.type = VariableType::Int;
    v.value.bits = 0;
    v.value.intValue = op(f.value.intValue, count);
}

} // namespace

void Variable::bitwiseOr(const Variable &f)
{
    intWithOperand(*this, f, "bitwiseOr: non-int type not handled",
        "bitwiseOr( Variable &f ): array type not supported",
        [](qint32 a, qint32 b) { return a | b; });
}

void Variable::bitwiseAnd(const Variable &f)
{
    intWithOperand(*this, f, "bitwiseAnd: non-int type not handled",
        "bitwiseAnd( Variable &f ): array type not supported",
        [](qint32 a, qint32 b) { return a & b; });
}

void Variable::bitShiftRight(const Variable &f)
{
    // The count is taken modulo 32, so 33 shifts by 1. The sign is kept: -8 shifted right by 1
    // gives -4.
    intWithOperand(*this, f, "bitShiftRight: non-int type not handled",
        "bitShiftRight( Variable &f ): array type not supported", shiftRight);
}

void Variable::bitShiftLeft(const Variable &f)
{
    // Bits pushed out at the top are dropped, and the count is again reduced to its low five bits,
    // so a shift by 32 leaves the value as it is.
    intWithOperand(*this, f, "bitShiftLeft: non-int type not handled",
        "bitShiftLeft( Variable &f ): array type not supported", shiftLeft);
}

void Variable::bitShiftRightThis(const Variable &f)
{
    shiftOperand(*this, f, "bitShiftRightThis( Variable &f ): non-int type not supported",
        "bitShiftRightThis: array type not handled", shiftRight);
}

void Variable::bitShiftLeftThis(const Variable &f)
{
    shiftOperand(*this, f, "bitShiftLeftThis( Variable &f ): non-int type not supported",
        "bitShiftLeftThis: array type not handled", shiftLeft);
}

// ---- bool arrays ----

namespace {

template<typename Op>
void combineBools(Variable &v, const Variable &f, Op op)
{
    if (v.reference)
        v.deepCopy();
    // Any other pair of kinds is passed over without a message, and v keeps its length.
    if (v.type.code != VariableType::BoolArray || f.type.code != VariableType::BoolArray)
        return;
    const quint32 n = qMin(v.size(), f.size());
    // Fetched after deepCopy, which replaces the store; a pointer taken earlier would still lead
    // to the borrowed elements.
    bool *data = v.boolData();
    const bool *other = f.boolData();
    for (quint32 i = 0; i < n; ++i)
        data[i] = op(data[i], other[i]);
    // The result has the length of the shorter array: 5 bools combined with 3 leave 3.
    v.resize(n);
}

} // namespace

void Variable::orWith(const Variable &f)
{
    combineBools(*this, f, [](bool a, bool b) { return a || b; });
}

void Variable::andWith(const Variable &f)
{
    combineBools(*this, f, [](bool a, bool b) { return a && b; });
}
