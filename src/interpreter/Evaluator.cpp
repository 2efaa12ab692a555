// Expression evaluator: recursive descent over the token array, from "or" down
// to one operand, giving one Variable.
//
// Each level reads its first token itself and returns with the first token that
// does not belong to it as the current token; GetExpression puts that token back.
// A level that finds the run aborted releases the operands it holds and returns
// a real 0, so every caller may release whatever it gets. Operands are held by
// HeldOperand, which releases them on every way out; the operator functions
// below only report, and leave what they do not hand on to the holders.

#include "interpreter/Macro.h"

#include "data/Rounding.h"
#include "data/VariableElements.h"
#include "interpreter/BusyState.h"
#include "interpreter/ExpressionCache.h"
#include "interpreter/ScalarOperators.h"
#include "interpreter/ValueKinds.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

using namespace valueKinds;

namespace {

// Computes expressions in two ways that must agree. GetExpression first tries
// evaluateRememberedExpression, which turns the token bytes into postfix steps through
// ScalarReader, keeps them in a cache slot chosen by address and runs them on a small operand
// stack. Whatever that route cannot do, or could only answer with an error, makes it return false
// with the scan position unmoved, and operandsFrom then evaluates the same tokens in full and does
// the reporting. Both routes share binaryLevel, orderedResult and applyBinary, so a change to an
// operator's rules has to hold for the two of them.
constexpr double kIntegerBound = 2147483647.0;

// The range is symmetric, so -2147483648 is outside it as well. NaN fails both comparisons and
// counts as outside.
bool withinIntegerBound(double x) { return x >= -kIntegerBound && x <= kIntegerBound; }

// Owns an operand's storage until it is handed on with take(); releases it on
// any other way out, an error or an abort included.
class HeldOperand
{
public:
    explicit HeldOperand(const Variable &v)
        : value(v)
    { }
    ~HeldOperand() { value.deleteArray(); }
    // With copying off, one holder at a time answers for the release of an operand.
    HeldOperand(const HeldOperand &) = delete;
    HeldOperand &operator=(const HeldOperand &) = delete;

    // Leaves an empty Variable behind, so the destructor that still runs has nothing of the
    // handed-on operand to release.
    Variable take() { return std::exchange(value, Variable()); }

