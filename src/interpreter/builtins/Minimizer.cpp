// "Minimize": the simplex minimiser run over a function of the program,
// varying the program's own variables, which the call of the function names.

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"
#include "interpreter/RunState.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"
#include "interpreter/builtins/InPlaceArrays.h"

#include <limits>
#include <new>
#include <vector>

namespace {

constexpr int kMaxMinimizerParameters = 256;

// Elements a variable gives the parameter vector: 1 for a scalar, the size of
// a numeric array, 0 for anything else.
qint32 parameterLength(const Variable &v)
{
    if (valueKinds::isScalar(v))
        return 1;
    return v.isNumericArray() ? qint32(v.size()) : 0;
}

} // namespace

// Flattens the variables into one vector in call order: a scalar, a three-element array and a
// scalar fill elements 0, 1 to 3 and 4. Each variable is looked up by location, since a pointer
// kept from before could be out of date once the stack has moved.
void Macro::CopyFunctionParametersToSimplexParameters(double *values)
{
    qint64 k = 0;
    for (int p = 0; p < minimizerParameterCount; ++p) {
        const qint32 length = minimizerParameterLengths[std::size_t(p)];
        StackRecord *record = nullptr;
        GetStackRecord(minimizerParameters[std::size_t(p)], &record);
        if (record && length > 0) {
            const Variable &v = record->variable;
            if (valueKinds::isScalar(v)) {
                values[k] = valueKinds::scalarAsDouble(v);
            } else {
                variableElements::visitSource(v, false, [&](auto source, quint32 n) {
                    // The function may have resized the array: a shorter one leaves its last slots
                    // alone, and a longer one is read only up to the recorded length.
                    const quint32 count = qMin(n, quint32(length));
                    for (quint32 i = 0; i < count; ++i)
                        values[k + i] = double(source[i]);
                });
            }
        }
        // Moves on by the recorded length even if the variable was not found, so that the later
        // ones keep their slots.
        k += length;
    }
}

void Macro::CopySimplexParametersToFunctionParameters(double *values)
{
    qint64 k = 0;
    for (int p = 0; p < minimizerParameterCount; ++p) {
        const StackLocation &location = minimizerParameters[std::size_t(p)];
        const qint32 length = minimizerParameterLengths[std::size_t(p)];
        StackRecord *record = nullptr;
        GetStackRecord(location, &record);
        if (record && length > 0) {
            Variable &v = record->variable;
            if (valueKinds::isScalar(v)) {
                SetStackValue(location, values[k]);
            } else {
                // Nothing is stored into a series, which has no separate elements to write;
                // DoMinimize has turned the non-empty ones into double arrays before the first
                // evaluation.
                builtIns::visitNumericArray(
                    v,
                    [&](auto *data, quint32 n) {
                        const quint32 count = data ? qMin(n, quint32(length)) : 0;
                        for (quint32 i = 0; i < count; ++i)
                            variableElements::storeReal(data[i], values[k + i]);
                    },
                    [](SeriesArray &) {},
                    [&](ScaledShortArray &scaled) {
                        qint16 *data = scaled.data();
                        const quint32 count = data ? qMin(scaled.size(), quint32(length)) : 0;
                        for (quint32 i = 0; i < count; ++i)
                            data[i] = scaled.sampleFor(values[k + i]);
                    });
            }
        }
        k += length;
    }
}

// Evaluates the program's function for one trial vector: the values go into the variables, the
// scanner is set back to the function's name, the call is run, and the scanner is put back. status
// is 0 for a good value, -1 for an error and -4 for a stop by the user.
double Macro::functionToMinimize(double *values, int *status)
{
    *status = 0;
    if (!minimizerScanPosition || currentCode == Token::Aborted) {
        *status = -1;
        return 0.0;
    }
    CopySimplexParametersToFunctionParameters(values);
    ++statementEpoch; // the parameters were written outside any statement

    // The call as the program wrote it, from its name.
    const RunState saved = RunState::of(*this);
    scanPosition = minimizerScanPosition;
    previousPosition = minimizerPreviousPosition;
    currentCode = Token::Stray;
    GetToken();
    double result = 0.0;
    if (currentCode == Token::UserFunction && foundProgram
        && foundProgram->resultType != VariableType::String) {
        Variable v = DoUserFunction();
        result = valueKinds::scalarAsDouble(v);
        v.deleteArray();
    } else if (currentCode != Token::Aborted) {
        MacroError(tr("Numeric function with at least one variable expected"), false);
    }
    // Read before currentCode is overwritten below; an abort is carried over so that the caller
    // still sees it, while a normal run gets its old code back.
    const bool aborted = currentCode == Token::Aborted;
    saved.restoreScan(*this);
    previousCode = saved.previousCode;
    currentCode = aborted ? quint16(Token::Aborted) : saved.currentCode;
    ++statementEpoch;

    // The vector takes what the variables now hold, so a value rounded in a scaled array, or
    // changed by the function, is the one handed back.
    CopyFunctionParametersToSimplexParameters(values);
    // A run aborted by an error ends the minimisation as such; one stopped at a poll inside
    // the function was stopped by the user. The abort keys are polled only when it ran through.
    if (aborted)
        *status = busy().stopWasAsked() ? -4 : -1;
    else if (busy().spinCursor())
        *status = -4;
    return result;
}

