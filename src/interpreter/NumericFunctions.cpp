// Internal numeric functions: the one-argument functions (trunc, round, sqrt,
// sin, log10, ...) on scalars and element by element on numeric arrays, and
// "arraysize" and "beep".

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"

#include <cmath>
#include <numbers>

using namespace valueKinds;

namespace {

// Built-in ids of the functions, as the built-in table numbers them.
enum : quint16 {
    kTrunc = 5,
    kRound = 6,
    kOdd = 7,
    kAbs = 8,
    kSqrt = 9,
    kSin = 10,
    kCos = 11,
    kTan = 12,
    kExp = 13,
    kLn = 14,
    kSqr = 15,
    kSinh = 17,
    kCosh = 18,
    kTanh = 19,
    kArcsin = 20,
    kArccos = 21,
    kArctan = 22,
    kLog10 = 23,
    kExp10 = 24,
};

// The range tests rely on consecutive ids: 10 to 12 and 17 to 19 match, while exp, ln and sqr
// between them take plain numbers.
bool takesDegrees(quint16 id) { return (id >= kSin && id <= kTan) || (id >= kSinh && id <= kTanh); }

bool givesDegrees(quint16 id) { return id >= kArcsin && id <= kArctan; }

// Must name each function whose case in InternalFunction raises an error, since the array loop
// stops early only for these.
bool canFail(quint16 id) { return id == kSqrt || id == kLn || id == kLog10; }

} // namespace

double Macro::InternalFunction(quint16 id, double x)
{
    switch (id) {
    case kTrunc:
        return std::trunc(x);
    case kRound:
        // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round
        // would give -3.
        return std::floor(x + 0.5);
    case kOdd:
        // The remainder of the integer part by its absolute value, so odd(-3) is true.
        return std::fmod(std::fabs(std::trunc(x)), 2.0) == 1.0 ? -1.0 : 0.0;
    case kAbs:
        return std::fabs(x);
    case kSqrt:
        if (x < 0.0) {
            MacroError(tr("Sqrt of negative number"), true);
            return 0.0;
        }
        return std::sqrt(x);
    case kSin:
        return std::sin(x);
    case kCos:
        return std::cos(x);
    case kTan:
        return std::tan(x);
    case kExp:
        return std::exp(x);
    case kLn:
        if (x <= 0.0) {
            MacroError(tr("Log of zero or negative number"), true);
            return 0.0;
        }
        return std::log(x);
    case kSqr:
        return x * x;
    case kSinh:
        return std::sinh(x);
    case kCosh:
        return std::cosh(x);
    case kTanh:
        return std::tanh(x);
    case kArcsin:
        return std::asin(x);
    case kArccos:
        return std::acos(x);
    case kArctan:
        return std::atan(x);
    case kLog10:
        if (x <= 0.0) {
            MacroError(tr("Log of zero or negative number"), true);
            return 0.0;
        }
        return std::log10(x);
    case kExp10:
        // Ten to the power x, computed as e to the power x times ln 10.
        return std::exp(x * std::numbers::ln10);
    default:
        return 0.0;
    }
}

Variable Macro::DoSimpleFunction()
{
    // Kept before the argument is read, because a nested call such as sqrt(abs(x)) can change
    // currentBuiltInId.
    const quint16 id = currentBuiltInId;
    GetLeftParen();
    Variable argument = GetExpression();
    GetRightParen();
    if (currentCode == Token::Aborted) {
        argument.deleteArray();
        return makeDouble(0.0);
    }

    constexpr double toRadians = std::numbers::pi / 180.0;
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    // Converts angles around the plain radian functions when degrees is set: sin(30) is evaluated
    // at about 0.5236 and gives 0.5, and arctan(1) turns 0.7854 into 45.
    const auto evaluate = [&](double x) {
        if (degrees && takesDegrees(id))
            x *= toRadians;
        double y = InternalFunction(id, x);
        if (degrees && givesDegrees(id))
            y *= toDegrees;
        return y;
    };

    // The result is a new double array whatever the element type of the argument; the argument's
    // own array is released on each way out.
    if (argument.isNumericArray()) {
        const quint32 n = argument.size();
        Variable result(VariableType(VariableType::DoubleArray), n);
        // An empty array needs no storage, so the memory check applies only when there are
        // elements.
        if (n > 0 && result.memoryError()) {
            argument.deleteArray();
            result.deleteArray();
            MacroError(message(Msg::NotEnoughMemory), true);
            return makeDouble(0.0);
        }
        double *out = result.doubleData();
        for (quint32 i = 0; i < n; ++i) {
            out[i] = evaluate(argument.at(i));
            // Stops at the first element that raises an error, so a long array of negative numbers
            // does not report sqrt once per element.
            if (canFail(id) && currentCode == Token::Aborted)
                break;
        }
        argument.deleteArray();
        return result;
    }

    // Anything that is neither a numeric array nor a scalar counts as 0.0.
    const double x = isScalar(argument) ? scalarAsDouble(argument) : 0.0;
    argument.deleteArray();
    const double y = evaluate(x);
    // A scalar odd becomes a real boolean here, while an array result keeps -1 for true and 0 for
    // false.
    if (id == kOdd)
        return makeBool(y != 0.0);
    return makeDouble(y);
}

Variable Macro::DoArraySize()
{
    GetLeftParen();
    Variable array = makeDouble(0.0);
    GetArrayExpression(array);
    GetRightParen();
    // The size is read before the array is released; an argument that did not yield an array
    // counts as 0.
    const double count = array.isArray() ? double(array.size()) : 0.0;
    array.deleteArray();
    return makeDouble(count);
}

// Sounds only when the parameter check has not aborted the run.
void Macro::DoBeep()
{
    NoParameters();
    if (currentCode != Token::Aborted)
        busy().beep();
}