    Variable value;
};

bool fail(Macro &m, Msg message)
{
    // MacroError sets the current code to Aborted, which is how the levels above learn that they
    // must unwind. The false result lets an operator function report and leave in one return
    // statement.
    m.MacroError(m.message(message), true);
    return false;
}

// Replaces a value, releasing what it held.
void replace(Variable &v, const Variable &with)
{
    // The old storage goes first, so the new value must not depend on it.
    v.deleteArray();
    v = with;
}

bool isShortOrIntArray(const Variable &v)
{
    return v.type.code == VariableType::ShortArray || v.type.code == VariableType::IntArray;
}

double elementOrScalar(const Variable &v, quint32 i) { return isScalar(v) ? scalarAsDouble(v) : v.at(i); }

// An integer quotient over element pairs (scalars stand for every element): a
// divisor that rounds to 0 is "Divide by zero", and -2147483648 ÷ -1, which has no
// 32-bit result, is "Integer overflow". True after reporting.
bool integerQuotientFails(Macro &m, const Variable &dividend, const Variable &divisor)
{
    // Number of element pairs to test: 1 for two scalars, the array's size when the other side is
    // a scalar, and the shorter size for two arrays, so sizes 3 and 5 give 3 pairs.
    quint32 n = 1;
    if (!isScalar(dividend) && !isScalar(divisor))
        n = qMin(dividend.size(), divisor.size());
    else if (!isScalar(dividend))
        n = dividend.size();
    else if (!isScalar(divisor))
        n = divisor.size();

    // The zero test goes over all pairs before the overflow test starts, so a zero divisor
    // anywhere is reported in preference to an overflow in an earlier pair. Divisors are judged
    // after rounding: 0.4 gives floor(0.9) = 0 and fails, 0.5 gives floor(1.0) = 1 and passes,
    // -0.5 gives floor(0.0) = 0 and fails.
    for (quint32 i = 0; i < n; ++i) {
        if (std::floor(elementOrScalar(divisor, i) + 0.5) == 0.0) {
            m.MacroError(m.message(Msg::DivideByZero), true);
            return true;
        }
    }
    for (quint32 i = 0; i < n; ++i) {
        if (roundToInt(elementOrScalar(dividend, i)) == std::numeric_limits<qint32>::min()
            && std::floor(elementOrScalar(divisor, i) + 0.5) == -1.0) {
            m.MacroError(m.message(Msg::IntegerOverflow), true);
            return true;
        }
    }
    return false;
}

// ---- "or" and "and" ----

bool combineLogical(Macro &m, Variable &left, Variable &right, bool isAnd)
{
    // In the C flavour an operand that reads as an integer becomes a truth value before the types
    // are compared, so 5 and 0 enter as true and false. In the other flavours an integer reaches
    // the error at the end.
    if (m.flavour == Flavour::C) {
        qint32 i = 0;
        if (asCInteger(left, i))
            left = makeBool(i != 0);
        if (asCInteger(right, i))
            right = makeBool(i != 0);
    }
    // Both operands have been evaluated by now, so there is no short circuit: a function called on
    // the right of "and" has run even when the left side is false.
    if (left.type.code == VariableType::Bool && right.type.code == VariableType::Bool) {
        const bool a = left.value.boolValue;
        const bool b = right.value.boolValue;
        left = makeBool(isAnd ? (a && b) : (a || b));
        return true;
    }
    // The result is formed in the left array, and the right one stays with its holder for release.
    // A single bool paired with a bool array matches neither case and is an error.
    if (left.type.code == VariableType::BoolArray && right.type.code == VariableType::BoolArray) {
        if (isAnd)
            left.andWith(right);
        else
            left.orWith(right);
        return true;
    }
    return fail(m, Msg::LogicalExpressionExpected);
}

// ---- comparisons ----

bool isOrdering(quint16 op)
{
    return op == Token::Less || op == Token::Greater || op == Token::LessOrEqual
        || op == Token::GreaterOrEqual;
}

// The default branch answers ">=" for whatever code is left, so callers check isOrdering first.
// With a NaN on either side all four orderings are false.
bool orderedResult(quint16 op, double a, double b)
{
    switch (op) {
    case Token::Less:
        return a < b;
    case Token::Greater:
        return a > b;
    case Token::LessOrEqual:
        return a <= b;
    default:
        return a >= b;
    }
}

bool numericArraysEqual(const Variable &a, const Variable &b)
{
    const quint32 n = a.size();
    if (n != b.size())
        return false;
    for (quint32 i = 0; i < n; ++i) {
        // Written as a negated equality so that a NaN element makes the arrays unequal, even when
        // an array is compared with itself. Two empty arrays are equal.
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}

QString stringOf(const Variable &v) { return v.value.string ? *v.value.string : QString(); }

bool compare(Macro &m, quint16 op, Variable &left, Variable &right)
{
    const qint32 lt = left.type.code;
    const qint32 rt = right.type.code;
    if (isOrdering(op)) {
        // Ordering is defined for scalars alone; two strings are refused here just as two arrays
        // are.
        if (!isScalar(left) || !isScalar(right))
            return fail(m, Msg::CannotUseArrayHere);
        const bool r = orderedResult(op, scalarAsDouble(left), scalarAsDouble(right));
        left = makeBool(r);
        return true;
    }

    bool equal = false;
    if (isScalar(left) && isScalar(right)) {
        // Scalars of different types meet as doubles, so an int 2 equals a real 2.0.
        equal = scalarAsDouble(left) == scalarAsDouble(right);
    } else if (lt != rt) {
        // Values of different kinds are unequal rather than an error: a string against a number
        // gives false for "equal" and true for "not equal". The same goes for an int array against
        // a double array, whatever their elements.
        equal = false;
    } else if (lt == VariableType::String) {
        equal = stringOf(left) == stringOf(right);
    } else if (left.isNumericArray()) {
        equal = numericArraysEqual(left, right);
    } else {
        // Two bool arrays, string arrays or array lists: the left value comes through.
        return true;
    }
    // The left operand may still hold a string or an array, which replace() releases before the
    // bool takes its place. The right operand is left to its holder.
    replace(left, makeBool(op == Token::Equal ? equal : !equal));
    return true;
}

// ---- "+", "-" and C "|" ----

void addScalar(Variable &array, const Variable &scalar, bool subtract)
{
    // Any type other than int is read through doubleValue, so the scalar must already have passed
    // isScalarNumber, as applySum makes sure. An int goes to the int overload and a double to the
    // double one.
    if (scalar.type.code == VariableType::Int) {
        if (subtract)
            array.minus(scalar.value.intValue);
        else
            array.plus(scalar.value.intValue);
    } else {
        if (subtract)
            array.minus(scalar.value.doubleValue);
        else
            array.plus(scalar.value.doubleValue);
    }
}

// Forms scalar minus element inside the array's own storage: 10 - { 1, 4 } turns the array into {
// 9, 6 }.
void subtractFromScalar(Variable &array, const Variable &scalar)
{
    if (scalar.type.code == VariableType::Int)
        array.minusFrom(scalar.value.intValue);
    else
        array.minusFrom(scalar.value.doubleValue);
}

bool applySum(Macro &m, quint16 op, Variable &left, Variable &right)
{
    if (op == Token::Plus && left.type.code == VariableType::String
        && right.type.code == VariableType::String) {
        // A string variable arrives from GetStringValue marked as a reference, meaning that its
        // text still belongs to the variable. Appending without this copy would change the
        // variable itself in an expression such as a + "x".
        if (left.reference && !left.deepCopy())
            return fail(m, Msg::NotEnoughMemory);
        if (!left.value.string)
            return fail(m, Msg::NotEnoughMemory);
        left.value.string->append(stringOf(right));
        return true;
    }

    if (isScalarNumber(left) && isScalarNumber(right)) {
        if (op == Token::Plus) {
            left.plus(right);
        } else if (op == Token::Minus) {
            left.minus(right);
        } else {
            if (left.type.code != VariableType::Int)
                return fail(m, Msg::IntegerExpressionExpected);
            left.bitwiseOr(right);
        }
        return true;
    }

    const bool leftArray = left.isNumericArray();
    const bool rightArray = right.isNumericArray();
    // At least one operand must be a numeric array here, and the other a numeric array or a scalar
    // number. A string paired with a number ends up in this error, since joining needs strings on
    // both sides.
    if (!(leftArray && (rightArray || isScalarNumber(right)))
        && !(rightArray && isScalarNumber(left)))
        return fail(m, Msg::NumericExpressionExpected);

    if (op == Token::BitOr) {
        // With an array operand "|" does nothing: the array comes through.
        if (!leftArray)
            left = std::exchange(right, Variable());
        return true;
    }
    const bool subtract = op == Token::Minus;
    if (leftArray && rightArray) {
        if (subtract)
            left.minus(right);
        else
            left.plus(right);
    } else if (leftArray) {
        addScalar(left, right, subtract);
    } else {
        // With the scalar on the left, the result is built in the right array. Addition can swap
        // its operands, but subtraction needs the reversed form.
        if (subtract)
            subtractFromScalar(right, left);
        else
            addScalar(right, left, false);
        // The exchange empties the right operand, so its holder does not release the array that
        // left now carries. The old left value was a plain number, so nothing is lost by
        // overwriting it.
        left = std::exchange(right, Variable());
    }
    return true;
}

// ---- "*", "/", div, mod, shifts and C "&" ----

bool isQuotient(quint16 op) { return op == Token::IntegerDivide || op == Token::Modulo; }

bool termOfScalars(Macro &m, quint16 op, Variable &left, Variable &right)
{
    if (op == Token::Times) {
        left.multiplyBy(right);
        return true;
    }
    if (op == Token::Divide) {
        // Real division tests for an exact zero, without rounding, so a divisor of 0.3 is accepted
        // here although div and mod reject it below.
        if (scalarAsDouble(right) == 0.0)
            return fail(m, Msg::DivideByZero);
        // Two ints must also pass the integer quotient test, which catches -2147483648 / -1 before
        // the division is carried out.
        if (left.type.code == VariableType::Int && right.type.code == VariableType::Int
            && integerQuotientFails(m, left, right))
            return false;
        left.divideBy(right);
        return true;
    }
    if (isQuotient(op)) {
        // div and mod work on rounded operands, so the divisor is tested after rounding: 7 div 0.4
        // rounds the divisor to 0 and is a division by zero. Only after that are both operands
        // held to the 32-bit bound.
        if (std::floor(scalarAsDouble(right) + 0.5) == 0.0)
            return fail(m, Msg::DivideByZero);
        if (!withinIntegerBound(scalarAsDouble(left)) || !withinIntegerBound(scalarAsDouble(right)))
            return fail(m, Msg::IntegerOverflow);
        if (op == Token::IntegerDivide)
            left.integerDivideBy(right);
        else
            left.moduloBy(right);
        return true;
    }
    if (left.type.code != VariableType::Int)
        return fail(m, Msg::IntegerExpressionExpected);
    if (op == Token::ShiftLeft)
        left.bitShiftLeft(right);
    else if (op == Token::ShiftRight)
        left.bitShiftRight(right);
    else
        left.bitwiseAnd(right);
    return true;
}

// A numeric array on the left, a scalar number on the right.
bool termOfArrayAndScalar(Macro &m, quint16 op, Variable &left, Variable &right)
{
    // The divisor is kept in both forms: the int one is used only where intDivisor holds, while
    // the real one serves the zero and range tests for either type.
    const bool intDivisor = right.type.code == VariableType::Int;
    const qint32 ic = intDivisor ? right.value.intValue : 0;
    const double dc = scalarAsDouble(right);
    switch (op) {
    case Token::Times:
        if (intDivisor)
            left.multiplyBy(ic);
        else
            left.multiplyBy(dc);
        return true;
    case Token::Divide:
        if (dc == 0.0)
            return fail(m, Msg::DivideByZero);
        // Only an integer array with an int divisor gives an integer quotient under "/"; a real
        // divisor or a real array skips this test.
        if (intDivisor && isShortOrIntArray(left) && integerQuotientFails(m, left, right))
            return false;
        if (intDivisor)
            left.divideBy(ic);
        else
            left.divideBy(dc);
        return true;
    case Token::IntegerDivide:
    case Token::Modulo:
        if (std::floor(dc + 0.5) == 0.0)
            return fail(m, Msg::DivideByZero);
        // The range test matters for a real divisor, which can lie outside 32 bits; an int divisor
        // skips it and goes straight to the element-by-element test below.
        if (!intDivisor && (!withinIntegerBound(dc) || !withinIntegerBound(left.maxElement())))
            return fail(m, Msg::IntegerOverflow);
        if (integerQuotientFails(m, left, right))
            return false;
        if (op == Token::IntegerDivide)
            left.integerDivideBy(roundToInt(dc));
        else
            left.moduloBy(roundToInt(dc));
        return true;
    default:
        // Shifts and "&" with an array operand do nothing.
        return true;
    }
}

// A scalar number on the left, a numeric array on the right; the result takes
// over the array.
bool termOfScalarAndArray(Macro &m, quint16 op, Variable &left, Variable &right)
{
    const bool intLeft = left.type.code == VariableType::Int;
    const qint32 ic = intLeft ? left.value.intValue : 0;
    const double dc = scalarAsDouble(left);
    switch (op) {
    case Token::Times:
        if (intLeft)
            right.multiplyBy(ic);
        else
            right.multiplyBy(dc);
        break;
    case Token::Divide:
        // As with the array on the left, the integer quotient test applies only when both sides
        // are of integer type.
        if (intLeft && isShortOrIntArray(right) && integerQuotientFails(m, left, right))
            return false;
        if (intLeft)
            right.divideInto(ic);
        else
            right.divideInto(dc);
        break;
    case Token::IntegerDivide:
    case Token::Modulo:
        if (right.hasZeroElement(true))
            return fail(m, Msg::DivideByZero);
        if (!intLeft && (!withinIntegerBound(dc) || !withinIntegerBound(right.maxElement())))
            return fail(m, Msg::IntegerOverflow);
        if (integerQuotientFails(m, left, right))
            return false;
        if (op == Token::IntegerDivide)
            right.integerDivideInto(roundToInt(dc));
        else
            right.moduloInto(roundToInt(dc));
        break;
    default:
        // Shifts and "&" with an array operand do nothing: the array comes through.
        break;
    }
    // The array has been changed in place and becomes the result. Emptying the right operand keeps
    // its holder from releasing it, and the scalar on the left needs no release.
    left = std::exchange(right, Variable());
    return true;
}

bool termOfArrays(Macro &m, quint16 op, Variable &left, Variable &right)
{
    switch (op) {
    case Token::Times:
        left.multiplyBy(right);
        break;
    case Token::Divide:
        if (isShortOrIntArray(left) && isShortOrIntArray(right)
            && integerQuotientFails(m, left, right))
            return false;
        left.divideBy(right);
        break;
    case Token::IntegerDivide:
    case Token::Modulo:
        if (right.hasZeroElement(true))
            return fail(m, Msg::DivideByZero);
        if (!withinIntegerBound(left.maxElement()) || !withinIntegerBound(right.maxElement()))
            return fail(m, Msg::IntegerOverflow);
        // Runs after the zero and range tests, so what it can still add is the one quotient
        // without a 32-bit result.
        if (integerQuotientFails(m, left, right))
            return false;
        if (op == Token::IntegerDivide)
            left.integerDivideBy(right);
        else
            left.moduloBy(right);
        break;
    default:
        // Shifts and "&" leave the left array as the result, and the right one is released by its
        // holder.
        break;
    }
    return true;
}

bool applyTerm(Macro &m, quint16 op, Variable &left, Variable &right)
{
    const bool leftArray = left.isNumericArray();
    const bool rightArray = right.isNumericArray();
    // The four numeric pairings each have their own function because they differ in which operand
    // holds the result and which checks apply. Anything else, such as a string on either side,
    // falls through to the error.
    if (isScalarNumber(left) && isScalarNumber(right))
        return termOfScalars(m, op, left, right);
    if (leftArray && isScalarNumber(right))
        return termOfArrayAndScalar(m, op, left, right);
    if (isScalarNumber(left) && rightArray)
        return termOfScalarAndArray(m, op, left, right);
    if (leftArray && rightArray)
        return termOfArrays(m, op, left, right);
    return fail(m, Msg::NumericExpressionExpected);
}

bool isTermOperator(quint16 op)
{
    return op == Token::Times || op == Token::Divide || op == Token::IntegerDivide
        || op == Token::ShiftLeft || op == Token::ShiftRight || op == Token::Modulo
        || op == Token::BitAnd;
}

// Relies on the comparison codes being consecutive from Equal to GreaterOrEqual. A different kind
// of token given a code in that range would be treated as a comparison.
bool isComparison(quint16 op) { return op >= Token::Equal && op <= Token::GreaterOrEqual; }

// Element i of array as an expression value; a real 0 when it cannot be had.
Variable elementOf(const Variable &array, qint64 i)
{
    // Starts as a real 0, so an index outside the array yields 0 without an error. The index is 64
    // bits wide so that the range test comes before it is narrowed.
    Variable e = makeDouble(0.0);
    if (i >= 0 && i < qint64(array.size()))
        e.copyArrayElement(array, quint32(i));
    return e;
}

const char *kindName(qint32 code)
{
    switch (code) {
    case VariableType::ShortArray:
        return "short array";
    case VariableType::IntArray:
        return "int array";
    case VariableType::FloatArray:
        return "float array";
    case VariableType::DoubleArray:
        return "double array";
    case VariableType::BoolArray:
        return "bool array";
    case VariableType::SeriesArray:
        return "series array";
    case VariableType::ScaledShortArray:
        return "scaled short array";
    case VariableType::ArrayList:
        return "array list";
    default:
        return "";
    }
}

// Binding strength of a binary operator: 0 "or", 1 "and", 2 comparisons,
// 3 "+", "-" and "|", 4 "*", "/", div, mod, shifts and "&"; -1 for any other code.
int binaryLevel(quint16 op)
{
    switch (op) {
    case Token::Or:
        return 0;
    case Token::And:
        return 1;
    case Token::Plus:
    case Token::Minus:
    case Token::BitOr:
        return 3;
    default:
        if (isComparison(op))
            return 2;
        if (isTermOperator(op))
            return 4;
        // Lower than any minLevel that operandsFrom is given, so a comma, a closing parenthesis or
        // the end of a statement stops the loop at each level.
        return -1;
    }
}

constexpr int kPowerLevel = 5; // above every binary operator: one power term

bool applyBinary(Macro &m, int level, quint16 op, Variable &left, Variable &right)
{
    switch (level) {
    case 0:
        return combineLogical(m, left, right, false);
    case 1:
        return combineLogical(m, left, right, true);
    case 2:
        return compare(m, op, left, right);
    case 3:
        return applySum(m, op, left, right);
    default:
        return applyTerm(m, op, left, right);
    }
}

// "+", "-" and "*" of two int or double values, in place, as Variable's own
// arithmetic does them (ints wrap in 32 bits; an int meeting a double becomes
// a double); false, with nothing changed, for any other operator or operand.
// Nothing here can fail, so no error path is skipped.
inline bool scalarArithmetic(quint16 op, Variable &left, const Variable &right)
{
    if (op != Token::Plus && op != Token::Minus && op != Token::Times)
        return false;
    const qint32 lt = left.type.code;
    const qint32 rt = right.type.code;
    if ((lt != VariableType::Int && lt != VariableType::Double)
        || (rt != VariableType::Int && rt != VariableType::Double))
        return false;
    if (lt == VariableType::Int && rt == VariableType::Int) {
        const qint32 a = left.value.intValue;
        const qint32 b = right.value.intValue;
        // The int results wrap instead of failing: 2147483647 + 1 gives -2147483648.
        left.value.intValue = op == Token::Plus ? variableElements::wrapAdd(a, b)
            : op == Token::Minus                ? variableElements::wrapSub(a, b)
                                                : variableElements::wrapMul(a, b);
        return true;
    }
    const double a = lt == VariableType::Int ? double(left.value.intValue) : left.value.doubleValue;
    const double b = rt == VariableType::Int ? double(right.value.intValue) : right.value.doubleValue;
    // Both operands have been read into a and b before left is changed, since its int value would
    // otherwise be gone. An int 2 plus 0.5 leaves left as a real 2.5.
    left.type = VariableType::Double;
    left.value.doubleValue = op == Token::Plus ? a + b : op == Token::Minus ? a - b : a * b;
    return true;
}

// "<", ">", "<=" and ">=" of two scalars, as compare() gives them.
inline bool scalarOrdering(quint16 op, Variable &left, const Variable &right)
{
    if (!isOrdering(op) || !isScalar(left) || !isScalar(right))
        return false;
    // Two scalars hold no storage, so left can be overwritten without a release, unlike in
    // compare().
    left = makeBool(orderedResult(op, scalarAsDouble(left), scalarAsDouble(right)));
    return true;
}

// Operands joined by the operators of level minLevel and above, left to right
// within a level, tighter levels first. The first token that is no such
// operator stays the current token.
Variable operandsFrom(Macro &m, int minLevel)
{
    if (minLevel >= kPowerLevel)
        return m.GetPower();
    // An abort in this first operand needs no test of its own: Aborted is no operator, so the loop
    // returns the real 0 that GetPower gave.
    HeldOperand left(m.GetPower());
    for (;;) {
        // In 2 + 3 * 4 the "+" has level 3, so its right side is read from level 4 and takes in 3
        // * 4 = 12 before the sum gives 14. In 10 - 4 - 3 the right side from level 4 stops at the
        // second "-", so left becomes 6 and then 3. Reading the right side from level + 1 is what
        // makes equal levels group to the left.
        const int level = binaryLevel(m.currentCode);
        if (level < minLevel)
            return left.take();
        const quint16 op = m.currentCode;
        HeldOperand right(operandsFrom(m, level + 1));
        // Tested before any operator is applied, since the right value after an abort is only a
        // placeholder 0. Both holders release their operands on the way out.
        if (m.currentCode == Token::Aborted)
            return makeDouble(0.0);
        // Each shortcut leaves its operands untouched when it does not apply, so they can be tried
        // in turn before the general dispatch.
        if (scalarArithmetic(op, left.value, right.value) || scalarOrdering(op, left.value, right.value))
            continue;
        if (!applyBinary(m, level, op, left.value, right.value))
            return makeDouble(0.0);
    }
}

// ---- remembered expressions of scalar operands ----

constexpr qint64 kTokenHead = 6; // 32-bit source offset and 16-bit code
constexpr int kMaxNesting = 16; // parentheses and operator levels in a remembered expression

bool isNameCode(quint16 code) { return code == Token::Unresolved || code == Token::VariableName; }

// Operators whose scalar results are computed in place or by applyBinary
// without an error once the operands are checked.
bool isRememberedOperator(quint16 op)
{
    // div, mod, shifts, "|" and "&" are absent, so an expression containing one of them is refused
    // as a whole and left to the evaluator.
    switch (op) {
    case Token::Plus:
    case Token::Minus:
    case Token::Times:
    case Token::Divide:
    case Token::And:
    case Token::Or:
        return true;
    default:
        return isComparison(op);
    }
}

// Reads the records of one expression as the evaluator would and writes the
// steps that compute it. Any token or construct outside scalar names,
// numbers, true, false, parentheses and the remembered operators refuses.
class ScalarReader
{
public:
    // The class table is held by reference and the tokens by pointer, so both must outlive the
    // reader. Start and length are counted in bytes from the beginning of the buffer.
    ScalarReader(const std::array<qint16, 256> &classes, const char *buffer, qint64 length, qint64 start)
        : classes(classes)
        , buffer(buffer)
        , length(length)
        , position(start)
        , start(start)
    { }

    // False when the expression is not one to remember; classUnknown then
    // tells that a code's class was never asked, so another try may succeed.
    bool read(ScalarExpression &e)
    {
        steps = &e.steps;
        if (!expression(0))
            return false;
        // Reading stops one token past the expression, so the start of that last read is where
        // scanning has to resume, just as if the token had been put back.
        e.end = readStart - start;
        e.lastCode = lastCode;
        e.followingCode = code;
        e.followingHasPayload = payloadClass(code);
        e.stackDepth = maxDepth;
        // The step runner uses an operand stack of kMaxDepth entries and does not check its depth
        // again, so this test is what keeps it within bounds.
        return int(e.steps.size()) <= ExpressionCache::kMaxSteps && maxDepth <= ExpressionCache::kMaxDepth;
    }

    // Covers the token after the expression too. These are the bytes that must be unchanged for
    // the remembered steps to be used again.
    qint64 examined() const { return furthest - start; }
    bool classUnknown = false;

private:
    // The next record, with the end-of-statement records that the token
    // reader passes over; false when it cannot be read here.
    bool next()
    {
        if (failed)
            return false;
        // Saved before the new record replaces it: after the final read it holds the code of the
        // expression's own last token, which becomes the current code when the steps are run.
        lastCode = loadedCode;
        readStart = position;
        for (;;) {
            if (position + kTokenHead > length)
                return fail();
            quint16 c = 0;
            // Records are packed and may lie at any address, so their fields are copied out
            // instead of being read through a typed pointer.
            std::memcpy(&c, buffer + position + 4, sizeof c);
            furthest = std::max(furthest, position + kTokenHead);
            // A negative class means that the table has no answer yet for this code. That is
            // marked apart from a real refusal, so the caller can try again later.
            if (c >= classes.size() || classes[c] < 0) {
                classUnknown = true;
                return fail();
            }
            qint64 payload = scalarOperators::payloadBytes(c, classes[c]);
            if (payload == -1)
                return fail(); // a class given by an extension
            if (payload == -2)
                payload = -1; // ends the expression: only its code is needed
            code = c;
            if (payload < 0) {
                // Placing the position past the end makes a further read fail its bounds test. The
                // code alone is enough to end the expression, but nothing can be read beyond it.
                position = length + 1; // nothing is read after it
                loadedCode = c;
                return true;
            }
            const qint64 after = position + kTokenHead + payload;
            if (after > length)
                return fail();
            furthest = std::max(furthest, after);
            field = buffer + position + kTokenHead;
            position = after;
            // An end-of-statement record followed by more data is skipped, while readStart stays
            // at the first record skipped. Only as the buffer's last record does it count as a
            // token.
            if (c == Token::EndOfStatement && position < length)
                continue;
            // A name reads as a variable when it is remembered; any other
            // outcome leaves the expression to the evaluator.
            loadedCode = isNameCode(c) ? quint16(Token::VariableName) : c;
            return true;
        }
    }

    bool fail()
    {
        // The flag stays set, so later reads refuse as well, however deep in the recursion the
        // failure arose.
        failed = true;
        return false;
    }

    bool payloadClass(quint16 c) const
    {
        const int cls = classes[c];
        return cls == Token::Number || cls == Token::Unresolved || cls == Token::VariableName
            || cls == Token::UserFunction || cls == Token::BuiltInCommand || cls == Token::StringLiteral;
    }

    void push(ScalarStep step)
    {
        // Follows the depth the operand stack will have: an operand adds one, a binary operator or
        // an index takes one away, and negation or "not" changes nothing. For a * (b + c) it
        // reaches 3 with c before falling back to 1.
        steps->push_back(step);
        if (step.kind == ScalarStep::Name || step.kind == ScalarStep::Number
            || step.kind == ScalarStep::Boolean)
            maxDepth = std::max(maxDepth, ++depth);
        else if (step.kind == ScalarStep::Binary || step.kind == ScalarStep::Element)
            --depth;
    }

    // As operandsFrom.
    bool expression(int minLevel)
    {
        // Limits the reader's own recursion. Each right operand counts as a level as well as each
        // parenthesis.
        if (++nesting > kMaxNesting)
            return fail();
        bool ok = true;
        if (minLevel >= kPowerLevel) {
            ok = power();
        } else {
            ok = power();
            while (ok) {
                const int level = binaryLevel(code);
                if (level < minLevel)
                    break;
                const quint16 op = code;
                if (!isRememberedOperator(op) || !expression(level + 1)) {
                    ok = false;
                    break;
                }
                // Written after the steps of both operands, which puts the steps in postfix order:
                // a + b * c becomes a, b, c, "*", "+".
                ScalarStep step;
                step.kind = ScalarStep::Binary;
                step.level = qint8(level);
                step.op = op;
                push(step);
            }
        }
        --nesting;
        return ok && !failed;
    }

    // As GetPower: a power is left to the evaluator.
    bool power() { return factor() && code != Token::Power; }

    // As GetFactor.
    bool factor()
    {
        if (!next())
            return false;
        quint16 prefix = 0;
        if (code == Token::Minus || code == Token::Not) {
            prefix = code;
            if (!next())
                return false;
        }
        // Reading one token past the operand mirrors GetFactor, so the loops above find the next
        // operator in code.
        if (!value() || !next())
            return false;
        // As GetArrayValue: a name with one index, read as an array element
        // when the name stands for an array where it is evaluated.
        if ((code == Token::LeftBracket || code == Token::LeftParen) && nameOperand) {
            // The name's step was already pushed, and counted in the depth, before the bracket was
            // seen, so only its kind changes. For a[i + 1] the steps are the array a, i, 1, "+"
            // and then the element step, which joins index and array into one value.
            steps->back().kind = ScalarStep::ElementName;
            if (!expression(0) || (code != Token::RightBracket && code != Token::RightParen))
                return fail();
            ScalarStep step;
            step.kind = ScalarStep::Element;
            push(step);
            if (!next())
                return false;
        }
        if (prefix) {
            // Added after any index, so that -a[2] negates the element and not the array.
            ScalarStep step;
            step.kind = prefix == Token::Minus ? ScalarStep::Negate : ScalarStep::Not;
            push(step);
        }
        return true;
    }

    // As GetValue for the remembered kinds of operand.
    bool value()
    {
        ScalarStep step;
        nameOperand = code == Token::Unresolved || code == Token::VariableName;
        switch (code) {
        case Token::LeftParen:
            // GetExpression, which gives back the token after it, then GetRightParen.
            if (!expression(0) || code != Token::RightParen)
                return false;
            // A name inside parentheses no longer counts as an array name, so a bracket after
            // "(a)" is not taken for an index.
            nameOperand = false;
            return true;
        case Token::Unresolved:
        case Token::VariableName:
            if (loadedCode != Token::VariableName)
                return fail();
            step.kind = ScalarStep::Name;
            std::memcpy(&step.nameId, field, sizeof step.nameId);
            break;
        case Token::Number:
            step.kind = ScalarStep::Number;
            std::memcpy(&step.number, field, sizeof step.number);
            break;
        case Token::TrueWord:
        case Token::FalseWord:
            step.kind = ScalarStep::Boolean;
            step.number = code == Token::TrueWord ? 1.0 : 0.0;
            break;
        default:
            return fail();
        }
        push(step);
        return true;
    }

    const std::array<qint16, 256> &classes;
    const char *buffer;
    qint64 length;
    qint64 position;
    qint64 start;
    qint64 readStart = 0; // where the last read began
    qint64 furthest = 0; // one past the last byte looked at
    const char *field = nullptr; // payload of the current record
    quint16 code = Token::Stray; // code of the current record
    quint16 loadedCode = Token::Stray; // the current code as the token reader leaves it
    quint16 lastCode = Token::Stray; // the current code before the last read
    std::vector<ScalarStep> *steps = nullptr;
    // Operands on the stack after the steps written so far.
    int depth = 0;
    int maxDepth = 0;
    int nesting = 0;
    bool failed = false;
    bool nameOperand = false; // the operand just read is a name
};

// A name's variable as the token reader finds it: the innermost frame's
// locals (through references), then the globals, newest first. Null when it
// is not found or its reference chain is broken.
const StackRecord *findVariable(const Macro &m, qint32 nameId, StackLocation &location)
{
    if (m.localCount > m.frameBase) {
        // The search is limited by both the count in use and the vector's actual size.
        const qint32 top = std::min(m.localCount, qint32(m.localStack.size())) - 1;
        // Going down from the top finds the newest record first, and stopping at frameBase keeps
        // the locals of calling procedures out of sight.
        for (qint32 i = top; i >= m.frameBase && i >= 0; --i) {
            if (m.localStack[std::size_t(i)].nameId != nameId)
                continue;
            const StackRecord *record = &m.localStack[std::size_t(i)];
            location = StackLocation { false, i };
            // A chain of references cannot visit more records than the two stacks hold, so running
            // out of steps means that it goes round in a circle.
            qint64 steps = qint64(m.globalCount) + m.localCount + 1;
            while (record->variable.type.code == VariableType::Reference) {
                location = referencedLocation(record->variable);
                const std::vector<StackRecord> &stack = location.global ? m.globalStack : m.localStack;
                const qint32 count = location.global ? m.globalCount : m.localCount;
                // Each hop is checked before its record is touched. A broken chain gives null at
                // once; a global of the same name is not tried instead.
                if (--steps <= 0 || location.index < 0 || location.index >= count
                    || std::size_t(location.index) >= stack.size())
                    return nullptr;
                record = &stack[std::size_t(location.index)];
            }
            return record;
        }
    }
    const qint32 top = std::min(m.globalCount, qint32(m.globalStack.size())) - 1;
    for (qint32 i = top; i >= 0; --i) {
        if (m.globalStack[std::size_t(i)].nameId == nameId) {
            location = StackLocation { true, i };
            return &m.globalStack[std::size_t(i)];
        }
    }
    return nullptr;
}

bool isLogicalOperand(const Macro &m, const Variable &v)
{
    qint32 i = 0;
    // In the C flavour an integer operand serves as a truth value, matching the conversion made by
    // combineLogical.
    return v.type.code == VariableType::Bool || (m.flavour == Flavour::C && asCInteger(v, i));
}

// applyBinary's outcome for two scalars is an error only in the cases this refuses.
bool binaryCannotFail(const Macro &m, quint16 op, const Variable &left, const Variable &right)
{
    switch (op) {
    case Token::Divide:
        // Two ints are refused even with a divisor other than 0, because the integer quotient
        // checks belong to the evaluator. A pair with at least one real and a divisor other than 0
        // goes ahead.
        return isScalarNumber(left) && isScalarNumber(right) && scalarAsDouble(right) != 0.0
            && !(left.type.code == VariableType::Int && right.type.code == VariableType::Int);
    case Token::And:
    case Token::Or:
        return isLogicalOperand(m, left) && isLogicalOperand(m, right);
    case Token::Equal:
    case Token::NotEqual:
        return isScalar(left) && isScalar(right);
    default:
        // Sums, products and orderings of suitable scalars are done before this function is asked,
        // so refusing them here only sends the unusual operands to the evaluator.
        return false;
    }
}

// An operand of a remembered expression: an int, double or bool, or the
// array whose element comes next.
constexpr qint32 kArrayOperand = -1;

// Its arithmetic and ordering must give the same results as the Variable versions above, because
// the same expression may be computed by either route.
struct RememberedOperand : ScalarOperand
{
    // As scalarArithmetic: "+", "-" and "*" of two numbers; false, with nothing changed, otherwise.
    bool arithmetic(quint16 op, const RememberedOperand &right)
    {
        if ((op != Token::Plus && op != Token::Minus && op != Token::Times) || !isNumber() || !right.isNumber())
            return false;
        if (code == VariableType::Int && right.code == VariableType::Int) {
            i = op == Token::Plus ? variableElements::wrapAdd(i, right.i)
                : op == Token::Minus ? variableElements::wrapSub(i, right.i)
                                     : variableElements::wrapMul(i, right.i);
            return true;
        }
        // Both values are read before setDouble overwrites this operand.
        const double a = asDouble();
        const double c = right.asDouble();
        setDouble(op == Token::Plus ? a + c : op == Token::Minus ? a - c : a * c);
        return true;
    }
    // As scalarOrdering.
    bool ordering(quint16 op, const RememberedOperand &right)
    {
        // An array operand has no single number to compare, so it must be turned away before
        // asDouble is called.
        if (!isOrdering(op) || code == kArrayOperand || right.code == kArrayOperand)
            return false;
        setBool(orderedResult(op, asDouble(), right.asDouble()));
        return true;
    }
};

std::size_t slotOf(const char *start)
{
    // The multiplication spreads nearby addresses, and the shift keeps the top 10 bits, a number
    // from 0 to 1023, before it is reduced to the slot count. Two expressions can share a slot;
    // the start address stored in the entry tells them apart, and the later one replaces the
    // earlier.
    const quint64 key = quint64(quintptr(start)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(key >> 54) % ExpressionCache::kSlots;
}

} // namespace

bool Macro::evaluateRememberedExpression(Variable &result)
{
    // Works only on a token array, not on raw text, and only with the position inside the buffer.
    // scanEnd points at the last byte itself, hence the + 1 in the length below.
    if (currentCode == Token::Aborted || scanOnText || !scanStart || !scanEnd || scanPosition < scanStart
        || scanPosition > scanEnd || !nativeStackHasRoom())
        return false;
    const qint64 length = qint64(scanEnd - scanStart) + 1;
    const qint64 offset = scanPosition - scanStart;
    if (!expressionCache)
        expressionCache = std::make_unique<ExpressionCache>();
    ScalarExpression &e = expressionCache->entries[slotOf(scanPosition)];
    // The address alone does not identify an expression, since other tokens may later occupy the
    // same memory, so the bytes are compared as well. The length test must stand before the
    // memcmp, which could otherwise read past the buffer. The flavour is part of the match because
    // the steps are kept per flavour.
    const bool same = e.state != ScalarExpression::Empty && e.start == scanPosition && e.flavour == flavour
        && offset + qint64(e.bytes.size()) <= length
        // An end of statement is read only as the buffer's last record.
        && (e.followingCode != Token::EndOfStatement || offset + qint64(e.bytes.size()) == length)
        && std::memcmp(e.bytes.data(), scanPosition, e.bytes.size()) == 0;
    if (!same) {
        ScalarReader reader(tokenClassCache, scanStart, length, offset);
        ScalarExpression made;
        const bool ok = reader.read(made);
        if (!ok && reader.classUnknown)
            return false; // tried again once the evaluator has read these tokens
        // A refusal is remembered too, so unchanged tokens go straight to the evaluator next time
        // without being read again.
        made.state = ok ? ScalarExpression::Made : ScalarExpression::Refused;
        made.start = scanPosition;
        made.flavour = flavour;
        made.bytes.assign(scanPosition, scanPosition + reader.examined());
        e = std::move(made);
    }
    if (e.state != ScalarExpression::Made)
        return false;

    // Operands are read left to right, as the token reader would read them;
    // the last one read leaves its traces in the current value and location.
    RememberedOperand stack[ExpressionCache::kMaxDepth];
    int top = -1;
    const Variable *lastVariable = nullptr; // record of the last name read
    double lastNumber = 0.0;
    bool lastIsNumber = false;
    StackLocation lastLocation;
    qint32 lastNameId = 0;
    // The steps only read variables and write to locals, so leaving with false at any point has no
    // effect on the interpreter, and the evaluator can start again from the same position.
    for (const ScalarStep &step : e.steps) {
        switch (step.kind) {
        case ScalarStep::Name:
        case ScalarStep::ElementName: {
            StackLocation location;
            const StackRecord *record = findVariable(*this, step.nameId, location);
            if (!record)
                return false;
            const Variable &found = record->variable;
            RememberedOperand &operand = stack[++top];
            if (step.kind == ScalarStep::Name) {
                if (!operand.take(found))
                    return false;
            } else {
                // In the C flavour an array of several dimensions is left to the evaluator, which
                // knows how to take one index per dimension.
                if (!isPlainArray(found) || (flavour == Flavour::C && found.dimensionCount > 1))
                    return false;
                operand.code = kArrayOperand;
                // The pointer stays valid until the element step uses it, because no step adds or
                // removes a variable.
                operand.array = &found;
            }
            lastVariable = &found;
            lastIsNumber = false;
            lastLocation = location;
            lastNameId = step.nameId;
            break;
        }
        case ScalarStep::Element: {
            // As GetInt, then the index check of GetSingleDimensionArrayIndex;
            // a refused index is left to the evaluator, which reports it.
            const RememberedOperand &index = stack[top--];
            qint64 written = 0;
            if (index.code == VariableType::Int)
                written = index.i;
            else if (index.code == VariableType::Double)
                written = roundToInt(index.d);
            else
                return false;
            // C counts elements from 0 and the other flavours from 1: a[3] reads offset 3 in C and
            // offset 2 elsewhere.
            const qint64 zeroBased = flavour == Flavour::C ? written : written - 1;
            RememberedOperand &element = stack[top];
            const Variable &array = *element.array;
            if (zeroBased < 0 || zeroBased >= qint64(array.size()))
                return false;
            // A double array is read directly; other kinds go through elementOf and are refused if
            // the element is not a scalar.
            if (array.type.code == VariableType::DoubleArray) {
                element.code = VariableType::Double;
                element.d = array.doubleData()[zeroBased];
            } else if (!element.take(elementOf(array, zeroBased))) {
                return false;
            }
            break;
        }
        case ScalarStep::Number:
            stack[++top].setDouble(step.number);
            lastNumber = step.number;
            lastIsNumber = true;
            break;
        case ScalarStep::Boolean:
            stack[++top].setBool(step.number != 0.0);
            break;
        case ScalarStep::Negate: {
            RememberedOperand &v = stack[top];
            if (v.code == VariableType::Int)
                v.i = variableElements::wrapNeg(v.i);
            else if (v.code == VariableType::Double)
                v.d = -v.d;
            else
                return false;
            break;
        }
        case ScalarStep::Not: {
            RememberedOperand &v = stack[top];
            qint32 i = 0;
            if (v.code == VariableType::Bool)
                v.b = !v.b;
            else if (flavour == Flavour::C && v.code != kArrayOperand && asCInteger(v.toVariable(), i))
                v.setInt(i == 0 ? -1 : 0);
            else
                return false;
            break;
        }
        case ScalarStep::Binary: {
            // The right operand was pushed last and so comes off first. The result then replaces
            // the left one in its slot.
            const RememberedOperand &right = stack[top--];
            RememberedOperand &left = stack[top];
            if (left.arithmetic(step.op, right) || left.ordering(step.op, right))
                break;
            if (left.code == kArrayOperand || right.code == kArrayOperand)
                return false;
            Variable l = left.toVariable();
            Variable r = right.toVariable();
            // The check must come before applyBinary: an error raised there would abort the run,
            // although this route is meant to end quietly and leave reporting to the evaluator.
            // Once it has passed, the operands are scalars without storage to release.
            if (!binaryCannotFail(*this, step.op, l, r) || !applyBinary(*this, step.level, step.op, l, r)
                || !left.take(l))
                return false;
            break;
        }
        }
    }
    // A complete expression leaves exactly one value. An array still waiting for its index is not
    // a result.
    if (top != 0 || stack[0].code == kArrayOperand)
        return false;

    // Where the evaluator leaves the read: the token after the expression
    // was read and put back.
    if (lastIsNumber)
        currentValue = makeDouble(lastNumber);
    else if (lastVariable)
        currentValue = *lastVariable;
    // The location and name follow the last name read even when a number came later: after a + 2
    // the current value is 2 while the location is still that of a.
    if (lastVariable) {
        currentLocation = lastLocation;
        currentNameId = lastNameId;
    }
    // Both positions move to the token after the expression, the state that PutTokenBack would
    // leave.
    scanPosition = previousPosition = scanPosition + e.end;
    currentCode = previousCode = e.lastCode;
    if (e.followingHasPayload) {
        // A following token that carries a payload leaves traces of its own when it is read, so it
        // is read for real and put back. For other tokens the remembered code is enough.
        GetToken();
        PutTokenBack();
    }
    // The caller's fresh variable takes the scalar in place.
    const RememberedOperand &value = stack[0];
    result.type = VariableType(value.code);
    result.reference = false;
    // Clears the whole value first, since an int or a bool may fill only part of it.
    result.value.bits = 0;
    if (value.code == VariableType::Int)
        result.value.intValue = value.i;
    else if (value.code == VariableType::Bool)
        result.value.boolValue = value.b;
    else
        result.value.doubleValue = value.d;
    return true;
}

// ---- the levels ----

Variable Macro::GetExpression()
{
    Variable remembered;
    if (evaluateRememberedExpression(remembered))
        return remembered;
    Variable left = operandsFrom(*this, 0);
    // Callers read the following token themselves. After an abort nothing is put back, so that
    // Aborted stays the current code for them to see.
    if (currentCode != Token::Aborted)
        PutTokenBack();
    return left;
}

// This and the three entry points below leave the following token as the current one; only
// GetExpression puts it back.
Variable Macro::GetLogicalExpression() { return operandsFrom(*this, 1); }

Variable Macro::GetComparison() { return operandsFrom(*this, 2); }

Variable Macro::GetSimpleExpression() { return operandsFrom(*this, 3); }

Variable Macro::GetTerm() { return operandsFrom(*this, 4); }

Variable Macro::GetPower()
{
    // The sign is handled inside GetFactor and so binds tighter than the power: -2 raised to 2 is
    // (-2) squared, 4. It also allows a signed exponent.
    HeldOperand left(GetFactor());
    if (currentCode != Token::Power)
        return left.take();
    if (!isScalarNumber(left.value) && !left.value.isNumericArray()) {
        MacroError(message(Msg::NumericExpressionExpected), true);
        return makeDouble(0.0);
    }
    HeldOperand exponent(GetFactor());
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    // The base may be a number or a numeric array, but the exponent has to be a single number.
    if (!isScalarNumber(exponent.value)) {
        fail(*this, Msg::NumericExpressionExpected);
        return makeDouble(0.0);
    }
    left.value.power(scalarAsDouble(exponent.value));
    return left.take();
}

Variable Macro::GetFactor()
{
    // Each nested parenthesis comes back through this function by way of GetValue and
    // GetExpression, so testing here covers the depth of the whole recursion.
    if (nativeStackExhausted())
        return makeDouble(0.0);
    GetToken();
    quint16 prefix = 0;
    // One prefix is accepted. A second one in a row reaches GetValue as if it were an operand and
    // is reported there.
    if (currentCode == Token::Minus || currentCode == Token::Not) {
        prefix = currentCode;
        GetToken();
    }
    Variable v = GetValue();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return makeDouble(0.0);
    }
    // GetValue ends on the operand's last token. Reading one more here is what lets GetPower and
    // operandsFrom look for an operator in currentCode.
    GetToken();

    if (prefix == Token::Minus) {
        v.unaryMinus();
    } else if (prefix == Token::Not) {
        qint32 i = 0;
        if (v.type.code == VariableType::Bool) {
            v.value.boolValue = !v.value.boolValue;
        } else if (flavour == Flavour::C && asCInteger(v, i)) {
            // In C, "not" of an integer gives an integer: -1 for 0, and 0 for any other value. The
            // remembered steps follow the same rule.
            v = makeInt(i == 0 ? -1 : 0);
        } else {
            MacroError(message(Msg::LogicalExpressionExpected), true);
            v.deleteArray();
            return makeDouble(0.0);
        }
    }
    return v;
}

Variable Macro::GetValue()
{
    switch (currentCode) {
    case Token::Aborted:
        return makeDouble(0.0);
    case Token::LeftParen: {
        // GetExpression has put the token after it back, so GetRightParen reads the closing
        // parenthesis afresh. It may fail after a value was obtained, which is why the value is
        // released on an abort.
        Variable v = GetExpression();
        GetRightParen();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return makeDouble(0.0);
        }
        return v;
    }
    case Token::RightParen:
        MacroError(message(Msg::NumericOrStringExpressionExpected), false);
        return makeDouble(0.0);
    case Token::VariableName:
        switch (currentValue.type.code) {
        case VariableType::Int:
        case VariableType::Double:
        case VariableType::Bool: {
            Variable v = currentValue;
            // Scalars are handed out as independent values, while arrays and strings keep the
            // reference mark set in their own functions.
            v.reference = false;
            return v;
        }
        case VariableType::String:
            return GetStringValue();
        case VariableType::StringArray:
            return GetStringArrayValue();
        case VariableType::ArrayList:
            return GetArrayListValue();
        case VariableType::Reference:
            MacroError(message(Msg::UndefinedIdentifier), false);
            return makeDouble(0.0);
        default:
            return GetArrayValue();
        }
    case Token::Number:
        // A number in the text enters the calculation as a real even if its token holds an int.
        // The remembered steps do the same with setDouble.
        return makeDouble(currentValue.type.code == VariableType::Int ? currentValue.value.intValue
                                                                       : currentValue.value.doubleValue);
    case Token::StringLiteral:
        return GetStringLiteral();
    case Token::UserFunction:
    case Token::BuiltInNumericFunction:
    case Token::BuiltInStringFunction:
        return ExecuteFunction();
    case Token::TrueWord:
        return makeBool(true);
    case Token::FalseWord:
        return makeBool(false);
    default:
        MacroError(message(Msg::UndefinedIdentifier), false);
        return makeDouble(0.0);
    }
}

