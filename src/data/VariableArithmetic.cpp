// In-place arithmetic with a plain number operand.

#include "data/Variable.h"

#include "data/VariableArithmeticHelpers.h"

#include <QDebug>

#include <cmath>

using namespace variableElements;

// Applies one plain number to a Variable in place, with the kind in type.code choosing the work.
// Storage marked as belonging to another holder goes through deepCopy() before the write. Int
// scalars and integer elements pass through the wrap helpers when the operand is an int; a double
// operand usually turns short and int arrays into double arrays first, while an Int scalar stays
// Int and is rounded. Series and scaled arrays are changed through their two coefficients as long
// as the result is still linear, and are otherwise expanded or recomputed sample by sample. Kinds
// without a case only produce a debug message.
void Variable::plus(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapAdd(value.intValue, c);
        return;
    case VariableType::Double:
        value.doubleValue += c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        // Two lambdas are passed so that integer elements are added as qint32 and real ones as
        // double. No conversion happens here, so an int operand leaves the array's kind as it was.
        eachElement(
            *this, [c](qint32 e) { return wrapAdd(e, c); }, [c](double e) { return e + c; });
        return;
    // Shifting the first value moves the whole series, since the others follow from it by the
    // increment: 2, 5, 8 plus 10 is first 12 with increment 3, giving 12, 15, 18.
    case VariableType::SeriesArray:
        if (value.series)
            value.series->first += c;
        return;
    case VariableType::ScaledShortArray:
        if (value.scaled)
            value.scaled->offset += c;
        return;
    default:
        qDebug("plus: unknow numeric/array type");
    }
}

// Unlike the int overload, this one can change the kind: a short or int array ends up as a double
// array. Code that keeps a typed pointer such as intData() must fetch it again afterwards.
void Variable::plus(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        // The sum is formed as a double and then brought back to an int, because a scalar keeps
        // its kind: 5 plus 2.25 is 7.25 and is stored as 7.
        value.intValue = roundToInt(value.intValue + c);
        return;
    case VariableType::Double:
        value.doubleValue += c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
        // Integer storage could not hold the fraction: element 3 plus 0.5 has to become 3.5. When
        // the conversion fails, the method returns before any arithmetic is done.
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return e + c; });
        return;
    case VariableType::SeriesArray:
        if (value.series)
            value.series->first += c;
        return;
    case VariableType::ScaledShortArray:
        if (value.scaled)
            value.scaled->offset += c;
        return;
    default:
        qDebug("plus: unknow numeric/array type");
    }
}

// Not replaceable by plus(-c): for c = -2147483648 the negation itself overflows a 32-bit int.
void Variable::minus(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapSub(value.intValue, c);
        return;
    case VariableType::Double:
        value.doubleValue -= c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapSub(e, c); }, [c](double e) { return e - c; });
        return;
    case VariableType::SeriesArray:
        if (value.series)
            value.series->first -= c;
        return;
    // Each real value is sample * scale + offset, so subtracting a constant concerns the offset
    // alone and the stored samples need no pass.
    case VariableType::ScaledShortArray:
        if (value.scaled)
            value.scaled->offset -= c;
        return;
    default:
        qDebug("minus: unknow numeric/array type");
    }
}

void Variable::minus(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = roundToInt(value.intValue - c);
        return;
    case VariableType::Double:
        value.doubleValue -= c;
        return;
    // The conversion must come before eachReal, and the fall-through then treats the array as the
    // double array it has become. Float arrays enter below it and stay float, although the lambda
    // computes in double.
    case VariableType::ShortArray:
    case VariableType::IntArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return e - c; });
        return;
    case VariableType::SeriesArray:
        if (value.series)
            value.series->first -= c;
        return;
    case VariableType::ScaledShortArray:
        if (value.scaled)
            value.scaled->offset -= c;
        return;
    default:
        qDebug("minus: unknow numeric/array type");
    }
}