// Reads an optional tolerance, the function's name and its variables, runs the simplex over them
// and leaves the result in the variables. Only locations and lengths are kept from the argument
// list; the call itself is scanned anew for each evaluation.
void Macro::DoMinimize()
{
    if (currentCode == Token::Aborted)
        return;
    // The position is set only while a minimisation runs, so it marks a nested call, which would
    // overwrite the parameter lists in use.
    if (minimizerScanPosition) {
        MacroError(tr("Minimize cannot be called from the function being minimized"), false);
        return;
    }
    double tolerance = 0.0;
    GetToken();
    if (currentCode == Token::Number)
        tolerance = valueKinds::scalarAsDouble(currentValue);
    else
        PutTokenBack();
    if (currentCode == Token::Aborted)
        return;
    // Taken before the name is read, since functionToMinimize has to start from the name token.
    const char *callPosition = scanPosition;
    const char *callPrevious = previousPosition;

    GetToken();
    if (currentCode != Token::UserFunction || !foundProgram
        || foundProgram->resultType == VariableType::String || foundProgram->plugInFunction) {
        if (currentCode != Token::Aborted)
            MacroError(tr("Numeric function with at least one variable expected"), false);
        return;
    }
    GetLeftParen();
    int count = 0;
    qint64 n = 0;
    while (currentCode != Token::Aborted) {
        GetToken();
        if (currentCode == Token::Aborted)
            return;
        const Variable &v = currentValue;
        if (currentCode != Token::VariableName
            || (v.type.code != VariableType::Double && !v.isNumericArray())) {
            MacroError(message(Msg::NumericVariableExpected), false);
            return;
        }
        if (count == kMaxMinimizerParameters) {
            MacroError(message(Msg::TooManyParameters), false);
            return;
        }
        minimizerParameters[std::size_t(count)] = currentLocation;
        minimizerParameterLengths[std::size_t(count)] = parameterLength(v);
        n += minimizerParameterLengths[std::size_t(count)];
        ++count;
        if (!builtIns::nextInList(*this))
            break;
    }
    if (currentCode == Token::Aborted)
        return;
    // From here both copy methods see the variables, so each way out sets the count back to 0.
    minimizerParameterCount = count;

    std::vector<double> start;
    std::vector<double> steps;
    std::vector<double> result;
    try {
        start.resize(std::size_t(n));
        steps.resize(std::size_t(n));
        result.resize(std::size_t(n));
    } catch (const std::bad_alloc &) {
        minimizerParameterCount = 0;
        QString line = message(Msg::NotEnoughMemory);
        emit writeString(0, 1, line);
        return;
    }
    CopyFunctionParametersToSimplexParameters(start.data());
    for (qint64 i = 0; i < n; ++i) {
        // The step is half the starting value, 2 for a guess of 4, so a zero guess would give a
        // step of zero.
        if (start[std::size_t(i)] == 0.0) {
            minimizerParameterCount = 0;
            MacroError(tr("Cannot use zero as a parameter starting guess"), true);
            return;
        }
        steps[std::size_t(i)] = start[std::size_t(i)] / 2.0;
    }
    // A series holds only its first value and increment: the minimiser varies
    // each element, so a series becomes the double array it stands for.
    for (int p = 0; p < count; ++p) {
        StackRecord *record = nullptr;
        GetStackRecord(minimizerParameters[std::size_t(p)], &record);
        if (record && record->variable.type.code == VariableType::SeriesArray
            && minimizerParameterLengths[std::size_t(p)] > 0
            && !builtIns::asDoubles(*this, record->variable)) {
            minimizerParameterCount = 0;
            return;
        }
    }
    // Elements the minimiser leaves unwritten then go back to the variables as their starting
    // values.
    result = start;

    const int parameters = int(qMin<qint64>(n, std::numeric_limits<int>::max()));
    // The limit is 1000 per parameter, 3000 for three; testing by division keeps the product from
    // overflowing and caps it at the int maximum.
    const int limit = parameters > std::numeric_limits<int>::max() / 1000
        ? std::numeric_limits<int>::max()
        : 1000 * parameters;
    // Until this is set functionToMinimize only gives status -1. It also bars nested calls, and is
    // cleared once the minimiser is gone.
    minimizerScanPosition = callPosition;
    minimizerPreviousPosition = callPrevious;
    int code = 0;
    {
        Simplex simplex(this, start.data(), steps.data(), result.data(), parameters, limit, tolerance);
        double best = 0.0;
        code = simplex.minimize(&best);
    }
    minimizerScanPosition = nullptr;
    minimizerPreviousPosition = nullptr;

    if (code != 0) {
        QString line;
        if (code == -2)
            line = tr("Too many calls to function - optimization not converging");
        else if (code == -3)
            line = message(Msg::NotEnoughMemory);
        else if (code == -4)
            line = tr("User interrupted optimization ");
        emit writeString(0, 1, line);
    }
    // Runs after a failure too. The variables may still hold the last trial instead of the result,
    // and the count must stay set until this copy is done.
    CopySimplexParametersToFunctionParameters(result.data());
    ++statementEpoch;
    minimizerParameterCount = 0;
}