// ---- variables with an optional index ----

Variable Macro::GetArrayValue()
{
    Variable array = currentValue;
    // Marks the storage as still belonging to the variable, so that releasing this operand leaves
    // the variable's elements alone. A bare array name returns in this form, with the token after
    // it put back.
    array.reference = true;
    GetToken();
    if (currentCode != Token::LeftBracket && currentCode != Token::LeftParen) {
        PutTokenBack();
        return array;
    }

    if (flavour != Flavour::C || array.dimensionCount <= 1) {
        int index = 0;
        GetSingleDimensionArrayIndex(index, array);
        GetRightArrayParen();
        // Nothing needs releasing here, because the array is only borrowed from its variable.
        if (currentCode == Token::Aborted)
            return makeDouble(0.0);
        return elementOf(array, index);
    }

    // Limited to 6 to match the size of the index table below.
    const int dimensions = qMin(array.dimensionCount, 6);
    unsigned indexes[6] = {};
    int given = 0;
    for (;;) {
        int index = 0;
        GetArrayIndex(given + 1, index, array);
        GetRightArrayParen();
        if (currentCode == Token::Aborted)
            return makeDouble(0.0);
        indexes[given++] = unsigned(index);
        // Stopping once every dimension has its index leaves a further bracket unread for the
        // caller.
        if (given == dimensions)
            break;
        GetToken();
        if (currentCode != Token::LeftBracket) {
            PutTokenBack();
            break;
        }
    }

    if (given == dimensions) {
        qint64 flat = 0;
        // The last index varies fastest: with sizes 3 and 4, a[1][2] gives 0 * 3 + 1 = 1 and then
        // 1 * 4 + 2 = 6.
        for (int k = 0; k < dimensions; ++k)
            flat = flat * array.dimensionSizes[k] + indexes[k];
        return elementOf(array, flat);
    }
    Variable sub = array;
    // With fewer indexes than dimensions the result is the part of the array they select; given +
    // 1 is the first dimension left open, counted from 1.
    sub.copySubArray(&array, unsigned(given + 1), indexes);
    return sub;
}