namespace {

// Computes c minus each element without expanding the series: c - (first + i * increment) equals
// (c - first) - i * increment, so both fields change. With first 2, increment 3 and c = 10, the
// values 2, 5, 8 become 8, 5, 2, held as first 8 and increment -3. A null series is left alone.
void subtractSeriesFrom(SeriesArray *s, double c)
{
    if (!s)
        return;
    s->first = c - s->first;
    s->increment = -s->increment;
}

// The same identity for scaled samples: c - (sample * scale + offset) is sample * -scale + (c -
// offset). With scale 0.5, offset 1 and sample 4 the value is 3; for c = 10 the new offset 9 and
// scale -0.5 give 7, and the sample itself stays 4.
void subtractScaledFrom(ScaledShortArray *a, double c)
{
    if (!a)
        return;
    a->offset = c - a->offset;
    a->scale = -a->scale;
}

} // namespace

// The operand is on the left, so the order of arguments to wrapSub and in the real lambda matters:
// value 3 with c = 10 gives 7, not -7.
void Variable::minusFrom(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapSub(c, value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = c - value.doubleValue;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapSub(c, e); }, [c](double e) { return c - e; });
        return;
    case VariableType::SeriesArray:
        subtractSeriesFrom(value.series, c);
        return;
    case VariableType::ScaledShortArray:
        subtractScaledFrom(value.scaled, c);
        return;
    default:
        qDebug("minusFrom: unknow numeric/array type");
    }
}

// Gives c minus this for a fractional c. Series and scaled arrays share their helpers with the int
// overload, because their coefficients are reals either way.
void Variable::minusFrom(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = roundToInt(c - value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = c - value.doubleValue;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return c - e; });
        return;
    case VariableType::SeriesArray:
        subtractSeriesFrom(value.series, c);
        return;
    case VariableType::ScaledShortArray:
        subtractScaledFrom(value.scaled, c);
        return;
    default:
        qDebug("minusFrom: unknow numeric/array type");
    }
}

void Variable::multiplyBy(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapMul(value.intValue, c);
        return;
    case VariableType::Double:
        value.doubleValue *= c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapMul(e, c); }, [c](double e) { return e * c; });
        return;
    case VariableType::SeriesArray:
        // A factor acts on both fields, unlike a shift: 2, 5, 8 times 4 is first 8 and increment
        // 12, giving 8, 20, 32. Changing only one of them would bend the series away from the true
        // products.
        if (value.series) {
            value.series->first *= c;
            value.series->increment *= c;
        }
        return;
    case VariableType::ScaledShortArray:
        if (value.scaled) {
            value.scaled->scale *= c;
            value.scaled->offset *= c;
        }
        return;
    default:
        qDebug("multiplyBy: unknow numeric/array type");
    }
}

// An Int scalar is rounded back after the product, so 10 times 0.33 is stored as 3, whereas an int
// array becomes a double array and keeps 3.3.
void Variable::multiplyBy(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = roundToInt(value.intValue * c);
        return;
    case VariableType::Double:
        value.doubleValue *= c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return e * c; });
        return;
    case VariableType::SeriesArray:
        if (value.series) {
            value.series->first *= c;
            value.series->increment *= c;
        }
        return;
    case VariableType::ScaledShortArray:
        if (value.scaled) {
            value.scaled->scale *= c;
            value.scaled->offset *= c;
        }
        return;
    default:
        qDebug("multiplyBy: unknow numeric/array type");
    }
}

namespace {

// Dividing by c is linear, so the series stays a series. The fields are divided directly instead
// of being multiplied by 1 / c, which would add a second rounding.
void divideSeries(SeriesArray *s, double c)
{
    if (!s)
        return;
    s->first /= c;
    s->increment /= c;
}

// Scale and offset must be divided together. With scale 0.5, offset 1 and sample 4 the value is 3;
// dividing by 2 leaves 0.25 and 0.5, which give 1.5.
void divideScaled(ScaledShortArray *a, double c)
{
    if (!a)
        return;
    a->scale /= c;
    a->offset /= c;
}

} // namespace