Variable Macro::GetStringValue()
{
    Variable text = currentValue;
    // The text stays the variable's own, which is why applySum copies it before appending. With an
    // index, one element of the string is returned instead.
    text.reference = true;
    GetToken();
    if (currentCode != Token::LeftBracket && currentCode != Token::LeftParen) {
        PutTokenBack();
        return text;
    }
    int index = 0;
    GetSingleDimensionArrayIndex(index, text);
    GetRightArrayParen();
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    return elementOf(text, index);
}

Variable Macro::GetStringArrayValue()
{
    Variable array = currentValue;
    array.reference = true;
    GetToken();
    if (currentCode != Token::LeftBracket && currentCode != Token::LeftParen) {
        PutTokenBack();
        return array;
    }
    int index = 0;
    GetSingleDimensionArrayIndex(index, array);
    GetRightArrayParen();
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    return elementOf(array, index);
}

Variable Macro::GetArrayListValue()
{
    Variable list = currentValue;
    GetToken();
    if (currentCode != Token::LeftBracket && currentCode != Token::LeftParen) {
        // Unlike the other arrays, a list cannot stand alone in an expression: it must be followed
        // by an index.
        MacroError(message(Msg::LeftParenExpected), false);
        return makeDouble(0.0);
    }
    int index = 0;
    GetSingleDimensionArrayIndex(index, list);
    GetRightArrayParen();
    if (currentCode == Token::Aborted)
        return makeDouble(0.0);
    const Variable *element = list.arrayListElement(unsigned(index));
    if (!element)
        return makeDouble(0.0);
    Variable shared = *element;
    // The element remains the list's property and is lent out under the reference mark.
    shared.reference = true;
    return shared;
}

Variable Macro::GetStringLiteral()
{
    // Creates a string of its own, without the reference mark, so applySum can append to it
    // directly.
    Variable text(VariableType::String);
    if (text.value.string)
        *text.value.string = currentStringLiteral;
    return text;
}

// ---- value display ----

void Macro::AddArraySize(const Variable &array, QString &text)
{
    // A dimension count below 1 is shown as one dimension. Sizes 3 and 4 give "[ 3 ][ 4 ]".
    const int dimensions = qBound(1, int(array.dimensionCount), 6);
    for (int k = 0; k < dimensions; ++k)
        text += QStringLiteral("[ ") + QString::number(dimensionSize(array, k)) + QStringLiteral(" ]");
}

QString Macro::valueText(const Variable &value)
{
    switch (value.type.code) {
    case VariableType::Int:
    case VariableType::Double:
        return QString::number(scalarAsDouble(value), 'g', busy().significantFigures());
    case VariableType::Bool:
        return value.value.boolValue ? QStringLiteral("true") : QStringLiteral("false");
    case VariableType::String:
        return stringOf(value);
    case VariableType::StringArray:
        return QStringLiteral("string array[ ") + QString::number(value.size()) + QStringLiteral(" ]");
    case VariableType::Reference:
        return QString();
    default: {
        QString text = QString::fromLatin1(kindName(value.type.code));
        AddArraySize(value, text);
        return text;
    }
    }
}