void Variable::divideBy(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        // Integer operands go to wrapDiv instead of the plain operator, which is undefined in C++
        // for a zero divisor and for -2147483648 / -1.
        value.intValue = wrapDiv(value.intValue, c);
        return;
    case VariableType::Double:
        value.doubleValue /= c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapDiv(e, c); }, [c](double e) { return e / c; });
        return;
    case VariableType::SeriesArray:
        divideSeries(value.series, c);
        return;
    case VariableType::ScaledShortArray:
        divideScaled(value.scaled, c);
        return;
    default:
        qDebug("divideBy: unknow numeric/array type");
    }
}

void Variable::divideBy(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = roundToInt(value.intValue / c);
        return;
    case VariableType::Double:
        value.doubleValue /= c;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return e / c; });
        return;
    case VariableType::SeriesArray:
        divideSeries(value.series, c);
        return;
    case VariableType::ScaledShortArray:
        divideScaled(value.scaled, c);
        return;
    default:
        qDebug("divideBy: unknow numeric/array type");
    }
}

// Gives c divided by this. The reciprocal of a linear sequence is not linear, so neither a series
// nor a scaled array can be handled through its coefficients here.
void Variable::divideInto(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapDiv(c, value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = c / value.doubleValue;
        return;
    // The series becomes a double array and falls through to the real lambda: for c = 10, a series
    // value 4 gives 2.5, while a 4 in an int array is divided by wrapDiv and stays an integer.
    case VariableType::SeriesArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapDiv(c, e); }, [c](double e) { return c / e; });
        return;
    case VariableType::ScaledShortArray:
        // The function receives the real value, not the raw short, because c / x cannot be
        // expressed by a new scale and offset for the old samples.
        restoreSamples(value.scaled, [c](double x) { return c / x; });
        return;
    default:
        qDebug("divideInto: unknow numeric/array type");
    }
}

void Variable::divideInto(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = roundToInt(c / value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = c / value.doubleValue;
        return;
    // Short, int and series arrays need the same conversion here, as a fractional c calls for real
    // quotients in each of them.
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::SeriesArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return c / e; });
        return;
    case VariableType::ScaledShortArray:
        restoreSamples(value.scaled, [c](double x) { return c / x; });
        return;
    default:
        qDebug("divideInto: unknow numeric/array type");
    }
}

// Real values are rounded to an int before the division, not after it: 8.2 divided by 2 is first 8
// and then 4, stored as 4.0 in a Double. Short, int, float and double arrays keep their kind.
void Variable::integerDivideBy(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapDiv(value.intValue, c);
        return;
    case VariableType::Double:
        value.doubleValue = wrapDiv(roundToInt(value.doubleValue), c);
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapDiv(e, c); },
            [c](double e) { return double(wrapDiv(roundToInt(e), c)); });
        return;
    case VariableType::SeriesArray:
        divideSeries(value.series, c); // as reals: the result stays a series
        return;
    // Divided as reals like the series above, so the restored values can have fractions: a value
    // of 3 divided by 2 reads 1.5.
    case VariableType::ScaledShortArray:
        divideScaled(value.scaled, c);
        return;
    default:
        qDebug("integerDivideBy: unknow numeric/array type");
    }
}

// The divisor is rounded before it is used, so 2.2 divides as 2 and 0.3 becomes 0. Because the
// work goes to the int overload, integer arrays are not converted to double here.
void Variable::integerDivideBy(double c) { integerDivideBy(int(roundToInt(c))); }

void Variable::integerDivideInto(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapDiv(c, value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = wrapDiv(c, roundToInt(value.doubleValue));
        return;
    // A quotient with the series in the divisor is not a series, so the values are expanded first.
    // They become ints, unlike in divideInto(), so the integer lambda handles them after the
    // fall-through.
    case VariableType::SeriesArray:
        if (!convertToIntArray())
            return;
        [[fallthrough]];
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapDiv(c, e); },
            [c](double e) { return double(wrapDiv(c, roundToInt(e))); });
        return;
    case VariableType::ScaledShortArray:
        restoreSamples(value.scaled, [c](double x) { return c / x; });
        return;
    default:
        qDebug("integerDivideInto: unknow numeric/array type");
    }
}