void Macro::EvaluateExpression()
{
    // The expression's first token has already been read, and GetExpression expects to read it
    // itself.
    PutTokenBack();
    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    QString text = valueText(v);
    // The text has to be made before the value's storage is released.
    v.deleteArray();
    emit writeString(short(expressionLineBreaks), 0, text);
    // The next result starts on a new line, whatever number of breaks this one was written with.
    expressionLineBreaks = 1;
    pendingLineBreaks = 0;
}

// ---- operator rules shared with compiled statements ----

int scalarOperators::level(quint16 op) { return binaryLevel(op); }

int scalarOperators::payloadBytes(quint16 code, int payloadClass)
{
    // Every code's class is the code itself but for procedures and built-ins.
    const int cls = payloadClass;
    // Procedures and plug-in functions share the class of user functions, and the two built-in
    // function codes share that of built-in commands. Any other code must be its own class;
    // otherwise -1 tells that the payload size cannot be known from the code.
    const bool baseClass = cls == code
        || (cls == Token::UserFunction && (code == Token::UserProcedure || code == Token::PlugInFunction))
        || (cls == Token::BuiltInCommand
            && (code == Token::BuiltInNumericFunction || code == Token::BuiltInStringFunction));
    if (!baseClass)
        return -1;
    switch (cls) {
    case Token::Number:
        return 8;
    case Token::Unresolved:
    case Token::VariableName:
    case Token::UserFunction:
    case Token::BuiltInCommand:
        return 4;
    case Token::StringLiteral:
        // The code does not tell how long the literal is, so -2 marks a record that can be
        // recognised but not stepped over.
        return -2;
    default:
        return 0;
    }
}

bool scalarOperators::isQuiet(quint16 op) { return isRememberedOperator(op); }

bool scalarOperators::combineQuietly(Macro &m, quint16 op, Variable &left, Variable &right)
{
    // When neither shortcut applies, applyBinary runs only after binaryCannotFail has agreed. A
    // false result therefore means that no error was reported and the operands are unchanged, so
    // the caller can still take the full route.
    if (scalarArithmetic(op, left, right) || scalarOrdering(op, left, right))
        return true;
    return binaryCannotFail(m, op, left, right) && applyBinary(m, binaryLevel(op), op, left, right);
}