void Variable::integerDivideInto(double c) { integerDivideInto(int(roundToInt(c))); }

// Takes the remainder on ints: real values are rounded first, so 7.8 modulo 3 works on 8. Results
// for Double, float and double storage are put back as reals.
void Variable::moduloBy(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapMod(value.intValue, c);
        return;
    case VariableType::Double:
        value.doubleValue = wrapMod(roundToInt(value.doubleValue), c);
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapMod(e, c); },
            [c](double e) { return double(wrapMod(roundToInt(e), c)); });
        return;
    // Remainders jump back at each multiple of c, so first and increment cannot describe them; the
    // series keeps its values and only a message is logged.
    case VariableType::SeriesArray:
        qDebug("moduloBy: can't apply to series array");
        return;
    case VariableType::ScaledShortArray:
        restoreSamples(value.scaled, [c](double x) { return double(wrapMod(roundToInt(x), c)); });
        return;
    default:
        qDebug("moduloBy: unknow numeric/array type");
    }
}

void Variable::moduloBy(double c) { moduloBy(int(roundToInt(c))); }

// Gives c modulo this, with the elements as divisors. A series is accepted here, in contrast to
// moduloBy(), by expanding it into an int array first.
void Variable::moduloInto(int c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = wrapMod(c, value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = wrapMod(c, roundToInt(value.doubleValue));
        return;
    case VariableType::SeriesArray:
        if (!convertToIntArray())
            return;
        [[fallthrough]];
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [c](qint32 e) { return wrapMod(c, e); },
            [c](double e) { return double(wrapMod(c, roundToInt(e))); });
        return;
    case VariableType::ScaledShortArray:
        restoreSamples(value.scaled, [c](double x) { return double(wrapMod(c, roundToInt(x))); });
        return;
    default:
        qDebug("moduloInto: unknow numeric/array type");
    }
}

void Variable::moduloInto(double c) { moduloInto(int(roundToInt(c))); }

void Variable::power(double c)
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        value.intValue = roundToInt(std::pow(double(value.intValue), c));
        return;
    case VariableType::Double:
        value.doubleValue = std::pow(value.doubleValue, c);
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    // Powers are not linear in the index or the sample, so series and scaled arrays also give up
    // their compact form and end as double arrays.
    case VariableType::SeriesArray:
    case VariableType::ScaledShortArray:
        if (!convertToDoubleArray())
            return;
        [[fallthrough]];
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachReal(*this, [c](double e) { return std::pow(e, c); });
        return;
    default:
        qDebug("power: unknow numeric/array type");
    }
}

void Variable::unaryMinus()
{
    if (reference)
        deepCopy();
    switch (type.code) {
    case VariableType::Int:
        // Plain negation would overflow for -2147483648, which has no positive counterpart in 32
        // bits, so the helper is used for the scalar and for integer elements.
        value.intValue = wrapNeg(value.intValue);
        return;
    case VariableType::Double:
        value.doubleValue = -value.doubleValue;
        return;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        eachElement(
            *this, [](qint32 e) { return wrapNeg(e); }, [](double e) { return -e; });
        return;
    case VariableType::SeriesArray:
        // Both fields change sign together: 2, 5, 8 becomes first -2 and increment -3. Negating
        // only the first would give -2, 1, 4.
        if (value.series) {
            value.series->first = -value.series->first;
            value.series->increment = -value.series->increment;
        }
        return;
    case VariableType::ScaledShortArray:
        if (value.scaled) {
            value.scaled->scale = -value.scaled->scale;
            value.scaled->offset = -value.scaled->offset;
        }
        return;
    default:
        qDebug("unaryMinus: unknown array type");
    }
}
